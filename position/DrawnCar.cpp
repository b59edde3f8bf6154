#include "position/DrawnCar.h"

#include "position/Geometry.h"
#include "position/MapMatcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// How far along the road the matcher's place is looked for from the car drawn (metres).
constexpr int kReach = 120;
// A place on the roads is drawn only while it lies this near the fix; of two, the one the car
// drawn keeps to gives way to another only where that lies this much nearer the fix.
constexpr int kFixReach = 25;
constexpr int kRoadMargin = 5;
constexpr double kDegToRad = 0.0174533;
constexpr double kMetresY = 0.30879; // metres per network unit of latitude
// The look for the place nearest the fix follows no more than this many links.
constexpr std::size_t kMaxLooks = 64;
// A place this far from the car drawn is drawn at once rather than gone to.
constexpr int kLeapAtOnce = 100;

} // namespace

MatchResult CDrawnCar::Step(CMapMatcher& matcher, const GpsPosRecord& fix, const MatchResult& matched) {
    m_matcher = &matcher;
    const bool had = m_valid;
    const MatchResult last = m_drawn;
    const std::int32_t shownX = m_shownX, shownY = m_shownY;
    m_valid = matched.HasPosition();
    if (!had || !last.HasPosition() || !matched.HasPosition()) return Show(matched, matched.x, matched.y);
    // The metres the car drives in this fix's interval at its speed: while it moves the place
    // the car is drawn towards goes at least half of them and at most two fifths more; where it
    // has fallen far behind (the matcher closed a gap at a turn) it may go twice them, up to 19
    // whole metres (under 20 m), so that it comes up with the car within a few fixes.
    const int v = fix.speed * matcher.GetFixInterval() / 36;
    const int catchUp = std::max(v + std::max(2, v * 2 / 5), std::min(2 * v, 19));
    // Where to draw the car: on the roads ahead of the car drawn; else on the road the fix lies
    // on (the matcher's place and the roads on from the car drawn lie far from the fix); else
    // where the matcher puts it.
    MatchResult target = matched;
    if (!(last.status == 1 && OnRoad(last, matched, fix, v, catchUp, target)) &&
        !Found(matched, fix, target) && matched.status == 2 && fix.speed >= 36) {
        // Off the roads the matcher's place is the fix moved by an offset, and scatters with it: a
        // moving car drawn there would step back and forth. A place a little behind the car
        // drawn (along the course) keeps it where it is.
        const double along = Along(matched, last, fix);
        if (along < 0.0 && along > -kFixReach) target = last;
    }
    // The car drawn goes towards the place found in a straight line, no farther in one fix than
    // the car may cover catching up: a place on another road (the matcher chose it, or the road
    // the car drawn kept to parted from the fix) is reached within a few fixes, not in one leap.
    // Only a place too far off to be come up with soon (the car found again after a gap) is
    // drawn at once, and a car standing is drawn where it stands.
    const int apart = matcher.Metric(shownX, shownY, target.x, target.y);
    if (fix.speed < 36 || apart <= catchUp || apart > kLeapAtOnce) return Show(target, target.x, target.y);
    const double t = static_cast<double>(catchUp) / apart;
    return Show(target, shownX + geo::TruncInt32((target.x - shownX) * t),
                shownY + geo::TruncInt32((target.y - shownY) * t));
}

bool CDrawnCar::Found(const MatchResult& like, const GpsPosRecord& fix, MatchResult& out) {
    MatchResult found;
    found.linkIndex = -1;
    if (m_matcher->ScanLinks(fix, found, -1) <= 0 || found.linkIndex < 0 || found.fixDistance > kFixReach)
        return false;
    found.status = 1;
    m_matcher->SetLinkPosition(found);
    TakeFixValues(like, found);
    out = found;
    return true;
}

MatchResult CDrawnCar::Show(const MatchResult& target, std::int32_t x, std::int32_t y) {
    m_drawn = target;
    m_shownX = x;
    m_shownY = y;
    MatchResult shown = target;
    shown.x = x;
    shown.y = y;
    return shown;
}

