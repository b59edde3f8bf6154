// velko-mkdevice over a device the user has used: the user's files wait aside while the device is
// written and come back in place of the new ones however the build ends; device.ini keeps the
// user's lines; nothing of the device built before is left in the folders a build writes; files an
// earlier run left aside come back first, and what stands in their way is kept beside them; what
// cannot come back is said.
#include "tools/mkdevice/UserFiles.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/WholeFile.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// The handheld's folders, the older layout's files that velko moves into the storage folder at its
// start, and the user folder of every card inside the device: one a user folder already holds
// (a card named after the handheld's own documents folder) is kept with that folder.
TEST(UserFiles, AreThoseOfTheHandheldOfTheOlderLayoutAndOfEveryCardInsideTheDevice) {
    const std::vector<std::string> fixed = {"My Documents",
                                            "Flash Disk",
                                            "objectstore",
                                            "registry.reg",
                                            "Storage Card/VelkoData",
                                            "Storage Card/MapData/SaveRoute",
                                            "Storage Card/MapData/config.bin",
                                            "Storage Card/MapData/Position",
                                            "Program Files/Velko/stock.bin",
                                            "Program Files/Velko/ITraffic.bin"};
    struct Case {
        const char* ini;
        std::vector<std::string> cards;
    } cases[] = {
        {"card=Storage Card\n card = SD Card \ncard=../outside\ncard=/mnt/x\n", {"SD Card/VelkoData"}},
        {"card=My Documents\ncard=my documents/Cards\ncard=FLASH DISK\n", {}},
        {"card=storage card\ncard=Storage Card/VelkoData/x\ncard=Storage\n", {"Storage/VelkoData"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want = fixed;
        want.insert(want.end(), c.cards.begin(), c.cards.end());
        EXPECT_EQ(mkdev::UserPaths(c.ini), want) << c.ini;
    }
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

    // A file written as anything but the build writes it (the user, another program).
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // A file written as the build writes its files: through the files' one writer.
    static void Built(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::string error;
        if (!WriteWholeFile(p.string(), text.data(), text.size(), error)) throw std::runtime_error(error);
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
        Built(m_dir + "/device.ini", "card=Storage Card\noem=hp iPAQ h2200\n");
        Built(m_dir + "/Storage Card/MapData/map.bin", "new map");
        Built(m_dir + "/Storage Card/VelkoData/config.bin", "sample settings");
        Built(m_dir + "/Storage Card/VelkoData/sample.vkp", "sample route"); // one the user removed
        Built(m_dir + "/My Documents/Velko/DestPosition", "sample recent");
        Built(m_dir + "/registry.reg", "sample registry");
    }
    void ExpectUsersFilesInPlace() const {
        EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/config.bin"), "user settings");
        EXPECT_EQ(Read(m_dir + "/My Documents/Velko/DestPosition"), "user recent");
        EXPECT_EQ(Read(m_dir + "/registry.reg"), "user registry");
        EXPECT_EQ(Read(m_dir + "/device.ini"), "card=Storage Card\nbusserver=10.0.0.6\noem=hp iPAQ h2200\n");
        EXPECT_EQ(Read(m_dir + "/dev/COM1"), "the user's port");
        EXPECT_FALSE(fs::exists(m_dir + ".user-files"));
    }
    // The build kept from the user's files, the root named as given (the device's own folder by
    // default).
    int Run(const std::function<void()>& build, const std::string& root = {}) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code =
            mkdev::BuildKeepingUserFiles(root.empty() ? m_dir : root, {"Storage Card/MapData"}, build);
        m_out = ::testing::internal::GetCapturedStdout();
        m_err = ::testing::internal::GetCapturedStderr();
        return code;
    }

    // velko-mkdevice killed (SIGKILL, where nothing can put the user's files back) by its build
    // once build has run in it; true when it was. Its build ends with it (told by the parent's death).
    bool RunKilled(const std::function<void()>& build) const {
        const pid_t run = ::fork();
        if (run < 0) return false;
        if (run == 0) {
            std::freopen("/dev/null", "w", stdout);
            mkdev::BuildKeepingUserFiles(m_dir, {"Storage Card/MapData"}, [&] {
                build();
                ::kill(::getppid(), SIGKILL);
                ::pause();
            });
            ::_exit(0);
        }
        int status = 0;
        const bool killed = ::waitpid(run, &status, 0) == run && WIFSIGNALED(status);
        ::usleep(100000);
        return killed;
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
        // A path with a blank is quoted, as the tools' key=value lines quote a value.
        for (const std::string& line :
             {"kept=\"" + m_dir + "/My Documents\"", "kept=" + m_dir + "/registry.reg",
              "kept=\"" + m_dir + "/Storage Card/VelkoData\"", "kept=" + m_dir + "/device.ini"})
            EXPECT_NE(m_out.find(line + "\n"), std::string::npos) << line << "\n" << m_out;
        EXPECT_EQ(m_err.empty(), c.code == 0) << m_err;
        fs::remove_all(m_dir);
    }
}

// A run that could not put them back (killed where nothing could) left the user's files aside,
// here without the list of what its build wrote: the next run puts them back before it writes
// anything. What it finds in their way (the cut build's files, or one a velko saved since: without
// the list it cannot tell them apart) is not lost: a file in place of one of the user's is kept
// beside it, and said; one the user's folders lack stays.
TEST_F(Device, FilesAnEarlierRunLeftAsideComeBackFirst) {
    Used();
    fs::create_directories(m_dir + ".user-files/Storage Card");
    fs::copy_file(m_dir + "/device.ini", m_dir + ".user-files/device.ini");
    for (const char* p : {"My Documents", "registry.reg", "Storage Card/VelkoData"})
        fs::rename(m_dir + "/" + p, m_dir + ".user-files/" + p);
    Build(); // the earlier run's device, cut short
    Write(m_dir + "/Storage Card/VelkoData/config.bin", "settings saved since");
    Write(m_dir + "/Storage Card/VelkoData/config(2).bin", "kept by a run before");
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
    const std::string displaced = m_dir + "/Storage Card/VelkoData/config(3).bin";
    EXPECT_EQ(Read(displaced), "settings saved since");
    EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/config(2).bin"), "kept by a run before");
    EXPECT_NE(m_out.find("displaced=\"" + displaced + "\"\n"), std::string::npos) << m_out;
    EXPECT_EQ(Read(m_dir + "/registry(2).reg"), "sample registry");
    EXPECT_EQ(Read(m_dir + "/My Documents/Velko/locus.bin"), "trail saved since");
}

// The root named through a link to it, or by a ".." after a link into it, is the same device: the
// user's files there are kept, and files an earlier run left aside beside the real folder come
// back whichever way the root is named now.
TEST_F(Device, TheRootNamedThroughALinkKeepsTheUsersFiles) {
    fs::create_directory_symlink(m_dir, m_top + "/link");
    fs::create_directory_symlink(m_dir + "/Storage Card", m_top + "/card");
    struct Case {
        const char* what;
        std::string root;
        bool leftAside; // a run before was cut short with the user's files aside
    } cases[] = {
        {"a link to the root", m_top + "/link", false},
        {"a .. after a link into the root", m_top + "/card/..", false},
        {"a link, after a run cut short", m_top + "/link/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Used();
        if (c.leftAside) {
            fs::create_directories(m_dir + ".user-files");
            fs::copy_file(m_dir + "/device.ini", m_dir + ".user-files/device.ini");
            for (const char* p : {"My Documents", "registry.reg", "Storage Card/VelkoData"}) {
                fs::create_directories(fs::path(m_dir + ".user-files/" + p).parent_path());
                fs::rename(m_dir + "/" + p, m_dir + ".user-files/" + p);
            }
            Build();
        }
        EXPECT_EQ(Run([&] { Build(); }, c.root), 0) << m_err;
        ExpectUsersFilesInPlace();
        EXPECT_EQ(Read(m_dir + "/Storage Card/MapData/map.bin"), "new map");
        EXPECT_FALSE(fs::exists(m_top + ".user-files"));
        EXPECT_FALSE(fs::exists(m_top + "/link.user-files"));
        fs::remove_all(m_dir);
    }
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

// The file the device reads at a CE path of the root dir; "(none)" when there is none.
std::string ReadAsTheDevice(const std::string& dir, const char16_t* cePath) {
    const std::string saved = DeviceRoot::Root();
    DeviceRoot::SetRoot(dir);
    const std::string host = DeviceRoot::Resolve(cePath);
    DeviceRoot::SetRoot(saved);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec)) return "(none)";
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whatever the root holds, the rebuilt device reads the user's files where it read them before:
// with device.ini or without (the navigator and the tools run on such a root), and with the
// user's folders spelled in another case (the device's paths ignore case, so the build's own
// spelling would otherwise hide them). Read back as the device reads them.
TEST_F(Device, TheRebuiltDeviceReadsTheUsersFilesWhateverTheRootHolds) {
    struct Case {
        const char* what;
        const char* ini; // the user's device.ini as named in the root; nullptr: none
        const char* settings;
        const char* documents;
        const char* registry;
    } cases[] = {
        {"device.ini", "device.ini", "Storage Card/VelkoData", "My Documents/Velko", "registry.reg"},
        {"no device.ini", nullptr, "Storage Card/VelkoData", "My Documents/Velko", "registry.reg"},
        {"the card's user folder in another case", "device.ini", "Storage Card/velkodata",
         "My Documents/Velko", "registry.reg"},
        {"the card in another case", "device.ini", "storage card/VelkoData", "My Documents/Velko",
         "registry.reg"},
        {"every name in another case, no device.ini", nullptr, "STORAGE CARD/velkodata", "my documents/VELKO",
         "Registry.REG"},
        {"device.ini in another case", "Device.INI", "Storage Card/VelkoData", "My Documents/Velko",
         "registry.reg"},
    };
    const std::string route = "이전경로R.vkp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ini) Write(m_dir + "/" + c.ini, "card=Storage Card\nbusserver=10.0.0.6\n");
        Write(m_dir + "/" + c.settings + "/config.bin", "user settings");
        Write(m_dir + "/" + c.settings + "/" + route, "user route");
        Write(m_dir + "/" + c.documents + "/DestPosition", "user recent");
        Write(m_dir + "/" + c.registry, "user registry");
        ASSERT_EQ(Run([&] {
                      Build();
                      Built(m_dir + "/Storage Card/VelkoData/" + route, "sample route");
                  }),
                  0)
            << m_err;
        EXPECT_EQ(ReadAsTheDevice(m_dir, u"\\Storage Card\\VelkoData\\config.bin"), "user settings");
        EXPECT_EQ(ReadAsTheDevice(m_dir, (u"\\Storage Card\\VelkoData\\" + Utf8ToUtf16(route)).c_str()),
                  "user route");
        EXPECT_EQ(ReadAsTheDevice(m_dir, u"\\My Documents\\Velko\\DestPosition"), "user recent");
        EXPECT_EQ(ReadAsTheDevice(m_dir, u"\\registry.reg"), "user registry");
        // What the build wrote in the user's folders that they did not hold is gone with the
        // build's spelling of them.
        EXPECT_EQ(ReadAsTheDevice(m_dir, u"\\Storage Card\\VelkoData\\sample.vkp"), "(none)");
        const std::string saved = DeviceRoot::Root();
        DeviceRoot::SetRoot(m_dir);
        EXPECT_EQ(DeviceRoot::Setting("oem"), "hp iPAQ h2200");
        EXPECT_EQ(DeviceRoot::Setting("busserver"), c.ini ? "10.0.0.6" : "");
        DeviceRoot::SetRoot(saved);
        EXPECT_EQ(m_out.find("displaced="), std::string::npos) << m_out;
        EXPECT_NE(m_out.find("kept="), std::string::npos) << m_out;
        EXPECT_FALSE(fs::exists(m_dir + ".user-files"));
        fs::remove_all(m_dir);
    }
}

// Only what the build wrote is its own: a file another program saved in the user's folders while
// the device was written (here written past the files' writer of the build) is still there
// afterwards, or kept beside the user's file of its name.
TEST_F(Device, AFileSavedDuringTheBuildIsNotTakenForTheBuilds) {
    Used();
    EXPECT_EQ(Run([&] {
                  Build();
                  Write(m_dir + "/Storage Card/VelkoData/duringR.vkp", "saved during the build");
                  Write(m_dir + "/My Documents/Velko/DestPosition", "saved over the build's");
              }),
              0)
        << m_err;
    ExpectUsersFilesInPlace();
    EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/duringR.vkp"), "saved during the build");
    EXPECT_EQ(Read(m_dir + "/My Documents/Velko/DestPosition(2)"), "saved over the build's");
    EXPECT_FALSE(fs::exists(m_dir + "/Storage Card/VelkoData/sample.vkp"));
}

// A run killed where nothing could put the user's files back (SIGKILL of velko-mkdevice; its build
// ends with it): the next run puts them back and removes what the killed build wrote, keeping
// none of it beside them. Killed again and again, no copies pile up.
TEST_F(Device, AKilledBuildsOwnFilesAreNotKeptBeside) {
    Used();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Killed once it has written the device.
        ASSERT_TRUE(RunKilled([&] { Build(); }));
        ASSERT_TRUE(fs::exists(m_dir + ".user-files/registry.reg"));
    }
    EXPECT_EQ(Run([&] { Build(); }), 0) << m_err;
    ExpectUsersFilesInPlace();
    EXPECT_EQ(m_out.find("displaced="), std::string::npos) << m_out;
    std::vector<std::string> beside;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_dir))
        if (e.path().filename().string().find("(2)") != std::string::npos)
            beside.push_back(e.path().string());
    EXPECT_TRUE(beside.empty()) << beside.front();
}

