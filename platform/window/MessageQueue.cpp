// The message queues: delivering to window procedures, sent and posted messages, fetching in
// Windows' order (sent, posted and input, WM_QUIT, WM_PAINT, WM_TIMER), waiting, translating and
// dispatching, registered messages, the modal loop, and the hosts' loop stepping (pending
// dispatch, running for a stretch of clock time, the idle hook and the input pump).
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowSystemInternal.h"

#include "platform/base/Clock.h"
#include "platform/gdi/DrawLog.h"

#include <algorithm>
#include <chrono>

using namespace wincore;

namespace {

std::map<std::u16string, UINT> g_registeredMessages;
UINT g_nextRegisteredMessage = 0xC000;

// ---- procedures ----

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
    GdiDrawOwner owner(paintOwner);
    if (!proc) return DefWindowProcW(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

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

bool FilterMatches(HWND filter, UINT lo, UINT hi, const MSG& m) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter && !IsDescendantOrSelf(filter, m.hwnd)) {
        return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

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

void UpdateKeyState(ThreadQueue& q, const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP && m.message != WM_SYSKEYDOWN &&
        m.message != WM_SYSKEYUP)
        return;
    const BYTE vk = static_cast<BYTE>(m.wParam);
    const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    if (down) {
        if (!(q.keys[vk] & 0x80)) q.keys[vk] ^= 0x01; // toggle on each press
        q.keys[vk] |= 0x80;
    } else {
        q.keys[vk] &= static_cast<BYTE>(~0x80);
    }
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) q.keys[VK_SHIFT] = q.keys[vk];
}

// One message for the queue, in Windows' order: sent (handled here), posted and input, WM_QUIT,
// WM_PAINT, WM_TIMER.
bool Fetch(ThreadQueue& q, Lock& lock, MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool allowQuit,
           bool timers = true) {
    ProcessSentMessages(q, lock);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!FilterMatches(filter, lo, hi, *it)) continue;
        *out = *it;
        if (remove) {
            q.posted.erase(it);
            UpdateKeyState(q, *out);
            q.lastMessageTime = out->time;
        }
        return true;
    }
    if (q.quit && allowQuit && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        if (remove) q.quit = false;
        return true;
    }
    if (HWND p = FindPaintWindow(q, filter, lo, hi)) {
        *out = MSG{};
        out->hwnd = p;
        out->message = WM_PAINT;
        out->time = GetTickCount();
        return true;
    }
    if (timers && ((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi))) {
        const std::uint64_t now = TheClock().TickCount();
        TimerEntry* best = nullptr;
        for (TimerEntry& t : q.timers) {
            if (t.due > now) continue;
            MSG probe;
            probe.hwnd = t.hwnd;
            probe.message = WM_TIMER;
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
                if (best->due <= now) best->due = now + best->period;
                q.lastMessageTime = out->time;
            }
            return true;
        }
    }
    return false;
}

// Fetch for the loops of a thread with an input pump: once every sent and posted message and
// every paint is handled (where the idle hook would run), the host's input that came meanwhile
// goes into the queue before a due WM_TIMER is taken, so that a timer whose work outlasts its
// period cannot keep a key's release out of the queue.
bool FetchWithInput(ThreadQueue& q, Lock& lock, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    if (!q.inputPump) return Fetch(q, lock, out, filter, lo, hi, remove, true);
    if (Fetch(q, lock, out, filter, lo, hi, remove, true, false)) return true;
    auto pump = q.inputPump;
    lock.unlock();
    pump();
    lock.lock();
    return Fetch(q, lock, out, filter, lo, hi, remove, true);
}

void WaitForMessages(ThreadQueue& q, Lock& lock) {
    if (q.idle) {
        auto idle = q.idle;
        const int depth = q.modalDepth;
        lock.unlock();
        const bool did = idle(depth);
        lock.lock();
        if (did) return;
    }
    if (!q.sent.empty() || !q.posted.empty() || q.quit) return;
    std::uint64_t next = UINT64_MAX;
    for (const TimerEntry& t : q.timers) next = std::min(next, t.due);
    if (next == UINT64_MAX) {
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
    if (next <= now) return;
    g_cv.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(next - now, 50)));
}

} // namespace

