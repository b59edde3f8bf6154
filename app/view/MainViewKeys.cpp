/*
 * Passes each question the hardware-key handler asks on to the main view it holds by reference, so
 * the view must outlive it. Settings and device type come from the configuration singleton, key
 * functions, following and auto-return go to the view, and the drag scroll and redraw go to the
 * view's map window.
 */
#include "app/view/MainViewKeys.h"

#include "app/view/CMainView.h"
#include "config/NaviConfig.h"

HWND CMainViewKeys::KeyWindow() {
    return m_view.m_hWnd;
}

int CMainViewKeys::Setting(SettingId id) {
    return CNaviConfig::GetInstance()->GetValue(id);
}

int CMainViewKeys::DeviceType() {
    return CNaviConfig::GetInstance()->GetDeviceType();
}

void CMainViewKeys::RunKeyFunction(int function) {
    // The view takes the function number as a short, so the int is narrowed here.
    m_view.RunKeyFunction(static_cast<short>(function));
}

bool CMainViewKeys::IsFollowing() {
    return m_view.IsFollowing();
}

void CMainViewKeys::StopFollowing() {
    m_view.StopFollowing();
}

void CMainViewKeys::StartAutoReturn() {
    m_view.StartAutoReturn();
}

void CMainViewKeys::StopAutoReturn() {
    m_view.StopAutoReturn();
}

int CMainViewKeys::ViewMode() {
    return m_view.GetViewMode();
}

void CMainViewKeys::FaceHeadingUp() {
    m_view.FaceHeadingUp();
}

void CMainViewKeys::ApplyCurrentLevel() {
    m_view.ApplyCurrentLevel();
}

void CMainViewKeys::BeginDragScroll(int dx, int dy, int period) {
    // The period is handed to the map window as an unsigned count.
    m_view.GetMapWnd().BeginDragScroll(dx, dy, static_cast<std::uint32_t>(period));
}

void CMainViewKeys::StepDragScroll() {
    m_view.GetMapWnd().StepDragScroll();
}

void CMainViewKeys::EndDragScroll() {
    m_view.GetMapWnd().EndDragScroll();
}

void CMainViewKeys::StoreMapCentre() {
    m_view.StoreMapCentre();
}

void CMainViewKeys::Redraw() {
    m_view.GetMapWnd().RequestRedraw(1);
}

std::unique_ptr<IKeyView> CMainView::MakeKeyAnswers() {
    return std::make_unique<CMainViewKeys>(*this);
}
