/*
 * Implements the shared helpers: TruncateWithDots rewrites the caller's buffer in place, CutCp949
 * returns a new prefix, and StraightLineMetres only computes.
 */
#include "base/TextTruncate.h"

#include "base/Coords.h"
#include "base/Cp949Char.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsVisibleAscii(unsigned char byte) {
    return static_cast<signed char>(byte) >= 33;
}

bool StartsHangulSyllable(const unsigned char* bytes) {
    return bytes[0] >= 0xB0 && bytes[0] <= 0xC8 && bytes[1] >= 0xA0;
}

} // namespace

bool TruncateWithDots(char* text, std::size_t bufferSize, int n) {
    if (!text || n < 3 || n >= 2048 || bufferSize <= static_cast<std::size_t>(n)) return false;
    if (strnlen(text, bufferSize) <= static_cast<std::size_t>(n)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Two dots replace bytes n-2 and n-1 when byte n-2 is visible ASCII (bytes from 128 up are
    // negative as signed char) or starts a Hangul pair; otherwise three dots start at n-3. With n
    // = 10, "abcdefghijkl" becomes "abcdefgh..".
    if (IsVisibleAscii(bytes[n - 2]) || StartsHangulSyllable(bytes + n - 2)) {
        text[n - 2] = '.';
        text[n - 1] = '.';
    } else {
        text[n - 3] = '.';
        text[n - 2] = '.';
        text[n - 1] = '.';
    }
    // Clearing from n also terminates the text at n.
    std::memset(text + n, 0, bufferSize - static_cast<std::size_t>(n));
    return true;
}

std::string CutCp949(std::string_view text, std::size_t maxBytes) {
    std::size_t keep = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t width = Cp949CharBytes(text, i);
        // Stopping at the first character that would pass maxBytes keeps the cut on a character
        // boundary.
        if (i + width > maxBytes) break;
        i += width;
        keep = i;
    }
    return std::string(text.substr(0, keep));
}

double StraightLineMetres(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The difference is taken as long long, so extreme coordinates cannot overflow 32 bits.
    const float dx = static_cast<float>(std::llabs(static_cast<long long>(x1) - x2)) *
                     static_cast<float>(coords::kMetresPerNetX);
    const float dy = static_cast<float>(std::llabs(static_cast<long long>(y1) - y2)) *
                     static_cast<float>(coords::kMetresPerNetY);
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}
