// The route dialogs: saving a route under a name and the saved-routes list.
#include "app/points/PointCommands.h"
#include "app/routes/RouteSaveDlg.h"
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "platform/base/Text.h"
#include "tools/dialog/DialogSession.h"

namespace {

// Keeps the list's rows as the screen last showed them: as the list was filled when the dialog
// opened, and after each event but the closing one, which takes the list away. A run whose script
// ends with the dialog open gets no event at all.
class RowKeepingSaveDlg : public CRouteSaveDlg {
public:
    BOOL OnInitDialog() override {
        const BOOL done = CRouteSaveDlg::OnInitDialog();
        rows = ListedRoutes();
        return done;
    }
    void ProcessEvent(NaviCommand& cmd) override {
        rows = ListedRoutes();
        CRouteSaveDlg::ProcessEvent(cmd);
        if (GetSafeHwnd()) rows = ListedRoutes();
    }
    std::vector<CString> rows;
};

void RunRouteSave(DialogSession& session, const char16_t* screen) {
    RowKeepingSaveDlg dialog;
    // The navigator keeps saved routes in the storage folder in use, as the device's settings say.
    dialog.SetRouteFolder(CurrentStorageFolder(*CNaviConfig::GetInstance()) + u"\\");
    const auto name = session.settings.find("name");
    if (name != session.settings.end()) dialog.SetRouteName(CString(Utf8ToUtf16(name->second).c_str()));
    dialog.SetRcBuilder(session.builder);
    dialog.SetPanelName(screen);
    // The view's side of the saved-data screen: a new location moves the saved data there as the
    // screen stores it.
    dialog.SetStorageMover(
        [](int oldValue, const CString& doneText) { return ApplyStorageLocationChange(oldValue, doneText); });
    dialog.DoModal();
    session.Print("result", dialog.GetActionCode());
    session.Print("name", Utf16ToUtf8(dialog.GetRouteName().GetString()));
    session.Print("selected", Utf16ToUtf8(dialog.GetSelectedRoute().GetString()));
    session.Print("reverse", dialog.IsReverseSearch() ? 1 : 0);
    session.Print("location", dialog.GetChosenLocation());
    const std::vector<CString>& rows = dialog.rows;
    session.Print("rows", static_cast<long long>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        session.Print("row." + std::to_string(i), Utf16ToUtf8(rows[i].GetString()));
}

} // namespace

void RunRouteSaveDialog(DialogSession& session) {
    RunRouteSave(session, CRouteSaveDlg::kSaveScreen);
}
void RunSavedRoutesDialog(DialogSession& session) {
    RunRouteSave(session, CRouteSaveDlg::kSavedScreen);
}
