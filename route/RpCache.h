// The route engine's block caches: whole per-map blocks of the network files under one byte
// budget, loaded per (map, kind) on first use and dropped a whole map at a time, the map
// loaded longest ago first. CacheHeader is the bookkeeping behind RpCache.
#pragma once

#include "route/MRReader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class CacheHeader {
public:
    // Init: the table of mapCount entries plus the sentinel, kinds block slots per entry (at
    // most kMaxKinds).
    static constexpr int kMaxKinds = 8;
    int Init(std::int64_t budget, int mapCount, int kinds);
    // 1 when the map's block of the kind is present and the map's stamp is at least level; a
    // present block with a lower stamp evicts the whole map first. 0 otherwise.
    int Lookup(int map, int kind, int level) {
        std::int64_t size = 0;
        return Present(map, kind, level, size) ? 1 : LookupMissing(map, kind, level);
    }
    // The map's block of the kind when it is present for the level (what Lookup answers 1 for),
    // with its size; null otherwise, and then nothing is changed.
    const std::uint8_t* Present(int map, int kind, int level, std::int64_t& size) const {
        if (!ValidMap(map) || kind < 0 || kind >= m_kinds) return nullptr;
        const Entry& e = m_entries[map];
        const std::uint8_t* block = e.blocks[kind].get();
        if (!block || e.stamp < level) return nullptr;
        size = e.sizes[kind];
        return block;
    }
    // Takes ownership of block (also when it fails, the block is then freed).
    int Insert(int map, std::unique_ptr<std::uint8_t[]> block, std::int64_t size, int kind, int stamp);
    int Evict(int map);
    int Clear(bool reinitialise);
    void Free();

    const std::uint8_t* Block(int map, int kind) const {
        return ValidMap(map) && kind >= 0 && kind < m_kinds ? m_entries[map].blocks[kind].get() : nullptr;
    }
    std::int64_t BlockSize(int map, int kind) const {
        return ValidMap(map) && kind >= 0 && kind < m_kinds ? m_entries[map].sizes[kind] : 0;
    }
    std::int64_t BytesInUse() const { return m_inUse; }
    std::int64_t Budget() const { return m_budget; }
    int MapCount() const { return m_mapCount; }
    int Kinds() const { return m_kinds; }
    // The map loaded longest ago, -1 when none is cached.
    int Oldest() const {
        return m_entries.empty() || m_entries[m_mapCount].next == m_mapCount ? -1
                                                                             : m_entries[m_mapCount].next;
    }
    bool Holds(int map) const;

private:
    struct Entry {
        std::int64_t bytes = 0;
        int next = 0; // towards the newer end
        int prev = 0; // towards the older end
        std::unique_ptr<std::uint8_t[]> blocks[kMaxKinds];
        std::int64_t sizes[kMaxKinds] = {};
        int stamp = 0;
    };
    bool ValidMap(int map) const { return map >= 0 && map < m_mapCount; }
    // Lookup's answer for a block that is not present for the level.
    int LookupMissing(int map, int kind, int level);
    void Unlink(int map);
    void LinkNewest(int map);

    std::vector<Entry> m_entries;
    int m_mapCount = 0;
    std::int64_t m_inUse = 0;
    int m_kinds = 0;
    std::int64_t m_budget = 0;
};

class RpCache {
public:
    enum Kind { kNodes = 0, kJunctions = 1, kExNodes = 2, kLinks = 3, kGuides = 4, kKindCount = 5 };
    static constexpr std::int64_t kDefaultBudget = 5242880;

    int Init(std::int64_t budget, int mapCount, int kinds, MRReader* reader);
    int EnableAll();
    // Drops what one search left in the cache: the per-kind switches it turned off go back to
    // on, so the next search starts as after Init. The cached blocks stay. 0 when the cache was
    // never initialised (or was freed).
    int ReleaseSearch();
    void SetEnabled(int kind, std::uint8_t enabled) {
        if (kind >= 0 && kind < static_cast<int>(m_enabled.size())) m_enabled[kind] = enabled;
    }
    std::uint8_t Enabled(int kind) const {
        return kind >= 0 && kind < static_cast<int>(m_enabled.size()) ? m_enabled[kind] : 0;
    }
    void Free();
    int LoadBlock(int map, int kind, int level);
    // In-memory copy of MRNeighb.bin (the caller keeps it); null switches it off.
    void SetExternalExNodes(const std::uint8_t* base, std::int64_t size);

