#include "platform/host/ScriptRunner.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/files/OutputFile.h"
#include "platform/serial/SerialLine.h"
#include "platform/threads/Threads.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

// VELKO_SOUNDS (set and not "0"): the sounds themselves are kept too, for telling what was said.
bool KeepsSounds() {
    const char* keep = std::getenv("VELKO_SOUNDS");
    return keep && *keep && std::strcmp(keep, "0") != 0;
}

std::string Hex(std::uint64_t v, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llx", width, static_cast<unsigned long long>(v));
    return buffer;
}

// Log fields are tab-separated: tabs and line breaks inside a text become spaces.
std::string Field(const std::u16string& text) {
    std::string s = Utf16ToUtf8(text);
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Whether a file can be made in folder: an unnamed one is made and dropped, so nothing is left.
bool FolderTakesFiles(const std::string& folder, std::string* error) {
    const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A file system without unnamed files: the writes themselves will tell.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return true;
    if (error) *error = folder + ": no file can be made there (" + std::strerror(errno) + ")";
    return false;
}

bool ReadFeedFile(const std::string& path, std::vector<BYTE>& out) {
    // Only a plain file: opening a pipe would wait for a writer that may never come.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxSerialFeedBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

} // namespace

// The sound output of a scripted run: one summary per sound, the sound itself dropped (or, when
// asked, written to a file of its own and dropped).
class PlayedSoundLog : public SoundOutput {
public:
    // Each sound's image also goes to FOLDER/NNNN.wav, NNNN its line in sounds.log from 0001.
    void WriteImagesTo(std::string folder) { m_folder = std::move(folder); }
    // The first image that could not be written, with the reason (empty when none); after it no
    // other image is written.
    std::string WriteError() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writeError;
    }
    void Play(const SoundClip& clip) override {
        PlayedSound s;
        s.startTick = clip.startTick;
        s.name = clip.name;
        s.bytes = clip.image.size();
        s.durationMs = clip.durationMs;
        s.flags = clip.flags;
        s.hash = SoundHash(clip.image);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sounds.push_back(std::move(s));
        if (m_folder.empty() || !m_writeError.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "/%04zu.wav", m_sounds.size());
        WriteOutputFile(m_folder + name, clip.image.data(), clip.image.size(), m_writeError);
    }
    std::vector<PlayedSound> Sounds() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sounds;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PlayedSound> m_sounds;
    std::string m_folder;
    std::string m_writeError;
};

namespace {

// The logs the run writes into its output folder as it ends.
const char* const kLogNames[] = {"sounds.log", "msgbox.log", "host.log"};

} // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, std::string outDir, std::string scriptName)
    : m_commands(std::move(commands)), m_outDir(std::move(outDir)), m_scriptName(std::move(scriptName)),
      m_recorder(std::make_shared<PlayedSoundLog>()) {}

ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::MakeFolders(std::string* error) const {
    std::vector<std::string> folders = {m_outDir + "/frames"};
    if (KeepsSounds()) folders.push_back(m_outDir + "/sounds");
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            if (error) *error = "cannot create " + folder + ": " + ec.message();
            return false;
        }
        if (!FolderTakesFiles(folder, error)) return false;
    }
    if (!FolderTakesFiles(m_outDir, error)) return false;
    // A folder, a pipe or a device at a log's name would be found only as the run ends, and at
    // a frame's name only at its step: each is refused before the run, alike.
    std::vector<std::string> outputs;
    for (const char* name : kLogNames) outputs.push_back(m_outDir + "/" + name);
    for (const ScriptCommand& c : m_commands)
        if (c.kind == ScriptCommand::Kind::Snapshot)
            outputs.push_back(m_outDir + "/frames/" + c.name + ".png");
    for (const std::string& output : outputs) {
        std::string why;
        if (!CheckOutputPath(output, why)) {
            if (error) *error = why;
            return false;
        }
    }
    return true;
}