bool CDrawnCar::OnRoad(const MatchResult& last, const MatchResult& matched, const GpsPosRecord& fix, int v,
                       int catchUp, MatchResult& out) {
    CMapMatcher& matcher = *m_matcher;
    const int lo = fix.speed >= 36 ? std::max(1, v / 2) : 0;
    const int hi = v + std::max(2, v * 2 / 5);
    // The place nearest the fix on the roads ahead of the car drawn, no farther than it may go.
    int off = 0, gone = 0;
    Spot s = Nearest(last, hi, fix, off, gone);
    // The matcher's place, when it lies along the road ahead about as far as the road between
    // the two goes (a way round a block is no way the car drove), near the fix and not clearly
    // farther from it than the road ahead of the car drawn: the car drawn goes there along the
    // road.
    std::vector<Spot> path;
    int g = 0;
    const int matchedOff = matcher.Metric(matched.x, matched.y, fix.longitude, fix.latitude);
    if (matched.status == 1 && matchedOff <= kFixReach && off + kRoadMargin >= matchedOff &&
        RoadAhead(last, matched, kReach, g, &path) &&
        g <= matcher.Metric(last.x, last.y, matched.x, matched.y) * 2 + 3) {
        const int most = g > 2 * v ? catchUp : hi;
        if (g > most) return Walked(last, most, path, matched, fix, out);
        out = matched;
        if (g >= lo) return true;
        // Where the matcher keeps (nearly) still while the car moves on, the place of the road
        // ahead nearest the fix, if that goes farther; else as below.
        if (gone > g && off <= kFixReach) return PlaceAt(matched, s, fix, out);
    }
    // The matcher waits, keeps its last place, puts the car behind the car drawn or on another
    // road, or off the roads: the car drawn goes on along its road, by no more than it may cover,
    // to the place there nearest the fix, while that lies near the fix. The roads on from the
    // matcher's place (it waits at the end of a link, or keeps to another road) are looked along
    // too: where one of them runs clearly nearer the fix, or the car drawn would stand on its own
    // while the car moves, the car drawn took the other way at a fork and goes over to it.
    if (matched.status == 1 && (off > kRoadMargin || (lo > 0 && gone < 1))) {
        int offThere = 0, goneThere = 0;
        const Spot there = Nearest(matched, std::min(kReach, matchedOff + hi), fix, offThere, goneThere);
        MatchResult placedThere;
        if ((offThere + kRoadMargin <= off || (lo > 0 && gone < 1 && offThere < off)) &&
            PlaceAt(matched, there, fix, placedThere) && !Behind(placedThere, last, fix)) {
            s = there;
            off = offThere;
        }
    }
    MatchResult placed;
    if (off > kFixReach || !PlaceAt(matched, s, fix, placed)) return false;
    // Where the matcher's road lies clearly nearer the fix, the car drawn goes over to it; a fix
    // scattered behind the car drawn does not take it back along its own road.
    out = matched.status == 1 && RoadOff(matched, fix) + kRoadMargin < off && !Behind(matched, last, fix)
              ? matched
              : placed;
    // A car drawn that would stand while the car moves goes to the road the fix lies on, where
    // that lies nearer the fix (and not back along the road).
    MatchResult found;
    if (lo > 0 && matcher.Metric(out.x, out.y, last.x, last.y) < 1 && Found(matched, fix, found) &&
        found.fixDistance < off && !Behind(found, last, fix))
        out = found;
    return true;
}

bool CDrawnCar::Behind(const MatchResult& place, const MatchResult& from, const GpsPosRecord& fix) const {
    return fix.speed >= 36 && Along(place, from, fix) < -1.0;
}

double CDrawnCar::Along(const MatchResult& place, const MatchResult& from, const GpsPosRecord& fix) const {
    const double c = fix.course * kDegToRad;
    return (place.x - from.x) * m_matcher->m_xScale * std::sin(c) +
           (place.y - from.y) * kMetresY * std::cos(c);
}

