/*
 * Runs the address search. The user walks down as many as four levels of areas in a list box
 * (m_depth 0 to 3), and m_index and m_names hold the chosen area and its name at each level. When
 * the engine's node type says so, the dialog switches to parcel input (m_depth 4, m_mode 1). Panel
 * commands arrive in ProcessEvent and list notifications in OnCommand; both drive Next, Prev and
 * the parcel search. FillResult writes the outcome into m_result, which GetTolvik hands out after
 * the dialog closes. When a typed parcel doesn't exist, CDlgNearLot offers up to two nearby
 * parcels from the same engine.
 */
#include "search/ui/CDlgAddrSrch.h"

#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/window/Afx.h"
#include "search/SearchFormat.h"
#include "search/ui/NaviFlowString.h"
#include "search/ui/SearchStrings.h"
#include "skinui/NaviPanel.h"
#include "skinui/controls/NaviControlIds.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kSkinTimerPeriod = 200;
constexpr RECT kListRect{11, 67, 11 + 218, 67 + 140};
constexpr RECT kLotRect{11, 67, 11 + 218, 67 + 20};
// Map level for each area depth, indexed by the clamped level in FillResult; a parcel result uses
// 8 instead.
constexpr int kMapScale[4] = {3, 5, 6, 8};

// Registers a popup template of the given size under id. Each DoModal registers its own template
// just before the base DoModal creates the window.
void RegisterTemplate(UINT id, RECT rect) {
    DialogTemplateInfo info;
    info.rect = rect;
    info.style = WS_POPUP | WS_VISIBLE;
    AfxRegisterDialogTemplate(id, info);
}

// Decodes a fixed-size CP949 field, keeping only the length FieldLength finds within size bytes.
CString FromCp949(const char* text, std::size_t size) {
    return CString(Cp949ToUtf16(std::string(text, tolvik::FieldLength(text, size))).c_str());
}

} // namespace

// ---- CDlgNearLot ----

CDlgNearLot::CDlgNearLot(CWnd* parent) : NaviDialog(kTemplate, parent, parent) {}

CDlgNearLot::~CDlgNearLot() {
    DeletePanel();
}

INT_PTR CDlgNearLot::DoModal() {
    RegisterTemplate(kTemplate, RECT{2, 88, 2 + 237, 88 + 152});
    return NaviDialog::DoModal();
}

