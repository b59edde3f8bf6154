// The drawing stage's nearby facilities: the national facility files and the sample's
// point-of-interest layers.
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

// The picture code of a place on point-of-interest layer n (bank, restaurant, hotel, sport,
// hospital, culture, car), -1 when it does not belong there.
int PoiLayerCode(std::size_t layer, const Place& p) {
    const std::u16string& minor = p.cls.minor;
    switch (layer) {
    case 0:
        return minor == u"은행" ? 52 : -1;
    case 1:
        return minor == u"한식" ? 55 : -1;
    case 2:
        return minor == u"호텔" ? 53 : (minor == u"모텔" ? 54 : -1);
    case 3:
        return minor == u"체육시설" ? 57 : -1;
    case 4:
        return minor == u"병원" ? 50 : -1;
    case 5:
        return minor == u"문화시설" || minor == u"관광지" ? 58 : -1;
    case 6:
        return minor == u"정비소" ? 20 : -1;
    default:
        return -1;
    }
}

} // namespace

void Stage::Facilities() {
    struct Category {
        const char* file;
        bool small;                                          // 8-byte records (kind 4)
        std::vector<std::pair<int, std::u16string>> entries; // brand code, name
    };
    const std::vector<Category> categories = {
        {"NEIGH\\HOSP.MDC", false, {{1, u"가람중앙"}, {2, u"나래연세"}, {3, u"바람"}}},
        {"NEIGH\\PHARM.MDC", false, {{1, u"온누리"}, {2, u"시청앞"}, {3, u"다솜"}}},
        {"NEIGH\\LPG.MDC", true, {{10, u""}, {11, u""}}},
        {"NEIGH\\OIL.MDC", true, {{44, u""}, {45, u""}, {46, u""}, {47, u""}, {48, u""}}},
        {"NEIGH\\SERVICE.MDC", true, {{20, u""}, {21, u""}}},
        {"NEIGH\\PARKING.MDC", true, {{31, u""}, {69, u""}, {31, u""}}},
        {"NEIGH\\BANK.MDC", false, {{1, u"국민"}, {2, u"가람신협"}, {3, u"우리"}}},
        {"NEIGH\\HOTEL.MDC", false, {{1, u"가람호텔"}, {2, u"호수모텔"}}},
        {"NEIGH\\FASTFOOD.MDC", false, {{1, u"가람버거"}, {2, u"치킨나라"}}},
        {"NEIGH\\SUBWAY.MDC", false, {{1, u"가람역"}, {2, u"시청역"}}},
        {"NEIGH\\POI_BANK.MDC", false, {{1, u"국민은행 가람점"}, {2, u"가람신협 본점"}}},
        {"NEIGH\\POI_REST.MDC", false, {{1, u"누리휴게소"}, {2, u"가람식당"}}},
        {"NEIGH\\POI_HOTEL.MDC", false, {{1, u"가람호텔"}}},
        {"NEIGH\\POI_SPORT.MDC", false, {{1, u"가람종합운동장"}}},
        {"NEIGH\\POI_HOSP.MDC", false, {{1, u"가람중앙병원"}}},
        {"NEIGH\\POI_CULTURE.MDC", false, {{1, u"가람문화회관"}}},
        {"NEIGH\\POI_CAR.MDC", false, {{1, u"가람자동차정비"}}},
    };
    // Facilities stand beside the town junctions and along the national roads.
    std::vector<NetPoint> anchors;
    for (const NetLink& l : m_model.Links())
        if (IsTownRoad(l.type) || l.type == RoadType::NationalRoad) anchors.push_back(m_model.NodePoint(l.a));
    if (anchors.empty())
        for (const NetNode& n : m_model.Nodes()) anchors.push_back(n.pt);
    for (std::size_t c = 0; c < categories.size(); ++c) {
        Category cat = categories[c];
        // The sample's nearby categories come from its place table, at the places' positions.
        std::vector<NetPoint> at;
        if (m_sample && c < 10) {
            cat.entries.clear();
            for (const NearbyEntry& e : SampleNearby(static_cast<int>(c))) {
                cat.entries.push_back({e.brand, e.name});
                at.push_back(SampleNet(e.x, e.y));
            }
        } else if (m_sample) {
            // The point-of-interest layers: the place table's facilities of the layer's kind,
            // each with its category's picture.
            cat.entries.clear();
            for (const Place& p : SamplePlaces().places) {
                const int code = PoiLayerCode(c - 10, p);
                if (code < 0) continue;
                cat.entries.push_back({code, p.name});
                at.push_back(SampleNet(p.x, p.y));
            }
        }
        LayerBuilder b = NationalLayer(cat.small ? 4 : 1);
        // The sample's facility files are national files: their box is the whole national
        // grid, and so is the map's box (the width the levels' scales are measured against).
        if (m_sample) b.SetExtent(NationalBox());
        struct Entry {
            GridSpot spot;
            std::size_t pending;
        };
        std::vector<Entry> entries;
        // The category's labels after the base map's, which keep their places: each facility
        // takes a side of its picture where it meets nothing, or is left out of the views where
        // it would lie on something (the sample's; a small network's stay as they are).
        std::vector<PendingLabel> pending = m_sample ? m_placedLabels : std::vector<PendingLabel>{};
        for (std::size_t e = 0; e < cat.entries.size() && (!anchors.empty() || !at.empty()); ++e) {
            NetPoint p;
            if (!at.empty()) {
                p = at[e];
            } else {
                p = anchors[(c * 7 + e * 13) % anchors.size()];
                p.x += static_cast<std::int32_t>(40 + 25 * e); // beside the road, not on it
                p.y += static_cast<std::int32_t>(30 + 15 * c);
            }
            GridSpot s;
            if (!Spot(p, s)) continue;
            // The sample's nearby facilities show from the 8 km view on (the nearby search
            // shows its finds from there), the other layers' names from the 800 m view; their
            // pictures are the skin's landmark pictures of the brand or category code.
            PendingLabel f;
            f.label.at = s.map;
            f.label.symbol = static_cast<std::uint8_t>(cat.entries[e].first);
            f.label.source = m_sample ? 1 : 0;
            f.label.mask = Levels(8, 15);
            if (m_sample) f.label.mask = c < 10 ? Shown(7, 15) : (c == 11 ? Shown(10, 15) : Shown(9, 15));
            if (!cat.small) f.label.text = cat.entries[e].second;
            // A picture stands above its point (a small record's symbol is centred on it); its
            // name goes right of it where there is room.
            f.symbol = cat.small ? PxBox{-10, -10, 10, 10} : PxBox{-15, -22, 9, 8};
            if (m_sample) {
                f.label.dx = static_cast<std::int8_t>(f.symbol.right + 2);
                f.label.dy =
                    static_cast<std::int8_t>((f.symbol.top + f.symbol.bottom) / 2 - kLabelTextHeight / 2);
            }
            f.rank = 100;
            f.offsets = BesideOffsets(f.label, f.symbol);
            entries.push_back({s, pending.size()});
            pending.push_back(std::move(f));
        }
        if (m_sample) ArrangeLabels(pending);
        for (const Entry& entry : entries) {
            const Label& l = pending[entry.pending].label;
            const GridSpot& s = entry.spot;
            ByteSink r;
            if (cat.small) {
                r.U8(l.symbol);
                r.U8(0);
                r.U16(l.mask);
                r.U16(s.x);
                r.U16(s.y);
            } else {
                r.U8(l.symbol);
                r.U8(l.source);
                r.U8(0);
                r.U16(l.mask);
                r.U16(s.x);
                r.U16(s.y);
                r.U8(static_cast<std::uint8_t>(l.dx));
                r.U8(static_cast<std::uint8_t>(l.dy));
                // Hospitals and pharmacies get a 4-byte word appended by the reader (the
                // sample's names are stored without it and may be longer).
                r.Text(Cp949Fit(l.text, c <= 1 && at.empty() ? 16 : 20), 21);
            }
            Box box;
            box.Add(s.map);
            b.Add(s.cell, r, box);
            ++m_summary.facilities;
        }
        Write(cat.file, b);
    }
}

} // namespace mkdev::drawing
