// The drawing stage's labels: the names of towns, areas and roads, the landmarks and symbols, the
// road-number shields, and their placement so that they do not overlap.
#include "tools/mkdevice/DrawingStageParts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace mkdev::drawing {

namespace {

int LabelTextWidth(const std::u16string& text) {
    int w = 0;
    for (char16_t c : text) w += c >= 0x1100 ? 12 : 7;
    return w;
}

// The text offsets of a label whose text is centred on its point: there, then below, above,
// right and left of that place.
std::vector<std::pair<int, int>> CentredOffsets(const Label& l) {
    const int w = LabelTextWidth(l.text), dx = l.dx, dy = l.dy;
    return {{dx, dy},
            {dx, dy + kLabelTextHeight + 2},
            {dx, dy - kLabelTextHeight - 2},
            {dx + w / 2 + w % 2 + 4, dy},
            {dx - w / 2 - 4, dy}};
}

// The map symbol ("DisSymbol" number) of a place of the sample, by its kind: the highway
// symbols for highway facilities, a fuel station's, LPG station's or car park's brand, else the
// mark of its category (the skin draws 050-061 as the landmark pictures of the same number, 062
// parks, 063 shops, 064 any other place). Never 0: a record of symbol 0 is not looked up.
std::uint8_t PlaceSymbol(const Place& p) {
    const auto endsWith = [&](std::u16string_view end) {
        return p.name.size() >= end.size() &&
               p.name.compare(p.name.size() - end.size(), end.size(), end) == 0;
    };
    if (!p.road.empty()) return endsWith(u"IC") ? 1 : endsWith(u"JC") ? 2 : endsWith(u"터널") ? 4 : 3;
    const std::u16string& minor = p.cls.minor;
    if (minor == u"주유소") return static_cast<std::uint8_t>(p.brand >= 44 && p.brand <= 48 ? p.brand : 48);
    if (minor == u"LPG충전소") return static_cast<std::uint8_t>(p.brand == 11 ? 11 : 10);
    if (minor == u"주차장") return static_cast<std::uint8_t>(p.brand == 69 ? 69 : 31);
    static const std::map<std::u16string, std::uint8_t> kByMinor = {
        {u"정비소", 20},   {u"병원", 50},   {u"약국", 51},       {u"은행", 52},     {u"호텔", 53},
        {u"모텔", 54},     {u"한식", 55},   {u"패스트푸드", 55}, {u"지하철역", 56}, {u"체육시설", 57},
        {u"문화시설", 58}, {u"관광지", 61}, {u"공원", 62}};
    if (const auto it = kByMinor.find(minor); it != kByMinor.end()) return it->second;
    if (p.cls.major == u"교육") return 59;
    if (p.cls.major == u"공공기관") return 60;
    if (p.cls.major == u"쇼핑") return 63;
    return 64;
}

} // namespace

std::vector<std::pair<int, int>> BesideOffsets(const Label& l, const PxBox& symbol) {
    const int w = LabelTextWidth(l.text), middle = (symbol.top + symbol.bottom) / 2 - kLabelTextHeight / 2;
    return {{l.dx, l.dy},
            {symbol.right + 2, middle},
            {symbol.left - 2 - w, middle},
            {(symbol.left + symbol.right) / 2 - w / 2, symbol.bottom + 2},
            {(symbol.left + symbol.right) / 2 - w / 2, symbol.top - 2 - kLabelTextHeight}};
}

