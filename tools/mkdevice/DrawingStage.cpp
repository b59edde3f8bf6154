// The drawing stage of the sample device: the stage runs its parts in order and writes the layer
// files they build.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

namespace {

// The label record consists of three one-byte fields, a 16-bit mask, the position, two one-byte
// offsets and a 21-byte text field. In a tiled layer the position is stored as 16-bit offsets from
// the cell origin; otherwise it is stored as absolute 32-bit values. dx and dy keep only their low
// 8 bits.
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

} // namespace

MapPt ToMap(NetPoint p) {
    MapPt m;
    NetToMapCoord(p.x, p.y, m.x, m.y);
    return m;
}

Box BoxOf(const std::vector<MapPt>& pts) {
    Box b;
    for (const MapPt& p : pts) b.Add(p);
    return b;
}

// Text is encoded one character at a time and stops at the first character that has no encoding or
// would exceed maxBytes. A multi-byte character is therefore never split; with maxBytes 20 and
// two-byte characters, at most 10 characters fit.
std::string Cp949Fit(const std::u16string& text, std::size_t maxBytes) {
    std::string out;
    for (char16_t c : text) {
        std::string one = Utf16ToCp949(std::u16string(1, c));
        if (one.empty() || out.size() + one.size() > maxBytes) break;
        out += one;
    }
    return out;
}

void PutBox16(ByteSink& s, const Box& b, MapPt o) {
    s.I16(b.minX - o.x);
    s.I16(b.minY - o.y);
    s.I16(b.maxX - o.x);
    s.I16(b.maxY - o.y);
}

