// The switch of the storage location with 1,000 saved routes in the memory's folder, to the card's
// folder on the same disk, against what the same files cost moved the plainest way:
// - BM_StorageSwitch: ChangeStorageLocation as the settings page calls it (the plan and its record
//   written once, the moves, the flushes, the settings written in the card's folder, the record and
//   the memory's folder removed). Target: within 10 times BM_MoveThenSync.
// - BM_MoveThenSync: what `mv` and one `sync` do: a rename of each file into the other folder, then
//   one sync of every file system.
// Each run starts from the same 1,000 files of 4 KiB (made while the clock is stopped).
#include "app/shell/StorageLocation.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRoutes = 1000;
constexpr std::size_t kRouteBytes = 4096;

struct Device {
    Device() {
        root = (fs::temp_directory_path() / ("velko-bench-storage-" + std::to_string(::getpid()))).string();
        fs::create_directories(root + "/Storage Card/MapData");
        fs::create_directories(root + "/My Documents");
        DeviceRoot::SetRoot(root);
    }
    ~Device() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Memory() const { return root + "/My Documents/VelkoData"; }
    std::string Card() const { return root + "/Storage Card/VelkoData"; }
    // The memory's folder with the routes and the settings that name it; no card folder.
    void Fill() const {
        std::error_code ec;
        fs::remove_all(Memory(), ec);
        fs::remove_all(Card(), ec);
        fs::create_directories(Memory());
        const std::string bytes(kRouteBytes, 'r');
        for (int i = 0; i < kRoutes; ++i) {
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
};

void BM_StorageSwitch(benchmark::State& state) {
    Device device;
    for (auto _ : state) {
        state.PauseTiming();
        device.Fill();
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
        device.Fill();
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

} // namespace

BENCHMARK_MAIN();
