/*
 * Tests the weather property page end to end. SetUp writes small region and condition tables into
 * the fixture's folder and loads them into the CWeather singleton. Tests then feed it hand-built
 * broadcast packets and open the page in a property sheet whose map images are each one colour, so
 * the composed screen can be checked by colour. Helpers drive the page only through window
 * messages (combo selection changes, pen-up taps) and dispatch pending messages before reading the
 * screen, the report edit or the day list. TearDown destroys the sheet and resets the window,
 * storage, DARC and font state before the next test.
 */
#include "broadcastpages/WeatherPage.h"

#include "broadcast/tests/ContentFixture.h"
#include "broadcastpages/DARCWeather.h"
#include "broadcastpages/SheetStorage.h"
#include "platform/base/CTime.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/window/PropertySheet.h"
#include "skinui/NaviBitmap.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two bytes, low byte first, keeping only the low 16 bits: 8211 (0x2013) gives 0x13 then 0x20.
std::string Le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A count byte, then each text as a length byte and its CP949 bytes; {"황사"} gives 1, 4 and four
// bytes, two per Hangul syllable. Count and lengths are single chars, so more than 255 would wrap.
std::string Texts(std::initializer_list<const char*> texts) {
    std::string s(1, static_cast<char>(texts.size()));
    for (const char* t : texts) {
        const std::string c = Utf8ToCp949(t);
        s += static_cast<char>(c.size());
        s += c;
    }
    return s;
}

// A region table of the weather store: group ends, the listed codes, the record codes (in
// ascending order) and their names. Only group 9 (제주도) holds places; group 11 holds the
// country-map code.
std::string JejuTable(const std::vector<int>& places, int country, const std::vector<const char*>& names) {
    const int n = static_cast<int>(places.size());
    // The header is the group count, 12, followed by one cumulative end per group. Groups 0 to 8
    // end at 0, groups 9 and 10 at n, and group 11 at n + 1. With three places that is nine zeros,
    // 3, 3, 4, so group 10 is empty and group 11 holds only the country code.
    std::string s = Le16(12);
    for (int g = 0; g < 12; ++g) s += Le16(g < 9 ? 0 : g < 11 ? n : n + 1);
    std::vector<std::pair<int, const char*>> records;
    for (int i = 0; i < n; ++i) {
        s += Le16(places[static_cast<std::size_t>(i)]);
        records.push_back({places[static_cast<std::size_t>(i)], names[static_cast<std::size_t>(i)]});
    }
    s += Le16(country);
    // names.back() names the country code, so names needs one entry more than places.
    records.push_back({country, names.back()});
    // The listed codes keep the caller's order, but records go out sorted by code with their names
    // in step. For the short table, 8211 sorts ahead of 9749, 9750 and 9753, so "제주도" comes first.
    std::sort(records.begin(), records.end());
    for (const auto& r : records) s += Le16(r.first);
    for (const auto& r : records) {
        const std::string c = Utf8ToCp949(r.second);
        s += static_cast<char>(c.size());
        s += c;
    }
    return s;
}

// A one-colour stand-in for a skin image, decoded from PNG bytes as the skin archive gives it.
std::unique_ptr<NaviBitmap> Solid(int width, int height, COLORREF colour) {
    NaviBitmap drawn(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) drawn.SetPixelColor(x, y, colour);
    std::vector<BYTE> png;
    // Encoding and reloading runs the image through the same PNG decoding the skin images take.
    // EXPECT rather than ASSERT because the helper returns a value.
    EXPECT_TRUE(drawn.Encode(png));
    auto image = std::make_unique<NaviBitmap>();
    EXPECT_TRUE(image->LoadFromMemory(png.data(), png.size()));
    return image;
}

// Distinct colours, so a single screen pixel tells which image was drawn there.
constexpr COLORREF kCountry = RGB(90, 90, 90);
constexpr COLORREF kWeekly = RGB(60, 60, 140);
constexpr COLORREF kJeju = RGB(40, 110, 40);
constexpr COLORREF kUnknown = RGB(200, 0, 0);
constexpr COLORREF kFog = RGB(0, 200, 200);
constexpr COLORREF kSunThenRain = RGB(230, 160, 0);
constexpr COLORREF kLegend = RGB(0, 0, 220);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The 제주도 region: its hot spot on the country map and its places on its own map.
constexpr POINT kJejuSpot{178, 127};
constexpr POINT kPlaces[3] = {{92, 30}, {83, 85}, {169, 48}}; // 제주, 서귀포, 성산포
constexpr POINT kBack{195, 1};

} // namespace

