#include "config/SettingNames.h"
#include "config/SettingTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(SettingNames, RowsAreOrderedUniqueIdentifiers) {
    int previous = -1;
    std::set<std::string> seen;
    for (const SettingName& row : SettingNames()) {
        EXPECT_GT(row.number, previous) << "rows out of order at " << row.number;
        previous = row.number;
        ASSERT_NE(row.name, nullptr) << row.number;
        const std::string name = row.name;
        EXPECT_FALSE(name.empty()) << row.number;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << name;
        EXPECT_TRUE(seen.insert(name).second) << "name given twice: " << name;
    }
}

// The settings the system reads are the ones with a range row; each of them, and only they, has
// a name.
TEST(SettingNames, ExactlyTheSettingsThatAreRead) {
    for (int n = -1; n <= 200; ++n)
        EXPECT_EQ(SettingNameOf(n) != nullptr, FindSetting(n) != nullptr) << "setting " << n;
}

TEST(SettingNames, LookupBothWays) {
    struct Case {
        int number;
        const char* name;
    };
    // Worked out from the settings' meanings: the GPS port and speed code, the storage for user
    // data, the first and the last named settings.
    const Case cases[] = {
        {0, "map_view_mode"},    {29, "gps_port"},      {30, "gps_speed"},
        {64, "current_storage"}, {66, "button_sounds"}, {12, "route_search_option"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(SettingNameOf(c.number), nullptr) << c.number;
        EXPECT_STREQ(SettingNameOf(c.number), c.name);
        EXPECT_EQ(SettingNumberOf(c.name), c.number) << c.name;
    }
    for (int unnamed : {13, 62, 63, 67, 199, -1, 200}) EXPECT_EQ(SettingNameOf(unnamed), nullptr) << unnamed;
    for (const char* unknown : {"", "gps", "GPS_PORT", "gps_port ", "29"})
        EXPECT_EQ(SettingNumberOf(unknown), -1) << unknown;
}

} // namespace
