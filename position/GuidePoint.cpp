/*
 * Loads the guide-point file into a grid of cells that index one flat vector of points. On each
 * position fix, Check searches the car's own cell and the three cells nearest its quarter for the
 * closest point that lies ahead, inside a box, within a look-ahead distance and within the heading
 * tolerance. That point must also sit on a link reachable from the car or ahead on the route; the
 * reachable set is rebuilt only when the car changes link or moves far enough. The user's points
 * are searched after the map points, and the winner's distance sets its distance clip and level.
 */
#include "position/GuidePoint.h"

#include "base/BinFile.h"
#include "base/Coords.h"
#include "position/Geometry.h"
#include "position/MRNetReader.h"
#include "position/MatchedPosSource.h"
#include "route/MRFormat.h"
#include "route/RoutePath.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Degrees allowed both between the car's heading and a point's heading, and between the car's
// heading and the bearing from the car to the point.
constexpr int kTolerance = 50;
// Half-widths of the search box on each axis, indexed by the step Check picks: step 12 on
// expressways gives 4909 and 4000, step 8 elsewhere gives 2863 and 2333.
constexpr std::int32_t kHalfX[13] = {4090, 409,  816,  1227, 1636, 2045, 2454,
                                     2863, 3272, 3681, 4090, 4500, 4909};
constexpr std::int32_t kHalfY[13] = {3333, 333,  666,  999,  1333, 1666, 2000,
                                     2333, 2666, 3000, 3333, 3666, 4000};
// Largest file Load accepts, 256 MiB.
constexpr long kMaxFile = 256L << 20;

// Scales each axis by its own factor and truncates the Euclidean length to an int.
int Metres(std::int32_t dx, std::int32_t dy) {
    const double mx = 0.27654 * dx, my = 0.30879 * dy;
    return static_cast<int>(std::sqrt(my * my + mx * mx));
}

} // namespace

CGuidePoint::CGuidePoint(CMRNetReader* reader) : m_reader(reader) {}

// For headings in 0..359 this yields (b - a) mod 360 with a single subtraction, and accepts it
// when it is within tolerance either way round. Example: a=350, b=10 gives 20, a match at
// tolerance 50; a=10, b=350 gives 700-360=340, which is above 310 and so also a match.
bool CGuidePoint::HeadingsMatch(int a, int b, int tolerance) {
    int d = a > 0 ? 360 - a + b : b;
    if (d >= 360) d -= 360;
    return d < tolerance || d > 360 - tolerance;
}

// The close clip reaches further on expressways (280 against 180 metres). A d below 1 gives 20,
// which SetLevel turns into no clip. Example: 500 metres on an ordinary road is past 480 and gives
// 18; 960 metres on an expressway gives 23.
int CGuidePoint::DistanceClip(int d, bool expressway) {
    if (expressway) {
        if (d < 1) return 20;
        if (d <= 280) return PromptRequest::kCloseClip;
        if (d < 481) return 16;
        if (d < 781) return 18;
        if (d <= 950) return 20;
        return 23;
    }
    if (d < 1) return 20;
    if (d <= 180) return PromptRequest::kCloseClip;
    if (d < 481) return 16;
    if (d <= 780) return 18;
    return 20;
}