BOOL CDlgNearLot::OnInitDialog() {
    NaviDialog::OnInitDialog();
    InitSkin(this);
    MoveWindow(2, 88, 237, 152);
    // Without an engine there is nothing to choose from, so the dialog ends as cancelled with an
    // index of -1.
    if (!m_engine) {
        m_index = -1;
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // At most two parcels are shown, as the panel group's rows 0 and 1.
    const int count = std::min(m_engine->GetNearLotCount(), 2);
    for (int i = 0; i < count; ++i) {
        const std::string text = CSrchAddr::LotText(m_engine->GetNearLot(i)) + "\xB9\xF8\xC1\xF6"; // "번지"
        SendToPanel(u"인접지번선택 그룹", kCmdRenameRow, i, CString(Cp949ToUtf16(text).c_str()));
    }
    // Row 0 starts selected, matching m_index = 0 below, so pressing 확 인 without touching a row
    // takes the first parcel.
    SendToPanel(u"인접지번선택 그룹", kCmdSelect, 0, CString());
    SendToPanel(u"인접지번설명", kCmdSetLabelText, -1, SearchString(kStrChooseNearLot));
    m_index = 0;
    return TRUE;
}

void CDlgNearLot::ProcessEvent(NaviCommand& cmd) {
    if (cmd.target == u"확 인") {
        EndDialog(IDOK);
    } else if (cmd.target == u"취 소") {
        m_index = -1;
        EndDialog(IDCANCEL);
    } else if (cmd.target == u"인접지번선택 그룹") {
        // A row index outside the parcels shown is ignored, and the previous choice stays.
        if (cmd.param1 >= 0 && cmd.param1 < std::min(m_engine ? m_engine->GetNearLotCount() : 0, 2))
            m_index = cmd.param1;
    }
}

// ---- CDlgAddrSrch ----

CDlgAddrSrch::CDlgAddrSrch(CWnd* parent) : NaviDialog(kTemplate, parent, parent) {}

CDlgAddrSrch::~CDlgAddrSrch() {
    DeletePanel();
}

bool CDlgAddrSrch::OpenOn(const char16_t* addressPath, const char16_t* adminNamePath) {
    return m_engine.OpenOn(addressPath, adminNamePath);
}

bool CDlgAddrSrch::Reload(const char16_t* addressPath, const char16_t* adminNamePath) {
    return m_engine.Reload(addressPath, adminNamePath);
}

void CDlgAddrSrch::GetTolvik(_ADDR_RESULT& out) {
    // levelIndex is refreshed from m_index here, so the caller gets the levels chosen so far even
    // when FillResult never ran, as after a cancel.
    for (int i = 0; i < 4; ++i) m_result.levelIndex[i] = m_index[i];
    out = m_result;
}

INT_PTR CDlgAddrSrch::DoModal() {
    RegisterTemplate(kTemplate, RECT{0, 0, 240, 320});
    return NaviDialog::DoModal();
}

void CDlgAddrSrch::Notice(int id) {
    NaviMessageBox::ShowMessage(SearchString(id), NaviMessageBox::kNotice);
}

BOOL CDlgAddrSrch::OnInitDialog() {
    NaviDialog::OnInitDialog();
    InitSkin(this);
    // The flow caption is created before SetStaticText runs, so the route text has somewhere to
    // appear.
    CreateNaviFlowString();
    StartTimer(kSkinTimerPeriod);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kListRect, this, kListControl);
    m_lot.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, kLotRect, this, kLotControl);
    MoveWindow(0, 0, 240, 320);
    // The starting tab comes from the previous result's point type; SetPointType replaces a 0.
    m_pointType = m_prev.pointType;
    SetPointType();
    // If nothing can be restored, the list starts at the top level.
    if (!RunPrevFunction()) {
        m_depth = 0;
        AddAddrList(0);
        if (m_list.GetCount() > 0) m_list.SetCurSel(0);
        SetStaticText(0);
        ManageWindowControl();
    }
    return TRUE;
}

void CDlgAddrSrch::CreateNaviFlowString() {
    if (NaviFlowString* flow = NaviFlowString::AddCaption(GetPanel(), u"지역명칭", RECT{24, 49, 227, 62}))
        m_flow = flow;
}

void CDlgAddrSrch::SetPointType() {
    const bool basic = GetPanelName() == u"AddressSearch";
    // Example: point type 0 on the "AddressSearch" panel becomes 2 and selects tab 0; on any other
    // panel it becomes 4 and selects tab 3.
    if (m_pointType == 0) m_pointType = basic ? 2 : 4;
    int tab = 3;
    if (basic)
        tab = m_pointType == 1 ? 1 : 0;
    else if (m_pointType == 1)
        tab = 2;
    else if (m_pointType == 2)
        tab = 0;
    else if (m_pointType == 3)
        tab = 1;
    SendToPanel(u"텝_주소검색", kCmdSelect, tab);
    m_result.pointType = static_cast<std::uint8_t>(m_pointType);
}

void CDlgAddrSrch::AddAddrList(int level) {
    m_list.ResetContent();
    m_rowNodes.clear();
    const int count = m_engine.GetListCount(level);
    for (int i = 0; i < count; ++i) {
        char name[32] = {};
        // An area without a name is not listed; the rows after it keep their own areas.
        if (!m_engine.GetTypeName(level, i, name)) continue;
        const CString text = FromCp949(name, 21);
        m_list.AddString(text.GetString());
        m_rowNodes.push_back(i);
        // While nothing is chosen at this level, the first listed name stands in for it, so the
        // route text still shows a name.
        if (m_rowNodes.size() == 1 && m_index[level] < 0) m_names[level] = text;
    }
}

