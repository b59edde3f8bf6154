// The files' one writer: whole or not at all, never through what lies at the new file's name,
// on a full disk the old file kept, two writers of one file each leaving a whole file, and a claim
// of a new name won by exactly one of many.
#include "platform/files/WholeFile.h"

#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes "new" to "x" below the root, as a host path and as a device path.
bool WriteHost(const TempRoot& root) {
    std::string error;
    const bool ok = WriteWholeFile(root.Host("x"), "new", 3, error);
    EXPECT_EQ(ok, error.empty()) << error;
    return ok;
}

bool WriteDevice(const TempRoot&) {
    return WriteDeviceFile(u"\\x", "new", 3) != FALSE;
}

TEST(WholeFile, ReplacesTheFileWhateverLiesAtTheNewFilesName) {
    struct Case {
        const char* what;
        std::function<void(const TempRoot&)> place; // something at "x.new", beside "victim"
    };
    const Case cases[] = {
        {"nothing", [](const TempRoot&) {}},
        {"a file a save that died left", [](const TempRoot& r) { r.MakeFile("x.new", "stale and longer"); }},
        {"a link to another file",
         [](const TempRoot& r) { fs::create_symlink(r.Host("victim"), r.Host("x.new")); }},
        {"a link to nothing",
         [](const TempRoot& r) { fs::create_symlink(r.Host("absent"), r.Host("x.new")); }},
        {"a second name of another file",
         [](const TempRoot& r) { fs::create_hard_link(r.Host("victim"), r.Host("x.new")); }},
        {"a pipe", [](const TempRoot& r) { ASSERT_EQ(::mkfifo(r.Host("x.new").c_str(), 0644), 0); }},
    };
    for (const auto& write : {WriteHost, WriteDevice}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TempRoot root;
            root.MakeFile("victim", "victim");
            root.MakeFile("x", "old");
            c.place(root);
            ASSERT_TRUE(write(root));
            EXPECT_EQ(root.Read("x"), "new");
            EXPECT_EQ(root.Read("victim"), "victim");
            EXPECT_FALSE(root.Exists("absent"));
            EXPECT_FALSE(root.Exists("x.new"));
            struct stat st {};
            ASSERT_EQ(::lstat(root.Host("x").c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u);
        }
    }
}

TEST(WholeFile, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    TempRoot root;
    root.MakeFile("x", "old");
    // A folder where the new file goes is never removed: the write fails.
    fs::create_directory(root.Host("x.new"));
    std::string error;
    EXPECT_FALSE(WriteWholeFile(root.Host("x"), "new", 3, error));
    EXPECT_NE(error.find(root.Host("x")), std::string::npos) << error;
    EXPECT_EQ(root.Read("x"), "old");
    root.MakeFile("x.new/inside", "kept");
    EXPECT_FALSE(WriteDeviceFile(u"\\x", "new", 3));
    EXPECT_EQ(root.Read("x"), "old");
    EXPECT_EQ(root.Read("x.new/inside"), "kept");
    fs::remove_all(root.Host("x.new"));
    // A pipe or a folder as the target is left as it is.
    ASSERT_EQ(::mkfifo(root.Host("pipe").c_str(), 0644), 0);
    EXPECT_FALSE(WriteWholeFile(root.Host("pipe"), "new", 3, error));
    EXPECT_TRUE(fs::is_fifo(root.Host("pipe")));
    fs::create_directory(root.Host("folder"));
    EXPECT_FALSE(WriteWholeFile(root.Host("folder"), "new", 3, error));
    EXPECT_TRUE(fs::is_directory(root.Host("folder")));
    // A folder that does not exist.
    EXPECT_FALSE(WriteWholeFile(root.Host("absent/x"), "new", 3, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// A disk that fills up while the file is written (a file-size limit makes every write past it
// fail, as a full disk does): the old file stays, no new file is left, the reason is said.
TEST(WholeFile, AFullDiskKeepsTheOldFile) {
    TempRoot root;
    root.MakeFile("x", "old");
    const std::string target = root.Host("x");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(100000, 'n');
        std::string error;
        const bool ok = WriteWholeFile(target, big.data(), big.size(), error);
        ::_exit(!ok && error.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was called done or its reason not said";
    EXPECT_EQ(root.Read("x"), "old");
    EXPECT_FALSE(root.Exists("x.new"));
}

// Many writers of one file at once, each a content of its own: every write is done and the file
// is at every moment one of them whole.
TEST(WholeFile, WritersOfOneFileTakeTurns) {
    TempRoot root;
    const std::string target = root.Host("x");
    constexpr int kWriters = 8, kRounds = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string content(50000 + w * 1000, static_cast<char>('a' + w));
            for (int i = 0; i < kRounds; ++i) {
                std::string error;
                if (!WriteWholeFile(target, content.data(), content.size(), error)) ++failures;
            }
        });
    }
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const std::string seen = root.Read("x");
            if (seen.empty()) continue;
            const std::size_t w = static_cast<std::size_t>(seen[0] - 'a');
            if (seen.size() != 50000 + w * 1000 || seen.find_first_not_of(seen[0]) != std::string::npos)
                ++torn;
        }
    });
    for (std::thread& t : writers) t.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(root.Exists("x.new"));
}

