// The main screen's indicators: car, compass, safe-driving sign, GPS and volume icons, the turn
// arrow and its digits, the distance bar, the event bubble, the zoom bars, the re-search marks,
// the route-state image and the sky view. Every image of the fixture is a solid square whose
// colour names it, so a pixel tells which image was drawn where.
#include "SkinTestSupport.h"

#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviAnimImage.h"
#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviCarMark.h"
#include "skinui/controls/NaviCompass.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviDigitPanel.h"
#include "skinui/controls/NaviDistBar.h"
#include "skinui/controls/NaviEventText.h"
#include "skinui/controls/NaviExLevelBar.h"
#include "skinui/controls/NaviGpsIcon.h"
#include "skinui/controls/NaviGuideArrow.h"
#include "skinui/controls/NaviLevelBar.h"
#include "skinui/controls/NaviReRouteMark.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/controls/NaviSkyView.h"
#include "skinui/controls/NaviTrafficReRouteMark.h"
#include "skinui/controls/NaviVolumeIcon.h"

#include <atomic>
#include <thread>

namespace {

// A fresh or Cleared Canvas is expected to read white, so white marks the places where nothing was
// drawn.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The colour of the fixture image of that tag (1..254).
COLORREF Tag(int n) {
    // Red and green carry n and blue stays 100, so each tag from 1 to 254 gets its own colour.
    // Tag(220) is RGB(220, 35, 100).
    return RGB(n, 255 - n, 100);
}

// An 8-bit palette image whose pixels all use entry 1 (red); entries 0..5 are colours.
Bytes PalettePng(int side, int bitCount = 8) {
    // Car images 70 and 80 use this image instead of a tagged square, so the hue test can recolour
    // a palette.
    GdiDibImage image;
    image.width = side;
    image.height = side;
    image.bitCount = bitCount;
    // The palette has 256 entries at 8 bits and 2 at 1 bit. RGBQUAD orders its fields blue, green,
    // red, so entry 1 is pure red.
    image.palette.assign(std::size_t{1} << bitCount, RGBQUAD{0, 0, 0, 0});
    image.palette[1] = RGBQUAD{0, 0, 255, 0};
    // Entries 2 to 5 get blue values 80 to 200. At 1 bit the palette's size of 2 ends the loop
    // before it starts.
    for (int i = 2; i < 6 && i < static_cast<int>(image.palette.size()); ++i)
        image.palette[i] = RGBQUAD{static_cast<BYTE>(40 * i), 0, 0, 0};
    // Every pixel entry 1 (for 1-bit rows: every bit set).
    image.bits.assign(DibRowBytes(bitCount, side) * side, bitCount == 8 ? 1 : 0xFF);
    std::vector<BYTE> png;
    // On failure the test is marked as failed and whatever png holds is returned.
    EXPECT_TRUE(GdiEncodePngDib(image, png));
    return Bytes(png.begin(), png.end());
}

// Every command is addressed to "NaviMain". The parameters default to -1 and the text to empty.
NaviCommand Id(int id, int param1 = -1, int param2 = -1, const char16_t* text = u"") {
    NaviCommand cmd;
    cmd.target = u"NaviMain";
    cmd.id = id;
    cmd.param1 = param1;
    cmd.param2 = param2;
    cmd.text = text;
    return cmd;
}

class Indicators : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<ArchiveEntry> e;
        // Archive names are stored in CP949, converted from the UTF-16 names the tests use.
        auto add = [&](const std::u16string& name, Bytes data) {
            e.push_back({Utf16ToCp949(name), std::move(data)});
        };
        auto tagged = [&](const std::u16string& name, int w, int h, int tag) {
            add(name, SolidPng(w, h, Tag(tag)));
        };
        // Images named 0, 10, … 360 carry tags 1 to 37: "340" is tag 35 and "360" is tag 37.
        for (int k = 0; k <= 36; ++k) tagged(u"Compass\\" + Utf8ToUtf16(std::to_string(10 * k)), 4, 4, 1 + k);
        for (int i = 0; i < 36; ++i) {
            // Circles 0 to 350 carry tags 50 to 85 and cars carry tags 100 + i. Indices 7 and 8
            // (cars 70 and 80) get palette images below instead.
            tagged(u"Car\\circle" + Utf8ToUtf16(std::to_string(10 * i)), 3, 3, 50 + i);
            if (i != 7 && i != 8) tagged(u"Car\\car" + Utf8ToUtf16(std::to_string(10 * i)), 32, 32, 100 + i);
        }
        // car70 is 8-bit with all its pixels on red entry 1. car80 is 1-bit, whose palette has
        // only two entries.
        add(u"Car\\car70", PalettePng(32));
        add(u"Car\\car80", PalettePng(32, 1));
        tagged(u"Car\\bcar0", 3, 3, 140);
        tagged(u"Car\\bcar1", 3, 3, 141);
        // "0" to "120" carry tags 150 to 162, so the "60" sign is tag 156.
        for (int k = 0; k <= 12; ++k)
            tagged(u"SafeZone\\" + Utf8ToUtf16(std::to_string(10 * k)), 55, 55, 150 + k);
        const char16_t* gps[] = {u"Gps_Cur", u"Gps_VeryGood", u"Gps_Good", u"Gps_Bad", u"Gps_Disconnect"};
        // Tags 170 to 174 follow this order; the GPS test's enum uses the same order.
        for (int i = 0; i < 5; ++i) tagged(std::u16string(u"Gps\\") + gps[i], 4, 4, 170 + i);
        tagged(u"Volume\\Mute", 34, 21, 180);
        // Digits 0 to 9 carry tags 200 to 209. The point is 210, km is 211 and m is 212.
        for (int d = 0; d < 10; ++d)
            tagged(u"Guide\\큰숫자\\" + Utf8ToUtf16(std::to_string(d)), 10, 10, 200 + d);
        tagged(u"Guide\\기호\\점", 3, 3, 210);
        tagged(u"Guide\\기호\\km", 14, 6, 211);
        tagged(u"Guide\\기호\\m", 12, 6, 212);
        // Turn 23 has both a flat and a bird's-eye image. Turn 7 has only the flat one, which the
        // bird's-eye fallback needs.
        tagged(u"Guide\\2D\\23_G", 62, 60, 220);
        tagged(u"Guide\\3D\\23_3G", 62, 60, 221);
        tagged(u"Guide\\2D\\7_G", 62, 60, 222);
        for (int i = 1; i <= 9; ++i) tagged(u"DistBar\\" + Utf8ToUtf16(std::to_string(i)), 36, 19, 230 + i);
        // Tiles 0 to 5 carry tags 13, 23, … 63. The bubble test reads 13 as the left cap, 23 as
        // the extra tile and 33 as the right cap.
        for (int i = 0; i < 6; ++i)
            tagged(u"EventString\\" + Utf8ToUtf16(std::to_string(i)), 7, 25, 10 * (i + 1) + 3);
        for (int i = 1; i <= 9; ++i) {
            // LevelBar images 1 to 9 carry tags 81 to 89. ExLevelBar images carry 91 to 99, and
            // their _A variants 241 to 249.
            tagged(u"LevelBar\\" + Utf8ToUtf16(std::to_string(i)), 29, 29, 80 + i);
            tagged(u"ExLevelBar\\" + Utf8ToUtf16(std::to_string(i)), 29, 24, 90 + i);
            tagged(u"ExLevelBar\\" + Utf8ToUtf16(std::to_string(i)) + u"_A", 29, 24, 240 + i);
        }
        // Zoom in is tag 60 and its _Snd variant 61. Zoom out is tag 62 and its _Snd variant 63.
        tagged(u"LevelBar\\확대", 29, 29, 60);
        tagged(u"LevelBar\\확대_Snd", 29, 29, 61);
        tagged(u"LevelBar\\축소", 29, 29, 62);
        tagged(u"LevelBar\\축소_Snd", 29, 29, 63);
        for (int i = 0; i < 4; ++i) {
            // 일반0 to 일반3 carry tags 190 to 193, and 고속0 to 고속3 carry 195 to 198.
            tagged(u"RouteResult\\일반" + Utf8ToUtf16(std::to_string(i)), 33, 33, 190 + i);
            tagged(u"RouteResult\\고속" + Utf8ToUtf16(std::to_string(i)), 33, 33, 195 + i);
        }
        tagged(u"SkyView\\GPS활성", 12, 8, 250);
        tagged(u"SkyView\\GPS비활성", 12, 8, 251);
        const Bytes b = ArchiveBytes(e, static_cast<int>(e.size()));
        root.MakeFile("res/ResData.bin", std::string(b.begin(), b.end()));
        builder.OpenSkin(u"\\res");
    }
    // The name is set before LoadImages, so the images load under it. Controls are made opaque,
    // and the tests read their tags exactly.
    template <typename T> std::unique_ptr<T> Make(const char16_t* name) {
        auto control = std::make_unique<T>();
        control->SetName(name);
        control->SetTransparent(false);
        control->LoadImages(&builder);
        return control;
    }
    TempRoot root;
    NaviRcBuilder builder;
};

} // namespace

