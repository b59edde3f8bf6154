// The word index beside the name database: the word search through it must give exactly the
// hits of the scan over every record (which stays the reference), words of one character as well
// as longer ones, a hand-made index must be
// read as its layout says, and an index that is damaged, cut short or made for another name
// database must be refused, the scan answering instead.
#include "platform/files/tests/TempRoot.h"
#include "search/NameIndex.h"
#include "search/NameMatcher.h"
#include "search/tests/SearchBytes.h"
#include "tools/mkdevice/NameIndexStage.h"
#include "tools/mkdevice/SearchStage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char16_t* kNames = u"SearchDB\\nVelko.db";
const char16_t* kAdmin = u"SearchDB\\AdminName.db";

// One hit as the dialog sees it: name, score, position and detail number.
struct Row {
    std::string name;
    int score;
    std::uint16_t pos[3];
    std::uint32_t detail;
    bool operator==(const Row& o) const {
        return name == o.name && score == o.score && std::memcmp(pos, o.pos, sizeof pos) == 0 &&
               detail == o.detail;
    }
};

std::vector<Row> Rows(const CNameMatcher& m) {
    std::vector<Row> out;
    for (const auto& h : m.Hits()) {
        Row r{std::string(h.record.name, strnlen(h.record.name, 20)), h.score, {}, h.record.detail};
        std::memcpy(r.pos, h.record.pos, sizeof r.pos);
        out.push_back(r);
    }
    return out;
}

// The scan's answer: the same files without the index beside them.
struct ScanAnswer {
    bool found;
    std::vector<Row> rows;
};

ScanAnswer Scanned(const TempRoot& root, const std::string& query) {
    const std::string idx = root.Host("SearchDB/nVelko.idx"), aside = idx + ".aside";
    std::filesystem::rename(idx, aside);
    CNameMatcher scan;
    EXPECT_TRUE(scan.OpenOn(kNames, kAdmin));
    EXPECT_FALSE(scan.HasIndex());
    ScanAnswer a{scan.Search(query.c_str()), Rows(scan)};
    std::filesystem::rename(aside, idx);
    return a;
}

class NameIndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // 20,000 seeded names of two to four syllables and a kind word: common words hit more
        // than a hundred records, rare ones a few.
        mkdev::WriteNationalNames(Folder(), 52, 20000);
        mkdev::WriteNameIndex(Folder());
    }
    // One folder per process: the suite's tests run as processes of their own, side by side, and
    // each one's tear-down removes its folder.
    static std::string Folder() {
        return std::filesystem::temp_directory_path().string() + "/velko-nameindex-test-" +
               std::to_string(::getpid());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Folder()); }
    void SetUp() override {
        for (const char* f : {"nVelko.db", "AdminName.db", "nVelko.idx"})
            root.MakeFile(std::string("SearchDB/") + f, root.ReadHost(Folder() + "/" + f));
    }
    // The name of record r (CP949 bytes).
    std::string NameOf(std::uint32_t r) {
        const std::string db = root.Read("SearchDB/nVelko.db");
        const std::uint32_t base = tolvik::Le32(reinterpret_cast<const std::uint8_t*>(db.data()) + 68);
        const char* p = db.data() + base + 40 * r;
        return std::string(p, strnlen(p, 20));
    }
    TempRoot root;
};

