// The main view's map level, view mode, map moves and map taps.
#include "app/view/CMainView.h"

#include "app/shell/CMainFrame.h"
#include "commondlg/CNaviCommonDlg.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/window/AfxControls.h"
#include "position/GuideManager.h"
#include "skinui/main/NaviMainScreen.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The map window takes its rotation in radians from the x axis as π/2 − heading·π/180, so heading
// 0 gives π/2 and heading 90 gives 0.
constexpr double kPi = 3.14159265358979323846;

// Bird's-eye viewing distance by level.
constexpr std::int32_t kBirdDistance[16] = {100000, 100000, 100000, 16000, 4000, 2000, 1000, 500,
                                            250,    130,    80,     50,    50,   50,   50,   50};
// The map window's three level masks by level.
constexpr int kMaskLevels[3][16] = {{1, 1, 1, 2, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14, 15},
                                    {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14},
                                    {1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13}};
// Side offset of the traffic arrows by level (0-16) and the lowest level of each traffic layer.
constexpr std::int32_t kTrafficOffset[17] = {1000, 1000, 1000, 700, 700, 700, 700, 600, 330,
                                             165,  85,   50,   50,  50,  50,  50,  100};
// A traffic layer shows when its value is at most the level; at level 7 layers 0, 1 and 3 show,
// and layer 2, which needs 8, does not.
constexpr int kTrafficLowestLevel[4] = {0, 6, 8, 7};

// Every per-level table here and each record's entries are read through this clamp, so level 16
// reads index 15 and a negative level reads index 0 instead of running off the 16 entries.
int LevelIndex(int level) {
    return std::clamp(level, 0, 15);
}

// A null screen counts as no menu, so after a true answer the caller may use the screen pointer
// without checking it again.
bool MenuOpen(const NaviMainScreen* screen) {
    return screen && !screen->GetMenuName().IsEmpty();
}

} // namespace

float CMainView::GetLevelScale(int level) const {
    return m_doc ? m_doc->LevelScale(level) : 0.0f;
}

// Counts the levels in use from level 1 upward and answers the n-th; with levels 2, 4, 5 and 7 in
// use, n 3 gives 5. No document, n below 1 or too few used levels give -1, which makes a test such
// as level > StepToLevel(4) true for every level from 0 up.
int CMainView::StepToLevel(int n) const {
    if (!m_doc || n < 1) return -1;
    int used = 0;
    for (int level = 1; level <= CMapDocState::kLevels; ++level)
        if (m_doc->LevelInUse(level) && ++used == n) return level;
    return -1;
}

// The starting level is never returned: a positive step searches from+1 up to kMaxLevel, any other
// step from-1 down to 1, and -1 means no used level lies that way.
int CMainView::NextUsedLevel(int from, int step) const {
    if (!m_doc) return -1;
    if (step > 0) {
        for (int level = from + 1; level <= kMaxLevel; ++level)
            if (m_doc->LevelInUse(level)) return level;
    } else {
        for (int level = from - 1; level >= 1; --level)
            if (m_doc->LevelInUse(level)) return level;
    }
    return -1;
}

