/*
 * Builds the broadcast road-table file from the road network. Each broadcast id gathers the
 * network links that carry it into one travel-ordered Entry, and entries are grouped into roads by
 * class and number or name. The two directions of each stretch are paired and ordered along the
 * road, and non-expressway roads go to the nearest town. Builder::Run calls these steps in a fixed
 * order, each filling member vectors the next reads, and Write lays out an 88-byte header, 36-byte
 * tree records (groups, roads, districts, sections) and two tables of 60-byte names.
 * WriteTrafficRoadTables stores the bytes as DARC/DLevel1.db under the layout's map data folder.
 */
#include "tools/mkdevice/TrafficRoadTables.h"

#include "platform/base/Text.h"
#include "tools/mkdevice/ByteSink.h"
#include "tools/mkdevice/SearchStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace mkdev {

namespace {

// Metres per unit of a NetPoint's x and y. Every distance and cost below scales each axis by
// these, so 1000 units along x is 276.54 m.
constexpr double kMetresX = 0.27654, kMetresY = 0.30879;
// Sizes in bytes: the header Write emits (40 of title plus 48 of fields), one record from Record,
// and one name slot.
constexpr std::uint32_t kHeaderSize = 88, kRecordSize = 36, kNameSize = 60;
// Set in the direction word of each section in the first half of a road's list, the sections made
// from the pairs' first entries.
constexpr std::uint32_t kDirectionBit = 1u << 16;

// Coordinates are widened to double before subtracting, so large int32 differences cannot
// overflow.
double Metres(NetPoint a, NetPoint b) {
    const double dx = (static_cast<double>(a.x) - b.x) * kMetresX;
    const double dy = (static_cast<double>(a.y) - b.y) * kMetresY;
    return std::sqrt(dx * dx + dy * dy);
}

// The point half way along a polyline.
NetPoint Midpoint(const std::vector<NetPoint>& path) {
    // Works in metres, not raw units, so the half-way point respects the different x and y scales.
    // Example: (0,0) to (100,0) gives total 27.654, left 13.827, t = 0.5 and the point (50,0).
    double total = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i) total += Metres(path[i - 1], path[i]);
    double left = total / 2.0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double step = Metres(path[i - 1], path[i]);
        // The step > 0 test skips zero-length steps, so t never divides by zero. A path with no
        // length falls through to its front point, and an empty path gives a default point.
        if (step >= left && step > 0.0) {
            const double t = left / step;
            return {static_cast<std::int32_t>(std::lround(path[i - 1].x + t * (path[i].x - path[i - 1].x))),
                    static_cast<std::int32_t>(std::lround(path[i - 1].y + t * (path[i].y - path[i - 1].y)))};
        }
        left -= step;
    }
    return path.empty() ? NetPoint{} : path.front();
}

// Throws when the code page 949 form would take 60 bytes or more, so each name slot keeps at least
// one byte spare. Write uses it both to sort names and to store them.
std::string Cp(const std::u16string& text) {
    std::string s = Utf16ToCp949(text);
    if (s.size() >= kNameSize) throw std::runtime_error("road table: name longer than 59 bytes");
    return s;
}

// One broadcast link: one direction of a stretch, its network links in travel order.
struct Entry {
    // Broadcast id; bits 17 to 19 of it give roadClass.
    std::uint32_t id = 0;
    int roadClass = 0;
    std::vector<int> links; // sorted: the stretch, whichever direction
    std::vector<NetPoint> path;
    // Node indices into the model: where the first ordered piece starts and where the last one
    // ends.
    int startNode = -1, endNode = -1;
    // Taken from the first non-tunnel link with a name, else from the first piece's link.
    std::u16string roadName;
    std::uint16_t roadNumber = 0;
};

// Two entries of one road covering one stretch in opposite directions; first is the entry that
// advances along the road's main axis.
struct Pair {
    int first = -1, second = -1; // entries
};

// Entries sharing class and number (or name). district indexes m_districts and stays -1 for
// expressways.
struct Road {
    std::u16string name;
    int roadClass = 0;
    std::vector<int> entries;
    std::vector<Pair> pairs;
    int district = -1;
};

class Builder {
public:
    // Keeps references to the model and the id list, so both must outlive Run.
    Builder(const NetModel& model, const std::vector<std::uint32_t>& ids) : m_model(model), m_ids(ids) {}

