/*
 * Builds a character and character-pair search index from a name database file and writes it
 * beside that file. The database's header gives the record section, and each 40-byte record holds
 * a name of up to 20 CP949 bytes at its start. Each distinct key in a name yields one (key,
 * record) pair, and the sorted pairs are grouped into one posting list per key. Each list holds
 * delta-coded record numbers, split into blocks of 128 behind a table when longer. The output is a
 * 64-byte header, a directory of 20-byte entries in ascending key order, then the postings, each
 * section checked by an FNV-1a hash.
 */
#include "tools/mkdevice/NameIndexStage.h"

#include "base/Cp949Char.h"
#include "tools/mkdevice/ByteSink.h"
#include "tools/mkdevice/NetworkModel.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace mkdev {

namespace {

// A table entry is three little-endian u32s: first number, data offset and data hash.
constexpr std::size_t kRecord = 40, kHeader = 84, kBlockRecords = 128, kTableEntry = 12;
constexpr std::uint32_t kVersion = 3, kKeyChars = 2;

// This is 32-bit FNV-1a. Passing an earlier result as h continues one hash over several ranges, as
// the sampled-record hash does.
std::uint32_t Fnv(const std::uint8_t* p, std::size_t n, std::uint32_t h = 2166136261u) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Writes unsigned LEB128, low seven bits first with the high bit marking more to come; for example
// 300 becomes 0xAC 0x02.
void Leb(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

} // namespace

NameIndexSummary WriteNameIndex(const std::string& dir) {
    NameIndexSummary summary;
    const std::string namePath = dir + "/nVelko.db";
    // With no database the summary stays all zero and no index file is written.
    if (!std::filesystem::exists(namePath)) return summary;
    std::ifstream in(namePath, std::ios::binary);
    const std::vector<std::uint8_t> db((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    if (db.size() < kHeader) throw std::runtime_error("name index: " + namePath + " has no header");
    // The section end comes from header offset 76, or from offset 80 when that field is zero.
    const std::uint32_t base = Le32(db, 68), end = Le32(db, 76) != 0 ? Le32(db, 76) : Le32(db, 80);
    if (base == 0 || end < base || end > db.size())
        throw std::runtime_error("name index: " + namePath + " has no record section");
    // Integer division drops a trailing partial record; for example 100 bytes gives 2 records.
    const std::uint32_t records = (end - base) / kRecord;

    // (key, record) pairs, one per key a name holds, however often it holds it: each of its
    // characters (c << 16) and each two neighbouring ones (c1 << 16 | c2).
    std::vector<std::uint64_t> pairs;
    std::vector<std::uint32_t> seen, codes;
    for (std::uint32_t r = 0; r < records; ++r) {
        const char* field = reinterpret_cast<const char*>(db.data() + base + std::size_t{r} * kRecord);
        std::size_t length = 0;
        while (length < 20 && field[length]) ++length;
        const std::string_view name(field, length);
        codes.clear();
        for (std::size_t at = 0; at < name.size(); at += Cp949CharBytes(name, at))
            codes.push_back(Cp949CharCode(name, at));
        seen.clear();
        for (std::size_t k = 0; k < codes.size(); ++k) {
            // A single character sits in the high 16 bits with zero below, and a pair puts the
            // next character in the low 16 bits.
            seen.push_back(codes[k] << 16);
            if (k + 1 < codes.size()) seen.push_back(codes[k] << 16 | codes[k + 1]);
        }
        std::sort(seen.begin(), seen.end());
        // Removing duplicates here means a name repeating a character or pair adds only one pair
        // for it.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        // With the key above the record number, the sort orders pairs by key and then by ascending
        // record number, so every delta written below is non-negative.
        for (std::uint32_t key : seen) pairs.push_back(std::uint64_t{key} << 32 | r);
    }
    std::sort(pairs.begin(), pairs.end());

    ByteSink directory;
    std::vector<std::uint8_t> postings, list, table, block;
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < pairs.size();) {
        const std::uint32_t key = static_cast<std::uint32_t>(pairs[i] >> 32);
        numbers.clear();
        for (; i < pairs.size() && static_cast<std::uint32_t>(pairs[i] >> 32) == key; ++i)
            numbers.push_back(static_cast<std::uint32_t>(pairs[i]));
        const std::size_t count = numbers.size();
        list.clear();
        std::uint32_t hash = 0;
        // For example, records 3, 10 and 12 are written as 3, 7 and 2, giving the bytes 03 07 02.
        if (count <= kBlockRecords) {
            // One block: the numbers, the first as is and each next as its difference.
            for (std::size_t k = 0; k < count; ++k)
                Leb(list, k == 0 ? numbers[k] : numbers[k] - numbers[k - 1]);
            hash = Fnv(list.data(), list.size());
        } else {
            // Blocks of 128: a table of {first number, data offset, data hash}, then each block's
            // data, the differences of its numbers after the first.
            const std::size_t blocks = (count + kBlockRecords - 1) / kBlockRecords;
            table.clear();
            std::vector<std::uint8_t> data;
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t from = b * kBlockRecords, to = std::min(count, from + kBlockRecords);
                block.clear();
                // A block's first number lives only in its table entry, so a block of one number
                // has empty data.
                for (std::size_t k = from + 1; k < to; ++k) Leb(block, numbers[k] - numbers[k - 1]);
                PutLe32(table, numbers[from]);
                // Offsets count from the list's start, past the whole table; with 300 numbers
                // there are 3 blocks, and the first block's data begins at 36.
                PutLe32(table, static_cast<std::uint32_t>(blocks * kTableEntry + data.size()));
                PutLe32(table, Fnv(block.data(), block.size()));
                data.insert(data.end(), block.begin(), block.end());
            }
            hash = Fnv(table.data(), table.size());
            list.insert(list.end(), table.begin(), table.end());
            list.insert(list.end(), data.begin(), data.end());
        }
        directory.U32(key);
        directory.U32(static_cast<std::uint32_t>(postings.size()));
        directory.U32(static_cast<std::uint32_t>(list.size()));
        directory.U32(static_cast<std::uint32_t>(count));
        directory.U32(hash);
        postings.insert(postings.end(), list.begin(), list.end());
        ++summary.keys;
    }

    // Hashes 64 evenly spaced records plus the last one, in one chained hash; with few records
    // some are picked, and hashed, more than once.
    std::uint32_t sampled = 2166136261u;
    if (records > 0) {
        std::vector<std::uint32_t> picks;
        for (std::uint64_t k = 0; k < 64; ++k) picks.push_back(static_cast<std::uint32_t>(k * records / 64));
        picks.push_back(records - 1);
        for (std::uint32_t r : picks)
            sampled = Fnv(db.data() + base + std::size_t{r} * kRecord, kRecord, sampled);
    }
    const std::uint32_t dirOffset = 64;
    const std::uint32_t postOffset = dirOffset + static_cast<std::uint32_t>(directory.Size());
    ByteSink out;
    out.Bytes("VKNGRAM1", 8);
    out.U32(kVersion);
    out.U32(kKeyChars);
    out.U32(static_cast<std::uint32_t>(db.size()));
    out.U32(records);
    out.U32(Fnv(db.data(), kHeader));
    out.U32(sampled);
    out.U32(static_cast<std::uint32_t>(summary.keys));
    out.U32(dirOffset);
    out.U32(postOffset);
    out.U32(static_cast<std::uint32_t>(postings.size()));
    out.U32(Fnv(directory.Data().data(), directory.Size()));
    out.U32(0);
    out.U32(0);
    // The magic and thirteen u32s fill exactly 60 bytes, and this hash of them makes the 64-byte
    // header that dirOffset assumes.
    out.U32(Fnv(out.Data().data(), 60));
    out.Bytes(directory.Data().data(), directory.Size());
    out.Bytes(postings.data(), postings.size());
    WriteFileAtomic(dir + "/nVelko.idx", out.Data());
    summary.records = records;
    summary.bytes = out.Size();
    return summary;
}

} // namespace mkdev
