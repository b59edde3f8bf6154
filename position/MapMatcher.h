// The map matcher: puts each GPS fix on a road link of the "MRData" network. It keeps the last
// 20 fixes and results, carries the car along the link it matched last (through plain joints,
// sheet borders and junctions), falls back to a search of all links near the fix scored by
// distance, heading and road class, holds the car still while it stands, and coasts by dead
// reckoning where the network says GPS reception fails (tunnels, underpasses).
#pragma once

#include "position/GpsReceiver.h"
#include "position/LinkView.h"
#include "position/MRNetReader.h"
#include "position/MatchResult.h"

#include <cstdint>
#include <vector>

class CMapMatcher {
public:
    static constexpr int kHistory = 20;

    // The reader defaults to the program's shared one.
    explicit CMapMatcher(CMRNetReader* reader = nullptr);

    int Match(GpsPosRecord fix, MatchResult& out, std::uint8_t* deadReckoned = nullptr,
              GpsPosRecord* used = nullptr);
    void Reset();
    bool OpenNetwork(const char16_t* dataFolder);
    void SetRoutePath(const CRouteLinkQuery* route) { m_route = route; }
    void RequestRematch() { m_rematch = true; }
    int GetFixInterval() const { return m_interval; }
    void GetJunctionLookahead(JunctionLookahead& ahead, JunctionLookahead& behind) const {
        ahead = m_ahead;
        behind = m_behind;
    }
    int GetLinkEnd(int mapId, int linkIndex, int against, std::int32_t& x, std::int32_t& y,
                   std::int16_t& heading);
    int GetJunctionName(int mapId, int linkIndex, int startNode, char* buffer, int bufferSize);
    int GetFixQuality(const GpsPosRecord& fix) const;

    // Dead reckoning: whether the car may coast, and the fix that replaces a missing one.
    bool CanDeadReckon();
    bool MakeDeadReckonedFix(GpsPosRecord& fix);

    // The fix check: 0 usable, -1 outside the service area, -2 unusable.
    static int CheckFix(const GpsPosRecord& fix);
    // Whether a link with attribute word w may be travelled along it (or against it).
    static bool IsTurnAllowed(std::uint16_t w, bool along);

    // Per-fix values, for the shell and for tests.
    int MotionClass() const { return m_motionClass; }
    int HeadingTolerance() const { return m_tolerance; }
    int DistanceLimit() const { return m_distanceLimit; }
    bool JumpAccepted() const { return m_jump; }
    int MissCount() const { return m_missCount; }
    int CoastingCounter() const { return m_coasting; }
    std::int32_t OffsetX() const { return m_offsetX; }
    std::int32_t OffsetY() const { return m_offsetY; }

    // Program-wide values shared by the matcher's tracking and dead reckoning.
    static int CarriedDistance() { return s_carried; }
    static bool JunctionPassing() { return s_passing; }
    static int DeadReckonSpeed() { return s_drSpeed; }
    // For tests that start the car waiting at a junction or passing one.
    static void SetCarried(int metres, bool passing) {
        s_carried = metres;
        s_passing = passing;
    }

    // Speed (0.1 km/h) of the next dead-reckoned fix: it rises by at most 5 km/h a fix, never
    // beyond the last real speed or 10 km/h, whichever is higher, and drops to 5 km/h after a turn
    // of more than 60 degrees between the last two results. Updates the program-wide value.
    static int NextDeadReckonSpeed(bool previousDeadReckoned, int previousSpeed, int turn);

    // Parameter rules worked out at each usable fix.
    static int HeadingToleranceFor(int speed, int motionClass);
    static int DistanceLimitFor(double hdop, int motionClass);

    // Whether a map sheet holds the network point; true without an open network.
    bool CoversPosition(std::int32_t x, std::int32_t y) const;

