#include "config/NaviConfig.h"
#include "config/DamagedFile.h"

#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"
#include "platform/store/ObjectStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

const char16_t kData[] = u"Storage Card\\MapData";

std::unique_ptr<CNaviConfig> Loaded(int deviceType = 0) {
    auto c = std::make_unique<CNaviConfig>();
    c->SetDeviceType(deviceType);
    c->Load(kData);
    return c;
}

// A settings file written by hand: mark, settings, two UTF-16LE names.
std::string SettingsFile(std::int32_t mark, std::vector<std::pair<int, std::int32_t>> values,
                         std::vector<std::uint8_t> dayName, std::vector<std::uint8_t> nightName) {
    std::string bytes(1004, '\0');
    auto put = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put(0, mark);
    for (auto [i, v] : values) put(4 + 4 * i, v);
    for (std::size_t i = 0; i < dayName.size(); ++i) bytes[804 + i] = static_cast<char>(dayName[i]);
    for (std::size_t i = 0; i < nightName.size(); ++i) bytes[904 + i] = static_cast<char>(nightName[i]);
    return bytes;
}

} // namespace

// These tests address settings by their numbers (SettingId{n}) where they check the store against
// settings files written by hand, in which setting n is the int32 at byte 4 + 4n.

TEST(NaviConfig, DefaultsAndDeviceDefaults) {
    TempRoot root;
    auto c = Loaded();
    const std::pair<int, int> expected[] = {
        {0, 2},  {1, 0},  {2, 0},   {3, 1},  {4, 8},  {5, -1}, {8, -1},  {9, 19},  {10, 7}, {11, 1},
        {12, 1}, {13, 0}, {16, 5},  {18, 1}, {19, 0}, {20, 1}, {22, 1},  {23, 10}, {24, 9}, {25, 9},
        {26, 7}, {27, 7}, {29, 0},  {30, 1}, {35, 1}, {36, 2}, {37, 17}, {38, 0},  {41, 0}, {42, 1},
        {44, 1}, {47, 1}, {48, -1}, {49, 1}, {64, 1}, {65, 1}, {66, 1},  {199, 0}};
    for (auto [index, value] : expected)
        EXPECT_EQ(c->GetValue(SettingId{index}), value) << "setting " << index;
    struct Case {
        int type, setting, value;
    } devices[] = {{16, 29, 4}, {16, 30, 4}, {9, 29, 5},  {9, 30, 1}, {7, 37, 0},
                   {23, 37, 0}, {19, 29, 1}, {11, 29, 5}, {3, 29, 0}, {3, 37, 17}};
    for (const Case& d : devices)
        EXPECT_EQ(Loaded(d.type)->GetValue(SettingId{d.setting}), d.value) << "type " << d.type;
    // Outside 0-199 reads 0 and writes nothing.
    c->SetValue(SettingId{200}, 5);
    c->SetValue(SettingId{-1}, 5);
    EXPECT_EQ(c->GetValue(SettingId{200}), 0);
    EXPECT_EQ(c->GetValue(SettingId{-1}), 0);
}

TEST(NaviConfig, LoadsAHandWrittenSettingsFileAndRefusesBrokenOnes) {
    TempRoot root;
    // "주간" is U+C8FC U+AC04, "야간" U+C57C U+AC04.
    root.MakeFile(
        "My Documents/VelkoData/CONFIG.BIN",
        SettingsFile(100, {{0, 1}, {2, 1}, {29, 3}}, {0xFC, 0xC8, 0x04, 0xAC}, {0x7C, 0xC5, 0x04, 0xAC}));
    auto c = Loaded();
    EXPECT_EQ(c->GetValue(SettingId::MapViewMode), 1);
    EXPECT_EQ(c->GetValue(SettingId::PedestrianMode), 0);
    EXPECT_EQ(c->GetValue(SettingId::GpsPort), 3);
    EXPECT_EQ(c->GetValue(SettingId::NightStartHour), 0); // the file's values replace the defaults
    char16_t name[50];
    ASSERT_TRUE(c->GetMapColorName(u"기본지도색상", name));
    EXPECT_EQ(std::u16string(name), u"주간");
    ASSERT_TRUE(c->GetMapColorName(u"야간지도색상", name));
    EXPECT_EQ(std::u16string(name), u"야간");

    // A file that is not whole gives the defaults (setting 0: 2, setting 9: 19), whatever of its
    // values a reader could still make out.
    const std::string good = SettingsFile(100, {{0, 1}, {9, 22}}, {}, {});
    const std::string broken[] = {good.substr(0, 3), std::string(),
                                  SettingsFile(99, {{0, 1}, {9, 22}}, {}, {}), good.substr(0, 1003)};
    for (const std::string& b : broken) {
        root.MakeFile("My Documents/VelkoData/CONFIG.BIN", b);
        auto d = Loaded();
        EXPECT_EQ(d->GetFileState(), CNaviConfig::FileState::Rejected) << b.size();
        EXPECT_EQ(d->GetValue(SettingId::MapViewMode), 2) << b.size();
        EXPECT_EQ(d->GetValue(SettingId::NightStartHour), 19) << b.size();
        // The damaged file kept aside and the one written with the defaults go.
        std::filesystem::remove_all(root.Host("My Documents/VelkoData"));
    }
    // A name filling its whole field still ends within it.
    std::vector<std::uint8_t> full(100, 0x41);
    root.MakeFile("My Documents/VelkoData/CONFIG.BIN", SettingsFile(100, {}, full, full));
    ASSERT_TRUE(Loaded()->GetMapColorName(u"기본지도색상", name));
    EXPECT_EQ(std::u16string(name), std::u16string(49, u'\x4141'));
    // The card root is searched after the memory root.
    std::filesystem::remove(root.Host("My Documents/VelkoData/CONFIG.BIN"));
    root.MakeFile("Storage Card/VelkoData/config.bin", SettingsFile(100, {{0, 0}}, {}, {}));
    EXPECT_EQ(Loaded()->GetValue(SettingId::MapViewMode), 0);
}

