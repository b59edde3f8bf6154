#include "app/shell/NaviApp.h"

#include "app/points/PositionStore.h"
#include "app/shell/AppValues.h"
#include "app/shell/StorageLocation.h"
#include "commondlg/NaviMessageBox.h"

#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/LogoWnd.h"
#include "app/gps/CInitGpsConfigDlg.h"
#include "app/points/RecentDestList.h"
#include "app/points/SafePointList.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/MainDoc.h"
#include "app/shell/ShellUtilities.h"
#include "app/view/CMainView.h"
#include "app/view/MainViewStart.h"
#include "base/BinFile.h"
#include "base/InputPanel.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "position/LocusRecorder.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/SystemInfo.h"
#include "platform/files/WholeFile.h"
#include "platform/sound/Sound.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/Registry.h"
#include "platform/threads/InstanceName.h"
#include "platform/threads/Threads.h"
#include "platform/window/Shell.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/main/NaviMainScreen.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const char16_t* kUserFolder = u"\\My Documents\\Velko";
constexpr UINT kMainTemplate = 128;
constexpr DWORD kFolderAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kNoMoreFiles = 18;
constexpr const char16_t* kBtApplications = u"SOFTWARE\\Widcomm\\BTConfig\\Applications";
constexpr const char16_t* kBtAutoConnect = u"SOFTWARE\\Widcomm\\BTConfig\\AutoConnect";
constexpr const char16_t* kSkinUnusable =
    u"화면 구성 데이터(res\\ResData.bin)를 읽을 수 없습니다. 프로그램을 다시 설치하시기 바랍니다.";

CString Joined(const CString& a, const char16_t* b) {
    CString s;
    s.Format(u"%s\\%s", a.GetString(), b);
    return s;
}

int StopBox(UINT stringId, UINT type = MB_OK | MB_ICONSTOP) {
    return AfxMessageBox(AfxLoadString(stringId).GetString(), type);
}

} // namespace

std::array<std::uint16_t, 4> ApplicationKeysFor(int deviceType) {
    switch (deviceType) {
    case 10: {
        const GXKeyList keys = GXGetDefaultKeys(GX_NORMALKEYS);
        return {static_cast<std::uint16_t>(keys.vkA), static_cast<std::uint16_t>(keys.vkB),
                static_cast<std::uint16_t>(keys.vkC), 0};
    }
    case 5:
        return {196, 197, 195, 0};
    case 6:
        return {194, 197, 195, 196};
    case 12:
    case 13:
    case 15:
        return {213, 211, 209, 210};
    case 22:
        return {196, 197, 195, 194};
    default:
        return {195, 196, 194, 193};
    }
}

CNaviApp::CNaviApp() : CWinApp(u"Velko"), m_about(new CAboutDlg) {
    navi::g_restoreBtBrowser = [this] { RestoreBtBrowserSetting(); };
}

CNaviApp::~CNaviApp() {
    navi::g_restoreBtBrowser = nullptr;
    delete m_about;
    if (m_instanceMutex) CloseHandle(m_instanceMutex);
}