TEST_F(Indicators, CompassCountsBackFromThirtyFive) {
    auto compass = Make<NaviCompass>(u"Compass");
    EXPECT_TRUE(SameRect(compass->GetRect(), RECT{2, 37, 35, 70}));
    // Index 1 shows "340" (the 35th image), 0 and 35 show "0", 36 "360"; others nothing.
    for (auto [index, tag] :
         {std::pair{1, 1 + 34}, {0, 1}, {35, 1}, {36, 1 + 36}, {18, 1 + 17}, {37, 0}, {-1, 0}}) {
        Canvas canvas(60, 80);
        // For index i from 1 to 35 the image is 10 x (35 − i): index 18 shows "170", which is tag
        // 18. Index 0 shows "0" and 36 shows "360"; 37 and −1 draw nothing.
        compass->DrawHeading(&canvas.cdc, index);
        EXPECT_EQ(canvas.At(3, 38), tag ? Tag(tag) : kWhite) << index;
    }
    // Once hidden, the compass neither draws nor hits; showing it again restores the hit.
    NaviCommand hide = Id(kCmdIndicatorHide);
    compass->ProcessCommand(hide);
    Canvas canvas(60, 80);
    compass->DrawHeading(&canvas.cdc, 0);
    EXPECT_EQ(canvas.At(3, 38), kWhite);
    EXPECT_EQ(compass->HitTest(3, 38), 0);
    NaviCommand show = Id(kCmdIndicatorShow);
    compass->ProcessCommand(show);
    EXPECT_EQ(compass->HitTest(3, 38), 1);
}

