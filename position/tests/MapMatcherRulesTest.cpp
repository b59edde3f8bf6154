// The matcher's per-fix rules: the fix check, quality, tolerances, turn permission, the fix
// interval, start-up, standing still, the jump test, the one-way refusal and unmatched handling.
#include "position/MapMatcher.h"
#include "position/tests/MatchFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace matchtest;
using mkdev::NetModel;
using mkdev::RoadType;

namespace {

void Straight(NetModel& m, int oneWay = 0) {
    mkdev::LinkOptions o;
    o.oneWay = oneWay;
    m.AddLink(m.AddNode(kX0 + 6000, kRoadY), m.AddNode(kX0 + 30000, kRoadY), RoadType::NationalRoad, o);
}

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override { CMapMatcher::SetCarried(0, false); }
};

TEST_F(RulesTest, FixCheck) {
    struct Case {
        std::int32_t x, y;
        double hdop;
        int sats, speed, expected;
    } cases[] = {
        {kX0, kY0, 1.0, 8, 400, 0},       {44999999, kY0, 1.0, 8, 400, -1}, // west of the service area
        {47160000, kY0, 1.0, 8, 400, -1},                                   // the east edge is outside
        {kX0, 13890000, 1.0, 8, 400, -1},                                   // the north edge is outside
        {kX0, kY0, -0.5, 8, 400, -2},                                       // negative HDOP
        {kX0, kY0, 45.0, 8, 400, -2},                                       // HDOP 45
        {kX0, kY0, 44.9, 8, 400, 0},      {kX0, kY0, 1.0, 0, 400, -2},      // no satellites
        {kX0, kY0, 0.0, 8, 35, -2},                                         // HDOP 0 while below 3.6 km/h
        {kX0, kY0, 0.0, 8, 36, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMapMatcher::CheckFix(Fix(c.x, c.y, 0, c.speed, 0, c.hdop, c.sats)), c.expected)
            << c.x << " " << c.hdop << " " << c.sats << " " << c.speed;
    GpsPosRecord nan = Fix(kX0, kY0, 0, 400, 0, std::nan(""));
    EXPECT_EQ(CMapMatcher::CheckFix(nan), -2);
}

TEST_F(RulesTest, DistanceLimitAndHeadingTolerance) {
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(1.5, 0), 68); // 51 clamped up
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(2.5, 0), 85);
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(0.0, 0), 102);
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(3.5, 0), 102); // 119 clamped down
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(2.5, 3), 95);
    EXPECT_EQ(CMapMatcher::DistanceLimitFor(2.5, 4), 85);

    struct Case {
        int speed, motionClass, expected;
    } cases[] = {{500, 1, 34}, {500, 2, 34}, {500, 3, 23}, {35, 0, 180}, {36, 0, 42},
                 {129, 1, 53}, {130, 0, 31}, {399, 0, 31}, {400, 0, 23}};
    for (const Case& c : cases)
        EXPECT_EQ(CMapMatcher::HeadingToleranceFor(c.speed, c.motionClass), c.expected) << c.speed;
}

TEST_F(RulesTest, TurnPermission) {
    struct Case {
        std::uint16_t w;
        bool along, expected;
    } cases[] = {
        {0x2001, true, true},   {0x2001, false, false}, // class 2, only along
        {0x2002, true, false},  {0x2002, false, true},  // class 2, only against
        {0x1001, false, true},                          // class 1: not enforced
        {0x1021, false, false},                         // field A 1 enforces
        {0x1041, false, false},                         // field A 2 enforces
        {0x1061, false, true},                          // field A 3 does not
        {0x1009, false, false},                         // bits 2-4 = 2 enforce
        {0x1019, false, true},                          // bits 2-4 = 6 do not
        {0x2003, false, true},  {0x2000, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMapMatcher::IsTurnAllowed(c.w, c.along), c.expected) << std::hex << c.w;
}

TEST_F(RulesTest, FixQuality) {
    CMapMatcher m(nullptr);
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 35, 0, 0.0)), 0);
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 400, 0, 45.0)), 0);
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 400, 0, 0.0)), 60);          // 100 - 0 - 40
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 400, 0, 2.5)), 97);          // 100 - 3
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 400, 0, 1.4, 8, 'V')), 89);  // 90 - 1
    EXPECT_EQ(m.GetFixQuality(Fix(kX0, kY0, 0, 400, 0, 44.0, 8, 'V')), 46); // 90 - 44
}

