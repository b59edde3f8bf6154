// What the main view draws over the map (the line to the goal, the pedestrian's line, the car and
// its direction circle) and the status line it gives the main screen.
#include "LockEntryHolder.h"
#include "MainViewFixture.h"

#include "admin/AdminSearch.h"
#include "app/points/PositionStore.h"
#include "app/points/SafePointList.h"
#include "app/routes/RouteSummary.h"
#include "app/shell/LockSet.h"
#include "base/Coords.h"
#include "platform/base/Text.h"
#include "platform/gdi/AfxGdi.h"
#include "route/RouteManager.h"
#include "route/RoutePath.h"
#include "search/CSearchManager.h"
#include "search/PoiFile.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/controls/NaviAnimImage.h"
#include "skinui/controls/NaviCarMark.h"
#include "skinui/controls/NaviEventText.h"
#include "skinui/controls/NaviGuideArrow.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviReRouteMark.h"
#include "skinui/controls/NaviReRouteMark.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/controls/NaviTrafficReRouteMark.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviPoiBar.h"
#include "tools/mkdevice/NetworkModel.h"
#include "tools/mkdevice/Networks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace mainview_test {

namespace {

// A place of the sample region, kilometres east and north of its south-west corner, in map
// coordinates.
POINT SampleMapAt(double eastKm, double northKm) {
    const mkdev::NetPoint n = mkdev::KmToNet(45720000, 13470000, eastKm, northKm);
    std::int32_t x = 0, y = 0;
    NetToMapCoord(n.x, n.y, x, y);
    return POINT{x, y};
}

class MainViewOverlayTest : public MainViewTest {
protected:
    // One refresh of the overlay into a scratch bitmap; the status line's text afterwards.
    CString Refresh() {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 240, 320);
        CGdiObject* old = dc.SelectObject(&bitmap);
        m_view->RefreshOverlay(&dc, 0);
        dc.SelectObject(old);
        return EventText()->GetText();
    }
    NaviEventText* EventText() {
        return dynamic_cast<NaviEventText*>(m_view->GetMainScreen()->FindControl(u"EventString"));
    }
    NaviCarMark* Car() { return dynamic_cast<NaviCarMark*>(m_view->GetMainScreen()->FindControl(u"Car")); }
    POINT MapPoint(int sx, int sy) {
        std::int32_t x = sx, y = sy;
        EXPECT_EQ(m_view->GetMapWnd().ScreenToMap(x, y), 1);
        return POINT{x, y};
    }
    // A car route searched across the sample (by default from 4.25, 20.5 km to 24.25, 22.5 km)
    // and taken as the route to follow.
    void SearchSampleRoute(POINT s = SampleMapAt(4.25, 20.5), POINT g = SampleMapAt(24.25, 22.5)) {
        CRouteManager& routes = m_view->GetRouteManager();
        ASSERT_EQ(routes.Init(kDataFolder), 1);
        ASSERT_GE(routes.SetStart(s.x, s.y, u"출발"), 1);
        ASSERT_GE(routes.SetGoal(g.x, g.y, u"도착"), 1);
        ASSERT_EQ(routes.SearchRoute(), 0);
        routes.CommitRoute();
        routes.AcceptSelectedResult();
        ASSERT_NE(routes.GetRouteOption(0), 0);
    }
    int CountRow(int y, int x0, int x1, COLORREF c) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += Pixel(x, y) == c ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(MainViewOverlayTest, GoalDrawsADashedLineFromTheCentre) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    CRouteManager& routes = m_view->GetRouteManager();
    ASSERT_NE(routes.Init(kDataFolder), 0);
    ASSERT_NE(routes.CreateEngine(), 0);
    const COLORREF blue = RGB(0, 0, 150);
    Compose();
    EXPECT_EQ(CountRow(160, 125, 230, blue), 0);
    // A goal straight east of the centre, on the town's north-south road.
    const POINT goal = MapPoint(175, 160);
    ASSERT_GE(routes.SetGoal(goal.x, goal.y, u"목적지"), 1);
    ASSERT_TRUE(routes.HasGoal());
    Compose();
    ASSERT_TRUE(SavePng("mainview_goal.png"));
    const int dashes = CountRow(160, 125, 170, blue);
    EXPECT_GT(dashes, 10);
    EXPECT_LT(dashes, 46); // dashed, not solid
    // One pixel wide, nothing beyond the goal.
    EXPECT_EQ(CountRow(158, 125, 170, blue), 0);
    EXPECT_EQ(CountRow(162, 125, 170, blue), 0);
    EXPECT_EQ(CountRow(160, 180, 230, blue), 0);
}

TEST_F(MainViewOverlayTest, PedestrianModeDrawsAFivePixelLineToTheTarget) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    const COLORREF green = RGB(0, 150, 0);
    const POINT car = MapPoint(120, 160);
    const POINT target = MapPoint(120, 280);
    m_view->SetPedestrianMode(true);
    m_view->SetFollowing(true);
    m_view->SetVehicle(car.x, car.y, 0);
    m_view->GetRouteManager().SetPinnedPoint(target.x, target.y);
    Compose();
    ASSERT_TRUE(SavePng("mainview_walk.png"));
    // Below the car image, across the line: five green pixels centred on x = 120.
    for (int y : {220, 250}) {
        EXPECT_EQ(CountRow(y, 110, 130, green), 5) << y;
        EXPECT_EQ(Pixel(118, y), green);
        EXPECT_EQ(Pixel(122, y), green);
    }
}

TEST_F(MainViewOverlayTest, CarImageAndDirectionCircleFollowTheViewMode) {
    Open();
    CRouteManager& routes = m_view->GetRouteManager();
    ASSERT_NE(routes.Init(kDataFolder), 0);
    ASSERT_NE(routes.CreateEngine(), 0);
    const POINT centre{CMapDocState::kDefaultX, CMapDocState::kDefaultY};
    m_view->SetVehicle(centre.x, centre.y, 180);
    struct Case {
        int mode, car;
    } cases[] = {{0, 18}, {1, 0}, {2, NaviCarMark::kTwoPieceCar}};
    for (const Case& c : cases) {
        m_config->SetValue(SettingId::MapViewMode, (c.mode + 2) % 3);
        while (m_view->GetViewMode() != c.mode) m_view->CycleViewMode();
        m_view->SetVehicle(centre.x, centre.y, 180);
        Compose();
        EXPECT_EQ(Car()->GetCarIndex(), c.car) << "mode " << c.mode;
    }
    // With a goal due east (bearing 90): north up shows index 9; heading up with the car heading
    // south (index 18) gives 9 - 18 = -9, shown as 27; bird's-eye the fixed circle 37.
    while (m_view->GetViewMode() != 0) m_view->CycleViewMode();
    ASSERT_GE(routes.SetGoal(centre.x + 2000, centre.y, u"목적지"), 1);
    struct Dir {
        int mode, index;
    } dirs[] = {{0, 9}, {1, 27}, {2, CMainView::kBirdDirection}};
    for (const Dir& d : dirs) {
        while (m_view->GetViewMode() != d.mode) m_view->CycleViewMode();
        m_view->SetVehicle(centre.x, centre.y, 180);
        Compose();
        EXPECT_EQ(m_view->GetDirectionIndex(), d.index) << "mode " << d.mode;
    }
}

// The car stands clear of the map's labels: a label whose symbol the car would partly cover is
// left out of the frame, not drawn half under the car. The landmark 가람시청 (its purple symbol,
// 20 pixels square, centred on its point; 12.0 km east and 11.3 north) at level 11, north up; the
// car 20 pixels west of the symbol's middle covers its left half.
TEST_F(MainViewOverlayTest, TheCarStandsClearOfTheMapsLabels) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->SetLevelFromBar(11); // false when the map is at level 11 already
    ASSERT_EQ(m_view->GetMapLevel(), 11);
    const POINT hall = SampleMapAt(12.0, 11.3);
    m_view->MoveMapTo(hall.x, hall.y, 0);
    const COLORREF symbol = RGB(0x8A, 0x1A, 0x6A);
    Compose();
    // The box of the first symbol on the screen (another landmark may show the same symbol
    // elsewhere): the pixels of its colour within 22 of the first one found.
    int fx = -1, fy = -1;
    for (int y = 0; y < 320 && fx < 0; ++y)
        for (int x = 0; x < 240 && fx < 0; ++x)
            if (Pixel(x, y) == symbol) fx = x, fy = y;
    ASSERT_GE(fx, 0) << "the landmark's symbol is not on the screen";
    int left = 240, right = -1, top = 320, bottom = -1;
    for (int y = fy; y < std::min(320, fy + 22); ++y)
        for (int x = std::max(0, fx - 22); x < std::min(240, fx + 22); ++x)
            if (Pixel(x, y) == symbol)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    ASSERT_GE(right, 0) << "the landmark's symbol is not on the screen";
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    auto rightHalf = [&] {
        int n = 0;
        for (int y = cy - 9; y <= cy + 9; ++y)
            for (int x = cx + 2; x <= cx + 9; ++x) n += Pixel(x, y) == symbol;
        return n;
    };
    EXPECT_GT(rightHalf(), 40);
    const POINT car = MapPoint(cx - 20, cy);
    m_view->SetVehicle(car.x, car.y, 0);
    Compose();
    std::int32_t sx = car.x, sy = car.y;
    m_view->GetMapWnd().PointToScreen(sx, sy);
    ASSERT_TRUE(std::abs(sx - (cx - 20)) <= 1 && std::abs(sy - cy) <= 1) << sx << "," << sy;
    EXPECT_EQ(rightHalf(), 0);
    // A car far from it leaves it drawn.
    const POINT away = MapPoint(cx - 100, cy + 100);
    m_view->SetVehicle(away.x, away.y, 0);
    Compose();
    EXPECT_GT(rightHalf(), 40);
    m_view->SetVehicle(-1, -1, -1);
}

