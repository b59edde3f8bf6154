#include "platform/store/Registry.h"

#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

std::u16string QueryString(HKEY key, const char16_t* name) {
    char16_t buffer[128] = {};
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return u"<missing>";
    EXPECT_EQ(type, REG_SZ);
    return buffer;
}

DWORD QueryDword(HKEY key, const char16_t* name, LONG* status = nullptr) {
    DWORD value = 0xDEADBEEF, size = 4, type = 0;
    const LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status) *status = r;
    return value;
}

} // namespace

TEST(Registry, ReadsAHandWrittenFileAndFindsTheSerialPortEntry) {
    TempRoot root;
    root.MakeFile("registry.reg", "; device registry\n"
                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BTConfig\\Applications\\0001]\n"
                                  "\"Name\"=\"Headset\"\n"
                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BTConfig\\Applications\\0002]\r\n"
                                  "\"Name\"=\"Generic Serial\"\r\n"
                                  "\"ComPortNumber\"=dword:00000008\r\n");
    HKEY apps = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\widcomm\\BTConfig\\Applications", 0, KEY_READ, &apps),
        ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        char16_t name[64];
        DWORD length = 64;
        const LONG r = RegEnumKeyExW(apps, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(length, 4u);
        names.push_back(name);
    }
    ASSERT_EQ(names, (std::vector<std::u16string>{u"0001", u"0002"}));
    HKEY entry = nullptr;
    ASSERT_EQ(RegOpenKeyExW(apps, u"0002", 0, KEY_READ, &entry), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(entry, u"name"), u"Generic Serial");
    EXPECT_EQ(QueryDword(entry, u"ComPortNumber"), 8u);
    LONG status = 0;
    QueryDword(entry, u"BtBrowserEnabled", &status);
    EXPECT_EQ(status, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(entry), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(apps), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(apps), static_cast<LONG>(ERROR_INVALID_HANDLE));
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nobody", 0, KEY_READ, &none),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

namespace {

// The direct subkeys of a key, as a program enumerates them.
std::vector<std::u16string> Subkeys(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        char16_t name[64];
        DWORD length = 64;
        const LONG r = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) {
            EXPECT_EQ(r, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
            break;
        }
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST(Registry, SubkeysAreListedOnceEachInFileOrderWhateverTheCaseTheFileWritesThem) {
    TempRoot root;
    // A child before its parent's own section, the parent written in other cases, a section
    // repeated in another case, a grandchild, a name with a Latin-1 capital, and a sibling key
    // whose name only begins like the parent's.
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Apps\\One]\n"
                                  "[HKEY_LOCAL_MACHINE\\APPS\\Two]\n"
                                  "[HKEY_LOCAL_MACHINE\\Apps]\n"
                                  "[HKEY_LOCAL_MACHINE\\apps\\ONE]\n"
                                  "\"Name\"=\"first\"\n"
                                  "[HKEY_LOCAL_MACHINE\\Apps\\One\\Deep]\n"
                                  "[HKEY_LOCAL_MACHINE\\AppsMore\\Three]\n"
                                  "[HKEY_LOCAL_MACHINE\\Apps\\Caf\xC3\x89]\n");
    HKEY apps = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"aPPs", 0, KEY_READ, &apps), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(apps), (std::vector<std::u16string>{u"One", u"Two", u"Caf\u00C9"}));
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), (std::vector<std::u16string>{u"Apps", u"AppsMore"}));
    HKEY cafe = nullptr;
    EXPECT_EQ(RegOpenKeyExW(apps, u"caf\u00E9", 0, KEY_READ, &cafe), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(cafe), ERROR_SUCCESS);
    HKEY one = nullptr;
    ASSERT_EQ(RegOpenKeyExW(apps, u"one", 0, KEY_READ, &one), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(one, u"NAME"), u"first");
    EXPECT_EQ(Subkeys(one), (std::vector<std::u16string>{u"Deep"}));

    // A key created now comes last among its parent's subkeys; one that is there is not added.
    HKEY made = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExW(apps, u"Zero\\Below", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(made), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(apps, u"TWO", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(made), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(apps), (std::vector<std::u16string>{u"One", u"Two", u"Caf\u00C9", u"Zero"}));
    EXPECT_EQ(RegCloseKey(one), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(apps), ERROR_SUCCESS);
}

