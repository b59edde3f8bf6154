#include "config/NaviConfig.h"
#include "config/SettingTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// The store is read and written by identifier only: a bare number does not compile.
template <class Store>
concept TakesBareNumbers = requires(Store& store) {
    store.GetValue(29);
    store.SetValue(29, std::int32_t{1});
};
static_assert(!TakesBareNumbers<CNaviConfig>);
static_assert(requires(CNaviConfig & store) {
    store.GetValue(SettingId::GpsPort);
    store.SetValue(SettingId::GpsPort, std::int32_t{1});
});

TEST(SettingTable, RowsAreOrderedWithUniqueNamesAndSoundRanges) {
    int previous = -1;
    std::set<std::string> seen;
    for (const SettingRow& row : SettingTable()) {
        EXPECT_GT(row.number(), previous) << "rows out of order at " << row.number();
        previous = row.number();
        EXPECT_GE(row.number(), 0);
        EXPECT_LT(row.number(), CNaviConfig::kSettingCount);
        ASSERT_NE(row.name, nullptr) << row.number();
        const std::string name = row.name;
        EXPECT_FALSE(name.empty()) << row.number();
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << name;
        EXPECT_TRUE(seen.insert(name).second) << "name given twice: " << name;
        EXPECT_LE(row.low, row.defaultValue) << name;
        EXPECT_LE(row.defaultValue, row.high) << name;
    }
}

// Each identifier is the setting's number in the store and the file; its row carries the name
// velko-config prints and the range and default the store applies.
TEST(SettingTable, IdentifierNumberNameRangeAndDefaultBelongTogether) {
    struct Case {
        SettingId id;
        int number;
        const char* name;
        std::int32_t low, high, defaultValue;
    };
    // Worked out from the settings' meanings: three views, levels 1-16 or -1 unchanged, hours
    // 0-24, ten COM ports, six speed codes (4800 by default), two storage roots (the card), the
    // last of four hardware keys (no function) and of eight user menu buttons (16-bit codes).
    const Case cases[] = {
        {SettingId::MapViewMode, 0, "map_view_mode", 0, 2, 2},
        {SettingId::LevelCrossing, 5, "level_crossing", -1, 16, -1},
        {SettingId::NightStartHour, 9, "night_start_hour", 0, 24, 19},
        {SettingId::RouteSearchOption, 12, "route_search_option", 1, 4, 1},
        {SettingId::GpsPort, 29, "gps_port", 0, 9, 0},
        {SettingId::GpsSpeed, 30, "gps_speed", 0, 5, 1},
        {SettingId::HardwareKey1 + 3, 38, "hardware_key_4", 0, 0xFFFF, 0},
        {SettingId::NearbyCategory, 48, "nearby_category", -1, 9, -1},
        {SettingId::UserMenuButton1 + 7, 61, "user_menu_button_8", 0, 0xFFFF, 0},
        {SettingId::CurrentStorage, 64, "current_storage", 0, 1, 1},
        {SettingId::ButtonSounds, 66, "button_sounds", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingNumber(c.id), c.number);
        const SettingRow* byNumber = FindSetting(c.number);
        ASSERT_NE(byNumber, nullptr);
        EXPECT_EQ(byNumber->id, c.id);
        EXPECT_STREQ(byNumber->name, c.name);
        EXPECT_EQ(byNumber->low, c.low);
        EXPECT_EQ(byNumber->high, c.high);
        EXPECT_EQ(byNumber->defaultValue, c.defaultValue);
        EXPECT_EQ(FindSetting(std::string_view(c.name)), byNumber);
    }
    // Settings no part of the system reads have no row, and a name is matched whole and exactly.
    for (int unnamed : {13, 62, 63, 67, 199, -1, 200}) EXPECT_EQ(FindSetting(unnamed), nullptr) << unnamed;
    for (const char* unknown : {"", "gps", "GPS_PORT", "gps_port ", "29"})
        EXPECT_EQ(FindSetting(std::string_view(unknown)), nullptr) << unknown;
}

} // namespace
