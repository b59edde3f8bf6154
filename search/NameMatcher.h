// The expanded name search: every name record is scanned for up to three words of the query
// anywhere in the name, as whole characters (a word begins where a character of the name begins;
// a double-byte character is never split), scored by which words it holds, and the best 100 are
// kept in score order (equal scores in file order). With a sound word index beside the name
// database, the query's words are looked up in it and only the records it names are read; the
// hits are the same as the scan's.
#pragma once

#include "search/NameEngine.h"
#include "search/NameFiles.h"
#include "search/NameIndex.h"

#include <cstdint>
#include <string>
#include <vector>

class CNameMatcher : public CNameEngine {
public:
    static constexpr std::size_t kMaxHits = 100;
    static constexpr std::uint32_t kChunkRecords = 20000;

    struct Hit {
        NameRecord record;
        std::uint8_t score = 100;
    };

    bool Reload(const char16_t* namePath, const char16_t* adminPath) override;
    bool OpenOn(const char16_t* namePath, const char16_t* adminPath) override;
    bool Search(const char* query) override;
    bool GetPosition(int i, _NAME_RESULT& result) override;
    std::uint32_t GetDetailNumber(int i) override;
    bool GetHit(int i, NameHit& hit) override;
    bool GetName(int i, char* buffer) override;
    bool GetLocal(int n, char* buffer) override;
    bool ReadEntry30(int n, char* buffer) override;
    int GetCount() override;
    void Clear() override;

    const std::vector<Hit>& Hits() const { return m_hits; }
    // The score of a record holding the words flagged (1 = all three ... 7 = only the third).
    static std::uint8_t Score(bool w1, bool w2, bool w3);
    // Whether the last OpenOn or Reload found a sound word index (searches then use it).
    bool HasIndex() const { return m_index.IsOpen(); }
    // Whether the last Search was answered through the index.
    bool LastSearchIndexed() const { return m_lastIndexed; }

private:
    const Hit* At(int i) const;
    // The score of a 40-byte record for the query's words; 0 when it holds none of them.
    std::uint8_t Judge(const std::uint8_t* record) const;
    bool Scan(std::uint32_t count);
    // The best 100 through the index; false when the index cannot answer the query.
    bool Indexed(std::uint32_t count, bool& ok);
    void OpenIndex(const char16_t* namePath);

    CNameFiles m_files;
    CNameIndex m_index;
    bool m_lastIndexed = false;
    std::vector<Hit> m_hits;
    std::string m_words[3];
};
