/*
 * Decides whether a MapData folder holds a usable data set, and reads and writes the fixed-size
 * version records it depends on. CMapDataHeader::Open reads the map count and header block of
 * MRManage.bin, then Validate checks the magic, loads mapdatainfo.bin through CDataInfo, turns its
 * kind into flags, and tests the tails of MRCross.bin and aVelko.db against the record's two
 * checksums. Each record is written and read field by field in one fixed order through CMemWriter
 * and CMemReader. Text fields are fixed CP949 byte arrays, converted to and from wide text only in
 * the getters and setters.
 */
#include "route/MapDataHeader.h"

#include "base/BinFile.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Adds the block as little-endian 16-bit words in a 32-bit sum, then folds and complements it.
// Example: bytes 01 02 03 give the word 0x0201 plus the odd byte 0x03, so the sum is 0x0204 and
// the result is 0xFDFB. An empty block gives 0xFFFF.
std::uint16_t DataChecksum(const void* block, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(block);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] | (p[i + 1] << 8));
    if (n % 2) sum += p[n - 1];
    // Two folds are needed because the first can carry again: 0x1FFFF folds to 0x10000, the second
    // fold gives 0x10001, and the complement of its low half 0x0001 is 0xFFFE.
    std::uint32_t s = (sum & 0xFFFF) + (sum >> 16);
    s += s >> 16;
    return static_cast<std::uint16_t>(~s & 0xFFFF);
}

namespace {

// A zero-terminated CP949 text inside a fixed field, as wide text.
CString FieldText(const char* field, std::size_t size) {
    // Stops at the first zero byte or at the field's end, so a field filled to its last byte with
    // no terminator is still read only within its bounds.
    std::size_t n = 0;
    while (n < size && field[n]) ++n;
    return CString(Cp949ToUtf16(std::string_view(field, n)));
}

// Stores a wide text as CP949 in a field; refused when it is not shorter than the field.
bool SetField(char* field, std::size_t size, const char16_t* text) {
    // A null text counts as empty. The length test comes before the memset, so a refused text
    // leaves the field untouched. At least one zero byte must remain: a 10-byte field takes at
    // most 9 bytes.
    std::string bytes = Utf16ToCp949(text ? std::u16string_view(text) : std::u16string_view());
    if (bytes.size() >= size) return false;
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), bytes.size());
    return true;
}

// Fails on a null path, an open failure, a negative size or a size above limit, in which case
// nothing is allocated. A zero-length file succeeds with an empty vector and no read.
bool ReadWhole(const char16_t* path, std::vector<std::uint8_t>& bytes, std::int64_t limit) {
    CBinFile file;
    if (!path || file.Open(path, CBinFile::kModeRead) != 0) return false;
    long size = file.GetSize();
    if (size < 0 || size > limit) return false;
    bytes.assign(static_cast<std::size_t>(size), 0);
    return size == 0 || file.ReadAt(bytes.data(), static_cast<int>(size), 0) == size;
}

} // namespace

CString FormatDataDate(std::uint32_t date) {
    CString text;
    // Splits YYYYMMDD by division: 20050315 / 10000 = 2005, (20050315 / 100) % 100 = 3, 20050315 %
    // 100 = 15.
    text.Format(u"%d.%02d.%02d", static_cast<int>(date / 10000), static_cast<int>((date / 100) % 100),
                static_cast<int>(date % 100));
    return text;
}

// ---------------------------------------------------------------------------------------------
// ProgramInfoRecord

void ProgramInfoRecord::Clear() {
    std::memset(m_text1, 0, sizeof m_text1);
    std::memset(m_text2, 0, sizeof m_text2);
    std::memset(m_text3, 0, sizeof m_text3);
    std::memset(m_text4, 0, sizeof m_text4);
    m_date = m_value1 = m_value2 = 0;
    m_value3 = 0;
}

