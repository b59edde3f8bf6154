// The guidance manager: the distance table walk, the prompt chosen at each distance, arrival and
// off-route messages, facility names in exit and junction prompts, and the display record; the
// prompts are checked on the images the voice thread plays.
#include "position/GuideManager.h"
#include "position/SoundIndex.h"
#include "position/tests/GuideFixture.h"
#include "position/tests/VoiceFixture.h"

#include <functional>
#include <memory>
#include <utility>

using namespace guidetest;
using Clips = std::vector<std::vector<int>>;

namespace {

TEST(GuideTableWalk, ClipsByStageAndDistance) {
    struct Case {
        int stage, d;
        bool goal, expressway;
        int clip;
    } cases[] = {
        // Stage 0: a new manoeuvre.
        {0, 0, false, false, 2},
        {0, 150, false, false, 34},
        {0, 151, false, false, 13},
        {0, 201, false, false, 14},
        {0, 251, false, false, 15},
        {0, 300, false, false, 15},
        {0, 301, false, false, 16},
        {0, 380, false, false, 16},
        {0, 381, false, false, 17},
        {0, 480, false, false, 17},
        {0, 481, false, false, 18},
        {0, 1000, false, false, 23},
        {0, 1080, false, false, 23},
        {0, 1081, false, false, 24},
        {0, 2000, false, false, 33},
        {0, 2050, false, false, 33},
        {0, 2051, false, false, 2},
        {0, 2100, false, false, 2},
        {0, 70, true, false, 34},
        {0, 71, true, false, 12},
        {0, 150, true, false, 12},
        {0, 280, false, true, 34},
        {0, 281, false, true, 16},
        // Stage 1: the manoeuvre was announced.
        {1, 450, false, false, 0},
        {1, 400, false, false, 16},
        {1, 281, false, false, 16},
        {1, 280, false, false, 0},
        {1, 150, false, false, 34},
        {1, 100, false, false, 34},
        {1, 70, false, false, 0},
        {1, 70, true, false, 34},
        {1, 200, true, false, 0},
        {1, 300, false, true, 0},
        {1, 71, false, true, 34},
        {1, 600, false, false, 18},
        {1, 601, false, false, 0},
        {1, 1100, false, false, 23},
        {1, 2000, false, false, 33},
        // Stage 2: guide points.
        {2, 700, false, false, 18},
        {2, 400, false, false, 16},
        {2, 150, false, false, 34},
        {2, 800, false, false, 20},
        {2, 1100, false, true, 23},
        {2, 950, false, true, 20},
        {2, 0, false, true, 20},
        // Stage 3: facilities.
        {3, 949, false, true, 22},
        {3, 950, false, true, 23},
        {3, 1099, false, true, 23},
        {3, 1100, false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGuideManager::TableWalk(c.stage, c.d, c.goal, c.expressway), c.clip)
            << "stage " << c.stage << " at " << c.d << (c.goal ? " goal" : "")
            << (c.expressway ? " expressway" : "");
}

// Three 3 km links: turn left at the end of the second, right at the end of the third, then the goal.
CRoutePath TwoTurns() {
    return MakeRoute({{3000, 0, 0}, {3000, 1, 12}, {3000, 1, 13}, {500, 3, 60}});
}

// TwoTurns() with the car on its third item and off it (on link 150, no item of it) at 20 m/s.
struct OnAndOffRoute {
    CRoutePath path = TwoTurns();
    MatchResult on = CarOn(path, 2, 3000, 2500);
    MatchResult off = [this] {
        MatchResult m = CarOn(path, 50, 3000, 100);
        m.speedMps = 20;
        return m;
    }();
};

class GuideManagerTest : public SoundFixture {
protected:
    GuideManagerTest() {
        VoiceData voice;
        voice.Name(1, u"가람").Name(2, u"한울고속도로").Name(3, u"바람").Name(4, u"누리");
        voice.Write(MapData());
        mkdev::WriteMapFile(MapData(), "Wave/RestareaDB.db",
                            mkdev::RestAreaTable({{1, 2, 1, 0, 0, 0, Utf16ToCp949(u"누리휴게소(상)")},
                                                  {3, 0, 0, 0, 2, 0, Utf16ToCp949(u"가람IC")},
                                                  {4, 0, 0, 0, 1, 0, Utf16ToCp949(u"누리JC")}}));
        mkdev::WriteMapFile(MapData(), "Wave/HighwayDB.db",
                            mkdev::HighwayTable({{1, Utf16ToCp949(u"한울고속도로;바람")}}));
        // No guide-point file: code 2, everything else loaded.
        EXPECT_EQ(manager.LoadData(kFolder, 1), CGuideManager::kGuidePointsFailed);
        manager.Reset();
    }
    ~GuideManagerTest() override { CSoundIndex::Destroy(); }

    // One step at the car's place and one voice-thread pass.
    void Step(const MatchResult& car, CRoutePath* path, std::int32_t destX = 0, std::int32_t destY = 0) {
        manager.Guide(cont, car, path, nullptr, nullptr, 0, 0, destX, destY);
        manager.ProcessVoice();
    }
    // Fixes at one of r's places, the goal 20000 units east of its place off the route.
    void Drive(OnAndOffRoute& r, const MatchResult& car, int fixes) {
        for (int i = 0; i < fixes; ++i) Step(car, &r.path, r.off.x + 20000, r.off.y);
    }

    CGuideManager manager;
    int cont = 1;
};

TEST_F(GuideManagerTest, ANewManoeuvreIsAnnouncedByItsDistanceBand) {
    CRoutePath path = TwoTurns();
    struct Case {
        int d;
        PromptRequest request;
    } cases[] = {
        {1000, {23, 12, 0, 2, 13}}, // the right turn is 3 km further: no connector, its clip 2 kept
        {480, {17, 12, 0, 2, 13}},
        {481, {18, 12, 0, 2, 13}},
        {2100, {2, 15, 0, 0, 0}}, // beyond 2,050 m: follow the road
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        manager.Reset();
        manager.Guide(cont, CarOn(path, 1, 3000, c.d), &path, nullptr, nullptr, 0, 0, 0, 0);
        EXPECT_EQ(manager.DistanceToNext(), c.d);
        EXPECT_EQ(manager.NextGuide(), 1);
        EXPECT_TRUE(manager.PromptRequested());
        EXPECT_EQ(manager.Request(), c.request);
    }
}

TEST_F(GuideManagerTest, AnAnnouncedManoeuvreIsRepeatedOnlyInItsBands) {
    CRoutePath path = TwoTurns();
    Step(CarOn(path, 1, 3000, 1000), &path);
    Step(CarOn(path, 1, 3000, 990), &path); // the same band: not again
    Step(CarOn(path, 1, 3000, 450), &path);
    EXPECT_FALSE(manager.PromptRequested());
    EXPECT_EQ(manager.Request(), (PromptRequest{0, 12, 0, 0, 0}));
    Step(CarOn(path, 1, 3000, 400), &path);
    Step(CarOn(path, 1, 3000, 390), &path);
    EXPECT_FALSE(manager.PromptRequested()); // an identical request for the same guide item
    Step(CarOn(path, 1, 3000, 100), &path);
    EXPECT_EQ(Played(), (Clips{{23, 37, 74}, {16, 37, 74}, {34, 74}}));
    // On the next link the right turn is new, with the goal 500 m behind it: its clip 18 is kept
    // in the request, but without a connector it is not said.
    Step(CarOn(path, 2, 3000, 300), &path);
    EXPECT_EQ(manager.NextGuide(), 2);
    EXPECT_EQ(manager.Request(), (PromptRequest{15, 13, 0, 18, 60}));
    EXPECT_EQ(Played(), (Clips{{15, 37, 75}}));
}

// Guidance steps go on while a prompt sounds (the voice thread waits for its sound). A step in
// that time finds the manoeuvre announced: it asks for nothing, and the prompt is not followed
// by the same manoeuvre at the next distance ("1 km", then "900 m" as soon as it ends).
TEST_F(GuideManagerTest, AStepWhileThePromptSoundsDoesNotQueueItAgain) {
    CRoutePath path = TwoTurns();
    struct StepDuringSound : SoundOutput {
        std::function<void()> during;
        std::shared_ptr<SoundRecorder> recorder;
        void Play(const SoundClip& clip) override {
            recorder->Play(clip);
            if (during) std::exchange(during, nullptr)();
        }
    };
    auto output = std::make_shared<StepDuringSound>();
    output->recorder = recorder;
    bool askedDuring = true;
    output->during = [&] {
        manager.Guide(cont, CarOn(path, 1, 3000, 880), &path, nullptr, nullptr, 0, 0, 0, 0);
        askedDuring = manager.PromptRequested();
    };
    SoundSetOutput(output);
    Step(CarOn(path, 1, 3000, 1000), &path);
    EXPECT_FALSE(askedDuring);
    manager.ProcessVoice();
    Step(CarOn(path, 1, 3000, 860), &path);
    EXPECT_EQ(Played(), (Clips{{23, 37, 74}}));
    SoundSetOutput(recorder);
}

// An announced manoeuvre is said again in each repeat band it reaches (981..1100 m, 481..600 m,
// 1981..2050 m), however soon after its first prompt, then at 300 m and when close; within a band
// the identical request is not said twice. The left turn's second part (the right turn 3 km on)
// has clip 2 and no connector, so it is never said.
TEST_F(GuideManagerTest, AnAnnouncedManoeuvreIsRepeatedInEveryBandItReaches) {
    CRoutePath path = TwoTurns();
    struct Case {
        std::vector<int> distances;
        Clips said;
    } cases[] = {
        // 1.1 km (q 9, r 0: clip 24); 50 m on, the 1 km band (23); 1,000 m is the same request.
        {{1100, 1050, 1000, 700, 600, 590, 400, 100},
         {{24, 37, 74}, {23, 37, 74}, {18, 37, 74}, {16, 37, 74}, {34, 74}}},
        // 600 m (q 4, r 20: clip 19); 30 m on, the 500 m band (18).
        {{620, 590, 500, 400, 100}, {{19, 37, 74}, {18, 37, 74}, {16, 37, 74}, {34, 74}}},
        // Beyond 2,050 m the road is followed (clip 2, code 15: 2 55); 40 m on, inside 2,050 m,
        // the turn is announced but not new: the 2 km band (33), then 1 km.
        {{2080, 2040, 2000, 1100, 1050}, {{2, 55}, {33, 37, 74}, {23, 37, 74}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distances.front());
        manager.Reset();
        Played();
        for (int d : c.distances) Step(CarOn(path, 1, 3000, d), &path);
        EXPECT_EQ(Played(), c.said);
    }
}

TEST_F(GuideManagerTest, TheGoalIsSaidAheadAndGuidanceEnds) {
    CRoutePath path = TwoTurns();
    Step(CarOn(path, 3, 500, 300), &path);
    EXPECT_EQ(manager.Request(), (PromptRequest{15, 60, 0, 0, 0}));
    Step(CarOn(path, 3, 500, 60), &path);
    EXPECT_EQ(manager.Request(), (PromptRequest{0, 61, 0, 0, 0}));
    EXPECT_EQ(Played(), (Clips{{15, 36, 84, 85}, {84, 87, 86}}));
    EXPECT_EQ(cont, 1);
    Step(CarOn(path, 3, 500, 40), &path);
    EXPECT_EQ(cont, 0);
    EXPECT_TRUE(Played().empty());
}

// A car first found on the goal's link at the goal itself (a fix that takes the car from the link
// before past the whole of the goal's band, as fixes 18 m off a car at 52 km/h may) is told the
// goal is ahead, and guidance ends, as one a metre short of it: 0 m to go is no distance the
// prompt can skip.
TEST_F(GuideManagerTest, ACarFirstFoundAtTheGoalItselfArrives) {
    CRoutePath path = TwoTurns();
    for (const int before : {1, 0}) {
        SCOPED_TRACE(before);
        manager.Reset();
        cont = 1;
        Played();
        Step(CarOn(path, 2, 3000, 200), &path);
        Step(CarOn(path, 3, 500, before), &path);
        EXPECT_EQ(manager.Request(), (PromptRequest{0, 61, 0, 0, 0}));
        Step(CarOn(path, 3, 500, before, kOrdinaryRoad, 0), &path);
        EXPECT_EQ(cont, 0);
    }
}

// The last turn lies a few metres before the goal: it is guided to the junction, arrow and all,
// with the goal as its follow-on ("잠시 후 좌회전 이어서 목적지 부근"). Held at the end of its link
// (making the turn, or stopped at the goal while still matched there), the car has the goal
// ahead, measured from the turn: "목적지가 전방에 있습니다" once it is within 70 m, and guidance ends;
// a goal farther on is announced in its band and guidance goes on.
TEST_F(GuideManagerTest, TheLastTurnIsGuidedAndTheGoalFollowsIt) {
    struct Case {
        int toGoal; // metres from the turn to the goal
        Clips atJunction;
        int cont;
    } cases[] = {
        {40, {{84, 87, 86}}, 0},
        // 151..200 m: clip 13 with the goal's row.
        {200, {{13, 36, 84, 85}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toGoal);
        CRoutePath path = MakeRoute({{3000, 0, 0}, {3000, 1, 12}, {c.toGoal, 3, 60}});
        manager.Reset();
        Played();
        cont = 1;
        // With the goal's position the distance left along the route is measured too. 28 m before
        // the turn the goal is less than 71 m ahead along the route when it is 40 m on.
        const auto step = [&](int before) { Step(CarOn(path, 1, 3000, before), &path, 45900000, 13500000); };
        step(28);
        CGuideInfo info;
        manager.GetTurnInfo(info);
        EXPECT_EQ(info.code, 12);
        EXPECT_EQ(info.nextGuide, 1);
        EXPECT_EQ(info.distance, 28);
        EXPECT_EQ(info.remaining, 28 + c.toGoal);
        const Clips turn = c.toGoal < 71 ? Clips{{34, 74, 38, 84, 85}} : Clips{{34, 74}};
        EXPECT_EQ(Played(), turn);
        step(0);
        EXPECT_EQ(Played(), c.atJunction);
        manager.GetTurnInfo(info);
        EXPECT_EQ(info.distance, c.toGoal);
        EXPECT_EQ(info.nextGuide, -1); // no turn arrow
        step(0);
        EXPECT_EQ(cont, c.cont);
        EXPECT_TRUE(Played().empty());
    }
}

// A car that turned and stopped at the goal a few metres on may stay matched a few metres before
// the turn (a standing fix does not move the matched car). The receiver's own position tells it
// apart from a car waiting at the junction: standing 10 m or more from the matched place and
// nearer the goal, with the goal less than 71 m ahead along the route, the goal is reached.
TEST_F(GuideManagerTest, ACarStoppedPastTheLastTurnReachesTheGoal) {
    // The matched car, 5 m before the turn on item 1, stands at x 45801000 (the fixture's place);
    // 145 network units east are 145 x 0.27654 = 40.1 m.
    const std::int32_t carX = 45801000, y = 13500000, goalX = carX + 145;
    struct Case {
        const char* what;
        int toGoal;        // metres from the turn to the goal
        std::int32_t fixX; // the receiver's position
        bool standing;
        bool reached;
    } cases[] = {
        {"stopped at the goal", 40, goalX - 4, true, true},
        {"waiting at the junction", 40, carX, true, false},
        // 25 units: 6.9 m, within the matcher's noise.
        {"a few metres off", 40, carX + 25, true, false},
        {"still moving", 40, goalX - 4, false, false},
        {"the goal farther on", 200, goalX - 4, true, false},
        {"away from the goal", 40, carX - 145, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRoutePath path = MakeRoute({{3000, 0, 0}, {3000, 1, 12}, {c.toGoal, 3, 60}});
        manager.Reset();
        Played();
        cont = 1;
        Step(CarOn(path, 1, 3000, 5), &path, goalX, y);
        Played();
        manager.SetReceiverFix(c.fixX, y, c.standing);
        Step(CarOn(path, 1, 3000, 5), &path, goalX, y);
        CGuideInfo info;
        manager.GetTurnInfo(info);
        if (c.reached) {
            EXPECT_EQ(Played(), (Clips{{84, 87, 86}}));
            EXPECT_EQ(info.nextGuide, -1);
            Step(CarOn(path, 1, 3000, 5), &path, goalX, y);
            EXPECT_EQ(cont, 0);
        } else {
            EXPECT_TRUE(Played().empty());
            EXPECT_EQ(info.code, 12);
            EXPECT_EQ(info.nextGuide, 1);
            EXPECT_EQ(info.distance, 5);
            EXPECT_EQ(cont, 1);
        }
    }
}
// A route planned from a place part way along a link begins with a shorter item than the link:
// here 600 m of a 1,000 m link, the start 400 m from the link's start. The distances to the
// waypoint, to the next manoeuvre (the waypoint's item is guided) and to the goal all run from the
// car's place on its link, whichever item it is on.
TEST_F(GuideManagerTest, DistancesRunFromTheCarAlsoOnTheRoutesFirstLink) {
    CRoutePath path = MakeRoute({{600, 0, 0}, {800, 0, 0}, {500, 2, 12}, {700, 0, 0}, {400, 3, 60}});
    struct Case {
        int item, linkLength, before; // the car: before metres before the end of its link
        int waypoint, remaining;      // -1: no waypoint ahead
    } cases[] = {
        // At the route's start: 600 + 800 + 500 to the waypoint, 3,000 m to the goal.
        {0, 1000, 600, 1900, 3000},
        // 100 m on: 500 m of the first link left.
        {0, 1000, 500, 1800, 2900},
        // 120 m before the first link's end: 120 + 800 + 500.
        {0, 1000, 120, 1420, 2520},
        {1, 800, 300, 800, 1900},
        {2, 500, 200, 200, 1300},
        {3, 700, 650, -1, 1050},
    };
    const std::int32_t far = 46000000, y = 13500000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << ", " << c.before << " m before its end");
        manager.Reset();
        manager.Guide(cont, CarOn(path, c.item, c.linkLength, c.before), &path, nullptr, nullptr, far, y, far,
                      y);
        CGuideInfo info;
        manager.GetTurnInfo(info);
        EXPECT_EQ(info.waypointDistance, c.waypoint);
        EXPECT_EQ(info.remaining, c.remaining);
        if (c.item <= 2) {
            EXPECT_EQ(manager.NextGuide(), 2);
            EXPECT_EQ(manager.DistanceToNext(), c.waypoint);
        }
    }
}

TEST_F(GuideManagerTest, OffTheRouteArrivalAndTheOffRouteMessage) {
    CRoutePath path = TwoTurns();
    Step(CarOn(path, 2, 3000, 2500), &path); // on the route: arrival armed
    Played();
    MatchResult off = CarOn(path, 50, 3000, 100); // link 150 is not on the route
    // The destination 80 m east: arrival.
    Step(off, &path, off.x + 290, off.y);
    EXPECT_EQ(manager.CarItem(), -1);
    EXPECT_EQ(manager.Request(), (PromptRequest{0, 62, 0, 0, 0}));
    EXPECT_EQ(Played(), (Clips{{84, 85, 86}}));

    // Far from the destination: 10 m/s off the route adds up to message 24 at the fourth fix, once.
    manager.Reset();
    off.speedMps = 10;
    for (int i = 0; i < 8; ++i) Step(off, &path, off.x + 20000, off.y);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});
    manager.Reset();
    for (int i = 0; i < 4; ++i) Step(off, &path, off.x + 20000, off.y);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});
}

