/*
 * Checks the small receiver helpers directly. It compares the DARC CRC with a bit-by-bit reference
 * and tests the store-age arithmetic on a simulated clock. It also covers the growth and editing
 * rules of CDARCString and the fixed-size CDARCArray's insert, search and traversal. The tests
 * share no state; the one that needs time installs a clock and removes it before it ends.
 */
#include "broadcast/DARCArray.h"
#include "broadcast/DARCString.h"
#include "broadcast/ReceiverUtil.h"
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bit-at-a-time CRC: every input bit, least significant first, is shifted into a
// most-significant-first CCITT register (which is what reversing each byte amounts to).
std::uint16_t SlowCrc(const std::vector<unsigned char>& bytes) {
    std::uint16_t crc = 0;
    for (unsigned char b : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            bool in = (b >> bit) & 1;
            bool top = (crc & 0x8000) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (in != top) crc ^= 0x1021;
        }
    }
    return crc;
}

// Mirrors the bit order of a byte, so bit 0 becomes bit 7.
unsigned char Reverse(unsigned char b) {
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= static_cast<unsigned char>(0x80 >> i);
    return r;
}

// Allocates an item and its name on the heap. After a successful insert the test no longer frees
// them; after a failed insert it frees both itself.
SIM* Item(std::uint32_t key, const char* name = "x") {
    SIM* s = new SIM;
    s->key = key;
    s->name = new char[std::strlen(name) + 1];
    std::strcpy(s->name, name);
    return s;
}

} // namespace

TEST(DarcCrc16, KnownValueAndSelfCheckingBlock) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(DarcCrc16(abc, 3), 0x971A);
    // A zero length or a null pointer gives a CRC of 0.
    EXPECT_EQ(DarcCrc16(abc, 0), 0);
    EXPECT_EQ(DarcCrc16(nullptr, 3), 0);

    std::vector<unsigned char> block;
    // 40 bytes of varied values (i * 37 + 5, wrapped to a byte) are used to compare DarcCrc16 with
    // SlowCrc.
    for (int i = 0; i < 40; ++i) block.push_back(static_cast<unsigned char>(i * 37 + 5));
    std::uint16_t crc = SlowCrc(block);
    EXPECT_EQ(DarcCrc16(block.data(), static_cast<int>(block.size())), crc);
    // The trailer carries the CRC with each byte bit-reversed: the whole block checks to 0.
    block.push_back(Reverse(static_cast<unsigned char>(crc >> 8)));
    block.push_back(Reverse(static_cast<unsigned char>(crc & 0xFF)));
    EXPECT_EQ(DarcCrc16(block.data(), static_cast<int>(block.size())), 0);
}

TEST(StoreAgeMinutes, WholeMinutesOfTheUnsignedAge) {
    // The clock counts milliseconds, and CurrentTimeValue gives whole seconds.
    SimulatedClock clock(1'800'000'000'000LL);
    InstallClock(&clock);
    std::uint32_t now = 1'800'000'000u;
    EXPECT_EQ(CurrentTimeValue(), now);
    // StoreAgeMinutes gives 1 while the age is under the limit: 29 min 59 s is under 30, but
    // exactly 30 minutes is not.
    EXPECT_EQ(StoreAgeMinutes(30, now - (29 * 60 + 59)), 1);
    EXPECT_EQ(StoreAgeMinutes(30, now - 30 * 60), 0);
    EXPECT_EQ(StoreAgeMinutes(30, now + 60), 0); // a stamp in the future is old
    EXPECT_EQ(TimeMinusSpan(now, 90), now - 90);
    InstallClock(nullptr);
}

