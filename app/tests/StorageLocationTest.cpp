// Moving the user's data between the handheld's memory ("\My Documents\VelkoData") and the card
// ("\Storage Card\VelkoData", beside the map data folder), and taking over an older layout's files:
// nothing of the user's is replaced, and a switch that stops anywhere is whole or undone (at once,
// or at the next start).
#include "app/shell/StorageLocation.h"

#include "config/NaviConfig.h"
#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kSettingsSize = 1004; // mark, 200 settings, two 100-byte scheme names

// A settings file with setting 64 as given (the rest zero but for the byte `mark`).
std::string SettingsFile(int storage, char mark = 0) {
    std::string bytes(kSettingsSize, '\0');
    bytes[0] = 100;
    bytes[4 + 64 * 4] = static_cast<char>(storage);
    bytes[4 + 10 * 4] = mark;
    return bytes;
}

// Setting 64 of a settings file, or -1 when it is missing or short.
int StoredLocation(const std::string& bytes) {
    if (bytes.size() < static_cast<std::size_t>(kSettingsSize)) return -1;
    return static_cast<unsigned char>(bytes[4 + 64 * 4]);
}

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string Bytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below dir with its bytes, and every folder as "NAME/" (so an empty one shows).
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const std::string& dir) {
    Tree tree;
    if (!fs::is_directory(dir)) return tree;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), dir).string();
        if (it->is_directory())
            tree[name + "/"] = "";
        else
            tree[name] = Bytes(it->path().string());
    }
    return tree;
}

// Sets a file's time of change to `seconds` before now.
void Age(const std::string& hostPath, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << hostPath;
}

class StorageLocationTest : public ::testing::Test {
protected:
    // Reads the device's settings as the program does at its start.
    void Open(int deviceType) {
        CNaviConfig::DestroyInstance();
        config = CNaviConfig::GetInstance();
        config->SetDeviceType(deviceType);
        config->Load(u"Storage Card\\MapData"); // as the program keeps it, without a leading backslash
    }
    void TearDown() override {
        FilesFailNextOperations(0);
        CNaviConfig::DestroyInstance();
    }
    // A device using its memory with files of the same names on the card, each way two files of
    // one name can meet.
    void MakeMeetings() {
        const auto put = [&](const std::string& name, const std::string& bytes, int age) {
            root.MakeFile(name, bytes);
            Age(root.Host(name), age);
        };
        put(memory + "/config.bin", SettingsFile(0), 50);
        put(card + "/config.bin", SettingsFile(1, 7), 5); // a copy no start reads while the memory's is there
        put(memory + "/position", "memory points", 10);   // the newer takes the name...
        put(card + "/position", "card points", 100);      // ...the older goes beside it
        put(card + "/position(2)", "older aside", 200);   // a name taken already: the next is used
        put(memory + "/가람R.vkp", "route A", 100);
        put(card + "/가람R.vkp", "route B", 10);
        put(memory + "/guidepoint", "safe points", 100); // an empty file is no file, even when newer
        put(card + "/guidepoint", "", 10);
        put(memory + "/Dguidepoint", "", 10);
        put(card + "/Dguidepoint", "removed", 100);
        put(memory + "/stock.bin", "same", 10); // the same bytes are kept once
        put(card + "/stock.bin", "same", 100);
        put(memory + "/SaveRoute/a.rt", "route a", 10); // folders meet: their files join
        put(card + "/SaveRoute/b.rt", "route b", 10);
        put(memory + "/여행.pos", "trip", 10);
        put(card + "/여행.pos", "old trip", 100);
        put(memory + "/x/inner", "in", 10); // a folder meets a file...
        put(card + "/x", "file x", 10);
        put(memory + "/y", "file y", 10); // ...and a file a folder
        put(card + "/y/z", "zz", 10);
    }
    // The card's folder once the memory's files have joined it (the settings file apart).
    Tree Met() const {
        return Tree{{"position", "memory points"},
                    {"position(2)", "older aside"},
                    {"position(3)", "card points"},
                    {"가람R.vkp", "route B"},
                    {"가람R(2).vkp", "route A"},
                    {"guidepoint", "safe points"},
                    {"Dguidepoint", "removed"},
                    {"stock.bin", "same"},
                    {"SaveRoute/", ""},
                    {"SaveRoute/a.rt", "route a"},
                    {"SaveRoute/b.rt", "route b"},
                    {"여행.pos", "trip"},
                    {"여행(2).pos", "old trip"},
                    {"x/", ""},
                    {"x/inner", "in"},
                    {"x(2)", "file x"},
                    {"y/", ""},
                    {"y/z", "zz"},
                    {"y(2)", "file y"}};
    }
    std::set<std::pair<std::string, std::string>> MetAside() const {
        const std::string c = "Storage Card\\VelkoData\\";
        return {{c + "position", c + "position(3)"},
                {c + "가람R.vkp", c + "가람R(2).vkp"},
                {c + "여행.pos", c + "여행(2).pos"},
                {c + "x", c + "x(2)"},
                {c + "y", c + "y(2)"}};
    }
    // After a switch to the card: the files met, the settings there name the card, the memory's
    // folder is gone (or, when its removal failed, holds no file: an empty folder may stay).
    void ExpectOnTheCard(bool memoryFolderGone) {
        Tree onCard = Snapshot(root.Host(card));
        ASSERT_EQ(onCard.count("config.bin"), 1u);
        EXPECT_EQ(StoredLocation(onCard["config.bin"]), 1);
        onCard.erase("config.bin");
        EXPECT_EQ(onCard, Met());
        if (memoryFolderGone) {
            EXPECT_FALSE(fs::exists(root.Host(memory)));
        } else {
            for (const auto& [name, bytes] : Snapshot(root.Host(memory)))
                EXPECT_EQ(name.back(), '/') << "a file left in the memory: " << name;
        }
        Open(0);
        EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 1) << "the settings in force";
    }
    // Nothing changed: every file and folder as before, the memory in force.
    void ExpectAsBefore(const Tree& before) {
        EXPECT_EQ(Snapshot(root.Path()), before);
        Open(0);
        EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0) << "the settings in force";
    }

    TempRoot root;
    CNaviConfig* config = nullptr;
    const std::string memory = "My Documents/VelkoData";
    const std::string card = "Storage Card/VelkoData";
};

