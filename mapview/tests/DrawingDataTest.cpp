// The sample device's drawing data, read back with the map display's own layer reader: every
// layer reopens with the header it was written with, the roads are those of the network, and
// the facility and guide-point files keep the rules their readers rely on.
#include "base/Coords.h"
#include "mapview/LayerRecords.h"
#include "mapview/MapLayerFile.h"
#include "platform/base/Text.h"
#include "platform/files/tests/TempRoot.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/DrawingStage.h"
#include "tools/mkdevice/DrawingStageParts.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace {

const char16_t* kMapData = u"\\Storage Card\\MapData";

struct Decoded {
    MapLayerHeader header;
    std::vector<LayerRecord> records;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells; // offset, block size
    std::map<std::uint32_t, std::vector<LayerRecord>> byCell;   // the records of each cell
    bool truncated = false;

    // The cell of a tiled layer that holds a map point (the one the map reads for a view of it),
    // -1 outside the grid.
    std::int64_t CellAt(double x, double y) const {
        const double c = std::floor((x - header.originX) / header.cellWidth),
                     r = std::floor((y - header.originY) / header.cellHeight);
        if (c < 0 || r < 0 || c >= header.columns || r >= header.rows) return -1;
        return static_cast<std::int64_t>(c) * header.rows + static_cast<std::int64_t>(r);
    }
    const std::vector<LayerRecord>& InCell(std::int64_t cell) const {
        static const std::vector<LayerRecord> none;
        const auto it = cell < 0 ? byCell.end() : byCell.find(static_cast<std::uint32_t>(cell));
        return it == byCell.end() ? none : it->second;
    }
};

Decoded ReadLayer(const std::string& name) {
    Decoded d;
    CMapLayerFile layer;
    const std::u16string wide = Utf8ToUtf16(name);
    EXPECT_EQ(layer.Open(kMapData, wide.c_str()), 1) << name;
    d.header = layer.GetHeader();
    const std::uint32_t count = d.header.IsTiled() ? static_cast<std::uint32_t>(d.header.CellCount()) : 1;
    for (std::uint32_t c = 0; c < count; ++c) {
        if (d.header.IsTiled() && layer.GetCellOffset(c) == 0) continue;
        EXPECT_EQ(layer.LoadCell(static_cast<std::int32_t>(c)), 1);
        d.cells.push_back({layer.GetCellOffset(c), layer.GetBlockSize()});
        std::int32_t ox = 0, oy = 0;
        layer.GetCellOrigin(static_cast<std::int32_t>(c), ox, oy);
        CLayerRecordReader reader(d.header.kind, d.header.IsTiled(), layer.GetBlock(), layer.GetBlockSize(),
                                  ox, oy);
        LayerRecord r;
        while (reader.Next(r)) {
            d.records.push_back(r);
            d.byCell[c].push_back(r);
        }
        d.truncated = d.truncated || reader.Truncated();
    }
    return d;
}

struct Extent {
    std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    void Add(std::int32_t x, std::int32_t y) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x),
        maxY = std::max(maxY, y);
    }
};

Extent ExtentOf(const std::vector<LayerRecord>& records) {
    Extent e;
    for (const LayerRecord& r : records) {
        if (r.points.empty()) e.Add(r.at.x, r.at.y);
        for (const LayerPoint& p : r.points) e.Add(p.x, p.y);
    }
    return e;
}

std::pair<std::int32_t, std::int32_t> MapOf(mkdev::NetPoint p) {
    std::int32_t x = 0, y = 0;
    NetToMapCoord(p.x, p.y, x, y);
    return {x, y};
}

class DrawingData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new TempRoot();
        s_model = new mkdev::NetModel(mkdev::BuildSampleRegion());
        s_summary = new mkdev::DrawingSummary(
            mkdev::BuildDrawingStage(mkdev::DeviceLayout(s_root->Path()), *s_model, true));
    }
    static void TearDownTestSuite() {
        delete s_summary;
        delete s_model;
        delete s_root;
    }
    void SetUp() override { DeviceRoot::SetRoot(s_root->Path()); }

    static std::string File(const std::string& rel) { return s_root->Read("Storage Card/MapData/" + rel); }
    // The six land-cover layers of one set ("" the wide views', "_D" the street levels').
    void CheckLandCover(const std::string& suffix);

    static TempRoot* s_root;
    static mkdev::NetModel* s_model;
    static mkdev::DrawingSummary* s_summary;
};

