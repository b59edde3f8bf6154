// The per-fix work of the main view: the GPS thread matches, records and guides, and everything
// the user sees follows on the user-interface thread, one piece per fix and in order. Fixes are
// fed from a thread of their own, as the GPS reader does, with the window system reporting any
// call on a window from that thread.
#include "MainViewFixture.h"

#include "app/drive/HighwayPanel.h"
#include "app/points/SafePointList.h"
#include "app/shell/LockSet.h"
#include "app/view/MainViewPosition.h"
#include "base/Coords.h"
#include "broadcast/DARC.h"
#include "commondlg/NaviMessageBox.h"
#include "mapview/MapWnd.h"
#include "position/GuideManager.h"
#include "position/LocusRecorder.h"
#include "position/PositionWorkers.h"
#include "search/CSearchManager.h"
#include "skinui/controls/NaviCarMark.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace mainview_test;

SampleDevice* MainViewTest::s_device = nullptr;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

namespace {

// An engine that puts every fix where the test says, with the fix-rate value it is given.
class FakeEngine : public CMapMatchBase {
public:
    explicit FakeEngine(int rate = 1) : rate(rate) {}
    int Match(GpsPosRecord, MatchResult& out, std::uint8_t* = nullptr, GpsPosRecord* = nullptr) override {
        ++matches;
        if (route.load()) ++matchesWithRoute;
        out = MatchResult{};
        out.status = status.load();
        out.mapId = mapId.load();
        out.linkIndex = linkIndex.load();
        out.hasFix = 1;
        out.x = x.load();
        out.y = y.load();
        out.heading = 90;
        out.moved = 5;
        mrformat::PutU32(out.link + 24, broadcastIndices.load());
        out.link[10] = roadAttribute.load();
        out.speedKmh = speedKmh.load();
        out.speedMps = static_cast<std::int16_t>(out.speedKmh * 1000 / 3600);
        return 0;
    }
    int GetFixInterval() override { return rate; }
    bool OpenNetwork(const char16_t*) override { return true; }
    void GetJunctionLookahead(JunctionLookahead&, JunctionLookahead&) override {}
    void SetRoutePath(const CRouteLinkQuery* r) override { route = r != nullptr; }
    int GetLinkEnd(int, int, int, std::int32_t&, std::int32_t&, std::int16_t&) override { return 0; }
    int GetJunctionName(int, int, int, char*, int) override { return 0; }
    void Reset() override { ++resets; }
    void SetLastResult(const MatchResult&) override {}
    void RequestRematch() override { ++rematches; }
    int GetFixQuality(const GpsPosRecord&) override { return 0; }
    const char16_t* GetStatusText() override { return nullptr; }

    const int rate;
    std::atomic<std::int32_t> x{45735368}, y{13536388};
    std::atomic<int> status{2};
    std::atomic<std::int16_t> mapId{-1}, linkIndex{-1};
    std::atomic<int> matches{0}, matchesWithRoute{0}, resets{0}, rematches{0};
    std::atomic<bool> route{false};
    // The link record's broadcast link-table indices: forward in the low half, reverse above.
    std::atomic<std::uint32_t> broadcastIndices{0};
    std::atomic<int> speedKmh{0};
    // The link's first road-attribute byte (bits 5..7 the road class: 0x20 the expressway).
    std::atomic<std::uint8_t> roadAttribute{0};
};

class MainViewFixTest : public MainViewTest {
protected:
    void SetUp() override {
        MainViewTest::SetUp();
        WinSetWrongThreadObserver([this](HWND, const char* call) {
            std::lock_guard lock(m_callsLock);
            m_wrongThreadCalls.push_back(call);
        });
        WinSetMessageBoxHandler([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            m_boxes.push_back(text);
            return m_answer;
        });
    }
    void TearDown() override {
        EXPECT_TRUE(WrongThreadCalls().empty());
        WinSetWrongThreadObserver(nullptr);
        MainViewTest::TearDown();
    }

    // The view with its position services (the work queue on its window), fake engines and,
    // when asked, the trail on.
    void OpenWithEngines(int drivingRate = 1) {
        Open();
        m_view->CreatePositionServices();
        auto driving = std::make_unique<FakeEngine>(drivingRate);
        auto walking = std::make_unique<FakeEngine>(1);
        m_driving = driving.get();
        m_walking = walking.get();
        m_view->SetMatchEngines(std::move(driving), std::move(walking));
    }

    // count fixes on a thread of their own, as the GPS reader gives them.
    void FeedFixes(int count) {
        std::thread gps([this, count] {
            for (int i = 0; i < count; ++i) m_view->OnGpsFix(ValidFix());
        });
        gps.join();
    }
    // The user-interface thread runs what the fixes posted.
    void RunPosted() { WinDispatchPending(); }

    std::vector<std::string> WrongThreadCalls() {
        std::lock_guard lock(m_callsLock);
        return m_wrongThreadCalls;
    }

    // A car route across the sample's towns, searched, accepted and selected.
    void PlanRoute() {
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
    }

    FakeEngine* m_driving = nullptr;
    FakeEngine* m_walking = nullptr;
    std::mutex m_callsLock;
    std::vector<std::string> m_wrongThreadCalls;
    std::vector<std::u16string> m_boxes;
    int m_answer = NaviMessageBox::kNo;
};

TEST_F(MainViewFixTest, TheMapReturnsToTheVehicleAfterFifteenFixesOverTheFixRate) {
    // {fix-rate value, fixes until the map follows the vehicle again}: 15 / rate when the rate is
    // positive, else 15.
    const struct {
        int rate;
        int fixes;
    } cases[] = {{5, 3}, {2, 7}, {1, 15}, {0, 15}, {-1, 15}};
    OpenWithEngines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto driving = std::make_unique<FakeEngine>(c.rate);
        m_driving = driving.get();
        m_view->SetMatchEngines(std::move(driving), std::make_unique<FakeEngine>());
        m_view->SetLevel(9);
        m_doc->mapLevel = 6; // the level the return brings back
        m_view->StopFollowing();
        m_view->StartAutoReturn(); // the user moved the map
        FeedFixes(c.fixes - 1);
        RunPosted();
        EXPECT_FALSE(m_view->IsFollowing());
        EXPECT_EQ(m_view->GetAutoReturn(), c.fixes - 1);
        FeedFixes(1);
        // The GPS thread only posts: nothing changes until the user-interface thread runs it.
        EXPECT_FALSE(m_view->IsFollowing());
        RunPosted();
        EXPECT_TRUE(m_view->IsFollowing());
        EXPECT_EQ(m_view->GetAutoReturn(), CMainView::kAutoReturnStopped);
        EXPECT_EQ(m_view->GetMapLevel(), 6);
        // Stopped, the countdown stays stopped.
        m_view->StopFollowing();
        FeedFixes(20);
        RunPosted();
        EXPECT_FALSE(m_view->IsFollowing());
    }
}

