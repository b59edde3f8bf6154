// The view's part of each GPS fix, and its answers to pedestrian mode (drive/PedestrianMode).
//
// A fix is worked in two halves. The GPS reader thread's half (matching, trail, guidance, route
// progress) is drive/FixWork's; this file answers what it asks of the view (IFixHost) and applies,
// on the user-interface thread, the snapshot each fix leaves: everything the user sees (vehicle,
// guidance display, highway bar, safe-zone sign, following and the menus, the route cancelled at
// arrival), posted on the view's work queue and run there in the order of the fixes.
#include "app/view/CMainView.h"

#include "app/drive/HighwayMode.h"
#include "app/drive/HighwayPanel.h"
#include "app/drive/ViewPositionShell.h"
#include "app/shell/LockSet.h"
#include "app/shell/UiWorkQueue.h"
#include "base/Coords.h"
#include "config/NaviConfig.h"
#include "position/GuideManager.h"
#include "route/MRFormat.h"
#include "position/LocusRecorder.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/main/NaviHighwayBar.h"
#include "skinui/main/NaviMainScreen.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kAutoReturnFixes = 15;
constexpr const char16_t* kPedestrianControl = u"보행자";
constexpr const char16_t* kHighwayBar = u"TrackBar";
constexpr const char16_t* kSafeZone = u"SafeZone";

// The map back on the vehicle after this many fixes: 15, or 15 over a positive fix rate.
int AutoReturnLimit(int fixRate) {
    return fixRate > 0 ? kAutoReturnFixes / fixRate : kAutoReturnFixes;
}

} // namespace

// ---- engines ----

bool CMainView::OpenMatchNetwork() {
    return m_matcher.OpenNetwork(m_config ? m_config->GetDataFolder() : u"");
}

bool CMainView::GetMatchedVehicle(std::int32_t& mapX, std::int32_t& mapY, int& heading) const {
    const MatchResult v = m_matcher.Vehicle();
    if (!v.HasPosition()) return false;
    NetToMapCoord(v.x, v.y, mapX, mapY);
    heading = v.heading;
    return true;
}

IPositionShell* CMainView::GetPositionShell() const {
    return m_positionShell.get();
}

void CMainView::ClearMatchState() {
    RequestMatcherReset();
    m_matcher.ForgetVehicle();
    m_fixWork.ForgetMatchedFix();
    SetFix(GpsPosRecord{}, false);
    SetMatchedVehicle(0, 0, 0, -1, -1);
    // A re-route now plans from the route's own start, as after a fix without a position.
    SetRerouteStart(RerouteStart{});
}

// ---- what the GPS thread's half asks of the view ----

void CMainView::OnGpsFix(const GpsPosRecord& fix) {
    m_fixWork.OnFix(fix);
}

CGuideManager* CMainView::FixGuide() {
    return m_guide.get();
}

void CMainView::FixRerouteStart(const RerouteStart& start) {
    SetRerouteStart(start);
}

void CMainView::FixTrailPoint(std::int32_t x, std::int32_t y) {
    if (!m_config || !m_config->GetValue(SettingId::DrivingTrail)) return;
    std::lock_guard trail(m_locusLock);
    if (m_locus) m_locus->AddPoint(x, y);
}

void CMainView::PostFixSnapshot(const FixSnapshot& snap) {
    if (m_uiQueue) m_uiQueue->Post([this, snap] { ApplyFixSnapshot(snap); });
}

// ---- the user-interface thread's half ----

NaviControl* CMainView::MainControl(const char16_t* name) const {
    return m_mainScreen ? m_mainScreen->FindControl(name) : nullptr;
}

