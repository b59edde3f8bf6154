/*
 * Tests for the receive page, run inside a property sheet. Receiver reports are fed through CDARC,
 * and frequency tables are opened in CFreqScanner, before the sheet is created, because the page
 * fills its region and frequency boxes when it opens. Each test then checks the status fields,
 * which tuning controls are enabled, the questions shown, the tuning command the scanner holds,
 * the erasing of the stores and the choice kept in CSheetStorage. A message-box handler stands in
 * for the user: it records each question and whether the sheet had its close box at that moment,
 * and it answers with m_answer. Tick runs the page's timer once, so the shown state can be checked
 * after each change.
 */
#include "broadcast/tests/ContentFixture.h"
#include "broadcastpages/ReceivePage.h"

#include "broadcastpages/tests/SampleBroadcast.h"

#include "platform/window/PropertySheet.h"

#include "broadcastpages/SheetStorage.h"

#include <string>
#include <vector>

namespace {

// A report of the receiver unit: STX, type, payload and a check byte making type + payload +
// check 0 modulo 256 (02, 03 and 1B escaped as 1B and the inverted byte), ETX.
std::string Report(int type, const std::vector<int>& payload) {
    // Only the payload and the check byte are summed after the type and escaped. The type byte
    // goes out as it is. For RateReport(87, 36): 0x40 + 87 + 36 = 187, so the check is 256 - 187 =
    // 69, and the frame is 02 40 57 24 45 03.
    int sum = type;
    for (int b : payload) sum += b;
    std::vector<int> all = payload;
    // The outer modulo turns a sum that is already a multiple of 256 into a check of 0 rather than
    // 256.
    all.push_back((256 - sum % 256) % 256);
    std::string s{'\x02', static_cast<char>(type)};
    for (int b : all) {
        if (b == 0x02 || b == 0x03 || b == 0x1B) {
            s.push_back('\x1B');
            // An escaped byte is sent as 1B followed by its complement, so a payload 03 becomes 1B
            // FC.
            s.push_back(static_cast<char>(~b & 0xFF));
        } else {
            s.push_back(static_cast<char>(b));
        }
    }
    s.push_back('\x03');
    return s;
}
// A type-0x40 report carrying a receive rate and a frequency code. Code 36 gives (36 + 844) / 10 =
// 88.0 MHz.
std::string RateReport(int rate, int code) {
    return Report(0x40, {rate, code});
}
// Filler after a report so that the receiver parses it (it works while 100 bytes are
// buffered) but is left with fewer than 100: it never sees a quiet buffer, which would start
// its automatic search.
const std::string kFiller(94, '\xFF');

// These four ids are written as the sample link table, and the erase test sends a speed for each
// of them.
constexpr std::uint32_t kLinkIds[] = {0x00060001, 0x00060002, 0x80020001, 0x80020002};

} // namespace