class WeatherPageTest : public ContentFixture {
protected:
    void SetUp() override {
        GdiUseBuiltinFont(true);
        // Noon of 30 September, a 30-day month.
        m_clock.SetUtc(CTime(2026, 9, 30, 12, 0, 0).GetTime() * 1000);
        // Three short-forecast places; one test reloads with 서귀포 (9753) left out.
        WriteTables({9750, 9753, 9749}, {"제주", "서귀포", "성산포"});
        CWeather::instance()->openFile(Folder());
        // A failed load stops the test here instead of running against empty data.
        ASSERT_TRUE(CWeather::instance()->IsLoaded());
    }
    void TearDown() override {
        // Only destroyed if Open created it.
        if (m_sheet.m_hWnd) m_sheet.DestroyWindow();
        WinResetForTests();
        CSheetStorage::destruct();
        CDARCWeather::destruct();
        GdiUseBuiltinFont(false);
    }
    // The current table lists three places with 4152 as its 제주도 country code. The short table
    // lists the caller's places with 8211 as its code, and the weekly table holds one 8211 entry.
    void WriteTables(const std::vector<int>& shortPlaces, const std::vector<const char*>& shortNames) {
        m_root.MakeFile("MapData/DARC/WIMTable01.bin", Texts({"없음", "맑음"}));
        m_root.MakeFile("MapData/DARC/WIMTable02.bin", Texts({"없음", "맑음"}));
        m_root.MakeFile("MapData/DARC/WIMTable03.bin", Texts({"황사"}));
        m_root.MakeFile("MapData/DARC/WIMID_Cur.bin",
                        JejuTable({4151, 4153, 4195}, 4152, {"제주", "서귀포", "성산포", "제주도"}));
        std::vector<const char*> names = shortNames;
        // Appended last so JejuTable pairs the country code with "제주도".
        names.push_back("제주도");
        m_root.MakeFile("MapData/DARC/WIMID_Short.bin", JejuTable(shortPlaces, 8211, names));
        m_root.MakeFile("MapData/DARC/WIMID_Week.bin",
                        Le16(1) + Le16(1) + Le16(8211) + Le16(8211) + "\x04" + Utf8ToCp949("제주"));
    }
    static void Feed(const Packet& p) { CWeather::instance()->setData(p.data(), static_cast<int>(p.size())); }
    // The current weather of a region: condition code, 15.0 degrees, no precipitation.
    static Packet Current(int region, int code) {
        // Region codes go high byte first here, unlike the little-endian tables.
        Packet p(22, 0);
        p[0] = 0x19;
        p[1] = 0x10;
        p[2] = static_cast<unsigned char>(region >> 8);
        p[3] = static_cast<unsigned char>(region);
        p[4] = 0xF3;
        p[5] = 0x9E; // day 30, 14:30
        p[6] = static_cast<unsigned char>(code);
        // Tenths of a degree: 150 is shown as 15.0.
        p[8] = 150;
        p[9] = p[10] = p[11] = p[12] = 0xFF;
        return p;
    }
    // The short forecast of two regions for a day, with the broadcast's today.
    static Packet Short(int region, int day, int code, int region2, int today) {
        // Two records in one packet, each a big-endian region, a day and a code; the second always
        // carries code 1, and byte 11 is the broadcast's today. Short(8211, 2, 12, 9750, 30) gives
        // 제주도 code 12 and 제주 code 1 on day 2, with today the 30th.
        Packet p{0x19,
                 0x20,
                 static_cast<unsigned char>(region >> 8),
                 static_cast<unsigned char>(region),
                 static_cast<unsigned char>(day),
                 static_cast<unsigned char>(code),
                 3,
                 9,
                 0xFF,
                 0xFF,
                 0,
                 static_cast<unsigned char>(today),
                 static_cast<unsigned char>(region2 >> 8),
                 static_cast<unsigned char>(region2),
                 static_cast<unsigned char>(day),
                 1,
                 2,
                 8,
                 0xFF,
                 0xFF,
                 0,
                 0};
        return p;
    }

