// The view's route files, bus and subway routes, route information and waypoints (see ViewRoutes.h).
#include "app/routes/ViewRoutes.h"

#include "app/points/PointCommands.h"
#include "app/routes/RouteDialogRunners.h"
#include "app/routes/RouteInfoDlg.h"
#include "app/routes/RouteSaveDlg.h"
#include "app/routes/WaypointDlg.h"
#include "app/shell/LockSet.h"
#include "app/shell/StorageLocation.h"
#include "base/BinFile.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"
#include "platform/window/AfxControls.h"
#include "route/RouteManager.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"
#include "transit/BusConnect.h"
#include "transit/BusDialog.h"
#include "transit/SubConnect.h"
#include "transit/SubDialog.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The texts of the string table these commands show.
const CString kNotRouteFile = AfxLoadString(146);
const CString kNoReverseWithWaypoints = AfxLoadString(185);
const CString kBusyCannotRead = AfxLoadString(212);
const CString kOldRouteFile = AfxLoadString(10004);
const CString kResearchRunning = AfxLoadString(32889);

constexpr const char16_t* kNoRoute = u"탐색된 경로가 없습니다.";
constexpr const char16_t* kSaved = u"%s에 저장 하였습니다.";
constexpr const char16_t* kSaveFailed = u"경로를 저장하지 못했습니다.";
constexpr const char16_t* kBadName = u"저장할 수 없는 이름입니다.";

constexpr std::uint8_t kCarRoute = 0x0F;
constexpr std::uint8_t kOldCarRoute = 0xAA;
constexpr std::uint8_t kBusRoute = 0xBB;
constexpr std::uint8_t kSubwayRoute = 0xCC;

constexpr int kBusPort = 19012;
constexpr int kSubwayPort = 29452;
// The message of a route server that cannot be reached.
constexpr int kNoServerMessage = 141;
constexpr int kBasicMenu = 2004;
constexpr DWORD kRouteLockMs = 10;

// Bus server results to the message shown.
int BusMessage(int result) {
    switch (result) {
    case -1:
        return 134;
    case -2:
        return 135;
    case -4:
        return 137;
    case -5:
        return 138;
    case -10:
        return 139;
    case -11:
        return 140;
    default:
        return 136;
    }
}

int SubwayMessage(int result) {
    switch (static_cast<std::uint32_t>(result)) {
    case 0xC0000002u:
        return 134;
    case 0xC0000003u:
        return 135;
    case 0xC0000005u:
        return 138;
    case 0xC0000001u:
        return 139;
    default:
        break;
    }
    if (result == -10) return 139;
    if (result == -11) return 140;
    return 136;
}

CString TransitText(int id) {
    // 134-141 are the route servers' messages; anything else is "no service" (136).
    return AfxLoadString(id >= 134 && id <= 141 ? static_cast<UINT>(id) : 136u);
}

// A route server's address from device.ini ("busserver" / "subwayserver" = HOST[:PORT]; the
// loopback and the server's own port when absent). False when the setting names no host or a
// port outside 1-65535: the client cannot be set up.
bool TransitServer(const char* key, int defaultPort, std::string& host, int& port) {
    const std::string setting = DeviceRoot::Setting(key, "127.0.0.1");
    host = setting;
    port = defaultPort;
    const std::size_t colon = setting.rfind(':');
    if (colon != std::string::npos) {
        host = setting.substr(0, colon);
        const std::string digits = setting.substr(colon + 1);
        char* end = nullptr;
        const long p = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || !end || *end != 0 || p < 1 || p > 65535) return false;
        port = static_cast<int>(p);
    }
    return !host.empty();
}

// Asks a route server (its device.ini entry) for a transit route between two map points, under
// the wait cursor: the server's result (0 when a route came back), or none when the server could
// not be reached.
template <class Connect>
std::optional<int> AskTransitServer(Connect& connect, const char* server, int defaultPort,
                                    std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                    std::int32_t goalY) {
    CWaitCursor wait;
    std::string host;
    int port = 0;
    if (!TransitServer(server, defaultPort, host, port) ||
        connect.Setup(host.c_str(), static_cast<short>(port)) != 1)
        return std::nullopt;
    const int result = connect.Execute(static_cast<ULONG>(startX), static_cast<ULONG>(startY),
                                       static_cast<ULONG>(goalX), static_cast<ULONG>(goalY));
    connect.Close();
    return result;
}