// The off-route message is said once and then not again until the guidance starts over (a route
// planned again resets it): not while the car stays off the route, nor when it comes back to the
// route and leaves it once more.
TEST_F(GuideManagerTest, TheOffRouteMessageWaitsForTheGuidanceToStartOver) {
    OnAndOffRoute r;
    const auto drive = [&](const MatchResult& car, int fixes) { Drive(r, car, fixes); };
    const MatchResult &on = r.on, &off = r.off;
    drive(on, 1);
    Played();
    // 20, 40: said at the second fix off the route, and not again however long the car stays off.
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{});
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});
    drive(off, 6);
    drive(on, 1);
    Played();
    drive(off, 6);
    EXPECT_EQ(Played(), Clips{});
    // Started over: the next departure is said again, as soon as its way adds up to 31 m.
    manager.Reset();
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{});
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});
}

// A route planned from the road nearest to a car on no link: the car off it has not left it. The
// message waits until the car has been on the route (then a departure is said as soon as its way
// adds up to 31 m), while the way off the route still counts for the re-route countdown; guidance
// started over drops the wait.
TEST_F(GuideManagerTest, TheOffRouteMessageWaitsForACarToReachARouteAwaited) {
    OnAndOffRoute r;
    const auto drive = [&](const MatchResult& car, int fixes) { Drive(r, car, fixes); };
    const MatchResult &on = r.on, &off = r.off;
    manager.AwaitRoute();
    drive(off, 8);
    EXPECT_EQ(Played(), Clips{});
    EXPECT_EQ(manager.OffRouteSumTotal(), 160);
    drive(on, 1);
    Played();
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{});
    drive(off, 1);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});

    manager.Reset();
    manager.AwaitRoute();
    manager.Reset();
    drive(off, 2);
    EXPECT_EQ(Played(), Clips{{kMsgBase + 24}});
}

