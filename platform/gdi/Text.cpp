// Fonts and text: faces from FreeType (the Korean font FontLookup finds: NanumGothic, NanumGothicBold
// for bold weights, antialiased; one face per font file, sized per request) or the built-in fixed font;
// ExtTextOut, DrawText, text extents and metrics.
#include "platform/gdi/DrawLogHooks.h"
#include "platform/gdi/FontLookup.h"
#include "platform/gdi/GdiInternal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace gdi;

namespace {

std::atomic<bool> g_builtin{false};

std::mutex& FreeTypeMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library FreeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) return static_cast<FT_Library>(nullptr);
        return lib;
    }();
    return library;
}

// One font file, opened once for every size drawn from it. FreeType reads the file through
// pread as it needs tables and outlines, so only what has been read sits in memory (a mapped
// file keeps every page it ever touched resident, and fault-around touches far more than the
// glyphs drawn). The face is used under FreeTypeMutex.
class FontFile {
public:
    // The face goes first and the descriptor after it, because the face reads through a stream
    // built on that descriptor. The stream has no close callback, so FreeType never closes the
    // descriptor itself.
    ~FontFile() {
        if (m_face) FT_Done_Face(m_face);
        if (m_fd >= 0) ::close(m_fd);
    }

    // The file of path, opened on first use; null when it cannot be opened as a font.
    static FontFile* Get(const char* path) {
        // Kept to the end of the process: the sizes cached by ResolveFace go after it.
        static auto* files = new std::map<std::string, std::unique_ptr<FontFile>>();
        // operator[] makes an empty slot on first lookup. A failed Open leaves that slot empty, so
        // the next Get for the same path tries to open it again. Get takes no lock of its own;
        // FreeTypeFace::Open calls it with FreeTypeMutex held.
        auto& slot = (*files)[path];
        if (!slot) {
            auto file = std::unique_ptr<FontFile>(new FontFile());
            if (!file->Open(path)) return nullptr;
            slot = std::move(file);
        }
        return slot.get();
    }

    FT_Face Face() const { return m_face; }

private:
    FontFile() = default;

    bool Open(const char* path) {
        FT_Library library = FreeTypeLibrary();
        if (!library) return false;
        // Non-blocking, so that a pipe at the font's name is refused below rather than waited on.
        m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) return false;
        struct stat st;
        // Only a non-empty regular file is accepted. On these early returns the descriptor stays
        // in m_fd, and it is closed when Get drops the unique_ptr and the destructor runs.
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
        // With a null base, FreeType reads every byte through the read callback rather than from
        // memory. The size field bounds every seek that Read accepts.
        m_stream.base = nullptr;
        m_stream.size = static_cast<unsigned long>(st.st_size);
        m_stream.pos = 0;
        m_stream.descriptor.value = m_fd;
        m_stream.read = &FontFile::Read;
        m_stream.close = nullptr;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &m_stream;
        // This opens face index 0 of the file. m_face is reset on failure so that the destructor
        // does not call FT_Done_Face on whatever FreeType left in it.
        if (FT_Open_Face(library, &args, 0, &m_face) != 0) {
            m_face = nullptr;
            return false;
        }
        return true;
    }

    // FreeType's stream reader: count bytes at offset; a count of 0 is a seek (0 when valid).
    static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                              unsigned long count) {
        // An offset equal to the file size is a valid seek to the end; only an offset past it is
        // refused.
        if (count == 0) return offset <= stream->size ? 0 : 1;
        const int fd = static_cast<int>(stream->descriptor.value);
        unsigned long done = 0;
        // pread may return fewer bytes than asked for, so the read loops. EINTR is retried, while
        // end of file or any other error stops it and returns the shorter count already read.
        while (done < count) {
            const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<unsigned long>(n);
        }
        return done;
    }

    int m_fd = -1;
    FT_StreamRec m_stream{};
    FT_Face m_face = nullptr;
};

// One size of a font file's face; glyphs are rendered once and kept.
class FreeTypeFace : public FontFace {
public:
    // The lock is needed because FT_Done_Size changes the face shared with the other sizes. m_face
    // itself is left alone, since its FontFile frees it.
    ~FreeTypeFace() override {
        std::lock_guard lock(FreeTypeMutex());
        if (m_size) FT_Done_Size(m_size);
    }

