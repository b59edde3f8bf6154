// The drawing stage's guide points (speed cameras and hazards) on the national grid.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

void Stage::GuidePoints() {
    // Speed cameras on the expressways and national roads, hazards (sharp bends, accident
    // spots) on the town main roads; each faces the travel direction of its carriageway.
    LayerBuilder b = NationalLayer(0);
    int serial = 0;
    // The sample region's points stand a few kilometres apart along each road (the limits by
    // road class: 100 on the expressways, 80 on national roads, 70 on provincial roads, 60 on
    // the city's arterials); small test networks get one on every link of those classes.
    std::map<std::pair<std::u16string, RoadType>, double> since;
    for (std::size_t i = 0; i < m_model.Links().size(); ++i) {
        const NetLink& l = m_model.Links()[i];
        std::uint8_t type = 0, speed = 0;
        double every = 0;
        if (l.type == RoadType::Expressway && (m_sample || i % 2 == 0))
            type = 1, speed = 100, every = 4000;
        else if (l.type == RoadType::NationalRoad)
            type = 1, speed = 80, every = 2500;
        else if (l.type == RoadType::ProvincialRoad && m_sample)
            type = 1, speed = 70, every = 3000;
        else if (l.type == RoadType::TownMain && (m_sample || i % 3 == 0))
            type = m_sample && l.opt.lanes >= 3 ? 1 : 3, speed = 60, every = 1500;
        else if (l.type == RoadType::ExpresswayTunnel)
            type = 2, speed = 80;
        if (type == 0) continue;
        if (m_sample && every > 0) {
            double& run = since[{l.opt.name, l.type}];
            std::vector<NetPoint> line{m_model.NodePoint(l.a)};
            line.insert(line.end(), l.shape.begin(), l.shape.end());
            line.push_back(m_model.NodePoint(l.b));
            run += PolylineMetres(line);
            if (run < every) continue;
            run = 0;
        }
        const NetPoint a = m_model.NodePoint(l.a), c = m_model.NodePoint(l.b);
        for (int dir = 0; dir < 2; ++dir) {
            if ((l.opt.oneWay == 1 && dir == 1) || (l.opt.oneWay == 2 && dir == 0) || l.opt.oneWay == 3)
                continue;
            const NetPoint from = dir == 0 ? a : c, to = dir == 0 ? c : a;
            // Travel heading: 0 = north, clockwise, in metres.
            const double east = (double(to.x) - from.x) * coords::kMetresPerNetX;
            const double north = (double(to.y) - from.y) * coords::kMetresPerNetY;
            int heading = static_cast<int>(std::lround(std::atan2(east, north) * 180.0 / 3.141592653589793));
            heading = (heading + 360) % 360;
            const NetPoint at{from.x + (to.x - from.x) * 2 / 3, from.y + (to.y - from.y) * 2 / 3};
            GridSpot s;
            if (!Spot(at, s)) continue;
            ByteSink r;
            r.U8(dir == 0 ? 0 : 1);
            r.U8(type);
            r.U8(speed);
            r.U16(static_cast<std::uint32_t>((heading + 180) % 360)); // the reader turns it back
            r.U16(s.x);
            r.U16(s.y);
            r.U16(static_cast<std::uint32_t>(++serial));
            r.Zeros(21);
            Box box;
            box.Add(s.map);
            b.Add(s.cell, r, box);
            ++m_summary.guidePoints;
        }
    }
    // Not a drawing layer: it stays out of the map box.
    const Box keep = m_mapBox;
    Write("POINT\\newGuidePoint.MDC", b);
    m_mapBox = keep;
}

} // namespace mkdev::drawing
