// The highway-mode panel on the sample skin: the remaining values and where the digit images
// draw them, the rows' service icons and fuel brands, paging with the view's callback, the kind
// buttons, the overlay drawn over everything (the view's turn arrow), and the guards for rows and
// route indices past the panel's arrays.
#include "app/drive/HighwayPanel.h"

#include "app/tests/DialogTestSupport.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviControl.h"
#include "skinui/NaviRcBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HighwayPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.MakeFile("res/ResData.bin", SampleSkin());
        builder.OpenSkin(u"\\res");
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"PanelTestView";
        RegisterClassW(&wc);
        ASSERT_TRUE(view.Attach(CreateWindowExW(0, u"PanelTestView", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                                320, nullptr, nullptr, nullptr, nullptr)));
        panel.SetPanelName(u"고속모드");
        panel.SetRcBuilder(&builder);
        ASSERT_TRUE(panel.Create(&view));
        panel.SetPagingCallback([this](int first, CHighwayPanel*) { pages.push_back(first); });
    }
    void TearDown() override {
        panel.Release();
        view.DestroyWindow();
        WinResetForTests();
    }
    void Press(const char16_t* name) {
        NaviCommand cmd;
        cmd.target = name;
        panel.ProcessEvent(cmd);
    }
    TempRoot root;
    NaviRcBuilder builder;
    CWnd view;
    CHighwayPanel panel;
    std::vector<int> pages;
};

using Drawn = std::vector<std::u16string>;

TEST_F(HighwayPanelTest, RemainingValuesAreDrawnWithTheDigitImages) {
    panel.SetRemaining(12340, 2500, 3725, 7, 1);
    EXPECT_EQ(panel.RemainingText(), u"12.3k");
    EXPECT_EQ(panel.SecondText(), u"2.5");
    EXPECT_EQ(panel.TimeText(), u"01:02");
    EXPECT_EQ(panel.CountText(), u"7");
    panel.Compose(nullptr);
    const auto& texts = panel.DrawnTexts();
    ASSERT_EQ(texts.size(), 3u); // no route: distance, time and the speed count
    EXPECT_EQ(texts[0].text, u"12.3k");
    EXPECT_EQ(texts[0].x, 142);
    EXPECT_EQ(texts[0].y, 18);
    EXPECT_EQ(texts[1].text, u"01:02");
    EXPECT_EQ(texts[1].x, 183);
    EXPECT_EQ(texts[2].text, u"7");
    EXPECT_TRUE(texts[2].speedDigits);
    EXPECT_EQ(texts[2].x, 220);
    EXPECT_EQ(texts[2].y, 206);

    // Following a route: its waypoint number and the second distance too.
    panel.SetRouteState(true, 1);
    panel.Compose(nullptr);
    ASSERT_EQ(panel.DrawnImages().size(), 1u);
    EXPECT_EQ(panel.DrawnImages()[0].name, u"경유지번호2");
    EXPECT_EQ(panel.DrawnTexts()[0].text, u"2.5");
    EXPECT_EQ(panel.DrawnTexts()[0].x, 91);
    EXPECT_EQ(panel.DrawnTexts()[1].x, 160);
    EXPECT_EQ(panel.DrawnTexts()[2].x, 205);
    // An index past the five numbers draws no number image.
    panel.SetRouteState(true, 7);
    panel.Compose(nullptr);
    EXPECT_TRUE(panel.DrawnImages().empty());

    // Days count as hours; two digits end at 99:59.
    struct Case {
        int seconds;
        const char16_t* text;
    };
    for (const Case& c : {Case{90061, u"25:01"}, Case{86400, u"24:00"}, Case{359999, u"99:59"},
                          Case{360000, u"99:59"}, Case{59, u"00:00"}, Case{-5, u"00:00"}}) {
        panel.SetRemaining(0, 0, c.seconds, 0, 0);
        EXPECT_EQ(panel.TimeText(), c.text) << c.seconds;
    }
}