    // Each step reads what the previous one filled: entries, roads, pairs, then districts of the
    // remaining roads; Write also fills m_places. Run only appends to the members, so a second
    // call would repeat everything.
    std::vector<std::uint8_t> Run(TrafficRoadSummary& summary) {
        CollectEntries();
        GroupRoads();
        for (Road& road : m_roads) PairSections(road, summary);
        // Roads with no pair are dropped here, before AssignDistricts averages pair midpoints, so
        // that average never divides by zero. Their unpaired entries are already counted in
        // summary.
        m_roads.erase(
            std::remove_if(m_roads.begin(), m_roads.end(), [](const Road& r) { return r.pairs.empty(); }),
            m_roads.end());
        AssignDistricts();
        return Write(summary);
    }

private:
    void CollectEntries() {
        const auto& links = m_model.Links();
        struct Piece {
            int link;
            bool forward;
        };
        // pieces[k] gathers every (link, direction) whose broadcast index is k. Indices at or past
        // the id count are ignored, and one link may appear under two ids, once per direction.
        std::vector<std::vector<Piece>> pieces(m_ids.size());
        for (std::size_t li = 0; li < links.size(); ++li) {
            const NetLink& l = links[li];
            if (l.broadcastForward < pieces.size())
                pieces[l.broadcastForward].push_back({static_cast<int>(li), true});
            if (l.broadcastBackward < pieces.size())
                pieces[l.broadcastBackward].push_back({static_cast<int>(li), false});
        }
        for (std::size_t index = 0; index < m_ids.size(); ++index) {
            auto& list = pieces[index];
            // An id that no link carries gets no Entry, so m_entries indices do not line up with
            // id indices.
            if (list.empty()) continue;
            auto from = [&](const Piece& p) { return p.forward ? links[p.link].a : links[p.link].b; };
            auto to = [&](const Piece& p) { return p.forward ? links[p.link].b : links[p.link].a; };
            // Travel order: from the piece no other piece leads into.
            std::vector<Piece> ordered;
            std::vector<bool> taken(list.size(), false);
            std::size_t start = 0;
            // When every piece is entered by another piece, as in a loop, start stays 0.
            for (std::size_t i = 0; i < list.size(); ++i) {
                bool entered = false;
                for (const Piece& q : list) entered |= to(q) == from(list[i]);
                if (!entered) {
                    start = i;
                    break;
                }
            }
            // Follows pieces end to start; when several untaken pieces start at the current end,
            // the last one in the list wins. Pieces the chain never reached are appended after it
            // in list order, so a broken chain still gives an entry, with a jump in its path.
            for (std::size_t next = start; next < list.size();) {
                taken[next] = true;
                ordered.push_back(list[next]);
                std::size_t found = list.size();
                for (std::size_t j = 0; j < list.size(); ++j)
                    if (!taken[j] && from(list[j]) == to(list[next])) found = j;
                next = found;
            }
            for (std::size_t j = 0; j < list.size(); ++j)
                if (!taken[j]) ordered.push_back(list[j]);

            Entry e;
            e.id = m_ids[index];
            e.roadClass = static_cast<int>((e.id >> 17) & 7);
            e.startNode = from(ordered.front());
            e.endNode = to(ordered.back());
            for (const Piece& p : ordered) {
                const NetLink& l = links[p.link];
                // Each piece adds its from node, its shape (reversed when travelled backward) and
                // its to node. Consecutive equal points, such as a node shared by two pieces, are
                // kept once.
                std::vector<NetPoint> pts{m_model.NodePoint(from(p))};
                std::vector<NetPoint> shape = l.shape;
                if (!p.forward) std::reverse(shape.begin(), shape.end());
                pts.insert(pts.end(), shape.begin(), shape.end());
                pts.push_back(m_model.NodePoint(to(p)));
                for (const NetPoint& q : pts)
                    if (e.path.empty() || !(e.path.back() == q)) e.path.push_back(q);
                e.links.push_back(p.link);
                // A tunnel carries its own name; the road is named by its other links.
                if (e.roadName.empty() && l.type != RoadType::ExpresswayTunnel) {
                    e.roadName = l.opt.name;
                    e.roadNumber = l.opt.roadNumber;
                }
            }
            // Reached only when every link is a tunnel or unnamed; the first piece's name is then
            // used, tunnel or not.
            if (e.roadName.empty()) {
                e.roadName = links[ordered.front().link].opt.name;
                e.roadNumber = links[ordered.front().link].opt.roadNumber;
            }
            // Sorting makes both directions of a two-way stretch give equal vectors, the key
            // PairSections matches on.
            std::sort(e.links.begin(), e.links.end());
            m_entries.push_back(std::move(e));
        }
    }