// Killed where nothing could put the user's files back, and then the user (or a program) wrote
// into the device before the next run: a setting saved in place of the killed build's file, one
// changed in the file itself, a file the user's folders lacked, device.ini changed. What was
// written since is the later: it stays where the device reads it, and the user's file that waited
// aside is kept beside it (said); device.ini takes the later lines first.
TEST_F(Device, WhatWasWrittenAfterAKilledBuildStays) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> since;
        std::vector<std::pair<std::string, std::string>> files; // path, text after the next run
        std::string beside;                                     // the file kept beside; empty: none
    } cases[] = {
        {"a setting saved through the files' writer",
         [](const std::string& dir) {
             Built(dir + "/Storage Card/VelkoData/config.bin", "settings saved since");
         },
         {{"Storage Card/VelkoData/config.bin", "settings saved since"},
          {"Storage Card/VelkoData/config(2).bin", "user settings"}},
         "Storage Card/VelkoData/config(2).bin"},
        {"a file changed in place",
         [](const std::string& dir) {
             std::ofstream(dir + "/My Documents/Velko/DestPosition", std::ios::binary | std::ios::app)
                 << " and more";
         },
         {{"My Documents/Velko/DestPosition", "sample recent and more"},
          {"My Documents/Velko/DestPosition(2)", "user recent"}},
         "My Documents/Velko/DestPosition(2)"},
        {"a route the user's folder lacked",
         [](const std::string& dir) {
             Write(dir + "/Storage Card/VelkoData/sinceR.vkp", "route saved since");
         },
         {{"Storage Card/VelkoData/sinceR.vkp", "route saved since"},
          {"Storage Card/VelkoData/config.bin", "user settings"}},
         ""},
        // Kept beside under a name the saved-route list shows (it lists "*.vkp").
        {"a route saved since under the name of one of the user's",
         [](const std::string& dir) {
             Write(dir + "/Storage Card/VelkoData/가람R.vkp", "route saved since");
         },
         {{"Storage Card/VelkoData/가람R.vkp", "route saved since"},
          {"Storage Card/VelkoData/가람R(2).vkp", "the user's route"}},
         "Storage Card/VelkoData/가람R(2).vkp"},
        {"device.ini changed",
         [](const std::string& dir) {
             Write(dir + "/device.ini", "card=Storage Card\nbusserver=10.0.0.9\noem=hp iPAQ h2200\n");
         },
         {{"device.ini", "card=Storage Card\nbusserver=10.0.0.9\noem=hp iPAQ h2200\n"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Used();
        Write(m_dir + "/Storage Card/VelkoData/가람R.vkp", "the user's route");
        // Killed once it has written the device.
        ASSERT_TRUE(RunKilled([&] { Build(); }));
        ASSERT_EQ(Read(m_dir + ".user-files/registry.reg"), "user registry");
        c.since(m_dir);
        ASSERT_EQ(Run([&] { Build(); }), 0) << m_err;
        for (const auto& [path, text] : c.files) EXPECT_EQ(Read(m_dir + "/" + path), text) << path;
        // The user's other files are back, the killed build's own are gone.
        EXPECT_EQ(Read(m_dir + "/registry.reg"), "user registry");
        EXPECT_FALSE(fs::exists(m_dir + "/Storage Card/VelkoData/sample.vkp"));
        EXPECT_FALSE(fs::exists(m_dir + ".user-files"));
        std::vector<std::string> beside;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_dir))
            if (e.path().filename().string().find("(2)") != std::string::npos)
                beside.push_back(e.path().lexically_relative(m_dir).string());
        EXPECT_EQ(beside, c.beside.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.beside});
        if (!c.beside.empty()) {
            EXPECT_NE(m_out.find("displaced=\"" + m_dir + "/" + c.beside + "\"\n"), std::string::npos)
                << m_out;
        }
        fs::remove_all(m_dir);
    }
}