    // The car as it is shown while the last fix left it waiting at a junction with a distance
    // carried into the next fix: on the link the junction choice leans to now, whether it follows
    // the route or leaves it, as far along it as the carried distance goes, and on through the
    // junctions just beyond along the way nearest the course (the matcher's own result stays at
    // the end of the link it arrived on and the next fix starts from there). False when the last
    // fix was not held at a junction, or held where no link lies near the course.
    bool HeldCarShown(MatchResult& shown) const;
    // The point `metres` further along the link of a matched result in its travel direction, but
    // not beyond the link's end; room gets the metres from the result to that end. False when the
    // result holds no link or the link cannot be read.
    bool PointAhead(const MatchResult& r, int metres, std::int32_t& x, std::int32_t& y, int& room);

private:
    struct Candidate;
    MatchResult& Prev() { return m_results[m_prev]; }
    const GpsPosRecord& PrevFix() const { return m_fixes[m_prev]; }
    bool FirstFix() const { return m_write == m_prev; }
    int Metric(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) const;
    int CentreMapId() const;
    void WorkOutMotionClass(GpsPosRecord& fix);
    bool JumpTest(const GpsPosRecord& fix);
    void LinkSearch(GpsPosRecord& fix, MatchResult& w);
    // Searches the links near the fix; skipLink >= 0 (the alternative search) leaves out that link
    // number and feet at a link's very ends. Returns the best score (0 when none).
    int ScanLinks(const GpsPosRecord& fix, MatchResult& w, int skipLink);
    void FullSearch(GpsPosRecord& fix, MatchResult& w);
    bool AlternativeSearch(const GpsPosRecord& fix, MatchResult& w);
    void FillFromLink(MatchResult& r, const LinkView& v, bool reverse, int segmentIndex);
    // Puts the car on segment segIndex of a link with segRemaining metres of it ahead: position,
    // segment place, heading difference to the course, heading (the segment's bearing, or the
    // course when courseHeading is set), distance to the fix and speed.
    void PlaceOnSegment(MatchResult& r, const LinkView& v, bool reverse, int segIndex, int segRemaining,
                        const GpsPosRecord& fix, bool courseHeading);
    // Walks metres along a link from segment k (travel order) with `remaining` metres of it ahead,
    // no further than the link's end: k and remaining become the segment reached and what of it
    // lies ahead.
    void WalkAlong(const LinkView& v, bool reverse, int& k, int& remaining, int metres) const;
    // Where a car waiting at a junction is shown: the carried distance along the way the choice
    // leans to, through the junctions just beyond where that way goes on alone.
    struct HeldSpot {
        int mapId = -1;
        int linkIndex = -1;
        bool reverse = false;
        int segment = 0;
        int remaining = 0;
        int slot = 4;
    };
    // Where the car is shown `metres` along a link from the junction it leaves, on through the
    // nodes beyond along the way nearest the fix's course and place.
    HeldSpot WalkShown(LinkView v, bool reverse, int slot, int metres, const GpsPosRecord& fix);
    // The same walk from segment k of a link with `remaining` metres of it ahead; it stops at a
    // dead end or a junction with no way near the course. With nearFix it goes no further than
    // the place of its way nearest the fix (a car shown waiting does not run on ahead of the car,
    // as where it has driven round a knot of short links and come back to the junction).
    HeldSpot WalkFrom(LinkView v, bool reverse, int slot, int k, int remaining, int metres,
                      const GpsPosRecord& fix, bool nearFix = false);
    // The junctions a walk over the links has passed (map and node), so that it does not come
    // round to one again through a knot of short links: a car does not drive a loop of a few
    // metres within one fix.
    struct PassedNodes {
        static constexpr int kMax = 16;
        int mapIds[kMax] = {};
        int nodes[kMax] = {};
        int count = 0;
        void Add(int mapId, int node) {
            if (count < kMax && !Has(mapId, node)) {
                mapIds[count] = mapId;
                nodes[count] = node;
                ++count;
            }
        }
        bool Has(int mapId, int node) const {
            for (int i = 0; i < count; ++i)
                if (mapIds[i] == mapId && nodes[i] == node) return true;
            return false;
        }
    };
    // The way on from the node a link leads to that lies nearest the fix: among the ways that may
    // be driven, lie within 60 degrees of the course (any way at a plain joint with kAnyAtJoint)
    // and lead to no junction the walk has passed, the one whose heading difference and distance
    // from the fix (degrees and metres) are least, the route's way favoured by 40 with
    // kFavourRoute. With kThroughShort, where no way lies near the course, a link of at most
    // kShortLink metres with such a way beyond it (the car turns a few metres on). Returns how
    // many ways qualify (0: none, and next is left as it was); weighedOut gets the best weight.
    static constexpr int kAnyAtJoint = 1, kFavourRoute = 2, kThroughShort = 4;
    static constexpr int kShortLink = 20;
    int NearestWayOn(const LinkView& v, bool reverse, const GpsPosRecord& fix, int how,
                     const PassedNodes& passed, LinkView& next, bool& nextReverse, int* weighedOut = nullptr);
    // Metres from a link's place to its end, and a link's length, both in whole metres a segment.
    int RemainingOnLink(const LinkView& v, const MatchResult& r) const;
    int LinkMetres(const LinkView& v) const;
    // The road distance from one matched place ahead to another (same way), no further than the
    // limit, and the links after the first one's that lead there; false when the second is not
    // ahead of the first on a way that may be driven.
    bool RoadAhead(const MatchResult& from, const MatchResult& to, int limit, int& metres,
                   std::vector<HeldSpot>* path);
    // A result for the car shown at a spot, reading like `like` in everything but its place.
    bool PlaceShown(const MatchResult& like, const HeldSpot& at, const GpsPosRecord& fix, MatchResult& out);
    // A matched place moved some metres on: along the given links, then the way nearest the course.
    bool Walked(const MatchResult& from, int metres, const std::vector<HeldSpot>* path,
                const GpsPosRecord& fix, const MatchResult& like, MatchResult& out);
    // The car shown keeps pace with the car: it goes along the road to the matcher's place, but
    // covers at least half of what the car drives in the interval and at most two fifths more
    // (it does not stand while the matcher waits or keeps its last result at a turn, and does not
    // leap when the matcher closes a gap); where the matcher puts the car on another road, the
    // car shown drives on along its own while that lies nearer the fix.
    void PaceShownCar(const GpsPosRecord& fix, const MatchResult& reported);
    // Metres from the fix to the nearest point of a result's link.
    int RoadOff(const MatchResult& r, const GpsPosRecord& fix);
    // The car shown while it waits at a junction, at the held spot.
    void ShowHeldCar(const GpsPosRecord& fix);
    void SetLinkPosition(MatchResult& r);
    void UpdateLookahead(const MatchResult& r);
    void WalkToJunction(LinkView v, bool reverse, int slot, int distance, JunctionLookahead& out);
    // Tracking along the previous link (status 1 holds, 2 asks for the full search).
    void Track(GpsPosRecord& fix, MatchResult& w);
    // The way on at the junction a link leads to; passed holds the junctions this fix's walk has
    // already gone through (the junction itself is added).
    int ChooseAtJunction(const GpsPosRecord& fix, LinkView& v, bool& reverse, int& slot, int a,
                         PassedNodes& passed);
    bool CrossBorder(LinkView& v, bool& reverse, int& slot);
    bool OnRoute(int mapId, int linkIndex, bool reverse) const;

