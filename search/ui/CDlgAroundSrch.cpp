/*
 * Runs the nearby-facility dialog in two phases. In the search phase the skin panel's tabs and
 * radio groups set the search type, point type, category and shown category. "검색" then asks
 * m_engine for hits around m_curX/m_curY, fills m_list, sends one marker per hit plus one
 * highlighted marker through m_mediator, and shrinks the window to kResultRect. In the result
 * phase only "바로탐색", "위치보기" and "주변_이전" act: the first two copy the selected hit into m_result and
 * close with IDOK, and the last returns to the search phase. OnInitDialog replays m_prev, so
 * SetPrevResult must come before DoModal.
 */
#include "search/ui/CDlgAroundSrch.h"

#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/window/Afx.h"
#include "search/SearchFormat.h"
#include "search/ui/SearchStrings.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviLabel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The list's first placement is 150 x 107 pixels at (9, 32), left of the three result buttons at x
// = 162.
constexpr RECT kListRect{9, 32, 9 + 150, 32 + 107};

// Holds one skin button's name, image group, position, size and whether it starts visible.
// OnInitDialog creates the buttons in kButtons order and stores each in m_buttons at the same
// index, which ShowResultControls relies on.
struct ButtonPlace {
    const char16_t* name;
    const char16_t* group;
    int x, y, w, h;
    bool visible;
};
// "현위치" and "이전" in the search phase; the three result buttons beside the list.
constexpr ButtonPlace kButtons[5] = {
    {u"현위치", u"Window", 197, 3, 41, 32, true},
    {u"이전", u"Window", 154, 3, 41, 32, true},
    {u"바로탐색", u"NeighList", 162, 32, 67, 28, false},
    {u"위치보기", u"NeighList", 162, 72, 67, 28, false},
    {u"주변_이전", u"NeighList", 162, 112, 67, 28, false},
};

// Registers the visible 240 x 320 popup template under kTemplate. DoModal calls it before every
// run, so the template exists when NaviDialog::DoModal creates the window.
void RegisterTemplate() {
    DialogTemplateInfo info;
    info.rect = RECT{0, 0, 240, 320};
    info.style = WS_POPUP | WS_VISIBLE;
    AfxRegisterDialogTemplate(CDlgAroundSrch::kTemplate, info);
}

// Turns a fixed-size CP949 byte field of size bytes into a UTF-16 CString, with the field's length
// taken by tolvik::FieldLength.
CString FromCp949(const char* text, std::size_t size) {
    return CString(Cp949ToUtf16(std::string(text, tolvik::FieldLength(text, size))).c_str());
}

// Gives the width in pixels of text in the font currently selected into dc; the zeroed SIZE leaves
// 0 if the measurement fails.
int TextWidth(HDC dc, const std::u16string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
}

} // namespace

CDlgAroundSrch::CDlgAroundSrch(CWnd* parent) : NaviDialog(kTemplate, parent, parent) {}

CDlgAroundSrch::~CDlgAroundSrch() {
    DeletePanel();
}

INT_PTR CDlgAroundSrch::DoModal() {
    RegisterTemplate();
    return NaviDialog::DoModal();
}

// Copies the last result, except that a search type of 0 is reported as kind 1; any other value is
// reported as it stands.
void CDlgAroundSrch::GetTolvik(_AROUND_RESULT& out) const {
    out = m_result;
    out.kind = m_searchType == 0 ? 1 : m_searchType;
}

CString CDlgAroundSrch::GetCateName(int category) {
    static constexpr const char16_t* kNames[CNeighManage::kCategories] = {
        u"병원",   u"약국", u"LPG충전소",  u"주유소",       u"정비소",
        u"주차장", u"은행", u"호텔＆모텔", u"패스트푸드점", u"지하철역"};
    // Out-of-range values, including -1 for no category chosen, give an empty name.
    if (category < 0 || category >= CNeighManage::kCategories) return CString();
    return kNames[category];
}

