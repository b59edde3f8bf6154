/*
 * Fills a list in one of two ways: with one category level's names in a single column, or with
 * facility rows in three columns loaded a page at a time. FillLevel loads a whole level at once
 * and sets m_loaded equal to m_total, so paging does nothing afterwards. ResetFacilities empties
 * the list and sets m_total to the index's facility count; after that, LoadPage, SelectRow and
 * scrolling down each append up to kPage rows. Row i shows facility m_firstOffset + i. Without an
 * index, both modes leave the list empty.
 */
#include "search/ui/CCateListCtrl.h"

#include "platform/base/Text.h"
#include "search/CateIndex.h"
#include "search/SearchFormat.h"

#include <algorithm>

void CCateListCtrl::RemoveColumns() {
    // DeleteColumn(0) fails once no column is left, which ends the loop.
    while (DeleteColumn(0)) {
    }
}

void CCateListCtrl::SetupNameColumn(const CString& heading) {
    RemoveColumns();
    InsertColumn(0, heading.GetString(), LVCFMT_LEFT, 222);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
}

void CCateListCtrl::SetupFacilityColumns() {
    RemoveColumns();
    InsertColumn(0, u"I", LVCFMT_LEFT, 16);
    InsertColumn(1, u"명칭", LVCFMT_LEFT, 120);
    InsertColumn(2, u"행정명", LVCFMT_LEFT, 100);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
}

void CCateListCtrl::FillLevel(int level) {
    DeleteAllItems();
    m_loaded = m_total = 0;
    if (!m_index) return;
    const int count = m_index->GetListCount(level);
    for (int i = 0; i < count; ++i) {
        char name[31] = {};
        // A name the index can't supply becomes an empty row, so row i stays item i. Names at
        // levels 0 and 1 are cut at 30 bytes, and deeper levels at 20.
        if (!m_index->GetItemName(level, i, name)) name[0] = 0;
        InsertItem(i,
                   Cp949ToUtf16(std::string(name, tolvik::FieldLength(name, level <= 1 ? 30 : 20))).c_str());
    }
    m_loaded = m_total = GetItemCount();
}

void CCateListCtrl::ResetFacilities() {
    DeleteAllItems();
    m_loaded = 0;
    m_firstOffset = 0;
    m_total = m_index ? std::max(0, m_index->GetFacilityCount()) : 0;
}

bool CCateListCtrl::LoadPage() {
    if (!m_index || m_loaded >= m_total) return false;
    // Appends at most kPage rows starting at m_loaded, stopping at m_total.
    const int end = std::min(m_total, m_loaded + kPage);
    for (int i = m_loaded; i < end; ++i) {
        NameHit hit;
        // An unreadable record still takes its row, so that rows and facilities stay aligned.
        const bool read = m_index->GetHit(m_firstOffset + i, hit);
        // Image 0 marks a facility whose detail number is nonzero; -1 shows no image.
        InsertItem(i, u"", read && m_index->GetDetailNumber(m_firstOffset + i) != 0 ? 0 : -1);
        if (read) {
            SetItemText(
                i, 1,
                Cp949ToUtf16(std::string(hit.name, tolvik::FieldLength(hit.name, sizeof hit.name))).c_str());
            SetItemText(
                i, 2,
                Cp949ToUtf16(std::string(hit.text, tolvik::FieldLength(hit.text, sizeof hit.text))).c_str());
        }
        m_loaded = i + 1;
    }
    return true;
}

bool CCateListCtrl::SelectRow(int row) {
    // The bound also accepts m_total, so a row that isn't loaded yet can be chosen. Pages then
    // load until that row exists or LoadPage has nothing more to load.
    if (row < 0 || row >= std::max(m_total, GetItemCount())) return false;
    while (GetItemCount() <= row && LoadPage()) {
    }
    if (row >= GetItemCount()) return false;
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(row, FALSE);
    return true;
}

void CCateListCtrl::OnVScroll(UINT code, UINT pos, CWnd* bar) {
    CListCtrl::OnVScroll(code, pos, bar);
    // Once the base class has scrolled, the next page loads when the top visible row comes within
    // kReloadMargin of the last loaded row.
    if ((code == SB_LINEDOWN || code == SB_THUMBPOSITION || code == SB_THUMBTRACK) &&
        GetTopIndex() >= m_loaded - kReloadMargin)
        LoadPage();
}
