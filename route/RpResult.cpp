/*
 * Turns a searched path, a list of PathItem links, into a packed route stream. Build reads each
 * link and its polyline through MRReader and orients it in travel direction. It trims the first
 * and last links to the start and goal points, sums length and time, and lets MakeItem create
 * route items, guide codes (roundabout exits included) and facility entries. Finish packs
 * everything into a CRoutePath behind the m_prefix bytes and can write it to the route table file.
 * Init must run before Build, and the parallel vectors m_items/m_itemLength, m_shape/m_shapeMap
 * and m_guides/m_guideMap must grow together, one map id per entry.
 */
#include "route/RpResult.h"

#include "base/Coords.h"
#include "base/ErrorLog.h"
#include "base/LinkTraffic.h"
#include "base/TextTruncate.h"
#include "platform/files/Files.h"
#include "route/RouteFile.h"
#include "route/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "VelkoRpResult";
// Bearing turns radians into degrees with this value.
constexpr double kPi = 3.1415926535;

void Log(int line, const char* message) {
    ErrorLog::Instance().WriteErrorLog(line, kSource, message);
}

// Out-of-range values and NaN (every comparison with NaN is false) give 0; otherwise rounds toward
// zero, e.g. -2.7 gives -2.
std::int32_t Trunc(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<std::int32_t>(std::trunc(v));
}

// Runs of consecutive entries on one map; with shared ends every run after the first starts
// at the last entry of the run before it.
std::vector<CPathLinkRef> MakeRuns(const std::vector<std::uint16_t>& maps, bool sharedEnds) {
    // Example without shared ends: maps {3,5,3} give runs (3,first 0,count 1), (5,1,1), (3,2,1),
    // sorted to (3,0),(3,2),(5,1).
    std::vector<CPathLinkRef> runs;
    std::size_t i = 0;
    while (i < maps.size()) {
        std::size_t j = i;
        while (j < maps.size() && maps[j] == maps[i]) ++j;
        CPathLinkRef run;
        run.mapId = maps[i];
        // With shared ends, maps {3,3,5,5,5} give (3, first 0, count 2) and (5, first 1, count 4),
        // so each point run includes the joining point.
        const std::size_t first = (sharedEnds && i > 0) ? i - 1 : i;
        run.firstIndex = static_cast<std::int32_t>(first);
        // Finish rejects oversized runs with RunsFit before this cap could apply.
        run.count = static_cast<std::uint16_t>(std::min<std::size_t>(j - first, 0xFFFF));
        runs.push_back(run);
        i = j;
    }
    // Runs of one map that the route revisits end up next to each other, in route order.
    std::stable_sort(runs.begin(), runs.end(), [](const CPathLinkRef& a, const CPathLinkRef& b) {
        return a.mapId != b.mapId ? a.mapId < b.mapId : a.firstIndex < b.firstIndex;
    });
    return runs;
}

// Walks the same run boundaries as MakeRuns and answers false when any run, joining entry
// included, holds more than kMaxRunItems entries.
bool RunsFit(const std::vector<std::uint16_t>& maps, bool sharedEnds) {
    std::size_t i = 0;
    while (i < maps.size()) {
        std::size_t j = i;
        while (j < maps.size() && maps[j] == maps[i]) ++j;
        const std::size_t first = (sharedEnds && i > 0) ? i - 1 : i;
        if (j - first > static_cast<std::size_t>(RpResult::kMaxRunItems)) return false;
        i = j;
    }
    return true;
}

} // namespace

// Only points is required here; Build refuses to run without a reader, and a null state means
// travel times without traffic.
int RpResult::Init(const PointManage* points, MRReader* reader, const RouteSearchState* state) {
    if (!points) {
        Log(__LINE__, "Get a point process handle error");
        return 0;
    }
    m_points = points;
    m_reader = reader;
    m_state = state;
    return 1;
}

// The bytes are copied. Build's reset keeps them, and Finish writes them ahead of the packed
// stream; null or a size of zero or less leaves no prefix.
void RpResult::SetPrefix(const void* prefix, int size) {
    m_prefix.clear();
    if (prefix && size > 0) {
        const auto* p = static_cast<const std::uint8_t*>(prefix);
        m_prefix.assign(p, p + size);
    }
}

