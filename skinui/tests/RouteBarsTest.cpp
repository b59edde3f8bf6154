// The route result panel, the "지점등록" and "보행자" buttons, the route search bar and the
// waypoint bar of the main screen.
#include "SkinTestSupport.h"

#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/main/NaviRouteBars.h"
#include "skinui/main/NaviRouteResult.h"

#include <string>
#include <vector>

namespace {

// Builds one NaviCommand from the arguments and hands it straight to the control's ProcessCommand.
// The defaults (both params -1, the main target, empty text) let each case pass only the fields it
// depends on.
void Send(NaviControl& control, int id, int param1 = -1, int param2 = -1,
          const char16_t* target = kTargetMain, const char16_t* text = u"") {
    NaviCommand cmd;
    cmd.target = target;
    cmd.text = text;
    cmd.id = id;
    cmd.param1 = param1;
    cmd.param2 = param2;
    control.ProcessCommand(cmd);
}

// Keeps the given order, so comparing against an expected vector checks both which children show
// and the order they sit in.
std::vector<std::u16string> VisibleNames(const std::vector<NaviControl*>& controls) {
    std::vector<std::u16string> names;
    for (NaviControl* c : controls)
        if (c->IsVisible()) names.emplace_back(c->Name().GetString());
    return names;
}

} // namespace

TEST(RouteResult, TextsWrapHoursAndKeepTheirRow) {
    struct Case {
        int value;
        const char16_t* text;
    };
    // The expected texts show hours taken modulo 24 and seconds dropped: 3725 s is 1 h 2 min 5 s,
    // giving "01:02"; 90000 s is 25 h, giving "01:00"; 59 s gives "00:00"; 86399 s gives "23:59".
    for (const Case& c :
         {Case{3725, u"01:02"}, Case{90000, u"01:00"}, Case{59, u"00:00"}, Case{86399, u"23:59"}})
        EXPECT_EQ(NaviRouteResult::FormatTime(c.value), CString(c.text)) << c.value;
    // Metres become kilometres with one decimal: 1234 gives "1.2", and 25750, which is 25.75 km,
    // gives "25.8".
    for (const Case& c : {Case{1234, u"1.2"}, Case{0, u"0.0"}, Case{25750, u"25.8"}})
        EXPECT_EQ(NaviRouteResult::FormatDistance(c.value), CString(c.text)) << c.value;

    NaviRcBuilder builder;
    NaviRouteResult panel;
    panel.LoadImages(&builder);
    // The builder has opened no skin here, yet the panel still takes a 64 x 42 rect at (2, 72).
    EXPECT_TRUE(SameRect(panel.GetRect(), RECT{2, 72, 66, 114}));
    Send(panel, 2023);
    // The id is the route number, param1 the distance and param2 the time. Route 2 arrives first,
    // so it takes the first display row.
    Send(panel, 2, 1234, 3725);
    Send(panel, 1, 5000, 600);
    Send(panel, 2, 2000, 60); // again: new texts, same row
    // The display order holds one route id per row, with 0 for an empty row. Resending route 2
    // kept it in row 0 rather than adding another row.
    EXPECT_EQ(panel.GetDisplayOrder()[0], 2);
    EXPECT_EQ(panel.GetDisplayOrder()[1], 1);
    EXPECT_EQ(panel.GetDisplayOrder()[2], 0);
    // Route 2's texts come from its latest send: 2000 m gives "2.0" and 60 s gives "00:01".
    EXPECT_EQ(panel.GetDistanceText(2), CString(u"2.0"));
    EXPECT_EQ(panel.GetTimeText(2), CString(u"00:01"));
    EXPECT_EQ(panel.GetSelectedRoute(), 2);
    // Another target is not for the panel.
    Send(panel, 3, 1000, 60, u"DIALOG");
    // The third row is still empty, so the command aimed at "DIALOG" changed nothing.
    EXPECT_EQ(panel.GetDisplayOrder()[2], 0);
    // Flags exist for routes 1..4 only.
    Send(panel, 2030, 4, 1);
    // For 2030, param1 is the route id and param2 the flag value.
    EXPECT_EQ(panel.GetRouteFlag(4), 1);
    // Ids 0, 5 and -1 lie outside 1..4. The loop below shows that none of them set a flag, and
    // that route 4 kept the value 1.
    for (int bad : {0, 5, -1}) Send(panel, 2030, bad, 7);
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(panel.GetRouteFlag(id), id == 4 ? 1 : 0);
    // The reset empties the rows.
    Send(panel, 2023);
    // After the reset, the first row holds 0 again and route 2 has no distance text.
    EXPECT_EQ(panel.GetDisplayOrder()[0], 0);
    EXPECT_EQ(panel.GetDistanceText(2), CString());
}

