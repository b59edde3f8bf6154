// velko-gpsreader: runs the GPS reader on real ports for a while, as the program does, with the
// map matcher as the per-fix work, and prints what the loop reports.
//   velko-gpsreader [--root DIR] [--com N=PATH]... [--mode 1|2|3] [--port COMn:] [--baud B]
//                   [--seconds S] [--route FILE] [--scan]
// The receiver mode, the GPS port and its speed are the device's own (its settings, as the
// program reads them: gps_port, gps_speed, broadcast_receiver and separate_gps, whose defaults the
// device's model chooses) unless --mode, --port and --baud name others; the port is named as
// every tool names one (COMn:), its speed in baud. Prints state=, link=, "fix <record> quality=",
// "reset port=", "traffic bytes= ring=", and with --scan the port scan's "found= unit= both=
// port=COMn: baud=" after the first second. With --route (a route saved by velko-route) the
// matcher follows the route, each fix is also guided ("guide item= next= d1= code= wp= remain=")
// and the voice loop plays the prompts, printed as "prompt t= kind= clips= text=".
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "platform/serial/Serial.h"
#include "position/MatchedPosSource.h"
#include "position/PositionWorkers.h"
#include "tools/gpsdecode/LogDecoder.h"
#include "tools/gpsmatch/GuideRun.h"
#include "tools/gpsmatch/RouteFile.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/StandardOutput.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The line speeds the reader sets a GPS port to, by their speed code (setting gps_speed).
constexpr unsigned kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600};

class ToolShell : public IPositionShell {
public:
    // The device's settings, as the program reads them as it starts (read only): the receiver mode,
    // the GPS port and its speed, and the reader's other settings (the datum shift).
    CNaviConfig settings;
    // The receiver mode, the GPS port (its COM number - 1, as setting gps_port holds it) and its
    // speed code, the device's own unless the command line names others.
    int mode = 2;
    int port = 0;
    int speed = 1;
    // Set by the reader thread when the road network could not be loaded.
    std::atomic<bool> networkFailed{false};
    // Set once the GPS port has been opened.
    std::atomic<bool> portOpened{false};

