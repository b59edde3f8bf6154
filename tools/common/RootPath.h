#pragma once
// Where a host file lies in a device root, however either is named: relative, through a link, by a
// "..", through a bind mount.
#include <cstdint>
#include <string>
#include <vector>

namespace velko {

// The parts of the path of hostFile (a file that is there) inside the device root hostRoot, in
// order: the folders above the file, as written and as the file system resolves them, are compared
// with the root by what they are (their device and inode), and the path found must lead from the
// root to that very file. False for a file outside the root.
bool PathInsideRoot(const std::string& hostRoot, const std::string& hostFile,
                    std::vector<std::string>& parts);

// The same file as the device names it, "\\folder\\...\\file" (UTF-8); false for a file outside the
// root.
bool DevicePathInsideRoot(const std::string& hostRoot, const std::string& hostFile, std::string& devicePath);

// Whether a file named on a command line beside a device root is the host's own file, not a path
// inside the device: an absolute path names the host's file, whatever root is given.
bool NamesHostFile(const std::string& file);

// The largest route file a tool reads whole: route files hold a few thousand items and points,
// some hundred kilobytes.
constexpr std::uint64_t kMaxRouteFileBytes = 64u << 20;

} // namespace velko
