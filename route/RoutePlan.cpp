/*
 * Implements the route engine. Init must succeed first: it opens the map reader and builds the
 * cache, point manager, forward and backward searches and node pool, all on one private heap. Then
 * the SetPoint methods tie the start, goal and waypoints to links. Search runs SearchLegs, which
 * works through the legs start→waypoint 0→…→goal. Each leg is picked by SelectLeg and checked by
 * CheckPoints, then covered either by the one-link shortcut or by a node search that BuildLegPath
 * turns into path items appended to m_routePath. AdjustWaypoint then moves the next leg's start
 * onto where that path ended.
 */
#include "route/RoutePlan.h"

#include "base/Coords.h"
#include "base/ErrorLog.h"
#include "route/RpResult.h"

#include <algorithm>
#include <cstdio>

namespace {

// The source name that every log entry from this engine carries.
constexpr const char* kSource = "VelkoRoutePlan";

// Two link positions are the same only when every field matches, the coordinates and extra
// included.
bool SamePos(const LinkPos& a, const LinkPos& b) {
    return a.mapId == b.mapId && a.linkId == b.linkId && a.nodeId == b.nodeId && a.x == b.x && a.y == b.y &&
           a.extra == b.extra;
}

// The line number and kSource go with each message, so each entry can be traced to its place in
// this engine.
void Log(int line, const char* message) {
    ErrorLog::Instance().WriteErrorLog(line, kSource, message);
}

} // namespace

CRoutePlan::CRoutePlan() = default;

// Init hands m_heap to the point manager, the searches and the pool, so the heap is destroyed only
// after all of them have let their memory go.
CRoutePlan::~CRoutePlan() {
    ReleaseSearch();
    m_forward.Release();
    m_backward.Release();
    m_pool.Release();
    m_points.ClearCandidates();
    m_cache.Free();
    if (m_heap) HeapDestroy(m_heap);
}

// Logs and hands back code unchanged, so a failing step can return Fail(...) in one statement.
int CRoutePlan::Fail(int line, const char* message, int code) {
    Log(line, message);
    return code;
}

// A second call returns 1 at once. On any failed step it returns 0 with m_initialised still false,
// so SetPoint and SearchLegs do nothing. A heap made by a failed call is kept and reused by the
// next call.
int CRoutePlan::Init(const char16_t* dataFolder, const MRMapRecord* records, const MRBox* boxes,
                     int recordCount, CostProfile extra, std::uint8_t applyExtra) {
    if (m_initialised) return 1;
    // A maximum size of 0 makes the Win32 heap growable, starting from 4096 bytes.
    if (!m_heap) m_heap = HeapCreate(0, 4096, 0);
    if (!m_heap) return 0;
    ErrorLog::Instance().SetEnabled(0);
    if (!dataFolder || !m_reader.Open(3, dataFolder, records, boxes, recordCount)) {
        Log(__LINE__, "MR File Open Error!");
        return 0;
    }
    int maps = m_reader.MapCount();
    if (!m_cache.Init(RpCache::kDefaultBudget, maps, RpCache::kKindCount, &m_reader)) {
        Log(__LINE__, "Route Cache ininitialize error");
        return 0;
    }
    if (!m_points.Init(&m_reader, &m_cache, m_heap)) {
        Log(__LINE__, "Point Process ininitialize error");
        return 0;
    }
    if (!m_forward.Init(m_heap, &m_reader, true) || !m_backward.Init(m_heap, &m_reader, false) ||
        !m_pool.Init(m_heap))
        return 0;
    m_state.Init(extra, applyExtra);
    // The state keeps a pointer to the guide switch byte, so later SetCacheBytes calls reach it
    // without another call.
    m_state.SetGuideCacheByte(&m_cacheBytes[RpCache::kGuides]);
    m_queue.Init();
    SetCacheBytes(1);
    m_initialised = true;
    return 1;
}

void CRoutePlan::SetSearchParams(int type, int useTraffic, int variant, int fromVehicle) {
    m_state.SetSearchParams(type, useTraffic, variant, fromVehicle);
}

// For start and goal, a positive attach result stores the link position and the raw coordinates. A
// waypoint is only attached here. count is the number of points set, worked out even when not
// initialised: start set, goal unset and two waypoints give 3.
CRoutePlan::PointResult CRoutePlan::SetPoint(int kind, std::int32_t x, std::int32_t y) {
    PointResult r;
    if (m_initialised) {
        r.result = m_points.AttachPoint(kind, NetXY{x, y}, r.pos);
        if (r.result > 0 && kind != PointManage::kWaypoint) {
            m_points.StorePoint(kind, r.pos);
            m_points.StoreRawPoint(kind, x, y);
        }
    }
    r.count =
        (m_points.Start().IsSet() ? 1 : 0) + (m_points.Goal().IsSet() ? 1 : 0) + m_points.WaypointCount();
    return r;
}

