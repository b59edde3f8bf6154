// The view's answers to the route commands (routes/ViewRoutes.h), and the re-route worker.
#include "app/shell/LockSet.h"
#include "app/shell/UiWorkQueue.h"
#include "app/view/CMainView.h"
#include "app/view/ViewThreads.h"
#include "config/NaviConfig.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

#include <mutex>

namespace {

constexpr DWORD kRouteLockMs = 10;

} // namespace

// ---- the re-route worker's shared state ----

struct CMainView::RoutesState {
    mutable std::mutex mutex;
    int fixKind = 0;
    std::uint16_t mapId = 0, linkId = 0;
    std::uint32_t side = 0;
    std::int32_t x = 0, y = 0;
    std::atomic<bool> rerouteActive{false};
    std::atomic<bool> rerouteRequested{false};
};

CMainView::RoutesState* CMainView::NewRoutesState() {
    return new RoutesState;
}

void CMainView::RoutesStateDeleter::operator()(RoutesState* state) const {
    delete state;
}

void CMainView::SetRerouteStart(int fixKind, std::uint16_t mapId, std::uint16_t linkId, std::uint32_t side,
                                std::int32_t x, std::int32_t y) {
    std::lock_guard<std::mutex> hold(m_routes->mutex);
    m_routes->fixKind = fixKind;
    m_routes->mapId = mapId;
    m_routes->linkId = linkId;
    m_routes->side = side;
    m_routes->x = x;
    m_routes->y = y;
}

bool CMainView::IsRerouteActive() const {
    return m_routes->rerouteActive.load();
}

bool CMainView::IsRerouteThreadRunning() const {
    return m_threads && m_threads->RerouteRunning();
}

// ---- what the route commands ask of the view ----

void CMainView::RedrawRoutesMap() {
    if (m_mapWnd.m_hWnd) {
        m_mapWnd.Invalidate(FALSE);
        m_mapWnd.UpdateWindow();
    }
}

void CMainView::ShowRoutesPlace(std::int32_t x, std::int32_t y) {
    StopFollowing();
    MoveMapTo(x, y, 0);
}

void CMainView::RestoreRoutesMapView() {
    if (m_viewMode == 0 || m_viewMode == 1) ApplyCurrentLevel();
    UpdateCenterOffset();
}

void CMainView::PickWaypointMove(int index) {
    SetMovingWaypoint(index);
    m_pointPickMode = kPickMoveWaypoint;
}

// ---- the re-route worker ----

void CMainView::StartRerouteThread() {
    if (!m_threads || !m_config || !(m_config->GetValue(15) || m_trafficReroutePending.load())) return;
    m_routes->rerouteRequested = true;
    // One run at a time: a traffic re-route that cannot start is not left pending.
    if (!m_threads->StartReroute([this] { RerouteWorker(true); }, THREAD_PRIORITY_BELOW_NORMAL))
        m_trafficReroutePending = false;
}

void CMainView::OfferTrafficReroute() {
    m_trafficRerouteOffered = true;
    if (m_uiQueue)
        m_uiQueue->Post([this] {
            if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
        });
}

void CMainView::AcceptTrafficReroute() {
    if (!m_trafficRerouteOffered.exchange(false)) return;
    m_trafficReroutePending = true;
    StartRerouteThread();
    if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
}

void CMainView::RerouteWorker(bool forTraffic) {
    // Runs on its own thread: the route is worked on under the whole lock set, and everything
    // that touches a window goes to the user-interface thread afterwards.
    if (!m_lockSet || !m_uiQueue || m_lockSet->IsLocked(-1) || !m_lockSet->Lock(-1, kRouteLockMs)) {
        // The traffic re-search asked for did not run: its mark is not left standing.
        if (forTraffic) m_trafficReroutePending = false;
        return;
    }
    RoutesState& state = *m_routes;
    m_researchRunning = true;
    // While it plans the countdown is stopped; it counts again from 0 for the route it leaves.
    m_rerouteCountdown = -1;
    // Only the worker holding the route marks the traffic re-search, so a start that finds the
    // route busy leaves the mark of the one that runs alone.
    m_trafficReroutePending = forTraffic;
    state.rerouteActive = true;
    m_uiQueue->Post([this] {
        if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
    });

    // Traffic weights the new route when it is wanted and there is traffic to weight by now.
    m_routeManager.SetUseTraffic(RouteTrafficOn() ? 1 : 0);
    {
        std::lock_guard<std::mutex> hold(state.mutex);
        if (state.fixKind == 1)
            m_routeManager.SetStartAtCurrentPos(state.mapId, state.linkId, state.side, state.x, state.y);
    }
    const bool found = m_routeManager.Reroute() == 0;
    int waypoints = 0;
    if (found) {
        m_routeManager.ClearResults();
        m_routeManager.CommitRoute();
        m_routeManager.AcceptSelectedResult();
        if (m_guide) m_guide->Reset();
        waypoints = m_routeManager.GetWaypointCount();
    }
    state.rerouteActive = false;
    m_rerouteCountdown = 0;
    m_researchRunning = false;
    m_trafficReroutePending = false;
    // A route planned again answers any re-search offered for the traffic of the old one.
    if (found) m_trafficRerouteOffered = false;
    state.rerouteRequested = false;
    m_lockSet->Unlock(-1);

    // One snapshot for the user-interface thread, in order.
    m_uiQueue->Post([this, found, waypoints] {
        {
            std::lock_guard<std::mutex> hold(m_routes->mutex);
            SetRerouteMessage(CString());
        }
        if (!found) return;
        m_guideInfo = CGuideInfo{};
        if (m_mainScreen) {
            NaviCommand bar;
            bar.target = u"NaviMain";
            bar.text = u"경유지설정";
            bar.id = 2016;
            m_mainScreen->ProcessCommand(bar);
            for (int i = 0; i < waypoints; ++i) {
                NaviCommand add;
                add.target = u"NaviMain";
                add.text = u"경유지";
                add.id = 2012;
                m_mainScreen->ProcessCommand(add);
            }
        }
        if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
    });
}
