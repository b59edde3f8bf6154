#include "position/tests/WorkerHarness.h"

namespace {

class CompanionTest : public WorkerHarness {
protected:
    void SetUp() override {
        WorkerHarness::SetUp();
        SetWorkerPeriodRow(0);
    }
    void TearDown() override {
        SetWorkerPeriodRow(0);
        WorkerHarness::TearDown();
    }
};

TEST_F(CompanionTest, TheVoiceLoopPlaysOnlyWhileGuidingOrSimulating) {
    StartLoop(&CPositionWorkers::VoiceGuideThread);
    Run(2000);
    EXPECT_EQ(m_shell.Count("voice"), 0);
    m_shell.guiding = true;
    Run(2000);
    EXPECT_EQ(m_shell.Count("voice"), 4); // every 500 ms
    m_shell.guiding = false;
    m_shell.simulating = true;
    SetWorkerPeriodRow(1); // a re-search runs: every 2000 ms
    m_shell.Clear();
    Run(500); // the sleep under way ends on the old period
    Run(4000);
    EXPECT_EQ(m_shell.Count("voice"), 3);
}

class RerouteTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        m_shell.settings[SettingId::UseTraffic] = 1;
        m_shell.settings[SettingId::TrafficResearchMinutes] = 5;
        m_shell.settings[SettingId::ResearchOffRoute] = 1;
        RerouteWatchState& s = m_shell.reroute;
        s.hasRoute = s.rerouteAllowed = s.fixPresent = s.trafficInfoValid = s.routeUsesTraffic = true;
        s.driveMode = 1;
        s.trafficState = 3;
    }
    // The shell cleared, and the watch's state while guidance runs: its countdown, the route points
    // passed, the fixes off the route in a row and the guidance's own count.
    void Guided(int countdown, int passed, int offRoute, int guidance) {
        m_shell.Clear();
        RerouteWatchState& s = m_shell.reroute;
        s.guiding = true;
        s.countdown = countdown;
        s.routePointsPassed = passed;
        s.offRouteFixes = offRoute;
        s.guidanceCountdown = guidance;
    }
    // One watch cycle per minute since the route was made.
    std::vector<int> MinutesWithMessage(int last) {
        std::vector<int> minutes;
        for (int m = 0; m <= last; ++m) {
            m_shell.reroute.minutesSinceRoute = m;
            const int before = m_shell.Count("message 20");
            Run(2000);
            if (m_shell.Count("message 20") > before) minutes.push_back(m);
        }
        return minutes;
    }
};

TEST_F(RerouteTest, TheAnnouncementComesOncePerInterval) {
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    // Within each hour: at minute 60 the minutes within the hour are 0, below the interval.
    const std::vector<int> expected = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 65, 70, 75, 80, 85, 90};
    EXPECT_EQ(MinutesWithMessage(92), expected);
    EXPECT_EQ(m_shell.Count("reroute thread"), 0);
    // Without automatic re-search each announcement offers the re-search to the user.
    EXPECT_EQ(m_shell.Count("offer"), static_cast<int>(expected.size()));
}

// Guidance runs at every fix of a followed route: the car guided along its route is offered the
// re-search; a car off its route (three guided fixes off it in a row) is left to the off-route
// re-route, and the announcement waits until it is back on it.
TEST_F(RerouteTest, TheAnnouncementWaitsWhileTheCarIsOffItsRoute) {
    struct Case {
        bool guiding;
        int offRouteFixes;
        bool offered;
    };
    const Case cases[] = {
        {false, 0, true}, {true, 0, true}, {true, 2, true}, {true, 3, false}, {true, 40, false}};
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.guiding ? "guided, " : "not guided, ") + std::to_string(c.offRouteFixes) +
                     " off");
        m_shell.reroute.guiding = c.guiding;
        m_shell.reroute.offRouteFixes = c.offRouteFixes;
        // Below the interval the last announcement is forgotten; then the interval is reached.
        m_shell.reroute.minutesSinceRoute = 0;
        Run(2000);
        m_shell.Clear();
        m_shell.reroute.minutesSinceRoute = 5;
        Run(2000);
        EXPECT_EQ(m_shell.Count("offer"), c.offered ? 1 : 0);
        EXPECT_EQ(m_shell.Count("message 20"), c.offered ? 1 : 0);
    }
    // Back on the route within the announcement's minutes: offered then.
    m_shell.reroute.offRouteFixes = 0;
    m_shell.reroute.minutesSinceRoute = 6;
    Run(2000);
    EXPECT_EQ(m_shell.Count("offer"), 1);
}

TEST_F(RerouteTest, SeveralCyclesInOneMinuteAnnounceOnce) {
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    m_shell.reroute.minutesSinceRoute = 6;
    Run(2000 * 10);
    m_shell.reroute.minutesSinceRoute = 7;
    Run(2000 * 10);
    EXPECT_EQ(m_shell.Count("message 20"), 1);
}

