// The main view's answers to route planning (routes/RoutePlanning.h): the map, the main screen,
// the following and guidance around a route search and its result; and the map following the
// vehicle.
#include "app/view/CMainView.h"

#include "app/drive/HighwayPanel.h"
#include "base/Coords.h"
#include "commondlg/CNaviCommonDlg.h"
#include "platform/base/Clock.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

// ---- following the vehicle ----

void CMainView::FollowVehicle() {
    if (!m_mapReady) return;
    std::int32_t x = -1, y = -1;
    const bool parked = !m_guiding && !IsSimulating();
    if (parked) {
        // With a usable fix the per-fix work keeps the map on the vehicle.
        if (m_fixValid) return;
        if (m_doc) {
            x = m_doc->vehicleX;
            y = m_doc->vehicleY;
        }
    } else if (m_carX >= 0 || m_carY >= 0) {
        x = m_carX;
        y = m_carY;
    } else if (m_fixValid) {
        NetToMapCoord(m_fix.longitude, m_fix.latitude, x, y);
    }
    if (x < 0 && y < 0) return;
    // The simulated car's heading is its own fix's; a live car's the receiver's course.
    int heading = 0;
    if (IsSimulating() && m_carX >= 0 && m_carHeading >= 0)
        heading = m_carHeading;
    else if (m_fixValid)
        heading = m_fix.course;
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
    if (m_guide) m_guide->Reset();
}

void CMainView::PlannedRouteAccepted(bool selected) {
    m_highwayBarStart = GetTickCount();
    m_routeDisplayState = selected ? 15 : 0;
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
