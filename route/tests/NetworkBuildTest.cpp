// The builder's networks read back through the route readers: the sample region and the
// fixtures agree with what the readers expect, and the same input gives the same bytes.
#include "route/MRReader.h"
#include "route/RoadNameTable.h"
#include "route/RpCache.h"

#include "route/tests/NetTestSupport.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/testing/SampleDeviceCopy.h"
#include "tools/mkdevice/Networks.h"

#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Runs the device builder quietly into the root's directory for the named network; the refusal
// test below expects unknown names to throw std::invalid_argument out of here.
void Build(const NetRoot& root, const std::string& network) {
    mkdev::DeviceOptions o;
    o.outDir = root.Dir().string();
    o.network = network;
    o.quiet = true;
    mkdev::BuildDevice(o);
}

// The device path every reader here opens; the byte comparison below finds the same files under
// the root's Storage Card/MapData/MRData.
constexpr const char16_t* kData = u"\\Storage Card\\MapData";

TEST(NetworkBuildTest, EveryJunctionOfTheSampleRegionReadsBackCoherently) {
    NetRoot root;
    mkdev::MakeSampleDevice(root.Dir().string());
    MRReader reader;
    ASSERT_EQ(reader.Open(3, kData), 1);
    // The sample region has nine sheets, so any change to its size breaks this and the neighbour
    // check below.
    ASSERT_EQ(reader.MapCount(), 9);
    RpCache cache;
    ASSERT_EQ(cache.Init(RpCache::kDefaultBudget, reader.MapCount(), RpCache::kKindCount, &reader), 1);
    int junctions = 0, passThrough = 0;
    for (int map = 0; map < reader.MapCount(); ++map) {
        const MRMapRecord* r = reader.MapRecord(map);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->xScale, 27654);
        // Slot 4 of each sheet's neighbour list names the sheet itself.
        EXPECT_EQ(r->neighbours[4], map);
        for (int node = 0; node < r->nodeCount; ++node) {
            std::uint8_t rec[8];
            ASSERT_EQ(cache.ReadNode(rec, map, node, 3), 1);
            // Bytes 4 to 7 of a node record hold one reference: either a boundary (pass-through)
            // record or a junction record, told apart by IsPassThrough.
            const std::uint32_t ref = mrformat::U32(rec + 4);
            if (mrformat::IsPassThrough(ref)) {
                ++passThrough;
                std::uint8_t ex[6];
                ASSERT_EQ(cache.ReadExNode(ex, map, ref, 3), 1);
                // The low 14 bits of the boundary record's first word give the other sheet, and
                // the word at offset 2 gives the node there.
                const int other = mrformat::U16(ex) & 0x3FFF;
                ASSERT_LT(other, reader.MapCount());
                // The continuation in the other map comes back to this node.
                std::uint8_t back[8], backEx[6];
                ASSERT_EQ(cache.ReadNode(back, other, mrformat::U16(ex + 2), 3), 1);
                ASSERT_EQ(cache.ReadExNode(backEx, other, mrformat::U32(back + 4), 3), 1);
                EXPECT_EQ(mrformat::U16(backEx) & 0x3FFF, map);
                EXPECT_EQ(mrformat::U16(backEx + 2), node);
                continue;
            }
            ++junctions;
            MRCrossNode j;
            // At a junction, every listed link must have this node as one of its two ends.
            ASSERT_EQ(cache.ReadCross(j, map, ref, 3), 1);
            for (int e = 0; e < j.count; ++e) {
                std::uint8_t link[28];
                ASSERT_EQ(cache.ReadLink(link, map, j.links[e], 3), 1);
                EXPECT_TRUE(mrformat::LinkStartNode(link) == node || mrformat::LinkEndNode(link) == node);
            }
        }
    }
    // Only lower bounds, so the sample may grow without breaking the test.
    EXPECT_GT(junctions, 90);
    EXPECT_GT(passThrough, 20);
}

