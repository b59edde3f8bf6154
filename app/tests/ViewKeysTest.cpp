/*
 * Tests CViewKeys through a fake view that logs what it is asked to do: key-ups and key-downs
 * mapped to functions by device type, hot keys taken according to the settings, keys released and
 * taken again on activation or through GAPI input, arrow keys that scroll the map, and
 * PumpMessages stopping at a quit. Each test sets the fake's fields, drives the keys, then
 * compares the fake's logs. The fixture opens a visible, focused popup window whose procedure
 * records user messages. Press injects a real key press and collects what reached that window.
 */
#include "app/keys/ViewKeys.h"
#include "app/shell/MessagePump.h"

#include "platform/window/Shell.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The fields are what CViewKeys reads back through the overrides. calls holds method names in the
// order they were made, and BeginDragScroll adds its three arguments, so a test compares whole
// strings such as "BeginDragScroll -10 0 20".
class FakeKeyView : public IKeyView {
public:
    HWND window = nullptr;
    // Setting reads through operator[], so an id a test never set reads as 0 and is then inserted
    // with that value.
    std::map<SettingId, int> settings;
    // The first test's table treats 14 as one of the "other" types, which use the device's own key
    // codes.
    int deviceType = 14;
    bool following = false;
    int viewMode = 0;
    std::vector<std::string> calls;
    std::vector<int> functions;

    HWND KeyWindow() override { return window; }
    int Setting(SettingId id) override { return settings[id]; }
    int DeviceType() override { return deviceType; }
    void RunKeyFunction(int function) override { functions.push_back(function); }
    bool IsFollowing() override { return following; }
    void StopFollowing() override {
        following = false;
        calls.push_back("StopFollowing");
    }
    void StartAutoReturn() override { calls.push_back("StartAutoReturn"); }
    void StopAutoReturn() override { calls.push_back("StopAutoReturn"); }
    int ViewMode() override { return viewMode; }
    void FaceHeadingUp() override { calls.push_back("FaceHeadingUp"); }
    void ApplyCurrentLevel() override { calls.push_back("ApplyCurrentLevel"); }
    void BeginDragScroll(int dx, int dy, int period) override {
        calls.push_back("BeginDragScroll " + std::to_string(dx) + " " + std::to_string(dy) + " " +
                        std::to_string(period));
    }
    void StepDragScroll() override { calls.push_back("StepDragScroll"); }
    void EndDragScroll() override { calls.push_back("EndDragScroll"); }
    void StoreMapCentre() override { calls.push_back("StoreMapCentre"); }
    void Redraw() override { calls.push_back("Redraw"); }
};

// Global because RecordingProc is a plain window procedure with no object to hold state. SetUp
// clears it after the window is created.
std::vector<UINT> g_dispatched;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only user messages are recorded. Everything else goes to the default procedure, so creating,
    // activating and focusing the window behave normally.
    if (message >= WM_USER) {
        g_dispatched.push_back(message);
        // A message posted while the pump runs is dispatched by the same pump.
        if (message == WM_USER + 1) PostMessageW(hwnd, WM_USER + 9, 0, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ViewKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ShellCreateStandIns());
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"KeysTestView";
        RegisterClassW(&wc);
        view.window = CreateWindowExW(0, u"KeysTestView", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(view.window, nullptr);
        // Key input goes to the focused window, and Press peeks only messages for view.window, so
        // focus is needed for a press to show up.
        SetActiveWindow(view.window);
        SetFocus(view.window);
        // Cleared here so messages from window creation or an earlier test are not counted.
        g_dispatched.clear();
    }
    void TearDown() override { WinResetForTests(); }

    // Presses and releases key; the messages that reached the view's window.
    std::vector<MSG> Press(BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        std::vector<MSG> got;
        MSG msg;
        while (PeekMessageW(&msg, view.window, WM_KEYDOWN, WM_HOTKEY, PM_REMOVE)) got.push_back(msg);
        return got;
    }
    // The tests register each button with its key code as the hot key id, so id and key are
    // compared directly.
    static bool HasHotKey(const std::vector<MSG>& msgs, UINT id) {
        for (const MSG& m : msgs)
            if (m.message == WM_HOTKEY && m.wParam == id) return true;
        return false;
    }

    FakeKeyView view;
    // Declared after view because it holds a reference to it, and members are constructed in
    // declaration order.
    CViewKeys keys{view};
};

