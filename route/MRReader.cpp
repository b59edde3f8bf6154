/*
 * Reads the MRData road network files through VFD, a pool of descriptors over files opened by path
 * under a root. VFD keeps at most kMaxOpen files open. Descriptor 0 is a sentinel that heads both
 * the free list and a ring of open files ordered by opening. The oldest file is closed to make
 * room, but its descriptor stays valid and ReadAt reopens it on the next read. MRReader::Open
 * opens every data file and loads or borrows the map directory. Each per-map read then turns a map
 * index and a record reference into a checked file offset, logging and returning 0 on failure.
 */
#include "route/MRReader.h"

#include "base/ErrorLog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {
constexpr const char* kReaderUnit = "VelkoMRReader";
constexpr const char* kPoolUnit = "VelkoVFD";
// Piece size for LoadAllCrossNames; the last piece takes whatever is left.
constexpr std::int64_t kNamePiece = 8096;
} // namespace

// ---------------------------------------------------------------------------------------------
// VFD

int VFD::SetRoot(const char16_t* root) {
    // A null root becomes empty and a longer root is cut to 255 characters; the return value is
    // the length kept.
    m_root = root ? root : u"";
    if (m_root.size() > 255) m_root.resize(255);
    return static_cast<int>(m_root.size());
}

int VFD::TakeFree() {
    // Slot 0 is never handed out. Its nextFree heads the free list, where 0 marks the end, and its
    // prev and next anchor the ring of open files.
    if (m_desc.empty()) m_desc.resize(1);
    if (m_desc[0].nextFree == 0) {
        // Grow: the first growth makes 14 descriptors, each later one doubles the count; the
        // new descriptors join the free list in increasing order.
        std::size_t old = m_desc.size();
        // old counts the sentinel, so old - 1 slots are usable and adding old - 1 doubles them: 15
        // slots grow to 29.
        std::size_t add = old <= 1 ? kMaxOpen : old - 1;
        m_desc.resize(old + add);
        for (std::size_t i = old; i < old + add; ++i)
            m_desc[i].nextFree = i + 1 < old + add ? static_cast<int>(i + 1) : 0;
        // The free list was empty, so the whole new run becomes the list, ended by its last slot's
        // 0.
        m_desc[0].nextFree = static_cast<int>(old);
    }
    // Pops the free-list head and marks it used; used stays set while the file is closed and
    // reopened, until CloseAll.
    int d = m_desc[0].nextFree;
    m_desc[0].nextFree = m_desc[d].nextFree;
    m_desc[d].nextFree = 0;
    m_desc[d].used = true;
    return d;
}

// With a single file in the ring both neighbours are the sentinel, so its prev and next fall back
// to 0, the empty ring.
void VFD::Unlink(int d) {
    Descriptor& x = m_desc[d];
    m_desc[x.prev].next = x.next;
    m_desc[x.next].prev = x.prev;
    x.prev = x.next = 0;
}

// Inserts d after the sentinel, so head.next is the newest file and head.prev the oldest. On an
// empty ring head.next is 0, which sets the sentinel's prev to d.
void VFD::LinkAtHead(int d) {
    Descriptor& head = m_desc[0];
    m_desc[d].next = head.next;
    m_desc[d].prev = 0;
    m_desc[head.next].prev = d;
    head.next = d;
}

// Serves both a new descriptor and one closed to make room. On failure the descriptor stays off
// the ring with no file.
bool VFD::OpenInto(int d) {
    // Make room: close the file opened longest ago (the ring's tail).
    while (m_open >= kMaxOpen && m_desc[0].prev != 0) CloseDescriptor(m_desc[0].prev);
    Descriptor& x = m_desc[d];
    auto file = std::make_unique<CBinFile>();
    if (file->Open(x.path.c_str(), CBinFile::kModeRead) != 0) return false;
    x.size = file->GetSize();
    x.file = std::move(file);
    // Position and cached pages are reset so that nothing from an earlier opening of the path is
    // reused.
    x.position = 0;
    x.DropPages();
    // Counted and linked only after a successful open, so a failure leaves m_open unchanged apart
    // from any files closed to make room.
    ++m_open;
    LinkAtHead(d);
    return true;
}

