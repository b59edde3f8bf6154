// Fuzzes the road-network readers: the input is cut into the network files (each a 16-bit
// length and its bytes), made memory files under a scratch device root, and read through every
// reader: the engine's reader and block caches, the positioning reader, the road-name table, the
// crossing names and the map-data check. The readers open, seek and read the memory files as on
// disk, without a disk write per input.
#include "fuzz/FuzzScratch.h"
#include "base/ErrorLog.h"
#include "position/MRNetReader.h"
#include "route/MRReader.h"
#include "route/MapDataHeader.h"
#include "route/RoadNameTable.h"
#include "route/RpCache.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The eleven network files in the order the input fills them; each one takes the next
// length-prefixed slice of the input.
const char16_t* const kPaths[] = {
    u"\\MapData\\MRData\\MRManage.bin",    u"\\MapData\\MRData\\MRNode.bin",
    u"\\MapData\\MRData\\MRLink.bin",      u"\\MapData\\MRData\\MRVertex.bin",
    u"\\MapData\\MRData\\MRCross.bin",     u"\\MapData\\MRData\\MRNeighb.bin",
    u"\\MapData\\MRData\\MRGuide.bin",     u"\\MapData\\MRData\\MRCrossName.bin",
    u"\\MapData\\MRData\\LinkIDvsCode.db", u"\\MapData\\MRData\\RoadNameIndex.bin",
    u"\\MapData\\MRData\\RoadNameTbl.bin"};

// A function-local static, so the root path lives for the whole process; while it is empty, setup
// has not run yet.
std::string& RootPath() {
    static std::string root;
    return root;
}

// Registered with atexit; the error_code overload means a failed removal at exit does not throw.
void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(RootPath(), ec);
}

// An empty scratch root: only the memory files answer.
void SetUpRoot() {
    // Only the first input creates the scratch root and points the device root at it; later inputs
    // return here.
    if (!RootPath().empty()) return;
    std::string pattern = MakeFuzzScratch("velko-netfuzz");
    RootPath() = pattern;
    DeviceRoot::SetRoot(pattern);
    // Logging is switched off once, before any reader opens a file.
    ErrorLog::Instance().SetEnabled(0);
    std::atexit(RemoveRoot);
}

// The middle of two stored coordinates, worked out wide: the corners come from the input.
std::int32_t Middle(std::int32_t a, std::int32_t b) {
    // Summing in 64 bits keeps extreme corners from overflowing: INT32_MAX and INT32_MAX sum to
    // 4294967294, and halving that gives INT32_MAX again.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b) / 2);
}

// One unit below a stored coordinate, staying at the lowest value.
std::int32_t Below(std::int32_t a) {
    // INT32_MIN stays INT32_MIN, because subtracting one from it would overflow a signed 32-bit
    // value.
    return a > INT32_MIN ? a - 1 : a;
}

