/*
 * Keeps the objects behind the GDI handles: a process-wide table of live objects keyed by address
 * and tag, the pixel storage of bitmaps at six bit depths, regions as lists of rectangles, and
 * device contexts that hold references to what they select or save. A handle is accepted only
 * while the table has its address under the expected tag. Deleting an object that a DC still holds
 * only marks it pending, and the last DropRef frees it. Bitmap rows are padded to 4 bytes, and
 * depths of 8 bits or fewer write through a palette by nearest colour.
 */
#include "platform/gdi/DrawLogHooks.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace gdi {

namespace {

// Largest bitmap side and size accepted: far above the 240 x 320 screen, far below what would
// exhaust memory.
constexpr int kMaxSide = 16384;
// The byte limit also binds below the side limit: 16384 x 16384 at 32 bits is 1 GiB and is
// refused, while 8192 x 8192 at 32 bits is exactly 256 MiB and is accepted.
constexpr std::size_t kMaxBytes = std::size_t(256) << 20;

// Function-local statics are built on first call, so the mutex and table exist whatever order the
// program's static objects start in.
std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}
std::unordered_map<const void*, ObjectTable::Tag>& Table() {
    static std::unordered_map<const void*, ObjectTable::Tag> table;
    return table;
}

} // namespace

// ---- object table ----

void ObjectTable::Add(const void* object, Tag tag) {
    std::lock_guard lock(TableMutex());
    // An address already present gets its tag replaced, as when a new object reuses a freed
    // object's memory.
    Table()[object] = tag;
}

void ObjectTable::Remove(const void* object) {
    std::lock_guard lock(TableMutex());
    Table().erase(object);
}

bool ObjectTable::Contains(const void* object, Tag tag) {
    std::lock_guard lock(TableMutex());
    auto it = Table().find(object);
    // A live address registered under another tag fails, so a DC pointer passed where an object is
    // expected is refused.
    return it != Table().end() && it->second == tag;
}

int ObjectTable::Count() {
    std::lock_guard lock(TableMutex());
    // Counts every tag together, objects and device contexts alike.
    return static_cast<int>(Table().size());
}

namespace {
void Free(GdiObject* object) {
    // The draw log is told before the delete, while the pointer still names this bitmap.
    if (drawlog::On() && object->GetKind() == GdiObject::Kind::Bitmap)
        drawlog::Forget(static_cast<Bitmap*>(object));
    delete object;
}
} // namespace

// Always reports success. Stock objects are never freed, and an object some DC still holds is only
// marked, to be freed by the last DropRef.
bool ObjectTable::Delete(GdiObject* object) {
    if (object->m_stock) return true;
    if (object->m_dcRefs > 0) {
        object->m_deletePending = true;
        return true;
    }
    Remove(object);
    Free(object);
    return true;
}

void ObjectTable::DropRef(GdiObject* object) {
    // The count is clamped at zero so an unbalanced drop cannot leave it negative. The object
    // leaves the table before it is deleted.
    if (--object->m_dcRefs <= 0) {
        object->m_dcRefs = 0;
        if (object->m_deletePending && !object->m_stock) {
            Remove(object);
            Free(object);
        }
    }
}

// ---- bitmap ----

std::unique_ptr<Bitmap> Bitmap::Make(int width, int height, int bitCount, bool bottomUp, bool dibSection) {
    // Zero, negative and oversized sides are refused with null, as is any bit count other than the
    // six listed.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    // Rows are padded to whole 32-bit words: width 10 at 24 bits is 240 bits, (240 + 31) / 32 = 8
    // words, 32 bytes; width 10 at 1 bit takes one word, 4 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (bytes > kMaxBytes) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    // The nothrow form turns an allocation failure into a null return instead of an exception, and
    // the trailing () zeroes the pixels.
    bitmap->m_bits.reset(new (std::nothrow) BYTE[bytes]());
    if (!bitmap->m_bits) return nullptr;
    bitmap->m_width = width;
    bitmap->m_height = height;
    bitmap->m_bitCount = bitCount;
    bitmap->m_stride = static_cast<int>(stride);
    bitmap->m_bottomUp = bottomUp;
    bitmap->m_dibSection = dibSection;
    // The palette starts as 2^bitCount black entries; at 8 bits its 256 entries cover every byte
    // value.
    if (bitCount <= 8) bitmap->m_palette.assign(std::size_t(1) << bitCount, RGBQUAD{});
    return bitmap;
}

