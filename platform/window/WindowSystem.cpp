// The window core: window objects, the z-order, message queues, sending and posting, timers,
// input routing, focus, capture, activation, painting and the modal loop.
//
// Locking: one recursive mutex guards every window, queue and timer. It is never held while a
// window procedure runs; code that has called a procedure looks the window up again by its
// handle, because the procedure may have destroyed it.
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowInternal.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/DrawLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// A message sent across threads: SendMessageW queues it on the target window's thread queue and
// keeps its own shared_ptr, the owning thread runs the procedure in ProcessSentMessages and stores
// result and done, and the sender loops on g_cv until done is true. RemoveWindowState nulls hwnd
// when the window goes away, so CallProc finds no window and the answer is 0.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    // Written and read only under g_mutex; it is the condition the waiting sender re-checks after
    // every wake-up.
    bool done = false;
};

// A timer belongs to the queue of its window, or to the calling thread's queue when hwnd is null.
// due is an absolute TheClock() tick, and WM_TIMER messages are built from it only when fetched,
// never stored.
struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    std::uint64_t due = 0;
    // When set, the fetched WM_TIMER carries it in lParam and DispatchMessageW calls it instead of
    // the window procedure.
    TIMERPROC proc = nullptr;
};

// Per-thread message state, made lazily by CurrentQueue; every window keeps the queue of the
// thread that created it, and all fields are guarded by g_mutex.
struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerEntry> timers;
    // Called by WaitForMessages with the current modal depth and with the lock released; returning
    // true means it did work, so the caller tries Fetch again instead of sleeping.
    std::function<bool(int)> idle;
    int modalDepth = 0;
    // Depth of sent messages this thread is handling for other threads; InSendMessage reports
    // whether it is above zero. Same-thread sends call the procedure directly and do not count.
    int inSend = 0;
    // Key state as the thread has read it: bit 0x80 is down, bit 0x01 the toggle. UpdateKeyState
    // changes it only when a key message is removed from the queue, unlike g_asyncKeys, which
    // changes when the key is injected.
    BYTE keys[256] = {};
    DWORD lastMessageTime = 0;
};

// wc keeps the registered fields with its string pointers cleared; name keeps the spelling as
// registered, while g_classes is keyed by the folded name.
struct ClassInfo {
    WNDCLASSW wc;
    std::u16string name;
    ATOM atom = 0;
};

// One window, owned by g_windows. Pointers to it are valid only while g_mutex is held; code that
// unlocks must find it again by handle.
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
    // Messages for the window are queued here and only this thread dispatches them; UpdateWindow
    // and DispatchMessageW do nothing on other threads.
    std::shared_ptr<ThreadQueue> queue;
    // Owned by the window: replaced regions are deleted by SetWindowRgn and the last one by
    // DestroyWindow. Coordinates are relative to the window's top-left.
    HRGN region = nullptr;
    // Set on the whole subtree at the start of DestroyWindow, so paint search, hit testing,
    // FindWindowW and activation skip the window while its WM_DESTROY handlers still run.
    bool destroying = false;
    bool needsPaint = false;
    // Bounding box of everything invalidated, in client coordinates; only meaningful while
    // needsPaint is true, and reset to empty whenever the window is validated.
    RECT update;
    bool erase = false;
    // Only top-level windows have one; a child draws into its root's backing at OriginInRoot, and
    // WinComposeScreen copies the backings to the screen.
    HBITMAP backing = nullptr;
    // inModal is true while RunModalLoop runs for this window; EndDialog sets modalEnded and
    // modalResult, which the loop checks before each message.
    bool inModal = false;
    bool modalEnded = false;
    INT_PTR modalResult = 0;
};

// modifiers may include MOD_KEYUP, meaning the key fires on release; matching and duplicate checks
// ignore that bit.
struct HotKey {
    HWND hwnd = nullptr;
    int id = 0;
    UINT modifiers = 0;
    UINT vk = 0;
};

// One lock for every window, queue, timer and global below; being recursive, a thread that holds
// it may lock it again.
std::recursive_mutex g_mutex;
// The single condition variable for every wait in the core. Each change that could wake a waiter
// calls NotifyAll, and all waits use timeouts, so a missed notify costs at most one timeout.
std::condition_variable_any g_cv;
// Owns every Window; erasing an entry frees it, which is why a Window* must not be kept across an
// unlock.
std::map<HWND, std::unique_ptr<Window>> g_windows;
std::vector<HWND> g_topLevel; // front first
// Keyed by Fold of the name, so lookups ignore the case of ASCII letters only.
std::map<std::u16string, ClassInfo> g_classes;
// Advanced once per registration and never handed back, even by UnregisterClassW.
ATOM g_nextAtom = 0xC000;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
// Set by a pen-down injection and cleared by pen-up, so that moves in between carry MK_LBUTTON.
bool g_penDown = false;
// Handles are a counter advanced by 0x10 per window and never reused, so a stale handle cannot
// name a newer window.
std::uintptr_t g_nextHandle = 0x10000;
std::map<std::u16string, UINT> g_registeredMessages;
UINT g_nextRegisteredMessage = 0xC000;
std::vector<HotKey> g_hotKeys;
// Bumped by every change to what the screen shows; WinComposeScreen redraws only when it differs
// from g_composedGeneration.
std::atomic<std::uint64_t> g_screenGeneration{1};
std::uint64_t g_composedGeneration = 0;
// Global down state (bit 0x80) updated at injection by keybd_event; GetAsyncKeyState reads it,
// while GetKeyState reads the per-queue copy.
BYTE g_asyncKeys[256] = {};
std::function<void()> g_paintObserver;
MessageBoxHandler g_messageBoxHandler;
MessageBoxAnswerObserver g_messageBoxAnswerObserver;
// DCs handed out by MakeWindowDC; ReleaseDC uses membership to tell them from screen DCs, and
// releasing one counts as a screen change.
std::set<HDC> g_windowDCs;
std::atomic<bool> g_waitCursor{false};
std::atomic<std::uint64_t> g_paintCount{0};
gdi::Icon g_arrowCursor;
gdi::Icon g_waitCursorIcon;
// Starts as the arrow icon; SetCursor keeps g_waitCursor equal to whether this is the wait icon,
// so WinIsWaitCursor can read it without the lock.
HCURSOR g_cursor = &g_arrowCursor;

// True exactly while a wrong-thread observer is installed, which lets CheckCallingThread return
// without locking in the common case.
std::atomic<bool> g_threadCheck{false};
WrongThreadObserver g_wrongThreadObserver;

thread_local std::shared_ptr<ThreadQueue> t_queue;
// A one-shot per thread: CreateWindowExW clears it before calling it, so it applies only to the
// next window this thread creates, after the window exists and before WM_NCCREATE.
thread_local winint::CreateHook t_createHook = nullptr;
thread_local void* t_createHookContext = nullptr;

using Lock = std::unique_lock<std::recursive_mutex>;

// Thread-local and made on first use; the shared_ptr keeps the queue alive as long as the thread
// or any window created on it holds a reference.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue) t_queue = std::make_shared<ThreadQueue>();
    return t_queue;
}

// Lowers only ASCII A to Z and copies every other unit unchanged, so "MyWnd" and "MYWND" both give
// "mywnd"; null gives an empty string.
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

// True for an integer value passed in place of a name; the class functions here refuse such names.
bool IsNameAtom(LPCWSTR name) {
    return name && IS_INTRESOURCE(name);
}

// Null for a handle that is unknown or already erased; the caller must hold g_mutex.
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
        // Unknown windows and calls from the owning thread are not reported; t_queue is compared
        // directly, so a thread that never made its queue counts as foreign.
        if (!w || w->queue == t_queue) return;
        // The observer is copied and called after the lock is released, so it may call back into
        // the window system.
        observer = g_wrongThreadObserver;
    }
    if (observer) observer(hwnd, call);
}

// Follows parent links (never owners) up to the top-level window; null if a parent in the chain
// cannot be found.
Window* Root(Window* w) {
    while (w && w->parent) w = Find(w->parent);
    return w;
}

