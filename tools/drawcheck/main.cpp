// velko-drawcheck: checks frames against the draw logs written beside them (NAME.draw.txt, see
// platform/gdi/DrawLog.h), or lays frames out on one contact sheet.
//
//   velko-drawcheck [--min-height N] [--min-contrast R] [--captions FILE] [--labels FILE] [--allow FILE]
//                   FRAME.png...
//   velko-drawcheck --sheet OUT.png [--columns N] FRAME.png...
//
// A frame is legible when no pixel has the skin's key colour (magenta), every text's font is at
// least N pixels high (default 11: the screens' own fonts are 13 and up, and Hangul stays
// legible down to 11 at this resolution), no text box overlaps another text or a control or image that is not
// its own, nothing drawn later hides part of a text, no text is cut off by its box, no text is the
// name of a control or a format string, and each text stands out from what lies behind it: its
// contrast ratio with it (as the web's accessibility guidelines compute it) at least R (default
// 2.5; 4.5 is the guidelines' bar for small text).
// --captions names the captions the skin's images carry (velko-mkdevice --skin-captions): each
// logged image of that name brings its captions in as texts. --labels lists, one a line, control
// names that are also the control's own label; any other text equal to a control's name is a
// placeholder.
// Each finding prints as `finding frame=F check=C text="T" ...`; findings the allow-list names
// (lines `FRAME<TAB>CHECK<TAB>TEXT<TAB>reason`, or `FRAME<TAB>CHECK<TAB>TEXT<TAB>OWNER<TAB>reason` for
// a text of that owner only; a trailing '*' matches any rest, a leading one any start) print as
// `expected ...`.
// Exit 0 when every finding is expected, 1 otherwise (or when the sheet cannot be written), 2 for
// bad arguments, unreadable files or a sheet larger than the largest (16384 pixels a side, 256 MB).
#include "platform/files/InputFile.h"
#include "platform/files/OutputFile.h"
#include "platform/base/CString.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/Gdi.h"
#include "tools/common/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Finding {
    std::string frame;
    std::string check;
    std::string text;
    std::string detail;
    std::string owner; // who drew the text
};

struct Allowed {
    std::string frame, check, text, owner, reason;
    bool used = false;
};

std::string Utf8(const std::u16string& s) {
    return CString(s.c_str()).ToUtf8();
}

std::string Stem(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.ends_with(".png")) name.resize(name.size() - 4);
    return name;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
long Area(const RECT& r) {
    return Empty(r) ? 0 : static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}
std::string Box(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// a is b or one of the owners b was drawn inside.
bool Encloses(const std::u16string& a, const std::u16string& b) {
    if (a.empty()) return true;
    return b.size() >= a.size() && b.compare(0, a.size(), a) == 0 &&
           (b.size() == a.size() || b[a.size()] == u'/');
}

// A logged colour (COLORREF, red in the low byte) as the frame's pixels hold colours (0xRRGGBB).
unsigned Rgb(COLORREF c) {
    return static_cast<unsigned>(GetRValue(c)) << 16 | static_cast<unsigned>(GetGValue(c)) << 8 |
           GetBValue(c);
}

// Relative luminance of an sRGB colour (0xRRGGBB, 0..1).
double Luminance(std::uint32_t rgb) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}
double Contrast(std::uint32_t a, std::uint32_t b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
int Distance(std::uint32_t a, std::uint32_t b) {
    return std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)) +
           std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) + std::abs(int(a & 0xFF) - int(b & 0xFF));
}

// Input limits: a list or draw log of more than this is not one of ours.
constexpr std::uint64_t kMaxTextBytes = 64u << 20;
constexpr std::uint64_t kMaxPngBytes = 64u << 20;

// A text input read whole as the input rules allow (a regular file under the limit); false with
// error set otherwise.
bool ReadText(const std::string& path, std::istringstream& in, std::string& error) {
    std::string text;
    if (!InputFile::ReadAll(path, kMaxTextBytes, text, error)) return false;
    in.str(std::move(text));
    return true;
}

bool LoadLog(const std::string& path, std::vector<GdiDrawRecord>& out) {
    std::istringstream in;
    std::string error;
    if (!ReadText(path, in, error)) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        GdiDrawRecord r;
        if (!GdiParseDrawRecordLine(line, r)) return false;
        out.push_back(std::move(r));
    }
    return true;
}

