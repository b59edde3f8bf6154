// The single- and multi-line edit field ("EDIT").
#include "platform/window/ControlSupport.h"
#include "platform/window/Ime.h"
#include "platform/window/WindowInternal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nativectl {

namespace {

// Per-window state of the field. selStart is the anchor and selEnd the moving end, where the caret
// is drawn; the two may be in either order, so readers take min and max. limit is checked only by
// EditReplace, and firstLine is the top visible line of a multi-line field.
struct EditState : ControlState {
    std::u16string text;
    int selStart = 0;
    int selEnd = 0;
    int limit = 30000;
    int firstLine = 0;
    bool focused = false;
    // -1 means none; readers also check it against the text length before indexing, as the text
    // may have changed since.
    int composing = -1; // where the character being composed on the input panel stands
};

// Line start offsets of a multi-line text (lines end at "\r\n" or "\n").
std::vector<int> LineStarts(const std::u16string& text) {
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') starts.push_back(static_cast<int>(i) + 1);
    return starts;
}

std::u16string LineText(const std::u16string& text, const std::vector<int>& starts, std::size_t line) {
    const int begin = starts[line];
    // A line other than the last ends at its '\n', one before the next start; the last line runs
    // to the end of the text.
    int end = line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<int>(text.size());
    if (end > begin && text[static_cast<std::size_t>(end) - 1] == u'\r') --end;
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// Replaces the selection with `with`; a composed character put in stays marked as the one being
// composed. EN_CHANGE goes out last, with the field's state complete: its handler may end the
// composition (a notice that takes the focus) or the field itself.
void EditReplace(HWND hwnd, EditState* s, const std::u16string& with, bool composed = false) {
    const int a = std::min(s->selStart, s->selEnd);
    const int b = std::max(s->selStart, s->selEnd);
    // room counts what the limit leaves once the selection is removed. With limit 10, text 9 and a
    // 2-character selection, room is 3. It can be negative when WM_SETTEXT put in more than the
    // limit, hence the max(0, room) below.
    const int room = s->limit - (static_cast<int>(s->text.size()) - (b - a));
    std::u16string insert = with;
    if (static_cast<int>(insert.size()) > room) {
        insert.resize(static_cast<std::size_t>(std::max(0, room)));
        // A partial fit is put in shortened and silently; only when nothing fits is EN_MAXTEXT
        // sent, and the text and selection stay as they were. Deleting (empty `with`) always goes
        // ahead.
        if (insert.empty() && !with.empty()) {
            Command(hwnd, EN_MAXTEXT);
            return;
        }
    }
    s->text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
    // The selection collapses to a caret just after the inserted text.
    s->selStart = s->selEnd = a + static_cast<int>(insert.size());
    // Only a single inserted unit is marked; if the limit cut it away, nothing is marked.
    if (composed && insert.size() == 1) s->composing = a;
    InvalidateRect(hwnd, nullptr, TRUE);
    Command(hwnd, EN_CHANGE);
}

// The field ends a composition itself (it loses the focus, its text or selection is changed, a
// key is typed): the character stays as typed and the input panel starts afresh.
void EndComposition(HWND hwnd, EditState* s) {
    // Does nothing when no character is composed, so callers may call it on every event.
    if (s->composing < 0) return;
    s->composing = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    winint::CompositionEndedByField(hwnd);
}

// WM_IME_COMPOSITION: the character in place of the one being composed (or of the selection when
// none is), still composed (GCS_COMPSTR) or final (GCS_RESULTSTR); a composition of 0 takes the
// composed character away.
void Compose(HWND hwnd, EditState* s, char16_t ch, bool final) {
    const int length = static_cast<int>(s->text.size());
    // A composed character in the text becomes the selection, so the new one replaces it in place.
    if (s->composing >= 0 && s->composing < length) {
        // The final character equals the composed one: it only loses its mark, and no EN_CHANGE is
        // sent.
        if (final && s->text[static_cast<std::size_t>(s->composing)] == ch) {
            s->composing = -1; // already in place
            InvalidateRect(hwnd, nullptr, TRUE);
            return;
        }
        s->selStart = s->composing;
        s->selEnd = s->composing + 1;
    }
    // Cleared before EditReplace, which sets it again for a still-composed character.
    s->composing = -1;
    const std::u16string with = ch ? std::u16string(1, ch) : std::u16string();
    // Nothing to remove and nothing to insert: the field stays unchanged and sends no EN_CHANGE.
    if (with.empty() && s->selStart == s->selEnd) return;
    EditReplace(hwnd, s, with, !final);
}

void PaintEdit(HWND hwnd, EditState* s, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SelectFont(dc, s->font);
    const DWORD style = Style(hwnd);
    // A disabled field is painted like a read-only one, with the static-control colour message and
    // the button-face colour.
    const bool readOnly = (style & ES_READONLY) != 0 || !IsWindowEnabled(hwnd);
    HBRUSH brush = CtlColor(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                            readOnly ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &rc, brush);
    if (style & WS_BORDER) Frame(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const int h = LineHeight(dc);
    RECT area = rc;
    // A 2-pixel inset on each side. EM_SCROLLCARET subtracts the same 4 pixels when it counts
    // visible lines.
    InflateRect(&area, -2, -2);
    // The character being composed shows as a block, as a selection does, in place of the caret.
    const bool composing = s->composing >= 0 && s->composing < static_cast<int>(s->text.size());
    // Uses the composed character's one-unit span in place of the selection. Then selA != selB, so
    // no caret is drawn.
    const int selA = composing ? s->composing : std::min(s->selStart, s->selEnd);
    const int selB = composing ? s->composing + 1 : std::max(s->selStart, s->selEnd);
    const bool multi = (style & ES_MULTILINE) != 0;
    // A single-line field is painted as one line from offset 0, whatever '\n' it holds.
    const std::vector<int> starts = multi ? LineStarts(s->text) : std::vector<int>{0};
    const COLORREF textColor = GetTextColor(dc);
    for (std::size_t line = static_cast<std::size_t>(s->firstLine); line < starts.size(); ++line) {
        const int y = area.top + static_cast<int>(line - static_cast<std::size_t>(s->firstLine)) * h;
        // Stops at the first line whose top falls below the text area.
        if (y >= area.bottom) break;
        const std::u16string text = multi ? LineText(s->text, starts, line) : s->text;
        const int width = TextWidth(dc, text);
        int x = area.left;
        if (style & ES_CENTER) x = area.left + (area.right - area.left - width) / 2;
        // ES_RIGHT is tested after ES_CENTER, so it wins when both are set.
        if (style & ES_RIGHT) x = area.right - width;
        if (!multi) {
            // Keep the caret in view on a single line that is wider than the field.
            const std::u16string before = text.substr(0, static_cast<std::size_t>(s->selEnd));
            const int caretX = x + TextWidth(dc, before);
            // Shifts the text left so the caret sits on the last pixel column. With area.right 100
            // and caretX 130, x moves left by 31 and the caret lands at 99.
            if (caretX > area.right - 1) x -= caretX - (area.right - 1);
        }
        const int lineStart = starts[line];
        const int a = std::clamp(selA - lineStart, 0, static_cast<int>(text.size()));
        // The selection is clipped to this line, so lines outside it get a == b and no highlight.
        // A selection 3..8 on a 2-unit line starting at 4 gives a=0, b=2.
        const int b = std::clamp(selB - lineStart, 0, static_cast<int>(text.size()));
        const int ax = x + TextWidth(dc, text.substr(0, static_cast<std::size_t>(a)));
        const int bx = x + TextWidth(dc, text.substr(0, static_cast<std::size_t>(b)));
        // Selection and caret appear only while focused. The highlight is filled first, the whole
        // line is then drawn in the normal colour, and the selected part is drawn again over it in
        // the highlight text colour.
        if (s->focused && b > a) {
            RECT sel{ax, y, bx, y + h};
            Fill(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
        }
        ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        if (s->focused && b > a) {
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            const std::u16string part =
                text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            ExtTextOutW(dc, ax, y, 0, nullptr, part.c_str(), static_cast<UINT>(part.size()), nullptr);
            // Restores the colour (possibly gray text) for the lines that follow.
            SetTextColor(dc, textColor);
        }
        // The caret is at selEnd relative to this line. It is drawn only on a line whose range
        // 0..size holds it, and only when nothing is highlighted.
        const int caret = s->selEnd - lineStart;
        if (s->focused && selA == selB && caret >= 0 && caret <= static_cast<int>(text.size())) {
            const int cx = x + TextWidth(dc, text.substr(0, static_cast<std::size_t>(caret)));
            RECT c{cx, y, cx + 1, y + h};
            Fill(dc, c, textColor);
        }
        if (!multi) break;
    }
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = State<EditState>(hwnd);
    LRESULT common = 0;
    // Messages shared by all controls are answered there first, with their result.
    if (CommonMessage(hwnd, s, message, wParam, &common)) return common;
    const DWORD style = Style(hwnd);
    // Length before this message; the handlers below that read it do not change the text first.
    const int length = static_cast<int>(s->text.size());
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The window name becomes the first text; the limit is not applied, and no EN_CHANGE is
        // sent.
        if (cs && cs->lpszName) s->text = cs->lpszName;
        return 0;
    }
    case WM_PAINT:
        return PaintWith(hwnd, [&](HDC dc) { PaintEdit(hwnd, s, dc); });
    case WM_SETTEXT:
        // Ended first so the composed index never points into the new text.
        EndComposition(hwnd, s);
        // The text limit applies to typing only, as in Windows; a multi-line edit does not report
        // text set by the program.
        s->text = Text(lParam);
        s->selStart = s->selEnd = 0;
        s->firstLine = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        // Only a single-line field reports the change.
        if (!(style & ES_MULTILINE)) Command(hwnd, EN_CHANGE);
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!out || wParam == 0) return 0;
        // wParam is the buffer size including the terminator. With wParam 4 and text "hello",
        // "hel" is copied and 3 is returned.
        const std::size_t n = std::min(static_cast<std::size_t>(wParam) - 1, s->text.size());
        std::copy_n(s->text.data(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return length;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Wants every key only in the same case where WM_CHAR turns Enter into "\r\n".
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        Command(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        EndComposition(hwnd, s);
        s->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Command(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        EndComposition(hwnd, s);
        // SetFocus sends WM_SETFOCUS back here, which sets focused and sends EN_SETFOCUS.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // A click always puts the caret at the end of the text; the click position in lParam is
        // not read.
        s->selStart = s->selEnd = length;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_IME_COMPOSITION:
        // Read-only fields drop compositions without the beep WM_CHAR gives.
        if (style & ES_READONLY) return 0;
        if (lParam & (GCS_COMPSTR | GCS_RESULTSTR))
            Compose(hwnd, s, static_cast<char16_t>(wParam), (lParam & GCS_RESULTSTR) != 0);
        return 0;
    case WM_CHAR: {
        // Any typed character ends a composition, even in a read-only field.
        EndComposition(hwnd, s);
        const char16_t ch = static_cast<char16_t>(wParam);
        if (style & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        // Backspace without a selection removes the unit before the caret, and a "\r\n" pair
        // together. For "ab\r\ncd" with the caret at 4, selStart goes to 3 ('\n'), then to 2, and
        // both are removed. With a selection, the selection is removed.
        if (ch == VK_BACK) {
            if (s->selStart == s->selEnd) {
                if (s->selEnd == 0) return 0;
                s->selStart = s->selEnd - 1;
                if (s->selStart > 0 && s->text[static_cast<std::size_t>(s->selStart)] == u'\n' &&
                    s->text[static_cast<std::size_t>(s->selStart) - 1] == u'\r')
                    --s->selStart;
            }
            EditReplace(hwnd, s, u"");
            return 0;
        }
        if (ch == u'\r') {
            // Without ES_MULTILINE and ES_WANTRETURN, Enter is swallowed.
            if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) EditReplace(hwnd, s, u"\r\n");
            return 0;
        }
        // Other control characters, tab among them, are dropped silently.
        if (ch < 0x20) return 0;
        if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
            // A number field refuses anything but digits.
            MessageBeep(0);
            return 0;
        }
        // A typed character goes through EditReplace, so the limit and EN_CHANGE apply.
        EditReplace(hwnd, s, std::u16string(1, ch));
        return 0;
    }
    case WM_KEYDOWN:
        // Every key-down ends a composition, including keys handled by no case below.
        EndComposition(hwnd, s);
        switch (wParam) {
        case VK_LEFT:
            // The comparison counts as 0 or 1. With a selection, the caret goes to its left end
            // (3..7 gives 3); without one, it moves back one unit, to 2 from 3. Crossing "\r\n"
            // therefore takes two presses.
            s->selStart = s->selEnd =
                std::max(0, std::min(s->selStart, s->selEnd) - (s->selStart == s->selEnd));
            break;
        case VK_RIGHT:
            // Mirrors VK_LEFT: the right end of a selection, or one unit forward, never past the
            // length.
            s->selStart = s->selEnd =
                std::min(length, std::max(s->selStart, s->selEnd) + (s->selStart == s->selEnd));
            break;
        case VK_HOME:
        case VK_END: {
            // With Shift held the selection stretches from its anchor to the start or the end;
            // without, the caret moves there.
            const int to = wParam == VK_HOME ? 0 : length;
            // The high bit of GetKeyState means Shift is down; then selStart stays as the anchor.
            if (!(GetKeyState(VK_SHIFT) & 0x8000)) s->selStart = to;
            s->selEnd = to;
            break;
        }
        case VK_DELETE:
            // Delete in a read-only field is ignored without a beep.
            if (style & ES_READONLY) return 0;
            if (s->selStart == s->selEnd) {
                if (s->selEnd >= length) return 0;
                s->selEnd = s->selStart + 1;
            }
            // Returns directly, because EditReplace has already invalidated the field and
            // notified.
            EditReplace(hwnd, s, u"");
            return 0;
        default:
            return 0;
        }
        // Caret moves repaint but send no notification.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETSEL: {
        const int a = std::min(s->selStart, s->selEnd);
        const int b = std::max(s->selStart, s->selEnd);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        // Packs both ends into 16-bit halves, so positions above 65535 come out right only through
        // the pointers.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
    }
    case EM_SETSEL: {
        EndComposition(hwnd, s);
        // (0, -1) selects everything; (-1, x) removes the selection; positions are clamped.
        int a = static_cast<int>(static_cast<std::intptr_t>(wParam));
        int b = static_cast<int>(lParam);
        if (a == -1) {
            // Collapses the selection onto the caret at selEnd.
            s->selStart = s->selEnd = s->selEnd;
        } else {
            // A negative or too-large end means the end of the text, which makes (0, -1) select
            // all. The ends are not reordered, so (5, 2) leaves the caret at 2 with the anchor at
            // 5.
            if (b < 0 || b > length) b = length;
            a = std::clamp(a, 0, length);
            s->selStart = a;
            s->selEnd = b;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        EndComposition(hwnd, s);
        // The selection is replaced under the limit, with EN_CHANGE, like typed text.
        EditReplace(hwnd, s, Text(lParam));
        return 0;
    case EM_LIMITTEXT:
        // 0 means the largest limit; larger values are capped so the limit fits an int. Text
        // already longer is kept.
        s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETREADONLY:
        // Only the style bit changes; painting and editing read the style again on each message.
        SetWindowLongW(hwnd, GWL_STYLE,
                       static_cast<LONG_PTR>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETLINECOUNT:
        // A single-line field reports one line even when its text holds '\n'.
        return (style & ES_MULTILINE) ? static_cast<LRESULT>(LineStarts(s->text).size()) : 1;
    case EM_GETFIRSTVISIBLELINE:
        return s->firstLine;
    case EM_LINEINDEX: {
        const std::vector<int> starts = LineStarts(s->text);
        int line = static_cast<int>(static_cast<std::intptr_t>(wParam));
        // -1 means the line holding the caret, found as the last start not after selEnd. A line
        // out of range gives -1.
        if (line == -1) {
            line = 0;
            for (std::size_t i = 0; i < starts.size(); ++i)
                if (starts[i] <= s->selEnd) line = static_cast<int>(i);
        }
        return line >= 0 && line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)]
                                                                   : -1;
    }
    case EM_LINEFROMCHAR: {
        const std::vector<int> starts = LineStarts(s->text);
        int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (at < 0) at = std::min(s->selStart, s->selEnd);
        int line = 0;
        for (std::size_t i = 0; i < starts.size(); ++i)
            if (starts[i] <= at) line = static_cast<int>(i);
        return line;
    }
    case EM_LINESCROLL: {
        if (!(style & ES_MULTILINE)) return FALSE;
        const int lines = static_cast<int>(LineStarts(s->text).size());
        // lParam is a count of lines; firstLine stays within 0 to the last line.
        s->firstLine = std::clamp(s->firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SCROLLCARET: {
        if (!(style & ES_MULTILINE)) return TRUE;
        const std::vector<int> starts = LineStarts(s->text);
        int line = 0;
        for (std::size_t i = 0; i < starts.size(); ++i)
            if (starts[i] <= s->selEnd) line = static_cast<int>(i);
        RECT rc;
        GetClientRect(hwnd, &rc);
        const int per = std::max(1, (rc.bottom - rc.top - 4) / LineHeightOf(hwnd, s->font));
        if (line < s->firstLine) s->firstLine = line;
        if (line >= s->firstLine + per) s->firstLine = line - per + 1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace nativectl