CString CDlgAroundSrch::ModifyName(HDC dc, const CString& name) {
    const std::u16string text = name.GetString();
    // A name that already fits within kNameWidth is returned unchanged, without "..".
    if (TextWidth(dc, text) <= kNameWidth) return name;
    // The longest leading part (whole characters) that fits with its "..".
    std::u16string part;
    // Grows the prefix one character at a time and stops at the first one whose width with ".."
    // exceeds kNameWidth, so part ends as the longest prefix that fits. If even one character is
    // too wide, part stays empty and the result is just "..". The full length is never tried,
    // because the whole name is already known not to fit.
    for (std::size_t n = 1; n < text.size(); ++n) {
        if (TextWidth(dc, text.substr(0, n) + u"..") > kNameWidth) break;
        part = text.substr(0, n);
    }
    return CString((part + u"..").c_str());
}

void CDlgAroundSrch::Notice(int id) {
    NaviMessageBox::ShowMessage(SearchString(id), NaviMessageBox::kNotice);
}

// Builds the skin, a hidden caption label and the five buttons, then the owner-drawn report list,
// and replays the previous result last. RunPrevFunction has to come last because it sends to the
// panel and fills the list. Without a panel the label and buttons stay null, which
// ShowResultControls checks.
BOOL CDlgAroundSrch::OnInitDialog() {
    NaviDialog::OnInitDialog();
    InitSkin(this);
    if (NaviPanel* panel = GetPanel()) {
        m_caption = new NaviLabel();
        m_caption->SetName(u"주변보기종별");
        m_caption->SetPos(12, 4);
        m_caption->SetSize(140, 14);
        m_caption->SetTextColor(RGB(255, 255, 255));
        m_caption->SetBackColor(RGB(0x1E, 0x4E, 0x8C)); // the list's title bar
        m_caption->SetVisible(false);
        panel->AddChild(m_caption);
        NaviRcBuilder* builder = GetRcBuilder();
        for (int i = 0; i < 5; ++i) {
            const ButtonPlace& b = kButtons[i];
            auto* button = new NaviButton();
            button->SetName(b.name);
            button->SetSize(b.w, b.h);
            button->SetPos(b.x, b.y);
            button->SetVisible(b.visible);
            // The builder's image group is switched before each LoadImages call, so every button
            // takes its images from its own group.
            if (builder) builder->SetImageGroup(b.group);
            button->LoadImages(builder);
            button->SetListener(panel);
            panel->AddChild(button);
            m_buttons[i] = button;
        }
    }
    m_list.LoadImages(GetRcBuilder());
    m_list.Create(WS_CHILD | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                      LVS_OWNERDRAWFIXED,
                  kListRect, this, kListControl);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, u"방향", LVCFMT_LEFT, kDirectionColumn);
    m_list.InsertColumn(1, u"명칭", LVCFMT_LEFT, kNameColumn);
    m_list.InsertColumn(2, u"거리(Km)", LVCFMT_LEFT, kDistanceColumn);
    // The headings in a font small enough for "방향" over the icons' narrow column.
    m_headerFont.CreateFont(-kHeaderFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0,
                            u"NORMAL");
    // The font goes to the header only when LVM_GETHEADER returns one. m_headerFont is a member so
    // that it lives as long as the header uses it.
    if (HWND header = reinterpret_cast<HWND>(::SendMessageW(m_list.GetSafeHwnd(), LVM_GETHEADER, 0, 0)))
        ::SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(m_headerFont.GetSafeHandle()), TRUE);
    RunPrevFunction();
    return TRUE;
}

void CDlgAroundSrch::OnDestroy() {
    // Rows are cleared only while the list window exists, since the list is created partway
    // through OnInitDialog.
    if (m_list.GetSafeHwnd()) m_list.DeleteAllItems();
    NaviDialog::OnDestroy();
}

// Lets exactly one background erase through after ShowAroundFacility sets m_eraseNext, and counts
// it in m_erased. Every other erase returns TRUE without painting.
BOOL CDlgAroundSrch::OnEraseBkgnd(CDC* dc) {
    if (!m_eraseNext) return TRUE;
    m_eraseNext = false;
    ++m_erased;
    return NaviDialog::OnEraseBkgnd(dc);
}

