// Route planning and its result on the main screen: the route search from the chosen points or the
// vehicle, the result shown and accepted, cancelled or reset, the route points and waypoints set,
// moved and removed, guidance started, and the user's hold on the route lock set that these
// operations take. It owns the point a search or a dialog handed over, the matched vehicle a search
// starts from, the waypoint a map tap moves, the traffic reception source and the route option
// and traffic choice of the last search. What it needs of the view comes through IPlanningHost;
// the route manager and the area lookup are given to it.
//
// Everything runs on the user-interface thread except the reception level and whether traffic
// weights a route, which the re-route worker reads from its own thread.
#pragma once

#include "base/RouteItemList.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CAdminSearch;
class CLockSet;
class CNaviCommonDlg;
class CNaviConfig;
class CRouteManager;
class NaviMainScreen;

// What route planning asks of the view.
class IPlanningHost {
public:
    virtual ~IPlanningHost() = default;
    // The pedestrian mode.
    virtual bool PlanningOnFoot() = 0;
    // A simulated drive runs.
    virtual bool PlanningSimulating() = 0;
    // The re-route worker runs (any thread sets it).
    virtual bool PlanningResearching() = 0;
    // The kind of the route shown (0 none, 0x0F car, 0xBB bus, 0xCC subway), and its change.
    virtual int PlannedRouteKind() = 0;
    virtual void SetPlannedRouteKind(int kind) = 0;
    // The next map tap moves the map again (the pick mode back to its default).
    virtual void ResetPlanningPick() = 0;
    // The settings (never null while the view lives) and the route lock set (null before the
    // workers' set-up).
    virtual CNaviConfig* PlanningConfig() = 0;
    virtual CLockSet* PlanningLocks() = 0;
    // The main-screen overlay (null before the skinned user interface is set up), a command sent
    // to it, and the main screen brought back after a refused operation.
    virtual NaviMainScreen* PlanningScreen() = 0;
    virtual void SendPlanningCommand(int id, int param1 = -1, int param2 = -1) = 0;
    // A command with a text (a waypoint bar's entry, the route search's state) sent to it.
    virtual void SendPlanningText(int id, const char16_t* text) = 0;
    virtual void RestorePlanningScreen() = 0;
    // The countdown back to the vehicle stopped, started, or restarted when it runs.
    virtual void StopPlanningAutoReturn() = 0;
    virtual void StartPlanningAutoReturn() = 0;
    virtual void RestartPlanningAutoReturn() = 0;
    // The map follows the vehicle: started (the map put on the vehicle) or stopped with the main
    // screen told, or the flag alone cleared.
    virtual void StartPlanningFollowing() = 0;
    virtual void StopPlanningFollowing() = 0;
    virtual void ClearPlanningFollowFlag() = 0;
    // The GPS fix is usable, and the vehicle's map position the document keeps (-1, -1 none).
    virtual bool PlanningFixValid() = 0;
    virtual POINT PlanningDocumentVehicle() = 0;
    // The map at the level of that level-bar step (nothing when there is no such level), at that
    // level (positive), moved to a map point at the current heading, and redrawn.
    virtual void TakePlanningLevelStep(int step) = 0;
    virtual void TakePlanningLevel(int level) = 0;
    virtual void MovePlanningMap(std::int32_t x, std::int32_t y) = 0;
    // A route's overview brought whole onto the turning or bird's-eye map (see CMainView).
    virtual void FitPlanningRoute(const PointList& points) = 0;
    virtual void RedrawPlanningMap() = 0;
    // A chosen place shown: the map turned to the heading (degrees), the status line naming the
    // place, and the map moved there.
    virtual void ShowPlanningPlace(std::int32_t x, std::int32_t y, int heading, const CString& name) = 0;
    // The common dialog the route option panel runs on (may be null), handed back to the view
    // once the panel has run; the display flags brought up to date after the options changed.
    virtual CNaviCommonDlg* PlanningCommonDlg() = 0;
    virtual void PlanningCommonDlgBack() = 0;
    virtual void PlanningOptionsChanged() = 0;
    // A bus (or subway) route searched between two map points; true when one was found.
    virtual bool SearchPlanningTransit(bool subway, POINT start, POINT goal) = 0;
    // A new route: its goal kept among the recent destinations.
    virtual void KeepPlannedGoal() = 0;
    // The route information shown in result mode, accepted after.
    virtual void ShowPlannedRouteInfo() = 0;
    // The waypoint list opened.
    virtual void ManagePlannedWaypoints() = 0;
    // Guidance: the route-found prompt played, guidance reset, its record cleared.
    virtual void PlayRouteFoundPrompt() = 0;
    virtual void ResetPlanningGuidance() = 0;
    virtual void ClearPlanningGuideInfo() = 0;
    // A route accepted: the highway bar's start time and the route display state (with or without
    // a selected route).
    virtual void PlannedRouteAccepted(bool selected) = 0;
    // The per-fix work told that the route changed.
    virtual void MarkPlannedRouteChanged() = 0;
    // Guidance begins: the highway panel back on its first page, free to follow guidance; the
    // view guiding.
    virtual void RestartPlanningHighwayPanel() = 0;
    virtual void BeginPlannedGuidance() = 0;
};

