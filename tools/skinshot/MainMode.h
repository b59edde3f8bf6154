// velko-skinshot --main: the main screen's overlay on the device's skin.
#pragma once

#include "skinui/controls/NaviControlIds.h"

#include <string>
#include <utility>
#include <vector>

struct MainModeOptions {
    std::string statePath;         // key=value lines of the screen's state, or empty
    std::string out;               // the PNG written, or the folder of the script's frames
    std::string script;            // a script that drives the screen, or empty
    bool dump = false;             // also every control
    bool sdl = false;              // the script in an SDL window
    bool withMap = false;          // over the map, as the main view draws it
    int startMode = kCmdMenuBasic; // the menu mode it starts in (a state file's mode= says another)
    std::vector<std::pair<int, int>> taps, probes;
};

// Draws (or with a script runs) the main screen of the device root set before: 0 done, 1 a
// failure, 2 a state file that cannot be read.
int RunMainMode(const MainModeOptions& options);