TEST_F(MainViewFixTest, AChangedRouteBringsTheMapBackAtTheNextFix) {
    OpenWithEngines();
    m_view->StopFollowing();
    m_view->StopAutoReturn();
    FeedFixes(3);
    RunPosted();
    EXPECT_FALSE(m_view->IsFollowing());
    m_view->SetRouteChanged();
    FeedFixes(1);
    RunPosted();
    EXPECT_TRUE(m_view->IsFollowing());
}

TEST_F(MainViewFixTest, ThePedestrianSwitchHappensAtTheNextFixWhileASearchHoldsTheRoute) {
    OpenWithEngines();
    FeedFixes(1);
    EXPECT_EQ(m_driving->matches.load(), 1);
    EXPECT_EQ(m_driving->resets.load(), 1); // chosen at the first fix
    // A route search holds every entry of the lock set on the user-interface thread.
    ASSERT_TRUE(m_view->LockRouteForUser());
    m_view->EnterPedestrianMode();
    EXPECT_EQ(m_walking->resets.load(), 0); // nothing before the next fix
    FeedFixes(1);
    EXPECT_EQ(m_walking->resets.load(), 1);
    EXPECT_EQ(m_walking->matches.load(), 1);
    EXPECT_EQ(m_walking->matchesWithRoute.load(), 0); // matched without the route
    EXPECT_EQ(m_driving->matches.load(), 1);
    m_view->UnlockRoute();
    // Leaving without a pedestrian target asks nothing; the driving engine is back at the next fix.
    m_view->LeavePedestrianMode();
    EXPECT_TRUE(m_boxes.empty());
    FeedFixes(2);
    EXPECT_EQ(m_driving->resets.load(), 2);
    EXPECT_EQ(m_driving->matches.load(), 3);
    EXPECT_EQ(m_walking->matches.load(), 1);
    // The one-shot requests reach the engine in use once.
    m_view->RequestMatcherReset();
    m_view->RequestMatcherRematch();
    FeedFixes(2);
    EXPECT_EQ(m_driving->resets.load(), 3);
    EXPECT_EQ(m_driving->rematches.load(), 1);
    RunPosted();
    EXPECT_EQ(m_view->GetFixCount(), 6);
}

// A reset of the receiver's link (the reader's empty-read reset, on its own thread) drops the
// match state: the vehicle record and the new-match flag go, and the engine is reset before it
// matches the first fix after the link is back, instead of carrying on from the old road.
TEST_F(MainViewFixTest, ALinkResetClearsTheMatchStateAndResetsTheEngine) {
    OpenWithEngines();
    m_driving->status = 1;
    m_driving->mapId = 3;
    m_driving->linkIndex = 17;
    FeedFixes(2);
    RunPosted();
    EXPECT_EQ(m_driving->resets.load(), 1); // chosen at the first fix
    std::int32_t x = 0, y = 0;
    int heading = 0;
    ASSERT_TRUE(m_view->GetMatchedVehicle(x, y, heading));
    ASSERT_NE(m_view->GetPositionShell(), nullptr);
    std::thread reader([this] { m_view->GetPositionShell()->OnLinkReset(u"COM2:"); });
    reader.join();
    RunPosted();
    EXPECT_FALSE(m_view->GetMatchedVehicle(x, y, heading));
    EXPECT_FALSE(m_view->TakeNewMatchedFix());
    EXPECT_EQ(m_driving->resets.load(), 1); // carried out by the next fix
    FeedFixes(1);
    EXPECT_EQ(m_driving->resets.load(), 2);
    EXPECT_EQ(m_driving->matches.load(), 3);
    EXPECT_TRUE(m_view->GetMatchedVehicle(x, y, heading));
    RunPosted();
}

// While the broadcast receiver is used, each matched fix tells it the broadcast's own link-table
// indices of the matched link (those its record holds for the two directions), which differ from
// the road network's map id and link number.
TEST_F(MainViewFixTest, TheBroadcastReceiverIsToldTheMatchedLinksBroadcastIndices) {
    OpenWithEngines();
    m_view->StartFollowing();
    m_view->SetDarcMatch(true);
    m_driving->status = 1;
    m_driving->mapId = 3;
    m_driving->linkIndex = 17;
    const struct {
        std::uint16_t forward, reverse;
        unsigned long first, second;
    } cases[] = {
        {250, 251, 250, 251},
        {4000, 0xFFFF, 4000, 0xFFFFFFFFul}, // no index for the reverse: -1, widened with its sign
        {0x8001, 7, 0xFFFF8001ul, 7},
    };
    for (const auto& c : cases) {
        m_driving->broadcastIndices = c.forward | (std::uint32_t{c.reverse} << 16);
        FeedFixes(1);
        unsigned long first = 0, second = 0;
        CDARC::instance()->GetMatchDARCID(first, second);
        EXPECT_EQ(first, c.first) << c.forward;
        EXPECT_EQ(second, c.second) << c.forward;
    }
    RunPosted();
    m_view->SetDarcMatch(false);
    CDARC::instance()->SetMatchDARCID(0, 0);
}

// The user's registered safe-driving points reach guidance at each fix: a point 600 m ahead that
// faces the car's way is announced as a user point (direction mode 0) with the clip of 481 to
// 780 m, 18, a nearer one facing the other way is not found, and with setting 20 off the user's
// points are passed over altogether: nothing is found, so nothing is announced.
TEST_F(MainViewFixTest, RegisteredSafePointsAheadAreAnnouncedUnlessSwitchedOff) {
    OpenWithEngines();
    ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
    m_view->StartFollowing();
    // East of the guide points' grid (network x from 47,160,000): no map point can be found.
    constexpr std::int32_t kCarX = 47300000, kCarY = 13000000;
    m_driving->x = kCarX;
    m_driving->y = kCarY;
    m_driving->status = 1;
    m_driving->speedKmh = 60; // heading 90, east
    // 600 m east: 600 / 0.27654 = 2169.7 units, so 2170 units measure int(600.09) = 600 m.
    CSafePointRecord ahead;
    ahead.x = kCarX + 2170;
    ahead.y = kCarY;
    ahead.values[0] = 0;  // a point of the user's
    ahead.values[1] = 90; // heading
    ahead.values[2] = 1;  // road class
    CSafePointRecord facingAway = ahead;
    facingAway.x = kCarX + 1000;
    facingAway.values[1] = 270;
    CSafePointList::Added().Assign({facingAway, ahead});
    m_view->ApplyUserSafePoints();
    const struct { int setting20, index, distance, clip; } cases[] = {{1, 1, 600, 18}, {0, -1, 0, 0}};
    for (const auto& c : cases) {
        m_config->SetValue(SettingId::SafeWarning3, c.setting20);
        m_config->SetValue(SettingId::MinimumSpeed, 0); // no minimum speed
        m_view->ApplyGuidanceOptions();
        FeedFixes(1);
        const GuidePointNotice n = m_view->GetGuideManager()->GuidePointAnnouncement();
        EXPECT_EQ(n.index, c.index) << c.setting20;
        EXPECT_EQ(n.distance, c.distance) << c.setting20;
        if (c.index >= 0) {
            EXPECT_EQ(n.directionMode, 0) << c.setting20;
        }
        EXPECT_EQ(n.distanceClip, c.clip) << c.setting20;
    }
    RunPosted();
    CSafePointList::Added().Clear();
}