static COLORREF QuadColor(const RGBQUAD& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// x and y must lie inside the bitmap; nothing here checks them.
COLORREF Bitmap::GetColor(int x, int y) const {
    const BYTE* row = Row(y);
    switch (m_bitCount) {
    case 32: {
        const BYTE* p = row + x * 4;
        // Pixels are stored blue, green, red, matching the byte order SetColor writes.
        return RGB(p[2], p[1], p[0]);
    }
    case 24: {
        const BYTE* p = row + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    case 16: {
        // Two bytes, low byte first.
        const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
        if (m_565) {
            const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // Each field is widened to 8 bits by repeating its top bits: 5-bit 31 gives 248 | 7 =
            // 255, and 16 gives 128 | 4 = 132.
            return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
        }
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return RGB((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 8:
        return QuadColor(m_palette[row[x]]);
    case 4: {
        const BYTE b = row[x >> 1];
        // The high nibble holds the left pixel of each pair.
        const int index = (x & 1) ? (b & 0x0F) : (b >> 4);
        return index < static_cast<int>(m_palette.size()) ? QuadColor(m_palette[index]) : 0;
    }
    case 1: {
        // The most significant bit is the leftmost pixel.
        const int index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        return index < static_cast<int>(m_palette.size()) ? QuadColor(m_palette[index]) : 0;
    }
    }
    // Depths that Make refuses never reach here; 0 is black.
    return 0;
}

// Takes the palette entry at the smallest squared RGB distance. The first of equal entries wins,
// an exact match stops the search, and an empty palette gives index 0.
int Bitmap::NearestIndex(COLORREF color) const {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        const RGBQUAD& q = m_palette[i];
        const long dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

// At 4 bits the other pixel's nibble is kept; at 1 bit any nonzero index sets the bit. Other
// depths write nothing.
static void PutIndex(BYTE* row, int bitCount, int x, int index) {
    switch (bitCount) {
    case 8:
        row[x] = static_cast<BYTE>(index);
        break;
    case 4: {
        BYTE& b = row[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (index & 0x0F))
                    : static_cast<BYTE>((b & 0x0F) | (index << 4));
        break;
    }
    case 1: {
        BYTE& b = row[x >> 3];
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        b = index ? static_cast<BYTE>(b | mask) : static_cast<BYTE>(b & ~mask);
        break;
    }
    }
}

// The low bits are dropped: red 255 becomes 31 and 0x80 becomes 16. In 5-6-5 the green field keeps
// 6 bits.
static std::uint16_t Pack16(COLORREF color, bool is565) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (is565) return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void Bitmap::SetColor(int x, int y, COLORREF color) {
    BYTE* row = Row(y);
    switch (m_bitCount) {
    case 32: {
        BYTE* p = row + x * 4;
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
        // The fourth byte is always written as 0.
        p[3] = 0;
        break;
    }
    case 24: {
        BYTE* p = row + x * 3;
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
        break;
    }
    case 16: {
        const std::uint16_t v = Pack16(color, m_565);
        row[x * 2] = static_cast<BYTE>(v & 0xFF);
        row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
        break;
    }
    default:
        PutIndex(row, m_bitCount, x, NearestIndex(color));
        break;
    }
}

// x1 is exclusive, so an empty or reversed span changes nothing. For palette depths the nearest
// index is found once for the whole span.
void Bitmap::FillSpan(int y, int x0, int x1, COLORREF color) {
    if (x0 >= x1) return;
    BYTE* row = Row(y);
    switch (m_bitCount) {
    case 32: {
        const std::uint32_t v = (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
        // Blue, green, red, 0: the value's bytes, lowest first.
        const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                               0};
        BYTE* p = row + x0 * 4;
        for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, bytes, 4);
        break;
    }
    case 24: {
        BYTE* p = row + x0 * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
        break;
    }
    case 16: {
        const std::uint16_t v = Pack16(color, m_565);
        for (int x = x0; x < x1; ++x) {
            row[x * 2] = static_cast<BYTE>(v & 0xFF);
            row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
        }
        break;
    }
    default: {
        const int index = NearestIndex(color);
        for (int x = x0; x < x1; ++x) PutIndex(row, m_bitCount, x, index);
        break;
    }
    }
}

// alpha runs 0..255, with both ends short-cut. The mix rounds to nearest: 255 over 0 at alpha 128
// gives (32640 + 127) / 255 = 128. A palette bitmap then stores the nearest entry to the mix.
void Bitmap::BlendPixel(int x, int y, COLORREF color, int alpha) {
    if (alpha <= 0) return;
    if (alpha >= 255) {
        SetColor(x, y, color);
        return;
    }
    const COLORREF old = GetColor(x, y);
    auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    SetColor(x, y,
             RGB(mix(GetRValue(color), GetRValue(old)), mix(GetGValue(color), GetGValue(old)),
                 mix(GetBValue(color), GetBValue(old))));
}

// ---- region ----

RECT Region::Box() const {
    // An empty region's box is all zeros.
    if (rects.empty()) return RECT{};
    RECT box = rects.front();
    for (const RECT& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

// Rectangles are half-open: right and bottom are outside.
bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Regions stay small (a few rectangles): the operation is decided cell by cell on the grid of
// all edges, and each band's cells are merged back into rectangles.
std::vector<RECT> Region::Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
    // Empty rectangles add no edges. Every rectangle edge is a grid line, so each cell lies wholly
    // inside or outside each rectangle, and testing its top-left corner decides it.
    std::vector<LONG> xs, ys;
    for (const auto* list : {&a, &b})
        for (const RECT& r : *list) {
            if (r.left >= r.right || r.top >= r.bottom) continue;
            xs.push_back(r.left);
            xs.push_back(r.right);
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    auto inside = [](const std::vector<RECT>& list, LONG x, LONG y) {
        for (const RECT& r : list)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    };
    std::vector<RECT> out;
    std::vector<RECT> previousBand;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<RECT> band;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            const bool inA = inside(a, xs[i], ys[j]);
            const bool inB = inside(b, xs[i], ys[j]);
            bool keep = false;
            switch (mode) {
            case RGN_AND:
                keep = inA && inB;
                break;
            case RGN_OR:
                keep = inA || inB;
                break;
            case RGN_XOR:
                keep = inA != inB;
                break;
            case RGN_DIFF:
                keep = inA && !inB;
                break;
            // An unknown mode keeps a as it is.
            default:
                keep = inA;
                break;
            }
            if (!keep) continue;
            // Kept cells that touch on the left are merged into one rectangle per run.
            if (!band.empty() && band.back().right == xs[i])
                band.back().right = xs[i + 1];
            else
                band.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
        }
        // A band identical in its x extents to the one above continues those rectangles.
        bool same = band.size() == previousBand.size() && !band.empty();
        for (std::size_t k = 0; same && k < band.size(); ++k)
            same = band[k].left == previousBand[k].left && band[k].right == previousBand[k].right &&
                   previousBand[k].bottom == band[k].top;
        // The last band.size() rectangles of out are the previous band's, so they are stretched
        // down.
        if (same) {
            for (std::size_t k = 0; k < band.size(); ++k)
                out[out.size() - band.size() + k].bottom = band[k].bottom;
            // previousBand's bottoms are moved too, so the next band's touching test against them
            // still holds.
            for (auto& r : previousBand) r.bottom = band.front().bottom;
        } else {
            out.insert(out.end(), band.begin(), band.end());
            previousBand = band;
        }
    }
    return out;
}

// ---- device context ----

DeviceContext::DeviceContext(Type type) : m_type(type) {}

// Saved states are released newest first, then the current one. Each reference is dropped, so
// pending deletes complete here.
DeviceContext::~DeviceContext() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) ReleaseState(*it);
    m_saved.clear();
    ReleaseState(m_state);
}

void DeviceContext::Hold(GdiObject* object) {
    if (!object) return;
    // Each hold adds one reference, so an object held by the current state and by a saved state
    // counts twice.
    ObjectTable::AddRef(object);
    // The stock 1 x 1 bitmap sits in every new memory DC; only real bitmaps are tied to one DC.
    if (auto* bitmap = dynamic_cast<Bitmap*>(object); bitmap && !bitmap->IsStock())
        bitmap->m_selectedInto = this;
}

void DeviceContext::Release(GdiObject* object) {
    if (!object) return;
    if (auto* bitmap = dynamic_cast<Bitmap*>(object); bitmap && !bitmap->IsStock()) {
        // The tie to this DC is cleared only when the reference being dropped is the last, so a
        // bitmap also held in a saved state stays tied.
        if (ObjectTable::Refs(bitmap) <= 1) bitmap->m_selectedInto = nullptr;
    }
    ObjectTable::DropRef(object);
}

void DeviceContext::HoldState(const State& state) {
    Hold(state.bitmap);
    Hold(state.pen);
    Hold(state.brush);
    Hold(state.font);
}

void DeviceContext::ReleaseState(const State& state) {
    Release(state.bitmap);
    Release(state.pen);
    Release(state.brush);
    Release(state.font);
}

GdiObject* DeviceContext::Select(GdiObject* object) {
    GdiObject* previous = nullptr;
    if (auto* bitmap = dynamic_cast<Bitmap*>(object)) {
        // Bitmaps go only into memory DCs, and a bitmap tied to another DC is refused; both return
        // null and leave the state unchanged.
        if (m_type != Type::Memory) return nullptr;
        // A bitmap lives in one device context at a time.
        if (bitmap->m_selectedInto && bitmap->m_selectedInto != this) return nullptr;
        previous = m_state.bitmap;
        Hold(bitmap);
        m_state.bitmap = bitmap;
    } else if (auto* pen = dynamic_cast<Pen*>(object)) {
        previous = m_state.pen;
        Hold(pen);
        m_state.pen = pen;
    } else if (auto* brush = dynamic_cast<Brush*>(object)) {
        previous = m_state.brush;
        Hold(brush);
        m_state.brush = brush;
    } else if (auto* font = dynamic_cast<Font*>(object)) {
        previous = m_state.font;
        Hold(font);
        m_state.font = font;
    } else {
        return nullptr;
    }
    // The caller gets the previous object back; it stays alive while the handle is returned
    // unless DeleteObject was already asked for it.
    Release(previous);
    // If that release freed a delete-pending object, the table no longer has it and null is
    // returned instead of a dangling pointer.
    return previous && ObjectTable::Contains(previous, ObjectTable::Tag::Object) ? previous : nullptr;
}

int DeviceContext::Save() {
    // The saved copy is one more holder of each current object. Levels count from 1 in save order.
    HoldState(m_state);
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool DeviceContext::Restore(int level) {
    const int count = static_cast<int>(m_saved.size());
    // A negative level counts back from the newest save: with 3 saves, -1 gives 3 and -2 gives 2.
    // Anything outside 1..count fails with nothing changed.
    const int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count) return false;
    // Drop the later saves, then make the target the current state.
    while (static_cast<int>(m_saved.size()) > target) {
        ReleaseState(m_saved.back());
        m_saved.pop_back();
    }
    State restored = m_saved.back();
    m_saved.pop_back();
    ReleaseState(m_state);
    m_state = restored; // the saved references move to the current state
    return true;
}

// With no bitmap the list is empty; with no clip it is the whole bitmap. Otherwise each clip
// rectangle is cut to the bitmap, so {-10, 5, 100, 400} on 240 x 320 gives {0, 5, 100, 320}.
// Rectangles left empty are dropped.
std::vector<RECT> DeviceContext::ClipRects() const {
    std::vector<RECT> out;
    const Bitmap* bitmap = m_state.bitmap;
    if (!bitmap) return out;
    const RECT bounds{0, 0, bitmap->Width(), bitmap->Height()};
    if (!m_state.clip) {
        out.push_back(bounds);
        return out;
    }
    for (const RECT& r : *m_state.clip) {
        RECT c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
               std::min(r.bottom, bounds.bottom)};
        if (c.left < c.right && c.top < c.bottom) out.push_back(c);
    }
    return out;
}

} // namespace gdi
