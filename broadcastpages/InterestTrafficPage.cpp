/*
 * Keeps the tab's road slots in m_slots, which are read from and written back to the interest-road
 * file whose path comes from the config. One list shows two views: the road list (m_shownSlot is
 * -1), built from the names of the used slots, and one road's sections (m_shownSlot is that slot),
 * restored from the slot's stored state. OnInitDialog opens the database, re-anchors the stored
 * roads and restores the last slot and row from the sheet storage, and OnDestroy stores them
 * again. While the tab is active, a timer refreshes the section view every 10 seconds, and
 * UpdateButtons keeps the buttons in step with the current view.
 */
#include "broadcastpages/InterestTrafficPage.h"

#include "broadcastpages/TrafficPageSupport.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CInterestTrafficPage, CPropertyPage)

using namespace trafficpage;

namespace {

// The last map-move request.
sMOVEMAP s_mapMove;

} // namespace

CInterestTrafficPage::CInterestTrafficPage() : CPropertyPage(IDD) {}

CInterestTrafficPage::~CInterestTrafficPage() = default;

// TIME and SPEED get the same rectangle; only the button for the current unit is meant to be seen
// there, through ShowUnitButtons in SetUnit.
void CInterestTrafficPage::RegisterTemplate() {
    DialogTemplateInfo t;
    t.rect = RECT{0, 0, 240, 268};
    t.style = WS_CHILD;
    t.title = u"관심";
    const DWORD v = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {IDC_UP, WC_BUTTON, RECT{202, 6, 230, 34}, v, u"UP"},
        {IDC_TIME, WC_BUTTON, RECT{200, 80, 228, 137}, v, u"TIME"},
        {IDC_SPEED, WC_BUTTON, RECT{200, 80, 228, 137}, v, u"SPEED"},
        {IDC_DOWN, WC_BUTTON, RECT{202, 182, 230, 210}, v, u"DOWN"},
        {IDC_PREV, WC_BUTTON, RECT{6, 216, 56, 242}, v, u"이전"},
        {IDC_NEXT, WC_BUTTON, RECT{60, 216, 110, 242}, v, u"다음"},
        {IDC_MAPMOVE, WC_BUTTON, RECT{114, 216, 174, 242}, v, u"지도이동"},
        {IDC_DELETE, WC_BUTTON, RECT{178, 216, 236, 242}, v, u"관심삭제"},
    };
    AfxRegisterDialogTemplate(IDD, t);
}

// An empty path skips the read and leaves m_slots as they were; the result tells whether the slots
// came from the file.
bool CInterestTrafficPage::ReadFile() {
    const CString path = CInterestRoadFile::PathOf(m_config);
    return !path.IsEmpty() && CInterestRoadFile::Read(path.GetString(), m_slots);
}

bool CInterestTrafficPage::WriteFile() {
    // Only the traffic tab creates the file; here it is replaced only when it exists.
    const CString path = CInterestRoadFile::PathOf(m_config);
    return !path.IsEmpty() && CInterestRoadFile::Write(path.GetString(), m_slots, false);
}

BOOL CInterestTrafficPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_up.AutoLoad(IDC_UP, this);
    m_down.AutoLoad(IDC_DOWN, this);
    m_speed.AutoLoad(IDC_SPEED, this);
    m_time.AutoLoad(IDC_TIME, this);
    // AutoLoad resizes each button to its bitmap, so both unit buttons are put back on their
    // shared 28x57 place afterwards.
    m_speed.MoveWindow(200, 80, 28, 57);
    m_time.MoveWindow(200, 80, 28, 57);

    m_list = std::make_unique<TrafficSectionList>();
    CreateList(m_list.get(), this, RECT{10, 6, 198, 210}, IDC_LIST, CString(u"관심도로 교통정보"), 180);
    // Unit 1 is the one IDC_TIME selects, so the page starts in travel times.
    SetUnit(1);
    // Without a database every button is disabled and the list stays empty; the command and
    // activation handlers check IsOpen before they touch the list.
    if (!m_list->OpenDatabase()) {
        Notice(this, kNoDatabase);
        for (int id : {IDC_PREV, IDC_NEXT, IDC_MAPMOVE, IDC_DELETE, IDC_TIME, IDC_SPEED, IDC_UP, IDC_DOWN})
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
        return FALSE;
    }
    // The tables may have been replaced since the roads were stored: each road is looked up by
    // its name again.
    if (ReadFile()) {
        m_list->Database()->ReanchorInterestRoads(CInterestRoadFile::kSlots, m_slots);
        // The re-anchored slots are written back so that later reads, here and on OnSetActive, see
        // the re-found roads.
        WriteFile();
    }

    // The slot and row stored by OnDestroy. A slot that is out of range, unused or whose state
    // fails to restore falls back to the road list. For example, a stored (-1, 2) shows the road
    // list, and its selection then comes from the prev info, not from this row.
    int slot = -1, row = -1;
    CSheetStorage::instance()->RestoreInterestIndex(slot, row);
    if (slot >= 0 && slot < CInterestRoadFile::kSlots && m_slots[slot].IsUsed() &&
        m_list->RestoreState(&m_slots[slot].state)) {
        m_shownSlot = slot;
        m_list->Fill();
        // The stored row is range-checked because the road may now have fewer sections than when
        // it was stored.
        if (row >= 0 && row < m_list->GetItemCount()) m_list->SelectRow(row);
        UpdateButtons();
    } else {
        ShowRoadList();
    }
    UpdateScrollButtons();
    return FALSE;
}

