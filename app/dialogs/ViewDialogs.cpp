/*
 * Creates and runs the view's dialogs, taking the builder and menu mode from the host's main
 * screen and reporting results back through the host. The volume window and the warning are owned
 * here; the program information lives only for one call.
 */
#include "app/dialogs/ViewDialogs.h"

#include "app/dialogs/ProgramInfoDlg.h"
#include "app/dialogs/VolumeDlg.h"
#include "app/dialogs/WarningDlg.h"
#include "app/shell/AppValues.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/main/NaviMainScreen.h"

CViewDialogs::CViewDialogs(IDialogsHost& host, CWnd& parent) : m_host(host), m_parent(parent) {}

CViewDialogs::~CViewDialogs() = default;

void CViewDialogs::SetUp() {
    // The guard keeps a second SetUp from replacing the window and losing its mute state.
    if (!m_volumeWnd) {
        m_volumeWnd = std::make_unique<CVolumeDlg>(&m_parent);
        m_volumeWnd->SetDeviceType(navi::g_deviceType);
    }
}

void CViewDialogs::TearDown() {
    m_volumeWnd.reset();
    m_warningDlg.reset();
}

void CViewDialogs::ShowVolumeWindow() {
    if (!m_volumeWnd) return;
    m_volumeWnd->SetPanelName(CVolumeDlg::kPanelName);
    if (NaviMainScreen* screen = m_host.DialogsScreen()) {
        m_volumeWnd->SetRcBuilder(screen->GetRcBuilder());
        m_volumeWnd->SetMenuMode(screen->GetMode());
    }
    m_volumeWnd->DoModal();
    // Runs after the modal loop ends; the value is the device's left-channel percent, which is 0
    // when there is no volume control.
    m_host.SendDialogsCommand(kCmdSliderValue, CVolumeDlg::GetWaveVolume());
}

void CViewDialogs::ToggleMute() {
    if (!m_volumeWnd) return;
    m_volumeWnd->ToggleMute();
    // The main screen's volume icon shows the new state (muted at 0 per cent).
    m_host.SendDialogsCommand(kCmdSliderValue, CVolumeDlg::GetWaveVolume());
}

void CViewDialogs::ShowProgramInfo() {
    CProgramInfoDlg dialog(&m_parent);
    dialog.SetPanelName(CProgramInfoDlg::kPanelName);
    if (NaviMainScreen* screen = m_host.DialogsScreen()) dialog.SetRcBuilder(screen->GetRcBuilder());
    dialog.DoModal();
    // Only result 3 brings the main screen back; the dialog is destroyed on return.
    if (dialog.GetResultCode() == 3) m_host.RestoreDialogsScreen();
}

void CViewDialogs::ShowStartupWarning() {
    NaviMainScreen* screen = m_host.DialogsScreen();
    if (m_warningShown || !screen || !m_parent.m_hWnd) return;
    // Set before Create, so a failed creation is not tried again this run.
    m_warningShown = true;
    m_warningDlg = std::make_unique<CWarningDlg>(&m_parent);
    m_warningDlg->SetPanelName(u"경고창");
    m_warningDlg->SetRcBuilder(screen->GetRcBuilder());
    if (!m_warningDlg->Create(&m_parent)) return;
    m_warningDlg->ShowWindow(SW_SHOWNORMAL);
    m_warningDlg->Refresh();
}
