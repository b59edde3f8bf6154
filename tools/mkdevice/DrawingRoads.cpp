// The drawing stage's road layers, by road class, and their overviews for the wide views.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

namespace {

// A line with its points thinned so that it stays within `tolerance` map units of the original
// (Douglas-Peucker); the ends stay.
std::vector<MapPt> Simplified(const std::vector<MapPt>& line, double tolerance) {
    // With fewer than three points there is nothing between the two ends to drop, so the line is
    // returned unchanged.
    if (line.size() < 3) return line;
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    // An explicit stack of index spans replaces recursion. Each span's two ends are already kept,
    // and only the points strictly between them are examined.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, line.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const double ax = line[a].x, ay = line[a].y, bx = line[b].x, by = line[b].y;
        const double len = std::hypot(bx - ax, by - ay);
        double worst = -1;
        std::size_t at = a;
        for (std::size_t k = a + 1; k < b; ++k) {
            // This is the perpendicular distance from point k to the line through a and b: the
            // cross product divided by the segment length. For a=(0,0), b=(10,0) and k=(5,3) it
            // gives |10·(0−3) − (0−5)·0| / 10 = 3. When a and b coincide, the plain distance to a
            // is used instead, which avoids dividing by zero.
            const double d = len > 0
                                 ? std::abs((bx - ax) * (ay - line[k].y) - (ax - line[k].x) * (by - ay)) / len
                                 : std::hypot(line[k].x - ax, line[k].y - ay);
            if (d > worst) worst = d, at = k;
        }
        // A span is split at its farthest point only when that point lies beyond the tolerance.
        // Otherwise every point inside the span stays unmarked and is dropped.
        if (worst > tolerance) {
            keep[at] = true;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    std::vector<MapPt> out;
    for (std::size_t k = 0; k < line.size(); ++k)
        if (keep[k]) out.push_back(line[k]);
    return out;
}

// The index returned here selects the road layer and must match the order of kRoadLayers and
// kSampleRoadCell used by Roads. Any type not listed goes to the last layer, 6.
int RoadLayerOf(RoadType t) {
    switch (t) {
    case RoadType::Alley:
        return 0;
    case RoadType::TownStreet:
    case RoadType::Roundabout:
        return 1;
    case RoadType::TownMain:
    case RoadType::Overpass:
    case RoadType::Underpass:
        return 2;
    case RoadType::ProvincialRoad:
        return 3;
    case RoadType::NationalRoad:
        return 4;
    case RoadType::JcRamp:
    case RoadType::IcRamp:
    case RoadType::ServiceArea:
        return 5;
    default:
        return 6;
    }
}

} // namespace

std::vector<std::vector<MapPt>> Pieces(const std::vector<MapPt>& line, std::int32_t cell) {
    std::vector<MapPt> dense;
    // Points are inserted so that consecutive points are less than a quarter cell apart. For cell
    // 400 the step is 100, so a 250-unit segment gets parts = 2, at t = 1/3 and 2/3, about 83
    // units apart.
    const double step = cell / 4.0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) {
            const MapPt a = line[i - 1], b = line[i];
            const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            const int parts = static_cast<int>(len / step);
            for (int k = 1; k <= parts; ++k) {
                const double t = double(k) / (parts + 1);
                dense.push_back({static_cast<std::int32_t>(std::lround(a.x + (b.x - a.x) * t)),
                                 static_cast<std::int32_t>(std::lround(a.y + (b.y - a.y) * t))});
            }
        }
        dense.push_back(line[i]);
    }
    std::vector<std::vector<MapPt>> out;
    std::vector<MapPt> cur;
    Box box;
    for (const MapPt& p : dense) {
        Box grown = box;
        grown.Add(p);
        // A piece is closed once adding p would stretch its bounding box beyond half a cell in
        // either axis. The next piece starts from the previous piece's last point, so neighbouring
        // pieces share an end and the drawn line has no gap.
        if (!cur.empty() && (grown.maxX - grown.minX > cell / 2 || grown.maxY - grown.minY > cell / 2)) {
            // A piece of a single point draws nothing and is not emitted.
            if (cur.size() >= 2) out.push_back(cur);
            const MapPt last = cur.back();
            cur = {last};
            box = Box();
            box.Add(last);
            box.Add(p);
        } else {
            box = grown;
        }
        cur.push_back(p);
    }
    if (cur.size() >= 2) out.push_back(cur);
    return out;
}

bool IsExpressway(RoadType t) {
    return t == RoadType::Expressway || t == RoadType::ExpresswayTunnel;
}

bool IsTownRoad(RoadType t) {
    return t == RoadType::TownStreet || t == RoadType::TownMain || t == RoadType::Alley ||
           t == RoadType::Overpass || t == RoadType::Underpass;
}