TEST_F(Indicators, CarMarkPiecesAndHue) {
    auto car = Make<NaviCarMark>(u"Car");
    car->SetPos(100, 100);
    struct Case {
        int car, circle;
        int carTag, circleTag; // 0: none
        bool twoPiece;
    };
    for (const Case& c :
         {Case{3, 5, 103, 55, false}, Case{36, 5, 0, 55, false}, Case{37, 5, 0, 0, true},
          Case{-1, 5, 0, 55, false}, Case{3, -1, 103, 0, false}, Case{3, 36, 103, 0, false}}) {
        Canvas canvas(200, 200);
        car->SetCarIndex(c.car);
        car->SetCircleIndex(c.circle);
        car->Draw(&canvas.cdc);
        // The trace reads as car x 100 + circle: 305 for the first case.
        SCOPED_TRACE(c.car * 100 + c.circle);
        // The car centred on the position, the circle's corner at (x - 25, y - 25).
        EXPECT_EQ(canvas.At(100 - 16 + 20, 100 - 16 + 20), c.carTag ? Tag(c.carTag) : kWhite);
        EXPECT_EQ(canvas.At(75, 75), c.circleTag ? Tag(c.circleTag) : kWhite);
        EXPECT_EQ(canvas.At(78, 87), c.twoPiece ? Tag(141) : kWhite);
        // bcar0 lies inside the car's square, which covers it when a car is drawn.
        EXPECT_EQ(canvas.At(88, 93), c.twoPiece ? Tag(140) : (c.carTag ? Tag(c.carTag) : kWhite));
    }
    // Hue: the palette image (car 70) turns from red to green once drawn again; the others refuse.
    car->SetCarIndex(7);
    // Circle 40 is past the 36 circles, so only the red palette car is drawn.
    car->SetCircleIndex(40);
    Canvas before(200, 200);
    car->Draw(&before.cdc);
    EXPECT_EQ(before.At(100, 100), RGB(255, 0, 0));
    EXPECT_TRUE(car->SetCarHue(7, 80));
    Canvas after(200, 200);
    car->Draw(&after.cdc);
    EXPECT_EQ(after.At(100, 100), RGB(0, 255, 0));
    // Image 3 is a 24-bit solid PNG and image 8 is 1-bit, so both refuse a hue change. Indices 36
    // and −1 have no car.
    EXPECT_FALSE(car->SetCarHue(3, 80)); // 24-bit
    EXPECT_FALSE(car->SetCarHue(8, 80)); // two palette entries
    EXPECT_FALSE(car->SetCarHue(36, 80));
    EXPECT_FALSE(car->SetCarHue(-1, 80));
}

TEST_F(Indicators, GpsIconByFollowAndReception) {
    auto gps = Make<NaviGpsIcon>(u"Gps");
    enum { Cur = 170, VeryGood, Good, Bad, Disconnect };
    struct Case {
        bool follow;
        int reception;
        int tag;
    };
    // Reception −2 draws nothing. Without following, any other reception shows Gps_Cur. While
    // following, −1 shows Disconnect, 0 Bad, 74 Good and 75 VeryGood.
    for (const Case& c : {Case{false, -2, 0}, Case{false, -1, Cur}, Case{false, 0, Cur}, Case{false, 50, Cur},
                          Case{true, -2, 0}, Case{true, -1, Disconnect}, Case{true, 0, Bad},
                          Case{true, 74, Good}, Case{true, 75, VeryGood}}) {
        NaviCommand follow = Id(c.follow ? kCmdFollowCar : kCmdFollowOff);
        gps->ProcessCommand(follow);
        gps->SetReception(c.reception);
        Canvas canvas(40, 40);
        gps->Draw(&canvas.cdc);
        EXPECT_EQ(canvas.At(3, 3), c.tag ? Tag(c.tag) : kWhite) << c.follow << " " << c.reception;
    }
    // Following is still on from the last case, so setting it on again is expected to return
    // false, and turning it off to return true.
    EXPECT_FALSE(gps->SetFollowCar(true));
    EXPECT_TRUE(gps->SetFollowCar(false));
}

