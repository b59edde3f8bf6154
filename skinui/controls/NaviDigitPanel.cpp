/*
 * Loads three digit sets (big, small, waypoint) and the point, colon, km and metre symbols from
 * skin paths under the control's name, then draws numeric strings with them. The right-aligned
 * routines walk the text from its last character and move the pen left before each image, so the
 * text ends at the given right edge. DrawTextLeft draws first and then moves right. TextLeftWidth
 * adds up the same advances, so a caller can centre a text before drawing it. An image that failed
 * to load is skipped, but the pen still moves.
 */
#include "skinui/controls/NaviDigitPanel.h"

#include "skinui/controls/SkinImage.h"

NaviDigitPanel::NaviDigitPanel() {
    SetSize(8, 15);
}

// Pointers that were never loaded stay null from their initialisers, and deleting null does
// nothing.
NaviDigitPanel::~NaviDigitPanel() {
    for (int i = 0; i < 10; ++i) {
        delete m_big[i];
        delete m_small[i];
        delete m_waypoint[i];
    }
    delete m_point;
    delete m_waypointPoint;
    delete m_colon;
    delete m_km;
    delete m_metre;
}

// Answers 1 anywhere inside the panel's rectangle, whatever has been drawn there.
int NaviDigitPanel::HitTest(int x, int y) {
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviDigitPanel::LoadImages(NaviRcBuilder* builder) {
    CString name;
    const char16_t* own = m_name.GetString();
    for (int i = 0; i < 10; ++i) {
        // Each set gets one path per digit 0 to 9, in the form <name>\<set folder>\<digit>.
        name.Format(u"%s\\%s\\%d", own, u"큰숫자", i);
        ReloadSkinImage(m_big[i], builder, name);
        name.Format(u"%s\\%s\\%d", own, u"작은숫자", i);
        ReloadSkinImage(m_small[i], builder, name);
        name.Format(u"%s\\%s\\%d", own, u"경유지", i);
        ReloadSkinImage(m_waypoint[i], builder, name);
    }
    // The symbols share one folder, except the waypoint point, which sits in the waypoint digits'
    // folder.
    name.Format(u"%s\\%s", own, u"기호\\점");
    ReloadSkinImage(m_point, builder, name);
    name.Format(u"%s\\%s", own, u"경유지\\점");
    ReloadSkinImage(m_waypointPoint, builder, name);
    name.Format(u"%s\\%s", own, u"기호\\세미콜론");
    ReloadSkinImage(m_colon, builder, name);
    name.Format(u"%s\\%s", own, u"기호\\km");
    ReloadSkinImage(m_km, builder, name);
    name.Format(u"%s\\%s", own, u"기호\\m");
    ReloadSkinImage(m_metre, builder, name);
}

// A missing image is skipped here, but the callers have already moved the pen, so its gap stays.
void NaviDigitPanel::Put(CDC* dc, NaviBitmap* image, int x, int y) {
    if (image) DrawImage(dc, x, y, image);
}

void NaviDigitPanel::DrawDistanceText(CDC* dc, const CString& text, int right, int y) {
    int x = right;
    // The loop counts down from length-1 to 0, so an empty text draws nothing. As an example,
    // "12.5k" ending at 100 puts 'k' at 84, '5' at 74, '.' at 70, '2' at 60 and '1' at 50.
    for (int i = text.GetLength(); i-- > 0;) {
        const char16_t c = text[i];
        if (const int d = Digit(c); d >= 0) {
            x -= 10;
            Put(dc, m_big[d], x, y);
        } else if (c == u'.') {
            x -= 4;
            // The point is drawn 13 pixels lower and the km mark 10 lower than the digits.
            Put(dc, m_point, x, y + 13);
        } else if (c == u'k') {
            x -= 16;
            Put(dc, m_km, x, y + 10);
        }
    }
}

void NaviDigitPanel::DrawKmText(CDC* dc, const CString& text, int right, int y) {
    int x = right;
    for (int i = text.GetLength(); i-- > 0;) {
        const char16_t c = text[i];
        if (const int d = Digit(c); d >= 0) {
            // Each digit takes 30 pixels, and the km mark takes 34 and is drawn 43 lower.
            x -= 30;
            Put(dc, m_big[d], x, y);
        } else if (c == u'k') {
            x -= 34;
            Put(dc, m_km, x, y + 43);
        }
    }
}

void NaviDigitPanel::DrawTimeText(CDC* dc, const CString& text, int right, int y) {
    int x = right;
    for (int i = text.GetLength(); i-- > 0;) {
        const char16_t c = text[i];
        if (const int d = Digit(c); d >= 0) {
            // Each digit takes 8 pixels and the colon 5. For example, "12:30" ending at 100 puts
            // the colon at 79 and the '1' at 63.
            x -= 8;
            Put(dc, m_small[d], x, y);
        } else if (c == u':') {
            x -= 5;
            Put(dc, m_colon, x, y + 1);
        }
    }
}

void NaviDigitPanel::DrawWaypointText(CDC* dc, const CString& text, int right, int y) {
    int x = right;
    for (int i = text.GetLength(); i-- > 0;) {
        const char16_t c = text[i];
        if (const int d = Digit(c); d >= 0) {
            x -= 10;
            Put(dc, m_waypoint[d], x, y);
        } else if (c == u'.') {
            x -= 4;
            Put(dc, m_waypointPoint, x, y + 13);
        }
    }
}

void NaviDigitPanel::DrawTextLeft(CDC* dc, const CString& text, int left, int y) {
    int x = left;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        // Unlike the right-aligned routines, every image here is drawn at the same y, with no
        // symbol offsets.
        if (const int d = Digit(c); d >= 0) {
            Put(dc, m_big[d], x, y);
            x += kDigitAdvance;
        } else if (c == u'.') {
            Put(dc, m_point, x, y);
            x += kPointAdvance;
        } else if (c == u'k') {
            Put(dc, m_km, x, y);
            x += kKmAdvance;
        } else if (c == u'm') {
            Put(dc, m_metre, x, y);
            x += kMetreAdvance;
        }
    }
}

// This must add the same advances as DrawTextLeft for each character. For example, "990m" gives
// 15*3 + 16 = 61. Other characters add nothing.
int NaviDigitPanel::TextLeftWidth(const CString& text) {
    int width = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (Digit(c) >= 0)
            width += kDigitAdvance;
        else if (c == u'.')
            width += kPointAdvance;
        else if (c == u'k')
            width += kKmAdvance;
        else if (c == u'm')
            width += kMetreAdvance;
    }
    return width;
}