// The field order here must match Read exactly. Only the result of the final WriteWord is
// returned.
int ProgramInfoRecord::Write(CMemWriter& w) const {
    w.WriteBytes(m_text1, sizeof m_text1);
    w.WriteBytes(m_text2, sizeof m_text2);
    w.WriteDword(m_date);
    w.WriteBytes(m_text3, sizeof m_text3);
    w.WriteBytes(m_text4, sizeof m_text4);
    w.WriteDword(m_value1);
    w.WriteDword(m_value2);
    return w.WriteWord(m_value3);
}

bool ProgramInfoRecord::Read(CMemReader& r) {
    if (!r.IsValid()) return false;
    // Parses into a temporary so that a short or failing reader leaves *this unchanged; the &&
    // chain stops at the first failed read.
    ProgramInfoRecord t;
    bool ok = r.ReadBytes(t.m_text1, sizeof t.m_text1) && r.ReadBytes(t.m_text2, sizeof t.m_text2) &&
              r.ReadDword(t.m_date) && r.ReadBytes(t.m_text3, sizeof t.m_text3) &&
              r.ReadBytes(t.m_text4, sizeof t.m_text4) && r.ReadDword(t.m_value1) &&
              r.ReadDword(t.m_value2) && r.ReadWord(t.m_value3);
    if (!ok) return false;
    *this = t;
    return true;
}

bool ProgramInfoRecord::LoadFile(const char16_t* path) {
    std::vector<std::uint8_t> bytes;
    // The limit rejects larger files before anything is allocated, and the size test rejects
    // shorter ones, so only files of exactly 156 bytes pass. The first two bytes are the
    // little-endian checksum of the remaining 154.
    if (!ReadWhole(path, bytes, 2 + kSize) || bytes.size() != 2 + static_cast<std::size_t>(kSize))
        return false;
    if (static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)) != DataChecksum(bytes.data() + 2, kSize))
        return false;
    CMemReader r(bytes.data() + 2, kSize);
    return Read(r);
}

CString ProgramInfoRecord::GetText1() const {
    return FieldText(m_text1, sizeof m_text1);
}
CString ProgramInfoRecord::GetText2() const {
    return FieldText(m_text2, sizeof m_text2);
}
CString ProgramInfoRecord::GetText3() const {
    return FieldText(m_text3, sizeof m_text3);
}
CString ProgramInfoRecord::GetText4() const {
    return FieldText(m_text4, sizeof m_text4);
}
CString ProgramInfoRecord::GetDateText() const {
    return FormatDataDate(m_date);
}
bool ProgramInfoRecord::SetText1(const char16_t* t) {
    return SetField(m_text1, sizeof m_text1, t);
}
bool ProgramInfoRecord::SetText2(const char16_t* t) {
    return SetField(m_text2, sizeof m_text2, t);
}
bool ProgramInfoRecord::SetText3(const char16_t* t) {
    return SetField(m_text3, sizeof m_text3, t);
}
bool ProgramInfoRecord::SetText4(const char16_t* t) {
    return SetField(m_text4, sizeof m_text4, t);
}

// ---------------------------------------------------------------------------------------------
// MapDataInfoRecord

void MapDataInfoRecord::Clear() {
    std::memset(m_code, 0, sizeof m_code);
    std::memset(m_text1, 0, sizeof m_text1);
    std::memset(m_text2, 0, sizeof m_text2);
    m_displayDate = m_searchDate = m_routeDate = 0;
    m_kind = 0;
    m_checksumA = m_checksumB = 0;
}

int MapDataInfoRecord::Write(CMemWriter& w) const {
    w.WriteBytes(m_code, sizeof m_code);
    w.WriteDword(m_displayDate);
    w.WriteDword(m_searchDate);
    w.WriteDword(m_routeDate);
    w.WriteByte(static_cast<std::uint8_t>(m_kind));
    w.WriteBytes(m_text1, sizeof m_text1);
    w.WriteBytes(m_text2, sizeof m_text2);
    w.WriteWord(m_checksumA);
    return w.WriteWord(m_checksumB);
}

