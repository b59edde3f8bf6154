// The main view's construction, window messages, skinned user-interface set-up, map-window set-up
// and the small operations the other parts of the shell call.
#include "app/view/CMainView.h"

#include "app/drive/HighwayMode.h"
#include "app/drive/HighwayPanel.h"
#include "app/drive/ViewPositionShell.h"
#include "app/gps/CGpsInfoDlg.h"
#include "app/keys/ViewKeys.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/LockSet.h"
#include "app/shell/AppValues.h"
#include "app/shell/UiWorkQueue.h"
#include "app/shell/ViewThreads.h"
#include "base/InputPanel.h"
#include "commondlg/CNaviCommonDlg.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/window/Shell.h"
#include "position/LocusRecorder.h"
#include "position/PositionWorkers.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/controls/NaviExLevelBar.h"
#include "skinui/controls/NaviGpsIcon.h"
#include "skinui/controls/NaviLevelBar.h"
#include "skinui/controls/NaviLevelTable.h"
#include "skinui/main/NaviMainScreen.h"

#include <cerrno>
#include <cstdarg>

IMPLEMENT_DYNCREATE(CMainView, CView)

namespace {

CMainView* g_view = nullptr;

constexpr const char16_t* kTrailFile = u"\\My Documents\\Velko\\locus.bin";

// A string variant for the map window's automation-style calls; freed by the caller.
VARIANT StringVariant(const CString& text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
    return v;
}

} // namespace

const char16_t* const CMainView::kFacilityLayers[10] = {
    u"NEIGH\\HOSP.MDC",     u"NEIGH\\PHARM.MDC",   u"NEIGH\\LPG.MDC",  u"NEIGH\\OIL.MDC",
    u"NEIGH\\SERVICE.MDC",  u"NEIGH\\PARKING.MDC", u"NEIGH\\BANK.MDC", u"NEIGH\\HOTEL.MDC",
    u"NEIGH\\FASTFOOD.MDC", u"NEIGH\\SUBWAY.MDC"};
const char16_t* const CMainView::kPoiLayers[7] = {
    u"NEIGH\\POI_BANK.MDC", u"NEIGH\\POI_REST.MDC",    u"NEIGH\\POI_HOTEL.MDC", u"NEIGH\\POI_SPORT.MDC",
    u"NEIGH\\POI_HOSP.MDC", u"NEIGH\\POI_CULTURE.MDC", u"NEIGH\\POI_CAR.MDC"};
const char16_t* const CMainView::kTrafficLayers[4] = {u"DARC\\DARC_HIGHWAY.MDC", u"DARC\\DARC_NATIONAL.MDC",
                                                      u"DARC\\DARC_ETC2.MDC", u"DARC\\DARC_ETC4.MDC"};

CMainView::CMainView()
    : m_gpsLog([this] { return CString(m_config ? m_config->GetDataFolder() : u""); }),
      m_gps(*this, CNaviConfig::GetInstance()),
      m_events(*this, *CNaviConfig::GetInstance(), m_routeManager, m_mapWnd, m_adminSearch),
      m_traffic(*this, CNaviConfig::GetInstance()),
      m_status(m_routeManager, m_mapWnd, m_adminSearch, m_matcher, m_planning, CNaviConfig::GetInstance()),
      m_routeWatch(*this, m_routeManager, m_matcher, CNaviConfig::GetInstance()) {
    g_view = this;
    navi::g_mainView = this;
    m_config = CNaviConfig::GetInstance();
    m_keyAnswers = MakeKeyAnswers();
    m_keys = std::make_unique<CViewKeys>(*m_keyAnswers);
    m_highwayAnswers = MakeHighwayAnswers();
}

CMainView::~CMainView() {
    // Whatever the path out, no worker outlives the view.
    CloseGpsDialog();
    ShutdownDevices();
    m_threads.reset();
    if (m_uiQueue) m_uiQueue->Detach();
    m_workers.reset();
    m_positionShell.reset();
    m_positionAnswers.reset();
    TearDownSkinnedUi();
    if (g_view == this) g_view = nullptr;
    if (navi::g_mainView == this) navi::g_mainView = nullptr;
}

CMainView* CMainView::Get() {
    return g_view;
}

// ---- window messages ----

int CMainView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    MoveSipToScreenBottom();
    return 0;
}

void CMainView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (!m_doc) m_doc = dynamic_cast<CMapDocState*>(GetDocument());
    ::GetClientRect(m_hWnd, &m_client);
    if (!m_mapWnd.m_hWnd)
        m_mapWnd.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, m_client, this, kMapWindowId);
}