TEST_F(MainViewFixTest, TheRouteIsFollowedOnlyWhenItsEntryIsFree) {
    OpenWithEngines();
    PlanRoute();
    FeedFixes(1);
    EXPECT_EQ(m_driving->matchesWithRoute.load(), 1);
    EXPECT_FALSE(m_driving->route.load()); // not kept past the lock
    ASSERT_TRUE(m_view->LockRouteForUser());
    FeedFixes(1);
    EXPECT_EQ(m_driving->matchesWithRoute.load(), 1);
    EXPECT_EQ(m_driving->matches.load(), 2);
    m_view->UnlockRoute();
}

// Guidance on foot ends within 70 m of the destination.
class MainViewArrivalTest : public MainViewFixTest {
protected:
    void SetUp() override {
        MainViewFixTest::SetUp();
        OpenWithEngines();
        PlanRoute();
        ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
        ASSERT_NE(m_view->GetGuideManager(), nullptr);
        m_view->EnterPedestrianMode();
        // About 30 m east of the goal (0.27654 m a unit east-west).
        m_walking->x = 45807691 + 110;
        m_walking->y = 13542865;
    }
};

TEST_F(MainViewArrivalTest, GuidanceEndingWhileFollowingCancelsTheRouteOnce) {
    const POINT goal = m_view->GetRouteManager().GetGoalPos();
    EXPECT_EQ(m_view->GetPedestrianTarget().x, goal.x);
    EXPECT_EQ(m_view->GetPedestrianTarget().y, goal.y);
    m_view->StartFollowing();
    FeedFixes(1);
    EXPECT_EQ(m_view->GetArrivalCancels(), 0); // the GPS thread leaves it to the interface
    RunPosted();
    EXPECT_TRUE(m_view->IsArrived());
    EXPECT_EQ(m_view->GetArrivalCancels(), 1);
    // Still there at the next fixes: guidance did not run again, nothing more is cancelled.
    FeedFixes(2);
    RunPosted();
    EXPECT_EQ(m_view->GetArrivalCancels(), 1);
}

TEST_F(MainViewArrivalTest, GuidanceEndingWhileNotFollowingKeepsTheRoute) {
    // Not following: guidance goes on while the map shows another place and reaches the goal,
    // but the route stays for the user looking at the map.
    m_view->StopFollowing();
    FeedFixes(3);
    RunPosted();
    EXPECT_TRUE(m_view->IsArrived());
    EXPECT_EQ(m_view->GetArrivalCancels(), 0);
    EXPECT_NE(m_view->GetRouteManager().SelectedRoute(), nullptr);
}

TEST_F(MainViewArrivalTest, GuidanceEndingWhenTheMapLeftTheVehicleMeanwhileKeepsTheRoute) {
    // Following at the fix, but the user took the map off the vehicle before the interface ran
    // it: arrival is shown, the route stays.
    m_view->StartFollowing();
    FeedFixes(1);
    m_view->StopFollowing();
    RunPosted();
    EXPECT_TRUE(m_view->IsArrived());
    EXPECT_EQ(m_view->GetArrivalCancels(), 0);
    EXPECT_NE(m_view->GetRouteManager().SelectedRoute(), nullptr);
}

TEST_F(MainViewArrivalTest, OnFootTheBarShowsTheStraightDistanceAndEachFixAddsItsTravel) {
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Snapshot().pedestrian);
    // Metres from the target to the map centre: the sample's sheets measure 0.27654 m a unit
    // east-west and 0.30879 m north-south.
    const POINT target = m_view->GetPedestrianTarget();
    std::int32_t cx = 0, cy = 0, tx = 0, ty = 0, mx = 0, my = 0;
    m_view->GetMapWnd().GetCenter(cx, cy);
    MapToNetCoord(target.x, target.y, tx, ty);
    MapToNetCoord(cx, cy, mx, my);
    const double dx = 0.27654 * std::abs(double(tx) - mx), dy = 0.30879 * std::abs(double(ty) - my);
    EXPECT_EQ(bar->Snapshot().destDistance, std::trunc(std::sqrt(dx * dx + dy * dy)));
    const double before = bar->Snapshot().travelled;
    m_view->StopFollowing();
    FeedFixes(4);
    RunPosted();
    EXPECT_EQ(bar->Snapshot().travelled, before + 4 * 5); // the engine moves 5 m a fix
    // The vehicle and the document's last vehicle position are the matched position's.
    std::int32_t vx = 0, vy = 0;
    NetToMapCoord(m_walking->x, m_walking->y, vx, vy);
    EXPECT_EQ(m_doc->vehicleX, vx);
    EXPECT_EQ(m_doc->vehicleY, vy);
    m_view->LeavePedestrianMode();
    EXPECT_FALSE(bar->Snapshot().pedestrian);
}

TEST_F(MainViewArrivalTest, LeavingWithATargetAsksAndARefusalKeepsTheGoal) {
    const POINT goal = m_view->GetRouteManager().GetGoalPos();
    m_answer = NaviMessageBox::kNo;
    m_view->LeavePedestrianMode();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], u"보행자모드에서 설정하신 목적지를 차량용 모드의 목적지로 사용 하시겠습니까?");
    EXPECT_FALSE(m_view->IsPedestrianMode());
    EXPECT_EQ(m_view->GetPedestrianTarget().x, -1);
    EXPECT_EQ(m_view->GetRouteManager().GetGoalPos().x, goal.x);
    EXPECT_EQ(m_config->GetValue(SettingId::PedestrianMode), 0);
}