TEST(CDARCString, GrowsInBlocksAndKeepsRoomForTheNul) {
    CDARCString s;
    EXPECT_EQ(s.Capacity(), 0);
    std::vector<unsigned char> big(500, 'A');
    s.Set(big.data(), 500); // would not fit a single 500-byte block with its NUL
    EXPECT_EQ(s.GetPosition(), 500);
    // Capacity grows in 500-byte blocks; 500 bytes plus the NUL need 501, so two blocks.
    EXPECT_EQ(s.Capacity(), 1000);
    EXPECT_EQ(s.Size(), 500);

    CDARCString t;
    std::vector<unsigned char> part(499, 'b');
    t.Append(part.data(), 499);
    // 499 bytes and the NUL fit in one block; the 500th byte needs a second.
    EXPECT_EQ(t.Capacity(), 500);
    const unsigned char one[] = {'c'};
    t.Append(one, 1); // 500 bytes and the NUL
    EXPECT_EQ(t.Capacity(), 1000);
    EXPECT_EQ(t.Size(), 500);
    EXPECT_EQ(t.Data()[499], 'c');
    EXPECT_EQ(t.Data()[500], 0);

    const unsigned char text[] = "hello";
    // A length of -1 takes the length from the terminating NUL, and the capacity shrinks back to
    // one block.
    t.Set(text, -1);
    EXPECT_EQ(t.GetPosition(), 5);
    EXPECT_EQ(t.Capacity(), 500);
    t.SetChar(0, 'H');
    t.SetChar(5, 'X'); // beyond the length: ignored
    char out[8] = {};
    // Get copies only the first three bytes.
    t.Get(out, 3);
    EXPECT_EQ(std::string(out), "Hel");
    EXPECT_EQ(t.Size(), 5);
    t.Empty();
    // Empty releases the buffer.
    EXPECT_EQ(t.Capacity(), 0);
    EXPECT_EQ(t.Size(), 0);
}

TEST(CDARCString, EraseEscRemovesControlBytesKeepingTheLength) {
    CDARCString s;
    const unsigned char bytes[] = {0x41, 0x0D, 0x0A, 0x42};
    s.Set(bytes, 4);
    s.EraseESC();
    // EraseESC removes 0x0D and 0x0A and shifts the rest left. GetPosition keeps 4, while Size
    // follows the new NUL.
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.Size(), 2);
    EXPECT_EQ(s.Data()[0], 0x41);
    EXPECT_EQ(s.Data()[1], 0x42);
    EXPECT_EQ(s.Data()[2], 0);
    // Korean CP949 bytes stay.
    const unsigned char korean[] = {0xB0, 0xA1, 0x1B, 0xB3, 0xAA};
    s.Set(korean, 5);
    s.EraseESC();
    // Only 0x1B goes; the bytes above 0x7F of the two Korean characters stay.
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Data()[2], 0xB3);
}

TEST(CDARCArray, SearchesOnlyInsertedItems) {
    CDARCArray a;
    EXPECT_EQ(a.search(5), nullptr); // nothing allocated
    ASSERT_TRUE(a.setSize(4));
    // setSize allocates empty slots, and search must skip them.
    EXPECT_EQ(a.search(5), nullptr); // slots allocated, none filled
    a.destroy();
    ASSERT_TRUE(a.setSize(4));
    ASSERT_TRUE(a.insert(Item(10)));
    ASSERT_TRUE(a.insert(Item(20)));
    ASSERT_TRUE(a.insert(Item(30, "third")));
    // Three of four slots filled: every inserted key is found, others are not.
    for (std::uint32_t k : {10u, 20u, 30u}) {
        SIM* s = a.search(k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->key, k);
    }
    EXPECT_STREQ(a.search(30)->name, "third");
    for (unsigned long k : {5ul, 15ul, 25ul, 35ul}) EXPECT_EQ(a.search(k), nullptr) << k;
    ASSERT_TRUE(a.insert(Item(40)));
    SIM* extra = Item(50);
    // A fifth insert into four slots fails and leaves ownership with the caller.
    EXPECT_FALSE(a.insert(extra)); // beyond the size
    delete[] extra->name;
    delete extra;
    EXPECT_EQ(a.search(40)->key, 40u);

    a.startTravel();
    std::vector<std::uint32_t> keys;
    while (SIM* s = a.next()) keys.push_back(s->key);
    // next walks the items in insertion order (here also ascending) and returns nullptr at the
    // end; startTravel rewinds it.
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{10, 20, 30, 40}));
    EXPECT_EQ(a.next(), nullptr);
    a.startTravel();
    EXPECT_EQ(a.next()->key, 10u);
}
