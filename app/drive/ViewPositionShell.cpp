/*
 * Adapts the main view to the interface the position workers call. Configuration answers come from
 * CNaviConfig. Window work is posted to the user-interface queue. Calls that only pass through go
 * straight to the view on the worker's thread. Posts with a key let a newer post of the same key
 * supersede a waiting one, so the view gets the latest state. StartThreads keeps the thread table,
 * which StartRerouteThread and ShutdownDevices need afterwards.
 */
#include "app/drive/ViewPositionShell.h"

#include "app/shell/UiWorkQueue.h"
#include "app/traffic/TrafficDownload.h"
#include "app/shell/ViewThreads.h"
#include "config/NaviConfig.h"
#include "platform/window/Window.h"
#include "position/PositionWorkers.h"

namespace {

// Keys of the window work that a newer post supersedes.
enum PostKey {
    // Clock syncs and link resets are posted without a key, so none of them replaces another.
    kGpsState = 1,
    kStatusText,
    kEventText,
    kLinkState,
    kUnitMode,
    kGpsDialog,
    kLogPanel,
    kHighwayPanel,
    kFollow,
    kMoveMap,
    kHeadingSector,
    kAutoReturn,
    kRedraw,
};

constexpr BYTE kKeepAwakeKey = 0x87; // F24

} // namespace

CViewPositionShell::CViewPositionShell(IPositionShell& view, CNaviConfig& config, CUiWorkQueue& ui)
    : m_view(view), m_config(config), m_ui(ui) {}

void CViewPositionShell::StartThreads(CViewThreads& threads, CPositionWorkers& workers,
                                      CTrafficDownload* download, std::function<void()> receptionCycle) {
    // Until this runs, StartRerouteThread does nothing and ShutdownDevices only shuts the devices.
    m_threads = &threads;
    // The gate is set before any worker starts, so the loops see it from their first turn.
    workers.SetPauseGate(&threads.Gate());
    CViewThreads& t = threads;
    // The lambdas hold workers by reference, so workers must outlive the threads.
    t.Start(ViewWorker::Voice, THREAD_PRIORITY_TIME_CRITICAL, [&workers] { workers.VoiceGuideThread(); });
    t.Start(ViewWorker::GpsReader, THREAD_PRIORITY_NORMAL, [&workers] { workers.GpsReaderThread(); });
    t.Start(ViewWorker::Reception, THREAD_PRIORITY_BELOW_NORMAL,
            [&t, cycle = std::move(receptionCycle)] { t.ReceptionLoop(cycle); });
    t.Start(ViewWorker::TrafficReroute, THREAD_PRIORITY_BELOW_NORMAL,
            [&workers] { workers.TrafficRerouteThread(); });
    t.Start(ViewWorker::RouteMonitor, THREAD_PRIORITY_BELOW_NORMAL,
            [&workers] { workers.RouteMonitorThread(); });
    // The pacing and update workers keep the handheld's default priority.
    t.Start(ViewWorker::Pacing, THREAD_PRIORITY_NORMAL,
            [&t, this] { t.PortPacingLoop([this] { return m_config.UsesHighSpeedPort(); }); });
    t.Start(ViewWorker::TrafficDb, THREAD_PRIORITY_NORMAL, [&t, download] {
        // Without a download the worker sleeps in kUpdatePeriodMs steps, passing the gate each
        // time, and leaves as soon as Pass or Sleep returns false.
        if (download)
            download->TrafficDbUpdateThread(t.Stop(), &t.Gate());
        else
            while (t.Gate().Pass(&t.Stop()) && t.Stop().Sleep(CTrafficDownload::kUpdatePeriodMs)) {
            }
    });
}

bool CViewPositionShell::ShutdownDevices(CPositionWorkers& workers) {
    // The flag is set before anything else, so any later call returns false at once.
    if (m_shutDown) return false;
    m_shutDown = true;
    // The threads are stopped before the devices they use are shut down.
    if (m_threads) m_threads->StopThreads();
    workers.ShutdownDevices();
    return true;
}

// ---- configuration ----

int CViewPositionShell::Setting(SettingId id) {
    return m_config.GetValue(id);
}

int CViewPositionShell::ReceiverMode() {
    return m_config.GetReceiverMode();
}

std::u16string CViewPositionShell::GpsPortName() {
    // Copied, so the worker's string does not depend on the configuration's buffer.
    return std::u16string(static_cast<const char16_t*>(m_config.GetComPortName()));
}