// Placing the start at a coordinate clears m_startLinkFlag, so the next leg derives no start speed
// class from the start link unless that link is one-way.
CRoutePlan::PointResult CRoutePlan::SetPointAt(int kind, std::int32_t x, std::int32_t y) {
    if (kind == PointManage::kStart) m_startLinkFlag = 0;
    return SetPoint(kind, x, y);
}

// travelling 0 or 1 picks the end to tie to. Any other value compares the point's distance to both
// end nodes: a point 10 m from the start node and 90 m from the end node gives firstEnd 1. If a
// read fails, end 0 is tried first. Either way the other end is the fallback.
int CRoutePlan::SetPointOnLink(int kind, std::uint16_t map, std::uint16_t link, std::int32_t x,
                               std::int32_t y, int travelling) {
    if (!m_initialised) return 0;
    // A car leaves its link at the node ahead of it (end 1 is the start node, 0 the end node);
    // without a direction the end node nearer the given point is tried first.
    std::uint8_t rec[mrformat::kLinkSize], node[mrformat::kNodeSize];
    int firstEnd = 0;
    if (travelling == 0 || travelling == 1) {
        firstEnd = travelling;
    } else if (ReadLink(rec, map, link, 3) == 1) {
        std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
        if (ReadNode(node, map, mrformat::LinkStartNode(rec), 3) == 1 && NodePoint(map, node, ax, ay) &&
            ReadNode(node, map, mrformat::LinkEndNode(rec), 3) == 1 && NodePoint(map, node, bx, by) &&
            Distance(m_reader, x, y, ax, ay, map, map) < Distance(m_reader, x, y, bx, by, map, map))
            firstEnd = 1;
    }
    // A waypoint beyond the engine's limit is refused before anything is tied.
    if (kind == PointManage::kWaypoint && m_points.WaypointCount() >= PointManage::kMaxWaypoints) return 0;
    int ok = m_points.TieToLink(kind, map, link, firstEnd);
    if (!ok) ok = m_points.TieToLink(kind, map, link, 1 - firstEnd);
    if (!ok) return 0;
    m_points.StoreRawPoint(kind, x, y);
    m_startLinkFlag = 1;
    return 1;
}

// Stores an already known link position without attaching it to the network again.
int CRoutePlan::SetPointRecord(int kind, const LinkPos& pos, std::int32_t x, std::int32_t y) {
    if (!m_points.StorePoint(kind, pos)) return 0;
    m_points.StoreRawPoint(kind, x, y);
    if (kind == PointManage::kStart) m_startLinkFlag = 0;
    return 1;
}

// Leg i runs from the start (or waypoint i-1) to waypoint i (or the goal). With two waypoints,
// legs 0..2 exist and leg 1 is waypoint 0 → waypoint 1. Any i outside 0..n returns 0 and keeps the
// previous leg.
int CRoutePlan::SelectLeg(int i) {
    int n = m_points.WaypointCount();
    if (i < 0 || i > n) return 0;
    m_legStart = i == 0 ? m_points.Start() : m_points.Waypoint(i - 1);
    m_legEnd = i == n ? m_points.Goal() : m_points.Waypoint(i);
    return 1;
}

// A map or link id of 0xFFFF marks a point as unset. The repeat checks cover the whole point set,
// not just the selected leg. A waypoint equal to the start alone, or to the goal alone, is
// allowed; only one equal to both is refused.
int CRoutePlan::CheckPoints() const {
    if (m_legStart.mapId == 0xFFFF || m_legStart.linkId == 0xFFFF) return kNoStart;
    if (m_legEnd.mapId == 0xFFFF || m_legEnd.linkId == 0xFFFF) return kNoGoal;
    const int n = m_points.WaypointCount();
    // Two points tied to the same end of one link are the same point only when they were
    // also given at the same place: two places along one link make a route along it.
    auto same = [](const LinkPos& a, NetXY ra, const LinkPos& b, NetXY rb) {
        return SamePos(a, b) && ra.x == rb.x && ra.y == rb.y;
    };
    const LinkPos& start = m_points.Start();
    const LinkPos& goal = m_points.Goal();
    const NetXY rs = m_points.RawPoint(PointManage::kStart), rg = m_points.RawPoint(PointManage::kGoal);
    if (n == 0 && same(start, rs, goal, rg)) return kRepeatedPoint;
    for (int i = 0; i < n; ++i) {
        const NetXY ri = m_points.RawPoint(PointManage::kWaypoint, i);
        if (same(m_points.Waypoint(i), ri, start, rs) && same(m_points.Waypoint(i), ri, goal, rg))
            return kRepeatedPoint;
        for (int j = i + 1; j < n; ++j)
            if (same(m_points.Waypoint(i), ri, m_points.Waypoint(j),
                     m_points.RawPoint(PointManage::kWaypoint, j)))
                return kRepeatedPoint;
    }
    return kFound;
}

