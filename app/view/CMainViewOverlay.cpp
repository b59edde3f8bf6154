// The view's side of the overlay over the map: the paint phases dispatched (phases 0 and 1 drawn by
// CViewOverlay, which reads the view through IOverlayHost; phases 3 and 4, the main screen's
// controls and the status line, by CScreenStatus with the frame's state the view hands it), the
// search's markers and the point-pick prompts.
#include "app/view/CMainView.h"

#include "config/NaviConfig.h"
#include "platform/gdi/AfxGdi.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/main/NaviMainScreen.h"

void CMainView::OnMapOverlay(CDC* dc, int phase) {
    if (m_drawSuspend < 0) DrawOverlay(dc, phase);
}

void CMainView::DrawOverlay(CDC* dc, int phase) {
    if (!dc) return;
    if (phase == 0)
        m_overlay.DrawPhase0(dc);
    else if (phase == 1)
        m_overlay.DrawPhase1(dc);
    else if (phase == 3 || phase == 4)
        RefreshOverlay(dc, phase == 3 ? 0 : phase);
}

bool CMainView::OverlayTrailShown() {
    return m_config && m_config->GetValue(SettingId::DrivingTrail);
}

void CMainView::DrawSafeAlertSign(CDC* dc) {
    m_overlay.DrawSafeAlertSign(dc);
}

void CMainView::DrawPointSymbols(CDC* dc) {
    m_markers.Draw(dc->GetSafeHdc(), m_mapWnd, m_mainScreen ? m_mainScreen->GetSymbolManager() : nullptr);
}

const char16_t* CMainView::PickPromptText(int mode) {
    switch (mode) {
    case kPickZoomIn:
        return u"확대 지점을 선택 하세요.";
    case kPickZoomOut:
        return u"축소 지점을 선택 하세요.";
    case kPickStart:
        return u"출발지를   선택  하세요.";
    case kPickWaypoint:
        return u"경유지를   선택  하세요.";
    case kPickGoal:
        return u"목적지를   선택  하세요.";
    case kPickMoveWaypoint:
        return u"수정  적용은 경유지 툴바를 클릭하세요.";
    default:
        return nullptr;
    }
}

StatusFrame CMainView::TakeStatusFrame() {
    StatusFrame frame;
    frame.screen = m_mainScreen;
    frame.locks = m_lockSet.get();
    frame.holdsRoute = m_planning.HoldsRoute();
    frame.level = m_mapLevel;
    frame.viewMode = m_viewMode;
    frame.headingIndex = m_headingIndex;
    frame.following = m_followVehicle;
    frame.mapReady = m_mapReady;
    frame.offMap = m_fixOffMap && m_followVehicle;
    frame.levelBarShown = m_levelBarShown;
    frame.exLevelBarShown = m_exLevelBarShown;
    frame.onFoot = m_pedestrian.On();
    frame.guiding = m_guiding;
    frame.guidingShared = m_fixWork.IsGuiding();
    frame.simulating = IsSimulating();
    frame.guide = &m_guideInfo;
    frame.trafficAvailable = IsTrafficAvailable();
    frame.receptionLevel = ReceptionLevel();
    frame.markAutoSearch = m_markAutoSearch;
    frame.markTrafficAvailable = m_markTrafficAvailable;
    frame.trafficDisplay = m_trafficDisplay;
    frame.trafficRerouteOffered = IsTrafficRerouteOffered();
    frame.trafficReroutePending = m_trafficReroutePending;
    frame.rerouteAllowed = IsRerouteAllowed();
    frame.researching = m_researchRunning.load();
    frame.offRouteCount = m_offRouteCount;
    frame.logging = m_gpsLog.IsLogging();
    // The prompt stands for as long as its mode is active: it holds after a point is picked
    // (the next tap picks it again) and after a point chosen in a search or a list set the mode.
    frame.pickPrompt = PickPromptText(m_pointPickMode);
    frame.eventMode = m_events.Mode();
    frame.fixValid = m_fixValid;
    frame.speedTenths = m_fix.speed;
    frame.altitudeTenths = m_fix.altitude;
    frame.roadKind = m_roadKind;
    frame.roadNumber = m_roadNumber;
    frame.roadMapId = m_roadMapId;
    frame.roadLinkId = m_roadLinkId;
    return frame;
}

void CMainView::RefreshOverlay(CDC* dc, int phase) {
    if (!m_mainScreen) return;
    m_status.Refresh(dc, phase, TakeStatusFrame());
}
