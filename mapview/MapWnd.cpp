/*
 * Runs the map window: the open layer files with a show flag for each view, two views that each
 * have their own transform, labels and stars, the split view, drag scrolling, conversions between
 * screen and map, visibility tests and the day/night choice. Setters go through OnAddressedView,
 * which ignores them during a drag and, when the window is split, points m_current at the active
 * view for that one call. Changes that make a cached picture stale set rerender on the affected
 * view, and resizing or splitting also deletes the view bitmaps. A drag runs BeginDragScroll, then
 * timer ticks or ScrollBy calls, then EndDragScroll.
 */
#include "mapview/MapWnd.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double kHalfPi = CMapViewTransform::kHalfPi;

// Truncates toward zero and clamps values outside the int32 range, because an out-of-range cast
// would be undefined, e.g. 3e9 gives INT32_MAX, -2.7 gives -2 and NaN gives 0.
std::int32_t TruncSat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

bool HoldsString(const VARIANT& v) {
    return v.vt == VT_BSTR && v.bstrVal != nullptr;
}

// Folds a layer name to upper case in place (ASCII letters; the names are plain paths).
void FoldName(VARIANT& v) {
    // Changes the caller's BSTR, so the VARIANT passed in comes back upper-cased. Only a..z are
    // changed.
    const UINT n = SysStringLen(v.bstrVal);
    for (UINT i = 0; i < n; ++i) {
        char16_t& c = v.bstrVal[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
}

// Anything that is not a non-null BSTR becomes an empty string. The length comes from the BSTR, so
// embedded nulls are kept.
CString StringOf(const VARIANT& v) {
    return HoldsString(v) ? CString(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal))) : CString();
}

// Sunrise and sunset by month: still night up to and including the morning hour, night again
// from the evening hour.
constexpr std::uint16_t kMorningHour[12] = {7, 7, 7, 6, 6, 5, 5, 6, 6, 6, 7, 7};
// For example in June (index 5) it counts as night while the hour is 5 or less, and again from 20.
constexpr std::uint16_t kEveningHour[12] = {18, 18, 19, 19, 20, 20, 20, 20, 20, 19, 18, 18};

} // namespace

CMapWnd::CMapWnd() {
    VariantInit(&m_dataFolder);
    // Each view starts with a pending render and a new star field, so the first paint builds both.
    for (View& v : m_views) {
        MapViewState& s = v.transform.View();
        s.rerender = true;
        s.newStars = true;
        v.transform.UpdateViewTransform(3);
    }
}

CMapWnd::~CMapWnd() {
    // The scroll timer exists only while a drag is running and the window exists. The cell caches
    // are cleared before the layers are released.
    if (m_drag && m_hWnd) KillTimer(kScrollTimer);
    FlushLayerCaches();
    for (auto& layer : m_layers) layer.reset();
    DeleteViewBitmaps();
    if (m_snapshot) DeleteObject(m_snapshot);
    for (View& v : m_views) v.labels.Clear();
    VariantClear(&m_dataFolder);
}

template <class F> void CMapWnd::OnAddressedView(F f) {
    // Ignored during a drag. m_current is restored afterwards, so the redirect to the active view
    // never outlasts the call.
    if (m_drag) return;
    const int saved = m_current;
    if (m_split) m_current = m_active;
    f();
    m_current = saved;
}