// On foot a point picked as destination becomes the pedestrian target: the walking line (the
// route's target), the bar's distance and the offer on leaving all take it, not the destination
// the mode started with.
TEST_F(MainViewArrivalTest, APointPickedOnFootIsTheTargetTheBarMeasuresAndLeavingOffers) {
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    CRouteManager& routes = m_view->GetRouteManager();
    const POINT goal = routes.GetGoalPos();
    // The map on the destination; the tap lands 40 pixels right of it and 30 up.
    m_view->MoveMapTo(goal.x, goal.y, 0);
    std::int32_t sx = goal.x, sy = goal.y;
    m_view->GetMapWnd().PointToScreen(sx, sy);
    sx += 40;
    sy -= 30;
    std::int32_t px = sx, py = sy;
    m_view->GetMapWnd().ScreenToMap(px, py);
    ASSERT_TRUE(px != goal.x || py != goal.y);
    m_view->SetPointPickMode(CMainView::kPickGoal);
    m_view->OnMapPen(WM_LBUTTONDOWN, sx, sy);
    m_view->OnMapPen(WM_LBUTTONUP, sx, sy);

    EXPECT_EQ(m_view->GetPedestrianTarget().x, px);
    EXPECT_EQ(m_view->GetPedestrianTarget().y, py);
    EXPECT_EQ(routes.GetTargetPos().x, px);
    EXPECT_EQ(routes.GetTargetPos().y, py);
    EXPECT_EQ(routes.GetGoalPos().x, goal.x); // the car's destination is not touched
    // Measured while the map was still centred on the destination: the metres from the picked
    // point to it (0.27654 m a unit east-west, 0.30879 m north-south on the sample's sheets).
    std::int32_t tx = 0, ty = 0, gx = 0, gy = 0;
    MapToNetCoord(px, py, tx, ty);
    MapToNetCoord(goal.x, goal.y, gx, gy);
    const double dx = 0.27654 * std::abs(double(tx) - gx), dy = 0.30879 * std::abs(double(ty) - gy);
    EXPECT_GT(bar->Snapshot().destDistance, 0);
    EXPECT_EQ(bar->Snapshot().destDistance, std::trunc(std::sqrt(dx * dx + dy * dy)));

    // Leaving offers the picked point. Refused, the destination stays and no walking target is
    // left pinned to the route: on foot again, the target is the destination.
    const CString place = m_view->GetPlaceName();
    m_view->LeavePedestrianMode();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(routes.GetGoalPos().x, goal.x);
    EXPECT_EQ(routes.GetTargetPos().x, goal.x);
    EXPECT_EQ(routes.GetTargetPos().y, goal.y);
    m_view->EnterPedestrianMode();
    EXPECT_EQ(m_view->GetPedestrianTarget().x, goal.x);
    EXPECT_EQ(routes.GetTargetPos().x, goal.x);

    // Picked again and taken, it is the destination of the route the user edits next, under the
    // tapped place's name.
    m_view->MoveMapTo(goal.x, goal.y, 0);
    m_view->SetPointPickMode(CMainView::kPickGoal);
    m_view->OnMapPen(WM_LBUTTONDOWN, sx, sy);
    m_view->OnMapPen(WM_LBUTTONUP, sx, sy);
    m_answer = NaviMessageBox::kYes;
    m_view->LeavePedestrianMode();
    ASSERT_GE(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], u"보행자모드에서 설정하신 목적지를 차량용 모드의 목적지로 사용 하시겠습니까?");
    const CRoute& edited = routes.EditedRoute();
    EXPECT_EQ(edited.header->goal.x, tx);
    EXPECT_EQ(edited.header->goal.y, ty);
    EXPECT_EQ(edited.goalText.Str(), place.Str());
    EXPECT_EQ(m_view->GetPedestrianTarget().x, -1);
}

// A walking target the route cannot take as its destination (here: no road data to find a road
// in) is said when the user asks for it on leaving, not dropped in silence.
TEST_F(MainViewFixTest, ATargetWithoutARoadIsSaidWhenTakenAsTheDestination) {
    OpenWithEngines();
    m_view->EnterPedestrianMode();
    m_view->SetPointPickMode(CMainView::kPickGoal);
    m_view->OnMapPen(WM_LBUTTONDOWN, 160, 130);
    m_view->OnMapPen(WM_LBUTTONUP, 160, 130);
    ASSERT_GE(m_view->GetPedestrianTarget().x, 0);
    m_answer = NaviMessageBox::kYes;
    m_view->LeavePedestrianMode();
    EXPECT_EQ(m_boxes,
              (std::vector<std::u16string>{
                  u"보행자모드에서 설정하신 목적지를 차량용 모드의 목적지로 사용 하시겠습니까?",
                  u"목적지로 사용할 도로를 찾지 못했거나 기존 설정과 중복되었습니다. 목적지를 확인해 주시기 "
                  u"바랍니다. "}));
    EXPECT_FALSE(m_view->GetRouteManager().HasGoal());
    EXPECT_FALSE(m_view->IsPedestrianMode());
}

TEST_F(MainViewFixTest, FixesAndUserActionsAtOnceStayApart) {
    // The trail on, so the GPS thread adds to it while the map draws it.
    m_config->SetValue(SettingId::DrivingTrail, 1);
    OpenWithEngines();
    m_view->StartFollowing();
    constexpr int kFixes = 150;
    std::atomic<bool> done{false};
    std::thread gps([this, &done] {
        for (int i = 0; i < kFixes; ++i) {
            m_driving->x = 45735368 + i * 40; // 11 m a fix: every fix a trail point
            m_walking->x = 45735368 + i * 40;
            m_view->OnGpsFix(ValidFix());
        }
        done = true;
    });
    int turn = 0;
    while (!done.load()) {
        RunPosted();
        if (turn % 3 == 0) Compose();
        if (turn % 5 == 0) m_view->EnterPedestrianMode();
        if (turn % 5 == 2) m_view->LeavePedestrianMode();
        if (turn % 7 == 0) m_view->StopFollowing();
        if (turn % 7 == 3) m_view->StartFollowing();
        ++turn;
        std::this_thread::yield();
    }
    gps.join();
    RunPosted();
    Compose();
    EXPECT_EQ(m_view->GetFixCount(), kFixes);
    EXPECT_TRUE(m_view->GetLocus()->HasPoints());
    EXPECT_TRUE(m_boxes.empty());
}

// Guidance is stepped by every fix on the GPS reader's thread while the user starts it again,
// accepts the route and picks walking targets: each of those resets or changes the guidance the
// fixes step, so they must take the guidance lock as the fixes do (a data race otherwise, which
// the thread sanitizer reports).
TEST_F(MainViewFixTest, GuidanceRestartedByTheUserWhileFixesGuideStaysWhole) {
    OpenWithEngines();
    PlanRoute();
    ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
    ASSERT_NE(m_view->GetGuideManager(), nullptr);
    m_view->StartFollowing();
    constexpr int kFixes = 120;
    std::atomic<bool> done{false};
    std::thread gps([this, &done] {
        for (int i = 0; i < kFixes; ++i) {
            m_driving->x = 45735368 + i * 40;
            m_walking->x = 45735368 + i * 40;
            m_view->OnGpsFix(ValidFix());
        }
        done = true;
    });
    const POINT goal = m_view->GetRouteManager().GetGoalPos();
    // A tap on the map, right of the centre and above it: on foot, a walking target picked.
    auto pickTarget = [this] {
        m_view->SetPointPickMode(CMainView::kPickGoal);
        m_view->OnMapPen(WM_LBUTTONDOWN, 160, 130);
        m_view->OnMapPen(WM_LBUTTONUP, 160, 130);
    };
    int turn = 0;
    while (!done.load()) {
        RunPosted();
        if (turn % 4 == 0) m_view->StartGuidance();
        if (turn % 4 == 1) m_view->AcceptRoute(1);
        if (turn % 8 == 2) m_view->EnterPedestrianMode();
        if (turn % 8 == 3) pickTarget();
        if (turn % 8 == 6) m_view->LeavePedestrianMode(); // asked, and refused
        ++turn;
        std::this_thread::yield();
    }
    gps.join();
    RunPosted();
    EXPECT_EQ(m_view->GetFixCount(), kFixes);
    EXPECT_EQ(m_view->GetRouteManager().GetGoalPos().x, goal.x);
}

