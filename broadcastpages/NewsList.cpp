/*
 * Each row keeps a heap record in its item data. Derived lists supply that record's text and free
 * it through DeleteRowData, and the base frees records on overflow, DeleteAllRows, OnDestroy and
 * DestroyList. Drawing fills each row with the selection or white brush and draws the first
 * m_newCount rows in the new colour. A pen gesture is judged on release: a drag of more than 50
 * pixels scrolls 14 rows, and anything shorter goes to OnShortTap.
 */
#include "broadcastpages/NewsList.h"

#include <algorithm>

namespace {

// The list place on the page, in pixels, and its one column.
constexpr RECT kListRect{10, 6, 230, 223};
constexpr int kColumnWidth = 205;

void MakeRowFont(CFont& font, bool underline) {
    LOGFONTW lf;
    lf.lfHeight = 13;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Arial";
    // The face name is copied with its terminating NUL.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    font.CreateFontIndirect(&lf);
}

} // namespace

NewsList::~NewsList() = default;

void NewsList::DestroyList() {
    if (!m_hWnd) return;
    // The list window does not always see its own WM_DESTROY (a control destroyed with its
    // parent): the rows' records are freed here first.
    FreeRowData();
    DestroyWindow();
}

void NewsList::FreeRowData() {
    for (int i = 0; i < GetItemCount(); ++i) {
        // Clearing the item data means a later pass, such as OnDestroy after DestroyList, hands
        // DeleteRowData a zero instead of a freed record.
        DeleteRowData(GetItemData(i));
        SetItemData(i, 0);
    }
}

BOOL NewsList::CreateList(CWnd* parent, UINT id, LPCWSTR caption) {
    MakeRowFont(m_font, false);
    m_selectedBrush.CreateSolidBrush(kSelectedColor);
    m_plainBrush.CreateSolidBrush(RGB(255, 255, 255));
    MakeDrawingObjects();
    const DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_OWNERDRAWFIXED |
                        LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    if (!Create(style, kListRect, parent, id)) return FALSE;
    SetFont(&m_font, FALSE);
    InsertColumn(0, caption, LVCFMT_CENTER, kColumnWidth);
    return TRUE;
}

void NewsList::OnDestroy() {
    // The rows' own records go before the window, which then only forgets the rows.
    FreeRowData();
    CListCtrl::OnDestroy();
}

void NewsList::DeleteAllRows() {
    for (int i = 0; i < GetItemCount(); ++i) DeleteRowData(GetItemData(i));
    DeleteAllItems();
}

// New rows go on top, so the bottom rows are the oldest and are dropped first. For example, with
// 200 rows and a limit of 200, row 199 is freed and the new row makes 200 again. Because new rows
// enter at index 0, the top m_newCount rows are the new ones.
int NewsList::InsertRow(const char16_t* text, std::uintptr_t data, bool isNew) {
    while (GetItemCount() > 0 && GetItemCount() >= m_maxRows) {
        const int last = GetItemCount() - 1;
        DeleteRowData(GetItemData(last));
        DeleteItem(last);
    }
    const int index = CListCtrl::InsertItem(0, text);
    if (index < 0) {
        // A failed insert frees the record, so the caller never keeps ownership of data.
        DeleteRowData(data);
        return -1;
    }
    SetItemData(index, data);
    if (isNew) ++m_newCount;
    return index;
}

void NewsList::ScrollRows(int rows) {
    RECT r{};
    int height = 0;
    // The step is the height of the top row; with no rows, or no rect for that row, nothing
    // scrolls.
    if (GetItemCount() > 0 && GetItemRect(GetTopIndex(), &r, LVIR_BOUNDS)) height = r.bottom - r.top;
    if (height > 0) Scroll(CSize(0, rows * height));
}

void NewsList::MeasureItem(LPMEASUREITEMSTRUCT item) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // Each row is two pixels taller than the row font.
    item->itemHeight = static_cast<UINT>(tm.tmHeight + 2);
}

void NewsList::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    const RECT row = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    dc->FillRect(&row, selected ? &m_selectedBrush : &m_plainBrush);
    const std::uintptr_t data = item->itemData;
    // A row without a record gets only its background.
    if (!data) return;
    CFont* old = dc->SelectObject(RowUnderlined(data) && m_underlined.m_hObject ? &m_underlined : &m_font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(static_cast<int>(item->itemID) < m_newCount ? kNewColor : RGB(0, 0, 0));
    RECT text = row;
    text.left += 2;
    dc->DrawText(RowText(data), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SelectObject(old);
}

void NewsList::OnLButtonDown(UINT flags, CPoint point) {
    // Default lets the control handle the press first, including a scroll bar that captures the
    // pen.
    Default();
    // A pen that went down on the scroll bar belongs to the bar (it captured the pen).
    m_penOnRows = ::GetCapture() != m_hWnd;
    m_down = point;
    (void)flags;
}

void NewsList::OnLButtonUp(UINT flags, CPoint point) {
    Default();
    (void)flags;
    if (!m_penOnRows) return;
    m_penOnRows = false;
    // For example, down at y 40 and up at y 100 gives dy 60, which is more than 50, so the list
    // scrolls 14 rows towards later rows.
    const int dy = point.y - m_down.y;
    if (dy > kDragPixels)
        ScrollRows(kScrollRows);
    else if (dy < -kDragPixels)
        ScrollRows(-kScrollRows);
    else
        OnShortTap(m_down, point);
}

void NewsList::OnShortTap(CPoint /*down*/, CPoint up) {
    ScrollRows(up.y < kTapSplitY ? -kScrollRows : kScrollRows);
}
