// The settings pages' listeners on their real screens (built from the sample skin into the common
// dialog's panel, not shown): what each page shows from the stored settings, how the user's
// changes land in its copy, what reaches the store and the settings file, the common buttons and
// message boxes, and what the pages ask of the main view (a recording stand-in here).
#include "app/settings/DisplayPageListener.h"
#include "app/settings/RouteSearchPageListener.h"
#include "app/settings/SafeDrivePageListener.h"
#include "app/settings/SaveLocationPageListener.h"
#include "app/settings/SettingsPageView.h"
#include "app/settings/SoundPageListener.h"
#include "app/settings/SystemPageListener.h"
#include "commondlg/CNaviCommonDlg.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowHost.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckBox.h"
#include "skinui/controls/NaviComboBox.h"
#include "skinui/controls/NaviItemList.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviRadioGroup.h"
#include "tools/mkdevice/testing/HostedDialogRun.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The map data folder the store loads from; the colour scheme files the display page lists are
// made under its Color folder.
constexpr const char16_t* kDataFolder = u"\\Storage Card\\MapData";
// Where the settings file lands under the temporary root while user data stays on the card (the
// default); Stored and SettingsFile read it from here.
constexpr const char* kSettingsFile = "Storage Card/VelkoData/config.bin";

// Stands in for the main view: each call is appended to calls as text, so a test can compare the
// exact order of what a page asked for.
class RecordingView : public ISettingsPageView {
public:
    void ClearTrail() override { calls.push_back("ClearTrail"); }
    void SetPoiBarEntry(int entry) override { calls.push_back("SetPoiBarEntry " + std::to_string(entry)); }
    void SetPoiBarSelection(int selection) override {
        calls.push_back("SetPoiBarSelection " + std::to_string(selection));
    }
    // Returns switched, which a test may set; it stays 0 here, so the page takes the path where
    // nothing switched and then calls ApplyDayNightColors.
    int UpdateDayNightColors() override {
        calls.push_back("UpdateDayNightColors");
        return switched;
    }
    void ApplyDayNightColors() override { calls.push_back("ApplyDayNightColors"); }
    // With found false it returns false and leaves the outputs alone; with found true it fills
    // port 3, speed 5 and both flags, which the receiver-search test then expects in the controls.
    bool FindReceivers(int& port, int& speed, bool& unit, bool& separateGps) override {
        calls.push_back("FindReceivers");
        if (!found) return false;
        port = 3;
        speed = 5;
        unit = true;
        separateGps = true;
        return true;
    }
    void SetVoiceGuidance(bool on) override {
        calls.push_back(std::string("SetVoiceGuidance ") + (on ? "1" : "0"));
    }
    void SetClickSound(bool on) override {
        calls.push_back(std::string("SetClickSound ") + (on ? "1" : "0"));
    }
    void SetMessageBoxSound(bool on) override {
        calls.push_back(std::string("SetMessageBoxSound ") + (on ? "1" : "0"));
    }
    std::vector<std::string> calls;
    int switched = 0;
    bool found = false;
};

// One message box as the handler saw it; boxes keeps them in the order they came up, across the
// whole test.
struct Box {
    std::string text;
    int stateBefore; // the dialog's activation state when the box came up
};

class SettingsPagesTest : public ::testing::Test {
protected:
    // Each test starts from a fresh store loaded with the defaults: the old instance is destroyed
    // first, so values set by an earlier test do not carry over.
    void SetUp() override {
        GdiUseBuiltinFont(true);
        root.MakeFile("res/ResData.bin", SampleSkin());
        // Two 80-byte scheme files, 주간 and 야간, give the scheme combos something to list; one test
        // adds more and another removes the folder.
        root.MakeFile("Storage Card/MapData/Color/Color_주간.bin", std::string(80, '\0'));
        root.MakeFile("Storage Card/MapData/Color/Color_야간.bin", std::string(80, '\0'));
        builder.OpenSkin(u"\\res");
        CNaviConfig::DestroyInstance();
        config = CNaviConfig::GetInstance();
        config->Load(kDataFolder);
        dialog.SetRcBuilder(&builder);
        // Records each box's text and the dialog's activation state. Boxes other than MB_YESNO
        // answer IDOK; a yes/no box takes the next queued answer, or IDYES when the queue is
        // empty, so a test that queues nothing answers yes.
        WinSetMessageBoxHandler([this](HWND, const std::u16string& text, const std::u16string&, UINT type) {
            boxes.push_back(Box{Utf16ToUtf8(text), dialog.GetActivationState()});
            if (type != MB_YESNO) return IDOK;
            const int answer = answers.empty() ? IDYES : answers.front();
            if (!answers.empty()) answers.pop_front();
            return answer;
        });
    }
    // The handler captures this fixture, so it is cleared before the fixture goes away.
    void TearDown() override {
        WinSetMessageBoxHandler(nullptr);
        CNaviConfig::DestroyInstance();
        GdiUseBuiltinFont(false);
    }

