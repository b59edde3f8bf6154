/*
 * Shows the registered points of one folder at a time beside the list of folders, each point with
 * its location code, and turns the user's commands into a result for the caller. FillLists
 * rebuilds both lists from the process-wide position store using the folder and point rows in
 * m_state. m_points holds the rows behind the point list, and each list item's data is an index
 * into it. Clicks update m_state. DeletePoint, EditPoint and ManageFolders change the store and
 * refill the lists, while Choose records the selected point and ends the dialog. The caller then
 * reads GetResult, GetSelectedPoint and GetListState.
 */
#include "app/points/PointTabDlg.h"

#include "app/shell/ShellUtilities.h"

#include "app/points/PointRegDlg.h"
#include "app/points/PositionStore.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/window/Controls.h"
#include "position/Geometry.h"

#include <algorithm>

namespace {
// These panel names serve as targets for SendToPanel, and ProcessEvent also uses kTabs to
// recognise a tab change.
constexpr const char16_t* kTabs = u"등록지점_탭";
constexpr const char16_t* kPages = u"등록지점패널들";
constexpr int kNameColumnWidth = 68;
constexpr int kCodeColumnWidth = 84;
} // namespace

CPointTabDlg::CPointTabDlg(CWnd* parent) : CPointDialogBase(kTemplate, parent) {}

void CPointTabDlg::SetListState(const ListState& state) {
    m_state = state;
    // A type of 0 falls back to kTypeMove, the value ListState also starts with.
    if (m_state.type == 0) m_state.type = kTypeMove;
}

bool CPointTabDlg::GetSelectedPoint(std::int32_t& x, std::int32_t& y, CString& name) const {
    // Until m_chosen is set, the outputs are left untouched and the result is false. The
    // coordinates are the stored network values, not map ones.
    if (!m_chosen) return false;
    x = m_x;
    y = m_y;
    name = m_name;
    return true;
}

CString CPointTabDlg::DorvaText(std::int32_t netX, std::int32_t netY) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Two steps can fail: network to map coordinates, then map coordinates to code text. A failure
    // in either gives an empty string, which FillLists shows as an empty code cell.
    if (!NetToMapChecked(netX, netY, x, y)) return CString();
    CString text;
    if (!LocationCodeText(x, y, text)) return CString();
    return text;
}

void CPointTabDlg::AddTemplateItems(DialogTemplateInfo& info) {
    // Both lists are report views with single selection that stays drawn without focus, so each
    // has at most one selected row to read back.
    constexpr DWORD style =
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    info.items.push_back({kListFolders, WC_LISTVIEW, RECT{11, 57, 78, 232}, style, u""});
    info.items.push_back({kListPoints, WC_LISTVIEW, RECT{77, 57, 229, 232}, style, u""});
}

void CPointTabDlg::OnOpen() {
    // Selects the tab matching the list type kept from the previous opening.
    SendToPanel(kTabs, 2014, TabIndexForType(m_state.type));
    // The controls are subclassed before FillLists runs, because FillLists skips any list whose
    // window handle is not set.
    m_pointList.SubclassDlgItem(kListPoints, this);
    m_pointList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // A location code is twelve characters ("000-000-0000") that a 70-pixel column cuts; the
    // name column gives it the room, the list keeping its width.
    m_pointList.InsertColumn(0, u"명칭", LVCFMT_LEFT, kNameColumnWidth);
    m_pointList.InsertColumn(1, u"DORVA", LVCFMT_LEFT, kCodeColumnWidth);
    m_folderList.SubclassDlgItem(kListFolders, this);
    m_folderList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_folderList.InsertColumn(0, u"폴더", LVCFMT_LEFT, 65);
    FillLists();
}

