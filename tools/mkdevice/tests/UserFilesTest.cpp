// velko-mkdevice over a device the user has used: the user's files wait aside while the device is
// written and come back in place of the new ones however the build ends; device.ini keeps the
// user's lines; nothing of the device built before is left in the folders a build writes; files an
// earlier run left aside come back first, and what stands in their way is kept beside them; what
// cannot come back is said.
#include "tools/mkdevice/UserFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(UserFiles, DeviceIniKeepsTheUsersLinesAndTakesTheNewOnesItLacks) {
    const std::string built = "# Velko sample device\ncard=Storage Card\noem=hp iPAQ h2200\nceversion=4.20\n"
                              "trafficserver=127.0.0.1:15006\ndialup=ok\n";
    struct Case {
        const char* what;
        std::string users;
        std::string merged;
    } cases[] = {
        {"a user's servers, dial-up and second card",
         "card=Storage Card\ncard=SD Card\ntrafficserver=10.0.0.5:15006\nbusserver=10.0.0.6\ndialup=fail:KT\n"
         "oem=hp iPAQ h2200\nceversion=4.20\n",
         "card=Storage Card\ncard=SD Card\ntrafficserver=10.0.0.5:15006\nbusserver=10.0.0.6\ndialup=fail:KT\n"
         "oem=hp iPAQ h2200\nceversion=4.20\n"},
        // Keys are read as the device reads them: case and blanks aside.
        {"keys in another case, blanks around",
         "; my device\nTrafficServer = 10.0.0.5:15006\nCARD=Storage Card\n",
         "; my device\nTrafficServer = 10.0.0.5:15006\nCARD=Storage Card\noem=hp iPAQ h2200\nceversion=4.20\n"
         "dialup=ok\n"},
        // The new device's card is named even where the user's file named only another.
        {"another card only, no line break at the end", "card=SD Card\ndialup=fail:SKT",
         "card=SD Card\ndialup=fail:SKT\ncard=Storage Card\noem=hp iPAQ h2200\nceversion=4.20\n"
         "trafficserver=127.0.0.1:15006\n"},
        {"no user's file", "",
         "card=Storage Card\noem=hp iPAQ h2200\nceversion=4.20\ntrafficserver=127.0.0.1:15006\ndialup=ok\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(mkdev::MergeDeviceIni(c.users, built), c.merged) << c.what;
}

TEST(UserFiles, AreThoseOfTheHandheldAndOfEveryCardInsideTheDevice) {
    EXPECT_EQ(mkdev::UserPaths("card=Storage Card\n card = SD Card \ncard=../outside\ncard=/mnt/x\n"),
              (std::vector<std::string>{"My Documents", "Flash Disk", "objectstore", "registry.reg",
                                        "Storage Card/VelkoData", "SD Card/VelkoData"}));
}

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velko-userfiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_top = pattern;
        m_dir = m_top + "/dev";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_top, ec);
    }

    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A device the user has used.
    void Used() const {
        Write(m_dir + "/device.ini", "card=Storage Card\nbusserver=10.0.0.6\n");
        Write(m_dir + "/Storage Card/MapData/map.bin", "old map");
        Write(m_dir + "/Storage Card/MapData/Search/names.db", "old names"); // of another network
        Write(m_dir + "/dev/COM1", "the user's port");                       // no build writes it
        Write(m_dir + "/Storage Card/VelkoData/config.bin", "user settings");
        Write(m_dir + "/My Documents/Velko/DestPosition", "user recent");
        Write(m_dir + "/registry.reg", "user registry");
    }
    // What the builder writes.
    void Build() const {
        Write(m_dir + "/device.ini", "card=Storage Card\noem=hp iPAQ h2200\n");
        Write(m_dir + "/Storage Card/MapData/map.bin", "new map");
        Write(m_dir + "/Storage Card/VelkoData/config.bin", "sample settings");
        Write(m_dir + "/Storage Card/VelkoData/sample.vkp", "sample route"); // one the user removed
        Write(m_dir + "/My Documents/Velko/DestPosition", "sample recent");
        Write(m_dir + "/registry.reg", "sample registry");
    }
    void ExpectUsersFilesInPlace() const {
        EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/config.bin"), "user settings");
        EXPECT_EQ(Read(m_dir + "/My Documents/Velko/DestPosition"), "user recent");
        EXPECT_EQ(Read(m_dir + "/registry.reg"), "user registry");
        EXPECT_EQ(Read(m_dir + "/device.ini"), "card=Storage Card\nbusserver=10.0.0.6\noem=hp iPAQ h2200\n");
        EXPECT_EQ(Read(m_dir + "/dev/COM1"), "the user's port");
        EXPECT_FALSE(fs::exists(m_dir + ".user-files"));
    }
    int Run(const std::function<void()>& build) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = mkdev::BuildKeepingUserFiles(m_dir, {"Storage Card/MapData"}, build);
        m_out = ::testing::internal::GetCapturedStdout();
        m_err = ::testing::internal::GetCapturedStderr();
        return code;
    }

    std::string m_top, m_dir, m_out, m_err;
};

