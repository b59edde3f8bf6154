// The registered-point tab under the headless host on the sample skin, over a storage folder
// written byte by byte: "구성하기" (13-73), "위치보기" (86-146), "바로탐색" (159-219) on the row at
// y 256; "구성_이전", "삭제", "지점수정" on page 1's row at y 276; the point list at (77, 57) with its
// first row about y 78-93; the type tabs at y 284.
#include "app/points/PointTabDlg.h"

#include "app/points/PositionStore.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "skinui/NaviRcBuilder.h"
#include "tools/mkdevice/testing/HostedDialogRun.h"

#include <gtest/gtest.h>

namespace {

struct Point {
    std::string name;
    std::int32_t x;
    std::int32_t y;
};

// Builds a stored point file: a little-endian 32-bit count, then 30 bytes a point: the CP949 name
// in 20 bytes, x and y as little-endian 32-bit values, then two zero bytes. Two points, for
// example, give 4 + 2 × 30 = 64 bytes.
std::string PointFile(const std::vector<Point>& points) {
    std::string out;
    auto le32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le32(static_cast<std::uint32_t>(points.size()));
    for (const Point& p : points) {
        std::string name = Utf8ToCp949(p.name);
        // Pads a short name with zero bytes and cuts a long one to 20 bytes, so a 20-byte name has
        // no terminating zero.
        name.resize(20, '\0');
        out += name;
        le32(static_cast<std::uint32_t>(p.x));
        le32(static_cast<std::uint32_t>(p.y));
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// kHome and kStation go in the default file "Position"; kHotel is alone in "출장.pos".
const Point kHome{"집", 45720000, 13500000};
const Point kStation{"나루역", 45740000, 13520000};
const Point kHotel{"호텔", 45750000, 13530000};

class PointTabDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiUseBuiltinFont(true);
        root.MakeFile("res/ResData.bin", SampleSkin());
        builder.OpenSkin(u"\\res");
        box.Initialize(&builder);
        root.MakeFile("VelkoData/Position", PointFile({kHome, kStation}));
        root.MakeFile("VelkoData/출장.pos", PointFile({kHotel}));
        root.MakeFile("VelkoData/빈.pos", PointFile({}));
        // The store is a shared singleton that the dialog reads. Its base folder must be set
        // before Reload, and a failed Reload stops the test before any dialog opens.
        CPositionStore::Instance().SetBaseFolder(u"\\VelkoData");
        ASSERT_TRUE(CPositionStore::Instance().Reload());
    }
    void TearDown() override { box.Destruct(); }

    // The dialog gets the builder and panel name before DoModal runs inside the hosted script.
    // DoModal's return value comes out through code, because the lambda itself returns 0 to the
    // host.
    HostedRun Run(CPointTabDlg& dialog, const std::string& script, INT_PTR& code) {
        dialog.SetRcBuilder(&builder);
        dialog.SetPanelName(u"등록지점관리");
        return RunHosted(root, script, [&] {
            code = dialog.DoModal();
            return 0;
        });
    }

    TempRoot root;
    NaviRcBuilder builder;
    NaviMessageBox box;
};

TEST(PointTabDorva, TheCodeOfAStoredPositionOrNoneOutsideTheArea) {
    // Network (45720000, 13500000) is map (192000, 530000), point-file x 160000: sheet column 3,
    // row 6, sub-column 0, sub-row 6, fine 0 and 0.
    EXPECT_EQ(CPointTabDlg::DorvaText(45720000, 13500000), CString(u"000-000-3606"));
    // 10 map units further east and north: fine x (10 / 1.2 -> 8) / 10 = 0, fine y 1.
    EXPECT_EQ(CPointTabDlg::DorvaText(45720000 + 38, 13500000 + 30), CString(u"000-001-3606"));
    // Outside the covered area the text is an empty CString, not a code.
    EXPECT_EQ(CPointTabDlg::DorvaText(44000000, 13500000), CString());
    EXPECT_EQ(CPointTabDlg::DorvaText(45720000, 13900000), CString());
}

TEST_F(PointTabDlgTest, ShowChoosesTheSelectedRowsPoint) {
    CPointTabDlg dialog(nullptr);
    // The second field picks the folder row, here 기본, whose second point is kStation. The tap at
    // (116, 269) falls inside "위치보기".
    dialog.SetListState({1, 0, 4});
    INT_PTR code = 0;
    const HostedRun run = Run(dialog, "tap 116 269\n", code);
    ASSERT_FALSE(run.failed) << run.failure;
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(dialog.GetResult(), CPointTabDlg::kResultShow);
    std::int32_t x = 0;
    std::int32_t y = 0;
    CString name;
    ASSERT_TRUE(dialog.GetSelectedPoint(x, y, name));
    EXPECT_EQ(name, CString(u"나루역"));
    EXPECT_EQ(x, kStation.x);
    EXPECT_EQ(y, kStation.y);
    ASSERT_EQ(dialog.GetPointRows().size(), 2u);
    // The row code is DorvaText of kHome's position, as shown in the test above.
    EXPECT_EQ(dialog.GetPointRows()[0].code, CString(u"000-000-3606"));
    EXPECT_EQ(dialog.GetFolderRows(), (std::vector<CString>{u"기본", u"빈", u"출장"}));
}

TEST_F(PointTabDlgTest, RouteNowAndChoosingNeedADestinationAndARow) {
    struct Case {
        const char* what;
        CPointTabDlg::ListState state;
        std::string script;
        int notice;
        INT_PTR code;
    };
    // notice is a string resource whose text must appear in the message-box log followed by
    // "\t3001". The script queues "answer ok" before the tap that raises the box, and the tap at
    // (175, 18) then closes the dialog with IDCANCEL.
    const Case cases[] = {
        {"route now from the start tab without a destination",
         {0, 0, 1},
         "answer ok\ntap 189 269\ntap 175 18\n",
         219,
         IDCANCEL},
        {"route now with no point row", {0, 1, 2}, "answer ok\ntap 189 269\ntap 175 18\n", 218, IDCANCEL},
        {"route now to the destination", {0, 0, 2}, "tap 189 269\n", 0, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPointTabDlg dialog(nullptr);
        dialog.SetListState(c.state);
        INT_PTR code = 0;
        const HostedRun run = Run(dialog, c.script, code);
        ASSERT_FALSE(run.failed) << run.failure;
        EXPECT_EQ(code, c.code);
        // A case with no notice must end with the route result instead.
        if (c.notice)
            EXPECT_NE(run.msgboxLog.find(AfxLoadString(c.notice).ToUtf8() + "\t3001"), std::string::npos)
                << run.msgboxLog;
        else
            EXPECT_EQ(dialog.GetResult(), CPointTabDlg::kResultRoute);
    }
}

TEST_F(PointTabDlgTest, DeletingAFoldersOnlyPointLeavesRowZeroAndRefillsBothLists) {
    CPointTabDlg dialog(nullptr);
    dialog.SetListState({0, 2, 4});
    INT_PTR code = 0;
    // A tap on the point, "구성하기" shows page 1, "삭제" asks, yes.
    const HostedRun run = Run(dialog, "tap 150 85\ntap 43 269\nanswer yes\ntap 116 289\ntap 175 18\n", code);
    ASSERT_FALSE(run.failed) << run.failure;
    // Each message-box log entry is the text followed by tab-separated numbers.
    EXPECT_NE(run.msgboxLog.find("'호텔' 을(를) 삭제하시겠습니까?\t3000\t4001"), std::string::npos)
        << run.msgboxLog;
    // After the delete the file is rewritten with count 0 and no records: 4 bytes.
    EXPECT_EQ(root.Read("VelkoData/출장.pos"), PointFile({}));
    EXPECT_TRUE(dialog.GetPointRows().empty());
    // pointRow falls back to 0 even though no rows remain.
    EXPECT_EQ(dialog.GetListState().pointRow, 0);
    EXPECT_EQ(dialog.GetFolderRows().size(), 3u);
    // The default folder's file is unchanged by a delete in another folder.
    EXPECT_EQ(root.Read("VelkoData/Position"), PointFile({kHome, kStation}));
}

TEST_F(PointTabDlgTest, EditingInTheSameFolderReplacesThePointWhereItStands) {
    // The point row, "구성하기" (page 1), "지점수정" opens the registration dialog; symbol 2 there
    // and "저장".
    CPointTabDlg dialog(nullptr);
    dialog.SetListState({0, 2, 4});
    INT_PTR code = 0;
    const HostedRun run =
        Run(dialog, "tap 150 85\ntap 43 269\ntap 189 289\ntap 119 123\ntap 185 66\ntap 175 18\n", code);
    ASSERT_FALSE(run.failed) << run.failure;
    std::string expected = PointFile({kHotel});
    // Offset 4 skips the count, and byte 29 is the last byte of the first 30-byte record: 20 + 4 +
    // 4 + 1.
    expected[4 + 29] = 2; // the record's symbol, in place
    EXPECT_EQ(root.Read("VelkoData/출장.pos"), expected);
    EXPECT_EQ(root.Read("VelkoData/Position"), PointFile({kHome, kStation}));
    // The total stays at 3 points, showing that the edit replaced the record rather than adding
    // one.
    EXPECT_EQ(CPositionStore::Instance().GetCount(), 3);
}

} // namespace
