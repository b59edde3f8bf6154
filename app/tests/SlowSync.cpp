// A slow disk, for a test run with this library preloaded (LD_PRELOAD): every fsync and fdatasync
// of a file whose name holds "RouteTbl.bin" first waits VELKO_SLOW_SYNC_MS milliseconds (default
// 1000), as a handheld's storage card may take to flush. The steady-clock times (nanoseconds) at
// which the last such flush began and ended, and how many there were, are kept in the variables
// below for the test to read (it finds them by name).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {
long long velko_slow_sync_began = 0;
long long velko_slow_sync_ended = 0;
long long velko_slow_sync_count = 0;
}

namespace {

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool IsRouteTable(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    return std::strstr(path, "RouteTbl.bin") != nullptr;
}

using SyncFunction = int (*)(int);

int Slowly(int fd, const char* name, SyncFunction& next) {
    SyncFunction real = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
    if (!real) {
        real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
        __atomic_store_n(&next, real, __ATOMIC_RELEASE);
    }
    if (!IsRouteTable(fd)) return real(fd);
    const char* ms = std::getenv("VELKO_SLOW_SYNC_MS");
    const long wait = ms ? std::atol(ms) : 1000;
    __atomic_store_n(&velko_slow_sync_began, Now(), __ATOMIC_SEQ_CST);
    timespec t{wait / 1000, (wait % 1000) * 1000000L};
    nanosleep(&t, nullptr);
    const int result = real(fd);
    __atomic_store_n(&velko_slow_sync_ended, Now(), __ATOMIC_SEQ_CST);
    __atomic_add_fetch(&velko_slow_sync_count, 1, __ATOMIC_SEQ_CST);
    return result;
}

} // namespace

extern "C" int fsync(int fd) {
    static SyncFunction next = nullptr;
    return Slowly(fd, "fsync", next);
}

extern "C" int fdatasync(int fd) {
    static SyncFunction next = nullptr;
    return Slowly(fd, "fdatasync", next);
}