    // height as in LOGFONT: > 0 cell height, < 0 em height, 0 the default size.
    static std::shared_ptr<FreeTypeFace> Open(const char* path, int height) {
        std::lock_guard lock(FreeTypeMutex());
        FontFile* file = FontFile::Get(path);
        if (!file) return nullptr;
        FT_Face f = file->Face();
        auto face = std::shared_ptr<FreeTypeFace>(new FreeTypeFace());
        face->m_face = f;
        // Each FreeTypeFace owns a separate FT_Size on the one shared face. Activating it before
        // FT_Set_Char_Size makes the char size set below belong to this size alone.
        if (FT_New_Size(f, &face->m_size) != 0) {
            face->m_size = nullptr;
            return nullptr;
        }
        if (FT_Activate_Size(face->m_size) != 0) return nullptr;
        // A face reporting 0 units per em falls back to 1000, so the divisions below never divide
        // by zero.
        const double upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
        // The vertical extents start from FreeType's ascender and descender, and the OS/2 win
        // ascent and descent replace them when they sum above zero. Their sum is what a positive
        // LOGFONT height maps onto.
        double winAscent = f->ascender, winDescent = -f->descender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                winAscent = os2->usWinAscent;
                winDescent = os2->usWinDescent;
            }
        }
        // When neither source gives extents, the em is split 80/20 between ascent and descent.
        if (winAscent + winDescent <= 0) {
            winAscent = upem * 0.8;
            winDescent = upem * 0.2;
        }
        if (height == 0) height = -12;
        height = std::clamp(height, -512, 512);
        double em;
        FontMetrics& m = face->m_metrics;
        // For a cell height, em is scaled so that win ascent plus descent fills the cell. Descent
        // is taken as the remainder so the two sum exactly to height. Example: height 20, upem
        // 1000, win 900/300 gives em 16.67, ascent 15, descent 5 and leading 3. For height -16
        // with the same font: em 16, ascent lround(14.4) = 14, descent lround(4.8) = 5, leading 3.
        if (height > 0) {
            em = height * upem / (winAscent + winDescent);
            m.ascent = static_cast<int>(std::lround(height * winAscent / (winAscent + winDescent)));
            m.descent = height - m.ascent;
        } else {
            em = -height;
            m.ascent = static_cast<int>(std::lround(winAscent * em / upem));
            m.descent = static_cast<int>(std::lround(winDescent * em / upem));
        }
        m.internalLeading = std::max(0, m.ascent + m.descent - static_cast<int>(std::lround(em)));
        // The size is in 26.6 fixed point (em * 64) at 72 dpi, so one point equals one pixel and
        // em is in pixels.
        if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
            return nullptr;
        // max_advance is in 26.6 units and is rounded up to whole pixels by adding 63 before the
        // shift.
        m.maxCharWidth = static_cast<int>((f->size->metrics.max_advance + 63) >> 6);
        return face;
    }

    const FontMetrics& Metrics() const override { return m_metrics; }
    bool IsBuiltin() const override { return false; }

    // Glyphs are cached per code point. A character that fails to load is still cached, as an
    // empty glyph with advance 0, so it is not tried again. std::map keeps element references
    // valid across later insertions, so callers may keep the returned Glyph after the lock is
    // released and more glyphs are added.
    const Glyph& GetGlyph(char32_t code) override {
        std::lock_guard lock(FreeTypeMutex());
        auto it = m_cache.find(code);
        if (it != m_cache.end()) return it->second;
        Glyph glyph;
        // The face is shared by every size of its file: this size is made the face's own first.
        if (FT_Activate_Size(m_size) == 0 &&
            FT_Load_Char(m_face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot slot = m_face->glyph;
            // The advance is rounded to the nearest pixel: 7.5 px is 480 in 26.6 units, and (480 +
            // 32) >> 6 = 8.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            const FT_Bitmap& bm = slot->bitmap;
            // Only 8-bit grey bitmaps are copied. Any other pixel mode, or an empty bitmap such as
            // a space, leaves the glyph without coverage but keeps its advance.
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer && bm.width > 0 && bm.rows > 0) {
                glyph.left = slot->bitmap_left;
                glyph.top = slot->bitmap_top;
                glyph.width = static_cast<int>(bm.width);
                glyph.height = static_cast<int>(bm.rows);
                glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
                // Coverage is scaled to 0..255. With the usual 256 grey levels, levels is 255 and
                // the values pass through unchanged.
                const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                for (int y = 0; y < glyph.height; ++y) {
                    // A negative pitch means the rows are stored bottom-up. Indexing from the last
                    // row flips them, so coverage row 0 is always the top row.
                    const unsigned char* row =
                        bm.pitch >= 0
                            ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                            : bm.buffer + static_cast<std::ptrdiff_t>(glyph.height - 1 - y) * -bm.pitch;
                    for (int x = 0; x < glyph.width; ++x)
                        glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] =
                            static_cast<BYTE>(row[x] * 255 / levels);
                }
            }
        }
        return m_cache.emplace(code, std::move(glyph)).first->second;
    }

    // The index does not depend on the size, so no size is activated. FreeType returns 0 when the
    // font has no glyph for the code.
    unsigned GlyphIndex(char32_t code) override {
        std::lock_guard lock(FreeTypeMutex());
        return FT_Get_Char_Index(m_face, code);
    }

    // Set once by ResolveFace from the advance of 'x', before the face is shared.
    void SetAverageWidth(int width) { m_metrics.aveCharWidth = width; }

