// The input panel as a keyboard: taps on its keys type into the focus window, Hangul composed in
// place in an edit field.
#include "platform/base/Clock.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/Controls.h"
#include "platform/window/Shell.h"
#include "platform/window/WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Where a key is, worked out from the panel's rows of 20 pixels at y 214 (the panel's default
// place): the letter rows as on a QWERTY keyboard, 24 pixels a key (the two-set layout puts ㄱ on
// r, ㅏ on k and so on); the third row's letters after a 36-pixel Shift, Enter at its end; the
// bottom row "123" and "한/영" 48 pixels each, the space bar 96, then "." and "-".
// Keys given as characters: '<' backspace, '^' Shift, '\n' Enter, '#' "123", '%' "한/영".
POINT KeyAt(char key) {
    const std::string rows[3] = {"qwertyuiop1234567890", "asdfghjkl", "zxcvbnm"};
    constexpr int top = 214;
    auto centre = [](int left, int width, int row) { return POINT{left + width / 2, top + row * 20 + 10}; };
    switch (key) {
    case '<':
        return centre(216, 24, 1);
    case '^':
        return centre(0, 36, 2);
    case '\n':
        return centre(204, 36, 2);
    case '#':
        return centre(0, 48, 3);
    case '%':
        return centre(48, 48, 3);
    case ' ':
        return centre(96, 96, 3);
    case '.':
        return centre(192, 24, 3);
    case '-':
        return centre(216, 24, 3);
    default:
        break;
    }
    for (int r = 0; r < 3; ++r) {
        const std::size_t at = rows[r].find(key);
        if (at == std::string::npos) continue;
        const int column = static_cast<int>(at % 10); // the digits lie where q..p do
        return centre((r == 2 ? 36 : 0) + column * 24, 24, r);
    }
    ADD_FAILURE() << "no key " << key;
    return POINT{0, 0};
}

std::vector<std::u16string>* g_changes = nullptr;
std::vector<std::pair<UINT, WPARAM>>* g_received = nullptr;
// The change (counted from 1) that the form answers as a notice would: the panel goes down and
// the notice (here g_noticeFocus) takes the focus. 0: none.
std::size_t g_noticeAt = 0;
HWND g_noticeFocus = nullptr;

// The form: edit fields report every change of their text.
LRESULT FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && g_changes) {
        char16_t text[64] = {};
        GetWindowTextW(reinterpret_cast<HWND>(lParam), text, 64);
        g_changes->push_back(text);
        if (g_noticeAt != 0 && g_changes->size() == g_noticeAt) {
            g_noticeAt = 0;
            SipShowIM(SIPF_OFF);
            SetFocus(g_noticeFocus);
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window that is no edit field: what reaches it.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_CHAR || message == WM_KEYDOWN) && g_received) g_received->push_back({message, wParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A box run modally over the form: what reaches it, and Return answers it.
LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) EndDialog(hwnd, IDOK);
    return PlainProc(hwnd, message, wParam, lParam);
}

class SoftKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallClock(&m_clock);
        WinResetForTests();
        ASSERT_TRUE(ShellCreateStandIns());
        RegisterNativeControls();
        g_changes = &m_changes;
        g_received = &m_received;
        WNDCLASSW wc{};
        wc.lpfnWndProc = FormProc;
        wc.lpszClassName = u"KeyboardForm";
        RegisterClassW(&wc);
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"KeyboardPlain";
        RegisterClassW(&wc);
        wc.lpfnWndProc = BoxProc;
        wc.lpszClassName = u"KeyboardBox";
        RegisterClassW(&wc);
        m_form = CreateWindowExW(0, u"KeyboardForm", u"", WS_POPUP | WS_VISIBLE, 0, 30, 240, 184, nullptr,
                                 nullptr, nullptr, nullptr);
        m_first = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 20, m_form,
                                  reinterpret_cast<HMENU>(1), nullptr, nullptr);
        m_second = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 150, 20,
                                   m_form, reinterpret_cast<HMENU>(2), nullptr, nullptr);
        m_plain = CreateWindowExW(0, u"KeyboardPlain", u"", WS_CHILD | WS_VISIBLE, 10, 70, 150, 20, m_form,
                                  reinterpret_cast<HMENU>(3), nullptr, nullptr);
        ASSERT_TRUE(m_form && m_first && m_second && m_plain);
        g_noticeFocus = m_plain;
        g_noticeAt = 0;
        SetActiveWindow(m_form);
        SetFocus(m_first);
        ASSERT_TRUE(SipShowIM(SIPF_ON));
        WinDispatchPending();
        m_changes.clear();
    }
    void TearDown() override {
        WinResetForTests();
        g_noticeAt = 0;
        g_noticeFocus = nullptr;
        g_changes = nullptr;
        g_received = nullptr;
        InstallClock(nullptr);
    }
    static void Tap(const std::string& keys) {
        for (char key : keys) {
            const POINT at = KeyAt(key);
            WinInjectPen(WM_LBUTTONDOWN, at.x, at.y);
            WinInjectPen(WM_LBUTTONUP, at.x, at.y);
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            WinDispatchPending();
        }
    }
    // Pixels of the highlight colour in a box of the screen.
    static int HighlightIn(const RECT& box) {
        WinDispatchPending();
        WinComposeScreen();
        gdi::Bitmap* screen = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap());
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += screen->GetColor(x, y) == GetSysColor(COLOR_HIGHLIGHT);
        return n;
    }
    static void TapScreen(int x, int y) {
        WinInjectPen(WM_LBUTTONDOWN, x, y);
        WinInjectPen(WM_LBUTTONUP, x, y);
        WinDispatchPending();
    }
    // The first field focused and empty, the panel up: the form as the user starts typing.
    void Ready() {
        SetWindowTextW(m_first, u"");
        Resume();
        m_changes.clear();
        m_received.clear();
    }
    // Back to typing into the first field with the panel up, its text and caret left as they are
    // (nothing here ends a composition that still runs).
    void Resume() {
        SetActiveWindow(m_form);
        SetFocus(m_first);
        SipShowIM(SIPF_ON);
        WinDispatchPending();
    }
    // A box over the form, run modally; typed at on the panel, answered on its Enter key.
    void TypeIntoBox(bool takesFocus) {
        HWND box = CreateWindowExW(0, u"KeyboardBox", u"", WS_POPUP, 20, 60, 200, 100, m_form, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(box);
        bool typed = false;
        WinSetIdleHandler([&](int) {
            if (typed) {
                ADD_FAILURE() << "the box's Enter did not answer it";
                EndDialog(box, IDCANCEL);
                return true;
            }
            typed = true;
            if (takesFocus) SetFocus(box);
            // The taps are left to the box's loop.
            for (char key : {'k', '\n'}) {
                const POINT at = KeyAt(key);
                WinInjectPen(WM_LBUTTONDOWN, at.x, at.y);
                WinInjectPen(WM_LBUTTONUP, at.x, at.y);
            }
            return true;
        });
        EXPECT_EQ(RunModalLoop(box, m_form), IDOK);
        WinSetIdleHandler(nullptr);
        DestroyWindow(box);
        // The vowel typed on the panel went to the box, finished by its Enter.
        const std::pair<UINT, WPARAM> vowel{WM_CHAR, u'ㅏ'};
        EXPECT_NE(std::find(m_received.begin(), m_received.end(), vowel), m_received.end());
    }
    static std::u16string TextOf(HWND edit) {
        char16_t text[64] = {};
        GetWindowTextW(edit, text, 64);
        return text;
    }
    SimulatedClock m_clock;
    std::vector<std::u16string> m_changes;
    std::vector<std::pair<UINT, WPARAM>> m_received;
    HWND m_form = nullptr, m_first = nullptr, m_second = nullptr, m_plain = nullptr;
};

