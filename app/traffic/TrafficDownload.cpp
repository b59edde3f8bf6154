/*
 * Fetches highway traffic from a server once the user agrees, and hands it to the view through
 * TrafficViewShare. DownloadTraffic builds the request and tries the server directly. If that
 * fails, it dials the device's dial-up entries in turn and retries once. A received reply goes
 * through Store, which saves the file, opens the stores if needed, loads the records and stamps
 * the download time. IsTrafficInfoValid ages that stamp. TrafficDbUpdateThread polls on a period
 * and asks for a database update while any traffic source is live and the hold flag is clear.
 */
#include "app/traffic/TrafficDownload.h"

#include "app/shell/RasConnection.h"
#include "config/NaviConfig.h"
#include "net/TrafficConnect.h"
#include "platform/base/CString.h"
#include "platform/base/Clock.h"
#include "platform/files/DeviceRoot.h"
#include "platform/threads/Threads.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char16_t kAsk[] = u"고속도로 정보를 수신 하겠습니까?";
const char16_t kNotSubscribedText[] = u"본 서비스는 유료이며  무선포탈(유료) 가입 후 사용하실 수 있습니다.";
const char16_t kNotPaidText[] = u"본 서비스는 유료 서비스입니다.유료 가입을 해 주세요.";
const char16_t kNoDataText[] = u"유효한 데이터가 없습니다. 잠시 후 사용해 주시기 바랍니다.";
const char16_t kNoConnectionText[] = u"인터넷 연결 환경을 확인 해 주십시오.";
const char16_t kValidText[] =
    u"한국도로공사로 부터 \"%d월%d일%d시%d분\" 에 받은 고속도로 정보로 1시간 동안 유효한 정보입니다.";
const char16_t kNoInfoText[] = u"No info!";
const char16_t kSaveFailedText[] = u"Fail to Save TrafficInfo";
// Where Store saves the received records.
const char16_t kTrafficFile[] = u"\\My Documents\\Velko\\Traffic.bin";
// The answer AskQuestion must return for the download to go ahead.
constexpr int kYes = 4001;
const char* const kDefaultServer = "127.0.0.1";

} // namespace

CTrafficDownload::CTrafficDownload(TrafficViewShare& view, CNaviConfig& config, int deviceType)
    : m_view(view), m_config(config), m_deviceType(deviceType) {}

// Device types 7 and 23 get four entries and type 22 one, whatever the carrier. Other devices get
// their carrier's single entry. An unknown carrier gives none, so nothing is dialled and the
// request is simply retried.
std::vector<DialUpEntry> CTrafficDownload::DialEntries(int deviceType, int carrier) {
    if (deviceType == 7 || deviceType == 23)
        return {{u"Internet 011", u"velko900@portal011.example", u"brisk472"},
                {u"Internet POZ", u"016", u"016"},
                {u"Internet POZ", u"019", u"019"},
                {u"KTF CDMA", u"016", u""}};
    if (deviceType == 22) return {{u"SK telecom", u"wendlecar", u""}};
    switch (carrier) {
    case 0:
        return {{u"011", u"wendlecar", u""}};
    case 1:
        return {{u"016", u"016", u""}};
    case 2:
        return {{u"017", u"plank583", u""}};
    case 3:
        return {{u"018", u"018", u""}};
    case 4:
        return {{u"019", u"019", u""}};
    default:
        return {};
    }
}

// Carriers 0 to 4 map to their text; any other carrier gives an empty string, so nothing is copied
// into the request's first field.
std::string CTrafficDownload::CarrierText(int carrier) {
    static const char* const texts[] = {"011", "016", "017", "018", "019"};
    return carrier >= 0 && carrier < 5 ? texts[carrier] : "";
}

const char16_t* CTrafficDownload::TrafficFile() {
    return kTrafficFile;
}

// The last colon splits host from port. "name:8080" gives "name" and 8080. "name:", "name:80x" and
// "name:70000" give host "name" with the default port. A setting without a colon is used whole as
// the host.
void CTrafficDownload::ServerAddress(std::string& host, int& port) {
    const std::string setting = DeviceRoot::Setting("trafficserver", kDefaultServer);
    host = setting;
    port = CTrafficConnect::kDefaultPort;
    const std::size_t colon = setting.rfind(':');
    if (colon == std::string::npos) return;
    host = setting.substr(0, colon);
    const std::string digits = setting.substr(colon + 1);
    char* end = nullptr;
    const long p = std::strtol(digits.c_str(), &end, 10);
    if (!digits.empty() && end && *end == 0 && p > 0 && p < 65536) port = static_cast<int>(p);
}

std::uint32_t CTrafficDownload::ReplyTimeout() {
    const std::string setting = DeviceRoot::Setting("traffictimeout");
    char* end = nullptr;
    const long ms = std::strtol(setting.c_str(), &end, 10);
    // Only a whole number from 1 to 600000 is used. An empty value, a partly numeric one such as
    // "5s", or an out-of-range one gives 0.
    return !setting.empty() && end && *end == 0 && ms > 0 && ms <= 600000 ? static_cast<std::uint32_t>(ms)
                                                                          : 0;
}

