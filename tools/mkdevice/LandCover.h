// The land cover of the sample region: fields, paddies, woods, wooded hills and the built-up land
// around its towns and villages, as patches that tile the whole region (the map draws them first,
// under the water, parks, blocks and roads).
#pragma once

#include "tools/mkdevice/SampleCity.h"

#include <vector>

namespace mkdev {

// Built-up land is of two kinds, houses and the busier blocks of shops and offices, in patches.
enum class Cover { Field, Paddy, Forest, Hill, BuiltUp, Centre };
constexpr int kCoverKinds = 6;

struct CoverPatch {
    Cover cover = Cover::Field;
    KmRing ring; // km east and north of the region's south-west corner
};

// The region's width and height in km.
constexpr double kRegionEastKm = 30.0, kRegionNorthKm = 28.0;

// Plans the cover from the town streets' midpoints (km): squares of half a kilometre (an eighth,
// fine) that hold town streets are built up; the rest are woods, hills, paddies (mostly near the
// river) and fields by a smooth noise of fixed seed. The fine cover, which the street levels show,
// is in parcels of one or two squares: fields and paddies side by side, stands of woods and of
// hill wood, houses and gardens in the villages, so that no view of a few hundred metres is of one
// plain kind; the built-up land of the towns, under their blocks (blockCentres, km), stays whole.
// Squares of one kind side by side along a row are one patch; the squares' corners are shifted a
// little so the patches do not read as a grid.
std::vector<CoverPatch> PlanLandCover(const std::vector<KmPt>& townStreets,
                                      const std::vector<KmPt>& blockCentres, bool fine);

} // namespace mkdev