private:
    FreeTypeFace() = default;
    FT_Face m_face = nullptr; // owned by its FontFile
    // Owned by this face and released in the destructor.
    FT_Size m_size = nullptr;
    FontMetrics m_metrics;
    std::map<char32_t, Glyph> m_cache;
};

// The scale is the magnitude of the LOGFONT height in whole tens, never below 1. So 0 and 9 give
// 1, 25 gives 2, and -36 gives 3.
int BuiltinScale(LONG height) {
    const LONG h = height < 0 ? -height : height;
    return h < 10 ? 1 : static_cast<int>(h / 10);
}

// One output line of DrawText, after line breaks are split off and prefix marks removed.
struct Line {
    std::u32string codes;
    std::vector<int> underlined; // indexes into codes drawn with an underline (prefix '&')
};

} // namespace

// ResolveFace reads the switch on every call, so it applies from the next text drawn. Faces
// already cached for FreeType stay cached for when it is switched off.
void GdiUseBuiltinFont(bool on) {
    g_builtin.store(on);
}
bool GdiIsBuiltinFont() {
    return g_builtin.load();
}

namespace gdi {

// Only boldness (weight at least FW_SEMIBOLD) and lfHeight pick a face. Face name, italic, width
// and charset are ignored, so every font with the same height and boldness shares one cached face
// for the rest of the process.
std::shared_ptr<FontFace> ResolveFace(const LOGFONTW& font) {
    const bool bold = font.lfWeight >= FW_SEMIBOLD;
    if (g_builtin.load()) return BuiltinFace(BuiltinScale(font.lfHeight), bold);
    // This mutex is held while FreeTypeFace::Open and GetGlyph take FreeTypeMutex, so it is always
    // taken before FreeTypeMutex and never the other way round.
    static std::mutex mutex;
    static std::map<std::pair<bool, LONG>, std::shared_ptr<FontFace>> faces;
    std::lock_guard lock(mutex);
    // An entry is filled on its first lookup, with either a FreeType face or the built-in one. A
    // failed FreeType open is therefore not retried for that key.
    auto& slot = faces[{bold, font.lfHeight}];
    if (!slot) {
        const KoreanFontFiles& fonts = KoreanFonts();
        const std::string& path = bold ? fonts.bold : fonts.regular;
        std::shared_ptr<FreeTypeFace> face =
            path.empty() ? nullptr : FreeTypeFace::Open(path.c_str(), font.lfHeight);
        if (face) {
            // The average width is the advance of 'x' at this size, stored before the face is
            // reachable from the cache.
            face->SetAverageWidth(face->GetGlyph(U'x').advance);
            slot = face;
        } else {
            // Without a Korean font the text is still drawn, with the built-in font (KoreanFonts has
            // said that its Hangul comes out as empty boxes).
            slot = BuiltinFace(BuiltinScale(font.lfHeight), bold);
        }
    }
    return slot;
}

// Decodes UTF-16 into code points. A high surrogate followed by a low one becomes one code point:
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any unpaired surrogate becomes U+FFFD.
// The result never has more entries than count, and null text or count <= 0 gives an empty string.
std::u32string ToCodePoints(const char16_t* text, int count) {
    std::u32string out;
    if (!text || count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace gdi

namespace {

// A DC with no font selected uses DefaultFont. The LOGFONT handed back points into that Font
// object, not a copy.
std::shared_ptr<FontFace> FaceOf(const DeviceContext& dc, const LOGFONTW** logFont = nullptr) {
    const Font* font = dc.Current().font ? dc.Current().font : DefaultFont();
    if (logFont) *logFont = &font->logFont;
    return ResolveFace(font->logFont);
}

// The width is the plain sum of the glyph advances, with no kerning.
int Advance(FontFace& face, const std::u32string& codes) {
    int width = 0;
    for (char32_t c : codes) width += face.GetGlyph(c).advance;
    return width;
}

// Draws codes with the pen starting at device x and the baseline at device y, in colour, cut to
// an optional device rectangle. dx: per-character advances (may be null).
void DrawGlyphs(Target& target, FontFace& face, int x, int baseline, const std::u32string& codes,
                COLORREF color, const RECT* clip, const int* dx, const LOGFONTW& lf,
                const std::vector<int>& underlined) {
    const FontMetrics& m = face.Metrics();
    // Underline and strikeout lines are one fourteenth of the cell height thick, at least 1 pixel;
    // a 28-pixel cell gives 2.
    const int lineThickness = std::max(1, (m.ascent + m.descent) / 14);
    int penX = x;
    // The lines are tested pixel by pixel against the optional clip only, then plotted at full
    // colour.
    auto fillLine = [&](int x0, int x1, int y0) {
        for (int y = y0; y < y0 + lineThickness; ++y) {
            for (int xx = x0; xx < x1; ++xx) {
                if (clip && (xx < clip->left || xx >= clip->right || y < clip->top || y >= clip->bottom))
                    continue;
                target.Plot(xx, y, color);
            }
        }
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Glyph& g = face.GetGlyph(codes[i]);
        // bitmap_left is measured from the pen and bitmap_top upward from the baseline, so the
        // glyph's top row lands at baseline - top.
        const int gx = penX + g.left, gy = baseline - g.top;
        for (int row = 0; row < g.height; ++row) {
            const int y = gy + row;
            if (clip && (y < clip->top || y >= clip->bottom)) continue;
            const BYTE* cov = g.coverage.data() + static_cast<std::size_t>(row) * g.width;
            for (int col = 0; col < g.width; ++col) {
                // Fully transparent pixels are skipped, and the others pass their coverage to
                // Blend.
                if (!cov[col]) continue;
                const int xx = gx + col;
                if (clip && (xx < clip->left || xx >= clip->right)) continue;
                target.Blend(xx, y, color, cov[col]);
            }
        }
        // A given dx replaces the glyph's own advance for both the pen step and the length of that
        // character's underline.
        const int advance = dx ? dx[i] : g.advance;
        // underlined holds indexes into codes taken from LayoutLines. The per-character search is
        // linear in the number of marks.
        if (std::find(underlined.begin(), underlined.end(), static_cast<int>(i)) != underlined.end())
            fillLine(penX, penX + advance, baseline + 1);
        penX += advance;
    }
    // The underline runs one pixel below the baseline across the whole advanced run. The strikeout
    // sits a third of the ascent above the baseline.
    if (lf.lfUnderline) fillLine(x, penX, baseline + 1);
    if (lf.lfStrikeOut) fillLine(x, penX, baseline - m.ascent / 3);
}

// After normalising, the rectangle is filled once for each clip rectangle of the target, only
// where the two intersect. An empty intersection fills nothing because x0 >= x1 or y0 >= y1.
void FillDeviceRect(Target& target, RECT r, COLORREF color) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // An opaque background paints over what lay there, as any other fill does.
    if (drawlog::On()) drawlog::Fill(target, r);
    for (const RECT& c : target.clip) {
        const int x0 = std::max(r.left, c.left), x1 = std::min(r.right, c.right);
        const int y0 = std::max(r.top, c.top), y1 = std::min(r.bottom, c.bottom);
        for (int y = y0; y < y1; ++y)
            if (x0 < x1) target.bitmap->FillSpan(y, x0, x1, color);
    }
}

// The rectangle is translated by the origin only, with no scaling.
RECT ToDevice(const RECT& r, POINT org) {
    return RECT{r.left + org.x, r.top + org.y, r.right + org.x, r.bottom + org.y};
}

// A negative count means the text ends at its first zero unit.
int TextLength(LPCWSTR text, int count) {
    if (!text) return 0;
    if (count >= 0) return count;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

// Splits DrawText's text into lines, strips prefix marks, and wraps at spaces when asked.
std::vector<Line> LayoutLines(FontFace& face, const std::u32string& all, UINT format, int width) {
    std::vector<Line> lines(1);
    const bool prefix = !(format & DT_NOPREFIX);
    const bool single = format & DT_SINGLELINE;
    for (std::size_t i = 0; i < all.size(); ++i) {
        char32_t c = all[i];
        if (c == U'\r' || c == U'\n') {
            if (single) continue;
            if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (prefix && c == U'&') {
            if (i + 1 < all.size() && all[i + 1] == U'&') {
                ++i;
            } else {
                if (i + 1 < all.size())
                    lines.back().underlined.push_back(static_cast<int>(lines.back().codes.size()));
                continue;
            }
        }
        lines.back().codes.push_back(c);
    }
    // The wrapping is greedy. Characters are added until the next would pass width, but a line
    // always takes at least one character, even one wider than width. An overflowing line is cut
    // at its last space after position 0. Spaces at the cut are trimmed from both sides. Example:
    // 6-pixel glyphs, width 30, "aaa bbb ccc" gives "aaa", "bbb", "ccc".
    if (!(format & DT_WORDBREAK) || single) return lines;
    std::vector<Line> wrapped;
    for (Line& line : lines) {
        std::u32string rest = line.codes;
        // An empty line, such as one between two line breaks, is kept as an empty line so that it
        // still takes its height.
        if (rest.empty()) {
            wrapped.push_back(Line{});
            continue;
        }
        while (!rest.empty()) {
            int used = 0;
            std::size_t fit = 0, lastBreak = std::u32string::npos;
            while (fit < rest.size()) {
                const int advance = face.GetGlyph(rest[fit]).advance;
                if (used + advance > width && fit > 0) break;
                if (rest[fit] == U' ') lastBreak = fit;
                used += advance;
                ++fit;
            }
            std::size_t cut = fit;
            if (fit < rest.size() && lastBreak != std::u32string::npos && lastBreak > 0) cut = lastBreak;
            Line piece;
            piece.codes = rest.substr(0, cut);
            while (!piece.codes.empty() && piece.codes.back() == U' ') piece.codes.pop_back();
            wrapped.push_back(std::move(piece));
            rest.erase(0, cut);
            while (!rest.empty() && rest.front() == U' ') rest.erase(0, 1);
        }
    }
    return wrapped;
}

} // namespace

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    DeviceContext* dc = ResolveDC(handle);
    if (!dc) return FALSE;
    // Null text is accepted only with a count of 0, which still allows an ETO_OPAQUE fill with no
    // text.
    if (count > 0 && !text) return FALSE;
    Target target(*dc);
    // A target with nothing to draw on counts as success.
    if (target.Empty()) return TRUE;
    const LOGFONTW* lf = nullptr;
    std::shared_ptr<FontFace> face = FaceOf(*dc, &lf);
    const auto& state = dc->Current();
    RECT deviceRect{};
    if (rect) {
        deviceRect = ToDevice(*rect, target.org);
        if (deviceRect.left > deviceRect.right) std::swap(deviceRect.left, deviceRect.right);
        if (deviceRect.top > deviceRect.bottom) std::swap(deviceRect.top, deviceRect.bottom);
    }
    // The opaque rectangle is filled before the text is decoded, so it is painted even when there
    // is no text.
    if ((options & ETO_OPAQUE) && rect) FillDeviceRect(target, deviceRect, state.bkColor);
    // At most 2^20 UTF-16 units are decoded.
    const std::u32string codes = ToCodePoints(text, static_cast<int>(std::min<UINT>(count, 1u << 20)));
    if (codes.empty()) return TRUE;
    // Per-character advances come per UTF-16 unit; a surrogate pair takes the first of its two.
    std::vector<int> advances;
    if (dx) {
        // The loop stops once there is one advance for each decoded code point.
        for (UINT i = 0; i < count && advances.size() < codes.size(); ++i) {
            advances.push_back(dx[i]);
            if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < count) ++i;
        }
    }
    int width = 0;
    if (dx)
        for (int a : advances) width += a;
    else
        width = Advance(*face, codes);
    const FontMetrics& m = face->Metrics();
    // TA_CENTER includes the TA_RIGHT bit, so the horizontal bits are masked and compared rather
    // than tested. TA_RIGHT | TA_BOTTOM selects right by & TA_CENTER and bottom by & TA_BASELINE.
    int left = x + target.org.x;
    if ((state.textAlign & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if ((state.textAlign & TA_CENTER) == TA_RIGHT)
        left -= width;
    // With top alignment, y is the top of the cell and the baseline sits one ascent below it.
    int baseline = y + target.org.y + m.ascent;
    if ((state.textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = y + target.org.y;
    else if ((state.textAlign & TA_BASELINE) == TA_BOTTOM)
        baseline = y + target.org.y - m.descent;
    // ETO_CLIPPED has an effect only when a rectangle is given.
    const RECT* clip = (options & ETO_CLIPPED) && rect ? &deviceRect : nullptr;
    // In OPAQUE mode the text's cell gets the background colour, unless ETO_OPAQUE has already
    // filled the rectangle.
    if (state.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        RECT cell{left, baseline - m.ascent, left + width, baseline + m.descent};
        if (clip) IntersectRect(&cell, &cell, clip);
        FillDeviceRect(target, cell, state.bkColor);
    }
    DrawGlyphs(target, *face, left, baseline, codes, state.textColor, clip, dx ? advances.data() : nullptr,
               *lf, {});
    if (drawlog::On())
        drawlog::Text(target, codes, *lf, m.ascent + m.descent,
                      RECT{left, baseline - m.ascent, left + width, baseline + m.descent}, clip,
                      state.textColor, state.bkMode == OPAQUE);
    return TRUE;
}

int DrawTextW(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = ResolveDC(handle);
    // When rect or text is null, nothing is drawn and 0 is returned.
    if (!dc || !rect || !text) return 0;
    const int length = TextLength(text, count);
    const LOGFONTW* lf = nullptr;
    std::shared_ptr<FontFace> face = FaceOf(*dc, &lf);
    const FontMetrics& m = face->Metrics();
    // The external leading is added to each line only when DT_EXTERNALLEADING is set.
    const int lineHeight = m.ascent + m.descent + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const std::vector<Line> lines =
        LayoutLines(*face, ToCodePoints(text, length), format, rect->right - rect->left);
    int maxWidth = 0;
    std::vector<int> widths;
    for (const Line& line : lines) {
        widths.push_back(Advance(*face, line.codes));
        maxWidth = std::max(maxWidth, widths.back());
    }
    // Empty text has height 0, even though layout always yields one line.
    const int textHeight = length == 0 ? 0 : lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT only moves the right and bottom edges to fit the text, and draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    if (length == 0) return 0;
    int top = rect->top;
    // Vertical placement applies only to single-line text; other text always starts at the top of
    // the rectangle.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    Target target(*dc);
    if (!target.Empty()) {
        const RECT deviceRect = ToDevice(*rect, target.org);
        // Unless DT_NOCLIP is set, glyphs are cut to the rectangle in device coordinates.
        const RECT* clip = (format & DT_NOCLIP) ? nullptr : &deviceRect;
        const auto& state = dc->Current();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int left = rect->left;
            if (format & DT_CENTER)
                left = rect->left + (rect->right - rect->left - widths[i]) / 2;
            else if (format & DT_RIGHT)
                left = rect->right - widths[i];
            const int lineTop = top + static_cast<int>(i) * lineHeight;
            const int dLeft = left + target.org.x, dTop = lineTop + target.org.y;
            if (state.bkMode == OPAQUE) {
                RECT cell{dLeft, dTop, dLeft + widths[i], dTop + lineHeight};
                if (clip) IntersectRect(&cell, &cell, clip);
                FillDeviceRect(target, cell, state.bkColor);
            }
            DrawGlyphs(target, *face, dLeft, dTop + m.ascent, lines[i].codes, state.textColor, clip, nullptr,
                       *lf, lines[i].underlined);
            if (drawlog::On())
                drawlog::Text(target, lines[i].codes, *lf, m.ascent + m.descent,
                              RECT{dLeft, dTop, dLeft + widths[i], dTop + lineHeight}, clip, state.textColor,
                              state.bkMode == OPAQUE);
        }
    }
    if (format & (DT_VCENTER | DT_BOTTOM)) return top - rect->top + textHeight;
    return textHeight;
}

BOOL GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size) {
    DeviceContext* dc = ResolveDC(handle);
    // A negative count fails, and null text is accepted only with a count of 0.
    if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
    std::shared_ptr<FontFace> face = FaceOf(*dc);
    int extent = 0, fitted = 0;
    bool stopped = false;
    // dx receives running totals, and both units of a surrogate pair get the same total. fit
    // counts UTF-16 units up to the first total above maxExtent. The extent still sums the whole
    // string. Example: advances 6, 6, 6 with maxExtent 13 give dx 6, 12, 18, fit 2 and cx 18.
    for (int i = 0; i < count; ++i) {
        char32_t code = text[i];
        int units = 1;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        extent += face->GetGlyph(code).advance;
        for (int u = 0; u < units; ++u) {
            if (dx) dx[i + u] = extent;
            if (!stopped && extent <= maxExtent) ++fitted;
        }
        if (extent > maxExtent) stopped = true;
        i += units - 1;
    }
    if (fit) *fit = fitted;
    if (size) {
        size->cx = extent;
        // The height is the cell height, ascent plus descent, whatever the text.
        size->cy = face->Metrics().ascent + face->Metrics().descent;
    }
    return TRUE;
}

DWORD GetGlyphIndicesW(HDC handle, LPCWSTR text, int count, WORD* indices, DWORD flags) {
    DeviceContext* dc = ResolveDC(handle);
    // GDI_ERROR is returned for a bad DC, a negative count, or a null buffer when count is above
    // 0.
    if (!dc || count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
    std::shared_ptr<FontFace> face = FaceOf(*dc);
    for (int i = 0; i < count; ++i) {
        // A unit of a surrogate pair stands for no character of its own.
        const char16_t unit = text[i];
        const unsigned index = unit >= 0xD800 && unit <= 0xDFFF ? 0 : face->GlyphIndex(unit);
        // Real indexes are capped at 0xFFFE, which leaves 0xFFFF to mean a missing glyph only when
        // GGI_MARK_NONEXISTING_GLYPHS is set; without the flag a missing glyph stays 0.
        indices[i] = index == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS)
                         ? WORD(0xFFFF)
                         : static_cast<WORD>(std::min(index, 0xFFFEu));
    }
    return static_cast<DWORD>(count);
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size) {
    // With fit and dx both null, the maxExtent of 0 affects nothing but the fit count, which is
    // discarded.
    return GetTextExtentExPointW(handle, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* tm) {
    DeviceContext* dc = ResolveDC(handle);
    if (!dc || !tm) return FALSE;
    const LOGFONTW* lf = nullptr;
    std::shared_ptr<FontFace> face = FaceOf(*dc, &lf);
    const FontMetrics& m = face->Metrics();
    *tm = TEXTMETRICW{};
    // The height is the full cell, internal leading included.
    tm->tmHeight = m.ascent + m.descent;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    // A weight of 0 in the LOGFONT is reported as FW_NORMAL.
    tm->tmWeight = lf->lfWeight ? lf->lfWeight : FW_NORMAL;
    tm->tmItalic = lf->lfItalic;
    tm->tmUnderlined = lf->lfUnderline;
    tm->tmStruckOut = lf->lfStrikeOut;
    tm->tmCharSet = lf->lfCharSet;
    // Windows sets the low bit for variable-pitch fonts.
    tm->tmPitchAndFamily = static_cast<BYTE>((face->IsBuiltin() ? FF_MODERN : FF_SWISS | 1));
    return TRUE;
}
