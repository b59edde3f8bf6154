/*
 * Prices links for a route search and decides which links and levels the search may use. Init
 * copies a fixed table of 25 cost profiles, one per distance band and search kind, and
 * SetSearchParams records the caller's kind. SetUpLeg then picks the profile for a leg of distance
 * D (or the caller's extra profile), adopts that profile's own type and variant, and derives
 * per-road factors from it. LinkCost turns a raw link record into length times a per-unit cost
 * plus a turn cost, using a traffic speed when one is known. Admit filters links by one-way sense
 * and a restriction bit, SwitchLevel steps the search down from level 3 as distance grows, and
 * Corridor prunes candidates; all of them share the leg state that SetUpLeg and Reset clear.
 */
#include "route/CostModel.h"

#include "base/LinkTraffic.h"
#include "route/MRFormat.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// One cost profile as Init copies it into CostProfile; the 25 rows are five distance bands of five
// kinds each, row band * 5 + kind.
struct ProfileRow {
    // Distance thresholds: SwitchLevel compares its distance with T[0] to T[2], Corridor uses T[2]
    // and T[3].
    std::int32_t T[4];
    // Per-road divisors: ComputeFactors turns each into 60 / V, so a larger V gives a cheaper unit
    // length; 0 gives factor 0.
    std::int32_t V[15];
    // Replace the search type and variant when SetUpLeg adopts the row; only the kind 4 rows set
    // variant 1.
    std::int32_t type, variant;
    float w;
    // Turn costs LinkCost adds by guide code; the variant 1 rows are all zero, so there only code
    // 120 adds a turn cost.
    float K[4];
};

