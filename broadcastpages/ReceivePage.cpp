/*
 * Shows the receiver's connection state, receive rate, frequency and version, refreshed by a timer
 * while the tab is active, and offers manual tuning and a reset of the received broadcast data.
 * The scanner keeps one flat frequency list over all regions: region r runs from GetNumOfFreq(r -
 * 1) up to GetNumOfFreq(r). A manual tune sets m_pending and m_tuning and disables the tuning
 * controls until RefreshStatus sees the receiver report that frequency, or the connection drops.
 * The region and frequency index are restored from and stored to the sheet storage.
 */
#include "broadcastpages/ReceivePage.h"

#include "broadcast/DARC.h"
#include "broadcast/FreqScanner.h"
#include "broadcast/Markup.h"
#include "broadcast/ShortText.h"
#include "broadcast/Stock.h"
#include "broadcast/Traffic.h"
#include "broadcast/Weather.h"
#include "platform/base/Text.h"

#include "broadcastpages/SheetStorage.h"

#include <mutex>

IMPLEMENT_DYNCREATE(CReceivePage, CPropertyPage)

namespace {

// One id shared by every static label; the code never looks any of them up.
constexpr int kLabel = 0xFFFF;

void RegisterReceiveTemplate() {
    // The constructor registers the template for every page object, but the template is built only
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplateInfo t;
        t.rect = RECT{0, 0, 240, 268};
        t.style = WS_CHILD | DS_CONTROL;
        t.title = u"상태";
        const DWORD v = WS_VISIBLE;
        const DWORD field = v | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
        // The tuning controls start switched off: they come on once the receiver has been heard.
        const DWORD box = v | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED;
        t.items = {
            {kLabel, WC_STATIC, RECT{8, 12, 84, 28}, v, u"연결상태"},
            {static_cast<int>(CReceivePage::IDC_STATUS), WC_EDIT, RECT{86, 8, 232, 30}, field, u""},
            {kLabel, WC_STATIC, RECT{8, 38, 84, 54}, v, u"수신율"},
            {static_cast<int>(CReceivePage::IDC_RATE), WC_EDIT, RECT{86, 34, 232, 56}, field, u""},
            {kLabel, WC_STATIC, RECT{8, 64, 84, 80}, v, u"주파수"},
            {static_cast<int>(CReceivePage::IDC_FREQUENCY), WC_EDIT, RECT{86, 60, 232, 82}, field, u""},
            {kLabel, WC_STATIC, RECT{8, 90, 84, 106}, v, u"수신기버전"},
            {static_cast<int>(CReceivePage::IDC_VERSION), WC_EDIT, RECT{86, 86, 232, 108}, field, u""},
            {kLabel, WC_STATIC, RECT{8, 118, 232, 134}, v, u"주파수 수동 설정"},
            {kLabel, WC_STATIC, RECT{12, 140, 62, 156}, v, u"지   역"},
            {static_cast<int>(CReceivePage::IDC_COMBO_REGION), WC_COMBOBOX, RECT{64, 136, 168, 136 + 120},
             box, u""},
            {kLabel, WC_STATIC, RECT{12, 172, 62, 188}, v, u"주파수"},
            {static_cast<int>(CReceivePage::IDC_COMBO_FREQUENCY), WC_COMBOBOX, RECT{64, 168, 168, 168 + 100},
             box, u""},
            {static_cast<int>(CReceivePage::IDC_BUTTON_SET), WC_BUTTON, RECT{176, 150, 228, 178},
             v | WS_TABSTOP | WS_DISABLED, u"설정"},
            {static_cast<int>(CReceivePage::IDC_BUTTON_ERASE), WC_BUTTON, RECT{50, 214, 190, 242},
             v | WS_TABSTOP, u"ZARN 정보 초기화"},
        };
        AfxRegisterDialogTemplate(CReceivePage::IDD, t);
    });
}

std::u16string RegionName(int region) {
    // The scanner writes the name as CP949 bytes; the zeroed buffer gives an empty name if nothing
    // is written.
    char name[256] = {};
    CFreqScanner::instance()->GetLocalName(region, name, static_cast<int>(sizeof name));
    return Cp949ToUtf16(name);
}

} // namespace