TEST_F(MainViewFixTest, TheGpsClockCorrectsTheDeviceClock) {
    OpenWithEngines();
    // Device time: 2026-06-15 03:00:00 UTC, local +9 h (12:00).
    m_clock.SetUtc(1781492400000LL);
    const struct {
        int hour, minute, second;
        int offset;
    } cases[] = {
        {3, 0, 10, 10},  // GPS ten seconds ahead
        {2, 59, 0, -60}, // a minute behind
        {3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        GpsPosRecord fix = ValidFix();
        fix.hour = static_cast<std::uint8_t>(c.hour);
        fix.minute = static_cast<std::uint8_t>(c.minute);
        fix.second = static_cast<std::uint8_t>(c.second);
        m_view->SyncGpsClock(fix);
        EXPECT_TRUE(m_view->IsGpsClockKnown());
        EXPECT_EQ(m_view->GetGpsClockOffset(), c.offset) << c.hour << ":" << c.minute << ":" << c.second;
    }
    // Across midnight: device 23:59:55 UTC, GPS already 00:00:05.
    m_clock.SetUtc(1781492400000LL + 20 * 3600000LL + 59 * 60000LL + 55000LL);
    GpsPosRecord fix = ValidFix();
    fix.hour = 0;
    fix.minute = 0;
    fix.second = 5;
    m_view->SyncGpsClock(fix);
    EXPECT_EQ(m_view->GetGpsClockOffset(), 10);
}

// Each fix tells the route planning where the vehicle is: a fix on a link makes the re-route
// start there, a position on no link makes it start from the road nearest to it (not where the
// route began).
TEST_F(MainViewFixTest, TheMatchedVehicleIsWhereTheReRouteStarts) {
    OpenWithEngines();
    PlanRoute();
    CRouteManager& routes = m_view->GetRouteManager();
    // Copied: a re-route replaces the route and its path.
    const CPathLinkItem first = routes.SelectedRoute()->path->Items()[0];
    const RoutePoint begin = routes.SelectedRoute()->header->start;
    const PointList& points = routes.SelectedRoute()->path->Points();
    std::int32_t halfX = 0, halfY = 0;
    MapToNetCoord(points[points.Count() / 2].x, points[points.Count() / 2].y, halfX, halfY);
    const std::int32_t carX = m_driving->x.load(), carY = m_driving->y.load();

    m_driving->status = 2; // a position half way along the route, no link
    m_driving->x = halfX;
    m_driving->y = halfY;
    FeedFixes(1);
    RunPosted();
    m_view->RerouteWorker();
    EXPECT_EQ(routes.GetStartName(), CString(u"현위치"));
    // Where the car is, to the map grid's step (3.75 and 3 network units).
    EXPECT_NEAR(routes.EditedRoute().header->start.x, halfX, 4);
    EXPECT_NEAR(routes.EditedRoute().header->start.y, halfY, 3);
    EXPECT_GT(std::abs(halfX - begin.x) + std::abs(halfY - begin.y), 1000);

    m_driving->x = carX;
    m_driving->y = carY;
    m_driving->mapId = static_cast<std::int16_t>(first.mapId);
    m_driving->linkIndex = static_cast<std::int16_t>(first.linkId);
    m_driving->status = 1; // on the route's first link
    GpsPosRecord moving = ValidFix();
    moving.speed = 300;
    std::thread gps([&] { m_view->OnGpsFix(moving); });
    gps.join();
    RunPosted();
    EXPECT_TRUE(m_view->IsCarMoving()); // the fix is the view's now
    m_view->RerouteWorker();
    EXPECT_EQ(routes.GetStartName(), CString(u"현위치"));
    const CRoute& edited = routes.EditedRoute();
    EXPECT_EQ(edited.start.mapId, first.mapId);
    EXPECT_EQ(edited.start.linkId, first.linkId);
    EXPECT_EQ(edited.header->start.x, m_driving->x.load());
    EXPECT_EQ(edited.header->start.y, m_driving->y.load());
}

// While the map stands where the user moved it (an arrow key, a tap), guidance goes on, and at
// every fix the car mark (its direction circle drawn around it) stands where the car is on that
// map; the map stays where it was put. A car beyond the map's window is drawn off the screen.
// North up the place is worked out from the map's centre and scale: the centre in the middle of
// the map's window, east to the right and north up, the scale's pixels a map unit. In the
// bird's-eye view a tap on the mark's place lands on the car's place.
TEST_F(MainViewFixTest, OnAMapMovedAwayTheCarIsDrawnWhereItIsAtEveryFix) {
    OpenWithEngines();
    auto* car = dynamic_cast<NaviCarMark*>(m_view->GetMainScreen()->FindControl(u"Car"));
    ASSERT_NE(car, nullptr);
    CMapWnd& map = m_view->GetMapWnd();
    const std::int32_t startX = m_driving->x.load(), startY = m_driving->y.load();
    // The car's place as the fixes give it (network units) and as the map has it.
    auto driveTo = [&](std::int32_t netX, std::int32_t netY) {
        m_driving->x = netX;
        m_driving->y = netY;
        FeedFixes(1);
        RunPosted();
        POINT p{};
        NetToMapCoord(netX, netY, p.x, p.y);
        return p;
    };
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode == 0 ? "north up" : "bird's eye");
        while (m_view->GetViewMode() != mode) m_view->CycleViewMode();
        m_view->StartFollowing();
        const POINT start = driveTo(startX, startY);
        // The map taken 150 units east and 100 north of the car (the engine's heading is east).
        m_view->StopFollowing();
        m_view->StopAutoReturn();
        const POINT centre{start.x + 150, start.y + 100};
        m_view->MoveMapTo(centre.x, centre.y, 90);
        // The car drives on beside the map's centre, far away (3 km east), and back.
        const struct {
            int east, north;
            bool shown;
        } steps[] = {{40, 10, true}, {80, 30, true}, {120, -20, true}, {3000, 0, false}, {20, -10, true}};
        for (const auto& step : steps) {
            SCOPED_TRACE(::testing::Message()
                         << step.east << " east, " << step.north << " north of the centre");
            std::int32_t netX = 0, netY = 0;
            MapToNetCoord(centre.x + step.east, centre.y + step.north, netX, netY);
            const POINT p = driveTo(netX, netY);
            std::int32_t cx = 0, cy = 0;
            map.GetCenter(cx, cy);
            EXPECT_EQ(cx, centre.x);
            EXPECT_EQ(cy, centre.y);
            EXPECT_FALSE(m_view->IsFollowing());
            const POINT at = car->GetPos();
            const bool onScreen = at.x >= 0 && at.x < 240 && at.y >= 0 && at.y < 320;
            EXPECT_EQ(onScreen, step.shown) << at.x << "," << at.y;
            const MapViewState& v = map.ViewState(0);
            if (mode == 0) {
                EXPECT_NEAR(at.x, v.width / 2.0 + (p.x - centre.x) * v.scaleFactor, 1.0);
                EXPECT_NEAR(at.y, v.height / 2.0 - (p.y - centre.y) * v.scaleFactor, 1.0);
            } else if (onScreen) {
                // Within two pixels' worth of ground at the mark.
                auto ground = [&](int x, int y) {
                    std::int32_t gx = x, gy = y;
                    EXPECT_EQ(map.ScreenToMap(gx, gy), 1);
                    return POINT{gx, gy};
                };
                const POINT g = ground(at.x, at.y), gx = ground(at.x + 1, at.y), gy = ground(at.x, at.y + 1);
                const double pixel =
                    std::max(std::hypot(gx.x - g.x, gx.y - g.y), std::hypot(gy.x - g.x, gy.y - g.y));
                EXPECT_LE(std::hypot(g.x - p.x, g.y - p.y), 2.0 * pixel) << g.x << "," << g.y;
            }
        }
    }
}