// Rows by distance band (D <= 3000, <= 15000, <= 30000, < 120000, otherwise) x 5 + kind
// (type 0; type 1 variant 0; type 2; type 3; type 1 variant 1).
constexpr ProfileRow kRows[RouteSearchState::kProfiles] = {
    {{5000, 10000, 20000, 40000},
     {65, 65, 80, 65, 60, 60, 40, 60, 50, 40, 65, 60, 40, 30, 10},
     0,
     0,
     0.6f,
     {100, 60, 400, 40}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 80, 70, 60, 50, 40, 60, 50, 40, 70, 60, 50, 30, 10},
     1,
     0,
     0.6f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 40000},
     {75, 75, 75, 60, 60, 45, 35, 60, 40, 35, 60, 50, 40, 30, 10},
     2,
     0,
     0.6f,
     {70, 30, 140, 10}},
    {{5000, 10000, 20000, 40000},
     {85, 85, 90, 60, 60, 60, 50, 60, 55, 50, 60, 60, 55, 40, 15},
     3,
     0,
     0.7f,
     {20, 20, 80, 20}},
    {{3000, 10000, 30000, 40000},
     {15, 15, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 30},
     1,
     1,
     0.9f,
     {0, 0, 0, 0}},

    {{5000, 10000, 20000, 40000},
     {100, 95, 80, 65, 60, 60, 40, 60, 50, 40, 65, 60, 40, 30, 10},
     0,
     0,
     0.6f,
     {100, 60, 400, 40}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 90, 70, 60, 50, 40, 60, 50, 40, 70, 60, 50, 30, 10},
     1,
     0,
     0.8f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 40000},
     {75, 75, 75, 60, 60, 45, 35, 60, 40, 35, 60, 50, 40, 25, 10},
     2,
     0,
     0.6f,
     {70, 30, 140, 10}},
    {{5000, 10000, 20000, 40000},
     {85, 85, 90, 60, 60, 60, 50, 60, 55, 50, 60, 60, 55, 40, 15},
     3,
     0,
     0.7f,
     {20, 20, 80, 20}},
    {{3000, 10000, 30000, 40000},
     {15, 15, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 30},
     1,
     1,
     0.9f,
     {0, 0, 0, 0}},

    {{5000, 10000, 20000, 40000},
     {100, 95, 80, 65, 60, 60, 40, 60, 50, 40, 65, 60, 50, 30, 10},
     0,
     0,
     0.6f,
     {100, 60, 400, 40}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 90, 70, 60, 50, 40, 60, 50, 40, 70, 60, 50, 30, 10},
     1,
     0,
     0.85f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 40000},
     {75, 75, 75, 60, 60, 45, 35, 60, 40, 35, 60, 50, 40, 30, 10},
     2,
     0,
     0.8f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 60000},
     {85, 85, 90, 60, 60, 60, 50, 60, 55, 50, 60, 60, 55, 40, 15},
     3,
     0,
     0.8f,
     {20, 20, 80, 20}},
    {{3000, 10000, 20000, 40000},
     {15, 15, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 30},
     1,
     1,
     0.9f,
     {0, 0, 0, 0}},

    {{5000, 10000, 20000, 40000},
     {95, 90, 90, 65, 60, 60, 40, 60, 50, 40, 65, 60, 50, 30, 10},
     0,
     0,
     0.6f,
     {100, 60, 400, 40}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 90, 80, 60, 50, 40, 60, 50, 40, 80, 60, 50, 30, 10},
     1,
     0,
     0.85f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 40000},
     {75, 75, 75, 60, 60, 45, 35, 60, 40, 35, 60, 50, 40, 30, 10},
     2,
     0,
     0.8f,
     {70, 30, 140, 10}},
    {{5000, 10000, 20000, 60000},
     {80, 80, 70, 60, 60, 60, 50, 60, 55, 50, 60, 60, 55, 40, 15},
     3,
     0,
     0.8f,
     {20, 20, 80, 20}},
    {{3000, 10000, 20000, 40000},
     {15, 15, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 30},
     1,
     1,
     1.0f,
     {0, 0, 0, 0}},

    {{5000, 10000, 20000, 40000},
     {90, 85, 80, 65, 60, 60, 40, 60, 50, 40, 65, 60, 50, 30, 10},
     0,
     0,
     0.6f,
     {100, 60, 400, 40}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 90, 80, 60, 50, 40, 60, 50, 40, 80, 60, 50, 30, 10},
     1,
     0,
     1.0f,
     {50, 30, 140, 20}},
    {{5000, 10000, 20000, 40000},
     {10, 10, 75, 60, 60, 45, 35, 60, 40, 35, 60, 50, 40, 30, 10},
     2,
     0,
     0.8f,
     {50, 30, 140, 10}},
    {{5000, 10000, 20000, 40000},
     {80, 80, 70, 60, 60, 60, 50, 60, 55, 50, 60, 60, 55, 40, 15},
     3,
     0,
     0.8f,
     {20, 20, 80, 20}},
    {{3000, 10000, 20000, 40000},
     {15, 15, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 30},
     1,
     1,
     1.0f,
     {0, 0, 0, 0}},
};

// Numerator of every profile: a divisor V of 60 gives factor 1.0, 80 gives 0.75, 15 gives 4.0.
constexpr float kNumerator = 60.0f;

// True for 9, 18 and 19, since integer division puts 18 and 19 at 9.
bool IsNineish(int n) {
    return n == 9 || n / 2 == 9;
}

} // namespace

// Unpacks a link record: byte 0 holds lanes (low four bits) and road kind (bits 4 to 6); the
// 16-bit fields at 4, 6 and 8 are the end nodes and length; the attribute word at 10 packs one-way
// (bits 0-1), link type (2-4), facility (5-7), width (8-10) and the restricted flag (bit 11); the
// traffic indices for each direction sit at 24 and 26.
LinkFields LinkFields::From(const std::uint8_t* link) {
    using namespace mrformat;
    LinkFields f;
    f.lanes = link[0] & 0x0F;
    f.roadKind = (link[0] >> 4) & 0x07;
    f.firstNode = U16(link + 4);
    f.secondNode = U16(link + 6);
    f.length = U16(link + 8);
    std::uint16_t attr = U16(link + 10);
    f.oneWay = attr & 3;
    f.linkType = (attr >> 2) & 7;
    f.facility = (attr >> 5) & 7;
    f.width = (attr >> 8) & 7;
    f.restricted = (attr & 0x0800) != 0;
    f.trafficForward = U16(link + 24);
    f.trafficBackward = U16(link + 26);
    return f;
}