// A text that is a format string or a numbered placeholder rather than something for the driver:
// a printf conversion (%d, %5.1f, %s ...) or "{" before a digit.
bool LooksLikeFormat(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '{' && digit(text[i + 1])) return true;
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < text.size() && (std::strchr("-+ 0#.", text[j]) || digit(text[j]))) ++j;
        while (j < text.size() && text[j] == 'l') ++j;
        if (j < text.size() && std::strchr("dsfuxXcS", text[j])) return true;
    }
    return false;
}

// A frame read as the input rules allow, then decoded.
bool LoadPng(const std::string& path, GdiRgbaImage& image, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!InputFile::ReadAll(path, kMaxPngBytes, bytes, error)) return false;
    if (!GdiDecodePng(bytes.data(), bytes.size(), image, &error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Every input must be a regular file under its limit before any of it is read: a pipe would hang
// the check, /dev/zero would fill the memory. A frame's draw log may be missing (a finding), but
// one that is there must be a file too.
bool InputsUsable(const std::vector<std::string>& frames, const std::vector<std::string>& lists, bool logs) {
    std::string error;
    for (const std::string& path : lists) {
        InputFile f;
        if (!path.empty() && !f.Open(path, kMaxTextBytes, error)) {
            std::fprintf(stderr, "velko-drawcheck: %s\n", error.c_str());
            return false;
        }
    }
    for (const std::string& frame : frames) {
        InputFile f;
        if (!f.Open(frame, kMaxPngBytes, error)) {
            std::fprintf(stderr, "velko-drawcheck: %s\n", error.c_str());
            return false;
        }
        if (!logs || frame.size() < 4) continue;
        const std::string log = frame.substr(0, frame.size() - 4) + ".draw.txt";
        struct stat st {};
        if (::lstat(log.c_str(), &st) != 0) continue;
        if (!f.Open(log, kMaxTextBytes, error)) {
            std::fprintf(stderr, "velko-drawcheck: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

using Captions = std::map<std::u16string, std::vector<GdiDrawRecord>>;

bool LoadCaptions(const std::string& path, Captions& out, std::string& error) {
    std::istringstream in;
    if (!ReadText(path, in, error)) return false;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        GdiDrawRecord r;
        if (tab == std::string::npos || !GdiParseDrawRecordLine(line.substr(tab + 1), r)) return false;
        out[CString::FromUtf8(line.substr(0, tab)).Str()].push_back(r);
    }
    return true;
}

// The captions of the logged images, as texts where the images put them.
void AddCaptions(std::vector<GdiDrawRecord>& records, const Captions& captions) {
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        const GdiDrawRecord image = records[i];
        if (image.kind != GdiDrawRecord::Kind::Image || image.text.empty()) continue;
        auto it = captions.find(image.text);
        if (it == captions.end()) continue;
        for (const GdiDrawRecord& c : it->second) {
            GdiDrawRecord t = c;
            t.owner = image.owner;
            t.box = RECT{c.box.left + image.box.left, c.box.top + image.box.top, c.box.right + image.box.left,
                         c.box.bottom + image.box.top};
            const RECT inImage{c.shown.left + image.box.left, c.shown.top + image.box.top,
                               c.shown.right + image.box.left, c.shown.bottom + image.box.top};
            t.shown = Intersect(inImage, image.shown);
            // Something drawn later over part of the image may lie on its caption (and may have
            // taken that part of it away).
            t.hiddenAt = Intersect(image.hiddenAt, inImage);
            if (!Empty(t.hiddenAt)) t.hiddenBy = image.hiddenBy;
            records.push_back(t);
        }
    }
}

void CheckFrame(const std::string& png, int minHeight, double minContrast, const Captions& captions,
                const std::set<std::u16string>& labels, std::vector<Finding>& findings) {
    const std::string frame = Stem(png);
    auto add = [&](const std::string& check, const std::u16string& text, const std::string& detail,
                   const std::u16string& owner = u"") {
        findings.push_back(Finding{frame, check, Utf8(text), detail, Utf8(owner)});
    };
    GdiRgbaImage image;
    std::string error;
    if (!LoadPng(png, image, error)) {
        add("unreadable", u"", error);
        return;
    }
    const std::string logPath = png.substr(0, png.size() - 4) + ".draw.txt";
    std::vector<GdiDrawRecord> records;
    if (!LoadLog(logPath, records)) {
        add("unreadable", u"", "no draw log " + logPath);
        return;
    }
    AddCaptions(records, captions);
    auto pixel = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFF;
    };

    // The key colour.
    int keyed = 0, kx = 0, ky = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixel(x, y) == 0xFF00FF && keyed++ == 0) kx = x, ky = y;
    if (keyed)
        add("keycolour", u"",
            std::to_string(keyed) + " pixels, first at " + std::to_string(kx) + "," + std::to_string(ky));

    // Names of the controls and of the images (the last part of a skin entry) on the frame.
    std::set<std::u16string> controlNames;
    for (const GdiDrawRecord& r : records) {
        if (r.kind == GdiDrawRecord::Kind::Control) controlNames.insert(r.text);
        if (r.kind == GdiDrawRecord::Kind::Image && !r.text.empty())
            controlNames.insert(r.text.substr(r.text.find_last_of(u'\\') + 1));
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        const GdiDrawRecord& t = records[i];
        // A sliver of two pixels or less (the edge of a text under something else) shows nothing.
        if (t.kind != GdiDrawRecord::Kind::Text || t.shown.right - t.shown.left <= 2 ||
            t.shown.bottom - t.shown.top <= 2)
            continue;
        const std::string where = "box=" + Box(t.shown) + " owner=" + Utf8(t.owner);
        // The font's height as asked for, the measure the screens' fonts are given in.
        const int height = t.fontHeight > 0 ? t.fontHeight : t.cellHeight;
        if (height < minHeight)
            add("small", t.text,
                "cell=" + std::to_string(height) + " font=" + std::to_string(t.fontHeight) + " " + where,
                t.owner);
        if (!t.hiddenBy.empty())
            add("hidden", t.text, "by=" + Utf8(t.hiddenBy) + " at=" + Box(t.hiddenAt) + " " + where, t.owner);
        // Cut by its box; a text running off the screen's edge is a map label the map scrolls, and
        // one that later drawing covers is reported as hidden.
        const RECT frameBox{0, 0, image.width, image.height};
        const bool offScreen = !Inside(t.box, frameBox) && Inside(Intersect(t.box, frameBox), t.shown);
        if (!offScreen && t.hiddenBy.empty() &&
            (t.shown.right - t.shown.left < t.box.right - t.box.left - 2 ||
             t.shown.bottom - t.shown.top < t.box.bottom - t.box.top - 3))
            add("cut", t.text, "whole=" + Box(t.box) + " " + where, t.owner);
        if (controlNames.count(t.text) && !labels.count(t.text)) add("name", t.text, where, t.owner);
        if (LooksLikeFormat(Utf8(t.text))) add("format", t.text, where, t.owner);

        // A hidden text is reported as such; what lies under something else crosses nothing.
        for (std::size_t j = 0; j < records.size() && t.hiddenBy.empty(); ++j) {
            const GdiDrawRecord& o = records[j];
            if (j == i || Empty(o.shown) || !o.hiddenBy.empty()) continue;
            const RECT both = Intersect(t.shown, o.shown);
            if (Area(both) < 4) continue;
            if (o.kind == GdiDrawRecord::Kind::Text) {
                if (j < i) continue; // each pair once
                if (o.text == t.text && o.owner == t.owner) continue;
                add("overlap", t.text, "with=\"" + Utf8(o.text) + "\" at=" + Box(both) + " " + where,
                    t.owner);
            } else if (!Encloses(o.owner, t.owner) && !Inside(t.shown, o.shown) &&
                       both.right - both.left >= 3 && both.bottom - both.top >= 3 && Area(both) >= 16) {
                // A control or image wholly behind a text is its backdrop; one that covers only
                // part of it crosses it (boxes that merely touch, a few pixels deep, do not count).
                add(o.kind == GdiDrawRecord::Kind::Control ? "overcontrol" : "overimage", t.text,
                    "with=" + Utf8(o.owner) + " at=" + Box(both) + " " + where, t.owner);
            }
        }

        // Contrast against what lies behind: a haloed text's halo, else the commonest colour of
        // the box that is not the text's (a hidden text's box shows what covers it instead).
        if (!t.hiddenBy.empty()) continue;
        if (t.haloed) {
            const double ratio = Contrast(Rgb(t.color), Rgb(t.halo));
            if (ratio < minContrast) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "ratio=%.2f halo=%06X ", ratio, Rgb(t.halo));
                add("contrast", t.text, detail + where, t.owner);
            }
            continue;
        }
        const RECT in = Intersect(t.shown, RECT{0, 0, image.width, image.height});
        std::map<std::uint32_t, int> counts;
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x)
                if (Distance(pixel(x, y), Rgb(t.color)) > 60) ++counts[pixel(x, y)];
        if (!counts.empty()) {
            const auto back =
                std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            const double ratio = Contrast(Rgb(t.color), back->first);
            if (ratio < minContrast) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "ratio=%.2f back=%06X ", ratio, back->first);
                add("contrast", t.text, detail + where, t.owner);
            }
        } else if (Area(in) > 0) {
            add("contrast", t.text, "ratio=1.00 " + where, t.owner);
        }
    }
}

