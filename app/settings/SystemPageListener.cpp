/*
 * Edits the system settings through a private copy. The copy covers the receivers, the carrier,
 * the hardware keys, the user's eight menu entries and the initial menu. Building the page loads
 * the copy, selects the tab given at construction, clears both menu-change flags and shows every
 * control. OnControl finds the changed control, matching numbered names by formatting each
 * candidate. UpdatePortControls is called after any change that affects the receivers, so the port
 * and speed choices follow the ZARN and separate-GPS flags. FindReceivers fills the receiver
 * fields from the main view's search. Save writes everything back and then writes the settings
 * file.
 */
#include "app/settings/SystemPageListener.h"

#include "app/settings/SettingsPageView.h"
#include "config/NaviConfig.h"
#include "platform/window/Afx.h"

namespace {
constexpr const char16_t* kDatum = u"수신좌표계그룹";
constexpr const char16_t* kPort = u"Port설정";
constexpr const char16_t* kSpeed = u"BaudRate설정";
constexpr const char16_t* kSeparate = u"별도 GPS 수신기 사용";
constexpr const char16_t* kZarn = u"ZARN 수신기 사용";
constexpr const char16_t* kCarrier = u"통신사설정";
constexpr const char16_t* kKeysInUse = u"사용";
constexpr const char16_t* kInitialMenu = u"초기메뉴설정그룹";

// Formats the name with the index, so "Button설정%d" with 2 gives "Button설정2".
CString Numbered(const char16_t* format, int i) {
    CString name;
    name.Format(format, i);
    return name;
}

// The index in "<prefix><digit>" names, -1 for any other name.
int NumberedIndex(const CString& name, const char16_t* prefix, int count) {
    // Builds and compares one formatted name per index, so a name that does not match costs count
    // formatted comparisons.
    for (int i = 0; i < count; ++i)
        if (name == Numbered(prefix, i)) return i;
    return -1;
}
} // namespace

void CSystemPageListener::OnPageBuilt(const NaviCommand&) {
    const CNaviConfig& c = *m_config;
    m_datum = c.GetValue(SettingId::NoDatumShift);
    m_port = c.GetValue(SettingId::GpsPort);
    m_speed = c.GetValue(SettingId::GpsSpeed);
    m_separateGps = c.GetValue(SettingId::SeparateGps);
    m_zarn = c.GetValue(SettingId::BroadcastReceiver);
    // Held as 16 bits unsigned and written back through int16_t, so a stored -1 loads as 65535 and
    // saves again as -1.
    m_carrier = static_cast<std::uint16_t>(c.GetValue(SettingId::MobileCarrier));
    // Any non-zero value loads as 1.
    m_keysInUse = c.GetValue(SettingId::HardwareKeys) != 0 ? 1 : 0;
    m_initialMenu = c.GetValue(SettingId::InitialMenu);
    c.GetButtonFunctions(m_keys);
    for (int i = 0; i < 8; ++i)
        m_userMenu[i] = static_cast<std::uint16_t>(c.GetValue(SettingId::UserMenuButton1 + i));
    m_changed = 0;
    // Both flags restart on each build, so they report changes made since the page was last built.
    m_initialMenuChanged = 0;
    m_userMenuChanged = 0;

    SetControl(u"환경설정패널들", m_tab);
    SetControl(u"환경설정탭", m_tab);
    SetControl(kDatum, m_datum);
    SetControl(kPort, m_port);
    SetControl(kSpeed, m_speed);
    SetControl(kSeparate, m_separateGps);
    SetControl(kZarn, m_zarn);
    // Sent after the port and speed values, so the -1 or -2 state is the last thing those controls
    // receive.
    UpdatePortControls();
    SetControl(kCarrier, m_carrier);
    SetControl(kKeysInUse, m_keysInUse);
    for (int i = 0; i < 4; ++i) SetControl(Numbered(u"Button설정%d", i).GetString(), m_keys[i]);
    for (int i = 0; i < 8; ++i) SetControl(Numbered(u"나만의메뉴%d", i).GetString(), m_userMenu[i]);
    SetControl(kInitialMenu, m_initialMenu);
}