// Any search type other than 2 becomes 1. Type 2 selects tab 1 on both the tab strip and the panel
// stack, and type 1 selects tab 0; a restored kind of 0, for example, becomes 1 and shows tab 0.
void CDlgAroundSrch::SetSearchType() {
    if (m_searchType != 2) m_searchType = 1;
    const int tab = m_searchType == 2 ? 1 : 0;
    SendToPanel(u"주변검색텝", kCmdSelect, tab);
    SendToPanel(u"주변검색패널들", kCmdSelect, tab);
}

// On the "AroundSearch" panel, type 0 defaults to 2; type 1 shows tab 1 and every other type shows
// tab 0. On any other panel, type 0 defaults to 4; types 1, 2 and 3 show tabs 2, 0 and 1, and any
// other type shows tab 3.
void CDlgAroundSrch::SetPointType() {
    int tab = 3;
    if (GetPanelName() == u"AroundSearch") {
        if (m_pointType == 0) m_pointType = 2;
        tab = m_pointType == 1 ? 1 : 0;
    } else {
        if (m_pointType == 0) m_pointType = 4;
        if (m_pointType == 1)
            tab = 2;
        else if (m_pointType == 2)
            tab = 0;
        else if (m_pointType == 3)
            tab = 1;
    }
    SendToPanel(u"텝_주변검색", kCmdSelect, tab);
}

// Checks the search category's button when a category is chosen. It then checks either the shown
// category's button or "없음", keeping m_noneToggle equal to what "없음" shows.
void CDlgAroundSrch::SetRadioButton() {
    if (m_category >= 0) SendToPanel(u"주변시설물검색_카테고리_그룹", kCmdSelect, m_category);
    if (m_viewCategory < 0) {
        SendToPanel(u"없음", kCmdSelect, 1);
        m_noneToggle = true;
    } else {
        SendToPanel(u"주변시설물보기_카테고리_그룹", kCmdSelect, m_viewCategory);
        SendToPanel(u"없음", kCmdSelect, 0);
        m_noneToggle = false;
    }
}

// Fails without calling the engine when the category has no data file; otherwise the engine
// searches around the current position using the storage folder.
bool CDlgAroundSrch::InitNeighManage(int category) {
    const char16_t* file = CNeighManage::CategoryFile(category);
    if (!file) return false;
    return m_engine.InitNeighManage(category, static_cast<long>(m_curX), static_cast<long>(m_curY),
                                    m_storage.GetString(), file);
}

// Builds a new marker for hit, or returns null for an index outside the engine's hits. A
// highlighted marker carries kHighlight in place of the hit's brand value.
AroundFacilityItem* CDlgAroundSrch::MakeItem(int hit, bool highlighted) const {
    if (hit < 0 || hit >= m_engine.GetCount()) return nullptr;
    const NeighHit& h = m_engine.Hits()[static_cast<std::size_t>(hit)];
    return new AroundFacilityItem(FromCp949(h.name, sizeof h.name), h.x, h.y,
                                  highlighted ? kHighlight : h.brand);
}

bool CDlgAroundSrch::ShowAroundFacility() {
    // Nothing changes when the engine fails or finds no hits. On success, m_eraseNext is set
    // before MoveWindow so the erase that follows the shrink is let through, and m_top records the
    // new top for the map callback.
    if (!InitNeighManage(m_category) || m_engine.GetCount() <= 0) return false;
    m_shown = true;
    m_eraseNext = true;
    AddAroundFacilityList();
    SendToPanel(u"주변검색패널들", kCmdSelect, 2);
    m_list.ShowWindow(SW_SHOW);
    MoveWindow(kResultRect.left, kResultRect.top, kResultRect.right - kResultRect.left,
               kResultRect.bottom - kResultRect.top);
    m_top = kResultRect.top;
    return true;
}

