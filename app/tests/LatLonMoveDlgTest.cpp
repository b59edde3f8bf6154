// The latitude/longitude move dialog under the headless host on the sample skin: the keypad as on
// the location-code screen ("점" at 181, 222), "위치보기" 13-109 and "바로탐색" 131-227 on the row at
// y 118-145, the datum buttons "WGS84" at (15, 32) and "BESSEL" at (87, 32), the type tabs at
// y 284, and the six fields in two rows at y 61-82 and 85-106.
#include "app/points/LatLonMoveDlg.h"

#include "base/Coords.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/window/Afx.h"
#include "position/Geometry.h"
#include "skinui/NaviRcBuilder.h"
#include "tools/mkdevice/testing/HostedDialogRun.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Maps a keypad character to a tap script line. '.' and '0' have fixed spots, and the digits 1-9
// lie on a 3x3 grid from (42, 172), with columns 55 apart and rows 32 apart. For example, '5'
// gives d 4, so tap 97 204, and '9' gives d 8, so tap 152 236.
std::string Key(char c) {
    if (c == '.') return "tap 202 237\n";
    if (c == '0') return "tap 42 268\n";
    const int d = c - '1';
    return "tap " + std::to_string(42 + 55 * (d % 3)) + " " + std::to_string(172 + 32 * (d / 3)) + "\n";
}
// Produces one tap per character, in order, so Keys("12.3") taps four keys.
std::string Keys(const std::string& keys) {
    std::string s;
    for (char c : keys) s += Key(c);
    return s;
}
// Taps the centre of one of the six fields, chosen by its offset from kEditLonDegrees. Offsets 0-2
// sit on the first row at y 71 and offsets 3-5 on the second row at y 95, with x taken from the
// column. Offset 5 gives tap 172 95. The id must be one of those six consecutive ids.
std::string Field(int id) {
    const int i = id - CLatLonMoveDlg::kEditLonDegrees;
    const int x[3] = {56, 104, 172};
    return "tap " + std::to_string(x[i % 3]) + " " + std::to_string(i < 3 ? 71 : 95) + "\n";
}
// Each tap falls inside its button's box from the notes above. Show uses x 60, within 13-109, and
// route-now uses x 180, within 131-227, both on the row at y 118-145. The datum taps land a few
// pixels inside the buttons at (15, 32) and (87, 32).
const std::string kShow = "tap 60 131\n";
const std::string kRouteNow = "tap 180 131\n";
const std::string kBack = "tap 175 18\n";
const std::string kWgs84 = "tap 22 40\n";
const std::string kBessel = "tap 94 40\n";
// Lands on the type tabs' row at y 284. The route-now case uses it to pick the waypoint type.
const std::string kWaypointTab = "tap 91 298\n";
using Texts = std::array<const char16_t*, 6>;
// 127 E, 37 30' N. Read as Bessel, this entry gives the map position 192,000 x 530,000 that the
// tests below check.
const Texts kCityHall = {u"127", u"0", u"0.0", u"37", u"30", u"0.0"};

// What Run collects: the DoModal result, the hosted run's log, and the six field texts and focused
// edit, all read back after the dialog has closed.
struct Outcome {
    INT_PTR code = 0;
    HostedRun run;
    CString texts[6];
    int focus = 0;
};

// Opens the dialog with the caret inside the longitude seconds when "Space" is tapped, to show
// what focusing a field selects.
class CaretProbe : public CLatLonMoveDlg {
public:
    CaretProbe() : CLatLonMoveDlg(nullptr) {}
    void ProcessEvent(NaviCommand& cmd) override {
        // Only the Space command is taken over. It puts the caret at offset 2 of the longitude
        // seconds before focusing that field, so the test sees what focusing does to an existing
        // caret. Every other command goes to the dialog as usual.
        if (cmd.target == u"Space") {
            SendDlgItemMessageW(m_hWnd, kEditLonSeconds, EM_SETSEL, 2, 2);
            ::SetFocus(::GetDlgItem(m_hWnd, kEditLonSeconds));
            return;
        }
        CLatLonMoveDlg::ProcessEvent(cmd);
    }
};

class LatLonMoveDlgTest : public ::testing::Test {
protected:
    // The sample skin is written into the temporary root so that OpenSkin can read it from \res.
    // The message box is set up on the same builder the dialogs use.
    void SetUp() override {
        GdiUseBuiltinFont(true);
        root.MakeFile("res/ResData.bin", SampleSkin());
        builder.OpenSkin(u"\\res");
        box.Initialize(&builder);
    }
    // Pairs with the Initialize call in SetUp, once per test.
    void TearDown() override { box.Destruct(); }

