/*
 * Shows live GPS values and edits the receiver settings in one skinned window with two panels: a
 * values panel and a settings panel. A reader thread hands in records, the link state and the
 * quality through the locked setters. PostRepaint then posts a private message, and WindowProc
 * runs ShowValues on the window's thread to format the values into named labels, the sky view and
 * the quality bar. Taps arrive in ProcessEvent by control name. They switch panels, edit the
 * member copies of five settings, run the receiver search or GPS reset, and forward list commands
 * to the one popup that can be open. ConfirmSettings saves the copies to the configuration and
 * returns to the values panel.
 */
#include "app/gps/CGpsInfoDlg.h"

#include "commondlg/CNaviCommonDlg.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/window/Afx.h"
#include "position/Geometry.h"
#include "position/PositionWorkers.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviImageCtrl.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviComboBox.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviSkyView.h"
#include "skinui/screens/NaviControlTree.h"

#include <algorithm>

namespace {

// Private message that PostRepaint posts and WindowProc answers by refreshing the values on the
// window's own thread.
constexpr UINT kRepaintValues = WM_APP + 0x41;
constexpr const char16_t* kPanels = u"천공도관련패널들";
constexpr const char16_t* kDatumGroup = u"수신좌표계그룹";
constexpr const char16_t* kPortCombo = u"Port설정";
constexpr const char16_t* kSpeedCombo = u"BaudRate설정";
constexpr const char16_t* kSeparateBox = u"별도 GPS 수신기 사용";
constexpr const char16_t* kUnitBox = u"ZARN 수신기 사용";
constexpr const char16_t* kNotFound =
    u"수신기를 찾지 못했습니다.\n다시 자동 찾기를 하시거나\n수동으로 설정하시기 바랍니다.";
constexpr const char16_t* kFound = u"수신기를 찾았습니다.";
constexpr const char16_t* kApplyQuestion = u"변경사항을 적용하시겠습니까?";
// The reception-quality bar.
constexpr RECT kQualityBar{45, 213, 195, 234};

// The static flag registers the 240x320 popup template at most once per process, however often the
// window is opened.
void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplateInfo info;
    info.rect = RECT{0, 0, 240, 320};
    info.style = WS_POPUP | WS_VISIBLE;
    AfxRegisterDialogTemplate(CGpsInfoDlg::kTemplateId, info);
    registered = true;
}

// Compares the command's target with a control name, which is how ProcessEvent tells taps apart.
bool Is(const NaviCommand& cmd, const char16_t* name) {
    return cmd.target == CString(name);
}

} // namespace

CGpsInfoDlg::CGpsInfoDlg(CNaviConfig* config)
    : NaviDialog(kTemplateId, nullptr, nullptr), m_config(config ? config : CNaviConfig::GetInstance()) {}

CGpsInfoDlg::~CGpsInfoDlg() {
    Close();
}

// ---- texts ----

CString CGpsInfoDlg::SpeedText(int speedTenths) {
    CString text;
    if (speedTenths < 0)
        text = u"0km/h";
    else
        text.Format(u"%dkm/h", speedTenths / 10);
    return text;
}

CString CGpsInfoDlg::AltitudeText(int altitudeTenths) {
    CString text;
    if (altitudeTenths < 0)
        text = u"0m";
    else
        text.Format(u"%dm", altitudeTenths / 10);
    return text;
}

CString CGpsInfoDlg::TimeText(int utcHour, int minute, int second) {
    CString text;
    // Shifts the UTC hour by nine, wrapping at 24: hour 20 gives (20 + 24 + 9) % 24 = 5, and the
    // extra 24 keeps a negative remainder positive (hour -1 gives 8). Minutes and seconds pass
    // through unchanged.
    text.Format(u"%02d:%02d:%02d", ((utcHour % 24) + 24 + 9) % 24, minute, second);
    return text;
}

namespace {

// Degrees, minutes, seconds and hundredths; all 0 when the degrees are 0 (no fix).
bool Split(std::int32_t value, int& d, int& m, int& s, int& f) {
    d = m = s = f = 0;
    SplitDegMinSec(value, 2, &d, &m, &s, &f);
    if (d == 0) m = s = f = 0;
    return d != 0;
}

} // namespace