    // Builds the page into the dialog's panel and tells the listener so.
    void Open(CSettingsPageListener& listener, const char16_t* page) {
        // The panel name and listener come before CreatePanel so the right page is built, and the
        // dialog is made active before the built notice, which is the same notice the dialog
        // itself would send once the panel exists.
        dialog.SetPanelName(page);
        dialog.SetNaviListener(&listener);
        dialog.CreatePanel(nullptr);
        dialog.SetActivationState(kActivationActive);
        NaviCommand built;
        built.target = kTargetDialog;
        built.control = page;
        built.id = kCmdDialogBuilt;
        listener.ProcessEvent(built);
    }
    // What a control reports when the user changes it.
    static void Tap(CSettingsPageListener& listener, const char16_t* control, int value = -1,
                    const CString& text = CString()) {
        // value defaults to -1 for plain buttons, which report no index; text carries an item's
        // text for combos and tabs that report one.
        NaviCommand cmd;
        cmd.target = control;
        cmd.id = kCmdTapped;
        cmd.param1 = value;
        cmd.text = text;
        listener.ProcessEvent(cmd);
    }

    // The first control of that kind and name (a heading may share its group's name).
    template <typename T = NaviControl> static T* Find(NaviControl* control, const CString& name) {
        // Searches depth first, through an item list's items or a panel's children, before it
        // looks at the control itself. A control with the right name but the wrong kind gives
        // nullptr from the cast, so the search goes on, and a label that shares a radio group's
        // name is passed over when a NaviRadioGroup is wanted.
        if (!control) return nullptr;
        if (auto* list = dynamic_cast<NaviItemList*>(control)) {
            for (int i = 0; i < list->GetCount(); ++i)
                if (T* found = Find<T>(list->GetItem(i), name)) return found;
        } else if (auto* panel = dynamic_cast<NaviPanel*>(control)) {
            for (NaviControl* child : panel->GetChildren())
                if (T* found = Find<T>(child, name)) return found;
        }
        return control->GetName() == name ? dynamic_cast<T*>(control) : nullptr;
    }
    // A missing control fails the test, but nullptr is still returned so the helpers below can
    // give their marker values instead of crashing.
    template <typename T> T* Control(const char16_t* name) {
        T* control = Find<T>(dialog.GetPanel(), name);
        EXPECT_NE(control, nullptr) << Utf16ToUtf8(name);
        return control;
    }
    // -100 is kept apart from -1, which a test reads as a group or combo with no selection.
    int Group(const char16_t* name) {
        auto* g = Control<NaviRadioGroup>(name);
        return g ? g->GetSelectedIndex() : -100;
    }
    int Combo(const char16_t* name) {
        auto* c = Control<NaviComboBox>(name);
        return c ? c->GetSelected() : -100;
    }
    int Check(const char16_t* name) {
        auto* c = Control<NaviCheckBox>(name);
        return c ? (c->IsChecked() ? 1 : 0) : -100;
    }
    std::string Items(const char16_t* name) {
        std::string items;
        if (auto* c = Control<NaviComboBox>(name))
            for (int i = 0; i < c->GetCount(); ++i)
                items += (i ? "|" : "") + Utf16ToUtf8(c->GetItem(i).Str());
        return items;
    }
    std::string Label(const char16_t* name) {
        auto* l = Control<NaviLabel>(name);
        return l ? Utf16ToUtf8(l->GetText().Str()) : "?";
    }
    std::string SettingsFile() {
        return root.Exists(kSettingsFile) ? root.Read(kSettingsFile) : std::string();
    }
    // Setting i as the settings file holds it.
    std::int32_t Stored(SettingId id) {
        const std::string bytes = SettingsFile();
        if (bytes.size() != CNaviConfig::kFileSize) return -12345;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 + 4 * SettingNumber(id);
        return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24));
    }
    // Texts alone, for tests that check the sequence of boxes without their states.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& b : boxes) texts.push_back(b.text);
        return texts;
    }

    TempRoot root;
    NaviRcBuilder builder;
    CNaviConfig* config = nullptr;
    CNaviCommonDlg dialog{nullptr};
    RecordingView view;
    std::vector<Box> boxes;
    // Consumed only by yes/no boxes, front first.
    std::deque<int> answers;
};

// The exact box texts the pages show, newline included.
const std::string kSaveQuestion = "설정사항을 저장하시겠습니까?";
const std::string kApplyQuestion = "변경사항을 적용하였습니다.\n환경설정을 계속하시겠습니까?";

// ---- display page ----