void CMainView::OnSize(UINT type, int cx, int cy) {
    ::GetClientRect(m_hWnd, &m_client);
    SendMain(106, m_client.right - m_client.left, m_client.bottom - m_client.top);
    CView::OnSize(type, cx, cy);
    if (m_mapWnd.m_hWnd) m_mapWnd.MoveWindow(0, 0, cx, cy);
}

void CMainView::OnSetFocus(CWnd* oldWnd) {
    CView::OnSetFocus(oldWnd);
    if (CMainFrame* frame = CMainFrame::Get()) {
        frame->ShowFullScreen();
        frame->HideInputButton();
    }
    SHSipPreference(m_hWnd, SIP_FORCEDOWN);
}

void CMainView::OnKillFocus(CWnd*) {}

BOOL CMainView::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CMainView::OnDraw(CDC*) {}

// ---- skinned user interface ----

void CMainView::SetUpSkinnedUi() {
    if (m_mainScreen) return;
    m_events.TakeStoredMode();
    m_locus = std::make_unique<CLocusRecorder>();
    m_overlay.MakeMarkIcon();
    m_highwayPanel = std::make_unique<CHighwayPanel>();
    m_highwayMode = std::make_unique<CHighwayMode>(*m_highwayAnswers, *m_highwayPanel);
    m_highwayPanel->SetPagingCallback([this](int, CHighwayPanel*) { OnHighwayPaging(); });
    m_highwayPanel->SetBackCallback([this] { m_highwayMode->LeavePanel(); });
    // The panel covers the map: the turn arrow of an exit, a junction or the turn at a ramp's end
    // is drawn over it where it stands on the map, from the guidance of the fix the panel shows.
    m_highwayPanel->SetOverlay([this](CDC* dc) { m_status.DrawGuideArrow(dc, TakeStatusFrame()); });
    // The skin lives in "res" beside the program.
    char16_t module[260] = {};
    GetModuleFileNameW(nullptr, module, 260);
    CString folder(module);
    const int slash = folder.ReverseFind(u'\\');
    folder = slash >= 0 ? folder.Left(slash) : CString(u"\\Program Files\\Velko");
    CString skin;
    skin.Format(u"%s\\res", folder.GetString());
    m_mainScreen = new NaviMainScreen();
    m_mainScreen->CreateRcBuilder(m_config->GetInitialMenuCommand());
    m_skinReady = m_mainScreen->OpenSkin(skin);
    m_mainScreen->SetListener(this);
    m_mainScreen->CreateControls();
    m_messageBox = std::make_unique<NaviMessageBox>();
    m_messageBox->Initialize(m_mainScreen->GetRcBuilder());
    m_commonDlg = std::make_unique<CNaviCommonDlg>();
    m_commonDlg->SetRcBuilder(m_mainScreen->GetRcBuilder());
    m_commonDlg->SetNaviListener(this);
    SetUpDialogWindows();
    // The highway panel is made with the screen (hidden): on a highway the per-fix work and the
    // simulated drive bring it up by themselves. Nothing else on the screen could make it.
    if (m_skinReady && m_hWnd) {
        m_highwayMode->CreatePanel();
        SyncHighwayPanelView();
    }
}

void CMainView::TearDownSkinnedUi() {
    // The buttons go back to the shell before the window that holds them goes.
    if (m_keys) m_keys->ReleaseKeys();
    m_highwayMode.reset();
    if (m_highwayPanel) m_highwayPanel->Release();
    m_highwayPanel.reset();
    TearDownDialogWindows();
    m_commonDlg.reset();
    if (m_messageBox) m_messageBox->Destruct();
    m_messageBox.reset();
    delete m_mainScreen;
    m_mainScreen = nullptr;
    m_overlay.DropMarkIcon();
    m_locus.reset();
}

void CMainView::OpenMapAtDocument() {
    if (!m_doc) return;
    m_mapLevel = m_doc->mapLevel;
    m_carX = m_doc->vehicleX;
    m_carY = m_doc->vehicleY;
    if (m_mapWnd.m_hWnd) {
        m_mapWnd.BringWindowToTop();
        m_mapWnd.ShowWindow(SW_SHOW);
    }
    SetMapLevel(m_mapLevel);
    MoveMapTo(m_doc->mapX, m_doc->mapY, m_heading);
    if (m_mainScreen) m_mainScreen->SetSimulation(false);
    if (m_doc->mapX == m_doc->vehicleX && m_doc->mapY == m_doc->vehicleY)
        StartFollowing();
    else
        StopFollowing();
}

