#include "app/points/PosList.h"
#include "app/points/RecentDestList.h"
#include "app/points/SafePointList.h"
#include "app/points/SelectedPoint.h"

#include "platform/files/Files.h"
#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

std::string Le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// A recent destination as stored: name 20 bytes, x, y, kind, three values.
std::string RecentBytes(const std::string& name, std::int32_t x, std::int32_t y, std::int32_t kind) {
    std::string s = name;
    s.resize(20, '\0');
    return s + Le32(x) + Le32(y) + Le32(kind) + Le32(1) + Le32(2) + Le32(3);
}

CRecentDestRecord Recent(const char* name, std::int32_t x, std::int32_t y) {
    CRecentDestRecord r;
    std::strncpy(r.name, name, 20);
    r.x = x;
    r.y = y;
    return r;
}

} // namespace

TEST(RecordLists, LoadKeepsEveryWholeRecordAndMarksAWrongCountDamaged) {
    TempRoot root;
    const std::string two = RecentBytes("home", 100, 200, 8) + RecentBytes("office", -5, 7, 2);
    std::string many;
    for (int i = 0; i < 2001; ++i) many += RecentBytes("p", i, i, 0);
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        int count;
        bool damaged;
    } cases[] = {
        {"count 0", Le32(0), true, 0, false},
        {"two records", Le32(2) + two, true, 2, false},
        {"2000 records", Le32(2000) + many.substr(0, 2000 * 44), true, 2000, false},
        // The count is checked against the file: the whole records there are what the list holds.
        {"2001 claimed, two there", Le32(2001) + two, true, 2, true},
        {"three claimed, two there", Le32(3) + two, true, 2, true},
        {"one claimed, two there", Le32(1) + two, true, 2, true},
        {"negative count", Le32(-1) + two, true, 2, true},
        {"cut inside the second record", Le32(2) + two.substr(0, 60), true, 1, true},
        {"cut inside the first record", Le32(2) + two.substr(0, 10), true, 0, true},
        {"two claimed, none there", Le32(2), true, 0, true},
        {"no whole count", std::string("\x01\x00", 2), true, 0, true},
        {"2001 records", Le32(2001) + many, true, 2000, true},
        // The file the program creates for a list it has not got yet.
        {"empty file", std::string(), false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.MakeFile("DestPosition", c.bytes);
        CRecentDestList list;
        list.Add(Recent("stale", 1, 1));
        EXPECT_EQ(list.LoadFrom(u"\\DestPosition"), c.loads);
        EXPECT_EQ(list.IsLoaded(), c.loads ? 1 : 0);
        EXPECT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(list.IsDamaged(), c.damaged);
        EXPECT_EQ(list.GetAt(c.count), nullptr);
        // Loading alone never changes the file.
        EXPECT_EQ(root.Read("DestPosition"), c.bytes);
    }
    // The records of a damaged count are the file's own, in order.
    root.MakeFile("DestPosition", Le32(-7) + two);
    CRecentDestList damaged;
    ASSERT_TRUE(damaged.LoadFrom(u"DestPosition"));
    ASSERT_EQ(damaged.GetCount(), 2);
    EXPECT_STREQ(damaged.GetAt(0)->name, "home");
    EXPECT_STREQ(damaged.GetAt(1)->name, "office");
    root.MakeFile("DestPosition", Le32(2) + two);
    CRecentDestList list;
    ASSERT_TRUE(list.LoadFrom(u"DestPosition"));
    EXPECT_STREQ(list.GetAt(1)->name, "office");
    EXPECT_EQ(list.GetAt(1)->x, -5);
    EXPECT_EQ(list.GetAt(1)->y, 7);
    EXPECT_EQ(list.GetAt(1)->kind, 2);
    EXPECT_EQ(list.GetAt(0)->values[2], 3);
    // Saved back, the file is the same bytes.
    ASSERT_TRUE(list.SaveTo(u"Copy"));
    EXPECT_EQ(root.Read("Copy"), Le32(2) + two);
}

