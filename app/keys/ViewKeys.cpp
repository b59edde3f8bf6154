/*
 * Handles the view's keys from its activation and key messages. RegisterKeys takes the application
 * buttons, either through GAPI input or as hot keys of the view's window, and records each hot key
 * in m_captured under its own key code. ReleaseKeys gives them all back. A press of a taken button
 * arrives through OnHotKey and marks m_hotPressed, so its key-up is swallowed; other buttons run
 * their function on key-up. An arrow key-down starts a repeating drag scroll that the arrow key-up
 * ends.
 */
#include "app/keys/ViewKeys.h"

#include "app/keys/HotKeyCapture.h"
#include "platform/window/Shell.h"
#include "platform/window/Window.h"

void CViewKeys::RegisterKeys() {
    // Releasing first lets this run on every activation without holding a GAPI session or hot keys
    // twice.
    ReleaseKeys();
    if (m_useGapi) {
        GXGetDefaultKeys(GX_NORMALKEYS);
        m_gapiOpen = GXOpenInput() != 0;
        return;
    }
    const HWND window = m_view.KeyWindow();
    if (!window) return;
    // Stored so that ReleaseKeys unregisters from the window the keys were taken on.
    m_captureWindow = window;
    // Holds coredll while the keys are taken; freed at once afterwards.
    CHotKeyCapture capture;
    for (int i = 0; i < 4; ++i) {
        // A key the device does not have (code 0) is never taken.
        if (!m_view.Setting(SettingId::HardwareKey1 + i) || m_keys[i] == 0) continue;
        // The key code is both the hot key id and the virtual key, which is how ReleaseKeys and
        // OnHotKey find a button through m_captured alone; only a successful capture is recorded.
        if (capture.Capture(window, m_keys[i], m_keys[i])) m_captured[i] = m_keys[i];
    }
}

void CViewKeys::ReleaseKeys() {
    if (m_gapiOpen) {
        GXCloseInput();
        m_gapiOpen = false;
    }
    for (std::uint16_t& key : m_captured) {
        if (key) CHotKeyCapture::Release(m_captureWindow, key);
        key = 0;
    }
    m_hotPressed.fill(false);
    m_captureWindow = nullptr;
}

int CViewKeys::CapturedCount() const {
    int n = 0;
    for (std::uint16_t key : m_captured) n += key != 0;
    return n;
}

void CViewKeys::OnActivate(bool activate) {
    if (!activate || !m_view.Setting(SettingId::HardwareKeys))
        ReleaseKeys();
    else
        RegisterKeys();
}

void CViewKeys::OnKeyDown(UINT key) {
    // These two device keys run their functions at the press, then fall to the switch's default
    // because neither is an arrow code.
    if (m_view.Setting(SettingId::HardwareKeys) && m_view.DeviceType() == 15) {
        if (key == 0x7D) m_view.RunKeyFunction(m_view.Setting(SettingId::HardwareKey1));
        if (key == 0x7E) m_view.RunKeyFunction(m_view.Setting(SettingId::HardwareKey2));
    }
    int dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT:
        // For example, VK_LEFT gives dx = -10 and dy = 0, stepped every kScrollPeriod.
        dx = -kScrollStep;
        break;
    case VK_UP:
        dy = -kScrollStep;
        break;
    case VK_RIGHT:
        dx = kScrollStep;
        break;
    case VK_DOWN:
        dy = kScrollStep;
        break;
    default:
        return;
    }
    // A held key repeats its key-down: only the first starts the scroll.
    if (m_keyScroll) return;
    if (m_view.IsFollowing()) {
        m_view.StopFollowing();
        m_view.StopAutoReturn();
        if (m_view.ViewMode() == 1) m_view.FaceHeadingUp();
    }
    m_keyScroll = true;
    m_view.ApplyCurrentLevel();
    m_view.BeginDragScroll(dx, dy, kScrollPeriod);
    // The first step at the press: a key let go before the scroll's first tick still moves the
    // map one step.
    m_view.StepDragScroll();
}

std::optional<SettingId> CViewKeys::KeyUpSetting(UINT key) const {
    const int type = m_view.DeviceType();
    // Types 9 and 21 use fixed codes in different orders: 0x84 maps to HardwareKey3 on type 9 but
    // to HardwareKey2 on type 21.
    if (type == 9 || type == 21) {
        const UINT codes9[4] = {0x83, 0x85, 0x84, 0x86};
        const UINT codes21[4] = {0x83, 0x84, 0x85, 0x86};
        const UINT* codes = type == 9 ? codes9 : codes21;
        for (int i = 0; i < 4; ++i)
            if (key == codes[i]) return SettingId::HardwareKey1 + i;
        return std::nullopt;
    }
    // Other types use the configured codes; zero entries are skipped, so a missing key never
    // matches key 0.
    for (int i = 0; i < 4; ++i)
        if (m_keys[i] != 0 && key == m_keys[i]) return SettingId::HardwareKey1 + i;
    return std::nullopt;
}

void CViewKeys::OnHotKey(int id) {
    for (int i = 0; i < 4; ++i)
        if (m_captured[i] != 0 && id == m_captured[i]) {
            m_hotPressed[i] = true;
            m_view.RunKeyFunction(m_view.Setting(SettingId::HardwareKey1 + i));
            return;
        }
}

void CViewKeys::OnKeyUp(UINT key) {
    // A button held as a hot key did its work at the press.
    for (int i = 0; i < 4; ++i)
        if (m_hotPressed[i] && key == m_captured[i]) {
            m_hotPressed[i] = false;
            return;
        }
    if (m_view.Setting(SettingId::HardwareKeys)) {
        if (const std::optional<SettingId> setting = KeyUpSetting(key)) {
            m_view.RunKeyFunction(m_view.Setting(*setting));
            return;
        }
    }
    // Only an arrow key-up ends the scroll. It keeps the new centre and clears m_keyScroll, so the
    // next arrow key-down starts a fresh scroll.
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN) return;
    m_view.StartAutoReturn();
    m_view.EndDragScroll();
    m_view.StoreMapCentre();
    m_keyScroll = false;
    m_view.ApplyCurrentLevel();
    m_view.Redraw();
}
