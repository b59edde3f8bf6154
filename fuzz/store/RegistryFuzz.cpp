// Reads arbitrary bytes as the registry file: the keys are walked and every value of a few
// names is asked for as a program asks for it, into a small buffer and, when that is too small
// for it, into a large one. Every call reads the file again, so a value absent from a key costs
// one call, not one per buffer. A walk makes at most 64 calls: the file is read and parsed at the
// first, and a key's children and values are found the same way at any depth, so more calls find
// no code they have not run (measured on a grown corpus: the same edges at 64 calls as at 256, at
// twice the inputs a second) and only slow the run.
#include "fuzz/store/FuzzRoot.h"
#include "platform/store/Registry.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kCallsPerInput = 64;

void Walk(HKEY key, int depth, int& calls) {
    for (const char16_t* name : {u"Name", u"ComPortNumber", u"", u"x"}) {
        if (++calls > kCallsPerInput) return;
        BYTE small[3];
        BYTE large[256];
        DWORD size = sizeof small, type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, small, &size) != ERROR_MORE_DATA) continue;
        size = sizeof large;
        RegQueryValueExW(key, name, nullptr, &type, large, &size);
    }
    if (depth > 8) return;
    for (DWORD i = 0; i < 64; ++i) {
        if (++calls > kCallsPerInput) return;
        char16_t child[300];
        DWORD length = 300;
        if (RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, child, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1, calls);
            RegCloseKey(sub);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFuzzFile("registry.reg", data, size);
    int calls = 0;
    Walk(HKEY_LOCAL_MACHINE, 0, calls);
    return 0;
}