// A new name claimed by many at once: exactly one claim holds, the others are told the name is
// taken, and the file is the winner's whole.
TEST(WholeFile, AClaimOfANewNameIsWonOnce) {
    TempRoot root;
    const std::string target = root.Host("claimed");
    constexpr int kClaims = 12;
    std::vector<int> errors(kClaims, -1);
    std::vector<std::thread> claims;
    for (int c = 0; c < kClaims; ++c) {
        claims.emplace_back([&, c] {
            WholeFileWriter writer(target, WholeFileWriter::Mode::kCreate);
            const std::string content(20000, static_cast<char>('a' + c));
            writer.Write(content);
            writer.Commit();
            errors[c] = writer.Error();
        });
    }
    for (std::thread& t : claims) t.join();
    int won = 0;
    for (int e : errors) {
        if (e == 0)
            ++won;
        else
            EXPECT_EQ(e, EEXIST);
    }
    EXPECT_EQ(won, 1);
    const std::string seen = root.Read("claimed");
    ASSERT_EQ(seen.size(), 20000u);
    EXPECT_EQ(seen.find_first_not_of(seen[0]), std::string::npos);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
}

TEST(WholeFile, DevicePathsReplaceOrClaim) {
    TempRoot root;
    root.MakeFile("My Documents/a.bin", "old");
    EXPECT_TRUE(WriteDeviceFile(u"\\My Documents\\A.bin", "new", 3));
    EXPECT_EQ(root.Read("My Documents/a.bin"), "new");
    EXPECT_FALSE(WriteDeviceFile(u"\\My Documents\\a.bin", "other", 5, false));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(root.Read("My Documents/a.bin"), "new");
    EXPECT_TRUE(WriteDeviceFile(u"\\My Documents\\b.bin", "b", 1, false));
    EXPECT_EQ(root.Read("My Documents/b.bin"), "b");
    FilesFailNextOperations(1);
    EXPECT_FALSE(WriteDeviceFile(u"\\My Documents\\a.bin", "x", 1));
    EXPECT_EQ(root.Read("My Documents/a.bin"), "new");
    // A streaming writer's path: the same checks, then the host path.
    EXPECT_EQ(DeviceFileToWrite(u"\\My Documents\\a.bin"), root.Host("My Documents/a.bin"));
    EXPECT_EQ(DeviceFileToWrite(u"\\My Documents\\a?.bin"), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    FilesFailNextOperations(1);
    EXPECT_EQ(DeviceFileToWrite(u"\\My Documents\\a.bin"), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
}

} // namespace
