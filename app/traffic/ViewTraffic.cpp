// The traffic broadcast behind the main view (see ViewTraffic.h).
#include "app/traffic/ViewTraffic.h"

#include "app/shell/AppValues.h"
#include "app/shell/ShellUtilities.h"
#include "app/traffic/BroadcastReceiver.h"
#include "app/traffic/TrafficSheetHost.h"
#include "app/traffic/TrafficViewShare.h"
#include "broadcast/ChannelInfo.h"
#include "broadcast/DARC.h"
#include "broadcast/FreqScanner.h"
#include "broadcast/Markup.h"
#include "broadcast/ShortText.h"
#include "broadcast/Stock.h"
#include "broadcast/Traffic.h"
#include "broadcast/Weather.h"
#include "broadcastpages/DARCShortText.h"
#include "broadcastpages/DARCStock.h"
#include "broadcastpages/DARCTraffic.h"
#include "broadcastpages/DARCWeather.h"
#include "broadcastpages/SearchStock.h"
#include "broadcastpages/SheetStorage.h"
#include "config/NaviConfig.h"
#include "net/TrafficConnect.h"
#include "platform/base/CTime.h"
#include "platform/window/Afx.h"
#include "position/MRNetReader.h"
#include "position/NmeaParser.h"
#include "position/PositionWorkers.h"

#include <atomic>
#include <cstdint>

namespace {

// The notice shown when the sheet is asked for while the receiver's stores are closed.
constexpr const char16_t* kReceiverNeeded = u"교통정보 수신기를 사용해야 사용 할 수 있는 기능입니다.";
constexpr int kNoticeBox = 3001;
constexpr int kQuestionBox = 3000;

// Guards g_recorder, which SetSingletonRecorder replaces and RecordSingleton calls, possibly from
// different threads.
std::mutex g_recorderLock;
std::function<void(const char*)> g_recorder;

// The receiver library's stores as the view opens them: the data folder read from the
// configuration when they open, the display options copied into the traffic store, and every
// broadcast singleton destroyed after they are closed.
class CViewBroadcastStores : public CReceiverStores {
public:
    // Starts with an empty folder; the real data folder is set from the configuration at each
    // open.
    CViewBroadcastStores(CViewTraffic& traffic, CNaviConfig* config)
        : CReceiverStores(u""), m_traffic(traffic), m_config(config) {}

    void OpenStores() override {
        if (m_config) SetFolder(m_config->GetDataFolder());
        CReceiverStores::OpenStores();
        // Read after the base open, so the traffic store receives the configuration's switches
        // every time the stores open.
        bool options[4];
        m_traffic.ReadDisplayOptions(options);
        CTraffic::instance()->SetDisplayOnOff(options);
    }

    void CloseStores() override {
        // Destroys the receiver and pages singletons after each close, but keeps the application's
        // own (false).
        CReceiverStores::CloseStores();
        CViewTraffic::DestroySingletons(false);
    }

    // A broadcast packet replaced the downloaded traffic (under the stores lock already).
    void ClearDownloadedTraffic() override {
        CReceiverStores::ClearDownloadedTraffic();
        // Clears the configuration's flag so it no longer claims a valid downloaded traffic.
        if (m_config) m_config->SetTrafficValidFlag(0);
    }

private:
    CViewTraffic& m_traffic;
    CNaviConfig* m_config;
};

// The view's share of the highway traffic download: its questions and notices as the view's
// message boxes, the stores opened with the hold flag set, the traffic store used under the stores
// lock, and the download's time kept for the traffic sheet's title.
class CViewTrafficShare : public TrafficViewShare {
public:
    CViewTrafficShare(CViewTraffic& traffic, ITrafficHost& host, CNaviConfig* config)
        : m_traffic(traffic), m_host(host), m_config(config) {}