bool MapDataInfoRecord::Read(CMemReader& r) {
    if (!r.IsValid()) return false;
    MapDataInfoRecord t;
    std::uint8_t kind = 0;
    bool ok = r.ReadBytes(t.m_code, sizeof t.m_code) && r.ReadDword(t.m_displayDate) &&
              r.ReadDword(t.m_searchDate) && r.ReadDword(t.m_routeDate) && r.ReadByte(kind) &&
              r.ReadBytes(t.m_text1, sizeof t.m_text1) && r.ReadBytes(t.m_text2, sizeof t.m_text2) &&
              r.ReadWord(t.m_checksumA) && r.ReadWord(t.m_checksumB);
    if (!ok) return false;
    // The kind is read as a raw byte and reinterpreted as signed: 0xFF becomes -1, which
    // CheckMapDataInfo's switch sends to flags 0.
    t.m_kind = static_cast<std::int8_t>(kind);
    *this = t;
    return true;
}

bool MapDataInfoRecord::IsEqual(const MapDataInfoRecord& o) const {
    // Text fields are compared over their whole size, so two records whose texts differ only in
    // bytes after the terminator count as different.
    return std::memcmp(m_code, o.m_code, sizeof m_code) == 0 && m_displayDate == o.m_displayDate &&
           m_searchDate == o.m_searchDate && m_routeDate == o.m_routeDate && m_kind == o.m_kind &&
           std::memcmp(m_text1, o.m_text1, sizeof m_text1) == 0 &&
           std::memcmp(m_text2, o.m_text2, sizeof m_text2) == 0 && m_checksumA == o.m_checksumA &&
           m_checksumB == o.m_checksumB;
}

CString MapDataInfoRecord::GetDataCode() const {
    return FieldText(m_code, sizeof m_code);
}
CString MapDataInfoRecord::GetText1() const {
    return FieldText(m_text1, sizeof m_text1);
}
CString MapDataInfoRecord::GetText2() const {
    return FieldText(m_text2, sizeof m_text2);
}
bool MapDataInfoRecord::SetText1(const char16_t* t) {
    return SetField(m_text1, sizeof m_text1, t);
}
bool MapDataInfoRecord::SetText2(const char16_t* t) {
    return SetField(m_text2, sizeof m_text2, t);
}