TEST_F(HighwayPanelTest, RowsShowTheirServicesAndFuelBrand) {
    panel.SetFacilityCount(2);
    panel.SetRows(2);
    panel.RowAt(0) = {u"가람휴게소", u"1.5", 1, 1, 1, 1};
    panel.RowAt(1) = {u"누리휴게소", u"12.0", 9, 1, 0, 1};
    panel.Refresh(false);
    // Row 0 at y 162: LPG then repair at x 87 and 104.
    EXPECT_TRUE(panel.RowControl(0, 3)->IsVisible());
    EXPECT_EQ(panel.RowControl(0, 3)->GetPos().x, 87);
    EXPECT_EQ(panel.RowControl(0, 3)->GetPos().y, 162);
    EXPECT_EQ(panel.RowControl(0, 4)->GetPos().x, 104);
    EXPECT_EQ(panel.RowControl(0, 4)->GetPos().y, 162);
    // Row 1 at y 114 without LPG: repair takes the first place.
    EXPECT_FALSE(panel.RowControl(1, 3)->IsVisible());
    EXPECT_EQ(panel.RowControl(1, 4)->GetPos().x, 87);
    EXPECT_EQ(panel.RowControl(1, 4)->GetPos().y, 114);
    EXPECT_FALSE(panel.RowControl(2, 2)->IsVisible());
    panel.Compose(nullptr);
    const auto& images = panel.DrawnImages();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].name, u"주유소0"); // brand 1
    EXPECT_EQ(images[0].x, 52);
    EXPECT_EQ(images[0].y, 162);
    EXPECT_EQ(images[1].name, u"주유소5"); // any brand past 5
    EXPECT_EQ(images[1].x, 45);
    EXPECT_EQ(images[1].y, 114);
    panel.ClearRows();
    EXPECT_FALSE(panel.RowControl(0, 3)->IsVisible());
    EXPECT_EQ(panel.RowAt(0).fuel + panel.RowAt(0).lpg + panel.RowAt(0).repair, 0);
    // Rows past three are clamped.
    panel.SetRows(7);
    EXPECT_EQ(panel.GetRows(), 3);
    EXPECT_EQ(&panel.RowAt(5), &panel.RowAt(2));
    EXPECT_EQ(&panel.RowAt(-1), &panel.RowAt(0));
}

// A row shows one fuel badge, its brand's image where the brand puts it (brand 1 at x 52): the
// row's own fuel icon, the first brand's image at x 45, is not shown beside it.
TEST_F(HighwayPanelTest, ARowShowsOneFuelBadge) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 240, 320);
    CGdiObject* old = dc.SelectObject(&bitmap);
    // The badges' colour in the sample skin, counted left of the LPG and repair icons.
    const COLORREF badge = RGB(200, 16, 46);
    const auto badgePixels = [&](int y) {
        int n = 0;
        for (int row = y; row < y + 16; ++row)
            for (int x = 30; x < 87; ++x) n += dc.GetPixel(x, row) == badge;
        return n;
    };
    // The brand's image alone, on a clear bitmap.
    const RECT all{0, 0, 240, 320};
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    NaviBitmap* alone = builder.LoadImage(u"HighWayMode\\주유소0");
    ASSERT_NE(alone, nullptr);
    alone->SetTransparent(true);
    alone->Draw(dc.GetSafeHdc(), 52, 162);
    delete alone;
    const int one = badgePixels(162);
    ASSERT_GT(one, 0);
    panel.SetFacilityCount(1);
    panel.SetRows(1);
    panel.RowAt(0) = {u"누리JC", u"1.0", 1, 1, 0, 0};
    panel.Refresh(false);
    EXPECT_FALSE(panel.RowControl(0, 2)->IsVisible());
    panel.Compose(&dc);
    EXPECT_EQ(badgePixels(162), one);
    dc.SelectObject(old);
}

// The fuel brands and the waypoint numbers are skin images on the key colour: drawn on the panel
// they leave none of it, whichever brand or waypoint a row or the route shows.
TEST_F(HighwayPanelTest, ImagesLeaveNoKeyColourOnThePanel) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 240, 320);
    CGdiObject* old = dc.SelectObject(&bitmap);
    auto keyed = [&] {
        int n = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) n += dc.GetPixel(x, y) == RGB(255, 0, 255);
        return n;
    };
    panel.SetFacilityCount(3);
    panel.SetRows(3);
    // Brands 1 to 5 and one past them: every one of the six images, two rounds of three rows.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) panel.RowAt(i) = {u"가람휴게소", u"1.5", round * 3 + i + 1, 1, 0, 0};
        panel.Compose(&dc);
        ASSERT_EQ(panel.DrawnImages().size(), 3u);
        EXPECT_EQ(keyed(), 0) << "brands from " << round * 3 + 1;
    }
    for (int index = 0; index < 5; ++index) {
        panel.SetRouteState(true, index);
        panel.Compose(&dc);
        EXPECT_EQ(keyed(), 0) << "waypoint " << index + 1;
    }
    dc.SelectObject(old);
}

TEST_F(HighwayPanelTest, TheOverlayIsDrawnOverTheWholePanel) {
    // The view's turn arrow stands where the panel draws its speed number (220, 206): the arrow
    // comes last, over the number, the rows and the controls.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 240, 320);
    CGdiObject* old = dc.SelectObject(&bitmap);
    const COLORREF mark = RGB(1, 200, 3);
    panel.SetRemaining(12340, 2500, 3725, 88, 1);
    int drawn = 0;
    panel.SetOverlay([&](CDC* into) {
        ++drawn;
        const RECT arrow{176, 197, 238, 291};
        into->FillSolidRect(&arrow, mark);
    });
    panel.Compose(&dc);
    EXPECT_EQ(drawn, 1);
    ASSERT_FALSE(panel.DrawnTexts().empty());
    EXPECT_EQ(panel.DrawnTexts().back().text, u"88");
    for (const POINT p : {POINT{221, 207}, POINT{230, 215}, POINT{176, 197}, POINT{237, 290}})
        EXPECT_EQ(dc.GetPixel(p.x, p.y), mark) << p.x << "," << p.y;
    // Nothing else of the panel is covered.
    EXPECT_NE(dc.GetPixel(175, 197), mark);
    // Composed without a device context (the tests' reading of what is drawn) it draws nothing.
    panel.Compose(nullptr);
    EXPECT_EQ(drawn, 1);
    dc.SelectObject(old);
}

