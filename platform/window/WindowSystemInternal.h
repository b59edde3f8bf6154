// State and helpers shared by the window core's files (WindowState.cpp, WindowClasses.cpp,
// WindowTree.cpp, MessageQueue.cpp, FocusCaptureTimers.cpp, KeyInput.cpp, WindowPaint.cpp,
// WindowHostInput.cpp): the window table, the z-order lists, the thread queues, the lock and the
// small helpers several of them use. Nothing outside those files includes it.
//
// Locking: one recursive mutex guards every window, queue and timer. It is never held while a
// window procedure runs; code that has called a procedure looks the window up again by its
// handle, because the procedure may have destroyed it.
#pragma once

#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Hidden: the core's shared pieces stay inside the library, as file-local ones would.
#pragma GCC visibility push(hidden)
namespace wincore {

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerEntry> timers;
    std::function<bool(int)> idle;
    std::function<void()> inputPump;
    int modalDepth = 0;
    std::vector<HWND> modalWindows; // the dialogs of the running modal loops, outermost first
    int inSend = 0;
    BYTE keys[256] = {};
    DWORD lastMessageTime = 0;
};

struct Window {
    HWND handle = nullptr;
    std::u16string className;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;                  // parent client coordinates; screen coordinates for a top-level window
    HWND parent = nullptr;      // children only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // front first
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    std::shared_ptr<ThreadQueue> queue;
    HRGN region = nullptr;
    bool destroying = false;
    bool needsPaint = false;
    RECT update;
    bool erase = false;
    HBITMAP backing = nullptr;
    bool inModal = false;
    // A box that holds the screen under it as it was when it came (WinHoldScreenUnder), and that
    // picture (with the draw log's records of it) while the box is on the screen.
    bool holdsUnder = false;
    HBITMAP heldUnder = nullptr;
    bool modalEnded = false;
    INT_PTR modalResult = 0;
};

struct HotKey {
    HWND hwnd = nullptr;
    int id = 0;
    UINT modifiers = 0;
    UINT vk = 0;
};

// ---- shared state (WindowState.cpp) ----

extern std::recursive_mutex g_mutex;
extern std::condition_variable_any g_cv;
extern std::map<HWND, std::unique_ptr<Window>> g_windows;
extern std::vector<HWND> g_topLevel; // front first
extern HWND g_focus;
extern HWND g_active;
extern HWND g_capture;
extern std::vector<HotKey> g_hotKeys;
extern std::atomic<std::uint64_t> g_screenGeneration;
extern BYTE g_asyncKeys[256];
extern std::function<void()> g_paintObserver;
extern std::atomic<bool> g_threadCheck;
extern WrongThreadObserver g_wrongThreadObserver;
extern std::function<void(BYTE)> g_keyClickObserver;
extern std::uint64_t g_keyClicks;

using Lock = std::unique_lock<std::recursive_mutex>;

// ---- helpers (WindowState.cpp) ----

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// Copy with A-Z lower-cased: class and registered-message names compare without case.
std::u16string Fold(const char16_t* text);
bool IsNameAtom(LPCWSTR name);
Window* Find(HWND hwnd);
void CheckCallingThread(HWND hwnd, const char* call);
Window* Root(Window* w);
POINT ScreenOrigin(const Window* w);
POINT OriginInRoot(const Window* w);
bool VisibleChain(const Window* w);
bool EnabledChain(const Window* w);
bool IsDescendantOrSelf(HWND ancestor, HWND hwnd);
void ScreenChanged();
std::vector<HWND>& SiblingList(Window* w);
void NotifyAll();

// ---- rectangle helpers ----

inline LONG Width(const RECT& r) {
    return r.right - r.left;
}
inline LONG Height(const RECT& r) {
    return r.bottom - r.top;
}
inline RECT ClientOf(const Window* w) {
    return RECT{0, 0, Width(w->rect), Height(w->rect)};
}
inline bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}
inline RECT Union(const RECT& a, const RECT& b) {
    RECT r{};
    UnionRect(&r, &a, &b);
    return r;
}
inline RECT Offset(RECT r, LONG dx, LONG dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}
inline bool Contains(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// ---- z-order and hit testing (WindowTree.cpp) ----

void ZToFront(Window* w);
// The innermost visible window under a screen point (screen coordinates); nullptr when none.
HWND HitTest(POINT p);

// ---- modal loops (WindowTree.cpp) ----

// The window of the innermost modal loop that keeps w (a top-level window) from input and
// activation: the running dialog of w's thread when w is neither that dialog nor owned by it, nor
// a window of the shell; nullptr when nothing holds w back.
Window* BlockingModal(Window* w);
// Where keys for target go: target itself, or the modal dialog that holds it back.
HWND KeyTargetFor(HWND target);

// ---- invalidation and backing stores (WindowPaint.cpp) ----

void InvalidateLocked(Window* w, RECT r, bool erase, bool children);
void InvalidateUncovered(Window* w, const RECT& rectInParent);
void EnsureBacking(Window* w);
std::u16string DrawLogName(const Window& w);

// ---- activation (FocusCaptureTimers.cpp) ----

void ActivateWindow(HWND hwnd, WORD state);
void DeactivateTo(HWND leaving);

} // namespace wincore
#pragma GCC visibility pop
