#include "position/GuideManager.h"

#include "base/Coords.h"
#include "platform/base/Text.h"
#include "position/SoundIndex.h"
#include "route/MRFormat.h"
#include "route/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kConnector = 38;
constexpr int kGoalCode = 60;
constexpr int kGoalAhead = 61;
constexpr int kArrival = 62;
// The distance left along the route under which the goal is "잠시 후" (the goal's last band).
constexpr int kGoalNear = 71;
// The close band of a manoeuvre ("잠시 후"): from these distances down to kGoalNear (the goal:
// down to 1 m) its last prompt is said.
constexpr int kCloseTopExpressway = 280;
constexpr int kCloseTopOther = 150;
// From a manoeuvre's entering a band to its prompt sounding: the guidance step a second, the voice
// loop half a second.
constexpr int kPromptLatencyMs = 1500;
// The metres between the receiver's position and the matched car from which the matcher is taken
// to hold the car behind where it stands.
constexpr int kHeldBehind = 10;
constexpr int kWaypoint = 59;
constexpr int kOffRouteMessage = 24;
constexpr int kClose = PromptRequest::kCloseClip;
constexpr int kNoDistance = PromptRequest::kNoDistance;

int Straight(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const double dx = 0.27654 * (static_cast<double>(x2) - x1), dy = 0.30879 * (static_cast<double>(y2) - y1);
    return static_cast<int>(std::sqrt(dy * dy + dx * dx));
}

// Metres along the route's line (its shape points, map units) from the point of it nearest (x, y),
// in network coordinates, to its end; -1 for a line of fewer than two points.
int LineLeftFrom(const CRoutePath& route, std::int32_t x, std::int32_t y) {
    const auto& points = route.Points().Items();
    if (points.size() < 2) return -1;
    std::vector<std::pair<double, double>> line; // metres east and north of (x, y)
    line.reserve(points.size());
    for (const CPathPoint& p : points) {
        std::int32_t nx = 0, ny = 0;
        MapToNetCoord(p.x, p.y, nx, ny);
        line.emplace_back(0.27654 * (static_cast<double>(nx) - x), 0.30879 * (static_cast<double>(ny) - y));
    }
    double best = -1.0, left = 0.0, after = 0.0;
    for (std::size_t i = line.size() - 1; i > 0; --i) {
        const auto [ax, ay] = line[i - 1];
        const auto [bx, by] = line[i];
        const double ex = bx - ax, ey = by - ay, len = std::sqrt(ex * ex + ey * ey);
        const double t = len > 0.0 ? std::clamp(-(ax * ex + ay * ey) / (len * len), 0.0, 1.0) : 0.0;
        const double px = ax + t * ex, py = ay + t * ey, d = px * px + py * py;
        if (best < 0.0 || d < best) {
            best = d;
            left = after + (1.0 - t) * len;
        }
        after += len;
    }
    return static_cast<int>(left);
}

int GuideCode(const CRoutePath& route, int item) {
    CRouteLinkKey key;
    int g = 0;
    if (!route.FindGuideOfItem(item, key, g)) return 0;
    return key.guideCode == 99 ? 15 : key.guideCode;
}

} // namespace

CGuideManager::CGuideManager(CMRNetReader* reader) : m_guidePoints(reader) {}

int CGuideManager::TableWalk(int stage, int d, bool goal, bool expressway) {
    switch (stage) {
    case 0:
        if (d < 1) return kNoDistance;
        if (d <= 380) {
            if (goal) {
                if (d < kGoalNear) return kClose;
                if (d < 151) return 12;
                if (d < 201) return 13;
                if (d < 251) return 14;
                return d > 300 ? 16 : 15;
            }
            if (expressway) return d > kCloseTopExpressway ? 16 : kClose;
            if (d <= kCloseTopOther) return kClose;
            if (d < 201) return 13;
            if (d < 251) return 14;
            return d > 300 ? 16 : 15;
        }
        if (d <= 2050) {
            const int q = (d - 200) / 100, r = (d - 200) % 100;
            return r < 81 ? q + 15 : q + 16;
        }
        return kNoDistance;
    case 1:
        if (d >= 1 && d <= 400) {
            if (goal) {
                if (d < kGoalNear) return kClose;
                if (d > 280) return 16;
            } else if (expressway) {
                if (d >= kGoalNear && d <= kCloseTopExpressway) return kClose;
            } else {
                if (d >= kGoalNear && d <= kCloseTopOther) return kClose;
                if (d > 280) return 16;
            }
        }
        if (d >= 481 && d <= 600) return 18;
        if (d >= 981 && d <= 1100) return 23;
        if (d >= 1981 && d <= 2050) return 33;
        return 0;
    case 2:
        return CGuidePoint::DistanceClip(d, expressway);
    case 3:
        if (d < 950) return 22;
        if (d < 1100) return 23;
        return 0;
    default:
        return 0;
    }
}