TEST_F(NameIndexTest, WordSearchGivesTheScansHits) {
    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(m.HasIndex());
    const std::string first = NameOf(0), middle = NameOf(9999), last = NameOf(19999);
    // Four bytes from the second byte of a syllable on, which a query may begin with: that
    // byte and the next look like a syllable (first byte B0-C8, second A0 or above); no name
    // holds them as whole characters.
    std::string across;
    for (std::uint32_t r = 0; r < 200 && across.empty(); ++r) {
        const std::string n = NameOf(r);
        for (std::size_t at = 1; at + 4 <= n.size() && across.empty(); at += 2) {
            const auto b = static_cast<unsigned char>(n[at]);
            if (b >= 0xB0 && b <= 0xC8) across = n.substr(at, 4);
        }
    }
    ASSERT_FALSE(across.empty());
    struct Case {
        std::string query;
        const char* what;
    } cases[] = {
        {K("들"), "one syllable"},
        {K("성"), "one syllable"},
        {K("당"), "one syllable ending a common kind word"},
        {first.substr(0, 2), "the first syllable of the first name"},
        {last.substr(last.size() - 2), "the last syllable of the last name"},
        {K("퓨"), "one syllable no name holds"},
        {K("들성"), "two syllables"},
        {K("식당"), "a kind word ending hundreds of names"},
        {K("약국"), "a kind word at name ends"},
        {first.substr(0, 4), "the start of the first name"},
        {middle.substr(0, 4), "the start of a middle name"},
        {middle.substr(middle.size() - 4), "the end of a middle name"},
        {last.substr(last.size() - 6), "three syllables ending the last name"},
        {across, "bytes across syllables"},
        {across.substr(0, 2), "two bytes across syllables"},
        {middle.substr(0, 6), "three syllables"},
        {middle, "a whole name"},
        {K("퓨퓨"), "no name holds it"},
        {K("가나다라마바"), "six syllables, likely in no name"},
        {K("들성 식당"), "two words"},
        {K("들성 식당 약국"), "three words"},
        {K("식당 약국 병원"), "three common words"},
        {K("들성 가"), "a one-syllable second word"},
        {K("당 성 들"), "three one-syllable words"},
        {K("퓨 식당"), "a syllable no name holds beside a common word"},
        {"GS25", "Latin letters and digits, in no name"},
        {"A", "one byte"},
        {K("들서"), "a syllable still being typed"},
    };
    for (const Case& c : cases) {
        const ScanAnswer want = Scanned(root, c.query);
        const bool found = m.Search(c.query.c_str());
        EXPECT_EQ(found, want.found) << c.what;
        EXPECT_TRUE(m.LastSearchIndexed()) << c.what;
        EXPECT_TRUE(Rows(m) == want.rows)
            << c.what << ": " << Rows(m).size() << " hits against the scan's " << want.rows.size();
    }
    // The table reaches the hundred-hit limit and the single hit.
    ASSERT_TRUE(m.Search(K("식당").c_str()));
    EXPECT_EQ(m.GetCount(), 100);
    ASSERT_TRUE(m.Search(middle.c_str()));
    EXPECT_GE(m.GetCount(), 1);
}

