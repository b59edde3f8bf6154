#include "config/SettingTable.h"

#include <algorithm>
#include <array>

namespace {

using enum SettingId;

// identifier, name, lowest, highest, default
constexpr std::array<SettingRow, 64> kSettings{{
    {MapViewMode, "map_view_mode", 0, 2, 2},
    {DrivingTrail, "driving_trail", 0, 1, 0},
    {PedestrianMode, "pedestrian_mode", 0, 1, 0},
    {FacilityIcons, "facility_icons", -7, 6, 1}, // category 0-6, or its complement when none is shown
    {LevelGuidanceStart, "level_guidance_start", -1, 16, 8},
    {LevelCrossing, "level_crossing", -1, 16, -1},
    {LevelBelow60, "level_below_60", -1, 16, -1},
    {LevelBelow101, "level_below_101", -1, 16, -1},
    {LevelFast, "level_fast", -1, 16, -1},
    {NightStartHour, "night_start_hour", 0, 24, 19},
    {NightEndHour, "night_end_hour", 0, 24, 7},
    {NightColours, "night_colours", 0, 3, 1},
    {RouteSearchOption, "route_search_option", 1, 4, 1},
    {UseTraffic, "use_traffic", 0, 1, 1},
    {TrafficResearch, "traffic_research", 0, 1, 0},
    {TrafficResearchMinutes, "traffic_research_minutes", 0, 60, 5},
    {ResearchOffRoute, "research_off_route", 0, 1, 1},
    {SafeWarning1, "safe_warning_1", 0, 1, 1},
    {SafeWarning2, "safe_warning_2", 0, 1, 0},
    {SafeWarning3, "safe_warning_3", 0, 1, 1},
    {MinimumSpeed, "minimum_speed", 0, 13, 0}, // step 0 (none) to 13 (150 km/h)
    {MinimumSpeedGuidance, "minimum_speed_guidance", 0, 1, 1},
    {WarningSpeed1, "warning_speed_1", 0, 13, 10},
    {WarningSpeed2, "warning_speed_2", 0, 13, 9},
    {WarningSpeed3, "warning_speed_3", 0, 13, 9},
    {WarningSpeed4, "warning_speed_4", 0, 13, 7},
    {WarningSpeed5, "warning_speed_5", 0, 13, 7},
    {NoDatumShift, "no_datum_shift", 0, 1, 0},
    {GpsPort, "gps_port", 0, 9, 0},   // COM1-COM10
    {GpsSpeed, "gps_speed", 0, 5, 1}, // 2400-57600
    {SeparateGps, "separate_gps", 0, 1, 0},
    {BroadcastReceiver, "broadcast_receiver", 0, 1, 0},
    {MobileCarrier, "mobile_carrier", 0, 4, 0},
    {HardwareKeys, "hardware_keys", 0, 1, 1},
    {HardwareKey1, "hardware_key_1", 0, 0xFFFF, 1}, // 16-bit function codes
    {HardwareKey2, "hardware_key_2", 0, 0xFFFF, 2},
    {HardwareKey3, "hardware_key_3", 0, 0xFFFF, 17},
    {HardwareKey4, "hardware_key_4", 0, 0xFFFF, 0},
    {InitialMenu, "initial_menu", 0, 2, 0},
    {SimulationSpeedStep, "simulation_speed_step", 0, 2, 0},
    {BroadcastServices, "broadcast_services", 0, 1, 0},
    {EventStringMode, "event_string_mode", 1, 5, 1},
    {GpsSetup, "gps_setup", 0, 1, 0},
    {BroadcastService1, "broadcast_service_1", 0, 1, 1},
    {BroadcastService2, "broadcast_service_2", 0, 1, 1},
    {BroadcastService3, "broadcast_service_3", 0, 1, 1},
    {BroadcastService4, "broadcast_service_4", 0, 1, 1},
    {NearbyCategory, "nearby_category", -1, 9, -1},
    {PoiBarEntry, "poi_bar_entry", 0, 1, 1},
    {MultiRouteOption1, "multi_route_option_1", 0, 1, 0},
    {MultiRouteOption2, "multi_route_option_2", 0, 1, 0},
    {MultiRouteOption3, "multi_route_option_3", 0, 1, 0},
    {MultiRouteOption4, "multi_route_option_4", 0, 1, 0},
    {UserMenuButton1, "user_menu_button_1", 0, 0xFFFF, 0}, // 16-bit command codes
    {UserMenuButton2, "user_menu_button_2", 0, 0xFFFF, 0},
    {UserMenuButton3, "user_menu_button_3", 0, 0xFFFF, 0},
    {UserMenuButton4, "user_menu_button_4", 0, 0xFFFF, 0},
    {UserMenuButton5, "user_menu_button_5", 0, 0xFFFF, 0},
    {UserMenuButton6, "user_menu_button_6", 0, 0xFFFF, 0},
    {UserMenuButton7, "user_menu_button_7", 0, 0xFFFF, 0},
    {UserMenuButton8, "user_menu_button_8", 0, 0xFFFF, 0},
    {CurrentStorage, "current_storage", 0, 1, 1},
    {VoiceGuidance, "voice_guidance", 0, 1, 1},
    {ButtonSounds, "button_sounds", 0, 1, 1},
}};

// The lookup by number is a binary search: the rows stay in number order, one per setting; and
// each default lies within its own range.
constexpr bool RowsAreSound() {
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        const SettingRow& row = kSettings[i];
        if (i > 0 && kSettings[i - 1].number() >= row.number()) return false;
        if (row.defaultValue < row.low || row.defaultValue > row.high) return false;
    }
    return true;
}
static_assert(RowsAreSound());

} // namespace

std::span<const SettingRow> SettingTable() {
    return kSettings;
}

const SettingRow* FindSetting(int number) {
    const auto it = std::ranges::lower_bound(kSettings, number, {}, &SettingRow::number);
    return it != kSettings.end() && it->number() == number ? &*it : nullptr;
}

const SettingRow* FindSetting(std::string_view name) {
    const auto it =
        std::ranges::find(kSettings, name, [](const SettingRow& row) { return std::string_view(row.name); });
    return it != kSettings.end() ? &*it : nullptr;
}
