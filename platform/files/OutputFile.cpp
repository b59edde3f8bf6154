#include "platform/files/OutputFile.h"
#include "platform/files/InputFile.h"
#include "platform/files/WholeFile.h"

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
            // A new file needs its folder: one that is not there is said before anything is made.
            const std::string folder = HostFolderOf(hostPath);
            struct stat dir {};
            if (::stat(folder.c_str(), &dir) != 0 && errno == ENOENT) {
                error = hostPath + ": there is no folder " + folder;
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
    // Whatever lies at "<path>.tmp" but a folder (a file an earlier run left, a link, a pipe) is
    // removed by the writer, which never writes into it or waits on it.
    WholeFileWriter writer(hostPath, WholeFileWriter::Mode::kReplace, ".tmp");
    writer.SetFlushToDisk(false);
    if (writer.Open() && writer.Write(data, size) && writer.Commit()) return true;
    error = writer.Message();
    return false;
}
