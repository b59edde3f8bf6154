#include "config/SettingNames.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<SettingName, 64> kNames{{
    {0, "map_view_mode"}, // north up, heading up, bird's-eye
    {1, "driving_trail"}, // shown and recorded
    {2, "pedestrian_mode"},
    {3, "facility_icons"},       // the category shown on the map, or none
    {4, "level_guidance_start"}, // map level at the start of guidance
    {5, "level_crossing"},       // map level at a crossing
    {6, "level_below_60"},       // map level below 60 km/h
    {7, "level_below_101"},      // map level below 101 km/h
    {8, "level_fast"},           // map level when faster
    {9, "night_start_hour"},
    {10, "night_end_hour"},
    {11, "night_colours"},       // bit 0 night colours at night, bit 1 the user's hours
    {12, "route_search_option"}, // chosen index + 1
    {14, "use_traffic"},
    {15, "traffic_research"},         // automatic re-search with traffic
    {16, "traffic_research_minutes"}, // its interval
    {17, "research_off_route"},       // re-search after leaving the route
    {18, "safe_warning_1"},           // the three safe-driving warning switches
    {19, "safe_warning_2"},
    {20, "safe_warning_3"},
    {21, "minimum_speed"},          // minimum-speed guidance: the speed
    {22, "minimum_speed_guidance"}, // and its switch
    {23, "warning_speed_1"},        // warning speeds of five road classes, 10 km/h units
    {24, "warning_speed_2"},
    {25, "warning_speed_3"},
    {26, "warning_speed_4"},
    {27, "warning_speed_5"},
    {28, "no_datum_shift"},     // receiver option
    {29, "gps_port"},           // COM number - 1
    {30, "gps_speed"},          // speed code: 0 2400 ... 5 57600
    {31, "separate_gps"},       // a separate GPS receiver used
    {32, "broadcast_receiver"}, // the broadcast receiver unit used
    {33, "mobile_carrier"},     // the carrier of the data call
    {34, "hardware_keys"},      // hardware keys mapped to functions
    {35, "hardware_key_1"},     // the functions of the hardware keys
    {36, "hardware_key_2"},
    {37, "hardware_key_3"},
    {38, "hardware_key_4"},
    {39, "initial_menu"},
    {40, "simulation_speed_step"},
    {41, "broadcast_services"}, // 1 when any of the four services is on
    {42, "event_string_mode"},
    {43, "gps_setup"},
    {44, "broadcast_service_1"}, // the four traffic-broadcast service switches
    {45, "broadcast_service_2"},
    {46, "broadcast_service_3"},
    {47, "broadcast_service_4"},
    {48, "nearby_category"},      // facility category of the nearby search
    {49, "poi_bar_entry"},        // current entry of the POI bar
    {50, "multi_route_option_1"}, // multi-route search options
    {51, "multi_route_option_2"},
    {52, "multi_route_option_3"},
    {53, "multi_route_option_4"},
    {54, "user_menu_button_1"}, // the eight user menu buttons of the system page
    {55, "user_menu_button_2"},
    {56, "user_menu_button_3"},
    {57, "user_menu_button_4"},
    {58, "user_menu_button_5"},
    {59, "user_menu_button_6"},
    {60, "user_menu_button_7"},
    {61, "user_menu_button_8"},
    {64, "current_storage"}, // 0 the memory root, 1 the card root
    {65, "voice_guidance"},
    {66, "button_sounds"},
}};

} // namespace

std::span<const SettingName> SettingNames() {
    return kNames;
}

const char* SettingNameOf(int number) {
    const auto it = std::lower_bound(kNames.begin(), kNames.end(), number,
                                     [](const SettingName& row, int n) { return row.number < n; });
    return it != kNames.end() && it->number == number ? it->name : nullptr;
}

int SettingNumberOf(std::string_view name) {
    for (const SettingName& row : kNames)
        if (name == row.name) return row.number;
    return -1;
}
