// The route watch's state and the two readings of the GPS reader's companion loops (see
// RouteWatch.h).
#include "app/drive/RouteWatch.h"

#include "app/drive/VehicleMatcher.h"
#include "app/shell/LockSet.h"
#include "base/Coords.h"
#include "broadcast/DARC.h"
#include "config/NaviConfig.h"
#include "platform/base/Clock.h"
#include "route/RouteManager.h"

#include <climits>

namespace {
constexpr std::uint64_t kMinuteMs = 60'000;
} // namespace

RerouteWatchState CRouteWatch::RerouteState() {
    RerouteWatchState s;
    s.pedestrian = m_host.WatchOnFoot();
    const int kind = m_lastFixKind.load();
    s.fixPresent = kind == 1 || kind == 2;
    s.driveMode = m_host.WatchCarRoute() ? (m_host.WatchSimulating() ? 2 : 1) : 0;
    s.guiding = m_host.WatchGuiding();
    s.countdown = m_rerouteCountdown.load();
    s.guidanceCountdown = m_offRouteDistance.load();
    s.routePointsPassed = m_routeFixes.load();
    s.offRouteFixes = m_offRouteFixes.load();
    s.routePosition = m_guidedFixes.load();
    s.researchRunning = m_host.WatchResearching();
    s.trafficState = m_host.WatchReceptionLevel();
    s.rerouteDistance = m_remainingDistance.load();
    if (m_config) {
        s.broadcastTrafficOn = m_config->IsBroadcastTrafficOn();
        s.trafficInfoValid = m_config->GetTrafficValidFlag() != 0;
    }

    // The route itself: a user's route operation or a re-route holds the lock set, and then
    // this cycle sees a search running and no route.
    CLockSet* locks = m_host.WatchLocks();
    if (!locks || locks->IsLocked(1) || !locks->Lock(1, 10)) {
        s.searchRunning = true;
        return s;
    }
    const CRoute* route = m_routeManager.SelectedRoute();
    const std::uint32_t selection = m_routeManager.SelectionCount();
    s.hasRoute = route && route->hasResult && route->path && route->path->IsValid();
    const bool hasOption = m_routeManager.GetRouteOption(0) != 0;
    s.routeUsesTraffic = route && route->useTraffic != 0;
    locks->Unlock(1);

    // Re-searching is allowed for a followed route (one with a search option) while no re-route
    // runs already.
    s.rerouteAllowed = s.hasRoute && hasOption && !s.researchRunning;
    // The watch times the route from the first cycle that sees it (cycles are 2 s apart), in
    // whole minutes (the watch itself takes the minutes within the hour).
    const std::uint64_t now = TheClock().TickCount();
    if (route != m_watchedRoute || selection != m_watchedSelection) {
        m_watchedRoute = route;
        m_watchedSelection = selection;
        m_routeMadeTick = now;
    }
    s.minutesSinceRoute = route ? static_cast<std::int64_t>((now - m_routeMadeTick) / kMinuteMs) : 0;
    return s;
}

RouteMonitorState CRouteWatch::MonitorState() {
    RouteMonitorState s;
    const MatchResult v = m_matcher.Vehicle();
    const bool valid = v.HasPosition();
    s.roadId = valid ? (static_cast<int>(static_cast<std::uint16_t>(v.mapId)) << 16) |
                           static_cast<std::uint16_t>(v.linkIndex)
                     : -1;
    s.broadcastConnected = m_broadcastConnected.load();
    s.broadcastReceiverOn = m_config && m_config->GetValue(SettingId::BroadcastReceiver) != 0;
    s.highwayPanelActive = m_highwayPanelActive.load();
    s.offRouteCount = m_offRouteFixes.load();
    s.followOption = m_host.WatchFollowing();
    s.guidedOrSimulated = m_host.WatchGuiding() || m_host.WatchSimulating();
    s.vehicleValid = valid;
    if (valid) {
        // The map follows the car as it is drawn.
        const MatchResult drawn = m_matcher.Drawn();
        const MatchResult& shown = drawn.HasPosition() ? drawn : v;
        NetToMapCoord(shown.x, shown.y, s.vehicleX, s.vehicleY);
        s.heading = shown.heading;
    }
    s.rotateMap = m_host.WatchMapTurns();
    s.displayOptionOn = m_displayOptionOn.load();
    s.gpsState = m_host.WatchGpsState();
    return s;
}

void CRouteWatch::NoteGuidedFix(const void* path, int carItem, int offRouteSum, int remaining) {
    if (path != m_guidedPath) {
        // A new route: nothing of it passed yet.
        m_guidedPath = path;
        m_routeFixes = 0;
    }
    if (carItem >= 0) {
        m_offRouteFixes = 0;
        if (m_routeFixes.load() < INT_MAX) ++m_routeFixes;
    } else if (m_offRouteFixes.load() < INT_MAX) {
        ++m_offRouteFixes;
    }
    m_offRouteDistance = offRouteSum;
    m_remainingDistance = remaining;
    ++m_guidedFixes;
}

void CRouteWatch::SetBroadcastConnected(int connected) {
    m_broadcastConnected = connected;
    if (CDARC* darc = CDARC::instance()) darc->SetDARCConnected(connected);
}

void CRouteWatch::SetBroadcastGpsScore(int score) {
    if (CDARC* darc = CDARC::instance()) darc->SetGPSScore(score);
}