routes_dialogs::RouteInfoRunner& InfoRunner() {
    static routes_dialogs::RouteInfoRunner runner;
    return runner;
}
routes_dialogs::RouteSaveRunner& SaveRunner() {
    static routes_dialogs::RouteSaveRunner runner;
    return runner;
}
routes_dialogs::WaypointRunner& WaypointRunnerSlot() {
    static routes_dialogs::WaypointRunner runner;
    return runner;
}
routes_dialogs::TransitRunner& TransitRunnerSlot() {
    static routes_dialogs::TransitRunner runner;
    return runner;
}

int RunRouteInfo(CRouteInfoDlg& dlg) {
    if (InfoRunner()) return InfoRunner()(dlg);
    dlg.DoModal();
    return dlg.GetActionCode();
}

routes_dialogs::RouteSaveAnswer RunRouteSave(CRouteSaveDlg& dlg) {
    if (SaveRunner()) return SaveRunner()(dlg);
    dlg.DoModal();
    routes_dialogs::RouteSaveAnswer a;
    a.action = dlg.GetActionCode();
    a.name = dlg.GetRouteName();
    a.selected = dlg.GetSelectedRoute();
    a.reverse = dlg.IsReverseSearch();
    return a;
}

routes_dialogs::WaypointAnswer RunWaypoints(CWaypointDlg& dlg) {
    if (WaypointRunnerSlot()) return WaypointRunnerSlot()(dlg);
    dlg.DoModal();
    return {dlg.GetActionCode(), dlg.GetSelection()};
}

} // namespace

namespace routes_dialogs {

void SetRouteInfoRunner(RouteInfoRunner runner) {
    InfoRunner() = std::move(runner);
}
void SetRouteSaveRunner(RouteSaveRunner runner) {
    SaveRunner() = std::move(runner);
}
void SetWaypointRunner(WaypointRunner runner) {
    WaypointRunnerSlot() = std::move(runner);
}
void SetTransitRunner(TransitRunner runner) {
    TransitRunnerSlot() = std::move(runner);
}

} // namespace routes_dialogs

struct CViewRoutes::Clients {
    CBusConnect bus;
    CSubConnect sub;
};

CViewRoutes::CViewRoutes(IRoutesHost& host, CRouteManager& routes)
    : m_host(host), m_routeManager(routes), m_clients(std::make_unique<Clients>()) {}

CViewRoutes::~CViewRoutes() = default;

bool CViewRoutes::RouteSearchAllowed() const {
    return !m_host.RoutesSimulating() && !m_host.RoutesOnFoot() && !m_host.RoutesResearching() &&
           !(m_host.RoutesLocks() && m_host.RoutesLocks()->IsLocked(-1));
}

bool CViewRoutes::HasShownRoute() const {
    switch (m_host.ShownRouteKind()) {
    case kCarRoute:
    case kOldCarRoute: {
        const CRoute* route = m_routeManager.SelectedRoute();
        return route && route->hasResult && route->path;
    }
    case kBusRoute:
        return m_clients->bus.HasInfo() != 0;
    case kSubwayRoute:
        return m_clients->sub.HasInfo() != 0;
    default:
        return false;
    }
}

// A refusal's notice; the main screen restored when asked. Always true (the command ends).
bool CViewRoutes::RefusedNotice(const char16_t* text, bool restore) {
    NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
    if (restore) m_host.RestoreRoutesScreen();
    return true;
}

void CViewRoutes::ShowTransitError(int stringId) {
    AfxMessageBox(TransitText(stringId), MB_OK | MB_ICONERROR);
}

// ---- bus and subway routes ----

bool CViewRoutes::SearchBusRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                 std::int32_t goalY) {
    const std::optional<int> result =
        AskTransitServer(m_clients->bus, "busserver", kBusPort, startX, startY, goalX, goalY);
    if (result == 0) {
        m_host.SetShownRouteKind(kBusRoute);
        return true;
    }
    ShowTransitError(result ? BusMessage(*result) : kNoServerMessage);
    return false;
}

