/*
 * Shows one image chosen by a level value, near the lower left of the screen. LoadImages places
 * the bar 60 above the screen bottom, taking the screen height as 320 when there is no builder. A
 * screen-size command moves the bar to the new bottom. DrawValue stores the value and then draws.
 */
#include "skinui/controls/NaviDistBar.h"

#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/SkinImage.h"

NaviDistBar::NaviDistBar() {
    SetSize(36, 19);
}

NaviDistBar::~NaviDistBar() {
    for (NaviBitmap* image : m_images) delete image;
}

// Levels 1 and 2 share image 0, and levels 4 and 5 share image 2. The other levels up to 11 each
// take the next image, so 6 gives 3 and 11 gives 8. Any other level, 0 included, gives image 0.
int NaviDistBar::ImageIndex(int level) {
    switch (level) {
    case 1:
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
    case 5:
        return 2;
    case 6:
        return 3;
    case 7:
        return 4;
    case 8:
        return 5;
    case 9:
        return 6;
    case 10:
        return 7;
    case 11:
        return 8;
    default:
        return 0;
    }
}

void NaviDistBar::LoadImages(NaviRcBuilder* builder) {
    SetPos(3, (builder ? builder->GetScreenHeight() : 320) - 60);
    CString name;
    for (int i = 0; i < kImages; ++i) {
        // The names are one-based: image i is "<name>\<i+1>".
        name.Format(u"%s\\%d", m_name.GetString(), i + 1);
        ReloadSkinImage(m_images[i], builder, name);
    }
    m_transparent = false;
}

void NaviDistBar::Draw(CDC* dc) {
    NaviBitmap* image = m_images[ImageIndex(m_value)];
    if (image) DrawImage(dc, m_x, m_y, image);
}

void NaviDistBar::DrawValue(CDC* dc, int value) {
    m_value = value;
    Draw(dc);
}

int NaviDistBar::HitTest(int x, int y) {
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviDistBar::ProcessCommand(NaviCommand& cmd) {
    // param2 is the new screen height, so the bar stays 60 above the bottom.
    if (cmd.id == kCmdScreenSize) SetPos(3, cmd.param2 - 60);
}