class CRoutePlanning {
public:
    CRoutePlanning(IPlanningHost& host, CRouteManager& routes, CAdminSearch& areas);
    CRoutePlanning(const CRoutePlanning&) = delete;
    CRoutePlanning& operator=(const CRoutePlanning&) = delete;

    // The route searched (car) and its result shown, the pick mode reset first; the second keeps
    // the pick mode, runs the option panel and is refused during a simulated drive.
    void SearchRouteAndShow();
    void SearchRouteAndShowKeepMode();
    // mode: 15 car, 0xBB bus, 0xCC subway; non-zero when a route was found.
    int SearchRoute(bool withOptionPanel, signed char mode, bool keepEngineOption);
    bool RunRouteSearch(bool fromVehicle);
    // 3000 follow the vehicle, 3001 the start, 3002 the destination, 3003 the waypoints.
    void ShowRoutePoint(int which);
    // kind 1 start, 2 destination, 4 destination without the tunnel question; false when refused.
    bool SetRoutePointByKind(int kind, const CString& name);
    void UseSelectedPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, bool moveMap,
                          int level, int heading);
    void CancelRoute(bool ask, bool restoreScreen);
    void ResetRoute();
    // 0 accept with the waypoint bar, 1 without moving the map, 2 reset for cancel, 3 a chosen
    // result of a multi-route search.
    void AcceptRoute(int how);
    // roadKind of the point's road, pointKind 0 start, 1 destination, 2 waypoint.
    bool ConfirmPointOnTunnel(int roadKind, int pointKind);
    void ShowRouteOverview();
    bool AddWaypoint(std::int32_t x, std::int32_t y, const CString& name);
    void DeleteWaypoint(int index);
    // The waypoint-move tap: the chosen waypoint moved there and the route searched again.
    void MoveWaypointTo(std::int32_t x, std::int32_t y, const CString& name);
    void ShowWaypointOnMap(int index);
    int ResearchRouteAndShowInfo();
    void StartGuidance();

    // The user's own route operations (search, accept, loading a car route) take every entry of
    // the route lock set, retrying 10 ms tries for up to a second: the per-fix work holds entry 1
    // briefly at every fix. False when the set stayed busy (or does not exist). On the
    // user-interface thread; an operation inside another one shares the outer hold.
    bool LockRouteForUser();
    void UnlockRoute();
    // The user-interface thread holds the route lock set through LockRouteForUser.
    bool HoldsRoute() const { return m_routeLockDepth > 0; }

    // The point a search or a dialog handed over last (map coordinates).
    void SetChosenPoint(std::int32_t x, std::int32_t y) {
        m_chosenX = x;
        m_chosenY = y;
    }
    POINT GetChosenPoint() const { return POINT{m_chosenX, m_chosenY}; }
    // The vehicle as the map matching delivers it (link ids, side of the link, network x, y); a
    // route search with a valid fix starts there.
    struct MatchedVehicle {
        std::uint16_t mapId = 0, linkId = 0;
        std::int8_t side = 0;
        std::int32_t x = -1, y = -1;
    };
    void SetMatchedVehicle(std::uint16_t mapId, std::uint16_t linkId, std::int8_t side, std::int32_t x,
                           std::int32_t y);
    const MatchedVehicle& Matched() const { return m_matched; }
    // The waypoint a map tap moves in the waypoint-move mode (0-4; -1 none).
    void SetMovingWaypoint(int index) { m_movingWaypoint = index; }
    int GetMovingWaypoint() const { return m_movingWaypoint; }
    // The traffic-broadcast reception level (0-3); 0 without a source. Safe from any thread.
    void SetReceptionLevelSource(std::function<int()> source);
    int ReceptionLevel() const;
    // Whether a route planned now is weighted by traffic: traffic wanted, and either the broadcast
    // received at level 2 or better or the downloaded traffic valid (any thread).
    bool RouteTrafficOn() const;
    bool IsUsingTraffic() const { return m_useTraffic; }
    int GetRouteOptionValue() const { return m_routeOption; }
    bool IsSearchRunning() const { return m_searchRunning; }
    bool IsRouteAccepted() const { return m_routeAccepted; }
    void ClearRouteAccepted() { m_routeAccepted = false; }

private:
    void ShowRouteResult();
    void ComputeUseTraffic();
    bool HasRoute() const;

    IPlanningHost& m_host;
    CRouteManager& m_routes;
    CAdminSearch& m_areas;
    std::int32_t m_chosenX = -1, m_chosenY = -1;
    MatchedVehicle m_matched;
    int m_movingWaypoint = -1;
    std::function<int()> m_receptionLevelSource;
    mutable std::mutex m_receptionLock;
    // Nesting of the user's hold on the route lock set (the user-interface thread only).
    int m_routeLockDepth = 0;
    bool m_searchRunning = false;
    // The overlay's route progress and the guidance progress values, reset with each new route.
    int m_routeProgress = 0;
    int m_guideProgress = 0;
    // Traffic wanted for the route (read by the re-route worker), the route option of the last
    // search, and the route accepted since the last route command.
    std::atomic<bool> m_useTraffic{false};
    int m_routeOption = 0;
    bool m_routeAccepted = false;
};