TEST(MainViewStatusLine, SpeedAndAltitudeAreBounded) {
    struct Case {
        int speed, altitude;
        const char16_t* text;
    } cases[] = {
        {2600, -120, u"속도: 250km/h 고도: 0m"}, {2500, 1234, u"속도: 250km/h 고도: 123m"},
        {2501, 0, u"속도: 250km/h 고도: 0m"},    {-5, 9, u"속도: 0km/h 고도: 0m"},
        {599, 10, u"속도: 59km/h 고도: 1m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainView::SpeedAltitudeText(c.speed, c.altitude).Str(), c.text)
            << c.speed << " " << c.altitude;
}

TEST(MainViewStatusLine, RoadTextsByKindAndNumber) {
    struct Case {
        int kind;
        long number;
        const char16_t* text;
    } cases[] = {
        {2, 88, u"올림픽대로"},
        {6, 77, u"강변북로"},
        {2, 12, u"12번도시고속도"},
        {1, 40, u"평택-음성고속도로"},
        {1, 1, u"경부고속도로"},
        {1, 551, u"중앙지선고속도로"},
        {1, 63, u""},
        {3, 7, u"7번국도"},
        {4, 317, u"317번지방도"},
        {5, 12, u"12번일반도로"},
        {0, 5, u""},
        {7, 5, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainView::RoadText(c.kind, c.number).Str(), c.text) << c.kind << "/" << c.number;
    EXPECT_EQ(std::u16string(CMainView::GetRoadNumberName(40)), u"평택-음성");
    EXPECT_EQ(std::u16string(CMainView::GetRoadNumberName(99)), u"");
}

TEST_F(MainViewOverlayTest, PositionLineAtTheSampleCentre) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    std::int32_t x = 0, y = 0;
    NetToMapCoord(45761782, 13504989, x, y);
    m_view->MoveMapTo(x, y, 0);
    m_view->SetEventMode(2);
    EXPECT_EQ(Refresh().Str(), u"E 127°06'57\" N 37°30'49\"");
}

// Mode 5: the location code of the map centre, at any level. Code 000-000-3606 is the cell whose
// centre lies at point-file (160005, 530005), map x = 160005 x 1.2 = 192006.
TEST_F(MainViewOverlayTest, LocationCodeLineAtAnyLevel) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->SetEventMode(5);
    for (int level : {11, 2}) {
        m_view->SetLevelFromBar(level);
        m_view->MoveMapTo(192006, 530005, 0);
        EventText()->SetText(u"");
        EXPECT_EQ(Refresh().Str(), u"000-000-3606") << level;
    }
}

TEST_F(MainViewOverlayTest, LevelTwoShowsNoDistrictPositionOrRoad) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    ASSERT_EQ(m_view->GetAdminSearch().OpenTbl("\\Storage Card\\MapData\\SearchDB\\"), 1);
    m_view->SetCurrentRoad(2, 88);
    for (int mode : {1, 2, 4}) {
        m_view->SetEventMode(mode);
        m_view->SetLevelFromBar(2);
        EventText()->SetText(u"");
        EXPECT_EQ(Refresh().Str(), u"") << mode;
        m_view->SetLevelFromBar(11);
        EXPECT_NE(Refresh().Str(), u"") << mode;
    }
    // Speed and altitude do not depend on the level.
    m_view->SetLevelFromBar(2);
    m_view->SetEventMode(3);
    EXPECT_EQ(Refresh().Str(), u"속도/고도 가용하지 않습니다.");
    GpsPosRecord fix;
    fix.status = 'A';
    fix.speed = 2600;
    fix.altitude = -120;
    m_view->SetFix(fix, true);
    EXPECT_EQ(Refresh().Str(), u"속도: 250km/h 고도: 0m");
}

// The first entry of a device's road-name index, read byte by byte: its map, link and name.
struct IndexedRoad {
    int map = -1, link = -1;
    std::u16string name;
};
IndexedRoad FirstIndexedRoad(const std::string& root) {
    const std::filesystem::path dir = std::filesystem::path(root) / "Storage Card" / "MapData" / "MRData";
    std::ifstream index(dir / "RoadNameIndex.bin", std::ios::binary),
        table(dir / "RoadNameTbl.bin", std::ios::binary);
    unsigned char head[12] = {};
    IndexedRoad road;
    if (!index.read(reinterpret_cast<char*>(head), sizeof head) ||
        (head[0] | head[1] | head[2] | head[3]) == 0)
        return road;
    road.map = static_cast<std::int16_t>(head[4] | head[5] << 8);
    road.link = static_cast<std::int16_t>(head[6] | head[7] << 8);
    const std::uint32_t offset =
        head[8] | head[9] << 8 | head[10] << 16 | static_cast<std::uint32_t>(head[11]) << 24;
    char name[20] = {};
    table.seekg(offset);
    table.read(name, sizeof name);
    road.name = Cp949ToUtf16(std::string(name, strnlen(name, sizeof name)));
    return road;
}

TEST_F(MainViewOverlayTest, RoadLineNamesTheDistrictAndTheRoad) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    const char* tables = "\\Storage Card\\MapData\\SearchDB\\";
    ASSERT_EQ(m_view->GetAdminSearch().OpenTbl(tables), 1);
    CAdminSearch lookup;
    ASSERT_EQ(lookup.OpenTbl(tables), 1);
    char gu[CAdminSearch::kAnswerSize] = {}, full[CAdminSearch::kAnswerSize] = {};
    ASSERT_EQ(lookup.GetGuName(CMapDocState::kDefaultX, CMapDocState::kDefaultY, gu), 1);
    ASSERT_EQ(lookup.DoSrch(CMapDocState::kDefaultX, CMapDocState::kDefaultY, full), 1);
    std::u16string district = Cp949ToUtf16(gu);
    if (district.size() > 4 && district.find(u'시') != std::u16string::npos)
        district = district.substr(0, district.find(u'시') + 1);
    m_view->SetEventMode(4);
    m_view->SetCurrentRoad(2, 88);
    EXPECT_EQ(Refresh().Str(), district + u"-올림픽대로");
    // A number the expressway table does not hold has no road text: the district line instead.
    m_view->SetCurrentRoad(1, 63);
    EXPECT_EQ(Refresh().Str(), Cp949ToUtf16(full));
    // With the car's link known, a road that no number names goes by the link's own name from
    // the road-name table (an expressway of a number the table lacks, a street without a number);
    // a road's number still names it first.
    const IndexedRoad road = FirstIndexedRoad(s_device->root.Path());
    ASSERT_GE(road.map, 0);
    ASSERT_FALSE(road.name.empty());
    struct Case {
        int kind;
        long number;
        std::u16string text;
    } cases[] = {{1, 63, district + u"-" + road.name},
                 {5, 0, district + u"-" + road.name},
                 {2, 0, district + u"-" + road.name},
                 {3, 43, district + u"-43번국도"}};
    for (const Case& c : cases) {
        m_view->SetCurrentRoad(c.kind, c.number, road.map, road.link);
        EXPECT_EQ(Refresh().Str(), c.text) << c.kind << "/" << c.number;
    }
}

// The route summary of a trip across the sample names its roads: from 나래 (its main road) by
// the national roads 43 and 44, the numbered roads by their numbers, the towns' main roads by
// their own names from the road-name table.
TEST_F(MainViewOverlayTest, RouteSummaryNamesTheSampleRoads) {
    Open();
    SearchSampleRoute();
    CRoute* route = m_view->GetRouteManager().SelectedRoute();
    ASSERT_NE(route, nullptr);
    ASSERT_NE(route->path, nullptr);
    CNetLinkSource source(kDataFolder);
    CRouteSummary summary;
    summary.Build(*route->path, u"출발", u"도착", {}, source, [](int number) {
        return CString(CMainView::GetRoadNumberName(static_cast<short>(number)));
    });
    std::vector<std::u16string> roads;
    for (const RouteSummaryEntry& e : summary.Entries())
        if (e.kind == RouteSummaryEntry::kRoad) roads.push_back(Cp949ToUtf16(e.name));
    ASSERT_GE(roads.size(), 4u);
    EXPECT_EQ(roads.front(), u"나래중앙로");
    EXPECT_EQ(roads.back(), u"도착"); // the destination's entry
    auto at = [&](const std::u16string& name) {
        return std::find(roads.begin(), roads.end(), name) - roads.begin();
    };
    EXPECT_LT(at(u"43번국도"), at(u"44번국도"));
    EXPECT_LT(at(u"44번국도"), static_cast<long>(roads.size()) - 1);
    for (const std::u16string& name : roads) {
        EXPECT_NE(name, u"일반도로");
        EXPECT_NE(name, u"");
    }
}

TEST_F(MainViewOverlayTest, LoggingLineOnEveryFourthRefreshWhileFollowing) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->SetEventMode(3);
    m_view->SetLogging(true);
    m_view->SetFollowing(true);
    // Painting during the set-up has counted some refreshes already: find the first logging
    // line, then it comes back on every fourth refresh and the speed line in between.
    int first = 0;
    while (first < 4 && Refresh().Str() != u"Logging..(7.8V)") ++first;
    ASSERT_LT(first, 4);
    for (int i = 1; i <= 8; ++i) {
        const CString text = Refresh();
        if (i % 4 == 0)
            EXPECT_EQ(text.Str(), u"Logging..(7.8V)") << i;
        else
            EXPECT_EQ(text.Str(), u"속도/고도 가용하지 않습니다.") << i;
    }
    // Not following: never.
    m_view->SetFollowing(false);
    for (int i = 1; i <= 8; ++i) EXPECT_NE(Refresh().Str(), u"Logging..(7.8V)") << i;
}

