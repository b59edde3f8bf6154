// Arbitrary bytes as the map's level table ("level.bin", 12-byte records: a flag byte, three
// spare bytes, a 32-bit scale). The document takes a table of a record for each of its 16 levels
// (bytes past them are not read) whose flags are 0 or 1 and whose scales are all set, step one way
// and are not all the same; it then keeps the records read for the level bars, and every level's
// scale relative to level 1 is positive. A table it refuses leaves no records. The file is a
// memory file.
#include "fuzz/FuzzScratch.h"
#include "app/shell/MainDoc.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::uint32_t Scale(const std::uint8_t* data, int record) {
    const std::uint8_t* p = data + static_cast<std::size_t>(record) * 12 + 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Whether the table is one the document takes: a record for each of the 16 levels, every flag
// 0 or 1, every scale set, the scales never rising or never falling and not all the same.
bool Usable(const std::uint8_t* data, int records) {
    if (records < CMapDocState::kLevels) return false;
    if (Scale(data, 0) == Scale(data, records - 1)) return false;
    bool falling = true, rising = true;
    for (int j = 0; j < records; ++j) {
        if (data[static_cast<std::size_t>(j) * 12] > 1 || Scale(data, j) == 0) return false;
        if (j > 0) {
            falling = falling && Scale(data, j) <= Scale(data, j - 1);
            rising = rising && Scale(data, j) >= Scale(data, j - 1);
        }
    }
    return falling || rising;
}

CMainDoc& Document() {
    static CMainDoc* doc = [] {
        std::string pattern = MakeFuzzScratch("velko-fuzz-level");
        DeviceRoot::SetRoot(pattern);
        auto* d = new CMainDoc();
        d->SetDataFolder(CString(u"\\MapData"));
        return d;
    }();
    return *doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMainDoc& doc = Document();
    // The document as made: no level in use, no records.
    std::fill(std::begin(doc.levels), std::end(doc.levels), MapLevelEntry{});
    doc.levelRecords.clear();
    if (!MemoryFiles::Put(u"\\MapData\\level.bin", data, size)) std::abort();
    const bool loaded = doc.LoadLevelFile();
    const int records = static_cast<int>(std::min<std::size_t>(size / 12, CMapDocState::kLevels));
    if (loaded != Usable(data, records)) __builtin_trap();
    if (!loaded) {
        if (doc.GetLevelRecordCount() != 0) __builtin_trap();
        return 0;
    }
    if (doc.GetLevelRecordCount() != records ||
        std::memcmp(doc.levelRecords.data(), data, static_cast<std::size_t>(records) * 12) != 0)
        __builtin_trap();
    if (doc.LevelScale(1) != 1.0f) __builtin_trap();
    for (int level = 1; level <= CMapDocState::kLevels; ++level) {
        const float scale = doc.LevelScale(level);
        const float ratio = doc.GetLevelTable()[level - 1].ratio;
        if (!std::isfinite(scale) || !std::isfinite(ratio) || ratio < 0.0f) __builtin_trap();
        if (level <= records ? !(scale > 0.0f) : (scale != 0.0f || doc.LevelInUse(level))) __builtin_trap();
        if (level <= records && doc.LevelInUse(level) != (data[(level - 1) * 12] != 0)) __builtin_trap();
    }
    return 0;
}
