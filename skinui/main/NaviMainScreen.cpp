/*
 * Owns the main map screen's controls and passes input and commands between them and a listener.
 * CreateControls builds the controls into m_controls, whose order is the drawing order and,
 * reversed, the hit-testing order. Main-target commands are broadcast to all controls and update
 * the screen's own state. Commands naming a control are tap results, turned into events for
 * m_listener through Send. While a menu is open, only it and the launcher get presses and taps;
 * both are drawn above the rest, the menu shifted up on screens shorter than 320 pixels.
 */
#include "skinui/main/NaviMainScreen.h"
#include "skinui/DrawControl.h"

#include "skinui/NaviClickSound.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/NaviZarnIcon.h"
#include "skinui/controls/NaviAnimImage.h"
#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviCarMark.h"
#include "skinui/controls/NaviCompass.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviDigitPanel.h"
#include "skinui/controls/NaviDistBar.h"
#include "skinui/controls/NaviEventText.h"
#include "skinui/controls/NaviExLevelBar.h"
#include "skinui/controls/NaviGpsIcon.h"
#include "skinui/controls/NaviGuideArrow.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviLevelBar.h"
#include "skinui/controls/NaviReRouteMark.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/controls/NaviTrafficReRouteMark.h"
#include "skinui/controls/NaviVolumeIcon.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMenus.h"
#include "skinui/main/NaviPoiBar.h"
#include "skinui/main/NaviRouteBars.h"
#include "skinui/main/NaviRouteResult.h"

#include <algorithm>

namespace {

// These names are given to the controls in CreateControls and compared against in tap handling,
// filtering and ProcessCommand, so each must match in both places.
constexpr const char16_t* kLauncherName = u"VelkoMenu";
constexpr const char16_t* kWaypointBarName = u"경유지설정";
constexpr const char16_t* kRoutePanelName = u"다중탐색";

// Only these three modes open a menu; SetMenuMode ignores modes that are neither these nor a
// close.
bool IsMenuMode(int mode) {
    return mode == kCmdMenuBasic || mode == kCmdMenuAdvanced || mode == kCmdMenuMine;
}

} // namespace

NaviMainScreen::NaviMainScreen() = default;

// The builder is deleted last, after the controls and menus that were given its pointer.
NaviMainScreen::~NaviMainScreen() {
    for (NaviControl* c : m_controls) delete c;
    delete m_symbols;
    delete m_digit;
    delete m_clickSound;
    delete m_builder;
}

// Assumes a 240×320 screen until a screen-size command arrives. Any earlier builder is replaced;
// controls already loaded from it are not touched.
void NaviMainScreen::CreateRcBuilder(int startMode) {
    m_mode = startMode;
    m_screenWidth = 240;
    m_screenHeight = 320;
    m_myMenuOn = startMode == kCmdMenuMine;
    delete m_builder;
    m_builder = new NaviRcBuilder();
}

bool NaviMainScreen::OpenSkin(const CString& folder) {
    if (!m_builder) return false;
    // The click sound is reloaded from the folder even when the skin fails to open; the result
    // reports only the skin.
    const bool opened = m_builder->OpenSkin(folder);
    delete m_clickSound;
    m_clickSound = new NaviClickSound();
    m_clickSound->Load(folder);
    return opened;
}

CString NaviMainScreen::GetSkinFolder() const {
    return m_builder ? m_builder->GetSkinFolder() : CString();
}

void NaviMainScreen::SetClickSound(bool on) {
    m_clickSoundOn = on;
    if (m_builder) m_builder->SetClickSound(on);
}

// Reports a taskbar show once: reading clears the flag, so one call sees each show from
// ToggleTaskbar.
bool NaviMainScreen::TakeTaskbarShownEvent() {
    const bool event = m_taskbarShownEvent;
    m_taskbarShownEvent = false;
    return event;
}

void NaviMainScreen::AddControl(NaviControl* control) {
    if (control) m_controls.push_back(control);
}

NaviControl* NaviMainScreen::FindControl(const CString& name) const {
    for (NaviControl* c : m_controls)
        if (c->Name() == name) return c;
    return nullptr;
}

