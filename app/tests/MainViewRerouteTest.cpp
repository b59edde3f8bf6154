// What the GPS reader's companion loops read of the main view and what their answers do to it:
// the traffic re-route watch's route state (the re-route countdown the guidance proposes while
// the car is off the route), the route monitor's state (off-route fixes in a row, the vehicle),
// the voice message and the receiver unit's connection. Fixes come from a thread of their own,
// as the GPS reader gives them; in the drive at the end the view's own watch and monitor loops
// run on theirs and the program plans again by itself once the car has left the route.
#include "MainViewFixture.h"

#include "app/view/MainViewPosition.h"
#include "app/shell/LockSet.h"
#include "base/Coords.h"
#include "broadcast/DARC.h"
#include "platform/sound/Sound.h"
#include "position/GuideManager.h"
#include "position/PositionWorkers.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace mainview_test;

SampleDevice* MainViewTest::s_device = nullptr;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

namespace {

// Whether done() came true within the limit (the worker threads run in real time).
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

// An engine that puts every fix on the link the test chooses, at the speed it chooses.
class PlacedEngine : public CMapMatchBase {
public:
    int Match(GpsPosRecord, MatchResult& out, std::uint8_t* = nullptr, GpsPosRecord* = nullptr) override {
        out = MatchResult{};
        out.status = status.load();
        out.mapId = mapId.load();
        out.linkIndex = linkIndex.load();
        out.reverse = reverse.load();
        out.hasFix = 1;
        out.x = x.load();
        out.y = y.load();
        out.heading = 90;
        out.speedMps = speedMps.load();
        out.speedKmh = speedMps.load() * 36 / 10;
        out.moved = moved.load() < 0 ? speedMps.load() : moved.load();
        if (heldFix.load() >= 0) {
            // Held at the end of its link, the fix that far beyond.
            out.segmentRemaining = 0;
            out.linkPosition = heldLinkPosition.load();
            out.fixDistance = heldFix.load();
        } else {
            out.segmentRemaining = 50;
            out.linkPosition = 50000;
            out.fixDistance = fixDistance.load();
        }
        return 0;
    }
    int GetFixInterval() override { return 1; }
    bool OpenNetwork(const char16_t*) override { return true; }
    void GetJunctionLookahead(JunctionLookahead&, JunctionLookahead&) override {}
    void SetRoutePath(const CRouteLinkQuery*) override {}
    int GetLinkEnd(int, int, int, std::int32_t&, std::int32_t&, std::int16_t&) override { return 0; }
    int GetJunctionName(int, int, int, char*, int) override { return 0; }
    void Reset() override {}
    void SetLastResult(const MatchResult&) override {}
    void RequestRematch() override {}
    int GetFixQuality(const GpsPosRecord&) override { return 50; }
    const char16_t* GetStatusText() override { return nullptr; }
    // The link goes on east from the car, 4 units a metre, for `room` metres (none while room is
    // negative).
    bool PointAhead(const MatchResult& r, int metres, std::int32_t& ax, std::int32_t& ay,
                    int& left) override {
        if (room.load() < 0) return false;
        left = room.load();
        ax = r.x + 4 * std::min(metres, left);
        ay = r.y;
        return true;
    }

    void Place(int map, int link, int direction) {
        mapId = static_cast<std::int16_t>(map);
        linkIndex = static_cast<std::int16_t>(link);
        reverse = static_cast<std::uint8_t>(direction);
    }

    // The route's start, far from its goal: off the route no arrival prompt ends guidance.
    std::atomic<std::int32_t> x{45735368}, y{13536388};
    std::atomic<std::int16_t> mapId{-1}, linkIndex{-1}, speedMps{0};
    std::atomic<std::uint8_t> reverse{0};
    // 1 on the link placed, 2 a position the engine put on no link.
    std::atomic<int> status{1};
    std::atomic<int> room{-1};
    std::atomic<int> heldFix{-1};
    std::atomic<int> heldLinkPosition{100000};
    std::atomic<int> moved{-1};      // -1: as far as the car drives in a second
    std::atomic<int> fixDistance{0}; // from the place on the link (not held at its end)
};

class MainViewRerouteTest : public MainViewTest {
protected:
    void SetUp() override {
        MainViewTest::SetUp();
        WinSetMessageBoxHandler(
            [](HWND, const std::u16string&, const std::u16string&, UINT) { return IDOK; });
    }

