// Drives the UI thread's message loop from a script: each time the loop has nothing to do, the
// next command runs (input, waits in simulated time, snapshots, message-box answers, serial
// feeds). It also answers message boxes (writing the screen with the box as frames/msgbox-N.png),
// logs every sound played (not the sound itself; with VELKO_SOUNDS=1 in the environment each
// sound's image is also written as sounds/NNNN.wav, NNNN its line in sounds.log) and writes the
// logs.
// When the script is exhausted the run ends with WM_QUIT; when a modal loop is still waiting
// for input at that point, the run fails instead of hanging.
#pragma once

#include "platform/host/Script.h"
#include "platform/sound/Sound.h"
#include "platform/window/WindowHost.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SerialLine;
class SimulatedClock;
class PlayedSoundLog;

// A sound as the run's log keeps it: what sounds.log shows of it, without the sound itself, so
// that a long run (hours of spoken prompts) does not hold every prompt it played.
struct PlayedSound {
    std::uint64_t startTick = 0;
    std::u16string name; // empty for a memory image
    std::size_t bytes = 0;
    std::uint64_t durationMs = 0;
    DWORD flags = 0;
    std::uint32_t hash = 0; // SoundHash of the image
};

class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptCommand> commands, std::string outDir);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Writes the screen to a PNG file; set by the host.
    std::function<bool(const std::string& path)> saveFrame;
    // Called before each command (the SDL host presents and pumps its events here).
    std::function<void()> beforeStep;
    // Every command also writes a frame step-NNN.png.
    bool framesEachStep = false;

    // Makes the output folder for the frames (and the sounds, with VELKO_SOUNDS); false with the
    // folder and the reason when it cannot be made. Hosts call it before the program starts, so
    // that a run with nowhere to write is refused at once.
    bool MakeFolders(std::string* error) const;
    // Attaches an in-process line to each port the script feeds (SerialLine.h), installs the idle
    // handler on the calling thread, the message-box handler and the sound recorder.
    bool Install(std::string* error);
    void Uninstall();

    bool Failed() const { return !m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    bool Finished() const { return m_next >= m_commands.size() && m_waitUntil == 0; }
    // sounds.log, msgbox.log and host.log in the output folder.
    bool WriteLogs() const;
    // Every sound played since Install, in order.
    std::vector<PlayedSound> Sounds() const;

    // The idle step (public for hosts that call it from their own idle handler).
    bool Idle(int modalDepth);
    // The user-interface thread sleeps ms inside a loop of its own (one that pumps its messages
    // itself instead of idling in GetMessage): the script goes on meanwhile. Time moves to the
    // sleep's end, stopping where a script wait ends and at every worker's deadline on the way;
    // each script command that falls due runs there, up to the first that needs the thread's
    // messages handled before the next (input, a snapshot), which waits for the next sleep or
    // idle. Installed as the thread's loop-sleep hook (SleepInLoop).
    void Sleep(DWORD ms);

private:
    void Run(const ScriptCommand& c);
    // Runs the next command, with its frame when every step gets one.
    void RunNext();
    // Moves time from now to next: in hosted simulated time the workers whose time has come run
    // until they sleep again first, and time stops at the earliest of their deadlines.
    void MoveTime(std::uint64_t now, std::uint64_t next);
    // Waits until every worker of the hosted clock sleeps (logged when they do not in time).
    void Settle(SimulatedClock& clock);
    void Fail(const std::string& why);
    void Log(const std::string& line);
    int AnswerMessageBox(const std::u16string& text, const std::u16string& caption, UINT type);
    bool Snapshot(const std::string& name);
    // The clock command: the script's simulated clock set to the command's local date and time.
    bool SetClock(const ScriptCommand& c);

    std::vector<ScriptCommand> m_commands;
    std::string m_outDir;
    std::size_t m_next = 0;
    std::uint64_t m_waitUntil = 0;
    bool m_quitPosted = false;
    int m_idleAfterQuit = 0;
    std::string m_failure;
    std::deque<int> m_answers;
    std::vector<std::string> m_messageBoxes;
    int m_pendingBox = -1; // the line of a box left to its buttons
    std::vector<std::string> m_hostLog;
    std::shared_ptr<PlayedSoundLog> m_recorder;
    std::shared_ptr<SoundOutput> m_previousOutput;
    std::map<int, std::shared_ptr<SerialLine>> m_ports;
    int m_step = 0;
};
