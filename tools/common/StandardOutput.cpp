#include "tools/common/StandardOutput.h"

#include "tools/common/CommandLine.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace velko {

namespace {

// The program's name, kept in a plain array: the handler runs after the destructors of objects
// made later than its registration, a std::string among them.
char g_program[64];
// The reason of the first flush that failed before the end (0: none failed).
std::atomic<int> g_earlierError{0};

// The reason standard output did not take all it was given; nullptr when it did.
const char* OutputFailure() {
    int error = 0;
    bool failed = false;
    // The C stream first: the C++ one, tied to it, would flush it and keep no reason.
    if (std::fflush(stdout) != 0) {
        error = errno;
        failed = true;
    }
    std::cout.flush();
    // An earlier write failed though the last flush did not (it had nothing left to write).
    if (std::ferror(stdout) || std::cout.bad()) failed = true;
    // Closing a copy leaves stdout usable for what runs after this (the C++ streams flush it).
    const int copy = ::dup(STDOUT_FILENO);
    if (copy >= 0 && ::close(copy) != 0 && errno != EINTR && !failed) {
        error = errno;
        failed = true;
    }
    if (!failed) return nullptr;
    if (error == 0) error = g_earlierError.load();
    // A line-buffered stream keeps no reason for a line it could not write: a pipe whose reader
    // has gone still tells it, and otherwise one more byte, a line break into an output that has
    // already lost lines, asks the output itself why.
    if (error == 0) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        if (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR)) error = EPIPE;
    }
    if (error == 0) {
        ssize_t n;
        do {
            n = ::write(STDOUT_FILENO, "\n", 1);
        } while (n < 0 && errno == EINTR);
        if (n < 0) error = errno;
    }
    return error != 0 ? std::strerror(error) : "a write to it failed";
}

void CheckOnExit(int status, void*) {
    const char* why = OutputFailure();
    if (!why) return;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", g_program, why);
    if (status != kExitDone) return;
    // The exit code cannot be changed on the way out: end here, with every other stream flushed.
    std::fflush(nullptr);
    ::_exit(kExitFailed);
}

// A standard stream the program was started without (closed by its caller, `>&-`) is opened on
// /dev/null before anything else is opened: otherwise the first file the program opens takes its
// number, and what it prints (or says) would go into that file, a pseudo-terminal it serves or a
// file it writes. Standard output is opened for reading only, so that a write to it still fails
// (EBADF) and is said as every failed output is; standard error takes and drops what is said.
void HoldClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened < 0 || opened == fd) continue;
        ::dup2(opened, fd);
        ::close(opened);
    }
}

} // namespace

void CheckStandardOutputAtExit(const char* program) {
    static std::once_flag once;
    std::call_once(once, [program] {
        HoldClosedStandardStreams();
        std::snprintf(g_program, sizeof g_program, "%s", program);
        ::on_exit(CheckOnExit, nullptr);
    });
}

bool FlushStandardOutput() {
    if (std::fflush(stdout) == 0) return true;
    NoteStandardOutputError(errno);
    return false;
}

bool StandardOutputFailed() {
    return g_earlierError.load() != 0 || std::ferror(stdout);
}

void NoteStandardOutputError(int error) {
    int none = 0;
    g_earlierError.compare_exchange_strong(none, error);
}

int CheckStandardOutput(int code) {
    const char* why = OutputFailure();
    if (!why) return code;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", g_program, why);
    return code == kExitDone ? kExitFailed : code;
}

} // namespace velko