void NaviMainScreen::CreateControls() {
    // A builder is made with the current mode if none exists, since everything below loads through
    // it.
    if (!m_builder) CreateRcBuilder(m_mode);
    NaviRcBuilder* b = m_builder;
    // Names the control and sets its visibility and whether it reacts to pen-down. It returns the
    // control so LoadImages can be chained.
    auto setUp = [](NaviControl* c, const char16_t* name, bool visible, bool press) {
        c->SetName(name);
        c->SetVisible(visible);
        c->SetPressFeedback(press);
        return c;
    };

    auto* gps = new NaviGpsIcon();
    setUp(gps, u"Gps", true, true)->LoadImages(b);
    auto* compass = new NaviCompass();
    setUp(compass, u"Compass", true, true)->LoadImages(b);
    m_routeIndicator = new NaviAnimImage();
    setUp(m_routeIndicator, u"RouteResult", true, true)->LoadImages(b);
    auto* safeZone = new NaviSafeZoneMark();
    setUp(safeZone, u"SafeZone", true, true);
    safeZone->SetTransparent(true);
    safeZone->LoadImages(b);
    m_levelBar = new NaviLevelBar();
    setUp(m_levelBar, u"LevelBar", true, true)->LoadImages(b);
    m_exLevelBar = new NaviExLevelBar();
    setUp(m_exLevelBar, u"ExLevelBar", true, true)->LoadImages(b);
    auto* trackBar = new NaviHighwayBar();
    setUp(trackBar, u"TrackBar", false, false);
    trackBar->SetTransparent(true);
    trackBar->LoadImages(b);
    auto* distBar = new NaviDistBar();
    // The DistBar keeps the visibility it has on construction.
    setUp(distBar, u"DistBar", distBar->IsVisible(), false);
    distBar->SetTransparent(false);
    distBar->SetEnabled(false);
    distBar->LoadImages(b);
    auto* zarn = new NaviZarnIcon();
    setUp(zarn, u"Zarn", false, true)->LoadImages(b);
    auto* mute = new NaviVolumeIcon();
    setUp(mute, u"Mute", false, true)->LoadImages(b);
    m_launcher = new NaviMenuLauncher();
    setUp(m_launcher, kLauncherName, true, true)->LoadImages(b);
    m_toolBar = new NaviRouteSearchBar();
    setUp(m_toolBar, u"ToolBar", true, true)->LoadImages(b);
    // The menu group is switched before each menu's LoadImages. NaviMyMenu is loaded under the
    // same group as NaviMenu.
    b->SetMenuGroup(u"NaviMenu");
    m_basicMenu = new NaviBasicMenu();
    setUp(m_basicMenu, u"NaviMenu", false, true)->LoadImages(b);
    b->SetMenuGroup(u"NaviMenuAdv");
    m_advancedMenu = new NaviAdvancedMenu();
    setUp(m_advancedMenu, u"NaviMenuAdv", false, true)->LoadImages(b);
    m_advancedMenu->SetMyMenuMark(m_myMenuOn);
    b->SetMenuGroup(u"NaviMenu");
    m_myMenu = new NaviMyMenuCtrl();
    setUp(m_myMenu, u"NaviMyMenu", false, true)->LoadImages(b);
    m_myMenu->SetRcBuilder(b);
    // The symbol manager and the digit panel are not in m_controls. They are replaced here and
    // freed in the destructor on their own.
    delete m_symbols;
    m_symbols = new NaviSymbolManager();
    m_symbols->SetName(u"SymbolManager");
    m_symbols->LoadImages(b);
    m_symbols->LoadDisSymbols(255);
    // Landmark indexes 0 through 255.
    for (int i = 0; i < 256; ++i) m_symbols->LoadLandmark(i);
    delete m_digit;
    m_digit = new NaviDigitPanel();
    m_digit->SetName(u"Digit");
    m_digit->SetTransparent(false);
    m_digit->LoadImages(b);
    // The track bar draws its figures through this panel but does not own it.
    trackBar->SetDigitPanel(m_digit);
    auto* guide = new NaviGuideArrow();
    setUp(guide, u"Guide", false, true);
    guide->SetSize(62, 94);
    guide->LoadImages(b);
    auto* car = new NaviCarMark();
    setUp(car, u"Car", true, false);
    car->SetEnabled(false);
    car->LoadImages(b);
    auto* eventText = new NaviEventText();
    setUp(eventText, u"EventString", true, true)->LoadImages(b);
    auto* reRoute = new NaviReRouteMark();
    setUp(reRoute, u"ReRoute", false, true)->LoadImages(b);
    auto* trafficReRoute = new NaviTrafficReRouteMark();
    setUp(trafficReRoute, u"TrafficUpdateRoute", false, true)->LoadImages(b);
    auto* message = new NaviLabel();
    setUp(message, u"시스템메세지", true, false);
    message->SetFramed(true);
    message->SetAlign(kAlignLeftOfX);
    message->SetPos(238, 8);
    message->SetEnabled(false);
    message->LoadImages(b);
    m_waypointBar = new NaviWaypointBar();
    setUp(m_waypointBar, kWaypointBarName, true, true);
    m_waypointBar->SetEnabled(true);
    m_waypointBar->LoadImages(b);
    m_registerButton = new NaviRouteResultButton();
    setUp(m_registerButton, u"지점등록", false, true)->LoadImages(b);
    m_routePanel = new NaviRouteResult();
    setUp(m_routePanel, kRoutePanelName, false, true)->LoadImages(b);
    m_poiBar = new NaviPoiBar();
    setUp(m_poiBar, u"POIBAR", true, true);
    m_poiBar->SetSymbolManager(m_symbols);
    m_poiBar->SetSize(166, 23);
    m_poiBar->SetListPos(41, 37);
    m_poiBar->LoadImages(b);
    // The image group set here applies to the walking button; the next one switches it again.
    b->SetImageGroup(u"RouteResult");
    auto* walk = new NaviImageButton();
    setUp(walk, u"보행자", false, true)->LoadImages(b);
    // The highway-mode switch takes its image from the top bar's folder.
    b->SetImageGroup(u"TrackBar");
    NaviButton* highway = b->CreateButton(u"고속모드", false, true, false, true, 171, 36, 67, 33, nullptr);

    // Controls later in this list are drawn over earlier ones, and OnPenDown and OnTap scan from
    // the end, so the topmost visible control takes the point. The menus, launcher and route panel
    // sit near the end.
    for (NaviControl* c : std::initializer_list<NaviControl*>{car,
                                                              compass,
                                                              m_routeIndicator,
                                                              gps,
                                                              zarn,
                                                              reRoute,
                                                              trafficReRoute,
                                                              safeZone,
                                                              m_poiBar,
                                                              m_levelBar,
                                                              m_exLevelBar,
                                                              trackBar,
                                                              distBar,
                                                              mute,
                                                              eventText,
                                                              message,
                                                              highway,
                                                              walk,
                                                              guide,
                                                              m_toolBar,
                                                              m_launcher,
                                                              m_registerButton,
                                                              m_waypointBar,
                                                              m_basicMenu,
                                                              m_advancedMenu,
                                                              m_myMenu,
                                                              m_routePanel})
        AddControl(c);

    // Once every control is in the list, all of them receive the current mode.
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = m_mode;
    Broadcast(cmd);
}

