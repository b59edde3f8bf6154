// The GPS information window as the main view runs it: made on first use with the configuration,
// opened over the view (or closed when it is open) in the handheld's layout, fed the signal
// quality, and the settings its panel applies handed back. The view owns one and reaches it
// through one-line delegations; it reaches the view only through IGpsHost.
#pragma once

#include <memory>

class CGpsInfoDlg;
class CNaviConfig;
class CPositionWorkers;
class CWnd;
class NaviRcBuilder;

// What the GPS information window's owner asks of the view (user-interface thread).
class IGpsHost {
public:
    virtual ~IGpsHost() = default;
    // The window the dialog opens over, and the skin it is drawn with (null: none yet).
    virtual CWnd* GpsDialogParent() = 0;
    virtual NaviRcBuilder* GpsDialogBuilder() = 0;
    // The GPS reader the dialog resets and probes through (null before it is made).
    virtual CPositionWorkers* GpsWorkers() = 0;
    // The receiver's state as the view last showed it.
    virtual int GpsSignalQuality() = 0;
    // The dialog's settings panel applied new receiver settings.
    virtual void GpsSettingsApplied() = 0;
    // Plays one of the voice player's added prompts (nothing before guidance is made).
    virtual void PlayGpsPrompt(int prompt) = 0;
};

class CViewGps {
public:
    // The additional voice prompt of the window's show mode 2.
    static constexpr int kSkyViewPrompt = 177;
    static constexpr int kSkyViewPromptMode = 2;

    // config: what the window is made with (null: the process's configuration).
    CViewGps(IGpsHost& host, CNaviConfig* config);
    ~CViewGps();
    CViewGps(const CViewGps&) = delete;
    CViewGps& operator=(const CViewGps&) = delete;

    // The window (made on first use; open or not).
    CGpsInfoDlg& Dialog();
    bool IsOpen() const;
    void Close();
    // Opens the window over the view, or closes it when it is open.
    void ShowSkyView();
    // The receiver's state, shown by a window already made.
    void SetSignalQuality(int state);

private:
    IGpsHost& m_host;
    CNaviConfig* m_config;
    std::unique_ptr<CGpsInfoDlg> m_dialog;
};
