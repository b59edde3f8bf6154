// The sample device's broadcast road tables, read back byte by byte and through TrafficRoadDB:
// every section names a link of the broadcast link table, its map move lands on its road, and
// the tree is the one the traffic pages browse.
#include "base/Coords.h"
#include "broadcast/Traffic.h"
#include "broadcastpages/DARCTraffic.h"
#include "broadcastpages/TrafficRoadDB.h"
#include "mapview/CodeRecord.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/tests/TempRoot.h"
#include "tools/mkdevice/BroadcastStage.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/TrafficRoadTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

std::uint32_t U32(const std::string& f, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(f.at(at))) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f.at(at + 1))) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f.at(at + 2))) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f.at(at + 3))) << 24;
}
// Reads two little-endian bytes as a signed value: the bytes FF FF give -1, the bytes B1 04 give
// 1201.
std::int16_t I16(const std::string& f, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(f.at(at)) |
                                     static_cast<unsigned char>(f.at(at + 1)) << 8);
}

// Metres from a network point to a segment, 0.27654 m per x unit and 0.30879 m per y unit.
double SegmentMetres(double px, double py, mkdev::NetPoint a, mkdev::NetPoint b) {
    // Both ends and the point are scaled to metres before projecting, because x and y units differ
    // in length and a projection taken in raw units would pick a different nearest point.
    const double ax = a.x * 0.27654, ay = a.y * 0.30879, bx = b.x * 0.27654, by = b.y * 0.30879;
    const double x = px * 0.27654, y = py * 0.30879;
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    // A zero-length segment gives t = 0, so the distance is taken to a. The clamp keeps the foot
    // on the segment: with a at (0,0), b at (10,0) and the point at (20,0), t is 2, clamps to 1,
    // and the distance is 10 × 0.27654 = 2.7654 m.
    double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The position the program moves the map to: the sheet code's corner B with x times 1.2 in
// single precision, plus the offsets; then network coordinates.
bool MapMove(std::int16_t code, std::int16_t x, std::int16_t y, std::int32_t& netX, std::int32_t& netY) {
    char text[16];
    // The code is written with two leading zeros, so 1201 becomes "001201"; a code that
    // SheetCodeToRect rejects makes MapMove return false.
    std::snprintf(text, sizeof text, "00%d", static_cast<int>(code));
    POINT a{}, b{};
    if (!SheetCodeToRect(text, a, b)) return false;
    // The product is taken in float and truncated toward zero before the offset is added; b.x =
    // 1000 gives 1200, plus x.
    MapToNetCoord(static_cast<std::int32_t>(static_cast<float>(b.x) * 1.2f) + x, b.y + y, netX, netY);
    return true;
}

// The sample region, its link ids and both table files are built once for the whole suite and
// shared through s; only the traffic singletons are rebuilt for each test.
class SampleRoadTables : public ::testing::Test {
protected:
    // The steps must run in this order: the broadcast files are written from the same ids the road
    // tables refer to, and the finished road file is read back into s->file so the tests can parse
    // its raw bytes.
    static void SetUpTestSuite() {
        s = new Shared;
        mkdev::DeviceLayout layout(s->root.Path());
        std::filesystem::create_directories(layout.mrData);
        s->model = mkdev::BuildSampleRegion();
        s->ids = mkdev::AssignBroadcastLinks(s->model);
        mkdev::WriteBroadcastFiles(layout, s->ids);
        s->summary = mkdev::WriteTrafficRoadTables(layout, s->model, s->ids);
        s->file = s->root.Read("Storage Card/MapData/DARC/DLevel1.db");
    }
    static void TearDownTestSuite() {
        delete s;
        s = nullptr;
    }
    // The link count must equal ids.size(), because the tests treat position i in s->ids as
    // link-table index i.
    void SetUp() override {
        DeviceRoot::SetRoot(s->root.Path());
        CTraffic::instance()->openFile(CString(u"\\Storage Card\\MapData"));
        ASSERT_EQ(CTraffic::instance()->GetLinkCount(), static_cast<int>(s->ids.size()));
    }
    // Both traffic singletons are destroyed, so the next test reopens the store from the files.
    void TearDown() override {
        CDARCTraffic::destruct();
        CTraffic::destruct();
    }

    // root owns the temporary folder, so the folder lasts until TearDownTestSuite deletes s.
    struct Shared {
        TempRoot root;
        mkdev::NetModel model;
        std::vector<std::uint32_t> ids;
        mkdev::TrafficRoadSummary summary;
        std::string file;
    };
    static Shared* s;
};
SampleRoadTables::Shared* SampleRoadTables::s = nullptr;

} // namespace

