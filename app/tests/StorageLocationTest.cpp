// Moving the user's data between the handheld's memory ("\My Documents\VelkoData") and the card
// ("\Storage Card\VelkoData", beside the map data folder), and taking over an older layout's files:
// nothing of the user's is replaced, and a switch that stops anywhere is whole or undone (at once,
// or at the next start).
#include "app/shell/StorageLocation.h"

#include "config/NaviConfig.h"
#include "platform/files/Files.h"
#include "platform/files/HostName.h"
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
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSettingsSize = 1004; // mark, 200 settings, two 100-byte scheme names

// 가R.vkp and 나R.vkp named in code page 949 (가 B0A1, 나 B3AA): no UTF-8.
const std::string kCp949Ga = "\xB0\xA1R.vkp";
const std::string kCp949Na = "\xB3\xAAR.vkp";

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

// Every entry below dir as the disk holds it: a file with its bytes, a folder as "NAME/", a link as
// "NAME -> TARGET" (never followed).
Tree Everything(const std::string& dir) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), dir).string();
        if (it->is_symlink())
            tree[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[name + "/"] = "";
        else
            tree[name] = Bytes(it->path().string());
    }
    return tree;
}

// The bytes of every file below dir (a multiset: where each lies aside).
std::multiset<std::string> Contents(const std::string& dir) {
    std::multiset<std::string> all;
    for (const auto& [name, bytes] : Everything(dir))
        if (name.back() != '/' && bytes.rfind("-> ", 0) != 0) all.insert(bytes);
    return all;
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
    void Open(int deviceType, const char16_t* dataFolder = u"Storage Card\\MapData") {
        CNaviConfig::DestroyInstance();
        config = CNaviConfig::GetInstance();
        config->SetDeviceType(deviceType);
        config->Load(dataFolder); // as the program keeps it, without a leading backslash
    }
    void TearDown() override {
        FilesFailNextOperations(0);
        CNaviConfig::DestroyInstance();
    }
    // A device using its memory with files of the same names on the card, each way two files of
    // one name can meet. The card's files are the newer ones where it matters: the file in use
    // keeps its name whatever the age of the one it meets.
    void MakeMeetings() {
        const auto put = [&](const std::string& name, const std::string& bytes, int age) {
            root.MakeFile(name, bytes);
            Age(root.Host(name), age);
        };
        put(memory + "/config.bin", SettingsFile(0), 50);
        put(card + "/config.bin", SettingsFile(1, 7), 5); // a copy no start reads while the memory's is there
        put(memory + "/position", "memory points", 100);  // the user's points keep the name...
        put(card + "/position", "card points", 10);       // ...the newer file they meet goes beside them
        put(card + "/position(2)", "older aside", 200);   // a name taken already: the next is used
        put(memory + "/가람R.vkp", "route A", 100);       // a route just saved
        put(card + "/가람R.vkp", "route B", 10);
        put(memory + "/guidepoint", "safe points", 100); // an empty file gives way
        put(card + "/guidepoint", "", 10);
        put(memory + "/Dguidepoint", "", 100); // the file in use keeps its name even when empty
        put(card + "/Dguidepoint", "removed", 10);
        put(memory + "/stock.bin", "same", 10); // the same bytes are kept once
        put(card + "/stock.bin", "same", 100);
        put(memory + "/SaveRoute/a.rt", "route a",
            10); // a folder meets a folder: the one in use keeps the name
        put(card + "/SaveRoute/b.rt", "route b", 10);
        put(memory + "/여행.pos", "trip", 100);
        put(card + "/여행.pos", "new trip", 10);
        put(memory + "/x/inner", "in", 10); // a folder meets a file...
        put(card + "/x", "file x", 10);
        put(memory + "/y", "file y", 10); // ...and a file a folder
        put(card + "/y/z", "zz", 10);
        // Names in code page 949 (files copied from another system) move as the bytes they are:
        // 가R.vkp alone, 나R.vkp meeting one of its name.
        put(memory + "/" + kCp949Ga, "route ga", 100);
        put(memory + "/" + kCp949Na, "route na", 100);
        put(card + "/" + kCp949Na, "their route na", 10);
    }
    // The card's folder once the memory's files have joined it (the settings file apart).
    Tree Met() const {
        return Tree{{"position", "memory points"},
                    {"position(2)", "older aside"},
                    {"position(3)", "card points"},
                    {"가람R.vkp", "route A"},
                    {"가람R(2).vkp", "route B"},
                    {"guidepoint", "safe points"},
                    {"Dguidepoint", ""},
                    {"Dguidepoint(2)", "removed"},
                    {"stock.bin", "same"},
                    {"SaveRoute/", ""},
                    {"SaveRoute/a.rt", "route a"},
                    {"SaveRoute(2)/", ""},
                    {"SaveRoute(2)/b.rt", "route b"},
                    {"여행.pos", "trip"},
                    {"여행(2).pos", "new trip"},
                    {"x/", ""},
                    {"x/inner", "in"},
                    {"x(2)", "file x"},
                    {"y", "file y"},
                    {"y(2)/", ""},
                    {"y(2)/z", "zz"},
                    {kCp949Ga, "route ga"},
                    {kCp949Na, "route na"},
                    {"\xB3\xAAR(2).vkp", "their route na"}};
    }
    std::set<std::pair<std::string, std::string>> MetAside() const {
        const std::string c = "Storage Card\\VelkoData\\";
        return {{c + "position", c + "position(3)"},
                {c + "가람R.vkp", c + "가람R(2).vkp"},
                {c + "Dguidepoint", c + "Dguidepoint(2)"},
                {c + "SaveRoute", c + "SaveRoute(2)"},
                {c + "여행.pos", c + "여행(2).pos"},
                {c + "x", c + "x(2)"},
                {c + "y", c + "y(2)"},
                {c + kCp949Na, c + "\xB3\xAAR(2).vkp"}};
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

// Each way two entries of one name meet: nothing is replaced, the one in use keeps the name and the
// one it meets is kept beside it and said, the same bytes are kept once, an empty file gives way.
TEST_F(StorageLocationTest, FilesThatMeetTheirNameAreKeptBoth) {
    MakeMeetings();
    Open(0);
    config->SetValue(SettingId::CurrentStorage, 1);
    StorageChangeReport report;
    ASSERT_TRUE(ChangeStorageLocation(0, &report));
    EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kDone);
    EXPECT_FALSE(report.leftBehind);
    std::set<std::pair<std::string, std::string>> said;
    for (const auto& kept : report.keptAside)
        said.emplace(NameToHost(kept.name.GetString()), NameToHost(kept.aside.GetString()));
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
    // Every step before the settings naming the card are in force failed once: the record, the
    // card's 9 entries set aside and the memory's 10 moved in (position, 가람R.vkp, guidepoint,
    // Dguidepoint, SaveRoute, 여행.pos, x, y and the two named in code page 949), the card's
    // settings set aside, the card's settings written, the memory's removed.
    EXPECT_GE(undone, 20) << "the sweep reached few steps";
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
    EXPECT_GE(undone, 20); // as in the sweep above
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

// A name the device's names may not hold (a wildcard, from another system) can be in no record:
// a switch moves nothing and names that file, the storage in use as it was. The start's move of
// the older layout's routes leaves such a file where it is, says so, and moves the others (a
// route named in code page 949 as its very bytes).
TEST_F(StorageLocationTest, ANameTheDeviceCannotHoldIsNamedAndLeftWhereItIs) {
    root.MakeFile(memory + "/config.bin", SettingsFile(0));
    root.MakeFile(memory + "/position", "points");
    root.MakeFile(memory + "/what?R.vkp", "a route");
    Open(0);
    const Tree before = Snapshot(root.Path());
    config->SetValue(SettingId::CurrentStorage, 1);
    StorageChangeReport report;
    EXPECT_FALSE(ChangeStorageLocation(0, &report));
    EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kRefused);
    EXPECT_EQ(report.refusal, StorageChangeReport::Refusal::kName);
    EXPECT_EQ(report.failedPath.ToUtf8(), "My Documents\\VelkoData\\what?R.vkp");
    EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0);
    ExpectAsBefore(before);

    std::error_code ec;
    fs::remove_all(root.Host("My Documents"), ec);
    Open(9); // the older layout's routes in "\Storage Card\MapData\SaveRoute"
    root.MakeFile("Storage Card/MapData/SaveRoute/trip.rt", "old route");
    root.MakeFile("Storage Card/MapData/SaveRoute/" + kCp949Ga, "old route named in code page 949");
    root.MakeFile("Storage Card/MapData/SaveRoute/what?.rt", "odd route");
    StorageChangeReport older;
    EXPECT_TRUE(MoveSavedDataFolders(&older));
    EXPECT_EQ(Snapshot(root.Host(card)),
              (Tree{{"trip.rt", "old route"}, {kCp949Ga, "old route named in code page 949"}}));
    EXPECT_EQ(Snapshot(root.Host("Storage Card/MapData/SaveRoute")), (Tree{{"what?.rt", "odd route"}}));
    ASSERT_EQ(older.leftInPlace.size(), 1u);
    EXPECT_EQ(older.leftInPlace[0].ToUtf8(), "Storage Card\\MapData\\SaveRoute\\what?.rt");
    EXPECT_EQ(StorageChangeNotes(older, true),
              std::vector<CString>{
                  CString(u"'Storage Card\\MapData\\SaveRoute\\what?.rt'의 이름에 쓸 수 없는 문자가 "
                          u"있어 옮기지 않고 그 자리에 두었습니다.")});
}