TEST(RouteResult, HitsOfRowsAndBar) {
    NaviRcBuilder builder;
    NaviRouteResult panel;
    // The panel is made visible before its images load; the empty-panel checks below rely on that.
    panel.SetVisible(true);
    panel.LoadImages(&builder);
    // On show but without results the panel takes every tap, code 0.
    for (POINT p : {POINT{3, 73}, POINT{200, 10}, POINT{100, 300}}) {
        // With no rows, even points far outside the panel's rect, such as (200, 10) and (100,
        // 300), return 1 with code 0.
        EXPECT_EQ(panel.HitTest(p.x, p.y), 1);
        EXPECT_EQ(panel.GetHitCode(), 0);
    }
    Send(panel, 2023);
    // 2005 switches to the advanced mode; in basic mode the "추가경로" spot gives code 0 instead of
    // kRouteHitMore. Routes 1..3 then get 1000·id metres and 600·id seconds.
    Send(panel, 2005);
    for (int id = 1; id <= 3; ++id) Send(panel, id, 1000 * id, 600 * id);
    Send(panel, 2022);
    // Rows are 44 apart from y 72: row 2 spans 116..157.
    EXPECT_EQ(panel.HitTest(30, 130), 1);
    // The routes arrived in order 1, 2, 3, so rows start at y 72, 116 and 160. The point y 130
    // falls in the second row, and the hit code is that row's route id, 2, which also becomes the
    // selected route.
    EXPECT_EQ(panel.GetHitCode(), 2);
    EXPECT_EQ(panel.GetSelectedRoute(), 2);
    // This is y 209, past the third row's 160..201.
    EXPECT_EQ(panel.HitTest(30, 72 + 3 * 44 + 5), 0); // no fourth row
    EXPECT_EQ(panel.GetHitCode(), 0);
    // The three bottom buttons share y 290: x 10 is the more-routes button, x 100 the info button
    // and x 200 the start button.
    EXPECT_EQ(panel.HitTest(10, 290), 1);
    EXPECT_EQ(panel.GetHitCode(), kRouteHitMore);
    EXPECT_EQ(panel.HitTest(100, 290), 1);
    EXPECT_EQ(panel.GetHitCode(), kRouteHitInfo);
    // Pen-down presses the button found by the last HitTest, here the info button at (100, 290).
    panel.OnPenDown();
    EXPECT_TRUE(panel.GetButton(u"경로정보")->IsPressed());
    EXPECT_EQ(panel.HitTest(200, 290), 1);
    EXPECT_EQ(panel.GetHitCode(), kRouteHitStart);
    // The guidance bar: rows give way, the bar's own codes.
    panel.SetGuidanceBar(true);
    EXPECT_TRUE(panel.GetButton(u"안내시작")->IsVisible()); // hidden first, then shown: results are present
    Send(panel, 2041);
    // While the guidance bar is on, y 130 no longer reaches a route row.
    EXPECT_EQ(panel.HitTest(30, 130), 0);
    EXPECT_EQ(panel.HitTest(200, 290), 1);
    // The same bottom points now report the bar's own codes in place of kRouteHitStart and
    // kRouteHitInfo.
    EXPECT_EQ(panel.GetHitCode(), kRouteHitStartBar);
    EXPECT_EQ(panel.HitTest(100, 290), 1);
    EXPECT_EQ(panel.GetHitCode(), kRouteHitInfoBar);
}

