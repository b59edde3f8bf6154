/*
 * Turns host script text into a list of ScriptCommand. Each line is split into words, and its
 * first word, upper-cased, picks the command. The remaining words are parsed into the command's
 * fields, each within a fixed range, and the first bad line stops the parse with its place and
 * reason. LoadScript reads the file under a size limit and resolves each serial feed file against
 * the script's folder. It also opens every feed file once, so a missing feed fails before the
 * script runs.
 */
#include "platform/host/Script.h"

#include "platform/base/Text.h"
#include "platform/files/InputFile.h"
#include "platform/window/Window.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char keeps bytes above 127, such as UTF-8 ones, a valid argument to
    // toupper.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a decimal number with an optional minus sign, or hex after a "0x" prefix, which is
// stripped because from_chars does not read it. "0x1F" gives 31, while "12a", "+5", an empty
// string, and a bare "0x" all fail.
bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
    long long v = 0;
    int base = 10;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        b += 2;
    } else if (!s.empty() && s[0] == '-') {
        // from_chars takes the sign itself
    }
    auto r = std::from_chars(b, e, v, base);
    // The whole text must be consumed and the value must lie within lo..hi; a value that overflows
    // long long sets ec and is refused as well.
    if (r.ec != std::errc() || r.ptr != e || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Splits a line into words; a double-quoted word keeps its spaces and takes \" \\ \n escapes.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string* error) {
    // A '#' starts a comment only where a word would start, so "a#b" stays one word. A closing
    // quote also ends the word, so "ab"cd gives two words. Any escaped character other than n is
    // taken as written.
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    const char n = line[i++];
                    c = n == 'n' ? '\n' : n;
                }
                word += c;
            }
            // A backslash as the line's last character is kept as a plain character, and the quote
            // stays unclosed.
            if (!closed) {
                *error = "unterminated quoted text";
                return false;
            }
            // The leading quote marks a word as quoted so that callers can refuse or strip it; an
            // empty quoted text leaves only the marker.
            words.push_back("\"" + word); // marks a quoted word
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        words.push_back(word);
    }
    return true;
}

// "YYYY-MM-DD": a day of the Gregorian calendar from 1970 to 9999.
bool ParseDate(const std::string& text, ScriptCommand& c) {
    long long y = 0, m = 0, d = 0;
    // The separators must sit at fixed places: "2024-02-29" passes, but "2024-2-29" fails on its
    // length.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !ParseInt(text.substr(0, 4), 1970, 9999, &y) || !ParseInt(text.substr(5, 2), 1, 12, &m) ||
        !ParseInt(text.substr(8, 2), 1, 31, &d))
        return false;
    // Under the Gregorian rule 2000 is a leap year and 2100 is not, so "2023-02-29" is refused by
    // the days table.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > days[m - 1]) return false;
    c.year = static_cast<int>(y);
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    return true;
}

// "HH:MM" or "HH:MM:SS", of one day.
bool ParseTimeOfDay(const std::string& text, ScriptCommand& c) {
    long long h = 0, m = 0, s = 0;
    if ((text.size() != 5 && text.size() != 8) || text[2] != ':' || !ParseInt(text.substr(0, 2), 0, 23, &h) ||
        !ParseInt(text.substr(3, 2), 0, 59, &m))
        return false;
    // Seconds stay 0 for the five-character form: "08:30" sets 8, 30 and 0.
    if (text.size() == 8 && (text[5] != ':' || !ParseInt(text.substr(6, 2), 0, 59, &s))) return false;
    c.hour = static_cast<int>(h);
    c.minute = static_cast<int>(m);
    c.second = static_cast<int>(s);
    return true;
}

bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    // A name may not start with a dot, which refuses "." and "..". It has no slash either, so a
    // snapshot's file stays inside the frames folder.
    return name[0] != '.';
}

} // namespace

std::string ScriptPlace(const std::string& name, int line) {
    return (name.empty() ? "line " : name + ":") + std::to_string(line) + ": ";
}