// Sums the rect origin of w and each ancestor; a top-level rect is already in screen coordinates.
// A child at (5,5) in a top-level window at (10,20) gives (15,25).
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
    // Same sum, but it stops before the top-level window, because the backing store starts at that
    // window's client origin; a top-level window gives (0,0), and the child above gives (5,5).
    POINT p{0, 0};
    while (w && w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = Find(w->parent);
    }
    return p;
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}
// There is no non-client area: the client area is the whole window rectangle moved to the origin.
RECT ClientOf(const Window* w) {
    return RECT{0, 0, Width(w->rect), Height(w->rect)};
}
// True for zero or negative width or height.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}
RECT Union(const RECT& a, const RECT& b) {
    RECT r{};
    UnionRect(&r, &a, &b);
    return r;
}
RECT Offset(RECT r, LONG dx, LONG dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}
// Half-open: a point on the right or bottom edge is outside, so a 10-wide rect at 0 contains x 0
// to 9.
bool Contains(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// True only when w and every ancestor have WS_VISIBLE; a null window counts as visible.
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

// Walks parent links only, so an owned window is not a descendant of its owner; false when hwnd is
// unknown.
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

// The parent must exist in g_windows; for a top-level window the list is g_topLevel.
std::vector<HWND>& SiblingList(Window* w) {
    if (w->parent) return Find(w->parent)->children;
    return g_topLevel;
}

// Wakes every waiter, whatever it waits for; each re-checks its own condition and sleeps again if
// it is not met.
void NotifyAll() {
    g_cv.notify_all();
}

// ---- z-order ----

// Puts hwnd at the front of its list (behind the topmost band unless it is topmost itself); a
// top-level window takes the windows it owns along, in front of it.
void ZToFront(Window* w) {
    auto& list = SiblingList(w);
    std::vector<HWND> block;
    if (w->parent) {
        block.push_back(w->handle);
    } else {
        // w and everything it owns (recursively), keeping their relative order, owned first.
        std::set<HWND> members{w->handle};
        // Repeats whole passes until one adds nothing, so chains of ownership are caught in any
        // list order. With A owning B, B owning C and list [C, X, B, A], pass one adds B, pass two
        // adds C, pass three adds none.
        bool grew = true;
        while (grew) {
            grew = false;
            for (HWND h : list) {
                Window* t = Find(h);
                if (t && !members.count(h) && t->owner && members.count(t->owner)) {
                    members.insert(h);
                    grew = true;
                }
            }
        }
        // Owned windows keep their relative order and come before w, so they stay in front of it;
        // for that list the block is [C, B, A].
        for (HWND h : list)
            if (members.count(h) && h != w->handle) block.push_back(h);
        block.push_back(w->handle);
    }
    // The block is removed first and then reinserted as one run, so no member appears twice.
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](HWND h) { return std::find(block.begin(), block.end(), h) != block.end(); }),
        list.end());
    std::size_t at = 0;
    // A non-topmost top-level window goes just behind the run of topmost windows at the front;
    // children and topmost windows go to index 0. Moving B in [T1, T2, A, B], with T1 and T2
    // topmost, gives [T1, T2, B, A].
    if (!w->parent && !(w->exStyle & WS_EX_TOPMOST)) {
        while (at < list.size()) {
            Window* t = Find(list[at]);
            if (!t || !(t->exStyle & WS_EX_TOPMOST)) break;
            ++at;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    ScreenChanged();
}

// Moves only w itself, with no owned windows and no regard for the topmost band.
void ZToBack(Window* w) {
    auto& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    list.push_back(w->handle);
    ScreenChanged();
}

// Nothing happens when after is not in w's sibling list; after w is removed, after is searched
// again because erasing moves the elements.
void ZAfter(Window* w, HWND after) {
    auto& list = SiblingList(w);
    if (std::find(list.begin(), list.end(), after) == list.end()) return;
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it + 1, w->handle);
    ScreenChanged();
}

// ---- invalidation ----

void InvalidateLocked(Window* w, RECT r, bool erase, bool children) {
    // Clipped to the client area first, so {-5,-5,10,10} on a 20x20 window becomes {0,0,10,10},
    // and an area wholly outside changes nothing.
    r = Intersect(r, ClientOf(w));
    if (Empty(r)) return;
    // update only grows as a bounding box, so two small rectangles in opposite corners make the
    // whole span between them invalid.
    w->update = Union(w->update, r);
    w->needsPaint = true;
    w->erase = w->erase || erase;
    if (children) {
        for (HWND h : w->children) {
            Window* c = Find(h);
            // Each child gets r moved into its own client coordinates, hidden children included,
            // and the recursion reaches every level below.
            if (c) InvalidateLocked(c, Offset(r, -c->rect.left, -c->rect.top), erase, true);
        }
    }
    NotifyAll();
}

// The area a child covered in its parent needs repainting (it was moved, hidden or destroyed).
void InvalidateUncovered(Window* w, const RECT& rectInParent) {
    // A top-level window leaves no parent to repaint: the composer fills the uncovered screen from
    // the other backings, so a screen change is enough.
    if (w->parent) {
        if (Window* p = Find(w->parent)) InvalidateLocked(p, rectInParent, true, true);
    } else {
        ScreenChanged();
    }
}

// Only top-level windows get a backing. It is at least 1x1, even for a zero-sized window, and is
// kept when the size already matches.
void EnsureBacking(Window* w) {
    if (w->parent) return;
    const int width = std::max<LONG>(1, Width(w->rect));
    const int height = std::max<LONG>(1, Height(w->rect));
    if (w->backing) {
        gdi::Bitmap* b = gdi::Resolve<gdi::Bitmap>(w->backing);
        if (b && b->Width() == width && b->Height() == height) return;
    }
    HBITMAP fresh = CreateCompatibleBitmap(nullptr, width, height);
    if (!fresh) return; // painting goes nowhere until a later attempt succeeds
    gdi::Bitmap* nb = gdi::Resolve<gdi::Bitmap>(fresh);
    if (nb) {
        // The new bitmap starts filled with the desktop colour, so any area not yet painted shows
        // that.
        for (int y = 0; y < height; ++y) nb->FillSpan(y, 0, width, kDesktopColor);
    }
    // The overlap of old and new sizes is copied, so a resize keeps what was painted, and the old
    // bitmap is freed.
    if (w->backing) {
        gdi::Bitmap* ob = gdi::Resolve<gdi::Bitmap>(w->backing);
        if (ob && nb) {
            const int cw = std::min(width, ob->Width());
            const int ch = std::min(height, ob->Height());
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) nb->SetColor(x, y, ob->GetColor(x, y));
        }
        DeleteObject(w->backing);
    }
    w->backing = fresh;
}

// Clip rectangles (backing-store coordinates) of w's client area: inside every ancestor, minus
// its visible children and the visible siblings above it at every level, within its region.
std::vector<RECT> VisibleRects(Window* w) {
    const POINT org = OriginInRoot(w);
    std::vector<RECT> rects{Offset(ClientOf(w), org.x, org.y)};
    // Window region of w itself.
    if (w->region) {
        if (gdi::Region* rg = gdi::Resolve<gdi::Region>(w->region)) {
            std::vector<RECT> shape;
            for (RECT r : rg->rects) shape.push_back(Offset(r, org.x, org.y));
            rects = gdi::Region::Combine(rects, shape, RGN_AND);
        }
    }
    // Children of w.
    std::vector<RECT> cut;
    for (HWND h : w->children) {
        Window* c = Find(h);
        if (c && (c->style & WS_VISIBLE)) cut.push_back(Offset(c->rect, org.x, org.y));
    }
    // Ancestors' clients and siblings above, level by level.
    Window* cur = w;
    // At each level the area is clipped to the parent's client area, and siblings earlier in the
    // parent's front-first list, which lie above cur, are cut by their whole rect, not their
    // region.
    while (cur->parent) {
        Window* p = Find(cur->parent);
        if (!p) break;
        const POINT porg = OriginInRoot(p);
        rects = gdi::Region::Combine(rects, {Offset(ClientOf(p), porg.x, porg.y)}, RGN_AND);
        for (HWND h : p->children) {
            if (h == cur->handle) break;
            Window* s = Find(h);
            if (s && (s->style & WS_VISIBLE)) cut.push_back(Offset(s->rect, porg.x, porg.y));
        }
        cur = p;
    }
    if (!cut.empty()) rects = gdi::Region::Combine(rects, cut, RGN_DIFF);
    return rects;
}

// The DC draws into the root's backing, clipped to the visible rects (and to the update area when
// given), with its viewport at OriginInRoot so callers draw in client coordinates. It is recorded
// in g_windowDCs and must be given back with ReleaseDC.
HDC MakeWindowDC(Window* w, const RECT* updateClient) {
    Window* root = Root(w);
    if (!root) return nullptr;
    EnsureBacking(root);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    if (root->backing) SelectObject(dc, root->backing);
    std::vector<RECT> rects = VisibleRects(w);
    const POINT org = OriginInRoot(w);
    // The update area arrives in client coordinates and is shifted into backing coordinates before
    // the intersection.
    if (updateClient) rects = gdi::Region::Combine(rects, {Offset(*updateClient, org.x, org.y)}, RGN_AND);
    if (gdi::DeviceContext* d = gdi::ResolveDC(dc)) d->Current().clip = rects;
    SetViewportOrgEx(dc, org.x, org.y, nullptr);
    g_windowDCs.insert(dc);
    return dc;
}

// ---- procedures ----

// A window's name in the draw log: its class, and its text when it has one.
std::u16string DrawLogName(const Window& w) {
    return w.text.empty() ? w.className : w.className + u"[" + w.text + u"]";
}

