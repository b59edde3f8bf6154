#pragma once
// How every Velko program reads its command line. A program declares each option it takes once:
// its name, the form its value takes (how the usage names it, its unit or range in words, and the
// check a given value must pass), its default and one line of meaning. The parsing (CLI11), the
// value checks and --help all come from those declarations, so they cannot drift apart.
//
// The habits every program shares: --help lists every option on standard output, --version
// prints the program's name and the project's version, --opt=value does what --opt value does,
// and a wrong option or value is refused on standard error by a line that starts with the
// program's name and names the option and the form it takes, with exit code 2; so is an option
// that takes one value given twice. Every program that takes a device root declares --root
// through Root, in the same words. And every program's standard output is checked as it exits
// (tools/common/StandardOutput.h): what it printed reached its file, or it exits 1 saying why.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velko {

// The exit codes of the programs, one meaning each across all of them.
enum ExitCode : int {
    // The job was done.
    kExitDone = 0,
    // The job was tried and failed: what it read was damaged; a file not of its kind (nothing of
    // the kind the program reads in it: "FILE holds no ...: not a ..."); nothing found (a search,
    // lookup or plan that found nothing at all of what was asked: "nothing found: ..."); a write
    // failed; a port, server or pseudo-terminal failed.
    kExitFailed = 1,
    // A wrong command line: an option or value the program does not take, or a path named on it
    // that cannot be used as given (missing, a folder or pipe where a file is read or written, a
    // device root without map data); a script that cannot be read or holds an error (none of it
    // runs); a window asked for where there is no display, too.
    kExitUsage = 2,
    // A scripted run did not run through: a step could not be done, or a message box came up that
    // the script does not answer.
    kExitScriptFailed = 3,
    // velko: the driving trail could not be saved as the program ended.
    kExitTrailNotSaved = 4,
    // The device root is held by another program that writes into it (a velko running on it, a
    // velko-mkdevice building it, another tool saving there), so nothing was written (velko: the
    // script was not run). tools/common/RootHold.h takes the root for a tool.
    kExitRootHeld = 5,
    kExitAnotherVelko = kExitRootHeld,
};

// The form an option's value takes.
template <class T> struct Form {
    std::string placeholder; // how the usage names the value: KMH, X,Y, FILE
    std::string words;       // its unit or range, said in --help and when a value is refused
    std::function<bool(std::string_view text, T& value)> read; // false: the text is not of this form
};

// A whole decimal number (an optional minus sign, digits, nothing else) from low to high.
bool ReadWhole(std::string_view text, long long low, long long high, long long& value);
bool ReadWhole(std::string_view text, unsigned long long high, unsigned long long& value);
// A finite decimal number from low to high.
bool ReadReal(std::string_view text, double low, double high, double& value);
// Whole numbers parted by `separator`, one per range and each within its own.
bool ReadWholes(std::string_view text, char separator,
                const std::vector<std::pair<long long, long long>>& ranges, std::vector<long long>& values);
// "a whole number from LOW to HIGH" ("UNIT, a whole number ..." with a unit).
std::string WholeWords(long long low, unsigned long long high, const std::string& unit);

// Any text that is not empty (a path, a name).
Form<std::string> Text(std::string placeholder, std::string words = {});

template <class T> Form<T> Whole(std::string placeholder, T low, T high, std::string unit = {}) {
    static_assert(std::is_integral_v<T>);
    std::string words = WholeWords(static_cast<long long>(low), static_cast<unsigned long long>(high), unit);
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(unsigned long long)) {
        return {std::move(placeholder), std::move(words), [low, high](std::string_view text, T& value) {
                    unsigned long long v = 0;
                    if (!ReadWhole(text, high, v) || v < low) return false;
                    value = static_cast<T>(v);
                    return true;
                }};
    } else {
        return {std::move(placeholder), std::move(words), [low, high](std::string_view text, T& value) {
                    long long v = 0;
                    if (!ReadWhole(text, static_cast<long long>(low), static_cast<long long>(high), v))
                        return false;
                    value = static_cast<T>(v);
                    return true;
                }};
    }
}

// A number, whole or with a fraction, from low to high; `unit` says what it counts.
Form<double> Real(std::string placeholder, double low, double high, std::string unit);

