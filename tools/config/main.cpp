// velko-config: prints the configuration store of a device root as the program loads it (its
// settings, the paths of the user-data items and the recent destinations), and changes settings.
//
//   velko-config [--root DIR] [--device TYPE] [--set N=V | --set NAME=V]...
//   velko-config --list
//
// The device type (which chooses the memory's folder and the recent destinations' file) is the
// device's own, from the model it reports, unless --device names another.
// Prints settings=read|none|rejected (rejected: only damaged settings files, the defaults taken),
// damaged=PATH for each damaged settings file found (its values not taken), data=, setting.N=
// (0-199, each named one also as setting.NAME=), path.ITEM= and recent.N=NAME X Y KIND lines, and
// changes no file. With --set the settings (by number or name, each within its range) are changed
// and the settings file of the current storage is saved (saved=1); a damaged settings file is
// first kept aside (damaged=PATH kept=COPY, or kept=none when it could not be moved). A new
// current_storage moves the user's files first (app/shell/StorageLocation.h; displaced=PATH for a
// file kept beside another of its name), and a switch a stopped run left unfinished is settled
// before any change (one line: storage_change=finished, undone, refused or stopped). A save that
// fails (saved=0) is said on standard error with its reason, and the settings then printed are
// those the device still holds. --list prints the settings table.
// With --set the root is held from the read to the save (tools/common/RootHold.h): while another
// program holds it, velko-config waits up to 5 seconds, then refuses with nothing written.
// Exit codes: 0 done, 1 the save failed, 2 a wrong command line or no device root there, 5 the
// root held by another program.
#include "app/points/RecentDestList.h"
#include "app/shell/StorageLocation.h"
#include "config/NaviConfig.h"
#include "config/SettingTable.h"
#include "config/StorageFolder.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/KeyValue.h"
#include "tools/common/RootHold.h"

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

// Where the device reads its settings after a save: empty when it reads the file just written,
// else why the changes would not be seen there (another copy that its lookup finds first).
std::string NotReadBack(const CNaviConfig& saved, const char16_t* folder, int device) {
    CNaviConfig again;
    again.SetDeviceType(device);
    again.SetKeyLayout(saved.GetKeyLayout());
    again.SetReadOnly(true);
    again.Load(folder);
    const CString writtenPath = saved.GetItemPath(u"환경설정", -1);
    const CString& found = again.GetFileRead();
    // One file under two names (a storage folder that is a link or a bind mount to the other) is
    // the file written: told by what it is, as the store tells it.
    if (!found.IsEmpty() && DeviceRoot::SameFile(found.GetString(), writtenPath.GetString()))
        return std::string();
    const std::string written = DeviceRoot::Resolve(writtenPath.GetString());
    const std::string read = found.IsEmpty() ? std::string() : DeviceRoot::Resolve(found.GetString());
    return "the settings were written to " + written + ", but the device reads " +
           (read.empty() ? std::string("no settings file") : read + " first") +
           ": the changes would not be seen (a copy left in the other storage folder is read first; "
           "remove it)";
}

// "PATH (reason)": where a switch of the storage stopped and why, as the host names it.
std::string Failure(const StorageChangeReport& report) {
    if (report.failedPath.IsEmpty()) return report.reason.empty() ? "cause unknown" : report.reason;
    return DeviceRoot::Resolve(report.failedPath.GetString()) + " (" + report.reason + ")";
}

// A switch in force that left a file in the old folder.
std::string LeftBehind(const StorageChangeReport& report) {
    return Failure(report) +
           " could not be moved yet; it stays in the old storage folder until the next start "
           "of velko (or velko-config --set) moves it";
}

// A switch refused before any change: nothing moved, and why.
std::string Refusal(const StorageChangeReport& report) {
    const std::string path = DeviceRoot::Resolve(report.failedPath.GetString());
    switch (report.refusal) {
    case StorageChangeReport::Refusal::kName:
        return "nothing moved: the name of " + path +
               " holds what the device's names may not (a control character or one of <>:\"|?*); rename it "
               "and switch again";
    case StorageChangeReport::Refusal::kNoFreeName:
        return "nothing moved: " + path +
               " must give way to a file of its name but has no free name beside it "
               "(NAME(2) to NAME(999) are taken)";
    case StorageChangeReport::Refusal::kFolders:
        break;
    }
    return "nothing moved: " + path + " and " + DeviceRoot::Resolve(report.otherPath.GetString()) + ": " +
           report.reason;
}

