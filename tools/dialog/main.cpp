// velko-dialog: runs one application dialog of the navigator over a bare frame, with the device's
// skin, configuration and stored lists as the program loads them, driven by a host script.
//
//   velko-dialog --root DIR (--dialog NAME | --page PAGE) [--set KEY=VALUE]... --script FILE --out DIR
//                [--sdl] [--route FILE] [--clock HH:MM:SS] [--steps N]
//
// --set N=V (N a number) changes configuration setting N before the run; other keys go to the
// dialog (type=, row=, direct=, kind=, name=: DialogTable says which each reads, and a key it does
// not read is refused); failwrites=N makes the device's next N file changes fail. Frames of every step, the
// message-box and sound logs go to the frames folder. The route dialogs (routeinfo, waypoints, player,
// highway) work on --route, a route file on the device (its device path, or its host path inside DIR as
// velko-route --save prints it); --clock makes the information screen's clock read that local time; --steps
// bounds the player's drive steps (and the panel's seconds). Prints result=, selection.*=, count.LIST= for
// each list, then written=PATH size=BYTES for every file of the device the run created or changed
// (from the settings' load on: a damaged settings file kept aside and the defaults saved in its
// place, which is also said on standard error).
// --page PAGE (display, safedrive, route, system, savelocation, sound) runs a settings page in
// the common dialog over the device's settings file: the calls the page makes of the main view
// go to a stand-in and are printed as view=...; then result=, changed=, the page's controls as
// left (group., combo., check., label., hidden.) and setting.N= for the settings the page keeps.
// --set tab=N opens the system page on tab N, keys=N gives the handheld N keys, day=NAME and
// night=NAME are the colour schemes in the settings before the run, and
// receiver=COMn:,BAUD,UNIT,SEPARATE is what the stand-in's receiver search finds.
// Exit codes: 0 the script ran through, 1 the dialog failed (a --route file that holds no route),
// 2 a wrong command line (also a device root that is not one, a route file outside it or one that
// cannot be read: missing, a folder, a pipe),
// 3 the script did not run through, 5 the device root held by another program (nothing run).
#include "app/points/RecentDestList.h"
#include "app/points/SafePointList.h"
#include "app/shell/NaviApp.h"
#include "base/InputPanel.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "config/SettingTable.h"
#include "config/StorageFolder.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/window/Afx.h"
#include "platform/window/Shell.h"
#include "route/RouteFile.h"
#include "route/RoutePath.h"
#include "skinui/NaviRcBuilder.h"
#include "tools/dialog/DialogSession.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/RootHold.h"
#include "tools/common/RootPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr UINT kStarterTemplate = 4102;
constexpr const char16_t* kSkinFolder = u"\\Program Files\\Velko\\res";

// --set KEY=VALUE: a configuration setting by number with a whole number, or a key the dialog reads
// (lower-case letters and digits) with any value.
velko::Form<std::pair<std::string, std::string>> SessionSetting() {
    return {"KEY=VALUE",
            "a setting's number from 0 to 199 with a whole number, or a key the dialog reads (lower-case "
            "letters and digits) with its value",
            [](std::string_view text, std::pair<std::string, std::string>& value) {
                const std::size_t eq = text.find('=');
                if (eq == std::string_view::npos || eq == 0) return false;
                const std::string_view key = text.substr(0, eq), given = text.substr(eq + 1);
                long long n = 0;
                if (key[0] >= '0' && key[0] <= '9') {
                    if (!velko::ReadWhole(key, 0, CNaviConfig::kSettingCount - 1, n) ||
                        !velko::ReadWhole(given, INT32_MIN, INT32_MAX, n))
                        return false;
                } else if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") !=
                           std::string_view::npos) {
                    return false;
                }
                value = {std::string(key), std::string(given)};
                return true;
            }};
}

// Runs fn from a timer inside a plain full-screen dialog: the bare frame the dialog opens over.
class Starter : public CDialog {
public:
    explicit Starter(std::function<void()> fn) : CDialog(kStarterTemplate), m_fn(std::move(fn)) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The program hides the shell's taskbar and input-panel button when it starts; its
        // dialogs are drawn on a screen without them.
        HideTaskbar();
        HideSipButton();
        SetTimer(1, 20);
        return TRUE;
    }
    void OnTimer(UINT_PTR) override {
        KillTimer(1);
        m_fn();
        EndDialog(IDOK);
    }
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::function<void()> m_fn;
};

struct FileState {
    std::uintmax_t size = 0;
    fs::file_time_type time;
};

