// The sample skin's guidance pictures as the main screen's controls draw them: the turn arrow of
// every guide code points where the manoeuvre its prompt speaks goes, flat and bird's-eye; the
// distance under it reads with its point and unit on light and dark maps; the speed-limit signs
// are round red rings that stand out from light and dark maps.
#include "SkinTestSupport.h"

#include "position/VoicePlayer.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviGuideArrow.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "tools/mkdevice/SkinStage.h"
#include "tools/mkdevice/VoiceTexts.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr COLORREF kDayMap = RGB(238, 232, 218), kNightMap = RGB(34, 38, 52);

int Luma(COLORREF c) {
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

// The sample's skin images of the groups asked for, drawn from its manifests into an archive.
class SampleSkin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<ArchiveEntry> entries;
        for (const auto& file : std::filesystem::directory_iterator(VELKO_SKIN_MANIFESTS)) {
            if (file.path().extension() != ".txt") continue;
            for (const mkdev::SkinImageSpec& spec : mkdev::ReadSkinManifest(file.path().string()))
                if (spec.name.rfind("Guide\\", 0) == 0 || spec.name.rfind("SafeZone\\", 0) == 0)
                    entries.push_back(
                        ArchiveEntry{Utf16ToCp949(Utf8ToUtf16(spec.name)), mkdev::DrawSkinImage(spec)});
        }
        s_archive = new Bytes(ArchiveBytes(entries, static_cast<int>(entries.size())));
    }
    static void TearDownTestSuite() {
        delete s_archive;
        s_archive = nullptr;
    }
    void SetUp() override {
        root.MakeFile("res/ResData.bin", std::string(s_archive->begin(), s_archive->end()));
        builder.OpenSkin(u"\\res");
    }
    // The turn arrow at its place, drawn over a map of one colour.
    void DrawArrow(Canvas& canvas, int code, double distance, int viewMode, COLORREF map) {
        NaviGuideArrow arrow;
        arrow.SetName(u"Guide");
        arrow.SetTransparent(true);
        arrow.LoadImages(&builder);
        NaviCommand view;
        view.target = u"NaviMain";
        view.id = kCmdViewMode;
        view.param1 = viewMode;
        arrow.ProcessCommand(view);
        arrow.SetTurn(code, 0);
        arrow.SetDistances(distance, -1);
        const RECT all{0, 0, canvas.width, canvas.height};
        HBRUSH brush = CreateSolidBrush(map);
        FillRect(canvas.dc, &all, brush);
        DeleteObject(brush);
        arrow.Draw(&canvas.cdc);
    }
    static Bytes* s_archive;
    TempRoot root;
    NaviRcBuilder builder;
};
Bytes* SampleSkin::s_archive = nullptr;

// The words of a code's prompt after its distance phrase, as the voice says them.
std::string PromptWords(int code) {
    const int* clips = nullptr;
    const int n = CVoicePlayer::Row(code, clips);
    std::string words;
    for (int i = 0; i < n; ++i) words += mkdev::MainClipText(clips[i]) + " ";
    return words;
}

// The hour of a clock direction the words name ("3시"), 0 when none.
int ClockHour(const std::string& words) {
    const std::string hour = "시";
    for (std::size_t at = words.find(hour); at != std::string::npos; at = words.find(hour, at + 1)) {
        std::size_t from = at;
        while (from > 0 && words[from - 1] >= '0' && words[from - 1] <= '9') --from;
        if (from < at) return std::stoi(words.substr(from, at - from));
    }
    return 0;
}

// Where the manoeuvre the words name goes: the window of directions (degrees clockwise from
// ahead) its arrow's tip may lie in, seen from the picture's centre; empty when the words name
// no direction.
struct Window {
    double centre = 0, half = -1;
    bool Holds(double degrees) const {
        const double d = std::fmod(std::fabs(degrees - centre) + 360.0, 360.0);
        return std::min(d, 360 - d) <= half;
    }
};
Window Expected(const std::string& words) {
    const auto has = [&](const char* w) { return words.find(w) != std::string::npos; };
    if (has("유턴")) return {200, 40}; // turning back, behind the centre on the left
    if (has("좌회전")) return {270, 30};
    if (has("우회전")) return {90, 30};
    if (const int hour = ClockHour(words))
        return {hour * 30.0, 30}; // a crossing's road or a roundabout's exit
    if (has("왼쪽")) return {315, 30};
    if (has("오른쪽")) return {45, 30};
    if (has("직진") || has("진행") || has("도로를 따라") || has("본선") || has("지하차도") ||
        has("고가차도") || has("횡단보도") || has("요금소"))
        return {0, 15};
    // Slip roads and side roads with no side named leave on the right: traffic keeps right.
    if (has("출구") || has("진입로") || has("램프") || has("측면")) return {45, 30};
    return {};
}

