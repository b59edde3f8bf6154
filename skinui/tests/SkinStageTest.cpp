// The sample device's skin stage: its manifests, the styles as the image class reads them, the
// archive it packs and its click.
#include "SkinTestSupport.h"

#include "platform/gdi/DrawLog.h"
#include "platform/sound/Sound.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/SkinStage.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

std::unique_ptr<NaviBitmap> Drawn(const char* name, int w, int h, const char* style, const char16_t* caption,
                                  COLORREF fill, COLORREF ink) {
    mkdev::SkinImageSpec spec;
    spec.name = name;
    spec.width = w;
    spec.height = h;
    spec.style = style;
    spec.caption = caption;
    spec.fill = fill;
    spec.ink = ink;
    const std::vector<std::uint8_t> png = mkdev::DrawSkinImage(spec);
    auto image = std::make_unique<NaviBitmap>();
    EXPECT_TRUE(image->LoadFromMemory(png.data(), png.size())) << name;
    return image;
}

COLORREF At(const NaviBitmap& image, int x, int yFromTop) {
    return NaviBitmap::RGBQUADtoRGB(image.GetPixelColor(x, image.GetHeight() - 1 - yFromTop));
}

} // namespace

TEST(SkinStage, ClickIsFortyMillisecondsOfMonoSixteenBitAt22050) {
    const std::vector<std::uint8_t> wav = mkdev::ClickWav();
    // 22,050 x 0.040 = 882 samples of 2 bytes after a 44-byte header.
    ASSERT_EQ(wav.size(), 44u + 1764u);
    EXPECT_EQ(wav[4] | wav[5] << 8, 1800);
    WavFormat format;
    ASSERT_TRUE(ParseWav(wav.data(), wav.size(), &format));
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSecond, 22050);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.DurationMs(), 40u);
}

TEST(SkinStage, StylesComeOutInTheirDepthsWithTheKeyOutsideTheShape) {
    auto icon = Drawn("I", 16, 16, "pal8t", u"주", RGB(200, 60, 0), RGB(255, 255, 255));
    EXPECT_EQ(icon->GetBpp(), 8);
    EXPECT_EQ(icon->GetBkgndIndex(), 0);
    EXPECT_EQ(icon->GetPixelIndex(0, 15), 0); // top-left: the transparent entry
    EXPECT_EQ(At(*icon, 0, 0), RGB(31, 127, 255));

    auto body = Drawn("B", 20, 20, "body", u"IC", RGB(10, 90, 170), RGB(255, 255, 255));
    EXPECT_EQ(body->GetBpp(), 24);
    const COLORREF key = At(*body, 0, 0);
    EXPECT_EQ(At(*body, 19, 19), key);             // every corner is cut
    EXPECT_EQ(At(*body, 10, 1), RGB(10, 90, 170)); // the body's edge is kept
    int keyInside = 0;
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x) keyInside += At(*body, x, y) == key;
    EXPECT_EQ(keyInside, 0);

    auto zarn = Drawn("Z", 33, 33, "pal4", u"수신", RGB(30, 120, 60), RGB(255, 255, 255));
    EXPECT_EQ(zarn->GetBpp(), 4);
    auto side = Drawn("S", 4, 30, "pal1", u"-", RGB(30, 80, 140), RGB(0, 0, 0));
    EXPECT_EQ(side->GetBpp(), 1);

    auto strip = Drawn("Bg", 240, 4, "opaque", u"", RGB(238, 242, 248), RGB(238, 242, 248));
    EXPECT_EQ(strip->GetBpp(), 24);
    EXPECT_NE(At(*strip, 0, 0), At(*strip, 1, 0)); // only the top-left pixel is cut when drawn transparently
    EXPECT_EQ(At(*strip, 239, 3), RGB(238, 242, 248));

    auto corner = Drawn("C", 8, 8, "corner-rt", u"", RGB(217, 217, 217), RGB(255, 255, 255));
    EXPECT_EQ(At(*corner, 7, 0), RGB(255, 255, 255)); // outside the rounding
    EXPECT_EQ(At(*corner, 1, 6), RGB(217, 217, 217)); // inside
}

