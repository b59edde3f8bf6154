// velko-config: prints the configuration store of a device root as the program loads it (its
// settings, the paths of the user-data items and the recent destinations), and changes settings.
//
//   velko-config [--root DIR] [--device TYPE] [--set N=V | --set NAME=V]...
//   velko-config --list
//
// Prints settings=read|none|rejected, data=, setting.N= (0-199, each named one also as
// setting.NAME=), path.ITEM= and recent.N=NAME X Y KIND lines, and changes no file. With --set
// the settings (by number or name, each within its range) are changed and the settings file of
// the current storage is saved (saved=1); a rejected file is first kept aside (kept=PATH, or
// kept=none when it could not be moved). A save that fails (saved=0) is said on standard error with
// its reason, and the settings then printed are those the device still holds. --list prints the
// settings table.
// Exit codes: 0 done, 1 the save failed, 2 a wrong command line or no device root there.
#include "app/points/RecentDestList.h"
#include "config/NaviConfig.h"
#include "config/SettingTable.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "tools/common/CommandLine.h"
#include "tools/common/KeyValue.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One --set: a setting and its new value.
struct Change {
    int number = 0;
    std::int32_t value = 0;
    std::string given; // as the command line gave it
};

// --set N=V or NAME=V: a setting known by number (0-199) or by its name, and a 32-bit whole
// number; its own range is checked once the setting is known.
velko::Form<Change> SettingChange() {
    return {
        "N=V|NAME=V",
        "a setting's number from 0 to " + std::to_string(CNaviConfig::kSettingCount - 1) +
            " or its name (velko-config --list names them), and a whole number",
        [](std::string_view text, Change& change) {
            const std::size_t eq = text.find('=');
            if (eq == std::string_view::npos) return false;
            const std::string_view key = text.substr(0, eq);
            long long number = -1, value = 0;
            // A key that names no setting is taken here (number -1) and refused by name afterwards.
            if (key.empty()) return false;
            if (const SettingRow* named = FindSetting(key))
                number = named->number();
            else if (!velko::ReadWhole(key, 0, CNaviConfig::kSettingCount - 1, number))
                number = -1;
            if (!velko::ReadWhole(text.substr(eq + 1), INT32_MIN, INT32_MAX, value)) return false;
            change = Change{static_cast<int>(number), static_cast<std::int32_t>(value), std::string(text)};
            return true;
        }};
}