// "*" matches anything, "abc*" anything that begins with abc, "*abc" anything that ends with abc.
bool Matches(const std::string& pattern, const std::string& value) {
    if (!pattern.empty() && pattern.back() == '*')
        return value.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    // "*abc" anything that ends with abc.
    if (pattern.size() > 1 && pattern.front() == '*')
        return value.size() >= pattern.size() - 1 &&
               value.compare(value.size() - (pattern.size() - 1), pattern.size() - 1, pattern, 1) == 0;
    return pattern == value;
}

bool LoadAllowList(const std::string& path, std::vector<Allowed>& out, std::string& error) {
    std::istringstream in;
    if (!ReadText(path, in, error)) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t')) fields.push_back(f);
        // FRAME CHECK TEXT REASON, or FRAME CHECK TEXT OWNER REASON.
        if (fields.size() < 4 || fields.back().empty()) {
            std::fprintf(stderr,
                         "velko-drawcheck: allow-list line without frame, check, text and reason: %s\n",
                         line.c_str());
            return false;
        }
        const bool owned = fields.size() >= 5;
        out.push_back(
            Allowed{fields[0], fields[1], fields[2], owned ? fields[3] : "*", owned ? fields[4] : fields[3]});
    }
    return true;
}

// The largest sheet: the drawing library's largest bitmap, in sides and in bytes (4 a pixel).
constexpr long long kMaxSheetSide = 16384;
constexpr long long kMaxSheetBytes = 256LL << 20;

