/*
 * A property page that browses traffic information through a TrafficSectionList. "다음" or a double
 * tap enters a level, "이전" leaves it, and the section level shows speeds or times that a timer
 * refreshes while the page is active. The list's state and the highway flag go to CSheetStorage on
 * destroy and are restored on the next init. Interest roads are read into m_slots and written back
 * after each addition. UpdateButtons re-enables the buttons for the current level and runs after
 * each level change.
 */
#include "broadcastpages/TrafficPage.h"

#include "broadcastpages/TrafficPageSupport.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTrafficPage, CPropertyPage)

using namespace trafficpage;

namespace {

// The list's column caption.
char16_t s_title[CTrafficPage::kTitleChars + 1] = u"전체 교통정보";
// The navigation state kept for the next opening: a copy of the database's state record, which
// the database overwrites on its next save.
sSAVETRAFFIC s_savedState;
// The last map-move request.
sMOVEMAP s_mapMove;

} // namespace

CTrafficPage::CTrafficPage() : CPropertyPage(IDD) {}

CTrafficPage::~CTrafficPage() = default;

void CTrafficPage::RegisterTemplate() {
    DialogTemplateInfo t;
    // IDC_TIME and IDC_SPEED occupy the same rectangle, one over the other.
    t.rect = RECT{0, 0, 240, 268};
    t.style = WS_CHILD;
    t.title = u"교통정보";
    const DWORD v = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {IDC_UP, WC_BUTTON, RECT{202, 6, 230, 34}, v, u"UP"},
        {IDC_TIME, WC_BUTTON, RECT{200, 80, 228, 137}, v, u"TIME"},
        {IDC_SPEED, WC_BUTTON, RECT{200, 80, 228, 137}, v, u"SPEED"},
        {IDC_DOWN, WC_BUTTON, RECT{202, 182, 230, 210}, v, u"DOWN"},
        {IDC_PREV, WC_BUTTON, RECT{6, 216, 56, 242}, v, u"이전"},
        {IDC_NEXT, WC_BUTTON, RECT{60, 216, 110, 242}, v, u"다음"},
        {IDC_MAPMOVE, WC_BUTTON, RECT{114, 216, 174, 242}, v, u"지도이동"},
        {IDC_ADD_INTEREST, WC_BUTTON, RECT{178, 216, 236, 242}, v, u"관심추가"},
    };
    AfxRegisterDialogTemplate(IDD, t);
}

void CTrafficPage::SetTitle(const CString& title) {
    // Titles longer than kTitleChars are cut; s_title has one more element for the terminating
    // zero.
    const int n = std::min(title.GetLength(), kTitleChars);
    std::copy_n(title.GetString(), n, s_title);
    s_title[n] = 0;
}

CString CTrafficPage::GetTitle() {
    return CString(s_title);
}

BOOL CTrafficPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // AutoLoad sizes each button to its bitmap, so the two unit buttons are moved back to their 28
    // x 57 place afterwards.
    m_up.AutoLoad(IDC_UP, this);
    m_down.AutoLoad(IDC_DOWN, this);
    m_speed.AutoLoad(IDC_SPEED, this);
    m_time.AutoLoad(IDC_TIME, this);
    m_speed.MoveWindow(200, 80, 28, 57);
    m_time.MoveWindow(200, 80, 28, 57);

    m_list = std::make_unique<TrafficSectionList>();
    // The list's column caption is the current title.
    CreateList(m_list.get(), this, RECT{10, 6, 198, 210}, IDC_LIST, CString(s_title), 180);
    // The page starts in unit 0, the speed view.
    SetUnit(0);
    // Without the database every button is disabled and stays so: UpdateButtons returns early and
    // OnCommand ignores clicks while the list is not open.
    if (!m_list->OpenDatabase()) {
        for (int id :
             {IDC_PREV, IDC_NEXT, IDC_MAPMOVE, IDC_ADD_INTEREST, IDC_TIME, IDC_SPEED, IDC_UP, IDC_DOWN})
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        Notice(this, kNoDatabase);
        return FALSE;
    }
    ReadInterestFile();

    CSheetStorage* storage = CSheetStorage::instance();
    // Null when nothing was stored; then the page starts from the top.
    const sSAVETRAFFIC* stored = storage->RestoreTrafficPage();
    m_highWay = storage->RestoreHighWayFlag();
    // A stored state the tables no longer hold (they were replaced) starts again from the top.
    if (stored && m_list->RestoreState(stored)) {
        UpdateButtons();
        FillAndSelect(m_list->GetSelected());
    } else {
        // A stored state that could not be restored also drops the highway flag stored with it.
        if (stored) m_highWay = 0;
        UpdateButtons();
        FillAndSelect(0);
    }
    UpdateScrollButtons();
    return FALSE;
}

