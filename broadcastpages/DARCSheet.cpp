/*
 * The broadcast property sheet, whose pages are members. Every constructor registers all page
 * templates once per process. SetTrafficTitle adds seven pages, restores display options and
 * reopens the last active tab; the current-road page is registered but not added. OnDestroy lets
 * the pages save their state and stores the active tab for the next sheet.
 */
#include "broadcastpages/DARCSheet.h"

#include "base/InputPanel.h"
#include "broadcastpages/DARCStock.h"
#include "broadcastpages/SheetStorage.h"

#include <mutex>

IMPLEMENT_DYNAMIC(CDARCSheet, CPropertySheet)

namespace {

// The pages' templates, written once per process.
void RegisterPageTemplates() {
    static std::once_flag once;
    // call_once keeps a second sheet, or a second thread, from registering the templates again.
    std::call_once(once, [] {
        CInterestTrafficPage::RegisterTemplate();
        CTrafficPage::RegisterTemplate();
        CCurrentTrafficPage::RegisterTemplate();
        CDARCStockPage::RegisterTemplate();
        CWeatherPage::RegisterTemplate();
        CShortTextPage::RegisterTemplate();
        CReceivePage::RegisterTemplate();
        CDisplayPage::RegisterTemplate();
    });
}

} // namespace

CDARCSheet::CDARCSheet(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(captionId, parent, firstPage) {
    RegisterPageTemplates();
    m_title = u"";
}

CDARCSheet::CDARCSheet(LPCWSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
    RegisterPageTemplates();
}

CDARCSheet::~CDARCSheet() {
    if (m_hWnd) DestroyWindow();
}

void CDARCSheet::SetTrafficTitle(const CString& title, NaviRcBuilder* builder) {
    m_weatherPage.SetRcBuilder(builder);
    // Titles longer than kTitleChars are cut to their first kTitleChars characters.
    m_title = title.GetLength() > kTitleChars ? title.Left(kTitleChars) : title;
    CTrafficPage::SetTitle(m_title);
    AddPage(&m_interestPage);
    AddPage(&m_trafficPage);
    AddPage(&m_stockPage);
    AddPage(&m_weatherPage);
    AddPage(&m_newsPage);
    AddPage(&m_receivePage);
    AddPage(&m_displayPage);
    // Options are restored only after the display page is added.
    m_displayPage.RestoreOptions();
    int tab = 0;
    CSheetStorage::instance()->RestoreDARCSheet(tab);
    // A stored index outside the pages, such as 9 with seven pages, falls back to tab 0.
    if (tab < 0 || tab >= GetPageCount()) tab = 0;
    SetActivePage(tab);
}

void CDARCSheet::SetConfigPointer(CNaviConfig* config) {
    m_interestPage.SetConfigPointer(config);
    m_trafficPage.SetConfigPointer(config);
    // The stock keeper finds the interest-stock file through the stock door's configuration.
    CDARCStock::instance()->SetConfigPointer(config);
}

void CDARCSheet::Place() {
    ShowTaskbar();
    // kPlace gives edges; MoveWindow takes width and height, so these are differences.
    MoveWindow(kPlace.left, kPlace.top, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top);
}

BOOL CDARCSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    Place();
    return result;
}

void CDARCSheet::OnSetFocus(CWnd* oldWnd) {
    CPropertySheet::OnSetFocus(oldWnd);
    // The sheet is put back in place each time it gains focus.
    Place();
}

void CDARCSheet::OnPaint() {
    // The whole area is marked valid without drawing, so the paint request ends here.
    ValidateRect(nullptr);
}

void CDARCSheet::OnDestroy() {
    m_interestPage.OnSheetDestroy();
    m_trafficPage.OnSheetDestroy();
    m_receivePage.OnSheetDestroy();
    m_stockPage.OnSheetDestroy();
    m_weatherPage.OnSheetDestroy();
    m_newsPage.OnExit();
    m_displayPage.StoreOptions();
    // This index is what RestoreDARCSheet returns in SetTrafficTitle.
    CSheetStorage::instance()->StoreDARCSheet(GetActiveIndex());
    CPropertySheet::OnDestroy();
}