bool ScriptRunner::Install(std::string* error) {
    // Each fed port is a line inside the process: a feed is queued whole at its moment of the
    // script, and the program's next read after that moment takes it, so that a run repeats.
    for (const ScriptCommand& c : m_commands) {
        if (c.kind != ScriptCommand::Kind::SerialFeed || m_ports.count(c.port)) continue;
        auto line = std::make_shared<SerialLine>();
        AttachSerialLine(c.port, line);
        m_ports[c.port] = std::move(line);
    }
    if (!MakeFolders(error)) return false;
    if (KeepsSounds()) m_recorder->WriteImagesTo(m_outDir + "/sounds");
    m_previousOutput = SoundGetOutput();
    SoundSetOutput(m_recorder);
    WinSetIdleHandler([this](int depth) { return Idle(depth); });
    SetLoopSleepHook([this](DWORD ms) { Sleep(ms); });
    // Answers at the head of the script are there before the program starts, for the boxes its
    // start-up shows before its message loop first idles; so is the clock the script sets there.
    while (m_next < m_commands.size() && (m_commands[m_next].kind == ScriptCommand::Kind::Answer ||
                                          m_commands[m_next].kind == ScriptCommand::Kind::Clock)) {
        const ScriptCommand& c = m_commands[m_next++];
        if (c.kind == ScriptCommand::Kind::Clock) {
            if (!SetClock(c)) {
                if (error) *error = Place(c) + "the clock needs the script's simulated time";
                return false;
            }
            continue;
        }
        Log("line " + std::to_string(c.line) + ": answer (before the start)");
        m_answers.push_back(c.answer);
    }
    WinSetMessageBoxHandler([this](HWND, const std::u16string& text, const std::u16string& caption,
                                   UINT type) { return AnswerMessageBox(text, caption, type); });
    WinSetMessageBoxAnswerObserver([this](int answer) {
        // The box the script left to its buttons ends: its line gets the answer given.
        if (m_pendingBox >= 0 && static_cast<std::size_t>(m_pendingBox) < m_messageBoxes.size())
            m_messageBoxes[static_cast<std::size_t>(m_pendingBox)] += std::to_string(answer);
        m_pendingBox = -1;
    });
    return true;
}

void ScriptRunner::Uninstall() {
    for (const auto& port : m_ports) AttachSerialLine(port.first, nullptr);
    WinSetIdleHandler(nullptr);
    SetLoopSleepHook(nullptr);
    WinSetMessageBoxHandler(nullptr);
    WinSetMessageBoxAnswerObserver(nullptr);
    SoundSetOutput(m_previousOutput);
}

void ScriptRunner::Log(const std::string& line) {
    m_hostLog.push_back(std::to_string(TheClock().TickCount()) + "\t" + line);
}

bool ScriptRunner::SetClock(const ScriptCommand& c) {
    auto* clock = dynamic_cast<SimulatedClock*>(&TheClock());
    if (!clock) return false;
    const std::int64_t offset = clock->LocalOffsetMinutes() * 60000LL;
    SYSTEMTIME t = SystemTimeFromMilliseconds(clock->UtcMilliseconds() + offset);
    if (c.year) {
        t.wYear = static_cast<WORD>(c.year);
        t.wMonth = static_cast<WORD>(c.month);
        t.wDay = static_cast<WORD>(c.day);
    }
    t.wHour = static_cast<WORD>(c.hour);
    t.wMinute = static_cast<WORD>(c.minute);
    t.wSecond = static_cast<WORD>(c.second);
    t.wMilliseconds = 0;
    clock->SetUtc(MillisecondsFromSystemTime(t) - offset);
    char when[48];
    std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    Log("line " + std::to_string(c.line) + ": clock " + when);
    return true;
}

std::string ScriptRunner::Place(const ScriptCommand& c) const {
    return ScriptPlace(m_scriptName, c.line);
}

void ScriptRunner::EndRun(int code) {
    PostQuitMessage(code);
    m_quitPosted = true;
    m_next = m_commands.size();
    m_waitUntil = 0;
}

void ScriptRunner::Fail(const std::string& why) {
    if (m_failure.empty()) m_failure = why;
    Log("FAILED " + why);
    EndRun(3);
}

void ScriptRunner::FailWrite(const std::string& why) {
    if (m_writeFailure.empty()) m_writeFailure = why;
    Log("WRITE FAILED " + why);
    if (!m_quitPosted) EndRun(1);
}

