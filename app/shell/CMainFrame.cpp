#include "app/shell/CMainFrame.h"

#include "app/shell/AppValues.h"
#include "commondlg/NaviMessageBox.h"
#include "base/InputPanel.h"
#include "config/NaviConfig.h"
#include "platform/window/Shell.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

CMainFrame* g_frame = nullptr;

// What the window scan found (process-wide: the shell's windows outlive the frame).
HWND g_taskbar = nullptr;
HWND g_menuBar = nullptr;
HWND g_inputButton = nullptr;
bool g_menuBarSeen = false;
bool g_buttonSeen = false;

// The program's own pop-ups (its dialogs, message boxes and their pop-ups) are owned by the frame,
// directly or through another of them; another program's windows are not.
bool OwnedBy(HWND owner, HWND hwnd) {
    for (int depth = 0; hwnd && depth < 16; ++depth) {
        hwnd = ::GetWindow(hwnd, GW_OWNER);
        if (hwnd == owner) return true;
    }
    return false;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

BOOL ScanOne(HWND hwnd, LPARAM) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return TRUE;
    if (Same(r, RECT{204, 295, 240, 319})) {
        ShowWindow(hwnd, SW_HIDE);
        g_inputButton = hwnd;
        g_buttonSeen = true;
    } else if (Same(r, RECT{0, 0, 240, 26})) {
        ShowWindow(hwnd, SW_HIDE);
        g_taskbar = hwnd;
    } else if (Same(r, RECT{-1, 294, 241, 320})) {
        g_menuBar = hwnd;
        g_menuBarSeen = true;
    }
    if (g_menuBarSeen && g_buttonSeen) {
        g_menuBarSeen = g_buttonSeen = false;
        return FALSE;
    }
    return TRUE;
}

UINT BroadcastMessage() {
    static const UINT message = RegisterWindowMessageW(u"DOVADEDAD_BRODCAST_MESSAGE");
    return message;
}

} // namespace

CMainFrame::CMainFrame() {
    g_frame = this;
}

CMainFrame::~CMainFrame() {
    if (g_frame == this) g_frame = nullptr;
}

CMainFrame* CMainFrame::Get() {
    return g_frame;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    return CFrameWnd::OnCreate(cs) == -1 ? -1 : 0;
}

void CMainFrame::ScanWindows() {
    EnumWindows(ScanOne, 0);
}

void CMainFrame::HideTaskbarWindows() {
    ScanWindows();
    m_shrunk = false;
}

void CMainFrame::HideOtherWindows(bool relayout) {
    ScanWindows();
    if (!relayout || !m_hWnd) return;
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    if (m_topBarShown)
        MoveWindow(r.left, kTopBarHeight, r.right - r.left, 320 - kTopBarHeight);
    else
        MoveWindow(r.left, 0, r.right - r.left, 320);
}

void CMainFrame::ShowFullScreen() {
    if (g_taskbar) ::ShowWindow(g_taskbar, SW_HIDE);
    m_topBarShown = false;
    if (m_hWnd) {
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        MoveWindow(r.left, 0, r.right - r.left, 320);
    }
    m_shrunk = false;
}

void CMainFrame::ShowTopBar() {
    if (g_taskbar) ::ShowWindow(g_taskbar, SW_SHOW);
    if (m_hWnd) {
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        MoveWindow(r.left, kTopBarHeight, r.right - r.left, 320 - kTopBarHeight);
    }
    m_shrunk = true;
}

void CMainFrame::HideInputButton() {
    if (g_inputButton) ::ShowWindow(g_inputButton, SW_HIDE);
}

void CMainFrame::OnClose() {
    if (m_closing) return;
    // Closed inside a simulated drive: the drive stops and the close comes again once its loop
    // has unwound, so the view is not destroyed under it.
    if (auto* view = dynamic_cast<IFrameView*>(GetActiveView()); view && view->DeferExitDuringDrive()) return;
    m_closing = true;
    CWaitCursor wait;
    // Closing by the host (window closed, quit, a signal) stops the workers as the exit menu
    // does, before the view goes; the view's shutdown runs once whatever the path.
    if (auto* view = dynamic_cast<IFrameView*>(GetActiveView())) {
        view->ShutdownDevices();
        // The trail is saved as the program ends: a save that failed is said before it goes.
        if (view->TrailSaveFailed())
            NaviMessageBox::ShowMessage(u"주행 궤적을 저장하지 못했습니다. 저장 공간을 확인해 주십시오.",
                                        NaviMessageBox::kNotice);
    }
    if (GetActiveView()) {
        m_topBarShown = false;
        if (g_menuBar) ::ShowWindow(g_menuBar, SW_SHOW);
        if (g_taskbar) ::ShowWindow(g_taskbar, SW_SHOW);
    }
    CFrameWnd::OnClose();
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CFrameWnd::OnActivate(state, other, minimized);
    SHSipPreference(m_hWnd, SIP_FORCEDOWN);
    const WORD how = LOWORD(state);
    if (m_shrunk && (how == WA_ACTIVE || how == WA_CLICKACTIVE)) {
        MoveSipToScreenBottom();
        ShowFullScreen();
    } else if (!m_shrunk && how == WA_INACTIVE) {
        const HWND to = other ? other->m_hWnd : nullptr;
        if (to != m_hWnd && !(to && (::IsChild(m_hWnd, to) || OwnedBy(m_hWnd, to)))) {
            MoveSipAboveMenuBar();
            ShowTopBar();
        }
    }
}

LRESULT CMainFrame::OnBroadcast(WPARAM wParam) {
    const int type = CNaviConfig::GetInstance()->GetDeviceType();
    if ((type == 7 || type == 23) && wParam == kBroadcastBringForward) {
        auto* view = dynamic_cast<IFrameView*>(navi::g_mainView);
        if (view && view->IsFollowing()) {
            if (HWND w = FindWindowW(nullptr, u"Velko")) ::SetForegroundWindow(w);
        }
    }
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BroadcastMessage() && message != 0) return OnBroadcast(wParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
