#include "app/view/ScreenStatus.h"

#include "admin/AdminSearch.h"
#include "app/drive/VehicleMatcher.h"
#include "app/points/PointDialogBase.h"
#include "app/routes/RouteSummary.h"
#include "app/routes/RoutePlanning.h"
#include "app/shell/ShellUtilities.h"
#include "app/view/ViewOverlay.h"

#include "base/Coords.h"
#include "config/NaviConfig.h"
#include "mapview/MapWnd.h"
#include "platform/base/Text.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/window/AfxControls.h"
#include "position/GuideInfo.h"
#include "route/RoadNameTable.h"
#include "route/RouteManager.h"
#include "route/RoutePath.h"
#include "skinui/NaviZarnIcon.h"
#include "skinui/controls/NaviAnimImage.h"
#include "skinui/controls/NaviCompass.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviDistBar.h"
#include "skinui/controls/NaviEventText.h"
#include "skinui/controls/NaviExLevelBar.h"
#include "skinui/controls/NaviGuideArrow.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviLevelBar.h"
#include "skinui/controls/NaviReRouteMark.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/controls/NaviTrafficReRouteMark.h"
#include "skinui/controls/NaviVolumeIcon.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviPoiBar.h"

#include <algorithm>

namespace {

// The information line while the car is off the map.
constexpr const char16_t* kOffMapText = u"지도 밖의 위치입니다";

struct RoadName {
    short number;
    const char16_t* name;
};

// City expressways by road number.
constexpr RoadName kCityExpressways[] = {{77, u"강변북로"},     {88, u"올림픽대로"}, {7, u"동부간선도로"},
                                         {66, u"내부순환도로"}, {23, u"자유로"},     {44, u"북부간선도로"},
                                         {55, u"서부간선도로"}};

// The guidance messages of the top line.
constexpr const char16_t* kResearchingMessage = u"   경로를 재탐색 합니다.   ";
constexpr UINT kOffRouteMessage = 147; // "경로를 이탈 하였습니다."
constexpr const char16_t* kTrafficResearchMessage = u"교통정보를 고려하여 재탐색합니다.";
constexpr const char16_t* kMessageControl = u"시스템메세지";

constexpr int kEventStyleRoadName = 105;
constexpr int kEventStyleNormal = 103;
constexpr int kEventStyleWithArrow = 104;

template <class T> T* Control(NaviMainScreen* screen, const char16_t* name) {
    return screen ? dynamic_cast<T*>(screen->FindControl(name)) : nullptr;
}

// The district name of a status line: cut after the first "시" when longer than four characters.
CString ShortDistrict(const CString& district) {
    if (district.GetLength() <= 4) return district;
    const int city = district.Find(u'시');
    return city >= 0 ? district.Left(city + 1) : district;
}

} // namespace

CScreenStatus::CScreenStatus(CRouteManager& routes, CMapWnd& map, CAdminSearch& admin,
                             CVehicleMatcher& matcher, const CRoutePlanning& planning, CNaviConfig* config)
    : m_routeManager(routes), m_mapWnd(map), m_adminSearch(admin), m_matcher(matcher), m_planning(planning),
      m_config(config) {}

CScreenStatus::~CScreenStatus() = default;

const char16_t* CScreenStatus::RoadNumberName(short number) {
    return ExpresswayName(number);
}

CString CScreenStatus::RoadText(int kind, long number) {
    CString text;
    switch (kind) {
    case 1: {
        const char16_t* name = RoadNumberName(static_cast<short>(number));
        if (*name) text.Format(u"%s고속도로", name);
        break;
    }
    case 2:
    case 6:
        for (const RoadName& road : kCityExpressways)
            if (road.number == number) return CString(road.name);
        text.Format(u"%ld번도시고속도", number);
        break;
    case 3:
        text.Format(u"%ld번국도", number);
        break;
    case 4:
        text.Format(u"%ld번지방도", number);
        break;
    case 5:
        text.Format(u"%ld번일반도로", number);
        break;
    default:
        break;
    }
    return text;
}

CString CScreenStatus::SpeedAltitudeText(int speedTenths, int altitudeTenths) {
    int speed = speedTenths < 0 ? 0 : speedTenths / 10;
    if (speedTenths >= 2501) speed = 250;
    const int altitude = altitudeTenths < 0 ? 0 : altitudeTenths / 10;
    CString text;
    text.Format(u"속도: %dkm/h 고도: %dm", speed, altitude);
    return text;
}

