// The GPS reader thread's half of each fix: the engine choice and matching (through the vehicle
// matcher), the driving trail, guidance and the route progress, each under its own lock (the
// engines under the matcher's lock, the route under entry 1 of the route lock set, guidance under
// the guidance lock this object owns, the trail under the view's trail lock). What the user sees
// of the fix leaves as one FixSnapshot, handed to the view to apply on the user-interface thread
// in the order of the fixes; this half never touches a window. It also keeps the flags the GPS
// reader's companions read from their own threads (guidance running, a new matched fix, the fix
// count) and the highway panel's page as the user-interface thread last saw it.
#pragma once

#include "app/drive/Reroute.h"
#include "position/GpsReceiver.h"
#include "position/GuideInfo.h"
#include "position/GuideRecords.h"
#include "position/MatchResult.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CGuideManager;
class CGuideSafePoints;
class CLockSet;
class CRouteManager;
class CRoutePath;
class CRouteWatch;
class CVehicleMatcher;

// What one fix leaves for the user-interface thread.
struct FixSnapshot {
    GpsPosRecord fix{};                    // the position record as the reader delivered it
    int fixKind = 0;                       // the matched record's status
    bool hasPosition = false;              // the record holds a position (kinds 1 and 2)
    bool pedestrian = false;               // pedestrian mode as the fix saw it
    int fixRate = 0;                       // the engine's fix-rate value
    MatchResult vehicle{};                 // the matched vehicle record
    MatchResult drawn{};                   // the car as the map draws it (its place and heading)
    bool guided = false;                   // a guidance step ran
    bool guiding = false;                  // guidance runs (with a route)
    bool routeStep = false;                // the guidance step followed the route
    CGuideInfo guide;                      // the turn and highway displays
    GuidePointNotice alert;                // the guide point ahead, for the safe-zone sign
    bool arrived = false;                  // the destination was reached
    bool highwayFilled = false;            // the highway display was filled (the panel was not frozen)
    const char16_t* highwayList = nullptr; // the panel list to select, when one
    bool guidanceEnded = false;            // guidance went from running to 0 with this fix
    int offRoute = 0;                      // the guidance's off-route count
    bool offMap = false;                   // the position lies off every map sheet (a jump of the fix)
};

// What the per-fix work asks of the view, on the GPS reader thread; the view answers from values
// safe to read there.
class IFixHost {
public:
    virtual ~IFixHost() = default;
    // The guidance manager (null before it is made); called under the guidance lock.
    virtual CGuideManager* FixGuide() = 0;
    // The route lock set (null before the position services are made).
    virtual CLockSet* FixLocks() = 0;
    // The map follows the vehicle.
    virtual bool FixFollowing() = 0;
    // The user walks (pedestrian mode).
    virtual bool FixOnFoot() = 0;
    // The re-route worker plans from this fix (see RerouteStart).
    virtual void FixRerouteStart(const RerouteStart& start) = 0;
    // A position on the network for the driving trail (network coordinates).
    virtual void FixTrailPoint(std::int32_t x, std::int32_t y) = 0;
    // The user-interface thread's half, posted to run there after the fixes before it.
    virtual void PostFixSnapshot(const FixSnapshot& snap) = 0;
};

class CFixWork {
public:
    CFixWork(IFixHost& host, CVehicleMatcher& matcher, CRouteManager& routes, CGuideSafePoints& safePoints,
             CRouteWatch& watch)
        : m_host(host), m_matcher(matcher), m_routeManager(routes), m_safePoints(safePoints), m_watch(watch) {
    }
    CFixWork(const CFixWork&) = delete;
    CFixWork& operator=(const CFixWork&) = delete;

    // One fix from the GPS reader (its thread).
    void OnFix(const GpsPosRecord& fix);

    // Guards the guidance manager between the per-fix work and the user-interface thread.
    std::mutex& GuideLock() { return m_guideLock; }

    // The route changed: the map goes back to the vehicle at the next fix. Taking the flag clears
    // it.
    void SetRouteChanged() { m_routeChanged = true; }
    bool IsRouteChanged() const { return m_routeChanged.load(); }
    bool TakeRouteChanged() { return m_routeChanged.exchange(false); }
    // The broadcast receiver wants the matched link's ids.
    void SetDarcMatch(bool on) { m_darcMatch = on; }
    // What the GPS reader's companions ask, from their own threads.
    bool IsGuiding() const { return m_guiding.load(); }
    void SetGuiding(bool on) { m_guiding = on; }
    bool TakeNewMatchedFix() { return m_newMatchedFix.exchange(false); }
    void ForgetMatchedFix() { m_newMatchedFix = false; }
    int FixCount() const { return m_fixCount.load(); }

    // The highway panel as the user-interface thread last saw it: frozen on a page the user
    // turned to, its page and its list.
    void SetHighwayView(bool held, int page, int list) {
        m_highwayHeld = held;
        m_highwayPage = page;
        m_highwayList = list;
    }

private:
    void GuideFix(const MatchResult& matched, bool pedestrian, FixSnapshot& snap);
    // Where a route planned again from this fix starts (a car on a link: a little ahead of it).
    RerouteStart RerouteStartOf(const MatchResult& matched, const GpsPosRecord& fix);
    void FillHighwayInfo(CGuideManager& guide, const MatchResult& matched, CRoutePath* path,
                         FixSnapshot& snap);

    IFixHost& m_host;
    CVehicleMatcher& m_matcher;
    CRouteManager& m_routeManager;
    CGuideSafePoints& m_safePoints;
    CRouteWatch& m_watch;
    std::mutex m_guideLock;
    std::atomic<bool> m_routeChanged{false};
    std::atomic<bool> m_darcMatch{false};
    std::atomic<bool> m_guiding{false};
    std::atomic<bool> m_newMatchedFix{false};
    std::atomic<int> m_fixCount{0};
    std::atomic<bool> m_highwayHeld{false};
    std::atomic<int> m_highwayPage{0};
    std::atomic<int> m_highwayList{5};
    // Guidance's own result of the last step (GPS thread only): 0 once it has ended.
    int m_guideState = 1;
};
