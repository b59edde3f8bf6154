#include "tools/common/CommandLine.h"

#include "tools/common/StandardOutput.h"
#include "tools/common/UnfinishedBuild.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velko {

struct Declaration::Entry {
    std::string name; // "--speed"; empty for the words that are no option
    bool flag = false;
    bool repeated = false;
    bool positional = false;
    bool required = false;
    std::string placeholder, words, meaning, defaultText;
    std::function<bool(std::string_view)> take;
    CLI::Option* option = nullptr;

    // How a refusal names it: by the option's name; a word that is no option by itself.
    std::string Label() const { return positional ? std::string() : name; }
};

struct CommandLine::Impl {
    CLI::App app;
    std::string usage, about;
    std::vector<std::unique_ptr<Declaration::Entry>> entries;
    // The first value a declaration could not take during the parse, as it is refused.
    std::string refusal;
    // --root's target and how the program goes on without it (Root).
    std::string* root = nullptr;
    RootMissing rootMissing = RootMissing::kRefused;
};

namespace {

constexpr std::size_t kColumn = 24;
constexpr std::size_t kWidth = 100;

// Text broken into lines of at most kWidth, the first going on from `used` columns already taken,
// every later one indented to `indent`.
std::string Wrapped(const std::string& text, std::size_t used, std::size_t indent) {
    std::string out;
    std::size_t column = used;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (column > indent && column + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > used || (column == used && !out.empty())) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        at = end + 1;
    }
    return out;
}

bool ReadSigned(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 24) return false;
    const std::string copy(text);
    const char first = copy[0];
    if (!(first == '-' || (first >= '0' && first <= '9'))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(copy.c_str(), &end, 10);
    return errno == 0 && end == copy.c_str() + copy.size() && end != copy.c_str() && copy != "-";
}

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

bool ReadWhole(std::string_view text, long long low, long long high, long long& value) {
    long long v = 0;
    if (!ReadSigned(text, v) || v < low || v > high) return false;
    value = v;
    return true;
}

bool ReadWhole(std::string_view text, unsigned long long high, unsigned long long& value) {
    if (text.empty() || text.size() > 24 || text[0] < '0' || text[0] > '9') return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(copy.c_str(), &end, 10);
    if (errno != 0 || end != copy.c_str() + copy.size() || v > high) return false;
    value = v;
    return true;
}

bool ReadReal(std::string_view text, double low, double high, double& value) {
    if (text.empty() || text.size() > 64) return false;
    const std::string copy(text);
    // Decimal numbers only: no hexadecimal, infinity or "nan" spellings, no leading space.
    for (char c : copy)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool ReadWholes(std::string_view text, char separator,
                const std::vector<std::pair<long long, long long>>& ranges, std::vector<long long>& values) {
    std::vector<long long> read;
    std::size_t at = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::size_t end = i + 1 < ranges.size() ? text.find(separator, at) : text.size();
        if (end == std::string_view::npos) return false;
        long long v = 0;
        if (!ReadWhole(text.substr(at, end - at), ranges[i].first, ranges[i].second, v)) return false;
        read.push_back(v);
        at = end + 1;
    }
    values = std::move(read);
    return true;
}