namespace mainview_test {

// A safe-driving point the user added shows its sign up and to the left of the point and its
// number "@1" to the right, above level 6 and only while the document says such points exist.
TEST_F(MainViewOverlayTest, SafeDrivingPointsShowTheirSignAndNumberAboveLevelSix) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    const POINT at = MapPoint(60, 120);
    CSafePointRecord point;
    MapToNetCoord(at.x, at.y, point.x, point.y);
    CSafePointList::Added().Clear();
    ASSERT_TRUE(CSafePointList::Added().Add(point));
    std::int32_t sx = at.x, sy = at.y;
    auto frame = [&] {
        Compose();
        // Where the point lands after the round trip through network coordinates.
        sx = at.x;
        sy = at.y;
        NetToMapCoord(point.x, point.y, sx, sy);
        m_view->GetMapWnd().PointToScreen(sx, sy);
        std::vector<COLORREF> px;
        for (int y = 80; y < 130; ++y)
            for (int x = 30; x < 110; ++x) px.push_back(Pixel(x, y));
        return px;
    };
    // Counts the pixels of a rectangle (relative to the point) that differ between two frames.
    auto changed = [&](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int x0, int y0, int x1,
                       int y1) {
        int n = 0;
        for (int y = sy + y0; y < sy + y1; ++y)
            for (int x = sx + x0; x < sx + x1; ++x)
                if (y >= 80 && y < 130 && x >= 30 && x < 110)
                    n += a[static_cast<std::size_t>((y - 80) * 80 + (x - 30))] !=
                         b[static_cast<std::size_t>((y - 80) * 80 + (x - 30))];
        return n;
    };
    m_doc->safePointsExist = false;
    const std::vector<COLORREF> without = frame();
    m_doc->safePointsExist = true;
    const std::vector<COLORREF> with = frame();
    EXPECT_EQ(std::abs(sx - 60) <= 1 && std::abs(sy - 120) <= 1, true) << sx << " " << sy;
    EXPECT_GT(changed(without, with, -16, -24, 0, -4), 10);  // the sign
    EXPECT_GT(changed(without, with, 8, -20, 30, -6), 5);    // "@1"
    EXPECT_EQ(changed(without, with, -30, -30, -17, 10), 0); // nothing left of the sign
    // The number is written in the map's text colour: black by day, white when the night scheme
    // makes the map's texts white (so it stands out from the dark map).
    auto count = [&](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, COLORREF colour) {
        int n = 0;
        for (int y = sy - 20; y < sy - 6; ++y)
            for (int x = sx + 8; x < sx + 30; ++x) {
                const std::size_t i = static_cast<std::size_t>((y - 80) * 80 + (x - 30));
                n += y >= 80 && y < 130 && x >= 30 && x < 110 && b[i] != a[i] && b[i] == colour;
            }
        return n;
    };
    EXPECT_GT(count(without, with, RGB(0, 0, 0)), 5);
    const COLORREF dayText = m_doc->textColor;
    m_doc->textColor = RGB(255, 255, 255);
    const std::vector<COLORREF> night = frame();
    m_doc->textColor = dayText;
    EXPECT_GT(count(without, night, RGB(255, 255, 255)), 5);
    EXPECT_EQ(count(without, night, RGB(0, 0, 0)), 0);
    // Level 6 and below: not drawn.
    ASSERT_TRUE(m_view->SetLevelFromBar(6));
    m_doc->safePointsExist = false;
    const std::vector<COLORREF> lowWithout = frame();
    m_doc->safePointsExist = true;
    const std::vector<COLORREF> lowWith = frame();
    EXPECT_EQ(changed(lowWithout, lowWith, -40, -30, 40, 10), 0);
    CSafePointList::Added().Clear();
}

// The active safe-driving alert shows its kind's sign above-left of its point (kinds 1-3; level
// above 4); no alert, no sign.
TEST_F(MainViewOverlayTest, TheActiveAlertShowsItsSignAtItsPoint) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    auto* mark = dynamic_cast<NaviSafeZoneMark*>(m_view->GetMainScreen()->FindControl(u"SafeZone"));
    ASSERT_NE(mark, nullptr);
    const POINT at = MapPoint(120, 160);
    std::int32_t nx = 0, ny = 0;
    MapToNetCoord(at.x, at.y, nx, ny);
    std::int32_t sx = 0, sy = 0;
    NetToMapCoord(nx, ny, sx, sy);
    m_view->GetMapWnd().PointToScreen(sx, sy);
    mark->SetSpeed(60);
    auto frame = [&](int distance, int kind) {
        mark->SetAlert(nx, ny, 0, distance, kind, 0, 0, 0, 0);
        Compose();
        std::vector<COLORREF> px;
        for (int y = sy - 23; y < sy - 3; ++y)
            for (int x = sx - 16; x < sx + 4; ++x) px.push_back(Pixel(x, y));
        return px;
    };
    const std::vector<COLORREF> none = frame(-1, 2);
    int changed = 0;
    const std::vector<COLORREF> sign = frame(300, 2);
    for (std::size_t i = 0; i < none.size(); ++i) changed += none[i] != sign[i];
    EXPECT_GT(changed, 20);
    // Kinds 1 and 3 have their signs too; a kind outside 1-3 has none.
    EXPECT_NE(frame(300, 1), none);
    EXPECT_NE(frame(300, 3), none);
    EXPECT_EQ(frame(300, 5), none);
    mark->SetAlert(0, 0, 0, -1, 0, 0, 0, 0, 0);
}

// The receiver icon shows while the broadcast receiver is used or downloaded traffic is valid.
TEST_F(MainViewOverlayTest, TheReceiverIconFollowsTheReceiverAndTheTrafficInformation) {
    Open();
    NaviControl* receiver = m_view->GetMainScreen()->FindControl(u"Zarn");
    ASSERT_NE(receiver, nullptr);
    struct Case {
        int receiverSetting;
        std::uint8_t trafficValid;
        bool shown;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}, Case{1, 1, true}}) {
        m_config->SetValue(SettingId::BroadcastReceiver, c.receiverSetting);
        m_config->SetTrafficValidFlag(c.trafficValid);
        Refresh();
        EXPECT_EQ(receiver->IsVisible(), c.shown) << c.receiverSetting << " " << int(c.trafficValid);
    }
    m_config->SetValue(SettingId::BroadcastReceiver, 0);
    m_config->SetTrafficValidFlag(0);
}

// The POI bar learns the follow state at each refresh: it can show only while the map is away
// from the car.
TEST_F(MainViewOverlayTest, ThePoiBarCanShowOnlyWhileTheMapIsAwayFromTheCar) {
    Open();
    auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
    ASSERT_NE(poiBar, nullptr);
    ASSERT_TRUE(poiBar->IsVisible());
    m_view->SetFollowing(false);
    Refresh();
    EXPECT_TRUE(poiBar->IsShowable());
    m_view->SetFollowing(true);
    Refresh();
    EXPECT_FALSE(poiBar->IsShowable());
    m_view->SetFollowing(false);
    Refresh();
    EXPECT_TRUE(poiBar->IsShowable());
}

// The POI bar shows while hidden, simulating, suppressed, the car followed and the route-result
// overlay are all clear: the map moved away from the car shows it whether a route is planned,
// accepted ("경로정보" closed with "현위치") or being guided, and following the car hides it. A
// sweep over the four states a drive can be in.
TEST_F(MainViewOverlayTest, ThePoiBarShowsOnTheMapMovedAwayWithOrWithoutARoute) {
    Open();
    auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
    ASSERT_NE(poiBar, nullptr);
    for (int bits = 0; bits < 16; ++bits) {
        const bool routeSet = bits & 1, accepted = bits & 2, guiding = bits & 4, following = bits & 8;
        if (accepted && !routeSet) continue; // a route is accepted only once planned
        SCOPED_TRACE(testing::Message() << "route " << routeSet << " accepted " << accepted << " guiding "
                                        << guiding << " following " << following);
        if (routeSet && m_view->GetRouteManager().GetRouteOption(0) == 0) SearchSampleRoute();
        if (HasFatalFailure()) return;
        if (!routeSet) m_view->GetRouteManager().ClearRoute();
        ASSERT_EQ(m_view->GetRouteManager().GetRouteOption(0) != 0, routeSet);
        m_view->ClearRouteAccepted();
        if (accepted) m_view->AcceptRoute(2);
        ASSERT_FALSE(m_view->GetMainScreen()->IsRouteResultMode());
        m_view->SetGuiding(guiding);
        m_view->SetFollowing(following);
        Refresh();
        EXPECT_EQ(poiBar->IsShowable(), !following);
    }
    m_view->SetGuiding(false);
    m_view->ClearRouteAccepted();
}

// With the receiver icon shown the volume icon moves up to its second place, 118 above the
// bottom of the 320-high screen instead of 83.
TEST_F(MainViewOverlayTest, TheVolumeIconMovesUpWhileTheReceiverIconShows) {
    Open();
    NaviControl* volume = m_view->GetMainScreen()->FindControl(u"Mute");
    ASSERT_NE(volume, nullptr);
    Refresh();
    EXPECT_EQ(volume->GetPos().x, 4);
    EXPECT_EQ(volume->GetPos().y, 320 - 83);
    m_config->SetValue(SettingId::BroadcastReceiver, 1);
    Refresh();
    EXPECT_EQ(volume->GetPos().x, 4);
    EXPECT_EQ(volume->GetPos().y, 320 - 118);
    m_config->SetValue(SettingId::BroadcastReceiver, 0);
    Refresh();
    EXPECT_EQ(volume->GetPos().y, 320 - 83);
}

// The re-route button shows while a searched route is followed (guidance running) outside
// pedestrian mode.
TEST_F(MainViewOverlayTest, TheRerouteButtonShowsWhileAFollowedRouteMayBeSearchedAgain) {
    Open();
    NaviControl* reroute = m_view->GetMainScreen()->FindControl(u"ReRoute");
    ASSERT_NE(reroute, nullptr);
    m_view->SetGuiding(true);
    Refresh();
    EXPECT_FALSE(reroute->IsVisible()); // no route
    SearchSampleRoute();
    if (HasFatalFailure()) return;
    Refresh();
    EXPECT_TRUE(reroute->IsVisible());
    m_view->SetPedestrianMode(true);
    Refresh();
    EXPECT_FALSE(reroute->IsVisible());
    m_view->SetPedestrianMode(false);
    m_view->SetGuiding(false);
    Refresh();
    EXPECT_FALSE(reroute->IsVisible());
}

// The re-search mark's image from the settings: automatic re-search off the route (setting 17);
// while traffic is available (the receiver used, setting 32) the ordinary or traffic variant, by
// whether traffic is used (broadcast traffic: settings 14 and 32 both on).
TEST_F(MainViewOverlayTest, TheReSearchMarkShowsTheReSearchAndTrafficSettings) {
    Open();
    auto* mark = dynamic_cast<NaviReRouteMark*>(m_view->GetMainScreen()->FindControl(u"ReRoute"));
    ASSERT_NE(mark, nullptr);
    const struct {
        int setting17, setting32, setting14;
        const char16_t* image;
    } cases[] = {
        {1, 0, 1, u"재탐색_자동"},     {0, 0, 1, u"재탐색_수동"},     {1, 1, 1, u"교통재탐색_자동"},
        {0, 1, 1, u"교통재탐색_수동"}, {1, 1, 0, u"일반재탐색_자동"}, {0, 1, 0, u"일반재탐색_수동"},
    };
    for (const auto& c : cases) {
        m_config->SetValue(SettingId::ResearchOffRoute, c.setting17);
        m_config->SetValue(SettingId::BroadcastReceiver, c.setting32);
        m_config->SetValue(SettingId::UseTraffic, c.setting14);
        m_view->UpdateDisplayFlags();
        Refresh();
        EXPECT_EQ(CString(NaviReRouteMark::ImageName(mark->ImageShown())), CString(c.image))
            << c.setting17 << c.setting32 << c.setting14;
    }
    m_config->SetValue(SettingId::BroadcastReceiver, 0);
    m_config->SetValue(SettingId::UseTraffic, 1);
    m_config->SetValue(SettingId::ResearchOffRoute, 1);
}