TEST(RouteResult, MoreRoutesNeverInTheBasicMenu) {
    NaviRcBuilder builder;
    NaviRouteResult panel;
    panel.LoadImages(&builder);
    auto more = [&] { return panel.GetButton(u"추가경로")->IsVisible(); };
    // A new panel starts in mode 2004, the basic menu.
    EXPECT_EQ(panel.GetMode(), 2004);
    Send(panel, 2022);
    EXPECT_FALSE(more());
    EXPECT_TRUE(panel.GetButton(u"경로정보")->IsVisible());
    Send(panel, 2006); // the my menu counts as advanced
    EXPECT_EQ(panel.GetMode(), 2005);
    // Here and after the return to 2004, the "추가경로" visibility is read only after a 2041.
    Send(panel, 2041);
    EXPECT_TRUE(more());
    Send(panel, 2004);
    Send(panel, 2041);
    EXPECT_FALSE(more());
    // In basic mode the more-routes spot still takes the tap (it returns 1), but the code is 0.
    EXPECT_EQ(panel.HitTest(10, 290), 1);
    EXPECT_EQ(panel.GetHitCode(), 0);
}

TEST(MainImageButtons, RegisterAndPedestrianFollowTheirCommands) {
    NaviRcBuilder builder;
    NaviRouteResultButton reg;
    reg.SetName(u"지점등록");
    reg.LoadImages(&builder);
    // The button is 31 x 37 at (174, 281).
    EXPECT_TRUE(SameRect(reg.GetRect(), RECT{174, 281, 205, 318}));
    struct Step {
        int id;
        bool visible;
    };
    // The comma operator sends each id and then reads the visibility at once. 2005, 2003, 2001 and
    // 2006 show the button; 2002, 2000 and 2004 hide it.
    for (const Step& s : {Step{2005, true}, Step{2002, false}, Step{2003, true}, Step{2000, false},
                          Step{2001, true}, Step{2004, false}, Step{2006, true}})
        EXPECT_EQ((Send(reg, s.id), reg.IsVisible()), s.visible) << s.id;
    EXPECT_EQ(reg.HitTest(180, 290), 1);
    // Suppression stops hits at a point the button covers.
    reg.SetSuppressed(true);
    EXPECT_EQ(reg.HitTest(180, 290), 0);
    reg.SetSuppressed(false);
    Send(reg, 113);
    // After 113, the same point gives no hit.
    EXPECT_EQ(reg.HitTest(180, 290), 0);
    Send(reg, 114);
    Send(reg, 106, 240, 400);
    // After 114 and a 106 carrying 240 and 400, the button answers at y 370, below its first
    // rect's 281..318.
    EXPECT_EQ(reg.HitTest(180, 370), 1);

    NaviImageButton walk;
    walk.SetName(u"보행자");
    walk.LoadImages(&builder);
    // The button's starting y is 242.
    EXPECT_EQ(walk.GetPos().y, 242);
    Send(walk, 2001); // mode 2004 from the start: stays low
    EXPECT_EQ(walk.GetPos().y, 242);
    Send(walk, 2005);
    Send(walk, 2001);
    // Once the mode is 2005, 2001 lifts the button 41 pixels to y 201; 2000 then puts it back at
    // 242.
    EXPECT_EQ(walk.GetPos().y, 201);
    Send(walk, 2000);
    EXPECT_EQ(walk.GetPos().y, 242);
}