int CGuideManager::LoadData(const std::u16string& folder, int flags) {
    int result = kLoaded;
    m_voice.SetDataFolder(folder);
    if (!m_voice.Load(true)) result = kVoiceFailed;
    if (flags & 0xFF) {
        if (!m_highway.Load(folder, CSoundIndex::GetInstance())) result = kHighwayFailed;
        if (!m_guidePoints.Load(folder)) result = kGuidePointsFailed;
    }
    CSoundIndex::Destroy();
    return result;
}

bool CGuideManager::ReloadData(const std::u16string& folder) {
    const bool first = LoadData(folder, 0) == kLoaded;
    return first && m_voice.Load(true);
}

void CGuideManager::Reset() {
    m_carItem = -2;
    m_nextGuide = m_nextGuide1 = m_followingGuide = m_waypointItem = -1;
    m_distNext = m_distFollow = 0;
    m_routeWaypoint = m_remaining = m_straightWaypoint = m_straightDest = 0;
    m_offSum = m_offSum2 = 0;
    m_routeAwaited = false;
    m_restart = 1;
    m_new = 0;
    m_waypointArmed = 1;
    m_arrivalReached = false;
    m_arrivalArmed = 0;
    m_request = PromptRequest{};
    m_promptRequested = false;
    if (!m_pedestrian) m_lastMessage = 0;
    m_voice.ClearPending();
    Publish();
}

void CGuideManager::ResetAnnouncements() {
    m_arrivalReached = false;
    m_request = PromptRequest{};
    m_promptRequested = false;
    m_gp = GuidePointNotice{};
    if (!m_pedestrian) m_lastMessage = 0;
    m_voice.ClearPending();
    Publish();
}

void CGuideManager::SetDisabledGuidePoints(const std::vector<SafePointEntry>& deleted) {
    m_guidePoints.SetDisabledPoints(deleted);
}

void CGuideManager::SetSafeDrivingOptions(int mode1, int mode2, int userPoints) {
    m_switch[1] = mode1 != 0;
    m_switch[2] = mode2 != 0;
    m_switch[0] = userPoints != 0;
}

void CGuideManager::SetSpeedLimits(int minimumIndex, int perClassOff, const int* indices, int count) {
    constexpr int kTopStep = 13;
    auto isStep = [](int step) { return step > 0 && step <= kTopStep; };
    m_speedCheck = isStep(minimumIndex);
    m_minimumSpeed = m_speedCheck ? (minimumIndex + 2) * 10 : -1;
    m_perClass = perClassOff == 0;
    const int n = indices ? std::clamp(count, 0, 5) : 0;
    for (int i = 0; i < n; ++i)
        m_limits[i] = m_perClass && isStep(indices[i]) ? (indices[i] + 2) * 10 : 100000;
}

void CGuideManager::SetPedestrianMode(bool on) {
    m_pedestrian = on;
    m_voice.SetPedestrian(on);
    Reset();
}

bool CGuideManager::Expressway() const {
    const int c = m_attr[0] & 0xE0;
    return c == 32 || c == 64;
}