// True only when the leg's ends share a link, the link is open towards the leg start's node, and
// the end is at or past the start along that direction. Equal positions count as ahead. A raw
// coordinate of -1 falls back to the tied position's coordinates.
bool CRoutePlan::OnOneLink(int leg) {
    if (m_legStart.mapId != m_legEnd.mapId || m_legStart.linkId != m_legEnd.linkId) return false;
    const int n = m_points.WaypointCount();
    NetXY from = leg == 0 ? m_points.RawPoint(PointManage::kStart)
                          : m_points.RawPoint(PointManage::kWaypoint, leg - 1);
    NetXY to =
        leg == n ? m_points.RawPoint(PointManage::kGoal) : m_points.RawPoint(PointManage::kWaypoint, leg);
    if (from.x == -1 || from.y == -1) from = NetXY{m_legStart.x, m_legStart.y};
    if (to.x == -1 || to.y == -1) to = NetXY{m_legEnd.x, m_legEnd.y};
    std::uint8_t link[mrformat::kLinkSize];
    std::vector<NetXY> line;
    if (m_reader.ReadLink(link, m_legStart.mapId, m_legStart.linkId) != 1 ||
        !RpResult::LinkPolyline(m_reader, m_legStart.mapId, link, line))
        return false;
    // The car drives the link towards the leg start's node; that way must be open.
    if (!RpResult::DirectionTest(link, m_legStart.nodeId, 0)) return false;
    // Reversed so that the polyline runs towards the leg start's node, the way the car drives,
    // before positions are compared.
    if (mrformat::LinkStartNode(link) == m_legStart.nodeId) std::reverse(line.begin(), line.end());
    return RpResult::PositionAlong(line, to) >= RpResult::PositionAlong(line, from);
}

void CRoutePlan::SetCacheBytes(std::uint8_t v) {
    for (std::uint8_t& b : m_cacheBytes) b = v;
}

// The searches, pool, cache blocks in use and a fixed overhead, in MiB: 3,145,728 bytes give 3.0.
double CRoutePlan::MemoryUseMB() const {
    std::int64_t bytes = m_forward.Bytes() + m_backward.Bytes() + m_pool.Bytes() +
                         const_cast<RpCache&>(m_cache).Header().BytesInUse() + kFixedBytes;
    return static_cast<double>(bytes) / 1048576.0;
}

void CRoutePlan::SetLimitsForTest(std::int32_t maxVisits, std::int32_t poolCapacity) {
    m_maxVisits = maxVisits;
    m_pool.SetCapacity(poolCapacity);
}

// Frees only per-search data. It is called after every leg and on every failure path, so no leg
// starts with the previous leg's nodes.
void CRoutePlan::ReleaseSearch() {
    m_pool.Release();
    m_forward.Release();
    m_backward.Release();
    m_queue.Clear();
}

// Runs between legs. Setting m_startLinkFlag lets a later leg, which starts at a waypoint, derive
// its start speed class again.
void CRoutePlan::ResetLeg() {
    m_switched = m_meetingMode = 0;
    m_startLinkFlag = 1;
    m_stop = 0;
    m_state.ClearFreeze();
}

// m_bestTotal starts far above any real cost, so the first meeting found always becomes the best.
void CRoutePlan::PrepareLeg() {
    m_switched = m_meetingMode = 0;
    m_fwdMeet = m_bwdMeet = -1;
    m_visits = 0;
    m_meetings = 0;
    m_lastMeetVisits = 0;
    m_bestTotal = 1000000000.0f;
    m_handedBack = 0;
    m_fwdMinH = RouteSearchState::kFarAway;
    m_fwdMaxD = 0.0f;
    m_keptS = 0.0f;
    m_bwdMaxD = 0.0f;
    m_longForward = false;
}

