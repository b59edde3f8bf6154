// The view's answers to the GPS information window (gps/ViewGps.h), and the receiver ports
// reselected at the user's request.
#include "app/view/CMainView.h"

#include "position/GuideManager.h"
#include "position/PositionWorkers.h"
#include "skinui/main/NaviMainScreen.h"

void CMainView::RequestGpsReconfigure() {
    if (m_workers) m_workers->RequestGpsReconfigure();
}

CWnd* CMainView::GpsDialogParent() {
    return this;
}

NaviRcBuilder* CMainView::GpsDialogBuilder() {
    return m_mainScreen ? m_mainScreen->GetRcBuilder() : nullptr;
}

CPositionWorkers* CMainView::GpsWorkers() {
    return m_workers.get();
}

int CMainView::GpsSignalQuality() {
    return m_gpsState;
}

void CMainView::GpsSettingsApplied() {
    RequestGpsReconfigure();
    UpdateDisplayFlags();
}

void CMainView::PlayGpsPrompt(int prompt) {
    if (m_guide) m_guide->Voice().PlayAddWav(prompt);
}