    int AskQuestion(const char16_t* text) override {
        return m_host.TrafficMessage(CString(text), kQuestionBox);
    }
    void ShowNotice(const char16_t* text) override { m_host.TrafficMessage(CString(text), kNoticeBox); }
    void ShowPlainMessage(const char16_t* text) override { AfxMessageBox(text, MB_OK); }
    // The command blocks the user-interface thread during the dial-up and the exchange: the
    // application's wait cursor shows it.
    void SetWaitCursor(bool on) override { m_host.TrafficWaitCursor(on); }
    bool BroadcastStoresOpen() override { return m_traffic.StoresOpen(); }
    void OpenBroadcastStoresHeld() override {
        // True only while this open runs; HoldFlagSet reads it atomically from other threads.
        m_hold = true;
        m_traffic.OpenStores();
        m_hold = false;
    }
    bool HoldFlagSet() override { return m_hold.load(); }
    bool BroadcastReceiverInUse() override {
        // Without a configuration the receiver counts as not in use.
        return m_config && m_config->GetValue(SettingId::BroadcastReceiver) != 0;
    }
    void LoadHighWayTraffic(const CTrafficConnect& connection) override {
        // Items are built from the connection outside the stores lock; only the store call runs
        // under it. Without a reception nothing is loaded.
        const TrafficConnectItems items(connection);
        if (CBroadcastReception* reception = m_traffic.Reception())
            reception->WhileStoresOpen([&] { CTraffic::instance()->LoadHighWayTraffic(items); });
    }
    // 60 after a download, 15 when it is cleared: the sheet's title and the traffic flag follow.
    void SetTrafficValidTime(int minutes) override {
        CBroadcastReception* reception = m_traffic.Reception();
        if (!reception) return;
        reception->WhileStoresOpen([&] { CTraffic::instance()->SetTrafficValidTime(minutes); });
        // 60 counts as valid and stamps the download time with now, setting the flag to 1. A 15
        // stores time 0, which the sheet's title treats as no download.
        const bool valid = minutes >= CTrafficDownload::kValidMinutes;
        reception->SetDownloadTime(valid ? CTime::GetCurrentTime().GetTime() : 0);
        if (m_config) m_config->SetTrafficValidFlag(valid ? 1 : 0);
    }
    void UpdateTrafficDB() override {
        if (CBroadcastReception* reception = m_traffic.Reception())
            reception->WhileStoresOpen([] { CTraffic::instance()->UpdateTrafficDB(); });
    }
    // The download runs on the user-interface thread, as the other commands that announce
    // themselves through the guidance manager do.
    void PlayMessage(int message) override { m_host.TrafficVoiceMessage(message); }
    void TrafficUpdated() override { m_host.RedrawMapNow(); }

private:
    CViewTraffic& m_traffic;
    ITrafficHost& m_host;
    CNaviConfig* m_config;
    std::atomic<bool> m_hold{false};
};

// Destroys first and records after, so a recorder sees names in destruction order.
template <void (*Destroy)()> void DestroyOne(const char* name) {
    Destroy();
    CViewTraffic::RecordSingleton(name);
}

} // namespace

CViewTraffic::CViewTraffic(ITrafficHost& host, CNaviConfig* config) : m_host(host), m_config(config) {}

CViewTraffic::~CViewTraffic() = default;

// ---- reception ----

void CViewTraffic::CreateReception() {
    // Later calls return here. The decoder and stores are made first because the reception is
    // built on references to them; their member order destroys the reception before them.
    if (m_reception) return;
    m_decoder = std::make_unique<CReceiverDecoder>();
    m_stores = std::make_unique<CViewBroadcastStores>(*this, m_config);
    m_reception = std::make_unique<CBroadcastReception>(*m_decoder, *m_stores);
    CPositionWorkers* workers = m_host.TrafficWorkers();
    // A writer set earlier through SetTuningWriter wins. Without workers at this point, the writer
    // stays empty.
    if (!m_tuningWriter && workers)
        m_tuningWriter = [workers](const char* bytes, int count) {
            return workers->WriteUnitPort(bytes, count);
        };
    m_reception->SetWhileOpen([this] { TuneReceiver(*CFreqScanner::instance(), m_tuningWriter); });
    CBroadcastReception* reception = m_reception.get();
    m_host.ReceptionLevelFrom([reception] { return reception->ReceptionLevel(); });
    // Without a configuration there is neither share nor download, and Download does nothing.
    if (m_config) {
        m_share = std::make_unique<CViewTrafficShare>(*this, m_host, m_config);
        m_download = std::make_unique<CTrafficDownload>(*m_share, *m_config, navi::g_deviceType);
    }
}

