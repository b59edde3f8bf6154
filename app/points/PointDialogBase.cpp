/*
 * Implements the common behaviour of the full-screen point dialogs. DoModal builds and registers
 * the dialog template the first time a template id is run. OnInitDialog performs the shared
 * opening steps in a fixed order and calls the subclass's OnOpen last. Painting goes through an
 * off-screen canvas: the subclass's background is drawn first, then the panel. Ask and Notify mark
 * a child as up before showing a message box.
 */
#include "app/points/PointDialogBase.h"

#include "base/InputPanel.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviPanel.h"

#include <cstring>

namespace {
constexpr RECT kFullScreen{0, 0, 240, 320};
} // namespace

CPointDialogBase::CPointDialogBase(UINT templateId, CWnd* parent) : NaviDialog(templateId, parent, parent) {}

CPointDialogBase::~CPointDialogBase() {
    DeletePanel();
}

INT_PTR CPointDialogBase::DoModal() {
    // The template is registered once per id, so AddTemplateItems runs only on the first DoModal
    // of each dialog class; later runs reuse that template.
    if (!AfxFindDialogTemplate(m_templateId, nullptr)) {
        DialogTemplateInfo info;
        info.rect = kFullScreen;
        info.style = WS_POPUP | WS_VISIBLE;
        AddTemplateItems(info);
        AfxRegisterDialogTemplate(m_templateId, info);
    }
    return NaviDialog::DoModal();
}

// Example: kTypeStart (1) gives tab 2; kTypeMove (4) and any unknown value give tab 3.
int CPointDialogBase::TabIndexForType(int type) {
    switch (type) {
    case kTypeDestination:
        return 0;
    case kTypeWaypoint:
        return 1;
    case kTypeStart:
        return 2;
    default:
        return 3;
    }
}

// Names must match exactly; 0 is not one of the kType values, so a caller can tell that a name was
// not recognised.
int CPointDialogBase::TypeForTabName(const CString& name) {
    if (name == u"텝_출발지") return kTypeStart;
    if (name == u"텝_목적지") return kTypeDestination;
    if (name == u"텝_경유지") return kTypeWaypoint;
    if (name == u"텝_이동") return kTypeMove;
    return 0;
}

CString CPointDialogBase::FromCp949(const char* field, std::size_t size) {
    if (!field) return CString();
    // The field need not end in NUL: the length is taken up to the first NUL or else size.
    // Example: "AB\0C" with size 4 converts 2 bytes.
    const void* end = std::memchr(field, 0, size);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return CString(Cp949ToUtf16(std::string_view(field, length)).c_str());
}

BOOL CPointDialogBase::OnInitDialog() {
    // Order matters: the panel must exist before its listener is set, and OnOpen comes last so
    // subclasses can rely on the panel and the input panel.
    HideTaskbar();
    NaviDialog::OnInitDialog();
    CreatePanel(this);
    if (NaviPanel* panel = GetPanel()) panel->SetListener(this);
    m_inputPanel.Init();
    const RECT rect = GetPanelRect();
    // An empty panel rectangle leaves the window at the template's size.
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    OnOpen();
    return TRUE;
}

BOOL CPointDialogBase::PreTranslateMessage(MSG* msg) {
    // Returning TRUE consumes Enter and Escape, so the dialog does not end through the default
    // keys.
    if (!KeepsDialogKeys() && IsEnterOrEscape(msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CPointDialogBase::OnEraseBkgnd(CDC* dc) {
    if (SwallowsEraseBackground()) return TRUE;
    return NaviDialog::OnEraseBkgnd(dc);
}

void CPointDialogBase::OnPaint() {
    CPaintDC dc(this);
    const RECT rect = GetPanelRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // With an empty panel rectangle nothing is painted, although the CPaintDC still validates the
    // area.
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    // If the off-screen canvas cannot be created, this paint is skipped.
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    PaintUnderPanel(&memory, RECT{0, 0, width, height});
    // The panel draws in screen coordinates; the window's client area starts at its corner.
    ::SetViewportOrgEx(memory.GetSafeHdc(), -rect.left, -rect.top, nullptr);
    Draw(&memory);
    ::SetViewportOrgEx(memory.GetSafeHdc(), 0, 0, nullptr);
    canvas.Blit(&dc, &memory);
    // Released only after the blit, because the memory DC holds the drawn image until then.
    canvas.Release(&memory);
}

void CPointDialogBase::Close() {
    OnOK();
}

void CPointDialogBase::Cancel() {
    OnCancel();
}

// Returns the message box's answer unchanged.
int CPointDialogBase::Ask(const CString& text) {
    MarkChildUp();
    return NaviMessageBox::ShowMessage(text, NaviMessageBox::kQuestion);
}

void CPointDialogBase::Notify(const CString& text) {
    MarkChildUp();
    NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
}
