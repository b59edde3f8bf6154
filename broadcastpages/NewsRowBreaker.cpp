/*
 * Cut asks LenOfRow how many characters of the prefix plus the remaining text fit, then takes that
 * many minus the prefix. Each row, with its prefix, therefore stays within the pixel limit and at
 * most 99 characters.
 */
#include "broadcastpages/NewsRowBreaker.h"

#include <algorithm>

int NewsRowBreaker::LenOfRow(const std::u16string& s, std::size_t p, int limit, bool document) const {
    const int left = p < s.size() ? static_cast<int>(s.size() - p) : 0;
    if (left < kMinRowChars) return kMinRowChars;
    for (int n = kMinRowChars;; ++n) {
        // Answering one more than the characters left makes the room in Cut exceed the rest of the
        // text, so the whole rest goes into one row.
        if (n > left) return left + 1;
        // For example, with limit 200 and average width 8, if 20 characters measure 195 then the
        // width is 203, which passes 200, and 20 is returned. For a document 203 does not pass
        // 210, so it is still 20.
        const int width = m_measure(s.data() + p, n) + m_average;
        if (width > limit) return document && width > limit + kContentSlack ? n - 1 : n;
    }
}

void NewsRowBreaker::Cut(const std::u16string& text, const std::u16string& firstPrefix,
                         const std::u16string& prefix, int limit, bool document,
                         std::vector<std::u16string>& rows) const {
    std::size_t p = 0;
    bool first = true;
    do {
        const std::u16string& lead = first ? firstPrefix : prefix;
        const std::u16string shown = lead + text.substr(p);
        // A row never holds more than its 99 characters, however narrow the font.
        const int answer = std::min(LenOfRow(shown, 0, limit, document), kMaxRowChars);
        const std::size_t room =
            static_cast<std::size_t>(std::max(1, answer - static_cast<int>(lead.size())));
        const std::size_t n = std::min(room, text.size() - p);
        rows.push_back(lead + text.substr(p, n));
        p += n;
        first = false;
    } while (p < text.size());
}

void NewsRowBreaker::MakeIndentedRows(const std::u16string& text, bool document,
                                      std::vector<std::u16string>& rows) const {
    if (text.empty()) return;
    Cut(text, u"", std::u16string(10, u' '), kShortTextLimit, document, rows);
}

void NewsRowBreaker::MakeContentRows(const std::u16string& line, std::vector<std::u16string>& rows) const {
    if (line.empty()) {
        rows.emplace_back(u"  ");
        return;
    }
    Cut(line, u"  ", u"  ", kContentLimit, true, rows);
}