TEST_F(SettingsPagesTest, TheDisplayPageShowsTheDefaults) {
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Setting 1 = 0 selects "해제", the second button, so the trail group's index does not simply
    // equal the stored value.
    EXPECT_EQ(Group(u"지도모드그룹"), 2);
    EXPECT_EQ(Group(u"궤적표시그룹"), 1); // setting 1 = 0: "해제"
    EXPECT_EQ(Group(u"모드설정그룹"), 0);
    EXPECT_EQ(Group(u"지도에표시그룹"), 1);
    EXPECT_EQ(Check(u"표시 안함"), 0);
    EXPECT_EQ(Combo(u"안내레벨콤보"), 5); // level 8
    for (const char16_t* combo : {u"교차로레벨콤보", u"저속레벨콤보", u"중속레벨콤보", u"고속레벨콤보"})
        EXPECT_EQ(Combo(combo), 0) << Utf16ToUtf8(combo);
    EXPECT_EQ(Combo(u"야간시작시간"), 3); // 19시
    EXPECT_EQ(Combo(u"야간종료시간"), 3); // 07시
    EXPECT_EQ(Check(u"야간시간에 색상 변경"), 1);
    EXPECT_EQ(Check(u"사용자 정의 시간 사용"), 0);
    // With the user's hours unchecked, the two hour combos and the "~" between them start hidden.
    for (const char16_t* name : {u"야간시작시간", u"야간종료시간", u"~"})
        EXPECT_FALSE(Find(dialog.GetPanel(), name)->IsVisible()) << Utf16ToUtf8(name);
    EXPECT_FALSE(page.IsChanged());
    // Turning the user's hours on shows the three time controls.
    Tap(page, u"사용자 정의 시간 사용", 1);
    for (const char16_t* name : {u"야간시작시간", u"야간종료시간", u"~"})
        EXPECT_TRUE(Find(dialog.GetPanel(), name)->IsVisible()) << Utf16ToUtf8(name);
}

TEST_F(SettingsPagesTest, ShowNothingKeepsTheSelectionInvertedUntilUnchecked) {
    // -3 is ~2: the stored value is the bitwise complement of selection 2, which marks "표시 안함"
    // while keeping the choice.
    config->SetValue(SettingId::FacilityIcons, -3); // selection 2 with "표시 안함"
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    EXPECT_EQ(Check(u"표시 안함"), 1);
    // While "표시 안함" is checked the group shows no selection at all.
    EXPECT_EQ(Group(u"지도에표시그룹"), -1);
    Tap(page, u"표시 안함", 0);
    EXPECT_EQ(Group(u"지도에표시그룹"), 2);
    // Saving also moves the POI bar: its entry follows the selection, and the view is told the
    // entry and then the selection, in that order.
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(config->GetValue(SettingId::FacilityIcons), 2);
    EXPECT_EQ(config->GetValue(SettingId::PoiBarEntry), 2);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"SetPoiBarEntry 2", "SetPoiBarSelection 2"}));
    // Checked again: the group loses its choice, the setting holds it inverted, the bar none.
    view.calls.clear();
    Tap(page, u"표시 안함", 1);
    EXPECT_EQ(Group(u"지도에표시그룹"), -1);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(config->GetValue(SettingId::FacilityIcons), ~2);
    // The bar entry stays 2 while its selection becomes -1, since nothing is shown.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"SetPoiBarEntry 2", "SetPoiBarSelection -1"}));
    // A choice in the group unchecks "표시 안함".
    Tap(page, u"지도에표시그룹", 4);
    EXPECT_EQ(Check(u"표시 안함"), 0);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(config->GetValue(SettingId::FacilityIcons), 4);
}

TEST_F(SettingsPagesTest, LevelCombosAndNightHoursMapToTheirSettings) {
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Taps carry combo indices; the stored values show the mapping. Level index 0 stores -1, and
    // index i otherwise stores i + 3 (2 stores 5, 6 stores 9, and the default index 5 stands for
    // 8). The night start stores index + 16 (8 stores 24, index 3 is 19); the night end stores
    // index + 4 (0 stores 4, index 3 is 7).
    Tap(page, u"안내레벨콤보", 0);
    Tap(page, u"교차로레벨콤보", 2);
    Tap(page, u"고속레벨콤보", 6);
    Tap(page, u"야간시작시간", 8);
    Tap(page, u"야간종료시간", 0);
    // Trail button 0 stores 1, the reverse of the default shown at open.
    Tap(page, u"궤적표시그룹", 0);
    EXPECT_TRUE(page.IsChanged());
    ASSERT_TRUE(page.Save());
    // A successful Save clears the changed mark.
    EXPECT_FALSE(page.IsChanged());
    EXPECT_EQ(Stored(SettingId::LevelGuidanceStart), -1);
    EXPECT_EQ(Stored(SettingId::LevelCrossing), 5);
    EXPECT_EQ(Stored(SettingId::LevelFast), 9);
    EXPECT_EQ(Stored(SettingId::NightStartHour), 24);
    EXPECT_EQ(Stored(SettingId::NightEndHour), 4);
    EXPECT_EQ(Stored(SettingId::DrivingTrail), 1);
    // The night hours changed: the colours are checked again, and applied when nothing switched.
    EXPECT_EQ(view.calls.back(), "ApplyDayNightColors");
}