TEST_F(RulesTest, FixIntervalWrapsAtTheMinute) {
    CMapMatcher m(nullptr);
    MatchResult r;
    m.Match(Fix(kX0, kY0, 0, 400, 59), r);
    EXPECT_EQ(m.GetFixInterval(), 1);
    m.Match(Fix(kX0, kY0, 0, 400, 1), r);
    EXPECT_EQ(m.GetFixInterval(), 2);
    m.Match(Fix(kX0, kY0, 0, 400, 10), r);
    EXPECT_EQ(m.GetFixInterval(), 1); // 9 s: not 1 or 2
    m.Match(Fix(kX0, kY0, 0, 400, 14), r);
    EXPECT_EQ(m.GetFixInterval(), 1);
}

TEST_F(RulesTest, StartUpBelowWalkingSpeedGivesTheRawFix) {
    NetFixture net([](NetModel& m) { Straight(m); });
    CMapMatcher m(&net.reader);
    MatchResult r;
    const GpsPosRecord f = Fix(kX0 + 10000, kRoadY + 20, 90, 35, 0);
    EXPECT_EQ(m.Match(f, r), 2);
    EXPECT_EQ(r.x, f.longitude);
    EXPECT_EQ(r.y, f.latitude);
    EXPECT_EQ(r.heading, 90);
    EXPECT_EQ(r.speedMps, 0);
    EXPECT_EQ(r.linkIndex, -1);
}

TEST_F(RulesTest, StandingCarHoldsItsPlaceUnlessAGoodFixJumps) {
    NetFixture net([](NetModel& m) { Straight(m); });
    struct Case {
        double metres, hdop;
        int sats;
        char status;
        bool jumps;
    } cases[] = {
        {50, 1.0, 8, 'A', false},  // too close for a jump
        {150, 1.0, 8, 'A', true},  // a good fix 100 m or more away
        {150, 5.0, 8, 'A', false}, // HDOP not below 5
        {150, 1.0, 3, 'A', false}, // fewer than 4 satellites
        {150, 1.0, 8, 'V', false}, // not a valid fix
    };
    for (const Case& c : cases) {
        CMapMatcher m(&net.reader);
        MatchResult first, r;
        ASSERT_EQ(m.Match(Fix(kX0 + 10000, kRoadY, 90, 400, 0), first), 1);
        const GpsPosRecord f =
            Fix(kX0 + 10000 + EastUnits(c.metres), kRoadY, 90, 20, 1, c.hdop, c.sats, c.status);
        m.Match(f, r);
        if (c.jumps) {
            EXPECT_EQ(r.status, 2) << c.metres;
            EXPECT_EQ(r.x, f.longitude);
            EXPECT_EQ(r.heading, 0);
            EXPECT_EQ(r.speedMps, 0);
            EXPECT_EQ(m.OffsetX(), 0);
            EXPECT_EQ(m.OffsetY(), 0);
        } else {
            EXPECT_EQ(r.status, 1) << c.metres << " " << c.hdop;
            EXPECT_EQ(r.x, first.x);
            EXPECT_EQ(r.moved, 0);
        }
    }
}

TEST_F(RulesTest, OneWayLinkIsRefusedAgainstItsDirectionAboveWalkingPace) {
    NetFixture oneWay([](NetModel& m) { Straight(m, 1); });
    NetFixture twoWay([](NetModel& m) { Straight(m, 0); });
    MatchResult r;
    {
        CMapMatcher m(&oneWay.reader);
        EXPECT_EQ(m.Match(Fix(kX0 + 10000, kRoadY + 10, 270, 400, 0), r), 2);
        CMapMatcher along(&oneWay.reader);
        EXPECT_EQ(along.Match(Fix(kX0 + 10000, kRoadY + 10, 90, 400, 0), r), 1);
        EXPECT_EQ(r.reverse, 0);
    }
    {
        CMapMatcher m(&twoWay.reader);
        EXPECT_EQ(m.Match(Fix(kX0 + 10000, kRoadY + 10, 270, 400, 0), r), 1);
        EXPECT_EQ(r.reverse, 1);
    }
    // Speed 3 (0.3 km/h) or less: the one-way code is not asked (reached by the alternative search,
    // which has no low-speed step).
    for (int speed : {3, 4}) {
        CMapMatcher m(&oneWay.reader);
        ASSERT_EQ(m.Match(Fix(kX0 + 10000, kRoadY + 10, 270, 400, 0), r), 2);
        m.RequestRematch();
        m.Match(Fix(kX0 + 10000, kRoadY + 10, 270, speed, 1), r);
        EXPECT_EQ(r.status, speed <= 3 ? 1 : 2) << speed;
        if (speed <= 3) {
            EXPECT_EQ(r.reverse, 1);
        }
    }
}

