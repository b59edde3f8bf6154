// The GPS log as the program runs it: the logging panel's start/stop wish and folder choice, the
// log file the GPS reader opens, appends the receiver's raw bytes to and closes (from its own
// thread), and the figures the panel shows (free bytes of "My Documents\Velko" and of the data
// card). The main view owns one and passes its calls through; it gives the log its data folder
// at construction and the panel's parent window when the panel opens.
#pragma once

#include "app/gps/GpsLogFile.h"
#include "platform/base/CString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CLogPanelWnd;
class CWnd;

class CGpsLog {
public:
    // What the logging panel is given to show: the free bytes of "My Documents\Velko" and of the
    // data card, the logging state and the folder choice.
    struct PanelFigures {
        std::uint64_t memoryFree = 0;
        std::uint64_t cardFree = 0;
        bool logging = false;
        int place = 0;
        bool open = false; // the panel is up: its figures are left alone
    };

    explicit CGpsLog(std::function<CString()> dataFolder);
    ~CGpsLog();
    CGpsLog(const CGpsLog&) = delete;
    CGpsLog& operator=(const CGpsLog&) = delete;

    // The panel's start/stop flag (the GPS reader opens or closes the log when the flag and the
    // log differ) and its folder choice (0 "My Documents\Velko", otherwise the data folder).
    void SetWanted(bool on) { m_wanted = on; }
    bool Wanted() const { return m_wanted.load(); }
    void SetPlace(int place) { m_place = place; }
    bool IsLogging() const { return m_logging.load(); }
    void SetLogging(bool on) { m_logging = on; }

    // Opens the next log file in the chosen folder; false when it cannot be opened.
    bool Start();
    // Closes the log; false when none was open.
    bool Stop();
    void Append(const char* bytes, int count);
    // The log file open or closed last.
    CString Path() const;

    // Gathers the panel's figures, unless the panel is up or a log is wanted.
    void UpdatePanelFigures();
    const PanelFigures& Figures() const { return m_figures; }
    void SetPanelOpen(bool open) { m_figures.open = open; }
    // Shows the panel over parent with the figures gathered last; its start/stop and folder
    // choice become the wish the GPS reader follows when it closes. Nothing while it is up.
    void ShowPanel(CWnd* parent);
    bool IsPanelShown() const;
    CLogPanelWnd* PanelWnd() const { return m_panel.get(); }

private:
    std::function<CString()> m_dataFolder;
    // Read on the GPS reader's thread.
    std::atomic<bool> m_wanted{false};
    std::atomic<int> m_place{0};
    std::atomic<bool> m_logging{false};
    CGpsLogFile m_file;
    PanelFigures m_figures;
    std::unique_ptr<CLogPanelWnd> m_panel;
};
