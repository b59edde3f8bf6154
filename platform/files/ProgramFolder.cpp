/*
 * Starts from the running program's folder, read from the /proc/self/exe link: Prefix takes the
 * folder above it, FindAbove climbs to the root, and RunInstead replaces the process with execv.
 */
#include "platform/files/ProgramFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace programfolder {

namespace {

std::filesystem::path OwnFolder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A link that cannot be read gives an empty path, so Prefix returns empty and FindAbove's loop
    // never runs.
    return ec ? std::filesystem::path() : program.parent_path();
}

} // namespace

std::string Prefix() {
    const std::filesystem::path own = OwnFolder();
    return own.empty() ? std::string() : own.parent_path().string();
}

std::string FindAbove(const std::string& relative) {
    std::error_code ec;
    for (std::filesystem::path folder = OwnFolder(); !folder.empty(); folder = folder.parent_path()) {
        const std::filesystem::path candidate = folder / relative;
        if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
        // The parent of "/" is "/" again, so without this stop the loop would never end.
        if (folder == folder.root_path()) break;
    }
    return std::string();
}

void RunInstead(const std::string& path, char** argv, std::string& why) {
    std::vector<char*> args{const_cast<char*>(path.c_str())};
    for (char** a = argv && *argv ? argv + 1 : argv; a && *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    ::execv(path.c_str(), args.data());
    why = std::strerror(errno);
}

} // namespace programfolder