TEST_F(StorageLocationTest, EnsuringTheFolderAnswersWhetherItExists) {
    Open(0);
    config->SetValue(SettingId::CurrentStorage, 0);
    EXPECT_TRUE(StorageFolderMissing());
    fs::create_directories(root.Host("My Documents"));
    EXPECT_TRUE(EnsureStorageFolder(-1));
    EXPECT_TRUE(fs::is_directory(root.Host(memory)));
    EXPECT_FALSE(StorageFolderMissing());
    // One level only: the card's parent folder is not there.
    EXPECT_FALSE(EnsureStorageFolder(1));
    FilesFailNextOperations(1);
    fs::create_directories(root.Host("Storage Card"));
    EXPECT_FALSE(EnsureStorageFolder(1)) << "the folder could not be made";
    EXPECT_TRUE(EnsureStorageFolder(1));
}

TEST_F(StorageLocationTest, AnEmptyMemoryFolderMovesNothing) {
    Open(0);
    fs::create_directories(root.Host(memory));
    root.MakeFile(card + "/position", "card points");
    config->SetValue(SettingId::CurrentStorage, 1); // the page switched to the card
    ASSERT_TRUE(ChangeStorageLocation(0));
    EXPECT_TRUE(fs::is_directory(root.Host(memory)));
    EXPECT_TRUE(Listing(root.Host(memory)).empty());
    EXPECT_EQ(root.Read(card + "/position"), "card points");
    EXPECT_EQ(StoredLocation(root.Read(card + "/config.bin")), 1);
}

// Each way two files of one name meet: nothing is replaced, the newer keeps the name and the older
// is kept beside it and said, the same bytes are kept once, an empty file gives way, folders join.
TEST_F(StorageLocationTest, FilesThatMeetTheirNameAreKeptBoth) {
    MakeMeetings();
    Open(0);
    config->SetValue(SettingId::CurrentStorage, 1);
    StorageChangeReport report;
    ASSERT_TRUE(ChangeStorageLocation(0, &report));
    EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kDone);
    EXPECT_FALSE(report.leftBehind);
    std::set<std::pair<std::string, std::string>> said;
    for (const auto& kept : report.keptAside) said.emplace(kept.name.ToUtf8(), kept.aside.ToUtf8());
    EXPECT_EQ(said, MetAside());
    ExpectOnTheCard(true);

    // And back: nothing meets in the memory, every file goes there as it is.
    const Tree onCard = Snapshot(root.Host(card));
    config->SetValue(SettingId::CurrentStorage, 0);
    StorageChangeReport back;
    ASSERT_TRUE(ChangeStorageLocation(1, &back));
    EXPECT_TRUE(back.keptAside.empty());
    Tree inMemory = Snapshot(root.Host(memory));
    EXPECT_EQ(StoredLocation(inMemory["config.bin"]), 0);
    inMemory.erase("config.bin");
    EXPECT_EQ(inMemory, Met());
    EXPECT_FALSE(fs::exists(root.Host(card)));
    Open(0);
    EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0);
}

