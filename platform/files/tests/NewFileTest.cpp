// A file written aside before it is renamed over its target is always made new: nothing that lies
// at its name (a stale file, a link, a second name of another file) is written through. (The
// device-path saves go through WholeFile.h; WholeFileTest covers them.)
#include "platform/files/NewFile.h"

#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    // Puts something at the aside name "x.new" beside "victim", a file outside the aside name.
    std::function<void(const TempRoot&)> place;
};

// Writes "new" through the aside name.
bool WriteHost(const TempRoot& root) {
    const int fd = CreateNewFile(root.Host("x.new"));
    if (fd < 0) return false;
    const bool ok = ::write(fd, "new", 3) == 3;
    ::close(fd);
    return ok;
}

TEST(NewFile, IsMadeNewWhateverLiesAtItsName) {
    const Case cases[] = {
        {"nothing", [](const TempRoot&) {}},
        {"a file an earlier save left", [](const TempRoot& r) { r.MakeFile("x.new", "stale and longer"); }},
        {"a link to another file",
         [](const TempRoot& r) { fs::create_symlink(r.Host("victim"), r.Host("x.new")); }},
        {"a link to nothing",
         [](const TempRoot& r) { fs::create_symlink(r.Host("absent"), r.Host("x.new")); }},
        {"a second name of another file",
         [](const TempRoot& r) { fs::create_hard_link(r.Host("victim"), r.Host("x.new")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        root.MakeFile("victim", "victim");
        c.place(root);
        ASSERT_TRUE(WriteHost(root));
        EXPECT_EQ(root.Read("victim"), "victim");
        EXPECT_FALSE(root.Exists("absent"));
        EXPECT_FALSE(fs::is_symlink(root.Host("x.new")));
        EXPECT_EQ(root.Read("x.new"), "new");
        struct stat st {};
        ASSERT_EQ(::stat(root.Host("x.new").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
    }
}

TEST(NewFile, AFolderAtItsNameIsRefusedAndKept) {
    TempRoot root;
    root.MakeFile("x.new/inside", "kept");
    EXPECT_LT(CreateNewFile(root.Host("x.new")), 0);
    EXPECT_EQ(root.Read("x.new/inside"), "kept");
}

} // namespace
