#include "search/NameIndex.h"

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
}

bool CNameIndex::Open(const char16_t* indexPath, tolvik::DbFile& names, const tolvik::DbHeader& header) {
    Close();
    if (!indexPath || !m_file.Open(indexPath)) return false;
    std::uint8_t h[tolvik::kNameIndexHeaderSize];
    if (!m_file.ReadAt(0, h, sizeof h)) return Close(), false;
    using tolvik::Le32;
    const bool shape = std::memcmp(h, kMagic, sizeof kMagic) == 0 && Le32(h + 8) == 1 &&
                       Le32(h + 12) == tolvik::kNameIndexGram && Le32(h + 60) == tolvik::Fnv1a(h, 60);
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

// The directory is not read whole: a lookup reads the first keys of the blocks its binary search
// visits and then one block of 64 entries with the first entry after it, and holds what it read
// to the directory's rules (keys ascending and distinct, lists that tile the postings, each one
// at least one record of one to five bytes). An entry that breaks them is reported unsound.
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
        if (e.count == 0 || e.count > m_records || e.bytes < e.count ||
            std::uint64_t{e.bytes} > std::uint64_t{e.count} * 5 || e.bytes > m_postBytes ||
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

bool CNameIndex::Decode(const Entry& e, std::vector<std::uint32_t>& out) {
    out.clear();
    std::vector<std::uint8_t>& bytes = m_bytes;
    bytes.resize(e.bytes);
    if (!m_file.ReadAt(m_postOffset + std::uint64_t{e.offset}, bytes.data(), bytes.size()) ||
        tolvik::Fnv1a(bytes.data(), bytes.size()) != e.hash)
        return false;
    out.reserve(e.count);
    std::uint64_t value = 0;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < e.count; ++i) {
        std::uint64_t delta = 0;
        for (int shift = 0;; shift += 7) {
            if (at >= bytes.size() || shift > 28) return false;
            const std::uint8_t b = bytes[at++];
            delta |= std::uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (i > 0 && delta == 0) return false;
        value = i == 0 ? delta : value + delta;
        if (value >= m_records) return false;
        out.push_back(static_cast<std::uint32_t>(value));
    }
    return at == bytes.size();
}

bool CNameIndex::Candidates(std::string_view word, std::vector<std::uint32_t>& out) {
    out.clear();
    if (!m_open || word.size() < tolvik::kNameIndexGram) return false;
    std::vector<std::uint32_t> keys;
    for (std::size_t at = 0; at + tolvik::kNameIndexGram <= word.size(); ++at) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(word.data() + at);
        keys.push_back(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
                       p[3]);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<Entry> entries(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        bool sound = true;
        if (!Find(keys[k], entries[k], sound)) {
            if (!sound) {
                Close();
                return false;
            }
            return true; // a sequence no name holds: no candidates
        }
    }
    // Every record holding the word holds each of its sequences, so any of their lists bounds
    // the candidates. The shortest lists are intersected first; once a few candidates are left,
    // judging them costs less than reading another list.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.count < b.count; });
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k > 0 && out.size() <= 16) break;
        if (!Decode(entries[k], k == 0 ? out : m_list)) {
            Close();
            out.clear();
            return false;
        }
        if (k == 0) continue;
        m_both.clear();
        std::set_intersection(out.begin(), out.end(), m_list.begin(), m_list.end(),
                              std::back_inserter(m_both));
        out.swap(m_both);
    }
    return true;
}