    // The view with its position services and the placed engine for driving, a car route across
    // the sample's towns (searched, accepted, a car route), the guidance data, the map following
    // the vehicle, the off-route re-search on (setting 17) and no traffic.
    void OpenGuided() {
        Open();
        m_view->CreatePositionServices();
        auto driving = std::make_unique<PlacedEngine>();
        m_engine = driving.get();
        m_view->SetMatchEngines(std::move(driving), std::make_unique<PlacedEngine>());
        ASSERT_TRUE(m_view->OpenRouteData(kDataFolder));
        CRouteManager& routes = m_view->GetRouteManager();
        std::int32_t sx = 0, sy = 0, gx = 0, gy = 0;
        NetToMapCoord(45735368, 13536388, sx, sy);
        NetToMapCoord(45807691, 13542865, gx, gy);
        ASSERT_GE(routes.SetStart(sx, sy, u"출발"), 1);
        ASSERT_GE(routes.SetGoal(gx, gy, u"도착"), 1);
        ASSERT_EQ(routes.SearchRoute(), 0);
        routes.CommitRoute();
        routes.AcceptSelectedResult();
        ASSERT_NE(routes.SelectedRoute(), nullptr);
        m_view->SetRouteMode(0x0F);
        ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
        m_view->StartFollowing();
        m_config->SetValue(SettingId::UseTraffic, 0);
        m_config->SetValue(SettingId::ResearchOffRoute, 1);
        m_config->SetValue(SettingId::BroadcastReceiver, 0);

        // On the route: its first link in its direction. Off it: a link of the same map that the
        // route does not use.
        const auto& items = routes.SelectedRoute()->path->Items();
        m_onRoute = {items[0].mapId, items[0].linkId, items[0].direction};
        std::set<int> used;
        for (int i = 0; i < items.Count(); ++i)
            if (items[i].mapId == items[0].mapId) used.insert(items[i].linkId);
        int free = 0;
        while (used.count(free)) ++free;
        m_offRouteLink = free;
    }

    void OnRoute(int speedMps) {
        m_engine->Place(m_onRoute.map, m_onRoute.link, m_onRoute.direction);
        m_engine->speedMps = static_cast<std::int16_t>(speedMps);
    }
    void OffRoute(int speedMps) {
        m_engine->Place(m_onRoute.map, m_offRouteLink, 0);
        m_engine->speedMps = static_cast<std::int16_t>(speedMps);
    }
    // count fixes on a thread of their own, as the GPS reader gives them. The receiver's speed is
    // the car's, or 0 where it says the car stands (the matcher's repeated place keeps the speed
    // it last had).
    void FeedFixes(int count, bool receiverStands = false) {
        std::thread gps([this, count, receiverStands] {
            GpsPosRecord fix = ValidFix();
            fix.speed = static_cast<std::uint16_t>(receiverStands ? 0 : m_engine->speedMps.load() * 36);
            for (int i = 0; i < count; ++i) m_view->OnGpsFix(fix);
        });
        gps.join();
    }

    // The re-route worker asked putOff times leaves the route as it is; asked once more, it plans
    // a new one.
    void ExpectPlannedAtAskAfter(CMainViewPosition& answers, int putOff) {
        const CRoute* before = SelectedRoute();
        for (int ask = 0; ask < putOff; ++ask) {
            answers.RerouteWorker();
            EXPECT_EQ(SelectedRoute(), before) << ask;
        }
        answers.RerouteWorker();
        EXPECT_NE(SelectedRoute(), before);
    }

    // The route followed, read under the whole lock set as the re-route worker writes it.
    const CRoute* SelectedRoute() {
        CLockSet& locks = *m_view->GetLockSet();
        EXPECT_TRUE(locks.Lock(-1, 2000));
        const CRoute* route = m_view->GetRouteManager().SelectedRoute();
        locks.Unlock(-1);
        return route;
    }

