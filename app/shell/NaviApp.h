// The application object: brings the system up in a fixed order (one instance per device root,
// Korean text, the handheld model, memory, the data folder on a storage card, the configuration
// store, the user-data lists, the main window's document, frame and view, the start sound and the
// view's first loading) and sets the process-wide values every other part reads (AppValues.h).
#pragma once

#include "app/shell/AppValues.h"
#include "config/DeviceModel.h"
#include "platform/base/CString.h"
#include "platform/window/Afx.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAboutDlg;
class CLocusRecorder;
class CNaviConfig;

// The virtual-key codes of a device type's four application buttons, first to fourth (0: the
// device has no such button); device type 10 takes GAPI's default keys A, B and C.
std::array<std::uint16_t, 4> ApplicationKeysFor(int deviceType);

class CNaviApp : public CWinApp {
public:
    static constexpr std::uint64_t kMinimumFreeBytes = 15000000;
    // The exit code of a start-up that stopped (a second instance ends with 0).
    static constexpr int kStartFailed = 1;

    CNaviApp();
    ~CNaviApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout() override;

    // The start-up steps, in the order InitInstance runs them.
    // False when another instance runs on this device root. True at once when the instance
    // mutex was taken already and handed over (AdoptInstanceMutex).
    bool TakeInstanceMutex();
    // The single-instance mutex, taken by the program before it made any window; owned from now on.
    void AdoptInstanceMutex(HANDLE mutex) { m_instanceMutex = mutex; }
    bool IsKoreanSupported();
    void DetectDeviceType();
    // True for CE 4.20, false for 4.10, false with a message for anything else.
    bool CheckPlatformVersion();
    // Free store plus free memory against 15,000,000 bytes; false when the user chose to stop.
    bool CheckMemory();
    bool FindMapDataFolder();
    bool CreateConfigStore();
    void SetStorageLocation();
    bool OpenPilotDatabases();
    void LoadDeletedSafePoints();
    void LoadRecentDestinations();
    void LoadSafePoints();
    void SetupBluetoothPort();
    // At shutdown: "BtBrowserEnabled" back as it was found.
    void RestoreBtBrowserSetting();

    // The free bytes the memory check counts (exposed for tests).
    static std::uint64_t FreeBytes();
    bool PilotDatabasesReady() const { return m_pilotReady != 0; }
    std::int32_t BtPortNumber() const { return m_btPort; }
    std::int32_t SavedBtBrowserSetting() const { return m_savedBtBrowser; }

    // Whether the start ended because another instance runs on this device root.
    bool FoundAnotherInstance() const { return m_anotherInstance; }
    // Why the start stopped (kStartFailed), in words for standard error; empty when it did not.
    const std::string& StartFailure() const { return m_startFailure; }

    // Set by a document template's view once its first loading has run.
    void SetViewInitialised(bool on) { m_viewInitialised = on; }
    bool IsViewInitialised() const { return m_viewInitialised; }

private:
    // Steps 12-19: the document template, the logo, the start sound and the view's first loading.
    bool StartMainWindow();
    // Loads one of the user's stored lists (item: its name for the user); a missing file becomes
    // an empty one, a damaged one is kept aside and noted for TellDamagedLists.
    template <class List> void LoadList(List& list, const CString& path, const char16_t* item);
    // Notes a settings file that was moved aside, with how many of its settings were taken, for
    // the same notice as the damaged lists.
    void NoteConfigDamage();
    // Notes damaged files of the stores that were kept aside (host paths) while what they held
    // was written anew: what (a database's name, the registry) and what became of it.
    void NoteKeptStoreFiles(const std::vector<std::string>& kept, const char16_t* what, const char16_t* done);
    // Notes a driving trail that was no trail when the view loaded it: kept aside (or, where it
    // could not be moved, left and not written over) while a fresh trail starts.
    void NoteTrailDamage(const CLocusRecorder* trail);
    // One notice for every damaged list found at start-up, once the main screen is up (after one
    // for a switch of the storage location that start-up finished or undid).
    void TellDamagedLists();

    std::uint8_t m_pilotReady = 0;
    CNaviConfig* m_config = nullptr;
    std::int32_t m_savedBtBrowser = -1;
    CAboutDlg* m_about = nullptr;
    std::int32_t m_btPort = 0;
    HANDLE m_instanceMutex = nullptr;
    bool m_viewInitialised = false;
    bool m_anotherInstance = false;
    std::string m_startFailure;
    std::vector<CString> m_damagedLists;
    std::vector<CString> m_storageNotes;
};
