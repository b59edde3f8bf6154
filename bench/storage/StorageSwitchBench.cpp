// The switch of the storage location with the memory's folder full of saved routes, to the card's
// folder, against what the same files cost moved the plainest way:
// - BM_StorageSwitch: ChangeStorageLocation as the settings page calls it (the plan and its record
//   written once, the moves, the flushes, the settings written in the card's folder, the record and
//   the memory's folder removed), 1,000 routes, the card's folder on the same disk. Target: within
//   10 times BM_MoveThenSync.
// - BM_MoveThenSync: what `mv` and one `sync` do there: a rename of each file into the other
//   folder, then one sync of every file system.
// - BM_StorageSwitchAcross: the same switch with the card's folder on another file system, as the
//   handheld's memory and card are (a folder in /dev/shm, a memory file system, beside the disk, or
//   one mounted for the run where /dev/shm lies on the disk and the process runs as root; where
//   there is neither the row says so and fails), at 2,000 and 8,000 routes. Its time
//   per file (per_file) must not grow with the count: the 8,000 routes' row fails when its time
//   per file is over 1.5 times the 2,000 routes' (a switch that lists the target folder for each
//   file grows with the square of the count).
// - BM_MoveThenSyncAcross: `mv` across the two file systems (each file copied, then removed) and
//   one `sync`, at the same counts.
// Each run starts from the same routes of 4 KiB (made while the clock is stopped).
#include "app/shell/StorageLocation.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"

#include <benchmark/benchmark.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRoutes = 1000;
constexpr std::size_t kRouteBytes = 4096;
// The counts of the switch across file systems, and how much its time per file may grow from the
// first to the second.
constexpr int kFewAcross = 2000;
constexpr int kManyAcross = 8000;
constexpr double kMostGrowth = 1.5;

// A folder on another file system than the folder at `beside`: in /dev/shm (a memory file system)
// where that is another, else a memory file system mounted for the run where the process may mount
// one (root). mounted says whether it must be unmounted; empty when there is none.
std::string FolderElsewhere(const std::string& beside, bool& mounted) {
    mounted = false;
    struct stat disk {};
    if (::stat(beside.c_str(), &disk) != 0) return std::string();
    const auto elsewhere = [&](const std::string& folder) {
        struct stat st {};
        return ::stat(folder.c_str(), &st) == 0 && st.st_dev != disk.st_dev;
    };
    std::string shm = "/dev/shm/velko-bench-card-XXXXXX";
    if (::mkdtemp(shm.data())) {
        if (elsewhere(shm)) return shm;
        ::rmdir(shm.c_str());
    }
    std::string own = (fs::temp_directory_path() / "velko-bench-tmpfs-XXXXXX").string();
    if (::geteuid() != 0 || !::mkdtemp(own.data())) return std::string();
    if (::mount("tmpfs", own.c_str(), "tmpfs", 0, "size=512m") != 0 || !elsewhere(own)) {
        ::rmdir(own.c_str());
        return std::string();
    }
    mounted = true;
    return own;
}

struct Device {
    // across: the card's folder on another file system (IsAcross() says whether one was found).
    explicit Device(bool across = false) {
        root = (fs::temp_directory_path() / ("velko-bench-storage-" + std::to_string(::getpid()))).string();
        fs::create_directories(root + "/Storage Card/MapData");
        fs::create_directories(root + "/My Documents");
        if (across) {
            elsewhere = FolderElsewhere(root, mounted);
            if (!elsewhere.empty()) {
                fs::create_directories(elsewhere + "/VelkoData");
                fs::create_directory_symlink(elsewhere + "/VelkoData", root + "/Storage Card/VelkoData");
            }
        }
        DeviceRoot::SetRoot(root);
    }
    ~Device() {
        std::error_code ec;
        fs::remove_all(root, ec);
        if (elsewhere.empty()) return;
        if (mounted) {
            ::umount(elsewhere.c_str());
            ::rmdir(elsewhere.c_str());
        } else {
            fs::remove_all(elsewhere, ec);
        }
    }
    bool IsAcross() const { return !elsewhere.empty(); }
    std::string Memory() const { return root + "/My Documents/VelkoData"; }
    // The card's folder as the disk holds it (through the link when it lies elsewhere).
    std::string Card() const {
        return elsewhere.empty() ? root + "/Storage Card/VelkoData" : elsewhere + "/VelkoData";
    }
    // The memory's folder with the routes and the settings that name it; the card's folder empty.
    void Fill(int routes) const {
        std::error_code ec;
        fs::remove_all(Memory(), ec);
        if (elsewhere.empty()) {
            fs::remove_all(Card(), ec);
        } else {
            for (const auto& entry : fs::directory_iterator(Card())) fs::remove_all(entry.path(), ec);
        }
        fs::create_directories(Memory());
        const std::string bytes(kRouteBytes, 'r');
        for (int i = 0; i < routes; ++i) {
            std::ofstream out(Memory() + "/경로" + std::to_string(i) + "R.vkp", std::ios::binary);
            out << bytes << i;
        }
        CNaviConfig::DestroyInstance();
        CNaviConfig* config = CNaviConfig::GetInstance();
        config->Load(u"Storage Card\\MapData");
        config->SetValue(SettingId::CurrentStorage, 0);
        config->SaveSettings(0);
    }
    std::string root;
    std::string elsewhere;
    bool mounted = false;
};