void CGuideManager::Guide(int& cont, MatchResult pos, CRoutePath* route, CAlertPointList* alerts,
                          CUserPointList* userPoints, std::int32_t wpX, std::int32_t wpY, std::int32_t destX,
                          std::int32_t destY) {
    const int lastFixed = m_voice.LastFixedCode();
    if (lastFixed == kArrival || lastFixed == kGoalAhead) {
        cont = 0;
        m_arrivalArmed = 0;
    }
    std::memcpy(m_attr, pos.link + 10, 4);
    m_linkLength = mrformat::U16(pos.link + 8);
    m_driven = static_cast<int>(pos.linkPosition * 1e-5 * m_linkLength);
    if (pos.speedMps < 0) pos.speedMps = 0;
    if (pos.speedKmh < 0) pos.speedKmh = 0;
    m_speedMps = pos.speedMps;
    m_speedKmh = pos.speedKmh;
    m_carX = pos.x;
    m_carY = pos.y;
    m_destX = destX;
    m_destY = destY;
    const bool haveRoute = route && route->IsValid();
    m_gpFound = false;
    m_gpHeld = false;
    m_alertFound = false;
    if (!m_pedestrian) {
        if (!haveRoute) {
            m_promptRequested = false;
        } else {
            int index = -1;
            if (!route->FindRouteItem(pos.mapId, pos.linkIndex, pos.reverse, nullptr, index, 0)) index = -1;
            m_carItem = index;
            Distances(route, wpX, wpY, destX, destY);
            Turn(cont, route);
        }
        if (pos.speedMps != 0) {
            m_guidePoints.SetContext(RoadClass(), m_restart != 0, m_carItem);
            CGuidePoint::Switches s;
            std::copy(std::begin(m_switch), std::end(m_switch), s.mode);
            s.speedCheck = m_speedCheck;
            s.minimumSpeed = m_minimumSpeed;
            m_guidePoints.SetSwitches(s);
            if (m_guidePoints.Check(pos, userPoints, haveRoute ? route : nullptr)) {
                m_gpFound = true;
                m_gp = m_guidePoints.Result();
                if (m_voice.IsLastAnnouncedPoint(m_gp.directionMode, m_gp.distanceClip, m_gp.index))
                    m_gp.distanceClip = 0;
            } else {
                m_gp = GuidePointNotice{};
            }
        }
        m_gpHeld = haveRoute && GuidePointWaits();
        Points(pos, alerts);
        SpeedWarning(pos);
    } else {
        m_restart = 1;
        m_carItem = -1;
        if (haveRoute) {
            Distances(route, wpX, wpY, destX, destY);
            Turn(cont, route);
        }
        Points(pos, alerts);
    }
    // The receiver's position serves this step only.
    m_fixX = m_fixY = 0;
    m_fixStanding = false;
    Publish();
}

void CGuideManager::SetReceiverFix(std::int32_t x, std::int32_t y, bool standing) {
    m_fixX = x;
    m_fixY = y;
    m_fixStanding = standing;
}

void CGuideManager::Publish() {
    CVoicePlayer::Guidance g;
    g.restart = m_restart;
    g.newManoeuvre = m_new;
    g.waypointArmed = m_waypointArmed;
    g.arrivalArmed = m_arrivalArmed;
    g.carItem = m_carItem;
    g.nextGuide = m_nextGuide;
    g.nextGuide1 = m_nextGuide1;
    g.request = m_request;
    g.direction = m_direction;
    g.promptRequested = m_promptRequested;
    g.guidePoint = m_gp;
    // A point whose prompt waits is shown but not said yet.
    if (m_gpHeld) g.guidePoint.distanceClip = 0;
    g.alertFound = m_alertFound;
    g.facility = m_facility;
    m_voice.Publish(g);
}

bool CGuideManager::GuidePointWaits() const {
    if (m_gp.distanceClip < 1 || m_speedMps <= 0 || m_carItem < 0 || m_nextGuide < 0) return false;
    const bool goal = m_turn1 == kGoalCode;
    const int top = goal ? kGoalNear - 1 : Expressway() ? kCloseTopExpressway : kCloseTopOther;
    const int bottom = goal ? 1 : kGoalNear;
    // Below its close band the manoeuvre has no prompt left to say.
    if (m_distNext < bottom) return false;
    if (m_voice.LastPlayedIndex() == m_nextGuide1) {
        const PromptRequest said = m_voice.StoredRequest();
        if (said.distanceClip == kClose || said.code == kGoalAhead) return false;
    }
    // The metres the car drives while the point's prompt sounds and the manoeuvre's prompt is
    // being asked for: the manoeuvre's close band must not begin in them.
    const std::int64_t lead =
        static_cast<std::int64_t>(m_speedMps) * (m_voice.GuidePointMillis(m_gp) + kPromptLatencyMs) / 1000;
    return m_distNext - lead <= top;
}