BOOL CNaviApp::InitInstance() {
    m_exitCode = kStartFailed;
    m_startFailure.clear();
    if (!TakeInstanceMutex()) {
        m_exitCode = 0; // the running instance carries on: nothing went wrong
        m_anotherInstance = true;
        return FALSE;
    }
    if (!IsKoreanSupported()) {
        m_startFailure = "the system does not support Korean (code page 949)";
        AfxMessageBox(u"This system does not support Korean language.\nPlease install the Korean support "
                      u"program first.",
                      MB_OK);
        return FALSE;
    }
    DetectDeviceType();
    if (navi::g_deviceType == 7 || navi::g_deviceType == 23)
        navi::g_broadcastMessage = RegisterWindowMessageW(u"DOVADEDAD_BRODCAST_MESSAGE");
    // Sockets need no start-up on this system.
    if (!CheckMemory()) {
        m_startFailure = "too little free memory, and the user chose to stop";
        return FALSE;
    }
    // A folder that holds no map data is no device (a home folder named by mistake): the start
    // stops before it writes anything there.
    if (!FindMapDataFolder()) {
        m_startFailure = "no map data: no folder of the device holds a MapData folder";
        StopBox(164);
        return FALSE;
    }
    // With the folders above it: the program writes its trail and last route there.
    MakeFolderPath(kUserFolder);
    if (!CreateConfigStore()) return FALSE;
    SetStorageLocation();
    OpenPilotDatabases();
    LoadDeletedSafePoints();
    LoadRecentDestinations();
    navi::g_dataProblem.clear();
    if (!StartMainWindow()) {
        if (m_startFailure.empty()) m_startFailure = navi::g_dataProblem;
        if (m_startFailure.empty()) m_startFailure = "the main window could not be made";
        return FALSE;
    }
    m_exitCode = 0;
    return TRUE;
}

int CNaviApp::ExitInstance() {
    MoveSipAboveMenuBar();
    delete m_about;
    m_about = nullptr;
    if (m_instanceMutex) {
        CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
    }
    // A quit that ended the message loop with the main window still up: frame, view (its workers
    // joined, the broadcast stores saved) and document go now, before what they read.
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    const int code = CWinApp::ExitInstance();
    // View, frame and document are gone: nothing reads the configuration any more.
    CMainView::DestroyOwnSingletons();
    return code;
}

void CNaviApp::OnAppAbout() {
    if (!m_about) return;
    m_about->m_pParentWnd = nullptr;
    m_about->DoModal();
}

bool CNaviApp::TakeInstanceMutex() {
    if (m_instanceMutex) return true;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kVelkoInstanceName);
    if (!mutex) return true; // no name to hold: run alone
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return false;
    }
    m_instanceMutex = mutex;
    return true;
}

bool CNaviApp::IsKoreanSupported() {
    const char bytes[] = {static_cast<char>(0xB0), static_cast<char>(0xA1)};
    const UINT codePage = IsValidLocale(1042, LCID_INSTALLED) ? CP_KOREAN : CP_ACP;
    char16_t wide[4] = {};
    const int n = MultiByteToWideChar(codePage, 0, bytes, 2, wide, 4);
    return n >= 1 && wide[0] == u'\uAC00';
}

void CNaviApp::DetectDeviceType() {
    char16_t oem[257] = {};
    if (!SystemParametersInfoW(SPI_GETOEMINFO, 256 * sizeof(char16_t), oem, 0)) oem[0] = 0;
    const DeviceModel m = ClassifyDevice(oem, [this] { return CheckPlatformVersion(); });
    navi::g_deviceType = m.type;
    navi::g_keyLayout = m.keyLayout;
    navi::g_gapiKeys = m.gapiKeys;
    // The buttons the view takes from the shell while it is active (settings 34 to 38).
    const std::array<std::uint16_t, 4> keys = ApplicationKeysFor(m.type);
    for (int i = 0; i < 4; ++i) navi::g_appKeys[i] = keys[i];
}

bool CNaviApp::CheckPlatformVersion() {
    OSVERSIONINFOW info;
    if (GetVersionExW(&info) && info.dwMajorVersion == 4) {
        if (info.dwMinorVersion == 20) return true;
        if (info.dwMinorVersion == 10) return false;
    }
    AfxMessageBox(u"not valid OBX Platform(neither .NET4.1 nor .NET4.2", MB_OK);
    return false;
}

std::uint64_t CNaviApp::FreeBytes() {
    // All 64 bits of both figures: a store with 4 GiB free is not short of room.
    ULARGE_INTEGER storeFree{};
    if (!GetDiskFreeSpaceExW(u"\\", nullptr, nullptr, &storeFree)) storeFree.QuadPart = 0;
    MEMORYSTATUSEX memory;
    if (!GlobalMemoryStatusEx(&memory)) memory.ullAvailPhys = 0;
    return storeFree.QuadPart + memory.ullAvailPhys;
}

