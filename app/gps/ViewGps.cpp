// The GPS information window as the main view runs it (see ViewGps.h).
#include "app/gps/ViewGps.h"

#include "app/gps/CGpsInfoDlg.h"
#include "app/shell/AppValues.h"

CViewGps::CViewGps(IGpsHost& host, CNaviConfig* config) : m_host(host), m_config(config) {}

CViewGps::~CViewGps() = default;

// Made on the first call with m_config and kept, so later openings reuse the same window.
CGpsInfoDlg& CViewGps::Dialog() {
    if (!m_dialog) m_dialog = std::make_unique<CGpsInfoDlg>(m_config);
    return *m_dialog;
}

bool CViewGps::IsOpen() const {
    return m_dialog && m_dialog->IsOpen();
}

void CViewGps::Close() {
    if (m_dialog) m_dialog->Close();
}

void CViewGps::SetSignalQuality(int state) {
    if (m_dialog) m_dialog->SetSignalQuality(state);
}

void CViewGps::ShowSkyView() {
    CGpsInfoDlg& dialog = Dialog();
    // A second call while the window is open closes it.
    if (dialog.IsOpen()) {
        dialog.Close();
        return;
    }
    const int type = navi::g_deviceType;
    dialog.SetDataFolder(navi::g_dataFolder);
    dialog.SetDeviceType(type);
    // The handhelds without a GPS reset get the two-button window.
    const bool threeButtons = !dialog.IsSettingsPanelShown() && type != 7 && type != 9 && type != 21;
    dialog.SetPanelName(threeButtons ? u"GPS 천공도(Button3)" : u"GPS 천공도(Button2)");
    dialog.SetRcBuilder(m_host.GpsDialogBuilder());
    dialog.SetWorkers(m_host.GpsWorkers());
    dialog.SetSignalQuality(m_host.GpsSignalQuality());
    dialog.SetApplyHandler([this] { m_host.GpsSettingsApplied(); });
    // The prompt plays only when Open succeeds and the show mode is 2.
    if (dialog.Open(m_host.GpsDialogParent()) && dialog.GetShowMode() == kSkyViewPromptMode)
        m_host.PlayGpsPrompt(kSkyViewPrompt);
}