bool ScriptRunner::Snapshot(const std::string& name) {
    const std::string path = m_outDir + "/frames/" + name + ".png";
    WinComposeScreen();
    std::string error;
    const bool ok = saveFrame ? saveFrame(path, error) : GdiSavePng(GdiGetScreenBitmap(), path, error);
    Log((ok ? "snapshot " : "snapshot FAILED ") + path);
    if (!ok) FailWrite(error.empty() ? path + ": cannot be written" : error);
    return ok;
}

int ScriptRunner::AnswerMessageBox(const std::u16string& text, const std::u16string& caption, UINT type) {
    if (m_answers.empty()) {
        m_messageBoxes.push_back(std::to_string(TheClock().TickCount()) + "\t" + Field(caption) + "\t" +
                                 Field(text) + "\t" + Hex(type, 4) + "\tunanswered");
        Fail("a message box the script does not answer: " + Field(text));
        return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
    int answer = m_answers.front();
    m_answers.pop_front();
    // The skinned message box's types: 3000 a question, 3001 a notice. Their answers are 4001
    // (yes, or the notice's one button) and 4002 (no); the script's yes/ok and no/cancel stand
    // for them.
    const bool skinned = type == kSkinnedQuestion || type == kSkinnedNotice;
    if (skinned && (answer == IDYES || answer == IDOK)) answer = 4001;
    if (skinned && (answer == IDNO || answer == IDCANCEL)) answer = 4002;
    // The box is on the screen while it is answered: its frame is msgbox-N (N counts from 1).
    Snapshot("msgbox-" + std::to_string(m_messageBoxes.size() + 1));
    std::string line = std::to_string(TheClock().TickCount()) + "\t" + Field(caption) + "\t" + Field(text) +
                       "\t" + (skinned ? std::to_string(type) : Hex(type, 4)) + "\t";
    // 0 leaves the box to its buttons (a tap in the script): the answer is written when it ends.
    if (answer > 0)
        line += std::to_string(answer);
    else
        m_pendingBox = static_cast<int>(m_messageBoxes.size());
    m_messageBoxes.push_back(line);
    return answer;
}

bool ScriptRunner::Idle(int modalDepth) {
    if (beforeStep) beforeStep();
    Clock& clock = TheClock();
    if (m_waitUntil) {
        const std::uint64_t now = clock.TickCount();
        if (now >= m_waitUntil) {
            m_waitUntil = 0;
            return true;
        }
        // Time moves to the next timer due inside the wait (or the wait's end), so each timer is
        // dispatched at its own time.
        std::uint64_t next = m_waitUntil;
        if (auto due = WinNextTimerDue()) next = std::min(next, std::max(*due, now + 1));
        MoveTime(now, next);
        return true;
    }
    if (m_next < m_commands.size()) {
        RunNext();
        return true;
    }
    if (!m_quitPosted) {
        // A sound image that could not be written ends the run, as any write of its outputs does.
        if (std::string why = m_recorder->WriteError(); !why.empty()) {
            FailWrite(why);
            return true;
        }
        if (modalDepth > 0) {
            Fail("the script ended while a modal loop waits for input");
            return true;
        }
        Log("script done");
        PostQuitMessage(0);
        m_quitPosted = true;
        return true;
    }
    // WM_QUIT was posted and the program still waits for messages: post it again (a nested loop
    // passes it on), but never wait forever.
    if (++m_idleAfterQuit > 1000) {
        Fail("the program keeps waiting after WM_QUIT");
        WriteLogs();
        std::fprintf(stderr, "velko host: %s\n", m_failure.c_str());
        if (WriteFailed()) std::fprintf(stderr, "velko host: %s\n", m_writeFailure.c_str());
        std::_Exit(3);
    }
    PostQuitMessage(Failed() ? 3 : WriteFailed() ? 1 : 0);
    return true;
}

void ScriptRunner::MoveTime(std::uint64_t now, std::uint64_t next) {
    if (next <= now) return;
    Clock& clock = TheClock();
    if (auto* sim = dynamic_cast<SimulatedClock*>(&clock)) {
        if (sim->IsHosted()) {
            // The workers whose time has come run until they sleep again; time then moves to
            // the earliest of their next deadlines, so each gets every one of its turns.
            Settled(sim->StepToward(next));
            // The workers due at the new time run before the script does anything there: a
            // worker and a command at the same time always come in that order, whatever the
            // machine's load (otherwise a voice worker waking with a tap could run before or
            // after what the tap starts, and a run would not repeat).
            Settle(*sim);
            return;
        }
        sim->Advance(next - now);
    } else {
        clock.Sleep(static_cast<DWORD>(next - now));
    }
}

void ScriptRunner::Settle(SimulatedClock& clock) {
    Settled(clock.WaitQuiet());
}

void ScriptRunner::Settled(bool settled) {
    // A worker still running after the wait (blocked outside the clock, or far slower than the
    // machine should be) runs on beside the script: the log says so, as the run may not repeat.
    if (!settled) Log("the workers did not settle: this run may not repeat");
}

void ScriptRunner::RunNext() {
    // In hosted simulated time a command runs once every worker sleeps: a worker that has just
    // started (the GPS reader opening its port) has done so before the command that feeds it.
    if (auto* sim = dynamic_cast<SimulatedClock*>(&TheClock()); sim && sim->IsHosted()) Settle(*sim);
    if (std::string why = m_recorder->WriteError(); !why.empty()) {
        FailWrite(why);
        return;
    }
    const ScriptCommand& c = m_commands[m_next++];
    Run(c);
    if (framesEachStep && !Failed() && !WriteFailed()) {
        char name[32];
        std::snprintf(name, sizeof name, "step-%03d", ++m_step);
        // The frame shows the state before this command's effects are handled; the next
        // idle step (after the messages ran) would be the place for after-images.
        Snapshot(name);
    }
}

void ScriptRunner::Sleep(DWORD ms) {
    if (beforeStep) beforeStep();
    Clock& clock = TheClock();
    const std::uint64_t end = clock.TickCount() + ms;
    bool ran = false;
    for (;;) {
        const std::uint64_t now = clock.TickCount();
        if (m_waitUntil && now >= m_waitUntil) m_waitUntil = 0;
        // Waits and answers need nothing handled first: they run whenever they come; any other
        // command runs once a sleep, so the messages it causes are handled before the next.
        if (!m_waitUntil && !m_quitPosted && m_next < m_commands.size()) {
            const ScriptCommand::Kind kind = m_commands[m_next].kind;
            const bool quiet = kind == ScriptCommand::Kind::Wait || kind == ScriptCommand::Kind::Answer;
            if (quiet || !ran) {
                RunNext();
                ran = ran || !quiet;
                continue;
            }
        }
        if (now >= end) return;
        MoveTime(now, m_waitUntil ? std::min(end, m_waitUntil) : end);
    }
}

void ScriptRunner::Run(const ScriptCommand& c) {
    const std::string where = "line " + std::to_string(c.line) + ": ";
    // The pen touches the screen or nothing: a point off it is a step that cannot be done (a
    // stroke dragged to the edge ends at the edge's last pixel).
    if (c.kind == ScriptCommand::Kind::Tap || c.kind == ScriptCommand::Kind::PenDown ||
        c.kind == ScriptCommand::Kind::PenMove || c.kind == ScriptCommand::Kind::PenUp) {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        if (c.x < 0 || c.y < 0 || c.x >= width || c.y >= height) {
            using Kind = ScriptCommand::Kind;
            const char* verb = c.kind == Kind::Tap       ? "tap"
                               : c.kind == Kind::PenDown ? "pen down"
                               : c.kind == Kind::PenMove ? "pen move"
                                                         : "pen up";
            Fail(Place(c) + verb + " " + std::to_string(c.x) + " " + std::to_string(c.y) + ": off the " +
                 std::to_string(width) + " x " + std::to_string(height) + " screen (X 0-" +
                 std::to_string(width - 1) + ", Y 0-" + std::to_string(height - 1) + ")");
            return;
        }
    }
    switch (c.kind) {
    case ScriptCommand::Kind::Tap: {
        HWND down = WinInjectPen(WM_LBUTTONDOWN, c.x, c.y);
        WinInjectPen(WM_LBUTTONUP, c.x, c.y);
        Log(where + "tap " + std::to_string(c.x) + " " + std::to_string(c.y) + (down ? "" : " (dropped)"));
        break;
    }
    case ScriptCommand::Kind::PenDown:
        WinInjectPen(WM_LBUTTONDOWN, c.x, c.y);
        break;
    case ScriptCommand::Kind::PenMove:
        WinInjectPen(WM_MOUSEMOVE, c.x, c.y);
        break;
    case ScriptCommand::Kind::PenUp:
        WinInjectPen(WM_LBUTTONUP, c.x, c.y);
        break;
    case ScriptCommand::Kind::Key:
        if (c.keyMode != ScriptCommand::KeyMode::Up) keybd_event(c.vk, 0, 0, 0);
        if (c.keyMode != ScriptCommand::KeyMode::Down) keybd_event(c.vk, 0, KEYEVENTF_KEYUP, 0);
        Log(where + "key " + Hex(c.vk, 2));
        break;
    case ScriptCommand::Kind::Text:
        for (char16_t ch : c.text) WinInjectChar(ch);
        break;
    case ScriptCommand::Kind::Wait:
        if (c.ms) m_waitUntil = TheClock().TickCount() + c.ms;
        break;
    case ScriptCommand::Kind::Snapshot:
        Snapshot(c.name);
        break;
    case ScriptCommand::Kind::Answer:
        m_answers.push_back(c.answer);
        break;
    case ScriptCommand::Kind::SerialFeed: {
        std::vector<BYTE> bytes;
        if (!ReadFeedFile(c.file, bytes)) {
            Fail(Place(c) + "cannot read " + c.file);
            break;
        }
        auto it = m_ports.find(c.port);
        if (it == m_ports.end()) {
            Fail(Place(c) + "cannot feed COM" + std::to_string(c.port));
            break;
        }
        it->second->Feed(bytes.data(), bytes.size());
        Log(where + "fed " + std::to_string(bytes.size()) + " bytes into COM" + std::to_string(c.port));
        break;
    }
    case ScriptCommand::Kind::Clock:
        if (!SetClock(c)) Fail(Place(c) + "the clock needs the script's simulated time");
        break;
    case ScriptCommand::Kind::Activate: {
        const std::u16string name = Utf8ToUtf16(c.name);
        HWND h = FindWindowW(name.c_str(), nullptr);
        if (!h) h = FindWindowW(nullptr, name.c_str());
        if (!h) {
            Fail(Place(c) + "no window " + c.name);
            break;
        }
        SetForegroundWindow(h);
        Log(where + "activate " + c.name);
        break;
    }
    case ScriptCommand::Kind::Quit:
        Log(where + "quit");
        PostQuitMessage(0);
        m_quitPosted = true;
        break;
    }
}

std::vector<PlayedSound> ScriptRunner::Sounds() const {
    return m_recorder->Sounds();
}

bool ScriptRunner::WriteLogs() {
    // A sound image that failed after the last step is said as well.
    if (std::string why = m_recorder->WriteError(); !why.empty() && m_writeFailure.empty())
        m_writeFailure = why;
    std::string sounds;
    for (const PlayedSound& clip : m_recorder->Sounds()) {
        sounds += std::to_string(clip.startTick) + "\t" +
                  (clip.name.empty() ? std::string("memory") : Field(clip.name)) + "\t" +
                  std::to_string(clip.bytes) + "\t" + std::to_string(clip.durationMs) + "\t" +
                  Hex(clip.flags, 8) + "\t" + Hex(clip.hash, 8) + "\n";
    }
    std::string boxes;
    for (const std::string& line : m_messageBoxes) boxes += line + "\n";
    // Each log is tried, whatever became of the one before: a failed run's report needs them.
    // host.log comes last, to say what failed before it.
    bool ok = true;
    auto write = [&](const char* name, const std::string& text) {
        std::string error;
        if (WriteOutputFile(m_outDir + "/" + name, text.data(), text.size(), error)) return;
        if (m_writeFailure.empty()) m_writeFailure = error;
        ok = false;
    };
    write("sounds.log", sounds);
    write("msgbox.log", boxes);
    std::string host;
    for (const std::string& line : m_hostLog) host += line + "\n";
    if (!m_failure.empty()) host += "FAILURE\t" + m_failure + "\n";
    if (!m_writeFailure.empty()) host += "WRITE FAILURE\t" + m_writeFailure + "\n";
    write("host.log", host);
    return ok;
}
