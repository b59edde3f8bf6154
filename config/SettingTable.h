// The settings the system reads, named once: each has an identifier (SettingId, whose value is
// its number in the store and in the settings file) and one row of the table: the name tools
// print it under and take it by (velko-config), the values it may take and its value before the
// user changes it. The store's defaults come from this table (the device's own port, speed and
// key defaults are applied over it), and a stored value outside its row's range is taken as the
// default when the settings file is read, so that no caller meets a value it cannot use (a speed
// step of two thousand million, a level of minus five).
//
// Code reads and writes settings by identifier only; the store takes no bare number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class SettingId : int {
    MapViewMode = 0,        // north up, heading up, bird's-eye
    DrivingTrail = 1,       // shown and recorded
    PedestrianMode = 2,     // 0 after every load
    FacilityIcons = 3,      // the category shown on the map, or its complement when none is
    LevelGuidanceStart = 4, // map level at the start of guidance
    LevelCrossing = 5,      // map level at a crossing (-1: unchanged)
    LevelBelow60 = 6,       // map level below 60 km/h
    LevelBelow101 = 7,      // map level below 101 km/h
    LevelFast = 8,          // map level when faster
    NightStartHour = 9,
    NightEndHour = 10,
    NightColours = 11,      // bit 0 night colours at night, bit 1 the user's night hours
    RouteSearchOption = 12, // chosen index + 1
    UseTraffic = 14,        // use traffic information
    TrafficResearch = 15,   // automatic re-search with traffic
    TrafficResearchMinutes = 16,
    ResearchOffRoute = 17, // re-search after leaving the route
    SafeWarning1 = 18,     // the three safe-driving warning switches
    SafeWarning2 = 19,
    SafeWarning3 = 20,
    MinimumSpeed = 21,         // minimum-speed guidance: the speed step
    MinimumSpeedGuidance = 22, // and its switch
    WarningSpeed1 = 23,        // warning speeds of the five road classes, same steps
    WarningSpeed2 = 24,
    WarningSpeed3 = 25,
    WarningSpeed4 = 26,
    WarningSpeed5 = 27,
    NoDatumShift = 28,      // receiver option
    GpsPort = 29,           // COM number - 1
    GpsSpeed = 30,          // speed code: 0 2400 ... 5 57600
    SeparateGps = 31,       // a separate GPS receiver used
    BroadcastReceiver = 32, // the broadcast receiver unit used
    MobileCarrier = 33,     // the carrier of the data call
    HardwareKeys = 34,      // hardware keys mapped to functions
    HardwareKey1 = 35,      // the functions of the hardware keys
    HardwareKey2 = 36,
    HardwareKey3 = 37,
    HardwareKey4 = 38,
    InitialMenu = 39,
    SimulationSpeedStep = 40,
    BroadcastServices = 41, // 1 when any of the four services is on
    EventStringMode = 42,
    GpsSetup = 43,          // the receiver was set up once
    BroadcastService1 = 44, // the four traffic-broadcast service switches
    BroadcastService2 = 45,
    BroadcastService3 = 46,
    BroadcastService4 = 47,
    NearbyCategory = 48,    // facility category of the nearby search (-1 none)
    PoiBarEntry = 49,       // current entry of the POI bar
    MultiRouteOption1 = 50, // multi-route search options
    MultiRouteOption2 = 51,
    MultiRouteOption3 = 52,
    MultiRouteOption4 = 53,
    UserMenuButton1 = 54, // the eight user menu buttons of the system page
    UserMenuButton2 = 55,
    UserMenuButton3 = 56,
    UserMenuButton4 = 57,
    UserMenuButton5 = 58,
    UserMenuButton6 = 59,
    UserMenuButton7 = 60,
    UserMenuButton8 = 61,
    CurrentStorage = 64, // 0 the memory root, 1 the card root
    VoiceGuidance = 65,
    ButtonSounds = 66,
};

// The setting's number in the store and in the settings file.
constexpr int SettingNumber(SettingId id) {
    return static_cast<int>(id);
}
// The n-th of settings that follow each other (the warning speeds, the hardware keys, the
// broadcast services, the multi-route options, the user menu buttons): first + n.
constexpr SettingId operator+(SettingId first, int n) {
    return static_cast<SettingId>(static_cast<int>(first) + n);
}

struct SettingRow {
    SettingId id;
    const char* name; // lower case, digits and '_'
    std::int32_t low;
    std::int32_t high;
    std::int32_t defaultValue;
    const char* meaning; // one line, as velko-config --list says it

    constexpr int number() const { return SettingNumber(id); }
    constexpr bool Takes(std::int32_t value) const { return value >= low && value <= high; }
};

// Every row, by number; settings no part of the system reads (13, 62, 63, 67-199) have none:
// they keep whatever the file holds and are known by number only.
std::span<const SettingRow> SettingTable();
// The row of a setting by number or by name; null for a number or a name no row has.
const SettingRow* FindSetting(int number);
const SettingRow* FindSetting(std::string_view name);
// The values a row takes, as a message says them: "map_view_mode (setting 0) takes a whole number
// from 0 to 2 (default 2)".
std::string SettingRangeWords(const SettingRow& row);
// Whether setting `number` may be given `value` (a tool's --set): empty when it may, else why not,
// in the words above. A number no row has takes any whole number (the file keeps it as given).
std::string SettingValueRefusal(int number, std::int32_t value);
