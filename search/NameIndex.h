// The word index beside the name database ("nVelko.idx" in the folder of "nVelko.db"): for every
// 4-byte sequence that occurs at any byte position of a name, the ascending numbers of the
// records whose names hold it. The word search asks it for the records that can hold a word of
// four bytes or more and reads only those, instead of every record.
//
// File layout (little-endian):
//   header (64 bytes):
//     0  8  "VKNGRAM1"
//     8  4  format version (1)
//     12 4  sequence length (4)
//     16 4  size of the name database in bytes
//     20 4  number of name records
//     24 4  hash of the name database's 84-byte header
//     28 4  hash of the sampled name records (SampledRecords below)
//     32 4  number of directory entries
//     36 4  directory offset (64)
//     40 4  postings offset (directory offset + 20 x entries)
//     44 4  postings length in bytes; the file ends where the postings end
//     48 4  hash of the directory bytes
//     52 8  zero
//     60 4  hash of header bytes 0-59
//   directory entry (20 bytes), ascending by key, keys distinct:
//     0 4 key: the four bytes b0 b1 b2 b3 as b0 << 24 | b1 << 16 | b2 << 8 | b3
//     4 4 offset of the list from the postings offset; lists follow each other without gaps
//     8 4 list length in bytes
//     12 4 number of records in the list (at least 1)
//     16 4 hash of the list bytes
//   list: the record numbers (0-based, ascending, distinct), the first as is and each next as
//   its difference from the one before, each as an unsigned LEB128 number.
// Hashes are 32-bit FNV-1a.
//
// Nothing of the file is trusted before it is checked: the header and the fingerprint of the name
// database when the index is opened, each block of directory entries and each list when a lookup
// reads it (so that opening costs the same whatever the size of the database; the directory's
// hash is left for tools that check the whole file). A file that fails a check is refused, and
// the search scans the records instead.
#pragma once

#include "search/SearchFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik {

constexpr std::size_t kNameIndexHeaderSize = 64;
constexpr std::size_t kNameIndexEntrySize = 20;
constexpr std::size_t kNameIndexGram = 4;

std::uint32_t Fnv1a(const void* data, std::size_t n, std::uint32_t hash = 2166136261u);
// The record numbers whose bytes make the name database's fingerprint: 64 spread over the
// records and the last one.
std::vector<std::uint32_t> SampledRecords(std::uint32_t recordCount);
// The path of the index beside a name database path (same folder, "nVelko.idx").
std::u16string NameIndexPath(std::u16string_view namePath);

} // namespace tolvik

class CNameIndex {
public:
    // Opens the index and checks it against the name database as opened (header as read).
    // False, with the index left closed, when it is missing or fails a check.
    bool Open(const char16_t* indexPath, tolvik::DbFile& names, const tolvik::DbHeader& header);
    void Close();
    bool IsOpen() const { return m_open; }

    // The ascending record numbers whose names may hold the word (every record that holds it is
    // among them). False when the index cannot answer: a word shorter than four bytes, or a
    // list that fails its check (the index is then closed).
    bool Candidates(std::string_view word, std::vector<std::uint32_t>& out);

private:
    struct Entry {
        std::uint32_t key = 0, offset = 0, bytes = 0, count = 0, hash = 0;
    };
    // The directory entry of a key: false when the key is absent or the entry is unsound.
    bool Find(std::uint32_t key, Entry& entry, bool& sound);
    // The record numbers of an entry's list: false when the list is unsound.
    bool Decode(const Entry& entry, std::vector<std::uint32_t>& out);
    bool ReadEntries(std::uint32_t first, std::uint32_t n, std::vector<Entry>& out);
    // The key of a block's first entry, read once.
    bool BlockKey(std::uint32_t block, std::uint32_t& key);

    // A lookup reads the directory a block of 64 entries at a time.
    static constexpr std::uint32_t kBlock = 64;
    static constexpr std::uint64_t kUnknownKey = ~std::uint64_t{0};

    tolvik::DbFile m_file;
    bool m_open = false;
    std::uint32_t m_records = 0, m_entries = 0, m_dirOffset = 0, m_postOffset = 0, m_postBytes = 0;
    // The first key of every block of 64 directory entries, as lookups read them (kUnknownKey
    // until then).
    std::vector<std::uint64_t> m_blockKeys;
    std::vector<Entry> m_entriesRead;
    // Buffers kept between lookups.
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_list, m_both;
};