TEST_F(Indicators, VolumeAndReSearchMarksFollowTheScreenHeight) {
    auto volume = Make<NaviVolumeIcon>(u"Mute");
    EXPECT_EQ(volume->GetPos().y, 237);
    EXPECT_EQ(volume->GetPos().x, 4);
    volume->SetMuted(true);
    // Muting moves the icon 35 pixels up, from 237 to 202.
    EXPECT_EQ(volume->GetPos().y, 202);
    volume->SetMuted(false);
    // A 240 x 300 screen is 20 rows shorter than 320, and every y below drops by 20: 237 becomes
    // 217, 244 becomes 224, and 197 becomes 177.
    NaviCommand resize = Id(kCmdScreenSize, 240, 300);
    volume->ProcessCommand(resize);
    EXPECT_EQ(volume->GetPos().y, 217);
    // A slider value of 3 is expected to hide the volume icon.
    NaviCommand hide = Id(kCmdSliderValue, 3);
    volume->ProcessCommand(hide);
    EXPECT_FALSE(volume->IsVisible());

    auto mark = Make<NaviReRouteMark>(u"ReRoute");
    auto traffic = Make<NaviTrafficReRouteMark>(u"TrafficUpdateRoute");
    EXPECT_EQ(mark->GetPos().y, 244);
    mark->ProcessCommand(resize);
    traffic->ProcessCommand(resize);
    EXPECT_EQ(mark->GetPos().y, 224);
    EXPECT_EQ(traffic->GetPos().y, 224);
    EXPECT_EQ(mark->GetPos().x, 186);
    traffic->Reposition(kCmdEventUpper);
    EXPECT_EQ(traffic->GetPos().y, 130);
    // A second Reposition, with 105, is expected to leave the mark at 130.
    traffic->Reposition(105);
    EXPECT_EQ(traffic->GetPos().y, 130);

    // Combined off: traffic does not matter.
    struct Case {
        bool combined, automatic, traffic;
        const char16_t* image;
    };
    // When not combined, only the automatic flag picks the image. When combined, traffic picks 일반
    // or 교통 before 수동 or 자동 is chosen.
    for (const Case& c :
         {Case{false, false, true, u"재탐색_수동"}, Case{false, true, true, u"재탐색_자동"},
          Case{true, false, false, u"일반재탐색_수동"}, Case{true, false, true, u"교통재탐색_수동"},
          Case{true, true, false, u"일반재탐색_자동"}, Case{true, true, true, u"교통재탐색_자동"}}) {
        mark->SetCombined(c.combined);
        mark->SetAutoSearch(c.automatic);
        mark->SetTraffic(c.traffic);
        EXPECT_EQ(std::u16string(NaviReRouteMark::ImageName(mark->ImageShown())), std::u16string(c.image));
    }
}

TEST_F(Indicators, RouteStateFramesAndSuppression) {
    auto anim = Make<NaviAnimImage>(u"RouteResult");
    // States 3 and 4 show frames 2 and 3. States 0, 1 and the out-of-range 5 show frame 0.
    for (auto [state, frame] : {std::pair{0, 0}, {1, 0}, {3, 2}, {4, 3}, {5, 0}}) {
        anim->SetState(state);
        EXPECT_EQ(anim->GetFrame(), frame);
    }
    anim->SetState(3);
    Canvas canvas(60, 120);
    anim->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(3, 73), Tag(192));
    // Set 1 switches from 일반 to 고속 for the same frame: state 3 goes from tag 192 to tag 197.
    anim->SetSetSelector(1);
    anim->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(3, 73), Tag(197));
    EXPECT_EQ(anim->HitTest(3, 73), 1);
    anim->SetSuppressed(true);
    EXPECT_EQ(anim->HitTest(3, 73), 0);
    // A suppressed image draws nothing, so the canvas is cleared first; otherwise the earlier
    // pixels would still show.
    canvas.Clear();
    anim->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(3, 73), kWhite);
}

TEST_F(Indicators, SafeZoneSignVisibility) {
    auto sign = Make<NaviSafeZoneMark>(u"SafeZone");
    sign->SetSpeed(60);
    struct Case {
        int second, distance, kind, roadClass, speed;
        bool visible;
    };
    for (const Case& c :
         {Case{0, 500, 1, 0, 60, false}, Case{1, 500, 1, 0, 60, true}, Case{1, 500, 4, 0, 60, false},
          Case{1, 500, 1, 0, 4, false}, Case{1, 1000, 1, 1, 60, true}, Case{1, 1000, 1, 0, 60, false},
          Case{1, 780, 1, 0, 60, true}, Case{1, 1101, 1, 1, 60, false}}) {
        sign->SetSpeed(c.speed);
        sign->SetAlert(1, c.second, 60, c.distance, c.kind, 0, 0, 0, c.roadClass);
        EXPECT_EQ(sign->IsAlertVisible(false), c.visible) << c.second << " " << c.distance << " " << c.kind;
    }
    sign->SetAlert(1, 1, 60, 500, 4, 0, 0, 0, 0);
    // Passing true makes the kind-4 alert visible, where the false case above hid it.
    EXPECT_TRUE(sign->IsAlertVisible(true));
    // 60 gives image 6, while 9 and −5 both give 0. 125 gives 11, not 12, even though a "120"
    // image exists.
    for (auto [value, index] : {std::pair{125, 11}, {9, 0}, {60, 6}, {-5, 0}})
        EXPECT_EQ(NaviSafeZoneMark::SignIndexFor(value), index);
}

