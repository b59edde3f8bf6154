// The streets of the sample region: the city 가람시 around the old town centre, three towns, the
// villages and the country roads between them. Everything is planned in kilometres east and north
// of the region's south-west corner from a fixed seed, so that the same build gives the same
// region: grid roads (the arterials, bent and unevenly spaced away from the old centre), a street
// lattice inside each grid cell, and the water, hills and parks that the streets keep out of (the
// arterials cross the river on bridges and the hill in a tunnel). The drawing and the place table
// read the same plan, so blocks, parks and names stand where the streets are.
#pragma once

#include "tools/mkdevice/RoadNoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdev {

struct KmPt {
    double x = 0, y = 0;
};
using KmRing = std::vector<KmPt>; // a closed polygon, first point not repeated

struct NamedKmPt {
    std::u16string name;
    double x = 0, y = 0;
};

struct SampleCityPlan {
    std::vector<PlannedRoad> roads;    // every planned street, in network coordinates
    std::vector<KmRing> water;         // the river and the lake
    std::vector<KmRing> parks;         // parks and the wooded hill
    std::vector<KmRing> blocks;        // built-up blocks between the streets
    std::vector<NamedKmPt> roadLabels; // a road's name where the map writes it
    std::vector<NamedKmPt> waterLabels;
    std::vector<NamedKmPt> parkLabels;
    std::vector<NamedKmPt> crossings; // named crossings of two grid roads
    std::vector<NamedKmPt> villages;  // the villages' centres
};

// The plan (built once). `skeleton` is the region's hand-laid network (expressways, national
// roads, the old centre's grid, the roundabout): planned roads never run along its links.
const SampleCityPlan& SampleCity(const NetModel& skeleton);

// The plan of the sample region itself (around its hand-laid network).
const SampleCityPlan& SampleRegionPlan();

// True inside water (river or lake), with a margin in kilometres.
bool SampleInWater(double x, double y, double margin = 0.0);

} // namespace mkdev
