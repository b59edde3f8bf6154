/*
 * Builds and runs the stock tab. RegisterTemplate lays out four buttons and a time label, and
 * OnInitDialog adds the owner-drawn interest list and fills it once. While the tab is shown, a
 * 2-second timer calls Refresh, which reads the broadcast time and each interest stock from the
 * stock keeper into the list rows. The button handlers pause that refresh around their modal
 * dialogs, reload the list after a change and then resume. OnSheetDestroy tears the list down and
 * calls the keeper's Exit.
 */
#include "broadcastpages/DARCStockPage.h"

#include "broadcastpages/DARCStock.h"
#include "broadcastpages/SearchStock.h"
#include "broadcastpages/StockDetailDialog.h"
#include "broadcastpages/StockIndexDialog.h"
#include "broadcastpages/StockSearchDialog.h"

IMPLEMENT_DYNCREATE(CDARCStockPage, CPropertyPage)

CDARCStockPage::CDARCStockPage() : CPropertyPage(IDD) {
    RegisterTemplate();
}

CDARCStockPage::~CDARCStockPage() = default;

void CDARCStockPage::RegisterTemplate() {
    DialogTemplateInfo t;
    t.dialogUnits = true;
    // In dialog units: four 33-unit buttons placed side by side at x 3, 36, 69 and 102, the last
    // one ending at 135, inside the 137-unit width.
    t.rect = RECT{0, 0, 137, 153}; // 240 x 268 pixels
    t.style = WS_CHILD;
    t.title = u"증권";
    const DWORD v = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {IDC_ADD, WC_BUTTON, RECT{3, 124, 3 + 33, 124 + 14}, v, u"추가"},
        {IDC_DELETE, WC_BUTTON, RECT{36, 124, 36 + 33, 124 + 14}, v, u"삭제"},
        {IDC_DETAIL, WC_BUTTON, RECT{69, 124, 69 + 33, 124 + 14}, v, u"상세"},
        {IDC_INDEX, WC_BUTTON, RECT{102, 124, 102 + 33, 124 + 14}, v, u"지수"},
        {IDC_TIME, WC_STATIC, RECT{58, 4, 58 + 76, 4 + 8}, WS_VISIBLE | SS_RIGHT, u""},
    };
    AfxRegisterDialogTemplate(IDD, t);
}

BOOL CDARCStockPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Makes sure the stock keeper exists before the list is filled from it.
    SearchStock::instance();
    m_time.SubclassDlgItem(IDC_TIME, this);
    m_list = std::make_unique<InterestStockList>();
    // If the list cannot be created, m_list stays empty. Refresh and OnSheetDestroy then do
    // nothing, and OnSheetDestroy does not call the keeper's Exit either.
    if (!m_list->CreateList(RECT{8, 25, 232, 215}, this, IDC_LIST)) m_list.reset();
    Refresh(true);
    return TRUE;
}

BOOL CDARCStockPage::OnSetActive() {
    // The refresh timer runs only while this tab is the active one; OnKillActive stops it.
    SetTimer(kRefreshTimer, kRefreshMs);
    return CPropertyPage::OnSetActive();
}

BOOL CDARCStockPage::OnKillActive() {
    KillTimer(kRefreshTimer);
    return CPropertyPage::OnKillActive();
}

void CDARCStockPage::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimer) Refresh(false);
    // Timer 7000 is not used.
}

