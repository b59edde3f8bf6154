// The name a file takes beside another of its name: "NAME(n).EXT", the first n free, within the
// length a file name may have, its kind kept.
#include "platform/files/NameBeside.h"

#include "platform/base/Text.h"
#include "platform/files/HostName.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

std::u16string U(const std::string& s) {
    return Utf8ToUtf16(s);
}

TEST(NameBeside, TakesTheFirstFreeNumberAndKeepsTheKind) {
    struct Case {
        const char* name;
        std::set<std::string> taken;
        const char* beside;
    } cases[] = {
        {"config.bin", {}, "config(2).bin"},
        {"config.bin", {"config(2).bin"}, "config(3).bin"},
        // Only the last dot starts the kind.
        {"가람-나루R.vkp", {}, "가람-나루R(2).vkp"},
        {"map.data.bin", {"map.data(2).bin", "map.data(3).bin"}, "map.data(4).bin"},
        // No kind: without a dot, or a dot only at the start.
        {"DestPosition", {}, "DestPosition(2)"},
        {".built-files", {}, ".built-files(2)"},
        {"position", {"position(2)", "position(4)"}, "position(3)"},
    };
    for (const Case& c : cases) {
        const std::u16string got = NameBeside(
            U(c.name), [&](const std::u16string& n) { return c.taken.count(Utf16ToUtf8(n)) != 0; });
        EXPECT_EQ(Utf16ToUtf8(got), c.beside) << c.name;
    }
}

TEST(NameBeside, CutsALongNameByWholeCharacters) {
    // 84 syllables of three bytes each and ".vkp": 256 bytes, one past the most a name may hold.
    std::string stem;
    for (int i = 0; i < 84; ++i) stem += "길";
    const auto none = [](const std::u16string&) { return false; };
    // "(2).vkp" takes 7 bytes: 248 are left for the stem, 82 whole syllables (246 bytes).
    std::string want;
    for (int i = 0; i < 82; ++i) want += "길";
    EXPECT_EQ(Utf16ToUtf8(NameBeside(U(stem + ".vkp"), none)), want + "(2).vkp");
    // A character outside the first plane (a surrogate pair, four bytes) goes whole: of 64 of them
    // (256 bytes) 63 (252) stay beside "(2)" (3) in 255 bytes; the cut takes one pair, not half.
    std::string wide;
    for (int i = 0; i < 64; ++i) wide += "\xF0\x9F\x9A\x97"; // U+1F697, a car
    const std::u16string got = NameBeside(U(wide), none);
    EXPECT_EQ(Utf16ToUtf8(got), wide.substr(0, 63 * 4) + "(2)");
    ASSERT_EQ(got.size(), 63u * 2 + 3);
    EXPECT_TRUE(got[got.size() - 4] >= 0xDC00 && got[got.size() - 4] <= 0xDFFF);
}

// A name in another encoding (code page 949, as a file copied from another system has it) is as
// long as its bytes on the disk, and is cut byte by byte: 126 syllables "가" (B0 A1) and ".vkp" are
// 256 bytes; beside "(2).vkp" 248 bytes of the stem stay, 124 whole syllables.
TEST(NameBeside, CutsANameOfAnotherEncodingByItsBytes) {
    std::string stem;
    for (int i = 0; i < 126; ++i) stem += "\xB0\xA1";
    const auto none = [](const std::u16string&) { return false; };
    EXPECT_EQ(NameToHost(NameBeside(NameFromHost(stem + ".vkp"), none)), stem.substr(0, 248) + "(2).vkp");
    // A short one is not cut, and keeps every byte.
    EXPECT_EQ(NameToHost(NameBeside(NameFromHost("\xB0\xA1\xB3\xAAR.vkp"), none)),
              "\xB0\xA1\xB3\xAAR(2).vkp");
    // Beside characters of UTF-8 outside the first plane (four bytes, a pair of units), a byte of
    // another encoding goes alone and a pair stays whole: 62 cars (248 bytes) and five bytes are
    // one byte too many beside "(2)"; 63 cars and two bytes are two too many.
    std::string cars;
    for (int i = 0; i < 62; ++i) cars += "\xF0\x9F\x9A\x97";
    EXPECT_EQ(NameToHost(NameBeside(NameFromHost(cars + "\xB0\xA1\xB3\xAA\xB0"), none)),
              cars + "\xB0\xA1\xB3\xAA(2)");
    cars += "\xF0\x9F\x9A\x97";
    EXPECT_EQ(NameToHost(NameBeside(NameFromHost(cars + "\xB0\xA1"), none)), cars + "(2)");
}

TEST(NameBeside, KeepsAStemItsKindMayHaveAndSaysWhenNoNameIsFree) {
    // A kind opened by its stem that takes at most 8 characters.
    const auto shortStem = [](const std::u16string& stem) { return stem.size() <= 8; };
    const auto none = [](const std::u16string&) { return false; };
    EXPECT_EQ(Utf16ToUtf8(NameBeside(U("출장노선.pos"), none, shortStem)), "출장노선(2).pos");
    EXPECT_EQ(Utf16ToUtf8(NameBeside(U("abcdefgh.pos"), none, shortStem)), "abcde(2).pos");
    // Every number taken, 2 to 999: none is free.
    EXPECT_EQ(NameBeside(U("config.bin"), [](const std::u16string&) { return true; }), std::u16string());
    // The last one free.
    EXPECT_EQ(Utf16ToUtf8(NameBeside(U("a.b"), [](const std::u16string& n) { return n != u"a(999).b"; })),
              "a(999).b");
}

