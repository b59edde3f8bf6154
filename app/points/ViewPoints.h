// The user's own places as the main view offers them: the registered points (with home and the
// frequent place among them), the recent destinations kept after each route search, the
// safe-driving points the user adds while driving, and a place typed as latitude and longitude.
// It opens their dialogs, keeps each list's selection between openings (so that "이전" reopens a
// list as it was left), and turns a chosen point into a map move or a route. It works on the route
// manager, the map window and the area lookup it is given; everything else it needs of the view
// comes through IPointsHost.
#pragma once

#include "app/points/SafeDrivingDlg.h"
#include "app/points/SelectedPoint.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

class CAdminSearch;
class CMapWnd;
class CRouteManager;
class CWnd;
class NaviRcBuilder;
struct GpsPosRecord;

// What the user's points ask of the view.
class IPointsHost {
public:
    virtual ~IPointsHost() = default;
    // The window the point dialogs open over, and the skin's builder they are drawn with (null
    // without the main screen).
    virtual CWnd* PointsParent() = 0;
    virtual NaviRcBuilder* PointsBuilder() = 0;
    // What refuses a list or a route to a point: a simulated drive runs, pedestrian mode is on, a
    // re-search runs.
    virtual bool PointsSimulating() = 0;
    virtual bool PointsOnFoot() = 0;
    virtual bool PointsResearching() = 0;
    // Whether guidance runs; the last fix the view took, and whether it is valid.
    virtual bool PointsGuiding() = 0;
    virtual bool PointsLastFix(GpsPosRecord& fix) = 0;
    // The road kind of the current link (bits 5-7 of the link flags) and the map's heading in
    // degrees (below 0 unknown), which a safe-driving point added here is stored with.
    virtual int PointsRoadKind() = 0;
    virtual int PointsHeading() = 0;
    // The name of the list or dialog opened last, which the menu's "이전" opens again.
    virtual void SetPointsScreen(const CString& name) = 0;
    // The main screen as it was (a list closed, or a list or route refused).
    virtual void PointsScreenBack() = 0;
    // The map level of the n-th level in use (-1 when fewer levels are in use).
    virtual int PointsLevel(int step) = 0;
    // The map held where it is while a point is placed (the automatic return to the car stopped,
    // the map no longer following it), and let go again (the automatic return counting anew).
    virtual void HoldMapForPoint() = 0;
    virtual void ReleaseMapForPoint() = 0;
    // The place text of the status line: the name offered for a point registered where the map
    // has no label.
    virtual CString PointsPlaceText() = 0;
    // The document told whether any registered point exists, and that safe-driving points exist
    // (the map draws them).
    virtual void NoteSavedPositions(bool exist) = 0;
    virtual void NoteSafePoints() = 0;
    // Guidance takes the user's safe-driving points again, and the supplied guide points the user
    // switched off.
    virtual void GuideUserSafePoints() = 0;
    virtual void GuideSwitchedOffPoints() = 0;
    // A fixed guidance message played (nothing without guidance).
    virtual void PlayPointsMessage(int id) = 0;
    // A chosen point (map coordinates) shown on the map at the level, as the kind it was chosen as.
    virtual void ShowChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name,
                                 int level) = 0;
    // A chosen point made the waypoint, or the start or destination with the route searched;
    // false when refused.
    virtual bool RouteToChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name) = 0;
    // The destination set on the route manager: the route searched and shown. Or no road was found
    // for it: the destination question's notice.
    virtual void PointsSearchRoute() = 0;
    virtual void PointsNoRoadForGoal() = 0;
};

class CViewPoints {
public:
    // The most recent destinations kept.
    static constexpr int kMaxRecentDestinations = 10;

    CViewPoints(IPointsHost& host, CRouteManager& routes, CMapWnd& map, CAdminSearch& areas)
        : m_host(host), m_routes(routes), m_map(map), m_areas(areas) {}
    CViewPoints(const CViewPoints&) = delete;
    CViewPoints& operator=(const CViewPoints&) = delete;

    // The registered points' list, first opened or opened again (reenter) as it was left; a
    // refused list or route restores the main screen when asked.
    void ShowRegisteredPoints(bool reenter, bool restoreOnRefusal);
    // The registration dialog for the map centre, or for a network position.
    void RegisterMapCenter();
    void RegisterCurrentPoint(const POINT& pos);
    // A route to the first registered point named "집" or "자주가는곳".
    void GoHome(bool restoreOnRefusal) { GoToRegisteredName(u"집", restoreOnRefusal); }
    void GoFrequentPlace(bool restoreOnRefusal) { GoToRegisteredName(u"자주가는곳", restoreOnRefusal); }
    void ShowRecentDestinations(bool reenter, bool restoreOnRefusal);
    // The route's waypoints and destination put in front of the recent destinations (a place met
    // again moves to the front, the oldest goes beyond ten), and the list saved.
    void AddRouteToRecentDestinations();
    void MoveToLatLon(bool reenter);
    // A safe-driving point at the map centre, only while the car moves.
    void AddSafeDrivePointHere();
    void ManageSafeDrivePoints(int reenter);
    // "E%03d%02d%02d N%02d%02d%02d": longitude and latitude in degrees, minutes and seconds of a
    // network position, the name of a safe-driving point the user adds there.
    static CString SafePointName(std::int32_t netX, std::int32_t netY);
    // Driving: the simulated drive, guidance, or the receiver reporting the car in motion.
    bool IsCarMoving() const;

private:
    // The registered-point tab's list state between openings: folder row, point row, point kind.
    struct PointListState {
        int page = 0;
        int row = 0;
        int kind = 4;
    };
    void GoToRegisteredName(const char16_t* entry, bool restoreOnRefusal);

    IPointsHost& m_host;
    CRouteManager& m_routes;
    CMapWnd& m_map;
    CAdminSearch& m_areas;
    PointListState m_pointListState;
    CSelectedPoint m_recentSelection;
    CSafePointSelection m_safeSelection;
};
