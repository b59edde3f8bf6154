/*
 * Builds the interest-stock list: a single-selection, owner-drawn report list with four columns
 * (code, name, price, change). SetRow writes a stock's texts into a row and keeps its value colour
 * in the row's item data. DrawItem paints each cell itself, using that colour for the price and
 * change columns. A stock for which nothing has been received shows "미수신" in both value columns.
 */
#include "broadcastpages/InterestStockList.h"

#include "broadcastpages/StockDialogSupport.h"
#include "broadcastpages/StockText.h"

namespace {

// The four columns are 50, 68, 56 and 38 pixels, 212 in all.
constexpr const char16_t* kHeadings[InterestStockList::kColumns] = {u"코드", u"명칭", u"현재가", u"등락폭"};
// 224 pixels less the border and the scroll bar.
constexpr int kWidths[InterestStockList::kColumns] = {50, 68, 56, 38};
constexpr int kFormats[InterestStockList::kColumns] = {LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_RIGHT,
                                                       LVCFMT_RIGHT};

// Nothing received yet: the volume word is 0 or 0xFFFFFFFF.
bool Received(const StockInterest& stock) {
    return stock.volume != 0 && stock.volume != StockInterest::kNoVolume;
}

} // namespace

BOOL InterestStockList::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    // The font is made before the list so SetFont can attach it straight after Create.
    stockui::CreateTableFont(m_font);
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                    LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                rect, parent, id))
        return FALSE;
    SetFont(&m_font);
    // The list is owner-drawn with fixed row heights, so every row is 18 pixels (MeasureItem) and
    // is painted by DrawItem.
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int c = 0; c < kColumns; ++c) InsertColumn(c, kHeadings[c], kFormats[c], kWidths[c]);
    return TRUE;
}

CString InterestStockList::PriceText(const StockInterest& stock) {
    return Received(stock) ? StockGroupedNumber(stock.Price()) : CString(u"미수신");
}

CString InterestStockList::ChangeText(const StockInterest& stock) {
    return Received(stock) ? StockGroupedNumber(stock.Change()) : CString(u"미수신");
}

// Rise wins over fall, and a stock that is neither uses the plain text colour.
COLORREF InterestStockList::ValueColor(const StockInterest& stock) {
    if (stock.IsRise()) return stockui::kRise;
    if (stock.IsFall()) return stockui::kFall;
    return stockui::kText;
}

void InterestStockList::SetRow(int index, const StockInterest& stock) {
    // An index at or past the end appends a row, and the rest of the call uses the index
    // InsertItem returns; otherwise the existing row is updated in place.
    if (index >= GetItemCount())
        index = InsertItem(GetItemCount(), StockCodeText(stock.code, stock.suffix));
    else
        SetItemText(index, 0, StockCodeText(stock.code, stock.suffix));
    // InsertItem returns -1 on failure, and the row is then skipped.
    if (index < 0) return;
    SetItemText(index, 1, CString(stock.name));
    SetItemText(index, 2, PriceText(stock));
    SetItemText(index, 3, ChangeText(stock));
    SetItemData(index, ValueColor(stock));
}

void InterestStockList::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = 18;
}

void InterestStockList::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    const int row = static_cast<int>(item->itemID);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
    // A selected row draws every column in the highlight text colour; otherwise only columns 2 and
    // 3 take the colour stored by SetRow.
    const COLORREF valueColor =
        selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : static_cast<COLORREF>(item->itemData);
    const COLORREF textColor = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : stockui::kText;
    CFont* old = dc->SelectObject(&m_font);
    int left = item->rcItem.left;
    // Cells are laid out from the row's left edge using the live column widths, so column 2 starts
    // 118 pixels in while the widths are unchanged.
    for (int c = 0; c < kColumns; ++c) {
        const int width = GetColumnWidth(c);
        const RECT cell{left, item->rcItem.top, left + width, item->rcItem.bottom};
        // The alignment matches the column formats set in CreateList: code centred, name left,
        // values right.
        const UINT align = c == 0 ? DT_CENTER : c == 1 ? DT_LEFT : DT_RIGHT;
        stockui::DrawCell(dc, cell, back, GetItemText(row, c), c >= 2 ? valueColor : textColor, align);
        left += width;
    }
    dc->SelectObject(old);
}
