#include "search/NameIndex.h"

#include "base/Cp949Char.h"

#include <algorithm>
#include <cstring>

namespace tolvik {

std::uint32_t Fnv1a(const void* data, std::size_t n, std::uint32_t hash) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

std::vector<std::uint32_t> SampledRecords(std::uint32_t recordCount) {
    std::vector<std::uint32_t> out;
    if (recordCount == 0) return out;
    for (std::uint64_t i = 0; i < 64; ++i) out.push_back(static_cast<std::uint32_t>(i * recordCount / 64));
    out.push_back(recordCount - 1);
    return out;
}

std::u16string NameIndexPath(std::u16string_view namePath) {
    const std::size_t slash = namePath.find_last_of(u"\\/");
    const std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view()
                                                                   : namePath.substr(0, slash + 1));
    return folder + u"nVelko.idx";
}

std::vector<std::uint32_t> WordKeys(std::string_view word) {
    std::vector<std::uint32_t> codes;
    for (std::size_t at = 0; at < word.size(); at += Cp949CharBytes(word, at))
        codes.push_back(Cp949CharCode(word, at));
    std::vector<std::uint32_t> keys;
    if (codes.size() == 1) keys.push_back(codes[0] << 16);
    for (std::size_t k = 0; k + 1 < codes.size(); ++k) keys.push_back(codes[k] << 16 | codes[k + 1]);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace tolvik

namespace {

constexpr char kMagic[8] = {'V', 'K', 'N', 'G', 'R', 'A', 'M', '1'};
constexpr std::size_t kNameHeader = 84;
constexpr std::size_t kRecord = 40;

} // namespace

void CNameIndex::Close() {
    m_file.Close();
    m_open = false;
    m_blockKeys.clear();
    m_lists.clear();
    for (Word& w : m_words) w = Word{};
}

bool CNameIndex::Open(const char16_t* indexPath, tolvik::DbFile& names, const tolvik::DbHeader& header) {
    Close();
    if (!indexPath || !m_file.Open(indexPath)) return false;
    std::uint8_t h[tolvik::kNameIndexHeaderSize];
    if (!m_file.ReadAt(0, h, sizeof h)) return Close(), false;
    using tolvik::Le32;
    const bool shape = std::memcmp(h, kMagic, sizeof kMagic) == 0 &&
                       Le32(h + 8) == tolvik::kNameIndexVersion &&
                       Le32(h + 12) == tolvik::kNameIndexKeyChars && Le32(h + 60) == tolvik::Fnv1a(h, 60);
    if (!shape) return Close(), false;
    m_records = Le32(h + 20);
    m_entries = Le32(h + 32);
    m_dirOffset = Le32(h + 36);
    m_postOffset = Le32(h + 40);
    m_postBytes = Le32(h + 44);
    const std::uint64_t dirEnd =
        std::uint64_t{m_dirOffset} + std::uint64_t{m_entries} * tolvik::kNameIndexEntrySize;
    if (m_dirOffset != tolvik::kNameIndexHeaderSize || dirEnd != m_postOffset ||
        std::uint64_t{m_postOffset} + m_postBytes != m_file.Size())
        return Close(), false;

    // The name database must be the one the index was made from.
    const std::uint32_t end = header.recordEnd != 0 ? header.recordEnd : header.entry30Base;
    if (end < header.recordBase || (end - header.recordBase) / kRecord != m_records ||
        names.Size() != Le32(h + 16))
        return Close(), false;
    std::uint8_t nameHeader[kNameHeader];
    if (!names.ReadAt(0, nameHeader, sizeof nameHeader) ||
        tolvik::Fnv1a(nameHeader, sizeof nameHeader) != Le32(h + 24))
        return Close(), false;
    std::uint32_t sampled = 2166136261u;
    for (std::uint32_t r : tolvik::SampledRecords(m_records)) {
        std::uint8_t rec[kRecord];
        if (!names.ReadAt(header.recordBase + std::uint64_t{r} * kRecord, rec, sizeof rec))
            return Close(), false;
        sampled = tolvik::Fnv1a(rec, sizeof rec, sampled);
    }
    if (sampled != Le32(h + 28)) return Close(), false;
    // The directory is checked where a lookup reads it (Find), so that opening costs the same
    // whatever the database's size.
    if ((m_entries == 0) != (m_postBytes == 0)) return Close(), false;
    m_blockKeys.assign((m_entries + kBlock - 1) / kBlock, kUnknownKey);
    m_open = true;
    return true;
}

bool CNameIndex::ReadEntries(std::uint32_t first, std::uint32_t n, std::vector<Entry>& out) {
    std::vector<std::uint8_t>& bytes = m_bytes;
    bytes.resize(static_cast<std::size_t>(n) * tolvik::kNameIndexEntrySize);
    if (!m_file.ReadAt(m_dirOffset + std::uint64_t{first} * tolvik::kNameIndexEntrySize, bytes.data(),
                       bytes.size()))
        return false;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(i) * tolvik::kNameIndexEntrySize;
        out[i] = Entry{tolvik::Le32(p), tolvik::Le32(p + 4), tolvik::Le32(p + 8), tolvik::Le32(p + 12),
                       tolvik::Le32(p + 16)};
    }
    return true;
}

