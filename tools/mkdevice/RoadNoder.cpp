/*
 * Cuts a base road network and a list of planned roads into one network in which roads that cross
 * or touch share a junction. NodeRoads turns each base link and planned road into a polyline and
 * puts the segments of roads that are not grade-separated into a grid. It records a split point
 * wherever two roads' segments cross or end within kTouch of each other. NodeIndex then snaps the
 * split points to junctions, each road is cut into pieces between consecutive junctions, and short
 * dangling planned-road ends are dropped. The output model gets the base nodes first and carries
 * the base turn bans over to the new links; it throws when a junction ends up with more than 8
 * links or a banned turn loses its link.
 */
#include "tools/mkdevice/RoadNoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace mkdev {

namespace {

constexpr double kTouch = 2.5;         // network units: a road ending this close to another meets it
constexpr std::int32_t kSnap = 3;      // network units: junctions this close are one junction
constexpr std::int32_t kSegCell = 512; // network units per cell of the segment index
constexpr double kStubMetres = 8.0;    // an overshoot past the last junction shorter than this goes

// A polyline to be noded; pts always starts and ends at the road's end points, so for a base link
// the node points enclose its shape points.
struct Road {
    std::vector<NetPoint> pts;
    RoadType type = RoadType::TownStreet;
    LinkOptions opt;
    int oldLink = -1;             // the base link this road is, -1 for a planned road
    // fixedA and fixedB let a base link keep its original end nodes instead of whatever junction
    // the snapping would find.
    int fixedA = -1, fixedB = -1; // base nodes at the ends of a base link
};

struct Split {
    // Because the integer part is the segment number and the fraction is the position along that
    // segment, sorting by param orders splits along the road; for example 2.25 is a quarter of the
    // way along segment 2.
    double param = 0; // segment index + position along it
    NetPoint p;
};

struct Seg {
    int road = 0, k = 0;
    // The cell range covers the segment's bounding box widened by kTouch on every side, so a
    // segment that only comes within touching distance of another still shares a cell with it.
    std::int32_t minCx = 0, minCy = 0, maxCx = 0, maxCy = 0;
};

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

NetPoint Round(double x, double y) {
    return {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
}

std::int64_t CellKey(std::int64_t cx, std::int64_t cy) {
    // Puts cx in the high 32 bits and cy in the low 32 bits; the loop over cells splits a key back
    // into the two numbers.
    return (cx << 32) ^ (cy & 0xffffffff);
}

double Metres(NetPoint a, NetPoint b) {
    // Scales the x and y differences by separate per-axis factors before taking the length, so the
    // distance can be compared with kStubMetres.
    const double dx = (double(b.x) - a.x) * 0.27654, dy = (double(b.y) - a.y) * 0.30879;
    return std::sqrt(dx * dx + dy * dy);
}

// Finds junctions by position: a point within kSnap of an earlier junction is that junction.
class NodeIndex {
public:
    // Returns the nearest earlier point that is no more than kSnap away on each axis, or -1 when
    // there is none; on equal distances the first one found is kept.
    int Find(NetPoint p) const {
        const std::int64_t cx = FloorDiv(p.x), cy = FloorDiv(p.y);
        int best = -1;
        std::int64_t bestD = 0;
        // Points are bucketed in cells of 8 units, and kSnap is smaller than 8, so any match lies
        // in the 3 by 3 block of cells around p.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = m_cells.find(CellKey(cx + dx, cy + dy));
                if (it == m_cells.end()) continue;
                for (int n : it->second) {
                    const NetPoint q = m_points[static_cast<std::size_t>(n)];
                    const std::int64_t ddx = std::llabs(std::int64_t(q.x) - p.x),
                                       ddy = std::llabs(std::int64_t(q.y) - p.y);
                    if (ddx > kSnap || ddy > kSnap) continue;
                    const std::int64_t d = ddx * ddx + ddy * ddy;
                    if (best < 0 || d < bestD) best = n, bestD = d;
                }
            }
        return best;
    }
    int Add(NetPoint p) {
        m_points.push_back(p);
        const int n = static_cast<int>(m_points.size()) - 1;
        m_cells[CellKey(FloorDiv(p.x), FloorDiv(p.y))].push_back(n);
        return n;
    }
    int FindOrAdd(NetPoint p) {
        const int n = Find(p);
        return n >= 0 ? n : Add(p);
    }
    NetPoint Point(int n) const { return m_points[static_cast<std::size_t>(n)]; }
    int Count() const { return static_cast<int>(m_points.size()); }

private:
    // Rounds toward negative infinity so negative coordinates get their own cells: 7 gives 0, -1
    // gives -1, -8 gives -1 and -9 gives -2.
    static std::int64_t FloorDiv(std::int32_t v) { return v >= 0 ? v / 8 : -((-std::int64_t(v) + 7) / 8); }
    std::vector<NetPoint> m_points;
    std::unordered_map<std::int64_t, std::vector<int>> m_cells;
};

// a and b are NodeIndex junction numbers, shape holds the interior vertices, and alive goes false
// when the piece is dropped as an overshoot.
struct Piece {
    int a = 0, b = 0;
    std::vector<NetPoint> shape;
    int road = 0;
    bool alive = true;
};

} // namespace

