// The searches the main view runs (see ViewSearches.h). Each launch builds a manager on the stack,
// hands it the kept record of its search and turns the chosen result into a choice for the view.
#include "app/search/ViewSearches.h"

#include "app/shell/ShellUtilities.h"
#include "base/Coords.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/window/AfxControls.h"
#include "search/CSearchManager.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int kStrOutdatedSearchDb = 61221;
// The step at which a point-of-interest detail is shown.
constexpr int kPoiLevelStep = 8;

// A code page 949 text field as wide text: up to its first zero, never past its width.
template <std::size_t N> CString FieldText(const char (&field)[N]) {
    const std::size_t length = static_cast<std::size_t>(std::find(field, field + N, '\0') - field);
    CString name;
    name.Format(u"%s", Cp949ToUtf16(std::string_view(field, length)).c_str());
    return name;
}

// The map position of a record's cell code and offsets.
bool CellPosition(const std::uint16_t (&pos)[3], POINT& point) {
    return CodeToPosition(static_cast<std::int16_t>(pos[0]), static_cast<std::int16_t>(pos[1]),
                          static_cast<std::int16_t>(pos[2]), point);
}

// Nearby-search records hold x before the display's horizontal factor.
POINT AroundToMap(std::int32_t x, std::int32_t y) {
    return POINT{static_cast<LONG>(static_cast<double>(x) * 1.2), y};
}

template <class Record>
int Run(const std::function<int(CSearchManager&, Record&)>& runner, CSearchManager& manager, Record& record) {
    return runner ? runner(manager, record) : manager.StartSearch(record);
}

// Shows the outdated-database notice when the version check fails.
bool SearchDatabaseCurrent(bool current) {
    if (!current) NaviMessageBox::ShowMessage(AfxLoadString(kStrOutdatedSearchDb), NaviMessageBox::kNotice);
    return current;
}

// What a chosen name, address or category record asks for; false when its cell has no position.
template <class Record> bool ChoiceOf(const Record& record, const CString& name, SearchChoice& choice) {
    if (!CellPosition(record.pos, choice.pos)) return false;
    choice.kind = record.pointType;
    choice.name = name;
    choice.levelStep = record.mapLevel;
    choice.directRoute = record.routeDirectly != 0;
    return true;
}

} // namespace

ISearchHost* CViewSearches::s_nearbyHost = nullptr;

CViewSearches::Runners& CViewSearches::TestRunners() {
    static Runners runners;
    return runners;
}

void CViewSearches::PrepareSearch(CSearchManager& manager, const CString& screen) {
    manager.SetSearchName(screen);
    manager.SetResourceBuilder(m_host.SearchBuilder());
    manager.SetUIType(m_host.SearchScreenMode());
    manager.SetDirectRoute(m_host.SearchHasGoal());
}

// The name, address and category searches: one launch over the search's own screens and record.
void CViewSearches::RunPointSearch(const PointSearch& search) {
    const CString screen = m_host.LastSearch();
    CSearchManager manager;
    manager.InitPath(m_host.SearchDataFolder());
    PrepareSearch(manager, screen);
    CNaviVersion version;
    const bool current =
        search.addressDatabase ? manager.GetAddrDBVersion(version) : manager.GetNameDBVersion(version);
    if (!SearchDatabaseCurrent(current)) {
        if (search.restoreOnRefusal) m_host.SearchClosed();
        return;
    }
    m_activeSearch = &manager;
    const int result = search.run(manager);
    m_activeSearch = nullptr;
    if (result == CSearchManager::kChosen) {
        SearchChoice choice;
        if (!search.choose(choice)) {
            m_host.SearchClosed();
            return;
        }
        // A refused route point or waypoint: the same screens again, on the kept record.
        if (!m_host.TakeChoice(choice, screen)) search.again();
    } else if (result != CSearchManager::kCurrentPosition) {
        m_host.SearchClosed();
    }
}

void CViewSearches::SearchName(bool reenter) {
    if (m_host.SearchRefused()) return;
    if (!reenter) {
        const bool basic = m_host.SearchFromBasicMenu();
        m_host.SetLastSearch(basic ? u"NameSearch" : u"NameSearchAdv");
        // The record keeps the last search; only what the result is for is preset.
        m_nameResult.pointType = basic ? 2 : 4;
    }
    PointSearch search;
    search.run = [this](CSearchManager& manager) { return Run(TestRunners().name, manager, m_nameResult); };
    search.choose = [this](SearchChoice& c) {
        return ChoiceOf(m_nameResult, FieldText(m_nameResult.name), c);
    };
    search.again = [this] { SearchName(true); };
    RunPointSearch(search);
}

