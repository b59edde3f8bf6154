// The highway-mode panel through the main view: made once, shown, and its alert decided from the
// guidance record; filled or hidden on each fix.
#include "MainViewFixture.h"

#include "app/drive/HighwayPanel.h"
#include "app/view/MainViewPosition.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

#include <tuple>

namespace mainview_test {

namespace {

// A highway manoeuvre ahead with its distances, and two facilities of the panel's list ahead.
CGuideInfo Ahead(int distance, int second, int remaining, bool nextFacility) {
    CGuideInfo info;
    info.highway = true;
    info.facilityCount = 2;
    info.nextGuide = 3;
    info.distance = distance;
    info.followingDistance = second;
    info.remaining = remaining;
    info.hasNext = nextFacility;
    return info;
}

} // namespace

TEST_F(MainViewTest, HighwayPanelIsMadeWithTheScreenAsAHiddenChildOfTheViewAndShownOnce) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    ASSERT_NE(panel, nullptr);
    // Made with the screen, hidden until there is something to show.
    EXPECT_EQ(panel->created, 1);
    EXPECT_EQ(panel->CreateCount(), 1);
    ASSERT_NE(panel->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetParent(panel->GetSafeHwnd()), m_view->m_hWnd);
    EXPECT_EQ(panel->GetPanelName(), u"고속모드");
    EXPECT_FALSE(::IsWindowVisible(panel->GetSafeHwnd()));

    m_view->SetGuideInfo(Ahead(1500, 0, 5000, false));
    m_view->ShowHighwayPanel();
    m_view->ShowHighwayPanel();
    EXPECT_EQ(panel->CreateCount(), 1);
    EXPECT_TRUE(::IsWindowVisible(panel->GetSafeHwnd()));
    // A highway manoeuvre 1500 m away: the alert.
    EXPECT_EQ(panel->shown, 1);
    EXPECT_EQ(panel->alert, 1);
}

// A live drive guided along its route (the per-fix guidance runs; guidance was never started from
// the menu): the panel comes up by itself while a highway manoeuvre is ahead and goes once the
// manoeuvre ahead is on an ordinary road.
TEST_F(MainViewTest, HighwayPanelComesUpByItselfWhileALiveDriveIsGuidedOnAHighway) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    for (int i = 0; i < 4; ++i) m_config->SetValue(SettingId::LevelCrossing + i, 0); // no automatic zoom
    Open();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    GpsPosRecord fix{};
    fix.status = 'A';
    fix.speed = 900;
    m_view->SetGuideInfo(Ahead(1500, 0, 12345, false));
    // Not guided (no route followed): nothing.
    m_view->UpdateHighwayPanel(fix);
    EXPECT_FALSE(::IsWindowVisible(panel->GetSafeHwnd()));
    // The route monitor refreshes it on each of its turns, shown or not.
    EXPECT_TRUE(CMainViewPosition(*m_view).MonitorState().highwayPanelActive);
    m_view->SetGuidingShared(true);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_TRUE(::IsWindowVisible(panel->GetSafeHwnd()));
    EXPECT_EQ(panel->RemainingText(), u"12.3k");
    CGuideInfo town = Ahead(1500, 0, 12000, false);
    town.highway = false;
    m_view->SetGuideInfo(town);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_FALSE(::IsWindowVisible(panel->GetSafeHwnd()));
    EXPECT_EQ(panel->shown, 0);
    EXPECT_TRUE(CMainViewPosition(*m_view).MonitorState().highwayPanelActive);
}