BYTE KeyFromName(const std::string& raw) {
    const std::string name = Upper(raw);
    static const std::map<std::string, BYTE> names = {
        {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},     {"UP", VK_UP},          {"DOWN", VK_DOWN},
        {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},    {"ESCAPE", VK_ESCAPE},  {"ESC", VK_ESCAPE},
        {"SPACE", VK_SPACE},   {"BACK", VK_BACK},       {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},
        {"SHIFT", VK_SHIFT},   {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},   {"ALT", VK_MENU},
        {"HOME", VK_HOME},     {"END", VK_END},         {"DELETE", VK_DELETE},  {"PRIOR", VK_PRIOR},
        {"NEXT", VK_NEXT},     {"APP1", VK_APP1},       {"APP2", VK_APP2},      {"APP3", VK_APP3},
        {"APP4", VK_APP4},     {"APP5", VK_APP5},       {"APP6", VK_APP6}};
    // The named keys are tried first; after them a single letter or digit stands for itself.
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<BYTE>(name[0]);
    // "F5" gives VK_F1 + 4; "F" alone was already taken as a letter, and "FOO" fails here and
    // falls through.
    if (name.size() >= 2 && name[0] == 'F') {
        long long n = 0;
        if (ParseInt(name.substr(1), 1, 24, &n)) return static_cast<BYTE>(VK_F1 + n - 1);
    }
    long long v = 0;
    // The name was upper-cased, so the prefix is checked as "0X" and rebuilt as "0x" for ParseInt.
    // The range starts at 1 because 0 means an unknown key.
    if (name.size() > 2 && name[0] == '0' && name[1] == 'X' && ParseInt("0x" + name.substr(2), 1, 254, &v))
        return static_cast<BYTE>(v);
    return 0;
}

