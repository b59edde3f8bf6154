/*
 * Implements a tabbed sheet window that holds child dialog pages. Pages are registered with
 * AddPage, created only when first shown, and swapped either by SetActivePage or by the tab
 * control's TCN_SELCHANGING and TCN_SELCHANGE notifications. CreateSheetWindow sizes a hidden
 * popup to the largest page template plus a tab strip, inserts one tab per page, then sends
 * WM_INITDIALOG so that OnInitDialog shows the start page. DoModal wraps this in RunModalLoop,
 * with SheetPreTranslate feeding keys to PreTranslateMessage; Create makes a modeless sheet
 * instead. m_active indexes m_pages and is kept in step with the tab selection, and OK or Cancel
 * reaches every page that has a window before EndDialog.
 */
#include "platform/window/PropertySheet.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// Registers the sheet's window class through a function-local static set by a lambda, so
// registration runs on the first call only and later calls return the cached name. The background
// brush is the system button-face colour index plus one, as class brushes require.
LPCWSTR SheetClass() {
    static const LPCWSTR name = [] {
        WNDCLASSW wc;
        wc.lpfnWndProc = AfxWndProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = u"PropertySheet";
        RegisterClassW(&wc);
        return u"PropertySheet";
    }();
    return name;
}

// Given to RunModalLoop with the sheet as its context. It reports whether the pre-translate chain
// rooted at the sheet's window handled the message.
bool SheetPreTranslate(MSG* msg, void* context) {
    auto* sheet = static_cast<CPropertySheet*>(context);
    return CWnd::WalkPreTranslateTree(sheet->m_hWnd, msg) != FALSE;
}

// Returns a template's size as a rectangle at the origin, converting to pixels first when the
// template is in dialog units. For example, a template rectangle {10, 10, 110, 60} gives {0, 0,
// 100, 50}.
RECT PageSize(UINT templateId) {
    DialogTemplateInfo info;
    AfxFindDialogTemplate(templateId, &info);
    RECT r = info.dialogUnits ? DialogUnitsToPixels(info.rect) : info.rect;
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

} // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId, nullptr) {
    // A caption id of 0 leaves m_caption empty, so GetCaption falls back to the template's own
    // title.
    if (captionId) m_caption = AfxLoadString(captionId);
}

CString CPropertyPage::GetCaption() const {
    if (!m_caption.IsEmpty()) return m_caption;
    DialogTemplateInfo info;
    AfxFindDialogTemplate(m_nIDTemplate, &info);
    return info.title;
}

// Both the sheet pointer and the parent are set before the window exists, so the page already
// knows its sheet during creation.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, const RECT& area) {
    m_pSheet = sheet;
    m_pParentWnd = sheet;
    DialogTemplateInfo info;
    AfxFindDialogTemplate(m_nIDTemplate, &info);
    // A page is a child of the sheet whatever its template says.
    if (!CreateDialogWindow(sheet->m_hWnd, false)) return FALSE;
    // Whatever styles the template carries, the page loses its popup frame and caption and becomes
    // a child. It is placed in the sheet's page area without repainting; SetActivePage or the tab
    // handler shows it afterwards.
    ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD);
    MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    return TRUE;
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : u""), m_pParentWnd(parent), m_startPage(selectPage) {}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_strCaption(AfxLoadString(captionId)), m_pParentWnd(parent), m_startPage(selectPage) {}

// Null pages and pages already in the list are ignored, so each page appears once. A tab is added
// only when the sheet window exists; otherwise CreateSheetWindow inserts a tab for every page
// later.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page || GetPageIndex(page) >= 0) return;
    m_pages.push_back(page);
    page->m_pSheet = this;
    if (m_hWnd) m_tab.InsertItem(GetPageCount() - 1, page->GetCaption().GetString());
}

// An out-of-range index does nothing. The page's window is destroyed, but the page object itself
// stays with the caller.
void CPropertySheet::RemovePage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page) return;
    if (page->m_hWnd) page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    if (m_hWnd) {
        // Every tab is rebuilt because the indices after the removed page shift down by one.
        m_tab.DeleteAllItems();
        for (int i = 0; i < GetPageCount(); ++i)
            m_tab.InsertItem(i, m_pages[static_cast<std::size_t>(i)]->GetCaption().GetString());
    }
    // m_active is cleared before the new choice is made, so SetActivePage neither matches the old
    // index nor asks the removed page to let go. The replacement is the page that took the removed
    // one's place, or the new last page. For example, with three pages and page 2 active, removing
    // it leaves two pages and selects min(2, 1) = 1.
    if (m_active == index) {
        m_active = -1;
        if (m_hWnd && !m_pages.empty()) SetActivePage(std::min(index, GetPageCount() - 1));
    } else if (m_active > index) {
        --m_active;
        if (m_hWnd) m_tab.SetCurSel(m_active);
    }
}

