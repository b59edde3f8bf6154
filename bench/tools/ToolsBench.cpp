// The tools as whole processes on the sample device (built here by the device builder), each run
// as a child process:
// - BM_RouteProcess: velko-route planning a route across the network (a quarter and three
//   quarters of the way along the diagonal of its maps), from exec to exit; the counters give the
//   search's own time (search_ms, as the tool prints it) and the peak resident memory (peak_mib).
//   What is left of the time beside the search is the tool's fixed start-up work.
// - BM_GpsMatchMemory: velko-gpsmatch over a receiver log of a drive along that route, repeated
//   1, 10 and 100 times: peak_mib stays flat as the log grows (log_mib) when the log is streamed.
#include "bench/startup/ChildRun.h"
#include "tools/mkdevice/DeviceBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Device {
    Device() {
        root = (std::filesystem::temp_directory_path() / ("velko-bench-tools-" + std::to_string(::getpid())))
                   .string();
        mkdev::DeviceOptions o;
        o.outDir = root + "/device";
        o.quiet = true;
        mkdev::BuildDevice(o);
        points = benchchild::RoutePoints(o.outDir + "/Storage Card/MapData/MRData/MRManage.bin");
    }
    ~Device() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    std::vector<std::string> points;
};

Device& TheDevice() {
    static Device device;
    return device;
}

void BM_RouteProcess(benchmark::State& state) {
    Device& d = TheDevice();
    if (d.points.size() != 2) {
        state.SkipWithError("the sample device has no network");
        return;
    }
    double searchMs = 0.0;
    for (auto _ : state) {
        const benchchild::Result r =
            benchchild::Run({benchchild::Program("velko-route"), "--root", d.root + "/device", "--net",
                             "--from", d.points[0], "--to", d.points[1]},
                            d.root + "/route.txt");
        if (r.exitCode != 0) {
            state.SkipWithError("velko-route found no route on the sample device");
            return;
        }
        state.SetIterationTime(r.seconds);
        searchMs += benchchild::Value(r.out, "search_ms", 0.0);
        state.counters["peak_mib"] = r.peakMb;
        state.counters["length_m"] = benchchild::Value(r.out, "length");
    }
    state.counters["search_ms"] = searchMs / static_cast<double>(state.iterations());
}

// The receiver log of a drive along the benchmark's route, at 60 km/h; empty when it cannot be made.
std::string DriveLog(Device& d) {
    const std::string log = d.root + "/drive.nmea";
    if (std::filesystem::exists(log)) return log;
    const benchchild::Result route =
        benchchild::Run({benchchild::Program("velko-route"), "--root", d.root + "/device", "--net", "--from",
                         d.points[0], "--to", d.points[1], "--save", "benchtools"},
                        d.root + "/save.txt");
    const benchchild::Result synth =
        benchchild::Run({benchchild::Program("velko-gpssynth"), "--route",
                         d.root + "/device/Storage Card/VelkoData/benchtoolsR.vkp", "--speed", "60", "--seed",
                         "1", "--out", log},
                        d.root + "/synth.txt");
    return route.exitCode == 0 && synth.exitCode == 0 ? log : std::string();
}

void BM_GpsMatchMemory(benchmark::State& state) {
    Device& d = TheDevice();
    const std::string one = d.points.size() == 2 ? DriveLog(d) : std::string();
    if (one.empty()) {
        state.SkipWithError("no drive could be synthesised on the sample device");
        return;
    }
    const int copies = static_cast<int>(state.range(0));
    const std::string log = d.root + "/drive-x" + std::to_string(copies) + ".nmea";
    {
        std::ifstream in(one, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(log, std::ios::binary);
        for (int k = 0; k < copies; ++k) out << text;
    }
    for (auto _ : state) {
        const benchchild::Result r =
            benchchild::Run({benchchild::Program("velko-gpsmatch"), "--root", d.root + "/device", log},
                            d.root + "/match.txt");
        if (r.exitCode != 0) {
            state.SkipWithError("velko-gpsmatch failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_mib"] = r.peakMb;
    }
    state.counters["log_mib"] = static_cast<double>(std::filesystem::file_size(log)) / (1024.0 * 1024.0);
    std::filesystem::remove(log);
}

} // namespace

BENCHMARK(BM_RouteProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_GpsMatchMemory)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
