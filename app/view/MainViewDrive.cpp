// The main view's answers to the simulated drive (drive/SimulatedDrive.h): the route it drives,
// the player strip over the map, the speed setting, each step's guidance and the car shown where
// the step put it, and the view's state around a drive; and the voice worker's turn, which a real
// drive shares.
#include "app/view/CMainView.h"

#include "app/drive/GuideStep.h"
#include "app/drive/HighwayPanel.h"
#include "app/drive/SimulPlayerDlg.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/LockSet.h"
#include "app/shell/MessagePump.h"
#include "base/Coords.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Clock.h"
#include "platform/threads/Threads.h"
#include "position/GuideManager.h"
#include "position/MatchResult.h"
#include "route/MRFormat.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

namespace {

// The player's speed choice in the settings.
// Road classes (bits 5-7 of the link's attribute byte).
constexpr int kAttributeByte = 10;
constexpr BYTE kKeepAwakeKey = 0x87; // F24

} // namespace

CRoutePath* CMainView::DriveRoute() {
    CRoute* route = m_routeManager.SelectedRoute();
    CRoutePath* path = route ? route->path.get() : nullptr;
    return path && path->IsValid() && path->ItemCount() > 0 ? path : nullptr;
}

void CMainView::DriveRefused(const CString& notice, bool restoreScreen) {
    NaviMessageBox::ShowMessage(notice, NaviMessageBox::kNotice);
    if (restoreScreen) RestoreMainScreen();
}

std::unique_ptr<CSimulPlayerDlg> CMainView::MakeDrivePlayer(int speed) {
    auto player = std::make_unique<CSimulPlayerDlg>(this);
    player->SetPanelName(u"모의주행");
    if (m_mainScreen) player->SetRcBuilder(m_mainScreen->GetRcBuilder());
    if (GetSafeHwnd() && player->Create(this)) {
        player->SetMainFrame(CMainFrame::Get());
        player->ShowWindow(SW_SHOW);
    }
    player->SetRoute(&m_routeManager);
    player->SetSpeed(speed);
    player->SetEventTarget(this);
    return player;
}

int CMainView::DriveSpeedSetting() {
    return m_config ? m_config->GetValue(SettingId::SimulationSpeedStep) : 0;
}

void CMainView::SetDriveSpeedSetting(int index) {
    if (m_config) m_config->SetValue(SettingId::SimulationSpeedStep, index);
}

void CMainView::SaveDriveSettings() {
    if (m_config) m_config->SaveSettings(-1);
}

void CMainView::DrivePlayerUp() {
    // Guidance is shared with the per-fix work of a receiver still attached: under its lock.
    std::unique_lock guideLock(m_fixWork.GuideLock());
    if (m_guide && m_config) {
        // Speed warnings stay on for every road class while simulating.
        int roadClassSpeeds[5];
        for (int i = 0; i < 5; ++i) roadClassSpeeds[i] = m_config->GetValue(SettingId::WarningSpeed1 + i);
        m_guide->SetSpeedLimits(m_config->GetValue(SettingId::MinimumSpeed), 0, roadClassSpeeds, 5);
    }
    guideLock.unlock();
    if (m_mainScreen) m_mainScreen->SetSimulation(true);
}

CString CMainView::DriveDataFolder() {
    return m_config ? CString(m_config->GetDataFolder()) : CString();
}

void CMainView::DriveRunBegins() {
    {
        std::lock_guard guideLock(m_fixWork.GuideLock());
        if (m_guide) m_guide->Reset();
    }
    m_highwayBarStart = GetTickCount();
    // The top bar's time left counts from this drive alone.
    if (auto* bar = dynamic_cast<NaviHighwayBar*>(MainControl(u"TrackBar"))) bar->Restart();
    if (m_highwayPanel) m_highwayPanel->SetNextFacility(-1);
}

bool CMainView::DrivePump() {
    return PumpMessages();
}

void CMainView::DriveSleep(DWORD ms) {
    SleepInLoop(ms);
}

