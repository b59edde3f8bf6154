// Key input: synthesised key events (the key click, routing to a hot key or to the focus window),
// the key states, and hot key registration.
#include "platform/window/WindowSystemInternal.h"
#include "platform/window/WindowInternal.h"

#include "platform/base/Clock.h"

#include <algorithm>

using namespace wincore;

// Replaces any earlier observer. It is called for each key-down that lacks KEYEVENTF_SILENT, with
// the virtual key of that event.
void WinSetKeyClickObserver(std::function<void(BYTE vk)> observer) {
    Lock lock(g_mutex);
    g_keyClickObserver = std::move(observer);
}

std::uint64_t WinKeyClickCount() {
    Lock lock(g_mutex);
    return g_keyClicks;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, std::uintptr_t) {
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    if (!up && !(flags & KEYEVENTF_SILENT)) {
        // The click count goes up and the observer is copied under the lock, but the observer is
        // called after the lock is released, so it runs without g_mutex held.
        std::function<void(BYTE)> observer;
        {
            Lock lock(g_mutex);
            ++g_keyClicks;
            observer = g_keyClickObserver;
        }
        if (observer) observer(vk);
    }
    Lock lock(g_mutex);
    // Bit 0x80 of an async key state marks the key as down; only that bit changes here.
    if (up)
        g_asyncKeys[vk] &= static_cast<BYTE>(~0x80);
    else
        g_asyncKeys[vk] |= 0x80;
    // Either shift key also sets the generic VK_SHIFT state, so the modifier check below sees a
    // left or right shift.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) g_asyncKeys[VK_SHIFT] = g_asyncKeys[vk];

    UINT mods = 0;
    if (g_asyncKeys[VK_SHIFT] & 0x80) mods |= MOD_SHIFT;
    if (g_asyncKeys[VK_CONTROL] & 0x80) mods |= MOD_CONTROL;
    if (g_asyncKeys[VK_MENU] & 0x80) mods |= MOD_ALT;
    const bool appButton = winint::IsApplicationButton(vk);
    bool hotKeyed = false;
    // The vk and modifier match is tested before the up or down edge. A hot key registered for the
    // other edge still marks the key as taken, so an application button is not dropped later.
    for (const HotKey& k : g_hotKeys) {
        if (k.vk != vk) continue;
        // The application buttons come with the Windows key held, as on the handheld.
        const UINT wanted = k.modifiers & ~MOD_KEYUP;
        const UINT have = appButton ? (mods | MOD_WIN) : mods;
        if (wanted != have) continue;
        hotKeyed = true;
        // A hot key fires on key-up only when it was registered with MOD_KEYUP, and otherwise on
        // key-down. The first one that fires posts WM_HOTKEY, and the key goes no further.
        if (up != ((k.modifiers & MOD_KEYUP) != 0)) continue;
        Window* w = Find(k.hwnd);
        if (!w) continue;
        MSG m;
        m.hwnd = k.hwnd;
        m.message = WM_HOTKEY;
        m.wParam = static_cast<WPARAM>(k.id);
        m.lParam = MAKELPARAM(static_cast<int>(k.modifiers & ~MOD_KEYUP), vk);
        m.time = GetTickCount();
        w->queue->posted.push_back(m);
        NotifyAll();
        return;
    }
    // Without a hot key or GAPI input the shell keeps the application buttons.
    if (appButton && !hotKeyed && !winint::GapiInputOpen()) return;
    // The key goes to the key target of the focus window, or of the active window when nothing has
    // the focus.
    HWND target = KeyTargetFor(g_focus ? g_focus : g_active);
    Window* w = Find(target);
    if (!w) return;
    MSG m;
    m.hwnd = target;
    m.message = up ? WM_KEYUP : WM_KEYDOWN;
    m.wParam = vk;
    // Keystroke lParam: repeat count 1, the scan code in bits 16-23, bit 24 for an extended key,
    // and bits 30-31 on key-up. For example, scan 0x1E on key-up gives 0xC01E0001.
    m.lParam =
        static_cast<LPARAM>(1u | (static_cast<std::uint32_t>(scan) << 16) |
                            ((flags & KEYEVENTF_EXTENDEDKEY) ? 0x01000000u : 0u) | (up ? 0xC0000000u : 0u));
    m.time = GetTickCount();
    w->queue->posted.push_back(m);
    NotifyAll();
}

HWND winint::KeyTarget() {
    Lock lock(g_mutex);
    return g_focus ? KeyTargetFor(g_focus) : nullptr;
}

// Reads the calling thread's queue state, not the async table. Bit 0x01 is passed through as the
// toggle bit, and any vk outside 0..255 gives 0.
SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    Lock lock(g_mutex);
    const BYTE s = q->keys[vk];
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    Lock lock(g_mutex);
    return static_cast<SHORT>((g_asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    Lock lock(g_mutex);
    // A null hwnd is accepted. A refusal happens for a duplicate hwnd and id pair, or for the same
    // modifiers and vk (MOD_KEYUP ignored), or for a combination the shell claims.
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const UINT mods = modifiers & ~MOD_KEYUP;
    for (const HotKey& k : g_hotKeys) {
        if ((k.hwnd == hwnd && k.id == id) || ((k.modifiers & ~MOD_KEYUP) == mods && k.vk == vk)) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    if (winint::ShellKeyClaimed(mods, vk)) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    g_hotKeys.push_back(HotKey{hwnd, id, modifiers, vk});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
    Lock lock(g_mutex);
    // Every entry with this hwnd and id is removed; the call fails only when none matched.
    const auto before = g_hotKeys.size();
    g_hotKeys.erase(std::remove_if(g_hotKeys.begin(), g_hotKeys.end(),
                                   [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; }),
                    g_hotKeys.end());
    if (g_hotKeys.size() == before) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    return TRUE;
}
