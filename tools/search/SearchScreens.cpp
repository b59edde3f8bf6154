#include "tools/search/SearchScreens.h"

#include "base/InputPanel.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/files/InputFile.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "search/NaviMediator.h"
#include "search/SearchFormat.h"
#include "skinui/NaviRcBuilder.h"
#include "tools/common/CommandLine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string U8(const char* cp949, std::size_t n) {
    return Cp949ToUtf8(std::string(cp949, tolvik::FieldLength(cp949, n)));
}

// The key=value lines of a record printed before.
using RecordLines = std::vector<std::pair<std::string, std::string>>;

// A record printed before is a few dozen lines.
constexpr std::uint64_t kMaxRecordFileBytes = 1u << 20;

RecordLines ParseRecordLines(const std::string& text) {
    RecordLines out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

// Fills the place fields every result record has (map level, position, point type, routing).
template <typename Record> void ReadPlaceField(const std::string& key, int n, Record& r) {
    if (key == "map_level")
        r.mapLevel = static_cast<std::uint16_t>(n);
    else if (key == "code")
        r.pos[0] = static_cast<std::uint16_t>(n);
    else if (key == "dx")
        r.pos[1] = static_cast<std::uint16_t>(n);
    else if (key == "dy")
        r.pos[2] = static_cast<std::uint16_t>(n);
    else if (key == "point_type")
        r.pointType = static_cast<std::uint8_t>(n);
    else if (key == "route_directly")
        r.routeDirectly = static_cast<std::uint8_t>(n);
}

// Fills the fields of a name record that the lines name; text fields cut on a character boundary.
void ReadNameRecord(const RecordLines& lines, _NAME_RESULT& r) {
    for (const auto& [key, value] : lines) {
        const int n = std::atoi(value.c_str());
        if (key == "query")
            tolvik::CopyField(Utf8ToCp949(value), r.query, sizeof r.query);
        else if (key == "name")
            tolvik::CopyField(Utf8ToCp949(value), r.name, sizeof r.name);
        else if (key == "row")
            r.row = n;
        else
            ReadPlaceField(key, n, r);
    }
}

// Fills the fields of an address record that the lines name ("index" is "i0,i1,i2,i3").
void ReadAddrRecord(const RecordLines& lines, _ADDR_RESULT& r) {
    for (const auto& [key, value] : lines) {
        const int n = std::atoi(value.c_str());
        if (key == "lot")
            tolvik::CopyField(Utf8ToCp949(value), r.lotInput, sizeof r.lotInput);
        else if (key == "detail")
            tolvik::CopyField(Utf8ToCp949(value), r.detail, sizeof r.detail);
        else if (key == "index")
            std::sscanf(value.c_str(), "%d,%d,%d,%d", &r.levelIndex[0], &r.levelIndex[1], &r.levelIndex[2],
                        &r.levelIndex[3]);
        else
            ReadPlaceField(key, n, r);
    }
}

void PrintAddrRecord(const _ADDR_RESULT& r) {
    std::printf("lot=%s\ndetail=%s\nindex=%d,%d,%d,%d\nmap_level=%d\ncode=%d\ndx=%d\ndy=%d\npoint_type=%d\n"
                "route_directly=%d\n",
                U8(r.lotInput, sizeof r.lotInput).c_str(), U8(r.detail, sizeof r.detail).c_str(),
                r.levelIndex[0], r.levelIndex[1], r.levelIndex[2], r.levelIndex[3], r.mapLevel, r.pos[0],
                r.pos[1], r.pos[2], r.pointType, r.routeDirectly);
}

// Fills the fields of a category record that the lines name ("index" is "i0,i1,i2,i3,i4").
void ReadCateRecord(const RecordLines& lines, _CATE_RESULT& r) {
    for (const auto& [key, value] : lines) {
        const int n = std::atoi(value.c_str());
        if (key == "name")
            tolvik::CopyField(Utf8ToCp949(value), r.name, sizeof r.name);
        else if (key == "text")
            tolvik::CopyField(Utf8ToCp949(value), r.text, sizeof r.text);
        else if (key == "index")
            std::sscanf(value.c_str(), "%d,%d,%d,%d,%d", &r.index[0], &r.index[1], &r.index[2], &r.index[3],
                        &r.index[4]);
        else
            ReadPlaceField(key, n, r);
    }
}

void PrintCateRecord(const _CATE_RESULT& r) {
    std::printf("name=%s\ntext=%s\nindex=%d,%d,%d,%d,%d\nmap_level=%d\ncode=%d\ndx=%d\ndy=%d\npoint_type=%d\n"
                "route_directly=%d\n",
                U8(r.name, sizeof r.name).c_str(), U8(r.text, sizeof r.text).c_str(), r.index[0], r.index[1],
                r.index[2], r.index[3], r.index[4], r.mapLevel, r.pos[0], r.pos[1], r.pos[2], r.pointType,
                r.routeDirectly);
}

void PrintPoiRecord(const _POI_RESULT_AUTO& r) {
    std::printf("poi_index=%d\npoint_type=%d\nroute_directly=%d\nname=%s\n", r.poiIndex, r.pointType,
                r.routeDirectly, U8(r.name, sizeof r.name).c_str());
}

void PrintNameRecord(const _NAME_RESULT& r) {
    std::printf(
        "query=%s\nname=%s\nrow=%d\nmap_level=%d\ncode=%d\ndx=%d\ndy=%d\npoint_type=%d\nroute_directly=%d\n",
        U8(r.query, sizeof r.query).c_str(), U8(r.name, sizeof r.name).c_str(), r.row, r.mapLevel, r.pos[0],
        r.pos[1], r.pos[2], r.pointType, r.routeDirectly);
}

// The program's side of the nearby search, recorded: each call is printed after the record.
class RecordingMediator : public NaviMediator {
public:
    ~RecordingMediator() override {
        for (AroundFacilityItem* item : m_items) delete item;
    }
    void AddItem(AroundFacilityItem* item) override {
        if (!item) {
            calls.push_back("mediator=AddItem null");
            return;
        }
        calls.push_back("mediator=AddItem " + Describe(*item));
        m_items.push_back(item);
    }
    void SetItem(int i, const AroundFacilityItem& item) override {
        calls.push_back("mediator=SetItem " + std::to_string(i) + " " + Describe(item));
        if (i >= 0 && static_cast<std::size_t>(i) < m_items.size())
            *m_items[static_cast<std::size_t>(i)] = item;
    }
    void SetState(int state) override {
        calls.push_back("mediator=SetState " + std::to_string(state));
        // A new search starts a fresh marker list.
        if (state == 1) {
            for (AroundFacilityItem* item : m_items) delete item;
            m_items.clear();
        }
    }
    void ForwardKey(int key) override { calls.push_back("mediator=ForwardKey " + std::to_string(key)); }

    std::vector<std::string> calls;

private:
    static std::string Describe(const AroundFacilityItem& item) {
        return Utf16ToUtf8(item.name.GetString()) + " " + std::to_string(item.x) + " " +
               std::to_string(item.y) + " " + std::to_string(item.value);
    }
    std::vector<AroundFacilityItem*> m_items;
};

std::vector<std::string>* g_callbackCalls = nullptr;

int RecordMapCallback(unsigned long x, unsigned long y, int level, int height) {
    if (g_callbackCalls)
        g_callbackCalls->push_back("callback=" + std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(level) + " " + std::to_string(height));
    return 0;
}

// Fills the fields of a nearby record that the lines name.
void ReadAroundRecord(const RecordLines& lines, _AROUND_RESULT& r) {
    for (const auto& [key, value] : lines) {
        const int n = std::atoi(value.c_str());
        if (key == "kind")
            r.kind = n;
        else if (key == "name")
            tolvik::CopyField(Utf8ToCp949(value), r.name, sizeof r.name);
        else if (key == "x")
            r.x = n;
        else if (key == "y")
            r.y = n;
        else if (key == "category")
            r.category = n;
        else if (key == "shown_category")
            r.shownCategory = n;
        else if (key == "map_level")
            r.mapLevel = static_cast<std::uint8_t>(n);
        else if (key == "point_type")
            r.pointType = static_cast<std::uint8_t>(n);
        else if (key == "route_directly")
            r.routeDirectly = static_cast<std::uint8_t>(n);
        else if (key == "from_x")
            r.fromX = n;
        else if (key == "from_y")
            r.fromY = n;
        else if (key == "row")
            r.row = n;
    }
}

void PrintAroundRecord(const _AROUND_RESULT& r) {
    std::printf("kind=%d\nname=%s\nx=%d\ny=%d\ncategory=%d\nshown_category=%d\nmap_level=%d\npoint_type=%d\n"
                "route_directly=%d\nfrom_x=%d\nfrom_y=%d\nrow=%d\n",
                r.kind, U8(r.name, sizeof r.name).c_str(), r.x, r.y, r.category, r.shownCategory, r.mapLevel,
                r.pointType, r.routeDirectly, r.fromX, r.fromY, r.row);
}

// Fills the fields of a theme record that the lines name.
void ReadThemeRecord(const RecordLines& lines, _THEME_RESULT& r) {
    for (const auto& [key, value] : lines) {
        const long n = std::atol(value.c_str());
        if (key == "name")
            tolvik::CopyField(Utf8ToCp949(value), r.name, sizeof r.name);
        else if (key == "theme_kind")
            r.themeKind = static_cast<std::int32_t>(n);
        else if (key == "theme")
            r.theme = static_cast<std::int32_t>(n);
        else if (key == "row")
            r.row = static_cast<std::int32_t>(n);
        else if (key == "filter_mode")
            r.filterMode = static_cast<std::int32_t>(n);
        else if (key == "filter_selection")
            r.filterSelection = static_cast<std::int32_t>(n);
        else if (key == "text")
            tolvik::CopyField(Utf8ToCp949(value), r.text, sizeof r.text);
        else if (key == "x")
            r.x = static_cast<std::uint32_t>(n);
        else if (key == "y")
            r.y = static_cast<std::uint32_t>(n);
        else if (key == "map_level")
            r.mapLevel = static_cast<std::uint8_t>(n);
        else if (key == "point_type")
            r.pointType = static_cast<std::uint8_t>(n);
        else if (key == "route_directly")
            r.routeDirectly = static_cast<std::uint8_t>(n);
        else if (key == "from_x")
            r.fromX = static_cast<std::int32_t>(n);
        else if (key == "from_y")
            r.fromY = static_cast<std::int32_t>(n);
    }
}

void PrintThemeRecord(const _THEME_RESULT& r) {
    std::printf(
        "name=%s\ntheme_kind=%d\ntheme=%d\nrow=%d\nfilter_mode=%d\nfilter_selection=%d\ntext=%s\nx=%u\ny=%u\n"
        "map_level=%d\npoint_type=%d\nroute_directly=%d\nfrom_x=%d\nfrom_y=%d\n",
        U8(r.name, sizeof r.name).c_str(), r.themeKind, r.theme, r.row, r.filterMode, r.filterSelection,
        U8(r.text, sizeof r.text).c_str(), r.x, r.y, r.mapLevel, r.pointType, r.routeDirectly, r.fromX,
        r.fromY);
}

} // namespace

