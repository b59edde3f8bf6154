#include "platform/window/Shell.h"

#include "platform/window/WindowInternal.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// Guards all the state below. Entry points drop the lock before sending or moving windows, so
// message handlers can call back into these functions.
std::recursive_mutex g_shellMutex;
using ShellLock = std::lock_guard<std::recursive_mutex>;

// The input method SipGetCurrentIM reports until SipSetCurrentIM replaces it. ResetShellState
// leaves it unchanged.
CLSID g_currentIM{0x42429667, 0xAE04, 0x11D0, {0xA4, 0xF8, 0x00, 0xAA, 0x00, 0xA7, 0x49, 0xB9}};
// Tells whether g_defaultRect holds a rectangle set by SipSetDefaultRect.
bool g_hasDefaultRect = false;
RECT g_defaultRect;
// Every SHSipPreference call in order, returned to tests by ShellSipPreferenceCalls.
std::vector<SipPreferenceCall> g_sipCalls;
bool g_gapiOpen = false;
std::set<std::pair<UINT, UINT>> g_releasedKeys; // (modifiers, vk) given back by UnregisterFunc1
// Nonzero while a WM_SETTINGCHANGE broadcast is running.
int g_notifyDepth = 0;

// Modules.
struct ModuleInfo {
    std::string name;
    std::map<std::string, FARPROC> exports;
};
// Keyed by lowercased module name. Only the export names in the inner map matter; the stored
// pointers are null.
std::map<std::string, ModuleInfo> g_removedExports; // what tests took away
std::set<std::string> g_removedModules;
// One entry per successful LoadLibraryW; FreeLibrary removes one entry, so the count tracks
// outstanding loads.
std::multiset<std::string> g_loaded;
// Stable addresses standing for module handles.
HINSTANCE__* const kCoreDll = reinterpret_cast<HINSTANCE__*>(static_cast<std::uintptr_t>(0xC0DE0000));