void CTrafficPage::FillAndSelect(int row) {
    m_list->Fill();
    // An empty list selects nothing; otherwise the row is clamped, so row 7 with 5 rows selects
    // row 4.
    if (m_list->GetItemCount() == 0) return;
    m_list->SelectRow(std::clamp(row, 0, m_list->GetItemCount() - 1));
}

void CTrafficPage::ReadInterestFile() {
    const CString path = CInterestRoadFile::PathOf(m_config);
    // An empty path leaves m_slots as it is.
    if (!path.IsEmpty()) CInterestRoadFile::Read(path.GetString(), m_slots);
}

void CTrafficPage::SetUnit(int unit) {
    m_unit = unit;
    // The list is told only once it exists.
    if (m_list) m_list->SetUnit(unit);
    ShowUnitButtons(this, IDC_SPEED, IDC_TIME, unit);
}

void CTrafficPage::UpdateButtons() {
    if (!m_list || !m_list->IsOpen()) return;
    const int level = m_list->GetLevel();
    // "이전" is enabled away from the top level, "다음" above the section level, and map move and the
    // unit buttons only at the section level.
    const bool sections = m_list->IsSectionLevel() != 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREV), level != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEXT), !sections);
    for (int id : {IDC_MAPMOVE, IDC_TIME, IDC_SPEED}) ::EnableWindow(::GetDlgItem(m_hWnd, id), sections);
    // On the highway branch level 1 is enough to add an interest road; otherwise level 2 is
    // needed, so level 1 alone enables it only on the highway.
    const bool add = (!m_highWay && level >= 2) || (m_highWay && level >= 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ADD_INTEREST), add);
}

void CTrafficPage::UpdateScrollButtons() {
    trafficpage::UpdateScrollButtons(m_list.get(), this, IDC_UP, IDC_DOWN);
}