// The procedure is read under the lock and called without it; an unknown window answers 0, and a
// null procedure goes to DefWindowProcW.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    std::u16string paintOwner;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return 0;
        proc = w->proc;
        if (message == WM_PAINT && GdiDrawLogEnabled()) paintOwner = DrawLogName(*w);
    }
    // Names the window in the draw log for the length of the call; the name is empty for anything
    // but a logged WM_PAINT.
    GdiDrawOwner owner(paintOwner);
    if (!proc) return DefWindowProcW(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// The lock must be held on entry and is held again on return; it is released around each
// procedure, and messages that arrive meanwhile are handled by the same loop.
void ProcessSentMessages(ThreadQueue& q, Lock& lock) {
    while (!q.sent.empty()) {
        std::shared_ptr<SentMessage> sm = q.sent.front();
        q.sent.pop_front();
        ++q.inSend;
        lock.unlock();
        const LRESULT r = CallProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
        lock.lock();
        --q.inSend;
        sm->result = r;
        sm->done = true;
        NotifyAll();
    }
}

// A filter of -1 matches only thread messages (null hwnd); any other non-null filter matches the
// window and its descendants. Both bounds zero match every message, otherwise the range is
// inclusive.
bool FilterMatches(HWND filter, UINT lo, UINT hi, const MSG& m) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter && !IsDescendantOrSelf(filter, m.hwnd)) {
        return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// Depth-first from the frontmost top-level window, parents before children and front siblings
// first; a hidden or dying window is skipped with its whole subtree. The flag is not cleared here,
// so a peek without removal sees the same window again.
HWND FindPaintWindow(const ThreadQueue& q, HWND filter, UINT lo, UINT hi) {
    if (!(lo == 0 && hi == 0) && !(WM_PAINT >= lo && WM_PAINT <= hi)) return nullptr;
    std::vector<HWND> stack(g_topLevel.rbegin(), g_topLevel.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
        if (w->queue.get() == &q && w->needsPaint && (!filter || IsDescendantOrSelf(filter, h))) return h;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// Only key-down and key-up messages (plain and system) change the thread's key state.
void UpdateKeyState(ThreadQueue& q, const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP && m.message != WM_SYSKEYDOWN &&
        m.message != WM_SYSKEYUP)
        return;
    const BYTE vk = static_cast<BYTE>(m.wParam);
    const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    if (down) {
        // The toggle flips only on a change from up to down, so repeated downs without an up flip
        // it once.
        if (!(q.keys[vk] & 0x80)) q.keys[vk] ^= 0x01; // toggle on each press
        q.keys[vk] |= 0x80;
    } else {
        q.keys[vk] &= static_cast<BYTE>(~0x80);
    }
    // VK_SHIFT mirrors whichever side changed last: releasing the right shift while the left is
    // held shows VK_SHIFT as up.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) q.keys[VK_SHIFT] = q.keys[vk];
}

// One message for the queue, in Windows' order: sent (handled here), posted and input, WM_QUIT,
// WM_PAINT, WM_TIMER.
bool Fetch(ThreadQueue& q, Lock& lock, MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool allowQuit) {
    // Sent messages are handled first on every call, even a peek without removal, and the lock is
    // released while their procedures run.
    ProcessSentMessages(q, lock);
    // Posted and input messages come out first-in first-out; non-matching ones stay where they are
    // for a later call.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!FilterMatches(filter, lo, hi, *it)) continue;
        *out = *it;
        if (remove) {
            // Key state and message time change only when the message is removed, so peeking
            // leaves GetKeyState as it was.
            q.posted.erase(it);
            UpdateKeyState(q, *out);
            q.lastMessageTime = out->time;
        }
        return true;
    }
    // WM_QUIT comes only when no posted message matches; allowQuit false leaves it for
    // WinQuitPending to see.
    if (q.quit && allowQuit && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        if (remove) q.quit = false;
        return true;
    }
    // WM_PAINT is made on demand from needsPaint and never stored in the queue.
    if (HWND p = FindPaintWindow(q, filter, lo, hi)) {
        *out = MSG{};
        out->hwnd = p;
        out->message = WM_PAINT;
        out->time = GetTickCount();
        return true;
    }
    if ((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi)) {
        // Of the timers already due and passing the window filter, the earliest due wins; on a tie
        // the first in the vector.
        const std::uint64_t now = TheClock().TickCount();
        TimerEntry* best = nullptr;
        for (TimerEntry& t : q.timers) {
            if (t.due > now) continue;
            MSG probe;
            probe.hwnd = t.hwnd;
            probe.message = WM_TIMER;
            // The message range was checked above, so the probe is tested against the window
            // filter alone.
            if (filter && !FilterMatches(filter, 0, 0, probe)) continue;
            if (!best || t.due < best->due) best = &t;
        }
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = reinterpret_cast<LPARAM>(best->proc);
            out->time = static_cast<DWORD>(now);
            if (remove) {
                // Coalesced: however many periods were missed, one WM_TIMER, and the next is due one
                // period after this one (or one period from now when that is already past).
                best->due += best->period;
                // With period 100, due 1000 and now 1350: due becomes 1100, which is not after
                // now, so it becomes 1450.
                if (best->due <= now) best->due = now + best->period;
                q.lastMessageTime = out->time;
            }
            return true;
        }
    }
    return false;
}

// Blocks for a bounded time and returns; the caller loops on Fetch, so returning early is never an
// error. The idle handler gets the first chance.
void WaitForMessages(ThreadQueue& q, Lock& lock) {
    if (q.idle) {
        auto idle = q.idle;
        const int depth = q.modalDepth;
        lock.unlock();
        const bool did = idle(depth);
        lock.lock();
        if (did) return;
    }
    // Checked after the idle handler, which ran without the lock and may have posted something.
    if (!q.sent.empty() || !q.posted.empty() || q.quit) return;
    std::uint64_t next = UINT64_MAX;
    for (const TimerEntry& t : q.timers) next = std::min(next, t.due);
    if (next == UINT64_MAX) {
        // With no timers the thread sleeps until notified or for 50 ms at most.
        g_cv.wait_for(lock, std::chrono::milliseconds(50));
        return;
    }
    Clock& clock = TheClock();
    if (clock.IsSimulated()) {
        // Someone else moves simulated time; look again shortly.
        g_cv.wait_for(lock, std::chrono::milliseconds(5));
        return;
    }
    const std::uint64_t now = clock.TickCount();
    // A timer already due returns at once so that the next Fetch produces its WM_TIMER.
    if (next <= now) return;
    // The wait ends at the next due time but lasts at most 50 ms: due in 30 ms waits 30, due in
    // 200 waits 50.
    g_cv.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(next - now, 50)));
}

void RemoveWindowState(Window* w) {
    // Timers, posted messages and hot keys of a window that is going away.
    if (w->queue) {
        auto& timers = w->queue->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [&](const TimerEntry& t) { return t.hwnd == w->handle; }),
                     timers.end());
        auto& posted = w->queue->posted;
        posted.erase(
            std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == w->handle; }),
            posted.end());
        for (auto& sm : w->queue->sent)
            if (sm->hwnd == w->handle) sm->hwnd = nullptr; // answered 0 when its turn comes
    }
    g_hotKeys.erase(std::remove_if(g_hotKeys.begin(), g_hotKeys.end(),
                                   [&](const HotKey& k) { return k.hwnd == w->handle; }),
                    g_hotKeys.end());
}

// Only visible, enabled, activatable top-level windows qualify. The leaving window's owner comes
// first; then the frontmost such window that the leaving window does not own.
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

void ActivateWindow(HWND hwnd, WORD state);

// Acts only while leaving is still the active window. When another window can take over,
// ActivateWindow sends the deactivation; otherwise active and, if it was inside leaving, focus are
// cleared here.
void DeactivateTo(HWND leaving) {
    HWND next = nullptr;
    {
        Lock lock(g_mutex);
        if (g_active != leaving) return;
        next = PickNextActive(leaving);
    }
    if (next) {
        ActivateWindow(next, WA_ACTIVE);
        return;
    }
    HWND oldFocus = nullptr;
    {
        Lock lock(g_mutex);
        // The lock was released between the two blocks, so another thread may already have changed
        // the active window.
        if (g_active != leaving) return;
        g_active = nullptr;
        if (g_focus && IsDescendantOrSelf(leaving, g_focus)) {
            oldFocus = g_focus;
            g_focus = nullptr;
        }
    }
    SendMessageW(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (oldFocus) SendMessageW(oldFocus, WM_KILLFOCUS, 0, 0);
    winint::ShellTitleChanged();
}

// hwnd is resolved to its top-level window, which is brought to the front even when already
// active. The old window gets WA_INACTIVE with the new handle, then the new one gets state with
// the old handle.
void ActivateWindow(HWND hwnd, WORD state) {
    HWND old = nullptr;
    {
        Lock lock(g_mutex);
        Window* w = Root(Find(hwnd));
        if (!w || w->destroying) return;
        hwnd = w->handle;
        ZToFront(w);
        if (g_active == hwnd) return;
        old = g_active;
        g_active = hwnd;
    }
    // The old window may have been destroyed since the lock was released.
    if (old && IsWindow(old))
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    {
        Lock lock(g_mutex);
        if (g_active != hwnd) return; // the old window's handler activated something else
    }
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(state, 0), reinterpret_cast<LPARAM>(old));
    winint::ShellTitleChanged();
}