CString CGpsInfoDlg::LongitudeText(std::int32_t value) {
    int d, m, s, f;
    Split(value, d, m, s, f);
    CString text;
    text.Format(u"동경 %03d:%02d:%02d.%02d", d, m, s, f);
    return text;
}

CString CGpsInfoDlg::LatitudeText(std::int32_t value) {
    int d, m, s, f;
    Split(value, d, m, s, f);
    CString text;
    text.Format(u"북위 %02d:%02d:%02d.%02d", d, m, s, f);
    return text;
}

CString CGpsInfoDlg::LinkStateText(int state) {
    // Each known state maps to a string resource; an unknown state shows an empty status line.
    switch (state) {
    case kPortFailed:
        return AfxLoadString(159);
    case kPortOpen:
        return AfxLoadString(160);
    case kNoReceiver:
        return AfxLoadString(61209);
    case kReceiving:
        return AfxLoadString(208);
    default:
        return CString();
    }
}

// ---- the reader's side ----

void CGpsInfoDlg::PostRepaint() {
    const HWND window = m_window.load();
    // The exchange lets only one repaint message wait at a time, however fast the reader sends.
    // Nothing is posted while the settings panel is up or once Close has cleared the window
    // handle.
    if (!m_settingsShown && window && !m_repaintPosted.exchange(true))
        ::PostMessageW(window, kRepaintValues, 0, 0);
}

void CGpsInfoDlg::SetGpsData(const GpsSatRecord& satellites, const GpsPosRecord& fix) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_satellites = satellites;
        m_fix = fix;
    }
    PostRepaint();
}

void CGpsInfoDlg::SetLinkState(int state) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_linkState = state;
    }
    PostRepaint();
}

// The new quality is not posted on its own; the bar takes it the next time ShowValues runs after
// data or a link-state change. For example, 150 is stored as 100.
void CGpsInfoDlg::SetSignalQuality(int quality) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quality = std::clamp(quality, 0, 100);
}

int CGpsInfoDlg::GetLinkState() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linkState;
}

int CGpsInfoDlg::GetSignalQuality() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quality;
}

// ---- window ----

bool CGpsInfoDlg::Open(CWnd* parent) {
    // A second Open on an open window changes nothing and reports success.
    if (m_open) return true;
    RegisterTemplate();
    m_parentWnd = parent;
    m_mainWnd = parent;
    m_settingsShown = false;
    m_changed = false;
    m_taps = 0;
    // The gesture count, the settings flag and the changed flag are reset before creation, so each
    // opening starts on the values panel with no pending edits.
    if (!Create(kTemplateId, parent)) return false;
    m_open = true;
    // Fills the labels right away instead of waiting for the reader's next record.
    ShowValues();
    return true;
}

BOOL CGpsInfoDlg::OnInitDialog() {
    NaviDialog::OnInitDialog();
    InitSkin(this);
    // Published for the reader's threads, which post their repaint requests to this handle.
    m_window = GetSafeHwnd();
    NaviRcBuilder* builder = GetRcBuilder();
    // The sky view and the quality bar exist only when both a resource builder and a panel are
    // present; every later use checks them for null.
    if (builder && m_panel) {
        m_skyView = new NaviSkyView();
        m_skyView->AssignName(u"SkyView");
        m_skyView->LoadImages(builder);
        builder->SetImageGroup(u"SkyView");
        m_qualityBar = builder->CreateImageCtrl(u"수신감도", true, false, kQualityBar.left, kQualityBar.top,
                                                kQualityBar.right - kQualityBar.left,
                                                kQualityBar.bottom - kQualityBar.top);
    }
    // The controls take their values as the common dialog's listeners do theirs: on "DIALOG" 2020.
    NaviCommand built;
    built.target = kTargetDialog;
    built.control = GetPanelName();
    built.id = kCmdDialogBuilt;
    // Routed through ProcessEvent, where the dialog-built command runs LoadControls to set the
    // settings controls from the configuration.
    ProcessEvent(built);
    return TRUE;
}

void CGpsInfoDlg::Close() {
    // The handle is cleared first so that a reader thread stops posting to a window that is being
    // destroyed.
    m_window = nullptr;
    // Ends a popup that is still open, so OpenPopup's modal loop returns before the panel goes
    // away.
    if (m_popup) m_popup->Close();
    delete m_skyView;
    m_skyView = nullptr;
    delete m_qualityBar;
    m_qualityBar = nullptr;
    DeletePanel();
    if (GetSafeHwnd()) DestroyWindow();
    m_open = false;
    m_settingsShown = false;
}

