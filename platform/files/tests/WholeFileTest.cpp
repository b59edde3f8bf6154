// The files' one writer: whole or not at all, never through what lies at the new file's name,
// on a full disk the old file kept, two writers of one file each leaving a whole file, and a claim
// of a new name won by exactly one of many.
#include "platform/files/WholeFile.h"

#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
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

// Takes away, while it lives, what the writer may use of the file system.
class MissingFeatures {
public:
    explicit MissingFeatures(unsigned features) { PretendMissingFileFeatures(features); }
    ~MissingFeatures() { PretendMissingFileFeatures(0); }
    MissingFeatures(const MissingFeatures&) = delete;
    MissingFeatures& operator=(const MissingFeatures&) = delete;
};

// The file systems a new name is claimed on: every way there, without unnamed files, and a FAT
// card's (no unnamed files, no RENAME_NOREPLACE, no hard links), where the writer's last step
// claims the name by creating it, then renames the whole file over the claim.
struct FileSystem {
    const char* what;
    unsigned missing;
};
const FileSystem kFileSystems[] = {
    {"every feature", 0},
    {"no unnamed files", kUnnamedFiles},
    {"no RENAME_NOREPLACE", kUnnamedFiles | kRenameNoReplace},
    {"FAT: none of them", kUnnamedFiles | kRenameNoReplace | kHardLinks},
};

// A new name claimed by many at once: exactly one claim holds, the others are told the name is
// taken, and the file is the winner's whole.
TEST(WholeFile, AClaimOfANewNameIsWonOnce) {
    for (const FileSystem& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.what);
        const MissingFeatures missing(fileSystem.missing);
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
        // A name that is taken stays as it was; a device path's claim says so.
        EXPECT_FALSE(WriteDeviceFile(u"\\claimed", "other", 5, false));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(root.Read("claimed"), seen);
        EXPECT_TRUE(WriteDeviceFile(u"\\second", "second", 6, false));
        EXPECT_EQ(root.Read("second"), "second");
    }
}

// A save that would write the bytes the file holds leaves the file as it is: nothing renamed,
// nothing flushed, not even a new file made beside it. Anything else is written: other bytes, or
// a file that is not one of its own (a link, a second name of another file).
TEST(WholeFile, BytesTheFileHoldsAlreadyAreNotWrittenAgain) {
    struct Case {
        const char* what;
        std::function<void(const TempRoot&)> place; // "x", beside "other"
        std::string bytes;
        bool written;
    };
    const Case cases[] = {
        {"the same bytes", [](const TempRoot& r) { r.MakeFile("x", "same"); }, "same", false},
        {"nothing, as nothing", [](const TempRoot& r) { r.MakeFile("x", ""); }, "", false},
        {"other bytes of the length", [](const TempRoot& r) { r.MakeFile("x", "same"); }, "sane", true},
        {"more bytes", [](const TempRoot& r) { r.MakeFile("x", "same"); }, "same!", true},
        {"fewer bytes", [](const TempRoot& r) { r.MakeFile("x", "same"); }, "sam", true},
        {"no file", [](const TempRoot&) {}, "same", true},
        {"a link to a file of the bytes",
         [](const TempRoot& r) {
             r.MakeFile("other", "same");
             fs::create_symlink(r.Host("other"), r.Host("x"));
         },
         "same", true},
        {"a second name of a file of the bytes",
         [](const TempRoot& r) {
             r.MakeFile("other", "same");
             fs::create_hard_link(r.Host("other"), r.Host("x"));
         },
         "same", true},
    };
    for (const bool device : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (device ? ", a device path" : ", a host path"));
            TempRoot root;
            c.place(root);
            struct stat before {};
            const bool existed = ::lstat(root.Host("x").c_str(), &before) == 0;
            struct stat folderBefore {};
            ASSERT_EQ(::stat(root.Path().c_str(), &folderBefore), 0);
            ::usleep(20000); // a write would show in the times
            std::string error;
            if (device)
                ASSERT_TRUE(WriteDeviceFile(u"\\x", c.bytes.data(), c.bytes.size()));
            else
                ASSERT_TRUE(WriteWholeFile(root.Host("x"), c.bytes.data(), c.bytes.size(), error)) << error;
            EXPECT_EQ(root.Read("x"), c.bytes);
            struct stat after {};
            ASSERT_EQ(::lstat(root.Host("x").c_str(), &after), 0);
            struct stat folderAfter {};
            ASSERT_EQ(::stat(root.Path().c_str(), &folderAfter), 0);
            const bool same = existed && after.st_ino == before.st_ino &&
                              after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
                              after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                              folderAfter.st_mtim.tv_nsec == folderBefore.st_mtim.tv_nsec &&
                              folderAfter.st_mtim.tv_sec == folderBefore.st_mtim.tv_sec;
            EXPECT_EQ(same, !c.written);
            if (c.written) {
                EXPECT_TRUE(S_ISREG(after.st_mode) && after.st_nlink == 1u);
            }
            if (std::string(c.what).find("of the bytes") != std::string::npos) {
                EXPECT_EQ(root.Read("other"), "same");
            }
        }
    }
}