TEST_F(Device, TheUsersFilesComeBackHoweverTheBuildEnds) {
    struct Case {
        const char* what;
        std::function<void()> after; // what the build does once it has written the device
        int code;
    } cases[] = {
        {"done", [] {}, 0},
        {"failed", [] { throw std::runtime_error("no room"); }, 1},
        {"killed", [] { std::raise(SIGKILL); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Used();
        // (The build runs in a process of its own: what it finds it tells by how it ends.)
        EXPECT_EQ(Run([&] {
                      // While it builds, the user's files are out of its way.
                      if (fs::exists(m_dir + "/registry.reg"))
                          throw std::runtime_error("user files in place");
                      Build();
                      c.after();
                  }),
                  c.code);
        ExpectUsersFilesInPlace();
        EXPECT_EQ(Read(m_dir + "/Storage Card/MapData/map.bin"), "new map");
        // The device built before left nothing the new build does not write, and what the build
        // wrote in the user's folders does not come back with them.
        EXPECT_FALSE(fs::exists(m_dir + "/Storage Card/MapData/Search"));
        EXPECT_FALSE(fs::exists(m_dir + "/Storage Card/VelkoData/sample.vkp"));
        EXPECT_EQ(m_out.find("displaced="), std::string::npos) << m_out;
        for (const char* p : {"My Documents", "registry.reg", "Storage Card/VelkoData", "device.ini"})
            EXPECT_NE(m_out.find("kept=" + m_dir + "/" + p + "\n"), std::string::npos) << p << "\n" << m_out;
        EXPECT_EQ(m_err.empty(), c.code == 0) << m_err;
        fs::remove_all(m_dir);
    }
}

// A run that could not put them back (killed where nothing could) left the user's files aside:
// the next run puts them back before it writes anything. What it finds in their way (the cut
// build's files, or one a velko saved since: it cannot tell them apart) is not lost: a file in
// place of one of the user's is kept beside it, and said; one the user's folders lack stays.
TEST_F(Device, FilesAnEarlierRunLeftAsideComeBackFirst) {
    Used();
    fs::create_directories(m_dir + ".user-files/Storage Card");
    fs::copy_file(m_dir + "/device.ini", m_dir + ".user-files/device.ini");
    for (const char* p : {"My Documents", "registry.reg", "Storage Card/VelkoData"})
        fs::rename(m_dir + "/" + p, m_dir + ".user-files/" + p);
    Build(); // the earlier run's device, cut short
    Write(m_dir + "/Storage Card/VelkoData/config.bin", "settings saved since");
    Write(m_dir + "/Storage Card/VelkoData/config.bin.displaced", "kept by a run before");
    Write(m_dir + "/My Documents/Velko/locus.bin", "trail saved since");
    // A copy that was cut short is no one's.
    Write(m_dir + ".user-files/objectstore.copying/pilot1", "half");
    // (The build runs in a process of its own: what it finds it tells by how it ends.)
    EXPECT_EQ(Run([&] {
                  if (fs::exists(m_dir + "/registry.reg") || !fs::exists(m_dir + ".user-files/registry.reg"))
                      throw std::runtime_error("the user's files are not aside");
                  Build();
              }),
              0)
        << m_err;
    EXPECT_NE(m_out.find("restored=" + m_dir + "/registry.reg\n"), std::string::npos) << m_out;
    ExpectUsersFilesInPlace();
    EXPECT_FALSE(fs::exists(m_dir + "/objectstore"));
    const std::string displaced = m_dir + "/Storage Card/VelkoData/config.bin.displaced2";
    EXPECT_EQ(Read(displaced), "settings saved since");
    EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/config.bin.displaced"), "kept by a run before");
    EXPECT_NE(m_out.find("displaced=" + displaced + "\n"), std::string::npos) << m_out;
    EXPECT_EQ(Read(m_dir + "/registry.reg.displaced"), "sample registry");
    EXPECT_EQ(Read(m_dir + "/My Documents/Velko/locus.bin"), "trail saved since");
}

// What cannot be put back stays aside, and the run says where; the next run puts it back.
TEST_F(Device, FilesThatCannotComeBackAreSaidWhereTheyAre) {
    Used();
    EXPECT_EQ(Run([&] {
                  Build();
                  // A file where the card's folder should be: nothing can go into it.
                  fs::remove_all(m_dir + "/Storage Card");
                  Write(m_dir + "/Storage Card", "not a folder");
              }),
              1);
    EXPECT_NE(m_err.find(m_dir + ".user-files"), std::string::npos) << m_err;
    EXPECT_EQ(Read(m_dir + ".user-files/Storage Card/VelkoData/config.bin"), "user settings");
    fs::remove(m_dir + "/Storage Card");
    EXPECT_EQ(Run([&] { Build(); }), 0) << m_err;
    ExpectUsersFilesInPlace();
}

// A card on another file system: its user folder is copied aside and back, and removed from where
// it was copied only once the copy is whole.
TEST_F(Device, AFolderOnAnotherFileSystemIsCopied) {
    std::error_code ec;
    const fs::path other = "/dev/shm";
    struct stat a {
    }, b{};
    if (::stat(other.c_str(), &a) != 0 || ::stat(m_top.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at " << other;
    const fs::path card = other / ("velko-card-" + std::to_string(::getpid()));
    fs::remove_all(card, ec);
    fs::create_directories(card);
    fs::create_directories(m_dir);
    fs::create_directory_symlink(card, m_dir + "/Storage Card");
    Used();
    EXPECT_EQ(Run([&] {
                  if (fs::exists(card / "VelkoData")) throw std::runtime_error("user files in place");
                  Build();
              }),
              0)
        << m_err;
    ExpectUsersFilesInPlace();
    EXPECT_TRUE(fs::is_symlink(m_dir + "/Storage Card"));
    EXPECT_FALSE(fs::exists(card / "VelkoData.copying"));
    fs::remove_all(card, ec);
}

} // namespace
