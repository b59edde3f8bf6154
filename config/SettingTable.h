// The settings the system reads, one row each: its number, the values it may take and its value
// before the user changes it. The store's defaults come from this table (the device's own port,
// speed and key defaults are applied over it), and a stored value outside its row's range is
// taken as the default when the settings file is read, so that no caller meets a value it cannot
// use (a speed step of two thousand million, a level of minus five).
#pragma once

#include <cstdint>
#include <span>

struct SettingRange {
    int number;
    std::int32_t low;
    std::int32_t high;
    std::int32_t defaultValue;
};

// Every row, by number; settings no part of the system reads (13, 62, 63, 67-199) have none and
// keep whatever the file holds.
std::span<const SettingRange> SettingTable();
// The row of a setting; null for a setting without one.
const SettingRange* FindSetting(int number);
