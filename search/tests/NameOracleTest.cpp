// The name search against an oracle that works its hits out its own way (NameOracle.h), on
// 100,000 seeded names whose kind words (식당, 아파트, ...) each end some 5,000 of them: the
// prefix search, and the word search of rare and common words, alone and together, through the
// word index beside the database, whose long lists a search walks only as far as its hits need.
#include "search/tests/NameOracle.h"
#include "search/tests/SearchBytes.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "tools/mkdevice/NameIndexStage.h"
#include "tools/mkdevice/SearchStage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char16_t* kNames = u"SearchDB\\nVelko.db";
const char16_t* kAdmin = u"SearchDB\\AdminName.db";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class NameOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mkdev::WriteNationalNames(Folder() + "/SearchDB", 91, 100000);
        mkdev::WriteNameIndex(Folder() + "/SearchDB");
        s_files = new nameoracle::Files(nameoracle::Read(ReadAll(Folder() + "/SearchDB/nVelko.db"),
                                                         ReadAll(Folder() + "/SearchDB/AdminName.db")));
    }
    static void TearDownTestSuite() {
        delete s_files;
        s_files = nullptr;
        std::filesystem::remove_all(Folder());
    }
    // One folder per process: the suite's tests run as processes of their own, side by side.
    static std::string Folder() {
        return std::filesystem::temp_directory_path().string() + "/velko-nameoracle-test-" +
               std::to_string(::getpid());
    }
    void SetUp() override {
        DeviceRoot::SetRoot(Folder());
        ASSERT_TRUE(searcher.Create());
        ASSERT_TRUE(searcher.OpenOn(kNames, kAdmin));
    }
    static nameoracle::Files* s_files;
    CNameSearcher searcher;
};

nameoracle::Files* NameOracleTest::s_files = nullptr;

const char* const kKinds[] = {"식당", "병원", "약국", "주유소", "마트", "학교", "은행",
                              "공원", "교회", "빌딩", "아파트", "의원", "카페", "시장",
                              "센터", "상가", "호텔", "정비",   "서점", "초교"};

TEST_F(NameOracleTest, WordSearchGivesTheOraclesHits) {
    const nameoracle::Files& f = *s_files;
    ASSERT_EQ(f.records.size(), 100000u);
    std::vector<std::string> queries;
    // Common words: a kind alone, two kinds (held together by no name), a kind beside a rare word.
    for (const char* kind : kKinds) queries.push_back(K(kind));
    std::mt19937 rng(3);
    auto pick = [&] { return f.records[rng() % f.records.size()].name; };
    // Rare words: one to four syllables from a name's start, middle or end (its syllables are
    // two bytes each).
    auto cut = [&](const std::string& name) {
        const std::size_t syllables = name.size() / 2;
        const std::size_t length = std::min<std::size_t>(syllables, 1 + rng() % 4);
        const std::size_t starts[] = {0, (syllables - length) / 2, syllables - length};
        return name.substr(2 * starts[rng() % 3], 2 * length);
    };
    for (int i = 0; i < 120; ++i) queries.push_back(cut(pick()));
    for (int i = 0; i < 10; ++i) queries.push_back(pick()); // a whole name
    for (int i = 0; i < 20; ++i) {
        queries.push_back(K(kKinds[i]) + " " + K(kKinds[(i + 7) % 20]));
        queries.push_back(cut(pick()) + " " + K(kKinds[i]));
        queries.push_back(K(kKinds[i]) + "|" + cut(pick()));
        queries.push_back(cut(pick()) + "\t" + cut(pick()) + " " + cut(pick()));
        queries.push_back(K(kKinds[i]) + " " + cut(pick()) + " " + K(kKinds[(i + 3) % 20]));
    }
    // Four bytes across two syllables (the second byte of one, which here also reads as a
    // syllable's first, and the first of the next), which no typed word is but a query may be.
    for (int found = 0; found < 10;) {
        const std::string name = pick();
        const auto b = static_cast<unsigned char>(name[1]);
        if (name.size() < 6 || b < 0xB0 || b > 0xC8) continue;
        queries.push_back(name.substr(1, 4));
        ++found;
    }
    queries.push_back(K("퓨퓨"));                 // in no name
    queries.push_back(K("가나다라마바사아자차")); // twenty bytes, in no name
    queries.push_back("GS25");
    queries.push_back("A");
    for (const std::string& q : queries) {
        const std::vector<std::size_t> want = nameoracle::WordHits(f, q);
        int code = 0;
        const bool found = searcher.SearchExpanded(q.c_str(), code);
        ASSERT_EQ(found, !want.empty()) << Cp949ToUtf8(q);
        if (found) nameoracle::ExpectHits(searcher, f, want, Cp949ToUtf8(q));
    }
}

TEST_F(NameOracleTest, PrefixSearchGivesTheOraclesHits) {
    const nameoracle::Files& f = *s_files;
    std::mt19937 rng(4);
    std::vector<std::string> queries = {f.records.front().name, f.records.back().name, K("퓨"), "GS"};
    for (int i = 0; i < 40; ++i) {
        const std::string& name = f.records[rng() % f.records.size()].name;
        for (std::size_t length = 2; length <= name.size(); length += 2)
            queries.push_back(name.substr(0, length));
    }
    for (const std::string& q : queries) {
        const std::vector<std::size_t> want = nameoracle::PrefixHits(f, q);
        int code = 0;
        const bool found = searcher.SearchPrefix(q.c_str(), code);
        ASSERT_EQ(found, !want.empty()) << Cp949ToUtf8(q);
        if (found) nameoracle::ExpectHits(searcher, f, want, Cp949ToUtf8(q));
    }
}

} // namespace
