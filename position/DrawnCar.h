// The car as the map draws it. The matcher's result is what guidance, the trail, the route's
// progress and a route planned again work from; it may stand at the end of a link while the matcher
// waits for more of the way past a junction, and then move on by the distance it carried. Drawn
// that way the car would stand for a fix or two and then leap. The car drawn keeps pace with the
// car instead: it goes along the road towards the matcher's place, covering at least half and at
// most two fifths more than the car drives in the interval; where the matcher holds or parts from
// the fix it goes on, as far as it may, to the place of the roads ahead that lies nearest the fix
// (or to the road the fix lies on), never back against the car's course; a place on another road
// it reaches in a glide of under 20 m a fix. It is the drawing's own: nothing but the car mark,
// its heading and the map's centre reads it.
#pragma once

#include "position/GpsReceiver.h"
#include "position/LinkView.h"
#include "position/MatchResult.h"

#include <cstdint>
#include <vector>

class CMapMatcher;

class CDrawnCar {
public:
    // Forgets the car drawn: the next step draws the matcher's place.
    void Reset() { m_valid = false; }

    // The car to draw for a fix that the matcher put at `matched` (its network, geometry and
    // route are those of the matcher, which the step only reads). Returns the record to draw:
    // `matched` itself, or the same record moved to the place where the car is drawn.
    MatchResult Step(CMapMatcher& matcher, const GpsPosRecord& fix, const MatchResult& matched);

private:
    // A place on a link: the segment (travel order) and the metres of it still ahead.
    struct Spot {
        int mapId = -1;
        int linkIndex = -1;
        bool reverse = false;
        int segment = 0;
        int remaining = 0;
        int slot = 4;
    };
    // The road distance from one matched place on to another, no further than the limit, and the
    // links after the first one's that lead there; false when the second does not lie ahead of
    // the first on a way that may be driven.
    bool RoadAhead(const MatchResult& from, const MatchResult& to, int limit, int& metres,
                   std::vector<Spot>* path);
    // The place `metres` along the road from a place: along the given links (those RoadAhead
    // found), then along the last one.
    bool Walked(const MatchResult& from, int metres, const std::vector<Spot>& path, const MatchResult& like,
                const GpsPosRecord& fix, MatchResult& out);
    // The place nearest the fix among those that lie at most `metres` ahead along the roads that
    // may be driven from a place (of two as near, the one farther on); off gets its metres from
    // the fix.
    Spot Nearest(const MatchResult& from, int metres, const GpsPosRecord& fix, int& off, int& gone);
    // The place on the roads the car drawn goes to from `last` (where it went the fix before):
    // the matcher's place along the road ahead, or the place of the road ahead nearest the fix,
    // paced by the metres `v` the car drives in the interval. False when neither lies near the fix.
    bool OnRoad(const MatchResult& last, const MatchResult& matched, const GpsPosRecord& fix, int v,
                int catchUp, MatchResult& out);
    // Whether going from `from` to `place` goes back against the moving car's course (by more
    // than a metre), and the metres it goes along the course.
    bool Behind(const MatchResult& place, const MatchResult& from, const GpsPosRecord& fix) const;
    double Along(const MatchResult& place, const MatchResult& from, const GpsPosRecord& fix) const;
    // The place on the road the fix lies on, as the matcher's search of the links near a fix
    // finds it; false when none lies near the fix.
    bool Found(const MatchResult& like, const GpsPosRecord& fix, MatchResult& out);
    // Keeps `target` as the place the car drawn goes on from and returns it drawn at (x, y).
    MatchResult Show(const MatchResult& target, std::int32_t x, std::int32_t y);
    bool PlaceAt(const MatchResult& like, const Spot& at, const GpsPosRecord& fix, MatchResult& out);
    // The values of the fix's own match (distance moved, quality, speed, check) on a place found.
    static void TakeFixValues(const MatchResult& like, MatchResult& out);
    int RemainingOnLink(const LinkView& v, const MatchResult& r) const;
    int LinkMetres(const LinkView& v) const;
    // Metres from the fix to the nearest point of a result's link.
    int RoadOff(const MatchResult& r, const GpsPosRecord& fix);

    CMapMatcher* m_matcher = nullptr;
    bool m_valid = false;
    MatchResult m_drawn;                     // the place on the roads the car drawn is going to
    std::int32_t m_shownX = 0, m_shownY = 0; // where it is drawn (short of that place while it catches up)
};