int CMapWnd::NextRandom() {
    // A linear congruential step. Bits 16..30 of the state are returned, so the result is in
    // 0..32767.
    m_random = m_random * 214013u + 2531011u;
    return static_cast<int>((m_random >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------------------------
// Data folder and layers

void CMapWnd::SetDataFolder(const VARIANT& folder) {
    // Non-string folders are ignored, and the previous folder stays.
    if (folder.vt != VT_BSTR) return;
    VariantCopy(&m_dataFolder, &folder);
}

void CMapWnd::OpenMapLayer(VARIANT& name, std::uint16_t index) {
    // The name is upper-cased in place before opening, so the stored name and the lookups in
    // FindLayerIndex use the same case. kNextFreeIndex takes the slot after the highest one used.
    // A slot out of range or a failed Open leaves the existing layers as they were.
    if (m_drag || !HoldsString(name)) return;
    FoldName(name);
    int at = index;
    if (index == kNextFreeIndex) at = m_highest + 1;
    if (at < 0 || at >= kMaxLayers) return;
    auto layer = std::make_unique<CMapLayerFile>();
    const CString folder = StringOf(m_dataFolder);
    const CString file = StringOf(name);
    if (!layer->Open(folder.GetString(), file.GetString())) return;
    const MapLayerHeader& h = layer->GetHeader();
    // The map box is the union of the extents of every layer opened so far, and it never shrinks,
    // even when a layer is replaced, e.g. (0,0,100,100) and (50,-20,200,80) give (0,-20,200,100).
    if (!m_hasMapBox) {
        m_mapBox = ViewBox{h.minX, h.minY, h.maxX, h.maxY};
        m_hasMapBox = true;
    } else {
        m_mapBox.minX = std::min(m_mapBox.minX, h.minX);
        m_mapBox.minY = std::min(m_mapBox.minY, h.minY);
        m_mapBox.maxX = std::max(m_mapBox.maxX, h.maxX);
        m_mapBox.maxY = std::max(m_mapBox.maxY, h.maxY);
    }
    for (View& v : m_views) v.transform.SetMapBox(m_mapBox);
    m_layers[at] = std::move(layer); // a layer that was there is deleted
    m_highest = std::max(m_highest, at);
}

CMapLayerFile* CMapWnd::GetLayer(int index) const {
    return index >= 0 && index < kMaxLayers ? m_layers[index].get() : nullptr;
}

int CMapWnd::FindLayerIndex(VARIANT& name) {
    if (!HoldsString(name)) return -1;
    FoldName(name);
    const CString wanted = StringOf(name);
    // Only slots up to m_highest are searched, and the first match wins if a name appears twice.
    for (int i = 0; i <= m_highest && i < kMaxLayers; ++i)
        if (m_layers[i] && m_layers[i]->GetName() == wanted) return i;
    return -1;
}

CMapLayerFile* CMapWnd::FindLayer(VARIANT& name) {
    const int i = FindLayerIndex(name);
    return i >= 0 ? m_layers[i].get() : nullptr;
}

void CMapWnd::ShowLayer(int index, int show) {
    if (m_drag || index < 0 || index >= kMaxLayers) return;
    // Addresses the active view when split, else m_current, as OnAddressedView does. Only show ==
    // 1 shows the layer; any other value hides it.
    const int view = m_split ? m_active : m_current;
    if (show == 1) {
        m_shown[view][index] = 1;
        return;
    }
    m_shown[view][index] = 0;
    // A layer's cached cells are freed only once it is hidden in both views, because the other
    // view may still draw it.
    if (!m_shown[0][index] && !m_shown[1][index] && m_layers[index]) m_layers[index]->ClearCellCache();
}

bool CMapWnd::IsLayerShown(int view, int index) const {
    // view & 1 maps any view number to 0 or 1, so the flag table is never indexed out of range.
    return index >= 0 && index < kMaxLayers && m_shown[view & 1][index] != 0;
}

void CMapWnd::FlushLayerCaches() {
    for (auto& layer : m_layers)
        if (layer) layer->ClearCellCache();
}

int CMapWnd::ReopenLayers(const char16_t* folder) {
    for (int i = 0; i <= m_highest && i < kMaxLayers; ++i)
        if (m_layers[i] && !m_layers[i]->Reopen(folder ? folder : u"")) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Centring, zoom and the other setters

void CMapWnd::SetCenter(std::int32_t x, std::int32_t y, double rotation) {
    OnAddressedView([&] { CenterView(x, y, rotation); });
}

void CMapWnd::CenterView(std::int32_t x, std::int32_t y, double rotation) {
    T().CenterView(x, y, rotation);
}

void CMapWnd::SetScale(double value) {
    if (value == 0.0) return;
    OnAddressedView([&] {
        double v = value;
        // In a side-by-side split, the scale is multiplied by this view's share of the width, e.g.
        // ratio 0.6 and value 2.0 give 1.2 for view 0 and 0.8 for view 1.
        if (m_split && m_splitOrientation == 0) v *= m_current == 0 ? m_splitRatio : 1.0 - m_splitRatio;
        T().SetScale(v);
    });
}

void CMapWnd::SetBirdViewDistance(std::int32_t distance) {
    OnAddressedView([&] { T().SetBirdViewDistance(distance); });
}

void CMapWnd::SetViewMode(std::int32_t mode) {
    OnAddressedView([&] { T().SetViewMode(mode); });
}

void CMapWnd::SetLevelMasks(int level1, int level2, int level3) {
    OnAddressedView([&] {
        const int levels[3] = {level1, level2, level3};
        for (int i = 0; i < 3; ++i) {
            // The low byte of each level is a bit number. The mask is kept as 16 bits, so 3 gives
            // 0x0008, while 20 or 44 (from 300) give 0.
            const unsigned low = static_cast<unsigned>(levels[i]) & 0xFFu;
            CurrentView().levelMask[i] = low < 32 ? static_cast<std::uint16_t>(1u << low) : 0;
        }
    });
}

void CMapWnd::SetCenterOffset(double rx, double ry) {
    // Written as a negated range test so that NaN ratios are rejected as well.
    if (!(rx >= -1.0 && rx <= 1.0 && ry >= -1.0 && ry <= 1.0)) return;
    OnAddressedView([&] {
        V().offsetRatioX = rx;
        V().offsetRatioY = ry;
    });
}

void CMapWnd::SetTrafficOffset(std::int32_t offset) {
    OnAddressedView([&] { CurrentView().trafficOffset = offset; });
}

void CMapWnd::SetTrafficArrows(std::uint8_t on) {
    OnAddressedView([&] { CurrentView().trafficArrows = on; });
}

void CMapWnd::GetCenter(std::int32_t& x, std::int32_t& y) const {
    // Reads the addressed view directly, so it also answers during a drag.
    const MapViewState& v = m_views[m_split ? m_active : m_current].transform.View();
    x = v.centreX;
    y = v.centreY;
}

void CMapWnd::RequestRedraw(int which) {
    if (m_drag) return;
    // Clears any pending scroll offset so the next paint draws the picture unshifted.
    m_dragPos[0] = m_dragPos[1] = 0;
    if (!m_split) {
        // which: 0 only repaints, 1 re-renders the addressed view, 2 re-renders both views. When
        // the window is not split, any nonzero value re-renders view 0.
        if (which != 0) m_views[0].transform.View().rerender = true;
    } else if (which == 1) {
        m_views[m_active].transform.View().rerender = true;
    } else if (which == 2) {
        m_views[0].transform.View().rerender = true;
        m_views[1].transform.View().rerender = true;
    }
    if (!m_hWnd) return;
    Invalidate(FALSE);
    UpdateWindow();
}

void CMapWnd::QuickRepaint() {
    // UpdateWindow paints at once when the update region is not empty, so the paint handler sees
    // the flag set; it is cleared again as soon as painting returns.
    m_quickRepaint = 1;
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    m_quickRepaint = 0;
}

// ---------------------------------------------------------------------------------------------
// Drag scrolling

void CMapWnd::BeginDragScroll(std::int32_t dx, std::int32_t dy, std::uint32_t period) {
    // Only one drag at a time, and only when the window is not split.
    if (m_split || m_drag) return;
    const MapViewState& v = m_views[0].transform.View();
    if (v.mode == 0) {
        // Steps larger than half the view in either direction are refused.
        if (std::abs(std::int64_t(dx)) > v.width / 2 || std::abs(std::int64_t(dy)) > v.height / 2) return;
        m_dragStep[0] = dx;
        m_dragStep[1] = dy;
    } else if (v.mode == 1) {
        // In perspective the pixel step is scaled by distance / 30 (integer division, e.g.
        // distance 300 and dx 6 give 60) and rotated by rotation - pi/2 into map axes.
        const double c = std::cos(v.rotation - kHalfPi), s = std::sin(v.rotation - kHalfPi);
        const std::int64_t d = v.distance;
        const double ax = static_cast<double>(d * dx / 30), ay = static_cast<double>(d * dy / 30);
        m_dragStep[0] = TruncSat(s * ay + c * ax);
        m_dragStep[1] = TruncSat(s * ax - c * ay);
    }
    // Each drag starts from where the picture is now.
    m_dragStart[0] = m_dragStart[1] = m_dragPos[0] = m_dragPos[1] = 0;
    m_drag = 1;
    // Each timer tick calls StepDragScroll.
    if (m_hWnd) SetTimer(kScrollTimer, period, nullptr);
}

void CMapWnd::MoveByDraggedPixels() {
    MapViewState& v = m_views[0].transform.View();
    if (v.scaleFactor == 0.0) return;
    // Pixels over the scale (240 pixels at 0.32 are exactly 750 units).
    const double px = (m_dragPos[0] - m_dragStart[0]) / v.scaleFactor;
    const double py = (m_dragPos[1] - m_dragStart[1]) / v.scaleFactor;
    m_views[0].transform.CenterView(TruncSat(v.cos * px + v.sin * py + v.centreX),
                                    TruncSat(v.sin * px - v.cos * py + v.centreY), v.rotation);
}

void CMapWnd::EndDragScroll() {
    if (!m_drag) return;
    m_drag = 0;
    if (m_hWnd) KillTimer(kScrollTimer);
    // The centre is moved by the dragged pixels only while a snapshot exists; the snapshot is
    // deleted first.
    if (m_snapshot) {
        DeleteObject(m_snapshot);
        m_snapshot = nullptr;
        MoveByDraggedPixels();
    }
    m_dragStart[0] = m_dragStart[1] = m_dragPos[0] = m_dragPos[1] = 0;
    // The cached map shows the place before the drag: render the new one.
    m_views[0].transform.View().rerender = true;
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CMapWnd::ScrollBy(std::int32_t dx, std::int32_t dy) {
    // Needs view 0's cached bitmap and is ignored while a timer drag runs or the window is split.
    if (m_split || m_drag || !m_bitmaps[0]) return;
    m_dragPos[0] += dx;
    m_dragPos[1] += dy;
    const MapViewState& v = m_views[0].transform.View();
    if (m_hWnd) {
        CDC* win = GetDC();
        CDC mem;
        if (win && mem.CreateCompatibleDC(win)) {
            HGDIOBJ old = mem.SelectObject(m_bitmaps[0]);
            const int x = m_dragPos[0], y = m_dragPos[1];
            // Copies the cached picture shifted by the total offset, e.g. an offset of (30, 0)
            // copies source columns from 30 to destination 0 over width - 30, so the picture moves
            // left.
            const int w = v.width - std::abs(x), h = v.height - std::abs(y);
            if (w > 0 && h > 0)
                win->BitBlt(x < 0 ? -x : 0, y < 0 ? -y : 0, w, h, &mem, x > 0 ? x : 0, y > 0 ? y : 0,
                            SRCCOPY);
            mem.SelectObject(old);
        }
        if (win) ReleaseDC(win);
    }
    if (v.scaleFactor != 0.0) {
        const double px = dx / v.scaleFactor, py = dy / v.scaleFactor;
        // The centre moves by this call's step only; the offset above is the running total.
        m_views[0].transform.CenterView(TruncSat(v.cos * px + v.sin * py + v.centreX),
                                        TruncSat(v.sin * px - v.cos * py + v.centreY), v.rotation);
    }
    // After a total shift of half the view, e.g. 240 px on a 480-wide view, a full render is
    // requested; RequestRedraw also resets the offset.
    if (std::abs(m_dragPos[0]) >= v.width / 2 || std::abs(m_dragPos[1]) >= v.height / 2) RequestRedraw(1);
}

// ---------------------------------------------------------------------------------------------
// Split view

void CMapWnd::SetSplitView(int orientation, double ratio) {
    // Orientation 0 splits the width (side by side) and 1 splits the height (stacked). Ratios must
    // be in (0, 1]; NaN fails this test.
    if (m_drag || (orientation != 0 && orientation != 1) || !(ratio > 0.0 && ratio <= 1.0)) return;
    // A ratio of 1 leaves split mode. View 0 is resized to the whole window before m_split is
    // cleared, and view 1 keeps its state for a later split.
    if (ratio == 1.0) {
        if (!m_split) return;
        m_active = 0;
        CMapViewTransform& t = m_views[0].transform;
        t.SetSize(m_windowWidth, m_windowHeight);
        m_split = 0;
        if (t.View().mode == 1) {
            t.UpdateViewTransform(2);
            t.UpdateHorizon();
            t.View().newStars = true;
        }
        t.CenterView(t.View().centreX, t.View().centreY, t.View().rotation);
        t.View().rerender = true;
        DeleteViewBitmaps();
        return;
    }
    m_splitOrientation = orientation;
    m_splitRatio = ratio;
    m_active = 0;
    m_split = 1;
    LayoutSplitViews();
    m_views[0].transform.View().rerender = true;
    m_views[1].transform.View().rerender = true;
    DeleteViewBitmaps();
}

void CMapWnd::SetActiveView(int index) {
    if (!m_split || m_drag || (index != 0 && index != 1)) return;
    m_active = index;
}

void CMapWnd::LayoutSplitViews() {
    // View 0 gets the truncated share and view 1 the rest, e.g. width 800 and ratio 0.3 give 240
    // and 560.
    int w[2] = {m_windowWidth, m_windowWidth}, h[2] = {m_windowHeight, m_windowHeight};
    if (m_splitOrientation == 1) {
        h[0] = TruncSat(m_windowHeight * m_splitRatio);
        h[1] = m_windowHeight - h[0];
    } else {
        w[0] = TruncSat(m_windowWidth * m_splitRatio);
        w[1] = m_windowWidth - w[0];
    }
    for (int i = 0; i < 2; ++i) {
        CMapViewTransform& t = m_views[i].transform;
        t.SetSize(w[i], h[i]);
        if (t.View().mode == 1) {
            t.UpdateViewTransform(3);
            t.UpdateHorizon();
            t.View().rerender = true;
        }
        // Centring again at the same point makes the view recompute its placement for the new
        // size.
        t.CenterView(t.View().centreX, t.View().centreY, t.View().rotation);
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

int CMapWnd::ScreenToMap(std::int32_t& x, std::int32_t& y) {
    int view = m_current;
    if (m_split) {
        const MapViewState& v0 = m_views[0].transform.View();
        if (m_splitOrientation == 1) {
            // A coordinate equal to view 0's extent still belongs to view 0. A point in view 1 is
            // made local by subtracting that extent.
            view = y <= v0.height ? 0 : 1;
            if (view == 1) y -= v0.height;
        } else {
            view = x <= v0.width ? 0 : 1;
            if (view == 1) x -= v0.width;
        }
    }
    const int result = m_views[view].transform.ScreenToMap(x, y);
    // Any result other than -1 is reported as 1.
    return result == -1 ? -1 : 1;
}

void CMapWnd::PointToScreen(std::int32_t& x, std::int32_t& y) {
    const MapViewState& v = V();
    if (v.mode == 0) {
        POINT p;
        T().WorldToScreen(x, y, p);
        x = p.x;
        y = p.y;
    } else if (v.mode == 1) {
        ProjectedPoint p;
        if (T().ProjectPoint(x, y, p)) {
            x = p.x;
            y = p.y;
        } else {
            // (-100, -100) marks a point that cannot be projected. Modes other than 0 and 1 leave
            // the coordinates unchanged.
            x = y = -100;
        }
    }
}

void CMapWnd::PointToScreenInView(int view, std::int32_t& x, std::int32_t& y) {
    if (view != 0 && view != 1) return;
    const int saved = m_current;
    m_current = view;
    PointToScreen(x, y);
    m_current = saved;
    // A projected point that falls exactly on (-100, -100) is indistinguishable from the marker.
    if (x == -100 && y == -100) return;
    const MapViewState& v0 = m_views[0].transform.View();
    if (!m_split) return;
    if (view == 0) {
        if ((m_splitOrientation == 0 && x >= v0.width) || (m_splitOrientation == 1 && y >= v0.height))
            x = y = -100;
        return;
    }
    // View 1 is shifted past view 0's extent into window coordinates. Results that land back
    // inside view 0's part of the window are marked off-screen.
    if (m_splitOrientation == 0) {
        x += v0.width;
        if (x < v0.width) x = y = -100;
    } else {
        y += v0.height;
        if (y < v0.height) x = y = -100;
    }
}

void CMapWnd::DrawPolyline(CDC* dc, const POINT* points, int n) {
    if (!dc || !points || n < 1) return;
    const MapViewState& v = V();
    std::vector<POINT> screen;
    if (v.mode == 0) {
        screen.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Offset from the view origin, scaled, rotated and moved to the view's centre, with y
            // flipped.
            const double dx = (double(points[i].x) - v.originX) * v.scaleFactor;
            const double dy = (double(points[i].y) - v.originY) * v.scaleFactor;
            screen[i].x = TruncSat(v.cos * dx + v.sin * dy + v.width / 2);
            screen[i].y = TruncSat(v.sin * dx - v.cos * dy + v.height / 2);
        }
        dc->Polyline(screen.data(), n);
        return;
    }
    if (v.mode != 1) return;
    // Each vertex adds at most two points, so 2n + 2 points are enough.
    screen.resize(static_cast<std::size_t>(n) * 2 + 2);
    const ViewBox& box = v.visible;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const std::int32_t x = points[i].x, y = points[i].y;
        const bool inside = x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY;
        POINT p, q;
        const std::uint8_t clip = i == 0 ? 0 : 1;
        // Vertices inside the visible box use ProjectVertex and the others ProjectVertexPrecise;
        // the first vertex is passed clip flag 0.
        const int r =
            inside ? T().ProjectVertex(x, y, p, q, clip) : T().ProjectVertexPrecise(x, y, p, q, clip);
        if (r == 1) {
            screen[count++] = p;
        } else if (r == 2) {
            screen[count++] = p;
            dc->Polyline(screen.data(), count);
            count = 0;
        } else if (r == 3) {
            screen[count++] = p;
            screen[count++] = q;
        }
    }
    if (count > 0) dc->Polyline(screen.data(), count);
}

HRESULT CMapWnd::DrawPolylineArray(CDC* dc, SAFEARRAY* array) {
    const HRESULT locked = SafeArrayLock(array);
    if (FAILED(locked)) return locked;
    HRESULT result = S_OK;
    // The array must be one-dimensional with 4-byte elements, read as x, y pairs; an odd trailing
    // element is ignored. The lock is released on every path after locking succeeds.
    if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 4) {
        result = E_INVALIDARG;
    } else {
        const ULONG n = array->rgsabound[0].cElements / 2;
        const auto* values = static_cast<const std::int32_t*>(array->pvData);
        std::vector<POINT> pts(n);
        for (ULONG i = 0; i < n; ++i) pts[i] = POINT{values[2 * i], values[2 * i + 1]};
        if (n > 0 && n <= 0x7FFFFFFF) DrawPolyline(dc, pts.data(), static_cast<int>(n));
    }
    SafeArrayUnlock(array);
    return result;
}

int CMapWnd::OutCode(std::int32_t x, std::int32_t y) const {
    const MapViewState& v = V();
    // The arithmetic is done in 64 bits so that large offsets times the matrix entries cannot
    // overflow.
    const std::int64_t dx = std::int64_t(x) - v.originX, dy = std::int64_t(y) - v.originY;
    const std::int32_t* m = v.matrix;
    int code = 0;
    if (v.mode == 0) {
        // The top-down matrix is fixed point with 32768 as 1. Bits 8/4 mark beyond the left/right
        // half-width and 2/1 beyond the two half-height sides.
        const std::int64_t u = (m[0] * dx + m[1] * dy) / 32768;
        const std::int64_t w = (m[2] * dx + m[3] * dy) / 32768;
        if (u < -(v.width / 2))
            code |= 8;
        else if (u > v.width / 2)
            code |= 4;
        if (w < -(v.height / 2))
            code |= 2;
        else if (w > v.height / 2)
            code |= 1;
        return code;
    }
    // Other modes clip homogeneously: after shifting by levelShift, X and Y are compared with |W|.
    const std::int64_t xs = dx >> v.levelShift, ys = dy >> v.levelShift;
    const std::int64_t X = m[0] * xs + m[1] * ys + m[2];
    const std::int64_t Y = m[4] * xs + m[5] * ys + m[6];
    std::int64_t W = m[12] * xs + m[13] * ys + m[14];
    if (W < 0) W = -W;
    if (X < -W)
        code |= 8;
    else if (X > W)
        code |= 4;
    if (Y < -W)
        code |= 2;
    else if (Y > W)
        code |= 1;
    return code;
}

int CMapWnd::IsRectVisible(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) {
    // Mode 2 always reports not visible.
    if (V().mode == 2) return 0;
    const std::int32_t corners[4][2] = {{xMin, yMax}, {xMax, yMax}, {xMax, yMin}, {xMin, yMin}};
    int all = 0xF;
    for (const auto& c : corners) {
        const int code = OutCode(c[0], c[1]);
        if (code == 0) return 1;
        // A box counts as hidden only when all four corners share an outside bit. Corners off
        // different sides, e.g. codes 8 and 4, give 0 and count as visible, even if the box lies
        // outside the view.
        all &= code;
        if (all == 0) return 1;
    }
    return 0;
}

int CMapWnd::IsBoxVisible(const ViewBox& box) {
    return IsRectVisible(box.minX, box.maxX, box.minY, box.maxY);
}

void CMapWnd::DrawSymbol(CDC* dc, int n, int x, int y) {
    if (m_symbols && dc) m_symbols->DrawSymbol(dc, n, x, y);
}

void CMapWnd::DrawCentreMark(CDC* dc) {
    // The negative index draws the fallback symbol uncentred at pixel (101, 141).
    if (m_symbols && dc) m_symbols->DrawDisSymbol(dc->GetSafeHdc(), -1, 101, 141);
}

// ---------------------------------------------------------------------------------------------
// Day and night

int CMapWnd::IsNightTime() const {
    Clock& clock = TheClock();
    std::int64_t ms = clock.UtcMilliseconds() + std::int64_t(clock.LocalOffsetMinutes()) * 60000;
    // The correction is in seconds and is applied once SetTimeCorrection has been called.
    if (m_correctionValid) ms += std::int64_t(m_correction) * 1000;
    const SYSTEMTIME t = SystemTimeFromMilliseconds(ms);
    const int hour = t.wHour;
    // User hours wrap past midnight, e.g. from 21 to 6 makes 21..23 and 0..5 night.
    if (m_userHours) return (hour >= m_nightFrom || hour < m_nightTo) ? 1 : 0;
    // A month outside 1..12 is treated as January.
    const int month = t.wMonth >= 1 && t.wMonth <= 12 ? t.wMonth : 1;
    return (hour >= kEveningHour[month - 1] || hour <= kMorningHour[month - 1]) ? 1 : 0;
}

void CMapWnd::SetTimeCorrection(std::int32_t seconds) {
    m_correction = seconds;
    m_correctionValid = 1;
}

void CMapWnd::SetNightHours(std::uint8_t userHoursOn, std::int32_t nightFrom, std::int32_t nightTo) {
    m_userHours = userHoursOn;
    m_nightFrom = nightFrom;
    m_nightTo = nightTo;
}

void CMapWnd::PlaceStars() {
    View& view = CurrentView();
    const MapViewState& v = view.transform.View();
    // Without width or sky there is no place for a star.
    if (v.width <= 0 || v.horizonRow <= 0) {
        for (POINT& s : view.stars) s = POINT{-1, -1};
        return;
    }
    for (POINT& s : view.stars) {
        // Positions fall in [0, width) by [0, horizonRow), so all stars lie above the horizon.
        s.x = NextRandom() % v.width;
        s.y = NextRandom() % v.horizonRow;
    }
}

// ---------------------------------------------------------------------------------------------
// Message handlers

BOOL CMapWnd::OnEraseBkgnd(CDC*) {
    // Returning TRUE tells Windows the background is already erased, because painting covers the
    // whole client area.
    return TRUE;
}

void CMapWnd::OnLButtonDown(UINT flags, CPoint point) {
    if (m_mouseHook) m_mouseHook(WM_LBUTTONDOWN, flags, point.x, point.y);
}

void CMapWnd::OnLButtonUp(UINT flags, CPoint point) {
    if (m_mouseHook) m_mouseHook(WM_LBUTTONUP, flags, point.x, point.y);
}

void CMapWnd::OnTimer(UINT_PTR) {
    StepDragScroll();
}

void CMapWnd::StepDragScroll() {
    if (!m_drag || !m_hWnd) return;
    // Forces m_current to view 0 and does not restore it.
    m_current = 0;
    MapViewState& v = m_views[0].transform.View();
    // Only the perspective mode moves the centre by the step and re-renders on each tick; the
    // top-down mode only repaints.
    if (v.mode == 1) {
        m_views[0].transform.CenterView(v.centreX + m_dragStep[0], v.centreY + m_dragStep[1], v.rotation);
        v.rerender = true;
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void CMapWnd::OnSize(UINT, int cx, int cy) {
    m_windowWidth = cx;
    m_windowHeight = cy;
    // The size is stored even when it is zero, but a zero size skips the layout; the next nonzero
    // size lays the views out.
    if (cx == 0 || cy == 0) return;
    if (m_split) {
        LayoutSplitViews();
        m_views[1].transform.View().rerender = true;
    } else {
        CMapViewTransform& t = m_views[0].transform;
        t.SetSize(cx, cy);
        if (t.View().mode == 1) {
            t.UpdateViewTransform(2);
            t.UpdateHorizon();
            t.View().newStars = true;
        }
        t.CenterView(t.View().centreX, t.View().centreY, t.View().rotation);
        m_quickRepaint = 0;
    }
    // View 0 re-renders on both paths, and the bitmaps are deleted because they no longer match
    // the window size.
    m_views[0].transform.View().rerender = true;
    DeleteViewBitmaps();
}
