// The location-code move dialog under the headless host on the sample skin: keypad keys "1" to
// "9" at (16 + 55c, 157 + 32r), "0" at (16, 253), "Clear" at (181, 253), each 53 x 30 (the side
// keys 43 wide); "위치보기" 13-109 and "바로탐색" 131-227 on the row at y 102-129; "이전" 154-195 and
// "현위치" 197-238 at the top; the four type tabs at y 284; the three fields at y 64-85.
#include "app/points/DorvaMoveDlg.h"

#include "commondlg/NaviMessageBox.h"
#include "platform/window/Afx.h"
#include "platform/window/WindowHost.h"
#include "skinui/NaviRcBuilder.h"
#include "tools/mkdevice/testing/HostedDialogRun.h"

#include <gtest/gtest.h>

namespace {

// Script lines that tap a keypad key, a field or a button.
std::string Key(char digit) {
    // Taps land at key centres: a 53 x 30 key at (16 + 55c, 157 + 32r) has its centre at (42 +
    // 55c, 172 + 32r), and "0" at (16, 253) has it at (42, 268); for "5", d is 4, so c = 1, r = 1
    // and the tap is at 97 204.
    if (digit == '0') return "tap 42 268\n";
    const int d = digit - '1';
    return "tap " + std::to_string(42 + 55 * (d % 3)) + " " + std::to_string(172 + 32 * (d / 3)) + "\n";
}
// The digits are tapped one after another with nothing between them, so each lands in whichever
// field has the focus by then.
std::string Keys(const std::string& digits) {
    std::string s;
    for (char c : digits) s += Key(c);
    return s;
}
// The named taps aim near the centres of the areas the opening comment gives: Clear, 43 wide from
// x 181, at 202; Show, 13-109, at 60; Back, 154-195, at 175; the fields, y 64-85, at 74.
const std::string kClear = "tap 202 268\n";
const std::string kShow = "tap 60 115\n";
const std::string kRouteNow = "tap 180 115\n";
const std::string kBack = "tap 175 18\n";
const std::string kHere = "tap 217 18\n";
const std::string kFieldFineX = "tap 57 74\n";
const std::string kFieldFineY = "tap 121 74\n";
const std::string kWaypointTab = "tap 91 298\n";

// What one hosted DoModal leaves: the dialog's return code, the run's failure and message-box log,
// the three field texts and the focused edit read back after it closed, and the key clicks counted
// around DoModal alone.
struct Outcome {
    INT_PTR code = 0;
    HostedRun run;
    CString texts[3];
    int focus = 0;
    std::uint64_t clicks = 0;
};

class DorvaMoveDlgTest : public ::testing::Test {
protected:
    // The sample skin is written into the temporary root before the builder opens it, and the
    // message box is set up with the opened builder; TearDown destructs only the box.
    void SetUp() override {
        GdiUseBuiltinFont(true);
        root.MakeFile("res/ResData.bin", SampleSkin());
        builder.OpenSkin(u"\\res");
        box.Initialize(&builder);
    }
    void TearDown() override { box.Destruct(); }

    // The texts preset the three fields before the run; the hosted body returns 0 and keeps the
    // dialog's own result in out.code, and the clicks are the count's difference across DoModal,
    // so only clicks made while the dialog ran are counted.
    Outcome Run(CDorvaMoveDlg& dialog, const std::string& script,
                std::array<const char16_t*, 3> texts = {u"", u"", u""}) {
        Outcome out;
        dialog.SetRcBuilder(&builder);
        dialog.SetPanelName(u"도르바이동");
        const CString in[3] = {texts[0], texts[1], texts[2]};
        dialog.SetCodeTexts(in);
        out.run = RunHosted(root, script, [&] {
            const std::uint64_t before = WinKeyClickCount();
            out.code = dialog.DoModal();
            out.clicks = WinKeyClickCount() - before;
            return 0;
        });
        dialog.GetCodeTexts(out.texts);
        out.focus = dialog.GetFocusedEdit();
        return out;
    }

    TempRoot root;
    NaviRcBuilder builder;
    NaviMessageBox box;
};

TEST_F(DorvaMoveDlgTest, KeypadDigitsAdvanceAFullFieldButKeyboardTextDoesNot) {
    struct Case {
        const char* what;
        std::string script;
        const char16_t* texts[3];
        int focus;
        std::uint64_t clicks; // only the advancing Tab clicks: keypad keys are silent
    };
    // Three keypad digits fill a fine field and move on with one click: 1234567 gives 123, 456, 7
    // and two clicks; the digits field keeps 1234 of 12345 and stays; typed text fills a field
    // without advancing; backspace after 12 leaves 1, and 45 completes 145.
    const Case cases[] = {
        {"keys 1 2 3", Keys("123"), {u"123", u"", u""}, CDorvaMoveDlg::kEditFineY, 1},
        {"key 2 three times", Keys("222"), {u"222", u"", u""}, CDorvaMoveDlg::kEditFineY, 1},
        {"through both fine fields", Keys("1234567"), {u"123", u"456", u"7"}, CDorvaMoveDlg::kEditDigits, 2},
        {"the digits field does not advance",
         Keys("00000012345"),
         {u"000", u"000", u"1234"},
         CDorvaMoveDlg::kEditDigits,
         2},
        {"keyboard text", "text \"123\"\n", {u"123", u"", u""}, CDorvaMoveDlg::kEditFineX, 0},
        {"backspace",
         Keys("12") + "tap 202 172\n" + Keys("45"),
         {u"145", u"", u""},
         CDorvaMoveDlg::kEditFineY,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDorvaMoveDlg dialog(nullptr);
        // Every script ends with Back, so DoModal returns IDCANCEL and the fields are read back as
        // the keys left them.
        const Outcome out = Run(dialog, c.script + kBack);
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDCANCEL);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out.texts[i], CString(c.texts[i])) << i;
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(out.clicks, c.clicks);
    }
}

