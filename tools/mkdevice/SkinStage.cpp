#include "tools/mkdevice/SkinStage.h"

#include "platform/base/Text.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/FontLookup.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngDib.h"
#include "platform/files/ProgramFolder.h"
#include "skinui/controls/NaviDistBar.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/NetworkModel.h"
#include "tools/mkdevice/TurnArrowImages.h"
#include "tools/mkdevice/WeatherSkin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace mkdev {

std::string SkinManifestFolder() {
    const std::string folder = programfolder::FindAbove("share/velko/skin");
    if (folder.empty())
        throw std::runtime_error(
            "the skin's manifests are not in share/velko/skin beside the program's folder");
    return folder;
}

namespace {

// The colour outside the shapes: cut away when an image is drawn transparently.
constexpr COLORREF kKey = RGB(255, 0, 255);
// The rim of the turned arrows (vehicle, compass): white, 4.5:1 and more against every ground
// and road colour of the night map.
constexpr COLORREF kArrowRim = RGB(255, 255, 255);

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

COLORREF ParseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') throw std::runtime_error("bad colour " + text);
    const unsigned long v = std::stoul(text.substr(1), nullptr, 16);
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

// A 32-bit drawing surface.
class Surface {
public:
    Surface(int w, int h) : w(w), h(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        if (!dc || !bitmap) throw std::runtime_error("cannot make a drawing surface");
        old = SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(const RECT& r, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    void Shape(const std::vector<POINT>& points, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        HPEN pen = CreatePen(PS_SOLID, 1, c);
        HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void Disc(const RECT& r, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        HPEN pen = CreatePen(PS_SOLID, 1, c);
        HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void Text(const std::u16string& text, RECT r, COLORREF c, int pixels, bool bold, UINT align = DT_CENTER) {
        if (text.empty()) return;
        HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0,
                                 ANTIALIASED_QUALITY, 0, u"NORMAL");
        HGDIOBJ of = SelectObject(dc, font);
        SetTextColor(dc, c);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        SelectObject(dc, of);
        DeleteObject(font);
    }
    // The width of text in the caption font of the given size.
    int TextWidth(const std::u16string& text, int pixels, bool bold) {
        HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0,
                                 ANTIALIASED_QUALITY, 0, u"NORMAL");
        HGDIOBJ of = SelectObject(dc, font);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, of);
        DeleteObject(font);
        return r.right - r.left;
    }
    // Straight from the bitmap inside it: GetPixel works out the DC's clipping on every call, and
    // the surface has no origin or clipping of its own, so the two agree there.
    COLORREF At(int x, int y) const {
        if (bitmap->Contains(x, y)) return bitmap->GetColor(x, y) & 0xFFFFFF;
        return GetPixel(dc, x, y) & 0xFFFFFF;
    }
    void Set(int x, int y, COLORREF c) { SetPixel(dc, x, y, c); }
    void Line(const std::vector<POINT>& points, COLORREF c, int width) {
        HPEN pen = CreatePen(PS_SOLID, width, c);
        HGDIOBJ op = SelectObject(dc, pen);
        Polyline(dc, points.data(), static_cast<int>(points.size()));
        SelectObject(dc, op);
        DeleteObject(pen);
    }

    int w, h;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

std::vector<POINT> Chamfered(int w, int h, int c) {
    return {{c, 0},     {w - 1 - c, 0}, {w - 1, c}, {w - 1, h - 1 - c}, {w - 1 - c, h - 1},
            {c, h - 1}, {0, h - 1 - c}, {0, c}};
}

int CaptionPixels(const SkinImageSpec& s, int box) {
    const int len = std::max<int>(1, static_cast<int>(s.caption.size()));
    const int byWidth = (s.width - 2) / len;
    return std::clamp(std::min(box - 3, byWidth + 1), 8, 14);
}

// Latin captions run narrower than Hangul: give them the room by height.
int LatinAware(const SkinImageSpec& s, int pixels, int box) {
    const bool latin = std::all_of(s.caption.begin(), s.caption.end(), [](char16_t c) { return c < 0x80; });
    return latin ? std::clamp(box - 6, 8, 14) : pixels;
}

// An opaque image's caption: as tall as the image leaves room for (a pixel above and below) and
// as its characters fit across (Hangul about one em each, Latin about 0.65 em), 8 to 14 pixels.
int OpaqueCaptionPixels(const SkinImageSpec& s, int height) {
    double ems = 0;
    for (char16_t c : s.caption) ems += c < 0x80 ? 0.65 : 1.0;
    const int byWidth = ems > 0 ? static_cast<int>((s.width - 2) / ems) : 14;
    return std::clamp(std::min(height - 2, byWidth), 8, 14);
}

// The columns N of a "body-left-N" style (1 to 320), 0 for the other styles.
int BodyLeftColumns(const std::string& style) {
    const std::string prefix = "body-left-";
    if (style.rfind(prefix, 0) != 0 || style.size() == prefix.size() || style.size() > prefix.size() + 3)
        return 0;
    const std::string digits = style.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    const int n = std::stoi(digits);
    return n <= 320 ? n : 0;
}

// The rows of a choice's line (a radio button or check box is 16 high): an opaque-top image's
// caption stands in them, level with the mark it names.
constexpr int kChoiceRows = 16;

// A colour one step from c, for the top-left pixel of an image that is drawn whole: a transparent
// drawing takes that pixel's colour as its key, which must then be no other pixel's colour.
COLORREF Nudged(COLORREF c) {
    const int r = GetRValue(c);
    return RGB(r < 255 ? r + 1 : r - 1, GetGValue(c), GetBValue(c));
}

// The angle of the "arrow-N" and "ring-N" styles, -1 for the other styles.
double AngleOf(const std::string& style) {
    for (const char* prefix : {"arrow-", "ring-"}) {
        const std::string p(prefix);
        if (style.rfind(p, 0) != 0 || style.size() == p.size()) continue;
        const std::string digits = style.substr(p.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 3)
            return -1;
        return std::stoi(digits);
    }
    return -1;
}

// Text drawn large in white on black, to be scaled down into an image: its surface and the box
// of its inked pixels.
class BigText {
public:
    explicit BigText(const std::u16string& text) : m_sf(kW, kH) {
        m_sf.Fill(RECT{0, 0, kW, kH}, RGB(0, 0, 0));
        m_sf.Text(text, RECT{10, 10, kW - 10, kH - 10}, RGB(255, 255, 255), 100, true, DT_LEFT);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (GetRValue(m_sf.At(x, y)) > 0) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        if (ink.right <= ink.left) ink = RECT{0, 0, 1, 1};
    }
    int Width() const { return ink.right - ink.left; }
    int Height() const { return ink.bottom - ink.top; }
    // How much of the pixel around (x, y) of the large drawing is ink, 0..1.
    double Cover(double x, double y) const {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        if (ix < 0 || iy < 0 || ix >= kW || iy >= kH) return 0;
        return GetRValue(m_sf.At(ix, iy)) / 255.0;
    }
    RECT ink{kW, kH, 0, 0};

private:
    static constexpr int kW = 420, kH = 150;
    Surface m_sf;
};

COLORREF Blend(COLORREF a, COLORREF b, double k) {
    const auto m = [k](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * k)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

// Paints large text scaled by (sx, sy) into box, blended over what is there: its ink centred
// across the box, the row `foot` of the large drawing on the box's bottom edge.
void PaintScaled(Surface& sf, const BigText& t, double sx, double sy, int foot, const RECT& box,
                 COLORREF ink) {
    const double x0 = box.left + (box.right - box.left - t.Width() * sx) / 2;
    for (int y = std::max<LONG>(0, box.top); y < std::min<LONG>(sf.h, box.bottom); ++y)
        for (int x = std::max<LONG>(0, box.left); x < std::min<LONG>(sf.w, box.right); ++x) {
            double cover = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    cover += t.Cover(t.ink.left + (x + (i + 0.5) / 4 - x0) / sx,
                                     foot + (y + (j + 0.5) / 4 - box.bottom) / sy);
            if (cover > 0) sf.Set(x, y, Blend(sf.At(x, y), ink, cover / 16));
        }
}

// One character of a number (or its unit) in an opaque tile, light on dark, as large as the
// tile allows: a digit fills the tile's height, narrowed to its width; a point is a square dot
// on the digits' foot; a unit keeps its shape, as wide as the tile and no taller than a digit.
void DrawNumeral(Surface& sf, const SkinImageSpec& s, bool unit, bool palette) {
    const int w = s.width, h = s.height;
    sf.Fill(RECT{0, 0, w, h}, s.fill);
    if (s.caption == u".") {
        // A tile as tall as the digits puts it on their foot; a short one is drawn where the foot
        // is, its dot at its top.
        const bool tall = h >= 8;
        const int d = std::clamp(w - 2, 2, 4), dh = std::min(tall ? d + 1 : d, h);
        const int x = (w - d) / 2, y = tall ? h - 1 - dh : 0;
        sf.Fill(RECT{x, y, x + d, y + dh}, s.ink);
    } else if (!s.caption.empty()) {
        const BigText zero(u"0"), text(s.caption);
        const RECT box{0, 1, w, h - 1};
        const double sy = (h - 2.0) / zero.Height();
        const double sx =
            unit ? std::min((w - 1.0) / text.Width(), sy) : std::min((w - 2.0) / zero.Width(), sy);
        PaintScaled(sf, text, sx, unit ? sx : sy, zero.ink.bottom, box, s.ink);
    }
    // A transparent drawing cuts only the top-left pixel: one step off the tile's colour, or in a
    // palette image (whose ramp has no such colour) the transparent entry.
    sf.Set(0, 0, palette ? kKey : Nudged(sf.At(0, 0)));
}

// A speed-limit sign: a white disc in a red ring, a thin dark edge round it (for light maps)
// and a white rim inside that (for dark ones); the limit in black, as large as the disc holds.
void DrawLimitSign(Surface& sf, const SkinImageSpec& s) {
    const int n = std::min(s.width, s.height);
    sf.Fill(RECT{0, 0, s.width, s.height}, kKey);
    const int ring = std::max(4, n / 8);
    sf.Disc(RECT{0, 0, n, n}, RGB(64, 64, 64));
    sf.Disc(RECT{1, 1, n - 1, n - 1}, RGB(255, 255, 255));
    sf.Disc(RECT{3, 3, n - 3, n - 3}, s.ink);
    sf.Disc(RECT{3 + ring, 3 + ring, n - 3 - ring, n - 3 - ring}, s.fill);
    if (s.caption.empty()) return;
    const int inner = n - 6 - 2 * ring;
    const BigText text(s.caption);
    // A box inside the disc: three digits as wide as 80% of it, the height about half of it.
    const int bw = inner * 4 / 5, bh = inner * 11 / 20;
    const RECT box{(n - bw) / 2, (n - bh) / 2, (n - bw) / 2 + bw, (n - bh) / 2 + bh};
    const double sy = static_cast<double>(bh) / text.Height();
    const double sx = std::min(static_cast<double>(bw) / text.Width(), sy);
    PaintScaled(sf, text, sx, sy, text.ink.bottom, box, RGB(0, 0, 0));
}

// The broadcast receiver's reception level (0..3): as many of the three rising bars filled,
// the others outlined, over the caption that says what the level means.
void DrawLevel(Surface& sf, const SkinImageSpec& s, int level) {
    const int w = s.width, h = s.height;
    sf.Fill(RECT{0, 0, w, h}, kKey);
    const int c = std::max(1, std::min(w, h) / 5);
    sf.Shape(Chamfered(w, h, c), s.fill);
    const int barW = std::max(3, w / 7), gap = std::max(2, w / 16), foot = h * 11 / 20;
    const int left = (w - 3 * barW - 2 * gap) / 2;
    for (int i = 0; i < 3; ++i) {
        const int x = left + i * (barW + gap), top = foot - (i + 2) * (foot - 3) / 4;
        const RECT bar{x, top, x + barW, foot};
        if (i < level) {
            sf.Fill(bar, s.ink);
        } else {
            sf.Fill(bar, Blend(s.fill, s.ink, 0.45));
            sf.Fill(RECT{x + 1, top + 1, x + barW - 1, foot - 1}, s.fill);
        }
    }
    sf.Text(s.caption, RECT{0, foot, w, h - 1}, s.ink, std::clamp(h - foot - 2, 8, 13), true);
}

// A 16 x 16 hardware-button icon ("icon-KIND"): a picture of the button's function in the ink
// colour on the chamfered body. False for an unknown kind.
bool DrawButtonIcon(Surface& sf, const SkinImageSpec& s, const std::string& kind) {
    const COLORREF f = s.fill, k = s.ink;
    const auto box = [&](int l, int t, int r, int b) { sf.Fill(RECT{l, t, r, b}, k); };
    const auto hole = [&](int l, int t, int r, int b) { sf.Fill(RECT{l, t, r, b}, f); };
    if (kind == "calendar") { // a page with its binding on top and a grid of days
        box(3, 3, 13, 13);
        hole(4, 6, 12, 12);
        for (int y : {7, 10})
            for (int x : {5, 8, 10}) sf.Fill(RECT{x, y, x + 1, y + 1}, k);
        box(5, 2, 6, 4);
        box(10, 2, 11, 4);
    } else if (kind == "contacts") { // a head and shoulders
        sf.Disc(RECT{5, 2, 11, 8}, k);
        sf.Shape({{3, 14}, {4, 10}, {6, 9}, {10, 9}, {12, 10}, {13, 14}}, k);
    } else if (kind == "mail") { // an envelope
        box(2, 4, 14, 12);
        hole(3, 5, 13, 11);
        sf.Line({{3, 5}, {8, 9}, {13, 5}}, k, 1);
    } else if (kind == "start") { // the start flag: four panes
        for (int y : {3, 9})
            for (int x : {3, 9}) box(x, y, x + 4, y + 4);
    } else if (kind == "home") { // a house
        sf.Shape({{8, 2}, {14, 8}, {2, 8}}, k);
        box(4, 8, 12, 14);
        hole(7, 10, 9, 14);
    } else if (kind == "tasks") { // a list with ticks
        for (int y : {3, 7, 11}) {
            sf.Line({{2, y + 1}, {3, y + 2}, {5, y - 1}}, k, 1);
            box(7, y, 14, y + 2);
        }
    } else if (kind == "apps") { // a launcher's grid of programs
        for (int y : {2, 7, 12})
            for (int x : {2, 7, 12}) box(x, y, x + 3, y + 3);
    } else if (kind == "web") { // a globe
        sf.Disc(RECT{2, 2, 14, 14}, k);
        sf.Disc(RECT{3, 3, 13, 13}, f);
        sf.Line({{2, 8}, {13, 8}}, k, 1);
        sf.Line({{8, 2}, {8, 13}}, k, 1);
        sf.Line({{8, 3}, {5, 8}, {8, 13}}, k, 1);
        sf.Line({{8, 3}, {11, 8}, {8, 13}}, k, 1);
    } else if (kind == "phone") { // a handset
        sf.Shape({{3, 2}, {6, 2}, {7, 5}, {5, 7}, {9, 11}, {11, 9}, {14, 10}, {14, 13}, {12, 14}, {2, 4}}, k);
    } else if (kind == "note") { // a written page
        box(3, 2, 13, 14);
        hole(4, 3, 12, 13);
        for (int y : {5, 8, 11}) box(5, y, 11, y + 1);
    } else if (kind == "clock") { // a clock face
        sf.Disc(RECT{2, 2, 14, 14}, k);
        sf.Disc(RECT{3, 3, 13, 13}, f);
        sf.Line({{8, 4}, {8, 8}, {11, 8}}, k, 2);
    } else if (kind == "keyboard") { // the input language: Hangul and a Latin letter
        sf.Text(u"가", RECT{0, 0, 10, 16}, k, 10, true);
        sf.Text(u"A", RECT{8, 0, 16, 16}, k, 10, true);
    } else if (kind == "star") {
        sf.Shape({{8, 1}, {10, 6}, {15, 6}, {11, 9}, {13, 14}, {8, 11}, {3, 14}, {5, 9}, {1, 6}, {6, 6}}, k);
    } else if (kind == "media") { // play
        sf.Shape({{5, 3}, {12, 8}, {5, 13}}, k);
    } else if (kind == "gps") { // a position fix: a target with its centre
        sf.Disc(RECT{3, 3, 13, 13}, k);
        sf.Disc(RECT{4, 4, 12, 12}, f);
        sf.Disc(RECT{6, 6, 10, 10}, k);
        box(7, 1, 9, 4);
        box(7, 12, 9, 15);
        box(1, 7, 4, 9);
        box(12, 7, 15, 9);
    } else if (kind == "camera") {
        box(2, 5, 14, 13);
        box(5, 3, 10, 5);
        sf.Disc(RECT{5, 6, 11, 12}, f);
        sf.Disc(RECT{7, 8, 9, 10}, k);
    } else if (kind == "magic") { // a wand with a spark
        sf.Line({{3, 13}, {10, 6}}, k, 2);
        sf.Shape({{12, 1}, {13, 3}, {15, 4}, {13, 5}, {12, 7}, {11, 5}, {9, 4}, {11, 3}}, k);
    } else if (kind == "wireless") { // a wireless signal: a dot and its waves
        sf.Disc(RECT{2, 11, 6, 15}, k);
        sf.Line({{2, 8}, {5, 8}, {7, 9}, {8, 11}, {8, 14}}, k, 2);
        sf.Line({{2, 4}, {6, 4}, {10, 6}, {12, 10}, {12, 14}}, k, 2);
    } else {
        return false;
    }
    return true;
}

void DrawShape(Surface& sf, const SkinImageSpec& s) {
    const int w = s.width, h = s.height;
    const RECT all{0, 0, w, h};
    const std::string& st = s.style;
    if (IsTurnArrowStyle(st)) {
        // A turn arrow: the manoeuvre's picture on its panel; the corners outside it cut away.
        sf.Fill(all, kKey);
        DrawTurnArrow(st, w, h, s.fill, s.ink,
                      [&](const std::vector<POINT>& points, COLORREF c) { sf.Shape(points, c); });
    } else if (st == "numeral" || st == "numeral-unit" || st == "numeral4" || st == "numeral4-unit") {
        DrawNumeral(sf, s, st.size() > 5 && st.compare(st.size() - 5, 5, "-unit") == 0,
                    st.rfind("numeral4", 0) == 0);
    } else if (st == "limit-sign") {
        DrawLimitSign(sf, s);
    } else if (st.rfind("level-", 0) == 0 && st.size() == 7 && st[6] >= '0' && st[6] <= '3') {
        DrawLevel(sf, s, st[6] - '0');
    } else if (st == "opaque" || st == "opaque-top") {
        sf.Fill(all, s.fill);
        const RECT band = st == "opaque" ? all : RECT{0, 0, w, std::min(h, kChoiceRows)};
        // As large as the estimate allows; a caption beside a choice also no wider than the image.
        int px = OpaqueCaptionPixels(s, band.bottom);
        if (st == "opaque-top")
            while (px > 8 && !s.caption.empty() && sf.TextWidth(s.caption, px, false) > w - 2) --px;
        // The estimate counts every Hangul syllable a whole em; where it leaves a caption under the
        // smallest size that reads well, the caption's measured width decides whether that size fits.
        constexpr int kLegiblePixels = 11;
        while (st == "opaque" && px < kLegiblePixels && px < band.bottom - 2 && !s.caption.empty() &&
               sf.TextWidth(s.caption, px + 1, false) <= w - 2)
            ++px;
        sf.Text(s.caption, band, s.ink, px, false);
        // A transparent drawing cuts only this one pixel.
        sf.Set(0, 0, Nudged(s.fill));
    } else if (st == "sign") {
        // A plus or minus button: the sign in bars across the middle of the whole rectangle, as
        // large as a finger's target calls for (a font's sign would be a speck in it).
        sf.Fill(all, s.fill);
        const int n = std::min(w, h), arm = n * 3 / 10, bar = std::max(2, n / 10);
        const int cx = w / 2, cy = h / 2;
        if (s.caption != u"+" && s.caption != u"\uFF0D")
            throw std::runtime_error("a sign is + or U+FF0D (a full-width minus), not " +
                                     Utf16ToUtf8(s.caption));
        sf.Fill(RECT{cx - arm, cy - bar / 2, cx + arm, cy - bar / 2 + bar}, s.ink);
        if (s.caption == u"+") sf.Fill(RECT{cx - bar / 2, cy - arm, cx - bar / 2 + bar, cy + arm}, s.ink);
        sf.Set(0, 0, Nudged(s.fill));
    } else if (st.rfind("scalebar-", 0) == 0 && st.size() > 9 &&
               std::all_of(st.begin() + 9, st.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // The map's scale bar: the distance above a bar whose end ticks stand N pixels apart.
        const int n = std::min(w, std::stoi(st.substr(9)));
        sf.Fill(all, s.fill);
        sf.Text(s.caption, RECT{0, 0, w, h - 5}, s.ink, std::min(12, h - 6), true);
        const int x0 = (w - n) / 2, y = h - 3;
        sf.Fill(RECT{x0, y, x0 + n, y + 2}, s.ink);
        sf.Fill(RECT{x0, y - 4, x0 + 2, y}, s.ink);
        sf.Fill(RECT{x0 + n - 2, y - 4, x0 + n, y}, s.ink);
        sf.Set(0, 0, Nudged(s.fill));
    } else if (st == "digit") {
        // One character of a number drawn from images (a digit, a point, a colon, a unit): the
        // whole rectangle in the fill, the character as tall as the image leaves room for.
        sf.Fill(all, s.fill);
        sf.Text(s.caption, all, s.ink, std::max(8, s.height - 2), true);
        sf.Set(0, 0, Nudged(s.fill));
    } else if (st == "crosshair") {
        // The map's centre mark: a cross in the fill colour whose crossing is the image's middle
        // pixel, its arms one pixel short of the edges, on a halo of the ink colour so that it
        // shows on dark and light ground alike; the rest is the key colour.
        sf.Fill(all, kKey);
        const int cx = w / 2, cy = h / 2;
        sf.Fill(RECT{cx - 1, 0, cx + 2, h}, s.ink);
        sf.Fill(RECT{0, cy - 1, w, cy + 2}, s.ink);
        sf.Fill(RECT{cx, 1, cx + 1, h - 1}, s.fill);
        sf.Fill(RECT{1, cy, w - 1, cy + 1}, s.fill);
    } else if (st == "strip1") {
        // A frame side drawn as it is, without a transparent colour: the whole rectangle.
        sf.Fill(all, s.fill);
    } else if (st.rfind("corner-", 0) == 0) {
        sf.Fill(all, s.ink); // outside the rounding: the page
        // A disc twice the corner's size whose centre is the corner's inner point.
        const std::string where = st.substr(7);
        const bool left = where[0] == 'l', top = where[1] == 't';
        const RECT disc{left ? 0 : -w, top ? 0 : -h, left ? 2 * w : w, top ? 2 * h : h};
        sf.Disc(disc, s.fill);
        // The corner's own colour, one step off: a transparent drawing cuts this one pixel, an
        // opaque one shows it as the corner (never the key colour).
        sf.Set(0, 0, Nudged(sf.At(0, 0)));
    } else if (st == "pin") {
        sf.Fill(all, kKey);
        sf.Shape({{2, w / 2 + 2}, {w - 3, w / 2 + 2}, {w / 2, h - 1}}, s.fill);
        sf.Disc(RECT{0, 0, w, w}, s.fill);
        sf.Text(s.caption, RECT{0, 0, w, w}, s.ink, 11, true);
    } else if (st == "body" || st == "body-right" || st == "body-top" || BodyLeftColumns(st) > 0 ||
               st == "pal8t" || st == "pal4" || st == "pal1") {
        sf.Fill(all, kKey);
        const bool sign = h > w + 4; // a landmark: a sign on a short post
        const int bodyH = sign ? w : h;
        const int c = std::max(1, std::min(w, bodyH) / 5);
        std::vector<POINT> body = Chamfered(w, bodyH, c);
        sf.Shape(body, s.fill);
        if (sign) sf.Shape({{w / 2 - 2, bodyH - 1}, {w / 2 + 1, bodyH - 1}, {w / 2, h - 1}}, s.fill);
        if (s.caption != u"-") {
            const int px = LatinAware(s, CaptionPixels(s, bodyH), bodyH);
            // body-right: the caption at the right end, leaving the rest for what is drawn on it
            // (a gauge's level blocks).
            if (st == "body-right") {
                sf.Text(s.caption, RECT{0, 0, w - 2 * c, bodyH}, s.ink, std::min(px, 14), false, DT_RIGHT);
            } else if (const int left = BodyLeftColumns(st); left > 0) {
                // body-left-N: the caption in the left N columns, as large as fits there, leaving
                // the rest for a value written over the image (a road class beside its speed).
                const int right = std::min(left, w), room = right - 2 * c;
                int size = std::min(px, 14);
                while (size > 8 && sf.TextWidth(s.caption, size, false) > room) --size;
                sf.Text(s.caption, RECT{c, 0, right - c, bodyH}, s.ink, size, false);
            } else if (st == "body-top") {
                // body-top: the caption in the rows above the bottom 25, which hold what is drawn
                // on it (a small gauge's level blocks).
                const int band = bodyH - 25;
                sf.Text(s.caption, RECT{0, 0, w, band}, s.ink, std::clamp(band - 2, 8, 14), false);
            } else {
                sf.Text(s.caption, RECT{0, 0, w, bodyH}, s.ink, px, w <= 24);
            }
        }
    } else if (st.rfind("icon-", 0) == 0) {
        sf.Fill(all, kKey);
        sf.Shape(Chamfered(w, h, std::max(1, std::min(w, h) / 5)), s.fill);
        if (!DrawButtonIcon(sf, s, st.substr(5))) throw std::runtime_error("unknown icon " + st);
    } else if (st == "frame1") {
        // A 1-bit frame around what it is drawn over: a chamfered ring three pixels wide, the key
        // inside it.
        sf.Fill(all, kKey);
        const int c = std::max(1, std::min(w, h) / 5);
        sf.Shape(Chamfered(w, h, c), s.fill);
        std::vector<POINT> inner = Chamfered(w - 6, h - 6, std::max(1, c - 1));
        for (POINT& p : inner) p.x += 3, p.y += 3;
        sf.Shape(inner, kKey);
    } else if (st == "result-row") {
        // A route result's row: its numbers are written from x 25 on, the distance above and the
        // time below; the units stand in the column left of them: the caption (the distance's
        // unit) at the top, a clock face for the hours and minutes at the bottom.
        sf.Fill(all, kKey);
        const int c = std::max(1, std::min(w, h) / 5);
        sf.Shape(Chamfered(w, h, c), s.fill);
        sf.Text(s.caption, RECT{0, 4, 25, 20}, s.ink, 12, true);
        const int cx = 13, cy = 31, r = 7;
        sf.Disc(RECT{cx - r, cy - r, cx + r + 1, cy + r + 1}, s.ink);
        sf.Disc(RECT{cx - r + 2, cy - r + 2, cx + r - 1, cy + r - 1}, s.fill);
        sf.Line({{cx, cy - r + 3}, {cx, cy}, {cx + r - 3, cy}}, s.ink, 2);
    } else if (st == "radio" || st == "radio-on") {
        // A radio mark: a ring in the ink colour around the fill, with a dot when chosen. A mark,
        // not a letter: it carries no caption.
        // The ring is as wide as the image and centred in its height: an image taller than it
        // keeps the row's touch area tall while taking little room beside its text.
        sf.Fill(all, kKey);
        const int d = std::min(w, h), top = (h - d) / 2;
        sf.Disc(RECT{0, top, d, top + d}, s.ink);
        sf.Disc(RECT{1, top + 1, d - 1, top + d - 1}, s.fill);
        if (st == "radio-on") sf.Disc(RECT{d / 4, top + d / 4, d - d / 4, top + d - d / 4}, s.ink);
    } else if (st == "check" || st == "check-on") {
        // A check box: a square in the ink colour around the fill, with a tick when checked.
        sf.Fill(all, s.ink);
        sf.Fill(RECT{1, 1, w - 1, h - 1}, s.fill);
        if (st == "check-on")
            sf.Line({{w / 5, h / 2}, {w * 2 / 5, h * 3 / 4 - 1}, {w * 4 / 5 - 1, h / 4}}, s.ink,
                    std::max(2, w / 8));
        sf.Set(0, 0, Nudged(s.ink));
    } else if (AngleOf(st) >= 0) {
        // A marker turned by the angle (degrees clockwise from north) about the image's centre:
        // an arrow, or a ring with a dot on it.
        sf.Fill(all, kKey);
        const double a = AngleOf(st) * 3.14159265358979 / 180;
        // A caption takes the bottom 14 rows; the marker turns in the square above it.
        const int markH = s.caption.empty() ? h : h - 14;
        const double cx = (w - 1) / 2.0, cy = (markH - 1) / 2.0, r = std::min(w, markH) / 2.0 - 1;
        const auto turn = [&](double x, double y) {
            return POINT{static_cast<LONG>(std::lround(cx + x * std::cos(a) - y * std::sin(a))),
                         static_cast<LONG>(std::lround(cy + x * std::sin(a) + y * std::cos(a)))};
        };
        if (st.rfind("ring-", 0) == 0) {
            sf.Disc(RECT{0, 0, w, h}, s.fill);
            sf.Disc(RECT{3, 3, w - 3, h - 3}, kKey);
            const POINT dot = turn(0, -r + 1);
            sf.Disc(RECT{dot.x - 3, dot.y - 3, dot.x + 4, dot.y + 4}, s.ink);
        } else {
            // A light rim around the whole arrow keeps its dark half apart from a dark (night) map.
            const std::vector<POINT> outline{turn(0, -r), turn(r * 0.7, r * 0.8), turn(0, r * 0.35),
                                             turn(-r * 0.7, r * 0.8), turn(0, -r)};
            sf.Line(outline, kArrowRim, 3);
            sf.Shape({turn(0, -r), turn(r * 0.7, r * 0.8), turn(0, r * 0.35), turn(-r * 0.7, r * 0.8)},
                     s.fill);
            sf.Shape({turn(0, -r), turn(0, r * 0.35), turn(-r * 0.7, r * 0.8)}, s.ink);
        }
        if (!s.caption.empty()) sf.Text(s.caption, RECT{0, h - 14, w, h}, s.ink, 12, true);
    } else {
        throw std::runtime_error("unknown style " + st);
    }
}

GdiDibImage ToDib(const Surface& sf, int bitCount) {
    GdiDibImage image;
    image.width = sf.w;
    image.height = sf.h;
    image.bitCount = bitCount;
    image.bits.assign(DibRowBytes(bitCount, sf.w) * sf.h, 0);
    return image;
}

void PutIndex(GdiDibImage& image, int x, int y, int index) {
    BYTE* row = image.bits.data() + static_cast<std::size_t>(image.height - 1 - y) * image.RowBytes();
    if (image.bitCount == 8)
        row[x] = static_cast<BYTE>(index);
    else if (image.bitCount == 4)
        row[x / 2] |= static_cast<BYTE>(index << (x % 2 ? 0 : 4));
    else
        row[x / 8] |= static_cast<BYTE>(index << (7 - x % 8));
}

long Distance(COLORREF a, COLORREF b) {
    const long dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b),
               db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// A palette image: entry 0 the key (transparent in tRNS for 8 bits), then the colours drawn.
GdiDibImage Quantise(const Surface& sf, const SkinImageSpec& s, int bitCount) {
    GdiDibImage image = ToDib(sf, bitCount);
    const int size = 1 << bitCount;
    std::vector<COLORREF> palette{kKey};
    if (bitCount == 8) {
        std::map<COLORREF, int> counts;
        for (int y = 0; y < sf.h; ++y)
            for (int x = 0; x < sf.w; ++x)
                if (sf.At(x, y) != kKey) ++counts[sf.At(x, y)];
        std::vector<std::pair<int, COLORREF>> byCount;
        for (auto [c, n] : counts) byCount.push_back({-n, c});
        std::sort(byCount.begin(), byCount.end());
        for (auto [n, c] : byCount)
            if (static_cast<int>(palette.size()) < size) palette.push_back(c);
        image.transparentCount = 1;
    } else if (bitCount == 4) {
        // A ramp from the fill to the caption colour.
        for (int i = 0; i < 15; ++i) {
            const auto mix = [&](int a, int b) { return (a * (14 - i) + b * i + 7) / 14; };
            palette.push_back(RGB(mix(GetRValue(s.fill), GetRValue(s.ink)),
                                  mix(GetGValue(s.fill), GetGValue(s.ink)),
                                  mix(GetBValue(s.fill), GetBValue(s.ink))));
        }
    } else {
        palette = {kKey, s.fill};
    }
    palette.resize(size, RGB(0, 0, 0));
    for (int i = 0; i < size; ++i)
        image.palette.push_back(
            RGBQUAD{GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0});
    for (int y = 0; y < sf.h; ++y)
        for (int x = 0; x < sf.w; ++x) {
            const COLORREF c = sf.At(x, y);
            int best = 0;
            if (c != kKey) {
                long bestD = -1;
                for (int i = 1; i < size; ++i) {
                    const long d = Distance(c, palette[i]);
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
            }
            PutIndex(image, x, y, best);
        }
    return image;
}

GdiDibImage TrueColour(const Surface& sf) {
    GdiDibImage image = ToDib(sf, 24);
    for (int y = 0; y < sf.h; ++y)
        for (int x = 0; x < sf.w; ++x) {
            BYTE* p = image.bits.data() + static_cast<std::size_t>(sf.h - 1 - y) * image.RowBytes() + x * 3;
            const COLORREF c = sf.At(x, y);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return image;
}

void Le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::vector<SkinImageSpec> ReadSkinManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<SkinImageSpec> specs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '|');
        try {
            if (f.size() != 6) throw std::runtime_error("six fields expected");
            SkinImageSpec s;
            s.name = f[0];
            const std::size_t x = f[1].find('x');
            if (x == std::string::npos) throw std::runtime_error("size is WxH");
            s.width = std::stoi(f[1].substr(0, x));
            s.height = std::stoi(f[1].substr(x + 1));
            if (s.width < 1 || s.height < 1 || s.width > 320 || s.height > 320)
                throw std::runtime_error("bad size");
            s.style = f[2];
            s.caption = f[3] == "-" ? u"" : Utf8ToUtf16(f[3]);
            s.fill = ParseColour(f[4]);
            s.ink = ParseColour(f[5]);
            if (Utf8ToCp949(s.name).size() > 255) throw std::runtime_error("name too long");
            specs.push_back(std::move(s));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return specs;
}

std::vector<std::uint8_t> DrawSkinImage(const SkinImageSpec& spec) {
    Surface sf(spec.width, spec.height);
    DrawShape(sf, spec);
    GdiDibImage image;
    if (spec.style == "pal8t" || spec.style.rfind("radio", 0) == 0 || spec.style.rfind("check", 0) == 0 ||
        AngleOf(spec.style) >= 0 || IsTurnArrowStyle(spec.style) || spec.style == "limit-sign")
        image = Quantise(sf, spec, 8);
    else if (spec.style == "pal4" || spec.style.rfind("level-", 0) == 0 ||
             spec.style.rfind("numeral4", 0) == 0)
        image = Quantise(sf, spec, 4);
    else if (spec.style == "pal1" || spec.style == "strip1" || spec.style == "frame1")
        image = Quantise(sf, spec, 1);
    else
        image = TrueColour(sf);
    std::vector<BYTE> png;
    std::string error;
    if (!GdiEncodePngDib(image, png, &error)) throw std::runtime_error(spec.name + ": " + error);
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

std::u16string CaptionGlyphsMissing(const std::u16string& caption) {
    std::u16string missing;
    if (caption.empty()) return missing;
    Surface sf(1, 1);
    // Captions are drawn in both weights of the caption face.
    for (const int weight : {FW_NORMAL, FW_BOLD}) {
        HFONT font = CreateFontW(-12, 0, 0, 0, weight, 0, 0, 0, HANGEUL_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                 u"NORMAL");
        HGDIOBJ of = SelectObject(sf.dc, font);
        std::vector<WORD> index(caption.size());
        const DWORD n = GetGlyphIndicesW(sf.dc, caption.c_str(), static_cast<int>(caption.size()),
                                         index.data(), GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(sf.dc, of);
        DeleteObject(font);
        for (std::size_t i = 0; i < caption.size(); ++i)
            if ((n == GDI_ERROR || index[i] == 0xFFFF) && missing.find(caption[i]) == std::u16string::npos)
                missing += caption[i];
    }
    return missing;
}

namespace {

// The manifest files of the folder (*.txt), in name order.
std::vector<std::string> ManifestFiles(const std::string& manifestDir) {
    std::vector<std::string> manifests;
    for (const auto& entry : std::filesystem::directory_iterator(manifestDir))
        if (entry.path().extension() == ".txt") manifests.push_back(entry.path().string());
    std::sort(manifests.begin(), manifests.end());
    return manifests;
}

// "U+C774 (이)": a character as the refusals name it.
std::string CharacterWords(char16_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return std::string(code) + " (" + Utf16ToUtf8(std::u16string(1, c)) + ")";
}

} // namespace

std::string SkinFontRefusal(const std::string& manifestDir) {
    const gdi::KoreanFontFiles& fonts = gdi::ProcessKoreanFonts();
    if (fonts.regular.empty())
        return "the skin's images carry Korean captions, drawn into them as the device is written, and no "
               "font with Korean letters (Hangul) was found (looked for " +
               fonts.lookedFor +
               "): nothing was written. Install a Korean font (Debian: apt-get install fonts-nanum) or name "
               "one with VELKO_FONT=FILE";
    for (const std::string& path : ManifestFiles(manifestDir))
        for (const SkinImageSpec& spec : ReadSkinManifest(path))
            if (const std::u16string missing = CaptionGlyphsMissing(spec.caption); !missing.empty())
                return "the skin image " + spec.name + " (" + path + ") carries " +
                       CharacterWords(missing[0]) + " in its caption, which the Korean font (" +
                       fonts.regular +
                       (fonts.bold != fonts.regular ? ", bold " + fonts.bold : std::string()) +
                       ") has not: nothing was written. Name a font that has it with VELKO_FONT=FILE "
                       "(Debian's fonts-nanum has every one)";
    return {};
}

std::vector<std::string> SkinCaptionLines(const std::string& manifestDir) {
    const std::vector<std::string> manifests = ManifestFiles(manifestDir);
    const bool wasOn = GdiDrawLogEnabled();
    GdiDrawLogEnable(true);
    std::vector<std::string> lines;
    for (const std::string& path : manifests) {
        for (const SkinImageSpec& spec : ReadSkinManifest(path)) {
            Surface sf(spec.width, spec.height);
            DrawShape(sf, spec);
            for (const GdiDrawRecord& r : GdiDrawLogRecords(sf.bitmap))
                if (r.kind == GdiDrawRecord::Kind::Text)
                    lines.push_back(spec.name + "\t" + GdiDrawRecordLine(r));
        }
    }
    GdiDrawLogEnable(wasOn);
    return lines;
}

std::vector<std::uint8_t>
PackSkinArchive(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& images) {
    if (images.size() > 32767) throw std::runtime_error("too many skin images");
    std::vector<std::uint8_t> out;
    Le(out, 0, 4);
    Le(out, 0, 2);
    Le(out, static_cast<std::uint32_t>(images.size()), 2);
    Le(out, 0, 2);
    std::uint64_t at = 10 + 264ull * images.size();
    for (const auto& [name, png] : images) {
        std::string cp949 = Utf8ToCp949(name);
        if (cp949.empty() || cp949.size() > 255) throw std::runtime_error("bad skin name " + name);
        cp949.resize(256, '\0');
        out.insert(out.end(), cp949.begin(), cp949.end());
        Le(out, static_cast<std::uint32_t>(at), 4);
        Le(out, static_cast<std::uint32_t>(png.size()), 4);
        at += png.size();
        if (at > 0xFFFFFFFFull) throw std::runtime_error("skin archive too large");
    }
    for (const auto& [name, png] : images) out.insert(out.end(), png.begin(), png.end());
    return out;
}

std::vector<std::uint8_t> ClickWav() {
    constexpr int kRate = 22050;
    constexpr int kSamples = kRate * 40 / 1000; // 882
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
    Le(out, 36 + kSamples * 2, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
    Le(out, 16, 4);
    Le(out, 1, 2); // PCM
    Le(out, 1, 2); // mono
    Le(out, kRate, 4);
    Le(out, kRate * 2, 4);
    Le(out, 2, 2);
    Le(out, 16, 2);
    for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
    Le(out, kSamples * 2, 4);
    for (int i = 0; i < kSamples; ++i) {
        // A 2 kHz tick that dies away within the 40 ms.
        const double t = static_cast<double>(i) / kRate;
        const double v = std::sin(2 * 3.14159265358979 * 2000 * t) * std::exp(-t * 150) * 12000;
        Le(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))), 2);
    }
    return out;
}

ScaleBarFit FitScaleBar(int metres, double metresPerPixel, int widthPixels) {
    if (metres <= 0 || !(metresPerPixel > 0))
        throw std::invalid_argument("a scale bar needs a distance and a scale");
    auto pixels = [&](int m) { return static_cast<int>(std::lround(m / metresPerPixel)); };
    while (metres > 1 && pixels(metres) > widthPixels) {
        // The next smaller round distance: 5 -> 2 -> 1 -> 0.5 of each power of ten.
        int power = 1;
        while (power * 10 <= metres) power *= 10;
        const int lead = metres / power;
        metres = lead > 5 ? 5 * power : lead > 2 ? 2 * power : lead > 1 ? power : power / 2;
    }
    if (pixels(metres) > widthPixels) throw std::runtime_error("no scale bar distance fits its image");
    return ScaleBarFit{metres, pixels(metres)};
}

int ScaleBarCaptionMetres(const std::u16string& caption) {
    std::size_t digits = 0;
    int value = 0;
    for (; digits < caption.size() && digits < 6 && caption[digits] >= u'0' && caption[digits] <= u'9';
         ++digits)
        value = value * 10 + (caption[digits] - u'0');
    if (digits == 0) return 0;
    const std::u16string unit = caption.substr(digits);
    return unit == u"m" ? value : unit == u"km" ? value * 1000 : 0;
}

namespace {

std::u16string ScaleBarCaption(int metres) {
    const std::string text = metres >= 1000 && metres % 1000 == 0 ? std::to_string(metres / 1000) + "km"
                                                                  : std::to_string(metres) + "m";
    return std::u16string(text.begin(), text.end());
}

// The manifest line of a scale bar redrawn for the ground its level's pixels cover.
SkinImageSpec TrueScaleBar(SkinImageSpec spec, const std::array<double, 16>& groundMetresPerPixel) {
    constexpr std::string_view kPrefix = "DistBar\\";
    if (spec.name.rfind(kPrefix, 0) != 0 || spec.style.rfind("scalebar-", 0) != 0) return spec;
    const int image = std::atoi(spec.name.c_str() + kPrefix.size());
    const int metres = ScaleBarCaptionMetres(spec.caption);
    if (metres <= 0) return spec;
    for (int level = 1; level <= 16; ++level) {
        const double ground = groundMetresPerPixel[static_cast<std::size_t>(level - 1)];
        if (ground <= 0 || NaviDistBar::ImageIndex(level) + 1 != image) continue;
        const ScaleBarFit fit = FitScaleBar(metres, ground, spec.width);
        spec.style = "scalebar-" + std::to_string(fit.pixels);
        spec.caption = ScaleBarCaption(fit.metres);
        break;
    }
    return spec;
}

} // namespace

SkinSummary BuildSkinStage(const DeviceLayout& layout, const std::string& manifestDir,
                           const std::array<double, 16>* groundMetresPerPixel) {
    const std::vector<std::string> manifests = ManifestFiles(manifestDir);
    if (manifests.empty()) throw std::runtime_error("no skin manifests in " + manifestDir);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> images;
    std::map<std::string, std::string> seen;
    for (const std::string& path : manifests) {
        for (const SkinImageSpec& spec : ReadSkinManifest(path)) {
            if (!seen.emplace(spec.name, path).second)
                throw std::runtime_error("skin image " + spec.name + " twice (" + seen[spec.name] + ", " +
                                         path + ")");
            // A character the font lacks would show as its missing-character box on the screen.
            if (const std::u16string missing = CaptionGlyphsMissing(spec.caption); !missing.empty())
                throw std::runtime_error(path + ": skin image " + spec.name + ": the caption font has no " +
                                         CharacterWords(missing[0]));
            images.emplace_back(
                spec.name,
                DrawSkinImage(groundMetresPerPixel ? TrueScaleBar(spec, *groundMetresPerPixel) : spec));
        }
    }
    for (auto& [name, png] : DrawWeatherImages()) {
        if (!seen.emplace(name, "the weather group").second)
            throw std::runtime_error("skin image " + name + " twice");
        images.emplace_back(name, std::move(png));
    }
    const std::vector<std::uint8_t> archive = PackSkinArchive(images);
    WriteFileAtomic(layout.resDir + "/ResData.bin", archive);
    WriteFileAtomic(layout.resDir + "/click.wav", ClickWav());
    return SkinSummary{static_cast<int>(images.size()), archive.size()};
}

} // namespace mkdev
