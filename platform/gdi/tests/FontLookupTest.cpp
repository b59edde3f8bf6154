// The Korean font is found as the desktop finds its fonts (fontconfig), or where $VELKO_FONT names
// it; a font without Hangul is never taken, and when none is found the lookup says what it looked
// for and how to install one. Each case runs on a fontconfig configuration of its own that sees
// only the fonts the case puts in its folder (links to the system's fonts; a case whose fonts are
// not installed is skipped).
#include "platform/gdi/FontLookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kNanum = "/usr/share/fonts/truetype/nanum";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

class FontLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velko_fontlookup_" + std::to_string(::getpid()));
        Keep("FONTCONFIG_FILE");
        Keep("VELKO_FONT");
        Keep("VELKO_FONT_BOLD");
    }
    void TearDown() override {
        for (const auto& [name, value] : m_kept) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(m_dir);
    }
    void Keep(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        m_kept.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }

    // A fontconfig configuration that sees only the given font files (linked into its folder).
    void Fonts(const std::vector<fs::path>& files) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "fonts");
        for (const fs::path& f : files) fs::create_symlink(f, m_dir / "fonts" / f.filename());
        std::ofstream(m_dir / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
            << "<fontconfig><dir>" << (m_dir / "fonts").string() << "</dir><cachedir>"
            << (m_dir / "cache").string() << "</cachedir></fontconfig>\n";
        ::setenv("FONTCONFIG_FILE", (m_dir / "fonts.conf").c_str(), 1);
    }
    fs::path In(const char* name) const { return m_dir / "fonts" / name; }

    fs::path m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_kept;
};

bool Installed(const std::vector<fs::path>& files) {
    for (const fs::path& f : files)
        if (!fs::exists(f)) return false;
    return true;
}