std::string WholeWords(long long low, unsigned long long high, const std::string& unit) {
    std::string words = unit.empty() ? std::string() : unit + ", ";
    return words + "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

Form<std::string> Text(std::string placeholder, std::string words) {
    return {std::move(placeholder), std::move(words), [](std::string_view text, std::string& value) {
                if (text.empty()) return false;
                value = std::string(text);
                return true;
            }};
}

Form<double> Real(std::string placeholder, double low, double high, std::string unit) {
    std::string words =
        (unit.empty() ? std::string() : unit + ", ") + "a number from " + Number(low) + " to " + Number(high);
    return {std::move(placeholder), std::move(words),
            [low, high](std::string_view text, double& value) { return ReadReal(text, low, high, value); }};
}

Form<std::string> OneOf(std::string placeholder, const std::vector<std::string>& names, std::string words) {
    std::vector<std::pair<std::string, std::string>> choices;
    for (const std::string& n : names) choices.emplace_back(n, n);
    return Choice(std::move(placeholder), std::move(choices), std::move(words));
}

Form<NumberPair> Pair(std::string placeholder, char separator, long long xLow, long long xHigh,
                      long long yLow, long long yHigh, std::string words) {
    return {std::move(placeholder), std::move(words), [=](std::string_view text, NumberPair& value) {
                std::vector<long long> v;
                if (!ReadWholes(text, separator, {{xLow, xHigh}, {yLow, yHigh}}, v)) return false;
                value = NumberPair{v[0], v[1]};
                return true;
            }};
}

Form<std::vector<long long>> Wholes(std::string placeholder, char separator,
                                    std::vector<std::pair<long long, long long>> ranges, std::string words) {
    return {std::move(placeholder), std::move(words),
            [separator, ranges = std::move(ranges)](std::string_view text, std::vector<long long>& value) {
                return ReadWholes(text, separator, ranges, value);
            }};
}

Form<NumberPair> MapPoint(std::string placeholder) {
    return Pair(std::move(placeholder), ',', 0, kMapMaxX, 0, kMapMaxY,
                "map units, X 0 to " + std::to_string(kMapMaxX) + ", Y 0 to " + std::to_string(kMapMaxY));
}

Form<NumberPair> NetworkPoint(std::string placeholder) {
    return Pair(std::move(placeholder), ',', kNetMinX, kNetMaxX, kNetMinY, kNetMaxY,
                "network units (1/100 arc-second), X " + std::to_string(kNetMinX) + " to " +
                    std::to_string(kNetMaxX) + ", Y " + std::to_string(kNetMinY) + " to " +
                    std::to_string(kNetMaxY));
}

Form<NumberPair> ScreenPixel(std::string placeholder) {
    return Pair(std::move(placeholder), ',', 0, 239, 0, 319,
                "a pixel of the 240 x 320 screen, X 0 to 239, Y 0 to 319");
}

Form<NumberPair> LinkSpeed(std::string placeholder) {
    return Pair(std::move(placeholder), '=', 0, 65535, 0, 255,
                "a broadcast link-table index from 0 to 65535 and a speed in km/h from 0 to 255");
}

Form<ComDevice> ComPort() {
    return {"N=PATH", "a port number from 1 to 99 and the host path of its device",
            [](std::string_view text, ComDevice& value) {
                const std::size_t eq = text.find('=');
                long long n = 0;
                if (eq == std::string_view::npos || !ReadWhole(text.substr(0, eq), 1, 99, n) ||
                    eq + 1 == text.size())
                    return false;
                value = ComDevice{static_cast<int>(n), std::string(text.substr(eq + 1))};
                return true;
            }};
}

bool PortPathUsable(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true; // no port there: the reader finds none
    if (S_ISCHR(st.st_mode)) return true;
    error = path + (S_ISDIR(st.st_mode) ? ": is a folder, not a port" : ": is not a serial port");
    return false;
}

Form<std::string> ComPortName() {
    return {"COMn:", "a serial port's name, COM1: to COM99:", [](std::string_view text, std::string& value) {
                if (text.size() < 4 || (text[0] | 0x20) != 'c' || (text[1] | 0x20) != 'o' ||
                    (text[2] | 0x20) != 'm')
                    return false;
                std::string_view digits = text.substr(3);
                if (!digits.empty() && digits.back() == ':') digits.remove_suffix(1);
                long long n = 0;
                if (digits.empty() || digits[0] == '-' || !ReadWhole(digits, 1, 99, n)) return false;
                value = "COM" + std::to_string(n) + ":";
                return true;
            }};
}

Declaration& Declaration::Default(std::string text) {
    m_entry.defaultText = std::move(text);
    return *this;
}

Declaration& Declaration::Required() {
    m_entry.required = true;
    return *this;
}

CommandLine::CommandLine(std::string program, std::string usage, std::string about)
    : m_program(std::move(program)), m_impl(std::make_unique<Impl>()) {
    m_impl->usage = std::move(usage);
    m_impl->about = std::move(about);
    CheckStandardOutputAtExit(m_program.c_str());
    CLI::App& app = m_impl->app;
    app.name(m_program);
    app.set_help_flag("--help", "lists every option");
    app.set_version_flag("--version", std::string(VelkoVersion()), "prints the program's name and version");
    // Unknown options and surplus words are left for Parse to name in its own words.
    app.allow_extras(true);
}

CommandLine::~CommandLine() = default;

Declaration CommandLine::Add(const std::string& name, bool flag, bool repeated, bool positional,
                             const std::string& placeholder, const std::string& words,
                             const std::string& meaning, Take take) {
    auto entry = std::make_unique<Declaration::Entry>();
    Declaration::Entry* e = entry.get();
    e->name = name;
    e->flag = flag;
    e->repeated = repeated;
    e->positional = positional;
    e->placeholder = placeholder;
    e->words = words;
    e->meaning = meaning;
    e->take = std::move(take);
    if (!flag) {
        // CLI11 names a positional by a name of its own; the help shows the placeholder.
        const std::string cliName = positional ? "word" + std::to_string(m_impl->entries.size()) : name;
        Impl* impl = m_impl.get();
        e->option = m_impl->app.add_option(
            cliName,
            [impl, e](const CLI::results_t& results) {
                for (const std::string& r : results)
                    if (!e->take(r)) {
                        if (impl->refusal.empty())
                            impl->refusal = Wrong(e->Label(), r, e->placeholder, e->words);
                        return false;
                    }
                return true;
            },
            meaning);
        if (repeated && positional) {
            e->option->expected(-1); // one or more words each time CLI11 hands them over
            e->option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        } else if (repeated) {
            // One value each time it is given; every time counts.
            e->option->expected(1);
            e->option->allow_extra_args(false);
            e->option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        } else {
            e->option->expected(1);
            e->option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
    m_impl->entries.push_back(std::move(entry));
    return Declaration(*e);
}

Declaration CommandLine::Root(std::string& target, RootMissing missing, const std::string& use) {
    std::string meaning = "the device root, the folder that stands for the handheld's storage";
    if (!use.empty()) meaning += "; " + use;
    Declaration d = Option("--root", target, Text("DIR"), meaning);
    m_impl->root = &target;
    m_impl->rootMissing = missing;
    if (missing == RootMissing::kRefused) d.Default("$VELKO_ROOT; one of them is needed");
    if (missing == RootMissing::kEnvironment) d.Default("$VELKO_ROOT, else the current folder");
    return d;
}

Declaration CommandLine::Flag(const std::string& name, bool& target, const std::string& meaning) {
    Declaration d = Add(name, true, false, false, {}, {}, meaning, {});
    Declaration::Entry& e = *m_impl->entries.back();
    e.option = m_impl->app.add_flag(name, target, meaning);
    // --flag=yes is refused; a flag takes no value.
    e.option->disable_flag_override();
    return d;
}

bool CommandLine::Given(const std::string& name) const {
    for (const auto& e : m_impl->entries)
        if (e->name == name) return e->option && e->option->count() > 0;
    return false;
}

std::string CommandLine::Wrong(const std::string& option, std::string_view text,
                               const std::string& placeholder, const std::string& words) {
    // An empty word is shown as one: "" (an option's value, or a word that is no option).
    const std::string shown = text.empty() ? std::string("\"\"") : std::string(text);
    std::string why =
        (option.empty() ? std::string() : option + " ") + shown + ": " + placeholder + " expected";
    if (!words.empty()) why += " (" + words + ")";
    return why;
}

int CommandLine::Parse(int argc, char** argv) {
    Impl& s = *m_impl;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // "--opt=" gives no value: CLI11 would take the next word for it instead.
    for (const std::string& a : args) {
        if (a == "--") break;
        for (const auto& e : s.entries)
            if (!e->flag && !e->positional && a == e->name + "=")
                return Refuse("option " + e->name + " needs a value");
    }
    try {
        s.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(Help().c_str(), stdout);
        return kExitDone;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s %s\n", m_program.c_str(), VelkoVersion());
        return kExitDone;
    } catch (const CLI::ConversionError& e) {
        return Refuse(s.refusal.empty() ? std::string(e.what()) : s.refusal);
    } catch (const CLI::ArgumentMismatch& e) {
        // A flag given a value, or an option at the end of the line without one.
        for (const auto& entry : s.entries) {
            if (entry->positional) continue;
            for (std::size_t i = 0; i < args.size(); ++i) {
                const std::string& a = args[i];
                if (a == "--") break;
                const bool joined = a.rfind(entry->name + "=", 0) == 0;
                if (entry->flag && joined) return Refuse("option " + entry->name + " takes no value");
                if (!entry->flag && a == entry->name && i + 1 == args.size())
                    return Refuse("option " + entry->name + " needs a value");
            }
        }
        return Refuse(e.what());
    } catch (const CLI::ParseError& e) {
        return Refuse(e.what());
    }
    for (const std::string& word : s.app.remaining()) {
        if (word == "--") continue;
        if (word.size() > 1 && word[0] == '-')
            return Refuse("unknown option " + word.substr(0, word.find('=')));
        return Refuse("unexpected argument " + word);
    }
    // One value: a second would silently take the place of the first.
    for (const auto& e : s.entries)
        if (!e->flag && !e->repeated && !e->positional && e->option->count() > 1)
            return Refuse("option " + e->name + " given " + std::to_string(e->option->count()) +
                          " times: it takes one value");
    for (const auto& e : s.entries)
        if (e->required && e->option->count() == 0)
            return Refuse(e->positional ? e->placeholder + " is missing"
                                        : "option " + e->name + " " + e->placeholder + " is missing");
    // Without --root a program that needs a root takes $VELKO_ROOT, as every program does.
    if (s.root && s.root->empty() && s.rootMissing == RootMissing::kRefused) {
        *s.root = EnvironmentRoot();
        if (s.root->empty()) return Refuse("option --root DIR is missing (or set VELKO_ROOT=DIR)");
    }
    // A device root whose build did not finish is no device: the root given, or the one taken
    // without --root ($VELKO_ROOT, else the current folder).
    if (s.root) {
        std::string root = *s.root;
        if (root.empty() && s.rootMissing == RootMissing::kEnvironment) {
            std::error_code ec;
            root = EnvironmentRoot();
            if (root.empty()) root = std::filesystem::current_path(ec).string();
        }
        if (!root.empty())
            if (const int code = RefuseUnfinishedBuild(m_program, root); code >= 0) return code;
    }
    return -1;
}

std::string EnvironmentRoot() {
    const char* env = std::getenv("VELKO_ROOT");
    return env && *env ? std::string(env) : std::string();
}

int CommandLine::Refuse(const std::string& why) const {
    Say(why);
    std::fprintf(stderr, "%s(%s --help lists every option)\n", UsageLines().c_str(), m_program.c_str());
    return kExitUsage;
}

void CommandLine::Say(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), text.c_str());
}

int CommandLine::Fail(const std::string& why) const {
    Say(why);
    return kExitFailed;
}

std::string CommandLine::UsageLines() const {
    const Impl& s = *m_impl;
    std::string out;
    // Usage lines: a line that starts with a space goes on from the one before; any other is
    // another way to run the program.
    const std::string lead = "usage: " + m_program + " ";
    std::size_t at = 0;
    bool first = true;
    while (at <= s.usage.size()) {
        std::size_t end = s.usage.find('\n', at);
        if (end == std::string::npos) end = s.usage.size();
        const std::string line = s.usage.substr(at, end - at);
        if (first)
            out += lead + line + "\n";
        else if (!line.empty() && line[0] == ' ')
            out += std::string(lead.size() - 1, ' ') + line + "\n";
        else
            out += std::string(lead.size() - m_program.size() - 1, ' ') + m_program + " " + line + "\n";
        first = false;
        at = end + 1;
    }
    return out;
}

std::string CommandLine::Help() const {
    const Impl& s = *m_impl;
    std::string out = UsageLines() + Wrapped(s.about, 0, 0) + "\n\n";
    auto row = [&out](const std::string& left, const std::string& text) {
        std::string line = "  " + left;
        if (line.size() + 2 > kColumn)
            line += "\n" + std::string(kColumn, ' ');
        else
            line += std::string(kColumn - line.size(), ' ');
        out += line + Wrapped(text, kColumn, kColumn) + "\n";
    };
    for (const auto& e : s.entries) {
        std::string left = e->positional ? e->placeholder : e->name;
        if (!e->positional && !e->flag) left += " " + e->placeholder;
        if (e->repeated) left += e->positional ? " ..." : "...";
        std::string text = e->meaning;
        if (!e->words.empty()) text += ": " + e->words;
        if (!e->defaultText.empty()) text += " (default " + e->defaultText + ")";
        if (e->required && !e->positional) text += " (required)";
        if (e->repeated && !e->positional) text += "; may be given again";
        row(left, text);
    }
    row("--help", "lists every option");
    row("--version", "prints the program's name and version");
    return out;
}

const char* VelkoVersion() {
    return VELKO_VERSION;
}

std::string DefaultRootNote(bool rootGiven) {
    if (rootGiven) return {};
    if (const char* env = std::getenv("VELKO_ROOT"); env && *env)
        return std::string("; the device is $VELKO_ROOT (") + env + "): give another with --root DIR";
    return "; without --root DIR or $VELKO_ROOT the device is the current folder: give the device with "
           "--root DIR "
           "or VELKO_ROOT=DIR";
}

int WindowNotOpened(const char* program, const std::string& error, const std::string& headless) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    if (error.rfind("no display", 0) == 0)
        std::fprintf(stderr, "%s: without a display run it from a script, headless: %s\n", program,
                     headless.c_str());
    return kExitUsage;
}

std::string NotOfItsKindText(const std::string& file, const std::string& what, const std::string& kind,
                             const std::string& hint) {
    return file + " holds no " + what + ": not a " + kind + (hint.empty() ? "" : " (" + hint + ")");
}

int NotOfItsKind(const char* program, const std::string& file, const std::string& what,
                 const std::string& kind, const std::string& hint) {
    FlushStandardOutput();
    std::fprintf(stderr, "%s: %s\n", program, NotOfItsKindText(file, what, kind, hint).c_str());
    return kExitFailed;
}

std::string NotARouteFileText(const std::string& file) {
    return NotOfItsKindText(file, "route", "route file", "velko-route --save writes one");
}

int NotAReceiverLog(const char* program, const std::string& file, bool unit) {
    return NotOfItsKind(program, file, "position record", "receiver log",
                        unit ? "the receiver unit's frames, as --unit reads"
                             : "NMEA text; --unit reads the receiver unit's frames");
}

} // namespace velko