// A null pointer gives an empty string.
std::u16string CopyText(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

// ---- hooks shared with the rest of the window system ----

void winint::SetCreateHook(CreateHook hook, void* context) {
    t_createHook = hook;
    t_createHookContext = context;
}

// ---- classes ----

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // Null, integer and empty names are refused before the lock is taken.
    if (!wc || !wc->lpszClassName || IsNameAtom(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock(g_mutex);
    // The check ignores ASCII case, so registering "Foo" and then "FOO" fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    const std::u16string key = Fold(wc->lpszClassName);
    if (g_classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassInfo info;
    info.wc = *wc;
    info.name = wc->lpszClassName;
    info.wc.lpszClassName = nullptr; // the stored name lives in info.name
    info.wc.lpszMenuName = nullptr;
    // The returned atom only numbers the class; lookups here go by name.
    info.atom = g_nextAtom++;
    g_classes[key] = info;
    return info.atom;
}

// Existing windows are unaffected, because each copied its class name, procedure and background
// brush at creation.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    Lock lock(g_mutex);
    if (!className || IsNameAtom(className)) return FALSE;
    return g_classes.erase(Fold(className)) ? TRUE : FALSE;
}

// wc->lpszClassName points into the stored name and stays valid only while the class stays
// registered.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
    Lock lock(g_mutex);
    if (!className || IsNameAtom(className)) return FALSE;
    auto it = g_classes.find(Fold(className));
    if (it == g_classes.end()) return FALSE;
    if (wc) {
        *wc = it->second.wc;
        wc->lpszClassName = it->second.name.c_str();
    }
    return TRUE;
}

// ---- creation and destruction ----

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    HWND hwnd = nullptr;
    CREATESTRUCTW cs;
    {
        Lock lock(g_mutex);
        if (!className || IsNameAtom(className)) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto cls = g_classes.find(Fold(className));
        if (cls == g_classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* p = parent ? Find(parent) : nullptr;
        if (parent && !p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && !p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // CW_USEDEFAULT puts the window at 0; its size is the screen for a top-level window and
        // zero for a child. Negative sizes are clamped to zero.
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) width = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CXSCREEN);
        if (height == CW_USEDEFAULT) height = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CYSCREEN);
        width = std::max(0, width);
        height = std::max(0, height);

        auto w = std::make_unique<Window>();
        hwnd = reinterpret_cast<HWND>(g_nextHandle);
        g_nextHandle += 0x10;
        w->handle = hwnd;
        w->className = cls->second.name;
        w->proc = cls->second.wc.lpfnWndProc;
        w->background = cls->second.wc.hbrBackground;
        w->text = CopyText(windowName);
        // WS_VISIBLE is held back and applied at the end by ShowWindow, after WM_CREATE, WM_SIZE
        // and WM_MOVE have run.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->rect = RECT{x, y, x + width, y + height};
        w->queue = CurrentQueue();
        if (style & WS_CHILD) {
            w->parent = parent;
            // For a child, menuOrId is the control id; for a top-level window it reaches the
            // procedure only in cs.hMenu.
            w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menuOrId));
        } else if (p) {
            // A parent given without WS_CHILD makes an owned window, and the owner is the parent's
            // top-level window, so an owner is always top-level.
            w->owner = Root(p)->handle;
        }
        Window* raw = w.get();
        g_windows[hwnd] = std::move(w);
        // A new child goes to the front of its siblings. A new top-level window is put first and
        // ZToFront then places it behind the topmost band unless it is topmost itself.
        if (raw->parent)
            p->children.insert(p->children.begin(), hwnd);
        else {
            g_topLevel.insert(g_topLevel.begin(), hwnd);
            ZToFront(raw);
            EnsureBacking(raw);
        }
        // cs is filled under the lock and used after it is released; its strings are the caller's
        // own pointers.
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menuOrId;
        cs.hwndParent = parent;
        cs.cx = width;
        cs.cy = height;
        cs.x = x;
        cs.y = y;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
    }
    // The hook is taken and cleared before it runs, so a window created inside the hook does not
    // call it again.
    if (t_createHook) {
        auto hook = t_createHook;
        void* context = t_createHookContext;
        t_createHook = nullptr;
        t_createHookContext = nullptr;
        hook(hwnd, context);
    }
    // A zero from WM_NCCREATE or -1 from WM_CREATE destroys the window and fails creation;
    // DefWindowProcW answers TRUE to WM_NCCREATE.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window during creation.
    if (!IsWindow(hwnd)) return nullptr;
    // The first WM_SIZE and WM_MOVE carry the size and position after the defaults and clamping
    // above.
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    {
        Lock lock(g_mutex);
        // The whole client area is invalidated with erase, so the first WM_PAINT arrives when the
        // message loop runs.
        if (Window* w = Find(hwnd)) InvalidateLocked(w, ClientOf(w), true, false);
    }
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Owned windows go first, recursively; then the subtree is marked dying and hidden, capture,
// activation and focus are handed off, WM_DESTROY goes parent-first and WM_NCDESTROY child-first,
// and last the windows are unlinked and freed.
BOOL DestroyWindow(HWND hwnd) {
    CheckCallingThread(hwnd, "DestroyWindow");
    std::vector<HWND> owned;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        // A call for a window that is already being destroyed returns FALSE.
        if (!w || w->destroying) return FALSE;
        if (!w->parent)
            for (HWND h : g_topLevel) {
                Window* t = Find(h);
                if (t && t->owner == hwnd) owned.push_back(h);
            }
    }
    for (HWND h : owned) DestroyWindow(h);

    std::vector<HWND> subtree;
    bool releaseCapture = false;
    bool wasActive = false;
    HWND lostFocus = nullptr;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w || w->destroying) return FALSE;
        // Collects the subtree in pre-order: hwnd first, each parent before its children.
        std::vector<HWND> stack{hwnd};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* t = Find(h);
            if (!t) continue;
            subtree.push_back(h);
            t->destroying = true;
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
        }
        // Only the subtree's root is hidden; its area in the parent, or the screen, is repainted.
        if (w->style & WS_VISIBLE) {
            w->style &= ~WS_VISIBLE;
            InvalidateUncovered(w, w->rect);
        }
        releaseCapture = g_capture && std::find(subtree.begin(), subtree.end(), g_capture) != subtree.end();
        wasActive = g_active == hwnd;
    }
    if (releaseCapture) ReleaseCapture();
    // Runs before the focus cleanup, because DeactivateTo may activate another window and move
    // focus there.
    if (wasActive) DeactivateTo(hwnd);
    {
        Lock lock(g_mutex);
        if (g_focus && std::find(subtree.begin(), subtree.end(), g_focus) != subtree.end()) {
            lostFocus = g_focus;
            g_focus = nullptr;
        }
        if (g_active && std::find(subtree.begin(), subtree.end(), g_active) != subtree.end())
            g_active = nullptr;
    }
    if (lostFocus) SendMessageW(lostFocus, WM_KILLFOCUS, 0, 0);
    for (HWND h : subtree) SendMessageW(h, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) SendMessageW(*it, WM_NCDESTROY, 0, 0);
    {
        Lock lock(g_mutex);
        for (HWND h : subtree) {
            Window* t = Find(h);
            if (!t) continue;
            // Each window is removed from its parent's list or from g_topLevel; a parent that is
            // itself in the subtree is erased with it.
            if (t->parent) {
                if (Window* p = Find(t->parent))
                    p->children.erase(std::remove(p->children.begin(), p->children.end(), h),
                                      p->children.end());
            } else {
                g_topLevel.erase(std::remove(g_topLevel.begin(), g_topLevel.end(), h), g_topLevel.end());
            }
            RemoveWindowState(t);
            if (t->region) DeleteObject(t->region);
            if (t->backing) DeleteObject(t->backing);
            if (g_focus == h) g_focus = nullptr;
            if (g_active == h) g_active = nullptr;
            if (g_capture == h) g_capture = nullptr;
        }
        // Frees the Window objects; from here Find returns null for every handle in the subtree.
        for (HWND h : subtree) g_windows.erase(h);
        ScreenChanged();
    }
    NotifyAll();
    return TRUE;
}

