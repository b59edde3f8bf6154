/*
 * Edits the safe-driving settings through a private copy. The copy holds five check values and one
 * speed index for each of five road classes. Building the page loads the copy, clears the chosen
 * row and shows every control. A tap on a check stores its value. The class group chooses the row
 * that plus and minus then step, within 0 to kTopSpeed. Reset puts fixed defaults into the copy
 * only; like every other change, it reaches the configuration only through Save.
 */
#include "app/settings/SafeDrivePageListener.h"

#include "config/NaviConfig.h"
#include "skinui/controls/NaviControlIds.h"

namespace {
constexpr const char16_t* kChecks[5] = {u"상시안전운행구간", u"주의안전운행구간", u"사용자등록안전운행구간",
                                        u"최저속도안내", u"안내 없음"};
constexpr int kCmdStepped = 2025;
} // namespace

void CSafeDrivePageListener::OnPageBuilt(const NaviCommand&) {
    const CNaviConfig& c = *m_config;
    m_alwaysOn = c.GetValue(SettingId::SafeWarning1);
    m_caution = c.GetValue(SettingId::SafeWarning2);
    m_userPoints = c.GetValue(SettingId::SafeWarning3);
    m_minimum = c.GetValue(SettingId::MinimumSpeed);
    m_noGuidance = c.GetValue(SettingId::MinimumSpeedGuidance);
    m_changed = 0;
    for (int i = 0; i < 5; ++i) {
        // The five speed settings are consecutive ids starting at WarningSpeed1.
        m_speeds[i] = c.GetValue(SettingId::WarningSpeed1 + i);
        // A speed the list does not hold is shown as "없음", and saved so with the user's next
        // change (by itself it is none: leaving the page untouched asks nothing).
        if (m_speeds[i] < 0 || m_speeds[i] > kTopSpeed) m_speeds[i] = 0;
    }
    // No row is chosen after a rebuild, so plus and minus do nothing until a class is picked
    // again.
    m_row = -1;
    ShowValues();
}

void CSafeDrivePageListener::ShowSpeed(int row) {
    // The load clamp and the stepping keep each index within 0 to kTopSpeed, so the kSpeedTexts
    // lookup stays inside the table.
    Send(kSpeedLabels[row], kCmdSetLabelText, m_speeds[row], kSpeedTexts[m_speeds[row]]);
}

void CSafeDrivePageListener::ShowValues() {
    const std::int32_t values[5] = {m_alwaysOn, m_caution, m_userPoints, m_minimum, m_noGuidance};
    for (int i = 0; i < 5; ++i) SetControl(kChecks[i], values[i]);
    for (int row = 0; row < 5; ++row) ShowSpeed(row);
}

void CSafeDrivePageListener::OnControl(const NaviCommand& cmd) {
    const CString& name = cmd.target;
    std::int32_t* checks[5] = {&m_alwaysOn, &m_caution, &m_userPoints, &m_minimum, &m_noGuidance};
    for (int i = 0; i < 5; ++i)
        if (name == CString(kChecks[i])) {
            *checks[i] = cmd.param1;
            m_changed = 1;
            return;
        }
    if (name == CString(u"경고음안내그룹")) {
        // A selection outside 0 to 4 clears the row instead of pointing past m_speeds.
        m_row = cmd.param1 >= 0 && cmd.param1 < 5 ? cmd.param1 : -1;
    } else if (name == CString(u"플러스") || name == CString(u"마이너스")) {
        if (m_row < 0) return;
        const bool up = name == CString(u"플러스");
        std::int32_t& speed = m_speeds[m_row];
        // At the limits the value stays where it is: plus at 13 keeps 13. The page is still marked
        // changed and the label is still re-shown.
        if (up && speed < kTopSpeed) ++speed;
        if (!up && speed > 0) --speed;
        m_changed = 1;
        ShowSpeed(m_row);
        // Only a step down sends this extra command to the label.
        if (!up) Send(kSpeedLabels[m_row], kCmdStepped, -1);
    } else if (name == CString(u"Reset")) {
        m_alwaysOn = 1;
        m_caution = 0;
        m_userPoints = 1;
        m_minimum = 0;
        m_noGuidance = 0;
        // Default indices map through kSpeedTexts to 120, 110, 110, 90 and 90.
        const std::int32_t speeds[5] = {10, 9, 9, 7, 7};
        for (int i = 0; i < 5; ++i) m_speeds[i] = speeds[i];
        m_changed = 1;
        ShowValues();
        // Nothing is saved yet; the reset stays in the copy until Apply or a yes on leaving.
        Notice(kResetDone);
    }
}

bool CSafeDrivePageListener::Save() {
    CNaviConfig& c = *m_config;
    c.SetValue(SettingId::SafeWarning1, m_alwaysOn);
    c.SetValue(SettingId::SafeWarning2, m_caution);
    c.SetValue(SettingId::SafeWarning3, m_userPoints);
    c.SetValue(SettingId::MinimumSpeed, m_minimum);
    for (int i = 0; i < 5; ++i) c.SetValue(SettingId::WarningSpeed1 + i, m_speeds[i]);
    c.SetValue(SettingId::MinimumSpeedGuidance, m_noGuidance);
    m_changed = 0;
    return SaveFile();
}
