#include "platform/base/Text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>

TEST(Cp949, EncodesAndDecodesKorean) {
    const std::string expected("\xb0\xe6\xc0\xaf\xc1\xf6\xbc\xb3\xc1\xa4", 10);
    EXPECT_EQ(Utf16ToCp949(u"경유지설정"), expected);
    EXPECT_EQ(Cp949ToUtf16(expected), u"경유지설정");
}

TEST(Cp949, MixedAsciiAndKoreanRoundTrip) {
    std::u16string text = u"서울 Seoul 1번";
    EXPECT_EQ(Cp949ToUtf16(Utf16ToCp949(text)), text);
}

TEST(Cp949, BrokenBytesBecomeReplacementNotCrash) {
    // A lead byte followed by a byte that cannot trail it, then a valid syllable.
    std::string broken("\xb0\x20\xb0\xe6", 4);
    std::u16string decoded = Cp949ToUtf16(broken);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.back(), u'경');
    EXPECT_EQ(Utf16ToCp949(u"\u0e01"), "?"); // Thai has no CP949 form
}

TEST(Cp949, ASequenceRefusedAtTheVeryEndEndsTheText) {
    // Nine pairs of a valid ideograph (U+F9BB), then a pair in an unassigned row: the codec takes
    // that last pair whole and only then refuses it, leaving no byte to step over. The text must
    // end there with one replacement; reading on would run past the text.
    std::string text;
    for (int i = 0; i < 9; ++i) text += "\xe8\xe8";
    text += "\xa2\xe8";
    const std::u16string decoded = Cp949ToUtf16(text);
    EXPECT_EQ(decoded, std::u16string(9, u'\uF9BB') + u'\uFFFD');
}

TEST(Cp949, ARefusedPairInsideTheTextLosesNoFollowingCharacter) {
    // The codec takes the unassigned pair A2 E8 whole: one replacement, and the next character
    // is read as it stands.
    EXPECT_EQ(Cp949ToUtf16(std::string("\xa2\xe8"
                                       "A"
                                       "\xb0\xe6",
                                       5)),
              u"\uFFFDA경");
}

// The C library's codec, asked one sequence at a time: the conversion must give what it gives.
class Cp949Codec : public ::testing::Test {
protected:
    void SetUp() override {
        m_decode = iconv_open("UTF-16LE", "CP949");
        m_encode = iconv_open("CP949", "UTF-16LE");
        if (m_decode == kNone || m_encode == kNone) GTEST_SKIP() << "no CP949 codec in the C library";
    }
    void TearDown() override {
        if (m_decode != kNone) iconv_close(m_decode);
        if (m_encode != kNone) iconv_close(m_encode);
    }
    // Bytes the codec took and the units it wrote for in (a fresh state each time).
    std::size_t Codec(iconv_t cd, const std::string& in, std::string& out) const {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char buffer[16];
        char* op = buffer;
        std::size_t ol = sizeof buffer;
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
        out = ok ? std::string(buffer, sizeof buffer - ol) : std::string();
        return in.size() - il;
    }
    // Reads text one sequence at a time: one byte, else two; a refused sequence gives U+FFFD for
    // what the codec took of it (at least its first byte).
    std::u16string Decode(const std::string& text) const {
        std::u16string out;
        std::size_t i = 0;
        while (i < text.size()) {
            std::string got;
            std::size_t taken = 0;
            for (std::size_t len = 1; len <= 2 && i + len <= text.size() && got.empty(); ++len)
                taken = Codec(m_decode, text.substr(i, len), got);
            if (got.size() == 2) {
                out += static_cast<char16_t>(static_cast<unsigned char>(got[0]) |
                                             static_cast<unsigned char>(got[1]) << 8);
            } else {
                out += u'\uFFFD';
                taken = std::max<std::size_t>(taken, 1);
            }
            i += taken;
        }
        return out;
    }
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t m_decode = kNone;
    iconv_t m_encode = kNone;
};

TEST_F(Cp949Codec, EveryByteAndPairDecodesAsTheCodecDoes) {
    int differing = 0;
    for (int a = 0; a <= 0xFF; ++a) {
        const std::string one(1, static_cast<char>(a));
        if (Cp949ToUtf16(one) != Decode(one) && ++differing < 5) ADD_FAILURE() << "byte " << a;
        for (int b = 0; b <= 0xFF; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            if (Cp949ToUtf16(two) != Decode(two) && ++differing < 5)
                ADD_FAILURE() << "pair " << a << " " << b;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(Cp949Codec, MixedTextDecodesAsTheCodecDoes) {
    // Strings of bytes drawn mostly from lead and trail ranges, where sequences overlap.
    std::mt19937 random(949);
    const unsigned char picks[] = {0x00, 0x20, 0x41, 0x5A, 0x61, 0x7F, 0x80, 0x81, 0x9F, 0xA1,
                                   0xA2, 0xB0, 0xC8, 0xC9, 0xE6, 0xE8, 0xFD, 0xFE, 0xFF};
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            text += random() % 3 ? static_cast<char>(picks[random() % sizeof picks])
                                 : static_cast<char>(random());
        ASSERT_EQ(Cp949ToUtf16(text), Decode(text)) << "text of " << text.size() << " bytes, case " << n;
    }
}

TEST_F(Cp949Codec, EveryUnitEncodesAsTheCodecDoes) {
    int differing = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const std::u16string one(1, static_cast<char16_t>(u));
        std::string got;
        const std::string bytes{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        const std::size_t taken = Codec(m_encode, bytes, got);
        const std::string expected = taken == 2 && !got.empty() ? got : "?";
        if (Utf16ToCp949(one) != expected && ++differing < 5) ADD_FAILURE() << "unit " << u;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Utf16ToCp949(u"\U0001F600"), "??"); // each half of a pair outside the BMP
}

TEST(Utf8, RoundTripsAndSurrogates) {
    std::string utf8 = "경유지 \xF0\x9F\x98\x80"; // with a character outside the BMP
    std::u16string wide = Utf8ToUtf16(utf8);
    EXPECT_EQ(wide.size(), 6u);
    EXPECT_EQ(Utf16ToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
}

TEST(WindowsConversions, MultiByteToWideCharCountsAndFills) {
    const char* text = "\xb0\xe6\xc0\xaf"; // 경유
    EXPECT_EQ(MultiByteToWideChar(CP_KOREAN, 0, text, -1, nullptr, 0), 3);
    char16_t out[3];
    EXPECT_EQ(MultiByteToWideChar(CP_KOREAN, 0, text, -1, out, 3), 3);
    EXPECT_EQ(std::u16string(out), u"경유");
    EXPECT_EQ(MultiByteToWideChar(CP_KOREAN, 0, text, -1, out, 2), 0); // too small: nothing
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"경유", -1, narrow, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(narrow, text);
    EXPECT_TRUE(IsValidLocale(1042, LCID_SUPPORTED));
}
