#include "position/MapMatcher.h"

#include "position/Geometry.h"
#include "position/LinkReach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

int CMapMatcher::s_carried = 0;
bool CMapMatcher::s_passing = false;
int CMapMatcher::s_drSpeed = 100;

namespace {

constexpr double kYScale = 0.30879;
constexpr double kDegToRad = 0.0174533;
// A walk along plain joints ends after this many links, so a ring of joints cannot hang it.
constexpr int kMaxJointSteps = 512;

int FieldA(std::uint16_t w) {
    return (w >> 5) & 7;
}
int FieldB(std::uint16_t w) {
    return (w >> 8) & 7;
}
int RoadClass(std::uint16_t w) {
    return (w >> 12) & 15;
}

bool InServiceArea(std::int32_t x, std::int32_t y) {
    return IsInRect(x, y, geo::kNetMinX, geo::kNetMinY, geo::kNetEndX, geo::kNetEndY);
}

int SegmentBearing(const LinkPoint& a, const LinkPoint& b) {
    return CalcBearing(a.x, a.y, b.x, b.y);
}

// The window slot of the map on a side (0 north, 1 east, 2 south, 3 west) of a slot; -1 none.
int SlotBeside(int slot, int side) {
    static const int kTable[9][4] = {{3, 1, -1, -1}, {4, 2, -1, 0}, {5, -1, -1, 1},
                                     {6, 4, 0, -1},  {7, 5, 1, 3},  {8, -1, 2, 4},
                                     {-1, 7, 3, -1}, {-1, 8, 4, 6}, {-1, -1, 5, 7}};
    if (slot < 0 || slot > 8 || side < 0 || side > 3) return -1;
    return kTable[slot][side];
}

} // namespace

struct CMapMatcher::Candidate {
    bool valid = false;
    bool forked = false;
    bool onRoute = false; // the walk a metres on from the junction keeps to the route
    int headingDiff = 0;
    int d = -1;
    int junctionEntry = 0;
    int linkIndex = -1;
    bool reverse = false;
};

CMapMatcher::CMapMatcher(CMRNetReader* reader) : m_reader(reader ? reader : CMRNetReader::GetInstance()) {
    Reset();
    m_rematch = false;
    m_route = nullptr;
}

void CMapMatcher::Reset() {
    for (auto& f : m_fixes) f = GpsPosRecord();
    for (auto& r : m_results) r = MatchResult();
    m_write = m_prev = 0;
    m_offsetX = m_offsetY = 0;
    m_shownOffsetX = m_shownOffsetY = 0;
    m_reportedX = m_reportedY = 0;
    m_ahead = JunctionLookahead();
    m_behind = JunctionLookahead();
    m_coasting = 0;
    m_missCount = 0;
    m_route = nullptr;
    m_lastX = m_lastY = -1;
    m_interval = 1;
    m_results[0].status = 2;
    m_motionClass = 0;
    m_keepPrevious = false;
    m_jump = false;
    m_heldLink = -1;
    m_shownValid = false;
    m_paceValid = false;
    // The program-wide values start over too, so nothing of an earlier drive leaks into this one.
    s_carried = 0;
    s_passing = false;
    s_drSpeed = 100;
}

bool CMapMatcher::OpenNetwork(const char16_t* dataFolder) {
    return m_reader && m_reader->Open(dataFolder);
}

int CMapMatcher::Metric(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) const {
    const double dx = std::fabs(static_cast<double>(x2) - x1) * m_xScale;
    const double dy = std::fabs(static_cast<double>(y2) - y1) * kYScale;
    return geo::TruncInt32(std::sqrt(dx * dx + dy * dy));
}

bool CMapMatcher::CoversPosition(std::int32_t x, std::int32_t y) const {
    return !m_reader || !m_reader->IsOpen() || m_reader->FindMap(x, y) >= 0;
}

int CMapMatcher::CentreMapId() const {
    return m_reader ? m_reader->WindowMapId(4) : -1;
}

int CMapMatcher::CheckFix(const GpsPosRecord& f) {
    if (!InServiceArea(f.longitude, f.latitude)) return -1;
    if (!(f.hdop >= 0.0) || f.hdop >= 45.0 || f.satellitesUsed == 0 || (f.hdop == 0.0 && f.speed < 36))
        return -2;
    return 0;
}

bool CMapMatcher::IsTurnAllowed(std::uint16_t w, bool along) {
    const int code = w & 3;
    if (code == 0) return true;
    const int a = FieldA(w), t = (w >> 2) & 7;
    const bool enforced = (w & 0xF000) > 0x1000 || a == 1 || a == 2 || (t >= 2 && t <= 5);
    if (!enforced) return true;
    if (code == 1) return along;
    if (code == 2) return !along;
    return true;
}

int CMapMatcher::GetFixQuality(const GpsPosRecord& f) const {
    if ((f.hdop == 0.0 && f.speed < 36) || f.hdop >= 45.0) return 0;
    int q = (f.status == 'V' ? 90 : 100) - 10 * m_motionClass - geo::TruncInt32(f.hdop + 0.5);
    if (f.hdop == 0.0) q -= 40;
    return std::clamp(q, 0, 100);
}

int CMapMatcher::HeadingToleranceFor(int speed, int motionClass) {
    int t = speed < 36 ? 180 : speed < 130 ? 42 : speed < 400 ? 31 : 23;
    if (motionClass == 1 || motionClass == 2) t += 11;
    return t;
}

int CMapMatcher::DistanceLimitFor(double hdop, int motionClass) {
    int limit = hdop == 0.0 ? 102 : std::clamp(geo::TruncInt32(hdop * 34.0), 68, 102);
    if (motionClass == 3) limit += 10;
    return limit;
}

void CMapMatcher::WorkOutMotionClass(GpsPosRecord& f) {
    if (FirstFix()) {
        m_motionClass = 0;
        return;
    }
    const GpsPosRecord& p = PrevFix();
    const int v = Metric(p.longitude, p.latitude, f.longitude, f.latitude) / m_interval;
    const int b = CalcBearing(p.longitude, p.latitude, f.longitude, f.latitude);
    if (v == 0) {
        f.speed = 0;
        m_motionClass = 0;
        return;
    }
    const int s = (f.speed + 5) / 36;
    const int dv = std::abs(v - s);
    const int turn =
        std::abs(HeadingDifference(static_cast<std::int16_t>(b), static_cast<std::int16_t>(f.course)));
    int tv = 2, t1 = 9, t2 = 18;
    if (f.speed >= 150) {
        tv = 4;
        t1 = 12;
        t2 = 25;
    }
    if (p.deadReckoned) tv = 8;
    m_motionClass = 0;
    if (CheckFix(p) != 0) return;
    if (std::abs(
            HeadingDifference(static_cast<std::int16_t>(p.course), static_cast<std::int16_t>(f.course))) > 99)
        m_motionClass = 4;
    else if (dv > tv)
        m_motionClass = 3;
    else if (turn > t1)
        m_motionClass = turn <= t2 ? 1 : 2;
}

bool CMapMatcher::JumpTest(const GpsPosRecord& f) {
    const MatchResult& p = Prev();
    if (CheckFix(f) == 0 && Metric(p.x, p.y, f.longitude, f.latitude) >= 100 && f.hdop < 5.0 &&
        f.status == 'A' && f.satellitesUsed >= 4) {
        m_jump = true;
        return true;
    }
    return false;
}

