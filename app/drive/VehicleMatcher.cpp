/*
 * Matches GPS fixes against the road network with one of two engines, picked per fix by the
 * pedestrian flag. Every engine access happens under m_lock through a Hold. The engines are made
 * on first use under that lock unless SetEngines handed some in. Queries from other threads try
 * the lock for 10 ms and return a fallback when it is busy. Match lends the selected route to the
 * engine for one match only, under entry 1 of the lock set. The vehicle and drawn records sit
 * under their own mutex.
 */
#include "app/drive/VehicleMatcher.h"

#include "app/shell/LockSet.h"
#include "position/MatchedPosSource.h"
#include "position/RouteSimulator.h"
#include "route/RouteManager.h"

#include <cstring>

namespace {
// How long the non-blocking callers try the engine lock before they give up and return their
// fallback value.
constexpr DWORD kLockTry = 10; // ms
}

CVehicleMatcher::~CVehicleMatcher() = default;

// m_held is true only when Lock succeeds within ms, and the destructor unlocks only then, so a
// Hold that failed never unlocks.
CVehicleMatcher::Hold::Hold(CVehicleMatcher& matcher, DWORD ms)
    : m_matcher(matcher), m_held(matcher.m_lock.Lock(ms) != FALSE) {}

// Waits for the lock without a time limit.
CVehicleMatcher::Hold::Hold(CVehicleMatcher& matcher)
    : m_matcher(matcher), m_held(matcher.m_lock.Lock() != FALSE) {}

CVehicleMatcher::Hold::~Hold() {
    if (m_held) m_matcher.m_lock.Unlock();
}

// Null when the lock is not held, and also before the first engine use or after SetEngines, since
// m_active is null then.
CMapMatchBase* CVehicleMatcher::Hold::Engine() {
    return m_held ? m_matcher.m_active : nullptr;
}

// Must run with m_lock held. It fills only the gaps: engines handed in by SetEngines are kept, and
// a missing active engine falls back to the driving one.
void CVehicleMatcher::EnsureEnginesLocked() {
    if (!m_driving) m_driving = std::make_unique<CMatchedPosSource>();
    if (!m_pedestrian) m_pedestrian = std::make_unique<CRoadLocator>();
    if (!m_active) m_active = m_driving.get();
}

void CVehicleMatcher::SetEngines(std::unique_ptr<CMapMatchBase> driving,
                                 std::unique_ptr<CMapMatchBase> pedestrian) {
    m_lock.Lock();
    m_driving = std::move(driving);
    m_pedestrian = std::move(pedestrian);
    // Clearing m_active and setting m_mode to -1 makes the next Match see a change of mode, so it
    // picks and resets an engine from the new pair. A null engine given here is replaced by a
    // default one on next use.
    m_active = nullptr;
    m_mode = -1;
    m_lock.Unlock();
}

bool CVehicleMatcher::OpenNetwork(const char16_t* dataFolder) {
    Hold hold(*this);
    EnsureEnginesLocked();
    // Both networks are opened even when the first fails, and the result is true only if both
    // succeed.
    const bool driving = m_driving->OpenNetwork(dataFolder);
    const bool pedestrian = m_pedestrian->OpenNetwork(dataFolder);
    return driving && pedestrian;
}

int CVehicleMatcher::FixQualityOf(const GpsPosRecord& fix) {
    Hold hold(*this, kLockTry);
    if (!hold.Held()) return 0;
    EnsureEnginesLocked();
    return m_active->GetFixQuality(fix);
}

bool CVehicleMatcher::CoversPosition(std::int32_t x, std::int32_t y) {
    Hold hold(*this, kLockTry);
    // Busy answers true, so a busy lock is never read as a position outside the map.
    if (!hold.Held()) return true;
    EnsureEnginesLocked();
    return m_active->CoversPosition(x, y);
}

int CVehicleMatcher::FixInterval() {
    Hold hold(*this, kLockTry);
    if (!hold.Held()) return 1;
    EnsureEnginesLocked();
    return m_active->GetFixInterval();
}

