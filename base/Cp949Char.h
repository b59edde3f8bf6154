// Walking a code page 949 text character by character: a lead byte 0x81..0xFE and the byte after
// it are one character, any other byte is one (a lead byte that ends the text stands alone).
#pragma once

#include <cstddef>
#include <string_view>

// The number of bytes of the character that begins at byte `at` of the text (at < size).
inline std::size_t Cp949CharBytes(std::string_view text, std::size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    return b >= 0x81 && b <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

// The character at byte `at` as a 16-bit code: a double-byte character as its two bytes (the
// first one high), a single byte as that byte followed by 0.
inline unsigned Cp949CharCode(std::string_view text, std::size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (Cp949CharBytes(text, at) == 1) return static_cast<unsigned>(b) << 8;
    return static_cast<unsigned>(b) << 8 | static_cast<unsigned char>(text[at + 1]);
}
