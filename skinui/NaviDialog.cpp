/*
 * Base dialog of the skinned screens. It hides the taskbar and input-panel button while the dialog
 * is active, and brings them back when activation goes to a window outside the program. It draws
 * its panel double-buffered and turns mouse clicks into pen events for the panel, in panel
 * coordinates. The activation state is New on creation and becomes Active on the first activation
 * message. It becomes Closing once any end method runs, after which activation changes no longer
 * touch the shell.
 */
#include "skinui/NaviDialog.h"

#include "base/InputPanel.h"
#include "platform/window/Shell.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviPanel.h"

NaviDialog::NaviDialog(UINT templateId, CWnd* parentWnd, CWnd* mainWnd)
    : CDialog(templateId, parentWnd), m_mainWnd(mainWnd), m_parentWnd(parentWnd), m_templateId(templateId) {}

NaviDialog::NaviDialog(CWnd* mainWnd) : m_mainWnd(mainWnd) {}

int NaviDialog::OnActivateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning zero here makes WindowProc return without passing the message on, so setting
    // changes never reach CDialog.
    if (message == WM_SETTINGCHANGE) return 0;
    if (message != WM_ACTIVATE) return 1;
    // For WM_ACTIVATE, lParam is the window losing or gaining activation opposite this one.
    const HWND other = reinterpret_cast<HWND>(lParam);
    const HWND main = m_mainWnd ? m_mainWnd->GetSafeHwnd() : nullptr;
    const HWND otherParent = other ? ::GetParent(other) : nullptr;
    // A pop-up of this dialog's own (a combo's list) belongs to the program as much as the
    // dialog does: giving it the front is no reason to bring the taskbar back over it.
    const bool ownPopup = otherParent && otherParent == GetSafeHwnd();
    bool outside;
    if (ownPopup) {
        outside = false;
    } else if (!m_nestedPopup) {
        // A dialog that is not a nested pop-up counts the other window as its own only when the
        // main window is that window's parent.
        outside = otherParent != main || !main;
    } else {
        const HWND mainParent = main ? ::GetParent(main) : nullptr;
        // A nested pop-up also counts the main window's parent itself as its own.
        outside = (other != mainParent || !mainParent) && (otherParent != main || !main);
    }
    // Only an Active dialog reacts. New becomes Active below, and Closing is never changed, so a
    // closing dialog leaves the taskbar and input panel alone.
    if (m_activationState == kActivationActive && outside) {
        SHSipPreference(GetSafeHwnd(), SIP_FORCEDOWN);
        const WORD state = LOWORD(wParam);
        if (state == WA_INACTIVE) {
            ShowTaskbar();
            ShowSipButton();
            MoveSipAboveMenuBar();
        } else if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
            HideTaskbar();
            HideSipButton();
            MoveSipToScreenBottom();
        }
        return 1;
    }
    // The first activation message of a new dialog only arms the handling for later ones.
    if (m_activationState == kActivationNew) m_activationState = kActivationActive;
    return 1;
}

bool NaviDialog::IsEnterOrEscape(const MSG* msg) {
    return msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

void NaviDialog::OnOK() {
    // The state is set to Closing first, so activation messages sent while the dialog ends are not
    // handled as a switch away from it.
    m_activationState = kActivationClosing;
    CDialog::EndDialog(IDOK);
}

void NaviDialog::OnCancel() {
    m_activationState = kActivationClosing;
    CDialog::EndDialog(IDCANCEL);
}

void NaviDialog::EndDialog(int result) {
    m_activationState = kActivationClosing;
    CDialog::EndDialog(result);
}

LRESULT NaviDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnActivateMessage(message, wParam, lParam) == 0) return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL NaviDialog::PreTranslateMessage(MSG* msg) {
    // Swallows Enter and Escape key presses, which the dialog manager would otherwise turn into OK
    // and Cancel.
    if (IsEnterOrEscape(msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void NaviDialog::InitSkin(NaviListener* listener) {
    CreatePanel(this);
    if (m_panel) m_panel->SetListener(listener);
    HideTaskbar();
    const RECT rect = GetPanelRect();
    // An empty panel rectangle leaves the window where the template put it.
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    m_inputPanel.Init();
}

void NaviDialog::OnPaint() {
    CPaintDC dc(this);
    const RECT rect = GetPanelRect();
    // GetPanelRect is in screen coordinates; its width and height size the off-screen bitmap.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    // The panel draws in screen coordinates; the window's client area starts at its corner.
    ::SetViewportOrgEx(memory.GetSafeHdc(), -rect.left, -rect.top, nullptr);
    // Example: a panel at (0, 26) draws its point (0, 26) into the bitmap's top-left pixel.
    Draw(&memory);
    ::SetViewportOrgEx(memory.GetSafeHdc(), 0, 0, nullptr);
    canvas.Blit(&dc, &memory);
    canvas.Release(&memory);
}

void NaviDialog::OnLButtonDown(UINT /*flags*/, CPoint point) {
    const RECT rect = GetPanelRect();
    // Converts client coordinates to the screen coordinates the panel draws and hit-tests in.
    if (m_panel) m_panel->DispatchPenDown(point.x + rect.left, point.y + rect.top);
    // Repaints at once without erasing, so the pressed image appears while the pen is still down.
    Invalidate(FALSE);
    UpdateWindow();
}

void NaviDialog::OnLButtonUp(UINT /*flags*/, CPoint point) {
    const RECT rect = GetPanelRect();
    // The panel may be gone after the tap (a listener closed the screen).
    if (m_panel) m_panel->DispatchPenUp(point.x + rect.left, point.y + rect.top);
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}
