#include "config/SettingTable.h"

#include <algorithm>
#include <array>

namespace {

// number, lowest, highest, default
constexpr std::array<SettingRange, 64> kSettings{{
    {0, 0, 2, 2},       // map view: north up, heading up, bird's-eye
    {1, 0, 1, 0},       // driving trail shown and recorded
    {2, 0, 1, 0},       // pedestrian mode (0 after every load)
    {3, -7, 6, 1},      // facility icons: category 0-6, or its complement when none is shown
    {4, -1, 16, 8},     // map level at the start of guidance
    {5, -1, 16, -1},    // map level at a crossing (-1: unchanged)
    {6, -1, 16, -1},    // map level below 60 km/h
    {7, -1, 16, -1},    // map level below 101 km/h
    {8, -1, 16, -1},    // map level when faster
    {9, 0, 24, 19},     // night start hour
    {10, 0, 24, 7},     // night end hour
    {11, 0, 3, 1},      // bit 0 night colours at night, bit 1 the user's night hours
    {12, 1, 4, 1},      // route search option, chosen index + 1
    {14, 0, 1, 1},      // use traffic information
    {15, 0, 1, 0},      // automatic traffic re-search
    {16, 0, 60, 5},     // traffic re-search interval, minutes
    {17, 0, 1, 1},      // re-search after leaving the route
    {18, 0, 1, 1},      // safe-driving warning switches
    {19, 0, 1, 0},
    {20, 0, 1, 1},
    {21, 0, 13, 0},     // minimum speed: step 0 (none) to 13 (150 km/h)
    {22, 0, 1, 1},      // 1: no warning speeds by road class
    {23, 0, 13, 10},    // warning speeds of the five road classes, same steps
    {24, 0, 13, 9},
    {25, 0, 13, 9},
    {26, 0, 13, 7},
    {27, 0, 13, 7},
    {28, 0, 1, 0},      // receiver: no datum shift
    {29, 0, 9, 0},      // receiver port, COM1-COM10
    {30, 0, 5, 1},      // receiver speed code, 2400-57600
    {31, 0, 1, 0},      // separate GPS receiver
    {32, 0, 1, 0},      // broadcast receiver
    {33, 0, 4, 0},      // mobile carrier
    {34, 0, 1, 1},      // hardware keys mapped to functions
    {35, 0, 0xFFFF, 1}, // functions of the hardware keys (16-bit codes)
    {36, 0, 0xFFFF, 2},
    {37, 0, 0xFFFF, 17},
    {38, 0, 0xFFFF, 0},
    {39, 0, 2, 0},      // initial menu
    {40, 0, 2, 0},      // simulated-drive speed step
    {41, 0, 1, 0},      // any broadcast service on
    {42, 1, 5, 1},      // event-string mode of the view
    {43, 0, 1, 0},      // receiver set up once
    {44, 0, 1, 1},      // broadcast services
    {45, 0, 1, 1},
    {46, 0, 1, 1},
    {47, 0, 1, 1},
    {48, -1, 9, -1},    // nearby-search category (-1 none)
    {49, 0, 1, 1},      // POI bar open
    {50, 0, 1, 0},      // multi-route options
    {51, 0, 1, 0},
    {52, 0, 1, 0},
    {53, 0, 1, 0},
    {54, 0, 0xFFFF, 0}, // user menu buttons (16-bit codes)
    {55, 0, 0xFFFF, 0},
    {56, 0, 0xFFFF, 0},
    {57, 0, 0xFFFF, 0},
    {58, 0, 0xFFFF, 0},
    {59, 0, 0xFFFF, 0},
    {60, 0, 0xFFFF, 0},
    {61, 0, 0xFFFF, 0},
    {64, 0, 1, 1},      // current storage: memory or card
    {65, 0, 1, 1},      // voice guidance
    {66, 0, 1, 1},      // button sounds
}};

} // namespace

std::span<const SettingRange> SettingTable() {
    return kSettings;
}

const SettingRange* FindSetting(int number) {
    const auto it = std::lower_bound(kSettings.begin(), kSettings.end(), number,
                                     [](const SettingRange& row, int n) { return row.number < n; });
    return it != kSettings.end() && it->number == number ? &*it : nullptr;
}
