/*
 * Loads icon kIconId at 24 x 24, keeps a screen point with a rectangle starting at it, draws the
 * icon centred on that point, and destroys the handle in Release, which the destructor also calls.
 */
#include "app/view/MapMarkIcon.h"

#include "platform/gdi/AfxGdi.h"
#include "platform/window/AfxControls.h"

CMapMarkIcon::CMapMarkIcon() {
    AfxRegisterSystemIcons();
    m_icon =
        static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, m_width, m_height, 0));
}

CMapMarkIcon::~CMapMarkIcon() {
    Release();
}

void CMapMarkIcon::SetPoint(int x, int y) {
    m_point = POINT{x, y};
    m_rect = RECT{x, y, x + m_width, y + m_height};
}

void CMapMarkIcon::Draw(CDC* dc) const {
    if (!dc || !m_icon) return;
    // Offset by half the size so the icon's centre falls on the point: for a point at (100, 50),
    // it is drawn from (88, 38).
    DrawIconEx(dc->GetSafeHdc(), m_point.x - m_width / 2, m_point.y - m_height / 2, m_icon, m_width, m_height,
               0, nullptr, DI_NORMAL);
}

void CMapMarkIcon::Release() {
    if (!m_icon) return;
    DestroyIcon(m_icon);
    m_icon = nullptr;
}