// A car matched on the road whose fixes then lie where no map is (900 km east, beyond the service
// area: check -1; or inside the area but off every map sheet, where no search runs) keeps its
// matched place: the previous result is repeated with nothing moved, and a fix beyond the service
// area is marked as no fix. The next fix on the road is tracked on from that place.
TEST_F(RulesTest, AFixWhereNoMapIsRepeatsTheMatchedPlace) {
    struct Case {
        const char* what;
        std::int32_t x, y;
        int hasFix;
    } cases[] = {
        {"900 km east, beyond the service area", kX0 + EastUnits(900000), kRoadY, 0},
        {"inside the service area, no map sheet there", 45100000, 12000000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetFixture net([](NetModel& m) { Straight(m); });
        CMapMatcher m(&net.reader);
        MatchResult r;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(m.Match(Fix(kX0 + 10000 + 40 * i, kRoadY, 90, 400, i), r), 1);
        const MatchResult matched = r;
        for (int i = 3; i < 6; ++i) {
            EXPECT_EQ(m.Match(Fix(c.x + 40 * (i - 3), c.y, 90, 400, i), r), 1) << i;
            EXPECT_EQ(r.linkIndex, 0) << i;
            EXPECT_EQ(r.x, matched.x) << i;
            EXPECT_EQ(r.y, matched.y) << i;
            EXPECT_EQ(r.moved, 0) << i;
            EXPECT_EQ(r.hasFix, c.hasFix) << i;
        }
        ASSERT_EQ(m.Match(Fix(matched.x + 40, kRoadY, 90, 400, 6), r), 1);
        EXPECT_EQ(r.linkIndex, 0);
        EXPECT_GT(r.x, matched.x);
    }
}

TEST_F(RulesTest, UnmatchedFixesCarryTheLastOffsetWhichDecays) {
    NetFixture net([](NetModel& m) { Straight(m); });
    CMapMatcher m(&net.reader);
    MatchResult r;
    const std::int32_t x = kX0 + 10000;
    const std::int32_t north = NorthUnits(20); // the fixes run 20 m north of the road
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m.Match(Fix(x + 40 * i, kRoadY + north, 90, 400, i), r), 1);
    const MatchResult last = r;
    // The car leaves the road northwards: the course is 90 degrees off the link.
    const std::int32_t fx = x + 80;
    std::int32_t fy = kRoadY + north + NorthUnits(11);
    ASSERT_EQ(m.Match(Fix(fx, fy, 0, 400, 3), r), 2);
    std::int32_t ox = last.x - fx, oy = last.y - (kRoadY + north);
    EXPECT_EQ(r.x, fx + ox);
    EXPECT_EQ(r.y, fy + oy);
    EXPECT_EQ(r.heading, 0);
    EXPECT_EQ(r.linkIndex, -1);
    EXPECT_EQ(r.speedMps, 11); // (400 + 5) / 36
    // Each further unmatched fix within 200 m of the last position keeps four fifths of the offset.
    for (int i = 4; i < 7; ++i) {
        fy += NorthUnits(11);
        ox = ox * 40 / 50;
        oy = oy * 40 / 50;
        ASSERT_EQ(m.Match(Fix(fx, fy, 0, 400, i), r), 2);
        EXPECT_EQ(r.x, fx + ox) << i;
        EXPECT_EQ(r.y, fy + oy) << i;
    }
    // Below 3.6 km/h an unmatched car stands.
    const MatchResult before = r;
    ASSERT_EQ(m.Match(Fix(fx, fy + NorthUnits(30), 0, 20, 7), r), 2);
    EXPECT_EQ(r.x, before.x);
    EXPECT_EQ(r.y, before.y);
    EXPECT_EQ(r.moved, 0);
}

