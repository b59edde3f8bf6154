/*
 * Searches the name records for up to three query words and keeps the 100 best hits, ordered by
 * score (which words a record's 20-byte name holds) and then by record number. Search checks the
 * query's first character, splits the query into words and takes the record count from the
 * header's record range. It then answers through the word index when that is open and can answer,
 * and otherwise scans every record in chunks. OpenOn and Reload open the files before the index,
 * so the index is checked against the header just read. Hits are read back by position through At,
 * which refuses positions out of range.
 */
#include "search/NameMatcher.h"

#include "search/CharClass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Each name record takes 40 bytes; Search and Scan use the same size as a literal.
constexpr std::size_t kRecord = 40;

} // namespace

void CNameMatcher::OpenIndex(const char16_t* namePath) {
    // Closing first means a refused open never leaves the index of earlier files in place.
    m_index.Close();
    if (!namePath) return;
    const std::u16string path = tolvik::NameIndexPath(namePath);
    // The result is not kept: a refused index stays closed, so HasIndex reports false and searches
    // scan.
    m_index.Open(path.c_str(), m_files.names, m_files.header);
}

bool CNameMatcher::Reload(const char16_t* namePath, const char16_t* adminPath) {
    if (!m_files.Reopen(namePath, adminPath)) return false;
    OpenIndex(namePath);
    return true;
}

bool CNameMatcher::OpenOn(const char16_t* namePath, const char16_t* adminPath) {
    if (!m_files.Open(namePath, adminPath)) return false;
    OpenIndex(namePath);
    return true;
}

// Lower is better: all three words give 1, words 1 and 3 give 3, and only word 2 gives 6.
std::uint8_t CNameMatcher::Score(bool w1, bool w2, bool w3) {
    if (w1 && w2 && w3) return 1;
    if (w1 && w2) return 2;
    if (w1 && w3) return 3;
    if (w2 && w3) return 4;
    if (w1) return 5;
    if (w2) return 6;
    return 7;
}

std::uint8_t CNameMatcher::Judge(const std::uint8_t* p) const {
    const std::string_view name(reinterpret_cast<const char*>(p),
                                tolvik::FieldLength(reinterpret_cast<const char*>(p), 20));
    bool flag[3] = {};
    for (int k = 0; k < 3; ++k) flag[k] = tolvik::ContainsWord(name, m_words[k]);
    // A name holding none of the words scores 0, which callers skip.
    if (!flag[0] && !flag[1] && !flag[2]) return 0;
    return Score(flag[0], flag[1], flag[2]);
}

bool CNameMatcher::Search(const char* query) {
    // Reset first, so a refused query or a fallback scan reports that the index did not answer.
    m_lastIndexed = false;
    if (!query) return false;
    const auto* q = reinterpret_cast<const unsigned char*>(query);
    const bool first = q[0] && (tolvik::IsHangulSyllable(q) || tolvik::IsPrintableByte(q));
    // An empty query fails here; a query refused here keeps the previous hits, since they are
    // cleared only after this point.
    if (!first) return false;
    m_hits.clear();
    const std::vector<std::string> words = tolvik::QueryWords(query);
    for (int k = 0; k < 3; ++k) m_words[k] = words[k];
    if (m_words[0].empty()) return false;

    const tolvik::DbHeader& h = m_files.header;
    // The records end at recordEnd or, when that is 0, at entry30Base.
    const std::uint32_t end = h.recordEnd != 0 ? h.recordEnd : h.entry30Base;
    if (h.recordBase == 0 || end == 0 || end < h.recordBase ||
        !m_files.names.Fits(h.recordBase, end - h.recordBase))
        return false;
    // A trailing partial record is dropped: base 84 and end 8100 give 8016 / 40 = 200 records.
    const std::uint32_t count = (end - h.recordBase) / 40;
    // With no records the search succeeds with no hits.
    if (count == 0) return true;
    bool ok = false;
    // Indexed returns true when it has answered; ok is then false after a failed read or an index
    // naming a record past count, and the search fails without scanning.
    if (Indexed(count, ok)) {
        m_lastIndexed = true;
        return ok && !m_hits.empty();
    }
    return Scan(count);
}

bool CNameMatcher::Scan(std::uint32_t count) {
    const tolvik::DbHeader& h = m_files.header;
    // Once 100 hits hold every word given, no record after them can take a place.
    const std::uint8_t best = Score(!m_words[0].empty(), !m_words[1].empty(), !m_words[2].empty());
    std::vector<std::uint8_t> chunk;
    try {
        // At most 20000 records, 800000 bytes, are buffered; a failed allocation fails the search.
        chunk.resize(static_cast<std::size_t>(std::min(count, kChunkRecords)) * 40);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::uint32_t from = 0; from < count; from += kChunkRecords) {
        if (m_hits.size() == kMaxHits && m_hits.back().score == best) break;
        const std::uint32_t n = std::min(kChunkRecords, count - from);
        // The offset is widened to 64 bits so from * 40 cannot wrap.
        if (!m_files.names.ReadAt(h.recordBase + static_cast<std::uint64_t>(from) * 40, chunk.data(),
                                  static_cast<std::size_t>(n) * 40))
            return false;
        for (std::uint32_t r = 0; r < n; ++r) {
            const std::uint8_t* p = chunk.data() + static_cast<std::size_t>(r) * 40;
            const std::uint8_t score = Judge(p);
            if (score == 0) continue;
            Hit hit;
            hit.record.Parse(p);
            hit.score = score;
            if (m_hits.size() < kMaxHits) {
                m_hits.push_back(hit);
            } else if (hit.score < m_hits.back().score) {
                m_hits.back() = hit;
            } else {
                continue;
            }
            // The new hit starts at the back, so the stable sort places it after every earlier hit
            // with its score, which keeps file order.
            std::stable_sort(m_hits.begin(), m_hits.end(),
                             [](const Hit& a, const Hit& b) { return a.score < b.score; });
            if (m_hits.size() == kMaxHits && m_hits.back().score == best) break;
        }
    }
    return !m_hits.empty();
}

