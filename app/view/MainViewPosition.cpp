/*
 * Adapts the main view to the position shell's interface. Each method hands one call to a view
 * method, the view's GPS dialog or its map window, adding only null-text guards, an open-dialog
 * check and a map-window check. The shell calls these from the GPS reader, the voice loop, the
 * re-route watch, the route monitor and the user-interface thread, as the section comments mark.
 * The adapter holds only a reference, so the view must outlive the object MakePositionAnswers
 * returns.
 */
#include "app/view/MainViewPosition.h"

#include "app/gps/CGpsInfoDlg.h"
#include "app/shell/AppValues.h"
#include "app/view/CMainView.h"
#include "platform/window/Afx.h"

bool CMainViewPosition::IsFollowing() {
    // Asks the view's shared following state, not IsFollowing, because the reader's threads call
    // this.
    return m_view.IsFollowingShared();
}

bool CMainViewPosition::OpenNetwork() {
    return m_view.OpenMatchNetwork();
}

void CMainViewPosition::OnGpsFix(const GpsPosRecord& fix) {
    m_view.OnGpsFix(fix);
}

int CMainViewPosition::FixQuality(const GpsPosRecord& fix) {
    return m_view.FixQualityOf(fix);
}

int CMainViewPosition::FixInterval() {
    return m_view.FixInterval();
}

bool CMainViewPosition::IsSimulating() {
    return m_view.IsSimulating();
}

void CMainViewPosition::ProcessVoice() {
    m_view.PlayPendingVoice();
}

void CMainViewPosition::SyncGpsClock(const GpsPosRecord& fix) {
    m_view.SyncGpsClock(fix);
}

bool CMainViewPosition::IsGuiding() {
    return m_view.IsGuidingShared();
}

bool CMainViewPosition::TakeNewMatchedFix() {
    return m_view.TakeNewMatchedFix();
}

void CMainViewPosition::SetGpsState(int state) {
    m_view.SetGpsState(state);
}

void CMainViewPosition::SetLinkState(int state) {
    // Unlike FeedGpsDialog, this does not check whether the dialog is open.
    m_view.GpsDialog().SetLinkState(state);
}

void CMainViewPosition::SetUnitMode(bool unit) {
    m_view.GpsDialog().SetUnitMode(unit);
}

void CMainViewPosition::FeedGpsDialog(const GpsSatRecord& satellites, const GpsPosRecord& fix) {
    // Satellite and fix data reach the dialog only while it is open; otherwise they are dropped.
    if (m_view.IsGpsDialogOpen()) m_view.GpsDialog().SetGpsData(satellites, fix);
}

void CMainViewPosition::SetStatusText(const char16_t* text) {
    // The text goes in as the argument of "%s", never as the format, so a '%' in it is printed as
    // is. A null pointer becomes an empty string.
    m_view.SetEventText(u"%s", text ? text : u"");
}

void CMainViewPosition::SetEventText(const char16_t* text) {
    // This shows the same event text as SetStatusText; the two calls differ only in name.
    m_view.SetEventText(u"%s", text ? text : u"");
}

// The reason text is ignored. The match state is cleared before the auto-return countdown starts,
// and then the map is redrawn.
void CMainViewPosition::OnLinkReset(const char16_t*) {
    m_view.ClearMatchState();
    m_view.StartAutoReturn();
    RedrawMap();
}

void CMainViewPosition::FollowVehicle() {
    // This starts following only when the view is not already following, so repeated calls do
    // nothing more.
    if (!m_view.IsFollowing()) m_view.StartFollowing();
}

void CMainViewPosition::UpdateHighwayPanel() {
    m_view.UpdateHighwayPanel();
}

void CMainViewPosition::MoveMapTo(std::int32_t x, std::int32_t y, int heading) {
    m_view.MoveMapTo(x, y, heading);
}

void CMainViewPosition::StopAutoReturn() {
    m_view.StopAutoReturn();
}

void CMainViewPosition::RerouteWorker() {
    // Off-route re-routing goes to the view's own worker, and traffic re-routing below calls
    // RerouteWorker with true.
    m_view.OffRouteRerouteWorker();
}
void CMainViewPosition::TrafficRerouteWorker() {
    m_view.RerouteWorker(true);
}

void CMainViewPosition::RedrawMap() {
    // Skipped until the map window exists; FALSE asks Windows not to erase the background.
    if (m_view.GetMapWnd().m_hWnd) m_view.GetMapWnd().Invalidate(FALSE);
}

void CMainViewPosition::RestoreBrowserSetting() {
    // The restore hook is optional and is called only when it is set.
    if (navi::g_restoreBtBrowser) navi::g_restoreBtBrowser();
}

void CMainViewPosition::SaveTrail() {
    m_view.SaveTrail();
}

void CMainViewPosition::ReleaseRouteManager() {
    m_view.GetRouteManager().Release();
}

// ---- the raw-data log (the GPS reader's thread; the panel's figures on the UI thread) ----

bool CMainViewPosition::LoggingWanted() {
    return m_view.LoggingWanted();
}

bool CMainViewPosition::StartLog() {
    return m_view.StartLog();
}

void CMainViewPosition::StopLog() {
    m_view.StopLog();
}

void CMainViewPosition::AppendLog(const char* bytes, int count) {
    m_view.AppendLog(bytes, count);
}

// The GPS information window's hidden gesture: the figures, then the panel that shows them.
void CMainViewPosition::UpdateLogPanelMemory() {
    // The figures are updated first, so the panel shows them when it appears.
    m_view.UpdateLogPanelMemory();
    m_view.ShowLogPanel();
}

// ---- the broadcast stores (the reader's receiver mode; the exit on the user-interface thread) ----

void CMainViewPosition::OpenBroadcastStores() {
    m_view.OpenBroadcastStores();
}

void CMainViewPosition::CloseBroadcastStores() {
    m_view.CloseBroadcastStores();
}

void CMainViewPosition::DestroyBroadcastSingletons() {
    m_view.DestroyBroadcastSingletons(false);
}

// ---- the traffic re-route watch and the route monitor (their own threads) ----

RerouteWatchState CMainViewPosition::RerouteState() {
    return m_view.RerouteWatch();
}

void CMainViewPosition::SetRerouteCountdown(int value) {
    m_view.SetRerouteCountdown(value);
}

void CMainViewPosition::PlayMessage(int message) {
    m_view.PlayGuidanceMessage(message);
}
void CMainViewPosition::OfferTrafficReroute() {
    m_view.OfferTrafficReroute();
}

RouteMonitorState CMainViewPosition::MonitorState() {
    return m_view.RouteMonitor();
}

void CMainViewPosition::SetOffRoute(bool offRoute) {
    m_view.SetOffRoute(offRoute);
}

bool CMainViewPosition::IsOffRoute() {
    return m_view.IsOffRoute();
}

// The shell posts it: on the user-interface thread, where the compass and the car image read it.
void CMainViewPosition::SetHeadingSector(int sector) {
    // The heading sector is stored as the view's heading index.
    m_view.SetHeadingIndex(sector);
}

// ---- the receiver unit (the GPS reader's thread) ----

void CMainViewPosition::SetBroadcastConnected(int connected) {
    m_view.SetBroadcastConnected(connected);
}

void CMainViewPosition::SetBroadcastGpsScore(int score) {
    m_view.SetBroadcastGpsScore(score);
}

void CMainViewPosition::SetDeviceActive(int active) {
    m_view.SetDeviceActive(active);
}

std::unique_ptr<IPositionShell> CMainView::MakePositionAnswers() {
    return std::make_unique<CMainViewPosition>(*this);
}