void Exercise() {
    const char16_t* folder = u"\\MapData";
    MRReader reader;
    if (reader.Open(3, folder)) {
        RpCache cache;
        // The cache keeps a pointer to the reader; it is declared inside the reader's scope, so it
        // is destroyed first.
        if (cache.Init(RpCache::kDefaultBudget, reader.MapCount(), RpCache::kKindCount, &reader)) {
            // At most four maps, and at most 64 links and 64 nodes per map, keep the time spent on
            // each input bounded.
            const int maps = reader.MapCount() < 4 ? reader.MapCount() : 4;
            for (int level = 0; level < 4; ++level)
                for (int map = 0; map < maps; ++map) {
                    const MRMapRecord* r = reader.MapRecord(map);
                    for (int l = 0; l < r->linkCount && l < 64; ++l) {
                        std::uint8_t link[28];
                        if (cache.ReadLink(link, map, l, level) == 1) {
                            std::uint8_t v[4 * 64];
                            reader.ReadVertices(v, sizeof v, map, link);
                        }
                    }
                    for (int n = 0; n < r->nodeCount && n < 64; ++n) {
                        std::uint8_t node[8];
                        if (cache.ReadNode(node, map, n, level) != 1) continue;
                        // Bytes 4 to 7 of the node record serve as the reference for both the
                        // crossing and the extended-node reads.
                        const std::uint32_t ref = mrformat::U32(node + 4);
                        MRCrossNode j;
                        std::uint8_t ex[6], g[64];
                        char name[32];
                        if (cache.ReadCross(j, map, ref, level) == 1) {
                            cache.ReadGuide(g, sizeof g, map, j.count, j, level);
                            reader.ReadCrossName(name, sizeof name, map, j.head);
                        }
                        // The extended node is read whether or not the crossing read succeeded.
                        cache.ReadExNode(ex, map, ref, level);
                    }
                }
            // After link reads are disabled in the cache, one more link read is made, this time
            // with the link kind switched off.
            cache.SetEnabled(RpCache::kLinks, 0);
            std::uint8_t link[28];
            cache.ReadLink(link, 0, 0, 3);
        }
        std::vector<std::uint8_t> names;
        reader.LoadAllCrossNames(names);
        const std::int32_t codes = reader.ReadCodeCount();
        // The count from the input is clamped to 0..64. For example, -5 becomes 0 and 1000 becomes
        // 64.
        const std::int32_t some = codes < 0 ? 0 : (codes > 64 ? 64 : codes);
        // The extra byte keeps the buffer non-empty, so data() still points into storage when the
        // count is 0.
        std::vector<std::uint8_t> entries(static_cast<std::size_t>(some) * 8 + 1);
        reader.ReadCodes(entries.data(), some);
    }

    CMRNetReader net;
    if (net.Open(folder)) {
        MRMapRecord first;
        if (net.GetMapRecord(0, first)) {
            // The first map's south-west corner, its east edge one unit below north, and its
            // centre are all located.
            net.Locate(first.west, first.south);
            net.Locate(first.east, Below(first.north));
            net.Locate(Middle(first.west, first.east), Middle(first.south, first.north));
            for (int n = 0; n < first.nodeCount && n < 32; ++n) {
                MRCrossNode j;
                std::uint8_t ex[6];
                net.GetNodeJunction(0, n, 3, j);
                net.GetNodeNeighbour(0, n, ex);
            }
            for (int l = 0; l < first.linkCount && l < 32; ++l) {
                std::uint16_t a, b, c, d;
                net.GetSegment(0, l, 0, a, b, c, d);
                net.GetSegment(0, l, 1, a, b, c, d);
            }
        }
        net.FindMap(46000000, 12500000);
    }

    CRoadNameTable table;
    table.Load(folder);
    char road[20];
    for (int i = 0; i < 8; ++i) table.IsOrdinaryRoad(0, i, road);

    CMRNetAccess access;
    if (access.Open(folder)) {
        char name[22];
        for (int l = 0; l < 16; ++l) {
            access.GetCrossName(0, l, true, name, sizeof name);
            access.GetCrossName(0, l, false, name, sizeof name);
        }
    }
    CMapDataHeader header;
    header.Open(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpRoot();
    std::size_t at = 0;
    for (const char16_t* path : kPaths) {
        std::size_t n = 0;
        // When fewer than two bytes remain, the length stays 0 and this file is put as an empty
        // memory file.
        if (at + 2 <= size) {
            // The length is a little-endian 16-bit value; for example, bytes 05 00 give a 5-byte
            // file.
            n = data[at] | (data[at + 1] << 8);
            at += 2;
        }
        // Clamping the length to the remaining bytes keeps at within size, so size - at never
        // wraps around.
        if (n > size - at) n = size - at;
        // Every path is put on every input, so no file from an earlier input survives into this
        // one.
        if (!MemoryFiles::Put(path, data + at, n)) std::abort();
        at += n;
    }
    Exercise();
    return 0;
}