// A saved position shows its name in a light-yellow box (0xA5FFFF) right of the point, the box's
// inside starting at (x + 20, y - 11), and its icon left of the point at (x - 20, y - 13); only
// above level 7 and while the document says positions exist.
TEST_F(MainViewOverlayTest, SavedPositionsShowTheirNameInABoxAndTheirIconAboveLevelSeven) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    CPositionStore& store = CPositionStore::Instance();
    const CString folder = u"\\My Documents\\Velko\\overlaypos";
    std::filesystem::create_directories(DeviceRoot::Resolve(folder));
    store.SetBaseFolder(folder);
    store.Reload();
    const POINT at = MapPoint(60, 120);
    CPosRecord position;
    const std::string name = Utf8ToCp949("회사");
    std::memcpy(position.name, name.data(), name.size());
    MapToNetCoord(at.x, at.y, position.x, position.y);
    position.value1 = 1; // speaker
    position.value2 = 2; // icon
    ASSERT_TRUE(store.Add(u"기본", position));
    ASSERT_NE(m_view->GetMainScreen()->GetSymbolManager()->InterestIcon(2), nullptr);
    std::int32_t sx = 0, sy = 0;
    NetToMapCoord(position.x, position.y, sx, sy);
    m_view->GetMapWnd().PointToScreen(sx, sy);
    const COLORREF fill = RGB(0xFF, 0xFF, 0xA5);
    auto frame = [&](bool exist) {
        m_doc->savedPositionsExist = exist;
        Compose();
        std::vector<COLORREF> px;
        for (int y = sy - 30; y < sy + 30; ++y)
            for (int x = sx - 40; x < sx + 80; ++x) px.push_back(Pixel(x, y));
        return px;
    };
    auto changed = [&](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int x0, int y0, int x1,
                       int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto i = static_cast<std::size_t>((y + 30) * 120 + (x + 40));
                n += a[i] != b[i];
            }
        return n;
    };
    const std::vector<COLORREF> without = frame(false);
    const std::vector<COLORREF> with = frame(true);
    EXPECT_TRUE(std::abs(sx - 60) <= 1 && std::abs(sy - 120) <= 1) << sx << " " << sy;
    // The box: filled at its inside's top-left corner and along the text's line; not left of x + 17.
    EXPECT_EQ(Pixel(sx + 20, sy - 11), fill);
    EXPECT_NE(Pixel(sx + 16, sy - 11), fill);
    int filled = 0, dark = 0;
    for (int x = sx + 20; x < sx + 60; ++x)
        for (int y = sy - 11; y < sy + 2; ++y) {
            filled += Pixel(x, y) == fill;
            dark += Pixel(x, y) == RGB(0, 0, 0);
        }
    EXPECT_GT(filled, 100);
    EXPECT_GT(dark, 10); // the name's letters
    // The icon from (x - 20, y - 13); none of the mark further left (the map may leave out a
    // label of its own there that the mark's name or icon would have covered).
    EXPECT_GT(changed(without, with, -20, -13, 0, 3), 10);
    int markLeft = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 19; ++x) markLeft += with[static_cast<std::size_t>(y * 120 + x)] == fill;
    EXPECT_EQ(markLeft, 0);
    // Level 7: none of it, anywhere on the screen.
    ASSERT_TRUE(m_view->SetLevelFromBar(7));
    auto screen = [&](bool exist) {
        m_doc->savedPositionsExist = exist;
        Compose();
        std::vector<COLORREF> px;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) px.push_back(Pixel(x, y));
        return px;
    };
    EXPECT_EQ(screen(false), screen(true));
    ASSERT_TRUE(m_view->SetLevelFromBar(8));
    m_doc->savedPositionsExist = true;
    Compose();
    NetToMapCoord(position.x, position.y, sx, sy);
    m_view->GetMapWnd().PointToScreen(sx, sy);
    EXPECT_EQ(Pixel(sx + 20, sy - 11), fill) << "level 8";
    ASSERT_TRUE(SavePng("mainview_saved_position.png"));
    m_doc->savedPositionsExist = false;
    store.SetBaseFolder(m_config->GetItemPath(u"현재저장위치", -1));
    store.Reload();
    std::error_code ec;
    std::filesystem::remove_all(DeviceRoot::Resolve(folder), ec);
}

// The top line's guidance message while a followed route is guided: re-searching, off the route
// (with the automatic re-search after a count of 21 to 49, without it at once), and the traffic
// re-search, which also hides the top bar.
TEST_F(MainViewOverlayTest, TheGuidanceMessageTellsOffRouteAndReSearching) {
    Open();
    auto* label = dynamic_cast<NaviLabel*>(m_view->GetMainScreen()->FindControl(u"시스템메세지"));
    ASSERT_NE(label, nullptr);
    const CString researching = u"   경로를 재탐색 합니다.   ";
    const CString offRoute = u"경로를 이탈 하였습니다.";
    m_view->SetFollowing(true);
    m_view->SetGuiding(true);
    auto message = [&](int count) {
        m_view->SetOffRouteCount(count);
        Refresh();
        return label->GetText();
    };
    // Without a route result the automatic re-search gives no off-route message.
    m_config->SetValue(SettingId::ResearchOffRoute, 1);
    EXPECT_EQ(message(30), CString());
    EXPECT_EQ(message(-1), researching);
    SearchSampleRoute();
    struct Case {
        int setting17, count;
        const CString* text;
    };
    const CString none;
    for (const Case c :
         {Case{1, -1, &researching}, Case{1, 0, &none}, Case{1, 20, &none}, Case{1, 21, &offRoute},
          Case{1, 49, &offRoute}, Case{1, 50, &none}, Case{0, -1, &researching}, Case{0, 0, &none},
          Case{0, 1, &offRoute}, Case{0, 300, &offRoute}}) {
        m_config->SetValue(SettingId::ResearchOffRoute, c.setting17);
        EXPECT_EQ(message(c.count), *c.text) << c.setting17 << " " << c.count;
    }
    // Not followed, or on foot: nothing.
    m_config->SetValue(SettingId::ResearchOffRoute, 0);
    m_view->SetFollowing(false);
    EXPECT_EQ(message(1), none);
    m_view->SetFollowing(true);
    m_view->SetPedestrianMode(true);
    EXPECT_EQ(message(1), none);
    m_view->SetPedestrianMode(false);
    // Guidance not running: nothing either.
    m_view->SetGuiding(false);
    EXPECT_EQ(message(-1), none);
    // A pending traffic re-search: its own message, and the top bar goes.
    m_view->SetTrafficReroutePending(true);
    EXPECT_EQ(message(0), CString(u"교통정보를 고려하여 재탐색합니다."));
    EXPECT_FALSE(m_view->GetMainScreen()->FindControl(u"TrackBar")->IsVisible());
    m_view->SetTrafficReroutePending(false);
    m_config->SetValue(SettingId::ResearchOffRoute, 0);
}

// The top bar shows while a route is followed; the turn arrow only with a turn that has an
// image near enough.
TEST_F(MainViewOverlayTest, TheRouteBarsShowWhileARouteIsFollowed) {
    Open();
    NaviControl* bar = m_view->GetMainScreen()->FindControl(u"TrackBar");
    NaviControl* arrow = m_view->GetMainScreen()->FindControl(u"Guide");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(arrow, nullptr);
    CGuideInfo info;
    info.code = 5;
    info.distance = 300;
    info.remaining = 8000;
    m_view->SetGuideInfo(info);
    m_view->SetFollowing(true);
    Refresh();
    EXPECT_FALSE(bar->IsVisible()); // no route
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_FALSE(m_view->GetMainScreen()->FindControl(u"RouteResult")->IsVisible());
    SearchSampleRoute();
    Refresh();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(arrow->IsVisible());
    struct Case {
        int code, distance;
        bool arrow;
    };
    // Codes 59-62 have no arrow; 2 km and more away none either.
    for (const Case c : {Case{5, 300, true}, Case{5, 1999, true}, Case{5, 2000, false}, Case{60, 300, false},
                         Case{59, 100, false}, Case{63, 100, true}}) {
        info.code = c.code;
        info.distance = c.distance;
        m_view->SetGuideInfo(info);
        Refresh();
        EXPECT_EQ(arrow->IsVisible(), c.arrow) << c.code << " " << c.distance;
        EXPECT_TRUE(bar->IsVisible());
    }
    // The route-state image shows the route's kind.
    auto* state = dynamic_cast<NaviAnimImage*>(m_view->GetMainScreen()->FindControl(u"RouteResult"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsVisible());
    EXPECT_EQ(state->GetState(), m_view->GetRouteManager().SelectedRoute()->header->kind);
    // The map taken off the vehicle (an arrow key, a tap on the map): the route is still
    // followed, and both stay with their figures.
    info.code = 5;
    info.distance = 700;
    m_view->SetGuideInfo(info);
    m_view->SetFollowing(false);
    Refresh();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_EQ(dynamic_cast<NaviGuideArrow*>(arrow)->GetTurnCode(), 5);
    // The route cleared: both go, wherever the map stands.
    m_view->GetRouteManager().ClearRoute();
    Refresh();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(arrow->IsVisible());
}

// The top bar's distance to the goal: a route guidance has not yet placed the car on (just
// found, started, re-routed, or restored at start) shows its whole length from the first frame;
// on the route the distance guidance measures; off it the last distance measured stays (never
// the 0 that guidance reports off the route); a new route shows its own length again.
TEST_F(MainViewOverlayTest, TheTopBarShowsTheDistanceLeftFromTheFirstFrame) {
    Open();
    auto* bar = dynamic_cast<NaviHighwayBar*>(m_view->GetMainScreen()->FindControl(u"TrackBar"));
    ASSERT_NE(bar, nullptr);
    m_view->SetFollowing(true);
    m_view->SetGuiding(true);
    SearchSampleRoute();
    if (HasFatalFailure()) return;
    const auto length = [&] {
        return static_cast<double>(m_view->GetRouteManager().SelectedRoute()->path->TotalLength());
    };
    const double first = length();
    ASSERT_GT(first, 1000.0);
    CGuideInfo cleared; // as guidance start and re-route leave it
    m_view->SetGuideInfo(cleared);
    Refresh();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->Snapshot().destDistance, first);
    // Its time is the route's own (before any distance is travelled).
    EXPECT_EQ(static_cast<std::int64_t>(bar->Snapshot().remainingTime),
              m_view->GetRouteManager().SelectedRoute()->path->TotalTime());

    CGuideInfo on;
    on.onRoute = true;
    on.remaining = 4321;
    m_view->SetGuideInfo(on);
    Refresh();
    EXPECT_EQ(bar->Snapshot().destDistance, 4321.0);
    CGuideInfo off; // off the route guidance reports nothing left
    off.remaining = 0;
    m_view->SetGuideInfo(off);
    Refresh();
    EXPECT_EQ(bar->Snapshot().destDistance, 4321.0);
    // On the route at the goal, 0 is what is left.
    on.remaining = 0;
    m_view->SetGuideInfo(on);
    Refresh();
    EXPECT_EQ(bar->Snapshot().destDistance, 0.0);

    // Another route (a re-route from elsewhere): its own length until guidance measures.
    SearchSampleRoute(SampleMapAt(8.25, 20.5), SampleMapAt(24.25, 22.5));
    if (HasFatalFailure()) return;
    ASSERT_NE(length(), first);
    m_view->SetGuideInfo(cleared);
    Refresh();
    EXPECT_EQ(bar->Snapshot().destDistance, length());
}

