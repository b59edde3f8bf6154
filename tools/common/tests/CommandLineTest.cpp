// The command line every program reads through: each option declared once, its value read in its
// form or refused by name with exit 2, --help listing every declared option.
#include "tools/common/CommandLine.h"
#include "tools/common/UnfinishedBuild.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using velko::CommandLine;

TEST(CommandLineForms, TakeOnlyTextsOfTheirForm) {
    struct Case {
        const char* text;
        bool taken;
        long long value;
    };
    // A category 0-9: the whole text must be one decimal number in range.
    const auto category = velko::Whole<int>("C", 0, 9);
    const Case wholes[] = {{"0", true, 0},    {"9", true, 9},     {"10", false, 0},
                           {"-1", false, 0},  {"fuel", false, 0}, {"3x", false, 0},
                           {" 3", false, 0},  {"", false, 0},     {"+3", false, 0},
                           {"0x3", false, 0}, {"-", false, 0},    {"99999999999999999999", false, 0}};
    for (const Case& c : wholes) {
        int v = -7;
        EXPECT_EQ(category.read(c.text, v), c.taken) << c.text;
        // A refused text leaves the value as it was.
        EXPECT_EQ(v, c.taken ? c.value : -7) << c.text;
    }
    // A speed from 0.1 to 400 km/h: no unit suffix, no infinity or not-a-number spellings.
    const auto speed = velko::Real("KMH", 0.1, 400, "km/h");
    struct RealCase {
        const char* text;
        bool taken;
        double value;
    };
    const RealCase reals[] = {{"60", true, 60},    {"0.1", true, 0.1}, {"1e2", true, 100}, {"0", false, 0},
                              {"60kmh", false, 0}, {"nan", false, 0},  {"inf", false, 0},  {"0x10", false, 0},
                              {"400.5", false, 0}, {"-5", false, 0},   {"", false, 0}};
    for (const RealCase& c : reals) {
        double v = 0;
        EXPECT_EQ(speed.read(c.text, v), c.taken) << c.text;
        if (c.taken) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // Map units and network units: each refuses the other's numbers.
    velko::NumberPair p;
    EXPECT_TRUE(velko::MapPoint().read("203143,531663", p));
    EXPECT_EQ(p.x, 203143);
    EXPECT_EQ(p.y, 531663);
    EXPECT_FALSE(velko::MapPoint().read("45735368,13536388", p));
    EXPECT_FALSE(velko::MapPoint().read("576000,0", p));
    EXPECT_FALSE(velko::MapPoint().read("1,2,3", p));
    EXPECT_FALSE(velko::MapPoint().read("1;2", p));
    EXPECT_FALSE(velko::MapPoint().read("1,", p));
    EXPECT_TRUE(velko::NetworkPoint().read("45735368,13536388", p));
    EXPECT_FALSE(velko::NetworkPoint().read("203143,531663", p));
    // Separated fields, each in its own range.
    std::vector<long long> drag;
    const auto dragForm = velko::Wholes("DX,DY,TICKS", ',', {{-1000, 1000}, {-1000, 1000}, {0, 10000}}, "");
    EXPECT_TRUE(dragForm.read("-10,20,3", drag));
    EXPECT_EQ(drag, (std::vector<long long>{-10, 20, 3}));
    EXPECT_FALSE(dragForm.read("-10,20", drag));
    EXPECT_FALSE(dragForm.read("-10,20,3,4", drag));
    EXPECT_FALSE(dragForm.read("1,2,-3", drag));
    // Named choices.
    bool yes = false;
    const auto answer = velko::Choice<bool>("yes|no", {{"yes", true}, {"no", false}});
    EXPECT_TRUE(answer.read("yes", yes));
    EXPECT_TRUE(yes);
    EXPECT_FALSE(answer.read("YES", yes));
    EXPECT_EQ(answer.words, "one of yes, no");
}

// A small program: what it declares, and what a run of it read and said.
struct Outcome {
    int code = -1;
    std::string out, err;
    std::string root;
    double speed = 60;
    int kind = 1;
    bool unit = false;
    bool yes = true;
    std::vector<velko::NumberPair> via;
    std::vector<std::string> files;
};

void Declare(CommandLine& cli, Outcome& r) {
    cli.Root(r.root, CommandLine::RootMissing::kRefused);
    cli.Option("--speed", r.speed, velko::Real("KMH", 0.1, 400, "km/h"), "the car's speed").Default("60");
    cli.Option("--kind", r.kind, velko::Whole<int>("K", 1, 4), "the route kind");
    cli.Flag("--unit", r.unit, "the receiver unit's frames");
    cli.Option("--answer", r.yes, velko::Choice<bool>("yes|no", {{"yes", true}, {"no", false}}),
               "the answer");
    cli.Repeated("--via", r.via, velko::MapPoint(), "a waypoint");
    cli.Positionals(r.files, velko::Text("LOG"), "receiver logs");
}

Outcome Parse(std::vector<std::string> args) {
    Outcome r;
    CommandLine cli("velko-try",
                    "--root DIR [--speed KMH] [--kind K] [--unit] [--answer yes|no]\n"
                    "  [--via X,Y]... LOG...",
                    "Tries the command line.");
    Declare(cli, r);
    args.insert(args.begin(), "velko-try");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.code = cli.Parse(static_cast<int>(args.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(CommandLine, ReadsTheLineIntoWhatEachOptionDeclares) {
    const Outcome r = Parse({"--root", "dev", "--speed=80.5", "a.log", "--kind", "3", "--via", "1,2",
                             "--via=3,4", "--unit", "b.log", "--answer", "no"});
    EXPECT_EQ(r.code, -1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.root, "dev");
    EXPECT_DOUBLE_EQ(r.speed, 80.5);
    EXPECT_EQ(r.kind, 3);
    EXPECT_TRUE(r.unit);
    EXPECT_FALSE(r.yes);
    ASSERT_EQ(r.via.size(), 2u);
    EXPECT_EQ(r.via[1].x, 3);
    EXPECT_EQ(r.via[1].y, 4);
    EXPECT_EQ(r.files, (std::vector<std::string>{"a.log", "b.log"}));
    // A value that looks like an option is still the value.
    const Outcome again = Parse({"--root=--help", "x.log"});
    EXPECT_EQ(again.code, -1) << again.err;
    EXPECT_EQ(again.root, "--help");
    EXPECT_EQ(again.out, "");
    // Words after "--" are words, whatever they look like.
    const Outcome words = Parse({"--root", "a", "--", "--unit"});
    EXPECT_EQ(words.code, -1) << words.err;
    EXPECT_FALSE(words.unit);
    EXPECT_EQ(words.files, (std::vector<std::string>{"--unit"}));
}

TEST(CommandLine, RefusesAWrongLineByNameWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* said; // the first line on standard error
    };
    const Case cases[] = {
        {{"--root", "d", "--speed", "60kmh"},
         "velko-try: --speed 60kmh: KMH expected (km/h, a number from 0.1 to 400)"},
        {{"--root", "d", "--speed=0"}, "velko-try: --speed 0: KMH expected (km/h, a number from 0.1 to 400)"},
        {{"--root", "d", "--kind", "north"},
         "velko-try: --kind north: K expected (a whole number from 1 to 4)"},
        {{"--root", "d", "--answer", "maybe"}, "velko-try: --answer maybe: yes|no expected (one of yes, no)"},
        {{"--root", "d", "--via", "45735368,13536388"},
         "velko-try: --via 45735368,13536388: X,Y expected (map units, X 0 to 575999, Y 0 to 659999)"},
        // An empty word is shown as one, an option's value or a word that is no option.
        {{"--root", "d", "--speed", ""},
         "velko-try: --speed \"\": KMH expected (km/h, a number from 0.1 to 400)"},
        {{"--root", "d", ""}, "velko-try: \"\": LOG expected"},
        {{"--root", "d", "--no-such-option"}, "velko-try: unknown option --no-such-option"},
        {{"--root", "d", "--no-such=3"}, "velko-try: unknown option --no-such"},
        {{"--root", "d", "-x"}, "velko-try: unknown option -x"},
        {{"--root", "d", "--unit=yes"}, "velko-try: option --unit takes no value"},
        {{"--root", "d", "--kind"}, "velko-try: option --kind needs a value"},
        {{"--root=", "a.log"}, "velko-try: option --root needs a value"},
        {{"a.log"}, "velko-try: option --root DIR is missing (or set VELKO_ROOT=DIR)"},
        // An option of one value given again is refused, whatever the values; one that may be
        // repeated is not (--via twice above).
        {{"--root", "a", "--root=--help", "x.log"},
         "velko-try: option --root given 2 times: it takes one value"},
        {{"--root", "d", "--kind", "2", "--kind=2"},
         "velko-try: option --kind given 2 times: it takes one value"},
        {{"--root", "d", "--kind", "9", "--kind", "1", "--kind", "1"},
         "velko-try: option --kind given 3 times: it takes one value"},
    };
    ::unsetenv("VELKO_ROOT");
    for (const Case& c : cases) {
        const Outcome r = Parse(c.args);
        EXPECT_EQ(r.code, 2) << c.said;
        EXPECT_EQ(FirstLine(r.err), c.said);
        // Then the usage lines, and nothing on standard output.
        EXPECT_NE(r.err.find("\nusage: velko-try --root DIR"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, HelpListsEveryDeclaredOptionWithItsMeaning) {
    const Outcome r = Parse({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::string expected =
        "usage: velko-try --root DIR [--speed KMH] [--kind K] [--unit] [--answer yes|no]\n"
        "                  [--via X,Y]... LOG...\n"
        "Tries the command line.\n"
        "\n"
        "  --root DIR            the device root, the folder that stands for the handheld's storage "
        "(default\n"
        "                        $VELKO_ROOT; one of them is needed)\n"
        "  --speed KMH           the car's speed: km/h, a number from 0.1 to 400 (default 60)\n"
        "  --kind K              the route kind: a whole number from 1 to 4\n"
        "  --unit                the receiver unit's frames\n"
        "  --answer yes|no       the answer: one of yes, no\n"
        "  --via X,Y...          a waypoint: map units, X 0 to 575999, Y 0 to 659999; may be "
        "given again\n"
        "  LOG ...               receiver logs\n"
        "  --help                lists every option\n"
        "  --version             prints the program's name and version\n";
    EXPECT_EQ(r.out, expected);
    // --root says alike in every program what it is and what is taken without it.
    std::string root;
    CommandLine defaulted("velko-try", "[--root DIR]", "Tries --root.");
    defaulted.Root(root, CommandLine::RootMissing::kEnvironment);
    EXPECT_NE(
        defaulted.Help().find("  --root DIR            the device root, the folder that stands for the "
                              "handheld's storage (default\n                        $VELKO_ROOT, else the "
                              "current folder)\n"),
        std::string::npos)
        << defaulted.Help();
    const Outcome v = Parse({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, std::string("velko-try ") + velko::VelkoVersion() + "\n");
}

// A program that needs a device root takes $VELKO_ROOT where --root is not given, as every program
// that takes a root does; --root given goes first, and an empty variable is no root.
TEST(CommandLine, TakesVelkoRootWhereNoRootIsGiven) {
    struct Case {
        const char* env; // nullptr: unset
        std::vector<std::string> args;
        int code;
        std::string root;
    };
    const Case cases[] = {
        {"/srv/velko dev", {"a.log"}, -1, "/srv/velko dev"},
        {"/srv/velko dev", {"--root", "given", "a.log"}, -1, "given"},
        {"", {"a.log"}, 2, ""},
        {nullptr, {"a.log"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        if (c.env)
            ::setenv("VELKO_ROOT", c.env, 1);
        else
            ::unsetenv("VELKO_ROOT");
        const Outcome r = Parse(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code < 0) {
            EXPECT_EQ(r.root, c.root);
        }
    }
    ::unsetenv("VELKO_ROOT");
}

// A device root whose build did not finish is refused as the line is read: a root marked by a
// velko-mkdevice that has ended (exit 2, naming the command that finishes it, with the build's own
// options), or by one still at work (exit 5); a root without the mark is taken, and so is the root
// a program takes without --root, by the same rule.
TEST(CommandLine, RefusesARootWhoseBuildDidNotFinish) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("velko_unfinished_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path root = base / "my 'dev'";
    fs::create_directories(root);
    const std::string shown = root.string();
    // The root as a shell takes it: in single quotes, each quote in it closed, escaped and opened.
    const std::string quoted = "'" + base.string() + "/my '\\''dev'\\'''";
    const auto mark = [&](const std::string& options, long process) {
        std::string text = velko::UnfinishedBuildText(options);
        text = text.substr(0, text.find("process=")) + "process=" + std::to_string(process) + "\n";
        std::ofstream(root / velko::kUnfinishedBuildFile) << text;
    };
    // A process number that no velko-mkdevice holds: a child that has ended.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);

    const Outcome whole = Parse({"--root", shown, "a.log"});
    EXPECT_EQ(whole.code, -1) << whole.err;

    mark("--network fixture:centre", ended);
    Outcome r = Parse({"--root", shown, "a.log"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "velko-try: the device in " + shown +
                  " is not whole: its build did not finish (velko-mkdevice failed or was stopped before "
                  "its end); velko-mkdevice --out " +
                  quoted + " --network fixture:centre finishes it\n");
    EXPECT_EQ(r.out, "");
    mark("", ended);
    r = Parse({"--root", shown, "a.log"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("; velko-mkdevice --out " + quoted + " finishes it\n"), std::string::npos) << r.err;

    // Marked by a velko-mkdevice that still runs: it is being written.
    const pid_t builder = ::fork();
    if (builder == 0) {
        ::prctl(PR_SET_NAME, "velko-mkdevice");
        ::pause();
        ::_exit(0);
    }
    // The child has taken its name once /proc says so.
    for (int i = 0; i < 500; ++i) {
        std::ifstream comm("/proc/" + std::to_string(builder) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "velko-mkdevice") break;
        ::usleep(2000);
    }
    mark("", builder);
    r = Parse({"--root", shown, "a.log"});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err, "velko-try: the device root " + shown + " is being built by velko-mkdevice (process " +
                         std::to_string(builder) +
                         ") and is not whole yet: nothing was done; try again once its build is done\n");
    ::kill(builder, SIGKILL);
    ::waitpid(builder, nullptr, 0);
    r = Parse({"--root", shown, "a.log"});
    EXPECT_EQ(r.code, 2) << "the builder has ended: " << r.err;

    // Without --root: $VELKO_ROOT, else the current folder.
    const char* kept = std::getenv("VELKO_ROOT");
    const std::string keptRoot = kept ? kept : "";
    const fs::path keptFolder = fs::current_path();
    const auto byDefault = [](std::string& said) {
        std::string chosen;
        CommandLine cli("velko-try", "[--root DIR]", "Tries the command line.");
        cli.Root(chosen, CommandLine::RootMissing::kEnvironment);
        char name[] = "velko-try";
        char* argv[] = {name, nullptr};
        testing::internal::CaptureStderr();
        const int code = cli.Parse(1, argv);
        said = testing::internal::GetCapturedStderr();
        return code;
    };
    std::string said;
    ::setenv("VELKO_ROOT", shown.c_str(), 1);
    EXPECT_EQ(byDefault(said), 2);
    EXPECT_NE(said.find("the device in " + shown + " is not whole"), std::string::npos) << said;
    ::unsetenv("VELKO_ROOT");
    fs::current_path(root);
    EXPECT_EQ(byDefault(said), 2);
    EXPECT_NE(said.find("is not whole"), std::string::npos) << said;
    fs::current_path(base);
    EXPECT_EQ(byDefault(said), -1) << said;
    fs::current_path(keptFolder);
    if (kept) ::setenv("VELKO_ROOT", keptRoot.c_str(), 1);
    fs::remove_all(base);
}

} // namespace