// A file longer than the 1004 bytes the store writes is read as the program has always read it: the
// mark, then the 800 bytes of the settings and the 200 of the names; what follows is never looked
// at. It is the user's file, read and left as it is (no damage: neither moved nor written), by the
// reader that only looks and by the program alike; the next save writes the store's 1004 bytes.
TEST(NaviConfig, ASettingsFileLongerThanItsBytesIsRead) {
    // The user's settings: north up, night from 22, voice guidance off, the card in use, a day scheme
    // "주간" (U+C8FC U+AC04).
    const std::string user =
        SettingsFile(100, {{0, 0}, {9, 22}, {64, 1}, {65, 0}}, {0xFC, 0xC8, 0x04, 0xAC}, {});
    const std::string other = SettingsFile(100, {{0, 1}, {9, 20}, {64, 1}, {65, 1}}, {}, {});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three bytes past its end (1007 bytes)", user + std::string("\x01\x02\x03", 3)},
        {"one byte past its end", user + 'x'},
        {"written twice", user + user},
        {"another file's settings after it", user + other},
        {"a megabyte of zeros after it", user + std::string(1u << 20, '\0')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (bool readOnly : {true, false}) {
            SCOPED_TRACE(readOnly ? "a reader that only looks" : "the program");
            TempRoot root;
            root.MakeFile("Storage Card/VelkoData/config.bin", k.bytes);
            CNaviConfig c;
            c.SetReadOnly(readOnly);
            c.Load(kData);
            EXPECT_EQ(c.GetFileState(), CNaviConfig::FileState::Read);
            EXPECT_TRUE(c.GetDamagedFiles().empty());
            EXPECT_EQ(c.GetFileRead(), CString(u"Storage Card\\VelkoData\\config.bin"));
            EXPECT_EQ(c.GetValue(SettingId::MapViewMode), 0);
            EXPECT_EQ(c.GetValue(SettingId::NightStartHour), 22);
            EXPECT_EQ(c.GetValue(SettingId::VoiceGuidance), 0);
            EXPECT_EQ(c.GetValue(SettingId::CurrentStorage), 1);
            char16_t name[50];
            ASSERT_TRUE(c.GetMapColorName(u"기본지도색상", name));
            EXPECT_EQ(std::u16string(name), u"주간");
            EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin"), k.bytes) << "the file was changed";
            EXPECT_FALSE(root.Exists("Storage Card/VelkoData/config.bin.bad"));
            EXPECT_FALSE(root.Exists("My Documents/VelkoData"));
            if (readOnly) continue;
            c.SetValue(SettingId::NightStartHour, 21);
            ASSERT_TRUE(c.SaveSettings(-1));
            const std::string saved = root.Read("Storage Card/VelkoData/config.bin");
            ASSERT_EQ(saved.size(), 1004u);
            EXPECT_EQ(saved.substr(0, 8), std::string("\x64\0\0\0\0\0\0\0", 8)); // the mark, north up
            EXPECT_EQ(saved.substr(4 + 4 * 9, 4), std::string("\x15\0\0\0", 4)); // night from 21
            EXPECT_EQ(saved.substr(4 + 4 * 65, 4), std::string(4, '\0'));        // no voice guidance
            EXPECT_EQ(saved.substr(804, 4), std::string("\xFC\xC8\x04\xAC", 4)); // "주간"
        }
    }
}

// A value outside what its setting can mean (a flipped bit, a hand edit) is read as the default at
// every load, the file left as it is (it is no damage: it is neither moved nor written); values
// inside their range stay as stored.
TEST(NaviConfig, TakesTheDefaultForAValueOutOfItsRange) {
    TempRoot root;
    struct Case {
        int setting;
        std::int32_t stored;
        std::int32_t loaded; // the default for an out-of-range value, worked out from the table above
    } cases[] = {
        {0, 3, 2},
        {3, -8, 1},
        {3, -7, -7},
        {4, 17, 8},
        {5, -2, -1},
        {9, 25, 19},
        {11, 4, 1},
        {12, 0, 1},
        {12, 4, 4},
        {16, 61, 5},
        {21, 2147483647, 0},
        {22, -1, 1},
        {23, 2147483647, 10},
        {27, 14, 7},
        {27, 13, 13},
        {29, 10, 0},
        {30, 6, 1},
        {33, 5, 0},
        {37, 65536, 17},
        {42, 0, 1},
        {48, 10, -1},
        {48, 9, 9},
        {64, 2, 0}, // out of its range, no user's files anywhere: the storage whose folder holds the file
        {66, -2147483647 - 1, 1},
    };
    std::vector<std::pair<int, std::int32_t>> stored;
    std::vector<int> expectedNamed;
    for (const Case& c : cases) {
        // One file per case, so that each case's setting is the only one out of range; the other
        // read settings are given their defaults (zero is outside the range of some of them).
        std::vector<std::pair<int, std::int32_t>> values = {{0, 2},  {3, 1},  {4, 8},  {5, -1}, {6, -1},
                                                            {7, -1}, {8, -1}, {9, 19}, {10, 7}, {11, 1},
                                                            {12, 1}, {42, 1}, {48, -1}};
        values.emplace_back(c.setting, c.stored);
        root.MakeFile("My Documents/VelkoData/config.bin", SettingsFile(100, values, {}, {}));
        const std::string file = root.Read("My Documents/VelkoData/config.bin");
        auto config = Loaded();
        EXPECT_EQ(config->GetFileState(), CNaviConfig::FileState::Read);
        EXPECT_EQ(config->GetValue(SettingId{c.setting}), c.loaded)
            << "setting " << c.setting << " stored " << c.stored;
        const bool outside = c.stored != c.loaded;
        EXPECT_EQ(config->GetSettingsOutOfRange(), outside ? std::vector<int>{c.setting} : std::vector<int>{})
            << "setting " << c.setting;
        EXPECT_EQ(root.Read("My Documents/VelkoData/config.bin"), file) << "setting " << c.setting;
        EXPECT_FALSE(root.Exists("My Documents/VelkoData/config.bin.bad"));
        // The next start reads the same.
        auto again = Loaded();
        EXPECT_EQ(again->GetValue(SettingId{c.setting}), c.loaded);
    }
    // Device defaults: a port out of range on device type 16 takes that device's port 4.
    root.MakeFile(
        "My Documents/VelkoData/config.bin",
        SettingsFile(100, {{0, 2}, {4, 8}, {9, 19}, {10, 7}, {11, 1}, {12, 1}, {42, 1}, {48, -1}, {29, 77}},
                     {}, {}));
    auto device = Loaded(16);
    EXPECT_EQ(device->GetValue(SettingId::GpsPort), 4);
    EXPECT_EQ(device->GetSettingsOutOfRange(), std::vector<int>{29});
}

