#include "app/settings/SaveLocationPageListener.h"

#include "config/NaviConfig.h"

namespace {
constexpr const char16_t* kLocation = u"정보저장위치";
}

void CSaveLocationPageListener::OnPageBuilt(const NaviCommand& cmd) {
    if (cmd.control != CString(kPageName)) return;
    m_location = m_config->GetValue(SettingId::CurrentStorage);
    m_changed = 0;
    SetControl(kLocation, m_location);
}

void CSaveLocationPageListener::OnControl(const NaviCommand& cmd) {
    if (cmd.target != CString(kLocation)) return;
    m_location = cmd.param1;
    m_changed = 1;
}

void CSaveLocationPageListener::OnApply() {
    const bool moving = (m_config->GetValue(SettingId::CurrentStorage) != 0) != (m_location != 0);
    if (m_changed && moving && m_move) {
        // The move says how it ended, "적용하였습니다." among its words when it is done: one notice.
        Store(kApplied);
    } else {
        if (m_changed && !SaveOrTell()) return; // not stored: said, and the page stays
        Notice(kApplied);
    }
    SetResult(3);
    Close();
}

bool CSaveLocationPageListener::Save() {
    return Store(CString());
}

bool CSaveLocationPageListener::Store(const CString& doneText) {
    const int before = m_config->GetValue(SettingId::CurrentStorage);
    const bool moving = (before != 0) != (m_location != 0);
    m_config->SetValue(SettingId::CurrentStorage, m_location);
    m_changed = 0;
    if (!moving) return SaveFile();
    // A new location's settings file is written by the move, as its last step: a settings file
    // naming a folder the files are not in yet would hide them from a run that starts before the
    // move is done. The move says itself how it ended, and puts the old location back when it
    // could not move (without a mover the caller moves the data once the page has closed).
    if (!m_move) return true;
    MarkChildUp();
    m_move(before, doneText);
    return true;
}
