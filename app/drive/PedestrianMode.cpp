#include "app/drive/PedestrianMode.h"

#include "app/drive/VehicleMatcher.h"
#include "base/Coords.h"
#include "commondlg/NaviMessageBox.h"
#include "mapview/MapWnd.h"
#include "position/Geometry.h"
#include "position/MRNetReader.h"
#include "route/RouteManager.h"
#include "skinui/main/NaviHighwayBar.h"

namespace {

constexpr DWORD kLockTry = 10; // ms
constexpr const char16_t* kUseTargetQuestion =
    u"보행자모드에서 설정하신 목적지를 차량용 모드의 목적지로 사용 하시겠습니까?";
constexpr POINT kNoTarget{-1, -1};

bool IsSet(POINT p) {
    return p.x >= 0 && p.y >= 0;
}

} // namespace

CPedestrianMode::CPedestrianMode(IPedestrianHost& host, CRouteManager& routes, CMapWnd& map,
                                 CVehicleMatcher& matcher)
    : m_host(host), m_routes(routes), m_map(map), m_matcher(matcher) {}

void CPedestrianMode::SetTarget(POINT target, const CString& name, bool picked) {
    m_target = target;
    m_targetName = name;
    // Only a picked target is pinned; otherwise the route's target is its destination.
    m_routes.SetPinnedPoint(picked ? target.x : -1, picked ? target.y : -1);
}

void CPedestrianMode::Enter() {
    if (m_host.PedestrianSimulating()) return;
    m_on = true;
    m_host.ShowPedestrianControls(true);
    m_host.PedestrianGuidance(true);
    if (m_routes.HasGoal())
        SetTarget(m_routes.GetGoalPos(), m_routes.GetGoalName(), false);
    else
        SetTarget(kNoTarget, CString(), false);
    UpdateDistance();
    if (m_routes.SelectedRoute()) m_host.ClearPedestrianArrival();
    m_host.PedestrianMapChanged();
}

void CPedestrianMode::Leave() {
    if (m_host.PedestrianSimulating()) return;
    if (IsSet(m_target) &&
        NaviMessageBox::ShowMessage(kUseTargetQuestion, NaviMessageBox::kQuestion) == NaviMessageBox::kYes) {
        int roadKind = 0;
        const bool held = m_host.LockPedestrianRoute();
        if (held) {
            roadKind = m_routes.SetGoal(m_target.x, m_target.y, m_targetName);
            m_host.UnlockPedestrianRoute();
        }
        // The question for a destination on a motorway, an overpass, an underpass or in a tunnel; a
        // target the route cannot take (no road near it) is said, not dropped in silence after the
        // user said yes.
        // Only a destination that was replaced is put back on a refusal.
        if (held && !m_host.ConfirmPedestrianGoal(roadKind) && roadKind >= 1 &&
            m_host.LockPedestrianRoute()) {
            m_routes.RestorePrevGoal();
            m_host.UnlockPedestrianRoute();
        }
    }
    SetTarget(kNoTarget, CString(), false);
    m_on = false;
    m_host.ShowPedestrianControls(false);
    m_host.ClearPedestrianSetting();
    m_host.PedestrianGuidance(false);
    m_host.PedestrianMapChanged();
}

void CPedestrianMode::TakeTarget(std::int32_t x, std::int32_t y, const CString& name) {
    SetTarget(POINT{x, y}, name, true);
    UpdateDistance();
    m_host.PedestrianGuidance(true);
}

void CPedestrianMode::UpdateDistance() {
    if (!IsSet(m_target)) return;
    std::int32_t cx = 0, cy = 0;
    m_map.GetCenter(cx, cy);
    std::int32_t tx = 0, ty = 0, mx = 0, my = 0;
    MapToNetCoord(m_target.x, m_target.y, tx, ty);
    MapToNetCoord(cx, cy, mx, my);
    // The x factor of each point from its map sheet; the reader is the engines', so it is read
    // under their lock (busy: the factors stay).
    {
        CVehicleMatcher::Hold engines(m_matcher, kLockTry);
        CMRNetReader* reader = engines.Held() ? CMRNetReader::GetInstance() : nullptr;
        if (reader && reader->IsOpen()) {
            DistanceScales& s = MeasureScales();
            MRMapRecord record;
            const int target = reader->FindMap(tx, ty);
            if (target >= 0 && reader->GetMapRecord(target, record)) s.xA = record.xScale * 0.00001;
            const int centre = reader->FindMap(mx, my);
            if (centre >= 0 && reader->GetMapRecord(centre, record)) s.xB = record.xScale * 0.00001;
            s.yA = s.yB = 0.30879;
        }
    }
    if (NaviHighwayBar* bar = m_host.PedestrianBar()) bar->SetDistances(MeasureDistance(tx, ty, mx, my), 0);
}
