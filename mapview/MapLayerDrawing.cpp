// The layer drawing of the map window: the visible cells of every shown layer, lines, areas,
// edge-run areas and traffic links flat or through the bird's-eye projection with clipping,
// the bird's-eye sky, and the labels and symbols (drawn at once in the flat view, collected by
// depth and drawn after the sky in the bird's-eye view).
#include "mapview/MapWnd.h"
#include "mapview/NearestLabel.h"

#include "base/LinkTraffic.h"
#include "mapview/TintedBox.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace {

// White as a COLORREF; used for shield-layer text, the halo behind bird's-eye labels and the
// stars.
constexpr COLORREF kWhite = 0xFFFFFF;

// The colour of a traffic link's current speed class; false when it has none to show.
bool GetTrafficLinkColor(std::uint16_t index, COLORREF& colour) {
    unsigned long c = 0;
    const ILinkTraffic* traffic = linktraffic::Provider();
    // With no provider, or when the provider gives the link no colour, the link is not drawn and
    // colour is left as it was.
    if (!traffic || !traffic->LinkColour(index, c)) return false;
    colour = static_cast<COLORREF>(c);
    return true;
}

// These four kinds belong to the label pass: the flat view skips them in the first pass and draws
// them in the second, and the bird's-eye view collects them in the first.
bool IsLabelKind(int kind) {
    return kind == layerkind::kLabel || kind == layerkind::kLabel2 || kind == layerkind::kPointSymbol ||
           kind == layerkind::kSymbolText;
}

bool Overlaps(const LayerRecord& r, const ViewBox& v) {
    // Edges count as overlapping: a record whose maxX is 100 meets a view whose minX is 100.
    return r.minX <= v.maxX && r.maxX >= v.minX && r.minY <= v.maxY && r.maxY >= v.minY;
}

bool Inside(const LayerPoint& p, const ViewBox& v) {
    // Inclusive on all four sides, like Overlaps.
    return p.x >= v.minX && p.x <= v.maxX && p.y >= v.minY && p.y <= v.maxY;
}

// Record text (code page 949) as wide text.
std::u16string WideText(const std::string& text) {
    // An empty text returns at once without calling the conversion.
    if (text.empty()) return {};
    // Code page 949 is used when the Korean locale (1042) is installed; otherwise the system ANSI
    // code page.
    const UINT cp = IsValidLocale(1042, LCID_INSTALLED) ? 949 : CP_ACP;
    // For these code pages each input byte yields at most one UTF-16 unit, so size + 1 units is
    // enough room.
    std::u16string out(text.size() + 1, u'\0');
    const int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()));
    // n is the number of units written; a failed conversion (n of 0) gives an empty string.
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// Layers whose labels are drawn in white in the flat label pass, whatever m_textColor holds.
constexpr const char16_t* kShieldLayers[5] = {u"POINT\\GOVERNROADNUM.MDC", u"POINT\\GOVERNROADNUM456.MDC",
                                              u"POINT\\HIGHWAYROADNUM.MDC", u"POINT\\HIGHWAYROADNUM456.MDC",
                                              u"POINT\\TOPROADNUM.MDC"};

} // namespace

bool CMapWnd::IsShieldLayer(const CMapLayerFile& layer) const {
    for (const char16_t* name : kShieldLayers)
        if (layer.GetName() == CString(name)) return true;
    return false;
}

CMapWnd::CellRange CMapWnd::VisibleCells(const MapLayerHeader& h, const ViewBox& area) const {
    const LayerCellRange cells = LayerCellsInBox(h, area);
    // Only the four bounds are copied across; no clamping happens here, so DrawLayerCells still
    // checks them against the header.
    return CellRange{cells.firstColumn, cells.lastColumn, cells.firstRow, cells.lastRow};
}

bool CMapWnd::LoadCellWithRetry(CMapLayerFile& layer, std::int32_t cell) {
    // A failed load flushes the layer caches and tries once more; a second failure returns false
    // and the caller skips that cell.
    if (layer.LoadCell(cell)) return true;
    FlushLayerCaches();
    return layer.LoadCell(cell) != 0;
}

