/*
 * Shows the map level as one of a row of numbered skin images placed to the right of two zoom
 * buttons that this control creates and owns, and it routes pen input to those three parts.
 * LoadImages sets the fixed origin and the level image's touch rectangle, loads the images and
 * rebuilds the buttons. Draw picks the image for m_currentLevel and switches each button to its
 * alternate image at the two end indexes. HitTest stores which part the pen is on, and OnPenDown
 * acts on that stored code, so HitTest must run first. Hide and show commands turn both drawing
 * and hit testing off and on.
 */
#include "skinui/controls/NaviLevelBar.h"
#include "skinui/DrawControl.h"

#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviDistBar.h"
#include "skinui/controls/SkinImage.h"

NaviLevelBar::NaviLevelBar() {
    SetSize(29, 29);
}

NaviLevelBar::~NaviLevelBar() {
    for (NaviBitmap* image : m_images) delete image;
    delete m_zoomIn;
    delete m_zoomOut;
}

void NaviLevelBar::LoadImages(NaviRcBuilder* builder) {
    m_originX = 147;
    m_originY = 2;
    // The level image's touch area is the third 29-pixel slot. With m_width 29 it spans x 209 to
    // 238 and y 2 to 31, which is where Draw puts the image: 147 + 2 * (29 + 2) = 209.
    m_rect = RECT{2 * m_width + 151, 2, 3 * m_width + 151, m_height + 2};
    CString name;
    for (int i = 0; i < kImages; ++i) {
        // Image names are 1-based ("<name>\1" up to "<name>\kImages") while the array is 0-based.
        name.Format(u"%s\\%d", m_name.GetString(), i + 1);
        ReloadSkinImage(m_images[i], builder, name);
    }
    if (builder) builder->SetImageGroup(u"LevelBar");
    const char16_t* names[] = {u"확대", u"축소"};
    NaviButton** buttons[] = {&m_zoomIn, &m_zoomOut};
    for (int i = 0; i < 2; ++i) {
        // LoadImages can run more than once, so any earlier button is deleted before its
        // replacement is stored.
        delete *buttons[i];
        auto* button = new NaviButton();
        button->SetName(names[i]);
        button->SetSize(29, 29);
        button->SetVisible(true);
        // The buttons sit at x 147 and 147 + 31 = 178, leaving a 2-pixel gap between them.
        button->SetPos(m_originX + (m_width + 2) * i, m_originY);
        // The alternate-image flag is on only while the button loads and is turned off afterwards.
        // Draw sets it again for each level.
        button->SetAltImage(true);
        button->LoadImages(builder);
        button->SetAltImage(false);
        *buttons[i] = button;
    }
}

void NaviLevelBar::Draw(CDC* dc) {
    if (m_hidden) return;
    const int index = NaviDistBar::ImageIndex(m_currentLevel);
    // A pressed level image is drawn 1 pixel down and right. The flag is cleared here, so this
    // look lasts a single draw.
    const int p = m_levelPressed ? 1 : 0;
    m_levelPressed = false;
    if (m_images[index]) DrawImage(dc, m_originX + 2 * (m_width + 2) + p, m_originY + p, m_images[index]);
    if (m_zoomIn) m_zoomIn->SetAltImage(index == 8);
    if (m_zoomOut) m_zoomOut->SetAltImage(index == 0);
    if (m_zoomIn) DrawControl(*m_zoomIn, dc);
    if (m_zoomOut) DrawControl(*m_zoomOut, dc);
}

void NaviLevelBar::DrawLevel(CDC* dc, int level) {
    m_currentLevel = level;
    Draw(dc);
}

int NaviLevelBar::HitTest(int x, int y) {
    if (m_hidden) return 0;
    m_hitCode = kHitNone;
    // The checks run in order and a later match replaces an earlier one, so the level rectangle
    // wins wherever it overlaps a button.
    if (m_zoomIn && m_zoomIn->HitTest(x, y)) m_hitCode = kHitZoomIn;
    if (m_zoomOut && m_zoomOut->HitTest(x, y)) m_hitCode = kHitZoomOut;
    if (PtInRect(&m_rect, POINT{x, y})) m_hitCode = kHitLevel;
    return m_hitCode;
}

void NaviLevelBar::OnPenDown() {
    if (m_hitCode == kHitZoomIn && m_zoomIn)
        m_zoomIn->OnPenDown();
    else if (m_hitCode == kHitZoomOut && m_zoomOut)
        m_zoomOut->OnPenDown();
    else if (m_hitCode == kHitLevel)
        m_levelPressed = true;
}

// While hidden, Draw draws nothing and HitTest returns 0.
void NaviLevelBar::ProcessCommand(NaviCommand& cmd) {
    if (cmd.id == kCmdIndicatorHide)
        m_hidden = true;
    else if (cmd.id == kCmdIndicatorShow)
        m_hidden = false;
}