void ArrangeLabels(std::vector<PendingLabel>& labels) {
    // A part of a view: the rows it shows and its scale.
    struct Part {
        std::uint16_t rows;
        double scale; // pixels a map unit
    };
    struct View {
        int level;
        std::uint16_t own;       // the rows a label leaves when it leaves the view
        std::vector<Part> parts; // smallest first; a label showing in one shows in those before it
        // Whether the view's last part is its far backdrop: a meeting there alone is kept.
        bool backdrop() const { return parts.size() > 1; }
    };
    std::vector<View> views;
    for (int level = 1; level < 16; ++level) {
        if (!kSampleInUse[level - 1]) continue;
        const double scale = 240.0 / (kSampleViewMetres[level - 1] / kMetresPerMapX);
        const auto near = static_cast<std::uint16_t>(1u << kNearRow[level]);
        const auto flat = static_cast<std::uint16_t>(1u << kFlatRow[level]);
        const auto far = static_cast<std::uint16_t>(1u << kFarRow[level]);
        views.push_back({level, flat, {{flat, scale}}});
        // A label shows anywhere in a bird's-eye view by any of its rows (the far row's labels in
        // the near parts too): it leaves the view by all three.
        views.push_back({level,
                         static_cast<std::uint16_t>(near | flat | far),
                         {{static_cast<std::uint16_t>(near | flat | far), 1.8 * scale},
                          {static_cast<std::uint16_t>(flat | far), 1.3 * scale},
                          {far, 0.5 * scale}}});
    }
    // A label placed in a part of a view: its point in the part's pixels and its boxes around it.
    // The map turns with the car (heading up, bird's-eye) while its texts and symbols stay
    // upright: two labels meet where they meet at some heading, the one's point going round the
    // other's at their distance.
    struct Placed {
        int x = 0, y = 0;
        std::vector<PxBox> boxes;
    };
    constexpr int kCell = 128; // pixels a cell of the parts' indexes of placed points
    const auto cell = [](int v) { return v >= 0 ? v / kCell : -((kCell - 1 - v) / kCell); };
    const auto key = [](int cx, int cy) { return (std::int64_t(cx) << 32) ^ std::uint32_t(cy); };
    // Per view and part, the labels placed so far that show there, by the cell of their point,
    // and how far the farthest of their boxes reaches from its point.
    struct PartIndex {
        std::unordered_map<std::int64_t, std::vector<Placed>> byCell;
        double reach = 0;
    };
    std::vector<std::vector<PartIndex>> placed(views.size());
    for (std::size_t v = 0; v < views.size(); ++v) placed[v].resize(views[v].parts.size());
    const auto pointAt = [](const PendingLabel& p, double scale) {
        return std::pair{static_cast<int>(std::lround(p.label.at.x * scale)),
                         static_cast<int>(std::lround(-p.label.at.y * scale))};
    };
    // The boxes of a label at a text offset, around its point.
    const auto boxes = [](const PendingLabel& p, std::pair<int, int> offset) {
        std::vector<PxBox> out;
        // A text on a tinted box: the box reaches 2 pixels past it.
        const int m = p.label.boxStyle ? 3 : 1;
        if (!p.label.text.empty())
            out.push_back({offset.first - m, offset.second - m,
                           offset.first + LabelTextWidth(p.label.text) + m,
                           offset.second + kLabelTextHeight + m});
        if (!p.symbol.Empty())
            out.push_back({p.symbol.left - 1, p.symbol.top - 1, p.symbol.right + 1, p.symbol.bottom + 1});
        return out;
    };
    const auto reachOf = [](const std::vector<PxBox>& bs) {
        double r = 0;
        for (const PxBox& b : bs)
            for (const int x : {b.left, b.right})
                for (const int y : {b.top, b.bottom}) r = std::max(r, std::hypot(double(x), double(y)));
        return r;
    };
    // Whether boxes a around one point and b around another d away meet at some heading: d turned
    // round the first point meets the (open) range of offsets at which the two boxes overlap.
    const auto meetTurned = [](const std::vector<PxBox>& a, const std::vector<PxBox>& b, int dx, int dy) {
        const double r = std::hypot(double(dx), double(dy));
        for (const PxBox& p : a)
            for (const PxBox& q : b) {
                const double x0 = p.left - q.right, x1 = p.right - q.left, y0 = p.top - q.bottom,
                             y1 = p.bottom - q.top;
                const double nearX = std::clamp(0.0, x0, x1), nearY = std::clamp(0.0, y0, y1);
                const double nearest = std::hypot(nearX, nearY);
                const double farthest =
                    std::hypot(std::max(std::abs(x0), std::abs(x1)), std::max(std::abs(y0), std::abs(y1)));
                if (r > nearest && r < farthest) return true;
                // Points that coincide meet where their boxes overlap as they stand.
                if (r == 0 && x0 < 0 && x1 > 0 && y0 < 0 && y1 > 0) return true;
            }
        return false;
    };
    // The parts of view v that show a label: the first `count` parts (none where its layer is off).
    const auto shownParts = [&](const PendingLabel& p, const View& v) {
        const std::uint16_t mask = p.label.mask;
        if (v.level < p.onFrom || v.level > p.onTo) return std::size_t{0};
        std::size_t count = 0;
        while (count < v.parts.size() && (mask & v.parts[count].rows)) ++count;
        return count;
    };
    // 0 meets nothing in view v, 1 only the backdrop of a bird's-eye view's far part, 2 more.
    const auto meets = [&](const PendingLabel& p, std::pair<int, int> offset, std::size_t v) {
        const View& view = views[v];
        const std::vector<PxBox> mine = boxes(p, offset);
        const double myReach = reachOf(mine);
        int worst = 0;
        for (std::size_t k = 0; k < shownParts(p, view) && worst < 2; ++k) {
            const PartIndex& part = placed[v][k];
            const auto [x, y] = pointAt(p, view.parts[k].scale);
            const int r = static_cast<int>(std::ceil(myReach + part.reach)) + 1;
            for (int cy = cell(y - r); cy <= cell(y + r); ++cy)
                for (int cx = cell(x - r); cx <= cell(x + r); ++cx) {
                    auto it = part.byCell.find(key(cx, cy));
                    if (it == part.byCell.end()) continue;
                    for (const Placed& o : it->second)
                        if (meetTurned(mine, o.boxes, o.x - x, o.y - y))
                            worst = std::max(worst, view.backdrop() && k + 1 == view.parts.size() ? 1 : 2);
                }
        }
        return worst;
    };
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return labels[a].rank < labels[b].rank; });
    for (std::size_t i : order) {
        PendingLabel& p = labels[i];
        // Offsets the record can hold.
        std::erase_if(p.offsets, [](std::pair<int, int> o) {
            return o.first < -128 || o.first > 127 || o.second < -128 || o.second > 127;
        });
        std::size_t best = 0, bestBackdrop = 0;
        std::vector<std::size_t> bestLeaves;
        for (std::size_t k = 0; k < p.offsets.size(); ++k) {
            std::vector<std::size_t> leaves;
            std::size_t backdrop = 0;
            for (std::size_t v = 0; v < views.size(); ++v) {
                const int met = meets(p, p.offsets[k], v);
                if (met == 2)
                    leaves.push_back(v);
                else if (met == 1)
                    ++backdrop;
            }
            if (k == 0 || leaves.size() < bestLeaves.size() ||
                (leaves.size() == bestLeaves.size() && backdrop < bestBackdrop))
                best = k, bestLeaves = leaves, bestBackdrop = backdrop;
            if (leaves.empty() && backdrop == 0) break;
        }
        if (!p.offsets.empty()) {
            p.label.dx = static_cast<std::int8_t>(p.offsets[best].first);
            p.label.dy = static_cast<std::int8_t>(p.offsets[best].second);
        }
        for (std::size_t v : bestLeaves) p.label.mask &= static_cast<std::uint16_t>(~views[v].own);
        const std::vector<PxBox> mine = boxes(p, {p.label.dx, p.label.dy});
        const double myReach = reachOf(mine);
        for (std::size_t v = 0; v < views.size(); ++v)
            for (std::size_t k = 0; k < shownParts(p, views[v]); ++k) {
                const auto [x, y] = pointAt(p, views[v].parts[k].scale);
                PartIndex& part = placed[v][k];
                part.byCell[key(cell(x), cell(y))].push_back(Placed{x, y, mine});
                part.reach = std::max(part.reach, myReach);
            }
    }
}