bool MapDataInfoRecord::SetDataCode(const char16_t* code) {
    // Only the converted text is read: a code shorter than 8 characters is refused rather
    // than read past its end.
    std::string bytes = Utf16ToCp949(code ? std::u16string_view(code) : std::u16string_view());
    // No terminator is stored. GetDataCode stays in bounds only because FieldText stops at the
    // field size: "ABCD1234" passes, while a nine-character code is refused.
    if (bytes.size() != sizeof m_code) return false;
    std::memcpy(m_code, bytes.data(), sizeof m_code);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDataInfo

void CDataInfo::Reset() {
    // With verify set, LoadRecord checks the stored checksum before it parses.
    m_verify = 1;
    m_program.Clear();
    m_map.Clear();
}

// When verifying, reads the two checksum bytes and the body from the file's start and compares
// them. Then, in either mode, it reopens the file and reads the body at offset 2 for parsing.
// Unlike ProgramInfoRecord::LoadFile, bytes after the body are allowed. With verify off, the
// checksum is never read.
template <class Record> bool CDataInfo::LoadRecord(const char16_t* path, Record& record) {
    if (!path || !*path) return false;
    const int size = record.GetSize();
    std::vector<std::uint8_t> body(static_cast<std::size_t>(size));
    if (m_verify) {
        CBinFile file;
        if (file.Open(path, CBinFile::kModeRead) != 0) return false;
        std::uint16_t stored = 0;
        std::uint8_t sum[2];
        if (file.Read(sum, 2) != 2) return false;
        stored = static_cast<std::uint16_t>(sum[0] | (sum[1] << 8));
        if (file.Read(body.data(), size) != size) return false;
        if (DataChecksum(body.data(), body.size()) != stored) return false;
    }
    CBinFile file;
    if (file.Open(path, CBinFile::kModeRead) != 0) return false;
    if (file.ReadAt(body.data(), size, 2) != size) return false;
    CMemReader reader(body.data(), size);
    return record.Read(reader);
}

bool CDataInfo::LoadAppInfo(const char16_t* path) {
    return LoadRecord(path, m_program);
}
bool CDataInfo::LoadMapInfo(const char16_t* path) {
    return LoadRecord(path, m_map);
}

bool CDataInfo::CheckFileTail(const char16_t* path, std::uint16_t expected) const {
    CBinFile file;
    if (!path || file.Open(path, CBinFile::kModeRead) != 0) return false;
    const long size = file.GetSize();
    if (size < 0) return false;
    // Takes at most the last 100 bytes: a 250-byte file is checked over bytes 150..249, and an
    // empty file yields the checksum of nothing, 0xFFFF.
    const long n = std::min<long>(size, 100);
    std::uint8_t tail[100];
    if (n > 0 && file.ReadAt(tail, static_cast<int>(n), size - n) != n) return false;
    return DataChecksum(tail, static_cast<std::size_t>(n)) == expected;
}

bool CDataInfo::CheckFileTailA(const char16_t* path) const {
    return CheckFileTail(path, m_map.GetChecksumA());
}
bool CDataInfo::CheckFileTailB(const char16_t* path) const {
    return CheckFileTail(path, m_map.GetChecksumB());
}

bool CDataInfo::GetDateText1(CString* out) const {
    if (!out) return false;
    *out = FormatDataDate(m_map.GetDisplayDate());
    return true;
}
bool CDataInfo::GetDateText2(CString* out) const {
    if (!out) return false;
    *out = FormatDataDate(m_map.GetSearchDate());
    return true;
}
bool CDataInfo::GetDateText3(CString* out) const {
    if (!out) return false;
    *out = FormatDataDate(m_map.GetRouteDate());
    return true;
}

// ---------------------------------------------------------------------------------------------
// CMapDataHeader

CMapDataHeader::CMapDataHeader() {
    std::memset(m_header, 0, sizeof m_header);
}

int CMapDataHeader::Open(const char16_t* folder) {
    m_folder = folder ? folder : u"";
    // Cleared first so that any failed read below leaves Validate returning 0.
    m_headerRead = false;
    CBinFile file;
    CString path = m_folder + u"\\MRData\\MRManage.bin";
    if (file.Open(path, CBinFile::kModeRead) != 0) return 0;
    std::uint8_t count[2];
    // Layout: a 2-byte little-endian map count, then the 486-byte header block. The count is
    // stored only after both reads succeed.
    if (file.Read(count, 2) != 2 || file.Read(m_header, kHeaderBlockSize) != kHeaderBlockSize) return 0;
    m_mapCount = static_cast<std::uint16_t>(count[0] | (count[1] << 8));
    m_headerRead = true;
    file.Close();
    return Validate();
}

bool CMapDataHeader::CheckMapDataInfo() {
    CString path = m_folder + u"\\mapdatainfo.bin";
    if (!m_info.LoadMapInfo(path)) return false;
    // Kind 1 gives flags 128, 2 gives 256 and 3 gives 512. Any other value, negative ones
    // included, gives 0.
    switch (m_info.GetDataKind()) {
    case 1:
        m_kindFlags = 128;
        break;
    case 2:
        m_kindFlags = 256;
        break;
    case 3:
        m_kindFlags = 512;
        break;
    default:
        m_kindFlags = 0;
        break;
    }
    return true;
}

bool CMapDataHeader::CheckCrossFile() const {
    return m_info.CheckFileTailB(m_folder + u"\\MRData\\MRCross.bin");
}

bool CMapDataHeader::CheckSearchFile() const {
    return m_info.CheckFileTailA(m_folder + u"\\SearchDB\\aVelko.db");
}

int CMapDataHeader::Validate() {
    // Compares five bytes, "MRDA" followed by a zero byte. The checks below must stay in this
    // order, because CheckCrossFile and CheckSearchFile use the checksums that CheckMapDataInfo
    // has just loaded into m_info.
    if (!m_headerRead || std::memcmp(m_header, "MRDA\0", 5) != 0) return 0;
    if (!CheckMapDataInfo()) return -3;
    if (!CheckCrossFile()) return -5;
    if (!CheckSearchFile()) return -6;
    return 1;
}