void CViewSearches::SearchAddress(bool reenter, bool restoreOnRefusal) {
    if (m_host.SearchRefused()) {
        if (restoreOnRefusal) m_host.SearchClosed();
        return;
    }
    if (!reenter) {
        const bool basic = m_host.SearchFromBasicMenu();
        m_host.SetLastSearch(basic ? u"AddressSearch" : u"AddressSearchAdv");
        m_addrResult = _ADDR_RESULT();
        if (basic) m_addrResult.pointType = static_cast<std::uint8_t>(m_host.SearchPointKind());
    }
    PointSearch search;
    search.addressDatabase = true;
    search.restoreOnRefusal = restoreOnRefusal;
    search.run = [this](CSearchManager& manager) {
        return Run(TestRunners().address, manager, m_addrResult);
    };
    search.choose = [this](SearchChoice& c) {
        return ChoiceOf(m_addrResult, FieldText(m_addrResult.detail), c);
    };
    search.again = [this, restoreOnRefusal] { SearchAddress(true, restoreOnRefusal); };
    RunPointSearch(search);
}

void CViewSearches::SearchCategory(bool reenter) {
    if (m_host.SearchRefused()) return;
    if (!reenter) {
        m_host.SetLastSearch(u"CateSearch");
        m_cateResult = _CATE_RESULT();
    }
    PointSearch search;
    search.run = [this](CSearchManager& manager) {
        return Run(TestRunners().category, manager, m_cateResult);
    };
    search.choose = [this](SearchChoice& c) {
        return ChoiceOf(m_cateResult, FieldText(m_cateResult.name), c);
    };
    search.again = [this] { SearchCategory(true); };
    RunPointSearch(search);
}

void CViewSearches::SearchTheme(bool reenter) {
    if (m_host.SearchRefused()) return;
    if (!reenter) {
        const bool basic = m_host.SearchFromBasicMenu();
        m_host.SetLastSearch(basic ? u"ThemeSearch" : u"ThemeSearchAdv");
        m_themeResult = _THEME_RESULT();
        if (basic) m_themeResult.pointType = static_cast<std::uint8_t>(m_host.SearchPointKind());
    }
    const CString screen = m_host.LastSearch();
    CSearchManager manager;
    manager.InitPath(m_host.SearchDataFolder());
    // The theme files measure in tenths of network units.
    std::int32_t netX = 0, netY = 0;
    m_host.SearchCentre(netX, netY);
    manager.InitCurrentPos(static_cast<unsigned long>(netX / 10), static_cast<unsigned long>(netY / 10));
    PrepareSearch(manager, screen);
    m_activeSearch = &manager;
    const int result = Run(TestRunners().theme, manager, m_themeResult);
    m_activeSearch = nullptr;
    if (result == CSearchManager::kChosen) {
        SearchChoice choice;
        std::int32_t x = 0, y = 0;
        NetToMapCoord(static_cast<std::int32_t>(m_themeResult.x), static_cast<std::int32_t>(m_themeResult.y),
                      x, y);
        choice.pos = POINT{x, y};
        choice.kind = m_themeResult.pointType;
        choice.name = FieldText(m_themeResult.name);
        choice.levelStep = m_themeResult.mapLevel;
        choice.directRoute = m_themeResult.routeDirectly != 0;
        if (!m_host.TakeChoice(choice, screen)) SearchTheme(true);
    } else if (result != CSearchManager::kCurrentPosition) {
        m_host.SearchClosed();
    }
}

int CViewSearches::NearbyMapCallback(unsigned long x, unsigned long y, int level, int) {
    if (s_nearbyHost)
        s_nearbyHost->PreviewNearby(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), level);
    return 0;
}

