/*
 * Reads the road network's eight files under one folder, either through paged file objects or, for
 * the node, link and junction files, from memory images the caller supplies. Open reads the signed
 * 16-bit map count from the start of MRManage.bin, and every map record is read at header size
 * plus id times record size; a record whose box fails UsableBox is refused. A 3 x 3 window of
 * slots, each holding a record's bytes and its unpacked copy, is kept around the last located
 * point. Locate slides or rebuilds that window, and GetMapRecord answers from it before going to
 * the file. Close empties the window and sets the count to -1, so every id check fails until Open
 * runs again.
 */
#include "position/MRNetReader.h"

#include "platform/base/CString.h"

#include <cstring>
#include <new>

namespace {

// Owned here and created lazily; after Destroy the next GetInstance builds a fresh reader.
std::unique_ptr<CMRNetReader> g_instance;

const char16_t* const kFileNames[CMRNetReader::kFileCount] = {
    u"MRData\\MRManage.bin", u"MRData\\MRNode.bin",  u"MRData\\MRLink.bin",   u"MRData\\MRVertex.bin",
    u"MRData\\MRGuide.bin",  u"MRData\\MRCross.bin", u"MRData\\MRNeighb.bin", u"MRData\\MRCrossName.bin"};

// Half-open box: west and south edges are inside, east and north are not, so a point on an edge
// shared by two adjacent maps falls in only one of them.
bool InBox(const MRMapRecord& r, std::int32_t x, std::int32_t y) {
    return x >= r.west && x < r.east && y >= r.south && y < r.north;
}

// Edges further out than this are no part of any road network: the users of a box add 16-bit
// map-relative offsets and margins to its edges and subtract fixes from them in 32 bits.
constexpr std::int32_t kFarthestEdge = 1 << 30;

// A map box as the file gives it: edges in order and within +-2^30.
bool UsableBox(const MRMapRecord& r) {
    auto inRange = [](std::int32_t v) { return v >= -kFarthestEdge && v <= kFarthestEdge; };
    return inRange(r.west) && inRange(r.east) && inRange(r.south) && inRange(r.north) && r.west <= r.east &&
           r.south <= r.north;
}

} // namespace

CMRNetReader* CMRNetReader::GetInstance() {
    // With nothrow a failed allocation leaves the pointer null and returns null; the next call
    // tries to allocate again.
    if (!g_instance) g_instance.reset(new (std::nothrow) CMRNetReader());
    return g_instance.get();
}

void CMRNetReader::Destroy() {
    g_instance.reset();
}

CMRNetReader::CMRNetReader() {
    ResetWindow();
}

CMRNetReader::~CMRNetReader() {
    Close();
}

void CMRNetReader::EmptySlot(Slot& s) {
    s.raw.fill(0);
    // The nine 16-bit words from byte 4 are set to kNoMap, and the unpacked copy is refreshed from
    // those bytes so the raw and unpacked forms of the slot stay alike.
    for (int i = 0; i < 9; ++i) mrformat::PutU16(s.raw.data() + 4 + 2 * i, mrformat::kNoMap);
    s.rec.Unpack(s.raw.data());
}

void CMRNetReader::ResetWindow() {
    for (Slot& s : m_window) EmptySlot(s);
}

bool CMRNetReader::Open(const char16_t* folder) {
    Close(); // handles of an earlier call are not kept
    const CString base(folder ? folder : u"");
    for (int i = 0; i < kFileCount; ++i) {
        auto file = std::make_unique<CBinFile>();
        CString path = base + u"\\" + kFileNames[i];
        // A file that fails to open leaves its entry null: reads from it return false and IsOpen
        // is false, while Open can still succeed if MRManage.bin opened.
        if (file->Open(path, CBinFile::kModeRead) == 0) {
            m_files[i] = std::make_unique<CPagedFile>(std::move(file));
            m_files[i]->SetCaching(m_caching);
        }
    }
    std::uint8_t count[2];
    // A missing or short MRManage.bin returns false and leaves the count at -1 from Close.
    if (!ReadFile(kManage, 0, count, 2)) return false;
    // A negative count makes every id fail GetMapRecord's range check and makes FindMap return -1.
    m_mapCount = mrformat::I16(count);
    return true;
}

bool CMRNetReader::IsOpen() const {
    for (const auto& f : m_files)
        if (!f) return false;
    return true;
}