void CViewTraffic::Download() {
    if (m_download) m_download->DownloadTraffic();
}

void CViewTraffic::Cycle() {
    if (!m_reception) return;
    // No cycle runs until the position workers exist.
    if (CPositionWorkers* workers = m_host.TrafficWorkers()) m_reception->Cycle(workers->TrafficRing());
}

void CViewTraffic::OpenStores() {
    if (!m_reception) return;
    {
        // An open cancels a close deferred by the sheet. The sheet lock is released before the
        // stores are opened, keeping the lock order close uses.
        std::lock_guard sheet(m_sheetLock);
        m_closeDeferred = false;
    }
    const bool wasOpen = m_reception->StoresOpen();
    m_reception->OpenBroadcastStores();
    // Only a change from closed to open turns the matched-link hand-over on and asks for a redraw.
    // A repeated or failed open stops here.
    if (wasOpen || !m_reception->StoresOpen()) return;
    m_host.HandOverMatchedLink(true);
    m_host.RedrawMapLater();
}

void CViewTraffic::CloseStores() {
    if (!m_reception) return;
    // Decided and done under the sheet's lock, so the sheet cannot start on stores being closed.
    std::lock_guard sheet(m_sheetLock);
    if (m_sheetUp) {
        m_closeDeferred = true;
        return;
    }
    // The hand-over stops before the stores close, so the per-fix work no longer uses them.
    m_host.HandOverMatchedLink(false);
    m_reception->CloseBroadcastStores();
}

bool CViewTraffic::StoresOpen() const {
    return m_reception && m_reception->StoresOpen();
}

// ---- singletons ----

void CViewTraffic::SetSingletonRecorder(std::function<void(const char*)> recorder) {
    std::lock_guard lock(g_recorderLock);
    g_recorder = std::move(recorder);
}

void CViewTraffic::RecordSingleton(const char* name) {
    std::lock_guard lock(g_recorderLock);
    if (g_recorder) g_recorder(name);
}

void CViewTraffic::DestroySingletons(bool alsoOwn) {
    // The order is fixed, with the decoder (CDARC) destroyed last.
    DestroyOne<&CStock::destruct>("CStock");
    DestroyOne<&CTraffic::destruct>("CTraffic");
    DestroyOne<&CShortText::destruct>("CShortText");
    DestroyOne<&CWeather::destruct>("CWeather");
    DestroyOne<&CFreqScanner::destruct>("CFreqScanner");
    DestroyOne<&CMarkup::destruct>("CMarkup");
    DestroyOne<&CChannelInfo::destruct>("CChannelInfo");
    DestroyOne<&CDARCShortText::destruct>("CDARCShortText");
    DestroyOne<&CDARCStock::destruct>("CDARCStock");
    DestroyOne<&CDARCTraffic::destruct>("CDARCTraffic");
    DestroyOne<&CDARCWeather::destruct>("CDARCWeather");
    DestroyOne<&SearchStock::destruct>("SearchStock");
    DestroyOne<&CSheetStorage::destruct>("CSheetStorage");
    DestroyOne<&CDARC::destruct>("CDARC");
    if (alsoOwn) DestroyOwnSingletons();
}

void CViewTraffic::DestroyOwnSingletons() {
    DestroyOne<&CMRNetReader::Destroy>("CMRNetReader");
    DestroyOne<&CNmeaParser::Destroy>("CNmeaParser");
    DestroyOne<&CNaviConfig::DestroyInstance>("CNaviConfig");
}

