/*
 * An image control that the panel never offers the pen. When named "Background" it becomes the
 * window background. LoadImages then also loads four corner images from the "Window\Background"
 * group and places them at the rectangle's corners. Draw fills the rectangle with
 * kFrameBackgroundColor and draws the corners on top. Commands addressed to its name hide or show
 * it.
 */
#include "skinui/NaviFrameWnd.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"

namespace {
constexpr const char16_t* kBackgroundName = u"Background";
constexpr const char16_t* kCornerNames[4] = {u"LeftTop", u"RightTop", u"LeftBottom", u"RightBottom"};
} // namespace

NaviFrameWnd::NaviFrameWnd() {
    // Without press feedback, the panel's DispatchPenDown skips the frame, so taps reach controls
    // beneath it.
    m_pressFeedback = false;
}

NaviFrameWnd::~NaviFrameWnd() {
    for (NaviBitmap* corner : m_corners) delete corner;
}

void NaviFrameWnd::NoteName() {
    // Only ever sets the kind; a later rename does not clear it.
    if (m_name == kBackgroundName) m_kind = 1;
}

void NaviFrameWnd::SetName(const char16_t* name) {
    NaviControl::SetName(name);
    NoteName();
}

void NaviFrameWnd::AssignName(const CString& name) {
    NaviControl::AssignName(name);
    NoteName();
}

void NaviFrameWnd::LoadImages(NaviRcBuilder* builder) {
    // Rebuilt from position and size, since the size may have been set after SetPos.
    m_rect = RECT{m_x, m_y, m_x + m_width, m_y + m_height};
    // The name may have been set through the base.
    NoteName();
    if (!builder) return;
    CString name;
    name.Format(u"%s\\%s", builder->GetImageGroup().GetString(), m_name.GetString());
    // The main image comes from the current group, named "<group>\<name>".
    SetImage(builder->LoadImage(name));
    if (m_kind != 1) return;
    // The caller's group is saved and put back, so controls built after this one load from their
    // own group.
    const CString saved = builder->GetImageGroup();
    builder->SetImageGroup(u"Window\\Background");
    for (int i = 0; i < 4; ++i) {
        delete m_corners[i];
        name.Format(u"%s\\%s", builder->GetImageGroup().GetString(), kCornerNames[i]);
        m_corners[i] = builder->LoadImage(name);
        if (!m_corners[i]) continue;
        const int w = m_corners[i]->GetWidth(), h = m_corners[i]->GetHeight();
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        // Example: a 240 x 320 rectangle at (0, 0) puts a 16 x 16 "RightBottom" corner at (224,
        // 304).
        m_cornerPos[i] =
            POINT{right ? m_rect.right - w : m_rect.left, bottom ? m_rect.bottom - h : m_rect.top};
    }
    builder->SetImageGroup(saved);
}

void NaviFrameWnd::Draw(CDC* dc) {
    // When hidden by command, nothing is drawn.
    if (!m_enabled || !dc) return;
    DrawImage(dc, m_x, m_y);
    if (m_kind != 1) return;
    HDC hdc = dc->GetSafeHdc();
    HBRUSH brush = CreateSolidBrush(kFrameBackgroundColor);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    // A null pen leaves the outline out: the fill covers the rectangle exactly.
    Rectangle(hdc, m_rect.left, m_rect.top, m_rect.right + 1, m_rect.bottom + 1);
    for (int i = 0; i < 4; ++i)
        if (m_corners[i]) DrawImage(hdc, m_cornerPos[i].x, m_cornerPos[i].y, m_corners[i]);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(brush);
}

void NaviFrameWnd::ProcessCommand(NaviCommand& cmd) {
    // Only commands naming this control are handled.
    if (!(cmd.control == m_name)) return;
    if (cmd.id == kCmdFrameHide)
        m_enabled = false;
    else if (cmd.id == kCmdFrameShow)
        m_enabled = true;
}