int CDlgAddrSrch::NodeOfRow(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_rowNodes.size()
               ? m_rowNodes[static_cast<std::size_t>(row)]
               : -1;
}

int CDlgAddrSrch::RowOfNode(int node) const {
    for (std::size_t row = 0; row < m_rowNodes.size(); ++row)
        if (m_rowNodes[row] == node) return static_cast<int>(row);
    return -1;
}

// Clears fromLevel and every deeper level; a negative start counts as 0.
void CDlgAddrSrch::ResetDepthIndex(int fromLevel) {
    for (int i = std::max(fromLevel, 0); i < 4; ++i) {
        m_index[i] = -1;
        m_names[i] = CString();
    }
}

void CDlgAddrSrch::SetStaticText(int depth) {
    const int deepest = std::clamp(depth, 0, 3);
    // kStrAreaCaption + level selects one caption for each level from 0 to 3; parcel input has its
    // own caption.
    m_caption = SearchString(depth >= 4 ? kStrLotInput : kStrAreaCaption + deepest);
    m_routeText = CString();
    // During parcel input, the route runs up to the area level saved on entry. At any depth it
    // stops at the first level without a name.
    const int last = depth >= 4 ? m_savedDepth : deepest;
    for (int i = 0; i <= last; ++i) {
        if (m_names[i].IsEmpty()) break;
        if (i > 0) m_routeText += u" ";
        m_routeText += m_names[i];
    }
    SendToPanel(u"지역구분", kCmdSetLabelText, -1, m_caption);
    if (m_flow) m_flow->SetText(m_routeText);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CDlgAddrSrch::ManageWindowControl() {
    const bool lot = m_depth >= 4;
    // The list and the parcel edit are shown alternately, and the panel page switches with them.
    if (m_list.GetSafeHwnd()) m_list.ShowWindow(lot ? SW_HIDE : SW_SHOW);
    if (m_lot.GetSafeHwnd()) m_lot.ShowWindow(lot ? SW_SHOW : SW_HIDE);
    SendToPanel(u"주소검색패널들", kCmdSelect, lot ? 1 : 0);
}

// Saves the area depth so that <<이전 and SearchLotNumber can return to it, and passes that depth to
// the engine.
void CDlgAddrSrch::EnterLotInput() {
    m_mode = 1;
    m_savedDepth = m_depth;
    m_depth = 4;
    m_engine.SetDepth(m_savedDepth);
    ManageWindowControl();
}

void CDlgAddrSrch::OnSelchangeAddrList() {
    // No list is shown during parcel input, so a list selection change is ignored there.
    if (m_depth > 3) return;
    const int sel = m_list.GetCurSel();
    const int node = NodeOfRow(sel);
    if (node < 0) return;
    m_index[m_depth] = node;
    m_list.GetText(sel, m_names[m_depth]);
    SetStaticText(m_depth);
}

void CDlgAddrSrch::Next() {
    if (m_depth > 3) return;
    const int d = m_depth;
    const int row = m_list.GetCurSel();
    const int s = NodeOfRow(row);
    if (s < 0) return;
    m_list.GetText(row, m_names[d]);
    // Deeper choices are cleared before the search, so a newly chosen area doesn't keep the old
    // area's children.
    for (int i = d + 1; i < 4; ++i) {
        m_names[i] = CString();
        m_index[i] = -1;
    }
    m_index[d] = s;
    // Below level 1 the engine answers false for an area whose parcels lie below it; the node is
    // selected all the same.
    if (!m_engine.Search(d, s) && d <= 1) return;
    // Levels 0 and 1 always step down one level.
    if (d <= 1) {
        m_depth = d + 1;
        AddAddrList(m_depth);
        if (m_list.GetCount() > 0) m_list.SetCurSel(0);
    } else {
        // Below level 1 the engine's node type decides what happens. Type 2 at level 2 opens level
        // 3, type 3 opens parcel input, and type 6 ends the dialog with this area as the result;
        // any other type stays at the current level.
        const int type = m_engine.GetDownNodeType(d, s);
        if (d == 2 && type == 2) {
            m_depth = 3;
            AddAddrList(3);
            if (m_list.GetCount() > 0) m_list.SetCurSel(0);
        } else if (type == 3) {
            EnterLotInput();
        } else if (type == 6) {
            MoveMap(d);
            return;
        }
    }
    ManageWindowControl();
    SetStaticText(m_depth);
}

void CDlgAddrSrch::Prev() {
    // Only list levels 1 to 3 can go up; parcel input goes back through <<이전 in ProcessEvent.
    if (m_depth < 1 || m_depth > 3) return;
    const int up = m_depth - 1;
    // The current level is cleared together with the deeper ones. The parent's choice is kept and
    // selected again below.
    ResetDepthIndex(m_depth);
    m_depth = up;
    AddAddrList(up);
    if (RowOfNode(m_index[up]) >= 0) m_list.SetCurSel(RowOfNode(m_index[up]));
    ManageWindowControl();
    SetStaticText(up);
}

bool CDlgAddrSrch::RunPrevFunction() {
    // With no saved top-level choice, there is nothing to restore.
    if (m_prev.levelIndex[0] < 0) return false;
    int deepest = -1;
    for (int level = 0; level < 4; ++level) {
        const int index = m_prev.levelIndex[level];
        // A record from an older database: restore as far as today's lists reach.
        if (index < 0 || index >= m_engine.GetListCount(level)) break;
        if (!m_engine.Search(level, index) && level <= 1) break;
        char name[32] = {};
        if (!m_engine.GetTypeName(level, index, name)) break;
        m_names[level] = FromCp949(name, 21);
        m_index[level] = index;
        deepest = level;
    }
    if (deepest < 0) return false;
    // Example: saved indices {3, 7, -1, -1}, if both searches succeed, restore levels 0 and 1 and
    // show level 1's list with area 7's row selected.
    m_depth = deepest;
    AddAddrList(deepest);
    if (RowOfNode(m_index[deepest]) >= 0) m_list.SetCurSel(RowOfNode(m_index[deepest]));
    const int type = m_engine.GetDownNodeType(deepest, m_index[deepest]);
    // Parcel input is restored only when saved text exists, the restored depth is 2 or more, and
    // the node type is 3, the same type with which Next enters parcel input.
    if (m_prev.lotInput[0] != 0 && deepest >= 2 && type == 3) {
        EnterLotInput();
        SetLotText(FromCp949(m_prev.lotInput, sizeof m_prev.lotInput));
    } else {
        ManageWindowControl();
    }
    SetStaticText(m_depth);
    return true;
}

CString CDlgAddrSrch::GetLotText() const {
    // The edit's text while it exists; the last text it held after the dialog closed.
    if (!m_lot.GetSafeHwnd()) return m_lotText;
    CString text;
    m_lot.GetWindowText(text);
    return text;
}

void CDlgAddrSrch::SetLotText(const CString& text) {
    m_lotText = text;
    if (!m_lot.GetSafeHwnd()) return;
    m_lot.SetWindowText(text.GetString());
    // Typing goes on after the text, as after text typed.
    m_lot.SetSel(text.GetLength(), text.GetLength());
}

BOOL CDlgAddrSrch::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kLotControl && code == EN_CHANGE) {
        OnChangeInputLot1();
        return TRUE;
    }
    if (id == kListControl && code == LBN_SELCHANGE) {
        OnSelchangeAddrList();
        return TRUE;
    }
    if (id == kListControl && code == LBN_DBLCLK) {
        Next();
        return TRUE;
    }
    return NaviDialog::OnCommand(wParam, lParam);
}