void CPointTabDlg::FillLists() {
    CPositionStore& store = CPositionStore::Instance();
    // Both lists are rebuilt from the store on every call. m_points is emptied first, so the item
    // data set below index only this pass's rows.
    m_points.clear();
    m_folderRows = store.GetFolderNames();
    if (m_folderList.m_hWnd) m_folderList.DeleteAllItems();
    if (m_pointList.m_hWnd) m_pointList.DeleteAllItems();
    // Every folder name becomes a row, but only the row equal to m_state.folderRow loads points
    // and becomes m_folder. With folderRow past the last folder, the point list ends up empty and
    // m_folder keeps its previous value.
    for (int i = 0; i < static_cast<int>(m_folderRows.size()); ++i) {
        const CString folder = m_folderRows[static_cast<std::size_t>(i)];
        if (m_folderList.m_hWnd) {
            m_folderList.InsertItem(i, folder.GetString());
            if (i == m_state.folderRow)
                m_folderList.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        if (i != m_state.folderRow) continue;
        m_folder = folder;
        // A null list (empty or unusable name) skips the loop. row keeps the record's index within
        // the folder, which RemoveAt, ReplaceAt and GetAt need later, even when a skipped null
        // record makes it differ from the list row.
        const CPosList* list = store.GetFolder(folder);
        for (int j = 0; list && j < list->GetCount(); ++j) {
            const CPosRecord* r = list->GetAt(j);
            if (!r) continue;
            PointRow row;
            row.row = j;
            row.x = r->x;
            row.y = r->y;
            // The stored name is a byte field of kNameSize in CP949, converted to UTF-16 for
            // display.
            row.name = FromCp949(r->name, CPosRecord::kNameSize);
            row.code = DorvaText(r->x, r->y);
            m_points.push_back(row);
        }
    }
    // m_points is filled even without the point list's window, so GetPointRows has the rows
    // anyway.
    if (!m_pointList.m_hWnd) return;
    for (int j = 0; j < static_cast<int>(m_points.size()); ++j) {
        const PointRow& row = m_points[static_cast<std::size_t>(j)];
        m_pointList.InsertItem(j, row.name.GetString());
        m_pointList.SetItemText(j, 1, row.code.GetString());
        // Choose, DeletePoint and EditPoint read this index back to reach the row's own PointRow.
        m_pointList.SetItemData(j, static_cast<std::uintptr_t>(j));
    }
    // A negative pointRow counts as 0. A row past the end, for example 5 with 3 points, selects
    // nothing, and SelectedPointRow then gives -1 until a row is tapped.
    const int selected = std::max(0, m_state.pointRow);
    if (selected < static_cast<int>(m_points.size()))
        m_pointList.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int CPointTabDlg::SelectedPointRow() const {
    if (!m_pointList.m_hWnd) return -1;
    const int row = m_pointList.GetNextItem(-1, LVNI_SELECTED);
    // The result is -1 when the list has no window, nothing is selected, or the selection lies
    // past m_points. Callers treat -1 as no point and show message 218.
    return row >= 0 && row < static_cast<int>(m_points.size()) ? row : -1;
}

BOOL CPointTabDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == NM_CLICK) {
        if (header->idFrom == static_cast<UINT_PTR>(kListFolders)) {
            // A folder tap sets the focus used by the configure command, switches to the selected
            // folder, resets the point selection to the first row and refills. With no folder row
            // selected, the folder stays but the point row is still reset.
            m_listFocus = 1;
            const int row = m_folderList.GetNextItem(-1, LVNI_SELECTED);
            if (row >= 0) m_state.folderRow = row;
            m_state.pointRow = 0;
            FillLists();
            return TRUE;
        }
        if (header->idFrom == static_cast<UINT_PTR>(kListPoints)) {
            // A point tap only records the row; nothing is refilled.
            m_listFocus = 2;
            const int row = SelectedPointRow();
            if (row >= 0) m_state.pointRow = row;
            return TRUE;
        }
    }
    return CPointDialogBase::OnNotify(wParam, lParam, result);
}

void CPointTabDlg::OnOK() {
    // Enter takes the cancel path, so the dialog ends without Choose and m_result keeps whatever
    // ProcessEvent last set.
    NaviDialog::OnCancel();
}

void CPointTabDlg::Choose() {
    const int row = SelectedPointRow();
    if (row < 0) {
        Notify(AfxLoadString(218));
        return;
    }
    // The row's own item data: never the first point that happens to share its place.
    const PointRow& point = m_points[static_cast<std::size_t>(m_pointList.GetItemData(row))];
    m_x = point.x;
    m_y = point.y;
    m_name = point.name;
    m_state.pointRow = row;
    m_chosen = true;
    NaviDialog::OnOK();
}

void CPointTabDlg::DeletePoint() {
    const int row = SelectedPointRow();
    if (row < 0) {
        Notify(AfxLoadString(218));
        return;
    }
    const PointRow point = m_points[static_cast<std::size_t>(m_pointList.GetItemData(row))];
    CString question = AfxLoadString(10009);
    // The question text, string 10009, gets the point's name in place of %1.
    question.Replace(u"%1", point.name.GetString());
    MarkChildUp();
    if (Ask(question) != NaviMessageBox::kYes) return;
    // The record is identified by the store's row within the folder, not by the list row. A failed
    // removal leaves everything as it was and shows message 10010.
    if (!CPositionStore::Instance().RemoveAt(m_folder, point.row)) {
        Notify(AfxLoadString(10010));
        return;
    }
    // The selection stays on the same row, or moves to the row before when the last row was
    // deleted. With 5 points, deleting row 4 gives left 4 and new row 3, while deleting row 2
    // keeps 2. Deleting the only point gives 0.
    const int left = static_cast<int>(m_points.size()) - 1;
    m_state.pointRow = row < left ? row : std::max(0, row - 1);
    FillLists();
}