CString CScreenStatus::LatLonText(std::int32_t netX, std::int32_t netY) {
    int ed = 0, em = 0, es = 0, nd = 0, nm = 0, ns = 0;
    NetToDms(netX, ed, em, es);
    NetToDms(netY, nd, nm, ns);
    CString text;
    text.Format(u"E %03d°%02d'%02d\" N %02d°%02d'%02d\"", ed, em, es, nd, nm, ns);
    return text;
}

void CScreenStatus::ComposeEventText(const StatusFrame& frame) {
    ++m_loggingCounter;
    if (frame.logging && frame.following && m_loggingCounter >= 4) {
        m_eventText = u"Logging..(7.8V)";
        m_loggingCounter = 0;
        return;
    }
    // While the next map tap picks a point (anything but the plain map move), the line asks for it.
    if (frame.pickPrompt) {
        m_eventText = frame.pickPrompt;
        return;
    }
    const bool mapModes = frame.mapReady && frame.level > 2;
    std::int32_t cx = 0, cy = 0;
    m_mapWnd.GetCenter(cx, cy);
    auto district = [&](bool withNeighbourhood) {
        char answer[CAdminSearch::kAnswerSize] = {};
        const int found = withNeighbourhood ? m_adminSearch.DoSrch(cx, cy, answer)
                                            : m_adminSearch.GetGuName(cx, cy, answer);
        return found ? CString(Cp949ToUtf16(answer)) : CString();
    };
    // Off the map the nearest district is no place of the car's: the line says where it is.
    if (frame.offMap && (frame.eventMode == 1 || frame.eventMode == 2)) {
        m_eventText = kOffMapText;
        m_placeName.Empty();
        return;
    }
    switch (frame.eventMode) {
    case 1:
        if (!mapModes) return;
        m_eventText = district(true);
        m_placeName = m_eventText;
        break;
    case 2: {
        if (!mapModes) return;
        std::int32_t nx = 0, ny = 0;
        MapToNetCoord(cx, cy, nx, ny);
        m_eventText = LatLonText(nx, ny);
        break;
    }
    case 3:
        m_eventText = frame.fixValid ? SpeedAltitudeText(frame.speedTenths, frame.altitudeTenths)
                                     : CString(u"속도/고도 가용하지 않습니다.");
        break;
    case 4: {
        if (!mapModes) return;
        CString road = RoadText(frame.roadKind, frame.roadNumber);
        // A road without a number, or one whose number names no road, goes by its own name.
        if (road.IsEmpty() || frame.roadNumber == 0) road = LinkRoadName(frame.roadMapId, frame.roadLinkId);
        if (road.IsEmpty())
            m_eventText = district(true);
        else
            m_eventText.Format(u"%s-%s", ShortDistrict(district(false)).GetString(), road.GetString());
        break;
    }
    case 5: {
        // The location code of the map centre.
        if (!LocationCodeText(cx, cy, m_eventText)) return;
        break;
    }
    default:
        break;
    }
}