void CReceivePage::RegisterTemplate() {
    RegisterReceiveTemplate();
}

CReceivePage::CReceivePage() : CPropertyPage(IDD) {
    RegisterTemplate();
}

CString CReceivePage::FrequencyText(int code, bool blank) {
    CString text;
    // The code counts tenths of a MHz above 84.4: code 12 gives (12 + 844) * 0.1, so "85.6 MHz"
    // with blank and "85.6MHz" without.
    text.Format(blank ? u"%3.1f MHz" : u"%3.1fMHz", (code + 844) * 0.1);
    return text;
}

void CReceivePage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_COMBO_FREQUENCY, m_freqBox);
    DDX_Control(dx, IDC_COMBO_REGION, m_regionBox);
}

// Region 0 starts the flat list. For example, if region 0 ends at 5 and region 1 at 9, region 1
// shows flat entries 5 to 8 as box indexes 0 to 3.
int CReceivePage::RegionStart(int region) {
    return region <= 0 ? 0 : CFreqScanner::instance()->GetNumOfFreq(region - 1);
}

void CReceivePage::FillFrequencies(int region, int select) {
    m_freqBox.ResetContent();
    CFreqScanner* scanner = CFreqScanner::instance();
    const int start = RegionStart(region);
    const int end = scanner->GetNumOfFreq(region);
    for (int i = start; i < end; ++i) m_freqBox.AddString(FrequencyText(scanner->GetFreq(i), true));
    if (m_freqBox.GetCount() > 0)
        m_freqBox.SetCurSel(select >= 0 && select < m_freqBox.GetCount() ? select : 0);
}

BOOL CReceivePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CFreqScanner* scanner = CFreqScanner::instance();
    const int regions = scanner->GetLocalNum();
    for (int r = 0; r < regions; ++r) m_regionBox.AddString(RegionName(r).c_str());
    int region = 0, frequency = 0, third = 0;
    if (CSheetStorage::instance()->RestoreReceivePage(region, frequency, third)) {
        m_region = region;
        m_freqIndex = frequency;
        m_third = third;
    }
    // The box starts on the first "서울" region; the stored region is kept but not applied.
    int seoul = -1;
    for (int r = 0; r < regions && seoul < 0; ++r)
        if (RegionName(r).rfind(u"서울", 0) == 0) seoul = r;
    if (seoul < 0) {
        MessageBox(u"에러 : 서울 지역이 없습니다.", u"", MB_OK | MB_ICONERROR);
    } else {
        m_regionBox.SetCurSel(seoul);
        // The restored frequency index is tried against the Seoul list and falls back to 0 when it
        // is out of range.
        FillFrequencies(seoul, m_freqIndex);
    }
    CString version;
    if (CDARC::instance()->GetVersionString(version)) SetDlgItemText(IDC_VERSION, version);
    return TRUE;
}

BOOL CReceivePage::OnSetActive() {
    // Refreshes at once so the tab never shows stale fields until the first tick.
    RefreshStatus();
    SetTimer(kTimer, kTimerMs);
    return CPropertyPage::OnSetActive();
}

BOOL CReceivePage::OnKillActive() {
    KillTimer(kTimer);
    return CPropertyPage::OnKillActive();
}

void CReceivePage::OnTimer(UINT_PTR id) {
    if (id != kTimer) {
        CPropertyPage::OnTimer(id);
        return;
    }
    // After OnSheetDestroy has set m_closing, ticks no longer touch the controls.
    if (!m_closing) RefreshStatus();
}

BOOL CReceivePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_COMBO_REGION && code == CBN_SELCHANGE) {
        OnSelChangeRegion();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_BUTTON_SET) {
        OnButtonSet();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_BUTTON_ERASE) {
        OnButtonErase();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CReceivePage::OnSelChangeRegion() {
    const int region = m_regionBox.GetCurSel();
    if (region >= 0) FillFrequencies(region, 0);
}

void CReceivePage::EnableTuning(BOOL enable) {
    for (UINT id : {IDC_COMBO_REGION, IDC_COMBO_FREQUENCY, IDC_BUTTON_SET})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enable);
}

