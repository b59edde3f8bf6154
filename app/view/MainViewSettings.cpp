// The view's side of the settings pages: each page runs in the common dialog with its listener on
// the stack, answered by the view; once the dialog is closed the view carries out what the new
// settings mean (night hours and modes, guidance limits, receiver ports and menus, the storage
// location of the user's data, the sounds).
#include "app/view/CMainView.h"

#include "app/points/PointCommands.h"
#include "app/settings/DisplayPageListener.h"
#include "app/settings/RouteSearchPageListener.h"
#include "app/settings/SafeDrivePageListener.h"
#include "app/settings/SaveLocationPageListener.h"
#include "app/settings/SettingsPageView.h"
#include "app/settings/SoundPageListener.h"
#include "app/settings/SystemPageListener.h"
#include "app/shell/AppValues.h"
#include "commondlg/CNaviCommonDlg.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "position/GuideManager.h"
#include "position/LocusRecorder.h"
#include "position/PositionWorkers.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviPoiBar.h"

namespace {

// The page's close result that makes the system, safe-drive, route-search and sound pages call
// RestoreMainScreen once their settings are applied; the display page hands its result to
// ApplyDisplaySettings instead.
constexpr int kResultRestore = 3;

// The view as the pages see it.
class CViewPageAnswers : public ISettingsPageView {
public:
    // Built on the stack in each Show*Settings method and passed to the page listener, so the view
    // reference lives only as long as the modal run.
    explicit CViewPageAnswers(CMainView& view) : m_view(view) {}

    void ClearTrail() override { m_view.ClearTrail(); }
    void SetPoiBarEntry(int entry) override {
        if (NaviPoiBar* bar = PoiBar()) bar->SetCurrentEntry(entry);
    }
    void SetPoiBarSelection(int selection) override {
        if (NaviPoiBar* bar = PoiBar()) bar->SetSelection(selection);
    }
    int UpdateDayNightColors() override { return m_view.UpdateDayNightColors(); }
    void ApplyDayNightColors() override { m_view.ApplyDayNightColors(); }
    // Forwarded to the view, which returns false without position workers or when their search
    // finds nothing.
    bool FindReceivers(int& port, int& speed, bool& unit, bool& separateGps) override {
        return m_view.FindReceivers(port, speed, unit, separateGps);
    }
    void SetVoiceGuidance(bool on) override { m_view.SetVoiceGuidance(on); }
    void SetClickSound(bool on) override {
        if (NaviMainScreen* screen = m_view.GetMainScreen()) screen->SetClickSound(on);
    }
    void SetMessageBoxSound(bool on) override { m_view.SetMessageBoxSound(on); }

private:
    // Looked up on each call, so the bar setters above do nothing while there is no main screen or
    // no "POIBAR" control.
    NaviPoiBar* PoiBar() const {
        NaviMainScreen* screen = m_view.GetMainScreen();
        return screen ? dynamic_cast<NaviPoiBar*>(screen->FindControl(u"POIBAR")) : nullptr;
    }
    CMainView& m_view;
};

} // namespace

// Without a common dialog the page never runs and 0 comes back, which is not kResultRestore. The
// callers' apply steps still run after it.
int CMainView::RunSettingsPage(CSettingsPageListener& listener, const char16_t* page) {
    if (!m_commonDlg) return 0;
    listener.SetConfig(m_commonDlg.get(), m_config);
    m_commonDlg->SetPanelName(page);
    m_commonDlg->SetNaviListener(&listener);
    m_commonDlg->DoModal();
    // Read before the dialog's listener is switched back to the view.
    const int result = m_commonDlg->GetCommonRet();
    // The listener goes with this call: the dialog must not keep it.
    m_commonDlg->SetNaviListener(this);
    return result;
}

void CMainView::ShowDisplaySettings() {
    // Taken before the page can change it, so that ApplyDisplaySettings can compare the old
    // pedestrian mode with the new one.
    const int pedestrianBefore = m_config->GetValue(SettingId::PedestrianMode);
    CViewPageAnswers answers(*this);
    CDisplayPageListener listener(m_commonDlg.get(), m_config, &answers);
    const int result = RunSettingsPage(listener, CDisplayPageListener::kPageName);
    ApplyDisplaySettings(pedestrianBefore, result);
}

void CMainView::ShowSafeDriveSettings() {
    CViewPageAnswers answers(*this);
    CSafeDrivePageListener listener(m_commonDlg.get(), m_config, &answers);
    const int result = RunSettingsPage(listener, CSafeDrivePageListener::kPageName);
    {
        // Applied under the guide lock that SetVoiceGuidance also holds around the guide object.
        std::lock_guard<std::mutex> hold(m_fixWork.GuideLock());
        ApplyGuidanceOptions();
    }
    // While guiding, a positive start level is applied at once. A setting of 5 gives SetLevel(5);
    // 0 leaves the current level.
    if (IsGuiding() && m_config->GetValue(SettingId::LevelGuidanceStart) > 0)
        SetLevel(m_config->GetValue(SettingId::LevelGuidanceStart));
    if (result == kResultRestore) RestoreMainScreen();
}

