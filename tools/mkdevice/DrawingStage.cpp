#include "tools/mkdevice/DrawingStage.h"

#include "base/Coords.h"
#include "platform/base/Text.h"
#include "tools/mkdevice/ByteSink.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/LandCover.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/PlaceTable.h"
#include "tools/mkdevice/SampleCity.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev {

namespace {

// Every layer's version word: two-digit year * 10000 + month * 100 + serial (26.12, serial 10).
constexpr std::uint32_t kVersion = 261210;
constexpr std::int32_t kBaseCell = 4000; // map units per cell of the base layers
// Metres per map unit along x: 0.27654 m a network unit, 0.26667 map units a network unit.
constexpr double kMetresPerMapX = 0.27654 / (480000.0 * 4.6296296296296297e-7 * 1.2);

// The screen's width in pixels, across which a level's view spans its width of the level table.
constexpr double kScreenPixels = 240.0;

// The true metres of a map unit along x at the middle latitude of the network's nodes: the
// length of 1/100 arc-second of longitude on the parallel (mean earth radius), over the map
// units a network unit along x. The program's own factor (kMetresPerMapX) is fixed for the whole
// country and so reads some 12% long at the sample's latitude.
double GroundMetresPerMapX(const NetModel& model) {
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kPi = 3.14159265358979323846;
    std::int32_t minY = 0, maxY = 0;
    bool any = false;
    for (const NetNode& n : model.Nodes()) {
        minY = any ? std::min(minY, n.pt.y) : n.pt.y;
        maxY = any ? std::max(maxY, n.pt.y) : n.pt.y;
        any = true;
    }
    const double degrees = any ? (double(minY) + double(maxY)) / 2 / 360000.0 : 37.5;
    const double metresPerNetX = kEarthRadius * std::cos(degrees * kPi / 180) * kPi / 180 / 360000.0;
    return metresPerNetX / (480000.0 * 4.6296296296296297e-7 * 1.2);
}

// The national grid of the facility and guide-point files.
constexpr int kNationalColumns = 48;
constexpr int kNationalRows = 66;
constexpr std::int32_t kNationalCellW = 12000; // 10000 point-file units
constexpr std::int32_t kNationalCellH = 10000;

struct MapPt {
    std::int32_t x = 0, y = 0;
};

MapPt ToMap(NetPoint p) {
    MapPt m;
    NetToMapCoord(p.x, p.y, m.x, m.y);
    return m;
}

struct Box {
    std::int32_t minX = std::numeric_limits<std::int32_t>::max();
    std::int32_t minY = std::numeric_limits<std::int32_t>::max();
    std::int32_t maxX = std::numeric_limits<std::int32_t>::min();
    std::int32_t maxY = std::numeric_limits<std::int32_t>::min();
    bool Empty() const { return minX > maxX; }
    void Add(MapPt p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    void Add(const Box& b) {
        if (b.Empty()) return;
        Add(MapPt{b.minX, b.minY});
        Add(MapPt{b.maxX, b.maxY});
    }
};

Box BoxOf(const std::vector<MapPt>& pts) {
    Box b;
    for (const MapPt& p : pts) b.Add(p);
    return b;
}

// A CP949 text of at most maxBytes bytes, cut at a character boundary.
std::string Cp949Fit(const std::u16string& text, std::size_t maxBytes) {
    std::string out;
    for (char16_t c : text) {
        std::string one = Utf16ToCp949(std::u16string(1, c));
        if (one.empty() || out.size() + one.size() > maxBytes) break;
        out += one;
    }
    return out;
}

// One ".MDC" file being assembled: records are collected per cell, then the header, the
// column-major offset table and the blocks are written in cell order.
class LayerBuilder {
public:
    // Tiled layer.
    LayerBuilder(int kind, int columns, int rows, std::int32_t cellW, std::int32_t cellH, std::int32_t ox,
                 std::int32_t oy)
        : m_kind(kind), m_tiled(true), m_columns(columns), m_rows(rows), m_cellW(cellW), m_cellH(cellH),
          m_ox(ox), m_oy(oy), m_cells(static_cast<std::size_t>(columns) * rows) {}
    // Untiled layer.
    explicit LayerBuilder(int kind) : m_kind(kind), m_tiled(false), m_cells(1) {}

    bool Tiled() const { return m_tiled; }
    // The cell holding a map point, -1 outside the grid.
    int CellOf(MapPt p) const {
        if (!m_tiled) return 0;
        if (p.x < m_ox || p.y < m_oy) return -1;
        const std::int64_t c = (std::int64_t(p.x) - m_ox) / m_cellW;
        const std::int64_t r = (std::int64_t(p.y) - m_oy) / m_cellH;
        if (c >= m_columns || r >= m_rows) return -1;
        return static_cast<int>(c * m_rows + r);
    }
    MapPt CellOrigin(int cell) const {
        if (!m_tiled) return {0, 0};
        return {m_ox + (cell / m_rows) * m_cellW, m_oy + (cell % m_rows) * m_cellH};
    }
    void Add(int cell, const ByteSink& record, const Box& extent) {
        auto& bytes = m_cells.at(static_cast<std::size_t>(cell));
        bytes.insert(bytes.end(), record.Data().begin(), record.Data().end());
        m_box.Add(extent);
        ++m_records;
    }
    long Records() const { return m_records; }
    const Box& Extent() const { return m_box; }
    // Declares the layer's box (the header's) as given, whatever its records cover.
    void SetExtent(const Box& box) { m_box = box; }