TEST_F(FontLookupTest, FindsAFontWithHangulOrSaysWhatItLookedFor) {
    const fs::path gothic = kNanum / "NanumGothic.ttf", gothicBold = kNanum / "NanumGothicBold.ttf",
                   myeongjo = kNanum / "NanumMyeongjo.ttf", dejavu = kDejaVu / "DejaVuSans.ttf";
    struct Case {
        const char* name;
        std::vector<fs::path> fonts; // what fontconfig sees
        std::string velkoFont;       // $VELKO_FONT ("" unset; "TEXT": a text file)
        std::string regular, bold;   // expected files (names in the case's folder, or a full path)
        std::vector<std::string> said;
        std::string velkoFontBold = {};        // $VELKO_FONT_BOLD, as velkoFont
        std::vector<std::string> noticed = {}; // words of the notice that a named font is not used
    };
    const std::string lookedFor = "fontconfig's fonts for the language ko";
    const std::string install = "apt-get install fonts-nanum";
    const Case cases[] = {
        {"no fonts at all", {}, "", "", "", {lookedFor, install, "VELKO_FONT=FILE", "empty boxes"}},
        {"a Latin font only", {dejavu}, "", "", "", {lookedFor, install}},
        {"VELKO_FONT names no font",
         {},
         "TEXT",
         "",
         "",
         {"$VELKO_FONT (", "is not a font", lookedFor, install}},
        {"NanumGothic with its bold among others",
         {dejavu, myeongjo, gothic, gothicBold},
         "",
         "NanumGothic.ttf",
         "NanumGothicBold.ttf",
         {}},
        {"NanumGothic without a bold face", {gothic}, "", "NanumGothic.ttf", "NanumGothic.ttf", {}},
        {"another Korean font when NanumGothic is missing",
         {dejavu, myeongjo},
         "",
         "NanumMyeongjo.ttf",
         "NanumMyeongjo.ttf",
         {}},
        {"VELKO_FONT before fontconfig",
         {gothic, gothicBold},
         myeongjo.string(),
         myeongjo.string(),
         myeongjo.string(),
         {}},
        {"VELKO_FONT names no font: fontconfig's is taken, and that is said",
         {gothic},
         "TEXT",
         "NanumGothic.ttf",
         "NanumGothic.ttf",
         {},
         "",
         {"$VELKO_FONT (", "is not a font: it is not used; Korean text is drawn with ", "NanumGothic.ttf"}},
        {"VELKO_FONT names a font without Hangul: fontconfig's is taken, and that is said",
         {gothic},
         dejavu.string(),
         "NanumGothic.ttf",
         "NanumGothic.ttf",
         {},
         "",
         {"$VELKO_FONT (" + dejavu.string() +
              ") is no font with Hangul: it is not used; Korean text is drawn with ",
          "NanumGothic.ttf"}},
        {"VELKO_FONT names a file that is not there: fontconfig's is taken, and that is said",
         {gothic},
         "/nonexistent/font.ttf",
         "NanumGothic.ttf",
         "NanumGothic.ttf",
         {},
         "",
         {"$VELKO_FONT (/nonexistent/font.ttf) cannot be read: No such file or directory: it is not used",
          "NanumGothic.ttf"}},
        {"VELKO_FONT_BOLD names no font: bold text takes VELKO_FONT, and that is said",
         {gothic},
         myeongjo.string(),
         myeongjo.string(),
         myeongjo.string(),
         {},
         "TEXT",
         {"$VELKO_FONT_BOLD (",
          "is not a font: bold text is drawn with $VELKO_FONT (" + myeongjo.string() + ")"}},
        {"VELKO_FONT_BOLD without VELKO_FONT is not used, and that is said",
         {gothic},
         "",
         "NanumGothic.ttf",
         "NanumGothic.ttf",
         {},
         myeongjo.string(),
         {"$VELKO_FONT_BOLD (" + myeongjo.string() + ") is not used without $VELKO_FONT", "NanumGothic.ttf"}},
        {"VELKO_FONT and VELKO_FONT_BOLD both fonts: nothing said",
         {},
         myeongjo.string(),
         myeongjo.string(),
         gothicBold.string(),
         {},
         gothicBold.string(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A named font the case needs installed ("/nonexistent/..." is meant to be missing).
        const auto installed = [](const std::string& f) {
            return f.empty() || f == "TEXT" || f.rfind("/nonexistent/", 0) == 0 || fs::exists(f);
        };
        if (!Installed(c.fonts) || !installed(c.velkoFont) || !installed(c.velkoFontBold)) {
            std::printf("skipped (its fonts are not installed): %s\n", c.name);
            continue;
        }
        Fonts(c.fonts);
        ::unsetenv("VELKO_FONT");
        ::unsetenv("VELKO_FONT_BOLD");
        std::string text = (m_dir / "notes.txt").string();
        std::ofstream(text) << "not a font\n";
        if (!c.velkoFont.empty())
            ::setenv("VELKO_FONT", c.velkoFont == "TEXT" ? text.c_str() : c.velkoFont.c_str(), 1);
        if (!c.velkoFontBold.empty())
            ::setenv("VELKO_FONT_BOLD", c.velkoFontBold == "TEXT" ? text.c_str() : c.velkoFontBold.c_str(),
                     1);
        const gdi::KoreanFontFiles found = gdi::FindKoreanFonts();
        auto expected = [&](const std::string& name) {
            return name.empty() || name[0] == '/' ? name : In(name.c_str()).string();
        };
        EXPECT_EQ(found.regular, expected(c.regular));
        EXPECT_EQ(found.bold, expected(c.bold));
        EXPECT_EQ(found.missing.empty(), c.said.empty()) << found.missing;
        for (const std::string& words : c.said)
            EXPECT_NE(found.missing.find(words), std::string::npos) << words;
        if (c.velkoFont == "TEXT" && !c.said.empty()) {
            EXPECT_NE(found.missing.find(text), std::string::npos);
        }
        EXPECT_EQ(found.notice.empty(), c.noticed.empty()) << found.notice;
        for (const std::string& words : c.noticed)
            EXPECT_NE(found.notice.find(words), std::string::npos) << words << " in: " << found.notice;
        if ((c.velkoFont == "TEXT" || c.velkoFontBold == "TEXT") && !c.noticed.empty()) {
            EXPECT_NE(found.notice.find("(" + text + ")"), std::string::npos) << found.notice;
        }
    }
}

// A fresh process takes the NanumGothic files an earlier lookup found while they are there as they
// were and fontconfig's environment is the same; anything else is looked up again, and only
// NanumGothic, the first choice, is remembered.
TEST_F(FontLookupTest, TakesTheRememberedFilesWhileTheyAreThere) {
    const fs::path gothic = kNanum / "NanumGothic.ttf", gothicBold = kNanum / "NanumGothicBold.ttf",
                   myeongjo = kNanum / "NanumMyeongjo.ttf";
    if (!Installed({gothic, gothicBold, myeongjo})) {
        std::printf("skipped: the Nanum fonts are not installed\n");
        return;
    }
    ::unsetenv("VELKO_FONT");
    ::unsetenv("VELKO_FONT_BOLD");
    Keep("XDG_DATA_HOME");
    const fs::path cacheDir = fs::temp_directory_path() / ("velko_fontcache_" + std::to_string(::getpid()));
    fs::remove_all(cacheDir);
    const std::string cache = (cacheDir / "velko" / "font").string();
    // fontconfig's configuration at the same path, now seeing no font at all.
    const auto noFonts = [&] {
        std::ofstream(m_dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                            << (m_dir / "cache").string() << "</cachedir></fontconfig>\n";
        ASSERT_TRUE(gdi::FindKoreanFonts().regular.empty());
    };

    Fonts({gothic, gothicBold});
    gdi::KoreanFontFiles found = gdi::RememberedKoreanFonts(cache);
    EXPECT_EQ(found.regular, In("NanumGothic.ttf").string());
    EXPECT_EQ(found.bold, In("NanumGothicBold.ttf").string());
    EXPECT_TRUE(fs::is_regular_file(cache)) << "NanumGothic found is not remembered";
    noFonts();
    found = gdi::RememberedKoreanFonts(cache);
    EXPECT_EQ(found.regular, In("NanumGothic.ttf").string()) << "the remembered file is not taken";
    EXPECT_EQ(found.bold, In("NanumGothicBold.ttf").string());
    EXPECT_TRUE(found.missing.empty());

    // Another environment that steers fontconfig: looked up (and none found).
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).regular, "") << "taken under another environment";
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).regular, In("NanumGothic.ttf").string());

    // $VELKO_FONT names its font itself.
    ::setenv("VELKO_FONT", myeongjo.c_str(), 1);
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).regular, myeongjo.string());
    ::unsetenv("VELKO_FONT");

    // A remembered file put in the place of another (the bold face now leads to another font), and
    // one that is gone: looked up again.
    fs::remove(In("NanumGothicBold.ttf"));
    fs::create_symlink(myeongjo, In("NanumGothicBold.ttf"));
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).regular, "") << "a file changed since is taken";
    Fonts({gothic, gothicBold});
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).bold, In("NanumGothicBold.ttf").string());
    noFonts();
    fs::remove(In("NanumGothic.ttf"));
    found = gdi::RememberedKoreanFonts(cache);
    EXPECT_EQ(found.regular, "") << "a file gone is taken";
    EXPECT_FALSE(found.missing.empty());

    // Another Korean font is not remembered: a NanumGothic installed later is found at once.
    fs::remove_all(cacheDir);
    Fonts({myeongjo});
    EXPECT_EQ(gdi::RememberedKoreanFonts(cache).regular, In("NanumMyeongjo.ttf").string());
    EXPECT_FALSE(fs::exists(cache)) << "a font other than NanumGothic is remembered";
    fs::remove_all(cacheDir);
}

} // namespace
