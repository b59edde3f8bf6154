/*
 * Checks the stock store from table to save file. OpenSample writes an item table (key, name
 * length byte, CP949 name) and a table naming two markets, and openFile loads both. Quotation
 * packets (0x1A, 0x10) and market packets (0x1A, 0x50) fed through setData fill the items and
 * markets that getStockDataByCode, getMarketDataByCode and nextCode read back. close writes
 * SIMStore.bin, and a later openFile takes it back only while it is fresh and its market count
 * matches. Each test reaches the store through its singleton, and a test that opens it again
 * destructs it first.
 */
#include "broadcast/tests/ContentFixture.h"

#include <cstring>

class StockTest : public ContentFixture {
protected:
    CStock& S() { return *CStock::instance(); }
    // An item-table entry is the key as four little-endian bytes, then one byte giving the CP949
    // name's length, then the name: "가나" gives 4 + 1 + 4 = 9 bytes.
    static std::string Item(std::uint32_t key, const char* utf8) {
        std::string name = Utf8ToCp949(utf8);
        return Le32(key) + Bytes({static_cast<int>(name.size())}) + name;
    }
    void WriteTables(const std::string& items) {
        m_root.MakeFile("MapData/DARC/SIMID.bin", items);
        // The market table is a count of 2, then each name after its length byte; the save file
        // begins with the same count, 2.
        m_root.MakeFile("MapData/DARC/SIMTable01.bin", Bytes({2, 5}) + "KOSPI" + Bytes({6}) + "KOSDAQ");
    }
    // The key packs the code above the suffix byte: 593 is 0x251, and shifted by 8 and joined with
    // 'A' (0x41) it gives 0x25141.
    void OpenSample() {
        // Code 1 suffix 0, code 593 suffix 'A' (0x25141), a nameless item, code 1024.
        WriteTables(Le32(4) + Item(0x100, "가나") + Item(0x25141, "삼성") + Item(0x30000, "") +
                    Item(0x40000, "끝"));
        S().openFile(Folder());
    }
    int Feed(const Packet& p) { return S().setData(p.data(), static_cast<int>(p.size())); }
    // A 22-byte quotation: service 0x1A, record 0x10, the code high byte first, the suffix, the
    // market-closed value, then price 0x4C35, direction 2, change 0x0010, a three-byte volume and
    // two-byte high, low, ask and bid, all big-endian.
    static Packet Quote(int code, int suffix, int closed) {
        return {0x1A,
                0x10,
                static_cast<unsigned char>(code >> 8),
                static_cast<unsigned char>(code),
                static_cast<unsigned char>(suffix),
                static_cast<unsigned char>(closed),
                0x4C,
                0x35,
                0x02,
                0x00,
                0x10,
                0x01,
                0x02,
                0x03,
                0x4C,
                0x40,
                0x4C,
                0x30,
                0x4C,
                0x36,
                0x4C,
                0x34};
    }
    // A 22-byte market record for one index: a three-byte value, a two-byte change, two three-byte
    // and two two-byte fields, a byte 0xEE that none of the checked fields shows, then a
    // three-byte validity of 1.
    static Packet Market(int index) {
        return {0x1A, 0x50, static_cast<unsigned char>(index),
                0x03, 0x0D, 0x40,
                0x80, 0x64, 1,
                2,    3,    4,
                5,    6,    0x07,
                0x08, 0x09, 0x0A,
                0xEE, 0x00, 0x00,
                0x01};
    }
};