bool CViewRoutes::SearchSubwayRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX,
                                    std::int32_t goalY) {
    const std::optional<int> result =
        AskTransitServer(m_clients->sub, "subwayserver", kSubwayPort, startX, startY, goalX, goalY);
    if (result == 0) {
        m_host.SetShownRouteKind(kSubwayRoute);
        return true;
    }
    ShowTransitError(result ? SubwayMessage(*result) : kNoServerMessage);
    return false;
}

void CViewRoutes::ShowTransitResult(bool subway) {
    // The answer's dialog is a window over the map: a menu it was asked from closes first, and the
    // map is drawn again at once, so that no menu (nor the picture of one from before the saved
    // routes' list covered the screen) stands under the dialog's buttons.
    if (Screen()) Screen()->CloseMenu();
    m_host.RepaintRoutesMap();
    routes_dialogs::TransitAnswer answer;
    if (TransitRunnerSlot()) {
        answer = TransitRunnerSlot()(subway);
    } else {
        RegisterTransitDialogTemplates();
        if (subway) {
            CSubDialog dlg(m_host.RoutesWindow());
            dlg.m_pConnect = &m_clients->sub;
            answer.code = static_cast<int>(dlg.DoModal());
            SubLineInfo info{};
            dlg.GetInfo(info);
            answer.x = info.x;
            answer.y = info.y;
        } else {
            CBusDialog dlg(m_host.RoutesWindow());
            dlg.m_pConnect = &m_clients->bus;
            answer.code = static_cast<int>(dlg.DoModal());
            BusStopInfo info{};
            dlg.GetInfo(info);
            answer.x = info.x;
            answer.y = info.y;
        }
    }
    if (answer.code == 2) {
        m_host.StartRoutesAutoReturn();
        return;
    }
    // The chosen stop becomes the point shown, the map centred on it facing north.
    m_host.ShowRoutesPlace(answer.x, answer.y);
}

// ---- the route information ----

// Whether the route was shown as a search result makes no difference here: the screen itself knows.
void CViewRoutes::ShowRouteInfo(bool /*resultMode*/, bool acceptAfter, bool fromMenu) {
    if (m_host.RoutesOnFoot()) {
        RefusedNotice(u"보행자모드에서는 경로 정보를 볼 수 없습니다.", fromMenu);
        return;
    }
    if (!HasShownRoute()) {
        RefusedNotice(kNoRoute, fromMenu);
        return;
    }
    m_host.StopRoutesAutoReturn();
    const bool resultOverlay = Screen() && Screen()->IsRouteResultMode();
    if (resultOverlay) Screen()->StopIdleTicks();

    const int kind = m_host.ShownRouteKind();
    if (kind == kBusRoute || kind == kSubwayRoute) {
        ShowTransitResult(kind == kSubwayRoute);
        return;
    }

    CRouteInfoDlg dlg(m_host.RoutesWindow());
    dlg.SetPanelName(CRouteInfoDlg::kPanelName);
    if (Screen()) {
        dlg.SetRcBuilder(Screen()->GetRcBuilder());
        dlg.SetUIType(Screen()->GetMode());
    }
    dlg.SetFromSearch(fromMenu);
    dlg.SetRouteManager(&m_routeManager);
    // The clocks shown follow the GPS time once it is known.
    dlg.SetClockOffset(m_host.RoutesClockOffset());
    if (auto* bar = Screen() ? dynamic_cast<NaviHighwayBar*>(Screen()->FindControl(u"TrackBar")) : nullptr) {
        const CRoute* route = m_routeManager.SelectedRoute();
        const CRoutePath* path = route && route->path ? route->path.get() : nullptr;
        if (!acceptAfter) {
            // A route being driven: the time left as the bar estimates it from the speed so far.
            // The bar's estimate is of the route it was given and of the drive on it: a route
            // just opened from a file or searched anew (the reverse search) has not been driven,
            // and what the bar holds is left over from another route, so it shows its own time.
            const NaviHighwayBar::State state = bar->Snapshot();
            const bool barsRoute = path && !m_openedFromFile && !m_newRoute && state.routeTime > 0 &&
                                   state.routeTime == static_cast<int>(path->TotalTime()) &&
                                   state.routeLength == static_cast<int>(path->TotalLength());
            if (barsRoute) {
                std::uint32_t left = 0;
                bar->GetRemainingTime(left);
                dlg.SetEstimatedTime(static_cast<int>(left));
            }
        } else if (path) {
            // A new route: the bar estimates from the route's own time and length.
            bar->SetRouteTime(path->TotalTime());
            bar->SetRouteLength(path->TotalLength());
        }
    }
    const int code = RunRouteInfo(dlg);
    if (acceptAfter) m_host.AcceptShownRoute(0);
    if (Screen() && Screen()->IsRouteResultMode()) Screen()->SetRouteResultMode(false);

    switch (code) {
    case 5:
        m_host.CancelShownRoute();
        if (fromMenu) m_host.RestoreRoutesScreen();
        break;
    case 6:
        m_host.AcceptShownRoute(2);
        break;
    case 7:
        m_host.AcceptShownRoute(1);
        if (Screen() && Screen()->GetMode() == kBasicMenu)
            m_host.SearchRouteKeepMode();
        else
            m_host.SearchRoutesAtOnce();
        break;
    case 8:
        SaveRoute(false);
        m_host.AcceptShownRoute(2);
        break;
    case 9:
        m_host.AcceptShownRoute(1);
        m_host.StartRouteGuidance();
        break;
    case 10:
        m_host.AcceptShownRoute(2);
        m_host.SimulateRoute();
        break;
    case 13:
    case 14:
        m_host.ShowRoutePointOf(code == 13 ? 3001 : 3002);
        m_host.StartRoutesAutoReturn();
        break;
    case 15:
        m_host.AcceptShownRoute(1);
        ManageWaypoints(false);
        break;
    default:
        m_host.AcceptShownRoute(2);
        if (code == 3) m_host.RestoreRoutesScreen();
        break;
    }
}

