// The place label nearest a point of the map: the name the program proposes for a point the user
// registers on the map, and the name velko-route gives the points of a route it saves. It is read
// from the label layers (kind 1, tiled) as the map draws them, cell by cell.
#pragma once

#include "mapview/LayerRecords.h"
#include "mapview/MapLayerFile.h"
#include "mapview/MapViewTransform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The grid cells of a layer that a box of the map (inclusive) touches: columns and rows counted
// from the grid origin, clamped to the grid; an empty range (last < first) when none.
struct LayerCellRange {
    int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
};
LayerCellRange LayerCellsInBox(const MapLayerHeader& h, const ViewBox& box);

// Loads a cell of a layer (its block then readable); false when it cannot be read. The map window
// empties its caches and tries once more.
using LayerCellLoader = std::function<bool(CMapLayerFile& layer, std::int32_t cell)>;

// Every record of the layer's cells that touch the box, with its absolute position.
void VisitLayerCells(CMapLayerFile& layer, const ViewBox& box, const LayerCellLoader& load,
                     const std::function<void(const LayerRecord&)>& visit);

// At most max bytes of CP949 text, not splitting a two-byte character.
std::string CutCp949(const std::string& text, std::size_t max);

// The label nearest (cx, cy) among the label layers of layers (others and nulls are skipped), in the
// 1000 x 1000 square of the map centred on it: a label with a symbol whose text does not start with
// a digit 1 to 8 (road numbers, not names); of two as near, the first met. Its text (CP949, at most
// 20 bytes) goes into text21, terminated; true when one was found, text21 untouched otherwise.
bool FindNearestLabel(const std::vector<CMapLayerFile*>& layers, std::int32_t cx, std::int32_t cy,
                      const LayerCellLoader& load, char* text21);