// Rows follow slot order but skip unused slots, so a row index is not a slot index; later lookups
// go by name through FindByName.
void CInterestTrafficPage::ShowRoadList() {
    m_shownSlot = -1;
    m_list->SetMode(0);
    m_list->DeleteAllItems();
    for (const InterestRoadSlot& slot : m_slots) {
        if (!slot.IsUsed()) continue;
        TrafficSectionInfo info{};
        // Copies no more than the smaller of the two fields and forces the last element to zero,
        // so a name that fills its field is cut and still terminated.
        std::memcpy(info.roadName, slot.name, std::min(sizeof info.roadName, sizeof slot.name));
        info.roadName[sizeof info.roadName - 1] = 0;
        m_list->AddItem(info);
    }
    int row = 0;
    CString name;
    // The row and name saved when a road was opened with "다음" select that road again on the way
    // back; a row outside the list selects nothing.
    CSheetStorage::instance()->GetInterestPrevInfo(row, name);
    if (row >= 0 && row < m_list->GetItemCount()) m_list->SelectRow(row);
    UpdateButtons();
}

void CInterestTrafficPage::SetUnit(int unit) {
    m_unit = unit;
    if (m_list) m_list->SetUnit(unit);
    ShowUnitButtons(this, IDC_SPEED, IDC_TIME, unit);
}

// "sections" holds only when a slot is shown and the list is at section level. In that case PREV,
// map move and the unit buttons are on and NEXT is off; otherwise only NEXT is on. Every button
// needs at least one row, and DELETE needs nothing else.
void CInterestTrafficPage::UpdateButtons() {
    if (!m_list || !m_list->IsOpen()) return;
    const bool rows = m_list->GetItemCount() > 0;
    const bool sections = m_shownSlot >= 0 && m_list->IsSectionLevel();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREV), rows && sections);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEXT), rows && !sections);
    for (int id : {IDC_MAPMOVE, IDC_TIME, IDC_SPEED})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), rows && sections);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE), rows);
}

void CInterestTrafficPage::UpdateScrollButtons() {
    trafficpage::UpdateScrollButtons(m_list.get(), this, IDC_UP, IDC_DOWN);
}

