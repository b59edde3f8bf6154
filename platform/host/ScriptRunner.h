// Drives the UI thread's message loop from a script: each time the loop has nothing to do, the
// next command runs (input, waits in simulated time, snapshots, message-box answers, serial
// feeds). It also answers message boxes (writing the screen with the box as frames/msgbox-N.png),
// logs every sound played (not the sound itself; with VELKO_SOUNDS=1 in the environment each
// sound's image is also written as sounds/NNNN.wav, NNNN its line in sounds.log) and writes the
// logs.
// When the script is exhausted the run ends with WM_QUIT; when a modal loop is still waiting
// for input at that point, the run fails instead of hanging.
// Every file of the output folder is written whole or not at all (platform/files/WholeFile.h): a
// new file beside its name, never through a link, every write checked, renamed over the name. The
// logs are kept in memory and written once, as the run ends (also when it failed), so a long
// drive does not rewrite a growing file at each line. A write that fails (a full disk, a pipe
// placed at a frame's name) ends the run; the hosts then say why and end with exit code 1.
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
    // scriptName: the script's file, which leads its messages ("FILE:LINE: ...").
    ScriptRunner(std::vector<ScriptCommand> commands, std::string outDir, std::string scriptName = {});
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Writes the screen to a PNG file; set by the host. False with error set when it could not.
    std::function<bool(const std::string& path, std::string& error)> saveFrame;
    // Called before each command (the SDL host presents and pumps its events here).
    std::function<void()> beforeStep;
    // Every command also writes a frame step-NNN.png.
    bool framesEachStep = false;

    // Makes the output folder for the frames (and the sounds, with VELKO_SOUNDS) and checks that
    // files can be made there and that nothing but a file stands at a log's name; false with the
    // folder or name and the reason when not. Hosts call it before the program starts, so that a
    // run with nowhere to write is refused at once.
    bool MakeFolders(std::string* error) const;
    // Attaches an in-process line to each port the script feeds (SerialLine.h), installs the idle
    // handler on the calling thread, the message-box handler and the sound recorder.
    bool Install(std::string* error);
    void Uninstall();

    // The script did not run through (a step could not be done, a box was not answered).
    bool Failed() const { return !m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    // A file of the output folder could not be written (the first such failure, with its reason).
    bool WriteFailed() const { return !m_writeFailure.empty(); }
    const std::string& WriteFailure() const { return m_writeFailure; }
    bool Finished() const { return m_next >= m_commands.size() && m_waitUntil == 0; }
    // sounds.log, msgbox.log and host.log in the output folder; false (and WriteFailure set) when
    // one could not be written.
    bool WriteLogs();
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
    // Logs a wait after which the workers still ran.
    void Settled(bool settled);
    void Fail(const std::string& why);
    // A file of the output folder could not be written: the run ends.
    void FailWrite(const std::string& why);
    // Posts the end of the run (once).
    void EndRun(int code);
    void Log(const std::string& line);
    // "FILE:LINE: " of a command, for its failures.
    std::string Place(const ScriptCommand& c) const;
    int AnswerMessageBox(const std::u16string& text, const std::u16string& caption, UINT type);
    bool Snapshot(const std::string& name);
    // The clock command: the script's simulated clock set to the command's local date and time.
    bool SetClock(const ScriptCommand& c);

    std::vector<ScriptCommand> m_commands;
    std::string m_outDir;
    std::string m_scriptName;
    std::size_t m_next = 0;
    std::uint64_t m_waitUntil = 0;
    bool m_quitPosted = false;
    int m_idleAfterQuit = 0;
    std::string m_failure;
    std::string m_writeFailure;
    std::deque<int> m_answers;
    std::vector<std::string> m_messageBoxes;
    int m_pendingBox = -1; // the line of a box left to its buttons
    std::vector<std::string> m_hostLog;
    std::shared_ptr<PlayedSoundLog> m_recorder;
    std::shared_ptr<SoundOutput> m_previousOutput;
    std::map<int, std::shared_ptr<SerialLine>> m_ports;
    int m_step = 0;
};