bool CNaviApp::CheckMemory() {
    if (FreeBytes() >= kMinimumFreeBytes) return true;
    if (StopBox(153, MB_YESNO) == IDYES) return false;
    return StopBox(154, MB_YESNO) != IDNO;
}

bool CNaviApp::FindMapDataFolder() {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(u"\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    do {
        if ((found.dwFileAttributes & kFolderAttributes) != kFolderAttributes) continue;
        const CString card(found.cFileName);
        const CString data = Joined(card, u"MapData");
        if (!FolderExists(data.GetString())) continue;
        navi::g_cardFolder = card;
        navi::g_dataFolder = data;
        ok = true;
        break;
    } while (FindNextFileW(find, &found));
    if (!ok && GetLastError() != kNoMoreFiles)
        AfxMessageBox(u"An error occured while searching for flash cards", MB_OK);
    FindClose(find);
    return ok;
}

bool CNaviApp::CreateConfigStore() {
    m_config = CNaviConfig::GetInstance();
    if (!m_config) {
        m_startFailure = "the settings could not be set up";
        StopBox(151, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_config->SetDeviceType(navi::g_deviceType);
    m_config->SetKeyLayout(navi::g_keyLayout);
    m_config->Load(navi::g_dataFolder.GetString());
    NoteConfigDamage();
    // A switch of the storage location that a stopped run left unfinished is finished (when the
    // settings in force name its new folder) or undone, and the user told.
    StorageChangeReport change;
    FinishStorageChange(&change);
    for (const CString& note : StorageChangeNotes(change, true)) m_storageNotes.push_back(note);
    // A storage folder that is missing (a first start, a card taken out) is made again, and what
    // an older layout left behind is moved into it (a start that stopped on the way carries on).
    const CString storage = m_config->GetItemPath(u"현재저장위치", -1);
    if (StorageFolderMissing() || OlderLayoutMoveCutShort()) {
        StorageChangeReport older;
        MoveSavedDataFolders(&older);
        for (const CString& note : StorageChangeNotes(older, true)) m_storageNotes.push_back(note);
    }
    if (!FolderExists(storage.GetString())) {
        m_startFailure = "the storage folder " + DeviceRoot::Resolve(storage.GetString()) +
                         " is not a folder and cannot be made";
        AfxMessageBox(AfxLoadString(61219).GetString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CNaviApp::NoteKeptStoreFiles(const std::vector<std::string>& kept, const char16_t* what,
                                  const char16_t* done) {
    // Said once, with where the damaged file went, named as every other notice names a file: as a
    // path of the device, from its root and parted by backslashes ("\registry.reg.bad").
    for (const std::string& file : kept) {
        std::string shown = file;
        std::string root = DeviceRoot::Root();
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (!root.empty() && shown.size() > root.size() && shown.compare(0, root.size(), root) == 0 &&
            shown[root.size()] == '/') {
            shown = shown.substr(root.size());
            std::replace(shown.begin(), shown.end(), '/', '\\');
        }
        CString note;
        note.Format(u"%s: %s 손상된 파일은 '%s'에 보관하였습니다.", what, done,
                    CString::FromUtf8(shown).GetString());
        m_damagedLists.push_back(note);
    }
}

void CNaviApp::NoteConfigDamage() {
    // A whole file with a value outside its range is no damage: that value is read as its
    // default and nothing is said.
    const std::vector<CNaviConfig::DamagedFile>& damaged = m_config->GetDamagedFiles();
    if (damaged.empty()) return;
    // What was read in its place: the other folder's whole file, or nothing (the defaults).
    CString note;
    if (m_config->GetFileState() == CNaviConfig::FileState::Read)
        note.Format(u"환경설정: '%s'의 설정을 불러왔습니다.", m_config->GetFileRead().GetString());
    else
        note = u"환경설정: 읽을 수 있는 설정이 없어 기본값으로 시작합니다.";
    // Where each damaged file went; one that could not be moved blocks the saves only where the
    // settings are saved.
    for (const CNaviConfig::DamagedFile& file : damaged) {
        CString where;
        if (!file.keptCopy.IsEmpty())
            where.Format(u" 손상된 파일은 '%s'에 보관하였습니다.", file.keptCopy.GetString());
        else if (m_config->BlocksSaving(file))
            where = u" 손상된 파일을 옮길 수 없어 변경 내용은 저장되지 않습니다.";
        else
            where.Format(u" 손상된 파일 '%s'은(는) 옮길 수 없어 그대로 두었습니다.", file.path.GetString());
        note += where;
    }
    m_damagedLists.push_back(note);
}

void CNaviApp::SetStorageLocation() {
    CPositionStore& store = CPositionStore::Instance();
    store.SetBaseFolder(m_config->GetItemPath(u"현재저장위치", -1));
    store.Reload();
    // A folder file with a damaged count: its points are kept, and the user told where the file went.
    for (const CPositionStore::DamagedFolder& d : store.TakeDamagedFolders()) {
        CString note;
        if (!d.keptCopy.IsEmpty())
            note.Format(
                u"등록지점(%s): 읽을 수 있는 %d개를 불러왔습니다. 손상된 파일은 '%s'에 보관하였습니다.",
                d.name.GetString(), d.points, d.keptCopy.GetString());
        else
            note.Format(
                u"등록지점(%s): 읽을 수 있는 %d개를 불러왔습니다. 손상된 파일을 옮길 수 없어 변경 내용은 "
                u"저장되지 않습니다.",
                d.name.GetString(), d.points);
        m_damagedLists.push_back(note);
    }
}

bool CNaviApp::OpenPilotDatabases() {
    struct Database {
        const char16_t* name;
        WORD sortOrders;
    };
    const Database databases[] = {
        {u"Velko900 Pilot1", 4}, {u"Velko900 Pilot2", 3}, {u"Velko900 Pilot3", 2}, {u"Velko900 Pilot4", 2}};
    m_pilotReady = 1;
    for (const Database& d : databases) {
        CEOID oid = 0;
        HANDLE db = CeOpenDatabase(&oid, d.name, 0, 0, nullptr);
        if (db != INVALID_HANDLE_VALUE) {
            CloseHandle(db);
            continue;
        }
        SORTORDERSPEC specs[4];
        for (WORD i = 0; i < d.sortOrders; ++i)
            specs[i] = SORTORDERSPEC{(static_cast<CEPROPID>(i + 1) << 16) | CEVT_I4, 0};
        const CEOID made = CeCreateDatabase(d.name, 0, d.sortOrders, specs);
        // A damaged database was kept aside and made again empty.
        NoteKeptStoreFiles(objectstore::TakeKeptDamagedFiles(), d.name, u"손상되어 새로 만들었습니다.");
        if (made == 0) {
            StopBox(155, MB_OK | MB_ICONEXCLAMATION);
            m_pilotReady = 0;
            return false;
        }
    }
    return true;
}

template <class List> void CNaviApp::LoadList(List& list, const CString& path, const char16_t* item) {
    CBinFile file;
    if (file.Open(path.GetString(), CBinFile::kModeRead) != 0) {
        list.Clear();
        // An empty list from now on; a file that is there but cannot be read is left as it is.
        WriteDeviceFile(path.GetString(), nullptr, 0, false);
        return;
    }
    file.Close();
    list.LoadUserFile(path.GetString());
    if (!list.IsDamaged()) return;
    // Said once, when the main screen is up: which list, what was kept, where the file went.
    CString note;
    if (!list.GetKeptCopy().IsEmpty())
        note.Format(u"%s: 읽을 수 있는 %d개를 불러왔습니다. 손상된 파일은 '%s'에 보관하였습니다.", item,
                    list.GetCount(), list.GetKeptCopy().GetString());
    else
        note.Format(u"%s: 읽을 수 있는 %d개를 불러왔습니다. 손상된 파일을 옮길 수 없어 변경 내용은 저장되지 "
                    u"않습니다.",
                    item, list.GetCount());
    m_damagedLists.push_back(note);
}

void CNaviApp::LoadDeletedSafePoints() {
    CSafePointList::Removed().SetMode(1);
    LoadList(CSafePointList::Removed(), m_config->GetItemPath(u"안전운행지점(지운것)", -1),
             u"안전운행지점(지운것)");
}

void CNaviApp::LoadRecentDestinations() {
    navi::g_recentDestPath = CRecentDestList::FilePath(navi::g_deviceType, *m_config);
    LoadList(CRecentDestList::Instance(), navi::g_recentDestPath, u"최근목적지");
}

void CNaviApp::LoadSafePoints() {
    LoadList(CSafePointList::Added(), m_config->GetItemPath(u"안전운행지점", -1), u"안전운행지점");
}

void CNaviApp::NoteTrailDamage(const CLocusRecorder* trail) {
    if (!trail || !trail->IsDamaged()) return;
    CString note;
    if (!trail->GetKeptCopy().IsEmpty())
        note.Format(u"주행 궤적: 읽을 수 없어 새로 기록합니다. 손상된 파일은 '%s'에 보관하였습니다.",
                    trail->GetKeptCopy().GetString());
    else
        note = u"주행 궤적: 읽을 수 없어 새로 기록합니다. 손상된 파일을 옮길 수 없어 변경 내용은 저장되지 "
               u"않습니다.";
    m_damagedLists.push_back(note);
}

void CNaviApp::TellDamagedLists() {
    if (!m_storageNotes.empty()) {
        CString text;
        for (const CString& note : m_storageNotes)
            text += (text.IsEmpty() ? CString() : CString(u"\n")) + note;
        m_storageNotes.clear();
        NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
    }
    if (m_damagedLists.empty()) return;
    CString text(u"저장된 정보 파일이 손상되었습니다.");
    for (const CString& note : m_damagedLists) text += CString(u"\n") + note;
    m_damagedLists.clear();
    NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
}

void CNaviApp::SetupBluetoothPort() {
    HKEY apps = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBtApplications, 0, KEY_READ, &apps) != ERROR_SUCCESS) return;
    DWORD port = 0;
    bool found = false;
    for (DWORD i = 0; !found; ++i) {
        char16_t name[64] = {};
        DWORD length = 64;
        if (RegEnumKeyExW(apps, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY app = nullptr;
        if (RegOpenKeyExW(apps, name, 0, KEY_READ, &app) != ERROR_SUCCESS) continue; // skipped
        char16_t service[64] = {};
        DWORD size = sizeof service, type = 0;
        if (RegQueryValueExW(app, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(service), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ && std::u16string_view(service) == u"Generic Serial") {
            size = sizeof port;
            found = RegQueryValueExW(app, u"ComPortNumber", nullptr, &type, reinterpret_cast<BYTE*>(&port),
                                     &size) == ERROR_SUCCESS &&
                    type == REG_DWORD;
        }
        RegCloseKey(app);
    }
    RegCloseKey(apps);
    if (!found) return;
    m_btPort = static_cast<std::int32_t>(port);
    if (navi::g_deviceType == 0 || navi::g_deviceType == 1) return;
    CString subKey;
    subKey.Format(u"%s\\%04d", kBtAutoConnect, m_btPort);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    DWORD value = 0, size = sizeof value, type = 0;
    m_savedBtBrowser = disposition == REG_OPENED_EXISTING_KEY &&
                               RegQueryValueExW(key, u"BtBrowserEnabled", nullptr, &type,
                                                reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                               type == REG_DWORD
                           ? static_cast<std::int32_t>(value)
                           : -1;
    const DWORD off = 0;
    RegSetValueExW(key, u"BtBrowserEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);
}

void CNaviApp::RestoreBtBrowserSetting() {
    if (m_btPort == 0 || navi::g_deviceType == 0 || navi::g_deviceType == 1) return;
    CString subKey;
    subKey.Format(u"%s\\%04d", kBtAutoConnect, m_btPort);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.GetString(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    const DWORD value = m_savedBtBrowser == 1 ? 1 : 0;
    RegSetValueExW(key, u"BtBrowserEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(key);
}

bool CNaviApp::StartMainWindow() {
    AddDocTemplate(new CSingleDocTemplate(kMainTemplate, RUNTIME_CLASS(CMainDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CMainView)));
    CCommandLineInfo command;
    ParseCommandLine(command);
    if (!ProcessShellCommand(command)) return false;
    SipShowIM(SIPF_OFF);
    LoadSafePoints();
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    auto* view = frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr;
    auto* doc = view ? dynamic_cast<CMainDoc*>(view->GetDocument()) : nullptr;
    if (!view || !doc) return false;
    doc->SetDataFolder(navi::g_dataFolder);
    // The screen is the program's; the main screen's controls are made under the wait cursor.
    frame->HideTaskbarWindows();
    DoWaitCursor(1);
    view->SetUpSkinnedUi();
    DoWaitCursor(-1);
    if (!view->IsSkinReady()) {
        m_startFailure = "the skin in the program folder (Program Files\\Velko\\res) cannot be used";
        // No menu, no buttons: nothing could be done on such a screen. The skinned box has no
        // skin to draw with, so the system's own box says it.
        AfxMessageBox(kSkinUnusable, MB_OK | MB_ICONSTOP);
        return false;
    }
    // The logo covers the screen from here until the main window takes over.
    CLogoWnd logo;
    if (NaviMainScreen* screen = view->GetMainScreen(); screen && screen->GetRcBuilder())
        logo.SetImage(screen->GetRcBuilder()->LoadImage(u"Logo\\Logo"));
    if (logo.Create(frame)) {
        logo.ShowWindow(SW_SHOW);
        logo.Refresh();
    }
    // A registry that holds lines it cannot read is kept aside now and written again with the rest,
    // as every damaged file is at start, whether or not anything writes the registry later.
    if (!registryfile::KeepDamagedFile())
        m_damagedLists.push_back(
            u"레지스트리: 읽을 수 없는 줄이 있습니다. 손상된 파일을 옮길 수 없어 변경 내용은 "
            u"저장되지 않습니다.");
    SetupBluetoothPort();
    NoteKeptStoreFiles(registryfile::TakeKeptDamagedFiles(), u"레지스트리",
                       u"읽을 수 없는 줄이 있어 읽은 값으로 새로 썼습니다.");
    CInitGpsConfigDlg::RunInitialSetUp(
        view, view->GetMainScreen() ? view->GetMainScreen()->GetRcBuilder() : nullptr,
        [view] {
            view->CreatePositionServices();
            return view->GetPositionWorkers();
        },
        doc->GetVehicleStoredFlag() != 0);
    DoWaitCursor(1);
    CString sound;
    sound.Format(u"%s\\wave\\VelkoStart.wav", navi::g_dataFolder.GetString());
    PlaySoundW(sound.GetString(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT | SND_NOSTOP);
    const bool ok = InitViewFirstTime(*view, *doc);
    if (!ok) {
        if (logo.GetSafeHwnd()) logo.DestroyWindow();
        DoWaitCursor(-1);
        return false;
    }
    DoWaitCursor(-1);
    NoteTrailDamage(view->GetLocus());
    SetViewInitialised(true);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    if (logo.GetSafeHwnd()) logo.DestroyWindow();
    TellDamagedLists();
    return true;
}
