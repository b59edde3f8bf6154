// The view's small dialog windows: the volume window (made once with the skinned user interface,
// run modally on the volume command, toggled by "Mute"), the program information and the start-up
// warning "경고창" shown over the map once per run. It owns the two windows that outlive one
// command and whether the warning was shown. They open over the window it is given; what else it
// needs of the view comes through IDialogsHost.
//
// Everything runs on the user-interface thread.
#pragma once

#include <memory>

class CVolumeDlg;
class CWarningDlg;
class CWnd;
class NaviMainScreen;

// What the view's dialog windows ask of the view.
class IDialogsHost {
public:
    virtual ~IDialogsHost() = default;
    // The main-screen overlay (null before the skinned user interface is set up): the windows
    // take its builder and menu mode.
    virtual NaviMainScreen* DialogsScreen() = 0;
    // A command with a number sent to the main screen (the volume slider's new value).
    virtual void SendDialogsCommand(int id, int param1) = 0;
    // The main screen brought back (the program information left by its "home" button).
    virtual void RestoreDialogsScreen() = 0;
};

class CViewDialogs {
public:
    // The windows open over parent (the view).
    CViewDialogs(IDialogsHost& host, CWnd& parent);
    ~CViewDialogs();
    CViewDialogs(const CViewDialogs&) = delete;
    CViewDialogs& operator=(const CViewDialogs&) = delete;

    // The volume window made (once) for the device type; both windows deleted (twice is
    // harmless).
    void SetUp();
    void TearDown();
    // The volume window: whether it was made, the window itself (null before), run modally with
    // the main screen's builder and menu mode and the slider told the level chosen, and muted or
    // unmuted. Nothing without the window.
    bool HasVolumeWindow() const { return m_volumeWnd != nullptr; }
    CVolumeDlg* VolumeWindow() const { return m_volumeWnd.get(); }
    void ShowVolumeWindow();
    void ToggleMute();
    // The program information run modally; its result 3 brings the main screen back.
    void ShowProgramInfo();
    // The start-up warning, shown once per run over the parent once the main screen is up and the
    // parent has its window; the dialog stays (null before).
    void ShowStartupWarning();
    CWarningDlg* WarningDialog() const { return m_warningDlg.get(); }

private:
    IDialogsHost& m_host;
    CWnd& m_parent;
    std::unique_ptr<CVolumeDlg> m_volumeWnd;
    std::unique_ptr<CWarningDlg> m_warningDlg;
    bool m_warningShown = false;
};