TEST(RouteSearchBar, WhichButtonsShow) {
    NaviRcBuilder builder;
    NaviRouteSearchBar bar;
    bar.LoadImages(&builder);
    EXPECT_EQ(bar.GetPos().y, 281);
    EXPECT_TRUE(SameRect(bar.FindChild(u"경로탐색불가")->GetRect(), RECT{141, 281, 174, 314}));
    EXPECT_TRUE(SameRect(bar.FindChild(u"이전")->GetRect(), RECT{207, 281, 238, 318}));
    EXPECT_TRUE(SameRect(bar.FindChild(u"탐색_초보")->GetRect(), RECT{44, 281, 165, 318}));
    using Names = std::vector<std::u16string>;
    struct Step {
        int id;
        const char16_t* text;
        Names visible;
    };
    const Step steps[] = {
        {2004, u"", {}},
        {100, u"", {u"탐색_초보"}},
        {100, u"이전", {u"탐색_초보", u"이전_초보"}},
        {101, u"", {}}, // basic menu, guiding: nothing
        {2005, u"", {u"출발지", u"경유지", u"목적지", u"경로탐색불가", u"이전"}},
        {2043, u"", {u"출발지", u"경유지", u"목적지", u"경로탐색", u"이전"}},
        {2002, u"", {}}, // simulating: nothing whatever else holds
        {100, u"", {}},
        {2003, u"", {u"출발지", u"경유지", u"목적지", u"경로탐색", u"이전"}},
        {2000, u"", {}},
        {2001, u"", {u"출발지", u"경유지", u"목적지", u"경로탐색", u"이전"}},
        {101, u"", {u"출발지", u"경유지", u"목적지", u"경로탐색불가", u"이전"}},
    };
    for (const Step& s : steps) {
        // The target is "any" in every step, and the visible set still changes. Each step's
        // expected list is what shows after that command, with every earlier step still in force.
        Send(bar, s.id, -1, -1, u"any", s.text);
        EXPECT_EQ(VisibleNames(bar.GetChildren()), s.visible) << s.id;
    }
    // The flag is cleared and visibility recomputed explicitly; after that, "이전" no longer shows
    // under the 101 state of the last step.
    bar.ClearBackFlag();
    bar.UpdateVisibility();
    EXPECT_EQ(bar.FindChild(u"이전")->IsVisible(), false);
    // The point (80, 290) lies on "경유지", and pen-down then presses the button that HitTest picked.
    EXPECT_EQ(bar.HitTest(80, 290), 1);
    EXPECT_EQ(bar.GetSelectedName(), CString(u"경유지"));
    bar.OnPenDown();
    EXPECT_TRUE(bar.FindChild(u"경유지")->IsPressed());
    // "이전" covers x 207..238 but is hidden, so (220, 290) gets no hit.
    EXPECT_EQ(bar.HitTest(220, 290), 0);
    bar.SetVisible(false);
    EXPECT_EQ(bar.HitTest(80, 290), 0);
}