bool CGuidePoint::Load(const std::u16string& folder) {
    // State is reset first, so any failure below leaves IsLoaded false with no cells and no
    // points.
    m_cells.clear();
    m_points.clear();
    m_loaded = false;
    CBinFile file;
    if (file.Open((folder + u"\\POINT\\newGuidePoint.MDC").c_str(), CBinFile::kModeRead) != 0) return false;
    const long size = file.GetSize();
    constexpr long kTableEnd = kTableOffset + kCells * 4L;
    // The file must hold at least the header and the table of kCells 32-bit offsets.
    if (size < kTableEnd || size > kMaxFile) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file.Read(bytes.data(), static_cast<int>(size)) != size) return false;
    // The 32-bit word at byte 6 must equal the file's size, otherwise the file is refused.
    if (mrformat::U32(&bytes[6]) != static_cast<std::uint32_t>(size)) return false;
    // A cell's points run from its offset to the next non-zero offset of a later cell, or to the
    // end of the file. One pass: a cell with a usable offset waits until that end is seen.
    const std::uint32_t fileSize = static_cast<std::uint32_t>(size);
    static const std::array<Cell, kCells> kEmpty{};
    m_cells.assign(kEmpty.begin(), kEmpty.end());
    int waiting = -1;
    std::uint32_t waitingStart = 0;
    // Closes the waiting cell at end. Its record count is the span divided by kRecordSize, so a
    // trailing partial record is dropped, and an end before the start leaves the cell empty.
    // Points are appended, so each cell's points form one run starting at first. Example: start
    // 25394 and end 25490 give 3 records.
    auto close = [&](std::uint32_t end) {
        if (waiting < 0 || end < waitingStart) return;
        Cell& cell = m_cells[static_cast<std::size_t>(waiting)];
        cell.offset = waitingStart;
        cell.first = static_cast<std::uint32_t>(m_points.size());
        cell.count = (end - waitingStart) / kRecordSize;
        // Cells are numbered column-major, so cell 67 is column 1, row 1. Each point's in-cell
        // offsets get its column and row times 10000 added.
        const int column = waiting / kRows, row = waiting % kRows;
        for (std::uint32_t k = 0; k < cell.count; ++k) {
            const std::uint8_t* r = &bytes[waitingStart + k * kRecordSize];
            Point p;
            // A zero first byte gives mode 1; any other value gives mode 2.
            p.directionMode = r[0] == 0 ? 1 : 2;
            p.type = r[1];
            p.speedLimit = r[2];
            // The stored heading is turned by 180 degrees, so 270 becomes 90.
            p.heading = (mrformat::U16(r + 3) + 180) % 360;
            const int dx = static_cast<int>(mrformat::U16(r + 5) * 0.8333333333333334);
            const int dy = mrformat::U16(r + 7);
            p.value = mrformat::U16(r + 9);
            PointFileToNetCoord(column * 10000 + dx, row * 10000 + dy, p.x, p.y);
            m_points.push_back(p);
        }
    };
    const std::uint8_t* table = bytes.data() + kTableOffset;
    for (int c = 0; c < kCells; ++c) {
        const std::uint32_t start = mrformat::U32(table + c * 4u);
        // A zero offset marks a cell with no points; it neither ends the waiting cell nor starts a
        // new one.
        if (start == 0) continue;
        // Every end lies inside the file: an offset past it is no end, and its cell stays empty.
        if (start <= fileSize) close(start);
        // An offset inside the table or past the file gives an empty cell.
        const bool usable = start >= static_cast<std::uint32_t>(kTableEnd) && start < fileSize;
        // An unusable offset still ends the cell before it, but then nothing waits, so no later
        // offset fills this cell.
        waiting = usable ? c : -1;
        waitingStart = start;
    }
    // The last waiting cell runs to the end of the file.
    close(fileSize);
    m_loaded = true;
    return true;
}

// Stored for the next Check: the road class picks the expressway limits, restart turns off the
// route fallback in OnCarRoad, and carItem is handed to the route's ahead test.
void CGuidePoint::SetContext(int roadClass, bool restart, int carItem) {
    m_roadClass = roadClass;
    m_restart = restart;
    m_carItem = carItem;
}

