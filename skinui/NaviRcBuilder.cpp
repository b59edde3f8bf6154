/*
 * Builds the skinned controls and screens. It owns the resource archive that images load from, and
 * keeps the current image group that controls combine with their names to find their images. So a
 * factory sets the name, position and size before LoadImages, and a caller sets the group before
 * calling a factory. Screens are laid out by the catalogue row that takes the screen name. The
 * factories return new controls the caller owns, usually handed to a panel with AddChild.
 */
#include "skinui/NaviRcBuilder.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviFrameWnd.h"
#include "skinui/NaviImageCtrl.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviResArchive.h"
#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviCheckBox.h"
#include "skinui/controls/NaviItemList.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviRadioButton.h"
#include "skinui/controls/NaviRadioGroup.h"
#include "skinui/main/NaviMenuButton.h"
#include "skinui/controls/NaviScrollList.h"
#include "skinui/screens/NaviScreenCatalogue.h"

#include <utility>

// The archive is owned and deleted with the builder; it exists from construction, so later calls
// use it without a check.
NaviRcBuilder::NaviRcBuilder() : m_archive(new NaviResArchive()) {}

NaviRcBuilder::~NaviRcBuilder() {
    delete m_archive;
}

// The owner window is not used.
void NaviRcBuilder::BuildPanel(CWnd* /*owner*/, NaviPanel* root, CString screenName) {
    if (!root) return;
    // A name no row takes leaves root as it was.
    if (const ScreenCatalogueRow* row = FindScreenRow(screenName)) row->build(this, root, screenName);
}

void NaviRcBuilder::CreateTitledWindow(NaviPanel* root, const CString& screenName) {
    if (!root) return;
    // Set first, so root's LoadImages and the two buttons load from "Window".
    SetImageGroup(u"Window");
    root->AssignName(screenName);
    root->SetSize(m_screenWidth, m_screenHeight);
    root->SetPos(0, 0);
    root->SetTransparent(false);
    // Top frame at (0, 0), side frames at y 45 with the right one at x 232, bottom frame at y 284.
    root->SetFrameLayout(0, 0, 0, 45, 232, 45, 0, 284);
    root->LoadImages(this);
    // Both buttons are 41 x 32 at y 3, with feedback and pressed image on, opaque, and root as
    // listener; "이전" sits left of "현위치".
    for (const auto& [name, x] : {std::pair{u"현위치", 197}, std::pair{u"이전", 154}})
        root->AddChild(CreateButton(name, true, true, true, false, x, 3, 41, 32, root));
}

NaviPanel* NaviRcBuilder::CreatePanel(const CString& name) {
    // Group "NULL" stays set for the caller's next factories.
    SetImageGroup(u"NULL");
    auto* panel = new NaviPanel();
    panel->AssignName(name);
    panel->SetSize(217, 254);
    // SetSize comes before SetPos, so the rectangle becomes (12, 46, 229, 300).
    panel->SetPos(12, 46);
    panel->SetTransparent(false);
    panel->SetFrameLayout(0, 0, 0, 0, 0, 0, 0, 0);
    return panel;
}

NaviItemList* NaviRcBuilder::CreateItemList(const CString& name) {
    SetImageGroup(u"NULL");
    auto* list = new NaviItemList();
    list->AssignName(name);
    list->SetSize(240, 256);
    // The rectangle becomes (0, 35, 240, 291).
    list->SetPos(0, 35);
    return list;
}

NaviImageCtrl* NaviRcBuilder::CreateImageCtrl(const CString& name, bool enabled, bool transparent, int x,
                                              int y, int width, int height) {
    auto* image = new NaviImageCtrl();
    image->AssignName(name);
    image->SetEnabled(enabled);
    image->SetTransparent(transparent);
    // A width of 0 or less keeps the control's own size, which SetPos then uses.
    if (width > 0) image->SetSize(width, height);
    image->SetPos(x, y);
    // Last, so the image name uses the control's name and the rectangle is complete.
    image->LoadImages(this);
    return image;
}

bool NaviRcBuilder::OpenSkin(const CString& folder) {
    // The folder is kept even when opening fails; the click sound is read from it.
    m_skinFolder = folder;
    m_archive->SetFolder(folder);
    // Both must hold: an archive that opens but is damaged still gives false.
    return m_archive->Open() && m_archive->IsWhole();
}

NaviBitmap* NaviRcBuilder::LoadImage(const CString& name) {
    // The new image belongs to the caller; a control takes it over through SetImage.
    return m_archive->LoadImage(name);
}

NaviFrameWnd* NaviRcBuilder::CreateFrameWnd(const CString& name, bool enabled, bool transparent, int x, int y,
                                            int width, int height) {
    auto* frame = new NaviFrameWnd();
    // The frame's SetName notes "Background" before LoadImages needs it.
    frame->SetName(name.GetString());
    frame->SetEnabled(enabled);
    frame->SetTransparent(transparent);
    if (width > 0) frame->SetSize(width, height);
    frame->SetPos(x, y);
    frame->LoadImages(this);
    return frame;
}

