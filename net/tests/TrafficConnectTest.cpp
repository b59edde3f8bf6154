/*
 * Drives CTrafficConnect against the loopback OneShotServer in three tests. The first runs a full
 * exchange with conversion, save and reopen. The second checks refusals and broken replies that
 * must leave previously opened items alone. The third measures the reply timeout on a simulated
 * process clock. Each server scripts the exact reply bytes, and Count builds their four-byte
 * big-endian header.
 */
#include "net/TrafficConnect.h"

#include "platform/base/Clock.h"
#include "platform/files/tests/TempRoot.h"
#include "net/tests/OneShotServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace {

// Builds the four-byte count most significant byte first: 3 gives 00 00 00 03.
std::string Count(std::uint32_t n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
}

} // namespace

TEST(TrafficConnect, ThreeRecordsAreReceivedConvertedAndSaved) {
    TempRoot root;
    // Three records. The first checks the byte reversal, and the second has id 7 for the reread
    // check. The third puts 0xFF in the id's top byte, which lands at item offset 3.
    OneShotServer server(Count(3) + std::string("\x01\x02\x03\x04\x50", 5) +
                         std::string("\x00\x00\x00\x07\x0A", 5) + std::string("\xFF\x00\x00\x01\x00", 5));
    CTrafficConnect c;
    std::uint8_t first[32], second[32];
    // Distinct patterns in the two fields show which field lands at which offset.
    for (int i = 0; i < 32; ++i) {
        first[i] = static_cast<std::uint8_t>('a' + i % 26);
        second[i] = static_cast<std::uint8_t>(i + 1);
    }
    c.SetRequest(first, second);
    c.SetServer("127.0.0.1", server.Port());
    ASSERT_EQ(c.Request(), CTrafficConnect::kReceived);
    const std::string request = server.Request();
    ASSERT_EQ(request.size(), 100u);
    // Bytes 0-3 and 36-67 are not set by SetRequest and must stay zero.
    EXPECT_EQ(request.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(request.substr(4, 32), std::string(reinterpret_cast<char*>(second), 32));
    EXPECT_EQ(request.substr(36, 32), std::string(32, '\0'));
    EXPECT_EQ(request.substr(68, 32), std::string(reinterpret_cast<char*>(first), 32));
    ASSERT_EQ(c.GetItemCount(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.GetItem(0)), 5),
              std::string("\x04\x03\x02\x01\x50", 5));
    EXPECT_EQ(c.GetItem(2)[3], 0xFF);
    // Index 3 equals the count and -1 lies below zero, so both fall outside the items.
    EXPECT_EQ(c.GetItem(3), nullptr);
    EXPECT_EQ(c.GetItem(-1), nullptr);
    ASSERT_TRUE(c.Save(u"\\My Documents\\Velko\\Traffic.bin"));
    const std::string file = root.Read("My Documents/Velko/Traffic.bin");
    // Three items of five bytes each. The file holds the converted items, not the raw records.
    ASSERT_EQ(file.size(), 15u);
    EXPECT_EQ(file.substr(0, 5), std::string("\x04\x03\x02\x01\x50", 5));
    CTrafficConnect reread;
    ASSERT_TRUE(reread.Open(u"\\My Documents\\Velko\\Traffic.bin"));
    EXPECT_EQ(reread.GetItemCount(), 3);
    // Item 1 came from 00 00 00 07, so its first byte after reversal is 7.
    EXPECT_EQ(reread.GetItem(1)[0], 7);
}

TEST(TrafficConnect, RefusalsAndBrokenRepliesLeaveTheItemsAlone) {
    TempRoot root;
    // Two items, the second with speed byte 0x22; every case must leave exactly these.
    root.MakeFile("old.bin", std::string("\x01\x00\x00\x00\x21\x02\x00\x00\x00\x22", 10));
    struct Case {
        const char* what;
        std::string reply;
        int result;
    } cases[] = {
        {"count 0", Count(0), CTrafficConnect::kNoData},
        {"not subscribed", Count(0xFFFFFFFFu), CTrafficConnect::kNotSubscribed},
        {"not paid", Count(0xFFFFFFFEu), CTrafficConnect::kNotPaid},
        {"ten announced, seven sent", Count(10) + std::string(35, '\x01'), CTrafficConnect::kFailed},
        {"half a record", Count(1) + std::string(2, '\x01'), CTrafficConnect::kFailed},
        {"a count cut short", std::string("\x00\x00", 2), CTrafficConnect::kFailed},
        {"nothing", std::string(), CTrafficConnect::kFailed},
        {"more than a million", Count(0x40000000u) + std::string(50, '\x01'), CTrafficConnect::kFailed},
    };
    // Each case uses a fresh server and connection, so only the reply differs. The broken replies
    // end because the server closes after sending. Ten announced with 35 bytes sent is seven
    // records. 0x40000000 exceeds kMaxRecords, so nothing after the count is read.
    for (const Case& k : cases) {
        OneShotServer server(k.reply);
        CTrafficConnect c;
        ASSERT_TRUE(c.Open(u"old.bin"));
        c.SetServer("127.0.0.1", server.Port());
        EXPECT_EQ(c.Request(), k.result) << k.what;
        EXPECT_EQ(c.GetItemCount(), 2) << k.what;
        EXPECT_EQ(c.GetItem(1)[4], 0x22) << k.what;
    }
    CTrafficConnect none;
    EXPECT_EQ(none.Request(), CTrafficConnect::kNoServer);
    // Nothing has been opened or received, so Save refuses and creates no file.
    EXPECT_FALSE(none.Save(u"empty.bin"));
    EXPECT_FALSE(root.Exists("empty.bin"));
    none.SetServer("127.0.0.1", 1); // nothing listens on port 1
    // A refused connection gives kFailed, not kNoServer, because a server was set.
    EXPECT_EQ(none.Request(), CTrafficConnect::kFailed);
    none.ClearServer();
    EXPECT_EQ(none.Request(), CTrafficConnect::kNoServer);
}

TEST(TrafficConnect, ASilentServerTimesOutOnTheProcessClock) {
    // The reply may take 30 s unless another time is set (0 keeps it).
    const std::pair<std::uint32_t, std::uint64_t> cases[] = {{0, 30000}, {5000, 5000}};
    // With 0 the default 30000 ms stays; with 5000 the deadline is 5000 ms after the request
    // starts.
    for (auto [set, limit] : cases) {
        SCOPED_TRACE(set);
        // The clock is not hosted, so Advance from this thread moves time at once for the waiting
        // request.
        SimulatedClock clock;
        InstallClock(&clock);
        // The stalling server keeps the connection open, so only the deadline can end the receive.
        OneShotServer server(Count(3), true); // announces three records, sends none
        CTrafficConnect c;
        c.SetServer("127.0.0.1", server.Port());
        c.SetReplyTimeout(set);
        auto result = std::async(std::launch::async, [&] { return c.Request(); });
        // The deadline is taken before the request is sent, so once the server has it the clock
        // can be advanced safely.
        server.Request();
        // 300 ms of real time pass without a result, so real time alone does not reach the
        // deadline.
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        // One second short of the deadline the receive still waits. The next second reaches it
        // exactly, since the check is tick >= deadline starting from tick 0.
        clock.Advance(limit - 1000);
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        clock.Advance(1000);
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), CTrafficConnect::kFailed);
        // A fresh connection had no items, and the failure adds none.
        EXPECT_EQ(c.GetItemCount(), 0);
        // Restores the system clock before the local SimulatedClock goes out of scope.
        InstallClock(nullptr);
    }
}
