/*
 * Runs the multi-route search on the user-interface thread. Search first refuses while a re-route
 * runs or the route lock set is held, then takes the whole set through RouteLockHold, puts the
 * main screen into route-result mode on the current route and decides where the additional routes
 * start. It then hands over to ShowPage, which runs the kinds page, searches each ticked kind,
 * commits and announces each route found, and selects the current route again. The lock set is let
 * go only after the page has finished.
 */
#include "app/routes/MultiRoute.h"

#include "app/routes/RoutePlanning.h"
#include "app/settings/MultiRoutePageListener.h"
#include "app/shell/LockSet.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/window/Afx.h"
#include "platform/window/Window.h"
#include "route/RouteManager.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviRouteBars.h"
#include "skinui/main/NaviRouteResult.h"

namespace {

constexpr const char16_t* kResearchRunning = u"재탐색 실행 중입니다."; // 32889
constexpr const char16_t* kNoMultiRoute = u"추가경로 탐색을 할 수 없습니다. 재시도 해 주십시요";
constexpr const char16_t* kStartHereQuestion = u"현위치로 출발지를 설정하시겠습니까?"; // 10022
constexpr const char16_t* kWaypointBar = u"경유지설정";
constexpr DWORD kLockMs = 10;
// A key-up of this key (silent) between two searches keeps the device from sleeping.
constexpr BYTE kKeepAwakeKey = 135;
constexpr int kVoiceRoutesFound = 17;

// Holds every entry of the route lock set for one scope: whatever way the scope is left, the set
// is released. The route table's flush and rename wait meanwhile and are done after the set is
// let go.
class RouteLockHold {
public:
    // m_held is declared after m_locks and m_table, so it is initialised last. A null set, or a
    // Lock that fails within kLockMs, leaves it false and the table is never held.
    RouteLockHold(CLockSet* locks, CRouteTableFile& table)
        : m_locks(locks), m_table(table), m_held(locks && locks->Lock(-1, kLockMs)) {
        if (m_held) m_table.Hold();
    }
    ~RouteLockHold() { Release(); }
    RouteLockHold(const RouteLockHold&) = delete;
    RouteLockHold& operator=(const RouteLockHold&) = delete;
    bool Held() const { return m_held; }
    // The flag makes a second call do nothing, so Search's explicit Release followed by the
    // destructor unlocks the set only once.
    void Release() {
        if (!m_held) return;
        m_locks->Unlock(-1);
        m_held = false;
        m_table.Release();
    }

private:
    CLockSet* m_locks;
    CRouteTableFile& m_table;
    bool m_held;
};

} // namespace

CMultiRoute::CMultiRoute(IMultiRouteHost& host, CRouteManager& routes, const CRoutePlanning& planning)
    : m_host(host), m_routes(routes), m_planning(planning) {}

int CMultiRoute::CurrentRouteKind() const {
    const CRoute* route = m_routes.SelectedRoute();
    // Gives 0 when there is no selected route, when the route has no header, or when the header's
    // kind is one IsKind rejects.
    const int kind = route && route->header ? route->header->kind : 0;
    return CMultiRoutePageListener::IsKind(kind) ? kind : 0;
}

void CMultiRoute::AnnounceRouteKind(int kind, bool withFlag) {
    const CRoute* route = m_routes.SelectedRoute();
    if (!route || !route->path) return;
    m_host.SendMultiRouteCommand(kind, route->path->TotalLength(), route->path->TotalTime());
    // The second command carries the kind, and 1 only when useTraffic is exactly 1; any other
    // value sends 0.
    if (withFlag) m_host.SendMultiRouteCommand(kCmdRouteFlag, kind, route->useTraffic == 1 ? 1 : 0);
}

void CMultiRoute::RefreshWaypointBar() {
    m_host.SendMultiRouteText(kCmdClearWaypoints, kWaypointBar);
    for (int i = 0; i < m_routes.GetWaypointCount(); ++i)
        m_host.SendMultiRouteText(kCmdAddWaypoint, u"경유지");
}