TEST_F(ViewKeysTest, KeyUpRunsTheFunctionOfTheKeysSetting) {
    view.settings[SettingId::HardwareKeys] = 1;
    // HardwareKey1 to HardwareKey4 get functions 5 to 8.
    for (int i = 0; i < 4; ++i)
        view.settings[SettingId::HardwareKey1 + i] = 5 + i; // the first key runs function 5, ...
    // The list order sets which application key is the first to fourth hardware key: 0xC3 is
    // first, 0xC4 second, 0xC2 third, 0xC1 fourth.
    keys.SetApplicationKeys({0xC3, 0xC4, 0xC2, 0xC1});
    struct Case {
        int type;
        UINT key;
        int function; // 0: none
    };
    // Worked example: under type 14, 0xC2 is third in the list, so HardwareKey3 runs function 5+2
    // = 7. Under type 9, 0x84 also gives 7, while under type 21 it gives 6. 0xC2 under type 9, and
    // 0x84 under type 14, run nothing.
    const Case cases[] = {
        {9, 0x84, 7},  {9, 0x85, 6},  {9, 0x83, 5},  {9, 0x86, 8},  // type 9: 0x84 is the third key
        {21, 0x84, 6}, {21, 0x85, 7}, {21, 0x83, 5}, {21, 0x86, 8}, // type 21: the second
        {14, 0xC2, 7}, {14, 0xC3, 5}, {14, 0xC1, 8}, {14, 0x84, 0}, // others: the device's own codes
        {9, 0xC2, 0},
    };
    for (const Case& c : cases) {
        view.deviceType = c.type;
        view.functions.clear();
        keys.OnKeyUp(c.key);
        // Each key-up runs exactly one function, or none.
        EXPECT_EQ(view.functions, c.function ? std::vector<int>{c.function} : std::vector<int>{})
            << c.type << " " << c.key;
    }
    // Keys not mapped: nothing.
    view.settings[SettingId::HardwareKeys] = 0;
    view.deviceType = 9;
    view.functions.clear();
    keys.OnKeyUp(0x84);
    EXPECT_TRUE(view.functions.empty());
}

// Only type 15 acts on key-down here: 0x7D runs HardwareKey1's function 3 and 0x7E runs
// HardwareKey2's 11. Under type 14, 0x7D adds nothing.
TEST_F(ViewKeysTest, TypeFifteenMapsTwoKeysOnKeyDown) {
    view.settings[SettingId::HardwareKeys] = 1;
    view.settings[SettingId::HardwareKey1] = 3;
    view.settings[SettingId::HardwareKey2] = 11;
    view.deviceType = 15;
    keys.OnKeyDown(0x7D);
    keys.OnKeyDown(0x7E);
    EXPECT_EQ(view.functions, (std::vector<int>{3, 11}));
    view.deviceType = 14;
    keys.OnKeyDown(0x7D);
    EXPECT_EQ(view.functions.size(), 2u);
}

TEST_F(ViewKeysTest, TheButtonsWhoseSettingsAreOnBecomeHotKeys) {
    // Turns on HardwareKeys plus the four settings after it, that is, the switch and every
    // per-button setting.
    for (int i = 0; i <= 4; ++i) view.settings[SettingId::HardwareKeys + i] = 1;
    keys.SetApplicationKeys({0xC3, 0xC4, 0xC2, 0}); // no fourth key
    keys.RegisterKeys();
    EXPECT_EQ(keys.CapturedCount(), 3);
    // Each captured button comes back as WM_HOTKEY whose id is its key code.
    for (BYTE key : {0xC3, 0xC4, 0xC2}) EXPECT_TRUE(HasHotKey(Press(key), key)) << int(key);
    EXPECT_FALSE(HasHotKey(Press(0xC1), 0xC1));
    // Setting 36 off: its button stays with the shell.
    view.settings[SettingId::HardwareKey2] = 0;
    // Registering again after a setting changes drops the button whose setting is now 0.
    keys.RegisterKeys();
    EXPECT_EQ(keys.CapturedCount(), 2);
    EXPECT_FALSE(HasHotKey(Press(0xC4), 0xC4));
    EXPECT_TRUE(HasHotKey(Press(0xC3), 0xC3));
}

// A button held as a hot key runs its setting's function once per press: at the hot key, not again
// at the key-up that follows it. A button not held, or a hot key id the view does not hold, runs
// nothing by itself.
TEST_F(ViewKeysTest, AHotKeyRunsItsButtonsFunctionOncePerPress) {
    // The loop reaches only HardwareKey3, so HardwareKey4 reads 0. Together with HardwareKey2 = 0,
    // this leaves two buttons held: 0xC3 (function 9) and 0xC2 (function 17).
    for (int i = 0; i <= 3; ++i) view.settings[SettingId::HardwareKeys + i] = 1;
    view.settings[SettingId::HardwareKey1] = 9;
    view.settings[SettingId::HardwareKey2] = 0; // second button not taken
    view.settings[SettingId::HardwareKey3] = 17;
    keys.SetApplicationKeys({0xC3, 0xC4, 0xC2, 0xC1});
    keys.RegisterKeys();
    ASSERT_EQ(keys.CapturedCount(), 2);
    // Feeds the press's messages to keys as a window procedure would, so the hot key and its
    // key-up both arrive.
    for (const MSG& m : Press(0xC3)) {
        if (m.message == WM_HOTKEY) keys.OnHotKey(static_cast<int>(m.wParam));
        if (m.message == WM_KEYUP) keys.OnKeyUp(static_cast<UINT>(m.wParam));
    }
    EXPECT_EQ(view.functions, std::vector<int>{9});
    keys.OnHotKey(0xC2);
    keys.OnKeyUp(0xC2);
    EXPECT_EQ(view.functions, (std::vector<int>{9, 17}));
    // A key-up with no hot key before it is the key's own (as GAPI input delivers it).
    keys.OnKeyUp(0xC2);
    EXPECT_EQ(view.functions, (std::vector<int>{9, 17, 17}));
    // 0xC4's setting is 0, so it is not held, and 0x41 was never registered; neither runs a
    // function.
    keys.OnHotKey(0xC4);
    keys.OnHotKey(0x41);
    EXPECT_EQ(view.functions, (std::vector<int>{9, 17, 17}));
}