TEST_F(DorvaMoveDlgTest, ShowConfirmsAValidCodeAndDecodesTheCellCentre) {
    CDorvaMoveDlg dialog(nullptr);
    // The ten digits fill 000, 000 and 3606; Show closes with IDOK and no notice.
    const Outcome out = Run(dialog, Keys("0000003606") + kShow);
    ASSERT_FALSE(out.run.failed) << out.run.failure;
    EXPECT_EQ(out.code, IDOK);
    EXPECT_EQ(out.run.msgboxLog, "");
    EXPECT_FALSE(dialog.IsRouteNow());
    EXPECT_FALSE(dialog.IsCurrentPosition());
    std::int32_t x = 0;
    std::int32_t y = 0;
    DorvaCode code;
    ASSERT_TRUE(dialog.GetPosition(x, y, code));
    // Sheet column 3, row 6, sub-column 0, sub-row 6, fine 0 and 0:
    // x = ((0 + 8*3 - 8) * 1000 + 0) * 10 + 5, y = ((6 + 8*6 - 1) * 1000 + 0) * 10 + 5.
    EXPECT_EQ(x, 160005);
    EXPECT_EQ(y, 530005);
    EXPECT_EQ(static_cast<std::int32_t>(x * 1.2), 192006); // the shell's map x
    EXPECT_EQ(code.sheetColumn, 3);
    EXPECT_EQ(code.sheetRow, 6);
    EXPECT_EQ(code.subColumn, 0);
    EXPECT_EQ(code.subRow, 6);
    EXPECT_EQ(code.fineX, 0);
    EXPECT_EQ(code.fineY, 0);
}