TEST_F(Indicators, SafeZoneSignBlinksEightTicks) {
    auto sign = Make<NaviSafeZoneMark>(u"SafeZone");
    sign->SetSpeed(60);
    // An alert at distance 0 starts a blink; the one at 300 below does not.
    sign->SetAlert(1, 1, 60, 0, 2, 0, 0, 0, 0);
    Canvas canvas(240, 140);
    sign->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(183, 72), kWhite); // the display option is off
    sign->SetDisplayOption(true);
    sign->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(183, 72), Tag(156)); // "60" without the overlay yet
    for (int tick = 1; tick <= 8; ++tick) {
        sign->TickBlink();
        // The canvas is cleared before every draw, so a tick that draws nothing reads white.
        canvas.Clear();
        sign->Draw(&canvas.cdc);
        // Counter 0..6 for ticks 1..7 show "0" over the sign; the eighth ends the blink and the sign.
        EXPECT_EQ(canvas.At(183, 72), tick < 8 ? Tag(150) : kWhite) << tick;
    }
    EXPECT_EQ(sign->GetBlinkLimit(), 0);
    EXPECT_EQ(sign->GetBlinkCounter(), -1);
    // A far alert does not blink.
    sign->SetAlert(1, 1, 60, 300, 2, 0, 0, 0, 0);
    EXPECT_EQ(sign->GetBlinkLimit(), 0);
    NaviCommand forced = Id(kCmdSimulationOn);
    sign->SetDisplayOption(false);
    // The simulation-on command shows the "60" sign even with the display option off.
    sign->ProcessCommand(forced);
    canvas.Clear();
    sign->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(183, 72), Tag(156));
}

TEST_F(Indicators, SafeZoneAlertFromAnotherThreadWhileDrawing) {
    auto sign = Make<NaviSafeZoneMark>(u"SafeZone");
    sign->SetSpeed(60);
    sign->SetDisplayOption(true);
    std::atomic<bool> stop{false};
    std::atomic<int> alerts{0};
    std::thread gps([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Each alert the thread sets has kind 2, with limits 0 to 110 and distances 0 to 199.
            // Whichever alert lands last, kind must read 2.
            sign->SetAlert(1, 1, 10 * (i % 12), i % 200, 2, 0, 0, 0, 0);
            alerts.store(i + 1);
        }
    });
    Canvas canvas(240, 140);
    // Draw while the other thread sets alerts; it may start late, so drawing goes on until it has
    // set a good number of them.
    for (int i = 0; i < 200 || alerts.load() < 100; ++i) {
        sign->Draw(&canvas.cdc);
        sign->TickBlink();
    }
    // stop must be set before join, or the setting thread never ends.
    stop = true;
    gps.join();
    int first = 0, second = 0, kind = 0;
    sign->GetAlert(&first, &second, &kind);
    EXPECT_EQ(kind, 2);
}

TEST_F(Indicators, TurnArrowDistanceTextAndImages) {
    // 1005 reads "990", 1010 reads "1.0" and 1999 reads "2.0". 5 and −3 both read "0".
    for (auto [distance, text] :
         {std::pair{1005.0, u"990"}, {1010.0, u"1.0"}, {5.0, u"0"}, {1999.0, u"2.0"}, {-3.0, u"0"}})
        EXPECT_EQ(NaviGuideArrow::DistanceText(distance), CString(text)) << distance;
    auto arrow = Make<NaviGuideArrow>(u"Guide");
    // 62 x 94: the 60-pixel-high picture, with the digit row below it.
    EXPECT_TRUE(SameRect(arrow->GetRect(), RECT{176, 197, 238, 291}));
    arrow->GetDigits()->SetTransparent(false);
    // Code 24 is expected to fold to turn code 23 and draw 2D\23_G.
    arrow->SetTurn(24, 0);
    arrow->SetDistances(1005.0, -1);
    Canvas canvas(240, 320);
    arrow->Draw(&canvas.cdc);
    EXPECT_EQ(arrow->GetTurnCode(), 23);
    EXPECT_EQ(canvas.At(177, 198), Tag(220));
    // "990" and its unit m: 3 x 15 + 16 = 61 wide, from offset (62 - 61) / 2 = 0, at y + 61.
    EXPECT_EQ(NaviGuideArrow::DistanceWithUnit(1005.0), CString(u"990m"));
    // "990m": 9 at 0, 9 at 15, 0 at 30, and the m at 45.
    EXPECT_EQ(canvas.At(176 + 0, 197 + 61), Tag(209));
    EXPECT_EQ(canvas.At(176 + 15, 197 + 61), Tag(209));
    EXPECT_EQ(canvas.At(176 + 30, 197 + 61), Tag(200));
    EXPECT_EQ(canvas.At(176 + 45, 197 + 61), Tag(212));
    // "1.0" and km: 15 + 5 + 15 + 18 = 53 wide, from (62 - 53) / 2 = 4: digit, point, digit, km.
    arrow->SetDistances(1010.0, -1);
    // km is spelt "k" in the unit string.
    EXPECT_EQ(NaviGuideArrow::DistanceWithUnit(1010.0), CString(u"1.0k"));
    canvas.Clear();
    arrow->Draw(&canvas.cdc);
    // Column 179 stays white and the 1 starts at column 180, which is offset 4.
    EXPECT_EQ(canvas.At(176 + 3, 197 + 61), kWhite);
    EXPECT_EQ(canvas.At(176 + 4, 197 + 61), Tag(201));
    EXPECT_EQ(canvas.At(176 + 19, 197 + 61), Tag(210));
    EXPECT_EQ(canvas.At(176 + 24, 197 + 61), Tag(200));
    EXPECT_EQ(canvas.At(176 + 39, 197 + 61), Tag(211));
    EXPECT_EQ(canvas.At(176 + 57, 197 + 61), kWhite);
    // Bird's-eye: its own image, or the flat one when the skin has none.
    NaviCommand birdsEye = Id(kCmdViewMode, 2);
    arrow->ProcessCommand(birdsEye);
    arrow->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.At(177, 198), Tag(221));
    // Code 64 folds to 7, which has no bird's-eye image, so the flat 7_G (tag 222) is drawn.
    arrow->SetTurn(64, 0);
    arrow->Draw(&canvas.cdc);
    EXPECT_EQ(arrow->GetTurnCode(), 7);
    EXPECT_EQ(canvas.At(177, 198), Tag(222));
    // Nothing for the codes without arrows, far manoeuvres, or after the simulation stopped.
    for (auto [code, distance] : {std::pair{62, 100.0}, {23, 2000.0}, {66, 100.0}, {-1, 100.0}}) {
        arrow->SetTurn(code, 0);
        arrow->SetDistances(distance, -1);
        EXPECT_FALSE(arrow->HasTurnImage()) << code;
    }
    arrow->SetTurn(23, 0);
    arrow->SetDistances(100.0, -1);
    EXPECT_TRUE(arrow->HasTurnImage());
    NaviCommand off = Id(kCmdSimulationOff);
    arrow->ProcessCommand(off);
    EXPECT_FALSE(arrow->HasTurnImage());
    NaviCommand resize = Id(kCmdScreenSize, 240, 300);
    arrow->ProcessCommand(resize);
    EXPECT_EQ(arrow->GetPos().y, 177);
}