// A name read back as one put beside another: every name the candidates make, for every number,
// is known as one; near misses (a number they never write, a stem or kind they never give) are not.
TEST(NameBeside, KnowsEveryNameItPutsBesideAnother) {
    const auto shortStem = [](const std::u16string& stem) { return stem.size() <= 8; };
    std::string longStem; // 84 syllables and ".vkp": cut for every number, more from "(10)" and "(100)" on
    for (int i = 0; i < 84; ++i) longStem += "길";
    struct Named {
        std::string name;
        std::function<bool(const std::u16string&)> usableStem;
    } const names[] = {
        {"config.bin", {}},   {"map.data.bin", {}}, {"DestPosition", {}},    {".built-files", {}},
        {"route(3).vkp", {}}, {"position(3)", {}},  {longStem + ".vkp", {}}, {"abcdefgh.pos", shortStem},
    };
    for (const Named& named : names) {
        const std::u16string name = U(named.name);
        for (int n = 2; n <= kNameBesideMaxNumber; ++n) {
            const std::u16string candidate = NameBesideCandidate(name, n, named.usableStem);
            ASSERT_FALSE(candidate.empty()) << named.name << " " << n;
            EXPECT_TRUE(IsNameBeside(candidate, name, named.usableStem)) << Utf16ToUtf8(candidate);
        }
    }

    std::string cutOnce; // the long stem as "(2).vkp" leaves it: 82 syllables
    for (int i = 0; i < 82; ++i) cutOnce += "길";
    struct Miss {
        std::string aside;
        std::string name;
        bool shortStems;
    } const misses[] = {
        {"config(1).bin", "config.bin", false},
        {"config(0).bin", "config.bin", false},
        {"config(02).bin", "config.bin", false},
        {"config(002).bin", "config.bin", false},
        {"config(1000).bin", "config.bin", false},
        {"config(99999999999).bin", "config.bin", false},
        {"config(-2).bin", "config.bin", false},
        {"config(+2).bin", "config.bin", false},
        {"config( 2).bin", "config.bin", false},
        {"config(2 ).bin", "config.bin", false},
        {"config().bin", "config.bin", false},
        {"config(2.bin", "config.bin", false},
        {"config2).bin", "config.bin", false},
        {"config2.bin", "config.bin", false},
        {"config (2).bin", "config.bin", false},
        {"config(2)(3).bin", "config.bin", false},
        {"(2).bin", "config.bin", false},
        {"other(2).bin", "config.bin", false},
        {"confi(2).bin", "config.bin", false},
        {"config(2).txt", "config.bin", false},
        {"config(2).BIN", "config.bin", false},
        {"config(2)", "config.bin", false},
        {"config(2).bin.bin", "config.bin", false},
        {"config.bin", "config.bin", false},
        {"", "config.bin", false},
        {"map(2).data.bin", "map.data.bin", false},
        {"DestPosition(2).pos", "DestPosition", false},
        {"DestPosition(1)", "DestPosition", false},
        {"", "DestPosition", false},
        {"(2).built-files", ".built-files", false},
        // A name that already ends in a number in parentheses gets another; its own is kept.
        {"route(4).vkp", "route(3).vkp", false},
        {"route(2).vkp", "route(3).vkp", false},
        {"route(3)(1).vkp", "route(3).vkp", false},
        {"position(4)", "position(3)", false},
        // Too long uncut, or cut further than the length asks.
        {longStem + "(2).vkp", longStem + ".vkp", false},
        {cutOnce.substr(0, cutOnce.size() - 3) + "(2).vkp", longStem + ".vkp", false},
        // The kind's stem rule: cut to 5 before "(2)", not left whole nor cut further.
        {"abcdefgh(2).pos", "abcdefgh.pos", true},
        {"abcd(2).pos", "abcdefgh.pos", true},
        {"abcde(1000).pos", "abcdefgh.pos", true},
    };
    for (const Miss& miss : misses) {
        if (miss.shortStems)
            EXPECT_FALSE(IsNameBeside(U(miss.aside), U(miss.name), shortStem)) << miss.aside;
        else
            EXPECT_FALSE(IsNameBeside(U(miss.aside), U(miss.name))) << miss.aside;
    }
    // The same near misses' neighbours that are made, by hand: the first and the last number.
    EXPECT_TRUE(IsNameBeside(U("config(2).bin"), U("config.bin")));
    EXPECT_TRUE(IsNameBeside(U("config(999).bin"), U("config.bin")));
    EXPECT_TRUE(IsNameBeside(U("route(3)(2).vkp"), U("route(3).vkp")));
    EXPECT_TRUE(IsNameBeside(U(cutOnce + "(2).vkp"), U(longStem + ".vkp")));
    EXPECT_TRUE(IsNameBeside(U("abcde(2).pos"), U("abcdefgh.pos"), shortStem));
}

} // namespace