// A settings file that is not whole is read as if it were missing: every setting takes its
// default, however much of the file looks like values (a zero-filled file would turn the voice
// guidance and the button sounds off). It is moved to "config.bin.bad" before any save can
// overwrite it, and the defaults are saved at once in a whole file.
TEST(NaviConfig, ADamagedSettingsFileGivesEveryDefault) {
    // A user's file: voice guidance and button sounds off, traffic off, north up, night at 22,
    // its own scheme names.
    const std::string full =
        SettingsFile(100, {{0, 0}, {9, 22}, {14, 0}, {64, 1}, {65, 0}, {66, 0}, {148, 5}},
                     {0xFC, 0xC8, 0x04, 0xAC}, {0x7C, 0xC5, 0x04, 0xAC});
    std::string wrongMark = full;
    wrongMark[0] = 101;
    std::string noise(1004, '\0');
    std::uint32_t state = 12345;
    for (char& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    noise[0] = 'x'; // not the mark 100
    // The defaults, as a device without any settings file has them.
    std::vector<std::int32_t> defaults;
    {
        TempRoot empty;
        auto none = Loaded();
        ASSERT_EQ(none->GetFileState(), CNaviConfig::FileState::None);
        for (int i = 0; i < CNaviConfig::kSettingCount; ++i) defaults.push_back(none->GetValue(SettingId{i}));
    }
    // The ones a damaged file must not take away, by hand.
    EXPECT_EQ(defaults[65], 1);
    EXPECT_EQ(defaults[66], 1);
    EXPECT_EQ(defaults[14], 1);
    EXPECT_EQ(defaults[0], 2);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"zero-filled", std::string(1004, '\0')},
        {"cut to 600", full.substr(0, 600)},
        {"cut inside the night name", full.substr(0, 950)},
        {"another version, all values whole", wrongMark},
        {"a byte short", full.substr(0, 1003)},
        {"random bytes", noise},
        {"empty", std::string()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempRoot root;
        root.MakeFile("Storage Card/VelkoData/config.bin", k.bytes);
        auto c = Loaded();
        EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Rejected);
        ASSERT_EQ(c->GetDamagedFiles().size(), 1u);
        EXPECT_EQ(c->GetDamagedFiles()[0].path, CString(u"Storage Card\\VelkoData\\config.bin"));
        EXPECT_EQ(c->GetDamagedFiles()[0].keptCopy, CString(u"Storage Card\\VelkoData\\config.bin.bad"));
        EXPECT_TRUE(c->GetFileRead().IsEmpty());
        EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad"), k.bytes);
        auto check = [&](CNaviConfig& config) {
            for (int i = 0; i < CNaviConfig::kSettingCount; ++i)
                EXPECT_EQ(config.GetValue(SettingId{i}), defaults[static_cast<std::size_t>(i)])
                    << "setting " << i;
            char16_t text[50];
            ASSERT_TRUE(config.GetMapColorName(u"기본지도색상", text));
            EXPECT_EQ(std::u16string(text), u"");
            ASSERT_TRUE(config.GetMapColorName(u"야간지도색상", text));
            EXPECT_EQ(std::u16string(text), u"");
        };
        check(*c);
        // The defaults are stored at once in a whole file, where the damaged one was.
        EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin").size(), 1004u);
        EXPECT_FALSE(root.Exists("My Documents/VelkoData"));
        auto reread = Loaded();
        EXPECT_EQ(reread->GetFileState(), CNaviConfig::FileState::Read);
        EXPECT_TRUE(reread->GetDamagedFiles().empty());
        check(*reread);
        // The next save writes a whole new file and leaves the kept one alone.
        c->SetValue(SettingId::NightStartHour, 20);
        ASSERT_TRUE(c->SaveSettings(-1));
        EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad"), k.bytes);
        auto again = Loaded();
        EXPECT_EQ(again->GetFileState(), CNaviConfig::FileState::Read);
        EXPECT_EQ(again->GetValue(SettingId::NightStartHour), 20);
    }
}

