// The map matching of the GPS fixes: the driving and the pedestrian engines over the program's
// road-network reader, the engine in use, the one-shot reset and re-match requests, and the
// vehicle record of the last matched fix. Matching runs on the GPS reader thread; the requests
// and the vehicle record may be set and read from any thread. The engines and the reader they
// share are guarded by one lock, which the drawing also takes (briefly, with a time-out) when it
// asks an engine where a link ends.
#pragma once

#include "platform/threads/Threads.h"
#include "position/GpsReceiver.h"
#include "position/DrawnCar.h"
#include "position/MatchResult.h"

#include <atomic>
#include <memory>
#include <mutex>

class CLockSet;
class CRouteManager;

class CVehicleMatcher {
public:
    // The followed route comes from the route manager under entry 1 of the route lock set.
    explicit CVehicleMatcher(CRouteManager& routes) : m_routes(routes) {}
    ~CVehicleMatcher();
    CVehicleMatcher(const CVehicleMatcher&) = delete;
    CVehicleMatcher& operator=(const CVehicleMatcher&) = delete;

    // The route lock set, once it is made (null before: matching then goes without the route).
    void SetLockSet(CLockSet* lockSet) { m_lockSet = lockSet; }

    // The engines: made on first use over the program's road-network reader (a test may hand in
    // its own before the first fix). OpenNetwork opens both on the data folder.
    void SetEngines(std::unique_ptr<CMapMatchBase> driving, std::unique_ptr<CMapMatchBase> pedestrian);
    bool OpenNetwork(const char16_t* dataFolder);
    // The fix quality and fix interval the engine in use gives (0 and 1 while the engines are busy).
    int FixQualityOf(const GpsPosRecord& fix);
    // Whether the active engine's network has a map sheet at the network point (true when the
    // engines are busy: the next fix asks again).
    bool CoversPosition(std::int32_t x, std::int32_t y);
    int FixInterval();
    // The engine in use's point some metres further along a result's link (see
    // CMapMatchBase::PointAhead); false while the engines are busy.
    bool PointAhead(const MatchResult& r, int metres, std::int32_t& x, std::int32_t& y, int& room);

    // One fix matched with the engine of the mode (the pedestrian engine on foot), along the
    // followed route when its entry of the lock set can be had within 10 ms. A change of mode, or
    // a reset asked for, resets the engine first; a re-match asked for is passed on. While the
    // engines are busy the fix is skipped: matched stays as given and the rate 0. drawn gets the
    // car as the map draws it (position/DrawnCar.h): the driving engine's result paced along the
    // road, any other engine's result as it is; it serves the drawing only.
    void Match(const GpsPosRecord& fix, bool pedestrian, MatchResult& matched, MatchResult& drawn,
               int& fixRate);
    // One-shot requests the next fix carries out: a reset of the engine in use, and the engine's
    // re-match.
    void RequestReset() { m_resetRequest = true; }
    void RequestRematch() { m_rematchRequest = true; }

    // The vehicle record of the last matched fix with a position; Forget leaves none.
    void KeepVehicle(const MatchResult& vehicle);
    MatchResult Vehicle() const;
    // The car as the map draws it for that fix (where the map is moved to follow the car).
    void KeepDrawn(const MatchResult& drawn);
    MatchResult Drawn() const;
    void ForgetVehicle();

    // Holds the engines' lock for a scope, tried for a time when one is given. While it is held
    // the engine in use (Engine(): null before the first use) and the road-network reader may be
    // used.
    class Hold {
    public:
        Hold(CVehicleMatcher& matcher, DWORD ms);
        explicit Hold(CVehicleMatcher& matcher);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool Held() const { return m_held; }
        CMapMatchBase* Engine();

    private:
        CVehicleMatcher& m_matcher;
        bool m_held;
    };

private:
    void EnsureEnginesLocked();

    CRouteManager& m_routes;
    CLockSet* m_lockSet = nullptr;
    std::unique_ptr<CMapMatchBase> m_driving;
    std::unique_ptr<CMapMatchBase> m_pedestrian;
    std::unique_ptr<CRouteLinkQuery> m_routeQuery;
    CDrawnCar m_drawnCar;
    CMapMatchBase* m_active = nullptr;
    // Guards the engines (the switch, matching, and the shared road-network reader they use).
    CCriticalSection m_lock;
    std::atomic<int> m_mode{-1}; // 1 pedestrian, 0 driving, -1 before the first fix
    std::atomic<bool> m_resetRequest{false};
    std::atomic<bool> m_rematchRequest{false};
    MatchResult m_vehicle{};
    MatchResult m_drawn{};
    mutable std::mutex m_vehicleLock;
};