    // A road: the links of one class with one road number (or, unnumbered, one name).
    void GroupRoads() {
        // The key is (class, "#" plus number) for numbered roads, else (class, name); the value is
        // the road's index in m_roads. A road takes its first entry's name, so numbered entries
        // with differing names merge under that name. Unnamed entries join no road.
        std::map<std::pair<int, std::u16string>, std::size_t> byKey;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            if (e.roadName.empty()) continue;
            const std::u16string key =
                e.roadNumber ? std::u16string(u"#").append(Utf8ToUtf16(std::to_string(e.roadNumber)))
                             : e.roadName;
            auto [it, added] = byKey.try_emplace({e.roadClass, key}, m_roads.size());
            if (added) {
                Road r;
                r.name = e.roadName;
                r.roadClass = e.roadClass;
                m_roads.push_back(std::move(r));
            }
            m_roads[it->second].entries.push_back(static_cast<int>(i));
        }
    }

    // Pairs the two directions of each stretch and orders the pairs along the road.
    void PairSections(Road& road, TrafficRoadSummary& summary) {
        // The bounding box of the road's paths chooses its main axis: x when its width in metres
        // is at least its height.
        std::int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (int ei : road.entries)
            for (const NetPoint& p : m_entries[ei].path) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        const bool alongX =
            (static_cast<double>(maxX) - minX) * kMetresX >= (static_cast<double>(maxY) - minY) * kMetresY;
        // Signed metres from an entry's start node to its end node along the main axis, or along
        // the other axis when that is exactly zero. Positive means the entry runs towards larger
        // coordinates.
        auto advance = [&](int ei) {
            const Entry& e = m_entries[ei];
            const NetPoint a = m_model.NodePoint(e.startNode), b = m_model.NodePoint(e.endNode);
            const double dx = (static_cast<double>(b.x) - a.x) * kMetresX,
                         dy = (static_cast<double>(b.y) - a.y) * kMetresY;
            const double main = alongX ? dx : dy;
            return main != 0.0 ? main : (alongX ? dy : dx);
        };
        // Both directions of a two-way stretch run over the same links.
        std::map<std::vector<int>, std::vector<int>> byLinks;
        for (int ei : road.entries) byLinks[m_entries[ei].links].push_back(ei);
        std::vector<int> forward, backward;
        for (auto& [links, list] : byLinks) {
            // Exactly two entries on the same links are the two directions of one stretch; the one
            // advancing further leads, and a tie goes to the smaller id. Groups of one, or of
            // three or more, are split by sign instead.
            if (list.size() == 2) {
                const bool firstLeads =
                    advance(list[0]) > advance(list[1]) ||
                    (advance(list[0]) == advance(list[1]) && m_entries[list[0]].id < m_entries[list[1]].id);
                road.pairs.push_back(firstLeads ? Pair{list[0], list[1]} : Pair{list[1], list[0]});
                continue;
            }
            // Zero advance counts as forward.
            for (int ei : list) (advance(ei) >= 0 ? forward : backward).push_back(ei);
        }
        // One-way carriageways: each stretch with the stretch of the other carriageway that runs
        // between the same places the other way.
        struct Candidate {
            double cost;
            int f, b;
        };
        std::vector<Candidate> candidates;
        for (int f : forward)
            for (int b : backward) {
                const Entry& ef = m_entries[f];
                const Entry& eb = m_entries[b];
                // Adds the gap from the forward entry's start to the backward entry's end and from
                // its end to the other's start. Gaps of 300 m and 200 m cost 500; only costs under
                // 2000 are kept.
                const double cost = Metres(m_model.NodePoint(ef.startNode), m_model.NodePoint(eb.endNode)) +
                                    Metres(m_model.NodePoint(ef.endNode), m_model.NodePoint(eb.startNode));
                if (cost < 2000.0) candidates.push_back({cost, f, b});
            }
        // Cheapest first, with ids breaking ties, so the matching does not depend on input order.
        std::sort(candidates.begin(), candidates.end(), [&](const Candidate& x, const Candidate& y) {
            if (x.cost != y.cost) return x.cost < y.cost;
            return std::make_pair(m_entries[x.f].id, m_entries[x.b].id) <
                   std::make_pair(m_entries[y.f].id, m_entries[y.b].id);
        });
        std::map<int, bool> paired;
        // Greedy matching: each entry joins at most one pair, the cheapest one whose partner is
        // still free.
        for (const Candidate& c : candidates) {
            if (paired[c.f] || paired[c.b]) continue;
            paired[c.f] = paired[c.b] = true;
            road.pairs.push_back({c.f, c.b});
        }
        // Counts only one-way entries left without a partner; two-way pairs made above never
        // count.
        for (int ei : forward) summary.unpaired += paired[ei] ? 0 : 1;
        for (int ei : backward) summary.unpaired += paired[ei] ? 0 : 1;
        // Pairs are ordered by the main-axis coordinate of their first entry's midpoint,
        // ascending, with ties broken by that entry's id.
        auto position = [&](const Pair& p) {
            const NetPoint m = Midpoint(m_entries[p.first].path);
            return alongX ? m.x : m.y;
        };
        std::sort(road.pairs.begin(), road.pairs.end(), [&](const Pair& x, const Pair& y) {
            if (position(x) != position(y)) return position(x) < position(y);
            return m_entries[x.first].id < m_entries[y.first].id;
        });
    }

    // Roads other than expressways belong to the town nearest to their middle.
    void AssignDistricts() {
        static const std::pair<const char16_t*, const char16_t*> kTowns[] = {{u"시청사거리", u"가람시"},
                                                                             {u"나래중앙사거리", u"나래읍"},
                                                                             {u"다솜중앙사거리", u"다솜읍"},
                                                                             {u"바람중앙사거리", u"바람읍"}};
        // For each listed crossing, the first node carrying that name gives its town's centre.
        // Towns whose crossing no node carries are left out, so district indices follow kTowns
        // order among those found.
        std::vector<NetPoint> centres;
        for (auto [crossing, town] : kTowns)
            for (const NetNode& n : m_model.Nodes())
                if (n.crossName == crossing) {
                    m_districts.push_back(town);
                    centres.push_back(n.pt);
                    break;
                }
        // When no town is found, one catch-all district at a default point takes every road.
        if (m_districts.empty()) {
            m_districts.push_back(u"전체지역");
            centres.push_back({});
        }
        for (Road& road : m_roads) {
            // Class 1 roads keep district -1; Write puts them in the single slot of the first
            // group instead.
            if (road.roadClass == 1) continue;
            // The road's middle is the mean of its pairs' first-entry midpoints, truncated to
            // int32. pairs is never empty here because Run dropped such roads.
            double sx = 0.0, sy = 0.0;
            for (const Pair& p : road.pairs) {
                const NetPoint m = Midpoint(m_entries[p.first].path);
                sx += m.x;
                sy += m.y;
            }
            const NetPoint mid{static_cast<std::int32_t>(sx / road.pairs.size()),
                               static_cast<std::int32_t>(sy / road.pairs.size())};
            double best = -1.0;
            // Nearest centre in metres; on a tie the earlier district keeps the road.
            for (std::size_t d = 0; d < centres.size(); ++d) {
                const double m = Metres(mid, centres[d]);
                if (best < 0.0 || m < best) {
                    best = m;
                    road.district = static_cast<int>(d);
                }
            }
        }
    }

    // The place at a node: its crossing name, else the service area or tunnel it starts, else
    // the crossing with another named road, else the nearest named crossing.
    std::u16string PlaceOf(int node, const std::u16string& road) {
        // road is the entry's road name, so a link of the same road is not reported as a crossing
        // with itself.
        const NetNode& n = m_model.Nodes()[static_cast<std::size_t>(node)];
        if (!n.crossName.empty() && !n.guideNameOnly) return n.crossName;
        // Service areas are tried before tunnels. Each try scans all links touching the node for
        // the first one of that type that has a name.
        for (RoadType kind : {RoadType::ServiceArea, RoadType::ExpresswayTunnel})
            for (const NetLink& l : m_model.Links())
                if ((l.a == node || l.b == node) && l.type == kind && !l.opt.name.empty()) return l.opt.name;
        // A named link of another road, ramps excepted, gives that name with a fixed suffix.
        for (const NetLink& l : m_model.Links())
            if ((l.a == node || l.b == node) && !l.opt.name.empty() && l.opt.name != road &&
                l.type != RoadType::IcRamp && l.type != RoadType::JcRamp)
                return l.opt.name + u"교차로";
        // Last resort: the nearest node with a usable crossing name, or an empty string when there
        // is none.
        double best = -1.0;
        std::u16string name;
        for (const NetNode& other : m_model.Nodes()) {
            if (other.crossName.empty() || other.guideNameOnly) continue;
            const double m = Metres(n.pt, other.pt);
            if (best < 0.0 || m < best) {
                best = m;
                name = other.crossName;
            }
        }
        return name;
    }

    // Each distinct place name gets the next index in first-use order. That index is its slot in
    // the place table written after the road names.
    int PlaceIndex(int node, const std::u16string& road) {
        const std::u16string name = PlaceOf(node, road);
        auto [it, added] = m_placeIndex.try_emplace(name, static_cast<int>(m_places.size()));
        if (added) m_places.push_back(name);
        return it->second;
    }

    // Writes one 36-byte record of fields 4+2+1+1+2+4+4+2+2+2+2+2+4+4 bytes, the second one-byte
    // field always zero.
    static void Record(ByteSink& s, std::uint32_t child, int count, int kind, int name,
                       std::uint32_t direction, std::uint32_t link, int start, int end, int grid, int x,
                       int y, std::uint32_t length, std::uint32_t parent) {
        s.U32(child);
        s.I16(count);
        s.U8(static_cast<std::uint32_t>(kind));
        s.U8(0);
        s.I16(name);
        s.U32(direction);
        s.U32(link);
        s.I16(start);
        s.I16(end);
        s.I16(grid);
        s.I16(x);
        s.I16(y);
        s.U32(length);
        s.U32(parent);
    }

    std::vector<std::uint8_t> Write(TrafficRoadSummary& summary) {
        // The tree: the groups, the districts of each group, the roads of each district.
        static const std::pair<int, const char16_t*> kGroups[] = {
            {1, u"고속도로"}, {3, u"국도"}, {4, u"지방도"}, {5, u"시내도로"}};
        // Roads within a district sort by their code page 949 bytes. Cp can throw here for a long
        // name.
        auto byName = [&](int a, int b) { return Cp(m_roads[a].name) < Cp(m_roads[b].name); };
        // tree[g] holds one road list per non-empty district slot. The first group has a single
        // slot because expressways are not split by district.
        std::vector<std::vector<std::vector<int>>> tree(std::size(kGroups)); // group, district slot, roads
        std::vector<std::vector<int>> groupDistricts(std::size(kGroups));
        for (std::size_t g = 0; g < std::size(kGroups); ++g) {
            const bool expressways = g == 0;
            std::vector<std::vector<int>> perDistrict(expressways ? 1 : m_districts.size());
            // Roads whose class is not in kGroups land in no list and get no record, though their
            // names still go into the name table.
            for (std::size_t r = 0; r < m_roads.size(); ++r)
                if (m_roads[r].roadClass == kGroups[g].first)
                    perDistrict[expressways ? 0 : static_cast<std::size_t>(m_roads[r].district)].push_back(
                        static_cast<int>(r));
            // Empty district slots are skipped; groupDistricts remembers which district each kept
            // slot is, for its name.
            for (std::size_t d = 0; d < perDistrict.size(); ++d) {
                if (perDistrict[d].empty()) continue;
                std::sort(perDistrict[d].begin(), perDistrict[d].end(), byName);
                tree[g].push_back(perDistrict[d]);
                groupDistricts[g].push_back(static_cast<int>(d));
            }
        }

        // Road-name table: groups, districts, roads.
        std::vector<std::u16string> roadNames;
        // Name indices: groups 0 to 3, then districts from districtNames, then every road of
        // m_roads from firstRoadName at its m_roads index. With two towns found, district names
        // are 4 and 5, and road r is name 6 + r.
        for (auto [roadClass, name] : kGroups) roadNames.push_back(name);
        const int districtNames = static_cast<int>(roadNames.size());
        for (const std::u16string& d : m_districts) roadNames.push_back(d);
        const int firstRoadName = static_cast<int>(roadNames.size());
        for (const Road& r : m_roads) roadNames.push_back(r.name);

        // Offsets counted from the end of the header.
        std::vector<int> roadOrder;
        // Only groups after the first have district records, hence g > 0.
        int districtCount = 0;
        for (std::size_t g = 0; g < tree.size(); ++g) {
            if (g > 0) districtCount += static_cast<int>(tree[g].size());
            for (const auto& roads : tree[g]) roadOrder.insert(roadOrder.end(), roads.begin(), roads.end());
        }
        int sectionCount = 0;
        // Each pair gives two sections, one per direction.
        for (int r : roadOrder) sectionCount += 2 * static_cast<int>(m_roads[r].pairs.size());
        // Refuses more than 131,068 sections.
        if (sectionCount > 32767 * 4) throw std::runtime_error("road table: too many sections");
        // Record offsets count from the end of the header: groups at 0, roads after the four group
        // records (144), then districts, sections and road names.
        const std::uint32_t level0At = 0;
        const std::uint32_t roadsAt = level0At + kRecordSize * static_cast<std::uint32_t>(std::size(kGroups));
        const std::uint32_t districtsAt =
            roadsAt + kRecordSize * static_cast<std::uint32_t>(roadOrder.size());
        const std::uint32_t sectionsAt =
            districtsAt + kRecordSize * static_cast<std::uint32_t>(districtCount);
        const std::uint32_t roadNamesAt = sectionsAt + kRecordSize * static_cast<std::uint32_t>(sectionCount);
        std::map<int, std::uint32_t> roadAt, sectionsOf;
        {
            // Precomputes each road's record offset and its first section's offset by walking
            // roadOrder in the same order as the write loop below. If the two walks differ, child
            // and parent offsets point at the wrong records.
            std::uint32_t at = roadsAt, sections = sectionsAt;
            for (int r : roadOrder) {
                roadAt[r] = at;
                sectionsOf[r] = sections;
                at += kRecordSize;
                sections += kRecordSize * 2 * static_cast<std::uint32_t>(m_roads[r].pairs.size());
            }
        }

        ByteSink level0, roads, districts, sections;
        std::uint32_t districtAt = districtsAt;
        int serial = 0;
        for (std::size_t g = 0; g < tree.size(); ++g) {
            const std::uint32_t groupAt = level0At + kRecordSize * static_cast<std::uint32_t>(g);
            // A group with no roads still gets a record, with no child and count 0, so the four
            // group records stay at fixed offsets.
            if (tree[g].empty()) {
                Record(level0, 0, 0, 1, static_cast<int>(g), 0, 0, 0, 0, 0, 0, 0, 0, 0);
                continue;
            }
            if (g == 0) {
                // The expressway group points straight at its first road and counts roads; the
                // other groups point at their first district record and count districts.
                Record(level0, roadAt[tree[0][0].front()], static_cast<int>(tree[0][0].size()), 1, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0);
            } else {
                Record(level0, districtAt, static_cast<int>(tree[g].size()), 1, static_cast<int>(g), 0, 0, 0,
                       0, 0, 0, 0, 0, 0);
            }
            for (std::size_t d = 0; d < tree[g].size(); ++d) {
                const std::vector<int>& list = tree[g][d];
                // Expressways hang from the first group directly (parent offset 0).
                const std::uint32_t parent = g == 0 ? groupAt : districtAt;
                if (g > 0) {
                    Record(districts, roadAt[list.front()], static_cast<int>(list.size()), 1,
                           districtNames + groupDistricts[g][d], 0, 0, 0, 0, 0, 0, 0, 0, groupAt);
                    // Moves on only after parent was taken above, so the roads below name this
                    // district as their parent.
                    districtAt += kRecordSize;
                }
                for (int r : list) {
                    const Road& road = m_roads[static_cast<std::size_t>(r)];
                    const int n = 2 * static_cast<int>(road.pairs.size());
                    // serial numbers roads from 1 in write order and fills the direction word of
                    // the road record.
                    ++serial;
                    Record(roads, sectionsOf[r], n, 1, firstRoadName + r, static_cast<std::uint32_t>(serial),
                           0, 0, 0, 0, 0, 0, 0, parent);
                    // Sections run out along the pairs using first entries, then back using second
                    // entries. With 3 pairs, i = 0 to 5 visits pairs 0,1,2,2,1,0 with directions
                    // 1,2,3 (bit set) and then 3,2,1.
                    for (int i = 0; i < n; ++i) {
                        const int pairIndex = i < n / 2 ? i : n - 1 - i;
                        const Pair& p = road.pairs[static_cast<std::size_t>(pairIndex)];
                        const Entry& e = m_entries[static_cast<std::size_t>(i < n / 2 ? p.first : p.second)];
                        const std::uint32_t direction =
                            static_cast<std::uint32_t>(pairIndex + 1) | (i < n / 2 ? kDirectionBit : 0u);
                        // Grid position of the entry's midpoint, with its offsets raised to at
                        // least 1. These PlaceIndex calls fill m_places, which must be complete
                        // before the place table is written below.
                        const SheetPos pos = SampleSheetPos(Midpoint(e.path));
                        Record(sections, 0, 0, 0, 0, direction, e.id, PlaceIndex(e.startNode, e.roadName),
                               PlaceIndex(e.endNode, e.roadName), pos.code, std::max<int>(pos.dx, 1),
                               std::max<int>(pos.dy, 1), PolylineMetres(e.path), roadAt[r]);
                    }
                }
            }
        }

        // 40-byte title, then group offset and count, 8 zeros, road offset and count, section
        // offset and count, road-name offset, 4 zeros, place-name offset and 4 zeros: 88 bytes.
        // The record offsets here include the header; the two name-table offsets are counted from
        // its end.
        ByteSink file;
        file.Text("VELKO BROADCAST ROAD TABLES", 40);
        file.U32(kHeaderSize + level0At);
        file.U32(static_cast<std::uint32_t>(std::size(kGroups)));
        file.Zeros(8);
        file.U32(kHeaderSize + roadsAt);
        file.U32(static_cast<std::uint32_t>(roadOrder.size()));
        file.U32(kHeaderSize + sectionsAt);
        file.U32(static_cast<std::uint32_t>(sectionCount));
        file.U32(roadNamesAt);
        file.Zeros(4);
        file.U32(roadNamesAt + kNameSize * static_cast<std::uint32_t>(roadNames.size()));
        file.Zeros(4);
        // Parts follow in the order their offsets were computed: groups, roads, districts,
        // sections.
        for (const ByteSink* part : {&level0, &roads, &districts, &sections})
            file.Bytes(part->Data().data(), part->Size());
        for (const std::u16string& name : roadNames) file.Text(Cp(name), kNameSize);
        // Place names follow the road names in PlaceIndex order.
        for (const std::u16string& name : m_places) file.Text(Cp(name), kNameSize);

        // Counts cover written records only, so roads of classes outside kGroups are not counted.
        summary.roads = static_cast<int>(roadOrder.size());
        summary.districts = districtCount;
        summary.sections = sectionCount;
        return file.Data();
    }

    const NetModel& m_model;
    const std::vector<std::uint32_t>& m_ids;
    std::vector<Entry> m_entries;
    std::vector<Road> m_roads;
    std::vector<std::u16string> m_districts;
    std::vector<std::u16string> m_places;
    std::map<std::u16string, int> m_placeIndex;
};

} // namespace

// Builds the file in memory; summary is optional and is filled only when given.
std::vector<std::uint8_t> BuildTrafficRoadTables(const NetModel& model, const std::vector<std::uint32_t>& ids,
                                                 TrafficRoadSummary* summary) {
    TrafficRoadSummary s;
    std::vector<std::uint8_t> bytes = Builder(model, ids).Run(s);
    if (summary) *summary = s;
    return bytes;
}

// Creates the DARC folder when needed and writes DLevel1.db through WriteFileAtomic. Exceptions
// from the build or the write are not caught here.
TrafficRoadSummary WriteTrafficRoadTables(const DeviceLayout& layout, const NetModel& model,
                                          const std::vector<std::uint32_t>& ids) {
    TrafficRoadSummary s;
    const std::vector<std::uint8_t> bytes = BuildTrafficRoadTables(model, ids, &s);
    std::filesystem::create_directories(layout.mapData + "/DARC");
    WriteFileAtomic(layout.mapData + "/DARC/DLevel1.db", bytes);
    return s;
}

} // namespace mkdev
