#include "config/SettingTable.h"

#include <algorithm>
#include <array>

namespace {

using enum SettingId;

// identifier, name, lowest, highest, default, meaning
constexpr std::array<SettingRow, 64> kSettings{{
    {MapViewMode, "map_view_mode", 0, 2, 2, "the map's view: 0 north up, 1 heading up, 2 bird's-eye"},
    {DrivingTrail, "driving_trail", 0, 1, 0, "the driving trail shown and recorded"},
    {PedestrianMode, "pedestrian_mode", 0, 1, 0, "pedestrian mode (0 again after every load)"},
    {FacilityIcons, "facility_icons", -7, 6, 1,
     "the facility category shown on the map (0-6), or its complement when none is shown"},
    {LevelGuidanceStart, "level_guidance_start", -1, 16, 8,
     "the map level at the start of guidance (-1 unchanged)"},
    {LevelCrossing, "level_crossing", -1, 16, -1, "the map level at a crossing (-1 unchanged)"},
    {LevelBelow60, "level_below_60", -1, 16, -1, "the map level below 60 km/h (-1 unchanged)"},
    {LevelBelow101, "level_below_101", -1, 16, -1, "the map level below 101 km/h (-1 unchanged)"},
    {LevelFast, "level_fast", -1, 16, -1, "the map level when faster (-1 unchanged)"},
    {NightStartHour, "night_start_hour", 0, 24, 19, "the hour the night colours start"},
    {NightEndHour, "night_end_hour", 0, 24, 7, "the hour the night colours end"},
    {NightColours, "night_colours", 0, 3, 1,
     "bit 0: night colours at night; bit 1: by the user's night hours"},
    {RouteSearchOption, "route_search_option", 1, 4, 1, "the route search option chosen (its index + 1)"},
    {UseTraffic, "use_traffic", 0, 1, 1, "traffic information used in route searches"},
    {TrafficResearch, "traffic_research", 0, 1, 0, "the route searched again with new traffic information"},
    {TrafficResearchMinutes, "traffic_research_minutes", 0, 60, 5,
     "the minutes between those searches (0, 5, 10, 15, 30, 45 or 60)"},
    {ResearchOffRoute, "research_off_route", 0, 1, 1, "the route searched again after leaving it"},
    {SafeWarning1, "safe_warning_1", 0, 1, 1, "safe-driving warning switch 1"},
    {SafeWarning2, "safe_warning_2", 0, 1, 0, "safe-driving warning switch 2"},
    {SafeWarning3, "safe_warning_3", 0, 1, 1, "safe-driving warning switch 3"},
    {MinimumSpeed, "minimum_speed", 0, 13, 0,
     "the minimum-speed guidance's speed step (0 none to 13, 150 km/h)"},
    {MinimumSpeedGuidance, "minimum_speed_guidance", 0, 1, 1, "minimum-speed guidance on"},
    {WarningSpeed1, "warning_speed_1", 0, 13, 10, "the warning speed on highways, in units of 10 km/h"},
    {WarningSpeed2, "warning_speed_2", 0, 13, 9,
     "the warning speed on urban expressways, in units of 10 km/h"},
    {WarningSpeed3, "warning_speed_3", 0, 13, 9, "the warning speed on national roads, in units of 10 km/h"},
    {WarningSpeed4, "warning_speed_4", 0, 13, 7, "the warning speed on local roads, in units of 10 km/h"},
    {WarningSpeed5, "warning_speed_5", 0, 13, 7, "the warning speed on ordinary roads, in units of 10 km/h"},
    {NoDatumShift, "no_datum_shift", 0, 1, 0, "the receiver's positions taken without the datum shift"},
    {GpsPort, "gps_port", 0, 9, 0, "the GPS port: its COM number - 1 (COM1-COM10)"},
    {GpsSpeed, "gps_speed", 0, 5, 1,
     "the GPS port's speed: 0 2400, 1 4800, 2 9600, 3 19200, 4 38400, 5 57600 baud"},
    {SeparateGps, "separate_gps", 0, 1, 0, "a separate GPS receiver used"},
    {BroadcastReceiver, "broadcast_receiver", 0, 1, 0, "the broadcast receiver unit used"},
    {MobileCarrier, "mobile_carrier", 0, 4, 0, "the mobile carrier of the data call"},
    {HardwareKeys, "hardware_keys", 0, 1, 1, "hardware keys mapped to functions"},
    {HardwareKey1, "hardware_key_1", 0, 0xFFFF, 1, "the function code of hardware key 1"},
    {HardwareKey2, "hardware_key_2", 0, 0xFFFF, 2, "the function code of hardware key 2"},
    {HardwareKey3, "hardware_key_3", 0, 0xFFFF, 17, "the function code of hardware key 3"},
    {HardwareKey4, "hardware_key_4", 0, 0xFFFF, 0, "the function code of hardware key 4"},
    {InitialMenu, "initial_menu", 0, 2, 0,
     "the menu at the start: 1 command 2005, 2 command 2006, otherwise 2004"},
    {SimulationSpeedStep, "simulation_speed_step", 0, 2, 0,
     "the simulated drive's speed: 0 40, 1 120, 2 240"},
    {BroadcastServices, "broadcast_services", 0, 1, 0, "1 when any of the four broadcast services is on"},
    {EventStringMode, "event_string_mode", 1, 5, 1, "what the status line shows"},
    {GpsSetup, "gps_setup", 0, 1, 0, "the receiver was set up once"},
    {BroadcastService1, "broadcast_service_1", 0, 1, 1, "traffic-broadcast service 1 on"},
    {BroadcastService2, "broadcast_service_2", 0, 1, 1, "traffic-broadcast service 2 on"},
    {BroadcastService3, "broadcast_service_3", 0, 1, 1, "traffic-broadcast service 3 on"},
    {BroadcastService4, "broadcast_service_4", 0, 1, 1, "traffic-broadcast service 4 on"},
    {NearbyCategory, "nearby_category", -1, 9, -1, "the facility category of the nearby search (-1 none)"},
    {PoiBarEntry, "poi_bar_entry", 0, 1, 1, "the current entry of the point-of-interest bar"},
    {MultiRouteOption1, "multi_route_option_1", 0, 1, 0, "multi-route search option 1"},
    {MultiRouteOption2, "multi_route_option_2", 0, 1, 0, "multi-route search option 2"},
    {MultiRouteOption3, "multi_route_option_3", 0, 1, 0, "multi-route search option 3"},
    {MultiRouteOption4, "multi_route_option_4", 0, 1, 0, "multi-route search option 4"},
    {UserMenuButton1, "user_menu_button_1", 0, 0xFFFF, 0, "the command code of user menu button 1"},
    {UserMenuButton2, "user_menu_button_2", 0, 0xFFFF, 0, "the command code of user menu button 2"},
    {UserMenuButton3, "user_menu_button_3", 0, 0xFFFF, 0, "the command code of user menu button 3"},
    {UserMenuButton4, "user_menu_button_4", 0, 0xFFFF, 0, "the command code of user menu button 4"},
    {UserMenuButton5, "user_menu_button_5", 0, 0xFFFF, 0, "the command code of user menu button 5"},
    {UserMenuButton6, "user_menu_button_6", 0, 0xFFFF, 0, "the command code of user menu button 6"},
    {UserMenuButton7, "user_menu_button_7", 0, 0xFFFF, 0, "the command code of user menu button 7"},
    {UserMenuButton8, "user_menu_button_8", 0, 0xFFFF, 0, "the command code of user menu button 8"},
    {CurrentStorage, "current_storage", 0, 1, 1,
     "where the user's data is stored: 0 the memory, 1 the storage card"},
    {VoiceGuidance, "voice_guidance", 0, 1, 1, "spoken guidance on"},
    {ButtonSounds, "button_sounds", 0, 1, 1, "button sounds on"},
}};

// The lookup by number is a binary search: the rows stay in number order, one per setting; and
// each default lies within its own range; each row says what it means.
constexpr bool RowsAreSound() {
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        const SettingRow& row = kSettings[i];
        if (i > 0 && kSettings[i - 1].number() >= row.number()) return false;
        if (row.defaultValue < row.low || row.defaultValue > row.high) return false;
        if (row.meaning == nullptr || row.meaning[0] == 0) return false;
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

std::string SettingValueRefusal(int number, std::int32_t value) {
    const SettingRow* row = FindSetting(number);
    return row && !row->Takes(value) ? SettingRangeWords(*row) : std::string();
}

std::string SettingRangeWords(const SettingRow& row) {
    return std::string(row.name) + " (setting " + std::to_string(row.number()) +
           ") takes a whole number from " + std::to_string(row.low) + " to " + std::to_string(row.high) +
           " (default " + std::to_string(row.defaultValue) + ")";
}