// Moves waypoint i onto the link of the last path item. When that item's side is 1, the position
// takes the link's other end node. It records whether that node is pass-through, and fails on an
// empty path.
bool CRoutePlan::AdjustWaypoint(int i) {
    if (m_routePath.empty()) return false;
    const PathItem& last = m_routePath.back();
    LinkPos pos = m_points.Waypoint(i);
    pos.mapId = last.mapId;
    pos.linkId = last.linkId;
    pos.nodeId = last.nodeId;
    std::uint8_t link[mrformat::kLinkSize], node[mrformat::kNodeSize];
    if (last.side == 1) {
        if (ReadLink(link, last.mapId, last.linkId, 3) != 1) {
            Log(__LINE__, "read link Error");
            return false;
        }
        std::uint16_t a = mrformat::LinkStartNode(link), b = mrformat::LinkEndNode(link);
        pos.nodeId = last.nodeId == a ? b : a;
    }
    if (ReadNode(node, pos.mapId, pos.nodeId, 3) != 1) return false;
    m_viaPlainNode = mrformat::IsPassThrough(mrformat::U32(node + 4)) ? 1 : 0;
    return m_points.ReplaceWaypoint(i, pos);
}

// m_tripCost is reset first, so a failed search reports 0. On success it prices the whole path
// against the straight start→goal distance.
int CRoutePlan::Search() {
    // A route that fails part-way (a later leg, or the route path full) leaves no route behind:
    // the legs found before the failure are no route to the goal.
    m_tripCost = 0.0;
    int code = SearchLegs();
    if (code != kFound) {
        m_routePath.clear();
        return code;
    }
    const LinkPos& s = m_points.Start();
    const LinkPos& g = m_points.Goal();
    m_tripCost = PricePath(m_routePath, Distance(m_reader, s.x, s.y, g.x, g.y, s.mapId, g.mapId));
    return code;
}