std::vector<std::string> Stage::Labels() {
    // Point symbols: interchanges and junctions where a ramp begins, service areas, tunnels.
    LayerBuilder symbols = BaseLayer(4);
    std::set<int> rampNodes;
    // Symbols with text: the named places, and the service areas and tunnels.
    LayerBuilder symbolText = BaseLayer(13);
    std::set<std::u16string> namedOnce;
    const auto addSymbolText = [&](MapPt at, std::uint8_t code, std::uint8_t facility,
                                   const std::u16string& name, std::uint32_t number,
                                   const std::u16string& second) {
        const int cell = symbolText.CellOf(at);
        if (cell < 0) return;
        const MapPt o = symbolText.CellOrigin(cell);
        ByteSink s;
        s.U8(code);
        s.U8(facility);
        s.U8(0);
        s.U16(Levels(9, 15));
        s.I16(at.x - o.x);
        s.I16(at.y - o.y);
        s.Zeros(2);
        s.Text(Cp949Fit(name, 20), 20);
        s.U8(0);
        s.U32(number);
        s.Text(Cp949Fit(second, 20), 20);
        Box box;
        box.Add(at);
        symbolText.Add(cell, s, box);
    };
    // Every place the name search finds, at the place's own point, with its number in the detail
    // database, so that the information bar names the places around the map centre and opens
    // their details; a service area or tunnel of the network keeps its facility code.
    if (m_sample) {
        std::map<std::u16string, std::uint8_t> facilityCodes;
        for (const NetLink& l : m_model.Links())
            if (l.type == RoadType::ServiceArea || l.type == RoadType::ExpresswayTunnel)
                facilityCodes.emplace(l.opt.name, l.opt.facilityCode);
        const std::vector<Place>& places = SamplePlaces().places;
        for (std::size_t k = 0; k < places.size(); ++k) {
            const Place& p = places[k];
            if (p.name.empty() || !namedOnce.insert(p.name).second) continue;
            const auto code = facilityCodes.find(p.name);
            addSymbolText(Km(p.x, p.y), PlaceSymbol(p), code == facilityCodes.end() ? 0 : code->second,
                          p.name, static_cast<std::uint32_t>(k + 1),
                          p.cls.minor.empty() ? p.cls.major : p.cls.minor);
        }
    }
    for (std::size_t i = 0; i < m_model.Links().size(); ++i) {
        const NetLink& l = m_model.Links()[i];
        const std::vector<MapPt> pts = LinkLine(m_model, l);
        const MapPt mid = pts[pts.size() / 2];
        std::uint8_t symbol = 0;
        if ((l.type == RoadType::IcRamp || l.type == RoadType::JcRamp) && rampNodes.insert(l.a).second) {
            symbol = l.type == RoadType::IcRamp ? 1 : 2;
            AddSymbol(symbols, pts.front(), symbol);
        }
        if (l.type == RoadType::ServiceArea || l.type == RoadType::ExpresswayTunnel) {
            AddSymbol(symbols, mid, l.type == RoadType::ServiceArea ? 3 : 4);
            // A named facility that no place stands for (another network's): at its link.
            if (!l.opt.name.empty() && namedOnce.insert(l.opt.name).second)
                addSymbolText(mid, l.type == RoadType::ServiceArea ? 3 : 4, l.opt.facilityCode, l.opt.name,
                              SymbolTextNumber(l, i), l.type == RoadType::ServiceArea ? u"휴게소" : u"터널");
        }
    }
    Write("MAP\\SYMBOL.MDC", symbols);

    // The labels of the landmark, town, road-name, area-name and shield layers, placed
    // together (the sample's): ranked towns, then water and road-number shields, landmarks,
    // districts, crossings, parks, villages, road names, neighbourhoods, and last the pictures
    // of schools, offices, parks and sights.
    std::vector<PendingLabel> pending;
    enum { kLandmarkLayer, kTownLayer, kRoadNameLayer, kAreaNameLayer, kShieldLayers };
    const auto pend = [&](int layer, int rank, const Label& l, PxBox symbol, bool centred) {
        PendingLabel p;
        p.label = l;
        p.layer = layer;
        p.rank = rank;
        p.symbol = symbol;
        p.offsets = centred ? CentredOffsets(l) : BesideOffsets(l, symbol);
        pending.push_back(std::move(p));
    };
    // A map symbol is 20 pixels square around its point; a landmark picture 24 x 30 with the
    // foot of its post 8 pixels below the point.
    const PxBox symbolBox{-10, -10, 10, 10}, pictureBox{-15, -22, 9, 8};

    // Landmarks: the network's crossing names, each name once.
    std::set<std::u16string> seen;
    for (const NetNode& n : m_model.Nodes()) {
        if (n.crossName.empty() || n.guideNameOnly || !seen.insert(n.crossName).second) continue;
        Label l;
        l.at = ToMap(n.pt);
        l.text = n.crossName;
        l.symbol = 5;
        l.mask = Levels(10, 15);
        l.dx = 6;
        l.dy = -6;
        pend(kLandmarkLayer, 4, l, PxBox{}, false);
    }
    if (m_sample) {
        for (const Place& p : SamplePlaces().places) {
            if (!p.landmark) continue;
            Label l;
            l.at = p.labelX < 0 ? Km(p.x, p.y) : Km(p.labelX, p.labelY);
            l.text = p.name;
            l.symbol = 6;
            // A mauve box, as dark as the white night text needs and as light as the black day text.
            l.boxStyle = 10;
            l.mask = Levels(8, 15);
            // The name right of its symbol.
            l.dx = static_cast<std::int8_t>(symbolBox.right + 2);
            l.dy = -kLabelTextHeight / 2;
            pend(kLandmarkLayer, 2, l, symbolBox, false);
        }
        // Schools, public offices, parks and sights with their pictures at street levels.
        for (const Place& p : SamplePlaces().places) {
            if (p.landmark) continue;
            int picture = -1;
            if (p.cls.major == u"교육")
                picture = 59;
            else if (p.cls.major == u"공공기관")
                picture = 60;
            else if (p.cls.minor == u"공원")
                picture = 2;
            else if (p.cls.minor == u"관광지")
                picture = 61;
            if (picture < 0) continue;
            Label l;
            l.at = Km(p.x, p.y);
            l.text = p.name;
            l.symbol = static_cast<std::uint8_t>(picture);
            l.source = 1;
            l.mask = Shown(10, 15);
            l.dx = 10;
            l.dy = -14;
            pend(kLandmarkLayer, 9, l, pictureBox, false);
        }
    }

    // Towns.
    if (m_sample) {
        const PlaceTable& t = SamplePlaces();
        for (const Area& a : t.areas) {
            if (!a.townLabel) continue;
            Label l;
            l.at = Km(a.labelX, a.labelY);
            l.text = a.name;
            l.symbol = 7;
            l.mask = Levels(2, 12);
            pend(kTownLayer, 0, l, PxBox{}, true);
        }
        Label city;
        city.at = Km(t.cityLabel.x, t.cityLabel.y);
        city.text = t.cityLabel.name;
        city.symbol = 7;
        city.mask = Shown(2, 6);
        pend(kTownLayer, 0, city, PxBox{}, true);
        RoadNames(pending, kRoadNameLayer);
        AreaNames(pending, kAreaNameLayer);
    } else {
        Label l;
        l.at = {(m_extent.minX + m_extent.maxX) / 2, (m_extent.minY + m_extent.maxY) / 2};
        l.text = u"시험마을";
        l.symbol = 7;
        l.mask = Levels(2, 12);
        pend(kTownLayer, 0, l, PxBox{}, true);
    }
    Shields(pending, kShieldLayers);
    const char* layerNames[] = {"MAP\\LANDMARK.MDC",         "MAP\\TOWN.MDC",
                                "MAP\\ROADNAME.MDC",         "MAP\\AREANAME.MDC",
                                "POINT\\GOVERNROADNUM.MDC",  "POINT\\GOVERNROADNUM456.MDC",
                                "POINT\\HIGHWAYROADNUM.MDC", "POINT\\HIGHWAYROADNUM456.MDC",
                                "POINT\\TOPROADNUM.MDC"};
    if (m_sample) {
        for (PendingLabel& p : pending) {
            const auto on = kSampleLabelLevels.at(layerNames[p.layer]);
            p.onFrom = on.first;
            p.onTo = on.second;
        }
        ArrangeLabels(pending);
        // What the facility layers must keep clear of: each label where it now stands.
        m_placedLabels = pending;
        for (PendingLabel& p : m_placedLabels) p.offsets = {{p.label.dx, p.label.dy}};
    }
    std::vector<LayerBuilder> layers = {BaseLayer(1), SizedLayer(6, 16000), BaseLayer(1),
                                        SizedLayer(6, 8000)};
    for (int i = 0; i < 5; ++i) layers.push_back(BaseLayer(1));
    for (const PendingLabel& p : pending)
        if (p.label.mask) AddLabel(layers[static_cast<std::size_t>(p.layer)], p.label);
    Write("MAP\\LANDMARK.MDC", layers[kLandmarkLayer]);
    Write("MAP\\TOWN.MDC", layers[kTownLayer]);
    Write("MAP\\SYMBOLTEXT.MDC", symbolText);
    std::vector<std::string> out = {"MAP\\SYMBOL.MDC", "MAP\\LANDMARK.MDC", "MAP\\TOWN.MDC",
                                    "MAP\\SYMBOLTEXT.MDC"};
    if (m_sample) {
        Write("MAP\\ROADNAME.MDC", layers[kRoadNameLayer]);
        Write("MAP\\AREANAME.MDC", layers[kAreaNameLayer]);
        out.push_back("MAP\\ROADNAME.MDC");
        out.push_back("MAP\\AREANAME.MDC");
    }
    m_shieldNames.clear();
    for (int i = kShieldLayers; i < kShieldLayers + 5; ++i) {
        Write(layerNames[i], layers[static_cast<std::size_t>(i)]);
        m_shieldNames.push_back(layerNames[i]);
    }
    return out;
}