void CGpsInfoDlg::CloseBySelf() {
    Close();
    if (m_onClosed) m_onClosed();
}

void CGpsInfoDlg::ShowValues() {
    // Cleared before the snapshot, so a record that arrives while the labels are being filled
    // posts a new repaint instead of being lost.
    m_repaintPosted = false;
    GpsSatRecord satellites;
    GpsPosRecord fix;
    int link, quality;
    {
        // Copies everything under the lock and formats outside it, so the reader is never held up
        // by the label updates.
        std::lock_guard<std::mutex> lock(m_mutex);
        satellites = m_satellites;
        fix = m_fix;
        link = m_linkState;
        quality = m_quality;
    }
    // The speed field is unsigned in the record; a value past the signed range reads negative.
    SendToPanel(u"속도", kCmdSetLabelText, 0, SpeedText(static_cast<std::int16_t>(fix.speed)));
    SendToPanel(u"고도", kCmdSetLabelText, 0, AltitudeText(fix.altitude));
    SendToPanel(u"시간", kCmdSetLabelText, 0, TimeText(fix.hour, fix.minute, fix.second));
    CString hdop;
    hdop.Format(u"%.1f", fix.hdop);
    SendToPanel(u"HDOP", kCmdSetLabelText, 0, hdop);
    SendToPanel(u"동경", kCmdSetLabelText, 0, LongitudeText(fix.longitude));
    SendToPanel(u"북위", kCmdSetLabelText, 0, LatitudeText(fix.latitude));
    int d, m, s, f;
    // A fix needs nonzero degrees in both longitude and latitude; when longitude fails, latitude
    // is not split at all. Without a fix the sky view is hidden and keeps its old satellites.
    const bool located = Split(fix.longitude, d, m, s, f) && Split(fix.latitude, d, m, s, f);
    if (m_skyView) {
        m_skyView->SetVisible(located);
        if (located) m_skyView->SetSatellites(satellites);
    }
    if (m_qualityBar) m_qualityBar->SetValue(quality);
    SendToPanel(u"시리얼포트상태", kCmdSetLabelText, 0, LinkStateText(link));
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGpsInfoDlg::OnPaint() {
    CPaintDC dc(this);
    const RECT rect = GetPanelRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An empty or inverted panel rectangle paints nothing.
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    ::SetViewportOrgEx(memory.GetSafeHdc(), -rect.left, -rect.top, nullptr);
    Draw(&memory);
    // The sky view and the quality bar belong to the values panel and are left out while the
    // settings panel shows.
    if (!m_settingsShown) {
        if (m_skyView) m_skyView->Draw(&memory);
        if (m_qualityBar) m_qualityBar->Draw(&memory);
    }
    ::SetViewportOrgEx(memory.GetSafeHdc(), 0, 0, nullptr);
    canvas.Blit(&dc, &memory);
    canvas.Release(&memory);
}

LRESULT CGpsInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRepaintValues) {
        // A message that was already queued when the settings panel opened only clears the flag,
        // so later data can post again. ConfirmSettings redraws the values itself on return.
        if (!m_settingsShown)
            ShowValues();
        else
            m_repaintPosted = false;
        return 0;
    }
    return NaviDialog::WindowProc(message, wParam, lParam);
}

bool CGpsInfoDlg::CountGestureTap(POINT p) {
    // While the settings panel shows, taps are ignored and the count is kept.
    if (m_settingsShown) return false;
    const bool inside = p.x >= kGestureSquare.left && p.x <= kGestureSquare.right &&
                        p.y >= kGestureSquare.top && p.y <= kGestureSquare.bottom;
    if (!inside) {
        m_taps = 0;
        return false;
    }
    // Only consecutive taps inside the square count; one tap outside starts over. The fifth sets
    // the request that the reader takes, tells the workers and closes the window.
    if (++m_taps < kGestureTaps) return false;
    m_taps = 0;
    m_memoryRequest = true;
    if (m_workers) m_workers->RequestMemoryFigures();
    CloseBySelf();
    return true;
}