int CMRNetReader::Close() {
    for (auto& f : m_files) f.reset();
    m_mapCount = -1;
    // The window's records belong to the closed network: a network opened next must not be
    // answered from them.
    ResetWindow();
    m_quadrant = -1;
    // Always -1, whatever was open.
    return -1;
}

void CMRNetReader::SetMemoryCopies(const std::uint8_t* nodes, std::size_t nodeSize, const std::uint8_t* links,
                                   std::size_t linkSize, const std::uint8_t* junctions,
                                   std::size_t junctionSize) {
    m_nodeImage = nodes;
    // A null image gets size 0; ReadFrom checks the pointer first, so a cleared image is never
    // read.
    m_nodeImageSize = nodes ? nodeSize : 0;
    m_linkImage = links;
    m_linkImageSize = links ? linkSize : 0;
    m_crossImage = junctions;
    m_crossImageSize = junctions ? junctionSize : 0;
}

void CMRNetReader::SetReadCaching(bool on) {
    // Kept so that files opened by a later Open get the same setting.
    m_caching = on;
    for (auto& f : m_files)
        if (f) f->SetCaching(on);
}

long CMRNetReader::FileReads() const {
    long n = 0;
    for (const auto& f : m_files)
        if (f) n += f->FileReads();
    return n;
}

bool CMRNetReader::ReadFile(FileIndex f, std::int64_t offset, void* buffer, std::int64_t n) {
    // Negative offsets or sizes and sizes above 2^31-1 are refused before the paged file is asked.
    if (!m_files[f] || offset < 0 || n < 0 || n > 0x7FFFFFFF) return false;
    // A zero-length read succeeds without touching the file.
    if (n == 0) return true;
    return m_files[f]->Read(offset, buffer, n);
}

bool CMRNetReader::ReadImage(const std::uint8_t* image, std::size_t size, std::int64_t offset, void* buffer,
                             std::int64_t n) const {
    // The bounds are checked without computing offset + n, so nothing can wrap. For example, size
    // 100, offset 96 and n 8 fails because 8 > 100 - 96.
    if (offset < 0 || n < 0 || static_cast<std::uint64_t>(offset) > size ||
        static_cast<std::uint64_t>(n) > size - offset)
        return false;
    if (n) std::memcpy(buffer, image + offset, static_cast<std::size_t>(n));
    return true;
}

bool CMRNetReader::ReadFrom(FileIndex f, std::int64_t offset, void* buffer, std::int64_t n) {
    // Only these three files can come from memory; the vertex, guide, neighbour, name and manage
    // files are always read from disk.
    if (f == kNode && m_nodeImage) return ReadImage(m_nodeImage, m_nodeImageSize, offset, buffer, n);
    if (f == kLink && m_linkImage) return ReadImage(m_linkImage, m_linkImageSize, offset, buffer, n);
    if (f == kCross && m_crossImage) return ReadImage(m_crossImage, m_crossImageSize, offset, buffer, n);
    return ReadFile(f, offset, buffer, n);
}

bool CMRNetReader::ReadMapFromFile(int mapId, RawMapRecord& record) {
    // Counts every attempt, including failed and refused reads.
    ++m_recordReads;
    if (!ReadFile(kManage,
                  mrformat::kManageHeaderSize + static_cast<std::int64_t>(mapId) * mrformat::kMapRecordSize,
                  record.data(), mrformat::kMapRecordSize))
        return false;
    // A damaged box is refused here, once, so that no user of a map record meets it.
    MRMapRecord r;
    r.Unpack(record.data());
    return UsableBox(r);
}

int CMRNetReader::GetMapRecord(int mapId, RawMapRecord& record) {
    if (mapId < 0 || mapId >= m_mapCount) return 0;
    // The unpacked record's neighbours[4] is the map's own id, and that is the value matched here.
    for (const Slot& s : m_window)
        if (!SlotEmpty(s) && s.rec.neighbours[4] == mapId) {
            record = s.raw;
            return 1;
        }
    return ReadMapFromFile(mapId, record) ? 1 : 0;
}

int CMRNetReader::GetMapRecord(int mapId, MRMapRecord& record) {
    if (mapId < 0 || mapId >= m_mapCount) return 0;
    // A window record is kept unpacked beside its bytes.
    for (const Slot& s : m_window)
        if (!SlotEmpty(s) && s.rec.neighbours[4] == mapId) {
            record = s.rec;
            return 1;
        }
    RawMapRecord raw;
    if (!ReadMapFromFile(mapId, raw)) return 0;
    record.Unpack(raw.data());
    return 1;
}

