/*
 * Finds where a host file lies in a device root by walking up the folders above it, first along
 * the path as written and then along the resolved path, and matching each folder to the root by
 * device and inode. A match counts only when the collected names, joined onto the root, reach that
 * same file.
 */
#include "tools/common/RootPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace velko {

namespace {

// Identity by device and inode, so two spellings of one folder compare equal.
bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool PathInsideRoot(const std::string& hostRoot, const std::string& hostFile,
                    std::vector<std::string>& parts) {
    namespace fs = std::filesystem;
    struct stat root {
    }, file{};
    if (::stat(hostRoot.c_str(), &root) != 0 || ::stat(hostFile.c_str(), &file) != 0) return false;
    std::error_code ec;
    // As written (a link inside the root, a card mounted elsewhere, keeps its place there), then
    // as the file system resolves it.
    std::vector<fs::path> starts;
    if (const fs::path written = fs::absolute(hostFile, ec); !ec)
        starts.push_back(written.lexically_normal());
    if (const fs::path real = fs::canonical(hostFile, ec); !ec) starts.push_back(real);
    for (const fs::path& start : starts) {
        // Names are gathered from the file upward and reversed once the root is found.
        std::vector<std::string> below = {start.filename().string()};
        for (fs::path folder = start.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) == 0 && Same(st, root)) {
                std::reverse(below.begin(), below.end());
                // A ".." written after a link leads elsewhere than it reads: the path must lead to
                // the file itself.
                fs::path through = hostRoot;
                for (const std::string& part : below) through /= part;
                struct stat reached {};
                if (::stat(through.c_str(), &reached) == 0 && Same(reached, file)) {
                    parts = below;
                    return true;
                }
                // Only the nearest folder matching the root is tried; if its path fails, the next
                // start is tried.
                break;
            }
            // The parent of "/" is "/" itself, so without this check the loop would never end.
            if (folder == folder.root_path()) break;
            below.push_back(folder.filename().string());
        }
    }
    return false;
}

bool NamesHostFile(const std::string& file) {
    return !file.empty() && file.front() == '/';
}

// For example, the parts {"maps", "a.rt"} give "\maps\a.rt".
bool DevicePathInsideRoot(const std::string& hostRoot, const std::string& hostFile, std::string& devicePath) {
    std::vector<std::string> parts;
    if (!PathInsideRoot(hostRoot, hostFile, parts)) return false;
    devicePath.clear();
    for (const std::string& part : parts) {
        devicePath += '\\';
        devicePath += part;
    }
    return true;
}

} // namespace velko