TEST_F(HighwayPanelTest, PagingFollowsTheFacilityCount) {
    panel.SetFacilityCount(4);
    panel.Refresh(false);
    EXPECT_TRUE(panel.Control(u"위로")->IsEnabled());
    EXPECT_FALSE(panel.Control(u"아래로")->IsEnabled());
    Press(u"위로");
    Press(u"위로"); // once only with four
    EXPECT_EQ(pages, (std::vector<int>{1}));
    EXPECT_EQ(panel.GetPageIndex(), 1);
    EXPECT_FALSE(panel.Control(u"위로")->IsEnabled());
    EXPECT_TRUE(panel.Control(u"아래로")->IsEnabled());
    Press(u"아래로");
    EXPECT_EQ(pages, (std::vector<int>{1, 0}));
    // Passing a facility steps back one page, never below 0.
    Press(u"위로");
    panel.SetNextFacility(11);
    EXPECT_EQ(panel.GetPageIndex(), 0);
    panel.SetNextFacility(12);
    EXPECT_EQ(panel.GetPageIndex(), 0);
    Press(u"처음으로");
    EXPECT_EQ(pages.back(), 0);

    pages.clear();
    panel.SetFacilityCount(3);
    panel.Refresh(false);
    EXPECT_FALSE(panel.Control(u"위로")->IsEnabled());
    Press(u"위로");
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(panel.GetPageIndex(), 0);

    // Without a callback the paging buttons do nothing.
    panel.SetPagingCallback(nullptr);
    panel.SetFacilityCount(9);
    Press(u"위로");
    EXPECT_EQ(panel.GetPageIndex(), 0);
}

TEST_F(HighwayPanelTest, KindButtonsChooseTheList) {
    panel.SetFacilityCount(9);
    Press(u"위로");
    Press(u"IC");
    EXPECT_EQ(panel.GetListType(), CHighwayPanel::kInterchanges);
    EXPECT_EQ(panel.GetPageIndex(), 0);
    EXPECT_FALSE(panel.Control(u"IC")->IsVisible());
    EXPECT_TRUE(panel.Control(u"전체_IC")->IsVisible());
    Press(u"휴게소");
    EXPECT_EQ(panel.GetListType(), CHighwayPanel::kRestAreas);
    EXPECT_TRUE(panel.Control(u"IC")->IsVisible());
    EXPECT_FALSE(panel.Control(u"전체_IC")->IsVisible());
    EXPECT_TRUE(panel.Control(u"전체_휴게소")->IsVisible());
    Press(u"분기점");
    EXPECT_EQ(panel.GetListType(), CHighwayPanel::kJunctions);
    Press(u"전체_분기점");
    EXPECT_TRUE(panel.IsShowingAll());
    EXPECT_TRUE(panel.Control(u"분기점")->IsVisible());
    EXPECT_FALSE(panel.Control(u"전체_분기점")->IsVisible());
    panel.held = 1;
    Press(u"고속모드_하단");
    EXPECT_EQ(panel.held, 0);
}

// The command the program sends to take the panel from one kind's list back to the whole list:
// each kind's shown button goes and its own button comes back.
TEST_F(HighwayPanelTest, TheListCommandOfEachKindTakesThePanelBackToTheWholeList) {
    const struct {
        const char16_t* kindButton;
        int type;
        const char16_t* shown;
    } kinds[] = {
        {u"휴게소", CHighwayPanel::kRestAreas, u"전체_휴게소"},
        {u"IC", CHighwayPanel::kInterchanges, u"전체_IC"},
        {u"분기점", CHighwayPanel::kJunctions, u"전체_분기점"},
    };
    for (const auto& k : kinds) {
        Press(k.kindButton);
        ASSERT_EQ(panel.GetListType(), k.type);
        Press(CHighwayPanel::ListCommand(k.type));
        EXPECT_TRUE(panel.IsShowingAll());
        EXPECT_TRUE(panel.Control(k.kindButton)->IsVisible());
        EXPECT_FALSE(panel.Control(k.shown)->IsVisible());
    }
    EXPECT_EQ(std::u16string(CHighwayPanel::ListCommand(CHighwayPanel::kAll)), u"전체");
}

} // namespace