TempRoot* DrawingData::s_root = nullptr;
mkdev::NetModel* DrawingData::s_model = nullptr;
mkdev::DrawingSummary* DrawingData::s_summary = nullptr;

} // namespace

// A record of a line or an area goes into every cell the map reads for a view that overlaps its
// box: a grid of 3 x 2 cells of 100 x 100 from (1000, 2000), cell index column x 2 + row.
TEST(LayerCells, ARecordIsFiledInEveryCellItsBoxReaches) {
    using mkdev::drawing::Box;
    using mkdev::drawing::LayerBuilder;
    const LayerBuilder grid(2, 3, 2, 100, 100, 1000, 2000);
    const struct {
        Box box;
        std::vector<int> cells;
    } cases[] = {
        {{1010, 2010, 1090, 2090}, {0}},                // inside cell 0
        {{1050, 2050, 1150, 2050}, {0, 2}},             // across the border of columns 0 and 1
        {{1050, 2050, 1250, 2150}, {0, 1, 2, 3, 4, 5}}, // over all six
        {{1050, 2050, 1100, 2100}, {0, 1, 2, 3}},       // ending on the corner of four cells
        {{900, 1900, 1020, 2020}, {0}},                 // starting south-west of the grid
        {{1250, 2150, 1400, 2300}, {5}},                // running out past its north-east corner
        {{700, 2000, 900, 2100}, {}},                   // wholly west of it
        {{1000, 2200, 1100, 2300}, {}},                 // wholly north of it
    };
    for (const auto& c : cases) {
        const Box& b = c.box;
        EXPECT_EQ(grid.CellsOf(b), c.cells) << b.minX << "," << b.minY << " - " << b.maxX << "," << b.maxY;
    }
    // Each copy counts from its own cell's origin; a copy whose offsets a 16-bit field cannot hold
    // is refused, not wrapped.
    LayerBuilder wide(2, 2, 1, 30000, 30000, 0, 0);
    std::vector<mkdev::drawing::MapPt> origins;
    wide.AddSpread(Box{100, 100, 30100, 200}, [&](mkdev::drawing::MapPt o) {
        origins.push_back(o);
        return mkdev::ByteSink();
    });
    ASSERT_EQ(origins.size(), 2u);
    EXPECT_EQ(origins[1].x, 30000);
    EXPECT_THROW(
        wide.AddSpread(Box{100, 100, 40000, 200}, [](mkdev::drawing::MapPt) { return mkdev::ByteSink(); }),
        std::runtime_error);
}

