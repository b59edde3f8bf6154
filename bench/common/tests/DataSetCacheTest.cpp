// A cached data set is used only when it is whole and was written by the same generator: anything
// else (none there, a write that was killed, an older generator's) is written anew, and a killed
// write of the new one leaves the old one as it was.
#include "bench/common/DataSetCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class DataSetCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velko_dataset_test_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_set = m_dir / "set";
        m_writes = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The data set as generator "gen-2" writes it, counting the writes.
    bool Ensure(const std::string& generator = "gen-2") {
        return benchdata::EnsureDataSet(m_set, "the test set", generator, [&](const fs::path& into) {
            ++m_writes;
            Put(into / "data.bin", "new data of " + generator);
        });
    }

    fs::path m_dir, m_set;
    int m_writes = 0;
};

TEST_F(DataSetCacheTest, WrittenAnewUnlessWholeAndOfThisGenerator) {
    struct Case {
        const char* name;
        const char* oldData;  // nullptr: no folder there
        const char* oldStamp; // nullptr: no stamp
        bool partialLeft;     // a killed write's folder beside it
        int writes;
    };
    const Case cases[] = {
        {"none cached", nullptr, nullptr, false, 1},
        {"a killed write: data without a stamp", "half", nullptr, true, 1},
        {"an older generator's", "old data", "gen-1", false, 1},
        {"this generator's", "kept data", "gen-2", false, 0},
        {"this generator's, with a killed write's folder beside it", "kept data", "gen-2", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.oldData) Put(m_set / "data.bin", c.oldData);
        if (c.oldStamp) Put(m_set / ".generator", c.oldStamp);
        if (c.partialLeft) Put(fs::path(m_set.string() + ".partial") / "data.bin", "half");
        ASSERT_TRUE(Ensure());
        EXPECT_EQ(m_writes, c.writes);
        EXPECT_EQ(Read(m_set / ".generator"), "gen-2");
        EXPECT_EQ(Read(m_set / "data.bin"), c.writes ? "new data of gen-2" : "kept data");
        if (c.writes) {
            EXPECT_FALSE(fs::exists(m_set.string() + ".partial"));
        }
        TearDown();
    }
}

TEST_F(DataSetCacheTest, AWriteThatDiesLeavesTheCachedSetAndNoStamp) {
    Put(m_set / "data.bin", "old data");
    Put(m_set / ".generator", "gen-1");
    // The generator stops half way (as when the process is killed): its folder holds data but no stamp.
    struct Killed {};
    EXPECT_THROW(benchdata::EnsureDataSet(m_set, "the test set", "gen-2",
                                          [](const fs::path& into) {
                                              Put(into / "data.bin", "half");
                                              throw Killed{};
                                          }),
                 Killed);
    EXPECT_EQ(Read(m_set / "data.bin"), "old data");
    EXPECT_FALSE(fs::exists(fs::path(m_set.string() + ".partial") / ".generator"));
    // The next run writes it whole.
    ASSERT_TRUE(Ensure());
    EXPECT_EQ(m_writes, 1);
    EXPECT_EQ(Read(m_set / "data.bin"), "new data of gen-2");
}

} // namespace