TEST(WaypointBar, ListChooseAndAct) {
    // The action buttons take their size from their images.
    std::vector<ArchiveEntry> entries;
    // Each action button gets a solid 30 x 18 image. The images are packed into res/ResData.bin
    // under a temporary root, so the buttons size themselves from real images.
    for (const char16_t* n :
         {u"ToolBar\\경유지추가", u"ToolBar\\이동", u"ToolBar\\삭제", u"ToolBar\\지점이동"})
        entries.push_back(ArchiveEntry{Cp949(n), SolidPng(30, 18, RGB(0, 0, 200))});
    const Bytes b = ArchiveBytes(entries, static_cast<int>(entries.size()));
    TempRoot root;
    root.MakeFile("res/ResData.bin", std::string(b.begin(), b.end()));
    NaviRcBuilder builder;
    builder.OpenSkin(u"\\res");
    NaviWaypointBar bar;
    bar.SetVisible(false);
    bar.LoadImages(&builder);
    // The bar is hidden before its images load, so no child reports visible.
    EXPECT_TRUE(VisibleNames(bar.GetChildren()).empty());
    // No names: target "경유지" leaves the hidden bar hidden.
    Send(bar, 0, -1, -1, kTargetWaypoints);
    EXPECT_FALSE(bar.IsVisible());
    for (const char16_t* n : {u"a", u"b", u"c", u"d", u"e", u"f"})
        Send(bar, kCmdAddWaypoint, -1, -1, kTargetMain, n);
    // Six adds leave five names; the sixth, "f", was not kept, and a direct add on the full list
    // returns -1.
    EXPECT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.AddWaypoint(u"g"), -1);
    // Index 5 is one past the last waypoint; it and -1 and 100 are all refused with -1.
    for (int bad : {5, -1, 100}) EXPECT_EQ(bar.RemoveWaypoint(bad), -1) << bad;
    Send(bar, kCmdRemoveWaypoint, 1);
    Send(bar, kCmdRemoveWaypoint, 1);
    // Removing index 1 twice drops "b" and then "c", which leaves a, d and e.
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetWaypoint(1), CString(u"d"));
    // Now that names exist, the same waypoint-target command shows the bar: the add button plus
    // one button per waypoint.
    Send(bar, 0, -1, -1, kTargetWaypoints);
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(VisibleNames(bar.GetChildren()),
              (std::vector<std::u16string>{u"경유지추가", u"경유지1", u"경유지2", u"경유지3"}));
    // With three waypoints the current index is 3, equal to the count.
    EXPECT_EQ(bar.GetCurrentIndex(), 3);

    // Waypoint 1 sits at (72, 230), 57 wide: a tap there shows the actions beside it.
    EXPECT_EQ(bar.HitTest(80, 240), 1);
    // Pen-down checks "경유지1", but the current index changes only at the following pen-up.
    bar.OnPenDown();
    auto* first = static_cast<NaviCheckButton*>(bar.FindChild(u"경유지1"));
    EXPECT_TRUE(first->IsChecked());
    EXPECT_EQ(bar.HitTest(80, 240), 1); // pen-up
    EXPECT_EQ(bar.GetCurrentIndex(), 0);
    // The three actions stack 20 pixels apart at x 128: "이동" at y 186, "지점이동" at 206 and "삭제" at
    // 226.
    EXPECT_EQ(bar.FindChild(u"이동")->GetPos().x, 128);
    EXPECT_EQ(bar.FindChild(u"이동")->GetPos().y, 186);
    EXPECT_EQ(bar.FindChild(u"지점이동")->GetPos().x, 128);
    EXPECT_EQ(bar.FindChild(u"지점이동")->GetPos().y, 206);
    EXPECT_EQ(bar.FindChild(u"삭제")->GetPos().x, 128);
    EXPECT_EQ(bar.FindChild(u"삭제")->GetPos().y, 226);
    EXPECT_TRUE(bar.FindChild(u"삭제")->IsVisible());

    // A hit test alone (no pen-down) acts on nothing; "삭제" hides the bar at pen-up.
    const POINT del = bar.FindChild(u"삭제")->GetPos();
    EXPECT_EQ(bar.HitTest(del.x + 1, del.y + 1), 1);
    EXPECT_TRUE(bar.IsVisible());
    bar.OnPenDown();
    // Pen-down on "삭제" unchecks the waypoint button, while the bar stays shown until pen-up.
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.HitTest(del.x + 1, del.y + 1), 1);
    EXPECT_FALSE(bar.IsVisible());

    // Following the car hides it; 2016 empties it and a refresh then shows nothing.
    Send(bar, 0, -1, -1, kTargetWaypoints);
    EXPECT_TRUE(bar.IsVisible());
    // kCmdFollowCar hides a shown bar.
    Send(bar, kCmdFollowCar);
    EXPECT_FALSE(bar.IsVisible());
    Send(bar, kCmdClearWaypoints);
    // After the list is cleared, Refresh returns 0, no waypoint is current (-1), and no child
    // shows.
    EXPECT_EQ(bar.Refresh(), 0);
    EXPECT_EQ(bar.GetCurrentIndex(), -1);
    EXPECT_TRUE(VisibleNames(bar.GetChildren()).empty());
}