TEST_F(MainViewTest, HighwayAlertDecision) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->ShowHighwayPanel();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    struct Case {
        CGuideInfo info;
        bool answer;
        int shown, alert;
    };
    CGuideInfo notHighway = Ahead(1500, 0, 5000, false);
    notHighway.highway = false;
    // Past the last exit, on its ramp (a road of the highway class): nothing left to list.
    CGuideInfo passed = Ahead(1500, 0, 5000, false);
    passed.facilityCount = 0;
    // The list chosen (rest areas, say) holds none of those ahead, but a facility lies ahead.
    CGuideInfo otherKinds = passed;
    otherKinds.hasNext = true;
    const Case cases[] = {
        {Ahead(1500, 0, 5000, false), true, 1, 1},
        // Far, no second manoeuvre: the alert only near the end without a facility ahead.
        {Ahead(2001, 0, 1000, false), true, 1, 1},
        {Ahead(2001, 0, 1001, false), true, 1, 0},
        {Ahead(2001, 0, 1000, true), true, 1, 0},
        // 2000 is not far for this decision, and a second manoeuvre means the alert.
        {Ahead(2000, 0, 5000, false), true, 1, 1},
        {Ahead(2001, 1, 5000, false), true, 1, 1},
        {notHighway, false, 0, 0},
        {passed, false, 0, 0},
        {otherKinds, true, 1, 1},
    };
    for (const Case& c : cases) {
        panel->shown = 0;
        panel->alert = 0;
        m_view->SetGuideInfo(c.info);
        EXPECT_EQ(m_view->IsHighwayAlert(), c.answer) << c.info.distance << " " << c.info.remaining;
        EXPECT_EQ(panel->shown, c.shown) << c.info.distance << " " << c.info.remaining;
        EXPECT_EQ(panel->alert, c.alert) << c.info.distance << " " << c.info.remaining;
    }
}

TEST_F(MainViewTest, HighwayPanelOnEachFixFilledWhileGuidingAndHiddenWhenWalking) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    for (int i = 0; i < 4; ++i) m_config->SetValue(SettingId::LevelCrossing + i, 0); // no automatic zoom
    Open();
    m_view->ShowHighwayPanel();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    CGuideInfo info = Ahead(1500, 0, 12345, false);
    info.facilityCount = 4;
    info.rows = 1;
    info.row[0].name = u"망향휴게소";
    info.row[0].distance = 1500;
    info.row[0].brand = 2; // sells fuel
    m_view->SetGuideInfo(info);
    m_view->SetGuiding(true);
    GpsPosRecord fix{};
    fix.status = 'A';
    fix.speed = 2600; // 260 km/h shows as 250
    m_view->UpdateHighwayPanel(fix);
    EXPECT_TRUE(::IsWindowVisible(panel->GetSafeHwnd()));
    EXPECT_EQ(panel->GetFacilityCount(), 4);
    EXPECT_EQ(panel->RemainingText(), u"12.3k");
    EXPECT_EQ(panel->CountText(), u"250");
    ASSERT_EQ(panel->GetRows(), 1);
    EXPECT_EQ(panel->RowAt(0).name, u"망향휴게소");
    EXPECT_EQ(panel->RowAt(0).fuel, 1);

    // On foot the panel goes.
    m_view->SetPedestrianMode(true);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->shown, 0);
    EXPECT_FALSE(::IsWindowVisible(panel->GetSafeHwnd()));
}

// The panel's time is the top bar's estimate for the distance left, and the speed number is drawn
// only with a fix good enough to follow the route. Route: 100 km in 3600 s; 50 km left.
TEST_F(MainViewTest, HighwayPanelShowsTheBarsTimeAndTheSpeedWithAGoodFix) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    for (int i = 0; i < 4; ++i) m_config->SetValue(SettingId::LevelCrossing + i, 0); // no automatic zoom
    Open();
    m_view->ShowHighwayPanel();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    bar->SetRouteTime(3600);
    bar->SetRouteLength(100000);
    m_view->SetGuideInfo(Ahead(1500, 0, 50000, false));
    m_view->SetGuiding(true);
    GpsPosRecord fix{};
    fix.status = 'A';
    fix.speed = 1005; // 100.5 km/h shows as 100
    m_view->SetFix(fix, true);
    m_view->SetFixQuality(50);
    auto drawn = [&] {
        panel->Compose(nullptr);
        std::vector<std::tuple<std::u16string, int, int, bool>> out;
        for (const CHighwayPanel::DrawnText& t : panel->DrawnTexts())
            out.emplace_back(t.text, t.x, t.y, t.speedDigits);
        return out;
    };
    using Texts = std::vector<std::tuple<std::u16string, int, int, bool>>;

    // Nothing driven yet: the route's own time, 1 h 0 min, whatever distance is left.
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->RemainingText(), u"50.0k");
    EXPECT_EQ(panel->TimeText(), u"01:00");
    EXPECT_EQ(drawn(),
              (Texts{{u"50.0k", 142, 18, false}, {u"01:00", 183, 22, false}, {u"100", 220, 206, true}}));

    // 50 km driven in 2500 s (20 m/s): by the route 3600 x 50/100 = 1800 s, by the average
    // 50000 / 20 = 2500 s; weighed by the distances left and driven (equal) 2150 s, 35 min.
    bar->AddTravelled(50000);
    m_clock.SetUtc(TheClock().UtcMilliseconds() + 2500 * 1000LL);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->TimeText(), u"00:35");
    EXPECT_EQ(drawn(),
              (Texts{{u"50.0k", 142, 18, false}, {u"00:35", 183, 22, false}, {u"100", 220, 206, true}}));

    // A poor fix: the same time, no speed number.
    m_view->SetFixQuality(2);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->RemainingFlag(), 0);
    EXPECT_EQ(drawn(), (Texts{{u"50.0k", 142, 18, false}, {u"00:35", 183, 22, false}}));
    // Without a fix at all, likewise.
    m_view->SetFixQuality(50);
    m_view->SetFix(fix, false);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(drawn(), (Texts{{u"50.0k", 142, 18, false}, {u"00:35", 183, 22, false}}));
}