TEST_F(NameIndexTest, DamagedStaleOrShortIndexIsRefusedAndTheScanAnswers) {
    const std::string idx = root.Read("SearchDB/nVelko.idx");
    const std::string db = root.Read("SearchDB/nVelko.db");
    const std::uint32_t entries = tolvik::Le32(reinterpret_cast<const std::uint8_t*>(idx.data()) + 32);
    const std::uint32_t postings = tolvik::Le32(reinterpret_cast<const std::uint8_t*>(idx.data()) + 40);
    ASSERT_GT(entries, 100u);
    // The list of 식당's four bytes, which the queries below read.
    const std::string sikdang = K("식당");
    const std::uint32_t key = static_cast<std::uint32_t>(static_cast<unsigned char>(sikdang[0])) << 24 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(sikdang[1])) << 16 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(sikdang[2])) << 8 |
                              static_cast<unsigned char>(sikdang[3]);
    // 식당's list is one of blocks: its table, then the data of each block.
    std::size_t listAt = 0, entryAt = 0, count = 0;
    for (std::uint32_t e = 0; e < entries; ++e) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(idx.data()) + 64 + 20 * e;
        if (tolvik::Le32(p) == key) {
            listAt = postings + tolvik::Le32(p + 4);
            count = tolvik::Le32(p + 12);
            entryAt = 64 + 20 * e;
        }
    }
    ASSERT_GT(listAt, 0u);
    ASSERT_GT(count, 3u * 128) << "식당's list has at least four blocks";
    const std::size_t blocks = (count + 127) / 128;
    const std::size_t firstBlockAt = listAt + 12 * blocks;
    // The last block but one: 128 records, so its data are not empty.
    const std::size_t lateBlockAt = listAt + tolvik::Le32(reinterpret_cast<const std::uint8_t*>(idx.data()) +
                                                          listAt + 12 * (blocks - 2) + 4);
    ASSERT_EQ(firstBlockAt,
              listAt + tolvik::Le32(reinterpret_cast<const std::uint8_t*>(idx.data()) + listAt + 4));
    auto flip = [](std::string s, std::size_t at) {
        s[at] = static_cast<char>(s[at] ^ 0x10);
        return s;
    };
    // 식당's key given to the entry beside it in its block of 64 as well: two equal keys.
    const std::size_t besideAt = (entryAt - 64) / 20 % 64 == 0 ? entryAt + 20 : entryAt - 20;
    std::string twice = idx;
    twice.replace(besideAt, 4, idx.substr(entryAt, 4));
    // The last entry's list said to end short of the postings' end, in a block of the directory
    // that no query below reads (every key of theirs lies before it): opening does not read the
    // directory whole, so the damage goes unseen.
    const std::size_t lastAt = 64 + 20 * (entries - 1);
    const std::uint32_t lastBlockKey =
        tolvik::Le32(reinterpret_cast<const std::uint8_t*>(idx.data()) + 64 + 20 * ((entries - 1) / 64 * 64));
    for (const std::string& q : {K("들성"), K("식당"), K("약국"), K("가나 식당")})
        for (std::size_t at = 0; at + 4 <= q.size(); ++at) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(q.data() + at);
            ASSERT_LT(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3],
                      lastBlockKey);
        }
    std::string shortLast = idx;
    shortLast[lastAt + 8] = static_cast<char>(shortLast[lastAt + 8] - 1);
    struct Case {
        const char* what;
        std::string index, names;
        bool opens;                            // refused, if at all, only when the damaged part is read
        bool refused;                          // refused when the queries read the damaged part
        std::vector<std::string> queries = {}; // the queries below when empty
    } cases[] = {
        {"cut short", idx.substr(0, idx.size() - 1), db, false, true},
        {"header only", idx.substr(0, 64), db, false, true},
        {"empty", std::string(), db, false, true},
        {"a header byte changed", flip(idx, 17), db, false, true},
        {"the offset of 식당's list changed", flip(idx, entryAt + 4), db, true, true},
        {"the length of 식당's list changed", flip(idx, entryAt + 8), db, true, true},
        // The count says how many records the last block holds, which a walk holds to the block
        // when it reads it: 식당 beside a word of the last name walks to the end of the list.
        {"the record count of 식당's list changed",
         flip(idx, entryAt + 12),
         db,
         true,
         true,
         {K("식당"), K("식당") + " " + NameOf(19999).substr(0, 4)}},
        {"the hash of 식당's list changed", flip(idx, entryAt + 16), db, true, true},
        {"식당's key twice", twice, db, true, true},
        {"a byte of the table of 식당's list changed", flip(idx, listAt + 5), db, true, true},
        {"a byte of the first block of 식당's list changed", flip(idx, firstBlockAt), db, true, true},
        // The first hundred holders of 식당 lie in its first blocks: the damage goes unseen, and
        // the hits are whole.
        {"a byte of the last block but one of 식당's list changed",
         flip(idx, lateBlockAt),
         db,
         true,
         false,
         {K("식당")}},
        {"the last entry's length changed", shortLast, db, true, false},
        {"the name database's version text changed", idx, flip(db, 3), false, true},
        {"a name changed", idx,
         flip(db, tolvik::Le32(reinterpret_cast<const std::uint8_t*>(db.data()) + 68) + 1), false, true},
        {"the name database grew", idx, db + std::string(40, 'A'), false, true},
    };
    // Queries of the index, 식당's list among them.
    const std::vector<std::string> queries = {K("들성"), K("식당"), K("약국"), K("가나 식당")};
    for (const Case& c : cases) {
        root.MakeFile("SearchDB/nVelko.idx", c.index);
        root.MakeFile("SearchDB/nVelko.db", c.names);
        CNameMatcher m;
        ASSERT_TRUE(m.OpenOn(kNames, kAdmin)) << c.what;
        EXPECT_EQ(m.HasIndex(), c.opens) << c.what;
        bool refusedOnRead = false;
        for (const std::string& q : c.queries.empty() ? queries : c.queries) {
            const ScanAnswer want = Scanned(root, q);
            EXPECT_EQ(m.Search(q.c_str()), want.found) << c.what;
            EXPECT_TRUE(Rows(m) == want.rows) << c.what;
            refusedOnRead |= c.opens && !m.LastSearchIndexed();
        }
        if (c.opens) {
            EXPECT_EQ(refusedOnRead, c.refused) << c.what;
            EXPECT_EQ(m.HasIndex(), !c.refused) << c.what;
        }
    }
    // The same files again, whole: the index is taken.
    root.MakeFile("SearchDB/nVelko.idx", idx);
    root.MakeFile("SearchDB/nVelko.db", db);
    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    EXPECT_TRUE(m.HasIndex());
}

