// The main view's answers to the user's points (points/ViewPoints.h): the window and skin the
// point dialogs open with, what refuses a list or a route, a chosen point shown on the map or
// made a route point, and the document, guidance and map told of what the dialogs changed.
#include "app/view/CMainView.h"

#include "app/points/PointDialogBase.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

namespace {

constexpr int kBasicMenu = 2004;
// "NaviMain" command: a point was shown on the map.
constexpr int kCmdPointShown = 100;

} // namespace

NaviRcBuilder* CMainView::PointsBuilder() {
    return m_mainScreen ? m_mainScreen->GetRcBuilder() : nullptr;
}

bool CMainView::PointsLastFix(GpsPosRecord& fix) {
    fix = m_fix;
    return m_fixValid;
}

void CMainView::HoldMapForPoint() {
    StopAutoReturn();
    StopFollowing();
}

void CMainView::NoteSavedPositions(bool exist) {
    if (m_doc) m_doc->savedPositionsExist = exist;
}

void CMainView::NoteSafePoints() {
    if (m_doc) m_doc->safePointsExist = true;
}

void CMainView::PlayPointsMessage(int id) {
    if (m_guide) m_guide->PlayMessage(id);
}

void CMainView::ShowChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, int level) {
    StopFollowing();
    UseSelectedPoint(x, y, kind, name, true, level, 0);
    StartAutoReturn();
    if (m_mainScreen && m_mainScreen->GetMode() == kBasicMenu) {
        if (kind == CPointDialogBase::kTypeStart)
            m_pointPickMode = kPickStart;
        else if (kind == CPointDialogBase::kTypeDestination)
            m_pointPickMode = kPickGoal;
    }
    if (m_mainScreen) {
        NaviCommand cmd;
        cmd.target = u"NaviMain";
        cmd.text = m_lastSearchName;
        cmd.id = kCmdPointShown;
        m_mainScreen->ProcessCommand(cmd);
    }
    if (m_mapWnd.m_hWnd) m_mapWnd.UpdateWindow();
}

bool CMainView::RouteToChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name) {
    if (kind == CPointDialogBase::kTypeWaypoint) return AddWaypoint(x, y, name);
    // The route point is set at the view's chosen point.
    SetChosenPoint(x, y);
    if (!SetRoutePointByKind(kind, name)) return false;
    SearchRouteAndShow();
    return true;
}