void CGuideManager::Distances(CRoutePath* route, std::int32_t wpX, std::int32_t wpY, std::int32_t destX,
                              std::int32_t destY) {
    if (m_carItem < 0) {
        m_routeWaypoint = m_remaining = 0;
        if (wpX >= 1) {
            m_straightWaypoint = Straight(m_carX, m_carY, wpX, wpY);
            m_waypointArmed = 1;
        } else {
            m_straightWaypoint = 0;
            m_waypointArmed = 0;
        }
        m_straightDest = destX >= 1 ? Straight(m_carX, m_carY, destX, destY) : 0;
        return;
    }
    const int n = route->ItemCount();
    const bool last = m_carItem == n - 1;
    m_remaining = 0;
    if (destX >= 1) {
        int metres = 0;
        if (!last) {
            m_remaining = AheadToEndOf(*route, n - 1);
        } else if (m_carItem > 0 && route->GetDistanceBetween(m_carItem - 1, -1, metres)) {
            m_remaining = metres - m_driven;
        } else if (m_carItem == 0) {
            // A route of one item: the way left along its line (see Turn).
            m_remaining = std::max(LineLeftFrom(*route, m_carX, m_carY), 0);
        }
    }
    if (wpX >= 1) {
        int item = -1;
        if (!route->FindItemOfKind(2, m_carItem, item) || item == n - 1) {
            m_waypointArmed = 0;
            m_routeWaypoint = 0;
        } else if (item < m_carItem) {
            m_waypointArmed = 0;
            m_routeWaypoint = 0;
        } else {
            // Measured as the remaining distance is, from the car's place on its link.
            m_routeWaypoint = AheadToEndOf(*route, item);
            m_waypointArmed = 1;
        }
        m_waypointItem = item;
    }
}

namespace {
// Metres along the route from a car `driven` metres along its link (of linkLength metres, route
// item carItem) to the end of route item `item`, at or after the car's. The car's own link counts
// from the car to the link's end: its route item cannot give that, as the route's first item
// begins where the route begins, part way along its link, while the distance driven counts from
// the link's start.
int AheadToEndOf(const CRoutePath& route, int carItem, int item, int linkLength, int driven) {
    int beyond = 0;
    if (item > carItem) route.GetDistanceBetween(carItem + 1, item + 1, beyond);
    return beyond + linkLength - driven;
}
} // namespace

int CGuideManager::AheadToEndOf(const CRoutePath& route, int item) const {
    return ::AheadToEndOf(route, m_carItem, item, m_linkLength, m_driven);
}

void CGuideManager::Turn(int& cont, CRoutePath* route) {
    if (m_carItem < 0) {
        m_offSum += m_speedMps;
        m_offSum2 += m_speedMps;
        m_restart = 1;
        OffRoute(cont);
        return;
    }
    m_offSum = m_offSum2 = 0;
    m_routeAwaited = false;
    m_arrivalArmed = 1;
    const int n = route->ItemCount();
    int next = -1, d0 = 0;
    if (m_carItem < n - 1) {
        if (!route->FindNextGuided(m_carItem, next, d0)) {
            m_promptRequested = false;
            return;
        }
        m_distNext = AheadToEndOf(*route, next);
        int following = -1, d2 = 0;
        if (next + 1 < n && route->FindNextGuided(next + 1, following, d2)) {
            m_followingGuide = following;
            m_distFollow = d2;
        } else {
            m_followingGuide = -1;
            m_distFollow = -1;
        }
    } else {
        int toEnd = 0;
        route->GetDistanceBetween(m_carItem, n, toEnd);
        m_distNext = toEnd - m_driven;
        // A route of one item begins where the route begins, part way along its link, while the
        // distance driven counts from the link's start: measured so, the way to the goal fell
        // short by where the route began. A route of 1667 m along one road, begun 565 m along it,
        // said its goal 1102 m ahead at its start, and guidance took the goal as near and ended
        // 565 m before it. The way left is measured along the route's own line instead.
        if (m_carItem == 0) {
            const int left = LineLeftFrom(*route, m_carX, m_carY);
            if (left >= 0) m_distNext = left;
        }
        // A car past the goal counts as 2 m before it; so does one at the goal itself: 0 m to go
        // gave no prompt at all, and a car first found there (its place taken from the link
        // before past the goal's whole band by one fix) was never told it had arrived, and its
        // guidance never ended.
        if (m_distNext < 1) m_distNext = 2;
        m_distFollow = -1;
        m_followingGuide = -1;
        next = m_carItem;
    }
    if (next != n - 1 && m_followingGuide == n - 1 && (m_distNext < 1 || StandsPastLastTurn())) {
        // The car is held at the end of its link where the route's last turn is (it is making
        // that turn, or it has made it and stopped a few metres on while still matched here), or
        // the receiver stands beyond that turn towards the goal while the matched car is still
        // before it. What lies ahead is the goal, measured from the turn.
        next = n - 1;
        m_distNext = m_distFollow;
        m_followingGuide = -1;
        m_distFollow = -1;
    }
    m_nextGuide = next;
    m_nextGuide1 = next + 1;
    if (m_nextGuide1 != m_voice.LastPlayedIndex())
        m_new = 1;
    else
        m_new = m_restart ? 1 : 0;
    m_restart = 0;
    if (next == n - 1) {
        m_turn1 = kGoalCode;
        m_turn2 = 0;
    } else {
        m_turn1 = GuideCode(*route, next);
        m_turn2 = m_followingGuide >= 0 ? GuideCode(*route, m_followingGuide) : 0;
    }
    Prompt(route);
}