int VFD::OpenFile(const char16_t* relativePath, const char* mode) {
    int d = TakeFree();
    Descriptor& x = m_desc[d];
    // The path is the root followed by the relative path as given; a null relative path yields the
    // root alone.
    x.path = m_root + (relativePath ? relativePath : u"");
    x.mode = mode ? mode : "";
    // A failed open closes and discards every descriptor in the pool, not just this one, so
    // descriptors handed out earlier are no longer valid.
    if (!OpenInto(d)) {
        ErrorLog::Instance().WriteErrorLog(__LINE__, kPoolUnit, "File Open Error");
        CloseAll();
        return -1;
    }
    return d;
}

int VFD::ReadAt(int descriptor, void* buffer, std::int64_t offset, std::int64_t n) {
    // Descriptor 0 is the sentinel and never a file; an index that was never handed out is
    // refused.
    if (descriptor <= 0 || descriptor >= static_cast<int>(m_desc.size()) || !m_desc[descriptor].used)
        return 0;
    // n must fit the int result. 0 means failure, so a successful read returns exactly n, which is
    // at least 1.
    if (!buffer || n <= 0 || n > INT_MAX || offset < 0) return 0;
    Descriptor& x = m_desc[descriptor];
    // A descriptor closed to make room is reopened here by its path, which may close the oldest
    // other file.
    if (!x.file && !OpenInto(descriptor)) return 0;
    // Written as n > size - offset so offset + n cannot overflow. The read must lie wholly within
    // the size seen at the last open.
    if (offset > x.size || n > x.size - offset) return 0;
    // A file that no longer holds a whole page (or no memory for the pages): the read alone, as
    // asked.
    if (n <= kWindow && ReadPaged(x, static_cast<std::uint8_t*>(buffer), offset, n))
        return static_cast<int>(n);
    return ReadFile(x, buffer, offset, n) ? static_cast<int>(n) : 0;
}

// Each slot holds one page of kWindow bytes, and page p can live only in slot p % kWindowPages.
// Two pages whose numbers differ by kWindowPages therefore displace each other.
bool VFD::ReadPaged(Descriptor& x, std::uint8_t* buffer, std::int64_t offset, std::int64_t n) {
    if (!x.window) {
        // Allocated on the first paged read. If allocation fails, false sends ReadAt to a direct
        // read.
        x.window.reset(new (std::nothrow) std::uint8_t[kWindow * kWindowPages]);
        if (!x.window) return false;
        x.DropPages();
    }
    while (n > 0) {
        const std::int64_t page = offset / kWindow;
        const int slot = static_cast<int>(page % kWindowPages);
        std::uint8_t* held = x.window.get() + slot * kWindow;
        if (x.page[slot] != page) {
            // Marked empty before reading, so a failed read does not leave the slot claiming a
            // page whose bytes are partly overwritten.
            x.page[slot] = -1;
            // The file's last page may be shorter than kWindow; pageBytes records how much of it
            // is valid.
            const std::int64_t bytes = std::min(kWindow, x.size - page * kWindow);
            if (bytes <= 0 || !ReadFile(x, held, page * kWindow, bytes)) return false;
            x.page[slot] = page;
            x.pageBytes[slot] = bytes;
        }
        // A read that crosses a page boundary is served in parts. Offset kWindow - 2 with n = 4
        // takes 2 bytes from page 0, then 2 from page 1 on the next pass.
        const std::int64_t at = offset - page * kWindow, take = std::min(n, x.pageBytes[slot] - at);
        // take is at most 0 when offset lies past the valid bytes of a short page; false lets
        // ReadAt read directly.
        if (take <= 0) return false;
        std::memcpy(buffer, held + at, static_cast<std::size_t>(take));
        buffer += take;
        offset += take;
        n -= take;
    }
    return true;
}

bool VFD::ReadFile(Descriptor& x, void* buffer, std::int64_t offset, std::int64_t n) {
    // Tracking the position skips the seek for a read that continues where the previous one ended.
    if (x.position != offset) {
        if (x.file->Seek(static_cast<long>(offset), 0) != offset) return false;
        x.position = offset;
    }
    int got = x.file->Read(buffer, static_cast<int>(n));
    if (got != n) {
        x.position = -1; // unknown after a short read
        return false;
    }
    x.position += n;
    return true;
}

