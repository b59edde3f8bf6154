/*
 * Plans road routes and keeps their results. CRoute holds one route: matched start, goal and
 * waypoint positions, a header with points and names, and the path read back from a search result.
 * CRouteManager reads the map records and neighbour table under a data folder, owns the engine, an
 * edited route and a list of committed results with one selected. Init must run before any editing
 * or search. Points are set on the edited route and then searched; a successful route is committed
 * to the results and an editable copy continues. Before the engine is freed or replaced, every
 * route's engine pointer is cleared, and a dropped engine is rebuilt on demand.
 */
#include "route/RouteManager.h"

#include "base/Coords.h"
#include "base/ErrorLog.h"
#include "base/TextTruncate.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "route/RpResult.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Width of the start and goal name fields in the header; names are copied into and out of them as
// raw bytes of this size.
constexpr std::int32_t kNameField = RouteHeader::kNameSize;

// Ignores node and extra, so two points on one link match wherever they lie along it.
bool SameMapAndLink(const LinkPos& a, const LinkPos& b) {
    return a.mapId == b.mapId && a.linkId == b.linkId;
}

// A waypoint entry that repeats pos: the same map and either the same link or the same node.
bool RepeatsWaypoint(const RouteWaypointVector& waypoints, const LinkPos& pos) {
    for (int i = 0; i < waypoints.Count(); ++i) {
        const LinkPos& w = waypoints[i].pos;
        // A shared node alone counts as a repeat, even when the links differ.
        if (w.mapId == pos.mapId && (w.linkId == pos.linkId || w.nodeId == pos.nodeId)) return true;
    }
    return false;
}

// A start or goal name: CP949 of the text, cut to 20 bytes with dots when longer.
void StoreLongName(char* field, const CString& name) {
    std::string bytes =
        Utf16ToCp949(std::u16string_view(name.GetString(), static_cast<std::size_t>(name.GetLength())));
    // Cuts the converted bytes at their first zero, so the later strnlen and memcpy work on the
    // same length.
    bytes = bytes.substr(0, strnlen(bytes.c_str(), bytes.size()));
    // The working buffer grows with the text, so no name overruns it.
    std::vector<char> buffer(std::max<std::size_t>(256, bytes.size() + 1), 0);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    TruncateWithDots(buffer.data(), buffer.size(), kNameField);
    // Zeroing the whole field first leaves no bytes of an earlier, longer name behind a shorter
    // one.
    std::memset(field, 0, kNameField);
    std::memcpy(field, buffer.data(),
                std::min<std::size_t>(strnlen(buffer.data(), buffer.size()), kNameField));
}

// Turns a header name field back into text through RouteHeader::NameBytes and a CP949 decode.
CString NameToText(const char* field) {
    return CString(Cp949ToUtf16(RouteHeader::NameBytes(field)));
}

// The same conversion StoreLongName starts with, without the cut to the field width.
std::string TextToCp949(const CString& text) {
    std::string bytes =
        Utf16ToCp949(std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    return bytes.substr(0, strnlen(bytes.c_str(), bytes.size()));
}

// With no table object given, a temporary CRouteTableFile writes the bytes instead.
bool WriteTable(CRouteTableFile* table, const std::vector<std::uint8_t>& bytes) {
    if (table) return table->Write(bytes);
    CRouteTableFile direct;
    return direct.Write(bytes);
}

// (-1, -1) is the position the queries below return when no point is set.
POINT NoPoint() {
    POINT p;
    p.x = -1;
    p.y = -1;
    return p;
}

} // namespace

// ---- CRoute ----

CRoute::CRoute() : header(std::make_unique<RouteHeader>()), path(std::make_unique<CRoutePath>()) {}

// Kinds 0 to 4 are stored and 1 is returned; anything else returns 0 and leaves the kind as it
// was.
int CRoute::SetKind(int kind) {
    if (kind < 0 || kind > 4) return 0;
    header->kind = kind;
    return 1;
}

// A null argument leaves the current pointer in place, so this never clears an attached engine or
// box list.
void CRoute::AttachEngine(CRoutePlan* e, const std::vector<MapBox>* b) {
    if (e) engine = e;
    if (b) boxes = b;
}

