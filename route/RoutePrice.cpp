// The price of a found route under one cost profile: every link after the start link (and the
// start link itself when the route turned back on it), at the cost the search gives a link (its
// length, road class and the turn onto it), with the profile of the straight-line distance from
// the start to the goal. Routes through waypoints search each leg with the profile of that leg's
// own length; priced this way they compare with the route found from start to goal directly.
#include "route/RoutePlan.h"

namespace {

// A link driven one way: dir 0 from its first end node to its second.
struct Way {
    int map, link, dir;
};

} // namespace

double CRoutePlan::PricePath(const std::vector<PathItem>& path, float D) {
    RouteSearchState costs = m_state;
    costs.SetGuideCacheByte(nullptr);
    costs.SetUpLeg(D);
    auto wayOf = [&](const PathItem& it, Way& w) {
        std::uint8_t link[mrformat::kLinkSize];
        if (m_reader.ReadLink(link, it.mapId, it.linkId) != 1) return false;
        // Side 0 items name the node where the link is left, side 1 items the node where it is
        // entered.
        const int node = it.side == 0 ? mrformat::LinkEndNode(link) : mrformat::LinkStartNode(link);
        w = Way{it.mapId, it.linkId, node == it.nodeId ? 0 : 1};
        return true;
    };
    // The cost of driving `cur` after `prev`, with the turn at the node where `prev` is left: a
    // guide code at a crossing with a guide table, 120 turning back at a dead end, none elsewhere.
    auto step = [&](const Way& prev, const Way& cur) -> double {
        std::uint8_t link[mrformat::kLinkSize], prevLink[mrformat::kLinkSize], node[mrformat::kNodeSize];
        if (m_reader.ReadLink(link, cur.map, cur.link) != 1 ||
            m_reader.ReadLink(prevLink, prev.map, prev.link) != 1)
            return -1.0;
        int guide = -1;
        const int at = prev.dir == 0 ? mrformat::LinkEndNode(prevLink) : mrformat::LinkStartNode(prevLink);
        if (prev.map == cur.map && m_reader.ReadNode(node, prev.map, at) == 1 &&
            !mrformat::IsPassThrough(mrformat::U32(node + 4))) {
            MRCrossNode cross;
            if (m_reader.ReadCrossNode(cross, prev.map, mrformat::U32(node + 4)) == 1) {
                const int n = cross.count;
                int entry = -1, exit = -1;
                for (int i = 0; i < n && i < 8; ++i) {
                    if (cross.links[i] == prev.link) entry = i;
                    if (cross.links[i] == cur.link) exit = i;
                }
                if (n == 1) {
                    guide = 120;
                } else if (entry >= 0 && exit >= 0 && cross.guideOffset != mrformat::kNoGuideTable) {
                    std::uint8_t matrix[64];
                    if (m_reader.ReadGuideCode(matrix, sizeof matrix, prev.map, n, cross) == 1 &&
                        matrix[entry * n + exit] != 0xFF)
                        guide = matrix[entry * n + exit];
                }
            }
        }
        return costs.LinkCost(link, cur.dir == 0 ? SearchDir::AtFirstEnd : SearchDir::AtSecondEnd, guide);
    };
    double total = 0.0;
    Way prev{};
    if (path.empty() || !wayOf(path[0], prev)) return -1.0;
    // The start is tied to one end of its link. A route that leaves the link by the other end
    // turned back at the tied end along the whole link (the leg path then starts on the link the
    // other way, without the item that reached the tied end): the search paid for that turn and
    // the link, and so does the price.
    const LinkPos& start = m_points.Start();
    if (path[0].side == 0 && path[0].mapId == start.mapId && path[0].linkId == start.linkId &&
        path[0].nodeId != start.nodeId) {
        const double back = step(Way{prev.map, prev.link, 1 - prev.dir}, prev);
        if (back < 0.0) return -1.0;
        total += back;
    }
    for (std::size_t k = 1; k < path.size(); ++k) {
        Way cur{};
        if (!wayOf(path[k], cur)) return -1.0;
        const double c = step(prev, cur);
        if (c < 0.0) return -1.0;
        total += c;
        prev = cur;
    }
    return total;
}