// Also true for a window whose destruction has started but not finished.
BOOL IsWindow(HWND hwnd) {
    Lock lock(g_mutex);
    return Find(hwnd) ? TRUE : FALSE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return DefWindowProcW(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// Handles only the messages below; every other message answers 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            Lock lock(g_mutex);
            Window* w = Find(hwnd);
            if (!w) return 0;
            brush = w->background;
        }
        if (!brush) return 0;
        const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(brush);
        // Small brush values are taken as a system colour index plus one, as in class
        // registration: a value of 6 asks GetSysColorBrush for colour 5.
        if (raw > 0 && raw <= 64) brush = GetSysColorBrush(static_cast<int>(raw - 1));
        RECT rc;
        GetClientRect(hwnd, &rc);
        // wParam is the DC from BeginPaint; the answer 1 tells BeginPaint the background was
        // erased.
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the window, so a procedure that passes WM_PAINT here gets no
        // repeat.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        // On activation the window takes focus unless focus is already on it or one of its
        // descendants.
        if (LOWORD(wParam) != WA_INACTIVE) {
            bool take = false;
            {
                Lock lock(g_mutex);
                take = !g_focus || !IsDescendantOrSelf(hwnd, g_focus);
            }
            if (take) SetFocus(hwnd);
        }
        return 0;
    case WM_SETTEXT: {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        w->text = CopyText(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    }
    case WM_GETTEXT: {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        const std::size_t size = static_cast<std::size_t>(wParam);
        if (!w || !buffer || size == 0) return 0;
        // Copies at most size - 1 units and a terminator and returns the count: size 4 with text
        // "Hello" writes "Hel" and returns 3.
        const std::size_t n = std::min(size - 1, w->text.size());
        std::copy_n(w->text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    default:
        return 0;
    }
}

// ---- tree and geometry ----

HWND GetParent(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Lock lock(g_mutex);
    Window* w = Find(child);
    Window* p = newParent ? Find(newParent) : nullptr;
    // Refuses an unknown window, an unknown parent, and a move under the window itself or one of
    // its own descendants.
    if (!w || (newParent && !p) || (newParent && IsDescendantOrSelf(child, newParent))) return nullptr;
    HWND old = w->parent;
    if (w->style & WS_VISIBLE) InvalidateUncovered(w, w->rect);
    SiblingList(w).erase(std::remove(SiblingList(w).begin(), SiblingList(w).end(), child),
                         SiblingList(w).end());
    // The window keeps its rect, now read in the new parent's coordinates, and goes to the front
    // of the new sibling list.
    if (p) {
        w->parent = newParent;
        w->style |= WS_CHILD;
        w->owner = nullptr;
        p->children.insert(p->children.begin(), child);
        // A window that becomes a child loses its backing and owner, and draws into the new root's
        // backing from then on.
        if (w->backing) {
            DeleteObject(w->backing);
            w->backing = nullptr;
        }
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        // A window that becomes top-level is put at index 0 directly, without ZToFront, and gets a
        // backing.
        g_topLevel.insert(g_topLevel.begin(), child);
        EnsureBacking(w);
    }
    InvalidateLocked(w, ClientOf(w), true, true);
    ScreenChanged();
    // The previous parent, or null when the window was top-level.
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // GW_OWNER and GW_CHILD come from the window itself; the other commands walk its front-first
    // sibling list, so GW_HWNDNEXT is the sibling just behind.
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    const auto& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST:
        return list.empty() ? nullptr : list.back();
    case GW_HWNDNEXT:
        return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow() {
    // Looked up by class name among top-level windows; null when none exists.
    return FindWindowW(u"DesktopExplorerWindow", nullptr);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Lock lock(g_mutex);
    // A window is not its own child, and only parent links count, not owners.
    if (parent == hwnd) return FALSE;
    Window* w = Find(hwnd);
    if (!w || !Find(parent)) return FALSE;
    return IsDescendantOrSelf(parent, hwnd) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    // Screen coordinates; the size equals the client size because there is no non-client area.
    const POINT o = ScreenOrigin(w);
    *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = ClientOf(w);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    CheckCallingThread(hwnd, "SetWindowPos");
    bool moved = false;
    bool sized = false;
    RECT now;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        const RECT old = w->rect;
        RECT r = old;
        // SWP_NOMOVE keeps the position and SWP_NOSIZE the size; a move alone keeps the old width
        // and height.
        if (!(flags & SWP_NOMOVE)) r = Offset(RECT{0, 0, Width(old), Height(old)}, x, y);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        moved = r.left != old.left || r.top != old.top;
        // Moving from {0,0,50,50} to x 10 with the same size gives moved true and sized false.
        sized = Width(r) != Width(old) || Height(r) != Height(old);
        if (moved || sized) {
            const bool visible = (w->style & WS_VISIBLE) != 0;
            w->rect = r;
            // The area the window left is repainted in its parent, or the screen recomposed for a
            // top-level window.
            if (visible) InvalidateUncovered(w, old);
            // A moved or resized child is repainted whole; a top-level window only when resized,
            // because a move changes nothing in its own backing.
            if (w->parent) {
                InvalidateLocked(w, ClientOf(w), true, true);
            } else if (sized) {
                EnsureBacking(w);
                InvalidateLocked(w, ClientOf(w), true, true);
            }
            ScreenChanged();
        }
        // HWND_TOPMOST and HWND_NOTOPMOST set or clear the flag and then move to the front; any
        // other handle places the window just behind that sibling.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
                ZToFront(w);
            } else if (insertAfter == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
                ZToFront(w);
            } else if (insertAfter == HWND_TOP) {
                ZToFront(w);
            } else if (insertAfter == HWND_BOTTOM) {
                ZToBack(w);
            } else {
                ZAfter(w, insertAfter);
            }
            if (w->style & WS_VISIBLE) {
                if (w->parent) InvalidateLocked(w, ClientOf(w), true, true);
            }
        }
        now = w->rect;
    }
    // The messages go out after the lock is released, and only for real changes.
    if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    if (sized) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(now), Height(now)));
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The repaint flag is ignored; invalidation follows the same rules as SetWindowPos.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    CheckCallingThread(hwnd, "MoveWindow");
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command) {
    CheckCallingThread(hwnd, "ShowWindow");
    // SW_HIDE and SW_MINIMIZE hide; every other command shows, and only SW_SHOW and SW_SHOWNORMAL
    // also activate.
    const bool show = command != SW_HIDE && command != SW_MINIMIZE;
    const bool activate = command == SW_SHOW || command == SW_SHOWNORMAL;
    bool wasVisible = false;
    bool topLevel = false;
    bool canActivate = false;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = !w->parent;
        canActivate = topLevel && !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED);
    }
    if (show != wasVisible) {
        // WM_SHOWWINDOW goes out before the style changes, and only when the visibility really
        // changes.
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        // The handler may have destroyed the window.
        if (!w) return wasVisible ? TRUE : FALSE;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateLocked(w, ClientOf(w), true, true);
            if (topLevel) ZToFront(w);
        } else {
            w->style &= ~WS_VISIBLE;
            InvalidateUncovered(w, w->rect);
        }
        ScreenChanged();
    }
    // Activation happens even when the window was already visible.
    if (show && activate && canActivate) ActivateWindow(hwnd, WA_ACTIVE);
    if (!show) {
        bool wasActive = false;
        {
            Lock lock(g_mutex);
            wasActive = g_active == hwnd;
        }
        if (wasActive) DeactivateTo(hwnd);
    }
    // The result is the visibility before the call.
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    // Requires every ancestor to be visible as well.
    return w && VisibleChain(w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled = false;
    bool changed = false;
    HWND lostFocus = nullptr;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // A change happens when the disabled state equals the request: a disabled window asked to
        // enable, or an enabled one asked to disable.
        changed = wasDisabled == static_cast<bool>(enable);
        if (changed) {
            if (enable)
                w->style &= ~WS_DISABLED;
            else
                w->style |= WS_DISABLED;
            // Focus is taken away only when a child is disabled; a disabled top-level window keeps
            // focus inside it.
            if (!enable && g_focus && IsDescendantOrSelf(hwnd, g_focus) && w->parent) {
                lostFocus = g_focus;
                g_focus = nullptr;
            }
            // Capture inside a disabled window is cleared without WM_CAPTURECHANGED.
            if (!enable && g_capture && IsDescendantOrSelf(hwnd, g_capture)) g_capture = nullptr;
        }
    }
    if (lostFocus) SendMessageW(lostFocus, WM_KILLFOCUS, 0, 0);
    if (changed) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // The previous disabled state, not success.
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    // Reads only the window's own flag; pen input uses EnabledChain, which also looks at
    // ancestors.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    CheckCallingThread(hwnd, "SetWindowText");
    if (!IsWindow(hwnd)) return FALSE;
    // The text goes through WM_SETTEXT, so a procedure can intercept it; null is sent as an empty
    // string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The buffer is cleared first, so a failed send leaves an empty string.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // Truncates like WM_GETTEXT and returns the number of units copied.
    const std::size_t n = std::min(static_cast<std::size_t>(size - 1), w->className.size());
    std::copy_n(w->className.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    default:
        return 0;
    }
}

namespace {
// Declared here so that SetWindowLongW can call it; it must run with g_mutex held.
LONG_PTR SetWindowLongLocked(Window* w, int index, LONG_PTR value);
} // namespace

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    bool closeBoxChanged = false;
    const LONG_PTR old = [&]() -> LONG_PTR {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return 0;
        const DWORD before = w->style;
        const LONG_PTR was = SetWindowLongLocked(w, index, value);
        // The shell is told only when WS_SYSMENU changes on the active window.
        closeBoxChanged = ((before ^ w->style) & WS_SYSMENU) != 0 && w->handle == g_active;
        return was;
    }();
    // The taskbar shows the active window's close box.
    if (closeBoxChanged) winint::ShellTitleChanged();
    return old;
}

namespace {

LONG_PTR SetWindowLongLocked(Window* w, int index, LONG_PTR value) {
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_ID:
        old = w->id;
        w->id = value;
        break;
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(w->style);
        // Visibility changes go through ShowWindow; the other bits are taken as given.
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    default:
        break;
    }
    return old;
}

} // namespace