    std::vector<std::uint8_t> Build(const Box& fallbackBox) const {
        const Box& box = m_box.Empty() ? fallbackBox : m_box;
        ByteSink out;
        out.U32(kVersion);
        out.U8(static_cast<std::uint32_t>(m_kind));
        out.U8(m_tiled ? 1 : 0);
        out.U32(0); // size, patched below
        out.I32(box.minX);
        out.I32(box.minY);
        out.I32(box.maxX);
        out.I32(box.maxY);
        out.U32(0);
        out.U16(static_cast<std::uint32_t>(m_tiled ? m_columns : 0));
        out.U16(static_cast<std::uint32_t>(m_tiled ? m_rows : 0));
        out.U32(static_cast<std::uint32_t>(m_tiled ? m_cellW : 0));
        out.U32(static_cast<std::uint32_t>(m_tiled ? m_cellH : 0));
        out.U32(static_cast<std::uint32_t>(m_tiled ? m_ox : 0));
        out.U32(static_cast<std::uint32_t>(m_tiled ? m_oy : 0));
        if (m_tiled) {
            const std::size_t table = out.Size();
            out.Zeros(m_cells.size() * 4);
            for (std::size_t c = 0; c < m_cells.size(); ++c) {
                if (m_cells[c].empty()) continue;
                out.PutU32At(table + 4 * c, static_cast<std::uint32_t>(out.Size()));
                out.Bytes(m_cells[c].data(), m_cells[c].size());
            }
        } else {
            out.Bytes(m_cells[0].data(), m_cells[0].size());
        }
        if (out.Size() > 0xffffffffu) throw std::runtime_error("layer larger than 4 GB");
        out.PutU32At(6, static_cast<std::uint32_t>(out.Size()));
        return out.Data();
    }

private:
    int m_kind;
    bool m_tiled;
    int m_columns = 0, m_rows = 0;
    std::int32_t m_cellW = 0, m_cellH = 0, m_ox = 0, m_oy = 0;
    std::vector<std::vector<std::uint8_t>> m_cells;
    Box m_box;
    long m_records = 0;
};

// ---------------------------------------------------------------------------------------------
// Records

void PutBox16(ByteSink& s, const Box& b, MapPt o) {
    s.I16(b.minX - o.x);
    s.I16(b.minY - o.y);
    s.I16(b.maxX - o.x);
    s.I16(b.maxY - o.y);
}

ByteSink PolyRecord(const std::vector<MapPt>& pts, MapPt o, bool tiled) {
    ByteSink s;
    const Box b = BoxOf(pts);
    if (tiled) {
        PutBox16(s, b, o);
        s.U16(static_cast<std::uint32_t>(pts.size()));
        for (const MapPt& p : pts) {
            s.I16(p.x - o.x);
            s.I16(p.y - o.y);
        }
    } else {
        s.I32(b.minX);
        s.I32(b.minY);
        s.I32(b.maxX);
        s.I32(b.maxY);
        s.U16(static_cast<std::uint32_t>(pts.size()));
        for (const MapPt& p : pts) {
            s.I32(p.x);
            s.I32(p.y);
        }
    }
    return s;
}

struct Label {
    MapPt at;
    std::u16string text;
    std::uint8_t symbol = 0;
    std::uint8_t source = 0; // 0 the map's own symbol, 1 a landmark picture of the skin
    std::uint8_t boxStyle = 0;
    std::uint16_t mask = 0;
    std::int8_t dx = 0, dy = 0;
};

ByteSink LabelRecord(const Label& l, MapPt o, bool tiled) {
    ByteSink s;
    s.U8(l.symbol);
    s.U8(l.source);
    s.U8(l.boxStyle);
    s.U16(l.mask);
    if (tiled) {
        s.I16(l.at.x - o.x);
        s.I16(l.at.y - o.y);
    } else {
        s.I32(l.at.x);
        s.I32(l.at.y);
    }
    s.U8(static_cast<std::uint8_t>(l.dx));
    s.U8(static_cast<std::uint8_t>(l.dy));
    s.Text(Cp949Fit(l.text, 20), 21);
    return s;
}

// The three mask levels the shell gives each map level (by map level): the map window filters a
// flat view with the second; a bird's-eye view takes the first for its near part (one level on),
// the second for its middle and the third (one level back) for the rest.
constexpr int kNearRow[16] = {1, 1, 1, 2, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14, 15};
constexpr int kFlatRow[16] = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14};
constexpr int kFarRow[16] = {1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13};

// The sample's levels (level L at index L - 1): the width of the view in metres and whether the
// level is in use (see level.bin in Configuration).
constexpr double kSampleViewMetres[16] = {0, 160000, 80000, 40000, 24000, 16000, 8000, 4000,
                                          1600, 800, 400, 200, 100, 50, 50, 50};
constexpr bool kSampleInUse[16] = {false, true, true, true, false, true, true, true,
                                   true, true, true, false, false, false, false, false};

// The levels (first, last) at which the sample's label and shield layers are switched on.
const std::map<std::string, std::pair<int, int>> kSampleLabelLevels = {
    {"MAP\\SYMBOL.MDC", {10, 15}},           {"MAP\\LANDMARK.MDC", {9, 15}},
    {"MAP\\TOWN.MDC", {2, 12}},              {"MAP\\SYMBOLTEXT.MDC", {10, 15}},
    {"MAP\\ROADNAME.MDC", {7, 15}},          {"MAP\\AREANAME.MDC", {4, 15}},
    {"POINT\\GOVERNROADNUM.MDC", {8, 15}},   {"POINT\\GOVERNROADNUM456.MDC", {8, 15}},
    {"POINT\\HIGHWAYROADNUM.MDC", {6, 15}},  {"POINT\\HIGHWAYROADNUM456.MDC", {6, 15}},
    {"POINT\\TOPROADNUM.MDC", {0, 5}},
};

// The mask that shows a record in a flat view at map levels first..last (inclusive). A
// bird's-eye view, whose near part takes the first row, shows it a level sooner.
std::uint16_t Shown(int first, int last) {
    std::uint32_t m = 0;
    for (int l = std::max(first, 0); l <= last && l < 16; ++l) m |= 1u << kFlatRow[l];
    return static_cast<std::uint16_t>(m);
}

// Mask of the mask levels from..to (inclusive).
std::uint16_t Levels(int from, int to) {
    std::uint32_t m = 0;
    for (int l = from; l <= to && l < 16; ++l) m |= 1u << l;
    return static_cast<std::uint16_t>(m);
}

// ---------------------------------------------------------------------------------------------
// Label placement: the map draws a label's symbol centred on its point and its text from the
// point moved by the label's offset, the same number of pixels at every level. Labels that would
// be drawn over one another in some view are moved to another side of their point or, failing
// that, left out of the views where they would still collide.

struct PxBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// Pixels a text takes on the map: about 12 a syllable, 7 a digit or letter, 16 high.
constexpr int kLabelTextHeight = 16;
int LabelTextWidth(const std::u16string& text) {
    int w = 0;
    for (char16_t c : text) w += c >= 0x1100 ? 12 : 7;
    return w;
}

struct PendingLabel {
    Label label;
    int layer = 0;
    int onFrom = 0, onTo = 15;                    // the levels at which its layer is switched on
    int rank = 0;                                 // placed in rank order, lower first
    PxBox symbol;                                 // where its symbol lies around its point
    std::vector<std::pair<int, int>> offsets;     // text offsets to try, the first preferred
};

// The text offsets of a label whose text is centred on its point: there, then below, above,
// right and left of that place.
std::vector<std::pair<int, int>> CentredOffsets(const Label& l) {
    const int w = LabelTextWidth(l.text), dx = l.dx, dy = l.dy;
    return {{dx, dy}, {dx, dy + kLabelTextHeight + 2}, {dx, dy - kLabelTextHeight - 2},
            {dx + w / 2 + w % 2 + 4, dy}, {dx - w / 2 - 4, dy}};
}

// The text offsets of a label beside a symbol (box around the point): its own, then right, left,
// below and above the symbol.
std::vector<std::pair<int, int>> BesideOffsets(const Label& l, const PxBox& symbol) {
    const int w = LabelTextWidth(l.text), middle = (symbol.top + symbol.bottom) / 2 - kLabelTextHeight / 2;
    return {{l.dx, l.dy},
            {symbol.right + 2, middle},
            {symbol.left - 2 - w, middle},
            {(symbol.left + symbol.right) / 2 - w / 2, symbol.bottom + 2},
            {(symbol.left + symbol.right) / 2 - w / 2, symbol.top - 2 - kLabelTextHeight}};
}

// Places the labels of the sample's levels. In rank order, each takes the first of its text
// offsets at which neither its text nor its symbol meets what the labels before it put in a view
// it shows in (its layer on at the view's level, its mask one of the view's rows), with a pixel
// to spare: a flat view at each level in use, at the level's scale, and a bird's-eye view at
// each, which shows the labels of three mask levels in parts of the screen that are drawn larger
// than the flat view the nearer they come: the next level's labels (the near row) in the near
// two thirds, about 1.8 times as large or more, the level's own (the flat row) in the near four
// fifths, 1.3 times or more, and the level before's (the far row) anywhere up to the horizon,
// where they shrink to half and less. Two labels meet in a bird's-eye view
// where they meet at the scale of a part that shows both. A label that meets something at all its
// offsets keeps the one meeting it in the fewest views and leaves them (a bird's-eye view it
// leaves by the rows of its own and the next level, and so the flat views of those levels too); a
// bird's-eye view where it meets only the level before's labels in the far part it keeps (the
// widest levels, whose rows are the same, have no such part).
void ArrangeLabels(std::vector<PendingLabel>& labels) {
    // A part of a view: the rows it shows and its scale.
    struct Part {
        std::uint16_t rows;
        double scale; // pixels a map unit
    };
    struct View {
        int level;
        std::uint16_t own;       // the rows a label leaves when it leaves the view
        std::vector<Part> parts; // smallest first; a label showing in one shows in those before it
    };
    std::vector<View> views;
    for (int level = 1; level < 16; ++level) {
        if (!kSampleInUse[level - 1]) continue;
        const double scale = 240.0 / (kSampleViewMetres[level - 1] / kMetresPerMapX);
        const auto near = static_cast<std::uint16_t>(1u << kNearRow[level]);
        const auto flat = static_cast<std::uint16_t>(1u << kFlatRow[level]);
        const auto far = static_cast<std::uint16_t>(1u << kFarRow[level]);
        views.push_back({level, flat, {{flat, scale}}});
        views.push_back({level, static_cast<std::uint16_t>(near | flat),
                         {{static_cast<std::uint16_t>(near | flat | far), 1.8 * scale},
                          {static_cast<std::uint16_t>(flat | far), 1.3 * scale},
                          {far, 0.5 * scale}}});
    }
    constexpr int kCell = 64; // pixels a cell of the parts' indexes
    const auto cell = [](int v) { return v >= 0 ? v / kCell : -((kCell - 1 - v) / kCell); };
    // Per view and part, the boxes of the labels placed so far that show there.
    std::vector<std::vector<std::map<std::pair<int, int>, std::vector<PxBox>>>> placed(views.size());
    for (std::size_t v = 0; v < views.size(); ++v) placed[v].resize(views[v].parts.size());
    const auto boxes = [&](const PendingLabel& p, std::pair<int, int> offset, double scale) {
        const int x = static_cast<int>(std::lround(p.label.at.x * scale));
        const int y = static_cast<int>(std::lround(-p.label.at.y * scale));
        std::vector<PxBox> out;
        // A text on a tinted box: the box reaches 2 pixels past it.
        const int m = p.label.boxStyle ? 3 : 1;
        if (!p.label.text.empty())
            out.push_back({x + offset.first - m, y + offset.second - m,
                           x + offset.first + LabelTextWidth(p.label.text) + m, y + offset.second + kLabelTextHeight + m});
        if (!p.symbol.Empty())
            out.push_back({x + p.symbol.left - 1, y + p.symbol.top - 1, x + p.symbol.right + 1, y + p.symbol.bottom + 1});
        return out;
    };
    // The parts of view v that show a label: the first `count` parts (none where its layer is off).
    const auto shownParts = [&](const PendingLabel& p, const View& v) {
        const std::uint16_t mask = p.label.mask;
        if (v.level < p.onFrom || v.level > p.onTo) return std::size_t{0};
        std::size_t count = 0;
        while (count < v.parts.size() && (mask & v.parts[count].rows)) ++count;
        return count;
    };
    // 0 meets nothing in view v, 1 only the backdrop of a bird's-eye view's far part, 2 more.
    const auto meets = [&](const PendingLabel& p, std::pair<int, int> offset, std::size_t v) {
        const View& view = views[v];
        int worst = 0;
        for (std::size_t k = 0; k < shownParts(p, view); ++k)
            for (const PxBox& b : boxes(p, offset, view.parts[k].scale))
                for (int cy = cell(b.top); cy <= cell(b.bottom); ++cy)
                    for (int cx = cell(b.left); cx <= cell(b.right); ++cx) {
                        auto it = placed[v][k].find({cx, cy});
                        if (it == placed[v][k].end()) continue;
                        for (const PxBox& o : it->second)
                            if (b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom)
                                worst = std::max(worst, (view.parts[k].rows & view.own) ? 2 : 1);
                    }
        return worst;
    };
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return labels[a].rank < labels[b].rank; });
    for (std::size_t i : order) {
        PendingLabel& p = labels[i];
        // Offsets the record can hold.
        std::erase_if(p.offsets, [](std::pair<int, int> o) {
            return o.first < -128 || o.first > 127 || o.second < -128 || o.second > 127;
        });
        std::size_t best = 0, bestBackdrop = 0;
        std::vector<std::size_t> bestLeaves;
        for (std::size_t k = 0; k < p.offsets.size(); ++k) {
            std::vector<std::size_t> leaves;
            std::size_t backdrop = 0;
            for (std::size_t v = 0; v < views.size(); ++v) {
                const int met = meets(p, p.offsets[k], v);
                if (met == 2) leaves.push_back(v);
                else if (met == 1) ++backdrop;
            }
            if (k == 0 || leaves.size() < bestLeaves.size() ||
                (leaves.size() == bestLeaves.size() && backdrop < bestBackdrop))
                best = k, bestLeaves = leaves, bestBackdrop = backdrop;
            if (leaves.empty() && backdrop == 0) break;
        }
        if (!p.offsets.empty()) {
            p.label.dx = static_cast<std::int8_t>(p.offsets[best].first);
            p.label.dy = static_cast<std::int8_t>(p.offsets[best].second);
        }
        for (std::size_t v : bestLeaves) p.label.mask &= static_cast<std::uint16_t>(~views[v].own);
        for (std::size_t v = 0; v < views.size(); ++v)
            for (std::size_t k = 0; k < shownParts(p, views[v]); ++k)
                for (const PxBox& b : boxes(p, {p.label.dx, p.label.dy}, views[v].parts[k].scale))
                    for (int cy = cell(b.top); cy <= cell(b.bottom); ++cy)
                        for (int cx = cell(b.left); cx <= cell(b.right); ++cx) placed[v][k][{cx, cy}].push_back(b);
    }
}

