/*
 * Edits the voice-guidance and button-sound on/off settings through a private copy. Save writes
 * the copy and the settings file, and only when the file was written does it tell the main view to
 * switch the sounds.
 */
#include "app/settings/SoundPageListener.h"

#include "app/settings/SettingsPageView.h"
#include "config/NaviConfig.h"

namespace {
constexpr const char16_t* kVoiceGroup = u"음성안내ONOFF그룹";
constexpr const char16_t* kButtonGroup = u"버튼효과음ONOFF그룹";
} // namespace

void CSoundPageListener::OnPageBuilt(const NaviCommand&) {
    // Only 1 counts as on, so any other stored value loads as off and is saved as 0.
    m_voice = m_config->GetValue(SettingId::VoiceGuidance) == 1 ? 1 : 0;
    m_buttonSound = m_config->GetValue(SettingId::ButtonSounds) == 1 ? 1 : 0;
    m_changed = 0;
    ShowValues();
}

void CSoundPageListener::ShowValues() {
    // The group index is inverted from the flag: on shows index 0 and off shows index 1.
    SetControl(kVoiceGroup, m_voice ? 0 : 1);
    SetControl(kButtonGroup, m_buttonSound ? 0 : 1);
}

void CSoundPageListener::OnControl(const NaviCommand& cmd) {
    if (cmd.target == CString(kVoiceGroup))
        m_voice = cmd.param1 == 0 ? 1 : 0;
    else if (cmd.target == CString(kButtonGroup))
        m_buttonSound = cmd.param1 == 0 ? 1 : 0;
    else
        return;
    m_changed = 1;
}

bool CSoundPageListener::Save() {
    m_config->SetValue(SettingId::VoiceGuidance, m_voice);
    m_config->SetValue(SettingId::ButtonSounds, m_buttonSound);
    m_changed = 0;
    const bool saved = SaveFile();
    // Applied once stored: a change the file does not hold would be gone at the next start.
    if (saved && m_view) {
        m_view->SetVoiceGuidance(m_voice != 0);
        m_view->SetClickSound(m_buttonSound != 0);
        // The message box sound follows the same button-sound setting as the click.
        m_view->SetMessageBoxSound(m_buttonSound != 0);
    }
    return saved;
}
