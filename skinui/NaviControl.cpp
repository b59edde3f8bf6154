/*
 * The base of the skinned controls: geometry, name, listener, the owned normal and pressed images,
 * and the pressed state. DrawControl draws a control and, when the GDI draw log is on, records the
 * drawing under the control's name and the box it covered. A mutex-guarded map keeps a log name
 * for each bitmap address. DrawImage consumes the pressed flag, so a press shows on exactly one
 * draw.
 */
#include "skinui/NaviControl.h"

#include "platform/gdi/DrawLog.h"
#include "platform/sound/Sound.h"
#include "skinui/DrawControl.h"
#include "skinui/NaviBitmap.h"
#include "skinui/controls/NaviItemList.h"
#include "skinui/controls/NaviLabel.h"

#include <map>
#include <mutex>

NaviControl::NaviControl() = default;

// The control owns both images; SetImage and SetPressedImage hand them over.
NaviControl::~NaviControl() {
    delete m_image;
    delete m_pressedImage;
}

void NaviControl::SetRect(RECT rect) {
    m_rect = rect;
}

void NaviControl::SetName(const char16_t* name) {
    m_name = name ? name : u"";
}

void NaviControl::AssignName(const CString& name) {
    m_name = name;
}

// Only stores the size. m_rect takes it at the next SetPos, so call SetSize first.
void NaviControl::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
}

void NaviControl::SetPos(int x, int y) {
    m_x = x;
    m_y = y;
    // Example: a size of 41 x 32 at (197, 3) gives the rectangle (197, 3, 238, 35).
    m_rect = RECT{x, y, x + m_width, y + m_height};
}

void NaviControl::SetListener(NaviListener* listener) {
    // A control that is itself a listener cannot be its own. For a panel, ProcessCommand would
    // hand events to ProcessEvent, which calls ProcessCommand again without end. Such a request
    // keeps the previous listener; null clears it.
    if (listener && listener == dynamic_cast<NaviListener*>(this)) return;
    m_listener = listener;
}

void DrawControl(NaviControl& control, CDC* dc) {
    if (!GdiDrawLogEnabled()) {
        control.Draw(dc);
        return;
    }
    // Taken before drawing, because a label's GetRect after Draw may differ.
    const RECT box = control.GetRect();
    GdiDrawOwner owner(control.Name().Str(), dc ? dc->GetSafeHdc() : nullptr, &box);
    control.Draw(dc);
    // A label drawn with a box of its own takes the box of the text it drew (its rectangle
    // follows its text). An item list shows only its current page, and takes that page's place.
    if (const auto* list = dynamic_cast<const NaviItemList*>(&control)) {
        const NaviControl* page = list->GetCurrentItem();
        owner.SetBox(page && page->IsVisible() ? page->GetRect() : RECT{0, 0, 0, 0});
    } else if (dynamic_cast<const NaviLabel*>(&control) && !IsRectEmpty(&box)) {
        owner.SetBox(control.GetRect());
    }
}

namespace {
std::mutex g_imageNamesMutex;
std::map<const NaviBitmap*, CString> g_imageNames;
} // namespace

void SetDrawLogImageName(const NaviBitmap* image, const CString& name) {
    std::lock_guard lock(g_imageNamesMutex);
    // Keyed by address: an image's entry must be forgotten before the image is deleted, or a later
    // bitmap at the same address takes its name.
    g_imageNames[image] = name;
}

void ForgetDrawLogImageName(const NaviBitmap* image) {
    std::lock_guard lock(g_imageNamesMutex);
    g_imageNames.erase(image);
}

CString DrawLogImageName(const NaviBitmap* image) {
    std::lock_guard lock(g_imageNamesMutex);
    auto it = g_imageNames.find(image);
    // An image with no entry gives an empty string.
    return it == g_imageNames.end() ? CString() : it->second;
}

int NaviControl::DrawImage(CDC* dc, int x, int y, NaviBitmap* img) {
    return DrawImage(dc ? dc->GetSafeHdc() : nullptr, x, y, img);
}

int NaviControl::DrawImage(HDC dc, int x, int y, NaviBitmap* img) {
    // Null means the control's own image. With neither, nothing is drawn and 0 is returned.
    if (!img) img = m_image;
    if (!img) return 0;
    // The press is shown once and then cleared. With a pressed image, that image is drawn;
    // otherwise the normal one is drawn one pixel down and right.
    if (m_pressed) {
        m_pressed = false;
        if (m_pressedImage) {
            img = m_pressedImage;
        } else {
            ++x;
            ++y;
        }
    }
    img->SetTransparent(m_transparent);
    img->Draw(dc, x, y, -1, -1);
    return 1;
}

void NaviControl::PlaySound() {
    if (m_sound.empty()) return;
    ::PlaySoundW(reinterpret_cast<LPCWSTR>(m_sound.data()), nullptr, SND_ASYNC | SND_MEMORY);
}

void NaviControl::SetImage(NaviBitmap* image) {
    // Same pointer: deleting it would leave the control holding a freed image.
    if (image == m_image) return;
    delete m_image;
    m_image = image;
}

void NaviControl::SetPressedImage(NaviBitmap* image) {
    if (image == m_pressedImage) return;
    delete m_pressedImage;
    m_pressedImage = image;
}