void CGpsInfoDlg::OnLButtonUp(UINT flags, CPoint point) {
    // The window covers the screen from its corner: client points are screen points.
    const RECT r = GetPanelRect();
    const POINT screen{point.x + r.left, point.y + r.top};
    NaviDialog::OnLButtonUp(flags, point);
    // The open flag is read after the base handler, so no tap is counted on a window that is no
    // longer open.
    if (m_open) CountGestureTap(screen);
}

// ---- settings ----

void CGpsInfoDlg::LoadControls() {
    // Copies the five settings into the members and the controls. UpdatePortChoices then sends -2
    // or -1 to both combos after their selections.
    if (!m_config) return;
    m_datum = m_config->GetValue(SettingId::NoDatumShift);
    m_port = m_config->GetValue(SettingId::GpsPort);
    m_speed = m_config->GetValue(SettingId::GpsSpeed);
    m_separate = m_config->GetValue(SettingId::SeparateGps);
    m_unit = m_config->GetValue(SettingId::BroadcastReceiver);
    SendToPanel(kDatumGroup, kCmdSelect, m_datum);
    SendToPanel(kPortCombo, kCmdSelect, m_port);
    SendToPanel(kSpeedCombo, kCmdSelect, m_speed);
    SendToPanel(kSeparateBox, kCmdSelect, m_separate);
    SendToPanel(kUnitBox, kCmdSelect, m_unit);
    UpdatePortChoices();
}

void CGpsInfoDlg::SaveSettings() {
    if (!m_config) return;
    m_config->SetValue(SettingId::NoDatumShift, m_datum);
    m_config->SetValue(SettingId::GpsPort, m_port);
    m_config->SetValue(SettingId::GpsSpeed, m_speed);
    m_config->SetValue(SettingId::SeparateGps, m_separate);
    m_config->SetValue(SettingId::BroadcastReceiver, m_unit);
    // Each member is written back before a single save of the configuration.
    m_config->SaveSettings(-1);
}

void CGpsInfoDlg::UpdatePortChoices() {
    // The unit alone uses its fixed port: no port or speed to choose.
    const int value = m_unit && !m_separate ? -2 : -1;
    SendToPanel(kPortCombo, kCmdSelect, value);
    SendToPanel(kSpeedCombo, kCmdSelect, value);
}

void CGpsInfoDlg::SearchReceivers() {
    std::uint8_t unitFound = 0, both = 0;
    int port = 0, code = 0;
    bool found = false;
    {
        // The wait cursor lasts only for the search itself, not for the message boxes.
        CWaitCursor wait;
        found = m_workers && m_workers->FindReceivers(unitFound, both, port, code);
    }
    // On failure the members and controls keep their values and nothing is marked changed.
    if (!found) {
        NaviMessageBox::ShowMessage(kNotFound, NaviMessageBox::kNotice);
        return;
    }
    // The datum choice goes back to 0. The found port, speed code and receiver flags fill the
    // controls and are marked changed, so confirming asks whether to apply them.
    m_datum = 0;
    m_port = port;
    m_speed = code;
    m_separate = both ? 1 : 0;
    m_unit = unitFound ? 1 : 0;
    SendToPanel(kDatumGroup, kCmdSelect, m_datum);
    SendToPanel(kPortCombo, kCmdSelect, m_port);
    SendToPanel(kSpeedCombo, kCmdSelect, m_speed);
    SendToPanel(kSeparateBox, kCmdSelect, m_separate);
    SendToPanel(kUnitBox, kCmdSelect, m_unit);
    UpdatePortChoices();
    m_changed = true;
    NaviMessageBox::ShowMessage(kFound, NaviMessageBox::kNotice);
}

void CGpsInfoDlg::ResetGps() {
    // In unit mode a notice replaces the reset. Otherwise the flag is set for TakeGpsResetRequest
    // and the workers are asked directly as well.
    if (m_unitMode) {
        NaviMessageBox::ShowMessage(AfxLoadString(192), NaviMessageBox::kNotice);
        return;
    }
    m_resetRequest = true;
    if (m_workers) m_workers->RequestGpsReset();
}

