// The drawing stage's own parts, shared by the files that write what it draws: map points and
// boxes, the layer files being assembled and their records, the levels' masks, the label
// placement, the road classes of the base map, and the stage itself (DrawingStage.cpp runs it;
// DrawingAreas, DrawingRoads, DrawingLabels, DrawingFacilities, DrawingTrafficLinks,
// DrawingGuidePoints and DrawingConfiguration write its layers and files).
#pragma once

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
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

// Every layer's version word: two-digit year * 10000 + month * 100 + serial (26.12, serial 10).
constexpr std::uint32_t kVersion = 261210;
constexpr std::int32_t kBaseCell = 4000; // map units per cell of the base layers
// Metres per map unit along x: 0.27654 m a network unit, 0.26667 map units a network unit.
constexpr double kMetresPerMapX = 0.27654 / (480000.0 * 4.6296296296296297e-7 * 1.2);

// The national grid of the facility and guide-point files.
constexpr int kNationalColumns = 48;
constexpr int kNationalRows = 66;
constexpr std::int32_t kNationalCellW = 12000; // 10000 point-file units
constexpr std::int32_t kNationalCellH = 10000;

struct MapPt {
    std::int32_t x = 0, y = 0;
};

MapPt ToMap(NetPoint p);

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

Box BoxOf(const std::vector<MapPt>& pts);

// A CP949 text of at most maxBytes bytes, cut at a character boundary.
std::string Cp949Fit(const std::u16string& text, std::size_t maxBytes);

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
    // The cells a box reaches into, in index order: those the map window reads for a view that
    // overlaps the box (it reads the cells holding the view's corners and those between them);
    // none when the box lies wholly outside the grid. An untiled layer's one block is cell 0.
    std::vector<int> CellsOf(const Box& box) const {
        if (!m_tiled) return {0};
        if (box.Empty()) return {};
        const auto floorDiv = [](std::int64_t a, std::int64_t b) {
            return a >= 0 ? a / b : -((b - 1 - a) / b);
        };
        const std::int64_t c0 = std::max<std::int64_t>(0, floorDiv(std::int64_t(box.minX) - m_ox, m_cellW));
        const std::int64_t c1 =
            std::min<std::int64_t>(m_columns - 1, floorDiv(std::int64_t(box.maxX) - m_ox, m_cellW));
        const std::int64_t r0 = std::max<std::int64_t>(0, floorDiv(std::int64_t(box.minY) - m_oy, m_cellH));
        const std::int64_t r1 =
            std::min<std::int64_t>(m_rows - 1, floorDiv(std::int64_t(box.maxY) - m_oy, m_cellH));
        std::vector<int> cells;
        for (std::int64_t c = c0; c <= c1; ++c)
            for (std::int64_t r = r0; r <= r1; ++r) cells.push_back(static_cast<int>(c * m_rows + r));
        return cells;
    }
    void Add(int cell, const ByteSink& record, const Box& extent) {
        auto& bytes = m_cells.at(static_cast<std::size_t>(cell));
        bytes.insert(bytes.end(), record.Data().begin(), record.Data().end());
        m_box.Add(extent);
        ++m_records;
    }
    // Files a record of a line or an area in every cell its box reaches into, each copy with its
    // coordinates from that cell's origin (make builds the record for an origin): whichever part
    // of it a view shows, the map reads a copy. Where two cells in view both hold it, the copies
    // are drawn one over the other, pixel for pixel the same.
    void AddSpread(const Box& extent, const std::function<ByteSink(MapPt)>& make) {
        for (int cell : CellsOf(extent)) {
            const MapPt o = CellOrigin(cell);
            const auto fits = [](std::int64_t v) { return v >= -32768 && v <= 32767; };
            if (m_tiled && !(fits(std::int64_t(extent.minX) - o.x) && fits(std::int64_t(extent.maxX) - o.x) &&
                             fits(std::int64_t(extent.minY) - o.y) && fits(std::int64_t(extent.maxY) - o.y)))
                throw std::runtime_error("a record reaches farther from its cell than a 16-bit offset");
            Add(cell, make(o), extent);
        }
    }
    // Records in the file, a record filed in several cells counted in each.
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