bool CVehicleMatcher::PointAhead(const MatchResult& r, int metres, std::int32_t& x, std::int32_t& y,
                                 int& room) {
    Hold hold(*this, kLockTry);
    if (!hold.Held()) return false;
    EnsureEnginesLocked();
    return m_active->PointAhead(r, metres, x, y, room);
}

void CVehicleMatcher::Match(const GpsPosRecord& fix, bool pedestrian, MatchResult& matched,
                            MatchResult& drawn, int& fixRate) {
    // drawn is copied first, so a skipped fix leaves it equal to matched as given.
    drawn = matched;
    // A busy engine lock skips this fix's matching; the next fix tries again.
    Hold hold(*this, kLockTry);
    if (!hold.Held()) return;
    EnsureEnginesLocked();
    const int mode = pedestrian ? 1 : 0;
    // For example, on the first fix m_mode is -1 and a driving fix gives mode 0. The driving
    // engine becomes active and is reset along with the drawn car, and any pending reset request
    // is dropped because this reset already covers it.
    if (m_mode.load() != mode) {
        m_active = pedestrian ? m_pedestrian.get() : m_driving.get();
        m_active->Reset();
        m_drawnCar.Reset();
        m_mode = mode;
        m_resetRequest = false;
    } else if (m_resetRequest.exchange(false)) {
        m_active->Reset();
        m_drawnCar.Reset();
    }
    // The car drawn follows the map matcher's result; another engine's is drawn as it is.
    auto* matching = m_active == m_driving.get() ? dynamic_cast<CMatchedPosSource*>(m_active) : nullptr;
    const auto match = [&] {
        // The engine may adjust used through its last argument, and the drawn car is paced on that
        // adjusted fix.
        GpsPosRecord used = fix;
        m_active->Match(fix, matched, nullptr, &used);
        drawn = matching ? m_drawnCar.Step(matching->Matcher(), used, matched) : matched;
    };
    if (m_rematchRequest.exchange(false)) m_active->RequestRematch();

    // With the route when its entry can be had within 10 ms; the engine never keeps the route
    // beyond the lock, since the user-interface thread may replace it.
    bool routeHeld = false;
    // Checking IsLocked first avoids waiting on an entry that is already taken. Without the lock
    // the route is not read at all.
    if (m_lockSet && !m_lockSet->IsLocked(1) && m_lockSet->Lock(1, 10)) routeHeld = true;
    CRoute* route = routeHeld ? m_routes.SelectedRoute() : nullptr;
    if (route && route->path && route->path->IsValid()) {
        if (!m_routeQuery) m_routeQuery = std::make_unique<CRoutePathQuery>();
        static_cast<CRoutePathQuery&>(*m_routeQuery).SetRoute(route->path.get());
        m_active->SetRoutePath(m_routeQuery.get());
        match();
        // The route is detached from the engine and the query right after the match, so nothing
        // points at it once entry 1 is unlocked.
        m_active->SetRoutePath(nullptr);
        static_cast<CRoutePathQuery&>(*m_routeQuery).SetRoute(nullptr);
    } else {
        m_active->SetRoutePath(nullptr);
        match();
    }
    if (routeHeld) m_lockSet->Unlock(1);
    fixRate = m_active->GetFixInterval();
}

void CVehicleMatcher::KeepVehicle(const MatchResult& vehicle) {
    // This mutex is separate from the engine lock, so reading the records never waits on matching.
    std::lock_guard lock(m_vehicleLock);
    m_vehicle = vehicle;
}

MatchResult CVehicleMatcher::Vehicle() const {
    std::lock_guard lock(m_vehicleLock);
    return m_vehicle;
}

void CVehicleMatcher::KeepDrawn(const MatchResult& drawn) {
    std::lock_guard lock(m_vehicleLock);
    m_drawn = drawn;
}

MatchResult CVehicleMatcher::Drawn() const {
    std::lock_guard lock(m_vehicleLock);
    return m_drawn;
}

void CVehicleMatcher::ForgetVehicle() {
    std::lock_guard lock(m_vehicleLock);
    // Every field set: the status reads as no kind at all, so no position is taken from it.
    std::memset(static_cast<void*>(&m_vehicle), 0xFF, sizeof m_vehicle);
    std::memset(static_cast<void*>(&m_drawn), 0xFF, sizeof m_drawn);
}