// A switch a start finishes from its record takes, for a file that met one of its name since it
// was planned, the first NAME(n) free among the names the target holds (in any case), not only
// among those of the record: NAME(2) and NAME(3) are taken, NAME(4) it is.
TEST_F(StorageLocationTest, ARecordedSwitchTakesTheFirstNameBesideThatIsFree) {
    Open(0);
    root.MakeFile(card + "/config.bin", SettingsFile(1)); // the switch is in force
    root.MakeFile(card + "/position", "moved points");
    root.MakeFile(card + "/position(2)", "older aside");
    root.MakeFile(card + "/Position(3)", "another aside");
    root.MakeFile(memory + "/position", "points written since"); // differs from the moved ones
    root.MakeFile(memory + "/StorageChange.txt",
                  "velko storage change from 0 to 1\nmoved\tposition\t\nsettings\tconfig.bin\t\nend 2\n");
    Open(0);
    ASSERT_EQ(config->GetValue(SettingId::CurrentStorage), 1);
    StorageChangeReport report;
    EXPECT_TRUE(FinishStorageChange(&report));
    EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kDone);
    EXPECT_FALSE(report.leftBehind) << report.failedPath.ToUtf8() << ": " << report.reason;
    Tree onCard = Snapshot(root.Host(card));
    onCard.erase("config.bin");
    EXPECT_EQ(onCard, (Tree{{"position", "moved points"},
                            {"position(2)", "older aside"},
                            {"Position(3)", "another aside"},
                            {"position(4)", "points written since"}}));
    EXPECT_FALSE(fs::exists(root.Host(memory)));
    ASSERT_EQ(report.keptAside.size(), 1u);
    EXPECT_EQ(report.keptAside[0].aside.ToUtf8(), "Storage Card\\VelkoData\\position(4)");
    StorageChangeReport again;
    EXPECT_TRUE(FinishStorageChange(&again));
    EXPECT_EQ(again.outcome, StorageChangeReport::Outcome::kNone);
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

