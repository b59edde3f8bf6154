// The process-wide values the application object (shell/NaviApp) sets at start-up and every room
// reads. They live apart from the application object so that a room reads them without seeing
// the object that makes the main window, its document and view.
#pragma once

#include "platform/base/CString.h"
#include "platform/window/Afx.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Process-wide values, written only by the start-up.
namespace navi {
extern std::int16_t g_deviceType;           // handheld model code (DetectDeviceType)
extern std::int16_t g_keyLayout;            // programmable application keys: 4, 3 or 2
extern std::uint8_t g_gapiKeys;             // 1: keys through GAPI input; 0: hot keys
extern std::uint16_t g_appKeys[4];          // virtual-key codes of the application buttons
extern CString g_dataFolder;                // "<card>\MapData"
extern CString g_cardFolder;                // the card "MapData" was found on
extern CString g_recentDestPath;            // the recent-destination file
extern UINT g_broadcastMessage;             // "DOVADEDAD_BRODCAST_MESSAGE" on device types 7 and 23
extern CFrameWnd* g_mainFrame;              // set by the main frame
extern CView* g_mainView;                   // set by the main view
extern std::atomic<bool> g_trailSaveFailed; // the view's last trail save failed (said at the end)
// Why it failed: an errno value, kTrailInTheWay (a damaged trail at its name could not be kept
// aside, so nothing may replace it), 0 unknown.
constexpr int kTrailInTheWay = -1;
extern std::atomic<int> g_trailSaveError;
// Why the view's first loading could not use the device's data (empty while it could), for the
// start-up to say on standard error when it stops there.
extern std::string g_dataProblem;
// The application object's "BtBrowserEnabled" put back as it was found, set while the object
// lives (empty without one): the GPS workers' end calls it.
extern std::function<void()> g_restoreBtBrowser;
} // namespace navi