// The list a killed run left beside the user's files is input: damaged, a pipe or a link at its name
// (planted to name the user's files as the build's), it never holds the next run or loses a file of
// the user's: they all come back; what the killed build wrote is then only kept beside them.
TEST_F(Device, AListLeftByAKilledRunIsNeverTrustedBlindly) {
    struct Case {
        const char* what;
        std::function<void(const std::string& list)> plant;
    } cases[] = {
        {"damaged",
         [](const std::string& list) { Write(list, std::string("\x01\xff 7 x\n\0\0 12 \n", 13)); }},
        {"a pipe", [](const std::string& list) { ::mkfifo(list.c_str(), 0600); }},
        {"a link to the lines of the user's files",
         [this](const std::string& list) {
             std::string lines;
             for (const char* p :
                  {"registry.reg", "Storage Card/VelkoData/config.bin", "My Documents/Velko/DestPosition"}) {
                 struct stat st {};
                 ::lstat((m_dir + "/" + p).c_str(), &st);
                 lines += std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' +
                          std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + ' ' +
                          std::to_string(st.st_mtim.tv_nsec) + '\n';
             }
             Write(m_top + "/planted", lines);
             fs::create_symlink(m_top + "/planted", list);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Used();
        ASSERT_TRUE(RunKilled([&] { Build(); }));
        const std::string list = m_dir + ".user-files/.built-files";
        ASSERT_TRUE(fs::exists(list));
        fs::remove(list);
        // The user's files back in place for the planted lines to name, then aside again.
        for (const char* p : {"registry.reg", "Storage Card/VelkoData", "My Documents"}) {
            fs::remove_all(m_dir + "/" + std::string(p) + ".build");
            fs::rename(m_dir + "/" + p, m_dir + "/" + std::string(p) + ".build");
            fs::rename(m_dir + ".user-files/" + p, m_dir + "/" + p);
        }
        c.plant(list);
        for (const char* p : {"registry.reg", "Storage Card/VelkoData", "My Documents"}) {
            fs::rename(m_dir + "/" + p, m_dir + ".user-files/" + p);
            fs::rename(m_dir + "/" + std::string(p) + ".build", m_dir + "/" + p);
        }
        ASSERT_EQ(Run([&] { Build(); }), 0) << m_err;
        ExpectUsersFilesInPlace();
        fs::remove_all(m_dir);
        fs::remove(m_top + "/planted");
    }
}

// The older folder layout's files that velko moves into the storage folder at its start lie in the
// folders a build writes wholly (the map data, the program folder): they are the user's, and come
// through a rebuild byte for byte, said; the rest of those folders is the new build's alone.
TEST_F(Device, TheOlderLayoutsFilesComeThroughARebuild) {
    Used();
    const std::vector<std::pair<std::string, std::string>> older = {
        {"Storage Card/MapData/SaveRoute/옛길R.vkp", "an older layout's route"},
        {"Storage Card/MapData/config.bin", "an older layout's settings"},
        {"Storage Card/MapData/Position", "an older layout's points"},
        {"Program Files/Velko/stock.bin", "an older layout's stocks"},
        {"Program Files/Velko/ITraffic.bin", "an older layout's roads"},
    };
    for (const auto& [path, text] : older) Write(m_dir + "/" + path, text);
    Write(m_dir + "/Program Files/Velko/res/old.png", "an old skin");
    ::testing::internal::CaptureStdout();
    const int code =
        mkdev::BuildKeepingUserFiles(m_dir, {"Storage Card/MapData", "Program Files/Velko"}, [&] {
            if (fs::exists(m_dir + "/Storage Card/MapData/config.bin")) throw std::runtime_error("not aside");
            Build();
            Built(m_dir + "/Program Files/Velko/res/new.png", "a new skin");
        });
    m_out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    for (const auto& [path, text] : older) EXPECT_EQ(Read(m_dir + "/" + path), text) << path;
    for (const char* said : {"Storage Card/MapData/SaveRoute", "Storage Card/MapData/config.bin",
                             "Program Files/Velko/stock.bin"})
        EXPECT_NE(m_out.find("kept=\"" + m_dir + "/" + said + "\"\n"), std::string::npos) << m_out;
    ExpectUsersFilesInPlace();
    EXPECT_EQ(Read(m_dir + "/Storage Card/MapData/map.bin"), "new map");
    EXPECT_FALSE(fs::exists(m_dir + "/Program Files/Velko/res/old.png"));
    EXPECT_TRUE(fs::exists(m_dir + "/Program Files/Velko/res/new.png"));
}

// A build killed on a device it began new (nothing of a user's there), and run again: what the
// killed build wrote is its own, not taken for the user's (it would hide what the new build
// writes that the cut one had not yet); the finished device holds every file a build writes. A
// file put there by anyone else since is still the user's.
TEST_F(Device, AKilledBuildOnANewRootLeavesNothingTakenForTheUsers) {
    struct Case {
        const char* what;
        std::function<void()> since; // after the kill
        std::string kept;            // a user's file expected kept; empty: none
    } cases[] = {
        {"run again at once", [] {}, ""},
        {"a route put there since",
         [this] { Write(m_dir + "/Storage Card/VelkoData/mineR.vkp", "the user's route"); },
         "Storage Card/VelkoData/mineR.vkp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(m_dir);
        // Killed half way: its settings written, not yet its routes.
        ASSERT_TRUE(RunKilled([&] {
            Built(m_dir + "/device.ini", "card=Storage Card\noem=hp iPAQ h2200\n");
            Built(m_dir + "/Storage Card/VelkoData/config.bin", "sample settings");
        }));
        c.since();
        ASSERT_EQ(Run([&] { Build(); }), 0) << m_err;
        EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/sample.vkp"), "sample route");
        EXPECT_EQ(Read(m_dir + "/Storage Card/VelkoData/config.bin"), "sample settings");
        EXPECT_EQ(Read(m_dir + "/My Documents/Velko/DestPosition"), "sample recent");
        EXPECT_EQ(Read(m_dir + "/device.ini"), "card=Storage Card\noem=hp iPAQ h2200\n");
        EXPECT_EQ(m_out.find("displaced="), std::string::npos) << m_out;
        EXPECT_EQ(m_out.find("restored="), std::string::npos) << m_out;
        if (c.kept.empty()) {
            EXPECT_EQ(m_out.find("kept="), std::string::npos) << m_out;
        } else {
            EXPECT_EQ(Read(m_dir + "/" + c.kept), "the user's route");
        }
        EXPECT_FALSE(fs::exists(m_dir + ".user-files"));
        fs::remove_all(m_dir);
    }
}

// What stands at "<DIR>.user-files" that a build would stop on half way is named before it
// begins; the user's files a run left there are not.
TEST_F(Device, WhatIsNoUsersFilesAsideIsNamed) {
    struct Case {
        const char* what;
        std::function<void(const std::string& aside)> plant;
        std::string said; // after "<DIR>.user-files"; empty: nothing
    } cases[] = {
        {"nothing", [](const std::string&) {}, ""},
        {"a run's user files and list",
         [](const std::string& aside) {
             Write(aside + "/registry.reg", "user registry");
             Write(aside + "/Storage Card/VelkoData/config.bin", "user settings");
             Write(aside + "/device.ini", "card=SD Card\n");
             Write(aside + "/SD Card/VelkoData/x.vkp", "a second card's route");
             Write(aside + "/.built-files", "");
             Write(aside + "/objectstore.copying/pilot1", "half");
         },
         ""},
        {"a file", [](const std::string& aside) { Write(aside, "notes"); },
         " is a file, not the folder of a device's user files"},
        {"a pipe", [](const std::string& aside) { ::mkfifo(aside.c_str(), 0600); },
         " is a pipe, not the folder of a device's user files"},
        {"a link to a folder",
         [](const std::string& aside) {
             fs::create_directories(aside + "-elsewhere");
             fs::create_directory_symlink(aside + "-elsewhere", aside);
         },
         " is a link, not the folder of a device's user files"},
        {"a folder holding another file",
         [](const std::string& aside) {
             Write(aside + "/registry.reg", "user registry");
             Write(aside + "/Storage Card/notes.txt", "notes");
         },
         " holds Storage Card/notes.txt, which is none of a device's user files"},
        {"a card's files where device.ini names no such card",
         [](const std::string& aside) { Write(aside + "/SD Card/VelkoData/x.vkp", "a route"); },
         " holds SD Card/VelkoData/x.vkp, which is none of a device's user files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(m_dir);
        c.plant(m_dir + ".user-files");
        EXPECT_EQ(mkdev::StrayUserFiles(m_dir),
                  c.said.empty() ? std::string() : m_dir + ".user-files" + c.said);
        fs::remove_all(m_top);
        fs::create_directories(m_top);
    }
}

// Every name of the root is the folder the build writes: a link to it, a ".." after a link into
// it, a separator at its end, and a bind mount of it (another path to the same folder that no
// link resolves; in a mount namespace of a child process, skipped where no mount can be made).
TEST_F(Device, EveryNameOfTheRootIsOneFolder) {
    fs::create_directories(m_dir + "/Storage Card");
    fs::create_directories(m_top + "/bound");
    fs::create_directory_symlink(m_dir, m_top + "/link");
    fs::create_directory_symlink(m_dir + "/Storage Card", m_top + "/card");
    const std::string real = fs::canonical(m_dir).string();
    for (const std::string& name :
         {m_dir, m_dir + "/", m_top + "/link", m_top + "/card/..", m_top + "/link/."})
        EXPECT_EQ(mkdev::DeviceFolder(name), real) << name;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(m_dir.c_str(), (m_top + "/bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        const bool same = mkdev::DeviceFolder(m_top + "/bound") == real &&
                          mkdev::DeviceFolder(m_top + "/bound/Storage Card/..") == real;
        ::_exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no bind mount can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a bind mount of the root is not the root's own folder";
}

} // namespace
