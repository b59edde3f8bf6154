#include "platform/files/HostName.h"

#include "platform/base/Text.h"

namespace {

constexpr char16_t kByteUnits = 0xDC00; // a byte b that is no UTF-8 stands as kByteUnits + b
constexpr char16_t kFirstByteUnit = 0xDC80;
constexpr char16_t kLastByteUnit = 0xDCFF;

bool Continues(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when none starts
// there (a stray continuation byte, a lead byte without its followers, an overlong form, a
// surrogate, a point past U+10FFFF).
std::size_t Sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t left = text.size() - i;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2 || !Continues(at(1))) return 0;
        cp = ((char32_t{c} & 0x1F) << 6) | (at(1) & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !Continues(at(1)) || !Continues(at(2))) return 0;
        // E0 needs A0..BF after it (no overlong form); ED 80..9F (no surrogate).
        if ((c == 0xE0 && at(1) < 0xA0) || (c == 0xED && at(1) > 0x9F)) return 0;
        cp = ((char32_t{c} & 0x0F) << 12) | (char32_t{at(1) & 0x3Fu} << 6) | (at(2) & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !Continues(at(1)) || !Continues(at(2)) || !Continues(at(3))) return 0;
        // F0 needs 90..BF after it (no overlong form); F4 80..8F (nothing past U+10FFFF).
        if ((c == 0xF0 && at(1) < 0x90) || (c == 0xF4 && at(1) > 0x8F)) return 0;
        cp = ((char32_t{c} & 0x07) << 18) | (char32_t{at(1) & 0x3Fu} << 12) | (char32_t{at(2) & 0x3Fu} << 6) |
             (at(3) & 0x3F);
        return 4;
    }
    return 0;
}

} // namespace

std::u16string NameFromHost(std::string_view bytes) {
    std::u16string name;
    name.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t length = Sequence(bytes, i, cp);
        if (length == 0) {
            name += static_cast<char16_t>(kByteUnits + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            name += static_cast<char16_t>(0xD800 + (cp >> 10));
            name += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            name += static_cast<char16_t>(cp);
        }
    }
    return name;
}

std::string NameToHost(std::u16string_view name) {
    // Runs of text go out as UTF-8; a unit that stands for a byte (a low surrogate of the bytes'
    // range that ends no pair) as that byte.
    std::string bytes;
    bytes.reserve(name.size() * 3);
    std::size_t run = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool pairEnd = i > 0 && name[i - 1] >= 0xD800 && name[i - 1] < 0xDC00;
        if (name[i] < kFirstByteUnit || name[i] > kLastByteUnit || pairEnd) continue;
        bytes += Utf16ToUtf8(name.substr(run, i - run));
        bytes += static_cast<char>(name[i] - kByteUnits);
        run = i + 1;
    }
    bytes += Utf16ToUtf8(name.substr(run));
    return bytes;
}
