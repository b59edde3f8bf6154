/*
 * Packs each record into its kSize bytes through a CMemWriter and unpacks it through a CMemReader
 * in the same field order, so Write and Read must list the fields alike. Name fields are fixed
 * width and zero padded; safe points also convert between stored point-file and in-memory network
 * coordinates.
 */
#include "base/Records.h"

#include "base/Coords.h"

namespace recordio {

void PutName(char* field, std::size_t fieldSize, const char* name) {
    std::memset(field, 0, fieldSize);
    // A name as long as the field or longer fills it with no terminating zero; a null name leaves
    // the field all zeros.
    if (name) std::strncpy(field, name, fieldSize);
}

} // namespace recordio

namespace {

// Reads a fixed name field into a zero-terminated buffer of fieldSize + 1 bytes.
void GetName(CMemReader& reader, char* name, std::int32_t fieldSize) {
    // Zeroing one byte more than is read keeps the name terminated when all fieldSize bytes are
    // characters, and leaves it empty when the read is refused.
    std::memset(name, 0, static_cast<std::size_t>(fieldSize) + 1);
    reader.ReadBytes(name, fieldSize);
}

void PutName(CMemWriter& writer, const char* name, std::int32_t fieldSize) {
    // fieldSize must not exceed this buffer; callers pass 20 and 16.
    char field[32];
    recordio::PutName(field, static_cast<std::size_t>(fieldSize), name);
    writer.WriteBytes(field, fieldSize);
}

} // namespace

int CPathLinkRef::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    w << mapId << count << firstIndex;
    return 1;
}

int CPathLinkRef::Read(CMemReader& r) {
    r >> mapId >> count >> firstIndex;
    return 1;
}

int CPathLinkItem::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    // 2 + 2 + 1 + 1 + 1 bytes, one zero pad byte, 4 bytes, then the 20-byte name make the 32; Read
    // takes the pad into a discarded byte.
    w << mapId << linkId << direction << kind << facility << std::uint8_t{0} << remaining;
    PutName(w, name, kNameSize);
    return 1;
}

int CPathLinkItem::Read(CMemReader& r) {
    std::uint8_t zero = 0;
    r >> mapId >> linkId >> direction >> kind >> facility >> zero >> remaining;
    GetName(r, name, kNameSize);
    return 1;
}

int CPathPoint::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    w << x << y;
    return 1;
}

int CPathPoint::Read(CMemReader& r) {
    r >> x >> y;
    return 1;
}

int CRouteLinkKey::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    w << linkId << direction << itemIndex << flag << guideCode;
    return 1;
}

int CRouteLinkKey::Read(CMemReader& r) {
    r >> linkId >> direction >> itemIndex >> flag >> guideCode;
    return 1;
}

int CPathGuideItem::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    w << value << code << itemIndex;
    return 1;
}

int CPathGuideItem::Read(CMemReader& r) {
    r >> value >> code >> itemIndex;
    return 1;
}

int CPosRecord::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    PutName(w, name, kNameSize);
    w << x << y << value1 << value2;
    return 1;
}

int CPosRecord::Read(const void* buffer) {
    CMemReader r(buffer, kSize);
    GetName(r, name, kNameSize);
    r >> x >> y >> value1 >> value2;
    return 1;
}

int CRecentDestRecord::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    PutName(w, name, kNameSize);
    // 20 name bytes and six 4-byte values give 44; unstored is not written.
    w << x << y << kind << values[0] << values[1] << values[2];
    return 1;
}

int CRecentDestRecord::Read(const void* buffer) {
    CMemReader r(buffer, kSize);
    GetName(r, name, kNameSize);
    r >> x >> y >> kind >> values[0] >> values[1] >> values[2];
    return 1;
}

bool CRecentDestRecord::IsSame(const CRecentDestRecord& other) const {
    // Bytes after the name's terminator take part in the comparison; values are not compared.
    return x == other.x && y == other.y && kind == other.kind &&
           std::memcmp(name, other.name, kNameSize) == 0;
}

int CSafePointRecord::Write(void* buffer) const {
    CMemWriter w(buffer, kSize);
    // form is not stored, so it must be set before Read to pick the layout the bytes were written
    // with.
    if (form == 1) {
        PutName(w, name, kShortNameSize);
        w << shortValue;
    } else {
        PutName(w, name, kNameSize);
    }
    // Rounded, so that loading and saving again never moves the point.
    std::int32_t px = 0, py = 0;
    // Stored x 100 loads as network x 45000450; rounding gives back 100 even if the product lands
    // just under it, where truncation would give 99.
    NetToPointFileCoordRounded(x, y, px, py);
    w << px << py << values[0] << values[1] << values[2] << values[3];
    return 1;
}

int CSafePointRecord::Read(const void* buffer) {
    CMemReader r(buffer, kSize);
    if (form == 1) {
        GetName(r, name, kShortNameSize);
        r >> shortValue;
    } else {
        GetName(r, name, kNameSize);
    }
    std::int32_t px = 0, py = 0;
    r >> px >> py >> values[0] >> values[1] >> values[2] >> values[3];
    PointFileToNetCoord(px, py, x, y);
    return 1;
}
