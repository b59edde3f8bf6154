// The screen catalogue, the combo popup list, the point tab strip and the four small panels the
// dispatcher shapes itself.
#include "skinui/screens/NaviScreenCatalogue.h"

#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviScrollList.h"
#include "skinui/controls/NaviTabCtrl.h"
#include "skinui/screens/NaviScreenTable.h"

using namespace rows;

namespace {

// Rows are tested top down and the first match wins, so order decides ties. The Contains row at
// the head takes any name holding its text before any Equals row is tried. The EndsWith row takes
// every name ending in its text that no earlier row took. Many rows share BuildComboPopupScreen,
// which uses the screen name to name its list. Only the PDA_GPS_CONFIG row carries an alias.
constexpr ScreenCatalogueRow kCatalogue[] = {
    {NameRule::Contains, u"나만의메뉴", BuildComboPopupScreen},
    {NameRule::Equals, u"POIInfo", BuildPoiInfoScreen},
    {NameRule::Equals, u"POIInfoAdv", BuildPoiInfoAdvScreen},
    {NameRule::Equals, u"NameSearch", BuildNameSearchScreen},
    {NameRule::Equals, u"NameSearchAdv", BuildNameSearchAdvScreen},
    {NameRule::Equals, u"AddressSearch", BuildAddressSearchScreen},
    {NameRule::Equals, u"AddressSearchAdv", BuildAddressSearchAdvScreen},
    {NameRule::Equals, u"NearLotSelect", BuildNearLotSelectScreen},
    {NameRule::Equals, u"CateSearch", BuildCateSearchScreen},
    {NameRule::Equals, u"ThemeSearch", BuildThemeSearchScreen},
    {NameRule::Equals, u"ThemeSearchAdv", BuildThemeSearchAdvScreen},
    {NameRule::Equals, u"AroundSearch", BuildAroundSearchScreen},
    {NameRule::Equals, u"AroundSearchAdv", BuildAroundSearchAdvScreen},
    {NameRule::Equals, u"환경설정-디스플레이", BuildDisplaySettings},
    {NameRule::Equals, u"환경설정-경로탐색", BuildRouteSettings},
    {NameRule::Equals, u"환경설정-안전운행안내", BuildGuidanceSettings},
    {NameRule::Equals, u"환경설정-사운드", BuildSoundSettings},
    {NameRule::Equals, u"환경설정-시스템", BuildSystemSettings},
    {NameRule::Equals, u"최저속도안내", BuildComboPopupScreen},
    {NameRule::Equals, u"Port설정", BuildComboPopupScreen},
    {NameRule::EndsWith, u"콤보", BuildComboPopupScreen},
    {NameRule::Equals, u"통신사설정", BuildComboPopupScreen},
    {NameRule::Equals, u"BaudRate설정", BuildComboPopupScreen},
    {NameRule::NinePrefixed, u"Button설정", BuildComboPopupScreen},
    {NameRule::Equals, u"재탐색표시간격", BuildComboPopupScreen},
    {NameRule::Equals, u"경로재설정", BuildRouteSettingScreen},
    {NameRule::Equals, u"최근목적지", BuildRecentDestScreen},
    {NameRule::Equals, u"안전운행관리", BuildSafeDriveManageScreen},
    {NameRule::Equals, u"야간시작시간", BuildComboPopupScreen},
    {NameRule::Equals, u"야간종료시간", BuildComboPopupScreen},
    {NameRule::Equals, u"다중경로탐색", BuildMultiRoutePanel},
    {NameRule::Equals, u"지점등록", BuildPointRegisterScreen},
    {NameRule::Equals, u"음성설정", BuildComboPopupScreen},
    {NameRule::Equals, u"다중탐색시작", BuildExtraRouteBar},
    {NameRule::Equals, u"모의주행", BuildSimulDriveBar},
    {NameRule::Equals, u"볼륨창", BuildVolumeWindow},
    {NameRule::Equals, u"등록지점관리", BuildRegisteredPointScreen},
    {NameRule::Equals, u"경위도이동", BuildLatLonScreen},
    {NameRule::Equals, u"도르바이동", BuildDorvaScreen},
    // The save-location page the user-information menu opens in the common dialog.
    {NameRule::Equals, u"사용자정보-정보저장위치", BuildSaveLocationSettings},
    // The GPS dialogs' screens.
    {NameRule::Equals, u"PDA_GPS_CONFIG", BuildGpsConfigScreen, u"InitGPSConfig"},
    {NameRule::Equals, u"GPS 천공도(Button3)", BuildGpsSkyScreen3},
    {NameRule::Equals, u"GPS 천공도(Button2)", BuildGpsSkyScreen2},
};

// ---- Combo popup list ----
constexpr int kPopupLayout[8] = {0, 0, 0, 15, 133, 15, 0, 291};
// Image group of the popup's root and of the tail's first three rows. Rows with a null group keep
// whichever group is in force, so DisableArrowDown and Close are made under this one too.
constexpr const char16_t* kComboDlg = u"Configure\\ComboDlg";
// The root row has a name of its own, so ShapeRoot names the root "팝업다이얼로그" whatever screen name
// is passed. It becomes 148 x 313 at the origin with kPopupLayout's frame positions. The
// Background frame then switches the image group to "Configure".
constexpr ScreenRow kPopupHead[] = {
    ScreenRow{.kind = RowKind::ShapeRoot,
              .name = u"팝업다이얼로그",
              .x = 0,
              .y = 0,
              .w = 148,
              .h = 313,
              .flags = kFrameLayout,
              .group = kComboDlg,
              .layout = kPopupLayout},
    Frame(u"Background", 10, 10, 128, 218, u"Configure"),
};
// The scroll list is made between head and tail, so these rows are added after it. The two Disable
// frames pass flags 0 (neither enabled nor transparent) and are 0 x 0 at the arrow buttons'
// places. The closing Group row leaves the builder's image group at "Configure" once the popup is
// built.
constexpr ScreenRow kPopupTail[] = {
    Button(u"이전", 10, 245, 60, 22, kComboDlg),
    Button(u"다음", 78, 245, 60, 22, kComboDlg),
    Frame(u"DisableArrowUp", 10, 245, 0, 0, kComboDlg, 0),
    Frame(u"DisableArrowDown", 78, 245, 0, 0, nullptr, 0),
    Button(u"Close", 28, 280, 94, 25, nullptr, kVisible | kFeedback | kTransparent),
    Group(u"Configure"),
};

// ---- The dispatcher's own panels ----
constexpr int kNoLayout[8] = {};
// Only the eighth frame position is set, to 52; the other seven stay 0.
constexpr int kBarLayout[8] = {0, 0, 0, 0, 0, 0, 0, 52};
// Visible with press feedback, without the kUseCheckGroup and kShowText that kSharedImages adds.
constexpr std::uint32_t kOwnImages = kVisible | kFeedback;
// The root row has no name, so ShapeRoot names the root after the screen name. No row opens a
// page, so the container stays the root and every control here listens to the root. The four
// result frames share one place and are 0 x 0. The check boxes switch the image group to
// "Configure", and each check button switches it back to "RouteResult".
constexpr ScreenRow kMultiRoute[] = {
    ScreenRow{.kind = RowKind::ShapeRoot,
              .x = 12,
              .y = 126,
              .w = 216,
              .h = 174,
              .flags = kFrameLayout,
              .group = u"RouteResult",
              .layout = kNoLayout},
    // The controls stand at their places within the root panel (12, 126); children take screen
    // coordinates.
    Frame(u"탐색결과_고속우선", 12 + 13, 126 + 30, 0, 0, u"RouteResult", 0),
    Frame(u"탐색결과_추천경로", 12 + 13, 126 + 30, 0, 0, u"RouteResult", 0),
    Frame(u"탐색결과_일반우선1", 12 + 13, 126 + 30, 0, 0, u"RouteResult", 0),
    Frame(u"탐색결과_일반우선2", 12 + 13, 126 + 30, 0, 0, u"RouteResult", 0),
    CheckBox(u"고속우선", 12 + 14, 126 + 77, u"Configure"),
    CheckBox(u"추천경로", 12 + 105, 126 + 77, u"Configure"),
    CheckBox(u"일반추천(1)", 12 + 14, 126 + 102, u"Configure"),
    CheckBox(u"일반단거리(2)", 12 + 105, 126 + 102, u"Configure"),
    CheckButton(u"탐색시작", 12 + 13, 126 + 139, 89, 22, u"RouteResult", nullptr, kOwnImages | kPressImage),
    CheckButton(u"취소", 12 + 114, 126 + 139, 89, 22, u"RouteResult", nullptr, kOwnImages | kPressImage),
};
constexpr std::uint32_t kSharedImages = kVisible | kFeedback | kUseCheckGroup | kShowText;
// The label keeps its fixed text, colour and alignment. Each check button sets the check group
// "버튼1" through its subGroup before it is made, and the image group "AddressSearch".
constexpr ScreenRow kExtraRoute[] = {
    ScreenRow{.kind = RowKind::ShapeRoot,
              .x = 2,
              .y = 255,
              .w = 236,
              .h = 62,
              .flags = kFrameLayout,
              .group = u"RouteResult",
              .layout = kBarLayout},
    // As on "다중경로탐색": the controls stand at their places within the root panel (2, 255).
    ScreenRow{.kind = RowKind::Label,
              .name = u"가",
              .x = 2 + 32,
              .y = 255 + 7,
              .w = 0,
              .h = 14,
              .group = u"RouteResult",
              .color = 0x0D9831,
              .style = 0,
              .align = 111,
              .text = u"추가경로를 탐색하시겠습니까?"},
    CheckButton(u"예", 2 + 24, 255 + 28, 96, 27, u"AddressSearch", u"버튼1", kSharedImages),
    CheckButton(u"아니요", 2 + 126, 255 + 28, 96, 27, u"AddressSearch", u"버튼1", kSharedImages),
};
// The Bg frame covers the whole 50 x 161 root. The three check buttons take kOwnImages only, so
// none uses the check group or shows text.
constexpr ScreenRow kSimulDrive[] = {
    ScreenRow{.kind = RowKind::ShapeRoot,
              .x = 2,
              .y = 157,
              .w = 50,
              .h = 161,
              .flags = kFrameLayout,
              .group = u"NULL",
              .layout = kBarLayout},
    Frame(u"Bg", 0, 0, 50, 161, u"SimulRoute", kEnabled | kTransparent),
    CheckButton(u"종료", 0, 132, 25, 29, u"SimulRoute", nullptr, kOwnImages),
    CheckButton(u"목적지", 35, 6, 7, 7, u"SimulRoute", nullptr, kOwnImages),
    CheckButton(u"출발지", 35, 149, 7, 7, u"SimulRoute", nullptr, kOwnImages),
};
// Without kFrameLayout, ShapeRoot leaves the root's frame layout as it is. Without kTransparent,
// the root is set opaque.
constexpr ScreenRow kVolume[] = {
    ScreenRow{.kind = RowKind::ShapeRoot, .x = 0, .y = 0, .w = 98, .h = 260, .group = u"NULL"},
    Frame(u"배경", 0, 0, 98, 260, u"Volume", kEnabled | kTransparent),
};

// The two tab sets BuildPointTabs picks from: two tabs for beginner, four for advanced.
constexpr const char16_t* kBeginnerPointTabs[] = {u"텝_목적지", u"텝_출발지"};
constexpr const char16_t* kAdvancedPointTabs[] = {u"텝_목적지", u"텝_경유지", u"텝_출발지", u"텝_이동"};

} // namespace

