// Route planning: the route search, its result on the main screen, the route points and
// waypoints, guidance started, and the user's hold on the route lock set.
#include "app/routes/RoutePlanning.h"

#include "admin/AdminSearch.h"
#include "app/settings/RouteOptionListener.h"
#include "app/shell/LockSet.h"
#include "base/Coords.h"
#include "commondlg/CNaviCommonDlg.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/window/AfxControls.h"
#include "route/RouteManager.h"
#include "skinui/NaviCommand.h"
#include "skinui/controls/NaviAnimImage.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviRouteBars.h"
#include "skinui/main/NaviRouteResult.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Sent to the host after a search that found a route.
constexpr int kCmdRouteFound = 101;
// Map level step used when jumping to a route point or waypoint.
constexpr int kStepRoutePoint = 7;

// The string-table texts the route commands show.
const CString kResearchRunning = AfxLoadString(32889);
const CString kUnreachable = AfxLoadString(132);
const CString kTooManyWaypoints = AfxLoadString(184);
const CString kStartHereQuestion = AfxLoadString(10022);
const CString kCancelQuestion = AfxLoadString(10018);
constexpr const char16_t* kNoStart = u"출발지가 설정되어 있지 않습니다.";
constexpr const char16_t* kNoGoal = u"목적지가 설정되어 있지 않습니다.";
constexpr const char16_t* kNoRoute = u"탐색된 경로가 없습니다.";
constexpr const char16_t* kWaypointBar = u"경유지설정";

// Notice only informs the user; Ask returns true only when the answer is kYes.
void Notice(const CString& text) {
    NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
}
bool Ask(const CString& text) {
    return NaviMessageBox::ShowMessage(text, NaviMessageBox::kQuestion) == NaviMessageBox::kYes;
}

// The message of an engine failure.
CString SearchFailureText(int code) {
    // Any code not listed here, including unknown ones, gives the unreachable text, and code 5
    // reuses the no-goal text.
    switch (code) {
    case 1:
        return u"탐색 옵션이 적절하지 않습니다.";
    case 4:
        return u"위성 정보가 출발지로 사용하기에 적절하지 않습니다.";
    case 5:
        return kNoGoal;
    case 6:
        return u"주변에 설정된 지점이 있습니다. 지점을 확인하시기 바랍니다.";
    case 17:
        return u"탐색에 필요한 메모리가 부족합니다.";
    case 32:
        return u"탐색가능 길이를 초과하였습니다.";
    case 41:
        return u"경유지가 포함되어 있는 경우 역방향 탐색을 할 수 없습니다.";
    default:
        return kUnreachable;
    }
}

// A position counts as unset only when both coordinates are -1.
bool NoPosition(const POINT& p) {
    return p.x == -1 && p.y == -1;
}

} // namespace

CRoutePlanning::CRoutePlanning(IPlanningHost& host, CRouteManager& routes, CAdminSearch& areas)
    : m_host(host), m_routes(routes), m_areas(areas) {}

// ---- the user's hold on the route lock set ----

bool CRoutePlanning::LockRouteForUser() {
    // Depth counted and re-entrant. The first hold tries Lock(-1, 10) up to 100 times, then holds
    // the route table. Each call that returns true must be matched by exactly one UnlockRoute. It
    // returns false when the host has no lock set or no attempt succeeds, and the depth then stays
    // 0.
    CLockSet* locks = m_host.PlanningLocks();
    if (!locks) return false;
    // An operation inside another one (accepting inside a search) shares the outer hold.
    if (m_routeLockDepth > 0) {
        ++m_routeLockDepth;
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt)
        if (locks->Lock(-1, 10)) {
            m_routeLockDepth = 1;
            // The route table is flushed and put in place once the locks are let go
            // (UnlockRoute), so that the drive's threads never wait on the disk for the route.
            m_routes.RouteTable().Hold();
            return true;
        }
    return false;
}

// Only the call that brings the depth to 0 lets go of the locks and releases the route table. For
// example, a search at depth 1 that accepts inside reaches 2, returns to 1 when the accept
// finishes, and releases at 0; a call at depth 0 does nothing.
void CRoutePlanning::UnlockRoute() {
    CLockSet* locks = m_host.PlanningLocks();
    if (!locks || m_routeLockDepth == 0) return;
    if (--m_routeLockDepth > 0) return;
    locks->Unlock(-1);
    m_routes.RouteTable().Release();
}

