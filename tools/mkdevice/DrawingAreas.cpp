// The drawing stage's areas: the sample's land cover, water, parks and town blocks.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

std::set<std::pair<std::int32_t, std::int32_t>> Stage::BuiltUpSquares() const {
    std::set<std::pair<std::int32_t, std::int32_t>> squares;
    for (const NetLink& l : m_model.Links()) {
        if (!IsTownRoad(l.type)) continue;
        const std::vector<MapPt> pts = LinkLine(m_model, l);
        const MapPt a = pts.front(), b = pts.back();
        const MapPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        squares.insert({static_cast<std::int32_t>(std::floor(mid.x / 1000.0)),
                        static_cast<std::int32_t>(std::floor(mid.y / 1000.0))});
    }
    return squares;
}

void Stage::LandCoverLayers() {
    std::vector<KmPt> streets;
    for (const NetLink& l : m_model.Links()) {
        if (!IsTownRoad(l.type)) continue;
        const NetPoint a = m_model.NodePoint(l.a), b = m_model.NodePoint(l.b);
        streets.push_back({((double(a.x) + b.x) / 2 - kRegionNetX) * 0.27654 / 1000,
                           ((double(a.y) + b.y) / 2 - kRegionNetY) * 0.30879 / 1000});
    }
    // The middles of the towns' blocks (the built-up land under them stays of one piece).
    std::vector<KmPt> blocks;
    for (const KmRing& ring : SampleRegionPlan().blocks) {
        KmPt c{0, 0};
        for (const KmPt& p : ring) c = {c.x + p.x / ring.size(), c.y + p.y / ring.size()};
        if (!ring.empty()) blocks.push_back(c);
    }
    for (const bool fine : {false, true}) {
        std::vector<LayerBuilder> cover(kCoverKinds, SizedLayer(3, fine ? 4000 : 16000));
        for (const CoverPatch& p : PlanLandCover(streets, blocks, fine))
            AddPoly(cover[static_cast<std::size_t>(p.cover)], KmLine(p.ring));
        for (int k = 0; k < kCoverKinds; ++k)
            Write(fine ? kCoverLayers[k].fineName : kCoverLayers[k].name, cover[static_cast<std::size_t>(k)]);
    }
}

std::vector<std::string> Stage::Areas() {
    if (m_sample) LandCoverLayers();
    // Water: untiled areas (the sample's river and lake).
    LayerBuilder water(3);
    if (m_sample) {
        for (const KmRing& ring : SampleRegionPlan().water) AddPoly(water, KmLine(ring));
    } else {
        const MapPt c{m_extent.minX + (m_extent.maxX - m_extent.minX) / 6,
                      m_extent.maxY - (m_extent.maxY - m_extent.minY) / 6};
        AddPoly(water, Ring(c, 300, 200, 12));
    }
    Write("MAP\\WATER.MDC", water);

    // Parks and hills: tiled areas.
    LayerBuilder park = BaseLayer(3);
    if (m_sample) {
        for (const KmRing& ring : SampleRegionPlan().parks) AddPoly(park, KmLine(ring));
    } else {
        const MapPt c{(m_extent.minX + m_extent.maxX) / 2, (m_extent.minY + m_extent.maxY) / 2};
        AddPoly(park, Ring(c, 150, 150, 8));
    }
    Write("MAP\\PARK.MDC", park);

    // Built-up blocks: edge-run areas, the runs outlining the south and east sides. The
    // sample's blocks stand between its streets; elsewhere one block fills each square of the
    // town-street raster, inset so that the streets stay visible.
    LayerBuilder blocks = SizedLayer(7, 2000);
    std::vector<std::vector<MapPt>> quads;
    if (m_sample) {
        for (const KmRing& ring : SampleRegionPlan().blocks) quads.push_back(KmLine(ring));
    } else {
        for (auto [sx, sy] : BuiltUpSquares()) {
            const std::int32_t x0 = sx * 1000 + 120, y0 = sy * 1000 + 120, x1 = sx * 1000 + 880,
                               y1 = sy * 1000 + 880;
            quads.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        }
    }
    for (const std::vector<MapPt>& pts : quads) {
        if (pts.size() != 4) continue;
        blocks.AddSpread(BoxOf(pts), [&](MapPt o) {
            ByteSink rec = PolyRecord(pts, o, true);
            rec.I16(2);
            rec.I16(0); // south and east sides: points 0 to 2
            rec.I16(2);
            rec.I16(3); // west side: point 3 back to point 0 (last == n wraps)
            rec.I16(4);
            return rec;
        });
    }
    Write("MAP\\BLOCK.MDC", blocks);
    return {"MAP\\WATER.MDC", "MAP\\PARK.MDC", "MAP\\BLOCK.MDC"};
}

} // namespace mkdev::drawing
