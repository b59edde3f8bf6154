// The scratch folder of a fuzz target's run (its device root): made once, in memory where the
// machine has a memory file system (/dev/shm) and in the temporary folder otherwise, and removed
// with everything in it when the run ends, so that neither a long run nor a replay of the kept
// inputs leaves folders behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzscratch {

// Never destroyed: the removal at exit runs after the statics made later are gone.
inline std::vector<std::string>& Made() {
    static auto* made = new std::vector<std::string>;
    return *made;
}

inline void RemoveAll() {
    std::error_code ec;
    for (const std::string& path : Made()) std::filesystem::remove_all(path, ec);
    Made().clear();
}

} // namespace fuzzscratch

// A new folder named "<name>-XXXXXX"; aborts when none can be made.
inline std::string MakeFuzzScratch(const char* name) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(fuzzscratch::RemoveAll); });
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const bool inMemory = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0;
    const std::filesystem::path base = inMemory ? shm : std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / name).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    fuzzscratch::Made().push_back(pattern);
    return pattern;
}