// On foot the top bar shows the distance to the pedestrian target whenever one is set and the
// map follows the walker: a point picked on the map without any car route too.
TEST_F(MainViewOverlayTest, OnFootTheTopBarShowsWithATargetAndNoRoute) {
    Open();
    NaviControl* bar = m_view->GetMainScreen()->FindControl(u"TrackBar");
    ASSERT_NE(bar, nullptr);
    CRouteManager& routes = m_view->GetRouteManager();
    ASSERT_EQ(routes.Init(kDataFolder), 1);
    ASSERT_EQ(routes.GetRouteOption(0), 0); // no route
    m_view->SetPedestrianMode(true);
    m_view->SetFollowing(true);
    Refresh();
    EXPECT_FALSE(bar->IsVisible()); // no target yet
    const POINT target = SampleMapAt(12.0, 11.3);
    routes.SetPinnedPoint(target.x, target.y);
    Refresh();
    EXPECT_TRUE(bar->IsVisible());
    m_view->SetFollowing(false); // the map away from the walker: a distance to nothing
    Refresh();
    EXPECT_FALSE(bar->IsVisible());
    m_view->SetFollowing(true);
    routes.SetPinnedPoint(-1, -1);
    Refresh();
    EXPECT_FALSE(bar->IsVisible());
    m_view->SetPedestrianMode(false);
}

// While the turn arrow shows, a newly matched link's road name (from the road-name table) takes
// the status line; the same link again leaves the line to the chosen event text.
TEST_F(MainViewOverlayTest, TheMatchedLinksRoadNameShowsWithTheTurnArrow) {
    Open();
    // The first named link of the sample, read from the index and the table directly: a count,
    // then (map id, link id, offset) records; names of 20 bytes in code page 949.
    const std::string folder = DeviceRoot::Resolve(std::u16string(kDataFolder) + u"\\MRData");
    std::ifstream index(folder + "/RoadNameIndex.bin", std::ios::binary);
    std::ifstream table(folder + "/RoadNameTbl.bin", std::ios::binary);
    ASSERT_TRUE(index && table);
    std::uint32_t count = 0, offset = 0;
    std::int16_t mapId = 0, linkId = 0;
    index.read(reinterpret_cast<char*>(&count), 4);
    index.read(reinterpret_cast<char*>(&mapId), 2);
    index.read(reinterpret_cast<char*>(&linkId), 2);
    index.read(reinterpret_cast<char*>(&offset), 4);
    ASSERT_GT(count, 0u);
    char raw[21] = {};
    table.seekg(offset);
    table.read(raw, 20);
    const CString name(Cp949ToUtf16(std::string(raw, strnlen(raw, 20))).c_str());
    ASSERT_FALSE(name.IsEmpty());

    SearchSampleRoute();
    CGuideInfo info;
    info.code = 5;
    info.distance = 2500;
    m_view->SetGuideInfo(info);
    m_view->SetCurrentRoad(3, 1);
    m_view->SetEventMode(3); // without a fix: "속도/고도 가용하지 않습니다." at every refresh
    const CString speedLine = u"속도/고도 가용하지 않습니다.";
    // The turn 2.5 km ahead: no arrow, no road name.
    m_view->SetFollowing(true);
    m_view->SetMatchedVehicle(static_cast<std::uint16_t>(mapId), static_cast<std::uint16_t>(linkId), 0, 1, 1);
    EXPECT_EQ(Refresh(), speedLine);
    // 300 m ahead the arrow shows, with the map away from the car as well: the road's name.
    info.distance = 300;
    m_view->SetGuideInfo(info);
    m_view->SetFollowing(false);
    EXPECT_EQ(Refresh(), name);
    m_view->SetFollowing(true);
    EXPECT_EQ(Refresh(), speedLine); // the same link: not looked up again
    // The link travelled the other way counts as another: named again.
    m_view->SetMatchedVehicle(static_cast<std::uint16_t>(mapId), static_cast<std::uint16_t>(linkId), 1, 1, 1);
    EXPECT_EQ(Refresh(), name);
}

// Each of the bar's numbered markers stands on the icon of a point the user registers at its
// place, in the flat view (setting 0 = 0), heading up (1) and the bird's-eye view (2). The icon is
// found in the drawn frame by its own pixels (a registered point's icon stands with its top-left
// 20 px left of and 13 px above its place); the marker's place is where the bar draws it.
TEST_F(MainViewOverlayTest, ThePoiBarMarkersStandOnTheIconsOfPointsRegisteredAtTheirPlaces) {
    const CString folder = u"\\My Documents\\Velko\\poibarpos";
    std::filesystem::create_directories(DeviceRoot::Resolve(folder));
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        m_config->SetValue(SettingId::MapViewMode, mode);
        Open();
        ASSERT_EQ(m_view->GetViewMode(), mode);
        CPositionStore& store = CPositionStore::Instance();
        store.SetBaseFolder(folder);
        store.Reload();
        auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
        ASSERT_NE(poiBar, nullptr);
        poiBar->SetSelection(4);
        // The list closed: its markers then leave the registered icons uncovered.
        poiBar->SetCurrentEntry(0);
        m_view->StopFollowing();
        // The icon's own pixels, drawn on a colour it does not use.
        NaviSymbolManager* symbols = m_view->GetMainScreen()->GetSymbolManager();
        const NaviBitmap* image = symbols->InterestIcon(2);
        ASSERT_NE(image, nullptr);
        const int iw = image->GetWidth(), ih = std::abs(image->GetHeight());
        std::vector<std::tuple<int, int, COLORREF>> icon;
        {
            const COLORREF key = RGB(0x01, 0xFE, 0x02);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&dc, iw, ih);
            CGdiObject* old = dc.SelectObject(&bitmap);
            const RECT all{0, 0, iw, ih};
            dc.FillSolidRect(&all, key);
            symbols->DrawInterestIcon(&dc, 2, false, 0, 0);
            for (int y = 0; y < ih; ++y)
                for (int x = 0; x < iw; ++x)
                    if (const COLORREF c = ::GetPixel(dc.GetSafeHdc(), x, y); c != key)
                        icon.emplace_back(x, y, c);
            dc.SelectObject(old);
        }
        ASSERT_GT(icon.size(), 20u);
        // Where in the frame the icon stands best with its top-left within `reach` of (x, y): that
        // top-left and how many of the icon's pixels match there.
        auto findIcon = [&](int x, int y, int reach = 120) {
            std::vector<COLORREF> frame(240 * 320);
            for (int py = 0; py < 320; ++py)
                for (int px = 0; px < 240; ++px)
                    frame[static_cast<std::size_t>(py * 240 + px)] = Pixel(px, py);
            std::tuple<int, int, std::size_t> best{0, 0, 0};
            for (int top = y - reach; top <= y + reach; ++top)
                for (int left = x - reach; left <= x + reach; ++left) {
                    std::size_t n = 0;
                    for (const auto& [ix, iy, c] : icon) {
                        const int px = left + ix, py = top + iy;
                        if (px >= 0 && px < 240 && py >= 0 && py < 320 &&
                            frame[static_cast<std::size_t>(py * 240 + px)] == c)
                            ++n;
                    }
                    if (n > std::get<2>(best)) best = {left, top, n};
                }
            return best;
        };
        int checked = 0, beside = 0;
        // The old centre, 나래 and 바람, facilities about the region, and every 3 km across it:
        // places with neighbours a few tens to hundreds of metres off.
        std::vector<POINT> places = {
            SampleMapAt(12.3, 11.22), SampleMapAt(4.5, 20.3),   SampleMapAt(24.4, 22.5),
            SampleMapAt(4.3, 20.02),  SampleMapAt(17.0, 18.5),  SampleMapAt(24.7, 22.02),
            SampleMapAt(24.02, 4.0),  SampleMapAt(21.06, 20.0), SampleMapAt(16.5, 18.2),
            SampleMapAt(11.82, 5.0),  SampleMapAt(4.2, 20.52),  SampleMapAt(11.82, 6.0)};
        for (double east = 0.5; east < 26; east += 3)
            for (double north = 0.5; north < 24; north += 3) places.push_back(SampleMapAt(east, north));
        // The bird's-eye view shows the map's centre half of the half height below the middle:
        // fewer of the bar's places stand clear of the bottom row and the centre cross there, so
        // a second grid halfway between keeps as many of them checked.
        if (mode == 2)
            for (double east = 2; east < 26; east += 3)
                for (double north = 2; north < 24; north += 3) places.push_back(SampleMapAt(east, north));
        for (const POINT at : places) {
            // As "위치보기" shows a point: the map moved there at the level it shows points at.
            m_view->UseSelectedPoint(at.x, at.y, 0, u"", true, m_view->StepToLevel(8), 0);
            m_doc->savedPositionsExist = false;
            Compose();
            std::int32_t cx = 0, cy = 0;
            m_view->GetMapWnd().GetCenter(cx, cy);
            m_view->GetMapWnd().PointToScreen(cx, cy);
            MapFeatureInfo entries[2] = {poiBar->Entry(0), poiBar->Entry(1)};
            for (int i = 0; i < 2; ++i) {
                const MapFeatureInfo& e = entries[i];
                if (e.distance < 0 || e.screenX == -100) continue;
                // The top bar and the bottom row of buttons cover the map's edges.
                if (e.screenX < 20 || e.screenX > 220 || e.screenY < 60 || e.screenY > 280) continue;
                // An icon under the centre mark cannot be seen.
                if (std::abs(e.screenX - cx) < 45 && std::abs(e.screenY - cy) < 35) continue;
                SCOPED_TRACE(i);
                CPosRecord position;
                MapToNetCoord(e.x, e.y, position.x, position.y);
                position.value2 = 2;
                ASSERT_TRUE(store.Add(u"기본", position));
                m_doc->savedPositionsExist = true;
                Compose();
                EXPECT_EQ(poiBar->Entry(i).x, e.x);
                EXPECT_EQ(poiBar->Entry(i).y, e.y);
                const auto [left, top, matched] =
                    findIcon(poiBar->Entry(i).screenX, poiBar->Entry(i).screenY);
                EXPECT_GE(matched * 10, icon.size() * 8) << left << " " << top;
                // A registered point is kept in network coordinates, up to 3 map units west of the
                // place it was given (the conversions truncate): near the bottom of the bird's-eye
                // view that is up to 4 px.
                EXPECT_NEAR(poiBar->Entry(i).screenX, left + 20, 4) << e.x << "," << e.y;
                EXPECT_NEAR(poiBar->Entry(i).screenY, top + 13, 2) << e.x << "," << e.y;
                // What was found is the registered point's icon: gone from there without it.
                m_doc->savedPositionsExist = false;
                Compose();
                EXPECT_LT(std::get<2>(findIcon(left, top, 0)) * 10, icon.size() * 8);
                ++checked;
                beside += i == 1 ? 1 : 0;
                ASSERT_TRUE(store.Remove(u"기본", position));
            }
        }
        EXPECT_GE(beside, 10);
        EXPECT_GE(checked, 20);
        store.SetBaseFolder(m_config->GetItemPath(u"현재저장위치", -1));
        store.Reload();
        if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
        m_app.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(DeviceRoot::Resolve(folder), ec);
}

} // namespace mainview_test