TEST_F(SoftKeyboardTest, HangulIsComposedInPlaceInTheFocusField) {
    Tap("rkfka"); // ㄱ ㅏ ㄹ ㅏ ㅁ
    EXPECT_EQ(TextOf(m_first), u"가람");
    // Each tap shows at once: the syllable grows in place, a vowel takes the final along.
    const std::vector<std::u16string> shown{u"ㄱ", u"가", u"갈", u"가", u"가라", u"가람"};
    EXPECT_EQ(m_changes, shown);
    EXPECT_EQ(TextOf(m_second), u"");
    // The syllable being composed shows as a block (the highlight colour) until it is finished.
    EXPECT_GT(HighlightIn(RECT{10, 40, 160, 60}), 0);
    // The space finishes the syllable; a double final, split by the next vowel, then taken
    // apart again by backspace, and backspace past the syllable deletes finished text.
    Tap(" ");
    EXPECT_EQ(HighlightIn(RECT{10, 40, 160, 60}), 0);
    Tap("ekfr");
    EXPECT_EQ(TextOf(m_first), u"가람 닭");
    Tap("l");
    EXPECT_EQ(TextOf(m_first), u"가람 달기");
    Tap("<");
    EXPECT_EQ(TextOf(m_first), u"가람 달ㄱ");
    Tap("<<");
    EXPECT_EQ(TextOf(m_first), u"가람 ");
    Tap("<");
    EXPECT_EQ(TextOf(m_first), u"가람");
}

TEST_F(SoftKeyboardTest, ShiftLayoutsAndSignsTypeWhatTheKeysShow) {
    // Shift holds for one key: ㅃ then ㅏ; ㅒ.
    Tap("^qk^o");
    EXPECT_EQ(TextOf(m_first), u"빠ㅒ");
    SetWindowTextW(m_first, u"");
    // "한/영" to Latin letters (Shift makes one capital), "123" to the digits and back, "한/영"
    // back to Hangul, which finishes the syllable on the way.
    Tap("%^lg#12-#a%dkd.");
    EXPECT_EQ(TextOf(m_first), u"Lg12-a앙.");
    SetWindowTextW(m_first, u"");
    Tap("wnd#3");
    EXPECT_EQ(TextOf(m_first), u"중3");
}

TEST_F(SoftKeyboardTest, CompositionEndsWhenTheFieldOrThePanelDoesSo) {
    // The focus moves away and back: the next consonant starts a new syllable.
    Tap("rk");
    SetFocus(m_second);
    SetFocus(m_first);
    Tap("s");
    EXPECT_EQ(TextOf(m_first), u"가ㄴ");
    // Keys go where the focus is now.
    SetFocus(m_second);
    Tap("gk");
    EXPECT_EQ(TextOf(m_second), u"하");
    // The panel goes down: what was composed stays as typed.
    SipShowIM(SIPF_OFF);
    WinDispatchPending();
    SipShowIM(SIPF_ON);
    Tap("s");
    EXPECT_EQ(TextOf(m_second), u"하ㄴ");
    // The program sets the text: the composition ends with it (and the caret goes to the start).
    SetWindowTextW(m_second, u"새");
    Tap("k");
    EXPECT_EQ(TextOf(m_second), u"ㅏ새");
}

