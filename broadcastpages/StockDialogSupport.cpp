/*
 * Builds what the stock dialogs share: a base template that each dialog can extend with its own
 * items before registering it, the table font, and the routine that paints one table cell.
 */
#include "broadcastpages/StockDialogSupport.h"

namespace stockui {

DialogTemplateInfo FullScreenTemplate(const char16_t* title) {
    DialogTemplateInfo t;
    // The top 26 pixels stay free, so the window is 240 by 294.
    t.rect = RECT{0, 26, 240, 320};
    t.style = WS_POPUP;
    t.title = title;
    t.items.push_back({kTitleId, WC_STATIC, RECT{10, 8, 230, 28}, WS_VISIBLE | SS_CENTER, title});
    t.items.push_back({IDCANCEL, WC_BUTTON, RECT{166, 254, 230, 282}, WS_VISIBLE | WS_TABSTOP, u"이전"});
    return t;
}

void CreateTableFont(CFont& font) {
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
}

void DrawCell(CDC* dc, const RECT& cell, COLORREF back, const CString& text, COLORREF color, UINT format) {
    dc->FillSolidRect(&cell, back);
    // Text goes into a copy of the cell narrowed by 3 pixels on each side, so a label cell 78 wide
    // leaves 72 for text; the background fills the whole cell.
    RECT inner = cell;
    inner.left += 3;
    inner.right -= 3;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    dc->DrawText(text, &inner, format | DT_VCENTER | DT_SINGLELINE);
}

} // namespace stockui