// Closes the file only. The descriptor keeps its path and used flag so ReadAt can reopen it; a
// descriptor whose file is already closed is left alone.
void VFD::CloseDescriptor(int descriptor) {
    if (descriptor <= 0 || descriptor >= static_cast<int>(m_desc.size())) return;
    Descriptor& x = m_desc[descriptor];
    if (!x.file) return;
    Unlink(descriptor);
    x.file->Close();
    x.file.reset();
    x.DropPages();
    --m_open;
}

void VFD::CloseAll() {
    // Clearing m_desc also drops the free list, so the next TakeFree rebuilds the pool from its
    // first growth and hands descriptor numbers out again.
    for (std::size_t d = 1; d < m_desc.size(); ++d) CloseDescriptor(static_cast<int>(d));
    m_desc.clear();
    m_open = 0;
}

// Reports the size read at the last open, which is kept while the file is closed to make room.
std::int64_t VFD::FileSize(int descriptor) const {
    if (descriptor <= 0 || descriptor >= static_cast<int>(m_desc.size()) || !m_desc[descriptor].used)
        return -1;
    return m_desc[descriptor].size;
}

// True only while a handle is held: a descriptor closed to make room reads false here yet still
// serves ReadAt.
bool VFD::IsFileOpen(int descriptor) const {
    return descriptor > 0 && descriptor < static_cast<int>(m_desc.size()) &&
           m_desc[descriptor].file != nullptr;
}

// ---------------------------------------------------------------------------------------------
// MRReader

int MRReader::Fail(int line, const char* message) {
    // Always returns 0, so each read method can log and report failure in one return statement.
    ErrorLog::Instance().WriteErrorLog(line, kReaderUnit, message);
    return 0;
}

bool MRReader::Read(File f, void* buffer, std::int64_t offset, std::int64_t n) {
    // An empty read succeeds before any other check, even for a file that is not open.
    if (n == 0) return true;
    if (n < 0 || offset < 0) return false;
    // When a neighbour table is in memory, kNeighb reads are copied from it within
    // m_neighbourBytes, and the file is never touched.
    if (f == kNeighb && m_neighbours) {
        if (offset > m_neighbourBytes || n > m_neighbourBytes - offset) return false;
        std::memcpy(buffer, m_neighbours + offset, static_cast<std::size_t>(n));
        return true;
    }
    // A file whose descriptor is -1 fails here, since ReadAt refuses descriptors below 1.
    return m_pool.ReadAt(m_fd[f], buffer, offset, n) == n;
}

int MRReader::Open(int level, const char16_t* root, const MRMapRecord* records, const MRBox* boxes,
                   int recordCount) {
    // A second Open returns 1 and keeps the first level, root and directory.
    if (m_opened) return 1;
    m_level = level;
    m_pool.SetRoot(root);
    struct {
        File f;
        const char16_t* path;
        const char* error;
    } const files[] = {
        {kManage, u"/MRData/MRManage.bin", "File Open Error !"},
        {kCrossName, u"/MRData/MRCrossName.bin", "CrossName File Open Error !"},
        {kVertex, u"/MRData/MRVertex.bin", "Vretex File Open Error !"},
        {kGuide, u"/MRData/MRGuide.bin", "Guide File Open Error !"},
        {kCodes, u"/MRData/LinkIDvsCode.db", "RestArea Code File Open Error !"},
        // Level 3's files: the engine reads through all four, so each must open.
        {kNode, u"/MRData/MRNode.bin", "Node File Open Error !"},
        {kLink, u"/MRData/MRLink.bin", "Link File Open Error !"},
        {kCross, u"/MRData/MRCross.bin", "CrossNode File Open Error !"},
        {kNeighb, u"/MRData/MRNeighb.bin", "ExNode File Open Error !"},
    };
    // A caller that read the map directory (or the neighbour table) has them already: their files
    // are not opened a second time.
    const bool callerDirectory = records && boxes && recordCount > 0 && recordCount <= 0xFFFF;
    // Files open in table order. The first failure is logged with that file's own message, and
    // Close then shuts the files already opened.
    for (const auto& file : files) {
        if ((file.f == kManage && callerDirectory) || (file.f == kNeighb && m_neighbours)) continue;
        m_fd[file.f] = m_pool.OpenFile(file.path, "rb");
        if (m_fd[file.f] < 0) {
            Fail(__LINE__, file.error);
            Close();
            return 0;
        }
    }
    if (callerDirectory) {
        m_mapCount = static_cast<std::uint16_t>(recordCount);
    } else {
        std::uint8_t countBytes[2];
        if (!Read(kManage, countBytes, 0, 2)) {
            Fail(__LINE__, "Read Map Count Error");
            Close();
            return 0;
        }
        m_mapCount = mrformat::U16(countBytes);
    }
    if (m_mapCount == 0) {
        Fail(__LINE__, "Map Count Error");
        Close();
        return 0;
    }
    // When both arrays are given, they are borrowed as pointers and must outlive the reader. They
    // must hold at least m_mapCount entries; that count comes from the file when recordCount was
    // outside 1..65535.
    if (records && boxes) {
        if (recordCount < m_mapCount) {
            Fail(__LINE__, "Map Record Count Error");
            Close();
            return 0;
        }
        m_records = records;
        m_boxes = boxes;
        m_callerRecords = true;
    } else if (!LoadRecords()) {
        Close();
        return 0;
    }
    m_opened = true;
    return 1;
}