// A route of one item that begins part way along its link: 565 m along a link of 2731 m, its line
// running east from there 1607 map units (1.037 m each: 1666.5 m) to the goal. The car 400 m along
// the route, 965 m along the link, has 1266 m to go, and the top bar shows as much. (Measured from
// the link's start against the item's whole length, 1667 - 965 = 702 m were said, and the goal's
// last band, and the end of guidance, came 565 m early.)
TEST_F(GuideManagerTest, AOneItemRouteBegunPartWayAlongItsLinkMeasuresTheWayLeftAlongItsLine) {
    constexpr std::int32_t kX = 200000, kY = 520000, kLength = 1607; // map units
    CRoutePath path = MakeRoute({{1667, 3, 60}}, {}, {{kX, kY}, {kX + 800, kY}, {kX + kLength, kY}});
    MatchResult car = CarOn(path, 0, 2731, 2731 - 965);
    // 400 m east of the route's start, in network units (3.75 a map unit, 0.27654 m each).
    car.x = static_cast<std::int32_t>(45000000 + 3.75 * kX + 400 / 0.27654);
    car.y = 11910000 + 3 * kY;
    const int left = static_cast<int>(kLength * 3.75 * 0.27654 - 400);
    ASSERT_EQ(left, 1266);
    Step(car, &path, 45000000 + static_cast<std::int32_t>(3.75 * (kX + kLength)), car.y);
    EXPECT_NEAR(manager.DistanceToNext(), left, 1);
    EXPECT_NEAR(manager.RemainingDistance(), left, 1);
    EXPECT_EQ(manager.Request().code, 60);
}

