/*
 * The waypoint screen: a skinned dialog whose panel the broker builds in OnInitDialog, with five
 * check-button rows listing the route manager's waypoints. Tapping a row marks only that row; the
 * up and down buttons reorder the marked waypoint under the route lock and redraw the rows, while
 * the other buttons store an action code and the marked row in m_action and m_selection, then
 * close. Closing ends the dialog only when it is modal; a modeless one is left to its owner. Pen
 * events go to the panel, and painting draws the panel off-screen before copying it to the window.
 */
#include "app/routes/WaypointDlg.h"

#include "app/shell/LockSet.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/window/Window.h"
#include "route/RouteManager.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviFrameWnd.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/main/NaviMenuPages.h"

namespace {

// Notice shown by NoneMarked when a button needs a marked row and no row is marked.
constexpr const char16_t* kNoneMarked = u"선택된 경유지가 없습니다.";
// Row button names; ProcessEvent finds which row was tapped by comparing the command's target with
// these, so they must match the names OnInitDialog gives the rows.
constexpr const char16_t* kRowNames[CWaypointDlg::kRows] = {u"0", u"1", u"2", u"3", u"4"};

// Registers a 240x320 popup template under kTemplate; both Create and DoModal call it first, so
// either way of opening finds the template.
void RegisterTemplate() {
    DialogTemplateInfo info;
    info.rect = RECT{0, 0, 240, 320};
    info.style = WS_POPUP | WS_VISIBLE;
    AfxRegisterDialogTemplate(CWaypointDlg::kTemplate, info);
}

} // namespace

// The lock set is only referenced, not owned, so it must outlive the dialog.
CWaypointDlg::CWaypointDlg(CLockSet& routeLocks, CWnd* parent)
    : CDialog(kTemplate, parent), m_locks(routeLocks) {}

// The window is destroyed first if it still exists, then the panel the broker made in
// OnInitDialog.
CWaypointDlg::~CWaypointDlg() {
    if (GetSafeHwnd()) DestroyWindow();
    m_broker.DeletePanel();
}

BOOL CWaypointDlg::Create(CWnd* parent) {
    RegisterTemplate();
    return CDialog::Create(kTemplate, parent);
}

INT_PTR CWaypointDlg::DoModal() {
    RegisterTemplate();
    return CDialog::DoModal();
}

// Returns the first checked row, or -1 when none is checked; rows not yet created are skipped.
int CWaypointDlg::MarkedRow() const {
    for (int i = 0; i < kRows; ++i)
        if (m_rows[i] && m_rows[i]->IsChecked()) return i;
    return -1;
}

// Returns an empty string for an out-of-range row or one not yet created.
CString CWaypointDlg::RowText(int row) const {
    return row >= 0 && row < kRows && m_rows[row] ? m_rows[row]->GetText() : CString();
}

bool CWaypointDlg::IsRowShown(int row) const {
    return row >= 0 && row < kRows && m_rows[row] && m_rows[row]->IsVisible();
}

bool CWaypointDlg::IsRowMarked(int row) const {
    return row >= 0 && row < kRows && m_rows[row] && m_rows[row]->IsChecked();
}

void CWaypointDlg::Close() {
    // A modeless screen (the tool's) is left to its owner to destroy.
    m_closed = true;
    // The result is always IDCANCEL; the button's choice is kept in m_action.
    if (GetSafeHwnd() && m_modal) EndDialog(IDCANCEL);
}

