// The handheld model: which of the known handhelds a device is, from the maker's and model's
// name it reports (the OEM string), and so its device type (which chooses, among other things,
// the folder of the user's data in its own memory) and the layout of its buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The model row of an OEM string.
struct DeviceModel {
    std::int16_t type = 10;
    std::int16_t keyLayout = 3;
    std::uint8_t gapiKeys = 1;
};
// The handheld model of an OEM string, the first matching row deciding; platformCheck is asked
// only for the maker's own handheld (device type 21 when it answers true, else 9).
DeviceModel ClassifyDevice(const std::u16string& oem, const std::function<bool()>& platformCheck);