// Clears the prefix too, but not the facility table, which LoadFacilities reads once per object.
void RpResult::Reset() {
    m_items.clear();
    m_itemLength.clear();
    m_shape.clear();
    m_shapeMap.clear();
    m_guides.clear();
    m_guideMap.clear();
    m_facilities.clear();
    m_total = m_highwayLength = 0;
    m_timeSum = 0.0f;
    m_highway = m_useTraffic = false;
    m_ringOpen = false;
    m_ringBearing = 0;
    m_ringGuide = -1;
    m_prefix.clear();
    m_totalLength = m_totalTime = 0;
}

// Keeps the prefix, drops the partial result and the blob, and returns false so callers can write
// return Fail(...); in Build that false becomes 0.
bool RpResult::Fail(int line, const char* message) {
    Log(line, message);
    std::vector<std::uint8_t> prefix = std::move(m_prefix);
    Reset();
    m_prefix = std::move(prefix);
    m_blob.clear();
    return false;
}

// ---- arithmetic ----

int RpResult::TravelDirection(const std::uint8_t* link, std::uint16_t nodeId, int side) {
    // Direction 0 drives the link from its start node to its end node and 1 the reverse. On the
    // start side, a node id equal to the start node means the car leaves through the start node,
    // so it gives 1.
    const bool atFirst = mrformat::LinkStartNode(link) == nodeId;
    // From the start side the node is where the link is left; from the goal side where it is entered.
    if (side == 0) return atFirst ? 1 : 0;
    return atFirst ? 0 : 1;
}

// Ties keep the earliest segment; fewer than two points give 0, so callers check the size first.
int RpResult::NearestSegment(const std::vector<NetXY>& polyline, NetXY p) {
    int best = 0;
    float bestDistance = 0.0f;
    for (std::size_t s = 0; s + 1 < polyline.size(); ++s) {
        const float d = PointManage::SegmentDistance(polyline[s], polyline[s + 1], p);
        if (s == 0 || d < bestDistance) {
            best = static_cast<int>(s);
            bestDistance = d;
        }
    }
    return best;
}

// Foot of p on segment a-b, with the fraction t computed in float and truncated to steps of 1e-5,
// then clamped to the ends. Example: a=(0,0), b=(100,0), p=(30,50) gives dot 3000, len2 10000, t
// 0.3 and the point (30,0); a zero-length segment gives a.
NetXY RpResult::Project(NetXY a, NetXY b, NetXY p) {
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x, dy = static_cast<std::int64_t>(b.y) - a.y;
    const std::int64_t len2 = dx * dx + dy * dy;
    if (len2 == 0) return a;
    const std::int64_t dot =
        (static_cast<std::int64_t>(p.x) - a.x) * dx + (static_cast<std::int64_t>(p.y) - a.y) * dy;
    const float t = static_cast<float>(dot) / static_cast<float>(len2);
    const double scaled = std::trunc(static_cast<double>(t) * 100000.0);
    if (scaled < 0.0) return a;
    if (scaled > 100000.0) return b;
    const double k = scaled;
    return NetXY{a.x + Trunc(k * static_cast<double>(dx) * 1e-5),
                 a.y + Trunc(k * static_cast<double>(dy) * 1e-5)};
}

// For A,B,C with p nearest segment A-B: fromStart keeps foot,B,C (what lies ahead of p), otherwise
// A,foot.
std::vector<NetXY> RpResult::PartialPolyline(const std::vector<NetXY>& polyline, NetXY p, bool fromStart) {
    if (polyline.size() < 2) return polyline;
    const int s = NearestSegment(polyline, p);
    const NetXY foot = Project(polyline[s], polyline[s + 1], p);
    std::vector<NetXY> part;
    if (fromStart) {
        part.push_back(foot);
        part.insert(part.end(), polyline.begin() + s + 1, polyline.end());
    } else {
        part.assign(polyline.begin(), polyline.begin() + s + 1);
        part.push_back(foot);
    }
    return part;
}

// Each segment takes the x difference times the map's xScale times 1e-5 and the y difference times
// a fixed factor. It is truncated to whole metres before summing, so many short segments lose up
// to a metre each; the total is capped at the int32 maximum.
std::int32_t RpResult::PolylineMetres(const std::vector<NetXY>& polyline, int xScale) {
    std::int64_t metres = 0;
    for (std::size_t s = 0; s + 1 < polyline.size(); ++s) {
        const double dx =
            static_cast<double>(std::llabs(static_cast<long long>(polyline[s + 1].x) - polyline[s].x)) *
            xScale * 1e-5;
        const double dy =
            static_cast<double>(std::llabs(static_cast<long long>(polyline[s + 1].y) - polyline[s].y)) *
            0.30879;
        metres += Trunc(std::sqrt(dx * dx + dy * dy));
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(metres, 0x7fffffff));
}

