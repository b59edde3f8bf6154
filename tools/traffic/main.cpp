// velko-traffic: the highway traffic download of a device root without the user interface. The
// question is answered from --answer, notices are printed, the traffic store's share is logged.
//
//   velko-traffic [--root DIR] [--device TYPE] [--carrier N] [--answer yes|no]
//
// The device type (which chooses the dial-up entries) is the device's own, from the model it
// reports, unless --device names another. Prints question=, dial=ENTRY USER (each dial), notice=,
// loaded=, message=, result=, records= and valid_until= (local time) lines. Exit codes: 0 traffic
// received, 1 not received, 2 bad arguments, 5 the root held by another program (as it starts, or
// still once the records came: nothing saved).
#include "app/traffic/TrafficDownload.h"
#include "broadcast/Traffic.h"
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "net/TrafficConnect.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "platform/net/RasDial.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/RootHold.h"
#include "tools/common/Reachable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class ConsoleView : public TrafficViewShare {
public:
    ConsoleView(bool yes, std::string root) : m_yes(yes), m_root(std::move(root)) {}
    int AskQuestion(const char16_t* text) override {
        std::printf("question=%s\n", Utf16ToUtf8(text).c_str());
        return m_yes ? 4001 : 4002;
    }
    void ShowNotice(const char16_t* text) override { std::printf("notice=%s\n", Utf16ToUtf8(text).c_str()); }
    void ShowPlainMessage(const char16_t* text) override {
        std::printf("message=%s\n", Utf16ToUtf8(text).c_str());
    }
    void SetWaitCursor(bool) override {}
    bool BroadcastStoresOpen() override { return m_open; }
    void OpenBroadcastStoresHeld() override { m_open = true; }
    bool HoldFlagSet() override { return false; }
    bool BroadcastReceiverInUse() override { return false; }
    // The download goes to the device's link-speed store; held= counts the records whose
    // links the store knows and now holds a speed for.
    void LoadHighWayTraffic(const CTrafficConnect& c) override {
        std::printf("loaded=%d\n", c.GetItemCount());
        CTraffic* store = CTraffic::instance();
        std::u16string folder;
        std::string error;
        if (FindMapDataFolder(folder, error)) store->openFile(CString(folder.c_str()));
        store->LoadHighWayTraffic(TrafficConnectItems(c));
        int held = 0;
        for (int i = 0; i < c.GetItemCount(); ++i) {
            const std::uint8_t* item = c.GetItem(i);
            const unsigned long id =
                item[0] | (item[1] << 8) | (item[2] << 16) | (static_cast<unsigned long>(item[3]) << 24);
            unsigned char speed = 0;
            if (store->getRealSpeedByID(id, speed) && speed == item[4]) ++held;
        }
        std::printf("held=%d\n", held);
    }
    void SetTrafficValidTime(int minutes) override { std::printf("valid_minutes=%d\n", minutes); }
    void UpdateTrafficDB() override {}
    void PlayMessage(int message) override { std::printf("message=%d\n", message); }
    void TrafficUpdated() override {}
    // The records replace the device's: the root's one lock is held from before the traffic
    // store is read to the save, not while the server is asked (a server that stalls would keep
    // every other writer out).
    bool BeginSave() override {
        m_refused = !m_hold.Take("velko-traffic", m_root, velko::kShortWriterWait);
        return !m_refused;
    }
    void EndSave() override { m_hold.Release(); }
    // The records were received but another program held the root: nothing was saved.
    bool Refused() const { return m_refused; }

private:
    bool m_yes;
    bool m_open = false;
    std::string m_root;
    velko::RootHold m_hold;
    bool m_refused = false;
};