int NaviMainScreen::Draw(CDC* dc) {
    // In list order; while a menu is open, it and the launcher (its close button) come last, on
    // top of the controls after them in the list (the route result panel), as they alone take
    // the taps then.
    for (const bool top : {false, true})
        for (std::size_t i = 0; i < m_controls.size(); ++i) {
            NaviControl* c = m_controls[i];
            // With no menu open, Filtered is false for all, so onTop is false everywhere and the
            // first pass draws every visible control.
            const bool onTop = !m_menuName.IsEmpty() && !Filtered(c);
            if (onTop != top || !c->IsVisible()) continue;
            const int shift = MenuShift(c);
            // The open menu is moved up by shifting the viewport origin, and the shift is undone
            // at once so later controls are drawn in place. A 280-pixel screen gives a shift of
            // 40.
            if (shift) dc->OffsetViewportOrg(0, -shift);
            DrawControl(*c, dc);
            if (shift) dc->OffsetViewportOrg(0, shift);
        }
    return 1;
}

void NaviMainScreen::Broadcast(NaviCommand cmd) {
    // The controls share one copy of the command, so a change one control makes to it is seen by
    // those after it, though not by the caller.
    for (std::size_t i = 0; i < m_controls.size(); ++i) m_controls[i]->ProcessCommand(cmd);
}