// The speed TravelSeconds divides by. Lane count doubles for link type 2, e.g. facility 3, two
// lanes and type 2 give n 4 and 50.
int RpResult::DefaultSpeed(const std::uint8_t* link) {
    const LinkFields f = LinkFields::From(link);
    const int n = f.linkType == 2 ? 2 * f.lanes : f.lanes;
    auto byLanes = [n](int six, int four, int two, int less) {
        return n >= 6 ? six : n >= 4 ? four : n >= 2 ? two : less;
    };
    switch (f.facility) {
    case 1:
        return 85;
    case 2:
        return 50;
    case 3:
        return byLanes(55, 50, 45, 30);
    case 4:
        return byLanes(35, 30, 25, 20);
    case 5:
        return byLanes(30, 25, 20, 15);
    case 6:
        return 50;
    default:
        return 15;
    }
}

// The traffic index sits at byte 24 for direction 0 and 26 for direction 1. A reported 255 keeps
// the default speed and 0 becomes 1 so the division never divides by zero. Example: 1000 m at 50
// gives 1000 / (50 × 0.2778) = 72 s.
double RpResult::TravelSeconds(const std::uint8_t* link, int direction, std::int32_t metres,
                               bool useTraffic) {
    int speed = DefaultSpeed(link);
    if (useTraffic) {
        const std::uint16_t index = mrformat::U16(link + (direction == 0 ? 24 : 26));
        std::uint8_t reported = 0;
        const ILinkTraffic* traffic = linktraffic::Provider();
        if (traffic && traffic->LinkSpeed(index, reported) && reported != 255)
            speed = reported == 0 ? 1 : reported;
    }
    return static_cast<double>(metres) / (speed * 0.2777777777777778);
}

// Degrees clockwise from increasing y, with increasing x at 90. Example: (0,0) to (1,1) gives 45
// and (0,0) to (1,-1) gives 135; identical points give 270, and a result of 360 wraps to 0.
int RpResult::Bearing(NetXY a, NetXY b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double angle = 0.0;
    if (dy == 0.0) {
        angle = dx > 0.0 ? 90.0 : 270.0;
    } else {
        const double t = std::fabs(std::atan(dx / dy)) * 180.0 / kPi;
        if (dy > 0.0)
            angle = dx > 0.0 ? t : 360.0 - t;
        else
            angle = dx > 0.0 ? 180.0 - t : 180.0 + t;
    }
    return (Trunc(angle) + 360) % 360;
}

// The band of each code starts 15 degrees past the hour. Example: entry 0, exit 90 gives turn 75
// and kRoundaboutExitFirst + 2; exit 0 gives turn 345 and kRoundaboutExitFirst + 11.
int RpResult::RoundaboutExitCode(int entryBearing, int exitBearing) {
    // Clockwise from straight on. Measured from the way back instead, every hour would come out
    // six hours off: straight through "6시", the first exit on the right "9시".
    int turn = (exitBearing - entryBearing) % 360;
    if (turn < 0) turn += 360;
    turn -= 15;
    if (turn < 0) turn += 360;
    return kRoundaboutExitFirst + turn / 30;
}

// Facility 7 and oneWay 3 always fail. With oneWay 1 the test fails when node equals the second
// node on side 1 or the first node on side 0; oneWay 2 fails on the first node for side 1 and the
// second node for side 0.
bool RpResult::DirectionTest(const std::uint8_t* link, std::uint16_t node, int side) {
    const LinkFields f = LinkFields::From(link);
    if (f.facility == 7 || f.oneWay == 3) return false;
    std::uint16_t compared = 0;
    if (side == 1) {
        if (f.firstNode == node && f.oneWay == 2) return false;
        compared = f.secondNode;
    } else {
        if (f.secondNode == node && f.oneWay == 2) return false;
        compared = f.firstNode;
    }
    return !(compared == node && f.oneWay == 1);
}

// ---- reading the network ----

