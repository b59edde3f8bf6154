/*
 * Reads a whole host file into a string under a size cap, and writes one through WriteWholeFile
 * after making its folder. ReadAll checks the size twice, once from fstat before reading and again
 * as chunks arrive, so a file that grows between the two still cannot pass the cap.
 */
#include "platform/store/StoreFile.h"

#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace storefile {

bool ReadAll(const std::string& hostPath, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    // Non-blocking: a pipe planted at a store's name is refused below, not waited on for a writer.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked per chunk against growth after fstat: with maxBytes 5000 and a file grown to
        // 6000, the first chunk of 4096 passes and the second of 1904 fails.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // On failure the caller gets an empty string, never part of the file.
    if (!ok) bytes.clear();
    return ok;
}

bool WriteReplacing(const std::string& hostPath, const std::string& bytes) {
    // When FilesTakeInjectedFailure reports true, the call returns before touching the disk, so
    // the target and its folder stay as they were.
    if (FilesTakeInjectedFailure()) {
        errno = EIO; // as a failing disk says it
        return false;
    }
    std::error_code ec;
    const std::filesystem::path target(hostPath);
    // ec takes any failure to make the folder without acting on it; the write that follows is what
    // decides the result.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string error;
    return WriteWholeFile(hostPath, bytes.data(), bytes.size(), error);
}

} // namespace storefile
