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
Outcome DriveInto(NetFixture& net, int carried, int course) {
    CMapMatcher::SetCarried(0, false);
    CMapMatcher m(&net.reader);
    MatchResult r;
    EXPECT_EQ(m.Match(Fix(kJx - 30, kRoadY, 90, 400, 0), r), 1);
    EXPECT_EQ(r.linkIndex, 0);
    EXPECT_EQ(r.segmentRemaining, 8); // 30 units x 0.27654 = 8.3 m
    CMapMatcher::SetCarried(carried, false);
    m.Match(Fix(kJx + 10, kRoadY, course, 400, 1), r);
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

// The link the car arrives on is a way on like any other: a car that turns back at J (course 270)
// finds W, walked back west, 0 degrees off its course, N 90 off, X 140 off. With less than 35 m to
// go it waits at J; with 35 m it is on W against its direction, 35 m back from J.
TEST_F(JunctionChoiceTest, TheLinkTheCarArrivesOnIsAWayOnForACarTurningBack) {
    NetFixture net([](NetModel& m) { Junctions(m, AtK::OneNearTheCourse); });
    ASSERT_TRUE(net.opened);
    const Outcome waits = DriveInto(net, 10, 270);
    EXPECT_EQ(waits.status, 1);
    EXPECT_EQ(waits.link, 0);
    EXPECT_EQ(waits.reverse, 0);
    EXPECT_EQ(waits.x, kJx);
    EXPECT_EQ(waits.carried, 13);

    const Outcome back = DriveInto(net, 32, 270);
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.link, 0);
    EXPECT_EQ(back.reverse, 1);
    EXPECT_EQ(back.y, kRoadY);
    EXPECT_NEAR(back.x, kJx - 35 / 0.27654, 1.0);
    EXPECT_EQ(back.carried, 0);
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

} // namespace
