// The view's answers to the route commands (routes/ViewRoutes.h).
#include "app/view/CMainView.h"

// ---- what the route commands ask of the view ----

void CMainView::RedrawRoutesMap() {
    if (m_mapWnd.m_hWnd) {
        m_mapWnd.Invalidate(FALSE);
        m_mapWnd.UpdateWindow();
    }
}

void CMainView::ShowRoutesPlace(std::int32_t x, std::int32_t y) {
    StopFollowing();
    MoveMapTo(x, y, 0);
}

void CMainView::RestoreRoutesMapView() {
    if (m_viewMode == 0 || m_viewMode == 1) ApplyCurrentLevel();
    UpdateCenterOffset();
}

void CMainView::PickWaypointMove(int index) {
    SetMovingWaypoint(index);
    SetPointPickMode(kPickMoveWaypoint);
}