TEST_F(StockTest, QuotationFillsTheItemOfItsKey) {
    OpenSample();
    unsigned long count = 0;
    // getCount answers the number of items loaded, four here, the nameless item included.
    EXPECT_EQ(S().getCount(count), 4);
    EXPECT_EQ(Feed(Quote(593, 'A', 0x80)), 1);
    SIM item;
    ASSERT_EQ(S().getStockDataByCode(item, 593, 'A'), 1);
    EXPECT_EQ(item.key, 0x25141u);
    // Each multi-byte value arrives high byte first and is read back as a number: bytes 4C 35 give
    // 0x4C35.
    EXPECT_EQ(item.price, 0x4C35);
    EXPECT_EQ(item.direction, 2);
    EXPECT_EQ(item.change, 0x0010);
    EXPECT_EQ(item.volume, 0x010203u);
    EXPECT_EQ(item.high, 0x4C40);
    EXPECT_EQ(item.low, 0x4C30);
    EXPECT_EQ(item.ask, 0x4C36);
    EXPECT_EQ(item.bid, 0x4C34);
    int closed = 0;
    // The quotation's sixth byte, 0x80, is the market-closed value read back here as 128.
    ASSERT_EQ(S().isMarketFinished(closed), 1);
    EXPECT_EQ(closed, 128);
    closed = 255;
    EXPECT_EQ(S().isMarketFinished(closed), 0);
    // An item without a quotation answers 0.
    EXPECT_EQ(S().getStockDataByCode(item, 1, 0), 0);
}

TEST_F(StockTest, UnknownKeyChangesOnlyTheMarketClosedValue) {
    OpenSample();
    ASSERT_EQ(Feed(Quote(593, 'A', 0x80)), 1);
    // Code 594 is not in the table: refused, though its market-closed value is taken.
    EXPECT_EQ(Feed(Quote(594, 'A', 0x00)), 0);
    SIM item;
    item.volume = 5;
    // A failed lookup still writes the item: volume becomes 0xFFFFFFFF over the 5 put there, so a
    // caller must check the answer before reading the item.
    EXPECT_EQ(S().getStockDataByCode(item, 594, 'A'), 0);
    EXPECT_EQ(item.volume, 0xFFFFFFFFu);
    int closed = 0;
    // The refused quotation's closed byte 0x00 replaced the 0x80 of the accepted one.
    S().isMarketFinished(closed);
    EXPECT_EQ(closed, 0);
    // The refused packet left item 593 as the first quotation set it.
    ASSERT_EQ(S().getStockDataByCode(item, 593, 'A'), 1);
    EXPECT_EQ(item.price, 0x4C35);
}

TEST_F(StockTest, MarketStatusTimeAndGaps) {
    OpenSample();
    MARKET_STATUS m;
    EXPECT_EQ(S().getMarketDataByCode(m, 1), 0); // not received yet
    // Index 0xFF and index 2 are both refused: SIMTable01.bin names two markets, so only indices 0
    // and 1 are taken.
    EXPECT_EQ(Feed(Market(0xFF)), 0);
    EXPECT_EQ(Feed(Market(2)), 0); // two markets
    ASSERT_EQ(Feed(Market(1)), 1);
    ASSERT_EQ(S().getMarketDataByCode(m, 1), 1);
    EXPECT_EQ(m.value, 0x030D40u); // 2000.00
    EXPECT_EQ(m.change, 0x8064);
    EXPECT_EQ(m.field3, 0x010203u);
    EXPECT_EQ(m.field4, 0x040506u);
    EXPECT_EQ(m.field5, 0x0708);
    EXPECT_EQ(m.field6, 0x090A);
    EXPECT_EQ(m.validity, 0x000001u);
    EXPECT_EQ(m.index, 1);
    EXPECT_EQ(S().getMarketDataByCode(m, 2), 0);
    EXPECT_EQ(S().getMarketDataByCode(m, 255), 0);

    CTime t;
    EXPECT_EQ(S().GetLastUpdatedTime(t), 0);
    // A minute of 60 is refused and leaves no time behind, so GetLastUpdatedTime still answers 0.
    EXPECT_EQ(Feed(TimePacket(26, 0, 3, 14, 15, 60)), 0);
    EXPECT_EQ(S().GetLastUpdatedTime(t), 0);
    ASSERT_EQ(Feed(TimePacket(26, 0, 3, 14, 15, 9)), 1);
    ASSERT_EQ(S().GetLastUpdatedTime(t), 1);
    EXPECT_EQ(t.GetHour(), 15);
    EXPECT_EQ(t.GetMinute(), 9);

    ASSERT_EQ(Feed(Quote(593, 'A', 0)), 1);
    AdvanceMinutes(30);
    ASSERT_EQ(Feed(Quote(1, 0, 0)), 1);
    SIM item;
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 1);
    // Item 1's quote came 30 minutes after 593's and nothing was lost; 31 minutes later the market
    // packet first empties every item and market, then stores market 0, so item 1 goes as well.
    AdvanceMinutes(31);
    ASSERT_EQ(Feed(Market(0)), 1);
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 0);
    EXPECT_EQ(S().getStockDataByCode(item, 1, 0), 0);
    EXPECT_EQ(S().getMarketDataByCode(m, 1), 0);
    EXPECT_EQ(S().getMarketDataByCode(m, 0), 1); // written after the reset
}