bool MRReader::LoadRecords() {
    // Records follow the 488-byte header. Three maps need 488 + 3 x 116 = 836 bytes, checked
    // against the file size before reading.
    const std::int64_t need =
        mrformat::kManageHeaderSize + static_cast<std::int64_t>(m_mapCount) * mrformat::kMapRecordSize;
    if (m_pool.FileSize(m_fd[kManage]) < need) {
        Fail(__LINE__, "Read Map Record Error");
        return false;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(m_mapCount) * mrformat::kMapRecordSize);
    if (!Read(kManage, raw.data(), mrformat::kManageHeaderSize, static_cast<std::int64_t>(raw.size()))) {
        Fail(__LINE__, "Read Map Record Error");
        return false;
    }
    m_ownRecords.assign(m_mapCount, MRMapRecord());
    m_ownBoxes.assign(m_mapCount, MRBox());
    for (std::size_t i = 0; i < m_mapCount; ++i) {
        m_ownRecords[i].Unpack(raw.data() + i * mrformat::kMapRecordSize);
        m_ownBoxes[i] = {m_ownRecords[i].west, m_ownRecords[i].south, m_ownRecords[i].east,
                         m_ownRecords[i].north};
    }
    m_records = m_ownRecords.data();
    m_boxes = m_ownBoxes.data();
    m_callerRecords = false;
    return true;
}

void MRReader::Close() {
    m_pool.CloseAll();
    // -1 marks each file as not open, so any later Read of it with n above 0 fails.
    std::fill(std::begin(m_fd), std::end(m_fd), -1);
    m_opened = false;
    m_mapCount = 0;
    m_records = nullptr;
    m_boxes = nullptr;
    m_ownRecords.clear();
    m_ownBoxes.clear();
}

// Reads the first count link records of a map in one call. count may equal linkCount, and 0 reads
// nothing and succeeds.
int MRReader::ReadLinkBlock(void* buffer, int map, int count) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || count < 0 || count > r->linkCount ||
        !Read(kLink, buffer, r->linkOffset, static_cast<std::int64_t>(count) * mrformat::kLinkSize))
        return Fail(__LINE__, "Read Link Block Error");
    return 1;
}

int MRReader::ReadNodeBlock(void* buffer, int map, int count) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || count < 0 || count > r->nodeCount ||
        !Read(kNode, buffer, r->nodeOffset, static_cast<std::int64_t>(count) * mrformat::kNodeSize))
        return Fail(__LINE__, "Read Node Block Error");
    return 1;
}

int MRReader::ReadCrossBlock(void* buffer, int map, std::int64_t size) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || size < 0 || !Read(kCross, buffer, r->crossOffset, size))
        return Fail(__LINE__, "Read CrossNode Block Error");
    return 1;
}

int MRReader::ReadExNodeBlock(void* buffer, int map, std::int64_t size) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || size < 0 || !Read(kNeighb, buffer, r->exNodeOffset, size))
        return Fail(__LINE__, "Read ExNode Block Error");
    return 1;
}