// ---- the traffic sheet ----

void CViewTraffic::ReadDisplayOptions(bool options[4]) const {
    // Every switch defaults to on when there is no configuration.
    std::uint8_t flags[4] = {1, 1, 1, 1};
    if (m_config) m_config->GetServiceFlags(flags);
    for (int i = 0; i < 4; ++i) options[i] = flags[i] != 0;
}

void CViewTraffic::StoreDisplayOptions(const bool options[4]) {
    if (m_config) {
        const std::uint8_t flags[4] = {std::uint8_t(options[0]), std::uint8_t(options[1]),
                                       std::uint8_t(options[2]), std::uint8_t(options[3])};
        m_config->SetServiceFlags(flags);
        m_config->SaveSettings(-1);
    }
    // The traffic store is updated only while the stores are open.
    if (StoresOpen()) CTraffic::instance()->SetDisplayOnOff(options);
}

void CViewTraffic::ShowSheet(int fromMenu) {
    bool open = false;
    {
        std::lock_guard sheet(m_sheetLock);
        // m_sheetUp is set only when the stores are open, under the lock CloseStores takes. A
        // close either comes first, and the sheet is refused, or it is deferred.
        if (m_sheetUp) return; // already up
        open = StoresOpen();
        m_sheetUp = open;
    }
    if (!open) {
        m_host.TrafficMessage(CString(kReceiverNeeded), kNoticeBox);
        if (fromMenu) m_host.TrafficScreenRestored();
        return;
    }
    // The title names the download only when the reception holds a still-valid download time.
    const CTime download(m_reception->DownloadTime());
    const CTime now = CTime::GetCurrentTime();
    const CString title(traffic_sheet::Title(download, now).c_str());

    CSheetStorage* storage = CSheetStorage::instance();
    bool options[4];
    ReadDisplayOptions(options);
    // The options are handed to the page store before the sheet runs and read back from it
    // afterwards, taking any changes the user made.
    storage->StoreDisplayOption(options);
    // A runner set for tests replaces the host dialog.
    if (m_sheetRunner) {
        m_sheetRunner(title);
    } else {
        CTrafficSheetHost host(m_host.TrafficSheetParent());
        host.SetTitle(title, m_host.TrafficSheetBuilder());
        host.DoModal();
    }
    // The map move is applied before the options are restored and stored.
    if (storage->IsMapMoveFlag()) ApplyMapMove();
    storage->RestoreDisplayOption(options);
    StoreDisplayOptions(options);
    bool close = false;
    {
        std::lock_guard sheet(m_sheetLock);
        m_sheetUp = false;
        // The deferred close is taken and cleared under the lock. It runs after the lock is
        // released, because CloseStores takes the same non-recursive mutex.
        close = m_closeDeferred;
        m_closeDeferred = false;
    }
    // The receiver was switched off while the sheet was up.
    if (close) CloseStores();
}

void CViewTraffic::ApplyMapMove() {
    CSheetStorage* storage = CSheetStorage::instance();
    // -1 keeps the current level when the sheet left no move.
    int levelStep = -1;
    POINT at{};
    bool centred = false;
    if (const sMOVEMAP* move = storage->GetMapMove()) {
        // An extent of 3000 gives step 4; anything longer than 160000 gives step 0.
        levelStep = traffic_sheet::MapMoveStep(move->extent);
        // The offsets lie within one grid cell; anything else is not a place to go to.
        if (move->code > 0 && move->code <= INT16_MAX && move->x > 0 && move->x <= INT16_MAX && move->y > 0 &&
            move->y <= INT16_MAX)
            centred =
                CodeToPosition(static_cast<std::int16_t>(move->code), static_cast<std::int16_t>(move->x),
                               static_cast<std::int16_t>(move->y), at) &&
                at.x > 0 && at.y > 0;
    }
    m_host.MoveMapForTraffic(levelStep, centred ? &at : nullptr);
    // Cleared so the next sheet does not apply the same move again.
    storage->SetMapMoveFlag(0);
}
