// Finds a font that draws Korean: the one the user names, else the one fontconfig gives for Korean
// (as the desktop finds its fonts), and says once when there is none, so that empty boxes in place
// of every label are not a silent surprise, or when a font the user named is not used.
#include "platform/gdi/FontLookup.h"

#include "platform/files/InputFile.h"
#include "platform/files/WholeFile.h"

#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
    // Only a plain file is asked about: FreeType would wait on a pipe for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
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

// Why a font file the user named cannot be used: it cannot be read, it is no font at all (a text
// file, a folder), or it is a font without Hangul.
std::string Unusable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || ::access(path.c_str(), R_OK) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    // A folder, a pipe or a device is no file; only a plain file is handed to the font library.
    if (!S_ISREG(st.st_mode)) return NotAFileReason(st.st_mode);
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) return "is not a font";
    FcPatternDestroy(pattern);
    return "is no font with Hangul";
}

// $VELKO_FONT_BOLD given alone: bold text takes the regular face's font as every other font's does.
std::string BoldWithoutRegular(const char* bold, const std::string& regular) {
    return std::string("$VELKO_FONT_BOLD (") + bold +
           ") is not used without $VELKO_FONT: Korean text is drawn with " + regular +
           ", the font fontconfig finds for Korean";
}

// What fontconfig finds for Korean: NanumGothic first, the font every screen was laid out with
// (firstChoice), else any Korean font. Empty when it finds none.
KoreanFontFiles FindWithFontconfig(bool& firstChoice) {
    KoreanFontFiles fonts;
    firstChoice = false;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        for (const char* family : {"NanumGothic", static_cast<const char*>(nullptr)}) {
            fonts.regular = Match(config, family, FC_WEIGHT_REGULAR);
            if (fonts.regular.empty()) continue;
            fonts.bold = Match(config, family, FC_WEIGHT_BOLD);
            if (fonts.bold.empty()) fonts.bold = fonts.regular;
            firstChoice = family != nullptr;
            break;
        }
        FcConfigDestroy(config);
    }
    // What the lookup loaded (the configuration, the font lists and the caches fontconfig keeps
    // for the process) is let go at once: the program draws with FreeType from the file alone.
    FcFini();
    return fonts;
}

KoreanFontFiles Find(bool& firstChoice) {
    KoreanFontFiles fonts;
    firstChoice = false;
    std::string named;
    const char* path = Env("VELKO_FONT");
    const char* bold = Env("VELKO_FONT_BOLD");
    if (path) {
        if (FileHasHangul(path)) {
            fonts.regular = path;
            fonts.bold = path;
            if (bold && FileHasHangul(bold))
                fonts.bold = bold;
            else if (bold)
                fonts.notice = std::string("$VELKO_FONT_BOLD (") + bold + ") " + Unusable(bold) +
                               ": bold text is drawn with $VELKO_FONT (" + path + ")";
            return fonts;
        }
        named = std::string("$VELKO_FONT (") + path + ", which " + Unusable(path) + "), ";
    }
    fonts = FindWithFontconfig(firstChoice);
    fonts.lookedFor =
        named +
        "fontconfig's fonts for the language ko (as `fc-list :lang=ko` lists them), NanumGothic first";
    if (fonts.regular.empty()) {
        fonts.bold.clear();
        fonts.missing =
            "no font with Korean letters (Hangul) was found: looked for " + fonts.lookedFor +
            "; Korean text is drawn with the built-in font, which has no Hangul, as empty boxes. "
            "Install a Korean font (Debian: apt-get install fonts-nanum) or name one with VELKO_FONT=FILE";
    } else if (path) {
        fonts.notice = std::string("$VELKO_FONT (") + path + ") " + Unusable(path) +
                       ": it is not used; Korean text is drawn with " + fonts.regular +
                       ", the font fontconfig finds for Korean";
    } else if (bold) {
        fonts.notice = BoldWithoutRegular(bold, fonts.regular);
    }
    return fonts;
}

// The remembered files are good for this environment only: fontconfig reads these variables.
constexpr const char* kFontconfigEnvironment[] = {"FONTCONFIG_FILE",
                                                  "FONTCONFIG_PATH",
                                                  "FONTCONFIG_SYSROOT",
                                                  "XDG_CONFIG_HOME",
                                                  "XDG_DATA_HOME",
                                                  "XDG_CACHE_HOME",
                                                  "HOME"};
