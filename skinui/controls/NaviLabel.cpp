/*
 * Draws one line of text in a set font height and colours at a chosen placement. It can cut the
 * text with "..." to a maximum width, fill and frame it, mark an underline, and thicken it with a
 * second pass one pixel to the left. Draw works out the rectangle from the measured text and the
 * alignment, and stores it as the label's rectangle. The text is set directly, or by a set-text
 * command that names this label and is sent to the dialog or to the main screen.
 */
#include "skinui/controls/NaviLabel.h"

#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviControlIds.h"

namespace {

constexpr COLORREF kMarkColor = 0x00C1A1;
constexpr int kFramePad = 4;

} // namespace

NaviLabel::NaviLabel() = default;

void NaviLabel::SetText(const CString& text) {
    m_text.Format(u"%s", text.GetString());
}

void NaviLabel::LoadImages(NaviRcBuilder* builder) {
    // The screen width is used only by the screen-centred placement.
    if (builder) m_screenWidth = builder->GetScreenWidth();
}

void NaviLabel::Draw(CDC* dc) {
    if (!dc || m_text.IsEmpty()) return;
    const HDC hdc = dc->GetSafeHdc();
    CFont font;
    font.CreateFont(-m_fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0, u"NORMAL");
    const HGDIOBJ oldFont = SelectObject(hdc, font.GetSafeHandle());
    const COLORREF oldColor = dc->SetTextColor(m_textColor);
    const int oldMode = dc->SetBkMode(TRANSPARENT);

    // The text as drawn: cut to the widest allowed, with "..." at its end.
    CString shown = m_text;
    auto widthOf = [&](const CString& text) {
        RECT m{0, 0, 0, 0};
        dc->DrawText(text, &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return static_cast<int>(m.right - m.left);
    };
    if (m_maxWidth > 0 && widthOf(shown) > m_maxWidth) {
        // Each pass drops one more character until the text fits or only "..." is left. Reaching
        // keep = 0 stops the loop even if "..." is still too wide.
        int keep = m_text.GetLength();
        do {
            --keep;
            shown = m_text.Left(keep) + u"...";
        } while (keep > 0 && widthOf(shown) > m_maxWidth);
    }
    RECT r{0, 0, 0, 0};
    dc->DrawText(shown, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // A framed label grows by 4 pixels on every side.
    if (m_framed) InflateRect(&r, kFramePad, kFramePad);
    const int width = r.right - r.left;
    int left = m_x;
    // Left-of-x placement puts the right edge 2 pixels left of m_x. With centring, a 320-wide
    // screen and a 100-wide text give a left edge of 110.
    if (m_align == kAlignLeftOfX)
        left = m_x - 2 - width;
    else if (m_align == kAlignScreenLeft)
        left = 2;
    else if (m_align == kAlignScreenCentre)
        left = (m_screenWidth - width) / 2;
    // This moves the measured rectangle so its top-left corner lands at (left, m_y).
    OffsetRect(&r, left - r.left, m_y - r.top);
    // The boxed placement draws and answers in the rectangle the label was made with.
    if (m_align == kAlignInBox) r = m_storedRect;

    if (!(m_style & kLabelNoBackground)) {
        dc->FillSolidRect(&r, m_backColor);
        if (m_framed) {
            const HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
            dc->Rectangle(&r);
            SelectObject(hdc, oldBrush);
        }
    }
    if (m_style & kLabelUnderline) {
        // The underline is two marks in kMarkColor. The first is a 15 by 5 block ending 3 pixels
        // left of the text, around its bottom. The second is a 2-high bar from 3 pixels left of
        // the text to its right edge, just below it.
        const HBRUSH brush = CreateSolidBrush(kMarkColor);
        const HGDIOBJ oldBrush = SelectObject(hdc, brush);
        const HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
        // Without a pen the rectangle's right and bottom edges are not filled: one more each way.
        ::Rectangle(hdc, r.left - 18, r.bottom - 3, r.left - 18 + 15 + 1, r.bottom - 3 + 5 + 1);
        ::Rectangle(hdc, r.left - 3, r.bottom + 1, r.right + 1, r.bottom + 2 + 1);
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
        DeleteObject(brush);
    }
    // At-x placement right-aligns the text in its rectangle; boxed placement also centres it
    // vertically.
    const UINT format = (m_align == kAlignAtX ? DT_RIGHT : DT_CENTER) | DT_SINGLELINE | DT_NOPREFIX |
                        (m_align == kAlignInBox ? DT_VCENTER : 0);
    // With no background and outline both set, the first pass draws in the back colour. The bold
    // pass, unless it is switched off, then draws in the text colour one pixel to the left.
    const bool outline =
        (m_style & (kLabelNoBackground | kLabelOutline)) == (kLabelNoBackground | kLabelOutline);
    if (outline) dc->SetTextColor(m_backColor);
    RECT first = r;
    dc->DrawText(shown, &first, format);
    dc->SetTextColor(m_textColor);
    if (!(m_style & kLabelNoBold)) {
        RECT bold = r;
        OffsetRect(&bold, -1, 0);
        dc->DrawText(shown, &bold, format);
    }
    // The rectangle is stored after every draw, framed size and placement included.
    m_rect = r;

    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    SelectObject(hdc, oldFont);
}

void NaviLabel::ProcessCommand(NaviCommand& cmd) {
    // The whole text is replaced, so the next Draw measures and cuts it again.
    if ((cmd.target == kTargetDialog || cmd.target == kTargetMain) && cmd.control == m_name &&
        cmd.id == kCmdSetLabelText)
        m_text = cmd.text;
}