TEST(NaviConfig, ARejectedFileThatCannotBeMovedIsNotOverwritten) {
    TempRoot root;
    EXPECT_EQ(Loaded()->GetFileState(), CNaviConfig::FileState::None);
    const std::string cut = SettingsFile(100, {{0, 1}, {64, 1}}, {}, {}).substr(0, 600);
    root.MakeFile("Storage Card/VelkoData/config.bin", cut);
    FilesFailNextOperations(1); // the move aside
    auto c = Loaded();
    FilesFailNextOperations(0);
    EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Rejected);
    ASSERT_EQ(c->GetDamagedFiles().size(), 1u);
    EXPECT_TRUE(c->GetDamagedFiles()[0].keptCopy.IsEmpty());
    EXPECT_EQ(c->GetValue(SettingId::MapViewMode), 2);
    EXPECT_FALSE(root.Exists("Storage Card/VelkoData/config.bin.bad"));
    FilesFailNextOperations(1);
    EXPECT_FALSE(c->SaveSettings(-1));
    FilesFailNextOperations(0);
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin"), cut);
    // Once the move goes through, the save does too.
    c->SetValue(SettingId::NightStartHour, 21);
    ASSERT_TRUE(c->SaveSettings(-1));
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad"), cut);
    EXPECT_EQ(c->GetDamagedFiles()[0].keptCopy, CString(u"Storage Card\\VelkoData\\config.bin.bad"));
    auto again = Loaded();
    EXPECT_EQ(again->GetFileState(), CNaviConfig::FileState::Read);
    EXPECT_EQ(again->GetValue(SettingId::MapViewMode), 2);
    EXPECT_EQ(again->GetValue(SettingId::NightStartHour), 21);
}