class ReceivePageTest : public ContentFixture {
protected:
    void SetUp() override {
        // Only MB_YESNO boxes get m_answer, and any other box is answered IDOK. The closable flag
        // records whether WS_SYSMENU was on the sheet while this question was shown.
        WinSetMessageBoxHandler([this](HWND, const std::u16string& text, const std::u16string&, UINT type) {
            m_asked.push_back(text);
            CWnd* sheet = m_sheet.m_hWnd ? &m_sheet : nullptr;
            m_sheetClosable.push_back(sheet && (sheet->GetStyle() & WS_SYSMENU) != 0);
            return (type & 0x0F) == MB_YESNO ? m_answer : IDOK;
        });
    }
    void TearDown() override {
        // The storage singleton is destroyed here so that a choice saved by one test is not
        // restored in the next.
        if (m_sheet.m_hWnd) m_sheet.DestroyWindow();
        WinResetForTests();
        CSheetStorage::destruct();
    }
    // The sample device's Freq.bin and link table.
    void SampleTables() {
        samplebroadcast::WriteTables(m_root.Path(),
                                     std::vector<std::uint32_t>(std::begin(kLinkIds), std::end(kLinkIds)));
        CFreqScanner::instance()->openFile(SampleFolder());
    }
    // Where the sample device keeps its map data.
    static CString SampleFolder() { return samplebroadcast::MapFolder(); }
    void OpenSheet() {
        m_sheet.AddPage(&m_page);
        // WS_SYSMENU gives the sheet the close box whose removal the erase test checks for.
        ASSERT_TRUE(m_sheet.Create(nullptr, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
        WinDispatchPending();
    }
    void Feed(const std::string& bytes) {
        // SetData only buffers the bytes. ParseData is what turns them into packets, rates and
        // codes.
        ASSERT_EQ(CDARC::instance()->SetData(bytes.data(), static_cast<unsigned long>(bytes.size())), 1);
        CDARC::instance()->ParseData();
    }
    // Runs the simulated windows for exactly one timer period of the page, so its status refresh
    // runs once.
    void Tick() { WinRunFor(CReceivePage::kTimerMs); }
    std::u16string Text(UINT id) {
        CString t;
        m_page.GetDlgItemText(static_cast<int>(id), t);
        return t.GetString();
    }
    bool Enabled(UINT id) { return m_page.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
    std::vector<std::u16string> Entries(CComboBox& box) {
        std::vector<std::u16string> entries;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString t;
            box.GetLBText(i, t);
            entries.emplace_back(t.GetString());
        }
        return entries;
    }
    void Click(UINT id) {
        m_page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        WinDispatchPending();
    }
    void ChooseRegion(int region) {
        // SetCurSel sends no CBN_SELCHANGE, so the notice is sent by hand. Without it the page
        // would not refill its frequency box for the new region.
        m_page.m_regionBox.SetCurSel(region);
        m_page.SendMessage(WM_COMMAND, MAKEWPARAM(CReceivePage::IDC_COMBO_REGION, CBN_SELCHANGE), 0);
    }

    CPropertySheet m_sheet{u"ZARN정보"};
    CReceivePage m_page;
    int m_answer = IDYES;
    std::vector<std::u16string> m_asked;
    std::vector<bool> m_sheetClosable;
};

// Seven regions are listed with 서울 selected, and its three codes are shown with the first one
// selected. 대구 (region 2) shows codes 80 and 172.
TEST_F(ReceivePageTest, RegionsFromFreqBinStartingOnSeoul) {
    SampleTables();
    OpenSheet();
    EXPECT_EQ(Entries(m_page.m_regionBox),
              (std::vector<std::u16string>{u"서울", u"부산", u"대구", u"광주", u"대전", u"강원", u"제주"}));
    EXPECT_EQ(m_page.m_regionBox.GetCurSel(), 0);
    // Codes 36, 62 and 150: (code + 844) / 10 MHz.
    EXPECT_EQ(Entries(m_page.m_freqBox),
              (std::vector<std::u16string>{u"88.0 MHz", u"90.6 MHz", u"99.4 MHz"}));
    EXPECT_EQ(m_page.m_freqBox.GetCurSel(), 0);
    ChooseRegion(2);
    EXPECT_EQ(Entries(m_page.m_freqBox), (std::vector<std::u16string>{u"92.4 MHz", u"101.6 MHz"}));
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(ReceivePageTest, WithoutSeoulAnErrorAndOtherRegionsStillWork) {
    // Regions "부산" (CP949 BACE BBEA) with codes 0 and 10, "AB" with 236.
    m_root.MakeFile("MapData/DARC/Freq.bin",
                    Bytes({2, 4, 0xBA, 0xCE, 0xBB, 0xEA, 2, 'A', 'B', 2, 3, 0, 10, 236, 1, 0}));
    CFreqScanner::instance()->openFile(Folder());
    OpenSheet();
    // The missing 서울 region is reported once when the sheet opens, and the frequency box starts
    // empty.
    EXPECT_EQ(m_asked, std::vector<std::u16string>{u"에러 : 서울 지역이 없습니다."});
    EXPECT_EQ(m_page.m_freqBox.GetCount(), 0);
    ChooseRegion(0);
    // Codes 0 and 10 give 84.4 and 85.4 MHz, and code 236 in region "AB" gives 108.0 MHz.
    EXPECT_EQ(Entries(m_page.m_freqBox), (std::vector<std::u16string>{u"84.4 MHz", u"85.4 MHz"}));
    ChooseRegion(1);
    EXPECT_EQ(Entries(m_page.m_freqBox), std::vector<std::u16string>{u"108.0 MHz"});
    // The status field writes the same frequencies without the blank.
    EXPECT_EQ(std::u16string(CReceivePage::FrequencyText(0, false).GetString()), u"84.4MHz");
    EXPECT_EQ(std::u16string(CReceivePage::FrequencyText(236, false).GetString()), u"108.0MHz");
}

TEST_F(ReceivePageTest, StatusShowsRateAndPacketsAndFrequency) {
    SampleTables();
    CDARC::instance()->SetDARCConnected(1);
    std::string stream;
    // Each of the 1234 rate reports counts as one packet, and that count is shown in brackets
    // after the rate.
    for (int i = 0; i < 1234; ++i) stream += RateReport(87, 36);
    // A type-0x41 report whose payload the page shows in the version field as "K1.23".
    stream += Report(0x41, {'K', 1, 2, 3, 'B', 0, 0});
    Feed(stream + kFiller);
    ASSERT_EQ(CDARC::instance()->GetPacketNum(), 1234);
    OpenSheet();
    EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"ON");
    EXPECT_EQ(Text(CReceivePage::IDC_RATE), u"87% (1234)");
    EXPECT_EQ(Text(CReceivePage::IDC_FREQUENCY), u"88.0MHz");
    EXPECT_EQ(Text(CReceivePage::IDC_VERSION), u"K1.23");
    EXPECT_TRUE(Enabled(CReceivePage::IDC_BUTTON_SET));
    EXPECT_TRUE(Enabled(CReceivePage::IDC_COMBO_REGION));

    // Unplugged: "OFF", no tuning, the three fields emptied.
    CDARC::instance()->SetDARCConnected(0);
    // The disconnection is only seen on the next timer refresh.
    Tick();
    EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"OFF");
    for (UINT id : {CReceivePage::IDC_RATE, CReceivePage::IDC_FREQUENCY, CReceivePage::IDC_VERSION})
        EXPECT_EQ(Text(id), u"") << id;
    for (UINT id :
         {CReceivePage::IDC_BUTTON_SET, CReceivePage::IDC_COMBO_REGION, CReceivePage::IDC_COMBO_FREQUENCY})
        EXPECT_FALSE(Enabled(id)) << id;

    // Back, while the scanner searches.
    CDARC::instance()->SetDARCConnected(1);
    // In scan mode the status shows the search, and the region box stays enabled.
    CFreqScanner::instance()->SetScanMode(1);
    Tick();
    EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"자동 찾기 중");
    EXPECT_TRUE(Enabled(CReceivePage::IDC_COMBO_REGION));
}