bool CMRNetReader::ReadNode(std::int64_t offset, std::uint8_t (&node)[mrformat::kNodeSize]) {
    return ReadFrom(kNode, offset, node, mrformat::kNodeSize);
}

bool CMRNetReader::GetNode(int mapId, int node, std::uint8_t (&record)[mrformat::kNodeSize]) {
    MRMapRecord r;
    if (!GetMapRecord(mapId, r) || node < 0 || node >= r.nodeCount) return false;
    // The offset is computed in 64 bits so that node times record size cannot overflow int.
    return ReadNode(r.nodeOffset + static_cast<std::int64_t>(node) * mrformat::kNodeSize, record);
}

bool CMRNetReader::ReadCross(std::int64_t offset, int n, MRCrossNode& junction) {
    // The limit keeps the (n + 2) * 3 bytes within the raw buffer.
    if (n < 1 || n > mrformat::kMaxJunctionLinks) return false;
    std::uint8_t raw[(mrformat::kMaxJunctionLinks + 2) * 3];
    if (!ReadFrom(kCross, offset, raw, (n + 2) * 3)) return false;
    return junction.Unpack(raw, n);
}

bool CMRNetReader::GetNodeJunction(int mapId, int node, int n, MRCrossNode& junction) {
    MRMapRecord r;
    std::uint8_t rec[mrformat::kNodeSize];
    if (n < 1 || n > mrformat::kMaxJunctionLinks || !GetMapRecord(mapId, r) || node < 0 ||
        node >= r.nodeCount ||
        !ReadNode(r.nodeOffset + static_cast<std::int64_t>(node) * mrformat::kNodeSize, rec))
        return false;
    // Bytes 4 to 7 of the node record hold the reference that gives both the pass-through flag and
    // the block offset.
    const std::uint32_t ref = mrformat::U32(rec + 4);
    const std::int64_t off = mrformat::BlockOffsetOf(ref);
    // The junction's (n + 2) * 3 bytes must end inside the block whose size levelCrossSize[3]
    // gives, counted from the map's crossOffset.
    if (mrformat::IsPassThrough(ref) || off + (n + 2) * 3 > r.levelCrossSize[3]) return false;
    return ReadCross(static_cast<std::int64_t>(r.crossOffset) + off, n, junction);
}

bool CMRNetReader::ReadNeighbour(std::int64_t offset, std::uint8_t (&record)[mrformat::kExNodeSize]) {
    return ReadFrom(kNeighb, offset, record, mrformat::kExNodeSize);
}

std::int64_t CMRNetReader::ExNodeBlockSize(int mapId, const MRMapRecord& record) {
    std::int64_t end;
    // The block ends where the next map's block starts. For example, offsets 1200 and 1500 give
    // 300 bytes; the last map's block runs to the end of the file.
    if (mapId + 1 < m_mapCount) {
        MRMapRecord next;
        if (!GetMapRecord(mapId + 1, next)) return -1;
        end = next.exNodeOffset;
    } else {
        if (!m_files[kNeighb]) return -1;
        end = m_files[kNeighb]->GetSize();
    }
    // A next offset that lies below this map's offset means no usable block, and the result is -1.
    return end >= record.exNodeOffset ? end - record.exNodeOffset : -1;
}

bool CMRNetReader::GetNodeNeighbour(int mapId, int node, std::uint8_t (&record)[mrformat::kExNodeSize]) {
    MRMapRecord r;
    std::uint8_t rec[mrformat::kNodeSize];
    if (!GetMapRecord(mapId, r) || node < 0 || node >= r.nodeCount ||
        !ReadNode(r.nodeOffset + static_cast<std::int64_t>(node) * mrformat::kNodeSize, rec))
        return false;
    const std::uint32_t ref = mrformat::U32(rec + 4);
    const std::int64_t off = mrformat::BlockOffsetOf(ref);
    const std::int64_t block = ExNodeBlockSize(mapId, r);
    // This is the opposite test to GetNodeJunction: only pass-through nodes have a neighbour
    // record.
    if (!mrformat::IsPassThrough(ref) || block < 0 || off + mrformat::kExNodeSize > block) return false;
    return ReadNeighbour(static_cast<std::int64_t>(r.exNodeOffset) + off, record);
}

bool CMRNetReader::ReadLink(std::int64_t offset, std::uint8_t (&link)[mrformat::kLinkSize]) {
    return ReadFrom(kLink, offset, link, mrformat::kLinkSize);
}

