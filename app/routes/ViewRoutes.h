// The main view's route files, bus and subway routes, route information and waypoints: the route
// information screen and what its buttons start, saving the route shown and opening a saved one
// (car, bus or subway), the reverse search, the transit searches on the route servers and the
// waypoint screen. It owns the bus and subway clients (their answers are the route shown while a
// transit route is) and whether the route shown came from a file; the route manager is given to it,
// and everything else it needs of the view comes through IRoutesHost. User-interface thread only.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <memory>

class CLockSet;
class CRouteManager;
class CWnd;
class NaviMainScreen;

// What the route commands ask of the view.
class IRoutesHost {
public:
    virtual ~IRoutesHost() = default;
    // What refuses a route command: pedestrian mode, a simulated drive, a re-search that plans.
    virtual bool RoutesOnFoot() = 0;
    virtual bool RoutesSimulating() = 0;
    virtual bool RoutesResearching() = 0;
    // The route lock set (null before the position services are made); the user's hold on every
    // entry of it (retrying for up to a second; false when it stayed busy) and its release.
    virtual CLockSet* RoutesLocks() = 0;
    virtual bool LockRoutesForUser() = 0;
    virtual void UnlockRoutes() = 0;
    // The kind of the route shown: 0 none, 0x0F car, 0xAA old car file, 0xBB bus, 0xCC subway.
    virtual int ShownRouteKind() = 0;
    virtual void SetShownRouteKind(int kind) = 0;
    // The window the route dialogs open over, and the main screen (null before the skinned user
    // interface is up).
    virtual CWnd* RoutesWindow() = 0;
    virtual NaviMainScreen* RoutesScreen() = 0;
    // The main screen back as it stands without a menu.
    virtual void RestoreRoutesScreen() = 0;
    // The map window repainted at once without rendering the map again.
    virtual void RepaintRoutesMap() = 0;
    // The map invalidated and updated at once (the waypoint screen's map moves shown).
    virtual void RedrawRoutesMap() = 0;
    // The map's return to the car after a while without a tap: stopped while a command runs,
    // counted again from zero when it ends.
    virtual void StopRoutesAutoReturn() = 0;
    virtual void StartRoutesAutoReturn() = 0;
    // The map stops following the car and shows the map point, facing north.
    virtual void ShowRoutesPlace(std::int32_t x, std::int32_t y) = 0;
    // The level and the centre offset applied again (the view mode may have changed meanwhile).
    virtual void RestoreRoutesMapView() = 0;
    // The GPS clock's correction of the device clock (seconds), for the times shown.
    virtual std::int32_t RoutesClockOffset() = 0;
    // The guidance record cleared: a route opened from a file starts with no turn shown.
    virtual void ClearRoutesGuidance() = 0;
    // The route operations of the view: the searched route accepted (0 with the waypoint bar, 1
    // without moving the map, 2 reset for cancel), the route cancelled after asking (main screen
    // restored), searched again in the same mode or with several routes at once, guidance started,
    // a simulated drive run, a route point shown (3001 start, 3002 destination).
    virtual void AcceptShownRoute(int how) = 0;
    virtual void CancelShownRoute() = 0;
    virtual void SearchRouteKeepMode() = 0;
    virtual void SearchRoutesAtOnce() = 0;
    virtual void StartRouteGuidance() = 0;
    virtual void SimulateRoute() = 0;
    virtual void ShowRoutePointOf(int which) = 0;
    // The route search on the route manager's points as it stands (true when found), and the
    // search of a route of that kind (0x0F car, 0xBB bus, 0xCC subway; non-zero when found).
    virtual bool RunRoutesSearch() = 0;
    virtual int SearchRouteOfKind(int kind) = 0;
    // The waypoint screen's actions: a waypoint shown on the map, the next map tap moving it,
    // deleted, the route searched again with its information shown; the event line's text.
    virtual void ShowRoutesWaypoint(int index) = 0;
    virtual void PickWaypointMove(int index) = 0;
    virtual void DeleteRoutesWaypoint(int index) = 0;
    virtual void ResearchRoutesAndShow() = 0;
    virtual void SetRoutesEventText(const CString& text) = 0;
    // The name of the screen the menu's "이전" opens again.
    virtual void SetRoutesLastSearch(const CString& name) = 0;
};

class CViewRoutes {
public:
    CViewRoutes(IRoutesHost& host, CRouteManager& routes);
    ~CViewRoutes();
    CViewRoutes(const CViewRoutes&) = delete;
    CViewRoutes& operator=(const CViewRoutes&) = delete;

    // A bus or subway route between two map points, asked of its route server (device.ini's
    // "busserver" / "subwayserver"); true when one came back (it is then the route shown),
    // otherwise the server's failure shown.
    bool SearchBusRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY);
    bool SearchSubwayRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY);
    // The route information of the route shown (or the transit answer's dialog) and what its
    // buttons ask for.
    void ShowRouteInfo(bool resultMode, bool acceptAfter, bool fromMenu);
    void SaveRoute(bool restoreOnRefusal);
    void OpenSavedRoute();
    void SearchReverseRoute();
    void ManageWaypoints(bool restoreOnRefusal);
    void SearchBusRouteAndShow();
    void SearchSubwayRouteAndShow();
    void SearchRouteAgainWithOptions();
    // Whether the route information shown is of a route opened from a file.
    bool IsRouteOpenedFromFile() const { return m_openedFromFile; }

private:
    // Whether a user's route search may start now (no drive, no pedestrian mode, no re-search,
    // the lock set free).
    bool RouteSearchAllowed() const;
    bool HasShownRoute() const;
    NaviMainScreen* Screen() const { return m_host.RoutesScreen(); }
    void ShowTransitError(int stringId);
    bool RefusedNotice(const char16_t* text, bool restore);
    void ShowTransitResult(bool subway);
    bool OpenCarRouteFile(const CString& path);
    void ShowOpenedRoute();

    // The bus and subway clients (kept out of this header with the transit library).
    struct Clients;

    IRoutesHost& m_host;
    CRouteManager& m_routeManager;
    std::unique_ptr<Clients> m_clients;
    bool m_openedFromFile = false;
    // The route information shown is of a route just searched anew in place of the one driven.
    bool m_newRoute = false;
};