TEST_F(RulesTest, AfterMissedFixesTheMoveCountsOnlyUnderSpeedTimesMissesTimesTwo) {
    NetFixture net([](NetModel& m) { Straight(m); });
    const std::int32_t x = kX0 + 10000;
    // Two unusable fixes on an open road (no dead reckoning: the result is repeated, its check code
    // kept), then a fix d metres on: the advance is ((d as whole metres) + 11) / 2, and it counts as
    // moved only while below 11 m/s x 2 misses x 2 = 44 m. 108 units are 29.9 m, 361 units 99.8 m.
    struct Case {
        std::int32_t units;
        int expectedMoved;
    } cases[] = {{108, (29 + 11) / 2}, {361, 0}}; // (99 + 11) / 2 = 55: not below 44
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        CMapMatcher m(&net.reader);
        MatchResult r;
        ASSERT_EQ(m.Match(Fix(x, kRoadY, 90, 400, 0), r), 1);
        m.Match(Fix(x, kRoadY, 90, 400, 1, 1.0, 0), r);
        EXPECT_EQ(r.speedMps, 0);
        EXPECT_EQ(r.checkCode, 0);
        m.Match(Fix(x, kRoadY, 90, 400, 2, 1.0, 0), r);
        EXPECT_EQ(m.MissCount(), 2);
        ASSERT_EQ(m.Match(Fix(x + c.units, kRoadY, 90, 400, 3), r), 1);
        EXPECT_NEAR(r.moved, c.expectedMoved, 1);
        EXPECT_EQ(m.MissCount(), 0);
    }
}