void CRoutePlanning::SetReceptionLevelSource(std::function<int()> source) {
    std::lock_guard hold(m_receptionLock);
    m_receptionLevelSource = std::move(source);
}

// The function is copied under the mutex and called outside it, so the source never runs while
// m_receptionLock is held. Without a source the level is 0.
int CRoutePlanning::ReceptionLevel() const {
    std::function<int()> source;
    {
        std::lock_guard hold(m_receptionLock);
        source = m_receptionLevelSource;
    }
    return source ? source() : 0;
}

bool CRoutePlanning::RouteTrafficOn() const {
    // Downloaded traffic weights routes whatever the broadcast's reception; broadcast traffic only
    // counts from reception level 2.
    if (!m_useTraffic.load()) return false;
    CNaviConfig* config = m_host.PlanningConfig();
    // With traffic on, reception at level 1 and a zero valid flag give false.
    return ReceptionLevel() >= 2 || (config && config->GetTrafficValidFlag() != 0);
}

void CRoutePlanning::SetMatchedVehicle(std::uint16_t mapId, std::uint16_t linkId, std::int8_t side,
                                       std::int32_t x, std::int32_t y) {
    // SearchRoute uses this matched link as the start only while the host reports a valid fix and
    // x is not negative.
    m_matched.mapId = mapId;
    m_matched.linkId = linkId;
    m_matched.side = side;
    m_matched.x = x;
    m_matched.y = y;
}

// ---- route result display and following ----

void CRoutePlanning::SearchRouteAndShow() {
    // Mode 15 equals the 0x0F case in SearchRoute, a plain route search. A failed search shows no
    // result screen.
    if (m_host.PlanningOnFoot()) return;
    m_host.ResetPlanningPick();
    if (m_host.PlanningResearching()) {
        Notice(kResearchRunning);
        return;
    }
    if (!SearchRoute(false, 15, false)) return;
    ShowRouteResult();
}

void CRoutePlanning::SearchRouteAndShowKeepMode() {
    // Unlike SearchRouteAndShow it also refuses while simulating, and it opens the option panel
    // before searching.
    if (m_host.PlanningOnFoot() || m_host.PlanningSimulating()) return;
    if (m_host.PlanningResearching()) {
        Notice(kResearchRunning);
        return;
    }
    if (!SearchRoute(true, 15, false)) return;
    ShowRouteResult();
}

void CRoutePlanning::ShowRouteResult() {
    if (NaviMainScreen* screen = m_host.PlanningScreen()) screen->SetRouteResultMode(true);
    // Result 0 is selected first, so the commands below describe the first result. Its header kind
    // is sent as the command id, followed by total length and total time.
    m_routes.SelectResult(0);
    m_host.SendPlanningCommand(kCmdRouteResultReset);
    m_host.SendPlanningCommand(kCmdResultOnly);
    if (const CRoute* route = m_routes.SelectedRoute()) {
        const int index = route->header->kind;
        m_host.SendPlanningCommand(index, route->path->TotalLength(), route->path->TotalTime());
        m_host.SendPlanningCommand(kCmdRouteFlag, index, route->useTraffic ? 1 : 0);
    }
    m_host.StopPlanningAutoReturn();
    m_host.StopPlanningFollowing();
    ShowRouteOverview();
    if (NaviMainScreen* screen = m_host.PlanningScreen()) screen->ResetIdleTicks();
}

// ---- route search ----

void CRoutePlanning::ComputeUseTraffic() {
    CNaviConfig* config = m_host.PlanningConfig();
    // Traffic is on when broadcast traffic is on, or when the traffic data is valid and the user
    // setting allows it.
    m_useTraffic = config->IsBroadcastTrafficOn() ||
                   (config->GetTrafficValidFlag() != 0 && config->GetValue(SettingId::UseTraffic) != 0);
}