    void Open() {
        m_sheet.AddPage(&m_page);
        ASSERT_TRUE(m_sheet.Create());
        // Images are set by the names the map control looks up: 222 x 206 maps, 24 x 24 icons and
        // 28 x 60 legends.
        WeatherMapCtrl& map = m_page.GetMap();
        map.SetImage(u"현재오늘내일모레", Solid(222, 206, kCountry));
        map.SetImage(u"예보", Solid(222, 206, kWeekly));
        map.SetImage(u"제주", Solid(222, 206, kJeju));
        map.SetImage(u"n알수없음", Solid(24, 24, kUnknown));
        map.SetImage(u"n안개", Solid(24, 24, kFog));
        map.SetImage(u"f맑은후비", Solid(24, 24, kSunThenRain));
        map.SetImage(u"기온정보", Solid(28, 60, kLegend));
        map.SetImage(u"현재기온정보", Solid(28, 60, kLegend));
        map.SetImage(u"강수정보", Solid(28, 60, kLegend));
        map.SetImage(u"현재강수정보", Solid(28, 60, kLegend));
        // Repainting and dispatching now means later reads see these images rather than a paint
        // made before they were set.
        m_page.Invalidate();
        WinDispatchPending();
    }
    void Choose(UINT id, int index) {
        // SetCurSel does not raise CBN_SELCHANGE, so the notification the page reacts to is sent
        // by hand.
        CComboBox& box = id == CWeatherPage::IDC_COMBO_MODE ? m_page.m_modeBox : m_page.m_dayBox;
        box.SetCurSel(index);
        ::SendMessageW(m_page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(box.m_hWnd));
        WinDispatchPending();
    }
    // A pen lifted at a map point.
    void TapMap(POINT p) {
        ::SendMessageW(m_page.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 2, p.y + 26));
        // Dispatching lets the page finish whatever the tap triggers before the test reads
        // anything.
        WinDispatchPending();
    }
    // The screen after the page has painted, read at map coordinates.
    gdi::Bitmap* Frame() {
        // UpdateWindow paints any invalid area at once, so the composed screen reflects the latest
        // state.
        m_page.UpdateWindow();
        WinComposeScreen();
        return gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap());
    }
    COLORREF MapPixel(POINT p) {
        // Map coordinates sit at (2, 26) in the page's client area, and the frame is the whole
        // screen, so both steps are needed.
        POINT s{p.x + 2, p.y + 26};
        ::ClientToScreen(m_page.m_hWnd, &s);
        return Frame()->GetColor(s.x, s.y);
    }
    // The colour of a whole 24 x 24 hot spot, or CLR_INVALID when it is not one colour.
    COLORREF SpotColour(POINT p) {
        gdi::Bitmap* frame = Frame();
        POINT s{p.x + 2, p.y + 26};
        ::ClientToScreen(m_page.m_hWnd, &s);
        // The top-left pixel sets the colour; any of the 576 pixels differing returns CLR_INVALID,
        // so a partly drawn or overdrawn icon fails.
        const COLORREF c = frame->GetColor(s.x, s.y);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (frame->GetColor(s.x + x, s.y + y) != c) return CLR_INVALID;
        return c;
    }
    std::u16string DayEntry(int i) {
        CString text;
        m_page.m_dayBox.GetLBText(i, text);
        return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    }
    bool ReportShown() { return ::IsWindowVisible(m_page.m_report.m_hWnd) != FALSE; }
    std::u16string ReportText() {
        CString text;
        m_page.m_report.GetWindowText(text);
        return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    }

    CPropertySheet m_sheet{u"ZARN정보"};
    CWeatherPage m_page;
};

TEST_F(WeatherPageTest, ConditionTwelveIsFogNowAndSunThenRainOnAForecastDay) {
    // 4152 and 8211 are 제주도's country codes in the current and short tables, so both packets land
    // on the 제주도 spot.
    Feed(Current(4152, 12));
    Feed(Short(8211, 2, 12, 9750, 30));
    Open();
    EXPECT_EQ(SpotColour(kJejuSpot), kFog);
    // Entry 2 is the day the Short packet describes.
    Choose(CWeatherPage::IDC_COMBO_DAY, 2);
    EXPECT_EQ(SpotColour(kJejuSpot), kSunThenRain);
    // Regions without data keep the unknown icon: 서울/경기 at (40, 42).
    EXPECT_EQ(SpotColour(POINT{40, 42}), kUnknown);
}

TEST_F(WeatherPageTest, ARegionWithoutDataShowsTheUnknownIconAndQuestionMarks) {
    Open();
    EXPECT_EQ(SpotColour(kJejuSpot), kUnknown);
    // (5, 5) shows which map is in place.
    EXPECT_EQ(MapPixel(POINT{5, 5}), kCountry);

    // The white text of the current temperature, in its 32 x 14 box at (x - 4, y + 7), against
    // "??" drawn here with the same font in the same box.
    Choose(CWeatherPage::IDC_COMBO_MODE, 1);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 32, 14);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, 32, 14};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kWhite);
    RECT box = all;
    ::DrawTextW(dc, u"??", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    gdi::Bitmap* frame = Frame();
    POINT s{kJejuSpot.x - 4 + 2, kJejuSpot.y + 7 + 26};
    ::ClientToScreen(m_page.m_hWnd, &s);
    int white = 0, mismatched = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool expected = ::GetPixel(dc, x, y) == kWhite;
            const bool drawn = frame->GetColor(s.x + x, s.y + y) == kWhite;
            white += expected ? 1 : 0;
            mismatched += expected != drawn ? 1 : 0;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    // More than 10 white pixels, so an empty box on both sides cannot pass.
    EXPECT_GT(white, 10);
    EXPECT_EQ(mismatched, 0);
}