TEST_F(DrawingData, EveryLayerReopensWithItsHeaderAndDataExtent) {
    std::set<std::string> names;
    for (const mkdev::WrittenLayer& w : s_summary->layers) names.insert(w.name);
    for (const char* expected : {"MAP\\WATER.MDC",
                                 "MAP\\PARK.MDC",
                                 "MAP\\BLOCK.MDC",
                                 "MAP\\ROAD_HIGHWAY.MDC",
                                 "MAP\\ROAD_STREET.MDC",
                                 "MAP\\SYMBOL.MDC",
                                 "MAP\\LANDMARK.MDC",
                                 "MAP\\TOWN.MDC",
                                 "MAP\\SYMBOLTEXT.MDC",
                                 "POINT\\GOVERNROADNUM.MDC",
                                 "POINT\\GOVERNROADNUM456.MDC",
                                 "POINT\\HIGHWAYROADNUM.MDC",
                                 "POINT\\HIGHWAYROADNUM456.MDC",
                                 "POINT\\TOPROADNUM.MDC",
                                 "NEIGH\\HOSP.MDC",
                                 "NEIGH\\SUBWAY.MDC",
                                 "NEIGH\\POI_CAR.MDC",
                                 "DARC\\DARC_HIGHWAY.MDC",
                                 "DARC\\DARC_NATIONAL.MDC",
                                 "DARC\\DARC_ETC2.MDC",
                                 "DARC\\DARC_ETC4.MDC",
                                 "POINT\\newGuidePoint.MDC"})
        EXPECT_TRUE(names.count(expected)) << expected;

    std::set<int> kinds;
    for (const mkdev::WrittenLayer& w : s_summary->layers) {
        SCOPED_TRACE(w.name);
        const Decoded d = ReadLayer(w.name);
        EXPECT_EQ(d.header.tiled == 1, w.tiled);
        EXPECT_EQ(d.header.minX, w.minX);
        EXPECT_EQ(d.header.maxY, w.maxY);
        EXPECT_FALSE(d.truncated);
        if (w.name == "POINT\\newGuidePoint.MDC") continue; // its own record layout, below
        kinds.insert(d.header.kind);
        EXPECT_EQ(static_cast<long>(d.records.size()), w.records);
        if (d.records.empty()) continue;
        const Extent e = ExtentOf(d.records);
        if (w.name.rfind("NEIGH\\", 0) == 0) {
            // The facility files are national files: their box is the national grid of 48 x 66
            // cells of 12,000 x 10,000 map units, and their facilities lie inside it.
            EXPECT_EQ(d.header.minX, 0);
            EXPECT_EQ(d.header.minY, 0);
            EXPECT_EQ(d.header.maxX, 48 * 12000 - 1);
            EXPECT_EQ(d.header.maxY, 66 * 10000 - 1);
            EXPECT_TRUE(e.minX >= 0 && e.minY >= 0 && e.maxX < 48 * 12000 && e.maxY < 66 * 10000);
        } else {
            // The header box is the data's real extent.
            EXPECT_EQ(d.header.minX, e.minX);
            EXPECT_EQ(d.header.minY, e.minY);
            EXPECT_EQ(d.header.maxX, e.maxX);
            EXPECT_EQ(d.header.maxY, e.maxY);
        }
        for (const LayerRecord& r : d.records) {
            // Texts end inside their field: at most 20 bytes of CP949 (10 syllables).
            EXPECT_LE(r.text.size(), 20u);
            EXPECT_LE(r.text2.size(), 20u);
            if (r.points.empty()) continue;
            // Record boxes bound their points; runs index them.
            for (const LayerPoint& p : r.points) {
                EXPECT_TRUE(p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY);
            }
            if (r.kind == layerkind::kEdgeRunArea) {
                EXPECT_EQ(r.runs.size(), 2u);
            }
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 13}));
}

TEST_F(DrawingData, RoadLayersCarryEveryLinkOfTheNetwork) {
    std::set<std::pair<std::int32_t, std::int32_t>> highway, street;
    for (const LayerRecord& r : ReadLayer("MAP\\ROAD_HIGHWAY.MDC").records)
        for (const LayerPoint& p : r.points) highway.insert({p.x, p.y});
    for (const LayerRecord& r : ReadLayer("MAP\\ROAD_STREET.MDC").records)
        for (const LayerPoint& p : r.points) street.insert({p.x, p.y});
    int expressways = 0, streets = 0;
    for (const mkdev::NetLink& l : s_model->Links()) {
        const auto a = MapOf(s_model->NodePoint(l.a)), b = MapOf(s_model->NodePoint(l.b));
        if (l.type == mkdev::RoadType::Expressway || l.type == mkdev::RoadType::ExpresswayTunnel) {
            ++expressways;
            EXPECT_TRUE(highway.count(a) && highway.count(b))
                << "expressway link " << &l - &s_model->Links()[0];
        } else if (l.type == mkdev::RoadType::TownStreet) {
            ++streets;
            EXPECT_TRUE(street.count(a) && street.count(b));
        }
    }
    EXPECT_GT(expressways, 10);
    EXPECT_GT(streets, 10);
}

namespace {

// The distance from a point to a segment, in map units.
double SegmentDistance(const LayerPoint& a, const LayerPoint& b, double x, double y) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

} // namespace