int CRoutePlanning::SearchRoute(bool withOptionPanel, signed char mode, bool keepEngineOption) {
    // The per-fix work holds an entry briefly at each fix: the user's search waits for it.
    if (!LockRouteForUser()) return 0;
    m_searchRunning = true;
    m_host.StopPlanningAutoReturn();
    m_host.ClearPlanningFollowFlag();
    CNaviConfig* config = m_host.PlanningConfig();
    m_routeOption = config->GetValue(SettingId::RouteSearchOption);
    ComputeUseTraffic();

    CRoute& edited = m_routes.EditedRoute();
    // A fix counts only with a matched position whose x is not negative.
    const bool validFix = m_host.PlanningFixValid() && m_matched.x >= 0;
    const bool haveResult = m_routes.GetRouteCount() > 0;
    bool startSet = false;
    auto startAtVehicle = [&] {
        if (validFix) {
            m_routes.SetStartAtCurrentPos(m_matched.mapId, m_matched.linkId,
                                          static_cast<std::uint8_t>(m_matched.side), m_matched.x,
                                          m_matched.y);
            startSet = true;
        } else if (const POINT car = m_host.PlanningDocumentVehicle(); car.x >= 0 || car.y >= 0) {
            startSet = m_routes.SetStart(car.x, car.y, u"현위치") >= 1;
        }
        // The vehicle is not a start the user chose: the next search takes the vehicle again.
        edited.startSet = 0;
    };
    // Without the panel the vehicle becomes the start only when the user has not chosen one and
    // there is either no previous result or the user agrees. With the panel it becomes the start
    // whenever the fix is valid.
    if (!withOptionPanel) {
        if (!edited.startSet && (!haveResult || Ask(kStartHereQuestion))) startAtVehicle();
    } else if (validFix) {
        startAtVehicle();
    }

    // Asked only when there are both waypoints and an earlier result; answering no clears them in
    // the manager and on the waypoint bar.
    if (m_routes.HasWaypoints() && haveResult &&
        NaviMessageBox::ShowMessage(u"기존 경유지를 포함하시겠습니까?", NaviMessageBox::kQuestion) ==
            NaviMessageBox::kNo) {
        m_routes.ClearWaypoints();
        m_host.SendPlanningText(kCmdClearWaypoints, kWaypointBar);
    }

    // Fails when no start was set now and the stored start is unset, restarting the host's
    // auto-return before leaving.
    if (!startSet && NoPosition(m_routes.GetStartPos())) {
        Notice(kNoStart);
        m_searchRunning = false;
        UnlockRoute();
        m_host.StartPlanningAutoReturn();
        return 0;
    }

    // The listener is built on both paths because kReverse, kHere and kBack are read after either
    // branch.
    CRouteOptionListener options(m_host.PlanningCommonDlg(), m_routeOption,
                                 config->GetValue(SettingId::UseTraffic));
    if (!withOptionPanel) {
        // keepEngineOption leaves the route kind the engine already has.
        if (!keepEngineOption) m_routes.SetRouteKind(m_routeOption);
    } else {
        options.Run();
        m_host.PlanningCommonDlgBack();
        m_routeOption = options.Get(CRouteOptionListener::kPriority);
        config->SetValue(SettingId::RouteSearchOption, m_routeOption);
        config->SetValue(SettingId::UseTraffic, options.Get(CRouteOptionListener::kUseTraffic) != 0 ? 1 : 0);
        if (options.Get(CRouteOptionListener::kSave)) config->SaveSettings(-1);
        ComputeUseTraffic();
        m_routes.SetRouteKind(m_routeOption);
        m_host.PlanningOptionsChanged();
    }
    // Reverse is set only for this search and is reset right after, whatever the outcome.
    if (options.Get(CRouteOptionListener::kReverse)) m_routes.SetReverse(true);

    int found = 0;
    // kHere or kBack skips the search, so found stays 0.
    if (!options.Get(CRouteOptionListener::kHere) && !options.Get(CRouteOptionListener::kBack)) {
        const POINT start = m_routes.GetStartPos();
        const POINT goal = m_routes.GetGoalPos();
        // mode is read as an unsigned byte: 0xBB and 0xCC run the host's transit search with false
        // and true, 0x0F runs RunRouteSearch, and any other value searches nothing.
        switch (static_cast<std::uint8_t>(mode)) {
        case 0xBB:
            found = m_host.SearchPlanningTransit(false, start, goal) ? 1 : 0;
            break;
        case 0xCC:
            found = m_host.SearchPlanningTransit(true, start, goal) ? 1 : 0;
            break;
        case 0x0F:
            found = RunRouteSearch(false) ? 1 : 0;
            break;
        default:
            break;
        }
    }
    m_routes.SetReverse(false);
    m_searchRunning = false;
    UnlockRoute();
    if (found) m_host.SendPlanningCommand(kCmdRouteFound);
    return found;
}