// A stored value that no control can show opens as the control's default. That is no change of
// the user's: leaving the page untouched asks nothing and keeps the file; the user's first change
// saves the default with it.
TEST_F(SettingsPagesTest, StoredValuesNoControlCanShowOpenAsDefaultsAndAreSavedSo) {
    struct Case {
        SettingId setting;
        std::int32_t stored;
        const char16_t* control;
        int shown;
        std::int32_t saved;
    };
    // Each row gives the value stored, the index the control shows for it, and what the first save
    // writes: 12 is beyond the guidance levels and opens at index 5, so it saves as 8; 2 on the
    // below-60 combo opens at index 0 and saves -1; the hours 3 and 20 open at index 3 and save 19
    // and 7; 9 in the facility group opens at button 1 and saves 1.
    const Case cases[] = {
        {SettingId::LevelGuidanceStart, 12, u"안내레벨콤보", 5, 8},
        {SettingId::LevelBelow60, 2, u"저속레벨콤보", 0, -1},
        {SettingId::NightStartHour, 3, u"야간시작시간", 3, 19},
        {SettingId::NightEndHour, 20, u"야간종료시간", 3, 7},
        {SettingId::FacilityIcons, 9, u"지도에표시그룹", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SettingNumber(c.setting));
        config->SetValue(c.setting, c.stored);
        // The file is written first, so before holds the bytes the untouched page must leave.
        ASSERT_TRUE(config->SaveSettings(-1));
        const std::string before = SettingsFile();
        boxes.clear();
        {
            CDisplayPageListener page(&dialog, config, &view);
            Open(page, CDisplayPageListener::kPageName);
            EXPECT_EQ(c.setting == SettingId::FacilityIcons ? Group(c.control) : Combo(c.control), c.shown);
            EXPECT_FALSE(page.IsChanged());
            Tap(page, u"이전");
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(SettingsFile(), before);
        }
        CDisplayPageListener page(&dialog, config, &view);
        Open(page, CDisplayPageListener::kPageName);
        // An unrelated change makes the page save everything it holds, the defaulted value
        // included; IDNO to the apply question leaves the settings.
        Tap(page, u"모드설정그룹", 1);
        answers.push_back(IDNO);
        Tap(page, u"Apply");
        EXPECT_EQ(Stored(c.setting), c.saved);
        EXPECT_EQ(Stored(SettingId::PedestrianMode), 1);
    }
}

TEST_F(SettingsPagesTest, SchemeCombosListTheColourFilesOnceEach) {
    config->SetMapColorName(u"기본지도색상", u"주간");
    config->SetMapColorName(u"야간지도색상", u"야간");
    root.MakeFile("Storage Card/MapData/Color/Color_기본.bin", std::string(80, '\0'));
    // 50 characters do not fit the 100-byte name with its end: not offered.
    root.MakeFile("Storage Card/MapData/Color/Color_" + std::string(50, 'x') + ".bin", std::string(80, '\0'));
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Items are listed in code-point order, and 기본 appears once even though it is also the
    // built-in scheme.
    EXPECT_EQ(Items(u"기본지도색상콤보"), "기본|야간|주간");
    EXPECT_EQ(Items(u"야간지도색상콤보"), "기본|야간|주간");
    // The stored 주간 matches item 2 and 야간 item 1.
    EXPECT_EQ(Combo(u"기본지도색상콤보"), 2);
    EXPECT_EQ(Combo(u"야간지도색상콤보"), 1);
    Tap(page, u"야간지도색상콤보", 0, u"기본");
    ASSERT_TRUE(page.Save());
    char16_t name[CNaviConfig::kNameChars] = {};
    ASSERT_TRUE(config->GetMapColorName(u"야간지도색상", name));
    EXPECT_EQ(CString(name), CString(u"기본"));
    // The store's file holds the names after the mark and the 200 settings (50 units each).
    const std::string bytes = SettingsFile();
    // 1004 bytes = a 4-byte mark + 200 settings of 4 bytes (ending at 804), then two 100-byte
    // names of 50 UTF-16 units each, at 804 and 904.
    ASSERT_EQ(bytes.size(), 1004u);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 804), 2)), "주간");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 904), 2)), "기본");
}

TEST_F(SettingsPagesTest, WithoutSchemeFilesOnlyTheBuiltInSchemeIsListed) {
    std::filesystem::remove_all(root.Host("Storage Card/MapData/Color"));
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Only the built-in scheme remains, and since the stored name matches none of the items, the
    // combo has no selection.
    EXPECT_EQ(Items(u"기본지도색상콤보"), "기본");
    EXPECT_EQ(Combo(u"기본지도색상콤보"), -1);
}

