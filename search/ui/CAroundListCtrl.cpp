/*
 * Draws owner-drawn list rows. Each row's first-column text is read as a bearing in degrees.
 * Sector maps it to one of eight arrow images loaded by LoadImages, and the arrow is drawn centred
 * in that column; columns 1 and 2 are drawn as single-line text. The images belong to this
 * control: FreeImages deletes and nulls them, and it runs before each reload and on destruction.
 * DrawItem creates its brush and font for each row and restores the device context's colour, mode
 * and font before returning.
 */
#include "search/ui/CAroundListCtrl.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"

#include <cstdlib>
#include <string>

CAroundListCtrl::~CAroundListCtrl() {
    FreeImages();
}

void CAroundListCtrl::FreeImages() {
    for (NaviBitmap*& image : m_images) {
        delete image;
        image = nullptr;
    }
}

void CAroundListCtrl::LoadImages(NaviRcBuilder* builder) {
    // Frees first, so a null builder leaves every slot null rather than keeping the old images.
    FreeImages();
    if (!builder) return;
    for (int i = 0; i < kSectors; ++i) {
        CString name;
        name.Format(u"Direction\\%d", i);
        m_images[i] = builder->LoadImage(name);
    }
}

// An axis arrow covers 20° and a diagonal covers 70°. For example, 45 gives 1, 90 gives 2 and 355
// gives 0; negative values and values above 360 give -1.
int CAroundListCtrl::Sector(int b) {
    if ((b >= 0 && b <= 9) || (b >= 350 && b <= 360)) return 0;
    if (b >= 10 && b <= 79) return 1;
    if (b >= 80 && b <= 99) return 2;
    if (b >= 100 && b <= 169) return 3;
    if (b >= 170 && b <= 189) return 4;
    if (b >= 190 && b <= 259) return 5;
    if (b >= 260 && b <= 279) return 6;
    if (b >= 280 && b <= 349) return 7;
    return -1;
}

void CAroundListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
    if (!item || !item->hDC) return;
    const HDC dc = item->hDC;
    const int row = static_cast<int>(item->itemID);
    // Either the draw state or the list's own item state marks the row as selected.
    const bool selected = (item->itemState & ODS_SELECTED) != 0 || GetItemState(row, LVIS_SELECTED) != 0;
    const HBRUSH back = CreateSolidBrush(selected ? kSelectedBack : RGB(255, 255, 255));
    FillRect(dc, &item->rcItem, back);
    DeleteObject(back);
    const HFONT font =
        CreateFontW(-kRowFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0, u"NORMAL");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    int x = item->rcItem.left;
    const int w0 = GetColumnWidth(0);
    const std::u16string bearing = GetItemText(row, 0).GetString();
    if (!bearing.empty()) {
        // Each UTF-16 unit is narrowed to a byte for atoi, which is enough for the digits of a
        // bearing. Text that doesn't start with a number gives 0, which is the up arrow.
        const int sector = Sector(std::atoi(std::string(bearing.begin(), bearing.end()).c_str()));
        if (sector >= 0 && m_images[sector]) {
            // Centred in its column and its row.
            const int h = item->rcItem.bottom - item->rcItem.top;
            m_images[sector]->Draw(dc, x + (w0 - m_images[sector]->GetWidth()) / 2,
                                   item->rcItem.top + (h - 16) / 2);
        }
    }
    // Columns 1 and 2 follow the arrow column, and each one's text is inset 2 pixels from its left
    // edge.
    x += w0;
    for (int column = 1; column <= 2; ++column) {
        const int w = GetColumnWidth(column);
        RECT r{x + 2, item->rcItem.top, x + w, item->rcItem.bottom};
        const CString text = GetItemText(row, column);
        DrawTextW(dc, text.GetString(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x += w;
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}
