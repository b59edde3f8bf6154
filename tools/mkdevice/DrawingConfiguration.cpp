// The drawing stage's configuration: the layer list with its colours, lines and levels, the
// colour tables and the levels' scales.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace mkdev::drawing {

namespace {

// The screen's width in pixels, across which a level's view spans its width of the level table.
constexpr double kScreenPixels = 240.0;

// The true metres of a map unit along x at the middle latitude of the network's nodes: the
// length of 1/100 arc-second of longitude on the parallel (mean earth radius), over the map
// units a network unit along x. The program's own factor (kMetresPerMapX) is fixed for the whole
// country and so reads some 12% long at the sample's latitude.
double GroundMetresPerMapX(const NetModel& model) {
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kPi = 3.14159265358979323846;
    std::int32_t minY = 0, maxY = 0;
    bool any = false;
    for (const NetNode& n : model.Nodes()) {
        minY = any ? std::min(minY, n.pt.y) : n.pt.y;
        maxY = any ? std::max(maxY, n.pt.y) : n.pt.y;
        any = true;
    }
    const double degrees = any ? (double(minY) + double(maxY)) / 2 / 360000.0 : 37.5;
    const double metresPerNetX = kEarthRadius * std::cos(degrees * kPi / 180) * kPi / 180 / 360000.0;
    return metresPerNetX / (480000.0 * 4.6296296296296297e-7 * 1.2);
}

} // namespace

std::vector<std::uint8_t> Stage::ColourTable(bool night, bool grey) {
    // 0 fields, 1 woods, 2 water, 3 park, 4 built-up, 5 built-up land between the blocks, 6 street
    // and alley, 7 main road, 8 provincial, 9 national, 10 dense built-up land, 11 expressway and
    // ramps, 12 road casing and block outline, 13 wooded hills, 14 paddies, 15 expressway casing.
    // By day every colour a label can stand on is light enough for the black map texts (4.5:1 at
    // the least); by night every one is dark enough for the white ones.
    static const COLORREF day[16] = {
        RGB(240, 234, 204), RGB(170, 211, 146), RGB(160, 200, 240), RGB(196, 230, 170),
        RGB(228, 216, 200), RGB(247, 243, 236), RGB(255, 255, 255), RGB(252, 212, 96),
        RGB(250, 196, 110), RGB(240, 150, 60),  RGB(236, 204, 196), RGB(48, 168, 88),
        RGB(140, 140, 140), RGB(176, 198, 140), RGB(212, 232, 178), RGB(96, 140, 96)};
    static const COLORREF nightTable[16] = {
        RGB(42, 44, 40),   RGB(22, 50, 32),  RGB(20, 40, 80),  RGB(30, 64, 40),
        RGB(58, 54, 66),   RGB(42, 44, 56),  RGB(96, 96, 110), RGB(140, 116, 44),
        RGB(136, 100, 46), RGB(156, 92, 36), RGB(70, 56, 62),  RGB(46, 120, 70),
        RGB(24, 26, 34),   RGB(40, 56, 34),  RGB(34, 50, 40),  RGB(18, 48, 28)};
    ByteSink s;
    for (int i = 0; i < 16; ++i) {
        COLORREF c = night ? nightTable[i] : day[i];
        if (grey) {
            const int r = c & 0xff, g = (c >> 8) & 0xff, b = (c >> 16) & 0xff;
            const int y = (r * 30 + g * 59 + b * 11) / 100;
            c = RGB(y, y, y);
        }
        s.U32(c);
    }
    return s.Data();
}

void Stage::ParaRecord(ByteSink& s, const std::string& name, int firstLevel, int colour, int outline,
                       int width, bool polygon, int lastLevel, const int* widths) {
    s.Text(name, 256);
    for (int level = 0; level < 16; ++level) {
        const bool visible = level >= firstLevel && level <= lastLevel;
        s.U8(visible ? 1 : 0);
        s.U8(static_cast<std::uint32_t>(colour));
        if (polygon) {
            s.U8(0);
            s.U8(static_cast<std::uint32_t>(outline));
        } else {
            s.U8(static_cast<std::uint32_t>(outline));
            const int w = widths ? widths[level] : width + std::max(0, level - 8) / 2;
            s.U8(static_cast<std::uint32_t>(std::clamp(w, 0, 12)));
        }
    }
}