    // Feeds the six texts in before DoModal and reads texts and focus back after it returns, so
    // each result reflects the dialog's state at closing. RunHosted plays the script while DoModal
    // runs.
    Outcome Run(CLatLonMoveDlg& dialog, const std::string& script,
                const Texts& texts = Texts{u"", u"", u"", u"", u"", u""}) {
        Outcome out;
        dialog.SetRcBuilder(&builder);
        dialog.SetPanelName(u"경위도이동");
        CString in[6];
        for (int i = 0; i < 6; ++i) in[i] = texts[static_cast<std::size_t>(i)];
        dialog.SetFieldTexts(in);
        out.run = RunHosted(root, script, [&] {
            out.code = dialog.DoModal();
            return 0;
        });
        dialog.GetFieldTexts(out.texts);
        out.focus = dialog.GetFocusedEdit();
        return out;
    }

    TempRoot root;
    NaviRcBuilder builder;
    NaviMessageBox box;
};

TEST_F(LatLonMoveDlgTest, KeypadEntryAdvancesThroughTheFieldsAndShowsThePlace) {
    CLatLonMoveDlg dialog(nullptr);
    // No field is tapped in this script, so the six groups reach their fields only because keypad
    // entry moves on to the next field. The texts stay as typed, leading zeros included.
    const Outcome out = Run(dialog, Keys("127"
                                         "00"
                                         "00.00"
                                         "37"
                                         "30"
                                         "0") +
                                        kShow);
    ASSERT_FALSE(out.run.failed) << out.run.failure;
    EXPECT_EQ(out.code, IDOK);
    EXPECT_EQ(out.run.msgboxLog, "");
    const CString expected[6] = {u"127", u"00", u"00.00", u"37", u"30", u"0"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.texts[i], expected[i]) << i;
    EXPECT_FALSE(dialog.IsRouteNow());
    std::int32_t x = 0;
    std::int32_t y = 0;
    CLatLonMoveDlg::Angle lon;
    CLatLonMoveDlg::Angle lat;
    ASSERT_TRUE(dialog.GetPosition(x, y, lon, lat));
    // 127 degrees: X 45,720,000, map x (720,000 x 0.2666...) = 192,000; 37 30': Y 13,500,000,
    // map y (1,590,000 / 3) = 530,000.
    EXPECT_EQ(x, 192000);
    EXPECT_EQ(y, 530000);
    EXPECT_EQ(lon.degrees, 127);
    EXPECT_EQ(lat.degrees, 37);
    EXPECT_EQ(lat.minutes, 30);
}

