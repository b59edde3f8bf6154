// The car as the map draws it, beside the matcher's own result: while the matcher waits at a
// junction with a distance carried and then moves on by it, the car drawn keeps moving with the
// car, and the matcher's result (what guidance works from) stays exactly what the tracking step
// gives.
#include "position/DrawnCar.h"
#include "position/MapMatcher.h"
#include "position/tests/MatchFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace matchtest;
using mkdev::NetModel;
using mkdev::RoadType;

namespace {

// Fewest x units that measure at least the metres (0.27654 m per unit).
std::int32_t UnitsFor(int metres) {
    return static_cast<std::int32_t>(std::ceil(metres / 0.27654));
}

class DrawnCarTest : public ::testing::Test {
protected:
    void SetUp() override { CMapMatcher::SetCarried(0, false); }
    void TearDown() override { CMapMatcher::SetCarried(0, false); }
};

// Straight through a crossroads at 40 km/h: W (0) east into J, E (1) on east, N (2) north; the
// car 8 m before J, then fixes 15, 26, 37 and 48 m on (7, 18, 29 and 40 m past J), on a route that
// turns north at J (the car leaves it). E is the way nearest the course and not on the route: the
// matcher waits at the end of W while 5 and 16 m are carried (11 m a fix by speed, below 17), then
// takes E with 27 m, and tracks on 11 m the next second ((12 m measured from 27 m past J to the fix
// 39.9 m past it, + 11) / 2): 38 m past J.
// The car drawn goes on past J meanwhile: at least half of the 11 m the car drives a second and
// at most two fifths more, never past the fix, never more than 20 m from it.
TEST_F(DrawnCarTest, ACarWaitingAtACrossroadsIsDrawnDrivingOn) {
    const std::int32_t jx = kX0 + 18000;
    NetFixture net([&](NetModel& m) {
        const int j = m.AddNode(jx, kRoadY);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), j, RoadType::NationalRoad);
        m.AddLink(j, m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad);
        m.AddLink(j, m.AddNode(jx, kRoadY + 12000), RoadType::NationalRoad);
    });
    ASSERT_TRUE(net.opened);
    class TurnNorth : public CRouteLinkQuery {
    public:
        bool IsValid() const override { return true; }
        bool HasLink(int, int link, int against) const override {
            return against == 0 && (link == 0 || link == 2);
        }
    } turnNorth;
    {
        CMapMatcher::SetCarried(0, false);
        CMapMatcher m(&net.reader);
        m.SetRoutePath(&turnNorth);
        CDrawnCar car;
        MatchResult r;
        GpsPosRecord f = Fix(jx - 30, kRoadY, 90, 400, 0);
        ASSERT_EQ(m.Match(f, r), 1);
        MatchResult drawn = car.Step(m, f, r);
        EXPECT_EQ(drawn.x, r.x);
        double last = (drawn.x - jx) * 0.27654; // metres east of J
        const int carried[] = {5, 16, 0, 0};
        const int along[] = {0, 0, 27, 38}; // metres along E
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i + 1);
            f = Fix(jx - 30 + UnitsFor(15 + 11 * i), kRoadY, 90, 400, i + 1);
            ASSERT_EQ(m.Match(f, r), 1);
            // The matcher's result, as the tracking step gives it.
            EXPECT_EQ(CMapMatcher::CarriedDistance(), carried[i]);
            if (i < 2) {
                EXPECT_EQ(r.linkIndex, 0);
                EXPECT_EQ(r.x, jx);
            } else {
                EXPECT_EQ(r.linkIndex, 1);
                EXPECT_LE(std::abs(r.x - (jx + along[i] / 0.27654)), 1.0);
            }
            drawn = car.Step(m, f, r);
            const double at = (drawn.x - jx) * 0.27654, fix = (f.longitude - jx) * 0.27654;
            EXPECT_EQ(drawn.status, 1);
            EXPECT_EQ(drawn.y, kRoadY);
            EXPECT_GE(at - last, 5.0 - 0.6) << "the car drawn stands";
            EXPECT_LE(at - last, 15.0 + 0.6) << "the car drawn leaps";
            EXPECT_LE(at, fix + 0.6);
            EXPECT_LE(fix - at, 20.0);
            // Past J the car is drawn on E; its record is the matcher's in all but the place.
            if (at > 0.6) {
                EXPECT_EQ(drawn.linkIndex, 1);
            }
            EXPECT_EQ(drawn.speedMps, r.speedMps);
            last = at;
        }
    }
}