void CScreenStatus::Refresh(CDC* dc, int phase, const StatusFrame& frame) {
    NaviMainScreen* const screen = frame.screen;
    if (!screen) return;
    if (auto* compass = Control<NaviCompass>(screen, u"Compass"))
        compass->SetHeadingIndex(frame.viewMode != 0 ? std::max(frame.headingIndex, 0) : 36);
    // The route-state image: the set route's kind, hidden without a route.
    if (auto* state = Control<NaviAnimImage>(screen, u"RouteResult")) {
        const CRoute* route = m_routeManager.SelectedRoute();
        const bool routeSet = m_routeManager.GetRouteOption(0) != 0 && route && route->header;
        if (routeSet) state->SetState(route->header->kind);
        // The highway images while the car drives an expressway.
        state->SetSetSelector(routeSet && frame.guide && frame.guide->highway ? 1 : 0);
        state->SetVisible(routeSet);
    }
    auto* levelBar = Control<NaviLevelBar>(screen, u"LevelBar");
    auto* exLevelBar = Control<NaviExLevelBar>(screen, u"ExLevelBar");
    if (levelBar) levelBar->SetCurrentLevel(frame.level);
    if (exLevelBar) exLevelBar->SetLevel(frame.level);
    const bool showBar = frame.levelBarShown && !frame.following;
    if (levelBar) levelBar->SetVisible(showBar && !frame.exLevelBarShown);
    if (exLevelBar) exLevelBar->SetVisible(showBar && frame.exLevelBarShown);
    // The speed-limit sign shows while the map is on the car (the simulated drive shows it itself).
    if (auto* mark = Control<NaviSafeZoneMark>(screen, u"SafeZone")) mark->SetDisplayOption(frame.following);
    if (auto* dist = Control<NaviDistBar>(screen, u"DistBar")) dist->SetValue(frame.level);
    // The receiver icon while the broadcast receiver is used or downloaded traffic is valid; the
    // re-route button while a followed route may be searched again.
    const bool traffic = frame.trafficAvailable;
    if (NaviControl* receiver = screen->FindControl(u"Zarn")) receiver->SetVisible(traffic);
    // The receiver icon shows the broadcast's reception level.
    if (auto* zarn = Control<NaviZarnIcon>(screen, u"Zarn")) zarn->SetState(frame.receptionLevel);
    // While the receiver icon shows, the volume icon moves up to its second place.
    if (auto* volume = Control<NaviVolumeIcon>(screen, u"Mute")) volume->SetMuted(traffic);
    if (NaviControl* reroute = screen->FindControl(u"ReRoute")) reroute->SetVisible(frame.rerouteAllowed);
    // While the re-search mark shows at the bottom right, the status bubble ends left of it, so
    // that a tap on the mark reaches the mark (the bubble lies above it in the control order).
    if (auto* text = Control<NaviEventText>(screen, u"EventString"))
        text->SetLeftPlaced(frame.rerouteAllowed);
    // The re-search mark from the display flags: automatic or manual re-search off the route, and
    // while traffic is available whether traffic is used.
    if (auto* mark = Control<NaviReRouteMark>(screen, u"ReRoute")) {
        mark->SetAutoSearch(frame.markAutoSearch);
        mark->SetCombined(frame.markTrafficAvailable);
        mark->SetTraffic(frame.trafficDisplay);
    }
    // The traffic re-search offered, while there is a followed route to search again.
    if (NaviControl* offer = screen->FindControl(u"TrafficUpdateRoute"))
        offer->SetVisible(frame.trafficRerouteOffered && !frame.onFoot &&
                          m_routeManager.GetRouteOption(0) != 0);

    RefreshRouteBars(phase, frame);

    if (m_eventText.IsEmpty()) ComposeEventText(frame);
    if (!m_eventText.IsEmpty()) {
        const int style = m_guideArrowShown ? kEventStyleWithArrow : kEventStyleNormal;
        if (auto* text = Control<NaviEventText>(screen, u"EventString")) text->SetText(m_eventText, style);
        // The traffic re-route mark stands above the bubble, clear of the turn arrow.
        if (auto* mark = Control<NaviTrafficReRouteMark>(screen, u"TrafficUpdateRoute"))
            mark->Reposition(style);
        m_eventText.Empty();
    }
    ShowGuidanceMessage(frame);
    ShowCurrentRoadName(frame);
    // The POI bar shows only while the map is away from the car. Where it meets the guidance's
    // own controls at the top (the distance bar and the turn arrow, shown while a route is
    // followed), the screen's drawing order puts those over it.
    if (auto* poiBar = Control<NaviPoiBar>(screen, u"POIBAR"); poiBar && poiBar->IsVisible()) {
        NaviCommand follow;
        follow.id = frame.following ? kCmdFollowCar : kCmdFollowOff;
        poiBar->ProcessCommand(follow);
    }
    screen->Draw(dc);
}

