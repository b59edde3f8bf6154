// The settings pages: a titled window, the page's title frame, the item list of tab panels (one
// per tab, each filled by its rows) and the tab strip at the foot; and the save-location page.
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviTabCtrl.h"
#include "skinui/main/NaviMenus.h"
#include "skinui/screens/NaviScreenCatalogue.h"
#include "skinui/screens/NaviScreenTable.h"

#include <algorithm>
#include <initializer_list>

using namespace rows;

namespace {

// The group name that most controls on these pages pass, including every RadioGroup, Combo and
// CheckBox with a real group.
constexpr const char16_t* kCfg = u"Configure";
constexpr const char16_t* kNull = u"NULL";

// Only the name is set. Position and size stay at the ScreenRow defaults, unlike the search
// screens' ItemList, which takes a box.
constexpr ScreenRow ItemList(const char16_t* name) {
    return ScreenRow{.kind = RowKind::ItemList, .name = name};
}
// The sub span refers to a namespace-scope constexpr table, so it stays valid for the whole
// program.
constexpr ScreenRow TabPanel(const char16_t* name, std::span<const ScreenRow> sub) {
    return ScreenRow{.kind = RowKind::TabPanel, .name = name, .sub = sub};
}
// Every settings page sets its tab strip at 4, 284, 232 by 36, the same box MakeWindowTabs uses.
// names[i] pairs with texts[i], so callers pass arrays of equal length in the same order as their
// TabPanel rows.
constexpr ScreenRow SettingsTabs(std::span<const char16_t* const> names,
                                 std::span<const char16_t* const> texts) {
    return ScreenRow{.kind = RowKind::Tabs,
                     .name = u"환경설정탭",
                     .x = 4,
                     .y = 284,
                     .w = 232,
                     .h = 36,
                     .flags = kVisible,
                     .subGroup = u"Window",
                     .items = names,
                     .texts = texts};
}
// The page's title frame, at 0, 0 in its image's size.
constexpr ScreenRow Title(const char16_t* name) {
    return Frame(name, 0, 0, 0, 0, nullptr);
}

// ---- Display ----
constexpr const char16_t* kLevels[] = {u"변경없음", u"4레벨", u"5레벨", u"6레벨",
                                       u"7레벨",    u"8레벨", u"9레벨"};
// Nine start hours, 16시 to 24시, and below them nine end hours, 04시 to 12시. Each list becomes the
// items of one combo on the colour tab.
constexpr const char16_t* kNightStart[] = {u"16시", u"17시", u"18시", u"19시", u"20시",
                                           u"21시", u"22시", u"23시", u"24시"};
constexpr const char16_t* kNightEnd[] = {u"04시", u"05시", u"06시", u"07시", u"08시",
                                         u"09시", u"10시", u"11시", u"12시"};

// Three background frames, at y 59, 133 and 208, each sit 22 pixels under their heading at 37, 111
// and 185. Each RadioGroup row comes directly before its own radios.
constexpr ScreenRow kDisplayGeneral[] = {
    Frame(u"Background", 25, 59, 196, 33, kCfg),
    Frame(u"Background", 25, 133, 196, 33, kCfg),
    Frame(u"Background", 25, 208, 196, 33, kCfg),
    Heading(u"지도모드", 8, 37, u"Configure\\Display"),
    Heading(u"궤적표시", 8, 111, u"Configure\\Display"),
    Heading(u"모드설정", 8, 185, u"Configure\\Display"),
    RadioGroup(u"지도모드그룹", kCfg),
    Radio(u"고정", 34, 65),
    Radio(u"회전", 95, 65),
    Radio(u"3차원", 155, 65),
    RadioGroup(u"궤적표시그룹", kCfg),
    Radio(u"설정", 34, 139),
    Radio(u"해제", 95, 139),
    RadioGroup(u"모드설정그룹", kCfg),
    Radio(u"주행", 34, 214),
    Radio(u"보행", 95, 214),
    Apply(u"Apply", 71, 256),
    Button(u"궤적삭제", 153, 137, 62, 25, u"Configure\\Display"),
};
// Seven radios spaced 25 pixels apart, from y 65 to 215, inside a single 183-pixel-high background
// frame.
constexpr ScreenRow kDisplayPoi[] = {
    Heading(u"지도에 표시", 8, 37, kNull),
    Frame(u"Background", 25, 59, 196, 183, kNull),
    RadioGroup(u"지도에표시그룹", kCfg),
    Radio(u"금융기관", 34, 65),
    Radio(u"음식점", 34, 90),
    Radio(u"숙박시설", 34, 115),
    Radio(u"관광지/레져시설", 34, 140),
    Radio(u"의료시설", 34, 165),
    Radio(u"문화예술/쇼핑시설", 34, 190),
    Radio(u"교통/자동차시설", 34, 215),
    CheckBox(u"표시 안함", 35, 260, kCfg),
    Apply(u"Apply", 122, 256),
};
// All five level combos share kLevels, so each offers the same seven entries, from 변경없음 to 9레벨.
constexpr ScreenRow kDisplayLevel[] = {
    Frame(u"Background", 25, 59, 196, 62, kNull),
    Frame(u"Background", 25, 157, 196, 91, kNull),
    Heading(u"기본 레벨 변경", 8, 37, kNull),
    Heading(u"주행속도에 따른 레벨 변경", 8, 135, kNull),
    Caption(u"주행 시작시", 34, 68, kNull),
    Caption(u"교차로 안내시", 34, 97, kNull),
    Caption(u"60Km/h 이하", 34, 165, kNull),
    Caption(u"60~100Km/h", 34, 194, kNull),
    Caption(u"100Km/h 이상", 34, 223, kNull),
    Combo(u"안내레벨콤보", 129, 63, 87, 23, kCfg, kLevels),
    Combo(u"교차로레벨콤보", 129, 92, 87, 23, kCfg, kLevels),
    Combo(u"저속레벨콤보", 129, 161, 87, 23, kCfg, kLevels),
    Combo(u"중속레벨콤보", 129, 190, 87, 23, kCfg, kLevels),
    Combo(u"고속레벨콤보", 129, 219, 87, 23, kCfg, kLevels),
    Apply(u"Apply", 71, 256),
};
// The two colour combos are given an empty item span {}, while the night start and end combos take
// the hour lists.
constexpr ScreenRow kDisplayColour[] = {
    Frame(u"Background", 25, 59, 195, 65, kNull),
    Frame(u"Background", 25, 154, 195, 95, kNull),
    Heading(u"지도색상", 8, 37, kNull),
    Heading(u"야간색상변경", 8, 132, kNull),
    Caption(u"기본색상", 37, 69, kNull),
    Caption(u"야간색상", 37, 99, kNull),
    Combo(u"기본지도색상콤보", 98, 65, 111, 23, kCfg, {}),
    Combo(u"야간지도색상콤보", 98, 95, 111, 23, kCfg, {}),
    Combo(u"야간시작시간", 35, 215, 70, 23, kCfg, kNightStart),
    Combo(u"야간종료시간", 135, 215, 70, 23, kCfg, kNightEnd),
    Caption(u"~", 119, 219, kCfg),
    CheckBox(u"야간시간에 색상 변경", 36, 163, kCfg),
    CheckBox(u"사용자 정의 시간 사용", 36, 188, kCfg),
    Apply(u"Apply", 71, 256),
};
// The tab names and texts are parallel: index 0 is 일반 and index 3 is 색상, matching the TabPanel
// order in kDisplayPage.
constexpr const char16_t* kDisplayTabs[] = {u"tab_일반", u"tab_i보기", u"tab_레벨", u"tab_색상"};
constexpr const char16_t* kDisplayTexts[] = {u"일반", u"i보기", u"레벨", u"색상"};
// Every settings page follows this shape: Titled, a Group, the title frame, the shared item list
// name, one TabPanel per tab, and the tab strip last.
constexpr ScreenRow kDisplayPage[] = {
    Titled(),
    Group(u"Configure\\Display"),
    Title(u"디스플레이"),
    ItemList(u"환경설정패널들"),
    TabPanel(u"일반", kDisplayGeneral),
    TabPanel(u"i보기", kDisplayPoi),
    TabPanel(u"레벨", kDisplayLevel),
    TabPanel(u"색상", kDisplayColour),
    SettingsTabs(kDisplayTabs, kDisplayTexts),
};

// ---- Route ----
constexpr const char16_t* kIntervals[] = {u"안함", u"5분", u"10분", u"15분", u"30분", u"45분", u"60분"};
// Four radios 25 pixels apart fill a 108-pixel-high background frame. The Apply button here sits
// at y 253 rather than 256.
constexpr ScreenRow kRouteOption[] = {
    Heading(u"우선탐색", 8, 38, kNull), Frame(u"Background", 25, 59, 196, 108, kNull),
    RadioGroup(u"우선탐색그룹", kCfg),  Radio(u"고속도로우선", 34, 65),
    Radio(u"추천도로우선", 34, 90),     Radio(u"일반추천(1)", 34, 115),
    Radio(u"일반단거리(2)", 34, 140),   Apply(u"Apply", 71, 253),
};
// Two radio groups come in turn: the on/off pair at y 65, then the 자동/수동 pair at y 147. The
// interval combo's caption sits at y 192.
constexpr ScreenRow kRouteTraffic[] = {
    Heading(u"탐색시 교통정보 반영", 8, 38, kNull),
    Frame(u"Background", 25, 59, 196, 33, kNull),
    Frame(u"Background", 25, 133, 196, 93, kNull),
    RadioGroup(u"교통정보반영그룹", kCfg),
    Radio(u"설정", 34, 65),
    Radio(u"해제", 135, 65),
    Heading(u"교통정보 고려 재탐색", 8, 112, kCfg),
    Caption(u"재탐색 간격", 35, 192, kCfg),
    RadioGroup(u"교통정보재탐색버튼그룹", kCfg),
    Radio(u"자동", 34, 147),
    Radio(u"수동", 135, 147),
    // No size: the combo takes its widest item's width when first drawn.
    Combo(u"재탐색표시간격", 135, 187, 0, 0, kCfg, kIntervals),
    Apply(u"Apply", 71, 253),
};
// A single 자동/수동 radio pair inside one 33-pixel-high background frame.
constexpr ScreenRow kRouteReSearch[] = {
    Heading(u"경로 이탈 후 재탐색", 8, 38, kNull),
    Frame(u"Background", 25, 59, 196, 33, kNull),
    RadioGroup(u"경로이탈후재탐색그룹", kCfg),
    Radio(u"자동", 34, 65),
    Radio(u"수동", 135, 65),
    Apply(u"Apply", 71, 253),
};
// Three tab names and, below, three texts, in the same order as the route page's TabPanel rows.
constexpr const char16_t* kRouteTabs[] = {u"tab_탐색옵션", u"tab_교통정보", u"tab_재탐색"};
constexpr const char16_t* kRouteTexts[] = {u"탐색옵션", u"교통정보", u"재탐색"};
constexpr ScreenRow kRoutePage[] = {
    Titled(),
    Group(u"Configure\\Route"),
    Title(u"경로탐색"),
    ItemList(u"환경설정패널들"),
    TabPanel(u"탐색옵션", kRouteOption),
    TabPanel(u"교통정보", kRouteTraffic),
    TabPanel(u"재탐색", kRouteReSearch),
    SettingsTabs(kRouteTabs, kRouteTexts),
};

// ---- Safe-driving guidance ----
constexpr const char16_t* kMinSpeeds[] = {u"항상안내",    u"30 km 이하",  u"40 km 이하",  u"50 km 이하",
                                          u"60 km 이하",  u"70 km 이하",  u"80 km 이하",  u"90 km 이하",
                                          u"100 km 이하", u"110 km 이하", u"120 km 이하", u"130 km 이하",
                                          u"140 km 이하"};
// The group path shared by the guidance page's Group row, its warning radio group and the
// plus/minus buttons.
constexpr const char16_t* kGuide = u"Configure\\Guide";
// An 11-point font, used for the two note captions on the voice tab.
constexpr int kNoteFont = 11;
// A 114 by 25 member row at x 32, with press feedback and a press image. Only the name and y vary.
constexpr ScreenRow Member(const char16_t* name, int y) {
    return ScreenRow{.kind = RowKind::Member,
                     .name = name,
                     .x = 32,
                     .y = y,
                     .w = 114,
                     .h = 25,
                     .flags = kVisible | kFeedback | kPressImage};
}
// A 34 by 16 label at x 110, with style 4 and align 115. Each sits 4 pixels below its Member row;
// for example, member y 66 gives label y 70.
constexpr ScreenRow SpeedLabel(const char16_t* name, int y) {
    return Label(name, 110, y, 34, 16, 0x000000, 4, 115);
}
// There are two Apply rows, named Reset and Apply, placed side by side at x 19 and x 124.
constexpr ScreenRow kGuideVoice[] = {
    Frame(u"Background", 25, 59, 196, 83, kNull),
    Frame(u"Background", 25, 178, 196, 63, kNull),
    // Two lines of one note, 13 pixels apart: a font whose lines are no taller than that.
    Caption(u"설정된 속도 이하로 주행하시면", 37, 181, kNull, kNoteFont),
    Caption(u"음성 안내를 하지 않습니다", 37, 194, kNull, kNoteFont),
    Heading(u"음성안내 설정", 8, 37, kNull),
    Heading(u"음성안내 최저속도", 8, 156, kNull),
    CheckBox(u"상시안전운행구간", 35, 66, kCfg),
    CheckBox(u"주의안전운행구간", 35, 91, kCfg),
    CheckBox(u"사용자등록안전운행구간", 35, 116, kCfg),
    Combo(u"최저속도안내", 36, 212, 174, 23, kCfg, kMinSpeeds),
    Apply(u"Reset", 19, 256),
    Apply(u"Apply", 124, 256),
};
// The five Member rows, 28 pixels apart from y 66 to 178, follow the RadioGroup row for kGuide.
// Each has a SpeedLabel beside it. The plus and minus buttons cover the upper and lower halves of
// the column at x 153.
constexpr ScreenRow kGuideWarning[] = {
    Heading(u"제한속도초과시 경고음", 8, 37, kNull),
    Frame(u"Background", 25, 59, 196, 185, kNull),
    Label(u"속도", 174, 127, 0, 14, 0x000000, 4, 111, kNull),
    RadioGroup(u"경고음안내그룹", kGuide),
    Member(u"고속도로", 66),
    Member(u"도시고속도로", 94),
    Member(u"국도", 122),
    Member(u"지방도로", 150),
    Member(u"일반도로", 178),
    SpeedLabel(u"고속도로속도", 70),
    SpeedLabel(u"도시고속도로속도", 98),
    SpeedLabel(u"국도속도", 126),
    SpeedLabel(u"지방도로속도", 154),
    SpeedLabel(u"일반도로속도", 182),
    Button(u"플러스", 153, 66, 62, 52, kGuide, kVisible | kFeedback | kTransparent),
    Button(u"마이너스", 153, 151, 62, 52, kGuide, kVisible | kFeedback | kTransparent),
    CheckBox(u"안내 없음", 32, 219, kCfg),
    Apply(u"Reset", 19, 256),
    Apply(u"Apply", 124, 256),
};
// The guidance page has two tabs. The names and texts match the TabPanel order below.
constexpr const char16_t* kGuideTabs[] = {u"tab_안내음", u"tab_경고음"};
constexpr const char16_t* kGuideTexts[] = {u"안내음", u"경고음"};
constexpr ScreenRow kGuidePage[] = {
    Titled(),
    Group(kGuide),
    Title(u"안전운행안내"),
    ItemList(u"환경설정패널들"),
    TabPanel(u"안내음", kGuideVoice),
    TabPanel(u"경고음", kGuideWarning),
    SettingsTabs(kGuideTabs, kGuideTexts),
};

// ---- System ----
constexpr const char16_t* kPorts[] = {u"COM1:", u"COM2:", u"COM3:", u"COM4:", u"COM5:",
                                      u"COM6:", u"COM7:", u"COM8:", u"COM9:"};
// The baud rates and carrier codes are offered as combo items exactly as written.
constexpr const char16_t* kBauds[] = {u"2400", u"4800", u"9600", u"19200", u"38400", u"57600"};
constexpr const char16_t* kCarriers[] = {u"011", u"016", u"017", u"018", u"019"};
// The Port and Baud frames are transparent labels at the left of the combos they share a line
// with: 152/158 and 178/184. The auto-find button passes the group SkyView.
constexpr ScreenRow kSystemGps[] = {
    Heading(u"수신좌표계", 8, 37, kNull),
    Heading(u"수신기 수동 설정", 8, 127, kNull),
    Frame(u"Background", 25, 59, 196, 29, kNull),
    Frame(u"Background", 25, 149, 196, 56, kNull),
    Button(u"수신기자동찾기", 34, 90, 176, 27, u"SkyView"),
    Frame(u"Port", 34, 158, 37, 10, u"Configure\\System", kEnabled | kTransparent),
    Frame(u"Baud", 34, 184, 76, 10, u"Configure\\System", kEnabled | kTransparent),
    RadioGroup(u"수신좌표계그룹", kCfg),
    Radio(u"WGS84", 34, 63),
    Radio(u"BESSEL", 135, 63),
    Combo(u"Port설정", 118, 152, 96, 23, kCfg, kPorts),
    Combo(u"BaudRate설정", 118, 178, 96, 23, kCfg, kBauds),
    CheckBox(u"별도 GPS 수신기 사용", 34, 209, kCfg),
    CheckBox(u"ZARN 수신기 사용", 34, 231, kCfg),
    Apply(u"Apply", 71, 256),
};
// Two captions 19 pixels apart state the prompt. The carrier combo sits beside the 통신사 선택 label.
constexpr ScreenRow kSystemCarrier[] = {
    Heading(u"통신 환경 설정", 8, 37, kNull),
    Frame(u"Background", 25, 59, 196, 101, kNull),
    Caption(u"고객님께서 사용중이신 휴대폰의", 34, 70, kNull),
    Caption(u"서비스 회사를 선택해 주십시오", 34, 89, kNull),
    Label(u"통신사 선택", 46, 129, 0, 14, 0x000000, 4, 111, kNull),
    Combo(u"통신사설정", 122, 125, 76, 23, kCfg, kCarriers),
    Apply(u"Apply", 71, 256),
};
// The ButtonRows row carries nothing but its kind.
constexpr ScreenRow kSystemButtons[] = {
    Heading(u"PDA 버튼 설정", 8, 37, kNull),
    CheckBox(u"사용", 31, 205, kCfg),
    Frame(u"Background", 25, 59, 196, 137, kCfg),
    ScreenRow{.kind = RowKind::ButtonRows},
    Apply(u"Apply", 71, 256, kCfg),
};
// The group path passed by every MyMenu combo.
constexpr const char16_t* kMyMenuCombo = u"Configure\\MyMenuCombo";
// Two columns 96 apart and rows 29 apart. For example, i 5 gives x 30 + 96 × 1 = 126 and y 131 +
// 29 × 2 = 189. The eight entries fill four rows, and every combo offers kMyMenuEntryCount items
// from MyMenuEntryTable.
constexpr ScreenRow MyMenu(const char16_t* name, int i) {
    return Combo(name, 30 + 96 * (i % 2), 131 + 29 * (i / 2), 88, 25, kMyMenuCombo,
                 std::span<const char16_t* const>(MyMenuEntryTable, kMyMenuEntryCount));
}
// The AttachGroup row, with group kCfg, closes the table after Apply and the eight MyMenu combos.
constexpr ScreenRow kSystemMenu[] = {
    Heading(u"초기메뉴설정", 8, 37, kNull),
    Frame(u"Background", 25, 59, 196, 33, kNull),
    Frame(u"Background", 25, 126, 196, 122, kNull),
    // Made before its buttons, added after "Apply".
    RadioGroup(u"초기메뉴설정그룹", kCfg, kHeldBack),
    Radio(u"기본", 34, 65),
    Radio(u"고급", 93, 65),
    Radio(u"나만의", 151, 65),
    Heading(u"나만의메뉴 편집", 8, 104, kCfg),
    MyMenu(u"나만의메뉴0", 0),
    MyMenu(u"나만의메뉴1", 1),
    MyMenu(u"나만의메뉴2", 2),
    MyMenu(u"나만의메뉴3", 3),
    MyMenu(u"나만의메뉴4", 4),
    MyMenu(u"나만의메뉴5", 5),
    MyMenu(u"나만의메뉴6", 6),
    MyMenu(u"나만의메뉴7", 7),
    Apply(u"Apply", 71, 256),
    ScreenRow{.kind = RowKind::AttachGroup, .group = kCfg},
};
// Four tab names and four texts, in the same order as the system page's TabPanel rows.
constexpr const char16_t* kSystemTabs[] = {u"tab_GPS", u"tab_통신", u"tab_버튼", u"tab_메뉴"};
constexpr const char16_t* kSystemTexts[] = {u"GPS", u"통신", u"버튼", u"메뉴"};
constexpr ScreenRow kSystemPage[] = {
    Titled(),
    Group(u"Configure\\System"),
    Title(u"시스템"),
    ItemList(u"환경설정패널들"),
    TabPanel(u"GPS패널", kSystemGps),
    TabPanel(u"통신패널", kSystemCarrier),
    TabPanel(u"PDA버튼패널", kSystemButtons),
    TabPanel(u"초기메뉴패널", kSystemMenu),
    SettingsTabs(kSystemTabs, kSystemTexts),
};

// ---- Sound ----
constexpr ScreenRow kSoundGuidance[] = {
    Heading(u"음성안내", 8, 39, kNull),
    Frame(u"Background", 25, 59, 196, 33, kNull),
    RadioGroup(u"음성안내ONOFF그룹", kCfg),
    Radio(u"설정", 34, 65),
    Radio(u"해제", 135, 65),
    Apply(u"Apply", 71, 253),
};
constexpr ScreenRow kSoundButtons[] = {
    Heading(u"버튼 효과음", 8, 39, kNull),
    Frame(u"Background", 25, 59, 196, 33, kNull),
    RadioGroup(u"버튼효과음ONOFF그룹", kCfg),
    Radio(u"설정", 34, 65),
    Radio(u"해제", 135, 65),
    Apply(u"Apply", 71, 253),
};
// There is no SettingsTabs row. The SoundTabs row stands in its place.
constexpr ScreenRow kSoundPage[] = {
    Titled(),
    Group(u"Configure\\Sound"),
    Title(u"사운드"),
    ItemList(u"환경설정패널들"),
    TabPanel(u"안내패널", kSoundGuidance),
    TabPanel(u"통신패널", kSoundButtons),
    ScreenRow{.kind = RowKind::SoundTabs},
};

// ---- Save location (opened by the user-information menu in the common dialog) ----
constexpr ScreenRow kSaveLocationPage[] = {
    Titled(),
    Group(kCfg),
    Title(u"정보저장위치"),
    Heading(u"정보저장위치", 8, 37, kCfg),
    Frame(u"Background", 25, 59, 196, 58, kCfg),
    RadioGroup(u"정보저장위치", kCfg),
    Radio(u"PDA", 34, 65),
    Radio(u"저장장치", 34, 90),
    Apply(u"Apply", 71, 256),
};

// Allocates the control with new and returns the pointer, leaving its ownership to the caller. The
// builder's tab group is set to Window before LoadImages, and this function does not reset it. The
// box and flags match SettingsTabs, with press feedback and transparency turned off.
NaviTabCtrl* MakeWindowTabs(NaviRcBuilder* builder, const char16_t* name, const CString (&names)[2],
                            const CString (&texts)[2]) {
    auto* tabs = new NaviTabCtrl();
    tabs->AssignName(name);
    tabs->SetTabs(names, 2);
    tabs->SetTabTexts(texts, 2);
    tabs->SetSize(232, 36);
    tabs->SetPos(4, 284);
    tabs->SetVisible(true);
    tabs->SetPressFeedback(false);
    tabs->SetTransparent(false);
    builder->SetTabGroup(u"Window");
    tabs->LoadImages(builder);
    return tabs;
}

} // namespace