bool CGuidePoint::OnCarRoad(Point& p, const MatchResult& pos, CRoutePath* route) {
    // Status 2 accepts any point without a road check.
    if (pos.status == 2) return true;
    CMRNetReader* reader = m_reader ? m_reader : CMRNetReader::GetInstance();
    if (!reader) return false;
    // Divides before scaling, so 12345 with factor 27 gives 123*27 = 3321.
    auto scaled = [](std::int32_t v, int f) { return v / 100 * f; };
    // The reachable set is rebuilt only when none exists yet, the car is on another map or link,
    // or CalcDistance between the old and new scaled positions is 501 or more; otherwise the
    // earlier set is reused.
    const bool moved =
        !m_reachValid || m_reachMap != pos.mapId || m_reachLink != pos.linkIndex ||
        CalcDistance(scaled(pos.x, 27), scaled(pos.y, 31), scaled(m_reachX, 27), scaled(m_reachY, 31)) >= 501;
    if (moved) {
        m_reach.SetLimits(80, 30, 1500);
        // The direction argument is 0 when the position is reversed and 1 otherwise.
        m_reach.Expand(pos.mapId, pos.linkIndex, pos.reverse ? 0 : 1, pos.segmentIndex, pos.segmentPosition,
                       pos.heading, *reader);
        m_reachValid = true;
        m_reachMap = pos.mapId;
        m_reachLink = pos.linkIndex;
        m_reachX = pos.x;
        m_reachY = pos.y;
    }
    // A point with no link is matched to the nearest link within 200. Because p refers into
    // m_points, the match is cached for later checks. With no match, the point is refused this
    // time and tried again on the next check.
    if (p.mapId < 0) {
        std::uint16_t map = 0;
        std::int16_t link = -1;
        if (!FindNearestLink(p.x, p.y, p.heading, map, link, *reader, 200)) return false;
        p.mapId = map;
        p.linkIndex = link;
    }
    if (m_reach.Contains(p.mapId, p.linkIndex)) return true;
    // A point outside the reachable set still counts when there is a route and no restart,
    // provided it lies on the car's own link or the route reports it ahead.
    if (route && !m_restart)
        return (p.mapId == pos.mapId && p.linkIndex == pos.linkIndex) ||
               route->IsAheadWithin(m_carItem, p.mapId, p.linkIndex) == 1;
    return false;
}

bool CGuidePoint::Check(const MatchResult& pos, CUserPointList* userPoints, CRoutePath* route) {
    const bool expressway = m_roadClass == 1 || m_roadClass == 2;
    const int lookAhead = expressway ? 1200 : 780;
    const int step = expressway ? 12 : 8;
    const std::int32_t hx = kHalfX[step], hy = kHalfY[step];
    std::int32_t px = 0, py = 0;
    // Converts to point-file coordinates so the cell and the in-cell offset follow Load's grid.
    NetToPointFileCoord(pos.x, pos.y, px, py);
    const int column = px / 10000, row = py / 10000;
    const int qx = px % 10000, qy = py % 10000;
    // Quarter 1 means both in-cell halves are high, 3 both low, 2 only y high, and 4 only x high.
    const int quarter = qx < 5000 ? (qy < 5000 ? 3 : 2) : (qy < 5000 ? 4 : 1);
    // The result is reset on every call, so a miss leaves the defaults.
    m_result = GuidePointNotice{};
    bool found = false;
    // A kind of point the user switched off is passed over, so that it neither speaks nor stands
    // in front of a point of a kind still on (the nearest point found is the one announced).
    auto switchedOn = [&](int mode) { return mode >= 0 && mode <= 2 && m_switches.mode[mode]; };
    // Tests run cheapest first: the hx/hy box, then Metres below lookAhead, then the point's
    // heading, then the bearing from car to point, which drops points behind the car. d is set
    // only once the box test passes.
    auto passes = [&](std::int32_t x, std::int32_t y, int heading, int& d) {
        const std::int32_t dx = x - pos.x, dy = y - pos.y;
        if (!(std::llabs(dx) < hx && std::llabs(dy) < hy)) return false;
        d = Metres(dx, dy);
        if (d >= lookAhead) return false;
        if (!HeadingsMatch(pos.heading, heading, kTolerance)) return false;
        return HeadingsMatch(pos.heading, CalcBearing(pos.x, pos.y, x, y), kTolerance);
    };
    if (m_loaded && px >= 0 && py >= 0 && column < kColumns && row < kRows) {
        // The row is chosen by quarter; row 0 is unused because quarter is never 0. The offsets
        // step 1 for a row, 66 (kRows) for a column, and 65 or 67 for a diagonal. Example: quarter
        // 1 adds the next row, the next column and the diagonal between them.
        static constexpr int kNeighbours[5][3] = {
            {0, 0, 0}, {1, 67, 66}, {-65, 1, -66}, {-66, -67, -1}, {66, -1, 65}};
        const int own = column * kRows + row;
        const int cells[4] = {own, own + kNeighbours[quarter][0], own + kNeighbours[quarter][1],
                              own + kNeighbours[quarter][2]};
        for (int c : cells) {
            if (c < 0 || c >= kCells) continue;
            const Cell& cell = m_cells[c];
            for (std::uint32_t k = 0; k < cell.count; ++k) {
                Point& p = m_points[cell.first + k];
                // Disabled points and points of a switched-off mode are skipped without clearing
                // their state.
                if (!p.enabled || !switchedOn(p.directionMode)) continue;
                int d = 0;
                // OnCarRoad runs only after the geometric tests pass. A point replaces the best
                // only when strictly nearer, so on a tie the first one found is kept.
                if (passes(p.x, p.y, p.heading, d) && OnCarRoad(p, pos, route) &&
                    (!found || d < m_result.distance)) {
                    found = true;
                    m_result.x = p.x;
                    m_result.y = p.y;
                    m_result.directionMode = p.directionMode;
                    m_result.heading = p.heading;
                    m_result.type = p.type;
                    m_result.speedLimit = p.speedLimit;
                    m_result.distance = d;
                    m_result.index = static_cast<int>(cell.first + k);
                    m_result.value = p.value;
                } else {
                    // Any point that is not taken as the new best here has its state cleared.
                    std::fill(std::begin(p.state), std::end(p.state), 0);
                }
            }
        }
    }
    // User points are read only when switch 0 is on and Refresh succeeds. Because they are checked
    // after the map points, a user point wins only when strictly nearer.
    if (userPoints && switchedOn(0) && userPoints->Refresh(pos.x, pos.y)) {
        for (int i = 0; i < userPoints->Count(); ++i) {
            SafePointEntry* r = userPoints->At(i);
            if (!r) continue;
            int d = 0;
            if (r->enabled && passes(r->x, r->y, r->heading, d) && (!found || d < m_result.distance)) {
                found = true;
                // The result is reset so that no field of an earlier map point, such as value,
                // survives.
                m_result = GuidePointNotice{};
                m_result.x = r->x;
                m_result.y = r->y;
                m_result.directionMode = 0;
                m_result.heading = r->heading;
                m_result.type = r->type;
                m_result.speedLimit = 0;
                m_result.distance = d;
                m_result.index = i;
            } else {
                // A user point that is not taken has its level and clip cleared.
                r->level = 0;
                r->distanceClip = 0;
            }
        }
    }
    if (!found) return false;
    SetLevel(pos.speedKmh);
    return true;
}

