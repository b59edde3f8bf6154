// The main view's answers to its searches (search/ViewSearches.h): how the screens are set up, a
// chosen place taken as a route point or a map move, and the view stepping aside while the nearby
// search previews facilities on the map; and the facility bar's entries, whose detail the searches
// show.
#include "app/view/CMainView.h"

#include "app/shell/ShellUtilities.h"
#include "base/Coords.h"
#include "config/NaviConfig.h"
#include "skinui/main/NaviMainScreen.h"
#include "skinui/main/NaviPoiBar.h"

#include <algorithm>

namespace {

constexpr int kBasicMenu = 2004;
// Settings: the facility category the map shows, and the point-of-interest bar's state.
// "NaviMain" commands: a search moved the map; the nearby search opens and closes.
constexpr int kCmdSearchShown = 100;
constexpr int kCmdAroundOpen = 113;
constexpr int kCmdAroundClosed = 114;
// The map level step at which each facility category (0-9) shows on the map.
constexpr int kLevelByCategory[10] = {6, 6, 5, 6, 6, 7, 8, 7, 6, 6};

} // namespace

bool CMainView::IsBasicMenu() const {
    return m_mainScreen && m_mainScreen->GetMode() == kBasicMenu;
}

int CMainView::MenuPointKind() const {
    switch (m_pointPickMode) {
    case kPickStart:
        return 1;
    case kPickGoal:
        return 2;
    case kPickWaypoint:
        return 3;
    default:
        // Only moving the map: the point kind the basic menu's tabs chose ("텝_출발지" 1,
        // "텝_목적지" 2), which the search screens show as their selected tab.
        return m_mainScreen ? m_mainScreen->GetUIType() : 4;
    }
}

CString CMainView::SearchDataFolder() {
    return m_doc ? m_doc->dataFolder : CString();
}

NaviRcBuilder* CMainView::SearchBuilder() {
    return m_mainScreen ? m_mainScreen->GetRcBuilder() : nullptr;
}

int CMainView::SearchScreenMode() {
    return m_mainScreen ? m_mainScreen->GetMode() : -1;
}

bool CMainView::SearchHasGoal() {
    return m_routeManager.HasGoal();
}

void CMainView::SearchCentre(std::int32_t& netX, std::int32_t& netY) {
    std::int32_t centreX = 0, centreY = 0;
    m_mapWnd.GetCenter(centreX, centreY);
    MapToNetCoord(centreX, centreY, netX, netY);
}

void CMainView::RepaintMapNow() {
    if (!m_mapWnd.m_hWnd) return;
    m_mapWnd.RequestRedraw(1);
    m_mapWnd.UpdateWindow();
}

void CMainView::SendSearchDone(const CString& screen) {
    SendMainText(kCmdSearchShown, screen.GetString());
}

bool CMainView::TakeChoice(const SearchChoice& choice, const CString& screen) {
    // A level step the level bar does not have keeps the current level.
    const int stepLevel = StepToLevel(choice.levelStep);
    const int level = stepLevel > 0 ? stepLevel : m_mapLevel;
    m_searchPoint = choice.pos;
    if (choice.directRoute) {
        if (choice.kind == 3) return AddWaypoint(choice.pos.x, choice.pos.y, choice.name);
        // The route point is set at the view's chosen point: hand the position over first,
        // without moving the map.
        SetChosenPoint(choice.pos.x, choice.pos.y);
        if (!SetRoutePointByKind(choice.kind, choice.name)) return false;
        SearchRouteAndShow();
        return true;
    }
    StopFollowing();
    m_lastHeading = -1;
    UseSelectedPoint(choice.pos.x, choice.pos.y, choice.kind, choice.name, true, level, 0);
    StartAutoReturn();
    if (IsBasicMenu()) {
        if (choice.kind == 1)
            m_pointPickMode = kPickStart;
        else if (choice.kind == 2)
            m_pointPickMode = kPickGoal;
    }
    SendSearchDone(screen);
    RepaintMapNow();
    return true;
}

// ---- the nearby search ----

int CMainView::OpenNearby() {
    // The screen previews facilities on the map: the map stays where it is put and the main
    // screen's overlay steps aside until the search ends.
    m_levelBeforeNearby = m_mapLevel;
    SetState(1);
    StopFollowing();
    StopAutoReturn();
    SendMain(kCmdAroundOpen);
    m_facilityCategory = m_config ? m_config->GetValue(SettingId::NearbyCategory) : m_facilityCategory;
    return m_facilityCategory;
}

void CMainView::PreviewNearby(std::int32_t netX, std::int32_t netY, int levelStep) {
    OnAroundPreview(netX, netY, levelStep);
}

void CMainView::CloseNearby() {
    SetState(2);
    SendMain(kCmdAroundClosed);
    RepaintMapNow();
}

void CMainView::NearbyCategory(int category) {
    // A category applied to the map. Only the ten facility layers have a category (and a level);
    // anything else from the record is not taken.
    if (category < -1 || category >= 10) return;
    m_facilityCategory = category;
    if (m_config) {
        m_config->SetValue(SettingId::NearbyCategory, category);
        m_config->SaveSettings(-1);
    }
    int level = m_mapLevel;
    if (category >= 0) level = std::max(level, StepToLevel(kLevelByCategory[category]));
    SetLevel(level);
}

void CMainView::NearbyBackToCar() {
    SetLevel(m_levelBeforeNearby);
    StartFollowing();
}

void CMainView::NearbyCancelled() {
    SetLevel(m_levelBeforeNearby);
    RestoreMainScreen();
}

void CMainView::NearbyDone() {
    if (m_mapWnd.m_hWnd) m_mapWnd.RequestRedraw(1);
    StartAutoReturn();
}

void CMainView::OnAroundPreview(std::int32_t x, std::int32_t y, int levelStep) {
    CMainView* view = Get();
    if (!view) return;
    // The bird's-eye view shows more ground at a level: one step lower keeps the facility in view.
    const int step = view->m_viewMode == 2 ? levelStep - 1 : levelStep;
    std::int32_t mapX = 0, mapY = 0;
    NetToMapCoord(x, y, mapX, mapY);
    const int level = view->StepToLevel(step);
    view->UseSelectedPoint(mapX, mapY, 4, CString(), true, level > 0 ? level : view->m_mapLevel, 0);
}

// ---- the facility bar ----

void CMainView::OnPoiBarSelect(int entry) {
    NaviPoiBar* bar =
        m_mainScreen ? dynamic_cast<NaviPoiBar*>(m_mainScreen->FindControl(u"POIBAR")) : nullptr;
    if (!bar) return;
    if (entry >= 1 && entry <= NaviPoiBar::kEntries) {
        const MapFeatureInfo& info = bar->Entry(entry - 1);
        // A free row has nothing to show.
        if (info.distance < 0) return;
        m_searches.ShowPoiDetail(POINT{info.x, info.y}, NaviPoiBar::EntryName(info), info.number);
    } else if (entry == 4 || entry == 5) {
        bar->SetCurrentEntry(-1);
        if (m_config) {
            m_config->SetValue(SettingId::PoiBarEntry, bar->GetCurrentEntry() ? 1 : 0);
            m_config->SaveSettings(-1);
        }
        RepaintMapNow();
    }
}
