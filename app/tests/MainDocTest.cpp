// The main document: stored positions, the hand-over file and the drawing configuration.
#include "app/shell/MainDoc.h"
#include "app/shell/NaviApp.h"

#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"
#include "platform/store/ObjectStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The data folder that SetUp points the document at, in the form the TempRoot calls take, so files
// made under it are the ones the loaders read.
constexpr const char* kData = "Storage Card/MapData";

// Four bytes, least significant first: Le32(0x010203) gives 03 02 01 00, the layout every binary
// file below is built from.
std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A property id with the number in the high word and the 32-bit integer type in the low word, so
// Prop(1) is 0x10000 | CEVT_I4; Records matches on the same ids.
constexpr CEPROPID Prop(int n) {
    return (static_cast<CEPROPID>(n) << 16) | CEVT_I4;
}

// Makes the database and adds one record per row of values (properties 1, 2, ...).
void Database(const char16_t* name, const std::vector<std::vector<std::int32_t>>& records) {
    // CeCreateDatabase fails on a name already in use, so tests that rebuild a database delete it
    // first. A failing ASSERT here only leaves this helper, and the test goes on.
    ASSERT_NE(CeCreateDatabase(name, 0, 0, nullptr), 0u);
    CEOID oid = 0;
    // Opening with an oid of 0 looks the database up by name and fills in its oid.
    HANDLE db = CeOpenDatabase(&oid, name, 0, 0, nullptr);
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    for (const auto& values : records) {
        std::vector<CEPROPVAL> props(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            props[i].propid = Prop(static_cast<int>(i) + 1);
            props[i].val.lVal = values[i];
        }
        // Each row becomes one new record, since an oid of 0 writes a new one; an empty list
        // leaves the database with no records.
        ASSERT_NE(CeWriteRecordProps(db, 0, static_cast<WORD>(props.size()), props.data()), 0u);
    }
    CloseHandle(db);
}

// Every record of a database, each as its properties 1..count.
std::vector<std::vector<std::int32_t>> Records(const char16_t* name, int count) {
    std::vector<std::vector<std::int32_t>> out;
    CEOID oid = 0;
    HANDLE db = CeOpenDatabase(&oid, name, 0, 0, nullptr);
    if (db == INVALID_HANDLE_VALUE) return out;
    WORD n = 0;
    BYTE* buffer = nullptr;
    DWORD size = 0;
    // CeSeekDatabase returns the oid of the record it lands on, or 0 past the end, which ends the
    // loop.
    for (CEOID at = CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 0, nullptr); at != 0;
         at = CeSeekDatabase(db, CEDB_SEEK_CURRENT, 1, nullptr)) {
        // With CEDB_ALLOWREALLOC the same buffer is grown as needed across records, so it is freed
        // once after the loop.
        if (CeReadRecordProps(db, CEDB_ALLOWREALLOC, &n, nullptr, &buffer, &size) == 0) break;
        const auto* vals = reinterpret_cast<const CEPROPVAL*>(buffer);
        // -99 marks a property the record lacks, so a record missing property 3 compares unequal
        // to any real row.
        std::vector<std::int32_t> row(static_cast<std::size_t>(count), -99);
        for (WORD i = 0; i < n; ++i)
            for (int p = 1; p <= count; ++p)
                if (vals[i].propid == Prop(p)) row[static_cast<std::size_t>(p - 1)] = vals[i].val.lVal;
        out.push_back(row);
    }
    if (buffer) LocalFree(buffer);
    CloseHandle(db);
    return out;
}

class MainDocTest : public ::testing::Test {
protected:
    // Each test reads from this folder; TearDown clears it again so no later test inherits it.
    void SetUp() override { navi::g_dataFolder = u"Storage Card\\MapData"; }
    void TearDown() override { navi::g_dataFolder = CString(); }
    // Writes one record to each of the two databases: map x, y, level, mode, then vehicle x, y.
    void Pilots(const std::vector<std::int32_t>& map, const std::vector<std::int32_t>& vehicle) {
        Database(u"Velko900 Pilot1", {map});
        Database(u"Velko900 Pilot4", {vehicle});
    }
    TempRoot root;
};