    int Setting(SettingId id) override {
        if (id == SettingId::GpsPort) return port;
        if (id == SettingId::GpsSpeed) return speed;
        return settings.GetValue(id);
    }
    int ReceiverMode() override { return mode; }
    std::u16string GpsPortName() override { return u"COM" + Utf8ToUtf16(std::to_string(port + 1)) + u":"; }
    std::uint32_t GpsBaudRate() override { return speed >= 0 && speed <= 5 ? kBauds[speed] : 4800; }
    bool UsesHighSpeedPort() override { return port >= 3 && port <= 5 && speed == 5; }
    const char16_t* DataFolder() override { return m_folder.c_str(); }
    bool OpenNetwork() override {
        std::string error;
        if (!FindMapDataFolder(m_folder, error)) {
            Print("warning=%s\n", error.c_str());
            networkFailed = true;
            return false;
        }
        if (m_engine.OpenNetwork(m_folder.c_str())) return true;
        networkFailed = true;
        return false;
    }
    void OnGpsFix(const GpsPosRecord& fix) override {
        MatchResult result;
        m_engine.Match(fix, result);
        char line[CLogDecoder::kMaxLine];
        std::size_t n = CLogDecoder::FormatRecord(fix, line);
        if (n > 0 && line[n - 1] == '\n') --n;
        std::lock_guard lock(m_print);
        std::printf("fix %.*s quality=%d\n", static_cast<int>(n), line, m_engine.GetFixQuality(fix));
        if (m_guide) m_guide->Fix(fix, result);
        velko::FlushStandardOutput();
    }
    // Follows the saved route: the matcher prefers its links and each fix is guided. Returns the
    // exit code on failure, 0 when the route is set.
    int FollowRoute(const std::string& path) {
        std::string error;
        int code = 0;
        m_route = LoadRouteFile(path, error, code);
        if (m_route) code = FindMapDataFolder(m_folder, error) ? 0 : 2;
        if (m_route && code == 0) {
            m_guide = GuideRun::Open(m_folder, path, "", true, error);
            if (!m_guide) code = 1;
        }
        if (code != 0) {
            std::fprintf(stderr, "velko-gpsreader: %s\n", error.c_str());
            return code;
        }
        m_engine.SetRoutePath(m_route.get());
        return 0;
    }
    void PrintSounds() {
        if (!m_guide) return;
        std::lock_guard lock(m_print);
        m_guide->PrintSounds();
        velko::FlushStandardOutput();
    }
    int FixQuality(const GpsPosRecord& fix) override { return m_engine.GetFixQuality(fix); }
    int FixInterval() override { return m_engine.GetFixInterval(); }
    void SetGpsState(int state) override {
        if (state != m_state) Print("state=%d\n", state);
        m_state = state;
    }
    void SyncGpsClock(const GpsPosRecord&) override {}
    void SetStatusText(const char16_t* text) override { Print("status=%s\n", Utf16ToUtf8(text).c_str()); }
    void SetEventText(const char16_t* text) override { Print("event=%s\n", Utf16ToUtf8(text).c_str()); }
    bool IsFollowing() override { return true; }
    bool IsSimulating() override { return false; }
    void SetLinkState(int state) override {
        if (state != m_link) Print("link=%d\n", state);
        if (state >= 1) portOpened = true;
        m_link = state;
    }
    void SetUnitMode(bool) override {}
    void FeedGpsDialog(const GpsSatRecord&, const GpsPosRecord&) override {}
    void UpdateLogPanelMemory() override {}
    void OnLinkReset(const char16_t* name) override { Print("reset port=%s\n", Utf16ToUtf8(name).c_str()); }
    void OpenBroadcastStores() override {}
    void CloseBroadcastStores() override {}
    void SetBroadcastConnected(int) override {}
    void SetBroadcastGpsScore(int) override {}
    bool LoggingWanted() override { return false; }
    bool StartLog() override { return false; }
    void StopLog() override {}
    void AppendLog(const char*, int) override {}
    void KeepAwake() override {}
    bool IsGuiding() override { return m_guide != nullptr; }
    void ProcessVoice() override {
        if (m_guide) m_guide->ProcessVoice();
    }
    RerouteWatchState RerouteState() override { return {}; }
    void SetRerouteCountdown(int) override {}
    void RerouteWorker() override {}
    void PlayMessage(int) override {}
    void StartRerouteThread() override {}
    RouteMonitorState MonitorState() override { return {}; }
    bool TakeNewMatchedFix() override { return false; }
    void SetOffRoute(bool) override {}
    bool IsOffRoute() override { return false; }
    void UpdateHighwayPanel() override {}
    void FollowVehicle() override {}
    void MoveMapTo(std::int32_t, std::int32_t, int) override {}
    void SetHeadingSector(int) override {}
    void StopAutoReturn() override {}
    void RedrawMap() override {}
    void RestoreBrowserSetting() override {}
    void SetDeviceActive(int) override {}
    void SaveTrail() override {}
    void ReleaseRouteManager() override {}
    void DestroyBroadcastSingletons() override {}

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        std::lock_guard lock(m_print);
        va_list args;
        va_start(args, format);
        std::vfprintf(stdout, format, args);
        va_end(args);
        velko::FlushStandardOutput();
    }

