// Code page 949 tables, written at build time from the C library's codec (MakeCp949Table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cp949 {

constexpr int kLeadFirst = 0x81, kLeadLast = 0xFE, kTrailFirst = 0x41, kTrailLast = 0xFE;
constexpr int kTrails = kTrailLast - kTrailFirst + 1;

// The UTF-16 unit of lead byte L and trail byte T at (L - kLeadFirst) * kTrails + T - kTrailFirst:
// 0 for a pair the code page does not have; U+FFFD for a pair that stands for nothing but is one
// two-byte sequence all the same.
extern const std::uint16_t kDecode[(kLeadLast - kLeadFirst + 1) * kTrails];
// Every character of the code page outside ASCII: its UTF-16 unit (ascending) and its two bytes
// (lead byte high).
extern const std::uint16_t kEncodeUnits[];
extern const std::uint16_t kEncodeBytes[];
extern const std::size_t kEncodeCount;

} // namespace cp949
