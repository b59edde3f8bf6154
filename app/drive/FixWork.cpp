// The GPS reader thread's half of each fix (see FixWork.h).
#include "app/drive/FixWork.h"

#include "app/drive/GuideSafePoints.h"
#include "app/drive/HighwayPanel.h"
#include "app/drive/RouteWatch.h"
#include "app/drive/VehicleMatcher.h"
#include "app/shell/LockSet.h"
#include "base/Coords.h"
#include "broadcast/DARC.h"
#include "position/GuideManager.h"
#include "position/MRNetReader.h"
#include "route/RouteManager.h"

#include <algorithm>

namespace {

// The voice player's code of the arrival prompt.
constexpr int kArrivalPrompt = 62;

} // namespace

void CFixWork::OnFix(const GpsPosRecord& fix) {
    FixSnapshot snap;
    MatchResult matched{};
    matched.status = 3;
    int fixRate = 0;
    const bool pedestrian = m_host.FixOnFoot();
    snap.pedestrian = pedestrian;

    m_matcher.Match(fix, pedestrian, matched, fixRate);
    ++m_fixCount;

    const int kind = matched.status;
    m_watch.NoteFixKind(kind);
    snap.fix = fix;
    snap.fixKind = kind;
    // The re-route worker plans from this fix (from the last start when it holds no link).
    m_host.FixRerouteStart(kind, static_cast<std::uint16_t>(matched.mapId),
                           static_cast<std::uint16_t>(matched.linkIndex), matched.reverse, matched.x, matched.y);
    snap.fixRate = fixRate;
    if (kind == 1 || kind == 2) m_host.FixTrailPoint(matched.x, matched.y);

    // A fix off every map sheet (a receiver's jump of hundreds of kilometres): shown as off the
    // map, and not guided, since no road, panel or prompt of the route means anything there.
    snap.offMap = matched.HasPosition() && !m_matcher.CoversPosition(matched.x, matched.y);
    if (matched.HasPosition()) {
        m_matcher.KeepVehicle(matched);
        snap.hasPosition = true;
        snap.vehicle = matched;
        // Guidance (progress, off-route count, arrival, prompts) goes on whatever the map shows:
        // a driver who scrolled the map away is still driving.
        if (!snap.offMap) GuideFix(matched, pedestrian, snap);
        if (m_host.FixFollowing() && m_darcMatch.load()) {
            // The broadcast's link-table indices that the matched link's record holds for its
            // two directions (bytes 24 and 26), each widened with its sign.
            const auto widen = [](std::int16_t index) {
                return static_cast<unsigned long>(static_cast<std::uint32_t>(static_cast<std::int32_t>(index)));
            };
            CDARC::instance()->SetMatchDARCID(widen(mrformat::I16(matched.link + 24)),
                                              widen(mrformat::I16(matched.link + 26)));
        }
    }
    m_guiding = snap.guiding;
    // Raised last: the route monitor takes the mark, then reads the state this fix left.
    if (snap.hasPosition) m_newMatchedFix = true;

    m_host.PostFixSnapshot(snap);
}

void CFixWork::GuideFix(const MatchResult& matched, bool pedestrian, FixSnapshot& snap) {
    std::lock_guard guideLock(m_guideLock);
    CGuideManager* guide = m_host.FixGuide();
    if (!guide) return;
    // The flag is copied at each fix; only a change of mode resets the guidance (a reset at every
    // fix would lose the off-route sums and the announcement state between fixes).
    if (guide->IsPedestrianMode() != pedestrian) guide->SetPedestrianMode(pedestrian);
    CLockSet* locks = m_host.FixLocks();
    const bool routeHeld = locks && locks->Lock(1, 10);
    CRoute* route = routeHeld ? m_routeManager.SelectedRoute() : nullptr;
    CRoutePath* path = route && route->path && route->path->IsValid() ? route->path.get() : nullptr;
    int cont = 1;
    if (path) {
        // Progress along the route, then the next waypoint still ahead and the destination, in
        // network coordinates (in pedestrian mode as well: guidance measures in them).
        m_routeManager.UpdateProgress(static_cast<std::uint16_t>(matched.mapId),
                                      static_cast<std::uint16_t>(matched.linkIndex), matched.reverse,
                                      std::max(0, guide->CarItem()), nullptr);
        std::int32_t wpX = 0, wpY = 0, destX = 0, destY = 0;
        const int next = m_routeManager.PassedWaypoints();
        if (next >= 0 && next < route->waypoints.Count()) {
            const POINT wp = m_routeManager.GetWaypointPos(next);
            if (wp.x >= 0 && wp.y >= 0) MapToNetCoord(wp.x, wp.y, wpX, wpY);
        }
        const POINT goal = m_routeManager.GetGoalPos();
        if (goal.x >= 0 && goal.y >= 0) MapToNetCoord(goal.x, goal.y, destX, destY);
        guide->Guide(cont, matched, path, m_safePoints.AlertPoints(), m_safePoints.UserPoints(), wpX, wpY, destX,
                     destY);
        m_watch.NoteGuidedFix(path, guide->CarItem(), guide->OffRouteSumTotal(), guide->RemainingDistance());
        guide->GetTurnInfo(snap.guide);
        FillHighwayInfo(*guide, matched, path, snap);
        snap.guiding = cont != 0;
        snap.guidanceEnded = m_guideState != 0 && cont == 0;
        if (snap.guidanceEnded) snap.arrived = true;
        m_guideState = cont;
    } else {
        // Without the route (none, or its entry busy): the step on the position alone.
        guide->Guide(cont, matched, nullptr, m_safePoints.AlertPoints(), m_safePoints.UserPoints(), 0, 0, 0, 0);
        guide->GetTurnInfo(snap.guide);
        // On foot without a route, the arrival prompt at the target means arrival.
        if (routeHeld && pedestrian && guide->Voice().LastFixedCode() == kArrivalPrompt) snap.arrived = true;
    }
    if (routeHeld) locks->Unlock(1);
    snap.offRoute = guide->OffRouteSum();
    snap.alert = guide->GuidePointAnnouncement();
    snap.guided = true;
}

// The page and list the highway panel shows, as the user-interface thread last saw them; a frozen
// panel is left as it is.
void CFixWork::FillHighwayInfo(CGuideManager& guide, const MatchResult& matched, CRoutePath* path,
                               FixSnapshot& snap) {
    if (m_highwayHeld.load()) return;
    const int page = m_highwayPage.load();
    const int list = m_highwayList.load();
    guide.GetHighwayInfo(snap.guide, matched, path, page, list);
    // Nothing of the chosen kind ahead on the first page: the panel goes back to the whole list.
    if (page == 0 && list != CHighwayPanel::kAll && !snap.guide.hasNext) {
        snap.highwayList = CHighwayPanel::ListCommand(list);
        guide.GetHighwayInfo(snap.guide, matched, path, 0, CHighwayPanel::kAll);
    }
    snap.highwayFilled = true;
}