// A record of a switch that could not be read as one: kept aside (storage_record_kept=PATH), and the
// files of the folder not in use joined the one in use.
void PrintDamagedRecord(const StorageChangeReport& report) {
    if (report.damagedRecord.IsEmpty()) return;
    if (report.keptRecord.IsEmpty()) {
        std::fprintf(stderr, "velko-config: the record %s is damaged and could not be moved aside\n",
                     DeviceRoot::Resolve(report.damagedRecord.GetString()).c_str());
        return;
    }
    std::printf("storage_record_kept=%s\n", DeviceRoot::Resolve(report.keptRecord.GetString()).c_str());
    std::fprintf(
        stderr,
        "velko-config: the record %s of a switch of the storage is damaged: kept as %s, and the files "
        "of the storage folder not in use joined the one in use\n",
        DeviceRoot::Resolve(report.damagedRecord.GetString()).c_str(),
        DeviceRoot::Resolve(report.keptRecord.GetString()).c_str());
}

// Each file that met one of its name and was kept beside it: displaced=PATH, its name now; each
// left where it was for its name, on standard error.
void PrintKeptAside(const StorageChangeReport& report) {
    for (const StorageChangeReport::KeptAside& kept : report.keptAside)
        std::printf("displaced=%s\n", DeviceRoot::Resolve(kept.aside.GetString()).c_str());
    for (const CString& left : report.leftInPlace)
        std::fprintf(stderr,
                     "velko-config: %s stays where it is: its name holds what the device's names may not (a "
                     "control character or one of <>:\"|?*)\n",
                     DeviceRoot::Resolve(left.GetString()).c_str());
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
               "the device type, which chooses the memory's folder and the recent destinations' file")
        .Default("the device's own, of the model its oem= names, as the program takes it");
    cli.Repeated(
        "--set", changes, SettingChange(),
        "changes a setting within its range and saves the settings file of the current storage "
        "(current_storage moves the user's files to the other storage folder first, as the program's "
        "storage page does); a device root another program holds (a running velko, a build) is waited "
        "for up to 5 s, then refused (exit 5)");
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
        if (const std::string why = SettingValueRefusal(c.number, c.value); !why.empty())
            return cli.Refuse("--set " + c.given + ": " + why);
    if (root.empty()) root = DeviceRoot::DefaultRoot();
    DeviceRoot::SetRoot(root);
    // A change is read, made and saved under the root's one lock, so that no other program's
    // save falls between the read and the write (and none is lost to this one).
    velko::RootHold hold;
    if (!changes.empty() && !hold.Take("velko-config", root, velko::kShortWriterWait))
        return velko::kExitRootHeld;
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-config", cli.Given("--root"), folder); code >= 0)
        return code;
    // The store keeps its paths without the leading backslash.
    while (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);
    // The device's own type and key layout, as the program takes them from the model it reports,
    // unless --device names another type.
    const DeviceModel model = DeviceModelOfRoot();
    if (!cli.Given("--device")) device = model.type;
    const int keyLayout = device == model.type ? model.keyLayout : 0;
    // Another type's storage folders are not the ones this device reads: the user's files are
    // moved only under the device's own type.
    for (const Change& c : changes)
        if (c.number == SettingNumber(SettingId::CurrentStorage) && device != model.type)
            return cli.Refuse("--set " + c.given +
                              ": the storage in use is changed only under the device's own "
                              "type " +
                              std::to_string(model.type) + " (--device " + std::to_string(device) +
                              " names another, whose folders the device never reads)");

    // The device's settings, as the program reads them.
    const auto loadSettings = [&](bool readOnly) {
        CNaviConfig* loaded = CNaviConfig::GetInstance();
        loaded->SetDeviceType(device);
        loaded->SetKeyLayout(keyLayout);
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
        std::printf("settings=rejected\n");
        break;
    }
    // Each damaged settings file found, whose values were not taken: left where it is when only
    // printed; kept aside (or said not to be) with --set.
    for (const CNaviConfig::DamagedFile& damaged : config->GetDamagedFiles()) {
        if (changes.empty())
            std::printf("damaged=%s\n", damaged.path.ToUtf8().c_str());
        else
            std::printf("damaged=%s kept=%s\n", damaged.path.ToUtf8().c_str(),
                        damaged.keptCopy.IsEmpty() ? "none" : damaged.keptCopy.ToUtf8().c_str());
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
        // A switch of the storage that a stopped run left unfinished is finished or undone first,
        // as velko does at its start.
        // One storage_change line, the true one: a switch finished that left files behind is
        // finished (and what it left said), not stopped.
        StorageChangeReport pending;
        const bool settled = FinishStorageChange(&pending);
        PrintKeptAside(pending);
        PrintDamagedRecord(pending);
        if (pending.outcome == StorageChangeReport::Outcome::kRefused) {
            std::printf("storage_change=refused\n");
            std::fprintf(stderr,
                         "velko-config: a switch of the storage that was cut short is left as it is: %s\n",
                         Refusal(pending).c_str());
            status = 1;
        } else if (pending.outcome == StorageChangeReport::Outcome::kDone) {
            std::printf("storage_change=finished\n");
            if (pending.leftBehind) {
                std::fprintf(stderr, "velko-config: %s\n", LeftBehind(pending).c_str());
                status = 1;
            }
        } else if (!settled) {
            std::printf("storage_change=stopped\n");
            std::fprintf(stderr,
                         "velko-config: a switch of the storage that was cut short can be neither finished "
                         "nor undone now: %s\n",
                         Failure(pending).c_str());
            status = 1;
        } else if (pending.outcome == StorageChangeReport::Outcome::kUndone) {
            std::printf("storage_change=undone\n");
        }
        const std::int32_t storageBefore = config->GetValue(SettingId::CurrentStorage);
        for (const Change& c : changes) config->SetValue(SettingId{c.number}, c.value);
        // A new storage location is taken as the program's storage page takes it: the user's
        // files move from the old storage folder to the new one, and the settings follow.
        const bool switching = (config->GetValue(SettingId::CurrentStorage) != 0) != (storageBefore != 0);
        const CString from = config->GetItemPath(u"현재저장위치", storageBefore != 0 ? 1 : 0);
        const CString to = config->GetItemPath(u"현재저장위치", -1);
        errno = 0;
        StorageChangeReport change;
        bool saved = switching ? ChangeStorageLocation(storageBefore, &change) : config->SaveSettings(-1);
        const int why = errno;
        PrintKeptAside(change);
        PrintDamagedRecord(change);
        // Saved is what the device reads back: the settings file it finds first holds the changes.
        std::string unread;
        if (saved) unread = NotReadBack(*config, folder.c_str(), device);
        std::printf("saved=%d\n", saved && unread.empty() ? 1 : 0);
        if (!unread.empty()) {
            saved = false;
            std::fprintf(stderr, "velko-config: %s\n", unread.c_str());
        } else if (saved && switching && change.leftBehind) {
            std::fprintf(stderr, "velko-config: --set current_storage: %s\n", LeftBehind(change).c_str());
            status = 1;
        } else if (!saved && switching && change.outcome == StorageChangeReport::Outcome::kRefused) {
            std::fprintf(stderr, "velko-config: --set current_storage: %s; the storage in use is as it was\n",
                         Refusal(change).c_str());
        } else if (!saved && switching) {
            const std::string moving = "--set current_storage: the user's files could not be moved from " +
                                       DeviceRoot::Resolve(from.GetString()) + " to " +
                                       DeviceRoot::Resolve(to.GetString());
            if (change.outcome == StorageChangeReport::Outcome::kUndone)
                std::fprintf(
                    stderr,
                    "velko-config: %s: %s; they are back where they were, and the storage in use is as "
                    "it was\n",
                    moving.c_str(), Failure(change).c_str());
            else if (!settled)
                std::fprintf(stderr, "velko-config: %s: an earlier switch is not finished (%s)\n",
                             moving.c_str(), Failure(change).c_str());
            else
                std::fprintf(
                    stderr,
                    "velko-config: %s: %s, and not all could be put back yet: the storage in use is as "
                    "it was, and the next start of velko (or velko-config --set) puts them back\n",
                    moving.c_str(), Failure(change).c_str());
        } else if (!saved) {
            const CString path = config->GetItemPath(u"환경설정", -1);
            std::string reason;
            for (const CNaviConfig::DamagedFile& damaged : config->GetDamagedFiles())
                if (config->BlocksSaving(damaged))
                    reason = "the damaged settings file could not be moved aside first";
            if (reason.empty() && why != 0) reason = std::strerror(why);
            std::fprintf(stderr, "velko-config: the settings could not be saved to %s%s\n",
                         DeviceRoot::Resolve(path.GetString()).c_str(),
                         reason.empty() ? "" : (" (" + reason + ")").c_str());
        }
        if (!saved) {
            status = 1;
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