// With keepView the view mode and scale stay as they are, kind-4 layers are hidden even where
// their entry says shown, and every traffic layer is hidden.
void CMainView::SetMapLevel(int level, bool keepView) {
    const int i = LevelIndex(level);
    if (!keepView) {
        // Bird's-eye mode 2 uses the window's view mode 1 with a distance from kBirdDistance; any
        // mode other than 1 or 2 is stored back as 0 and drawn flat at the level's scale.
        if (m_viewMode == 2) {
            m_mapWnd.SetViewMode(1);
            m_mapWnd.SetBirdViewDistance(kBirdDistance[i]);
        } else {
            if (m_viewMode != 1) m_viewMode = 0;
            m_mapWnd.SetViewMode(0);
            m_mapWnd.SetScale(GetLevelScale(level));
        }
    }
    // The car's place on the screen follows the view mode and the nearby search's markers; it
    // takes effect at the map's next centring.
    UpdateCenterOffset();
    // The three masks come from the same clamped index, so level 5 sets 5, 4 and 3.
    m_mapWnd.SetLevelMasks(kMaskLevels[0][i], kMaskLevels[1][i], kMaskLevels[2][i]);
    if (m_doc) {
        for (const MapLayerRecord& record : m_doc->layers) {
            int index = -1;
            CMapLayerFile* layer = FindMapLayer(record.name, &index);
            if (!layer) continue;
            // Entry bytes used here: [0] equal to 1 shows the layer, [1] is the document colour
            // index and [3] the pen width of kinds 2 and 5.
            const std::uint8_t* entry = record.Entry(i);
            const int kind = layer->GetKind();
            if (entry[0] == 1 && !(keepView && kind == 4)) {
                m_mapWnd.ShowLayer(index, 1);
                layer->SetColor(m_doc->Colour(entry[1]));
                if (kind == 2 || kind == 5) layer->SetPenWidth(entry[3]);
            } else {
                m_mapWnd.ShowLayer(index, 0);
            }
        }
    }
    // Nearby facilities: the chosen category's layer only, and only above the fourth level in
    // use. A category outside the ten layers shows none.
    const bool facilities = level > StepToLevel(4);
    for (int k = 0; k < 10; ++k) ShowLayerByName(kFacilityLayers[k], facilities && k == m_facilityCategory);
    const bool pois = level > StepToLevel(6);
    // The setting picks one of the seven POI layers, shown only above the sixth level in use; a
    // value outside 0-6 shows none.
    const int poi = m_config->GetValue(SettingId::FacilityIcons);
    for (int k = 0; k < 7; ++k) ShowLayerByName(kPoiLayers[k], pois && k == poi);
    // m_trafficDrawn records whether this call left the traffic layers on.
    if (!m_trafficDisplay || keepView) {
        for (const char16_t* file : kTrafficLayers) ShowLayerByName(file, false);
        m_trafficDrawn = false;
    } else {
        m_trafficDrawn = true;
        // Arrows appear above level 7 only; the offset table has 17 entries, so the level is
        // clamped to 0-16 there and level 16 reads 100.
        m_mapWnd.SetTrafficArrows(level > 7 ? 1 : 0);
        m_mapWnd.SetTrafficOffset(kTrafficOffset[std::clamp(level, 0, 16)]);
        for (int k = 0; k < 4; ++k) ShowLayerByName(kTrafficLayers[k], kTrafficLowestLevel[k] <= level);
    }
}

// Mode 0 is north-up and zeroes the heading, mode 1 keeps the heading, mode 2 is bird's-eye; any
// other value resets m_viewMode and the heading without touching the window. The main window is
// sent m_viewMode, not the argument, so callers store the mode first, as CycleViewMode and
// ApplyDisplaySettings do.
void CMainView::ApplyViewMode(int mode) {
    const int i = LevelIndex(m_mapLevel);
    switch (mode) {
    case 0:
        m_heading = 0;
        m_mapWnd.SetViewMode(0);
        m_mapWnd.SetScale(GetLevelScale(m_mapLevel));
        break;
    case 1:
        m_mapWnd.SetViewMode(0);
        m_mapWnd.SetScale(GetLevelScale(m_mapLevel));
        break;
    case 2:
        m_mapWnd.SetViewMode(1);
        m_mapWnd.SetBirdViewDistance(kBirdDistance[i]);
        break;
    default:
        m_viewMode = 0;
        m_heading = 0;
        break;
    }
    UpdateCenterOffset();
    SendMain(2035, m_viewMode);
    m_mapWnd.SetLevelMasks(kMaskLevels[0][i], kMaskLevels[1][i], kMaskLevels[2][i]);
}

void CMainView::CycleViewMode() {
    // Modes run 0, 1, 2, 0; the new mode is stored in the settings and saved at once.
    m_viewMode = (m_viewMode + 1) % 3;
    ApplyViewMode(m_viewMode);
    m_config->SetValue(SettingId::MapViewMode, m_viewMode);
    m_config->SaveSettings(-1);
    ApplyCurrentLevel();
    // The centre is the simulated car while a drive runs and its x is not negative, otherwise the
    // document's last centre, otherwise the window's own centre.
    std::int32_t x = 0, y = 0;
    if (IsSimulating() && m_carX >= 0) {
        x = m_carX;
        y = m_carY;
    } else if (m_doc) {
        x = m_doc->mapX;
        y = m_doc->mapY;
    } else {
        m_mapWnd.GetCenter(x, y);
    }
    m_mapWnd.SetCenter(x, y, kPi / 2 - (m_viewMode == 0 ? 0 : m_heading) * kPi / 180);
    if (!m_mapWnd.IsDragging()) {
        m_mapWnd.RequestRedraw(1);
        if (m_mapWnd.m_hWnd) m_mapWnd.UpdateWindow();
    }
}