TEST_F(SettingsPagesTest, ApplyWithoutAChangeWritesNothingButStillAsks) {
    ASSERT_TRUE(config->SaveSettings(-1));
    const std::string before = SettingsFile();
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Apply with nothing changed writes nothing yet still asks; yes stays on the page (return 0)
    // and no leaves with 4.
    answers = {IDYES, IDNO};
    Tap(page, u"Apply");
    EXPECT_EQ(dialog.GetCommonRet(), 0); // staying on the page
    Tap(page, u"Apply");
    EXPECT_EQ(dialog.GetCommonRet(), 4);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(Texts(), (std::vector<std::string>{kApplyQuestion, kApplyQuestion}));
    // Every box came up as a child over the dialog.
    for (const Box& b : boxes) EXPECT_EQ(b.stateBefore, kActivationChildUp);
}

TEST_F(SettingsPagesTest, DeletingTheTrailActsAtOnceAndLeavingUnsavedKeepsTheSettings) {
    ASSERT_TRUE(config->SaveSettings(-1));
    const std::string before = SettingsFile();
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // Deleting the trail goes straight to the view and is not a change of the page's settings.
    Tap(page, u"궤적삭제");
    EXPECT_EQ(view.calls, std::vector<std::string>{"ClearTrail"});
    EXPECT_FALSE(page.IsChanged());
    Tap(page, u"지도모드그룹", 0);
    answers.push_back(IDNO);
    // Leaving by "현위치" and answering no discards the page's copy, so the store keeps map mode 2
    // and the file is untouched.
    Tap(page, u"현위치");
    EXPECT_EQ(dialog.GetCommonRet(), 4);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(config->GetValue(SettingId::MapViewMode), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"궤적을 삭제하였습니다.", kSaveQuestion}));
    EXPECT_EQ(view.calls, std::vector<std::string>{"ClearTrail"});
}

TEST_F(SettingsPagesTest, TheTabStripSwitchesThePanels) {
    CDisplayPageListener page(&dialog, config, &view);
    Open(page, CDisplayPageListener::kPageName);
    // The tab reports an index and a tab name; the panel list follows the index.
    Tap(page, u"환경설정탭", 2, u"tab_레벨");
    EXPECT_EQ(Control<NaviItemList>(u"환경설정패널들")->GetCurrentIndex(), 2);
}

// ---- safe-driving page ----

TEST_F(SettingsPagesTest, SafeDrivingSpeedsShowTheirTextsAndStepWithinTheList) {
    CSafeDrivePageListener page(&dialog, config, &view);
    Open(page, CSafeDrivePageListener::kPageName);
    // Labels show each class's speed index as km/h: index i reads (i + 2) × 10, so the stored 10
    // for the highway reads 120, and index 0 reads "없음".
    EXPECT_EQ(Label(u"고속도로속도"), "120");
    EXPECT_EQ(Label(u"도시고속도로속도"), "110");
    EXPECT_EQ(Label(u"국도속도"), "110");
    EXPECT_EQ(Label(u"지방도로속도"), "90");
    EXPECT_EQ(Label(u"일반도로속도"), "90");
    EXPECT_EQ(Check(u"상시안전운행구간"), 1);
    EXPECT_EQ(Check(u"주의안전운행구간"), 0);
    EXPECT_EQ(Check(u"안내 없음"), 1);
    // No class chosen: the steps do nothing.
    Tap(page, u"플러스");
    EXPECT_FALSE(page.IsChanged());
    Tap(page, u"경고음안내그룹", 4);
    EXPECT_FALSE(page.IsChanged());
    // The general road class goes from 90 (index 7) to 80, stored as 6.
    Tap(page, u"마이너스");
    EXPECT_EQ(Label(u"일반도로속도"), "80");
    EXPECT_TRUE(page.IsChanged());
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::WarningSpeed5), 6);
    EXPECT_EQ(Stored(SettingId::WarningSpeed1), 10);
}

TEST_F(SettingsPagesTest, SpeedStepsStopAtTheEndsButStillMarkTheChange) {
    // 13 is the top of the list (150) and 0 the bottom ("없음").
    config->SetValue(SettingId::WarningSpeed1, 13);
    config->SetValue(SettingId::WarningSpeed2, 0);
    CSafeDrivePageListener page(&dialog, config, &view);
    Open(page, CSafeDrivePageListener::kPageName);
    Tap(page, u"경고음안내그룹", 0);
    // A step past an end keeps the value yet still marks the page changed.
    Tap(page, u"플러스");
    EXPECT_EQ(Label(u"고속도로속도"), "150");
    EXPECT_TRUE(page.IsChanged());
    ASSERT_TRUE(page.Save());
    Tap(page, u"경고음안내그룹", 1);
    Tap(page, u"마이너스");
    EXPECT_EQ(Label(u"도시고속도로속도"), "없음");
    EXPECT_TRUE(page.IsChanged());
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::WarningSpeed1), 13);
    EXPECT_EQ(Stored(SettingId::WarningSpeed2), 0);
}