TEST_F(RerouteTest, AutomaticReSearchStartsTheReRouteThread) {
    m_shell.settings[SettingId::TrafficResearch] = 1;
    m_shell.reroute.rerouteDistance = 999;
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    m_shell.reroute.minutesSinceRoute = 5;
    Run(2000);
    EXPECT_EQ(m_shell.Count("message 20"), 0);
    m_shell.reroute.rerouteDistance = 1000;
    Run(2000);
    EXPECT_EQ(m_shell.Count("message 20"), 1);
    EXPECT_EQ(m_shell.Count("reroute thread"), 1);
    EXPECT_EQ(m_shell.Count("offer"), 0); // it runs by itself: nothing to offer
}

TEST_F(RerouteTest, TheGuidanceCountdown) {
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    {
        RerouteWatchState& s = m_shell.reroute;
        s.guiding = true;
        s.countdown = 51;
    }
    Run(2000);
    EXPECT_EQ(m_shell.Count("reroute now"), 1);
    m_shell.Clear();
    m_shell.reroute.countdown = 3;
    m_shell.reroute.routePointsPassed = 1;
    m_shell.reroute.routePosition = 12;
    m_shell.reroute.guidanceCountdown = 30;
    Run(2000);
    EXPECT_EQ(m_shell.Count("countdown 30"), 1);
    Run(2000); // the same route position: not reloaded
    EXPECT_EQ(m_shell.CountPrefix("countdown"), 1);
    m_shell.reroute.guiding = false;
    Run(2000);
    EXPECT_EQ(m_shell.Count("countdown 0"), 1);
}

// A car that has not passed a point of its route (it never reached it, or left it at once) is
// re-routed once it has stayed off the route for three fixes: its countdown is loaded from the
// guidance as for a car that left the route after driving it.
TEST_F(RerouteTest, TheCountdownRunsForACarThatStaysOffARouteNotYetReached) {
    struct Case {
        int passed, offRoute;
        bool loads;
    };
    const Case cases[] = {{0, 0, false}, {0, 2, false}, {0, 3, true}, {0, 40, true}, {1, 0, true}};
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    int position = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.passed) + " passed, " + std::to_string(c.offRoute) + " off");
        Guided(0, c.passed, c.offRoute, 40);
        m_shell.reroute.routePosition = ++position;
        Run(2000);
        EXPECT_EQ(m_shell.Count("countdown 40"), c.loads ? 1 : 0);
    }
    // Loaded past 50, the next cycle re-routes.
    m_shell.Clear();
    m_shell.reroute.routePosition = ++position;
    m_shell.reroute.guidanceCountdown = 60;
    Run(2000);
    EXPECT_EQ(m_shell.Count("countdown 60"), 1);
    Run(2000);
    EXPECT_EQ(m_shell.Count("reroute now"), 1);
}

// A countdown past 50 asks for a re-route at each cycle (the worker may put the asks off while it
// waits for a start); a car found back on its route meanwhile (its last guided fix on it, the
// guidance's count started again) is not planned for: the countdown goes back to the guidance's.
TEST_F(RerouteTest, ACarBackOnItsRouteIsNotPlannedFor) {
    struct Case {
        int passed, offRoute, guidance;
        bool reroutes;
    };
    // Never on the route; off it; back on it for a fix but counted off again; on it but the
    // guidance's count still past 50; back on it.
    const Case cases[] = {
        {0, 0, 0, true}, {0, 5, 0, true}, {3, 1, 8, true}, {3, 0, 60, true}, {3, 0, 0, false}};
    StartLoop(&CPositionWorkers::TrafficRerouteThread);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.passed) + " passed, " + std::to_string(c.offRoute) + " off");
        Guided(58, c.passed, c.offRoute, c.guidance);
        Run(2000);
        EXPECT_EQ(m_shell.Count("reroute now"), c.reroutes ? 1 : 0);
        EXPECT_EQ(m_shell.CountPrefix("countdown"), c.reroutes ? 0 : 1);
    }
}

TEST_F(CompanionTest, TheRouteMonitorFollowsAndNoticesLeavingTheRoute) {
    {
        RouteMonitorState& s = m_shell.monitor;
        s.followOption = s.guidedOrSimulated = s.vehicleValid = s.rotateMap = true;
        s.vehicleX = 45760000;
        s.vehicleY = 13500000;
        s.heading = 357;
        s.gpsState = 50;
    }
    StartLoop(&CPositionWorkers::RouteMonitorThread);
    m_shell.newFixes = 1;
    Run(300);
    EXPECT_EQ(m_shell.Count("sector 35"), 1);
    EXPECT_EQ(m_shell.Count("move 45760000,13500000 357"), 1);
    EXPECT_EQ(m_shell.Count("stop auto-return"), 1);
    m_shell.newFixes = 1; // the same place: the map stays
    Run(300);
    EXPECT_EQ(m_shell.CountPrefix("move"), 1);

    m_shell.Clear();
    m_shell.monitor.offRouteCount = 3;
    m_shell.newFixes = 1;
    Run(300);
    EXPECT_EQ(m_shell.Events(), (std::vector<std::string>{"off route", "panel", "follow"}));
    EXPECT_TRUE(m_shell.offRoute);

    // Without fixes and with a display option on, every 20th cycle redraws.
    m_shell.Clear();
    m_shell.monitor.displayOptionOn = true;
    Run(300 * 40);
    EXPECT_EQ(m_shell.Count("redraw"), 2);
}