void CReceivePage::OnButtonSet() {
    CFreqScanner* scanner = CFreqScanner::instance();
    const int region = m_regionBox.GetCurSel();
    const int index = m_freqBox.GetCurSel();
    // Nothing chosen, or a place outside the frequency list: there is nothing to tune.
    const int regions = scanner->GetLocalNum();
    if (region < 0 || index < 0 || region >= regions) return;
    // The box index is turned into a flat index by adding the region's start.
    const int flat = RegionStart(region) + index;
    if (flat >= scanner->GetNumOfFreq(region) || flat >= scanner->GetNumOfFreq(regions - 1)) return;
    if (MessageBox(u"주파수를 변경하시겠습니까?", u"", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_region = region;
    m_freqIndex = index;
    const int code = scanner->GetFreq(flat);
    scanner->SetNewFreq(code);
    // The code is kept in the same form that GetReceiveRate reports, so RefreshStatus can compare
    // the two directly.
    m_pending = code;
    EnableTuning(FALSE);
    m_tuning = 1;
}

void CReceivePage::OnButtonErase() {
    // The sheet cannot be closed while the question is open.
    CWnd* sheet = GetParent();
    const bool hadSystemMenu = sheet && (sheet->GetStyle() & WS_SYSMENU);
    if (hadSystemMenu) sheet->ModifyStyle(WS_SYSMENU, 0);
    if (MessageBox(u"ZARN 정보를 초기화하시겠습니까?", u"", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        BeginWaitCursor();
        CStock::instance()->reset();
        CTraffic::instance()->reset();
        CShortText::instance()->externalReset();
        CMarkup::instance()->externalReset();
        CWeather::instance()->reset(0);
        EndWaitCursor();
    }
    // The system menu is restored only if it was there before and the sheet window still exists.
    if (hadSystemMenu && sheet->m_hWnd) sheet->ModifyStyle(0, WS_SYSMENU);
}

void CReceivePage::RefreshStatus() {
    CDARC* darc = CDARC::instance();
    int connected = 0;
    // If the state cannot be read, the last status text is shown again and nothing else changes.
    if (!darc->IsDARCConnected(connected)) {
        SetDlgItemText(IDC_STATUS, m_status);
        return;
    }
    if (!connected) {
        m_status = u"OFF";
        EnableTuning(FALSE);
        // A tuning that was never confirmed ends with the connection.
        m_pending = -1;
        m_tuning = 0;
        for (UINT id : {IDC_RATE, IDC_FREQUENCY, IDC_VERSION}) SetDlgItemText(static_cast<int>(id), u"");
    } else {
        m_status = u"ON";
        if (!m_tuning)
            if (CWnd* set = GetDlgItem(IDC_BUTTON_SET)) set->EnableWindow(TRUE);
        unsigned char rate = 0, frequency = 0;
        if (darc->GetReceiveRate(rate, frequency)) {
            m_rate = rate;
            m_freq = frequency;
            m_packets = darc->GetPacketNum();
            CString text;
            text.Format(u"%d%% (%d)", static_cast<int>(rate), m_packets);
            SetDlgItemText(IDC_RATE, text);
            SetDlgItemText(IDC_FREQUENCY, FrequencyText(frequency, false));
            // While no tune is waiting, the controls follow the connection. A waiting tune keeps
            // them off until the receiver reports the pending code; for example, after choosing
            // code 12 they return once 85.6MHz is reported.
            if (!m_tuning) {
                EnableTuning(TRUE);
            } else if (frequency == m_pending) {
                EnableTuning(TRUE);
                m_tuning = 0;
                m_pending = -1;
            }
        }
        CString version;
        if (darc->GetVersionString(version)) SetDlgItemText(IDC_VERSION, version);
    }
    // These texts override ON or OFF and stay in m_status, so they are shown again if the next
    // state read fails.
    if (CFreqScanner::instance()->IsScanMode()) m_status = u"자동 찾기 중";
    if (m_regionBox.m_hWnd && !m_regionBox.IsWindowEnabled() && m_tuning) m_status = u"주파수 설정 중";
    SetDlgItemText(IDC_STATUS, m_status);
}

void CReceivePage::OnSheetDestroy() {
    m_closing = 1;
    // Stores the chosen region and box index; the third value is always stored as 0.
    CSheetStorage::instance()->StoreReceivePage(m_region, m_freqIndex, 0);
}