Label Stage::Centred(MapPt at, const std::u16string& text, std::uint16_t mask, std::uint8_t box) {
    Label l;
    l.at = at;
    l.text = text;
    l.symbol = 5; // no picture
    l.boxStyle = box;
    l.mask = mask;
    l.dx = static_cast<std::int8_t>(std::max<long>(-120, -static_cast<long>(text.size()) * 6));
    l.dy = -7;
    return l;
}

void Stage::RoadNames(std::vector<PendingLabel>& out, int layer) const {
    std::vector<std::pair<MapPt, std::u16string>> placed, wide;
    for (const NetLink& l : m_model.Links()) {
        if (l.opt.name.empty() || l.opt.name.find(u"번길") != std::u16string::npos) continue;
        if (l.type != RoadType::TownMain && l.type != RoadType::NationalRoad &&
            l.type != RoadType::ProvincialRoad)
            continue;
        const std::vector<MapPt> pts = LinkLine(m_model, l);
        const MapPt a = pts.front(), c = pts.back();
        if (std::hypot(double(c.x) - a.x, double(c.y) - a.y) < 80) continue; // too short to carry it
        const MapPt mid{(a.x + c.x) / 2, (a.y + c.y) / 2};
        bool room = true;
        for (const auto& [p, name] : placed) {
            const double d = std::hypot(double(p.x) - mid.x, double(p.y) - mid.y);
            if (d < (name == l.opt.name ? 1800 : 450)) room = false;
        }
        if (!room) continue;
        placed.push_back({mid, l.opt.name});
        bool district = true;
        for (const auto& [p, name] : wide) {
            const double d = std::hypot(double(p.x) - mid.x, double(p.y) - mid.y);
            if (d < (name == l.opt.name ? 5000 : 1500)) district = false;
        }
        if (district) wide.push_back({mid, l.opt.name});
        // On a blue box, as the road-name signs: the black day texts and the white night
        // ones both stand out from it.
        out.push_back(
            CentredLabel(Centred(mid, l.opt.name, Shown(district ? 7 : 9, 15), 2), layer, district ? 7 : 10));
    }
}