namespace mainview_test {

namespace {

// One overlay phase alone drawn into a white scratch bitmap (what the map's frame adds in it).
std::vector<COLORREF> PhaseCapture(CMainView& view, int phase) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 240, 320);
    CGdiObject* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 240, 320, RGB(255, 255, 255));
    view.DrawOverlay(&dc, phase);
    std::vector<COLORREF> px;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) px.push_back(dc.GetPixel(x, y));
    dc.SelectObject(old);
    return px;
}

// The bounding box of the pixels that differ between two captures (left > right when none).
RECT Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    RECT r{240, 320, -1, -1};
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            if (a[static_cast<std::size_t>(y * 240 + x)] != b[static_cast<std::size_t>(y * 240 + x)]) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

} // namespace

// The followed route's band is drawn with the map under route-lock entry 0: while another thread
// holds the entry the band is left out, menu or not; while this thread's own route operation
// holds it, the band shows only with a main-screen menu open, and the frame keeps that hold.
TEST_F(MainViewOverlayTest, RouteBandWaitsForRouteLockEntryZero) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->CreatePositionServices();
    SearchSampleRoute();
    const POINT start = SampleMapAt(4.25, 20.5);
    m_view->MoveMapTo(start.x, start.y, 0);
    // The followed route's band: its inner line is red (0x4444FF).
    const COLORREF band = RGB(0xFF, 0x44, 0x44);
    // Phase 0 alone into a white scratch bitmap (an open menu would cover the screen's map).
    auto bandPixels = [&] {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 240, 320);
        CGdiObject* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 240, 320, RGB(255, 255, 255));
        m_view->DrawOverlay(&dc, 0);
        int n = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) n += dc.GetPixel(x, y) == band ? 1 : 0;
        dc.SelectObject(old);
        return n;
    };
    const int free = bandPixels();
    EXPECT_GT(free, 100);
    CLockSet& locks = *m_view->GetLockSet();
    NaviMainScreen* screen = m_view->GetMainScreen();
    {
        LockEntryHolder worker(locks, 0);
        ASSERT_TRUE(worker.Taken());
        EXPECT_EQ(bandPixels(), 0);
        screen->SetMenuMode(2004);
        EXPECT_EQ(bandPixels(), 0);
        screen->SetMenuMode(2007);
    }
    EXPECT_EQ(bandPixels(), free);
    ASSERT_TRUE(m_view->LockRouteForUser());
    EXPECT_EQ(bandPixels(), 0);
    screen->SetMenuMode(2004);
    EXPECT_EQ(bandPixels(), free);
    screen->SetMenuMode(2007);
    // A whole frame with the turn arrow (whose road name is looked up under entry 0) leaves this
    // thread's hold as it was: no other thread can take the entry before the operation ends.
    CGuideInfo info;
    info.code = 5;
    info.distance = 300;
    m_view->SetGuideInfo(info);
    m_view->SetFollowing(true);
    Refresh();
    ASSERT_TRUE(screen->FindControl(u"Guide")->IsVisible());
    Compose();
    {
        LockEntryHolder other(locks, 0);
        EXPECT_FALSE(other.Taken());
    }
    m_view->UnlockRoute();
    EXPECT_FALSE(locks.IsLocked(-1));
    EXPECT_EQ(bandPixels(), free);
}

// A point handed over by another program carries the hand marker, its image from (x, y - 6), at
// levels above 3 only.
TEST_F(MainViewOverlayTest, TheHandMarksTheHandedOverPointAboveLevelThree) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    // x is stored as 5/6 of the map's: 169286 gives the sample's centre x 203143.
    auto handOver = [] {
        const std::string file = DeviceRoot::Resolve(u"\\windows\\Velko.wp");
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << "169286 531663";
    };
    // The points and the car's frame (phase 1) at the sample's centre.
    auto points = [&] {
        Compose();
        return PhaseCapture(*m_view, 1);
    };
    m_view->StopFollowing();
    ASSERT_TRUE(m_view->SetLevelFromBar(4));
    const std::vector<COLORREF> level4 = points();
    ASSERT_TRUE(m_view->SetLevelFromBar(3));
    const std::vector<COLORREF> level3 = points();
    handOver();
    ASSERT_EQ(m_view->ReadHandoverFile(), 1);
    ASSERT_EQ(m_view->GetHandoverPoint().x, CMapDocState::kDefaultX);
    ASSERT_EQ(m_view->GetHandoverPoint().y, CMapDocState::kDefaultY);
    ASSERT_EQ(m_view->GetMapLevel(), 3);
    EXPECT_EQ(points(), level3);
    ASSERT_TRUE(m_view->SetLevelFromBar(4));
    const std::vector<COLORREF> hand = points();
    std::int32_t sx = CMapDocState::kDefaultX, sy = CMapDocState::kDefaultY;
    m_view->GetMapWnd().PointToScreen(sx, sy);
    const RECT changed = Changed(level4, hand);
    ASSERT_LE(changed.left, changed.right) << "no hand";
    EXPECT_GE(changed.left, sx);
    EXPECT_GE(changed.top, sy - 6);
    EXPECT_LT(changed.left, sx + 6);
    EXPECT_LT(changed.top, sy + 6);
    Compose();
    ASSERT_TRUE(SavePng("mainview_hand.png"));
}

// Showing the event text places the traffic re-route mark 76 above the bottom edge, or 170 above
// it while the turn arrow shows.
TEST_F(MainViewOverlayTest, TheTrafficReRouteMarkStandsClearOfTheTurnArrow) {
    Open();
    auto* mark =
        dynamic_cast<NaviTrafficReRouteMark*>(m_view->GetMainScreen()->FindControl(u"TrafficUpdateRoute"));
    ASSERT_NE(mark, nullptr);
    m_view->SetEventMode(3); // an event text at every refresh
    NaviCommand height;
    height.target = u"NaviMain";
    height.id = 106;
    height.param1 = 240;
    height.param2 = 300;
    mark->ProcessCommand(height); // anchored to a 300-high screen: 224 without the arrow
    Refresh();
    EXPECT_EQ(mark->GetPos().x, 186);
    EXPECT_EQ(mark->GetPos().y, 300 - 76);
    SearchSampleRoute();
    CGuideInfo info;
    info.code = 5;
    info.distance = 300;
    m_view->SetGuideInfo(info);
    m_view->SetFollowing(true);
    Refresh();
    ASSERT_TRUE(m_view->GetMainScreen()->FindControl(u"Guide")->IsVisible());
    EXPECT_EQ(mark->GetPos().x, 186);
    EXPECT_EQ(mark->GetPos().y, 300 - 170);
    info.distance = 2500; // too far for an arrow
    m_view->SetGuideInfo(info);
    Refresh();
    EXPECT_EQ(mark->GetPos().y, 300 - 76);
}