TEST(SkinStage, MarksAreShapesOnTheKeyAndFramesLeaveTheirInsideToIt) {
    constexpr COLORREF kInk = RGB(30, 78, 140), kWhite = RGB(255, 255, 255);
    // A radio mark 10 wide in a 16-row image: a ring centred in its height (rows 3 to 12), the
    // dot inside when chosen, the key around it.
    auto off = Drawn("R", 10, 16, "radio", u"-", kWhite, kInk);
    auto on = Drawn("P", 10, 16, "radio-on", u"-", kWhite, kInk);
    EXPECT_EQ(on->GetBpp(), 8);
    EXPECT_EQ(on->GetPixelIndex(0, 15), 0); // top-left: the transparent entry
    const COLORREF key = At(*on, 0, 0);
    EXPECT_EQ(At(*on, 5, 1), key);     // above the ring
    EXPECT_EQ(At(*on, 5, 3), kInk);    // the ring's top
    EXPECT_EQ(At(*on, 5, 8), kInk);    // the dot
    EXPECT_EQ(At(*off, 5, 8), kWhite); // no dot
    // A check box: the box in the ink, the tick only when checked.
    auto box = Drawn("C", 16, 16, "check", u"-", kWhite, kInk);
    auto ticked = Drawn("T", 16, 16, "check-on", u"-", kWhite, kInk);
    int inkOff = 0, inkOn = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) inkOff += At(*box, x, y) == kInk, inkOn += At(*ticked, x, y) == kInk;
    EXPECT_EQ(inkOff, 0);
    EXPECT_GT(inkOn, 12);
    EXPECT_EQ(At(*box, 8, 15), kInk); // the box's bottom edge
    // A selection frame: a ring three pixels wide, the key inside for the row under it to show.
    auto frame = Drawn("F", 66, 44, "frame1", u"-", RGB(255, 208, 0), RGB(255, 208, 0));
    EXPECT_EQ(frame->GetBpp(), 1);
    EXPECT_EQ(At(*frame, 33, 1), RGB(255, 208, 0));
    EXPECT_EQ(At(*frame, 33, 22), At(*frame, 0, 0));
}

TEST(SkinStage, ImagesDrawnWholeNeverShowTheKeyColourAndKeepTheirFill) {
    // The top-left pixel is what a transparent drawing takes as its key: one step off the image's
    // own colour, so an opaque drawing shows no magenta and a transparent one cuts that pixel only
    // (a pixel equal to the fill would cut the whole image away).
    struct Case {
        const char* style;
        COLORREF fill, ink, topLeft;
    };
    const Case cases[] = {
        {"opaque", RGB(0xFF, 0xF8, 0xD0), RGB(0xFF, 0xF8, 0xD0), RGB(0xFE, 0xF8, 0xD0)}, // red 255 steps down
        {"opaque", RGB(0x1E, 0x4E, 0x8C), RGB(255, 255, 255), RGB(0x1F, 0x4E, 0x8C)},
        // Outside the rounding lies the page (the caption colour), one step off.
        {"corner-lt", RGB(217, 217, 217), RGB(255, 255, 255), RGB(254, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto image = Drawn("K", 8, 8, c.style, u"", c.fill, c.ink);
        EXPECT_EQ(At(*image, 0, 0), c.topLeft);
        int keyed = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) keyed += At(*image, x, y) == RGB(255, 0, 255);
        EXPECT_EQ(keyed, 0);
    }
}

TEST(SkinStage, CaptionsOfImagesDrawnWholeFillTheirImage) {
    // An opaque image's caption is as large as its height (less a pixel above and below) and its
    // width (Hangul about an em each) allow, between 8 and 14 pixels, and stays inside the image.
    const std::string dir = ::testing::TempDir() + "skin-captions";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/t.txt");
        out << "T\\A|80x17|opaque|최근목적지관리|#5E8ECC|#FFFFFF\n" // 78 / 7 -> 11
               "T\\B|47x18|opaque|고급메뉴|#1E4E8C|#FFFFFF\n"       // 45 / 4 -> 11
               "T\\C|240x26|opaque|경로|#1E4E8C|#FFFFFF\n"          // 14 at most
               "T\\D|37x14|opaque|Port|#D9D9D9|#303030\n"           // 14 - 2 = 12
               // The top 16 rows of 21: 16 - 2 = 14.
               "T\\E|42x21|opaque-top|좌표|#EEF2F8|#303030\n"
               // Above the bottom 25 rows of 38: 13 - 2 = 11.
               "T\\F|72x38|body-top|볼륨|#A0B4CC|#1E4E8C\n"
               // A digit as tall as its image leaves room for: 16 - 2.
               "T\\G|8x16|digit|7|#1E3A5C|#FFFFFF\n"
               // Marks and frames carry no letters.
               "T\\H|10x16|radio-on|-|#FFFFFF|#1E4E8C\n"
               "T\\I|16x16|check-on|-|#FFFFFF|#1E4E8C\n"
               "T\\J|66x44|frame1|-|#FFD000|#FFD000\n";
    }
    const std::map<std::string, int> want{{"T\\A", 11}, {"T\\B", 11}, {"T\\C", 14}, {"T\\D", 12},
                                          {"T\\E", 14}, {"T\\F", 11}, {"T\\G", 14}};
    // Where a caption must end: the band it is kept to.
    const std::map<std::string, int> bottom{{"T\\E", 16}, {"T\\F", 13}, {"T\\G", 16}};
    const std::vector<std::string> lines = mkdev::SkinCaptionLines(dir);
    ASSERT_EQ(lines.size(), want.size());
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('\t'));
        SCOPED_TRACE(name);
        GdiDrawRecord r;
        ASSERT_TRUE(GdiParseDrawRecordLine(line.substr(name.size() + 1), r));
        EXPECT_EQ(r.fontHeight, want.at(name));
        EXPECT_EQ(r.shown.left, r.box.left); // not cut at either side
        EXPECT_EQ(r.shown.right, r.box.right);
        if (bottom.count(name)) {
            EXPECT_LE(r.box.bottom, bottom.at(name));
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(SkinStage, ManifestLinesAreCheckedAndNamedOnError) {
    TempRoot root;
    const std::string path = root.Host("m.txt");
    std::ofstream(path) << "# comment\n\nWindow\\Top|240x26|opaque|벨코|#1E4E8C|#FFFFFF\n";
    const auto specs = mkdev::ReadSkinManifest(path);
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].caption, u"벨코");
    EXPECT_EQ(specs[0].fill, RGB(0x1E, 0x4E, 0x8C));
    for (const char* bad : {"A|10x10|body|x|#000000", "A|10|body|x|#000000|#000000",
                            "A|10x10|body|x|red|#000000", "A|0x10|body|x|#000000|#000000"}) {
        std::ofstream(path) << "ok|1x1|opaque|-|#000000|#000000\n" << bad << "\n";
        try {
            mkdev::ReadSkinManifest(path);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(":2:"), std::string::npos) << e.what();
        }
    }
}