// ---- saving and opening ----

void CViewRoutes::SaveRoute(bool restoreOnRefusal) {
    if (m_host.RoutesSimulating()) return;
    if (m_host.RoutesOnFoot()) {
        RefusedNotice(u"보행자 모드에서는 경로를 저장 할 수 없습니다.", restoreOnRefusal);
        return;
    }
    if (m_host.RoutesResearching()) {
        RefusedNotice(kResearchRunning, restoreOnRefusal);
        return;
    }
    if (!HasShownRoute()) {
        RefusedNotice(kNoRoute, restoreOnRefusal);
        return;
    }
    CRouteSaveDlg dlg(m_host.RoutesWindow());
    dlg.SetPanelName(CRouteSaveDlg::kSaveScreen);
    if (Screen()) dlg.SetRcBuilder(Screen()->GetRcBuilder());
    const routes_dialogs::RouteSaveAnswer answer = RunRouteSave(dlg);
    if (answer.action == CRouteSaveDlg::kActionBack) {
        if (restoreOnRefusal) m_host.RestoreRoutesScreen();
        return;
    }
    if (answer.action != CRouteSaveDlg::kActionSave) return;

    // The name becomes "<name>R.vkp" in the storage folder: nothing that would leave the folder
    // or name a device is taken.
    if (!CRouteSaveDlg::IsValidRouteName(answer.name)) {
        NaviMessageBox::ShowMessage(kBadName, NaviMessageBox::kNotice);
        return;
    }
    m_host.StopRoutesAutoReturn();
    EnsureStorageFolder(-1);
    const CString folder = CNaviConfig::GetInstance()->GetItemPath(u"현재저장위치", -1);
    CString path;
    path.Format(u"%s\\%sR.vkp", folder.GetString(), answer.name.GetString());
    bool saved = false;
    const int kind = m_host.ShownRouteKind();
    if (kind == kBusRoute) {
        // The client reports its own failures; a bus or subway route is saved without a notice.
        m_clients->bus.SaveRouteBus(path.GetString());
    } else if (kind == kSubwayRoute) {
        m_clients->sub.SaveRouteSub(path.GetString());
    } else {
        // Entry 2 guards the route while it is written; nothing else holds it for long.
        CLockSet* locks = m_host.RoutesLocks();
        const bool locked = locks && locks->Lock(2, INFINITE);
        saved = m_routeManager.SaveRouteFile(path.GetString());
        if (locked) locks->Unlock(2);
        CString text;
        if (saved)
            text.Format(kSaved, path.GetString());
        else
            text = kSaveFailed;
        NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
    }
    m_host.StartRoutesAutoReturn();
}

