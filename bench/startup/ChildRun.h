// Runs a program of the build as a child process and measures it whole: its wall time, exit code
// and peak resident memory. The program is started through the small launcher velko-bench-launch
// (ChildLauncher.c): the kernel charges a process the peak of every program it was, the fork of
// its parent included, so a program forked straight from the benchmark would be charged the
// benchmark's own memory; from the launcher, the peak is the program's own, the figure
// /usr/bin/time gives.
//
// The programs and the launcher are those of the build the running benchmark lies in
// (BUILD/bench/NAME/PROGRAM): a build folder copied or moved elsewhere measures its own programs.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchchild {

// The build folder of the running program, which lies two folders below it (BUILD/bench/NAME/).
inline std::string BuildFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().parent_path().parent_path().string();
}

// A program of that build (BUILD/bin/NAME): the navigator and the tools.
inline std::string Program(const std::string& name) {
    return BuildFolder() + "/bin/" + name;
}

// The launcher, built beside the start-up benchmark.
inline std::string Launcher() {
    return BuildFolder() + "/bench/startup/velko-bench-launch";
}

struct Result {
    int exitCode = -1;    // -1 when the child could not run, was not measured or did not exit normally
    double seconds = 0.0; // from the start to the end of the child
    double peakMb = 0.0;  // the child's own peak resident memory in MiB
    std::string out;      // what the child wrote to its standard output
};

// argv[0] is the program's path. The child's standard output goes to outPath (read back into
// Result::out), its standard error to /dev/null; the launcher's report to outPath + ".peak".
inline Result Run(const std::vector<std::string>& argv, const std::string& outPath) {
    Result result;
    const std::string report = outPath + ".peak";
    std::remove(report.c_str());
    std::vector<std::string> launch = {Launcher(), report};
    launch.insert(launch.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& a : launch) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        if (out >= 0) ::dup2(out, 1);
        if (null >= 0) {
            ::dup2(null, 2);
            ::dup2(null, 0);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::ifstream peak(report);
    std::string line;
    if (!std::getline(peak, line) || line.rfind("peak_kb=", 0) != 0) return result;
    result.peakMb = std::strtod(line.c_str() + 8, nullptr) / 1024.0;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.out = text.str();
    return result;
}

// The number after "key=" in key=value output; fallback when there is none.
inline double Value(const std::string& out, const std::string& key, double fallback = -1.0) {
    const std::string tag = key + "=";
    std::size_t at = 0;
    while ((at = out.find(tag, at)) != std::string::npos) {
        if (at == 0 || out[at - 1] == '\n' || out[at - 1] == ' ')
            return std::strtod(out.c_str() + at + tag.size(), nullptr);
        at += tag.size();
    }
    return fallback;
}

} // namespace benchchild

namespace benchchild {

// Two points of a road network, in network units, a quarter and three quarters of the way along
// the diagonal of the area its maps cover ("MRData/MRManage.bin": the map count, then from byte
// 488 one 116-byte record per map whose bytes 24-39 hold its box). Empty when unreadable.
inline std::vector<std::string> RoutePoints(const std::string& mrManage) {
    std::ifstream in(mrManage, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 2) return {};
    const int maps = b[0] | b[1] << 8;
    auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                         static_cast<std::uint32_t>(b[at + 3]) << 24);
    };
    std::int64_t west = INT64_MAX, south = INT64_MAX, east = INT64_MIN, north = INT64_MIN;
    for (int m = 0; m < maps; ++m) {
        const std::size_t at = 488 + static_cast<std::size_t>(m) * 116 + 24;
        if (at + 16 > b.size()) return {};
        west = std::min<std::int64_t>(west, i32(at));
        south = std::min<std::int64_t>(south, i32(at + 4));
        east = std::max<std::int64_t>(east, i32(at + 8));
        north = std::max<std::int64_t>(north, i32(at + 12));
    }
    if (maps == 0) return {};
    auto point = [&](int quarter) {
        return std::to_string(west + (east - west) * quarter / 4) + "," +
               std::to_string(south + (north - south) * quarter / 4);
    };
    return {point(1), point(3)};
}

} // namespace benchchild
