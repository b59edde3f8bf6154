/*
 * Keeps a copy of the display settings while the page is open. LoadCopy reads the store into the
 * members and OnPageBuilt presets each control from them. OnControl records each user change in
 * the copy and marks it changed. Save writes the copy back, stores the file, and only then passes
 * the facility-bar and colour changes to the view. The facility choice is kept bitwise inverted
 * while "표시 안함" is checked, so one value holds both the choice and the flag.
 */
#include "app/settings/DisplayPageListener.h"

#include "app/settings/SettingsPageView.h"
#include "config/NaviConfig.h"
#include "platform/files/Files.h"
#include "skinui/controls/NaviControlIds.h"

namespace {

constexpr const char16_t* kLevelCombos[5] = {u"안내레벨콤보", u"교차로레벨콤보", u"저속레벨콤보",
                                             u"중속레벨콤보", u"고속레벨콤보"};
// Level settings 4-8 outside their combo: setting 4 defaults to level 8, the others to "변경없음".
constexpr std::int32_t kLevelDefaults[5] = {8, -1, -1, -1, -1};
// The two hour combos and the "~" between them, shown only while "사용자 정의 시간 사용" is on.
constexpr const char16_t* kTimeControls[3] = {u"야간시작시간", u"야간종료시간", u"~"};
constexpr int kPoiChoices = 7;
// An hour's combo index is the hour less the first hour, so night start 19 is index 3 and night
// end 7 is also index 3.
constexpr int kNightStartFirst = 16, kNightStartLast = 24, kNightStartDefault = 19;
constexpr int kNightEndFirst = 4, kNightEndLast = 12, kNightEndDefault = 7;
constexpr const char16_t* kDayKey = u"기본지도색상";
constexpr const char16_t* kNightKey = u"야간지도색상";

// The last slot is zeroed after the read, so a name that fills the whole field still ends inside
// the buffer.
CString SchemeName(const CNaviConfig& config, const char16_t* key) {
    char16_t buffer[CNaviConfig::kNameChars + 1] = {};
    config.GetMapColorName(key, buffer);
    buffer[CNaviConfig::kNameChars] = 0;
    return CString(buffer);
}

} // namespace

// Example: -1 gives 0, 7 gives 4 (IndexToLevel turns 4 back into 7), and 3 or 10 give -2, which
// LoadCopy replaces with the combo's default.
int CDisplayPageListener::LevelToIndex(std::int32_t value) {
    if (value == -1) return 0;
    if (value >= 4 && value <= 9) return value - 3;
    return -2;
}

void CDisplayPageListener::LoadCopy() {
    const CNaviConfig& c = *m_config;
    // A stored value that no control can show is shown as its default, which a save then keeps;
    // that is no change of the user's, so leaving the page untouched asks nothing.
    auto inRange = [](std::int32_t value, std::int32_t first, std::int32_t last, std::int32_t fallback) {
        return value >= first && value <= last ? value : fallback;
    };
    m_mapMode = c.GetValue(SettingId::MapViewMode);
    m_trail = c.GetValue(SettingId::DrivingTrail);
    m_mode = c.GetValue(SettingId::PedestrianMode);
    for (int i = 0; i < 5; ++i) {
        m_levels[i] = c.GetValue(SettingId::LevelGuidanceStart + i);
        if (LevelToIndex(m_levels[i]) < 0) m_levels[i] = kLevelDefaults[i];
    }
    m_nightStart =
        inRange(c.GetValue(SettingId::NightStartHour), kNightStartFirst, kNightStartLast, kNightStartDefault);
    m_nightEnd =
        inRange(c.GetValue(SettingId::NightEndHour), kNightEndFirst, kNightEndLast, kNightEndDefault);
    m_flags = c.GetValue(SettingId::NightColours);
    m_poi = c.GetValue(SettingId::FacilityIcons);
    // A negative stored value is an inverted choice with "표시 안함" checked: -3 is choice 2, hidden.
    // A choice outside 0 to 6 becomes choice 1, shown.
    const std::int32_t plain = m_poi < 0 ? ~m_poi : m_poi;
    if (plain < 0 || plain >= kPoiChoices) m_poi = 1;
    m_showNothing = m_poi < 0 ? 1 : 0;
    m_coloursChanged = 0;
    m_changed = 0;
}