void CMapWnd::DrawLayerCells(CDC* dc, CMapLayerFile& layer, bool secondPass) {
    const MapLayerHeader& h = layer.GetHeader();
    // An untiled layer is a single block, cell 0, whose records are read with origin 0,0.
    if (!h.IsTiled()) {
        if (LoadCellWithRetry(layer, 0)) DrawBlock(dc, layer, 0, 0, secondPass);
        return;
    }
    const CellRange cells = VisibleCells(h, V().visible);
    // The origins are read as signed 32-bit and widened, so origin plus column times cell width
    // cannot overflow before the box is narrowed back.
    const std::int64_t ox = static_cast<std::int32_t>(h.originX), oy = static_cast<std::int32_t>(h.originY);
    for (int c = cells.firstColumn; c <= cells.lastColumn; ++c) {
        for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
            // The visible range may run past the grid; cells beyond the header's columns or rows
            // are skipped.
            if (c >= h.columns || r >= h.rows) continue;
            const std::int64_t x0 = ox + std::int64_t(c) * h.cellWidth,
                               y0 = oy + std::int64_t(r) * h.cellHeight;
            const ViewBox cellBox{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                                  static_cast<std::int32_t>(x0 + h.cellWidth),
                                  static_cast<std::int32_t>(y0 + h.cellHeight)};
            if (!IsBoxVisible(cellBox)) continue;
            // Cells are numbered column by column: with 10 rows, column 2 and row 3 is cell 23.
            if (!LoadCellWithRetry(layer, c * h.rows + r)) continue;
            DrawBlock(dc, layer, cellBox.minX, cellBox.minY, secondPass);
        }
    }
}

void CMapWnd::DrawBlock(CDC* dc, CMapLayerFile& layer, std::int32_t originX, std::int32_t originY,
                        bool secondPass) {
    // A cell that loaded no block, or an empty one, draws nothing.
    if (!layer.GetBlock() || layer.GetBlockSize() == 0) return;
    const bool tiled = layer.GetHeader().IsTiled();
    CLayerRecordReader reader(layer.GetKind(), tiled, layer.GetBlock(), layer.GetBlockSize(), originX,
                              originY);
    LayerRecord r;
    const bool bird = V().mode == 1;
    while (reader.Next(r)) {
        // The second pass is only requested from the flat label pass, so it always draws flat
        // labels whatever the view mode.
        if (secondPass)
            DrawFlatLabel(dc, layer, r, tiled);
        else if (bird)
            DrawBirdRecord(dc, layer, r, tiled);
        else
            DrawFlatRecord(dc, layer, r, tiled);
    }
}

