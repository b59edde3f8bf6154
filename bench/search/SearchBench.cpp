// The name search on a national-scale name database (about 1,000,000 seeded names, written once
// into $VELKO_BENCH_SEARCH, default a folder under the system's temporary folder). The name
// dialog searches on every key release: every prefix of 1,000 seeded names, typed character by
// character, is timed through the prefix search and the first 12 rows of its list. Reports the
// 95th percentile and the worst time per key. Also reported: the expanded (word) search, which
// one button press starts, and the word search typed key by key: words of two to four
// syllables cut from the names at their starts, middles and ends, searched at every syllable
// from the second on, through the word index that the device builder writes beside the name
// database; and the words that end the names (식당, 아파트, ...), each held by about 50,000 of
// them, of which a search keeps the first 100: it reads as much of the index as those need, so
// a common word costs what a rare one does; and queries with a word of one syllable (a word of
// three syllables and one more syllable, a syllable alone, a syllable that no name holds), which
// the index answers as it answers longer words, beside the word of three syllables alone.
#include "bench/common/DataSetCache.h"
#include "GeneratorStamp.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "search/NameSearcher.h"
#include "search/SearchFormat.h"
#include "tools/mkdevice/NameIndexStage.h"
#include "tools/mkdevice/SearchStage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kNameSeed = 2026;
constexpr std::uint32_t kPickSeed = 7;
constexpr int kNames = 1000;

std::filesystem::path Root() {
    const char* env = std::getenv("VELKO_BENCH_SEARCH");
    const std::filesystem::path root =
        env ? env : (std::filesystem::temp_directory_path() / "velko_bench_search");
    const bool whole =
        benchdata::EnsureDataSet(root / "SearchDB", "the national name database and its word index",
                                 VELKO_BENCH_GENERATOR, [](const std::filesystem::path& db) {
                                     mkdev::WriteNationalNames(db.string(), kNameSeed);
                                     mkdev::WriteNameIndex(db.string());
                                 });
    return whole ? root : std::filesystem::path();
}

// 1,000 names picked at random from the database's records.
std::vector<std::string> PickNames(const std::filesystem::path& db) {
    std::ifstream in(db, std::ios::binary);
    std::uint8_t header[84];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const std::uint32_t base = tolvik::Le32(header + 68), end = tolvik::Le32(header + 76);
    const std::uint32_t count = (end - base) / 40;
    std::mt19937 rng(kPickSeed);
    std::vector<std::string> out;
    for (int i = 0; i < kNames && count > 0; ++i) {
        char name[21] = {};
        in.seekg(base + 40ull * (rng() % count));
        in.read(name, 20);
        out.push_back(name);
    }
    return out;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Opens the device's name database for a benchmark and picks its names; false (the benchmark
// skipped) when the database cannot be opened.
bool OpenNames(benchmark::State& state, CNameSearcher& searcher, std::vector<std::string>& names) {
    const std::filesystem::path root = Root();
    if (root.empty()) {
        state.SkipWithError("the national name database could not be written");
        return false;
    }
    DeviceRoot::SetRoot(root.string());
    names = PickNames(root / "SearchDB" / "nVelko.db");
    if (!searcher.Create() || !searcher.OpenOn(u"SearchDB\\nVelko.db", u"SearchDB\\AdminName.db")) {
        state.SkipWithError("the name database cannot be opened");
        return false;
    }
    return true;
}

void TypedPrefixes(benchmark::State& state) {
    std::vector<std::string> names;
    CNameSearcher searcher;
    if (!OpenNames(state, searcher, names)) return;
    for (auto _ : state) {
        std::vector<double> ms;
        for (const std::string& name : names) {
            for (std::size_t at = 0; at < name.size();) {
                const auto c = static_cast<unsigned char>(name[at]);
                at += (c >= 0x21 && c <= 0x7F) ? 1 : 2;
                const std::string prefix = name.substr(0, std::min(at, name.size()));
                const auto t0 = std::chrono::steady_clock::now();
                int code = 0;
                if (searcher.SearchPrefix(prefix.c_str(), code)) {
                    NameHit hit;
                    for (int i = 0; i < 12 && i < searcher.GetCount(); ++i) searcher.GetHit(i, hit);
                }
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (code != 2) state.SkipWithError("a prefix of a stored name found nothing");
            }
        }
        state.counters["keys"] = static_cast<double>(ms.size());
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    }
}

void ExpandedSearch(benchmark::State& state) {
    std::vector<std::string> names;
    CNameSearcher searcher;
    if (!OpenNames(state, searcher, names)) return;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i) {
            // Two words: the middle of one name and the start of another.
            const std::string& a = names[static_cast<std::size_t>(i)];
            const std::string& b = names[static_cast<std::size_t>(i + 10)];
            const std::string query = a.substr(2, 4) + " " + b.substr(0, 4);
            const auto t0 = std::chrono::steady_clock::now();
            int code = 0;
            searcher.SearchExpanded(query.c_str(), code);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    }
}