void CDlgAroundSrch::AddAroundFacilityList() {
    // m_filling stays true for the whole fill, so the LVN_ITEMCHANGED notifications raised by
    // InsertItem and SetItemState never reach OnItemchangedSrcharoundList.
    m_filling = true;
    m_list.DeleteAllItems();
    const int hits = m_engine.GetCount();
    // A marker is added for each hit and one more for the selected row, so the extra marker sits
    // at index hits. With 10 hits, markers 0 to 9 are the facilities and m_markers - 1 = 10 is the
    // one DisplayAroundFacilityList replaces with the highlight.
    m_markers = hits + 1;
    // A restored row past today's hits falls back to the first.
    if (m_selected < 0 || m_selected >= hits) m_selected = 0;
    CClientDC client(this);
    CFont font;
    font.CreateFont(-CAroundListCtrl::kRowFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0,
                    0, u"NORMAL");
    // The rows' font is selected into the client DC so that ModifyName measures names at the width
    // they are drawn; the old font is restored after the loop.
    CFont* old = client.SelectObject(&font);
    for (int i = 0; i < hits; ++i) {
        const NeighHit& h = m_engine.Hits()[static_cast<std::size_t>(i)];
        if (m_mediator) m_mediator->AddItem(MakeItem(i, false));
        // Overwritten for every hit, so after the loop it holds the last hit's level, which
        // DisplayAroundFacilityList passes to the map callback.
        m_farLevel = h.level;
        const CString name = ModifyName(client.GetSafeHdc(), FromCp949(h.name, sizeof h.name));
        // The shortened name must still fit the 20 bytes of a facility name.
        char stored[21] = {};
        tolvik::CopyField(Utf16ToCp949(std::u16string(name.GetString())), stored, sizeof stored);
        CString bearing, distance;
        bearing.Format(u"%d", h.bearing);
        // Shows the distance scaled by 0.001 with two decimals, so a value of 1234 shows as
        // "1.23Km".
        distance.Format(u"%.2fKm", h.distance * 0.001);
        m_list.InsertItem(i, bearing.GetString());
        m_list.SetItemText(i, 1, FromCp949(stored, sizeof stored).GetString());
        m_list.SetItemText(i, 2, distance.GetString());
    }
    client.SelectObject(old);
    // This selection raises LVN_ITEMCHANGED while m_filling is still set, so the highlight is left
    // to the caller's DisplayAroundFacilityList.
    m_list.SetItemState(m_selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(m_selected, FALSE);
    if (m_mediator) m_mediator->AddItem(MakeItem(m_selected, false));
    m_filling = false;
}

bool CDlgAroundSrch::DisplayAroundFacilityList() {
    // Fails for a selection outside the hits. Otherwise the extra marker at m_markers - 1 is
    // replaced by a highlighted copy of the selected hit, and the temporary item is deleted after
    // SetItem receives it by reference.
    if (m_selected < 0 || m_selected >= m_engine.GetCount()) return false;
    if (AroundFacilityItem* item = MakeItem(m_selected, true)) {
        if (m_mediator) m_mediator->SetItem(m_markers - 1, *item);
        delete item;
    }
    // Runs only when the last hit had a positive level. The height passed is from the dialog's top
    // to the screen's bottom: 320 - 166 = 154 while results show, and 320 after LeaveResults.
    if (m_farLevel > 0 && m_callback) m_callback(m_curX, m_curY, m_farLevel, kScreenHeight - m_top);
    return true;
}

bool CDlgAroundSrch::MoveMap() {
    // Takes the row from the list's own selection rather than m_selected; it is -1 when the list
    // window does not exist.
    const int row = m_list.GetSafeHwnd() ? m_list.GetSelected() : -1;
    if (row < 0 || row >= m_engine.GetCount()) return false;
    const NeighHit& h = m_engine.Hits()[static_cast<std::size_t>(row)];
    m_result.x = h.x;
    m_result.y = h.y;
    m_result.pointType = static_cast<std::uint8_t>(m_pointType);
    std::memset(m_result.name, 0, sizeof m_result.name);
    // The whole name field is zeroed and then exactly 20 bytes of the hit's name are copied in, so
    // any bytes past 20 stay zero.
    std::memcpy(m_result.name, h.name, 20);
    m_result.fromX = static_cast<std::int32_t>(m_curX);
    m_result.fromY = static_cast<std::int32_t>(m_curY);
    m_result.category = m_category;
    m_result.shownCategory = m_viewCategory;
    // A facility choice is always reported as kind 1 with map level 8. routeDirectly follows
    // m_directRouteChosen, which ProcessEvent sets before calling this.
    m_result.kind = 1;
    m_result.mapLevel = 8;
    m_result.routeDirectly = m_directRouteChosen ? 1 : 0;
    m_result.row = row;
    return true;
}

// Buttons 0 and 1 belong to the search phase and buttons 2 to 4 to the results. The caption shows
// the category name only while results show, and null entries are skipped.
void CDlgAroundSrch::ShowResultControls(bool results) {
    if (m_buttons[0]) m_buttons[0]->SetVisible(!results);
    if (m_buttons[1]) m_buttons[1]->SetVisible(!results);
    for (int i = 2; i < 5; ++i)
        if (m_buttons[i]) m_buttons[i]->SetVisible(results);
    if (m_caption) {
        m_caption->SetText(results ? m_cateName : CString());
        m_caption->SetVisible(results);
    }
    if (GetSafeHwnd()) Invalidate(FALSE);
}

bool CDlgAroundSrch::RunPrevFunction() {
    // The record is copied into the dialog's state and pushed to the panel before anything else is
    // decided, so the tabs and radio buttons match the record even when no search is rerun.
    m_searchType = m_prev.kind;
    m_category = m_prev.category;
    m_viewCategory = m_prev.shownCategory;
    m_pointType = m_prev.pointType;
    SetSearchType();
    SetPointType();
    SetRadioButton();
    // Results are restored only for a search record (kind 1) that has both a category and a row; a
    // view record stops here.
    if (m_prev.kind != 1 || m_prev.category < 0 || m_prev.row < 0) return false;
    m_selected = m_prev.row;
    // m_result starts as the record, so closing without a new choice returns it unchanged.
    m_result = m_prev;
    m_cateName = GetCateName(m_category);
    ShowResultControls(true);
    // The restored search starts a fresh marker list, as a new one does.
    if (m_mediator) m_mediator->SetState(1);
    // A failed rerun tells the view the markers are gone, shows the notice and returns to the
    // search phase, undoing the ShowResultControls(true) above.
    if (!ShowAroundFacility()) {
        NothingFound();
        ShowResultControls(false);
        return false;
    }
    DisplayAroundFacilityList();
    return true;
}

void CDlgAroundSrch::NothingFound() {
    // The marker list begun for the search stays empty: the view is told the markers are gone,
    // never left showing none (it places the car for markers while they show).
    if (m_mediator) m_mediator->SetState(2);
    Notice(kStrNoFacilityNear);
}

void CDlgAroundSrch::LeaveResults() {
    // Row 0 is highlighted after the mediator's state changes. The list is then emptied and
    // hidden, and the dialog goes back to the full 240 x 320 screen with m_top 0, so later
    // callbacks get the whole screen height.
    m_selected = 0;
    if (m_mediator) m_mediator->SetState(2);
    DisplayAroundFacilityList();
    ShowResultControls(false);
    m_list.DeleteAllItems();
    m_list.ShowWindow(SW_HIDE);
    MoveWindow(0, 0, 240, 320);
    m_top = 0;
    SendToPanel(u"주변검색패널들", kCmdSelect, 0);
    m_shown = false;
}

bool CDlgAroundSrch::DirectRouteRefused() {
    // Refuses only when the caller did not allow direct routing and the point type is neither 2
    // nor 4; a refusal shows the notice and returns true.
    if (m_directRouteAllowed || m_pointType == 2 || m_pointType == 4) return false;
    Notice(kStrSetDestinationFirst);
    return true;
}

void CDlgAroundSrch::OnItemchangedSrcharoundList(int row) {
    // Ignored while AddAroundFacilityList fills the list, and for notifications that carry no row.
    if (m_filling || row < 0) return;
    m_selected = row;
    DisplayAroundFacilityList();
}

BOOL CDlgAroundSrch::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Every notification from the list is answered here with result 0. Only a row changing into
    // the selected state is passed on, so deselection and focus changes do nothing.
    if (header && header->idFrom == kListControl) {
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
                OnItemchangedSrcharoundList(change->iItem);
        }
        *result = 0;
        return TRUE;
    }
    return NaviDialog::OnNotify(wParam, lParam, result);
}

