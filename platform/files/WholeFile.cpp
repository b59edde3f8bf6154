#include "platform/files/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <vector>

// A new file beside another that its writer has let go: one that can be locked (a writer holds
// a lock on its new file until it is renamed). Opened without following, and without waiting.
bool IsDeadWriterFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    ::close(fd);
    return dead;
}

namespace {

std::atomic<unsigned> g_missing{0};

struct Observer {
    std::mutex mutex;
    WrittenFileObserver told;
};

Observer& TheObserver() {
    // Never destroyed: a writer on another thread may still finish while the process exits.
    static Observer* observer = new Observer;
    return *observer;
}

bool Missing(unsigned feature) {
    return (g_missing.load() & feature) != 0;
}

// How long a writer waits for another writer of the same file before it gives up.
constexpr auto kWaitForOtherWriter = std::chrono::seconds(30);
constexpr auto kRetryPause = std::chrono::milliseconds(5);

int OpenFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool LockFolder(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks: the writers do without.
        return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
    }
    return true;
}

// The folder of a file opened and locked: its descriptor, which holds the lock until it is closed,
// or -1 with errno set.
int OpenLockedFolderOf(const std::string& file) {
    const int folder = OpenFolder(HostFolderOf(file));
    if (folder < 0) return -1;
    if (!LockFolder(folder)) {
        const int error = errno;
        ::close(folder);
        errno = error;
        return -1;
    }
    return folder;
}

// What lies at a new file's name when the writer finds it there: nothing, a leftover to be
// removed (a new file whose writer has died, or anything placed there that is not a folder), a
// new file another writer is still writing, or a folder (which is never removed).
enum class Aside { kFree, kRemoved, kBusy, kFolder, kError };

Aside ClearAside(const std::string& path, int& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Aside::kFree;
        error = errno;
        return Aside::kError;
    }
    if (S_ISDIR(st.st_mode)) {
        error = EEXIST;
        return Aside::kFolder;
    }
    if (S_ISREG(st.st_mode)) {
        // A writer holds a lock on its new file until it has been renamed: a file that can be
        // locked has lost its writer. (Opened without following, and without waiting.)
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            if (busy) return Aside::kBusy;
        }
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return Aside::kError;
    }
    return Aside::kRemoved;
}

} // namespace

void ObserveWrittenFiles(WrittenFileObserver observer) {
    Observer& o = TheObserver();
    std::lock_guard lock(o.mutex);
    o.told = std::move(observer);
}

void PretendMissingFileFeatures(unsigned features) {
    g_missing = features;
}

bool FileHoldsExactly(const std::string& hostPath, const void* data, std::size_t size) {
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        static_cast<std::size_t>(st.st_size) != size)
        return false;
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    bool same = ::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
                S_ISREG(opened.st_mode);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    unsigned char chunk[65536];
    while (same && done < size) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || std::memcmp(chunk, bytes + done, static_cast<std::size_t>(n)) != 0) same = false;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    // Nothing more than the bytes: a file that grew meanwhile is not the same.
    if (same) {
        ssize_t n = 0;
        while ((n = ::read(fd, chunk, 1)) < 0 && errno == EINTR) {
        }
        same = n == 0;
    }
    ::close(fd);
    return same;
}

namespace {

// The last way to give a file a name without taking another's, on a file system without
// RENAME_NOREPLACE and hard links (FAT): under the folder's lock the name is claimed by creating
// it (which fails when it is taken, on every file system), then the whole file is renamed over the
// claim. Only an empty claim could be left behind by a program that dies in between, and an empty
// file is taken for no file by a later claim (see IsDeadClaim).
int ClaimThenRename(const std::string& from, const std::string& to) {
    const int folder = OpenLockedFolderOf(to);
    if (folder < 0) return errno;
    int error = 0;
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (claim < 0) {
        error = errno;
    } else {
        ::close(claim);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = errno;
            ::unlink(to.c_str());
        }
    }
    ::close(folder); // the lock goes with the descriptor
    return error;
}

// link() failing for want of hard links on the file system, not for the name or the rights.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// An empty regular file of its own at a name being claimed: the claim of a writer that died
// before its whole file took the name (or a file that holds nothing). It is never a file of
// the user's, so a new claim of the name takes its place.
bool IsDeadClaim(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size == 0 && st.st_nlink == 1;
}