void Stage::AreaNames(std::vector<PendingLabel>& out, int layer) const {
    const SampleCityPlan& plan = SampleRegionPlan();
    for (const NamedKmPt& n : plan.waterLabels)
        out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(4, 15)), layer, 1));
    for (const NamedKmPt& n : plan.parkLabels)
        out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(8, 15)), layer, 5));
    for (const NamedKmPt& n : plan.villages)
        out.push_back(CentredLabel(Centred(Km(n.x, n.y), n.name, Shown(6, 15)), layer, 6));
    // The city's districts at the city's levels, its neighbourhoods at street levels.
    const PlaceTable& t = SamplePlaces();
    for (const Area& a : t.areas) {
        const bool district = a.districtLabel;
        const bool dong =
            a.level == 2 && a.parent >= 0 && t.areas[static_cast<std::size_t>(a.parent)].districtLabel;
        if (!district && !dong) continue;
        const std::u16string name = district ? a.name.substr(a.name.find(u' ') + 1) : a.name;
        out.push_back(CentredLabel(Centred(Km(a.labelX, a.labelY + (dong ? 0.15 : 0)), name,
                                           district ? Shown(7, 8) : Shown(9, 11), 0),
                                   layer, district ? 3 : 8));
    }
}

PendingLabel Stage::CentredLabel(const Label& l, int layer, int rank) {
    PendingLabel p;
    p.label = l;
    p.layer = layer;
    p.rank = rank;
    p.offsets = CentredOffsets(l);
    return p;
}