bool CDrawnCar::RoadAhead(const MatchResult& from, const MatchResult& to, int limit, int& metres,
                          std::vector<Spot>* path) {
    CMRNetReader* reader = m_matcher->m_reader;
    LinkView v;
    if (!reader || from.status != 1 || to.status != 1 ||
        !LoadLinkView(*reader, from.mapId, from.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    const int fromLeft = RemainingOnLink(v, from);
    if (to.mapId == from.mapId && to.linkIndex == from.linkIndex && to.reverse == from.reverse) {
        const int toLeft = RemainingOnLink(v, to);
        if (toLeft <= fromLeft) {
            metres = fromLeft - toLeft;
            if (path) path->clear();
            return true;
        }
    }
    // The ways on from the end of the link, as far as the limit; each entry knows the one it
    // came from, so that the way found can be followed.
    struct Entry {
        LinkView v;
        bool reverse;
        int slot;
        int before; // metres from `from` to the start of this link
        int parent;
    };
    std::vector<Entry> seen;
    seen.push_back({v, from.reverse == 1, from.slot, fromLeft - LinkMetres(v), -1});
    int found = -1;
    for (std::size_t i = 0; i < seen.size() && seen.size() < 64; ++i) {
        const int end = seen[i].before + LinkMetres(seen[i].v);
        if (end > limit) continue;
        const LinkView& ov = seen[i].v;
        const bool orv = seen[i].reverse;
        const int type = NodeType(ov.ToRec(orv));
        if (type == 1) continue;
        std::vector<Entry> next;
        if (type == 0x81) {
            LinkView nv = ov;
            bool nr = orv;
            int ns = seen[i].slot;
            if (m_matcher->CrossBorder(nv, nr, ns))
                next.push_back({std::move(nv), nr, ns, end, static_cast<int>(i)});
        } else {
            const int node = ov.ToNode(orv);
            MRCrossNode j;
            if (!reader->GetNodeJunction(ov.mapId, node, type & 0x7F, j)) continue;
            for (int e = 0; e < j.count; ++e) {
                if (j.links[e] == ov.linkIndex) continue;
                LinkView nv;
                if (!LoadLinkView(*reader, ov.mapId, j.links[e], nv) || nv.SegmentCount() < 1) continue;
                const bool nr = nv.startNode != node;
                if (!CMapMatcher::IsTurnAllowed(nv.Attr(), !nr)) continue;
                next.push_back({std::move(nv), nr, seen[i].slot, end, static_cast<int>(i)});
            }
        }
        for (Entry& n : next) {
            if (n.v.mapId == to.mapId && n.v.linkIndex == to.linkIndex && n.reverse == (to.reverse == 1)) {
                const int at = n.before + LinkMetres(n.v) - RemainingOnLink(n.v, to);
                if (found < 0 || at < metres) {
                    metres = at;
                    seen.push_back(std::move(n));
                    found = static_cast<int>(seen.size()) - 1;
                }
                continue;
            }
            // A way round a knot of short links back to a node already passed is no way on.
            bool loops = n.v.mapId == v.mapId && n.v.ToNode(n.reverse) == v.FromNode(from.reverse == 1);
            for (int a = static_cast<int>(i); a >= 0 && !loops;
                 a = seen[static_cast<std::size_t>(a)].parent) {
                const Entry& e = seen[static_cast<std::size_t>(a)];
                loops = e.v.mapId == n.v.mapId && e.v.ToNode(e.reverse) == n.v.ToNode(n.reverse);
            }
            if (loops) continue;
            seen.push_back(std::move(n));
        }
    }
    if (found < 0) return false;
    if (path) {
        path->clear();
        for (int i = found; i > 0; i = seen[static_cast<std::size_t>(i)].parent) {
            const Entry& e = seen[static_cast<std::size_t>(i)];
            path->insert(path->begin(), Spot{e.v.mapId, e.v.linkIndex, e.reverse, 0, 0, e.slot});
        }
    }
    return true;
}

bool CDrawnCar::Walked(const MatchResult& from, int metres, const std::vector<Spot>& path,
                       const MatchResult& like, const GpsPosRecord& f, MatchResult& out) {
    CMRNetReader* reader = m_matcher->m_reader;
    LinkView v;
    if (!reader || !LoadLinkView(*reader, from.mapId, from.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    Spot at{from.mapId,
            from.linkIndex,
            from.reverse == 1,
            std::clamp<int>(from.segmentIndex, 0, v.SegmentCount() - 1),
            std::max(from.segmentRemaining, 0),
            from.slot};
    // Along the given links, link by link, then along the last one reached.
    for (const Spot& next : path) {
        int toEnd = at.remaining;
        for (int i = at.segment + 1; i < v.SegmentCount(); ++i) {
            LinkPoint a, b;
            v.Segment(at.reverse, i, a, b);
            toEnd += m_matcher->Metric(a.x, a.y, b.x, b.y);
        }
        if (metres < toEnd) break;
        metres -= toEnd;
        if (!LoadLinkView(*reader, next.mapId, next.linkIndex, v) || v.SegmentCount() < 1) return false;
        at = next;
        at.segment = 0;
        LinkPoint a, b;
        v.Segment(at.reverse, 0, a, b);
        at.remaining = m_matcher->Metric(a.x, a.y, b.x, b.y);
    }
    m_matcher->WalkAlong(v, at.reverse, at.segment, at.remaining, metres);
    return PlaceAt(like, at, f, out);
}

CDrawnCar::Spot CDrawnCar::Nearest(const MatchResult& from, int metres, const GpsPosRecord& fix, int& off,
                                   int& gone) {
    const CMapMatcher& m = *m_matcher;
    CMRNetReader* reader = m.m_reader;
    gone = 0;
    Spot best{
        from.mapId, from.linkIndex, from.reverse == 1, from.segmentIndex, std::max(from.segmentRemaining, 0),
        from.slot};
    off = m.Metric(from.x, from.y, fix.longitude, fix.latitude);
    int bestGone = 0;
    // The links to look along: where each is entered and the metres left there.
    struct Entry {
        LinkView v;
        bool reverse;
        int slot;
        int segment;
        int remaining; // metres of that segment ahead
        int gone;      // metres from the start of the look
        Spot before;   // the end of the link that led here (linkIndex -1 at the start)
    };
    std::vector<Entry> todo;
    LinkView start;
    if (!reader || !LoadLinkView(*reader, from.mapId, from.linkIndex, start) || start.SegmentCount() < 1)
        return best;
    todo.push_back({std::move(start), from.reverse == 1, from.slot, from.segmentIndex,
                    std::max(from.segmentRemaining, 0), 0, Spot{}});
    for (std::size_t next = 0; next < todo.size() && next < kMaxLooks; ++next) {
        Entry e = todo[next];
        int k = std::clamp(e.segment, 0, e.v.SegmentCount() - 1), remaining = e.remaining, gone = e.gone;
        bool reachedEnd = false;
        for (;;) {
            // Segment k, from `remaining` metres before its end as far as the look reaches.
            LinkPoint a, b;
            e.v.Segment(e.reverse, k, a, b);
            const int length = m.Metric(a.x, a.y, b.x, b.y);
            const int left = std::max(remaining - (metres - gone), 0);
            std::int32_t px, py, t;
            ProjectOnSegment(e.v.originX + a.x, e.v.originY + a.y, e.v.originX + b.x, e.v.originY + b.y,
                             fix.longitude, fix.latitude, px, py, t);
            const int at =
                std::clamp(length - static_cast<int>(static_cast<std::int64_t>(length) * t / 100000), left,
                           std::max(remaining, left));
            const double u = length > 0 ? 1.0 - static_cast<double>(at) / length : 1.0;
            const int d =
                m.Metric(e.v.originX + a.x + geo::TruncInt32((b.x - a.x) * u),
                         e.v.originY + a.y + geo::TruncInt32((b.y - a.y) * u), fix.longitude, fix.latitude);
            const int here = gone + remaining - at;
            // The nearest place; of two as near, the one farther on.
            if (d < off || (d == off && here > bestGone)) {
                off = d;
                bestGone = here;
                // The very start of a link is the end of the one before it: from there every way
                // on stays open to the next look.
                if (k == 0 && at >= length && e.before.linkIndex >= 0)
                    best = e.before;
                else
                    best = {e.v.mapId, e.v.linkIndex, e.reverse, k, at, e.slot};
            }
            if (gone + remaining > metres) break;
            gone += remaining;
            if (k + 1 >= e.v.SegmentCount()) {
                reachedEnd = true;
                break;
            }
            ++k;
            e.v.Segment(e.reverse, k, a, b);
            remaining = m.Metric(a.x, a.y, b.x, b.y);
        }
        if (!reachedEnd) continue;
        // On through the node at the link's end: every way that may be driven, but not back.
        const int type = NodeType(e.v.ToRec(e.reverse));
        if (type == 1) continue;
        const Spot end{e.v.mapId, e.v.linkIndex, e.reverse, k, 0, e.slot};
        const auto push = [&](LinkView v, bool reverse, int slot) {
            LinkPoint a, b;
            v.Segment(reverse, 0, a, b);
            const int first = m.Metric(a.x, a.y, b.x, b.y);
            todo.push_back({std::move(v), reverse, slot, 0, first, gone, end});
        };
        if (type == 0x81) {
            LinkView v = e.v;
            bool reverse = e.reverse;
            int slot = e.slot;
            if (m_matcher->CrossBorder(v, reverse, slot)) push(std::move(v), reverse, slot);
            continue;
        }
        const int node = e.v.ToNode(e.reverse);
        MRCrossNode j;
        if (!reader->GetNodeJunction(e.v.mapId, node, type & 0x7F, j)) continue;
        for (int i = 0; i < j.count; ++i) {
            if (j.links[i] == e.v.linkIndex) continue;
            LinkView v;
            if (!LoadLinkView(*reader, e.v.mapId, j.links[i], v) || v.SegmentCount() < 1) continue;
            const bool reverse = v.startNode != node;
            if (!CMapMatcher::IsTurnAllowed(v.Attr(), !reverse)) continue;
            push(std::move(v), reverse, e.slot);
        }
    }
    gone = bestGone;
    return best;
}

bool CDrawnCar::PlaceAt(const MatchResult& like, const Spot& at, const GpsPosRecord& f, MatchResult& out) {
    CMapMatcher& m = *m_matcher;
    LinkView v;
    if (!m.m_reader || !LoadLinkView(*m.m_reader, at.mapId, at.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    const int k = std::clamp(at.segment, 0, v.SegmentCount() - 1);
    out = MatchResult();
    m.FillFromLink(out, v, at.reverse, k);
    out.slot = static_cast<std::int8_t>(at.slot);
    m.PlaceOnSegment(out, v, at.reverse, k, std::max(at.remaining, 0), f, false);
    m.SetLinkPosition(out);
    out.status = 1;
    out.speedMps = like.speedMps;
    TakeFixValues(like, out);
    return true;
}

void CDrawnCar::TakeFixValues(const MatchResult& like, MatchResult& out) {
    out.moved = like.moved;
    out.quality = like.quality;
    out.speedKmh = like.speedKmh;
    out.checkCode = like.checkCode;
    out.hasFix = like.hasFix;
}

int CDrawnCar::RemainingOnLink(const LinkView& v, const MatchResult& r) const {
    const bool reverse = r.reverse == 1;
    int remaining = std::max(r.segmentRemaining, 0);
    for (int k = r.segmentIndex + 1; k < v.SegmentCount(); ++k) {
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        remaining += m_matcher->Metric(a.x, a.y, b.x, b.y);
    }
    return remaining;
}

int CDrawnCar::LinkMetres(const LinkView& v) const {
    int total = 0;
    for (int k = 0; k < v.SegmentCount(); ++k) {
        LinkPoint a, b;
        v.Segment(false, k, a, b);
        total += m_matcher->Metric(a.x, a.y, b.x, b.y);
    }
    return total;
}

int CDrawnCar::RoadOff(const MatchResult& r, const GpsPosRecord& f) {
    CMRNetReader* reader = m_matcher->m_reader;
    LinkView v;
    if (!reader || r.status != 1 || !LoadLinkView(*reader, r.mapId, r.linkIndex, v)) return INT_MAX;
    int nearest = INT_MAX;
    for (int k = 0; k < v.SegmentCount(); ++k) {
        const LinkPoint a = v.pts[static_cast<std::size_t>(k)], b = v.pts[static_cast<std::size_t>(k) + 1];
        std::int32_t fx, fy, t;
        ProjectOnSegment(v.originX + a.x, v.originY + a.y, v.originX + b.x, v.originY + b.y, f.longitude,
                         f.latitude, fx, fy, t);
        nearest = std::min(nearest, m_matcher->Metric(f.longitude, f.latitude, fx, fy));
    }
    return nearest;
}