TEST_F(Indicators, DigitStringsRightAlignedSkipOtherCharacters) {
    NaviDigitPanel digits;
    digits.SetName(u"Guide");
    digits.SetTransparent(false);
    digits.LoadImages(&builder);
    Canvas canvas(120, 40);
    // The text is right-aligned to x = 100 and the space takes no room: the 1 sits directly
    // against the 2.
    digits.DrawDistanceText(&canvas.cdc, u"1 2.5k", 100, 10);
    // From the right: km at 84 (y + 10), 5 at 74, point at 70 (y + 13), 2 at 60, 1 at 50.
    EXPECT_EQ(canvas.At(84, 20), Tag(211));
    EXPECT_EQ(canvas.At(74, 10), Tag(205));
    // The point is drawn 3 rows lower than the digits, at y + 13.
    EXPECT_EQ(canvas.At(70, 23), Tag(210));
    EXPECT_EQ(canvas.At(60, 10), Tag(202));
    EXPECT_EQ(canvas.At(50, 10), Tag(201));
    EXPECT_EQ(canvas.At(49, 10), kWhite);
}

TEST_F(Indicators, DistanceBarImageByLevel) {
    auto bar = Make<NaviDistBar>(u"DistBar");
    EXPECT_EQ(bar->GetPos().y, 260);
    // Values 0 to 2 show the first image, 3 the second, 5 the third, 6 the fourth and 11 the
    // ninth. The out-of-range 12 falls back to the first image.
    for (auto [value, image] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 2}, {6, 3}, {11, 8}, {12, 0}}) {
        Canvas canvas(60, 320);
        bar->DrawValue(&canvas.cdc, value);
        EXPECT_EQ(canvas.At(4, 261), Tag(231 + image)) << value;
    }
}