private:
    std::mutex m_print;
    CMatchedPosSource m_engine;
    std::unique_ptr<CRouteLinkQuery> m_route;
    std::unique_ptr<GuideRun> m_guide;
    std::u16string m_folder = u"\\MapData";
    int m_state = -2;
    int m_link = -2;
};

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-gpsreader",
        "[--root DIR] [--com N=PATH]... [--mode 1|2|3] [--port COMn:] [--baud B] [--seconds S]\n"
        "  [--route FILE] [--scan]",
        "Runs the GPS reader on real ports (or pseudo-terminals) for a while, as the program "
        "does, and prints the port it listens on, its states, fixes (degrees) and link resets.");
    ToolShell shell;
    std::string root, routePath, portName;
    int seconds = 10;
    unsigned baud = 0;
    bool scan = false;
    std::vector<velko::ComDevice> devices;
    std::vector<std::pair<std::string, unsigned>> bauds;
    for (unsigned b : kBauds) bauds.emplace_back(std::to_string(b), b);
    cli.Root(root, velko::CommandLine::RootMissing::kEnvironment);
    cli.Repeated("--com", devices, velko::ComPort(),
                 "the device of port COMN (a serial device or pseudo-terminal)");
    cli.Option(
           "--mode", shell.mode, velko::Whole("1|2|3", 1, 3),
           "how the receiver is attached: 1 the receiver unit alone on COM1, 2 a GPS receiver giving NMEA "
           "on the GPS port, 3 both (fixes from the GPS port, the broadcast from the unit)")
        .Default("the device's: settings broadcast_receiver and separate_gps, 2 on the sample device");
    cli.Option("--port", portName, velko::ComPortName(), "the GPS port")
        .Default("the device's: setting gps_port, COM1 on the sample device");
    cli.Option("--baud", baud, velko::Choice<unsigned>("B", bauds), "the GPS port's speed in baud")
        .Default("the device's: setting gps_speed, 4800 on the sample device");
    cli.Option("--seconds", seconds, velko::Whole("S", 1, 86400, "seconds"), "how long it reads")
        .Default("10");
    cli.Option("--route", routePath, velko::Text("FILE"),
               "follows a route saved by velko-route with guidance and spoken prompts");
    cli.Flag("--scan", scan, "probes the ports for receivers after the first second");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    for (const velko::ComDevice& d : devices) {
        std::string error;
        if (!velko::PortPathUsable(d.path, error))
            return cli.Refuse("--com " + std::to_string(d.port) + "=" + error);
        DeviceRoot::OverrideSetting("com" + std::to_string(d.port), d.path);
    }
    if (root.empty()) root = DeviceRoot::DefaultRoot();
    DeviceRoot::SetRoot(root);
    // A root that is no device is refused as every program refuses one, before any port is opened.
    std::u16string data;
    if (const int code = velko::FindDeviceData("velko-gpsreader", cli.Given("--root"), data); code >= 0)
        return code;
    // The device's settings, as the program reads them.
    if (std::string error; !LoadDeviceSettings(shell.settings, error)) {
        std::fprintf(stderr, "velko-gpsreader: %s\n", error.c_str());
        return velko::kExitUsage;
    }
    if (!cli.Given("--mode")) shell.mode = shell.settings.GetReceiverMode();
    shell.port = cli.Given("--port") ? CommPortNumber(Utf8ToUtf16(portName).c_str()) - 1
                                     : shell.settings.GetValue(SettingId::GpsPort);
    shell.speed = shell.settings.GetValue(SettingId::GpsSpeed);
    for (int code = 0; code < 6; ++code)
        if (baud == kBauds[code]) shell.speed = code;
    if (!routePath.empty()) {
        if (const int code = shell.FollowRoute(routePath)) return code;
    }

    // Which port the reader listens on, said first.
    const std::string listenName = "COM" + std::to_string(shell.port + 1) + ":";
    const std::string portPath = CommDevicePath(shell.port + 1);
    if (shell.mode != 1)
        shell.Print("listen port=%s path=%s baud=%u mode=%d\n", listenName.c_str(), portPath.c_str(),
                    shell.GpsBaudRate(), shell.mode);

    CPositionWorkers workers(shell);
    workers.SelectReceiverMode();
    workers.StartThreads();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::uint64_t lastDeliveries = 0;
    bool scanned = false;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // What it reads is printed as it comes: a standard output that fails ends the run (said as
        // it ends) rather than reading on for nobody.
        if (velko::StandardOutputFailed()) {
            workers.ShutdownDevices();
            return velko::kExitFailed;
        }
        shell.PrintSounds();
        CTrafficRing& ring = workers.TrafficRing();
        if (ring.Deliveries() != lastDeliveries) {
            lastDeliveries = ring.Deliveries();
            std::uint8_t drained[CTrafficRing::kCapacity];
            const std::size_t n = ring.Take(drained, sizeof drained);
            shell.Print("traffic bytes=%zu ring=%zu\n", n, ring.Count());
        }
        if (scan && !scanned && std::chrono::steady_clock::now() + std::chrono::seconds(seconds - 1) >= end) {
            scanned = true;
            std::uint8_t unit = 0, both = 0;
            int port = 0, code = 0;
            const bool found = workers.FindReceivers(unit, both, port, code);
            shell.Print("found=%d unit=%d both=%d port=COM%d: baud=%u\n", found ? 1 : 0, unit, both, port + 1,
                        code >= 0 && code <= 5 ? kBauds[code] : 0u);
        }
    }
    workers.ShutdownDevices();
    shell.PrintSounds();
    if (shell.mode != 1 && !shell.portOpened) {
        std::string why = CommOpenProblem(shell.port + 1);
        if (why.empty()) why = portPath + ": it gave no answer";
        std::fprintf(
            stderr,
            "velko-gpsreader: the GPS port %s (%s) could not be opened: give its device with --com %d=PATH, "
            "or the port that has one with --port COMn:\n",
            listenName.c_str(), why.c_str(), shell.port + 1);
        return 1;
    }
    if (shell.networkFailed) {
        std::fprintf(stderr, "velko-gpsreader: the road network of %s could not be loaded\n", root.c_str());
        return 1;
    }
    return 0;
}