bool CNameIndex::BlockKey(std::uint32_t block, std::uint32_t& key) {
    std::uint64_t& known = m_blockKeys[block];
    if (known > 0xFFFFFFFFu) {
        std::uint8_t p[4];
        if (!m_file.ReadAt(m_dirOffset + std::uint64_t{block} * kBlock * tolvik::kNameIndexEntrySize, p,
                           sizeof p))
            return false;
        known = tolvik::Le32(p);
    }
    key = static_cast<std::uint32_t>(known);
    return true;
}

bool CNameIndex::LengthFits(const Entry& e) {
    // Each number takes one to five bytes; a list of blocks has a table entry for each block, in
    // place of its first number.
    const std::uint64_t blocks =
        e.count <= kListBlock ? 0 : (std::uint64_t{e.count} + kListBlock - 1) / kListBlock;
    const std::uint64_t numbers = e.count - blocks;
    return e.bytes >= blocks * kTableEntry + numbers && e.bytes <= blocks * kTableEntry + numbers * 5;
}

// The directory is not read whole: a lookup reads the first keys of the blocks its binary search
// visits and then one block of 64 entries with the first entry after it, and holds what it read
// to the directory's rules (keys ascending and distinct, lists that tile the postings, each one
// at least one record and as long as its count allows). An entry that breaks them is reported
// unsound.
bool CNameIndex::Find(std::uint32_t key, Entry& entry, bool& sound) {
    sound = true;
    const std::uint32_t blocks = static_cast<std::uint32_t>(m_blockKeys.size());
    if (blocks == 0) return false;
    // The last block whose first key is at or below the key. Every key read must lie between the
    // keys read before it on either side.
    std::uint32_t below = 0;
    if (!BlockKey(0, below)) return sound = false;
    if (key < below) return false;
    std::uint64_t above = std::uint64_t{1} << 32;
    std::uint32_t lo = 0, hi = blocks; // the block lies in [lo, hi)
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        std::uint32_t k = 0;
        if (!BlockKey(mid, k)) return sound = false;
        if (k <= below || k >= above) return sound = false;
        if (k <= key) {
            lo = mid;
            below = k;
        } else {
            hi = mid;
            above = k;
        }
    }
    const std::uint32_t first = lo * kBlock;
    const std::uint32_t n = std::min(kBlock, m_entries - first);
    const bool last = first + n == m_entries;
    std::vector<Entry>& entries = m_entriesRead;
    if (!ReadEntries(first, last ? n : n + 1, entries) || entries[0].key != below) return sound = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.count == 0 || e.count > m_records || !LengthFits(e) || e.bytes > m_postBytes ||
            e.offset > m_postBytes - e.bytes)
            return sound = false;
        if (i > 0 &&
            (e.key <= entries[i - 1].key || e.offset != entries[i - 1].offset + entries[i - 1].bytes))
            return sound = false;
    }
    if ((first == 0 && entries.front().offset != 0) ||
        (last && entries.back().offset + entries.back().bytes != m_postBytes) ||
        (!last && entries.back().key != above))
        return sound = false;
    const auto e = std::lower_bound(entries.begin(), entries.begin() + n, key,
                                    [](const Entry& a, std::uint32_t k) { return a.key < k; });
    if (e == entries.begin() + n || e->key != key) return false;
    entry = *e;
    return true;
}

CNameIndex::Step CNameIndex::Unsound() {
    Close();
    return Step::kUnsound;
}

const std::uint8_t* CNameIndex::ListBytes(List& list, std::uint32_t at, std::uint32_t n) {
    if (at >= list.rawAt && std::uint64_t{at} + n <= std::uint64_t{list.rawAt} + list.raw.size())
        return list.raw.data() + (at - list.rawAt);
    // The entry's length was checked to lie inside the postings.
    const std::uint32_t take = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(list.entry.bytes - at, std::uint64_t{n} + kReadAhead));
    list.raw.resize(take);
    list.rawAt = at;
    if (!m_file.ReadAt(m_postOffset + std::uint64_t{list.entry.offset} + at, list.raw.data(), take)) {
        list.raw.clear();
        return nullptr;
    }
    return list.raw.data();
}

