#include "tools/common/UnfinishedBuild.h"

#include "tools/common/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velko {

namespace {

constexpr const char* kOptionsKey = "options=";
constexpr const char* kProcessKey = "process=";
constexpr const char* kBuilder = "velko-mkdevice";

// A path as a shell takes it: in single quotes when it holds anything but letters, digits and
// / . _ - + , : @ %.
std::string ShellWord(const std::string& word) {
    const bool plain =
        !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._-+,:@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// velko-mkdevice as the user runs it: the one beside the running program (the build's or the
// installed tree's bin folder), else by its name.
std::string MkdeviceCommand() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / kBuilder;
        if (::access(beside.c_str(), X_OK) == 0) return ShellWord(beside.string());
    }
    return kBuilder;
}

// Whether the process is a velko-mkdevice that still runs (the one that marked the root; its
// number taken by another program since does not count).
bool BuilderRuns(long process) {
    if (process <= 0) return false;
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == kBuilder;
}

} // namespace

std::string UnfinishedBuildText(const std::string& options) {
    return "velko-mkdevice began to write this device and has not finished it: velko and the tools take "
           "no device here until a build of it finishes (velko-mkdevice --out with this folder and the "
           "options below).\n" +
           std::string(kOptionsKey) + options + "\n" + kProcessKey + std::to_string(::getpid()) + "\n";
}

int RefuseUnfinishedBuild(const std::string& program, const std::string& hostRoot) {
    const std::string mark = hostRoot + "/" + kUnfinishedBuildFile;
    struct stat st {};
    if (::lstat(mark.c_str(), &st) != 0) return -1;
    std::ifstream in(mark, std::ios::binary);
    std::string options;
    long process = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kOptionsKey, 0) == 0)
            options = line.substr(std::char_traits<char>::length(kOptionsKey));
        if (line.rfind(kProcessKey, 0) == 0)
            process = std::strtol(line.c_str() + std::char_traits<char>::length(kProcessKey), nullptr, 10);
    }
    if (BuilderRuns(process)) {
        std::fprintf(stderr,
                     "%s: the device root %s is being built by velko-mkdevice (process %ld) and is not whole "
                     "yet: nothing was done; try again once its build is done\n",
                     program.c_str(), hostRoot.c_str(), process);
        return kExitRootHeld;
    }
    std::string command = MkdeviceCommand() + " --out " + ShellWord(hostRoot);
    // The options are the build's own words (--network NAME, --seed N): each kept as one word.
    std::istringstream words(options);
    for (std::string word; words >> word;) {
        command += ' ';
        command += ShellWord(word);
    }
    std::fprintf(stderr,
                 "%s: the device in %s is not whole: its build did not finish (velko-mkdevice failed or was "
                 "stopped before its end); %s finishes it\n",
                 program.c_str(), hostRoot.c_str(), command.c_str());
    return kExitUsage;
}

} // namespace velko