TEST_F(WeatherPageTest, TappingJejuOpensItsMapWithThreePlacesAndTheBackMarkReturns) {
    Open();
    EXPECT_FALSE(ReportShown());
    // The spot's centre, 12 pixels in from its corner.
    TapMap(POINT{kJejuSpot.x + 12, kJejuSpot.y + 12});
    EXPECT_EQ(MapPixel(POINT{5, 5}), kJeju);
    // No data was fed, so every place shows the unknown icon.
    for (const POINT& p : kPlaces) EXPECT_EQ(SpotColour(p), kUnknown) << p.x;
    EXPECT_EQ(MapPixel(POINT{178 + 12, 127 + 12}), kJeju); // the country map's 제주 spot is gone
    // The current report of 제주도 (group 9) shows under the map.
    EXPECT_TRUE(ReportShown());
    // rfind with position 0 only matches at the start, so this checks the text begins with the
    // heading.
    EXPECT_EQ(ReportText().rfind(u"◎ 제주도 현재 기상 ◎\r\n", 0), 0u);
    // The back mark at (195, 1), 24 x 32.
    TapMap(POINT{kBack.x + 20, kBack.y + 30});
    EXPECT_EQ(MapPixel(POINT{5, 5}), kCountry);
    EXPECT_EQ(SpotColour(kJejuSpot), kUnknown);
    EXPECT_FALSE(ReportShown());
}

