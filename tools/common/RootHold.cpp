#include "tools/common/RootHold.h"

#include "platform/threads/InstanceName.h"
#include "platform/threads/Threads.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
            const int fd = HoldDeviceRootName(root, kVelkoInstanceName, elsewhere);
            if (fd >= 0) {
                m_held.push_back(fd);
            } else if (elsewhere) {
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
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(hostFile, ec);
    if (ec) file = hostFile;
    file = file.lexically_normal();
    std::vector<std::string> roots;
    for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        roots.push_back(folder.string());
        if (folder == folder.root_path()) break;
    }
    return TakeAll(program, roots, wait);
}

} // namespace velko