// A key's whole path has at most 512 characters: a deeper section of the file is skipped with its
// values (and makes none of its parents), and a call naming a longer path is refused.
TEST(Registry, AKeyPathOverItsLimitIsSkippedWhenReadAndRefusedWhenNamed) {
    TempRoot root;
    std::string longest; // "K\K\...\K" of 511 characters, then one more component of one
    while (longest.size() < 509) longest += "K\\";
    longest += "K";
    ASSERT_EQ(longest.size(), 511u);
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Deep\\" + longest +
                                      "]\n\"Name\"=\"too deep\"\n"
                                      "[HKEY_LOCAL_MACHINE\\Kept]\n\"Name\"=\"kept\"\n");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Deep", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), (std::vector<std::u16string>{u"Kept"}));
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, u"Name"), u"kept");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // 512 characters are taken, 513 are not, whether named at once or below a key.
    std::u16string at512;
    for (int i = 0; i < 255; ++i) at512 += u"K\\";
    at512 += u"KK";
    ASSERT_EQ(at512.size(), 512u);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, at512.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    const std::u16string at513 = at512 + u"K";
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, at513.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    HKEY top = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"K", 0, KEY_READ, &top), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(top, at512.substr(2).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(top, at513.substr(2).c_str(), 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegCloseKey(top), ERROR_SUCCESS);
}

TEST(Registry, CreatedKeysAndValuesAreWrittenAsText) {
    TempRoot root;
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Widcomm\\BTConfig\\AutoConnect\\0008", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const DWORD zero = 0;
    ASSERT_EQ(RegSetValueExW(key, u"BtBrowserEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4),
              ERROR_SUCCESS);
    const char16_t text[] = u"C:\\a \"b\" 한";
    ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(root.Read("registry.reg"),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BTConfig]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BTConfig\\AutoConnect]\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BTConfig\\AutoConnect\\0008]\n"
              "\"BtBrowserEnabled\"=dword:00000000\n"
              "\"Path\"=\"C:\\\\a \\\"b\\\" 한\"\n");
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Widcomm\\BTConfig\\AutoConnect\\0008", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(QueryString(key, u"Path"), text);
    // Size query, then a buffer one byte short.
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"Path", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof text);
    std::vector<BYTE> small(size - 1, 0xEE);
    DWORD smallSize = size - 1;
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, nullptr, small.data(), &smallSize),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(smallSize, sizeof text);
    // A DWORD of another length is refused.
    EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 2),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
    // Enumeration with a buffer too small for the name.
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Widcomm\\BTConfig\\AutoConnect", 0, 0, &parent),
              ERROR_SUCCESS);
    char16_t name[4];
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(length, 5u);
    RegCloseKey(parent);
}

TEST(Registry, BrokenLinesAreSkippedAndTheRestIsRead) {
    TempRoot root;
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\A]\n"
                                  "\"x\"=dword:123456789\n" // nine digits
                                  "\"y\"=dword:zz\n"
                                  "\"z\"=\"unterminated\n"
                                  "\"h\"=hex(3):01,0\n"
                                  "garbage\n"
                                  "\"ok\"=hex(3):01,ff\n"
                                  "[HKEY_CURRENT_USER\\B]\n"
                                  "\"w\"=dword:00000001\n"
                                  "[HKEY_LOCAL_MACHINE\\A\n"
                                  "\"v\"=dword:00000002\n");
    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &a), ERROR_SUCCESS);
    for (const char16_t* name : {u"x", u"y", u"z", u"h", u"w", u"v"}) {
        LONG status = 0;
        QueryDword(a, name, &status);
        EXPECT_EQ(status, static_cast<LONG>(ERROR_FILE_NOT_FOUND)) << Utf16ToUtf8(name);
    }
    BYTE bytes[4] = {};
    DWORD size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExW(a, u"ok", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(bytes[1], 0xFF);
    RegCloseKey(a);
    HKEY b = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"B", 0, 0, &b), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// A write rewrites the whole file from what was read: lines that could not be read would be lost,
// so the file as it was is kept first as "registry.reg.bad" (once; an earlier copy stays), and
// where it was kept is told once, for the program to say.
TEST(Registry, ARewriteKeepsTheFileWithUnreadableLinesAside) {
    TempRoot root;
    registryfile::TakeKeptDamagedFiles();
    const std::string damaged = "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:00000002\n\"w\"=dword:zz\n";
    root.MakeFile("registry.reg", damaged);
    root.MakeFile("registry.reg.bad", "earlier");
    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &a), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(a, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(root.Read("registry.reg.bad"), "earlier");
    EXPECT_EQ(root.Read("registry.reg.bad2"), damaged);
    EXPECT_EQ(registryfile::TakeKeptDamagedFiles(), std::vector<std::string>{root.Host("registry.reg.bad2")});
    EXPECT_EQ(root.Read("registry.reg").find("dword:zz"), std::string::npos);
    EXPECT_EQ(QueryDword(a, u"v"), 1u);
    // The next write finds a file that reads whole: no further copy.
    const DWORD two = 2;
    ASSERT_EQ(RegSetValueExW(a, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(root.Host("registry.reg.bad3")));
    EXPECT_TRUE(registryfile::TakeKeptDamagedFiles().empty());
    RegCloseKey(a);
    // A file that reads whole is rewritten without a copy.
    TempRoot clean;
    clean.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:00000002\n");
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &a), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(a, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(clean.Host("registry.reg.bad")));
    EXPECT_TRUE(registryfile::TakeKeptDamagedFiles().empty());
    RegCloseKey(a);
}

