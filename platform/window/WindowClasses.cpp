// Window classes, window creation and destruction (with the state a window leaves behind: its
// timers, posted messages and hot keys), the create hook, and the default window procedure.
#include "platform/window/WindowSystemInternal.h"
#include "platform/window/Ime.h"
#include "platform/window/WindowInternal.h"

#include <algorithm>

using namespace wincore;

namespace {

struct ClassInfo {
    WNDCLASSW wc;
    std::u16string name;
    ATOM atom = 0;
};

std::map<std::u16string, ClassInfo> g_classes;
ATOM g_nextAtom = 0xC000;
std::uintptr_t g_nextHandle = 0x10000;
thread_local winint::CreateHook t_createHook = nullptr;
thread_local void* t_createHookContext = nullptr;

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
    if (!wc || !wc->lpszClassName || IsNameAtom(wc->lpszClassName) || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock(g_mutex);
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
    info.atom = g_nextAtom++;
    g_classes[key] = info;
    return info.atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    Lock lock(g_mutex);
    if (!className || IsNameAtom(className)) return FALSE;
    return g_classes.erase(Fold(className)) ? TRUE : FALSE;
}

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
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->rect = RECT{x, y, x + width, y + height};
        w->queue = CurrentQueue();
        if (style & WS_CHILD) {
            w->parent = parent;
            w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menuOrId));
        } else if (p) {
            w->owner = Root(p)->handle;
        }
        Window* raw = w.get();
        g_windows[hwnd] = std::move(w);
        if (raw->parent)
            p->children.insert(p->children.begin(), hwnd);
        else {
            g_topLevel.insert(g_topLevel.begin(), hwnd);
            ZToFront(raw);
            EnsureBacking(raw);
        }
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
    if (t_createHook) {
        auto hook = t_createHook;
        void* context = t_createHookContext;
        t_createHook = nullptr;
        t_createHookContext = nullptr;
        hook(hwnd, context);
    }
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    {
        Lock lock(g_mutex);
        if (Window* w = Find(hwnd)) InvalidateLocked(w, ClientOf(w), true, false);
    }
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    CheckCallingThread(hwnd, "DestroyWindow");
    std::vector<HWND> owned;
    {
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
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
        if (w->style & WS_VISIBLE) {
            w->style &= ~WS_VISIBLE;
            InvalidateUncovered(w, w->rect);
        }
        releaseCapture = g_capture && std::find(subtree.begin(), subtree.end(), g_capture) != subtree.end();
        wasActive = g_active == hwnd;
    }
    if (releaseCapture) ReleaseCapture();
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
            if (t->heldUnder) DeleteObject(t->heldUnder);
            if (g_focus == h) g_focus = nullptr;
            if (g_active == h) g_active = nullptr;
            if (g_capture == h) g_capture = nullptr;
        }
        for (HWND h : subtree) g_windows.erase(h);
        ScreenChanged();
    }
    NotifyAll();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Lock lock(g_mutex);
    return Find(hwnd) ? TRUE : FALSE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return DefWindowProcW(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_IME_COMPOSITION:
        // A window that does not show compositions takes only the finished characters, as typed.
        if ((lParam & GCS_RESULTSTR) && wParam) SendMessageW(hwnd, WM_CHAR, wParam, 1);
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
        if (raw > 0 && raw <= 64) brush = GetSysColorBrush(static_cast<int>(raw - 1));
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ACTIVATE:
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
