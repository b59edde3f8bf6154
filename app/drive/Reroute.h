// The re-route worker: the route planned again from where the car is, on a one-shot thread of the
// view's thread table (or on the traffic watch's own thread), and the traffic watch's offer of such
// a re-search. The worker holds every entry of the route lock set while it plans and hands what the
// screen shows of the new route to the user-interface thread through the work queue; the start it
// plans from is kept by the per-fix work under this object's own mutex. What it needs of the view
// comes through IRerouteHost; the route manager is given to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CLockSet;
class CRouteManager;
class CUiWorkQueue;
class CViewThreads;

// Where the worker plans from, left by the per-fix work at each fix: the kind of the fix (1
// matched on a link, 2 a position on no link, anything else none), the link and the direction
// on it of a kind 1, and the network point the route is to start at. For a car on a link that
// point lies a little ahead of it on the link, where the car will be about when a route planned
// now is shown; nearNode marks a car that reaches the end of its link before then.
struct RerouteStart {
    int fixKind = 0;
    std::uint16_t mapId = 0, linkId = 0;
    std::uint32_t side = 0;
    std::int32_t x = -1, y = -1;
    bool nearNode = false;
    // The matcher's place is not yet where the car is: held at the end of its link while its fix
    // lies on beyond it (it waits for more of the car's way past the junction), standing while the
    // fix says the car drives, or 15 m or more from its fix (on a road the car has left, or the
    // receiver's fixes lie that far off the car's road).
    bool held = false;
};

// What the re-route worker asks of the view. The worker calls these on its own thread except where
// said; the view answers from values safe to read there.
class IRerouteHost {
public:
    virtual ~IRerouteHost() = default;
    // The route lock set, the user-interface work queue and the worker-thread table (null before
    // the position services are made).
    virtual CLockSet* RerouteLocks() = 0;
    virtual CUiWorkQueue* RerouteQueue() = 0;
    virtual CViewThreads* RerouteThreads() = 0;
    // Whether the settings are read, and whether they ask for automatic re-search.
    virtual bool RerouteSettingsRead() = 0;
    virtual bool AutoResearchOn() = 0;
    // The status line's mark of a re-search for the traffic information (its message replaces the
    // top bar while it stands).
    virtual bool TrafficRerouteMarked() = 0;
    virtual void MarkTrafficReroute(bool on) = 0;
    // A re-search runs (the user's route commands are refused meanwhile), and the re-route
    // countdown (-1 while a re-route plans, 0 counting again for the route it leaves).
    virtual void SetRerouteRunning(bool on) = 0;
    virtual void SetRerouteCounter(int value) = 0;
    // Whether the route planned now is weighted by traffic.
    virtual bool RerouteUsesTraffic() = 0;
    // Guidance starts over on the new route; offLinks: the route begins on the road nearest to a
    // car on no link, which the car has yet to reach.
    virtual void ResetRerouteGuidance(bool offLinks) = 0;
    // On the user-interface thread: the map invalidated; the re-route's reason emptied (the worker
    // holds its mutex meanwhile); the new route shown (guidance record cleared, the waypoint bar
    // made again with that many waypoints, the map invalidated).
    virtual void InvalidateRerouteMap() = 0;
    virtual void ClearRerouteReason() = 0;
    virtual void ShowReroutedRoute(int waypoints) = 0;
};

class CReroute {
public:
    CReroute(IRerouteHost& host, CRouteManager& routes) : m_host(host), m_routeManager(routes) {}
    CReroute(const CReroute&) = delete;
    CReroute& operator=(const CReroute&) = delete;

    // The one-shot re-route thread, started when automatic re-search is on or a traffic re-route
    // is pending; a traffic re-route that cannot start is not left pending.
    void StartThread();
    // The worker's body (its own thread). forTraffic marks a run for the traffic information while
    // it holds the route; the run ends the pending mark.
    void Work(bool forTraffic);
    // The worker's body for a car that left its route: planned from a fix matched on a link where
    // it can (the road the car is on, the route starting ahead of the car on it). While the last
    // fix has a position but no link, while the matcher's place is not where the car is (see
    // RerouteStart::held), or (at most twice) while the car reaches the end of its link before a
    // route planned now would be shown, it does nothing and the watch's next cycle asks again: a
    // route planned then would begin behind the car or at a junction the car has already taken.
    // The waits together put off four runs in a row at most; the fifth plans from what the last
    // fix gives (a position on no link: from the road nearest to it).
    void WorkOffRoute();
    // The asks put off so far are forgotten: the departure they belong to is over. Any thread.
    void ForgetPutOff();
    // The traffic watch's offer (any thread), whether it stands, and its taking (a tap on the mark).
    void Offer();
    bool IsOffered() const { return m_offered.load(); }
    void Accept();
    // What the worker plans from (see RerouteStart): a car on a link from its link and the point
    // ahead, a position on no link from the road nearest to it, no position from the route's
    // last start. Any thread.
    void SetStart(const RerouteStart& start);
    // True while the worker plans; whether the one-shot thread still runs.
    bool IsActive() const { return m_active.load(); }
    bool IsThreadRunning() const;

private:
    IRerouteHost& m_host;
    CRouteManager& m_routeManager;
    // The start kept by the per-fix work; also held while the worker's reason is emptied.
    mutable std::mutex m_mutex;
    RerouteStart m_start;
    // Off-route runs put off in a row, and how many of them because the car was about to leave its
    // link.
    int m_putOff = 0;
    int m_nearEndPutOff = 0;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_offered{false};
};