// Roads of these types are left out of the segment grid, so they get no junctions where they cross
// other roads and meet the network only at their own ends.
bool IsGradeSeparated(RoadType type) {
    switch (type) {
    case RoadType::Expressway:
    case RoadType::ExpresswayTunnel:
    case RoadType::JcRamp:
    case RoadType::IcRamp:
    case RoadType::ServiceArea:
    case RoadType::Overpass:  // an elevated road passes over the streets below it
    case RoadType::Underpass: // and an underpass or tunnel under them
        return true;
    default:
        return false;
    }
}

NetModel NodeRoads(const NetModel& base, const std::vector<PlannedRoad>& planned, NoderReport* report) {
    NoderReport rep;
    std::vector<Road> roads;
    for (std::size_t i = 0; i < base.Links().size(); ++i) {
        const NetLink& l = base.Links()[i];
        Road r;
        r.pts.push_back(base.NodePoint(l.a));
        r.pts.insert(r.pts.end(), l.shape.begin(), l.shape.end());
        r.pts.push_back(base.NodePoint(l.b));
        r.type = l.type;
        r.opt = l.opt;
        r.oldLink = static_cast<int>(i);
        r.fixedA = l.a;
        r.fixedB = l.b;
        roads.push_back(std::move(r));
    }
    for (const PlannedRoad& p : planned) {
        // A planned road needs at least two points to form a segment.
        if (p.points.size() < 2) continue;
        Road r;
        r.pts = p.points;
        r.type = p.type;
        r.opt = p.opt;
        roads.push_back(std::move(r));
    }

    // Every segment of the roads that may get junctions, in a grid of cells.
    std::vector<Seg> segs;
    std::unordered_map<std::int64_t, std::vector<int>> cells;
    auto cellOf = [](double v) { return static_cast<std::int32_t>(std::floor(v / kSegCell)); };
    for (std::size_t r = 0; r < roads.size(); ++r) {
        if (IsGradeSeparated(roads[r].type)) continue;
        for (std::size_t k = 0; k + 1 < roads[r].pts.size(); ++k) {
            const NetPoint a = roads[r].pts[k], b = roads[r].pts[k + 1];
            Seg s;
            s.road = static_cast<int>(r);
            s.k = static_cast<int>(k);
            s.minCx = cellOf(std::min(a.x, b.x) - kTouch);
            s.maxCx = cellOf(std::max(a.x, b.x) + kTouch);
            s.minCy = cellOf(std::min(a.y, b.y) - kTouch);
            s.maxCy = cellOf(std::max(a.y, b.y) + kTouch);
            segs.push_back(s);
            const int id = static_cast<int>(segs.size()) - 1;
            for (std::int32_t cx = s.minCx; cx <= s.maxCx; ++cx)
                for (std::int32_t cy = s.minCy; cy <= s.maxCy; ++cy) cells[CellKey(cx, cy)].push_back(id);
        }
    }

    // Each road starts with its two end splits, at param 0 and at the number of segments, so every
    // road yields at least one piece.
    std::vector<std::vector<Split>> splits(roads.size());
    for (std::size_t r = 0; r < roads.size(); ++r) {
        splits[r].push_back({0.0, roads[r].pts.front()});
        splits[r].push_back({double(roads[r].pts.size() - 1), roads[r].pts.back()});
    }
    auto addSplit = [&](int road, int k, double t, NetPoint p) {
        splits[static_cast<std::size_t>(road)].push_back({k + t, p});
    };
    // Where the point lies on the segment within kTouch: true and its position along it.
    auto onSegment = [](NetPoint p, NetPoint a, NetPoint b, double& t) {
        const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
        const double len2 = rx * rx + ry * ry;
        if (len2 <= 0) return false;
        t = ((double(p.x) - a.x) * rx + (double(p.y) - a.y) * ry) / len2;
        if (t < 0 || t > 1) return false;
        const double cx = a.x + rx * t - p.x, cy = a.y + ry * t - p.y;
        return cx * cx + cy * cy <= kTouch * kTouch;
    };
    // Only segments that share a cell are compared, and only when they belong to different roads.
    for (auto& [key, list] : cells) {
        const std::int32_t cx = static_cast<std::int32_t>(key >> 32);
        const std::int32_t cy = static_cast<std::int32_t>(key & 0xffffffff);
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const Seg& A = segs[static_cast<std::size_t>(list[i])];
                const Seg& B = segs[static_cast<std::size_t>(list[j])];
                if (A.road == B.road) continue;
                // Each pair once: in the first cell both segments share.
                if (std::max(A.minCx, B.minCx) != cx || std::max(A.minCy, B.minCy) != cy) continue;
                if (std::max(A.minCx, B.minCx) > std::min(A.maxCx, B.maxCx) ||
                    std::max(A.minCy, B.minCy) > std::min(A.maxCy, B.maxCy))
                    continue;
                const Road& ra = roads[static_cast<std::size_t>(A.road)];
                const Road& rb = roads[static_cast<std::size_t>(B.road)];
                const NetPoint a0 = ra.pts[static_cast<std::size_t>(A.k)],
                               a1 = ra.pts[static_cast<std::size_t>(A.k) + 1];
                const NetPoint b0 = rb.pts[static_cast<std::size_t>(B.k)],
                               b1 = rb.pts[static_cast<std::size_t>(B.k) + 1];
                const double rx = double(a1.x) - a0.x, ry = double(a1.y) - a0.y;
                const double sx = double(b1.x) - b0.x, sy = double(b1.y) - b0.y;
                const double la = std::hypot(rx, ry), lb = std::hypot(sx, sy);
                if (la <= 0 || lb <= 0) continue;
                const double den = Cross(rx, ry, sx, sy);
                bool found = false;
                // The test asks for the sine of the angle between the segments to exceed 0.05.
                if (std::abs(den) > 0.05 * la * lb) { // more than about 3 degrees apart
                    const double qx = double(b0.x) - a0.x, qy = double(b0.y) - a0.y;
                    // t and u are the crossing's positions along A and B, from 0 at the segment's
                    // start to 1 at its end.
                    double t = Cross(qx, qy, sx, sy) / den;
                    double u = Cross(qx, qy, rx, ry) / den;
                    // Stretches each segment by kTouch units at both ends: with la = 100, ta is
                    // 0.025, so t = -0.02 still counts and is clamped to 0.
                    const double ta = kTouch / la, tb = kTouch / lb;
                    if (t >= -ta && t <= 1 + ta && u >= -tb && u <= 1 + tb) {
                        t = std::clamp(t, 0.0, 1.0);
                        u = std::clamp(u, 0.0, 1.0);
                        // Where one road ends on the other, the junction is at the end.
                        NetPoint p = Round(a0.x + rx * t, a0.y + ry * t);
                        // A clamped end takes the exact end point rather than a rounded one; the
                        // checks on t come later, so A's end wins when both are ends.
                        if (u == 0.0) p = b0;
                        if (u == 1.0) p = b1;
                        if (t == 0.0) p = a0;
                        if (t == 1.0) p = a1;
                        addSplit(A.road, A.k, t, p);
                        addSplit(B.road, B.k, u, p);
                        found = true;
                    }
                } else {
                    // Nearly parallel: only ends that lie on the other segment meet it.
                    double t = 0;
                    for (NetPoint e : {b0, b1})
                        if (onSegment(e, a0, a1, t)) {
                            addSplit(A.road, A.k, t, e);
                            addSplit(B.road, B.k, e == b0 ? 0.0 : 1.0, e);
                            found = true;
                        }
                    for (NetPoint e : {a0, a1})
                        if (onSegment(e, b0, b1, t)) {
                            addSplit(B.road, B.k, t, e);
                            addSplit(A.road, A.k, e == a0 ? 0.0 : 1.0, e);
                            found = true;
                        }
                }
                // Counts segment pairs that met, not split points; a parallel pair can add up to
                // four splits but counts once.
                if (found) ++rep.crossings;
            }
    }

    // Junctions: the base nodes first, with their own numbers.
    NodeIndex index;
    // Adding the base nodes first, in order, makes NodeIndex numbers 0 to baseNodes-1 the base
    // node numbers.
    for (const NetNode& n : base.Nodes()) index.Add(n.pt);
    const int baseNodes = index.Count();
    std::vector<Piece> pieces;
    std::vector<std::vector<int>> piecesOfOld(base.Links().size());
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const Road& road = roads[r];
        std::vector<Split>& sp = splits[r];
        // The start split was added first and every t is at least 0, so after the stable sort it
        // stays in first place; a crossing at the very end has the same param as the end split and
        // sorts after it.
        std::stable_sort(sp.begin(), sp.end(),
                         [](const Split& a, const Split& b) { return a.param < b.param; });
        std::vector<std::pair<int, double>> nodes; // node, param
        for (std::size_t i = 0; i < sp.size(); ++i) {
            int n;
            // Only the first and last splits of a base link use its fixed nodes; every other split
            // snaps to an existing junction or makes a new one.
            if (i == 0 && road.fixedA >= 0)
                n = road.fixedA;
            else if (i + 1 == sp.size() && road.fixedB >= 0)
                n = road.fixedB;
            else
                n = index.FindOrAdd(sp[i].p);
            // Skips a split that snapped to the same junction as the one before it, so splits that
            // are very close together do not form a zero-length piece.
            if (!nodes.empty() && nodes.back().first == n) continue;
            nodes.push_back({n, sp[i].param});
        }
        // A base link keeps its end nodes even where a junction snapped onto them early.
        if (road.fixedB >= 0 && nodes.back().first != road.fixedB)
            nodes.push_back({road.fixedB, sp.back().param});
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            Piece pc;
            pc.a = nodes[i].first;
            pc.b = nodes[i + 1].first;
            if (pc.a == pc.b) continue;
            const NetPoint pa = index.Point(pc.a), pb = index.Point(pc.b);
            for (std::size_t v = 1; v + 1 < road.pts.size(); ++v) {
                const double param = double(v);
                // A piece takes only the vertices that lie strictly between its two junctions
                // along the road.
                if (param <= nodes[i].second || param >= nodes[i + 1].second) continue;
                const NetPoint q = road.pts[v];
                // A vertex within one unit of either end junction on both axes is left out, so it
                // does not repeat that junction's point.
                if ((std::abs(q.x - pa.x) <= 1 && std::abs(q.y - pa.y) <= 1) ||
                    (std::abs(q.x - pb.x) <= 1 && std::abs(q.y - pb.y) <= 1))
                    continue;
                pc.shape.push_back(q);
            }
            pc.road = static_cast<int>(r);
            pieces.push_back(std::move(pc));
            if (road.oldLink >= 0)
                piecesOfOld[static_cast<std::size_t>(road.oldLink)].push_back(
                    static_cast<int>(pieces.size()) - 1);
        }
    }

    // Overshoots: a planned road's end that runs a few metres past its last junction.
    std::vector<int> degree(static_cast<std::size_t>(index.Count()), 0);
    // Degree counts the pieces at each junction, so a value of 1 marks a dangling end.
    for (const Piece& p : pieces)
        ++degree[static_cast<std::size_t>(p.a)], ++degree[static_cast<std::size_t>(p.b)];
    // The loop repeats until nothing changes, because dropping one short piece can leave its other
    // junction dangling as well.
    for (bool changed = true; changed;) {
        changed = false;
        for (Piece& p : pieces) {
            // Pieces of base links are never dropped, and neither are ends at base nodes.
            if (!p.alive || roads[static_cast<std::size_t>(p.road)].oldLink >= 0) continue;
            const bool looseA = degree[static_cast<std::size_t>(p.a)] == 1 && p.a >= baseNodes;
            const bool looseB = degree[static_cast<std::size_t>(p.b)] == 1 && p.b >= baseNodes;
            if (!looseA && !looseB) continue;
            std::vector<NetPoint> line{index.Point(p.a)};
            line.insert(line.end(), p.shape.begin(), p.shape.end());
            line.push_back(index.Point(p.b));
            double len = 0;
            for (std::size_t i = 1; i < line.size(); ++i) len += Metres(line[i - 1], line[i]);
            // Only a dangling piece shorter than 8 metres, with its shape included, is dropped;
            // longer dead ends stay.
            if (len >= kStubMetres) continue;
            p.alive = false;
            --degree[static_cast<std::size_t>(p.a)];
            --degree[static_cast<std::size_t>(p.b)];
            ++rep.droppedStubs;
            changed = true;
        }
    }

    // The new model: base nodes keep their numbers; new nodes follow in order of use.
    NetModel out(base.Grid());
    for (const NetNode& n : base.Nodes()) out.AddNode(n.pt.x, n.pt.y, n.crossName);
    // newId maps NodeIndex numbers to node numbers in the output model; -1 means the junction has
    // no node yet.
    std::vector<int> newId(static_cast<std::size_t>(index.Count()), -1);
    for (int n = 0; n < baseNodes; ++n) newId[static_cast<std::size_t>(n)] = n;
    std::vector<int> linkOfPiece(pieces.size(), -1);
    std::vector<int> linkDegree;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (!p.alive) continue;
        // New junctions get nodes only when a surviving piece uses them, so junctions that
        // belonged only to dropped stubs are left out.
        for (int n : {p.a, p.b})
            if (newId[static_cast<std::size_t>(n)] < 0) {
                const NetPoint q = index.Point(n);
                newId[static_cast<std::size_t>(n)] = out.AddNode(q.x, q.y);
            }
        const Road& road = roads[static_cast<std::size_t>(p.road)];
        if (road.oldLink >= 0) rep.baseLinkPieces = out.Links().size() + 1;
        // linkOfPiece records each piece's link so the turn bans can be moved onto the new links
        // below.
        linkOfPiece[i] = out.AddLink(newId[static_cast<std::size_t>(p.a)],
                                     newId[static_cast<std::size_t>(p.b)], road.type, road.opt, p.shape);
    }
    std::vector<int> deg(out.Nodes().size(), 0);
    for (const NetLink& l : out.Links())
        ++deg[static_cast<std::size_t>(l.a)], ++deg[static_cast<std::size_t>(l.b)];
    for (std::size_t n = 0; n < deg.size(); ++n) {
        rep.maxDegree = std::max<long>(rep.maxDegree, deg[n]);
        // The check covers every node of the output model, including base nodes that gained links
        // at crossings.
        if (deg[n] > 8) {
            const NetPoint q = out.NodePoint(static_cast<int>(n));
            throw std::runtime_error("noded network: " + std::to_string(deg[n]) + " links at " +
                                     std::to_string(q.x) + "," + std::to_string(q.y));
        }
    }
    for (const NetModel::TurnBan& b : base.Bans()) {
        // After the split, a banned turn at a node must refer to the piece of each old link that
        // ends at that node.
        auto pieceAt = [&](int oldLink) {
            for (int pi : piecesOfOld[static_cast<std::size_t>(oldLink)]) {
                const Piece& p = pieces[static_cast<std::size_t>(pi)];
                if (p.alive && (p.a == b.node || p.b == b.node))
                    return linkOfPiece[static_cast<std::size_t>(pi)];
            }
            throw std::runtime_error("noded network: a banned turn lost its link");
        };
        out.BanTurn(b.node, pieceAt(b.from), pieceAt(b.to));
    }
    // A null report is allowed; the counts are then simply discarded.
    if (report) *report = rep;
    return out;
}

} // namespace mkdev