bool RpResult::LinkPolyline(MRReader& reader, int map, const std::uint8_t* link, std::vector<NetXY>& out) {
    // Points run start node, vertices, end node, in stored order; View reverses them for direction
    // 1. On any failed read out may be left partly filled and false is returned.
    out.clear();
    const MRMapRecord* rec = reader.MapRecord(map);
    if (!rec) return false;
    // A point is the map's origin plus a 16-bit offset, added as the search adds it: in 64 bits,
    // so that a corrupt origin near the int32 limit cannot overflow.
    const auto at = [rec](const std::uint8_t* p) {
        return NetXY{static_cast<std::int32_t>(static_cast<std::int64_t>(rec->west) + mrformat::U16(p)),
                     static_cast<std::int32_t>(static_cast<std::int64_t>(rec->south) + mrformat::U16(p + 2))};
    };
    // The node's first four bytes hold its offsets from the map origin.
    std::uint8_t node[mrformat::kNodeSize];
    if (reader.ReadNode(node, map, mrformat::LinkStartNode(link)) != 1) return false;
    const NetXY a = at(node);
    if (reader.ReadNode(node, map, mrformat::LinkEndNode(link)) != 1) return false;
    const NetXY b = at(node);
    const int vertices = mrformat::LinkVertexCount(link);
    // With no vertices the buffer is empty and ReadVertices is not called.
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(vertices) * mrformat::kVertexSize);
    if (vertices > 0 &&
        reader.ReadVertices(scratch.data(), static_cast<std::int64_t>(scratch.size()), map, link) != 1)
        return false;
    out.reserve(static_cast<std::size_t>(vertices) + 2);
    out.push_back(a);
    for (int v = 0; v < vertices; ++v)
        out.push_back(at(scratch.data() + static_cast<std::size_t>(v) * mrformat::kVertexSize));
    out.push_back(b);
    return true;
}

// An ordering key along the polyline: segment index times 100001 plus the fraction in steps of
// 1e-5 (0 to 100000). Every point on a later segment therefore sorts after any point on an earlier
// one; e.g. halfway along segment 2 gives 200002 + 50000 = 250002.
std::int64_t RpResult::PositionAlong(const std::vector<NetXY>& polyline, NetXY p) {
    if (polyline.size() < 2) return 0;
    const int s = NearestSegment(polyline, p);
    const NetXY a = polyline[s], b = polyline[s + 1];
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x, dy = static_cast<std::int64_t>(b.y) - a.y;
    const std::int64_t len2 = dx * dx + dy * dy;
    std::int64_t k = 0;
    if (len2 > 0) {
        const std::int64_t dot =
            (static_cast<std::int64_t>(p.x) - a.x) * dx + (static_cast<std::int64_t>(p.y) - a.y) * dy;
        const double scaled =
            std::trunc(static_cast<double>(static_cast<float>(dot) / static_cast<float>(len2)) * 100000.0);
        k = scaled < 0.0 ? 0 : scaled > 100000.0 ? 100000 : static_cast<std::int64_t>(scaled);
    }
    return static_cast<std::int64_t>(s) * 100001 + k;
}

// On failure Fail has already reset the whole result, so Build only has to return 0. The polyline
// is reversed so it begins at the entry node.
bool RpResult::View(const PathItem& item, LinkView& view) {
    view = LinkView();
    view.item = item;
    view.map = m_reader->MapRecord(item.mapId);
    if (!view.map || m_reader->ReadLink(view.rec, item.mapId, item.linkId) != 1)
        return Fail(__LINE__, "Get File link Error");
    view.direction = TravelDirection(view.rec, item.nodeId, item.side);
    const std::uint16_t first = mrformat::LinkStartNode(view.rec), second = mrformat::LinkEndNode(view.rec);
    view.entryNode = view.direction == 0 ? first : second;
    view.exitNode = view.direction == 0 ? second : first;

    if (!LinkPolyline(*m_reader, item.mapId, view.rec, view.polyline))
        return Fail(__LINE__, "Read File Node Error");
    if (view.direction == 1) std::reverse(view.polyline.begin(), view.polyline.end());
    return true;
}

// True with present false for a pass-through node or a link count outside 1..kMaxJunctionLinks;
// false only after a failed read, which has already called Fail.
bool RpResult::ReadJunction(int map, std::uint16_t nodeId, Junction& junction) {
    junction = Junction();
    std::uint8_t node[mrformat::kNodeSize];
    if (m_reader->ReadNode(node, map, nodeId) != 1) return Fail(__LINE__, "Read File Node Error");
    // Bytes 4 to 7 of the node record hold its crossing reference.
    const std::uint32_t ref = mrformat::U32(node + 4);
    if (mrformat::IsPassThrough(ref)) return true;
    const int links = mrformat::LinkCountOf(ref);
    if (links < 1 || links > mrformat::kMaxJunctionLinks) return true; // no junction the route can use
    if (m_reader->ReadCrossNode(junction.cross, map, ref) != 1)
        return Fail(__LINE__, "Get File cross node error");
    junction.present = true;
    return true;
}