// The span views the static table, so it stays valid for the program's life.
std::span<const ScreenCatalogueRow> ScreenCatalogue() {
    return kCatalogue;
}

// Partial-name rows get a sample name that meets their own rule. "나만의메뉴" becomes "나만의메뉴0". "콤보"
// becomes "안내레벨콤보". "Button설정" becomes "Button설정0", which is 6 + 2 + 1 = 9 characters, the length
// the nine-rule needs. Aliases are not listed.
std::vector<CString> CatalogueScreenNames() {
    std::vector<CString> names;
    for (const ScreenCatalogueRow& row : kCatalogue) {
        switch (row.rule) {
        case NameRule::Contains:
            names.push_back(CString(row.text) + u"0");
            break;
        case NameRule::Equals:
            names.push_back(row.text);
            break;
        case NameRule::EndsWith:
            names.push_back(CString(u"안내레벨") + row.text);
            break;
        case NameRule::NinePrefixed:
            names.push_back(CString(row.text) + u"0");
            break;
        }
    }
    return names;
}

// Contains: Find returns a negative index when the text is absent. NinePrefixed needs both the
// exact length 9 and the prefix. For "Button설정", "Button설정0" passes and "Button설정10" (10
// characters) fails. A value outside the four rules falls through to false.
bool NameMeetsRule(const CString& name, NameRule rule, const char16_t* text) {
    const CString wanted(text);
    switch (rule) {
    case NameRule::Contains:
        return name.Find(text) >= 0;
    case NameRule::Equals:
        return name == wanted;
    case NameRule::EndsWith:
        return name.Right(wanted.GetLength()) == wanted;
    case NameRule::NinePrefixed:
        return name.GetLength() == 9 && name.Left(wanted.GetLength()) == wanted;
    }
    return false;
}