// The contact sheet: frames in a grid, each with its name below.
int Sheet(const std::string& out, int columns, const std::vector<std::string>& frames) {
    const int caption = 18, gap = 6;
    const long long count = static_cast<long long>(frames.size());
    const long long rows = (count + columns - 1) / columns;
    std::vector<GdiRgbaImage> images(frames.size());
    int cellW = 0, cellH = 0;
    long long width = 0, height = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string error;
        if (!LoadPng(frames[i], images[i], error)) {
            std::fprintf(stderr, "velko-drawcheck: %s: %s\n", frames[i].c_str(), error.c_str());
            return velko::kExitFailed;
        }
        cellW = std::max(cellW, images[i].width);
        cellH = std::max(cellH, images[i].height);
        // The sheet only grows with the frames read: one too large is refused at once.
        width = columns * (cellW + gap + 0LL) + gap;
        height = rows * (cellH + caption + gap + 0LL) + gap;
        if (width > kMaxSheetSide || height > kMaxSheetSide || width * height * 4 > kMaxSheetBytes) {
            std::fprintf(stderr,
                         "velko-drawcheck: --sheet %s: %lld frames of %d x %d pixels in %d columns make a "
                         "sheet of %lld x %lld pixels; a sheet is at most %lld pixels a side and %lld MB "
                         "(give more --columns, up to 64, or fewer frames)\n",
                         out.c_str(), count, cellW, cellH, columns, width, height, kMaxSheetSide,
                         kMaxSheetBytes >> 20);
            return velko::kExitUsage;
        }
    }
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP sheet = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!sheet) {
        std::fprintf(stderr, "velko-drawcheck: --sheet %s: no memory for a sheet of %lld x %lld pixels\n",
                     out.c_str(), width, height);
        if (dc) DeleteDC(dc);
        return velko::kExitFailed;
    }
    HGDIOBJ old = SelectObject(dc, sheet);
    RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    HBRUSH grey = CreateSolidBrush(RGB(96, 96, 96));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    HFONT font = CreateFontW(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0, u"NORMAL");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int x0 = gap + static_cast<int>(i % columns) * (cellW + gap);
        const int y0 = gap + static_cast<int>(i / columns) * (cellH + caption + gap);
        const GdiRgbaImage& img = images[i];
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x] =
                    img.pixels[static_cast<std::size_t>(y) * img.width + x] & 0xFFFFFF;
        RECT text{x0, y0 + cellH + 1, x0 + cellW, y0 + cellH + caption};
        const std::u16string name = CString::FromUtf8(Stem(frames[i])).Str();
        DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, old);
    std::string error;
    const bool saved = GdiSavePng(sheet, out, error);
    DeleteObject(sheet);
    DeleteDC(dc);
    if (!saved) {
        std::fprintf(stderr, "velko-drawcheck: %s\n", error.c_str());
        return velko::kExitFailed;
    }
    std::printf("sheet=%s frames=%zu\n", out.c_str(), frames.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-drawcheck",
        "[--min-height N] [--min-contrast R] [--captions FILE] [--labels FILE]\n"
        "  [--allow FILE] FRAME.png...\n"
        "--sheet OUT.png [--columns N] FRAME.png...",
        "Checks frames against the draw logs written beside them (NAME.draw.txt), or lays them "
        "out on a captioned contact sheet.");
    // The checker's own drawing (the sheet) is never logged.
    GdiDrawLogEnable(false);
    int minHeight = 11, columns = 6;
    double minContrast = 2.5;
    std::string allowPath, sheet, captionsPath, labelsPath;
    std::vector<std::string> frames;
    cli.Option("--min-height", minHeight, velko::Whole("N", 1, 320, "pixels"),
               "the least legible text height")
        .Default("11");
    cli.Option("--min-contrast", minContrast, velko::Real("R", 1, 21, "a contrast ratio R:1"),
               "the least contrast of a text against its ground")
        .Default("2.5");
    cli.Option("--captions", captionsPath, velko::Text("FILE"),
               "where the skin's images carry their captions (velko-mkdevice --skin-captions writes it)");
    cli.Option("--labels", labelsPath, velko::Text("FILE"), "texts that are labels, one a line");
    cli.Option("--allow", allowPath, velko::Text("FILE"),
               "the findings expected, which do not fail the check");
    cli.Option("--sheet", sheet, velko::Text("OUT.png"),
               "lays the frames out on a contact sheet written here");
    cli.Option("--columns", columns, velko::Whole("N", 1, 64), "the sheet's columns").Default("6");
    cli.Positionals(frames, velko::Text("FRAME.png"), "the frames").Required();
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (!InputsUsable(frames, {allowPath, captionsPath, labelsPath}, sheet.empty())) return 2;
    if (!sheet.empty()) {
        if (std::string error; !CheckOutputPath(sheet, error)) {
            std::fprintf(stderr, "velko-drawcheck: --sheet %s\n", error.c_str());
            return 2;
        }
        return Sheet(sheet, columns, frames);
    }

    std::vector<Allowed> allowed;
    std::string error;
    if (!allowPath.empty() && !LoadAllowList(allowPath, allowed, error)) {
        std::fprintf(stderr, "velko-drawcheck: cannot read the allow-list %s: %s\n", allowPath.c_str(),
                     error.c_str());
        return velko::kExitFailed;
    }
    Captions captions;
    if (!captionsPath.empty() && !LoadCaptions(captionsPath, captions, error)) {
        std::fprintf(stderr, "velko-drawcheck: cannot read the captions %s: %s\n", captionsPath.c_str(),
                     error.c_str());
        return velko::kExitFailed;
    }
    std::set<std::u16string> labels;
    if (!labelsPath.empty()) {
        std::istringstream in;
        if (!ReadText(labelsPath, in, error)) {
            std::fprintf(stderr, "velko-drawcheck: cannot read the labels %s: %s\n", labelsPath.c_str(),
                         error.c_str());
            return velko::kExitFailed;
        }
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') labels.insert(CString::FromUtf8(line).Str());
    }
    std::vector<Finding> findings;
    for (const std::string& f : frames) CheckFrame(f, minHeight, minContrast, captions, labels, findings);
    int unexpected = 0, expected = 0;
    for (const Finding& f : findings) {
        Allowed* match = nullptr;
        for (Allowed& a : allowed)
            if (Matches(a.frame, f.frame) && Matches(a.check, f.check) && Matches(a.text, f.text) &&
                Matches(a.owner, f.owner)) {
                match = &a;
                break;
            }
        if (match) {
            match->used = true;
            ++expected;
        } else {
            ++unexpected;
        }
        std::printf("%s frame=%s check=%s text=\"%s\" %s\n", match ? "expected" : "finding", f.frame.c_str(),
                    f.check.c_str(), f.text.c_str(), f.detail.c_str());
    }
    for (const Allowed& a : allowed)
        if (!a.used)
            std::printf("unused allow frame=%s check=%s text=\"%s\"\n", a.frame.c_str(), a.check.c_str(),
                        a.text.c_str());
    std::printf("frames=%zu findings=%d expected=%d\n", frames.size(), unexpected, expected);
    return unexpected ? 1 : 0;
}