// Links on different maps, plain or one-link junctions, and links the crossing does not list all
// count as allowed. Otherwise bit out of turns[in] decides, e.g. turns[in] = 0b0101 allows exits 0
// and 2.
bool RpResult::TurnAllowed(const LinkView& from, const LinkView& to) {
    if (from.item.mapId != to.item.mapId) return true;
    Junction j;
    if (!ReadJunction(from.item.mapId, from.exitNode, j)) return false;
    if (!j.present || j.cross.count == 1) return true;
    const int in = mrformat::CrossEntry(j.cross, from.item.linkId),
              out = mrformat::CrossEntry(j.cross, to.item.linkId);
    if (in < 0 || out < 0) return true;
    return ((j.cross.turns[in] >> out) & 1) != 0;
}

// The flag is set before reading, so a failed or empty read is not retried and leaves no
// facilities. FindFacility's binary search relies on the file's entries being ordered by map.
bool RpResult::LoadFacilities() {
    if (m_facilitiesLoaded) return true;
    m_facilitiesLoaded = true;
    m_facilityTable.clear();
    // The count is limited to the entries the file holds.
    const std::int32_t count = m_reader->ReadCodeCount();
    if (count <= 0) return true;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * mrformat::kCodeEntrySize);
    if (m_reader->ReadCodes(bytes.data(), count) != 1) return true; // no facilities on this route
    m_facilityTable.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(i) * mrformat::kCodeEntrySize;
        m_facilityTable[i] = Facility{mrformat::U16(p), mrformat::U16(p + 2), mrformat::U16(p + 4), p[6]};
    }
    return true;
}

// Condition 0 matches both directions, 1 only direction 0 and 2 only direction 1; the first
// matching entry for the map and link wins.
bool RpResult::FindFacility(int map, int link, int direction, std::uint16_t& value) const {
    auto it = std::lower_bound(m_facilityTable.begin(), m_facilityTable.end(), map,
                               [](const Facility& f, int m) { return f.map < m; });
    for (; it != m_facilityTable.end() && it->map == map; ++it) {
        if (it->link != link) continue;
        if (it->condition == 0 || (it->condition == 1 && direction == 0) ||
            (it->condition == 2 && direction == 1)) {
            value = it->value;
            return true;
        }
    }
    return false;
}

// ---- building ----

void RpResult::AddShapePoints(const std::vector<NetXY>& points, std::uint16_t map) {
    // m_shapeMap gets one map id per point, which Finish turns into point runs.
    for (const NetXY& p : points) {
        CPathPoint point;
        NetToMapCoord(p.x, p.y, point.x, point.y);
        m_shape.push_back(point);
        m_shapeMap.push_back(map);
    }
}

// Facility 1 counts toward the highway length and share; time is summed in float and truncated
// once in Finish.
void RpResult::AddTravel(const LinkView& view, std::int32_t metres) {
    m_total += metres;
    m_timeSum += static_cast<float>(TravelSeconds(view.rec, view.direction, metres, m_useTraffic));
    if (LinkFields::From(view.rec).facility == 1) {
        m_highwayLength += metres;
        m_highway = true;
    }
}