void CGpsInfoDlg::ConfirmSettings() {
    // Only changed settings are offered, and only a Yes saves them and runs the apply handler.
    // LoadControls then reloads the configuration, which discards unsaved edits from the controls.
    if (m_changed &&
        NaviMessageBox::ShowMessage(kApplyQuestion, NaviMessageBox::kQuestion) == NaviMessageBox::kYes) {
        SaveSettings();
        if (m_onApply) m_onApply();
    }
    m_changed = false;
    LoadControls();
    SendToPanel(kPanels, kCmdSelect, 0);
    m_settingsShown = false;
    // Values skipped while the settings panel showed are drawn now.
    ShowValues();
}

void CGpsInfoDlg::OpenPopup(std::uint32_t comboHandle) {
    NaviComboBox* combo = NaviComboBox::FromHandle(comboHandle);
    // Only one popup at a time, and none when the unit is used alone, since port and speed then
    // cannot be chosen.
    if (!combo || m_popup || (m_unit && !m_separate)) return;
    CNaviCommonDlg popup(this);
    popup.SetRcBuilder(GetRcBuilder());
    popup.SetPanelName(combo->Name());
    popup.SetPopupDlgType(true);
    popup.SetNaviListener(combo);
    // The popup lives on this stack frame; m_popup points at it only while DoModal runs, and Close
    // uses that pointer to end it early.
    m_popup = &popup;
    popup.DoModal();
    m_popup = nullptr;
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGpsInfoDlg::ProcessEvent(NaviCommand& cmd) {
    // Commands addressed to the dialog itself are handled here only when they announce that the
    // controls are built.
    if (cmd.target == kTargetDialog) {
        if (cmd.id == kCmdDialogBuilt) LoadControls();
        return;
    }
    switch (cmd.id) {
    case kCmdComboTapped:
        OpenPopup(static_cast<std::uint32_t>(cmd.param1));
        return;
    case kCmdComboDone:
        if (m_popup) m_popup->Close();
        return;
    case kCmdSelect:
    case kCmdAddRow:
    case kCmdPageList:
        // Meant for an open popup list; with none open they have nowhere to go.
        if (m_popup) {
            NaviCommand toPopup = cmd;
            // The popup receives the command addressed to it as a dialog.
            toPopup.target = kTargetDialog;
            m_popup->ProcessCommand(toPopup);
        }
        return;
    case kCmdScrollStep:
        if (GetSafeHwnd()) Invalidate(FALSE);
        return;
    case kCmdTapped:
        break;
    default:
        return;
    }
    // "재설정" opens the settings panel with nothing marked changed. "확인" closes the window, while
    // the spaced "확 인" confirms the settings instead.
    if (Is(cmd, u"재설정")) {
        SendToPanel(kPanels, kCmdSelect, 1);
        m_settingsShown = true;
        m_changed = false;
    } else if (Is(cmd, u"확인")) {
        CloseBySelf();
        return;
    } else if (Is(cmd, u"초기화")) {
        ResetGps();
    } else if (Is(cmd, u"확 인")) {
        ConfirmSettings();
    } else if (Is(cmd, kDatumGroup)) {
        m_changed = true;
        m_datum = cmd.param1;
    } else if (Is(cmd, kPortCombo)) {
        m_changed = true;
        m_port = cmd.param1;
    } else if (Is(cmd, kSpeedCombo)) {
        m_changed = true;
        m_speed = cmd.param1;
    } else if (Is(cmd, kSeparateBox)) {
        m_changed = true;
        m_separate = cmd.param1 != 0;
        UpdatePortChoices();
    } else if (Is(cmd, kUnitBox)) {
        m_changed = true;
        m_unit = cmd.param1 != 0;
        // Turning the unit off also clears separate GPS and its check box, since separate is only
        // kept together with the unit.
        if (m_separate && !m_unit) {
            m_separate = 0;
            SendToPanel(kSeparateBox, kCmdSelect, 0);
        }
        UpdatePortChoices();
    } else if (Is(cmd, u"수신기자동찾기")) {
        SearchReceivers();
    }
    if (GetSafeHwnd()) Invalidate(FALSE);
}

CString CGpsInfoDlg::ShownText(const char16_t* control) const {
    CString text;
    if (!m_panel) return text;
    // Looks through every control; when several labels share the name, the last one visited wins.
    WalkControls(m_panel, [&](const CString&, NaviControl* c) {
        if (auto* label = dynamic_cast<NaviLabel*>(c); label && label->GetName() == CString(control))
            text = label->GetText();
    });
    return text;
}