void PutBox16(ByteSink& s, const Box& b, MapPt o);

ByteSink PolyRecord(const std::vector<MapPt>& pts, MapPt o, bool tiled);

struct Label {
    MapPt at;
    std::u16string text;
    std::uint8_t symbol = 0;
    std::uint8_t source = 0; // 0 the map's own symbol, 1 a landmark picture of the skin
    std::uint8_t boxStyle = 0;
    std::uint16_t mask = 0;
    std::int8_t dx = 0, dy = 0;
};

// The three mask levels the shell gives each map level (by map level): the map window filters a
// flat view with the second; a bird's-eye view takes the first for its near part (one level on),
// the second for its middle and the third (one level back) for the rest.
constexpr int kNearRow[16] = {1, 1, 1, 2, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14, 15};
constexpr int kFlatRow[16] = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14};
constexpr int kFarRow[16] = {1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13};

// The sample's levels (level L at index L - 1): the width of the view in metres and whether the
// level is in use (see level.bin in Configuration).
constexpr double kSampleViewMetres[16] = {0,    160000, 80000, 40000, 24000, 16000, 8000, 4000,
                                          1600, 800,    400,   200,   100,   50,    50,   50};
constexpr bool kSampleInUse[16] = {false, true, true, true,  false, true,  true,  true,
                                   true,  true, true, false, false, false, false, false};

// The levels (first, last) at which the sample's label and shield layers are switched on.
inline const std::map<std::string, std::pair<int, int>> kSampleLabelLevels = {
    {"MAP\\SYMBOL.MDC", {10, 15}},
    {"MAP\\LANDMARK.MDC", {9, 15}},
    {"MAP\\TOWN.MDC", {2, 12}},
    // The map draws symbol-and-text layers only while its symbol-text switch is on, which the
    // program leaves off; shown, the layer is where the information bar finds the places near the
    // centre: from the 8 km view (where the facilities show) on.
    {"MAP\\SYMBOLTEXT.MDC", {7, 15}},
    {"MAP\\ROADNAME.MDC", {7, 15}},
    {"MAP\\AREANAME.MDC", {4, 15}},
    {"POINT\\GOVERNROADNUM.MDC", {8, 15}},
    {"POINT\\GOVERNROADNUM456.MDC", {8, 15}},
    {"POINT\\HIGHWAYROADNUM.MDC", {6, 15}},
    {"POINT\\HIGHWAYROADNUM456.MDC", {6, 15}},
    {"POINT\\TOPROADNUM.MDC", {0, 5}},
};

// The mask that shows a record in a flat view at map levels first..last (inclusive). A
// bird's-eye view, whose near part takes the first row, shows it a level sooner.
std::uint16_t Shown(int first, int last);

// Mask of the mask levels from..to (inclusive).
std::uint16_t Levels(int from, int to);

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

struct PendingLabel {
    Label label;
    int layer = 0;
    int onFrom = 0, onTo = 15;                // the levels at which its layer is switched on
    int rank = 0;                             // placed in rank order, lower first
    PxBox symbol;                             // where its symbol lies around its point
    std::vector<std::pair<int, int>> offsets; // text offsets to try, the first preferred
};

// The text offsets of a label beside a symbol (box around the point): its own, then right, left,
// below and above the symbol.
std::vector<std::pair<int, int>> BesideOffsets(const Label& l, const PxBox& symbol);