HWND GetDlgItem(HWND dialog, int id) {
    Lock lock(g_mutex);
    Window* w = Find(dialog);
    if (!w) return nullptr;
    // Looks at direct children only and returns the first, in front-first order, whose id matches.
    for (HWND h : w->children) {
        Window* c = Find(h);
        if (c && c->id == id) return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    Lock lock(g_mutex);
    // An integer or null class matches every class; the class compares ignoring ASCII case, the
    // title exactly.
    const std::u16string cls = className && !IsNameAtom(className) ? Fold(className) : std::u16string();
    // Top-level windows only, front first, so the frontmost match wins; dying windows are skipped.
    for (HWND h : g_topLevel) {
        Window* w = Find(h);
        if (!w || w->destroying) continue;
        if (!cls.empty() && Fold(w->className.c_str()) != cls) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        Lock lock(g_mutex);
        // A snapshot: the callback runs without the lock, windows destroyed meanwhile are skipped,
        // and windows created meanwhile are not visited.
        list = g_topLevel;
    }
    for (HWND h : list) {
        if (!IsWindow(h)) continue;
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        Lock lock(g_mutex);
        Window* w = Find(parent);
        if (!w) return FALSE;
        // Every descendant, depth-first in pre-order with front siblings first; like EnumWindows
        // it calls back on a snapshot.
        std::vector<HWND> stack(w->children.rbegin(), w->children.rend());
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            list.push_back(h);
            if (Window* c = Find(h))
                for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(*it);
        }
    }
    for (HWND h : list) {
        if (!IsWindow(h)) continue;
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ScreenOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ScreenOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen. The return packs dx in the low word and dy in the high
// word: from origin (30,40) to origin (10,10) moves points by (20,30).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    Lock lock(g_mutex);
    POINT a{0, 0};
    POINT b{0, 0};
    if (from) {
        Window* w = Find(from);
        if (!w) return 0;
        a = ScreenOrigin(w);
    }
    if (to) {
        Window* w = Find(to);
        if (!w) return 0;
        b = ScreenOrigin(w);
    }
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// The region test uses coordinates relative to the window's top-left.
bool HitsWindow(Window* w, LONG x, LONG y) {
    // x, y in the coordinates of w's parent client (screen for top-level windows).
    if (!(w->style & WS_VISIBLE) || w->destroying || !Contains(w->rect, x, y)) return false;
    if (w->region) {
        gdi::Region* rg = gdi::Resolve<gdi::Region>(w->region);
        if (rg && !rg->Contains(x - w->rect.left, y - w->rect.top)) return false;
    }
    return true;
}

// Finds the frontmost visible top-level window under p, then steps into the frontmost hit child
// until none is hit. Disabled windows are hit too.
HWND HitTest(POINT p) {
    Window* hit = nullptr;
    for (HWND h : g_topLevel) {
        Window* w = Find(h);
        if (w && HitsWindow(w, p.x, p.y)) {
            hit = w;
            break;
        }
    }
    if (!hit) return nullptr;
    LONG x = p.x - hit->rect.left;
    LONG y = p.y - hit->rect.top;
    for (;;) {
        Window* inner = nullptr;
        for (HWND h : hit->children) {
            Window* c = Find(h);
            if (c && HitsWindow(c, x, y)) {
                inner = c;
                break;
            }
        }
        if (!inner) break;
        x -= inner->rect.left;
        y -= inner->rect.top;
        hit = inner;
    }
    return hit->handle;
}

} // namespace

HWND WindowFromPoint(POINT point) {
    Lock lock(g_mutex);
    return HitTest(point);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Lock lock(g_mutex);
    Window* w = Find(parent);
    // point is in the parent's client coordinates; only direct children are tested, without any
    // visibility check, and the parent is returned when none contains it.
    if (!w || !Contains(ClientOf(w), point.x, point.y)) return nullptr;
    for (HWND h : w->children) {
        Window* c = Find(h);
        if (c && Contains(c->rect, point.x, point.y)) return h;
    }
    return parent;
}

int GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        // Screen size comes from the screen bitmap, with a fixed fallback when there is none;
        // every other index answers 0.
        if (gdi::Bitmap* s = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap()))
            return index == SM_CXSCREEN ? s->Width() : s->Height();
        return index == SM_CXSCREEN ? 240 : 320;
    }
    return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID value, UINT) {
    if (action == SPI_GETWORKAREA && value) {
        *static_cast<RECT*>(value) =
            RECT{0, 26, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    if (action == SPI_GETOEMINFO) {
        const std::u16string oem = Utf8ToUtf16(DeviceRoot::Setting("oem"));
        // param is the buffer size in bytes and must hold the text plus a terminator: a
        // one-character setting needs at least 4 bytes.
        if (!value || param / sizeof(char16_t) < oem.size() + 1) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* out = static_cast<char16_t*>(value);
        std::copy(oem.begin(), oem.end(), out);
        out[oem.size()] = 0;
        return TRUE;
    }
    return FALSE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    // An unknown region handle is refused without changing anything; a valid one becomes owned by
    // the window.
    if (region && !gdi::Resolve<gdi::Region>(region)) return 0;
    if (w->region && w->region != region) DeleteObject(w->region);
    w->region = region;
    if (w->style & WS_VISIBLE) {
        InvalidateUncovered(w, w->rect);
        if (redraw) InvalidateLocked(w, ClientOf(w), true, true);
    }
    ScreenChanged();
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    // Copies into the caller's region, which stays the caller's.
    if (!w || !w->region || !region) return ERROR;
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}

// ---- messages ----

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lock lock(g_mutex);
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    // HWND_BROADCAST posts one copy to each top-level window's queue; a null hwnd posts a thread
    // message to the caller's own queue.
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : g_topLevel) {
            Window* w = Find(h);
            if (!w) continue;
            m.hwnd = h;
            w->queue->posted.push_back(m);
        }
        NotifyAll();
        return TRUE;
    }
    if (!hwnd) {
        CurrentQueue()->posted.push_back(m);
        NotifyAll();
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->queue->posted.push_back(m);
    NotifyAll();
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != HWND_BROADCAST) CheckCallingThread(hwnd, "SendMessage");
    // Results of a broadcast are discarded and the answer is 0.
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> list;
        {
            Lock lock(g_mutex);
            list = g_topLevel;
        }
        for (HWND h : list) SendMessageW(h, message, wParam, lParam);
        return 0;
    }
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::shared_ptr<ThreadQueue> mine = CurrentQueue();
    // A window of the calling thread is called directly, without queueing.
    if (w->queue == mine) {
        lock.unlock();
        return CallProc(hwnd, message, wParam, lParam);
    }
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    w->queue->sent.push_back(sm);
    NotifyAll();
    while (!sm->done) {
        ProcessSentMessages(*mine, lock); // a thread waiting for an answer still answers others
        if (sm->done) break;
        // There is no overall timeout: the sender waits as long as the target thread takes to
        // answer.
        g_cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return sm->result;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    // Never waits, but any sent messages are handled during the call.
    return Fetch(*q, lock, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, true) ? TRUE
                                                                                                  : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    {
        Lock lock(g_mutex);
        // A filter of -1 (thread messages only) is accepted without a window check.
        if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Find(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    while (!Fetch(*q, lock, msg, hwnd, filterMin, filterMax, true, true)) WaitForMessages(*q, lock);
    // FALSE for WM_QUIT and -1 for a bad window or null msg; otherwise it blocks until a message
    // matches.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    MSG m;
    while (!Fetch(*q, lock, &m, nullptr, 0, 0, false, true)) WaitForMessages(*q, lock);
    return TRUE;
}

namespace {

char16_t CharForKey(BYTE vk, bool shift, bool caps) {
    // Letters come out upper-case when exactly one of shift and caps is on: 'A' with both gives
    // 'a'.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>((shift != caps) ? vk : vk - 'A' + 'a');
    // Shifted digits come from the string indexed by the digit.
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk);
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 27;
    case 0xBA:
        return shift ? u':' : u';';
    case 0xBB:
        return shift ? u'+' : u'=';
    case 0xBC:
        return shift ? u'<' : u',';
    case 0xBD:
        return shift ? u'_' : u'-';
    case 0xBE:
        return shift ? u'>' : u'.';
    case 0xBF:
        return shift ? u'?' : u'/';
    case 0xC0:
        return shift ? u'~' : u'`';
    case 0xDB:
        return shift ? u'{' : u'[';
    case 0xDC:
        return shift ? u'|' : u'\\';
    case 0xDD:
        return shift ? u'}' : u']';
    case 0xDE:
        return shift ? u'"' : u'\'';
    default:
        return 0;
    }
}

} // namespace

BOOL TranslateMessage(const MSG* msg) {
    // Only WM_KEYDOWN makes a character, using the key state already updated when that message was
    // removed.
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    const bool shift = (q->keys[VK_SHIFT] & 0x80) != 0;
    const bool caps = (q->keys[VK_CAPITAL] & 0x01) != 0;
    const char16_t ch = CharForKey(static_cast<BYTE>(msg->wParam), shift, caps);
    if (!ch) return FALSE;
    MSG c = *msg;
    c.message = WM_CHAR;
    c.wParam = ch;
    // WM_CHAR goes to the front of the queue so it is the very next message fetched.
    q->posted.push_front(c);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    // A timer with a callback calls it directly, with the current tick count, instead of the
    // window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    {
        Lock lock(g_mutex);
        Window* w = Find(msg->hwnd);
        // Messages for windows of other threads, or for windows already gone, are dropped and
        // answer 0.
        if (!w || w->queue != CurrentQueue()) return 0;
    }
    const LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that ignores WM_PAINT must not get it forever.
        Lock lock(g_mutex);
        if (Window* w = Find(msg->hwnd)) {
            w->needsPaint = false;
            w->update = RECT{};
            w->erase = false;
        }
    }
    return r;
}

void PostQuitMessage(int exitCode) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    // A flag, not a queued message: a second call only replaces the code, and WM_QUIT comes out
    // after posted messages.
    q->quit = true;
    q->quitCode = exitCode;
    NotifyAll();
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) return 0;
    Lock lock(g_mutex);
    const std::u16string key = Fold(name);
    auto it = g_registeredMessages.find(key);
    // The same name in any ASCII case gives the same id.
    if (it != g_registeredMessages.end()) return it->second;
    // Returns 0 once the ids pass 0xFFFF.
    if (g_nextRegisteredMessage > 0xFFFF) return 0;
    const UINT id = g_nextRegisteredMessage++;
    g_registeredMessages[key] = id;
    return id;
}

DWORD GetMessageTime() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return q->lastMessageTime;
}

BOOL InSendMessage() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return q->inSend > 0 ? TRUE : FALSE;
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    Lock lock(g_mutex);
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A window timer lives on the window's queue, which may belong to another thread.
        q = w->queue;
    } else {
        q = CurrentQueue();
        // A thread timer gets a fresh identifier unless an existing one is being reset.
        bool exists = false;
        // A thread timer keeps the caller's id only when resetting an existing one; otherwise it
        // gets a fresh id from a counter shared by all threads.
        for (const TimerEntry& t : q->timers) exists = exists || (!t.hwnd && t.id == id);
        if (!exists) {
            static UINT_PTR next = 0x7F00;
            id = ++next;
        }
    }
    // An elapse of 0 becomes 1, so the timer cannot be due continuously.
    elapse = std::max<UINT>(1, elapse);
    const std::uint64_t due = TheClock().TickCount() + elapse;
    for (TimerEntry& t : q->timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = elapse;
            t.due = due;
            t.proc = proc;
            NotifyAll();
            // Resetting replaces period, due time and callback; the answer is the id, or 1 when
            // the id is 0.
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
    // FALSE when no timer with this window and id existed.
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; }),
                 timers.end());
    // A WM_TIMER already taken off the queue stays delivered; none is pending in the queue itself,
    // because timer messages are made when they are fetched.
    return timers.size() != before ? TRUE : FALSE;
}