// Splits a polyline into pieces that each fit well inside one cell's reach: long segments are
// subdivided, and a piece ends once its box would grow beyond half a cell. Pieces share their
// end points so the drawn line stays continuous.
std::vector<std::vector<MapPt>> Pieces(const std::vector<MapPt>& line, std::int32_t cell) {
    std::vector<MapPt> dense;
    const double step = cell / 4.0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) {
            const MapPt a = line[i - 1], b = line[i];
            const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            const int parts = static_cast<int>(len / step);
            for (int k = 1; k <= parts; ++k) {
                const double t = double(k) / (parts + 1);
                dense.push_back({static_cast<std::int32_t>(std::lround(a.x + (b.x - a.x) * t)),
                                 static_cast<std::int32_t>(std::lround(a.y + (b.y - a.y) * t))});
            }
        }
        dense.push_back(line[i]);
    }
    std::vector<std::vector<MapPt>> out;
    std::vector<MapPt> cur;
    Box box;
    for (const MapPt& p : dense) {
        Box grown = box;
        grown.Add(p);
        if (!cur.empty() && (grown.maxX - grown.minX > cell / 2 || grown.maxY - grown.minY > cell / 2)) {
            if (cur.size() >= 2) out.push_back(cur);
            const MapPt last = cur.back();
            cur = {last};
            box = Box();
            box.Add(last);
            box.Add(p);
        } else {
            box = grown;
        }
        cur.push_back(p);
    }
    if (cur.size() >= 2) out.push_back(cur);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Road classes of the base map

struct RoadLayer {
    const char* name;
    int kind;
    int firstLevel; // shown from this level index (0 = level 1)
    int colour;     // colour number
    int outline;    // outline colour number, 0 = none
    int width;      // pen width at the first level
};

// In drawing order, smallest roads first so that the big roads are drawn over them.
const RoadLayer kRoadLayers[] = {
    {"MAP\\ROAD_ALLEY.MDC", 2, 11, 6, 0, 1},    {"MAP\\ROAD_STREET.MDC", 2, 8, 6, 12, 1},
    {"MAP\\ROAD_MAIN.MDC", 2, 5, 7, 12, 2},     {"MAP\\ROAD_PROVINCIAL.MDC", 2, 3, 8, 12, 2},
    {"MAP\\ROAD_NATIONAL.MDC", 5, 1, 9, 12, 2}, {"MAP\\ROAD_RAMP.MDC", 2, 5, 11, 12, 1},
    {"MAP\\ROAD_HIGHWAY.MDC", 5, 0, 11, 15, 3},
};

// The sample's land-cover layers, in the order of Cover, and their colour numbers: from level 9
// on the finer cover takes over, and where the blocks between the streets are drawn the built-up
// land under them is paler.
struct CoverLayer {
    const char* name;     // the cover of the wide views, up to level 8
    const char* fineName; // the finer cover of the street levels, from level 9 on
    int colour;           // up to level 8
    int streetColour;     // from level 9 on
};
const CoverLayer kCoverLayers[kCoverKinds] = {
    {"MAP\\LAND_FIELD.MDC", "MAP\\LAND_FIELD_D.MDC", 0, 0},
    {"MAP\\LAND_PADDY.MDC", "MAP\\LAND_PADDY_D.MDC", 14, 14},
    {"MAP\\LAND_FOREST.MDC", "MAP\\LAND_FOREST_D.MDC", 1, 1},
    {"MAP\\LAND_HILL.MDC", "MAP\\LAND_HILL_D.MDC", 13, 13},
    {"MAP\\LAND_TOWN.MDC", "MAP\\LAND_TOWN_D.MDC", 4, 5},
    {"MAP\\LAND_CENTRE.MDC", "MAP\\LAND_CENTRE_D.MDC", 10, 5},
};

// The sample's cell size of each road layer, and which have an overview layer for the wide
// views (index into kOverviewLayers, -1 none): the streets' overview draws the towns' street grid,
// without casings, at the 3 km view.
constexpr std::int32_t kSampleRoadCell[] = {2000, 2000, 2000, 4000, 4000, 4000, 4000};
constexpr int kOverviewOf[] = {-1, 0, 1, 2, 3, -1, 4};
// Overview layers: first level, colour, no outline, pen width; shown up to kOverviewLast[i].
const RoadLayer kOverviewLayers[] = {
    {"MAP\\ROAD_STREET_S.MDC", 2, 8, 6, 0, 1},     {"MAP\\ROAD_MAIN_S.MDC", 2, 6, 7, 0, 1},
    {"MAP\\ROAD_PROVINCIAL_S.MDC", 2, 3, 8, 0, 1}, {"MAP\\ROAD_NATIONAL_S.MDC", 5, 2, 9, 0, 2},
    {"MAP\\ROAD_HIGHWAY_S.MDC", 5, 0, 11, 0, 2},
};
constexpr int kOverviewLast[] = {8, 8, 6, 6, 6};
// Their pen widths by level: the big roads stand out at the region's width, the arterials at a
// district's.
constexpr int kOverviewWidths[][16] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3},
    {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
};