namespace {

// Decodes n numbers (LEB128) from [p, p + bytes), each but the first of `first` a difference of at
// least 1, into out, all below `limit`; false unless they take the bytes exactly.
bool DecodeNumbers(const std::uint8_t* p, std::size_t bytes, std::size_t n, bool first, std::uint64_t value,
                   std::uint32_t limit, std::vector<std::uint32_t>& out) {
    std::size_t at = 0;
    const std::size_t from = out.size();
    out.resize(from + n);
    std::uint32_t* o = out.data() + from;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t delta = 0;
        for (int shift = 0;; shift += 7) {
            if (at >= bytes || shift > 28) return false;
            const std::uint8_t b = p[at++];
            delta |= std::uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (first && i == 0) {
            value = delta;
        } else {
            if (delta == 0) return false;
            value += delta;
        }
        if (value >= limit) return false;
        o[i] = static_cast<std::uint32_t>(value);
    }
    return at == bytes;
}

std::uint32_t Le32At(const std::uint8_t* p) {
    return tolvik::Le32(p);
}

} // namespace

bool CNameIndex::ReadTable(List& list) {
    const Entry& e = list.entry;
    if (e.count <= kListBlock) {
        // One block, read and checked whole.
        const std::uint8_t* p = ListBytes(list, 0, e.bytes);
        if (!p || tolvik::Fnv1a(p, e.bytes) != e.hash) return false;
        list.blocks = 1;
        list.records.assign(1, {});
        if (!DecodeNumbers(p, e.bytes, e.count, true, 0, m_records, list.records[0])) return false;
        list.first.assign(1, list.records[0][0]);
        list.tableRead = true;
        return true;
    }
    const std::uint32_t blocks = (e.count + kListBlock - 1) / kListBlock;
    const std::uint32_t tableBytes = blocks * kTableEntry; // within the length, as LengthFits held
    const std::uint8_t* p = ListBytes(list, 0, tableBytes);
    if (!p || tolvik::Fnv1a(p, tableBytes) != e.hash) return false;
    list.first.resize(blocks);
    list.start.resize(blocks + 1);
    list.hash.resize(blocks);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        list.first[b] = Le32At(p + b * kTableEntry);
        list.start[b] = Le32At(p + b * kTableEntry + 4);
        list.hash[b] = Le32At(p + b * kTableEntry + 8);
    }
    list.start[blocks] = e.bytes;
    // Blocks in order, within the list, each long enough for its records.
    if (list.start[0] != tableBytes) return false;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint32_t n = b + 1 < blocks ? kListBlock : e.count - b * kListBlock;
        const std::uint64_t length = std::uint64_t{list.start[b + 1]} - list.start[b];
        if (list.start[b + 1] < list.start[b] || length < n - 1 || length > std::uint64_t{n - 1} * 5)
            return false;
        if (list.first[b] >= m_records ||
            (b + 1 < blocks && std::uint64_t{list.first[b + 1]} < std::uint64_t{list.first[b]} + n))
            return false;
    }
    list.blocks = blocks;
    list.records.assign(blocks, {});
    list.tableRead = true;
    return true;
}

bool CNameIndex::ReadBlock(List& list, std::uint32_t b) {
    const std::uint32_t at = list.start[b], bytes = list.start[b + 1] - at;
    const std::uint32_t n = b + 1 < list.blocks ? kListBlock : list.entry.count - b * kListBlock;
    // A block of one record has no data.
    const std::uint8_t* p = bytes == 0 ? nullptr : ListBytes(list, at, bytes);
    if ((bytes != 0 && !p) || tolvik::Fnv1a(p, bytes) != list.hash[b]) return false;
    std::vector<std::uint32_t>& out = list.records[b];
    out.reserve(n);
    out.push_back(list.first[b]);
    // The block's records lie below the next block's first.
    const std::uint32_t limit = b + 1 < list.blocks ? list.first[b + 1] : m_records;
    if (!DecodeNumbers(p, bytes, n - 1, false, list.first[b], limit, out)) {
        out.clear();
        return false;
    }
    return true;
}