// A receiver never heard (no connection reported yet): the status stays blank and nothing can be
// tuned; the first report of a connection and a receive rate switches the tuning on.
TEST_F(ReceivePageTest, NothingIsTunedBeforeTheReceiverIsHeard) {
    // Without SetDARCConnected and a rate report, the page has no receiver state to show.
    SampleTables();
    OpenSheet();
    Tick();
    EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"");
    for (UINT id :
         {CReceivePage::IDC_BUTTON_SET, CReceivePage::IDC_COMBO_REGION, CReceivePage::IDC_COMBO_FREQUENCY})
        EXPECT_FALSE(Enabled(id)) << id;
    CDARC::instance()->SetDARCConnected(1);
    // Both the connection and a received rate report come before the refresh that turns the tuning
    // controls on.
    Feed(RateReport(87, 36) + kFiller);
    Tick();
    EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"ON");
    for (UINT id :
         {CReceivePage::IDC_BUTTON_SET, CReceivePage::IDC_COMBO_REGION, CReceivePage::IDC_COMBO_FREQUENCY})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ReceivePageTest, TuningAsksThenWaitsForTheReportOfTheNewFrequency) {
    SampleTables();
    CDARC::instance()->SetDARCConnected(1);
    Feed(RateReport(80, 36) + kFiller);
    OpenSheet();
    struct Case {
        int region, index, code;
    } cases[] = {
        {0, 2, 150}, // region 0: flat index = frequency index 2
        {1, 1, 120}, // 부산 starts after 서울's three: flat 4
        {2, 1, 172}, // 대구 after five: flat 6
        {6, 0, 90},  // 제주, the last region: flat 12
    };
    // Each case picks a region and an index within it. The scanner's command then has to carry
    // that frequency's code in byte 2, which shows that the page maps the pair onto the scanner's
    // flat list.
    for (const Case& c : cases) {
        ChooseRegion(c.region);
        m_page.m_freqBox.SetCurSel(c.index);
        m_asked.clear();
        Click(CReceivePage::IDC_BUTTON_SET);
        EXPECT_EQ(m_asked, std::vector<std::u16string>{u"주파수를 변경하시겠습니까?"}) << c.region;
        char command[8] = {};
        unsigned long length = 0;
        ASSERT_EQ(CFreqScanner::instance()->GetManualSentence(command, length), 1) << c.region;
        EXPECT_EQ(static_cast<unsigned char>(command[2]), c.code) << c.region;
        for (UINT id : {CReceivePage::IDC_BUTTON_SET, CReceivePage::IDC_COMBO_REGION,
                        CReceivePage::IDC_COMBO_FREQUENCY})
            EXPECT_FALSE(Enabled(id)) << c.region << " " << id;
        // Tuning keeps all three tuning controls off and shows the tuning status until a report of
        // the new code arrives.
        Tick();
        EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"주파수 설정 중") << c.region;
        EXPECT_FALSE(Enabled(CReceivePage::IDC_BUTTON_SET)) << c.region;
        // A report of another frequency changes nothing; the tuned one ends the wait.
        Feed(RateReport(80, c.code == 36 ? 62 : 36) + kFiller);
        Tick();
        EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"주파수 설정 중") << c.region;
        Feed(RateReport(80, c.code) + kFiller);
        Tick();
        EXPECT_EQ(Text(CReceivePage::IDC_STATUS), u"ON") << c.region;
        for (UINT id : {CReceivePage::IDC_BUTTON_SET, CReceivePage::IDC_COMBO_REGION,
                        CReceivePage::IDC_COMBO_FREQUENCY})
            EXPECT_TRUE(Enabled(id)) << c.region << " " << id;
    }
}

