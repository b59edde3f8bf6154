// Pedestrian mode: the user walks to a target instead of driving a route. It owns whether the
// mode is on (read by the GPS reader's threads too), the pedestrian target and its name, and the
// straight-line distance to the target that the highway bar shows. Entering takes the route's
// destination as the target; a point picked as destination while on foot becomes the target
// instead; leaving offers the target as the car's destination.
//
// The route manager's target (its pinned point, else its destination) is what the walking line on
// the map, the bar and a route search on foot read; it must be the target kept here, which the
// distance and the offer on leaving read. A picked target is pinned; entering and leaving take
// the pin away, so that the route's target is its destination again.
//
// Everything but On() runs on the user-interface thread.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>

class CMapWnd;
class CRouteManager;
class CVehicleMatcher;
class NaviHighwayBar;

// What pedestrian mode asks of the view.
class IPedestrianHost {
public:
    virtual ~IPedestrianHost() = default;
    // Whether a simulated drive runs: the mode is not switched meanwhile.
    virtual bool PedestrianSimulating() = 0;
    // The main screen's controls switched to walking or back: the pedestrian control shown or
    // hidden, the highway bar's walking display, the highway display off when walking.
    virtual void ShowPedestrianControls(bool on) = 0;
    // The highway bar (null before the skinned user interface is set up).
    virtual NaviHighwayBar* PedestrianBar() = 0;
    // Guidance switched to walking (or back) and started again without a route, under the
    // guidance lock; walking also clears what the guidance display showed.
    virtual void PedestrianGuidance(bool on) = 0;
    // The route lock set held for the user's change of the destination, and let go.
    virtual bool LockPedestrianRoute() = 0;
    virtual void UnlockPedestrianRoute() = 0;
    // The question for a destination on a road of that kind (SetGoal's result), or the notice
    // that no road was found for it (0 or below); false when refused or not found.
    virtual bool ConfirmPedestrianGoal(int roadKind) = 0;
    // A route result's arrival forgotten (walking starts afresh towards the target).
    virtual void ClearPedestrianArrival() = 0;
    // The stored walking setting cleared on leaving.
    virtual void ClearPedestrianSetting() = 0;
    // The car placed on screen for the mode and the map drawn again.
    virtual void PedestrianMapChanged() = 0;
};

class CPedestrianMode {
public:
    CPedestrianMode(IPedestrianHost& host, CRouteManager& routes, CMapWnd& map, CVehicleMatcher& matcher);
    CPedestrianMode(const CPedestrianMode&) = delete;
    CPedestrianMode& operator=(const CPedestrianMode&) = delete;

    // Whether the mode is on (any thread).
    bool On() const { return m_on.load(); }
    // The flag alone, as stored settings and tests set it (the screen is not switched).
    void SetOn(bool on) { m_on = on; }
    // The target in map coordinates, (-1, -1) when there is none.
    POINT Target() const { return m_target; }

    // Switched on (refused silently during a simulated drive): the destination, when the route
    // has one, becomes the target.
    void Enter();
    // Switched off (refused silently during a simulated drive): with a target, the user is asked
    // whether it becomes the car's destination (the tunnel question may still refuse it, which
    // puts the previous destination back).
    void Leave();
    // A point picked as destination while on foot becomes the target, named; guidance starts
    // again towards it.
    void TakeTarget(std::int32_t x, std::int32_t y, const CString& name);
    // The bar's distance from the map centre to the target, measured with the map sheets' own
    // scales of both points (busy engines leave the scales as they were). Nothing without a target.
    void UpdateDistance();

private:
    // The target set; a picked one is also pinned to the route (marked on the map), any other
    // leaves the route's target at its destination.
    void SetTarget(POINT target, const CString& name, bool picked);

    IPedestrianHost& m_host;
    CRouteManager& m_routes;
    CMapWnd& m_map;
    CVehicleMatcher& m_matcher;
    std::atomic<bool> m_on{false};
    POINT m_target{-1, -1};
    CString m_targetName;
};
