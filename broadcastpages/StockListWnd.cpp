/*
 * Fills the list box from the SearchStock keeper in batches. m_loaded counts the rows added and is
 * also the keeper index of the next one, so list rows and keeper indices stay equal.
 */
#include "broadcastpages/StockListWnd.h"

#include "broadcastpages/SearchStock.h"
#include "broadcastpages/StockText.h"

#include <algorithm>

void StockListWnd::LoadFirst() {
    ResetContent();
    m_loaded = 0;
    m_total = SearchStock::instance()->GetStockIndexCount();
    LoadBatch();
}

bool StockListWnd::LoadBatch() {
    SearchStock* keeper = SearchStock::instance();
    // The total is read again for every batch, because the keeper's count can change between
    // calls.
    m_total = keeper->GetStockIndexCount();
    if (m_loaded >= m_total) return false;
    const int end = std::min(m_total, m_loaded + kBatch);
    for (; m_loaded < end; ++m_loaded) {
        StockIndex stock;
        // A failed fetch ends the batch early; true is still returned, and the next call retries
        // from the same index.
        if (!keeper->GetStockIndexForAllSel(m_loaded, stock)) break;
        CString row;
        row.Format(u"[%s]  %s", static_cast<const char16_t*>(StockCodeText(stock.code, stock.suffix)),
                   static_cast<const char16_t*>(CString(stock.name)));
        AddString(row);
    }
    return true;
}

void StockListWnd::LoadNear(int position) {
    // With 40 rows loaded, any position of 20 or more adds a batch.
    if (m_loaded - position <= kBatch) LoadBatch();
}

bool StockListWnd::SelectRow(int index) {
    if (index < 0 || index >= SearchStock::instance()->GetStockIndexCount()) return false;
    if (index >= m_loaded) {
        SetRedraw(FALSE);
        // The loop body is empty: LoadBatch does the work, and the loop ends once index is loaded
        // or nothing more can be added.
        while (index >= m_loaded && LoadBatch()) {
        }
        SetRedraw(TRUE);
    }
    // Still not loaded when a fetch failed or the keeper's list shrank.
    if (index >= m_loaded) return false;
    SetCurSel(index);
    SetTopIndex(index);
    return true;
}

void StockListWnd::OnVScroll(UINT code, UINT pos, CWnd* bar) {
    CListBox::OnVScroll(code, pos, bar);
    if (code == SB_THUMBTRACK)
        LoadNear(static_cast<int>(pos));
    else if (code == SB_LINEDOWN)
        LoadNear(GetTopIndex());
}
