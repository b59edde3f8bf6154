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

    // The point `metres` further along the link of a matched result in its travel direction, but
    // not beyond the link's end; room gets the metres from the result to that end. False when the
    // result holds no link or the link cannot be read.
    bool PointAhead(const MatchResult& r, int metres, std::int32_t& x, std::int32_t& y, int& room);

private:
    // The car as drawn walks the network with the matcher's own geometry (metres, border
    // crossings, placing on a segment); it never changes the matcher's state.
    friend class CDrawnCar;
    struct Candidate;
    MatchResult& Prev() { return m_results[m_prev]; }
    const GpsPosRecord& PrevFix() const { return m_fixes[m_prev]; }
    bool FirstFix() const { return m_write == m_prev; }
    int Metric(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) const;
    int CentreMapId() const;
    void WorkOutMotionClass(GpsPosRecord& fix);
    bool JumpTest(const GpsPosRecord& fix);
    void LinkSearch(GpsPosRecord& fix, MatchResult& w);
    // The average distance of the matched places from their fixes over the fixes a few seconds
    // before this one (0 when none of them was matched).
    int RecentFixDistance() const;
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
    void SetLinkPosition(MatchResult& r);
    void UpdateLookahead(const MatchResult& r);
    void WalkToJunction(LinkView v, bool reverse, int slot, int distance, JunctionLookahead& out);
    // Tracking along the previous link (status 1 holds, 2 asks for the full search).
    void Track(GpsPosRecord& fix, MatchResult& w);
    // The junction choice at the node a link leads to, with the distance a still to go: 0 the car
    // stays at the link's end, -1 tracking fails, 1 the state is on the chosen link (a then what
    // is left to go along it: less the loop driven first where the car turned round by one).
    int ChooseAtJunction(const GpsPosRecord& fix, LinkView& v, bool& reverse, int& slot, int& a);
    // A car that stops while held at a junction: the choice is made with the distance carried
    // there, the car placed that far along the chosen link. False when it is not held, or no way
    // on is chosen.
    bool SettleAtJunction(const GpsPosRecord& fix, const MatchResult& prev, const LinkView& v, int slot,
                          MatchResult& w);
    // The metres of the shortest way by which a car at the junction `at` (node atNode, arrived by
    // its entry `entry`) comes to the junction `home` (node homeNode) within `left` metres and
    // `depth` links, as the turn bytes and one-way rules let it, and there may take the link of
    // home's entry homeIn; -1 when there is none.
    int ComesBackTo(int mapId, int homeNode, const MRCrossNode& home, int homeIn, const MRCrossNode& at,
                    int atNode, int entry, int left, int depth);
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
    bool m_settling = false; // the junction choice of a car that stopped there: it waits no longer
    // The last links (map, link, direction) the walk has driven, in order (a fix's walk, and one that
    // waited at a junction goes on with the next fixes): a choice never takes the walk onto one of
    // them again the same way (see ChooseAtJunction).
    struct WalkedLink {
        int mapId, linkIndex;
        bool reverse;
    };
    static constexpr std::size_t kWalkedKept = 16;
    std::vector<WalkedLink> m_walked;
    void NoteWalked(const LinkView& v, bool reverse);
    bool Walked(int mapId, int linkIndex, bool reverse) const;
    std::uint16_t m_givenCourse = 0; // the fix's course before the motion class blends it
    int m_reportedSpeed = 0;         // the fix's speed as the receiver gave it (before the motion class)
    bool m_jump = false;
    int m_coasting = 0;
    // Working storage of the link search, kept so that a search allocates nothing.
    std::vector<std::uint8_t> m_scanLinks;
    LinkView m_scanView;

    static int s_carried;
    static bool s_passing;
    static int s_drSpeed;
};