bool CRoutePlanning::RunRouteSearch(bool fromVehicle) {
    int code = 0;
    {
        // The wait cursor lasts only for the search and its bookkeeping; the failure notice below
        // is shown after it has been restored.
        CWaitCursor wait;
        m_routes.SetUseTraffic(RouteTrafficOn() ? 1 : 0);
        code = fromVehicle ? m_routes.SearchRouteFromCurrentPos() : m_routes.SearchRoute();
        // Only on kOk are old results cleared, the route committed, the prompt played, the planned
        // kind set to 0x0F and guide info cleared.
        if (code == CRouteManager::kOk) {
            m_routes.ClearResults();
            m_routes.CommitRoute();
            m_host.PlayRouteFoundPrompt();
            m_host.SetPlannedRouteKind(0x0F);
            m_routeProgress = 0;
            m_host.ClearPlanningGuideInfo();
            m_host.KeepPlannedGoal();
        }
    }
    if (code != CRouteManager::kOk) Notice(SearchFailureText(code));
    // Route progress is zeroed on failure as well as on success.
    m_routeProgress = 0;
    return code == CRouteManager::kOk;
}

// ---- route points ----

void CRoutePlanning::ShowRoutePoint(int which) {
    // 3000 starts following and 3003 opens waypoint management. 3001 jumps to the start and 3002
    // to the goal, or to the target when on foot; any other value does nothing.
    if (which == 3000) {
        m_host.StartPlanningFollowing();
        return;
    }
    if (which == 3003) {
        m_host.ManagePlannedWaypoints();
        return;
    }
    if (which != 3001 && which != 3002) return;
    m_host.StopPlanningFollowing();
    POINT p;
    if (which == 3001)
        p = m_routes.GetStartPos();
    else
        p = m_host.PlanningOnFoot() ? m_routes.GetTargetPos() : m_routes.GetGoalPos();
    // An unset point gives a notice and the menu is restored instead of the map moving.
    if (NoPosition(p)) {
        Notice(which == 3001 ? kNoStart : kNoGoal);
        m_host.SendPlanningCommand(kCmdRestoreMenu);
        return;
    }
    m_host.TakePlanningLevelStep(kStepRoutePoint);
    m_host.MovePlanningMap(p.x, p.y);
}

bool CRoutePlanning::SetRoutePointByKind(int kind, const CString& name) {
    switch (kind) {
    case 1: {
        // Uses the point stored by SetChosenPoint. A start that is refused at confirmation clears
        // startSet, so the next search may take the vehicle again.
        const int road = m_routes.SetStart(m_chosenX, m_chosenY, name);
        if (ConfirmPointOnTunnel(road, 0)) return true;
        m_routes.EditedRoute().startSet = 0;
        return false;
    }
    case 2: {
        const int road = m_routes.SetGoal(m_chosenX, m_chosenY, name);
        if (ConfirmPointOnTunnel(road, 1)) return true;
        // Only a goal that was replaced is put back: a refused one left the old goal in place.
        if (road >= 1) m_routes.RestorePrevGoal();
        return false;
    }
    // Kind 4 sets the goal without any confirmation; any other kind returns true and changes
    // nothing.
    case 4:
        m_routes.SetGoal(m_chosenX, m_chosenY, name);
        return true;
    default:
        return true;
    }
}

void CRoutePlanning::UseSelectedPoint(std::int32_t x, std::int32_t y, int kind, const CString& name,
                                      bool moveMap, int level, int heading) {
    m_host.RestartPlanningAutoReturn();
    m_host.ClearPlanningFollowFlag();
    CString pointName = name;
    // With no name given, the admin-area lookup at the point names it, converted from CP949 to
    // UTF-16; when that lookup fails the name stays empty.
    if (pointName.IsEmpty()) {
        char answer[CAdminSearch::kAnswerSize] = {};
        if (m_areas.DoSrch(x, y, answer)) pointName = CString(Cp949ToUtf16(answer));
    }
    SetChosenPoint(x, y);
    switch (kind) {
    case 1:
        SetRoutePointByKind(1, pointName);
        break;
    case 2:
        SetRoutePointByKind(2, pointName);
        break;
    case 3:
        AddWaypoint(x, y, pointName);
        break;
    default:
        break;
    }
    // The map moves only when asked, and the level changes only for a positive level.
    if (!moveMap) return;
    if (level > 0) m_host.TakePlanningLevel(level);
    m_host.ShowPlanningPlace(x, y, heading, pointName);
}