// A car standing still (at the lights, parked) keeps its place from fix to fix, and the route
// monitor, which takes the map along with a car whose place changed, never moves the map then. The
// map the user moved away comes back onto the car all the same wherever following starts again.
// The route monitor runs on its own thread as in the program. North up, the car stands at the
// engine's place, network (45735368, 13536388): on the map ((45735368 - 45000000) / 3.75,
// (13536388 - 11910000) / 3) = (196098.1, 542129.3), the map's conversion truncating to whole
// units; following the car, the map's centre is there and the car mark in the middle of the map.
class MainViewStandingCarTest : public MainViewFixTest {
protected:
    static constexpr std::int32_t kCarX = 196098, kCarY = 542129;

    void SetUp() override {
        MainViewFixTest::SetUp();
        OpenWithEngines();
        while (m_view->GetViewMode() != 0) m_view->CycleViewMode();
        m_workers = m_view->GetPositionWorkers();
        ASSERT_NE(m_workers, nullptr);
        // The monitor's time is the test's: it looks once each time the test lets its period
        // pass.
        m_clock.SetHosted(true);
        m_clock.AddWorker();
        m_monitor = std::thread([this] {
            m_workers->RouteMonitorThread();
            m_clock.RemoveWorker();
        });
        ASSERT_TRUE(m_clock.WaitQuiet());
        m_view->StartFollowing();
        FeedFixes(2);
        LetTheMonitorLook();
    }
    void TearDown() override {
        if (m_monitor.joinable()) {
            m_workers->Stop().Signal();
            m_monitor.join();
        }
        m_clock.SetHosted(false);
        RunPosted();
        CMainView::Runners() = CMainView::SearchRunners();
        MainViewFixTest::TearDown();
    }

    // One period of the route monitor: it looks at the fixes that came, and what it asks of the
    // view is run.
    void LetTheMonitorLook() {
        m_clock.RunFor(WorkerPeriodMs(WorkerPeriod::RouteMonitor));
        RunPosted();
    }
    POINT MapCentre() {
        POINT c{};
        m_view->GetMapWnd().GetCenter(c.x, c.y);
        return c;
    }
    bool Away(const POINT& c) { return std::abs(c.x - kCarX) + std::abs(c.y - kCarY) > 20; }
    void ExpectMapOnTheCar() {
        const POINT c = MapCentre();
        EXPECT_EQ(c.x, kCarX);
        EXPECT_EQ(c.y, kCarY);
        auto* car = dynamic_cast<NaviCarMark*>(m_view->GetMainScreen()->FindControl(u"Car"));
        ASSERT_NE(car, nullptr);
        const MapViewState& v = m_view->GetMapWnd().ViewState(0);
        EXPECT_NEAR(car->GetPos().x, v.width / 2.0, 1.0);
        EXPECT_NEAR(car->GetPos().y, v.height / 2.0, 1.0);
    }
    // A tap on the map right of its middle and above it: the map is centred there, stops following
    // the car and counts fixes until it goes back.
    void MoveMapAway() {
        m_view->OnMapPen(WM_LBUTTONDOWN, 160, 130);
        m_view->OnMapPen(WM_LBUTTONUP, 160, 130);
        ASSERT_FALSE(m_view->IsFollowing());
        ASSERT_EQ(m_view->GetAutoReturn(), 0);
        ASSERT_TRUE(Away(MapCentre()));
    }

    CPositionWorkers* m_workers = nullptr;
    std::thread m_monitor;
};

TEST_F(MainViewStandingCarTest, EveryWayOfFollowingAgainBringsTheMapOntoTheCar) {
    const struct {
        const char* what;
        std::function<void()> follow;
    } ways[] = {
        {"the 15th fix after the move", [&] { FeedFixes(1), RunPosted(); }},
        {"a stroke down the map",
         [&] {
             m_view->OnMapPen(WM_LBUTTONDOWN, 120, 100);
             m_view->OnMapPen(WM_LBUTTONUP, 120, 200);
         }},
        {"the GPS control", [&] { m_view->ShowRoutePoint(3000); }},
        {"the route monitor's follow on leaving the route",
         [&] { CMainViewPosition(*m_view).FollowVehicle(); }},
    };
    for (const bool guided : {false, true}) {
        SCOPED_TRACE(guided ? "guided" : "parked");
        if (guided) {
            PlanRoute();
            m_view->SetGuiding(true);
        }
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            MoveMapAway();
            if (HasFatalFailure()) return;
            const POINT moved = MapCentre();
            // Fourteen fixes of the car standing: the map stays where the user put it.
            FeedFixes(14);
            LetTheMonitorLook();
            EXPECT_FALSE(m_view->IsFollowing());
            EXPECT_EQ(MapCentre().x, moved.x);
            EXPECT_EQ(MapCentre().y, moved.y);
            way.follow();
            EXPECT_TRUE(m_view->IsFollowing());
            ExpectMapOnTheCar();
            // And it stays on the standing car.
            FeedFixes(2);
            LetTheMonitorLook();
            ExpectMapOnTheCar();
        }
    }
}

// "현위치" in the nearby search while the car stands: the search's preview took the map to a
// facility 7500 network units east of the car and 3000 north, 2000 and 1000 map units (within the
// unit the conversion's truncation may take), where it stays while the car stands; the answer
// brings it back onto the car.
TEST_F(MainViewStandingCarTest, TheNearbySearchsCurrentPlaceBringsTheMapBackOntoTheCar) {
    const std::int32_t facilityX = 45735368 + 7500, facilityY = 13536388 + 3000;
    bool previewed = false;
    CMainView::Runners().around = [&](CSearchManager& manager, _AROUND_RESULT&) {
        manager.m_pMapCallback(facilityX, facilityY, 3, 0);
        FeedFixes(3);
        LetTheMonitorLook();
        const POINT c = MapCentre();
        previewed = !m_view->IsFollowing() && std::abs(c.x - (kCarX + 2000)) <= 1 &&
                    std::abs(c.y - (kCarY + 1000)) <= 1;
        return CSearchManager::kCurrentPosition;
    };
    m_view->SearchAround(false);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(m_view->IsFollowing());
    ExpectMapOnTheCar();
    FeedFixes(2);
    LetTheMonitorLook();
    ExpectMapOnTheCar();
}

