// Host scripts: one command a line, '#' starts a comment.
//   tap X Y                 pen down and up at a screen point
//   pen down|move|up X Y    one pen event
//                           (a point off the screen, 240 x 320 pixels from 0,0, is a step that
//                           cannot be done: the run fails there, as the pen never reports one)
//   key NAME [down|up]      a hardware key (LEFT, RETURN, APP1, A, 7, 0xC1 ...), pressed and released
//   text "..."              characters straight to the focus (UTF-8, \" \\ \n escapes)
//   wait MS                 lets MS milliseconds of simulated time pass, firing timers on the way
//   snapshot NAME           writes the screen as frames/NAME.png
//   answer yes|no|ok|cancel|retry|abort|ignore|N   the answer to the next message box (0 leaves
//                           it to its buttons, tapped later; a skinned box takes yes/ok as 4001,
//                           no/cancel as 4002); answers at the head of the script are taken
//                           before the program starts, for the boxes of its start-up
//   serial feed COMn FILE   sends FILE's bytes (relative to the script) into port COMn, all
//                           there for the program's next read of the port
//   clock [YYYY-MM-DD] HH:MM[:SS]   sets the local date and time of the script's simulated clock
//                           (without a date the day stays); time runs on from there. Clocks at
//                           the head of the script are set before the program starts
//   activate NAME           brings a top-level window (class or title) to the front, as the
//                           shell does when the user switches programs
//   quit                    posts WM_QUIT
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        Tap,
        PenDown,
        PenMove,
        PenUp,
        Key,
        Text,
        Wait,
        Snapshot,
        Answer,
        SerialFeed,
        Clock,
        Activate,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    int x = 0;
    int y = 0;
    BYTE vk = 0;
    enum class KeyMode { Press, Down, Up } keyMode = KeyMode::Press;
    std::u16string text;
    DWORD ms = 0;
    std::string name; // snapshot name, window name
    int answer = 0;
    int port = 0;
    std::string file; // host path
    // clock: the local date (year 0 keeps the day) and time of day.
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// Parses a whole script; on failure error names the place ("NAME:LINE: ", or "line LINE: " without
// a name) and the problem.
bool ParseScript(const std::string& text, const std::string& baseDir, std::vector<ScriptCommand>& out,
                 std::string* error, const std::string& name = {});
// The most a serial feed's file may hold.
constexpr std::uint64_t kMaxSerialFeedBytes = 16u << 20;

// Reads and parses the script at path; its errors are led by "PATH:LINE: ". The file of every
// serial feed is looked at too, before any of the script runs: one that is not there, or is no
// regular file within kMaxSerialFeedBytes (a folder, a pipe), is an error of its line.
bool LoadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string* error);
// Where a script's line is, as its messages say it: "NAME:LINE: " ("line LINE: " without a name).
std::string ScriptPlace(const std::string& name, int line);
// The virtual key of a key name, 0 when unknown.
BYTE KeyFromName(const std::string& name);