TEST_F(MainDocTest, FirstRunOpensAtTheDefaultsWithNothingStored) {
    // Without stored positions the map opens at these coordinates, level 11, mode 1, and the
    // vehicle starts at the map's position with the stored flag 0.
    CMainDoc doc; // no databases at all
    EXPECT_EQ(doc.GetMapPosition().x, 203143);
    EXPECT_EQ(doc.GetMapPosition().y, 531663);
    EXPECT_EQ(doc.GetMapLevel(), 11);
    EXPECT_EQ(doc.GetMapMode(), 1);
    EXPECT_EQ(doc.GetVehiclePosition().x, 203143); // the vehicle is where the map is
    EXPECT_EQ(doc.GetVehicleStoredFlag(), 0);

    // Empty databases, as the start-up makes them on a first run: the same.
    Database(u"Velko900 Pilot1", {});
    Database(u"Velko900 Pilot4", {});
    CMainDoc empty;
    EXPECT_EQ(empty.GetMapLevel(), 11);
    EXPECT_EQ(empty.GetVehicleStoredFlag(), 0);
}

TEST_F(MainDocTest, StoredValuesAndTheOnesThatFallBack) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> map, vehicle;
        std::int32_t x, y, level, mode, vx, vy;
        std::uint8_t stored;
    };
    // One bad map value (level 1 or 16, a negative x) drops all four map values to the defaults,
    // mode included, while the vehicle record is still taken. Level 15 is kept, so the accepted
    // levels include 15 but neither 1 nor 16. A vehicle x of 0 puts the vehicle at the map
    // position, and a vehicle at the default position counts as not stored.
    const Case cases[] = {
        {"stored", {150000, 400000, 7, 2}, {150500, 400500}, 150000, 400000, 7, 2, 150500, 400500, 1},
        {"level 1", {150000, 400000, 1, 2}, {150500, 400500}, 203143, 531663, 11, 1, 150500, 400500, 1},
        {"level 15", {150000, 400000, 15, 2}, {150500, 400500}, 150000, 400000, 15, 2, 150500, 400500, 1},
        {"level 16", {150000, 400000, 16, 2}, {150500, 400500}, 203143, 531663, 11, 1, 150500, 400500, 1},
        {"negative x", {-1, 400000, 7, 2}, {150500, 400500}, 203143, 531663, 11, 1, 150500, 400500, 1},
        {"vehicle 0", {150000, 400000, 7, 2}, {0, 400500}, 150000, 400000, 7, 2, 150000, 400000, 1},
        {"vehicle at the default",
         {150000, 400000, 7, 2},
         {203143, 531663},
         150000,
         400000,
         7,
         2,
         203143,
         531663,
         0},
    };
    for (const Case& c : cases) {
        // Both databases are deleted before each case, so Pilots can create them again with only
        // that case's record.
        for (const char16_t* name : {u"Velko900 Pilot1", u"Velko900 Pilot4"}) {
            CEOID oid = 0;
            HANDLE db = CeOpenDatabase(&oid, name, 0, 0, nullptr);
            if (db != INVALID_HANDLE_VALUE) {
                CloseHandle(db);
                CeDeleteDatabase(oid);
            }
        }
        Pilots(c.map, c.vehicle);
        CMainDoc doc;
        EXPECT_EQ(doc.GetMapPosition().x, c.x) << c.what;
        EXPECT_EQ(doc.GetMapPosition().y, c.y) << c.what;
        EXPECT_EQ(doc.GetMapLevel(), c.level) << c.what;
        EXPECT_EQ(doc.GetMapMode(), c.mode) << c.what;
        EXPECT_EQ(doc.GetVehiclePosition().x, c.vx) << c.what;
        EXPECT_EQ(doc.GetVehiclePosition().y, c.vy) << c.what;
        EXPECT_EQ(doc.GetVehicleStoredFlag(), c.stored) << c.what;
    }
}

TEST_F(MainDocTest, StoringReplacesTheFirstRecordInOneWrite) {
    Pilots({150000, 400000, 7, 2}, {150500, 400500});
    {
        CMainDoc doc;
        doc.SetMapPosition(POINT{160000, 410000});
        doc.SetMapLevel(9);
        doc.SetVehiclePosition(POINT{161000, 411000});
        EXPECT_TRUE(doc.StorePositions());
        // A second store rewrites the same first record instead of adding one, which Records below
        // checks.
        EXPECT_TRUE(doc.StorePositions()); // again: still one record
    }
    EXPECT_EQ(Records(u"Velko900 Pilot1", 4),
              (std::vector<std::vector<std::int32_t>>{{160000, 410000, 9, 2}}));
    EXPECT_EQ(Records(u"Velko900 Pilot4", 2), (std::vector<std::vector<std::int32_t>>{{161000, 411000}}));
    CMainDoc reopened;
    EXPECT_EQ(reopened.GetMapPosition().x, 160000);
    EXPECT_EQ(reopened.GetMapLevel(), 9);

    // Empty databases get their first record.
    for (const char16_t* name : {u"Velko900 Pilot1", u"Velko900 Pilot4"}) {
        CEOID oid = 0;
        CloseHandle(CeOpenDatabase(&oid, name, 0, 0, nullptr));
        CeDeleteDatabase(oid);
    }
    Database(u"Velko900 Pilot1", {});
    Database(u"Velko900 Pilot4", {});
    EXPECT_TRUE(reopened.StorePositions());
    EXPECT_EQ(Records(u"Velko900 Pilot1", 4),
              (std::vector<std::vector<std::int32_t>>{{160000, 410000, 9, 2}}));
}