std::uint32_t CViewPositionShell::GpsBaudRate() {
    return static_cast<std::uint32_t>(m_config.GetBaudRate());
}

bool CViewPositionShell::UsesHighSpeedPort() {
    return m_config.UsesHighSpeedPort();
}

const char16_t* CViewPositionShell::DataFolder() {
    return m_config.GetDataFolder();
}

// ---- window work, posted ----

void CViewPositionShell::SetGpsState(int state) {
    // A state still waiting to be delivered is replaced by this newer one.
    m_ui.Post(kGpsState, [this, state] { m_view.SetGpsState(state); });
}

void CViewPositionShell::SyncGpsClock(const GpsPosRecord& fix) {
    // Keyless, so the clock sync of every fix reaches the view.
    m_ui.Post([this, fix] { m_view.SyncGpsClock(fix); });
}

void CViewPositionShell::SetStatusText(const char16_t* text) {
    // The text is copied into the work, with null treated as empty, because the caller's pointer
    // need not live until the user-interface thread runs it.
    m_ui.Post(kStatusText,
              [this, copy = std::u16string(text ? text : u"")] { m_view.SetStatusText(copy.c_str()); });
}

void CViewPositionShell::SetEventText(const char16_t* text) {
    m_ui.Post(kEventText,
              [this, copy = std::u16string(text ? text : u"")] { m_view.SetEventText(copy.c_str()); });
}

void CViewPositionShell::SetLinkState(int state) {
    m_ui.Post(kLinkState, [this, state] { m_view.SetLinkState(state); });
}

void CViewPositionShell::SetUnitMode(bool unit) {
    m_ui.Post(kUnitMode, [this, unit] { m_view.SetUnitMode(unit); });
}

void CViewPositionShell::FeedGpsDialog(const GpsSatRecord& satellites, const GpsPosRecord& fix) {
    // The satellite and fix records are captured by value for the same reason.
    m_ui.Post(kGpsDialog, [this, satellites, fix] { m_view.FeedGpsDialog(satellites, fix); });
}

void CViewPositionShell::UpdateLogPanelMemory() {
    m_ui.Post(kLogPanel, [this] { m_view.UpdateLogPanelMemory(); });
}

void CViewPositionShell::OnLinkReset(const char16_t* port) {
    m_ui.Post([this, copy = std::u16string(port ? port : u"")] { m_view.OnLinkReset(copy.c_str()); });
}

void CViewPositionShell::UpdateHighwayPanel() {
    m_ui.Post(kHighwayPanel, [this] { m_view.UpdateHighwayPanel(); });
}

void CViewPositionShell::FollowVehicle() {
    m_ui.Post(kFollow, [this] { m_view.FollowVehicle(); });
}

// The route monitor's move with the car, and the stop of the countdown back to the car that goes
// with it, are made only while the map still follows the car when the UI thread gets to them: a
// scroll between the monitor's look and the move keeps the map where the user put it, and its
// countdown running.
void CViewPositionShell::MoveMapTo(std::int32_t x, std::int32_t y, int heading) {
    m_ui.Post(kMoveMap, [this, x, y, heading] {
        if (m_view.IsFollowing()) m_view.MoveMapTo(x, y, heading);
    });
}

void CViewPositionShell::SetHeadingSector(int sector) {
    m_ui.Post(kHeadingSector, [this, sector] { m_view.SetHeadingSector(sector); });
}

void CViewPositionShell::StopAutoReturn() {
    m_ui.Post(kAutoReturn, [this] {
        if (m_view.IsFollowing()) m_view.StopAutoReturn();
    });
}

void CViewPositionShell::RedrawMap() {
    m_ui.Post(kRedraw, [this] { m_view.RedrawMap(); });
}

// ---- the rest ----

void CViewPositionShell::KeepAwake() {
    // Only a key-up is sent, flagged silent, from whichever thread calls.
    keybd_event(kKeepAwakeKey, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

void CViewPositionShell::StartRerouteThread() {
    // Nothing happens before StartThreads has stored the table, or while the TrafficResearch
    // setting is 0.
    if (!m_threads || !m_config.GetValue(SettingId::TrafficResearch)) return;
    // The traffic watch asks for it: a re-search for the received traffic.
    m_threads->StartReroute([this] { m_view.TrafficRerouteWorker(); });
}
