#include "platform/files/NameBeside.h"

#include "platform/files/HostName.h"

#include <cstdio>
#include <string>

namespace {

// The longest file name the device's file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// Where a name's kind starts: at its last dot, unless that is its first character (a name such as
// ".built-files" has none); the name's length when it has none.
std::size_t KindStart(const std::u16string& name) {
    const std::size_t dot = name.rfind(u'.');
    return dot != std::u16string::npos && dot > 0 ? dot : name.size();
}

} // namespace

std::u16string NameBesideCandidate(const std::u16string& name, int n,
                                   const std::function<bool(const std::u16string&)>& usableStem) {
    const std::size_t dot = KindStart(name);
    const std::u16string stem = name.substr(0, dot);
    const std::u16string kind = name.substr(dot);
    char number[16];
    std::snprintf(number, sizeof number, "(%d)", n);
    const std::u16string tail(number, number + std::char_traits<char>::length(number));
    // How much of the stem stays.
    std::size_t keep = stem.size();
    // The name's length as the disk holds it (a byte of another encoding is one byte there).
    const auto fits = [&] {
        const std::u16string cut = stem.substr(0, keep) + tail;
        return NameToHost(cut + kind).size() <= kMaxNameBytes && (!usableStem || usableStem(cut));
    };
    while (keep > 0 && !fits()) {
        --keep;
        // A pair of surrogates goes whole; a lone unit (a byte of another encoding) goes alone.
        const bool low = stem[keep] >= 0xDC00 && stem[keep] <= 0xDFFF;
        if (low && keep > 0 && stem[keep - 1] >= 0xD800 && stem[keep - 1] < 0xDC00) --keep;
    }
    if (keep == 0 && !fits()) return std::u16string();
    return stem.substr(0, keep) + tail + kind;
}

bool IsNameBeside(const std::u16string& aside, const std::u16string& name,
                  const std::function<bool(const std::u16string&)>& usableStem) {
    const std::u16string kind = name.substr(KindStart(name));
    // At the least "(n)" and the kind.
    if (aside.size() < kind.size() + 3 || aside.compare(aside.size() - kind.size(), kind.size(), kind) != 0)
        return false;
    const std::size_t close = aside.size() - kind.size() - 1;
    if (aside[close] != u')') return false;
    const std::size_t open = aside.rfind(u'(', close);
    if (open == std::u16string::npos || open + 1 == close || aside[open + 1] == u'0') return false;
    int n = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (aside[i] < u'0' || aside[i] > u'9') return false;
        n = n * 10 + (aside[i] - u'0');
        if (n > kNameBesideMaxNumber) return false;
    }
    // The name before "(n)" is the one the candidate has: NAME itself, or NAME cut to fit.
    return n >= 2 && NameBesideCandidate(name, n, usableStem) == aside;
}

std::u16string NameBeside(const std::u16string& name, const std::function<bool(const std::u16string&)>& taken,
                          const std::function<bool(const std::u16string&)>& usableStem) {
    for (int n = 2; n <= kNameBesideMaxNumber; ++n) {
        const std::u16string candidate = NameBesideCandidate(name, n, usableStem);
        if (!candidate.empty() && !taken(candidate)) return candidate;
    }
    return std::u16string();
}
