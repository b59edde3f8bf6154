// The main view's answers to the traffic broadcast (traffic/ViewTraffic.h): the map redrawn once
// the stores open, the wait cursor and the spoken message of the download, the sheet's parent and
// skin, and the map moved where the sheet asked; and the traffic commands of the main screen.
#include "app/view/CMainView.h"

#include "app/shell/UiWorkQueue.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

void CMainView::ShowTrafficSheet(int fromMenu) {
    m_traffic.ShowSheet(fromMenu);
}

void CMainView::DownloadTraffic(int) {
    m_traffic.Download();
}

void CMainView::RedrawMapLater() {
    if (m_uiQueue) m_uiQueue->Post([this] { RedrawWholeMap(); });
}

void CMainView::TrafficWaitCursor(bool on) {
    if (on)
        BeginWaitCursor();
    else
        EndWaitCursor();
}

void CMainView::TrafficVoiceMessage(int message) {
    if (m_guide) m_guide->PlayMessage(message, true);
}

NaviRcBuilder* CMainView::TrafficSheetBuilder() {
    return m_mainScreen ? m_mainScreen->GetRcBuilder() : nullptr;
}

void CMainView::MoveMapForTraffic(int levelStep, const POINT* at) {
    StopAutoReturn();
    StopFollowing();
    if (levelStep >= 0) {
        const int level = StepToLevel(levelStep);
        if (level >= 0) SetLevel(level);
    }
    if (at) MoveMapTo(at->x, at->y, m_heading);
    StartAutoReturn();
}
