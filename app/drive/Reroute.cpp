// The re-route worker (see Reroute.h).
#include "app/drive/Reroute.h"

#include "app/shell/LockSet.h"
#include "app/shell/UiWorkQueue.h"
#include "app/shell/ViewThreads.h"
#include "base/Coords.h"
#include "platform/threads/Threads.h"
#include "route/RouteManager.h"

namespace {

constexpr DWORD kRouteLockMs = 10;
// Off-route runs put off in a row, at most, for a car about to leave its link (on a street of
// short links the car may be near a link's end at every cycle of the watch).
constexpr int kMaxNearEndPutOff = 2;
// Off-route runs put off in a row, at most, for whatever reason: four of the watch's cycles, some
// 8 s. The waits for a matched place where the car is last a fix or two (a junction's choice) up to
// a few seconds (a road parting at a small angle, which the matcher gives up some 20 m from the
// fixes); a receiver's steady offset of 15-25 m (between tall buildings, or on a wide road drawn on
// its centre line) keeps every fix that far from the car's road for good, and a car that missed
// its turn must still be planned for.
constexpr int kMaxPutOff = 4;

} // namespace

void CReroute::SetStart(const RerouteStart& start) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_start = start;
}

bool CReroute::IsThreadRunning() const {
    CViewThreads* threads = m_host.RerouteThreads();
    return threads && threads->RerouteRunning();
}

void CReroute::StartThread() {
    CViewThreads* threads = m_host.RerouteThreads();
    if (!threads || !m_host.RerouteSettingsRead() ||
        !(m_host.AutoResearchOn() || m_host.TrafficRerouteMarked()))
        return;
    // One run at a time: a traffic re-route that cannot start is not left pending.
    if (!threads->StartReroute([this] { Work(true); }, THREAD_PRIORITY_BELOW_NORMAL))
        m_host.MarkTrafficReroute(false);
}

void CReroute::Offer() {
    m_offered = true;
    if (CUiWorkQueue* queue = m_host.RerouteQueue()) queue->Post([this] { m_host.InvalidateRerouteMap(); });
}

void CReroute::Accept() {
    if (!m_offered.exchange(false)) return;
    m_host.MarkTrafficReroute(true);
    StartThread();
    m_host.InvalidateRerouteMap();
}

void CReroute::WorkOffRoute() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // A position on no link (a car park, a road the map lacks, a receiver's offset that lies
        // beyond every road's reach) is a wait too: the road nearest the car gives the start once
        // the wait has lasted its four asks, as a car that stays off the roads is planned for too.
        const bool held = m_start.fixKind == 2 || (m_start.fixKind == 1 && m_start.held);
        const bool nearEnd = m_start.fixKind == 1 && m_start.nearNode && m_nearEndPutOff < kMaxNearEndPutOff;
        if ((held || nearEnd) && m_putOff < kMaxPutOff) {
            ++m_putOff;
            if (!held) ++m_nearEndPutOff;
            return;
        }
        m_putOff = 0;
        m_nearEndPutOff = 0;
    }
    Work(false);
}

void CReroute::ForgetPutOff() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_putOff = 0;
    m_nearEndPutOff = 0;
}

void CReroute::Work(bool forTraffic) {
    // Runs on its own thread: the route is worked on under the whole lock set, and everything
    // that touches a window goes to the user-interface thread afterwards.
    CLockSet* locks = m_host.RerouteLocks();
    CUiWorkQueue* queue = m_host.RerouteQueue();
    if (!locks || !queue || locks->IsLocked(-1) || !locks->Lock(-1, kRouteLockMs)) {
        // The traffic re-search asked for did not run: its mark is not left standing.
        if (forTraffic) m_host.MarkTrafficReroute(false);
        return;
    }
    // The route table the new route is kept in is flushed and put in place after the locks are
    // let go (its bytes are written at once, so that a table that cannot be written fails the
    // search): the guidance, watch and drawing threads give up on the locks after a few
    // milliseconds, and a storage card may take far longer to flush the file.
    CRouteTableFile& table = m_routeManager.RouteTable();
    table.Hold();
    m_host.SetRerouteRunning(true);
    // While it plans the countdown is stopped; it counts again from 0 for the route it leaves.
    m_host.SetRerouteCounter(-1);
    // Only the worker holding the route marks the traffic re-search, so a start that finds the
    // route busy leaves the mark of the one that runs alone.
    m_host.MarkTrafficReroute(forTraffic);
    m_active = true;
    queue->Post([this] { m_host.InvalidateRerouteMap(); });

    // Traffic weights the new route when it is wanted and there is traffic to weight by now.
    m_routeManager.SetUseTraffic(m_host.RerouteUsesTraffic() ? 1 : 0);
    RerouteStart start;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        start = m_start;
    }
    // From where the car is: on its link; off the links, from the road nearest to it (when there
    // is none the route stays as it is rather than start back where it began).
    bool startSet = true;
    if (start.fixKind == 1) {
        m_routeManager.SetStartAtCurrentPos(start.mapId, start.linkId, start.side, start.x, start.y);
    } else if (start.fixKind == 2) {
        std::int32_t mx = 0, my = 0;
        NetToMapCoord(start.x, start.y, mx, my);
        startSet = m_routeManager.SetStart(mx, my, u"현위치") >= 1;
    }
    const bool found = startSet && m_routeManager.Reroute() == 0;
    int waypoints = 0;
    if (found) {
        m_routeManager.ClearResults();
        m_routeManager.CommitRoute();
        m_routeManager.AcceptSelectedResult();
        m_host.ResetRerouteGuidance(start.fixKind == 2);
        waypoints = m_routeManager.GetWaypointCount();
    }
    m_active = false;
    m_host.SetRerouteCounter(0);
    m_host.SetRerouteRunning(false);
    m_host.MarkTrafficReroute(false);
    // A route planned again answers any re-search offered for the traffic of the old one.
    if (found) m_offered = false;
    locks->Unlock(-1);
    table.Release();

    // One snapshot for the user-interface thread, in order.
    queue->Post([this, found, waypoints] {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_host.ClearRerouteReason();
        }
        if (!found) return;
        m_host.ShowReroutedRoute(waypoints);
    });
}