// The scan keeps the 100 records that come first by (score, record number). Here the index
// names, per word, the records that may hold it; a record named for a set of words can score
// no better than that set would. The records named for each set are walked in record order from
// the set of the best score down, each judged, and the walk stops once 100 hits are known to beat
// every record not yet judged: a search reads what the hits it keeps need, however many names
// hold its words.
bool CNameMatcher::Indexed(std::uint32_t count, bool& ok) {
    ok = false;
    // A failed SetWords closes the index, so this search and later ones scan.
    if (!m_index.IsOpen() || !m_index.SetWords(m_words)) return false;
    unsigned given = 0;
    for (int k = 0; k < 3; ++k)
        if (!m_words[k].empty()) given |= 1u << k;

    struct Found {
        Hit hit;
        std::uint32_t number;
    };
    std::vector<Found> found;
    // Records are read through a window of 64, so neighbours cost one read.
    constexpr std::uint32_t kWindow = 64;
    std::uint8_t window[kWindow * kRecord];
    std::uint32_t windowFirst = 0, windowCount = 0;
    // Scores are walked from best to worst; each maps to one word mask, for example score 2 to
    // mask 3 (words 1 and 2).
    for (std::uint8_t s = 1; s <= 7; ++s) {
        // The words a record of score s holds.
        unsigned in = 0;
        for (unsigned m = 1; m < 8; ++m)
            if (Score((m & 1u) != 0, (m & 2u) != 0, (m & 4u) != 0) == s) in = m;
        // Scores that need a word the query lacks are skipped: with given = 3, score 3 (mask 5) is
        // never walked.
        if ((in & given) != in) continue;
        const std::size_t better = static_cast<std::size_t>(
            std::count_if(found.begin(), found.end(), [&](const Found& f) { return f.hit.score < s; }));
        std::size_t equal = 0;
        std::uint32_t r = 0;
        while (better + equal < kMaxHits) {
            // Next yields records named for exactly the words of in among those given, so each
            // record is walked in one pass only and none is judged twice.
            const CNameIndex::Step step = m_index.Next(r, in, given & ~in, r);
            // Hits gathered so far are dropped; m_hits is still empty, so the scan starts clean.
            if (step == CNameIndex::Step::kUnsound) return false; // the scan answers
            if (step == CNameIndex::Step::kEnd) break;
            if (r >= count) return true; // an index for more records than the file holds
            // The window starts at r and stops at count: r = 1000 with count = 1030 reads 30
            // records.
            if (r < windowFirst || r >= windowFirst + windowCount) {
                windowFirst = r;
                windowCount = std::min(kWindow, count - r);
                if (!m_files.names.ReadAt(m_files.header.recordBase + std::uint64_t{r} * kRecord, window,
                                          std::size_t{windowCount} * kRecord))
                    return true; // a read failure fails the search, as in the scan
            }
            const std::uint8_t* p = window + std::size_t{r - windowFirst} * kRecord;
            const std::uint8_t score = Judge(p);
            if (score != 0) {
                Found f{Hit{}, r};
                f.hit.record.Parse(p);
                f.hit.score = score;
                found.push_back(f);
                equal += score == s;
            }
            // Stops before r would wrap to 0.
            if (r == UINT32_MAX) break;
            ++r;
        }
        // Records of later passes score worse than s, so once 100 hits score s or better no later
        // pass can place one.
        if (static_cast<std::size_t>(std::count_if(
                found.begin(), found.end(), [&](const Found& f) { return f.hit.score <= s; })) >= kMaxHits)
            break;
    }
    // Ties go to the lower record number, the order the scan keeps.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.hit.score != b.hit.score ? a.hit.score < b.hit.score : a.number < b.number;
    });
    if (found.size() > kMaxHits) found.resize(kMaxHits);
    for (const Found& f : found) m_hits.push_back(f.hit);
    ok = true;
    return true;
}

const CNameMatcher::Hit* CNameMatcher::At(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= m_hits.size()) return nullptr;
    return &m_hits[static_cast<std::size_t>(i)];
}

bool CNameMatcher::GetPosition(int i, _NAME_RESULT& result) {
    const Hit* h = At(i);
    if (!h) return false;
    // Zeroing first leaves every byte past the 20 copied at zero.
    std::memset(result.name, 0, sizeof result.name);
    std::memcpy(result.name, h->record.name, 20);
    std::memcpy(result.pos, h->record.pos, sizeof result.pos);
    return true;
}

std::uint32_t CNameMatcher::GetDetailNumber(int i) {
    const Hit* h = At(i);
    return h ? h->record.detail : 0;
}

bool CNameMatcher::GetHit(int i, NameHit& hit) {
    const Hit* h = At(i);
    return h && m_files.MakeHit(h->record, hit);
}

bool CNameMatcher::GetName(int i, char* buffer) {
    const Hit* h = At(i);
    if (!h) return false;
    // Exactly 20 bytes are copied; nothing is added after them.
    std::memcpy(buffer, h->record.name, 20);
    return true;
}

bool CNameMatcher::GetLocal(int n, char* buffer) {
    return m_files.GetLocal(n, buffer);
}

bool CNameMatcher::ReadEntry30(int n, char* buffer) {
    return m_files.ReadEntry30(n, buffer);
}

int CNameMatcher::GetCount() {
    return static_cast<int>(m_hits.size());
}

void CNameMatcher::Clear() {
    m_hits.clear();
}