// Fixes that jump about by more than the car moves are of motion class 3 (as slow fixes with
// scatter are nearly every one), whose tracking keeps the place it walks without measuring it
// against the fix. Such a place is kept for one fix that lies beyond the distance limit (68 m at
// HDOP 1, 78 in class 3), as a wild fix may: not for a second one in a row. The car then has no
// link, and the next fix, of class 3 too, is searched (a car that has lost its road is searched for
// with any fix) and finds the road again. Neither rule asks the speed: they act in class 3 at a
// walk as at 60 km/h. On the straight road: a fix 90 m north of the car (course still east), then
// one 95 m north, then one back on the road; each some metres on east, enough for a jump of more
// than the reported speed (2 m/s more below 15 km/h, else 4) at every fix: at 5 km/h (1 m/s)
// 10 and 30 units, at 60 km/h (17 m/s) 40 and 60 m.
TEST_F(RulesTest, AFarPlaceIsKeptForOneFixOfClassThreeAndTheRoadIsFoundAgainAfterTheSecond) {
    struct Case {
        int speed;
        std::int32_t second, third; // units east of the car of the second and the third fix
    } cases[] = {{50, 10, 40}, {600, EastUnits(40), EastUnits(60)}};
    NetFixture net([](NetModel& m) { Straight(m); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        CMapMatcher::SetCarried(0, false);
        CMapMatcher m(&net.reader);
        MatchResult matched, r;
        const std::int32_t x = kX0 + 10000;
        ASSERT_EQ(m.Match(Fix(x, kRoadY, 90, c.speed, 0), matched), 1);
        const GpsPosRecord wild = Fix(x, kRoadY + NorthUnits(90), 90, c.speed, 1);
        ASSERT_EQ(m.Match(wild, r), 1);
        EXPECT_EQ(m.MotionClass(), 3);
        EXPECT_EQ(r.linkIndex, 0);
        EXPECT_EQ(r.y, kRoadY);
        const MatchResult kept = r;
        const GpsPosRecord second = Fix(x + c.second, kRoadY + NorthUnits(95), 90, c.speed, 2);
        EXPECT_EQ(m.Match(second, r), 2);
        EXPECT_EQ(m.MotionClass(), 3);
        EXPECT_EQ(r.linkIndex, -1);
        // Off its road the car is placed at the fix moved by the last difference between the
        // matched place and its fix.
        EXPECT_EQ(r.x, second.longitude + (kept.x - wild.longitude));
        EXPECT_EQ(r.y, second.latitude + (kept.y - wild.latitude));
        ASSERT_EQ(m.Match(Fix(x + c.third, kRoadY, 90, c.speed, 3), r), 1);
        EXPECT_EQ(m.MotionClass(), 3);
        EXPECT_EQ(r.linkIndex, 0);
        EXPECT_EQ(r.y, kRoadY);
    }
}

// Tracking keeps a car on its road while its course stays within the heading tolerance: a road
// that parts from the car's way at a small angle would hold the car until it lay 68 m or more
// from its fix. A tracked place more than 20 m from its fix gives way to a road the full search
// finds within half that distance. The car is on A (link 0, east) when its fixes take B, which
// starts 5 m north of A and runs at a bearing of 80 (10 degrees off A): at 40 km/h, a fix every
// 11 m along B. While the fix lies within 15 m of A the car stays on A; once it lies 25 m or more
// from A, the car is on B, within 3 m of its fix.
TEST_F(RulesTest, ATrackedPlaceFarFromItsFixGivesWayToARoadNearIt) {
    const std::int32_t bx = kX0 + 10000, by = kRoadY + NorthUnits(5);
    const double sin10 = std::sin(10.0 * 3.14159265358979 / 180.0),
                 cos10 = std::cos(10.0 * 3.14159265358979 / 180.0);
    NetFixture net([&](NetModel& m) {
        Straight(m);
        m.AddLink(m.AddNode(bx, by), m.AddNode(bx + EastUnits(1000 * cos10), by + NorthUnits(1000 * sin10)),
                  RoadType::NationalRoad);
    });
    CMapMatcher m(&net.reader);
    MatchResult r;
    ASSERT_EQ(m.Match(Fix(bx - EastUnits(30), kRoadY, 90, 400, 0), r), 1);
    ASSERT_EQ(r.linkIndex, 0);
    bool onB = false;
    for (int k = 1; k <= 20; ++k) {
        const double along = 11.0 * k;
        const std::int32_t x = bx + EastUnits(along * cos10), y = by + NorthUnits(along * sin10);
        SCOPED_TRACE(k);
        ASSERT_EQ(m.Match(Fix(x, y, 80, 400, k), r), 1);
        const double fromA = 5.0 + along * sin10;
        if (fromA < 15.0) {
            EXPECT_EQ(r.linkIndex, 0);
        } else if (fromA >= 25.0) {
            EXPECT_EQ(r.linkIndex, 1);
            EXPECT_LE(r.fixDistance, 3);
        }
        onB = onB || r.linkIndex == 1;
    }
    EXPECT_TRUE(onB);
}

// A receiver whose fixes lie a steady 22 m off the road (between tall buildings) keeps the car's
// place that far from them fix after fix, and it is right: the give-way of a place far from its fix
// waits until the place draws away from its fixes. The car drives A east at 40 km/h, every fix
// 22 m north of it; 200 m on, road B begins 22 m north of A and runs beside it, under the fixes.
// The car stays on A, its place on A's line abreast of the fix, at every fix.
TEST_F(RulesTest, ASteadyOffsetKeepsTheCarOnItsRoadBesideARoadUnderTheFixes) {
    const std::int32_t x0 = kX0 + 10000, north = NorthUnits(22);
    NetFixture net([&](NetModel& m) {
        Straight(m);
        m.AddLink(m.AddNode(x0 + EastUnits(200), kRoadY + north), m.AddNode(kX0 + 28000, kRoadY + north),
                  RoadType::NationalRoad);
    });
    CMapMatcher m(&net.reader);
    MatchResult r;
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        const std::int32_t x = x0 + EastUnits(11.0 * k);
        ASSERT_EQ(m.Match(Fix(x, kRoadY + north, 90, 400, k), r), 1);
        EXPECT_EQ(r.linkIndex, 0);
        EXPECT_EQ(r.y, kRoadY);
        EXPECT_NEAR(r.x, x, EastUnits(12)); // within one fix's advance of abreast
    }
}