// A re-route asked for by the received traffic: while it plans, the top line says so and the top
// bar gives way; when it ends the line goes back to the guidance. A re-route that finds the route
// busy leaves no mark behind.
TEST_F(MainViewOverlayTest, ATrafficReRouteTellsItRunsUntilItEnds) {
    Open();
    ASSERT_TRUE(m_view->OpenRouteData(kDataFolder));
    m_view->CreatePositionServices();
    m_config->SetValue(SettingId::TrafficResearch, 1);   // automatic traffic re-search
    m_config->SetValue(SettingId::BroadcastReceiver, 1); // the broadcast receiver: traffic wanted
    m_config->SetValue(SettingId::UseTraffic, 1);
    CRouteManager& routes = m_view->GetRouteManager();
    const POINT s = SampleMapAt(4.25, 20.5), g = SampleMapAt(24.25, 22.5);
    ASSERT_GE(routes.SetStart(s.x, s.y, u"출발"), 1);
    ASSERT_GE(routes.SetGoal(g.x, g.y, u"도착"), 1);
    ASSERT_EQ(m_view->SearchRoute(false, 15, false), 1);
    routes.AcceptSelectedResult();
    m_view->SetFollowing(true);
    auto* label = dynamic_cast<NaviLabel*>(m_view->GetMainScreen()->FindControl(u"시스템메세지"));
    NaviControl* bar = m_view->GetMainScreen()->FindControl(u"TrackBar");
    ASSERT_NE(label, nullptr);
    const CString trafficMessage = u"교통정보를 고려하여 재탐색합니다.";
    Refresh();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(label->GetText(), CString());

    // The worker reads the reception level while it plans: there it waits for this thread.
    const std::thread::id ui = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable cv;
    bool planning = false, resume = false;
    m_view->SetReceptionLevelSource([&] {
        if (std::this_thread::get_id() == ui) return 2;
        std::unique_lock<std::mutex> hold(mutex);
        planning = true;
        cv.notify_all();
        cv.wait(hold, [&] { return resume; });
        return 2;
    });
    auto release = [&] {
        std::lock_guard<std::mutex> hold(mutex);
        resume = true;
        cv.notify_all();
    };
    m_view->StartRerouteThread();
    {
        std::unique_lock<std::mutex> hold(mutex);
        const bool reached = cv.wait_for(hold, std::chrono::seconds(20), [&] { return planning; });
        if (!reached) {
            hold.unlock();
            release();
        }
        ASSERT_TRUE(reached) << "the re-route did not plan";
    }
    EXPECT_TRUE(m_view->IsTrafficReroutePending());
    Refresh();
    EXPECT_EQ(label->GetText(), trafficMessage);
    EXPECT_FALSE(bar->IsVisible());
    release();
    while (m_view->IsRerouteThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WinDispatchPending();
    EXPECT_FALSE(m_view->IsTrafficReroutePending());
    Refresh();
    EXPECT_EQ(label->GetText(), CString());
    EXPECT_TRUE(bar->IsVisible());

    // The route busy (a worker's hold on entry 1): the traffic re-route gives up and marks nothing.
    m_view->SetReceptionLevelSource([] { return 2; });
    {
        LockEntryHolder worker(*m_view->GetLockSet(), 1);
        ASSERT_TRUE(worker.Taken());
        m_view->RerouteWorker(true);
        EXPECT_FALSE(m_view->IsTrafficReroutePending());
        Refresh();
        EXPECT_EQ(label->GetText(), CString());
    }
    // A re-route for leaving the route is no traffic re-search.
    m_view->RerouteWorker(false);
    EXPECT_FALSE(m_view->IsTrafficReroutePending());
    m_config->SetValue(SettingId::TrafficResearch, 0);
    m_config->SetValue(SettingId::BroadcastReceiver, 0);
}

// A re-search for the received traffic offered with automatic re-search off: the mark shows; a
// tap on it re-plans the route for the traffic although automatic re-search is off, and the new
// route answers the offer (the mark goes). Without an offer nothing re-plans.
TEST_F(MainViewOverlayTest, AnOfferedTrafficReSearchIsTakenFromItsMark) {
    Open();
    ASSERT_TRUE(m_view->OpenRouteData(kDataFolder));
    m_view->CreatePositionServices();
    m_config->SetValue(SettingId::TrafficResearch, 0);   // no automatic re-search
    m_config->SetValue(SettingId::BroadcastReceiver, 1); // the broadcast receiver: traffic wanted
    m_config->SetValue(SettingId::UseTraffic, 1);
    m_view->SetReceptionLevelSource([] { return 2; });
    CRouteManager& routes = m_view->GetRouteManager();
    const POINT s = SampleMapAt(4.25, 20.5), g = SampleMapAt(24.25, 22.5);
    ASSERT_GE(routes.SetStart(s.x, s.y, u"출발"), 1);
    ASSERT_GE(routes.SetGoal(g.x, g.y, u"도착"), 1);
    ASSERT_EQ(m_view->SearchRoute(false, 15, false), 1);
    routes.AcceptSelectedResult();
    m_view->SetFollowing(true);
    NaviControl* mark = m_view->GetMainScreen()->FindControl(u"TrafficUpdateRoute");
    ASSERT_NE(mark, nullptr);
    const auto replanned = [&](std::uint32_t before) {
        while (m_view->IsRerouteThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        WinDispatchPending();
        return routes.SelectionCount() != before;
    };
    Refresh();
    EXPECT_FALSE(mark->IsVisible());
    // Nothing offered: a tap's command re-plans nothing.
    std::uint32_t before = routes.SelectionCount();
    NaviCommand tap;
    tap.target = u"TrafficUpdateRoute";
    tap.id = -1;
    m_view->ProcessEvent(tap);
    EXPECT_FALSE(replanned(before));

    m_view->OfferTrafficReroute();
    WinDispatchPending();
    Refresh();
    EXPECT_TRUE(mark->IsVisible());
    before = routes.SelectionCount();
    m_view->ProcessEvent(tap);
    EXPECT_TRUE(replanned(before)) << "the offered re-search did not re-plan";
    EXPECT_FALSE(m_view->IsTrafficReroutePending());
    EXPECT_FALSE(m_view->IsTrafficRerouteOffered());
    Refresh();
    EXPECT_FALSE(mark->IsVisible());
    m_config->SetValue(SettingId::BroadcastReceiver, 0);
}

// While a route is followed without guidance, a remembered highway facility of the route is
// marked with the marker icon where the route leaves its link. The sample's route from national
// road 43 onto the expressway eastwards passes one facility of codes 2 to 4: the junction 누리JC
// (code 3), carried by the eastbound link that ends at the junction, at (20.5 km, 8.0 km).
TEST_F(MainViewOverlayTest, RememberedHighwayFacilitiesAreMarkedAtTheEndOfTheirLink) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    m_view->CreatePositionServices();
    ASSERT_TRUE(m_view->OpenMatchNetwork());
    ASSERT_NE(m_view->GetMarkIcon(), nullptr);
    ASSERT_TRUE(m_view->GetMarkIcon()->IsLoaded());
    SearchSampleRoute(SampleMapAt(11.8, 3.0), SampleMapAt(28.5, 8.0));
    if (HasFatalFailure()) return;
    CRouteManager& routes = m_view->GetRouteManager();
    const CRoutePath& path = *routes.SelectedRoute()->path;
    int count = 0;
    ASSERT_EQ(path.GetFacilityCount(count, CRoutePath::kCodeAllButJunction), 1);
    ASSERT_EQ(count, 1);
    RouteFacility junction;
    ASSERT_EQ(path.GetFacility(0, junction, CRoutePath::kCodeAllButJunction), 1);
    ASSERT_EQ(junction.entry.code, 3);

    const POINT exit = SampleMapAt(20.5, 8.0);
    m_view->MoveMapTo(exit.x, exit.y, 0);
    std::int32_t ex = exit.x, ey = exit.y;
    m_view->GetMapWnd().PointToScreen(ex, ey);
    m_view->SetFollowing(true);
    m_view->SetGuiding(false);
    // What phase 1 of the map's frame draws (the screen's status line changes between frames).
    auto frame = [&] {
        Compose();
        return PhaseCapture(*m_view, 1);
    };
    m_view->SetFacilityMarks(-1, -1);
    const std::vector<COLORREF> none = frame();
    const CMapMarkIcon& icon = *m_view->GetMarkIcon();
    // Either of the two remembered indices marks it.
    for (const POINT marks : {POINT{0, -1}, POINT{-1, 0}}) {
        m_view->SetFacilityMarks(marks.x, marks.y);
        const std::vector<COLORREF> marked = frame();
        // The node may sit a unit off a sheet border: a pixel either way.
        EXPECT_LE(std::abs(icon.GetPoint().x - ex), 1) << icon.GetPoint().x << " " << ex;
        EXPECT_LE(std::abs(icon.GetPoint().y - ey), 1) << icon.GetPoint().y << " " << ey;
        // The icon, 24 x 24 centred on the point, and nothing else changed.
        const RECT changed = Changed(none, marked);
        ASSERT_LE(changed.left, changed.right) << "no marker";
        EXPECT_GE(changed.left, ex - 13);
        EXPECT_GE(changed.top, ey - 13);
        EXPECT_LE(changed.right, ex + 13);
        EXPECT_LE(changed.bottom, ey + 13);
    }
    Compose();
    ASSERT_TRUE(SavePng("mainview_facility_mark.png"));
    // An index past the route's list marks nothing.
    m_view->SetFacilityMarks(count, -1);
    EXPECT_EQ(frame(), none);

    // No marker while guidance runs, while the map is off the vehicle, or while a worker holds
    // route-lock entry 0.
    m_view->SetFacilityMarks(0, -1);
    m_view->SetGuiding(true);
    EXPECT_EQ(frame(), none) << "guiding";
    m_view->SetGuiding(false);
    m_view->SetFollowing(false);
    const std::vector<COLORREF> away = frame();
    m_view->SetFacilityMarks(-1, -1);
    EXPECT_EQ(frame(), away) << "not following";
    m_view->SetFollowing(true);
    m_view->SetFacilityMarks(0, -1);
    {
        LockEntryHolder worker(*m_view->GetLockSet(), 0);
        ASSERT_TRUE(worker.Taken());
        EXPECT_EQ(frame(), none) << "entry 0 held";
    }
    EXPECT_NE(frame(), none);
}

// The point-of-interest bar takes its facilities from the category layer that setting 3 names
// (0 to 6); any other value (7, or the negative "show nothing") leaves the bar empty.
TEST_F(MainViewOverlayTest, ThePoiBarListsTheCategoryLayerOfSettingThree) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
    ASSERT_NE(poiBar, nullptr);
    // Next to the service area 누리휴게소 (the rest-area layer, category 1).
    const POINT rest = SampleMapAt(6.0, 7.77);
    m_view->StopFollowing();
    m_view->MoveMapTo(rest.x, rest.y, 0);
    struct Case {
        int setting;
        const char16_t* name; // null: no entry
    };
    for (const Case c :
         {Case{1, u"누리휴게소"}, Case{7, nullptr}, Case{1, u"누리휴게소"}, Case{-3, nullptr}}) {
        m_config->SetValue(SettingId::FacilityIcons, c.setting);
        Compose();
        const MapFeatureInfo& entry = poiBar->Entry(0);
        if (c.name) {
            ASSERT_GE(entry.distance, 0) << c.setting;
            EXPECT_EQ(Cp949ToUtf16(std::string(entry.name, strnlen(entry.name, sizeof entry.name))), c.name);
        } else {
            EXPECT_LT(entry.distance, 0) << c.setting;
        }
    }
}