// Lowercases ASCII letters only.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Narrows UTF-16 to ASCII, turning each non-ASCII unit into '?'. A null string gives an empty one.
std::string Narrow(LPCWSTR text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// An export is available unless its whole module or that one name has been removed. Callers pass
// the module name already lowercased.
bool ExportAvailable(const std::string& module, const std::string& name) {
    if (g_removedModules.count(module)) return false;
    auto it = g_removedExports.find(module);
    return it == g_removedExports.end() || !it->second.exports.count(name);
}

// The shell's windows, front to back.
constexpr LPCWSTR kStandInClasses[] = {u"SipWndClass", u"MS_SIPBUTTON", u"HHTaskbar", u"menu_worker",
                                       u"DesktopExplorerWindow"};

// The taskbar's close box, at its right end: shown while the active window has a system menu
// (a close box of its own); a tap on it closes that window.
constexpr RECT kCloseBox{214, 0, 240, 26};

bool IsTaskbar(HWND hwnd) {
    char16_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return std::u16string(cls) == u"HHTaskbar";
}

// Returns the active window only when it is not the taskbar and has WS_SYSMENU; otherwise returns
// null.
HWND ClosableActiveWindow() {
    HWND active = GetActiveWindow();
    if (!active || IsTaskbar(active)) return nullptr;
    return (GetWindowLongW(active, GWL_STYLE) & WS_SYSMENU) ? active : nullptr;
}

// The title of the active window and its close box, in white on the taskbar, while that window
// can be closed from there.
void PaintTaskbarTitle(HDC dc) {
    // Nothing is drawn while no window can be closed from the taskbar.
    HWND active = ClosableActiveWindow();
    if (!active) return;
    char16_t title[128] = {};
    GetWindowTextW(active, title, 128);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // The title is clipped to end 4 pixels before the close box, so it runs from x = 6 to x = 210.
    RECT text{6, 0, kCloseBox.left - 4, kCloseBox.bottom};
    DrawTextW(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    // The close box is drawn as a square outline from (217, 3) to (236, 22), with two diagonals
    // from (222, 8) to (231, 17) forming an X.
    const POINT box[5] = {{kCloseBox.left + 3, 3},
                          {kCloseBox.right - 4, 3},
                          {kCloseBox.right - 4, kCloseBox.bottom - 4},
                          {kCloseBox.left + 3, kCloseBox.bottom - 4},
                          {kCloseBox.left + 3, 3}};
    Polyline(dc, box, 5);
    const POINT down[2] = {{kCloseBox.left + 8, 8}, {kCloseBox.right - 9, kCloseBox.bottom - 9}};
    const POINT up[2] = {{kCloseBox.left + 8, kCloseBox.bottom - 9}, {kCloseBox.right - 9, 8}};
    Polyline(dc, down, 2);
    Polyline(dc, up, 2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

LRESULT StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message for the input panel, painting included, goes to the soft keyboard.
    if (winint::IsInputPanel(hwnd)) return winint::SoftKeyboardProc(hwnd, message, wParam, lParam);
    if (message == WM_LBUTTONUP && IsTaskbar(hwnd)) {
        // Coordinates are read as signed shorts. A taskbar tap outside the close box, or one made
        // when no window is closable, is swallowed.
        const POINT at{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                       static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        if (HWND closable = ClosableActiveWindow(); closable && PtInRect(&kCloseBox, at))
            PostMessageW(closable, WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        char16_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        const std::u16string name = cls;
        COLORREF face = RGB(0, 0, 128);
        if (name == u"DesktopExplorerWindow") face = RGB(0, 96, 128);
        if (name == u"menu_worker") face = RGB(192, 192, 192);
        if (name == u"MS_SIPBUTTON") face = RGB(160, 160, 160);
        HBRUSH brush = CreateSolidBrush(face);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        if (name == u"HHTaskbar") {
            PaintTaskbarTitle(dc);
        } else if (name == u"MS_SIPBUTTON") {
            HBRUSH key = CreateSolidBrush(RGB(0, 0, 0));
            RECT k{10, 8, 26, 16};
            FillRect(dc, &k, key);
            DeleteObject(key);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Erasing is skipped because WM_PAINT fills the whole client area.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterStandInClass(LPCWSTR name) {
    WNDCLASSW wc;
    // If GetClassInfoW succeeds, the class is already registered, so registration happens once per
    // class.
    if (GetClassInfoW(nullptr, name, &wc)) return;
    wc = WNDCLASSW{};
    wc.lpfnWndProc = StandInProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND MakeStandIn(LPCWSTR cls, LPCWSTR title, const RECT& r, DWORD exStyle, bool visible) {
    RegisterStandInClass(cls);
    return CreateWindowExW(exStyle | WS_EX_NOACTIVATE, cls, title, WS_POPUP | (visible ? WS_VISIBLE : 0),
                           r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr,
                           nullptr);
}

HWND SipWindow() {
    return FindWindowW(u"SipWndClass", nullptr);
}

// The shell tells every top-level window when the input panel changes.
void NotifySipChanged() {
    {
        ShellLock lock(g_shellMutex);
        // A broadcast started by a WM_SETTINGCHANGE handler (for example, one that shows the
        // panel) is dropped rather than nested. The lock is released while SendMessageW runs so
        // those handlers can still call in.
        if (g_notifyDepth > 0) return;
        ++g_notifyDepth;
    }
    SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    ShellLock lock(g_shellMutex);
    --g_notifyDepth;
}

} // namespace

bool winint::ShellKeyClaimed(UINT modifiers, UINT vk) {
    ShellLock lock(g_shellMutex);
    // The shell holds only Win plus an application button, and only until UnregisterFunc1 releases
    // that pair. Any other combination is never claimed.
    if (!IsApplicationButton(vk) || modifiers != MOD_WIN) return false;
    return !g_releasedKeys.count({modifiers, vk});
}

bool winint::GapiInputOpen() {
    ShellLock lock(g_shellMutex);
    return g_gapiOpen;
}

bool winint::IsApplicationButton(UINT vk) {
    return vk >= 0xC1 && vk <= 0xCF;
}

void winint::ShellTitleChanged() {
    // The taskbar is repainted without erasing so the title follows the active window.
    if (HWND taskbar = FindWindowW(u"HHTaskbar", nullptr)) InvalidateRect(taskbar, nullptr, FALSE);
}

void winint::ResetShellState() {
    ShellLock lock(g_shellMutex);
    g_hasDefaultRect = false;
    g_sipCalls.clear();
    g_gapiOpen = false;
    g_releasedKeys.clear();
    g_notifyDepth = 0;
    g_removedExports.clear();
    g_removedModules.clear();
    g_loaded.clear();
    winint::ResetSoftKeyboard();
}

bool ShellCreateStandIns() {
    if (FindWindowW(u"HHTaskbar", nullptr)) return false;
    // Back to front: the desktop at the bottom, the panel and its button always on top.
    HWND desktop = MakeStandIn(u"DesktopExplorerWindow", u"Desktop", RECT{0, 0, 240, 320}, 0, true);
    HWND menu = MakeStandIn(u"menu_worker", u"", kMenuBarRect, 0, true);
    HWND taskbar = MakeStandIn(u"HHTaskbar", u"", kTaskbarRect, WS_EX_TOPMOST, true);
    HWND button = MakeStandIn(u"MS_SIPBUTTON", u"MS_SIPBUTTON", kSipButtonRect, WS_EX_TOPMOST, true);
    HWND panel = MakeStandIn(u"SipWndClass", u"", kSipPanelRect, WS_EX_TOPMOST, false);
    if (!desktop || !menu || !taskbar || !button || !panel) return false;
    // The desktop stands for the other programs: it can be activated although the other stand-ins
    // cannot.
    SetWindowLongW(desktop, GWL_EXSTYLE,
                   GetWindowLongW(desktop, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_NOACTIVATE));
    SetForegroundWindow(desktop);
    return true;
}

void ShellDestroyStandIns() {
    for (LPCWSTR cls : kStandInClasses)
        if (HWND h = FindWindowW(cls, nullptr)) DestroyWindow(h);
}

bool winint::IsInputPanel(HWND hwnd) {
    char16_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return std::u16string(cls) == u"SipWndClass";
}

bool winint::IsShellClass(const std::u16string& className) {
    for (LPCWSTR cls : kStandInClasses)
        if (className == cls) return true;
    return false;
}

HWND ShellDesktopWindow() {
    return FindWindowW(u"DesktopExplorerWindow", nullptr);
}

BOOL SipGetCurrentIM(CLSID* clsid) {
    if (!clsid) return FALSE;
    ShellLock lock(g_shellMutex);
    *clsid = g_currentIM;
    return TRUE;
}

// The default rectangle is copied under the lock and the panel is moved outside it. The broadcast
// happens even when no default rectangle is set.
BOOL SipSetCurrentIM(CLSID* clsid) {
    if (!clsid) return FALSE;
    RECT target;
    bool move = false;
    {
        ShellLock lock(g_shellMutex);
        g_currentIM = *clsid;
        move = g_hasDefaultRect;
        target = g_defaultRect;
    }
    if (move) {
        if (HWND sip = SipWindow())
            MoveWindow(sip, target.left, target.top, target.right - target.left, target.bottom - target.top,
                       FALSE);
    }
    NotifySipChanged();
    return TRUE;
}

// Only stores the rectangle; the panel moves to it at the next SipSetCurrentIM.
BOOL SipSetDefaultRect(RECT* rect) {
    if (!rect) return FALSE;
    ShellLock lock(g_shellMutex);
    g_defaultRect = *rect;
    g_hasDefaultRect = true;
    return TRUE;
}

// A null rect only asks whether a default rectangle is set.
bool ShellSipDefaultRect(RECT* rect) {
    ShellLock lock(g_shellMutex);
    if (!g_hasDefaultRect) return false;
    if (rect) *rect = g_defaultRect;
    return true;
}

BOOL SipShowIM(DWORD flags) {
    HWND sip = SipWindow();
    if (!sip) return FALSE;
    // Any flags without the SIPF_ON bit mean off. Only a real change of visibility broadcasts;
    // SW_SHOWNA shows the panel without activating it. The soft keyboard hears it is hidden before
    // the panel goes. FALSE means only that the panel does not exist.
    const bool on = (flags & SIPF_ON) != 0;
    if (static_cast<bool>(IsWindowVisible(sip)) != on) {
        if (!on) winint::SoftKeyboardHidden();
        ShowWindow(sip, on ? SW_SHOWNA : SW_HIDE);
        NotifySipChanged();
    }
    return TRUE;
}

BOOL SHSipPreference(HWND hwnd, SIPSTATE state) {
    {
        ShellLock lock(g_shellMutex);
        // Every call is logged, including SIP_UNCHANGED and SIP_INPUTDIALOG, which change nothing
        // and return TRUE.
        g_sipCalls.push_back(SipPreferenceCall{hwnd, static_cast<int>(state)});
    }
    if (state == SIP_UP) return SipShowIM(SIPF_ON);
    if (state == SIP_DOWN || state == SIP_FORCEDOWN) return SipShowIM(SIPF_OFF);
    return TRUE;
}

std::vector<SipPreferenceCall> ShellSipPreferenceCalls() {
    ShellLock lock(g_shellMutex);
    return g_sipCalls;
}

HMODULE LoadLibraryW(LPCWSTR name) {
    // Accepts "coredll.dll" or "coredll" in any ASCII case. For example, "CoreDLL" lowercases to
    // "coredll" and is accepted. Each success adds one load, even when the module is already
    // loaded.
    const std::string n = Lower(Narrow(name));
    ShellLock lock(g_shellMutex);
    if (n != "coredll.dll" && n != "coredll") {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (g_removedModules.count("coredll.dll")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    g_loaded.insert("coredll.dll");
    return kCoreDll;
}

BOOL FreeLibrary(HMODULE module) {
    ShellLock lock(g_shellMutex);
    // Drops one outstanding load. Returns FALSE for any other handle or when no load is
    // outstanding.
    if (module != kCoreDll) return FALSE;
    auto it = g_loaded.find("coredll.dll");
    if (it == g_loaded.end()) return FALSE;
    g_loaded.erase(it);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    ShellLock lock(g_shellMutex);
    // The module must be loaded at least once, and ordinals are rejected. The one export is
    // returned cast to FARPROC; the caller casts it back to BOOL (UINT, UINT).
    if (module != kCoreDll || !g_loaded.count("coredll.dll") || !name ||
        IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(name)))
        return nullptr;
    if (std::string(name) == "UnregisterFunc1" && ExportAvailable("coredll.dll", "UnregisterFunc1"))
        return reinterpret_cast<FARPROC>(&UnregisterFunc1);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    // Non-ASCII units become '?', so such names never match an export.
    const std::string n = Narrow(name);
    return GetProcAddress(module, n.c_str());
}

BOOL UnregisterFunc1(UINT modifiers, UINT vk) {
    ShellLock lock(g_shellMutex);
    // Releasing the same pair twice leaves a single entry.
    g_releasedKeys.insert({modifiers, vk});
    return TRUE;
}

void ShellRemoveModuleExport(const std::string& module, const std::string& name) {
    ShellLock lock(g_shellMutex);
    // The module name is lowercased to match the loader, but export names stay case-sensitive.
    g_removedExports[Lower(module)].exports[name] = nullptr;
}

void ShellRemoveModule(const std::string& module) {
    ShellLock lock(g_shellMutex);
    g_removedModules.insert(Lower(module));
}

// Loaded counts are not touched, so modules loaded before a removal stay loaded.
void ShellRestoreModules() {
    ShellLock lock(g_shellMutex);
    g_removedExports.clear();
    g_removedModules.clear();
}

int ShellLoadedModuleCount() {
    ShellLock lock(g_shellMutex);
    return static_cast<int>(g_loaded.size());
}

int GXOpenInput() {
    ShellLock lock(g_shellMutex);
    // Sets a flag and keeps no count, so one GXCloseInput undoes any number of opens.
    g_gapiOpen = true;
    return 1;
}

int GXCloseInput() {
    ShellLock lock(g_shellMutex);
    g_gapiOpen = false;
    return 1;
}

// The options argument is ignored, so normal and landscape requests get the same keys; every point
// field is left as constructed.
GXKeyList GXGetDefaultKeys(int) {
    GXKeyList keys;
    keys.vkUp = VK_UP;
    keys.vkDown = VK_DOWN;
    keys.vkLeft = VK_LEFT;
    keys.vkRight = VK_RIGHT;
    keys.vkA = VK_APP1;
    keys.vkB = VK_APP2;
    keys.vkC = VK_APP3;
    keys.vkStart = VK_APP4;
    return keys;
}