// Rebuilds every profile from the table, resetting each to a default CostProfile first so fields
// the table lacks start clean; the extra profile and its switch are kept for SetUpLeg, which uses
// the extra one in place of the table whenever applyExtra is nonzero.
void RouteSearchState::Init(const CostProfile& extra, std::uint8_t applyExtra) {
    for (int i = 0; i < kProfiles; ++i) {
        CostProfile& p = m_profiles[i];
        const ProfileRow& r = kRows[i];
        p = CostProfile();
        std::copy(std::begin(r.T), std::end(r.T), p.T);
        std::copy(std::begin(r.V), std::end(r.V), p.V);
        p.typeOverride = r.type;
        p.variantOverride = r.variant;
        p.numerator = kNumerator;
        p.weight = r.w;
        std::copy(std::begin(r.K), std::end(r.K), p.K);
    }
    m_extra = extra;
    m_applyExtra = applyExtra;
}

// Records the caller's search kind; call before SetUpLeg, which reads type and variant to choose a
// profile and then overwrites them with the profile's own.
void RouteSearchState::SetSearchParams(int type, int useTraffic, int variant, int fromVehicle) {
    m_type = type;
    m_useTraffic = useTraffic;
    m_variant = variant;
    m_fromVehicle = fromVehicle;
}

// Band and kind to row: D of 20000 with type 1 variant 1 is band 2, kind 4, row 14. Bands include
// their upper bound except the fourth, so D of exactly 120000 falls in band 4; any type other than
// 1, 2 or 3 counts as kind 0.
int RouteSearchState::ProfileIndex(float D) const {
    int band = D <= 3000.0f ? 0 : D <= 15000.0f ? 1 : D <= 30000.0f ? 2 : D < 120000.0f ? 3 : 4;
    int kind = 0;
    switch (m_type) {
    case 1:
        kind = m_variant == 1 ? 4 : 1;
        break;
    case 2:
        kind = 2;
        break;
    case 3:
        kind = 3;
        break;
    default:
        kind = 0;
        break;
    }
    return band * 5 + kind;
}

// With V[0] = 100 and numerator 60, F[0] is 0.6. With traffic on, F[13] and F[14] are forced to 6
// and 20 whatever the profile holds; LinkCost reads them only for links without a traffic speed.
void RouteSearchState::ComputeFactors() {
    for (int i = 0; i < 15; ++i)
        m_F[i] = m_profile.V[i] != 0 ? m_profile.numerator / static_cast<float>(m_profile.V[i]) : 0.0f;
    if (m_useTraffic == 1) {
        m_F[14] = 20.0f;
        m_F[13] = 6.0f;
    }
}

// Starts a leg of distance D: clears level bookkeeping and the corridor extremes, adopts a profile
// with its type, variant and weight, and derives factors. The level floor is 3 up to 3000, 2 up to
// 30000, 1 beyond; the meeting level is 3 up to 30000, else 2.
void RouteSearchState::SetUpLeg(float D) {
    for (int i = 0; i < 4; ++i) {
        m_done[i] = 0;
        m_count[i] = 0;
    }
    m_sideStarted = false;
    m_S = 0.0f;
    m_G = kFarAway;
    m_level = 3;
    m_meetingLevel = 2;
    m_D = D;
    m_profile = m_profiles[ProfileIndex(D)];
    // With the extra profile the table row chosen above is discarded, so ProfileIndex matters only
    // when applyExtra is 0.
    if (m_applyExtra) m_profile = m_extra;
    // From here LinkCost, Admit, Corridor and later ProfileIndex calls see the profile's type and
    // variant, not those set by SetSearchParams.
    m_type = m_profile.typeOverride;
    m_variant = m_profile.variantOverride;
    m_w = m_profile.weight;
    ComputeFactors();
    if (D <= 3000.0f)
        m_levelFloor = 3;
    else if (D <= 30000.0f)
        m_levelFloor = 2;
    else
        m_levelFloor = 1;
    m_meetingLevel = D <= 30000.0f ? 3 : 2;
    m_meetingsAllowed = 2;
}

