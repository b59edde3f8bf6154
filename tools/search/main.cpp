// velko-search --root DIR COMMAND ...: runs the searches of the search library over a device's
// "SearchDB" and prints key=value lines (UTF-8).
//   name TEXT [--expand]                      prefix search (or the word search)
//   address [--path i,j,k,l] [--lot TEXT]     area lists level by level, then a parcel
//   category --path i,j,k,l [--find TEXT]     the category tree and a district's facilities
//   poi N                                     the details of point of interest N
//   theme [--theme i --mode m --value v --text T --at X,Y]   themes and their places
//   versions                                  the version texts of the databases
//   --ui poi N|name|address|category|nearby|theme [--ui-type T] [--point-type P] [--direct-route]
//        [--at X,Y] [--no-mediator] [--prev FILE] [--script FILE --out DIR [--sdl]]
//                                             runs one search screen through the search facade
//                                             and prints its code, the record, then every call
//                                             the screen made to the program's mediator and map
//                                             callback (both recorded here): in a window for a
//                                             person, or driven by a script in the headless host
//                                             (in a window with --sdl); --prev FILE starts from a
//                                             record printed before; --at is the car's position
//                                             (network coordinates; ÷ 10 for themes), 가람시청
//                                             without it; --no-mediator leaves the mediator unset
// Positions print as the sheet code and offsets and as the map point the program forms. The
// screens come from a second program made from this main, which --ui runs in this one's place
// (SearchScreens.h).
#include "mapview/CodeRecord.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "search/CateIndex.h"
#include "search/NameSearcher.h"
#include "search/PoiFile.h"
#include "search/SearchFormat.h"
#include "search/SrchAddr.h"
#include "search/ThemeDB.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/StandardOutput.h"
#include "tools/common/KeyValue.h"
#include "tools/search/SearchScreens.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string U8(const char* cp949, std::size_t n = 4096) {
    return Cp949ToUtf8(std::string(cp949, tolvik::FieldLength(cp949, n)));
}

// Says why a search failed, on standard error; the exit code of a failed search.
int Failed(const std::string& why) {
    std::fprintf(stderr, "velko-search: %s\n", why.c_str());
    return velko::kExitFailed;
}

// " code= dx= dy= x= y=": the stored position and the map point the program forms from it. A
// list's places lie on a few sheets: each sheet's corner is worked out once.
std::string Position(const std::uint16_t pos[3]) {
    static std::map<std::uint16_t, std::pair<bool, POINT>> corners;
    auto known = corners.find(pos[0]);
    if (known == corners.end()) {
        char code[16];
        std::snprintf(code, sizeof code, "00%d", pos[0]);
        POINT a{0, 0}, b{0, 0};
        const bool onMap = SheetCodeToRect(code, a, b);
        known = corners.emplace(pos[0], std::make_pair(onMap, b)).first;
    }
    long x = -1, y = -1;
    if (known->second.first) {
        const POINT& b = known->second.second;
        x = static_cast<long>(static_cast<float>(b.x) * 1.2f) + pos[1];
        y = b.y + pos[2];
    }
    char out[96];
    std::snprintf(out, sizeof out, " code=%u dx=%u dy=%u x=%ld y=%ld", pos[0], pos[1], pos[2], x, y);
    return out;
}

int NameCommand(const SearchPaths& p, const std::string& text, bool expand) {
    CNameSearcher s;
    if (!s.Create() || !s.OpenOn(p.names.c_str(), p.admin.c_str())) {
        return Failed("cannot open the name database " + Utf16ToUtf8(p.names));
    }
    const std::string query = Utf8ToCp949(text);
    int code = 0;
    const bool ok = expand ? s.SearchExpanded(query.c_str(), code) : s.SearchPrefix(query.c_str(), code);
    std::printf("query=%s mode=%s code=%d count=%d\n", text.c_str(), expand ? "expanded" : "prefix", code,
                ok ? s.GetCount() : 0);
    if (!ok || s.GetCount() == 0) {
        velko::FlushStandardOutput();
        return Failed(code == 0 ? "nothing found: the name search does not take \"" + text +
                                      "\" (empty, or with a bare consonant)"
                                : "nothing found: no name " +
                                      std::string(expand ? "holds the words of" : "begins with") + " \"" +
                                      text + "\"");
    }
    for (int i = 0; i < s.GetCount(); ++i) {
        NameHit hit;
        if (!s.GetHit(i, hit)) {
            std::printf("hit=%d error=unreadable\n", i);
            continue;
        }
        std::printf("hit=%d name=%s region=%s%s poi=%u\n", i, velko::KeyValueText(U8(hit.name, 20)).c_str(),
                    velko::KeyValueText(U8(hit.text, 52)).c_str(), Position(hit.pos).c_str(),
                    s.GetDetailNumber(i));
    }
    return 0;
}

