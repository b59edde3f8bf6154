// velko: the navigator, in a window or headless. Its options are declared in main.
// Exit codes (tools/common/CommandLine.h): the program's own (0 when it ended normally, or when
// another velko runs on the root and its window was brought forward; 1 when it could not start on
// the device), 2 a wrong command line (also no working copy, no display, an --out folder that
// cannot be made), 3 a script that did not run through, 4 a driving trail that could not be
// saved, 5 the device root held by another program (another velko, a velko-mkdevice building it, a
// tool writing into it), so that the script was not run (or, started by a person, no window of a
// velko holding it could be brought forward).
#include "app/shell/NaviApp.h"
#include "app/shell/WorkingDevice.h"
#include "app/traffic/BroadcastReceiver.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "platform/files/ProgramFolder.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HolderWindow.h"
#include "platform/host/SdlHost.h"
#include "platform/threads/InstanceName.h"
#include "platform/threads/Threads.h"
#include "tools/common/CommandLine.h"
#include "tools/common/UnfinishedBuild.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// Said on the way out: the program's own notice needs the window, which is gone by then.
bool TrailLost() {
    if (!navi::g_trailSaveFailed) return false;
    const int error = navi::g_trailSaveError;
    const std::string why = error == navi::kTrailInTheWay
                                ? "a damaged trail file stands at its name and could not be kept aside"
                            : error > 0 ? std::strerror(error)
                                        : "the reason is not known";
    std::fprintf(stderr,
                 "velko: the driving trail could not be saved (\\My Documents\\Velko\\locus.bin): %s\n",
                 why.c_str());
    return true;
}

// The broadcast stores closed without their save files written, said on the way out.
bool StoresLost() {
    const std::vector<std::string> unsaved = CReceiverStores::Unsaved();
    for (const std::string& why : unsaved) std::fprintf(stderr, "velko: %s\n", why.c_str());
    return !unsaved.empty();
}

// What was lost as the program ended, said; the run's code when nothing was (or it failed
// already), else the code of the loss: the trail's own, or a failed run for the stores.
int LossCode(int code) {
    const bool trail = TrailLost();
    const bool stores = StoresLost();
    if (code != 0) return code;
    if (trail) return velko::kExitTrailNotSaved;
    return stores ? velko::kExitFailed : code;
}