void CScreenStatus::RefreshRouteBars(int phase, const StatusFrame& frame) {
    auto* bar = Control<NaviHighwayBar>(frame.screen, u"TrackBar");
    if (bar) bar->SetVisible(false);
    RefreshGuideArrow(phase, frame);
    if (frame.onFoot) {
        // On foot the bar shows the distance to the pedestrian target, a point picked on the map
        // as well as a route's destination: a walker needs no car route for it.
        const POINT target = m_routeManager.GetTargetPos();
        if (bar && frame.following && target.x >= 0 && target.y >= 0) bar->SetVisible(true);
        return;
    }
    // A route set is followed: its bar shows wherever the map stands, the car followed or the
    // map moved away from it.
    const bool routeSet = m_routeManager.GetRouteOption(0) != 0;
    if (!routeSet) return;
    if (!frame.guide) return;
    const CGuideInfo& info = *frame.guide;
    if (bar) GiveRouteFiguresToBar(*bar, frame);
    if (bar) {
        // Without guidance running the route's own waypoints decide, with it the guidance's. A
        // waypoint passed is behind the car: past the last one the bar shows the goal alone.
        const int passed = m_routeManager.PassedWaypoints();
        const int ahead = m_routeManager.GetWaypointCount() - passed;
        const bool waypoint = ahead > 0 && (frame.guiding ? info.waypointDistance > 0 : info.remaining != 0);
        // The bar's number images 0..4 stand for the route's five waypoints: the one ahead.
        bar->SetWaypoint(waypoint, std::clamp(passed, 0, 4));
        // Guidance measures the distance left only while it finds the car on the route. Before
        // its first step on a route (guidance started, re-routed, restarted with a route) and
        // while the car is off the route, the bar keeps what it shows: the new route's whole
        // length, or the distance left where the car was last on it (a negative value is kept
        // out by the bar).
        if (info.onRoute)
            bar->SetDistances(std::max(info.remaining, 0), std::max(info.waypointDistance, 0));
        else
            bar->SetDistances(-1, -1);
        bar->SetVisible(true);
    }
}

NaviGuideArrow* CScreenStatus::RefreshGuideArrow(int phase, const StatusFrame& frame) {
    auto* arrow = Control<NaviGuideArrow>(frame.screen, u"Guide");
    m_guideArrowShown = false;
    if (!arrow) return nullptr;
    arrow->SetVisible(false);
    // The next manoeuvre of a followed route (a route set), wherever the map stands; never on
    // foot.
    if (frame.onFoot || m_routeManager.GetRouteOption(0) == 0 || !frame.guide) return arrow;
    const CGuideInfo& info = *frame.guide;
    arrow->SetDistances(info.distance, info.followingDistance);
    arrow->SetTurn(info.code, info.followingCode);
    if (phase == 0) arrow->SetStyleFlag(info.code != 0);
    if (arrow->HasTurnImage()) {
        arrow->SetVisible(true);
        m_guideArrowShown = true;
    }
    return arrow;
}

void CScreenStatus::DrawGuideArrow(CDC* dc, const StatusFrame& frame) {
    NaviGuideArrow* arrow = RefreshGuideArrow(0, frame);
    if (dc && arrow && arrow->IsVisible()) arrow->Draw(dc);
}

void CScreenStatus::GiveRouteFiguresToBar(NaviHighwayBar& bar, const StatusFrame& frame) {
    // The route is replaced by a search, a re-route or a restart: entry 0, as for its drawing.
    const CRouteDrawLock lock(frame.locks, frame.holdsRoute);
    RouteFigures figures;
    if (lock.Held()) {
        const CRoute* route = m_routeManager.SelectedRoute();
        const CRoutePath* path = route && route->path && route->path->IsValid() ? route->path.get() : nullptr;
        if (!path) return;
        figures = RouteFigures{path, path->TotalLength(), path->TotalTime()};
    } else if (frame.guide && frame.guide->route) {
        // The route is busy (another thread replaces it or writes its table): the figures of the
        // route guidance measured its distances on, taken with them, so that the bar never sets
        // a new route's distance against the time of the route before it.
        const CGuideInfo& info = *frame.guide;
        figures = RouteFigures{info.route, info.routeLength, info.routeTime};
    } else {
        return;
    }
    if (figures == m_barRoute) return;
    StartBarOn(bar, figures);
}

std::uint32_t CScreenStatus::BarSecondsLeft(NaviHighwayBar& bar, const CGuideInfo& info) {
    if (info.route) {
        const RouteFigures figures{info.route, info.routeLength, info.routeTime};
        if (!(figures == m_barRoute)) {
            StartBarOn(bar, figures);
            if (info.onRoute)
                bar.SetDistances(std::max(info.remaining, 0), std::max(info.waypointDistance, 0));
        }
    }
    std::uint32_t seconds = 0;
    bar.GetRemainingTime(seconds);
    return seconds;
}