TEST(NaviConfig, SavesAsideCreatingTheFolderAndReportsFailure) {
    TempRoot root;
    auto c = Loaded();
    c->SetValue(SettingId::MapViewMode, 1);
    c->SetValue(SettingId{199}, -2);
    c->SetMapColorName(u"야간지도색상", u"밤");
    ASSERT_TRUE(c->SaveSettings(-1)); // the card root, which does not exist yet
    const std::string bytes = root.Read("Storage Card/VelkoData/config.bin");
    ASSERT_EQ(bytes.size(), 1004u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x64\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(bytes.substr(800, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(904, 4), std::string("\x24\xBC\0\0", 4)); // U+BC24
    EXPECT_FALSE(root.Exists("Storage Card/VelkoData/config.bin.new"));
    EXPECT_EQ(Loaded()->GetValue(SettingId{199}), -2);
    // The memory root's folder is taken by a file: the save fails and says so.
    root.MakeFile("My Documents/VelkoData", "not a folder");
    EXPECT_FALSE(c->SaveSettings(0));
    // A save that cannot finish leaves the old file whole.
    std::filesystem::create_directory(root.Host("Storage Card/VelkoData/config.bin.new"));
    c->SetValue(SettingId::MapViewMode, 9);
    EXPECT_FALSE(c->SaveSettings(1));
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin"), bytes);
}

TEST(NaviConfig, ImportsTheOldProfileThenDeletesItsDatabases) {
    TempRoot root;
    // Old value k lives in database k / 3 + 1, property k % 3 + 1.
    auto write = [](std::map<int, std::int16_t> old) {
        for (int db = 0; db < 15; ++db) {
            CString name;
            name.Format(u"Velko900 Config%d", db + 1);
            ASSERT_NE(CeCreateDatabase(name, 0, 0, nullptr), 0u);
            CEOID oid = 0;
            HANDLE h = CeOpenDatabase(&oid, name, 0, 0, nullptr);
            CEPROPVAL v[3];
            for (int j = 0; j < 3; ++j) {
                v[j].propid = MAKELONG(CEVT_I2, j + 1);
                v[j].val.iVal = old.count(db * 3 + j) ? old[db * 3 + j] : 0;
            }
            ASSERT_NE(CeWriteRecordProps(h, 0, 3, v), 0u);
            CloseHandle(h);
        }
    };
    const auto readOnly = [] {
        auto reader = std::make_unique<CNaviConfig>();
        reader->SetReadOnly(true);
        reader->Load(kData);
        std::vector<std::int32_t> values;
        for (int i = 0; i < CNaviConfig::kSettingCount; ++i) values.push_back(reader->GetValue(SettingId{i}));
        return values;
    };
    const std::vector<std::int32_t> defaults = readOnly();
    write({{7, 3}, {24, 6}, {0, 1}, {23, 1}, {30, 8}, {17, 4}});
    // A read-only reader (a tool) leaves the old profile to the program: it reads the settings it
    // read without the databases, which stay, and stores nothing.
    EXPECT_EQ(readOnly(), defaults);
    EXPECT_FALSE(root.Exists("Storage Card/VelkoData/config.bin"));
    {
        CEOID oid = 0;
        HANDLE h = CeOpenDatabase(&oid, u"Velko900 Config15", 0, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    auto c = Loaded();
    EXPECT_EQ(c->GetValue(SettingId::TrafficResearchMinutes), 45);
    EXPECT_EQ(c->GetValue(SettingId::SafeWarning1), 0);
    EXPECT_EQ(c->GetValue(SettingId::SafeWarning2), 1);
    EXPECT_EQ(c->GetValue(SettingId::SafeWarning3), 1);
    EXPECT_EQ(c->GetValue(SettingId::MapViewMode), 1);
    EXPECT_EQ(c->GetValue(SettingId::PedestrianMode), 0); // imported 1, then cleared
    EXPECT_EQ(c->GetValue(SettingId::WarningSpeed1), 8);  // old 30
    EXPECT_EQ(c->GetValue(SettingId::HardwareKey3), 4);   // old 17
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->GetValue(SettingId::BroadcastService1 + i), 1);
    EXPECT_TRUE(root.Exists("Storage Card/VelkoData/config.bin"));
    for (int db = 1; db <= 15; ++db) {
        CString name;
        name.Format(u"Velko900 Config%d", db);
        CEOID oid = 0;
        EXPECT_EQ(CeOpenDatabase(&oid, name, 0, 0, nullptr), INVALID_HANDLE_VALUE) << db;
    }
    // When the settings cannot be stored the old databases stay for the next start.
    std::filesystem::remove_all(root.Host("Storage Card/VelkoData"));
    write({{7, 2}});
    root.MakeFile("Storage Card/VelkoData", "blocks the folder");
    EXPECT_EQ(Loaded()->GetValue(SettingId::TrafficResearchMinutes), 30);
    CEOID oid = 0;
    HANDLE h = CeOpenDatabase(&oid, u"Velko900 Config1", 0, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST(NaviConfig, Accessors) {
    TempRoot root;
    auto c = Loaded();
    c->SetValue(SettingId::TrafficResearchMinutes, 20);
    EXPECT_EQ(c->GetTrafficRerouteIntervalIndex(), 3);
    const int minutes[] = {0, 5, 10, 15, 30, 45, 60, 15, 15};
    for (int i = 0; i < 9; ++i) {
        c->SetTrafficRerouteInterval(i == 8 ? -1 : i);
        EXPECT_EQ(c->GetValue(SettingId::TrafficResearchMinutes), minutes[i]) << i;
        if (i < 7) {
            EXPECT_EQ(c->GetTrafficRerouteIntervalIndex(), i);
        }
    }
    c->SetValue(SettingId::GpsSpeed, 9);
    EXPECT_EQ(c->GetBaudRate(), 4800);
    c->SetBaudRate(115200);
    EXPECT_EQ(c->GetValue(SettingId::GpsSpeed), 1);
    c->SetBaudRate(57600);
    EXPECT_EQ(c->GetValue(SettingId::GpsSpeed), 5);
    EXPECT_EQ(c->GetBaudRate(), 57600);
    c->SetValue(SettingId::GpsPort, 7);
    EXPECT_EQ(c->GetComPortName(), CString(u"COM8:"));

    std::uint16_t slots[4];
    c->SetKeyLayout(3);
    c->GetButtonFunctions(slots);
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{1, 2, 17, 0xFFFF}));
    c->SetKeyLayout(4);
    c->GetButtonFunctions(slots);
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{0, 17, 1, 2}));
    const std::uint16_t mine[4] = {5, 6, 7, 8};
    c->SetButtonFunctions(mine);
    EXPECT_EQ(c->GetValue(SettingId::HardwareKey4), 5);
    EXPECT_EQ(c->GetValue(SettingId::HardwareKey1), 7);

    char16_t buffer[50];
    std::fill(buffer, buffer + 50, u'x');
    EXPECT_FALSE(c->GetMapColorName(u"기본지도", buffer));
    EXPECT_EQ(buffer[0], u'x');
    c->SetMapColorName(u"다른키", u"무시");
    ASSERT_TRUE(c->GetMapColorName(u"기본지도색상", buffer));
    EXPECT_EQ(buffer[0], 0);

    const std::uint8_t off[4] = {0, 0, 0, 0}, one[4] = {0, 0, 1, 0};
    c->SetServiceFlags(one);
    EXPECT_TRUE(c->AnyServiceOn());
    c->SetServiceFlags(off);
    EXPECT_FALSE(c->AnyServiceOn());
    struct {
        int s31, s32, mode;
    } modes[] = {{1, 1, 3}, {0, 1, 1}, {1, 0, 2}, {1, 2, 2}};
    for (auto m : modes) {
        c->SetValue(SettingId::SeparateGps, m.s31);
        c->SetValue(SettingId::BroadcastReceiver, m.s32);
        EXPECT_EQ(c->GetReceiverMode(), m.mode);
    }
    const int menu[][2] = {{0, 2004}, {1, 2005}, {2, 2006}, {3, 2004}};
    for (auto m : menu) {
        c->SetValue(SettingId::InitialMenu, m[0]);
        EXPECT_EQ(c->GetInitialMenuCommand(), m[1]);
    }
    const int speed[][2] = {{0, 40}, {1, 120}, {2, 240}, {3, 40}};
    for (auto s : speed) {
        c->SetValue(SettingId::SimulationSpeedStep, s[0]);
        EXPECT_EQ(c->GetSimulationSpeed(), s[1]);
    }
    c->SetValue(SettingId::GpsPort, 4);
    c->SetValue(SettingId::GpsSpeed, 5);
    EXPECT_TRUE(c->UsesHighSpeedPort());
    c->SetValue(SettingId::GpsPort, 2);
    EXPECT_FALSE(c->UsesHighSpeedPort());
}

TEST(NaviConfig, ItemPaths) {
    TempRoot root;
    auto c = Loaded();
    const std::pair<const char16_t*, const char16_t*> items[] = {
        {u"등록지점", u"Storage Card\\VelkoData\\position"},
        {u"안전운행지점", u"Storage Card\\VelkoData\\guidepoint"},
        {u"안전운행지점(지운것)", u"Storage Card\\VelkoData\\Dguidepoint"},
        {u"환경설정", u"Storage Card\\VelkoData\\config.bin"},
        {u"관심종목", u"Storage Card\\VelkoData\\stock.bin"},
        {u"관심도로", u"Storage Card\\VelkoData\\itraffic.bin"},
        {u"저장경로폴더명", u"SaveRoute"},
        {u"PDA", u"My Documents\\VelkoData"},
        {u"저장장치", u"Storage Card\\VelkoData"},
        {u"현재저장위치", u"Storage Card\\VelkoData"},
        {u"old등록지점", u"My Documents\\Velko\\position"},
        {u"old등록지점2", u""},
        {u"old환경설정", u"Storage Card\\MapData\\config.bin"},
        {u"old저장경로", u"Storage Card\\MapData\\SaveRoute"},
        {u"old관심종목", u"My Documents\\Velko\\stock.bin"},
        {u"아무거나", u"Storage Card\\VelkoData"},
    };
    for (auto [item, path] : items) EXPECT_EQ(c->GetItemPath(item, -1), CString(path)) << Utf16ToUtf8(item);
    EXPECT_EQ(c->GetItemPath(u"등록지점", 0), CString(u"My Documents\\VelkoData\\position"));
    c->SetValue(SettingId::CurrentStorage, 0);
    EXPECT_EQ(c->GetItemPath(u"현재저장위치", -1), CString(u"My Documents\\VelkoData"));
    auto flash = Loaded(9);
    EXPECT_EQ(flash->GetItemPath(u"PDA", 0), CString(u"Flash Disk\\VelkoData"));
    EXPECT_EQ(flash->GetItemPath(u"old관심도로", 0), CString(u"Program Files\\Velko\\ITraffic.bin"));
    auto card = Loaded(7);
    EXPECT_EQ(card->GetItemPath(u"old등록지점2", 0), CString(u"Storage Card\\Position"));
    EXPECT_EQ(card->GetItemPath(u"old등록지점", 0), CString(u"Storage Card\\MapData\\Position"));
}

// A damaged file is kept under the first free name beside it: copies kept earlier stay as they
// were, and a file that cannot be moved stays where it is.
TEST(DamagedFile, KeepsEachCopyUnderANameOfItsOwn) {
    TempRoot root;
    const CString path(u"Storage Card\\VelkoData\\guidepoint");
    struct Case {
        const char* bytes;
        const char16_t* kept;
        const char* keptHost;
    } cases[] = {
        {"first", u"Storage Card\\VelkoData\\guidepoint.bad", "Storage Card/VelkoData/guidepoint.bad"},
        {"second", u"Storage Card\\VelkoData\\guidepoint.bad2", "Storage Card/VelkoData/guidepoint.bad2"},
        {"third", u"Storage Card\\VelkoData\\guidepoint.bad3", "Storage Card/VelkoData/guidepoint.bad3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bytes);
        root.MakeFile("Storage Card/VelkoData/guidepoint", k.bytes);
        EXPECT_EQ(KeepDamagedFile(path), CString(k.kept));
        EXPECT_FALSE(root.Exists("Storage Card/VelkoData/guidepoint"));
        EXPECT_EQ(root.Read(k.keptHost), k.bytes);
    }
    EXPECT_EQ(root.Read("Storage Card/VelkoData/guidepoint.bad"), "first");
    EXPECT_EQ(root.Read("Storage Card/VelkoData/guidepoint.bad2"), "second");
    // A storage that refuses the move: nothing kept, the file where it was.
    root.MakeFile("Storage Card/VelkoData/guidepoint", "fourth");
    FilesFailNextOperations(1);
    EXPECT_TRUE(KeepDamagedFile(path).IsEmpty());
    FilesFailNextOperations(0);
    EXPECT_EQ(root.Read("Storage Card/VelkoData/guidepoint"), "fourth");
    EXPECT_FALSE(root.Exists("Storage Card/VelkoData/guidepoint.bad4"));
}

// A settings file rejected at a later start is kept beside the copy of the earlier one.
TEST(NaviConfig, ARejectedFileDoesNotReplaceOneKeptBefore) {
    TempRoot root;
    root.MakeFile("Storage Card/VelkoData/config.bin.bad", "kept at an earlier start");
    root.MakeFile("Storage Card/VelkoData/config.bin", "damaged again");
    auto c = Loaded();
    EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Rejected);
    ASSERT_EQ(c->GetDamagedFiles().size(), 1u);
    EXPECT_EQ(c->GetDamagedFiles()[0].keptCopy, CString(u"Storage Card\\VelkoData\\config.bin.bad2"));
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad"), "kept at an earlier start");
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad2"), "damaged again");
}

// With no user's file in either folder, a damaged settings file (or a storage out of its range)
// never moves the storage: whatever the damage reads as, the storage in use is the one whose folder
// holds the file, and what is saved at once goes there; nothing is written in the other folder.
TEST(NaviConfig, ADamagedSettingsFileKeepsTheStorageItWasFoundIn) {
    // A whole file naming the other storage, then damaged each way a disk damages it.
    const auto whole = [](int storage) {
        return SettingsFile(
            100, {{0, 2}, {4, 8}, {9, 19}, {10, 7}, {11, 1}, {12, 1}, {42, 1}, {48, -1}, {64, storage}}, {},
            {});
    };
    const auto zeroed = [](std::string bytes, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < bytes.size(); ++i) bytes[i] = '\0';
        return bytes;
    };
    struct Case {
        const char* what;
        bool onCard; // where the file lies
        std::string bytes;
        CNaviConfig::FileState state;
    } cases[] = {
        {"zero-filled, on the card", true, std::string(1004, '\0'), CNaviConfig::FileState::Rejected},
        {"its first sector zeroed, on the card", true, zeroed(whole(1), 0, 512),
         CNaviConfig::FileState::Rejected},
        {"cut inside the mark, on the card", true, whole(1).substr(0, 3), CNaviConfig::FileState::Rejected},
        {"empty, on the card", true, std::string(), CNaviConfig::FileState::Rejected},
        {"the storage out of its range, on the card", true, whole(7), CNaviConfig::FileState::Read},
        {"a damaged mark naming the memory, on the card", true, zeroed(whole(0), 0, 4),
         CNaviConfig::FileState::Rejected},
        {"zero-filled, in the memory", false, std::string(1004, '\0'), CNaviConfig::FileState::Rejected},
        {"a damaged mark naming the card, in the memory", false, zeroed(whole(1), 0, 1),
         CNaviConfig::FileState::Rejected},
        {"the storage out of its range, in the memory", false, whole(-1), CNaviConfig::FileState::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        const std::string here = c.onCard ? "Storage Card/VelkoData" : "My Documents/VelkoData";
        const std::string there = c.onCard ? "My Documents/VelkoData" : "Storage Card/VelkoData";
        root.MakeFile(here + "/config.bin", c.bytes);
        std::filesystem::create_directories(root.Host("Storage Card/MapData"));
        auto config = Loaded();
        EXPECT_EQ(config->GetFileState(), c.state);
        EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), c.onCard ? 1 : 0);
        EXPECT_FALSE(root.Exists(there)) << "nothing written in the other storage's folder";
        if (c.state == CNaviConfig::FileState::Rejected) {
            EXPECT_EQ(root.Read(here + "/config.bin.bad"), c.bytes);
            // Saved at once where it was found: the next start reads it there, naming that storage.
            auto again = Loaded();
            EXPECT_EQ(again->GetFileState(), CNaviConfig::FileState::Read);
            EXPECT_EQ(again->GetValue(SettingId::CurrentStorage), c.onCard ? 1 : 0);
        } else {
            EXPECT_EQ(root.Read(here + "/config.bin"), c.bytes) << "a file read whole is not written";
        }
    }
}