// ---- painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd) CheckCallingThread(hwnd, "InvalidateRect");
    Lock lock(g_mutex);
    // A null window invalidates every top-level window together with its children.
    if (!hwnd) {
        for (HWND h : g_topLevel)
            if (Window* w = Find(h)) InvalidateLocked(w, ClientOf(w), erase != 0, true);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // rect is in client coordinates; children are not included.
    InvalidateLocked(w, rect ? *rect : ClientOf(w), erase != 0, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Only a rect covering the whole update area validates; a partial one removes nothing. With
    // update {0,0,50,50}, validating {0,0,40,50} leaves all of it invalid.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->needsPaint = false;
        w->update = RECT{};
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Reports the stored bounding box, or an empty rect when nothing is pending.
    if (rect) *rect = w->needsPaint ? w->update : RECT{};
    return w->needsPaint ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    CheckCallingThread(hwnd, "UpdateWindow");
    std::vector<HWND> order;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        // Painting happens only on the thread that owns the window.
        if (w->queue != CurrentQueue()) {
            // Only the owning thread paints: the invalid area stays, and its queue produces the
            // WM_PAINT there.
            NotifyAll();
            return TRUE;
        }
        // Visible windows of the subtree in pre-order, so parents paint before the children drawn
        // over them.
        std::vector<HWND> stack{hwnd};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* t = Find(h);
            if (!t || !(t->style & WS_VISIBLE)) continue;
            order.push_back(h);
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
        }
        // A hidden ancestor means nothing is on screen to paint.
        if (!VisibleChain(w)) return TRUE;
    }
    for (HWND h : order) {
        bool paint = false;
        {
            Lock lock(g_mutex);
            Window* t = Find(h);
            // Checked again just before each dispatch, because painting an earlier window may have
            // validated or invalidated this one.
            paint = t && t->needsPaint;
        }
        if (!paint) continue;
        MSG m;
        m.hwnd = h;
        m.message = WM_PAINT;
        DispatchMessageW(&m);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    CheckCallingThread(hwnd, "RedrawWindow");
    RECT area{};
    bool whole = true;
    if (rect) {
        area = *rect;
        whole = false;
    } else if (region) {
        // A region is reduced to its bounding box; without a rect or a usable region the whole
        // client area is used.
        if (GetRgnBox(region, &area) != ERROR) whole = false;
    }
    if (flags & RDW_INVALIDATE) {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        InvalidateLocked(w, whole ? ClientOf(w) : area, (flags & RDW_ERASE) != 0,
                         (flags & RDW_ALLCHILDREN) != 0);
    }
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, whole ? nullptr : &area);
    // Painting follows any invalidation and validation above.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    HDC dc = nullptr;
    bool erase = false;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        if (!w) return nullptr;
        // With nothing pending, rcPaint is empty.
        RECT update = w->needsPaint ? w->update : RECT{};
        erase = w->erase;
        dc = MakeWindowDC(w, &update);
        ps->hdc = dc;
        ps->rcPaint = update;
        // The window is validated before WM_ERASEBKGND, so invalidation during painting sets up a
        // fresh WM_PAINT.
        w->needsPaint = false;
        w->update = RECT{};
        w->erase = false;
    }
    ++g_paintCount;
    if (erase && dc)
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    // Releasing the DC marks the screen changed and calls the paint observer.
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (hwnd) CheckCallingThread(hwnd, "GetDC");
    // A null window gives a screen DC; a window DC is clipped to visibility only, not to an update
    // area.
    if (!hwnd) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    return MakeWindowDC(w, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    // The same as GetDC, since windows have no non-client area.
    return GetDC(hwnd);
}

// The window argument is ignored: the DC alone decides. Window DCs are deleted, bump the screen
// generation and call the paint observer outside the lock; screen DCs are only deleted; anything
// else answers 0.
int ReleaseDC(HWND, HDC dc) {
    std::function<void()> observer;
    {
        Lock lock(g_mutex);
        auto it = g_windowDCs.find(dc);
        if (it == g_windowDCs.end()) {
            // A screen DC from GetDC(nullptr).
            if (gdi::DeviceContext* d = gdi::ResolveDC(dc);
                d && d->GetType() == gdi::DeviceContext::Type::Screen) {
                DeleteDC(dc);
                return 1;
            }
            return 0;
        }
        g_windowDCs.erase(it);
        DeleteDC(dc);
        ScreenChanged();
        observer = g_paintObserver;
    }
    if (observer) observer();
    return 1;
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
            // Focusing a window in an inactive top-level window activates that window first,
            // unless it is WS_EX_NOACTIVATE.
            activate = root && root->handle != g_active && !(root->exStyle & WS_EX_NOACTIVATE);
        }
    }
    if (activate) ActivateWindow(hwnd, WA_ACTIVE);
    {
        Lock lock(g_mutex);
        if (hwnd && !Find(hwnd)) return nullptr;
        old = g_focus;
        // Focusing the window that already has focus sends no messages.
        if (old == hwnd) return old;
        g_focus = hwnd;
    }
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        Lock lock(g_mutex);
        // A WM_KILLFOCUS handler that moved focus elsewhere cancels WM_SETFOCUS here.
        if (g_focus != hwnd) return old;
    }
    // A null hwnd clears focus and sends only WM_KILLFOCUS to the old window.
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
        // An unknown window leaves capture unchanged and answers null.
        if (!Find(hwnd)) return nullptr;
        old = g_capture;
        g_capture = hwnd;
    }
    // The old window is told when capture passes to another window; setting it again on the same
    // window sends nothing.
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
    // Always TRUE, whether or not anything was captured.
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    Lock lock(g_mutex);
    return g_capture;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
        // A disabled or unknown window is refused with null; otherwise the previous active window
        // is returned.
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
        Window* w = Root(Find(hwnd));
        if (!w) return FALSE;
        hwnd = w->handle;
        // ActivateWindow brings the window to the front as well; this call covers the case where
        // it returns early.
        ZToFront(w);
    }
    ActivateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

namespace {
std::function<void(BYTE)> g_keyClickObserver;
std::uint64_t g_keyClicks = 0;
} // namespace

void WinSetKeyClickObserver(std::function<void(BYTE vk)> observer) {
    Lock lock(g_mutex);
    g_keyClickObserver = std::move(observer);
}

std::uint64_t WinKeyClickCount() {
    Lock lock(g_mutex);
    return g_keyClicks;
}