// ---- cancel, reset, accept ----

bool CRoutePlanning::HasRoute() const {
    const CRoute* route = m_routes.SelectedRoute();
    // A route exists when the host has a planned kind or the selected result has a result.
    return m_host.PlannedRouteKind() != 0 || (route && route->hasResult);
}

void CRoutePlanning::CancelRoute(bool ask, bool restoreScreen) {
    // Each refusal shows its text, if any, and restores the screen only when restoreScreen is set.
    auto refuse = [&](const char16_t* text) {
        if (text) Notice(text);
        if (restoreScreen) m_host.RestorePlanningScreen();
    };
    if (m_host.PlanningOnFoot()) return refuse(u"보행자 모드에서는 경로를 삭제 할 수 없습니다.");
    if (m_host.PlanningSimulating()) return refuse(nullptr);
    if (m_host.PlanningResearching()) return refuse(kResearchRunning);
    if (!HasRoute()) return refuse(kNoRoute);
    if (ask && !Ask(kCancelQuestion)) return refuse(nullptr);
    // AcceptRoute(2) leaves result mode and resets guidance without saving, and only then is the
    // route cleared and all progress zeroed.
    AcceptRoute(2);
    m_routes.ClearRoute();
    m_host.SetPlannedRouteKind(0);
    m_guideProgress = 0;
    m_routeProgress = 0;
    m_routeOption = 0;
    m_host.ClearPlanningGuideInfo();
    m_host.SendPlanningText(kCmdClearWaypoints, kWaypointBar);
    m_host.SendPlanningText(kCmdRouteSearchOff, u"");
    m_host.RedrawPlanningMap();
}

void CRoutePlanning::ResetRoute() {
    if (m_host.PlanningOnFoot()) {
        Notice(u"보행자 모드에서는 경로재설정을 할 수 없습니다.");
        m_host.RestorePlanningScreen();
        return;
    }
    if (!HasRoute()) {
        Notice(kNoRoute);
        m_host.RestorePlanningScreen();
        return;
    }
    // Re-searches with the option panel and shows the result, keeping the current screen mode.
    SearchRouteAndShowKeepMode();
}

void CRoutePlanning::AcceptRoute(int how) {
    NaviMainScreen* screen = m_host.PlanningScreen();
    if (screen && screen->IsRouteResultMode()) {
        screen->SetRouteResultMode(false);
        screen->StopIdleTicks();
    }
    m_routeAccepted = true;
    // how 0 and 3 rebuild the waypoint bar, accept the selected result and save it unless it came
    // from a file. Any non-zero how resets guidance, and how 1 stops there. The rest zooms, then
    // either moves to the start when there is no fix or starts following.
    if (how == 0 || how == 3) {
        m_host.SendPlanningText(kCmdClearWaypoints, kWaypointBar);
        for (int i = 0; i < m_routes.GetWaypointCount(); ++i)
            m_host.SendPlanningText(kCmdAddWaypoint, u"경유지");
        // The per-fix work holds an entry briefly at each fix: the accept waits for it rather
        // than leave the route neither accepted nor saved.
        if (LockRouteForUser()) {
            m_routes.AcceptSelectedResult();
            if (!m_routes.IsLoadedFromFile()) m_routes.SaveRouteFile(nullptr);
            UnlockRoute();
        }
    }
    m_host.PlannedRouteAccepted(m_routes.SelectedRoute() != nullptr);
    if (how != 0) m_host.ResetPlanningGuidance();
    if (how == 1) return;
    const int zoomStep = m_host.PlanningConfig()->GetValue(SettingId::LevelGuidanceStart);
    if (zoomStep > 0) m_host.TakePlanningLevelStep(zoomStep);
    if (!m_host.PlanningFixValid()) {
        const POINT start = m_routes.GetStartPos();
        if (!NoPosition(start)) m_host.MovePlanningMap(start.x, start.y);
        m_host.RedrawPlanningMap();
    } else {
        m_host.StartPlanningFollowing();
    }
    m_guideProgress = 0;
    m_routeProgress = 0;
    m_host.MarkPlannedRouteChanged();
}

// ---- the route-point operations of the dialogs ----