int MRReader::ReadGuideBlock(void* buffer, int map, std::int64_t size) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || size < 0 || !Read(kGuide, buffer, r->guideOffset, size))
        return Fail(__LINE__, "Read guide code Error");
    return 1;
}

int MRReader::ReadLink(void* buffer, int map, int link) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || link < 0 || link >= r->linkCount ||
        !Read(kLink, buffer, r->linkOffset + static_cast<std::int64_t>(link) * mrformat::kLinkSize,
              mrformat::kLinkSize))
        return Fail(__LINE__, "Read Link Block Error");
    return 1;
}

int MRReader::ReadNode(void* buffer, int map, int node) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || node < 0 || node >= r->nodeCount ||
        !Read(kNode, buffer, r->nodeOffset + static_cast<std::int64_t>(node) * mrformat::kNodeSize,
              mrformat::kNodeSize))
        return Fail(__LINE__, "Read Node Block Error");
    return 1;
}

// A node reference packs the pass-through flag in bit 31, the link count in bits 24-30 and a block
// offset in the low 24 bits. Only junctions, with the flag clear and 1 to 8 links, are read here.
int MRReader::ReadCrossNode(MRCrossNode& junction, int map, std::uint32_t nodeRef) {
    const MRMapRecord* r = MapRecord(map);
    const int n = mrformat::LinkCountOf(nodeRef);
    if (!r || mrformat::IsPassThrough(nodeRef) || n < 1 || n > mrformat::kMaxJunctionLinks)
        return Fail(__LINE__, "Read CrossNode Bloack Error");
    // A junction of n links takes 4 name bytes, 2n link bytes, n turn bytes and a 2-byte guide
    // offset, so 3n + 6 = (n + 2) x 3 bytes; n = 3 gives 15.
    const std::int64_t off = mrformat::BlockOffsetOf(nodeRef), len = (n + 2) * 3;
    // The record must end within the map's level-3 cross block size.
    if (off + len > r->levelCrossSize[3]) return Fail(__LINE__, "Read CrossNode Bloack Error");
    std::uint8_t raw[(mrformat::kMaxJunctionLinks + 2) * 3];
    if (!Read(kCross, raw, r->crossOffset + off, len) || !junction.Unpack(raw, n))
        return Fail(__LINE__, "Read CrossNode Bloack Error");
    return 1;
}

int MRReader::ReadExNode(void* buffer, int map, std::uint32_t nodeRef) {
    const std::int64_t block = GetExNodeBlockSize(map);
    const std::int64_t off = mrformat::BlockOffsetOf(nodeRef);
    // Only pass-through references name an ex-node, and the 6-byte record must lie within the
    // map's neighbour block. An invalid map gives block -1 and fails before MapRecord is
    // dereferenced.
    if (!mrformat::IsPassThrough(nodeRef) || block < 0 || off + mrformat::kExNodeSize > block ||
        !Read(kNeighb, buffer, MapRecord(map)->exNodeOffset + off, mrformat::kExNodeSize))
        return Fail(__LINE__, "Read ExNode Block Error");
    return 1;
}

int MRReader::ReadVertices(void* buffer, std::int64_t bufferSize, int map, const std::uint8_t* linkRecord) {
    const MRMapRecord* r = MapRecord(map);
    if (!r || !linkRecord) return Fail(__LINE__, "Read Vertex Error");
    // The vertex count and first vertex index come from the link record. For example, 5 vertices
    // starting at index 100 read 20 bytes at vertexOffset + 400.
    const std::int64_t count = mrformat::LinkVertexCount(linkRecord);
    const std::int64_t bytes = count * mrformat::kVertexSize;
    if (bytes > bufferSize ||
        !Read(kVertex, buffer,
              r->vertexOffset + static_cast<std::int64_t>(mrformat::LinkFirstVertex(linkRecord)) * 4, bytes))
        return Fail(__LINE__, "Read Vertex Error");
    return 1;
}