// Places the labels of the sample's levels. In rank order, each takes the first of its text
// offsets at which neither its text nor its symbol meets what the labels before it put in a view
// it shows in (its layer on at the view's level, its mask one of the view's rows), with a pixel
// to spare: a flat view at each level in use, at the level's scale, and a bird's-eye view at
// each, which shows the labels of three mask levels in parts of the screen that are drawn larger
// than the flat view the nearer they come: the next level's labels (the near row) in the near
// two thirds, about 1.8 times as large or more, the level's own (the flat row) in the near four
// fifths, 1.3 times or more, and the level before's (the far row) anywhere up to the horizon,
// where they shrink to half and less. Two labels meet in a bird's-eye view
// where they meet at the scale of a part that shows both. The map turns with the car (heading
// up, and every bird's-eye view) while texts and symbols stay upright, so two labels meet in a
// view when they would at some heading. A label that meets something at all its
// offsets keeps the one meeting it in the fewest views and leaves them (a bird's-eye view it
// leaves by all three rows, which show it anywhere up to the horizon, and so the flat views of
// the level, the next and the one before too); a bird's-eye view where it meets others only in
// the far part it keeps.
void ArrangeLabels(std::vector<PendingLabel>& labels);

// Splits a polyline into pieces that each fit well inside one cell's reach: long segments are
// subdivided, and a piece ends once its box would grow beyond half a cell. Pieces share their
// end points so the drawn line stays continuous.
std::vector<std::vector<MapPt>> Pieces(const std::vector<MapPt>& line, std::int32_t cell);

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
inline const RoadLayer kRoadLayers[] = {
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

inline const CoverLayer kCoverLayers[kCoverKinds] = {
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
inline const RoadLayer kOverviewLayers[] = {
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

bool IsExpressway(RoadType t);

bool IsTownRoad(RoadType t);

std::vector<MapPt> LinkLine(const NetModel& m, const NetLink& l);

// ---------------------------------------------------------------------------------------------
// The stage

class Stage {
public:
    Stage(const DeviceLayout& layout, const NetModel& model, bool sample);

    DrawingSummary Run();

private:
    LayerBuilder BaseLayer(int kind) const;
    // A base layer of the sample with cells of another size (same origin): dense layers take
    // small cells, so that a street-level view reads few records; layers seen from far take big
    // ones, so that a wide view needs no more cells than a layer's cache holds.
    LayerBuilder SizedLayer(int kind, std::int32_t cell) const;
    static Box NationalBox();
    static LayerBuilder NationalLayer(int kind);

    void Write(const std::string& name, const LayerBuilder& b);

    void WriteRaw(const std::string& rel, const std::vector<std::uint8_t>& bytes);

    // Adds a polygon or line record to every cell it reaches into (LayerBuilder::AddSpread).
    static void AddPoly(LayerBuilder& b, const std::vector<MapPt>& pts);

    static void AddLabel(LayerBuilder& b, const Label& l);

    std::vector<MapPt> KmLine(const KmRing& ring) const;

    // The sample region's south-west corner (sheet column 20, row 52) in network units.
    static constexpr std::int32_t kRegionNetX = 45720000, kRegionNetY = 13470000;

    MapPt Km(double east, double north) const;

    static std::vector<MapPt> Ring(MapPt c, std::int32_t rx, std::int32_t ry, int n);

    // Town-street raster: 1000-unit squares that hold a town road's midpoint.
    std::set<std::pair<std::int32_t, std::int32_t>> BuiltUpSquares() const;

    // The sample's land cover under everything else: one layer per kind of cover, in big cells
    // (the wide views see the whole region).
    void LandCoverLayers();

    std::vector<std::string> Areas();

    // The links of one layer joined into lines: a line goes on through every node where exactly
    // two links of its layer and name meet, so that a road is drawn in long strokes (each stroke's
    // casing would otherwise cut across the road where the next one begins).
    std::vector<std::vector<MapPt>> Strokes(int layer) const;

    std::vector<std::string> Roads();

    std::vector<std::string> Labels();

    // A label whose text is centred on its point (the map writes a text from its top-left corner;
    // a syllable is about 12 pixels wide and 14 high).
    static Label Centred(MapPt at, const std::u16string& text, std::uint16_t mask, std::uint8_t box = 0);

    // The names of the arterials, national and provincial roads: at the middle of a link, at
    // most one every 1.8 km of a road and never within 450 m of another road's name; at a
    // district's width (levels 7 and 8) only some of them, one every 5 km of a road and 1.5 km
    // apart.
    void RoadNames(std::vector<PendingLabel>& out, int layer) const;

    // Water, parks, hills and villages by name.
    void AreaNames(std::vector<PendingLabel>& out, int layer) const;

    static PendingLabel CentredLabel(const Label& l, int layer, int rank);

    // The number of a symbol-with-text record: the information bar opens the point-of-interest
    // record of that number. The sample's service areas and tunnels are places of its table,
    // whose records are numbered from 1 in table order; elsewhere the facility value or the
    // link's index.
    std::uint32_t SymbolTextNumber(const NetLink& l, std::size_t link) const;

    static void AddSymbol(LayerBuilder& b, MapPt at, std::uint8_t symbol);

    // The skin's shield plates (map symbols 8 and 9) and where a plate lies around its point.
    static constexpr std::uint8_t kRoadPlate = 8, kExpresswayPlate = 9;
    static constexpr PxBox kPlateBox{-8, -8, 20, 8};

    // The road-number shields of layers first..first + 4 (national, national 100 and up,
    // expressway, expressway 100 and up, and the top layer of the widest views): one per road
    // number and 6000-unit square, the top layer once per number. A shield stays on its road.
    void Shields(std::vector<PendingLabel>& out, int first) const;

    // Stored x offset of a facility or guide point: the smallest value v with
    // trunc(v * 0.8333333333333334) equal to the point-file offset.
    static std::uint16_t StoredX(std::int32_t pfOffset);

    struct GridSpot {
        int cell;
        std::uint16_t x, y; // stored offsets
        MapPt map;
    };

    // The national-grid cell and offsets of a network point; false outside the grid or in cell 0
    // (the facility reader treats cell 0 as empty).
    static bool Spot(NetPoint p, GridSpot& out);

    void Facilities();

    void TrafficLinks();

    // Lines joined where one ends at the point where another begins (each start used once).
    static std::vector<std::vector<MapPt>> JoinEndToEnd(std::vector<std::vector<MapPt>> lines);

    // A traffic link's record in every cell it reaches into (LayerBuilder::AddSpread).
    static void AddTrafficRecord(LayerBuilder& b, const std::vector<MapPt>& pts, std::uint16_t index);
    // Its record for a cell origin. Side-offset directions: the right-hand normal of the travel
    // direction, 125 = one unit; the last pair points back to the road for the end tail.
    static ByteSink TrafficRecord(const std::vector<MapPt>& pts, MapPt o, std::uint16_t index);

    void GuidePoints();

    // ---------------------------------------------------------------------------------------
    // Drawing configuration

    static std::vector<std::uint8_t> ColourTable(bool night, bool grey);

    // widths, when given, is the pen width at each level; otherwise roads widen from `width` as
    // the map zooms in past level 8.
    static void ParaRecord(ByteSink& s, const std::string& name, int firstLevel, int colour, int outline,
                           int width, bool polygon, int lastLevel = 15, const int* widths = nullptr);

    void Configuration(const std::vector<std::string>& areas, const std::vector<std::string>& lines,
                       const std::vector<std::string>& labels, const std::vector<std::string>& shields);

    const DeviceLayout& m_layout;
    const NetModel& m_model;
    bool m_sample;
    Box m_extent;
    std::int32_t m_ox = 0, m_oy = 0;
    int m_columns = 1, m_rows = 1;
    Box m_mapBox;
    std::vector<std::string> m_shieldNames;   // the shield layers Labels() writes
    std::vector<PendingLabel> m_placedLabels; // the sample's base-map labels as placed
    DrawingSummary m_summary;
};

} // namespace mkdev::drawing
