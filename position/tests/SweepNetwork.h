// The sample region's road network as the sweeps drive it: its links and nodes read from the files
// (the ground truth of a drive), drives made of its links through a place, the route of a drive
// as the matcher asks it, and the fixes of a car driving a drive's line at a constant speed.
#pragma once

#include "position/GpsReceiver.h"
#include "position/LinkView.h"
#include "position/MRNetReader.h"
#include "position/MapMatcher.h"
#include "position/MatchResult.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace sweep {

constexpr double kMetresX = 0.27654, kMetresY = 0.30879;

struct Pt {
    double x = 0.0, y = 0.0;
};

inline double Metres(const Pt& a, const Pt& b) {
    const double dx = (b.x - a.x) * kMetresX, dy = (b.y - a.y) * kMetresY;
    return std::sqrt(dx * dx + dy * dy);
}

// Degrees clockwise from north, in metres on the ground.
inline double Bearing(const Pt& a, const Pt& b) {
    double d = std::atan2((b.x - a.x) * kMetresX, (b.y - a.y) * kMetresY) * 180.0 / std::numbers::pi;
    return d < 0.0 ? d + 360.0 : d;
}

inline double Turn(double from, double to) {
    double d = std::fmod(to - from + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

// The road network as the files hold it: one edge per link record, nodes joined by their place
// (the two halves of a link cut at a sheet border meet at the same point).
struct Network {
    struct Edge {
        int mapId = 0, link = 0;
        int oneWay = 0;   // 0 both ways, 1 start to end only, 2 end to start only, 3 closed
        int ends[2] = {}; // node of the start and of the end
        int nodeIds[2] = {};
        std::vector<Pt> pts; // start to end
        double length = 0.0;
    };
    struct Node {
        Pt at;
        std::vector<std::pair<int, int>> ends; // (edge, 0 start / 1 end)
        int mapId = -1, nodeId = -1;
        bool junction = false; // a junction record of its own (not a joint or a border)
        MRCrossNode cross;
    };
    std::vector<Edge> edges;
    std::vector<Node> nodes;

    bool Read(CMRNetReader& reader) {
        std::map<std::pair<std::int32_t, std::int32_t>, int> byPlace;
        const auto nodeAt = [&](std::int32_t x, std::int32_t y) {
            auto [it, added] = byPlace.try_emplace({x, y}, static_cast<int>(nodes.size()));
            if (added) {
                nodes.emplace_back();
                nodes.back().at = {static_cast<double>(x), static_cast<double>(y)};
            }
            return it->second;
        };
        for (int mapId = 0; mapId < reader.MapCount(); ++mapId) {
            MRMapRecord map;
            if (!reader.GetMapRecord(mapId, map)) return false;
            for (int li = 0; li < map.linkCount; ++li) {
                LinkView v;
                if (!LoadLinkView(reader, mapId, li, v)) return false;
                Edge e;
                e.mapId = mapId;
                e.link = li;
                e.oneWay = v.Attr() & 3;
                for (const LinkPoint& p : v.pts)
                    e.pts.push_back(
                        {static_cast<double>(v.originX + p.x), static_cast<double>(v.originY + p.y)});
                for (std::size_t k = 1; k < e.pts.size(); ++k) e.length += Metres(e.pts[k - 1], e.pts[k]);
                const int ids[2] = {v.startNode, v.endNode};
                const std::uint8_t* recs[2] = {v.startRec, v.endRec};
                for (int end = 0; end < 2; ++end) {
                    const LinkPoint& p = end == 0 ? v.pts.front() : v.pts.back();
                    const int n = nodeAt(v.originX + p.x, v.originY + p.y);
                    e.ends[end] = n;
                    e.nodeIds[end] = ids[end];
                    nodes[n].ends.push_back({static_cast<int>(edges.size()), end});
                    const std::uint32_t ref = mrformat::U32(recs[end] + 4);
                    const int count = static_cast<int>((ref >> 24) & 0x7F);
                    if (!(ref & 0x80000000u) && count >= 3 && nodes[n].mapId < 0) {
                        nodes[n].mapId = mapId;
                        nodes[n].nodeId = ids[end];
                        nodes[n].junction = reader.GetNodeJunction(mapId, ids[end], count, nodes[n].cross);
                        if (!nodes[n].junction) return false;
                    }
                }
                edges.push_back(std::move(e));
            }
        }
        return true;
    }

    // Travel along an edge: forward from its start to its end, or back.
    struct Step {
        int edge = -1;
        bool back = false;
    };
    int From(const Step& s) const { return edges[s.edge].ends[s.back ? 1 : 0]; }
    int To(const Step& s) const { return edges[s.edge].ends[s.back ? 0 : 1]; }
    bool MayTravel(const Step& s) const {
        const int w = edges[s.edge].oneWay;
        return w == 0 || (w == 1 && !s.back) || (w == 2 && s.back);
    }
    Pt Point(const Step& s, int k) const { // k-th point in travel order
        const auto& p = edges[s.edge].pts;
        return s.back ? p[p.size() - 1 - static_cast<std::size_t>(k)] : p[static_cast<std::size_t>(k)];
    }
    int PointCount(const Step& s) const { return static_cast<int>(edges[s.edge].pts.size()); }
    double ArrivalBearing(const Step& s) const {
        const int n = PointCount(s);
        return Bearing(Point(s, n - 2), Point(s, n - 1));
    }
    double DepartureBearing(const Step& s) const { return Bearing(Point(s, 0), Point(s, 1)); }
    // The junction's turn table allows turning from one edge into the other (joints and borders
    // allow going on).
    bool TurnAllowed(int node, const Step& in, const Step& out) const {
        const Node& n = nodes[node];
        if (!n.junction) return true;
        int from = -1, to = -1;
        for (int i = 0; i < n.cross.count; ++i) {
            if (edges[in.edge].mapId == n.mapId && n.cross.links[i] == edges[in.edge].link) from = i;
            if (edges[out.edge].mapId == n.mapId && n.cross.links[i] == edges[out.edge].link) to = i;
        }
        return from >= 0 && to >= 0 && (n.cross.turns[from] >> to & 1);
    }
    // The ways on from a node after arriving by `in` (not back along it).
    std::vector<Step> WaysOn(const Step& in) const {
        std::vector<Step> out;
        const int node = To(in);
        for (const auto& [edge, end] : nodes[node].ends) {
            const Step s{edge, end == 1};
            if (edge == in.edge || !MayTravel(s) || !TurnAllowed(node, in, s)) continue;
            out.push_back(s);
        }
        return out;
    }
    // The ways into a node that may go on by `out`.
    std::vector<Step> WaysIn(const Step& out) const {
        std::vector<Step> in;
        const int node = From(out);
        for (const auto& [edge, end] : nodes[node].ends) {
            const Step s{edge, end == 0};
            if (edge == out.edge || !MayTravel(s) || !TurnAllowed(node, s, out)) continue;
            in.push_back(s);
        }
        return in;
    }
};

// A drive: the steps, and where the junction it is about lies along it.
struct Drive {
    std::vector<Network::Step> steps;
    std::vector<Pt> line;
    double junctionAt = 0.0; // metres from the start
};

// Extends a drive some metres on beyond its last step, straightest way first; and before its first.
inline void ExtendAhead(const Network& net, std::vector<Network::Step>& steps, double metres) {
    std::set<int> used;
    for (const auto& s : steps) used.insert(s.edge);
    for (double done = 0.0; done < metres;) {
        const Network::Step last = steps.back();
        const double arrive = net.ArrivalBearing(last);
        const Network::Step* best = nullptr;
        const auto ways = net.WaysOn(last);
        for (const auto& w : ways)
            if (!used.count(w.edge) &&
                (!best || Turn(arrive, net.DepartureBearing(w)) < Turn(arrive, net.DepartureBearing(*best))))
                best = &w;
        if (!best) return;
        steps.push_back(*best);
        used.insert(best->edge);
        done += net.edges[best->edge].length;
    }
}

inline double ExtendBehind(const Network& net, std::vector<Network::Step>& steps, double metres) {
    std::set<int> used;
    for (const auto& s : steps) used.insert(s.edge);
    double done = 0.0;
    while (done < metres) {
        const Network::Step first = steps.front();
        const double depart = net.DepartureBearing(first);
        const Network::Step* best = nullptr;
        const auto ways = net.WaysIn(first);
        for (const auto& w : ways)
            if (!used.count(w.edge) &&
                (!best || Turn(net.ArrivalBearing(w), depart) < Turn(net.ArrivalBearing(*best), depart)))
                best = &w;
        if (!best) break;
        steps.insert(steps.begin(), *best);
        used.insert(best->edge);
        done += net.edges[best->edge].length;
    }
    return done;
}

inline void Trace(const Network& net, Drive& d) {
    d.line.clear();
    for (const auto& s : d.steps)
        for (int k = d.line.empty() ? 0 : 1; k < net.PointCount(s); ++k) d.line.push_back(net.Point(s, k));
}

// What a route of steps answers the matcher.
class StepRoute : public CRouteLinkQuery {
public:
    StepRoute(const Network& net, const std::vector<Network::Step>& steps) {
        for (const auto& s : steps)
            m_links.insert({net.edges[s.edge].mapId, net.edges[s.edge].link, s.back ? 1 : 0});
    }
    bool IsValid() const override { return true; }
    bool HasLink(int mapId, int linkIndex, int against) const override {
        return m_links.count({mapId, linkIndex, against}) != 0;
    }

private:
    std::set<std::tuple<int, int, int>> m_links;
};

// The place and course a car driving the line at a constant speed has after `metres`.
inline void Along(const std::vector<Pt>& line, double metres, Pt& at, int& course) {
    for (std::size_t k = 1; k < line.size(); ++k) {
        const double len = Metres(line[k - 1], line[k]);
        if (metres <= len || k + 1 == line.size()) {
            const double t = len > 0.0 ? std::min(metres / len, 1.0) : 0.0;
            at = {line[k - 1].x + t * (line[k].x - line[k - 1].x),
                  line[k - 1].y + t * (line[k].y - line[k - 1].y)};
            course = static_cast<int>(Bearing(line[k - 1], line[k])) % 360;
            return;
        }
        metres -= len;
    }
    at = line.front();
    course = 0;
}

inline GpsPosRecord FixAt(const Pt& at, int course, int kmh, int second) {
    GpsPosRecord f;
    f.status = 'A';
    f.hour = 10;
    f.minute = static_cast<std::uint8_t>(second / 60 % 60);
    f.second = static_cast<std::uint8_t>(second % 60);
    f.northSouth = 'N';
    f.eastWest = 'E';
    f.satellitesUsed = 8;
    f.course = static_cast<std::uint16_t>(course);
    f.speed = static_cast<std::uint16_t>(kmh * 10);
    f.longitude = static_cast<std::int32_t>(std::lround(at.x));
    f.latitude = static_cast<std::int32_t>(std::lround(at.y));
    f.hdop = 1.1;
    return f;
}

// How far from its fix a matched place may lie, by the fix's motion class:
// - classes 0 and 1: a place that tracking walked to is kept only while it lies nearer the fix than
//   the distance limit (as it stands after the fix) plus the distance carried at a junction, and
//   a place the search finds lies within the limit, or 102 m on links the limit does not apply
//   to; so a matched place that moved at such a fix lies within the larger of the two plus carried
//   (whole metres, hence the metre of slack). A result that repeats the previous one keeps its place
//   and is not measured again.
// - classes 2 to 4 (slow fixes with scatter jump about by more than they move), and a place off
//   the roads (the fix moved by the last difference between a matched place and its fix): tracking
//   keeps the place its walk reaches without measuring it against the fix (one wild fix must not
//   move the car off its road), so the matcher's own rules let it lie beyond the limit for a fix.
//   The walk covers about what the car drives, so it strays no farther than the fixes' scatter lets
//   it drift between two measured fixes: never twice the largest limit (2 x 112 m). A walk along a
//   wrong way kept for good, onto the wrong link across a sheet edge, or on ahead along the road,
//   lands hundreds of metres to kilometres from the fix.
inline double PlaceBound(const CMapMatcher& matcher, const MatchResult& r, const MatchResult& last,
                         bool have) {
    const bool measured =
        matcher.MotionClass() <= 1 && r.status == 1 && !(have && r.x == last.x && r.y == last.y);
    return measured ? std::max(matcher.DistanceLimit(), 102) + CMapMatcher::CarriedDistance() + 1.0
                    : 2 * 112.0;
}

// The junctions of the network that lie within 20 m of another (pairs, and knots of short links).
inline std::vector<int> CloseJunctions(const Network& net) {
    std::vector<int> close;
    for (std::size_t a = 0; a < net.nodes.size(); ++a) {
        if (net.nodes[a].ends.size() < 3) continue;
        for (std::size_t b = 0; b < net.nodes.size(); ++b)
            if (a != b && net.nodes[b].ends.size() >= 3 && Metres(net.nodes[a].at, net.nodes[b].at) <= 20.0) {
                close.push_back(static_cast<int>(a));
                break;
            }
    }
    return close;
}

// A drive through a junction close to another: from a road into the junction out onto a way it may
// take (straight on or a turn), and where that way is a short link to another junction, on from
// there onto each way (two turns a few metres apart, U-turns inside a knot), with some metres
// before and after. Its routes: the drive's own, and those that part from it at the junction onto
// another way (a turn missed, or one made where the route goes on), leaving out a route that parts
// at a narrow angle (the two ways 30 m on within 45 degrees as seen from the junction), which the
// matcher keeps to while the car may still be on it.
struct JunctionDrive {
    int junction = -1;
    Network::Step in, out;
    Network::Step last;  // the way the drive leaves the place by (out, or the way on beyond it)
    bool onward = false; // the drive goes on through the short link beyond the junction
    Drive drive;
    double length = 0.0;                             // metres
    std::vector<std::vector<Network::Step>> leaving; // routes that part from the drive
};

inline std::vector<JunctionDrive> JunctionDrives(const Network& net, double around) {
    std::vector<JunctionDrive> drives;
    for (const int j : CloseJunctions(net)) {
        for (const auto& [inEdge, inEnd] : net.nodes[static_cast<std::size_t>(j)].ends) {
            const Network::Step in{inEdge, inEnd == 0}; // arriving at j
            if (!net.MayTravel(in)) continue;
            const auto outs = net.WaysOn(in);
            for (const auto& out : outs) {
                std::vector<std::vector<Network::Step>> legs{{in, out}};
                const int k = net.To(out);
                if (net.edges[static_cast<std::size_t>(out.edge)].length <= 20.0 &&
                    net.nodes[static_cast<std::size_t>(k)].ends.size() >= 3)
                    for (const auto& next : net.WaysOn(out)) legs.push_back({in, out, next});
                for (const auto& leg : legs) {
                    JunctionDrive jd;
                    jd.junction = j;
                    jd.in = in;
                    jd.out = out;
                    jd.last = leg.back();
                    jd.onward = leg.size() > 2;
                    Drive& d = jd.drive;
                    d.steps = leg;
                    const double before = ExtendBehind(net, d.steps, around);
                    ExtendAhead(net, d.steps, around);
                    d.junctionAt = before + net.edges[static_cast<std::size_t>(in.edge)].length;
                    Trace(net, d);
                    for (std::size_t i = 1; i < d.line.size(); ++i)
                        jd.length += Metres(d.line[i - 1], d.line[i]);
                    const auto into = std::find_if(d.steps.begin(), d.steps.end(),
                                                   [&](const Network::Step& s) { return s.edge == in.edge; });
                    for (const auto& other : outs) {
                        if (other.edge == out.edge) continue;
                        std::vector<Network::Step> r(d.steps.begin(), into + 1);
                        r.push_back(other);
                        ExtendAhead(net, r, around);
                        Drive routeLine;
                        routeLine.steps = r;
                        Trace(net, routeLine);
                        Pt fromJ, onDrive, onRoute;
                        int unused;
                        Along(d.line, d.junctionAt, fromJ, unused);
                        Along(d.line, d.junctionAt + 30.0, onDrive, unused);
                        Along(routeLine.line, d.junctionAt + 30.0, onRoute, unused);
                        if (Turn(Bearing(fromJ, onDrive), Bearing(fromJ, onRoute)) <= 45.0) continue;
                        jd.leaving.push_back(r);
                    }
                    drives.push_back(std::move(jd));
                }
            }
        }
    }
    return drives;
}

} // namespace sweep
