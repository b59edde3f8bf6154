// The input panel's keyboard, as the handheld's Korean keyboard panel has it: four rows of keys in
// three layouts (Hangul on the two-set layout, Latin letters, digits and signs), Shift for the
// double consonants, the two extra vowels and the capitals (for one key), "123" for the digits and
// back, "한/영" between Hangul and Latin letters. A tap types into the focus window as a typed key
// does: characters as WM_CHAR, backspace and Enter as key presses, and the Hangul syllable being
// composed as WM_IME_COMPOSITION, which an edit field shows in place until it is finished.
//
// The composition is sent, not posted: the field takes each step at once, so that the field and
// the keyboard always agree on what is being composed. Whatever ends a composition (a key that
// is no jamo, Enter, the panel going down, a tap anywhere but on the panel, the field itself when
// it loses the focus or its text is set) ends it once: the keyboard forgets the syllable as it
// hands it over, and the field tells the keyboard when it ends one itself.
#include "platform/window/HangulComposer.h"
#include "platform/window/Ime.h"
#include "platform/window/WindowInternal.h"

#include "platform/gdi/Gdi.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Act { Char, Back, Enter, Shift, Digits, Language };

struct Key {
    int width;
    Act act;
    char16_t normal = 0;
    char16_t shifted = 0;
};
using Row = std::vector<Key>;

constexpr int kRows = 4;
constexpr int kCharWidth = 24;

// Keys of one character each, kCharWidth wide.
Row Chars(std::u16string_view normal, std::u16string_view shifted = {}) {
    Row row;
    for (std::size_t i = 0; i < normal.size(); ++i)
        row.push_back(Key{kCharWidth, Act::Char, normal[i], i < shifted.size() ? shifted[i] : normal[i]});
    return row;
}

Row Join(std::initializer_list<Row> parts) {
    Row row;
    for (const Row& p : parts) row.insert(row.end(), p.begin(), p.end());
    return row;
}

enum class Layout { Hangul, Latin, Digits };

// Each row fills the panel's 240 pixels.
const std::vector<Row>& RowsOf(Layout layout) {
    static const Row bottom = Join(
        {Row{Key{48, Act::Digits}, Key{48, Act::Language}, Key{96, Act::Char, u' ', u' '}}, Chars(u".-")});
    static const Row back{Key{kCharWidth, Act::Back}};
    static const Row shift{Key{36, Act::Shift}};
    static const Row enter{Key{36, Act::Enter}};
    static const std::vector<Row> hangul{
        Chars(u"ㅂㅈㄷㄱㅅㅛㅕㅑㅐㅔ", u"ㅃㅉㄸㄲㅆㅛㅕㅑㅒㅖ"),
        Join({Chars(u"ㅁㄴㅇㄹㅎㅗㅓㅏㅣ"), back}),
        Join({shift, Chars(u"ㅋㅌㅊㅍㅠㅜㅡ"), enter}),
        bottom,
    };
    static const std::vector<Row> latin{
        Chars(u"qwertyuiop", u"QWERTYUIOP"),
        Join({Chars(u"asdfghjkl", u"ASDFGHJKL"), back}),
        Join({shift, Chars(u"zxcvbnm", u"ZXCVBNM"), enter}),
        bottom,
    };
    static const std::vector<Row> digits{
        Chars(u"1234567890"),
        Join({Chars(u"-/:;()&@'"), back}),
        Join({Row{Key{36, Act::Char, u'*', u'*'}}, Chars(u",?!#%+~"), enter}),
        bottom,
    };
    return layout == Layout::Hangul ? hangul : layout == Layout::Latin ? latin : digits;
}

struct Keyboard {
    Layout letters = Layout::Hangul; // the letters "한/영" switches between
    bool digits = false;
    bool shift = false;
    int pressedRow = -1;
    int pressedKey = -1;
    HangulComposer composer;
    HWND target = nullptr; // the window the composition is typed into

    Layout Current() const { return digits ? Layout::Digits : letters; }
};

