/*
 * Packs and unpacks the 208-byte route header and the 240-byte route information record field by
 * field through CMemWriter and CMemReader. It also loads route information files into a
 * process-wide CRouteFileInfo. Each read clears the object, then checks the remaining size and the
 * version or tag before reading further. CRouteFileInfo reads the record and then the route path
 * from one file, and moves the record's points into its own arrays.
 */
#include "route/RouteFile.h"

#include "base/TextTruncate.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"

#include <cstring>
#include <memory>

// ---- RouteHeader ----

void RouteHeader::Clear() {
    version = 0;
    kind = 0;
    reserved = 0;
    start = RoutePoint();
    goal = RoutePoint();
    std::memset(startName, 0, sizeof startName);
    std::memset(goalName, 0, sizeof goalName);
    ClearWaypoints();
}

void RouteHeader::ClearWaypoints() {
    for (RoutePoint& p : waypoints) p = RoutePoint();
    std::memset(waypointNames, 0, sizeof waypointNames);
}

int RouteHeader::Write(void* buffer) {
    version = kVersion;
    CMemWriter w(buffer, kSize);
    w << version << kind << reserved << start.x << start.y << goal.x << goal.y;
    for (const RoutePoint& p : waypoints) w << p.x << p.y;
    w.WriteBytes(startName, kNameSize);
    w.WriteBytes(goalName, kNameSize);
    for (const char* name : waypointNames) w.WriteBytes(name, kNameSize);
    return 1;
}

bool RouteHeader::Read(CMemReader& r) {
    Clear();
    // The size check comes before any field is read, so a short buffer gives a fully cleared
    // header.
    if (r.Remaining() < kSize) return false;
    r >> version;
    if (version != kVersion) return false;
    r >> kind >> reserved >> start.x >> start.y >> goal.x >> goal.y;
    for (RoutePoint& p : waypoints) r >> p.x >> p.y;
    r.ReadBytes(startName, kNameSize);
    r.ReadBytes(goalName, kNameSize);
    for (char* name : waypointNames) r.ReadBytes(name, kNameSize);
    return true;
}

bool RouteHeader::ReadBuffer(const void* buffer, std::int32_t size) {
    if (!buffer || size < kSize) {
        Clear();
        return false;
    }
    CMemReader r(buffer, size);
    return Read(r);
}

bool RouteHeader::Save(CBinFile& file) {
    std::uint8_t bytes[kSize] = {};
    Write(bytes);
    return file.Write(bytes, kSize) == kSize;
}

bool RouteHeader::Load(CBinFile& file) {
    std::uint8_t bytes[kSize] = {};
    if (file.Read(bytes, kSize) != kSize) return false;
    return ReadBuffer(bytes, kSize);
}

std::string RouteHeader::NameBytes(const char* field) {
    // strnlen stops at 20 bytes, so a name filling its field without a terminator is still read
    // within the field.
    return std::string(field, strnlen(field, kNameSize));
}

void RouteHeader::SetName(char* field, const std::string& text, std::size_t maxBytes) {
    std::memset(field, 0, kNameSize);
    // Zeroing first keeps the bytes after a shorter name at zero; a maxBytes above 20 is capped at
    // the field size.
    const std::string cut = CutCp949(text, std::min<std::size_t>(maxBytes, kNameSize));
    std::memcpy(field, cut.data(), cut.size());
}

// ---- replacing a file ----

bool ReplaceFileContents(const CString& path, const std::vector<std::uint8_t>& bytes) {
    // Sizes above 0x7fffffff give false before WriteDeviceFile is called.
    if (bytes.size() > 0x7fffffffu) return false;
    return WriteDeviceFile(path, bytes.data(), bytes.size()) != FALSE;
}

// ---- RouteFileRecord ----

void RouteFileRecord::Clear() {
    // The cleared values differ from the member initialisers: value1 and value2 become -1, not 0.
    tag = byte1 = byte2 = 0;
    for (NamedPoint& p : points) p = NamedPoint();
    for (NamedPoint& p : waypoints) p = NamedPoint();
    word1 = word2 = 0xFFFF;
    byte3 = 255;
    value1 = value2 = -1;
}