// The alias counts only on Equals rows and only as a whole-name match. The pointer returned points
// into the static table; no match gives null.
const ScreenCatalogueRow* FindScreenRow(const CString& screenName) {
    for (const ScreenCatalogueRow& row : kCatalogue)
        if (NameMeetsRule(screenName, row.rule, row.text) ||
            (row.alias && row.rule == NameRule::Equals && screenName == CString(row.alias)))
            return &row;
    return nullptr;
}

// Order matters. The head shapes the root first. The list named screenName + "그룹" (133 x 227 at
// 18, 17) is made in the "Configure" image group, listens to the root and is added. The tail then
// adds the buttons after it. Each RunScreenTable call starts a fresh run, so the tail begins again
// with the root as container.
void BuildComboPopupScreen(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    if (!builder || !root) return;
    RunScreenTable(builder, root, screenName, {kPopupHead});
    builder->SetImageGroup(u"Configure");
    NaviScrollList* list = builder->CreateScrollList(screenName + u"그룹", 18, 17, 133, 227);
    list->SetListener(root);
    root->AddChild(list);
    RunScreenTable(builder, root, screenName, {kPopupTail});
}

// The four panels run their tables as they stand: listeners go to the container, which is the root
// here, and the beginner twin is used.
void BuildMultiRoutePanel(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kMultiRoute});
}
void BuildExtraRouteBar(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kExtraRoute});
}
void BuildSimulDriveBar(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kSimulDrive});
}
void BuildVolumeWindow(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kVolume});
}

// Builds a one-row Tabs table. For a Tabs row, subGroup becomes the tab group instead of the check
// group. No image group is given, so the one in force is used. The row borrows tabName's buffer,
// which lives until the call returns. The table is run with an empty screen name because the row
// carries its own name.
void BuildPointTabs(NaviRcBuilder* builder, NaviPanel* panel, const CString& tabName, bool advanced, int x,
                    int y) {
    if (!builder || !panel) return;
    ScreenRow row{.kind = RowKind::Tabs,
                  .name = tabName.GetString(),
                  .x = x,
                  .y = y,
                  .w = 232,
                  .h = 29,
                  .flags = kVisible,
                  .subGroup = u"NameSearch",
                  .items = kBeginnerPointTabs};
    // The advanced set widens the strip from 232 x 29 to 240 x 30 and uses the four-tab list in
    // the "NameSearchAdv" tab group.
    if (advanced) {
        row.w = 240;
        row.h = 30;
        row.subGroup = u"NameSearchAdv";
        row.items = kAdvancedPointTabs;
    }
    const ScreenRow table[] = {row};
    RunScreenTable(builder, panel, CString(), {table});
}