TEST_F(GuideManagerTest, ExitAndJunctionPromptsSayTheirNames) {
    // Exit right (3) at the end of item 1, where interchange 3 ("가람IC") is; the junction's keep
    // left (7) at the end of item 3, whose direction record 1 sits on item 4.
    CRoutePath path =
        MakeRoute({{3000, 0, 0}, {3000, 1, 3}, {3000, 0, 0}, {3000, 1, 7}, {3000, 0, 0}, {500, 3, 60}},
                  {{4, 3, 1}, {1, 1, 4}, {2, 1, 2}});
    Step(CarOn(path, 1, 3000, 1000, kExpressway), &path);
    EXPECT_EQ(manager.Request(), (PromptRequest{23, 66, 0, 2, 7})); // the junction 6 km on
    CGuideInfo info;
    manager.GetTurnInfo(info);
    EXPECT_EQ(info.code, 3);
    EXPECT_EQ(info.distance, 1000);
    Step(CarOn(path, 3, 3000, 1000, kExpressway), &path);
    EXPECT_EQ(manager.Request(), (PromptRequest{23, 64, 0, 2, 60}));
    manager.GetTurnInfo(info);
    EXPECT_EQ(info.code, 7);
    EXPECT_EQ(info.directionText, u"한울고속 : 바람 방면");
    EXPECT_TRUE(info.highway);
    EXPECT_EQ(Played(), (Clips{{23, 36, kAddBase + 1, 187, 54, 185, 68, 70},
                               {23, 37, 57, 185, kAddBase + 2, kAddBase + 3, 184}}));
    // Off the expressway classes the same exit is said without its name.
    manager.Reset();
    Step(CarOn(path, 1, 3000, 1000, kOrdinaryRoad), &path);
    EXPECT_EQ(manager.Request(), (PromptRequest{23, 3, 0, 2, 7}));
}