TEST_F(DorvaMoveDlgTest, RefusedEntriesKeepTheDialogOpenWithTheFocusWhereTheFaultIs) {
    const CString invalid = AfxLoadString(61208);
    const CString outside = AfxLoadString(211);
    const CString routeFirst = AfxLoadString(61210);
    struct Case {
        const char* what;
        std::array<const char16_t*, 3> texts;
        std::string script;
        CString notice;
        int focus;
    };
    // Where the fault is in the first field, the script taps the second field first, so the
    // expected focus shows that the dialog moved it back to the fault.
    const Case cases[] = {
        {"empty second field", {u"000", u"", u"3606"}, kShow, invalid, CDorvaMoveDlg::kEditFineY},
        {"empty first field",
         {u"", u"000", u"3606"},
         kFieldFineY + kShow,
         invalid,
         CDorvaMoveDlg::kEditFineX},
        {"empty digits", {u"000", u"000", u""}, kShow, invalid, CDorvaMoveDlg::kEditDigits},
        {"a remembered text that is no number",
         {u"000", u"0x1", u"3606"},
         kShow,
         invalid,
         CDorvaMoveDlg::kEditFineY},
        {"outside the map",
         {u"999", u"999", u"9999"},
         kFieldFineY + kShow,
         outside,
         CDorvaMoveDlg::kEditFineX},
        // Sub-column 8 names no cell (it would land in the next sheet's first column).
        {"sub-column above 7",
         {u"000", u"000", u"3686"},
         kFieldFineY + kShow,
         outside,
         CDorvaMoveDlg::kEditFineX},
        {"sub-row above 7",
         {u"000", u"000", u"3608"},
         kFieldFineY + kShow,
         outside,
         CDorvaMoveDlg::kEditFineX},
        {"route now to a waypoint without a destination",
         {u"000", u"000", u"3606"},
         kWaypointTab + kRouteNow,
         routeFirst,
         CDorvaMoveDlg::kEditFineX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDorvaMoveDlg dialog(nullptr);
        // The leading answer ok dismisses the refusal notice, which leaves the dialog open for the
        // Back tap that ends it with IDCANCEL.
        const Outcome out = Run(dialog, "answer ok\n" + c.script + kBack, c.texts);
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, IDCANCEL);
        EXPECT_NE(out.run.msgboxLog.find(c.notice.ToUtf8() + "\t3001"), std::string::npos)
            << out.run.msgboxLog;
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST_F(DorvaMoveDlgTest, TypesRouteNowAndTheCurrentPosition) {
    struct Case {
        const char* what;
        std::string script;
        bool direct;
        INT_PTR code;
        int type;
        bool routeNow;
        bool here;
    };
    // Tabs at x 33, 91 and 149 pick types 2, 3 and 1, and an untouched dialog reports 4; the
    // current-position button ends with IDCANCEL yet IsCurrentPosition true; the waypoint
    // route-now passes here with SetDirectRoute(true), where the refused case without that call
    // got the route-first notice.
    const Case cases[] = {
        {"route now to the destination", "tap 33 298\n" + kRouteNow, false, IDOK, 2, true, false},
        {"route now to a waypoint with a destination set", kWaypointTab + kRouteNow, true, IDOK, 3, true,
         false},
        {"show, starting as a move", kShow, false, IDOK, 4, false, false},
        {"the start tab, then show", "tap 149 298\n" + kShow, false, IDOK, 1, false, false},
        {"current position", kHere, false, IDCANCEL, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDorvaMoveDlg dialog(nullptr);
        dialog.SetDirectRoute(c.direct);
        const Outcome out = Run(dialog, c.script, {u"000", u"000", u"3606"});
        ASSERT_FALSE(out.run.failed) << out.run.failure;
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.run.msgboxLog, "");
        EXPECT_EQ(dialog.GetType(), c.type);
        EXPECT_EQ(dialog.IsRouteNow(), c.routeNow);
        EXPECT_EQ(dialog.IsCurrentPosition(), c.here);
    }
}

TEST_F(DorvaMoveDlgTest, ClearEmptiesOnlyTheFocusedField) {
    CDorvaMoveDlg dialog(nullptr);
    // The focus is moved to the second field before Clear, so only 222 goes while 111 and 3333
    // stay.
    const Outcome out = Run(dialog, kFieldFineY + kClear + kBack, {u"111", u"222", u"3333"});
    ASSERT_FALSE(out.run.failed) << out.run.failure;
    EXPECT_EQ(out.texts[0], CString(u"111"));
    EXPECT_EQ(out.texts[1], CString(u""));
    EXPECT_EQ(out.texts[2], CString(u"3333"));
}

// Worked example: 1234 splits into 1, 2, 3, 4, so x = ((3 + 8 - 8) * 1000 + 0) * 10 + 5 = 30005
// and y = ((4 + 16 - 1) * 1000 + 0) * 10 + 5 = 190005; 1803 gives y 660005, north of the map.
TEST(DorvaMoveDlgDecode, SplitsTheDigitsAndRefusesCellsOutsideTheSheet) {
    struct Case {
        int fineX, fineY, digits;
        bool ok;
        int d1, d2, d3, d4;
        std::int32_t x, y;
    };
    // x = ((d3 + 8 d1 - 8) * 1000 + fineX) * 10 + 5, y = ((d4 + 8 d2 - 1) * 1000 + fineY) * 10 + 5.
    const Case cases[] = {
        {0, 0, 3606, true, 3, 6, 0, 6, 160005, 530005},
        {999, 999, 3606, true, 3, 6, 0, 6, 169995, 539995},
        {0, 0, 1234, true, 1, 2, 3, 4, 30005, 190005},
        {0, 0, 7, false, 0, 0, 0, 7, 0, 0},    // sheet column 0 lies west of the map
        {0, 0, 3686, false, 3, 6, 8, 6, 0, 0}, // sub-column 8 is no cell
        {0, 0, 3608, false, 3, 6, 0, 8, 0, 0}, // sub-row 8 is no cell
        {0, 0, 9999, false, 9, 9, 9, 9, 0, 0},
        {0, 0, 1803, false, 1, 8, 0, 3, 0, 0}, // y 660005 lies north of the map
    };
    for (const Case& c : cases) {
        DorvaCode code;
        std::int32_t x = 0;
        std::int32_t y = 0;
        const bool ok = CDorvaMoveDlg::Decode(c.fineX, c.fineY, c.digits, code, x, y);
        // The split digits are expected in code for refused cases too, so Decode fills code even
        // when it answers false; x and y are compared only when it succeeds.
        EXPECT_EQ(ok, c.ok) << c.digits;
        EXPECT_EQ(code.sheetColumn, c.d1) << c.digits;
        EXPECT_EQ(code.sheetRow, c.d2) << c.digits;
        EXPECT_EQ(code.subColumn, c.d3) << c.digits;
        EXPECT_EQ(code.subRow, c.d4) << c.digits;
        if (c.ok) {
            EXPECT_EQ(x, c.x) << c.digits;
            EXPECT_EQ(y, c.y) << c.digits;
        }
    }
    DorvaCode code;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Out of range: a fine value of 1000 or -1 and the five-digit 10000 are refused, so fine
    // values run 0 to 999 as in the 999 case above.
    EXPECT_FALSE(CDorvaMoveDlg::Decode(1000, 0, 3606, code, x, y));
    EXPECT_FALSE(CDorvaMoveDlg::Decode(0, 0, 10000, code, x, y));
    EXPECT_FALSE(CDorvaMoveDlg::Decode(-1, 0, 3606, code, x, y));
}

} // namespace
