// Every save of the user's data writes a new file beside its target and renames it over the
// target; a link placed at that new file's name is replaced, never written through, so no other
// file is emptied or overwritten by a save.
#include "app/points/RecentDestList.h"
#include "broadcast/ReceiverUtil.h"
#include "config/NaviConfig.h"
#include "platform/files/tests/TempRoot.h"
#include "platform/store/Registry.h"
#include "position/LocusRecorder.h"
#include "route/RouteFile.h"
#include "transit/TransitFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

struct Writer {
    const char* what;
    const char* file; // below the root
    std::function<bool()> save;
};

TEST(UserFileSaves, NeverWriteThroughALinkBesideTheirFile) {
    const Writer writers[] = {
        {"settings", "My Documents/VelkoData/config.bin",
         [] {
             CNaviConfig config;
             config.Load(u"Storage Card\\MapData");
             return config.SaveSettings(0);
         }},
        {"route table", "My Documents/Velko/RouteTbl.bin",
         [] {
             return ReplaceFileContents(CString(kRouteTablePath), {15, 0, 0, 0});
         }},
        {"driving trail", "My Documents/Velko/locus.bin",
         [] { return CLocusRecorder().Save(u"\\My Documents\\Velko\\locus.bin"); }},
        {"registry", "registry.reg",
         [] {
             HKEY key = nullptr;
             if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velko", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr) != ERROR_SUCCESS)
                 return false;
             const DWORD one = 1;
             const LONG set =
                 RegSetValueExW(key, u"One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
             RegCloseKey(key);
             return set == ERROR_SUCCESS;
         }},
        {"recent destinations", "My Documents/Velko/DestPosition",
         [] { return CRecentDestList().SaveTo(u"\\My Documents\\Velko\\DestPosition"); }},
        {"broadcast store", "My Documents/Velko/STIStore.bin",
         [] {
             return WriteFileAside(u"\\My Documents\\Velko\\STIStore.bin", {1, 2, 3});
         }},
        {"bus route", "My Documents/VelkoData/busR.vkp",
         [] {
             return transit::WriteTransitFile(u"\\My Documents\\VelkoData\\busR.vkp", 0xBB,
                                              transit::TransitFileContent{}) ==
                    transit::TransitFileStatus::Ok;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        TempRoot root;
        root.MakeFile("My Documents/Velko/.keep", "");
        root.MakeFile("My Documents/VelkoData/.keep", "");
        root.MakeFile("victim", "the user's other file");
        std::filesystem::create_symlink(root.Host("victim"), root.Host(std::string(w.file) + ".new"));
        ASSERT_TRUE(w.save());
        EXPECT_EQ(root.Read("victim"), "the user's other file");
        EXPECT_FALSE(std::filesystem::is_symlink(root.Host(w.file)));
        EXPECT_FALSE(root.Read(w.file).empty());
        EXPECT_FALSE(root.Exists(std::string(w.file) + ".new"));
    }
}

} // namespace