// Values the safe-driving and route pages cannot show open as "없음" and as 15 minutes; left
// untouched, "이전" asks nothing; the user's first change saves them so.
TEST_F(SettingsPagesTest, ValuesOutsideTheListsAskNothingUntilTheUserChangesSomething) {
    // 14 is past the top of the speed list, 20 minutes is not in the interval list, and 9 is not a
    // search option.
    config->SetValue(SettingId::WarningSpeed3, 14);
    config->SetValue(SettingId::TrafficResearchMinutes, 20);
    config->SetValue(SettingId::RouteSearchOption, 9);
    ASSERT_TRUE(config->SaveSettings(-1));
    const std::string before = SettingsFile();
    {
        CSafeDrivePageListener page(&dialog, config, &view);
        Open(page, CSafeDrivePageListener::kPageName);
        EXPECT_EQ(Label(u"국도속도"), "없음");
        EXPECT_FALSE(page.IsChanged());
        Tap(page, u"이전");
    }
    {
        CRouteSearchPageListener page(&dialog, config, &view);
        Open(page, CRouteSearchPageListener::kPageName);
        // Index 3 is the 15-minute entry.
        EXPECT_EQ(Combo(u"재탐색표시간격"), 3);
        EXPECT_EQ(Group(u"우선탐색그룹"), 0);
        EXPECT_FALSE(page.IsChanged());
        Tap(page, u"이전");
    }
    // No box came up, and the file is unchanged, although both pages opened with defaults
    // substituted.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(SettingsFile(), before);

    CSafeDrivePageListener safe(&dialog, config, &view);
    Open(safe, CSafeDrivePageListener::kPageName);
    Tap(safe, u"주의안전운행구간", 1);
    answers.push_back(IDNO);
    Tap(safe, u"Apply");
    // The safe-drive page's first change writes the out-of-list speed as 0, "없음".
    EXPECT_EQ(Stored(SettingId::WarningSpeed3), 0);
    EXPECT_EQ(Stored(SettingId::SafeWarning2), 1);
    CRouteSearchPageListener route(&dialog, config, &view);
    Open(route, CRouteSearchPageListener::kPageName);
    Tap(route, u"교통정보반영그룹", 1);
    answers.push_back(IDNO);
    Tap(route, u"Apply");
    // The route page saves the interval as 15 and the option as 1, which is what group button 0
    // stands for.
    EXPECT_EQ(Stored(SettingId::TrafficResearchMinutes), 15);
    EXPECT_EQ(Stored(SettingId::RouteSearchOption), 1);
    EXPECT_EQ(Stored(SettingId::UseTraffic), 0);
}

TEST_F(SettingsPagesTest, ResetThenBackWithoutSavingLeavesTheSettings) {
    config->SetValue(SettingId::SafeWarning2, 1);
    config->SetValue(SettingId::WarningSpeed1, 3);
    ASSERT_TRUE(config->SaveSettings(-1));
    const std::string before = SettingsFile();
    CSafeDrivePageListener page(&dialog, config, &view);
    Open(page, CSafeDrivePageListener::kPageName);
    // Reset changes only the page's copy and shows the defaults at once; answering no to the save
    // question on "이전" leaves the store and file as they were, with return 3 where "현위치" gives 4.
    Tap(page, u"Reset");
    EXPECT_EQ(Label(u"고속도로속도"), "120");
    EXPECT_EQ(Check(u"주의안전운행구간"), 0);
    EXPECT_EQ(Check(u"안내 없음"), 0);
    answers.push_back(IDNO);
    Tap(page, u"이전");
    EXPECT_EQ(dialog.GetCommonRet(), 3);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(config->GetValue(SettingId::WarningSpeed1), 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"초기화하였습니다.", kSaveQuestion}));
    for (const Box& b : boxes) EXPECT_EQ(b.stateBefore, kActivationChildUp);
}

// ---- route page ----

TEST_F(SettingsPagesTest, RouteIntervalOutsideTheListOpensAtFifteenMinutes) {
    config->SetValue(SettingId::TrafficResearchMinutes, 20);
    config->SetValue(SettingId::RouteSearchOption, 3);
    CRouteSearchPageListener page(&dialog, config, &view);
    Open(page, CRouteSearchPageListener::kPageName);
    EXPECT_EQ(Combo(u"재탐색표시간격"), 3);
    // Option 3 shows as button 2.
    EXPECT_EQ(Group(u"우선탐색그룹"), 2);
    EXPECT_EQ(Group(u"교통정보반영그룹"), 0);       // setting 14 = 1
    EXPECT_EQ(Group(u"교통정보재탐색버튼그룹"), 1); // setting 15 = 0
    EXPECT_EQ(Group(u"경로이탈후재탐색그룹"), 0);
    Tap(page, u"교통정보반영그룹", 1);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::TrafficResearchMinutes), 15);
    EXPECT_EQ(Stored(SettingId::UseTraffic), 0);
    EXPECT_EQ(Stored(SettingId::RouteSearchOption), 3);
    // Index 6 stores 60 minutes.
    Tap(page, u"재탐색표시간격", 6);
    Tap(page, u"우선탐색그룹", 0);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::TrafficResearchMinutes), 60);
    EXPECT_EQ(Stored(SettingId::RouteSearchOption), 1);
}