bool RpResult::MakeItem(const LinkView& view, const LinkView* next, std::int32_t metres, bool last) {
    const std::uint16_t map = view.item.mapId, link = view.item.linkId;
    // A roundabout left by this link: the saved entry guide gets its exit code.
    if (m_ringOpen && !(view.rec[0] & 0x80) && view.polyline.size() >= 2) {
        if (m_ringGuide >= 0 && m_ringGuide < static_cast<int>(m_guides.size()))
            m_guides[m_ringGuide].guideCode = static_cast<std::uint8_t>(
                RoundaboutExitCode(m_ringBearing, Bearing(view.polyline[0], view.polyline[1])));
        m_ringOpen = false;
    }
    Junction j;
    if (!ReadJunction(map, view.exitNode, j)) return false;
    int code = 0;
    // Guide codes come only from a junction with a guide table whose next link is on the same map.
    // The table is n by n, rows for the entry link and columns for the exit, e.g. n 3, in 1, out 2
    // reads table[5].
    if (j.present && next && next->item.mapId == map && j.cross.guideOffset != mrformat::kNoGuideTable) {
        const int n = j.cross.count, in = mrformat::CrossEntry(j.cross, link),
                  out = mrformat::CrossEntry(j.cross, next->item.linkId);
        std::uint8_t table[mrformat::kMaxJunctionLinks * mrformat::kMaxJunctionLinks] = {};
        if (in >= 0 && out >= 0 && m_reader->ReadGuideCode(table, sizeof table, map, n, j.cross) == 1)
            code = table[in * n + out];
        else
            Log(__LINE__, "Get File Guide code error");
    }
    bool addItem = true;
    // A second entry code while a roundabout is open adds no item; its metres go to the item
    // before it.
    if (code == kRoundaboutEntry) {
        if (m_ringOpen) {
            addItem = false;
        } else if (view.polyline.size() >= 2) {
            m_ringOpen = true;
            m_ringBearing = Bearing(view.polyline[view.polyline.size() - 2], view.polyline.back());
            // The index this item's guide is about to get: a non-zero code always pushes a guide
            // below.
            m_ringGuide = static_cast<int>(m_guides.size());
        }
    }
    int kind = kNone, guideCode = 0;
    bool named = false;
    // The goal's item is the goal also when a waypoint lies ahead of it on the same link.
    if (last) {
        kind = kGoalItem;
        guideCode = kGoal;
        named = true;
    } else if (view.item.legEnd) {
        kind = kWaypointItem;
        guideCode = code ? code : kWaypoint;
        named = true;
    } else if (code) {
        kind = kGuided;
        guideCode = code;
        named = true;
    } else if (j.present && j.cross.count == 1 && next && next->item.mapId == map &&
               next->item.linkId == link) {
        kind = kGuided;
        guideCode = kDeadEnd;
    }
    const int itemIndex = static_cast<int>(m_items.size());
    if (addItem) {
        // Reaching kMaxRouteItems fails the whole build.
        if (itemIndex >= kMaxRouteItems) return Fail(__LINE__, "Memroy allocation error");
        CPathLinkItem item;
        item.mapId = map;
        item.linkId = link;
        item.direction = static_cast<std::uint8_t>(view.direction);
        item.kind = static_cast<std::uint8_t>(kind);
        item.facility = view.rec[1];
        const int nameLength = j.present ? j.cross.NameLength() : 0;
        // Lengths 1 to 127 fit the 128-byte buffer with its terminating zero; the name is then cut
        // to CPathLinkItem::kNameSize.
        if (named && nameLength >= 1 && nameLength <= 127) {
            char name[128] = {};
            if (m_reader->ReadCrossName(name, sizeof name, map, j.cross.head) == 1) {
                const std::string cut = CutCp949(std::string(name, static_cast<std::size_t>(nameLength)),
                                                 CPathLinkItem::kNameSize);
                std::memcpy(item.name, cut.data(), cut.size());
            } else {
                Log(__LINE__, "Get Cross name error");
            }
        }
        m_items.push_back(item);
        m_itemLength.push_back(metres);
        if (kind != kNone) {
            CRouteLinkKey guide;
            guide.linkId = link;
            guide.direction = static_cast<std::int16_t>(view.direction);
            guide.itemIndex = static_cast<std::int16_t>(itemIndex);
            guide.guideCode = static_cast<std::uint8_t>(guideCode);
            m_guides.push_back(guide);
            m_guideMap.push_back(map);
        }
    } else if (!m_itemLength.empty()) {
        m_itemLength.back() += metres; // the link's length stays with the item before it
    }
    // Byte 1 of the link record is the facility code, also stored in the item.
    if (view.rec[1] != 0) {
        LoadFacilities();
        std::uint16_t value = 0;
        if (FindFacility(map, link, view.direction, value)) {
            CPathGuideItem entry;
            entry.value = static_cast<std::int16_t>(value);
            entry.code = view.rec[1];
            // An entry whose link made no route item goes with the next route item.
            entry.itemIndex = static_cast<std::int16_t>(std::min(itemIndex, kMaxRouteItems - 1));
            m_facilities.push_back(entry);
        }
    }
    return true;
}