    PlacedEngine* m_engine = nullptr;
    struct {
        int map = 0, link = 0, direction = 0;
    } m_onRoute;
    int m_offRouteLink = 0;
};

// The watch's state over a guided car route: fixes on the route pass route points and propose
// no countdown; off the route each fix adds its speed (m/s) to the proposal, which the guidance's
// off-route message does not reset; every guided fix moves the route position.
TEST_F(MainViewRerouteTest, TheWatchReadsTheGuidedRouteAndTheWayDrivenOffIt) {
    OpenGuided();
    CMainViewPosition answers(*m_view);

    const RerouteWatchState before = answers.RerouteState();
    EXPECT_TRUE(before.hasRoute);
    EXPECT_FALSE(before.searchRunning);
    EXPECT_FALSE(before.fixPresent); // no fix yet
    EXPECT_FALSE(before.guiding);
    EXPECT_EQ(before.driveMode, 1);
    EXPECT_EQ(before.countdown, 0);
    EXPECT_EQ(before.routePointsPassed, 0);

    OnRoute(15);
    FeedFixes(2);
    const RerouteWatchState on = answers.RerouteState();
    EXPECT_TRUE(on.fixPresent);
    EXPECT_TRUE(on.guiding);
    EXPECT_TRUE(on.rerouteAllowed);
    EXPECT_FALSE(on.pedestrian);
    EXPECT_EQ(on.routePointsPassed, 2);
    EXPECT_EQ(on.guidanceCountdown, 0);
    EXPECT_GT(on.rerouteDistance, 1000); // the goal lies kilometres away
    EXPECT_EQ(answers.MonitorState().offRouteCount, 0);

    // Off the route at 20, 20 and 25 m/s: 65 m driven off it (the off-route message after the
    // second fix clears only the guidance's own sum).
    int position = on.routePosition;
    const struct {
        int speed;
        int proposal;
        int fixesInARow;
    } steps[] = {{20, 20, 1}, {20, 40, 2}, {25, 65, 3}};
    for (const auto& step : steps) {
        OffRoute(step.speed);
        FeedFixes(1);
        const RerouteWatchState s = answers.RerouteState();
        EXPECT_EQ(s.guidanceCountdown, step.proposal) << step.speed;
        EXPECT_NE(s.routePosition, position);
        position = s.routePosition;
        EXPECT_EQ(s.routePointsPassed, 2);
        EXPECT_EQ(answers.MonitorState().offRouteCount, step.fixesInARow);
    }

    // Back on the route: nothing proposed, the row of off-route fixes ends.
    OnRoute(15);
    FeedFixes(1);
    EXPECT_EQ(answers.RerouteState().guidanceCountdown, 0);
    EXPECT_EQ(answers.MonitorState().offRouteCount, 0);
    EXPECT_EQ(answers.RerouteState().routePointsPassed, 3);

    // The countdown the watch sets is the one it reads.
    answers.SetRerouteCountdown(37);
    EXPECT_EQ(answers.RerouteState().countdown, 37);
    WinDispatchPending();
}

// While the user's own route operation holds the lock set, the watch sees a search running and
// no route, and reads nothing of the route manager; on foot and without a car route the drive
// mode and the pedestrian flag say so.
TEST_F(MainViewRerouteTest, ABusyRouteAndOtherModesKeepTheWatchFromReRouting) {
    OpenGuided();
    CMainViewPosition answers(*m_view);
    ASSERT_TRUE(m_view->LockRouteForUser());
    const RerouteWatchState busy = answers.RerouteState();
    EXPECT_TRUE(busy.searchRunning);
    EXPECT_FALSE(busy.hasRoute);
    EXPECT_FALSE(busy.rerouteAllowed);
    m_view->UnlockRoute();
    EXPECT_TRUE(answers.RerouteState().hasRoute);

    m_view->SetResearchRunning(true);
    EXPECT_FALSE(answers.RerouteState().rerouteAllowed);
    EXPECT_TRUE(answers.RerouteState().researchRunning);
    m_view->SetResearchRunning(false);

    m_view->SetRouteMode(0xBB); // a bus route
    EXPECT_EQ(answers.RerouteState().driveMode, 0);
    m_view->SetRouteMode(0x0F);
    m_view->SetPedestrianMode(true);
    EXPECT_TRUE(answers.RerouteState().pedestrian);
    m_view->SetPedestrianMode(false);
}

// The re-route for a car off its route waits for a fix on a link: a position on no link leaves
// the route as it is (the watch asks again at its next cycle), and a fix on a link then plans
// from that link. The wait ends: a car that stays off every link is planned for at the fifth ask,
// from the road nearest to it (the position lies at the route's start, on its first link).
TEST_F(MainViewRerouteTest, AnOffRouteReRouteWaitsForAFixOnALinkFourAsksAtMost) {
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CMainViewPosition answers(*m_view);
    const CRoute* before = SelectedRoute();
    OnRoute(15);
    FeedFixes(2);
    OffRoute(15);
    m_engine->status = 2;
    FeedFixes(1);
    answers.RerouteWorker();
    EXPECT_EQ(SelectedRoute(), before);
    EXPECT_FALSE(m_view->IsResearchRunning());
    m_engine->status = 1;
    FeedFixes(1);
    answers.RerouteWorker();
    EXPECT_NE(SelectedRoute(), before);
    EXPECT_EQ(routes.EditedRoute().start.linkId, m_offRouteLink);
    WinDispatchPending();

    m_engine->status = 2;
    FeedFixes(1);
    ExpectPlannedAtAskAfter(answers, 4);
    EXPECT_EQ(routes.EditedRoute().start.linkId, m_onRoute.link);
    WinDispatchPending();
}

// A route the user plans while the car is on no link (a car park) begins on a road the car has
// yet to reach: its off-route message waits until the car has been on it, as for a route the
// re-route plans from the road nearest to such a car. Planned while the car is on a link, it does
// not wait.
TEST_F(MainViewRerouteTest, ARoutePlannedForACarOnNoLinkAwaitsTheCar) {
    OpenGuided();
    for (const int status : {2, 1}) {
        SCOPED_TRACE(status);
        OffRoute(5);
        m_engine->status = status;
        FeedFixes(1);
        m_view->SearchRouteAndShow();
        m_view->AcceptRoute(2);
        WinDispatchPending();
        EXPECT_EQ(m_view->GetGuideManager()->RouteAwaited(), status == 2);
    }
}

// A route planned again for a car on a link starts where the car will be two seconds on (at
// 11 m/s: 22 m ahead on its link), so that it starts at or ahead of the car when it is shown. A car
// that reaches the end of its link sooner is waited for twice (the watch asks again at its next
// cycles); the third time the route starts 5 m short of the link's end.
TEST_F(MainViewRerouteTest, ARouteAgainStartsAheadOfTheCarOnItsLink) {
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CMainViewPosition answers(*m_view);
    const std::int32_t x = m_engine->x.load(), y = m_engine->y.load();
    OnRoute(11);
    FeedFixes(2);
    OffRoute(11);
    m_engine->room = 300;
    FeedFixes(1);
    const CRoute* before = SelectedRoute();
    answers.RerouteWorker();
    EXPECT_NE(SelectedRoute(), before);
    EXPECT_EQ(routes.EditedRoute().start.linkId, m_offRouteLink);
    EXPECT_EQ(routes.EditedRoute().header->start.x, x + 4 * 22);
    EXPECT_EQ(routes.EditedRoute().header->start.y, y);

    m_engine->room = 10;
    FeedFixes(1);
    ExpectPlannedAtAskAfter(answers, 2);
    EXPECT_EQ(routes.EditedRoute().header->start.x, x + 4 * 5);
    WinDispatchPending();
}

// The two seconds' lead of a route planned again count from the fix where it lies ahead of the
// matched place along the car's heading (east): a car the matcher places by the distance it
// walked lies some metres short of its fix after a junction. The fix 40 units (11 m) east of the
// place: the route starts 22 + 11 m ahead of the place. A fix behind the place, or beside it,
// adds nothing.
TEST_F(MainViewRerouteTest, ARouteAgainStartsAheadOfAFixThatLiesAheadOfTheMatchedPlace) {
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CMainViewPosition answers(*m_view);
    const std::int32_t fixX = ValidFix().longitude, fixY = ValidFix().latitude;
    struct Case {
        std::int32_t dx, dy; // the place from the fix, in units
        int fixDistance, ahead;
    } cases[] = {{-40, 0, 11, 11}, {40, 0, 11, 0}, {0, 30, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        m_engine->x = fixX + c.dx;
        m_engine->y = fixY + c.dy;
        OnRoute(11);
        FeedFixes(2);
        OffRoute(11);
        m_engine->room = 300;
        m_engine->fixDistance = c.fixDistance;
        FeedFixes(1);
        const CRoute* before = SelectedRoute();
        answers.RerouteWorker();
        ASSERT_NE(SelectedRoute(), before);
        EXPECT_EQ(routes.EditedRoute().header->start.x, fixX + c.dx + 4 * (22 + c.ahead));
        EXPECT_EQ(routes.EditedRoute().header->start.y, fixY + c.dy);
        WinDispatchPending();
    }
}

// Where the matcher's place tells not where the car is, a route planned from it would begin off
// the car's way: a car held at the end of its link (the matcher waits at a junction for more of
// the car's way) while its fix lies 12 m on beyond, and a car kept on a road whose fix lies 15 m
// from it (a road parting from the car's at a small angle, which the matcher holds until its
// distance limit of 68 m or more). The re-route does nothing at the watch's next four asks; once
// the car is matched near its fix again, the route is planned from it. 14 m off its link, it is
// planned. The end of a link is where no metre of it is left: a link position rounded down to
// 99999 there (a link whose length does not divide 100000) is the end too. A place that stands
// while the car drives (the matcher repeats its last place: it holds the car at a junction, or
// it cannot tell where the car is) is waited for whatever its fix, at the end of its link and
// within it; a car that has just come to the end of its link near its fix is not, nor a car
// standing off its route (at lights), which is planned for where it stands.
struct HeldCase {
    const char* what;
    int heldFix, fixDistance;
    int linkPosition, room; // of the held place; room -1: the engine cannot tell
    int moved;
    bool receiverStands;
    bool waits;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.what;
}

class MainViewRerouteWaitTest : public MainViewRerouteTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    // The car on its route, then off it, with the matcher's place as the case gives it.
    void LeaveTheRouteAs(const HeldCase& c) {
        OnRoute(11);
        FeedFixes(2);
        OffRoute(11);
        m_engine->heldFix = c.heldFix;
        m_engine->fixDistance = c.fixDistance;
        m_engine->heldLinkPosition = c.linkPosition;
        m_engine->room = c.room;
        m_engine->moved = c.moved;
    }
};

TEST_P(MainViewRerouteWaitTest, ARouteAgainWaitsWhileTheMatchersPlaceIsNotWhereTheCarIs) {
    const HeldCase& c = GetParam();
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CMainViewPosition answers(*m_view);
    LeaveTheRouteAs(c);
    FeedFixes(1, c.receiverStands);
    const CRoute* before = SelectedRoute();
    if (c.waits) {
        for (int ask = 0; ask < 4; ++ask) {
            answers.RerouteWorker();
            EXPECT_EQ(SelectedRoute(), before) << ask;
        }
        m_engine->heldFix = -1;
        m_engine->fixDistance = 0;
        m_engine->room = -1;
        m_engine->moved = -1;
        FeedFixes(1);
    }
    answers.RerouteWorker();
    EXPECT_NE(SelectedRoute(), before);
    EXPECT_EQ(routes.EditedRoute().start.linkId, m_offRouteLink);
    WinDispatchPending();
}

const HeldCase kHeldCases[] = {
    {"HeldAtAJunction", 12, 0, 100000, -1, 11, false, true},
    {"HeldWhereTheLinkPositionIsRoundedDown", 9, 0, 99999, 0, 11, false, true},
    {"StandingAtTheEndWhileTheCarDrives", 2, 0, 100000, -1, 0, false, true},
    {"JustComeToTheEndNearItsFix", 2, 0, 100000, -1, 11, false, false},
    {"StandingWithinItsLinkWhileTheCarDrives", -1, 3, 50000, -1, 0, false, true},
    {"StandingOffItsRouteAtLights", -1, 3, 50000, -1, 0, true, false},
    {"FifteenMetresOffItsRoad", -1, 15, 50000, -1, 11, false, true},
    {"SeventeenMetresOffItsRoad", -1, 17, 50000, -1, 11, false, true},
    {"FourteenMetresOffItsRoad", -1, 14, 50000, -1, 11, false, false},
};

std::vector<HeldCase> WaitingCases() {
    std::vector<HeldCase> out;
    for (const HeldCase& c : kHeldCases)
        if (c.waits) out.push_back(c);
    return out;
}

const auto kHeldName = [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.what; };

INSTANTIATE_TEST_SUITE_P(Held, MainViewRerouteWaitTest, ::testing::ValuesIn(kHeldCases), kHeldName);

// Each wait ends: a receiver whose fixes lie a steady 15-25 m off the car's road (between tall
// buildings) keeps the matched place that far from every fix, and a car that missed its turn is
// planned for all the same. The watch's first four asks are put off, whatever the reason (a car at
// the very end of its link is also about to leave it); at the fifth the route is planned, from the
// matched place. The count starts again for the next departure: four asks put off again.
class MainViewRerouteWaitEndsTest : public MainViewRerouteWaitTest {};

TEST_P(MainViewRerouteWaitEndsTest, ARouteAgainWaitsFourOfTheWatchsAsksAtMost) {
    const HeldCase& c = GetParam();
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CMainViewPosition answers(*m_view);
    LeaveTheRouteAs(c);
    for (int departure = 0; departure < 2; ++departure) {
        SCOPED_TRACE(departure);
        FeedFixes(1, c.receiverStands);
        ExpectPlannedAtAskAfter(answers, 4);
        EXPECT_EQ(routes.EditedRoute().start.linkId, m_offRouteLink);
        WinDispatchPending();
    }
}

INSTANTIATE_TEST_SUITE_P(Held, MainViewRerouteWaitEndsTest, ::testing::ValuesIn(WaitingCases()), kHeldName);

// The asks put off count within one departure: a car back on its route after two of them (the
// watch takes its countdown back below 51) that leaves it again is waited for four asks afresh.
TEST_F(MainViewRerouteTest, TheAsksPutOffCountAfreshAfterTheCarIsBackOnItsRoute) {
    OpenGuided();
    CMainViewPosition answers(*m_view);
    OnRoute(11);
    FeedFixes(2);
    OffRoute(11);
    m_engine->fixDistance = 17; // the matched place 17 m from its fix: a wait
    FeedFixes(1);
    const CRoute* before = SelectedRoute();
    for (int ask = 0; ask < 2; ++ask) {
        answers.RerouteWorker();
        EXPECT_EQ(SelectedRoute(), before) << ask;
    }
    answers.SetRerouteCountdown(0);
    FeedFixes(1);
    ExpectPlannedAtAskAfter(answers, 4);
    WinDispatchPending();
}

// The monitor's answers: the off-route state round trip, the vehicle in map coordinates with its
// heading and road, the heading sector it sets, the GPS state it reads; and the exit's
// device-active mark.
TEST_F(MainViewRerouteTest, TheMonitorReadsTheVehicleAndKeepsItsOffRouteState) {
    OpenGuided();
    CMainViewPosition answers(*m_view);
    EXPECT_FALSE(answers.IsOffRoute());
    answers.SetOffRoute(true);
    EXPECT_TRUE(answers.IsOffRoute());
    answers.SetOffRoute(false);
    EXPECT_FALSE(answers.IsOffRoute());

    EXPECT_FALSE(answers.MonitorState().vehicleValid);
    EXPECT_EQ(answers.MonitorState().roadId, -1);
    OnRoute(10);
    FeedFixes(1);
    const RouteMonitorState s = answers.MonitorState();
    EXPECT_TRUE(s.vehicleValid);
    std::int32_t mx = 0, my = 0;
    NetToMapCoord(m_engine->x.load(), m_engine->y.load(), mx, my);
    EXPECT_EQ(s.vehicleX, mx);
    EXPECT_EQ(s.vehicleY, my);
    EXPECT_EQ(s.heading, 90);
    EXPECT_EQ(s.roadId, (m_onRoute.map << 16) | m_onRoute.link);
    EXPECT_TRUE(s.followOption);
    EXPECT_TRUE(s.guidedOrSimulated);

    answers.SetHeadingSector(9);
    EXPECT_EQ(m_view->GetHeadingIndex(), 9);
    m_view->SetGpsState(0);
    EXPECT_EQ(answers.MonitorState().gpsState, 0);
    m_view->SetGpsState(73);
    EXPECT_EQ(answers.MonitorState().gpsState, 73);

    EXPECT_EQ(m_view->GetDeviceActive(), 1);
    answers.SetDeviceActive(0);
    EXPECT_EQ(m_view->GetDeviceActive(), 0);
    WinDispatchPending();
}

// The receiver unit's connection and the GPS score reach the broadcast decoder (the connection
// the monitor as well); the watch's announcement plays the guidance's message 20.
TEST_F(MainViewRerouteTest, TheConnectionReachesTheDecoderAndMessageTwentyIsPlayed) {
    OpenGuided();
    CMainViewPosition answers(*m_view);
    for (int connected : {1, 0}) {
        answers.SetBroadcastConnected(connected);
        int state = -5;
        ASSERT_TRUE(CDARC::instance()->IsDARCConnected(state));
        EXPECT_EQ(state, connected);
        EXPECT_EQ(answers.MonitorState().broadcastConnected, connected);
    }
    for (int score : {87, 0}) {
        answers.SetBroadcastGpsScore(score);
        EXPECT_EQ(CDARC::instance()->GetGPSScore(), score);
    }
    m_config->SetValue(SettingId::BroadcastReceiver, 1);
    EXPECT_TRUE(answers.MonitorState().broadcastReceiverOn);

    auto recorder = std::make_shared<SoundRecorder>();
    SoundSetOutput(recorder);
    struct Silence {
        ~Silence() { SoundSetOutput(nullptr); }
    } silence;
    answers.PlayMessage(20);
    const std::vector<SoundClip> played = recorder->Take();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_TRUE(m_view->GetGuideManager()->Voice().PlayMessage(20));
    const std::vector<SoundClip> expected = recorder->Take();
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(SoundHash(played[0].image), SoundHash(expected[0].image));
}

// The announcement's clock: whole minutes since the watch first saw the route (past the hour too:
// the watch takes the minutes within the hour itself), from 0 again for a new route; the traffic
// the watch reads is the configuration's and the route's.
TEST_F(MainViewRerouteTest, TheWatchTimesTheRouteWithinTheHour) {
    OpenGuided();
    CMainViewPosition answers(*m_view);
    const struct {
        std::uint64_t afterMs;
        std::int64_t minutes;
    } steps[] = {{0, 0}, {59'999, 0}, {1, 1}, {4 * 60'000, 5}, {55 * 60'000, 60}, {7 * 60'000 + 30'000, 67}};
    for (const auto& step : steps) {
        m_clock.Advance(step.afterMs);
        EXPECT_EQ(answers.RerouteState().minutesSinceRoute, step.minutes) << step.afterMs;
    }
    // Planned again: a new route, timed from now.
    CRouteManager& routes = m_view->GetRouteManager();
    ASSERT_EQ(routes.SearchRoute(), 0);
    routes.CommitRoute();
    routes.AcceptSelectedResult();
    EXPECT_EQ(answers.RerouteState().minutesSinceRoute, 0);
    m_clock.Advance(3 * 60'000);
    EXPECT_EQ(answers.RerouteState().minutesSinceRoute, 3);

    EXPECT_FALSE(answers.RerouteState().broadcastTrafficOn);
    EXPECT_FALSE(answers.RerouteState().trafficInfoValid);
    m_config->SetValue(SettingId::UseTraffic, 1);
    m_config->SetValue(SettingId::BroadcastReceiver, 1);
    m_config->SetTrafficValidFlag(1);
    EXPECT_TRUE(answers.RerouteState().broadcastTrafficOn);
    EXPECT_TRUE(answers.RerouteState().trafficInfoValid);
    EXPECT_EQ(answers.RerouteState().routeUsesTraffic, routes.SelectedRoute()->useTraffic != 0);
    m_config->SetTrafficValidFlag(0);
}

// The drive: the view's own re-route watch and route monitor run on their threads while the car
// follows the route and then leaves it. Three off-route fixes set the monitor's off-route state;
// once 51 m or more were driven off the route the watch plans again by itself, from the link the
// car is on, and the new route's guidance starts counting from 0.
TEST_F(MainViewRerouteTest, LeavingTheRouteMakesTheProgramPlanAgainByItself) {
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    const CRoute* before = routes.SelectedRoute();
    CPositionWorkers* workers = m_view->GetPositionWorkers();
    ASSERT_NE(workers, nullptr);
    std::thread watch([workers] { workers->TrafficRerouteThread(); });
    std::thread monitor([workers] { workers->RouteMonitorThread(); });
    struct Join {
        CPositionWorkers* workers;
        std::thread& a;
        std::thread& b;
        ~Join() {
            workers->Stop().Signal();
            if (a.joinable()) a.join();
            if (b.joinable()) b.join();
        }
    } join{workers, watch, monitor};
    const auto waitFor = [](const std::function<bool()>& done) {
        return WaitFor(done, std::chrono::seconds(20));
    };

    // The reader shows each fix's quality (a GPS state of 0 would clear the off-route state).
    m_view->SetGpsState(50);
    OnRoute(15);
    FeedFixes(3);
    // Off the route at 20 m/s: 40 m after two fixes is not yet enough.
    OffRoute(20);
    FeedFixes(2);
    ASSERT_TRUE(waitFor([&] { return m_view->GetRerouteCountdown() == 40; }));
    EXPECT_EQ(routes.SelectedRoute(), before);
    EXPECT_FALSE(m_view->IsOffRoute());
    // The third: 60 m, three off-route fixes in a row.
    FeedFixes(1);
    EXPECT_TRUE(waitFor([&] { return m_view->IsOffRoute(); }));
    // The route is read under the whole lock set, as the re-route worker writes it under it.
    ASSERT_TRUE(waitFor([&] {
        CLockSet& locks = *m_view->GetLockSet();
        if (!locks.Lock(-1, 10)) return false;
        const bool replaced = routes.SelectedRoute() != before;
        locks.Unlock(-1);
        return replaced && !m_view->IsResearchRunning();
    }));
    EXPECT_EQ(routes.GetStartName(), CString(u"현위치"));
    const CRoute& edited = routes.EditedRoute();
    EXPECT_EQ(edited.start.mapId, m_onRoute.map);
    EXPECT_EQ(edited.start.linkId, m_offRouteLink);
    EXPECT_EQ(m_view->GetRerouteCountdown(), 0);
    EXPECT_EQ(m_view->GetGuideManager()->OffRouteSumTotal(), 0);
    // The worker let the whole set go (the watch still takes entry 1 for a moment each cycle).
    ASSERT_TRUE(m_view->GetLockSet()->Lock(-1, 2000));
    m_view->GetLockSet()->Unlock(-1);
    // The loops stop before the window work they posted is run: while they run they may post
    // faster than a slow build paints.
    workers->Stop().Signal();
    watch.join();
    monitor.join();
    WinDispatchPending();
}

} // namespace

// The same drive off the route on a slow disk: with the library SlowSync.cpp builds preloaded
// (ctest runs it so), the route table's flush takes a second. The route planned again is written
// to the table while the drive goes on: meanwhile the per-fix work takes its route entry as it does
// at every fix (within 10 ms) and is never turned away, and afterwards the table holds the route
// planned again, whole.
TEST_F(MainViewRerouteTest, OnASlowDiskTheRouteTableIsWrittenWithoutHoldingTheDriveUp) {
    auto* began = static_cast<long long*>(dlsym(RTLD_DEFAULT, "velko_slow_sync_began"));
    auto* ended = static_cast<long long*>(dlsym(RTLD_DEFAULT, "velko_slow_sync_ended"));
    auto* count = static_cast<long long*>(dlsym(RTLD_DEFAULT, "velko_slow_sync_count"));
    if (!began || !ended || !count) GTEST_SKIP() << "runs with the slow disk library preloaded";
    OpenGuided();
    CRouteManager& routes = m_view->GetRouteManager();
    CLockSet& locks = *m_view->GetLockSet();
    CPositionWorkers* workers = m_view->GetPositionWorkers();
    ASSERT_NE(workers, nullptr);
    const long long flushesBefore = __atomic_load_n(count, __ATOMIC_SEQ_CST);

    // The per-fix work's hold on the route, tried every few milliseconds as a fix would: the
    // steady-clock times (ns) of the tries that were turned away.
    std::atomic<bool> probing{true};
    std::vector<long long> refused;
    std::thread probe([&] {
        while (probing) {
            const long long t = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
            if (locks.Lock(1, 10))
                locks.Unlock(1);
            else
                refused.push_back(t);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    std::thread watch([workers] { workers->TrafficRerouteThread(); });
    std::thread monitor([workers] { workers->RouteMonitorThread(); });
    struct Join {
        CPositionWorkers* workers;
        std::atomic<bool>& probing;
        std::thread& a;
        std::thread& b;
        std::thread& c;
        ~Join() {
            probing = false;
            workers->Stop().Signal();
            for (std::thread* t : {&a, &b, &c})
                if (t->joinable()) t->join();
        }
    } join{workers, probing, watch, monitor, probe};
    const auto waitFor = [](const std::function<bool()>& done) {
        return WaitFor(done, std::chrono::seconds(30));
    };

    m_view->SetGpsState(50);
    OnRoute(15);
    FeedFixes(3);
    OffRoute(20);
    FeedFixes(3);
    EXPECT_TRUE(waitFor([&] { return m_view->IsOffRoute(); }));
    // Planned again and its table flushed.
    ASSERT_TRUE(waitFor([&] {
        return __atomic_load_n(count, __ATOMIC_SEQ_CST) > flushesBefore && !m_view->IsResearchRunning();
    }));
    probing = false;
    probe.join();
    const long long from = __atomic_load_n(began, __ATOMIC_SEQ_CST);
    const long long to = __atomic_load_n(ended, __ATOMIC_SEQ_CST);
    ASSERT_GE(to - from, 900'000'000LL) << "the flush was not slow";
    for (long long t : refused)
        EXPECT_FALSE(t >= from && t <= to)
            << "the route was held " << (t - from) / 1000000 << " ms into the flush";

    // The table on the disk: the route planned again, whole (its route after the 208-byte header
    // record, which the program fills again when it saves).
    ASSERT_TRUE(locks.Lock(-1, 2000));
    EXPECT_EQ(routes.GetStartName(), CString(u"현위치"));
    const std::vector<std::uint8_t> want = routes.RouteFileBytes();
    locks.Unlock(-1);
    std::ifstream in(DeviceRoot::Resolve(u"\\My Documents\\Velko\\RouteTbl.bin"), std::ios::binary);
    const std::vector<std::uint8_t> table((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(want.size(), 208u);
    ASSERT_EQ(table.size(), want.size());
    EXPECT_TRUE(std::equal(table.begin() + 208, table.end(), want.begin() + 208));
    workers->Stop().Signal();
    watch.join();
    monitor.join();
    WinDispatchPending();
}

// The top bar's time belongs to the route its distance is measured on. A route that replaced the
// one driven (a re-route) and that guidance already measures on, drawn while another thread holds
// the route (it writes the new route's table, say): the bar takes the new route's own time and
// length with its distance, not the time of the route before it.
TEST_F(MainViewRerouteTest, TheTopBarTakesTheTimeOfTheRouteItsDistanceIsMeasuredOn) {
    OpenGuided();
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    CRouteManager& routes = m_view->GetRouteManager();
    CLockSet& locks = *m_view->GetLockSet();
    OnRoute(15);
    FeedFixes(2);
    Compose();
    const CRoutePath* first = SelectedRoute()->path.get();
    ASSERT_EQ(bar->Snapshot().routeTime, first->TotalTime());
    const std::int32_t firstTime = first->TotalTime();

    // The route replaced by one from 3 km further north to the same goal, as the re-route worker
    // replaces it: under the whole lock set.
    ASSERT_TRUE(locks.Lock(-1, 2000));
    std::int32_t sx = 0, sy = 0;
    NetToMapCoord(45735368, 13546388, sx, sy);
    ASSERT_GE(routes.SetStart(sx, sy, u"출발"), 1);
    ASSERT_EQ(routes.SearchRoute(), 0);
    routes.CommitRoute();
    routes.AcceptSelectedResult();
    const CRoutePath* second = routes.SelectedRoute()->path.get();
    const auto& items = second->Items();
    const int secondTime = second->TotalTime(), secondLength = second->TotalLength();
    m_engine->Place(items[0].mapId, items[0].linkId, items[0].direction);
    locks.Unlock(-1);
    ASSERT_NE(secondTime, firstTime);

    // The route busy from here on while the fixes are guided on it and the screen is drawn.
    ASSERT_TRUE(locks.Lock(0, 2000));
    FeedFixes(2);
    WinDispatchPending();
    Compose();
    const bool onRoute = m_view->GetGuideInfo().onRoute;
    locks.Unlock(0);
    ASSERT_TRUE(onRoute);
    const NaviHighwayBar::State s = bar->Snapshot();
    EXPECT_EQ(s.routeTime, secondTime);
    EXPECT_EQ(s.routeLength, secondLength);
    EXPECT_LE(s.destDistance, secondLength);
    // Nothing driven on it yet: the time left is the new route's own.
    EXPECT_EQ(s.remainingTime, static_cast<std::uint32_t>(secondTime));
}