// Marks all four levels taken and clears their counts, so SwitchLevel's level branches no longer
// fire.
void RouteSearchState::FreezeLevels() {
    m_freeze = 1;
    for (int i = 0; i < 4; ++i) {
        m_done[i] = 1;
        m_count[i] = 0;
    }
}

// Clears search parameters and leg state; the profiles and factors filled by Init and SetUpLeg are
// kept.
void RouteSearchState::Reset() {
    m_type = m_useTraffic = m_variant = m_fromVehicle = 0;
    m_level = 3;
    m_levelFloor = 0;
    m_w = 0.0f;
    m_freeze = 0;
    m_bit11Count = 0;
    m_latch = 0;
    m_meetingsAllowed = 0;
    m_D = m_S = 0.0f;
    m_G = kFarAway;
    m_sideStarted = false;
    for (int i = 0; i < 4; ++i) {
        m_done[i] = 0;
        m_count[i] = 0;
    }
}

// Cost of crossing a link in direction dir: length times a per-unit cost u plus a turn cost t for
// guideCode. Example: length 500 with u = 0.75 and code 14 under K[2] = 400 gives 375 + 400 = 775.
float RouteSearchState::LinkCost(const std::uint8_t* link, SearchDir dir, int guideCode) const {
    const LinkFields l = LinkFields::From(link);
    // The factors as they stand; the three a link may change for itself are copied apart.
    const float* const F = m_F;
    // F0, F1 and F14 are local copies because a link may change them for this call only; m_F stays
    // as ComputeFactors left it.
    float F0 = m_F[0], F1 = m_F[1], F14 = m_F[14];
    const float num = m_profile.numerator;
    const int f = l.facility;

    // Traffic speed of the travel direction; 255 = none.
    int v = 255;
    if (m_useTraffic == 1) {
        // The traffic index depends on which end the search reaches the link from.
        std::uint16_t idx = dir == SearchDir::AtFirstEnd ? l.trafficForward : l.trafficBackward;
        std::uint8_t s = 255;
        const ILinkTraffic* traffic = linktraffic::Provider();
        // With no provider, no speed, or a speed of 255, v stays 255 and the link is priced from
        // the factors.
        if (traffic && traffic->LinkSpeed(idx, s) && s != 255) v = s;
        // Facility 1 under type 1 or 2 is priced at speed 5 regardless of traffic, even with no
        // provider.
        if (f == 1 && (m_type == 1 || m_type == 2)) v = 5;
        if ((f == 2 || f == 6) && v < 255) {
            // Facilities 2 and 6 raise a known speed by its truncated 30 percent: 50 becomes 65,
            // while 200 would be 260 and is held at 254 so it still counts as known.
            double raised = static_cast<double>(v) + std::trunc(0.3 * static_cast<double>(v));
            v = static_cast<int>(std::min(raised, 254.0));
        }
        // An unknown speed on road kind 7 uses 6 in place of F[14] for this link.
        if (v == 255 && l.roadKind == 7) F14 = 6.0f;
    }

    // Width multiplier: widths 1 to 3 give 0.8, width 4 gives 1.4 except on facilities 1, 2 and 6
    // where it stays 1.0.
    float m1 = 1.0f;
    if (l.width >= 1 && l.width <= 3)
        m1 = 0.8f;
    else if (l.width == 4)
        m1 = (f == 1 || f == 2 || f == 6) ? 1.0f : 1.4f;

    float m2 = 1.0f;
    int n = l.lanes;
    switch (l.linkType) {
    case 3:
        m2 = 1.2f;
        // Facility 1 under type 1 sets both lane factors F0 and F1 to numerator / 15, 4.0 with 60.
        if (f == 1 && m_type == 1) F0 = F1 = num * 0.06666667f;
        break;
    case 5:
        if (f == 1) {
            m2 = 0.8f;
            if (m_type == 1) F0 = F1 = num * 0.06666667f;
            if (l.roadKind == 2) m2 = 1.3f;
        } else {
            if (f == 3 || l.roadKind == 2) m2 = 1.3f;
            if (f == 2 || f == 6) m2 = (l.roadKind == 1 && l.oneWay == 0) ? (n < 4 ? 1.1f : 0.8f) : 1.1f;
        }
        // With traffic on, every link of type 5 ends at m2 1.6, overriding the cases above.
        if (m_useTraffic == 1) m2 = 1.6f;
        break;
    case 4:
        m2 = 0.3f;
        // Adds two lanes for the ladders below unless facility 3.
        if (f != 3) n += 2;
        break;
    case 6:
        m2 = 1.8f;
        break;
    default:
        // Facility 1 with fewer than 2 lanes is priced as 3 lanes; link type 2 then doubles the
        // count, so 1 lane becomes 6.
        if (n < 2 && f == 1) n = 3;
        if (l.linkType == 2) {
            n *= 2;
            if (!(m_variant == 1 || f == 2 || f == 6)) m1 *= 0.8f;
        }
        break;
    }
    // Variant 1 caps 9, 18 and 19 lanes at 8 and replaces m1 with 0.9, discarding the width factor
    // chosen above.
    if (m_variant == 1) {
        if (IsNineish(n)) n = 8;
        m1 = 0.9f;
    }

    bool dropTurn = false;
    float u;
    if (v < 255) {
        // A known speed decides u alone: num / v, with v at least 1 so 0 never divides; v of 30
        // gives 2.0 before m2 and m1. Such links never drop the turn cost.
        u = num / static_cast<float>(std::max(v, 1)) * m2 * m1;
    } else {
        auto ladder3 = [&](int base) { // n >= 7, 5-6, 4, < 4
            // Base 3 reads F[3] to F[6] and base 10 reads F[10] to F[13].
            return n >= 7 ? F[base] : n >= 5 ? F[base + 1] : n == 4 ? F[base + 2] : F[base + 3];
        };
        float Fk;
        // Without a speed, road kind and facility pick a factor by lane count; unlisted kinds, 7
        // among them, use F14.
        switch (l.roadKind) {
        case 0:
            if (f == 1) {
                // Road kind 0 at facility 1, and road kind 1 outside facilities 3, 4 and 5, carry
                // no turn cost.
                dropTurn = true;
                // Fewer than 4 lanes adds 20 percent to F1; 6 or more uses F0, less 10 percent at
                // 9, 18 or 19 lanes.
                if (n < 6)
                    Fk = n < 4 ? F1 * 1.2f : F1;
                else
                    Fk = IsNineish(n) ? F0 * 0.9f : F0;
            } else if (f == 3) {
                Fk = ladder3(3);
            } else {
                Fk = ladder3(10);
            }
            break;
        case 1:
            if (f == 3 || f == 4) {
                Fk = ladder3(3);
            } else if (f == 5) {
                Fk = n >= 7 ? F[10] : n >= 5 ? F[11] : F[12];
            } else {
                dropTurn = true;
                // 6 or more lanes take F[2]; 4 or 5 add 40 percent, fewer add 60.
                Fk = n >= 6 ? F[2] : n >= 4 ? F[2] * 1.4f : F[2] * 1.6f;
            }
            break;
        case 2:
            // 9, 18 or 19 lanes halve F[3].
            Fk = IsNineish(n) ? F[3] * 0.5f : ladder3(3);
            break;
        case 3:
            // Facility 4 walks F[7] to F[9] by lanes and falls to F14 below 2 lanes.
            if (f == 4)
                Fk = n >= 5 ? F[7] : n == 4 ? F[8] : n >= 2 ? F[9] : F14;
            else
                Fk = ladder3(10);
            break;
        case 4:
            Fk = n >= 6 ? F[11] : n >= 4 ? F[12] : n >= 2 ? F[13] : F14;
            break;
        case 5:
            Fk = F[12];
            break;
        case 6:
            Fk = n >= 2 ? F[13] : F14;
            break;
        default:
            Fk = F14;
            break;
        }
        u = Fk * m2 * m1;
    }

    float t = 0.0f;
    // Links that drop turns keep t at 0; otherwise K picks by guide code and code 120 costs 2000.
    if (!dropTurn) {
        const float* K = m_profile.K;
        switch (guideCode) {
        case 12:
        case 24:
        case 25:
        case 26:
            t = K[0];
            break;
        case 13:
        case 18:
        case 19:
        case 20:
            t = K[1];
            break;
        case 14:
            t = K[2];
            break;
        case 120:
            t = 2000.0f;
            break;
        default:
            t = K[3];
            break;
        }
    }
    return static_cast<float>(l.length) * u + t;
}

