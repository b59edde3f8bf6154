// The car as the map draws it (the matcher's result paced along the road by CDrawnCar, as the
// program draws it), driven through every junction of the sample region that lies within 20 m of
// another: from each road into the junction out onto each road it may take (straight on and every
// turn), and on through the short link to the other junction and out onto each road from there
// (two turns a few metres apart, and U-turns inside a knot of short links), some 150 m before and
// after, at 30, 40 and 50 km/h, a fix a second exactly on the road, without a route, on a route
// along the drive, and on a route that the drive leaves at the junction (a turn missed, or one
// made where the route goes on). The drive, its fixes and what is expected of the car come from
// the road network's own geometry as read from the files (the ground truth of the drive); the car
// drawn must move at every fix where it is not already where the car is (more than 3 m from it:
// round a turn back on itself, or a loop through a knot of short links, the car comes back to
// within a metre or two of where the car drawn stands, and there standing draws it right), never
// step by more than 20 m, and never lie more than 30 m from where the car really is.
#include "platform/files/tests/TempRoot.h"
#include "position/GpsReceiver.h"
#include "position/LinkView.h"
#include "position/MRNetReader.h"
#include "position/DrawnCar.h"
#include "position/MapMatcher.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kMetresX = 0.27654, kMetresY = 0.30879;

struct Pt {
    double x = 0.0, y = 0.0;
};

double Metres(const Pt& a, const Pt& b) {
    const double dx = (b.x - a.x) * kMetresX, dy = (b.y - a.y) * kMetresY;
    return std::sqrt(dx * dx + dy * dy);
}

// Degrees clockwise from north, in metres on the ground.
double Bearing(const Pt& a, const Pt& b) {
    double d = std::atan2((b.x - a.x) * kMetresX, (b.y - a.y) * kMetresY) * 180.0 / std::numbers::pi;
    return d < 0.0 ? d + 360.0 : d;
}