void PrintAreaList(CSrchAddr& a, int level) {
    std::printf("level=%d count=%d\n", level, a.GetListCount(level));
    for (int i = 0; i < a.GetListCount(level); ++i) {
        char name[21] = {};
        _ADDR_RESULT r;
        a.GetTypeName(level, i, name);
        a.GetSearchResult(level, i, r);
        std::printf("item=%d name=%s type=%d%s\n", i, U8(name, 20).c_str(), a.GetDownNodeType(level, i),
                    Position(r.pos).c_str());
    }
}

int AddressCommand(const SearchPaths& p, const std::vector<int>& path, bool hasLot, const std::string& lot) {
    CSrchAddr a;
    if (!a.OpenOn(p.address.c_str(), p.admin.c_str())) {
        return Failed("cannot open the address database " + Utf16ToUtf8(p.address));
    }
    for (std::size_t level = 0; level < path.size(); ++level) {
        const int index = path[level];
        if (index < 0 || index >= a.GetListCount(static_cast<int>(level))) {
            return Failed("--path: no entry " + std::to_string(index) + " at level " + std::to_string(level));
        }
        a.Search(static_cast<int>(level), index);
    }
    if (path.empty()) {
        PrintAreaList(a, 0);
        return 0;
    }
    const int depth = static_cast<int>(path.size()) - 1;
    _ADDR_RESULT r;
    char area[21] = {};
    a.GetSearchResult(depth, path.back(), r);
    a.GetTypeName(depth, path.back(), area);
    std::printf("selected=%s level=%d type=%d%s\n", U8(area, 20).c_str(), depth,
                a.GetDownNodeType(depth, path.back()), Position(r.pos).c_str());
    if (!hasLot) {
        if (depth < 3 && a.GetListCount(depth + 1) > 0) PrintAreaList(a, depth + 1);
        return 0;
    }
    unsigned char mountain = 0;
    int main = 0, sub = 0;
    if (!CSrchAddr::ParseLotText(Utf8ToCp949(lot), mountain, main, sub)) {
        return Failed("--lot " + lot + ": no parcel number");
    }
    a.SetDepth(depth);
    const int result = a.Search(mountain, main, sub);
    std::printf("lot=%s result=%d near=%d\n", lot.c_str(), result, a.GetNearLotCount());
    for (int i = 0; i < a.GetNearLotCount(); ++i) {
        _ADDR_RESULT n;
        a.GetSearchResult(4 + i, i, n);
        char detail[31];
        CSrchAddr::LotDetail(area, n.detail, detail);
        std::printf("near=%d lot=%s detail=%s%s\n", i, U8(n.detail, 31).c_str(), U8(detail, 31).c_str(),
                    Position(n.pos).c_str());
    }
    return 0;
}

int CategoryCommand(const SearchPaths& p, const std::vector<int>& path, bool hasFind,
                    const std::string& find) {
    CCateIndex c;
    if (!c.OpenOn(p.names.c_str(), p.admin.c_str())) {
        return Failed("cannot open the category tree " + Utf16ToUtf8(p.names));
    }
    for (std::size_t level = 0; level < path.size(); ++level) {
        if (!c.Select(static_cast<int>(level), path[level])) {
            return Failed("--path: no entry " + std::to_string(path[level]) + " at level " +
                          std::to_string(level));
        }
    }
    if (path.size() < 4) {
        const int level = static_cast<int>(path.size());
        std::printf("level=%d count=%d\n", level, c.GetListCount(level));
        for (int i = 0; i < c.GetListCount(level); ++i) {
            char name[31] = {};
            c.GetItemName(level, i, name);
            std::printf("item=%d name=%s\n", i, U8(name, 30).c_str());
        }
        return 0;
    }
    std::printf("facilities=%d\n", c.GetFacilityCount());
    int found = -1;
    const std::string prefix = Utf8ToCp949(find);
    for (int i = 0; i < c.GetFacilityCount(); ++i) {
        NameHit hit;
        if (!c.GetHit(i, hit)) {
            std::printf("facility=%d error=unreadable\n", i);
            continue;
        }
        if (found < 0 && hasFind && std::strncmp(hit.name, prefix.c_str(), prefix.size()) == 0) found = i;
        std::printf(
            "facility=%d name=%s region=%s%s poi=%u\n", i, velko::KeyValueText(U8(hit.name, 20)).c_str(),
            velko::KeyValueText(U8(hit.text, 52)).c_str(), Position(hit.pos).c_str(), c.GetDetailNumber(i));
    }
    if (hasFind) std::printf("find=%s index=%d\n", find.c_str(), found);
    if (hasFind && found < 0) {
        velko::FlushStandardOutput();
        return Failed("nothing found: no facility of the category begins with \"" + find + "\"");
    }
    return 0;
}