// A line with its points thinned so that it stays within `tolerance` map units of the original
// (Douglas-Peucker); the ends stay.
std::vector<MapPt> Simplified(const std::vector<MapPt>& line, double tolerance) {
    if (line.size() < 3) return line;
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, line.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const double ax = line[a].x, ay = line[a].y, bx = line[b].x, by = line[b].y;
        const double len = std::hypot(bx - ax, by - ay);
        double worst = -1;
        std::size_t at = a;
        for (std::size_t k = a + 1; k < b; ++k) {
            const double d = len > 0 ? std::abs((bx - ax) * (ay - line[k].y) - (ax - line[k].x) * (by - ay)) / len
                                     : std::hypot(line[k].x - ax, line[k].y - ay);
            if (d > worst) worst = d, at = k;
        }
        if (worst > tolerance) {
            keep[at] = true;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    std::vector<MapPt> out;
    for (std::size_t k = 0; k < line.size(); ++k)
        if (keep[k]) out.push_back(line[k]);
    return out;
}

int RoadLayerOf(RoadType t) {
    switch (t) {
    case RoadType::Alley:
        return 0;
    case RoadType::TownStreet:
    case RoadType::Roundabout:
        return 1;
    case RoadType::TownMain:
    case RoadType::Overpass:
    case RoadType::Underpass:
        return 2;
    case RoadType::ProvincialRoad:
        return 3;
    case RoadType::NationalRoad:
        return 4;
    case RoadType::JcRamp:
    case RoadType::IcRamp:
    case RoadType::ServiceArea:
        return 5;
    default:
        return 6;
    }
}

bool IsExpressway(RoadType t) {
    return t == RoadType::Expressway || t == RoadType::ExpresswayTunnel;
}
bool IsTownRoad(RoadType t) {
    return t == RoadType::TownStreet || t == RoadType::TownMain || t == RoadType::Alley ||
           t == RoadType::Overpass || t == RoadType::Underpass;
}

std::vector<MapPt> LinkLine(const NetModel& m, const NetLink& l) {
    std::vector<MapPt> pts;
    pts.push_back(ToMap(m.NodePoint(l.a)));
    for (const NetPoint& p : l.shape) pts.push_back(ToMap(p));
    pts.push_back(ToMap(m.NodePoint(l.b)));
    return pts;
}

// The picture code of a place on point-of-interest layer n (bank, restaurant, hotel, sport,
// hospital, culture, car), -1 when it does not belong there.
int PoiLayerCode(std::size_t layer, const Place& p) {
    const std::u16string& minor = p.cls.minor;
    switch (layer) {
    case 0:
        return minor == u"은행" ? 52 : -1;
    case 1:
        return minor == u"한식" ? 55 : -1;
    case 2:
        return minor == u"호텔" ? 53 : (minor == u"모텔" ? 54 : -1);
    case 3:
        return minor == u"체육시설" ? 57 : -1;
    case 4:
        return minor == u"병원" ? 50 : -1;
    case 5:
        return minor == u"문화시설" || minor == u"관광지" ? 58 : -1;
    case 6:
        return minor == u"정비소" ? 20 : -1;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// The stage

class Stage {
public:
    Stage(const DeviceLayout& layout, const NetModel& model, bool sample)
        : m_layout(layout), m_model(model), m_sample(sample) {
        for (const NetNode& n : model.Nodes()) m_extent.Add(ToMap(n.pt));
        if (m_extent.Empty()) m_extent.Add(MapPt{203143, 531663});
        // The base grid covers the network with one cell to spare on every side.
        auto floorTo = [](std::int32_t v, std::int32_t c) {
            return static_cast<std::int32_t>(std::floor(double(v) / c) * c);
        };
        m_ox = std::max(0, floorTo(m_extent.minX, kBaseCell) - kBaseCell);
        m_oy = std::max(0, floorTo(m_extent.minY, kBaseCell) - kBaseCell);
        m_columns = std::clamp((m_extent.maxX - m_ox) / kBaseCell + 2, 1, 65535);
        m_rows = std::clamp((m_extent.maxY - m_oy) / kBaseCell + 2, 1, 65535);
    }

    DrawingSummary Run() {
        std::vector<std::string> areaNames = Areas();
        std::vector<std::string> lineNames = Roads();
        std::vector<std::string> labelNames = Labels();
        const std::vector<std::string> shieldNames = m_shieldNames;
        Facilities();
        TrafficLinks();
        GuidePoints();
        Configuration(areaNames, lineNames, labelNames, shieldNames);
        m_summary.mapMinX = m_mapBox.minX;
        m_summary.mapMinY = m_mapBox.minY;
        m_summary.mapMaxX = m_mapBox.maxX;
        m_summary.mapMaxY = m_mapBox.maxY;
        return m_summary;
    }

private:
    LayerBuilder BaseLayer(int kind) const {
        return LayerBuilder(kind, m_columns, m_rows, kBaseCell, kBaseCell, m_ox, m_oy);
    }
    // A base layer of the sample with cells of another size (same origin): dense layers take
    // small cells, so that a street-level view reads few records; layers seen from far take big
    // ones, so that a wide view needs no more cells than a layer's cache holds.
    LayerBuilder SizedLayer(int kind, std::int32_t cell) const {
        if (!m_sample) return BaseLayer(kind);
        const int columns = std::clamp((m_extent.maxX - m_ox) / cell + 2, 1, 65535);
        const int rows = std::clamp((m_extent.maxY - m_oy) / cell + 2, 1, 65535);
        return LayerBuilder(kind, columns, rows, cell, cell, m_ox, m_oy);
    }
    static Box NationalBox() {
        Box box;
        box.Add(MapPt{0, 0});
        box.Add(MapPt{kNationalColumns * kNationalCellW - 1, kNationalRows * kNationalCellH - 1});
        return box;
    }
    static LayerBuilder NationalLayer(int kind) {
        return LayerBuilder(kind, kNationalColumns, kNationalRows, kNationalCellW, kNationalCellH, 0, 0);
    }

    void Write(const std::string& name, const LayerBuilder& b) {
        std::string rel = name;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        const std::string path = m_layout.mapData + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const Box box = b.Extent().Empty() ? m_extent : b.Extent();
        WriteFileAtomic(path, b.Build(box));
        m_mapBox.Add(box);
        WrittenLayer w;
        w.name = name;
        w.tiled = b.Tiled();
        w.minX = box.minX;
        w.minY = box.minY;
        w.maxX = box.maxX;
        w.maxY = box.maxY;
        w.records = b.Records();
        m_summary.layers.push_back(w);
    }

    void WriteRaw(const std::string& rel, const std::vector<std::uint8_t>& bytes) {
        const std::string path = m_layout.mapData + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileAtomic(path, bytes);
    }

    // Adds a polygon or line record to the cell of its first point.
    static void AddPoly(LayerBuilder& b, const std::vector<MapPt>& pts) {
        const int cell = b.CellOf(pts.front());
        if (cell < 0) return;
        b.Add(cell, PolyRecord(pts, b.CellOrigin(cell), b.Tiled()), BoxOf(pts));
    }

    static void AddLabel(LayerBuilder& b, const Label& l) {
        const int cell = b.CellOf(l.at);
        if (cell < 0) return;
        Box box;
        box.Add(l.at);
        b.Add(cell, LabelRecord(l, b.CellOrigin(cell), b.Tiled()), box);
    }

    std::vector<MapPt> KmLine(const KmRing& ring) const {
        std::vector<MapPt> pts;
        for (const KmPt& p : ring) pts.push_back(Km(p.x, p.y));
        return pts;
    }

    // The sample region's south-west corner (sheet column 20, row 52) in network units.
    static constexpr std::int32_t kRegionNetX = 45720000, kRegionNetY = 13470000;

    MapPt Km(double east, double north) const {
        return ToMap(KmToNet(kRegionNetX, kRegionNetY, east, north));
    }

    static std::vector<MapPt> Ring(MapPt c, std::int32_t rx, std::int32_t ry, int n) {
        std::vector<MapPt> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.141592653589793 * i / n;
            pts.push_back({c.x + static_cast<std::int32_t>(std::lround(rx * std::cos(a))),
                           c.y + static_cast<std::int32_t>(std::lround(ry * std::sin(a)))});
        }
        return pts;
    }

    // Town-street raster: 1000-unit squares that hold a town road's midpoint.
    std::set<std::pair<std::int32_t, std::int32_t>> BuiltUpSquares() const {
        std::set<std::pair<std::int32_t, std::int32_t>> squares;
        for (const NetLink& l : m_model.Links()) {
            if (!IsTownRoad(l.type)) continue;
            const std::vector<MapPt> pts = LinkLine(m_model, l);
            const MapPt a = pts.front(), b = pts.back();
            const MapPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            squares.insert({static_cast<std::int32_t>(std::floor(mid.x / 1000.0)),
                            static_cast<std::int32_t>(std::floor(mid.y / 1000.0))});
        }
        return squares;
    }

    // The sample's land cover under everything else: one layer per kind of cover, in big cells
    // (the wide views see the whole region).
    void LandCoverLayers() {
        std::vector<KmPt> streets;
        for (const NetLink& l : m_model.Links()) {
            if (!IsTownRoad(l.type)) continue;
            const NetPoint a = m_model.NodePoint(l.a), b = m_model.NodePoint(l.b);
            streets.push_back({((double(a.x) + b.x) / 2 - kRegionNetX) * 0.27654 / 1000,
                               ((double(a.y) + b.y) / 2 - kRegionNetY) * 0.30879 / 1000});
        }
        for (const bool fine : {false, true}) {
            std::vector<LayerBuilder> cover(kCoverKinds, SizedLayer(3, fine ? 4000 : 16000));
            for (const CoverPatch& p : PlanLandCover(streets, fine))
                AddPoly(cover[static_cast<std::size_t>(p.cover)], KmLine(p.ring));
            for (int k = 0; k < kCoverKinds; ++k)
                Write(fine ? kCoverLayers[k].fineName : kCoverLayers[k].name,
                      cover[static_cast<std::size_t>(k)]);
        }
    }

    std::vector<std::string> Areas() {
        if (m_sample) LandCoverLayers();
        // Water: untiled areas (the sample's river and lake).
        LayerBuilder water(3);
        if (m_sample) {
            for (const KmRing& ring : SampleRegionPlan().water) AddPoly(water, KmLine(ring));
        } else {
            const MapPt c{m_extent.minX + (m_extent.maxX - m_extent.minX) / 6,
                          m_extent.maxY - (m_extent.maxY - m_extent.minY) / 6};
            AddPoly(water, Ring(c, 300, 200, 12));
        }
        Write("MAP\\WATER.MDC", water);

        // Parks and hills: tiled areas.
        LayerBuilder park = BaseLayer(3);
        if (m_sample) {
            for (const KmRing& ring : SampleRegionPlan().parks) AddPoly(park, KmLine(ring));
        } else {
            const MapPt c{(m_extent.minX + m_extent.maxX) / 2, (m_extent.minY + m_extent.maxY) / 2};
            AddPoly(park, Ring(c, 150, 150, 8));
        }
        Write("MAP\\PARK.MDC", park);

        // Built-up blocks: edge-run areas, the runs outlining the south and east sides. The
        // sample's blocks stand between its streets; elsewhere one block fills each square of the
        // town-street raster, inset so that the streets stay visible.
        LayerBuilder blocks = SizedLayer(7, 2000);
        std::vector<std::vector<MapPt>> quads;
        if (m_sample) {
            for (const KmRing& ring : SampleRegionPlan().blocks) quads.push_back(KmLine(ring));
        } else {
            for (auto [sx, sy] : BuiltUpSquares()) {
                const std::int32_t x0 = sx * 1000 + 120, y0 = sy * 1000 + 120, x1 = sx * 1000 + 880,
                                   y1 = sy * 1000 + 880;
                quads.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
            }
        }
        for (const std::vector<MapPt>& pts : quads) {
            if (pts.size() != 4) continue;
            const int cell = blocks.CellOf(pts.front());
            if (cell < 0) continue;
            ByteSink rec = PolyRecord(pts, blocks.CellOrigin(cell), true);
            rec.I16(2);
            rec.I16(0); // south and east sides: points 0 to 2
            rec.I16(2);
            rec.I16(3); // west side: point 3 back to point 0 (last == n wraps)
            rec.I16(4);
            blocks.Add(cell, rec, BoxOf(pts));
        }
        Write("MAP\\BLOCK.MDC", blocks);
        return {"MAP\\WATER.MDC", "MAP\\PARK.MDC", "MAP\\BLOCK.MDC"};
    }

    // The links of one layer joined into lines: a line goes on through every node where exactly
    // two links of its layer and name meet, so that a road is drawn in long strokes (each stroke's
    // casing would otherwise cut across the road where the next one begins).
    std::vector<std::vector<MapPt>> Strokes(int layer) const {
        const auto& links = m_model.Links();
        std::vector<int> mine;
        std::map<int, std::vector<int>> at;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (RoadLayerOf(links[i].type) != layer) continue;
            mine.push_back(static_cast<int>(i));
            at[links[i].a].push_back(static_cast<int>(i));
            at[links[i].b].push_back(static_cast<int>(i));
        }
        auto next = [&](int node, int from) {
            const auto& list = at[node];
            if (list.size() != 2) return -1;
            const int other = list[0] == from ? list[1] : list[0];
            if (links[static_cast<std::size_t>(other)].opt.name != links[static_cast<std::size_t>(from)].opt.name) return -1;
            return other;
        };
        std::vector<bool> used(links.size(), false);
        std::vector<std::vector<MapPt>> out;
        for (int start : mine) {
            if (used[static_cast<std::size_t>(start)]) continue;
            // Back to the stroke's first link, then forward.
            int li = start, node = links[static_cast<std::size_t>(start)].a;
            for (std::size_t guard = 0; guard < links.size(); ++guard) {
                const int prev = next(node, li);
                if (prev < 0 || prev == start || used[static_cast<std::size_t>(prev)]) break;
                const NetLink& p = links[static_cast<std::size_t>(prev)];
                node = p.a == node ? p.b : p.a;
                li = prev;
            }
            // li is the first link; node is its far end from the stroke's direction.
            std::vector<MapPt> line;
            int cur = li, from = node;
            while (cur >= 0 && !used[static_cast<std::size_t>(cur)]) {
                used[static_cast<std::size_t>(cur)] = true;
                const NetLink& l = links[static_cast<std::size_t>(cur)];
                std::vector<MapPt> pts = LinkLine(m_model, l);
                if (l.a != from) std::reverse(pts.begin(), pts.end());
                line.insert(line.end(), pts.begin() + (line.empty() ? 0 : 1), pts.end());
                from = l.a == from ? l.b : l.a;
                cur = next(from, cur);
            }
            out.push_back(std::move(line));
        }
        return out;
    }

    std::vector<std::string> Roads() {
        std::vector<LayerBuilder> layers;
        for (std::size_t i = 0; i < std::size(kRoadLayers); ++i)
            layers.push_back(SizedLayer(kRoadLayers[i].kind, kSampleRoadCell[i]));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::vector<std::vector<MapPt>> strokes = Strokes(static_cast<int>(i));
            const std::int32_t cell = m_sample ? kSampleRoadCell[i] : kBaseCell;
            for (const std::vector<MapPt>& stroke : strokes)
                for (const auto& piece : Pieces(stroke, cell)) AddPoly(layers[i], piece);
            // The sample's overview of the bigger roads for the wide views: the same roads with
            // their bends smoothed to within 40 m, in big cells.
            if (m_sample && kOverviewOf[i] >= 0) {
                LayerBuilder overview = SizedLayer(kRoadLayers[i].kind, 16000);
                for (const std::vector<MapPt>& stroke : strokes)
                    for (const auto& piece : Pieces(Simplified(stroke, 40), 16000)) AddPoly(overview, piece);
                Write(kOverviewLayers[kOverviewOf[i]].name, overview);
            }
        }
        std::vector<std::string> names;
        if (m_sample)
            for (const RoadLayer& o : kOverviewLayers) names.push_back(o.name);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Write(kRoadLayers[i].name, layers[i]);
            names.push_back(kRoadLayers[i].name);
        }
        return names;
    }

    std::vector<std::string> Labels() {
        // Point symbols: interchanges and junctions where a ramp begins, service areas, tunnels.
        LayerBuilder symbols = BaseLayer(4);
        std::set<int> rampNodes;
        // Symbols with text: service areas and tunnels.
        LayerBuilder symbolText = BaseLayer(13);
        std::set<std::u16string> namedOnce;
        for (std::size_t i = 0; i < m_model.Links().size(); ++i) {
            const NetLink& l = m_model.Links()[i];
            const std::vector<MapPt> pts = LinkLine(m_model, l);
            const MapPt mid = pts[pts.size() / 2];
            std::uint8_t symbol = 0;
            if ((l.type == RoadType::IcRamp || l.type == RoadType::JcRamp) && rampNodes.insert(l.a).second) {
                symbol = l.type == RoadType::IcRamp ? 1 : 2;
                AddSymbol(symbols, pts.front(), symbol);
            }
            if (l.type == RoadType::ServiceArea || l.type == RoadType::ExpresswayTunnel) {
                AddSymbol(symbols, mid, l.type == RoadType::ServiceArea ? 3 : 4);
                if (!l.opt.name.empty() && namedOnce.insert(l.opt.name).second) {
                    const int cell = symbolText.CellOf(mid);
                    if (cell < 0) continue;
                    const MapPt o = symbolText.CellOrigin(cell);
                    ByteSink s;
                    s.U8(l.type == RoadType::ServiceArea ? 3 : 4);
                    s.U8(l.opt.facilityCode);
                    s.U8(0);
                    s.U16(Levels(9, 15));
                    s.I16(mid.x - o.x);
                    s.I16(mid.y - o.y);
                    s.Zeros(2);
                    s.Text(Cp949Fit(l.opt.name, 20), 20);
                    s.U8(0);
                    s.U32(SymbolTextNumber(l, i));
                    s.Text(Cp949Fit(l.type == RoadType::ServiceArea ? u"휴게소" : u"터널", 20), 20);
                    Box box;
                    box.Add(mid);
                    symbolText.Add(cell, s, box);
                }
            }
        }
        Write("MAP\\SYMBOL.MDC", symbols);

        // The labels of the landmark, town, road-name, area-name and shield layers, placed
        // together (the sample's): ranked towns, then water and road-number shields, landmarks,
        // districts, crossings, parks, villages, road names, neighbourhoods, and last the pictures
        // of schools, offices, parks and sights.
        std::vector<PendingLabel> pending;
        enum { kLandmarkLayer, kTownLayer, kRoadNameLayer, kAreaNameLayer, kShieldLayers };
        const auto pend = [&](int layer, int rank, const Label& l, PxBox symbol, bool centred) {
            PendingLabel p;
            p.label = l;
            p.layer = layer;
            p.rank = rank;
            p.symbol = symbol;
            p.offsets = centred ? CentredOffsets(l) : BesideOffsets(l, symbol);
            pending.push_back(std::move(p));
        };
        // A map symbol is 20 pixels square around its point; a landmark picture 24 x 30 with the
        // foot of its post 8 pixels below the point.
        const PxBox symbolBox{-10, -10, 10, 10}, pictureBox{-15, -22, 9, 8};

        // Landmarks: the network's crossing names, each name once.
        std::set<std::u16string> seen;
        for (const NetNode& n : m_model.Nodes()) {
            if (n.crossName.empty() || n.guideNameOnly || !seen.insert(n.crossName).second) continue;
            Label l;
            l.at = ToMap(n.pt);
            l.text = n.crossName;
            l.symbol = 5;
            l.mask = Levels(10, 15);
            l.dx = 6;
            l.dy = -6;
            pend(kLandmarkLayer, 4, l, PxBox{}, false);
        }
        if (m_sample) {
            for (const Place& p : SamplePlaces().places) {
                if (!p.landmark) continue;
                Label l;
                l.at = p.labelX < 0 ? Km(p.x, p.y) : Km(p.labelX, p.labelY);
                l.text = p.name;
                l.symbol = 6;
                // A mauve box, as dark as the white night text needs and as light as the black day text.
                l.boxStyle = 10;
                l.mask = Levels(8, 15);
                // The name right of its symbol.
                l.dx = static_cast<std::int8_t>(symbolBox.right + 2);
                l.dy = -kLabelTextHeight / 2;
                pend(kLandmarkLayer, 2, l, symbolBox, false);
            }
            // Schools, public offices, parks and sights with their pictures at street levels.
            for (const Place& p : SamplePlaces().places) {
                if (p.landmark) continue;
                int picture = -1;
                if (p.cls.major == u"교육") picture = 59;
                else if (p.cls.major == u"공공기관") picture = 60;
                else if (p.cls.minor == u"공원") picture = 2;
                else if (p.cls.minor == u"관광지") picture = 61;
                if (picture < 0) continue;
                Label l;
                l.at = Km(p.x, p.y);
                l.text = p.name;
                l.symbol = static_cast<std::uint8_t>(picture);
                l.source = 1;
                l.mask = Shown(10, 15);
                l.dx = 10;
                l.dy = -14;
                pend(kLandmarkLayer, 9, l, pictureBox, false);
            }
        }

        // Towns.
        if (m_sample) {
            const PlaceTable& t = SamplePlaces();
            for (const Area& a : t.areas) {
                if (!a.townLabel) continue;
                Label l;
                l.at = Km(a.labelX, a.labelY);
                l.text = a.name;
                l.symbol = 7;
                l.mask = Levels(2, 12);
                pend(kTownLayer, 0, l, PxBox{}, true);
            }
            Label city;
            city.at = Km(t.cityLabel.x, t.cityLabel.y);
            city.text = t.cityLabel.name;
            city.symbol = 7;
            city.mask = Shown(2, 6);
            pend(kTownLayer, 0, city, PxBox{}, true);
            RoadNames(pending, kRoadNameLayer);
            AreaNames(pending, kAreaNameLayer);
        } else {
            Label l;
            l.at = {(m_extent.minX + m_extent.maxX) / 2, (m_extent.minY + m_extent.maxY) / 2};
            l.text = u"시험마을";
            l.symbol = 7;
            l.mask = Levels(2, 12);
            pend(kTownLayer, 0, l, PxBox{}, true);
        }
        Shields(pending, kShieldLayers);
        const char* layerNames[] = {"MAP\\LANDMARK.MDC", "MAP\\TOWN.MDC", "MAP\\ROADNAME.MDC", "MAP\\AREANAME.MDC",
                                    "POINT\\GOVERNROADNUM.MDC", "POINT\\GOVERNROADNUM456.MDC",
                                    "POINT\\HIGHWAYROADNUM.MDC", "POINT\\HIGHWAYROADNUM456.MDC",
                                    "POINT\\TOPROADNUM.MDC"};
        if (m_sample) {
            for (PendingLabel& p : pending) {
                const auto on = kSampleLabelLevels.at(layerNames[p.layer]);
                p.onFrom = on.first;
                p.onTo = on.second;
            }
            ArrangeLabels(pending);
            // What the facility layers must keep clear of: each label where it now stands.
            m_placedLabels = pending;
            for (PendingLabel& p : m_placedLabels) p.offsets = {{p.label.dx, p.label.dy}};
        }
        std::vector<LayerBuilder> layers = {BaseLayer(1), SizedLayer(6, 16000), BaseLayer(1), SizedLayer(6, 8000)};
        for (int i = 0; i < 5; ++i) layers.push_back(BaseLayer(1));
        for (const PendingLabel& p : pending)
            if (p.label.mask) AddLabel(layers[static_cast<std::size_t>(p.layer)], p.label);
        Write("MAP\\LANDMARK.MDC", layers[kLandmarkLayer]);
        Write("MAP\\TOWN.MDC", layers[kTownLayer]);
        Write("MAP\\SYMBOLTEXT.MDC", symbolText);
        std::vector<std::string> out = {"MAP\\SYMBOL.MDC", "MAP\\LANDMARK.MDC", "MAP\\TOWN.MDC",
                                        "MAP\\SYMBOLTEXT.MDC"};
        if (m_sample) {
            Write("MAP\\ROADNAME.MDC", layers[kRoadNameLayer]);
            Write("MAP\\AREANAME.MDC", layers[kAreaNameLayer]);
            out.push_back("MAP\\ROADNAME.MDC");
            out.push_back("MAP\\AREANAME.MDC");
        }
        m_shieldNames.clear();
        for (int i = kShieldLayers; i < kShieldLayers + 5; ++i) {
            Write(layerNames[i], layers[static_cast<std::size_t>(i)]);
            m_shieldNames.push_back(layerNames[i]);
        }
        return out;
    }

    // A label whose text is centred on its point (the map writes a text from its top-left corner;
    // a syllable is about 12 pixels wide and 14 high).
    static Label Centred(MapPt at, const std::u16string& text, std::uint16_t mask, std::uint8_t box = 0) {
        Label l;
        l.at = at;
        l.text = text;
        l.symbol = 5; // no picture
        l.boxStyle = box;
        l.mask = mask;
        l.dx = static_cast<std::int8_t>(std::max<long>(-120, -static_cast<long>(text.size()) * 6));
        l.dy = -7;
        return l;
    }

    // The names of the arterials, national and provincial roads: at the middle of a link, at
    // most one every 1.8 km of a road and never within 450 m of another road's name; at a
    // district's width (levels 7 and 8) only some of them, one every 5 km of a road and 1.5 km
    // apart.
    void RoadNames(std::vector<PendingLabel>& out, int layer) const {
        std::vector<std::pair<MapPt, std::u16string>> placed, wide;
        for (const NetLink& l : m_model.Links()) {
            if (l.opt.name.empty() || l.opt.name.find(u"번길") != std::u16string::npos) continue;
            if (l.type != RoadType::TownMain && l.type != RoadType::NationalRoad && l.type != RoadType::ProvincialRoad)
                continue;
            const std::vector<MapPt> pts = LinkLine(m_model, l);
            const MapPt a = pts.front(), c = pts.back();
            if (std::hypot(double(c.x) - a.x, double(c.y) - a.y) < 80) continue; // too short to carry it
            const MapPt mid{(a.x + c.x) / 2, (a.y + c.y) / 2};
            bool room = true;
            for (const auto& [p, name] : placed) {
                const double d = std::hypot(double(p.x) - mid.x, double(p.y) - mid.y);
                if (d < (name == l.opt.name ? 1800 : 450)) room = false;
            }
            if (!room) continue;
            placed.push_back({mid, l.opt.name});
            bool district = true;
            for (const auto& [p, name] : wide) {
                const double d = std::hypot(double(p.x) - mid.x, double(p.y) - mid.y);
                if (d < (name == l.opt.name ? 5000 : 1500)) district = false;
            }
            if (district) wide.push_back({mid, l.opt.name});
            // On a blue box, as the road-name signs: the black day texts and the white night
            // ones both stand out from it.
            out.push_back(CentredLabel(Centred(mid, l.opt.name, Shown(district ? 7 : 9, 15), 2), layer,
                                       district ? 7 : 10));
        }
    }

    // Water, parks, hills and villages by name.
    void AreaNames(std::vector<PendingLabel>& out, int layer) const {
        const SampleCityPlan& plan = SampleRegionPlan();
        for (const NamedKmPt& n : plan.waterLabels)
            out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(4, 15)), layer, 1));
        for (const NamedKmPt& n : plan.parkLabels)
            out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(8, 15)), layer, 5));
        for (const NamedKmPt& n : plan.villages)
            out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(6, 15)), layer, 6));
        // The city's districts at the city's levels, its neighbourhoods at street levels.
        const PlaceTable& t = SamplePlaces();
        for (const Area& a : t.areas) {
            const bool district = a.districtLabel;
            const bool dong = a.level == 2 && a.parent >= 0 && t.areas[static_cast<std::size_t>(a.parent)].districtLabel;
            if (!district && !dong) continue;
            const std::u16string name = district ? a.name.substr(a.name.find(u' ') + 1) : a.name;
            out.push_back(CentredLabel(Centred(Km(a.labelX, a.labelY + (dong ? 0.15 : 0)), name,
                                               district ? Shown(7, 8) : Shown(9, 11), 0),
                                       layer, district ? 3 : 8));
        }
    }

    static PendingLabel CentredLabel(const Label& l, int layer, int rank) {
        PendingLabel p;
        p.label = l;
        p.layer = layer;
        p.rank = rank;
        p.offsets = CentredOffsets(l);
        return p;
    }

    // The number of a symbol-with-text record: the information bar opens the point-of-interest
    // record of that number. The sample's service areas and tunnels are places of its table,
    // whose records are numbered from 1 in table order; elsewhere the facility value or the
    // link's index.
    std::uint32_t SymbolTextNumber(const NetLink& l, std::size_t link) const {
        if (m_sample) {
            const std::vector<Place>& places = SamplePlaces().places;
            for (std::size_t k = 0; k < places.size(); ++k)
                if (places[k].name == l.opt.name) return static_cast<std::uint32_t>(k + 1);
        }
        return l.opt.facilityValue ? l.opt.facilityValue : static_cast<std::uint32_t>(link);
    }

    static void AddSymbol(LayerBuilder& b, MapPt at, std::uint8_t symbol) {
        const int cell = b.CellOf(at);
        if (cell < 0) return;
        const MapPt o = b.CellOrigin(cell);
        ByteSink s;
        s.U8(symbol);
        s.U8(0);
        s.U16(Levels(10, 15));
        s.I16(at.x - o.x);
        s.I16(at.y - o.y);
        Box box;
        box.Add(at);
        b.Add(cell, s, box);
    }

    // The skin's shield plates (map symbols 8 and 9) and where a plate lies around its point.
    static constexpr std::uint8_t kRoadPlate = 8, kExpresswayPlate = 9;
    static constexpr PxBox kPlateBox{-8, -8, 20, 8};

    // The road-number shields of layers first..first + 4 (national, national 100 and up,
    // expressway, expressway 100 and up, and the top layer of the widest views): one per road
    // number and 6000-unit square, the top layer once per number. A shield stays on its road.
    void Shields(std::vector<PendingLabel>& out, int first) const {
        // One shield per road number and 6000-unit square; the top layer once per number.
        std::set<std::tuple<int, int, std::int32_t, std::int32_t>> placed;
        std::set<int> top;
        for (const NetLink& l : m_model.Links()) {
            const int number = l.opt.roadNumber;
            if (number == 0) continue;
            const bool highway = IsExpressway(l.type);
            if (!highway && l.type != RoadType::NationalRoad && l.type != RoadType::ProvincialRoad) continue;
            const std::vector<MapPt> pts = LinkLine(m_model, l);
            const MapPt a = pts.front(), b = pts.back();
            const MapPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            const int layer = (highway ? 2 : 0) + (number >= 100 ? 1 : 0);
            if (!placed.insert({layer, number, mid.x / 6000, mid.y / 6000}).second) continue;
            // The number, in the white the map writes shields in, centred on its plate (28 x 16
            // pixels, drawn from 8 pixels left of and above the point): a blue plate for a
            // national or provincial road, a green one for an expressway.
            Label s;
            s.at = mid;
            s.text = Utf8ToUtf16(std::to_string(number));
            s.symbol = highway ? kExpresswayPlate : kRoadPlate;
            s.boxStyle = 0;
            s.mask = highway ? Levels(5, 15) : Levels(7, 15);
            s.dx = static_cast<std::int8_t>(-8 +
                                            (kPlateBox.right - kPlateBox.left - LabelTextWidth(s.text)) / 2);
            s.dy = -7;
            PendingLabel p;
            p.layer = first + layer;
            p.rank = 1;
            p.label = s;
            p.symbol = kPlateBox;
            p.offsets = {{s.dx, s.dy}};
            out.push_back(p);
            if (highway && top.insert(number).second) {
                p.label.mask = Levels(1, 4);
                p.layer = first + 4;
                out.push_back(p);
            }
        }
    }

    // Stored x offset of a facility or guide point: the smallest value v with
    // trunc(v * 0.8333333333333334) equal to the point-file offset.
    static std::uint16_t StoredX(std::int32_t pfOffset) {
        std::int32_t v = static_cast<std::int32_t>(pfOffset * 1.2) - 2;
        if (v < 0) v = 0;
        while (static_cast<std::int32_t>(v * 0.8333333333333334) < pfOffset) ++v;
        return static_cast<std::uint16_t>(v);
    }

    struct GridSpot {
        int cell;
        std::uint16_t x, y; // stored offsets
        MapPt map;
    };

    // The national-grid cell and offsets of a network point; false outside the grid or in cell 0
    // (the facility reader treats cell 0 as empty).
    static bool Spot(NetPoint p, GridSpot& out) {
        std::int32_t px = 0, py = 0;
        NetToPointFileCoord(p.x, p.y, px, py);
        if (px < 0 || py < 0) return false;
        const int cx = px / 10000, cy = py / 10000;
        if (cx >= kNationalColumns || cy >= kNationalRows) return false;
        out.cell = cx * kNationalRows + cy;
        if (out.cell == 0) return false;
        out.x = StoredX(px % 10000);
        out.y = static_cast<std::uint16_t>(py % 10000);
        out.map = {cx * kNationalCellW + out.x, cy * kNationalCellH + out.y};
        return true;
    }

    void Facilities() {
        struct Category {
            const char* file;
            bool small;                                          // 8-byte records (kind 4)
            std::vector<std::pair<int, std::u16string>> entries; // brand code, name
        };
        const std::vector<Category> categories = {
            {"NEIGH\\HOSP.MDC", false, {{1, u"가람중앙"}, {2, u"나래연세"}, {3, u"바람"}}},
            {"NEIGH\\PHARM.MDC", false, {{1, u"온누리"}, {2, u"시청앞"}, {3, u"다솜"}}},
            {"NEIGH\\LPG.MDC", true, {{10, u""}, {11, u""}}},
            {"NEIGH\\OIL.MDC", true, {{44, u""}, {45, u""}, {46, u""}, {47, u""}, {48, u""}}},
            {"NEIGH\\SERVICE.MDC", true, {{20, u""}, {21, u""}}},
            {"NEIGH\\PARKING.MDC", true, {{31, u""}, {69, u""}, {31, u""}}},
            {"NEIGH\\BANK.MDC", false, {{1, u"국민"}, {2, u"가람신협"}, {3, u"우리"}}},
            {"NEIGH\\HOTEL.MDC", false, {{1, u"가람호텔"}, {2, u"호수모텔"}}},
            {"NEIGH\\FASTFOOD.MDC", false, {{1, u"가람버거"}, {2, u"치킨나라"}}},
            {"NEIGH\\SUBWAY.MDC", false, {{1, u"가람역"}, {2, u"시청역"}}},
            {"NEIGH\\POI_BANK.MDC", false, {{1, u"국민은행 가람점"}, {2, u"가람신협 본점"}}},
            {"NEIGH\\POI_REST.MDC", false, {{1, u"누리휴게소"}, {2, u"가람식당"}}},
            {"NEIGH\\POI_HOTEL.MDC", false, {{1, u"가람호텔"}}},
            {"NEIGH\\POI_SPORT.MDC", false, {{1, u"가람종합운동장"}}},
            {"NEIGH\\POI_HOSP.MDC", false, {{1, u"가람중앙병원"}}},
            {"NEIGH\\POI_CULTURE.MDC", false, {{1, u"가람문화회관"}}},
            {"NEIGH\\POI_CAR.MDC", false, {{1, u"가람자동차정비"}}},
        };
        // Facilities stand beside the town junctions and along the national roads.
        std::vector<NetPoint> anchors;
        for (const NetLink& l : m_model.Links())
            if (IsTownRoad(l.type) || l.type == RoadType::NationalRoad)
                anchors.push_back(m_model.NodePoint(l.a));
        if (anchors.empty())
            for (const NetNode& n : m_model.Nodes()) anchors.push_back(n.pt);
        for (std::size_t c = 0; c < categories.size(); ++c) {
            Category cat = categories[c];
            // The sample's nearby categories come from its place table, at the places' positions.
            std::vector<NetPoint> at;
            if (m_sample && c < 10) {
                cat.entries.clear();
                for (const NearbyEntry& e : SampleNearby(static_cast<int>(c))) {
                    cat.entries.push_back({e.brand, e.name});
                    at.push_back(SampleNet(e.x, e.y));
                }
            } else if (m_sample) {
                // The point-of-interest layers: the place table's facilities of the layer's kind,
                // each with its category's picture.
                cat.entries.clear();
                for (const Place& p : SamplePlaces().places) {
                    const int code = PoiLayerCode(c - 10, p);
                    if (code < 0) continue;
                    cat.entries.push_back({code, p.name});
                    at.push_back(SampleNet(p.x, p.y));
                }
            }
            LayerBuilder b = NationalLayer(cat.small ? 4 : 1);
            // The sample's facility files are national files: their box is the whole national
            // grid, and so is the map's box (the width the levels' scales are measured against).
            if (m_sample) b.SetExtent(NationalBox());
            struct Entry {
                GridSpot spot;
                std::size_t pending;
            };
            std::vector<Entry> entries;
            // The category's labels after the base map's, which keep their places: each facility
            // takes a side of its picture where it meets nothing, or is left out of the views where
            // it would lie on something (the sample's; a small network's stay as they are).
            std::vector<PendingLabel> pending = m_sample ? m_placedLabels : std::vector<PendingLabel>{};
            for (std::size_t e = 0; e < cat.entries.size() && (!anchors.empty() || !at.empty()); ++e) {
                NetPoint p;
                if (!at.empty()) {
                    p = at[e];
                } else {
                    p = anchors[(c * 7 + e * 13) % anchors.size()];
                    p.x += static_cast<std::int32_t>(40 + 25 * e); // beside the road, not on it
                    p.y += static_cast<std::int32_t>(30 + 15 * c);
                }
                GridSpot s;
                if (!Spot(p, s)) continue;
                // The sample's nearby facilities show from the 8 km view on (the nearby search
                // shows its finds from there), the other layers' names from the 800 m view; their
                // pictures are the skin's landmark pictures of the brand or category code.
                PendingLabel f;
                f.label.at = s.map;
                f.label.symbol = static_cast<std::uint8_t>(cat.entries[e].first);
                f.label.source = m_sample ? 1 : 0;
                f.label.mask = Levels(8, 15);
                if (m_sample) f.label.mask = c < 10 ? Shown(7, 15) : (c == 11 ? Shown(10, 15) : Shown(9, 15));
                if (!cat.small) f.label.text = cat.entries[e].second;
                // A picture stands above its point (a small record's symbol is centred on it); its
                // name goes right of it where there is room.
                f.symbol = cat.small ? PxBox{-10, -10, 10, 10} : PxBox{-15, -22, 9, 8};
                if (m_sample) {
                    f.label.dx = static_cast<std::int8_t>(f.symbol.right + 2);
                    f.label.dy =
                        static_cast<std::int8_t>((f.symbol.top + f.symbol.bottom) / 2 - kLabelTextHeight / 2);
                }
                f.rank = 100;
                f.offsets = BesideOffsets(f.label, f.symbol);
                entries.push_back({s, pending.size()});
                pending.push_back(std::move(f));
            }
            if (m_sample) ArrangeLabels(pending);
            for (const Entry& entry : entries) {
                const Label& l = pending[entry.pending].label;
                const GridSpot& s = entry.spot;
                ByteSink r;
                if (cat.small) {
                    r.U8(l.symbol);
                    r.U8(0);
                    r.U16(l.mask);
                    r.U16(s.x);
                    r.U16(s.y);
                } else {
                    r.U8(l.symbol);
                    r.U8(l.source);
                    r.U8(0);
                    r.U16(l.mask);
                    r.U16(s.x);
                    r.U16(s.y);
                    r.U8(static_cast<std::uint8_t>(l.dx));
                    r.U8(static_cast<std::uint8_t>(l.dy));
                    // Hospitals and pharmacies get a 4-byte word appended by the reader (the
                    // sample's names are stored without it and may be longer).
                    r.Text(Cp949Fit(l.text, c <= 1 && at.empty() ? 16 : 20), 21);
                }
                Box box;
                box.Add(s.map);
                b.Add(s.cell, r, box);
                ++m_summary.facilities;
            }
            Write(cat.file, b);
        }
    }

    void TrafficLinks() {
        // Each direction of a road is drawn with its own traffic-broadcast link index.
        const char* names[4] = {"DARC\\DARC_HIGHWAY.MDC", "DARC\\DARC_NATIONAL.MDC", "DARC\\DARC_ETC2.MDC",
                                "DARC\\DARC_ETC4.MDC"};
        std::vector<LayerBuilder> layers;
        for (int i = 0; i < 4; ++i) layers.push_back(BaseLayer(8));
        // The links of one broadcast link, in its travel direction, joined end to end: a record
        // then runs the length of the broadcast link (each record ends in a tail back to its road,
        // which would otherwise stand at every junction along it).
        std::map<std::pair<int, std::uint16_t>, std::vector<std::vector<MapPt>>> runs;
        for (std::size_t i = 0; i < m_model.Links().size() && i < 0xffff; ++i) {
            const NetLink& l = m_model.Links()[i];
            int layer = -1;
            if (IsExpressway(l.type))
                layer = 0;
            else if (l.type == RoadType::NationalRoad)
                layer = 1;
            else if (l.type == RoadType::ProvincialRoad)
                layer = 2;
            else if (l.type == RoadType::TownMain)
                layer = 3;
            if (layer < 0) continue;
            for (int dir = 0; dir < 2; ++dir) {
                const std::uint16_t index = dir == 0 ? l.broadcastForward : l.broadcastBackward;
                if (index == 0xFFFF) continue; // no broadcast link in this direction
                std::vector<MapPt> line = LinkLine(m_model, l);
                if (dir == 1) std::reverse(line.begin(), line.end());
                runs[{layer, index}].push_back(std::move(line));
            }
        }
        for (auto& [key, lines] : runs) {
            for (const std::vector<MapPt>& joined : JoinEndToEnd(lines))
                for (const auto& piece : Pieces(joined, kBaseCell))
                    AddTrafficRecord(layers[static_cast<std::size_t>(key.first)], piece, key.second);
        }
        for (int i = 0; i < 4; ++i) Write(names[i], layers[static_cast<std::size_t>(i)]);
    }

    // Lines joined where one ends at the point where another begins (each start used once).
    static std::vector<std::vector<MapPt>> JoinEndToEnd(std::vector<std::vector<MapPt>> lines) {
        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::size_t>> startsAt;
        std::set<std::pair<std::int32_t, std::int32_t>> ends;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            startsAt[{lines[k].front().x, lines[k].front().y}].push_back(k);
            ends.insert({lines[k].back().x, lines[k].back().y});
        }
        std::vector<bool> used(lines.size(), false);
        std::vector<std::vector<MapPt>> out;
        auto walk = [&](std::size_t first) {
            std::vector<MapPt> joined;
            for (std::size_t k = first;;) {
                used[k] = true;
                joined.insert(joined.end(), lines[k].begin() + (joined.empty() ? 0 : 1), lines[k].end());
                auto it = startsAt.find({joined.back().x, joined.back().y});
                if (it == startsAt.end()) break;
                std::size_t next = lines.size();
                for (std::size_t c : it->second)
                    if (!used[c]) next = c;
                if (next == lines.size()) break;
                k = next;
            }
            out.push_back(std::move(joined));
        };
        // From the lines no other line leads into, then whatever is left (a loop).
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (!used[k] && !ends.count({lines[k].front().x, lines[k].front().y})) walk(k);
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (!used[k]) walk(k);
        return out;
    }

    // Side-offset directions: the right-hand normal of the travel direction, 125 = one unit;
    // the last pair points back to the road for the end tail.
    static void AddTrafficRecord(LayerBuilder& b, const std::vector<MapPt>& pts, std::uint16_t index) {
        const int cell = b.CellOf(pts.front());
        if (cell < 0) return;
        const MapPt o = b.CellOrigin(cell);
        auto normal = [](MapPt a, MapPt c) {
            const double dx = double(c.x) - a.x, dy = double(c.y) - a.y;
            const double len = std::hypot(dx, dy);
            if (len == 0) return std::pair<int, int>{0, 0};
            return std::pair<int, int>{static_cast<int>(std::lround(dy / len * 125)),
                                       static_cast<int>(std::lround(-dx / len * 125))};
        };
        ByteSink s;
        s.U16(index);
        PutBox16(s, BoxOf(pts), o);
        s.U16(static_cast<std::uint32_t>(pts.size()));
        for (const MapPt& p : pts) {
            s.I16(p.x - o.x);
            s.I16(p.y - o.y);
        }
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const MapPt a = pts[k == 0 ? 0 : k - 1], c = pts[k == 0 ? 1 : k];
            auto [nx, ny] = normal(a, c);
            s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(nx)));
            s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(ny)));
        }
        auto [nx, ny] = normal(pts[pts.size() - 2], pts.back());
        s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(-nx)));
        s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(-ny)));
        b.Add(cell, s, BoxOf(pts));
    }

    void GuidePoints() {
        // Speed cameras on the expressways and national roads, hazards (sharp bends, accident
        // spots) on the town main roads; each faces the travel direction of its carriageway.
        LayerBuilder b = NationalLayer(0);
        int serial = 0;
        // The sample region's points stand a few kilometres apart along each road (the limits by
        // road class: 100 on the expressways, 80 on national roads, 70 on provincial roads, 60 on
        // the city's arterials); small test networks get one on every link of those classes.
        std::map<std::pair<std::u16string, RoadType>, double> since;
        for (std::size_t i = 0; i < m_model.Links().size(); ++i) {
            const NetLink& l = m_model.Links()[i];
            std::uint8_t type = 0, speed = 0;
            double every = 0;
            if (l.type == RoadType::Expressway && (m_sample || i % 2 == 0))
                type = 1, speed = 100, every = 4000;
            else if (l.type == RoadType::NationalRoad)
                type = 1, speed = 80, every = 2500;
            else if (l.type == RoadType::ProvincialRoad && m_sample)
                type = 1, speed = 70, every = 3000;
            else if (l.type == RoadType::TownMain && (m_sample || i % 3 == 0))
                type = m_sample && l.opt.lanes >= 3 ? 1 : 3, speed = 60, every = 1500;
            else if (l.type == RoadType::ExpresswayTunnel)
                type = 2, speed = 80;
            if (type == 0) continue;
            if (m_sample && every > 0) {
                double& run = since[{l.opt.name, l.type}];
                std::vector<NetPoint> line{m_model.NodePoint(l.a)};
                line.insert(line.end(), l.shape.begin(), l.shape.end());
                line.push_back(m_model.NodePoint(l.b));
                run += PolylineMetres(line);
                if (run < every) continue;
                run = 0;
            }
            const NetPoint a = m_model.NodePoint(l.a), c = m_model.NodePoint(l.b);
            for (int dir = 0; dir < 2; ++dir) {
                if ((l.opt.oneWay == 1 && dir == 1) || (l.opt.oneWay == 2 && dir == 0) || l.opt.oneWay == 3)
                    continue;
                const NetPoint from = dir == 0 ? a : c, to = dir == 0 ? c : a;
                // Travel heading: 0 = north, clockwise, in metres.
                const double east = (double(to.x) - from.x) * coords::kMetresPerNetX;
                const double north = (double(to.y) - from.y) * coords::kMetresPerNetY;
                int heading =
                    static_cast<int>(std::lround(std::atan2(east, north) * 180.0 / 3.141592653589793));
                heading = (heading + 360) % 360;
                const NetPoint at{from.x + (to.x - from.x) * 2 / 3, from.y + (to.y - from.y) * 2 / 3};
                GridSpot s;
                if (!Spot(at, s)) continue;
                ByteSink r;
                r.U8(dir == 0 ? 0 : 1);
                r.U8(type);
                r.U8(speed);
                r.U16(static_cast<std::uint32_t>((heading + 180) % 360)); // the reader turns it back
                r.U16(s.x);
                r.U16(s.y);
                r.U16(static_cast<std::uint32_t>(++serial));
                r.Zeros(21);
                Box box;
                box.Add(s.map);
                b.Add(s.cell, r, box);
                ++m_summary.guidePoints;
            }
        }
        // Not a drawing layer: it stays out of the map box.
        const Box keep = m_mapBox;
        Write("POINT\\newGuidePoint.MDC", b);
        m_mapBox = keep;
    }

    // ---------------------------------------------------------------------------------------
    // Drawing configuration

    static std::vector<std::uint8_t> ColourTable(bool night, bool grey) {
        // 0 fields, 1 woods, 2 water, 3 park, 4 built-up, 5 built-up land between the blocks, 6 street
        // and alley, 7 main road, 8 provincial, 9 national, 10 dense built-up land, 11 expressway and
        // ramps, 12 road casing and block outline, 13 wooded hills, 14 paddies, 15 expressway casing.
        // By day every colour a label can stand on is light enough for the black map texts (4.5:1 at
        // the least); by night every one is dark enough for the white ones.
        static const COLORREF day[16] = {
            RGB(240, 234, 204), RGB(170, 211, 146), RGB(160, 200, 240), RGB(196, 230, 170),
            RGB(228, 216, 200), RGB(247, 243, 236), RGB(255, 255, 255), RGB(252, 212, 96),
            RGB(250, 196, 110), RGB(240, 150, 60),  RGB(236, 204, 196), RGB(48, 168, 88),
            RGB(140, 140, 140), RGB(176, 198, 140), RGB(212, 232, 178), RGB(96, 140, 96)};
        static const COLORREF nightTable[16] = {
            RGB(42, 44, 40),   RGB(22, 50, 32),  RGB(20, 40, 80),  RGB(30, 64, 40),
            RGB(58, 54, 66),   RGB(42, 44, 56),  RGB(96, 96, 110), RGB(140, 116, 44),
            RGB(136, 100, 46), RGB(156, 92, 36), RGB(70, 56, 62),  RGB(46, 120, 70),
            RGB(24, 26, 34),   RGB(40, 56, 34),  RGB(34, 50, 40),  RGB(18, 48, 28)};
        ByteSink s;
        for (int i = 0; i < 16; ++i) {
            COLORREF c = night ? nightTable[i] : day[i];
            if (grey) {
                const int r = c & 0xff, g = (c >> 8) & 0xff, b = (c >> 16) & 0xff;
                const int y = (r * 30 + g * 59 + b * 11) / 100;
                c = RGB(y, y, y);
            }
            s.U32(c);
        }
        return s.Data();
    }

    // widths, when given, is the pen width at each level; otherwise roads widen from `width` as
    // the map zooms in past level 8.
    static void ParaRecord(ByteSink& s, const std::string& name, int firstLevel, int colour, int outline,
                           int width, bool polygon, int lastLevel = 15, const int* widths = nullptr) {
        s.Text(name, 256);
        for (int level = 0; level < 16; ++level) {
            const bool visible = level >= firstLevel && level <= lastLevel;
            s.U8(visible ? 1 : 0);
            s.U8(static_cast<std::uint32_t>(colour));
            if (polygon) {
                s.U8(0);
                s.U8(static_cast<std::uint32_t>(outline));
            } else {
                s.U8(static_cast<std::uint32_t>(outline));
                const int w = widths ? widths[level] : width + std::max(0, level - 8) / 2;
                s.U8(static_cast<std::uint32_t>(std::clamp(w, 0, 12)));
            }
        }
    }

    void Configuration(const std::vector<std::string>& areas, const std::vector<std::string>& lines,
                       const std::vector<std::string>& labels, const std::vector<std::string>& shields) {
        ByteSink para;
        // Areas: water, parks, blocks (blocks outlined). The sample's levels in use are 2-4 and
        // 6-11 (see level.bin below): its parks show from the 16 km view on, its blocks and
        // streets from the 1.6 km view, its alleys from the 800 m view.
        // The sample's land cover first, under everything.
        if (m_sample)
            for (const bool fine : {false, true})
                for (const CoverLayer& c : kCoverLayers) {
                    para.Text(fine ? c.fineName : c.name, 256);
                    for (int level = 0; level < 16; ++level) {
                        para.U8((level >= 9) == fine ? 1 : 0);
                        para.U8(static_cast<std::uint32_t>(level <= 8 ? c.colour : c.streetColour));
                        para.Zeros(2);
                    }
                }
        ParaRecord(para, areas[0], 0, 2, 0, 0, true);
        ParaRecord(para, areas[1], m_sample ? 6 : 5, 3, 0, 0, true);
        ParaRecord(para, areas[2], m_sample ? 9 : 8, 4, 12, 0, true);
        std::size_t next = 0;
        if (m_sample)
            for (std::size_t i = 0; i < std::size(kOverviewLayers); ++i, ++next) {
                const RoadLayer& r = kOverviewLayers[i];
                ParaRecord(para, lines[next], r.firstLevel, r.colour, r.outline, r.width, false,
                           kOverviewLast[i], kOverviewWidths[i]);
            }
        for (std::size_t i = 0; next < lines.size(); ++i, ++next) {
            const RoadLayer& r = kRoadLayers[i];
            // The sample's detailed layers take over from the overview where the roads widen.
            static constexpr int kSampleFirstLevel[] = {10, 9, 9, 7, 7, 7, 7};
            ParaRecord(para, lines[next], m_sample ? kSampleFirstLevel[i] : r.firstLevel, r.colour, r.outline, r.width,
                       false);
        }
        // The sample's label and shield layers are switched on only at the levels whose flat
        // mask their records carry (a layer switched on reads its cells even where its masks
        // hide every record).
        auto labelLayer = [&](const std::string& name) {
            const auto it = kSampleLabelLevels.find(name);
            if (m_sample && it != kSampleLabelLevels.end())
                ParaRecord(para, name, it->second.first, 1, 0, 0, false, it->second.second);
            else
                ParaRecord(para, name, 0, 1, 0, 0, false);
        };
        for (const std::string& l : labels) labelLayer(l);
        for (const std::string& s : shields) labelLayer(s);
        for (const char* folder : {"Color", "Gray"}) {
            WriteRaw(std::string(folder) + "/para.bin", para.Data());
            WriteRaw(std::string(folder) + "/color.bin", ColourTable(false, std::string(folder) == "Gray"));
        }
        for (bool night : {false, true}) {
            ByteSink scheme;
            const std::vector<std::uint8_t> table = ColourTable(night, false);
            scheme.Bytes(table.data(), table.size());
            scheme.U32(night ? RGB(30, 34, 48) : 0xFFFFFF); // background
            scheme.Zeros(8);
            scheme.U32(night ? RGB(255, 255, 255) : 0); // text colour
            scheme.Zeros(64);
            WriteRaw(std::string("Color/Color_") + (night ? kNightSchemeName : kDaySchemeName) + ".bin",
                     scheme.Data());
        }
        // line.bin: the route line's pen width per level, 16 x u16.
        ByteSink line;
        for (int level = 0; level < 16; ++level) line.U16(static_cast<std::uint32_t>(3 + level / 3));
        WriteRaw("line.bin", line.Data());

        // level.bin. The view of level L spans v(L-1) / v(0) of the map box's width across the
        // screen's 240 pixels; level 1 the whole box. The sample's table gives the levels the
        // widths at which 30 pixels measure, by the program's fixed factor, what the scale bar's
        // picture says: 20, 10 and 5 km at levels 2 to 4, then 2 km, 1 km, 500, 200, 100 and 50 m
        // at levels 6 to 11; the skin stage draws each bar at its true length on the ground (v(0)
        // is the map box's width, the national grid of its facility files, so v(L-1) is the width
        // in map units; 1.037 m a map unit). Levels 1 (the whole country), 5 and 12 to 16 are not
        // used: the scale bar has no picture of their own. Other networks: level 1 spans the
        // whole map box, each further level about 0.7 of the one before, all in use.
        ByteSink level;
        const double groundPerMapX = GroundMetresPerMapX(m_model);
        const double width = std::max<double>(1000.0, double(m_mapBox.maxX) - m_mapBox.minX);
        const double finest = std::min(200.0, width / 2);
        const double ratio = std::pow(finest / width, 1.0 / 15);
        for (int j = 0; j < 16; ++j) {
            double v = width * std::pow(ratio, j);
            bool used = true;
            if (m_sample) {
                v = j == 0 ? width : kSampleViewMetres[j] / kMetresPerMapX;
                used = kSampleInUse[j];
            }
            level.U8(used ? 1 : 0);
            level.Zeros(3);
            level.U32(static_cast<std::uint32_t>(std::llround(v)));
            if (used) m_summary.groundMetresPerPixel[j] = std::llround(v) / kScreenPixels * groundPerMapX;
            level.Zeros(4);
        }
        WriteRaw("level.bin", level.Data());
    }

    const DeviceLayout& m_layout;
    const NetModel& m_model;
    bool m_sample;
    Box m_extent;
    std::int32_t m_ox = 0, m_oy = 0;
    int m_columns = 1, m_rows = 1;
    Box m_mapBox;
    std::vector<std::string> m_shieldNames; // the shield layers Labels() writes
    std::vector<PendingLabel> m_placedLabels; // the sample's base-map labels as placed
    DrawingSummary m_summary;
};

} // namespace

NetModel NetworkFor(const std::string& n, std::uint64_t seed) {
    if (n == "sample") return BuildSampleRegion();
    if (n == "national") return BuildNational(seed);
    if (n.rfind("fixture:", 0) == 0) return BuildFixture(n.substr(8));
    throw std::invalid_argument("unknown network: " + n);
}

DrawingSummary BuildDrawingStage(const DeviceLayout& layout, const NetModel& model, bool sampleDecorations) {
    return Stage(layout, model, sampleDecorations).Run();
}

} // namespace mkdev