// A caption the font has no glyph for would show its missing-character box: the skin stage names
// the image and the character and writes no archive.
TEST(SkinStage, ACaptionTheFontCannotDrawIsRefused) {
    GdiUseBuiltinFont(true); // designs printable ASCII only
    EXPECT_EQ(mkdev::CaptionGlyphsMissing(u"+"), u"");
    EXPECT_EQ(mkdev::CaptionGlyphsMissing(u"-+-"), u"");
    EXPECT_EQ(mkdev::CaptionGlyphsMissing(u"a\u2212b\u2212\u00D7"), u"\u2212\u00D7");
    TempRoot root;
    std::filesystem::create_directories(root.Host("skin"));
    std::ofstream(root.Host("skin/a.txt")) << "LevelBar\\확대|29x29|body|+|#1E4E8C|#FFFFFF\n"
                                           << "LevelBar\\축소|29x29|body|\u2212|#1E4E8C|#FFFFFF\n";
    const mkdev::DeviceLayout layout(root.Path());
    try {
        mkdev::BuildSkinStage(layout, root.Host("skin"));
        ADD_FAILURE() << "the minus sign was drawn";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("LevelBar\\축소"), std::string::npos) << what;
        EXPECT_NE(what.find("U+2212"), std::string::npos) << what;
    }
    EXPECT_FALSE(std::filesystem::exists(layout.resDir + "/ResData.bin"));
}

// Every caption of the sample's skin is drawn by the Korean font the skin stage draws them with.
TEST(SkinStage, TheSampleCaptionsAreAllInTheFont) {
    struct stat st;
    if (::stat("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", &st) != 0)
        GTEST_SKIP() << "fonts-nanum is not installed";
    GdiUseBuiltinFont(false);
    for (const auto& file : std::filesystem::directory_iterator(VELKO_SKIN_MANIFESTS)) {
        if (file.path().extension() != ".txt") continue;
        for (const mkdev::SkinImageSpec& spec : mkdev::ReadSkinManifest(file.path().string()))
            EXPECT_EQ(mkdev::CaptionGlyphsMissing(spec.caption), u"") << spec.name;
    }
    GdiUseBuiltinFont(true);
}