bool CMRNetReader::GetLink(int mapId, int link, std::uint8_t (&record)[mrformat::kLinkSize]) {
    MRMapRecord r;
    if (!GetMapRecord(mapId, r) || link < 0 || link >= r.linkCount) return false;
    return ReadLink(r.linkOffset + static_cast<std::int64_t>(link) * mrformat::kLinkSize, record);
}

bool CMRNetReader::ReadLinks(std::int64_t offset, int count, std::uint8_t* buffer, std::size_t bufferSize) {
    const std::int64_t n = static_cast<std::int64_t>(count) * mrformat::kLinkSize;
    // The byte count is 64-bit, so a large count cannot overflow; the buffer must hold all the
    // records.
    if (!buffer || count < 0 || static_cast<std::uint64_t>(n) > bufferSize) return false;
    return ReadFrom(kLink, offset, buffer, n);
}

bool CMRNetReader::GetShapePoint(int mapId, int link, int k, std::uint16_t& x, std::uint16_t& y) {
    MRMapRecord r;
    std::uint8_t rec[mrformat::kLinkSize];
    if (!GetMapRecord(mapId, r) || !GetLink(mapId, link, rec)) return false;
    if (k < 0 || k >= mrformat::LinkVertexCount(rec)) return false;
    std::uint8_t p[4];
    // The vertex index is the link's first vertex plus k, and each vertex is 4 bytes: x, then y,
    // as 16-bit values.
    if (!ReadFile(kVertex,
                  r.vertexOffset + (static_cast<std::int64_t>(mrformat::LinkFirstVertex(rec)) + k) * 4, p, 4))
        return false;
    x = mrformat::U16(p);
    y = mrformat::U16(p + 2);
    return true;
}

bool CMRNetReader::ReadShapePoints(std::int64_t offset, int count, std::uint8_t* buffer,
                                   std::size_t bufferSize) {
    const std::int64_t n = static_cast<std::int64_t>(count) * mrformat::kVertexSize;
    if (!buffer || count < 0 || static_cast<std::uint64_t>(n) > bufferSize) return false;
    return ReadFile(kVertex, offset, buffer, n);
}

bool CMRNetReader::GetSegment(int mapId, int link, int k, std::uint16_t& x1, std::uint16_t& y1,
                              std::uint16_t& x2, std::uint16_t& y2) {
    std::uint8_t rec[mrformat::kLinkSize];
    if (!GetLink(mapId, link, rec)) return false;
    const int count = mrformat::LinkVertexCount(rec);
    // With count shape points there are count + 1 segments. For count 2: segment 0 runs from the
    // start node to vertex 0, segment 1 from vertex 0 to vertex 1, and segment 2 from vertex 1 to
    // the end node.
    if (k < 0 || k > count) return false;
    auto nodePoint = [&](int node, std::uint16_t& x, std::uint16_t& y) {
        std::uint8_t n[mrformat::kNodeSize];
        if (!GetNode(mapId, node, n)) return false;
        x = mrformat::U16(n);
        y = mrformat::U16(n + 2);
        return true;
    };
    bool ok =
        k == 0 ? nodePoint(mrformat::LinkStartNode(rec), x1, y1) : GetShapePoint(mapId, link, k - 1, x1, y1);
    if (!ok) return false;
    return k == count ? nodePoint(mrformat::LinkEndNode(rec), x2, y2) : GetShapePoint(mapId, link, k, x2, y2);
}

bool CMRNetReader::ReadCrossName(std::int64_t offset, int length, char* buffer, int bufferSize) {
    // The length must be below bufferSize to leave room for the terminating zero.
    if (!buffer || length < 0 || length >= bufferSize) return false;
    if (!ReadFile(kCrossName, offset, buffer, length)) return false;
    buffer[length] = 0;
    return true;
}