void CGuidePoint::SetLevel(int speed) {
    const bool expressway = m_roadClass == 1 || m_roadClass == 2;
    // Clip 16 gives level 2, 18 gives level 1 and the close clip gives level 3. Clip 20 gives
    // level 0 and no clip; any other clip, such as 23, gives level 0 but keeps the clip.
    int clip = DistanceClip(m_result.distance, expressway);
    switch (clip) {
    case 16:
        m_result.level = 2;
        break;
    case 18:
        m_result.level = 1;
        break;
    case PromptRequest::kCloseClip:
        m_result.level = 3;
        break;
    case 20:
        m_result.level = 0;
        clip = 0;
        break;
    default:
        m_result.level = 0;
        break;
    }
    const int mode = m_result.directionMode;
    const bool on = mode >= 0 && mode <= 2 && m_switches.mode[mode];
    // The clip is kept when the speed check is off, when the speed reaches the minimum, or when
    // the point has a non-zero limit below the speed. Example: with the check on, a minimum of 30
    // and a speed of 20, the clip stays only if the limit is non-zero and under 20. User points
    // carry limit 0.
    const bool speedOk = !m_switches.speedCheck || speed >= m_switches.minimumSpeed ||
                         (m_result.speedLimit != 0 && m_result.speedLimit < speed);
    m_result.distanceClip = on && speedOk ? clip : 0;
}

void CGuidePoint::SetDisabledPoints(const std::vector<SafePointEntry>& deleted) {
    // Every point is re-enabled first, so each call replaces the effect of the previous list.
    if (!m_loaded) return;
    for (Point& p : m_points) {
        p.enabled = 1;
        for (const SafePointEntry& d : deleted)
            if (std::llabs(static_cast<long long>(p.x) - d.x) < 12 &&
                std::llabs(static_cast<long long>(p.y) - d.y) < 12 &&
                HeadingsMatch(p.heading, d.heading, 15)) {
                p.enabled = 0;
                break;
            }
    }
}
