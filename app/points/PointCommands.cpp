/*
 * Runs the recent-destination and safe-driving-point dialogs with a selection the view keeps
 * between openings, and carries out a storage location switch. Both Run functions follow the same
 * order: return 0 without a dialog when there is nothing to list, configure the dialog and run it
 * modally, then read its result. A show or route-now result copies the chosen point back; if no
 * point comes back, the result becomes closed. ApplyStorageLocationChange moves the data only when
 * the configured storage setting and the old value disagree. It reports the outcome in a single
 * notice and, on success, reloads the position store from the new folder.
 */
#include "app/points/PointCommands.h"

#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "app/points/RecentDestTab.h"
#include "app/points/SafePointList.h"
#include "app/shell/AppValues.h"
#include "app/shell/StorageLocation.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/window/AfxControls.h"

namespace {
// String resource shown when the switch failed without being refused; a refusal's cause comes from
// the report's notes instead.
constexpr int kStringStorageNotChanged = 61212;
} // namespace

int RunRecentDestinations(CWnd* parent, NaviRcBuilder* builder, bool directRoute, CSelectedPoint& remembered,
                          CSelectedPoint& chosen) {
    CRecentDestList& list = CRecentDestList::Instance();
    // With an empty list no dialog runs, 0 is returned and remembered is left as it was.
    if (list.GetCount() < 1) return 0;
    CRecentDestTab dialog(parent, list, navi::g_recentDestPath);
    dialog.SetRcBuilder(builder);
    dialog.SetPanelName(u"최근목적지");
    dialog.SetDirectRoute(directRoute);
    dialog.SetSelection(remembered);
    dialog.DoModal();
    int result = dialog.GetResult();
    // Only these two results carry a point; any other result leaves chosen untouched.
    if (result == CRecentDestTab::kShow || result == CRecentDestTab::kRouteNow) {
        if (dialog.GetSelection(chosen)) {
            remembered = chosen;
        } else {
            NaviMessageBox::ShowMessage(u"최근목적지의 정보를 검색할 수 없습니다.", NaviMessageBox::kNotice);
            // Turning the result into closed makes the reset below also clear remembered, so the
            // vanished row is not preselected at the next opening.
            result = CRecentDestTab::kClosed;
        }
    }
    if (result == CRecentDestTab::kClosed || result == CRecentDestTab::kCurrentPosition) remembered.Reset();
    return result;
}

int RunSafeDrivingPoints(CWnd* parent, NaviRcBuilder* builder, bool directRoute,
                         CSafePointSelection& remembered, CSafePointSelection& chosen, bool& restored) {
    CSafePointList& registered = CSafePointList::Added();
    CSafePointList& switchedOff = CSafePointList::Removed();
    restored = false;
    // restored is already false here, so a caller that gets 0 sees no restore.
    if (registered.GetCount() < 1 && switchedOff.GetCount() < 1) return 0;
    const CNaviConfig* config = CNaviConfig::GetInstance();
    CSafeDrivingDlg dialog(parent, registered, config->GetItemPath(u"안전운행지점", -1), switchedOff,
                           config->GetItemPath(u"안전운행지점(지운것)", -1));
    dialog.SetRcBuilder(builder);
    dialog.SetPanelName(u"안전운행관리");
    dialog.SetDirectRoute(directRoute);
    dialog.SetSelection(remembered);
    dialog.DoModal();
    // Read for every result, since a restore can happen even when the dialog is simply closed.
    restored = dialog.WasRestored();
    int result = dialog.GetResult();
    if (result == CSafeDrivingDlg::kShow || result == CSafeDrivingDlg::kRouteNow) {
        if (dialog.GetSelection(chosen)) {
            remembered = chosen;
        } else {
            NaviMessageBox::ShowMessage(u"안전운행구간에 대한 정보를 확인할 수 없습니다.",
                                        NaviMessageBox::kNotice);
            result = CSafeDrivingDlg::kClosed;
        }
    }
    if (result == CSafeDrivingDlg::kClosed || result == CSafeDrivingDlg::kCurrentPosition) remembered.Reset();
    return result;
}

bool ApplyStorageLocationChange(int oldValue, const CString& doneText) {
    CNaviConfig* config = CNaviConfig::GetInstance();
    // Only zero against non-zero counts as a change: for example, old 0 with setting 1 proceeds,
    // while 1 with 2 returns true at once without moving anything.
    if ((config->GetValue(SettingId::CurrentStorage) != 0) == (oldValue != 0)) return true;
    StorageChangeReport report;
    const bool changed = ChangeStorageLocation(oldValue, &report);
    // One notice: first what it came to (a refusal's cause is among the notes), then the rest.
    CString said;
    const auto add = [&said](const CString& line) {
        // Empty lines are skipped and the others are joined by newlines, so an empty doneText adds
        // nothing.
        if (!line.IsEmpty()) said += (said.IsEmpty() ? CString() : CString(u"\n")) + line;
    };
    if (changed)
        add(doneText);
    else if (report.outcome != StorageChangeReport::Outcome::kRefused)
        add(AfxLoadString(kStringStorageNotChanged));
    for (const CString& note : StorageChangeNotes(report, false)) add(note);
    if (!said.IsEmpty()) NaviMessageBox::ShowMessage(said, NaviMessageBox::kNotice);
    // On failure the store keeps its current folder; no reload happens.
    if (!changed) return false;
    CPositionStore& store = CPositionStore::Instance();
    // The store is re-pointed only after a successful move, so it never reads from a half-moved
    // folder.
    store.SetBaseFolder(config->GetItemPath(u"현재저장위치", -1));
    store.Reload();
    return true;
}