void NaviMainScreen::Send(NaviCommand& cmd) {
    // Without a listener, the event is dropped.
    if (m_listener) m_listener->ProcessEvent(cmd);
}

void NaviMainScreen::SendTarget(const char16_t* target, int id) {
    NaviCommand cmd;
    cmd.target = target;
    cmd.id = id;
    Send(cmd);
}

void NaviMainScreen::Refresh(int id) {
    SendTarget(kTargetRefresh, id);
}

void NaviMainScreen::PlayClick() {
    if (m_clickSoundOn && m_clickSound) m_clickSound->Play();
}

void NaviMainScreen::SetFollowCar(bool on) {
    // Ignored during simulation, so following stays as it was.
    if (m_simulation) return;
    m_followCar = on;
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = on ? kCmdFollowCar : kCmdFollowOff;
    Broadcast(cmd);
    Refresh();
}

void NaviMainScreen::SetSimulation(bool on) {
    m_simulation = on;
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = on ? kCmdSimulationOn : kCmdSimulationOff;
    Broadcast(cmd);
}

void NaviMainScreen::SetHighwayDisplay(bool on) {
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = on ? kCmdHighwayOn : kCmdHighwayOff;
    Broadcast(cmd);
}

// Opening shows the chosen menu, hides the other two and stores its name in m_menuName, which
// turns on filtering, top drawing and the shift. A close hides all three and clears the name, but
// keeps m_mode, so the broadcast carries the last mode. Other values return before any broadcast.
void NaviMainScreen::SetMenuMode(int mode) {
    // Before CreateControls, the menus do not exist.
    if (!m_basicMenu) return;
    struct Menu {
        int mode;
        NaviControl* menu;
    };
    const Menu menus[] = {
        {kCmdMenuBasic, m_basicMenu}, {kCmdMenuAdvanced, m_advancedMenu}, {kCmdMenuMine, m_myMenu}};
    if (IsMenuMode(mode)) {
        for (const Menu& m : menus) m.menu->SetVisible(m.mode == mode);
        for (const Menu& m : menus)
            if (m.mode == mode) m_menuName = m.menu->Name();
        m_mode = mode;
        m_launcher->SetMenuOpen(true);
    } else if (mode == kCmdMenuClose || mode == kCmdMenuCloseRecent || mode == kCmdMenuCloseOther) {
        for (const Menu& m : menus) m.menu->SetVisible(false);
        m_menuName.Empty();
        m_launcher->SetMenuOpen(false);
    } else {
        return;
    }
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = m_mode;
    Broadcast(cmd);
}

void NaviMainScreen::SetMode(int mode) {
    m_mode = mode;
    // Only the basic and the mine modes change m_myMenuOn; the advanced menu shows it as a mark.
    if (mode == kCmdMenuMine)
        m_myMenuOn = true;
    else if (mode == kCmdMenuBasic)
        m_myMenuOn = false;
    if (m_advancedMenu) m_advancedMenu->SetMyMenuMark(m_myMenuOn);
    NaviCommand cmd;
    cmd.target = kTargetMain;
    cmd.id = mode;
    Broadcast(cmd);
}

void NaviMainScreen::CloseMenu() {
    // With no menu open there is nothing to close, and no refresh is asked for.
    if (m_menuName.IsEmpty()) return;
    SetMenuMode(kCmdMenuClose);
    Refresh();
}

void NaviMainScreen::SetRouteResultMode(bool on) {
    // Both the current and the pending flag take the new value.
    m_routeResult = m_routeResultPending = on;
    if (m_poiBar) m_poiBar->SetRouteResultMode(on);
    if (m_routeIndicator) m_routeIndicator->SetSuppressed(on);
    if (m_registerButton) m_registerButton->SetSuppressed(on);
    if (m_routePanel) m_routePanel->SetVisible(on);
}