void CTrafficPage::Refresh(int force) {
    if (!m_list || !m_list->IsSectionLevel()) return;
    // The selected row is set again after the reload if it is still in range.
    const int row = m_list->GetFirstSelected();
    m_list->ReloadLevel();
    m_list->RefreshSpeeds(force);
    if (row >= 0 && row < m_list->GetItemCount())
        m_list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CTrafficPage::EnterSelected() {
    if (!m_list || !m_list->IsOpen()) return;
    // With no selection, row 0 is entered.
    const int row = std::max(0, m_list->GetFirstSelected());
    // At the top level row 0 chooses the highway branch and any other row clears the flag;
    // UpdateButtons reads the flag and OnDestroy stores it.
    if (m_list->GetLevel() == 0) m_highWay = row == 0 ? 1 : 0;
    // The row and its caption are recorded before entering, so that at the section level
    // OnAddInterest can name the road from them.
    CSheetStorage::instance()->SetTrafficPrevInfo(row, m_list->GetItemText(row, 0));
    if (!m_list->EnterRecord(row)) return;
    // The section level starts with row 1 selected; the other levels start with row 0.
    const int select = m_list->IsSectionLevel() ? 1 : 0;
    FillAndSelect(select);
    UpdateButtons();
    m_list->SetSelected(select);
    // Any change of level clears the map-move flag.
    m_mapMoveFlag = 0;
    UpdateScrollButtons();
}

void CTrafficPage::OnPrev() {
    // At the top level LevelUp fails and nothing changes.
    if (!m_list->LevelUp()) return;
    m_mapMoveFlag = 0;
    FillAndSelect(m_list->GetSelected());
    UpdateButtons();
    UpdateScrollButtons();
}

void CTrafficPage::OnMapMove() {
    // The flag is set only when the request succeeds.
    if (RequestMapMove(this, m_list.get(), m_list->GetFirstSelected(), &s_mapMove)) m_mapMoveFlag = 1;
}

void CTrafficPage::OnAddInterest() {
    // With no free slot a notice gives the kSlots limit and nothing changes.
    const int slot = CInterestRoadFile::FindFree(m_slots);
    if (slot < 0) {
        CString text;
        text.Format(u"관심 도로 추가는 %d개만 가능합니다.삭제후 다시 시도 하여 주십시요",
                    CInterestRoadFile::kSlots);
        Notice(this, text);
        return;
    }
    const bool sections = m_list->IsSectionLevel() != 0;
    const int row = std::max(0, m_list->GetFirstSelected());
    CString name;
    // At the section level the road's name is the parent row's caption that EnterSelected
    // recorded, not the section row's.
    if (sections) {
        int prevRow = 0;
        CSheetStorage::instance()->GetTrafficPrevInfo(prevRow, name);
    } else {
        name = m_list->GetItemText(row, 0);
    }
    // A name already in a slot is not added twice.
    if (CInterestRoadFile::FindByName(m_slots, name.GetString()) >= 0) {
        CString text;
        text.Format(u" '%s'는 이미 관심 도로로 추가 되어 있습니다.", name.GetString());
        Notice(this, text);
        return;
    }
    if (sections) {
        CInterestRoadFile::Fill(m_slots[slot], slot, name.GetString(), *m_list->SaveState());
    } else {
        // Above the section level the selected row is entered to get the state to store, and then
        // the kept state is restored.
        const sSAVETRAFFIC kept = *m_list->SaveState();
        if (!m_list->EnterRecord(row)) {
            Notice(this, u"관심 도로 추가에 실패 하였습니다");
            return;
        }
        CInterestRoadFile::Fill(m_slots[slot], slot, name.GetString(), *m_list->SaveState());
        m_list->RestoreState(&kept);
    }
    const CString path = CInterestRoadFile::PathOf(m_config);
    if (path.IsEmpty() || !CInterestRoadFile::Write(path.GetString(), m_slots, true)) {
        // Nothing was saved: the slot is free again, so the road is not reported as added.
        m_slots[slot] = InterestRoadSlot{};
        Notice(this, u"관심도로 파일 저장오류!");
        return;
    }
    CString text;
    text.Format(u" '%s' 를 관심 도로로 추가 하였습니다.", name.GetString());
    Notice(this, text);
    UpdateScrollButtons();
}

void CTrafficPage::OnScroll(int id) {
    CBitmapButton& button = id == IDC_UP ? m_up : m_down;
    // The button shows pressed while the list scrolls.
    button.SetState(TRUE);
    if (id == IDC_UP)
        m_list->ScrollUp();
    else
        m_list->ScrollDown();
    UpdateScrollButtons();
    button.SetState(FALSE);
}

BOOL CTrafficPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only clicks while the database is open are handled here; everything else goes to the base
    // class.
    if (HIWORD(wParam) == BN_CLICKED && m_list && m_list->IsOpen()) {
        switch (LOWORD(wParam)) {
        case IDC_PREV:
            OnPrev();
            return TRUE;
        case IDC_NEXT:
            EnterSelected();
            return TRUE;
        case IDC_MAPMOVE:
            OnMapMove();
            return TRUE;
        case IDC_ADD_INTEREST:
            OnAddInterest();
            return TRUE;
        case IDC_TIME:
            // TIME sets unit 1 and SPEED unit 0, each followed by a forced refresh.
            SetUnit(1);
            Refresh(1);
            return TRUE;
        case IDC_SPEED:
            SetUnit(0);
            Refresh(1);
            return TRUE;
        case IDC_UP:
        case IDC_DOWN:
            OnScroll(LOWORD(wParam));
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTrafficPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (m_list && header && header->hwndFrom == m_list->m_hWnd && header->code == NM_DBLCLK) {
        // OnDoubleTap decides whether the tap enters the row; any double click on the list is
        // marked handled.
        if (m_list->OnDoubleTap()) EnterSelected();
        *result = 0;
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CTrafficPage::OnSetActive() {
    if (m_list) {
        m_list->SetOwnerKind(1);
        Refresh(0);
        ReadInterestFile(); // the roads-of-interest tab may have changed it
    }
    // The timer runs only while the page is active: it starts here and stops in OnKillActive and
    // OnDestroy.
    SetTimer(kRefreshTimer, kRefreshMs);
    return CPropertyPage::OnSetActive();
}

BOOL CTrafficPage::OnKillActive() {
    KillTimer(kRefreshTimer);
    return CPropertyPage::OnKillActive();
}

void CTrafficPage::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimer) {
        Refresh(0);
        return;
    }
    CPropertyPage::OnTimer(id);
}

void CTrafficPage::OnDestroy() {
    if (m_list && m_list->IsOpen()) {
        // The pointer given to StoreTrafficPage points at the file-scope copy, which outlives
        // m_list, released below.
        s_savedState = *m_list->SaveState();
        CSheetStorage::instance()->StoreTrafficPage(&s_savedState);
        CSheetStorage::instance()->StoreHighWayFlag(m_highWay);
    }
    KillTimer(kRefreshTimer);
    m_list.reset();
    CPropertyPage::OnDestroy();
}

BOOL CTrafficPage::PreTranslateMessage(MSG* msg) {
    // Keys that IsSwallowedKey accepts are dropped before any dispatch.
    if (IsSwallowedKey(msg)) return TRUE;
    return CPropertyPage::PreTranslateMessage(msg);
}