    CMRNetReader* m_reader;
    GpsPosRecord m_fixes[kHistory];
    MatchResult m_results[kHistory];
    int m_write = 0;
    int m_prev = 0;
    int m_tolerance = 180;
    int m_distanceLimit = 102;
    int m_motionClass = 0;
    double m_xScale = 0.27654;
    std::int32_t m_offsetX = 0;
    std::int32_t m_offsetY = 0;
    std::int32_t m_lastX = -1;
    std::int32_t m_lastY = -1;
    int m_missCount = 0;
    int m_interval = 1;
    JunctionLookahead m_ahead;
    JunctionLookahead m_behind;
    const CRouteLinkQuery* m_route = nullptr;
    bool m_rematch = false;
    bool m_keepPrevious = false;
    bool m_jump = false;
    int m_coasting = 0;
    // The link the junction choice would take while it waits (-1 none), and the car shown on it.
    int m_heldLink = -1;
    HeldSpot m_heldSpot;
    bool m_shownValid = false;
    MatchResult m_shown;
    // The place of the car reported for the last fix (shown, or the result), and the offset that
    // the car shown off the roads keeps from its fix.
    std::int32_t m_reportedX = 0;
    std::int32_t m_reportedY = 0;
    std::int32_t m_shownOffsetX = 0;
    std::int32_t m_shownOffsetY = 0;
    // The car shown for the last fix, and how far along the road it is looked for from there.
    static constexpr int kPaceReach = 120;
    static constexpr int kPaceFixReach = 25;
    static constexpr int kPaceRoadMargin = 5;
    bool m_paceValid = false;
    MatchResult m_paceShown;
    // Working storage of the link search, kept so that a search allocates nothing.
    std::vector<std::uint8_t> m_scanLinks;
    LinkView m_scanView;

    static int s_carried;
    static bool s_passing;
    static int s_drSpeed;
};
