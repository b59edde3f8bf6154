/*
 * Records the driving trail as map points in a ring of kSegments segments of kPointsPerSegment
 * points each, with a bounding box per segment that Draw uses. The last accepted network point
 * lives in file-scope variables that every recorder shares, and AddPoint measures its distance
 * against it. Save writes the boxes, the x and y arrays, then the segment, reserved and count
 * words, each as a little-endian 32-bit value. Load accepts only a file of exactly kFileSize;
 * anything else is set aside as damaged, and the recorder may become read-only.
 */
#include "position/LocusRecorder.h"

#include "position/Geometry.h"

#include "config/DamagedFile.h"
#include "platform/base/CString.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Shared by all instances and untouched by Clear.
std::int32_t g_lastX = 0;
std::int32_t g_lastY = 0;

void Put32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::int32_t Get32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

} // namespace

CLocusRecorder::CLocusRecorder() {
    // Clear leaves the point arrays alone; only the constructor zeroes them.
    std::memset(m_x, 0, sizeof m_x);
    std::memset(m_y, 0, sizeof m_y);
    Clear();
}

void CLocusRecorder::Clear() {
    std::memset(m_boxes, 0, sizeof m_boxes);
    m_segment = 0;
    m_reserved = 0;
    m_count = 0;
}

void CLocusRecorder::LastPoint(std::int32_t& x, std::int32_t& y) {
    x = g_lastX;
    y = g_lastY;
}

void CLocusRecorder::SetLastPoint(std::int32_t x, std::int32_t y) {
    g_lastX = x;
    g_lastY = y;
}

bool CLocusRecorder::AddPoint(std::int32_t x, std::int32_t y) {
    const double dx = std::fabs(static_cast<double>(x) - g_lastX) * 0.27654;
    const double dy = std::fabs(static_cast<double>(y) - g_lastY) * 0.30879;
    // A point less than 10 from the last accepted one is dropped without moving the last point, so
    // slow progress builds up until it crosses 10.
    if (geo::TruncInt32(std::sqrt(dx * dx + dy * dy)) < 10) return false;
    std::int32_t mx, my;
    if (!NetToMapChecked(x, y, mx, my)) return false; // outside the network: nothing changes
    g_lastX = x;
    g_lastY = y;
    // When a segment is full, recording moves to the next one, and wrapping to 0 overwrites the
    // oldest; because m_count is 0, that segment's box restarts below.
    if (m_count >= kPointsPerSegment) {
        m_count = 0;
        m_segment = (m_segment + 1) % kSegments;
    }
    std::int32_t* box = m_boxes[m_segment];
    if (m_count > 0) {
        box[0] = std::min(box[0], mx);
        box[1] = std::max(box[1], mx);
        box[2] = std::min(box[2], my);
        box[3] = std::max(box[3], my);
    } else {
        box[0] = box[1] = mx;
        box[2] = box[3] = my;
    }
    m_x[m_segment * kPointsPerSegment + m_count] = mx;
    m_y[m_segment * kPointsPerSegment + m_count] = my;
    ++m_count;
    return true;
}

bool CLocusRecorder::HasPoints() const {
    // Tests only the x bounds of the first box, which the first recorded point sets.
    return m_boxes[0][0] != 0 || m_boxes[0][1] != 0;
}

bool CLocusRecorder::Save(const char16_t* path) const {
    // A read-only recorder guards a damaged file that could not be set aside, so Save never
    // overwrites it.
    if (!path || m_readOnly) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kFileSize);
    // This order must match the one Read expects.
    for (const auto& box : m_boxes)
        for (std::int32_t v : box) Put32(bytes, v);
    for (std::int32_t v : m_x) Put32(bytes, v);
    for (std::int32_t v : m_y) Put32(bytes, v);
    Put32(bytes, m_segment);
    Put32(bytes, m_reserved);
    Put32(bytes, m_count);
    return WriteDeviceFile(path, bytes.data(), bytes.size()) != FALSE;
}

bool CLocusRecorder::Load(const char16_t* path) {
    Clear();
    m_damaged = false;
    m_readOnly = false;
    m_keptCopy.Empty();
    if (!path) return false;
    if (Read(path)) return true;
    // Whatever stands at the name and is no trail (cut short, damaged, unreadable) stays the
    // user's: it is kept aside under a name of its own and the trail starts afresh. Where it
    // cannot be moved, nothing may replace it. A missing file or a folder is no trail to keep.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    m_damaged = true;
    m_keptCopy = KeepDamagedFile(CString(path));
    m_readOnly = m_keptCopy.IsEmpty();
    return false;
}

bool CLocusRecorder::Read(const char16_t* path) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(h, &high);
    std::vector<std::uint8_t> bytes;
    // The whole file must be exactly kFileSize bytes, with a zero high size word.
    bool ok = high == 0 && size == static_cast<DWORD>(kFileSize);
    if (ok) {
        bytes.resize(kFileSize);
        DWORD read = 0;
        ok = ReadFile(h, bytes.data(), kFileSize, &read, nullptr) && read == static_cast<DWORD>(kFileSize);
    }
    CloseHandle(h);
    if (!ok) return false;
    const std::int32_t segment = Get32(bytes.data() + 24480);
    const std::int32_t count = Get32(bytes.data() + 24488);
    // Segment and count are checked before any member is written, so a bad file leaves the cleared
    // state from Load.
    if (segment < 0 || segment >= kSegments || count < 0 || count > kPointsPerSegment) return false;
    const std::uint8_t* p = bytes.data();
    for (auto& box : m_boxes)
        for (std::int32_t& v : box) {
            v = Get32(p);
            p += 4;
        }
    for (std::int32_t& v : m_x) {
        v = Get32(p);
        p += 4;
    }
    for (std::int32_t& v : m_y) {
        v = Get32(p);
        p += 4;
    }
    m_segment = segment;
    // The reserved word is always reset to 0, whatever the file holds.
    m_reserved = 0;
    m_count = count;
    return true;
}
