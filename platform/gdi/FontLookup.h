// Where the Korean text's font comes from: the file $VELKO_FONT names (and $VELKO_FONT_BOLD for bold
// weights), else the font the desktop would take for Korean, found through fontconfig: the
// NanumGothic family first (the font the program was drawn with), else any font fontconfig matches
// for the language "ko". A font is taken only when it has Hangul syllables.
#pragma once

#include <string>

namespace gdi {

struct KoreanFontFiles {
    std::string regular; // empty: no font with Hangul was found
    std::string bold;    // the bold face's file; the regular one where there is none
    std::string missing; // when none was found: what was looked for and how to install one
};

// Looks the fonts up now, reading $VELKO_FONT, $VELKO_FONT_BOLD and the fontconfig configuration
// as they are (FONTCONFIG_FILE included).
KoreanFontFiles FindKoreanFonts();

// The fonts looked up once for the process; the first lookup that finds none says so, once, on
// standard error, led by the program's name.
const KoreanFontFiles& KoreanFonts();

} // namespace gdi