TEST_F(Indicators, EventBubbleHoldsRaisesAndFollowsItsText) {
    auto event = Make<NaviEventText>(u"EventString");
    Canvas canvas(240, 320);
    event->Draw(&canvas.cdc);
    // An empty bubble draws nothing and keeps a zero rect.
    EXPECT_TRUE(SameRect(event->GetRect(), RECT{0, 0, 0, 0})); // empty: nothing, rect kept

    NaviCommand hold = Id(kCmdEventHold, -1, -1, u"held");
    event->ProcessCommand(hold);
    NaviCommand other = Id(kCmdEventNormal, -1, -1, u"other");
    // The held text outlasts two normal events, each followed by a draw. The third normal event is
    // expected to replace it.
    for (int redraw = 0; redraw < 2; ++redraw) {
        event->ProcessCommand(other);
        EXPECT_EQ(event->GetText(), CString(u"held"));
        event->Draw(&canvas.cdc);
    }
    event->ProcessCommand(other);
    EXPECT_EQ(event->GetText(), CString(u"other"));

    // Raised after 2004, 2000, 100: the bubble 67 above the bottom. 42 pixels of text: six tiles.
    for (int id : {kCmdMenuBasic, kCmdFollowCar, kCmdRouteIdle}) {
        NaviCommand cmd = Id(id);
        event->ProcessCommand(cmd);
    }
    EXPECT_TRUE(event->IsRaised());
    NaviCommand text = Id(kCmdEventNormal, -1, -1, u"ABCDEFG");
    event->ProcessCommand(text);
    canvas.Clear();
    event->Draw(&canvas.cdc);
    // The bubble is 56 x 25 at y 253, which is 67 above the bottom of 320.
    EXPECT_TRUE(SameRect(event->GetRect(), RECT{170, 253, 226, 278}));
    EXPECT_EQ(canvas.At(226, 253), Tag(33)); // right cap
    EXPECT_EQ(canvas.At(170, 253), Tag(13)); // left cap
    EXPECT_EQ(canvas.At(184, 253), Tag(23)); // the extra tile
    // A hit returns 1 on a normal bubble and 2 on a highlighted one; a point outside returns 0.
    EXPECT_EQ(event->HitTest(200, 260), 1);
    NaviCommand highlight = Id(kCmdEventHighlight, -1, -1, u"ABCDEFG");
    event->ProcessCommand(highlight);
    EXPECT_EQ(event->HitTest(200, 260), 2);
    EXPECT_EQ(event->HitTest(100, 260), 0);

    // Simulating never raises; not following raises unless the basic menu shows a guided route.
    NaviCommand simulate = Id(kCmdSimulationOn);
    // Simulating turns the raise off even though it was raised before.
    event->ProcessCommand(simulate);
    EXPECT_FALSE(event->IsRaised());
    for (int id : {kCmdSimulationOff, kCmdFollowOff, kCmdRouteGuiding}) {
        NaviCommand cmd = Id(id);
        event->ProcessCommand(cmd);
    }
    EXPECT_FALSE(event->IsRaised());
    NaviCommand advanced = Id(kCmdMenuAdvanced);
    event->ProcessCommand(advanced);
    EXPECT_TRUE(event->IsRaised());
}

TEST_F(Indicators, LevelBarImagesButtonsAndHits) {
    builder.SetImageGroup(u"Other");
    // Loading switches the builder's image group to "LevelBar" and leaves it there.
    auto bar = Make<NaviLevelBar>(u"LevelBar");
    EXPECT_EQ(builder.GetImageGroup(), CString(u"LevelBar"));
    EXPECT_TRUE(SameRect(bar->GetRect(), RECT{209, 2, 238, 31}));
    bar->GetZoomIn()->SetTransparent(false);
    bar->GetZoomOut()->SetTransparent(false);
    struct Case {
        int level, image, zoomIn, zoomOut;
    };
    // Level 11 shows image 9 with the _Snd zoom-in button. Levels 1 and 2 show image 1 with the
    // _Snd zoom-out button. Level 6 shows image 4 with both plain buttons.
    for (const Case& c : {Case{11, 9, 61, 62}, Case{1, 1, 60, 63}, Case{2, 1, 60, 63}, Case{6, 4, 60, 62}}) {
        Canvas canvas(240, 40);
        bar->DrawLevel(&canvas.cdc, c.level);
        EXPECT_EQ(canvas.At(210, 3), Tag(80 + c.image)) << c.level;
        EXPECT_EQ(canvas.At(148, 3), Tag(c.zoomIn)) << c.level;
        EXPECT_EQ(canvas.At(179, 3), Tag(c.zoomOut)) << c.level;
    }
    // Hits return 1 for zoom in, 2 for zoom out, 3 for the bar and 0 elsewhere.
    EXPECT_EQ(bar->HitTest(150, 10), 1);
    EXPECT_EQ(bar->HitTest(180, 10), 2);
    EXPECT_EQ(bar->HitTest(220, 10), 3);
    EXPECT_EQ(bar->HitTest(220, 40), 0);
    NaviCommand hide = Id(kCmdIndicatorHide);
    bar->ProcessCommand(hide);
    EXPECT_EQ(bar->HitTest(150, 10), 0);
    Canvas canvas(240, 40);
    bar->Draw(&canvas.cdc);
    // Hidden, the bar draws nothing, so no inked column is found.
    EXPECT_EQ(canvas.Ink().right, 0);
}