// A road class's button on the warning page carries its speed written over its right end (the
// label from column 78): every "body-left-N" image of the sample's skin keeps its caption's ink
// left of column N, in either font, and still shows it.
TEST(SkinStage, ACaptionBesideItsValueEndsBeforeIt) {
    struct stat st;
    const bool nanum = ::stat("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", &st) == 0;
    int checked = 0;
    for (const bool builtin : {true, false}) {
        if (!builtin && !nanum) continue;
        GdiUseBuiltinFont(builtin);
        for (const auto& file : std::filesystem::directory_iterator(VELKO_SKIN_MANIFESTS)) {
            if (file.path().extension() != ".txt") continue;
            for (const mkdev::SkinImageSpec& spec : mkdev::ReadSkinManifest(file.path().string())) {
                if (spec.style.rfind("body-left-", 0) != 0) continue;
                SCOPED_TRACE(spec.name + (builtin ? " (built-in font)" : " (Korean font)"));
                const int column = std::stoi(spec.style.substr(10));
                const std::vector<std::uint8_t> png = mkdev::DrawSkinImage(spec);
                NaviBitmap image;
                ASSERT_TRUE(image.LoadFromMemory(png.data(), png.size()));
                const COLORREF key = At(image, 0, 0);
                int left = 0, right = 0;
                for (int y = 0; y < spec.height; ++y)
                    for (int x = 0; x < spec.width; ++x) {
                        const COLORREF c = At(image, x, y);
                        if (c == key || c == spec.fill) continue;
                        (x < column ? left : right) += 1;
                    }
                EXPECT_GT(left, 20);
                EXPECT_EQ(right, 0);
                ++checked;
            }
        }
    }
    GdiUseBuiltinFont(true);
    EXPECT_GE(checked, 15); // the five road classes, each plain, pressed and chosen
}

// A plus or minus button draws its sign in bars across its middle: the plus a cross, the minus
// its bar alone; any other caption is refused.
TEST(SkinStage, SignButtonsDrawTheirSign) {
    constexpr COLORREF kFill = RGB(0x5E, 0x8E, 0xCC), kInk = RGB(255, 255, 255);
    auto plus = Drawn("P", 62, 52, "sign", u"+", kFill, kInk);
    auto minus = Drawn("M", 62, 52, "sign", u"\uFF0D", kFill, kInk);
    // The bar: 52 x 3 / 10 = 15 either side of the middle (31, 26), 5 rows thick.
    for (const auto* image : {plus.get(), minus.get()}) {
        EXPECT_EQ(At(*image, 31 - 14, 26), kInk);
        EXPECT_EQ(At(*image, 31 + 14, 26), kInk);
        EXPECT_EQ(At(*image, 31 - 17, 26), kFill);
        EXPECT_EQ(At(*image, 31, 20), image == plus.get() ? kInk : kFill); // the plus's upright
        EXPECT_EQ(At(*image, 31, 40), image == plus.get() ? kInk : kFill);
    }
    EXPECT_EQ(At(*minus, 31, 8), kFill);
    EXPECT_THROW(Drawn("X", 62, 52, "sign", u"x", kFill, kInk), std::runtime_error);
    EXPECT_THROW(Drawn("E", 62, 52, "sign", u"", kFill, kInk), std::runtime_error);
}

// A scale bar at its true length: the pixels are the distance over the ground of a pixel,
// rounded; one too wide for its image steps down 5, 2, 1 times a power of ten until it fits.
TEST(SkinStage, ScaleBarsTakeTheirTrueLengthOrTheNextRoundDistanceThatFits) {
    struct Case {
        int metres;
        double metresPerPixel;
        int fitMetres, fitPixels;
    };
    const Case cases[] = {
        {50, 1.479, 50, 34},       // 33.8 px: the sample's street level
        {100, 2.8, 100, 36},       // 35.7 px: just fits the 36-pixel image
        {50, 1.0, 20, 20},         // 50 px: one step down
        {500, 10.0, 200, 20},      // 5 -> 2
        {1000, 20.0, 500, 25},     // 1 -> 5 of the power below
        {20000, 400.0, 10000, 25}, // 2 -> 1
        {100, 0.5, 10, 20},        // 200, 100 and 40 px are too wide: three steps
    };
    for (const Case& c : cases) {
        const mkdev::ScaleBarFit fit = mkdev::FitScaleBar(c.metres, c.metresPerPixel, 36);
        EXPECT_EQ(fit.metres, c.fitMetres) << c.metres << " m at " << c.metresPerPixel;
        EXPECT_EQ(fit.pixels, c.fitPixels) << c.metres << " m at " << c.metresPerPixel;
    }
    EXPECT_THROW(mkdev::FitScaleBar(2, 0.01, 36), std::runtime_error); // 1 m is 100 px
    EXPECT_THROW(mkdev::FitScaleBar(0, 1.0, 36), std::invalid_argument);
    EXPECT_THROW(mkdev::FitScaleBar(50, 0.0, 36), std::invalid_argument);

    const std::pair<const char16_t*, int> captions[] = {{u"50m", 50}, {u"20km", 20000}, {u"m", 0},
                                                        {u"50", 0},   {u"5 km", 0},     {u"", 0}};
    for (const auto& [caption, metres] : captions) EXPECT_EQ(mkdev::ScaleBarCaptionMetres(caption), metres);
}