int CRoutePlan::SearchLegs() {
    if (!m_initialised) return kInternal;
    m_routePath.clear();
    m_routePath.reserve(kRoutePathItems);
    m_lastLegCost = 0.0f;
    m_routeCost = 0.0;
    m_viaPlainNode = 0;
    const int n = m_points.WaypointCount();
    // Counts down as each leg finishes, so it shows how many legs are still to search.
    m_legsRemaining = n + 1;
    ErrorLog::Instance().TakeErrorCode(); // nothing left over from an earlier search
    for (int i = 0; i <= n; ++i) {
        if (!SelectLeg(i)) return Fail(__LINE__, "get Searching flag Error", kInternal);
        int check = CheckPoints();
        if (check != kFound) return Fail(__LINE__, "Node Setting Error", check);
        m_D = Distance(m_reader, m_legStart.x, m_legStart.y, m_legEnd.x, m_legEnd.y, m_legStart.mapId,
                       m_legEnd.mapId);
        // Written negated so that a NaN distance also fails; the range is 0 to 1,000,000.
        if (!(m_D >= 0.0f && m_D <= 1000000.0f))
            return Fail(__LINE__, "distance setting error", kBadDistance);

        PrepareLeg();
        if (OnOneLink(i)) {
            // The leg's end lies ahead on the link the car is on: the leg is that link alone.
            // (A later leg's first item repeats the waypoint's link, so it adds nothing.)
            if (i == 0) {
                // Only leg 0 adds the item. legEnd is 1 when more legs follow, 0 on the last leg.
                PathItem item{m_legStart.mapId, m_legStart.linkId, m_legStart.nodeId, 0, 0};
                item.legEnd = i < n ? 1 : 0;
                m_routePath.push_back(item);
            }
            ResetLeg();
            --m_legsRemaining;
            if (i < n && !AdjustWaypoint(i)) return Fail(__LINE__, "adjust via node Error", kInternal);
            continue;
        }
        // The start node: the start link, left at the leg start's node.
        SearchNode* start = nullptr;
        std::int32_t startIndex = m_pool.Allocate(start);
        if (startIndex < 0) {
            Log(__LINE__, "Nodefactory Error");
            return ErrorLog::Instance().TakeErrorCode();
        }
        start->key = 0;
        start->mapId = m_legStart.mapId;
        start->linkId = m_legStart.linkId;
        start->nodeId = m_legStart.nodeId;
        start->level = 0;
        start->pred = startIndex;
        if (!m_forward.MakeCostMap(start->mapId)) {
            Log(__LINE__, "make next cost Error");
            ReleaseSearch();
            int code = ErrorLog::Instance().TakeErrorCode();
            return code ? code : kInternal;
        }
        int status = 1;
        // The entry index of the start link at its node; any status other than 1 means the node
        // could not be read.
        m_startEntry = EntryAt(start->mapId, start->nodeId, start->linkId, 3, status);
        if (status != 1) {
            Log(__LINE__, "Cache node read Error");
            ReleaseSearch();
            return kInternal;
        }
        start->entry = static_cast<std::int8_t>(m_startEntry);
        // The start is recorded under its own link's entry at its node only. (Recorded under
        // every entry, it would make the search drop every later arrival at that node: a route
        // that has to come back through the start's node, or whose goal link ends there, would
        // not be found, or only by a long way round.)
        m_forward.Store(start->mapId, start->nodeId, m_startEntry, 0.0f, startIndex);
        m_queue.Clear();
        m_queue.Push(*start);
        std::uint8_t startLink[mrformat::kLinkSize];
        if (ReadLink(startLink, start->mapId, start->linkId, 3) != 1) {
            Log(__LINE__, "read link Error");
            ReleaseSearch();
            return kInternal;
        }
        const LinkFields sl = LinkFields::From(startLink);
        // Only with the vehicle flag: the lane count, doubled on link type 2, so 2 lanes give 4.
        if (m_startLinkFlag && (m_state.FromVehicle() & 1))
            m_startSpeedClass = sl.linkType == 2 ? 2 * sl.lanes : sl.lanes;
        if (sl.oneWay != 0) m_startLinkFlag = 1;

        m_state.SetUpLeg(m_D);
        SetCacheBytes(1);
        // The straight-line distance picks the search: 3000 or more runs LongSearch, 2999.9 runs
        // ShortSearch.
        m_lastLegLong = !(m_D < 3000.0f);
        bool found = m_lastLegLong ? LongSearch() : ShortSearch();
        // The peak memory use is kept across legs and searches.
        m_peakMB = std::max(m_peakMB, MemoryUseMB());
        if (!found) {
            char line[200];
            std::snprintf(line, sizeof line, "StartPoint(%d,%d)\nEndPoint(%d,%d)", m_legStart.x, m_legStart.y,
                          m_legEnd.x, m_legEnd.y);
            ErrorLog::Instance().WriteText(line);
            std::snprintf(line, sizeof line, "UsingMem(%1.1f) PQSize(%d)", MemoryUseMB(), m_queue.Size());
            ErrorLog::Instance().WriteText(line);
            std::snprintf(line, sizeof line, "VisitCount(%d) PointDistance(%1.1f)", m_visits,
                          static_cast<double>(m_D));
            ErrorLog::Instance().WriteText(line);
            ReleaseSearch();
            int code = ErrorLog::Instance().TakeErrorCode();
            // A failed search never reports success without a route.
            return code ? code : kInternal;
        }
        std::vector<PathItem> leg;
        if (!BuildLegPath(leg)) {
            ReleaseSearch();
            return Fail(__LINE__, "Makeing Shortest Path Erorr", kInternal);
        }
        ReleaseSearch();
        m_routeCost += m_lastLegCost;
        // Later legs skip their first item, which repeats the waypoint's link. The limit is
        // checked before anything is appended, and min() keeps an empty leg from wrapping the
        // count: a path of 9990 items plus a leg of 15 from item 1 needs 10004 slots.
        std::size_t from = i == 0 ? 0 : 1;
        if (m_routePath.size() + (leg.size() - std::min(from, leg.size())) >
            static_cast<std::size_t>(kRoutePathItems))
            return Fail(__LINE__, "Makeing Shortest Path Erorr", kInternal);
        for (std::size_t k = from; k < leg.size(); ++k) m_routePath.push_back(leg[k]);
        ResetLeg();
        --m_legsRemaining;
        if (i < n && !AdjustWaypoint(i)) return Fail(__LINE__, "adjust via node Error", kInternal);
    }
    // The caches keep their blocks for the next search but not the switches of this one.
    if (!m_cache.ReleaseSearch()) return Fail(__LINE__, "cache release Error", kInternal);
    // The result is built by the route manager from RoutePath(), with the files read directly.
    SetCacheBytes(0);
    return kFound;
}

// Clears every point, the path and the search state. The engine stays initialised with its heap
// and cache, so new points can be set at once; it always returns true.
bool CRoutePlan::Release() {
    ResetLeg();
    PrepareLeg();
    m_visits = 0;
    m_D = 0.0f;
    m_startSpeedClass = 0;
    m_routePath.clear();
    m_state.Reset();
    m_points.Clear();
    m_startLinkFlag = 1;
    ReleaseSearch();
    return true;
}

// Forwards to the global conversion of the same name.
void CRoutePlan::MapToNetCoord(std::int32_t x, std::int32_t y, std::int32_t& netX, std::int32_t& netY) {
    ::MapToNetCoord(x, y, netX, netY);
}

void CRoutePlan::NetToMapCoord(std::int32_t x, std::int32_t y, std::int32_t& mapX, std::int32_t& mapY) {
    ::NetToMapCoord(x, y, mapX, mapY);
}
