/*
 * Builds dialogs from templates that are registered in code under numeric ids. The template map is
 * guarded by a mutex and read when a CDialog creates its window; a top-level dialog with a caption
 * also gets a painted caption bar above the template's controls. Creation sends WM_INITDIALOG,
 * whose default handler loads members into controls through DoDataExchange with a CDataExchange.
 * OnOK runs the exchange the other way and ends the dialog only if no DDX call failed. DoModal
 * wraps creation in RunModalLoop and routes messages through DialogPreTranslate, while
 * CDialog::PreTranslateMessage handles Enter, Escape and Tab using a tab order walked from child
 * windows in creation order.
 */
#include "platform/window/Dialog.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Templates by id. Registering an id again replaces its template, and the map is touched only
// under g_templateMutex.
std::map<UINT, DialogTemplateInfo> g_dialogTemplates;
std::mutex g_templateMutex;

// Rounds value*numerator/denominator to the nearest integer, with halves going away from zero, in
// 64 bits so the product cannot overflow int. For example, 3*7/4 gives (21+2)/4 = 5, and -3*7/4
// gives -5.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

// Hook for RunModalLoop, where context is the CDialog that DoModal passed in. It reports whether
// the pre-translate walk from the dialog's window returned non-FALSE.
bool DialogPreTranslate(MSG* msg, void* context) {
    auto* dialog = static_cast<CDialog*>(context);
    return CWnd::WalkPreTranslateTree(dialog->m_hWnd, msg) != FALSE;
}

// Registers the class once, on first use; a function-local static is initialised a single time
// even across threads. IsDialogWindow recognises dialogs by this same name.
LPCWSTR DialogClass() {
    static const LPCWSTR name = [] {
        WNDCLASSW wc;
        wc.lpfnWndProc = AfxWndProc;
        // Win32 convention: a system colour index plus one stands for that colour's brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = u"Dialog";
        RegisterClassW(&wc);
        return u"Dialog";
    }();
    return name;
}

