// The simulated drive along the route (see SimulatedDrive.h).
#include "app/drive/SimulatedDrive.h"

#include "app/drive/SimulPlayerDlg.h"
#include "platform/window/AfxControls.h"
#include "platform/window/Window.h"
#include "position/RouteSimulator.h"
#include "route/RoutePath.h"

#include <cstring>

namespace {

constexpr const char16_t* kNoDriveOnFoot = u"보행자 모드에서는 모의주행을 할 수 없습니다.";
// String 61220.
constexpr UINT kNoRouteToDrive = 61220;

constexpr DWORD kStepMs = 700;
constexpr DWORD kPausedMs = 100;
// How long a drive that reached its goal waits for the voice to take up its last prompt (a
// prompt playing before it may take several seconds).
constexpr DWORD kArrivalWaitMs = 15000;
// Road classes 1 and 2 (bits 5-7 of the link's attribute byte) drive 20 m further a step.
constexpr int kAttributeByte = 10;
constexpr std::uint8_t kClassMask = 0xE0;
constexpr int kFastRoadExtra = 20;

// A WM_QUIT waits in the calling thread's queue.
bool QuitWaiting() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

} // namespace

struct CSimulatedDrive::Drive {
    std::unique_ptr<CSimulPlayerDlg> player;
    std::unique_ptr<CRouteSimulator> simulator;
    // The simulated fix of the last step.
    MatchResult car;
    int guidance = 1;
};

CSimulatedDrive::CSimulatedDrive(IDriveHost& host) : m_host(host) {}

CSimulatedDrive::~CSimulatedDrive() = default;

CSimulPlayerDlg* CSimulatedDrive::Player() const {
    return m_drive ? m_drive->player.get() : nullptr;
}

const MatchResult* CSimulatedDrive::Car() const {
    return m_drive ? &m_drive->car : nullptr;
}

void CSimulatedDrive::Run(bool restoreOnRefusal) {
    // The drive's own pump can bring the command again: one drive at a time.
    if (m_loop || m_drive) return;
    if (m_host.DriveOnFoot() || !m_host.DriveRoute()) {
        m_host.DriveRefused(m_host.DriveOnFoot() ? CString(kNoDriveOnFoot) : AfxLoadString(kNoRouteToDrive),
                            restoreOnRefusal);
        return;
    }
    m_loop = true;
    m_simulating = true;
    m_host.DriveBegins();
    m_drive = std::make_shared<Drive>();
    const int speedBefore = m_host.DriveSpeedSetting();
    m_drive->player = m_host.MakeDrivePlayer(speedBefore);
    m_host.DrivePlayerUp();
    m_drive->simulator = std::make_unique<CRouteSimulator>();

    // The loop returns when the drive ends, or starts again from the route's start when the
    // running flag was cleared under it.
    while (m_loop && !QuitWaiting()) {
        Loop();
        m_host.DriveRunEnded();
        m_simulating = true;
    }
    m_loop = false;

    m_simulating = false;
    m_host.DriveScreenRestored();
    std::memset(static_cast<void*>(&m_drive->car), 0xFF, sizeof m_drive->car);
    m_drive->simulator.reset();
    m_host.DriveGuidanceRestored();
    if (m_drive->player) {
        if (m_drive->player->GetSafeHwnd()) m_drive->player->DestroyWindow();
        m_drive->player.reset();
    }
    m_drive.reset();
    // The speed chosen in the player is the next drive's.
    if (m_host.DriveSpeedSetting() != speedBefore) m_host.SaveDriveSettings();
    m_host.DriveEnded();
    if (m_exitAfter) {
        m_exitAfter = false;
        m_host.DriveExitProgram();
    }
}

bool CSimulatedDrive::DeferExit() {
    if (!m_loop) return false;
    Stop();
    m_exitAfter = true;
    return true;
}

void CSimulatedDrive::ShowPlayer(bool show) {
    CSimulPlayerDlg* player = Player();
    if (!m_simulating || !player || !player->GetSafeHwnd()) return;
    if ((player->IsWindowVisible() != FALSE) != show) player->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSimulatedDrive::Loop() {
    CRoutePath* path = m_host.DriveRoute();
    if (!path || !m_drive || !m_drive->simulator) {
        // Nothing to drive (the route went while the drive ran): the drive ends, instead of
        // being started again and again.
        m_simulating = false;
        m_loop = false;
        return;
    }
    Drive& drive = *m_drive;
    CRouteSimulator& simulator = *drive.simulator;
    const CString folder = m_host.DriveDataFolder();
    simulator.Start(folder.GetString());
    drive.car = MatchResult();
    drive.guidance = 1;
    m_host.DriveRunBegins();

    while (m_loop) {
        if (!m_simulating) return;
        // An exit (WM_QUIT) waits: the drive ends and leaves it to the message loop.
        if (m_host.DrivePump()) {
            m_loop = false;
            return;
        }
        // The pump may have ended the drive (the player's "종료", "VelkoMenu", an exit).
        if (!m_loop || !m_drive) return;
        CSimulPlayerDlg* player = drive.player.get();
        if (player && player->IsEndRequested()) {
            Stop();
            return;
        }
        if (player && player->IsHolding()) {
            m_host.DriveHolding();
            m_host.DriveSleep(kPausedMs);
            continue;
        }
        if (player && player->IsCheckJump()) {
            const int item = player->FindJumpPoint();
            simulator.SetPosition(*path, player->TakeJumpDistance(), item);
        }
        int step = player ? player->GetSpeedStep() : CSimulPlayerDlg::kSpeedSteps[0];
        if (player) m_host.SetDriveSpeedSetting(player->GetSpeedIndex());
        // The road the car is on is the one of the last step's fix.
        const std::uint8_t roadClass = drive.car.link[kAttributeByte] & kClassMask;
        if (roadClass == 0x20 || roadClass == 0x40) step += kFastRoadExtra;
        std::memset(static_cast<void*>(&drive.car), 0xFF, sizeof drive.car);
        const int result = simulator.Step(*path, drive.car, step);
        if (player)
            player->AdvanceSlider(simulator.GetItemIndex(), simulator.DistanceAlongRoute(),
                                  result == 0 ? drive.car.moved : 0);
        if (result < 0) {
            // The route or the road network cannot be driven: the drive ends (starting it
            // again would fail the same way, without end).
            m_loop = false;
            return;
        }
        if (result > 0) {
            // The goal: the drive ends once the voice worker has been through what the last step
            // chose to say (the arrival), when there is a voice worker.
            const int last = m_guidedSteps.load();
            for (DWORD waited = 0;
                 m_voiceWorkerSeen.load() && m_voicedSteps.load() < last && waited < kArrivalWaitMs;
                 waited += kStepMs) {
                if (m_host.DrivePump() || !m_simulating) break;
                m_host.DriveSleep(kStepMs);
            }
            m_loop = false;
        } else {
            m_host.DriveGuide(*path, drive.car, simulator.GetItemIndex(), drive.guidance);
            m_host.DriveCarMoved(drive.car);
        }
        m_host.DriveSleep(kStepMs);
    }
}
