// velko: the navigator.
//   velko [--root DIR] [--headless SCRIPT --out DIR | --script SCRIPT] [--scale N] [--no-audio]
//   [--builtin-font]
// --root     the device root (default: $VELKO_ROOT, else the working copy PREFIX/device)
// --headless runs the script without a window and writes OUT/frames/, sounds.log, msgbox.log, host.log
// --script   runs the script in the SDL window (presenting every step); its frames and logs go to
//            --out DIR when given, else to the current folder
// --out      in the window run by a person: DIR/msgbox.log lists the message boxes shown and
//            their answers as they happen
// --scale    the SDL window's pixels per screen pixel (default 2)
// --no-audio no SDL audio device
// --builtin-font  the small fixed font instead of the Korean system font (pixel-stable frames)
// Exit code: the program's (0 when it ended normally or another instance runs on the root), 2 on
// bad usage, 3 when a script failed.
#include "app/shell/NaviApp.h"
#include "app/shell/WorkingDevice.h"
#include "platform/files/DeviceRoot.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "tools/common/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: velko [--root DIR] [--headless SCRIPT --out DIR | --script SCRIPT] [--out DIR] [--scale N]\n"
        "             [--no-audio] [--builtin-font]\n");
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

bool ToScale(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 8) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// The exit of a scripted run that found another velko on its device root.
constexpr int kAnotherInstance = 3;
// The exit of a run whose driving trail could not be saved as it ended (a full storage).
constexpr int kTrailNotSaved = 4;

// Said on the way out: the program's own notice needs the window, which is gone by then.
bool TrailLost() {
    if (!navi::g_trailSaveFailed) return false;
    std::fprintf(stderr, "velko: the driving trail could not be saved (\\My Documents\\Velko\\locus.bin)\n");
    return true;
}

int main(int argc, char** argv) {
    if (const int done = velko::PrepareCommandLine(
            argc, argv,
            {"velko", "--root= --headless= --out= --script= --scale= --no-audio --builtin-font", PrintUsage});
        done >= 0)
        return done;
    std::string root, headless, out, script;
    int scale = 2;
    bool audio = true, builtinFont = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--no-audio")
            audio = false;
        else if (a == "--builtin-font")
            builtinFont = true;
        else if (!v)
            return Usage();
        else if (a == "--root")
            root = argv[++i];
        else if (a == "--headless")
            headless = argv[++i];
        else if (a == "--out")
            out = argv[++i];
        else if (a == "--script")
            script = argv[++i];
        else if (a == "--scale") {
            if (!ToScale(argv[++i], scale)) return Usage();
        } else
            return Usage();
    }
    if (!headless.empty() && !script.empty()) return Usage();
    if (!headless.empty() && out.empty()) return Usage();
    if (root.empty()) {
        // The user's working copy: the program writes the user's files (points, settings, trail,
        // registry) into its device, and the sample the build makes must stay as it was built.
        root = WorkingDeviceRoot();
        struct stat st {};
        if (::stat((root + "/device.ini").c_str(), &st) != 0) {
            std::fprintf(stderr,
                         "velko: no device in %s (make run makes a working copy of the sample there); give "
                         "--root DIR or set VELKO_ROOT\n",
                         root.c_str());
            return 2;
        }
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
            return 2;
        }
        const int code = host.Run([] { return AfxWinMain(); });
        if (host.Failed()) std::fprintf(stderr, "velko: %s\n", host.Failure().c_str());
        if (TrailLost()) return code == 0 ? kTrailNotSaved : code;
        // A script that did not run is no success: the caller's frames and logs are not there.
        if (app.FoundAnotherInstance()) {
            std::fprintf(stderr, "velko: another velko runs on %s: the script was not run\n", root.c_str());
            return kAnotherInstance;
        }
        return code;
    }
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
        return 2;
    }
    const int code = host.Run([] { return AfxWinMain(); });
    if (!host.Failure().empty()) std::fprintf(stderr, "velko: %s\n", host.Failure().c_str());
    if (TrailLost()) return code == 0 ? kTrailNotSaved : code;
    // The window of the running one was brought forward; with a script, that script did not run.
    if (app.FoundAnotherInstance()) {
        std::fprintf(stderr, "velko: another velko runs on %s%s\n", root.c_str(),
                     script.empty() ? ": its window was brought forward" : ": the script was not run");
        if (!script.empty()) return kAnotherInstance;
    }
    return code;
}