bool NaviMainScreen::Filtered(const NaviControl* c) const {
    // True for every control except the open menu and the launcher while a menu is open, and false
    // for all when none is.
    return !m_menuName.IsEmpty() && c->Name() != m_menuName && c->Name() != kLauncherName;
}

int NaviMainScreen::MenuShift(const NaviControl* c) const {
    if (m_menuName.IsEmpty() || c->Name() != m_menuName) return 0;
    // The menu moves up by as much height as the screen lacks from 320; the shift is 0 on screens
    // of 320 or taller.
    return std::max(0, 320 - m_screenHeight);
}

void NaviMainScreen::OnPenDown(int x, int y) {
    // Scans topmost first: the first visible control with press feedback that claims the point is
    // pressed, and a refresh with id 2 is requested. The menu was drawn shifted up, so y is moved
    // down by the same amount before testing.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        NaviControl* c = *it;
        if (Filtered(c)) continue;
        if (c->HasPressFeedback() && c->IsVisible() && c->HitTest(x, y + MenuShift(c))) {
            c->OnPenDown();
            Refresh(2);
            return;
        }
    }
}

void NaviMainScreen::HideWaypointBar() {
    if (m_waypointBar) m_waypointBar->SetVisible(false);
}

// Returns id 0 when nothing took the tap and a nonzero id when a control or an open menu did.
NaviCommand NaviMainScreen::OnTap(int x, int y) {
    NaviCommand result;
    result.id = 0;
    // With a menu open over the route result, the menu takes the taps as it does elsewhere.
    if (m_routeResult && m_menuName.IsEmpty()) {
        if (m_routePanel && m_routePanel->HitTest(x, y)) {
            // Code 0 means the panel claimed the point without a button of its own.
            const int code = m_routePanel->GetHitCode();
            // Where the bar has no button of its own (its "추가경로" place in the basic mode)
            // the menu launcher shows through: the tap is the launcher's.
            if (code == 0 && m_launcher && m_launcher->IsVisible() && m_launcher->HitTest(x, y)) {
                result.target = kLauncherName;
                result.id = 1;
                NaviCommand cmd = result;
                ProcessCommand(cmd);
                SendTarget(kTargetMapMove);
                return result;
            }
            PlayClick();
            result.target = kRoutePanelName;
            result.id = code;
            Send(result);
            Refresh();
            // A tap the panel claims is its own even without a code: never a tap on the map.
            if (result.id < 1) result.id = 1;
            return result;
        }
        // Outside the panel, only the level bars respond in route-result mode; a tap anywhere else
        // returns id 0.
        for (NaviControl* bar :
             {static_cast<NaviControl*>(m_levelBar), static_cast<NaviControl*>(m_exLevelBar)}) {
            if (!bar || !bar->IsVisible()) continue;
            const int code = bar->HitTest(x, y);
            if (code) {
                result.target = bar->Name();
                result.id = code;
                NaviCommand cmd = result;
                ProcessCommand(cmd);
                return result;
            }
        }
        return result;
    }
    const bool menuOpen = !m_menuName.IsEmpty();
    // With a menu open, the tap is consumed even if no control claims it.
    if (menuOpen) result.id = 1;
    CString taken;
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        NaviControl* c = *it;
        if (Filtered(c) || !c->IsVisible() || !c->IsEnabled()) continue;
        const int code = c->HitTest(x, y + MenuShift(c));
        if (!code) continue;
        taken = c->Name();
        result.target = taken;
        result.id = code;
        // A launcher tap while a menu is open becomes a close request, which ProcessCommand passes
        // to SetMenuMode.
        if (taken == kLauncherName && menuOpen) result.id = kCmdLauncherClose;
        NaviCommand cmd = result;
        ProcessCommand(cmd);
        // The caller sees 1 whatever code the control gave; the code itself went to
        // ProcessCommand.
        result.id = 1;
        break;
    }
    // A tap nothing took, while the waypoint sub-mode is on, ends it and hides the bar.
    if (result.id == 0 && m_subMode == kWaypointBarName) {
        m_subMode.Empty();
        HideWaypointBar();
    }
    // A tap taken by anything but the tool bar or the waypoint bar, or any tap with a menu open,
    // ends the sub-mode, hides the waypoint bar and reports a map move.
    if ((!taken.IsEmpty() || menuOpen) && taken != u"ToolBar" && taken != kWaypointBarName) {
        m_subMode.Empty();
        HideWaypointBar();
        SendTarget(kTargetMapMove);
    }
    return result;
}