// A damaged settings file is read as if it were missing: the other folder's whole file is the one
// read; with none whole the defaults are taken, in the folder that holds the user's files (their
// routes and points; the settings file's kept copies and empty files, which the program makes
// itself, are none), and with the user's files in both folders or in neither, in the folder the
// damaged file was in. Each damaged file is kept aside; nothing is written in a folder the
// storage in use is not.
TEST(NaviConfig, ADamagedSettingsFileIsAsIfMissing) {
    // A user's whole file naming its storage: voice guidance off, night from 21, heading up.
    const auto whole = [](int storage) {
        return SettingsFile(
            100,
            {{0, 1}, {4, 8}, {9, 21}, {10, 7}, {11, 1}, {12, 1}, {42, 1}, {48, -1}, {64, storage}, {65, 0}},
            {}, {});
    };
    struct Damage {
        const char* what;
        std::string (*make)(const std::string&);
    } damages[] = {
        {"zeroed", [](const std::string&) { return std::string(1004, '\0'); }},
        {"cut", [](const std::string& w) { return w.substr(0, 600); }},
        {"another version", [](const std::string& w) { return std::string(1, '\x63') + w.substr(1); }},
        {"a byte short", [](const std::string& w) { return w.substr(0, w.size() - 1); }},
    };
    enum class Other { kWholeFile, kUserFilesOnly, kNothing };
    const char* const folders[] = {"My Documents/VelkoData", "Storage Card/VelkoData"};
    const char16_t* const devicePaths[] = {u"My Documents\\VelkoData", u"Storage Card\\VelkoData"};
    for (const Damage& damage : damages) {
        for (int place : {0, 1}) {
            for (Other other : {Other::kWholeFile, Other::kUserFilesOnly, Other::kNothing}) {
                const int there = 1 - place;
                SCOPED_TRACE(std::string(damage.what) + (place == 0 ? ", in the memory" : ", on the card") +
                             (other == Other::kWholeFile ? ", a whole file beside the user's files there"
                              : other == Other::kUserFilesOnly
                                  ? ", the user's files there without one"
                                  : ", the user's files beside the damaged one"));
                TempRoot root;
                const std::string here = folders[place], away = folders[there];
                const std::string damaged = damage.make(whole(place));
                root.MakeFile(here + "/config.bin", damaged);
                // What an earlier start made where the storage was: empty point files.
                root.MakeFile(here + "/guidepoint", "");
                root.MakeFile(here + "/Dguidepoint", "");
                const std::string userFolder = other == Other::kNothing ? here : away;
                root.MakeFile(userFolder + "/출근길R.vkp", "a saved route");
                root.MakeFile(userFolder + "/position", std::string(4, '\0'));
                // A copy kept at an earlier start is no file of the user's.
                if (other == Other::kNothing) root.MakeFile(away + "/config.bin.bad", "kept before");
                if (other == Other::kWholeFile) root.MakeFile(away + "/config.bin", whole(there));
                const int inUse = other == Other::kNothing ? place : there;

                auto c = Loaded();
                EXPECT_EQ(c->GetValue(SettingId::CurrentStorage), inUse);
                EXPECT_EQ(c->GetItemPath(u"현재저장위치", -1), CString(devicePaths[inUse]));
                ASSERT_EQ(c->GetDamagedFiles().size(), 1u);
                const CString path = CString(devicePaths[place]) + u"\\config.bin";
                EXPECT_EQ(c->GetDamagedFiles()[0].path, path);
                EXPECT_EQ(c->GetDamagedFiles()[0].keptCopy, path + u".bad");
                EXPECT_EQ(root.Read(here + "/config.bin.bad"), damaged);
                if (other == Other::kWholeFile) {
                    // The other folder's file, as it holds it, and left as it is.
                    EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Read);
                    EXPECT_EQ(c->GetFileRead(), CString(devicePaths[there]) + u"\\config.bin");
                    EXPECT_EQ(c->GetValue(SettingId::MapViewMode), 1);
                    EXPECT_EQ(c->GetValue(SettingId::NightStartHour), 21);
                    EXPECT_EQ(c->GetValue(SettingId::VoiceGuidance), 0);
                    EXPECT_EQ(root.Read(away + "/config.bin"), whole(there));
                } else {
                    // The defaults, saved at once where the storage in use keeps them.
                    EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Rejected);
                    EXPECT_EQ(c->GetValue(SettingId::MapViewMode), 2);
                    EXPECT_EQ(c->GetValue(SettingId::NightStartHour), 19);
                    EXPECT_EQ(c->GetValue(SettingId::VoiceGuidance), 1);
                    EXPECT_EQ(root.Read(std::string(folders[inUse]) + "/config.bin").size(), 1004u);
                }
                EXPECT_FALSE(root.Exists(std::string(folders[1 - inUse]) + "/config.bin"))
                    << "a settings file written where it is not used";
                // The next start reads the same, without a word of damage.
                auto again = Loaded();
                EXPECT_EQ(again->GetFileState(), CNaviConfig::FileState::Read);
                EXPECT_TRUE(again->GetDamagedFiles().empty());
                EXPECT_EQ(again->GetValue(SettingId::CurrentStorage), inUse);
                EXPECT_EQ(again->GetValue(SettingId::VoiceGuidance), other == Other::kWholeFile ? 0 : 1);
            }
        }
    }
}