double Turn(double from, double to) {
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
void ExtendAhead(const Network& net, std::vector<Network::Step>& steps, double metres) {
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

double ExtendBehind(const Network& net, std::vector<Network::Step>& steps, double metres) {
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

void Trace(const Network& net, Drive& d) {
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
void Along(const std::vector<Pt>& line, double metres, Pt& at, int& course) {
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

GpsPosRecord FixAt(const Pt& at, int course, int kmh, int second) {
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

// One drive of a sweep: the fixes of the line at a speed, matched and drawn as the program does
// (three fixes in a row off the route plan the route again from the car, the way it drives on).
// Returns the first fault of the car drawn near the junction, or nothing.
std::string DriveOnce(CMRNetReader& reader, const Network& net, const Drive& d,
                      const std::vector<Network::Step>& routeSteps, std::size_t ri, int kmh, double total) {
    CMapMatcher::SetCarried(0, false);
    StepRoute route(net, routeSteps), planned(net, d.steps);
    CMapMatcher matcher(&reader);
    CDrawnCar car;
    matcher.SetRoutePath(ri == 0 ? nullptr : &route);
    int offRoute = 0;
    const double step = kmh / 3.6;
    Pt last{}, lastTruth{};
    bool have = false;
    std::string fault;
    for (int k = 0; step * k <= total; ++k) {
        Pt truth;
        int course;
        Along(d.line, step * k, truth, course);
        const GpsPosRecord f = FixAt(truth, course, kmh, k);
        MatchResult r;
        matcher.Match(f, r);
        const MatchResult drawn = car.Step(matcher, f, r);
        const Pt at{static_cast<double>(drawn.x), static_cast<double>(drawn.y)};
        // The first fixes find the car on the road.
        const double fromJunction = step * k - d.junctionAt;
        if (k >= 3 && fault.empty() && fromJunction >= -60.0 && fromJunction <= 80.0) {
            char text[200];
            const double moved = have ? Metres(last, at) : 0.0;
            const double off = Metres(at, truth);
            if (!drawn.HasPosition())
                std::snprintf(text, sizeof text, "fix %d: no position", k);
            else if (moved < 1.0 && off > 3.0)
                std::snprintf(text, sizeof text,
                              "fix %d (%.0f m from the junction): stands (car moved %.1f m)", k, fromJunction,
                              Metres(truth, lastTruth));
            else if (moved > 20.0)
                std::snprintf(text, sizeof text, "fix %d (%.0f m from the junction): jumps %.0f m", k,
                              fromJunction, moved);
            else if (off > 30.0)
                std::snprintf(text, sizeof text, "fix %d (%.0f m from the junction): %.0f m off the car", k,
                              fromJunction, off);
            else
                text[0] = 0;
            fault = text;
        }
        last = at;
        lastTruth = truth;
        // The route is judged by the matcher's result, as guidance judges it.
        if (ri > 1 && offRoute < 3) {
            offRoute = r.status == 1 && route.HasLink(r.mapId, r.linkIndex, r.reverse) ? 0 : offRoute + 1;
            if (offRoute == 3) matcher.SetRoutePath(&planned);
        }
        have = true;
    }
    return fault;
}

class JunctionSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TempRoot();
        mkdev::BuildSampleRegion().Write(root->Path() + "/MapData/MRData");
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }
    static TempRoot* root;
};

TempRoot* JunctionSweep::root = nullptr;

TEST_F(JunctionSweep, TheCarDrawnMovesOnAtEveryFixThroughJunctionsCloseTogether) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));

    // Junctions within 20 m of another.
    std::vector<int> close;
    for (std::size_t a = 0; a < net.nodes.size(); ++a) {
        if (net.nodes[a].ends.size() < 3) continue;
        for (std::size_t b = 0; b < net.nodes.size(); ++b)
            if (a != b && net.nodes[b].ends.size() >= 3 && Metres(net.nodes[a].at, net.nodes[b].at) <= 20.0) {
                close.push_back(static_cast<int>(a));
                break;
            }
    }
    ASSERT_GT(close.size(), 20u);

    int drives = 0, runs = 0, bad = 0;
    for (const int j : close) {
        for (const auto& [inEdge, inEnd] : net.nodes[j].ends) {
            const Network::Step in{inEdge, inEnd == 0}; // arriving at j
            if (!net.MayTravel(in)) continue;
            const auto outs = net.WaysOn(in);
            for (const auto& out : outs) {
                // The ways driven from j: out and on, straightest; and where out is a short link
                // to another junction, out and each way on from there.
                std::vector<std::vector<Network::Step>> legs{{in, out}};
                const int k = net.To(out);
                if (net.edges[out.edge].length <= 20.0 && net.nodes[k].ends.size() >= 3)
                    for (const auto& next : net.WaysOn(out)) legs.push_back({in, out, next});
                for (const auto& leg : legs) {
                    Drive d;
                    d.steps = leg;
                    const double before = ExtendBehind(net, d.steps, 150.0);
                    ExtendAhead(net, d.steps, 150.0);
                    d.junctionAt = before + net.edges[in.edge].length;
                    Trace(net, d);
                    ++drives;
                    // Routes: none, the drive's own, and one that leaves it at the junction.
                    std::vector<std::vector<Network::Step>> routes{{}, d.steps};
                    const auto into = std::find_if(d.steps.begin(), d.steps.end(),
                                                   [&](const Network::Step& s) { return s.edge == in.edge; });
                    for (const auto& other : outs) {
                        if (other.edge == out.edge) continue;
                        // The drive up to the junction, then the other way on.
                        std::vector<Network::Step> r(d.steps.begin(), into + 1);
                        r.push_back(other);
                        ExtendAhead(net, r, 150.0);
                        // A route that parts from the drive at a narrow angle (the two ways 30 m
                        // on lie within 45 degrees as seen from the junction, also through a
                        // short link and a junction just beyond) is one the matcher keeps to
                        // while the car may still be on it.
                        Drive routeLine;
                        routeLine.steps = r;
                        Trace(net, routeLine);
                        Pt fromJ, onDrive, onRoute;
                        int unused;
                        Along(d.line, d.junctionAt, fromJ, unused);
                        Along(d.line, d.junctionAt + 30.0, onDrive, unused);
                        Along(routeLine.line, d.junctionAt + 30.0, onRoute, unused);
                        if (Turn(Bearing(fromJ, onDrive), Bearing(fromJ, onRoute)) <= 45.0) continue;
                        routes.push_back(r);
                    }
                    double total = 0.0;
                    for (std::size_t i = 1; i < d.line.size(); ++i) total += Metres(d.line[i - 1], d.line[i]);
                    for (const int kmh : {30, 40, 50}) {
                        for (std::size_t ri = 0; ri < routes.size(); ++ri) {
                            ++runs;
                            const std::string fault = DriveOnce(reader, net, d, routes[ri], ri, kmh, total);
                            if (fault.empty()) continue;
                            ++bad;
                            char where[240];
                            std::snprintf(
                                where, sizeof where,
                                "junction %d (%.0f, %.0f) from link %d/%d to %d/%d%s, %d km/h, %s: ", j,
                                net.nodes[j].at.x, net.nodes[j].at.y, net.edges[in.edge].mapId,
                                net.edges[in.edge].link, net.edges[out.edge].mapId, net.edges[out.edge].link,
                                leg.size() > 2 ? " and on" : "", kmh,
                                ri == 0   ? "no route"
                                : ri == 1 ? "on the route"
                                          : "off the route");
                            const double turned =
                                Turn(net.ArrivalBearing(in), net.DepartureBearing(leg.back()));
                            ADD_FAILURE() << where << fault << " [turn " << static_cast<int>(turned) << "]";
                        }
                    }
                }
            }
        }
    }
    std::printf("%zu junctions, %d drives, %d runs, %d faulty\n", close.size(), drives, runs, bad);
}

// Every place where a road of the sample crosses from one map sheet into another, driven across
// both ways (where the road may be driven that way) from 100 m before the edge to 100 m after it, at
// 5, 30 and 100 km/h, a fix a second, exactly on the road and with 5 m of scatter (a normal spread
// of 5 m on each axis, as velko-gpssynth's --noise gives it).
// What bounds the matched car's distance from the fix depends on the fix's motion class:
// - classes 0 and 1: a place that tracking walked to is kept only while it lies nearer the fix than
//   the distance limit (as it stands after the fix) plus the distance carried at a junction, and
//   a place the search finds lies within the limit, or 102 m on links the limit does not apply
//   to; so a matched place that moved at such a fix
//   lies within the larger of the two plus carried (whole metres, hence the metre of slack). A result that
//   repeats the previous one keeps its place and is not measured again.
// - classes 2 to 4 (slow fixes with scatter jump about by more than they move): tracking keeps
//   the place its walk reaches without measuring it against the fix, so the matcher's own rules
//   let it lie beyond the limit there. The walk covers about what the car drives, so it strays
//   no farther than the fixes' scatter lets it drift between two measured fixes: never twice the
//   largest limit (2 x 112 m). A walk that crosses an edge onto the wrong link of the neighbouring
//   sheet, or runs far ahead along the road, lands hundreds of metres to kilometres from the fix.
TEST_F(JunctionSweep, TheMatchedCarStaysNearTheFixAcrossEverySheetEdge) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));
    constexpr double kLeap = 2 * 112.0;
    int edges = 0, runs = 0, bad = 0;
    for (std::size_t n = 0; n < net.nodes.size(); ++n) {
        const auto& ends = net.nodes[n].ends;
        if (ends.size() != 2 || net.edges[ends[0].first].mapId == net.edges[ends[1].first].mapId) continue;
        ++edges;
        for (int way = 0; way < 2; ++way) {
            const auto [inEdge, inEnd] = ends[static_cast<std::size_t>(way)];
            const auto [outEdge, outEnd] = ends[static_cast<std::size_t>(1 - way)];
            const Network::Step in{inEdge, inEnd == 0}, out{outEdge, outEnd == 1};
            if (!net.MayTravel(in) || !net.MayTravel(out)) continue;
            Drive d;
            d.steps = {in, out};
            const double before = ExtendBehind(net, d.steps, 100.0);
            ExtendAhead(net, d.steps, 100.0);
            const double edgeAt = before + net.edges[in.edge].length;
            Trace(net, d);
            for (const int kmh : {5, 30, 100}) {
                for (const double scatter : {0.0, 5.0}) {
                    ++runs;
                    CMapMatcher::SetCarried(0, false);
                    CMapMatcher matcher(&reader);
                    std::mt19937 random(static_cast<std::uint32_t>(n * 2 + static_cast<std::size_t>(way)));
                    std::normal_distribution<double> noise(0.0, 1.0);
                    const double step = kmh / 3.6;
                    std::string fault;
                    MatchResult last;
                    bool have = false;
                    for (int k = 0; fault.empty(); ++k) {
                        const double along = edgeAt - 100.0 + step * k;
                        if (along > edgeAt + 100.0) break;
                        if (along < 0.0) continue;
                        Pt truth;
                        int course;
                        Along(d.line, along, truth, course);
                        const Pt at{truth.x + noise(random) * scatter / kMetresX,
                                    truth.y + noise(random) * scatter / kMetresY};
                        const GpsPosRecord f = FixAt(at, course, kmh, k);
                        MatchResult r;
                        matcher.Match(f, r);
                        if (!r.HasPosition()) continue;
                        const double off =
                            Metres({static_cast<double>(r.x), static_cast<double>(r.y)},
                                   {static_cast<double>(f.longitude), static_cast<double>(f.latitude)});
                        const bool measured = matcher.MotionClass() <= 1 && r.status == 1 &&
                                              !(have && r.x == last.x && r.y == last.y);
                        const double bound = measured ? std::max(matcher.DistanceLimit(), 102) +
                                                            CMapMatcher::CarriedDistance() + 1.0
                                                      : kLeap;
                        if (off > bound) {
                            char text[200];
                            std::snprintf(text, sizeof text,
                                          "fix %d (%.0f m from the edge, motion class %d): %.0f m from the "
                                          "fix on link %d/%d, more than %.0f m",
                                          k, along - edgeAt, matcher.MotionClass(), off, r.mapId, r.linkIndex,
                                          bound);
                            fault = text;
                        }
                        last = r;
                        have = true;
                    }
                    if (fault.empty()) continue;
                    ++bad;
                    ADD_FAILURE() << "edge at (" << net.nodes[n].at.x << ", " << net.nodes[n].at.y
                                  << ") from link " << net.edges[in.edge].mapId << "/"
                                  << net.edges[in.edge].link << " to " << net.edges[out.edge].mapId << "/"
                                  << net.edges[out.edge].link << ", " << kmh << " km/h, scatter " << scatter
                                  << " m: " << fault;
                }
            }
        }
    }
    EXPECT_GT(edges, 20);
    std::printf("%d sheet edges, %d runs, %d faulty\n", edges, runs, bad);
}