int MRReader::ReadCrossName(void* buffer, std::int64_t bufferSize, int map, std::uint32_t nameRef) {
    const MRMapRecord* r = MapRecord(map);
    // A name reference packs its length in the top byte and its offset from the map's name area in
    // the low 24 bits. A zero length reads nothing and succeeds.
    const std::int64_t len = nameRef >> 24;
    if (!r || len > bufferSize ||
        !Read(kCrossName, buffer, static_cast<std::int64_t>(r->nameOffset) + (nameRef & 0xFFFFFF), len))
        return Fail(__LINE__, "Read CrossName Error");
    return 1;
}

int MRReader::ReadGuideCode(void* buffer, std::int64_t bufferSize, int map, int n,
                            const MRCrossNode& junction) {
    const MRMapRecord* r = MapRecord(map);
    // A junction of n links has an n x n guide table; n = 4 reads 16 bytes. The table's offset
    // must be present and the table must end within the map's level-3 guide size.
    if (!r || n < 1 || n > mrformat::kMaxJunctionLinks || junction.guideOffset == mrformat::kNoGuideTable ||
        n * n > bufferSize ||
        junction.guideOffset + static_cast<std::int64_t>(n) * n > r->levelGuideSize[3] ||
        !Read(kGuide, buffer, static_cast<std::int64_t>(r->guideOffset) + junction.guideOffset, n * n))
        return Fail(__LINE__, "Read guide code Error");
    return 1;
}

// Returns 0 without logging when the header is unreadable or the count is negative. A count larger
// than the file holds is cut to its whole 8-byte entries: a 100-byte file claiming 20 gives (100 -
// 4) / 8 = 12.
std::int32_t MRReader::ReadCodeCount() {
    std::uint8_t raw[4];
    if (!Read(kCodes, raw, 0, 4)) return 0;
    const std::int32_t count = mrformat::I32(raw);
    const std::int64_t room = (m_pool.FileSize(m_fd[kCodes]) - 4) / mrformat::kCodeEntrySize;
    if (count < 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, room));
}

int MRReader::ReadCodes(void* buffer, std::int32_t n) {
    // Entries start after the 4-byte count.
    if (n < 0 || !Read(kCodes, buffer, 4, static_cast<std::int64_t>(n) * mrformat::kCodeEntrySize))
        return Fail(__LINE__, "Read RestArea code Error");
    return 1;
}

int MRReader::LoadAllCrossNames(std::vector<std::uint8_t>& names) {
    const std::int64_t size = m_pool.FileSize(m_fd[kCrossName]);
    if (size < 0) return Fail(__LINE__, "Read Cross Name Error");
    names.assign(static_cast<std::size_t>(size), 0);
    // A 20000-byte file is read as 8096, 8096 and 3808 bytes. If any piece fails, names is
    // emptied.
    for (std::int64_t at = 0; at < size; at += kNamePiece) {
        std::int64_t n = std::min(kNamePiece, size - at);
        if (!Read(kCrossName, names.data() + at, at, n)) {
            names.clear();
            return Fail(__LINE__, "Read Cross Name Error");
        }
    }
    return 1;
}

// Decodes the reference as ReadCrossName does, but copies from the buffer LoadAllCrossNames
// filled; failures return 0 without logging.
int MRReader::CopyCrossName(void* buffer, std::int64_t bufferSize, const std::vector<std::uint8_t>& names,
                            int map, std::uint32_t nameRef) const {
    const MRMapRecord* r = MapRecord(map);
    if (!r) return 0;
    const std::int64_t len = nameRef >> 24;
    const std::int64_t at = static_cast<std::int64_t>(r->nameOffset) + (nameRef & 0xFFFFFF);
    if (len > bufferSize || at + len > static_cast<std::int64_t>(names.size())) return 0;
    if (len) std::memcpy(buffer, names.data() + at, static_cast<std::size_t>(len));
    return 1;
}

// A map's neighbour block runs from its exNodeOffset to the next map's, or to FileSize(kNeighb)
// for the last map. The result is -1 for an invalid map or when the next map starts earlier.
std::int64_t MRReader::GetExNodeBlockSize(int map) const {
    const MRMapRecord* r = MapRecord(map);
    if (!r) return -1;
    const std::int64_t start = r->exNodeOffset;
    const std::int64_t end =
        map + 1 < m_mapCount ? static_cast<std::int64_t>(m_records[map + 1].exNodeOffset) : FileSize(kNeighb);
    return end >= start ? end - start : -1;
}
