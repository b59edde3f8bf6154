#include "tools/common/UnfinishedBuild.h"

#include "tools/common/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velko {

namespace {

constexpr const char* kOptionsKey = "options=";
constexpr const char* kProcessKey = "process=";
constexpr const char* kVoiceCacheKey = "voice-cache=";
// A mark is a few lines: one larger is no mark of a build, and is not read.
constexpr std::uint64_t kMarkCap = 64 * 1024;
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

// The build's options as a mark tells them, when they are the build's own words: "--network NAME"
// (letters, digits, ':', '_', '-') and "--seed N" (digits). Anything else (a damaged or planted
// mark) is not passed on: the command named is then the plain build.
std::string CheckedOptions(const std::string& options) {
    std::istringstream in(options);
    std::string words, word, value;
    while (in >> word) {
        if (!(in >> value)) return std::string();
        const char* allowed = word == "--network"
                                  ? "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:_-"
                              : word == "--seed" ? "0123456789"
                                                 : nullptr;
        if (!allowed || value.find_first_not_of(allowed) != std::string::npos) return std::string();
        words += ' ' + word + ' ' + value;
    }
    return words;
}

// The mark's text: only a plain file no larger than a mark is, opened without waiting (a pipe
// planted at its name is never waited on for a writer) and never through a link; empty otherwise.
// (The programs that read it link the platform each in a way of its own: it is read here directly.)
std::string ReadMark(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::string();
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMarkCap) {
        char buffer[4096];
        for (ssize_t n; text.size() <= kMarkCap && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text.size() <= kMarkCap ? text : std::string();
}

} // namespace

std::string UnfinishedBuildText(const std::string& options, const std::string& voiceCache) {
    std::string text =
        "velko-mkdevice began to write this device and has not finished it: velko and the tools take "
        "no device here until a build of it finishes (velko-mkdevice --out with this folder and the "
        "options below).\n" +
        std::string(kOptionsKey) + options + "\n" + kProcessKey + std::to_string(::getpid()) + "\n";
    if (!voiceCache.empty() && voiceCache.find('\n') == std::string::npos)
        text += kVoiceCacheKey + voiceCache + "\n";
    return text;
}

int RefuseUnfinishedBuild(const std::string& program, const std::string& hostRoot) {
    const std::string mark = hostRoot + "/" + kUnfinishedBuildFile;
    struct stat st {};
    if (::lstat(mark.c_str(), &st) != 0) return -1;
    // Whatever stands at the mark's name (a file, a pipe, a folder, a link) marks the root; only a
    // plain file of a mark's size is read, never waited on.
    std::istringstream in(ReadMark(mark));
    std::string options, voiceCache;
    long process = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kOptionsKey, 0) == 0)
            options = CheckedOptions(line.substr(std::char_traits<char>::length(kOptionsKey)));
        if (line.rfind(kProcessKey, 0) == 0)
            process = std::strtol(line.c_str() + std::char_traits<char>::length(kProcessKey), nullptr, 10);
        // The voice cache the build was given, a folder named whole (absolute).
        if (line.rfind(kVoiceCacheKey, 0) == 0 &&
            line.size() > std::char_traits<char>::length(kVoiceCacheKey) &&
            line[std::char_traits<char>::length(kVoiceCacheKey)] == '/')
            voiceCache = line.substr(std::char_traits<char>::length(kVoiceCacheKey));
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
    if (!voiceCache.empty()) command += " --voice-cache " + ShellWord(voiceCache);
    std::fprintf(stderr,
                 "%s: the device in %s is not whole: its build did not finish (velko-mkdevice failed or was "
                 "stopped before its end); %s finishes it\n",
                 program.c_str(), hostRoot.c_str(), command.c_str());
    return kExitUsage;
}

} // namespace velko
