// BitBlt, PatBlt and TransparentImage. Pixels pass between formats as COLORREF values, so 24-
// and 32-bit bitmaps exchange colours losslessly and palette bitmaps give their palette colours.
#include "platform/gdi/DrawLogHooks.h"
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace {

// The five raster operations that read the source; BitBlt hands any other operation to PatBlt.
bool NeedsSource(DWORD rop) {
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}

// The result is masked to 0xFFFFFF, so the top byte of a COLORREF never reaches the bitmap;
// NOTSRCCOPY ignores dst, and SRCCOPY or any other operation returns src.
COLORREF Combine(DWORD rop, COLORREF src, COLORREF dst) {
    switch (rop) {
    case SRCPAINT:
        return (src | dst) & 0xFFFFFF;
    case SRCAND:
        return src & dst & 0xFFFFFF;
    case SRCINVERT:
        return (src ^ dst) & 0xFFFFFF;
    case NOTSRCCOPY:
        return ~src & 0xFFFFFF;
    default:
        return src & 0xFFFFFF;
    }
}

// The source pixels as a snapshot when source and destination share a bitmap, so an
// overlapping copy reads what was there before.
struct SourceView {
    const Bitmap* bitmap = nullptr;
    // Owns the snapshot when there is one; bitmap then points into it.
    std::unique_ptr<Bitmap> copy;
    int offsetX = 0; // added to source coordinates to index the copy
    int offsetY = 0;

    COLORREF Get(int x, int y) const { return bitmap->GetColor(x + offsetX, y + offsetY); }
};

// Copies a w x h block from source (sx, sy) to destination device (dx, dy), clipped to the
// source bitmap and to the destination's clip rectangles. keyed: skip source pixels of key.
void Transfer(Target& target, const Bitmap& source, int dx, int dy, int w, int h, int sx, int sy, DWORD rop,
              bool keyed, COLORREF key) {
    if (w <= 0 || h <= 0 || target.Empty()) return;
    // Limit to the source bitmap.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, source.Width() - sx);
    h = std::min(h, source.Height() - sy);
    if (w <= 0 || h <= 0) return;
    // SRCAND blits are left out of the draw log.
    if (drawlog::On() && rop != SRCAND) drawlog::Blit(target, source, dx, dy, w, h, sx, sy, keyed, key);

    SourceView view;
    view.bitmap = &source;
    // Only the w x h block at (sx, sy) is copied, so with offsetX = -sx a read at source x = sx +
    // i lands on column i of the copy.
    if (&source == target.bitmap) {
        view.copy = Bitmap::Make(w, h, source.BitCount(), false, false);
        // If the snapshot cannot be made, nothing is drawn, and BitBlt and TransparentImage still
        // return TRUE.
        if (!view.copy) return;
        view.copy->Palette() = source.Palette();
        // The copy takes the palette and 565 layout so that the colours round-trip through
        // SetColor and GetColor unchanged.
        view.copy->Set565(source.Is565());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) view.copy->SetColor(x, y, source.GetColor(sx + x, sy + y));
        view.bitmap = view.copy.get();
        view.offsetX = -sx;
        view.offsetY = -sy;
    }
    Bitmap& dest = *target.bitmap;
    const bool plainCopy = rop == SRCCOPY && !keyed;
    for (const RECT& c : target.clip) {
        // Intersects the destination block with one clip rectangle in device coordinates; a block
        // that misses it is skipped.
        const int x0 = std::max<int>(dx, c.left), x1 = std::min<int>(dx + w, c.right);
        const int y0 = std::max<int>(dy, c.top), y1 = std::min<int>(dy + h, c.bottom);
        if (x0 >= x1 || y0 >= y1) continue;
        for (int y = y0; y < y1; ++y) {
            const int srcY = sy + (y - dy);
            // A plain copy between two 32-bit bitmaps copies whole row spans; destination column
            // x0 reads source column sx + x0 - dx, shifted by the snapshot's offset.
            if (plainCopy && view.bitmap->BitCount() == 32 && dest.BitCount() == 32) {
                std::memcpy(dest.Row(y) + x0 * 4,
                            view.bitmap->Row(srcY + view.offsetY) + (sx + x0 - dx + view.offsetX) * 4,
                            static_cast<std::size_t>(x1 - x0) * 4);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const COLORREF s = view.Get(sx + (x - dx), srcY);
                // The key is compared without its top byte, since Get returns colours already
                // masked.
                if (keyed && s == (key & 0xFFFFFF)) continue;
                // A keyed transfer copies the source as it is; TransparentImage always passes
                // SRCCOPY.
                dest.SetColor(x, y, plainCopy || keyed ? s : Combine(rop, s, dest.GetColor(x, y)));
            }
        }
    }
}

} // namespace

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = ResolveDC(handle);
    if (!dc) return FALSE;
    // Negative sizes are flipped to cover the same pixels: x=10, width=-4 becomes x=6, width=4,
    // which covers columns 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    Target target(*dc);
    if (target.Empty()) return TRUE;
    const int dx = x + target.org.x, dy = y + target.org.y;
    const Brush* brush = dc->Current().brush;
    // DSTINVERT fills are left out of the draw log.
    if (drawlog::On() && rop != DSTINVERT) drawlog::Fill(target, RECT{dx, dy, dx + width, dy + height});
    for (const RECT& c : target.clip) {
        const int x0 = std::max<int>(dx, c.left), x1 = std::min<int>(dx + width, c.right);
        const int y0 = std::max<int>(dy, c.top), y1 = std::min<int>(dy + height, c.bottom);
        for (int yy = y0; yy < y1; ++yy) {
            switch (rop) {
            case BLACKNESS:
                target.bitmap->FillSpan(yy, x0, x1, 0);
                break;
            case WHITENESS:
                target.bitmap->FillSpan(yy, x0, x1, RGB(255, 255, 255));
                break;
            case PATCOPY:
                // A brush that is not solid draws nothing, yet the call still returns TRUE.
                if (brush && brush->style == BS_SOLID) target.bitmap->FillSpan(yy, x0, x1, brush->color);
                break;
            case DSTINVERT:
                for (int xx = x0; xx < x1; ++xx)
                    target.bitmap->SetColor(xx, yy, ~target.bitmap->GetColor(xx, yy) & 0xFFFFFF);
                break;
            default:
                // An unknown operation returns FALSE on the first row reached; if no clip
                // rectangle overlaps the area, no row is reached and the call returns TRUE.
                return FALSE;
            }
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY,
            DWORD rop) {
    DeviceContext* dest = ResolveDC(destHandle);
    if (!dest) return FALSE;
    // Operations that do not read the source go to PatBlt with the caller's logical coordinates,
    // since PatBlt adds the origin itself.
    if (!NeedsSource(rop)) return PatBlt(destHandle, x, y, width, height, rop);
    DeviceContext* src = ResolveDC(srcHandle);
    if (!src || !src->GetBitmap()) return FALSE;
    // Unlike PatBlt, a zero or negative size is not flipped: nothing is drawn and the call still
    // succeeds.
    if (width <= 0 || height <= 0) return TRUE;
    Target target(*dest);
    // The source's viewport origin moves the source coordinates just as the destination origin
    // moves the destination.
    const POINT so = src->Current().viewportOrg;
    Transfer(target, *src->GetBitmap(), x + target.org.x, y + target.org.y, width, height, srcX + so.x,
             srcY + so.y, rop, false, 0);
    return TRUE;
}

BOOL TransparentImage(HDC destHandle, int x, int y, int width, int height, HANDLE srcHandle, int srcX,
                      int srcY, int srcWidth, int srcHeight, COLORREF transparent) {
    DeviceContext* dest = ResolveDC(destHandle);
    if (!dest) return FALSE;
    const Bitmap* source = nullptr;
    POINT so{0, 0};
    // The source may be a device context, which brings its origin, or a bitmap handle, which is
    // read from its corner.
    if (DeviceContext* src = ResolveDC(srcHandle)) {
        source = src->GetBitmap();
        so = src->Current().viewportOrg;
    } else {
        source = ResolveBitmapHandle(srcHandle);
    }
    if (!source || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    Target target(*dest);
    // The image is not stretched: the smaller of each pair of sizes is copied, and pixels of the
    // transparent colour are skipped.
    Transfer(target, *source, x + target.org.x, y + target.org.y, std::min(width, srcWidth),
             std::min(height, srcHeight), srcX + so.x, srcY + so.y, SRCCOPY, true, transparent);
    return TRUE;
}