CNameIndex::Step CNameIndex::Seek(List& list, std::uint32_t target, std::uint32_t& value) {
    if (!list.tableRead && !ReadTable(list)) return Unsound();
    // A walk mostly moves a little forward: from the place the list last answered, a few steps
    // along its block; otherwise a binary search of the table and then of the block.
    std::uint32_t b = list.at;
    std::size_t i = list.atRecord;
    const std::vector<std::uint32_t>* r = &list.records[b];
    if (r->empty() || target < (*r)[i] || (b + 1 < list.blocks && target >= list.first[b + 1])) {
        b = static_cast<std::uint32_t>(std::upper_bound(list.first.begin(), list.first.end(), target) -
                                       list.first.begin());
        b = b == 0 ? 0 : b - 1; // the last block that begins at or before the target, or the first
        if (list.records[b].empty() && !ReadBlock(list, b)) return Unsound();
        r = &list.records[b];
        i = 0;
    }
    for (std::size_t step = 0; step < 8 && i < r->size() && (*r)[i] < target; ++step) ++i;
    if (i < r->size() && (*r)[i] < target)
        i = static_cast<std::size_t>(
            std::lower_bound(r->begin() + static_cast<std::ptrdiff_t>(i), r->end(), target) - r->begin());
    if (i < r->size()) {
        list.at = b;
        list.atRecord = i;
        value = (*r)[i];
        return Step::kFound;
    }
    // Past the block's last record: the next block's first lies beyond the target.
    if (b + 1 >= list.blocks) return Step::kEnd;
    value = list.first[b + 1];
    return Step::kFound;
}

CNameIndex::Step CNameIndex::SeekWord(const Word& word, std::uint32_t target, std::uint32_t& value) {
    if (word.none) return Step::kEnd;
    if (word.lists.size() == 1) return Seek(m_lists[word.lists[0]], target, value);
    // Leapfrog: each list moves to the highest record any other stopped at, until all agree.
    std::uint32_t r = target;
    for (;;) {
        bool agree = true;
        for (std::size_t k = 0; k < word.lists.size(); ++k) {
            std::uint32_t v = 0;
            const Step s = Seek(m_lists[word.lists[k]], r, v);
            if (s != Step::kFound) return s;
            if (v != r) {
                r = v;
                if (k > 0) {
                    agree = false;
                    break;
                }
            }
        }
        if (agree) {
            value = r;
            return Step::kFound;
        }
    }
}

bool CNameIndex::SetWords(const std::string words[3]) {
    m_lists.clear();
    for (Word& w : m_words) w = Word{};
    if (!m_open) return false;
    for (int k = 0; k < 3; ++k) {
        const std::string& word = words[k];
        if (word.empty()) continue;
        Word& w = m_words[k];
        w.given = true;
        for (std::uint32_t key : tolvik::WordKeys(word)) {
            std::size_t at = 0;
            while (at < m_lists.size() && m_lists[at].entry.key != key) ++at;
            if (at == m_lists.size()) {
                Entry e;
                bool sound = true;
                if (!Find(key, e, sound)) {
                    if (!sound) {
                        Close();
                        return false;
                    }
                    w.none = true; // a key no name holds: the word is in no name
                    break;
                }
                m_lists.push_back(List{});
                m_lists.back().entry = e;
            }
            w.lists.push_back(at);
        }
        if (w.none) {
            w.lists.clear();
            continue;
        }
        // Every record holding the word is in each of its keys' lists. The shortest drives the
        // walk, and the lists of one block (one read each) filter its records. A long list filters
        // nothing: a short driver's few records are judged more cheaply than a long list is
        // walked, and beside a long driver (a common word, whose keys the same names hold)
        // it would pass over few.
        std::sort(w.lists.begin(), w.lists.end(), [&](std::size_t a, std::size_t b) {
            return m_lists[a].entry.count < m_lists[b].entry.count;
        });
        w.lists.erase(std::remove_if(w.lists.begin() + 1, w.lists.end(),
                                     [&](std::size_t a) { return m_lists[a].entry.count > kListBlock; }),
                      w.lists.end());
    }
    return true;
}

CNameIndex::Step CNameIndex::Next(std::uint32_t from, unsigned in, unsigned out, std::uint32_t& record) {
    if (!m_open) return Step::kUnsound;
    std::uint32_t r = from;
    for (;;) {
        // The first record from r named for every word of `in`.
        bool agree = false;
        while (!agree) {
            agree = true;
            bool any = false;
            for (int k = 0; k < 3; ++k) {
                if (!(in & (1u << k))) continue;
                if (!m_words[k].given) return Step::kEnd;
                std::uint32_t v = 0;
                const Step s = SeekWord(m_words[k], r, v);
                if (s != Step::kFound) return s;
                if (any && v != r) agree = false;
                r = std::max(r, v);
                any = true;
            }
            if (!any) return Step::kEnd;
        }
        // Passed over when a word of `out` names it too.
        bool named = false;
        for (int k = 0; k < 3 && !named; ++k) {
            if (!(out & (1u << k)) || !m_words[k].given) continue;
            std::uint32_t v = 0;
            const Step s = SeekWord(m_words[k], r, v);
            if (s == Step::kUnsound) return s;
            named = s == Step::kFound && v == r;
        }
        if (!named) {
            record = r;
            return Step::kFound;
        }
        if (r == UINT32_MAX) return Step::kEnd;
        ++r;
    }
}