Keyboard g_keyboard;

int RowHeight(const RECT& client) {
    return (client.bottom - client.top) / kRows;
}

RECT KeyRect(const RECT& client, int row, int index) {
    const Row& keys = RowsOf(g_keyboard.Current())[static_cast<std::size_t>(row)];
    int x = client.left;
    for (int i = 0; i < index; ++i) x += keys[static_cast<std::size_t>(i)].width;
    const int h = RowHeight(client);
    return RECT{x, client.top + row * h, x + keys[static_cast<std::size_t>(index)].width,
                client.top + (row + 1) * h};
}

bool HitKey(HWND panel, POINT at, int* row, int* index) {
    RECT client;
    GetClientRect(panel, &client);
    const int h = RowHeight(client);
    if (h <= 0 || at.y < client.top || at.x < client.left) return false;
    const int r = (at.y - client.top) / h;
    if (r >= kRows) return false;
    const Row& keys = RowsOf(g_keyboard.Current())[static_cast<std::size_t>(r)];
    int x = client.left;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        x += keys[i].width;
        if (at.x < x) {
            *row = r;
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::u16string LabelOf(const Key& key) {
    switch (key.act) {
    case Act::Char:
        if (key.normal == u' ') return u"Space";
        return std::u16string(1, g_keyboard.shift ? key.shifted : key.normal);
    case Act::Back:
        return u"←";
    case Act::Enter:
        return u"Enter";
    case Act::Shift:
        return u"Shift";
    case Act::Digits:
        return u"123";
    case Act::Language:
        return u"한/영";
    }
    return {};
}

void Paint(HWND panel) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    RECT client;
    GetClientRect(panel, &client);
    HBRUSH back = CreateSolidBrush(RGB(150, 156, 168));
    FillRect(dc, &client, back);
    DeleteObject(back);
    // A letter fills the key's face (the key less its two edge pixels) without being cut.
    HFONT letterFont = CreateFontW(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"NORMAL");
    HFONT wordFont = CreateFontW(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"NORMAL");
    HGDIOBJ oldFont = SelectObject(dc, letterFont);
    SetBkMode(dc, TRANSPARENT);
    const std::vector<Row>& rows = RowsOf(g_keyboard.Current());
    for (int r = 0; r < kRows; ++r) {
        const Row& keys = rows[static_cast<std::size_t>(r)];
        for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
            const Key& key = keys[static_cast<std::size_t>(i)];
            RECT k = KeyRect(client, r, i);
            InflateRect(&k, -1, -1);
            const bool pressed = r == g_keyboard.pressedRow && i == g_keyboard.pressedKey;
            const bool latched =
                (key.act == Act::Shift && g_keyboard.shift) || (key.act == Act::Digits && g_keyboard.digits);
            const bool function = key.act != Act::Char || key.normal == u' ';
            COLORREF face = function ? RGB(208, 214, 224) : RGB(255, 255, 255);
            COLORREF ink = RGB(0, 0, 0);
            if (latched) face = RGB(40, 90, 170), ink = RGB(255, 255, 255);
            if (pressed) face = RGB(255, 200, 60), ink = RGB(0, 0, 0);
            HBRUSH edge = CreateSolidBrush(RGB(90, 96, 108));
            FillRect(dc, &k, edge);
            DeleteObject(edge);
            InflateRect(&k, -1, -1);
            HBRUSH brush = CreateSolidBrush(face);
            FillRect(dc, &k, brush);
            DeleteObject(brush);
            const std::u16string label = LabelOf(key);
            SelectObject(dc, label.size() > 1 && key.act != Act::Back ? wordFont : letterFont);
            SetTextColor(dc, ink);
            DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &k,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(letterFont);
    DeleteObject(wordFont);
    EndPaint(panel, &ps);
}

void Compose(HWND target, char16_t ch, LPARAM how) {
    if (target && IsWindow(target)) SendMessageW(target, WM_IME_COMPOSITION, ch, how);
}

// What was being composed becomes typed text (the composer is empty before the field hears it).
void FinishComposition() {
    if (const char16_t done = g_keyboard.composer.Finish()) Compose(g_keyboard.target, done, GCS_RESULTSTR);
}

void TypeKey(BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

void TypeChar(char16_t ch) {
    if (g_keyboard.Current() == Layout::Hangul &&
        (HangulComposer::IsConsonant(ch) || HangulComposer::IsVowel(ch))) {
        const HWND target = g_keyboard.target;
        const HangulComposer::Output out = g_keyboard.composer.Feed(ch);
        if (!out.finished.empty()) Compose(target, out.finished[0], GCS_RESULTSTR);
        // The field's answer to the finished syllable may have ended the composition (a notice
        // that took the focus finished the new one as typed): nothing is left to show composed.
        if (out.composing && g_keyboard.target == target && g_keyboard.composer.Composing() == out.composing)
            Compose(target, out.composing, GCS_COMPSTR);
        return;
    }
    FinishComposition();
    if (g_keyboard.target) PostMessageW(g_keyboard.target, WM_CHAR, ch, 1);
}

void Press(const Key& key) {
    // Typing goes to the focus window (or the modal dialog that holds it back); a composition
    // left in another window ends there, as typed.
    HWND focus = winint::KeyTarget();
    if (focus != g_keyboard.target) {
        FinishComposition();
        g_keyboard.target = focus;
    }
    switch (key.act) {
    case Act::Char:
        TypeChar(g_keyboard.shift ? key.shifted : key.normal);
        g_keyboard.shift = false;
        break;
    case Act::Back: {
        HangulComposer::Output out;
        if (g_keyboard.composer.Backspace(&out))
            Compose(g_keyboard.target, out.composing, GCS_COMPSTR);
        else if (focus)
            TypeKey(VK_BACK);
        break;
    }
    case Act::Enter:
        FinishComposition();
        if (focus) TypeKey(VK_RETURN);
        break;
    case Act::Shift:
        g_keyboard.shift = !g_keyboard.shift;
        break;
    case Act::Digits:
        FinishComposition();
        g_keyboard.digits = !g_keyboard.digits;
        g_keyboard.shift = false;
        break;
    case Act::Language:
        FinishComposition();
        g_keyboard.letters = g_keyboard.letters == Layout::Hangul ? Layout::Latin : Layout::Hangul;
        g_keyboard.digits = false;
        g_keyboard.shift = false;
        break;
    }
}

POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

} // namespace

LRESULT winint::SoftKeyboardProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(panel);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        int row = -1, index = -1;
        if (!HitKey(panel, PointOf(lParam), &row, &index)) return 0;
        const Key key =
            RowsOf(g_keyboard.Current())[static_cast<std::size_t>(row)][static_cast<std::size_t>(index)];
        g_keyboard.pressedRow = row;
        g_keyboard.pressedKey = index;
        SetCapture(panel);
        Press(key);
        InvalidateRect(panel, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == panel) ReleaseCapture();
        [[fallthrough]];
    case WM_CAPTURECHANGED:
        if (g_keyboard.pressedRow >= 0) {
            g_keyboard.pressedRow = g_keyboard.pressedKey = -1;
            InvalidateRect(panel, nullptr, FALSE);
        }
        return 0;
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

void winint::CompositionEndedByField(HWND field) {
    if (field == g_keyboard.target) g_keyboard.composer.Reset();
}

void winint::PenDownOn(HWND hwnd) {
    // A tap on the panel types; a tap anywhere else ends the syllable being composed.
    for (HWND w = hwnd; w; w = GetParent(w))
        if (IsInputPanel(w)) return;
    FinishComposition();
}

void winint::SoftKeyboardHidden() {
    FinishComposition();
    g_keyboard.shift = false;
    g_keyboard.pressedRow = g_keyboard.pressedKey = -1;
}

void winint::ResetSoftKeyboard() {
    g_keyboard = Keyboard{};
}