TEST_F(ReceivePageTest, NothingIsTunedWithoutAChoiceOrAnAnswer) {
    SampleTables();
    CDARC::instance()->SetDARCConnected(1);
    Feed(RateReport(80, 36) + kFiller);
    OpenSheet();
    auto tuned = [] { return CFreqScanner::instance()->IsFreqChanged() != 0; };
    // The selection is changed without a notice, so the page's region choice stays as it was.
    m_page.m_freqBox.SetCurSel(-1); // no frequency chosen
    Click(CReceivePage::IDC_BUTTON_SET);
    EXPECT_FALSE(tuned());
    m_page.m_freqBox.SetCurSel(1);
    m_page.m_regionBox.SetCurSel(-1); // no region chosen
    Click(CReceivePage::IDC_BUTTON_SET);
    EXPECT_FALSE(tuned());
    ChooseRegion(0);
    // A refused question leaves the scanner untouched and the controls enabled.
    m_answer = IDNO;
    Click(CReceivePage::IDC_BUTTON_SET);
    EXPECT_EQ(m_asked, std::vector<std::u16string>{u"주파수를 변경하시겠습니까?"});
    EXPECT_FALSE(tuned());
    EXPECT_TRUE(Enabled(CReceivePage::IDC_COMBO_REGION));
}