// Coordinates are capped from above only: up to 1536000 by 1600000 below level 4 and 576000 by
// 660000 from level 4 up; a negative value passes unchanged.
void CMainView::MoveMapTo(std::int32_t x, std::int32_t y, int heading) {
    const float scale = GetLevelScale(m_mapLevel);
    if (m_mapLevel < 4) {
        x = std::min<std::int32_t>(x, 1536000);
        y = std::min<std::int32_t>(y, 1600000);
    } else {
        x = std::min<std::int32_t>(x, 576000);
        y = std::min<std::int32_t>(y, 660000);
    }
    const bool split = m_mapWnd.IsSplit();
    // A move to the same centre, heading and split state skips the recentring and, outside split
    // mode, requests only redraw 0; m_lastHeading and m_lastSplit exist for this test.
    if (m_doc && x == m_doc->mapX && y == m_doc->mapY && heading == m_lastHeading && split == m_lastSplit) {
        if (!split) m_mapWnd.RequestRedraw(0);
        return;
    }
    // The heading index counts 10-degree steps; division truncates toward zero, so heading 355
    // gives 35 and heading -15 gives -1, wrapped to 35.
    switch (m_viewMode) {
    case 0:
        heading = 0;
        m_mapWnd.SetScale(scale);
        break;
    case 1:
        // Kept in 0-35 also for a negative heading.
        m_headingIndex = ((heading / 10) % 36 + 36) % 36;
        m_mapWnd.SetScale(scale);
        break;
    case 2:
        // Bird's-eye sets no scale here; its viewing distance stays as the level set it.
        m_headingIndex = ((heading / 10) % 36 + 36) % 36;
        break;
    default:
        break;
    }
    UpdateCenterOffset();
    m_heading = heading;
    m_lastHeading = heading;
    m_lastSplit = split;
    if (m_doc) {
        m_doc->mapX = x;
        m_doc->mapY = y;
    }
    m_mapWnd.SetCenter(x, y, kPi / 2 - heading * kPi / 180);
    if (!split) m_mapWnd.RequestRedraw(1);
}

void CMainView::TakeLevel(int level) {
    m_mapLevel = level;
    if (m_doc) m_doc->mapLevel = level;
    SetMapLevel(level);
}

// Step 1 goes to the next used level up, 2 down, and 3 only shows the extended level bar; the
// answer is true for steps 1 and 2 even at the end of the range, where the level stays.
bool CMainView::StepLevel(int step) {
    if (MenuOpen(m_mainScreen)) m_mainScreen->CloseMenu();
    int level = -1;
    if (step == 1)
        level = NextUsedLevel(m_mapLevel, 1);
    else if (step == 2)
        level = NextUsedLevel(m_mapLevel, -1);
    else if (step == 3) {
        m_exLevelBarShown = true;
        m_mapWnd.RequestRedraw(1);
    }
    if (level > 0) {
        TakeLevel(level);
        // A level change shows the level bar with its countdown set to 15 and stops the automatic
        // return.
        m_levelBarCountdown = 15;
        m_levelBarShown = true;
        m_mapWnd.RequestRedraw(1);
        StopAutoReturn();
    }
    return step == 1 || step == 2;
}

bool CMainView::SetLevelFromBar(int level) {
    // Value 20 from the bar closes the extended level bar instead of choosing a level.
    if (level == 20) {
        m_exLevelBarShown = false;
        m_mapWnd.RequestRedraw(1);
        return true;
    }
    // The level tables hold levels 1 to 16.
    if (level < 1 || level > CMapDocState::kLevels || level == m_mapLevel) return false;
    if (MenuOpen(m_mainScreen)) m_mainScreen->CloseMenu();
    TakeLevel(level);
    m_levelBarCountdown = 15;
    m_levelBarShown = true;
    m_mapWnd.RequestRedraw(1);
    StopAutoReturn();
    return true;
}