TEST_F(ViewKeysTest, ReleasingTwiceIsHarmlessAndTheKeysCanBeTakenAgain) {
    for (int i = 0; i <= 4; ++i) view.settings[SettingId::HardwareKeys + i] = 1;
    keys.SetApplicationKeys({0xC3, 0xC4, 0xC2, 0xC1});
    // With every setting on, activation takes all four buttons.
    keys.OnActivate(true);
    EXPECT_EQ(keys.CapturedCount(), 4);
    keys.OnActivate(false);
    keys.ReleaseKeys();
    EXPECT_EQ(keys.CapturedCount(), 0);
    EXPECT_FALSE(HasHotKey(Press(0xC3), 0xC3));
    keys.OnActivate(true);
    EXPECT_EQ(keys.CapturedCount(), 4);
    EXPECT_TRUE(HasHotKey(Press(0xC3), 0xC3));
    // Setting 34 off: activation gives the buttons back.
    view.settings[SettingId::HardwareKeys] = 0;
    // With HardwareKeys off, activation releases every button instead of taking it.
    keys.OnActivate(true);
    EXPECT_EQ(keys.CapturedCount(), 0);

    // GAPI input is opened once and closed once.
    view.settings[SettingId::HardwareKeys] = 1;
    // With GAPI on, RegisterKeys opens GAPI input instead of hot keys, so nothing counts as
    // captured. The repeated ReleaseKeys checks that the input is closed only once.
    keys.SetUseGapi(true);
    keys.RegisterKeys();
    EXPECT_TRUE(keys.GapiInputOpen());
    EXPECT_EQ(keys.CapturedCount(), 0);
    keys.ReleaseKeys();
    keys.ReleaseKeys();
    EXPECT_FALSE(keys.GapiInputOpen());
}

TEST_F(ViewKeysTest, HoldingAnArrowWhileFollowingStopsFollowing) {
    view.following = true;
    view.viewMode = 1;
    // The held key repeats its key-down.
    keys.OnKeyDown(VK_LEFT);
    keys.OnKeyDown(VK_LEFT);
    keys.OnKeyDown(VK_LEFT);
    EXPECT_TRUE(keys.KeyScrolling());
    // Following and a non-zero view mode add the stop-following, stop-auto-return and heading-up
    // steps before the scroll. The later cases, with neither, leave them out.
    EXPECT_FALSE(view.following);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"StopFollowing", "StopAutoReturn", "FaceHeadingUp",
                                        "ApplyCurrentLevel", "BeginDragScroll -10 0 20", "StepDragScroll"}));
    view.calls.clear();
    // The key-up restarts auto return before ending the drag, then stores the centre, applies the
    // level and redraws.
    keys.OnKeyUp(VK_LEFT);
    EXPECT_FALSE(keys.KeyScrolling());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"StartAutoReturn", "EndDragScroll", "StoreMapCentre",
                                                    "ApplyCurrentLevel", "Redraw"}));
    // Not following, north up: only the scroll, in the key's direction.
    struct Case {
        UINT key;
        const char* scroll;
    };
    for (const Case c : {Case{VK_UP, "BeginDragScroll 0 -10 20"}, Case{VK_DOWN, "BeginDragScroll 0 10 20"},
                         Case{VK_RIGHT, "BeginDragScroll 10 0 20"}}) {
        view.calls.clear();
        view.viewMode = 0;
        keys.OnKeyDown(c.key);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"ApplyCurrentLevel", c.scroll, "StepDragScroll"}));
        // Releases each key so the next case starts a new scroll.
        keys.OnKeyUp(c.key);
    }
    // Other keys do nothing.
    view.calls.clear();
    keys.OnKeyDown('A');
    keys.OnKeyUp('A');
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(ViewKeysTest, PumpingStopsAtTheQuitAndLeavesItQueued) {
    PostMessageW(view.window, WM_USER + 1, 0, 0);
    PostMessageW(view.window, WM_USER + 2, 0, 0);
    PostQuitMessage(7);
    PumpMessages();
    // WM_USER + 9, posted while WM_USER + 1 ran, is queued behind WM_USER + 2. It still runs
    // before the quit, which is returned only when no other posted message is left.
    EXPECT_EQ(g_dispatched, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 9}));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // PostQuitMessage's exit code comes back in the quit's wParam.
    EXPECT_EQ(msg.wParam, 7u);
    // Pumping again returns at once, the quit still there for the message loop.
    PumpMessages();
    EXPECT_TRUE(WinQuitPending());
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // Nothing waiting: returns at once.
    PumpMessages();
    EXPECT_EQ(g_dispatched.size(), 3u);
}

} // namespace
