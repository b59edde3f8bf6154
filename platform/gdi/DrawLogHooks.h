// The drawing calls' side of the draw log (DrawLog.h): one call in each primitive, a no-op while
// the log is off.
#pragma once

#include "platform/gdi/GdiInternal.h"

#include <atomic>
#include <string>

namespace gdi::drawlog {

extern std::atomic<bool> g_on;
inline bool On() {
    return g_on.load(std::memory_order_relaxed);
}

// Something was drawn into the bitmap with the primitives (it is a canvas, not a loaded image).
void Touch(const Bitmap* bitmap);
// Text whose cell (device coordinates) is cell, cut to clip when given; opaque: its cell was filled.
void Text(const Target& target, const std::u32string& codes, const LOGFONTW& font, int cellHeight, RECT cell,
          const RECT* clip, COLORREF color, bool opaque);
// An opaque fill of a device rectangle (cut to the target's clip here).
void Fill(const Target& target, RECT rect);
// A blit of w x h source pixels at (sx, sy) to device (dx, dy), already cut to the source bitmap.
void Blit(const Target& target, const Bitmap& source, int dx, int dy, int w, int h, int sx, int sy,
          bool keyed, COLORREF key);
// A control box (logical coordinates of dc) owned by owner.
void ControlBox(DeviceContext& dc, const RECT& box, const std::u16string& owner);
// The bitmap is going away.
void Forget(const Bitmap* bitmap);

} // namespace gdi::drawlog