// WM_LBUTTONDOWN records the press and forwards it to the main screen; any other message is
// handled as the release, measured against that press.
void CMainView::OnMapPen(UINT message, int x, int y) {
    if (message == WM_LBUTTONDOWN) {
        m_penDown = POINT{x, y};
        NaviCommand cmd;
        cmd.target = kTargetPenDown;
        cmd.id = kCmdPenDown;
        cmd.param1 = x;
        cmd.param2 = y;
        if (m_mainScreen) m_mainScreen->ProcessCommand(cmd);
        return;
    }
    const bool menuOpen = MenuOpen(m_mainScreen);
    if (menuOpen) m_mainScreen->ResetIdleTicks();
    // Horizontal movement is tested first, so a diagonal swipe zooms: rightward zooms in, leftward
    // zooms out.
    if (std::abs(x - m_penDown.x) > kSwipePixels) {
        if (x > m_penDown.x)
            ZoomIn();
        else
            ZoomOut();
        return;
    }
    if (std::abs(y - m_penDown.y) > kSwipePixels) {
        if (menuOpen) return;
        // Follow the vehicle again (the map goes to it).
        StartFollowing();
        return;
    }
    NaviCommand taken;
    if (m_mainScreen) {
        taken = m_mainScreen->OnTap(x, y);
        // A taskbar left shown, unless this tap is what showed it, is hidden by going full screen
        // again.
        if (!m_mainScreen->TakeTaskbarShownEvent() && m_mainScreen->IsTaskbarShown()) {
            if (CMainFrame* frame = CMainFrame::Get()) frame->ShowFullScreen();
            m_mainScreen->SetTaskbarShown(false);
        }
    }
    if (taken.id >= 1) {
        if (m_mainScreen && m_mainScreen->IsExitRequested()) {
            // Inside a simulated drive the exit waits until the drive's loop has unwound.
            if (DeferExitDuringDrive()) return;
            CWaitCursor wait;
            ShutdownDevices();
            if (CMainFrame* frame = CMainFrame::Get()) frame->OnClose();
        }
        return;
    }
    std::int32_t mx = x, my = y;
    // A negative map coordinate means the tap fell off the map: start and goal picks fall back to
    // moving, and other modes stay.
    m_mapWnd.ScreenToMap(mx, my);
    if (mx < 0 || my < 0) {
        if (m_pointPickMode == kPickStart || m_pointPickMode == kPickGoal) m_pointPickMode = kPickMove;
        return;
    }
    // The place name comes from the area search; when that finds nothing, the status line's
    // previous name is returned.
    auto name = [&]() {
        char answer[CAdminSearch::kAnswerSize] = {};
        if (m_adminSearch.DoSrch(mx, my, answer)) m_status.SetPlaceName(CString(Cp949ToUtf16(answer)));
        return m_status.PlaceName();
    };
    switch (m_pointPickMode) {
    case kPickZoomIn:
    case kPickZoomOut: {
        StopFollowing();
        // At the end of the level range the level stays and the map still centres on the tap;
        // these modes return before the reset below, so every later tap zooms again.
        const int level = NextUsedLevel(m_mapLevel, m_pointPickMode == kPickZoomIn ? 1 : -1);
        if (level > 0) TakeLevel(level);
        MoveMapTo(mx, my, m_heading);
        return;
    }
    case kPickMove:
        if (!menuOpen) StartAutoReturn();
        StopFollowing();
        MoveMapTo(mx, my, m_heading);
        return;
    case kPickStart:
        StopFollowing();
        // A start refused on its road is not the user's start: the search takes the vehicle.
        if (!ConfirmPointOnTunnel(m_routeManager.SetStart(mx, my, name()), 0))
            m_routeManager.EditedRoute().startSet = 0;
        MoveMapTo(mx, my, m_heading);
        return;
    case kPickGoal:
        StopFollowing();
        if (m_pedestrian.On()) {
            // On foot the point becomes the pedestrian target instead of the car's destination.
            m_pedestrian.TakeTarget(mx, my, name());
        } else {
            const int road = m_routeManager.SetGoal(mx, my, name());
            // Only a goal that was replaced is put back: a refused one left the old goal in place.
            if (!ConfirmPointOnTunnel(road, 1) && road >= 1) m_routeManager.RestorePrevGoal();
        }
        MoveMapTo(mx, my, m_heading);
        return;
    default:
        break;
    }
    const int mode = m_pointPickMode;
    // Screen mode 2004 keeps the pick mode during the waypoint call below; after it the mode is
    // moving in every case.
    if (!m_mainScreen || m_mainScreen->GetMode() != 2004) m_pointPickMode = kPickMove;
    if (mode == kPickWaypoint) {
        const CString place = name();
        MoveMapTo(mx, my, m_heading);
        AddWaypoint(mx, my, place);
    } else if (mode == kPickMoveWaypoint) {
        const CString place = name();
        MoveMapTo(mx, my, m_heading);
        MoveWaypointTo(mx, my, place);
    }
    m_pointPickMode = kPickMove;
}

// Bit 2 of the night setting turns the window's night hours on, while bit 1 drives the colour
// scheme; pedestrian mode is entered or left only when pedestrianBefore and the current setting
// differ in being non-zero, and result 3 also restores the main screen.
void CMainView::ApplyDisplaySettings(int pedestrianBefore, int result) {
    m_mapWnd.SetNightHours((m_config->GetValue(SettingId::NightColours) & 2) ? 1 : 0,
                           m_config->GetValue(SettingId::NightStartHour),
                           m_config->GetValue(SettingId::NightEndHour));
    m_viewMode = m_config->GetValue(SettingId::MapViewMode);
    ApplyViewMode(m_viewMode);
    const int pedestrian = m_config->GetValue(SettingId::PedestrianMode);
    // A changed mode is entered or left as a whole: engine, guidance, controls and target.
    if ((pedestrian != 0) != (pedestrianBefore != 0)) {
        if (pedestrian != 0)
            EnterPedestrianMode();
        else
            LeavePedestrianMode();
    }
    if (result == 3) RestoreMainScreen();
    ApplyCurrentLevel();
    m_mapWnd.RequestRedraw(1);
}
