/*
 * A 33 by 33 icon showing one of four skin images, chosen by its state, and placed 95 pixels above
 * the bottom of the screen. Commands move, hide and show it, and a hidden icon takes no hits.
 */
#include "skinui/NaviZarnIcon.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"

NaviZarnIcon::NaviZarnIcon() {
    SetSize(33, 33);
}

NaviZarnIcon::~NaviZarnIcon() {
    for (NaviBitmap* image : m_images) delete image;
}

int NaviZarnIcon::HitTest(int x, int y) {
    if (m_hidden) return 0;
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviZarnIcon::LoadImages(NaviRcBuilder* builder) {
    if (!builder) return;
    SetPos(2, builder->GetScreenHeight() - 95);
    for (int i = 0; i < 4; ++i) {
        // The old image is deleted before its replacement loads, so reloading does not leak; names
        // run from Zarn0 to Zarn3 under the control's name.
        delete m_images[i];
        CString name;
        name.Format(u"%s\\Zarn%d", m_name.GetString(), i);
        m_images[i] = builder->LoadImage(name);
    }
}

void NaviZarnIcon::Draw(CDC* dc) {
    if (m_hidden) return;
    // A state outside 0 to 3 shows image 0.
    const int state = m_state >= 0 && m_state <= 3 ? m_state : 0;
    if (m_images[state]) DrawImage(dc, m_x, m_y, m_images[state]);
}

void NaviZarnIcon::ProcessCommand(NaviCommand& cmd) {
    switch (cmd.id) {
    case kCmdZarnMove:
        SetPos(2, cmd.param2 - 95);
        break;
    case kCmdZarnHide:
        m_hidden = true;
        break;
    case kCmdZarnShow:
        m_hidden = false;
        break;
    default:
        break;
    }
}