TEST_F(WeatherPageTest, DayEntriesFollowTheBroadcastsTodayAcrossTheMonthsEnd) {
    Open();
    // Before a forecast names today, the entries keep their plain names.
    EXPECT_EQ(DayEntry(1), u"오늘");
    // After a short forecast whose today is 30, entries count on from 30 and wrap to 1, which
    // matches the 30-day month of SetUp's clock.
    Feed(Short(9750, 1, 1, 9753, 30));
    // The list is read after a repaint.
    m_page.Invalidate();
    Frame();
    const char16_t* expected[] = {u"현재",         u"오늘( 30 일)", u"내일( 1 일)",
                                  u"모레( 2 일)",  u"3일후( 3 일)", u"4일후( 4 일)",
                                  u"5일후( 5 일)", u"6일후( 6 일)", u"7일후( 7 일)"};
    ASSERT_EQ(m_page.m_dayBox.GetCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(DayEntry(i), expected[i]) << i;
    EXPECT_EQ(m_page.m_dayBox.GetCurSel(), 0);

    // "눈/비 확률" renames the first entry, in place and still selected; back to "현재" after.
    Choose(CWeatherPage::IDC_COMBO_MODE, 2);
    Frame();
    EXPECT_EQ(DayEntry(0), u"현재강수량");
    EXPECT_EQ(DayEntry(1), u"오늘( 30 일)");
    EXPECT_EQ(m_page.m_dayBox.GetCurSel(), 0);
    EXPECT_EQ(m_page.m_dayBox.GetCount(), 9);
    // Day 3 stays selected across mode changes, and only entry 0 is renamed.
    Choose(CWeatherPage::IDC_COMBO_DAY, 3);
    Choose(CWeatherPage::IDC_COMBO_MODE, 0);
    EXPECT_EQ(DayEntry(0), u"현재");
    EXPECT_EQ(m_page.m_dayBox.GetCurSel(), 3);
    Choose(CWeatherPage::IDC_COMBO_MODE, 2);
    EXPECT_EQ(DayEntry(0), u"현재강수량");
    // Mode 1 also uses "현재"; only mode 2 renames the entry.
    Choose(CWeatherPage::IDC_COMBO_MODE, 1);
    EXPECT_EQ(DayEntry(0), u"현재");
}

TEST_F(WeatherPageTest, AWeeklyDayHidesTheReportAndShowsTheWeeklyMap) {
    Open();
    Choose(CWeatherPage::IDC_COMBO_DAY, 1);
    // The spot's top-left corner already counts as a tap on it.
    TapMap(POINT{kJejuSpot.x, kJejuSpot.y});
    // The page takes the short-table code of 제주도 once a forecast day is chosen.
    EXPECT_EQ(m_page.GetMap().GetRegion(), 8211);
    ASSERT_TRUE(ReportShown());
    EXPECT_EQ(ReportText().rfind(u"◎ 제주도 오늘 기상예보 ◎\r\n", 0), 0u);
    // Entry 5 is a weekly day, which shows the weekly country map.
    Choose(CWeatherPage::IDC_COMBO_DAY, 5);
    EXPECT_FALSE(ReportShown());
    EXPECT_EQ(MapPixel(POINT{5, 5}), kWeekly);
    // Back on a short-forecast day the region's map and its report return.
    Choose(CWeatherPage::IDC_COMBO_DAY, 2);
    EXPECT_TRUE(ReportShown());
    EXPECT_EQ(ReportText().rfind(u"◎ 제주도 내일 기상예보 ◎\r\n", 0), 0u);
    EXPECT_EQ(MapPixel(POINT{5, 5}), kJeju);
}

TEST_F(WeatherPageTest, TappingSeogwipoSelectsItsReportLine) {
    Open();
    Choose(CWeatherPage::IDC_COMBO_DAY, 1);
    TapMap(kJejuSpot);
    const std::u16string report = ReportText();
    // Heading, 제주, 서귀포: the line after two line breaks.
    const std::size_t from = report.find(u"서귀포 :");
    ASSERT_NE(from, std::u16string::npos);
    const std::size_t to = report.find(u"\r\n", from);
    // A point inside the 서귀포 place spot.
    TapMap(POINT{kPlaces[1].x + 3, kPlaces[1].y + 20});
    int start = -1, end = -1;
    m_page.m_report.GetSel(start, end);
    // The selection runs from the place name up to, not including, the line break.
    EXPECT_EQ(start, static_cast<int>(from));
    EXPECT_EQ(end, static_cast<int>(to));
    EXPECT_EQ(m_page.m_report.GetFirstVisibleLine(), 2);
    int list = 0, index = 0;
    m_page.GetMap().GetTapped(list, index);
    EXPECT_EQ(index, -1); // the tapped place is forgotten
    EXPECT_EQ(MapPixel(POINT{5, 5}), kJeju);
}

TEST_F(WeatherPageTest, TappingSeogwipoLeavesAReportWithoutItsLineWhereItWas) {
    // The short table is reloaded without 9753, so 서귀포 has no report line while its spot stays on
    // the map.
    CWeather::destruct();
    WriteTables({9750, 9749}, {"제주", "성산포"});
    CWeather::instance()->openFile(Folder());
    ASSERT_TRUE(CWeather::instance()->IsLoaded());
    Open();
    Choose(CWeatherPage::IDC_COMBO_DAY, 1);
    TapMap(kJejuSpot);
    const std::u16string report = ReportText();
    ASSERT_EQ(report.find(u"서귀포 :"), std::u16string::npos);
    ASSERT_NE(report.find(u"성산포 :"), std::u16string::npos);
    // A selection made beforehand shows the tap leaves selection, text and scroll position
    // unchanged.
    m_page.m_report.SetSel(3, 5, TRUE);
    TapMap(kPlaces[1]);
    int start = -1, end = -1;
    m_page.m_report.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(ReportText(), report);
    EXPECT_EQ(m_page.m_report.GetFirstVisibleLine(), 0);
}

TEST_F(WeatherPageTest, TheLegendSitsAtItsPlaceOnTheCountryMapsInModesOneAndTwo) {
    Open();
    struct Case {
        int day;
        bool jeju; // on 제주도's own map
        int mode;
        bool legend;
    } cases[] = {
        {0, false, 0, false}, {0, false, 1, true}, {0, false, 2, true}, {2, false, 1, true},
        {6, false, 2, true},  {1, true, 1, false}, {0, true, 2, false},
    };
    for (const Case& c : cases) {
        Choose(CWeatherPage::IDC_COMBO_DAY, c.day);
        // Region 0 shows the country map; 8211 shows 제주도's own map.
        m_page.GetMap().SetRegion(c.jeju ? 8211 : 0);
        Choose(CWeatherPage::IDC_COMBO_MODE, c.mode);
        // The legend appears only on the country maps in modes 1 and 2.
        EXPECT_EQ(MapPixel(POINT{190, 4}) == kLegend, c.legend) << c.day << " " << c.mode;
        // Neither the pixel to its left nor the one above is legend colour, so its top-left corner
        // is exactly (190, 4).
        EXPECT_NE(MapPixel(POINT{189, 4}), kLegend);
        EXPECT_NE(MapPixel(POINT{190, 3}), kLegend);
    }
}