// Any index outside the list, including -1, yields null; GetActivePage relies on this when no page
// is active.
CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// The tab control's client rectangle, shrunk by AdjustRect(FALSE) to the display area below the
// tabs. Because the tab control sits at 0,0 and fills the sheet, these coordinates are also the
// sheet's client coordinates.
RECT CPropertySheet::PageArea() {
    RECT rc;
    ::GetClientRect(m_tab.m_hWnd, &rc);
    m_tab.AdjustRect(FALSE, &rc);
    return rc;
}

// Before the sheet window exists, the call only records the start page for OnInitDialog.
BOOL CPropertySheet::SetActivePage(int index) {
    CPropertyPage* next = GetPage(index);
    if (!next) return FALSE;
    if (!m_hWnd) {
        m_startPage = static_cast<UINT>(index);
        return TRUE;
    }
    if (index == m_active) return TRUE;
    CPropertyPage* current = GetActivePage();
    // The page on view may refuse to be left. In that case the tab selection is put back on it and
    // nothing changes.
    if (current && current->m_hWnd && !current->OnKillActive()) {
        m_tab.SetCurSel(m_active);
        return FALSE;
    }
    if (!next->m_hWnd && !next->CreatePage(this, PageArea())) return FALSE;
    // If the new page refuses to show, the tab goes back to the current page. That page has
    // already passed OnKillActive and stays on view.
    if (!next->OnSetActive()) {
        if (m_active >= 0) m_tab.SetCurSel(m_active);
        return FALSE;
    }
    // The old page is hidden only after the new one has accepted, so a refusal never leaves the
    // sheet with no page showing.
    if (current && current->m_hWnd) current->ShowWindow(SW_HIDE);
    m_active = index;
    m_tab.SetCurSel(index);
    next->ShowWindow(SW_SHOW);
    // Focus moves to the first tab stop of the new page, when it has one.
    if (HWND first = GetNextDlgTabItem(next->m_hWnd, nullptr, FALSE)) ::SetFocus(first);
    return TRUE;
}

BOOL CPropertySheet::CreateSheetWindow(HWND owner, DWORD style) {
    RegisterNativeControls();
    // The sheet fits the largest page below the tab strip.
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : m_pages) {
        const RECT size = PageSize(page->m_nIDTemplate);
        width = std::max<int>(width, size.right);
        height = std::max<int>(height, size.bottom);
    }
    // The height of the tab strip is the text height of a memory DC's font plus 8 pixels. For
    // example, with tmHeight 16, tabHeight is 24, and pages of at most 200 x 150 give a 202 x 176
    // window. The width is never below 60.
    TEXTMETRICW tm;
    HDC dc = CreateCompatibleDC(nullptr);
    GetTextMetricsW(dc, &tm);
    DeleteDC(dc);
    const int tabHeight = static_cast<int>(tm.tmHeight) + 8;
    width = std::max(width + 2, 60);
    height = height + tabHeight + 2;
    // WS_VISIBLE is stripped so the sheet stays hidden while it is built; Create shows it
    // afterwards if the caller asked for that.
    if (!CreateEx(0, SheetClass(), m_strCaption, (style & ~WS_VISIBLE) | WS_POPUP, 0, 0, width, height, owner,
                  nullptr, nullptr))
        return FALSE;
    HWND self = m_hWnd;
    // The tab control covers the whole client area, and pages are placed inside its display area.
    // If the tab control cannot be made, the sheet window is destroyed.
    if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 0, width, height}, this,
                      AFX_IDC_TAB_CONTROL)) {
        ::DestroyWindow(self);
        return FALSE;
    }
    for (int i = 0; i < GetPageCount(); ++i)
        m_tab.InsertItem(i, m_pages[static_cast<std::size_t>(i)]->GetCaption().GetString());
    // WM_INITDIALOG is sent synchronously and reaches OnInitDialog through WindowProc. The
    // IsWindow check covers a sheet that was closed while its start page was being shown.
    SendMessage(WM_INITDIALOG, 0, 0);
    return ::IsWindow(self) ? TRUE : FALSE;
}

// The start page is clamped to the last page. With no pages the index becomes -1, SetActivePage
// fails, and no page is active.
BOOL CPropertySheet::OnInitDialog() {
    m_active = -1;
    SetActivePage(std::min<int>(static_cast<int>(m_startPage), GetPageCount() - 1));
    return TRUE;
}

// The owner is the parent's top-level ancestor (or the parent itself), otherwise the application's
// main window, otherwise none.
INT_PTR CPropertySheet::DoModal() {
    HWND owner = nullptr;
    if (m_pParentWnd && m_pParentWnd->m_hWnd) {
        CWnd* top = m_pParentWnd->GetTopLevelParent();
        owner = top ? top->m_hWnd : m_pParentWnd->m_hWnd;
    } else if (CWnd* main = AfxGetMainWnd()) {
        owner = main->m_hWnd;
    }
    // m_modal tells EndDialog to leave destroying the window to DoModal after the loop returns.
    m_modal = true;
    // A modal sheet has a caption and a close box, which the taskbar shows.
    if (!CreateSheetWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU)) {
        m_modal = false;
        return -1;
    }
    HWND self = m_hWnd;
    const INT_PTR result = RunModalLoop(self, owner, SheetPreTranslate, this);
    // The window may already be gone by now. m_active is reset so that a later run starts with no
    // page active.
    if (::IsWindow(self)) ::DestroyWindow(self);
    m_modal = false;
    m_active = -1;
    return result;
}