bool CGuideManager::StandsPastLastTurn() const {
    if (m_fixX < 1 || !m_fixStanding || m_destX < 1 || m_remaining < 1 || m_remaining >= kGoalNear)
        return false;
    // Where the matcher keeps a car that stopped just after the turn, the receiver's position
    // lies well away from the matched one, and nearer the goal; at a red light before the turn
    // the two are the same place.
    return Straight(m_carX, m_carY, m_fixX, m_fixY) >= kHeldBehind &&
           Straight(m_fixX, m_fixY, m_destX, m_destY) < Straight(m_carX, m_carY, m_destX, m_destY);
}

void CGuideManager::QueueFixed(int code) {
    m_request = PromptRequest{0, code, 0, 0, 0};
    m_promptRequested = !m_voice.IsSameRequest(m_request, m_nextGuide);
}

void CGuideManager::OffRoute(int& cont) {
    if (!m_pedestrian) {
        m_promptRequested = false;
        if (m_straightDest >= 1 && m_straightDest <= 100 && m_arrivalArmed) {
            QueueFixed(kArrival);
        } else if (m_straightDest >= 101 && m_straightDest <= 350) {
            QueueFixed(kGoalCode);
        } else if (m_waypointArmed && m_straightWaypoint >= 1 && m_straightWaypoint <= 350) {
            QueueFixed(kWaypoint);
            if (m_promptRequested) m_waypointArmed = 0;
        } else if (m_offSum >= 31 && m_lastMessage != kOffRouteMessage && !m_routeAwaited) {
            m_voice.PlayMessage(kOffRouteMessage);
            m_offSum = 0;
            m_lastMessage = kOffRouteMessage;
        }
        return;
    }
    m_arrivalArmed = 0;
    if (m_straightDest >= 1 && m_straightDest <= 70) {
        cont = 0;
        m_arrivalReached = true;
        QueueFixed(kArrival);
    } else {
        m_arrivalReached = false;
    }
}