// The map reads only the cells a view overlaps: every point of every drawn line, and of every
// area's outline, lies on a record of the cell that holds it, so a view of it draws it, wherever
// the line or the area begins (points every eighth of a cell along each segment, both ends too).
TEST_F(DrawingData, EveryCellAViewReadsHoldsWhatIsDrawnAcrossIt) {
    int layers = 0;
    for (const mkdev::WrittenLayer& w : s_summary->layers) {
        const Decoded d = ReadLayer(w.name);
        const int kind = d.header.kind;
        if (!d.header.IsTiled() || (kind != 2 && kind != 3 && kind != 5 && kind != 7 && kind != 8)) continue;
        SCOPED_TRACE(w.name);
        ++layers;
        const double step = std::min(d.header.cellWidth, d.header.cellHeight) / 8.0;
        // Each cell's segments by the squares of a step's side their boxes reach into.
        using Segment = std::pair<LayerPoint, LayerPoint>;
        std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::vector<Segment>> squares;
        const auto square = [&](double v) { return static_cast<std::int64_t>(std::floor(v / step)); };
        const auto segments = [](const LayerRecord& r, auto&& each) {
            const bool ring = r.kind == 3 || r.kind == 7;
            for (std::size_t i = 0; i + (ring ? 0 : 1) < r.points.size(); ++i)
                each(r.points[i], r.points[(i + 1) % r.points.size()]);
        };
        for (const auto& [cell, records] : d.byCell)
            for (const LayerRecord& r : records)
                segments(r, [&](const LayerPoint& a, const LayerPoint& b) {
                    for (std::int64_t sx = square(std::min(a.x, b.x) - 1);
                         sx <= square(std::max(a.x, b.x) + 1); ++sx)
                        for (std::int64_t sy = square(std::min(a.y, b.y) - 1);
                             sy <= square(std::max(a.y, b.y) + 1); ++sy)
                            squares[{cell, sx, sy}].push_back({a, b});
                });
        std::set<std::vector<std::pair<std::int32_t, std::int32_t>>> seen;
        long points = 0;
        for (const LayerRecord& r : d.records) {
            std::vector<std::pair<std::int32_t, std::int32_t>> shape;
            for (const LayerPoint& p : r.points) shape.push_back({p.x, p.y});
            if (!seen.insert(shape).second) continue; // the same record filed in another cell
            segments(r, [&](const LayerPoint& a, const LayerPoint& b) {
                const int n = 1 + static_cast<int>(std::hypot(double(b.x) - a.x, double(b.y) - a.y) / step);
                for (int k = 0; k <= n; ++k) {
                    const double x = a.x + (double(b.x) - a.x) * k / n, y = a.y + (double(b.y) - a.y) * k / n;
                    const std::int64_t cell = d.CellAt(x, y);
                    if (cell < 0) continue;
                    ++points;
                    bool drawn = false;
                    const auto it = squares.find({cell, square(x), square(y)});
                    if (it != squares.end())
                        for (const Segment& o : it->second)
                            if ((drawn = SegmentDistance(o.first, o.second, x, y) <= 1.0)) break;
                    if (!drawn) {
                        ADD_FAILURE()
                            << "the point " << x << "," << y << " is on no record of its cell " << cell;
                        return;
                    }
                }
            });
            if (HasFailure()) return;
        }
        EXPECT_GT(points, 0);
    }
    // The roads and their overviews, the land cover, parks and blocks, the traffic links.
    EXPECT_GE(layers, 20);
}