// A failure at each step of the switch in turn (the first, the second, ... until one runs whole):
// before the settings naming the card are written, every file is back as it was, byte for byte,
// the memory in force, and what stopped it said; after, the switch stands and what it could not
// tidy yet is tidied at the next start.
TEST_F(StorageLocationTest, AFailureAtAnyStepLeavesTheSwitchWholeOrUndone) {
    int undone = 0;
    for (int after = 0;; ++after) {
        SCOPED_TRACE("the change after " + std::to_string(after) + " changes fails");
        ASSERT_LT(after, 400) << "the switch never ran whole";
        std::error_code ec;
        fs::remove_all(root.Host("My Documents"), ec);
        fs::remove_all(root.Host("Storage Card"), ec);
        MakeMeetings();
        const Tree before = Snapshot(root.Path());
        Open(0);
        config->SetValue(SettingId::CurrentStorage, 1);
        FilesFailNextOperations(1, after);
        StorageChangeReport report;
        const bool done = ChangeStorageLocation(0, &report);
        FilesFailNextOperations(0);
        if (!done) {
            ++undone;
            EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kUndone);
            EXPECT_FALSE(report.failedPath.IsEmpty());
            EXPECT_EQ(report.reason, std::strerror(EIO)) << report.failedPath.ToUtf8();
            EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0);
            ExpectAsBefore(before);
            continue;
        }
        const bool whole = !report.leftBehind && !fs::exists(root.Host(memory));
        if (report.leftBehind) {
            // The switch stands; the next start moves the rest.
            EXPECT_FALSE(report.failedPath.IsEmpty());
            EXPECT_EQ(report.reason, std::strerror(EIO));
            Open(0);
            EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 1);
            StorageChangeReport next;
            EXPECT_TRUE(FinishStorageChange(&next));
            EXPECT_EQ(next.outcome, StorageChangeReport::Outcome::kDone);
        }
        // A folder that could not be removed stays empty.
        ExpectOnTheCard(whole);
        if (whole) break;
    }
    EXPECT_GT(undone, 30) << "the sweep reached few steps";
}

// A run killed at each step in turn (every change from there on fails, the undo's too), then
// started again: the start finishes the switch when the settings in force name the card, else
// undoes it; either way every file is whole in the folder in use.
TEST_F(StorageLocationTest, AStopAtAnyStepIsFinishedOrUndoneAtTheNextStart) {
    int undone = 0, finished = 0;
    for (int after = 0;; ++after) {
        SCOPED_TRACE("killed after " + std::to_string(after) + " changes");
        ASSERT_LT(after, 400) << "the switch never ran whole";
        std::error_code ec;
        fs::remove_all(root.Host("My Documents"), ec);
        fs::remove_all(root.Host("Storage Card"), ec);
        MakeMeetings();
        const Tree before = Snapshot(root.Path());
        Open(0);
        config->SetValue(SettingId::CurrentStorage, 1);
        FilesFailNextOperations(1000000, after);
        StorageChangeReport report;
        const bool done = ChangeStorageLocation(0, &report);
        FilesFailNextOperations(0);
        if (done && !report.leftBehind && !fs::exists(root.Host(memory))) {
            ExpectOnTheCard(true);
            break;
        }
        // The next start.
        Open(0);
        const int inForce = config->GetValue(SettingId::CurrentStorage);
        StorageChangeReport next;
        EXPECT_TRUE(FinishStorageChange(&next));
        if (inForce == 1) {
            ++finished;
            EXPECT_TRUE(done) << "in force only once the switch said so";
            ExpectOnTheCard(false);
        } else {
            ++undone;
            EXPECT_FALSE(done);
            ExpectAsBefore(before);
        }
        // Nothing is left to settle.
        StorageChangeReport again;
        EXPECT_TRUE(FinishStorageChange(&again));
        EXPECT_EQ(again.outcome, StorageChangeReport::Outcome::kNone);
    }
    EXPECT_GT(undone, 30);
    EXPECT_GT(finished, 0);
}