int CMRNetReader::FindMap(std::int32_t x, std::int32_t y) {
    // The binary search moves left when the point is west of the record's box, or south of it
    // while west of its east edge; otherwise it moves right.
    if (m_mapCount <= 0) return -1;
    int lo = 0, hi = m_mapCount - 1;
    RawMapRecord raw;
    MRMapRecord r;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (!ReadMapFromFile(mid, raw)) break; // a refused record: every map is looked at below
        r.Unpack(raw.data());
        if (InBox(r, x, y)) return mid;
        if (x < r.west || (y < r.south && x < r.east))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // The records the file holds: a count larger than the file would have every record past its
    // end read, and refused, one by one.
    const long size = m_files[kManage] ? m_files[kManage]->GetSize() : 0;
    // Only whole records are counted. For example, a file of header size plus 5.5 records holds 5.
    const std::int64_t held = size > mrformat::kManageHeaderSize
                                  ? (size - mrformat::kManageHeaderSize) / mrformat::kMapRecordSize
                                  : 0;
    // The fallback scan is used whenever the binary search did not return, whether it ran out of
    // range or hit a refused record.
    const int last = held < m_mapCount ? static_cast<int>(held) : m_mapCount;
    for (int id = 0; id < last; ++id) {
        if (!ReadMapFromFile(id, raw)) continue;
        r.Unpack(raw.data());
        if (InBox(r, x, y)) return id;
    }
    return -1;
}

bool CMRNetReader::Locate(std::int32_t x, std::int32_t y) {
    // Without MRManage.bin no map can be found, and the window is left as it was.
    if (!m_files[kManage]) return false;
    int found = -1;
    // An empty centre means the window holds nothing, so the scan is skipped; otherwise the first
    // slot in row-major order whose box holds the point is taken.
    if (!SlotEmpty(m_window[4]))
        for (int s = 0; s < 9; ++s)
            if (!SlotEmpty(m_window[s]) && InBox(m_window[s].rec, x, y)) {
                found = s;
                break;
            }
    if (found < 0) {
        // After the reset the centre is read straight from the file, because the window now
        // answers nothing.
        ResetWindow();
        const int id = FindMap(x, y);
        if (id < 0) return false;
        if (!ReadMapFromFile(id, m_window[4].raw)) {
            EmptySlot(m_window[4]);
            return false;
        }
        m_window[4].rec.Unpack(m_window[4].raw.data());
    } else if (found != 4) {
        // Slide so that the found slot becomes the centre.
        const int dr = found / 3 - 1, dc = found % 3 - 1;
        Slot moved[9];
        for (Slot& s : moved) EmptySlot(s);
        for (int s = 0; s < 9; ++s) {
            const int nr = s / 3 - dr, nc = s % 3 - dc;
            if (nr >= 0 && nr < 3 && nc >= 0 && nc < 3) moved[nr * 3 + nc] = m_window[s];
        }
        for (int s = 0; s < 9; ++s) m_window[s] = moved[s];
    }
    const MRMapRecord& c = m_window[4].rec;
    // The box comes from the file: its middle is worked out wide so no corner values overflow.
    const std::int64_t midX = (static_cast<std::int64_t>(c.west) + c.east) / 2;
    const std::int64_t midY = (static_cast<std::int64_t>(c.south) + c.north) / 2;
    // Bit 0 is set for the east half and bit 1 for the north half (row 0 is south), so 3 is the
    // north-east quadrant.
    m_quadrant = (x >= midX ? 1 : 0) | (y >= midY ? 2 : 0);
    // The three slots around the quadrant's corner; for quadrant 0 (south-west) these are 0, 1 and
    // 3. Slots outside the corner keep whatever the slide left in them.
    static const int kFill[4][3] = {{0, 1, 3}, {1, 2, 5}, {3, 6, 7}, {5, 7, 8}};
    // Taken by value because the loop rewrites window slots while it reads the centre's neighbour
    // ids.
    const MRMapRecord centre = c;
    for (int slot : kFill[m_quadrant]) {
        const int id = centre.neighbours[slot] == mrformat::kNoMap ? -1 : centre.neighbours[slot];
        Slot& s = m_window[slot];
        // A slot already holding that map is not read again.
        if (!SlotEmpty(s) && s.rec.neighbours[4] == id) continue;
        RawMapRecord raw;
        // GetMapRecord may answer from another slot of the window rather than from the file.
        if (id >= 0 && GetMapRecord(id, raw)) {
            s.raw = raw;
            s.rec.Unpack(raw.data());
        } else {
            EmptySlot(s);
        }
    }
    // True once the centre is found, even if some neighbours could not be read and were left
    // empty.
    return true;
}

bool CMRNetReader::GetWindowRecord(int slot, MRMapRecord& record) const {
    if (slot < 0 || slot > 8 || SlotEmpty(m_window[slot])) return false;
    record = m_window[slot].rec;
    return true;
}

int CMRNetReader::WindowMapId(int slot) const {
    if (slot < 0 || slot > 8 || SlotEmpty(m_window[slot])) return -1;
    // The map id the slot holds.
    return m_window[slot].rec.neighbours[4];
}