// Only the section view refreshes. The selected row is noted first and set again afterwards if it
// is still in range, because reloading the level can change the rows. force is 1 after a unit
// change and 0 from the timer and from activation.
void CInterestTrafficPage::Refresh(int force) {
    if (!m_list || m_shownSlot < 0 || !m_list->IsSectionLevel()) return;
    const int row = m_list->GetFirstSelected();
    m_list->ReloadLevel();
    m_list->RefreshSpeeds(force);
    if (row >= 0 && row < m_list->GetItemCount())
        m_list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Works only from the road list. The row and name are stored before the lookup, so OnDelete and
// ShowRoadList later know which road was opened, even when the restore fails and the view stays on
// the road list.
void CInterestTrafficPage::OpenSelectedRoad() {
    if (!m_list || !m_list->IsOpen() || m_shownSlot >= 0) return;
    const int row = m_list->GetFirstSelected();
    if (row < 0) return;
    const CString name = m_list->GetItemText(row, 0);
    CSheetStorage::instance()->SetInterestPrevInfo(row, name);
    const int slot = CInterestRoadFile::FindByName(m_slots, name.GetString());
    if (slot < 0 || !m_list->RestoreState(&m_slots[slot].state)) return;
    m_shownSlot = slot;
    m_list->Fill();
    m_list->SelectRow(1);
    m_list->SetSelected(1);
    UpdateButtons();
    UpdateScrollButtons();
}

void CInterestTrafficPage::OnPrev() {
    // The list leaves the section level before ShowRoadList switches the mode and refills the road
    // names.
    m_list->LevelUp();
    ShowRoadList();
    UpdateScrollButtons();
}

// In the section view the road to delete is the one last opened, taken from the stored prev info,
// not the selected section. In the road list it is the selected row.
void CInterestTrafficPage::OnDelete() {
    const bool sections = m_shownSlot >= 0;
    int row = 0;
    CString name;
    if (sections) {
        CSheetStorage::instance()->GetInterestPrevInfo(row, name);
    } else {
        row = m_list->GetFirstSelected();
        if (row < 0) {
            Notice(this, u"관심도로에서 삭제할 도로를 선택 하여 주세요.");
            return;
        }
        name = m_list->GetItemText(row, 0);
    }
    CString question;
    question.Format(u" '%s'를 관심 도로에서 삭제 하시겠습니까?", name.GetString());
    if (MessageBox(question.GetString(), u"관심 도로삭제", MB_YESNO) != IDYES) return;
    const int slot = CInterestRoadFile::FindByName(m_slots, name.GetString());
    if (slot >= 0) m_slots[slot] = InterestRoadSlot{};
    if (sections) {
        m_list->LevelUp();
        ShowRoadList();
    } else {
        m_list->DeleteItem(row);
    }
    // Keeps a valid selection: deleting row 2 of three roads leaves two rows, and since 2 is not
    // below 2, row 1 is selected.
    const int count = m_list->GetItemCount();
    if (count > 0) m_list->SelectRow(row < count ? row : count - 1);
    // The slot change reaches the file only if the file already exists, as WriteFile requires.
    WriteFile();
    UpdateButtons();
    UpdateScrollButtons();
}

void CInterestTrafficPage::OnScroll(int id) {
    // The button is drawn pressed while the list scrolls and released once the scroll buttons have
    // been updated.
    CBitmapButton& button = id == IDC_UP ? m_up : m_down;
    button.SetState(TRUE);
    if (id == IDC_UP)
        m_list->ScrollUp();
    else
        m_list->ScrollDown();
    UpdateScrollButtons();
    button.SetState(FALSE);
}

BOOL CInterestTrafficPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Handles clicks only while the list is open; everything else, including clicks on a page
    // without a database, goes to the base class.
    if (HIWORD(wParam) == BN_CLICKED && m_list && m_list->IsOpen()) {
        switch (LOWORD(wParam)) {
        case IDC_PREV:
            OnPrev();
            return TRUE;
        case IDC_NEXT:
            OpenSelectedRoad();
            return TRUE;
        case IDC_MAPMOVE:
            // A map move makes sense only in the section view, for its selected section; the
            // request is kept in s_mapMove.
            if (m_shownSlot >= 0) RequestMapMove(this, m_list.get(), m_list->GetFirstSelected(), &s_mapMove);
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        case IDC_TIME:
            // TIME selects unit 1 and SPEED unit 0; both force a refresh so the new values show at
            // once.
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

BOOL CInterestTrafficPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // A double click on the list is always consumed with result 0. It opens a road only when
    // OnDoubleTap accepts it and the road list is showing.
    if (m_list && header && header->hwndFrom == m_list->m_hWnd && header->code == NM_DBLCLK) {
        if (m_list->OnDoubleTap() && m_shownSlot < 0) OpenSelectedRoad();
        *result = 0;
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CInterestTrafficPage::OnSetActive() {
    if (m_list && m_list->IsOpen()) {
        m_list->SetOwnerKind(0);
        // The return value is ignored: on failure the slots stay as they were.
        ReadFile(); // the traffic tab may have added a road
        if (m_shownSlot < 0) ShowRoadList();
        Refresh(0);
        UpdateButtons();
    }
    // The timer starts even without an open list, because Refresh returns at once in that case.
    SetTimer(kRefreshTimer, kRefreshMs);
    return CPropertyPage::OnSetActive();
}

BOOL CInterestTrafficPage::OnKillActive() {
    KillTimer(kRefreshTimer);
    return CPropertyPage::OnKillActive();
}

void CInterestTrafficPage::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimer) {
        Refresh(0);
        return;
    }
    CPropertyPage::OnTimer(id);
}

void CInterestTrafficPage::OnDestroy() {
    if (m_list && m_list->IsOpen())
        CSheetStorage::instance()->StoreInterestIndex(m_shownSlot, m_list->GetFirstSelected());
    KillTimer(kRefreshTimer);
    m_list.reset();
    CPropertyPage::OnDestroy();
}

BOOL CInterestTrafficPage::PreTranslateMessage(MSG* msg) {
    // IsSwallowedKey decides which key messages this page drops before normal dialog handling.
    if (IsSwallowedKey(msg)) return TRUE;
    return CPropertyPage::PreTranslateMessage(msg);
}
