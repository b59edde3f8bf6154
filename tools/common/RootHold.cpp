#include "tools/common/RootHold.h"

#include "platform/threads/InstanceName.h"
#include "platform/threads/Threads.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

namespace velko {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

} // namespace

std::string RootHeldWords(const std::string& hostRoot) {
    return "the device root " + hostRoot +
           " is held by another program (a velko running on it, a velko-mkdevice building it, or "
           "another tool writing into it): nothing was written; quit that velko, or try again once "
           "the other program is done";
}

RootHold::~RootHold() {
    Release();
}

void RootHold::Release() {
    for (int fd : m_held) ::close(fd);
    m_held.clear();
}

bool RootHold::TakeAll(const char* program, const std::vector<std::string>& roots,
                       std::chrono::milliseconds wait) {
    Release();
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::string heldBy;
        for (const std::string& root : roots) {
            bool elsewhere = false;
            const std::vector<int> fds = HoldDeviceRootName(root, kVelkoInstanceName, elsewhere);
            m_held.insert(m_held.end(), fds.begin(), fds.end());
            if (elsewhere) {
                heldBy = root;
                break;
            }
            // No lock can be made at all: there is no one to refuse.
        }
        if (heldBy.empty()) return true;
        // All or none: a root above may be free while the one below is held, and a hold kept
        // while waiting would stop the other program's next step.
        Release();
        if (std::chrono::steady_clock::now() >= until) {
            const std::string waited =
                wait.count() > 0 ? " (waited " + std::to_string((wait.count() + 999) / 1000) + " s)" : "";
            std::fprintf(stderr, "%s: %s%s\n", program, RootHeldWords(heldBy).c_str(), waited.c_str());
            return false;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
}

bool RootHold::Take(const char* program, const std::string& hostRoot, std::chrono::milliseconds wait) {
    return TakeAll(program, {hostRoot}, wait);
}

bool RootHold::TakeAbove(const char* program, const std::string& hostFile, std::chrono::milliseconds wait) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = fs::absolute(hostFile, ec);
    if (ec) file = hostFile;
    // The folders above the file as written and as the file system resolves its folder (through
    // a link, or a ".." after one): the device root may be among either. Each folder once, by what
    // its lock knows it as (a second hold of one would refuse itself).
    std::vector<fs::path> folders = {file.lexically_normal().parent_path()};
    const fs::path real = fs::weakly_canonical(file.parent_path(), ec);
    if (!ec) folders.push_back(real);
    std::vector<std::string> roots;
    std::set<std::string> names;
    for (const fs::path& start : folders)
        for (fs::path folder = start; !folder.empty(); folder = folder.parent_path()) {
            if (names.insert(DeviceRootHoldName(folder.string())).second) roots.push_back(folder.string());
            if (folder == folder.root_path()) break;
        }
    return TakeAll(program, roots, wait);
}

} // namespace velko
