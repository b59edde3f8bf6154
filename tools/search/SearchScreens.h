// velko-search's search screens (--ui KIND): one screen through the search library's entry point,
// in a window for a person or driven by a host script. The screens draw with the platform's GDI
// and its image and font libraries, which the searches without a screen never reach (an empty
// program linked with them takes 1.6 times as long to start as one without). So the program
// velko-search holds the searches alone and, for --ui, runs in its own place the program that
// holds the screens as well: velko-search-screens, made from the same main (so it takes the same
// command line), in libexec/ beside the bin/ of velko-search in the build and in the installed tree.
#pragma once

#include "search/CSearchManager.h"

#include <string>

// The search databases of a map data folder (CE paths).
struct SearchPaths {
    std::u16string data, names, admin, address, poi, theme;
    explicit SearchPaths(const std::u16string& folder)
        : data(folder), names(folder + u"\\SearchDB\\nVelko.db"), admin(folder + u"\\SearchDB\\AdminName.db"),
          address(folder + u"\\SearchDB\\aVelko.db"), poi(folder + u"\\SearchDB\\POI.db"),
          theme(folder + u"\\SearchDB\\Theme") {}
};

struct UiOptions {
    std::string kind, script, frames;
    int number = 0;
    int uiType = CSearchManager::kBasicUiType;
    int pointType = 0;
    bool directRoute = false;
    bool sdl = false;
    bool noMediator = false;
    // The current position: network coordinates for the nearby search, network / 10 for themes.
    unsigned long atX = 0, atY = 0;
    bool hasAt = false;
    std::string prev; // host path of a record printed before
};

// Runs the screen the options name over the device's search databases and prints its code, the
// record it returned and every call it made to the program's mediator and map callback; the exit
// code. velko-search hands argv (its command line as given) to the screens program, which runs
// the screen itself.
int RunSearchScreen(char** argv, const SearchPaths& p, const UiOptions& o);
