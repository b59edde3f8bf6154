// The main screen's commands: the dispatcher of control names and key functions over the tables
// of MainCommands.h, the return to the last search, and the small view operations the tables use.
#include "app/view/CMainView.h"

#include "app/drive/HighwayMode.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/LockSet.h"
#include "app/view/MainCommands.h"
#include "app/shell/ViewThreads.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/window/AfxControls.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

namespace {

using Commands = CMainCommands<CMainView>;

// The prompts of the zoom keys by their string-table id.
const char16_t* ZoomPromptText(int id) {
    switch (id) {
    case Commands::kZoomInPrompt:
        return u"지도를 확대 합니다.";
    case Commands::kZoomOutPrompt:
        return u"지도를 축소 합니다.";
    default:
        return nullptr;
    }
}

constexpr UINT kOffRouteReason = 147;

// The per-fix work holds route lock entry 1 while it guides; the announcements are reset between
// two fixes. Tries of 10 ms for up to 100 ms; without the lock set (nothing guides) at once.
template <class Work> void BetweenFixes(CLockSet* locks, Work work) {
    // With no lock set the work runs at once and unguarded, since nothing else is guiding.
    if (!locks) {
        work();
        return;
    }
    // Each try waits up to 10 ms for entry 1, so about 100 ms in all; if all ten tries fail, the
    // function returns and the work does not run.
    for (int attempt = 0; attempt < 10; ++attempt)
        if (locks->Lock(1, 10)) {
            work();
            locks->Unlock(1);
            return;
        }
}

} // namespace

void CMainView::ProcessEvent(NaviCommand& cmd) {
    // The command is copied into m_command before dispatch, so the tables and their handlers work
    // on the view's own copy, not on the caller's object.
    m_command = cmd;
    Commands::Dispatch(*this, m_command);
}

void CMainView::RunKeyFunction(short function) {
    // Functions outside the table's range are ignored, and so is any call made while another key
    // function is still running, so a handler cannot start a second key function inside the first.
    if (function < Commands::kFirstKeyFunction || function > Commands::kLastKeyFunction ||
        m_keyFunctionRunning)
        return;
    m_keyFunctionRunning = true;
    // The id stays recorded after the function finishes; only the running flag is cleared.
    m_lastKeyFunction = function;
    Commands::RunKey(*this, function);
    m_keyFunctionRunning = false;
}

void CMainView::ReturnToLastSearch() {
    Commands::ReturnToLast(*this);
}

// ---- what the tables ask of the view ----

int CMainView::CommandMessage(const CString& text, int type) {
    return NaviMessageBox::ShowMessage(text, type);
}

void CMainView::RedrawWholeMap() {
    m_mapWnd.RequestRedraw(1);
}

void CMainView::RefreshMainScreen(int id) {
    if (!m_mapWnd.m_hWnd) return;
    // Ids 1 and 2 take the quick repaint. Any other id redraws just the overlay, on a device
    // context borrowed from the map window and released straight after.
    if (id == 1 || id == 2) {
        m_mapWnd.QuickRepaint();
        return;
    }
    if (CDC* dc = m_mapWnd.GetDC()) {
        RefreshOverlay(dc, 0);
        m_mapWnd.ReleaseDC(dc);
    }
}

void CMainView::RequestExit() {
    if (m_mainScreen) m_mainScreen->RequestExit();
}

void CMainView::ShowTaskbar(bool show) {
    CMainFrame* frame = CMainFrame::Get();
    if (!frame) return;
    if (show)
        frame->ShowTopBar();
    else
        frame->ShowFullScreen();
}

bool CMainView::ZoomStep(int step, int promptId) {
    const int before = m_mapLevel;
    StepLevel(step);
    // StepLevel runs for every step, but only steps 1 and 2 that actually changed the level go on.
    // Any other step, or one that left m_mapLevel as it was, returns false with no prompt shown.
    if ((step != 1 && step != 2) || m_mapLevel == before) return false;
    if (m_mainScreen && m_mainScreen->IsRouteResultPending()) m_mainScreen->SetRouteResultPending(false);
    if (m_highwayMode) m_highwayMode->StartZoomPrompt();
    // The prompt goes in as the argument to "%s", not as the format itself, and ids without a
    // prompt show no text.
    if (const char16_t* prompt = ZoomPromptText(promptId)) SetEventText(u"%s", prompt);
    return true;
}

int CMainView::GetZoomPromptCount() const {
    // Without highway mode the count is zero.
    return m_highwayMode ? m_highwayMode->ZoomPrompt() : 0;
}

void CMainView::SelectRouteResult(int id) {
    m_routeManager.SelectResult(id);
}

void CMainView::ResetMenuIdle() {
    if (m_mainScreen) m_mainScreen->ResetIdleTicks();
}

void CMainView::CloseMainMenu() {
    // The menu is closed only when the screen reports a menu name.
    if (m_mainScreen && !m_mainScreen->GetMenuName().IsEmpty()) m_mainScreen->CloseMenu();
}

void CMainView::SyncGuideSoundFlags() {
    if (!m_guide) return;
    // The flag is changed between two fixes, so the guidance voice never changes mid-fix.
    BetweenFixes(m_lockSet.get(), [this] { m_guide->Voice().SetPedestrian(m_pedestrian.On()); });
}

void CMainView::ResetGuideAnnouncements() {
    if (!m_guide) return;
    BetweenFixes(m_lockSet.get(), [this] { m_guide->ResetAnnouncements(); });
}

bool CMainView::IsTrafficAvailable() const {
    // Either a non-zero broadcast receiver setting or a non-zero traffic valid flag is enough;
    // without a config the answer is false.
    return m_config &&
           (m_config->GetValue(SettingId::BroadcastReceiver) != 0 || m_config->GetTrafficValidFlag() != 0);
}

bool CMainView::IsRerouteAllowed() {
    // Pedestrian mode, or a zero route option 0, forbids rerouting. Otherwise guidance must be
    // running or a research must be in progress.
    if (m_pedestrian.On()) return false;
    if (m_routeManager.GetRouteOption(0) == 0) return false;
    return m_guiding || m_researchRunning.load();
}

bool CMainView::StartManualReroute() {
    if (!m_threads) return false;
    // The message is set before the thread starts. If StartReroute fails it is cleared again, so a
    // failed start leaves no message behind.
    SetRerouteMessage(AfxLoadString(kOffRouteReason));
    if (m_threads->StartReroute([this] { RerouteWorker(); })) return true;
    SetRerouteMessage(CString());
    return false;
}

CString CMainView::GetRerouteMessage() const {
    // The getter returns a copy taken under the same mutex the setter holds, so reader and writer
    // never overlap.
    std::lock_guard<std::mutex> hold(m_rerouteMessageLock);
    return m_rerouteMessage;
}

void CMainView::SetRerouteMessage(const CString& text) {
    std::lock_guard<std::mutex> hold(m_rerouteMessageLock);
    m_rerouteMessage = text;
}

int CMainView::GetSetting(SettingId id) const {
    return m_config ? m_config->GetValue(id) : 0;
}

// ---- commands that only open other screens ----

void CMainView::ShowNotImplemented() {
    CommandMessage(u"구현중 입니다.", NaviMessageBox::kNotice);
    // The main screen comes back only after the notice box has returned.
    RestoreMainScreen();
}