void CMainView::ShowRouteSearchSettings() {
    CViewPageAnswers answers(*this);
    CRouteSearchPageListener listener(m_commonDlg.get(), m_config, &answers);
    const int result = RunSettingsPage(listener, CRouteSearchPageListener::kPageName);
    UpdateDisplayFlags();
    if (result == kResultRestore) RestoreMainScreen();
}

void CMainView::ShowSystemSettings(int page) {
    CViewPageAnswers answers(*this);
    CSystemPageListener listener(m_commonDlg.get(), m_config, &answers, page);
    // The key tab's rows follow the handheld's model and its number of keys.
    if (NaviRcBuilder* builder = m_commonDlg ? m_commonDlg->GetRcBuilder() : nullptr) {
        builder->SetDeviceType(navi::g_deviceType);
        builder->SetButtonCount(navi::g_keyLayout);
    }
    // A snapshot of the six receiver-related settings. It must be taken before the page runs so
    // that ApplyGpsPortSettings can tell whether anything changed.
    const GpsPortSettings before = GetGpsPortSettings();
    const int result = RunSettingsPage(listener, CSystemPageListener::kPageName);
    ApplyGpsPortSettings(before);
    UpdateDisplayFlags();
    if (listener.InitialMenuChanged() && m_mainScreen)
        m_mainScreen->SetMode(m_config->GetInitialMenuCommand());
    if (listener.UserMenuChanged()) {
        // The user menu is rebuilt: message 2039 first, then one 2040 message for each slot 0 to
        // 7, carrying the slot index and that slot's UserMenuButton setting.
        SendMain(2039);
        for (int i = 0; i < 8; ++i) SendMain(2040, i, m_config->GetValue(SettingId::UserMenuButton1 + i));
    }
    if (result == kResultRestore) RestoreMainScreen();
}

void CMainView::ShowSaveLocationSettings() {
    CViewPageAnswers answers(*this);
    CSaveLocationPageListener listener(m_commonDlg.get(), m_config, &answers);
    // A new location moves the data as the page stores it, and the move says how it ended.
    bool moved = true;
    // The mover records each move's result in moved and returns it to the listener. If the page
    // never calls it, moved stays true and no restore follows. This page's close result is not
    // used.
    listener.SetStorageMover([&moved](int oldValue, const CString& doneText) {
        return moved = ApplyStorageLocationChange(oldValue, doneText);
    });
    RunSettingsPage(listener, CSaveLocationPageListener::kPageName);
    // A failed move has said why and put the old location back in force.
    if (!moved) RestoreMainScreen();
}

void CMainView::ShowSoundSettings(int page) {
    CViewPageAnswers answers(*this);
    CSoundPageListener listener(m_commonDlg.get(), m_config, &answers, page);
    const int result = RunSettingsPage(listener, CSoundPageListener::kPageName);
    if (result == kResultRestore) RestoreMainScreen();
}

CMainView::GpsPortSettings CMainView::GetGpsPortSettings() const {
    GpsPortSettings s;
    s.port = m_config->GetComPortName();
    s.baud = m_config->GetBaudRate();
    s.datum = m_config->GetValue(SettingId::NoDatumShift);
    s.mapMode = m_config->GetValue(SettingId::MapViewMode);
    s.unit = m_config->GetValue(SettingId::BroadcastReceiver);
    s.separateGps = m_config->GetValue(SettingId::SeparateGps);
    return s;
}

void CMainView::ApplyGpsPortSettings(const GpsPortSettings& before) {
    // Any of the six fields differing counts as one reopen request. With no change, the receiver
    // is left alone.
    if (GetGpsPortSettings() == before) return;
    ++m_portReopenRequests;
    RequestGpsReconfigure();
}

bool CMainView::FindReceivers(int& port, int& speed, bool& unit, bool& separateGps) {
    if (!m_workers) return false;
    std::uint8_t unitFound = 0, both = 0;
    // unit and separateGps are written only when the search succeeds, each true for a nonzero flag
    // byte.
    if (!m_workers->FindReceivers(unitFound, both, port, speed)) return false;
    unit = unitFound != 0;
    separateGps = both != 0;
    return true;
}

void CMainView::ClearTrail() {
    // The trail is cleared under the same lock that guards m_locus.
    std::lock_guard<std::mutex> hold(m_locusLock);
    if (m_locus) m_locus->Clear();
}

void CMainView::SetVoiceGuidance(bool on) {
    // The flag is stored even when there is no guide object. Only the guide's voice needs the
    // guide lock.
    m_voiceGuidance = on;
    std::lock_guard<std::mutex> hold(m_fixWork.GuideLock());
    if (m_guide) m_guide->Voice().SetPlaySound(on);
}

void CMainView::SetMessageBoxSound(bool on) {
    // Does nothing while there is no message box.
    if (m_messageBox) m_messageBox->SetSoundEvent(on);
}