// No street of the sample region is a pocket: a car driving any link its legal way has, at
// the node ahead, some legal way on (a turn the mask allows onto a link it may enter there, or
// the continuation across a sheet border). One-way codes, closed links and unroutable
// facilities are read from the link attributes here.
TEST(NetworkBuildTest, EveryLinkDrivenItsLegalWayHasAWayOn) {
    NetRoot root;
    mkdev::MakeSampleDevice(root.Dir().string());
    MRReader reader;
    ASSERT_EQ(reader.Open(3, kData), 1);
    // Uses EXPECT rather than ASSERT because a lambda returning a value cannot hold a fatal
    // assertion.
    auto link = [&](int map, int id) {
        std::vector<std::uint8_t> rec(28);
        EXPECT_EQ(reader.ReadLink(rec.data(), map, id), 1);
        return rec;
    };
    // Whether the link may be driven away from the node (leaving) or towards it.
    auto drivable = [](const std::vector<std::uint8_t>& l, int node, bool towards) {
        // Bytes 10 and 11 of a link hold its attributes: the low two bits are the one-way code and
        // bits 5 to 7 the facility kind; code 3 or kind 7 is never drivable.
        const std::uint16_t attr = mrformat::U16(l.data() + 10);
        const int oneWay = attr & 3, kind = (attr >> 5) & 7;
        if (oneWay == 3 || kind == 7) return false;
        // Travel runs first-to-second when leaving from the start node or arriving at the end
        // node. For example, towards with node at the start gives false, so the link is driven
        // second-to-first, which code 1 forbids.
        const bool firstToSecond = (mrformat::LinkStartNode(l.data()) == node) != towards;
        return firstToSecond ? oneWay != 2 : oneWay != 1;
    };
    std::vector<std::string> pockets;
    int arrivals = 0;
    for (int map = 0; map < reader.MapCount(); ++map) {
        const MRMapRecord* r = reader.MapRecord(map);
        ASSERT_NE(r, nullptr);
        for (int l = 0; l < r->linkCount; ++l) {
            const std::vector<std::uint8_t> rec = link(map, l);
            // Each link is tested as an arrival at both of its ends, in whichever direction it may
            // legally be driven there.
            for (int node : {mrformat::LinkStartNode(rec.data()), mrformat::LinkEndNode(rec.data())}) {
                if (!drivable(rec, node, true)) continue;
                ++arrivals;
                std::uint8_t nodeRec[8];
                ASSERT_EQ(reader.ReadNode(nodeRec, map, node), 1);
                const std::uint32_t ref = mrformat::U32(nodeRec + 4);
                bool wayOn = false;
                if (mrformat::IsPassThrough(ref)) {
                    std::uint8_t ex[6];
                    ASSERT_EQ(reader.ReadExNode(ex, map, ref), 1);
                    const int other = mrformat::U16(ex) & 0x3FFF;
                    // Across a border the car must be able to leave the continuing link (offset 4)
                    // at its meeting node (offset 2) in the other sheet.
                    wayOn = drivable(link(other, mrformat::U16(ex + 4)), mrformat::U16(ex + 2), false);
                } else {
                    MRCrossNode j;
                    ASSERT_TRUE(reader.ReadCrossNode(j, map, ref));
                    // Finds the arriving link's slot e in the junction's list; its turn mask
                    // turns[e] has bit i set when the turn onto slot i is allowed.
                    int e = -1;
                    for (int i = 0; i < j.count; ++i)
                        if (j.links[i] == l) e = i;
                    ASSERT_GE(e, 0);
                    for (int i = 0; i < j.count && !wayOn; ++i)
                        wayOn = (j.count == 1 || ((j.turns[e] >> i) & 1)) &&
                                drivable(link(map, j.links[i]), node, false);
                }
                if (!wayOn)
                    pockets.push_back(std::to_string(map) + "/" + std::to_string(l) + " at node " +
                                      std::to_string(node));
            }
        }
    }
    // Counts arrivals, not links, so a two-way link adds two.
    EXPECT_GT(arrivals, 40000);
    EXPECT_TRUE(pockets.empty()) << pockets.size() << " arrivals without a way on, the first at "
                                 << (pockets.empty() ? std::string() : pockets.front());
}

// The link lengths follow the geometry: for each link of the centre sheet, the sum of its
// segment lengths (0.27654 m per x unit, 0.30879 m per y unit), rounded up.
TEST(NetworkBuildTest, LinkLengthsFollowTheGeometry) {
    NetRoot root;
    mkdev::MakeSampleDevice(root.Dir().string());
    MRReader reader;
    ASSERT_EQ(reader.Open(3, kData), 1);
    const int centre = 4;
    const MRMapRecord* r = reader.MapRecord(centre);
    ASSERT_NE(r, nullptr);
    // The centre sheet's west and south origin, to which the node coordinates are offsets.
    EXPECT_EQ(r->west, 45756000);
    EXPECT_EQ(r->south, 13500000);
    for (int l = 0; l < r->linkCount; ++l) {
        std::uint8_t link[28], a[8], b[8];
        ASSERT_EQ(reader.ReadLink(link, centre, l), 1);
        ASSERT_EQ(reader.ReadNode(a, centre, mrformat::LinkStartNode(link)), 1);
        ASSERT_EQ(reader.ReadNode(b, centre, mrformat::LinkEndNode(link)), 1);
        // The polyline runs from the start node through the shape vertices to the end node; each
        // point is two 16-bit words at offsets 0 and 2.
        std::vector<std::pair<int, int>> pts{{mrformat::U16(a), mrformat::U16(a + 2)}};
        // Four bytes per vertex plus four spare; ReadVertices is given the buffer's size.
        std::vector<std::uint8_t> v(mrformat::LinkVertexCount(link) * 4u + 4);
        ASSERT_EQ(reader.ReadVertices(v.data(), static_cast<std::int64_t>(v.size()), centre, link), 1);
        for (int k = 0; k < mrformat::LinkVertexCount(link); ++k)
            pts.push_back({mrformat::U16(&v[4 * k]), mrformat::U16(&v[4 * k + 2])});
        pts.push_back({mrformat::U16(b), mrformat::U16(b + 2)});
        double metres = 0;
        for (std::size_t k = 1; k < pts.size(); ++k)
            metres += std::hypot((pts[k].first - pts[k - 1].first) * 0.27654,
                                 (pts[k].second - pts[k - 1].second) * 0.30879);
        // The stored length is the word at offset 8, at least 1. For example, a single step of 10
        // x units gives 2.7654 m, which is stored as 3, and a step of 1 unit gives 0.28 m, stored
        // as 1.
        EXPECT_EQ(mrformat::U16(link + 8), static_cast<int>(std::max(1.0, std::ceil(metres))))
            << "link " << l;
    }
}