// Damaged files in both folders: both kept aside and said; the defaults go where the user's
// files are, or to the memory's folder (the first looked at) when they are in neither or both.
// A whole file beside a damaged one is read whichever folder holds it.
TEST(NaviConfig, DamagedSettingsFilesInBothFolders) {
    struct Case {
        const char* what;
        bool memoryFiles, cardFiles;
        int inUse;
    } cases[] = {
        {"the user's files on the card", false, true, 1},
        {"the user's files in the memory", true, false, 0},
        {"the user's files in both", true, true, 0},
        {"the user's files in neither", false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempRoot root;
        root.MakeFile("My Documents/VelkoData/config.bin", std::string(1004, '\0'));
        root.MakeFile("Storage Card/VelkoData/config.bin", std::string(700, '\x01'));
        if (k.memoryFiles) root.MakeFile("My Documents/VelkoData/메모R.vkp", "route");
        if (k.cardFiles) root.MakeFile("Storage Card/VelkoData/출장.pos", "points");
        auto c = Loaded();
        EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Rejected);
        EXPECT_EQ(c->GetValue(SettingId::CurrentStorage), k.inUse);
        ASSERT_EQ(c->GetDamagedFiles().size(), 2u);
        EXPECT_EQ(root.Read("My Documents/VelkoData/config.bin.bad"), std::string(1004, '\0'));
        EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin.bad"), std::string(700, '\x01'));
        EXPECT_EQ(root.Exists("My Documents/VelkoData/config.bin"), k.inUse == 0);
        EXPECT_EQ(root.Exists("Storage Card/VelkoData/config.bin"), k.inUse == 1);
    }
    // A whole file in the memory is read; the damaged one on the card is kept aside and said.
    TempRoot root;
    root.MakeFile("My Documents/VelkoData/config.bin", SettingsFile(100, {{0, 1}, {9, 23}, {64, 0}}, {}, {}));
    root.MakeFile("Storage Card/VelkoData/config.bin", std::string(1004, '\0'));
    root.MakeFile("Storage Card/VelkoData/가람-나루R.vkp", "route");
    auto c = Loaded();
    EXPECT_EQ(c->GetFileState(), CNaviConfig::FileState::Read);
    EXPECT_EQ(c->GetValue(SettingId::NightStartHour), 23);
    EXPECT_EQ(c->GetValue(SettingId::CurrentStorage), 0);
    ASSERT_EQ(c->GetDamagedFiles().size(), 1u);
    EXPECT_EQ(c->GetDamagedFiles()[0].keptCopy, CString(u"Storage Card\\VelkoData\\config.bin.bad"));
    // A reader that only looks finds the same and moves nothing.
    root.MakeFile("Storage Card/VelkoData/config.bin", std::string(10, 'x'));
    CNaviConfig looking;
    looking.SetReadOnly(true);
    looking.Load(kData);
    EXPECT_EQ(looking.GetValue(SettingId::NightStartHour), 23);
    ASSERT_EQ(looking.GetDamagedFiles().size(), 1u);
    EXPECT_TRUE(looking.GetDamagedFiles()[0].keptCopy.IsEmpty());
    EXPECT_EQ(root.Read("Storage Card/VelkoData/config.bin"), std::string(10, 'x'));
    EXPECT_EQ(looking.GetFileRead(), CString(u"My Documents\\VelkoData\\config.bin"));
}