bool CMapMatcher::OnRoute(int mapId, int linkIndex, bool reverse) const {
    return m_route && m_route->IsValid() && m_route->HasLink(mapId, linkIndex, reverse ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Match

int CMapMatcher::Match(GpsPosRecord fix, MatchResult& out, std::uint8_t* deadReckoned, GpsPosRecord* used) {
    m_jump = false;
    m_shownValid = false;
    const bool first = FirstFix();
    if (!first) {
        int dt = static_cast<int>(fix.second) - static_cast<int>(PrevFix().second);
        if (dt < 0) dt += 60;
        m_interval = (dt == 1 || dt == 2) ? dt : 1;
    }
    m_fixes[m_write] = fix;
    GpsPosRecord& f = m_fixes[m_write];
    MatchResult w;
    const MatchResult prev = Prev();

    bool searched = false;
    bool alternative = false;
    if (m_rematch) {
        m_rematch = false;
        if (AlternativeSearch(f, w)) alternative = true;
    }
    int code = CheckFix(f);
    w.checkCode = code;
    int effective = code;
    if (!alternative) {
        if (code < 0 && CanDeadReckon()) {
            MakeDeadReckonedFix(f);
            w.status = 1;
            effective = 0;
        }
        if (effective == 0 && m_reader && m_reader->IsOpen() && m_reader->Locate(f.longitude, f.latitude)) {
            MRMapRecord centre;
            if (m_reader->GetWindowRecord(4, centre)) m_xScale = centre.xScale * 0.00001;
            WorkOutMotionClass(f);
            m_distanceLimit = DistanceLimitFor(f.hdop, m_motionClass);
            m_tolerance = HeadingToleranceFor(f.speed, m_motionClass);
            LinkSearch(f, w);
            searched = true;
        } else if (effective == 0) {
            w.status = 0; // no map for the fix: nothing was searched
        }
    } else {
        searched = true;
        w.checkCode = 0;
    }

    if (searched && w.status == 1) {
        SetLinkPosition(w);
        if (m_lastX == -1 && m_lastY == -1) {
            w.moved = 0;
        } else {
            const int d = Metric(m_lastX, m_lastY, w.x, w.y);
            if (m_missCount == 0)
                w.moved = d;
            else
                w.moved = d < w.speedMps * m_missCount * 2 ? d : 0;
        }
        m_missCount = 0;
        m_lastX = w.x;
        m_lastY = w.y;
        UpdateLookahead(w);
    } else if (searched && w.status == 2) {
        bool done = false;
        if (prev.status == 1) {
            if (GetFixQuality(f) < 95 && CanDeadReckon()) {
                w = prev;
                w.moved = 0;
                done = true;
            } else {
                m_offsetX = prev.x - PrevFix().longitude;
                m_offsetY = prev.y - PrevFix().latitude;
                // The car was shown ahead of the result while it waited at a junction: a fix
                // without a link is shown with the offset of the car as it was shown.
                m_shownOffsetX = m_reportedX - PrevFix().longitude;
                m_shownOffsetY = m_reportedY - PrevFix().latitude;
            }
        } else if (InServiceArea(f.longitude, f.latitude)) {
            if (!first && Metric(f.longitude, f.latitude, prev.x, prev.y) < 200) {
                m_offsetX = m_offsetX * 40 / 50;
                m_offsetY = m_offsetY * 40 / 50;
                m_shownOffsetX = m_shownOffsetX * 40 / 50;
                m_shownOffsetY = m_shownOffsetY * 40 / 50;
            }
        } else {
            if (first) {
                w = MatchResult();
                w.status = 3;
            } else {
                w = prev;
                w.moved = 0;
            }
            w.checkCode = code;
            done = true;
        }
        if (!done) {
            if (!first && f.speed < 36 && (prev.status == 1 || prev.status == 2) && !m_jump) {
                w = prev;
                w.moved = 0;
                w.checkCode = code;
            } else {
                const int heading = m_jump ? 0 : (m_motionClass == 4 ? prev.heading : f.course);
                w = MatchResult();
                w.reverse = 0xFF;
                w.slot = 4;
                w.mapId = static_cast<std::int16_t>(CentreMapId());
                w.linkIndex = -1;
                w.status = 2;
                w.heading = static_cast<std::int16_t>(heading);
                if (m_jump) m_offsetX = m_offsetY = m_shownOffsetX = m_shownOffsetY = 0;
                w.x = f.longitude + m_offsetX;
                w.y = f.latitude + m_offsetY;
                // Below 3.6 km/h the car counts as standing, as everywhere else in the matcher.
                w.speedMps = static_cast<std::int16_t>(m_jump || f.speed < 36 ? 0 : (f.speed + 5) / 36);
                w.checkCode = code;
                if (m_shownOffsetX != m_offsetX || m_shownOffsetY != m_offsetY) {
                    m_shown = w;
                    m_shown.x = f.longitude + m_shownOffsetX;
                    m_shown.y = f.latitude + m_shownOffsetY;
                    m_shownValid = true;
                }
            }
        }
    } else if (!searched && !first && prev.status == 1 && (code == -1 || effective == 0)) {
        // A usable fix that no map holds (beyond the service area, or where no map box is): the
        // car has left the roads the previous result was on. Repeating that result would keep
        // it "matched" on a link far behind; it reads as off road at the fix instead.
        w = MatchResult();
        w.status = 2;
        w.reverse = 0xFF;
        w.slot = 4;
        w.mapId = -1;
        w.linkIndex = -1;
        w.heading = static_cast<std::int16_t>(f.course);
        w.x = f.longitude;
        w.y = f.latitude;
        w.speedMps = static_cast<std::int16_t>(f.speed < 36 ? 0 : (f.speed + 5) / 36);
        w.checkCode = code;
        m_offsetX = m_offsetY = m_shownOffsetX = m_shownOffsetY = 0;
    } else {
        w = prev;
        w.moved = 0;
        if (code == -2) {
            // The repeated result says that this fix was unusable, so the next fix's tracking
            // takes only 96 % of its measured advance.
            ++m_missCount;
            w.speedMps = 0;
            w.checkCode = -2;
        }
        if (prev.mapId == -1 || first) {
            w.x = f.longitude;
            w.y = f.latitude;
            int id = -1;
            if (m_reader && m_reader->IsOpen() && InServiceArea(f.longitude, f.latitude))
                id = m_reader->FindMap(f.longitude, f.latitude);
            if (id >= 0) w.mapId = static_cast<std::int16_t>(id);
            w.linkIndex = -1;
            w.reverse = 0xFF;
        }
    }

    w.quality = GetFixQuality(f);
    w.speedKmh = static_cast<std::int32_t>(w.speedMps * 3.6);
    w.hasFix = code == -1 ? 0 : 1;
    m_results[m_write] = w;
    out = w;
    if (m_shownValid && w.status == 1) {
        // The car shown ahead of the held result reads like it in everything but its place.
        SetLinkPosition(m_shown);
        m_shown.moved = w.moved;
        m_shown.quality = w.quality;
        m_shown.speedKmh = w.speedKmh;
        m_shown.checkCode = w.checkCode;
        m_shown.hasFix = w.hasFix;
    } else if (!(m_shownValid && w.status == 2 && m_shown.status == 2)) {
        m_shownValid = false;
    }
    PaceShownCar(f, m_shownValid ? MatchResult(m_shown) : w);
    m_reportedX = m_shownValid ? m_shown.x : w.x;
    m_reportedY = m_shownValid ? m_shown.y : w.y;
    if (deadReckoned) *deadReckoned = f.deadReckoned;
    if (used) *used = f;
    m_prev = m_write;
    m_write = (m_write + 1) % kHistory;
    return w.status;
}

// ---------------------------------------------------------------------------------------------
// Searches

void CMapMatcher::LinkSearch(GpsPosRecord& f, MatchResult& w) {
    const MatchResult prev = Prev();
    if (f.speed < 36 && (FirstFix() || prev.mapId == -1)) {
        w = MatchResult();
        w.status = 2;
        w.x = f.longitude;
        w.y = f.latitude;
        w.heading = static_cast<std::int16_t>(f.course);
        w.speedMps = 0;
        w.mapId = static_cast<std::int16_t>(CentreMapId());
        w.linkIndex = -1;
        w.reverse = 0xFF;
        w.slot = 4;
        return;
    }
    if (!FirstFix() && prev.status == 1) {
        const int b = CalcBearing(PrevFix().longitude, PrevFix().latitude, f.longitude, f.latitude);
        if (m_motionClass == 1 || m_motionClass == 2)
            f.course = static_cast<std::uint16_t>(
                (b +
                 HeadingDifference(static_cast<std::int16_t>(b), static_cast<std::int16_t>(f.course)) / 2 +
                 360) %
                360);
        Track(f, w);
        if (w.status == 2) {
            FullSearch(f, w);
            if (w.status == 1) {
                if (w.mapId == prev.mapId && w.linkIndex == prev.linkIndex && w.reverse == prev.reverse &&
                    (w.segmentIndex < prev.segmentIndex ||
                     (w.segmentIndex == prev.segmentIndex && w.segmentPosition < prev.segmentPosition)))
                    w = prev;
            } else if (m_keepPrevious) {
                w = prev;
                w.heading = static_cast<std::int16_t>(f.course);
                m_keepPrevious = false;
            }
        }
        return;
    }
    FullSearch(f, w);
}

int CMapMatcher::ScanLinks(const GpsPosRecord& f, MatchResult& w, int skipLink) {
    MRMapRecord centre;
    if (!m_reader->GetWindowRecord(4, centre)) return 0;
    const int col = f.longitude < centre.west + 1000 ? 0 : (f.longitude >= centre.east - 1000 ? 2 : 1);
    const int row = f.latitude < centre.south + 1000 ? 0 : (f.latitude >= centre.north - 1000 ? 2 : 1);
    static const int kSlots[9][4] = {{4, 0, 1, 3},   {4, 1, -1, -1},  {4, 1, 2, 5},
                                     {4, 3, -1, -1}, {4, -1, -1, -1}, {4, 5, -1, -1},
                                     {4, 3, 6, 7},   {4, 7, -1, -1},  {4, 5, 7, 8}};
    int bestScore = -1;
    const bool onRouteQuery = m_route && m_route->IsValid();
    for (int slot : kSlots[row * 3 + col]) {
        if (slot < 0) continue;
        MRMapRecord map;
        if (!m_reader->GetWindowRecord(slot, map)) continue;
        const int mapId = map.neighbours[4];
        const int count = map.linkCount;
        std::vector<std::uint8_t>& links = m_scanLinks;
        links.resize(static_cast<std::size_t>(count) * mrformat::kLinkSize);
        if (count == 0 || !m_reader->ReadLinks(map.linkOffset, count, links.data(), links.size())) continue;
        for (int li = 0; li < count; ++li) {
            if (li == skipLink) continue;
            const std::uint8_t* rec = links.data() + static_cast<std::size_t>(li) * mrformat::kLinkSize;
            const std::int32_t bx0 = map.west + mrformat::U16(rec + 14) - 1000;
            const std::int32_t by0 = map.south + mrformat::U16(rec + 16) - 1000;
            const std::int32_t bx1 = map.west + mrformat::U16(rec + 18) + 1000;
            const std::int32_t by1 = map.south + mrformat::U16(rec + 20) + 1000;
            if (f.longitude < bx0 || f.longitude > bx1 || f.latitude < by0 || f.latitude > by1) continue;
            const std::uint16_t attr = mrformat::U16(rec + 10);
            if (FieldB(attr) == 1 && f.satellitesUsed < 4) continue;
            LinkView& v = m_scanView;
            if (!LoadLinkView(*m_reader, mapId, li, v)) continue;
            const int segments = v.SegmentCount();
            const int limit = FieldA(attr) == 5 ? m_distanceLimit : 102;
            for (int k = 0; k < segments; ++k) {
                const LinkPoint a = v.pts[k], b = v.pts[k + 1];
                const int bearing = SegmentBearing(a, b);
                int diff = HeadingDifference(static_cast<std::int16_t>(bearing),
                                             static_cast<std::int16_t>(f.course));
                bool reverse = false;
                if (diff > 90) {
                    diff -= 180;
                    reverse = true;
                } else if (diff < -90) {
                    diff += 180;
                    reverse = true;
                }
                if (std::abs(diff) > m_tolerance) continue;
                std::int32_t fx, fy, t;
                ProjectOnSegment(map.west + a.x, map.south + a.y, map.west + b.x, map.south + b.y,
                                 f.longitude, f.latitude, fx, fy, t);
                if (skipLink >= 0 && ((k == 0 && t == 0) || (k == segments - 1 && t == 100000))) continue;
                int d = Metric(f.longitude, f.latitude, fx, fy);
                if (d > limit) continue;
                if (f.speed > 3 && !IsTurnAllowed(attr, !reverse)) continue;
                if (onRouteQuery && m_route->HasLink(mapId, li, reverse ? 1 : 0)) d = std::max(d - 10, 0);
                const int score =
                    (geo::TruncInt32(f.speed * (1.0 / 150.0) * d + 2.0 * std::abs(diff)) + 5) * 2 -
                    (RoadClass(attr));
                if (score < 0 || (bestScore >= 0 && score >= bestScore)) continue;
                bestScore = score;
                FillFromLink(w, v, reverse, reverse ? segments - 1 - k : k);
                w.slot = static_cast<std::int8_t>(slot);
                w.heading = static_cast<std::int16_t>(f.course);
                w.headingDiff = static_cast<std::int16_t>(diff);
                w.fixDistance = Metric(f.longitude, f.latitude, fx, fy);
                w.speedMps = static_cast<std::int16_t>((f.speed + 5) / 36);
                w.x = fx;
                w.y = fy;
                w.segmentPosition = reverse ? 100000 - t : t;
                w.segmentRemaining = Metric(fx, fy, v.originX + w.SegEndX(), v.originY + w.SegEndY());
            }
        }
    }
    return bestScore < 0 ? 0 : bestScore;
}

void CMapMatcher::FullSearch(GpsPosRecord& f, MatchResult& w) {
    if (m_motionClass >= 2) {
        w.status = 2;
        return;
    }
    if (f.speed < 36) {
        if (JumpTest(f)) {
            w = MatchResult();
            w.heading = 0;
            w.x = f.longitude;
            w.y = f.latitude;
            w.mapId = static_cast<std::int16_t>(CentreMapId());
            w.linkIndex = -1;
            w.reverse = 0xFF;
            w.slot = 4;
            w.speedMps = 0;
        }
        w.status = 2;
        return;
    }
    MatchResult found;
    const int best = ScanLinks(f, found, -1);
    if (best > 0) {
        w = found;
        w.status = 1;
    } else {
        w.status = 2;
    }
}

bool CMapMatcher::AlternativeSearch(const GpsPosRecord& fix, MatchResult& w) {
    if (FirstFix() || !m_reader || !m_reader->IsOpen()) return false;
    GpsPosRecord f = fix;
    const MatchResult prev = Prev();
    if (!m_reader->Locate(f.longitude, f.latitude)) return false;
    MRMapRecord centre;
    if (m_reader->GetWindowRecord(4, centre)) m_xScale = centre.xScale * 0.00001;
    if (CheckFix(f) != 0 || f.speed < 36 || m_motionClass > 1)
        f.course = static_cast<std::uint16_t>(prev.heading);
    m_distanceLimit = DistanceLimitFor(f.hdop, m_motionClass);
    m_tolerance = HeadingToleranceFor(f.speed, m_motionClass);
    MatchResult found;
    if (ScanLinks(f, found, prev.linkIndex) <= 0) return false;
    w = found;
    w.status = 1;
    return true;
}

void CMapMatcher::FillFromLink(MatchResult& r, const LinkView& v, bool reverse, int segmentIndex) {
    r.reverse = reverse ? 1 : 0;
    r.mapId = static_cast<std::int16_t>(v.mapId);
    r.linkIndex = static_cast<std::int16_t>(v.linkIndex);
    r.fromNode = static_cast<std::int16_t>(v.FromNode(reverse));
    r.toNode = static_cast<std::int16_t>(v.ToNode(reverse));
    std::memcpy(r.link, v.rec, sizeof r.link);
    std::memcpy(r.fromNodeRecord, v.FromRec(reverse), sizeof r.fromNodeRecord);
    std::memcpy(r.toNodeRecord, v.ToRec(reverse), sizeof r.toNodeRecord);
    r.segmentIndex = static_cast<std::int16_t>(segmentIndex);
    LinkPoint a, b;
    v.Segment(reverse, segmentIndex, a, b);
    r.segStart[0] = static_cast<std::int16_t>(a.x);
    r.segStart[1] = static_cast<std::int16_t>(a.y);
    r.segEnd[0] = static_cast<std::int16_t>(b.x);
    r.segEnd[1] = static_cast<std::int16_t>(b.y);
}

void CMapMatcher::PlaceOnSegment(MatchResult& r, const LinkView& v, bool reverse, int segIndex,
                                 int segRemaining, const GpsPosRecord& f, bool courseHeading) {
    LinkPoint a, b;
    v.Segment(reverse, segIndex, a, b);
    const int length = Metric(a.x, a.y, b.x, b.y);
    const std::int16_t course = static_cast<std::int16_t>(f.course);
    r.segmentRemaining = segRemaining;
    r.segmentPosition = length < 1 ? 100000 : geo::TruncInt32(100000.0 / length * (length - segRemaining));
    r.headingDiff =
        static_cast<std::int16_t>(HeadingDifference(static_cast<std::int16_t>(SegmentBearing(a, b)), course));
    r.heading = static_cast<std::int16_t>(
        courseHeading ? course
                      : CalcMapBearing(v.originX + a.x, v.originY + a.y, v.originX + b.x, v.originY + b.y));
    r.x = v.originX + r.SegStartX() +
          static_cast<std::int32_t>(static_cast<std::int64_t>(r.SegEndX() - r.SegStartX()) *
                                    r.segmentPosition / 100000);
    r.y = v.originY + r.SegStartY() +
          static_cast<std::int32_t>(static_cast<std::int64_t>(r.SegEndY() - r.SegStartY()) *
                                    r.segmentPosition / 100000);
    r.fixDistance = Metric(f.longitude, f.latitude, r.x, r.y);
    r.speedMps = static_cast<std::int16_t>((f.speed + 5) / 36);
}

void CMapMatcher::WalkAlong(const LinkView& v, bool reverse, int& k, int& remaining, int metres) const {
    while (metres > remaining && k + 1 < v.SegmentCount()) {
        metres -= remaining;
        ++k;
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        remaining = Metric(a.x, a.y, b.x, b.y);
    }
    remaining = std::max(remaining - metres, 0);
}

CMapMatcher::HeldSpot CMapMatcher::WalkShown(LinkView v, bool reverse, int slot, int metres,
                                             const GpsPosRecord& fix) {
    LinkPoint a, b;
    v.Segment(reverse, 0, a, b);
    return WalkFrom(std::move(v), reverse, slot, 0, Metric(a.x, a.y, b.x, b.y), metres, fix, true);
}

int CMapMatcher::NearestWayOn(const LinkView& v, bool reverse, const GpsPosRecord& fix, int how,
                              const PassedNodes& passed, LinkView& next, bool& nextReverse, int* weighedOut) {
    const int type = NodeType(v.ToRec(reverse));
    const int node = v.ToNode(reverse);
    const int count = type & 0x7F;
    MRCrossNode j;
    if (count < 1 || !m_reader->GetNodeJunction(v.mapId, node, count, j)) return 0;
    const std::int16_t course = static_cast<std::int16_t>(fix.course);
    int near = 0, nextWeighed = 0;
    for (int e = 0; e < j.count; ++e) {
        if (j.links[e] == v.linkIndex) continue;
        LinkView ov;
        if (!LoadLinkView(*m_reader, v.mapId, j.links[e], ov) || ov.SegmentCount() < 1) continue;
        const bool orv = ov.startNode != node;
        if (!IsTurnAllowed(ov.Attr(), !orv) || passed.Has(ov.mapId, ov.ToNode(orv))) continue;
        LinkPoint p, q;
        ov.Segment(orv, 0, p, q);
        const int diff = std::abs(HeadingDifference(static_cast<std::int16_t>(SegmentBearing(p, q)), course));
        if (diff > 60 && !((how & kAnyAtJoint) && type == 2)) continue;
        std::int32_t fx, fy, t;
        ProjectOnSegment(ov.originX + p.x, ov.originY + p.y, ov.originX + q.x, ov.originY + q.y,
                         fix.longitude, fix.latitude, fx, fy, t);
        const bool onRoute = (how & kFavourRoute) && OnRoute(ov.mapId, ov.linkIndex, orv);
        const int weighed = diff + Metric(fix.longitude, fix.latitude, fx, fy) - (onRoute ? 40 : 0);
        if (near == 0 || weighed < nextWeighed) {
            next = std::move(ov);
            nextReverse = orv;
            nextWeighed = weighed;
        }
        ++near;
    }
    if (near == 0 && (how & kThroughShort)) {
        // No way lies near the course here, but the car may be turning a few metres on, in a knot
        // of short links: the way on is then a short link with a way near the course beyond it,
        // weighed by that way.
        PassedNodes beyond = passed;
        beyond.Add(v.mapId, node);
        for (int e = 0; e < j.count; ++e) {
            if (j.links[e] == v.linkIndex) continue;
            LinkView ov;
            if (!LoadLinkView(*m_reader, v.mapId, j.links[e], ov) || ov.SegmentCount() < 1 ||
                LinkMetres(ov) > kShortLink)
                continue;
            const bool orv = ov.startNode != node;
            if (!IsTurnAllowed(ov.Attr(), !orv) || passed.Has(ov.mapId, ov.ToNode(orv))) continue;
            const int nodeType = NodeType(ov.ToRec(orv));
            if (nodeType == 1 || nodeType == 0x81) continue;
            LinkView after;
            bool afterReverse = false;
            int weighed = 0;
            if (NearestWayOn(ov, orv, fix, how & ~kThroughShort, beyond, after, afterReverse, &weighed) == 0)
                continue;
            if (near == 0 || weighed < nextWeighed) {
                next = std::move(ov);
                nextReverse = orv;
                nextWeighed = weighed;
            }
            ++near;
        }
    }
    if (weighedOut) *weighedOut = nextWeighed;
    return near;
}

CMapMatcher::HeldSpot CMapMatcher::WalkFrom(LinkView v, bool reverse, int slot, int k, int remaining,
                                            int metres, const GpsPosRecord& fix, bool nearFix) {
    const bool routed = m_route && m_route->IsValid();
    PassedNodes passed;
    passed.Add(v.mapId, v.FromNode(reverse));
    HeldSpot spot{v.mapId, v.linkIndex, reverse, k, std::max(remaining, 0), slot};
    // With nearFix, the place of the walk nearest the fix (the later one of two as near).
    HeldSpot nearest = spot;
    int nearestOff = INT32_MAX;
    const auto consider = [&](int from, int to) { // segment k, metres before its end
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        const int length = Metric(a.x, a.y, b.x, b.y);
        std::int32_t px, py, t;
        ProjectOnSegment(v.originX + a.x, v.originY + a.y, v.originX + b.x, v.originY + b.y, fix.longitude,
                         fix.latitude, px, py, t);
        const int at = std::clamp(length - static_cast<int>(static_cast<std::int64_t>(length) * t / 100000),
                                  to, std::max(from, to));
        const double u = length > 0 ? 1.0 - static_cast<double>(at) / length : 1.0;
        const std::int32_t x = v.originX + a.x + geo::TruncInt32((b.x - a.x) * u);
        const std::int32_t y = v.originY + a.y + geo::TruncInt32((b.y - a.y) * u);
        const int off = Metric(x, y, fix.longitude, fix.latitude);
        if (off <= nearestOff) {
            nearestOff = off;
            nearest = {v.mapId, v.linkIndex, reverse, k, at, slot};
        }
    };
    for (int guard = 0; guard < kMaxJointSteps * 4; ++guard) {
        spot = {v.mapId, v.linkIndex, reverse, k, std::max(remaining - metres, 0), slot};
        if (nearFix) consider(std::max(remaining, 0), spot.remaining);
        if (metres < remaining) break;
        metres -= std::max(remaining, 0);
        if (k + 1 < v.SegmentCount()) {
            ++k;
            LinkPoint a, b;
            v.Segment(reverse, k, a, b);
            remaining = Metric(a.x, a.y, b.x, b.y);
            continue;
        }
        const int type = NodeType(v.ToRec(reverse));
        if (type == 1) break;
        if (type == 0x81) {
            if (!CrossBorder(v, reverse, slot)) break;
        } else {
            // A joint goes on into its other link; at a junction the car goes on along the way
            // nearest its course and the fix, the route's way favoured. No way within 60 degrees
            // of the course: the car is shown at the junction.
            LinkView next;
            bool nextReverse = false;
            passed.Add(v.mapId, v.ToNode(reverse));
            if (NearestWayOn(v, reverse, fix, kAnyAtJoint | (routed ? kFavourRoute : 0), passed, next,
                             nextReverse) == 0)
                break;
            v = std::move(next);
            reverse = nextReverse;
        }
        k = 0;
        LinkPoint a, b;
        v.Segment(reverse, 0, a, b);
        remaining = Metric(a.x, a.y, b.x, b.y);
    }
    return nearFix ? nearest : spot;
}

int CMapMatcher::RemainingOnLink(const LinkView& v, const MatchResult& r) const {
    const bool reverse = r.reverse == 1;
    int remaining = std::max(r.segmentRemaining, 0);
    for (int k = r.segmentIndex + 1; k < v.SegmentCount(); ++k) {
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        remaining += Metric(a.x, a.y, b.x, b.y);
    }
    return remaining;
}

int CMapMatcher::LinkMetres(const LinkView& v) const {
    int total = 0;
    for (int k = 0; k < v.SegmentCount(); ++k) {
        LinkPoint a, b;
        v.Segment(false, k, a, b);
        total += Metric(a.x, a.y, b.x, b.y);
    }
    return total;
}

bool CMapMatcher::RoadAhead(const MatchResult& from, const MatchResult& to, int limit, int& metres,
                            std::vector<HeldSpot>* path) {
    LinkView v;
    if (!m_reader || from.status != 1 || to.status != 1 ||
        !LoadLinkView(*m_reader, from.mapId, from.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    const int fromLeft = RemainingOnLink(v, from);
    if (to.mapId == from.mapId && to.linkIndex == from.linkIndex && to.reverse == from.reverse) {
        const int toLeft = RemainingOnLink(v, to);
        if (toLeft <= fromLeft) {
            metres = fromLeft - toLeft;
            if (path) path->clear();
            return true;
        }
    }
    // The ways on from the end of the link, as far as the limit; each entry knows the one it
    // came from, so that the way found can be followed.
    struct Entry {
        LinkView v;
        bool reverse;
        int slot;
        int before; // metres from `from` to the start of this link
        int parent;
    };
    std::vector<Entry> seen;
    seen.push_back({v, from.reverse == 1, from.slot, fromLeft - LinkMetres(v), -1});
    int found = -1;
    for (std::size_t i = 0; i < seen.size() && seen.size() < 64; ++i) {
        const int end = seen[i].before + LinkMetres(seen[i].v);
        if (end > limit) continue;
        const LinkView& ov = seen[i].v;
        const bool orv = seen[i].reverse;
        const int type = NodeType(ov.ToRec(orv));
        if (type == 1) continue;
        std::vector<Entry> next;
        if (type == 0x81) {
            LinkView nv = ov;
            bool nr = orv;
            int ns = seen[i].slot;
            if (CrossBorder(nv, nr, ns)) next.push_back({std::move(nv), nr, ns, end, static_cast<int>(i)});
        } else {
            const int node = ov.ToNode(orv);
            MRCrossNode j;
            if (!m_reader->GetNodeJunction(ov.mapId, node, type & 0x7F, j)) continue;
            for (int e = 0; e < j.count; ++e) {
                if (j.links[e] == ov.linkIndex) continue;
                LinkView nv;
                if (!LoadLinkView(*m_reader, ov.mapId, j.links[e], nv) || nv.SegmentCount() < 1) continue;
                const bool nr = nv.startNode != node;
                if (!IsTurnAllowed(nv.Attr(), !nr)) continue;
                next.push_back({std::move(nv), nr, seen[i].slot, end, static_cast<int>(i)});
            }
        }
        for (Entry& n : next) {
            if (n.v.mapId == to.mapId && n.v.linkIndex == to.linkIndex && n.reverse == (to.reverse == 1)) {
                const int at = n.before + LinkMetres(n.v) - RemainingOnLink(n.v, to);
                if (found < 0 || at < metres) {
                    metres = at;
                    seen.push_back(std::move(n));
                    found = static_cast<int>(seen.size()) - 1;
                }
                continue;
            }
            // A way round a knot of short links back to a junction already passed is no way on
            // (the place sought may lie on the link that leads back).
            bool loops = n.v.mapId == v.mapId && n.v.ToNode(n.reverse) == v.FromNode(from.reverse == 1);
            for (int a = static_cast<int>(i); a >= 0 && !loops;
                 a = seen[static_cast<std::size_t>(a)].parent) {
                const Entry& e = seen[static_cast<std::size_t>(a)];
                loops = e.v.mapId == n.v.mapId && e.v.ToNode(e.reverse) == n.v.ToNode(n.reverse);
            }
            if (loops) continue;
            seen.push_back(std::move(n));
        }
    }
    if (found < 0) return false;
    if (path) {
        path->clear();
        for (int i = found; i > 0; i = seen[static_cast<std::size_t>(i)].parent) {
            const Entry& e = seen[static_cast<std::size_t>(i)];
            path->insert(path->begin(), HeldSpot{e.v.mapId, e.v.linkIndex, e.reverse, 0, 0, e.slot});
        }
    }
    return true;
}

bool CMapMatcher::PlaceShown(const MatchResult& like, const HeldSpot& at, const GpsPosRecord& f,
                             MatchResult& out) {
    LinkView v;
    if (!m_reader || !LoadLinkView(*m_reader, at.mapId, at.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    const int k = std::clamp(at.segment, 0, v.SegmentCount() - 1);
    out = MatchResult();
    FillFromLink(out, v, at.reverse, k);
    out.slot = static_cast<std::int8_t>(at.slot);
    PlaceOnSegment(out, v, at.reverse, k, std::max(at.remaining, 0), f, false);
    SetLinkPosition(out);
    out.status = 1;
    out.speedMps = like.speedMps;
    out.moved = like.moved;
    out.quality = like.quality;
    out.speedKmh = like.speedKmh;
    out.checkCode = like.checkCode;
    out.hasFix = like.hasFix;
    return true;
}

bool CMapMatcher::Walked(const MatchResult& from, int metres, const std::vector<HeldSpot>* path,
                         const GpsPosRecord& f, const MatchResult& like, MatchResult& out) {
    LinkView v;
    if (!m_reader || !LoadLinkView(*m_reader, from.mapId, from.linkIndex, v) || v.SegmentCount() < 1)
        return false;
    bool reverse = from.reverse == 1;
    int slot = from.slot;
    int k = std::clamp<int>(from.segmentIndex, 0, v.SegmentCount() - 1);
    int remaining = std::max(from.segmentRemaining, 0);
    if (path) {
        // Along the given links, link by link.
        for (const HeldSpot& next : *path) {
            int toEnd = remaining;
            for (int i = k + 1; i < v.SegmentCount(); ++i) {
                LinkPoint a, b;
                v.Segment(reverse, i, a, b);
                toEnd += Metric(a.x, a.y, b.x, b.y);
            }
            if (metres < toEnd) break;
            metres -= toEnd;
            LinkView nv;
            if (!LoadLinkView(*m_reader, next.mapId, next.linkIndex, nv) || nv.SegmentCount() < 1)
                return false;
            v = std::move(nv);
            reverse = next.reverse;
            slot = next.slot;
            k = 0;
            LinkPoint a, b;
            v.Segment(reverse, 0, a, b);
            remaining = Metric(a.x, a.y, b.x, b.y);
        }
    }
    const HeldSpot at = WalkFrom(v, reverse, slot, k, remaining, metres, f);
    return PlaceShown(like, at, f, out);
}

int CMapMatcher::RoadOff(const MatchResult& r, const GpsPosRecord& f) {
    LinkView v;
    if (!m_reader || r.status != 1 || !LoadLinkView(*m_reader, r.mapId, r.linkIndex, v)) return INT32_MAX;
    int nearest = INT32_MAX;
    for (int k = 0; k < v.SegmentCount(); ++k) {
        const LinkPoint a = v.pts[static_cast<std::size_t>(k)], b = v.pts[static_cast<std::size_t>(k) + 1];
        std::int32_t fx, fy, t;
        ProjectOnSegment(v.originX + a.x, v.originY + a.y, v.originX + b.x, v.originY + b.y, f.longitude,
                         f.latitude, fx, fy, t);
        nearest = std::min(nearest, Metric(f.longitude, f.latitude, fx, fy));
    }
    return nearest;
}

void CMapMatcher::PaceShownCar(const GpsPosRecord& f, const MatchResult& r) {
    const bool had = m_paceValid;
    const MatchResult last = m_paceShown;
    m_paceShown = r;
    m_paceValid = r.status == 1;
    if (!had || r.status != 1) return;
    // The metres the car drives in this fix's interval at its speed: while it moves the car shown
    // covers at least half of them and at most two fifths more, on its way to the matcher's place.
    const int v = f.speed * m_interval / 36;
    const int lo = f.speed >= 36 ? std::max(1, v / 2) : 0;
    const int hi = v + std::max(2, v * 2 / 5);
    std::vector<HeldSpot> path;
    int g = 0;
    MatchResult shown;
    // A way round a block to the matcher's place is no way the car drove: the road distance must
    // be about the distance between the two places.
    const int apart = Metric(last.x, last.y, r.x, r.y);
    const auto direct = [&](int road) { return road <= apart * 3 / 2 + 10; };
    if (RoadAhead(last, r, kPaceReach, g, &path) && direct(g)) {
        const int step = std::clamp(g, lo, hi);
        if (step == g) return;
        if (!Walked(last, step, &path, f, r, shown)) return;
    } else {
        // The matcher's place lies behind the car shown, or on another road: the car shown drives
        // on along its own road the way the course goes while that lies near the fix, and nearer
        // it than the matcher's place; else, with the matcher's place behind, it goes on slowly
        // until the matcher comes up to it.
        const bool behind = RoadAhead(r, last, kPaceReach, g, nullptr) && direct(g);
        if (!Walked(last, v, nullptr, f, r, shown)) return;
        // Its own road taking it no further (a dead end, or no way near the course) while the car
        // moves, it goes to the matcher's place.
        if (!behind && (Metric(shown.x, shown.y, f.longitude, f.latitude) > kPaceFixReach ||
                        RoadOff(shown, f) > RoadOff(r, f) + kPaceRoadMargin ||
                        (lo > 0 && Metric(shown.x, shown.y, last.x, last.y) < 1)))
            return;
        if (behind && Metric(shown.x, shown.y, f.longitude, f.latitude) > kPaceFixReach &&
            !Walked(last, lo, nullptr, f, r, shown))
            return;
    }
    m_paceShown = shown;
    m_shown = shown;
    m_shownValid = true;
}

void CMapMatcher::ShowHeldCar(const GpsPosRecord& f) {
    const HeldSpot& at = m_heldSpot;
    LinkView v;
    if (!m_reader || at.linkIndex < 0 || !LoadLinkView(*m_reader, at.mapId, at.linkIndex, v) ||
        v.SegmentCount() < 1)
        return;
    const int k = std::clamp(at.segment, 0, v.SegmentCount() - 1);
    m_shown = MatchResult();
    FillFromLink(m_shown, v, at.reverse, k);
    m_shown.slot = static_cast<std::int8_t>(at.slot);
    PlaceOnSegment(m_shown, v, at.reverse, k, std::max(at.remaining, 0), f, false);
    m_shown.status = 1;
    m_shownValid = true;
}

bool CMapMatcher::HeldCarShown(MatchResult& shown) const {
    if (!m_shownValid) return false;
    shown = m_shown;
    return true;
}

bool CMapMatcher::PointAhead(const MatchResult& r, int metres, std::int32_t& x, std::int32_t& y, int& room) {
    LinkView v;
    if (r.status != 1 || r.linkIndex < 0 || !m_reader || !LoadLinkView(*m_reader, r.mapId, r.linkIndex, v) ||
        v.SegmentCount() < 1)
        return false;
    const bool reverse = r.reverse == 1;
    int k = std::clamp<int>(r.segmentIndex, 0, v.SegmentCount() - 1);
    int remaining = std::max(r.segmentRemaining, 0);
    room = remaining;
    for (int i = k + 1; i < v.SegmentCount(); ++i) {
        LinkPoint a, b;
        v.Segment(reverse, i, a, b);
        room += Metric(a.x, a.y, b.x, b.y);
    }
    WalkAlong(v, reverse, k, remaining, std::clamp(metres, 0, room));
    MatchResult there;
    FillFromLink(there, v, reverse, k);
    PlaceOnSegment(there, v, reverse, k, remaining, GpsPosRecord(), false);
    x = there.x;
    y = there.y;
    return true;
}

void CMapMatcher::SetLinkPosition(MatchResult& r) {
    LinkView v;
    if (!m_reader || !LoadLinkView(*m_reader, r.mapId, r.linkIndex, v)) return;
    const bool reverse = r.reverse == 1;
    int remaining = r.segmentRemaining;
    for (int k = r.segmentIndex + 1; k < v.SegmentCount(); ++k) {
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        remaining += Metric(a.x, a.y, b.x, b.y);
    }
    const int length = v.Length();
    r.linkPosition = length < 1 ? 100000 : geo::TruncInt32(100000.0 / length * (length - remaining));
}

// ---------------------------------------------------------------------------------------------
// Junction look-ahead

void CMapMatcher::WalkToJunction(LinkView v, bool reverse, int slot, int distance, JunctionLookahead& out) {
    MRCrossNode lastJoint; // zeros until a plain joint is passed
    lastJoint.guideOffset = 0;
    for (int step = 0; step < kMaxJointSteps; ++step) {
        const int node = v.ToNode(reverse);
        const std::uint8_t* rec = v.ToRec(reverse);
        const int type = NodeType(rec);
        out.slot = static_cast<std::int8_t>(slot);
        out.mapId = static_cast<std::int16_t>(v.mapId);
        out.node = static_cast<std::int16_t>(node);
        std::memcpy(out.nodeRecord, rec, sizeof out.nodeRecord);
        out.distance = distance;
        if (type == 2) {
            MRCrossNode j;
            if (!m_reader->GetNodeJunction(v.mapId, node, 2, j)) break;
            const int other = j.links[0] == v.linkIndex ? j.links[1] : j.links[0];
            LinkView next;
            if (!LoadLinkView(*m_reader, v.mapId, other, next)) break;
            lastJoint = j;
            reverse = next.startNode != node;
            v = next;
            distance += v.Length();
        } else if (type == 0x81) {
            LinkView next = v;
            bool nextReverse = reverse;
            int nextSlot = slot;
            if (!CrossBorder(next, nextReverse, nextSlot)) break;
            v = next;
            reverse = nextReverse;
            slot = nextSlot;
            distance += v.Length();
        } else {
            break;
        }
    }
    out.distance = distance;
    out.junction = lastJoint;
}

void CMapMatcher::UpdateLookahead(const MatchResult& r) {
    m_ahead = JunctionLookahead();
    m_behind = JunctionLookahead();
    LinkView v;
    if (!m_reader || !LoadLinkView(*m_reader, r.mapId, r.linkIndex, v)) return;
    const bool reverse = r.reverse == 1;
    const int n = v.SegmentCount();
    int ahead = r.segmentRemaining;
    for (int k = r.segmentIndex + 1; k < n; ++k) {
        LinkPoint a, b;
        v.Segment(reverse, k, a, b);
        ahead += Metric(a.x, a.y, b.x, b.y);
    }
    LinkPoint a, b;
    v.Segment(reverse, r.segmentIndex, a, b);
    int behind = Metric(a.x, a.y, b.x, b.y) - r.segmentRemaining;
    for (int k = 0; k < r.segmentIndex && k < n; ++k) {
        v.Segment(reverse, k, a, b);
        behind += Metric(a.x, a.y, b.x, b.y);
    }
    WalkToJunction(v, reverse, r.slot, ahead, m_ahead);
    WalkToJunction(v, !reverse, r.slot, behind, m_behind);
}

// ---------------------------------------------------------------------------------------------
// Tracking

bool CMapMatcher::CrossBorder(LinkView& v, bool& reverse, int& slot) {
    const int node = v.ToNode(reverse);
    std::uint8_t nb[mrformat::kExNodeSize];
    if (!m_reader->GetNodeNeighbour(v.mapId, node, nb)) return false;
    const int word = mrformat::U16(nb);
    const int mapId = word & 0x3FFF;
    const int side = word >> 14;
    const int entryNode = mrformat::U16(nb + 2);
    const int linkIndex = mrformat::U16(nb + 4);
    const int newSlot = SlotBeside(slot, side);
    if (newSlot < 0) return false;
    const int loaded = m_reader->WindowMapId(newSlot);
    if (loaded < 0 || loaded != mapId) return false;
    LinkView next;
    if (!LoadLinkView(*m_reader, mapId, linkIndex, next)) return false;
    reverse = next.startNode != entryNode;
    v = next;
    slot = newSlot;
    return true;
}

int CMapMatcher::ChooseAtJunction(const GpsPosRecord& f, LinkView& v, bool& reverse, int& slot, int a,
                                  PassedNodes& passed) {
    m_heldLink = -1;
    const int node = v.ToNode(reverse);
    passed.Add(v.mapId, node);
    const int count = NodeType(v.ToRec(reverse)) & 0x7F;
    MRCrossNode j;
    if (count < 1 || !m_reader->GetNodeJunction(v.mapId, node, count, j)) return -1;
    Candidate cands[mrformat::kMaxJunctionLinks];
    const std::int16_t course = static_cast<std::int16_t>(f.course);
    const bool routed = m_route && m_route->IsValid();
    for (int i = 0; i < j.count; ++i) {
        // The link the car arrives on is no way on: back along a link of a few metres its walk
        // would fold over the junction behind and come forward again, and the car would stand.
        if (j.links[i] == v.linkIndex) continue;
        LinkView cv;
        if (!LoadLinkView(*m_reader, v.mapId, j.links[i], cv)) continue;
        const bool cReverse = cv.startNode != node;
        if (!IsTurnAllowed(cv.Attr(), !cReverse) || passed.Has(cv.mapId, cv.ToNode(cReverse))) continue;
        // Walk a metres from the junction.
        PassedNodes walked = passed;
        bool keptRoute = routed && OnRoute(cv.mapId, cv.linkIndex, cReverse);
        LinkView wv = cv;
        bool wr = cReverse;
        int ws = slot;
        int left = a;
        int k = 0;
        bool dropped = false, forked = false;
        LinkPoint at{}, segA{}, segB{};
        for (int guard = 0; guard < kMaxJointSteps * 4; ++guard) {
            wv.Segment(wr, k, segA, segB);
            const int len = Metric(segA.x, segA.y, segB.x, segB.y);
            if (left < len) {
                const double t = len > 0 ? static_cast<double>(left) / len : 0.0;
                at = {wv.originX + segA.x + geo::TruncInt32((segB.x - segA.x) * t),
                      wv.originY + segA.y + geo::TruncInt32((segB.y - segA.y) * t)};
                break;
            }
            left -= len;
            at = {wv.originX + segB.x, wv.originY + segB.y};
            if (k + 1 < wv.SegmentCount()) {
                ++k;
                continue;
            }
            const int type = NodeType(wv.ToRec(wr));
            if (type == 1) break;
            if (type == 0x81) {
                if (!CrossBorder(wv, wr, ws)) return 0;
                keptRoute = keptRoute && OnRoute(wv.mapId, wv.linkIndex, wr);
                k = 0;
                continue;
            }
            // Go on along the way nearest the course and the fix; where more than one way lies
            // near the course, the way is not yet settled: the choice does not wait for it.
            LinkView cont;
            bool contReverse = false;
            walked.Add(wv.mapId, wv.ToNode(wr));
            const int near = NearestWayOn(wv, wr, f, kThroughShort | (keptRoute ? kFavourRoute : 0), walked,
                                          cont, contReverse);
            if (near == 0) {
                dropped = true;
                break;
            }
            if (near > 1) forked = true;
            wv = cont;
            wr = contReverse;
            keptRoute = keptRoute && OnRoute(wv.mapId, wv.linkIndex, wr);
            k = 0;
        }
        if (dropped) continue;
        Candidate& c = cands[i];
        c.valid = true;
        c.forked = forked;
        c.onRoute = keptRoute;
        c.linkIndex = j.links[i];
        c.reverse = cReverse;
        c.junctionEntry = i;
        c.headingDiff = HeadingDifference(static_cast<std::int16_t>(SegmentBearing(segA, segB)), course);
        c.d = Metric(f.longitude, f.latitude, at.x, at.y);
        if (c.d > m_distanceLimit + a && m_coasting == 0) c.d = -1;
        if (f.deadReckoned && OnRoute(v.mapId, c.linkIndex, c.reverse)) {
            c.d = 0;
            c.headingDiff = 0;
        }
    }
    // The car waits for more of its way past the junction; meanwhile it is shown on its way along
    // the link it leans to now (on the route or off it: the car drives on either way), as far as
    // the carried distance goes.
    const auto holdOn = [&](const Candidate& c) {
        LinkView cv;
        if (!LoadLinkView(*m_reader, v.mapId, c.linkIndex, cv)) return 0;
        m_heldLink = c.linkIndex;
        m_heldSpot = WalkShown(cv, c.reverse, slot, a, f);
        return 0;
    };
    // No way lies near the course (the car turns, its course still swinging round): while it
    // waits the car is shown on the way that passes nearest the fix, where one is clearly nearer
    // than the others (by 5 m); else where it waits.
    const auto holdNearest = [&] {
        int nearest = -1, next = -1;
        for (int i = 0; i < j.count; ++i) {
            if (!cands[i].valid || cands[i].d < 0) continue;
            if (nearest < 0 || cands[i].d < cands[nearest].d) {
                next = nearest;
                nearest = i;
            } else if (next < 0 || cands[i].d < cands[next].d) {
                next = i;
            }
        }
        if (nearest < 0 || (next >= 0 && cands[next].d - cands[nearest].d < 5)) return 0;
        return holdOn(cands[nearest]);
    };
    int best = -1, second = -1;
    for (int i = 0; i < j.count; ++i) {
        const Candidate& c = cands[i];
        if (!c.valid || c.d < 0 || !(c.d <= m_distanceLimit || m_coasting > 0)) continue;
        if (best < 0 || std::abs(c.headingDiff) <= std::abs(cands[best].headingDiff)) {
            second = best;
            best = i;
        } else if (second < 0 || std::abs(c.headingDiff) < std::abs(cands[second].headingDiff)) {
            second = i;
        }
    }
    if (best < 0) return m_coasting > 0 ? holdNearest() : -1;
    Candidate& B = cands[best];
    if (std::abs(B.headingDiff) > 34)
        return (B.forked || (second >= 0 && cands[second].forked)) ? -1 : holdNearest();
    int margin = 40;
    int secondDiff = second >= 0 ? std::abs(cands[second].headingDiff) : 0;
    std::uint8_t bestRec[mrformat::kLinkSize];
    if (m_reader->GetLink(v.mapId, B.linkIndex, bestRec)) {
        const std::uint16_t bw = mrformat::U16(bestRec + 10);
        if (FieldA(bw) == 1 || FieldA(bw) == 2 || FieldB(bw) == 1 || FieldB(bw) == 2) {
            margin = 45;
            if (second >= 0 && secondDiff >= 10 && secondDiff <= 29) {
                secondDiff /= 2;
                if (secondDiff < std::abs(B.headingDiff)) secondDiff = std::abs(B.headingDiff);
            }
        }
    }
    std::uint8_t secondRec[mrformat::kLinkSize];
    if (second >= 0 && m_reader->GetLink(v.mapId, cands[second].linkIndex, secondRec)) {
        const std::uint16_t sw = mrformat::U16(secondRec + 10);
        if (FieldA(sw) == 1 || FieldA(sw) == 2 || FieldB(sw) == 1 || FieldB(sw) == 2) margin = 45;
    }
    int chosen = best;
    if (second < 0 || std::abs(B.headingDiff - cands[second].headingDiff) > 40) {
        const bool offRouteEarly = routed && !B.onRoute && a < 17;
        if ((std::abs(B.headingDiff) <= 30 && a < 35) || offRouteEarly) return holdOn(B);
    } else {
        const Candidate& S = cands[second];
        const int threshold = routed ? 0 : 71;
        const bool wait = a <= threshold && B.d <= m_distanceLimit && !B.forked && !S.forked;
        int bestDiff = std::abs(B.headingDiff);
        if (routed) {
            if (B.onRoute)
                bestDiff -= margin;
            else if (S.onRoute)
                secondDiff -= margin;
        }
        if (secondDiff + S.d < bestDiff + B.d) chosen = second;
        if (wait) return holdOn(cands[chosen]);
    }
    LinkView next;
    if (!LoadLinkView(*m_reader, v.mapId, cands[chosen].linkIndex, next)) return -1;
    reverse = cands[chosen].reverse;
    v = next;
    return 1;
}

void CMapMatcher::Track(GpsPosRecord& f, MatchResult& w) {
    m_keepPrevious = false;
    m_heldLink = -1;
    const MatchResult prev = Prev();
    MRMapRecord centre;
    int slot = -1;
    if (m_reader->GetWindowRecord(4, centre))
        for (int s = 0; s < 9; ++s)
            if (centre.neighbours[s] != mrformat::kNoMap && centre.neighbours[s] == prev.mapId) {
                slot = s;
                break;
            }
    LinkView v;
    if (slot < 0 || !LoadLinkView(*m_reader, prev.mapId, prev.linkIndex, v)) {
        w.status = 2;
        return;
    }
    bool reverse = prev.reverse == 1;
    MatchResult st = prev;
    st.slot = static_cast<std::int8_t>(slot);
    const std::int16_t course = static_cast<std::int16_t>(f.course);

    // Measured advance.
    LinkPoint sa, sb;
    v.Segment(reverse, std::clamp<int>(st.segmentIndex, 0, v.SegmentCount() - 1), sa, sb);
    int d;
    if (!f.deadReckoned) {
        const int toFix = CalcBearing(prev.x, prev.y, f.longitude, f.latitude);
        const double angle = HeadingDifference(static_cast<std::int16_t>(toFix),
                                               static_cast<std::int16_t>(SegmentBearing(sa, sb))) *
                             kDegToRad;
        d = geo::TruncInt32(std::fabs(std::cos(angle) * Metric(prev.x, prev.y, f.longitude, f.latitude)));
    } else {
        d = Metric(prev.x, prev.y, f.longitude, f.latitude);
    }

    auto repeatPrevious = [&] {
        w = prev;
        w.moved = 0;
    };
    auto rawFix = [&] {
        w = MatchResult();
        w.x = f.longitude;
        w.y = f.latitude;
        w.heading = 0;
        w.speedMps = 0;
        w.mapId = static_cast<std::int16_t>(CentreMapId());
        w.linkIndex = -1;
        w.reverse = 0xFF;
        w.slot = 4;
        w.status = 2;
    };
    if (f.speed < 36) {
        if (JumpTest(f))
            rawFix();
        else
            repeatPrevious();
        return;
    }
    int a;
    if (prev.checkCode == -2) {
        // Worked out wide: a fix hundreds of kilometres on would overflow 32 bits.
        a = static_cast<int>(static_cast<std::int64_t>(std::max(d, 0)) * 4800 / 5000);
        for (const GpsPosRecord& h : m_fixes)
            if (static_cast<std::uint8_t>(h.status) == 0xFE) ++m_coasting;
        m_coasting = m_coasting <= 10 ? 2 : m_coasting / 2;
    } else {
        a = (f.speed + 18) * m_interval / 36;
        if (a == 0) {
            if (JumpTest(f))
                rawFix();
            else
                repeatPrevious();
            return;
        }
        if (s_carried == 0 && !s_passing) a = (d + a) / 2;
    }
    a = std::max(a + s_carried, 0);
    s_carried = 0; // taken into this walk; a stop at a junction sets it again
    if (s_passing) {
        a += m_ahead.distance < 10 ? m_ahead.distance : m_ahead.distance * 2 / 3;
        s_passing = false;
    }

    // Walk.
    bool junctionReached = false;
    PassedNodes passed;
    int segIndex = std::clamp<int>(st.segmentIndex, 0, v.SegmentCount() - 1);
    int segRemaining = st.segmentRemaining;
    for (int guard = 0; a >= 1 && guard < 100000; ++guard) {
        if (a < segRemaining) {
            segRemaining -= a;
            break;
        }
        a -= segRemaining;
        if (segIndex + 1 < v.SegmentCount()) {
            ++segIndex;
            v.Segment(reverse, segIndex, sa, sb);
            segRemaining = Metric(sa.x, sa.y, sb.x, sb.y);
            continue;
        }
        const int type = NodeType(v.ToRec(reverse));
        if (type == 1) {
            w.status = 2;
            return;
        }
        if (type == 2) {
            MRCrossNode j;
            const int node = v.ToNode(reverse);
            if (!m_reader->GetNodeJunction(v.mapId, node, 2, j)) {
                w.status = 2;
                return;
            }
            const int other = j.links[0] == v.linkIndex ? j.links[1] : j.links[0];
            LinkView next;
            if (!LoadLinkView(*m_reader, v.mapId, other, next)) {
                w.status = 2;
                return;
            }
            reverse = next.startNode != node;
            v = next;
        } else if (type == 0x81) {
            if (!CrossBorder(v, reverse, slot)) {
                w.status = 2;
                return;
            }
        } else {
            junctionReached = true;
            const int r = ChooseAtJunction(f, v, reverse, slot, a, passed);
            if (r == 0) {
                segRemaining = 0;
                s_carried = a;
                break;
            }
            if (r < 0) {
                w.status = 2;
                s_carried = 0;
                return;
            }
            s_carried = 0;
        }
        segIndex = 0;
        v.Segment(reverse, 0, sa, sb);
        segRemaining = Metric(sa.x, sa.y, sb.x, sb.y);
    }

    // Place the car.
    FillFromLink(st, v, reverse, segIndex);
    st.slot = static_cast<std::int8_t>(slot);
    v.Segment(reverse, segIndex, sa, sb);
    const int L = Metric(sa.x, sa.y, sb.x, sb.y);
    PlaceOnSegment(st, v, reverse, segIndex, segRemaining, f, s_carried != 0);
    st.status = 1;

    // Accept or reject.
    const std::uint16_t wd = v.Attr();
    const int rc = RoadClass(wd);
    const int hd = std::abs(st.headingDiff);
    // Waiting at a junction, the car is shown on the link the choice leans to. Where the previous
    // result is kept for this fix after the walk came to a junction (the car turns there and its
    // course has not settled), the car is shown where the walk took it, or where it waits: it
    // drives on, and the next fix goes on from the kept result.
    const bool held = s_carried != 0 && m_heldLink >= 0;
    auto showWalked = [&] {
        if (held) {
            ShowHeldCar(f);
        } else if (junctionReached) {
            m_shown = st;
            m_shownValid = true;
        }
    };
    auto accept = [&] {
        w = st;
        w.status = 1;
        if (held) ShowHeldCar(f);
    };
    auto fail = [&] {
        w = st;
        w.status = 2;
        s_carried = 0;
    };
    auto repeatWithCourse = [&] {
        w = prev;
        w.moved = 0;
        w.heading = course;
        showWalked();
    };
    if (m_coasting > 0) {
        --m_coasting;
        accept();
        return;
    }
    if (m_motionClass == 2) {
        if (hd < 60 || (wd & 0x1C) == 0x10)
            accept();
        else
            repeatWithCourse();
        return;
    }
    if (m_motionClass >= 3) {
        accept();
        return;
    }
    if (s_carried == 0 && rc < 2 && st.speedMps > 25 && FieldA(wd) == 5 && (wd & 0x1C) <= 4) {
        w = st;
        w.status = 2;
        return;
    }
    if (FieldA(wd) != 5) m_distanceLimit = 102;
    if (st.fixDistance >= m_distanceLimit + s_carried) {
        fail();
        return;
    }
    if (hd < rc + m_tolerance) {
        accept();
        return;
    }
    if (s_carried != 0 ||
        (OnRoute(v.mapId, v.linkIndex, reverse) && (hd < rc + m_tolerance + 10 || f.deadReckoned))) {
        accept();
        return;
    }
    const int t = rc < 2 ? 12 : (rc >= 4 ? 32 : 24);
    // Distances to the junctions ahead and behind from where the car now stands.
    int aheadDist = st.segmentRemaining, behindDist = L - st.segmentRemaining;
    for (int k = segIndex + 1; k < v.SegmentCount(); ++k) {
        LinkPoint p, q;
        v.Segment(reverse, k, p, q);
        aheadDist += Metric(p.x, p.y, q.x, q.y);
    }
    for (int k = 0; k < segIndex; ++k) {
        LinkPoint p, q;
        v.Segment(reverse, k, p, q);
        behindDist += Metric(p.x, p.y, q.x, q.y);
    }
    JunctionLookahead ja, jb;
    WalkToJunction(v, reverse, slot, aheadDist, ja);
    WalkToJunction(v, !reverse, slot, behindDist, jb);
    if (ja.distance < t && FieldA(wd) != 1 && FieldA(wd) != 2) {
        s_passing = true;
        st.heading = course;
        accept();
        return;
    }
    if (jb.distance < t) {
        st.heading = course;
        fail();
        m_keepPrevious = true;
        return;
    }
    const bool turnable =
        m_motionClass < 2 && f.speed < 300 && FieldA(wd) != 1 && FieldB(wd) != 3 && (wd & 3) == 0;
    if (hd > 180 - m_tolerance && turnable) {
        // The car has turned back on a two-way link.
        reverse = !reverse;
        const int n = v.SegmentCount();
        const int newIndex = n - 1 - segIndex;
        MatchResult r = st;
        FillFromLink(r, v, reverse, newIndex);
        r.segmentPosition = 100000 - st.segmentPosition;
        r.segmentRemaining = L - st.segmentRemaining;
        LinkPoint p, q;
        v.Segment(reverse, newIndex, p, q);
        r.headingDiff = static_cast<std::int16_t>(
            HeadingDifference(static_cast<std::int16_t>(SegmentBearing(p, q)), course));
        r.heading = course;
        r.status = 1;
        w = r;
        return;
    }
    if (hd > 140 - m_tolerance && turnable) {
        repeatWithCourse();
        return;
    }
    if (hd < rc + m_tolerance + 13 && st.fixDistance <= m_distanceLimit / 2) {
        st.heading = course;
        accept();
        return;
    }
    if (segIndex > 0 && L - st.segmentRemaining < 16) {
        LinkPoint p, q;
        v.Segment(reverse, segIndex - 1, p, q);
        if (std::abs(HeadingDifference(static_cast<std::int16_t>(SegmentBearing(p, q)), course)) >=
            rc + m_tolerance) {
            fail();
        } else {
            repeatPrevious();
            showWalked();
        }
        return;
    }
    if (segIndex == v.SegmentCount() - 1 || st.segmentRemaining > 24) {
        if (hd < 64 && rc < 4)
            repeatWithCourse();
        else
            fail();
        return;
    }
    LinkPoint p, q;
    v.Segment(reverse, segIndex + 1, p, q);
    if (std::abs(HeadingDifference(static_cast<std::int16_t>(SegmentBearing(p, q)), course)) >=
        rc + m_tolerance) {
        fail();
        return;
    }
    FillFromLink(st, v, reverse, segIndex + 1);
    st.segmentPosition = 0;
    st.segmentRemaining = Metric(p.x, p.y, q.x, q.y);
    st.x = v.originX + p.x;
    st.y = v.originY + p.y;
    st.fixDistance = Metric(f.longitude, f.latitude, st.x, st.y);
    st.heading = static_cast<std::int16_t>(CalcMapBearing(st.x, st.y, v.originX + q.x, v.originY + q.y));
    accept();
}

// ---------------------------------------------------------------------------------------------
// Dead reckoning

bool CMapMatcher::CanDeadReckon() {
    if (FirstFix() || !m_reader) return false;
    const MatchResult& p = Prev();
    if (p.status != 1) return false;
    const int b = FieldB(mrformat::U16(p.link + 10));
    if (b == 2 || b == 3) return true;
    CLinkReach reach;
    reach.SetLimits(90, 90, 500);
    reach.Expand(p.mapId, p.linkIndex, p.reverse == 1 ? 0 : 1, p.segmentIndex, p.segmentPosition, p.heading,
                 *m_reader);
    int mapId, linkIndex;
    return reach.FindTypeThree(*m_reader, mapId, linkIndex);
}

int CMapMatcher::NextDeadReckonSpeed(bool previousDeadReckoned, int previousSpeed, int turn) {
    if (previousDeadReckoned) return std::min(turn > 60 ? 50 : previousSpeed + 50, s_drSpeed);
    s_drSpeed = std::max(previousSpeed, 100);
    return std::min(previousSpeed + 50, s_drSpeed);
}

bool CMapMatcher::MakeDeadReckonedFix(GpsPosRecord& fix) {
    const MatchResult& p = Prev();
    const std::int16_t h = p.heading;
    const MatchResult& before = m_results[(m_prev + kHistory - 1) % kHistory];
    const int turn = std::abs(HeadingDifference(before.heading, h));
    const GpsPosRecord& pf = PrevFix();
    const int speed = NextDeadReckonSpeed(pf.deadReckoned != 0, pf.speed, turn);
    const int distance = m_interval * speed / 36;
    std::int32_t mx = 0, my = 0, nx = p.x, ny = p.y;
    if (NetToMapChecked(p.x, p.y, mx, my)) {
        std::int32_t ox, oy;
        OffsetByHeading(mx, my, h, distance, ox, oy);
        MapToNetChecked(ox, oy, nx, ny);
    }
    fix.course = static_cast<std::uint16_t>((h % 360 + 360) % 360);
    fix.status = 'A';
    fix.satellitesUsed = 5;
    fix.longitude = nx;
    fix.latitude = ny;
    fix.speed = static_cast<std::uint16_t>(speed);
    fix.altitude = 0;
    fix.hdop = 0.5;
    fix.deadReckoned = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

int CMapMatcher::GetLinkEnd(int mapId, int linkIndex, int against, std::int32_t& x, std::int32_t& y,
                            std::int16_t& heading) {
    if (!m_reader || !m_reader->IsOpen()) return 0;
    LinkView v;
    if (!LoadLinkView(*m_reader, mapId, linkIndex, v)) return 0;
    const int n = static_cast<int>(v.pts.size());
    LinkPoint from, to;
    if (!against) {
        to = v.pts[n - 1];
        from = v.pts[n - 2];
    } else {
        to = v.pts[0];
        from = v.pts[1];
    }
    x = v.originX + to.x;
    y = v.originY + to.y;
    heading = CalcMapBearing(v.originX + from.x, v.originY + from.y, x, y);
    return 1;
}

int CMapMatcher::GetJunctionName(int mapId, int linkIndex, int startNode, char* buffer, int bufferSize) {
    if (!m_reader || !m_reader->IsOpen() || !buffer || bufferSize < 1) return 0;
    std::uint8_t rec[mrformat::kLinkSize];
    if (!m_reader->GetLink(mapId, linkIndex, rec)) return 0;
    const int node = startNode ? mrformat::LinkStartNode(rec) : mrformat::LinkEndNode(rec);
    std::uint8_t nrec[mrformat::kNodeSize];
    if (!m_reader->GetNode(mapId, node, nrec)) return 0;
    const std::uint32_t ref = mrformat::U32(nrec + 4);
    if (mrformat::IsPassThrough(ref)) return 0;
    const int count = mrformat::LinkCountOf(ref);
    if (count <= 1) return 0;
    MRCrossNode j;
    if (!m_reader->GetNodeJunction(mapId, node, count, j)) return 0;
    const int length = j.NameLength();
    if (length > 21) return 0;
    if (length == 0) {
        buffer[0] = 0;
        return 1;
    }
    MRMapRecord map;
    if (!m_reader->GetMapRecord(mapId, map)) return 0;
    return m_reader->ReadCrossName(static_cast<std::int64_t>(map.nameOffset) + j.NameOffset(), length, buffer,
                                   bufferSize)
               ? 1
               : 0;
}