// ---- map window ----

namespace {
// A layer name as text for a message: a damaged "para.bin" gives names of any bytes, and control
// characters (shown as \xNN) or bytes that were no code-page-949 text (shown as ?) must not
// reach the screen or a log raw.
std::u16string ShownLayerName(const CString& name) {
    std::u16string shown;
    for (const char16_t c : std::u16string(name.GetString())) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            static const char16_t kHex[] = u"0123456789ABCDEF";
            shown += u"\\x";
            shown += kHex[(c >> 4) & 0xF];
            shown += kHex[c & 0xF];
        } else if (c == 0xFFFD || (c >= 0xD800 && c < 0xE000)) {
            shown += u'?';
        } else {
            shown += c;
        }
    }
    return shown;
}
} // namespace

bool CMainView::OpenMapLayers() {
    if (!m_doc) return false;
    VARIANT folder = StringVariant(m_doc->dataFolder);
    m_mapWnd.SetDataFolder(folder);
    VariantClear(&folder);
    CWaitCursor wait;
    for (const MapLayerRecord& record : m_doc->layers) {
        VARIANT name = StringVariant(record.name);
        m_mapWnd.OpenMapLayer(name, CMapWnd::kNextFreeIndex);
        VariantClear(&name);
        CMapLayerFile* layer = FindMapLayer(record.name);
        if (!layer) {
            // The map window reports nothing itself: a base-map layer that does not open ends
            // the start-up with the layer named.
            CString text(u"'%1' 지도를 읽을 수 없습니다.");
            text.Replace(u"%1", ShownLayerName(record.name).c_str());
            AfxMessageBox(text.GetString(), MB_ICONSTOP);
            return false;
        }
        const int kind = layer->GetKind();
        if (kind == 2 || kind == 5) {
            for (int k = 0; k < 11; ++k) {
                const std::uint8_t* entry = record.Entry(k);
                if (!entry[0]) continue;
                if (entry[2]) {
                    layer->SetBorder(1);
                    layer->SetBorderColor(m_doc->Colour(entry[2]));
                }
                break;
            }
        } else if (kind == 3 || kind == 7) {
            const std::uint8_t* entry = record.Entry(9);
            if (entry[3]) {
                layer->SetBorder(1);
                layer->SetBorderColor(m_doc->Colour(entry[3]));
            }
        }
    }
    auto open = [this](const char16_t* file) {
        VARIANT name = StringVariant(CString(file));
        m_mapWnd.OpenMapLayer(name, CMapWnd::kNextFreeIndex);
        VariantClear(&name);
    };
    for (const char16_t* file : kFacilityLayers) open(file);
    for (const char16_t* file : kPoiLayers) open(file);
    for (const char16_t* file : kTrafficLayers) open(file);
    return true;
}

void CMainView::SetUpMapWindow() {
    if (m_mainScreen) m_mapWnd.SetSymbolManager(m_mainScreen->GetSymbolManager());
    if (m_doc) {
        m_mapWnd.SetBackColor(m_doc->backColor);
        m_mapWnd.SetTextColor(m_doc->textColor);
    }
    m_mapWnd.SetNightHours((m_config->GetValue(SettingId::NightColours) & 2) ? 1 : 0,
                           m_config->GetValue(SettingId::NightStartHour),
                           m_config->GetValue(SettingId::NightEndHour));
    if (m_mainScreen && m_doc) {
        NaviLevelTable table;
        table.records = m_doc->levelRecords.data();
        table.count = static_cast<int>(m_doc->levelRecords.size() / NaviLevelTable::kRecordSize);
        if (auto* bar = dynamic_cast<NaviLevelBar*>(m_mainScreen->FindControl(u"LevelBar")))
            bar->SetLevelTable(table);
        if (auto* bar = dynamic_cast<NaviExLevelBar*>(m_mainScreen->FindControl(u"ExLevelBar")))
            bar->SetLevelTable(table);
    }
    if (m_doc) {
        m_mapLevel = m_doc->mapLevel;
        m_carX = m_doc->vehicleX;
        m_carY = m_doc->vehicleY;
    }
    m_viewMode = m_config->GetValue(SettingId::MapViewMode);
    m_mapWnd.m_mouseHook = &CMainView::MapPenHook;
    m_mapWnd.m_paintHook = &CMainView::MapPaintHook;
    m_mapWnd.m_prePaintHook = &CMainView::MapPrePaintHook;
}

void CMainView::MapPenHook(UINT message, UINT, int x, int y) {
    if (g_view) g_view->OnMapPen(message, x, y);
}