// Every file under the root with its size and modification time.
std::map<std::string, FileState> Files(const std::string& root) {
    std::map<std::string, FileState> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        FileState state;
        state.size = it->file_size(ec);
        state.time = it->last_write_time(ec);
        files[fs::relative(it->path(), root, ec).string()] = state;
    }
    return files;
}

// A damaged settings file the load found, said as the program says it as it starts: its values
// were not read, where it was kept, and what was read in its place.
void SayDamagedSettings(const CNaviConfig& config) {
    for (const CNaviConfig::DamagedFile& damaged : config.GetDamagedFiles()) {
        std::string kept;
        if (!damaged.keptCopy.IsEmpty())
            kept = "kept as " + damaged.keptCopy.ToUtf8();
        else if (config.BlocksSaving(damaged))
            kept = "it could not be moved aside, and no change of the settings is saved";
        else
            kept = "it could not be moved aside and stays where it is";
        const std::string instead = config.GetFileState() == CNaviConfig::FileState::Read
                                        ? "the settings of " + config.GetFileRead().ToUtf8() + " are read"
                                        : "the defaults are taken";
        std::fprintf(
            stderr, "velko-dialog: the settings file %s is damaged and none of its values is read (%s); %s\n",
            damaged.path.ToUtf8().c_str(), kept.c_str(), instead.c_str());
    }
}

std::string CePath(std::string relative) {
    for (char& c : relative)
        if (c == '/') c = '\\';
    return "\\" + relative;
}

int RunHosted(const std::string& script, const std::string& frames, bool sdl,
              const std::function<void()>& body) {
    auto app = [&] {
        DialogTemplateInfo info;
        info.rect = RECT{0, 0, 240, 320};
        info.style = WS_POPUP | WS_VISIBLE;
        AfxRegisterDialogTemplate(kStarterTemplate, info);
        Starter starter(body);
        starter.DoModal();
        return 0;
    };
    std::string error;
    if (!sdl) {
        HostOptions options;
        options.script = script;
        options.outDir = frames;
        options.framesEachStep = true;
        HeadlessHost host(options);
        if (!host.Prepare(&error)) {
            std::fprintf(stderr, "velko-dialog: %s\n", error.c_str());
            return velko::kExitUsage;
        }
        const int code = host.Run(app);
        if (host.Failed()) std::fprintf(stderr, "velko-dialog: %s\n", host.Failure().c_str());
        return host.Failed() ? velko::kExitScriptFailed : code;
    }
    SdlHostOptions options;
    options.script = script;
    options.outDir = frames;
    options.title = "velko-dialog";
    SdlHost host(options);
    if (!host.Open(&error))
        return velko::WindowNotOpened("velko-dialog", error,
                                      "the same command without --sdl (frames in --out DIR)");
    const int code = host.Run(app);
    if (!host.Failure().empty()) {
        std::fprintf(stderr, "velko-dialog: %s\n", host.Failure().c_str());
        return velko::kExitScriptFailed;
    }
    return code;
}

