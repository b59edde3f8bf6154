// What the hosts feed in and read out besides painting and the loop: pen and character input,
// the cursor, the message-box handler and its answer observer, the owning-thread check's
// observer, and the reset between tests.
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowSystemInternal.h"

#include "platform/base/Clock.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

using namespace wincore;

namespace {

bool g_penDown = false;
MessageBoxHandler g_messageBoxHandler;
MessageBoxAnswerObserver g_messageBoxAnswerObserver;
std::atomic<bool> g_waitCursor{false};
gdi::Icon g_arrowCursor;
gdi::Icon g_waitCursorIcon;
HCURSOR g_cursor = &g_arrowCursor;

} // namespace

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    if (name == IDC_WAIT) return &g_waitCursorIcon;
    if (name == IDC_ARROW) return &g_arrowCursor;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Lock lock(g_mutex);
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    g_waitCursor = cursor == &g_waitCursorIcon;
    return old;
}

HCURSOR GetCursor() {
    Lock lock(g_mutex);
    return g_cursor;
}

// MessageBoxW itself draws the box (MessageBox.cpp); it asks the installed handler for the answer.
MessageBoxHandler winint::CurrentMessageBoxHandler() {
    Lock lock(g_mutex);
    return g_messageBoxHandler;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

// ---- host interface ----

HWND WinInjectPen(UINT message, int x, int y) {
    HWND target = nullptr;
    HWND activate = nullptr;
    {
        Lock lock(g_mutex);
        const bool captured = g_capture && Find(g_capture);
        target = captured ? g_capture : HitTest(POINT{x, y});
        Window* w = Find(target);
        if (!w) return nullptr;
        if (!captured && !EnabledChain(w))
            return nullptr; // the owner of a modal dialog, or a disabled control
        if (!captured && BlockingModal(Root(w)))
            return nullptr; // another window of the program while a modal dialog runs
        if (message == WM_LBUTTONDOWN && !captured) {
            Window* root = Root(w);
            if (root && root->handle != g_active && !(root->exStyle & WS_EX_NOACTIVATE))
                activate = root->handle;
        }
    }
    if (activate) ActivateWindow(activate, WA_CLICKACTIVE);
    Lock lock(g_mutex);
    Window* w = Find(target);
    if (!w) return nullptr;
    if (message == WM_LBUTTONDOWN) g_penDown = true;
    if (message == WM_LBUTTONUP) g_penDown = false;
    const POINT o = ScreenOrigin(w);
    MSG m;
    m.hwnd = target;
    m.message = message;
    m.wParam = (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && g_penDown)) ? MK_LBUTTON : 0;
    m.lParam = MAKELPARAM(x - o.x, y - o.y);
    m.time = GetTickCount();
    m.pt = POINT{x, y};
    w->queue->posted.push_back(m);
    NotifyAll();
    return target;
}

bool WinInjectChar(char16_t ch) {
    Lock lock(g_mutex);
    HWND target = KeyTargetFor(g_focus ? g_focus : g_active);
    Window* w = Find(target);
    if (!w) return false;
    MSG m;
    m.hwnd = target;
    m.message = WM_CHAR;
    m.wParam = ch;
    m.lParam = 1;
    m.time = GetTickCount();
    w->queue->posted.push_back(m);
    NotifyAll();
    return true;
}

void WinSetMessageBoxHandler(MessageBoxHandler handler) {
    Lock lock(g_mutex);
    g_messageBoxHandler = std::move(handler);
}

bool WinAskMessageBoxHandler(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type,
                             int* answer) {
    MessageBoxHandler handler = winint::CurrentMessageBoxHandler();
    if (!handler) return false;
    const int a = handler(owner, text, caption, type);
    if (answer) *answer = a;
    return true;
}

void WinSetMessageBoxAnswerObserver(MessageBoxAnswerObserver observer) {
    Lock lock(g_mutex);
    g_messageBoxAnswerObserver = std::move(observer);
}

void WinReportMessageBoxAnswer(int answer) {
    MessageBoxAnswerObserver observer;
    {
        Lock lock(g_mutex);
        observer = g_messageBoxAnswerObserver;
    }
    if (observer) observer(answer);
}

bool WinIsWaitCursor() {
    return g_waitCursor.load();
}

void WinSetWrongThreadObserver(WrongThreadObserver observer) {
    Lock lock(g_mutex);
    g_threadCheck = static_cast<bool>(observer);
    g_wrongThreadObserver = std::move(observer);
}

void WinResetForTests() {
    std::vector<HWND> tops;
    {
        Lock lock(g_mutex);
        tops = g_topLevel;
    }
    for (HWND h : tops) DestroyWindow(h);
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    q->posted.clear();
    q->sent.clear();
    q->timers.clear();
    q->quit = false;
    q->quitCode = 0;
    q->modalDepth = 0;
    q->modalWindows.clear();
    q->idle = nullptr;
    q->inputPump = nullptr;
    std::fill(std::begin(q->keys), std::end(q->keys), BYTE{0});
    std::fill(std::begin(g_asyncKeys), std::end(g_asyncKeys), BYTE{0});
    g_hotKeys.clear();
    g_focus = g_active = g_capture = nullptr;
    g_penDown = false;
    g_paintObserver = nullptr;
    g_threadCheck = false;
    g_wrongThreadObserver = nullptr;
    g_messageBoxHandler = nullptr;
    g_keyClickObserver = nullptr;
    g_keyClicks = 0;
    g_cursor = &g_arrowCursor;
    g_waitCursor = false;
    winint::ResetShellState();
    ScreenChanged();
}