TEST_F(DrawingData, TrafficLinksUseTheNetworksLinkIndices) {
    const struct {
        const char* name;
        std::set<mkdev::RoadType> types;
    } layers[] = {
        {"DARC\\DARC_HIGHWAY.MDC", {mkdev::RoadType::Expressway, mkdev::RoadType::ExpresswayTunnel}},
        {"DARC\\DARC_NATIONAL.MDC", {mkdev::RoadType::NationalRoad}},
        {"DARC\\DARC_ETC2.MDC", {mkdev::RoadType::ProvincialRoad}},
        {"DARC\\DARC_ETC4.MDC", {mkdev::RoadType::TownMain}},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.name);
        // The broadcast indices the network gives each direction of the layer's roads.
        std::set<std::size_t> expected;
        for (const mkdev::NetLink& l : s_model->Links()) {
            if (!layer.types.count(l.type)) continue;
            for (std::uint16_t index : {l.broadcastForward, l.broadcastBackward})
                if (index != 0xFFFF) expected.insert(index);
        }
        EXPECT_FALSE(expected.empty());
        const Decoded d = ReadLayer(layer.name);
        EXPECT_EQ(d.header.kind, 8);
        std::set<std::size_t> seen;
        for (const LayerRecord& r : d.records) {
            EXPECT_TRUE(expected.count(r.linkIndex)) << r.linkIndex;
            ASSERT_GE(r.points.size(), 2u);
            ASSERT_EQ(r.directions.size(), r.points.size() + 1);
            for (auto [dx, dy] : r.directions) EXPECT_LE(dx * dx + dy * dy, 126 * 126);
            seen.insert(r.linkIndex);
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(DrawingData, FacilityFilesKeepTheirReadersRules) {
    const std::set<int> namedBrands = {31, 44, 45, 46, 47, 48, 69};
    const char* files[] = {"HOSP",      "PHARM",     "LPG",      "OIL",         "SERVICE",  "PARKING",
                           "BANK",      "HOTEL",     "FASTFOOD", "SUBWAY",      "POI_BANK", "POI_REST",
                           "POI_HOTEL", "POI_SPORT", "POI_HOSP", "POI_CULTURE", "POI_CAR"};
    long total = 0;
    std::set<int> brands;
    for (const char* f : files) {
        const std::string name = std::string("NEIGH\\") + f + ".MDC";
        SCOPED_TRACE(name);
        const std::string bytes = File(std::string("NEIGH/") + f + ".MDC");
        const Decoded d = ReadLayer(name);
        EXPECT_EQ(d.header.columns, 48);
        EXPECT_EQ(d.header.rows, 66);
        EXPECT_EQ(d.header.cellWidth, 12000u);
        EXPECT_EQ(d.header.cellHeight, 10000u);
        EXPECT_EQ(d.header.originX, 0u);
        EXPECT_EQ(d.header.originY, 0u);
        EXPECT_TRUE(d.header.kind == 4 || d.header.kind == 1);
        const std::uint32_t recordSize = d.header.kind == 4 ? 8 : 32;
        // The table read raw: nothing in cell 0, no offset twice.
        std::set<std::uint32_t> offsets;
        for (int c = 0; c < 3168; ++c) {
            std::uint32_t o = 0;
            std::memcpy(&o, bytes.data() + 50 + 4 * c, 4);
            if (c == 0) {
                EXPECT_EQ(o, 0u);
            }
            if (o) {
                EXPECT_TRUE(offsets.insert(o).second) << "cell " << c;
            }
        }
        ASSERT_FALSE(d.cells.empty());
        for (auto [offset, size] : d.cells) EXPECT_EQ(size % recordSize, 0u) << "offset " << offset;
        for (const LayerRecord& r : d.records) {
            ++total;
            if (d.header.kind == 4) {
                if (std::string(f) == "OIL" || std::string(f) == "PARKING") {
                    EXPECT_TRUE(namedBrands.count(r.symbol));
                    brands.insert(r.symbol);
                }
            } else {
                EXPECT_FALSE(r.text.empty());
                // Hospital and pharmacy names may run to 20 bytes: the reader keeps a name that
                // cannot take its word.
                EXPECT_LE(r.text.size(), 20u);
            }
        }
    }
    EXPECT_EQ(total, s_summary->facilities);
    // Every brand that the search names itself is there, so each of its names shows up.
    EXPECT_EQ(brands, namedBrands);
}

TEST_F(DrawingData, GuidePointsFollowTheRoads) {
    const std::string bytes = File("POINT/newGuidePoint.MDC");
    std::uint32_t sizeWord = 0;
    std::memcpy(&sizeWord, bytes.data() + 6, 4);
    EXPECT_EQ(sizeWord, bytes.size());
    const Decoded d = ReadLayer("POINT\\newGuidePoint.MDC");
    EXPECT_EQ(d.header.CellCount(), 3168u);
    EXPECT_EQ(d.header.rows, 66);
    long points = 0;
    for (auto [offset, size] : d.cells) {
        EXPECT_EQ(size % 32, 0u);
        for (std::uint32_t at = offset; at + 32 <= offset + size; at += 32) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
            ++points;
            EXPECT_GE(p[1], 1);
            EXPECT_GT(p[2], 0); // a speed limit
            EXPECT_LT(p[3] | (p[4] << 8), 360);
        }
    }
    EXPECT_EQ(points, s_summary->guidePoints);
    EXPECT_GT(points, 10);
}

TEST_F(DrawingData, ConfigurationListsTheLayersAndScalesTheLevels) {
    const std::string para = File("Color/para.bin");
    ASSERT_EQ(para.size() % 320, 0u);
    EXPECT_EQ(para, File("Gray/para.bin"));
    std::vector<std::string> listed;
    for (std::size_t at = 0; at < para.size(); at += 320)
        listed.push_back(para.substr(at, para.find('\0', at) - at));
    // Drawing order: land cover, the other areas, lines, labels, shields.
    ASSERT_GE(listed.size(), 31u);
    EXPECT_EQ(listed[0], "MAP\\LAND_FIELD.MDC");
    EXPECT_EQ(listed[6], "MAP\\LAND_FIELD_D.MDC");
    EXPECT_EQ(listed[12], "MAP\\WATER.MDC");
    EXPECT_EQ(listed[14], "MAP\\BLOCK.MDC");
    EXPECT_EQ(listed.back(), "POINT\\TOPROADNUM.MDC");
    std::vector<int> order;
    for (const std::string& n : listed) {
        const Decoded d = ReadLayer(n);
        const int k = d.header.kind;
        order.push_back(k == 3 || k == 7 ? 0 : k == 2 || k == 5 ? 1 : n.rfind("POINT\\", 0) == 0 ? 3 : 2);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // A layer missing from para.bin would never be drawn: every base and shield layer is listed.
    for (const mkdev::WrittenLayer& w : s_summary->layers) {
        const bool drawn = w.name.rfind("MAP\\", 0) == 0 ||
                           (w.name.rfind("POINT\\", 0) == 0 && w.name != "POINT\\newGuidePoint.MDC");
        if (drawn) {
            EXPECT_EQ(std::count(listed.begin(), listed.end(), w.name), 1) << w.name;
        }
    }

    EXPECT_EQ(File("Color/color.bin").size(), 64u);
    EXPECT_EQ(File("Gray/color.bin").size(), 64u);
    EXPECT_EQ(File(std::string("Color/Color_") + mkdev::kDaySchemeName + ".bin").size(), 144u);
    EXPECT_EQ(File(std::string("Color/Color_") + mkdev::kNightSchemeName + ".bin").size(), 144u);
    // The day scheme's colour table is color.bin's.
    EXPECT_EQ(File(std::string("Color/Color_") + mkdev::kDaySchemeName + ".bin").substr(0, 64),
              File("Color/color.bin"));
    EXPECT_EQ(File("line.bin").size(), 32u);

    // Level 1 spans the map box that the window builds from every layer the shell opens (the
    // national grid of the facility files); the levels step down from it. The levels in use are
    // those the scale bar has a picture of its own for (the bar maps levels 1 and 2 to its first
    // picture, 4 and 5 to its third, 12 and up to its first): 2, 3, 4 and 6 to 11, and each spans
    // across the screen's 240 pixels eight times the distance its picture labels (20 km at level
    // 2, then 10 km, 5 km, 2 km, 1 km, 500, 200, 100 and 50 m), so that the bar's 30 pixels
    // measure it: v(L-1) / v(0) of the box's width, a map unit along x 0.27654 m (a network
    // unit) over 0.26667 (map units a network unit: 480000 x 4.6296e-7 x 1.2), 1.03702 m.
    std::int32_t minX = INT32_MAX, maxX = INT32_MIN;
    for (const mkdev::WrittenLayer& w : s_summary->layers) {
        if (w.name == "POINT\\newGuidePoint.MDC") continue;
        minX = std::min(minX, w.minX);
        maxX = std::max(maxX, w.maxX);
    }
    EXPECT_EQ(maxX - minX, 48 * 12000 - 1);
    const std::string level = File("level.bin");
    ASSERT_EQ(level.size(), 192u);
    const std::map<int, double> metres = {{2, 160000}, {3, 80000}, {4, 40000}, {6, 16000}, {7, 8000},
                                          {8, 4000},   {9, 1600},  {10, 800},  {11, 400}};
    const double metresPerUnit = 0.27654 / (480000.0 * 4.6296296296296297e-7 * 1.2);
    std::uint32_t previous = UINT32_MAX, base = 0;
    for (int j = 0; j < 16; ++j) {
        std::uint32_t v = 0;
        std::memcpy(&v, level.data() + 12 * j + 4, 4);
        const int lvl = j + 1;
        EXPECT_EQ(level[12 * j], metres.count(lvl) ? 1 : 0) << "level " << lvl;
        EXPECT_LE(v, previous) << "level " << lvl;
        EXPECT_GT(v, 0u) << "level " << lvl;
        previous = v;
        if (j == 0) {
            base = v;
            EXPECT_EQ(v, static_cast<std::uint32_t>(maxX - minX));
        }
        if (metres.count(lvl)) {
            const double across = static_cast<double>(v) / base * (maxX - minX) * metresPerUnit;
            EXPECT_NEAR(across, metres.at(lvl), 2.0) << "level " << lvl;
        }
    }
}

namespace {

// Even-odd rule: whether a ray from the point to the east crosses the ring an odd number of times.
bool InRing(const std::vector<LayerPoint>& ring, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
    }
    return in;
}

} // namespace

// The land cover tiles the region, the wide views' and the street levels' alike: every point of
// it lies in a patch of exactly one kind among the records of the cells holding it, which are
// what the map reads for a view of it (no gap shows the bare background, no two kinds lie on one
// another); the city's centre is built up, and woods, hills, paddies and fields all have their
// share of the countryside.
TEST_F(DrawingData, LandCoverTilesTheRegion) {
    for (const std::string suffix : {"", "_D"}) CheckLandCover(suffix);
}

void DrawingData::CheckLandCover(const std::string& suffix) {
    const std::string names[] = {"MAP\\LAND_FIELD", "MAP\\LAND_PADDY", "MAP\\LAND_FOREST",
                                 "MAP\\LAND_HILL",  "MAP\\LAND_TOWN",  "MAP\\LAND_CENTRE"};
    SCOPED_TRACE("layers " + names[0] + suffix + ".MDC ...");
    std::vector<Decoded> kinds;
    for (const std::string& base : names) {
        const std::string n = base + suffix + ".MDC";
        kinds.push_back(ReadLayer(n));
        EXPECT_EQ(kinds.back().header.kind, 3) << n;
        EXPECT_FALSE(kinds.back().truncated) << n;
    }
    // The region, 30 x 28 km from its south-west corner, in map units through the network's
    // units (0.27654 m and 0.30879 m a network unit east and north), probed every 370 m from
    // 125 m inside its edges (a probe exactly on a patch's edge, which would lie in two or none, is
    // not to be expected).
    const auto [x0, y0] = MapOf({45720000, 13470000});
    const auto [x1, y1] = MapOf({45720000 + static_cast<std::int32_t>(30000 / 0.27654),
                                 13470000 + static_cast<std::int32_t>(28000 / 0.30879)});
    std::vector<int> share(std::size(names), 0);
    int probes = 0;
    for (double fy = 0.0045; fy < 1.0; fy += 0.0132)
        for (double fx = 0.0042; fx < 1.0; fx += 0.0123) {
            const double x = x0 + fx * (x1 - x0), y = y0 + fy * (y1 - y0);
            // What the map reads for a view of the point: the cell holding it, in each layer.
            int kind = -1, found = 0;
            for (std::size_t k = 0; k < kinds.size(); ++k)
                for (const LayerRecord& r : kinds[k].InCell(kinds[k].CellAt(x, y)))
                    if (InRing(r.points, x, y)) ++found, kind = static_cast<int>(k);
            ++probes;
            ASSERT_EQ(found, 1) << "at " << x << "," << y;
            ++share[static_cast<std::size_t>(kind)];
        }
    for (std::size_t k = 0; k < share.size(); ++k) {
        EXPECT_GT(share[k], probes / 100) << names[k];
        EXPECT_LT(share[k], probes * 6 / 10) << names[k];
    }
    // 가람시청 (12.1 km east, 11.2 north) stands on built-up land.
    const auto [hx, hy] = MapOf({45720000 + static_cast<std::int32_t>(12100 / 0.27654),
                                 13470000 + static_cast<std::int32_t>(11200 / 0.30879)});
    int builtUp = 0;
    for (std::size_t k = 4; k < kinds.size(); ++k)
        for (const LayerRecord& r : kinds[k].InCell(kinds[k].CellAt(hx, hy)))
            builtUp += InRing(r.points, hx, hy) ? 1 : 0;
    EXPECT_EQ(builtUp, 1);
}
