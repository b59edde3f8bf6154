// Where a host file lies in a device root, however the root and the file are named: as written,
// relative, through a link to the root, through a card folder that is a link to elsewhere, by a
// ".." after a link, through a bind mount; and no place for a file outside the root.
#include "tools/common/RootPath.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RootPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velko-rootpath-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_top = fs::canonical(pattern).string();
        // dev: the root; its card folder a link to a card elsewhere; other: a folder beside it.
        fs::create_directories(m_top + "/dev/My Documents/Velko");
        fs::create_directories(m_top + "/card/VelkoData");
        fs::create_directories(m_top + "/other");
        fs::create_directories(m_top + "/bound");
        fs::create_directory_symlink(m_top + "/card", m_top + "/dev/Storage Card");
        fs::create_directory_symlink(m_top + "/dev", m_top + "/link");
        fs::create_directory_symlink(m_top + "/dev/My Documents", m_top + "/docs");
        for (const char* f : {"/dev/My Documents/Velko/a.vkp", "/card/VelkoData/bR.vkp", "/other/c.vkp"})
            std::ofstream(m_top + f) << "route";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_top, ec);
    }

    std::string m_top;
};

using Parts = std::vector<std::string>;

TEST_F(RootPathTest, AFileIsFoundInTheRootHoweverBothAreNamed) {
    const std::string relative = fs::relative(m_top + "/dev", fs::current_path()).string();
    const std::vector<std::string> roots = {m_top + "/dev", m_top + "/dev/", m_top + "/link", relative,
                                            m_top + "/docs/.."};
    struct Case {
        const char* what;
        std::string file;
        bool inside;
        Parts parts;
    } cases[] = {
        {"as written", m_top + "/dev/My Documents/Velko/a.vkp", true, {"My Documents", "Velko", "a.vkp"}},
        {"through a link to the root",
         m_top + "/link/My Documents/Velko/a.vkp",
         true,
         {"My Documents", "Velko", "a.vkp"}},
        {"by a .. after a link into the root",
         m_top + "/docs/../My Documents/Velko/a.vkp",
         true,
         {"My Documents", "Velko", "a.vkp"}},
        {"through the card's link in the root",
         m_top + "/dev/Storage Card/VelkoData/bR.vkp",
         true,
         {"Storage Card", "VelkoData", "bR.vkp"}},
        // The card as the file system names it: not reached from the root.
        {"the card's own folder", m_top + "/card/VelkoData/bR.vkp", false, {}},
        // Reads as the root's VelkoData/bR.vkp, but leads to the card's.
        {"a .. after the card's link", m_top + "/dev/Storage Card/../card/VelkoData/bR.vkp", false, {}},
        {"a folder beside the root", m_top + "/other/c.vkp", false, {}},
        {"a file that is not there", m_top + "/dev/My Documents/Velko/none.vkp", false, {}},
    };
    for (const std::string& root : roots)
        for (const Case& c : cases) {
            SCOPED_TRACE(root + ": " + c.what);
            Parts parts;
            EXPECT_EQ(velko::PathInsideRoot(root, c.file, parts), c.inside);
            if (c.inside) {
                EXPECT_EQ(parts, c.parts);
            }
        }
}

// A bind mount of the root (another path to it that no link resolves), in a mount namespace of a
// child process: the file named through it is in the root named as written, and the other way.
TEST_F(RootPathTest, AFileIsFoundThroughABindMountOfTheRoot) {
    const std::string dev = m_top + "/dev", bound = m_top + "/bound";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dev.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        const Parts want = {"My Documents", "Velko", "a.vkp"};
        Parts one, two;
        const bool found = velko::PathInsideRoot(dev, bound + "/My Documents/Velko/a.vkp", one) &&
                           velko::PathInsideRoot(bound, dev + "/My Documents/Velko/a.vkp", two);
        ::_exit(found && one == want && two == want ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no bind mount can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