std::uint32_t Stage::SymbolTextNumber(const NetLink& l, std::size_t link) const {
    if (m_sample) {
        const std::vector<Place>& places = SamplePlaces().places;
        for (std::size_t k = 0; k < places.size(); ++k)
            if (places[k].name == l.opt.name) return static_cast<std::uint32_t>(k + 1);
    }
    return l.opt.facilityValue ? l.opt.facilityValue : static_cast<std::uint32_t>(link);
}

void Stage::AddSymbol(LayerBuilder& b, MapPt at, std::uint8_t symbol) {
    const int cell = b.CellOf(at);
    if (cell < 0) return;
    const MapPt o = b.CellOrigin(cell);
    ByteSink s;
    s.U8(symbol);
    s.U8(0);
    s.U16(Levels(10, 15));
    s.I16(at.x - o.x);
    s.I16(at.y - o.y);
    Box box;
    box.Add(at);
    b.Add(cell, s, box);
}

void Stage::Shields(std::vector<PendingLabel>& out, int first) const {
    // One shield per road number and 6000-unit square; the top layer once per number.
    std::set<std::tuple<int, int, std::int32_t, std::int32_t>> placed;
    std::set<int> top;
    for (const NetLink& l : m_model.Links()) {
        const int number = l.opt.roadNumber;
        if (number == 0) continue;
        const bool highway = IsExpressway(l.type);
        if (!highway && l.type != RoadType::NationalRoad && l.type != RoadType::ProvincialRoad) continue;
        const std::vector<MapPt> pts = LinkLine(m_model, l);
        const MapPt a = pts.front(), b = pts.back();
        const MapPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const int layer = (highway ? 2 : 0) + (number >= 100 ? 1 : 0);
        if (!placed.insert({layer, number, mid.x / 6000, mid.y / 6000}).second) continue;
        // The number, in the white the map writes shields in, centred on its plate (28 x 16
        // pixels, drawn from 8 pixels left of and above the point): a blue plate for a
        // national or provincial road, a green one for an expressway.
        Label s;
        s.at = mid;
        s.text = Utf8ToUtf16(std::to_string(number));
        s.symbol = highway ? kExpresswayPlate : kRoadPlate;
        s.boxStyle = 0;
        s.mask = highway ? Levels(5, 15) : Levels(7, 15);
        s.dx = static_cast<std::int8_t>(-8 + (kPlateBox.right - kPlateBox.left - LabelTextWidth(s.text)) / 2);
        s.dy = -7;
        PendingLabel p;
        p.layer = first + layer;
        p.rank = 1;
        p.label = s;
        p.symbol = kPlateBox;
        p.offsets = {{s.dx, s.dy}};
        out.push_back(p);
        if (highway && top.insert(number).second) {
            p.label.mask = Levels(1, 4);
            p.layer = first + 4;
            out.push_back(p);
        }
    }
}

} // namespace mkdev::drawing
