#include "platform/files/OutputFile.h"
#include "platform/files/InputFile.h"
#include "platform/files/NewFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Failed(const std::string& path, const char* what, int code) {
    return path + ": " + what + " (" + std::strerror(code) + ")";
}

} // namespace

bool CheckOutputPath(const std::string& hostPath, std::string& error) {
    if (hostPath.empty()) {
        error = "an empty output path";
        return false;
    }
    struct stat st {};
    // stat follows a link: a link to /dev/null is a device here.
    if (::stat(hostPath.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            struct stat link {};
            // A dangling link would have its target created through it: refused as well.
            if (::lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                error = hostPath + ": is a link to nothing, not a file";
                return false;
            }
            return true;
        }
        error = Failed(hostPath, "cannot be checked", errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = hostPath + ": " + NotAFileReason(st.st_mode);
        return false;
    }
    return true;
}

bool WriteOutputFile(const std::string& hostPath, const void* data, std::size_t size, std::string& error) {
    if (!CheckOutputPath(hostPath, error)) return false;
    const std::string temp = hostPath + ".tmp";
    // A stale temporary file of an earlier run is replaced; anything else there is refused.
    if (!CheckOutputPath(temp, error)) return false;
    const int fd = CreateNewFile(temp);
    if (fd < 0) {
        error = Failed(temp, "cannot be created", errno);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    int code = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            code = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a full disk only when the file is closed: that counts too.
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temp.c_str(), hostPath.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        error = Failed(hostPath, "cannot be written", code);
        return false;
    }
    return true;
}