// Each press not marked silent counts as a key click and calls the click observer outside the
// lock, before the key is routed.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, std::uintptr_t) {
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    if (!up && !(flags & KEYEVENTF_SILENT)) {
        std::function<void(BYTE)> observer;
        {
            Lock lock(g_mutex);
            ++g_keyClicks;
            observer = g_keyClickObserver;
        }
        if (observer) observer(vk);
    }
    Lock lock(g_mutex);
    if (up)
        g_asyncKeys[vk] &= static_cast<BYTE>(~0x80);
    else
        g_asyncKeys[vk] |= 0x80;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) g_asyncKeys[VK_SHIFT] = g_asyncKeys[vk];

    // Modifiers come from the global async state after this key is applied.
    UINT mods = 0;
    if (g_asyncKeys[VK_SHIFT] & 0x80) mods |= MOD_SHIFT;
    if (g_asyncKeys[VK_CONTROL] & 0x80) mods |= MOD_CONTROL;
    if (g_asyncKeys[VK_MENU] & 0x80) mods |= MOD_ALT;
    const bool appButton = winint::IsApplicationButton(vk);
    bool hotKeyed = false;
    // The first hot key with this key and exactly these modifiers takes the key and posts
    // WM_HOTKEY to its window's queue.
    for (const HotKey& k : g_hotKeys) {
        if (k.vk != vk) continue;
        // The application buttons come with the Windows key held, as on the handheld.
        const UINT wanted = k.modifiers & ~MOD_KEYUP;
        const UINT have = appButton ? (mods | MOD_WIN) : mods;
        if (wanted != have) continue;
        hotKeyed = true;
        // A hot key for the other edge posts nothing but still counts as claimed, so an
        // application button then reaches the focus window as an ordinary key message.
        if (up != ((k.modifiers & MOD_KEYUP) != 0)) continue;
        Window* w = Find(k.hwnd);
        if (!w) continue;
        MSG m;
        m.hwnd = k.hwnd;
        m.message = WM_HOTKEY;
        m.wParam = static_cast<WPARAM>(k.id);
        // The low word holds the modifiers without MOD_KEYUP, the high word the key.
        m.lParam = MAKELPARAM(static_cast<int>(k.modifiers & ~MOD_KEYUP), vk);
        m.time = GetTickCount();
        w->queue->posted.push_back(m);
        NotifyAll();
        return;
    }
    // Without a hot key or GAPI input the shell keeps the application buttons.
    if (appButton && !hotKeyed && !winint::GapiInputOpen()) return;
    // Keys go to the focus window, else the active window, and are dropped when there is neither.
    HWND target = g_focus ? g_focus : g_active;
    Window* w = Find(target);
    if (!w) return;
    MSG m;
    m.hwnd = target;
    m.message = up ? WM_KEYUP : WM_KEYDOWN;
    m.wParam = vk;
    // Repeat count 1, scan code in bits 16 to 23, bit 24 for extended keys, and bits 30 and 31 set
    // on release.
    m.lParam = static_cast<LPARAM>(1u | (static_cast<std::uint32_t>(scan) << 16) |
                                   ((flags & KEYEVENTF_EXTENDEDKEY) ? 0x01000000u : 0u) |
                                   (up ? 0xC0000000u : 0u));
    m.time = GetTickCount();
    w->queue->posted.push_back(m);
    NotifyAll();
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    const BYTE s = q->keys[vk];
    // High bit for down, low bit for toggle: caps lock toggled on and up gives 0x0001. Values
    // outside 0 to 255 give 0.
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    Lock lock(g_mutex);
    // Reports only the down bit from the global state.
    return static_cast<SHORT>((g_asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    Lock lock(g_mutex);
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const UINT mods = modifiers & ~MOD_KEYUP;
    for (const HotKey& k : g_hotKeys) {
        // Refused when this window already uses the id, or when any hot key has the same key and
        // modifiers, MOD_KEYUP ignored.
        if ((k.hwnd == hwnd && k.id == id) || ((k.modifiers & ~MOD_KEYUP) == mods && k.vk == vk)) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    if (winint::ShellKeyClaimed(mods, vk)) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    g_hotKeys.push_back(HotKey{hwnd, id, modifiers, vk});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
    Lock lock(g_mutex);
    const auto before = g_hotKeys.size();
    g_hotKeys.erase(std::remove_if(g_hotKeys.begin(), g_hotKeys.end(),
                                   [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; }),
                    g_hotKeys.end());
    // FALSE with ERROR_HOTKEY_NOT_REGISTERED when no entry matched.
    if (g_hotKeys.size() == before) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // Only the wait and arrow cursors exist; they are static icons, so the handles never need
    // freeing.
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

// ---- modal loop ----

INT_PTR RunModalLoop(HWND dialog, HWND owner, bool (*preTranslate)(MSG*, void*), void* context) {
    // Marks the dialog modal and raises the modal depth, disables the owner, shows the dialog
    // unless EndDialog already ran, then pumps this thread's messages until the dialog ends, dies
    // or WM_QUIT arrives. The result is -1 unless EndDialog set one.
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    {
        Lock lock(g_mutex);
        Window* w = Find(dialog);
        if (!w) return -1;
        w->inModal = true;
        ++q->modalDepth;
    }
    // The owner is disabled only when it was enabled, so enabling it afterwards restores its
    // earlier state.
    const bool disableOwner = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    bool ended = false;
    {
        Lock lock(g_mutex);
        Window* w = Find(dialog);
        ended = !w || w->modalEnded;
    }
    if (!ended) ShowWindow(dialog, SW_SHOW);

    INT_PTR result = -1;
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        {
            Lock lock(g_mutex);
            Window* w = Find(dialog);
            if (!w || w->destroying) break;
            if (w->modalEnded) {
                result = w->modalResult;
                break;
            }
        }
        MSG m;
        // Every message of this thread is dispatched here, not only the dialog's, so other windows
        // keep working.
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        if (got < 0) break;
        // preTranslate answering true consumes the message.
        if (preTranslate && preTranslate(&m, context)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    {
        Lock lock(g_mutex);
        --q->modalDepth;
        if (Window* w = Find(dialog)) w->inModal = false;
    }
    // The owner is enabled before the dialog goes, so that activation returns to it.
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    // WM_QUIT is posted again with its code so the outer message loop ends as well.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Lock lock(g_mutex);
    Window* w = Find(dialog);
    if (!w) return FALSE;
    // May be called before the loop starts; the loop checks these fields before showing the dialog
    // and before every message.
    w->modalEnded = true;
    w->modalResult = result;
    MSG m;
    m.hwnd = dialog;
    m.message = WM_NULL; // wakes a loop that waits for messages
    w->queue->posted.push_back(m);
    NotifyAll();
    return TRUE;
}

bool IsInModalLoop(HWND dialog) {
    Lock lock(g_mutex);
    Window* w = Find(dialog);
    // True only while RunModalLoop runs for this window.
    return w && w->inModal;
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
    // MK_LBUTTON is set on pen-down and on moves while the pen is down; pen-up carries 0.
    m.wParam = (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && g_penDown)) ? MK_LBUTTON : 0;
    // Client coordinates: pen at (50,60) on a window whose origin is (10,30) gives (40,30).
    m.lParam = MAKELPARAM(x - o.x, y - o.y);
    m.time = GetTickCount();
    m.pt = POINT{x, y};
    w->queue->posted.push_back(m);
    NotifyAll();
    return target;
}

bool WinInjectChar(char16_t ch) {
    Lock lock(g_mutex);
    // Goes to the focus window, else the active window; false when there is neither.
    HWND target = g_focus ? g_focus : g_active;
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

bool WinComposeScreen() {
    Lock lock(g_mutex);
    const std::uint64_t generation = g_screenGeneration.load();
    // Nothing is redrawn unless the screen generation changed since the last composition.
    if (generation == g_composedGeneration) return false;
    gdi::Bitmap* screen = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap());
    if (!screen) return false;
    for (int y = 0; y < screen->Height(); ++y) screen->FillSpan(y, 0, screen->Width(), kDesktopColor);
    if (GdiDrawLogEnabled()) GdiDrawLogClear(GdiGetScreenBitmap());
    // Back to front, so front windows are drawn last and cover those behind.
    for (auto it = g_topLevel.rbegin(); it != g_topLevel.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || !(w->style & WS_VISIBLE) || !w->backing) continue;
        gdi::Bitmap* b = gdi::Resolve<gdi::Bitmap>(w->backing);
        if (!b) continue;
        gdi::Region* region = w->region ? gdi::Resolve<gdi::Region>(w->region) : nullptr;
        // Drawing is limited to the screen, the window rect and the backing size at once.
        const int x0 = std::max<int>(0, w->rect.left);
        const int y0 = std::max<int>(0, w->rect.top);
        const int x1 =
            std::min<int>({screen->Width(), static_cast<int>(w->rect.right), w->rect.left + b->Width()});
        const int y1 =
            std::min<int>({screen->Height(), static_cast<int>(w->rect.bottom), w->rect.top + b->Height()});
        if (GdiDrawLogEnabled()) {
            RECT visible{x0, y0, x1, y1};
            if (region) {
                RECT box = region->Box();
                OffsetRect(&box, w->rect.left, w->rect.top);
                IntersectRect(&visible, &visible, &box);
            }
            GdiDrawLogCompose(GdiGetScreenBitmap(), w->backing, w->rect.left, w->rect.top, visible, DrawLogName(*w));
        }
        for (int y = y0; y < y1; ++y) {
            const int by = y - w->rect.top;
            // Rows are copied whole, four bytes per pixel, when there is no region and both
            // bitmaps are 32-bit; otherwise pixel by pixel with the region test.
            if (!region && b->BitCount() == 32 && screen->BitCount() == 32 && x1 > x0) {
                std::copy_n(b->Row(by) + (x0 - w->rect.left) * 4, (x1 - x0) * 4, screen->Row(y) + x0 * 4);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const int bx = x - w->rect.left;
                if (region && !region->Contains(bx, by)) continue;
                screen->SetColor(x, y, b->GetColor(bx, by));
            }
        }
    }
    g_composedGeneration = generation;
    return true;
}

std::uint64_t WinScreenGeneration() {
    return g_screenGeneration.load();
}

void WinSetPaintObserver(std::function<void()> observer) {
    Lock lock(g_mutex);
    g_paintObserver = std::move(observer);
}

void WinSetIdleHandler(std::function<bool(int)> handler) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    // The handler belongs to the calling thread's queue only.
    q->idle = std::move(handler);
}

int WinModalDepth() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return q->modalDepth;
}

std::optional<std::uint64_t> WinNextTimerDue() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    std::optional<std::uint64_t> next;
    // Earliest due time of this thread's timers, or empty when it has none.
    for (const TimerEntry& t : q->timers)
        if (!next || t.due < *next) next = t.due;
    return next;
}

int WinDispatchPending() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    int count = 0;
    // A window that invalidates itself on every paint must not keep this loop going forever.
    for (int guard = 0; guard < 100000; ++guard) {
        MSG m;
        {
            Lock lock(g_mutex);
            // Fetch never waits and leaves WM_QUIT for WinQuitPending; the lock is held only
            // around Fetch.
            if (!Fetch(*q, lock, &m, nullptr, 0, 0, true, false)) break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++count;
    }
    // The number of messages dispatched.
    return count;
}

bool WinQuitPending() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return q->quit;
}

// Dispatches until the clock reaches target. A simulated clock jumps straight to the next timer or
// target, so no real time passes; with now 0, ms 100 and a timer due at 30, it advances 30,
// dispatches, and goes on.
void WinRunFor(DWORD ms) {
    Clock& clock = TheClock();
    const std::uint64_t target = clock.TickCount() + ms;
    for (;;) {
        WinDispatchPending();
        if (WinQuitPending()) return;
        const std::uint64_t now = clock.TickCount();
        if (now >= target) break;
        std::uint64_t next = target;
        // An overdue timer still moves the clock by at least 1, so the loop always makes progress.
        if (auto due = WinNextTimerDue()) next = std::min(next, std::max(*due, now + 1));
        if (clock.IsSimulated()) {
            if (auto* sim = dynamic_cast<SimulatedClock*>(&clock))
                sim->Advance(next - now);
            else
                clock.Sleep(static_cast<DWORD>(next - now));
        } else {
            std::shared_ptr<ThreadQueue> q = CurrentQueue();
            Lock lock(g_mutex);
            // With a real clock it waits for a message or up to 20 ms, whichever comes first.
            if (q->posted.empty() && q->sent.empty())
                g_cv.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(next - now, 20)));
        }
    }
    // A last pass picks up timers that became due at the target time.
    WinDispatchPending();
}

void WinSetMessageBoxHandler(MessageBoxHandler handler) {
    Lock lock(g_mutex);
    g_messageBoxHandler = std::move(handler);
}

bool WinAskMessageBoxHandler(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type,
                             int* answer) {
    MessageBoxHandler handler = winint::CurrentMessageBoxHandler();
    // false when no handler is installed; the handler runs without the lock.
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
        // The observer is copied under the lock and called after it is released.
        observer = g_messageBoxAnswerObserver;
    }
    if (observer) observer(answer);
}

bool WinIsWaitCursor() {
    return g_waitCursor.load();
}

std::uint64_t WinPaintCount() {
    return g_paintCount.load();
}

void WinSetWrongThreadObserver(WrongThreadObserver observer) {
    Lock lock(g_mutex);
    // An empty observer turns the check off.
    g_threadCheck = static_cast<bool>(observer);
    g_wrongThreadObserver = std::move(observer);
}

void WinResetForTests() {
    std::vector<HWND> tops;
    {
        Lock lock(g_mutex);
        tops = g_topLevel;
    }
    // Destroying top-level windows also destroys their children and owned windows.
    for (HWND h : tops) DestroyWindow(h);
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    // Only the calling thread's queue is cleared; class registrations, registered messages and the
    // handle counter stay as they are.
    Lock lock(g_mutex);
    q->posted.clear();
    q->sent.clear();
    q->timers.clear();
    q->quit = false;
    q->quitCode = 0;
    q->modalDepth = 0;
    q->idle = nullptr;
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