// Layers are drawn in index order, so a later layer paints over an earlier one. Each frame's
// collected labels and kept-clear rectangles are emptied at the end, so they must be filled again
// before the next call.
void CMapWnd::DrawMapLayers(CDC* dc) {
    ComputeVisibleArea();
    View& view = CurrentView();
    const MapViewState& v = V();
    const bool bird = v.mode == 1;
    for (int i = 0; i <= m_highest && i < kMaxLayers; ++i) {
        CMapLayerFile* layer = m_layers[i].get();
        if (!layer || !m_shown[m_current][i]) continue;
        const int kind = layer->GetKind();
        if (!bird && IsLabelKind(kind)) continue;
        CPen pen;
        CBrush brush;
        CPen* oldPen = nullptr;
        CBrush* oldBrush = nullptr;
        if (kind == layerkind::kLine || kind == layerkind::kLine2) {
            pen.CreatePen(PS_SOLID, layer->GetPenWidth(), layer->GetColor());
            oldPen = dc->SelectObject(&pen);
        } else if (kind == layerkind::kArea || kind == layerkind::kEdgeRunArea) {
            brush.CreateSolidBrush(layer->GetColor());
            // Width 0 gives a one-pixel outline; without a border the outline takes the fill
            // colour, so the area shows no separate edge.
            pen.CreatePen(PS_SOLID, 0, layer->GetBorder() ? layer->GetBorderColor() : layer->GetColor());
            oldBrush = dc->SelectObject(&brush);
            oldPen = dc->SelectObject(&pen);
        }
        DrawLayerCells(dc, *layer, false);
        // The old objects go back before pen and brush are destroyed at the end of this iteration.
        if (oldPen) dc->SelectObject(oldPen);
        if (oldBrush) dc->SelectObject(oldBrush);
    }
    if (m_paintHook) m_paintHook(dc, m_current, 0);
    // In the bird's-eye view the sky goes over the layers above the horizon, and the collected
    // labels are drawn after it so it cannot hide them.
    if (bird) DrawSky(dc);
    // Only mode 0 gets this pass; a mode other than 0 or 1 skips labels in the first pass too and
    // so draws none.
    if (v.mode == 0) {
        for (int i = 0; i <= m_highest && i < kMaxLayers; ++i) {
            CMapLayerFile* layer = m_layers[i].get();
            if (!layer || !m_shown[m_current][i]) continue;
            const int kind = layer->GetKind();
            if (!IsLabelKind(kind)) continue;
            // While dragging, point symbols and symbol text are left out; plain labels are still
            // drawn.
            if (m_drag && (kind == layerkind::kPointSymbol || kind == layerkind::kSymbolText)) continue;
            if (kind == layerkind::kSymbolText && !m_showSymbolText) continue;
            // Untiled layers take part in this pass only for the two plain label kinds.
            if (!layer->GetHeader().IsTiled() && kind != layerkind::kLabel && kind != layerkind::kLabel2)
                continue;
            COLORREF old = dc->GetTextColor();
            // A zero m_textColor leaves the device context's colour as it is; the saved colour is
            // put back after each layer.
            if (IsShieldLayer(*layer))
                dc->SetTextColor(kWhite);
            else if (m_textColor != 0)
                dc->SetTextColor(m_textColor);
            DrawLayerCells(dc, *layer, true);
            dc->SetTextColor(old);
        }
    }
    if (bird)
        for (const MapLabelItem& item : view.labels.Items()) DrawCollectedLabel(dc, item);
    view.labels.Clear();
    m_keptClear.clear();
}

// Returns true when the symbol's box, or the measured text box, meets any kept-clear rectangle; an
// empty list answers false without measuring. Example: a picture at 100,50 tests the box 84,26 to
// 116,58.
bool CMapWnd::MeetsKeptClear(CDC* dc, int x, int y, bool picture, int textLeft, int textTop,
                             const std::u16string& text) const {
    if (m_keptClear.empty()) return false;
    // A map symbol stands centred on its point, about 20 pixels across; a landmark's picture
    // stands above it, up to 32 pixels.
    const RECT symbol = picture ? RECT{x - 16, y - 24, x + 16, y + 8} : RECT{x - 10, y - 10, x + 10, y + 10};
    // Starts as an empty rectangle at the text origin; DT_CALCRECT grows it to the text's size
    // without drawing.
    RECT words{textLeft, textTop, textLeft, textTop};
    if (!text.empty())
        dc->DrawText(text.data(), static_cast<int>(text.size()), &words,
                     DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP);
    RECT common;
    for (const RECT& clear : m_keptClear)
        if (IntersectRect(&common, &symbol, &clear) ||
            (!text.empty() && IntersectRect(&common, &words, &clear)))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Flat records

void CMapWnd::DrawFlatRecord(CDC* dc, CMapLayerFile& layer, const LayerRecord& r, bool tiled) {
    const MapViewState& v = V();
    switch (r.kind) {
    case layerkind::kLine:
    case layerkind::kLine2:
    case layerkind::kArea:
    case layerkind::kEdgeRunArea: {
        // Edge-run areas are only drawn from tiled layers.
        if (r.kind == layerkind::kEdgeRunArea && !tiled) return;
        if (!Overlaps(r, v.visible) || !IsBoxVisible(ViewBox{r.minX, r.minY, r.maxX, r.maxY})) return;
        const int n = static_cast<int>(r.points.size());
        if (n == 0) return;
        // m_screen is a member buffer reused by every record, so its contents last only until the
        // next record is drawn.
        m_screen.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) T().WorldToScreen(r.points[i].x, r.points[i].y, m_screen[i]);
        if (r.kind == layerkind::kArea) {
            // Fill and outline come from the brush and pen DrawMapLayers selected for this layer.
            dc->Polygon(m_screen.data(), n);
        } else if (r.kind == layerkind::kEdgeRunArea) {
            dc->Polygon(m_screen.data(), n);
            DrawEdgeRuns(dc, r, m_screen.data(), n, layer.GetColor());
        } else {
            // The casing, four pixels wider in the border colour, is drawn first so the line in
            // the layer pen lies on top of it.
            if (tiled && layer.GetBorder()) {
                CPen casing(PS_SOLID, layer.GetPenWidth() + 4, layer.GetBorderColor());
                CPen* old = dc->SelectObject(&casing);
                dc->Polyline(m_screen.data(), n);
                dc->SelectObject(old);
            }
            dc->Polyline(m_screen.data(), n);
        }
        return;
    }
    case layerkind::kTrafficLink:
        if (!Overlaps(r, v.visible) || !IsBoxVisible(ViewBox{r.minX, r.minY, r.maxX, r.maxY})) return;
        // A traffic link brings its own pen and colour, so the layer's pen plays no part.
        DrawTrafficLink(dc, r, false);
        return;
    default:
        return;
    }
}