NaviMenuButton* NaviRcBuilder::CreateMenuButton(const CString& name, bool visible, int x, int y, int width,
                                                int height, bool numbered, int number) {
    auto* button = new NaviMenuButton();
    button->AssignName(name);
    button->SetVisible(visible);
    button->SetSize(width, height);
    button->SetPos(x, y);
    // Menu buttons always show the press.
    button->SetPressFeedback(true);
    button->SetNumbered(numbered);
    button->SetNumber(number);
    button->LoadImages(this);
    return button;
}

NaviButton* NaviRcBuilder::CreateButton(const CString& name, bool visible, bool pressFeedback,
                                        bool pressImage, bool transparent, int x, int y, int width,
                                        int height, NaviListener* listener) {
    auto* button = new NaviButton();
    button->AssignName(name);
    button->SetVisible(visible);
    button->SetTransparent(transparent);
    button->SetSize(width, height);
    // Size comes before position so the rectangle covers the button.
    button->SetPos(x, y);
    button->SetPressFeedback(pressFeedback);
    button->SetHasPressImage(pressImage);
    // The listener receives the button's events; SetListener ignores the button itself.
    button->SetListener(listener);
    button->LoadImages(this);
    return button;
}

NaviRadioGroup* NaviRcBuilder::CreateRadioGroup(const CString& name) {
    auto* group = new NaviRadioGroup();
    group->AssignName(name);
    group->SetEnabled(true);
    group->SetVisible(true);
    group->SetPressFeedback(true);
    group->LoadImages(this);
    return group;
}

NaviScrollList* NaviRcBuilder::CreateScrollList(const CString& name, int left, int top, int right,
                                                int bottom) {
    auto* list = new NaviScrollList();
    list->AssignName(name);
    list->SetEnabled(true);
    list->SetVisible(true);
    list->SetPressFeedback(true);
    // Example: left 10, top 40, right 230, bottom 300 gives a 220 x 260 list at (10, 40).
    list->SetSize(right - left, bottom - top);
    list->SetPos(left, top);
    list->LoadImages(this);
    return list;
}

NaviRadioButton* NaviRcBuilder::NewRadioButton(const CString& name, int x, int y, bool showText) {
    // No size is set and no images are loaded; LoadImages must be called before the button shows
    // its skin.
    auto* radio = new NaviRadioButton();
    radio->AssignName(name);
    radio->SetEnabled(true);
    radio->SetVisible(true);
    radio->SetPos(x, y);
    radio->SetPressFeedback(true);
    radio->SetHasPressImage(true);
    radio->SetShowText(showText);
    return radio;
}

NaviRadioButton* NaviRcBuilder::CreateRadioButton(const CString& name, int /*unused*/, int x, int y,
                                                  bool showText) {
    NaviRadioButton* radio = NewRadioButton(name, x, y, showText);
    // The second argument is ignored.
    radio->LoadImages(this);
    return radio;
}

NaviCheckBox* NaviRcBuilder::CreateCheckBox(const CString& name, int x, int y, int /*unused*/,
                                            NaviListener* listener) {
    auto* box = new NaviCheckBox();
    box->AssignName(name);
    box->SetEnabled(true);
    box->SetVisible(true);
    // Placed with SetPlace rather than SetPos; the fourth argument is ignored.
    box->SetPlace(x, y);
    box->SetPressFeedback(true);
    box->SetHasPressImage(true);
    box->SetListener(listener);
    box->LoadImages(this);
    // Set after LoadImages, so the box ends up opaque whatever LoadImages set.
    box->SetTransparent(false);
    return box;
}

NaviCheckButton* NaviRcBuilder::CreateCheckButton(const CString& name, bool visible, bool pressFeedback,
                                                  bool pressImage, int x, int y, int width, int height,
                                                  bool useCheckGroup, bool showText, NaviListener* listener,
                                                  bool shadow, const char16_t* text) {
    auto* button = new NaviCheckButton();
    button->AssignName(name);
    button->SetVisible(visible);
    button->SetPos(x, y);
    button->SetSize(width, height);
    button->SetStyleFlag(useCheckGroup);
    button->SetPressFeedback(pressFeedback);
    button->SetHasPressImage(pressImage);
    button->SetShowText(showText);
    button->SetListener(listener);
    button->LoadImages(this);
    // Shadow and text come after LoadImages; a null text keeps the button's own.
    button->SetShadow(shadow);
    if (text) button->SetText(text);
    return button;
}

NaviLabel* NaviRcBuilder::CreateLabel(const CString& name, int x, int y, int width, int height,
                                      COLORREF textColor, int style, int alignment, COLORREF secondColor) {
    auto* label = new NaviLabel();
    label->AssignName(name);
    label->SetSize(width, height);
    label->SetPos(x, y);
    // Stored as well as set through SetPos, since the label's own rectangle follows the text it
    // draws.
    label->SetStoredRect(RECT{x, y, x + width, y + height});
    label->SetStyle(style);
    // Without press feedback, the panel's DispatchPenDown never offers a label the pen.
    label->SetPressFeedback(false);
    // Style 0 leaves the label without text; any other style shows its name until the text is
    // changed.
    if (style != 0) label->SetText(name);
    label->SetTextColor(textColor);
    label->SetBackColor(secondColor);
    label->SetAlign(alignment);
    label->LoadImages(this);
    return label;
}