TEST_F(ReceivePageTest, AChoiceOutsideTheScannersListTunesNothing) {
    SampleTables();
    // A receiver heard, so that the tuning controls are on.
    CDARC::instance()->SetDARCConnected(1);
    Feed(RateReport(87, 36) + kFiller);
    OpenSheet();
    // The scanner's table is replaced while the page shows the old one: "서울" with two codes.
    CFreqScanner::destruct();
    m_root.MakeFile("Storage Card/MapData/DARC/Freq.bin",
                    Bytes({1, 4, 0xBC, 0xAD, 0xBF, 0xEF, 2, 36, 62, 2, 36, 62}));
    CFreqScanner::instance()->openFile(SampleFolder());
    ASSERT_EQ(CFreqScanner::instance()->GetLocalNum(), 1);
    struct Case {
        int region, index;
    } cases[] = {{0, 2}, {6, 1}};
    for (const Case& c : cases) {
        m_page.m_regionBox.SetCurSel(c.region);
        m_page.m_freqBox.SetCurSel(c.index);
        Click(CReceivePage::IDC_BUTTON_SET);
        EXPECT_EQ(CFreqScanner::instance()->IsFreqChanged(), 0) << c.region;
        EXPECT_TRUE(Enabled(CReceivePage::IDC_COMBO_REGION)) << c.region;
    }
    // A choice the scanner cannot serve is dropped before the question is asked.
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(ReceivePageTest, EraseEmptiesAllFiveStoresOnlyWhenAnsweredYes) {
    SampleTables();
    samplebroadcast::OpenAndFeedStores();
    // A service-23 packet: 0x17 0x00, then each link id's four bytes high byte first, followed by
    // a speed of 40.
    std::vector<unsigned char> speeds = {0x17, 0x00};
    for (std::uint32_t id : kLinkIds) {
        for (int b = 3; b >= 0; --b) speeds.push_back(static_cast<unsigned char>(id >> (8 * b)));
        speeds.push_back(40);
    }
    ASSERT_EQ(CTraffic::instance()->setData(speeds.data(), static_cast<int>(speeds.size())), 1);

    // Five flags: a speed for link 0, markup data, short text, any stock quote, and any current
    // weather. A quote volume of 0xFFFFFFFF counts as not quoted.
    auto held = [] {
        std::vector<int> h;
        unsigned char speed = 0;
        h.push_back(CTraffic::instance()->getRealSpeedByIdx(0, speed));
        h.push_back(CMarkup::instance()->IsDataAvailable(2));
        h.push_back(CShortText::instance()->IsDataAvailable(1));
        // Any quoted stock, any region's current weather.
        int quoted = 0;
        for (const mkdev::StockItem& item : mkdev::SampleStockItems()) {
            SIM quote;
            CStock::instance()->getStockDataByCode(quote, item.code, item.suffix);
            if (quote.volume != 0xFFFFFFFFu) quoted = 1;
        }
        h.push_back(quoted);
        int current = 0;
        for (const auto& group : mkdev::SampleWeatherGroups(0))
            for (const mkdev::WeatherPlace& place : group) {
                WIM weather;
                if (CWeather::instance()->getWeatherByRegionAndDay(place.code, 0, weather)) current = 1;
            }
        h.push_back(current);
        return h;
    };
    ASSERT_EQ(held(), (std::vector<int>{1, 1, 1, 1, 1}));
    OpenSheet();
    m_answer = IDNO;
    Click(CReceivePage::IDC_BUTTON_ERASE);
    EXPECT_EQ(m_asked, std::vector<std::u16string>{u"ZARN 정보를 초기화하시겠습니까?"});
    // The close box is taken off the sheet during the question, which keeps the sheet from being
    // closed while the answer is pending, and it is put back afterwards.
    EXPECT_EQ(m_sheetClosable, std::vector<bool>{false}); // no close box while asking
    EXPECT_NE(m_sheet.GetStyle() & WS_SYSMENU, 0u);       // and back afterwards
    EXPECT_EQ(held(), (std::vector<int>{1, 1, 1, 1, 1}));

    m_answer = IDYES;
    Click(CReceivePage::IDC_BUTTON_ERASE);
    EXPECT_NE(m_sheet.GetStyle() & WS_SYSMENU, 0u);
    // Only the yes answer empties all five stores.
    EXPECT_EQ(held(), (std::vector<int>{0, 0, 0, 0, 0}));
    // The pages learn of the news and short-text resets.
    EXPECT_EQ(CMarkup::instance()->getReset(), 1);
    EXPECT_EQ(CShortText::instance()->getReset(), 1);
}

TEST_F(ReceivePageTest, TheTunedChoiceIsStoredAndItsFrequencyIndexReselected) {
    SampleTables();
    CDARC::instance()->SetDARCConnected(1);
    Feed(RateReport(80, 36) + kFiller);
    OpenSheet();
    m_page.m_freqBox.SetCurSel(2);
    // m_answer is still IDYES, so this click tunes to region 0, index 2.
    Click(CReceivePage::IDC_BUTTON_SET);
    // Destroying the sheet makes the page save its region and frequency indices. The third value
    // is stored as 0.
    m_page.OnSheetDestroy();
    int region = -1, frequency = -1, third = -1;
    ASSERT_EQ(CSheetStorage::instance()->RestoreReceivePage(region, frequency, third), 1);
    EXPECT_EQ(region, 0);
    EXPECT_EQ(frequency, 2);
    EXPECT_EQ(third, 0);
    m_sheet.DestroyWindow();
    CReceivePage again;
    CPropertySheet sheet(u"ZARN정보");
    sheet.AddPage(&again);
    // A new page in a new sheet restores the saved indices when it is created.
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(again.m_regionBox.GetCurSel(), 0);
    EXPECT_EQ(again.m_freqBox.GetCurSel(), 2);
    sheet.DestroyWindow();
}