// Decides whether the search may use a link at node; forward and backward checks read one-way in
// opposite senses. Facility 7 and one-way 3 are refused both ways. Forward checks under type 2
// count and latch, so the order of calls changes later results.
bool RouteSearchState::Admit(const std::uint8_t* link, std::uint16_t node, bool forward) {
    const LinkFields l = LinkFields::From(link);
    if (l.facility == 7 || l.oneWay == 3) return false;
    if (forward) {
        // Forward: a one-way 2 link may not be taken at its first node, a one-way 1 link not at
        // its second.
        if (l.firstNode == node && l.oneWay == 2) return false;
        if (l.secondNode == node && l.oneWay == 1) return false;
        // Type 2 admits restricted links only until four unrestricted ones have been admitted; the
        // first restricted link after that sets the latch and is refused, and from then on every
        // restricted link is refused. The count stops at 4.
        if (m_type == 2) {
            if (!m_latch) {
                if (!l.restricted) {
                    if (m_bit11Count < 4) ++m_bit11Count;
                } else if (m_bit11Count > 3) {
                    m_latch = 1;
                    return false;
                }
            } else if (l.restricted) {
                return false;
            }
        } else {
            // Other types set the latch on every forward link past the one-way checks; in this
            // file only type 2 reads it, and Reset clears it.
            m_latch = 1;
        }
        return true;
    }
    // Backward: the car arrives at node along the link.
    if (l.firstNode == node && l.oneWay == 1) return false;
    if (l.secondNode == node && l.oneWay == 2) return false;
    // Backward under type 2 refuses every restricted link, latch or not.
    if (m_type == 2 && l.restricted) return false;
    return true;
}

