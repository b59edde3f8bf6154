/*
 * A modal dialog with two screens: one asks for the name a route is saved under, the other lists
 * the saved route files (*.vkp) of the route folder to view, search in reverse or delete, and
 * chooses which of two storage locations holds the saved data. ProcessEvent takes the panel's
 * commands, records the chosen action, selected file, reverse flag or entered name in members, and
 * closes the dialog. Every message box goes through Ask (or the same state dance), which marks a
 * child window up so the activation after the box skips full-screen set-up. A location change is
 * only recorded on a tap and written by StoreLocation, which runs the move callback when the
 * location really changes and then re-points the folder and refills the list. The edit box and
 * list box are native controls from a registered template, subclassed once and shown, hidden or
 * moved by each screen's builder.
 */
#include "app/routes/RouteSaveDlg.h"

#include "base/InputPanel.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/files/Files.h"
#include "platform/window/Shell.h"
#include "platform/window/Window.h"
#include "route/SavedRouteName.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviFrameWnd.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviItemList.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviRadioButton.h"
#include "skinui/controls/NaviRadioGroup.h"
#include "skinui/controls/NaviTabCtrl.h"
#include "skinui/screens/NaviScreenCatalogue.h"

namespace {

// kPages names the item list holding the two pages that ShowPage selects; kLocationGroup names the
// radio group whose taps ProcessEvent records as the chosen location.
constexpr const char16_t* kPages = u"저장정보관리패널들";
constexpr const char16_t* kLocationGroup = u"정보저장위치그룹";
constexpr COLORREF kLabelColour = RGB(0, 0, 0);

constexpr const char16_t* kEnterName = u"저장할 명칭을 입력하여 주십시요.";
constexpr const char16_t* kBadName = u"저장할 수 없는 이름입니다.";
constexpr const char16_t* kAskDelete = u"'%s' 을(를) 삭제하시겠습니까?"; // 10009
constexpr const char16_t* kCannotDelete =
    u"'%s' 을(를) 삭제할 수 없습니다. 다른 응용프로그램이 사용하고 있거나 "
    u"파일이 손상되었습니다.";                                       // 10003
constexpr const char16_t* kDeleted = u"'%s' 을(를) 삭제하였습니다."; // 10002
constexpr const char16_t* kAskStore = u"설정사항을 저장하시겠습니까?";
constexpr const char16_t* kApplied = u"변경사항을 적용하였습니다.\n환경설정을 계속하시겠습니까?";

struct Explanation {
    const char16_t* button;
    const char16_t* text;
};
// Each entry pairs a button that BuildSavedScreen creates on the location page with the notice
// ProcessEvent shows when that button is tapped.
constexpr Explanation kExplanations[] = {
    {u"등록지점", u"관심 지점을 등록하면 생성되는 정보입니다.\n\n파일명 : Position, *.pos"},
    {u"안전운행",
     u"안전운행구간을 등록하거나 삭제할 때 생성되는 정보입니다.\n\n파일명 : GuidePoint, DGuidePoint"},
    {u"환경설정", u"디스플레이, 탐색, 안전운행, 시스템 등의 설정 정보입니다.\n\n파일명 : config.bin"},
    {u"저장경로", u"탐색된 경로를 저장하면 생성되는 정보입니다.\n\n파일명 : *.vkp"},
    {u"관심종목", u"주식 정보에서 관심 종목을 등록하면 생성되는 정보입니다.\n\n파일명 : stock.bin"},
    {u"관심도로", u"교통정보 서비스에서 관심 도로를 등록하면 생성되는 정보입니다.\n\n파일명 : itraffic.bin"},
};

// Builds the 240x320 popup with an edit box and a list box under the dialog's ids and registers it
// under kTemplate; DoModal calls it before each run. The list box has no WS_VISIBLE: each screen
// builder decides whether it shows.
void RegisterTemplate() {
    DialogTemplateInfo info;
    info.rect = RECT{0, 0, 240, 320};
    info.style = WS_POPUP | WS_VISIBLE;
    DialogItem edit;
    edit.id = CRouteSaveDlg::kEditId;
    edit.className = WC_EDIT;
    edit.rect = RECT{35, 81, 211, 102};
    edit.style = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    DialogItem list;
    list.id = CRouteSaveDlg::kListId;
    list.className = WC_LISTBOX;
    list.rect = RECT{11, 47, 229, 234};
    list.style = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    info.items = {edit, list};
    AfxRegisterDialogTemplate(CRouteSaveDlg::kTemplate, info);
}

// The format must hold exactly one %s, which receives the name.
CString Formatted(const char16_t* format, const CString& name) {
    CString text;
    text.Format(format, name.GetString());
    return text;
}

} // namespace