// --list: every named setting with its range, default and meaning; the others by number.
void ListSettings() {
    for (const SettingRow& row : SettingTable())
        std::printf("setting=%d name=%s low=%d high=%d default=%d meaning=%s\n", row.number(), row.name,
                    row.low, row.high, row.defaultValue, velko::KeyValueText(row.meaning).c_str());
    std::string unnamed;
    int from = -1;
    for (int n = 0; n <= CNaviConfig::kSettingCount; ++n) {
        const bool free = n < CNaviConfig::kSettingCount && !FindSetting(n);
        if (free && from < 0) from = n;
        if (!free && from >= 0) {
            if (!unnamed.empty()) unnamed += ',';
            unnamed += std::to_string(from);
            if (n - 1 > from) {
                unnamed += '-';
                unnamed += std::to_string(n - 1);
            }
            from = -1;
        }
    }
    std::printf("unnamed=%s low=%d high=%d meaning=%s\n", unnamed.c_str(), INT32_MIN, INT32_MAX,
                velko::KeyValueText("read by no part of the system: kept as the file holds them").c_str());
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-config", "[--root DIR] [--device TYPE] [--set N=V | --set NAME=V]...\n--list",
        "Prints the settings, the paths of the user-data items and the recent destinations of "
        "a device root as the program loads them, and changes settings.");
    std::string root;
    int device = 0;
    bool list = false;
    std::vector<Change> changes;
    cli.Root(root, velko::CommandLine::RootMissing::kEnvironment);
    cli.Option("--device", device, velko::Whole("TYPE", 0, 0xFFFF),
               "the device type, which chooses default paths")
        .Default("0");
    cli.Repeated("--set", changes, SettingChange(),
                 "changes a setting within its range and saves the settings file of the current storage");
    cli.Flag("--list", list, "lists every setting: its number, name, range, default and meaning");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (list) {
        if (!changes.empty() || cli.Given("--root") || cli.Given("--device"))
            return cli.Refuse("--list takes no other option");
        ListSettings();
        return velko::kExitDone;
    }
    for (const Change& c : changes) {
        if (c.number < 0) {
            const std::string key = c.given.substr(0, c.given.find('='));
            return cli.Refuse("--set " + c.given + ": no setting is named or numbered " + key +
                              " (the numbers go from 0 to " + std::to_string(CNaviConfig::kSettingCount - 1) +
                              "; velko-config --list names every setting)");
        }
    }
    for (const Change& c : changes)
        if (const SettingRow* row = FindSetting(c.number); row && !row->Takes(c.value))
            return cli.Refuse("--set " + c.given + ": " + SettingRangeWords(*row));
    DeviceRoot::SetRoot(root.empty() ? DeviceRoot::DefaultRoot() : root);
    std::u16string folder;
    std::string error;
    if (!FindMapDataFolder(folder, error)) {
        std::fprintf(stderr, "velko-config: no map data folder (%s)%s\n", error.c_str(),
                     velko::DefaultRootNote(cli.Given("--root")).c_str());
        return velko::kExitUsage;
    }
    // The store keeps its paths without the leading backslash.
    while (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);

    // The device's settings, as the program reads them.
    const auto loadSettings = [&](bool readOnly) {
        CNaviConfig* loaded = CNaviConfig::GetInstance();
        loaded->SetDeviceType(device);
        loaded->SetKeyLayout(0);
        loaded->SetReadOnly(readOnly);
        loaded->Load(folder.c_str());
        return loaded;
    };
    // Printing changes no file; only --set saves.
    CNaviConfig* config = loadSettings(changes.empty());
    switch (config->GetFileState()) {
    case CNaviConfig::FileState::Read:
        std::printf("settings=read\n");
        break;
    case CNaviConfig::FileState::None:
        std::printf("settings=none\n");
        break;
    case CNaviConfig::FileState::Rejected:
        // Left where it is when only printed; kept aside (or said not to be) before a save.
        if (changes.empty())
            std::printf("settings=rejected\n");
        else
            std::printf("settings=rejected kept=%s\n", config->GetRejectedCopy().IsEmpty()
                                                           ? "none"
                                                           : config->GetRejectedCopy().ToUtf8().c_str());
        break;
    }
    // Settings the file held outside their range, taken as their defaults (and saved so with --set).
    if (!config->GetSettingsOutOfRange().empty()) {
        std::string numbers;
        for (int n : config->GetSettingsOutOfRange()) {
            if (!numbers.empty()) numbers += ',';
            numbers += std::to_string(n);
        }
        std::printf("out_of_range=%s\n", numbers.c_str());
    }
    int status = 0;
    if (!changes.empty()) {
        for (const Change& c : changes) config->SetValue(SettingId{c.number}, c.value);
        errno = 0;
        const bool saved = config->SaveSettings(-1);
        const int why = errno;
        std::printf("saved=%d\n", saved ? 1 : 0);
        if (!saved) {
            status = 1;
            const CString path = config->GetItemPath(u"환경설정", -1);
            std::string reason;
            if (config->GetFileState() == CNaviConfig::FileState::Rejected &&
                config->GetRejectedCopy().IsEmpty())
                reason = "the damaged settings file could not be moved aside first";
            else if (why != 0)
                reason = std::strerror(why);
            std::fprintf(stderr, "velko-config: the settings could not be saved to %s%s\n",
                         DeviceRoot::Resolve(path.GetString()).c_str(),
                         reason.empty() ? "" : (" (" + reason + ")").c_str());
            // What follows is what the device holds, read again: not the changes that were not saved.
            CNaviConfig::DestroyInstance();
            config = loadSettings(true);
        }
    }
    std::printf("data=%s\n", Utf16ToUtf8(config->GetDataFolder()).c_str());
    for (int i = 0; i < CNaviConfig::kSettingCount; ++i) {
        const std::int32_t value = config->GetValue(SettingId{i});
        std::printf("setting.%d=%d\n", i, value);
        if (const SettingRow* row = FindSetting(i)) std::printf("setting.%s=%d\n", row->name, value);
    }
    static const char16_t* const items[] = {u"PDA",
                                            u"저장장치",
                                            u"현재저장위치",
                                            u"등록지점",
                                            u"안전운행지점",
                                            u"안전운행지점(지운것)",
                                            u"환경설정",
                                            u"관심종목",
                                            u"관심도로",
                                            u"저장경로폴더명",
                                            u"old등록지점",
                                            u"old등록지점2",
                                            u"old안전운행지점",
                                            u"old안전운행지점(지운것)",
                                            u"old환경설정",
                                            u"old저장경로",
                                            u"old관심종목",
                                            u"old관심도로"};
    for (const char16_t* item : items)
        std::printf("path.%s=%s\n", Utf16ToUtf8(item).c_str(),
                    config->GetItemPath(item, -1).ToUtf8().c_str());
    CRecentDestList& recent = CRecentDestList::Instance();
    const CString recentPath = CRecentDestList::FilePath(device, *config);
    const bool loaded = recent.LoadFrom(recentPath);
    std::printf("recent=%s loaded=%d count=%d\n", recentPath.ToUtf8().c_str(), loaded ? 1 : 0,
                recent.GetCount());
    for (int i = 0; i < recent.GetCount(); ++i) {
        const CRecentDestRecord* r = recent.GetAt(i);
        std::printf("recent.%d=%s %d %d %d\n", i, Cp949ToUtf8(r->name).c_str(), r->x, r->y, r->kind);
    }
    CNaviConfig::DestroyInstance();
    return status;
}
