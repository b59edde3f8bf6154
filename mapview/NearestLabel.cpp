/*
 * Finds the place label closest to a map point by walking the grid cells of tiled label layers
 * that a 1000-unit square around the point touches. LayerCellsInBox turns the box into a clamped
 * column and row range. VisitLayerCells loads each of those cells through the caller's loader and
 * decodes its records at absolute positions. FindNearestLabel keeps the nearest qualifying record
 * and copies its text, trimmed by CutCp949.
 */
#include "mapview/NearestLabel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LayerCellRange LayerCellsInBox(const MapLayerHeader& h, const ViewBox& box) {
    LayerCellRange r;
    if (h.cellWidth == 0 || h.cellHeight == 0 || h.columns == 0 || h.rows == 0) return r;
    auto range = [](std::int64_t lo, std::int64_t hi, std::int64_t origin, std::int64_t size, int count,
                    int& first, int& last) {
        // A box ending before the grid origin yields the empty range (last -1, first 0).
        if (hi < origin) {
            first = 0;
            last = -1;
            return;
        }
        // Example: origin 1000, size 100, columns 3, lo 1400 gives min(4, 3) = 3, while last is
        // capped at 2, so the range is empty.
        first = lo < origin ? 0 : static_cast<int>(std::min<std::int64_t>((lo - origin) / size, count));
        last = static_cast<int>(std::min<std::int64_t>((hi - origin) / size, count - 1));
    };
    // The grid origin is stored unsigned; it is read back as the signed map coordinate it encodes.
    range(box.minX, box.maxX, static_cast<std::int32_t>(h.originX), h.cellWidth, h.columns, r.firstColumn,
          r.lastColumn);
    range(box.minY, box.maxY, static_cast<std::int32_t>(h.originY), h.cellHeight, h.rows, r.firstRow,
          r.lastRow);
    return r;
}

void VisitLayerCells(CMapLayerFile& layer, const ViewBox& box, const LayerCellLoader& load,
                     const std::function<void(const LayerRecord&)>& visit) {
    const MapLayerHeader& h = layer.GetHeader();
    const LayerCellRange cells = LayerCellsInBox(h, box);
    const std::int64_t ox = static_cast<std::int32_t>(h.originX), oy = static_cast<std::int32_t>(h.originY);
    for (int c = cells.firstColumn; c <= cells.lastColumn; ++c) {
        for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
            if (c >= h.columns || r >= h.rows) continue;
            // Cells are numbered column-major: with 66 rows, column 2 row 5 is cell 137.
            if (!load(layer, c * h.rows + r)) continue;
            if (!layer.GetBlock()) continue;
            // The cell's origin is computed in 64 bits, so the reader returns records at absolute
            // map positions.
            CLayerRecordReader reader(layer.GetKind(), true, layer.GetBlock(), layer.GetBlockSize(),
                                      static_cast<std::int32_t>(ox + std::int64_t(c) * h.cellWidth),
                                      static_cast<std::int32_t>(oy + std::int64_t(r) * h.cellHeight));
            LayerRecord rec;
            while (reader.Next(rec)) visit(rec);
        }
    }
}

std::string CutCp949(const std::string& text, std::size_t max) {
    std::size_t n = 0;
    while (n < text.size()) {
        // A byte of 0x81 or above starts a two-byte character.
        const std::size_t step = static_cast<unsigned char>(text[n]) >= 0x81 ? 2 : 1;
        // With max 20 and a lead byte at offset 19, the step would reach 21, so the cut stays at
        // 19.
        if (n + step > max || n + step > text.size()) break;
        n += step;
    }
    return text.substr(0, n);
}

bool FindNearestLabel(const std::vector<CMapLayerFile*>& layers, std::int32_t cx, std::int32_t cy,
                      const LayerCellLoader& load, char* text21) {
    const ViewBox box{cx - 500, cy - 500, cx + 500, cy + 500};
    // 100000 exceeds any distance inside the box (at most about 707), so the first qualifying
    // label always wins. The strict comparison keeps the first of equally near labels.
    double best = 100000.0;
    bool found = false;
    for (CMapLayerFile* layer : layers) {
        if (!layer || layer->GetKind() != layerkind::kLabel || !layer->GetHeader().IsTiled()) continue;
        VisitLayerCells(*layer, box, load, [&](const LayerRecord& r) {
            if (r.symbol == 0) return;
            // A cell can reach past the box, so its records are checked against the box again.
            if (r.at.x < box.minX || r.at.x > box.maxX || r.at.y < box.minY || r.at.y > box.maxY) return;
            // Labels that start with a digit 1 to 8 are not names.
            if (!r.text.empty() && r.text[0] >= '1' && r.text[0] <= '8') return;
            const double dx = double(r.at.x) - cx, dy = double(r.at.y) - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                found = true;
                if (text21) {
                    const std::string cut = CutCp949(r.text, 20);
                    // The buffer needs room for 21 bytes. It is rewritten each time a nearer label
                    // turns up.
                    std::memcpy(text21, cut.data(), cut.size());
                    text21[cut.size()] = '\0';
                }
            }
        });
    }
    return found;
}