// ---- system page ----

TEST_F(SettingsPagesTest, PortChoicesFollowTheReceivers) {
    // The receiver is set but no separate GPS, so the port and speed combos start inactive.
    config->SetValue(SettingId::BroadcastReceiver, 1);
    config->SetValue(SettingId::SeparateGps, 0);
    // The last argument picks the panel the page opens on: 0 here, and 2 in the next test, where
    // panel 2 is current.
    CSystemPageListener page(&dialog, config, &view, 0);
    Open(page, CSystemPageListener::kPageName);
    EXPECT_FALSE(Control<NaviComboBox>(u"Port설정")->IsActive());
    EXPECT_FALSE(Control<NaviComboBox>(u"BaudRate설정")->IsActive());
    Tap(page, u"별도 GPS 수신기 사용", 1);
    EXPECT_TRUE(Control<NaviComboBox>(u"Port설정")->IsActive());
    EXPECT_TRUE(Control<NaviComboBox>(u"BaudRate설정")->IsActive());
    // Without the ZARN unit there is no separate receiver beside it.
    Tap(page, u"ZARN 수신기 사용", 0);
    EXPECT_EQ(Check(u"별도 GPS 수신기 사용"), 0);
    EXPECT_TRUE(Control<NaviComboBox>(u"Port설정")->IsActive());
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::SeparateGps), 0);
    EXPECT_EQ(Stored(SettingId::BroadcastReceiver), 0);
    EXPECT_FALSE(page.InitialMenuChanged());
    EXPECT_FALSE(page.UserMenuChanged());
}

TEST_F(SettingsPagesTest, KeyFunctionsFollowTheKeyLayoutAndChangeNoMenu) {
    // Three keys in the layout and three button combos in the skin: combos 0 to 2 show keys 1 to
    // 3, and key 4 stays untouched.
    config->SetKeyLayout(3);
    builder.SetButtonCount(3);
    config->SetValue(SettingId::HardwareKey1, 4);
    config->SetValue(SettingId::HardwareKey2, 5);
    config->SetValue(SettingId::HardwareKey3, 6);
    config->SetValue(SettingId::HardwareKey4, 7);
    CSystemPageListener page(&dialog, config, &view, 2);
    Open(page, CSystemPageListener::kPageName);
    EXPECT_EQ(Control<NaviItemList>(u"환경설정패널들")->GetCurrentIndex(), 2);
    EXPECT_EQ(Combo(u"Button설정0"), 4);
    EXPECT_EQ(Combo(u"Button설정1"), 5);
    EXPECT_EQ(Combo(u"Button설정2"), 6);
    // Only this combo's value reaches its setting; neither menu is marked changed.
    Tap(page, u"Button설정1", 9, u"경로 재설정");
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::HardwareKey2), 9);
    EXPECT_EQ(Stored(SettingId::HardwareKey4), 7);
    EXPECT_FALSE(page.InitialMenuChanged());
    EXPECT_FALSE(page.UserMenuChanged());
    // Four keys: slots 0-3 are settings 38, 37, 35, 36.
    config->SetKeyLayout(4);
    CSystemPageListener four(&dialog, config, &view, 0);
    Open(four, CSystemPageListener::kPageName);
    Tap(four, u"Button설정0", 12);
    ASSERT_TRUE(four.Save());
    EXPECT_EQ(Stored(SettingId::HardwareKey4), 12);
}

TEST_F(SettingsPagesTest, MenusCarrierAndKeysReachTheirSettings) {
    CSystemPageListener page(&dialog, config, &view, 0);
    Open(page, CSystemPageListener::kPageName);
    // Menu values carry more than 16 bits; only the low 16 bits reach the setting.
    Tap(page, u"나만의메뉴3", 0x10007);
    Tap(page, u"초기메뉴설정그룹", 2);
    // 0xFFFF is taken as a signed 16-bit value, so -1 is stored.
    Tap(page, u"통신사설정", 0xFFFF);
    Tap(page, u"사용", 0);
    ASSERT_TRUE(page.Save());
    EXPECT_TRUE(page.UserMenuChanged());
    EXPECT_TRUE(page.InitialMenuChanged());
    EXPECT_EQ(Stored(SettingId::UserMenuButton4), 7); // the low 16 bits
    EXPECT_EQ(Stored(SettingId::InitialMenu), 2);
    EXPECT_EQ(Stored(SettingId::MobileCarrier), -1); // sign-extended from 16 bits
    EXPECT_EQ(Stored(SettingId::HardwareKeys), 0);
}