void CDlgAddrSrch::OnChangeInputLot1() {
    // m_lotText keeps every change, so GetLotText still has the text after the edit is gone.
    std::u16string text = GetLotText().GetString();
    m_lotText = CString(text.c_str());
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] == u' ') ++a;
    while (b > a && text[b - 1] == u' ') --b;
    const std::u16string trimmed = text.substr(a, b - a);
    // Example: "산12-3" has 5 characters plus 1 for 산, so 6. Above kMaxLotChars a notice is shown
    // and the last character of the untrimmed text is dropped.
    const int length =
        static_cast<int>(trimmed.size()) + (trimmed.find(u'산') != std::u16string::npos ? 1 : 0);
    if (length > kMaxLotChars && !text.empty()) {
        Notice(kStrBadLot);
        text.pop_back();
        SetLotText(CString(text.c_str()));
    }
}

int CDlgAddrSrch::SearchLotNumber() {
    const std::string text = Utf16ToCp949(std::u16string(GetLotText().GetString()));
    unsigned char mountain = 0;
    int main = 0, sub = 0;
    // Text that doesn't parse gives -1, and no search is made.
    if (!CSrchAddr::ParseLotText(text, mountain, main, sub)) return -1;
    // Searches within the area level that was saved on entering parcel input.
    m_engine.SetDepth(m_savedDepth);
    const int found = m_engine.Search(mountain, main, sub);
    if (found == 0) {
        m_nearIndex = -1;
        m_lastLot = 0;
        return 0;
    }
    if (found == 2) {
        m_nearIndex = 0;
        m_lotKind = 2;
        m_lastLot = 2;
        return 2;
    }
    // Any other answer leads to a near-parcel choice. Cancelling it gives -1, and m_nearIndex
    // keeps its old value.
    const int chosen = GetNearLotIndex();
    if (chosen < 0) {
        m_lastLot = -1;
        return -1;
    }
    m_nearIndex = chosen;
    m_lotKind = 1;
    m_lastLot = 1;
    return 1;
}