// A claim that found the name taken: under the folder's lock (which a writer holds from its claim
// to its rename), an empty file at the name is a dead claim and the whole file is renamed over it;
// anything else keeps the name (EEXIST). The name found free again is claimed as usual.
int ReplaceDeadClaim(const std::string& from, const std::string& to) {
    const int folder = OpenLockedFolderOf(to);
    if (folder < 0) return errno;
    struct stat st {};
    int error = 0;
    bool gone = false;
    if (::lstat(to.c_str(), &st) != 0)
        gone = errno == ENOENT, error = errno;
    else if (!IsDeadClaim(st))
        error = EEXIST;
    else if (::rename(from.c_str(), to.c_str()) != 0)
        error = errno;
    ::close(folder);
    return gone ? RenameNoReplace(from, to) : error;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The six letters and digits that mkostemp puts at the end of a name. A word of small letters
// (".backup", ".config") is a name someone chose, not one of these.
bool IsTempTail(const std::string& name, std::size_t from) {
    if (name.size() != from + 6) return false;
    bool word = true;
    for (std::size_t i = from; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        if (c < 'a' || c > 'z') word = false;
    }
    return !word;
}

// Removes, under the folder's lock, the new files that writers killed before they named a new
// file of this kind left beside it: "<name>.new" of every name ending as the target's does (its
// extension, such as ".vkp"; the target's own name when it has none), and the "<target>.XXXXXX"
// that earlier versions made for the target. A new file a living writer holds is left alone.
void RemoveDeadNewFilesOfKind(const std::string& target, const std::string& aside) {
    const std::string folder = HostFolderOf(target);
    const std::size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    const std::string kind = dot == std::string::npos || dot == 0 ? name : name.substr(dot);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        const bool sameKind = !aside.empty() && EndsWith(entryName, aside) &&
                              entryName.size() > aside.size() &&
                              EndsWith(entryName.substr(0, entryName.size() - aside.size()), kind) &&
                              (kind != name || entryName.size() == name.size() + aside.size());
        const bool older = entryName.size() == name.size() + 7 &&
                           entryName.compare(0, name.size(), name) == 0 && entryName[name.size()] == '.' &&
                           IsTempTail(entryName, name.size() + 1);
        if (sameKind || older) dead.push_back(folder + "/" + entryName);
    }
    ::closedir(dir);
    for (const std::string& path : dead)
        if (IsDeadWriterFile(path)) ::unlink(path.c_str());
}

} // namespace