int PoiCommand(const SearchPaths& p, int n) {
    CPoiFile poi;
    if (!poi.Open(p.poi.c_str())) {
        return Failed("cannot open the point-of-interest database " + Utf16ToUtf8(p.poi));
    }
    _POI_RESULT r;
    if (!poi.ReadPOI(n, r)) {
        std::printf("poi=%d found=0\n", n);
        velko::FlushStandardOutput();
        return Failed("nothing found: no detail record " + std::to_string(n));
    }
    std::printf("poi=%d found=1 name=%s first=%d second=%d items=%zu\n", n, U8(r.name, 20).c_str(), r.first,
                r.second, r.items.size());
    for (std::size_t i = 0; i < r.items.size(); ++i)
        std::printf("item=%zu label=%s text=%s\n", i, U8(r.items[i].label, 40).c_str(),
                    U8(r.items[i].text, 2048).c_str());
    return 0;
}

int ThemeCommand(const SearchPaths& p, int theme, int mode, int value, const std::string& text, long atX,
                 long atY) {
    CThemeDB t;
    if (!t.Init(p.theme.c_str())) {
        return Failed("no theme files in " + Utf16ToUtf8(p.theme));
    }
    if (theme < 0) {
        std::printf("themes=%d\n", t.GetThemeCount());
        for (int i = 0; i < t.GetThemeCount(); ++i) {
            char title[41] = {}, description[101] = {};
            t.GetThemeTitle(i, title);
            t.GetThemeDescription(i, description);
            std::printf("theme=%d title=%s description=%s\n", i, U8(title, 40).c_str(),
                        U8(description, 100).c_str());
        }
        return 0;
    }
    if (!t.LoadTheme(theme)) {
        return Failed("--theme " + std::to_string(theme) + ": cannot load the theme");
    }
    t.SetCurrentPos(static_cast<std::int32_t>(atX), static_cast<std::int32_t>(atY));
    const bool found = t.Search(value, Utf8ToCp949(text).c_str(), mode);
    std::printf("theme=%d mode=%d value=%d found=%d count=%d regions=%d\n", theme, mode, value, found ? 1 : 0,
                found || mode == 0 ? t.GetCount() : 0, t.GetRegionCount());
    if (!found && mode != 0) {
        velko::FlushStandardOutput();
        return Failed("nothing found: no place of theme " + std::to_string(theme) + " answers mode " +
                      std::to_string(mode));
    }
    for (int i = 0; i < t.GetCount(); ++i) {
        ThemeRow row;
        if (!t.GetRow(i, row)) {
            std::printf("place=%d error=unreadable\n", i);
            continue;
        }
        std::printf("place=%d name=%s text=%s x=%u y=%u net_x=%lu net_y=%lu detail=%d\n", i,
                    U8(row.name, 20).c_str(), U8(row.text, 52).c_str(), row.x, row.y,
                    static_cast<unsigned long>(row.x) * 10, static_cast<unsigned long>(row.y) * 10,
                    t.GetDetailNumber(i));
    }
    return 0;
}

void PrintVersion(const char* key, bool ok, const _VERSION_INFO& v) {
    if (!ok) {
        std::printf("%s=unreadable\n", key);
        return;
    }
    std::printf("%s=%u %u %u %s %s\n", key, v.major, v.minor, v.revision,
                std::string(v.word1, tolvik::FieldLength(v.word1, 10)).c_str(),
                std::string(v.word2, tolvik::FieldLength(v.word2, 10)).c_str());
}