// A fix that lands between the monitor's reading of the state and its taking of the new-fix
// mark is taken with its own state, not the one before it: the third fix off the route makes the
// car off the route without waiting for a fourth.
TEST_F(CompanionTest, AFixLandingAsTheMonitorReadsIsTakenWithItsOwnState) {
    m_shell.monitor.guidedOrSimulated = m_shell.monitor.vehicleValid = true;
    m_shell.monitor.gpsState = 50;
    m_shell.monitor.offRouteCount = 2;
    m_shell.afterMonitorState = [this] {
        m_shell.monitor.offRouteCount = 3;
        m_shell.newFixes = 1;
    };
    StartLoop(&CPositionWorkers::RouteMonitorThread);
    Run(300 * 4);
    EXPECT_TRUE(m_shell.offRoute);
    EXPECT_EQ(m_shell.Count("off route"), 1);
}

// The map goes with the car at every fix that moved it while following is on: parked without a
// route, guided on the route, and guided off it (where the off-route work runs as well).
TEST_F(CompanionTest, TheRouteMonitorFollowsTheCarWheneverFollowingIsOn) {
    struct Case {
        const char* what;
        bool following;
        bool guided;
        int offRouteCount;
        bool moves;
    };
    const Case cases[] = {
        {"parked, no route", true, false, 0, true},
        {"guided on the route", true, true, 0, true},
        {"guided, two fixes off the route", true, true, 2, true},
        {"guided, three fixes off the route", true, true, 3, true},
        {"not following", false, true, 0, false},
        {"not following, no route", false, false, 0, false},
    };
    m_shell.monitor.vehicleValid = true;
    m_shell.monitor.gpsState = 50;
    StartLoop(&CPositionWorkers::RouteMonitorThread);
    std::int32_t x = 45760000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_shell.Clear();
        x += 100;
        m_shell.monitor.followOption = c.following;
        m_shell.monitor.guidedOrSimulated = c.guided;
        m_shell.monitor.offRouteCount = c.offRouteCount;
        m_shell.monitor.vehicleX = x;
        m_shell.monitor.vehicleY = 13500000;
        m_shell.monitor.heading = 90;
        m_shell.newFixes = 1;
        Run(300);
        EXPECT_EQ(m_shell.Count("move " + std::to_string(x) + ",13500000 0"), c.moves ? 1 : 0);
    }
}

TEST_F(CompanionTest, ShutdownStopsEverythingInOrder) {
    m_shell.mode = 3;
    Line(1);
    Line(2);
    CPositionWorkers& w = Workers();
    w.SelectReceiverMode();
    w.StartThreads();
    EXPECT_EQ(w.ThreadPriority("voice"), 0);
    EXPECT_EQ(w.ThreadPriority("gps"), 3);
    EXPECT_EQ(w.ThreadPriority("reroute"), 4);
    EXPECT_EQ(w.ThreadPriority("monitor"), 4);
    WaitAsleep();
    Run(1000);
    m_shell.Clear();
    const auto start = std::chrono::steady_clock::now();
    w.ShutdownDevices();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(w.ThreadsRunning());
    EXPECT_EQ(m_shell.Events(),
              (std::vector<std::string>{"browser restored", "device active 0", "trail saved",
                                        "route manager released", "stores closed", "singletons destroyed"}));
}

TEST_F(CompanionTest, AllLoopsWithFixesFlowingStopPromptly) {
    Line(2);
    m_shell.guiding = true;
    m_shell.monitor.followOption = m_shell.monitor.guidedOrSimulated = m_shell.monitor.vehicleValid = true;
    CPositionWorkers& w = Workers();
    w.SelectReceiverMode();
    w.StartThreads();
    WaitAsleep();
    for (int i = 0; i < 20; ++i) {
        Feed(2, Fix(i, 45760000 + i * 50, 13500000));
        m_shell.newFixes = 1;
        m_shell.monitor.vehicleX = 45760000 + i * 50;
        Run(100);
    }
    EXPECT_EQ(m_shell.Fixes().size(), 20u);
    EXPECT_GE(m_shell.Count("voice"), 3);
    const auto start = std::chrono::steady_clock::now();
    w.StopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace
