// The name search's hits worked out another way, to hold the searches to: every record of the
// name database read straight from the file's bytes, every record tried against the query (no
// index, no character tree), and the rules applied as they are stated:
// - the prefix search: the records whose names begin with the query, in file order (the records
//   lie sorted by name);
// - the word search: the query cut into its first three words at blanks, tabs, CR, LF and '|'; a
//   record holds a word when the word's characters occur in its name's characters one after the
//   other (both decoded to UTF-16 by the code page's tables, so a double-byte character is never
//   split; the names are whole characters); it scores by the words it holds (all three 1; the first two 2;
//   the first and the third 3; the last two 4; the first alone 5; the second alone 6; the third alone 7); the
//   hits are the 100 first records in the order of score, equal scores in file order.
// Each hit is compared with what the front of the name search gives for it: the name, the region
// text ("%s %s" of the province, shortened when it is 8 or 10 bytes long, and the district), the
// position and the detail number.
#pragma once

#include "platform/base/Text.h"
#include "search/NameSearcher.h"
#include "search/SearchFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace nameoracle {

struct Record {
    std::string name; // up to 20 bytes, without the padding
    std::uint16_t pos[3] = {};
    std::uint16_t admin1 = 0, admin2 = 0;
    std::uint32_t detail = 0;
};

struct Files {
    std::vector<Record> records;
    std::vector<std::u16string> wide; // the names decoded, record r at r
    std::vector<std::string> admin;   // administrative name n at n - 1
};

inline std::uint32_t U32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
    return v;
}
inline std::uint16_t U16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      static_cast<unsigned char>(s[at + 1]) << 8);
}
inline std::string Padded(const std::string& s, std::size_t at, std::size_t n) {
    const std::string f = s.substr(at, n);
    return f.substr(0, f.find('\0'));
}

// The records of a name database file's bytes and the names of its administrative-name table.
inline Files Read(const std::string& names, const std::string& adminNames) {
    Files f;
    const std::uint32_t base = U32(names, 68);
    const std::uint32_t end = U32(names, 76) != 0 ? U32(names, 76) : U32(names, 80);
    for (std::uint32_t at = base; at + 40 <= end; at += 40) {
        Record r;
        r.name = Padded(names, at, 20);
        for (int k = 0; k < 3; ++k) r.pos[k] = U16(names, at + 20 + 2 * static_cast<std::size_t>(k));
        r.admin1 = U16(names, at + 26);
        r.admin2 = U16(names, at + 28);
        r.detail = U32(names, at + 36);
        f.wide.push_back(Cp949ToUtf16(r.name));
        f.records.push_back(r);
    }
    for (std::size_t at = U32(adminNames, 32); at + 20 <= adminNames.size(); at += 20)
        f.admin.push_back(Padded(adminNames, at, 20));
    return f;
}

// Whether the name search takes a query: not empty, and no bare consonant (A4 A1..A4 BE) at a
// character's place (a Hangul syllable B0..C8 A0.. or a bare consonant takes two bytes, anything
// else one).
inline bool Takes(const std::string& query) {
    for (std::size_t at = 0; at < query.size();) {
        const auto a = static_cast<unsigned char>(query[at]);
        const auto b = at + 1 < query.size() ? static_cast<unsigned char>(query[at + 1]) : 0;
        if (a == 0xA4 && b >= 0xA1 && b <= 0xBE) return false;
        at += (a >= 0xB0 && a <= 0xC8 && b >= 0xA0) ? 2 : 1;
    }
    return !query.empty();
}

// The record numbers of the prefix search's hits.
inline std::vector<std::size_t> PrefixHits(const Files& f, const std::string& query) {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < f.records.size(); ++r)
        if (f.records[r].name.compare(0, query.size(), query) == 0) out.push_back(r);
    return out;
}

// The record numbers of the word search's hits, best first. A query that does not begin with a
// Hangul syllable or a printable byte (21..7F) finds nothing.
inline std::vector<std::size_t> WordHits(const Files& f, const std::string& query) {
    const auto a = query.empty() ? 0 : static_cast<unsigned char>(query[0]);
    const auto b = query.size() < 2 ? 0 : static_cast<unsigned char>(query[1]);
    if (!Takes(query) || !((a >= 0xB0 && a <= 0xC8 && b >= 0xA0) || (a >= 0x21 && a <= 0x7F))) return {};
    std::vector<std::string> words;
    std::string word;
    for (char c : query + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '|') {
            if (!word.empty() && words.size() < 3) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.resize(3);
    static const std::map<std::tuple<bool, bool, bool>, int> kScore = {
        {{true, true, true}, 1},  {{true, true, false}, 2},  {{true, false, true}, 3},
        {{false, true, true}, 4}, {{true, false, false}, 5}, {{false, true, false}, 6},
        {{false, false, true}, 7}};
    std::u16string words16[3];
    for (std::size_t k = 0; k < 3; ++k) words16[k] = Cp949ToUtf16(words[k]);
    std::vector<std::pair<int, std::size_t>> held;
    for (std::size_t r = 0; r < f.records.size(); ++r) {
        const std::u16string& name = f.wide[r];
        bool in[3];
        for (std::size_t k = 0; k < 3; ++k)
            in[k] = !words16[k].empty() && name.find(words16[k]) != std::u16string::npos;
        if (in[0] || in[1] || in[2]) held.emplace_back(kScore.at({in[0], in[1], in[2]}), r);
    }
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < held.size() && i < 100; ++i) out.push_back(held[i].second);
    return out;
}

// The region text of a record as the list shows it.
inline std::string Region(const Files& f, const Record& r) {
    const std::string province = f.admin.at(r.admin1 - 1u), district = f.admin.at(r.admin2 - 1u);
    std::string shortened = province;
    if (province.size() == 10) shortened = province.substr(0, 4) + province.substr(8, 2);
    if (province.size() == 8) shortened = province.substr(0, 2) + province.substr(4, 2);
    return shortened + " " + district;
}

// Holds the searcher's answer to its last search to the records the oracle names.
inline void ExpectHits(CNameSearcher& s, const Files& f, const std::vector<std::size_t>& want,
                       const std::string& what) {
    ASSERT_EQ(static_cast<std::size_t>(s.GetCount()), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Record& r = f.records[want[i]];
        const int row = static_cast<int>(i);
        NameHit hit;
        ASSERT_TRUE(s.GetHit(row, hit)) << what << " row " << i;
        EXPECT_EQ(std::string(hit.name, tolvik::FieldLength(hit.name, 20)), r.name) << what << " row " << i;
        EXPECT_EQ(std::string(hit.text, strnlen(hit.text, sizeof hit.text)), Region(f, r))
            << what << " row " << i;
        EXPECT_EQ(std::memcmp(hit.pos, r.pos, sizeof r.pos), 0) << what << " row " << i;
        EXPECT_EQ(s.GetDetailNumber(row), r.detail) << what << " row " << i;
        EXPECT_EQ(hit.hasDetail, r.detail != 0 ? 1 : 0) << what << " row " << i;
    }
}

} // namespace nameoracle