// count is how many screen points pts holds. A run whose last equals the record's point count
// wraps round: with 5 points, run 2 to 5 draws points 2 to 4 and then the closing edge from 4 back
// to 0. Run 1 to 3 draws points 1 to 3.
void CMapWnd::DrawEdgeRuns(CDC* dc, const LayerRecord& r, const POINT* pts, int count, COLORREF colour) {
    CPen pen(PS_SOLID, 0, colour);
    CPen* old = dc->SelectObject(&pen);
    const int n = static_cast<int>(r.points.size());
    for (const EdgeRun& run : r.runs) {
        // A run is drawn only when its ends lie among the points there are.
        if (run.last == n) {
            if (run.first > n - 1 || n - 1 >= count) continue;
            dc->Polyline(pts + run.first, n - run.first);
            const POINT closing[2] = {pts[n - 1], pts[0]};
            dc->Polyline(closing, 2);
        } else {
            if (run.last >= count) continue;
            dc->Polyline(pts + run.first, run.last - run.first + 1);
        }
    }
    dc->SelectObject(old);
}

void CMapWnd::DrawTrafficLink(CDC* dc, const LayerRecord& r, bool bird) {
    COLORREF colour = 0;
    if (!GetTrafficLinkColor(r.linkIndex, colour)) return;
    const View& view = CurrentView();
    // Each point is shifted along its direction pair by trafficOffset/125: with direction 3,-2 and
    // an offset of 250 it moves by 6,-4. A point with no direction entry stays put.
    const std::int64_t t = view.trafficOffset;
    const std::size_t n = r.points.size();
    std::vector<LayerPoint> pts;
    pts.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = i < r.directions.size() ? r.directions[i] : std::pair<std::int8_t, std::int8_t>{0, 0};
        pts.push_back(LayerPoint{static_cast<std::int32_t>(r.points[i].x + d.first * t / 125),
                                 static_cast<std::int32_t>(r.points[i].y + d.second * t / 125)});
    }
    // An arrow tail is added only when arrows are on and one more direction entry follows the
    // points. It extends from the last shifted point by the offset over 40 (over 80 in
    // bird's-eye): direction 4,0 and offset 250 give 25 flat, 12 bird's-eye, truncated.
    if (!r.noTail && view.trafficArrows == 1 && n > 0 && r.directions.size() > n) {
        const auto& d = r.directions[n];
        const std::int64_t div = bird ? 80 : 40;
        pts.push_back(LayerPoint{static_cast<std::int32_t>(pts.back().x + d.first * t / div),
                                 static_cast<std::int32_t>(pts.back().y + d.second * t / div)});
    }
    // Nothing is drawn for a link without points; this check comes before the pen is made.
    if (pts.empty()) return;
    CPen pen(PS_SOLID, 3, colour);
    CPen* old = dc->SelectObject(&pen);
    if (bird) {
        DrawClippedStrips(dc, pts.data(), static_cast<int>(pts.size()), nullptr);
    } else {
        m_screen.resize(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) T().WorldToScreen(pts[i].x, pts[i].y, m_screen[i]);
        dc->Polyline(m_screen.data(), static_cast<int>(pts.size()));
    }
    dc->SelectObject(old);
}