constexpr const char* kCacheHeader = "velko Korean font files 1\n";

// The head of a cache file for this environment; empty when it cannot be written as lines.
std::string CacheHead() {
    std::string head = kCacheHeader;
    for (const char* name : kFontconfigEnvironment) {
        const char* value = std::getenv(name);
        if (value && std::strchr(value, '\n')) return {};
        head += name;
        head += value ? "=" : " unset";
        if (value) head += value;
        head += '\n';
    }
    return head;
}

// What tells the file found from another put in its place since: where its data lies, its size
// and when it was last written (of the file a link leads to).
std::string Identity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    char text[128];
    std::snprintf(text, sizeof text, "%llu %llu %lld %lld %ld", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
    return text;
}

bool OneLine(const std::string& text) {
    return text.find('\n') == std::string::npos;
}

// The fonts the cache text names for this environment's head, when both files are still as they
// were found.
bool ReadRemembered(const std::string& text, const std::string& head, KoreanFontFiles& fonts) {
    if (text.compare(0, head.size(), head) != 0) return false;
    std::string fields[4];
    const char* keys[4] = {"regular=", "regular-file=", "bold=", "bold-file="};
    std::size_t at = head.size();
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(at, end - at);
        const std::size_t keyLength = std::strlen(keys[i]);
        if (line.compare(0, keyLength, keys[i]) != 0) return false;
        fields[i] = line.substr(keyLength);
        at = end + 1;
    }
    if (at != text.size() || fields[0].empty() || fields[2].empty() || Identity(fields[0]) != fields[1] ||
        Identity(fields[2]) != fields[3])
        return false;
    fonts.regular = fields[0];
    fonts.bold = fields[2];
    return true;
}

// The remembered fonts' file: a plain file of a few lines (a pipe, a folder or a file far larger
// than one is none, never waited on).
std::string ReadSmallFile(const std::string& path) {
    std::string text, error;
    InputFile::ReadAll(path, 65536, text, error);
    return text;
}

} // namespace

KoreanFontFiles FindKoreanFonts() {
    bool firstChoice = false;
    return Find(firstChoice);
}

KoreanFontFiles RememberedKoreanFonts(const std::string& cacheFile) {
    const std::string head = CacheHead();
    KoreanFontFiles fonts;
    // $VELKO_FONT names its file itself, and a file it names may change under the same name.
    if (!Env("VELKO_FONT") && !cacheFile.empty() && !head.empty() &&
        ReadRemembered(ReadSmallFile(cacheFile), head, fonts)) {
        if (const char* bold = Env("VELKO_FONT_BOLD")) fonts.notice = BoldWithoutRegular(bold, fonts.regular);
        return fonts;
    }
    bool firstChoice = false;
    fonts = Find(firstChoice);
    const std::string regular = Identity(fonts.regular), bold = Identity(fonts.bold);
    if (firstChoice && !cacheFile.empty() && !regular.empty() && !bold.empty() && !head.empty() &&
        OneLine(fonts.regular) && OneLine(fonts.bold)) {
        const std::string text = head + "regular=" + fonts.regular + "\nregular-file=" + regular +
                                 "\nbold=" + fonts.bold + "\nbold-file=" + bold + "\n";
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path(), ec);
        // A cache: written whole, not flushed to the disk one file at a time.
        WholeFileWriter writer(cacheFile);
        writer.SetFlushToDisk(false);
        if (writer.Open() && writer.Write(text)) writer.Commit();
    }
    return fonts;
}

std::string KoreanFontCacheFile() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/velko/font";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.cache/velko/font";
    return std::string();
}

const KoreanFontFiles& ProcessKoreanFonts() {
    static const KoreanFontFiles fonts = RememberedKoreanFonts(KoreanFontCacheFile());
    return fonts;
}

const KoreanFontFiles& KoreanFonts() {
    static const KoreanFontFiles& fonts = []() -> const KoreanFontFiles& {
        const KoreanFontFiles& found = ProcessKoreanFonts();
        for (const std::string* said : {&found.missing, &found.notice})
            if (!said->empty())
                std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, said->c_str());
        return found;
    }();
    return fonts;
}

} // namespace gdi