namespace {

// A path as a shell takes it: in single quotes when it holds anything but letters, digits and
// / . _ - + , : @ %.
std::string ShellWord(const std::string& path) {
    const bool plain =
        !path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._-+,:@%") == std::string::npos;
    if (plain) return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How a device comes to be at root, the working copy velko looked for. In a build folder
// (BUILD/CMakeCache.txt beside BUILD/bin) make run makes BUILD/device a working copy of the
// sample; anywhere else, as in an installed tree, the tree's own velko-mkdevice makes one.
std::string HowToMakeDevice(const std::string& root) {
    const std::string prefix = programfolder::Prefix();
    struct stat st {};
    if (!prefix.empty() && root == prefix + "/device" &&
        ::stat((prefix + "/CMakeCache.txt").c_str(), &st) == 0)
        return "make run makes a working copy of the sample there";
    const std::string tool = prefix.empty() ? std::string("velko-mkdevice") : prefix + "/bin/velko-mkdevice";
    return ShellWord(tool) + " --out " + ShellWord(root) + " makes one there";
}

// Whoever holds the root's one lock: another velko, a velko-mkdevice building the device, or a
// tool writing into it (tools/common/RootHold.h).
std::string HeldRootWords(const std::string& root) {
    return "another velko runs on " + root +
           " (or a velko-mkdevice builds it, or a tool writes into it); quit that velko, or start again "
           "once the other program is done";
}

// A start that stopped is said on standard error too: the program's own box is gone with its
// window (and a headless run shows none).
void StartFailed(const CNaviApp& app, const std::string& root, int code) {
    if (code == CNaviApp::kStartFailed && !app.StartFailure().empty())
        std::fprintf(stderr, "velko: cannot start on %s: %s\n", root.c_str(), app.StartFailure().c_str());
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko",
        "[--root DIR] [--headless SCRIPT --out DIR | --script SCRIPT] [--out DIR] [--scale N]\n"
        "  [--no-audio] [--builtin-font]",
        "The navigator, in a window (SDL) or headless, run by a script.");
    std::string root, headless, out, script;
    int scale = 2;
    bool noAudio = false, builtinFont = false;
    cli.Root(root, velko::CommandLine::RootMissing::kOptional)
        .Default("$VELKO_ROOT, else the working copy device beside the program's bin folder");
    cli.Option(
        "--headless", headless, velko::Text("SCRIPT"),
        "runs the script without a window, in simulated time: frames, sounds.log, msgbox.log and host.log "
        "go to --out DIR");
    cli.Option(
        "--script", script, velko::Text("SCRIPT"),
        "runs the script in the window; its frames and logs go to --out DIR, else to the current folder");
    cli.Option("--out", out, velko::Text("DIR"),
               "where a script's frames and logs go; in the window run by a person, DIR/msgbox.log lists the "
               "message boxes shown and their answers");
    cli.Option("--scale", scale, velko::Whole("N", 1, 8), "the window's pixels per screen pixel")
        .Default("2");
    cli.Flag("--no-audio", noAudio, "no sound device: runs silent");
    cli.Flag("--builtin-font", builtinFont,
             "the small built-in fixed font (no Hangul) in place of the Korean font");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    const bool audio = !noAudio;
    if (!headless.empty() && !script.empty())
        return cli.Refuse("give --headless SCRIPT or --script SCRIPT, not both");
    if (!headless.empty() && out.empty())
        return cli.Refuse("--headless SCRIPT needs --out DIR for its frames and logs");
    if (root.empty()) {
        // The user's working copy: the program writes the user's files (points, settings, trail,
        // registry) into its device, and the sample the build makes must stay as it was built.
        root = WorkingDeviceRoot();
        struct stat st {};
        if (::stat((root + "/device.ini").c_str(), &st) != 0) {
            std::fprintf(stderr, "velko: no device in %s (%s); give --root DIR or set VELKO_ROOT\n",
                         root.c_str(), HowToMakeDevice(root).c_str());
            return velko::kExitUsage;
        }
        // A root given is looked at as the command line is read; the working copy here.
        if (const int code = velko::RefuseUnfinishedBuild("velko", root); code >= 0) return code;
    } else if (const std::string why = DeviceRootNotAFolder(root); !why.empty()) {
        // A root named that is no folder at all is a path that cannot be used as given (a folder
        // without map data is the device's own matter: the program says it in its stop message).
        // Only where nothing stands, in a folder, can velko-mkdevice make one.
        struct stat st {};
        if (::stat(root.c_str(), &st) != 0 && errno == ENOENT)
            std::fprintf(stderr, "velko: --root %s: no such folder (%s)\n", root.c_str(),
                         HowToMakeDevice(root).c_str());
        else
            std::fprintf(stderr, "velko: --root %s: %s\n", root.c_str(), why.c_str());
        return velko::kExitUsage;
    }
    DeviceRoot::SetRoot(root);
    if (builtinFont) GdiUseBuiltinFont(true);

    CNaviApp app;
    std::string error;
    if (!headless.empty()) {
        HostOptions options;
        options.script = headless;
        options.outDir = out;
        HeadlessHost host(options);
        if (!host.Prepare(&error)) {
            std::fprintf(stderr, "velko: %s\n", error.c_str());
            return velko::kExitUsage;
        }
        int code = host.Run([] { return AfxWinMain(); });
        if (host.Failed()) {
            std::fprintf(stderr, "velko: %s\n", host.Failure().c_str());
            code = velko::kExitScriptFailed;
        }
        StartFailed(app, root, code);
        if (const int lost = LossCode(code); lost != code) return lost;
        // A script that did not run is no success: the caller's frames and logs are not there.
        if (app.FoundAnotherInstance()) {
            std::fprintf(stderr, "velko: %s: the script was not run\n", HeldRootWords(root).c_str());
            return velko::kExitRootHeld;
        }
        return code;
    }
    // The device root is one velko's: before a window of its own is made, a second start finds the
    // running one's window and brings it forward, and ends.
    HANDLE instance = CreateMutexW(nullptr, TRUE, kVelkoInstanceName);
    if (instance && GetLastError() == ERROR_ALREADY_EXISTS) {
        ReleaseMutex(instance);
        CloseHandle(instance);
        if (!script.empty()) {
            std::fprintf(stderr, "velko: %s: the script was not run\n", HeldRootWords(root).c_str());
            return velko::kExitRootHeld;
        }
        std::string why;
        if (holderwindow::BringForward(root, &why)) {
            std::fprintf(stderr, "velko: another velko runs on %s: its window was brought forward\n",
                         root.c_str());
            return velko::kExitDone;
        }
        std::fprintf(stderr, "velko: %s: no window of it could be brought forward (%s)\n",
                     HeldRootWords(root).c_str(), why.c_str());
        return velko::kExitRootHeld;
    }
    app.AdoptInstanceMutex(instance);
    SdlHostOptions options;
    options.scale = scale;
    options.audio = audio;
    options.script = script;
    if (!out.empty()) options.outDir = out;
    if (script.empty()) options.logDir = out;
    SdlHost host(options);
    if (!host.Open(&error)) {
        std::fprintf(stderr, "velko: %s\n", error.c_str());
        if (error.rfind("no display", 0) == 0)
            std::fprintf(stderr,
                         "velko: without a display run it headless: velko --headless SCRIPT --out DIR\n");
        return velko::kExitUsage;
    }
    int code = host.Run([] { return AfxWinMain(); });
    if (!host.Failure().empty()) {
        std::fprintf(stderr, "velko: %s\n", host.Failure().c_str());
        code = velko::kExitScriptFailed;
    }
    StartFailed(app, root, code);
    return LossCode(code);
}