int CDlgAddrSrch::GetNearLotIndex() {
    CDlgNearLot dlg(this);
    dlg.SetPanelName(u"NearLotSelect");
    dlg.SetRcBuilder(GetRcBuilder());
    dlg.SetCaption(m_routeText);
    dlg.SetEngine(&m_engine);
    const bool ok = dlg.DoModal() == IDOK;
    return ok ? dlg.GetIndex() : -1;
}

void CDlgAddrSrch::FillResult(int level) {
    // Levels 0 to 3 use that level's chosen area. Level 4 means a parcel and uses m_nearIndex,
    // which an exact match sets to 0.
    const int index = level <= 3 ? m_index[level] : m_nearIndex;
    m_engine.GetSearchResult(level, index, m_result);
    for (int i = 0; i < 4; ++i) m_result.levelIndex[i] = m_index[i];
    // Cleared first, so every byte past the copied text is zero.
    std::memset(m_result.lotInput, 0, sizeof m_result.lotInput);
    const std::string lot = Utf16ToCp949(std::u16string(GetLotText().GetString()));
    tolvik::CopyField(lot, m_result.lotInput, sizeof m_result.lotInput);
    const int area = std::clamp(level <= 3 ? level : m_savedDepth, 0, 3);
    // Example: level 2 gives kMapScale[2] = 6, while a parcel always gives 8.
    m_result.mapLevel = static_cast<std::uint16_t>(level >= 4 ? 8 : kMapScale[area]);
    m_result.pointType = static_cast<std::uint8_t>(m_pointType);
    // For a parcel, the detail is built from the saved area level's name and the text of the
    // chosen nearby parcel.
    if (level >= 4) {
        const std::string areaName = Utf16ToCp949(std::u16string(m_names[m_savedDepth].GetString()));
        const std::string lotText = CSrchAddr::LotText(m_engine.GetNearLot(m_nearIndex));
        CSrchAddr::LotDetail(areaName.c_str(), lotText.c_str(), m_result.detail);
    }
}

bool CDlgAddrSrch::MoveMap(int level) {
    FillResult(level);
    EndDialog(IDOK);
    return true;
}

