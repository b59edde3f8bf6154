// The names velko-route gives the points of a route it saves, as the program names a point the
// user sets on the map: the place label nearest the point, as the point registration proposes it
// (the program's label layers, the list of its drawing configuration), else the name of the road
// the point is attached to. Read only for a route that is saved.
#pragma once

#include "mapview/MapLayerFile.h"
#include "platform/base/CString.h"
#include "route/RoadNameTable.h"
#include "route/RoutePlan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPointNames {
public:
    // The kinds of point, as the route engine attaches them.
    enum Kind { kStart = 0, kGoal = 1, kWaypoint = 2 };

    // dataFolder: the device's map data folder (CE path, "\MapData" or a card's).
    explicit CPointNames(const std::u16string& dataFolder);

    // The name of the point at map (x, y); empty when there is neither a label near it nor a
    // named road under it.
    CString Name(Kind kind, std::int32_t x, std::int32_t y);

private:
    std::vector<std::unique_ptr<CMapLayerFile>> m_layers;
    CRoutePlan m_plan;
    bool m_planOpen = false;
    CRoadNameTable m_roads;
};
