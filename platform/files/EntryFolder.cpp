#include "platform/files/EntryFolder.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/HostName.h"
#include "platform/files/HostTree.h"
#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many holders Holders() climbs at most (a deeper tree is cut there).
constexpr int kMaxHolders = 256;

EntryFolder::Identity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool Injected() {
    if (!FilesTakeInjectedFailure()) return false;
    errno = EIO;
    return true;
}

} // namespace

EntryFolder::EntryFolder(const char16_t* cePath) : m_host(DeviceRoot::Resolve(cePath)) {
    struct stat st {};
    m_open = ::stat(m_host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (m_open) m_id = IdentityOf(st);
}

std::vector<EntryFolder::Identity> EntryFolder::Holders() const {
    std::vector<Identity> holders;
    if (!m_open) return holders;
    std::string path = m_host;
    Identity at = m_id;
    for (int i = 0; i < kMaxHolders; ++i) {
        path += "/..";
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) break;
        const Identity up = IdentityOf(st);
        if (up == at) break; // the top: its ".." is itself
        holders.push_back(up);
        at = up;
    }
    return holders;
}

std::vector<std::u16string> EntryFolder::Names() const {
    std::vector<std::u16string> names;
    DIR* dir = m_open ? ::opendir(m_host.c_str()) : nullptr;
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(NameFromHost(name));
    }
    ::closedir(dir);
    return names;
}

bool EntryFolder::IsEntryName(const std::u16string& name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"\\/", 0, 2) == std::u16string::npos &&
           name.find(u'\0') == std::u16string::npos && IsDeviceName(name);
}

std::string EntryFolder::HostOf(const std::u16string& name) const {
    return m_host + "/" + NameToHost(name);
}

bool EntryFolder::Check(const std::u16string& name) const {
    if (m_open && IsEntryName(name)) return true;
    errno = m_open ? EINVAL : ENOENT;
    return false;
}

EntryFolder::Entry EntryFolder::Look(const std::u16string& name) const {
    Entry entry;
    struct stat st {};
    if (!m_open || !IsEntryName(name) || ::lstat(HostOf(name).c_str(), &st) != 0) return entry;
    entry.exists = true;
    entry.folder = S_ISDIR(st.st_mode);
    entry.regular = S_ISREG(st.st_mode);
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.id = IdentityOf(st);
    return entry;
}

bool EntryFolder::MoveTo(const std::u16string& name, const EntryFolder& to,
                         const std::u16string& toName) const {
    if (!Check(name) || !to.Check(toName) || Injected()) return false;
    const int error = RenameNoReplace(HostOf(name), to.HostOf(toName));
    errno = error;
    return error == 0;
}

bool EntryFolder::CopyTo(const std::u16string& name, const EntryFolder& to,
                         const std::u16string& toName) const {
    if (!Check(name) || !to.Check(toName) || Injected()) return false;
    if (!Look(name).regular) {
        errno = EACCES; // links, devices and pipes are not copied
        return false;
    }
    const int error = CopyHostFileUnflushed(HostOf(name), to.HostOf(toName));
    errno = error;
    return error == 0;
}

bool EntryFolder::Remove(const std::u16string& name) const {
    if (!Check(name) || Injected()) return false;
    const int error = RemoveHostTree(HostOf(name));
    errno = error;
    return error == 0;
}

bool EntryFolder::MakeFolder(const std::u16string& name) const {
    if (!Check(name) || Injected()) return false;
    return ::mkdir(HostOf(name).c_str(), 0777) == 0;
}

bool EntryFolder::Flush() const {
    if (!m_open) return false;
    SyncFolder(m_host);
    return true;
}

bool EntryFolder::FlushFileSystem() const {
    if (!m_open) return false;
    if (Injected()) return false;
    const int fd = ::open(m_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = done ? 0 : error;
    return done;
}

bool EntryFolder::SameBytes(const std::u16string& name, const EntryFolder& other,
                            const std::u16string& otherName) const {
    if (!m_open || !other.m_open || !IsEntryName(name) || !IsEntryName(otherName)) return false;
    const int fa = ::open(HostOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fa < 0) return false;
    const int fb = ::open(other.HostOf(otherName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    struct stat sa {
    }, sb{};
    bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) &&
                S_ISREG(sb.st_mode) && sa.st_size == sb.st_size;
    char ba[65536], bb[65536];
    while (same) {
        const ssize_t na = ::read(fa, ba, sizeof ba);
        if (na < 0 && errno == EINTR) continue;
        if (na <= 0) {
            same = na == 0;
            break;
        }
        ssize_t got = 0;
        while (got < na) {
            const ssize_t nb = ::read(fb, bb + got, static_cast<std::size_t>(na - got));
            if (nb < 0 && errno == EINTR) continue;
            if (nb <= 0) break;
            got += nb;
        }
        same = got == na && std::memcmp(ba, bb, static_cast<std::size_t>(na)) == 0;
    }
    ::close(fa);
    ::close(fb);
    return same;
}
