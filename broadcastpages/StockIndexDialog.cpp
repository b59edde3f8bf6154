/*
 * Shows the market indices as a table. Cell places each cell from the column edges in kColumnLeft
 * and a row number. OnPaint draws the header in row 0, then asks the SearchStock keeper for each
 * market by index and draws it one row lower. The static text and colour helpers fall back to
 * "미수신" and the plain text colour for a market without a value.
 */
#include "broadcastpages/StockIndexDialog.h"

#include "broadcastpages/SearchStock.h"
#include "broadcastpages/StockDialogSupport.h"

namespace {

// Four edges for three columns: Cell ends each column one pixel before the next edge, so column 0
// spans x 10-83 and column 1 starts at 84.
constexpr int kColumnLeft[StockIndexDialog::kColumns + 1] = {10, 84, 158, 231};
constexpr const char16_t* kHeader[StockIndexDialog::kColumns] = {u"시장명", u"현재지수", u"전일대비"};

} // namespace

StockIndexDialog::StockIndexDialog(CWnd* parent) : CDialog(IDD, parent) {
    RegisterTemplate();
}

void StockIndexDialog::RegisterTemplate() {
    AfxRegisterDialogTemplate(IDD, stockui::FullScreenTemplate(u"증권지수보기"));
}

RECT StockIndexDialog::Cell(int row, int column) {
    // Rows are 20 pixels high, every 30 pixels: row 1 spans y 66-86.
    return RECT{kColumnLeft[column], 36 + 30 * row, kColumnLeft[column + 1] - 1, 56 + 30 * row};
}

CString StockIndexDialog::IndexText(const StockMarket& market) {
    if (!market.HasValue()) return CString(u"미수신");
    CString text;
    // IndexValue is in hundredths, so a stored value of 265478 prints as "2654.78".
    text.Format(u"%.2f", market.IndexValue());
    return text;
}

CString StockIndexDialog::ChangeText(const StockMarket& market) {
    if (!market.HasValue()) return CString(u"미수신");
    CString text;
    text.Format(u"%.2f", market.ChangeValue());
    return text;
}

COLORREF StockIndexDialog::ChangeColor(const StockMarket& market) {
    // Without a value the placeholder is drawn in the plain text colour rather than red or blue.
    if (!market.HasValue()) return stockui::kText;
    return market.ChangeFlag() ? stockui::kRise : stockui::kFall;
}

BOOL StockIndexDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    stockui::CreateTableFont(m_font);
    return TRUE;
}

void StockIndexDialog::OnPaint() {
    CPaintDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    for (int c = 0; c < kColumns; ++c)
        stockui::DrawCell(&dc, Cell(0, c), stockui::kLabelBack, CString(kHeader[c]), stockui::kText,
                          DT_CENTER);
    SearchStock* keeper = SearchStock::instance();
    const int count = keeper->GetMarketCount();
    for (int i = 0; i < count; ++i) {
        StockMarket market;
        // A market the keeper cannot return leaves its row blank; the next market still uses row i
        // + 1.
        if (!keeper->GetStockMarketForIndex(i, market)) continue;
        stockui::DrawCell(&dc, Cell(i + 1, 0), stockui::kLabelBack, CString(market.name), stockui::kText,
                          DT_CENTER);
        stockui::DrawCell(&dc, Cell(i + 1, 1), stockui::kValueBack, IndexText(market), stockui::kText,
                          DT_RIGHT);
        stockui::DrawCell(&dc, Cell(i + 1, 2), stockui::kValueBack, ChangeText(market), ChangeColor(market),
                          DT_RIGHT);
    }
    dc.SelectObject(old);
}