void RemoveDeadNewFiles(const std::string& target, const std::string& aside) {
    const int folder = OpenLockedFolderOf(target);
    if (folder < 0) return;
    RemoveDeadNewFilesOfKind(target, aside);
    ::close(folder);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (!Missing(kRenameNoReplace)) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    }
    // A file system without the flag: a file's hard link fails when the name is taken (and where
    // there are no links either, the name is claimed first); a folder is checked, then renamed.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        const int linked = Missing(kHardLinks) ? EPERM : (::link(from.c_str(), to.c_str()) == 0 ? 0 : errno);
        if (linked == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        if (!NoHardLinks(linked)) return linked;
        // EPERM is also what a name that is taken gives on some file systems: that one is said.
        if (::lstat(to.c_str(), &st) == 0) return EEXIST;
        return ClaimThenRename(from, to);
    }
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string HostFolderOf(const std::string& hostPath) {
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

void SyncFolder(const std::string& hostFolder) {
    const int fd = OpenFolder(hostFolder);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

WholeFileWriter::WholeFileWriter(std::string hostPath, Mode mode, std::string aside)
    : m_path(std::move(hostPath)), m_mode(mode), m_aside(std::move(aside)) {}

WholeFileWriter::~WholeFileWriter() {
    Abandon();
}

bool WholeFileWriter::Fail(int error, const char* what) {
    if (m_error == 0) {
        m_error = error ? error : EIO;
        m_what = what;
    }
    return false;
}

void WholeFileWriter::Unlock() {
    if (m_folderFd >= 0) ::close(m_folderFd); // the folder's lock goes with its descriptor
    m_folderFd = -1;
}

void WholeFileWriter::Abandon() {
    Unlock();
    if (m_fd >= 0) {
        if (m_linked) ::unlink(m_temp.c_str());
        ::close(m_fd);
    }
    m_fd = -1;
    m_linked = false;
}

bool WholeFileWriter::Open() {
    if (m_fd >= 0 || m_error) return m_fd >= 0;
    if (m_path.empty() || m_path.back() == '/') return Fail(EISDIR, "cannot be written");
    const std::string folder = HostFolderOf(m_path);
    struct stat target {};
    const bool exists = ::lstat(m_path.c_str(), &target) == 0;
    if (exists) {
        // A rename would replace a device or a pipe named as the target: refused, left as it is.
        if (S_ISDIR(target.st_mode)) return Fail(EISDIR, "is a folder, not a file");
        if (!S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return Fail(EINVAL, "is not a file");
        // A claim whose writer died before its file took the name is no file: it is claimed again.
        if (m_mode == Mode::kCreate && !IsDeadClaim(target)) return Fail(EEXIST, "exists already");
    }
    if (m_mode == Mode::kCreate && !exists) {
        // An unnamed file, given the target's name only when it is whole: nothing of it is left
        // behind when the program dies on the way.
        m_fd = Missing(kUnnamedFiles) ? -1 : ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
        if (m_fd >= 0) return true;
        if (!Missing(kUnnamedFiles) && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(errno, "cannot be written");
    }
    // A new file beside the target under a name of its own, which writers of the name take in turn.
    m_temp = m_path + m_aside;
    const auto giveUp = std::chrono::steady_clock::now() + kWaitForOtherWriter;
    for (;;) {
        m_folderFd = OpenFolder(folder);
        if (m_folderFd < 0) return Fail(errno, "cannot be written");
        if (!LockFolder(m_folderFd)) {
            const int error = errno;
            Unlock();
            return Fail(error, "cannot be written");
        }
        int error = 0;
        // New files of a kind that writers killed on the way left beside it go; a claim's own
        // leftovers among them.
        if (m_mode == Mode::kCreate) RemoveDeadNewFilesOfKind(m_path, m_aside);
        const Aside state = ClearAside(m_temp, error);
        if (state == Aside::kFolder || state == Aside::kError) {
            Unlock();
            return Fail(error, "cannot be written");
        }
        if (state != Aside::kBusy) {
            m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (m_fd < 0) {
                error = errno;
                Unlock();
                return Fail(error, "cannot be written");
            }
            m_linked = true;
            // Locked before the folder is let go: no other writer takes it for a leftover.
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            Unlock();
            return true;
        }
        Unlock();
        if (std::chrono::steady_clock::now() > giveUp)
            return Fail(EBUSY, "is being written by another program");
        std::this_thread::sleep_for(kRetryPause);
    }
}

bool WholeFileWriter::Write(const void* data, std::size_t size) {
    if (m_fd < 0 && !Open()) return false;
    if (m_error) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno, "cannot be written");
        if (n == 0) return Fail(ENOSPC, "cannot be written");
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WholeFileWriter::Commit() {
    if (m_fd < 0 && !m_error) Open();
    if (m_error) {
        Abandon();
        return false;
    }
    // On the disk before it takes the target's name; some file systems report a full disk only
    // here or at the close.
    if (m_flush && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        Fail(errno, "cannot be written");
        Abandon();
        return false;
    }
    // What the file is as it takes its name, for an observer of the written files: told first, so
    // that a program killed on the way never has a file in place that it was not told of (one that
    // then fails to take its name matches nothing there).
    struct stat written {};
    if (::fstat(m_fd, &written) == 0) {
        WrittenFileObserver told;
        {
            Observer& o = TheObserver();
            std::lock_guard lock(o.mutex);
            told = o.told;
        }
        // Outside the lock: an observer may write a file of its own.
        if (told) told(m_path, written);
    }
    int error = 0;
    if (!m_linked) {
        // The unnamed file takes the target's name, or fails when the name is taken.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, m_path.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
    } else if (m_mode == Mode::kCreate) {
        // Renamed while the new file is still open and locked, so that no other writer takes it
        // for a leftover; a dead claim at the name gives way to it.
        error = RenameNoReplace(m_temp, m_path);
        if (error == EEXIST) error = ReplaceDeadClaim(m_temp, m_path);
    } else if (::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        // Renamed while the new file is still open: its lock tells other writers it is no leftover.
        error = errno;
    }
    // The bytes reached the disk at the flush above: a close that complains now changes nothing.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (error) {
        if (m_linked) ::unlink(m_temp.c_str());
        m_linked = false;
        return Fail(error, error == EEXIST ? "exists already" : "cannot be written");
    }
    m_linked = false;
    if (m_flush) SyncFolder(HostFolderOf(m_path));
    return true;
}

std::string WholeFileWriter::Message() const {
    if (!m_error) return std::string();
    std::string text = m_path + ": " + m_what;
    if (std::strcmp(m_what, "cannot be written") == 0)
        text += std::string(" (") + std::strerror(m_error) + ")";
    return text;
}

bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size, std::string& error,
                    WholeFileWriter::Mode mode, const std::string& aside) {
    if (mode == WholeFileWriter::Mode::kReplace && FileHoldsExactly(hostPath, data, size)) return true;
    int why = 0;
    {
        WholeFileWriter writer(hostPath, mode, aside);
        if (writer.Open() && writer.Write(data, size) && writer.Commit()) return true;
        error = writer.Message();
        why = writer.Error();
    }
    // The writer's clean-up may have touched errno; callers that only look at errno see the cause.
    errno = why;
    return false;
}