// One search screen through the facade, as the program runs it, driven by a host script.
int RunSearchScreen(char** /*argv*/, const SearchPaths& p, const UiOptions& o) {
    NaviRcBuilder builder;
    builder.OpenSkin(u"\\Program Files\\Velko\\res");
    NaviMessageBox box;
    box.Initialize(&builder);
    CSearchManager manager;
    manager.InitPath(p.data.c_str());
    manager.SetResourceBuilder(&builder);
    manager.SetUIType(o.uiType);
    manager.SetDirectRoute(o.directRoute);
    const bool basic = o.uiType == CSearchManager::kBasicUiType;
    if (o.kind == "address")
        manager.SetSearchName(basic ? u"AddressSearch" : u"AddressSearchAdv");
    else if (o.kind == "category")
        manager.SetSearchName(u"CateSearch");
    else if (o.kind == "nearby")
        manager.SetSearchName(basic ? u"AroundSearch" : u"AroundSearchAdv");
    else if (o.kind == "theme")
        manager.SetSearchName(basic ? u"ThemeSearch" : u"ThemeSearchAdv");
    else
        manager.SetSearchName(basic ? u"NameSearch" : u"NameSearchAdv");
    RecordingMediator mediator;
    std::vector<std::string> callbackCalls;
    g_callbackCalls = &callbackCalls;
    if (!o.noMediator) manager.SetNaviMediator(&mediator);
    manager.m_pMapCallback = RecordMapCallback;
    manager.SetStoragePath(p.data.c_str());
    // Without --at the car stands at 가람시청 (network 45763393, 13506433).
    if (o.hasAt)
        manager.InitCurrentPos(o.atX, o.atY);
    else if (o.kind == "theme")
        manager.InitCurrentPos(4576339, 1350643);
    else
        manager.InitCurrentPos(45763393, 13506433);
    _POI_RESULT_AUTO record;
    record.poiIndex = o.number;
    record.pointType = static_cast<std::uint8_t>(o.pointType);
    _NAME_RESULT name;
    name.pointType = static_cast<std::uint8_t>(o.pointType);
    _ADDR_RESULT address;
    address.pointType = static_cast<std::uint8_t>(o.pointType);
    _AROUND_RESULT around;
    around.pointType = static_cast<std::uint8_t>(o.pointType);
    _THEME_RESULT theme;
    theme.pointType = static_cast<std::uint8_t>(o.pointType);
    _CATE_RESULT category;
    category.pointType = static_cast<std::uint8_t>(o.pointType);
    if (!o.prev.empty()) {
        std::string text, error;
        if (!InputFile::ReadAll(o.prev, kMaxRecordFileBytes, text, error)) {
            std::fprintf(stderr, "velko-search: --prev %s\n", error.c_str());
            return 2;
        }
        const RecordLines lines = ParseRecordLines(text);
        if (o.kind == "address")
            ReadAddrRecord(lines, address);
        else if (o.kind == "category")
            ReadCateRecord(lines, category);
        else if (o.kind == "nearby")
            ReadAroundRecord(lines, around);
        else if (o.kind == "theme")
            ReadThemeRecord(lines, theme);
        else
            ReadNameRecord(lines, name);
    }
    int code = -1;
    auto run = [&] {
        // The program hides the shell's taskbar and input-panel button when it starts; the search
        // screens open over a screen without them.
        HideTaskbar();
        HideSipButton();
        if (o.kind == "name")
            code = manager.StartSearch(name);
        else if (o.kind == "address")
            code = manager.StartSearch(address);
        else if (o.kind == "category")
            code = manager.StartSearch(category);
        else if (o.kind == "nearby")
            code = manager.StartSearch(around);
        else if (o.kind == "theme")
            code = manager.StartSearch(theme);
        else
            code = manager.StartSearch(record);
        return 0;
    };
    std::string failure;
    if (o.script.empty() || o.sdl) {
        // A window for a person (no script), or the script presented in a window.
        SdlHostOptions options;
        options.script = o.script;
        options.outDir = o.frames.empty() ? "." : o.frames;
        options.title = "velko-search";
        SdlHost host(options);
        if (!host.Open(&failure))
            return velko::WindowNotOpened("velko-search", failure,
                                          "--ui ... --script FILE --out DIR, without --sdl");
        if (host.Run(run) == 3) failure = host.Failure();
    } else {
        HostOptions options;
        options.script = o.script;
        options.outDir = o.frames.empty() ? "." : o.frames;
        HeadlessHost host(options);
        if (!host.Prepare(&failure)) {
            std::fprintf(stderr, "velko-search: %s\n", failure.c_str());
            return 2;
        }
        host.Run(run);
        if (host.Failed()) failure = host.Failure();
    }
    box.Destruct();
    if (!failure.empty()) {
        std::fprintf(stderr, "velko-search: %s\n", failure.c_str());
        return velko::kExitScriptFailed;
    }
    std::printf("result=%d\n", code);
    if (o.kind == "name")
        PrintNameRecord(name);
    else if (o.kind == "address")
        PrintAddrRecord(address);
    else if (o.kind == "category")
        PrintCateRecord(category);
    else if (o.kind == "nearby")
        PrintAroundRecord(around);
    else if (o.kind == "theme")
        PrintThemeRecord(theme);
    else
        PrintPoiRecord(record);
    for (const std::string& call : mediator.calls) std::printf("%s\n", call.c_str());
    for (const std::string& call : callbackCalls) std::printf("%s\n", call.c_str());
    g_callbackCalls = nullptr;
    return 0;
}
