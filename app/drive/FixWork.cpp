// The GPS reader thread's half of each fix (see FixWork.h).
#include "app/drive/FixWork.h"

#include "app/drive/GuideStep.h"
#include "app/drive/RouteWatch.h"
#include "app/drive/VehicleMatcher.h"
#include "app/shell/LockSet.h"
#include "broadcast/DARC.h"
#include "position/Geometry.h"
#include "position/GuideManager.h"
#include "position/MapMatcher.h"
#include "position/MRNetReader.h"
#include "route/RouteManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The voice player's code of the arrival prompt.
constexpr int kArrivalPrompt = 62;
// A route planned again starts where the car will be this many seconds on: it is shown after the
// next fix at the latest (the planning itself takes a fraction of a second).
constexpr int kRerouteLeadSeconds = 2;
// A start moved ahead stays this many metres short of the end of the car's link.
constexpr int kRerouteNodeMargin = 5;
// A car at the end of its link whose fix lies this far or farther is held there by the matcher.
constexpr int kHeldFixMetres = 5;
// A matched place this far or farther from its fix is on a road the car has left (a car on its
// road lies within a few metres of its fix, some 10 with a receiver's usual scatter).
constexpr int kLeftRoadMetres = 15;
// A fix this fast (0.1 km/h) or faster is of a car that drives; below it the car stands.
constexpr int kDrivingSpeed = 36;

} // namespace

RerouteStart CFixWork::RerouteStartOf(const MatchResult& matched, const GpsPosRecord& fix) {
    RerouteStart start;
    start.fixKind = matched.status;
    start.mapId = static_cast<std::uint16_t>(matched.mapId);
    start.linkId = static_cast<std::uint16_t>(matched.linkIndex);
    start.side = matched.reverse;
    start.x = matched.x;
    start.y = matched.y;
    if (matched.status != 1) return start;
    int lead = std::max<int>(matched.speedMps, 0) * kRerouteLeadSeconds;
    // The lead counts from where the fix lies along the car's heading when that is ahead of the
    // matched place: the matcher may place a car that has just left a junction by the distance it
    // walked, some metres short of its fix, and a route planned from there begins behind the car.
    // Measured as the matcher measures a fix's advance: the fix distance times the cosine of the
    // turn from the heading to the bearing of the fix.
    if (lead > 0 && fix.status == 'A' && matched.fixDistance > 0) {
        const int toFix = CalcBearing(matched.x, matched.y, fix.longitude, fix.latitude);
        const double turn = HeadingDifference(static_cast<std::int16_t>(toFix), matched.heading);
        lead += std::max(static_cast<int>(std::cos(turn * geo::kPi / 180.0) * matched.fixDistance), 0);
    }
    std::int32_t x = 0, y = 0;
    int room = 0;
    const bool ahead = m_matcher.PointAhead(matched, lead, x, y, room);
    // Held at the end of its link (the matcher waits at a junction) while the fix lies beyond it.
    // The end is told by the metres left on the link: the link position of a place at the end may
    // fall short of 100000 by its rounding. Or a place that stands while the fix says the car
    // drives (the matcher repeats its last place: it holds the car at a junction, where a
    // scattered fix may lie at the junction the car has left, or it cannot tell where the car is).
    // Or kept on a road the car has left (one parting from the car's way at a small angle, which
    // the matcher holds until its distance limit of 68 m or more). The re-route waits a few of its
    // cycles at most for such a start (see CReroute::WorkOffRoute).
    const bool atEnd = ahead ? room == 0 : matched.segmentRemaining == 0 && matched.linkPosition >= 99999;
    start.held = (atEnd && matched.fixDistance >= kHeldFixMetres) ||
                 (matched.moved == 0 && fix.speed >= kDrivingSpeed) || matched.fixDistance >= kLeftRoadMetres;
    if (lead < 1 || !ahead) return start;
    if (room < lead) {
        // The car leaves its link before the route is shown: the start as far on as the link goes.
        start.nearNode = true;
        if (!m_matcher.PointAhead(matched, std::max(room - kRerouteNodeMargin, 0), x, y, room)) return start;
    }
    start.x = x;
    start.y = y;
    return start;
}

void CFixWork::OnFix(const GpsPosRecord& fix) {
    FixSnapshot snap;
    MatchResult matched{};
    matched.status = 3;
    MatchResult drawn{};
    int fixRate = 0;
    const bool pedestrian = m_host.FixOnFoot();
    snap.pedestrian = pedestrian;

    m_matcher.Match(fix, pedestrian, matched, drawn, fixRate);
    ++m_fixCount;

    const int kind = matched.status;
    m_watch.NoteFixKind(kind);
    snap.fix = fix;
    snap.fixKind = kind;
    // The re-route worker plans from this fix (from the last start when it holds no position).
    m_host.FixRerouteStart(RerouteStartOf(matched, fix));
    snap.fixRate = fixRate;
    if (kind == 1 || kind == 2) m_host.FixTrailPoint(matched.x, matched.y);

    // A fix off every map sheet (a receiver's jump of hundreds of kilometres, beyond the service
    // area or inside it where no sheet is): shown as off the map, and not guided, since no road,
    // panel or prompt of the route means anything there. The matcher keeps its last place for such
    // a fix, so the fix itself tells.
    const int check = CMapMatcher::CheckFix(fix);
    snap.offMap = matched.HasPosition() &&
                  (check == -1 || (check == 0 && !m_matcher.CoversPosition(fix.longitude, fix.latitude)));
    if (matched.HasPosition()) {
        m_matcher.KeepVehicle(matched);
        m_matcher.KeepDrawn(drawn);
        snap.hasPosition = true;
        snap.vehicle = matched;
        snap.drawn = drawn;
        // Guidance (progress, off-route count, arrival, prompts) goes on whatever the map shows:
        // a driver who scrolled the map away is still driving.
        if (!snap.offMap) GuideFix(matched, pedestrian, snap);
        if (m_host.FixFollowing() && m_darcMatch.load()) {
            // The broadcast's link-table indices that the matched link's record holds for its
            // two directions (bytes 24 and 26), each widened with its sign.
            const auto widen = [](std::int16_t index) {
                return static_cast<unsigned long>(
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(index)));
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
    // Below 3.6 km/h a fix stands, as the matcher takes it.
    if (snap.fix.status == 'A')
        guide->SetReceiverFix(snap.fix.longitude, snap.fix.latitude, snap.fix.speed < 36);
    // Progress is measured to the item guidance last placed the car on.
    guide_step::Guide(*guide, m_routeManager, m_safePoints, matched, path, std::max(0, guide->CarItem()),
                      cont, snap.guide);
    if (path) {
        m_watch.NoteGuidedFix(path, guide->CarItem(), guide->OffRouteSumTotal(), guide->RemainingDistance());
        FillHighwayInfo(*guide, matched, path, snap);
        snap.routeStep = true;
        snap.guiding = cont != 0;
        snap.guidanceEnded = m_guideState != 0 && cont == 0;
        if (snap.guidanceEnded) snap.arrived = true;
        m_guideState = cont;
    } else {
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
    snap.highwayList =
        guide_step::FillHighway(guide, matched, path, m_highwayPage.load(), m_highwayList.load(), snap.guide);
    snap.highwayFilled = true;
}