// m_delete defaults to deleting the file with DeleteFileW, counting a non-zero return as success;
// DeleteSelected removes files only through it.
CRouteSaveDlg::CRouteSaveDlg(CWnd* parent)
    : NaviDialog(kTemplate, parent, parent),
      m_delete([](const CString& path) { return DeleteFileW(path.GetString()) != 0; }) {}

CRouteSaveDlg::~CRouteSaveDlg() {
    DeletePanel();
}

// A trailing backslash is added when missing so that m_routeFolder plus a file name is a full
// path, e.g. "\Routes" becomes "\Routes\"; an empty folder stays empty.
void CRouteSaveDlg::SetRouteFolder(const CString& folder) {
    m_routeFolder = folder;
    if (!m_routeFolder.IsEmpty() && m_routeFolder[m_routeFolder.GetLength() - 1] != u'\\')
        m_routeFolder += u"\\";
}

bool CRouteSaveDlg::IsValidRouteName(const CString& name) {
    return IsValidSavedRouteName(name);
}

// Returns the list box's entries in display order; empty before the box exists.
std::vector<CString> CRouteSaveDlg::ListedRoutes() const {
    std::vector<CString> out;
    if (!m_list.GetSafeHwnd()) return out;
    for (int i = 0; i < m_list.GetCount(); ++i) {
        CString text;
        m_list.GetText(i, text);
        out.push_back(text);
    }
    return out;
}

INT_PTR CRouteSaveDlg::DoModal() {
    RegisterTemplate();
    return NaviDialog::DoModal();
}

// The previous state is put back only if it is still ChildUp after the box, so a state changed
// meanwhile, such as closing, is kept.
int CRouteSaveDlg::Ask(const CString& text, int type) {
    const int before = GetActivationState();
    // No full-screen set-up on the activation that follows the box.
    if (before != kActivationClosing) SetActivationState(kActivationChildUp);
    const int answer = NaviMessageBox::ShowMessage(text, type);
    if (GetActivationState() == kActivationChildUp) SetActivationState(before);
    return answer;
}

// With a window, OnCancel ends the modal run; without one, only the closing state is set.
void CRouteSaveDlg::Close() {
    if (GetSafeHwnd())
        OnCancel();
    else
        SetActivationState(kActivationClosing);
}

// On the save screen every command closes except a refused name; on the saved-data screen
// unmatched commands fall through to Close at the end.
void CRouteSaveDlg::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    if (IsSaveScreen()) {
        if (name == u"저장") {
            m_action = kActionSave;
            // Without the edit box, m_routeName keeps whatever it held before.
            if (m_edit.GetSafeHwnd()) m_edit.GetWindowText(m_routeName);
            // Blanks alone show as no name.
            if (IsBlankSavedRouteName(m_routeName)) {
                Ask(kEnterName, NaviMessageBox::kNotice);
                return;
            }
            // The name becomes a file name in the route folder: nothing that leaves the folder,
            // names a device or matches other files.
            if (!IsValidRouteName(m_routeName)) {
                Ask(kBadName, NaviMessageBox::kNotice);
                return;
            }
            // Only a name that passes both checks closes the dialog; a refused name leaves it open
            // with m_action already set to save.
            Close();
        } else if (name == u"현위치") {
            m_action = kActionCurrentPos;
            Close();
        } else if (name == u"이전") {
            m_action = kActionBack;
            Close();
        } else {
            Close();
        }
        return;
    }
    if (name == u"삭제") {
        DeleteSelected();
        return;
    }
    // Both commands need a selected, non-empty list entry; the reverse search differs only in
    // setting m_reverse.
    if (name == u"보기" || name == u"역방향탐색") {
        if (!TakeSelection()) return;
        m_action = kActionOpen;
        if (name == u"역방향탐색") m_reverse = 1;
        Close();
        return;
    }
    for (const Explanation& e : kExplanations)
        if (name == e.button) {
            Ask(e.text, NaviMessageBox::kNotice);
            return;
        }
    // Nothing is stored when no location tap is pending; the question is still asked.
    if (name == u"Apply") {
        // A move that fails has said why: the screen closes, nothing is said applied.
        if (m_locationChanged && !StoreLocation()) {
            m_action = kActionBack;
            Close();
            return;
        }
        // A yes keeps the dialog open and sets it active rather than restoring the earlier state;
        // any other answer closes it.
        SetActivationState(kActivationChildUp);
        const int answer = NaviMessageBox::ShowMessage(kApplied, NaviMessageBox::kQuestion);
        if (answer == NaviMessageBox::kYes) {
            SetActivationState(kActivationActive);
            return;
        }
        Close();
        return;
    }
    // cmd.text names the tab; any other text changes nothing.
    if (name == u"저장정보관리텝") {
        if (cmd.text == u"tab_경로관리")
            ShowPage(0);
        else if (cmd.text == u"tab_저장위치")
            ShowPage(1);
        return;
    }
    // A tap only records param1 as the pending location; it is written by Apply or by OfferToStore
    // when leaving.
    if (name == kLocationGroup && cmd.id == kCmdTapped) {
        m_locationChanged = 1;
        m_chosenLocation = cmd.param1;
        return;
    }
    // Leaving by either command first offers to store a pending location change.
    if (name == u"현위치") {
        m_action = kActionCurrentPos;
        OfferToStore();
    } else if (name == u"이전") {
        m_action = kActionBack;
        OfferToStore();
    }
    Close();
}

