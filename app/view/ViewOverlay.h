// What the main view draws over the map while the map window paints: in the first phase the
// route results, the driving trail and the line to the goal (or, on foot, to the target); in the
// second the registered points, the hand marker, the car and its direction circle, the
// safe-driving points and alert, the routes, the facility marks of a followed route, the centre
// cross and the search's markers. It owns the facility marks and their marker icon. What it reads
// of the view comes through IOverlayHost; the route manager, the map window and the map matching
// are given at construction.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CDC;
class CLocusRecorder;
class CLockSet;
class CMapDocState;
class CMapMarkIcon;
class CMapWnd;
class CPosRecord;
class CRouteManager;
class CVehicleMatcher;
class NaviMainScreen;

// Route-lock entry 0 for one item of a frame: taken with 10 ms, or already held by this thread
// (the user's own route operation, which repaints while it runs); busy when another thread holds
// it. Without the lock set no worker runs and the item is drawn.
class CRouteDrawLock {
public:
    CRouteDrawLock(CLockSet* set, bool heldHere);
    ~CRouteDrawLock();
    CRouteDrawLock(const CRouteDrawLock&) = delete;
    CRouteDrawLock& operator=(const CRouteDrawLock&) = delete;
    bool Held() const { return m_held; }

private:
    CLockSet* m_set;
    bool m_held = false;
    bool m_taken = false;
};

// What the map overlay reads of the view.
class IOverlayHost {
public:
    virtual ~IOverlayHost() = default;
    // The route lock set (null before the position services are made: no worker runs then).
    virtual CLockSet* OverlayLocks() = 0;
    // This thread's own route operation holds route-lock entry 0.
    virtual bool OverlayHoldsRoute() = 0;
    // The main screen over the map (null before the skinned user interface is up).
    virtual NaviMainScreen* OverlayScreen() = 0;
    // The document's drawing state (which point lists exist); null before it is set.
    virtual CMapDocState* OverlayDoc() = 0;
    // The overlay is switched off: only the route results and the trail are drawn.
    virtual bool OverlayOff() = 0;
    // Pedestrian mode.
    virtual bool OverlayOnFoot() = 0;
    // The map follows the car; guidance runs.
    virtual bool OverlayFollowing() = 0;
    virtual bool OverlayGuiding() = 0;
    // The map level and the view mode (0 north up, 1 heading up, 2 bird's eye).
    virtual int OverlayLevel() = 0;
    virtual int OverlayViewMode() = 0;
    // The car's map position (-1, -1 while unknown) and its heading / 10 in 0-35 (-1 before the
    // first heading).
    virtual POINT OverlayCar() = 0;
    virtual int OverlayHeadingIndex() = 0;
    // The direction circle's index this frame drew (0-35 towards the target, 36 none, 37 bird's
    // eye), kept by the view for its readers.
    virtual void SetOverlayDirection(int index) = 0;
    // The driving trail (null before the skinned user interface is up), the lock the GPS thread
    // takes to add to it, and whether the settings show it.
    virtual CLocusRecorder* OverlayTrail() = 0;
    virtual std::mutex& OverlayTrailLock() = 0;
    virtual bool OverlayTrailShown() = 0;
    // The point handed over by another program, in map coordinates (-1, -1 for none).
    virtual POINT OverlayHandoverPoint() = 0;
    // The screen point lies in the view's client area.
    virtual bool OverlayPointShown(POINT screen) = 0;
    // The search's markers drawn over the rest of the frame.
    virtual void DrawOverlaySearchMarks(CDC* dc) = 0;
    // The frame is drawn: the point-of-interest bar filled for the map's new centre.
    virtual void OverlayFrameDrawn() = 0;
};

class CViewOverlay {
public:
    // Colours (COLORREF): the line to the goal and the pedestrian's line to the target.
    static constexpr COLORREF kGoalLineColour = 0x960000;
    static constexpr COLORREF kWalkLineColour = 0x009600;
    // The car image in heading-up and bird's-eye modes (the car mark's two-piece car: no image of
    // the mark stands at any other index above 35, so the car would not be drawn at all).
    static constexpr int kCarImageHeadingUp = 0;
    static constexpr int kCarImageBird = 37;
    static constexpr int kNoDirection = 36;
    static constexpr int kBirdDirection = 37;

    CViewOverlay(IOverlayHost& host, CRouteManager& routes, CMapWnd& map, CVehicleMatcher& matcher);
    ~CViewOverlay();
    CViewOverlay(const CViewOverlay&) = delete;
    CViewOverlay& operator=(const CViewOverlay&) = delete;

    // The two paint phases of the map window drawn over the map.
    void DrawPhase0(CDC* dc);
    void DrawPhase1(CDC* dc);

    // The two highway facilities marked on the map while a route is followed without guidance:
    // indices into the followed route's list of rest areas, interchanges and junctions (codes
    // 2 to 4), -1 for none.
    void SetFacilityMarks(int first, int second) {
        m_facilityMarks[0] = first;
        m_facilityMarks[1] = second;
    }
    // The marker those facilities are drawn with: made with the skinned user interface, dropped
    // with it.
    void MakeMarkIcon();
    void DropMarkIcon();
    const CMapMarkIcon* GetMarkIcon() const { return m_markIcon.get(); }

    // A menu of the main screen is open.
    bool IsMenuOpen();
    // The active safe-driving alert's sign at its point on the map.
    void DrawSafeAlertSign(CDC* dc);

    // One line of text centred in a box filled with the colour, the box's inside starting at
    // (x, y) and as large as the text; a dark one-pixel frame around it.
    static void DrawBoxedText(CDC* dc, const CString& text, int x, int y, COLORREF fill);
    // The box DrawBoxedText draws for text at (x, y), frame included; textRect is the text's.
    static RECT BoxedTextRect(CDC* dc, const CString& text, int x, int y, RECT& textRect);

private:
    // The hand marker at the point handed over by another program (levels above 3).
    void DrawHandMarker(CDC* dc);
    // The marker icon on the remembered facilities of the followed route.
    void DrawFacilityMarks(CDC* dc);
    // The user's safe-driving points (sign and number) above level 6, when the document has them.
    void DrawSafePoints(CDC* dc);
    // The user's saved positions with their names and icons (levels above 7).
    void DrawSavedPositions(CDC* dc);
    // The map is told where the registered points and the goal flag will stand in this frame.
    void KeepMarksClear(CDC* dc);
    // The registered points drawn in this frame with their screen points (above level 7, on screen).
    std::vector<std::pair<const CPosRecord*, POINT>> ShownSavedPositions();

    IOverlayHost& m_host;
    CRouteManager& m_routeManager;
    CMapWnd& m_mapWnd;
    CVehicleMatcher& m_matcher;
    int m_facilityMarks[2] = {-1, -1};
    std::unique_ptr<CMapMarkIcon> m_markIcon;
};