// Passes a single-table initializer. No ListenTo value or advanced flag is given, unlike the
// search screens' Run.
void BuildDisplaySettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kDisplayPage});
}
void BuildRouteSettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kRoutePage});
}
void BuildGuidanceSettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kGuidePage});
}
void BuildSystemSettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kSystemPage});
}
void BuildSoundSettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kSoundPage});
}
void BuildSaveLocationSettings(NaviRcBuilder* builder, NaviPanel* root, const CString& screenName) {
    RunScreenTable(builder, root, screenName, {kSaveLocationPage});
}

// Two tabs, 안내 and 효과음.
NaviTabCtrl* BuildSoundTabs(NaviRcBuilder* builder) {
    return MakeWindowTabs(builder, u"환경설정탭", {u"tab_안내", u"tab_효과음"}, {u"안내", u"효과음"});
}

// Builds under the name 저장정보관리텝 rather than the settings strip's name.
NaviTabCtrl* BuildSavedDataTabs(NaviRcBuilder* builder) {
    return MakeWindowTabs(builder, u"저장정보관리텝", {u"tab_경로관리", u"tab_저장위치"},
                          {u"경로관리", u"저장위치"});
}

// Scans kIcons in order and returns the name at index button from the first entry whose types hold
// deviceType. For example, type 4 with button 2 returns Calendar. A type not listed, such as 10,
// returns an empty string for every button, and so do the empty entries, such as type 5 button 3.
const char16_t* HardwareButtonIcon(int deviceType, int button) {
    struct Icons {
        std::initializer_list<int> types;
        const char16_t* names[4];
    };
    static const Icons kIcons[] = {
        {{0, 1, 8, 14, 20}, {u"Calendar", u"Contacts", u"email", u"QStart"}},
        {{2}, {u"Calendar", u"Contacts", u"q", u"QStart"}},
        {{3, 4}, {u"Home", u"Contacts", u"Calendar", u"Tasks"}},
        {{5}, {u"Calendar", u"Contacts", u"Launch", u""}},
        {{6}, {u"Ie", u"Phone", u"Calendar", u"Contacts"}},
        {{7}, {u"Phone_poz", u"Contacts", u"nate", u"note"}},
        {{9}, {u"Home", u"Tasks", u"Contacts", u"Calendar"}},
        {{11, 19}, {u"note", u"Contacts", u"Calendar", u"Tasks"}},
        {{12}, {u"Clock", u"Home_Mobione", u"Tasks_Mobione", u"Phone_Mobione"}},
        {{13}, {u"Home", u"Phone", u"Calendar", u"Tasks"}},
        {{15}, {u"KorEng", u"Star", u"", u""}},
        {{16}, {u"Calendar", u"Contacts", u"Home", u"Tasks"}},
        {{17}, {u"Calendar", u"Contacts", u"email", u"Home"}},
        {{18}, {u"Calendar", u"Contacts", u"Tasks", u"Ie"}},
        {{21}, {u"Calendar", u"Tasks", u"Home", u"Contacts"}},
        {{22}, {u"lgsc8Calendar", u"MediaPlayer", u"GPS", u"lgCamera"}},
        {{23}, {u"poz_home", u"poz_camera", u"poz_magicn", u"poz_nespot"}},
    };
    // Rejects out-of-range indices before indexing the four-slot names array, so button 4 returns
    // an empty string.
    if (button < 0 || button >= 4) return u"";
    for (const Icons& icons : kIcons)
        for (int type : icons.types)
            if (type == deviceType) return icons.names[button];
    return u"";
}