void CMainView::ApplyFixSnapshot(const FixSnapshot& snap) {
    m_fixOffMap = snap.offMap;
    if (snap.offMap) {
        // Off the map there is no highway ahead: its panel goes (the route's figures stay as the
        // last fix on the map left them, until a fix on the map is guided again).
        m_guideInfo.highway = false;
        m_guideInfo.hasNext = false;
        m_guideInfo.rows = 0;
        if (m_highwayMode) m_highwayMode->HideHighwayPanel();
    }
    if (snap.guided) {
        CGuideInfo info = snap.guide;
        // A frozen highway panel keeps the facilities it shows.
        if (!snap.highwayFilled) {
            info.facilityCount = m_guideInfo.facilityCount;
            info.rows = m_guideInfo.rows;
            std::copy(std::begin(m_guideInfo.row), std::end(m_guideInfo.row), std::begin(info.row));
            info.hasNext = m_guideInfo.hasNext;
            info.next = m_guideInfo.next;
        }
        m_guideInfo = info;
        m_offRouteCount = snap.offRoute;
        if (m_highwayPanel) {
            if (snap.highwayList) {
                NaviCommand list;
                list.target = snap.highwayList;
                m_highwayPanel->ProcessEvent(list);
            }
            if (snap.highwayFilled && snap.guide.hasNext) m_highwayPanel->SetNextFacility(snap.guide.next.id);
        }
    }
    SyncHighwayPanelView();
    // A route search started now begins at the vehicle's link; off the network it begins at the
    // vehicle's position instead.
    SetFix(snap.fix, snap.fix.status == 'A');
    if (snap.fixKind == 1) {
        SetMatchedVehicle(static_cast<std::uint16_t>(snap.vehicle.mapId),
                          static_cast<std::uint16_t>(snap.vehicle.linkIndex),
                          static_cast<std::int8_t>(snap.vehicle.reverse), snap.vehicle.x, snap.vehicle.y);
        // The road the car is on, for the road status line (none off the roads).
        if (snap.vehicle.mapId >= 0 && snap.vehicle.linkIndex >= 0)
            SetCurrentRoad((snap.vehicle.link[10] >> 5) & 7, mrformat::U16(snap.vehicle.link + 12),
                           snap.vehicle.mapId, snap.vehicle.linkIndex);
        else
            SetCurrentRoad(0, 0);
    } else
        SetMatchedVehicle(0, 0, 0, -1, -1);
    if (snap.pedestrian && m_pedestrian.On()) m_pedestrian.UpdateDistance();
    auto* bar = dynamic_cast<NaviHighwayBar*>(MainControl(kHighwayBar));
    if (snap.hasPosition) {
        std::int32_t x = 0, y = 0;
        // The car mark and the map's centre show the car as drawn (kept moving with the car while
        // the matcher waits at a junction); everything else reads the matched record.
        NetToMapCoord(snap.drawn.x, snap.drawn.y, x, y);
        SetVehicle(x, y, snap.drawn.heading);
        if (bar) {
            bar->AddTravelled(snap.vehicle.moved);
            // Every fix guided along the route hands the bar the next facility, or none: past the
            // last one the bar goes back to the distance and time left.
            if (snap.guided && snap.routeStep) GiveNextFacilityToBar(*bar, m_guideInfo);
        }
        // The last vehicle position is the matched place: a route planned without a fix starts
        // there, and the next start begins there.
        if (m_doc) NetToMapCoord(snap.vehicle.x, snap.vehicle.y, m_doc->vehicleX, m_doc->vehicleY);
        if (m_mapWnd.m_hWnd) {
            // Following the car, the map is moved to it (and drawn with it there). Moved away, the
            // map stays where the user put it and is drawn again as it stands, with what this fix
            // changed on it: the car and its circle where the car is now, the trail, the alert.
            if (m_followVehicle)
                m_mapWnd.Invalidate(FALSE);
            else
                m_mapWnd.RequestRedraw(1);
        }
    }
    if (snap.arrived) m_arrived = true;
    // Guidance ended at the destination: the route goes, unless the user has taken the map off
    // the vehicle since that fix (then the route stays for the user to look at).
    if (snap.guidanceEnded && m_followVehicle) {
        ++m_arrivalCancels;
        CancelRoute(false, false);
    }

    const int limit = AutoReturnLimit(snap.fixRate);
    if (m_autoReturn >= 0) ++m_autoReturn;
    const bool routeChanged = m_fixWork.TakeRouteChanged();
    if ((m_autoReturn >= 0 && m_autoReturn >= limit) || routeChanged) {
        m_autoReturn = kAutoReturnStopped;
        if (m_doc)
            SetLevel(m_doc->mapLevel);
        else
            ApplyCurrentLevel();
        SetGpsState(snap.fixKind);
        StartFollowing();
        if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
    }

    if (m_mainScreen && m_mainScreen->GetIdleTicks() >= 0) {
        m_mainScreen->TickIdle();
        if (m_mainScreen->GetIdleTicks() >= limit) {
            const bool resultShown = m_mainScreen->IsRouteResultMode();
            m_mainScreen->CloseMenu();
            if (resultShown) AcceptRoute(3);
            m_mainScreen->StopIdleTicks();
        }
    }

    if (!IsSimulating()) {
        if (auto* mark = dynamic_cast<NaviSafeZoneMark*>(MainControl(kSafeZone))) {
            if (snap.guided)
                m_events.SetSafeZoneKind(
                    ShowSafeZoneAlert(*mark, snap.alert, (snap.vehicle.link[10] >> 5) & 7));
            mark->TickBlink();
        }
    }
}