// ---------------------------------------------------------------------------------------------
// Bird's-eye records

int CMapWnd::ProjectAny(std::int32_t x, std::int32_t y, POINT& p, POINT& q, std::uint8_t clip) {
    // Both projections fill p and q and return the same result codes; the choice depends only on
    // whether the point lies in the visible area.
    if (Inside(LayerPoint{x, y}, V().visible)) return T().ProjectVertex(x, y, p, q, clip);
    return T().ProjectVertexPrecise(x, y, p, q, clip);
}

void CMapWnd::DrawClippedStrips(CDC* dc, const LayerPoint* pts, int n, CPen* casing) {
    if (n <= 0) return;
    // Each vertex adds at most two screen points, so 2n + 2 leaves room for every case.
    m_screen.resize(static_cast<std::size_t>(n) * 2 + 2);
    auto strip = [&](int count) {
        // The casing, when given, is drawn under each strip with the currently selected pen drawn
        // over it.
        if (count < 1) return;
        if (casing) {
            CPen* old = dc->SelectObject(casing);
            dc->Polyline(m_screen.data(), count);
            dc->SelectObject(old);
        }
        dc->Polyline(m_screen.data(), count);
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        POINT p, q;
        // The first vertex is passed 0 and every later one 1.
        const int result = ProjectAny(pts[i].x, pts[i].y, p, q, i == 0 ? 0 : 1);
        // Result 1 keeps the point, 2 keeps it and ends the strip so the next points start a new
        // one, 3 keeps both p and q; any other result drops the vertex.
        if (result == 1) {
            m_screen[count++] = p;
        } else if (result == 2) {
            m_screen[count++] = p;
            strip(count);
            count = 0;
        } else if (result == 3) {
            m_screen[count++] = p;
            m_screen[count++] = q;
        }
    }
    strip(count);
}

int CMapWnd::CollectClippedPolygon(const LayerPoint* pts, int n) {
    m_screen.resize(static_cast<std::size_t>(n) * 2 + 2);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        POINT p, q;
        const int result = ProjectAny(pts[i].x, pts[i].y, p, q, i == 0 ? 0 : 1);
        // Unlike DrawClippedStrips, result 2 does not split anything: one polygon collects every
        // kept point.
        if (result == 1 || result == 2) {
            m_screen[count++] = p;
        } else if (result == 3) {
            m_screen[count++] = p;
            m_screen[count++] = q;
        }
    }
    // The closing edge, from the last point back to the first, may cross the near plane too: its
    // crossing point closes the polygon there (without it a ground area that reaches behind the
    // camera loses a wedge of its fill next to the viewer). The first point itself is already in.
    if (n >= 3) {
        POINT p, q;
        const int result = ProjectAny(pts[0].x, pts[0].y, p, q, 1);
        // This adds at most one point, so the 2n + 2 buffer still holds the result.
        if (result == 2 || result == 3) m_screen[count++] = p;
    }
    return count;
}

void CMapWnd::DrawBirdRecord(CDC* dc, CMapLayerFile& layer, const LayerRecord& r, bool tiled) {
    const MapViewState& v = V();
    switch (r.kind) {
    case layerkind::kLine:
    case layerkind::kLine2: {
        if (!Overlaps(r, v.visible) || !IsBoxVisible(ViewBox{r.minX, r.minY, r.maxX, r.maxY})) return;
        if (tiled && layer.GetBorder()) {
            CPen casing(PS_SOLID, layer.GetPenWidth() + 4, layer.GetBorderColor());
            DrawClippedStrips(dc, r.points.data(), static_cast<int>(r.points.size()), &casing);
        } else {
            DrawClippedStrips(dc, r.points.data(), static_cast<int>(r.points.size()), nullptr);
        }
        return;
    }
    case layerkind::kArea:
    case layerkind::kEdgeRunArea: {
        if (r.kind == layerkind::kEdgeRunArea && !tiled) return;
        if (!Overlaps(r, v.visible) || !IsBoxVisible(ViewBox{r.minX, r.minY, r.maxX, r.maxY})) return;
        const int count = CollectClippedPolygon(r.points.data(), static_cast<int>(r.points.size()));
        if (count > 0) dc->Polygon(m_screen.data(), count);
        // The runs are drawn over the clipped outline; a run whose ends are not among the count
        // screen points is skipped.
        if (r.kind == layerkind::kEdgeRunArea) DrawEdgeRuns(dc, r, m_screen.data(), count, layer.GetColor());
        return;
    }
    case layerkind::kTrafficLink:
        if (!Overlaps(r, v.visible) || !IsBoxVisible(ViewBox{r.minX, r.minY, r.maxX, r.maxY})) return;
        DrawTrafficLink(dc, r, true);
        return;
    // Labels and tiled point symbols are only collected here and drawn after the sky; symbol-text
    // records are not drawn in this view.
    case layerkind::kLabel:
    case layerkind::kLabel2:
        CollectBirdLabel(layer, r, tiled);
        return;
    case layerkind::kPointSymbol:
        if (tiled && !m_drag) CollectBirdLabel(layer, r, tiled);
        return;
    default:
        return;
    }
}