// One of the names, each standing for a value.
template <class T>
Form<T> Choice(std::string placeholder, std::vector<std::pair<std::string, T>> choices,
               std::string words = {}) {
    if (words.empty()) {
        words = "one of";
        for (std::size_t i = 0; i < choices.size(); ++i) words += (i == 0 ? " " : ", ") + choices[i].first;
    }
    return {std::move(placeholder), std::move(words),
            [choices = std::move(choices)](std::string_view text, T& value) {
                for (const auto& [name, v] : choices)
                    if (text == name) {
                        value = v;
                        return true;
                    }
                return false;
            }};
}
// One of the names, taken as it is.
Form<std::string> OneOf(std::string placeholder, const std::vector<std::string>& names,
                        std::string words = {});

// Two whole numbers parted by a separator, such as a point X,Y.
struct NumberPair {
    long long x = 0;
    long long y = 0;
};
Form<NumberPair> Pair(std::string placeholder, char separator, long long xLow, long long xHigh,
                      long long yLow, long long yHigh, std::string words);
// Whole numbers parted by `separator`, one per range (DX,DY,TICKS).
Form<std::vector<long long>> Wholes(std::string placeholder, char separator,
                                    std::vector<std::pair<long long, long long>> ranges, std::string words);

// The coordinates the tools take. Map units cover the national grid (X 0-575999, Y 0-659999);
// network units are 1/100 arc-second (X 45000000-47159999, Y 11910000-13889999), so that neither
// can be taken for the other.
constexpr long long kMapMaxX = 575999, kMapMaxY = 659999;
constexpr long long kNetMinX = 45000000, kNetMaxX = 47159999, kNetMinY = 11910000, kNetMaxY = 13889999;
Form<NumberPair> MapPoint(std::string placeholder = "X,Y");
Form<NumberPair> NetworkPoint(std::string placeholder = "X,Y");
// A pixel of the 240 x 320 screen.
Form<NumberPair> ScreenPixel(std::string placeholder = "X,Y");
// A speed for the link at an index of the broadcast link table, INDEX=KMH (255: no information).
Form<NumberPair> LinkSpeed(std::string placeholder = "INDEX=KMH");
// The host device of a serial port, N=PATH: COMN: opens PATH.
struct ComDevice {
    int port = 0;
    std::string path;
};
Form<ComDevice> ComPort();
// Whether a port's host path can be a serial device: missing (no receiver there yet) or a
// character device; a folder or a plain file is not (error says which).
bool PortPathUsable(const std::string& path, std::string& error);
// A serial port's name, COMn: (1-99; "COMn" and any case taken), as "COMn:".
Form<std::string> ComPortName();

// One declared option, for what is said about it beyond its form.
class Declaration {
public:
    // The value taken when the option is not given, as --help shows it.
    Declaration& Default(std::string text);
    // The command line must give it (refused with exit 2 when it does not).
    Declaration& Required();

private:
    friend class CommandLine;
    struct Entry;
    explicit Declaration(Entry& entry) : m_entry(entry) {}
    Entry& m_entry;
};

class CommandLine {
public:
    // usage: the usage lines after "usage: PROGRAM " (more lines each start with PROGRAM), which
    // show how the options go together; about: what the program does, in a line or two.
    CommandLine(std::string program, std::string usage, std::string about);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option that takes a value; given twice, the line is refused.
    template <class T>
    Declaration Option(const std::string& name, T& target, Form<T> form, const std::string& meaning) {
        const std::string placeholder = form.placeholder, words = form.words;
        return Add(name, false, false, false, placeholder, words, meaning, Taker(target, std::move(form)));
    }
    // An option that may be given any number of times, each value added in order.
    template <class T>
    Declaration Repeated(const std::string& name, std::vector<T>& target, Form<T> form,
                         const std::string& meaning) {
        const std::string placeholder = form.placeholder, words = form.words;
        return Add(name, false, true, false, placeholder, words, meaning, Adder(target, std::move(form)));
    }
    // How a program goes on when --root is not given.
    // Every program that takes a root takes $VELKO_ROOT where --root is not given.
    enum class RootMissing {
        kRefused,     // it needs a device root: $VELKO_ROOT (filled in by Parse), else refused
        kEnvironment, // $VELKO_ROOT, else the current folder (DeviceRoot::DefaultRoot)
        kOptional,    // it takes one only for some jobs (`use` says which) or has a Default of its own;
                      // the program takes EnvironmentRoot() itself where it takes a root
    };
    // --root DIR, the device root: the one declaration of it that every program makes. `use`
    // says what the program takes from the root, where that is not plain.
    Declaration Root(std::string& target, RootMissing missing, const std::string& use = {});
    // An option without a value: target becomes true when it is given.
    Declaration Flag(const std::string& name, bool& target, const std::string& meaning);
    // The words that are no option, in order: one (Positional) or any number (Positionals).
    template <class T> Declaration Positional(T& target, Form<T> form, const std::string& meaning) {
        const std::string placeholder = form.placeholder, words = form.words;
        return Add({}, false, false, true, placeholder, words, meaning, Taker(target, std::move(form)));
    }
    template <class T>
    Declaration Positionals(std::vector<T>& target, Form<T> form, const std::string& meaning) {
        const std::string placeholder = form.placeholder, words = form.words;
        return Add({}, false, true, true, placeholder, words, meaning, Adder(target, std::move(form)));
    }

