// A host file name and the API's name for it: whatever the bytes, the name goes back to the same
// bytes; well-formed UTF-8 reads as its characters, any other byte as one unit of its own.
#include "platform/files/HostName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostName, ReadsUtf8AsCharactersAndEveryOtherByteAsItsOwnUnit) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string name;
    } cases[] = {
        {"plain letters", "route.vkp", u"route.vkp"},
        {"Hangul in UTF-8", "\xEA\xB0\x80\xEB\x82\x98R.vkp", u"\uAC00\uB098R.vkp"},
        // 가나 in code page 949: B0A1 B3AA, none of them a UTF-8 lead byte with its followers.
        {"Hangul in code page 949", "\xB0\xA1\xB3\xAAR.vkp", u"\xDCB0\xDCA1\xDCB3\xDCAAR.vkp"},
        {"a pair of code page 949 that is also UTF-8", "\xC2\xA1", u"\u00A1"},
        {"an overlong slash is no slash",
         "a\xC0\xAF"
         "b",
         u"a\xDCC0\xDCAF"
         u"b"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"a sequence cut at the end", "a\xEA\xB0", u"a\xDCEA\xDCB0"},
        {"a lead byte before a plain letter", "\xEAx", u"\xDCEAx"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"outside the first plane", "\xF0\x9F\x9A\x97", u"\xD83D\xDE97"},
        {"the last character", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"a stray byte beside a character", "\x80\xF0\x90\x82\x80", u"\xDC80\xD800\xDC80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameFromHost(c.bytes), c.name);
        EXPECT_EQ(NameToHost(c.name), c.bytes);
    }
}

// Every run of bytes comes back as itself, and its plain letters (the bytes below 0x80: the
// separators among them) stand for themselves, never one more or fewer: all runs of one and two
// bytes, and all runs of four over the bytes where UTF-8's rules change.
TEST(HostName, EveryRunOfBytesComesBackAsItself) {
    const auto check = [](const std::string& bytes) {
        const std::u16string name = NameFromHost(bytes);
        std::size_t plainBytes = 0, plainUnits = 0;
        for (unsigned char b : bytes) plainBytes += b < 0x80;
        for (char16_t u : name) plainUnits += u < 0x80;
        return NameToHost(name) == bytes && plainBytes == plainUnits;
    };
    int wrong = 0;
    for (int a = 0; a < 256; ++a) {
        wrong += !check(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) wrong += !check({static_cast<char>(a), static_cast<char>(b)});
    }
    const std::vector<unsigned char> edges = {0x00, 0x2F, 0x5C, 0x7F, 0x80, 0x8F, 0x90,
                                              0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                              0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (unsigned char a : edges)
        for (unsigned char b : edges)
            for (unsigned char c : edges)
                for (unsigned char d : edges)
                    wrong += !check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                     static_cast<char>(d)});
    EXPECT_EQ(wrong, 0);
}

TEST(HostName, AUnitThatStandsForNothingIsWrittenAsTheReplacementCharacter) {
    EXPECT_EQ(NameToHost(u"a\xD800"
                         u"b"),
              "a\xEF\xBF\xBD"
              "b"); // a lone high surrogate
    EXPECT_EQ(NameToHost(u"a\xDC7F"
                         u"b"),
              "a\xEF\xBF\xBD"
              "b"); // a low one below the bytes' range
    EXPECT_EQ(NameToHost(u"a\xDD00"
                         u"b"),
              "a\xEF\xBF\xBD"
              "b"); // and above it
}

} // namespace
