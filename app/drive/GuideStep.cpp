// One guidance step for both drives (see GuideStep.h).
#include "app/drive/GuideStep.h"

#include "app/drive/GuideSafePoints.h"
#include "app/drive/HighwayPanel.h"
#include "base/Coords.h"
#include "position/GuideManager.h"
#include "route/RouteManager.h"

namespace guide_step {

void Guide(CGuideManager& guide, CRouteManager& routes, CGuideSafePoints& points, const MatchResult& car,
           CRoutePath* path, int item, int& cont, CGuideInfo& info) {
    if (!path) {
        guide.Guide(cont, car, nullptr, points.AlertPoints(), points.UserPoints(), 0, 0, 0, 0);
        guide.GetTurnInfo(info);
        return;
    }
    routes.UpdateProgress(static_cast<std::uint16_t>(car.mapId), static_cast<std::uint16_t>(car.linkIndex),
                          car.reverse, item, nullptr);
    std::int32_t wpX = 0, wpY = 0, destX = 0, destY = 0;
    const CRoute* route = routes.SelectedRoute();
    const int next = routes.PassedWaypoints();
    if (route && next >= 0 && next < route->waypoints.Count()) {
        const POINT wp = routes.GetWaypointPos(next);
        if (wp.x >= 0 && wp.y >= 0) MapToNetCoord(wp.x, wp.y, wpX, wpY);
    }
    const POINT goal = routes.GetGoalPos();
    if (goal.x >= 0 && goal.y >= 0) MapToNetCoord(goal.x, goal.y, destX, destY);
    guide.Guide(cont, car, path, points.AlertPoints(), points.UserPoints(), wpX, wpY, destX, destY);
    guide.GetTurnInfo(info);
    info.route = path;
    info.routeLength = path->TotalLength();
    info.routeTime = path->TotalTime();
}

const char16_t* FillHighway(CGuideManager& guide, const MatchResult& car, CRoutePath* path, int page,
                            int list, CGuideInfo& info) {
    guide.GetHighwayInfo(info, car, path, page, list);
    if (page != 0 || list == CHighwayPanel::kAll || info.hasNext) return nullptr;
    guide.GetHighwayInfo(info, car, path, 0, CHighwayPanel::kAll);
    return CHighwayPanel::ListCommand(list);
}

} // namespace guide_step
