/*
 * Builds a road network in memory and writes it as a set of binary files split into rectangular
 * sheets of a fixed grid. Callers add nodes and links, which are nudged off the grid lines, and
 * may ban turns or drop links with KeepLinks. Write then cuts every link in place at sheet borders
 * through CutAtBorders, so it changes the model. It gives each piece to one sheet, orders links
 * and nodes within a sheet by road level, and fills per-file byte buffers with link, vertex, node,
 * junction, guide, boundary and name records. A management buffer gathers each sheet's neighbours,
 * origin, offsets and per-level counts, and every buffer is then written to its own file.
 */
#include "tools/mkdevice/NetworkModel.h"

#include "tools/mkdevice/ByteSink.h"

#include "platform/base/Text.h"
#include "platform/files/WholeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <tuple>

namespace mkdev {

namespace {

// Metres per coordinate unit along x and y, used by Bearing and PolylineMetres; the x figure is
// also written into every map record as 27654.
constexpr double kMetresX = 0.27654;
constexpr double kMetresY = 0.30879;
// Neighbour slot value in a map record when no sheet exists in that direction.
constexpr std::uint16_t kNoMap = 65535;

// Integer division rounding toward negative infinity, where C++ truncates toward zero, so points
// below the grid origin fall in negative columns or rows. For example, FloorDiv(-7, 4) starts at q
// = -1; the remainder -3 is nonzero and the signs differ, so q becomes -2. b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Column and row of a sheet. The defaulted comparison orders by col, then row, so a std::map keyed
// by Cell walks the sheets column by column, and Write numbers them in that order.
struct Cell {
    int col = 0, row = 0;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

int Sign(std::int64_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Bearing in degrees clockwise from north, the metric scale applied.
double Bearing(NetPoint from, NetPoint to) {
    // Scaling both axes before atan2 keeps the angle true in metres. atan2(dx, dy) gives 0 for a
    // pure +y step and 90 for a pure +x step.
    double dx = (to.x - from.x) * kMetresX;
    double dy = (to.y - from.y) * kMetresY;
    double deg = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
    // Results in (-180, 0) are shifted into [0, 360).
    return deg < 0 ? deg + 360.0 : deg;
}

// Signed change of heading from arrival to departure, wrapped into (-180, 180] and rounded, so
// positive means clockwise. For example, arriving at 350 and departing at 20 gives d = -330, then
// +360 = 30, a turn of 30.
int TurnAngle(double arrive, double depart) {
    double d = depart - arrive;
    while (d > 180.0) d -= 360.0;
    while (d <= -180.0) d += 360.0;
    return static_cast<int>(std::lround(d));
}

// The order of the tests decides the code. A U-turn comes first, then roundabout entry, then
// silence while inside a roundabout, then expressway exits and entries by ramp group, where under
// 20 degrees counts as straight. Expressway branches come next, and then plain turns beyond 45
// degrees. Branches and plain turns are coded only where more than two links meet. For example, an
// ordinary road at a three-link node with turn 60 gives kGuideTurnRight; with turn 30 it gives
// kGuideNone.
std::uint8_t GuideCodeFor(RoadType in, RoadType out, int turn, int linkCount, bool sameLink) {
    if (sameLink) return kGuideUTurn;
    bool inRing = in == RoadType::Roundabout, outRing = out == RoadType::Roundabout;
    if (!inRing && outRing) return kGuideRoundaboutEntry;
    if (inRing) return kGuideNone;
    const RoadAttributes& a = Attributes(in);
    const RoadAttributes& b = Attributes(out);
    int mag = std::abs(turn);
    if (a.expresswayGroup && b.rampGroup)
        return mag < 20 ? kGuideExitStraight : (turn > 0 ? kGuideExitRight : kGuideExitLeft);
    if (a.rampGroup && b.expresswayGroup)
        return mag < 20 ? kGuideEnterStraight : (turn > 0 ? kGuideEnterRight : kGuideEnterLeft);
    if (a.expresswayGroup && b.expresswayGroup) {
        if (linkCount <= 2) return kGuideNone;
        return mag < 20 ? kGuideFollowRoad : (turn > 0 ? kGuideBranchRight : kGuideBranchLeft);
    }
    if (linkCount <= 2) return kGuideNone;
    if (turn > 45) return kGuideTurnRight;
    if (turn < -45) return kGuideTurnLeft;
    return kGuideNone;
}

// Names are checked against their byte limits after this conversion, so the limits count CP949
// bytes, not characters.
std::string Cp949(const std::u16string& text) {
    return Utf16ToCp949(text);
}

// The attribute word written for a link: the road type's own, with the link's overrides.
std::uint16_t LinkAttributes(const NetLink& l) {
    // The word's bits 0-1 hold the one-way code, bits 2-4 the link type and bits 5-7 the facility
    // kind. A negative override keeps the road type's value. For example, linkType 5 on word
    // 0x0003 gives (0x0003 & ~0x1C) | (5 << 2) = 0x17.
    std::uint16_t attributes = AttributeWord(l.type, l.opt.oneWay);
    if (l.opt.linkType >= 0)
        attributes = static_cast<std::uint16_t>((attributes & ~(7u << 2)) | ((l.opt.linkType & 7) << 2));
    if (l.opt.facilityKind >= 0)
        attributes = static_cast<std::uint16_t>((attributes & ~(7u << 5)) | ((l.opt.facilityKind & 7) << 5));
    return attributes;
}

// Whether a car may drive the link away from node (toward = false) or towards it: not closed,
// not unroutable, and the one-way code allows that direction.
bool Drivable(const NetLink& l, int node, bool toward) {
    const std::uint16_t attributes = LinkAttributes(l);
    const int oneWay = attributes & 3, kind = (attributes >> 5) & 7;
    if (oneWay == 3 || kind == 7) return false;
    // Travel runs from a to b when the link leaves its a end or arrives at its b end. One-way code
    // 2 then bars the a-to-b direction and code 1 bars b-to-a.
    const bool firstToSecond = (l.a == node) != toward;
    return firstToSecond ? oneWay != 2 : oneWay != 1;
}

} // namespace

// Adds the straight segment lengths in metres, rounds up to whole metres and returns at least 1,
// so fewer than two points also give 1. For example, one segment of 10 x units gives 2.7654, which
// becomes 3.
std::uint32_t PolylineMetres(const std::vector<NetPoint>& points) {
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        double dx = std::abs(static_cast<double>(points[i].x) - points[i - 1].x) * kMetresX;
        double dy = std::abs(static_cast<double>(points[i].y) - points[i - 1].y) * kMetresY;
        sum += std::sqrt(dx * dx + dy * dy);
    }
    double up = std::ceil(sum);
    if (up < 1.0) up = 1.0;
    return static_cast<std::uint32_t>(up);
}

void WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The files' one writer; a device is written again by building it again, so its files are not
    // flushed to the disk one by one.
    WholeFileWriter writer(path, WholeFileWriter::Mode::kReplace, ".tmp");
    writer.SetFlushToDisk(false);
    // Open, Write and Commit run in order and stop at the first that fails, and that failure
    // throws with the writer's message.
    if (!(writer.Open() && writer.Write(bytes.data(), bytes.size()) && writer.Commit()))
        throw std::runtime_error(writer.Message());
}

// Moves a point one unit in +x or +y when it lies exactly on a vertical or horizontal sheet
// border. After this, only CutAtBorders places points on borders, and every ordinary node lies
// strictly inside one sheet. C++ % gives 0 for exact multiples on either side of the origin, so
// the test holds for negative offsets too.
NetPoint NetModel::OffGrid(NetPoint p) const {
    if ((static_cast<std::int64_t>(p.x) - m_grid.x0) % m_grid.width == 0) ++p.x;
    if ((static_cast<std::int64_t>(p.y) - m_grid.y0) % m_grid.height == 0) ++p.y;
    return p;
}

// Returns the new node's index; crossName becomes the junction's name record in Write.
int NetModel::AddNode(std::int32_t x, std::int32_t y, std::u16string crossName) {
    NetNode n;
    n.pt = OffGrid({x, y});
    n.crossName = std::move(crossName);
    m_nodes.push_back(std::move(n));
    return static_cast<int>(m_nodes.size()) - 1;
}

// Throws for end nodes out of range or for a self-loop. order keeps the insertion position, which
// every cut piece copies and KeepLinks carries along. In each sheet it breaks ties between links
// of the same level. The returned index is the id that BanTurn takes.
int NetModel::AddLink(int a, int b, RoadType type, LinkOptions opt, std::vector<NetPoint> shape) {
    if (a < 0 || b < 0 || a >= static_cast<int>(m_nodes.size()) || b >= static_cast<int>(m_nodes.size()) ||
        a == b)
        throw std::runtime_error("link with invalid end nodes");
    NetLink l;
    l.a = a;
    l.b = b;
    l.type = type;
    l.opt = std::move(opt);
    for (NetPoint& p : shape) p = OffGrid(p);
    l.shape = std::move(shape);
    l.order = static_cast<int>(m_links.size());
    m_links.push_back(std::move(l));
    return static_cast<int>(m_links.size()) - 1;
}

void NetModel::BanTurn(int node, int from, int to) {
    // Stored unchecked. KeepLinks later reads the link ids with at(), and Write's pieceAt requires
    // each link to end at the node.
    m_bans.push_back({node, from, to});
}

// Compacts m_links in their old order, and links past the end of keep are kept. newId maps an old
// index to its new one, or -1 when the link is dropped. Bans naming a dropped link are removed and
// the others are renumbered. Nodes are left untouched; a node left without links belongs to no
// sheet.
void NetModel::KeepLinks(const std::vector<bool>& keep) {
    std::vector<int> newId(m_links.size(), -1);
    std::vector<NetLink> links;
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (i < keep.size() && !keep[i]) continue;
        newId[i] = static_cast<int>(links.size());
        links.push_back(std::move(m_links[i]));
    }
    m_links = std::move(links);
    std::vector<TurnBan> bans;
    for (const TurnBan& b : m_bans) {
        const int from = newId.at(static_cast<std::size_t>(b.from)),
                  to = newId.at(static_cast<std::size_t>(b.to));
        if (from >= 0 && to >= 0) bans.push_back({b.node, from, to});
    }
    m_bans = std::move(bans);
}

