// The word index beside the name database ("nVelko.idx" in the folder of "nVelko.db"): for every
// character of a name and every two characters that follow each other in it (code page 949
// characters, walked from the name's start, so a double-byte character is never split), the
// ascending numbers of the records whose names hold them. The word search asks it for the records
// that can hold a word: a word of one character is looked up as that character, a longer one as
// each of its pairs of neighbouring characters, and only the records named are read, instead of
// every record.
//
// File layout (little-endian):
//   header (64 bytes):
//     0  8  "VKNGRAM1"
//     8  4  format version (3)
//     12 4  characters in a key at most (2)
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
//     0 4 key: two characters c1 c2 as c1 << 16 | c2, one character c as c << 16; a character
//         is 16 bits: a double-byte character its two bytes (the first one high), a single byte
//         that byte followed by 0 (so "AB" is 0x41004200, 가 (B0 A1) alone 0xB0A10000 and 가람
//         (B0 A1 B6 F7) 0xB0A1B6F7)
//     4 4 offset of the list from the postings offset; lists follow each other without gaps
//     8 4 list length in bytes
//     12 4 number of records in the list (at least 1)
//     16 4 hash of the list bytes (a list of blocks: of its block table)
//   list: the record numbers (0-based, ascending, distinct), each an unsigned LEB128 number.
//     Up to 128 records: the first as is and each next as its difference from the one before.
//     More: blocks of 128 records (the last one the rest), so that a search reads only the
//     blocks it needs. The list begins with a table of 12 bytes a block:
//       0 4 the block's first record number
//       4 4 offset of the block's data from the start of the list (the first right after the
//           table; each block's data follows the one before without gaps, the last one ending
//           the list)
//       8 4 hash of the block's data
//     and a block's data are the differences of its records after the first, each from the one
//     before.
// Hashes are 32-bit FNV-1a.
//
// Nothing of the file is trusted before it is checked: the header and the fingerprint of the name
// database when the index is opened, each block of directory entries, each list's table and each
// block of records when a search reads it (so that opening costs the same whatever the size of
// the database, and a search pays for the records it walks, not for the whole of a long list; the
// directory's hash is left for tools that check the whole file). A file that fails a check is
// refused, and the search scans the records instead.
#pragma once

#include "search/SearchFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik {

constexpr std::size_t kNameIndexHeaderSize = 64;
constexpr std::size_t kNameIndexEntrySize = 20;
constexpr std::uint32_t kNameIndexVersion = 3;
constexpr std::uint32_t kNameIndexKeyChars = 2;

std::uint32_t Fnv1a(const void* data, std::size_t n, std::uint32_t hash = 2166136261u);
// The record numbers whose bytes make the name database's fingerprint: 64 spread over the
// records and the last one.
std::vector<std::uint32_t> SampledRecords(std::uint32_t recordCount);
// The path of the index beside a name database path (same folder, "nVelko.idx").
std::u16string NameIndexPath(std::u16string_view namePath);
// The keys that name the records holding a word: the word's one character, or each pair of
// neighbouring characters of a longer word (ascending, distinct); none for an empty word.
std::vector<std::uint32_t> WordKeys(std::string_view word);

} // namespace tolvik

class CNameIndex {
public:
    // Opens the index and checks it against the name database as opened (header as read).
    // False, with the index left closed, when it is missing or fails a check.
    bool Open(const char16_t* indexPath, tolvik::DbFile& names, const tolvik::DbHeader& header);
    void Close();
    bool IsOpen() const { return m_open; }

    enum class Step { kFound, kEnd, kUnsound };

    // Takes the words of a query (empty ones stand for no word) for the walks below. False when
    // the index cannot answer: an entry that fails its check (the index is then closed).
    bool SetWords(const std::string words[3]);
    // The first record at or after `from` that may hold every word of the mask `in` (bit k: word
    // k) and is named for none of the words of `out`. A record that holds a word is named for it,
    // so every record holding the words of `in` and none of `out` is found by the walk; the
    // records it names besides may not hold them. kUnsound when a list read fails its check (the
    // index is then closed).
    Step Next(std::uint32_t from, unsigned in, unsigned out, std::uint32_t& record);

private:
    struct Entry {
        std::uint32_t key = 0, offset = 0, bytes = 0, count = 0, hash = 0;
    };
    // One key's list, read as walks reach it: its table (first records, data offsets and
    // hashes of its blocks) when it is first asked, a block's records when a walk enters it.
    struct List {
        Entry entry;
        bool tableRead = false;
        std::uint32_t blocks = 0;
        std::vector<std::uint32_t> first, start, hash;
        std::vector<std::vector<std::uint32_t>> records; // a block's records, empty until read
        // The bytes last read from the list, from byte `rawAt` of it.
        std::vector<std::uint8_t> raw;
        std::uint32_t rawAt = 0;
        // Where the list last answered a walk: block `at`, its record `atRecord`.
        std::uint32_t at = 0;
        std::size_t atRecord = 0;
    };
    // A word's candidates: the records in its driver's list (the shortest) and in each filter's.
    struct Word {
        bool given = false, none = false; // none: a key no name holds
        std::vector<std::size_t> lists;   // indexes into m_lists, the driver first
    };

    // The directory entry of a key: false when the key is absent or the entry is unsound.
    bool Find(std::uint32_t key, Entry& entry, bool& sound);
    bool ReadEntries(std::uint32_t first, std::uint32_t n, std::vector<Entry>& out);
    // The key of a block's first entry, read once.
    bool BlockKey(std::uint32_t block, std::uint32_t& key);
    // Whether an entry's length fits its count in the list layout.
    static bool LengthFits(const Entry& e);

    bool ReadTable(List& list);
    bool ReadBlock(List& list, std::uint32_t block);
    // The bytes [at, at + n) of a list, read with what follows up to kReadAhead bytes.
    const std::uint8_t* ListBytes(List& list, std::uint32_t at, std::uint32_t n);
    // The first record at or after target in a list, in a word's candidates.
    Step Seek(List& list, std::uint32_t target, std::uint32_t& value);
    Step SeekWord(const Word& word, std::uint32_t target, std::uint32_t& value);
    Step Unsound();

    // A lookup reads the directory a block of 64 entries at a time.
    static constexpr std::uint32_t kBlock = 64;
    static constexpr std::uint64_t kUnknownKey = ~std::uint64_t{0};
    // A list's records come in blocks of 128; a read of a list takes up to 4 KB beyond the bytes
    // asked for (its table, a block), so that a walk along it reads once for many blocks.
    static constexpr std::uint32_t kListBlock = 128;
    static constexpr std::uint32_t kTableEntry = 12;
    static constexpr std::uint32_t kReadAhead = 4096;

    tolvik::DbFile m_file;
    bool m_open = false;
    std::uint32_t m_records = 0, m_entries = 0, m_dirOffset = 0, m_postOffset = 0, m_postBytes = 0;
    // The first key of every block of 64 directory entries, as lookups read them (kUnknownKey
    // until then).
    std::vector<std::uint64_t> m_blockKeys;
    std::vector<Entry> m_entriesRead;
    std::vector<std::uint8_t> m_bytes;
    std::vector<List> m_lists;
    Word m_words[3];
};