// The link's full polyline runs from node a, through its shape points, to node b, in stored order.
std::vector<MapPt> LinkLine(const NetModel& m, const NetLink& l) {
    std::vector<MapPt> pts;
    pts.push_back(ToMap(m.NodePoint(l.a)));
    for (const NetPoint& p : l.shape) pts.push_back(ToMap(p));
    pts.push_back(ToMap(m.NodePoint(l.b)));
    return pts;
}

// Links of the given layer are chained into longer strokes. Two links join only at a node where
// exactly they two, within this layer, meet, and only when their names are equal. Each link ends
// up in exactly one stroke.
std::vector<std::vector<MapPt>> Stage::Strokes(int layer) const {
    const auto& links = m_model.Links();
    std::vector<int> mine;
    std::map<int, std::vector<int>> at;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (RoadLayerOf(links[i].type) != layer) continue;
        mine.push_back(static_cast<int>(i));
        at[links[i].a].push_back(static_cast<int>(i));
        at[links[i].b].push_back(static_cast<int>(i));
    }
    auto next = [&](int node, int from) {
        const auto& list = at[node];
        // A node with one link, or with three or more links of this layer, is a dead end or a
        // junction, so the stroke stops there.
        if (list.size() != 2) return -1;
        const int other = list[0] == from ? list[1] : list[0];
        if (links[static_cast<std::size_t>(other)].opt.name != links[static_cast<std::size_t>(from)].opt.name)
            return -1;
        return other;
    };
    std::vector<bool> used(links.size(), false);
    std::vector<std::vector<MapPt>> out;
    for (int start : mine) {
        if (used[static_cast<std::size_t>(start)]) continue;
        // Back to the stroke's first link, then forward.
        int li = start, node = links[static_cast<std::size_t>(start)].a;
        // The walk back is bounded by the link count. It also stops on reaching the start link
        // again, so a closed ring of links cannot loop forever.
        for (std::size_t guard = 0; guard < links.size(); ++guard) {
            const int prev = next(node, li);
            if (prev < 0 || prev == start || used[static_cast<std::size_t>(prev)]) break;
            const NetLink& p = links[static_cast<std::size_t>(prev)];
            node = p.a == node ? p.b : p.a;
            li = prev;
        }
        // li is the first link; node is its far end from the stroke's direction.
        std::vector<MapPt> line;
        // `from` is the node at which the stroke enters its first link. Each later link is entered
        // at the node shared with the previous one.
        int cur = li, from = node;
        while (cur >= 0 && !used[static_cast<std::size_t>(cur)]) {
            used[static_cast<std::size_t>(cur)] = true;
            const NetLink& l = links[static_cast<std::size_t>(cur)];
            std::vector<MapPt> pts = LinkLine(m_model, l);
            // A link stored in the opposite direction to the walk is reversed, so the stroke's
            // points run in one direction.
            if (l.a != from) std::reverse(pts.begin(), pts.end());
            // Every link after the first skips its first point, because that point is the node
            // already appended as the previous link's last point.
            line.insert(line.end(), pts.begin() + (line.empty() ? 0 : 1), pts.end());
            from = l.a == from ? l.b : l.a;
            cur = next(from, cur);
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> Stage::Roads() {
    std::vector<LayerBuilder> layers;
    for (std::size_t i = 0; i < std::size(kRoadLayers); ++i)
        layers.push_back(SizedLayer(kRoadLayers[i].kind, kSampleRoadCell[i]));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::vector<std::vector<MapPt>> strokes = Strokes(static_cast<int>(i));
        // Strokes are cut into pieces sized to this layer's cell, so each piece spans at most half
        // a cell.
        const std::int32_t cell = m_sample ? kSampleRoadCell[i] : kBaseCell;
        for (const std::vector<MapPt>& stroke : strokes)
            for (const auto& piece : Pieces(stroke, cell)) AddPoly(layers[i], piece);
        // The sample's overview of the bigger roads for the wide views: the same roads with
        // their bends smoothed to within 40 m, in big cells.
        if (m_sample && kOverviewOf[i] >= 0) {
            // The overview uses a fixed 16000-unit cell and reuses the same strokes. They are
            // simplified first, then cut at that coarser cell size.
            LayerBuilder overview = SizedLayer(kRoadLayers[i].kind, 16000);
            for (const std::vector<MapPt>& stroke : strokes)
                for (const auto& piece : Pieces(Simplified(stroke, 40), 16000)) AddPoly(overview, piece);
            // The overview is written straight away. A negative kOverviewOf entry means the layer
            // has none.
            Write(kOverviewLayers[kOverviewOf[i]].name, overview);
        }
    }
    std::vector<std::string> names;
    // In sample mode the returned names list every overview layer first, then the road layers in
    // layer order.
    if (m_sample)
        for (const RoadLayer& o : kOverviewLayers) names.push_back(o.name);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Write(kRoadLayers[i].name, layers[i]);
        names.push_back(kRoadLayers[i].name);
    }
    return names;
}

} // namespace mkdev::drawing