void NaviMainScreen::ToggleTaskbar(NaviCommand& out) {
    // Only a show raises the one-shot flag read by TakeTaskbarShownEvent; a hide does not.
    if (!m_taskbarShown) {
        out.target = u"TASKBAR_SHOW";
        m_taskbarShown = true;
        m_taskbarShownEvent = true;
    } else {
        out.target = u"TASKBAR_HIDE";
        m_taskbarShown = false;
    }
}

void NaviMainScreen::MainMenuTap(NaviCommand& out) {
    // Handles a basic-menu choice. Several entries close the menu, one toggles the taskbar, and
    // one switches to the advanced menu. The two tab entries become one tab event, carrying the
    // entry in out.text and setting m_uiType to 1 or 2. Unmatched entries close the menu. Idle
    // ticks stop on every choice and restart only on the switch, and the event goes to the
    // listener in every case.
    const CString entry = m_basicMenu->GetSelectedName();
    out.target = entry;
    StopIdleTicks();
    if (entry == u"명칭검색" || entry == u"주변검색" || entry == u"주소검색" || entry == u"테마검색" ||
        entry == u"메뉴닫기") {
        SetMenuMode(kCmdMenuClose);
    } else if (entry == u"윈도버튼") {
        ToggleTaskbar(out);
    } else if (entry == u"볼륨" || entry == u"종료") {
        // passed on as they are
    } else if (entry == u"메뉴전환") {
        SetMenuMode(kCmdMenuAdvanced);
        ResetIdleTicks();
    } else if (entry == u"텝_출발지" || entry == u"텝_목적지") {
        out.target = u"텝_초보메뉴";
        out.text = entry;
        m_uiType = entry == u"텝_출발지" ? 1 : 2;
    } else {
        SetMenuMode(kCmdMenuClose);
    }
    Send(out);
    Refresh();
}

void NaviMainScreen::OtherMenuTap(NaviCommand& out, bool advanced) {
    // Handles the advanced menu and NaviMyMenu. Switching from the advanced menu goes back to
    // whichever menu m_myMenuOn selects, and from NaviMyMenu it goes to the advanced one. Entries
    // the advanced menu can open as a page keep it open, and unmatched entries close it.
    const CString entry = advanced ? m_advancedMenu->GetSelectedName() : m_myMenu->GetSelectedName();
    out.target = entry;
    StopIdleTicks();
    if (entry == u"메뉴전환") {
        SetMenuMode(advanced ? (m_myMenuOn ? kCmdMenuMine : kCmdMenuBasic) : kCmdMenuAdvanced);
        ResetIdleTicks();
    } else if (entry == u"최근목적지관리" || entry == u"최근목적지") {
        out.target = u"최근목적지";
        SetMenuMode(kCmdMenuCloseRecent);
    } else if (entry == u"윈도버튼") {
        ToggleTaskbar(out);
        // The menu closes only when the taskbar has just been shown.
        if (m_taskbarShown) SetMenuMode(kCmdMenuCloseRecent);
    } else if (entry == u"볼륨") {
        // passed on as it is
    } else if (entry == u"메뉴버튼") {
        out.target = u"메뉴없음";
    } else if (m_advancedMenu->ShowPage(entry)) {
        ResetIdleTicks();
    } else {
        SetMenuMode(kCmdMenuCloseRecent);
    }
    Send(out);
    Refresh();
}