TEST_F(StockTest, IterationStopsAtAnEmptyNameAndFitsTheBuffer) {
    OpenSample();
    // readyTravel starts the pass at the first item in table order.
    S().readyTravel();
    char name[32] = {};
    unsigned short code = 0;
    unsigned char suffix = 0;
    ASSERT_EQ(S().nextCode(name, sizeof name, code, suffix), 1);
    EXPECT_EQ(Cp949ToUtf8(name), "가나");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(suffix, 0);
    std::memset(name, 0, sizeof name);
    ASSERT_EQ(S().nextCode(name, 3, code, suffix), 1); // room for one two-byte character
    EXPECT_EQ(Cp949ToUtf8(name), "삼");
    EXPECT_EQ(code, 593);
    EXPECT_EQ(suffix, 'A');
    // The third item's name is empty, so the pass ends there although code 1024 follows it.
    EXPECT_EQ(S().nextCode(name, sizeof name, code, suffix), 0);
}

TEST_F(StockTest, ItemTablesThatCannotBeSearchedAreRefused) {
    const struct {
        const char* name;
        std::string items;
        unsigned long count;
    } cases[] = {
        {"ascending", Le32(2) + Item(1, "a") + Item(2, "b"), 2},
        {"equal keys", Le32(2) + Item(2, "a") + Item(2, "b"), 0},
        {"descending", Le32(2) + Item(3, "a") + Item(2, "b"), 0},
        {"count beyond the file", Le32(1000000) + Item(1, "a"), 0},
        {"name cut short", Le32(1) + Le32(1) + Bytes({9, 'a'}), 0},
    };
    for (const auto& c : cases) {
        WriteTables(c.items);
        S().openFile(Folder());
        // Only strictly ascending keys are kept; a refused table sets the count to 0 over the 99
        // put here.
        unsigned long count = 99;
        S().getCount(count);
        EXPECT_EQ(count, c.count) << c.name;
        SIM item;
        // Key 2 exists in the ascending table but has no quotation, so every case answers 0.
        EXPECT_EQ(S().getStockDataByCode(item, 0, 2), 0) << c.name;
        CStock::destruct();
    }
}