void CPointTabDlg::EditPoint() {
    const int row = SelectedPointRow();
    if (row < 0) {
        Notify(AfxLoadString(218));
        return;
    }
    // The row's own point, found by its row in the folder (not the first one at its place).
    const PointRow point = m_points[static_cast<std::size_t>(m_pointList.GetItemData(row))];
    CPositionStore& store = CPositionStore::Instance();
    const CPosList* list = store.GetFolder(m_folder);
    // The record is re-read from the store so the fields the list does not show (value1, value2)
    // come from it. If that row is gone, nothing happens.
    const CPosRecord* stored = list ? list->GetAt(point.row) : nullptr;
    if (!stored) return;
    const CPosRecord old = *stored;
    m_chosen = true;
    CPointRegDlg edit(this);
    edit.SetRcBuilder(GetRcBuilder());
    edit.SetPanelName(u"지점등록");
    edit.SetName(point.name);
    edit.SetTargetFolder(m_folder);
    edit.SetPosition(point.x, point.y);
    edit.SetVoice(old.value1);
    edit.SetSymbol(old.value2);
    edit.SetEditOnly(true);
    MarkChildUp();
    // Back returns to this tab unchanged. Any other non-OK result closes the tab and passes that
    // result on.
    if (edit.DoModal() != IDOK) {
        if (edit.GetResult() != CPointRegDlg::kResultBack) {
            m_result = edit.GetResult();
            Cancel();
        }
        return;
    }
    CPosRecord changed = old;
    changed.value1 = static_cast<std::uint8_t>(edit.GetVoice());
    changed.value2 = static_cast<std::uint8_t>(edit.GetSymbol());
    // The edited name goes back to CP949 and is copied into a zero-filled field cut at kNameSize
    // bytes. A longer name loses its tail, and a shorter one is padded with zeros.
    const std::string name = Utf16ToCp949(std::u16string_view(
        edit.GetName().GetString(), static_cast<std::size_t>(edit.GetName().GetLength())));
    std::fill(std::begin(changed.name), std::end(changed.name), '\0');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CPosRecord::kNameSize), changed.name);
    bool ok = false;
    if (edit.GetTargetFolder() == m_folder) {
        // Same folder: in place, one write.
        ok = store.ReplaceAt(m_folder, point.row, changed);
    } else if (store.GetCount() < CPositionStore::kMaxPoints) {
        // Another folder: the target gets it first, so a failure leaves the point where it was.
        ok = store.Add(edit.GetTargetFolder(), changed);
        if (ok) store.RemoveAt(m_folder, point.row);
    } else {
        // At the limit a move still goes (it adds nothing in all): out first, and back into its
        // folder when the target refuses it.
        ok = store.RemoveAt(m_folder, point.row);
        // At 2000 points the removal brings the count to 1999, so this Add is not refused for the
        // limit. If it still fails, the old record is appended to the end of its own folder, not
        // put back at its old row.
        if (ok && !store.Add(edit.GetTargetFolder(), changed)) {
            store.Add(m_folder, old);
            ok = false;
        }
    }
    // Every failure shows message 150 and still refills, so the lists match the store whatever
    // happened.
    if (!ok) Notify(AfxLoadString(150));
    FillLists();
}

void CPointTabDlg::ManageFolders() {
    CPointRegDlg folders(this);
    folders.SetRcBuilder(GetRcBuilder());
    folders.SetPanelName(u"지점등록");
    folders.SetFolderOnly(true);
    folders.SetSelectedFolderRow(m_state.folderRow);
    folders.SetName(m_name);
    MarkChildUp();
    // Only a non-OK result other than Back closes this tab. OK and Back both refill the lists from
    // the store.
    if (folders.DoModal() != IDOK && folders.GetResult() != CPointRegDlg::kResultBack) {
        m_result = folders.GetResult();
        Cancel();
        return;
    }
    FillLists();
}

void CPointTabDlg::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    // Commands arrive by target name. The closing commands set m_result before Cancel so the
    // caller can tell them apart.
    if (name == u"이전") {
        m_result = kResultClosed;
        Cancel();
    } else if (name == u"구성_이전") {
        // On page 0 this closes the tab. On a later page it steps back one page and tells the
        // pages panel which one to show.
        if (m_page == 0) {
            m_result = kResultClosed;
            Cancel();
        } else {
            --m_page;
            SendToPanel(kPages, 2014, m_page);
        }
    } else if (name == u"현위치") {
        m_result = kResultHere;
        Cancel();
    } else if (name == u"바로탐색") {
        // Direct routing is refused only when it is off and the type is neither destination nor
        // move.
        if (!m_directRoute && m_state.type != kTypeDestination && m_state.type != kTypeMove) {
            Notify(AfxLoadString(219));
            return;
        }
        m_result = kResultRoute;
        Choose();
    } else if (name == u"위치보기") {
        m_result = kResultShow;
        Choose();
    } else if (name == u"구성하기") {
        // Acts on the list tapped last: the folder list opens folder management, and the point
        // list moves to page 1.
        if (m_listFocus == 1) {
            ManageFolders();
        } else if (m_listFocus == 2) {
            m_page = 1;
            SendToPanel(kPages, 2014, 1);
        }
    } else if (name == u"삭제") {
        DeletePoint();
    } else if (name == u"지점수정") {
        EditPoint();
    } else if (name == u"폴더수정") {
        ManageFolders();
    } else if (name == kTabs) {
        // A tab name that TypeForTabName maps to 0 leaves the type unchanged.
        if (const int type = TypeForTabName(cmd.text)) m_state.type = type;
    }
}
