#include "platform/files/NameBeside.h"

#include "platform/base/Text.h"

#include <cstdio>

namespace {

// The longest file name the device's file systems take, in bytes of UTF-8.
constexpr std::size_t kMaxNameBytes = 255;

} // namespace

std::u16string NameBesideCandidate(const std::u16string& name, int n,
                                   const std::function<bool(const std::u16string&)>& usableStem) {
    const std::size_t dot = name.rfind(u'.');
    const bool hasKind = dot != std::u16string::npos && dot > 0;
    const std::u16string stem = hasKind ? name.substr(0, dot) : name;
    const std::u16string kind = hasKind ? name.substr(dot) : std::u16string();
    char number[16];
    std::snprintf(number, sizeof number, "(%d)", n);
    const std::u16string tail = Utf8ToUtf16(number);
    std::u16string cut = stem;
    const auto fits = [&] {
        return Utf16ToUtf8(cut + tail + kind).size() <= kMaxNameBytes &&
               (!usableStem || usableStem(cut + tail));
    };
    while (!cut.empty() && !fits()) {
        std::size_t length = cut.size() - 1;
        // A pair of surrogates goes whole.
        if (length > 0 && cut[length] >= 0xDC00 && cut[length] <= 0xDFFF) --length;
        cut.resize(length);
    }
    if (cut.empty() && !fits()) return std::u16string();
    return cut + tail + kind;
}

std::u16string NameBeside(const std::u16string& name, const std::function<bool(const std::u16string&)>& taken,
                          const std::function<bool(const std::u16string&)>& usableStem) {
    for (int n = 2; n <= kNameBesideMaxNumber; ++n) {
        const std::u16string candidate = NameBesideCandidate(name, n, usableStem);
        if (!candidate.empty() && !taken(candidate)) return candidate;
    }
    return std::u16string();
}