// The result is rebuilt from scratch on each call; 1 on success, 0 on failure with the result
// emptied and the prefix kept.
int RpResult::Build(const PathItem* input, int count, int writeFile) {
    m_blob.clear();
    {
        std::vector<std::uint8_t> prefix = std::move(m_prefix);
        Reset();
        m_prefix = std::move(prefix);
    }
    if (!input || count < 1 || !m_reader || !m_points) {
        Fail(__LINE__, "Memory allocate error");
        return 0;
    }
    m_useTraffic = m_state && m_state->UseTraffic() == 1;
    std::vector<PathItem> path(input, input + count);
    const LinkPos& goal = m_points->Goal();
    // A path that does not end on the goal's link gets that link appended, entered from the goal
    // side.
    if (path.back().mapId != goal.mapId || path.back().linkId != goal.linkId) {
        PathItem g;
        g.mapId = goal.mapId;
        g.linkId = goal.linkId;
        g.nodeId = goal.nodeId;
        g.side = 1;
        path.push_back(g);
    }
    // A raw point with -1 in either coordinate falls back to the position stored for the link.
    auto pointOf = [this](int kind, const LinkPos& pos) {
        NetXY p = m_points->RawPoint(kind);
        if (p.x == -1 || p.y == -1) p = NetXY{pos.x, pos.y};
        return p;
    };
    const NetXY startPoint = pointOf(PointManage::kStart, m_points->Start());
    const NetXY goalPoint = pointOf(PointManage::kGoal, goal);
    const int n = static_cast<int>(path.size());

    LinkView current, next;
    if (n == 1) {
        // Start and goal on one link, the goal ahead: the part of the link between them.
        if (!View(path[0], current)) return 0;
        // Fails when the link cannot be driven forward or the goal lies behind the start along it.
        if (!DirectionTest(current.rec, current.exitNode, 0) ||
            PositionAlong(current.polyline, goalPoint) < PositionAlong(current.polyline, startPoint))
            return Fail(__LINE__, "Get File link Error");
        const std::vector<NetXY> part =
            PartialPolyline(PartialPolyline(current.polyline, startPoint, true), goalPoint, false);
        const std::int32_t metres = PolylineMetres(part, current.map->xScale);
        AddTravel(current, metres);
        AddShapePoints(part, current.item.mapId);
        if (!MakeItem(current, nullptr, metres, true)) return 0;
        return Finish(writeFile) ? 1 : 0;
    }
    if (!View(path[0], current) || !View(path[1], next)) return 0;
    // The first link is a route link when the car drives it legally to where it leaves it and
    // may turn from it into the second link there. (Its own exit node is compared, never a
    // node id of the second item, which may belong to the next sheet.)
    if (TurnAllowed(current, next) && DirectionTest(current.rec, current.exitNode, 0)) {
        const std::vector<NetXY> part = PartialPolyline(current.polyline, startPoint, true);
        const std::int32_t metres = PolylineMetres(part, current.map->xScale);
        AddTravel(current, metres);
        AddShapePoints(part, current.item.mapId);
        if (!MakeItem(current, &next, metres, false)) return 0;
    } else {
        // A first link the car cannot use adds only its shape, after its first point, with no
        // length, time or item.
        AddShapePoints(std::vector<NetXY>(current.polyline.begin() + 1, current.polyline.end()),
                       current.item.mapId);
    }
    // The middle links.
    for (int k = 1; k + 1 < n; ++k) {
        current = std::move(next);
        if (!View(path[k + 1], next)) return 0;
        // Middle links use the length stored in bytes 8 and 9 of the link record, not their
        // geometry.
        const std::int32_t metres = mrformat::U16(current.rec + 8);
        AddTravel(current, metres);
        // The first point is skipped because it equals the last point of the link before.
        AddShapePoints(std::vector<NetXY>(current.polyline.begin() + 1, current.polyline.end()),
                       current.item.mapId);
        if (!MakeItem(current, &next, metres, false)) return 0;
        // The shape limit is checked only after each middle link.
        if (m_shape.size() > kMaxShapePoints) return Fail(__LINE__, "Memroy allocation error");
    }
    // The last link, on the goal's link. A route that cannot drive onto it is no route to the
    // goal: the build fails rather than end the route short of the goal.
    LinkView& lastView = next;
    if (!TurnAllowed(current, lastView) ||
        !DirectionTest(lastView.rec, lastView.item.nodeId, lastView.item.side))
        return Fail(__LINE__, "Get File link Error");
    const std::vector<NetXY> part = PartialPolyline(lastView.polyline, goalPoint, false);
    const std::int32_t metres = PolylineMetres(part, lastView.map->xScale);
    AddTravel(lastView, metres);
    // The first point already ends the previous link's shape.
    AddShapePoints(std::vector<NetXY>(part.begin() + 1, part.end()), lastView.item.mapId);
    const std::size_t before = m_items.size();
    if (!MakeItem(lastView, nullptr, metres, true)) return 0;
    // When the goal part is shorter than kShortGoalPart and the goal's item was added, the item
    // before it loses its kind; its guide entry stays.
    if (metres < kShortGoalPart && before > 0 && m_items.size() > before) m_items[before - 1].kind = kNone;
    return Finish(writeFile) ? 1 : 0;
}

