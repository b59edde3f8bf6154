// The benchmarks' measure of a child process: its peak memory is its own, the figure
// /usr/bin/time gives, even when the measuring process holds far more than the child.
#include "bench/startup/ChildRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// /usr/bin/time's peak (KiB) for the same command, started from a shell as a user would.
std::string Quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

long TimePeakKb(const std::vector<std::string>& argv, const std::string& report) {
    std::string command = "/usr/bin/time -f %M -o " + Quoted(report);
    for (const std::string& a : argv) command += " " + Quoted(a);
    command += " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(report);
    long kb = -1;
    in >> kb;
    return kb;
}

TEST(ChildRun, PeakMemoryIsTheChildsOwnAsUsrBinTimeMeasuresIt) {
    if (!std::filesystem::exists("/usr/bin/time"))
        GTEST_SKIP() << "/usr/bin/time is not installed (package time)";
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("velko-childrun-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    // This process holds 160 MiB, every page touched: a child charged with its parent's memory
    // would show at least that.
    std::vector<char> held(160u << 20, 1);
    for (std::size_t i = 0; i < held.size(); i += 4096) held[i] = static_cast<char>(i);
    // Children of about 10 MiB (the interpreter alone) and about 10 + 60 MiB.
    for (const int megabytes : {0, 60}) {
        const std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                               "b = b'x' * (" + std::to_string(megabytes) +
                                                   " << 20); print('held', len(b) >> 20)"};
        const benchchild::Result r = benchchild::Run(argv, dir + "/out.txt");
        ASSERT_EQ(r.exitCode, 0) << megabytes;
        EXPECT_EQ(r.out, "held " + std::to_string(megabytes) + "\n");
        const long timeKb = TimePeakKb(argv, dir + "/time.txt");
        ASSERT_GT(timeKb, 0) << megabytes;
        const double ownKb = r.peakMb * 1024.0;
        EXPECT_NEAR(ownKb, static_cast<double>(timeKb), 0.05 * static_cast<double>(timeKb))
            << megabytes << " MiB held by the child";
        // And nowhere near what this process holds.
        EXPECT_LT(r.peakMb, 160.0) << megabytes;
        EXPECT_GT(r.peakMb, megabytes) << megabytes;
    }
    // A child that fails is reported with its exit code, and its peak still measured.
    const benchchild::Result failed =
        benchchild::Run({"/usr/bin/python3", "-c", "raise SystemExit(3)"}, dir + "/f.txt");
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_GT(failed.peakMb, 0.0);
    std::filesystem::remove_all(dir);
}

} // namespace