// A new route found while the car drives the expressway (a place searched and "경로탐색" with the
// map away from the car, where the top bar is not drawn): the panel's first refresh on the new
// route's distance reads the new route's time, never the estimate of the route before it.
// Route A: 100 km in 3600 s, 50 km driven in 2500 s; route B: 35 km in 1800 s, 34.9 km left.
TEST_F(MainViewTest, HighwayPanelPairsANewRoutesDistanceWithItsOwnTime) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    for (int i = 0; i < 4; ++i) m_config->SetValue(SettingId::LevelCrossing + i, 0); // no automatic zoom
    Open();
    m_view->ShowHighwayPanel();
    CHighwayPanel* panel = m_view->GetHighwayPanel();
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    m_view->SetGuiding(true);
    GpsPosRecord fix{};
    fix.status = 'A';
    fix.speed = 720;
    m_view->SetFix(fix, true);
    m_view->SetFixQuality(50);
    const int routeA = 0, routeB = 0; // two routes: told apart by their addresses
    CGuideInfo onA = Ahead(1500, 0, 50000, false);
    onA.onRoute = true;
    onA.route = &routeA;
    onA.routeLength = 100000;
    onA.routeTime = 3600;
    m_view->SetGuideInfo(onA);
    // On route A from its start: its own time until the car has driven on it.
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->RemainingText(), u"50.0k");
    EXPECT_EQ(panel->TimeText(), u"01:00");
    // 50 km driven in 2500 s: (1800 x 50000 + 2500 x 50000) / 100000 = 2150 s, 35 min.
    bar->AddTravelled(50000);
    m_clock.SetUtc(TheClock().UtcMilliseconds() + 2500 * 1000LL);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->TimeText(), u"00:35");

    CGuideInfo onB = Ahead(1500, 0, 34900, false);
    onB.onRoute = true;
    onB.route = &routeB;
    onB.routeLength = 35000;
    onB.routeTime = 1800;
    m_view->SetGuideInfo(onB);
    // Nothing driven on route B yet: its own time, 30 min (route A's estimate for 34.9 km would
    // be (1256.4 x 34900 + 1745 x 50000) / 84900 = 1544 s, 25 min).
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->RemainingText(), u"34.9k");
    EXPECT_EQ(panel->TimeText(), u"00:30");
    // The top bar is on route B as well, with its distance.
    EXPECT_EQ(bar->Snapshot().routeTime, 1800);
    EXPECT_EQ(bar->Snapshot().routeLength, 35000);
    EXPECT_EQ(bar->Snapshot().travelled, 0);
    // Driving on: 7 km in 300 s on route B, 27.9 km left: by the route 1800 x 27900 / 35000 =
    // 1434.9 s, by the average 27900 / (7000 / 300) = 1195.7 s; weighed (1434.9 x 27900 +
    // 1195.7 x 7000) / 34900 = 1386.9 s, 23 min.
    bar->AddTravelled(7000);
    m_clock.SetUtc(TheClock().UtcMilliseconds() + 300 * 1000LL);
    onB.remaining = 27900;
    m_view->SetGuideInfo(onB);
    m_view->UpdateHighwayPanel(fix);
    EXPECT_EQ(panel->RemainingText(), u"27.9k");
    EXPECT_EQ(panel->TimeText(), u"00:23");
}

} // namespace mainview_test