// The direction of the arrow's tip from the centre of the picture at (x0, y0), w x h: the arrow
// is its bright pixels; walking them from its tail (the lowest bright row), the tip is where the
// walk ends farthest. -1 when the picture holds no bright pixels.
double TipDirection(const Canvas& canvas, int x0, int y0, int w, int h) {
    std::vector<int> steps(static_cast<std::size_t>(w * h), -1);
    const auto bright = [&](int x, int y) { return Luma(canvas.At(x0 + x, y0 + y)) >= 200; };
    std::deque<POINT> queue;
    for (int y = h - 1; y >= 0 && queue.empty(); --y)
        for (int x = 0; x < w; ++x)
            if (bright(x, y)) {
                steps[y * w + x] = 0;
                queue.push_back({x, y});
            }
    if (queue.empty()) return -1;
    int far = 0;
    while (!queue.empty()) {
        const POINT p = queue.front();
        queue.pop_front();
        far = std::max(far, steps[p.y * w + p.x]);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx, y = p.y + dy;
                if (x < 0 || y < 0 || x >= w || y >= h || steps[y * w + x] >= 0 || !bright(x, y)) continue;
                steps[y * w + x] = steps[p.y * w + p.x] + 1;
                queue.push_back({x, y});
            }
    }
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (steps[y * w + x] >= far - 1) sx += x, sy += y, ++n;
    const double dx = sx / n - (w - 1) / 2.0, dy = sy / n - (h - 1) / 2.0;
    const double degrees = std::atan2(dx, -dy) * 180 / 3.14159265358979;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The bright blobs inside a band of the canvas, left to right: their boxes (band coordinates).
std::vector<RECT> BrightBlobs(const Canvas& canvas, const RECT& band) {
    const int w = band.right - band.left, h = band.bottom - band.top;
    std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
    const auto bright = [&](int x, int y) { return Luma(canvas.At(band.left + x, band.top + y)) >= 160; };
    std::vector<RECT> blobs;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (seen[y * w + x] || !bright(x, y)) continue;
            RECT box{x, y, x + 1, y + 1};
            std::deque<POINT> queue{{x, y}};
            seen[y * w + x] = 1;
            int pixels = 0;
            while (!queue.empty()) {
                const POINT p = queue.front();
                queue.pop_front();
                box.left = std::min(box.left, p.x);
                box.top = std::min(box.top, p.y);
                box.right = std::max<LONG>(box.right, p.x + 1);
                box.bottom = std::max<LONG>(box.bottom, p.y + 1);
                ++pixels;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = p.x + dx, ny = p.y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !bright(nx, ny))
                        continue;
                    seen[ny * w + nx] = 1;
                    queue.push_back({nx, ny});
                }
            }
            // The map beside and below the band reaches its edge; the glyphs stand inside it. A
            // lone pixel is a glyph's shading, not a mark of its own.
            if (box.left > 0 && box.top > 0 && box.right < w && box.bottom < h && pixels > 2)
                blobs.push_back(box);
        }
    return blobs;
}

} // namespace