TEST_F(SampleRoadTables, EverySectionNamesABroadcastLinkAndMovesTheMapOntoItsRoad) {
    const std::string& f = s->file;
    ASSERT_GE(f.size(), 88u);
    // The header gives the section table's absolute file offset at 64 and its record count at 68;
    // other offsets in the file are relative to the end of the 88-byte header.
    const std::uint32_t sections = U32(f, 64), count = U32(f, 68);
    EXPECT_EQ(count, static_cast<std::uint32_t>(s->summary.sections));
    EXPECT_EQ(s->summary.unpaired, 0);
    ASSERT_GT(count, 40u);
    // Section records are 36 bytes each; the whole table is bounds-checked once before the loop,
    // using 64-bit arithmetic so the product cannot wrap.
    ASSERT_LE(sections + 36ull * count, f.size());
    std::map<std::uint32_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < s->ids.size(); ++i) indexOf[s->ids[i]] = i;
    std::set<std::uint32_t> seen;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = sections + 36ull * k;
        const std::uint32_t id = U32(f, at + 14);
        SCOPED_TRACE(testing::Message() << "section " << k << " link " << std::hex << id);
        // Byte 6 holds the kind, and every section record must have kind 0.
        EXPECT_EQ(f[at + 6], 0); // kind 0
        ASSERT_TRUE(indexOf.count(id));
        // insert returns false for an id already seen, so a link named by two sections fails here.
        EXPECT_TRUE(seen.insert(id).second); // each link once
        std::int32_t nx = 0, ny = 0;
        // The sheet code is at 22 and the x and y offsets at 24 and 26.
        ASSERT_TRUE(MapMove(I16(f, at + 22), I16(f, at + 24), I16(f, at + 26), nx, ny));
        EXPECT_NE(I16(f, at + 24), 0);
        EXPECT_NE(I16(f, at + 26), 0);
        double best = 1e18;
        // Finds the shortest distance from the map-move point to any segment of a model link
        // carrying this broadcast index in either direction. If no link matches, best stays at
        // 1e18 and the 100 m check fails.
        for (const mkdev::NetLink& l : s->model.Links()) {
            if (l.broadcastForward != indexOf[id] && l.broadcastBackward != indexOf[id]) continue;
            std::vector<mkdev::NetPoint> pts{s->model.NodePoint(l.a)};
            pts.insert(pts.end(), l.shape.begin(), l.shape.end());
            pts.push_back(s->model.NodePoint(l.b));
            for (std::size_t i = 1; i < pts.size(); ++i)
                best = std::min(best, SegmentMetres(nx, ny, pts[i - 1], pts[i]));
        }
        EXPECT_LE(best, 100.0);
        EXPECT_GT(U32(f, at + 28), 0u); // length in metres
    }
    // Every stretch of the broadcast table has its section.
    EXPECT_EQ(seen.size(), s->ids.size());
}

