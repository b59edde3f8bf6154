// The view's side of the point dialogs under the headless host: nothing opens for empty lists, the
// chosen point and the remembered selection after each result, and a storage change that fails.
#include "app/points/PointCommands.h"

#include "app/points/RecentDestList.h"
#include "app/points/SafePointList.h"
#include "app/shell/NaviApp.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "skinui/NaviRcBuilder.h"
#include "app/tests/DialogTestSupport.h"
#include "tools/mkdevice/testing/HostedDialogRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// The name is converted to CP949 and at most 20 bytes are copied into the fixed name field;
// values[0] carries the order.
CRecentDestRecord Recent(const std::string& name, std::int32_t x, std::int32_t y, int order) {
    CRecentDestRecord r;
    const std::string bytes = Utf8ToCp949(name);
    std::memcpy(r.name, bytes.data(), std::min<std::size_t>(bytes.size(), 20));
    r.x = x;
    r.y = y;
    r.values[0] = order;
    return r;
}

class PointCommandsTest : public ::testing::Test {
protected:
    // Every test reads the sample skin from the temporary root, and the singleton point lists are
    // cleared so no point from an earlier test shows up in the dialogs.
    void SetUp() override {
        GdiUseBuiltinFont(true);
        root.MakeFile("res/ResData.bin", SampleSkin());
        builder.OpenSkin(u"\\res");
        box.Initialize(&builder);
        CRecentDestList::Instance().Clear();
        CSafePointList::Added().Clear();
        CSafePointList::Removed().Clear();
        navi::g_recentDestPath = u"\\DestPosition";
    }
    // The injected file failures are reset so the next test's file operations succeed.
    void TearDown() override {
        box.Destruct();
        FilesFailNextOperations(0);
    }
    TempRoot root;
    NaviRcBuilder builder;
    NaviMessageBox box;
};

TEST_F(PointCommandsTest, EmptyListsOpenNothing) {
    CSelectedPoint remembered, chosen;
    CSafePointSelection safeRemembered, safeChosen;
    bool restored = true;
    // Both runners return 0 without opening a dialog when their list is empty, and the safe-point
    // runner also sets restored to false, from the true it held.
    const HostedRun run = RunHosted(root, "wait 50\n", [&] {
        EXPECT_EQ(RunRecentDestinations(nullptr, &builder, false, remembered, chosen), 0);
        EXPECT_EQ(RunSafeDrivingPoints(nullptr, &builder, false, safeRemembered, safeChosen, restored), 0);
        return 0;
    });
    ASSERT_FALSE(run.failed) << run.failure;
    EXPECT_FALSE(restored);
}

TEST_F(PointCommandsTest, TheChosenPointIsRememberedUntilTheTabIsLeftEmptyHanded) {
    CRecentDestList& list = CRecentDestList::Instance();
    list.Add(Recent("가람시청", 100, 200, 0));
    list.Add(Recent("나루역", 300, 400, 1));
    CSelectedPoint remembered, chosen;
    remembered.index = 1;
    remembered.type = 2;
    std::vector<int> results;
    // "위치보기" (86-154 on the row at y 256-283) on the remembered row, then "이전".
    const HostedRun run = RunHosted(root, "wait 100\ntap 120 270\nwait 100\ntap 175 18\n", [&] {
        results.push_back(RunRecentDestinations(nullptr, &builder, false, remembered, chosen));
        EXPECT_EQ(remembered.index, 1);
        EXPECT_EQ(Cp949ToUtf8(remembered.name), "나루역");
        results.push_back(RunRecentDestinations(nullptr, &builder, false, remembered, chosen));
        return 0;
    });
    ASSERT_FALSE(run.failed) << run.failure;
    EXPECT_EQ(results, (std::vector<int>{1, 3}));
    EXPECT_EQ(Cp949ToUtf8(chosen.name), "나루역");
    EXPECT_EQ(chosen.x, 300);
    EXPECT_EQ(chosen.y, 400);
    // The chosen point takes its name and coordinates from the second entry, and its type 2 from
    // the remembered selection set before the run.
    EXPECT_EQ(chosen.type, 2);
    EXPECT_EQ(chosen.kind, CSelectedPoint::kRecentDestination);
    // Left with "이전": the next opening starts afresh.
    EXPECT_EQ(remembered.index, 0);
    EXPECT_EQ(remembered.type, 4);
}

