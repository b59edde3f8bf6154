/*
 * Shapes the small floating windows: CutRoundCorners subtracts mirrored step rectangles at a
 * band's four corners from a region, and ApplyWindowRegion hands the window a copy of the result.
 */
#include "app/shell/WindowShape.h"

#include "platform/window/Afx.h"

namespace {

// Measured inwards from a corner: 5 x 1 and 1 x 5 at the corner, 1 x 2 and 2 x 1 one pixel in.
constexpr RECT kCornerCuts[] = {{0, 0, 5, 1}, {0, 0, 1, 5}, {1, 1, 2, 3}, {1, 1, 3, 2}};

} // namespace

void CutRoundCorners(CRgn& region, int width, int top, int bottom) {
    CRgn cut;
    cut.CreateRectRgn(0, 0, 0, 0);
    for (const RECT& c : kCornerCuts) {
        // For width 100 and rows 0 to 20, the 5 x 1 cut removes x 0-5 and 95-100 in rows 0 and 19.
        const RECT corners[] = {
            {c.left, top + c.top, c.right, top + c.bottom},
            {width - c.right, top + c.top, width - c.left, top + c.bottom},
            {c.left, bottom - c.bottom, c.right, bottom - c.top},
            {width - c.right, bottom - c.bottom, width - c.left, bottom - c.top},
        };
        for (const RECT& r : corners) {
            cut.SetRectRgn(&r);
            region.CombineRgn(&region, &cut, RGN_DIFF);
        }
    }
}

void ApplyWindowRegion(CWnd& window, const CRgn& region) {
    const HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, region, nullptr, RGN_COPY);
    window.SetWindowRgn(copy, TRUE);
}
