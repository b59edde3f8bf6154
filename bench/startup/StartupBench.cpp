// The navigator's start on the sample device, headless, two ways:
// - BM_StartToFirstFrame, in the process: from InitInstance (device checks, the settings, the
//   document, the main screen, the drawing files, the route data, the map layers, the guidance
//   data, the workers) to the first composed frame. Each run is a whole program run under the
//   headless host whose script quits at once; only the start is timed. Target: 100 ms.
// - BM_ProcessStartToFirstFrame, the whole process: from the moment velko is started (spawned,
//   loading its libraries, reading its command line and script, looking up its font) to its first
//   frame written (a snapshot the script takes as its first step, a PNG of 240 x 320 pixels; the
//   time the program then takes to end is not counted), with the Korean font a start before it
//   found and remembered (0, as every start after the first) and with the font looked up through
//   fontconfig (1, the first start, or one with the remembered file gone).
//
// Memory, with the program (velko) run as a child process on a copy of the device, its peak
// resident memory as the counter peak_mib:
// - BM_ProgramPeakMemory: the start, the first frame and a wait, with the Korean font remembered
//   (0), with the built-in font (1) and with the Korean font looked up (2). Target: 16 MiB with the
//   Korean font remembered and with the built-in font: a run above it is an error of the benchmark.
//   The first start, which looks the font up, also holds what fontconfig reads (its configuration
//   and font lists) and is not held to it.
// - BM_DrivePeakMemory: a drive of 2 and of 120 minutes of simulated time (a route across the
//   sample's network at 60 km/h, synthesised by velko-gpssynth and driven again from its start
//   while the time lasts), fed into COM1 ten seconds of fixes at a time (a feed a fix would make
//   the script ten times longer). Memory that stays flat over the drive gives the two nearly the same
//   peak: the host holds its whole script, some 150 bytes a command, so the two-hour script
//   itself adds some 0.2 MiB (fed a fix a second it would add 2 MiB).
#include "app/shell/NaviApp.h"
#include "bench/startup/ChildRun.h"
#include "platform/files/DeviceRoot.h"
#include "platform/host/HeadlessHost.h"
#include "platform/window/WindowHost.h"
#include "tools/mkdevice/DeviceBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Device {
    Device() {
        root =
            (std::filesystem::temp_directory_path() / ("velko-bench-startup-" + std::to_string(::getpid())))
                .string();
        mkdev::DeviceOptions o;
        o.outDir = root + "/device";
        o.quiet = true;
        mkdev::BuildDevice(o);
        DeviceRoot::SetRoot(o.outDir);
        std::ofstream(root + "/quit.script") << "quit\n";
    }
    ~Device() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

Device& TheDevice() {
    static Device device;
    return device;
}

// Where the child programs keep the fonts they found (XDG_CACHE_HOME): a folder of the
// benchmark's own, where a start before has remembered them (as at every start after the first on
// a machine), or one emptied before each start (looked up, as at the first start).
enum class FontCache { kRemembered, kLookedUp };
void UseFontCache(const Device& device, FontCache cache) {
    const std::string folder = device.root + (cache == FontCache::kRemembered ? "/cache" : "/cache-empty");
    std::error_code ec;
    if (cache == FontCache::kLookedUp) std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    if (cache == FontCache::kRemembered && !std::filesystem::exists(folder + "/velko/font"))
        benchchild::Run({benchchild::Program("velko-gdidemo"), device.root + "/fonts.png"},
                        device.root + "/fonts.txt");
}