// ---- messages ----

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lock lock(g_mutex);
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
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
        g_cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return sm->result;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return FetchWithInput(*q, lock, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE
                                                                                                     : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    {
        Lock lock(g_mutex);
        if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Find(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    while (!FetchWithInput(*q, lock, msg, hwnd, filterMin, filterMax, true)) WaitForMessages(*q, lock);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    MSG m;
    while (!FetchWithInput(*q, lock, &m, nullptr, 0, 0, false)) WaitForMessages(*q, lock);
    return TRUE;
}

namespace {

char16_t CharForKey(BYTE vk, bool shift, bool caps) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>((shift != caps) ? vk : vk - 'A' + 'a');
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
    q->posted.push_front(c);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    {
        Lock lock(g_mutex);
        Window* w = Find(msg->hwnd);
        if (!w || w->queue != CurrentQueue()) return 0;
    }
    if (msg->message == WM_LBUTTONDOWN) winint::PenDownOn(msg->hwnd);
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
    q->quit = true;
    q->quitCode = exitCode;
    NotifyAll();
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) return 0;
    Lock lock(g_mutex);
    const std::u16string key = Fold(name);
    auto it = g_registeredMessages.find(key);
    if (it != g_registeredMessages.end()) return it->second;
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

// ---- modal loop ----

INT_PTR RunModalLoop(HWND dialog, HWND owner, bool (*preTranslate)(MSG*, void*), void* context) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    {
        Lock lock(g_mutex);
        Window* w = Find(dialog);
        if (!w) return -1;
        w->inModal = true;
        ++q->modalDepth;
        q->modalWindows.push_back(dialog);
    }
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
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        if (got < 0) break;
        if (preTranslate && preTranslate(&m, context)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    {
        Lock lock(g_mutex);
        --q->modalDepth;
        auto& modals = q->modalWindows;
        if (auto it = std::find(modals.rbegin(), modals.rend(), dialog); it != modals.rend())
            modals.erase(std::next(it).base());
        if (Window* w = Find(dialog)) w->inModal = false;
    }
    // The owner is enabled before the dialog goes, so that activation returns to it.
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (quit) PostQuitMessage(quitCode);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Lock lock(g_mutex);
    Window* w = Find(dialog);
    if (!w) return FALSE;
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
    return w && w->inModal;
}

// ---- the hosts' loop ----

void WinSetIdleHandler(std::function<bool(int)> handler) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    q->idle = std::move(handler);
}

void WinSetInputPump(std::function<void()> pump) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    q->inputPump = std::move(pump);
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
            if (!Fetch(*q, lock, &m, nullptr, 0, 0, true, false)) break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++count;
    }
    return count;
}

bool WinQuitPending() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    return q->quit;
}

void WinRunFor(DWORD ms) {
    Clock& clock = TheClock();
    const std::uint64_t target = clock.TickCount() + ms;
    for (;;) {
        WinDispatchPending();
        if (WinQuitPending()) return;
        const std::uint64_t now = clock.TickCount();
        if (now >= target) break;
        std::uint64_t next = target;
        if (auto due = WinNextTimerDue()) next = std::min(next, std::max(*due, now + 1));
        if (clock.IsSimulated()) {
            if (auto* sim = dynamic_cast<SimulatedClock*>(&clock))
                sim->Advance(next - now);
            else
                clock.Sleep(static_cast<DWORD>(next - now));
        } else {
            std::shared_ptr<ThreadQueue> q = CurrentQueue();
            Lock lock(g_mutex);
            if (q->posted.empty() && q->sent.empty())
                g_cv.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(next - now, 20)));
        }
    }
    WinDispatchPending();
}