TEST_F(SettingsPagesTest, TheReceiverSearchFillsTheControlsOrSaysItFoundNone) {
    CSystemPageListener page(&dialog, config, &view, 0);
    Open(page, CSystemPageListener::kPageName);
    // With no receiver found the page shows kNotFound and marks nothing.
    Tap(page, u"수신기자동찾기");
    EXPECT_FALSE(page.IsChanged());
    view.found = true;
    // A found receiver fills port, speed and both checks, activates the port combos, and marks the
    // page changed.
    Tap(page, u"수신기자동찾기");
    EXPECT_TRUE(page.IsChanged());
    EXPECT_EQ(Combo(u"Port설정"), 3);
    EXPECT_EQ(Combo(u"BaudRate설정"), 5);
    EXPECT_EQ(Check(u"ZARN 수신기 사용"), 1);
    EXPECT_EQ(Check(u"별도 GPS 수신기 사용"), 1);
    EXPECT_TRUE(Control<NaviComboBox>(u"Port설정")->IsActive());
    EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(Utf16ToUtf8(CSystemPageListener::kNotFound)),
                                                 "수신기를 찾았습니다."}));
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Stored(SettingId::GpsPort), 3);
    EXPECT_EQ(Stored(SettingId::GpsSpeed), 5);
    // NoDatumShift is stored as 0 after the search checked the unit.
    EXPECT_EQ(Stored(SettingId::NoDatumShift), 0);
}

// ---- save-location and sound pages ----

TEST_F(SettingsPagesTest, SaveLocationApplySavesSaysSoAndCloses) {
    CSaveLocationPageListener page(&dialog, config, &view);
    Open(page, CSaveLocationPageListener::kPageName);
    // Button 1 is the card, the default location.
    EXPECT_EQ(Group(u"정보저장위치"), 1);
    Tap(page, u"정보저장위치", 0);
    // Apply with a change stores the location at once, shows only the "적용하였습니다." notice, and
    // closes with 3.
    Tap(page, u"Apply");
    EXPECT_EQ(dialog.GetCommonRet(), 3);
    EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0);
    // Setting 64 names the memory folder now; the settings file naming it is written by the move of
    // the user's files that follows the page, once they are there: none is written yet.
    EXPECT_FALSE(root.Exists("My Documents/VelkoData/config.bin"));
    EXPECT_FALSE(root.Exists("Storage Card/VelkoData/config.bin"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"적용하였습니다."});
    // Queued for the save question asked when the second page is left.
    answers.push_back(IDNO);
    CSaveLocationPageListener again(&dialog, config, &view);
    Open(again, CSaveLocationPageListener::kPageName);
    Tap(again, u"정보저장위치", 1);
    // Leaving by "현위치" with no discards the switch back to the card, so the store keeps 0 and the
    // return is 4.
    Tap(again, u"현위치");
    EXPECT_EQ(dialog.GetCommonRet(), 4);
    EXPECT_EQ(config->GetValue(SettingId::CurrentStorage), 0);
}

TEST_F(SettingsPagesTest, SoundSwitchesApplyAtOnceWithoutMarkingTheDialog) {
    // The last argument is 1 here and 0 for the second page; the view calls show the switches
    // applied from the stored values on Apply.
    CSoundPageListener page(&dialog, config, &view, 1);
    Open(page, CSoundPageListener::kPageName);
    EXPECT_EQ(Group(u"음성안내ONOFF그룹"), 0);
    EXPECT_EQ(Group(u"버튼효과음ONOFF그룹"), 0);
    Tap(page, u"버튼효과음ONOFF그룹", 1);
    answers.push_back(IDNO);
    Tap(page, u"Apply");
    // Apply writes the file and tells the view each switch in order: voice, click sound, then
    // message-box sound, which follows the button sound switch.
    EXPECT_EQ(dialog.GetCommonRet(), 4);
    EXPECT_EQ(Stored(SettingId::VoiceGuidance), 1);
    EXPECT_EQ(Stored(SettingId::ButtonSounds), 0);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"SetVoiceGuidance 1", "SetClickSound 0", "SetMessageBoxSound 0"}));
    ASSERT_EQ(boxes.size(), 1u);
    // The one box came up while the dialog was still active, not as a child over it.
    EXPECT_EQ(boxes[0].stateBefore, kActivationActive);
    // Back, answering yes to save the voice switched off.
    CSoundPageListener again(&dialog, config, &view, 0);
    Open(again, CSoundPageListener::kPageName);
    EXPECT_EQ(Group(u"버튼효과음ONOFF그룹"), 1);
    Tap(again, u"음성안내ONOFF그룹", 1);
    // No answer is queued, so the save question gets yes: the voice switch is saved off and the
    // page leaves with 3.
    Tap(again, u"이전");
    EXPECT_EQ(dialog.GetCommonRet(), 3);
    EXPECT_EQ(Stored(SettingId::VoiceGuidance), 0);
}

} // namespace
