#include "tools/dialog/DialogSession.h"

#include <cerrno>
#include <cstdlib>

const std::vector<DialogEntry>& DialogTable() {
    // The keys each dialog's run reads from --set (the run functions' session.settings and
    // session.Int calls); route, clock, steps and page come from options of their own.
    static const std::vector<DialogEntry> table = {
        {"recent", RunRecentDialog, {"row", "type", "direct"}},
        {"safedrive", RunSafeDriveDialog, {"kind", "row", "type", "direct"}},
        {"dorva", RunDorvaDialog, {"text1", "text2", "text3", "type", "direct"}},
        {"latlon",
         RunLatLonDialog,
         {"text1", "text2", "text3", "text4", "text5", "text6", "type", "direct", "wgs84"}},
        {"pointreg",
         RunPointRegDialog,
         {"x", "y", "name", "folder", "row", "symbol", "voice", "editonly", "folderonly", "action",
          "values"}},
        {"pointtab", RunPointTabDialog, {"row", "folderrow", "type", "direct"}},
        {"routesave", RunRouteSaveDialog, {"name"}},
        {"savedroutes", RunSavedRoutesDialog, {}},
        {"routeinfo", RunRouteInfoDialog, {"type", "search"}},
        {"waypoints", RunWaypointsDialog, {"menu"}},
        {"player", RunPlayerDialog, {"speed"}},
        {"highway", RunHighwayDialog, {"facilities", "next", "speed", "bar"}},
        {"volume", RunVolumeDialog, {"volume", "novolume", "type"}},
        {"info", RunInfoDialog, {}},
        {"logpanel", RunLogPanelDialog, {"memory", "card", "logging", "storage"}},
        {"logo", RunLogoDialog, {}},
        {"warning", RunWarningDialog, {}},
        {"hotkey", RunHotKeyDialog, {"noexport", "nomodule"}},
        {"page", RunSettingsPageDialog, {}}, // its keys are those of the page run
    };
    return table;
}

const std::vector<std::string>& RunKeys() {
    static const std::vector<std::string> keys = {"device", "failwrites"};
    return keys;
}

int DialogSession::Int(const std::string& key, int fallback) const {
    const auto it = settings.find(key);
    if (it == settings.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    if (errno != 0 || !end || *end != 0 || value < -2147483647L || value > 2147483647L) return fallback;
    return static_cast<int>(value);
}