// Two names that reach one folder, and a card folder inside the memory's or the other way round:
// a switch moves nothing and deletes nothing (every entry of the root as it was, byte for byte),
// says why, and the storage in use stays. So does a start that finds a record there, and the
// start's move of the older layout's routes.
TEST_F(StorageLocationTest, OneFolderUnderTwoNamesOrOneInsideTheOtherMovesNothing) {
    struct Case {
        const char* what;
        const char16_t* dataFolder;
        int from;                                               // the storage in use before the switch
        std::vector<std::pair<std::string, std::string>> links; // a link made at first, and where it points
        std::vector<std::string> folders;                       // folders made at first
        const char* reason;
    } cases[] = {
        {"the card named after the memory's folder (map data in My Documents)",
         u"My Documents\\MapData",
         0,
         {},
         {},
         "the two folders are one"},
        {"the card's folder a link to the memory's",
         u"Storage Card\\MapData",
         0,
         {{"Storage Card/VelkoData", "../My Documents/VelkoData"}},
         {"Storage Card"},
         "the two folders are one"},
        {"the memory's folder a link to the card's, switched from the card",
         u"Storage Card\\MapData",
         1,
         {{"My Documents/VelkoData", "../Storage Card/VelkoData"}},
         {"My Documents"},
         "the two folders are one"},
        {"the card itself a link to My Documents",
         u"Storage Card\\MapData",
         0,
         {{"Storage Card", "My Documents"}},
         {},
         "the two folders are one"},
        {"the card's folder inside the memory's",
         u"Storage Card\\MapData",
         0,
         {{"Storage Card", "My Documents/VelkoData/sd"}},
         {"My Documents/VelkoData/sd/VelkoData"},
         "the folder moved to lies inside the one moved from"},
        {"the card's folder, not made yet, would lie inside the memory's",
         u"Storage Card\\MapData",
         0,
         {{"Storage Card", "My Documents/VelkoData"}},
         {},
         "the folder moved to lies inside the one moved from"},
        {"the memory's folder inside the card's",
         u"Storage Card\\MapData",
         0,
         {{"My Documents", "Storage Card/VelkoData/m"}},
         {"Storage Card/VelkoData/m"},
         "the folder moved from lies inside the one moved to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const char* top : {"My Documents", "Storage Card"}) fs::remove_all(root.Host(top), ec);
        for (const std::string& folder : c.folders) fs::create_directories(root.Host(folder));
        for (const auto& [link, to] : c.links) {
            fs::create_directories(fs::path(root.Host(link)).parent_path());
            fs::create_directory_symlink(to, root.Host(link));
        }
        if (!fs::exists(root.Host("My Documents"))) fs::create_directories(root.Host("My Documents"));
        Open(0, c.dataFolder);
        const std::string folder = DeviceRoot::Resolve(config->GetItemPath(u"현재저장위치", c.from));
        fs::create_directories(folder);
        root.MakeFile(fs::relative(folder, root.Path()).string() + "/position", "the user's points");
        root.MakeFile(fs::relative(folder, root.Path()).string() + "/가람R.vkp", "a route");
        root.MakeFile(fs::relative(folder, root.Path()).string() + "/config.bin", SettingsFile(c.from));
        Open(0, c.dataFolder);
        ASSERT_EQ(config->GetValue(SettingId::CurrentStorage), c.from);
        const Tree before = Everything(root.Path());

        config->SetValue(SettingId::CurrentStorage, 1 - c.from);
        StorageChangeReport report;
        EXPECT_FALSE(ChangeStorageLocation(c.from, &report));
        EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kRefused);
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), c.from) << "the storage in use stays";
        EXPECT_EQ(Everything(root.Path()), before);
        const std::vector<CString> notes = StorageChangeNotes(report, false);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].ToUtf8().find("아무 파일도 옮기지 않았습니다"), std::string::npos)
            << notes[0].ToUtf8();

        // The same folders moved between by a record a run left there: nothing is taken back.
        const std::string record = "velko storage change from " + std::to_string(c.from) + " to " +
                                   std::to_string(1 - c.from) + "\nmoved\tposition\t\nend 1\n";
        root.MakeFile(fs::relative(folder, root.Path()).string() + "/StorageChange.txt", record);
        const Tree withRecord = Everything(root.Path());
        Open(0, c.dataFolder);
        StorageChangeReport start;
        EXPECT_FALSE(FinishStorageChange(&start));
        EXPECT_EQ(start.outcome, StorageChangeReport::Outcome::kRefused);
        EXPECT_EQ(Everything(root.Path()), withRecord);
        fs::remove(fs::path(folder) / "StorageChange.txt");

        // The start's move of files from another folder into the storage folder: not into itself.
        StorageChangeReport moved;
        EXPECT_FALSE(MoveFolderContents(config->GetItemPath(u"현재저장위치", c.from),
                                        config->GetItemPath(u"현재저장위치", 1 - c.from), CString(u"\\*"),
                                        &moved));
        EXPECT_EQ(moved.outcome, StorageChangeReport::Outcome::kRefused);
        EXPECT_EQ(Everything(root.Path()), before);
    }
}