TEST_F(GuideManagerTest, ARestAreaAheadIsAnnouncedOnceWithItsServices) {
    // Rest area 1 (brand 2, LPG) at the end of item 1.
    CRoutePath path = MakeRoute({{3000, 0, 0}, {3000, 0, 0}, {3000, 0, 0}, {500, 3, 60}}, {{2, 1, 1}});
    CGuideInfo info;
    for (int before : {2000, 1500, 1000, 900, 500}) {
        const MatchResult car = CarOn(path, 1, 3000, before, kExpressway);
        manager.Guide(cont, car, &path, nullptr, nullptr, 0, 0, 0, 0);
        manager.GetHighwayInfo(info, car, &path, 0, 5);
        manager.ProcessVoice();
        EXPECT_EQ(info.next.distance, before);
    }
    EXPECT_EQ(info.facilityCount, 1);
    EXPECT_EQ(info.rows, 1);
    EXPECT_EQ(info.row[0].name, u"누리휴게소(상)");
    EXPECT_EQ(info.row[0].distanceText, u"0.5");
    // The goal is 5.5 km away at the first fix: follow the road; then the rest area, once.
    EXPECT_EQ(Played(), (Clips{{2, 55}, {23, 36, kAddBase + 4, 198, 191, 194, 119}}));
    // A page beyond the list fills no rows.
    const MatchResult car = CarOn(path, 1, 3000, 400, kExpressway);
    manager.GetHighwayInfo(info, car, &path, 1, 5);
    EXPECT_EQ(info.rows, 0);
    manager.GetHighwayInfo(info, car, &path, -1, 5);
    EXPECT_EQ(info.rows, 0);
}