void CScreenStatus::StartBarOn(NaviHighwayBar& bar, const CRoutePath& path) {
    StartBarOn(bar, RouteFigures{&path, path.TotalLength(), path.TotalTime()});
}

void CScreenStatus::StartBarOn(NaviHighwayBar& bar, const RouteFigures& figures) {
    // A new route: the time left is estimated from its own time and length, and from the speed
    // driven on it alone (not on the route before it).
    m_barRoute = figures;
    bar.SetRouteTime(static_cast<int>(m_barRoute.time));
    bar.SetRouteLength(static_cast<int>(m_barRoute.length));
    bar.Restart();
    // Until guidance places the car on it, the whole route lies ahead.
    bar.SetDistances(static_cast<double>(m_barRoute.length), -1);
}

void CScreenStatus::StartBarOnAcceptedRoute(NaviHighwayBar& bar, const CRoutePath* path) {
    if (!path) {
        bar.Restart();
        return;
    }
    // Accepted again while the car drives it (its route information looked at on the way):
    // started afresh, the bar would show the whole route's time for what is left of it until the
    // car moved again, and then an estimate without the speed driven so far.
    const bool driving = RouteFigures{path, path->TotalLength(), path->TotalTime()} == m_barRoute &&
                         bar.Snapshot().travelled > 0;
    if (!driving) StartBarOn(bar, *path);
}

void CScreenStatus::ShowGuidanceMessage(const StatusFrame& frame) {
    CString message;
    if ((frame.guiding || frame.guidingShared || frame.simulating) && (frame.following || frame.simulating) &&
        !frame.onFoot) {
        const bool offRouteSearch = m_config && m_config->GetValue(SettingId::ResearchOffRoute) != 0;
        const CRoute* route = m_routeManager.SelectedRoute();
        const bool hasResult = route && route->hasResult;
        const int count = frame.researching ? -1 : frame.offRouteCount;
        // Searching again by itself, the message waits for a count of 21; without that search it
        // shows as soon as the vehicle is off the route (a count of 0 is on the route).
        if (count < 0)
            message = kResearchingMessage;
        else if (offRouteSearch ? hasResult && count >= 21 && count <= 49 : count >= 1)
            message = AfxLoadString(kOffRouteMessage);
    }
    if (frame.trafficReroutePending) {
        if (NaviControl* bar = frame.screen->FindControl(u"TrackBar")) bar->SetVisible(false);
        message = kTrafficResearchMessage;
    }
    if (auto* label = Control<NaviLabel>(frame.screen, kMessageControl)) label->SetText(message);
}

CString CScreenStatus::LinkRoadName(int mapId, int linkId) {
    if (mapId < 0 || linkId < 0) return CString();
    if (!m_roadNames) {
        m_roadNames = std::make_shared<CRoadNameTable>();
        m_roadNames->Load(m_config ? m_config->GetDataFolder() : u"");
    }
    char buffer[CRoadNameTable::kNameSize + 1] = {};
    if (!m_roadNames->GetRoadName(mapId, linkId, buffer, CRoadNameTable::kNameSize)) return CString();
    return CPointDialogBase::FromCp949(buffer, CRoadNameTable::kNameSize);
}

void CScreenStatus::ShowCurrentRoadName(const StatusFrame& frame) {
    if (!m_guideArrowShown) return;
    // The per-fix work changes the route and the matched link: left for the next frame when busy
    // (without the lock set no worker runs).
    const CRouteDrawLock route(frame.locks, frame.holdsRoute);
    if (!route.Held()) return;
    if (CVehicleMatcher::Hold engines(m_matcher, 10); engines.Held()) {
        const auto& matched = m_planning.Matched();
        const NamedLink link{matched.mapId, matched.linkId, matched.side, frame.roadKind};
        // Kinds 15, 28, 34, 63 and 99 name no road.
        const bool named =
            link.kind != 15 && link.kind != 28 && link.kind != 34 && link.kind != 63 && link.kind != 99;
        if (!(link == m_namedLink) && named) {
            m_namedLink = link;
            const CString name = LinkRoadName(link.mapId, link.linkId);
            if (auto* text = Control<NaviEventText>(frame.screen, u"EventString"); text && !name.IsEmpty())
                text->SetText(name, kEventStyleRoadName);
        }
    }
}
