// Painting: invalidation, the top-level windows' backing stores, clipping to what is visible,
// window DCs, BeginPaint/EndPaint and updating, and composing the screen from the backing stores.
#include "platform/window/WindowSystemInternal.h"

#include "platform/gdi/DrawLog.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <set>

using namespace wincore;

namespace {

std::set<HDC> g_windowDCs;
std::uint64_t g_composedGeneration = 0;
std::atomic<std::uint64_t> g_paintCount{0};
// Copies the pixels and the draw log's records of one screen-sized bitmap into another.
void CopyScreen(HBITMAP destHandle, HBITMAP srcHandle) {
    gdi::Bitmap* dest = gdi::Resolve<gdi::Bitmap>(destHandle);
    gdi::Bitmap* src = gdi::Resolve<gdi::Bitmap>(srcHandle);
    if (!dest || !src) return;
    const int w = std::min(dest->Width(), src->Width()), h = std::min(dest->Height(), src->Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dest->SetColor(x, y, src->GetColor(x, y));
    if (GdiDrawLogEnabled()) {
        GdiDrawLogClear(destHandle);
        GdiDrawLogCompose(destHandle, srcHandle, 0, 0, RECT{0, 0, w, h}, u"");
    }
}

} // namespace

// ---- invalidation ----

namespace wincore {

void InvalidateLocked(Window* w, RECT r, bool erase, bool children) {
    r = Intersect(r, ClientOf(w));
    if (Empty(r)) return;
    w->update = Union(w->update, r);
    w->needsPaint = true;
    w->erase = w->erase || erase;
    if (children) {
        for (HWND h : w->children) {
            Window* c = Find(h);
            if (c) InvalidateLocked(c, Offset(r, -c->rect.left, -c->rect.top), erase, true);
        }
    }
    NotifyAll();
}

// The area a child covered in its parent needs repainting (it was moved, hidden or destroyed).
void InvalidateUncovered(Window* w, const RECT& rectInParent) {
    if (w->parent) {
        if (Window* p = Find(w->parent)) InvalidateLocked(p, rectInParent, true, true);
    } else {
        ScreenChanged();
    }
}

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
        for (int y = 0; y < height; ++y) nb->FillSpan(y, 0, width, kDesktopColor);
    }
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

} // namespace wincore

namespace {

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

HDC MakeWindowDC(Window* w, const RECT* updateClient) {
    Window* root = Root(w);
    if (!root) return nullptr;
    EnsureBacking(root);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    if (root->backing) SelectObject(dc, root->backing);
    std::vector<RECT> rects = VisibleRects(w);
    const POINT org = OriginInRoot(w);
    if (updateClient) rects = gdi::Region::Combine(rects, {Offset(*updateClient, org.x, org.y)}, RGN_AND);
    if (gdi::DeviceContext* d = gdi::ResolveDC(dc)) d->Current().clip = rects;
    SetViewportOrgEx(dc, org.x, org.y, nullptr);
    g_windowDCs.insert(dc);
    return dc;
}

} // namespace

namespace wincore {

// A window's name in the draw log: its class, and its text when it has one.
std::u16string DrawLogName(const Window& w) {
    return w.text.empty() ? w.className : w.className + u"[" + w.text + u"]";
}

} // namespace wincore

// ---- painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd) CheckCallingThread(hwnd, "InvalidateRect");
    Lock lock(g_mutex);
    if (!hwnd) {
        for (HWND h : g_topLevel)
            if (Window* w = Find(h)) InvalidateLocked(w, ClientOf(w), erase != 0, true);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    InvalidateLocked(w, rect ? *rect : ClientOf(w), erase != 0, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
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
        if (w->queue != CurrentQueue()) {
            // Only the owning thread paints: the invalid area stays, and its queue produces the
            // WM_PAINT there.
            NotifyAll();
            return TRUE;
        }
        std::vector<HWND> stack{hwnd};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* t = Find(h);
            if (!t || !(t->style & WS_VISIBLE)) continue;
            order.push_back(h);
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
        }
        if (!VisibleChain(w)) return TRUE;
    }
    for (HWND h : order) {
        bool paint = false;
        {
            Lock lock(g_mutex);
            Window* t = Find(h);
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
        RECT update = w->needsPaint ? w->update : RECT{};
        erase = w->erase;
        dc = MakeWindowDC(w, &update);
        ps->hdc = dc;
        ps->rcPaint = update;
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
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (hwnd) CheckCallingThread(hwnd, "GetDC");
    if (!hwnd) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    Lock lock(g_mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    return MakeWindowDC(w, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    return GetDC(hwnd);
}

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

// ---- the screen ----

bool WinComposeScreen() {
    Lock lock(g_mutex);
    const std::uint64_t generation = g_screenGeneration.load();
    if (generation == g_composedGeneration) return false;
    gdi::Bitmap* screen = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap());
    if (!screen) return false;
    for (int y = 0; y < screen->Height(); ++y) screen->FillSpan(y, 0, screen->Width(), kDesktopColor);
    if (GdiDrawLogEnabled()) GdiDrawLogClear(GdiGetScreenBitmap());
    // While a box that holds the screen under it is up, what lies under it is shown as it was when
    // the box came: the windows there still paint into their backing stores, but nothing under
    // the box changes on the screen until it is gone (the held picture of the frontmost such box).
    Window* holder = nullptr;
    for (HWND h : g_topLevel) {
        Window* w = Find(h);
        if (!w || !w->holdsUnder) continue;
        if (w->destroying || !(w->style & WS_VISIBLE) || !w->backing) {
            // Off the screen: it holds nothing, and takes a new picture when it shows again.
            if (w->heldUnder) DeleteObject(w->heldUnder);
            w->heldUnder = nullptr;
        } else if (!holder) {
            holder = w;
        }
    }
    bool underHeld = holder && holder->heldUnder;
    if (underHeld) CopyScreen(GdiGetScreenBitmap(), holder->heldUnder);
    for (auto it = g_topLevel.rbegin(); it != g_topLevel.rend(); ++it) {
        Window* w = Find(*it);
        if (w && w == holder) {
            // The box has just come: what lies under it now is what stays.
            if (!underHeld) {
                holder->heldUnder = CreateCompatibleBitmap(nullptr, screen->Width(), screen->Height());
                if (holder->heldUnder) CopyScreen(holder->heldUnder, GdiGetScreenBitmap());
            }
            underHeld = false;
        }
        if (underHeld) continue;
        if (!w || !(w->style & WS_VISIBLE) || !w->backing) continue;
        gdi::Bitmap* b = gdi::Resolve<gdi::Bitmap>(w->backing);
        if (!b) continue;
        gdi::Region* region = w->region ? gdi::Resolve<gdi::Region>(w->region) : nullptr;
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
            GdiDrawLogCompose(GdiGetScreenBitmap(), w->backing, w->rect.left, w->rect.top, visible,
                              DrawLogName(*w));
        }
        for (int y = y0; y < y1; ++y) {
            const int by = y - w->rect.top;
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

void WinHoldScreenUnder(HWND box) {
    Lock lock(g_mutex);
    Window* w = Find(box);
    if (!w || w->parent) return;
    w->holdsUnder = true;
    ScreenChanged();
}

std::uint64_t WinScreenGeneration() {
    return g_screenGeneration.load();
}

void WinSetPaintObserver(std::function<void()> observer) {
    Lock lock(g_mutex);
    g_paintObserver = std::move(observer);
}

std::uint64_t WinPaintCount() {
    return g_paintCount.load();
}