TEST_F(GuideManagerTest, SpeedLimitsTakeAtMostFiveRoadClasses) {
    const int indices[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    manager.SetSpeedLimits(1, 0, indices, 8); // must not write past the five limits
    CRoutePath path = TwoTurns();
    // Class 3 uses limit 3: (3 + 2) x 10 = 50 km/h. The first fix has a prompt due (follow the
    // road, the turn is 5.9 km away): no beep at 46 km/h (13 m/s) nor while a prompt is due.
    Step(CarOn(path, 0, 3000, 2900, kOrdinaryRoad, 15), &path);
    EXPECT_EQ(Played(), (Clips{{2, 55}}));
    Step(CarOn(path, 0, 3000, 2800, kOrdinaryRoad, 13), &path);
    EXPECT_TRUE(Played().empty());
    Step(CarOn(path, 0, 3000, 2700, kOrdinaryRoad, 14), &path); // 50 km/h reaches the limit
    EXPECT_EQ(Played(), Clips{{-1}});
}

// Steps from a damaged settings file: any int, never an overflow; a step the list of speeds does
// not hold checks nothing.
TEST_F(GuideManagerTest, SpeedStepsOutsideTheListCheckNothing) {
    const int steps[5] = {2147483647, -2147483647 - 1, 13, 14, 0};
    manager.SetSpeedLimits(2147483647, 0, steps, 5);
    EXPECT_EQ(manager.SpeedLimit(0), 100000);
    EXPECT_EQ(manager.SpeedLimit(1), 100000);
    EXPECT_EQ(manager.SpeedLimit(2), 150); // step 13: (13 + 2) x 10 km/h
    EXPECT_EQ(manager.SpeedLimit(3), 100000);
    EXPECT_EQ(manager.SpeedLimit(4), 100000);
}

} // namespace

