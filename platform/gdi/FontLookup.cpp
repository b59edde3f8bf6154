// Finds a font that draws Korean: the one the user names, else the one fontconfig gives for Korean
// (as the desktop finds its fonts), and says once when there is none, so that empty boxes in place
// of every label are not a silent surprise.
#include "platform/gdi/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

// Hangul syllables a font for the labels must have: 가, 한 and 힣 (the first, a common and the last).
constexpr FcChar32 kHangul[] = {0xAC00, 0xD55C, 0xD7A3};

bool HasHangul(const FcCharSet* chars) {
    if (!chars) return false;
    for (FcChar32 c : kHangul)
        if (!FcCharSetHasChar(chars, c)) return false;
    return true;
}

// Whether the file at path is a font with Hangul syllables (its first face).
bool FileHasHangul(const std::string& path) {
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) return false;
    FcCharSet* chars = nullptr;
    const bool has = FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) == FcResultMatch && HasHangul(chars);
    FcPatternDestroy(pattern);
    return has;
}

// The file of the best font for family (may be null: any) and weight with the language "ko" that
// has Hangul; empty when fontconfig has none.
std::string Match(FcConfig* config, const char* family, int weight) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcCharSet* chars = nullptr;
        FcChar8* found = nullptr;
        const bool familyMatches =
            !family || (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                        std::strcmp(reinterpret_cast<const char*>(found), family) == 0);
        if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && HasHangul(chars))
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

KoreanFontFiles FindKoreanFonts() {
    KoreanFontFiles fonts;
    std::string named;
    if (const char* path = Env("VELKO_FONT")) {
        if (FileHasHangul(path)) {
            fonts.regular = path;
            const char* bold = Env("VELKO_FONT_BOLD");
            fonts.bold = bold && FileHasHangul(bold) ? bold : fonts.regular;
            return fonts;
        }
        named = std::string("$VELKO_FONT (") + path + ", which is no font with Hangul), ";
    }
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        // NanumGothic first, the font every screen was laid out with; else any Korean font.
        for (const char* family : {"NanumGothic", static_cast<const char*>(nullptr)}) {
            fonts.regular = Match(config, family, FC_WEIGHT_REGULAR);
            if (fonts.regular.empty()) continue;
            fonts.bold = Match(config, family, FC_WEIGHT_BOLD);
            if (fonts.bold.empty()) fonts.bold = fonts.regular;
            break;
        }
        FcConfigDestroy(config);
    }
    if (fonts.regular.empty()) {
        fonts.bold.clear();
        fonts.missing =
            "no font with Korean letters (Hangul) was found: looked for " + named +
            "fontconfig's fonts for the language ko (as `fc-list :lang=ko` lists them), NanumGothic first; "
            "Korean text is drawn with the built-in font, which has no Hangul, as empty boxes. "
            "Install a Korean font (Debian: apt-get install fonts-nanum) or name one with VELKO_FONT=FILE";
    }
    return fonts;
}

const KoreanFontFiles& KoreanFonts() {
    static const KoreanFontFiles fonts = [] {
        KoreanFontFiles found = FindKoreanFonts();
        if (!found.missing.empty())
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, found.missing.c_str());
        return found;
    }();
    return fonts;
}

} // namespace gdi