// Each way a switch of the storage ends is said in one notice, the true one: done (the caller's
// words, and what the switch met beneath them, or nothing at all), or why it did not move (the
// storage failing on the way: string 61212; a refusal: its cause alone, never 61212 before it).
TEST_F(PointCommandsTest, EachWayASwitchEndsIsSaidInOneNotice) {
    namespace fs = std::filesystem;
    // Every expected log ends with this same suffix after the text, so each case that shows
    // anything shows exactly one box.
    const std::string kNotice = "\t3001\t4001\n";
    struct Case {
        const char* what;
        std::function<void()> make; // beside the memory's route
        const char16_t* doneText;
        bool moved;
        std::string boxes;
    } cases[] = {
        {"done", [] {}, u"적용하였습니다.", true, "적용하였습니다." + kNotice},
        {"done, nothing to say", [] {}, u"", true, ""},
        {"done, a file met one of its name",
         [&] { root.MakeFile("Storage Card/VelkoData/가람R.vkp", "their route"); }, u"적용하였습니다.", true,
         "적용하였습니다. 'Storage Card\\VelkoData\\가람R.vkp'에 같은 이름의 다른 파일이 있어 그 파일을 "
         "'Storage Card\\VelkoData\\가람R(2).vkp'에 보관하였습니다." +
             kNotice},
        {"the storage fails on the way", [] { FilesFailNextOperations(1000000, 1); }, u"적용하였습니다.",
         false,
         "사용자 정보 저장 위치를 변경할 수 없습니다. 저장장치가 올바로 동작하는지 확인해 주십시요." +
             kNotice},
        {"one folder under two names",
         [&] {
             // The link makes Storage Card\VelkoData the same folder as My Documents\VelkoData, so
             // the switch finds one folder under two names and moves nothing.
             fs::create_directories(root.Host("Storage Card"));
             fs::create_directory_symlink("../My Documents/VelkoData", root.Host("Storage Card/VelkoData"));
         },
         u"적용하였습니다.", false,
         "'My Documents\\VelkoData'와(과) 'Storage Card\\VelkoData'은(는) 같은 폴더이거나 한 폴더가 다른 "
         "폴더 "
         "안에 있어 아무 파일도 옮기지 않았습니다." +
             kNotice},
        {"a name the device cannot hold",
         [&] { root.MakeFile("My Documents/VelkoData/what?R.vkp", "a route"); }, u"적용하였습니다.", false,
         "'My Documents\\VelkoData\\what?R.vkp'의 이름에 쓸 수 없는 문자가 있어 아무 파일도 옮기지 "
         "않았습니다. "
         "이름을 바꾼 뒤 다시 시도해 주십시요." +
             kNotice},
    };
    // Each case starts from scratch: both storage folders are removed, the config singleton is
    // rebuilt, and a route is placed under My Documents. Setting 1 is stored as the new storage
    // before the switch runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(root.Host("My Documents"), ec);
        fs::remove_all(root.Host("Storage Card"), ec);
        CNaviConfig::DestroyInstance();
        CNaviConfig* config = CNaviConfig::GetInstance();
        config->SetDeviceType(0);
        config->Load(u"Storage Card\\MapData");
        root.MakeFile("Storage Card/MapData/level.bin", "level");
        root.MakeFile("My Documents/VelkoData/가람R.vkp", "a route");
        config->SetValue(SettingId::CurrentStorage, 1);
        // moved starts as the opposite of the expected result, so the check fails if the switch
        // never assigns it.
        bool moved = !c.moved;
        const HostedRun run = RunHosted(root, "answer ok\nwait 50\n", [&] {
            c.make();
            moved = ApplyStorageLocationChange(0, c.doneText);
            // The failure injection is cleared inside the run, so it touches only the switch and
            // not the checks after it.
            FilesFailNextOperations(0);
            return 0;
        });
        ASSERT_FALSE(run.failed) << run.failure;
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(BoxTexts(run.msgboxLog), c.boxes);
        // After a success the setting stays 1 and the route is under Storage Card. After any
        // failure the setting is back to 0 and the route is still under My Documents.
        EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), c.moved ? 1 : 0);
        EXPECT_EQ(
            root.Read(c.moved ? "Storage Card/VelkoData/가람R.vkp" : "My Documents/VelkoData/가람R.vkp"),
            "a route");
    }
    // The config singleton is destroyed so later tests do not inherit its storage setting.
    CNaviConfig::DestroyInstance();
}

} // namespace