int VersionsCommand(const SearchPaths& p) {
    _VERSION_INFO v;
    CSrchAddr a;
    bool ok = a.GetAddrDBVersionInfo(p.address.c_str(), v);
    PrintVersion("address", ok, v);
    ok = CNameDBFile::ReadVersion(p.names.c_str(), v);
    PrintVersion("name", ok, v);
    ok = CNameDBFile::ReadVersion(p.admin.c_str(), v);
    PrintVersion("admin", ok, v);
    tolvik::DbFile poi;
    char text[32];
    ok = poi.Open(p.poi.c_str()) && poi.ReadAt(0, text, 32) && tolvik::ParseVersionText(text, v);
    PrintVersion("poi", ok, v);
    return 0;
}

} // namespace

// The options each command takes beyond --root and --data.
struct CommandOptions {
    const char* command;
    std::vector<std::string> options;
};
const CommandOptions kCommandOptions[] = {
    {"name", {"--expand"}},
    {"address", {"--path", "--lot"}},
    {"category", {"--path", "--find"}},
    {"poi", {}},
    {"theme", {"--theme", "--mode", "--value", "--text", "--at"}},
    {"versions", {}},
    {"--ui",
     {"--ui", "--ui-type", "--point-type", "--direct-route", "--at", "--no-mediator", "--prev", "--script",
      "--out", "--sdl"}},
};

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-search",
        "--root DIR [--data CEPATH] COMMAND\n"
        "--root DIR name TEXT [--expand]\n"
        "--root DIR address [--path i,j,k,l] [--lot TEXT]\n"
        "--root DIR category --path i,j,k,l [--find TEXT]\n"
        "--root DIR poi N\n"
        "--root DIR theme [--theme i --mode m --value v --text T --at X,Y]\n"
        "--root DIR versions\n"
        "--root DIR --ui poi N|name|address|category|nearby|theme [--ui-type T] [--point-type P]\n"
        "  [--direct-route] [--at X,Y] [--no-mediator] [--prev FILE] [--script FILE --out DIR "
        "[--sdl]]",
        "Runs the searches of the search library over a device's search databases, or a search "
        "screen through the library's entry point, and prints key=value lines.");
    std::string root, data, lot, find, themeText;
    std::vector<std::string> words;
    std::vector<long long> path;
    bool expand = false;
    int theme = -1, mode = 0, value = 0;
    velko::NumberPair at;
    UiOptions ui;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Option("--data", data, velko::Text("CEPATH"), "the map data folder on the device")
        .Default("the one the device finds");
    // An empty word is a word too: the name search says what it makes of an empty query.
    cli.Positionals(
        words,
        velko::Form<std::string>{"COMMAND",
                                 {},
                                 [](std::string_view text, std::string& value) {
                                     value = std::string(text);
                                     return true;
                                 }},
        "the search and its word: name TEXT, address, category, poi N, theme, versions (with --ui, "
        "the N of poi)");
    cli.Flag("--expand", expand, "name: the word search in place of the prefix search");
    cli.Option("--path", path,
               velko::Form<std::vector<long long>>{
                   "i,j,k,l", "one to four list indices from 0, parted by ','",
                   [](std::string_view t, std::vector<long long>& v) {
                       for (std::size_t n = 4; n >= 1; --n) {
                           std::vector<std::pair<long long, long long>> r(n, {0, INT_MAX});
                           if (velko::ReadWholes(t, ',', r, v)) return true;
                       }
                       return false;
                   }},
               "address, category: the entry chosen at each level");
    cli.Option("--lot", lot, velko::Text("TEXT"), "address: the parcel number searched in the area chosen");
    cli.Option("--find", find, velko::Text("TEXT"), "category: the first facility whose name begins so");
    cli.Option("--theme", theme, velko::Whole("i", 0, INT_MAX), "theme: the theme searched");
    cli.Option("--mode", mode, velko::Whole("m", 0, 2), "theme: 0 all places, 1 by region, 2 by distance")
        .Default("0");
    cli.Option("--value", value, velko::Whole("v", 0, INT_MAX),
               "theme: the region number (mode 1) or the distance in km (mode 2, 0 no limit)")
        .Default("0");
    cli.Option("--text", themeText, velko::Text("T"), "theme: the text the places must hold");
    cli.Option("--at", at,
               velko::Pair("X,Y", ',', 0, INT_MAX, 0, INT_MAX,
                           "network units (1/100 arc-second); for theme network units / 10"),
               "the car's position")
        .Default("가람시청 with --ui, 0,0 for theme");
    cli.Option(
        "--ui", ui.kind, velko::OneOf("KIND", {"poi", "name", "address", "category", "nearby", "theme"}),
        "runs this search screen (poi takes N) and prints its code, the record and every call it made");
    cli.Option("--ui-type", ui.uiType, velko::Whole("T", 0, 65535),
               "the screens' user-interface type (2004 basic)")
        .Default("2004");
    cli.Option("--point-type", ui.pointType, velko::Whole("P", 0, 255), "the point type the record carries")
        .Default("0");
    cli.Flag("--direct-route", ui.directRoute, "the screen routes directly");
    cli.Flag("--no-mediator", ui.noMediator, "leaves the program's mediator unset");
    cli.Option("--prev", ui.prev, velko::Text("FILE"), "starts from a record printed before");
    cli.Option("--script", ui.script, velko::Text("FILE"),
               "a script that drives the screen (headless unless --sdl)");
    cli.Option("--out", ui.frames, velko::Text("DIR"), "where the script's frames and logs go").Default(".");
    cli.Flag("--sdl", ui.sdl, "the script in an SDL window");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    const std::string command = ui.kind.empty() ? (words.empty() ? std::string() : words[0]) : "--ui";
    const CommandOptions* taken = nullptr;
    for (const CommandOptions& c : kCommandOptions)
        if (command == c.command) taken = &c;
    if (!taken)
        return cli.Refuse(words.empty() ? "no COMMAND or --ui KIND"
                                        : "unknown command \"" + command +
                                              "\" (name, address, category, poi, "
                                              "theme, versions or --ui KIND)");
    for (const CommandOptions& c : kCommandOptions)
        for (const std::string& option : c.options)
            if (cli.Given(option) &&
                std::find(taken->options.begin(), taken->options.end(), option) == taken->options.end())
                return cli.Refuse(option + " is not for " +
                                  (command == "--ui" ? "--ui" : "the " + command + " command"));
    // The words each command takes after its name.
    const std::size_t given = ui.kind.empty() ? words.size() - 1 : words.size();
    const std::size_t wanted =
        command == "name" || command == "poi" || (command == "--ui" && ui.kind == "poi") ? 1 : 0;
    if (given != wanted)
        return cli.Refuse(wanted ? (command == "name" ? "name takes one TEXT" : "poi takes one number N")
                                 : command + " takes no more words");
    const std::string word = wanted ? words.back() : std::string();
    int number = 0;
    if ((command == "poi" || command == "--ui") && wanted &&
        !cli.Check("poi", word, velko::Whole("N", 0, INT_MAX, "a point of interest's number"), number))
        return velko::kExitUsage;
    // --at: network units; a theme's positions are network units / 10.
    const bool themeUnits = command == "theme" || ui.kind == "theme";
    if (cli.Given("--at")) {
        const velko::Form<velko::NumberPair> unit =
            themeUnits ? velko::Pair("X,Y", ',', velko::kNetMinX / 10, velko::kNetMaxX / 10,
                                     velko::kNetMinY / 10, velko::kNetMaxY / 10,
                                     "network units / 10, X 4500000 to 4715999, Y 1191000 to "
                                     "1388999")
                       : velko::NetworkPoint();
        const std::string text = std::to_string(at.x) + "," + std::to_string(at.y);
        if (!cli.Check("--at", text, unit, at)) return velko::kExitUsage;
        ui.atX = static_cast<unsigned long>(at.x);
        ui.atY = static_cast<unsigned long>(at.y);
        ui.hasAt = true;
    }
    ui.number = number;
    DeviceRoot::SetRoot(root);
    std::u16string folder = Utf8ToUtf16(data);
    if (data.empty()) {
        if (const int code = velko::FindDeviceData("velko-search", cli.Given("--root"), folder); code >= 0)
            return code;
    } else if (const int code = velko::CheckDeviceRootFolder("velko-search", cli.Given("--root"), root);
               code >= 0) {
        // A data folder of its own is looked for in the device (one without it is a device without
        // its databases), but a root that is no folder is no device.
        return code;
    }
    const SearchPaths paths(folder);
    if (!ui.kind.empty()) return RunSearchScreen(argv, paths, ui);
    std::vector<int> levels;
    for (long long l : path) levels.push_back(static_cast<int>(l));
    if (command == "name") return NameCommand(paths, word, expand);
    if (command == "address") return AddressCommand(paths, levels, cli.Given("--lot"), lot);
    if (command == "category") return CategoryCommand(paths, levels, cli.Given("--find"), find);
    if (command == "poi") return PoiCommand(paths, number);
    if (command == "theme")
        return ThemeCommand(paths, theme, mode, value, themeText, static_cast<long>(at.x),
                            static_cast<long>(at.y));
    return VersionsCommand(paths);
}
