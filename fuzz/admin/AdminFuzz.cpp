// Feeds arbitrary bytes to the area lookup as Admin.db (with small valid name tables beside it)
// and looks up points spread over the whole grid. The three files are memory files.
#include "fuzz/FuzzScratch.h"
#include "admin/AdminSearch.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Put(const char16_t* cePath, const void* data, std::size_t size) {
    if (!MemoryFiles::Put(cePath, data, size)) std::abort();
}

void SetUpRoot() {
    static const bool ready = [] {
        std::string pattern = MakeFuzzScratch("velko-fuzz-admin");
        DeviceRoot::SetRoot(pattern);
        const std::string names(36, '\xB0');
        Put(u"\\Gu.bin", names.data(), names.size());
        Put(u"\\Dong.bin", names.data(), names.size());
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpRoot();
    Put(u"\\Admin.db", data, size);
    CAdminSearch search;
    if (!search.OpenTbl("\\")) return 0;
    char answer[25];
    for (long x = 1; x < 576000; x += 47999)
        for (long y = 1; y < 660000; y += 54999) {
            search.DoSrch(x, y, answer);
            search.GetGuName(x + 11998, y + 9998, answer);
        }
    return 0;
}