void NaviMainScreen::ToolBarTap(NaviCommand& out) {
    // Outside highway mode, the tool command also goes to the waypoint bar. The "경유지" tool toggles
    // the sub-mode. The first tap opens it and asks to add a waypoint when none is selected,
    // otherwise sends id 0. The second tap cancels and hides the bar. Any other tool ends the
    // sub-mode, while "경유지" in highway mode does nothing extra.
    const CString tool = m_toolBar->GetSelectedName();
    out.target = tool;
    m_toolBar->ClearBackFlag();
    if (!m_highwayMode) m_waypointBar->ProcessCommand(out);
    if (tool == u"경유지" && !m_highwayMode) {
        NaviCommand sub;
        sub.target = kWaypointBarName;
        if (m_subMode == kWaypointBarName) {
            m_subMode.Empty();
            sub.control = u"설정취소";
            HideWaypointBar();
        } else {
            m_subMode = kWaypointBarName;
            if (m_waypointBar->GetCurrentIndex() == -1)
                sub.control = u"경유지추가";
            else
                sub.id = 0;
        }
        Send(sub);
    } else if (tool != u"경유지") {
        m_subMode.Empty();
        HideWaypointBar();
    }
    Send(out);
    Refresh();
}

void NaviMainScreen::ProcessCommand(NaviCommand& cmd) {
    // Pen-down commands carry their point in param1 and param2.
    if (cmd.target == kTargetPenDown) {
        OnPenDown(cmd.param1, cmd.param2);
        return;
    }
    // Any target other than main is a control's tap result. It plays the click and is turned into
    // a listener event named after that control.
    if (cmd.target != kTargetMain) {
        PlayClick();
        NaviCommand out;
        out.target = cmd.target;
        out.id = 0;
        const CString& t = cmd.target;
        if (t == kLauncherName) {
            // A launcher tap other than a close reopens the last menu mode, or during simulation
            // asks for the simulation dialog instead.
            if (cmd.id == kCmdLauncherClose) {
                SetMenuMode(kCmdMenuClose);
            } else {
                m_toolBar->ClearBackFlag();
                if (m_simulation)
                    SendTarget(u"SimulDlgOn");
                else if (IsMenuMode(m_mode))
                    SetMenuMode(m_mode);
                ResetIdleTicks();
            }
            Refresh();
        } else if (t == u"NaviMenu") {
            MainMenuTap(out);
        } else if (t == u"NaviMenuAdv" || t == u"NaviMyMenu") {
            OtherMenuTap(out, t == u"NaviMenuAdv");
        } else if (t == u"ToolBar") {
            ToolBarTap(out);
        } else if (t == u"Gps") {
            if (!m_simulation) {
                // The event id is 1 only when the map is not following the car.
                if (!m_followCar) out.id = 1;
                Send(out);
            }
        } else if (t == u"RouteResult" || t == u"Zarn") {
            if (!m_simulation) Send(out);
        } else if (t == kWaypointBarName) {
            // Reports the chosen entry and index and ends the sub-mode, without hiding the bar.
            out.control = m_waypointBar->GetSelectedName();
            out.id = m_waypointBar->GetCurrentIndex();
            m_subMode.Empty();
            Send(out);
            Refresh();
        } else if (t == u"고속모드" || t == u"보행자" || t == u"지점등록" || t == u"SafeZone" ||
                   t == u"TrafficUpdateRoute" || t == u"EventString" || t == u"ExLevelBar" ||
                   t == u"LevelBar" || t == u"ReRoute" || t == u"Compass" || t == u"Guide" || t == u"Mute") {
            out.id = cmd.id;
            Send(out);
            Refresh();
        } else if (t == u"POIBAR") {
            // Passed on with its code, but without a refresh request.
            out.id = cmd.id;
            Send(out);
        }
        return;
    }
    // Controls see a main-target command before the screen updates its own fields.
    Broadcast(cmd);
    switch (cmd.id) {
    case kCmdScreenSize:
        m_screenWidth = cmd.param1;
        m_screenHeight = cmd.param2;
        break;
    case kCmdFollowCar:
        m_followCar = true;
        break;
    case kCmdFollowOff:
        m_followCar = false;
        break;
    // Each of the three closes runs SetMenuMode, and each one broadcasts m_mode.
    case kCmdCloseMenus:
        SetMenuMode(kCmdMenuClose);
        SetMenuMode(kCmdMenuCloseRecent);
        SetMenuMode(kCmdMenuCloseOther);
        break;
    case kCmdRestoreMenu:
        // Reopens the last menu only when the stored mode is a menu mode; idle ticks restart
        // either way.
        if (IsMenuMode(m_mode)) SetMenuMode(m_mode);
        ResetIdleTicks();
        break;
    default:
        break;
    }
}