void Stage::Configuration(const std::vector<std::string>& areas, const std::vector<std::string>& lines,
                          const std::vector<std::string>& labels, const std::vector<std::string>& shields) {
    ByteSink para;
    // Areas: water, parks, blocks (blocks outlined). The sample's levels in use are 2-4 and
    // 6-11 (see level.bin below): its parks show from the 16 km view on, its blocks and
    // streets from the 1.6 km view, its alleys from the 800 m view.
    // The sample's land cover first, under everything.
    if (m_sample)
        for (const bool fine : {false, true})
            for (const CoverLayer& c : kCoverLayers) {
                para.Text(fine ? c.fineName : c.name, 256);
                for (int level = 0; level < 16; ++level) {
                    para.U8((level >= 9) == fine ? 1 : 0);
                    para.U8(static_cast<std::uint32_t>(level <= 8 ? c.colour : c.streetColour));
                    para.Zeros(2);
                }
            }
    ParaRecord(para, areas[0], 0, 2, 0, 0, true);
    ParaRecord(para, areas[1], m_sample ? 6 : 5, 3, 0, 0, true);
    ParaRecord(para, areas[2], m_sample ? 9 : 8, 4, 12, 0, true);
    std::size_t next = 0;
    if (m_sample)
        for (std::size_t i = 0; i < std::size(kOverviewLayers); ++i, ++next) {
            const RoadLayer& r = kOverviewLayers[i];
            ParaRecord(para, lines[next], r.firstLevel, r.colour, r.outline, r.width, false, kOverviewLast[i],
                       kOverviewWidths[i]);
        }
    for (std::size_t i = 0; next < lines.size(); ++i, ++next) {
        const RoadLayer& r = kRoadLayers[i];
        // The sample's detailed layers take over from the overview where the roads widen.
        static constexpr int kSampleFirstLevel[] = {10, 9, 9, 7, 7, 7, 7};
        ParaRecord(para, lines[next], m_sample ? kSampleFirstLevel[i] : r.firstLevel, r.colour, r.outline,
                   r.width, false);
    }
    // The sample's label and shield layers are switched on only at the levels whose flat
    // mask their records carry (a layer switched on reads its cells even where its masks
    // hide every record).
    auto labelLayer = [&](const std::string& name) {
        const auto it = kSampleLabelLevels.find(name);
        if (m_sample && it != kSampleLabelLevels.end())
            ParaRecord(para, name, it->second.first, 1, 0, 0, false, it->second.second);
        else
            ParaRecord(para, name, 0, 1, 0, 0, false);
    };
    for (const std::string& l : labels) labelLayer(l);
    for (const std::string& s : shields) labelLayer(s);
    for (const char* folder : {"Color", "Gray"}) {
        WriteRaw(std::string(folder) + "/para.bin", para.Data());
        WriteRaw(std::string(folder) + "/color.bin", ColourTable(false, std::string(folder) == "Gray"));
    }
    for (bool night : {false, true}) {
        ByteSink scheme;
        const std::vector<std::uint8_t> table = ColourTable(night, false);
        scheme.Bytes(table.data(), table.size());
        scheme.U32(night ? RGB(30, 34, 48) : 0xFFFFFF); // background
        scheme.Zeros(8);
        scheme.U32(night ? RGB(255, 255, 255) : 0); // text colour
        scheme.Zeros(64);
        WriteRaw(std::string("Color/Color_") + (night ? kNightSchemeName : kDaySchemeName) + ".bin",
                 scheme.Data());
    }
    // line.bin: the route line's pen width per level, 16 x u16.
    ByteSink line;
    for (int level = 0; level < 16; ++level) line.U16(static_cast<std::uint32_t>(3 + level / 3));
    WriteRaw("line.bin", line.Data());

    // level.bin. The view of level L spans v(L-1) / v(0) of the map box's width across the
    // screen's 240 pixels; level 1 the whole box. The sample's table gives the levels the
    // widths at which 30 pixels measure, by the program's fixed factor, what the scale bar's
    // picture says: 20, 10 and 5 km at levels 2 to 4, then 2 km, 1 km, 500, 200, 100 and 50 m
    // at levels 6 to 11; the skin stage draws each bar at its true length on the ground (v(0)
    // is the map box's width, the national grid of its facility files, so v(L-1) is the width
    // in map units; 1.037 m a map unit). Levels 1 (the whole country), 5 and 12 to 16 are not
    // used: the scale bar has no picture of their own. Other networks: level 1 spans the
    // whole map box, each further level about 0.7 of the one before, all in use.
    ByteSink level;
    const double groundPerMapX = GroundMetresPerMapX(m_model);
    const double width = std::max<double>(1000.0, double(m_mapBox.maxX) - m_mapBox.minX);
    const double finest = std::min(200.0, width / 2);
    const double ratio = std::pow(finest / width, 1.0 / 15);
    for (int j = 0; j < 16; ++j) {
        double v = width * std::pow(ratio, j);
        bool used = true;
        if (m_sample) {
            v = j == 0 ? width : kSampleViewMetres[j] / kMetresPerMapX;
            used = kSampleInUse[j];
        }
        level.U8(used ? 1 : 0);
        level.Zeros(3);
        level.U32(static_cast<std::uint32_t>(std::llround(v)));
        if (used) m_summary.groundMetresPerPixel[j] = std::llround(v) / kScreenPixels * groundPerMapX;
        level.Zeros(4);
    }
    WriteRaw("level.bin", level.Data());
}

} // namespace mkdev::drawing