// A long word's candidates are the records holding all its pairs of neighbouring characters,
// which need not hold the word: 가나대나다병원 holds 가나 and 나다 but not 가나다. A
// hundred of them, named for both words of 가나다 병원 but holding only 병원, must not crowd out
// the record that holds 가나다 (better) nor the earlier ones holding 병원 (equal, read first).
TEST(NameIndexCandidates, RecordsHoldingPartsOfALongWordDoNotCrowdOutTheHits) {
    TempRoot root;
    std::vector<std::string> names;
    char digits[12]; // room for any int, which the format's width does not bound
    for (int i = 0; i < 100; ++i) {
        std::snprintf(digits, sizeof digits, "%03d", i);
        names.push_back(K("병원") + digits);
    }
    for (int i = 0; i < 100; ++i) names.push_back(K("가나대나다병원"));
    names.push_back(K("가나다"));
    DbHeaderFields f;
    f.recordBase = 84;
    f.recordEnd = static_cast<std::uint32_t>(84 + 40 * names.size());
    SearchBytes db = DbHeaderBytes(f);
    unsigned i = 0;
    for (const std::string& n : names) NameRecordBytes(db, n, 6733, ++i, 0, 1, 3, 0);
    root.MakeFile("SearchDB/nVelko.db", db.s);
    root.MakeFile("SearchDB/AdminName.db", AdminNameBytes({"한울남도", "누리광역시", "가람시"}));
    mkdev::WriteNameIndex(root.Host("SearchDB"));

    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(m.HasIndex());
    ASSERT_TRUE(m.Search(K("가나다 병원").c_str()));
    EXPECT_TRUE(m.LastSearchIndexed());
    // Worked out from the scoring: 가나다 alone scores 5, every 병원 record 6, in file order.
    std::vector<std::string> want{K("가나다")};
    for (int k = 0; k < 99; ++k) want.push_back(names[static_cast<std::size_t>(k)]);
    std::vector<std::string> got;
    for (const Row& r : Rows(m)) got.push_back(r.name);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(Rows(m) == Scanned(root, K("가나다 병원")).rows);
}

// The same records ahead of those that hold both words: the walk of the records named for both
// judges the hundred that hold 병원 alone before it reaches the twenty that score 2. They take
// no place a better hit needs, so the walk goes on until the twenty are found.
TEST(NameIndexCandidates, RecordsHoldingPartsOfALongWordDoNotEndTheWalkBeforeTheBestHits) {
    TempRoot root;
    std::vector<std::string> names(100, K("가나대나다병원"));
    char digits[12]; // room for any int, which the format's width does not bound
    for (int i = 0; i < 20; ++i) {
        std::snprintf(digits, sizeof digits, "%02d", i);
        names.push_back(K("가나다병원") + digits);
    }
    DbHeaderFields f;
    f.recordBase = 84;
    f.recordEnd = static_cast<std::uint32_t>(84 + 40 * names.size());
    SearchBytes db = DbHeaderBytes(f);
    unsigned i = 0;
    for (const std::string& n : names) NameRecordBytes(db, n, 6733, ++i, 0, 1, 3, 0);
    root.MakeFile("SearchDB/nVelko.db", db.s);
    root.MakeFile("SearchDB/AdminName.db", AdminNameBytes({"한울남도", "누리광역시", "가람시"}));
    mkdev::WriteNameIndex(root.Host("SearchDB"));

    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(m.HasIndex());
    ASSERT_TRUE(m.Search(K("가나다 병원").c_str()));
    EXPECT_TRUE(m.LastSearchIndexed());
    // The twenty holding both words (score 2), then the first 80 holding 병원 alone (6).
    std::vector<std::string> want(names.begin() + 100, names.end());
    want.insert(want.end(), names.begin(), names.begin() + 80);
    std::vector<std::string> got;
    for (const Row& r : Rows(m)) got.push_back(r.name);
    EXPECT_EQ(got, want);
}