ByteSink PolyRecord(const std::vector<MapPt>& pts, MapPt o, bool tiled) {
    // The point count is stored in 16 bits, so longer lines are rejected rather than written with
    // a wrapped count.
    if (pts.size() > 32767) throw std::runtime_error("a line or area of more than 32767 points");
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

// Display levels first through last are turned into a mask. Each level's bit position comes from
// kFlatRow, first is raised to 0, and levels of 16 and above are ignored.
std::uint16_t Shown(int first, int last) {
    std::uint32_t m = 0;
    for (int l = std::max(first, 0); l <= last && l < 16; ++l) m |= 1u << kFlatRow[l];
    return static_cast<std::uint16_t>(m);
}

// One bit is set per level from `from` to `to`, capped below 16. For example, Levels(2, 4) sets
// bits 2, 3 and 4, giving 0x1C.
std::uint16_t Levels(int from, int to) {
    std::uint32_t m = 0;
    for (int l = from; l <= to && l < 16; ++l) m |= 1u << l;
    return static_cast<std::uint16_t>(m);
}

Stage::Stage(const DeviceLayout& layout, const NetModel& model, bool sample)
    : m_layout(layout), m_model(model), m_sample(sample) {
    for (const NetNode& n : model.Nodes()) m_extent.Add(ToMap(n.pt));
    // A network with no nodes still gets a one-point extent, so the grid below always has a
    // defined origin.
    if (m_extent.Empty()) m_extent.Add(MapPt{203143, 531663});
    // The base grid covers the network with one cell to spare on every side.
    auto floorTo = [](std::int32_t v, std::int32_t c) {
        return static_cast<std::int32_t>(std::floor(double(v) / c) * c);
    };
    // The origin is the network minimum floored to a cell boundary, less one cell, and clamped at
    // zero. For example, with a 1000-unit cell and minX 2500, 2000 − 1000 gives 1000.
    m_ox = std::max(0, floorTo(m_extent.minX, kBaseCell) - kBaseCell);
    m_oy = std::max(0, floorTo(m_extent.minY, kBaseCell) - kBaseCell);
    // Adding two columns covers the partial last cell plus the spare cell. The count is held to
    // between 1 and 65535.
    m_columns = std::clamp((m_extent.maxX - m_ox) / kBaseCell + 2, 1, 65535);
    m_rows = std::clamp((m_extent.maxY - m_oy) / kBaseCell + 2, 1, 65535);
}

DrawingSummary Stage::Run() {
    std::vector<std::string> areaNames = Areas();
    std::vector<std::string> lineNames = Roads();
    std::vector<std::string> labelNames = Labels();
    // The shield names are read only after Areas, Roads and Labels have run.
    const std::vector<std::string> shieldNames = m_shieldNames;
    Facilities();
    TrafficLinks();
    GuidePoints();
    Configuration(areaNames, lineNames, labelNames, shieldNames);
    // The map bounds are copied last because each Write call widens m_mapBox.
    m_summary.mapMinX = m_mapBox.minX;
    m_summary.mapMinY = m_mapBox.minY;
    m_summary.mapMaxX = m_mapBox.maxX;
    m_summary.mapMaxY = m_mapBox.maxY;
    return m_summary;
}

LayerBuilder Stage::BaseLayer(int kind) const {
    return LayerBuilder(kind, m_columns, m_rows, kBaseCell, kBaseCell, m_ox, m_oy);
}

LayerBuilder Stage::SizedLayer(int kind, std::int32_t cell) const {
    if (!m_sample) return BaseLayer(kind);
    // Only a sample stage gets grids of other cell sizes. They share the base origin, and each
    // size has its own row and column counts.
    const int columns = std::clamp((m_extent.maxX - m_ox) / cell + 2, 1, 65535);
    const int rows = std::clamp((m_extent.maxY - m_oy) / cell + 2, 1, 65535);
    return LayerBuilder(kind, columns, rows, cell, cell, m_ox, m_oy);
}

Box Stage::NationalBox() {
    Box box;
    box.Add(MapPt{0, 0});
    // The box's corners are inclusive, so the far corner is one unit short of columns times cell
    // width and rows times cell height.
    box.Add(MapPt{kNationalColumns * kNationalCellW - 1, kNationalRows * kNationalCellH - 1});
    return box;
}

LayerBuilder Stage::NationalLayer(int kind) {
    return LayerBuilder(kind, kNationalColumns, kNationalRows, kNationalCellW, kNationalCellH, 0, 0);
}

void Stage::Write(const std::string& name, const LayerBuilder& b) {
    std::string rel = name;
    // Backslashes in layer names become slashes before the name is joined under the map data
    // directory.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    const std::string path = m_layout.mapData + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A layer with no content takes the whole network extent as its box, and that box is also
    // recorded in the summary and the map bounds.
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

void Stage::WriteRaw(const std::string& rel, const std::vector<std::uint8_t>& bytes) {
    const std::string path = m_layout.mapData + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileAtomic(path, bytes);
}

void Stage::AddPoly(LayerBuilder& b, const std::vector<MapPt>& pts) {
    // A record is built for each cell origin AddSpread supplies, so tiled coordinates are always
    // relative to the cell receiving them.
    b.AddSpread(BoxOf(pts), [&](MapPt o) { return PolyRecord(pts, o, b.Tiled()); });
}

void Stage::AddLabel(LayerBuilder& b, const Label& l) {
    const int cell = b.CellOf(l.at);
    // A label whose point lies outside the layer's grid is dropped.
    if (cell < 0) return;
    Box box;
    box.Add(l.at);
    b.Add(cell, LabelRecord(l, b.CellOrigin(cell), b.Tiled()), box);
}

std::vector<MapPt> Stage::KmLine(const KmRing& ring) const {
    std::vector<MapPt> pts;
    for (const KmPt& p : ring) pts.push_back(Km(p.x, p.y));
    return pts;
}

MapPt Stage::Km(double east, double north) const {
    return ToMap(KmToNet(kRegionNetX, kRegionNetY, east, north));
}

std::vector<MapPt> Stage::Ring(MapPt c, std::int32_t rx, std::int32_t ry, int n) {
    std::vector<MapPt> pts;
    for (int i = 0; i < n; ++i) {
        // The n points are spaced evenly around an ellipse, starting on the +x axis. The first
        // point is not repeated at the end.
        const double a = 2 * 3.141592653589793 * i / n;
        pts.push_back({c.x + static_cast<std::int32_t>(std::lround(rx * std::cos(a))),
                       c.y + static_cast<std::int32_t>(std::lround(ry * std::sin(a)))});
    }
    return pts;
}

// The result is the smallest v, starting near pfOffset·1.2 − 2, for which truncating v·0.8333…
// reaches pfOffset. For pfOffset 5 the search starts at 4: 4 gives 3 and 5 gives 4, so the result
// is 6, which gives 5.
std::uint16_t Stage::StoredX(std::int32_t pfOffset) {
    std::int32_t v = static_cast<std::int32_t>(pfOffset * 1.2) - 2;
    if (v < 0) v = 0;
    while (static_cast<std::int32_t>(v * 0.8333333333333334) < pfOffset) ++v;
    return static_cast<std::uint16_t>(v);
}

bool Stage::Spot(NetPoint p, GridSpot& out) {
    std::int32_t px = 0, py = 0;
    NetToPointFileCoord(p.x, p.y, px, py);
    if (px < 0 || py < 0) return false;
    // Point-file coordinates are split into 10000-unit cells. The cell index is column-major,
    // column times row count plus row, and cell 0 is refused.
    const int cx = px / 10000, cy = py / 10000;
    if (cx >= kNationalColumns || cy >= kNationalRows) return false;
    out.cell = cx * kNationalRows + cy;
    if (out.cell == 0) return false;
    out.x = StoredX(px % 10000);
    out.y = static_cast<std::uint16_t>(py % 10000);
    // The map position is rebuilt from the national cell size plus the stored offsets, so it
    // matches what the stored values reproduce.
    out.map = {cx * kNationalCellW + out.x, cy * kNationalCellH + out.y};
    return true;
}

} // namespace mkdev::drawing

namespace mkdev {

NetModel NetworkFor(const std::string& n, std::uint64_t seed) {
    if (n == "sample") return BuildSampleRegion();
    if (n == "national") return BuildNational(seed);
    // For a "fixture:" name, the text after the prefix is passed on as the fixture name.
    if (n.rfind("fixture:", 0) == 0) return BuildFixture(n.substr(8));
    throw std::invalid_argument("unknown network: " + n);
}

DrawingSummary BuildDrawingStage(const DeviceLayout& layout, const NetModel& model, bool sampleDecorations) {
    // A fresh stage is created and run once for each call.
    return drawing::Stage(layout, model, sampleDecorations).Run();
}

} // namespace mkdev
