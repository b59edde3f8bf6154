/*
 * Opens a path read-only, checks on the opened descriptor that it is a regular file within the
 * cap, and only then keeps the descriptor and the size it saw. Read hands out bytes up to that
 * size, and ReadAll sizes a buffer from it and loops Read to the end, for strings and byte vectors
 * alike through one template. Close resets the state and Open calls it first, so one object can be
 * opened again.
 */
#include "platform/files/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The kinds are tried in order; a mode none of them matches, a regular file's included, gets the
// last, general reason.
const char* NotAFileReason(unsigned mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

namespace {

template <typename Buffer>
bool ReadWhole(const std::string& hostPath, std::uint64_t cap, Buffer& out, std::string& error) {
    out.clear();
    InputFile file;
    if (!file.Open(hostPath, cap, error)) return false;
    // The buffer is as large as the size seen at Open, at most cap, so a file that grows
    // afterwards adds nothing.
    out.resize(static_cast<std::size_t>(file.Size()));
    std::size_t have = 0;
    while (have < out.size()) {
        const long n = file.Read(out.data() + have, out.size() - have);
        if (n < 0) {
            error = hostPath + ": read error";
            out.clear();
            return false;
        }
        // Zero bytes before the buffer is full means the file ended early.
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read gives what was there.
    out.resize(have);
    return true;
}

} // namespace

InputFile::~InputFile() {
    Close();
}

void InputFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // After Close, Read returns -1 and Size reports 0.
    m_size = m_read = 0;
}

bool InputFile::Open(const std::string& hostPath, std::uint64_t cap, std::string& error) {
    Close();
    // Non-blocking, so that a pipe without a writer is reported instead of waited for.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = hostPath + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // The checks use the descriptor already opened rather than the path again, so what is checked
    // is what is then read.
    if (::fstat(fd, &st) != 0) {
        error = hostPath + ": cannot open (" + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = hostPath + ": " + NotAFileReason(st.st_mode);
        ::close(fd);
        return false;
    }
    // A negative st_size counts as 0.
    const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (size > cap) {
        error = hostPath + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(cap) +
                " this input may hold";
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = size;
    m_read = 0;
    return true;
}

long InputFile::Read(void* buffer, std::size_t size) {
    if (m_fd < 0) return -1;
    // For a 10-byte file with 8 read, left is 2: a request for 100 reads at most 2, and once all
    // 10 are read the call returns 0 without reading.
    const std::uint64_t left = m_size - m_read;
    if (size > left) size = static_cast<std::size_t>(left);
    if (size == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        // A read cut short by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        m_read += static_cast<std::uint64_t>(n);
        return static_cast<long>(n);
    }
}

bool InputFile::ReadAll(const std::string& hostPath, std::uint64_t cap, std::string& out,
                        std::string& error) {
    return ReadWhole(hostPath, cap, out, error);
}

bool InputFile::ReadAll(const std::string& hostPath, std::uint64_t cap, std::vector<std::uint8_t>& out,
                        std::string& error) {
    return ReadWhole(hostPath, cap, out, error);
}