// Seconds per file, as the counters show it.
benchmark::Counter PerFile(int files) {
    return benchmark::Counter(files,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StorageSwitch(benchmark::State& state) {
    Device device;
    for (auto _ : state) {
        state.PauseTiming();
        device.Fill(kRoutes);
        CNaviConfig* config = CNaviConfig::GetInstance();
        config->SetValue(SettingId::CurrentStorage, 1);
        state.ResumeTiming();
        if (!ChangeStorageLocation(0)) state.SkipWithError("the switch failed");
    }
    state.counters["files"] = kRoutes;
    CNaviConfig::DestroyInstance();
}
BENCHMARK(BM_StorageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MoveThenSync(benchmark::State& state) {
    Device device;
    for (auto _ : state) {
        state.PauseTiming();
        device.Fill(kRoutes);
        state.ResumeTiming();
        fs::create_directories(device.Card());
        for (const auto& entry : fs::directory_iterator(device.Memory()))
            fs::rename(entry.path(), device.Card() + "/" + entry.path().filename().string());
        ::sync();
    }
    state.counters["files"] = kRoutes;
    CNaviConfig::DestroyInstance();
}
BENCHMARK(BM_MoveThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The time per file of the switch across file systems, by count, as measured.
std::map<int, double>& AcrossPerFile() {
    static std::map<int, double> measured;
    return measured;
}

void BM_StorageSwitchAcross(benchmark::State& state) {
    const int routes = static_cast<int>(state.range(0));
    Device device(true);
    if (!device.IsAcross()) {
        state.SkipWithError(
            "no other file system beside the disk (/dev/shm lies on it, and a memory file "
            "system can be mounted only as root): the switch across file systems is not measured");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        device.Fill(routes);
        CNaviConfig* config = CNaviConfig::GetInstance();
        config->SetValue(SettingId::CurrentStorage, 1);
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        const bool done = ChangeStorageLocation(0);
        state.PauseTiming();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        if (!done) state.SkipWithError("the switch failed");
    }
    state.counters["files"] = routes;
    state.counters["per_file"] = PerFile(routes);
    CNaviConfig::DestroyInstance();
    const double perFile = seconds / static_cast<double>(state.iterations()) / routes;
    AcrossPerFile()[routes] = perFile;
    const auto few = AcrossPerFile().find(kFewAcross);
    if (routes == kManyAcross && few != AcrossPerFile().end() && perFile > kMostGrowth * few->second) {
        char why[200];
        std::snprintf(why, sizeof why, "the time per file grew from %.1f us at %d files to %.1f us at %d",
                      few->second * 1e6, kFewAcross, perFile * 1e6, kManyAcross);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_StorageSwitchAcross)
    ->Arg(kFewAcross)
    ->Arg(kManyAcross)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_MoveThenSyncAcross(benchmark::State& state) {
    const int routes = static_cast<int>(state.range(0));
    Device device(true);
    if (!device.IsAcross()) {
        state.SkipWithError(
            "no other file system beside the disk (/dev/shm lies on it, and a memory file "
            "system can be mounted only as root): the move across file systems is not measured");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        device.Fill(routes);
        state.ResumeTiming();
        for (const auto& entry : fs::directory_iterator(device.Memory())) {
            fs::copy_file(entry.path(), device.Card() + "/" + entry.path().filename().string());
            fs::remove(entry.path());
        }
        ::sync();
    }
    state.counters["files"] = routes;
    state.counters["per_file"] = PerFile(routes);
    CNaviConfig::DestroyInstance();
}
BENCHMARK(BM_MoveThenSyncAcross)
    ->Arg(kFewAcross)
    ->Arg(kManyAcross)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