TEST_F(MainDocTest, TheHandOverFileIsTakenOnceAndOnlyWhenWhole) {
    struct Case {
        std::string bytes;
        bool taken;
        std::int32_t x, y;
    };
    // A whole file is exactly 13 bytes: six digits, any one byte, six digits. The expected x is
    // the first number times 1.2 with the fraction dropped (123456 gives 148147, 100000 gives
    // 120000); y is taken as written, and the level becomes 10.
    const Case cases[] = {
        {"123456 654321", true, 148147, 654321},
        {"100000 200000", true, 120000, 200000},
        {"123456,654321", true, 148147, 654321}, // any separator
        {"123456 65432", false, 0, 0},           // 12 bytes
        {"123456 6543210", false, 0, 0},         // 14 bytes
        {"12345x 654321", false, 0, 0},          // not digits
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        root.MakeFile("windows/Velko.wp", c.bytes);
        CMainDoc doc;
        // The file is removed whether or not it was read, so a damaged file is not tried again at
        // the next start.
        EXPECT_FALSE(root.Exists("windows/Velko.wp")) << c.bytes; // gone either way
        if (c.taken) {
            EXPECT_EQ(doc.GetMapPosition().x, c.x) << c.bytes;
            EXPECT_EQ(doc.GetMapPosition().y, c.y) << c.bytes;
            EXPECT_EQ(doc.GetMapLevel(), 10) << c.bytes;
        } else {
            EXPECT_EQ(doc.GetMapPosition().x, 203143) << c.bytes;
            EXPECT_EQ(doc.GetMapLevel(), 11) << c.bytes;
        }
    }
}

TEST_F(MainDocTest, LevelTableRatiosAgainstLevelZero) {
    // Sixteen 12-byte records: a flag byte, three zero bytes, the scale 100 << j and a zero word.
    // Flags come out 0 for j = 0, 3, 6, 9, 12, 15 and 1 otherwise.
    std::string file;
    for (int j = 0; j < 16; ++j)
        file += std::string(1, j % 3 ? 1 : 0) + std::string(3, '\0') + Le32(100u << j) + Le32(0);
    root.MakeFile(std::string(kData) + "/level.bin", file);
    CMainDoc doc;
    ASSERT_TRUE(doc.LoadLevelFile());
    const CMainDoc::LevelEntry* levels = doc.GetLevelTable();
    // Each ratio is measured against level 0's scale of 100: levels[0].ratio is record 1's scale,
    // 200 / 100 = 2, and previous is its own, 100 / 100 = 1. For level 5, ratio is 6400 / 100 = 64
    // and previous 3200 / 100 = 32. Level 15 has no next record, so ratio is 0, and previous is
    // 3276800 / 100 = 32768.
    EXPECT_EQ(levels[0].ratio, 2.0f);
    EXPECT_EQ(levels[0].previous, 1.0f);
    EXPECT_EQ(levels[0].flag, 0);
    EXPECT_EQ(levels[1].flag, 1);
    EXPECT_EQ(levels[5].ratio, 64.0f);
    EXPECT_EQ(levels[5].previous, 32.0f);
    EXPECT_EQ(levels[15].ratio, 0.0f);
    EXPECT_EQ(levels[15].previous, 32768.0f);
    EXPECT_EQ(levels[15].flag, 0); // record 15's flag (15 % 3 == 0)
    EXPECT_EQ(doc.GetLevelRecordCount(), 16);
}