// The caption bar of a top-level dialog with a caption: a band across its top in the caption
// colours with the dialog's title.
LRESULT CaptionBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The brush is made for each paint and deleted right after FillRect, so none is kept
        // between paints.
        HBRUSH bar = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
        FillRect(dc, &rc, bar);
        DeleteObject(bar);
        // Titles longer than 127 characters are cut; the zeroed buffer makes an empty title draw
        // nothing.
        char16_t title[128] = {};
        GetWindowTextW(GetParent(hwnd), title, 128);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT text = rc;
        text.left += 4;
        text.right -= 2;
        DrawTextW(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Claims the background as erased, since WM_PAINT fills the whole client area anyway.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR CaptionBarClass() {
    static const LPCWSTR name = [] {
        WNDCLASSW wc;
        wc.lpfnWndProc = CaptionBarProc;
        wc.lpszClassName = u"DialogCaptionBar";
        RegisterClassW(&wc);
        return u"DialogCaptionBar";
    }();
    return name;
}

// The height of the caption bar a dialog of this style gets: top-level dialogs with a caption
// show it (the taskbar of a full-screen program is hidden), others have none.
int CaptionBarHeight(DWORD style) {
    // Child dialogs get no bar, and neither do styles lacking either of WS_CAPTION's two bits
    // (border and dialog frame).
    if ((style & WS_CHILD) || (style & WS_CAPTION) != WS_CAPTION) return 0;
    TEXTMETRICW tm;
    HDC dc = CreateCompatibleDC(nullptr);
    GetTextMetricsW(dc, &tm);
    DeleteDC(dc);
    // Text height of a memory DC's default font plus 6 pixels, so a 16-pixel font gives a 22-pixel
    // bar.
    return static_cast<int>(tm.tmHeight) + 6;
}

bool IsDialogWindow(HWND hwnd) {
    char16_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return std::u16string(name) == u"Dialog";
}

// The tab stops of a dialog in template order; child dialogs (property pages) are entered.
// Children in creation order (the window system keeps the newest child on top).
std::vector<HWND> ChildrenInOrder(HWND parent) {
    std::vector<HWND> children;
    // GW_HWNDNEXT walks from the topmost child down, so reversing gives the oldest first. That is
    // template order, because CreateTemplateControls makes the items in sequence.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    std::reverse(children.begin(), children.end());
    return children;
}

void CollectTabStops(HWND parent, std::vector<HWND>& out) {
    for (HWND c : ChildrenInOrder(parent)) {
        // A hidden or disabled window is skipped together with everything inside it.
        if (!IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
        const auto style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(c, GWL_EXSTYLE));
        // Containers are entered instead of becoming stops, so a page's controls join the parent's
        // cycle in place; a container's own WS_TABSTOP is ignored.
        if ((exStyle & WS_EX_CONTROLPARENT) || IsDialogWindow(c)) {
            CollectTabStops(c, out);
            continue;
        }
        if (style & WS_TABSTOP) out.push_back(c);
    }
}

HWND FocusedControlOf(HWND dialog) {
    // Null when the focus is outside this dialog or nowhere, which GetNextDlgTabItem treats as
    // starting from an end of the cycle.
    HWND focus = GetFocus();
    return focus && IsChild(dialog, focus) ? focus : nullptr;
}

// Returns empty both for a missing item and for an empty one, so callers that must tell them apart
// test GetDlgItem first.
std::u16string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return {};
    const int n = GetWindowTextLengthW(item);
    // One extra slot for the terminator that GetWindowTextW writes; resize drops it again.
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(item, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Only spaces and tabs are trimmed. All-blank text gives an empty string, which both parsers
// reject.
std::string Trimmed(const std::u16string& text) {
    std::string s = Utf16ToUtf8(text);
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Decimal only, and the whole trimmed text must be consumed, so "12x" and "1 2" fail. The [lo, hi]
// check means "-1" fails with lo 0, and "4294967296" fails with hi UINT_MAX.
bool ParseLong(const std::u16string& text, long long lo, long long hi, long long* out) {
    const std::string s = Trimmed(text);
    if (s.empty()) return false;
    // Cleared first because strtoll sets errno only on overflow.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::u16string& text, double* out) {
    const std::string s = Trimmed(text);
    if (s.empty()) return false;
    // The character list rejects forms strtod would otherwise take, such as "inf", "nan" and hex.
    // Order is left to strtod and the end check, so "1e" and "1-2" still fail.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Out-of-range results fail. C lets underflow set ERANGE too, so a value like 1e-400 may be
    // rejected.
    if (errno == ERANGE || !end || *end != 0 || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

} // namespace

// ---- templates and dialog units ----

RECT DialogUnitsToPixels(const RECT& u) {
    // Each edge is scaled separately. With bases 7 and 14, a left of 10 units becomes (70+2)/4 =
    // 18 pixels, and a top of 10 becomes (140+4)/8 = 18 pixels.
    return RECT{MulDiv(u.left, kDialogBaseUnitX, 4), MulDiv(u.top, kDialogBaseUnitY, 8),
                MulDiv(u.right, kDialogBaseUnitX, 4), MulDiv(u.bottom, kDialogBaseUnitY, 8)};
}

// The window is not consulted, because every dialog uses the same base units.
BOOL MapDialogRect(HWND, RECT* rect) {
    if (!rect) return FALSE;
    *rect = DialogUnitsToPixels(*rect);
    return TRUE;
}

void AfxRegisterDialogTemplate(UINT id, const DialogTemplateInfo& info) {
    std::lock_guard<std::mutex> lock(g_templateMutex);
    g_dialogTemplates[id] = info;
}

// info may be null to only test presence. On a miss, *info is left as it was.
bool AfxFindDialogTemplate(UINT id, DialogTemplateInfo* info) {
    std::lock_guard<std::mutex> lock(g_templateMutex);
    auto it = g_dialogTemplates.find(id);
    if (it == g_dialogTemplates.end()) return false;
    if (info) *info = it->second;
    return true;
}

// ---- dialog helpers ----

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    // Rebuilt on every call, so controls shown, hidden, enabled or disabled since the last call
    // are taken into account.
    std::vector<HWND> stops;
    CollectTabStops(dialog, stops);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A control not in the list, null included, starts at an end: the first stop going forward,
    // the last going back.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    const std::size_t n = stops.size();
    // Wraps around. With 3 stops, forward from index 2 gives (2+1)%3 = 0, and back from index 0
    // gives (0+3-1)%3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

// A missing item still leaves an empty, terminated string in any usable buffer.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // With isSigned the bits are reread as int, so 4294967295 shows as -1.
    const std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    const std::u16string text = Utf8ToUtf16(s);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    long long v = 0;
    // A missing control fails rather than parsing as empty text. The signed range is
    // INT_MIN..INT_MAX and the unsigned one is 0..UINT_MAX, so "-5" fails unsigned, and
    // "3000000000" passes unsigned but fails signed.
    const bool ok = GetDlgItem(dialog, id) && ParseLong(ItemText(dialog, id), isSigned ? INT_MIN : 0,
                                                        isSigned ? INT_MAX : UINT_MAX, &v);
    if (translated) *translated = ok ? TRUE : FALSE;
    // A negative signed value comes back as its unsigned bit pattern; a failure returns 0.
    return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in [first, last] with no item are skipped. If check lies outside the range, every existing
// button is cleared.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageW(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

// ---- data exchange ----

HWND CDataExchange::PrepareCtrl(int id) {
    // Remembered so that Fail and DDV_MaxChars act on the control of the preceding DDX call; a
    // missing control stores null.
    m_hWndLastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    return m_hWndLastControl;
}

// The flag stays set for the rest of this exchange: later DDX calls still run, and UpdateData
// returns FALSE.
void CDataExchange::Fail() {
    m_failed = true;
    // EM_SETSEL 0, -1 selects all of the text, so the user can retype the rejected value at once.
    if (m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
}

// A missing control is skipped without failing. A non-number or a value outside int leaves value
// unchanged and fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseLong(ItemText(dx->m_pDlgWnd->m_hWnd, id), INT_MIN, INT_MAX, &v)) {
            dx->Fail();
            return;
        }
        value = static_cast<int>(v);
    } else {
        const std::u16string text = Utf8ToUtf16(std::to_string(value));
        ::SetWindowTextW(item, text.c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
    // Goes through the int overload. When loading a value outside int, the text is written
    // directly, because narrowing would alter it.
    int v = static_cast<int>(value);
    if (!dx->m_bSaveAndValidate && (value < INT_MIN || value > INT_MAX)) {
        const std::u16string text = Utf8ToUtf16(std::to_string(value));
        if (HWND item = dx->PrepareEditCtrl(id)) ::SetWindowTextW(item, text.c_str());
        return;
    }
    DDX_Text(dx, id, v);
    // value is written only if this exchange has not failed, whether the failure came now or in an
    // earlier DDX call.
    if (dx->m_bSaveAndValidate && !dx->Failed()) value = v;
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseDouble(ItemText(dx->m_pDlgWnd->m_hWnd, id), &v)) {
            dx->Fail();
            return;
        }
        value = v;
    } else {
        char buffer[64];
        // 15 significant digits with trailing zeros dropped, so 2.50 shows as "2.5" and 1e20 as
        // "1e+20", both of which ParseDouble reads back.
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        const std::u16string text = Utf8ToUtf16(buffer);
        ::SetWindowTextW(item, text.c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    // Strings never fail and are stored untrimmed.
    if (dx->m_bSaveAndValidate)
        value = CString(ItemText(dx->m_pDlgWnd->m_hWnd, id));
    else
        ::SetWindowTextW(item, value.GetString());
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    // Stores BM_GETCHECK's state, which is 2 for an indeterminate three-state button.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An object that is already attached is left alone, so repeated UpdateData calls subclass only
    // once. Failing to find or subclass the control fails the exchange.
    if (control.m_hWnd) return;
    HWND item = dx->PrepareCtrl(id);
    if (!item || !control.SubclassWindow(item)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (dx->m_bSaveAndValidate) {
        // Depends on LastControl, so it must follow the DDX call for the same field.
        if (value.GetLength() > count) dx->Fail();
    } else if (HWND control = dx->LastControl()) {
        // Loading the dialog: the field itself refuses more.
        ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
    }
}

// ---- CDialog ----

bool CDialog::CreateTemplateControls(const DialogTemplateInfo& info, int top) {
    // Native classes are registered before any CreateWindowExW names them.
    RegisterNativeControls();
    for (const DialogItem& item : info.items) {
        // Items are made in template order, which ChildrenInOrder later reads back as tab order;
        // top moves them down only.
        RECT r = info.dialogUnits ? DialogUnitsToPixels(item.rect) : item.rect;
        r.top += top;
        r.bottom += top;
        HWND control = ::CreateWindowExW(
            item.exStyle, item.className.GetString(), item.text.GetString(), item.style | WS_CHILD, r.left,
            r.top, r.right - r.left, r.bottom - r.top, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
        // Controls made before the failure remain children, and the caller destroys the whole
        // dialog.
        if (!control) return false;
    }
    return true;
}

BOOL CDialog::CreateDialogWindow(HWND owner, bool visible) {
    DialogTemplateInfo info;
    // An unregistered id leaves info default-constructed: rectangle 20,60,220,260, WS_POPUP, and
    // no controls.
    AfxFindDialogTemplate(m_nIDTemplate, &info);
    const RECT rect = info.dialogUnits ? DialogUnitsToPixels(info.rect) : info.rect;
    // The window stays hidden through control creation and WM_INITDIALOG; showing is decided at
    // the end.
    DWORD style = info.style & ~WS_VISIBLE;
    if (!(style & WS_CHILD)) style |= WS_POPUP;
    // A caption bar goes above the template's rectangle: the controls stay where it puts them.
    const int bar = CaptionBarHeight(style);
    // The window is moved up and made taller by the bar. With top 60 and a 22-pixel bar, it starts
    // at 38 and is 222 high, so controls shifted down 22 land where the template puts them.
    if (!CreateEx(0, DialogClass(), info.title, style, rect.left, rect.top - bar, rect.right - rect.left,
                  rect.bottom - rect.top + bar, owner, nullptr, nullptr))
        return FALSE;
    HWND self = m_hWnd;
    if (bar > 0 && !::CreateWindowExW(0, CaptionBarClass(), u"", WS_CHILD | WS_VISIBLE, 0, 0,
                                      rect.right - rect.left, bar, self, nullptr, nullptr, nullptr)) {
        ::DestroyWindow(self);
        return FALSE;
    }
    if (!CreateTemplateControls(info, bar)) {
        ::DestroyWindow(self);
        return FALSE;
    }
    // Sent once all controls exist so DoDataExchange can find them; the result decides the default
    // focus.
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    // OnInitDialog can destroy the window, so it is checked before further use.
    if (!::IsWindow(self)) return FALSE;
    // Child dialogs such as pages leave the focus alone.
    if (focusDefault && !(style & WS_CHILD)) {
        if (HWND first = GetNextDlgTabItem(self, nullptr, FALSE)) {
            ::SetFocus(first);
            // Controls reporting DLGC_HASSETSEL get all their text selected, as with Tab.
            if (::SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                ::SendMessageW(first, EM_SETSEL, 0, -1);
        }
    }
    // DoModal passes false here, while Create passes the template's WS_VISIBLE.
    if (visible && !IsInModalLoop(self)) ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    HWND owner = nullptr;
    // The owner is the parent's top-level window; failing that it is the main window, or none.
    if (m_pParentWnd && m_pParentWnd->m_hWnd) {
        CWnd* top = m_pParentWnd->GetTopLevelParent();
        owner = top ? top->m_hWnd : m_pParentWnd->m_hWnd;
    } else if (CWnd* main = AfxGetMainWnd()) {
        owner = main->m_hWnd;
    }
    // The focus goes back where it was when the dialog ends.
    HWND focusBefore = ::GetFocus();
    // Set before creation, so an EndDialog during WM_INITDIALOG does not hide the dialog.
    m_modal = true;
    if (!CreateDialogWindow(owner, false)) {
        m_modal = false;
        return -1;
    }
    HWND self = m_hWnd;
    // Blocks until the loop ends; its value becomes the dialog's result.
    const INT_PTR result = RunModalLoop(self, owner, DialogPreTranslate, this);
    // Destroyed here unless the window is already gone.
    if (::IsWindow(self)) ::DestroyWindow(self);
    m_modal = false;
    // Restored only if that window still exists and is enabled.
    if (focusBefore && ::IsWindow(focusBefore) && ::IsWindowEnabled(focusBefore)) ::SetFocus(focusBefore);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    // The owner is the parent itself, not its top-level window as in DoModal.
    HWND owner = parent ? parent->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
    DialogTemplateInfo info;
    AfxFindDialogTemplate(templateId, &info);
    return CreateDialogWindow(owner, (info.style & WS_VISIBLE) != 0);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // After a failed validation the dialog stays open, with the focus on the rejected field set by
    // CDataExchange::Fail.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd) return FALSE;
    // A new exchange for each call, so an earlier failure does not carry over.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::EndDialog(int result) {
    if (!m_hWnd) return;
    ::EndDialog(m_hWnd, result);
    // A modeless dialog is hidden here, while a modal one is destroyed by DoModal after its loop.
    if (!m_modal) ShowWindow(SW_HIDE);
}

void CDialog::NextDlgCtrl() const {
    // With no focused control inside the dialog, this goes to the first stop; PrevDlgCtrl goes to
    // the last.
    if (HWND next = GetNextDlgTabItem(m_hWnd, FocusedControlOf(m_hWnd), FALSE)) {
        ::SetFocus(next);
        if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessageW(next, EM_SETSEL, 0, -1);
    }
}

void CDialog::PrevDlgCtrl() const {
    if (HWND prev = GetNextDlgTabItem(m_hWnd, FocusedControlOf(m_hWnd), TRUE)) {
        ::SetFocus(prev);
        if (::SendMessageW(prev, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessageW(prev, EM_SETSEL, 0, -1);
    }
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (!control || !control->m_hWnd) return;
    ::SetFocus(control->m_hWnd);
    if (::SendMessageW(control->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        ::SendMessageW(control->m_hWnd, EM_SETSEL, 0, -1);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The returned value is the focus flag that CreateDialogWindow reads.
    if (message == WM_INITDIALOG) return OnInitDialog();
    if (message == WM_ACTIVATE && !(GetStyle() & WS_CHILD)) {
        // A dialog that goes inactive remembers its focused control; activated again, it gives
        // the focus back to it (or to its first control) unless one of its own has it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Only a control of this dialog is saved; losing activation with the focus elsewhere
            // keeps the previous one.
            if (HWND focus = FocusedControlOf(m_hWnd)) m_hWndFocusSaved = focus;
            return CWnd::WindowProc(message, wParam, lParam);
        }
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (!FocusedControlOf(m_hWnd)) {
            // The saved control is reused only while it is still a live, visible, enabled
            // descendant; otherwise the first tab stop is used.
            HWND target = m_hWndFocusSaved && ::IsWindow(m_hWndFocusSaved) &&
                                  ::IsChild(m_hWnd, m_hWndFocusSaved) &&
                                  ::IsWindowVisible(m_hWndFocusSaved) && ::IsWindowEnabled(m_hWndFocusSaved)
                              ? m_hWndFocusSaved
                              : GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
            if (target) ::SetFocus(target);
        }
        return r;
    }
    if (message == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // IDOK and IDCANCEL are handled for any notification code, including the commands sent by
    // HandleDialogKey.
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

BOOL CDialog::HandleDialogKey(MSG* msg) {
    // Only key-downs aimed at the dialog or any of its descendants.
    if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    HWND focus = FocusedControlOf(m_hWnd);
    // WM_GETDLGCODE lets the focused control claim keys. With no focus, code is 0 and the dialog
    // keys apply.
    const LRESULT code = focus ? ::SendMessageW(focus, WM_GETDLGCODE, msg->wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return FALSE;
        // The high bit of GetKeyState is set while Shift is held down.
        const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (back)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    }
    case VK_RETURN: {
        // A focused push button is pressed; otherwise the dialog's OK.
        int id = IDOK;
        if (focus) {
            char16_t cls[16] = {};
            ::GetClassNameW(focus, cls, 16);
            // Only push and default push buttons are clicked themselves; checkboxes and radio
            // buttons fall through to IDOK.
            const auto type = static_cast<DWORD>(::GetWindowLongW(focus, GWL_STYLE)) & BS_TYPEMASK;
            if (std::u16string(cls) == u"BUTTON" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
                ::SendMessageW(focus, BM_CLICK, 0, 0);
                return TRUE;
            }
        }
        // Sent as WM_COMMAND so that OnCommand and any override treat it like a button click.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    return HandleDialogKey(msg);
}
