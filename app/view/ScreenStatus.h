// The main screen's controls brought up to date at each frame over the map (the last paint
// phases): the compass, the route-state image, the level bars, the speed-limit sign, the distance
// bar, the receiver, volume and re-route icons, the top bar and the turn arrow of a followed
// route, the information line, the guidance message and the current road's name. It owns what
// the status line keeps between frames (the line's text, the last road named, the route figures
// the top bar has, the place name); the view hands it the state of each frame as a StatusFrame,
// and the route manager, the map window, the area lookup, the map matching, the route planning
// and the configuration are given at construction.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <memory>

class CAdminSearch;
class CDC;
class CGuideInfo;
class CLockSet;
class CMapWnd;
class CNaviConfig;
class CRoadNameTable;
class CRouteManager;
class CRoutePath;
class CRoutePlanning;
class CVehicleMatcher;
class NaviGuideArrow;
class NaviHighwayBar;
class NaviMainScreen;

// What a frame's status reads of the view, taken once when the frame is drawn.
struct StatusFrame {
    // The main screen over the map (nothing is brought up to date without it).
    NaviMainScreen* screen = nullptr;
    // The route lock set (null before the position services are made) and whether this thread's
    // own route operation holds it.
    CLockSet* locks = nullptr;
    bool holdsRoute = false;
    // The map: level, view mode (0 north up), the heading index (-1 before the first heading),
    // whether it follows the car, and whether its first loading is done.
    int level = 0;
    int viewMode = 0;
    int headingIndex = -1;
    bool following = false;
    bool mapReady = false;
    // The map follows a fix that lies off every map sheet.
    bool offMap = false;
    // The level bars the user called up (the plain or the extended one).
    bool levelBarShown = false;
    bool exLevelBarShown = false;
    // On foot.
    bool onFoot = false;
    // Guidance: this thread's guidance runs, the GPS thread's does, a simulated drive runs, and
    // the figures of the last guided fix.
    bool guiding = false;
    bool guidingShared = false;
    bool simulating = false;
    const CGuideInfo* guide = nullptr;
    // Traffic: available (the receiver used or downloaded traffic valid), the reception level,
    // the re-search mark's display flags, the traffic re-search offered and its search pending.
    bool trafficAvailable = false;
    int receptionLevel = 0;
    bool markAutoSearch = false;
    bool markTrafficAvailable = false;
    bool trafficDisplay = false;
    bool trafficRerouteOffered = false;
    bool trafficReroutePending = false;
    // Re-routing: a followed route may be searched again, a re-search runs, and the guidance's
    // count of fixes off the route.
    bool rerouteAllowed = false;
    bool researching = false;
    int offRouteCount = 0;
    // The information line: the GPS log writes, the prompt of the point pick under way (null for
    // the plain map move), the line's mode, the last fix (valid, speed and altitude in tenths) and
    // the matched road's kind and number.
    bool logging = false;
    const char16_t* pickPrompt = nullptr;
    int eventMode = 0;
    bool fixValid = false;
    int speedTenths = 0;
    int altitudeTenths = 0;
    int roadKind = 0;
    long roadNumber = 0;
    int roadMapId = -1; // the matched link (-1 none)
    int roadLinkId = -1;
};

class CScreenStatus {
public:
    CScreenStatus(CRouteManager& routes, CMapWnd& map, CAdminSearch& admin, CVehicleMatcher& matcher,
                  const CRoutePlanning& planning, CNaviConfig* config);
    ~CScreenStatus();
    CScreenStatus(const CScreenStatus&) = delete;
    CScreenStatus& operator=(const CScreenStatus&) = delete;

    // Brings the main screen's controls up to date for the frame and draws the screen; phase 0
    // also sets the turn arrow's style.
    void Refresh(CDC* dc, int phase, const StatusFrame& frame);

    // The turn arrow alone, brought up to date for the frame as Refresh does, drawn into dc when
    // it shows: over a window that covers the map (the highway panel) the driver still sees the
    // manoeuvre the voice speaks of.
    void DrawGuideArrow(CDC* dc, const StatusFrame& frame);

