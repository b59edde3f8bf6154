/*
 * Converts text between UTF-8, UTF-16 and code page 949, and builds MultiByteToWideChar and
 * WideCharToMultiByte on those conversions with a per-thread last-error code. Malformed input
 * never stops a conversion: bad UTF-8 and unknown code page 949 bytes become U+FFFD, and UTF-16
 * units with no code page 949 form become '?'. Decoding looks up kDecode by lead and trail byte.
 * Encoding binary-searches kEncodeUnits and takes the bytes at the same position in kEncodeBytes.
 * The Windows-style entry points convert the whole input first, then either report its size or
 * copy it out.
 */
#include "platform/base/Text.h"

#include "platform/base/Cp949Table.h"

#include <algorithm>
#include <cstring>

namespace {

// thread_local, so each thread sees only the code it set itself.
thread_local DWORD g_lastError = 0;

// The byte count follows the range, e.g. U+AC00 (below 0x10000) gives three bytes, EA B0 80.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

DWORD GetLastError() {
    return g_lastError;
}
void SetLastError(DWORD code) {
    g_lastError = code;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each input byte yields at most one unit, because a four-byte sequence gives only two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Starting at U+FFFD means a byte that fits no pattern, such as a stray continuation byte
        // or 0xF8 and above, becomes a replacement.
        char32_t cp = 0xFFFD;
        std::size_t need = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            need = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            need = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            need = 3;
        }
        // Only the lead byte is consumed here; on a short or broken sequence the bytes after it
        // are read again as characters of their own.
        ++i;
        if (need > 0) {
            bool ok = i + need <= text.size();
            for (std::size_t k = 0; ok && k < need; ++k) {
                unsigned char t = static_cast<unsigned char>(text[i + k]);
                if ((t & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (t & 0x3F);
            }
            if (ok)
                i += need;
            else
                cp = 0xFFFD;
        } else if (c >= 0x80) {
            cp = 0xFFFD;
        }
        // e.g. U+1F600 minus 0x10000 is 0xF600, giving the pair D83D DE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else if (cp > 0x10FFFF) {
            out += u'\xFFFD';
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a high and low pair, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Code page 949 is ASCII in one byte and everything else in a lead byte 0x81-0xFE with a trail
// byte 0x41-0xFE. A byte that starts no sequence of the code page, a lead byte without its trail
// and a pair the code page does not have each give one U+FFFD for their lead byte, and reading
// goes on at the next byte.
std::u16string Cp949ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The i + 1 check means a lead byte in the last position never reads past the text.
        if (lead >= cp949::kLeadFirst && lead <= cp949::kLeadLast && i + 1 < text.size()) {
            const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
            if (trail >= cp949::kTrailFirst && trail <= cp949::kTrailLast) {
                // e.g. lead B0 and trail E6 give index (0xB0 - 0x81) * 190 + (0xE6 - 0x41) = 9095.
                const char16_t unit = cp949::kDecode[(lead - cp949::kLeadFirst) * cp949::kTrails +
                                                     (trail - cp949::kTrailFirst)];
                if (unit != 0) {
                    out += unit; // U+FFFD for the pairs that are one sequence standing for nothing
                    i += 2;
                    continue;
                }
            }
        }
        out += u'\xFFFD';
        ++i;
    }
    return out;
}

// A unit without a code page 949 form (a lone surrogate, and each half of a pair) gives '?'.
std::string Utf16ToCp949(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    const std::uint16_t* units = cp949::kEncodeUnits;
    const std::uint16_t* end = units + cp949::kEncodeCount;
    for (const char16_t c : text) {
        // Handled first because ASCII has no entries in kEncodeUnits.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Relies on kEncodeUnits being in ascending order.
        const std::uint16_t* at = std::lower_bound(units, end, static_cast<std::uint16_t>(c));
        if (at == end || *at != c) {
            out += '?';
            continue;
        }
        // The lead byte is the high 8 bits: 0xB0E6 gives B0, then E6.
        const std::uint16_t bytes = cp949::kEncodeBytes[at - units];
        out += static_cast<char>(bytes >> 8);
        out += static_cast<char>(bytes & 0xFF);
    }
    return out;
}

std::size_t WideLength(const char16_t* text) {
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLength, char16_t* dest,
                        int destLength) {
    if (!src || destLength < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With srcLength -1 the terminator is converted too and counted in the result: the 4 bytes of
    // two syllables plus the terminator give 3 units.
    std::size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLength);
    std::string_view view(src, n);
    // Any code page other than CP_UTF8, CP_ACP among them, is read as code page 949.
    std::u16string wide = codePage == CP_UTF8 ? Utf8ToUtf16(view) : Cp949ToUtf16(view);
    // A destLength of 0 only asks for the size; dest is not touched.
    if (destLength == 0) return static_cast<int>(wide.size());
    // When the buffer is too small, nothing is written.
    if (!dest || wide.size() > static_cast<std::size_t>(destLength)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(dest, wide.data(), wide.size() * sizeof(char16_t));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const char16_t* src, int srcLength, char* dest, int destLength,
                        const char*, BOOL* usedDefault) {
    if (!src || destLength < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = srcLength < 0 ? WideLength(src) + 1 : static_cast<std::size_t>(srcLength);
    std::u16string_view view(src, n);
    std::string narrow = codePage == CP_UTF8 ? Utf16ToUtf8(view) : Utf16ToCp949(view);
    // *usedDefault is set to FALSE whatever the conversion produced.
    if (usedDefault) *usedDefault = FALSE;
    if (destLength == 0) return static_cast<int>(narrow.size());
    if (!dest || narrow.size() > static_cast<std::size_t>(destLength)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(dest, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}

// Only these two identifiers pass; the flags argument is not consulted.
BOOL IsValidLocale(LCID locale, DWORD) {
    // The device is Korean: Korean (1042) and US English (1033) are installed.
    return locale == 1042 || locale == 1033 ? TRUE : FALSE;
}