void CGuideManager::Prompt(CRoutePath* route) {
    m_promptRequested = false;
    const int d1 = m_distNext, d2 = m_distFollow;
    if (d1 < 1) return;
    const bool expressway = Expressway();
    int c1 = TableWalk(m_new ? 0 : 1, d1, m_turn1 == kGoalCode, expressway);
    const int c2 = TableWalk(0, d2, m_turn2 == kGoalCode, expressway);
    int code = m_turn1;
    if (c1 == 0) {
        m_request = PromptRequest{0, code, 0, 0, 0};
        return;
    }
    PromptRequest r;
    bool second = true;
    if (c1 == kNoDistance) {
        code = 15;
        second = false;
    } else if (c1 == kClose && code == kGoalCode) {
        c1 = 0;
        code = kGoalAhead;
        second = false;
    }
    r.distanceClip = c1;
    r.code = code;
    if (second) {
        if (code == 34) {
            r = PromptRequest{c1, code, d2 < 581 ? kConnector : 0, c2, m_turn2};
        } else if ((code == 7 || code == 8 || code == 15) && expressway) {
            r = PromptRequest{c1, code, d2 < 1101 ? kConnector : 0, c2, m_turn2};
        } else if (c2 == kClose) {
            r = PromptRequest{c1, code, kConnector, kClose, m_turn2};
        } else {
            r = PromptRequest{c1, code, 0, c2, m_turn2};
        }
    }
    // Facility names: the exit's interchange or the junction's direction.
    m_direction = HighwayRecord{};
    if ((m_attr[0] & 0xE0) == 32 && c1 != kNoDistance && r.code >= 3) {
        if (r.code >= 3 && r.code <= 5) {
            int k = 0;
            RouteFacility f;
            RestAreaRecord rest;
            if (route->FindFacilityIndex(m_carItem, k, 4) && route->GetFacility(k, f, 4) &&
                f.entry.itemIndex == m_nextGuide && m_highway.GetRestArea(f.entry.value, rest)) {
                m_direction.clips[0] = rest.nameClip;
                if (rest.nameClip > 0) r.code += 63;
            }
        } else if (r.code == 7 || r.code == 8 || r.code == 15 || r.code == 99) {
            int k = 0;
            RouteFacility f;
            HighwayRecord h;
            if (route->FindFacilityIndex(m_carItem + 1, k, 1) && route->GetFacility(k, f, 1) &&
                f.entry.itemIndex == m_nextGuide + 1 && m_highway.GetHighway(f.entry.value, h)) {
                m_direction = h;
                if (h.clips[0] > 0) r.code = r.code == 7 ? 64 : r.code == 8 ? 65 : 63;
            }
        }
    }
    if (r.distanceClip2 == 0 || r.code2 == 0) r.connector = r.distanceClip2 = r.code2 = 0;
    m_request = r;
    m_promptRequested = !m_voice.IsSameRequest(r, m_nextGuide);
}

void CGuideManager::Points(const MatchResult& pos, CAlertPointList* alerts) {
    if (m_promptRequested || m_gpFound || pos.speedMps == 0) return;
    if (m_voice.UserMessage() != 0) {
        m_alertFound = true;
        return;
    }
    if (!alerts || !alerts->Refresh(pos.x, pos.y)) return;
    bool taken = false;
    for (int i = 0; i < alerts->Count(); ++i) {
        CAlertPointRecord* a = alerts->At(i);
        if (!a || a->kind <= 0) continue;
        const std::int64_t dx = static_cast<std::int64_t>(a->x) - pos.x,
                           dy = static_cast<std::int64_t>(a->y) - pos.y;
        if (!(std::llabs(dx) < 1636 && std::llabs(dy) < 1333)) continue;
        const int d = Straight(pos.x, pos.y, a->x, a->y);
        if (d >= 350) {
            a->announced = 0;
            continue;
        }
        if (a->announced || taken) continue;
        // Kinds outside 1..14 have no clip.
        if (a->kind > 14) continue;
        taken = true;
        m_hit = AlertHit{i, d, a->kind, a->x, a->y};
        m_voice.SetUserMessage(a->kind);
        a->announced = 1;
        m_alertFound = true;
    }
}

void CGuideManager::SpeedWarning(const MatchResult& pos) {
    if (m_promptRequested || m_gp.distanceClip != 0 || m_voice.UserMessage() != 0) return;
    const int mode = m_gp.directionMode;
    bool fire = false;
    if (mode >= 0 && mode <= 2 && m_switch[mode] && m_gp.distance > 0 && m_gp.speedLimit != 0 &&
        m_gp.index >= 0) {
        fire = pos.speedKmh > m_gp.speedLimit;
    } else if (m_perClass) {
        const int c = RoadClass();
        const int limit = c >= 1 && c <= 4 ? m_limits[c - 1] : m_limits[4];
        fire = pos.speedKmh >= limit;
    }
    if (fire) m_voice.PlayPrompt(0, 0, 0, 0, 0);
}

void CGuideManager::ProcessVoice() {
    const CVoicePlayer::Guidance g = m_voice.Snapshot();
    if (g.promptRequested) m_voice.PlayPending(g);
    m_voice.AnnounceGuidePoint(g.guidePoint);
    if (g.alertFound) {
        const int kind = m_voice.TakeUserMessage();
        if (kind != 0) m_voice.PlayUserPoint(kind);
    }
    m_voice.AnnounceFacility(g.facility);
}

bool CGuideManager::PlayMessage(int id, bool /*atOnce*/) {
    m_voice.PlayMessage(id);
    return true;
}

bool CGuideManager::PlayAddMessage(int id) {
    m_voice.PlayAddWav(id);
    return true;
}