// An index written byte by byte from the layout, for five names: it names record 1 alone for
// 가람, records 0 and 3 for 시청, record 1 for the one syllable 역 and record 4 for the letters GS
// and for S alone, and has no key 람 though four names hold it. Hits then come from those records
// only (so it is read, not bypassed, for one character as for two); 가람's list names record 1
// though records 0, 2 and 4 hold 가람 too, which shows the search trusts the index for which
// records to read but judges each record itself.
TEST(NameIndexLayout, HandWrittenIndexIsReadAsLaidOut) {
    TempRoot root;
    const std::vector<std::string> names = {K("가람시청"), K("가람역"), K("나래가람"), K("누리시청"),
                                            K("GS가람")};
    DbHeaderFields f;
    f.recordBase = 84;
    f.recordEnd = 84 + 40 * 5;
    SearchBytes db = DbHeaderBytes(f);
    unsigned i = 0;
    for (const std::string& n : names) NameRecordBytes(db, n, 6733, ++i, 0, 1, 3, 0);
    root.MakeFile("SearchDB/nVelko.db", db.s);
    root.MakeFile("SearchDB/AdminName.db", AdminNameBytes({"한울남도", "누리광역시", "가람시"}));

    auto fnv = [](const std::string& s, std::uint32_t h = 2166136261u) {
        for (unsigned char c : s) h = (h ^ c) * 16777619u;
        return h;
    };
    // Keys: GS = 47 00 53 00, S = 53 00 and nothing, 가람 = B0 A1 B6 F7, 시청 = BD C3 C3 BB,
    // 역 = BF AA and nothing.
    const std::string listGs = "\x04", listS = "\x04", listGaram = "\x01",
                      listSicheong = std::string("\x00\x03", 2), listYeok = "\x01";
    SearchBytes dir;
    dir.u32(0x47005300u).u32(0).u32(1).u32(1).u32(fnv(listGs));
    dir.u32(0x53000000u).u32(1).u32(1).u32(1).u32(fnv(listS));
    dir.u32(0xB0A1B6F7u).u32(2).u32(1).u32(1).u32(fnv(listGaram));
    dir.u32(0xBDC3C3BBu).u32(3).u32(2).u32(2).u32(fnv(listSicheong));
    dir.u32(0xBFAA0000u).u32(5).u32(1).u32(1).u32(fnv(listYeok));
    const std::string postings = listGs + listS + listGaram + listSicheong + listYeok;
    std::uint32_t sampled = 2166136261u;
    // 64 samples at k x 5 / 64, then the last record.
    for (int k = 0; k < 64; ++k) sampled = fnv(db.s.substr(84 + 40 * (k * 5 / 64), 40), sampled);
    sampled = fnv(db.s.substr(84 + 40 * 4, 40), sampled);
    SearchBytes h;
    h.text("VKNGRAM1", 8).u32(3).u32(2).u32(static_cast<std::uint32_t>(db.s.size())).u32(5);
    h.u32(fnv(db.s.substr(0, 84)))
        .u32(sampled)
        .u32(5)
        .u32(64)
        .u32(64 + 5 * 20)
        .u32(static_cast<std::uint32_t>(postings.size()))
        .u32(fnv(dir.s))
        .u32(0)
        .u32(0);
    h.u32(fnv(h.s));
    ASSERT_EQ(h.s.size(), 64u);
    root.MakeFile("SearchDB/nVelko.idx", h.s + dir.s + postings);

    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(m.HasIndex());
    auto names_ = [&] {
        std::vector<std::string> out;
        for (const Row& r : Rows(m)) out.push_back(Cp949ToUtf8(r.name.c_str()));
        return out;
    };
    struct Case {
        std::string query;
        std::vector<std::string> hits;
    } cases[] = {
        {K("가람"), {"가람역"}},
        // 가람시청 holds both words (2), 누리시청 the first (5), 가람역 the second (6).
        {K("시청 가람"), {"가람시청", "누리시청", "가람역"}},
        {K("역"), {"가람역"}},
        {"GS", {"GS가람"}},
        {"S", {"GS가람"}},
        {K("나래"), {}}, // a key absent from the index: in no name
        {K("람"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.Search(c.query.c_str()), !c.hits.empty()) << Cp949ToUtf8(c.query);
        EXPECT_TRUE(m.LastSearchIndexed()) << Cp949ToUtf8(c.query);
        EXPECT_EQ(names_(), c.hits) << Cp949ToUtf8(c.query);
    }

    // The same bytes said to be of the former layout (version 2, keys of four bytes) are refused,
    // and the scan answers.
    SearchBytes old;
    old.s = h.s.substr(0, 60);
    old.patch32(8, 2);
    old.patch32(12, 4);
    old.u32(fnv(old.s));
    root.MakeFile("SearchDB/nVelko.idx", old.s + dir.s + postings);
    CNameMatcher scan;
    ASSERT_TRUE(scan.OpenOn(kNames, kAdmin));
    EXPECT_FALSE(scan.HasIndex());
    ASSERT_TRUE(scan.Search(K("람").c_str()));
    EXPECT_EQ(scan.GetCount(), 4);
}

// A list of more than 128 records comes in blocks, written here byte by byte from the layout: 가람
// names the 129 odd records 1 to 257, block 0 the first 128 (1, then 127 differences of 2, up to
// 255) and block 1 the last one (257 in the table, and no data). Of the 300 records only 0, 2, 255,
// 257 and 259 hold 가람: the hits are the two the index names, so the walk crosses into block 1
// through its table entry and reads its empty data, and records 0, 2 and 259, which the index does
// not name, are not read.
TEST(NameIndexLayout, HandWrittenBlocksAreReadAsLaidOut) {
    TempRoot root;
    std::vector<std::string> names;
    for (int r = 0; r < 300; ++r) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%03d", r);
        const bool garam = r == 0 || r == 2 || r == 255 || r == 257 || r == 259;
        names.push_back((garam ? K("가람") : K("누리")) + digits);
    }
    DbHeaderFields f;
    f.recordBase = 84;
    f.recordEnd = static_cast<std::uint32_t>(84 + 40 * names.size());
    SearchBytes db = DbHeaderBytes(f);
    unsigned i = 0;
    for (const std::string& n : names) NameRecordBytes(db, n, 6733, ++i, 0, 1, 3, 0);
    root.MakeFile("SearchDB/nVelko.db", db.s);
    root.MakeFile("SearchDB/AdminName.db", AdminNameBytes({"한울남도", "누리광역시", "가람시"}));

    auto fnv = [](const std::string& s, std::uint32_t h = 2166136261u) {
        for (unsigned char c : s) h = (h ^ c) * 16777619u;
        return h;
    };
    const std::string block0(127, '\x02');
    SearchBytes table;
    table.u32(1).u32(24).u32(fnv(block0));
    table.u32(257).u32(24 + 127).u32(fnv(""));
    const std::string list = table.s + block0;
    SearchBytes dir;
    dir.u32(0xB0A1B6F7u).u32(0).u32(static_cast<std::uint32_t>(list.size())).u32(129).u32(fnv(table.s));
    std::uint32_t sampled = 2166136261u;
    for (int k = 0; k < 64; ++k) sampled = fnv(db.s.substr(84 + 40 * (k * 300 / 64), 40), sampled);
    sampled = fnv(db.s.substr(84 + 40 * 299, 40), sampled);
    SearchBytes h;
    h.text("VKNGRAM1", 8).u32(3).u32(2).u32(static_cast<std::uint32_t>(db.s.size())).u32(300);
    h.u32(fnv(db.s.substr(0, 84)))
        .u32(sampled)
        .u32(1)
        .u32(64)
        .u32(64 + 20)
        .u32(static_cast<std::uint32_t>(list.size()))
        .u32(fnv(dir.s))
        .u32(0)
        .u32(0);
    h.u32(fnv(h.s));
    root.MakeFile("SearchDB/nVelko.idx", h.s + dir.s + list);

    CNameMatcher m;
    ASSERT_TRUE(m.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(m.HasIndex());
    ASSERT_TRUE(m.Search(K("가람").c_str()));
    EXPECT_TRUE(m.LastSearchIndexed());
    std::vector<std::string> got;
    for (const Row& r : Rows(m)) got.push_back(Cp949ToUtf8(r.name.c_str()));
    EXPECT_EQ(got, (std::vector<std::string>{"가람255", "가람257"}));

    // Block 0's last difference made 0 (its hash made to agree): the list breaks its rule
    // (ascending), the index is refused where the walk reads it, and the scan answers.
    const std::string bad = block0.substr(0, 126) + std::string(1, '\0');
    SearchBytes badTable;
    badTable.u32(1).u32(24).u32(fnv(bad)).u32(257).u32(24 + 127).u32(fnv(""));
    SearchBytes badDir;
    badDir.u32(0xB0A1B6F7u).u32(0).u32(static_cast<std::uint32_t>(list.size())).u32(129).u32(fnv(badTable.s));
    root.MakeFile("SearchDB/nVelko.idx", h.s + badDir.s + badTable.s + bad);
    CNameMatcher damaged;
    ASSERT_TRUE(damaged.OpenOn(kNames, kAdmin));
    ASSERT_TRUE(damaged.HasIndex());
    ASSERT_TRUE(damaged.Search(K("가람").c_str()));
    EXPECT_FALSE(damaged.LastSearchIndexed());
    EXPECT_FALSE(damaged.HasIndex());
    got.clear();
    for (const Row& r : Rows(damaged)) got.push_back(Cp949ToUtf8(r.name.c_str()));
    EXPECT_EQ(got, (std::vector<std::string>{"가람000", "가람002", "가람255", "가람257", "가람259"}));
}

} // namespace