void CMainView::GiveNextFacilityToBar(NaviHighwayBar& bar, const CGuideInfo& info) {
    // Off the highway no facility lies ahead, whatever a frozen highway panel still lists.
    if (!info.highway || !info.hasNext) {
        bar.ResetNextFacility();
        return;
    }
    const CGuideInfo::Facility& f = info.next;
    bar.SetNextFacility(CString(f.name.c_str()), CString(f.distanceText.c_str()), f.kind, f.distance, f.brand,
                        f.lpg, f.repair);
}

// ---- the safe-zone sign ----

int CMainView::ShowSafeZoneAlert(NaviSafeZoneMark& mark, const GuidePointNotice& a, int roadClass) {
    // The point's network x and y first (the sign, the map's alert symbol and the section deletion
    // read them there), the limit the sign shows, the distance and the point's kind; then its
    // heading, value and level, which the deletion stores.
    const bool alert = a.index >= 0 && a.x >= 1 && a.y >= 1;
    mark.SetAlert(alert ? a.x : -1, alert ? a.y : -1, a.speedLimit, a.distance, a.type, a.heading, a.value,
                  a.level, roadClass);
    return alert ? a.type : 0;
}

// ---- the highway panel ----

void CMainView::SyncHighwayPanelView() {
    if (!m_highwayPanel) return;
    m_fixWork.SetHighwayView(m_highwayPanel->held != 0, m_highwayPanel->GetPageIndex(),
                             m_highwayPanel->GetListType());
    // Made with the screen, the panel is active from then on: the route monitor has it decide at
    // each turn whether it shows (a hidden panel would otherwise never come back).
    m_routeWatch.SetHighwayPanelActive(m_highwayPanel->m_hWnd != nullptr);
}

void CMainView::OnHighwayPaging() {
    if (!m_highwayPanel) return;
    // The page the user turned to stays until the panel is tapped or the next manoeuvre is far.
    m_highwayPanel->held = 1;
    SyncHighwayPanelView();
    const MatchResult vehicle = m_matcher.Vehicle();
    {
        std::lock_guard guideLock(m_fixWork.GuideLock());
        if (m_guide && LockRouteForUser()) {
            CRoute* route = m_routeManager.SelectedRoute();
            CRoutePath* path = route && route->path && route->path->IsValid() ? route->path.get() : nullptr;
            m_guide->GetHighwayInfo(m_guideInfo, vehicle, path, m_highwayPanel->GetPageIndex(),
                                    m_highwayPanel->GetListType());
            UnlockRoute();
        }
    }
    UpdateHighwayPanel();
}

// ---- pedestrian mode's answers ----

void CMainView::ShowPedestrianControls(bool on) {
    if (NaviControl* walk = MainControl(kPedestrianControl)) walk->SetVisible(on);
    if (NaviHighwayBar* bar = PedestrianBar()) bar->SetPedestrian(on);
    if (on && m_mainScreen) m_mainScreen->SetHighwayDisplay(false);
}

NaviHighwayBar* CMainView::PedestrianBar() {
    return dynamic_cast<NaviHighwayBar*>(MainControl(kHighwayBar));
}

void CMainView::PedestrianGuidance(bool on) {
    {
        std::lock_guard lock(m_fixWork.GuideLock());
        if (m_guide) {
            m_guide->SetPedestrianMode(on);
            m_guide->Reset();
        }
    }
    if (on) m_guideInfo.Clear();
}

void CMainView::ClearPedestrianSetting() {
    if (m_config) m_config->SetValue(SettingId::PedestrianMode, 0);
}

void CMainView::PedestrianMapChanged() {
    UpdateCenterOffset();
    if (m_mapWnd.m_hWnd) m_mapWnd.Invalidate(FALSE);
}

void CMainView::UpdateCenterOffset() {
    double ry = 0.0;
    // As a ratio of half the map's height, down from the middle. While the nearby search shows its
    // markers the car stands higher, on the map left above the search's dialog.
    if (m_markers.Shown()) {
        ry = m_viewMode == 2 ? -0.4 : -0.48;
    } else if (m_viewMode == 2) {
        ry = 0.5;
    } else if (m_viewMode == 1) {
        ry = (m_followVehicle && !m_pedestrian.On()) || IsSimulating() ? 0.5 : 0.0;
    }
    m_mapWnd.SetCenterOffset(0.0, ry);
}