void CGuideManager::GetTurnInfo(CGuideInfo& info) const {
    info.ClearTurn();
    int code = m_request.code;
    info.nextGuide = m_nextGuide;
    info.followingGuide = m_followingGuide;
    switch (code) {
    case 60:
    case 61:
    case 62:
        info.nextGuide = info.followingGuide = -1;
        break;
    case 63:
        code = 15;
        break;
    case 64:
        code = 7;
        break;
    case 65:
        code = 8;
        break;
    case 66:
        code = 3;
        break;
    case 67:
        code = 4;
        break;
    case 68:
        code = 5;
        break;
    default:
        break;
    }
    info.code = code;
    if (m_turn2 == 60 || m_turn2 == 61) info.followingGuide = -1;
    info.distance = m_distNext;
    if (m_distFollow > 0) {
        info.followingDistance = m_distFollow;
        info.followingCode = m_turn2;
    }
    info.waypointDistance = m_waypointArmed ? m_routeWaypoint : -1;
    info.remaining = std::max(m_remaining, 0);
    info.onRoute = m_carItem >= 0;
    if (m_gp.index >= 0) {
        info.pointMode = m_gp.directionMode + 1;
        info.pointX = m_gp.x;
        info.pointY = m_gp.y;
        info.pointHeading = m_gp.heading;
        info.pointType = m_gp.type;
        info.pointValue = m_gp.value;
        info.pointLimit = m_gp.speedLimit;
        info.pointDistance = m_gp.distance;
    }
    info.highway = Expressway();
    if (m_direction.text[0]) {
        // The names field is bounded: it holds at most 40 bytes.
        const std::string names(m_direction.text, strnlen(m_direction.text, HighwayRecord::kTextSize));
        info.directionText = Cp949ToUtf16(names) + u" 방면";
    }
}

void CGuideManager::GetHighwayInfo(CGuideInfo& info, const MatchResult& pos, CRoutePath* route, int page,
                                   int listType) {
    info.ClearHighway();
    if (m_carItem < 0 || (m_attr[0] & 0xE0) != 32 || !route || !route->IsValid()) return;
    const int linkLength = mrformat::U16(pos.link + 8);
    const int driven = static_cast<int>(pos.linkPosition * 1e-5 * linkLength);
    auto fill = [&](const RouteFacility& f, CGuideInfo::Facility& out) {
        RestAreaRecord rest;
        m_highway.GetRestArea(f.entry.value, rest);
        out.name = Cp949ToUtf16(std::string_view(rest.name, strnlen(rest.name, RestAreaRecord::kNameSize)));
        out.kind = rest.kind;
        out.distance = ::AheadToEndOf(*route, m_carItem, f.entry.itemIndex, linkLength, driven);
        char text[32];
        std::snprintf(text, sizeof text, "%3.1f", out.distance * 0.001);
        out.distanceText = Utf8ToUtf16(text);
        out.brand = rest.brand;
        out.lpg = rest.lpg;
        out.repair = rest.repair;
        out.id = f.entry.value;
        out.guideIndex = f.entry.itemIndex;
        return rest;
    };
    int total = 0, first = 0;
    RouteFacility f;
    if (route->GetFacilityCount(total, listType) && route->FindFacilityIndex(m_carItem, first, listType)) {
        info.facilityCount = total - first;
        if (page >= 0 && page < info.facilityCount) {
            for (int r = 0; r < 3 && first + page + r < total; ++r) {
                if (!route->GetFacility(first + page + r, f, listType)) break;
                fill(f, info.row[r]);
                info.rows = r + 1;
            }
        }
    }
    int k = 0;
    if (!route->FindFacilityIndex(m_carItem, k, CRoutePath::kCodeAllButJunction) ||
        !route->GetFacility(k, f, CRoutePath::kCodeAllButJunction)) {
        m_facility = RestAreaRecord{};
        m_voice.ClearFacility();
        info.ClearHighway();
        return;
    }
    RestAreaRecord rest = fill(f, info.next);
    info.hasNext = true;
    const int clip = TableWalk(3, info.next.distance, false, true);
    if (clip != 0) {
        rest.announceClip = clip == 23 ? 23 : 0;
        if (rest.kind == 1 || (rest.kind == 2 && f.entry.itemIndex == m_nextGuide)) rest.id = 0;
        m_facility = rest;
    } else {
        m_facility.announceClip = 0;
    }
    Publish();
}