void CMapWnd::CollectBirdLabel(CMapLayerFile&, const LayerRecord& r, bool tiled) {
    View& view = CurrentView();
    const MapViewState& v = V();
    // Each level mask is paired with a region: mask 0 with the near two thirds, mask 1 with the
    // near four fifths, mask 2 with the whole visible area. A far label needs a bit shared with
    // mask 2.
    const bool accepted = ((r.mask & view.levelMask[0]) && Inside(r.at, v.nearTwoThirds)) ||
                          ((r.mask & view.levelMask[1]) && Inside(r.at, v.nearFourFifths)) ||
                          ((r.mask & view.levelMask[2]) && Inside(r.at, v.visible));
    if (!accepted) return;
    ProjectedPoint p;
    // A point that does not project is dropped; the depth kept with the item comes from this
    // projection.
    if (!T().ProjectPoint(r.at.x, r.at.y, p)) return;
    MapLabelItem item;
    item.kind = r.kind;
    item.tiled = tiled;
    item.x = p.x;
    item.y = p.y;
    item.depth = p.depth;
    item.symbol = r.symbol;
    item.symbolSource = r.symbolSource;
    item.textDx = r.textDx;
    item.textDy = r.textDy;
    item.text = r.text;
    view.labels.Insert(item);
}

void CMapWnd::DrawCollectedLabel(CDC* dc, const MapLabelItem& item) {
    if (item.kind == layerkind::kPointSymbol) {
        // MeetsKeptClear itself answers false on an empty list; a point symbol is tested by its
        // symbol box alone.
        if (MeetsKeptClear(dc, item.x, item.y, false, item.x, item.y, {})) return;
        if (m_symbols) m_symbols->DrawDisSymbol(dc->GetSafeHdc(), item.symbol, item.x, item.y);
        return;
    }
    if (item.kind != layerkind::kLabel && item.kind != layerkind::kLabel2) return;
    // The empty check here spares the text conversion when nothing is kept clear.
    if (!m_keptClear.empty() &&
        MeetsKeptClear(dc, item.x, item.y, item.symbolSource != 0, item.x + item.textDx, item.y + item.textDy,
                       WideText(item.text)))
        return;
    if (m_symbols) {
        if (item.symbolSource)
            m_symbols->DrawCachedSymbol(dc->GetSafeHdc(), item.symbol, item.x, item.y);
        else
            m_symbols->DrawDisSymbol(dc->GetSafeHdc(), item.symbol, item.x, item.y);
    }
    const std::u16string text = WideText(item.text);
    if (text.empty()) return;
    const int left = item.x + item.textDx, top = item.y + item.textDy;
    const UINT format = DT_NOPREFIX | DT_NOCLIP;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kWhite);
    // Four one-pixel offsets in white form a halo; the black text then goes on top. DT_NOCLIP lets
    // text run past the 100-pixel rectangle.
    const int shifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& s : shifts) {
        RECT r{left + s[0], top + s[1], left + s[0] + 100, top + s[1] + 100};
        dc->DrawText(text.data(), static_cast<int>(text.size()), &r, format);
    }
    // The context is left with black text and a transparent background.
    dc->SetTextColor(0);
    RECT r{left, top, left + 100, top + 100};
    dc->DrawText(text.data(), static_cast<int>(text.size()), &r, format);
}