// A program that must tell the files it wrote from files others put there is told of each one
// just before it takes its name (killed between the two, it has been told of every file in
// place), with what the file is then; a save that writes nothing, or fails, tells nothing.
TEST(WholeFile, AnObserverIsToldOfEveryFileWritten) {
    TempRoot root;
    root.MakeFile("kept", "same");
    root.MakeFile("a", "old");
    std::vector<std::pair<std::string, struct stat>> told;
    std::vector<bool> inPlace;
    ObserveWrittenFiles([&](const std::string& path, const struct stat& st) {
        told.emplace_back(path, st);
        struct stat there {};
        inPlace.push_back(::lstat(path.c_str(), &there) == 0 && there.st_ino == st.st_ino);
    });
    std::string error;
    EXPECT_TRUE(WriteWholeFile(root.Host("a"), "a", 1, error));
    EXPECT_TRUE(WriteDeviceFile(u"\\b", "bb", 2, false));
    EXPECT_TRUE(WriteWholeFile(root.Host("kept"), "same", 4, error)); // the same bytes: not written
    EXPECT_FALSE(WriteWholeFile(root.Host("absent/c"), "c", 1, error));
    ObserveWrittenFiles(nullptr);
    EXPECT_TRUE(WriteWholeFile(root.Host("d"), "d", 1, error));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(inPlace, (std::vector<bool>{false, false}));
    const std::string names[] = {root.Host("a"), root.Host("b")};
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(told[i].first, names[i]);
        struct stat now {};
        ASSERT_EQ(::lstat(names[i].c_str(), &now), 0);
        EXPECT_EQ(told[i].second.st_ino, now.st_ino);
        EXPECT_EQ(told[i].second.st_dev, now.st_dev);
        EXPECT_EQ(told[i].second.st_size, static_cast<off_t>(i + 1));
        EXPECT_EQ(told[i].second.st_mtim.tv_sec, now.st_mtim.tv_sec);
        EXPECT_EQ(told[i].second.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
    }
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

// A claim whose writer was killed between claiming the name and renaming its file over it leaves
// an empty file at the name and its new file beside it. The next claim of the name takes the
// empty file's place, on every file system, and the new files that killed writers left beside
// names of the kind go; anything else stays: a file with bytes, an empty file with a second name,
// a new file a living writer holds, files of another kind, names a person chose.
TEST(WholeFile, AClaimCutShortNeitherBlocksTheNameNorLeavesItsFiles) {
    for (const FileSystem& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.what);
        const MissingFeatures missing(fileSystem.missing);
        TempRoot root;
        root.MakeFile("xR.vkp", "");              // the claim of a killed save
        root.MakeFile("xR.vkp.new", "half");      // its new file
        root.MakeFile("xR.vkp.Ab12Cd", "half");   // an earlier version's new file
        root.MakeFile("yR.vkp.new", "other");     // another save of the kind, killed
        root.MakeFile("yR.vkp.k3Jq9Z", "other");  // an earlier version's, of another name: stays
        root.MakeFile("yR.vkp", "");              // another name's claim: a save of that name takes it
        root.MakeFile("zR.vkp.new", "writing");   // a save that is still writing
        root.MakeFile("notes.txt.new", "notes");  // another kind of file
        root.MakeFile("xR.vkp.backup", "backup"); // a name a person chose
        root.MakeFile("wR.vkp", "saved");
        root.MakeFile("linked", "");
        fs::create_hard_link(root.Host("linked"), root.Host("vR.vkp"));
        const int living = ::open(root.Host("zR.vkp.new").c_str(), O_RDONLY);
        ASSERT_GE(living, 0);
        ASSERT_EQ(::flock(living, LOCK_EX), 0);

        ASSERT_TRUE(WriteDeviceFile(u"\\xR.vkp", "route", 5, false));
        EXPECT_EQ(root.Read("xR.vkp"), "route");
        // Names that hold a file stay taken.
        EXPECT_FALSE(WriteDeviceFile(u"\\wR.vkp", "other", 5, false));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_FALSE(WriteDeviceFile(u"\\vR.vkp", "other", 5, false));
        ::close(living);
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root.Path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names,
                  (std::set<std::string>{"xR.vkp", "yR.vkp.k3Jq9Z", "yR.vkp", "zR.vkp.new", "notes.txt.new",
                                         "xR.vkp.backup", "wR.vkp", "linked", "vR.vkp"}));
        EXPECT_EQ(root.Read("wR.vkp"), "saved");
        EXPECT_EQ(root.Read("zR.vkp.new"), "writing");
        // The other name's claim is taken over by its own save.
        ASSERT_TRUE(WriteDeviceFile(u"\\yR.vkp", "y", 1, false));
        EXPECT_EQ(root.Read("yR.vkp"), "y");
    }
}