void CDisplayPageListener::ShowTimeControls(bool show) {
    for (const char16_t* name : kTimeControls) ShowControl(name, show);
}

void CDisplayPageListener::OnPageBuilt(const NaviCommand& cmd) {
    // Every page-built command arrives here; only this page's own loads the copy and presets its
    // controls.
    if (cmd.control != CString(kPageName)) return;
    LoadCopy();
    SetControl(u"지도모드그룹", m_mapMode);
    // Row 0 of the trail group is a stored 1 and row 1 a stored 0; OnControl turns the row back
    // the same way.
    SetControl(u"궤적표시그룹", m_trail == 0 ? 1 : 0);
    SetControl(u"모드설정그룹", m_mode);
    // While "표시 안함" is checked the group shows its choice taken back.
    SetControl(u"지도에표시그룹", m_poi < 0 ? ~m_poi : m_poi);
    if (m_poi < 0) Send(u"지도에표시그룹", kCmdUncheck, ~m_poi);
    SetControl(u"표시 안함", m_showNothing);
    for (int i = 0; i < 5; ++i) SetControl(kLevelCombos[i], LevelToIndex(m_levels[i]));
    SetControl(u"야간시작시간", m_nightStart - kNightStartFirst);
    SetControl(u"야간종료시간", m_nightEnd - kNightEndFirst);
    // Bit 0 of the night flags is the night colour change; bit 1 is the user-defined hours, which
    // also decide whether the hour controls show.
    SetControl(u"야간시간에 색상 변경", m_flags & 1);
    ShowTimeControls((m_flags & 2) != 0);
    SetControl(u"사용자 정의 시간 사용", (m_flags >> 1) & 1);
    FillSchemes();
}

