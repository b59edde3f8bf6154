// Feeds arbitrary bytes to the skin archive reader as "ResData.bin": index it, then decode every
// entry it kept. The archive is a memory file.
#include "fuzz/FuzzScratch.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviResArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void SetUpRoot() {
    static const bool ready = [] {
        std::string pattern = MakeFuzzScratch("velko-fuzz-skin");
        std::filesystem::create_directories(pattern + "/res");
        DeviceRoot::SetRoot(pattern);
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpRoot();
    if (!MemoryFiles::Put(u"\\res\\ResData.bin", data, size)) std::abort();
    NaviRcBuilder builder;
    builder.OpenSkin(u"\\res");
    for (const auto& [key, entry] : builder.GetArchive()->Index()) {
        std::unique_ptr<NaviBitmap> image(builder.LoadImage(entry.name));
    }
    return 0;
}