void CViewSearches::SearchAround(bool reenter) {
    if (!reenter) {
        const bool basic = m_host.SearchFromBasicMenu();
        m_host.SetLastSearch(basic ? u"AroundSearch" : u"AroundSearchAdv");
        m_aroundResult = _AROUND_RESULT();
        if (basic) m_aroundResult.pointType = static_cast<std::uint8_t>(m_host.SearchPointKind());
    }
    const CString screen = m_host.LastSearch();
    const CString dataFolder = m_host.SearchDataFolder();
    CSearchManager manager;
    manager.InitPath(dataFolder);
    manager.SetSearchName(screen);
    manager.m_pMapCallback = &NearbyMapCallback;
    manager.SetNaviMediator(m_host.NearbyMediator());
    manager.SetResourceBuilder(m_host.SearchBuilder());
    // The facility files ("Neigh\...") lie in the map data folder.
    manager.SetStoragePath(dataFolder.GetString());
    manager.SetDirectRoute(m_host.SearchHasGoal());
    std::int32_t netX = 0, netY = 0;
    m_host.SearchCentre(netX, netY);
    manager.InitCurrentPos(static_cast<unsigned long>(netX), static_cast<unsigned long>(netY));

    // The screen previews facilities on the map: the map stays where it is put and the main
    // screen's overlay steps aside until the search ends.
    m_aroundResult.shownCategory = m_host.OpenNearby();
    ISearchHost* const outer = s_nearbyHost;
    s_nearbyHost = &m_host;
    const int result = Run(TestRunners().around, manager, m_aroundResult);
    s_nearbyHost = outer;
    m_host.CloseNearby();

    if (result == CSearchManager::kChosen && m_aroundResult.kind == 1) {
        SearchChoice choice;
        choice.pos = AroundToMap(m_aroundResult.x, m_aroundResult.y);
        choice.kind = m_aroundResult.pointType;
        choice.name = FieldText(m_aroundResult.name);
        choice.levelStep = m_aroundResult.mapLevel;
        choice.directRoute = m_aroundResult.routeDirectly != 0;
        if (!m_host.TakeChoice(choice, screen)) SearchAround(true);
        return;
    }
    if (result == CSearchManager::kChosen)
        m_host.NearbyCategory(m_aroundResult.shownCategory);
    else if (result == CSearchManager::kCurrentPosition)
        m_host.NearbyBackToCar();
    else
        m_host.NearbyCancelled();
    m_host.NearbyDone();
}

void CViewSearches::ShowPoiDetail(POINT at, const CString& name, int number) {
    m_poiPoint = at;
    m_poiName = name;
    m_poiResult.poiIndex = number;
    const std::string bytes = Utf16ToCp949(std::u16string_view(m_poiName.GetString()));
    std::fill(std::begin(m_poiResult.name), std::end(m_poiResult.name), '\0');
    std::copy_n(bytes.data(), std::min(bytes.size(), sizeof m_poiResult.name - 1), m_poiResult.name);
    SearchPoiInfo(false);
}

void CViewSearches::SearchPoiInfo(bool repeat) {
    // A refused route point opens the screen again, under the name of its first opening.
    for (;; repeat = true) {
        if (!repeat || m_poiScreen.IsEmpty()) {
            const bool basic = m_host.SearchFromBasicMenu();
            m_poiScreen = basic ? u"POIInfo" : u"POIInfoAdv";
            m_poiResult.pointType = static_cast<std::uint8_t>(basic ? m_host.SearchPointKind() : 4);
            m_poiResult.routeDirectly = 0;
            m_host.SetLastSearch(m_poiScreen);
        }
        const CString screen = m_poiScreen;
        CSearchManager manager;
        manager.InitPath(m_host.SearchDataFolder());
        manager.SetUseMenuButton(false);
        PrepareSearch(manager, screen);
        m_activeSearch = &manager;
        const int result = Run(TestRunners().poi, manager, m_poiResult);
        m_activeSearch = nullptr;
        if (result == CSearchManager::kChosen) {
            SearchChoice choice;
            choice.pos = m_poiPoint;
            choice.kind = m_poiResult.pointType;
            choice.name = m_poiName;
            choice.levelStep = kPoiLevelStep;
            choice.directRoute = m_poiResult.routeDirectly != 0;
            // The library never clears the route-directly byte: the next opening starts without it.
            m_poiResult.routeDirectly = 0;
            if (m_host.TakeChoice(choice, screen)) return;
        } else {
            // The detail is opened from the information bar on the map, not from a menu: left
            // without a place it gives the map back as it stands, no menu opened again.
            return;
        }
    }
}
