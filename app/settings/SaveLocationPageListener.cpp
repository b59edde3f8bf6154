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
    if (m_changed && !SaveOrTell()) return; // not stored: said, and the page stays
    Notice(kApplied);
    SetResult(3);
    Close();
}

bool CSaveLocationPageListener::Save() {
    const bool moving = (m_config->GetValue(SettingId::CurrentStorage) != 0) != (m_location != 0);
    m_config->SetValue(SettingId::CurrentStorage, m_location);
    m_changed = 0;
    // A new location is written by the move that follows the page (ApplyStorageLocationChange),
    // as its last step: a settings file naming a folder the files are not in yet would hide them
    // from a run that starts before the move is done.
    return moving || SaveFile();
}