// The program with its start timed: InitInstance, then the main window's first paint composed.
class TimedApp : public CNaviApp {
public:
    BOOL InitInstance() override {
        const auto begin = std::chrono::steady_clock::now();
        started = CNaviApp::InitInstance();
        if (started) {
            WinDispatchPending();
            composed = WinComposeScreen();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return started;
    }
    BOOL started = FALSE;
    bool composed = false;
    double seconds = 0.0;
};

void BM_StartToFirstFrame(benchmark::State& state) {
    Device& device = TheDevice();
    for (auto _ : state) {
        TimedApp app;
        HostOptions options;
        options.script = device.root + "/quit.script";
        options.outDir = device.root + "/out";
        HeadlessHost host(options);
        std::string error;
        if (!host.Prepare(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int code = host.Run([] { return AfxWinMain(); });
        if (code != 0 || !app.started || !app.composed) {
            state.SkipWithError("the program did not start on the sample device");
            return;
        }
        state.SetIterationTime(app.seconds);
    }
}

// A fresh copy of the built device for one child run.
std::string CopyDevice(const Device& device, const std::string& name) {
    const std::string copy = device.root + "/" + name;
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::copy(device.root + "/device", copy, fs::copy_options::recursive, ec);
    return ec ? std::string() : copy;
}

// The whole process: velko spawned (not forked: the benchmark's own memory is not copied first)
// to its first frame written into DIR/frames, which is watched for it; then the run is let end.
// -1 when it did not get there, or ended with an error.
double ProcessStartToFirstFrame(const Device& device, const std::string& out) {
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out + "/frames");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 ||
        ::inotify_add_watch(watch, (out + "/frames").c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        if (watch >= 0) ::close(watch);
        return -1;
    }
    const std::string program = benchchild::Program("velko"), root = device.root + "/process",
                      script = device.root + "/first.script";
    std::vector<std::string> args = {program, "--root", root, "--headless",
                                     script,  "--out",  out,  "--no-audio"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto begin = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    double seconds = -1;
    if (spawned == 0) {
        // The frame's name as the snapshot's new file is renamed to it (or closed, written in place).
        alignas(inotify_event) char buffer[4096];
        pollfd wait{watch, POLLIN, 0};
        while (seconds < 0 && ::poll(&wait, 1, 30000) > 0) {
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, "first.png") == 0) {
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                    break;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
    }
    ::close(watch);
    return seconds;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    Device& device = TheDevice();
    const FontCache cache = state.range(0) == 0 ? FontCache::kRemembered : FontCache::kLookedUp;
    std::ofstream(device.root + "/first.script") << "snapshot first\nquit\n";
    const std::string out = device.root + "/process-out";
    UseFontCache(device, cache);
    // A start before the ones measured, on the copy they all run on.
    if (CopyDevice(device, "process").empty() || ProcessStartToFirstFrame(device, out) < 0) {
        state.SkipWithError("the program did not start on the sample device");
        return;
    }
    for (auto _ : state) {
        UseFontCache(device, cache);
        const double seconds = ProcessStartToFirstFrame(device, out);
        if (seconds < 0) {
            state.SkipWithError("the program did not write its first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(cache == FontCache::kRemembered ? "font remembered" : "font looked up");
}

// The program's peak with the Korean font remembered or the built-in font, in MiB.
constexpr double kPeakTargetMb = 16.0;

void BM_ProgramPeakMemory(benchmark::State& state) {
    Device& device = TheDevice();
    const bool builtin = state.range(0) == 1;
    const FontCache cache = state.range(0) == 2 ? FontCache::kLookedUp : FontCache::kRemembered;
    const std::string script = device.root + "/wait.script";
    std::ofstream(script) << "wait 500\nsnapshot first\nquit\n";
    const bool held = cache == FontCache::kRemembered;
    double highest = 0.0;
    for (auto _ : state) {
        UseFontCache(device, cache);
        const std::string root = CopyDevice(device, "memory");
        std::vector<std::string> argv = {
            benchchild::Program("velko"), "--root",    root, "--headless", script, "--out",
            device.root + "/memory-out",  "--no-audio"};
        if (builtin) argv.push_back("--builtin-font");
        const benchchild::Result r = benchchild::Run(argv, device.root + "/memory.txt");
        if (r.exitCode != 0) {
            state.SkipWithError("the program did not run on the sample device");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_mib"] = r.peakMb;
        highest = std::max(highest, r.peakMb);
    }
    if (held && highest > kPeakTargetMb) {
        state.SkipWithError(("peak " + std::to_string(highest) + " MiB, above the target of 16 MiB").c_str());
        return;
    }
    state.SetLabel(builtin                         ? "built-in font"
                   : cache == FontCache::kLookedUp ? "Korean font looked up"
                                                   : "Korean font");
}

// A receiver log of a drive across the device's network, one file per ten seconds of epochs
// (each epoch starting at its GGA sentence), for the given number of pieces: past its end the
// drive starts again.
std::vector<std::string> DrivePieces(const Device& device, int pieces) {
    const std::string root = CopyDevice(device, "drive-route");
    const std::vector<std::string> points =
        benchchild::RoutePoints(root + "/Storage Card/MapData/MRData/MRManage.bin");
    if (points.size() != 2) return {};
    const benchchild::Result route =
        benchchild::Run({benchchild::Program("velko-route"), "--root", root, "--net", "--from", points[0],
                         "--to", points[1], "--save", "benchdrive"},
                        device.root + "/route.txt");
    const std::string log = device.root + "/drive.nmea";
    const benchchild::Result synth = benchchild::Run({benchchild::Program("velko-gpssynth"), "--route",
                                                      root + "/Storage Card/VelkoData/benchdriveR.vkp",
                                                      "--speed", "60", "--seed", "1", "--out", log},
                                                     device.root + "/synth.txt");
    if (route.exitCode != 0 || synth.exitCode != 0) return {};
    std::ifstream in(log);
    std::vector<std::string> epochs;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$GPGGA", 0) == 0 || epochs.empty()) epochs.emplace_back();
        epochs.back() += line + "\n";
    }
    if (epochs.size() < 60) return {};
    std::vector<std::string> out;
    for (int m = 0; m < pieces; ++m) {
        std::string piece;
        for (std::size_t s = 0; s < 10; ++s)
            piece += epochs[(static_cast<std::size_t>(m) * 10 + s) % epochs.size()];
        out.push_back(device.root + "/piece-" + std::to_string(m) + ".nmea");
        std::ofstream(out.back(), std::ios::binary) << piece;
    }
    return out;
}

void BM_DrivePeakMemory(benchmark::State& state) {
    Device& device = TheDevice();
    const int minutes = static_cast<int>(state.range(0));
    UseFontCache(device, FontCache::kRemembered);
    const std::vector<std::string> pieces = DrivePieces(device, minutes * 6);
    if (pieces.empty()) {
        state.SkipWithError("no drive could be synthesised on the sample device");
        return;
    }
    const std::string script = device.root + "/drive.script";
    {
        std::ofstream s(script);
        // The start-up warning is closed with its button; then ten seconds of fixes at a time.
        s << "wait 500\ntap 144 249\nwait 200\n";
        for (const std::string& piece : pieces) s << "serial feed COM1 " << piece << "\nwait 10000\n";
        s << "snapshot end\nquit\n";
    }
    for (auto _ : state) {
        const std::string root = CopyDevice(device, "drive");
        const benchchild::Result r =
            benchchild::Run({benchchild::Program("velko"), "--root", root, "--headless", script, "--out",
                             device.root + "/drive-out", "--no-audio"},
                            device.root + "/drive.txt");
        if (r.exitCode != 0) {
            state.SkipWithError("the drive did not run to its end");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_mib"] = r.peakMb;
    }
    state.SetLabel(std::to_string(minutes) + " min drive");
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ProgramPeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DrivePeakMemory)
    ->Arg(2)
    ->Arg(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