// What a download that brought no traffic means, said on standard error; a failed exchange also
// says why the server could not be reached, when it could not.
void SayWhy(int result) {
    std::string host;
    int port = 0;
    CTrafficDownload::ServerAddress(host, port);
    switch (result) {
    case 0:
        std::fprintf(stderr, "velko-traffic: the download was declined (--answer no)\n");
        return;
    case CTrafficConnect::kNoData:
        std::fprintf(stderr, "velko-traffic: the server has no traffic now\n");
        return;
    case CTrafficConnect::kNotSubscribed:
        std::fprintf(stderr, "velko-traffic: the server refused: the device is not subscribed\n");
        return;
    case CTrafficConnect::kNotPaid:
        std::fprintf(stderr, "velko-traffic: the server refused: not paid\n");
        return;
    default:
        break;
    }
    if (const std::string why = velko::ConnectError(host, port); !why.empty())
        std::fprintf(stderr,
                     "velko-traffic: cannot connect to the traffic server %s:%d: %s (device.ini "
                     "trafficserver=HOST:PORT "
                     "names it; velko-trafficd serves one)\n",
                     host.c_str(), port, why.c_str());
    else
        std::fprintf(stderr, "velko-traffic: the exchange with the traffic server %s:%d failed (result=%d)\n",
                     host.c_str(), port, result);
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-traffic", "[--root DIR] [--device TYPE] [--carrier N] [--answer yes|no]",
        "Runs the highway traffic download of a device without the user interface: dials, "
        "result, records, validity. The records are saved under the device root's one lock: a root "
        "another program holds (a running velko, a build) is waited for up to 5 s, then refused "
        "(exit 5).");
    std::string root;
    int device = 0, carrier = -1;
    bool yes = true;
    cli.Root(root, velko::CommandLine::RootMissing::kEnvironment);
    cli.Option("--device", device, velko::Whole("TYPE", 0, 0xFFFF),
               "the device type, which chooses the dial-up entries and the memory's folder")
        .Default("the device's own, of the model its oem= names, as the program takes it");
    cli.Option(
        "--carrier", carrier, velko::Whole("N", 0, 1000),
        "the mobile carrier of the data call in place of the settings' (0 011, 1 016, 2 017, 3 018, 4 019; "
        "any other has no dial-up entry)");
    cli.Option("--answer", yes, velko::Choice<bool>("yes|no", {{"yes", true}, {"no", false}}),
               "the answer to the download's question")
        .Default("yes");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    // Each line shows at once, so a slow exchange is seen waiting after its question.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (root.empty()) root = DeviceRoot::DefaultRoot();
    DeviceRoot::SetRoot(root);
    // A root another program holds is refused before the server is asked (that program may be
    // writing the map data looked at next); the lock is let go again until the records are saved.
    {
        velko::RootHold probe;
        if (!probe.Take("velko-traffic", root, velko::kShortWriterWait)) return velko::kExitRootHeld;
    }
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-traffic", cli.Given("--root"), folder); code >= 0)
        return code;
    while (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);
    // The device's own type, as the program takes it from the model it reports, unless --device
    // names another.
    if (!cli.Given("--device")) device = DeviceModelOfRoot().type;
    CNaviConfig config;
    config.SetDeviceType(device);
    // The settings are only read (the carrier's dial-up entry): a damaged settings file is left
    // where it is, for the program to keep aside and say as it starts.
    config.SetReadOnly(true);
    config.Load(folder.c_str());
    if (carrier >= 0) config.SetValue(SettingId::MobileCarrier, carrier);

    ConsoleView view(yes, root);
    CTrafficDownload download(view, config, device);
    const int result = download.DownloadTraffic();
    if (view.Refused()) return velko::kExitRootHeld;
    for (const std::string& dial : rasdial::DialLog()) std::printf("dial=%s\n", dial.c_str());
    std::printf("result=%d\n", result);
    std::printf("records=%d\n", download.HasDownload() ? download.LastRecordCount() : 0);
    if (download.HasDownload()) {
        const SYSTEMTIME until =
            SystemTimeFromMilliseconds(MillisecondsFromSystemTime(download.DownloadLocalTime()) +
                                       CTrafficDownload::kValidMinutes * 60000LL);
        std::printf("valid_until=%04d-%02d-%02d %02d:%02d\n", until.wYear, until.wMonth, until.wDay,
                    until.wHour, until.wMinute);
    }
    if (result != CTrafficConnect::kReceived) SayWhy(result);
    if (download.SaveError() != 0) {
        std::fprintf(stderr, "velko-traffic: the traffic records could not be saved to %s (%s)\n",
                     DeviceRoot::Resolve(CTrafficDownload::TrafficFile()).c_str(),
                     std::strerror(download.SaveError()));
        return velko::kExitFailed;
    }
    return result == CTrafficConnect::kReceived ? 0 : 1;
}
