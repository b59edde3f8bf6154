// The main frame and view on the sample device: the map window under the main screen.
#include "MainViewFixture.h"

#include "skinui/NaviControl.h"
#include "skinui/main/NaviMainScreen.h"

namespace mainview_test {

// Tests the main view on the sample device: the map window's id, size and starting centre, whether
// overlay controls cover the map under the compass, how a base layer that fails to open is named
// in its single message box, whether the view follows the vehicle on first run, and how search
// markers are counted and cleared. Every test calls the fixture's Open() before it inspects
// m_view, so settings that must shape the opening, such as MapViewMode or m_vehicleAtMap, are set
// before that call.
SampleDevice* MainViewTest::s_device = nullptr;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

TEST_F(MainViewTest, MapWindowFillsTheViewUnderTheMainScreen) {
    // Set before Open() so that the view is built in map mode 0.
    m_config->SetValue(SettingId::MapViewMode, 0);
    Open();
    CMapWnd& map = m_view->GetMapWnd();
    ASSERT_NE(map.m_hWnd, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(map.m_hWnd), CMainView::kMapWindowId);
    EXPECT_EQ(map.GetWindowWidth(), 240);
    EXPECT_EQ(map.GetWindowHeight(), 320);
    std::int32_t x = 0, y = 0;
    map.GetCenter(x, y);
    EXPECT_EQ(x, 203143);
    EXPECT_EQ(y, 531663);

    NaviControl* compass = m_view->GetMainScreen()->FindControl(u"Compass");
    ASSERT_NE(compass, nullptr);
    const RECT r = compass->GetRect();
    // The compass centre, by integer averaging: a rect from 10 to 31 gives 20.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    Compose();
    ASSERT_TRUE(SavePng("mainview_start.png"));
    // This pixel is compared with the one taken after every control is hidden.
    const COLORREF withOverlay = Pixel(cx, cy);
    // The same frame without the overlay's controls shows the map there.
    for (NaviControl* c : m_view->GetMainScreen()->GetControls()) c->SetVisible(false);
    Compose();
    EXPECT_NE(Pixel(cx, cy), withOverlay);
}

// A base layer that does not open is named as text: the name a damaged "para.bin" gives may
// hold control characters and bytes that were no text.
TEST_F(MainViewTest, ABaseLayerThatDoesNotOpenIsNamedAndFails) {
    // Control characters are expected written out as \xNN text, and each U+FFFD is expected shown
    // as '?'.
    struct Case {
        std::u16string name, shown;
    } cases[] = {
        {u"MAP\\NOWHERE.MDC", u"'MAP\\NOWHERE.MDC' 지도를 읽을 수 없습니다."},
        {std::u16string(u"MAP\\\x01\x1F") + u"\x7F.MDC",
         u"'MAP\\\\x01\\x1F\\x7F.MDC' 지도를 읽을 수 없습니다."},
        {u"\xFFFD\xFFFD지도.MDC", u"'??지도.MDC' 지도를 읽을 수 없습니다."},
    };
    Open();
    std::vector<std::u16string> shown;
    WinSetMessageBoxHandler([&](HWND, const std::u16string& text, const std::u16string&, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    // The first layer is kept, so only the second, unopenable one can fail the open.
    const MapLayerRecord first = m_doc->layers.front();
    for (const Case& c : cases) {
        shown.clear();
        MapLayerRecord missing;
        missing.name = CString(c.name.c_str());
        m_doc->layers = {first, missing};
        EXPECT_FALSE(m_view->OpenMapLayers());
        // Each failing open must show exactly one message box.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.shown);
    }
    // The handler is removed so that later tests show message boxes as usual.
    WinSetMessageBoxHandler(nullptr);
}

TEST_F(MainViewTest, FirstRunOpensAtTheDefaultPlaceFollowingTheVehicle) {
    // With the vehicle on the map, the first run opens following it at level 11.
    m_vehicleAtMap = true;
    Open();
    EXPECT_TRUE(m_view->IsFollowing());
    EXPECT_TRUE(m_view->GetMainScreen()->IsFollowCar());
    EXPECT_EQ(m_view->GetMapLevel(), 11);
    std::int32_t x = 0, y = 0;
    m_view->GetMapWnd().GetCenter(x, y);
    EXPECT_EQ(x, CMapDocState::kDefaultX);
    EXPECT_EQ(y, CMapDocState::kDefaultY);
}

TEST_F(MainViewTest, MapAwayFromTheVehicleOpensWithoutFollowing) {
    Open();
    EXPECT_FALSE(m_view->IsFollowing());
    EXPECT_FALSE(m_view->GetMainScreen()->IsFollowCar());
}

TEST_F(MainViewTest, SearchMarkersAreOwnedByTheViewAndClearedByStateTwo) {
    Open();
    m_view->AddItem(new AroundFacilityItem(u"병원", 169000, 531000, 3));
    m_view->AddItem(new AroundFacilityItem(u"약국", 169100, 531100, 4));
    // The null item adds no marker, so the count stays at 2.
    m_view->AddItem(nullptr);
    EXPECT_EQ(m_view->GetMarkerCount(), 2u);
    // Out-of-range indices change nothing.
    m_view->SetItem(2, AroundFacilityItem(u"x", 1, 1, 1));
    m_view->SetItem(-1, AroundFacilityItem(u"x", 1, 1, 1));
    m_view->SetItem(1, AroundFacilityItem(u"약국2", 169200, 531200, AroundFacilityItem::kHighlighted));
    m_view->SetState(1);
    Compose();
    EXPECT_EQ(m_view->GetMarkerCount(), 2u);
    // State 1 kept both markers, and state 2 clears them.
    m_view->SetState(2);
    Compose();
    EXPECT_EQ(m_view->GetMarkerCount(), 0u);
}

} // namespace mainview_test