// The give-way of a tracked place far from its fix keeps to the rule of the full search: a place
// found on the previous place's link, the same way, but behind it, is not taken; the previous
// place stands. On the straight road east at 40 km/h, a fix 25 m behind the car (scatter): the
// advance, (-25 measured + 11 by speed) / 2, is below 0, so tracking leaves the car where it was,
// 25 m from the fix (motion class 3: 25 m/s measured against 11 reported). The search finds the
// road at the fix, 0 m from it, behind the car: the car stays where it was, not pulled back 25 m.
TEST_F(RulesTest, AFarTrackedPlaceIsNotPulledBackAlongItsOwnLink) {
    NetFixture net([](NetModel& m) { Straight(m); });
    CMapMatcher m(&net.reader);
    MatchResult first, r;
    const std::int32_t x = kX0 + 10000;
    ASSERT_EQ(m.Match(Fix(x, kRoadY, 90, 400, 0), first), 1);
    ASSERT_EQ(m.Match(Fix(x - EastUnits(25), kRoadY, 90, 400, 1), r), 1);
    EXPECT_EQ(m.MotionClass(), 3);
    EXPECT_EQ(r.linkIndex, 0);
    EXPECT_EQ(r.reverse, 0);
    EXPECT_EQ(r.x, first.x);
    EXPECT_EQ(r.y, kRoadY);
}

TEST_F(RulesTest, RematchFindsAnotherLink) {
    // Two parallel roads 30 m apart: link 0 on kRoadY, link 1 to its north.
    NetFixture net([](NetModel& m) {
        Straight(m);
        m.AddLink(m.AddNode(kX0 + 6000, kRoadY + NorthUnits(30)),
                  m.AddNode(kX0 + 30000, kRoadY + NorthUnits(30)), RoadType::NationalRoad);
    });
    CMapMatcher m(&net.reader);
    MatchResult r;
    ASSERT_EQ(m.Match(Fix(kX0 + 10000, kRoadY + NorthUnits(5), 90, 400, 0), r), 1);
    EXPECT_EQ(r.linkIndex, 0);
    m.RequestRematch();
    ASSERT_EQ(m.Match(Fix(kX0 + 10040, kRoadY + NorthUnits(5), 90, 400, 1), r), 1);
    EXPECT_EQ(r.linkIndex, 1);
    EXPECT_EQ(r.y, kRoadY + NorthUnits(30));
    EXPECT_EQ(r.checkCode, 0);
    // One-shot: the next fix tracks on from link 1... and the fix near link 0 pulls it back only
    // through the ordinary rules.
    ASSERT_EQ(m.Match(Fix(kX0 + 10080, kRoadY + NorthUnits(30), 90, 400, 2), r), 1);
    EXPECT_EQ(r.linkIndex, 1);
}

} // namespace

namespace {

// Hostile fixes (NaN and huge HDOP, coordinates at and beyond the service area, wrapping seconds,
// any course and speed) never crash the matcher or the pedestrian engine, and every result stays
// one of the three statuses.
TEST_F(RulesTest, HostileFixesAreHandledSafely) {
    NetFixture net([](NetModel& m) {
        Straight(m);
        m.AddLink(m.AddNode(kX0 + 18000, kRoadY - 9000), m.AddNode(kX0 + 18000, kRoadY + 9000),
                  RoadType::ExpresswayTunnel);
    });
    CMapMatcher m(&net.reader);
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const std::int32_t xs[] = {kX0 + 10000, kX0 + 18000, 0,        -2147483647 - 1,
                               2147483647,  44999999,    47159999, 45000000};
    const std::int32_t ys[] = {kRoadY, kRoadY + 100, 0, -2147483647 - 1, 2147483647, 13889999, 11910000};
    const double hdops[] = {1.0, 0.0, -1.0, 44.99, 45.0, 1e300, std::nan(""), 0.5};
    for (int i = 0; i < 3000; ++i) {
        const std::int64_t x =
            static_cast<std::int64_t>(xs[next() % 8]) + static_cast<int>(next() % 200) - 100;
        GpsPosRecord f = Fix(static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
                             ys[next() % 7], static_cast<int>(next() % 65536),
                             static_cast<int>(next() % 65536), static_cast<int>(next() % 256),
                             hdops[next() % 8], static_cast<int>(next() % 256) - 128, "AV"[next() % 2]);
        if (i % 3 == 0) { // mostly a plausible drive along the road, to reach the tracking paths
            f.longitude = kX0 + 8000 + (i * 40) % 20000;
            f.latitude = kRoadY + static_cast<std::int32_t>(next() % 60) - 30;
        }
        if (i % 500 == 0) m.RequestRematch();
        MatchResult r;
        const int status = m.Match(f, r);
        ASSERT_TRUE(status >= 1 && status <= 3) << i;
    }
}

} // namespace