bool ParseScript(const std::string& text, const std::string& baseDir, std::vector<ScriptCommand>& out,
                 std::string* error, const std::string& name) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // The commands are gathered apart from out, so a failed parse leaves out as it was.
    std::vector<ScriptCommand> commands;
    auto fail = [&](const std::string& why) {
        if (error) *error = ScriptPlace(name, number) + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Line numbers count from 1 and include blank and comment lines, so each error points at
        // the file's own line.
        ++number;
        // Strips the carriage return of CRLF files, which would otherwise end the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w;
        std::string why;
        if (!SplitWords(line, w, &why)) return fail(why);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = number;
        const std::string verb = Upper(w[0]);
        auto point = [&](std::size_t at) {
            long long x = 0, y = 0;
            // Exactly two words must follow at, so trailing words are refused. The wide range is
            // only a sanity bound, because the screen's own bounds are checked when the command
            // runs.
            if (w.size() != at + 2 || !ParseInt(w[at], -1000, 10000, &x) ||
                !ParseInt(w[at + 1], -1000, 10000, &y))
                return false;
            c.x = static_cast<int>(x);
            c.y = static_cast<int>(y);
            return true;
        };
        if (verb == "TAP") {
            c.kind = ScriptCommand::Kind::Tap;
            if (!point(1)) return fail("tap needs X Y");
        } else if (verb == "PEN") {
            if (w.size() < 2) return fail("pen needs down, move or up");
            const std::string what = Upper(w[1]);
            if (what == "DOWN")
                c.kind = ScriptCommand::Kind::PenDown;
            else if (what == "MOVE")
                c.kind = ScriptCommand::Kind::PenMove;
            else if (what == "UP")
                c.kind = ScriptCommand::Kind::PenUp;
            else
                return fail("pen needs down, move or up");
            if (!point(2)) return fail("pen needs X Y");
        } else if (verb == "KEY") {
            c.kind = ScriptCommand::Kind::Key;
            if (w.size() < 2 || w.size() > 3) return fail("key needs a NAME");
            c.vk = KeyFromName(w[1]);
            if (!c.vk) return fail("unknown key " + w[1]);
            if (w.size() == 3) {
                const std::string mode = Upper(w[2]);
                if (mode == "DOWN")
                    c.keyMode = ScriptCommand::KeyMode::Down;
                else if (mode == "UP")
                    c.keyMode = ScriptCommand::KeyMode::Up;
                else
                    return fail("key mode must be down or up");
            }
        } else if (verb == "TEXT") {
            c.kind = ScriptCommand::Kind::Text;
            // Only a quoted word carries the marker, so a bare word is refused; the marker is
            // stripped before the UTF-16 conversion.
            if (w.size() != 2 || w[1].empty() || w[1][0] != '"') return fail("text needs one quoted text");
            c.text = Utf8ToUtf16(w[1].substr(1));
        } else if (verb == "WAIT") {
            c.kind = ScriptCommand::Kind::Wait;
            long long ms = 0;
            // The limit is one day: 24 * 3600 * 1000 = 86,400,000 ms, which fits a DWORD.
            if (w.size() != 2 || !ParseInt(w[1], 0, 24LL * 3600 * 1000, &ms))
                return fail("wait needs milliseconds");
            c.ms = static_cast<DWORD>(ms);
        } else if (verb == "SNAPSHOT") {
            c.kind = ScriptCommand::Kind::Snapshot;
            // A quoted name keeps its marker, which SafeName refuses.
            if (w.size() != 2 || !SafeName(w[1]))
                return fail("snapshot needs a NAME of letters, digits, - _ .");
            c.name = w[1];
        } else if (verb == "ANSWER") {
            c.kind = ScriptCommand::Kind::Answer;
            if (w.size() != 2) return fail("answer needs one answer");
            static const std::map<std::string, int> answers = {
                {"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
                {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};
            auto it = answers.find(Upper(w[1]));
            long long n = 0;
            // A named answer wins; otherwise any number from 0 to 100000 is taken as given,
            // including 0.
            if (it != answers.end())
                c.answer = it->second;
            else if (ParseInt(w[1], 0, 100000, &n))
                c.answer = static_cast<int>(n);
            else
                return fail("unknown answer " + w[1]);
        } else if (verb == "SERIAL") {
            c.kind = ScriptCommand::Kind::SerialFeed;
            if (w.size() != 4 || Upper(w[1]) != "FEED") return fail("serial needs: feed COMn FILE");
            const std::string port = Upper(w[2]);
            long long n = 0;
            // "com3" is upper-cased to "COM3" and gives port 3, and "COM03" gives 3 too. "COM"
            // alone is refused on its length.
            if (port.size() < 4 || port.substr(0, 3) != "COM" || !ParseInt(port.substr(3), 1, 99, &n))
                return fail("serial feed needs a port COM1 .. COM99");
            c.port = static_cast<int>(n);
            std::string file = w[3][0] == '"' ? w[3].substr(1) : w[3];
            // A relative file is joined to the script's folder: "gps.nmea" in a script under
            // "tests" becomes "tests/gps.nmea"; an absolute path or an empty baseDir keeps the
            // file as written.
            c.file = (!file.empty() && file[0] == '/') || baseDir.empty() ? file : baseDir + "/" + file;
        } else if (verb == "CLOCK") {
            c.kind = ScriptCommand::Kind::Clock;
            const bool dated = w.size() == 3;
            // With two words only the time is set and year stays 0, which keeps the day; with
            // three words the date comes first. The time is always the last word.
            if ((w.size() != 2 && !dated) || (dated && !ParseDate(w[1], c)) || !ParseTimeOfDay(w.back(), c))
                return fail("clock needs [YYYY-MM-DD] HH:MM[:SS]");
        } else if (verb == "ACTIVATE") {
            c.kind = ScriptCommand::Kind::Activate;
            if (w.size() != 2) return fail("activate needs a window class or title");
            // Quoting lets a window title with spaces be one word.
            c.name = w[1][0] == '"' ? w[1].substr(1) : w[1];
        } else if (verb == "QUIT") {
            c.kind = ScriptCommand::Kind::Quit;
            if (w.size() != 1) return fail("quit takes nothing");
        } else {
            return fail("unknown command " + w[0]);
        }
        commands.push_back(std::move(c));
    }
    out = std::move(commands);
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string* error) {
    // Only a plain file within the limit: a folder, a pipe or an endless device is refused.
    constexpr std::size_t kMaxScriptBytes = 4u << 20;
    std::string text, why;
    InputFile file;
    if (!file.Open(path, kMaxScriptBytes, why)) {
        // The size is the one refusal a caller may act on by itself.
        std::error_code ec;
        // Open gives the reason, but only this size check tells a file that is too large from
        // other refusals.
        const bool tooLarge = std::filesystem::is_regular_file(path, ec) &&
                              std::filesystem::file_size(path, ec) > kMaxScriptBytes;
        if (error) *error = (tooLarge ? "script too large: " : "cannot read the script ") + why;
        return false;
    }
    file.Close();
    if (!InputFile::ReadAll(path, kMaxScriptBytes, text, why)) {
        if (error) *error = "cannot read the script " + why;
        return false;
    }
    std::string base = path;
    const auto slash = base.find_last_of('/');
    // "tests/a.vs" gives the folder "tests", and a path without a slash gives ".".
    base = slash == std::string::npos ? std::string(".") : base.substr(0, slash);
    if (!ParseScript(text, base, out, error, path)) return false;
    // Each feed file is opened only to prove it can be read within kMaxSerialFeedBytes; its bytes
    // are read when its line runs. On the first failure out is cleared, so a caller never keeps a
    // list whose feed cannot be read.
    for (const ScriptCommand& c : out) {
        if (c.kind != ScriptCommand::Kind::SerialFeed) continue;
        InputFile feed;
        if (!feed.Open(c.file, kMaxSerialFeedBytes, why)) {
            if (error) *error = ScriptPlace(path, c.line) + "serial feed: cannot read " + why;
            out.clear();
            return false;
        }
    }
    return true;
}