bool CDlgAddrSrch::Move() {
    // Unlike Next, Move fills the result at the current level without stepping down. A failed
    // search at level 0 or 1 returns false and leaves the dialog open.
    if (m_depth > 3) return false;
    const int row = m_list.GetCurSel();
    const int sel = NodeOfRow(row);
    if (sel < 0) return false;
    m_index[m_depth] = sel;
    m_list.GetText(row, m_names[m_depth]);
    if (!m_engine.Search(m_depth, sel) && m_depth < 2) return false;
    FillResult(m_depth);
    return true;
}

bool CDlgAddrSrch::DirectRouteRefused() {
    // Point types 2 and 4 may always route directly; the others need SetDirectRoute(true) first.
    if (m_directRouteAllowed || m_pointType == 2 || m_pointType == 4) return false;
    Notice(kStrSetDestinationFirst);
    return true;
}

void CDlgAddrSrch::ParcelSearch(bool routeDirectly) {
    if (GetLotText().IsEmpty()) {
        Notice(kStrEnterLot);
        return;
    }
    const int found = SearchLotNumber();
    // Only an exact parcel (2) or a chosen nearby parcel (1) goes on to close the dialog.
    if (found != 1 && found != 2) return;
    // The byte is set only now, with the parcel taken: a search that found nothing or a cancelled
    // choice must not leave it set for a later "검색".
    m_result.routeDirectly = routeDirectly ? 1 : 0;
    MoveMap(4);
}

void CDlgAddrSrch::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    // The edit's text is read once, and the keypad branches below build on this copy.
    const CString lot = GetLotText();
    if (name == u"<<이전") {
        // During parcel input, <<이전 discards the text and returns to the list at the saved area
        // level.
        if (m_mode == 0) {
            Prev();
        } else {
            SetLotText(CString());
            m_depth = m_savedDepth;
            m_mode = 0;
            ManageWindowControl();
            SetStaticText(m_depth);
        }
    } else if (name == u"다음>>") {
        Next();
    } else if (name == u"위치보기") {
        m_result.routeDirectly = 0;
        if (Move()) EndDialog(IDOK);
    } else if (name == u"바로탐색") {
        if (DirectRouteRefused()) return;
        if (m_mode == 0) {
            if (Move()) {
                m_result.routeDirectly = 1;
                EndDialog(IDOK);
            }
        } else {
            ParcelSearch(true);
        }
    } else if (name == u"검색") {
        ParcelSearch(false);
    } else if (name == u"현위치") {
        m_currentPos = true;
        EndDialog(IDCANCEL);
    } else if (name == u"이전") {
        EndDialog(IDCANCEL);
    } else if (name.GetLength() == 1 && name[0] >= u'0' && name[0] <= u'9') {
        SetLotText(lot + name);
    } else if (name == u"Space") {
        SetLotText(lot + u" ");
    } else if (name == u"하이픈") {
        // Only one hyphen is allowed; 산 can be added once and always goes in front.
        if (std::u16string(lot.GetString()).find(u'-') == std::u16string::npos) SetLotText(lot + u"-");
    } else if (name == u"산") {
        if (std::u16string(lot.GetString()).find(u'산') == std::u16string::npos)
            SetLotText(CString(u"산") + lot);
    } else if (name == u"백스페이스") {
        std::u16string text = lot.GetString();
        if (!text.empty()) {
            text.pop_back();
            SetLotText(CString(text.c_str()));
        }
    } else if (name == u"Clear") {
        SetLotText(CString());
    } else if (name == u"텝_주소검색") {
        // An unknown tab name keeps the previous point type but is still written to the result.
        if (cmd.text == u"텝_출발지")
            m_pointType = 1;
        else if (cmd.text == u"텝_목적지")
            m_pointType = 2;
        else if (cmd.text == u"텝_경유지")
            m_pointType = 3;
        else if (cmd.text == u"텝_이동")
            m_pointType = 4;
        m_result.pointType = static_cast<std::uint8_t>(m_pointType);
    }
}