void CMultiRoute::Search() {
    if (m_host.MultiRouteResearching()) {
        NaviMessageBox::ShowMessage(kResearchRunning, NaviMessageBox::kNotice);
        return;
    }
    CLockSet* locks = m_host.MultiRouteLocks();
    // A set already held gets the notice, but a Lock that then times out in RouteLockHold returns
    // without one.
    if (!locks || locks->IsLocked(-1)) {
        NaviMessageBox::ShowMessage(kNoMultiRoute, NaviMessageBox::kNotice);
        return;
    }
    RouteLockHold hold(locks, m_routes.RouteTable());
    if (!hold.Held()) return;

    // The main screen in route-result mode on the current route.
    if (NaviMainScreen* screen = m_host.MultiRouteScreen()) {
        screen->ResetIdleTicks();
        screen->SetRouteResultMode(true);
    }
    // The result reset is sent before the current kind is announced, so the screen receives the
    // current route's length, time and traffic flag after the reset.
    m_routes.SelectResult(0);
    m_host.SendMultiRouteCommand(kCmdRouteResultReset);
    if (const int kind = CurrentRouteKind()) AnnounceRouteKind(kind, true);
    m_host.HoldMultiRouteMap();
    m_host.ShowMultiRouteOverview();

    // Where the additional routes start: as the current one did, at the vehicle's matched road
    // position (1) or at its shown position (2).
    int mode = 0;
    const CRoute* selected = m_routes.SelectedRoute();
    const bool userStart = selected && selected->startSet;
    // A start the user set leaves mode at 0, so ShowPage searches with SearchRoute.
    if (!userStart) {
        const auto& matched = m_planning.Matched();
        const bool fix = m_host.MultiRouteFixValid() && matched.x >= 0;
        const int option = m_routes.GetRouteOption(0);
        // Without a usable fix, only route option 0 with a document position (either coordinate at
        // or above 0) and a SetStart of at least 1 gives mode 2. The edited route's startSet is
        // then cleared.
        if (!fix) {
            const POINT vehicle = m_host.MultiRouteDocumentVehicle();
            if (option == 0 && (vehicle.x >= 0 || vehicle.y >= 0) &&
                m_routes.SetStart(vehicle.x, vehicle.y, u"현위치") >= 1) {
                m_routes.EditedRoute().startSet = 0;
                mode = 2;
            }
        } else if (option == 0 ||
                   NaviMessageBox::ShowMessage(kStartHereQuestion, NaviMessageBox::kQuestion) ==
                       NaviMessageBox::kYes) {
            m_routes.SetStartAtCurrentPos(matched.mapId, matched.linkId,
                                          static_cast<std::uint8_t>(matched.side), matched.x, matched.y);
            mode = 1;
        }
    }

    m_host.RepaintMultiRouteMap();
    const int searched = ShowPage(mode);
    // Released before the waypoint bar is rebuilt, so the table's flush and rename run first.
    hold.Release();
    if (!searched) RefreshWaypointBar();
}

int CMultiRoute::ShowPage(int startMode) {
    // Stay all zero when there are no settings.
    std::int32_t flags[CMultiRoutePageListener::kKinds] = {};
    CNaviConfig* config = m_host.MultiRouteConfig();
    if (config) config->GetMultiRouteOptions(flags);
    const int current = CurrentRouteKind();
    CMultiRoutePageListener page(m_host.MultiRouteCommonDlg(), flags, current);
    m_host.SendMultiRouteCommand(kCmdGuidanceBarOff);
    page.Run();
    m_host.MultiRouteCommonDlgBack();
    page.GetFlags(flags);
    // Set before the Started check; both paths turn it off again.
    m_routes.SetRouteChoiceMode(true);
    m_host.RepaintMultiRouteMap();

    if (!page.Started()) {
        if (NaviMainScreen* screen = m_host.MultiRouteScreen()) screen->SetRouteResultMode(false);
        m_routes.SetRouteChoiceMode(false);
        return 0;
    }

    {
        CWaitCursor wait;
        for (int kind = 1; kind <= CMultiRoutePageListener::kKinds; ++kind) {
            // For example, with current kind 2 and kinds 1, 2 and 3 ticked, only kinds 1 and 3 are
            // searched.
            if (!page.IsTicked(kind) || kind == current) continue;
            m_routes.SetRouteKind(kind);
            // Only mode 1 searches from the matched position; modes 0 and 2 use the start already
            // set.
            const int code = startMode == 1 ? m_routes.SearchRouteFromCurrentPos() : m_routes.SearchRoute();
            keybd_event(kKeepAwakeKey, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
            // A kind that finds no route is left out; the others go on.
            if (code != CRouteManager::kOk) continue;
            m_routes.CommitRoute();
            m_routes.SelectResult(kind);
            AnnounceRouteKind(kind, true);
            m_host.RepaintMultiRouteMap();
        }
        // Played even when no ticked kind found a route.
        m_host.PlayMultiRouteMessage(kVoiceRoutesFound);
        if (current) {
            m_routes.SelectResult(current);
            // Announced without the flag, because the flag was already sent for the current route
            // in Search.
            AnnounceRouteKind(current, false);
        }
        if (config) {
            // The flags read back from the page are saved only on this started path.
            config->SetMultiRouteOptions(flags);
            config->SaveSettings(-1);
        }
        m_host.ShowMultiRouteOverview();
        m_host.ResetMultiRouteMenuIdle();
    }
    // Later searches make their engine afresh again.
    m_routes.SetRouteChoiceMode(false);
    m_host.SendMultiRouteCommand(kCmdRouteResultShow);
    m_host.RepaintMultiRouteMap();
    return 1;
}