TEST_F(SampleRoadTables, TheTreeThePagesBrowse) {
    TrafficRoadDB db;
    ASSERT_EQ(db.Open(TrafficRoadDB::DefaultPath().GetString()), 1);
    // The top level holds exactly four groups, and they are checked by name in order.
    ASSERT_EQ(db.GetCount(), 4);
    const char* groups[] = {"고속도로", "국도", "지방도", "시내도로"};
    TrafficSectionInfo info;
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(db.GetSectionInfo(g, &info), 1);
        EXPECT_EQ(Cp949ToUtf8(info.roadName), groups[g]);
    }
    // Every group: expressways at level 1 with sections at level 2; other roads under a town.
    int roads = 0;
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(groups[g]);
        ASSERT_EQ(db.EnterRecord(g), 1);
        // The expressway group lists roads directly, so it gets one pass with no town step; each
        // other group lists towns, each entered before its roads.
        const int towns = g == 0 ? 1 : db.GetCount();
        for (int t = 0; t < towns; ++t) {
            if (g > 0) {
                EXPECT_EQ(db.GetSectionInfo(t, &info), 1);
                EXPECT_TRUE(std::string(info.roadName).size() > 0);
                ASSERT_EQ(db.EnterRecord(t), 1);
                EXPECT_EQ(db.GetLevel(), 2);
            }
            for (int r = 0; r < db.GetCount(); ++r) {
                ++roads;
                ASSERT_EQ(db.GetSectionInfo(r, &info), 1);
                const std::string road = Cp949ToUtf8(info.roadName);
                SCOPED_TRACE(road);
                ASSERT_EQ(db.EnterRecord(r), 1);
                // Section lists sit at level 2 under an expressway group and at level 3 under a
                // town.
                EXPECT_EQ(db.GetLevel(), g == 0 ? 2 : 3);
                ASSERT_TRUE(db.IsSectionLevel());
                const int n = db.GetCount();
                // Sections come in mirrored pairs, so a section list always has an even length.
                EXPECT_EQ(n % 2, 0);
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(db.GetSectionInfo(i, &info), 1) << i; // paired with its mirror
                    // The first half of the list reports direction 1 and the mirrored half reports
                    // direction 0.
                    EXPECT_EQ(info.direction, i < n / 2 ? 1 : 0);
                    // No speed packet has been fed, so every section still reads 255.
                    EXPECT_EQ(info.speed[0], 255); // nothing received yet
                    EXPECT_GT(std::string(info.startName).size(), 0u);
                    EXPECT_GT(std::string(info.endName).size(), 0u);
                    EXPECT_EQ(info.highway, g == 0 ? 1 : 0);
                }
                // Every EnterRecord is matched by a LevelUp. A missed one would leave the database
                // one level too deep for the following reads.
                ASSERT_EQ(db.LevelUp(), 1);
            }
            if (g > 0) {
                ASSERT_EQ(db.LevelUp(), 1);
            }
        }
        ASSERT_EQ(db.LevelUp(), 1);
    }
    // After the walk the database is back at the top level, so the first group and row can be
    // entered again below.
    EXPECT_EQ(roads, s->summary.roads);

    // 누리고속도로 is an expressway: first row of the first group, westernmost section first.
    ASSERT_EQ(db.EnterRecord(0), 1);
    ASSERT_EQ(db.GetSectionInfo(0, &info), 1);
    EXPECT_EQ(Cp949ToUtf8(info.roadName), "누리고속도로");
    ASSERT_EQ(db.EnterRecord(0), 1);
    ASSERT_EQ(db.GetSectionInfo(0, &info), 1);
    EXPECT_EQ(Cp949ToUtf8(info.startName), "누리시점");
    EXPECT_EQ(Cp949ToUtf8(info.endName), "가람IC");
    const int n = db.GetCount();
    // The last section is the mirror of section 0 (pair n-1-(n-1) = 0), so its start and end names
    // are swapped.
    ASSERT_EQ(db.GetSectionInfo(n - 1, &info), 1);
    EXPECT_EQ(Cp949ToUtf8(info.startName), "가람IC"); // the westbound carriageway, the other way
    EXPECT_EQ(Cp949ToUtf8(info.endName), "누리시점");
}

TEST_F(SampleRoadTables, EveryLinkFindsItsRoadAndRow) {
    TrafficRoadDB db;
    ASSERT_EQ(db.Open(TrafficRoadDB::DefaultPath().GetString()), 1);
    const std::string& f = s->file;
    const std::uint32_t sections = U32(f, 64), count = U32(f, 68);
    std::map<std::uint32_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < s->ids.size(); ++i) indexOf[s->ids[i]] = i;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = sections + 36ull * k;
        const std::uint32_t id = U32(f, at + 14);
        // The parent field at 32 and the road's child field at 0 are header-relative, so 88 is
        // added to each; the road's section count is at 4 and its name index at 8.
        const std::uint32_t road = 88 + U32(f, at + 32);
        const std::uint32_t first = 88 + U32(f, road);
        const int n = I16(f, road + 4);
        // i is the section's position within its road. For n = 8 and i = 6, pair is 1 and the
        // expected row is 3.
        const int i = static_cast<int>((at - first) / 36);
        const int pair = i < n / 2 ? i : n - 1 - i;
        SCOPED_TRACE(testing::Message() << "section " << k);
        // The matched link of a one-way carriageway comes with 0xFFFF as the other index.
        const sSAVETRAFFIC* found = db.FindDrivingRoad(static_cast<unsigned short>(indexOf[id]), 0xFFFF);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(db.GetDrivingRow(), 2 * pair + 1);
        EXPECT_EQ(Utf16ToCp949(db.GetDrivingRoadName()),
                  std::string(f.c_str() + 88 + U32(f, 72) + 60 * I16(f, road + 8)));
        const sSAVETRAFFIC state = *found;
        // Restoring a copy of the returned state must reopen that road's section list (n entries)
        // with the same row selected.
        ASSERT_EQ(db.RestoreState(&state), 1);
        EXPECT_EQ(db.GetCount(), n);
        EXPECT_EQ(db.GetSelected(), 2 * pair + 1);
        EXPECT_EQ(db.GetSectionX(i), I16(f, at + 24));
    }
}