namespace {

class AlertList : public CAlertPointList {
public:
    bool usable = true;
    std::vector<CAlertPointRecord> points;
    bool Refresh(std::int32_t, std::int32_t) override { return usable; }
    int Count() const override { return static_cast<int>(points.size()); }
    CAlertPointRecord* At(int i) override { return &points.at(static_cast<std::size_t>(i)); }
};

TEST_F(GuideManagerTest, AlertPointsAreSaidOnceWhileNear) {
    CRoutePath path = TwoTurns();
    const MatchResult first = CarOn(path, 0, 3000, 2900);
    Step(first, &path); // the follow-the-road prompt is due first
    Played();
    AlertList alerts;
    // 300 m east of the car: kind 3; a kind outside 1..14 beside it; an unusable kind 0.
    const MatchResult car = CarOn(path, 0, 3000, 2800);
    alerts.points = {{car.x + 1085, car.y, 20, 0}, {car.x + 1085, car.y, 3, 0}, {car.x + 1000, car.y, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        manager.Guide(cont, car, &path, &alerts, nullptr, 0, 0, 0, 0);
        manager.ProcessVoice();
    }
    EXPECT_EQ(Played(), (Clips{{118, 106, 119}}));
    EXPECT_EQ(alerts.points[1].announced, 1);
    EXPECT_EQ(alerts.points[0].announced, 0);
    // 350 m or farther (but inside the box) clears the announced flag; near again, it is said again.
    alerts.points[1].x = car.x + 1300;
    manager.Guide(cont, car, &path, &alerts, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(alerts.points[1].announced, 0);
    alerts.points[1].x = car.x + 1085;
    manager.Guide(cont, car, &path, &alerts, nullptr, 0, 0, 0, 0);
    manager.ProcessVoice();
    EXPECT_EQ(Played(), (Clips{{118, 106, 119}}));
    // A list that cannot be used is not walked.
    alerts.points[1].announced = 0;
    alerts.usable = false;
    manager.Guide(cont, car, &path, &alerts, nullptr, 0, 0, 0, 0);
    manager.ProcessVoice();
    EXPECT_TRUE(Played().empty());
}

} // namespace

namespace {

TEST(GuideLoadData, TheLaterFailureGivesTheCode) {
    struct Case {
        const char* what;
        bool voice, highway, points;
        int flags, code;
    } cases[] = {
        {"everything", true, true, true, 1, CGuideManager::kLoaded},
        {"no voice files", false, true, true, 1, CGuideManager::kVoiceFailed},
        {"no facility tables", true, false, true, 1, CGuideManager::kHighwayFailed},
        {"no guide points", true, true, false, 1, CGuideManager::kGuidePointsFailed},
        {"no tables and no points: the points fail later", true, false, false, 1,
         CGuideManager::kGuidePointsFailed},
        {"nothing", false, false, false, 1, CGuideManager::kGuidePointsFailed},
        {"voice only asked for", true, false, false, 0x100, CGuideManager::kLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        const std::string mapData = root.Path() + "/MapData";
        std::filesystem::create_directories(mapData);
        if (c.voice) VoiceData().Write(mapData);
        if (c.highway) {
            mkdev::WriteMapFile(mapData, "Wave/RestareaDB.db", mkdev::RestAreaTable({}));
            mkdev::WriteMapFile(mapData, "Wave/HighwayDB.db", mkdev::HighwayTable({}));
        }
        if (c.points) mkdev::WriteMapFile(mapData, "POINT/newGuidePoint.MDC", mkdev::GuidePointFile({}));
        CGuideManager manager;
        EXPECT_EQ(manager.LoadData(u"\\MapData", c.flags), c.code);
        EXPECT_EQ(manager.Voice().IsLoaded(), c.voice);
        CSoundIndex::Destroy();
    }
}

} // namespace