// The route monitor's move with a car that moved, asked for just before the user's tap moved the
// map away and run after it, leaves the map where the tap put it, and its countdown running.
TEST_F(MainViewStandingCarTest, AMoveWithTheCarRunAfterTheUsersTapLeavesTheMapAndItsCountdown) {
    IPositionShell* shell = m_view->GetPositionShell();
    ASSERT_NE(shell, nullptr);
    std::thread monitor([shell] {
        shell->MoveMapTo(kCarX + 30, kCarY, 0);
        shell->StopAutoReturn();
    });
    monitor.join();
    MoveMapAway();
    if (HasFatalFailure()) return;
    const POINT moved = MapCentre();
    RunPosted();
    EXPECT_FALSE(m_view->IsFollowing());
    EXPECT_EQ(MapCentre().x, moved.x);
    EXPECT_EQ(MapCentre().y, moved.y);
    EXPECT_EQ(m_view->GetAutoReturn(), 0);
}

// The document and the drawing each keep their own car. A drive along the sample route at
// 40 km/h, a fix a second on the road, matched by the program's own engines: where the matcher
// holds the car (at the end of a link, waiting for more of the way past a junction) the car is
// drawn on ahead of it. At every fix the document's last vehicle position is the matched place;
// the drive stops at the first fix where the car drawn stands more than 8 m from it.
class MainViewDrawnCarTest : public MainViewFixTest {
protected:
    void SetUp() override {
        MainViewFixTest::SetUp();
        Open();
        m_view->CreatePositionServices();
        ASSERT_TRUE(m_view->OpenMatchNetwork());
        PlanRoute();
        m_view->StartFollowing();
    }

    // Fixes a second apart along the route's line at 40 km/h, each with its course along the line.
    std::vector<GpsPosRecord> RouteDrive(int count) {
        const PointList& points = m_view->GetRouteManager().SelectedRoute()->path->Points();
        std::vector<GpsPosRecord> fixes;
        const double step = 40.0 / 3.6; // metres a second
        double ahead = 0.0;             // metres along the current segment to the next fix
        for (int i = 0; i + 1 < points.Count() && static_cast<int>(fixes.size()) < count; ++i) {
            std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
            MapToNetCoord(points[i].x, points[i].y, ax, ay);
            MapToNetCoord(points[i + 1].x, points[i + 1].y, bx, by);
            const double east = (bx - ax) * 0.27654, north = (by - ay) * 0.30879;
            const double length = std::hypot(east, north);
            const int course =
                static_cast<int>(std::lround(std::atan2(east, north) * 180.0 / std::numbers::pi) + 360) % 360;
            for (; ahead <= length && static_cast<int>(fixes.size()) < count; ahead += step) {
                GpsPosRecord f = ValidFix();
                const int n = static_cast<int>(fixes.size());
                f.minute = static_cast<std::uint8_t>(n / 60);
                f.second = static_cast<std::uint8_t>(n % 60);
                f.northSouth = 'N';
                f.eastWest = 'E';
                f.satellitesUsed = 8;
                f.longitude = ax + static_cast<std::int32_t>(std::lround((bx - ax) * ahead / length));
                f.latitude = ay + static_cast<std::int32_t>(std::lround((by - ay) * ahead / length));
                f.course = static_cast<std::uint16_t>(course);
                f.speed = 400;
                fixes.push_back(f);
            }
            ahead -= length;
        }
        return fixes;
    }

    void Feed(const GpsPosRecord& fix) {
        std::thread gps([&] { m_view->OnGpsFix(fix); });
        gps.join();
        RunPosted();
    }

    // Drives until the car drawn stands more than 8 m (map units of about a metre) from the
    // matched place; the document's vehicle checked at every fix on the way. The matched place.
    POINT DriveUntilDrawnApart() {
        for (const GpsPosRecord& fix : RouteDrive(200)) {
            Feed(fix);
            std::int32_t x = 0, y = 0;
            int heading = 0;
            if (!m_view->GetMatchedVehicle(x, y, heading)) continue;
            EXPECT_EQ(m_doc->vehicleX, x);
            EXPECT_EQ(m_doc->vehicleY, y);
            const POINT drawn = m_view->GetDrawnCar();
            if (std::hypot(drawn.x - x, drawn.y - y) > 8.0) return POINT{x, y};
        }
        ADD_FAILURE() << "the car was drawn at the matched place all the way";
        return POINT{-1, -1};
    }
};

TEST_F(MainViewDrawnCarTest, ARoutePlannedWithoutAFixStartsFromTheMatchedPlace) {
    const POINT matched = DriveUntilDrawnApart();
    if (HasFailure()) return;
    const POINT drawn = m_view->GetDrawnCar();
    // The receiver loses the fix; the route goes and another is planned to the same goal.
    GpsPosRecord lost = ValidFix();
    lost.status = 'V';
    Feed(lost);
    CRouteManager& routes = m_view->GetRouteManager();
    const POINT goal = routes.GetGoalPos();
    m_view->CancelRoute(false, false);
    ASSERT_GE(routes.SetGoal(goal.x, goal.y, u"도착"), 1);
    // "현위치로 출발지를 설정하시겠습니까?": yes.
    m_answer = NaviMessageBox::kYes;
    ASSERT_EQ(m_view->SearchRoute(false, 0x0F, false), 1);
    EXPECT_EQ(routes.GetStartName(), CString(u"현위치"));
    // The start as the route header keeps it, in network units (3.75 and 3 of them a map unit).
    std::int32_t sx = 0, sy = 0, dx = 0, dy = 0;
    MapToNetCoord(matched.x, matched.y, sx, sy);
    MapToNetCoord(drawn.x, drawn.y, dx, dy);
    const RoutePoint start = routes.EditedRoute().header->start;
    EXPECT_NEAR(start.x, sx, 4);
    EXPECT_NEAR(start.y, sy, 3);
    EXPECT_GT(std::abs(start.x - dx) + std::abs(start.y - dy), 20) << "the start is the car drawn";
}

