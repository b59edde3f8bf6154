// The reception thread writes the content stores while the pages read them: a reader copies
// whole records (never half of one packet and half of another), and the news and short-text
// queues stay consistent while read, reset and written at once.
#include "broadcast/tests/ContentFixture.h"

#include <atomic>
#include <thread>

class ContentConcurrent : public ContentFixture {};

TEST_F(ContentConcurrent, ReadersCopyWholeRecords) {
    // The reader below looks up this stock file's entry by code 593 and the letter 'A'.
    m_root.MakeFile("MapData/DARC/SIMID.bin", Le32(1) + Le32(0x25141) + Bytes({1, 'A'}));
    m_root.MakeFile("MapData/DARC/SIMTable01.bin", Bytes({1, 1, 'K'}));
    // The same bytes serve as all three region tables written by the loop below, so each table
    // holds region 0x1010, which the reader asks for.
    std::string regions = Bytes({1, 0, 1, 0, 0x10, 0x10, 0x10, 0x10, 1, 'a'});
    for (const char* t : {"WIMID_Cur.bin", "WIMID_Short.bin", "WIMID_Week.bin"})
        m_root.MakeFile(std::string("MapData/DARC/") + t, regions);
    CStock::instance()->openFile(Folder());
    CWeather::instance()->openFile(Folder());
    // Without loaded tables, the weather lookup would fail every time and the consistency check
    // would never run, so the test would pass without testing anything.
    ASSERT_TRUE(CWeather::instance()->IsLoaded());
    // Two quotations whose price and volume belong together, and two current reports whose
    // temperature and precipitation belong together.
    auto quote = [](int v) {
        // The value v fills both the price and the volume bytes. A record copied half from one
        // packet and half from the next would show unequal low bytes.
        return Packet{0x1A,
                      0x10,
                      0x02,
                      0x51,
                      'A',
                      0,
                      static_cast<unsigned char>(v),
                      static_cast<unsigned char>(v),
                      0,
                      0,
                      0,
                      0,
                      static_cast<unsigned char>(v),
                      static_cast<unsigned char>(v),
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0};
    };
    // v fills the temperature byte and the precipitation byte, which the reader compares.
    auto current = [](int v) {
        return Packet{0x19,
                      0x10,
                      0x10,
                      0x10,
                      0,
                      0,
                      1,
                      0,
                      static_cast<unsigned char>(v),
                      0,
                      static_cast<unsigned char>(v),
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0};
    };
    std::atomic<bool> done{false};
    std::atomic<long> bad{0};
    std::thread reader([&] {
        while (!done.load()) {
            SIM item;
            // A lookup that finds nothing returns 0 and is not counted as bad.
            if (CStock::instance()->getStockDataByCode(item, 593, 'A') &&
                (item.price & 0xFF) != (item.volume & 0xFF))
                ++bad;
            WIM w;
            if (CWeather::instance()->getWeatherByRegionAndDay(0x1010, 0, w) &&
                w.current.temperature != static_cast<std::int16_t>(w.current.precipitationA))
                ++bad;
            // The report is not checked. The call only makes sure the group report is read while
            // records are being written.
            CString report;
            CWeather::instance()->getLocalInfo(0, 0, &report);
        }
    });
    // Rounds alternate between 0x11 and 0x22, so any two consecutive packets differ in every byte
    // that matters.
    for (int round = 0; round < 3000; ++round) {
        const int v = round % 2 ? 0x11 : 0x22;
        Packet q = quote(v), c = current(v);
        CStock::instance()->setData(q.data(), static_cast<int>(q.size()));
        CWeather::instance()->setData(c.data(), static_cast<int>(c.size()));
    }
    // All 3000 writes are done before the flag is set, and the join comes before bad is read.
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(ContentConcurrent, QueuesReadResetAndWrittenAtOnce) {
    CMarkup::instance()->openFile(Folder());
    CShortText::instance()->openFile(Folder());
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char text[10240];
        unsigned short number = 0;
        unsigned char serial = 0, unread = 0;
        int u = 0, kind = 0, n = 0;
        while (!done.load()) {
            // The empty loops drain each queue until nothing is left.
            while (CMarkup::instance()->GetSentence(0, 1, text, number, serial, unread)) {
            }
            CMarkup::instance()->IsDocAvailable(1, 0, 1);
            while (CShortText::instance()->getSentence(text, u, kind)) {
            }
            // Every 50th pass resets both stores, so resets interleave with the writer's packets.
            if (++n % 50 == 0) {
                CMarkup::instance()->externalReset();
                CShortText::instance()->externalReset();
            }
        }
    });
    for (int round = 0; round < 300; ++round) {
        // This is service 3 with low byte 0 (so p[0] is 0x23 and p[1] is 0x10), dated the 3rd of
        // month 10 at 08:05. The short-text one below uses service 4 and low byte 1.
        Packet t = TimePacket(3, 0, 10, 3, 8, 5);
        CMarkup::instance()->setData(t.data(), 22);
        Packet s = TimePacket(4, 1, 10, 3, 8, 5);
        CShortText::instance()->setData(s.data(), 22);
        // A kind-1 head of document round with one record; a short text of kind 1.
        Packet head{
            0x01, 0, static_cast<unsigned char>(round), 'n', static_cast<unsigned char>('0' + round % 10),
            0x11, 0};
        // The last field is the head length, 7. Together with the 9 leading bytes, the block holds
        // 16 bytes.
        Packet block{0, static_cast<unsigned char>(round),      0, 1, 0x10, 0, 0,
                     0, static_cast<unsigned char>(head.size())};
        block.insert(block.end(), head.begin(), head.end());
        // Seal pads the 16 bytes to 38 so that the size plus 2 is both a multiple of 20 and at
        // least 40, then adds the 2-byte trailer. Cut turns the resulting 40 bytes into 0x43
        // (first) and 0xC3 (last), with no middle packet.
        for (const Packet& p : Cut(Seal(block), 3, 0x11)) CMarkup::instance()->setData(p.data(), 22);
        Packet text{'t', static_cast<unsigned char>('a' + round % 26)};
        Packet sb{0, 0, 0, 0, 1, static_cast<unsigned char>(text.size())};
        sb.insert(sb.end(), text.begin(), text.end());
        sb.push_back(0);
        // The 9 short-text bytes are sealed to 40 the same way and cut into 0x44 and 0xC4.
        for (const Packet& p : Cut(Seal(sb), 4, 0x11)) CShortText::instance()->setData(p.data(), 22);
    }
    done = true;
    reader.join();
    // 300 documents were sent, and the check expects at most 100 heads left after the concurrent
    // reads and resets.
    EXPECT_LE(CMarkup::instance()->Queue(CMarkup::kHeads).GetNum(), 100);
    EXPECT_LE(CShortText::instance()->Queue().GetNum(), 100);
}