    // The information line's text for the next frame (shown once, then composed again).
    void SetEventText(const CString& text) { m_eventText = text; }
    const CString& EventText() const { return m_eventText; }
    // The district and neighbourhood of the point tapped last, or of the map centre the line
    // showed last.
    const CString& PlaceName() const { return m_placeName; }
    void SetPlaceName(const CString& name) { m_placeName = name; }

    // A route accepted: the top bar starts afresh on it (its own time and length, nothing
    // travelled, the whole route ahead). The route the bar already follows, on which the car has
    // travelled, keeps the drive's figures.
    void StartBarOnAcceptedRoute(NaviHighwayBar& bar, const CRoutePath* path);

    // The driving time left (seconds) on the route the guidance record measured its distances on,
    // as the top bar estimates it. A bar still on another route (a route found while the bar was
    // not drawn) is started on this one first, so that no distance of one route is ever paired
    // with the time of another.
    std::uint32_t BarSecondsLeft(NaviHighwayBar& bar, const CGuideInfo& info);

    // The expressway's name by its route number; "" for a number not in the table.
    static const char16_t* RoadNumberName(short number);
    // The road text of a road kind (bits 5-7 of the link flags) and number; "" when none.
    static CString RoadText(int kind, long number);
    // "속도: %dkm/h 고도: %dm" with speed and altitude in tenths.
    static CString SpeedAltitudeText(int speedTenths, int altitudeTenths);
    // `E %03d°%02d'%02d" N %02d°%02d'%02d"` of network coordinates (1/100 second).
    static CString LatLonText(std::int32_t netX, std::int32_t netY);

private:
    // The top bar, the turn arrow and the second turn mark for the followed route.
    void RefreshRouteBars(int phase, const StatusFrame& frame);
    // The turn arrow's manoeuvre, distance and whether it shows; the arrow (null without one).
    NaviGuideArrow* RefreshGuideArrow(int phase, const StatusFrame& frame);
    // Which route the top bar estimates on (compared, never followed), with its whole length and
    // time.
    struct RouteFigures {
        const void* path = nullptr;
        std::int64_t length = -1;
        std::int64_t time = -1;
        bool operator==(const RouteFigures&) const = default;
    };
    // A route the top bar has not had yet: its time and length, from which the bar estimates
    // the time left.
    void GiveRouteFiguresToBar(NaviHighwayBar& bar, const StatusFrame& frame);
    // The bar on a route of its own from now: the route's figures, nothing travelled yet.
    void StartBarOn(NaviHighwayBar& bar, const CRoutePath& path);
    void StartBarOn(NaviHighwayBar& bar, const RouteFigures& figures);
    // The guidance message (off route, re-searching, traffic re-search) in its control.
    void ShowGuidanceMessage(const StatusFrame& frame);
    // The current link's road name in the line while the turn arrow is shown.
    void ShowCurrentRoadName(const StatusFrame& frame);
    // The road name of a link from the road-name table (empty when it has none).
    CString LinkRoadName(int mapId, int linkId);
    // The line's text when nothing set one: the logging note, the pick prompt, or what the
    // line's mode shows of the map centre or the last fix.
    void ComposeEventText(const StatusFrame& frame);

    CRouteManager& m_routeManager;
    CMapWnd& m_mapWnd;
    CAdminSearch& m_adminSearch;
    CVehicleMatcher& m_matcher;
    const CRoutePlanning& m_planning;
    CNaviConfig* m_config;

    CString m_eventText;
    CString m_placeName;
    // Frames composed since the logging note last showed (it shows every fourth).
    int m_loggingCounter = 0;
    bool m_guideArrowShown = false;
    RouteFigures m_barRoute;
    // The road names of the data folder (loaded at the first use) and the link named last.
    std::shared_ptr<CRoadNameTable> m_roadNames;
    struct NamedLink {
        std::uint16_t mapId = 0, linkId = 0;
        std::int8_t side = 0;
        int kind = -1;
        bool operator==(const NamedLink&) const = default;
    } m_namedLink;
};