// The device path of a route file given as the host names it (velko-route --save prints that):
// a host path inside the device folder (a file, or whatever stands there), however either is named
// (through a link, a bind mount), becomes \\folder\\...\\file. A path in the device's own form
// (backslashes, or a relative name the host does not have) is kept. False (and why) for a host path
// outside the device, and for an absolute path where the host has no file: that is the host's, never
// a path inside the device.
bool DevicePathOfRoute(const fs::path& given, std::string& route, std::string& error) {
    std::error_code ec;
    if (route.empty()) return true;
    if (velko::NamesHostFile(route) && !fs::exists(route, ec)) {
        InputFile missing;
        missing.Open(route, velko::kMaxRouteFileBytes, error);
        return false;
    }
    if (route.find('\\') != std::string::npos || !fs::exists(route, ec)) return true;
    std::string inside;
    if (!velko::DevicePathInsideRoot(given.string(), route, inside)) {
        error = route + " is not inside the device " + given.string();
        return false;
    }
    route = inside;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> dialogs;
    for (const DialogEntry& d : DialogTable())
        if (std::string_view(d.name) != "page") dialogs.push_back(d.name); // pages are run by --page
    velko::CommandLine cli(
        "velko-dialog",
        "--root DIR (--dialog NAME | --page PAGE) [--set KEY=VALUE]... --script FILE --out "
        "DIR\n  [--sdl] [--route FILE] [--clock HH:MM:SS] [--steps N]",
        "Runs one of the navigator's dialogs or settings pages over a bare frame, with the "
        "device's skin, settings and stored lists, driven by a script. It holds the device root as "
        "the program does, and refuses a root another program holds (exit 5).");
    std::string root, name, page, script, frames, route;
    std::vector<long long> clock;
    int steps = 0;
    bool sdl = false;
    std::vector<std::pair<std::string, std::string>> sets;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Option("--dialog", name, velko::OneOf("NAME", dialogs), "the dialog run");
    cli.Option("--page", page,
               velko::OneOf("PAGE", {"display", "safedrive", "route", "system", "savelocation", "sound"}),
               "the settings page run in the common dialog over the device's settings file");
    cli.Repeated("--set", sets, SessionSetting(),
                 "N=V puts V into setting N before the run (within the setting's range, as velko-config "
                 "--set takes it); other keys go to the dialog (failwrites=N makes the "
                 "device's next N file changes fail), and a key the dialog does not read is refused, "
                 "naming those it reads");
    cli.Option("--script", script, velko::Text("FILE"), "the script that drives the dialog").Required();
    cli.Option("--out", frames, velko::Text("DIR"), "where the frames of every step and the logs go")
        .Required();
    cli.Flag("--sdl", sdl, "in an SDL window");
    cli.Option(
        "--route", route, velko::Text("FILE"),
        "the route file of the route dialogs (routeinfo, waypoints, player, highway): its device path, or "
        "its host path inside DIR as velko-route --save prints it");
    cli.Option("--clock", clock,
               velko::Wholes("HH:MM:SS", ':', {{0, 23}, {0, 59}, {0, 59}}, "a local time of day"),
               "the time the information screen's clock reads");
    cli.Option("--steps", steps, velko::Whole("N", 0, 100000),
               "how many 700 ms drive steps the player takes (or seconds the highway panel stays)");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (name.empty() == page.empty()) return cli.Refuse("give --dialog NAME or --page PAGE (one of them)");
    DialogSession session;
    std::vector<std::pair<int, std::int32_t>> configChanges;
    if (!page.empty()) {
        name = "page";
        session.settings["page"] = page;
    }
    const DialogEntry* entry = nullptr;
    for (const DialogEntry& d : DialogTable())
        if (name == d.name) entry = &d;
    // The keys this dialog (or page) reads; a key it does not read would be taken and do nothing.
    std::vector<std::string> keys = page.empty() ? entry->keys : SettingsPageKeys(page);
    keys.insert(keys.end(), RunKeys().begin(), RunKeys().end());
    for (const auto& [key, value] : sets) {
        if (key[0] < '0' || key[0] > '9') {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                for (const char* own : {"route", "clock", "steps", "page"})
                    if (key == own)
                        return cli.Refuse("--set " + key + "=" + value + ": give --" + key + " " + value +
                                          ", an option of its own");
                std::string taken;
                for (const std::string& k : keys) taken += (taken.empty() ? "" : ", ") + k;
                const std::string what = page.empty() ? "the dialog " + name : "the page " + page;
                return cli.Refuse("--set " + key + "=" + value + ": " + what + " reads no key " + key +
                                  " (it takes " + taken + ", and N=V for setting N)");
            }
            session.settings[key] = value;
            continue;
        }
        const int number = std::stoi(key);
        const std::int32_t setting = static_cast<std::int32_t>(std::stoll(value));
        // Only what the program itself could store: the same check as velko-config --set.
        if (const std::string why = SettingValueRefusal(number, setting); !why.empty())
            return cli.Refuse("--set " + key + "=" + value + ": " + why);
        configChanges.emplace_back(number, setting);
    }
    if (!route.empty()) session.settings["route"] = route;
    if (!clock.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", clock[0], clock[1], clock[2]);
        session.settings["clock"] = text;
    }
    if (cli.Given("--steps")) session.settings["steps"] = std::to_string(steps);
    const std::string dialogName = entry->name;
    const bool routeDialog = dialogName == "routeinfo" || dialogName == "waypoints" ||
                             dialogName == "player" || dialogName == "highway";
    if (routeDialog && route.empty())
        return cli.Refuse("the dialog " + dialogName + " shows a route: give --route FILE");

    std::error_code ec;
    if (const int code = velko::CheckDeviceRootFolder("velko-dialog", cli.Given("--root"), root); code >= 0)
        return code;
    const fs::path givenRoot = root;
    root = fs::canonical(root, ec).string();
    // The dialogs save as the program's do (settings, points, routes, lists), from what they read
    // as they open: the run holds the root's one lock from the first read to the last write, and
    // refuses a root another program holds, as a second velko does, before it looks at any file
    // there (that program may be rewriting it).
    velko::RootHold hold;
    if (!hold.Take("velko-dialog", root, std::chrono::milliseconds(0))) return velko::kExitRootHeld;
    if (auto routeFile = session.settings.find("route"); routeFile != session.settings.end()) {
        std::string error;
        if (!DevicePathOfRoute(givenRoot, routeFile->second, error)) {
            std::fprintf(stderr, "velko-dialog: --route %s\n", error.c_str());
            return velko::kExitUsage;
        }
    }
    fs::create_directories(frames, ec);
    const std::string framesAbsolute = fs::absolute(frames, ec).string();
    DeviceRoot::SetRoot(root);
    // The route the dialog shows is read before it runs: a path that cannot be read as given is a
    // wrong command line, a file that holds no route is not of its kind.
    if (auto routeFile = session.settings.find("route"); routeFile != session.settings.end()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!InputFile::ReadAll(DeviceRoot::Resolve(Utf8ToUtf16(routeFile->second)),
                                velko::kMaxRouteFileBytes, bytes, error)) {
            std::fprintf(stderr, "velko-dialog: --route %s: %s\n", route.c_str(), error.c_str());
            return velko::kExitUsage;
        }
        if (CRoutePath path; !ReadSavedRoutePath(bytes.data(), bytes.size(), path)) {
            std::fprintf(stderr, "velko-dialog: %s\n", velko::NotARouteFileText(route).c_str());
            return velko::kExitFailed;
        }
    }

    // The start-up the program goes through for these lists: model, data folder, configuration.
    const DeviceModel model = DeviceModelOfRoot();
    navi::g_deviceType = static_cast<std::int16_t>(session.Int("device", model.type));
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-dialog", cli.Given("--root"), folder); code >= 0)
        return code;
    session.dataFolder = CString(folder.c_str());
    while (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);
    // The device as it was before the run: the settings' load may already change it (a damaged
    // settings file kept aside and the defaults saved in its place), and that is said as written
    // too.
    const std::map<std::string, FileState> before = Files(root);
    CNaviConfig* config = CNaviConfig::GetInstance();
    config->SetDeviceType(navi::g_deviceType);
    config->SetKeyLayout(model.keyLayout);
    config->Load(folder.c_str());
    SayDamagedSettings(*config);
    for (auto [index, value] : configChanges) config->SetValue(SettingId{index}, value);
    session.menuMode = config->GetInitialMenuCommand();

    session.recentFile = CRecentDestList::FilePath(navi::g_deviceType, *config);
    session.safePointFile = config->GetItemPath(u"안전운행지점", -1);
    session.switchedOffFile = config->GetItemPath(u"안전운행지점(지운것)", -1);
    CRecentDestList::Instance().LoadFrom(session.recentFile.GetString());
    CSafePointList::Added().LoadFrom(session.safePointFile.GetString());
    CSafePointList::Removed().SetMode(1);
    CSafePointList::Removed().LoadFrom(session.switchedOffFile.GetString());

    NaviRcBuilder builder;
    builder.SetDeviceType(navi::g_deviceType);
    session.builder = &builder;
    const int code = RunHosted(script, framesAbsolute, sdl, [&] {
        builder.OpenSkin(kSkinFolder);
        NaviMessageBox box;
        box.Initialize(&builder);
        session.messageBox = &box;
        const std::size_t sipCalls = ShellSipPreferenceCalls().size();
        // --set failwrites=N: the storage refuses the next N changes (a card gone bad), so a run can
        // show what a failed save, move or delete looks like.
        if (const int failing = session.Int("failwrites", 0); failing > 0) FilesFailNextOperations(failing);
        entry->run(session);
        FilesFailNextOperations(0);
        // The full-screen set-up held through the run: no input-panel call, the taskbar hidden.
        session.Print("sip.calls", static_cast<long long>(ShellSipPreferenceCalls().size() - sipCalls));
        HWND taskbar = FindWindowW(u"HHTaskbar", nullptr);
        session.Print("taskbar.hidden", taskbar && !IsWindowVisible(taskbar) ? 1 : 0);
        session.messageBox = nullptr;
        box.Destruct();
    });
    for (const std::string& line : session.lines) std::printf("%s\n", line.c_str());
    const std::map<std::string, FileState> after = Files(root);
    for (const auto& [path, state] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second.size == state.size && old->second.time == state.time) continue;
        std::printf("written=%s size=%ju\n", CePath(path).c_str(), state.size);
    }
    return code == 0 ? session.exitCode : code;
}