void CMainView::DriveCarMoved(const MatchResult& car) {
    std::int32_t x = 0, y = 0;
    NetToMapCoord(car.x, car.y, x, y);
    SetVehicle(x, y, car.heading);
    // The road the simulated car is on, for the road status line.
    if (car.mapId >= 0 && car.linkIndex >= 0)
        SetCurrentRoad((car.link[kAttributeByte] >> 5) & 7, mrformat::U16(car.link + 12), car.mapId,
                       car.linkIndex);
    // The top bar's time left counts from the distance the car has driven.
    if (auto* bar =
            m_mainScreen ? dynamic_cast<NaviHighwayBar*>(m_mainScreen->FindControl(u"TrackBar")) : nullptr)
        bar->AddTravelled(car.moved);
    if (m_doc) {
        m_doc->vehicleX = x;
        m_doc->vehicleY = y;
    }
    UpdateHighwayPanel();
    FollowVehicle();
    keybd_event(kKeepAwakeKey, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

void CMainView::DriveRunEnded() {
    m_guideInfo.Clear();
}

void CMainView::DriveScreenRestored() {
    if (m_mainScreen) m_mainScreen->SetSimulation(false);
    PumpMessages();
}

void CMainView::DriveEnded() {
    StartAutoReturn();
    m_guideInfo.Clear();
    m_highwayBarStart = GetTickCount();
    if (auto* bar = dynamic_cast<NaviHighwayBar*>(MainControl(u"TrackBar"))) bar->Restart();
}

void CMainView::DriveExitProgram() {
    if (CMainFrame* frame = CMainFrame::Get(); frame && frame->GetSafeHwnd())
        frame->PostMessage(WM_CLOSE, 0, 0);
}

void CMainView::PlayPendingVoice() {
    // The guidance step publishes under the voice player's own lock; the manager lives until the
    // workers have been joined.
    m_simDrive.NoteVoiceWorker();
    const int steps = m_simDrive.GuidedSteps();
    if (m_guide) m_guide->ProcessVoice();
    m_simDrive.NoteVoiced(steps);
}

void CMainView::DriveGuide(CRoutePath& path, const MatchResult& car, int item, int& guidance) {
    // The per-fix work of the GPS reader (a receiver may still be attached) shares guidance and
    // the route: the guidance lock, then entry 1 of the lock set, as a fix takes them.
    std::lock_guard guideLock(m_fixWork.GuideLock());
    if (!m_guide) return;
    const bool locked = !m_lockSet || m_lockSet->Lock(1, 10);
    guide_step::Guide(*m_guide, m_routeManager, m_guideSafePoints, car, locked ? &path : nullptr, item,
                      guidance, m_guideInfo);
    if (!locked) return;
    m_simDrive.NoteGuidedStep();
    if (m_highwayPanel && m_highwayPanel->visible) {
        if (const char16_t* list =
                guide_step::FillHighway(*m_guide, car, &path, m_highwayPanel->GetPageIndex(),
                                        m_highwayPanel->GetListType(), m_guideInfo)) {
            NaviCommand cmd;
            cmd.target = list;
            m_highwayPanel->ProcessEvent(cmd);
        }
        if (m_guideInfo.hasNext) m_highwayPanel->SetNextFacility(m_guideInfo.next.id);
    }
    // The top bar is handed the next facility at every step, or none, as on a real drive.
    if (auto* bar = dynamic_cast<NaviHighwayBar*>(MainControl(u"TrackBar")))
        GiveNextFacilityToBar(*bar, m_guideInfo);
    // The speed-limit sign of the guide point ahead, as a real fix gives it.
    if (auto* mark = m_mainScreen ? dynamic_cast<NaviSafeZoneMark*>(m_mainScreen->FindControl(u"SafeZone"))
                                  : nullptr) {
        m_events.SetSafeZoneKind(
            ShowSafeZoneAlert(*mark, m_guide->GuidePointAnnouncement(), (car.link[kAttributeByte] >> 5) & 7));
        mark->TickBlink();
    }
    if (m_lockSet) m_lockSet->Unlock(1);
}
