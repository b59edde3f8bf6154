// The multi-route search: after a route has been found the user ticks further route kinds on the
// page "다중경로탐색"; each ticked kind other than the current route's is searched, kept as a result
// of its own and shown on the main screen beside the others. The whole search holds the route
// lock set. What it needs of the view comes through IMultiRouteHost; the route manager and the
// route planning (the matched vehicle the additional routes start from) are given to it.
//
// Everything runs on the user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"

class CLockSet;
class CNaviCommonDlg;
class CNaviConfig;
class CRouteManager;
class CRoutePlanning;
class NaviMainScreen;

// What the multi-route search asks of the view.
class IMultiRouteHost {
public:
    virtual ~IMultiRouteHost() = default;
    // The re-route worker runs (any thread sets it): no multi-route search meanwhile.
    virtual bool MultiRouteResearching() = 0;
    // The route lock set (null before the workers' set-up) and the settings (the ticked kinds are
    // read from and saved to them; null when there are none).
    virtual CLockSet* MultiRouteLocks() = 0;
    virtual CNaviConfig* MultiRouteConfig() = 0;
    // The main-screen overlay (null before the skinned user interface is set up), and a command
    // sent to it, with two numbers or with a text.
    virtual NaviMainScreen* MultiRouteScreen() = 0;
    virtual void SendMultiRouteCommand(int id, int param1 = -1, int param2 = -1) = 0;
    virtual void SendMultiRouteText(int id, const char16_t* text) = 0;
    // The map held where the search leaves it: the countdown back to the vehicle stopped and the
    // map no longer following the vehicle.
    virtual void HoldMultiRouteMap() = 0;
    // The map fitted to the whole route.
    virtual void ShowMultiRouteOverview() = 0;
    // The map window repainted now.
    virtual void RepaintMultiRouteMap() = 0;
    // The GPS fix is usable, and the vehicle's map position the document keeps (-1, -1 none).
    virtual bool MultiRouteFixValid() = 0;
    virtual POINT MultiRouteDocumentVehicle() = 0;
    // The common dialog the page runs on (may be null), handed back to the view once the page has
    // run.
    virtual CNaviCommonDlg* MultiRouteCommonDlg() = 0;
    virtual void MultiRouteCommonDlgBack() = 0;
    // The voice message (by its number) said when the routes are found.
    virtual void PlayMultiRouteMessage(int id) = 0;
    // The main menu's idle countdown started again.
    virtual void ResetMultiRouteMenuIdle() = 0;
};

class CMultiRoute {
public:
    CMultiRoute(IMultiRouteHost& host, CRouteManager& routes, const CRoutePlanning& planning);
    CMultiRoute(const CMultiRoute&) = delete;
    CMultiRoute& operator=(const CMultiRoute&) = delete;

    // "다중탐색": refused with a notice while a re-route runs or the route lock set is held
    // elsewhere; otherwise, holding the set, the main screen in route-result mode on the current
    // route, the start of the additional routes set as the current one's was (the vehicle's
    // matched road position, after asking when the route option allows it, or its shown
    // position), then the page. Without a search the waypoint bar is made again.
    void Search();
    // The page run with the start of the additional routes (1 the vehicle's matched road
    // position); 1 when it searched, 0 when left without starting.
    int ShowPage(int startMode);
    // The waypoint bar of the main screen made again from the edited route's waypoints.
    void RefreshWaypointBar();
    // The kind (1 to 4) of the selected route; 0 when it has none of the four.
    int CurrentRouteKind() const;

private:
    // The selected route's length and time told to the main screen under its kind, with its
    // traffic flag when asked.
    void AnnounceRouteKind(int kind, bool withFlag);

    IMultiRouteHost& m_host;
    CRouteManager& m_routes;
    const CRoutePlanning& m_planning;
};