// At the program's start, before anything writes the registry: a file with lines that cannot be
// read is kept aside and written again with the rest, and told; a whole file or none is left as it
// is (not even its time changes); a file that cannot be kept aside is left and said to be so.
TEST(Registry, ADamagedFileIsKeptAsideAtStart) {
    TempRoot root;
    registryfile::TakeKeptDamagedFiles();
    EXPECT_TRUE(registryfile::KeepDamagedFile()) << "no registry file";
    EXPECT_FALSE(root.Exists("registry.reg"));
    const std::string whole = "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:00000002\n";
    root.MakeFile("registry.reg", whole);
    const auto time = std::filesystem::last_write_time(root.Host("registry.reg"));
    EXPECT_TRUE(registryfile::KeepDamagedFile());
    EXPECT_EQ(std::filesystem::last_write_time(root.Host("registry.reg")), time);
    EXPECT_TRUE(registryfile::TakeKeptDamagedFiles().empty());

    const std::string damaged = whole + "\"w\"=dword:zz\n";
    root.MakeFile("registry.reg", damaged);
    EXPECT_TRUE(registryfile::KeepDamagedFile());
    EXPECT_EQ(registryfile::TakeKeptDamagedFiles(), std::vector<std::string>{root.Host("registry.reg.bad")});
    EXPECT_EQ(root.Read("registry.reg.bad"), damaged);
    EXPECT_EQ(root.Read("registry.reg"), whole);
    EXPECT_TRUE(registryfile::KeepDamagedFile()) << "whole now";
    EXPECT_TRUE(registryfile::TakeKeptDamagedFiles().empty());

    // No room for a copy beside it: the damaged file stays as it is.
    const std::string other = whole + "not a line of a registry\n";
    root.MakeFile("registry.reg", other);
    for (int n = 2; n <= 99; ++n)
        std::filesystem::create_directory(root.Host("registry.reg.bad" + std::to_string(n)));
    EXPECT_FALSE(registryfile::KeepDamagedFile());
    EXPECT_EQ(root.Read("registry.reg"), other);
    EXPECT_TRUE(registryfile::TakeKeptDamagedFiles().empty());
}

TEST(Registry, AFailedWriteLeavesTheOldFileWhole) {
    TempRoot root;
    const std::string before = "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=dword:00000002\n";
    root.MakeFile("registry.reg", before);
    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &a), ERROR_SUCCESS);
    // The file beside the registry cannot be made: a folder stands in its way.
    std::filesystem::create_directory(root.Host("registry.reg.new"));
    const DWORD one = 1;
    EXPECT_NE(RegSetValueExW(a, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(root.Read("registry.reg"), before);
    EXPECT_EQ(QueryDword(a, u"v"), 2u);
    RegCloseKey(a);
}

// The file is the registry: a change another program makes between two calls is seen by the
// second, even one that keeps the file's size, and the program's own writes are read back.
TEST(Registry, EachCallSeesTheFileAsItIsNow) {
    TempRoot root;
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\GPS]\n\"Port\"=\"COM1\"\n");
    HKEY gps = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"GPS", 0, KEY_READ, &gps), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(gps, u"Port"), u"COM1");
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\GPS]\n\"Port\"=\"COM7\"\n");
    EXPECT_EQ(QueryString(gps, u"Port"), u"COM7");
    const char16_t com3[] = u"COM3";
    ASSERT_EQ(RegSetValueExW(gps, u"Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(com3), sizeof com3),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryString(gps, u"Port"), u"COM3");
    root.MakeFile("registry.reg", "[HKEY_LOCAL_MACHINE\\GPS]\n");
    LONG status = 0;
    QueryDword(gps, u"Port", &status);
    EXPECT_EQ(status, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    root.MakeFile("registry.reg", "");
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"GPS", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
    RegCloseKey(gps);
}