bool CRoutePlanning::ConfirmPointOnTunnel(int roadKind, int pointKind) {
    static const char16_t* const kNames[3] = {u"출발지", u"목적지", u"경유지"};
    // A pointKind outside 0 to 2 uses the start's name. For a start, any positive road kind
    // becomes 1, so a start is never asked about its road.
    const char16_t* name = kNames[pointKind >= 0 && pointKind <= 2 ? pointKind : 0];
    if (pointKind == 0 && roadKind > 0) roadKind = 1;
    bool ok = true;
    CString text;
    switch (roadKind) {
    case 2:
        text.Format(u"%s 지점이 고속도로 위에 있습니다. 설정 하시겠습니까?", name);
        break;
    case 3:
        text.Format(u"%s 지점이 고가도로 위에 있습니다. 설정 하시겠습니까?", name);
        break;
    case 4:
        text.Format(u"%s 지점이 지하차도 입니다. 설정 하시겠습니까?", name);
        break;
    case 5:
        text.Format(u"%s 지점이 터널 입니다. 설정 하시겠습니까?", name);
        break;
    default:
        break;
    }
    // Road kind 0 or below gives a notice and false. Kinds 2 to 5 ask the user, and kind 1 or
    // above 5 is accepted without a question. Every accepted point sends kCmdRouteSearchOn.
    if (roadKind <= 0) {
        // No road found for the point (or the engine refused it).
        text.Format(
            u"%s로 사용할 도로를 찾지 못했거나 기존 설정과 중복되었습니다. %s를 확인해 주시기 바랍니다. ",
            name, name);
        Notice(text);
        ok = false;
    } else if (!text.IsEmpty()) {
        ok = Ask(text);
    }
    if (ok) m_host.SendPlanningCommand(kCmdRouteSearchOn);
    return ok;
}

void CRoutePlanning::ShowRouteOverview() {
    const CRoute* route = m_routes.SelectedRoute();
    if (!route) return;
    m_host.TakePlanningLevelStep(route->zoomStep);
    // The map is centred and fitted to the path only when both centre coordinates are not
    // negative.
    if (route->centreX >= 0 && route->centreY >= 0) {
        m_host.MovePlanningMap(route->centreX, route->centreY);
        if (route->path) m_host.FitPlanningRoute(route->path->Points());
    }
    if (NaviMainScreen* screen = m_host.PlanningScreen()) screen->SetRouteResultPending(true);
}

bool CRoutePlanning::AddWaypoint(std::int32_t x, std::int32_t y, const CString& name) {
    if (m_host.PlanningResearching()) {
        Notice(kResearchRunning);
        return false;
    }
    if (!m_routes.HasGoal()) {
        Notice(u"설정된 목적지가 없습니다.");
        return false;
    }
    const int count = m_routes.GetWaypointCount();
    if (count >= CRoute::kMaxWaypoints) {
        Notice(kTooManyWaypoints);
        return false;
    }
    if (!Ask(u"경유지를 추가 하시겠습니까?")) return false;
    // The new waypoint goes at the end, index count. If the re-search fails it is removed from
    // that same index.
    const int result = m_routes.InsertWaypoint(x, y, name, count);
    if (result == CRouteManager::kRepeatedWaypoint) {
        Notice(u"중복된 경유지 선택입니다.");
        return false;
    }
    if (result <= 0) {
        Notice(u"기존 지점과 중복 되었거나, 경유지 지점 설정을 실패 했습니다.");
        return false;
    }
    if (ResearchRouteAndShowInfo()) return true;
    m_routes.RemoveWaypoint(count);
    return false;
}

void CRoutePlanning::DeleteWaypoint(int index) {
    if (m_host.PlanningResearching()) {
        Notice(kResearchRunning);
        return;
    }
    RouteWaypointVector& list = m_routes.EditedRoute().waypoints;
    // An index outside the list is ignored without asking; the question shows it one-based.
    if (index < 0 || index >= list.Count()) return;
    CString question;
    question.Format(u"경유지(%d)를 삭제하시겠습니까?", index + 1);
    if (!Ask(question)) return;
    // The whole entry (its link, position and name) goes back when the route cannot do without
    // it; so do the route's waypoint positions and names, which a failed search rewrites.
    const RouteWaypoint kept = list[index];
    const RouteHeader header = *m_routes.EditedRoute().header;
    m_routes.RemoveWaypoint(index);
    if (ResearchRouteAndShowInfo()) return;
    CRoute& edited = m_routes.EditedRoute();
    edited.waypoints.Insert(index, kept);
    std::copy(std::begin(header.waypoints), std::end(header.waypoints), std::begin(edited.header->waypoints));
    std::memcpy(edited.header->waypointNames, header.waypointNames, sizeof header.waypointNames);
}