// At the end of a run the document stores the map's place beside the vehicle's, and the next start
// follows the car where the two are one. A map that follows the car stands on the car as drawn:
// it is stored on the matched place, the vehicle's, so that the next start follows the car again.
// A map the user moved away stays stored where it stands.
class MainViewStoredMapTest : public MainViewDrawnCarTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MainViewStoredMapTest, AMapFollowingTheCarIsStoredOnTheVehicle) {
    const bool following = GetParam();
    const POINT matched = DriveUntilDrawnApart();
    if (HasFailure()) return;
    // The map goes with the car as drawn, as the route monitor moves it; or the user moves it.
    const POINT drawn = m_view->GetDrawnCar();
    m_view->MoveMapTo(drawn.x, drawn.y, 0);
    const POINT away{drawn.x + 300, drawn.y - 200};
    if (!following) {
        m_view->StopFollowing();
        m_view->MoveMapTo(away.x, away.y, 0);
    }
    ASSERT_EQ(m_view->IsFollowing(), following);
    m_view->ShutdownDevices();
    EXPECT_EQ(m_doc->vehicleX, matched.x);
    EXPECT_EQ(m_doc->vehicleY, matched.y);
    const POINT map = following ? matched : away;
    EXPECT_EQ(m_doc->mapX, map.x);
    EXPECT_EQ(m_doc->mapY, map.y);
}

INSTANTIATE_TEST_SUITE_P(FollowingOrNot, MainViewStoredMapTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Following" : "MovedAway";
                         });

// A highway panel the user holds (a page turned to) keeps the facilities it shows while fixes
// come; let go, the next fixes fill it from guidance again.
TEST_F(MainViewFixTest, AHeldHighwayPanelKeepsItsFacilities) {
    OpenWithEngines();
    PlanRoute();
    ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    ASSERT_NE(panel, nullptr);
    m_view->StartFollowing();
    CGuideInfo shown;
    shown.facilityCount = 4;
    shown.rows = 1;
    shown.row[0].name = u"행복휴게소";
    shown.hasNext = true;
    shown.next.name = u"행복휴게소";

    panel->held = 1;
    FeedFixes(1);
    RunPosted(); // the panel's state as the next fix reads it
    m_view->SetGuideInfo(shown);
    FeedFixes(2);
    RunPosted();
    EXPECT_EQ(m_view->GetGuideInfo().facilityCount, 4);
    EXPECT_EQ(m_view->GetGuideInfo().row[0].name, u"행복휴게소");
    EXPECT_TRUE(m_view->GetGuideInfo().hasNext);

    // Off the highway nothing is ahead: released, the display empties.
    panel->held = 0;
    FeedFixes(1);
    RunPosted();
    FeedFixes(1);
    RunPosted();
    EXPECT_EQ(m_view->GetGuideInfo().facilityCount, 0);
    EXPECT_FALSE(m_view->GetGuideInfo().hasNext);

    // Paging holds the panel on the page turned to.
    panel->SetFacilityCount(6);
    NaviCommand up;
    up.target = u"위로";
    panel->ProcessEvent(up);
    EXPECT_EQ(panel->GetPageIndex(), 1);
    EXPECT_EQ(panel->held, 1);
}

// The top bar is handed the next facility at every fix guided along the route, or none: a rest
// area that was the route's last facility leaves the bar once it lies behind, and the bar goes
// back to the distance and time to the goal.
TEST_F(MainViewFixTest, TheBarIsHandedTheNextFacilityOrNoneAtEveryGuidedFix) {
    OpenWithEngines();
    PlanRoute();
    ASSERT_NE(m_view->LoadGuidanceData(kDataFolder), CGuideManager::kVoiceFailed);
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    ASSERT_NE(panel, nullptr);
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    m_view->StartFollowing();
    const auto layout = [&] { return NaviHighwayBar::ChooseLayout(bar->Snapshot()); };

    // The car (off the highway: the engine's link has no road class) with the bar still holding
    // a rest area 500 m ahead from the expressway: the next guided fix finds none ahead.
    bar->SetNextFacility(u"누리휴게소(하)", u"0.5km", 0, 500, 1, 1, 0);
    ASSERT_EQ(layout(), NaviHighwayBar::kFacilityBanner);
    FeedFixes(1);
    RunPosted();
    EXPECT_EQ(layout(), NaviHighwayBar::kDistanceBar);
    EXPECT_TRUE(bar->Snapshot().next.name.IsEmpty());

    // A frozen panel keeps its facilities; on the highway the bar shows the one it keeps...
    CGuideInfo kept;
    kept.highway = true;
    kept.facilityCount = 1;
    kept.rows = 1;
    kept.row[0].name = u"행복휴게소";
    kept.hasNext = true;
    kept.next.name = u"행복휴게소";
    kept.next.distance = 700;
    m_driving->roadAttribute = 0x20;
    panel->held = 1;
    FeedFixes(1);
    RunPosted(); // the panel's state as the next fix reads it
    m_view->SetGuideInfo(kept);
    FeedFixes(1);
    RunPosted();
    EXPECT_EQ(layout(), NaviHighwayBar::kFacilityBanner);
    EXPECT_EQ(bar->Snapshot().next.name, u"행복휴게소");
    EXPECT_EQ(bar->Snapshot().next.distance, 700);
    // ...and off it, none.
    m_driving->roadAttribute = 0;
    m_view->SetGuideInfo(kept);
    FeedFixes(1);
    RunPosted();
    EXPECT_EQ(layout(), NaviHighwayBar::kDistanceBar);
    panel->held = 0;
}

// Device clocks in zones across midnight from UTC: whatever the zone, the correction is the GPS
// time less the device's UTC, and the map window gets it.
TEST_F(MainViewFixTest, TheGpsCorrectionHoldsInEveryZone) {
    OpenWithEngines();
    constexpr std::int64_t kDay = 1781481600000LL; // 2026-06-15 00:00:00 UTC
    constexpr std::int64_t kHour = 3600000LL, kMinute = 60000LL;
    const struct {
        const char* name;
        std::int64_t utc;
        int zoneMinutes;
        int gpsHour, gpsMinute, gpsSecond;
        int correction;
    } cases[] = {
        {"UTC 16:30:00, local 01:30:00", kDay + 16 * kHour + 30 * kMinute, 9 * 60, 16, 30, 5, 5},
        {"UTC 10:00:00, local 00:00:00 (+14 h)", kDay + 10 * kHour, 14 * 60, 9, 59, 58, -2},
        {"UTC 11:00:00, local 23:00:00 the day before (-12 h)", kDay + 11 * kHour, -12 * 60, 11, 0, 30, 30},
        {"UTC 20:00:00, local 01:30:00 (+5:30)", kDay + 20 * kHour, 5 * 60 + 30, 20, 0, 7, 7},
        {"UTC 23:59:58, GPS past midnight (-5 h)", kDay + 23 * kHour + 59 * kMinute + 58000, -5 * 60, 0, 0, 1,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedClock zoned(c.utc, c.zoneMinutes);
        InstallClock(&zoned);
        GpsPosRecord fix = ValidFix();
        fix.hour = static_cast<std::uint8_t>(c.gpsHour);
        fix.minute = static_cast<std::uint8_t>(c.gpsMinute);
        fix.second = static_cast<std::uint8_t>(c.gpsSecond);
        m_view->SyncGpsClock(fix);
        InstallClock(&m_clock);
        EXPECT_EQ(m_view->GetGpsClockOffset(), c.correction);
        EXPECT_EQ(m_view->GetMapWnd().GetTimeCorrection(), c.correction);
    }
}

} // namespace