void CDisplayPageListener::FillSchemes() {
    m_dayName = SchemeName(*m_config, kDayKey);
    m_nightName = SchemeName(*m_config, kNightKey);
    // Entry 0 of both combos is "기본", so a stored name that no file matches leaves index 0.
    AddItem(u"기본지도색상콤보", kBuiltInScheme);
    AddItem(u"야간지도색상콤보", kBuiltInScheme);
    m_dayIndex = 0;
    m_nightIndex = 0;
    CString pattern;
    pattern.Format(u"%s\\Color\\Color_*.bin", m_config->GetDataFolder());
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.GetString(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    int count = 0;
    do {
        const CString file(data.cFileName);
        // "Color_" + name + ".bin"; a name the store's 100-byte field cannot hold whole would
        // name no file once saved, so it is not offered.
        const int nameLength = file.GetLength() - 6 - 4;
        if (nameLength <= 0 || nameLength >= CNaviConfig::kNameChars) continue;
        // The wildcard match is checked again, so only a name ending in ".bin", in any case, is
        // taken.
        if (file.Right(4).CompareNoCase(u".bin") != 0) continue;
        const CString name = file.Mid(6, nameLength);
        if (name == CString(kBuiltInScheme)) continue;
        AddItem(u"기본지도색상콤보", name);
        AddItem(u"야간지도색상콤보", name);
        ++count;
        // count is the combo index of this file's entry; the first file is 1, after "기본".
        if (name == m_dayName) m_dayIndex = count;
        if (name == m_nightName) m_nightIndex = count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    if (count == 0) return;
    SetControl(u"기본지도색상콤보", m_dayIndex);
    SetControl(u"야간지도색상콤보", m_nightIndex);
}

void CDisplayPageListener::OnControl(const NaviCommand& cmd) {
    const CString& name = cmd.target;
    const int value = cmd.param1;
    if (name == CString(u"궤적삭제")) {
        // The trail is cleared at once, and the return comes before m_changed is set, so this
        // alone leaves nothing to save.
        if (m_view) m_view->ClearTrail();
        Notice(kTrailCleared);
        return;
    }
    if (name == CString(u"지도모드그룹")) {
        m_mapMode = value;
    } else if (name == CString(u"궤적표시그룹")) {
        m_trail = value == 0 ? 1 : 0;
    } else if (name == CString(u"모드설정그룹")) {
        m_mode = value;
    } else if (name == CString(u"지도에표시그룹")) {
        // Picking a choice in the group ends "표시 안함", so the check box is cleared and the choice
        // is stored plain.
        m_poi = value;
        m_showNothing = 0;
        SetControl(u"표시 안함", 0);
    } else if (name == CString(u"표시 안함")) {
        const bool on = value != 0;
        // The sign checks keep a repeated event from inverting twice. When turned on, choice 2
        // becomes -3 and its row is unchecked; when turned off, -3 becomes 2 and row 2 is set
        // again.
        if (on && m_poi >= 0) {
            Send(u"지도에표시그룹", kCmdUncheck, m_poi);
            m_poi = ~m_poi;
        } else if (!on && m_poi < 0) {
            m_poi = ~m_poi;
            SetControl(u"지도에표시그룹", m_poi);
        }
        m_showNothing = on ? 1 : 0;
    } else if (name == CString(u"기본지도색상콤보")) {
        m_dayIndex = value;
        m_dayName = cmd.text;
        // Colour changes set m_coloursChanged so that Save has the view apply the colours anew.
        m_coloursChanged = 1;
    } else if (name == CString(u"야간지도색상콤보")) {
        m_nightIndex = value;
        m_nightName = cmd.text;
        m_coloursChanged = 1;
    } else if (name == CString(u"야간시간에 색상 변경")) {
        m_flags = (m_flags & ~1) | (value != 0 ? 1 : 0);
        m_coloursChanged = 1;
    } else if (name == CString(u"야간시작시간")) {
        m_nightStart = value + kNightStartFirst;
        m_coloursChanged = 1;
    } else if (name == CString(u"야간종료시간")) {
        m_nightEnd = value + kNightEndFirst;
        m_coloursChanged = 1;
    } else if (name == CString(u"사용자 정의 시간 사용")) {
        m_flags = (m_flags & ~2) | (value != 0 ? 2 : 0);
        ShowTimeControls(value != 0);
        m_coloursChanged = 1;
    } else {
        int level = -1;
        for (int i = 0; i < 5; ++i)
            if (name == CString(kLevelCombos[i])) level = i;
        // A control this page does not know returns without marking a change.
        if (level < 0) return;
        m_levels[level] = IndexToLevel(value);
    }
    m_changed = 1;
}

bool CDisplayPageListener::Save() {
    CNaviConfig& c = *m_config;
    c.SetValue(SettingId::MapViewMode, m_mapMode);
    c.SetValue(SettingId::DrivingTrail, m_trail);
    c.SetValue(SettingId::PedestrianMode, m_mode);
    for (int i = 0; i < 5; ++i) c.SetValue(SettingId::LevelGuidanceStart + i, m_levels[i]);
    c.SetValue(SettingId::NightStartHour, m_nightStart);
    c.SetValue(SettingId::NightEndHour, m_nightEnd);
    c.SetMapColorName(kDayKey, m_dayName.GetString());
    c.SetMapColorName(kNightKey, m_nightName.GetString());
    c.SetValue(SettingId::NightColours, m_flags);
    // The bar's entry and setting 49 take the plain selection; setting 3 keeps the inversion
    // that says "표시 안함".
    const std::int32_t selection = m_poi < 0 ? ~m_poi : m_poi;
    // The kept value is compared, inversion included, so toggling "표시 안함" also counts as a change:
    // stored 2 against -3 differs.
    const bool entryChanged = m_poi != c.GetValue(SettingId::FacilityIcons);
    if (entryChanged) c.SetValue(SettingId::PoiBarEntry, selection);
    c.SetValue(SettingId::FacilityIcons, m_poi);
    const bool saved = SaveFile();
    // m_changed is cleared even when storing fails, but m_coloursChanged stays set then, so a
    // later successful save still applies the colours.
    m_changed = 0;
    // The screen takes the change once the file holds it: a change that was not stored would
    // be gone at the next start.
    if (!saved) return false;
    if (m_view) {
        if (entryChanged) m_view->SetPoiBarEntry(selection);
        m_view->SetPoiBarSelection(m_showNothing ? -1 : selection);
    }
    if (m_coloursChanged) {
        if (m_view && !m_view->UpdateDayNightColors()) m_view->ApplyDayNightColors();
        m_coloursChanged = 0;
    }
    return true;
}
