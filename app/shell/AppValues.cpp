/*
 * Defines the process-wide values that AppValues.h declares; each starts at zero, empty or null
 * until start-up writes it, except the key layout, which starts at 4.
 */
#include "app/shell/AppValues.h"

namespace navi {
std::int16_t g_deviceType = 0;
std::int16_t g_keyLayout = 4;
std::uint8_t g_gapiKeys = 0;
std::uint16_t g_appKeys[4] = {};
CString g_dataFolder;
CString g_cardFolder;
CString g_recentDestPath;
UINT g_broadcastMessage = 0;
CFrameWnd* g_mainFrame = nullptr;
CView* g_mainView = nullptr;
std::atomic<bool> g_trailSaveFailed{false};
std::atomic<int> g_trailSaveError{0};
std::string g_dataProblem;
std::function<void()> g_restoreBtBrowser;
} // namespace navi