// False without the list box, with no selection, or on an empty entry; m_selectedFile changes only
// on success.
bool CRouteSaveDlg::TakeSelection() {
    if (!m_list.GetSafeHwnd()) return false;
    const int index = m_list.GetCurSel();
    if (index < 0) return false;
    CString text;
    m_list.GetText(index, text);
    if (text.IsEmpty()) return false;
    m_selectedFile = text;
    return true;
}

void CRouteSaveDlg::DeleteSelected() {
    if (!TakeSelection()) return;
    // The entry leaves the list only after the file was deleted; a declined question or failed
    // deletion leaves list and count unchanged, and the count never goes below zero.
    const int index = m_list.GetCurSel();
    if (Ask(Formatted(kAskDelete, m_selectedFile), NaviMessageBox::kQuestion) != NaviMessageBox::kYes) return;
    if (!m_delete || !m_delete(m_routeFolder + m_selectedFile)) {
        Ask(Formatted(kCannotDelete, m_selectedFile), NaviMessageBox::kNotice);
        return;
    }
    m_list.DeleteString(static_cast<UINT>(index));
    if (m_fileCount > 0) --m_fileCount;
    Ask(Formatted(kDeleted, m_selectedFile), NaviMessageBox::kNotice);
}

// A move happens only when exactly one of the old and chosen values is zero: 0 to 1 moves, 1 to 2
// does not, and 1 to 1 does not.
bool CRouteSaveDlg::StoreLocation() {
    CNaviConfig* config = CNaviConfig::GetInstance();
    const int before = config->GetValue(SettingId::CurrentStorage);
    const bool moving = (before != 0) != (m_chosenLocation != 0);
    config->SetValue(SettingId::CurrentStorage, m_chosenLocation);
    m_locationChanged = 0;
    // A new location's settings file is written by the move of the saved data, as its last step:
    // written now it would name a folder the files are not in yet.
    if (!moving) config->SaveSettings(m_chosenLocation == 0 ? 0 : 1);
    // When moving without a move callback, the setting is changed and true returned with no
    // settings file written here.
    if (!moving || !m_move) return true;
    // The move's notice is a box over the screen, as Ask's.
    const int state = GetActivationState();
    if (state != kActivationClosing) SetActivationState(kActivationChildUp);
    // The callback gets the old location and an empty text; a false result leaves the setting
    // already changed to the chosen value.
    const bool moved = m_move(before, CString());
    if (GetActivationState() == kActivationChildUp) SetActivationState(state);
    if (!moved) return false;
    // The saved routes are in the new folder now.
    SetRouteFolder(config->GetItemPath(u"현재저장위치", -1));
    FillList();
    return true;
}

// Any answer but yes leaves m_locationChanged set, so a later Apply or exit offers the same change
// again.
void CRouteSaveDlg::OfferToStore() {
    if (!m_locationChanged) return;
    if (Ask(kAskStore, NaviMessageBox::kQuestion) == NaviMessageBox::kYes) StoreLocation();
}