void CSystemPageListener::UpdatePortControls() {
    // The ZARN unit alone reads its own fixed port: nothing to choose.
    const int value = m_separateGps == 0 && m_zarn != 0 ? -2 : -1;
    SetControl(kPort, value);
    SetControl(kSpeed, value);
}

void CSystemPageListener::OnControl(const NaviCommand& cmd) {
    const CString& name = cmd.target;
    const int value = cmd.param1;
    if (name == CString(u"수신기자동찾기")) {
        // Returns before the page is marked changed; FindReceivers marks it itself, and only when
        // something was found.
        FindReceivers();
        return;
    }
    // Menu entries are matched first. Each index gets its own formatted name, so "나만의메뉴3" sets
    // entry 3.
    if (const int entry = NumberedIndex(name, u"나만의메뉴%d", 8); entry >= 0) {
        m_userMenu[entry] = static_cast<std::uint16_t>(value);
        m_userMenuChanged = 1;
    } else if (const int key = NumberedIndex(name, u"Button설정%d", 4); key >= 0) {
        // A key change raises no flag of its own; only m_changed records it.
        m_keys[key] = static_cast<std::uint16_t>(value);
    } else if (name == CString(kDatum)) {
        m_datum = value;
    } else if (name == CString(kPort)) {
        m_port = value;
    } else if (name == CString(kSpeed)) {
        m_speed = value;
    } else if (name == CString(kSeparate)) {
        m_separateGps = value;
        UpdatePortControls();
    } else if (name == CString(kZarn)) {
        m_zarn = value;
        // The separate GPS receiver goes beside the ZARN unit: without the unit it is not used.
        if (m_zarn == 0 && m_separateGps != 0) {
            m_separateGps = 0;
            SetControl(kSeparate, 0);
        }
        UpdatePortControls();
    } else if (name == CString(kCarrier)) {
        m_carrier = static_cast<std::uint16_t>(value);
    } else if (name == CString(kInitialMenu)) {
        m_initialMenu = value;
        m_initialMenuChanged = 1;
    } else if (name == CString(kKeysInUse)) {
        // Only 1 counts as on; any other index stores 0.
        m_keysInUse = value == 1 ? 1 : 0;
    } else {
        // Unknown names leave the page unchanged.
        return;
    }
    m_changed = 1;
}

void CSystemPageListener::FindReceivers() {
    int port = 0, speed = 0;
    bool unit = false, separate = false;
    bool found = false;
    {
        // The wait cursor lives only in this block, so it is gone before either notice appears.
        CWaitCursor wait;
        // A missing view counts as not found, and the copy stays as it was.
        found = m_view && m_view->FindReceivers(port, speed, unit, separate);
        if (found) {
            // A found receiver also sets the coordinate-system choice back to 0.
            m_datum = 0;
            m_port = port;
            m_speed = speed;
            m_separateGps = separate ? 1 : 0;
            m_zarn = unit ? 1 : 0;
            SetControl(kDatum, m_datum);
            SetControl(kPort, m_port);
            SetControl(kSpeed, m_speed);
            SetControl(kSeparate, m_separateGps);
            SetControl(kZarn, m_zarn);
            m_changed = 1;
        }
    }
    if (!found) {
        Notice(kNotFound);
        return;
    }
    // Runs after the new flags are shown, so the port and speed controls end in the state the
    // found receivers need.
    UpdatePortControls();
    Notice(kFound);
}

bool CSystemPageListener::Save() {
    CNaviConfig& c = *m_config;
    c.SetValue(SettingId::NoDatumShift, m_datum);
    c.SetValue(SettingId::GpsPort, m_port);
    c.SetValue(SettingId::GpsSpeed, m_speed);
    c.SetValue(SettingId::SeparateGps, m_separateGps);
    c.SetValue(SettingId::BroadcastReceiver, m_zarn);
    c.SetValue(SettingId::InitialMenu, m_initialMenu);
    c.SetValue(SettingId::MobileCarrier, static_cast<std::int16_t>(m_carrier));
    // The key functions are written as one block, and the on/off flag for the keys separately
    // after them.
    c.SetButtonFunctions(m_keys);
    c.SetValue(SettingId::HardwareKeys, m_keysInUse);
    for (int i = 0; i < 8; ++i) c.SetValue(SettingId::UserMenuButton1 + i, m_userMenu[i]);
    m_changed = 0;
    return SaveFile();
}
