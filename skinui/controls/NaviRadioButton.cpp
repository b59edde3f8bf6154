/*
 * Draws a radio row: its image at (m_x, m_y) with the name beside it, and the name's layout is
 * worked out lazily on the first draw that has a device context. SetPos and SetRect move the text
 * rectangle by the same offset as the control, so text measured once stays attached. LoadImages
 * sizes the control from its image. Layout measures the name, may break it at "(" onto two lines,
 * and widens the control to cover the image, the gap and the text. The pressed flag doubles as the
 * checked state, so Draw keeps it across drawing.
 */
#include "skinui/controls/NaviRadioButton.h"

#include <algorithm>

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"

namespace {

constexpr int kTextGap = 3; // between the image and the text

} // namespace

NaviRadioButton::NaviRadioButton() {
    m_pressImageFlag = true;
}

void NaviRadioButton::SetRect(RECT rect) {
    // The offset is taken from the old rectangle, so the text must be moved before m_rect is
    // replaced.
    OffsetRect(&m_textRect, rect.left - m_rect.left, rect.top - m_rect.top);
    m_rect = rect;
}

void NaviRadioButton::SetPos(int x, int y) {
    RECT moved = m_rect;
    // The rectangle moves by the change in position. For example, a move from (4, 20) to (4, 40)
    // shifts both rectangles down by 20.
    OffsetRect(&moved, x - m_x, y - m_y);
    m_x = x;
    m_y = y;
    SetRect(moved);
}

void NaviRadioButton::LoadImages(NaviRcBuilder* builder) {
    if (builder) {
        const CString group = builder->GetImageGroup();
        SetImage(LoadNamed(builder, group, m_imageName, u""));
        SetPressedImage(m_pressImageFlag ? LoadNamed(builder, group, m_imageName, u"_Press") : nullptr);
        if (m_image) {
            SetSize(m_image->GetWidth(), m_image->GetHeight());
            m_transparent = m_image->GetBkgndIndex() >= 0;
        }
    }
    // The rectangle starts 1 pixel right of m_x and is as wide as the image. It runs even without
    // a builder, using the current size.
    m_rect = RECT{m_x + 1, m_y, m_x + m_width + 1, m_y + m_height};
}

void NaviRadioButton::Layout(CDC* dc) {
    SIZE text = MeasureText(dc, m_name);
    const int w = m_width;
    const int h = m_height;
    // Text starts after the image and a 3-pixel gap. An image 20 wide with its rectangle at left
    // 10 puts the text at x 33.
    const int left = m_rect.left + w + kTextGap;
    m_split = -1;
    const int open = m_name.Find(u'(');
    // The name is split only when a right limit is set, the one-line text would pass it, and the
    // "(" is not the first character. Otherwise it stays on one line.
    if (m_textRight > 0 && left + text.cx > m_textRight && open > 0) {
        const SIZE first = MeasureText(dc, m_name.Left(open));
        const SIZE second = MeasureText(dc, m_name.Mid(open));
        m_split = open;
        text.cx = std::max(first.cx, second.cx);
        // The first line stands level with the image, the second below it.
        const int dy = (h - first.cy) / 2;
        m_textRect.top = m_rect.top + dy;
        m_textRect.bottom = m_textRect.top + first.cy + second.cy;
    } else {
        const int dy = (h - text.cy) / 2;
        m_textRect.top = m_rect.top + dy;
        m_textRect.bottom = m_rect.top + text.cy + dy;
    }
    m_textRect.left = left;
    m_textRect.right = m_textRect.left + text.cx;
    // Widening the size also widens the touch rectangle, so a tap on the text hits the row.
    SetSize(w + kTextGap + text.cx, h);
    m_rect.right = m_rect.left + m_width;
    m_textLaidOut = true;
}

void NaviRadioButton::Draw(CDC* dc) {
    if (!dc) return;
    if (!m_textLaidOut) Layout(dc);
    // DrawImage is bracketed by saving and restoring m_pressed, because here that flag is the
    // checked state.
    const bool selected = m_pressed;
    DrawImage(dc, m_x, m_y, m_image);
    m_pressed = selected;
    if (!m_showText) return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    RECT r = m_textRect;
    if (m_split < 0) {
        dc->DrawText(m_name, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    } else {
        const CString first = m_name.Left(m_split);
        // The second line starts where the first line's measured height ends, and it runs to the
        // bottom that Layout computed.
        r.bottom = r.top + MeasureText(dc, first).cy;
        dc->DrawText(first, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        r.top = r.bottom;
        r.bottom = m_textRect.bottom;
        dc->DrawText(m_name.Mid(m_split), &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    }
    dc->SetBkMode(oldMode);
}