// A list read from the middle of a file takes what follows: the whole records, and a byte past
// them marks it damaged.
TEST(RecordLists, LoadFromTheFilesPositionTakesTheRestOfTheFile) {
    TempRoot root;
    const std::string list = Le32(2) + RecentBytes("home", 100, 200, 8) + RecentBytes("office", -5, 7, 2);
    for (const std::string& tail : {std::string(), std::string("x")}) {
        SCOPED_TRACE(tail.size());
        root.MakeFile("Packed", std::string("HEADER--") + list + tail);
        CBinFile file;
        ASSERT_EQ(file.Open(u"\\Packed", CBinFile::kModeRead), 0);
        ASSERT_EQ(file.Seek(8, 0), 8);
        CRecentDestList loaded;
        ASSERT_TRUE(loaded.Load(file));
        EXPECT_EQ(loaded.GetCount(), 2);
        EXPECT_EQ(loaded.IsDamaged(), !tail.empty());
        EXPECT_STREQ(loaded.GetAt(1)->name, "office");
    }
}

// A point added to a list whose file was cut inside a record is saved after the whole records
// that were before the cut.
TEST(RecordLists, AddingToACutListKeepsItsWholeRecords) {
    TempRoot root;
    const std::string home = RecentBytes("home", 100, 200, 8);
    root.MakeFile("DestPosition", Le32(3) + home + RecentBytes("office", -5, 7, 2).substr(0, 30));
    CRecentDestList list;
    ASSERT_TRUE(list.LoadFrom(u"\\DestPosition"));
    CRecentDestRecord added = Recent("park", 300, 400);
    added.kind = 5;
    added.values[0] = 1;
    added.values[1] = 2;
    added.values[2] = 3;
    ASSERT_TRUE(list.Add(added));
    ASSERT_TRUE(list.SaveTo(u"\\DestPosition"));
    EXPECT_EQ(root.Read("DestPosition"), Le32(2) + home + RecentBytes("park", 300, 400, 5));
}

TEST(RecordLists, AddStopsAt2000AndRemoveMatchesThePositionOnly) {
    CPosList list;
    CPosRecord r;
    for (int i = 0; i < 2000; ++i) {
        r.x = i;
        ASSERT_TRUE(list.Add(r));
    }
    r.x = 5000;
    EXPECT_FALSE(list.Add(r));
    EXPECT_EQ(list.GetCount(), 2000);

    CRecentDestList recent;
    recent.Add(Recent("a", 1, 2));
    recent.Add(Recent("b", 3, 4));
    recent.Add(Recent("c", 1, 2));
    EXPECT_TRUE(recent.Remove(Recent("other name", 1, 2)));
    EXPECT_EQ(recent.GetCount(), 2);
    EXPECT_STREQ(recent.GetAt(0)->name, "b");
    EXPECT_STREQ(recent.GetAt(1)->name, "c");
    EXPECT_EQ(recent.IsLoaded(), 1);
    EXPECT_FALSE(recent.Remove(Recent("b", 3, 5)));
    EXPECT_EQ(recent.GetCount(), 2);
}