TEST_F(LatLonMoveDlgTest, KeyboardTextAndASixthSecondsCharacter) {
    struct Case {
        const char* what;
        std::string script;
        int field;
        const char16_t* text;
        int focus;
    };
    // Latitude seconds keep at most five characters, so the sixth key, 5, is dropped. Text typed
    // through the keyboard leaves the focus on the first field.
    const Case cases[] = {
        // Without a keypad key the field does not advance.
        {"keyboard text", "text \"127\"\n", CLatLonMoveDlg::kEditLonDegrees, u"127",
         CLatLonMoveDlg::kEditLonDegrees},
        {"a sixth character in the latitude seconds", Field(CLatLonMoveDlg::kEditLatSeconds) + Keys("12.345"),
         CLatLonMoveDlg::kEditLatSeconds, u"12.34", CLatLonMoveDlg::kEditLatSeconds},
        {"the full-stop key", Field(CLatLonMoveDlg::kEditLatSeconds) + Keys(".5"),
         CLatLonMoveDlg::kEditLatSeconds, u".5", CLatLonMoveDlg::kEditLatSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLatLonMoveDlg dialog(nullptr);
        // Each script ends with the back tap, so the code is IDCANCEL, yet the texts and focus are
        // still read after closing.
        const Outcome out = Run(dialog, c.script + kBack);
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDCANCEL);
        EXPECT_EQ(out.texts[c.field - CLatLonMoveDlg::kEditLonDegrees], CString(c.text));
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST_F(LatLonMoveDlgTest, FocusingAFieldSelectsFromTheCaretToTheEnd) {
    CaretProbe dialog;
    const Outcome out =
        Run(dialog, "tap 125 268\n" + Keys("5") + kBack, Texts{u"127", u"0", u"12.34", u"37", u"30", u"0"});
    ASSERT_FALSE(out.run.failed) << out.run.failure;
    // The caret stood after "12": ".34" was selected and the key replaced it.
    EXPECT_EQ(out.texts[2], CString(u"125"));
    EXPECT_EQ(out.focus, CLatLonMoveDlg::kEditLonSeconds);
}

TEST_F(LatLonMoveDlgTest, AFullStopAloneCountsAsZeroAndEnterConfirms) {
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {{"show", kShow}, {"Enter", "key RETURN\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLatLonMoveDlg dialog(nullptr);
        // A lone '.' in either seconds field is written back as "0" on confirming, whether by the
        // show button or by Enter. The position then equals that of the 0.0 entry.
        const Outcome out = Run(dialog, c.script, Texts{u"127", u"0", u".", u"37", u"30", u"."});
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDOK);
        EXPECT_EQ(out.texts[2], CString(u"0"));
        EXPECT_EQ(out.texts[5], CString(u"0"));
        std::int32_t x = 0;
        std::int32_t y = 0;
        CLatLonMoveDlg::Angle lon;
        CLatLonMoveDlg::Angle lat;
        ASSERT_TRUE(dialog.GetPosition(x, y, lon, lat));
        EXPECT_EQ(x, 192000);
        EXPECT_EQ(y, 530000);
    }
    CLatLonMoveDlg dialog(nullptr);
    // Escape closes with IDCANCEL even when the entry is valid.
    const Outcome out = Run(dialog, "key ESCAPE\n", kCityHall);
    ASSERT_FALSE(out.run.failed) << out.run.failure;
    EXPECT_EQ(out.code, IDCANCEL);
}

TEST_F(LatLonMoveDlgTest, RefusedEntriesKeepTheDialogOpenWithTheFocusWhereTheFaultIs) {
    // Notices are loaded by string id. Each is looked for in the message box log as its UTF-8 text
    // followed by a tab and 3001.
    const CString invalid = AfxLoadString(61208);
    const CString outside = AfxLoadString(191);
    const CString routeFirst = AfxLoadString(61210);
    struct Case {
        const char* what;
        Texts texts;
        std::string script;
        CString notice;
        int focus;
    };
    // Range faults (75 minutes, 60 seconds) and unparsable seconds give the invalid notice. 999
    // degrees gives the outside notice on either datum. Focus lands on the faulty field even when
    // another field was tapped first, as in the empty-first-field case.
    const Case cases[] = {
        {"empty latitude degrees",
         {u"127", u"0", u"0.0", u"", u"30", u"0.0"},
         kShow,
         invalid,
         CLatLonMoveDlg::kEditLatDegrees},
        {"empty first field",
         {u"", u"0", u"0.0", u"37", u"30", u"0.0"},
         Field(1056) + kShow,
         invalid,
         CLatLonMoveDlg::kEditLonDegrees},
        {"75 minutes",
         {u"127", u"0", u"0.0", u"37", u"75", u"0.0"},
         kShow,
         invalid,
         CLatLonMoveDlg::kEditLatMinutes},
        {"60 seconds",
         {u"127", u"0", u"60", u"37", u"30", u"0.0"},
         kShow,
         invalid,
         CLatLonMoveDlg::kEditLonSeconds},
        {"seconds that are no number",
         {u"127", u"0", u"1.2.3", u"37", u"30", u"0.0"},
         kShow,
         invalid,
         CLatLonMoveDlg::kEditLonSeconds},
        {"999 degrees",
         {u"999", u"0", u"0.0", u"37", u"30", u"0.0"},
         Field(1055) + kShow,
         outside,
         CLatLonMoveDlg::kEditLonDegrees},
        {"999 degrees as WGS-84",
         {u"999", u"0", u"0.0", u"37", u"30", u"0.0"},
         Field(1055) + kWgs84 + kShow,
         outside,
         CLatLonMoveDlg::kEditLonDegrees},
        {"route now to a waypoint without a destination", kCityHall, kWaypointTab + kRouteNow, routeFirst,
         CLatLonMoveDlg::kEditLonDegrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLatLonMoveDlg dialog(nullptr);
        // The answer line comes before the script so the notice box is answered. The dialog then
        // stays open until the back tap closes it.
        const Outcome out = Run(dialog, "answer ok\n" + c.script + kBack, c.texts);
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDCANCEL);
        EXPECT_NE(out.run.msgboxLog.find(c.notice.ToUtf8() + "\t3001"), std::string::npos)
            << out.run.msgboxLog;
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST_F(LatLonMoveDlgTest, TheDatumGroupChoosesTheWgs84Shift) {
    // The same entry as WGS-84: what the datum shift gives for 127 E, 37 30' N.
    std::int32_t lon = 127 * 3600000;
    std::int32_t lat = (37 * 60 + 30) * 60000;
    double height = 0.0;
    Wgs84ToBessel(lon, lat, height);
    std::int32_t wx = 0;
    std::int32_t wy = 0;
    NetToMapCoord(lon / 10, lat / 10, wx, wy);
    ASSERT_NE(wx, 192000); // the shift moves the place

    struct Case {
        const char* what;
        bool wgs84;
        std::string script;
        bool after;
        std::int32_t x, y;
    };
    // SetWgs84 gives the starting choice and the datum buttons change it. IsWgs84 reports the
    // choice at closing, and only a WGS-84 choice yields the shifted place.
    const Case cases[] = {
        {"WGS84 chosen", false, kWgs84 + kShow, true, wx, wy},
        {"BESSEL chosen", true, kBessel + kShow, false, 192000, 530000},
        {"opened as WGS-84", true, kShow, true, wx, wy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLatLonMoveDlg dialog(nullptr);
        dialog.SetWgs84(c.wgs84);
        const Outcome out = Run(dialog, c.script, kCityHall);
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDOK);
        EXPECT_EQ(dialog.IsWgs84(), c.after);
        std::int32_t x = 0;
        std::int32_t y = 0;
        CLatLonMoveDlg::Angle a;
        CLatLonMoveDlg::Angle b;
        ASSERT_TRUE(dialog.GetPosition(x, y, a, b));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(LatLonMoveDlgConvert, MilliArcSecondsRoundHalfUpAndLargeDegreesDoNotOverflow) {
    struct Case {
        CLatLonMoveDlg::Angle lon, lat;
        bool wgs84;
        bool ok;
        std::int32_t netX, netY;
    };
    const Case cases[] = {
        {{127, 0, 0.0}, {37, 30, 0.0}, false, true, 45720000, 13500000},
        // 12.3456 s = 12345.6 mas, half up 12346, then 1234 hundredths.
        {{127, 0, 12.3456}, {37, 30, 0.0}, false, true, 45721234, 13500000},
        // 5/512 s = 9.765625 mas rounds to 10, one hundredth (cut, it would be 9 and none).
        {{127, 0, 0.009765625}, {37, 30, 0.0}, false, true, 45720001, 13500000},
        // 999 degrees: 3,596,400,000 mas passes 32 bits; in hundredths it fits again.
        {{999, 0, 0.0}, {37, 30, 0.0}, false, true, 359640000, 13500000},
        {{999, 0, 0.0}, {37, 30, 0.0}, true, false, 0, 0},
    };
    // Failing cases skip the output checks, so the netX and netY of a refused conversion are never
    // examined.
    for (const Case& c : cases) {
        std::int32_t netX = 0;
        std::int32_t netY = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        EXPECT_EQ(CLatLonMoveDlg::Convert(c.lon, c.lat, c.wgs84, netX, netY, x, y), c.ok) << c.lon.seconds;
        if (!c.ok) continue;
        EXPECT_EQ(netX, c.netX) << c.lon.degrees << " " << c.lon.seconds;
        EXPECT_EQ(netY, c.netY);
    }
    // ParseSeconds takes digits with at most one dot, a trailing dot included. It refuses a lone
    // '.', signs, exponents and spaces, even though the dialog itself accepts a lone '.' as zero.
    double s = 0;
    EXPECT_TRUE(CLatLonMoveDlg::ParseSeconds(u"12.3456", s));
    EXPECT_DOUBLE_EQ(s, 12.3456);
    EXPECT_TRUE(CLatLonMoveDlg::ParseSeconds(u"5.", s));
    EXPECT_DOUBLE_EQ(s, 5.0);
    for (const char16_t* bad : {u"", u".", u"1.2.3", u"-1", u"1e3", u" 1"})
        EXPECT_FALSE(CLatLonMoveDlg::ParseSeconds(bad, s));
}

} // namespace