    // 1 read; 2 beyond the level's block but inside the map; 0 on error. A sound request for a
    // block already loaded for the level is answered here; everything else (loading, reading
    // from the file, errors) by the Load* functions.
    int ReadLink(void* buffer, int map, int link, int level) {
        return ReadLink(buffer, Record(map), map, link, level);
    }
    int ReadNode(void* buffer, int map, int node, int level) {
        return ReadNode(buffer, Record(map), map, node, level);
    }
    int ReadCross(MRCrossNode& junction, int map, std::uint32_t nodeRef, int level) {
        int status = 0;
        const std::uint8_t* packed = LoadedCross(Record(map), map, nodeRef, level, status);
        if (packed) return junction.Unpack(packed, mrformat::LinkCountOf(nodeRef)) ? 1 : 0;
        return status == 2 ? 2 : LoadCross(junction, map, nodeRef, level);
    }
    // The same reads for a caller that holds the map's record already (Record(map)): a search
    // reads many records of one map in a row.
    int ReadLink(void* buffer, const MRMapRecord* r, int map, int link, int level) {
        const int got =
            r ? ReadLoaded(buffer, map, link, r->linkCount, kLinks, mrformat::kLinkSize, level) : -1;
        return got >= 0 ? got : LoadLink(buffer, map, link, level);
    }
    int ReadNode(void* buffer, const MRMapRecord* r, int map, int node, int level) {
        const int got =
            r ? ReadLoaded(buffer, map, node, r->nodeCount, kNodes, mrformat::kNodeSize, level) : -1;
        return got >= 0 ? got : LoadNode(buffer, map, node, level);
    }
    const MRMapRecord* Record(int map) const { return m_reader ? m_reader->MapRecord(map) : nullptr; }
    // The position of link among the links of the crossing nodeRef (-1 when it is none of them),
    // as the crossing ReadCross reads would list it; the same answers as ReadCross. r is
    // Record(map).
    int ReadCrossEntry(int& entry, const MRMapRecord* r, int map, std::uint32_t nodeRef, int level,
                       std::uint16_t link) {
        int status = 0;
        if (const std::uint8_t* packed = LoadedCross(r, map, nodeRef, level, status)) {
            entry = mrformat::CrossEntry(packed, mrformat::LinkCountOf(nodeRef), link);
            return 1;
        }
        if (status == 2) return 2;
        MRCrossNode junction;
        const int got = LoadCross(junction, map, nodeRef, level);
        if (got == 1) entry = mrformat::CrossEntry(junction, link);
        return got;
    }
    int ReadExNode(void* buffer, int map, std::uint32_t nodeRef, int level);
    int ReadGuide(void* buffer, std::int64_t bufferSize, int map, int n, const MRCrossNode& junction,
                  int level) {
        const MRMapRecord* r = Record(map);
        std::int64_t size = 0;
        const std::uint8_t* block;
        if (r && n >= 1 && n <= mrformat::kMaxJunctionLinks && n * n <= bufferSize &&
            junction.guideOffset != mrformat::kNoGuideTable &&
            junction.guideOffset + static_cast<std::int64_t>(n) * n <= r->levelGuideSize[3] &&
            (block = m_header.Present(map, kGuides, level, size))) {
            if (junction.guideOffset + static_cast<std::int64_t>(n) * n > size) return 2;
            std::memcpy(buffer, block + junction.guideOffset, static_cast<std::size_t>(n * n));
            return 1;
        }
        return LoadGuide(buffer, bufferSize, map, n, junction, level);
    }

    CacheHeader& Header() { return m_header; }

private:
    // Record `index` of the `count` the map has, out of the map's block of the kind when that is
    // loaded for the level: 1 read, 2 beyond the level's block; -1 when the index is outside the
    // map or the block is not loaded (the Load* functions then answer).
    int ReadLoaded(void* buffer, int map, int index, int count, int kind, std::int64_t recordSize,
                   int level) const {
        std::int64_t size = 0;
        const std::uint8_t* block;
        if (index < 0 || index >= count || !(block = m_header.Present(map, kind, level, size))) return -1;
        const std::int64_t at = static_cast<std::int64_t>(index) * recordSize;
        if (at + recordSize > size) return 2;
        std::memcpy(buffer, block + at, static_cast<std::size_t>(recordSize));
        return 1;
    }
    // The packed record of the crossing nodeRef of map (record r) out of the map's junction block
    // when that is loaded for the level; null otherwise, with status 2 for a record beyond the
    // level's block (the Load functions answer the rest).
    const std::uint8_t* LoadedCross(const MRMapRecord* r, int map, std::uint32_t nodeRef, int level,
                                    int& status) const {
        const int n = mrformat::LinkCountOf(nodeRef);
        std::int64_t size = 0;
        const std::uint8_t* block;
        status = 0;
        if (r && !mrformat::IsPassThrough(nodeRef) && n >= 1 && n <= mrformat::kMaxJunctionLinks) {
            const std::int64_t off = mrformat::BlockOffsetOf(nodeRef), len = (n + 2) * 3;
            if (off + len <= r->levelCrossSize[3] &&
                (block = m_header.Present(map, kJunctions, level, size))) {
                if (off + len <= size) return block + off;
                status = 2;
            }
        }
        return nullptr;
    }
    int LoadLink(void* buffer, int map, int link, int level);
    int LoadNode(void* buffer, int map, int node, int level);
    int LoadCross(MRCrossNode& junction, int map, std::uint32_t nodeRef, int level);
    int LoadGuide(void* buffer, std::int64_t bufferSize, int map, int n, const MRCrossNode& junction,
                  int level);
    // The block of a kind for a request, loading it when needed; null with *fail set on error.
    // A block already loaded for the level is handed out at once; the rest goes through Load.
    const std::uint8_t* Acquire(int map, int kind, int level, std::int64_t& size, bool& direct, int& fail) {
        direct = false;
        fail = 0;
        if (const std::uint8_t* block = m_header.Present(map, kind, level, size)) return block;
        return Load(map, kind, level, size, direct, fail);
    }
    const std::uint8_t* Load(int map, int kind, int level, std::int64_t& size, bool& direct, int& fail);

    MRReader* m_reader = nullptr;
    CacheHeader m_header;
    std::vector<std::uint8_t> m_enabled;
    const std::uint8_t* m_extBase = nullptr;
    std::int64_t m_extSize = 0;
};