// Loads a car route file under the whole lock set; false (string 212 shown) when it is busy.
bool CViewRoutes::OpenCarRouteFile(const CString& path) {
    if ((m_host.RoutesLocks() && m_host.RoutesLocks()->IsLocked(-1)) || !m_host.LockRoutesForUser()) {
        RefusedNotice(kBusyCannotRead, true);
        return false;
    }
    const bool loaded = m_routeManager.LoadRouteFile(path.GetString());
    if (loaded) {
        m_host.SetShownRouteKind(kCarRoute);
        m_host.ClearRoutesGuidance();
    }
    m_host.UnlockRoutes();
    return loaded;
}

void CViewRoutes::ShowOpenedRoute() {
    m_openedFromFile = true;
    m_routeManager.SetReverse(false);
    ShowRouteInfo(false, false, false);
    m_openedFromFile = false;
}

void CViewRoutes::OpenSavedRoute() {
    if (m_host.RoutesSimulating() || m_host.RoutesOnFoot()) {
        m_host.RestoreRoutesScreen();
        return;
    }
    CNaviConfig* config = CNaviConfig::GetInstance();
    CRouteSaveDlg dlg(m_host.RoutesWindow());
    dlg.SetPanelName(CRouteSaveDlg::kSavedScreen);
    if (Screen()) dlg.SetRcBuilder(Screen()->GetRcBuilder());
    dlg.SetRouteFolder(config->GetItemPath(u"현재저장위치", -1) + u"\\");
    // A new location moves the saved data as the screen stores it; the move says how it ended.
    bool moved = true;
    dlg.SetStorageMover([&moved](int oldValue, const CString& doneText) {
        return moved = ApplyStorageLocationChange(oldValue, doneText);
    });
    const routes_dialogs::RouteSaveAnswer answer = RunRouteSave(dlg);
    if (!moved) {
        // Said, and the old location back in force.
        m_host.RestoreRoutesScreen();
        return;
    }
    if (answer.action == CRouteSaveDlg::kActionBack) {
        m_host.RestoreRoutesScreen();
        return;
    }
    if (answer.action != CRouteSaveDlg::kActionOpen) {
        m_host.RestoreRoutesMapView();
        return;
    }

    const CString path = config->GetItemPath(u"현재저장위치", -1) + u"\\" + answer.selected;
    std::uint8_t kind = 0;
    bool haveKind = false;
    {
        CBinFile file;
        if (file.Open(path.GetString(), CBinFile::kModeRead) != 0) {
            CString text;
            text = AfxLoadString(145);
            text.Replace(u"%1", path.GetString());
            RefusedNotice(text.GetString(), true);
            return;
        }
        // An empty file has no kind byte: it is not a route file.
        haveKind = file.Read(kind) == 1;
        file.Close();
    }
    bool opened = false;
    if (!haveKind) {
        m_host.SetShownRouteKind(0);
        RefusedNotice(kNotRouteFile, true);
        return;
    }
    switch (kind) {
    case kOldCarRoute:
        RefusedNotice(kOldRouteFile, true);
        return;
    case kBusRoute:
        opened = m_clients->bus.OpenRouteBus(path.GetString()) == 1;
        if (opened) m_host.SetShownRouteKind(kBusRoute);
        break;
    case kSubwayRoute:
        opened = m_clients->sub.OpenRouteSub(path.GetString()) == 1;
        if (opened) m_host.SetShownRouteKind(kSubwayRoute);
        break;
    case kCarRoute:
        if (!OpenCarRouteFile(path)) return;
        opened = true;
        break;
    default:
        m_host.SetShownRouteKind(0);
        RefusedNotice(kNotRouteFile, true);
        return;
    }
    if (!opened) {
        // The client has said what was wrong with the file; the route shown stays.
        m_host.RestoreRoutesScreen();
        return;
    }
    m_host.StopRoutesAutoReturn();
    if (answer.reverse && m_host.ShownRouteKind() == kCarRoute) {
        if (m_routeManager.HasWaypoints()) {
            NaviMessageBox::ShowMessage(kNoReverseWithWaypoints, NaviMessageBox::kNotice);
            ShowOpenedRoute();
        } else {
            SearchReverseRoute();
        }
    } else {
        ShowOpenedRoute();
    }
    m_host.StartRoutesAutoReturn();
}