TEST_F(MainDocTest, ShortOrZeroBasedLevelFiles) {
    // Level 0's scale 0 would divide by zero: unreadable.
    root.MakeFile(std::string(kData) + "/level.bin",
                  std::string(4, '\1') + Le32(0) + Le32(0) + std::string(4, '\1') + Le32(200) + Le32(0));
    CMainDoc zero;
    EXPECT_FALSE(zero.LoadLevelFile());

    // Three records and a cut fourth, or the first half of a whole file: the levels past them
    // would draw a wider area than their scale bar says, so the file is unreadable.
    std::string three, whole;
    for (int j = 0; j < 16; ++j)
        whole += std::string(1, 1) + std::string(3, '\0') + Le32(409600u >> j) + Le32(0);
    // Three whole records (36 bytes) and three bytes of a fourth; the other two cuts keep 8
    // records and all but the last byte of the whole file.
    three = whole.substr(0, 3 * 12) + "\1\0\0";
    for (const std::string& cut : {three, whole.substr(0, 8 * 12), whole.substr(0, 16 * 12 - 1)}) {
        root.MakeFile(std::string(kData) + "/level.bin", cut);
        CMainDoc doc;
        EXPECT_FALSE(doc.LoadLevelFile()) << cut.size() << " bytes";
    }
    // The first 64 bytes overwritten with 0xFF: five records with flag 0xFF and the largest
    // scale, still in order, are damaged all the same; so is one flag byte set to 2.
    std::string ffs = whole;
    // 64 bytes cover records 0 to 4 and the flag byte and padding of record 5, so record 5's scale
    // stays intact.
    std::fill(ffs.begin(), ffs.begin() + 64, '\xFF');
    std::string flag2 = whole;
    // Byte 84 is the flag of record 7; flags in these files are 0 or 1.
    flag2[7 * 12] = 2;
    for (const std::string& damaged : {ffs, flag2}) {
        root.MakeFile(std::string(kData) + "/level.bin", damaged);
        CMainDoc doc;
        EXPECT_FALSE(doc.LoadLevelFile());
    }

    // Scales stepping one way, as a builder writes them (whole map first, then finer), load; one
    // damaged value breaks the order (or is 0) and makes the file unreadable. The scales given
    // are the first records; the rest repeat the last one, as the sample's finest levels do.
    auto levelFile = [](std::vector<std::uint32_t> scales) {
        while (scales.size() < 16) scales.push_back(scales.back());
        std::string bytes;
        for (std::uint32_t v : scales) bytes += std::string(1, 1) + std::string(3, '\0') + Le32(v) + Le32(0);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint32_t> scales;
        bool loads;
    } cases[] = {
        {"falling", {80000, 40000, 20000, 10000}, true},
        {"level 0 lost its high byte", {80000 & 0xFF, 40000, 20000, 10000}, false},
        {"a middle level made large", {80000, 40000, 20000 | 0x01000000, 10000}, false},
        {"a middle level made 0", {80000, 40000, 0, 10000}, false},
        {"the last level made 0", {80000, 40000, 20000, 0}, false},
        {"equal neighbours", {80000, 40000, 40000, 10000}, true},
        {"every level the same", {0xFFFFFFFFu}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.MakeFile(std::string(kData) + "/level.bin", levelFile(c.scales));
        CMainDoc d;
        EXPECT_EQ(d.LoadLevelFile(), c.loads);
    }

    // A file of no bytes holds no level 0 record and is refused.
    root.MakeFile(std::string(kData) + "/level.bin", "");
    CMainDoc empty;
    EXPECT_FALSE(empty.LoadLevelFile());
}

TEST_F(MainDocTest, LayerListTakesWholeRecordsWithBoundedNames) {
    // One 320-byte layer record: a 256-byte name field padded with zeros, then 64 parameter bytes
    // whose first and last are set so both ends of the block can be checked.
    auto record = [](const std::string& name, std::uint8_t firstParam) {
        std::string r = name;
        r.resize(256, '\0');
        std::string params(64, '\0');
        params[0] = static_cast<char>(firstParam);
        params[63] = 9;
        return r + params;
    };
    // A name of 256 bytes without a terminator stops at its field; a cut last record is dropped.
    const std::string full(256, 'A');
    // The third record's 256 'A's leave no room for a terminator; its 64 parameter bytes are all
    // 3. The fourth record is cut to 100 of its 320 bytes.
    root.MakeFile(std::string(kData) + "/Color/para.bin", record("ROAD.MDC", 1) + record("\xB0\xA1.MDC", 2) +
                                                              full + std::string(64, '\3') +
                                                              record("CUT", 4).substr(0, 100));
    CMainDoc doc;
    // A colour mode of -1 reads from the "Color" folder, as does 256; 16 reads from "Gray".
    doc.SetColorMode(-1); // true colour
    ASSERT_TRUE(doc.LoadDrawConfig());
    ASSERT_EQ(doc.GetLayers().size(), 3u);
    EXPECT_EQ(doc.GetLayers()[0].name.Str(), u"ROAD.MDC");
    EXPECT_EQ(doc.GetLayers()[0].params[0], 1);
    EXPECT_EQ(doc.GetLayers()[0].params[63], 9);
    EXPECT_EQ(doc.GetLayers()[1].name.Str(), u"가.MDC");
    EXPECT_EQ(doc.GetLayers()[2].name.Str(), std::u16string(256, u'A'));
    EXPECT_EQ(doc.GetLayers()[2].params[0], 3);

    // 16 colours or fewer read from "Gray".
    root.MakeFile(std::string(kData) + "/Gray/para.bin", record("GRAY.MDC", 1));
    CMainDoc gray;
    gray.SetColorMode(16);
    EXPECT_EQ(std::u16string(gray.ModeFolder()), u"Gray");
    ASSERT_TRUE(gray.LoadDrawConfig());
    EXPECT_EQ(gray.GetLayers().front().name.Str(), u"GRAY.MDC");
    CMainDoc none;
    none.SetColorMode(256);
    EXPECT_EQ(std::u16string(none.ModeFolder()), u"Color");
}

TEST_F(MainDocTest, ColourAndSchemeFiles) {
    std::string table;
    // Sixteen 4-byte colours, 64 bytes in all, entry i being 0x010101 * i, so entry 15 is
    // 0x0F0F0F.
    for (std::uint32_t i = 0; i < 16; ++i) table += Le32(0x010101u * i);
    root.MakeFile(std::string(kData) + "/Color/color.bin", table);
    CMainDoc doc;
    doc.SetColorMode(-1);
    ASSERT_TRUE(doc.LoadColorFile());
    EXPECT_EQ(doc.GetColorTable()[15], 0x0F0F0Fu);

    // A scheme cut after its colour table keeps the default background and text colours.
    root.MakeFile(std::string(kData) + "/Color/Color_밤.bin", table.substr(4) + Le32(0xABCDEF));
    ASSERT_TRUE(doc.LoadSchemeFile(u"Color_밤.bin"));
    EXPECT_EQ(doc.GetColorTable()[0], 0x010101u);
    EXPECT_EQ(doc.GetColorTable()[15], 0xABCDEFu);
    EXPECT_EQ(doc.GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(doc.GetTextColor(), 0u);

    // A whole scheme: background after the table, text after eight more bytes.
    root.MakeFile(std::string(kData) + "/Color/Color_낮.bin",
                  table + Le32(0x112233) + std::string(8, '\0') + Le32(0x445566) + std::string(64, '\0'));
    ASSERT_TRUE(doc.LoadSchemeFile(u"Color_낮.bin"));
    EXPECT_EQ(doc.GetBackgroundColor(), 0x112233u);
    EXPECT_EQ(doc.GetTextColor(), 0x445566u);

    // A missing scheme falls back to color.bin (resetting background and text colours).
    ASSERT_TRUE(doc.LoadSchemeFile(u"Color_없음.bin"));
    EXPECT_EQ(doc.GetBackgroundColor(), 0xFFFFFFu);

    // Under 64 bytes: unreadable.
    root.MakeFile(std::string(kData) + "/Color/color.bin", table.substr(0, 63));
    EXPECT_FALSE(doc.LoadColorFile());
    EXPECT_FALSE(doc.LoadSchemeFile(u"Color_없음.bin"));
}

TEST_F(MainDocTest, LineTableAndMissingFiles) {
    CMainDoc doc;
    doc.SetColorMode(-1);
    // Nothing has been written to the data folder yet, so each of the four loaders finds no file
    // and returns false.
    EXPECT_FALSE(doc.LoadDrawConfig());
    EXPECT_FALSE(doc.LoadColorFile());
    EXPECT_FALSE(doc.LoadLineFile());
    EXPECT_FALSE(doc.LoadLevelFile());
    // The line table needs 32 bytes; one fewer is refused, and a 32-byte file fills entries 0 to
    // 31.
    root.MakeFile(std::string(kData) + "/line.bin", std::string(31, '\2'));
    EXPECT_FALSE(doc.LoadLineFile());
    root.MakeFile(std::string(kData) + "/line.bin", std::string(32, '\2'));
    ASSERT_TRUE(doc.LoadLineFile());
    EXPECT_EQ(doc.GetLineTable()[31], 2);
}

} // namespace