// Returns kOk, one of CRouteManager's codes, or the engine's own search code when no route was
// found. The engine must be attached first.
int CRoute::Search() {
    if (!engine) return CRouteManager::kUnreadableResult;
    // Kinds 3 and 4 share the first parameter and differ only in the third. Kind 0 sets nothing,
    // so the engine keeps the parameters of its previous search.
    switch (header->kind) {
    case 1:
        engine->SetSearchParams(0, useTraffic, 0, vehicleStart);
        break;
    case 2:
        engine->SetSearchParams(3, useTraffic, 0, vehicleStart);
        break;
    case 3:
        engine->SetSearchParams(1, useTraffic, 0, vehicleStart);
        break;
    case 4:
        engine->SetSearchParams(1, useTraffic, 1, vehicleStart);
        break;
    default:
        break;
    }
    // Reversing swaps the matched positions, header points and names, then matches both points
    // again for their new roles. A match that fails keeps the swapped position.
    if (reverse) {
        if (waypoints.Count() > 0) return CRouteManager::kReverseWithWaypoints;
        std::swap(start, goal);
        std::swap(header->start, header->goal);
        char name[kNameField];
        std::memcpy(name, header->startName, kNameField);
        std::memcpy(header->startName, header->goalName, kNameField);
        std::memcpy(header->goalName, name, kNameField);
        CRoutePlan::PointResult r = engine->SetPoint(0, header->start.x, header->start.y);
        if (r.result > 0) start = r.pos;
        r = engine->SetPoint(1, header->goal.x, header->goal.y);
        if (r.result > 0) goal = r.pos;
    }
    // Example: nodeId 0xFFFF with extra 1 passes travelling 1. A search from the car whose start
    // has a node passes -1.
    if (vehicleStart == 1 || start.nodeId == 0xFFFF) {
        // A start on the car's matched link (no node chosen yet) carries the car's direction on
        // it: the route begins at the node ahead of the car, not behind it.
        const int travelling =
            start.nodeId == 0xFFFF && start.extra <= 1 ? static_cast<int>(start.extra) : -1;
        engine->SetPointOnLink(0, start.mapId, start.linkId, header->start.x, header->start.y, travelling);
    } else
        engine->SetPointRecord(0, start, header->start.x, header->start.y);

    // Header waypoint slots are rebuilt from the list, so they hold exactly the waypoints sent to
    // the engine. The points list collects start, waypoints and goal in travel order.
    header->ClearWaypoints();
    std::vector<RoutePoint> points{header->start};
    // The engine keeps no waypoints of an earlier search or attachment.
    engine->ClearWaypoints();
    // List entries past kMaxWaypoints are neither searched nor stored in the header.
    for (int i = 0; i < waypoints.Count() && i < kMaxWaypoints; ++i) {
        const RouteWaypoint& w = waypoints[i];
        engine->SetPointRecord(2, w.pos, w.x, w.y);
        header->waypoints[i] = RoutePoint{w.x, w.y};
        // Waypoint names go into the header as CP949, cut to kWaypointNameBytes.
        RouteHeader::SetName(header->waypointNames[i], TextToCp949(w.name), kWaypointNameBytes);
        points.push_back(header->waypoints[i]);
    }
    // The engine's point kinds as used here are 0 for start, 1 for goal and 2 for waypoint.
    engine->SetPointRecord(1, goal, header->goal.x, header->goal.y);
    points.push_back(header->goal);

    // Sums the straight legs. Example: start to waypoint 30 km plus waypoint to goal 40 km gives
    // 70 km, which is compared with kMaxRouteMetres. A trip over the limit returns kTooFar before
    // the engine searches.
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += StraightLineMetres(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    if (total > CRouteManager::kMaxRouteMetres) return CRouteManager::kTooFar;

    // The header is serialised before the search and becomes the start of the result blob, so
    // ReadBuffer reads these same bytes back as the header.
    std::uint8_t prefix[RouteHeader::kSize] = {};
    header->Write(prefix);

    // Times only the engine's search, not the result building that follows.
    const auto began = std::chrono::steady_clock::now();
    int code = engine->Search();
    searchMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    // Both costs are zero unless the engine found a route.
    searchCost = code == CRoutePlan::kFound ? engine->RouteCost() : 0.0;
    tripCost = code == CRoutePlan::kFound ? engine->TripCost() : 0.0;
    std::vector<std::uint8_t> blob;
    if (code == CRoutePlan::kFound) {
        RpResult result;
        const std::vector<PathItem>& items = engine->RoutePath();
        // The result builder works from the engine's points, reader and state, so it must be built
        // before engine->Release below.
        if (!result.Init(&engine->Points(), &engine->Reader(), &engine->State())) {
            code = CRouteManager::kResultFailed;
        } else {
            result.SetPrefix(prefix, RouteHeader::kSize);
            // A search from the car keeps its result as the route table too, and a table that
            // cannot be written fails the search. While the route locks are held the table's
            // writer writes the bytes beside the table at once and leaves only the flush and the
            // rename for after them.
            if (!result.Build(items.data(), static_cast<int>(items.size()), 0))
                code = CRouteManager::kResultFailed;
            else if ((vehicleStart & 1) && !WriteTable(table, result.Blob()))
                code = CRouteManager::kResultFailed;
            else
                blob = result.Blob();
        }
        // The engine's line for a route it found but could not turn into a result.
        if (code == CRouteManager::kResultFailed)
            ErrorLog::Instance().WriteErrorLog(__LINE__, "VelkoRoutePlan", "make result file Error");
    }
    // On failure the engine is released, the old path is dropped and the code is returned
    // unchanged.
    if (code != CRoutePlan::kFound) {
        engine->Release();
        path->Clear();
        hasResult = 0;
        return code;
    }
    // Reverse is cleared only after success, so the swap above happens once per found route.
    reverse = 0;
    hasResult = 1;
    engine->Release();
    // The result is always the blob of this search: an older route table file is never read
    // in its place.
    if (blob.empty() || !ReadBuffer(blob.data(), static_cast<std::int32_t>(blob.size()))) {
        path->Clear();
        hasResult = 0;
        return CRouteManager::kUnreadableResult;
    }
    // Only a successfully read path reaches here, so the overview always describes this search's
    // route.
    ComputeOverview();
    return CRouteManager::kOk;
}

// Sets the zoom step, scale and centre from the bounding box of the path. Paths that are invalid
// or have fewer than two points leave the previous values.
void CRoute::ComputeOverview() {
    if (!path->IsValid() || path->Points().Count() < 2) return;
    // Minima start at 480000 and 660000 and maxima at 0, so a coordinate moves them only when it
    // lies beyond those starting values.
    std::int32_t minX = 480000, maxX = 0, minY = 660000, maxY = 0;
    for (const CPathPoint& p : path->Points().Items()) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const std::int64_t w = static_cast<std::int64_t>(maxX) - minX, h = static_cast<std::int64_t>(maxY) - minY;
    static constexpr std::int64_t kSteps[9] = {640000, 160000, 40000, 10000, 5000, 2000, 1000, 500, 250};
    zoomStep = 1;
    // Picks the smallest threshold that still holds the larger span. Example: w 3000, h 1200: 250,
    // 500, 1000 and 2000 fail, 5000 fits at i 4, so zoomStep is 5. Spans over 160000 keep 1, and
    // kSteps[0] is never read.
    for (int i = 8; i >= 1; --i) {
        if (std::max(w, h) <= kSteps[i]) {
            zoomStep = i + 1;
            break;
        }
    }
    // The smaller span times 1/576000. Example: 1200 gives about 0.00208.
    scale = static_cast<float>(static_cast<double>(std::min(w, h)) * 1.7361111111111112e-6);
    // Centre is the box midpoint, with integer division rounding the half-span down.
    centreX = static_cast<std::int32_t>(minX + w / 2);
    centreY = static_cast<std::int32_t>(minY + h / 2);
}

// The header is read first and advances the reader to the path. False when the buffer is shorter
// than a header, the header fails, or the path reads nothing.
bool CRoute::ReadBuffer(const void* buffer, std::int32_t size) {
    if (!buffer || size < RouteHeader::kSize) return false;
    CMemReader reader(buffer, size);
    if (!header->Read(reader)) return false;
    return path->Read(reader) > 0;
}

// If the header fails, the path is not read at all.
bool CRoute::Load(CBinFile& file) {
    return header->Load(file) && path->Load(file) > 0;
}

// Reads the route table file; Open returns 0 on success.
bool CRoute::LoadResultFile() {
    CBinFile file;
    if (file.Open(kRouteTablePath, CBinFile::kModeRead) != 0) return false;
    const bool ok = Load(file);
    file.Close();
    return ok;
}

// ---- CRouteManager: life cycle ----

CRouteManager::CRouteManager() : m_edited(std::make_unique<CRoute>()) {
    // Room for a few results before the vector grows.
    m_results.reserve(4);
}

// Frees the engine before the records it reads.
CRouteManager::~CRouteManager() {
    Release();
}

// Returns 1 when the records, neighbour table and engine are all ready, and 0 on any failure.
int CRouteManager::Init(const CString& dataFolder) {
    // The engine reads the map records kept here: it goes before they are read again.
    if (m_edited) m_edited->engine = nullptr;
    for (auto& route : m_results) route->engine = nullptr;
    m_engine.reset();
    m_engineDue = false;
    m_stopDue = false;
    m_dataFolder = dataFolder;
    CBinFile file;
    // File layout: a 16-bit map count, the manage header, then count fixed-size map records.
    if (file.Open(dataFolder + u"\\MRData\\MRManage.bin", CBinFile::kModeRead) != 0) return 0;
    std::uint16_t count = 0;
    const long size = file.GetSize();
    // The count must be 1 to 9999 and the file at least header plus records long. Example: count 3
    // needs kManageHeaderSize plus 3 times kMapRecordSize bytes.
    if (file.Read(count) != 2 ||
        file.Read(m_manageHeader, sizeof m_manageHeader) != static_cast<int>(sizeof m_manageHeader) ||
        count < 1 || count > 9999 ||
        size < static_cast<long>(mrformat::kManageHeaderSize) +
                   static_cast<long>(count) * mrformat::kMapRecordSize) {
        file.Close();
        return 0;
    }
    // All records are read in one block before anything is replaced, so a short read leaves the
    // old records intact.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * mrformat::kMapRecordSize);
    if (file.Read(raw.data(), static_cast<int>(raw.size())) != static_cast<int>(raw.size())) {
        file.Close();
        return 0;
    }
    file.Close();
    m_mapCount = count;
    m_records.assign(count, MRMapRecord());
    m_recordBoxes.assign(count, MRBox());
    m_netBoxes.assign(count, MapBox());
    m_mapBoxes.assign(count, MapBox());
    // Each record's box is kept twice in net coordinates, for the engine and as MapBox, and once
    // converted to map coordinates. South-west becomes x1/y1 and north-east becomes x2/y2.
    for (int i = 0; i < count; ++i) {
        MRMapRecord& r = m_records[i];
        r.Unpack(raw.data() + static_cast<std::size_t>(i) * mrformat::kMapRecordSize);
        m_recordBoxes[i] = MRBox{r.west, r.south, r.east, r.north};
        m_netBoxes[i] = MapBox{r.west, r.south, r.east, r.north};
        MapBox& m = m_mapBoxes[i];
        NetToMapCoord(r.west, r.south, m.x1, m.y1);
        NetToMapCoord(r.east, r.north, m.x2, m.y2);
    }
    // The neighbour table must be in memory before CreateEngine, which hands it to the engine.
    if (!ReadNeighbourTable()) return 0;
    return CreateEngine();
}

// Reads the whole neighbour file into memory. An empty file succeeds with an empty table, and the
// table is cleared first so a failure leaves it empty.
bool CRouteManager::ReadNeighbourTable() {
    CBinFile file;
    m_neighbours.clear();
    if (file.Open(m_dataFolder + u"\\MRData\\MRNeighb.bin", CBinFile::kModeRead) != 0) return false;
    const long size = file.GetSize();
    if (size < 0) return false;
    m_neighbours.resize(static_cast<std::size_t>(size));
    const int got = size > 0 ? file.Read(m_neighbours.data(), static_cast<int>(size)) : 0;
    file.Close();
    return got == size;
}

// The engine is freed, and marked for rebuilding only when map records are loaded.
void CRouteManager::DropEngine() {
    // No route keeps a pointer to the engine that goes.
    if (m_edited) m_edited->engine = nullptr;
    for (auto& route : m_results) route->engine = nullptr;
    m_engine.reset();
    m_engineDue = !m_records.empty();
}

// Null before Init, after Release, or when a creation attempt fails.
CRoutePlan* CRouteManager::EnsureEngine() {
    if (!m_engine && m_engineDue) CreateEngine();
    return m_engine.get();
}

// Returns 1 with a ready engine or 0 without one. A failed Init also clears m_engineDue, so
// EnsureEngine does not retry it until the next DropEngine or Init.
int CRouteManager::CreateEngine() {
    // No route keeps a pointer to the engine that is about to go.
    if (m_edited) m_edited->engine = nullptr;
    for (auto& route : m_results) route->engine = nullptr;
    m_engine.reset();
    m_engineDue = false;
    auto engine = std::make_unique<CRoutePlan>();
    // The reader takes the map records and boxes and the neighbour table the manager read: the
    // engine opens neither file again.
    if (!m_neighbours.empty())
        engine->UseNeighbourTable(m_neighbours.data(), static_cast<std::int64_t>(m_neighbours.size()));
    if (!engine->Init(m_dataFolder, m_records.empty() ? nullptr : m_records.data(),
                      m_recordBoxes.empty() ? nullptr : m_recordBoxes.data(),
                      static_cast<int>(m_records.size())))
        return 0;
    m_engine = std::move(engine);
    // A stop asked for while no engine existed is applied to the new one.
    if (m_stopDue) m_engine->SetStop(1);
    m_stopDue = false;
    return 1;
}

// After this, EnsureEngine returns null until Init runs again, and a fresh empty route is edited.
void CRouteManager::Release() {
    m_engine.reset();
    m_engineDue = false;
    m_stopDue = false;
    m_records.clear();
    m_recordBoxes.clear();
    m_netBoxes.clear();
    m_mapBoxes.clear();
    m_neighbours.clear();
    m_results.clear();
    Select(nullptr);
    m_selectedIndex = -1;
    m_edited = std::make_unique<CRoute>();
}

// Stops a running search or, when the engine is only due, the one that will be built.
void CRouteManager::StopSearch() {
    if (m_engine)
        m_engine->SetStop(1);
    else if (m_engineDue)
        m_stopDue = true; // the engine still to be made is stopped as it would have been
}

// ---- editing ----

int CRouteManager::SetStart(int x, int y, const CString& name) {
    // Returns -1 with no engine, the engine's code when matching fails, 0 when refused, else the
    // engine's positive code. Map coordinates are converted, so the header holds net coordinates.
    if (!EnsureEngine()) return -1;
    std::int32_t nx = 0, ny = 0;
    MapToNetCoord(x, y, nx, ny);
    CRoutePlan::PointResult r = m_engine->SetPoint(0, nx, ny);
    if (r.result < 1) return r.result;
    if (RepeatsWaypoint(m_edited->waypoints, r.pos)) return 0;
    // The goal's own place is refused; another place on the goal's link makes a route along it.
    if (SameMapAndLink(m_edited->goal, r.pos) && m_edited->header->goal.x == nx &&
        m_edited->header->goal.y == ny)
        return 0;
    m_edited->header->start = RoutePoint{nx, ny};
    m_edited->startSet = 1;
    StoreLongName(m_edited->header->startName, name);
    m_edited->startText = name;
    m_edited->start = r.pos;
    return r.result;
}

// Same returns and rules as SetStart, with the start's place refused instead of the goal's.
int CRouteManager::SetGoal(int x, int y, const CString& name) {
    if (!EnsureEngine()) return -1;
    std::int32_t nx = 0, ny = 0;
    MapToNetCoord(x, y, nx, ny);
    CRoutePlan::PointResult r = m_engine->SetPoint(1, nx, ny);
    if (r.result < 1) return r.result;
    if (RepeatsWaypoint(m_edited->waypoints, r.pos)) return 0;
    if (SameMapAndLink(m_edited->start, r.pos) && m_edited->header->start.x == nx &&
        m_edited->header->start.y == ny)
        return 0;
    // Only an accepted goal saves the previous one, so RestorePrevGoal goes back exactly one
    // accepted change.
    m_prevGoal = m_edited->header->goal;
    std::memset(m_prevGoalName, 0, sizeof m_prevGoalName);
    std::memcpy(m_prevGoalName, m_edited->header->goalName, kNameField);
    m_prevGoalPos = m_edited->goal;
    m_edited->header->goal = RoutePoint{nx, ny};
    m_edited->goalSet = 1;
    StoreLongName(m_edited->header->goalName, name);
    m_edited->goalText = name;
    m_edited->goal = r.pos;
    return r.result;
}

// Takes net coordinates and a link as given, with no engine matching and a fixed name. Always
// returns 1.
int CRouteManager::SetStartAtCurrentPos(std::uint16_t mapId, std::uint16_t linkId, std::uint32_t extra, int x,
                                        int y) {
    LinkPos pos;
    pos.mapId = mapId;
    pos.linkId = linkId;
    pos.extra = extra;
    m_edited->start = pos;
    m_edited->header->start = RoutePoint{x, y};
    RouteHeader::SetName(m_edited->header->startName, Utf16ToCp949(u"현위치"));
    m_edited->startText = u"현위치";
    m_edited->startSet = 1;
    return 1;
}

// An index equal to the count appends; a smaller index replaces that waypoint rather than
// inserting before it. Returns -1, 0, kRepeatedWaypoint, or the engine's code.
int CRouteManager::InsertWaypoint(int x, int y, const CString& name, int index) {
    if (!EnsureEngine()) return -1;
    RouteWaypointVector& list = m_edited->waypoints;
    // The header has five slots: an index past the end, or a sixth waypoint, is refused.
    if (index < 0 || index > list.Count() || (index == list.Count() && list.Count() >= CRoute::kMaxWaypoints))
        return 0;
    std::int32_t nx = 0, ny = 0;
    MapToNetCoord(x, y, nx, ny);
    CRoutePlan::PointResult r = m_engine->SetPoint(2, nx, ny);
    // The engine is used only to match the point; Search sends every waypoint again itself.
    m_engine->ClearWaypoints();
    // The repeat check comes before the match result, so a repeated position gives
    // kRepeatedWaypoint even when matching failed.
    if (RepeatsWaypoint(list, r.pos)) return kRepeatedWaypoint;
    if (r.result < 1) return r.result;
    const LinkPos& s = m_edited->start;
    const LinkPos& g = m_edited->goal;
    // A waypoint on the start's or goal's node or link is refused.
    if (s.mapId == r.pos.mapId && (s.nodeId == r.pos.nodeId || s.linkId == r.pos.linkId)) return 0;
    if (g.mapId == r.pos.mapId && (g.nodeId == r.pos.nodeId || g.linkId == r.pos.linkId)) return 0;
    RouteWaypoint w;
    w.pos = r.pos;
    w.x = nx;
    w.y = ny;
    w.name = name;
    m_edited->waypointsChanged = 1;
    if (index < list.Count())
        list[index] = w;
    else
        list.Add(w);
    return r.result;
}

// Out-of-range indexes are ignored. Header waypoint slots change only at the next Search.
void CRouteManager::RemoveWaypoint(int i) {
    RouteWaypointVector& list = m_edited->waypoints;
    if (i < 0 || i >= list.Count()) return;
    list.Erase(i, i + 1);
    m_edited->waypointsChanged = 1;
}

// Index 0 cannot move up; any other valid index swaps with the one before it.
void CRouteManager::MoveWaypointUp(int i) {
    RouteWaypointVector& list = m_edited->waypoints;
    if (i < 1 || i >= list.Count()) return;
    std::swap(list[i], list[i - 1]);
    m_edited->waypointsChanged = 1;
}

// The last waypoint, or an index at or past kMaxWaypoints, does not move.
void CRouteManager::MoveWaypointDown(int i) {
    RouteWaypointVector& list = m_edited->waypoints;
    if (i < 0 || i >= CRoute::kMaxWaypoints || i + 1 >= list.Count()) return;
    std::swap(list[i], list[i + 1]);
    m_edited->waypointsChanged = 1;
}

// Without a saved goal, the goal is unset but its name and matched position stay.
void CRouteManager::RestorePrevGoal() {
    if (m_prevGoal.IsSet()) {
        m_edited->goalSet = 1;
        m_edited->header->goal = m_prevGoal;
        std::memcpy(m_edited->header->goalName, m_prevGoalName, kNameField);
        m_edited->goal = m_prevGoalPos;
    } else {
        m_edited->goalSet = 0;
        m_edited->header->goal = RoutePoint();
    }
}

// The start counts as unset when either coordinate is -1; the goal uses IsSet.
int CRouteManager::CheckPoints() {
    const RouteHeader& h = *m_edited->header;
    if (h.start.x == -1 || h.start.y == -1) return kNoStart;
    if (h.goal.IsSet()) return kOk;
    return kNoGoal;
}

// ---- searching ----

int CRouteManager::Search(int vehicleStart) {
    // The engine may be null here; the check after CheckPoints turns that into kUnreadableResult.
    m_edited->AttachEngine(EnsureEngine(), &m_mapBoxes);
    m_edited->table = &m_table;
    m_edited->vehicleStart = vehicleStart;
    int code = CheckPoints();
    if (code != kOk) return code;
    if (!m_engine) return FinishSearch(kUnreadableResult);
    return FinishSearch(m_edited->Search());
}

// Success marks the last search. With m_routeChoice set, the engine stays for further searches;
// otherwise it is dropped. Progress is reset either way so Reroute does not trim waypoints by an
// old position.
int CRouteManager::FinishSearch(int code) {
    if (code == kOk) {
        m_lastSearch = 1;
        m_loadedFromFile = false;
        if (m_routeChoice) {
            m_progressCounter = -1;
            return kOk;
        }
    } else {
        m_lastSearch = 0;
    }
    DropEngine();
    m_progressCounter = -1;
    return code;
}

// vehicleStart 0: the result is not written to the route table.
int CRouteManager::SearchRoute() {
    return Search(0);
}

// vehicleStart 1: the search runs from the car and writes the route table.
int CRouteManager::SearchRouteFromCurrentPos() {
    return Search(1);
}

// Searches again from the car toward the selected route's goal, dropping waypoints already passed
// or close by.
int CRouteManager::Reroute() {
    m_rerouting = 1;
    RouteWaypointVector& list = m_edited->waypoints;
    // Example: three waypoints with one still ahead gives two passed, and the first two go.
    // Progress equal to the count means none were passed.
    if (m_progressCounter != -1 && m_progressCounter != list.Count() && m_passedWaypoints > 0)
        list.Erase(0, std::min(m_passedWaypoints, list.Count()));
    const RoutePoint& from = m_edited->header->start;
    int nearest = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (StraightLineMetres(from.x, from.y, list[i].x, list[i].y) < kRerouteNearMetres) nearest = i;
    if (nearest >= 0) list.Erase(0, nearest + 1);

    m_edited->AttachEngine(EnsureEngine(), &m_mapBoxes);
    m_edited->table = &m_table;
    m_edited->vehicleStart = 1;
    // Only the goal comes from the selected result; the edited route keeps its own start and
    // waypoints.
    if (m_selected && m_selected != m_edited.get()) {
        m_edited->goal = m_selected->goal;
        m_edited->header->goal = m_selected->header->goal;
        std::memcpy(m_edited->header->goalName, m_selected->header->goalName, kNameField);
    }
    int code = CheckPoints();
    if (code != kOk) {
        m_rerouting = 0;
        return code;
    }
    code = FinishSearch(m_engine ? m_edited->Search() : kUnreadableResult);
    m_rerouting = 0;
    return code;
}

// Copies the points, names, header and options, but not the path, result flag or scale. The
// previous-goal memory is cleared so RestorePrevGoal cannot reach a goal from before the copy.
void CRouteManager::CopyRouteForEditing(const CRoute& from, CRoute& to) {
    to.start = from.start;
    to.startText = from.startText;
    to.goal = from.goal;
    to.goalText = from.goalText;
    to.waypoints = from.waypoints;
    *to.header = *from.header;
    to.reverse = from.reverse;
    to.zoomStep = from.zoomStep;
    to.centreX = from.centreX;
    to.centreY = from.centreY;
    to.useTraffic = from.useTraffic;
    m_prevGoal = RoutePoint();
    std::memset(m_prevGoalName, 0, sizeof m_prevGoalName);
    m_prevGoalPos.Reset();
}

// The searched route moves into the results with its path and is selected, while a path-less copy
// becomes the edited route. Always returns 1.
int CRouteManager::CommitRoute() {
    auto copy = std::make_unique<CRoute>();
    CopyRouteForEditing(*m_edited, *copy);
    m_results.push_back(std::move(m_edited));
    m_edited = std::move(copy);
    Select(m_results.back().get());
    m_selectedIndex = static_cast<int>(m_results.size()) - 1;
    return 1;
}

// With two or more results and a valid selection that one is kept, otherwise the first. The rest
// are freed and the engine is dropped in every case.
void CRouteManager::AcceptSelectedResult() {
    if (!m_results.empty()) {
        const int k = m_results.size() >= 2 && m_selectedIndex >= 0 && m_selectedIndex < GetRouteCount()
                          ? m_selectedIndex
                          : 0;
        m_routeActive = 1;
        KeepOnlyResult(k);
        Select(m_results.front().get());
        m_selectedIndex = 0;
        m_edited->header->kind = m_selected->header->kind;
    }
    DropEngine();
}

// Kind 0 selects the first result. Other kinds select the last result of that kind, and no match
// leaves the selection unchanged. Always returns 1.
int CRouteManager::SelectResult(int kind) {
    if (m_results.empty()) return 1;
    if (kind == 0) {
        Select(m_results.front().get());
        m_selectedIndex = 0;
        return 1;
    }
    for (int i = GetRouteCount() - 1; i >= 0; --i) {
        if (m_results[i]->header->kind == kind) {
            Select(m_results[i].get());
            m_selectedIndex = i;
            break;
        }
    }
    return 1;
}

// Clears the selection too, since it may point into the freed results.
void CRouteManager::ClearResults() {
    m_results.clear();
    Select(nullptr);
    m_selectedIndex = -1;
}

// Out-of-range k does nothing. The kept route is moved out before the clear, so it survives;
// callers select again afterwards.
void CRouteManager::KeepOnlyResult(int k) {
    if (k < 0 || k >= GetRouteCount()) return;
    std::unique_ptr<CRoute> keep = std::move(m_results[static_cast<std::size_t>(k)]);
    m_results.clear();
    m_results.push_back(std::move(keep));
}

// -1 for an out-of-range index, otherwise that result's kind.
int CRouteManager::GetResultId(int i) const {
    if (i < 0 || i >= GetRouteCount()) return -1;
    return m_results[static_cast<std::size_t>(i)]->header->kind;
}

// ---- following ----

bool CRouteManager::UpdateProgress(std::uint16_t mapId, std::uint16_t linkId, int c, int d, int* counter) {
    // The path reports how many waypoints remain ahead. Example: three waypoints with one ahead
    // gives two passed, and the count never drops below zero.
    if (!m_selected) return false;
    int ahead = 0;
    if (!m_selected->path->UpdateProgress(mapId, linkId, c, d, ahead)) return false;
    m_progressCounter = ahead;
    if (counter) *counter = ahead;
    m_passedWaypoints = std::max(0, m_selected->waypoints.Count() - ahead);
    return true;
}

// ---- queries ----

POINT CRouteManager::HeaderPoint(const RoutePoint& p) const {
    // Header points are in net coordinates; callers get map coordinates.
    POINT out;
    std::int32_t x = 0, y = 0;
    NetToMapCoord(p.x, p.y, x, y);
    out.x = x;
    out.y = y;
    return out;
}

// The selected route's start wins, then the edited one's, then (-1, -1).
POINT CRouteManager::GetStartPos() const {
    if (m_selected && m_selected->header->start.IsSet()) return HeaderPoint(m_selected->header->start);
    if (m_edited->header->start.IsSet()) return HeaderPoint(m_edited->header->start);
    return NoPoint();
}

POINT CRouteManager::GetGoalPos() const {
    if (m_selected && m_selected->header->goal.IsSet()) return HeaderPoint(m_selected->header->goal);
    if (m_edited->header->goal.IsSet()) return HeaderPoint(m_edited->header->goal);
    return NoPoint();
}

// A pinned point overrides the goal only when both of its coordinates are set.
POINT CRouteManager::GetTargetPos() const {
    if (m_pinnedX != -1 && m_pinnedY != -1) {
        POINT p;
        p.x = m_pinnedX;
        p.y = m_pinnedY;
        return p;
    }
    return GetGoalPos();
}

// Reads the edited route's list, not the selected result.
POINT CRouteManager::GetWaypointPos(int i) const {
    const RouteWaypointVector& list = m_edited->waypoints;
    if (i < 0 || i >= list.Count() || list[i].x == -1 || list[i].y == -1) return NoPoint();
    return HeaderPoint(RoutePoint{list[i].x, list[i].y});
}

// Uses the selected route when there is one, otherwise the edited route.
CString CRouteManager::GetStartName() const {
    const CRoute* route = m_selected ? m_selected : m_edited.get();
    return NameToText(route->header->startName);
}

CString CRouteManager::GetGoalName() const {
    const CRoute* route = m_selected ? m_selected : m_edited.get();
    return NameToText(route->header->goalName);
}

// Returns raw CP949 bytes in a member buffer that GetWaypointNameA also writes, so the text lasts
// only until either is called again.
const char* CRouteManager::GetGoalNameA() {
    const CRoute* route = m_selected ? m_selected : m_edited.get();
    std::memset(m_nameBuffer, 0, sizeof m_nameBuffer);
    std::memcpy(m_nameBuffer, route->header->goalName, kNameField);
    return m_nameBuffer;
}

// Header names are the CP949 copies Search writes or a loaded file holds; GetWaypointLabel gives
// the full list text instead.
CString CRouteManager::GetWaypointName(int i) const {
    if (i < 0 || i >= RouteHeader::kWaypoints) return CString();
    return NameToText(m_edited->header->waypointNames[i]);
}

const char* CRouteManager::GetWaypointNameA(int i) {
    std::memset(m_nameBuffer, 0, sizeof m_nameBuffer);
    if (i >= 0 && i < RouteHeader::kWaypoints)
        std::memcpy(m_nameBuffer, m_edited->header->waypointNames[i], kNameField);
    return m_nameBuffer;
}

CString CRouteManager::GetWaypointLabel(int i) const {
    if (i < 0 || i >= m_edited->waypoints.Count()) return CString();
    return m_edited->waypoints[i].name;
}

bool CRouteManager::HasGoal() const {
    return (m_selected && m_selected->header->goal.IsSet()) || m_edited->header->goal.IsSet();
}

// 0 when no result is selected.
float CRouteManager::GetRouteScale() const {
    return m_selected ? m_selected->scale : 0.0f;
}

// Checks only the edited route.
bool CRouteManager::IsGoalMissing() const {
    return m_edited->header->goal.x == -1 || m_edited->header->goal.y == -1;
}

// Clears both the list and the header slots, so they stay in step.
void CRouteManager::ClearWaypoints() {
    m_edited->waypoints.Clear();
    m_edited->header->ClearWaypoints();
}

// With no results, this reports the edited route's flag and ignores i.
int CRouteManager::GetRouteOption(int i) const {
    if (m_results.empty()) return m_edited->hasResult;
    if (i < 0 || i >= GetRouteCount()) return 0;
    return m_results[static_cast<std::size_t>(i)]->hasResult;
}

// When the selected route is the edited one, it is cleared twice with no extra effect. Header
// start and goal points are not reset here. Returns the result of removing the route table.
bool CRouteManager::ClearRoute() {
    for (CRoute* route : {m_selected, m_edited.get()}) {
        if (!route) continue;
        route->path->Clear();
        route->hasResult = 0;
        route->waypoints.Clear();
        route->header->ClearWaypoints();
        route->start.Reset();
        route->goal.Reset();
        route->startSet = 0;
        route->waypointsChanged = 0;
        route->reverse = 0;
        route->vehicleStart = 0;
    }
    if (m_engine) m_engine->Release();
    m_pinnedX = m_pinnedY = -1;
    m_pinnedName = CString();
    m_pinnedPos.Reset();
    m_loadedFromFile = false;
    return m_table.Remove();
}

// (-1, -1) in either coordinate hands GetTargetPos back to the goal.
void CRouteManager::SetPinnedPoint(int x, int y) {
    m_pinnedX = x;
    m_pinnedY = y;
}

// ---- route files ----

bool CRouteManager::SaveRouteFile(const char16_t* fileName) {
    // False with no selection. An empty or null name writes the route table, any other name
    // replaces that file.
    if (!m_selected) return false;
    if (!fileName || !*fileName) return m_table.Write(RouteFileBytes());
    return ReplaceFileContents(CString(fileName), RouteFileBytes());
}

// Header bytes followed by the packed path: the layout ReadBuffer and Load read.
std::vector<std::uint8_t> CRouteManager::RouteFileBytes() const {
    if (!m_selected) return {};
    std::vector<std::uint8_t> bytes(RouteHeader::kSize);
    m_selected->header->Write(bytes.data());
    const std::vector<std::uint8_t> stream = m_selected->path->Pack();
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

bool CRouteManager::LoadRouteFile(const char16_t* fileName) {
    // An empty or null name means the route table file.
    const CString name = fileName && *fileName ? CString(fileName) : CString(kRouteTablePath);
    // A route table change still waiting is written first, so the file read is the last one.
    if (!fileName || !*fileName) m_table.Settle();
    // Loading into a separate route leaves the edited route untouched if the file cannot be read.
    CRoute scratch;
    bool loaded = false;
    {
        CBinFile file;
        if (file.Open(name, CBinFile::kModeRead) == 0) {
            loaded = scratch.Load(file);
            file.Close();
        }
    }
    if (!loaded) {
        // The current results stay; the route being edited becomes the one shown.
        Select(m_edited.get());
        m_selectedIndex = -1;
        return false;
    }
    // The loaded header and path move into the edited route; the old ones go with scratch on
    // return.
    ClearResults();
    std::swap(m_edited->header, scratch.header);
    std::swap(m_edited->path, scratch.path);
    // Nothing of the route edited before is carried into the loaded one.
    m_edited->start.Reset();
    m_edited->goal.Reset();
    m_edited->startText = CString();
    m_edited->goalText = CString();
    m_edited->waypoints.Clear();
    // Rebinding below needs an engine to match the stored points.
    m_edited->AttachEngine(EnsureEngine(), &m_mapBoxes);
    m_edited->hasResult = 1;
    m_routeActive = 1;
    m_edited->ComputeOverview();
    RebindLoadedRoute();
    // The loaded route becomes the only result and is selected, with an editable copy left behind.
    CommitRoute();
    // Only a named file counts as loaded from file; the route table does not.
    m_loadedFromFile = fileName && *fileName;
    return true;
}

// Matches the stored points again so editing and rerouting have link positions. It stops at an
// unset start or goal, ignores failed matches, and skips unset waypoint slots. Returns false only
// without an engine.
bool CRouteManager::RebindLoadedRoute() {
    if (!EnsureEngine()) return false;
    CRoute& route = *m_edited;
    const RouteHeader& h = *route.header;
    if (!h.start.IsSet()) return true;
    CRoutePlan::PointResult r = m_engine->SetPoint(0, h.start.x, h.start.y);
    route.start = r.pos;
    route.startText = NameToText(h.startName);
    if (!h.goal.IsSet()) return true;
    r = m_engine->SetPoint(1, h.goal.x, h.goal.y);
    route.goal = r.pos;
    route.goalText = NameToText(h.goalName);
    route.waypoints.Clear();
    for (int i = 0; i < RouteHeader::kWaypoints; ++i) {
        if (!h.waypoints[i].IsSet()) continue;
        r = m_engine->SetPoint(2, h.waypoints[i].x, h.waypoints[i].y);
        RouteWaypoint w;
        w.pos = r.pos;
        w.x = h.waypoints[i].x;
        w.y = h.waypoints[i].y;
        w.name = NameToText(h.waypointNames[i]);
        route.waypoints.Add(w);
    }
    // SetPoint with kind 2 was only for matching, so no waypoint is left in the engine.
    m_engine->ClearWaypoints();
    return true;
}