TEST(RecordLists, SafePointsInPointFileCoordinatesAndTheShortNameForm) {
    TempRoot root;
    CSafePointList list;
    CSafePointRecord p;
    std::strcpy(p.name, "origin");
    p.x = 45000000;
    p.y = 11910000;
    list.Add(p);
    ASSERT_TRUE(list.SaveTo(u"guidepoint"));
    const std::string bytes = root.Read("guidepoint");
    ASSERT_EQ(bytes.size(), 4u + 36u);
    EXPECT_EQ(bytes.substr(24, 8), std::string(8, '\0')); // stored x and y

    // Mode 1: a 16-byte name, then the 32-bit value; both survive a save and a load.
    CSafePointList removed;
    removed.SetMode(1);
    CSafePointRecord q;
    std::memcpy(q.name, "ABCDEFGHIJKLMNOPQRST", 20);
    q.shortValue = 0x01020304;
    q.x = 45000000 + 9 * 1000; // 2000 point-file units east
    q.y = 11910000 + 3 * 500;  // 500 north
    removed.Add(q);
    ASSERT_TRUE(removed.SaveTo(u"Dguidepoint"));
    const std::string shortForm = root.Read("Dguidepoint");
    EXPECT_EQ(shortForm.substr(4, 20), std::string("ABCDEFGHIJKLMNOP\x04\x03\x02\x01", 20));
    EXPECT_EQ(shortForm.substr(24, 8), Le32(2000) + Le32(500));
    CSafePointList again;
    again.SetMode(1);
    ASSERT_TRUE(again.LoadFrom(u"Dguidepoint"));
    EXPECT_EQ(std::string(again.GetAt(0)->name), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(again.GetAt(0)->shortValue, 0x01020304);
    EXPECT_EQ(again.GetAt(0)->form, 1);
    EXPECT_EQ(again.GetAt(0)->x, q.x);
    EXPECT_EQ(again.GetAt(0)->y, q.y);
}

// The user's list file found damaged is kept aside (each time under a new name) and the records
// read from it are written in its place; where it cannot be moved the list is read-only.
TEST(RecordLists, ADamagedUserFileIsKeptAsideAndNeverOverwritten) {
    TempRoot root;
    const std::string two = RecentBytes("home", 100, 200, 8) + RecentBytes("office", -5, 7, 2);
    const std::string whole = Le32(2) + two;
    const std::string first = Le32(-1) + two, second = Le32(9) + two;
    root.MakeFile("Velko/DestPosition", first);
    CRecentDestList list;
    ASSERT_TRUE(list.LoadUserFile(u"Velko\\DestPosition"));
    EXPECT_TRUE(list.IsDamaged());
    EXPECT_EQ(list.GetKeptCopy(), CString(u"Velko\\DestPosition.bad"));
    EXPECT_EQ(root.Read("Velko/DestPosition.bad"), first);
    EXPECT_EQ(root.Read("Velko/DestPosition"), whole);
    // Whole now: loaded again, nothing is moved.
    CRecentDestList again;
    ASSERT_TRUE(again.LoadUserFile(u"Velko\\DestPosition"));
    EXPECT_FALSE(again.IsDamaged());
    EXPECT_TRUE(again.GetKeptCopy().IsEmpty());
    // Damaged a second time: the first copy stays, the second gets a name of its own.
    root.MakeFile("Velko/DestPosition", second);
    ASSERT_TRUE(again.LoadUserFile(u"Velko\\DestPosition"));
    EXPECT_EQ(again.GetKeptCopy(), CString(u"Velko\\DestPosition.bad2"));
    EXPECT_EQ(root.Read("Velko/DestPosition.bad"), first);
    EXPECT_EQ(root.Read("Velko/DestPosition.bad2"), second);
    EXPECT_EQ(root.Read("Velko/DestPosition"), whole);
    // A storage that refuses the move: the list holds what could be read, but no save may
    // replace the damaged file.
    root.MakeFile("Velko/DestPosition", first);
    FilesFailNextOperations(1);
    ASSERT_TRUE(again.LoadUserFile(u"Velko\\DestPosition"));
    FilesFailNextOperations(0);
    EXPECT_TRUE(again.IsDamaged());
    EXPECT_TRUE(again.GetKeptCopy().IsEmpty());
    EXPECT_TRUE(again.IsReadOnly());
    EXPECT_EQ(again.GetCount(), 2);
    ASSERT_TRUE(again.Add(Recent("park", 3, 4)));
    EXPECT_FALSE(again.SaveTo(u"Velko\\DestPosition"));
    EXPECT_EQ(root.Read("Velko/DestPosition"), first);
    EXPECT_FALSE(root.Exists("Velko/DestPosition.bad3"));
}

TEST(RecordLists, AFailedSaveLeavesTheOldFileWhole) {
    TempRoot root;
    root.MakeFile("Velko/DestPosition", Le32(0));
    CRecentDestList list;
    list.Add(Recent("new", 1, 2));
    std::filesystem::create_directory(root.Host("Velko/DestPosition.new"));
    EXPECT_FALSE(list.SaveTo(u"Velko\\DestPosition"));
    EXPECT_EQ(root.Read("Velko/DestPosition"), Le32(0));
    EXPECT_EQ(list.IsLoaded(), 0);
}

TEST(SelectedPoint, ResetRestoresTheDefaultsAndAssignmentCopies) {
    CSelectedPoint a;
    EXPECT_EQ(a.type, 4);
    EXPECT_EQ(a.kind, 8);
    a.index = 3;
    a.type = 1;
    a.kind = 2;
    a.x = 10;
    a.y = -20;
    std::strcpy(a.name, "역");
    CSelectedPoint b;
    b = a;
    EXPECT_EQ(b.index, 3);
    EXPECT_EQ(b.y, -20);
    EXPECT_STREQ(b.name, "역");
    a.Reset();
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(a.type, 4);
    EXPECT_EQ(a.kind, 8);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.name[0], 0);
}