TEST(NetworkBuildTest, TheTinyFixtureHasItsNamesLevelsAndBannedTurn) {
    NetRoot root;
    Build(root, "fixture:tiny");
    MRReader reader;
    ASSERT_EQ(reader.Open(3, kData), 1);
    ASSERT_EQ(reader.MapCount(), 1);
    const MRMapRecord* r = reader.MapRecord(0);
    // One level-0 link pair (the expressway), one national road, two level-2 links, one alley.
    EXPECT_EQ(r->levelLinks[0], 3); // the expressway and the tunnel
    EXPECT_EQ(r->levelLinks[1], 4);
    EXPECT_EQ(r->levelLinks[2], 5);
    EXPECT_EQ(r->levelLinks[3], 6);

    CMRNetAccess access;
    ASSERT_TRUE(access.Open(kData));
    CRoadNameTable names;
    ASSERT_EQ(names.Load(kData), 1);
    // A 21-byte cross name fits the 22-byte buffer with its terminator; a 22-byte one does not, so
    // GetCrossName must refuse it.
    int found21 = 0, refused22 = 0;
    for (int l = 0; l < r->linkCount; ++l)
        for (bool first : {true, false}) {
            char buf[22];
            if (access.GetCrossName(0, l, first, buf, sizeof buf)) {
                if (std::strlen(buf) == 21) ++found21;
            } else {
                std::uint8_t link[28], node[8];
                ASSERT_TRUE(access.GetLink(0, l, link));
                ASSERT_EQ(reader.ReadNode(
                              node, 0, first ? mrformat::LinkStartNode(link) : mrformat::LinkEndNode(link)),
                          1);
                MRCrossNode j;
                // Only junction records with more than one link are read for their name length.
                if (mrformat::LinkCountOf(mrformat::U32(node + 4)) > 1 &&
                    reader.ReadCrossNode(j, 0, mrformat::U32(node + 4)) && j.NameLength() == 22)
                    ++refused22;
            }
        }
    EXPECT_EQ(found21, 2);   // both links at the 21-byte junction
    EXPECT_EQ(refused22, 2); // both links at the 22-byte junction
    char road[20];
    bool sawTunnel = false;
    for (int l = 0; l < r->linkCount; ++l)
        if (names.GetRoadName(0, l, road) &&
            Cp949ToUtf16(std::string_view(road, strnlen(road, 20))) == u"한빛터널") {
            std::uint8_t link[28];
            ASSERT_TRUE(access.GetLink(0, l, link));
            // Bits 8 to 10 of the attributes hold the width class.
            EXPECT_EQ((mrformat::U16(link + 10) >> 8) & 7, 3); // width class 3: a tunnel
            sawTunnel = true;
        }
    EXPECT_TRUE(sawTunnel);
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<char> Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(NetworkBuildTest, TheSameInputGivesTheSameBytes) {
    for (const std::string& net : {std::string("sample"), std::string("fixture:border")}) {
        // The sample built here against the tool tests' device, where ctest names one.
        NetRoot a, b;
        // For the sample, the copy made by MakeSampleDevice is compared with a fresh build; for
        // the fixture, two fresh builds are compared.
        if (net == "sample")
            mkdev::MakeSampleDevice(a.Dir().string());
        else
            Build(a, net);
        Build(b, net);
        for (const char* f :
             {"MRManage.bin", "MRLink.bin", "MRCross.bin", "MRNeighb.bin", "RoadNameTbl.bin"}) {
            auto pa = a.Dir() / "Storage Card" / "MapData" / "MRData" / f;
            auto pb = b.Dir() / "Storage Card" / "MapData" / "MRData" / f;
            // The files are compared byte for byte; a file missing from both builds compares
            // equal, since each side reads as empty.
            EXPECT_EQ(Slurp(pa), Slurp(pb)) << net << " " << f;
        }
    }
}

TEST(NetworkBuildTest, UnknownNetworksAreRefused) {
    NetRoot root;
    // The same root is reused for both calls, so each name must be refused before anything is
    // written.
    EXPECT_THROW(Build(root, "fixture:nothing"), std::invalid_argument);
    EXPECT_THROW(Build(root, "everything"), std::invalid_argument);
}

} // namespace
