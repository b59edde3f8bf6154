// The view's side of the overlay over the map: the paint phases dispatched (phases 0 and 1 drawn by
// CViewOverlay, which reads the view through IOverlayHost), the search's markers, and the main
// screen's controls brought up to date with the status line (phases 3 and 4).
#include "app/view/CMainView.h"

#include "app/points/PointDialogBase.h"
#include "app/shell/ShellUtilities.h"

#include "base/Coords.h"
#include "platform/base/Text.h"
#include "platform/gdi/AfxGdi.h"
#include "position/MatchResult.h"
#include "route/RoadNameTable.h"
#include "route/RoutePath.h"
#include "skinui/NaviSymbolManager.h"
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

#include "config/NaviConfig.h"

namespace {

struct RoadName {
    short number;
    const char16_t* name;
};

// Expressways by route number, in lookup order.
constexpr RoadName kExpressways[] = {
    {1, u"경부"},          {15, u"서해안"},       {17, u"서천-공주"},    {25, u"호남"},
    {35, u"중부"},         {37, u"제2중부"},      {45, u"중부내륙"},     {55, u"중앙"},
    {65, u"동해"},         {10, u"남해"},         {12, u"88올림픽"},     {14, u"고창-담양"},
    {16, u"울산"},         {20, u"익산-포항"},    {22, u"김천-영천"},    {30, u"당진-상주"},
    {40, u"평택-음성"},    {50, u"영동"},         {100, u"서울외곽순환"}, {102, u"남해지선"},
    {104, u"남해제2지선"}, {110, u"제2경인"},     {120, u"경인"},        {130, u"인천국제공항"},
    {251, u"호남지선"},    {300, u"대전남부순환"}, {451, u"구마"},       {551, u"중앙지선"}};

// City expressways by road number.
constexpr RoadName kCityExpressways[] = {{77, u"강변북로"},     {88, u"올림픽대로"},   {7, u"동부간선도로"},
                                         {66, u"내부순환도로"}, {23, u"자유로"},       {44, u"북부간선도로"},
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

const char16_t* CMainView::GetRoadNumberName(short number) {
    for (const RoadName& road : kExpressways)
        if (road.number == number) return road.name;
    return u"";
}

CString CMainView::RoadText(int kind, long number) {
    CString text;
    switch (kind) {
    case 1: {
        const char16_t* name = GetRoadNumberName(static_cast<short>(number));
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

CString CMainView::SpeedAltitudeText(int speedTenths, int altitudeTenths) {
    int speed = speedTenths < 0 ? 0 : speedTenths / 10;
    if (speedTenths >= 2501) speed = 250;
    const int altitude = altitudeTenths < 0 ? 0 : altitudeTenths / 10;
    CString text;
    text.Format(u"속도: %dkm/h 고도: %dm", speed, altitude);
    return text;
}

CString CMainView::LatLonText(std::int32_t netX, std::int32_t netY) {
    int ed = 0, em = 0, es = 0, nd = 0, nm = 0, ns = 0;
    NetToDms(netX, ed, em, es);
    NetToDms(netY, nd, nm, ns);
    CString text;
    text.Format(u"E %03d°%02d'%02d\" N %02d°%02d'%02d\"", ed, em, es, nd, nm, ns);
    return text;
}

void CMainView::OnMapOverlay(CDC* dc, int phase) {
    if (m_drawSuspend < 0) DrawOverlay(dc, phase);
}

void CMainView::DrawOverlay(CDC* dc, int phase) {
    if (!dc) return;
    if (phase == 0) m_overlay.DrawPhase0(dc);
    else if (phase == 1) m_overlay.DrawPhase1(dc);
    else if (phase == 3 || phase == 4) RefreshOverlay(dc, phase == 3 ? 0 : phase);
}

bool CMainView::OverlayTrailShown() { return m_config && m_config->GetValue(1); }

void CMainView::DrawSafeAlertSign(CDC* dc) { m_overlay.DrawSafeAlertSign(dc); }

void CMainView::DrawPointSymbols(CDC* dc) {
    if (m_mediatorState == 2) {
        m_markers.clear();
        return;
    }
    if (m_mediatorState != 1 || !m_mainScreen || !m_mainScreen->GetSymbolManager()) return;
    NaviSymbolManager* symbols = m_mainScreen->GetSymbolManager();
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const AroundFacilityItem& item = *m_markers[i];
        // Point-file x is 5/6 of the map's.
        std::int32_t x = static_cast<std::int32_t>(item.x * 1.2), y = item.y;
        m_mapWnd.PointToScreen(x, y);
        // The last marker is the chosen facility.
        if (i + 1 == m_markers.size()) symbols->DrawSelectMark(dc->GetSafeHdc(), x, y);
        else symbols->DrawCachedSymbol(dc->GetSafeHdc(), item.value, x, y);
    }
}

const char16_t* CMainView::PickPromptText(int mode) {
    switch (mode) {
    case kPickZoomIn:
        return u"확대 지점을 선택 하세요.";
    case kPickZoomOut:
        return u"축소 지점을 선택 하세요.";
    case kPickStart:
        return u"출발지를   선택  하세요.";
    case kPickWaypoint:
        return u"경유지를   선택  하세요.";
    case kPickGoal:
        return u"목적지를   선택  하세요.";
    case kPickMoveWaypoint:
        return u"수정  적용은 경유지 툴바를 클릭하세요.";
    default:
        return nullptr;
    }
}

void CMainView::ComposeEventText() {
    ++m_loggingCounter;
    if (m_gpsLog.IsLogging() && m_followVehicle && m_loggingCounter >= 4) {
        m_eventText = u"Logging..(7.8V)";
        m_loggingCounter = 0;
        return;
    }
    // While the next map tap picks a point (anything but the plain map move), the line asks for it.
    if (const char16_t* prompt = PickPromptText(m_pointPickMode)) {
        m_eventText = prompt;
        return;
    }
    const bool mapModes = m_mapReady && m_mapLevel > 2;
    std::int32_t cx = 0, cy = 0;
    m_mapWnd.GetCenter(cx, cy);
    auto district = [&](bool withNeighbourhood) {
        char answer[CAdminSearch::kAnswerSize] = {};
        const int found = withNeighbourhood ? m_adminSearch.DoSrch(cx, cy, answer) : m_adminSearch.GetGuName(cx, cy, answer);
        return found ? CString(Cp949ToUtf16(answer)) : CString();
    };
    switch (m_events.Mode()) {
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
        m_eventText = m_fixValid ? SpeedAltitudeText(m_fix.speed, m_fix.altitude) : CString(u"속도/고도 가용하지 않습니다.");
        break;
    case 4: {
        if (!mapModes) return;
        const CString road = RoadText(m_roadKind, m_roadNumber);
        if (road.IsEmpty()) m_eventText = district(true);
        else m_eventText.Format(u"%s-%s", ShortDistrict(district(false)).GetString(), road.GetString());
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

void CMainView::RefreshOverlay(CDC* dc, int phase) {
    if (!m_mainScreen) return;
    if (auto* compass = Control<NaviCompass>(m_mainScreen, u"Compass"))
        compass->SetHeadingIndex(m_viewMode != 0 ? std::max(m_headingIndex, 0) : 36);
    // The route-state image: the set route's kind, hidden without a route.
    if (auto* state = Control<NaviAnimImage>(m_mainScreen, u"RouteResult")) {
        const CRoute* route = m_routeManager.SelectedRoute();
        const bool routeSet = m_routeManager.GetRouteOption(0) != 0 && route && route->header;
        if (routeSet) state->SetState(route->header->kind);
        // The highway images while the car drives an expressway.
        state->SetSetSelector(routeSet && m_guideInfo.highway ? 1 : 0);
        state->SetVisible(routeSet);
    }
    auto* levelBar = Control<NaviLevelBar>(m_mainScreen, u"LevelBar");
    auto* exLevelBar = Control<NaviExLevelBar>(m_mainScreen, u"ExLevelBar");
    if (levelBar) levelBar->SetCurrentLevel(m_mapLevel);
    if (exLevelBar) exLevelBar->SetLevel(m_mapLevel);
    const bool showBar = m_levelBarShown && !m_pedestrianTargetScreen && !m_followVehicle;
    if (levelBar) levelBar->SetVisible(showBar && !m_exLevelBarShown);
    if (exLevelBar) exLevelBar->SetVisible(showBar && m_exLevelBarShown);
    // The speed-limit sign shows while the map is on the car (the simulated drive shows it itself).
    if (auto* mark = Control<NaviSafeZoneMark>(m_mainScreen, u"SafeZone")) mark->SetDisplayOption(m_followVehicle);
    if (auto* dist = Control<NaviDistBar>(m_mainScreen, u"DistBar")) dist->SetValue(m_mapLevel);
    // The receiver icon while the broadcast receiver is used or downloaded traffic is valid; the
    // re-route button while a followed route may be searched again.
    const bool traffic = IsTrafficAvailable();
    if (NaviControl* receiver = m_mainScreen->FindControl(u"Zarn")) receiver->SetVisible(traffic);
    // The receiver icon shows the broadcast's reception level.
    if (auto* zarn = Control<NaviZarnIcon>(m_mainScreen, u"Zarn")) zarn->SetState(ReceptionLevel());
    // While the receiver icon shows, the volume icon moves up to its second place.
    if (auto* volume = Control<NaviVolumeIcon>(m_mainScreen, u"Mute")) volume->SetMuted(traffic);
    if (NaviControl* reroute = m_mainScreen->FindControl(u"ReRoute")) reroute->SetVisible(IsRerouteAllowed());
    // The re-search mark from the display flags: automatic or manual re-search off the route, and
    // while traffic is available whether traffic is used.
    if (auto* mark = Control<NaviReRouteMark>(m_mainScreen, u"ReRoute")) {
        mark->SetAutoSearch(m_markAutoSearch);
        mark->SetCombined(m_markTrafficAvailable);
        mark->SetTraffic(m_trafficDisplay);
    }
    // The traffic re-search offered, while there is a followed route to search again.
    if (NaviControl* offer = m_mainScreen->FindControl(u"TrafficUpdateRoute"))
        offer->SetVisible(IsTrafficRerouteOffered() && !m_pedestrianMode && !m_pedestrianTargetScreen &&
                          m_routeManager.GetRouteOption(0) != 0);

    RefreshRouteBars(phase);

    if (m_eventText.IsEmpty()) ComposeEventText();
    if (!m_eventText.IsEmpty()) {
        bool show = m_eventDisplayState != 2;
        if (m_eventDisplayState == 1) m_eventDisplayState = 2;
        if (show) {
            const int style = m_guideArrowShown ? kEventStyleWithArrow : kEventStyleNormal;
            if (auto* text = Control<NaviEventText>(m_mainScreen, u"EventString")) text->SetText(m_eventText, style);
            // The traffic re-route mark stands above the bubble, clear of the turn arrow.
            if (auto* mark = Control<NaviTrafficReRouteMark>(m_mainScreen, u"TrafficUpdateRoute"))
                mark->Reposition(style);
        }
        m_eventText.Empty();
    }
    ShowGuidanceMessage();
    ShowCurrentRoadName();
    // The POI bar shows only while the map is away from the car.
    if (auto* poiBar = Control<NaviPoiBar>(m_mainScreen, u"POIBAR"); poiBar && poiBar->IsVisible()) {
        NaviCommand follow;
        follow.id = m_followVehicle ? kCmdFollowCar : kCmdFollowOff;
        poiBar->ProcessCommand(follow);
    }
    m_mainScreen->Draw(dc);
}

void CMainView::RefreshRouteBars(int phase) {
    auto* bar = Control<NaviHighwayBar>(m_mainScreen, u"TrackBar");
    auto* arrow = Control<NaviGuideArrow>(m_mainScreen, u"Guide");
    if (bar) bar->SetVisible(false);
    if (arrow) arrow->SetVisible(false);
    m_guideArrowShown = false;
    const bool routeSet = m_routeManager.GetRouteOption(0) != 0;
    if (!routeSet) return;
    if (m_pedestrianMode) {
        // On foot the bar shows the distance to the pedestrian target.
        const POINT target = m_routeManager.GetTargetPos();
        if (bar && m_followVehicle && target.x >= 0 && target.y >= 0) bar->SetVisible(true);
        return;
    }
    // The simulated drive moves the map with its car itself, following off.
    if (!m_followVehicle && !m_pedestrianTargetScreen && !IsSimulating()) return;
    const CGuideInfo& info = m_guideInfo;
    if (bar) GiveRouteFiguresToBar(*bar);
    if (bar) {
        // Without guidance running the route's own waypoints decide, with it the guidance's.
        const bool waypoint = m_guiding ? info.waypointDistance > 0
                                        : m_routeManager.GetWaypointCount() > 0 && info.remaining != 0;
        bar->SetWaypoint(waypoint, m_routeManager.PassedWaypoints() + 1);
        bar->SetDistances(std::max(info.remaining, 0), std::max(info.waypointDistance, 0));
        bar->SetVisible(true);
    }
    if (arrow) {
        arrow->SetDistances(info.distance, info.followingDistance);
        arrow->SetTurn(info.code, info.followingCode);
        if (phase == 0) arrow->SetStyleFlag(info.code != 0);
        if (arrow->HasTurnImage()) {
            arrow->SetVisible(true);
            m_guideArrowShown = true;
        }
    }
}

void CMainView::GiveRouteFiguresToBar(NaviHighwayBar& bar) {
    // The route is replaced by a search, a re-route or a restart: entry 0, as for its drawing.
    const CRouteDrawLock lock(m_lockSet.get(), m_planning.HoldsRoute());
    if (!lock.Held()) return;
    const CRoute* route = m_routeManager.SelectedRoute();
    const CRoutePath* path = route && route->path && route->path->IsValid() ? route->path.get() : nullptr;
    if (!path) return;
    const RouteFigures figures{path, path->TotalLength(), path->TotalTime()};
    if (figures == m_barRoute) return;
    // A new route: the time left is estimated from its own time and length.
    m_barRoute = figures;
    bar.SetRouteTime(static_cast<int>(figures.time));
    bar.SetRouteLength(static_cast<int>(figures.length));
}

void CMainView::ShowGuidanceMessage() {
    if ((m_guiding || m_guidingShared.load() || IsSimulating()) && (m_followVehicle || IsSimulating()) && !m_pedestrianMode) {
        const bool offRouteSearch = m_config && m_config->GetValue(17) != 0;
        const CRoute* route = m_routeManager.SelectedRoute();
        const bool hasResult = route && route->hasResult;
        const int count = m_researchRunning.load() ? -1 : m_offRouteCount;
        // Searching again by itself, the message waits for a count of 21; without that search it
        // shows as soon as the vehicle is off the route (a count of 0 is on the route).
        if (count < 0) m_guideMessage = kResearchingMessage;
        else if (offRouteSearch ? hasResult && count >= 21 && count <= 49 : count >= 1)
            m_guideMessage = AfxLoadString(kOffRouteMessage);
    }
    if (m_trafficReroutePending) {
        if (NaviControl* bar = m_mainScreen->FindControl(u"TrackBar")) bar->SetVisible(false);
        m_guideMessage = kTrafficResearchMessage;
    }
    if (auto* label = Control<NaviLabel>(m_mainScreen, kMessageControl)) label->SetText(m_guideMessage);
    m_guideMessage.Empty();
}

void CMainView::ShowCurrentRoadName() {
    if (!m_guideArrowShown) return;
    // The per-fix work changes the route and the matched link: left for the next frame when busy
    // (without the lock set no worker runs).
    const CRouteDrawLock route(m_lockSet.get(), m_planning.HoldsRoute());
    if (!route.Held()) return;
    if (CVehicleMatcher::Hold engines(m_matcher, 10); engines.Held()) {
        const auto& matched = m_planning.Matched();
        const NamedLink link{matched.mapId, matched.linkId, matched.side, m_roadKind};
        // Kinds 15, 28, 34, 63 and 99 name no road.
        const bool named = link.kind != 15 && link.kind != 28 && link.kind != 34 && link.kind != 63 && link.kind != 99;
        if (!(link == m_namedLink) && named) {
            m_namedLink = link;
            if (!m_roadNames) {
                m_roadNames = std::make_shared<CRoadNameTable>();
                m_roadNames->Load(m_config ? m_config->GetDataFolder() : u"");
            }
            char buffer[CRoadNameTable::kNameSize + 1] = {};
            if (m_roadNames->GetRoadName(link.mapId, link.linkId, buffer, CRoadNameTable::kNameSize)) {
                const CString name = CPointDialogBase::FromCp949(buffer, CRoadNameTable::kNameSize);
                if (auto* text = Control<NaviEventText>(m_mainScreen, u"EventString"); text && !name.IsEmpty())
                    text->SetText(name, kEventStyleRoadName);
            }
        }
    }
}
