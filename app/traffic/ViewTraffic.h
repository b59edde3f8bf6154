// The traffic broadcast behind the main view: the reception on the receiver library's decoder and
// stores (the reception worker's cycle with the frequency scanner's tuning), the stores opened and
// closed for the GPS reader's receiver mode, the download and the exit, the singletons of the
// receiver and pages libraries destroyed in their order, the traffic sheet with its title, map move
// and display options, and the highway traffic download. The view owns one, gives it the
// configuration at construction and passes its calls through; everything else it needs of the view
// comes through ITrafficHost.
//
// Threads: the reception worker runs the cycle, the GPS reader opens and closes the stores for its
// receiver mode, the user-interface thread runs the sheet, the download and the exit. The stores
// are opened and closed under the reception's stores lock; the sheet's flags are under the sheet's
// lock, which a close takes before the stores lock and an open releases before it.
#pragma once

#include "app/traffic/MainViewBroadcast.h"
#include "app/traffic/TrafficDownload.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>
#include <mutex>

class CNaviConfig;
class CPositionWorkers;
class CWnd;
class NaviRcBuilder;
class TrafficViewShare;

// What the traffic broadcast asks of the view.
class ITrafficHost {
public:
    virtual ~ITrafficHost() = default;
    // The GPS reader's workers: the receiver unit's port the tuning sentences go to and the ring of
    // the receiver's pending bytes (null before the position services are made). Read on the
    // user-interface thread and by the reception worker.
    virtual CPositionWorkers* TrafficWorkers() = 0;
    // From now on the route search and the re-route worker read the reception level from level.
    virtual void ReceptionLevelFrom(std::function<int()> level) = 0;
    // The per-fix work hands the matched link's ids to the receiver (the stores are open) or stops
    // doing so (they are about to close). Any thread.
    virtual void HandOverMatchedLink(bool on) = 0;
    // The map rendered again: later on the user-interface thread (any thread may ask), or at once
    // (on the user-interface thread).
    virtual void RedrawMapLater() = 0;
    virtual void RedrawMapNow() = 0;
    // A skinned message box (3001 notice, 3000 question); the answer (4001 yes).
    virtual int TrafficMessage(const CString& text, int type) = 0;
    // The application's wait cursor while a command blocks the user-interface thread.
    virtual void TrafficWaitCursor(bool on) = 0;
    // A fixed guidance message spoken (17: traffic received); nothing without guidance.
    virtual void TrafficVoiceMessage(int message) = 0;
    // The main screen as it was, after a refused sheet opened from the menu.
    virtual void TrafficScreenRestored() = 0;
    // The traffic sheet's host is opened over this window, with this skin builder.
    virtual CWnd* TrafficSheetParent() = 0;
    virtual NaviRcBuilder* TrafficSheetBuilder() = 0;
    // The map moved where the sheet asked: following and the automatic return stopped, the level of
    // the level step taken (levelStep -1, or a step with no level in use, keeps the level), the map
    // centred on at when given (otherwise left where it is), then the automatic return started.
    virtual void MoveMapForTraffic(int levelStep, const POINT* at) = 0;
};

class CViewTraffic {
public:
    CViewTraffic(ITrafficHost& host, CNaviConfig* config);
    ~CViewTraffic();
    CViewTraffic(const CViewTraffic&) = delete;
    CViewTraffic& operator=(const CViewTraffic&) = delete;

    // The reception made on the receiver library's decoder and stores (with the position services;
    // later calls do nothing): the tuning sentences written to the workers' unit port (when the
    // workers are made by then and no writer was set), the route search's reception level read
    // from it, and the download made with the configuration.
    void CreateReception();
    CBroadcastReception* Reception() const { return m_reception.get(); }
    // One wake-up of the reception worker: the pending bytes decoded, the level updated, then, with
    // the stores open, the frequency scanner's tuning sentences written to the unit's port.
    void Cycle();
    // The stores opened and closed under the stores lock (the GPS reader's receiver mode, the
    // download and the exit); opening copies the configuration's display options into the traffic
    // store and lets the per-fix work hand the matched link over. A close while the sheet is up is
    // done when the sheet returns (an open meanwhile cancels it).
    void OpenStores();
    void CloseStores();
    bool StoresOpen() const;
    // Every singleton of the receiver and pages libraries, in their order, the decoder last; with
    // alsoOwn the application's own (road-network reader, NMEA parser, configuration) after them.
    static void DestroySingletons(bool alsoOwn);
    // The application's own singletons, last at exit (once view, frame and document are gone).
    static void DestroyOwnSingletons();
    // Told the name of each singleton as it is destroyed (tests).
    static void SetSingletonRecorder(std::function<void(const char*)> recorder);
    static void RecordSingleton(const char* name);

    // The traffic sheet over the view: refused with a notice while the stores are closed (the main
    // screen restored when it came from the menu), otherwise run with its title and the display
    // options, the map move it left applied and the options it left stored.
    void ShowSheet(int fromMenu);
    // Runs the sheet's host with the title (by default the host dialog, modally); tests put a
    // runner that plays the sheet's part.
    void SetSheetRunner(std::function<void(const CString& title)> runner) {
        m_sheetRunner = std::move(runner);
    }
    // The map move the sheet left in the page store: level from the section's length, the map
    // centred on the grid cell's point when it has one, the move flag cleared.
    void ApplyMapMove();
    // Display options: the configuration's four service switches, as the sheet's booleans.
    void ReadDisplayOptions(bool options[4]) const;
    // The options stored in the configuration (settings file saved) and in the traffic store.
    void StoreDisplayOptions(const bool options[4]);
    // Writes a tuning sentence to the receiver unit's port (serialised with the reader's port use).
    void SetTuningWriter(std::function<int(const char*, int)> writer) { m_tuningWriter = std::move(writer); }

    // The highway traffic download, run as the command (nothing before the reception is made).
    void Download();
    CTrafficDownload* GetDownload() const { return m_download.get(); }

private:
    ITrafficHost& m_host;
    CNaviConfig* m_config;
    std::unique_ptr<IBroadcastDecoder> m_decoder;
    std::unique_ptr<IBroadcastStores> m_stores;
    std::unique_ptr<CBroadcastReception> m_reception;
    std::function<void(const CString&)> m_sheetRunner;
    std::function<int(const char*, int)> m_tuningWriter;
    // The highway traffic download and its share of the view (the download is made on it, so it
    // goes first).
    std::unique_ptr<TrafficViewShare> m_share;
    std::unique_ptr<CTrafficDownload> m_download;
    // The traffic sheet is up (it reads the stores): a close asked meanwhile (the GPS reader's
    // receiver mode) waits until the sheet returns. Both under m_sheetLock.
    std::mutex m_sheetLock;
    bool m_sheetUp = false;
    bool m_closeDeferred = false;
};