void CMainView::MapPaintHook(CDC* dc, int, int phase) {
    if (g_view) g_view->OnMapOverlay(dc, phase);
}

void CMainView::MapPrePaintHook() {
    if (g_view) g_view->UpdateDayNightColors();
}

void CMainView::CreatePositionServices() {
    if (m_positionShell) return;
    m_uiQueue = std::make_unique<CUiWorkQueue>();
    m_uiQueue->Attach(m_hWnd);
    m_positionAnswers = MakePositionAnswers();
    m_positionShell = std::make_unique<CViewPositionShell>(*m_positionAnswers, *m_config, *m_uiQueue);
    m_workers = std::make_unique<CPositionWorkers>(*m_positionShell);
    m_threads = std::make_unique<CViewThreads>(m_workers->Stop());
    // The reader wakes the ring's event; the reception worker waits on the table's.
    m_workers->TrafficRing().ForwardWakeTo(m_threads->WakeEvent());
    CreateBroadcastReception();
    // The route monitor redraws now and then while a map-display option is on.
    std::uint8_t display[4] = {0, 0, 0, 0};
    if (m_config) m_config->GetServiceFlags(display);
    m_routeWatch.SetDisplayOptionOn(display[0] || display[1] || display[2] || display[3]);
    m_lockSet = std::make_unique<CLockSet>();
    m_lockSet->Create(3);
    m_matcher.SetLockSet(m_lockSet.get());
}

void CMainView::StartThreads() {
    if (!m_positionShell || m_shutDown || ThreadsStarted()) return;
    m_positionShell->StartThreads(*m_threads, *m_workers, GetTrafficDownload(),
                                  [this] { BroadcastReceptionCycle(); });
}

bool CMainView::ThreadsStarted() const {
    return m_threads && m_threads->IsStarted(ViewWorker::GpsReader);
}

LRESULT CMainView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_uiQueue && m_uiQueue->HandleMessage(message)) return 0;
    if (message == WM_HOTKEY) {
        // An application button taken from the shell (RegisterKeys).
        if (m_keys) m_keys->OnHotKey(static_cast<int>(wParam));
        return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
}

void CMainView::SaveTrail() {
    std::lock_guard trail(m_locusLock);
    if (!m_locus) return;
    m_trailSaveFailed = !m_locus->Save(kTrailFile);
    if (m_trailSaveFailed) {
        navi::g_trailSaveError = m_locus->IsReadOnly() ? navi::kTrailInTheWay : errno;
        navi::g_trailSaveFailed = true;
    }
}

void CMainView::ShutdownDevices() {
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_positionShell && m_workers) {
        // The workers stopped and joined first, then the reader's own shutdown, which saves the
        // trail and releases the route manager through the view's answers.
        m_positionShell->ShutdownDevices(*m_workers);
        // The table's wake event is closed with the workers joined.
        m_workers->TrafficRing().ForwardWakeTo(nullptr);
    } else {
        SaveTrail();
        m_routeManager.Release();
    }
    // Stores a download opened (not the reader's receiver mode) are saved too; closing destroys
    // the broadcast singletons after them.
    CloseBroadcastStores();
    // A map that follows the car stands on the car as drawn; the document keeps the matched place
    // as the vehicle's. The map is kept there too, so that the next start opens on the vehicle
    // and follows it.
    if (m_doc && m_followVehicle && m_doc->vehicleX >= 0 && m_doc->vehicleY >= 0) {
        m_doc->mapX = m_doc->vehicleX;
        m_doc->mapY = m_doc->vehicleY;
    }
    // Work the workers posted last is dropped: the windows it would touch are going.
    if (m_uiQueue) m_uiQueue->Detach();
}

// ---- hardware keys ----

void CMainView::RegisterKeys() {
    m_keys->SetApplicationKeys(
        {navi::g_appKeys[0], navi::g_appKeys[1], navi::g_appKeys[2], navi::g_appKeys[3]});
    m_keys->SetUseGapi(navi::g_gapiKeys != 0);
    m_keys->RegisterKeys();
}

void CMainView::ReleaseKeys() {
    m_keys->ReleaseKeys();
}

void CMainView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (!activate || !m_config->GetValue(SettingId::HardwareKeys))
        ReleaseKeys();
    else
        RegisterKeys();
    if (activate) {
        // A destination another program handed over is taken whenever the view comes forward;
        // the start-up warning covers the screen at the first activation with the main screen up.
        ReadHandoverFile();
        ShowStartupWarning();
    }
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CMainView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    m_keys->OnKeyDown(key);
    CView::OnKeyDown(key, repeat, flags);
}