// Eighteen choices. Each hardware-button combo lists them in this order.
constexpr const char16_t* kButtonFunctions[] = {
    u"사용 안 함",    u"현위치 이동", u"안전운행 등록", u"맵매칭 보정", u"집으로",    u"자주가는 곳",
    u"명칭 검색",     u"주소 검색",   u"등록지점 보기", u"경로 재설정", u"GPS 정보",  u"경유지 리스트",
    u"화면모드 전환", u"화면 확대",   u"화면 축소",     u"음성 안내",   u"ZARN 정보", u"볼륨 ON/OFF"};

// A null builder or tab does nothing. Type 10 with five buttons yields three rows labelled A, B
// and C. Type 5 with four buttons skips button 3, whose icon is empty, and builds rows at y 71,
// 103 and 135.
void BuildHardwareButtonRows(NaviRcBuilder* builder, NaviPanel* tab) {
    if (!builder || !tab) return;
    const int type = builder->GetDeviceType();
    // The icon table names four buttons; device type 10 letters three. Further buttons get no row.
    const int rowsMax = type == 10 ? 3 : 4;
    // The count is capped at rowsMax. A count of zero or less makes the loop run no times. With
    // type 10, the cap of 3 keeps i within kLetters' three entries.
    const int count = std::min(builder->GetButtonCount(), rowsMax);
    static constexpr const char16_t* kLetters[3] = {u"A", u"B", u"C"};
    for (int i = 0; i < count; ++i) {
        const char16_t* icon = HardwareButtonIcon(type, i);
        // Only types other than 10 skip a button whose icon name is empty. Type 10 draws a letter,
        // so it never needs an icon.
        if (type != 10 && !*icon) continue;
        // y comes from i, not from the number of rows built, so a skipped button leaves its
        // 32-pixel slot empty. The combo sits 3 pixels higher, at 68 + 32 × i.
        const int y = 71 + 32 * i;
        CString name;
        // Names the combos Button설정0, Button설정1 and so on, by button index.
        name.Format(u"Button설정%d", i);
        // The icon is drawn over the row's background with its key colour (its corners) left out,
        // as every skin image with a key colour is.
        const ScreenRow row[] = {
            type == 10 ? Caption(kLetters[i], 35, y, u"HWButtons")
                       : Frame(icon, 35, y, 16, 16, u"HWButtons", kEnabled | kTransparent),
            Caption(u"버튼", 55, y, u"HWButtons"),
            Combo(name.GetString(), 86, 68 + 32 * i, 126, 23, kCfg, kButtonFunctions),
        };
        // Each button runs its own three-row table on the tab, with an empty screen name. The
        // combo row points into name's buffer, which lives until the end of this iteration, after
        // RunScreenTable returns.
        RunScreenTable(builder, tab, CString(), {row});
    }
}