// The older layout's point file reached through a link as the current item itself: it is one file,
// so nothing is deleted as "the same bytes kept once".
TEST_F(StorageLocationTest, AnOlderFileThatIsTheCurrentOneStays) {
    Open(9); // old points in "\My Documents\Velko\Position"
    root.MakeFile(card + "/position", "the user's points");
    fs::create_directories(root.Host("My Documents"));
    fs::create_directory_symlink("../Storage Card/VelkoData", root.Host("My Documents/Velko"));
    const Tree before = Everything(root.Path());
    EXPECT_TRUE(MoveSavedDataFolders());
    EXPECT_EQ(Everything(root.Path()), before);
}

// A record of a switch is input: a damaged, planted or cut one never reaches anything but the
// entries directly in the two storage folders and never follows a link. It is kept aside and said,
// and the files of the folder not in force join the one in force: every file outside the two
// folders (the registry, the map data, the device's settings, a file outside the root that a link
// in a storage folder reaches) keeps its bytes, and no byte of the user's is lost.
TEST_F(StorageLocationTest, ADamagedOrPlantedRecordTouchesNothingButTheTwoFolders) {
    std::string outsideDir = (fs::temp_directory_path() / "velko-outside-XXXXXX").string();
    ASSERT_NE(::mkdtemp(outsideDir.data()), nullptr);
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{outsideDir};
    const std::string outside = outsideDir + "/outside.txt";
    const std::string title0 = "velko storage change from 0 to 1\n",
                      title1 = "velko storage change from 1 to 0\n";
    struct Case {
        const char* what;
        int inForce;
        bool onCard; // the record in the card's folder (a switch from the card), else the memory's
        std::string record;
        bool damaged; // kept aside as damaged
    } cases[] = {
        {"a title of another switch", 0, false, "velko storage change from 0 to 7\nend 0\n", true},
        {"an unknown step", 0, false, title0 + "delete\tposition\t\nend 1\n", true},
        {"a name that climbs with backslashes", 0, false, title0 + "moved\t..\\..\\registry.reg\t\nend 1\n",
         true},
        {"a name that climbs with slashes", 0, false, title0 + "moved\t../../registry.reg\t\nend 1\n", true},
        {"a name that is the parent", 0, false, title0 + "moved\t..\t\nend 1\n", true},
        {"an absolute name", 0, false, title0 + "moved\t\\registry.reg\t\nend 1\n", true},
        {"a drive's name", 0, false, title0 + "moved\tC:registry.reg\t\nend 1\n", true},
        {"a name through a folder", 0, false, title0 + "moved\tlinked\\outside.txt\t\nend 1\n", true},
        {"an empty name", 0, false, title0 + "moved\t\t\nend 1\n", true},
        {"an aside that climbs", 0, false, title0 + "aside\tposition\t..\\..\\device.ini\nend 1\n", true},
        {"an aside that is no aside of its name", 0, false, title0 + "aside\tposition\tguidepoint\nend 1\n",
         true},
        {"a move of the record itself", 0, false, title0 + "moved\tStorageChange.txt\t\nend 1\n", true},
        {"a made folder with a name", 0, false, title0 + "made\tMapData\t\nend 1\n", true},
        {"settings naming another file", 0, false, title0 + "settings\tposition\t\nend 1\n", true},
        {"a fourth field", 0, false, title0 + "moved\tposition\t\tx\nend 1\n", true},
        {"a control character in a name", 0, false, title0 + "moved\tpos\x01ition\t\nend 1\n", true},
        {"cut before its end", 0, false, title0 + "moved\tposition\t\n", true},
        {"cut inside a line", 0, false, title0 + "moved\tposi", true},
        {"an end that counts otherwise", 0, false, title0 + "moved\tposition\t\nend 2\n", true},
        {"empty", 0, false, "", true},
        {"in the card's folder, the memory in force, naming the registry", 0, true,
         title1 + "moved\t..\\..\\registry.reg\t\nend 1\n", true},
        {"in the card's folder, the card in force, cut", 1, true, title1 + "moved\tposition\t\nmov", true},
        // Well formed: its steps are taken back as a switch's, within the two folders, links moved
        // as links and never followed.
        {"well formed, a link in the card's folder as its step", 0, false,
         title0 + "moved\tlinked\t\nend 1\n", false},
        {"well formed, moving the points back", 0, false, title0 + "moved\tposition\t\nend 1\n", false},
        // A name is the bytes the disk holds, whatever their encoding: a route named in code page
        // 949 goes back as itself.
        {"well formed, a name in code page 949", 0, false, title0 + "moved\t" + kCp949Ga + "\t\nend 1\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const char* top : {"My Documents", "Storage Card"}) fs::remove_all(root.Host(top), ec);
        fs::remove(root.Host("registry.reg"), ec);
        fs::remove(root.Host("device.ini"), ec);
        {
            std::ofstream out(outside, std::ios::binary | std::ios::trunc);
            out << "a file outside the root";
        }
        root.MakeFile("registry.reg", "registry");
        root.MakeFile("device.ini", "oem=velko\n");
        root.MakeFile("Storage Card/MapData/MRData/level.bin", "level");
        const std::string inForce = c.inForce == 0 ? memory : card, other = c.inForce == 0 ? card : memory;
        root.MakeFile(inForce + "/config.bin", SettingsFile(c.inForce));
        root.MakeFile(memory + "/position", "memory points");
        root.MakeFile(memory + "/guidepoint", "safe points");
        root.MakeFile(card + "/position", "card points");
        root.MakeFile(card + "/가람R.vkp", "a route");
        root.MakeFile(card + "/" + kCp949Ga, "a route named in code page 949");
        fs::create_symlink(outside, root.Host(card + "/linked"));
        root.MakeFile((c.onCard ? card : memory) + "/StorageChange.txt", c.record);
        const std::string outsideBefore = Bytes(outside);
        Tree kept = Everything(root.Path());
        for (auto it = kept.begin(); it != kept.end();)
            it = it->first.rfind("My Documents", 0) == 0 || it->first.rfind("Storage Card/VelkoData", 0) == 0
                     ? kept.erase(it)
                     : std::next(it);
        std::multiset<std::string> userBytes = Contents(root.Host(memory));
        for (const std::string& b : Contents(root.Host(card))) userBytes.insert(b);
        userBytes.erase(userBytes.find(c.record));
        userBytes.erase(userBytes.find(SettingsFile(c.inForce)));

        Open(0);
        ASSERT_EQ(config->GetValue(SettingId::CurrentStorage), c.inForce);
        StorageChangeReport report;
        FinishStorageChange(&report);

        EXPECT_EQ(Bytes(outside), outsideBefore) << "the file outside the root";
        Tree after = Everything(root.Path());
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("My Documents", 0) == 0 || it->first.rfind("Storage Card/VelkoData", 0) == 0
                     ? after.erase(it)
                     : std::next(it);
        EXPECT_EQ(after, kept) << "everything outside the two storage folders";
        std::multiset<std::string> held = Contents(root.Host(memory));
        for (const std::string& b : Contents(root.Host(card))) held.insert(b);
        for (const std::string& b : userBytes) EXPECT_GE(held.count(b), userBytes.count(b)) << "lost: " << b;
        if (c.damaged) {
            const std::string at = (c.onCard ? card : memory) + "/StorageChange.txt";
            EXPECT_FALSE(root.Exists(at));
            EXPECT_EQ(root.Read(at + ".bad"), c.record) << "kept aside as it was";
            EXPECT_EQ(report.keptRecord.ToUtf8(), c.onCard
                                                      ? "Storage Card\\VelkoData\\StorageChange.txt.bad"
                                                      : "My Documents\\VelkoData\\StorageChange.txt.bad");
            bool said = false;
            for (const CString& note : StorageChangeNotes(report, true))
                said = said || note.ToUtf8().find("손상되어") != std::string::npos;
            EXPECT_TRUE(said);
            // Settled from the folders: the folder not in force holds no file of the user's now
            // (a kept record and the settings apart), and what met a file of its name in the one
            // in force is kept beside it.
            for (const auto& [name, bytes] : Everything(root.Host(other)))
                EXPECT_TRUE(name.back() == '/' || name.rfind("StorageChange.txt.bad", 0) == 0 ||
                            name == "config.bin")
                    << "left in the folder not in force: " << name;
            const std::string mine = c.inForce == 0 ? "memory points" : "card points";
            const std::string theirs = c.inForce == 0 ? "card points" : "memory points";
            EXPECT_EQ(root.Read(inForce + "/position"), mine) << "the file in use keeps its name";
            EXPECT_EQ(root.Read(inForce + "/position(2)"), theirs);
        } else {
            EXPECT_FALSE(root.Exists(memory + "/StorageChange.txt.bad"));
            EXPECT_FALSE(root.Exists(memory + "/StorageChange.txt")) << "taken back and dropped";
            if (c.record.find(kCp949Ga) != std::string::npos) {
                EXPECT_EQ(root.Read(memory + "/" + kCp949Ga), "a route named in code page 949");
                EXPECT_FALSE(root.Exists(card + "/" + kCp949Ga));
            }
        }
    }
}

// The card's folder on another file system (a folder in /dev/shm, the card a link to it): a failure
// at each step in turn. Before the settings naming the card are in force nothing of the memory's is
// gone (its files are copied, and go only once the switch is in force), so every file is back as it
// was; after, the card holds every file as the switch on one disk leaves it.
TEST_F(StorageLocationTest, AcrossFileSystemsTheSourcesGoOnlyOnceTheSwitchIsInForce) {
    std::string other = "/dev/shm/velko-card-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(other.data()))
        GTEST_SKIP() << "no folder can be made in /dev/shm";
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{other};
    struct stat here {
    }, there{};
    ASSERT_EQ(::stat(root.Path().c_str(), &here), 0);
    ASSERT_EQ(::stat(other.c_str(), &there), 0);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm lies on the test's own file system";
    fs::create_directory_symlink(other, root.Host("Storage Card"));
    int undone = 0;
    for (int after = 0;; ++after) {
        SCOPED_TRACE("the change after " + std::to_string(after) + " changes fails");
        ASSERT_LT(after, 400) << "the switch never ran whole";
        std::error_code ec;
        fs::remove_all(root.Host("My Documents"), ec);
        fs::remove_all(other + "/VelkoData", ec);
        MakeMeetings();
        const Tree memoryBefore = Snapshot(root.Host(memory)), cardBefore = Snapshot(other + "/VelkoData");
        Open(0);
        config->SetValue(SettingId::CurrentStorage, 1);
        FilesFailNextOperations(1, after);
        StorageChangeReport report;
        const bool done = ChangeStorageLocation(0, &report);
        FilesFailNextOperations(0);
        if (!done) {
            ++undone;
            EXPECT_EQ(report.outcome, StorageChangeReport::Outcome::kUndone);
            EXPECT_EQ(Snapshot(root.Host(memory)), memoryBefore);
            EXPECT_EQ(Snapshot(other + "/VelkoData"), cardBefore);
            continue;
        }
        if (report.leftBehind) {
            Open(0);
            StorageChangeReport next;
            EXPECT_TRUE(FinishStorageChange(&next));
        }
        Tree onCard = Snapshot(other + "/VelkoData");
        EXPECT_EQ(StoredLocation(onCard["config.bin"]), 1);
        onCard.erase("config.bin");
        EXPECT_EQ(onCard, Met());
        for (const auto& [name, bytes] : Snapshot(root.Host(memory)))
            EXPECT_EQ(name.back(), '/') << "a file left in the memory: " << name;
        if (!report.leftBehind && !fs::exists(root.Host(memory))) break;
    }
    // Each step before the settings are in force failed once, the one flush of the copies with them.
    EXPECT_GE(undone, 20);
}

} // namespace