// ---------------------------------------------------------------------------------------------
// Flat labels and symbols

void CMapWnd::DrawFlatLabel(CDC* dc, CMapLayerFile&, const LayerRecord& r, bool tiled) {
    const View& view = CurrentView();
    const MapViewState& v = V();
    // The flat view uses level mask 1 and the whole visible area.
    if (!(r.mask & view.levelMask[1]) || !Inside(r.at, v.visible)) return;
    POINT s;
    T().WorldToScreen(r.at.x, r.at.y, s);
    if (!m_keptClear.empty() &&
        MeetsKeptClear(dc, s.x, s.y, r.symbolSource != 0, s.x + r.textDx, s.y + r.textDy,
                       r.kind == layerkind::kPointSymbol || r.kind == layerkind::kSymbolText
                           ? std::u16string()
                           : WideText(r.text)))
        return;
    if (r.kind == layerkind::kPointSymbol) {
        if (m_symbols) m_symbols->DrawDisSymbol(dc->GetSafeHdc(), r.symbol, s.x, s.y);
        return;
    }
    if (r.kind == layerkind::kSymbolText) {
        // Symbol text shows a bar icon instead of its text.
        if (m_symbols) m_symbols->DrawPoiBarIcon(dc->GetSafeHdc(), 3, s.x, s.y);
        return;
    }
    if (m_symbols) {
        if (r.symbolSource)
            m_symbols->DrawCachedSymbol(dc->GetSafeHdc(), r.symbol, s.x, s.y);
        else if (tiled || r.symbol != 1)
            m_symbols->DrawDisSymbol(dc->GetSafeHdc(), r.symbol, s.x, s.y);
    }
    const std::u16string text = WideText(r.text);
    if (text.empty()) return;
    RECT rect{s.x + r.textDx, s.y + r.textDy, s.x + r.textDx + 100, s.y + r.textDy + 100};
    // A non-zero box style measures the text first and draws the tinted box behind it at the
    // measured size.
    if (r.boxStyle != 0) {
        RECT measured = rect;
        dc->DrawText(text.data(), static_cast<int>(text.size()), &measured,
                     DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP);
        DrawTintedBox(dc, measured, r.boxStyle);
    }
    dc->SetBkMode(TRANSPARENT);
    // The colour is the one DrawMapLayers set for this layer.
    dc->DrawText(text.data(), static_cast<int>(text.size()), &rect, DT_NOPREFIX | DT_NOCLIP);
}

// ---------------------------------------------------------------------------------------------
// The bird's-eye sky

void CMapWnd::DrawSky(CDC* dc) {
    MapViewState& v = V();
    // The sky covers the rows above horizonRow across the full width.
    const RECT sky{0, 0, v.width, v.horizonRow};
    if (IsNightTime()) {
        // Stars are placed once per newStars request and then reused in every frame.
        if (v.newStars) {
            PlaceStars();
            v.newStars = false;
        }
        dc->FillSolidRect(&sky, kNightSky);
        for (const POINT& star : CurrentView().stars) {
            // Only stars inside the sky are drawn.
            if (star.x < 0 || star.y < 0 || star.x >= v.width || star.y >= v.horizonRow) continue;
            dc->SetPixel(star.x, star.y, kWhite);
            // NextRandom is drawn afresh for each star on every repaint, so which stars get the
            // four extra pixels changes from frame to frame.
            if (NextRandom() % 2 == 0) {
                dc->SetPixel(star.x - 1, star.y, kWhite);
                dc->SetPixel(star.x + 1, star.y, kWhite);
                dc->SetPixel(star.x, star.y - 1, kWhite);
                dc->SetPixel(star.x, star.y + 1, kWhite);
            }
        }
    } else {
        dc->FillSolidRect(&sky, kDaySky);
    }
    // A one-pixel line in the background colour marks the horizon under the sky.
    CPen line(PS_SOLID, 0, m_backColor);
    CPen* old = dc->SelectObject(&line);
    dc->MoveTo(0, v.horizonRow);
    dc->LineTo(v.width, v.horizonRow);
    dc->SelectObject(old);
}
