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
         {"$VELKO_FONT (", "no font with Hangul", lookedFor, install}},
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
        {"VELKO_FONT names no font: fontconfig's is taken",
         {gothic},
         "TEXT",
         "NanumGothic.ttf",
         "NanumGothic.ttf",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Installed(c.fonts) ||
            (!c.velkoFont.empty() && c.velkoFont != "TEXT" && !fs::exists(c.velkoFont))) {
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
    }
}

} // namespace