// Cuts every link where it crosses a sheet border; the cut points become border nodes.
// pieces[i] lists the links that link i became, in order from its first node to its second.
void NetModel::CutAtBorders(std::vector<std::vector<int>>& pieces) {
    const std::int64_t x0 = m_grid.x0, y0 = m_grid.y0, w = m_grid.width, h = m_grid.height;
    // Floating floor, because sub-segment midpoints can fall on half units.
    auto cellOf = [&](double mx, double my) {
        return Cell{static_cast<int>(std::floor((mx - x0) / w)), static_cast<int>(std::floor((my - y0) / h))};
    };
    // Only links present at entry are cut; pieces appended below are not visited again.
    const std::size_t original = m_links.size();
    pieces.assign(original, {});
    for (std::size_t li = 0; li < original; ++li) {
        std::vector<NetPoint> poly;
        poly.push_back(m_nodes[m_links[li].a].pt);
        for (const NetPoint& p : m_links[li].shape) poly.push_back(p);
        poly.push_back(m_nodes[m_links[li].b].pt);

        // Expand with the grid crossings of every segment.
        std::vector<NetPoint> pts{poly.front()};
        // Each segment collects its crossings with vertical lines x = x0 + k*w and horizontal
        // lines y = y0 + k*h, each tagged with its fraction t along the segment.
        for (std::size_t s = 1; s < poly.size(); ++s) {
            NetPoint p = poly[s - 1], q = poly[s];
            std::int64_t dx = static_cast<std::int64_t>(q.x) - p.x, dy = static_cast<std::int64_t>(q.y) - p.y;
            std::vector<std::pair<double, NetPoint>> cross;
            if (dx != 0) {
                std::int64_t lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
                // Only lines strictly between the endpoints count. For example, x0 = 0, w = 100
                // and x from 50 to 250 give k = FloorDiv(50, 100) + 1 = 1, so the lines are 100
                // and 200, at t = 0.25 and 0.75; the line at 300 is not below 250.
                for (std::int64_t k = FloorDiv(lo - x0, w) + 1; x0 + k * w < hi; ++k) {
                    std::int64_t gx = x0 + k * w;
                    if (gx <= lo) continue;
                    double t = static_cast<double>(gx - p.x) / static_cast<double>(dx);
                    // The other coordinate is rounded to the nearest unit, so a crossing can land
                    // on both lines or on the previous point.
                    auto y = static_cast<std::int32_t>(std::llround(p.y + t * dy));
                    cross.push_back({t, {static_cast<std::int32_t>(gx), y}});
                }
            }
            if (dy != 0) {
                std::int64_t lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
                for (std::int64_t k = FloorDiv(lo - y0, h) + 1; y0 + k * h < hi; ++k) {
                    std::int64_t gy = y0 + k * h;
                    if (gy <= lo) continue;
                    double t = static_cast<double>(gy - p.y) / static_cast<double>(dy);
                    auto x = static_cast<std::int32_t>(std::llround(p.x + t * dx));
                    cross.push_back({t, {x, static_cast<std::int32_t>(gy)}});
                }
            }
            // Sorting by t visits crossings in travel order, and for equal t the stable sort keeps
            // x crossings ahead of y crossings.
            std::stable_sort(cross.begin(), cross.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            for (auto& [t, c] : cross) {
                bool onX = (c.x - x0) % w == 0, onY = (c.y - y0) % h == 0;
                if (onX && onY && dx != 0 && dy != 0) {
                    // Through a sheet corner: pass beside it, one unit off, through the two
                    // sheets that share the corner's sides, so every cut joins edge neighbours.
                    NetPoint first{c.x, static_cast<std::int32_t>(c.y - Sign(dy))};
                    NetPoint second{static_cast<std::int32_t>(c.x + Sign(dx)), c.y};
                    for (NetPoint n : {first, second})
                        if (!(n == pts.back())) pts.push_back(n);
                    continue;
                }
                // Drops a crossing that coincides with the point already added.
                if (c == pts.back()) continue;
                pts.push_back(c);
            }
            if (!(q == pts.back())) pts.push_back(q);
        }
        // Sheet of every sub-segment, by its midpoint.
        std::vector<Cell> cells;
        // Interior points lie on borders, so the midpoint of each sub-segment decides its sheet.
        for (std::size_t i = 1; i < pts.size(); ++i)
            cells.push_back(cellOf((pts[i - 1].x + static_cast<double>(pts[i].x)) / 2.0,
                                   (pts[i - 1].y + static_cast<double>(pts[i].y)) / 2.0));
        // Every point of the link coincided.
        if (cells.empty()) throw std::runtime_error("link of zero length");

        // Split where the sheet changes.
        int startNode = m_links[li].a;
        std::size_t startIdx = 0;
        NetLink proto = m_links[li];
        bool first = true;
        for (std::size_t i = 1; i <= cells.size(); ++i) {
            bool end = i == cells.size();
            // Extends the current piece while consecutive sub-segments stay in one sheet.
            if (!end && cells[i] == cells[i - 1]) continue;
            int endNode;
            if (end) {
                endNode = proto.b;
            } else {
                Cell a = cells[i - 1], b = cells[i];
                // Consecutive sheets must share an edge, with a column and row distance of exactly
                // 1.
                if (std::abs(a.col - b.col) + std::abs(a.row - b.row) != 1)
                    throw std::runtime_error("link crosses a sheet corner");
                NetNode border;
                // The border node sits at the shared point pts[i]. The piece's shape takes only
                // the points strictly between its two end nodes.
                border.pt = pts[i];
                border.border = true;
                m_nodes.push_back(border);
                endNode = static_cast<int>(m_nodes.size()) - 1;
            }
            NetLink piece = proto;
            piece.a = startNode;
            piece.b = endNode;
            piece.shape.assign(pts.begin() + static_cast<std::ptrdiff_t>(startIdx) + 1,
                               pts.begin() + static_cast<std::ptrdiff_t>(i));
            // A facility stays with the piece at its place: an exit (codes 2-4) with the piece that
            // ends where the link ends, a junction direction (code 1) with the piece that leaves it.
            if (proto.opt.facilityCode != kFacilityNone &&
                !(proto.opt.facilityCode == kFacilityJunctionDirection ? first : end)) {
                piece.opt.facilityCode = kFacilityNone;
                piece.opt.facilityValue = 0;
            }
            if (first) {
                // The first piece reuses slot li, so the original link id still names a piece, the
                // one at the link's a end; later pieces are appended.
                m_links[li] = piece;
                pieces[li].push_back(static_cast<int>(li));
                first = false;
            } else {
                m_links.push_back(piece);
                pieces[li].push_back(static_cast<int>(m_links.size()) - 1);
            }
            startNode = endNode;
            startIdx = i;
        }
    }
}

// Every check below throws std::runtime_error before the first file is written, and the eleven
// files go into mrDataDir only at the end.
NetworkSummary NetModel::Write(const std::string& mrDataDir, const BuildLimits& limits) {
    std::vector<std::vector<int>> pieces;
    CutAtBorders(pieces);

    const std::int64_t x0 = m_grid.x0, y0 = m_grid.y0, w = m_grid.width, h = m_grid.height;
    auto cellOfPoint = [&](NetPoint p) {
        // Integer sheet lookup for nodes. Ordinary nodes never lie on a border, so this cannot
        // disagree with the midpoint rule by choosing a side.
        return Cell{static_cast<int>(FloorDiv(p.x - x0, w)), static_cast<int>(FloorDiv(p.y - y0, h))};
    };
    auto polyline = [&](const NetLink& l) {
        std::vector<NetPoint> poly{m_nodes[l.a].pt};
        poly.insert(poly.end(), l.shape.begin(), l.shape.end());
        poly.push_back(m_nodes[l.b].pt);
        return poly;
    };
    auto levelOf = [&](const NetLink& l) {
        // The link's roadKind override, else its type's, mapped to a level. The per-level arrays
        // below have four slots, 0 to 3.
        return LevelOfRoadKind(l.opt.roadKind >= 0 ? l.opt.roadKind : Attributes(l.type).roadKind);
    };

    // Sheet of each link: that of its first sub-segment's midpoint.
    std::vector<Cell> linkCell(m_links.size());
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        auto poly = polyline(m_links[i]);
        // After cutting, every sub-segment of a piece lies in one sheet, so its first midpoint
        // gives that sheet.
        linkCell[i] =
            Cell{static_cast<int>(std::floor(((poly[0].x + static_cast<double>(poly[1].x)) / 2.0 - x0) / w)),
                 static_cast<int>(std::floor(((poly[0].y + static_cast<double>(poly[1].y)) / 2.0 - y0) / h))};
    }
    std::vector<std::vector<int>> nodeLinks(m_nodes.size());
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        nodeLinks[m_links[i].a].push_back(static_cast<int>(i));
        nodeLinks[m_links[i].b].push_back(static_cast<int>(i));
    }
    // A border node must join exactly two pieces in different sheets. An ordinary node must lie in
    // the sheet of every link touching it and have at most maxLinksPerNode links. Nodes with no
    // links are skipped.
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
        if (nodeLinks[n].empty()) continue;
        if (m_nodes[n].border) {
            if (nodeLinks[n].size() != 2 || linkCell[nodeLinks[n][0]] == linkCell[nodeLinks[n][1]])
                throw std::runtime_error("border node without two links in two sheets");
        } else {
            Cell c = cellOfPoint(m_nodes[n].pt);
            for (int l : nodeLinks[n])
                if (!(linkCell[l] == c))
                    throw std::runtime_error("a link leaves its sheet without a border node");
            if (static_cast<int>(nodeLinks[n].size()) > limits.maxLinksPerNode)
                throw std::runtime_error("more than 8 links at a node");
        }
    }

    // Sheets, numbered column by column from the west, south to north within a column.
    std::map<Cell, int> sheetIndex;
    // One entry per distinct cell. The map's Cell order then gives the sheet numbers assigned
    // next.
    for (const Cell& c : linkCell) sheetIndex.emplace(c, 0);
    if (static_cast<int>(sheetIndex.size()) > limits.maxMaps) throw std::runtime_error("too many sheets");
    {
        int id = 0;
        for (auto& [cell, idx] : sheetIndex) idx = id++;
    }
    const int mapCount = static_cast<int>(sheetIndex.size());
    struct Sheet {
        Cell cell;
        std::vector<int> links; // global link ids, local order
        std::vector<int> nodes; // global node ids, local order
        // These map global link and node ids to their positions in links and nodes, which are the
        // local ids written to the files.
        std::map<int, int> localLink, localNode;
    };
    std::vector<Sheet> sheets(mapCount);
    for (auto& [cell, idx] : sheetIndex) sheets[idx].cell = cell;
    for (std::size_t i = 0; i < m_links.size(); ++i)
        sheets[sheetIndex[linkCell[i]]].links.push_back(static_cast<int>(i));
    for (Sheet& s : sheets) {
        // Orders links by level, then insertion order, then global id. Pieces of one cut link
        // share an order, so their id decides between them.
        std::stable_sort(s.links.begin(), s.links.end(), [&](int a, int b) {
            return std::tuple(levelOf(m_links[a]), m_links[a].order, a) <
                   std::tuple(levelOf(m_links[b]), m_links[b].order, b);
        });
        if (static_cast<int>(s.links.size()) > limits.maxLinksPerMap)
            throw std::runtime_error("more than " + std::to_string(limits.maxLinksPerMap) +
                                     " links in the sheet at column " + std::to_string(s.cell.col) +
                                     ", row " + std::to_string(s.cell.row) + ": " +
                                     std::to_string(s.links.size()));
        for (std::size_t i = 0; i < s.links.size(); ++i) s.localLink[s.links[i]] = static_cast<int>(i);
        // A node's level in this sheet is the lowest level of its links there. A border node is
        // listed in both of its sheets, with a separate local id in each.
        std::map<int, int> nodeLevel;
        for (int l : s.links)
            for (int n : {m_links[l].a, m_links[l].b}) {
                auto it = nodeLevel.find(n);
                int lv = levelOf(m_links[l]);
                if (it == nodeLevel.end())
                    nodeLevel[n] = lv;
                else
                    it->second = std::min(it->second, lv);
            }
        for (auto& [n, lv] : nodeLevel) s.nodes.push_back(n);
        // Nodes are sorted by level, then global id, so each level's nodes form one run.
        std::stable_sort(s.nodes.begin(), s.nodes.end(), [&](int a, int b) {
            return std::pair(nodeLevel[a], a) < std::pair(nodeLevel[b], b);
        });
        // Per-level node counts are signed 16-bit values in the map record.
        if (s.nodes.size() > 32767) throw std::runtime_error("more than 32,767 nodes in a sheet");
        for (std::size_t i = 0; i < s.nodes.size(); ++i) s.localNode[s.nodes[i]] = static_cast<int>(i);
    }

    // Banned turns by (node, from piece, to piece).
    std::set<std::tuple<int, int, int>> banned;
    // Maps an original link id to its piece touching the node: the first piece if it starts there,
    // or the last piece if it ends there.
    auto pieceAt = [&](int link, int node) {
        const auto& p = pieces.at(link);
        if (m_links[p.front()].a == node) return p.front();
        if (m_links[p.back()].b == node) return p.back();
        throw std::runtime_error("banned turn names a link that does not end at the node");
    };
    for (const TurnBan& b : m_bans) banned.insert({b.node, pieceAt(b.from, b.node), pieceAt(b.to, b.node)});

    ByteSink manage, nodeF, linkF, vertexF, crossF, neighbF, guideF, nameF;
    // The management file starts with the sheet count and a header padded to 486 bytes, and one
    // map record per sheet follows.
    manage.U16(static_cast<std::uint32_t>(mapCount));
    {
        ByteSink header;
        header.Bytes("MRDA", 5); // magic and its zero byte
        header.Text("VELKO SAMPLE NETWORK", 32);
        header.U32(static_cast<std::uint32_t>(m_grid.width));
        header.U32(static_cast<std::uint32_t>(m_grid.height));
        header.Zeros(486 - header.Size());
        manage.Bytes(header.Data().data(), header.Size());
    }
    NetworkSummary summary;
    summary.maps = mapCount;
    struct FacilityEntry {
        int map, link, value, dir;
    };
    std::vector<FacilityEntry> facilities;
    struct NameEntry {
        int map, link;
        std::string name;
    };
    std::vector<NameEntry> roadNames;

    for (int id = 0; id < mapCount; ++id) {
        Sheet& s = sheets[id];
        // The sheet's origin. Every coordinate is written as an unsigned 16-bit offset from it,
        // and offX or offY throws outside 0 to 65535.
        const std::int32_t ox = static_cast<std::int32_t>(x0 + s.cell.col * w);
        const std::int32_t oy = static_cast<std::int32_t>(y0 + s.cell.row * h);
        auto offX = [&](NetPoint p) {
            std::int64_t v = static_cast<std::int64_t>(p.x) - ox;
            if (v < 0 || v > 65535) throw std::runtime_error("x offset outside its sheet");
            return static_cast<std::uint16_t>(v);
        };
        auto offY = [&](NetPoint p) {
            std::int64_t v = static_cast<std::int64_t>(p.y) - oy;
            if (v < 0 || v > 65535) throw std::runtime_error("y offset outside its sheet");
            return static_cast<std::uint16_t>(v);
        };
        // Where this sheet's data begins in each file; the map record stores these offsets.
        const std::size_t nodeOff = nodeF.Size(), linkOff = linkF.Size(), vertexOff = vertexF.Size(),
                          crossOff = crossF.Size(), neighbOff = neighbF.Size(), guideOff = guideF.Size(),
                          nameOff = nameF.Size();
        // Per-level running totals: index k covers levels 0 through k.
        std::int16_t linkCount[4] = {}, nodeCount[4] = {};
        std::int32_t crossSize[4] = {}, guideSize[4] = {};
        std::map<std::string, std::uint32_t> nameAt;

        // Links and vertices.
        std::size_t vertexIndex = 0;
        for (std::size_t i = 0; i < s.links.size(); ++i) {
            const NetLink& l = m_links[s.links[i]];
            auto poly = polyline(l);
            std::uint16_t minX = 65535, minY = 65535, maxX = 0, maxY = 0;
            for (const NetPoint& p : poly) {
                minX = std::min(minX, offX(p));
                maxX = std::max(maxX, offX(p));
                minY = std::min(minY, offY(p));
                maxY = std::max(maxY, offY(p));
            }
            std::uint32_t metres = PolylineMetres(poly);
            if (metres > 65535) throw std::runtime_error("link longer than 65,535 m");
            // Both the first and the last vertex index of this link must fit in 16 bits.
            if (vertexIndex > 65535 || l.shape.size() > 65535 ||
                (l.shape.size() && vertexIndex + l.shape.size() - 1 > 65535))
                throw std::runtime_error("too many shape vertices in a sheet");
            std::uint8_t byte0 = LinkByte0(l.type);
            // The low nibble takes the lane count, with 0 keeping the type's default, and bits 4-6
            // take the road kind override.
            if (l.opt.lanes) byte0 = static_cast<std::uint8_t>((byte0 & 0xF0) | (l.opt.lanes & 15));
            if (l.opt.roadKind >= 0)
                byte0 = static_cast<std::uint8_t>((byte0 & 0x8F) | ((l.opt.roadKind & 7) << 4));
            linkF.U8(byte0);
            linkF.U8(l.opt.facilityCode);
            linkF.U16(static_cast<std::uint32_t>(l.shape.size()));
            linkF.U16(static_cast<std::uint32_t>(s.localNode.at(l.a)));
            linkF.U16(static_cast<std::uint32_t>(s.localNode.at(l.b)));
            linkF.U16(metres);
            linkF.U16(LinkAttributes(l));
            linkF.U16(l.opt.roadNumber);
            linkF.U16(minX);
            linkF.U16(minY);
            linkF.U16(maxX);
            linkF.U16(maxY);
            // A link without shape points writes 0 as its vertex index.
            linkF.U16(static_cast<std::uint32_t>(l.shape.empty() ? 0 : vertexIndex));
            linkF.U16(l.broadcastForward);
            linkF.U16(l.broadcastBackward);
            for (const NetPoint& p : l.shape) {
                vertexF.U16(offX(p));
                vertexF.U16(offY(p));
            }
            vertexIndex += l.shape.size();
            int lv = levelOf(l);
            // Links are sorted by level, so linkCount[k], the count of links with level at most k,
            // is also the length of the leading run holding levels 0 to k.
            for (int k = lv; k < 4; ++k) ++linkCount[k];
            // Only nonzero facility values get a table entry, keyed by sheet id and local link
            // index.
            if (l.opt.facilityValue != 0)
                facilities.push_back({id, static_cast<int>(i), l.opt.facilityValue, l.opt.facilityDirection});
            if (!l.opt.name.empty()) {
                std::string n = Cp949(l.opt.name);
                // Road names fill fixed 20-byte slots in RoadNameTbl.bin.
                if (n.size() > 20) throw std::runtime_error("road name longer than 20 bytes");
                roadNames.push_back({id, static_cast<int>(i), n});
            }
        }

        // Nodes, junctions, guide tables and boundary records, in node order.
        int lastLevel = -1;
        // Fills crossSize[k] and guideSize[k] with the bytes written so far once level k's nodes
        // are finished. For example, with node levels 0, 0, 2, the level-2 node closes levels 0
        // and 1, and the final call closes levels 2 and 3.
        auto closeLevels = [&](int upTo) {
            for (int k = lastLevel + 1; k <= upTo; ++k) {
                crossSize[k] = static_cast<std::int32_t>(crossF.Size() - crossOff);
                guideSize[k] = static_cast<std::int32_t>(guideF.Size() - guideOff);
            }
        };
        for (std::size_t ni = 0; ni < s.nodes.size(); ++ni) {
            int n = s.nodes[ni];
            // Only links that belong to this sheet, in local order. A border node has exactly one
            // here.
            std::vector<int> local;
            for (int l : nodeLinks[n])
                if (s.localLink.count(l)) local.push_back(l);
            std::sort(local.begin(), local.end(),
                      [&](int a, int b) { return s.localLink[a] < s.localLink[b]; });
            int lv = 3;
            // Recomputes the level that set this node's sort position.
            for (int l : local) lv = std::min(lv, levelOf(m_links[l]));
            if (lv != lastLevel) {
                closeLevels(lv - 1);
                lastLevel = std::max(lastLevel, lv - 1);
            }
            for (int k = lv; k < 4; ++k) ++nodeCount[k];
            const NetPoint pt = m_nodes[n].pt;
            nodeF.U16(offX(pt));
            nodeF.U16(offY(pt));
            if (m_nodes[n].border) {
                // Pass-through node: its continuation is the other piece, in the other sheet.
                int here = local.at(0);
                // The border node's other link is the piece in the neighbouring sheet.
                int there = nodeLinks[n][0] == here ? nodeLinks[n][1] : nodeLinks[n][0];
                Cell oc = linkCell[there];
                int otherMap = sheetIndex.at(oc);
                // Sides: 0 means the other sheet has a higher row, 1 a higher column, 2 a lower
                // row and 3 a lower column. Edge neighbours differ in exactly one of these.
                int side = oc.row > s.cell.row ? 0 : oc.col > s.cell.col ? 1 : oc.row < s.cell.row ? 2 : 3;
                std::size_t rec = neighbF.Size() - neighbOff;
                if (rec > 0xFFFFFF) throw std::runtime_error("boundary block beyond 16 MiB");
                // The high bit marks a boundary node, the top byte otherwise holds a link count of
                // 1, and the low 24 bits give the offset in the boundary block.
                nodeF.U32(0x80000000u | (1u << 24) | static_cast<std::uint32_t>(rec));
                // The other sheet's id goes in the low 14 bits and the side in the top two,
                // followed by the node's and the link's local ids in that sheet.
                neighbF.U16(static_cast<std::uint32_t>(otherMap) | (static_cast<std::uint32_t>(side) << 14));
                neighbF.U16(static_cast<std::uint32_t>(sheets[otherMap].localNode.at(n)));
                neighbF.U16(static_cast<std::uint32_t>(sheets[otherMap].localLink.at(there)));
                ++summary.borderRecords;
                continue;
            }
            const int cnt = static_cast<int>(local.size());
            std::size_t rec = crossF.Size() - crossOff;
            if (rec > 0xFFFFFF) throw std::runtime_error("junction block beyond 16 MiB");
            // The link count goes in the top byte and the junction record's offset in the low 24
            // bits.
            nodeF.U32((static_cast<std::uint32_t>(cnt) << 24) | static_cast<std::uint32_t>(rec));
            // Name reference.
            std::uint32_t nameRef = 0;
            if (!m_nodes[n].crossName.empty()) {
                std::string nm = Cp949(m_nodes[n].crossName);
                if (nm.size() > 127) throw std::runtime_error("crossing name too long");
                auto it = nameAt.find(nm);
                std::uint32_t at;
                if (it != nameAt.end()) {
                    at = it->second;
                } else {
                    at = static_cast<std::uint32_t>(nameF.Size() - nameOff);
                    if (at > 0xFFFFFF) throw std::runtime_error("name block beyond 16 MiB");
                    nameF.Bytes(nm.data(), nm.size());
                    nameAt[nm] = at;
                }
                nameRef = (static_cast<std::uint32_t>(nm.size()) << 24) | at;
            }
            // A junction record holds the name reference, the local link ids, one turn mask per
            // arriving link, and then a guide offset.
            crossF.U32(nameRef);
            for (int l : local) crossF.U16(static_cast<std::uint32_t>(s.localLink[l]));
            // Bearings of arrival and departure at this node.
            std::vector<double> arrive(cnt), depart(cnt);
            for (int i = 0; i < cnt; ++i) {
                auto poly = polyline(m_links[local[i]]);
                // The link's polyline point next to this node. depart is the bearing from the node
                // to that point and arrive the bearing from that point to the node.
                NetPoint nb = m_links[local[i]].a == n ? poly[1] : poly[poly.size() - 2];
                depart[i] = Bearing(pt, nb);
                arrive[i] = Bearing(nb, pt);
            }
            for (int i = 0; i < cnt; ++i) {
                std::uint8_t mask = 0;
                bool wayOn = false;
                for (int j = 0; j < cnt; ++j) {
                    // Bit j allows a turn from link i onto link j when the turn is not banned. A
                    // return onto the same link is allowed only when it is the node's only link.
                    // One-way rules are not applied to the mask.
                    bool allowed = (i != j || cnt == 1) && !banned.count({n, local[i], local[j]});
                    if (allowed) mask |= static_cast<std::uint8_t>(1u << j);
                    wayOn |= allowed && Drivable(m_links[local[j]], n, false);
                }
                // A car that reaches the node over link i and may drive none of the others on
                // (each one-way against it, closed or banned) turns back here as at a dead end;
                // else that end of the link would be a pocket no route could leave.
                if (!wayOn && Drivable(m_links[local[i]], n, true) && Drivable(m_links[local[i]], n, false) &&
                    !banned.count({n, local[i], local[i]}))
                    mask |= static_cast<std::uint8_t>(1u << i);
                crossF.U8(mask);
            }
            std::size_t gAt = guideF.Size() - guideOff;
            // Guide codes are written only for two or more links, and only when the whole
            // cnt-by-cnt block ends within a 16-bit offset; 0xFFFF marks their absence. Entry
            // i*cnt + j covers link i to link j, so three links use 9 bytes.
            if (cnt >= 2 && gAt + static_cast<std::size_t>(cnt * cnt) <= 65535) {
                crossF.U16(static_cast<std::uint32_t>(gAt));
                for (int i = 0; i < cnt; ++i)
                    for (int j = 0; j < cnt; ++j)
                        guideF.U8(GuideCodeFor(m_links[local[i]].type, m_links[local[j]].type,
                                               TurnAngle(arrive[i], depart[j]), cnt, i == j));
            } else {
                crossF.U16(0xFFFF);
            }
        }
        // Sets the levels no node reached, so all four sizes are filled.
        closeLevels(3);

        // The map record.
        manage.U16(static_cast<std::uint32_t>(s.nodes.size()));
        manage.U16(static_cast<std::uint32_t>(s.links.size()));
        // The 3-by-3 neighbour ids run from the lower row to the upper row, each row from lower
        // column to higher. The centre slot finds this sheet's own id.
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                auto it = sheetIndex.find(Cell{s.cell.col + dc, s.cell.row + dr});
                manage.U16(it == sheetIndex.end() ? kNoMap : static_cast<std::uint32_t>(it->second));
            }
        manage.U16(27654); // 0.27654 m per x unit
        manage.I32(ox);
        manage.I32(oy);
        manage.I32(static_cast<std::int32_t>(ox + w));
        manage.I32(static_cast<std::int32_t>(oy + h));
        // This order of offsets, not the order the sinks were declared in, is the record layout.
        for (std::size_t off : {nodeOff, crossOff, neighbOff, guideOff, linkOff, vertexOff, nameOff}) {
            if (off > 0xFFFFFFFFu) throw std::runtime_error("file beyond 4 GiB");
            manage.U32(static_cast<std::uint32_t>(off));
        }
        for (std::int16_t v : linkCount) manage.I16(v);
        for (std::int16_t v : nodeCount) manage.I16(v);
        for (std::int32_t v : crossSize) manage.I32(v);
        for (std::int32_t v : guideSize) manage.I32(v);
        summary.links += static_cast<long>(s.links.size());
        summary.nodes += static_cast<long>(s.nodes.size());
    }

    // The facility table, sorted by map id, then link id.
    std::sort(facilities.begin(), facilities.end(), [](const FacilityEntry& a, const FacilityEntry& b) {
        return std::pair(a.map, a.link) < std::pair(b.map, b.link);
    });
    ByteSink codes;
    // A count, then 8 bytes per entry: map, link, value, direction and a zero pad byte.
    codes.I32(static_cast<std::int32_t>(facilities.size()));
    for (const FacilityEntry& f : facilities) {
        codes.U16(static_cast<std::uint32_t>(f.map));
        codes.U16(static_cast<std::uint32_t>(f.link));
        codes.U16(static_cast<std::uint32_t>(f.value));
        codes.U8(static_cast<std::uint32_t>(f.dir));
        codes.U8(0);
    }
    summary.facilityEntries = static_cast<long>(facilities.size());

    // Road names: 20-byte names, one copy of each, and the index sorted by (map id, link id).
    std::sort(roadNames.begin(), roadNames.end(), [](const NameEntry& a, const NameEntry& b) {
        return std::pair(a.map, a.link) < std::pair(b.map, b.link);
    });
    ByteSink nameTbl, nameIdx;
    // Offsets are in bytes, so they are multiples of 20. The index holds a count, then map, link
    // and offset for each entry.
    std::map<std::string, std::uint32_t> tblAt;
    nameIdx.U32(static_cast<std::uint32_t>(roadNames.size()));
    for (const NameEntry& e : roadNames) {
        auto it = tblAt.find(e.name);
        std::uint32_t at;
        if (it != tblAt.end()) {
            at = it->second;
        } else {
            at = static_cast<std::uint32_t>(nameTbl.Size());
            nameTbl.Text(e.name, 20);
            tblAt[e.name] = at;
        }
        nameIdx.I16(e.map);
        nameIdx.I16(e.link);
        nameIdx.U32(at);
    }
    summary.roadNames = static_cast<long>(roadNames.size());

    std::filesystem::create_directories(mrDataDir);
    auto put = [&](const char* name, const ByteSink& sink) {
        WriteFileAtomic(mrDataDir + "/" + name, sink.Data());
    };
    put("MRManage.bin", manage);
    put("MRNode.bin", nodeF);
    put("MRLink.bin", linkF);
    put("MRVertex.bin", vertexF);
    put("MRCross.bin", crossF);
    put("MRNeighb.bin", neighbF);
    put("MRGuide.bin", guideF);
    put("MRCrossName.bin", nameF);
    put("LinkIDvsCode.db", codes);
    put("RoadNameIndex.bin", nameIdx);
    put("RoadNameTbl.bin", nameTbl);
    return summary;
}

} // namespace mkdev