int RouteFileRecord::Write(void* buffer) {
    tag = kTag;
    CMemWriter w(buffer, kSize);
    w << tag << byte1 << byte2;
    for (const NamedPoint& p : points) {
        w << p.x << p.y;
        w.WriteBytes(p.name, kNameSize);
    }
    for (const NamedPoint& p : waypoints) {
        w << p.x << p.y;
        w.WriteBytes(p.name, kNameSize);
    }
    w << word1 << word2 << byte3 << value1 << value2;
    return 1;
}

int RouteFileRecord::Read(CMemReader& r) {
    Clear();
    // As in RouteHeader::Read, the size and then the tag 0xEE are checked, and either failure
    // returns 0.
    if (r.Remaining() < kSize) return 0;
    r >> tag;
    if (tag != kTag) return 0;
    r >> byte1 >> byte2;
    for (NamedPoint& p : points) {
        r >> p.x >> p.y;
        r.ReadBytes(p.name, kNameSize);
    }
    for (NamedPoint& p : waypoints) {
        r >> p.x >> p.y;
        r.ReadBytes(p.name, kNameSize);
    }
    r >> word1 >> word2 >> byte3 >> value1 >> value2;
    return 1;
}

int RouteFileRecord::ReadBuffer(const void* buffer) {
    // buffer is taken to hold kSize bytes, since there is no size to check it against.
    if (!buffer) return 0;
    CMemReader r(buffer, kSize);
    return Read(r);
}

int RouteFileRecord::Load(CBinFile& file) {
    std::uint8_t bytes[kSize] = {};
    if (file.Read(bytes, kSize) != kSize) return 0;
    return ReadBuffer(bytes);
}

int RouteFileRecord::Save(CBinFile& file) {
    std::uint8_t bytes[kSize] = {};
    Write(bytes);
    return file.Write(bytes, kSize) == kSize ? 1 : 0;
}

// ---- CRouteFileInfo ----

namespace {
// The instance is created on the first Instance call and released by Destroy; calling Instance
// after Destroy creates a new one.
std::unique_ptr<CRouteFileInfo>& InfoInstance() {
    static std::unique_ptr<CRouteFileInfo> instance;
    return instance;
}

CString NameText(const char* field) {
    return CString(Cp949ToUtf16(RouteHeader::NameBytes(field)));
}
} // namespace

CRouteFileInfo* CRouteFileInfo::Instance() {
    auto& instance = InfoInstance();
    if (!instance) instance.reset(new CRouteFileInfo());
    return instance.get();
}

void CRouteFileInfo::Destroy() {
    InfoInstance().reset();
}

bool CRouteFileInfo::LoadFile(const CString& fileName) {
    CBinFile file;
    // A nonzero Open result counts as failure. The file is closed whether Read succeeds or not.
    if (file.Open(fileName, CBinFile::kModeRead) != 0) return false;
    const bool ok = Read(file);
    file.Close();
    return ok;
}

bool CRouteFileInfo::Read(CBinFile& file) {
    // Points are reset before either read, so a failed record or path load leaves them at -1. Each
    // coordinate is then moved out of the record, which is set to -1, while its name stays in the
    // record and is also converted to UTF-16.
    for (RoutePoint& p : points) p = RoutePoint();
    for (RoutePoint& p : waypoints) p = RoutePoint();
    if (record.Load(file) < 1) return false;
    if (path.Load(file) <= 0) return false;
    for (int i = 0; i < 3; ++i) {
        points[i] = RoutePoint{record.points[i].x, record.points[i].y};
        record.points[i].x = record.points[i].y = -1;
        pointNames[i] = NameText(record.points[i].name);
    }
    for (int i = 0; i < 5; ++i) {
        waypoints[i] = RoutePoint{record.waypoints[i].x, record.waypoints[i].y};
        record.waypoints[i].x = record.waypoints[i].y = -1;
        waypointNames[i] = NameText(record.waypoints[i].name);
    }
    return true;
}

// A buffer starting with a valid version-15 header has its 208 bytes skipped. Anything else,
// including a buffer too short for a header, is read from its first byte as a bare route stream.
// Example: 1000 bytes with a header pass 792 bytes to the path.
bool ReadSavedRoutePath(const std::uint8_t* bytes, std::size_t size, CRoutePath& path) {
    if (!bytes || size > 0x7FFFFFFF) return false;
    std::size_t at = 0;
    RouteHeader header;
    if (size >= RouteHeader::kSize && header.ReadBuffer(bytes)) at = RouteHeader::kSize;
    return path.ReadBuffer(bytes + at, static_cast<std::int32_t>(size - at)) && path.IsValid();
}
