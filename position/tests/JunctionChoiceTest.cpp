// The junction choice of the tracking step, on small hand-built junctions. Every drive starts the
// same way: a fix puts the car on W, 30 units (8 m) before the junction J, eastbound at 40 km/h;
// a distance is then carried into the next fix (as a car waiting at J would carry it), and the
// next fix, one second on, advances the car (400 + 18) / 36 = 11 m by speed plus the carried
// distance (no blend with the measured advance while a distance is carried): 8 m take it to J,
// and the choice runs with the rest. The next fix lies 40 units on from the first (11 m, as
// fast as the reported speed, so the motion class stays 0 while the course holds).
#include "position/MapMatcher.h"
#include "position/tests/MatchFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

using namespace matchtest;
using mkdev::NetModel;
using mkdev::RoadType;

namespace {

constexpr std::int32_t kJx = kX0 + 18000; // the junction J, on the road kRoadY

struct Outcome {
    int status = 0;
    int link = -1;
    int reverse = -1;
    std::int32_t x = 0, y = 0;
    int carried = 0;
};

// The car on W before J, then the fix past it with `carried` metres carried and the given course.
Outcome DriveInto(NetFixture& net, int carried, int course, std::int32_t fixX = kJx + 10,
                  std::int32_t fixY = kRoadY) {
    CMapMatcher::SetCarried(0, false);
    CMapMatcher m(&net.reader);
    MatchResult r;
    EXPECT_EQ(m.Match(Fix(kJx - 30, kRoadY, 90, 400, 0), r), 1);
    EXPECT_EQ(r.linkIndex, 0);
    EXPECT_EQ(r.segmentRemaining, 8); // 30 units x 0.27654 = 8.3 m
    CMapMatcher::SetCarried(carried, false);
    m.Match(Fix(fixX, fixY, course, 400, 1), r);
    return {r.status, r.linkIndex, r.reverse, r.x, r.y, CMapMatcher::CarriedDistance()};
}

// Whole metres of a straight link of dx, dy units, as the matcher measures it.
int MetresOf(int dx, int dy) {
    return static_cast<int>(std::sqrt(std::pow(dx * 0.27654, 2) + std::pow(dy * 0.30879, 2)));
}

// W (0) runs east into J; X (1) leaves J at a bearing of 50 degrees (46 units east, 38 north:
// atan2(46, 38) = 50.4) for 17 m to K; N (2) leaves J to the north. At K, besides X, the ways of
// the case.
enum class AtK { OneNearTheCourse, NoneNearTheCourse, TwoNearTheCourse };
constexpr std::int32_t kKx = kJx + 46, kKy = kRoadY + 38;

void Junctions(NetModel& m, AtK atK) {
    const int a = m.AddNode(kX0 + 6000, kRoadY), j = m.AddNode(kJx, kRoadY), k = m.AddNode(kKx, kKy);
    m.AddLink(a, j, RoadType::NationalRoad);
    m.AddLink(j, k, RoadType::NationalRoad);
    m.AddLink(j, m.AddNode(kJx, kRoadY + 3000), RoadType::NationalRoad);
    switch (atK) {
    case AtK::OneNearTheCourse: // east (0 degrees off the course) and north (90 off)
        m.AddLink(k, m.AddNode(kKx + 3000, kKy), RoadType::NationalRoad);
        m.AddLink(k, m.AddNode(kKx, kKy + 3000), RoadType::NationalRoad);
        break;
    case AtK::NoneNearTheCourse: {
        // North for 9 m to a joint, then east: a short link with a way on the course beyond it
        // is still no way near the course at K. And south.
        const int n = m.AddNode(kKx, kKy + 30);
        m.AddLink(k, n, RoadType::NationalRoad);
        m.AddLink(n, m.AddNode(kKx + 3000, kKy + 30), RoadType::NationalRoad);
        m.AddLink(k, m.AddNode(kKx, kKy - 3000), RoadType::NationalRoad);
        break;
    }
    case AtK::TwoNearTheCourse: // bearings 40 and 140: both 50 degrees off the course
        m.AddLink(k, m.AddNode(kKx + 643, kKy + 766), RoadType::NationalRoad);
        m.AddLink(k, m.AddNode(kKx + 643, kKy - 766), RoadType::NationalRoad);
        break;
    }
}

// W (0) runs east into J; E (1) goes on east from J and N (2) north.
void EastAndNorth(NetModel& m) {
    const int j = m.AddNode(kJx, kRoadY);
    m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad);
    m.AddLink(j, m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad);
    m.AddLink(j, m.AddNode(kJx, kRoadY + 3000), RoadType::NationalRoad);
}

class JunctionChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { CMapMatcher::SetCarried(0, false); }
    void TearDown() override { CMapMatcher::SetCarried(0, false); }
};

// The walk of each candidate link: at a node it goes on along the one way near the course, drops
// the candidate where none is, and stops (marking it) where several are. 32 m carried: the choice
// at J runs with 3 + 32 = 35 m.
TEST_F(JunctionChoiceTest, TheWalkPastANodeGoesOnDropsOrStopsByTheWaysNearTheCourse) {
    const int x = MetresOf(46, 38);
    ASSERT_EQ(x, 17);
    struct Case {
        const char* what;
        AtK atK;
        Outcome expected;
    } cases[] = {
        // X's walk goes on east past K (heading difference 0) and is best; N (90 off) second,
        // more than 40 degrees apart, and 35 m are not below 35: X is taken. The car walks its
        // 17 m to K, where the choice with the 18 m left finds the way east 0 degrees off the
        // course, but with less than 35 m it waits at the end of X.
        {"one way on at K", AtK::OneNearTheCourse, {1, 1, 0, kKx, kKy, 35 - x}},
        // X is dropped; N, best at 90 degrees, is more than 34 off the course and not stopped:
        // the car waits at J with the 35 m carried.
        {"no way on at K", AtK::NoneNearTheCourse, {1, 0, 0, kJx, kRoadY, 35}},
        // X stops at K, its difference that of its own bearing, 40: above 34 with the best
        // candidate stopped, tracking fails and the carried distance goes; the full search puts
        // the car on W again, at J, the point of W nearest the fix.
        {"two ways on at K", AtK::TwoNearTheCourse, {1, 0, 0, kJx, kRoadY, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetFixture net([&](NetModel& m) { Junctions(m, c.atK); });
        ASSERT_TRUE(net.opened);
        const Outcome o = DriveInto(net, 32, 90);
        EXPECT_EQ(o.status, c.expected.status);
        EXPECT_EQ(o.link, c.expected.link);
        EXPECT_EQ(o.reverse, c.expected.reverse);
        EXPECT_EQ(o.x, c.expected.x);
        EXPECT_EQ(o.y, c.expected.y);
        EXPECT_EQ(o.carried, c.expected.carried);
    }
}

// Lets a car arriving at the end node of link 0 of map 0 leave that node by the same link: sets
// the link's own bit in its turn byte of the node's junction record, in the file.
void AllowTurningBackAtTheEndOfLinkZero(NetFixture& net) {
    std::uint8_t link[mrformat::kLinkSize], node[mrformat::kNodeSize];
    MRMapRecord map;
    ASSERT_TRUE(net.reader.GetLink(0, 0, link));
    ASSERT_TRUE(net.reader.GetNode(0, mrformat::LinkEndNode(link), node));
    ASSERT_TRUE(net.reader.GetMapRecord(0, map));
    const std::uint32_t word = mrformat::U32(node + 4);
    const int n = static_cast<int>((word >> 24) & 0x7F);
    MRCrossNode j;
    ASSERT_TRUE(net.reader.GetNodeJunction(0, mrformat::LinkEndNode(link), n, j));
    const int own = mrformat::CrossEntry(j, 0);
    ASSERT_GE(own, 0);
    std::fstream cross(net.root.Path() + "/MapData/MRData/MRCross.bin",
                       std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(cross.good());
    const char turns = static_cast<char>(j.turns[own] | (1 << own));
    cross.seekp(static_cast<std::streamoff>(map.crossOffset + (word & 0xFFFFFF) + 4 + 2 * n + own));
    cross.write(&turns, 1);
    cross.close();
    // Read again from the files.
    net.reader.Close();
    ASSERT_TRUE(net.reader.Open(u"\\MapData"));
}

// The metres a link's record holds for a straight link of dx, dy units: its length rounded up.
int RecordMetres(int dx, int dy) {
    return static_cast<int>(std::ceil(std::sqrt(std::pow(dx * 0.27654, 2) + std::pow(dy * 0.30879, 2))));
}

// A car that turns back at J (course 270) with 35 m to go: W, walked back west, would be 0
// degrees off its course, N 90 off, X 140 off. The junction's turn byte for W decides whether W is
// a way on: as the network is written, no way at J leads back (no U-turn), so N is the best of the
// ways J allows, more than 34 degrees off the course and not stopped: the car waits at J with the
// 35 m carried. Where J lets a car turn back onto W, the car is on W against its direction, 35 m
// back from J. Where a loop of short links (40 m at most) leads from J back into J and onto W, W is
// a way on after the loop: a car turned round there drove the loop first, so it is on W against
// its direction 35 m less the loop back from J; with less to go than the loop is long it is still
// in the loop, not on W, and waits at J (the loop's own first link, 90 degrees off the course, is
// dropped where its walk comes back into J). With 13 m to go the car waits at J every way: W's
// place back lies farther from the fix (10 units, 2.8 m past J) than J.
TEST_F(JunctionChoiceTest, TheLinkTheCarArrivesOnIsAWayOnWhereTheJunctionLetsTheCarTurnBack) {
    // How the car may come back onto W: not at all, by a U-turn J allows, or by a loop of three
    // links from J back into J (J to P south, P to Q west, Q back to J), each turn of it as the
    // junctions allow and none a U-turn, as a route turns a car round there: 14 m, 33 m (about as
    // long as the loop at the sample's 들벌사거리, 15, 7 and 14 m), 38 m (longer than the 35 m to
    // go) and 52 m, too long to count (a car drives a block that long round as it drives any road).
    struct Case {
        const char* how;
        bool uTurn;
        double south, west; // the loop's first two links, metres (0: no loop)
        int loop;           // the loop's metres, its links' records added up (0: no loop)
        bool back;
    } cases[] = {
        {"no U-turn", false, 0, 0, 0, false},
        {"U-turn allowed", true, 0, 0, 0, true},
        {"a loop back of 14 m", false, 5, 3, 5 + 3 + 6, true},
        {"a loop back of 33 m", false, 12, 7, 12 + 7 + 14, true},
        {"a loop back of 38 m", false, 14, 8, 14 + 8 + 16, false},
        {"a loop of 52 m", false, 20, 10, 20 + 10 + 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.south != 0) {
            const int south = NorthUnits(c.south), west = EastUnits(c.west);
            ASSERT_EQ(RecordMetres(0, south) + RecordMetres(west, 0) + RecordMetres(west, south), c.loop);
        }
        NetFixture net([&](NetModel& m) {
            Junctions(m, AtK::OneNearTheCourse);
            if (c.south == 0) return;
            const int j = 1; // Junctions adds W's far end first, then J
            const int p = m.AddNode(kJx, kRoadY - NorthUnits(c.south)),
                      q = m.AddNode(kJx - EastUnits(c.west), kRoadY - NorthUnits(c.south));
            m.AddLink(j, p, RoadType::NationalRoad);
            m.AddLink(p, q, RoadType::NationalRoad);
            m.AddLink(q, j, RoadType::NationalRoad);
        });
        ASSERT_TRUE(net.opened);
        if (c.uTurn) AllowTurningBackAtTheEndOfLinkZero(net);
        const Outcome waits = DriveInto(net, 10, 270);
        EXPECT_EQ(waits.status, 1);
        EXPECT_EQ(waits.link, 0);
        EXPECT_EQ(waits.reverse, 0);
        EXPECT_EQ(waits.x, kJx);
        EXPECT_EQ(waits.carried, 13);

        const Outcome back = DriveInto(net, 32, 270);
        EXPECT_EQ(back.status, 1);
        EXPECT_EQ(back.link, 0);
        EXPECT_EQ(back.y, kRoadY);
        if (c.back) {
            EXPECT_EQ(back.reverse, 1);
            EXPECT_NEAR(back.x, kJx - (35 - c.loop) / 0.27654, 1.0);
            EXPECT_EQ(back.carried, 0);
        } else {
            EXPECT_EQ(back.reverse, 0);
            EXPECT_EQ(back.x, kJx);
            EXPECT_EQ(back.carried, 35);
        }
    }
}

// A knot's own ring is no way to turn round for a car that leaves the knot on a road beside the
// one it came by (as at the sample's 새개사거리). W (0) runs east into J; the ring J - G (8 m east)
// - S (4 m south of J) - J is 8 + 9 + 4 = 21 m, every turn of it allowed, with a road east from G
// and one south from S; N (4) leads 13 m north from J to D, and from D the road R (5) runs west,
// beside W, and another east. The car turns left at J and left again at D: the fix 7 m west of D
// on R, course 270, with 11 m to go from J (8 m carried). W walked back 11 m lies 13 m from the
// fix (J 14 m), 0 degrees off the course; N walked 11 m, 90 off; G's way, on towards S, 26 off and
// 18 m from the fix. W is no way on yet (the ring is longer than the 11 m): G is the best way, but
// no nearer the fix than J, and the car waits at J. (Taking the ring for a turn-round put the car
// on W against its direction, 11 m back from J, 13 m from the car on R: off the route the car
// follows.) With 23 m to go and the fix 10 m west of D, N's walk goes on along R near the fix: the
// car is on R, 11 m west of D (the walk counts N's 12.97 m as the whole 12 it measures).
TEST_F(JunctionChoiceTest, AKnotsOwnRingIsNoTurnRoundForACarLeavingOnTheRoadBeside) {
    const std::int32_t dy = kRoadY + NorthUnits(13);
    NetFixture net([&](NetModel& m) {
        const int far = m.AddNode(kX0 + 6000, kRoadY), j = m.AddNode(kJx, kRoadY);
        const int g = m.AddNode(kJx + EastUnits(8), kRoadY), s = m.AddNode(kJx, kRoadY - NorthUnits(4));
        const int d = m.AddNode(kJx, dy);
        m.AddLink(far, j, RoadType::NationalRoad); // W, 0
        m.AddLink(j, g, RoadType::NationalRoad);
        m.AddLink(g, s, RoadType::NationalRoad);
        m.AddLink(s, j, RoadType::NationalRoad);
        m.AddLink(j, d, RoadType::NationalRoad);                              // N, 4
        m.AddLink(d, m.AddNode(kX0 + 6000, dy), RoadType::NationalRoad);      // R, 5
        m.AddLink(d, m.AddNode(kX0 + 30000, dy), RoadType::NationalRoad);     // east from D
        m.AddLink(g, m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad); // east from G
        m.AddLink(s, m.AddNode(kJx, kRoadY - 3000), RoadType::NationalRoad);  // south from S
    });
    ASSERT_TRUE(net.opened);
    ASSERT_EQ(RecordMetres(EastUnits(8), 0) + RecordMetres(EastUnits(8), NorthUnits(4)) +
                  RecordMetres(0, NorthUnits(4)),
              21);
    const Outcome waits = DriveInto(net, 8, 270, kJx - EastUnits(7), dy);
    EXPECT_EQ(waits.status, 1);
    EXPECT_EQ(waits.link, 0);
    EXPECT_EQ(waits.reverse, 0);
    EXPECT_EQ(waits.x, kJx);
    EXPECT_EQ(waits.y, kRoadY);
    EXPECT_EQ(waits.carried, 11);

    const Outcome on = DriveInto(net, 20, 270, kJx - EastUnits(10), dy);
    EXPECT_EQ(on.status, 1);
    EXPECT_EQ(on.link, 5);
    EXPECT_EQ(on.reverse, 0);
    EXPECT_NEAR(on.x, kJx - (23 - 12) / 0.27654, 1.0);
    EXPECT_EQ(on.y, dy);
    EXPECT_EQ(on.carried, 0);
}

// A junction that cannot be read ends a way's walk there, as a dead end does: the way stays a way
// on. W east into J; X leaves J at bearing 70 (20 off the course) for 17 m to K, whose junction
// record lies beyond the file; N goes north (90 off). With 35 m to go X's walk ends at K: X, the
// best way, more than 40 degrees from N and 35 m carried, is taken. The walk along X then meets
// the same junction at K and tracking fails; the full search puts the car on W at J, the link
// nearest the fix along the course, with nothing carried. (Dropped, X would leave N alone, 90 off
// the course, and the car would wait at J with the 35 m carried.)
TEST_F(JunctionChoiceTest, AJunctionThatCannotBeReadEndsAWalkAsADeadEnd) {
    constexpr std::int32_t kx = kJx + 58, ky = kRoadY + 19; // bearing 70, 17 m
    NetFixture net([](NetModel& m) {
        const int j = m.AddNode(kJx, kRoadY), k = m.AddNode(kx, ky);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad);
        m.AddLink(j, k, RoadType::NationalRoad);
        m.AddLink(j, m.AddNode(kJx, kRoadY + 3000), RoadType::NationalRoad);
        m.AddLink(k, m.AddNode(kx + 3000, ky), RoadType::NationalRoad);
        m.AddLink(k, m.AddNode(kx, ky + 3000), RoadType::NationalRoad);
    });
    ASSERT_TRUE(net.opened);
    ASSERT_EQ(MetresOf(58, 19), 17);
    std::uint8_t link[mrformat::kLinkSize];
    MRMapRecord map;
    ASSERT_TRUE(net.reader.GetLink(0, 1, link));
    ASSERT_TRUE(net.reader.GetMapRecord(0, map));
    {
        // K's junction offset (the low 24 bits of its node record's second word) set far beyond.
        std::fstream nodes(net.root.Path() + "/MapData/MRData/MRNode.bin",
                           std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(nodes.good());
        const auto at = static_cast<std::streamoff>(map.nodeOffset + mrformat::LinkEndNode(link) * 8 + 4);
        const char far[3] = {'\xFF', '\xFF', '\xFF'};
        nodes.seekp(at);
        nodes.write(far, 3);
    }
    net.reader.Close();
    ASSERT_TRUE(net.reader.Open(u"\\MapData"));
    const Outcome o = DriveInto(net, 32, 90);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.link, 0);
    EXPECT_EQ(o.x, kJx);
    EXPECT_EQ(o.carried, 0);
}

// A way on nearly straight (at most 30 degrees off the course) and clear of the others (more than
// 40 degrees) is taken once 35 m are to go, and before that as soon as the fix lies nearer the
// place the car would be taken to than the junction: waiting, the car would stand at the junction
// while the car drives on. W east into J, E on east (3318 m), N north.
//  - the fix 10 units (2.8 m) past J, nothing carried: a = (11 measured + 11) / 2 = 11, 8 of them to
//    J; E's place 3 m on lies 0 m from the fix, J 2 m: the car is on E, 3 m on (10 units).
//  - the fix 5 units (1.4 m) before J, 10 m carried: a = 11 + 10 = 21, 13 m past J; E's place 13 m
//    on lies 14 m from the fix, J 1 m: the car waits at J with the 13 m.
TEST_F(JunctionChoiceTest, AClearWayOnIsTakenOnceTheFixLiesNearerItThanTheJunction) {
    NetFixture net(EastAndNorth);
    ASSERT_TRUE(net.opened);
    struct Case {
        const char* what;
        int carried;
        std::int32_t fixX;
        Outcome expected;
    } cases[] = {
        {"past J", 0, kJx + 10, {1, 1, 0, kJx + 10, kRoadY, 0}},
        {"before J", 10, kJx - 5, {1, 0, 0, kJx, kRoadY, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = DriveInto(net, c.carried, 90, c.fixX);
        EXPECT_EQ(o.status, c.expected.status);
        EXPECT_EQ(o.link, c.expected.link);
        EXPECT_EQ(o.x, c.expected.x);
        EXPECT_EQ(o.y, c.expected.y);
        EXPECT_EQ(o.carried, c.expected.carried);
    }
}

// A car held at a junction while the choice there waits, that then stops (at a goal some metres
// past the junction), stands where it drove to: its stop ends the wait. W east into J, E on east, N
// north. As in the case "before J" above, the car waits at J with 13 m carried; the next fix, one
// second on, reports the car standing, its course 0 (a standing receiver's course tells nothing:
// north, along N). The choice is made with the 13 m and the course the car came with (90): the
// car stands on E, 13 m past J (13 / 0.27654 = 47 units), nothing carried. Fixes that scatter
// about a car still moving may lie at the same place, which takes their speed as 0 too: with
// the receiver's speed still 40 km/h the car is no stop, and the choice waits on at J.
TEST_F(JunctionChoiceTest, ACarThatStopsWhileItsChoiceWaitsStandsOnTheWayItTook) {
    NetFixture net(EastAndNorth);
    ASSERT_TRUE(net.opened);
    struct Case {
        const char* what;
        int speed; // the standing fix's reported speed
        int link;
        std::int32_t x;
        int carried;
    } cases[] = {{"stopped", 0, 1, kJx + 47, 0}, {"scattered", 400, 0, kJx, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMapMatcher::SetCarried(0, false);
        CMapMatcher m(&net.reader);
        MatchResult r;
        ASSERT_EQ(m.Match(Fix(kJx - 30, kRoadY, 90, 400, 0), r), 1);
        CMapMatcher::SetCarried(10, false);
        ASSERT_EQ(m.Match(Fix(kJx - 5, kRoadY, 90, 400, 1), r), 1);
        ASSERT_EQ(r.linkIndex, 0);
        ASSERT_EQ(CMapMatcher::CarriedDistance(), 13);
        ASSERT_EQ(m.Match(Fix(kJx - 5, kRoadY, 0, c.speed, 2), r), 1);
        EXPECT_EQ(r.linkIndex, c.link);
        EXPECT_NEAR(r.x, c.x, 1);
        EXPECT_EQ(r.y, kRoadY);
        EXPECT_EQ(CMapMatcher::CarriedDistance(), c.carried);
    }
}

// A way whose walk stops at a node with several ways on near the course is weighed by the nearest
// of those ways, not by the short link it stopped on. W east into J; X north from J for 30 units
// (9 m) to K, where A goes on east (0 degrees off the course) and B north-east (45 off): both near
// the course, so X's walk stops at K. Y leaves J east-south-east (3000 units east, 1000 south:
// bearing 110, 20 off). The car went up X and on along A: its fix lies 72 units (19.9 m) east of K,
// course 90, and 32 m are carried, so the choice at J runs with 43 - 8 = 35 m. X stops at K, 19 m
// from the fix, its way on A 0 degrees off; Y's point 35 m along lies 24 m from the fix, 20 off.
// Two close ways (20 apart) without a route, X stopped: no wait; X (0 + 19) before Y (20 + 24).
// The walk goes up X (9 m) and at K, with 26 m left, takes A (0 off, its point 6 m from the fix,
// nearer than K): the car is 26 m along A, at 94 units (3000 x 26 / 829 m) east of K. Weighed by
// its own bearing (90 off), X would lose to Y, and the car would be taken down Y.
TEST_F(JunctionChoiceTest, AWayThatStopsBeforeSeveralWaysOnIsWeighedByTheNearestOfThem) {
    NetFixture net([](NetModel& m) {
        const int j = m.AddNode(kJx, kRoadY), k = m.AddNode(kJx, kRoadY + 30);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad);        // W
        m.AddLink(j, k, RoadType::NationalRoad);                                    // X
        m.AddLink(k, m.AddNode(kJx + 3000, kRoadY + 30), RoadType::NationalRoad);   // A
        m.AddLink(k, m.AddNode(kJx + 1000, kRoadY + 930), RoadType::NationalRoad);  // B
        m.AddLink(j, m.AddNode(kJx + 3000, kRoadY - 1000), RoadType::NationalRoad); // Y
    });
    ASSERT_TRUE(net.opened);
    ASSERT_EQ(MetresOf(0, 30), 9);
    ASSERT_EQ(MetresOf(3000, 0), 829);
    const Outcome o = DriveInto(net, 32, 90, kJx + 72, kRoadY + 30);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.link, 2); // A
    EXPECT_EQ(o.reverse, 0);
    EXPECT_EQ(o.x, kJx + 94);
    EXPECT_EQ(o.y, kRoadY + 30);
    EXPECT_EQ(o.carried, 0);
}

// Two short links side by side between the junctions of a knot: L (1) runs from J to K, 8 units
// (2 m) east, and M (2) from K back to J. At K the road goes straight on east (S, 3) and, the
// route's way, parts from it at a bearing of 59 (T, 4: 31 degrees left of S). The car comes east
// along W on the route W, L, T; its fix lies 11 units (3 m) east of K on S, course 105 (a
// receiver's course 15 degrees off the road). At K the choice weighs S (15 degrees off the course)
// against T (46 off), the route's way, which its preference of 40 degrees makes the better: the
// car is on T. M, back into J, is no way from K: walked back through J and along L again it
// would stand 15 degrees off the course beside S, and push T out of the comparison.
TEST_F(JunctionChoiceTest, ALinkBackIntoTheJunctionIsNoWayFromIt) {
    constexpr std::int32_t kx = kJx + 8;
    NetFixture net([](NetModel& m) {
        const int j = m.AddNode(kJx, kRoadY), k = m.AddNode(kx, kRoadY);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad); // W
        m.AddLink(j, k, RoadType::NationalRoad);                             // L
        m.AddLink(k, j, RoadType::NationalRoad);                             // M
        m.AddLink(k, m.AddNode(kx + 3000, kRoadY), RoadType::NationalRoad);  // S
        m.AddLink(k,
                  m.AddNode(kx + EastUnits(1000 * std::sin(59 * 3.14159265358979 / 180)),
                            kRoadY + NorthUnits(1000 * std::cos(59 * 3.14159265358979 / 180))),
                  RoadType::NationalRoad); // T
    });
    ASSERT_TRUE(net.opened);
    class Route : public CRouteLinkQuery {
    public:
        bool IsValid() const override { return true; }
        bool HasLink(int, int link, int against) const override {
            return against == 0 && (link == 0 || link == 1 || link == 4);
        }
    } route;
    CMapMatcher m(&net.reader);
    m.SetRoutePath(&route);
    MatchResult r;
    ASSERT_EQ(m.Match(Fix(kJx - 30, kRoadY, 90, 400, 0), r), 1);
    ASSERT_EQ(r.linkIndex, 0);
    ASSERT_EQ(m.Match(Fix(kx + 11, kRoadY, 105, 400, 1), r), 1);
    EXPECT_EQ(r.linkIndex, 4);
    EXPECT_EQ(r.reverse, 0);
}

// The threshold of 34 degrees. E leaves J at the bearing of the case (bearings are whole degrees,
// truncated), N goes north (90 degrees off the course) and W back (180 off). With 35 m to go, a
// best way 33 or 34 degrees off the course is taken (N, its second, lies more than 40 degrees
// from it); 35 or 36 degrees off, the car waits at J with the distance carried. Taken, the car is
// placed 35 m along E, 33 m from the fix: within half the distance limit (102 on this road class)
// and 4 + 23 + 13 degrees of its course, so the tracking step keeps it.
TEST_F(JunctionChoiceTest, ABestWayMoreThan34DegreesOffTheCourseMakesTheCarWait) {
    struct Case {
        int dy; // E runs 2000 units east and dy north: atan2(2000, dy)
        int bearing;
        bool taken;
    } cases[] = {{1274, 57, true}, {1323, 56, true}, {1374, 55, false}, {1426, 54, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        ASSERT_EQ(static_cast<int>(std::atan2(2000.0, c.dy) * 180.0 / 3.14159265358979), c.bearing);
        NetFixture net([&](NetModel& m) {
            const int j = m.AddNode(kJx, kRoadY);
            m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad);
            m.AddLink(j, m.AddNode(kJx + 2000, kRoadY + c.dy), RoadType::NationalRoad);
            m.AddLink(j, m.AddNode(kJx, kRoadY + 3000), RoadType::NationalRoad);
        });
        ASSERT_TRUE(net.opened);
        const Outcome o = DriveInto(net, 32, 90);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.link, c.taken ? 1 : 0);
        EXPECT_EQ(o.carried, c.taken ? 0 : 35);
        if (!c.taken) {
            EXPECT_EQ(o.x, kJx);
        }
    }
}

// A car that reaches a junction while its course swings (motion class 2: the fix lies more than
// 25 degrees off the course from the last fix) and whose choice there waits stands at the
// junction: W east into J, E on east and N north. The fix, 22 units east and 20 north of the
// first (8.7 m, as fast as the speed says), course 10: the measured advance (the fix 46 degrees
// off W, 8 x cos 46 = 5 m) blends with 11 m by speed to 8, just the 8 m to J, and the choice runs
// there with nothing left: N, 10 degrees off, is best, and its point (J itself) lies no nearer
// the fix than J, so the car waits at J. Put back on its last place, 8 m before J, for W's own
// heading (80 degrees off the course), it would fall behind its fixes at every fix of the turn.
TEST_F(JunctionChoiceTest, ACarTurningAtAJunctionWhoseChoiceWaitsStandsAtTheJunction) {
    NetFixture net(EastAndNorth);
    ASSERT_TRUE(net.opened);
    const Outcome o = DriveInto(net, 0, 10, kJx - 8, kRoadY + 20);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.link, 0);
    EXPECT_EQ(o.x, kJx);
    EXPECT_EQ(o.y, kRoadY);
}