// Two junctions 6 m apart (a crossing of a dual carriageway): W (0) east into J1, the short link
// S (1) from J1 to J2, E (2) on east from J2, a road north from J1 (3) and one south from J2 (4).
// A car driving straight through at 30, 40 and 50 km/h, a fix a second exactly on the road, with
// or without a route along W, S and E: the matcher takes the car on through both junctions as its
// fixes pass them (it holds it at neither: the car's place stays within 20 m of its fix), and the
// car drawn moves on at every fix, never by more than 20 m and never more than 20 m from the fix.
TEST_F(DrawnCarTest, ACarDrivingThroughTwoJunctionsCloseTogetherIsDrawnMovingAtEveryFix) {
    constexpr std::int32_t j1 = kX0 + 18000, j2 = j1 + 22; // 22 units: 6 m
    NetFixture net([](NetModel& m) {
        const int a = m.AddNode(j1, kRoadY), b = m.AddNode(j2, kRoadY);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), a, RoadType::NationalRoad);
        m.AddLink(a, b, RoadType::NationalRoad);
        m.AddLink(b, m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad);
        m.AddLink(a, m.AddNode(j1, kRoadY + 12000), RoadType::NationalRoad);
        m.AddLink(b, m.AddNode(j2, kRoadY - 12000), RoadType::NationalRoad);
    });
    class StraightOn : public CRouteLinkQuery {
    public:
        bool IsValid() const override { return true; }
        bool HasLink(int, int link, int against) const override { return against == 0 && link <= 2; }
    } straightOn;
    const CRouteLinkQuery* routes[] = {nullptr, &straightOn};
    for (const int kmh : {30, 40, 50}) {
        for (const CRouteLinkQuery* route : routes) {
            SCOPED_TRACE(::testing::Message() << kmh << " km/h" << (route ? ", on a route" : ""));
            CMapMatcher::SetCarried(0, false);
            CMapMatcher m(&net.reader);
            m.SetRoutePath(route);
            CDrawnCar car;
            const double step = kmh / 3.6; // metres a second
            double lastDrawn = 0.0;
            // From 100 m before J1 to 100 m past J2.
            for (int i = 0; step * i <= 206.0; ++i) {
                const double metres = step * i - 100.0; // east of J1
                const std::int32_t fx = j1 + static_cast<std::int32_t>(std::lround(metres / 0.27654));
                const GpsPosRecord f = Fix(fx, kRoadY, 90, kmh * 10, i);
                MatchResult r;
                ASSERT_EQ(m.Match(f, r), 1) << i;
                EXPECT_LE(std::abs((r.x - j1) * 0.27654 - metres), 20.0) << i << ": the matched place";
                const MatchResult drawn = car.Step(m, f, r);
                const double at = (drawn.x - j1) * 0.27654; // metres east of J1
                EXPECT_EQ(drawn.y, kRoadY) << i;
                EXPECT_LE(std::abs(at - metres), 20.0) << i << ": drawn " << at << " m, fix " << metres;
                if (i > 0) {
                    EXPECT_GT(at, lastDrawn) << i << ": the car drawn stands";
                    EXPECT_LE(at - lastDrawn, 20.0) << i << ": the car drawn jumps";
                }
                lastDrawn = at;
            }
        }
    }
}

// A result without a link (the matcher lost the road) is drawn as it is, and so is the first.
TEST_F(DrawnCarTest, APlaceOffTheRoadsIsDrawnWhereTheMatcherPutsIt) {
    NetFixture net([](NetModel& m) {
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad);
    });
    CMapMatcher m(&net.reader);
    CDrawnCar car;
    MatchResult r;
    GpsPosRecord f = Fix(kX0 + 10000, kRoadY, 90, 400, 0);
    ASSERT_EQ(m.Match(f, r), 1);
    MatchResult drawn = car.Step(m, f, r);
    EXPECT_EQ(drawn.x, r.x);
    EXPECT_EQ(drawn.y, r.y);
    // A standing car's good fix 1,000 units (300 m) north of the road: the matcher takes the raw
    // fix, without a link.
    f = Fix(kX0 + 10040, kRoadY + 1000, 0, 0, 1);
    ASSERT_EQ(m.Match(f, r), 2);
    drawn = car.Step(m, f, r);
    EXPECT_EQ(drawn.status, 2);
    EXPECT_EQ(drawn.x, r.x);
    EXPECT_EQ(drawn.y, r.y);
}

// Off the roads (the nearest road 300 m away) the matcher's place is the fix itself, scatter and
// all. Eastbound at 40 km/h: a fix 3 m behind the last (along the course) leaves the car drawn
// where it was; one 11 m ahead of it takes it there.
TEST_F(DrawnCarTest, OffTheRoadsAScatteredFixBehindLeavesTheCarDrawnWhereItWas) {
    NetFixture net([](NetModel& m) {
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY), m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad);
    });
    CMapMatcher m(&net.reader);
    CDrawnCar car;
    const std::int32_t x = kX0 + 10000, y = kRoadY + 1000;
    MatchResult r;
    GpsPosRecord f = Fix(x, y, 90, 400, 0);
    ASSERT_EQ(m.Match(f, r), 2);
    MatchResult drawn = car.Step(m, f, r);
    EXPECT_EQ(drawn.x, x);
    f = Fix(x - 11, y, 90, 400, 1); // 3 m behind
    ASSERT_EQ(m.Match(f, r), 2);
    EXPECT_EQ(r.x, x - 11);
    drawn = car.Step(m, f, r);
    EXPECT_EQ(drawn.x, x);
    EXPECT_EQ(drawn.y, y);
    EXPECT_EQ(drawn.status, 2);
    f = Fix(x + 40, y, 90, 400, 2); // 11 m ahead
    ASSERT_EQ(m.Match(f, r), 2);
    drawn = car.Step(m, f, r);
    EXPECT_EQ(drawn.x, x + 40);
}

} // namespace
