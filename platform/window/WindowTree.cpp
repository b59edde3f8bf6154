// The window tree and its geometry: z-order, parents and owners, siblings, position and size,
// showing and enabling, text and window longs, lookup and enumeration, coordinate mapping, hit
// testing, window regions and the system metrics.
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowSystemInternal.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <set>

using namespace wincore;

// ---- z-order ----

namespace wincore {

namespace {

// Puts w at the front of its list (behind the topmost band unless it is topmost itself); a
// top-level window takes the windows it owns along, in front of it.
void ZBlockToFront(Window* w) {
    auto& list = SiblingList(w);
    std::vector<HWND> block;
    if (w->parent) {
        block.push_back(w->handle);
    } else {
        // w and everything it owns (recursively), keeping their relative order, owned first.
        std::set<HWND> members{w->handle};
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
        for (HWND h : list)
            if (members.count(h) && h != w->handle) block.push_back(h);
        block.push_back(w->handle);
    }
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](HWND h) { return std::find(block.begin(), block.end(), h) != block.end(); }),
        list.end());
    std::size_t at = 0;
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

bool OwnedBy(const Window* w, HWND owner) {
    for (int hops = 0; w && hops < 64; ++hops) {
        if (w->handle == owner) return true;
        w = w->owner ? Find(w->owner) : nullptr;
    }
    return false;
}

// The innermost modal dialog running on thread q that is on the screen.
Window* InnermostModal(const ThreadQueue& q) {
    for (auto it = q.modalWindows.rbegin(); it != q.modalWindows.rend(); ++it) {
        Window* m = Root(Find(*it));
        if (m && !m->destroying && (m->style & WS_VISIBLE)) return m;
    }
    return nullptr;
}

} // namespace

Window* BlockingModal(Window* w) {
    if (!w || w->parent || !w->queue || winint::IsShellClass(w->className)) return nullptr;
    Window* modal = InnermostModal(*w->queue);
    if (!modal || OwnedBy(w, modal->handle)) return nullptr;
    return modal;
}

HWND KeyTargetFor(HWND target) {
    if (Window* modal = BlockingModal(Root(Find(target)))) return modal->handle;
    return target;
}

// A window brought forward goes in front of the others, but a running modal dialog stays in front
// of every window of its thread but its own: the dialogs of the running loops come forward again,
// the innermost last.
void ZToFront(Window* w) {
    ZBlockToFront(w);
    if (w->parent || !w->queue) return;
    const std::vector<HWND> modals = w->queue->modalWindows;
    for (HWND h : modals) {
        Window* m = Root(Find(h));
        if (m && !m->destroying) ZBlockToFront(m);
    }
}

} // namespace wincore

namespace {

void ZToBack(Window* w) {
    auto& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    list.push_back(w->handle);
    ScreenChanged();
}

void ZAfter(Window* w, HWND after) {
    auto& list = SiblingList(w);
    if (std::find(list.begin(), list.end(), after) == list.end()) return;
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it + 1, w->handle);
    ScreenChanged();
}

} // namespace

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
    if (!w || (newParent && !p) || (newParent && IsDescendantOrSelf(child, newParent))) return nullptr;
    HWND old = w->parent;
    if (w->style & WS_VISIBLE) InvalidateUncovered(w, w->rect);
    SiblingList(w).erase(std::remove(SiblingList(w).begin(), SiblingList(w).end(), child),
                         SiblingList(w).end());
    if (p) {
        w->parent = newParent;
        w->style |= WS_CHILD;
        w->owner = nullptr;
        p->children.insert(p->children.begin(), child);
        if (w->backing) {
            DeleteObject(w->backing);
            w->backing = nullptr;
        }
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        g_topLevel.insert(g_topLevel.begin(), child);
        EnsureBacking(w);
    }
    InvalidateLocked(w, ClientOf(w), true, true);
    ScreenChanged();
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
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
    return FindWindowW(u"DesktopExplorerWindow", nullptr);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Lock lock(g_mutex);
    if (parent == hwnd) return FALSE;
    Window* w = Find(hwnd);
    if (!w || !Find(parent)) return FALSE;
    return IsDescendantOrSelf(parent, hwnd) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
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
        if (!(flags & SWP_NOMOVE)) r = Offset(RECT{0, 0, Width(old), Height(old)}, x, y);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        moved = r.left != old.left || r.top != old.top;
        sized = Width(r) != Width(old) || Height(r) != Height(old);
        if (moved || sized) {
            const bool visible = (w->style & WS_VISIBLE) != 0;
            w->rect = r;
            if (visible) InvalidateUncovered(w, old);
            if (w->parent) {
                InvalidateLocked(w, ClientOf(w), true, true);
            } else if (sized) {
                EnsureBacking(w);
                InvalidateLocked(w, ClientOf(w), true, true);
            }
            ScreenChanged();
        }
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
    if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    if (sized) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(now), Height(now)));
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    CheckCallingThread(hwnd, "MoveWindow");
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command) {
    CheckCallingThread(hwnd, "ShowWindow");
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
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        Lock lock(g_mutex);
        Window* w = Find(hwnd);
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
    if (show && activate && canActivate) ActivateWindow(hwnd, WA_ACTIVE);
    if (!show) {
        bool wasActive = false;
        {
            Lock lock(g_mutex);
            wasActive = g_active == hwnd;
        }
        if (wasActive) DeactivateTo(hwnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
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
        changed = wasDisabled == static_cast<bool>(enable);
        if (changed) {
            if (enable)
                w->style &= ~WS_DISABLED;
            else
                w->style |= WS_DISABLED;
            if (!enable && g_focus && IsDescendantOrSelf(hwnd, g_focus) && w->parent) {
                lostFocus = g_focus;
                g_focus = nullptr;
            }
            if (!enable && g_capture && IsDescendantOrSelf(hwnd, g_capture)) g_capture = nullptr;
        }
    }
    if (lostFocus) SendMessageW(lostFocus, WM_KILLFOCUS, 0, 0);
    if (changed) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    CheckCallingThread(hwnd, "SetWindowText");
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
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
    const std::u16string cls = className && !IsNameAtom(className) ? Fold(className) : std::u16string();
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

bool HitsWindow(Window* w, LONG x, LONG y) {
    // x, y in the coordinates of w's parent client (screen for top-level windows).
    if (!(w->style & WS_VISIBLE) || w->destroying || !Contains(w->rect, x, y)) return false;
    if (w->region) {
        gdi::Region* rg = gdi::Resolve<gdi::Region>(w->region);
        if (rg && !rg->Contains(x - w->rect.left, y - w->rect.top)) return false;
    }
    return true;
}

} // namespace

namespace wincore {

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

} // namespace wincore

HWND WindowFromPoint(POINT point) {
    Lock lock(g_mutex);
    return HitTest(point);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Lock lock(g_mutex);
    Window* w = Find(parent);
    if (!w || !Contains(ClientOf(w), point.x, point.y)) return nullptr;
    for (HWND h : w->children) {
        Window* c = Find(h);
        if (c && Contains(c->rect, point.x, point.y)) return h;
    }
    return parent;
}

int GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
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
    if (!w || !w->region || !region) return ERROR;
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}