// Called as the search distance d grows. The first call after SetUpLeg only marks the side started
// and level 3 taken and recomputes factors. Later calls take level 2, then level 1, at most one
// per call; taking a level zeroes all counts.
void RouteSearchState::SwitchLevel(float d) {
    if (!m_sideStarted) {
        m_sideStarted = true;
        m_done[3] = 1;
        ComputeFactors();
        return;
    }
    const std::int32_t* T = m_profile.T;
    auto take = [&](int level) {
        m_level = level;
        for (int& c : m_count) c = 0;
        m_done[level] = 1;
    };
    if (!m_done[2]) {
        int c = m_count[2];
        // Level 2: with count under 5, d must lie in (T[0], T[1]] and the count be at least 2;
        // from count 5 any d over T[1] / 2 will do. With T = {5000, 10000, ...}, count 3 at 7000
        // takes it, and so does count 6 at 6000.
        bool ok = c < 5 ? (d > static_cast<float>(T[0]) && d <= static_cast<float>(T[1]) && c >= 2)
                        : d > static_cast<float>(T[1]) / 2.0f;
        if (ok) take(2);
        return;
    }
    if (!m_done[1]) {
        int c = m_count[1];
        // Level 1 mirrors this with T[1], T[2] and counts 5 and 15; taking it also freezes all
        // levels, which ends switching for the leg.
        bool ok = c < 15 ? (d > static_cast<float>(T[1]) && d <= static_cast<float>(T[2]) && c >= 5)
                         : d > static_cast<float>(T[2]) / 2.0f;
        if (ok) {
            take(1);
            FreezeLevels();
        }
    }
}

