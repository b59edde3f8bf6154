// The name a file takes beside another of its name: "NAME(n).EXT", the first n free, within the
// length a file name may have, its kind kept.
#include "platform/files/NameBeside.h"

#include "platform/base/Text.h"

#include <gtest/gtest.h>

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

} // namespace