// The list box is a native window over the panel, so it is hidden by hand on every page but the
// first.
void CRouteSaveDlg::ShowPage(int page) {
    m_page = page;
    SendToPanel(kPages, kCmdSelect, page);
    if (m_list.GetSafeHwnd()) m_list.ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

// The count is reset even when the list box is missing; a failed search leaves the list empty.
void CRouteSaveDlg::FillList() {
    m_fileCount = 0;
    if (!m_list.GetSafeHwnd()) return;
    m_list.ResetContent();
    WIN32_FIND_DATAW data{};
    const CString pattern = m_routeFolder + u"*.vkp";
    const HANDLE find = FindFirstFileW(pattern.GetString(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // An empty file is no route (a save cut short before its route took the name).
        if (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) continue;
        m_list.AddString(data.cFileName);
        ++m_fileCount;
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The list is hidden and the edit box put back at the template's place, 35,81 with size 176x21,
// showing the current name.
void CRouteSaveDlg::BuildSaveScreen() {
    NaviPanel* root = GetPanel();
    NaviRcBuilder* b = GetRcBuilder();
    if (!root || !b) return;
    b->CreateTitledWindow(root, GetPanelName());
    b->SetImageGroup(u"RouteResult");
    root->AddChild(b->CreateFrameWnd(u"경로저장_타이틀", true, true, 4, 0, 0, 0));
    root->AddChild(b->CreateFrameWnd(u"경로저장_회색배경", true, true, 25, 74, 0, 0));
    root->AddChild(b->CreateFrameWnd(u"세모", true, true, 17, 51, 0, 0));
    NaviLabel* title = b->CreateLabel(u"경로명입력", 17, 32, 0, 14, kLabelColour, 0, 0, RGB(255, 255, 255));
    title->SetText(u"경로명입력");
    root->AddChild(title);
    NaviLabel* hint =
        b->CreateLabel(u"이름을 입력하세요.", 29, 49, 0, 14, kLabelColour, 0, 0, RGB(255, 255, 255));
    hint->SetText(u"이름을 입력하세요.");
    root->AddChild(hint);
    root->AddChild(
        b->CreateCheckButton(u"저장", true, true, true, 70, 123, 96, 27, false, false, root, false, nullptr));
    if (m_list.GetSafeHwnd()) m_list.ShowWindow(SW_HIDE);
    if (m_edit.GetSafeHwnd()) {
        m_edit.MoveWindow(35, 81, 176, 21);
        m_edit.SetWindowText(m_routeName);
        m_edit.ShowWindow(SW_SHOW);
    }
}

void CRouteSaveDlg::BuildSavedScreen() {
    NaviPanel* root = GetPanel();
    NaviRcBuilder* b = GetRcBuilder();
    if (!root || !b) return;
    b->CreateTitledWindow(root, GetPanelName());
    b->SetImageGroup(u"RouteResult");
    NaviItemList* pages = b->CreateItemList(kPages);
    // The item list leaves the builder on the group "NULL": the title is the screen's own image.
    b->SetImageGroup(u"RouteResult");
    root->AddChild(b->CreateFrameWnd(u"저장정보관리", true, true, 4, 0, 0, 0));
    NaviPanel* routes = b->CreatePanel(u"저장경로");
    NaviPanel* location = b->CreatePanel(u"정보저장위치");
    for (NaviPanel* p : {routes, location}) {
        p->SetTransparent(true);
        p->SetListener(root);
    }
    b->SetImageGroup(u"RouteResult");
    routes->AddChild(
        b->CreateCheckButton(u"보기", true, true, true, 15, 255, 61, 27, false, false, root, false, nullptr));
    routes->AddChild(
        b->CreateCheckButton(u"삭제", true, true, true, 82, 255, 61, 27, false, false, root, false, nullptr));
    routes->AddChild(b->CreateCheckButton(u"역방향탐색", true, true, true, 149, 255, 76, 27, false, false,
                                          root, false, nullptr));

    CNaviConfig* config = CNaviConfig::GetInstance();
    b->SetImageGroup(u"Configure");
    NaviLabel* heading =
        b->CreateLabel(u"정보저장위치", 20, 52, 0, 14, kLabelColour, 0, 0, RGB(255, 255, 255));
    heading->SetText(u"정보저장위치");
    location->AddChild(heading);
    location->AddChild(b->CreateFrameWnd(u"Background", true, false, 12, 70, 216, 64));
    NaviRadioGroup* group = b->CreateRadioGroup(kLocationGroup);
    group->SetListener(root);
    const CString memory = Formatted(u"PDA(%s)", config->GetItemPath(u"PDA", 0));
    const CString card = Formatted(u"저장장치(%s)", config->GetItemPath(u"저장장치", 1));
    NaviRadioButton* first = b->CreateRadioButton(memory, 0, 20, 80, true);
    NaviRadioButton* second = b->CreateRadioButton(card, 0, 20, 106, true);
    // The paths are written inside the grey box (12..228).
    for (NaviRadioButton* radio : {first, second}) radio->SetTextRight(12 + 216 - 4);
    group->AddButton(first);
    group->AddButton(second);
    location->AddChild(group);
    location->AddChild(b->CreateFrameWnd(u"Background", true, false, 12, 140, 216, 110));
    NaviLabel* about =
        b->CreateLabel(u"관련정보 설명보기", 20, 143, 0, 14, kLabelColour, 0, 0, RGB(255, 255, 255));
    about->SetText(u"관련정보 설명보기");
    location->AddChild(about);
    b->SetImageGroup(u"AddressSearch");
    b->SetCheckGroup(u"버튼1");
    struct Spot {
        const char16_t* name;
        int x, y;
    };
    // Two columns at x 18 and 125, three rows 30 pixels apart, each button named after its
    // kExplanations entry.
    for (const Spot& s :
         {Spot{u"등록지점", 18, 159}, Spot{u"안전운행", 125, 159}, Spot{u"환경설정", 18, 189},
          Spot{u"저장경로", 125, 189}, Spot{u"관심종목", 18, 219}, Spot{u"관심도로", 125, 219}})
        location->AddChild(b->CreateCheckButton(s.name, true, true, true, s.x, s.y, 96, 27, true, true, root,
                                                false, s.name));
    b->SetImageGroup(u"Configure");
    location->AddChild(b->CreateButton(u"Apply", true, true, true, false, 71, 256, 97, 27, root));
    pages->AddItem(routes);
    pages->AddItem(location);
    root->AddChild(pages);
    NaviTabCtrl* tabs = BuildSavedDataTabs(b);
    tabs->SetListener(root);
    tabs->SetPressFeedback(true);
    root->AddChild(tabs);

    // The list takes the template's rectangle, 11..229 by 47..234, i.e. 218x187.
    if (m_edit.GetSafeHwnd()) m_edit.ShowWindow(SW_HIDE);
    if (m_list.GetSafeHwnd()) m_list.MoveWindow(11, 47, 218, 187);
    FillList();
    // The file chosen before is selected again by name, so a reopened screen keeps the selection.
    if (!m_selectedFile.IsEmpty() && m_list.GetSafeHwnd()) {
        const std::vector<CString> listed = ListedRoutes();
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (listed[i] == m_selectedFile) m_list.SetCurSel(static_cast<int>(i));
    }
    // The group and m_chosenLocation start from the stored setting, so Apply without a tap stores
    // nothing.
    const int storage = config->GetValue(SettingId::CurrentStorage);
    SendToPanel(kLocationGroup, kCmdSelect, storage);
    m_chosenLocation = storage;
    // Reopens on the page shown last.
    ShowPage(m_page);
}

BOOL CRouteSaveDlg::OnInitDialog() {
    NaviDialog::OnInitDialog();
    // The controls are subclassed before either screen is built, since both builders show, hide or
    // move them.
    m_edit.SubclassDlgItem(kEditId, this);
    m_list.SubclassDlgItem(kListId, this);
    CreatePanel(this);
    if (GetPanel()) GetPanel()->SetListener(this);
    if (IsSaveScreen())
        BuildSaveScreen();
    else
        BuildSavedScreen();
    HideTaskbar();
    const RECT rect = GetPanelRect();
    // The window takes the panel's rectangle only when it has a positive width and height.
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    return TRUE;
}

BOOL CRouteSaveDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEditId) {
        // The input panel rises when the edit box takes focus and is forced down when it loses it;
        // the command still reaches NaviDialog.
        if (HIWORD(wParam) == EN_SETFOCUS) SHSipPreference(GetSafeHwnd(), SIP_UP);
        if (HIWORD(wParam) == EN_KILLFOCUS) SHSipPreference(GetSafeHwnd(), SIP_FORCEDOWN);
    }
    return NaviDialog::OnCommand(wParam, lParam);
}

// Returning TRUE marks the background erased, so nothing is painted beneath the panel.
BOOL CRouteSaveDlg::OnEraseBkgnd(CDC* /*dc*/) {
    return TRUE;
}

void CRouteSaveDlg::OnLButtonDown(UINT flags, CPoint point) {
    // Taking focus on a tap takes it from the edit box, whose focus loss lowers the input panel
    // through OnCommand.
    SetFocus();
    NaviDialog::OnLButtonDown(flags, point);
}

void CRouteSaveDlg::OnPaint() {
    NaviDialog::OnPaint();
}