TEST_F(Indicators, ExLevelBarMapsTapsToLevels) {
    auto bar = Make<NaviExLevelBar>(u"ExLevelBar");
    // Nine 24-pixel buttons spaced 26 apart, from y 2 down to y 210.
    EXPECT_TRUE(SameRect(bar->GetRect(), RECT{209, 2, 238, 210}));
    // Without a table no level is in use.
    bar->SetLevel(5);
    EXPECT_EQ(bar->GetCurrentPos(), -1);
    Canvas none(240, 240);
    bar->Draw(&none.cdc);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(none.At(210, 3 + 26 * i), Tag(91 + i));

    // Records 1, 2, 4, 5 and 7 in use (of 20 held: only 16 are read).
    std::vector<std::uint8_t> records(20 * 12, 0);
    // Each record is 12 bytes and its first byte marks it as in use: record r lies at byte (r − 1)
    // x 12. Record 18 lies past the 16 records that are read, so it counts for nothing.
    for (int r : {1, 2, 4, 5, 7, 18}) records[(r - 1) * 12] = 1;
    bar->SetLevelTable(NaviLevelTable{records.data(), 20});
    EXPECT_EQ(bar->LevelToPosition(0), -1);
    // Positions count only the levels in use, 1, 2, 4, 5 and 7, so level 5 is position 3. Level
    // 20, past them all, maps to the last position, 4.
    EXPECT_EQ(bar->LevelToPosition(5), 3);
    EXPECT_EQ(bar->LevelToPosition(20), 4);
    EXPECT_EQ(bar->StepToLevel(6), -1);
    bar->SetLevel(2);
    EXPECT_EQ(bar->GetCurrentPos(), 1);
    // Button 1 hits as 20 and button 3 as 5. Button 6 has no level and returns −1, and the 2-pixel
    // gap returns 0.
    EXPECT_EQ(bar->HitTest(215, 2 + 26 + 5), 20);
    EXPECT_EQ(bar->HitTest(215, 2 + 3 * 26 + 5), 5);
    EXPECT_EQ(bar->HitTest(215, 2 + 6 * 26 + 5), -1);
    EXPECT_EQ(bar->HitTest(215, 2 + 24 + 1), 0); // the gap between two buttons
    Canvas canvas(240, 240);
    bar->Draw(&canvas.cdc);
    // Position 1, the current level 2, is drawn with its _A image, tag 242.
    EXPECT_EQ(canvas.At(210, 3 + 26), Tag(242));

    // Every record in use: positions past the column have no highlighted image to draw.
    std::vector<std::uint8_t> all(16 * 12, 0);
    for (int r = 0; r < 16; ++r) all[r * 12] = 1;
    bar->SetLevelTable(NaviLevelTable{all.data(), 16});
    bar->SetLevel(16);
    // Position 15 lies past the nine buttons, so every button draws plain.
    EXPECT_EQ(bar->GetCurrentPos(), 15);
    Canvas past(240, 240);
    bar->Draw(&past.cdc);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(past.At(210, 3 + 26 * i), Tag(91 + i));

    std::vector<std::uint8_t> three(16 * 12, 0);
    for (int r : {1, 2, 4}) three[(r - 1) * 12] = 1;
    bar->SetLevelTable(NaviLevelTable{three.data(), 16});
    // With levels 1, 2 and 4 in use, level 5 lies past them and maps to the last position, 2.
    EXPECT_EQ(bar->LevelToPosition(5), 2);
}

TEST_F(Indicators, SkyViewPlotsSatellitesOnTheChart) {
    // The zenith is (83, 98), whatever the azimuth. The horizon lies 51 pixels out, with azimuth
    // running clockwise from the top. Elevation 45 lies 25 pixels out, 51 x 45 / 90 = 25.5 taken
    // down to 25.
    for (auto [elevation, azimuth, x, y] : {std::tuple{90, 0, 83, 98},
                                            {90, 123, 83, 98},
                                            {0, 90, 134, 98},
                                            {45, 180, 83, 123},
                                            {0, 0, 83, 47}}) {
        const POINT p = NaviSkyView::ChartPoint(elevation, azimuth);
        EXPECT_EQ(p.x, x) << elevation << " " << azimuth;
        EXPECT_EQ(p.y, y) << elevation << " " << azimuth;
    }
    auto sky = Make<NaviSkyView>(u"SkyView");
    // The 12 x 8 image is centred on the zenith: 83 − 6 = 77 and 98 − 4 = 94.
    EXPECT_TRUE(SameRect(sky->GetRect(), RECT{77, 94, 89, 102}));
    GpsSatRecord record;
    Canvas canvas(240, 240);
    // A default record draws no satellite.
    sky->SetSatellites(record);
    sky->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.Ink().right, 0);

    record.inView = 2;
    record.elevations[0] = 90;
    record.used[0] = 1;
    record.elevations[1] = 0;
    record.azimuths[1] = 90;
    sky->SetSatellites(record);
    sky->Draw(&canvas.cdc);
    // The used satellite at the zenith shows GPS활성. The unused one at the eastern horizon shows
    // GPS비활성.
    EXPECT_EQ(canvas.At(83, 98), Tag(250));
    EXPECT_EQ(canvas.At(134, 98), Tag(251));
    // After drawing, the position is the chart point of the last satellite drawn.
    EXPECT_EQ(sky->GetPos().x, 134);

    // A hidden view draws nothing but still moves; a count past the 12 slots reads 12.
    record.inView = static_cast<std::int8_t>(200);
    for (int i = 0; i < kMaxSatellites; ++i) record.elevations[i] = 90;
    record.elevations[11] = 45;
    record.azimuths[11] = 180;
    sky->SetSatellites(record);
    sky->SetVisible(false);
    canvas.Clear();
    sky->Draw(&canvas.cdc);
    EXPECT_EQ(canvas.Ink().right, 0);
    EXPECT_EQ(sky->GetPos().x, 83);
    EXPECT_EQ(sky->GetPos().y, 123);
}