// Returns false to prune a candidate. s and h update the leg's running maximum S and minimum G
// before any test, so even an early true moves them; SetUpLeg starts them at 0 and kFarAway.
bool RouteSearchState::Corridor(float s, float h, int k, int q) {
    m_S = std::max(m_S, s);
    m_G = std::min(m_G, h);
    const float D = m_D, S = m_S, G = m_G;
    const float T2 = static_cast<float>(m_profile.T[2]), T3 = static_cast<float>(m_profile.T[3]);
    // Zeroes the byte m_guideCacheByte points at, when it is set.
    auto clearGuide = [&] {
        if (m_guideCacheByte) *m_guideCacheByte = 0;
    };
    if (m_type == 0) {
        if (D > 30000.0f) {
            // On legs over 30000, a q under 20 is kept without further tests, which also skips the
            // clearGuide check below.
            if (q < 20) return true;
            // Example: D 100000, G 60000, h 90000, k 4: 60000 < 70000, 90000 > 80000 and k > 3, so
            // false.
            if (G < 0.7f * D && h > 0.8f * D && k > 3) return false;
        }
        if (D > 80000.0f) {
            if (S > T2) clearGuide();
            if (G < 0.75f * D && h > 0.85f * D && k > 2) return false;
            if (S > 20000.0f && s < 5000.0f && k > 3) return false;
        }
        // Up to 150000 nothing more prunes; beyond, k of 3 or 4 goes once S passes T[3], and a G
        // of at least 0.8 D keeps the rest.
        if (D <= 150000.0f) return true;
        if (S > T3 && (k == 3 || k == 4)) return false;
        if (G >= 0.8f * D) return true;
        return h <= 0.9f * D || k < 2;
    }
    // Type 1 variant 0 and type 2 share limits, with no k test except the 3-or-4 rule beyond
    // 150000.
    if ((m_type == 1 && m_variant == 0) || m_type == 2) {
        if (D > 30000.0f) {
            if (q < 20) return true;
            if (G < 0.5f * D && h > 0.7f * D) return false;
            if (S > 20000.0f && s < 5000.0f) return false;
        }
        if (D > 80000.0f) {
            if (S > T3) clearGuide();
            if (G < 0.6f * D && h > 0.7f * D) return false;
        }
        if (D > 150000.0f) {
            if (S > 2.0f * T3 && (k == 3 || k == 4)) return false;
            if (G < 0.7f * D && h > 0.9f * D) return false;
        }
        if (D <= 220000.0f) return true;
        if (G < 0.9f * D && h > 0.95f * D) return false;
        if (G >= 0.8f * D) return true;
        return h <= 0.85f * D;
    }
    if (m_type == 1) { // variant 1
        if (D > 30000.0f) {
            // Variant 1 clears the guide byte before the q test, so it does so even for q under
            // 20.
            if (S > T3) clearGuide();
            if (q < 20) return true;
            if (G < 0.6f * D && h > 0.7f * D && (k > 4 || k < 2)) return false;
            if (S > 20000.0f && s < 5000.0f) return false;
        }
        if (D > 80000.0f && G < 0.7f * D && h > 0.8f * D && (k > 4 || k < 2)) return false;
        if (D > 150000.0f && G < 0.8f * D && h > 0.9f * D) return false;
        if (D <= 220000.0f) return true;
        if (G >= 0.9f * D) return true;
        return h <= 0.95f * D;
    }
    // type 3
    if (D > 40000.0f) {
        // Type 3 applies the q rule and its first prune only once D exceeds 40000.
        if (q < 20) return true;
        if (G < 0.6f * D && h > 0.8f * D && k > 3) return false;
    }
    if (D > 80000.0f) {
        if (S > T3) clearGuide();
        if (G < 0.7f * D && h > 0.85f * D && k > 3) return false;
    }
    if (D <= 150000.0f) return true;
    if (S > T3 && (k == 3 || k == 4)) return false;
    if (G >= 0.8f * D) return true;
    return h <= 0.95f * D || k < 4;
}