// The ways on are weighed by the course the fix came with. W east into J, E on east and N north;
// the car turns left at J. Its fix, course 0, lies 37 units east and 17 south of the last one
// (11.5 m, as fast as the speed says): a receiver's offset or scatter. The bearing between the
// two fixes, 114 (truncated from 180 - atan(37 / 17) = 114.7), lies 114 degrees from the course:
// motion class 2, whose course the matcher blends halfway towards that bearing, to 114 - 57 = 57:
// 57 degrees from the fix's course, more than the heading tolerance (23 at 40 km/h, 11 more in
// class 2). 32 m carried, so the choice at J runs with 35 m. By the blended course, E (90) is 33
// degrees off, N 57: E would be taken, the car put on the road east while its receiver says north.
// By the fix's course 0, N is 0 off and E 90: N is taken and the car is placed 35 m up it (113 units:
// 35 / 0.30879 = 113.3), kept by the tracking step as it lies 57 degrees (below 60) from the blended
// course.
TEST_F(JunctionChoiceTest, TheWaysOnAreWeighedByTheCourseTheFixCameWith) {
    NetFixture net(EastAndNorth);
    ASSERT_TRUE(net.opened);
    ASSERT_EQ(static_cast<int>(180.0 - std::atan(37.0 / 17.0) * 180.0 / 3.14159265358979), 114);
    ASSERT_EQ(MetresOf(37, 17), 11);
    const Outcome o = DriveInto(net, 32, 0, kJx + 7, kRoadY - 17);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.link, 2);
    EXPECT_EQ(o.reverse, 0);
    EXPECT_EQ(o.x, kJx);
    EXPECT_NEAR(o.y, kRoadY + 113, 1);
    EXPECT_EQ(o.carried, 0);
}

} // namespace
