// The drawing stage's traffic-link layers: the lines the map colours by the traffic state.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

// Runs each traffic link through four steps: sort it into a road class, group it by broadcast
// link, join each group into runs, then split each run into pieces and file them. The layer number
// is both the index into layers and into names, so the two arrays must stay in the same order.
void Stage::TrafficLinks() {
    // Each direction of a road is drawn with its own traffic-broadcast link index.
    const char* names[4] = {"DARC\\DARC_HIGHWAY.MDC", "DARC\\DARC_NATIONAL.MDC", "DARC\\DARC_ETC2.MDC",
                            "DARC\\DARC_ETC4.MDC"};
    std::vector<LayerBuilder> layers;
    for (int i = 0; i < 4; ++i) layers.push_back(BaseLayer(8));
    // The links of one broadcast link, in its travel direction, joined end to end: a record
    // then runs the length of the broadcast link (each record ends in a tail back to its road,
    // which would otherwise stand at every junction along it).
    std::map<std::pair<int, std::uint16_t>, std::vector<std::vector<MapPt>>> runs;
    // Links from index 65535 on are never read.
    for (std::size_t i = 0; i < m_model.Links().size() && i < 0xffff; ++i) {
        const NetLink& l = m_model.Links()[i];
        int layer = -1;
        // Expressways go to layer 0, national roads to 1, provincial roads to 2 and town main
        // roads to 3. Every other road type gets no traffic line.
        if (IsExpressway(l.type))
            layer = 0;
        else if (l.type == RoadType::NationalRoad)
            layer = 1;
        else if (l.type == RoadType::ProvincialRoad)
            layer = 2;
        else if (l.type == RoadType::TownMain)
            layer = 3;
        if (layer < 0) continue;
        for (int dir = 0; dir < 2; ++dir) {
            const std::uint16_t index = dir == 0 ? l.broadcastForward : l.broadcastBackward;
            if (index == 0xFFFF) continue; // no broadcast link in this direction
            // The backward direction is reversed so that every line runs in its travel direction.
            // JoinEndToEnd depends on this to match ends to starts, and TrafficRecord depends on
            // it for right-hand normals.
            std::vector<MapPt> line = LinkLine(m_model, l);
            if (dir == 1) std::reverse(line.begin(), line.end());
            runs[{layer, index}].push_back(std::move(line));
        }
    }
    // The map is walked in key order, so records are filed by layer and then by ascending
    // broadcast index. Pieces keeps each piece within half a base cell, so its offsets from any
    // cell it reaches stay within AddSpread's 16-bit limit.
    for (auto& [key, lines] : runs) {
        for (const std::vector<MapPt>& joined : JoinEndToEnd(lines))
            for (const auto& piece : Pieces(joined, kBaseCell))
                AddTrafficRecord(layers[static_cast<std::size_t>(key.first)], piece, key.second);
    }
    for (int i = 0; i < 4; ++i) Write(names[i], layers[static_cast<std::size_t>(i)]);
}

// Every line must hold at least one point, because front() and back() are read unchecked. Example:
// A (0,0)→(5,0) and B (5,0)→(9,0). No line ends at A's start, so the walk begins there and
// continues into B, giving one line (0,0),(5,0),(9,0).
std::vector<std::vector<MapPt>> Stage::JoinEndToEnd(std::vector<std::vector<MapPt>> lines) {
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::size_t>> startsAt;
    std::set<std::pair<std::int32_t, std::int32_t>> ends;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        startsAt[{lines[k].front().x, lines[k].front().y}].push_back(k);
        ends.insert({lines[k].back().x, lines[k].back().y});
    }
    std::vector<bool> used(lines.size(), false);
    std::vector<std::vector<MapPt>> out;
    auto walk = [&](std::size_t first) {
        std::vector<MapPt> joined;
        for (std::size_t k = first;;) {
            used[k] = true;
            // Each later line's first point repeats the previous line's last point, so it is
            // skipped.
            joined.insert(joined.end(), lines[k].begin() + (joined.empty() ? 0 : 1), lines[k].end());
            auto it = startsAt.find({joined.back().x, joined.back().y});
            if (it == startsAt.end()) break;
            std::size_t next = lines.size();
            // Among the unused lines starting at this point, the last one listed is taken.
            for (std::size_t c : it->second)
                if (!used[c]) next = c;
            if (next == lines.size()) break;
            k = next;
        }
        out.push_back(std::move(joined));
    };
    // From the lines no other line leads into, then whatever is left (a loop).
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (!used[k] && !ends.count({lines[k].front().x, lines[k].front().y})) walk(k);
    // The lines still unused here have starts that all lie on another line's end, which is what a
    // loop looks like. Each loop is walked from its lowest index.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (!used[k]) walk(k);
    return out;
}

// The last tail needs a final segment, so a record needs at least two points.
void Stage::AddTrafficRecord(LayerBuilder& b, const std::vector<MapPt>& pts, std::uint16_t index) {
    if (pts.size() < 2 || pts.size() > 0x7FFF)
        throw std::runtime_error("a traffic link of 2 to 32767 points");
    b.AddSpread(BoxOf(pts), [&](MapPt o) { return TrafficRecord(pts, o, index); });
}

// The record is laid out as: broadcast index, box from the origin, point count, 16-bit offsets,
// one side-offset pair per point, then the tail pair.
ByteSink Stage::TrafficRecord(const std::vector<MapPt>& pts, MapPt o, std::uint16_t index) {
    auto normal = [](MapPt a, MapPt c) {
        const double dx = double(c.x) - a.x, dy = double(c.y) - a.y;
        const double len = std::hypot(dx, dy);
        if (len == 0) return std::pair<int, int>{0, 0};
        // The normal is (dy, −dx) scaled to 125. Example: a segment heading +x by 10 gives (0,
        // −125).
        return std::pair<int, int>{static_cast<int>(std::lround(dy / len * 125)),
                                   static_cast<int>(std::lround(-dx / len * 125))};
    };
    ByteSink s;
    s.U16(index);
    PutBox16(s, BoxOf(pts), o);
    s.U16(static_cast<std::uint32_t>(pts.size()));
    for (const MapPt& p : pts) {
        s.I16(p.x - o.x);
        s.I16(p.y - o.y);
    }
    for (std::size_t k = 0; k < pts.size(); ++k) {
        // Point k takes the segment that ends at it, and point 0 takes the first segment.
        const MapPt a = pts[k == 0 ? 0 : k - 1], c = pts[k == 0 ? 1 : k];
        auto [nx, ny] = normal(a, c);
        // Each value lies within ±125, so it fits a signed byte.
        s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(nx)));
        s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(ny)));
    }
    // The tail pair is the last segment's normal negated, pointing back onto the road.
    auto [nx, ny] = normal(pts[pts.size() - 2], pts.back());
    s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(-nx)));
    s.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(-ny)));
    return s;
}

} // namespace mkdev::drawing