// A switch that cannot start (the card's folder cannot be made) changes nothing and says why.
TEST_F(StorageLocationTest, ACardThatIsNotThereIsSaid) {
    Open(0);
    root.MakeFile(memory + "/position", "points");
    root.MakeFile(memory + "/config.bin", SettingsFile(0));
    const Tree before = Snapshot(root.Path());
    config->SetValue(SettingId::CurrentStorage, 1);
    StorageChangeReport report;
    EXPECT_FALSE(ChangeStorageLocation(0, &report));
    EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kUndone);
    EXPECT_EQ(report.failedPath.ToUtf8(), "Storage Card\\VelkoData");
    EXPECT_EQ(report.reason, std::strerror(ENOENT));
    ExpectAsBefore(before);
}

// The recent destinations of the models that keep them in the card's folder stay there: the
// program reads them from there whatever the storage in use.
TEST_F(StorageLocationTest, TheCardsRecentDestinationsStayOnTheCard) {
    Open(7);
    root.MakeFile(card + "/DestPosition", "recent");
    root.MakeFile(card + "/guidepoint", "safe points");
    root.MakeFile(card + "/config.bin", SettingsFile(1));
    fs::create_directories(root.Host("My Documents"));
    config->SetValue(SettingId::CurrentStorage, 0);
    ASSERT_TRUE(ChangeStorageLocation(1));
    EXPECT_EQ(Listing(root.Host(card)), std::set<std::string>{"DestPosition"});
    EXPECT_EQ(root.Read(card + "/DestPosition"), "recent");
    EXPECT_EQ(root.Read(memory + "/guidepoint"), "safe points");
    EXPECT_EQ(StoredLocation(root.Read(memory + "/config.bin")), 0);
}

TEST_F(StorageLocationTest, TheOlderLayoutMovesIntoTheCurrentItems) {
    Open(9); // old points in "\My Documents\Velko\Position" and "\Flash Disk\Position"
    root.MakeFile("My Documents/Velko/Position", "first old points");
    root.MakeFile("Flash Disk/Position", "second old points");
    root.MakeFile("My Documents/Velko/guidepoint", "old safe points");
    root.MakeFile("Storage Card/MapData/SaveRoute/trip.rt", "old route");
    fs::create_directories(root.Host("Storage Card"));
    root.MakeFile(card + "/stock.bin", "current stocks");
    ASSERT_EQ(config->GetValue(SettingId::CurrentStorage), 1);
    EXPECT_TRUE(MoveSavedDataFolders());
    EXPECT_FALSE(OlderLayoutMoveCutShort());
    EXPECT_EQ(root.Read(card + "/position"), "first old points");
    EXPECT_FALSE(fs::exists(root.Host("My Documents/Velko/Position")));
    EXPECT_EQ(root.Read("Flash Disk/Position"), "second old points") << "the other old file stays";
    EXPECT_EQ(root.Read(card + "/guidepoint"), "old safe points");
    EXPECT_EQ(root.Read(card + "/trip.rt"), "old route");
    // No old stock file: the current one stays.
    EXPECT_EQ(root.Read(card + "/stock.bin"), "current stocks");
}

// The start's move of the older layout stopped at each step in turn: the next start carries on,
// and the files end as one whole move leaves them.
TEST_F(StorageLocationTest, AnOlderLayoutMoveCutShortIsCarriedOnAtTheNextStart) {
    const Tree whole{
        {"position", "first old points"}, {"guidepoint", "old safe points"}, {"trip.rt", "old route"}};
    for (int after = 0;; ++after) {
        SCOPED_TRACE("stopped after " + std::to_string(after) + " changes");
        ASSERT_LT(after, 100);
        std::error_code ec;
        for (const char* top : {"My Documents", "Flash Disk", "Storage Card"})
            fs::remove_all(root.Host(top), ec);
        Open(9);
        root.MakeFile("My Documents/Velko/Position", "first old points");
        root.MakeFile("Flash Disk/Position", "second old points");
        root.MakeFile("My Documents/Velko/guidepoint", "old safe points");
        root.MakeFile("Storage Card/MapData/SaveRoute/trip.rt", "old route");
        FilesFailNextOperations(1000000, after);
        if (StorageFolderMissing() || OlderLayoutMoveCutShort()) MoveSavedDataFolders();
        FilesFailNextOperations(0);
        const bool cut = OlderLayoutMoveCutShort() || StorageFolderMissing();
        if (StorageFolderMissing() || OlderLayoutMoveCutShort()) MoveSavedDataFolders();
        EXPECT_EQ(Snapshot(root.Host(card)), whole);
        EXPECT_EQ(root.Read("Flash Disk/Position"), "second old points");
        EXPECT_FALSE(fs::exists(root.Host("My Documents/Velko/Position")));
        if (!cut) break;
    }
}

} // namespace