void CDlgAroundSrch::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    // Taking a facility and leaving the results act at any time.
    if (name == u"바로탐색") {
        if (DirectRouteRefused()) return;
        // Both result buttons tell the view the markers are gone (state 2) and highlight the
        // selection before closing.
        if (m_mediator) m_mediator->SetState(2);
        DisplayAroundFacilityList();
        // Set before MoveMap copies it into m_result, and cleared again when no row is selected so
        // that a later "위치보기" does not report direct routing.
        m_directRouteChosen = true;
        if (MoveMap()) {
            EndDialog(IDOK);
        } else {
            m_directRouteChosen = false;
            Notice(kStrNoSelection);
        }
        return;
    }
    if (name == u"위치보기") {
        if (m_mediator) m_mediator->SetState(2);
        DisplayAroundFacilityList();
        if (MoveMap())
            EndDialog(IDOK);
        else
            Notice(kStrNoSelection);
        return;
    }
    if (name == u"주변_이전") {
        LeaveResults();
        return;
    }
    // The search panel's controls do nothing while results are shown.
    if (m_shown) return;
    if (name == u"현위치") {
        m_currentPos = true;
        EndDialog(IDCANCEL);
    } else if (name == u"이전") {
        EndDialog(IDCANCEL);
    } else if (name == u"주변시설물검색_카테고리_그룹") {
        if (cmd.param1 >= 0 && cmd.param1 < CNeighManage::kCategories) {
            m_category = cmd.param1;
            m_cateName = GetCateName(m_category);
        }
    } else if (name == u"주변시설물보기_카테고리_그룹") {
        if (cmd.param1 >= 0 && cmd.param1 < CNeighManage::kCategories) {
            m_viewCategory = cmd.param1;
            SendToPanel(u"없음", kCmdSelect, 0);
            m_noneToggle = false;
        }
    } else if (name == u"검색") {
        // A search needs a category. The result fields are recorded first, state 1 opens the
        // marker list before ShowAroundFacility adds to it, and m_selected = -1 makes the fill
        // start on row 0.
        if (m_category < 0) {
            Notice(kStrChooseCategory);
            return;
        }
        m_result.category = m_category;
        m_result.shownCategory = m_viewCategory;
        m_result.kind = 1;
        if (m_mediator) m_mediator->SetState(1);
        m_selected = -1;
        if (ShowAroundFacility()) {
            ShowResultControls(true);
            DisplayAroundFacilityList();
        } else {
            NothingFound();
        }
    } else if (name == u"적용") {
        m_searchType = 2;
        m_result.kind = 2;
        if (m_noneToggle) m_viewCategory = -1;
        m_result.pointType = static_cast<std::uint8_t>(m_pointType);
        m_result.category = m_category;
        m_result.shownCategory = m_viewCategory;
        EndDialog(IDOK);
    } else if (name == u"없음") {
        if (!m_noneToggle)
            m_noneToggle = true;
        else
            SendToPanel(u"없음", kCmdSelect, 1);
        if (m_noneToggle && m_viewCategory >= 0) {
            SendToPanel(u"주변시설물보기_카테고리_그룹", kCmdUncheck, m_viewCategory);
            m_viewCategory = -1;
        }
    } else if (name == u"주변검색텝") {
        if (cmd.text == u"텝_검색")
            m_searchType = 1;
        else if (cmd.text == u"텝_보기")
            m_searchType = 2;
        SendToPanel(u"주변검색패널들", kCmdSelect, m_searchType == 2 ? 1 : 0);
    } else if (name == u"텝_주변검색") {
        if (cmd.text == u"텝_출발지")
            m_pointType = 1;
        else if (cmd.text == u"텝_목적지")
            m_pointType = 2;
        else if (cmd.text == u"텝_경유지")
            m_pointType = 3;
        else if (cmd.text == u"텝_이동")
            m_pointType = 4;
    }
}