// The map centred on a place the name search finds: the bar's first row names it, with the map
// mark of its kind drawn in the row (the skin's colour of that mark at the row's symbol, 20 x 24
// around (72, 48)), and its number opens that place's details. Places of each kind and town, at
// the street levels and out to the 8 km view (level 7).
TEST_F(MainViewOverlayTest, ThePoiBarNamesThePlaceAtTheMapCentre) {
    m_config->SetValue(SettingId::MapViewMode, 0);
    m_config->SetValue(SettingId::FacilityIcons, 4);
    Open();
    auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
    ASSERT_NE(poiBar, nullptr);
    poiBar->SetSelection(4);
    poiBar->SetCurrentEntry(1);
    CPoiFile details;
    ASSERT_TRUE(details.Open((std::u16string(kDataFolder) + u"\\SearchDB\\POI.db").c_str()));
    struct Case {
        const char16_t* name;
        double east, north; // km, as the place table holds it
        int symbol;
        COLORREF mark; // the body of that symbol's image
        int level = 0; // 0: the level the map opened at
    };
    const Case cases[] = {
        {u"나래연세병원", 4.3, 20.02, 50, RGB(0xD0, 0x20, 0x30), 9},
        {u"호수모텔", 17.0, 18.5, 54, RGB(0xB0, 0x40, 0x98), 7},
        {u"바람카센터", 24.7, 22.02, 20, RGB(0x4A, 0x4A, 0x8A)},
        {u"다솜자연휴양림", 24.02, 4.0, 61, RGB(0xA0, 0x52, 0x2D)},
        {u"한울졸음쉼터", 21.06, 20.0, 3, RGB(0xA8, 0x5C, 0x0A)},
        {u"가람호수공원", 16.5, 18.2, 62, RGB(0x3A, 0x8A, 0x2A)},
        {u"가람LPG충전소", 11.82, 5.0, 10, RGB(0x1F, 0x6F, 0xB2)},
        {u"나래군청", 4.2, 20.52, 60, RGB(0x3A, 0x4A, 0x7A)},
        {u"SK가람주유소", 11.82, 6.0, 47, RGB(0xE8, 0x5A, 0x00)},
    };
    m_view->StopFollowing();
    const int opened = m_view->GetMapLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        m_view->SetMapLevel(c.level ? c.level : opened);
        const POINT at = SampleMapAt(c.east, c.north);
        m_view->MoveMapTo(at.x, at.y, 0);
        Refresh();
        Compose();
        const MapFeatureInfo& entry = poiBar->Entry(0);
        ASSERT_GE(entry.distance, 0);
        EXPECT_LE(entry.distance, 3);
        EXPECT_EQ(Cp949ToUtf16(std::string(entry.name, strnlen(entry.name, sizeof entry.name))), c.name);
        EXPECT_EQ(entry.flags[0], c.symbol);
        int marked = 0;
        for (int y = 36; y < 60; ++y) marked += CountRow(y, 62, 81, c.mark);
        EXPECT_GT(marked, 100);
        _POI_RESULT poi;
        ASSERT_TRUE(details.ReadPOI(entry.number, poi));
        EXPECT_EQ(Cp949ToUtf16(std::string(poi.name, strnlen(poi.name, sizeof poi.name))), c.name);
    }
}

// The bar's numbered markers stand on their places in both views: the screen point kept with
// each row leads back to the row's map point (within a few pixels' worth of map units), in the
// bird's-eye view (setting 0 = 2) as in the flat one; a place the perspective cannot show gets
// no marker.
TEST_F(MainViewOverlayTest, ThePoiBarMarkersStandOnTheirPlacesInEitherView) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        m_config->SetValue(SettingId::MapViewMode, mode);
        Open();
        ASSERT_EQ(m_view->GetViewMode(), mode);
        auto* poiBar = dynamic_cast<NaviPoiBar*>(m_view->GetMainScreen()->FindControl(u"POIBAR"));
        ASSERT_NE(poiBar, nullptr);
        poiBar->SetSelection(4);
        poiBar->SetCurrentEntry(1);
        m_view->StopFollowing();
        int far = 0; // rows checked that lie well away from the centre
        // The old centre, 나래 and 바람: places a few tens to hundreds of metres apart.
        for (const POINT at : {SampleMapAt(12.3, 11.22), SampleMapAt(4.5, 20.3), SampleMapAt(24.4, 22.5)}) {
            m_view->MoveMapTo(at.x, at.y, 0);
            Refresh();
            Compose();
            for (int i = 0; i < NaviPoiBar::kEntries; ++i) {
                const MapFeatureInfo& e = poiBar->Entry(i);
                if (e.distance < 0) continue;
                // A place the perspective cannot show has no marker (off the view).
                if (e.screenX == -100 && e.screenY == -100) continue;
                const POINT back = MapPoint(e.screenX, e.screenY);
                EXPECT_NEAR(back.x, e.x, 8) << i;
                EXPECT_NEAR(back.y, e.y, 8) << i;
                far += e.distance >= 60 ? 1 : 0;
            }
        }
        EXPECT_GE(far, 2);
        if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
        m_app.reset();
    }
}

} // namespace mainview_test

// The re-search mark shows what the display flags found: automatic re-search from setting 17,
// the traffic variants while traffic is available (receiver in use, setting 32, or a valid
// download), and the traffic-driven image while traffic is used (setting 14 with the receiver or
// the download). Image names from the mark's table of the six images.
TEST_F(MainViewOverlayTest, TheReSearchMarkTakesTheDisplayFlags) {
    Open();
    struct Case {
        int autoSearch, receiver, useTraffic, validDownload;
        const char16_t* image;
    } cases[] = {
        {0, 0, 1, 0, u"재탐색_수동"},     {1, 0, 1, 0, u"재탐색_자동"},     {0, 1, 0, 0, u"일반재탐색_수동"},
        {1, 1, 1, 0, u"교통재탐색_자동"}, {0, 0, 1, 1, u"교통재탐색_수동"}, {1, 0, 0, 1, u"일반재탐색_자동"},
    };
    auto* mark = dynamic_cast<NaviReRouteMark*>(m_view->GetMainScreen()->FindControl(u"ReRoute"));
    ASSERT_NE(mark, nullptr);
    for (const Case& c : cases) {
        m_config->SetValue(SettingId::ResearchOffRoute, c.autoSearch);
        m_config->SetValue(SettingId::BroadcastReceiver, c.receiver);
        m_config->SetValue(SettingId::UseTraffic, c.useTraffic);
        m_config->SetTrafficValidFlag(static_cast<std::uint8_t>(c.validDownload));
        m_view->UpdateDisplayFlags();
        Refresh();
        EXPECT_EQ(CString(NaviReRouteMark::ImageName(mark->ImageShown())), CString(c.image))
            << c.autoSearch << c.receiver << c.useTraffic << c.validDownload;
    }
    // A setting changed without the flags recomputed leaves the mark as it was.
    m_config->SetValue(SettingId::ResearchOffRoute, 0);
    Refresh();
    EXPECT_EQ(CString(NaviReRouteMark::ImageName(mark->ImageShown())), CString(u"일반재탐색_자동"));
    m_config->SetTrafficValidFlag(0);
}

// While the next map tap picks a point the status line shows the mode's prompt (the string-table
// texts of the pick modes, their spaces included); the plain map move shows the chosen event
// mode's text. A command or a choice that sets a mode with a text of its own shows that text once,
// then the prompt, for as long as the mode is active: a point picked keeps the mode (the next tap
// picks it again), and so does a start or destination chosen in a search.
TEST_F(MainViewOverlayTest, TheStatusLineAsksForThePointWhileAPickIsPending) {
    Open();
    m_view->SetEventMode(3); // speed and altitude: shown at any level
    const CString plain = Refresh();
    EXPECT_EQ(plain, CString(u"속도/고도 가용하지 않습니다."));
    const CString startPrompt(u"출발지를   선택  하세요."), goalPrompt(u"목적지를   선택  하세요.");
    const std::pair<int, const char16_t*> prompts[] = {
        {32823, u"확대 지점을 선택 하세요."},     {32824, u"축소 지점을 선택 하세요."},
        {32827, u"출발지를   선택  하세요."},     {32828, u"경유지를   선택  하세요."},
        {32829, u"목적지를   선택  하세요."},     {61205, u"수정  적용은 경유지 툴바를 클릭하세요."},
        {32825, u"속도/고도 가용하지 않습니다."},
    };
    for (const auto& [mode, text] : prompts) {
        m_view->SetPointPickMode(mode);
        EXPECT_EQ(Refresh(), CString(text)) << mode;
    }
    auto command = [&](const char16_t* target) {
        NaviCommand cmd;
        cmd.target = target;
        m_view->ProcessEvent(cmd);
    };
    auto tapMap = [&](int x, int y) {
        m_view->OnMapPen(WM_LBUTTONDOWN, x, y);
        m_view->OnMapPen(WM_LBUTTONUP, x, y);
    };
    command(u"목적지");
    EXPECT_EQ(Refresh(), CString(u"목적지를 설정 하세요."));
    EXPECT_EQ(Refresh(), goalPrompt);
    // The destination picked with a tap on the map: the mode stays, and a second tap picks it
    // again, so the line goes on asking; the same for the start, picked twice.
    tapMap(150, 150);
    EXPECT_EQ(m_view->GetPointPickMode(), 32829);
    EXPECT_EQ(Refresh(), goalPrompt);
    EXPECT_EQ(Refresh(), goalPrompt);
    command(u"출발지");
    EXPECT_EQ(Refresh(), CString(u"출발지를 설정 하세요."));
    for (int pick = 0; pick < 2; ++pick) {
        tapMap(120 + 20 * pick, 160);
        EXPECT_EQ(m_view->GetPointPickMode(), 32827);
        EXPECT_EQ(Refresh(), startPrompt) << pick;
    }

    // In the basic menu a start or destination chosen in a search (the map shown at it) sets the
    // mode of its kind: the line asks for that point for as long as the mode lasts.
    m_view->GetMainScreen()->SetMode(2004);
    const std::pair<int, const CString*> choices[] = {{2, &goalPrompt}, {1, &startPrompt}};
    for (const auto& [kind, prompt] : choices) {
        SCOPED_TRACE(kind);
        m_view->SetPointPickMode(32825);
        EXPECT_EQ(Refresh(), plain);
        CMainView::Runners().category = [kind = kind](CSearchManager&, _CATE_RESULT& r) {
            const std::string name = Utf8ToCp949("가람시청");
            std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
            r.pos[0] = 1021;
            r.pointType = static_cast<std::uint8_t>(kind);
            r.mapLevel = 8;
            return 1;
        };
        m_view->SearchCategory(false);
        CMainView::Runners().category = nullptr;
        EXPECT_EQ(m_view->GetPointPickMode(), kind == 1 ? 32827 : 32829);
        EXPECT_EQ(Refresh(), *prompt);
        EXPECT_EQ(Refresh(), *prompt);
        tapMap(130, 150);
        EXPECT_EQ(Refresh(), *prompt);
    }
}

} // namespace mainview_test