// Every sheet edge a road crosses, read from both sides: the border node's neighbour record names
// the sheet the road goes on in, on the side where that sheet lies, the link there that meets the
// edge at the same place, and that link's node at the edge (where a car crossing enters it).
TEST_F(JunctionSweep, EveryNeighbourRecordNamesTheLinkAcrossTheEdge) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));
    int edges = 0;
    for (std::size_t n = 0; n < net.nodes.size(); ++n) {
        const auto& ends = net.nodes[n].ends;
        if (ends.size() != 2 || net.edges[ends[0].first].mapId == net.edges[ends[1].first].mapId) continue;
        ++edges;
        for (int side = 0; side < 2; ++side) {
            const Network::Edge& here = net.edges[ends[static_cast<std::size_t>(side)].first];
            const Network::Edge& there = net.edges[ends[static_cast<std::size_t>(1 - side)].first];
            const int hereNode = here.nodeIds[ends[static_cast<std::size_t>(side)].second];
            const int thereNode = there.nodeIds[ends[static_cast<std::size_t>(1 - side)].second];
            std::uint8_t nb[mrformat::kExNodeSize];
            ASSERT_TRUE(reader.GetNodeNeighbour(here.mapId, hereNode, nb)) << here.mapId << "/" << hereNode;
            const int word = mrformat::U16(nb);
            MRMapRecord a, b;
            ASSERT_TRUE(reader.GetMapRecord(here.mapId, a));
            ASSERT_TRUE(reader.GetMapRecord(there.mapId, b));
            // The side of the other sheet as its box lies: 0 north, 1 east, 2 south, 3 west.
            const int expectedSide = b.south >= a.north   ? 0
                                     : b.west >= a.east   ? 1
                                     : b.north <= a.south ? 2
                                                          : 3;
            SCOPED_TRACE(::testing::Message() << "edge at (" << net.nodes[n].at.x << ", " << net.nodes[n].at.y
                                              << ") from sheet " << here.mapId);
            EXPECT_EQ(word & 0x3FFF, there.mapId);
            EXPECT_EQ(word >> 14, expectedSide);
            EXPECT_EQ(mrformat::U16(nb + 2), thereNode);
            EXPECT_EQ(mrformat::U16(nb + 4), there.link);
        }
    }
    EXPECT_GT(edges, 20);
}

} // namespace