TEST_F(SampleSkin, EveryTurnArrowPointsWhereItsPromptSaysFlatAndBirdsEye) {
    // The arrow stands at (176, 197) on the 240 x 320 screen; its picture is 62 x 60.
    int drawn = 0;
    for (int code = 1; code <= 65; ++code) {
        if (code >= 59 && code <= 62) continue; // waypoint and arrival: no arrow
        if (!NaviGuideArrow::CodeHasImage(NaviGuideArrow::FoldCode(code))) continue;
        const std::string words = PromptWords(code);
        const Window want = Expected(words);
        ASSERT_GE(want.half, 0) << "code " << code << " speaks no direction: " << words;
        for (int view : {0, 2}) {
            Canvas canvas(240, 320);
            DrawArrow(canvas, code, 300, view, RGB(0, 0, 0));
            const double tip = TipDirection(canvas, 176, 197, 62, 60);
            ASSERT_GE(tip, 0) << "code " << code << " view " << view << ": no arrow";
            EXPECT_TRUE(want.Holds(tip))
                << "code " << code << " view " << view << " \"" << words << "\": tip at " << tip
                << " degrees, the words want " << want.centre << " +- " << want.half;
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(SampleSkin, TurnPicturesCarryNoCaption) {
    // The code number is no part of the picture: no text is drawn into any turn arrow.
    for (const std::string& line : mkdev::SkinCaptionLines(VELKO_SKIN_MANIFESTS))
        EXPECT_FALSE(line.rfind("Guide\\2D\\", 0) == 0 || line.rfind("Guide\\3D\\", 0) == 0) << line;
}

TEST_F(SampleSkin, TurnDistanceReadsWithPointAndUnitOnDayAndNightMaps) {
    // The text band under the picture: from y + 61 to the arrow's bottom. Bright blobs left to
    // right: "1.2km" is 1, point, 2, k, m; "300m" is 3, 0, 0, m.
    const RECT band{176, 197 + 61, 238, 291};
    for (COLORREF map : {kDayMap, kNightMap}) {
        Canvas canvas(240, 320);
        DrawArrow(canvas, 12, 1210, 0, map);
        const std::vector<RECT> km = BrightBlobs(canvas, band);
        ASSERT_EQ(km.size(), 5u) << Luma(map);
        const int digitHeight = km[0].bottom - km[0].top;
        EXPECT_GE(digitHeight, 24) << "digits as tall as the band allows";
        EXPECT_NEAR(km[2].bottom - km[2].top, digitHeight, 1);
        // The point: small, on the digits' foot, between them.
        EXPECT_LE(km[1].right - km[1].left, 4);
        EXPECT_GE(km[1].right - km[1].left, 2);
        EXPECT_LE(km[1].bottom - km[1].top, 4);
        EXPECT_GE(km[1].bottom - km[1].top, 2);
        EXPECT_NEAR(km[1].bottom, km[0].bottom, 1);
        // The unit after the number, lower than the digits.
        EXPECT_LT(km[3].bottom - km[3].top, digitHeight + 1);
        EXPECT_LT(km[4].bottom - km[4].top, digitHeight);
        EXPECT_GE(km[3].left, km[2].right);
        // Light on dark: the glyphs' core is white, the band under them near black, whatever
        // the map's colour.
        EXPECT_GE(Luma(canvas.At(band.left + km[1].left + 1, band.top + km[1].top + 1)), 240);
        EXPECT_LE(Luma(canvas.At(band.left + km[1].left + 1, band.top + 2)), 40);

        canvas.Clear();
        DrawArrow(canvas, 13, 305, 0, map);
        const std::vector<RECT> metres = BrightBlobs(canvas, band);
        ASSERT_EQ(metres.size(), 4u) << Luma(map);
        EXPECT_LT(metres[3].bottom - metres[3].top, metres[0].bottom - metres[0].top);
        EXPECT_GE(metres[0].left, 0);
        EXPECT_LE(metres[3].right, 62);
    }
}

TEST_F(SampleSkin, SpeedLimitSignsAreRedRingsStandingOutFromLightAndDarkMaps) {
    NaviSafeZoneMark sign;
    sign.SetName(u"SafeZone");
    sign.SetTransparent(true);
    sign.LoadImages(&builder);
    sign.SetDisplayOption(true);
    sign.SetSpeed(60);
    // The sign at (182, 71), 55 x 55: centre (209, 98).
    const int cx = 182 + 27, cy = 71 + 27;
    for (int limit = 10; limit <= 110; limit += 10) {
        for (COLORREF map : {RGB(255, 255, 255), kDayMap, kNightMap}) {
            Canvas canvas(240, 320);
            const RECT all{0, 0, 240, 320};
            HBRUSH brush = CreateSolidBrush(map);
            FillRect(canvas.dc, &all, brush);
            DeleteObject(brush);
            sign.SetAlert(1, 1, limit, 300, 1, 0, 0, 0, 0);
            sign.Draw(&canvas.cdc);
            // A red ring all round, a fifth of the way in from the edge.
            for (int a = 0; a < 360; a += 30) {
                const double r = 27 - 5.5, t = a * 3.14159265358979 / 180;
                const COLORREF c = canvas.At(cx + static_cast<int>(std::lround(r * std::sin(t))),
                                             cy - static_cast<int>(std::lround(r * std::cos(t))));
                EXPECT_TRUE(GetRValue(c) >= 180 && GetGValue(c) <= 60 && GetBValue(c) <= 60)
                    << limit << " at " << a << " degrees";
            }
            // Inside the ring a white disc with the limit in dark ink across its middle.
            EXPECT_EQ(canvas.At(cx, cy - 14), RGB(255, 255, 255)) << limit;
            int dark = 0;
            for (int x = cx - 14; x <= cx + 14; ++x) dark += Luma(canvas.At(x, cy)) < 80;
            EXPECT_GE(dark, 4) << limit;
            // The sign's edge (the three pixels outside its ring) holds a pixel far from the
            // map's brightness, light or dark.
            EXPECT_EQ(canvas.At(cx, cy - 30), map);
            int contrast = 0;
            for (int d = 25; d <= 27; ++d)
                contrast = std::max(contrast, std::abs(Luma(canvas.At(cx, cy - d)) - Luma(map)));
            EXPECT_GE(contrast, 100) << limit << " on " << Luma(map);
        }
    }
}