bool CTrafficDownload::Store(CTrafficConnect& connection) {
    // When BeginSave refuses, nothing is saved or loaded, and the reply counts as not stored.
    if (!m_view.BeginSave()) return false;
    // The records still go to the traffic store when the file cannot be written: the user is told.
    m_saveError = 0;
    errno = 0;
    if (connection.GetItemCount() <= 0) {
        m_view.ShowPlainMessage(kNoInfoText);
    } else if (!connection.Save(kTrafficFile)) {
        // errno was cleared above, so a Save failure that sets no errno is recorded as EIO.
        m_saveError = errno != 0 ? errno : EIO;
        m_view.ShowPlainMessage(kSaveFailedText);
    }
    // Opened with the hold flag set, so TrafficDbUpdateThread skips its update while the stores
    // open.
    if (!m_view.BroadcastStoresOpen()) m_view.OpenBroadcastStoresHeld();
    m_view.LoadHighWayTraffic(connection);
    m_view.PlayMessage(17);
    m_view.TrafficUpdated();
    // The tick is what IsTrafficInfoValid ages; the local time is what the validity notice shows.
    m_downloadTick = TheClock().TickCount();
    GetLocalTime(&m_downloadLocal);
    m_haveDownload = true;
    m_lastRecords = connection.GetItemCount();
    // Pairs with BeginSave and is reached on every path past it.
    m_view.EndSave();
    return true;
}

// Shows the notice of a refusal; true for the results that end the command (all but 10).
bool CTrafficDownload::HandleResult(int result) {
    switch (result) {
    case CTrafficConnect::kNotSubscribed:
        m_view.ShowNotice(kNotSubscribedText);
        return true;
    case CTrafficConnect::kNotPaid:
        m_view.ShowNotice(kNotPaidText);
        return true;
    case CTrafficConnect::kNoData:
        m_view.ShowNotice(kNoDataText);
        return true;
    default:
        return false;
    }
}

// Returns the last request result, or 0 when the user declines.
int CTrafficDownload::DownloadTraffic() {
    CTrafficConnect connection;
    const int carrier = m_config.GetValue(SettingId::MobileCarrier);
    std::uint8_t first[CTrafficConnect::kFieldSize] = {}, second[CTrafficConnect::kFieldSize] = {};
    const std::string carrierText = CarrierText(carrier);
    std::memcpy(first, carrierText.data(), carrierText.size());
    std::memcpy(second, "VELKO900", 8);
    // The request is prepared before the question, and nothing is sent when the user declines.
    connection.SetRequest(first, second);
    if (m_view.AskQuestion(kAsk) != kYes) return 0;

    std::unique_ptr<RasConnection> dialled;
    std::string host;
    int port = 0;
    ServerAddress(host, port);
    connection.SetServer(host.c_str(), port);
    connection.SetReplyTimeout(ReplyTimeout());
    m_view.SetWaitCursor(true);
    // The wait cursor covers this request, and later the dialling and the retry.
    int result = connection.Request();
    m_view.SetWaitCursor(false);
    bool stored = false;
    if (result == CTrafficConnect::kReceived) {
        stored = Store(connection);
    } else if (result == CTrafficConnect::kFailed) {
        m_view.SetWaitCursor(true);
        const std::vector<DialUpEntry> entries = DialEntries(m_deviceType, carrier);
        // Entries are tried in order until one dials; the remaining entries are skipped.
        for (const DialUpEntry& e : entries) {
            // A failed dial's connection is freed before the next entry is tried.
            auto ras = std::make_unique<RasConnection>();
            const bool ok = e.password.empty() ? ras->DialEntry(e.entry.c_str(), e.userName.c_str())
                                               : ras->DialEntryWithLogin(e.entry.c_str(), e.userName.c_str(),
                                                                         e.password.c_str());
            if (ok) {
                dialled = std::move(ras);
                break;
            }
        }
        // The retry runs whether or not any entry dialled.
        result = connection.Request();
        m_view.SetWaitCursor(false);
        // A refusal shows its own notice; any other failed retry shows the connection notice.
        if (result == CTrafficConnect::kReceived)
            stored = Store(connection);
        else if (!HandleResult(result))
            m_view.ShowNotice(kNoConnectionText);
    } else {
        // Any other first result only shows a refusal's notice, if it is one; no dialling is
        // tried.
        HandleResult(result);
    }
    // Runs on every path, so a dialled connection is hung up before the server is cleared.
    if (dialled) dialled->HangUp();
    dialled.reset();
    connection.ClearServer();
    // The notice uses the local time Store recorded; the validity time is set before the notice
    // shows.
    if (stored) {
        const SYSTEMTIME& at = m_downloadLocal;
        CString text;
        text.Format(kValidText, at.wMonth, at.wDay, at.wHour, at.wMinute);
        m_view.SetTrafficValidTime(kValidMinutes);
        m_view.ShowNotice(text);
    }
    return result;
}

bool CTrafficDownload::IsTrafficInfoValid() {
    if (!m_haveDownload) return false;
    // Counts whole minutes, so 119,999 ms count as 1; once the age reaches kValidMinutes the
    // download is cleared.
    const std::uint64_t minutes = (TheClock().TickCount() - m_downloadTick) / 60000;
    if (minutes < static_cast<std::uint64_t>(kValidMinutes)) return true;
    ClearTrafficInfo();
    return false;
}

void CTrafficDownload::ClearTrafficInfo() {
    // With the stores closed nothing changes and the download stays flagged, so a later check
    // tries again.
    if (!m_view.BroadcastStoresOpen()) return;
    m_haveDownload = false;
    m_view.SetTrafficValidTime(15);
}

void CTrafficDownload::TrafficDbUpdateThread(StopSignal& stop, PauseGate* gate) {
    // Runs only while the gate lets it pass and Sleep returns true, so there is at most one update
    // per kUpdatePeriodMs.
    while ((!gate || gate->Pass(&stop)) && stop.Sleep(kUpdatePeriodMs)) {
        // Because of short-circuit evaluation, IsTrafficInfoValid, which may clear an expired
        // download, runs only when the stores are closed and the receiver is not in use.
        if ((m_view.BroadcastStoresOpen() || m_view.BroadcastReceiverInUse() || IsTrafficInfoValid()) &&
            !m_view.HoldFlagSet())
            m_view.UpdateTrafficDB();
    }
}
