// The simulated drive along the selected route: the player strip over the map and a virtual car
// that the route simulator moves along the route every 700 ms, guided as a real drive is. It runs
// on the user-interface thread inside the command that started it and pumps the window messages
// itself, so the player's buttons and the map stay live. What it needs of the view comes through
// IDriveHost; the workers read only whether a drive runs.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "position/MatchResult.h"

#include <atomic>
#include <memory>

class CRoutePath;
class CRouteSimulator;
class CSimulPlayerDlg;

// What the simulated drive asks of the view.
class IDriveHost {
public:
    virtual ~IDriveHost() = default;
    // The selected route when it can be driven (valid, with items); null otherwise.
    virtual CRoutePath* DriveRoute() = 0;
    // No drive on foot.
    virtual bool DriveOnFoot() = 0;
    // A drive refused: its notice shown, and the main screen back when asked.
    virtual void DriveRefused(const CString& notice, bool restoreScreen) = 0;
    // The player strip over the view, made, shown and tied to the route, the speed choice and the
    // view's commands.
    virtual std::unique_ptr<CSimulPlayerDlg> MakeDrivePlayer(int speed) = 0;
    // The player's speed choice as the settings keep it, and their save.
    virtual int DriveSpeedSetting() = 0;
    virtual void SetDriveSpeedSetting(int index) = 0;
    virtual void SaveDriveSettings() = 0;
    // The drive begins: following off; once the player is up, speed warnings for every road class
    // and the main screen in its simulation state.
    virtual void DriveBegins() = 0;
    virtual void DrivePlayerUp() = 0;
    // A run from the route's start begins: guidance reset, the top bar's clock and the highway
    // panel from the start. The simulator starts on the data folder.
    virtual CString DriveDataFolder() = 0;
    virtual void DriveRunBegins() = 0;
    // One turn of the window messages; true when an exit waits.
    virtual bool DrivePump() = 0;
    virtual void DriveSleep(DWORD ms) = 0;
    // The player holds the car: the highway panel kept up to date.
    virtual void DriveHolding() = 0;
    // One step's guidance for the car as for a real fix (the route item the simulator is on;
    // guidance is the guidance state carried from step to step), then the car shown where it is.
    virtual void DriveGuide(CRoutePath& path, const MatchResult& car, int item, int& guidance) = 0;
    virtual void DriveCarMoved(const MatchResult& car) = 0;
    // A run ended: the guidance record cleared (the drive may start again from the route's start).
    virtual void DriveRunEnded() = 0;
    // The drive ended: the main screen out of its simulation state (messages pumped after), the
    // guidance options as the settings give them, then the view's state after a drive.
    virtual void DriveScreenRestored() = 0;
    virtual void DriveGuidanceRestored() = 0;
    virtual void DriveEnded() = 0;
    // An exit asked for during the drive, carried out once the drive has unwound.
    virtual void DriveExitProgram() = 0;
};

class CSimulatedDrive {
public:
    explicit CSimulatedDrive(IDriveHost& host);
    ~CSimulatedDrive();
    CSimulatedDrive(const CSimulatedDrive&) = delete;
    CSimulatedDrive& operator=(const CSimulatedDrive&) = delete;

    // Runs a drive along the selected route until it ends (one at a time; refused on foot or
    // without a route, with a notice and, when asked, the main screen restored).
    void Run(bool restoreOnRefusal);
    // The drive stops at its next turn.
    void Stop() { m_loop = false; }
    // A drive runs (read by the workers on their threads).
    bool IsSimulating() const { return m_simulating.load(); }
    // The drive's loop runs (it stops at its next turn once cleared).
    bool IsLooping() const { return m_loop; }
    // An exit asked for while the loop runs: the drive stops and the exit is carried out once the
    // loop has unwound. False, doing nothing, when no drive runs.
    bool DeferExit();
    // The player and the simulated car of the drive that runs (null when none runs).
    CSimulPlayerDlg* Player() const;
    const MatchResult* Car() const;
    void ShowPlayer(bool show);
    // The guidance steps and the voice worker: the drive that reached its goal waits until the
    // voice worker has been through the steps guided before it (when there is a voice worker).
    void NoteGuidedStep() { ++m_guidedSteps; }
    int GuidedSteps() const { return m_guidedSteps.load(); }
    void NoteVoiceWorker() { m_voiceWorkerSeen = true; }
    void NoteVoiced(int steps) { m_voicedSteps = steps; }

private:
    // What one drive owns.
    struct Drive;
    void Loop();

    IDriveHost& m_host;
    std::shared_ptr<Drive> m_drive;
    bool m_loop = false;
    bool m_exitAfter = false;
    std::atomic<bool> m_simulating{false};
    std::atomic<bool> m_voiceWorkerSeen{false};
    std::atomic<int> m_guidedSteps{0};
    std::atomic<int> m_voicedSteps{0};
};
