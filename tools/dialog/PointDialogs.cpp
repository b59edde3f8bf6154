// The point dialogs: recent destinations and safe-driving points.
#include "app/points/RecentDestList.h"
#include "app/points/RecentDestTab.h"
#include "app/points/SafeDrivingDlg.h"
#include "app/points/SafePointList.h"
#include "platform/base/Text.h"
#include "tools/dialog/DialogSession.h"

namespace {

// Prints selection.valid and, only when it is 1, the point's fields; the name is held in CP949 and
// is converted to UTF-8 for output.
void PrintSelection(DialogSession& session, bool valid, const CSelectedPoint& point) {
    session.Print("selection.valid", valid ? 1 : 0);
    if (!valid) return;
    session.Print("selection.index", point.index);
    session.Print("selection.type", point.type);
    session.Print("selection.name", Cp949ToUtf8(std::string_view(point.name)));
    session.Print("selection.kind", point.kind);
    session.Print("selection.x", point.x);
    session.Print("selection.y", point.y);
}

// The rows the list showed when the dialog closed.
void PrintRows(DialogSession& session, const std::vector<CString>& rows) {
    // The count comes first, then row.0, row.1 and so on; an empty list prints rows 0 and no row
    // lines.
    session.Print("rows", static_cast<long long>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        session.Print("row." + std::to_string(i), Utf16ToUtf8(rows[i].GetString()));
}

} // namespace

// The starting selection takes row= (default 0) and type= (default 4); after the modal run it
// prints the result, the opened tab, the rows, the final selection and the recent-list size.
void RunRecentDialog(DialogSession& session) {
    CRecentDestList& list = CRecentDestList::Instance();
    CRecentDestTab dialog(nullptr, list, session.recentFile);
    CSelectedPoint selection;
    selection.index = session.Int("row", 0);
    selection.type = session.Int("type", 4);
    dialog.SetSelection(selection);
    dialog.SetDirectRoute(session.Int("direct", 0) != 0);
    dialog.SetRcBuilder(session.builder);
    dialog.SetPanelName(u"최근목적지");
    dialog.DoModal();
    session.Print("result", dialog.GetResult());
    session.Print("tab", dialog.GetOpenedTab());
    PrintRows(session, dialog.GetRows());
    CSelectedPoint chosen;
    const bool valid = dialog.GetSelection(chosen);
    // With no selection, the starting one is copied back, but PrintSelection then prints only
    // selection.valid 0, so none of its fields appear.
    if (!valid) chosen = selection;
    PrintSelection(session, valid, chosen);
    session.Print("count.recent", list.GetCount());
}

void RunSafeDriveDialog(DialogSession& session) {
    CSafePointList& registered = CSafePointList::Added();
    CSafePointList& switchedOff = CSafePointList::Removed();
    CSafeDrivingDlg dialog(nullptr, registered, session.safePointFile, switchedOff, session.switchedOffFile);
    CSafePointSelection selection;
    // Any nonzero kind= maps to 1, e.g. kind=5 starts on list 1, and a missing or zero kind starts
    // on list 0.
    selection.listKind = session.Int("kind", 0) != 0 ? 1 : 0;
    selection.index = session.Int("row", 0);
    selection.type = session.Int("type", 4);
    dialog.SetSelection(selection);
    dialog.SetDirectRoute(session.Int("direct", 0) != 0);
    dialog.SetRcBuilder(session.builder);
    dialog.SetPanelName(u"안전운행관리");
    dialog.DoModal();
    session.Print("result", dialog.GetResult());
    session.Print("button", Utf16ToUtf8(dialog.GetButtonName().GetString()));
    PrintRows(session, dialog.GetRows());
    CSafePointSelection chosen;
    const bool valid = dialog.GetSelection(chosen);
    if (!valid) chosen = selection;
    PrintSelection(session, valid, chosen);
    // selection.list follows the shared selection lines and is printed only for a valid choice.
    if (valid) session.Print("selection.list", chosen.listKind);
    session.Print("restored", dialog.WasRestored() ? 1 : 0);
    // Both counts are read from the same list objects given to the dialog, after it has closed.
    session.Print("count.safe", registered.GetCount());
    session.Print("count.safeoff", switchedOff.GetCount());
}