void CViewRoutes::SearchReverseRoute() {
    if (m_host.RoutesSimulating() || m_host.RoutesOnFoot()) return;
    if (m_host.RoutesResearching()) {
        NaviMessageBox::ShowMessage(kResearchRunning, NaviMessageBox::kNotice);
        return;
    }
    if (!HasShownRoute()) {
        RefusedNotice(u"역방향 탐색 경로가 없습니다.", true);
        return;
    }
    CLockSet* locks = m_host.RoutesLocks();
    if (!locks || !locks->Lock(-1, kRouteLockMs)) return;
    m_routeManager.RouteTable().Hold();
    m_host.StopRoutesAutoReturn();
    m_routeManager.SetReverse(true);
    const bool found = m_host.RunRoutesSearch();
    m_routeManager.SetReverse(false);
    locks->Unlock(-1);
    m_routeManager.RouteTable().Release();
    if (found) {
        m_newRoute = true;
        ShowRouteInfo(true, false, false);
        m_newRoute = false;
    }
}

// ---- the entry points without a caller ----

void CViewRoutes::SearchBusRouteAndShow() {
    if (m_host.RoutesSimulating() || m_host.RoutesOnFoot() || !RouteSearchAllowed()) return;
    if (m_host.SearchRouteOfKind(kBusRoute)) ShowRouteInfo(false, true, false);
    m_host.StartRoutesAutoReturn();
}

void CViewRoutes::SearchSubwayRouteAndShow() {
    if (m_host.RoutesSimulating() || m_host.RoutesOnFoot() || !RouteSearchAllowed()) return;
    if (m_host.SearchRouteOfKind(kSubwayRoute)) ShowRouteInfo(false, true, false);
    m_host.StartRoutesAutoReturn();
}

void CViewRoutes::SearchRouteAgainWithOptions() {
    if (!RouteSearchAllowed()) return;
    m_host.SearchRouteKeepMode();
}

// ---- waypoints ----

void CViewRoutes::ManageWaypoints(bool restoreOnRefusal) {
    if (m_host.RoutesOnFoot()) {
        RefusedNotice(u"보행자 모드에서는 경유지관리를 할 수 없습니다.", restoreOnRefusal);
        return;
    }
    if (m_routeManager.GetWaypointCount() < 1) {
        RefusedNotice(u"설정된 경유지가 없습니다.", restoreOnRefusal);
        return;
    }
    CLockSet* locks = m_host.RoutesLocks();
    CLockSet spare;
    if (!locks) spare.Create(3);
    CWaypointDlg dlg(locks ? *locks : spare, m_host.RoutesWindow());
    dlg.SetMode(restoreOnRefusal);
    dlg.Broker().SetPanelName(u"경유지관리");
    if (Screen()) dlg.Broker().SetRcBuilder(Screen()->GetRcBuilder());
    dlg.SetRouteManager(&m_routeManager);
    const routes_dialogs::WaypointAnswer answer = RunWaypoints(dlg);
    const int index = answer.selection;
    switch (answer.action) {
    case 3:
        m_host.RestoreRoutesScreen();
        return;
    case 11:
        m_host.ShowRoutesWaypoint(index);
        break;
    case 12:
        m_host.PickWaypointMove(index);
        m_host.ShowRoutesWaypoint(index);
        {
            CString text;
            text.Format(u"경유지(%d)를 이동합니다.", index + 1);
            m_host.SetRoutesEventText(text);
        }
        break;
    case 13:
        m_host.DeleteRoutesWaypoint(index);
        break;
    case 14:
        NaviMessageBox::ShowMessage(u"경유지 순서가 변경되어 탐색을 다시 하겠습니다.",
                                    NaviMessageBox::kNotice);
        m_host.ResearchRoutesAndShow();
        break;
    case 15:
        m_host.ResearchRoutesAndShow();
        m_host.RestoreRoutesScreen();
        return;
    default:
        break;
    }
    // "이전" then brings the waypoint screen back.
    const CString screenName = u"경유지관리";
    m_host.SetRoutesLastSearch(screenName);
    if (Screen()) {
        NaviCommand cmd;
        cmd.target = u"NaviMain";
        cmd.text = screenName;
        cmd.id = 100;
        Screen()->ProcessCommand(cmd);
    }
    m_host.RedrawRoutesMap();
}