bool RpResult::Finish(int writeFile) {
    if (m_items.empty()) return Fail(__LINE__, "Memroy allocation error");
    std::vector<std::uint16_t> itemMaps;
    for (const CPathLinkItem& item : m_items) itemMaps.push_back(item.mapId);
    // Every run size is checked before anything is packed.
    if (!RunsFit(itemMaps, false) || !RunsFit(m_shapeMap, true) || !RunsFit(m_guideMap, false))
        return Fail(__LINE__, "Memroy allocation error");
    // Facility entries of links after the last route item go with the last one.
    for (CPathGuideItem& f : m_facilities)
        f.itemIndex =
            static_cast<std::int16_t>(std::min<int>(f.itemIndex, static_cast<int>(m_items.size()) - 1));

    // Remaining distances, from the total downward.
    std::int64_t remaining = m_total;
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        m_items[k].remaining =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(remaining, 0, 0xFFFFFFFFll));
        remaining -= m_itemLength[k];
    }
    m_totalLength = static_cast<std::int32_t>(std::min<std::int64_t>(m_total, 0x7fffffff));
    m_totalTime = Trunc(m_timeSum);
    // Whole percent, e.g. 450 highway metres of 1000 gives 45.
    const std::int32_t share =
        m_highway && m_total > 0 ? static_cast<std::int32_t>(m_highwayLength * 100 / m_total) : 0;

    CRoutePath path;
    for (const CPathLinkRef& r : MakeRuns(itemMaps, false)) path.ItemRuns().Add(r);
    for (const CPathLinkItem& i : m_items) path.Items().Add(i);
    for (const CPathLinkRef& r : MakeRuns(m_shapeMap, true)) path.PointRuns().Add(r);
    for (const CPathPoint& p : m_shape) path.Points().Add(p);
    for (const CPathLinkRef& r : MakeRuns(m_guideMap, false)) path.GuideRuns().Add(r);
    for (const CRouteLinkKey& g : m_guides) path.Guides().Add(g);
    for (const CPathGuideItem& f : m_facilities) path.Facilities().Add(f);
    path.SetHeader(CRoutePath::kLength, m_totalLength);
    path.SetHeader(CRoutePath::kTime, m_totalTime);
    path.SetHeader(CRoutePath::kHighway, m_highway ? 1 : 0);
    path.SetHeader(CRoutePath::kHighwayShare, share);
    path.SyncCounts();
    // Header slots come in (offset, count) pairs starting at kItemRuns, in the order the sections
    // were added above. Each offset counts from the start of the blob, prefix included, e.g. an
    // empty prefix and 2 item runs put the items at kHeaderSize + 2 × CPathLinkRef::kSize.
    std::int64_t offset = static_cast<std::int64_t>(m_prefix.size()) + CRoutePath::kHeaderSize;
    const int sizes[7] = {CPathLinkRef::kSize, CPathLinkItem::kSize, CPathLinkRef::kSize,  CPathPoint::kSize,
                          CPathLinkRef::kSize, CRouteLinkKey::kSize, CPathGuideItem::kSize};
    for (int v = 0; v < 7; ++v) {
        const int at = CRoutePath::kItemRuns + 2 * v;
        path.SetHeader(at, static_cast<std::int32_t>(offset));
        offset += static_cast<std::int64_t>(path.Header(at + 1)) * sizes[v];
    }
    // Offsets are stored as int32, so a larger stream fails the build.
    if (offset > 0x7fffffff) return Fail(__LINE__, "Memroy allocation error");
    const std::vector<std::uint8_t> stream = path.Pack();
    m_blob.reserve(m_prefix.size() + stream.size());
    m_blob.assign(m_prefix.begin(), m_prefix.end());
    m_blob.insert(m_blob.end(), stream.begin(), stream.end());

    // Directory creation results are ignored. A failed write clears only the blob and returns
    // false, while the built vectors stay.
    if (writeFile) {
        CreateDirectoryW(u"\\My Documents", nullptr);
        CreateDirectoryW(u"\\My Documents\\Velko", nullptr);
        if (!ReplaceFileContents(CString(kRouteTablePath), m_blob)) {
            Log(__LINE__, "File Open Error");
            m_blob.clear();
            return false;
        }
    }
    return true;
}
