// The view's answers to the route watch (drive/RouteWatch.h), which the GPS reader's companion
// loops read on their own threads, and to the re-route worker (drive/Reroute.h); and a fixed
// guidance message played from any thread.
#include "app/view/CMainView.h"

#include "config/NaviConfig.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

namespace {
constexpr std::uint8_t kCarRouteMode = 0x0F;
} // namespace

// ---- what the route watch asks of the view ----

bool CMainView::WatchCarRoute() {
    return m_routeMode.load() == kCarRouteMode;
}

// ---- a fixed guidance message ----

void CMainView::PlayGuidanceMessage(int id) {
    std::lock_guard guideLock(m_fixWork.GuideLock());
    if (m_guide) m_guide->PlayMessage(id, true);
}

// ---- what the re-route worker asks of the view ----

bool CMainView::AutoResearchOn() {
    return m_config && m_config->GetValue(SettingId::TrafficResearch) != 0;
}

void CMainView::ResetRerouteGuidance(bool offLinks) {
    // The worker's thread: the per-fix work guides under the same lock (it only tries the route
    // lock the worker holds, so the worker waits here at most for one guidance step).
    std::lock_guard guideLock(m_fixWork.GuideLock());
    if (m_guide) {
        m_guide->Reset();
        if (offLinks) m_guide->AwaitRoute();
    }
    m_routeWatch.ForgetOffRoute();
}

void CMainView::InvalidateRerouteMap() {
    if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
}

void CMainView::ShowReroutedRoute(int waypoints) {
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
}
