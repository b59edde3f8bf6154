// Activation of top-level windows, the focus, the capture and the timers.
#include "platform/window/WindowSystemInternal.h"
#include "platform/window/WindowInternal.h"

#include "platform/base/Clock.h"

#include <algorithm>

using namespace wincore;

namespace {

// Called under g_mutex. It prefers the leaving window's owner, then the first top-level window in
// g_topLevel that can be activated and is not owned by the leaving one. A candidate must be
// top-level, visible, enabled, not being destroyed and without WS_EX_NOACTIVATE.
HWND PickNextActive(HWND leaving) {
    Window* l = Find(leaving);
    auto activatable = [&](Window* t) {
        return t && t->handle != leaving && !t->destroying && (t->style & WS_VISIBLE) &&
               !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_NOACTIVATE) && !t->parent;
    };
    if (l && l->owner) {
        Window* o = Find(l->owner);
        if (activatable(o)) return o->handle;
    }
    for (HWND h : g_topLevel) {
        Window* t = Find(h);
        if (activatable(t) && !(l && t->owner == leaving)) return h;
    }
    return nullptr;
}

} // namespace

namespace wincore {

void DeactivateTo(HWND leaving) {
    HWND next = nullptr;
    {
        Lock lock(g_mutex);
        // Nothing happens unless the leaving window is the active one.
        if (g_active != leaving) return;
        next = PickNextActive(leaving);
    }
    if (next) {
        // The successor's activation sends the leaving window its WA_INACTIVE itself.
        ActivateWindow(next, WA_ACTIVE);
        return;
    }
    HWND oldFocus = nullptr;
    {
        Lock lock(g_mutex);
        // Checked again, because the state may have changed while the lock was released.
        if (g_active != leaving) return;
        g_active = nullptr;
        // The focus is taken away only when it lies in the leaving window's tree.
        if (g_focus && IsDescendantOrSelf(leaving, g_focus)) {
            oldFocus = g_focus;
            g_focus = nullptr;
        }
    }
    // Messages go out after the lock is released so handlers may call back in. lParam is 0 because
    // no window becomes active.
    SendMessageW(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (oldFocus) SendMessageW(oldFocus, WM_KILLFOCUS, 0, 0);
    winint::ShellTitleChanged();
}

void ActivateWindow(HWND hwnd, WORD state) {
    HWND old = nullptr;
    {
        Lock lock(g_mutex);
        Window* w = Root(Find(hwnd));
        if (!w || w->destroying) return;
        // The window comes to the front even when it is already active.
        ZToFront(w);
        // While a modal dialog runs, the program's other windows come forward behind it and it
        // keeps the activation.
        if (Window* modal = BlockingModal(w)) w = modal;
        hwnd = w->handle;
        if (g_active == hwnd) return;
        old = g_active;
        g_active = hwnd;
    }
    // The old window may have been destroyed meanwhile, hence the IsWindow check.
    if (old && IsWindow(old))
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    {
        Lock lock(g_mutex);
        if (g_active != hwnd) return; // the old window's handler activated something else
    }
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(state, 0), reinterpret_cast<LPARAM>(old));
    winint::ShellTitleChanged();
}

} // namespace wincore

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    Lock lock(g_mutex);
    std::shared_ptr<ThreadQueue> q;
    // A window timer lives on the window's queue; a thread timer lives on the calling thread's
    // queue.
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
        // A thread timer gets a fresh identifier unless an existing one is being reset.
        bool exists = false;
        for (const TimerEntry& t : q->timers) exists = exists || (!t.hwnd && t.id == id);
        if (!exists) {
            static UINT_PTR next = 0x7F00;
            id = ++next;
        }
    }
    // An elapse of 0 becomes 1.
    elapse = std::max<UINT>(1, elapse);
    const std::uint64_t due = TheClock().TickCount() + elapse;
    for (TimerEntry& t : q->timers) {
        // The same window and id resets period, due time and procedure instead of adding a second
        // entry.
        if (t.hwnd == hwnd && t.id == id) {
            t.period = elapse;
            t.due = due;
            t.proc = proc;
            NotifyAll();
            // An id of 0 is stored as 0 but reported as 1, so success is never 0.
            return id ? id : 1;
        }
    }
    q->timers.push_back(TimerEntry{hwnd, id, elapse, due, proc});
    NotifyAll();
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Lock lock(g_mutex);
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    auto& timers = q->timers;
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; }),
                 timers.end());
    // A WM_TIMER already taken off the queue stays delivered; none is pending in the queue itself,
    // because timer messages are made when they are fetched.
    return timers.size() != before ? TRUE : FALSE;
}

// ---- input ----

HWND SetFocus(HWND hwnd) {
    HWND old = nullptr;
    bool activate = false;
    {
        Lock lock(g_mutex);
        if (hwnd) {
            Window* w = Find(hwnd);
            if (!w || w->destroying) return nullptr;
            Window* root = Root(w);
            // The focus stays with a running modal dialog.
            if (BlockingModal(root)) return nullptr;
            // Activates the root when it is not already active and may be activated.
            activate = root && root->handle != g_active && !(root->exStyle & WS_EX_NOACTIVATE);
        }
    }
    if (activate) ActivateWindow(hwnd, WA_ACTIVE);
    {
        Lock lock(g_mutex);
        // Activation ran handlers that may have destroyed the window.
        if (hwnd && !Find(hwnd)) return nullptr;
        old = g_focus;
        if (old == hwnd) return old;
        g_focus = hwnd;
    }
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        Lock lock(g_mutex);
        // The WM_KILLFOCUS handler moved the focus elsewhere, so no WM_SETFOCUS follows; the
        // earlier focus is still returned.
        if (g_focus != hwnd) return old;
    }
    if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    Lock lock(g_mutex);
    return g_focus;
}

HWND SetCapture(HWND hwnd) {
    HWND old = nullptr;
    {
        Lock lock(g_mutex);
        if (!Find(hwnd)) return nullptr;
        old = g_capture;
        g_capture = hwnd;
    }
    // The earlier holder is told only when the capture changes hands.
    if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = nullptr;
    {
        Lock lock(g_mutex);
        old = g_capture;
        g_capture = nullptr;
    }
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    Lock lock(g_mutex);
    return g_capture;
}

HWND SetActiveWindow(HWND hwnd) {
    // Read before the check, so the result is the window that was active before the call.
    HWND old = GetActiveWindow();
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w || (w->style & WS_DISABLED)) return nullptr;
    }
    ActivateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    Lock lock(g_mutex);
    return g_active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    {
        Lock lock(g_mutex);
        // Works on the top-level root of the given window.
        Window* w = Root(Find(hwnd));
        if (!w) return FALSE;
        hwnd = w->handle;
        ZToFront(w);
    }
    ActivateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow() {
    // The foreground window is the active window.
    return GetActiveWindow();
}