// 곰 (ㄱ ㅗ ㅁ) is being composed when something ends the composition: the field reads 곰, once,
// and the next vowel typed starts a syllable of its own (곰ㅏ, not 고마).
TEST_F(SoftKeyboardTest, TheSyllableBeingComposedIsEnteredOnceWhateverEndsIt) {
    struct Case {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"the panel goes down, then a notice takes the focus",
         [&] {
             SipShowIM(SIPF_OFF);
             SetFocus(m_plain);
         }},
        {"a notice takes the focus, then the panel goes down",
         [&] {
             SetFocus(m_plain);
             SipShowIM(SIPF_OFF);
         }},
        {"the panel closed", [] { SipShowIM(SIPF_OFF); }},
        {"Enter on the panel", [] { Tap("\n"); }},
        {"the focus moved to the other field", [&] { SetFocus(m_second); }},
        {"a tap on the form beside the fields (a button drawn there)", [] { TapScreen(200, 60); }},
        {"a tap on a window that is no field", [] { TapScreen(100, 110); }},
        {"a tap on the field itself", [] { TapScreen(100, 50); }},
        {"a box that takes the focus, typed at and answered", [&] { TypeIntoBox(true); }},
        {"a box that leaves the focus in the field, typed at and answered", [&] { TypeIntoBox(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ready();
        Tap("rha");
        ASSERT_EQ(TextOf(m_first), u"곰");
        c.end();
        WinDispatchPending();
        EXPECT_EQ(TextOf(m_first), u"곰");
        Resume();
        Tap("k");
        EXPECT_EQ(TextOf(m_first), u"곰ㅏ");
    }
}

// The form answers a change of the field as a notice would (the panel down, the focus taken)
// while the panel is handing a syllable over: at the change that finishes 고 (ㅁ moved on to 마)
// or at the one that shows 마 composed. Each syllable is entered once.
TEST_F(SoftKeyboardTest, ANoticeShownOnAChangeOfTheFieldLeavesEachSyllableOnce) {
    // The changes of ㄱ ㅗ ㅁ ㅏ: ㄱ, 고, 곰, 고 (finished), 고마 (마 composed).
    for (std::size_t at : {4u, 5u}) {
        SCOPED_TRACE(at);
        Ready();
        g_noticeAt = at;
        Tap("rhak");
        WinDispatchPending();
        EXPECT_EQ(TextOf(m_first), u"고마");
        EXPECT_EQ(GetFocus(), m_plain);
        Resume();
        Tap("k");
        EXPECT_EQ(TextOf(m_first), u"고마ㅏ");
    }
}

TEST_F(SoftKeyboardTest, AWindowThatIsNoFieldGetsFinishedCharactersAndKeys) {
    SetFocus(m_plain);
    m_received.clear();
    Tap("rks\n<");
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_CHAR, u'간'}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, u'\r'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}};
    EXPECT_EQ(m_received, expected);
}

TEST_F(SoftKeyboardTest, KeysAreDrawnWithTheirLabelsAndShiftShowsTheDoubleConsonants) {
    GdiDrawLogEnable(true);
    HWND panel = FindWindowW(u"SipWndClass", nullptr);
    // label LABEL: the box of that text on the panel (in its own pixels).
    auto label = [&](const std::u16string& text) {
        InvalidateRect(panel, nullptr, FALSE);
        WinDispatchPending();
        WinComposeScreen();
        for (const GdiDrawRecord& r : GdiDrawLogRecords(GdiGetScreenBitmap()))
            if (r.kind == GdiDrawRecord::Kind::Text && r.text == text && r.hiddenBy.empty()) return r.box;
        return RECT{-1, -1, -1, -1};
    };
    auto inside = [](const RECT& box, const RECT& key) {
        return box.left >= key.left && box.right <= key.right && box.top >= key.top &&
               box.bottom <= key.bottom;
    };
    EXPECT_TRUE(inside(label(u"ㄱ"), RECT{72, 214, 96, 234}));   // r
    EXPECT_TRUE(inside(label(u"ㅁ"), RECT{0, 234, 24, 254}));    // a
    EXPECT_TRUE(inside(label(u"ㅡ"), RECT{180, 254, 204, 274})); // m
    EXPECT_TRUE(inside(label(u"한/영"), RECT{48, 274, 96, 294}));
    Tap("^");
    EXPECT_TRUE(inside(label(u"ㄲ"), RECT{72, 214, 96, 234}));
    EXPECT_TRUE(inside(label(u"ㅖ"), RECT{216, 214, 240, 234})); // p
    Tap("%");
    EXPECT_TRUE(inside(label(u"q"), RECT{0, 214, 24, 234}));
    Tap("#");
    EXPECT_TRUE(inside(label(u"0"), RECT{216, 214, 240, 234}));
    GdiDrawLogEnable(false);
}

} // namespace
