// Where the Korean text's font comes from: the file $VELKO_FONT names (and $VELKO_FONT_BOLD for bold
// weights), else the font the desktop would take for Korean, found through fontconfig: the
// NanumGothic family first (the font the program was drawn with), else any font fontconfig matches
// for the language "ko". A font is taken only when it has Hangul syllables.
//
// Looking through fontconfig reads its whole configuration and the lists of every installed font,
// which costs a fresh process more time and memory than its first frame: the process's lookup
// therefore uses the NanumGothic files an earlier lookup found, as long as they are still there,
// unchanged, and the environment that steers fontconfig is the same (remembered in the user's
// cache folder, $XDG_CACHE_HOME/velko/font or ~/.cache/velko/font). Any other outcome (another
// Korean font, none at all) is looked up again at every start, so that a font installed since is
// found at once.
#pragma once

#include <string>

namespace gdi {

struct KoreanFontFiles {
    std::string regular;   // empty: no font with Hangul was found
    std::string bold;      // the bold face's file; the regular one where there is none
    std::string missing;   // when none was found: what was looked for and how to install one
    std::string lookedFor; // what was looked for, in words ("fontconfig's fonts for the language ko ...")
    std::string notice;    // a font the user named that is not used, and what is used instead
};

// Looks the fonts up now, reading $VELKO_FONT, $VELKO_FONT_BOLD and the fontconfig configuration
// as they are (FONTCONFIG_FILE included).
KoreanFontFiles FindKoreanFonts();

// The same, but without $VELKO_FONT the NanumGothic files remembered in cacheFile are taken while
// they are still there as they were found and the fontconfig environment is the one they were
// found under; otherwise the fonts are looked up, and NanumGothic files found are remembered there
// (written whole; a cache that cannot be written costs only the next start's time).
KoreanFontFiles RememberedKoreanFonts(const std::string& cacheFile);

// The user's cache file of the fonts found ($XDG_CACHE_HOME/velko/font, else ~/.cache/velko/font);
// empty when there is no such folder to name.
std::string KoreanFontCacheFile();

// The fonts of the process: RememberedKoreanFonts once, with the user's cache file. Says nothing.
const KoreanFontFiles& ProcessKoreanFonts();

// The same; the first call says on standard error, once and led by the program's name, that no
// font was found (missing) or that a font the user named is not used (notice).
const KoreanFontFiles& KoreanFonts();

} // namespace gdi
