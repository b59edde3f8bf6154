/*
 * Runs a search over every stock. The template extends the shared full-screen one, and
 * DoDataExchange binds the list control to the StockListWnd. Typed text goes through the keeper's
 * search to SelectRow. "상세" loads the selected stock's quotation into a StockDetailDialog shown
 * modally. OnOK records the selected row before closing.
 */
#include "broadcastpages/StockSearchDialog.h"

#include "broadcastpages/SearchStock.h"
#include "broadcastpages/StockDetailDialog.h"
#include "broadcastpages/StockDialogSupport.h"
#include "platform/base/Text.h"
#include "platform/window/Shell.h"

StockSearchDialog::StockSearchDialog(CWnd* parent) : CDialog(IDD, parent) {
    RegisterTemplate();
}

void StockSearchDialog::RegisterTemplate() {
    DialogTemplateInfo t = stockui::FullScreenTemplate(u"증권정보 보기");
    const DWORD v = WS_VISIBLE;
    // Above the input panel: text, list, then the buttons in one row.
    t.items.insert(
        t.items.begin() + 1,
        {{-1, WC_STATIC, RECT{10, 36, 80, 56}, v, u"문자열입력"},
         {IDC_TEXT, WC_EDIT, RECT{82, 34, 230, 58}, v | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, u""},
         {IDC_LIST, WC_LISTBOX, RECT{10, 60, 230, 154},
          v | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, u""},
         {IDOK, WC_BUTTON, RECT{10, 158, 84, 182}, v | WS_TABSTOP | BS_DEFPUSHBUTTON, u"관심.추가"},
         {IDC_DETAIL, WC_BUTTON, RECT{88, 158, 152, 182}, v | WS_TABSTOP, u"상세"}});
    // "이전" beside the others, above the raised input panel.
    for (DialogItem& item : t.items)
        if (item.id == IDCANCEL) item.rect = RECT{156, 158, 230, 182};
    AfxRegisterDialogTemplate(IDD, t);
}

void StockSearchDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // DDX_Control attaches IDC_LIST to m_list so that its overrides handle the control; the base
    // OnInitDialog runs this before LoadFirst fills the list.
    DDX_Control(dx, IDC_LIST, m_list);
}

BOOL StockSearchDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.LoadFirst();
    // The input panel is raised while the dialog is open; OnOK and OnCancel force it down.
    SHSipPreference(m_hWnd, SIP_UP);
    return TRUE;
}

BOOL StockSearchDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_TEXT && code == EN_CHANGE) {
        OnTextChanged();
        return TRUE;
    }
    if (id == IDC_LIST && code == LBN_SELCHANGE) {
        // Moving the selection near the end of the loaded rows adds the next batch.
        m_list.LoadNear(m_list.GetTopIndex());
        return TRUE;
    }
    if ((id == IDC_LIST && code == LBN_DBLCLK) || (id == IDC_DETAIL && code == BN_CLICKED)) {
        ShowDetail();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void StockSearchDialog::OnTextChanged() {
    CString text;
    GetDlgItemText(IDC_TEXT, text);
    // Spaces on either side are dropped, and empty text leaves the selection as it is.
    text.TrimLeft();
    text.TrimRight();
    if (text.IsEmpty()) return;
    // The search runs on CP949 bytes, the encoding of the stored names.
    const std::string typed = Utf16ToCp949(text.Str());
    const int found = SearchStock::instance()->FindCodeOrName(typed.c_str());
    // No match leaves the selection unchanged.
    if (found < 0) return;
    BeginWaitCursor();
    m_list.SelectRow(found);
    EndWaitCursor();
}

void StockSearchDialog::ShowDetail() {
    const int selected = m_list.GetCurSel();
    if (selected < 0) return;
    StockInterest stock;
    // The list row is also the keeper's index, because rows are added in the keeper's order.
    if (!SearchStock::instance()->GetInfoForStockIndexSel(selected, stock)) return;
    StockDetailDialog detail(stock, this);
    detail.DoModal();
}

void StockSearchDialog::OnOK() {
    // Read before ResetContent clears the list; -1 when no row is selected.
    m_selected = m_list.GetCurSel();
    m_list.ResetContent();
    SHSipPreference(m_hWnd, SIP_FORCEDOWN);
    EndDialog(IDOK);
}

void StockSearchDialog::OnCancel() {
    SHSipPreference(m_hWnd, SIP_FORCEDOWN);
    EndDialog(IDCANCEL);
}