void CMainView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    m_keys->OnKeyUp(key);
    CView::OnKeyUp(key, repeat, flags);
}

void CMainView::FaceHeadingUp() {
    std::int32_t x = (m_client.left + m_client.right) / 2, y = (m_client.top + m_client.bottom) / 2;
    if (m_mapWnd.ScreenToMap(x, y) < 0) m_mapWnd.GetCenter(x, y);
    m_mapWnd.SetCenterOffset(0, 0);
    constexpr double kPi = 3.14159265358979323846;
    m_mapWnd.SetCenter(x, y, kPi / 2 - m_heading * kPi / 180);
}

void CMainView::StoreMapCentre() {
    if (!m_doc) return;
    std::int32_t x = 0, y = 0;
    m_mapWnd.GetCenter(x, y);
    m_doc->mapX = x;
    m_doc->mapY = y;
}

// ---- highway panel ----

void CMainView::ShowHighwayPanel() {
    if (m_highwayMode) m_highwayMode->ShowHighwayPanel();
}

bool CMainView::IsHighwayAlert() {
    return m_highwayMode && m_highwayMode->IsHighwayAlert();
}

void CMainView::UpdateHighwayPanel(const GpsPosRecord& fix) {
    if (m_highwayMode) m_highwayMode->UpdateHighwayPanel(fix);
}

// ---- small operations ----

void CMainView::SendMain(int id, int param1, int param2) {
    if (!m_mainScreen) return;
    NaviCommand cmd;
    cmd.target = u"NaviMain";
    cmd.id = id;
    cmd.param1 = param1;
    cmd.param2 = param2;
    m_mainScreen->ProcessCommand(cmd);
}

void CMainView::StartFollowing() {
    m_followVehicle = true;
    m_followShared = true;
    SendMain(2000);
    if (m_mainScreen && m_mainScreen->GetMode() == 2004) m_pointPickMode = kPickMove;
    // Following starts with the map on the car: the route monitor moves it only with a car whose
    // place changed, and a car standing still would leave it where the user put it.
    FollowVehicle();
}

void CMainView::StopFollowing() {
    m_followVehicle = false;
    m_followShared = false;
    SendMain(2001);
}

void CMainView::RestoreMainScreen() {
    SendMain(102);
    // The menu opened again is drawn at once (it takes the next tap).
    if (m_mapWnd.m_hWnd) m_mapWnd.QuickRepaint();
}

void CMainView::SetEventText(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    m_status.SetEventText(text);
}

void CMainView::SetGpsState(int state) {
    m_gpsState = state;
    if (!m_mainScreen) return;
    if (auto* icon = dynamic_cast<NaviGpsIcon*>(m_mainScreen->FindControl(u"Gps"))) icon->SetReception(state);
    m_gps.SetSignalQuality(state);
}

void CMainView::UpdateDisplayFlags() {
    const bool valid = m_config->GetTrafficValidFlag() != 0;
    m_trafficDisplay =
        m_config->IsBroadcastTrafficOn() || (valid && m_config->GetValue(SettingId::UseTraffic) != 0);
    // The overlay's re-search mark draws from these three until they are recomputed.
    m_markAutoSearch = m_config->GetValue(SettingId::ResearchOffRoute) != 0;
    m_markTrafficAvailable = m_config->GetValue(SettingId::BroadcastReceiver) != 0 || valid;
}

void CMainView::ForwardKey(int key) {
    OnKeyDown(static_cast<UINT>(key), 1, 0);
}

bool CMainView::PointInClient(POINT p) const {
    return p.x >= m_client.left && p.x < m_client.right && p.y >= m_client.top && p.y < m_client.bottom;
}

CMapLayerFile* CMainView::FindMapLayer(const CString& file, int* index) {
    VARIANT name = StringVariant(file);
    const int i = m_mapWnd.FindLayerIndex(name);
    VariantClear(&name);
    if (index) *index = i;
    return m_mapWnd.GetLayer(i);
}

void CMainView::ShowLayerByName(const char16_t* file, bool show) {
    int index = -1;
    if (FindMapLayer(CString(file), &index)) m_mapWnd.ShowLayer(index, show ? 1 : 0);
}

void CMainView::SetVehicle(std::int32_t x, std::int32_t y, int heading) {
    m_carX = x;
    m_carY = y;
    m_carHeading = heading >= 0 ? heading % 360 : -1;
    if (heading >= 0) {
        m_heading = heading;
        m_headingIndex = heading / 10 % 36;
    } else {
        m_headingIndex = -1;
    }
}
