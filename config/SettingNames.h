// The settings' names, one row per setting that has one: its number and the name tools print it
// under and take it by (velko-config). Settings no part of the system reads (13, 62, 63, 67-199)
// have none and are known by number only.
#pragma once

#include <span>
#include <string_view>

struct SettingName {
    int number;
    const char* name;
};

// Every row, by number.
std::span<const SettingName> SettingNames();
// The name of a setting; null for a setting without one.
const char* SettingNameOf(int number);
// The number of a named setting; -1 for a name no setting has.
int SettingNumberOf(std::string_view name);