TEST_F(StockTest, SaveFileRoundTripAndItsChecks) {
    OpenSample();
    ASSERT_EQ(Feed(Quote(593, 'A', 0)), 1);
    ASSERT_EQ(Feed(Market(1)), 1);
    ASSERT_EQ(S().close(), 1);
    const std::string saved = m_root.Read("My Documents/Velko/SIMStore.bin");
    // Market count, two 23-byte market records, one 21-byte item record.
    ASSERT_EQ(saved.size(), 1u + 2 * 23 + 21);
    EXPECT_EQ(saved[0], 2);
    // Market 0 never arrived: its record is zeros apart from validity 0xFFFFFFFF.
    EXPECT_EQ(saved.substr(1, 23), Le32(0) + Bytes({0, 0}) + Le32(0) + Le32(0) + Bytes({0, 0, 0, 0}) +
                                       Le32(0xFFFFFFFF) + Bytes({0}));
    // Market 1 little-endian: value 0x030D40 as 40 0D 03 00, change 64 80, the three-byte fields
    // widened to four, validity 1, index 1 last.
    EXPECT_EQ(saved.substr(24, 23),
              Bytes({0x40, 0x0D, 0x03, 0, 0x64, 0x80, 3, 2, 1, 0, 6, 5, 4, 0, 8, 7, 0x0A, 9, 1, 0, 0, 0, 1}));
    // The one quoted item, key 0x25141 first, then price, direction, change, volume widened to
    // four bytes, high, low, ask and bid; the three unquoted items are not written.
    EXPECT_EQ(saved.substr(47), Bytes({0x41, 0x51, 0x02, 0,    0x35, 0x4C, 2,    0x10, 0,    3,   2,
                                       1,    0,    0x40, 0x4C, 0x30, 0x4C, 0x36, 0x4C, 0x34, 0x4C}));
    CStock::destruct();
    // Written 29 minutes ago: still taken back, and closing again saves it once more.
    SetAge("My Documents/Velko/SIMStore.bin", 29 * 60);
    OpenSample();
    SIM item;
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 1);
    MARKET_STATUS m;
    EXPECT_EQ(S().getMarketDataByCode(m, 1), 1);
    EXPECT_EQ(S().close(), 1);
    CStock::destruct();

    std::string other = saved;
    other[0] = 3; // another market count: ignored whole
    m_root.MakeFile("My Documents/Velko/SIMStore.bin", other);
    SetAge("My Documents/Velko/SIMStore.bin", 0);
    OpenSample();
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 0);
    EXPECT_EQ(S().getMarketDataByCode(m, 1), 0);
    CStock::destruct();

    m_root.MakeFile("My Documents/Velko/SIMStore.bin", saved);
    // Thirty minutes old: no longer taken back.
    SetAge("My Documents/Velko/SIMStore.bin", 30 * 60);
    OpenSample();
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 0);
}

TEST_F(StockTest, CloseReportsAFileThatCannotBeWritten) {
    OpenSample();
    // A folder where the save file belongs: the file cannot be written.
    m_root.MakeFile("My Documents/Velko/SIMStore.bin.new/x", "");
    // A folder at SIMStore.bin.new is enough to make close answer 0, and the store is unloaded all
    // the same.
    EXPECT_EQ(S().close(), 0);
    EXPECT_EQ(S().close(), 0); // not loaded any more
}

TEST_F(StockTest, TheReceiverLinkHandsEachServiceToItsStore) {
    OpenSample();
    CMarkup::instance()->openFile(Folder());
    CShortText::instance()->openFile(Folder());
    std::string bytes = Frame(Quote(593, 'A', 0x80)) + Frame(TimePacket(3, 0, 10, 3, 8, 5)) +
                        Frame(TimePacket(4, 2, 10, 3, 9, 1)) + std::string(120, '\xFF');
    CDARC* darc = CDARC::instance();
    ASSERT_EQ(darc->SetData(bytes.data(), static_cast<unsigned long>(bytes.size())), 1);
    // ParseData answers 3, one per frame, handing the quotation to the stock store, time service 3
    // to the markup store and time service 4 to the short texts.
    EXPECT_EQ(darc->ParseData(), 3);
    SIM item;
    EXPECT_EQ(S().getStockDataByCode(item, 593, 'A'), 1);
    CTime t;
    ASSERT_EQ(CMarkup::instance()->GetLastUpdatedTime(t, 0), 1);
    EXPECT_EQ(t.GetMinute(), 5);
    // Short-text kind 2 is read back at index 1; index 0, for kind 1, got no time.
    ASSERT_EQ(CShortText::instance()->GetLastUpdatedTime(t, 1, 0), 1);
    EXPECT_EQ(t.GetMinute(), 1);
    EXPECT_EQ(CShortText::instance()->GetLastUpdatedTime(t, 0, 0), 0);
}
