// The searches the main view runs: the name, address, category, theme and nearby searches of the
// main menu and the point-of-interest detail of the facility bar, each through the search
// library's screens. It keeps each search's result record between launches (so that "이전"
// reopens a screen as it was left) and the manager of the search whose screens are open, and it
// turns a chosen result into a choice the view takes (a route point at once, or the map moved to
// it). Everything else it needs of the view comes through ISearchHost.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "search/SearchRecords.h"

#include <cstdint>
#include <functional>

class CSearchManager;
class NaviMediator;
class NaviRcBuilder;

// What a search result asks for, whatever record it came in.
struct SearchChoice {
    POINT pos{0, 0};
    int kind = 0;
    CString name;
    int levelStep = 0;
    bool directRoute = false;
};

// What the searches ask of the view.
class ISearchHost {
public:
    virtual ~ISearchHost() = default;
    // How the screens are set up: the data folder, the skin's builder, the main screen's mode (-1
    // without one), and whether a goal is set (a chosen place may then become a route point at once).
    virtual CString SearchDataFolder() = 0;
    virtual NaviRcBuilder* SearchBuilder() = 0;
    virtual int SearchScreenMode() = 0;
    virtual bool SearchHasGoal() = 0;
    // Whether the basic menu is up, and the point kind its map pick is for.
    virtual bool SearchFromBasicMenu() = 0;
    virtual int SearchPointKind() = 0;
    // No search but the nearby one opens during a simulated drive.
    virtual bool SearchRefused() = 0;
    // The name of the search the menu's "이전" opens again.
    virtual void SetLastSearch(const CString& name) = 0;
    virtual CString LastSearch() = 0;
    // The map's centre in network coordinates.
    virtual void SearchCentre(std::int32_t& netX, std::int32_t& netY) = 0;
    // A chosen place taken: a route point at once, or the map moved to it. False when the route
    // point or waypoint was refused, so that the search opens its screens again.
    virtual bool TakeChoice(const SearchChoice& choice, const CString& screen) = 0;
    // A search ended without a place: the main screen as it was.
    virtual void SearchClosed() = 0;
    // The nearby search previews facilities on the map while its screens are up: the view steps
    // aside (and answers the facility category the map shows), previews a facility at a network
    // point and level step, comes back, and then takes a category applied to the map, the return
    // to the car, or nothing; NearbyDone ends every nearby search that did not take a place.
    virtual NaviMediator* NearbyMediator() = 0;
    virtual int OpenNearby() = 0;
    virtual void PreviewNearby(std::int32_t netX, std::int32_t netY, int levelStep) = 0;
    virtual void CloseNearby() = 0;
    virtual void NearbyCategory(int category) = 0;
    virtual void NearbyBackToCar() = 0;
    virtual void NearbyCancelled() = 0;
    virtual void NearbyDone() = 0;
};

class CViewSearches {
public:
    // The search screens a launch runs. Unset (the program), the manager's own StartSearch runs
    // them; a test sets a runner that fills the record and answers a code as StartSearch does,
    // and may read the manager's settings.
    struct Runners {
        std::function<int(CSearchManager&, _NAME_RESULT&)> name;
        std::function<int(CSearchManager&, _ADDR_RESULT&)> address;
        std::function<int(CSearchManager&, _CATE_RESULT&)> category;
        std::function<int(CSearchManager&, _THEME_RESULT&)> theme;
        std::function<int(CSearchManager&, _AROUND_RESULT&)> around;
        std::function<int(CSearchManager&, _POI_RESULT_AUTO&)> poi;
    };
    static Runners& TestRunners();

    explicit CViewSearches(ISearchHost& host) : m_host(host) {}

    // Each search, first opened or opened again (reenter) on its kept record.
    void SearchName(bool reenter);
    void SearchAddress(bool reenter, bool restoreOnRefusal);
    void SearchCategory(bool reenter);
    void SearchTheme(bool reenter);
    void SearchAround(bool reenter);
    // The detail of a facility-bar entry: its map point, name and number.
    void ShowPoiDetail(POINT at, const CString& name, int number);
    void SearchPoiInfo(bool repeat);

    // The result records kept between launches.
    _NAME_RESULT& NameResult() { return m_nameResult; }
    _ADDR_RESULT& AddrResult() { return m_addrResult; }
    _CATE_RESULT& CateResult() { return m_cateResult; }
    _THEME_RESULT& ThemeResult() { return m_themeResult; }
    _AROUND_RESULT& AroundResult() { return m_aroundResult; }
    _POI_RESULT_AUTO& PoiResult() { return m_poiResult; }
    // The manager of the search whose screens are open (null between searches).
    CSearchManager* ActiveSearch() const { return m_activeSearch; }

private:
    // One launch of the name, address or category search: the database check (the address
    // database or the name database), the screens run over the search's record, and the choice
    // taken from it; a refused route point runs the search again.
    struct PointSearch {
        bool addressDatabase = false;
        bool restoreOnRefusal = false;
        std::function<int(CSearchManager&)> run;
        std::function<bool(SearchChoice&)> choose;
        std::function<void()> again;
    };
    void RunPointSearch(const PointSearch& search);
    // Sets up a manager with the screen name, builder, UI type and direct-route flag.
    void PrepareSearch(CSearchManager& manager, const CString& screen);
    // The nearby search's map callback reaches the host running it.
    static int NearbyMapCallback(unsigned long x, unsigned long y, int level, int);

    ISearchHost& m_host;
    _NAME_RESULT m_nameResult;
    _ADDR_RESULT m_addrResult;
    _THEME_RESULT m_themeResult;
    _CATE_RESULT m_cateResult;
    _AROUND_RESULT m_aroundResult;
    _POI_RESULT_AUTO m_poiResult;
    CSearchManager* m_activeSearch = nullptr;
    // The facility-bar entry whose detail is shown, and the screen it was first opened under.
    POINT m_poiPoint{0, 0};
    CString m_poiName;
    CString m_poiScreen;
    static ISearchHost* s_nearbyHost;
};