// A forced call ignores m_busy; m_list must exist. Example: a last update on 5 March at 9:07 shows
// as "3월 5일  9:07 현재", because %2d pads the hour to two places. If the store has no time, the
// label keeps its previous text.
void CDARCStockPage::Refresh(bool forced) {
    if ((!forced && m_busy) || !m_list) return;
    CTime time;
    if (CDARCStock::instance()->GetLastUpdatedTime(time)) {
        CString text;
        text.Format(u"%d월 %d일 %2d:%02d 현재", time.GetMonth(), time.GetDay(), time.GetHour(),
                    time.GetMinute());
        m_time.SetWindowText(text);
    }
    SearchStock* keeper = SearchStock::instance();
    const int count = keeper->GetStockInterestCount();
    // With no interest stocks the rows stay as they are. Reload empties the list before its forced
    // refresh, so deleting the last stock does leave it empty.
    if (count >= 1) {
        // Rows in place keep their selection; a list of another length starts over unselected.
        if (m_list->GetItemCount() != 0 && m_list->GetItemCount() != count) m_list->DeleteAllItems();
        for (int i = 0; i < count; ++i) {
            StockInterest stock;
            // A row whose lookup fails keeps its previous contents, or is not added at all when
            // past the end.
            if (keeper->GetInfoForInterestSel(i, stock)) m_list->SetRow(i, stock);
        }
        // Repaints every row so the owner-drawn colours kept in the item data show at once.
        m_list->RedrawItems(0, count - 1);
    }
    UpdateButtons();
}

void CDARCStockPage::UpdateButtons() {
    // Delete and detail need a selected row; add and index are never disabled here.
    const bool selected = m_list && m_list->GetSelectedRow() >= 0;
    if (CWnd* del = GetDlgItem(IDC_DELETE)) del->EnableWindow(selected);
    if (CWnd* detail = GetDlgItem(IDC_DETAIL)) detail->EnableWindow(selected);
}

void CDARCStockPage::Reload() {
    if (m_list) m_list->DeleteAllItems();
    Refresh(true);
}

void CDARCStockPage::PauseRefresh() {
    // m_busy turns every unforced Refresh into a no-op, and killing the timer stops the periodic
    // calls while a modal dialog is open.
    m_busy = 1;
    KillTimer(kRefreshTimer);
}

void CDARCStockPage::ResumeRefresh() {
    SetTimer(kRefreshTimer, kRefreshMs);
    m_busy = 0;
}

// The list is reloaded only when the search dialog returns IDOK, whether or not the chosen stock
// could be found and added.
void CDARCStockPage::OnAdd() {
    PauseRefresh();
    StockSearchDialog search(this);
    if (search.DoModal() == IDOK) {
        StockIndex stock;
        if (SearchStock::instance()->GetStockIndexForAllSel(search.GetSelected(), stock))
            SearchStock::instance()->AddInterest(stock.code, stock.suffix, stock.name);
        Reload();
    }
    ResumeRefresh();
}

void CDARCStockPage::OnDelete() {
    PauseRefresh();
    const int row = m_list ? m_list->GetSelectedRow() : -1;
    // The keeper deletes by list row, which relies on the rows being kept in the keeper's interest
    // order by Refresh.
    if (row >= 0 && MessageBox(u"선택된 종목을 관심리스트에서 삭제하시겠습니까?", u"",
                               MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        SearchStock::instance()->DeleteInterest(row);
        Reload();
    }
    ResumeRefresh();
}

void CDARCStockPage::OnDetail() {
    const int row = m_list ? m_list->GetSelectedRow() : -1;
    // Returns before pausing, so nothing has to be resumed when no row is selected.
    if (row < 0) return;
    PauseRefresh();
    StockInterest stock;
    if (SearchStock::instance()->GetInfoForInterestSel(row, stock)) {
        StockDetailDialog detail(stock, this);
        detail.DoModal();
    }
    ResumeRefresh();
}

void CDARCStockPage::OnIndex() {
    PauseRefresh();
    StockIndexDialog index(this);
    index.DoModal();
    ResumeRefresh();
}

BOOL CDARCStockPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only button clicks are handled here; every other command goes to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD:
            OnAdd();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        case IDC_DETAIL:
            OnDetail();
            return TRUE;
        case IDC_INDEX:
            OnIndex();
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CDARCStockPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Any item change in the list, selection included, re-evaluates which buttons are enabled; the
    // notification still goes on to the base class.
    if (header && header->idFrom == IDC_LIST && header->code == LVN_ITEMCHANGED) UpdateButtons();
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

// Order: the rows are cleared, then the window is destroyed and freed, and only then does the
// keeper exit.
void CDARCStockPage::OnSheetDestroy() {
    if (!m_list) return;
    m_list->DeleteAllItems();
    m_list->DestroyWindow();
    m_list.reset();
    SearchStock::instance()->Exit();
}