// Builds a modeless sheet. It is shown only when WS_VISIBLE is in the requested style.
BOOL CPropertySheet::Create(CWnd* parent, DWORD style) {
    m_pParentWnd = parent;
    if (!CreateSheetWindow(parent ? parent->m_hWnd : nullptr, style)) return FALSE;
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

// Does nothing when there is no window. A modeless sheet destroys itself here; a modal one is
// destroyed by DoModal.
void CPropertySheet::EndDialog(int result) {
    if (!m_hWnd) return;
    ::EndDialog(m_hWnd, result);
    if (!m_modal) DestroyWindow();
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The sheet uses a plain window class, not a dialog class, so WM_INITDIALOG is routed here by
    // hand and OnInitDialog's value becomes the message result.
    if (message == WM_INITDIALOG) return OnInitDialog();
    if (message == WM_SIZE && m_tab.m_hWnd) {
        // The tab strip and the pages follow the sheet's size.
        const int cx = LOWORD(static_cast<std::uintptr_t>(lParam));
        const int cy = HIWORD(static_cast<std::uintptr_t>(lParam));
        // The tab control is resized first so that PageArea reflects the new size. Only pages that
        // already have windows are moved; later pages are created at the current area.
        m_tab.MoveWindow(0, 0, cx, cy);
        const RECT area = PageArea();
        for (CPropertyPage* page : m_pages)
            if (page->m_hWnd)
                page->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
    }
    // WM_SIZE also falls through to the default handling after the layout update.
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<LPNMHDR>(lParam);
    // Only notifications from the sheet's own tab control are handled.
    if (!header || header->hwndFrom != m_tab.m_hWnd) return FALSE;
    // A result of TRUE for TCN_SELCHANGING keeps the current tab selected.
    if (header->code == TCN_SELCHANGING) {
        CPropertyPage* current = GetActivePage();
        // The page on view may refuse to be left; the tab then stays.
        *result = current && current->m_hWnd && !current->OnKillActive() ? TRUE : FALSE;
        return TRUE;
    }
    // The old page was already asked to let go in TCN_SELCHANGING, so it is not asked again here.
    // If the new page cannot be made or refuses to show, the tab selection goes back to m_active.
    // Unlike SetActivePage, focus is not moved.
    if (header->code == TCN_SELCHANGE) {
        const int index = m_tab.GetCurSel();
        CPropertyPage* current = GetActivePage();
        CPropertyPage* next = GetPage(index);
        if (next && index != m_active) {
            if (!next->m_hWnd && !next->CreatePage(this, PageArea())) {
                m_tab.SetCurSel(m_active);
            } else if (!next->OnSetActive()) {
                m_tab.SetCurSel(m_active);
            } else {
                if (current && current->m_hWnd) current->ShowWindow(SW_HIDE);
                m_active = index;
                next->ShowWindow(SW_SHOW);
            }
        }
        *result = 0;
        return TRUE;
    }
    return FALSE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // If the active page refuses to be left, the sheet stays open. Otherwise every page with a
    // window gets OnOK in list order, then the sheet ends with IDOK.
    if (id == IDOK) {
        CPropertyPage* current = GetActivePage();
        if (current && current->m_hWnd && !current->OnKillActive()) return TRUE;
        for (CPropertyPage* page : m_pages)
            if (page->m_hWnd) page->OnOK();
        EndDialog(IDOK);
        return TRUE;
    }
    // Cancel cannot be refused: every page with a window gets OnCancel, then the sheet ends with
    // IDCANCEL.
    if (id == IDCANCEL) {
        for (CPropertyPage* page : m_pages)
            if (page->m_hWnd) page->OnCancel();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    // Only key-down messages aimed at the sheet or any window inside it are filtered.
    if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    HWND focus = ::GetFocus();
    // A focused control that answers WM_GETDLGCODE with DLGC_WANTALLKEYS keeps every key,
    // including Tab, Enter and Escape.
    const LRESULT code =
        focus && ::IsChild(m_hWnd, focus) ? ::SendMessageW(focus, WM_GETDLGCODE, msg->wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    switch (msg->wParam) {
    case VK_TAB: {
        CPropertyPage* page = GetActivePage();
        if (!page || !page->m_hWnd) return TRUE;
        // The high bit of GetKeyState means Shift is held, which makes Tab walk the page's tab
        // stops backwards.
        const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (HWND next = GetNextDlgTabItem(page->m_hWnd, focus, back ? TRUE : FALSE)) {
            ::SetFocus(next);
            // For controls that report DLGC_HASSETSEL, the whole text is selected when they
            // receive focus by Tab.
            if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                ::SendMessageW(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    // Enter and Escape become IDOK and IDCANCEL commands, so they follow the same rules as the
    // buttons in OnCommand.
    case VK_RETURN:
        SendMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    case VK_ESCAPE:
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
