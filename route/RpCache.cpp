/*
 * Keeps blocks of map data (nodes, junctions, pass-through nodes, links, guide codes) in memory
 * under a byte budget and copies single records out of them. CacheHeader owns the blocks for each
 * map and kind, and links every map that holds a block into a ring, appending each newly linked
 * map just before the sentinel. RpCache checks a request against the map record, loads a missing
 * block through LoadBlock into the header, then copies the record out of the block. A kind
 * switched off in m_enabled is read straight from the reader instead. Init must run before any
 * load; most failures are logged and give 0.
 */
#include "route/RpCache.h"

#include "base/ErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kCacheUnit = "VelkoRpCache";
constexpr const char* kHeaderUnit = "VelkoCacheHeader";

// Returns 0 so that callers can log and fail in one statement.
int LogCache(int line, const char* message) {
    ErrorLog::Instance().WriteErrorLog(line, kCacheUnit, message);
    return 0;
}

int LogHeader(int line, const char* message) {
    ErrorLog::Instance().WriteErrorLog(line, kHeaderUnit, message);
    return 0;
}

// The text is cut to fit 96 bytes; snprintf always terminates it.
int LogIndex(int line, const char* what, int map, int index) {
    char text[96];
    std::snprintf(text, sizeof text, "Mapid(%d) %s(%d) read error", map, what, index);
    return LogCache(line, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CacheHeader

int CacheHeader::Init(std::int64_t budget, int mapCount, int kinds) {
    // Any earlier table and its blocks are dropped first, so a failed Init leaves an empty header.
    Free();
    if (budget < 0 || mapCount < 0 || kinds < 1 || kinds > kMaxKinds)
        return LogHeader(__LINE__, "Memory Alloacate Error");
    try {
        // One entry more than there are maps: index mapCount is the ring's sentinel, and every
        // link starts pointing at it, which makes an empty ring.
        m_entries.resize(static_cast<std::size_t>(mapCount) + 1);
        for (Entry& e : m_entries) e.next = e.prev = mapCount;
    } catch (const std::bad_alloc&) {
        m_entries.clear();
        return LogHeader(__LINE__, "Memory Alloacate Error");
    }
    m_mapCount = mapCount;
    m_kinds = kinds;
    m_budget = budget;
    m_inUse = 0;
    return 1;
}

void CacheHeader::Free() {
    m_entries.clear();
    m_mapCount = 0;
    m_kinds = 0;
    m_inUse = 0;
}

bool CacheHeader::Holds(int map) const {
    // A map is linked into the ring exactly while this is true; Unlink and LinkNewest depend on
    // that.
    if (!ValidMap(map)) return false;
    for (int k = 0; k < m_kinds; ++k)
        if (m_entries[map].blocks[k]) return true;
    return false;
}

void CacheHeader::Unlink(int map) {
    Entry& e = m_entries[map];
    // The entry is first made to point at the sentinel again, so that a later LinkNewest starts
    // from a clean state.
    m_entries[e.prev].next = e.next;
    m_entries[e.next].prev = e.prev;
    e.next = e.prev = m_mapCount;
}

void CacheHeader::LinkNewest(int map) {
    Entry& sentinel = m_entries[m_mapCount];
    Entry& e = m_entries[map];
    e.next = m_mapCount;
    // Inserts between the sentinel's previous entry and the sentinel. With maps 2 and 5 linked in
    // that order, linking 7 gives the sequence 2, 5, 7, sentinel.
    e.prev = sentinel.prev;
    m_entries[sentinel.prev].next = map;
    sentinel.prev = map;
}

int CacheHeader::LookupMissing(int map, int kind, int level) {
    if (kind < 0 || kind >= m_kinds) return LogHeader(__LINE__, "Overflow DataNum ");
    if (!ValidMap(map)) return 0;
    Entry& e = m_entries[map];
    if (!e.blocks[kind]) return 0;
    // A block loaded for a level at least as high as the one asked for serves it. Otherwise the
    // whole map is dropped, so that the caller reloads it for the higher level.
    if (e.stamp >= level) return 1;
    Evict(map);
    return 0;
}

int CacheHeader::Insert(int map, std::unique_ptr<std::uint8_t[]> block, std::int64_t size, int kind,
                        int stamp) {
    if (!ValidMap(map) || kind < 0 || kind >= m_kinds || !block || size < 0) return 0;
    // A block larger than the whole budget could never fit, so nothing is evicted for it.
    if (size > m_budget) return 0;
    // A second block of the same kind is refused before anything is evicted for it.
    if (m_entries[map].blocks[kind]) return 0;
    // Evicting whole maps can evict this map too. In that case Holds below is false and the map is
    // linked again as the newest.
    while (m_inUse + size > m_budget) {
        int oldest = Oldest();
        if (oldest < 0 || !Evict(oldest)) return 0;
    }
    Entry& e = m_entries[map];
    // Checked after the evictions, since they may have emptied this map.
    const bool held = Holds(map);
    if (!held) LinkNewest(map);
    e.blocks[kind] = std::move(block);
    e.sizes[kind] = size;
    e.bytes += size;
    m_inUse += size;
    // The map's stamp is the lowest level any of its blocks was loaded for, so that a block
    // loaded for a lower level is never taken for a higher one.
    e.stamp = held ? std::min(e.stamp, stamp) : stamp;
    return 1;
}

int CacheHeader::Evict(int map) {
    // Works on a map with no blocks as well: bytes is then 0 and nothing is unlinked.
    if (!ValidMap(map)) return 0; // the sentinel (map == count) cannot be evicted
    Entry& e = m_entries[map];
    if (Holds(map)) Unlink(map);
    m_inUse -= e.bytes;
    e.bytes = 0;
    for (int k = 0; k < m_kinds; ++k) {
        e.blocks[k].reset();
        e.sizes[k] = 0;
    }
    e.stamp = 0;
    return 1;
}

int CacheHeader::Clear(bool reinitialise) {
    (void)reinitialise; // the table is always left consistent: empty list, nothing in use
    for (Entry& e : m_entries) {
        for (int k = 0; k < m_kinds; ++k) {
            e.blocks[k].reset();
            e.sizes[k] = 0;
        }
        e.bytes = 0;
        e.stamp = 0;
        e.next = e.prev = m_mapCount;
    }
    m_inUse = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// RpCache

int RpCache::Init(std::int64_t budget, int mapCount, int kinds, MRReader* reader) {
    // Stored before the check, so a null reader is still recorded when Init fails.
    m_reader = reader;
    if (!reader) return LogCache(__LINE__, "Cache Header initialize Error");
    if (!m_header.Init(budget, mapCount, kinds)) return LogCache(__LINE__, "Cache Header initialize Error");
    try {
        // Every kind starts enabled, so loads go through the cache.
        m_enabled.assign(static_cast<std::size_t>(kinds), 1);
    } catch (const std::bad_alloc&) {
        return LogCache(__LINE__, "Memory alloc error");
    }
    return 1;
}

int RpCache::EnableAll() {
    std::fill(m_enabled.begin(), m_enabled.end(), 1);
    return 1;
}

int RpCache::ReleaseSearch() {
    // Refuses a cache whose header and enable table disagree in kind count, for example one where
    // Init failed partway through.
    if (m_enabled.empty() || m_header.Kinds() != static_cast<int>(m_enabled.size()))
        return LogCache(__LINE__, "Cache Header initialize Error");
    return EnableAll();
}

void RpCache::Free() {
    m_enabled.clear();
    m_header.Free();
}

void RpCache::SetExternalExNodes(const std::uint8_t* base, std::int64_t size) {
    m_extBase = base;
    // A null base forces the size to 0, so m_extSize never describes a missing buffer.
    m_extSize = base ? size : 0;
}

int RpCache::LoadBlock(int map, int kind, int level) {
    static const char* const kReadErrors[kKindCount] = {
        "Reading Block Node Error", "Reading Block CrossNode Error", "Reading Block ExNode Error",
        "Reading Block Link Error", "Reading Block guide Code Error"};
    static const char* const kInsertErrors[kKindCount] = {
        "Insert Node Cache of Head Error", "Insert CrossNode Cache of Head Error",
        "Insert ExNode Cache of Head Error", "Insert link Cache of Head Error",
        "Insert Guide Code Cache of Head Error"};
    const MRMapRecord* r = Record(map);
    // Levels run 0 to 3, and index 3 of the record's per-level arrays is used below as the upper
    // bound for the other levels.
    if (!r || kind < 0 || kind >= kKindCount || kind >= m_header.Kinds() || level < 0 || level > 3)
        return LogCache(__LINE__, "Memory Alloacate Error");

    // The block's size from the map record, checked against the map, the file and the budget
    // before anything is allocated.
    std::int64_t size = -1, offset = 0, fileSize = -1;
    switch (kind) {
    case kNodes:
        // The level's count must lie between 0 and the map's total; otherwise size stays -1 and
        // the read fails below.
        if (r->levelNodes[level] >= 0 && r->levelNodes[level] <= r->nodeCount)
            size = static_cast<std::int64_t>(r->levelNodes[level]) * mrformat::kNodeSize;
        offset = r->nodeOffset;
        fileSize = m_reader->FileSize(MRReader::kNode);
        break;
    case kJunctions:
        if (r->levelCrossSize[level] >= 0 && r->levelCrossSize[level] <= r->levelCrossSize[3])
            size = r->levelCrossSize[level];
        offset = r->crossOffset;
        fileSize = m_reader->FileSize(MRReader::kCross);
        break;
    case kExNodes:
        size = m_reader->GetExNodeBlockSize(map);
        offset = r->exNodeOffset;
        fileSize = m_reader->FileSize(MRReader::kNeighb);
        break;
    case kLinks:
        if (r->levelLinks[level] >= 0 && r->levelLinks[level] <= r->linkCount)
            size = static_cast<std::int64_t>(r->levelLinks[level]) * mrformat::kLinkSize;
        offset = r->linkOffset;
        fileSize = m_reader->FileSize(MRReader::kLink);
        break;
    case kGuides:
        if (r->levelGuideSize[level] >= 0 && r->levelGuideSize[level] <= r->levelGuideSize[3])
            size = r->levelGuideSize[level];
        offset = r->guideOffset;
        fileSize = m_reader->FileSize(MRReader::kGuide);
        break;
    }
    // The block must fit the budget and lie inside the file. For example, offset 900, file size
    // 1000 and size 150 are refused because 150 is more than the 100 bytes left.
    if (size < 0 || size > m_header.Budget() || fileSize < 0 || offset > fileSize || size > fileSize - offset)
        return LogCache(__LINE__, kReadErrors[kind]);

    // Allocates at least one byte, so an empty block still has a pointer to insert; the trailing
    // () zero-fills it.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]());
    if (!block) return LogCache(__LINE__, "Memory Alloacate Error");
    int ok = 0;
    switch (kind) {
    case kNodes:
        ok = m_reader->ReadNodeBlock(block.get(), map, static_cast<int>(size / mrformat::kNodeSize));
        break;
    case kJunctions:
        ok = m_reader->ReadCrossBlock(block.get(), map, size);
        break;
    case kExNodes:
        ok = m_reader->ReadExNodeBlock(block.get(), map, size);
        break;
    case kLinks:
        ok = m_reader->ReadLinkBlock(block.get(), map, static_cast<int>(size / mrformat::kLinkSize));
        break;
    case kGuides:
        ok = m_reader->ReadGuideBlock(block.get(), map, size);
        break;
    }
    if (!ok) return LogCache(__LINE__, kReadErrors[kind]); // the block is freed here
    // The level becomes the block's stamp, which LookupMissing compares with later requests.
    if (!m_header.Insert(map, std::move(block), size, kind, level))
        return LogCache(__LINE__, kInsertErrors[kind]);
    return 1;
}

const std::uint8_t* RpCache::Load(int map, int kind, int level, std::int64_t& size, bool& direct, int& fail) {
    if (!m_header.Lookup(map, kind, level)) {
        // A disabled kind is not loaded. The caller sees direct set and reads the record from the
        // reader instead.
        if (kind < static_cast<int>(m_enabled.size()) && m_enabled[kind] == 0) {
            direct = true;
            return nullptr;
        }
        if (!LoadBlock(map, kind, level)) {
            fail = 1;
            return nullptr;
        }
    }
    // Reached either on a hit or after LoadBlock has inserted the block.
    size = m_header.BlockSize(map, kind);
    return m_header.Block(map, kind);
}

int RpCache::LoadLink(void* buffer, int map, int link, int level) {
    const MRMapRecord* r = Record(map);
    // The index is checked against the map's full link count. A block loaded for a lower level may
    // hold fewer links, which is the case that returns 2 below.
    if (!r || link < 0 || link >= r->linkCount) return LogIndex(__LINE__, "link", map, link);
    std::int64_t size = 0;
    bool direct;
    int fail;
    const std::uint8_t* block = Acquire(map, kLinks, level, size, direct, fail);
    if (direct) return m_reader->ReadLink(buffer, map, link) ? 1 : LogCache(__LINE__, "Read Link error");
    if (!block) return 0;
    const std::int64_t at = static_cast<std::int64_t>(link) * mrformat::kLinkSize;
    // 2 means the link lies beyond the block loaded for this level. For example, with 100 links
    // cached, link 150 starts past the block's size, so nothing is copied.
    if (at + mrformat::kLinkSize > size) return 2;
    std::memcpy(buffer, block + at, mrformat::kLinkSize);
    return 1;
}

int RpCache::LoadNode(void* buffer, int map, int node, int level) {
    const MRMapRecord* r = Record(map);
    if (!r || node < 0 || node >= r->nodeCount) return LogIndex(__LINE__, "node", map, node);
    std::int64_t size = 0;
    bool direct;
    int fail;
    const std::uint8_t* block = Acquire(map, kNodes, level, size, direct, fail);
    if (direct) return m_reader->ReadNode(buffer, map, node) ? 1 : LogCache(__LINE__, "Read node error");
    if (!block) return 0;
    const std::int64_t at = static_cast<std::int64_t>(node) * mrformat::kNodeSize;
    if (at + mrformat::kNodeSize > size) return 2;
    std::memcpy(buffer, block + at, mrformat::kNodeSize);
    return 1;
}

int RpCache::LoadCross(MRCrossNode& junction, int map, std::uint32_t nodeRef, int level) {
    const MRMapRecord* r = Record(map);
    const int n = mrformat::LinkCountOf(nodeRef);
    // A junction of more than eight links does not fit the junction; a pass-through node has none.
    if (!r || mrformat::IsPassThrough(nodeRef) || n < 1 || n > mrformat::kMaxJunctionLinks)
        return LogCache(__LINE__, "Read cross node error");
    // The node reference carries both the link count and the offset in the junction block. The
    // record takes (n + 2) * 3 bytes, so 4 links take 18.
    const std::int64_t off = mrformat::BlockOffsetOf(nodeRef), len = (n + 2) * 3;
    // First checked against the largest, level-3 block, then against the block actually loaded for
    // this level.
    if (off + len > r->levelCrossSize[3]) return LogCache(__LINE__, "Read cross node error");
    std::int64_t size = 0;
    bool direct;
    int fail;
    const std::uint8_t* block = Acquire(map, kJunctions, level, size, direct, fail);
    if (direct)
        return m_reader->ReadCrossNode(junction, map, nodeRef) ? 1
                                                               : LogCache(__LINE__, "Read cross node error");
    if (!block) return 0;
    if (off + len > size) return 2;
    return junction.Unpack(block + off, n) ? 1 : 0;
}

int RpCache::ReadExNode(void* buffer, int map, std::uint32_t nodeRef, int level) {
    const MRMapRecord* r = Record(map);
    // Only pass-through nodes have such a record; a junction is read by LoadCross.
    if (!r || !mrformat::IsPassThrough(nodeRef)) return LogCache(__LINE__, "Read cross node error");
    const std::int64_t off = mrformat::BlockOffsetOf(nodeRef);
    const std::int64_t blockSize = m_reader->GetExNodeBlockSize(map);
    if (blockSize < 0 || off + mrformat::kExNodeSize > blockSize)
        return LogCache(__LINE__, "Read cross node error");
    // An outside buffer of pass-through data, when one is set, is used in place of the cache and
    // of the reader. The record is found at the map's own offset plus the node's offset.
    if (m_extBase) {
        const std::int64_t at = static_cast<std::int64_t>(r->exNodeOffset) + off;
        if (at + mrformat::kExNodeSize > m_extSize) return LogCache(__LINE__, "Read cross node error");
        std::memcpy(buffer, m_extBase + at, mrformat::kExNodeSize);
        return 1;
    }
    std::int64_t size = 0;
    bool direct;
    int fail;
    const std::uint8_t* block = Acquire(map, kExNodes, level, size, direct, fail);
    if (direct)
        return m_reader->ReadExNode(buffer, map, nodeRef) ? 1 : LogCache(__LINE__, "Read cross node error");
    // Unlike the other loads, an offset beyond this level's block gives 0 rather than 2.
    if (!block || off + mrformat::kExNodeSize > size) return 0;
    std::memcpy(buffer, block + off, mrformat::kExNodeSize);
    return 1;
}

int RpCache::LoadGuide(void* buffer, std::int64_t bufferSize, int map, int n, const MRCrossNode& junction,
                       int level) {
    const MRMapRecord* r = Record(map);
    // A guide table is n by n bytes, so 3 links need 9 bytes, and the caller's buffer must hold
    // them. A junction without a guide table is refused.
    if (!r || n < 1 || n > mrformat::kMaxJunctionLinks || n * n > bufferSize ||
        junction.guideOffset == mrformat::kNoGuideTable ||
        junction.guideOffset + static_cast<std::int64_t>(n) * n > r->levelGuideSize[3])
        return LogCache(__LINE__, "Read GuideCode error");
    std::int64_t size = 0;
    bool direct;
    int fail;
    const std::uint8_t* block = Acquire(map, kGuides, level, size, direct, fail);
    if (direct)
        return m_reader->ReadGuideCode(buffer, bufferSize, map, n, junction)
                   ? 1
                   : LogCache(__LINE__, "Read GuideCode error");
    if (!block) return 0;
    if (junction.guideOffset + static_cast<std::int64_t>(n) * n > size) return 2;
    std::memcpy(buffer, block + junction.guideOffset, static_cast<std::size_t>(n * n));
    return 1;
}
