// The main view's answers to route planning (routes/RoutePlanning.h): the map, the main screen,
// the following and guidance around a route search and its result; and the map following the
// vehicle.
#include "app/view/CMainView.h"

#include "app/drive/HighwayPanel.h"
#include "base/Coords.h"
#include "commondlg/CNaviCommonDlg.h"
#include "platform/base/Clock.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// ---- following the vehicle ----

void CMainView::FollowVehicle() {
    if (!m_mapReady) return;
    std::int32_t x = -1, y = -1;
    int heading = 0;
    const bool parked = !m_guiding && !IsSimulating();
    if (parked && !m_fixValid) {
        // Without a fix the car stands where it was last matched.
        if (m_doc) {
            x = m_doc->vehicleX;
            y = m_doc->vehicleY;
        }
    } else if (m_carX >= 0 || m_carY >= 0) {
        // The car as it is drawn, turned as it is drawn: where the route monitor takes the map at
        // each fix that moves the car. A car standing still gives the monitor nothing to move the
        // map for, so the map is brought to it here.
        x = m_carX;
        y = m_carY;
        heading = m_carHeading >= 0 ? m_carHeading : m_fixValid ? m_fix.course : 0;
    } else if (m_fixValid) {
        NetToMapCoord(m_fix.longitude, m_fix.latitude, x, y);
        heading = m_fix.course;
    }
    if (x < 0 && y < 0) return;
    m_headingIndex = ((heading / 10) % 36 + 36) % 36;
    MoveMapTo(x, y, heading);
    if (parked) StopAutoReturn();
}

// ---- what route planning asks of the view ----

POINT CMainView::PlanningDocumentVehicle() {
    if (!m_doc) return POINT{-1, -1};
    return POINT{m_doc->vehicleX, m_doc->vehicleY};
}

void CMainView::TakePlanningLevelStep(int step) {
    const int level = StepToLevel(step);
    if (level > 0) TakeLevel(level);
}

void CMainView::FitPlanningRoute(const PointList& points) {
    // North up the route's level and centre hold its box. Turned with the car's heading, or seen
    // in perspective from the bird's-eye camera, that box can run past the screen's sides and
    // bottom: there the overview steps out a level at a time until every point of the route
    // stands on the map between the horizon and the button row, its projected extent in the
    // middle of that area.
    if (m_viewMode == 0 || points.Count() < 2 || m_mapWnd.IsSplit()) return;
    const MapViewState& view = m_mapWnd.ViewState(m_mapWnd.GetCurrentView());
    constexpr int kSide = 8, kButtonRow = 44;
    const int left = kSide, right = view.width - kSide, bottom = view.height - kButtonRow;
    for (;;) {
        bool fits = false;
        // The projection is not linear in bird's-eye: a few moves bring the extent to the middle.
        // The last pass only measures, so that what is judged is what is shown.
        constexpr int kMoves = 4;
        for (int move = 0; move <= kMoves; ++move) {
            const int top = (view.mode == 1 ? view.horizonRow : 0) + kSide;
            std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
            bool shown = true;
            for (const CPathPoint& p : points.Items()) {
                std::int32_t sx = p.x, sy = p.y;
                m_mapWnd.PointToScreen(sx, sy);
                if (sx == -100 && sy == -100) {
                    shown = false;
                    break;
                }
                x0 = std::min(x0, sx);
                x1 = std::max(x1, sx);
                y0 = std::min(y0, sy);
                y1 = std::max(y1, sy);
            }
            if (!shown) break;
            fits = x0 >= left && x1 <= right && y0 >= top && y1 <= bottom;
            const std::int32_t dx = (x0 + x1) / 2 - (left + right) / 2,
                               dy = (y0 + y1) / 2 - (top + bottom) / 2;
            if (move == kMoves || (fits && std::abs(dx) <= 2 && std::abs(dy) <= 2)) break;
            // Move the centre by the extent's offset from the area's middle, in screen pixels.
            std::int32_t cx = 0, cy = 0;
            m_mapWnd.GetCenter(cx, cy);
            m_mapWnd.PointToScreen(cx, cy);
            cx += dx;
            cy += dy;
            if (m_mapWnd.ScreenToMap(cx, cy) != 1) break; // nothing moved: the measure stands
            MoveMapTo(cx, cy, m_heading);
        }
        if (fits) return;
        const int wider = NextUsedLevel(m_mapLevel, -1);
        if (wider < 1) return;
        std::int32_t cx = 0, cy = 0;
        m_mapWnd.GetCenter(cx, cy);
        TakeLevel(wider);
        m_lastHeading = -1; // the same centre again: the new level must still be drawn
        MoveMapTo(cx, cy, m_heading);
    }
}

void CMainView::RedrawPlanningMap() {
    m_mapWnd.RequestRedraw(1);
}

void CMainView::ShowPlanningPlace(std::int32_t x, std::int32_t y, int heading, const CString& name) {
    m_headingIndex = ((heading / 10) % 36 + 36) % 36;
    SetEventText(u"'%s' 주변", name.GetString());
    MoveMapTo(x, y, heading);
}

void CMainView::PlanningCommonDlgBack() {
    if (m_commonDlg) m_commonDlg->SetNaviListener(this);
}

bool CMainView::SearchPlanningTransit(bool subway, POINT start, POINT goal) {
    return subway ? SearchSubwayRoute(start.x, start.y, goal.x, goal.y)
                  : SearchBusRoute(start.x, start.y, goal.x, goal.y);
}

void CMainView::PlayRouteFoundPrompt() {
    if (m_guide) m_guide->PlayMessage(17);
}

void CMainView::ResetPlanningGuidance() {
    // The per-fix work guides under the same lock on the GPS reader's thread.
    std::lock_guard guideLock(m_fixWork.GuideLock());
    if (!m_guide) return;
    m_guide->Reset();
    // A route planned while the car is on no link (in a car park, a field) begins on a road the
    // car has yet to reach, as one the re-route plans from the road nearest to it: the car has left
    // no route until it has been on this one.
    if (m_routeWatch.LastFixKind() == 2) m_guide->AwaitRoute();
}

void CMainView::PlannedRouteAccepted(bool selected) {
    m_highwayBarStart = GetTickCount();
    m_routeDisplayState = selected ? 15 : 0;
    // The top bar's time left counts from the accept.
    auto* bar = dynamic_cast<NaviHighwayBar*>(MainControl(u"TrackBar"));
    if (!bar) return;
    // The route is replaced by a search, a re-route or a restart: entry 0, as for its drawing.
    // (Busy, the next refresh gives the bar a new route's figures.)
    const CRouteDrawLock lock(m_lockSet.get(), m_planning.HoldsRoute());
    if (!lock.Held()) return;
    const CRoute* route = m_routeManager.SelectedRoute();
    const CRoutePath* path = route && route->path && route->path->IsValid() ? route->path.get() : nullptr;
    m_status.StartBarOnAcceptedRoute(*bar, path);
}

void CMainView::RestartPlanningHighwayPanel() {
    if (m_highwayPanel) {
        m_highwayPanel->SetPageIndex(0);
        m_highwayPanel->held = 0;
        SyncHighwayPanelView();
    }
}

void CMainView::SendMainText(int id, const char16_t* text) {
    if (!m_mainScreen) return;
    NaviCommand cmd;
    cmd.target = u"NaviMain";
    cmd.text = text;
    cmd.id = id;
    m_mainScreen->ProcessCommand(cmd);
}