// Two storage folders that are one (the card named after the memory's folder, or the card's folder
// a link to the memory's) hold one settings file: a damaged one is one damaged file, kept aside
// once, and the defaults are saved in its place at once.
TEST(NaviConfig, OneFolderUnderBothStoragesHoldsOneSettingsFile) {
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "one name");
        TempRoot root;
        root.MakeFile("My Documents/VelkoData/config.bin", std::string(1004, '\0'));
        CNaviConfig c;
        if (link) {
            std::filesystem::create_directories(root.Host("Storage Card"));
            std::filesystem::create_directory_symlink("../My Documents/VelkoData",
                                                      root.Host("Storage Card/VelkoData"));
            c.Load(kData);
        } else {
            c.Load(u"My Documents\\MapData");
        }
        EXPECT_EQ(c.GetFileState(), CNaviConfig::FileState::Rejected);
        ASSERT_EQ(c.GetDamagedFiles().size(), 1u);
        EXPECT_EQ(c.GetDamagedFiles()[0].keptCopy, CString(u"My Documents\\VelkoData\\config.bin.bad"));
        EXPECT_FALSE(root.Exists("My Documents/VelkoData/config.bin.bad2"));
        EXPECT_EQ(root.Read("My Documents/VelkoData/config.bin").size(), 1004u);
        EXPECT_FALSE(c.BlocksSaving(c.GetDamagedFiles()[0]));
    }
}
