// The tab strip ("SysTabControl32").
#include "platform/window/ControlSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nativectl {

namespace {

// Per-window state: the tab labels in display order and the selected index, with -1 meaning no
// selection.
struct TabState : ControlState {
    std::vector<std::u16string> items;
    int cur = -1;
};

// The strip's height is one text line of the control's font plus 8 pixels.
int TabHeight(HWND hwnd, TabState* s) {
    return LineHeightOf(hwnd, s->font) + 8;
}

// Each tab is as wide as its text and a margin of 4 pixels a side; when that runs past the
// strip's width the margins narrow (down to 1 a side) so that every label stays whole.
std::vector<RECT> TabRects(HWND hwnd, TabState* s) {
    // The tab rectangles in client coordinates, left to right from x = 0, recomputed on each call
    // from the current font, labels and client width.
    std::vector<RECT> out;
    HDC dc = GetDC(hwnd);
    SelectFont(dc, s->font);
    const int h = TabHeight(hwnd, s);
    std::vector<int> widths;
    int texts = 0;
    for (const std::u16string& text : s->items) {
        widths.push_back(TextWidth(dc, text));
        texts += widths.back();
    }
    ReleaseDC(hwnd, dc);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int n = static_cast<int>(widths.size());
    // The margin here is the total for both sides. For example, on a 240-pixel strip with labels
    // 80, 70 and 70 wide (220), a margin of 8 gives 244 and 7 gives 241, so 6 is used (238). A
    // strip with no width keeps 8.
    int margin = 8;
    while (margin > 2 && n > 0 && client.right > 0 && texts + margin * n > client.right) --margin;
    int x = 0;
    for (int w : widths) {
        out.push_back(RECT{x, 0, x + w + margin, h});
        x += w + margin;
    }
    return out;
}

} // namespace

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabState* s = State<TabState>(hwnd);
    LRESULT common = 0;
    // Messages shared by the controls are handled first and never reach the switch.
    if (CommonMessage(hwnd, s, message, wParam, &common)) return common;
    // The item count is taken before any change, so insertion below sees the size before the new
    // item.
    const int count = static_cast<int>(s->items.size());
    switch (message) {
    case WM_PAINT:
        return PaintWith(hwnd, [&](HDC dc) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            SelectFont(dc, s->font);
            HBRUSH brush = CtlColor(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
            FillRect(dc, &rc, brush);
            const int h = TabHeight(hwnd, s);
            // The body's frame starts one pixel above the tabs' bottom, so each tab's lower edge
            // sits on the body's top line.
            RECT body{0, h - 1, rc.right, rc.bottom};
            Frame(dc, body, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            SetBkMode(dc, TRANSPARENT);
            const std::vector<RECT> rects = TabRects(hwnd, s);
            for (int i = 0; i < count; ++i) {
                RECT r = rects[static_cast<std::size_t>(i)];
                // Unselected tabs start 2 pixels lower, so the selected one stands taller.
                if (i != s->cur) r.top += 2;
                Fill(dc, r, GetSysColor(COLOR_BTNFACE));
                Frame(dc, RECT{r.left, r.top, r.right, r.bottom + (i == s->cur ? 1 : 0)},
                      GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
                if (i == s->cur) {
                    // This covers the body's top line under the selected tab, so that tab opens
                    // into the body.
                    RECT join{r.left + 1, r.bottom - 1, r.right - 1, r.bottom};
                    Fill(dc, join, GetSysColor(COLOR_BTNFACE));
                }
                DrawString(dc, s->items[static_cast<std::size_t>(i)], r,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        });
    case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const std::vector<RECT> rects = TabRects(hwnd, s);
        for (int i = 0; i < count; ++i) {
            // A tap outside every tab, or on the tab already selected, changes nothing.
            if (!PtInRect(&rects[static_cast<std::size_t>(i)], p) || i == s->cur) continue;
            NMHDR nm;
            nm.code = TCN_SELCHANGING;
            // A nonzero reply to TCN_SELCHANGING vetoes the change.
            if (Notify(hwnd, nm)) return 0; // the parent keeps the current tab
            if (!IsWindow(hwnd)) return 0;
            // The state is read again through the handle, after the check that the parent's
            // handler left the window alive.
            State<TabState>(hwnd)->cur = i;
            InvalidateRect(hwnd, nullptr, TRUE);
            NMHDR changed;
            changed.code = TCN_SELCHANGE;
            Notify(hwnd, changed);
            return 0;
        }
        return 0;
    }
    case TCM_INSERTITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!item) return -1;
        // The position is clamped to [0, count], so 99 with three items appends at 3.
        const int at = std::clamp(static_cast<int>(wParam), 0, count);
        s->items.insert(s->items.begin() + at,
                        (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : u"");
        // The first item becomes selected. Otherwise a selection at or after the insertion point
        // moves up one, so the same tab stays selected: with 1 selected, inserting at 0 makes it
        // 2.
        if (s->cur < 0)
            s->cur = 0;
        else if (s->cur >= at && count > 0)
            ++s->cur;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->cur = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return s->cur;
    // An out-of-range index returns -1 and keeps the selection. Unlike a tap, this sends no
    // notifications.
    case TCM_SETCURSEL: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= count) return -1;
        const int old = s->cur;
        s->cur = i;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= count || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRects(hwnd, s)[static_cast<std::size_t>(i)];
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        const int h = TabHeight(hwnd, s);
        // Nonzero wParam turns a display area into the control's rectangle, and zero does the
        // reverse. For example, with h = 20, {0,0,100,100} and wParam 0 gives {1,21,99,99}.
        if (wParam) {
            r->top -= h;
            InflateRect(r, 1, 1);
        } else {
            r->top += h;
            InflateRect(r, -1, -1);
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace nativectl