void CRoutePlanning::MoveWaypointTo(std::int32_t x, std::int32_t y, const CString& name) {
    if (m_host.PlanningResearching()) {
        NaviMessageBox::ShowMessage(AfxLoadString(32889), NaviMessageBox::kNotice);
        return;
    }
    const int index = m_movingWaypoint;
    // m_movingWaypoint must be 0 to 4. An index past the list's end is treated as a new waypoint,
    // and on failure it is removed rather than restored.
    if (index < 0 || index > 4) {
        NaviMessageBox::ShowMessage(u"경유지 선택이 잘못 되었습니다.", NaviMessageBox::kNotice);
        return;
    }
    if (NaviMessageBox::ShowMessage(u"경유지 이동 하시겠습니까?", NaviMessageBox::kQuestion) !=
        NaviMessageBox::kYes)
        return;
    RouteWaypointVector& list = m_routes.EditedRoute().waypoints;
    const bool existed = index < list.Count();
    const RouteWaypoint old = existed ? list[index] : RouteWaypoint();
    const int result = m_routes.InsertWaypoint(x, y, name, index);
    if (result == CRouteManager::kRepeatedWaypoint) {
        NaviMessageBox::ShowMessage(u"중복된 경유지 선택입니다.", NaviMessageBox::kNotice);
        return;
    }
    if (result <= 0) {
        NaviMessageBox::ShowMessage(u"경유지 지점 설정을 실패 했습니다.", NaviMessageBox::kNotice);
        return;
    }
    if (ResearchRouteAndShowInfo()) return;
    // The route could not be searched with the moved waypoint: the old one as it was.
    if (existed)
        list[index] = old;
    else
        m_routes.RemoveWaypoint(index);
}

void CRoutePlanning::ShowWaypointOnMap(int index) {
    const POINT p = m_routes.GetWaypointPos(index);
    // Skips a waypoint with either coordinate -1 or with y equal to -2.
    if (p.x == -1 || p.y == -1 || p.y == -2) return;
    m_host.TakePlanningLevelStep(kStepRoutePoint);
    m_host.StopPlanningFollowing();
    m_host.MovePlanningMap(p.x, p.y);
    m_host.StartPlanningAutoReturn();
}

int CRoutePlanning::ResearchRouteAndShowInfo() {
    // Refuses while a search is running, so when called inside SearchRoute it returns 0 at once.
    if (m_searchRunning || m_host.PlanningOnFoot()) return 0;
    if (!LockRouteForUser()) return 0;
    m_searchRunning = true;
    ComputeUseTraffic();
    const CRoute* first = m_routes.Result(0);
    // Re-searches from the vehicle when the first result was made with vehicleStart equal to 1.
    const bool fromVehicle = first && first->vehicleStart == 1;
    const bool found = RunRouteSearch(fromVehicle);
    m_searchRunning = false;
    UnlockRoute();
    if (!found) return 0;
    m_host.ShowPlannedRouteInfo();
    return 1;
}

void CRoutePlanning::StartGuidance() {
    if (m_searchRunning) return;
    if (m_host.PlanningResearching()) {
        Notice(kResearchRunning);
        m_host.RestorePlanningScreen();
        return;
    }
    const CRoute* route = m_routes.SelectedRoute();
    if (!route || !route->hasResult) {
        Notice(kNoRoute);
        m_host.RestorePlanningScreen();
        return;
    }
    if (NaviMainScreen* screen = m_host.PlanningScreen())
        if (auto* image = dynamic_cast<NaviAnimImage*>(screen->FindControl(u"RouteResult")))
            image->SetState(route->header->kind);
    m_host.StopPlanningAutoReturn();
    m_host.ResetPlanningGuidance();
    ShowRouteOverview();
    // The highway panel starts the new route on its first page, free to follow guidance.
    m_host.RestartPlanningHighwayPanel();
    m_host.ClearPlanningGuideInfo();
    m_guideProgress = 0;
    m_routeProgress = 0;
    // Progress is zeroed and guide info cleared before guidance begins, so the new route starts
    // from its beginning.
    m_host.BeginPlannedGuidance();
    m_host.RedrawPlanningMap();
    m_host.StartPlanningAutoReturn();
}
