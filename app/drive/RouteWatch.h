// The route watch's state: what the per-fix work (GPS thread) and the user-interface thread leave
// for the GPS reader's two companion loops, the traffic re-route watch (the re-route countdown and
// the traffic announcement) and the route monitor (off-route state, following the vehicle), and the
// two readings those loops take each cycle on their own threads. Everything the loops read comes
// from atomics, from the vehicle record under the matcher's lock, or from the route manager under
// a short try of route-lock entry 1 (the entry the per-fix work takes; the user's route operations
// and the re-route worker hold every entry). What it needs of the view comes through
// IRouteWatchHost; the route manager, the map matching and the configuration are given to it.
#pragma once

#include "position/PositionShell.h"

#include <atomic>
#include <cstdint>

class CLockSet;
class CNaviConfig;
class CRouteManager;
class CVehicleMatcher;

// What the route watch asks of the view. The watch and the monitor call these on their own
// threads; the view answers from values safe to read there.
class IRouteWatchHost {
public:
    virtual ~IRouteWatchHost() = default;
    // The route lock set (null before the position services are made).
    virtual CLockSet* WatchLocks() = 0;
    // The user walks (pedestrian mode).
    virtual bool WatchOnFoot() = 0;
    // The route followed is a car route, and a simulated drive runs.
    virtual bool WatchCarRoute() = 0;
    virtual bool WatchSimulating() = 0;
    // Guidance is active on the last fix.
    virtual bool WatchGuiding() = 0;
    // A re-search runs (the re-route worker plans).
    virtual bool WatchResearching() = 0;
    // The traffic broadcast's reception level.
    virtual int WatchReceptionLevel() = 0;
    // The map follows the vehicle.
    virtual bool WatchFollowing() = 0;
    // The map turns with the car (the heading-up and bird's-eye views).
    virtual bool WatchMapTurns() = 0;
    // The GPS state the status icon shows (0: no reception).
    virtual int WatchGpsState() = 0;
};

class CRouteWatch {
public:
    CRouteWatch(IRouteWatchHost& host, CRouteManager& routes, const CVehicleMatcher& matcher,
                CNaviConfig* config)
        : m_host(host), m_routeManager(routes), m_matcher(matcher), m_config(config) {}
    CRouteWatch(const CRouteWatch&) = delete;
    CRouteWatch& operator=(const CRouteWatch&) = delete;

    // The readings the traffic re-route watch and the route monitor take each cycle (their own
    // threads). A busy route entry answers "a search runs, no route" for that cycle.
    RerouteWatchState RerouteState();
    RouteMonitorState MonitorState();

    // The re-route countdown: 0 and up while guidance counts the way driven off the route, 51 or
    // more re-plans at the watch's next cycle, -1 while a re-route plans.
    void SetRerouteCountdown(int value) { m_rerouteCountdown = value; }
    int GetRerouteCountdown() const { return m_rerouteCountdown.load(); }
    // The route monitor's off-route state.
    void SetOffRoute(bool on) { m_offRoute = on; }
    bool IsOffRoute() const { return m_offRoute.load(); }
    // Guided fixes in a row that were not on the route.
    int GetOffRouteFixes() const { return m_offRouteFixes.load(); }
    // The device-active mark (0 once the exit ran).
    void SetDeviceActive(int active) { m_deviceActive = active; }
    int GetDeviceActive() const { return m_deviceActive.load(); }
    // The receiver unit's connection and the GPS score, as the reader reports them: the connection
    // kept for the route monitor, both handed to the broadcast decoder.
    void SetBroadcastConnected(int connected);
    void SetBroadcastGpsScore(int score);
    int GetBroadcastConnected() const { return m_broadcastConnected.load(); }

    // Left by the per-fix work (GPS thread): the kind of the last fix, and each guided fix (the
    // route it was guided on, the route item the car is on, negative off the route, the guidance's
    // re-route proposal and the metres left along the route).
    void NoteFixKind(int kind) { m_lastFixKind = kind; }
    // The matched status of the last fix (1 on a link, 2 a position on no link).
    int LastFixKind() const { return m_lastFixKind.load(); }
    void NoteGuidedFix(const void* path, int carItem, int offRouteSum, int remaining);
    // A route planned again from the car: the way driven off the old route no longer counts
    // (a proposal left from it would start a second re-route at the watch's next cycle).
    void ForgetOffRoute() {
        m_offRouteDistance = 0;
        m_offRouteFixes = 0;
    }
    // Noted by the user-interface thread: the highway panel is up; and, read once with the
    // position services, any of the four map-display options is on.
    void SetHighwayPanelActive(bool on) { m_highwayPanelActive = on; }
    void SetDisplayOptionOn(bool on) { m_displayOptionOn = on; }

private:
    IRouteWatchHost& m_host;
    CRouteManager& m_routeManager;
    const CVehicleMatcher& m_matcher;
    CNaviConfig* m_config;

    std::atomic<int> m_rerouteCountdown{0};
    std::atomic<bool> m_offRoute{false};
    std::atomic<int> m_deviceActive{1};
    std::atomic<int> m_broadcastConnected{0};
    std::atomic<bool> m_displayOptionOn{false};
    std::atomic<bool> m_highwayPanelActive{false};
    // Left by the per-fix work for the watch and the monitor.
    std::atomic<int> m_lastFixKind{0};
    std::atomic<int> m_offRouteFixes{0};
    std::atomic<int> m_offRouteDistance{0};  // the guidance's re-route proposal
    std::atomic<int> m_routeFixes{0};        // guided fixes on the route since it was made
    std::atomic<int> m_guidedFixes{0};       // every guided fix: the route position moved
    std::atomic<int> m_remainingDistance{0}; // metres left along the route
    const void* m_guidedPath = nullptr;      // GPS thread only
    // The route the watch saw last and when it first saw it (watch thread only).
    const void* m_watchedRoute = nullptr;
    std::uint32_t m_watchedSelection = 0;
    std::uint64_t m_routeMadeTick = 0;
};