void WordSearchTyped(benchmark::State& state) {
    std::vector<std::string> names;
    CNameSearcher searcher;
    if (!OpenNames(state, searcher, names)) return;
    std::mt19937 rng(kPickSeed);
    for (auto _ : state) {
        std::vector<double> ms;
        int hits = 0;
        for (const std::string& name : names) {
            // The names are whole syllables (two bytes each).
            const std::size_t syllables = name.size() / 2;
            if (syllables < 2) continue;
            const std::size_t length = std::min<std::size_t>(syllables, 2 + rng() % 3);
            const std::size_t from = rng() % (syllables - length + 1);
            for (std::size_t typed = 2; typed <= length; ++typed) {
                const std::string word = name.substr(2 * from, 2 * typed);
                const auto t0 = std::chrono::steady_clock::now();
                int code = 0;
                if (searcher.SearchExpanded(word.c_str(), code)) {
                    NameHit hit;
                    for (int i = 0; i < 12 && i < searcher.GetCount(); ++i) searcher.GetHit(i, hit);
                    ++hits;
                }
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        if (hits != static_cast<int>(ms.size()))
            state.SkipWithError("a word cut from a stored name found nothing");
        state.counters["keys"] = static_cast<double>(ms.size());
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    }
}

void CommonWords(benchmark::State& state) {
    std::vector<std::string> names;
    CNameSearcher searcher;
    if (!OpenNames(state, searcher, names)) return;
    static const char* const kKinds[] = {"식당", "병원", "약국", "주유소", "마트", "학교", "은행",
                                         "공원", "교회", "빌딩", "아파트", "의원", "카페", "시장",
                                         "센터", "상가", "호텔", "정비",   "서점", "초교"};
    for (auto _ : state) {
        std::vector<double> ms;
        for (int round = 0; round < 5; ++round) {
            for (const char* kind : kKinds) {
                const std::string word = Utf8ToCp949(kind);
                const auto t0 = std::chrono::steady_clock::now();
                int code = 0;
                if (!searcher.SearchExpanded(word.c_str(), code) || searcher.GetCount() != 100)
                    state.SkipWithError("a word that ends 50,000 names found fewer than 100");
                NameHit hit;
                for (int i = 0; i < 12; ++i) searcher.GetHit(i, hit);
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        state.counters["searches"] = static_cast<double>(ms.size());
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    }
}

void OneSyllableWords(benchmark::State& state) {
    std::vector<std::string> names;
    CNameSearcher searcher;
    if (!OpenNames(state, searcher, names)) return;
    // 퓨 is none of the syllables the seeded names are made of.
    const std::string absent = Utf8ToCp949("퓨");
    for (auto _ : state) {
        std::vector<double> words, withSyllable, alone, nothing;
        auto time = [&](const std::string& query, std::vector<double>& ms, bool finds) {
            const auto t0 = std::chrono::steady_clock::now();
            int code = 0;
            const bool found = searcher.SearchExpanded(query.c_str(), code);
            NameHit hit;
            for (int i = 0; found && i < 12 && i < searcher.GetCount(); ++i) searcher.GetHit(i, hit);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (found != finds) state.SkipWithError("a query found other than its words say");
        };
        for (int i = 0; i < 20; ++i) {
            // The names are whole syllables (two bytes each), three or more of them.
            const std::string& a = names[static_cast<std::size_t>(i)];
            const std::string& b = names[static_cast<std::size_t>(i + 20)];
            const std::string word = a.substr(0, 6), syllable = b.substr(2, 2);
            time(word, words, true);
            time(word + " " + syllable, withSyllable, true);
            time(syllable, alone, true);
            time(absent, nothing, false);
        }
        state.counters["words_median_ms"] = Percentile(words, 0.5);
        state.counters["with_syllable_median_ms"] = Percentile(withSyllable, 0.5);
        state.counters["syllable_median_ms"] = Percentile(alone, 0.5);
        state.counters["nothing_median_ms"] = Percentile(nothing, 0.5);
        state.counters["worst_ms"] = std::max({*std::max_element(words.begin(), words.end()),
                                               *std::max_element(withSyllable.begin(), withSyllable.end()),
                                               *std::max_element(alone.begin(), alone.end()),
                                               *std::max_element(nothing.begin(), nothing.end())});
    }
}

BENCHMARK(TypedPrefixes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExpandedSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WordSearchTyped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CommonWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OneSyllableWords)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
