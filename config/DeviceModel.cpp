#include "config/DeviceModel.h"

#include <string_view>

namespace {

struct ModelRow {
    const char16_t* oem;
    int compare; // 0: the whole string; n: the first n characters
    std::int16_t type;
    std::int16_t keyLayout;
    std::uint8_t gapiKeys;
};

// In the order they are compared; the first match decides.
constexpr ModelRow kModels[] = {
    {u"Compaq iPAQ H3900", 0, 0, 4, 0},
    {u"Compaq iPAQ H3800", 0, 1, 4, 0},
    {u"Compaq iPAQ H3700", 0, 2, 4, 0},
    {u"CompaqCiPAQ H3600", 0, 2, 4, 0},
    {u"Compaq iPAQ H3600", 0, 2, 4, 0},
    {u"HP iPAQ h5000", 0, 8, 4, 0},
    {u"hp iPAQ h5000", 0, 8, 4, 0},
    {u"hp iPAQ h2200", 0, 14, 4, 0},
    {u"hp iPAQ h4150", 0, 20, 4, 0},
    {u"UBIQ-2000", 0, 6, 4, 1},
    {u"HP, Jornada 565", 15, 3, 4, 0},
    {u"HP,Jornada 540", 14, 4, 4, 0},
    {u"CB", 2, 7, 4, 0},
    {u"DOVADEDAD", 9, 7, 4, 0},
    {u"BRANNHOLT", 8, -1, 4, 0}, // 21 or 9 by the platform version
    {u"Pocket PC J670", 14, 5, 3, 0},
    {u"Mitac, Mio DigiWalker 338", 25, 11, 4, 0},
    {u"Mitac, Mio DigiWalker", 21, 19, 4, 0},
    {u"M3C205", 6, 12, 4, 0},
    {u"mycube-N110", 11, 15, 2, 0},
    {u"FUJITSU Pocket LOOX", 19, 16, 4, 0},
    {u"hp iPAQ h1940", 13, 17, 4, 0},
    {u"Intel(R) PXA260", 15, 18, 4, 0},
    {u"IXON", 4, 13, 4, 0},
    {u"LG-SC8000", 9, 22, 4, 0},
};

// Compares as wcscmp (whole) or wcsncmp (the first n characters) would.
bool Matches(std::u16string_view oem, const ModelRow& row) {
    const std::u16string_view key(row.oem);
    if (row.compare == 0) return oem == key;
    const auto n = static_cast<std::size_t>(row.compare);
    return oem.substr(0, n) == key.substr(0, n);
}

} // namespace

DeviceModel ClassifyDevice(const std::u16string& oem, const std::function<bool()>& platformCheck) {
    for (const ModelRow& row : kModels) {
        if (!Matches(oem, row)) continue;
        DeviceModel m;
        m.type = row.type >= 0 ? row.type : (platformCheck && platformCheck() ? 21 : 9);
        m.keyLayout = row.keyLayout;
        m.gapiKeys = row.gapiKeys;
        return m;
    }
    return DeviceModel{}; // 10, layout 3, GAPI keys
}
