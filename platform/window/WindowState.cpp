// The window core's shared state (the window table, the z-order list of top-level windows, the
// lock and its condition variable, focus, activation, capture, hot keys, key states, observers)
// and the small helpers every part of the core uses: lookup, ancestry, origins and visibility.
#include "platform/window/WindowSystemInternal.h"

using namespace wincore;

namespace wincore {

std::recursive_mutex g_mutex;
std::condition_variable_any g_cv;
std::map<HWND, std::unique_ptr<Window>> g_windows;
std::vector<HWND> g_topLevel; // front first
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
std::vector<HotKey> g_hotKeys;
std::atomic<std::uint64_t> g_screenGeneration{1};
BYTE g_asyncKeys[256] = {};
std::function<void()> g_paintObserver;
std::atomic<bool> g_threadCheck{false};
WrongThreadObserver g_wrongThreadObserver;
std::function<void(BYTE)> g_keyClickObserver;
std::uint64_t g_keyClicks = 0;

} // namespace wincore

namespace {

thread_local std::shared_ptr<ThreadQueue> t_queue;

} // namespace

namespace wincore {

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue) t_queue = std::make_shared<ThreadQueue>();
    return t_queue;
}

std::u16string Fold(const char16_t* text) {
    std::u16string out;
    if (!text) return out;
    for (; *text; ++text) {
        char16_t c = *text;
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        out += c;
    }
    return out;
}

bool IsNameAtom(LPCWSTR name) {
    return name && IS_INTRESOURCE(name);
}

Window* Find(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

// Reports a call on a window from a thread that does not own it (only while the check is on).
void CheckCallingThread(HWND hwnd, const char* call) {
    if (!g_threadCheck.load(std::memory_order_relaxed)) return;
    WrongThreadObserver observer;
    {
        Lock lock(g_mutex);
        const Window* w = Find(hwnd);
        if (!w || w->queue == t_queue) return;
        observer = g_wrongThreadObserver;
    }
    if (observer) observer(hwnd, call);
}

Window* Root(Window* w) {
    while (w && w->parent) w = Find(w->parent);
    return w;
}

POINT ScreenOrigin(const Window* w) {
    POINT p{0, 0};
    while (w) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return p;
}

// Origin of w's client area inside its top-level window's backing store.
POINT OriginInRoot(const Window* w) {
    POINT p{0, 0};
    while (w && w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = Find(w->parent);
    }
    return p;
}

bool VisibleChain(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return true;
}

bool EnabledChain(const Window* w) {
    while (w) {
        if (w->style & WS_DISABLED) return false;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return true;
}

bool IsDescendantOrSelf(HWND ancestor, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w) {
        if (w->handle == ancestor) return true;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return false;
}

void ScreenChanged() {
    ++g_screenGeneration;
}

std::vector<HWND>& SiblingList(Window* w) {
    if (w->parent) return Find(w->parent)->children;
    return g_topLevel;
}

void NotifyAll() {
    g_cv.notify_all();
}

} // namespace wincore
