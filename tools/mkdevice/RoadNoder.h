// Turns roads drawn as free polylines into a road network: wherever two roads cross or one ends
// on another, both get a junction there, and each road is cut into links between its junctions.
// Roads of a network that already exists (with its nodes, links and banned turns) take part:
// their links are cut where new roads meet them, and their nodes, names and bans are kept.
// Grade-separated roads (expressways, ramps, service areas, overpasses, underpasses and tunnels)
// never get a junction where they cross another road: they pass over or under it.
#pragma once

#include "tools/mkdevice/NetworkModel.h"

#include <vector>

namespace mkdev {

struct PlannedRoad {
    std::vector<NetPoint> points; // at least two, network coordinates
    RoadType type = RoadType::TownStreet;
    LinkOptions opt;
};

struct NoderReport {
    long crossings = 0;             // junctions made where roads cross or touch
    long droppedStubs = 0;          // road ends shorter than a few metres past their last junction
    long maxDegree = 0;             // the most links at one node
    std::size_t baseLinkPieces = 0; // the new model's first links: the base links and their pieces
};

bool IsGradeSeparated(RoadType type);

// A new model: `base` with the planned roads added and everything noded. Throws
// std::runtime_error when a node would get more links than a junction record holds.
NetModel NodeRoads(const NetModel& base, const std::vector<PlannedRoad>& roads,
                   NoderReport* report = nullptr);

} // namespace mkdev