// Hides and unchecks every row, then shows one row per waypoint up to kRows. With 7 waypoints only
// rows 0 to 4 appear. The row at m_selection is checked again last.
void CWaypointDlg::RefreshRows() {
    const int count = m_routeManager ? std::min(m_routeManager->GetWaypointCount(), kRows) : 0;
    for (int i = 0; i < kRows; ++i) {
        if (!m_rows[i]) continue;
        m_rows[i]->SetVisible(false);
        m_rows[i]->SetChecked(false);
    }
    for (int i = 0; i < count; ++i) {
        if (!m_rows[i]) continue;
        CString text;
        // Numbers are 1-based: waypoint 0 labelled X reads "(1) X".
        text.Format(u"(%d) %s", i + 1, m_routeManager->GetWaypointLabel(i).GetString());
        m_rows[i]->SetText(text);
        m_rows[i]->SetVisible(true);
    }
    if (m_selection >= 0 && m_selection < kRows && m_rows[m_selection]) m_rows[m_selection]->SetChecked(true);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

// Returns false without changing anything when there is no route manager or the lock stays busy
// for kLockWaitMs.
bool CWaypointDlg::Move(int from, bool up) {
    if (!m_routeManager) return false;
    // The route's workers read the waypoints: the order changes only under the route lock, and a
    // busy lock leaves it as it is.
    if (!m_locks.Lock(-1, kLockWaitMs)) return false;
    if (up)
        m_routeManager->MoveWaypointUp(from);
    else
        m_routeManager->MoveWaypointDown(from);
    m_locks.Unlock(-1);
    return true;
}

// Returns true after showing the notice when no row is marked; callers then return and the screen
// stays open.
bool CWaypointDlg::NoneMarked() {
    if (MarkedRow() >= 0) return false;
    NaviMessageBox::ShowMessage(kNoneMarked, NaviMessageBox::kNotice);
    return true;
}

// Chooses by the command's target name. Once kActionReordered is set, "현위치", "이전" and "위치보기" leave
// it in place, so closing after a reorder still reports the reorder; "삭제", "위치수정" and "경로탐색"
// overwrite it.
void CWaypointDlg::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    const int marked = MarkedRow();
    if (name == u"현위치") {
        if (m_action != kActionReordered) m_action = 4;
        Close();
    } else if (name == u"이전") {
        if (m_action != kActionReordered) m_action = 3;
        Close();
    } else if (name == u"경유지_위") {
        // The top row cannot move up. The selection follows the moved waypoint: moving row 2 up
        // selects row 1.
        if (marked >= 1 && Move(marked, true)) {
            m_action = kActionReordered;
            m_selection = marked - 1;
            RefreshRows();
        }
    } else if (name == u"경유지_아래") {
        const int count = m_routeManager ? m_routeManager->GetWaypointCount() : 0;
        // The last waypoint cannot move down. With 3 waypoints, row 1 moves to row 2, and row 2 is
        // refused.
        if (marked >= 0 && marked < count - 1 && Move(marked, false)) {
            m_action = kActionReordered;
            m_selection = marked + 1;
            RefreshRows();
        }
    } else if (name == u"위치보기") {
        if (NoneMarked()) return;
        m_selection = marked;
        if (m_action != kActionReordered) m_action = 11;
        Close();
    } else if (name == u"삭제") {
        if (NoneMarked()) return;
        m_selection = marked;
        m_action = 13;
        Close();
    } else if (name == u"위치수정") {
        // m_action is set before the check, so it is already 12 when the notice keeps the screen
        // open.
        m_action = 12;
        if (NoneMarked()) return;
        m_selection = marked;
        Close();
    } else if (name == u"경로탐색") {
        m_action = 15;
        Close();
    } else {
        // A row's name marks only that row and stores its text in m_selectedText; the screen stays
        // open and m_selection is left unchanged. Any other unknown name closes the screen.
        for (int i = 0; i < kRows; ++i) {
            if (name != kRowNames[i]) continue;
            for (NaviCheckButton* row : m_rows)
                if (row) row->SetChecked(false);
            if (m_rows[i]) {
                m_rows[i]->SetChecked(true);
                m_selectedText = m_rows[i]->GetText();
            }
            if (GetSafeHwnd()) Invalidate(FALSE);
            return;
        }
        Close();
    }
}

