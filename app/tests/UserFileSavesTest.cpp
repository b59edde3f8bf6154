// Every save of the user's data goes through the files' one writer: a new file beside its target,
// every write checked, flushed to the disk and renamed over the target. So a link placed at that
// new file's name is replaced, never written through; a write that fails part-way (a full disk)
// leaves the old file whole and the save says it failed; and a save waits while another writer
// holds the folder, so two programs saving one file each leave a whole one.
#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "broadcast/ReceiverUtil.h"
#include "broadcastpages/InterestRoadFile.h"
#include "config/NaviConfig.h"
#include "platform/files/tests/TempRoot.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/Registry.h"
#include "position/LocusRecorder.h"
#include "route/RouteFile.h"
#include "skinui/NaviBitmap.h"
#include "transit/TransitFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* what;
    const char* file; // below the root
    std::function<bool()> save;
};

bool SaveRegistryValue() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velko", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD one = 1;
    const LONG set =
        RegSetValueExW(key, u"One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

bool SaveDatabaseRecord() {
    CEOID oid = 0;
    HANDLE db = CeOpenDatabase(&oid, u"Velko900 Pilot1", 0, 0, nullptr);
    if (db == INVALID_HANDLE_VALUE) {
        if (CeCreateDatabase(u"Velko900 Pilot1", 0, 0, nullptr) == 0) return false;
        db = CeOpenDatabase(&oid, u"Velko900 Pilot1", 0, 0, nullptr);
        if (db == INVALID_HANDLE_VALUE) return false;
    }
    CEPROPVAL value;
    value.propid = (1u << 16) | CEVT_I4;
    value.val.lVal = 7;
    const bool ok = CeWriteRecordProps(db, 0, 1, &value) != 0;
    CloseHandle(db);
    return ok;
}

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"settings", "My Documents/VelkoData/config.bin",
         [] {
             CNaviConfig config;
             config.Load(u"Storage Card\\MapData");
             return config.SaveSettings(0);
         }},
        {"route table", "My Documents/Velko/RouteTbl.bin",
         [] { return ReplaceFileContents(CString(kRouteTablePath), std::vector<std::uint8_t>(300, 15)); }},
        {"driving trail", "My Documents/Velko/locus.bin",
         [] { return CLocusRecorder().Save(u"\\My Documents\\Velko\\locus.bin"); }},
        {"registry", "registry.reg", SaveRegistryValue},
        {"object-store database", "objectstore/velko900%20pilot1.cedb", SaveDatabaseRecord},
        {"recent destinations", "My Documents/Velko/DestPosition",
         [] { return CRecentDestList().SaveTo(u"\\My Documents\\Velko\\DestPosition"); }},
        {"registered points", "My Documents/VelkoData/home.pos",
         [] {
             CPositionStore store;
             store.SetBaseFolder(u"\\My Documents\\VelkoData");
             return store.Add(u"home", CPosRecord());
         }},
        {"broadcast store", "My Documents/Velko/STIStore.bin",
         [] {
             return WriteFileAside(u"\\My Documents\\Velko\\STIStore.bin", {1, 2, 3});
         }},
        {"roads of interest", "My Documents/VelkoData/interest.bin",
         [] {
             InterestRoadSlot slots[CInterestRoadFile::kSlots];
             return CInterestRoadFile::Write(u"\\My Documents\\VelkoData\\interest.bin", slots, true);
         }},
        {"bus route", "My Documents/VelkoData/busR.vkp",
         [] {
             return transit::WriteTransitFile(u"\\My Documents\\VelkoData\\busR.vkp", 0xBB,
                                              transit::TransitFileContent{}) ==
                    transit::TransitFileStatus::Ok;
         }},
        {"picture", "My Documents/Velko/shot.png",
         [] { return NaviBitmap(8, 8, 24).Save(u"\\My Documents\\Velko\\shot.png"); }},
    };
    return writers;
}

// A root with the user's folders, as the device has them.
void MakeFolders(const TempRoot& root) {
    root.MakeFile("My Documents/Velko/.keep", "");
    root.MakeFile("My Documents/VelkoData/.keep", "");
    root.MakeFile("objectstore/.keep", "");
}

TEST(UserFileSaves, NeverWriteThroughALinkBesideTheirFile) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        TempRoot root;
        MakeFolders(root);
        root.MakeFile("victim", "the user's other file");
        fs::create_symlink(root.Host("victim"), root.Host(std::string(w.file) + ".new"));
        ASSERT_TRUE(w.save());
        EXPECT_EQ(root.Read("victim"), "the user's other file");
        EXPECT_FALSE(fs::is_symlink(root.Host(w.file)));
        EXPECT_FALSE(root.Read(w.file).empty());
        EXPECT_FALSE(root.Exists(std::string(w.file) + ".new"));
    }
}

// A disk that fills up during the save (a file-size limit of one byte makes every write past it
// fail, as a full disk does): the save says it failed and the old file is there whole.
TEST(UserFileSaves, AFailedWriteKeepsTheOldFileAndIsSaid) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        TempRoot root;
        MakeFolders(root);
        ASSERT_TRUE(w.save());
        // A save of the bytes a file holds already writes nothing; a second name of the file
        // (which the save never writes through) makes it write them.
        fs::create_hard_link(root.Host(w.file), root.Host(std::string(w.file) + ".second"));
        const std::string old = root.Read(w.file);
        ASSERT_GT(old.size(), 1u);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1, 1};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(w.save() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a save that could not be written was called done";
        EXPECT_EQ(root.Read(w.file), old);
        EXPECT_FALSE(root.Exists(std::string(w.file) + ".new"));
    }
}

// Another program writing into the same folder (velko-config saving the settings, a second
// window saving a point) holds the folder for the moment of its write: the save waits its turn,
// then writes.
TEST(UserFileSaves, WaitWhileAnotherWriterHoldsTheFolder) {
    using namespace std::chrono_literals;
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        TempRoot root;
        MakeFolders(root);
        const std::string folder = fs::path(root.Host(w.file)).parent_path().string();
        const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::atomic<bool> done{false};
        bool saved = false;
        std::thread saving([&] {
            saved = w.save();
            done = true;
        });
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(done.load()) << "the save did not wait for the other writer";
        EXPECT_FALSE(root.Exists(w.file));
        ::close(held);
        saving.join();
        EXPECT_TRUE(saved);
        EXPECT_FALSE(root.Read(w.file).empty());
    }
}

} // namespace