    // Reads the command line into the declared targets. -1 when the program goes on; otherwise
    // the exit code: 0 after --help or --version, 2 after a refusal (said on standard error).
    int Parse(int argc, char** argv);
    // Whether the option was given on the command line.
    bool Given(const std::string& name) const;

    // Refuses the command line as given: "PROGRAM: why" and the usage lines on standard error.
    // Returns kExitUsage.
    int Refuse(const std::string& why) const;
    // A value found wrong only once the whole line is read (its form depends on another option):
    // reads text as form does, or refuses it as a wrong value of `option` is refused and
    // returns false.
    template <class T>
    bool Check(const std::string& option, std::string_view text, const Form<T>& form, T& value) const {
        if (form.read(text, value)) return true;
        Refuse(Wrong(option, text, form.placeholder, form.words));
        return false;
    }
    // Says something on standard error, led by the program's name.
    void Say(const std::string& text) const;
    // Says why the job failed and returns kExitFailed.
    int Fail(const std::string& why) const;

    const std::string& Program() const { return m_program; }
    // The whole --help text, and its usage lines alone.
    std::string Help() const;
    std::string UsageLines() const;
    // The refusal of a wrong value: "OPTION TEXT: PLACEHOLDER expected (WORDS)" (a word that is no
    // option without OPTION).
    static std::string Wrong(const std::string& option, std::string_view text, const std::string& placeholder,
                             const std::string& words);

private:
    using Take = std::function<bool(std::string_view)>;
    template <class T> static Take Taker(T& target, Form<T> form) {
        return [&target, read = std::move(form.read)](std::string_view text) { return read(text, target); };
    }
    template <class T> static Take Adder(std::vector<T>& target, Form<T> form) {
        return [&target, read = std::move(form.read)](std::string_view text) {
            T value{};
            if (!read(text, value)) return false;
            target.push_back(std::move(value));
            return true;
        };
    }
    Declaration Add(const std::string& name, bool flag, bool repeated, bool positional,
                    const std::string& placeholder, const std::string& words, const std::string& meaning,
                    Take take);

    struct Impl;
    std::string m_program;
    std::unique_ptr<Impl> m_impl;
};

// $VELKO_ROOT, the device root a program takes where no --root is given; empty when it is not set.
std::string EnvironmentRoot();

// The project's version, e.g. "1.0.0".
const char* VelkoVersion();

// For a program whose --root DIR defaults to $VELKO_ROOT, else the current folder: said after a
// device that lacks what the program needs, how that device was chosen and how to give another;
// empty when --root was given.
std::string DefaultRootNote(bool rootGiven);

// Says why a program's window could not be opened ("PROGRAM: ERROR"); where there is no display,
// also how to run it without one ("PROGRAM: without a display run it from a script, headless:
// HEADLESS"). Returns kExitUsage.
int WindowNotOpened(const char* program, const std::string& error, const std::string& headless);

// A file that holds nothing of the kind the program reads (empty, or another kind of file), in
// the one wording of every program: "FILE holds no WHAT: not a KIND (HINT)" (an empty hint leaves
// the brackets out).
std::string NotOfItsKindText(const std::string& file, const std::string& what, const std::string& kind,
                             const std::string& hint);
// The same said on standard error as "PROGRAM: ...", after what the program printed; gives
// kExitFailed.
int NotOfItsKind(const char* program, const std::string& file, const std::string& what,
                 const std::string& kind, const std::string& hint);
// A file that holds no saved route (the route file velko-route --save and the program write), in
// the words of NotOfItsKindText.
std::string NotARouteFileText(const std::string& file);
// A receiver log without a single position record, read as NMEA text or, with --unit (unit), as
// the receiver unit's frames; said as NotOfItsKind does.
int NotAReceiverLog(const char* program, const std::string& file, bool unit);

} // namespace velko