// Mode 0 builds a full-screen window with its own "현위치" button; other modes use a titled window.
// The rows are placed at y = 60 + 32·i (row 0 at 60, row 4 at 188). RefreshRows then fills them,
// and the window takes the panel's rect when that rect is not empty.
BOOL CWaypointDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_broker.CreatePanel(this);
    NaviPanel* root = m_broker.GetPanel();
    NaviRcBuilder* b = m_broker.GetRcBuilder();
    if (root && b) {
        if (m_mode == 0) {
            b->SetImageGroup(u"Window");
            root->AssignName(m_broker.GetPanelName());
            root->SetSize(b->GetScreenWidth(), b->GetScreenHeight());
            root->SetPos(0, 0);
            root->SetTransparent(false);
            root->LoadImages(b);
            root->AddChild(b->CreateButton(u"현위치", true, true, true, false, 197, 3, 41, 32, root));
        } else {
            b->CreateTitledWindow(root, m_broker.GetPanelName());
        }
        root->SetListener(this);
        b->SetImageGroup(u"RouteResult");
        root->AddChild(b->CreateFrameWnd(u"경유지관리_타이틀", true, true, 5, 0, 0, 0));
        root->AddChild(b->CreateFrameWnd(u"경유지목록", true, true, 14, 29, 0, 0));
        root->AddChild(b->CreateFrameWnd(u"경유지리스트바탕", true, true, 13, 51, 0, 0));
        root->AddChild(b->CreateCheckButton(u"경유지_위", true, true, true, 184, 62, 42, 60, false, false,
                                            root, false, nullptr));
        root->AddChild(b->CreateCheckButton(u"경유지_아래", true, true, true, 184, 145, 42, 63, false, false,
                                            root, false, nullptr));
        b->SetImageGroup(u"AddressSearch");
        b->SetCheckGroup(u"버튼2");
        BuildMessageButtons(b, root, root, kMessageRowHigh, u"위치보기", u"위치수정", nullptr, u"위치보기",
                            u"위치수정", nullptr);
        BuildMessageButtons(b, root, root, kMessageRowLow, u"삭제", u"경로탐색", nullptr, u"삭제",
                            u"경로탐색", nullptr);
        b->SetImageGroup(u"RouteResult");
        b->SetCheckGroup(u"경유지리스트_버튼");
        for (int i = 0; i < kRows; ++i) {
            m_rows[i] = b->CreateCheckButton(kRowNames[i], false, true, true, 21, 60 + 32 * i, 157, 25, true,
                                             true, root, false, nullptr);
            root->AddChild(m_rows[i]);
        }
        NaviLabel* order = b->CreateLabel(u"순서", 196, 126, 0, 14, RGB(0, 0, 0), 0, 0, 0xD9D9D9);
        order->SetText(u"순서");
        root->AddChild(order);
    }
    RefreshRows();
    const RECT rect = m_broker.GetPanelRect();
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    return TRUE;
}

// WM_CLOSE is swallowed, so the screen closes only through Close.
LRESULT CWaypointDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// No background erase: OnPaint covers the panel area from an off-screen copy.
BOOL CWaypointDlg::OnEraseBkgnd(CDC* /*dc*/) {
    return TRUE;
}

// Nothing is drawn when the panel rect is empty or the off-screen canvas cannot be created.
void CWaypointDlg::OnPaint() {
    CPaintDC dc(this);
    const RECT rect = m_broker.GetPanelRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    m_broker.Draw(&memory);
    canvas.Blit(&dc, &memory);
    canvas.Release(&memory);
}

// Repaints at once so the pressed state shows before the pen is lifted.
void CWaypointDlg::OnLButtonDown(UINT /*flags*/, CPoint point) {
    if (NaviPanel* panel = m_broker.GetPanel()) panel->DispatchPenDown(point.x, point.y);
    Invalidate(FALSE);
    UpdateWindow();
}

void CWaypointDlg::OnLButtonUp(UINT /*flags*/, CPoint point) {
    if (NaviPanel* panel = m_broker.GetPanel()) panel->DispatchPenUp(point.x, point.y);
    // The pen-up can reach ProcessEvent and close the screen, so the window is checked before
    // repainting.
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}
