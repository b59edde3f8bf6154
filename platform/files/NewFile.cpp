/*
 * Unlinks any entry at the path that is not a folder, then creates exclusively, so an entry that
 * reappears meanwhile makes open fail with EEXIST.
 */
#include "platform/files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int CreateNewFile(const std::string& hostPath) {
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(hostPath.c_str()) != 0)
        return -1;
    return ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}
