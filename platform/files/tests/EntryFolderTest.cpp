// The entries of a folder named directly: a name in any encoding (a file copied from another
// system, named in code page 949) is listed, looked at, moved, copied and removed as the very
// bytes the disk holds, on one file system and across two.
#include "platform/files/EntryFolder.h"

#include "platform/files/HostName.h"
#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// 가나R.vkp in code page 949: no byte of it starts a UTF-8 sequence that goes on.
const std::string kCp949 = "\xB0\xA1\xB3\xAAR.vkp";
// The same name in UTF-8: another file.
const std::string kUtf8 = "\xEA\xB0\x80\xEB\x82\x98R.vkp";

std::set<std::string> HostNames(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Moves each file of one folder into the other by the names its listing gives, as the storage
// switch does: a rename on one file system, a copy and a removal across two.
void MoveAll(const EntryFolder& from, const EntryFolder& to) {
    for (const std::u16string& name : from.Names()) {
        ASSERT_TRUE(from.Look(name).regular) << NameToHost(name);
        if (from.SameFileSystem(to)) {
            ASSERT_TRUE(from.MoveTo(name, to, name)) << NameToHost(name) << ": " << std::strerror(errno);
        } else {
            ASSERT_TRUE(from.CopyTo(name, to, name)) << NameToHost(name) << ": " << std::strerror(errno);
            ASSERT_TRUE(to.SameBytes(name, from, name));
            ASSERT_TRUE(from.Remove(name)) << NameToHost(name);
        }
    }
}

TEST(EntryFolder, ANameInAnotherEncodingMovesByteForByte) {
    TempRoot root;
    root.MakeFile("My Documents/VelkoData/" + kCp949, "cp949 route");
    root.MakeFile("My Documents/VelkoData/" + kUtf8, "utf-8 route");
    root.MakeFile("My Documents/VelkoData/\xFF", "a lone byte");
    fs::create_directories(root.Host("Storage Card/VelkoData"));
    const EntryFolder memory(u"\\My Documents\\VelkoData");
    const EntryFolder card(u"\\Storage Card\\VelkoData");
    ASSERT_TRUE(memory.IsOpen());
    ASSERT_TRUE(card.IsOpen());
    EXPECT_EQ(memory.Names().size(), 3u);
    MoveAll(memory, card);
    EXPECT_EQ(HostNames(root.Host("Storage Card/VelkoData")), (std::set<std::string>{kCp949, kUtf8, "\xFF"}));
    EXPECT_EQ(root.Read("Storage Card/VelkoData/" + kCp949), "cp949 route");
    EXPECT_EQ(root.Read("Storage Card/VelkoData/" + kUtf8), "utf-8 route");
    EXPECT_TRUE(HostNames(root.Host("My Documents/VelkoData")).empty());

    // Across file systems (the card a link to a folder in /dev/shm), the copy keeps the bytes too.
    struct stat here {
    }, there{};
    if (::stat(root.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to copy to";
    TempRoot elsewhere("/dev/shm");
    DeviceRoot::SetRoot(root.Path()); // the second TempRoot made itself the root
    fs::create_directory_symlink(elsewhere.Path(), root.Host("Other"));
    const EntryFolder other(u"\\Other");
    ASSERT_FALSE(card.SameFileSystem(other));
    MoveAll(card, other);
    EXPECT_EQ(HostNames(elsewhere.Path()), (std::set<std::string>{kCp949, kUtf8, "\xFF"}));
    EXPECT_EQ(elsewhere.Read(kCp949), "cp949 route");
    EXPECT_EQ(elsewhere.Read("\xFF"), "a lone byte");
    EXPECT_TRUE(HostNames(root.Host("Storage Card/VelkoData")).empty());
}

} // namespace
