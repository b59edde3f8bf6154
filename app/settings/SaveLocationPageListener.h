// The save-location page "사용자정보-정보저장위치": whether the user's data is kept in the
// handheld's memory ("PDA", 0) or on the storage card ("저장장치", 1), setting 64. The page stores
// the choice; the data moves to the new place through the mover the caller gives (at once, so
// that the page says only what the move came to), or, without one, once the page has closed.
#pragma once

#include "app/settings/SettingsPageListener.h"

#include <cstdint>
#include <functional>

class CSaveLocationPageListener : public CSettingsPageListener {
public:
    static constexpr const char16_t* kPageName = u"사용자정보-정보저장위치";
    static constexpr const char16_t* kApplied = u"적용하였습니다.";

    // Moves the saved data from the location oldValue names to the one setting 64 names now and
    // says how it ended in one notice (doneText when it is done); false when it did not move (the
    // old location back in force).
    using MoveStorage = std::function<bool(int oldValue, const CString& doneText)>;

    CSaveLocationPageListener(CNaviCommonDlg* dialog, CNaviConfig* config, ISettingsPageView* view)
        : CSettingsPageListener(dialog, config, view) {}

    void SetStorageMover(MoveStorage move) { m_move = std::move(move); }
    bool Save() override;

protected:
    void OnPageBuilt(const NaviCommand& cmd) override;
    void OnControl(const NaviCommand& cmd) override;
    // "Apply": saves what changed, says so, and leaves the page with result 3. A new location says
    // so through its move: "적용하였습니다." once the data is there, else why it is not.
    void OnApply() override;
    int HereResult() const override { return 4; }

private:
    // Stores the chosen location; a new one moves the data (through the mover, saying doneText
    // when done). False when the settings file could not be written.
    bool Store(const CString& doneText);

    std::int32_t m_location = 1; // setting 64
    MoveStorage m_move;
};
