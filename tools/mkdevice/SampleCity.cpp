#include "tools/mkdevice/SampleCity.h"

#include "platform/base/Text.h"
#include "tools/mkdevice/Networks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace mkdev {

namespace {

constexpr std::int32_t kRegionX = 45720000; // the sample region's south-west corner
constexpr std::int32_t kRegionY = 13470000;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Deterministic choices: a hash of the salt and the indices, so that every decision depends only
// on where it is made.

std::uint64_t Mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rand(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) {
    const std::uint64_t h = Mix(Mix(Mix(Mix(a ^ 0x5eedull) ^ b) ^ c) ^ d);
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

double Signed(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) {
    return 2.0 * Rand(a, b, c, d) - 1.0;
}

NetPoint Net(KmPt p) {
    return KmToNet(kRegionX, kRegionY, p.x, p.y);
}

KmPt Km(NetPoint p) {
    return {(p.x - kRegionX) * 0.27654 / 1000.0, (p.y - kRegionY) * 0.30879 / 1000.0};
}

double Dist(KmPt a, KmPt b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

KmPt Lerp(KmPt a, KmPt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The point at a fraction of a polyline's length.
KmPt Along(const std::vector<KmPt>& line, double frac) {
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += Dist(line[i - 1], line[i]);
    double want = std::clamp(frac, 0.0, 1.0) * total;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double d = Dist(line[i - 1], line[i]);
        if (want <= d || i + 1 == line.size())
            return Lerp(line[i - 1], line[i], d > 0 ? std::min(1.0, want / d) : 0);
        want -= d;
    }
    return line.back();
}

// ---------------------------------------------------------------------------------------------
// Names

const char16_t* const kFirst[] = {u"송", u"매", u"용", u"봉", u"학", u"은", u"금", u"옥", u"죽", u"연",
                                  u"월", u"성", u"문", u"신", u"상", u"내", u"장", u"대", u"수", u"청",
                                  u"화", u"백", u"덕", u"명", u"운", u"반", u"초", u"진", u"안", u"평"};
const char16_t* const kSecond[] = {u"정", u"산", u"곡", u"천", u"암", u"촌", u"포", u"원", u"평", u"현",
                                   u"동", u"내", u"전", u"림", u"계", u"봉", u"양", u"하", u"석", u"호"};

// A two-syllable place name, different for every distinct key below 600.
std::u16string PlaceName(int key) {
    const int n1 = static_cast<int>(std::size(kFirst)), n2 = static_cast<int>(std::size(kSecond));
    const int k = ((key * 7919) % (n1 * n2) + n1 * n2) % (n1 * n2);
    return std::u16string(kFirst[k / n2]) + kSecond[k % n2];
}

std::u16string Digits(long n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------
// Water, hills, parks and the places streets keep out of

struct Ellipse {
    double cx, cy, rx, ry;
    bool In(double x, double y, double margin = 0) const {
        const double dx = (x - cx) / (rx + margin), dy = (y - cy) / (ry + margin);
        return dx * dx + dy * dy < 1.0;
    }
    KmRing Ring(int n) const {
        KmRing r;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            r.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        return r;
    }
};

struct KBox {
    double x0, y0, x1, y1;
    bool In(double x, double y, double margin = 0) const {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

// 한울강: flows west to east across the region, north of the old centre.
double RiverY(double x) {
    return 14.72 + 0.3 * std::sin((x - 4.0) / 2.3);
}
constexpr double kRiverHalf = 0.14;

const Ellipse kLake{16.5, 17.05, 1.45, 0.78}; // 가람호
const Ellipse kHill{8.4, 12.6, 0.55, 0.35};   // 가람산
const Ellipse kRoundabout{14.6, 11.8, 0.22, 0.22};
const KBox kInterchange{11.0, 7.3, 12.6, 8.8}; // 가람IC and its ramps
const KBox kJunction{20.2, 7.0, 21.9, 9.1};    // 누리JC
struct Park {
    Ellipse shape;
    const char16_t* name;
};
const Park kParks[] = {
    {{12.1, 11.5, 0.18, 0.18}, u"시청광장"},   {{8.8, 7.12, 0.25, 0.18}, u"남산공원"},
    {{7.1, 14.2, 0.2, 0.2}, u"서원공원"},      {{15.05, 9.7, 0.2, 0.17}, u"동산공원"},
    {{12.75, 15.95, 0.22, 0.22}, u"하늘공원"}, {{10.28, 13.5, 0.14, 0.12}, u"향교근린공원"},
    {{14.2, 14.05, 0.35, 0.12}, u"강변공원"},  {{4.75, 21.28, 0.2, 0.2}, u"나래공원"},
    {{25.3, 23.3, 0.17, 0.17}, u"바람공원"},   {{25.3, 2.25, 0.17, 0.13}, u"다솜숲"},
};

bool InRiver(double x, double y, double margin) {
    return std::abs(y - RiverY(x)) < kRiverHalf + margin;
}

bool InExpresswayBand(double x, double y) {
    // 누리고속도로 at 8.02 km north (service areas reach out to 7.75 and 8.29 near 6 km east),
    // 한울고속도로 at 21.02 km east.
    const double half = (x > 5.2 && x < 6.8) ? 0.36 : 0.14;
    return std::abs(y - 8.02) < half || std::abs(x - 21.02) < 0.14 || kJunction.In(x, y);
}

enum class Zone { None, Clip, River, Hill, Expressway };

Zone ZoneAt(double x, double y) {
    if (kLake.In(x, y, 0.03) || kRoundabout.In(x, y) || kInterchange.In(x, y)) return Zone::Clip;
    for (const Park& p : kParks)
        if (p.shape.In(x, y, 0.01)) return Zone::Clip;
    if (InRiver(x, y, 0.025)) return Zone::River;
    if (kHill.In(x, y, 0.01)) return Zone::Hill;
    if (InExpresswayBand(x, y)) return Zone::Expressway;
    return Zone::None;
}

// ---------------------------------------------------------------------------------------------
// The hand-laid network's links, to keep planned roads off them

class Skeleton {
public:
    explicit Skeleton(const NetModel& m) {
        for (const NetNode& n : m.Nodes()) m_nodes.push_back(Km(n.pt));
        for (const NetLink& l : m.Links()) {
            if (IsGradeSeparated(l.type)) continue;
            std::vector<KmPt> line{Km(m.NodePoint(l.a))};
            for (const NetPoint& p : l.shape) line.push_back(Km(p));
            line.push_back(Km(m.NodePoint(l.b)));
            for (std::size_t i = 1; i < line.size(); ++i) {
                m_segs.push_back({line[i - 1], line[i]});
                const int id = static_cast<int>(m_segs.size()) - 1;
                const double x0 = std::min(line[i - 1].x, line[i].x), x1 = std::max(line[i - 1].x, line[i].x);
                const double y0 = std::min(line[i - 1].y, line[i].y), y1 = std::max(line[i - 1].y, line[i].y);
                for (int cx = Cell(x0 - 0.01); cx <= Cell(x1 + 0.01); ++cx)
                    for (int cy = Cell(y0 - 0.01); cy <= Cell(y1 + 0.01); ++cy)
                        m_cells[Key(cx, cy)].push_back(id);
            }
        }
    }
    // True where a road heading along (dx, dy) at the point would run on a hand-laid link.
    bool Covers(KmPt p, double dx, double dy) const {
        auto it = m_cells.find(Key(Cell(p.x), Cell(p.y)));
        if (it == m_cells.end()) return false;
        const double dl = std::hypot(dx, dy);
        for (int id : it->second) {
            const auto& [a, b] = m_segs[static_cast<std::size_t>(id)];
            const double sx = b.x - a.x, sy = b.y - a.y, sl = std::hypot(sx, sy);
            if (sl <= 0 || dl <= 0) continue;
            if (std::abs(sx * dy - sy * dx) > 0.03 * sl * dl) continue; // not parallel
            const double t = ((p.x - a.x) * sx + (p.y - a.y) * sy) / (sl * sl);
            if (t < -0.001 || t > 1.001) continue;
            const double ex = a.x + sx * t - p.x, ey = a.y + sy * t - p.y;
            if (ex * ex + ey * ey < 0.0015 * 0.0015) return true;
        }
        return false;
    }
    // The hand-laid node nearest the point within `reach` km, or the point itself.
    KmPt Snap(KmPt p, double reach) const {
        KmPt best = p;
        double bestD = reach;
        for (const KmPt& n : m_nodes) {
            const double d = Dist(n, p);
            if (d < bestD) best = n, bestD = d;
        }
        return best;
    }

private:
    static int Cell(double v) { return static_cast<int>(std::floor(v / 0.25)); }
    static std::int64_t Key(int x, int y) { return (std::int64_t(x) << 32) ^ (y & 0xffffffff); }
    std::vector<KmPt> m_nodes;
    std::vector<std::pair<KmPt, KmPt>> m_segs;
    std::unordered_map<std::int64_t, std::vector<int>> m_cells;
};

// ---------------------------------------------------------------------------------------------
// Roads cut by the water, hills and parks they meet

struct RoadStyle {
    RoadType type = RoadType::TownStreet;
    std::u16string name;
    std::uint8_t lanes = 0;
    int oneWay = 0;
    bool major = false; // crosses the river on a bridge and the hill in a tunnel, passes the expressways
    std::u16string bridge, tunnel;
    bool keepOffSkeleton = false; // leave out the stretches that run on hand-laid links
    std::uint16_t roadNumber = 0;
    int roadKind = -1; // the road kind written, -1 = the road type's own
};

class Planner {
public:
    Planner(const Skeleton& s, SampleCityPlan& plan) : m_skeleton(s), m_plan(plan) {}

    // Emits the road in pieces: stretches in water, parks or other clipped zones left out
    // (a major road's stretch over the river or through the hill becomes its bridge or tunnel),
    // stretches on hand-laid links left out, each piece at least a few metres long.
    void Road(const std::vector<KmPt>& line, const RoadStyle& st,
              const std::function<bool(double, double)>& extraClip = {}) {
        if (line.size() < 2) return;
        struct Sample {
            KmPt p;
            int kind; // 0 keep, 1 drop, 2 bridge, 3 tunnel
            std::size_t seg;
        };
        std::vector<Sample> samples;
        auto kindAt = [&](KmPt p, KmPt dir) {
            if (extraClip && extraClip(p.x, p.y)) return 1;
            if (st.keepOffSkeleton && m_skeleton.Covers(p, dir.x, dir.y)) return 1;
            switch (ZoneAt(p.x, p.y)) {
            case Zone::Clip:
                return 1;
            case Zone::River:
                return st.major ? 2 : 1;
            case Zone::Hill:
                return st.major ? 3 : 1;
            case Zone::Expressway:
                return st.major ? 0 : 1;
            default:
                return 0;
            }
        };
        for (std::size_t i = 1; i < line.size(); ++i) {
            const KmPt a = line[i - 1], b = line[i];
            const double d = Dist(a, b);
            const int steps = std::max(1, static_cast<int>(std::ceil(d / 0.004)));
            const KmPt dir{b.x - a.x, b.y - a.y};
            for (int k = (i == 1 ? 0 : 1); k <= steps; ++k) {
                const KmPt p = Lerp(a, b, double(k) / steps);
                samples.push_back({p, kindAt(p, dir), i - 1});
            }
        }
        // Runs of one kind, each with the vertices that fall inside it.
        std::size_t start = 0;
        while (start < samples.size()) {
            std::size_t end = start;
            while (end + 1 < samples.size() && samples[end + 1].kind == samples[start].kind) ++end;
            const int kind = samples[start].kind;
            if (kind != 1) {
                std::vector<KmPt> piece{samples[start].p};
                for (std::size_t v = samples[start].seg + 1; v <= samples[end].seg && v < line.size(); ++v)
                    if (Dist(line[v], piece.back()) > 0.002 && Dist(line[v], samples[end].p) > 0.002)
                        piece.push_back(line[v]);
                piece.push_back(samples[end].p);
                // A piece that ends where a hand-laid link begins ends on its node.
                if (st.keepOffSkeleton) {
                    if (start > 0 && samples[start - 1].kind == 1)
                        piece.front() = m_skeleton.Snap(piece.front(), 0.012);
                    if (end + 1 < samples.size() && samples[end + 1].kind == 1)
                        piece.back() = m_skeleton.Snap(piece.back(), 0.012);
                }
                double len = 0;
                for (std::size_t i = 1; i < piece.size(); ++i) len += Dist(piece[i - 1], piece[i]);
                if (len >= 0.012) Emit(piece, st, kind);
            }
            start = end + 1;
        }
    }

private:
    void Emit(const std::vector<KmPt>& piece, const RoadStyle& st, int kind) {
        PlannedRoad r;
        for (const KmPt& p : piece) {
            const NetPoint n = Net(p);
            if (!r.points.empty() && r.points.back() == n) continue;
            r.points.push_back(n);
        }
        if (r.points.size() < 2) return;
        r.type = st.type;
        r.opt.name = st.name;
        r.opt.lanes = st.lanes;
        // The lanes of a city main road, both ways together: eight on a 대로, six on the other roads
        // that cross the city, four on the rest (routes then keep to the main roads, which the
        // cost of a road by its lanes makes quicker than the streets between them).
        if (st.type == RoadType::TownMain) r.opt.lanes = st.lanes >= 3 ? 8 : (st.major ? 6 : 4);
        r.opt.oneWay = st.oneWay;
        r.opt.roadNumber = st.roadNumber;
        r.opt.roadKind = st.roadKind;
        if (kind == 2) {
            if (!st.bridge.empty()) r.opt.name = st.bridge;
        } else if (kind == 3) {
            r.type = RoadType::Underpass;
            if (!st.tunnel.empty()) r.opt.name = st.tunnel;
        }
        m_plan.roads.push_back(std::move(r));
    }

    const Skeleton& m_skeleton;
    SampleCityPlan& m_plan;
};

// ---------------------------------------------------------------------------------------------
// A grid settlement: grid roads along bent lines, a street lattice in every cell between them

struct GridLine {
    double pos = 0;
    bool pinned = false; // a straight line at exactly pos (an old road or the settlement's edge)
    RoadStyle style;
};

struct GridPlan {
    std::uint64_t salt = 0;
    std::vector<GridLine> v, h; // north-south lines west to east; east-west lines south to north
    double jitter = 0.06;       // km, where a line is not pinned
    double bulge = 0.04;        // km, the bend halfway along an unpinned edge
    std::function<double(double, double)> spacing; // lattice spacing in km at a point
    double drop = 0.06;                            // share of lattice edges left out
    double oneWayShare = 0.0;                      // share of lattice lines that are one-way
    std::function<void(int, int, KmPt&)> adjust;   // moves a grid node onto a hand-laid road
    // Moves the ends of one edge (east-west edges when the flag is set) onto hand-laid roads.
    std::function<void(bool, int, int, std::vector<KmPt>&)> adjustEdge;
};

class Grid {
public:
    Grid(const GridPlan& g, Planner& planner, SampleCityPlan& plan)
        : m_g(g), m_planner(planner), m_plan(plan) {
        const std::size_t nv = g.v.size(), nh = g.h.size();
        m_p.assign(nv, std::vector<KmPt>(nh));
        for (std::size_t i = 0; i < nv; ++i)
            for (std::size_t j = 0; j < nh; ++j) {
                KmPt p{g.v[i].pos, g.h[j].pos};
                if (!g.v[i].pinned) p.x += g.jitter * Signed(g.salt, 1, i, j);
                if (!g.h[j].pinned) p.y += g.jitter * Signed(g.salt, 2, i, j);
                if (g.adjust) g.adjust(static_cast<int>(i), static_cast<int>(j), p);
                m_p[i][j] = p;
            }
        for (std::size_t i = 0; i + 1 < nv; ++i) {
            const double mid = (g.v[i].pos + g.v[i + 1].pos) / 2;
            m_cols.push_back(std::max(
                1, static_cast<int>(std::lround((g.v[i + 1].pos - g.v[i].pos) / g.spacing(mid, Mid(g.h))))));
        }
        for (std::size_t j = 0; j + 1 < nh; ++j) {
            const double mid = (g.h[j].pos + g.h[j + 1].pos) / 2;
            m_rows.push_back(std::max(
                1, static_cast<int>(std::lround((g.h[j + 1].pos - g.h[j].pos) / g.spacing(Mid(g.v), mid)))));
        }
    }

    void Build() {
        GridRoads();
        for (std::size_t i = 0; i + 1 < m_g.v.size(); ++i)
            for (std::size_t j = 0; j + 1 < m_g.h.size(); ++j) Cell(static_cast<int>(i), static_cast<int>(j));
    }

    KmPt Node(int i, int j) const { return m_p[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }

private:
    static double Mid(const std::vector<GridLine>& lines) {
        return (lines.front().pos + lines.back().pos) / 2;
    }

    // The edge of line i from node j to j + 1 (vertical), or of line j from node i to i + 1.
    std::vector<KmPt> VEdge(int i, int j) const {
        const KmPt a = Node(i, j), b = Node(i, j + 1);
        std::vector<KmPt> e{a, b};
        if (!m_g.v[static_cast<std::size_t>(i)].pinned) {
            const double off = m_g.bulge * Signed(m_g.salt, 3, i, j);
            e = {a, {(a.x + b.x) / 2 + off, (a.y + b.y) / 2}, b};
        }
        if (m_g.adjustEdge) m_g.adjustEdge(false, i, j, e);
        return e;
    }
    std::vector<KmPt> HEdge(int i, int j) const {
        const KmPt a = Node(i, j), b = Node(i + 1, j);
        std::vector<KmPt> e{a, b};
        if (!m_g.h[static_cast<std::size_t>(j)].pinned) {
            const double off = m_g.bulge * Signed(m_g.salt, 4, i, j);
            e = {a, {(a.x + b.x) / 2, (a.y + b.y) / 2 + off}, b};
        }
        if (m_g.adjustEdge) m_g.adjustEdge(true, i, j, e);
        return e;
    }

    void GridRoads() {
        const int nv = static_cast<int>(m_g.v.size()), nh = static_cast<int>(m_g.h.size());
        for (int i = 0; i < nv; ++i) {
            std::vector<KmPt> line;
            for (int j = 0; j + 1 < nh; ++j) {
                const std::vector<KmPt> e = VEdge(i, j);
                const bool joined = !line.empty() && Dist(line.back(), e.front()) < 1e-9;
                line.insert(line.end(), e.begin() + (joined ? 1 : 0), e.end());
            }
            RoadStyle st = m_g.v[static_cast<std::size_t>(i)].style;
            st.keepOffSkeleton = true;
            m_planner.Road(line, st);
        }
        for (int j = 0; j < nh; ++j) {
            std::vector<KmPt> line;
            for (int i = 0; i + 1 < nv; ++i) {
                const std::vector<KmPt> e = HEdge(i, j);
                // An edge moved off the grid node (onto a hand-laid road) keeps its own first point.
                const bool joined = !line.empty() && Dist(line.back(), e.front()) < 1e-9;
                line.insert(line.end(), e.begin() + (joined ? 1 : 0), e.end());
            }
            RoadStyle st = m_g.h[static_cast<std::size_t>(j)].style;
            st.keepOffSkeleton = true;
            m_planner.Road(line, st);
        }
    }

    // Coons patch of the cell's four edges.
    KmPt Patch(const std::vector<KmPt>& bottom, const std::vector<KmPt>& top, const std::vector<KmPt>& left,
               const std::vector<KmPt>& right, double u, double v) const {
        const KmPt b = Along(bottom, u), t = Along(top, u), l = Along(left, v), r = Along(right, v);
        const KmPt p00 = bottom.front(), p10 = bottom.back(), p01 = top.front(), p11 = top.back();
        KmPt s;
        s.x = (1 - v) * b.x + v * t.x + (1 - u) * l.x + u * r.x -
              ((1 - u) * (1 - v) * p00.x + u * (1 - v) * p10.x + (1 - u) * v * p01.x + u * v * p11.x);
        s.y = (1 - v) * b.y + v * t.y + (1 - u) * l.y + u * r.y -
              ((1 - u) * (1 - v) * p00.y + u * (1 - v) * p10.y + (1 - u) * v * p01.y + u * v * p11.y);
        return s;
    }

    void Cell(int i, int j) {
        const int m = m_cols[static_cast<std::size_t>(i)], n = m_rows[static_cast<std::size_t>(j)];
        const std::vector<KmPt> bottom = HEdge(i, j), top = HEdge(i, j + 1), left = VEdge(i, j),
                                right = VEdge(i + 1, j);
        std::vector<std::vector<KmPt>> L(static_cast<std::size_t>(m + 1),
                                         std::vector<KmPt>(static_cast<std::size_t>(n + 1)));
        for (int a = 0; a <= m; ++a)
            for (int b = 0; b <= n; ++b) {
                KmPt p = Patch(bottom, top, left, right, double(a) / m, double(b) / n);
                if (a > 0 && a < m && b > 0 && b < n) {
                    const double s = 0.04 * m_g.spacing(p.x, p.y);
                    p.x += s * Signed(m_g.salt, 5, Key(i, j), Key(a, b));
                    p.y += s * Signed(m_g.salt, 6, Key(i, j), Key(a, b));
                }
                L[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = p;
            }
        auto at = [&](int a, int b) { return L[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; };
        auto kept = [&](int dir, int a, int b) {
            return Rand(m_g.salt, 7 + dir, Key(i, j), Key(a, b)) >= m_g.drop;
        };
        const GridLine& south = m_g.h[static_cast<std::size_t>(j)];
        const GridLine& west = m_g.v[static_cast<std::size_t>(i)];
        // North-south streets of the cell, named after the road they leave on the south.
        for (int a = 1; a < m; ++a) {
            const double along =
                Node(i, j).x - m_g.v.front().pos + (right.front().x - left.front().x) * a / m;
            RoadStyle st;
            st.type = RoadType::TownStreet;
            st.name = LatticeName(south.style.name, along, true);
            st.lanes = 0;
            if (Rand(m_g.salt, 9, Key(i, j), a) < m_g.oneWayShare) st.oneWay = (a % 2) ? 1 : 2;
            std::vector<KmPt> run;
            for (int b = 0; b < n; ++b) {
                if (kept(0, a, b)) {
                    if (run.empty()) run.push_back(at(a, b));
                    run.push_back(at(a, b + 1));
                } else {
                    Flush(run, st);
                }
            }
            Flush(run, st);
        }
        // East-west streets, named after the road they leave on the west.
        for (int b = 1; b < n; ++b) {
            const double along =
                Node(i, j).y - m_g.h.front().pos + (top.front().y - bottom.front().y) * b / n;
            RoadStyle st;
            st.type = RoadType::TownStreet;
            st.name = LatticeName(west.style.name, along, false);
            st.lanes = 0;
            if (Rand(m_g.salt, 10, Key(i, j), b) < m_g.oneWayShare) st.oneWay = (b % 2) ? 1 : 2;
            std::vector<KmPt> run;
            for (int a = 0; a < m; ++a) {
                if (kept(1, a, b)) {
                    if (run.empty()) run.push_back(at(a, b));
                    run.push_back(at(a + 1, b));
                } else {
                    Flush(run, st);
                }
            }
            Flush(run, st);
        }
        // An alley across a few blocks, and the blocks themselves.
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < n; ++b) {
                const KmPt p0 = at(a, b), p1 = at(a + 1, b), p2 = at(a + 1, b + 1), p3 = at(a, b + 1);
                const KmPt c{(p0.x + p1.x + p2.x + p3.x) / 4, (p0.y + p1.y + p2.y + p3.y) / 4};
                bool open = true;
                for (const KmPt& q : {p0, p1, p2, p3, c})
                    if (ZoneAt(q.x, q.y) != Zone::None) open = false;
                if (!open) continue;
                if (Rand(m_g.salt, 11, Key(i, j), Key(a, b)) < 0.025) {
                    RoadStyle st;
                    st.type = RoadType::Alley;
                    st.lanes = 1;
                    m_planner.Road({p0, p2}, st);
                    continue;
                }
                KmRing block;
                for (const KmPt& q : {p0, p1, p2, p3}) {
                    const double d = Dist(q, c);
                    const double inset = std::min(0.45, 0.016 / std::max(d, 1e-6));
                    block.push_back(Lerp(q, c, inset));
                }
                m_plan.blocks.push_back(block);
            }
    }

    void Flush(std::vector<KmPt>& run, const RoadStyle& st) {
        if (run.size() >= 2) m_planner.Road(run, st);
        run.clear();
    }

    // Streets take the name of the road they start from and a number that grows ten to every
    // hundred metres along it: odd on its left (north or west) side, even on its right.
    static std::u16string LatticeName(const std::u16string& road, double alongKm, bool odd) {
        if (road.empty()) return u"";
        long n = std::lround(alongKm * 100.0);
        if (n < 1) n = 1;
        if ((n % 2 == 1) != odd) ++n;
        std::u16string name = road + Digits(n) + u"번길";
        if (Utf16ToCp949(name).size() > 20) name = road + Digits(n) + u"길";
        if (Utf16ToCp949(name).size() > 20) name = road;
        return name;
    }

    static std::uint64_t Key(int a, int b) {
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    }

    const GridPlan& m_g;
    Planner& m_planner;
    SampleCityPlan& m_plan;
    std::vector<std::vector<KmPt>> m_p;
    std::vector<int> m_cols, m_rows;
};

RoadStyle Arterial(std::u16string name, std::uint8_t lanes = 2, bool major = true) {
    RoadStyle st;
    st.type = RoadType::TownMain;
    st.name = std::move(name);
    st.lanes = lanes;
    st.major = major;
    return st;
}

RoadStyle Street(std::u16string name) {
    RoadStyle st;
    st.type = RoadType::TownStreet;
    st.name = std::move(name);
    st.lanes = 0;
    return st;
}

GridLine Line(double pos, bool pinned, RoadStyle st) {
    GridLine g;
    g.pos = pos;
    g.pinned = pinned;
    g.style = std::move(st);
    return g;
}

// 가람시: about 10 km square around the old centre (10.6-13.6 km east, 10.0-13.0 km north),
// whose grid lines carry on as the city's arterials. 누리고속도로 crosses the south of the city,
// 한울강 its north; 가람산 stands in the west.
GridPlan CityPlan() {
    GridPlan g;
    g.salt = 101;
    g.jitter = 0.07;
    g.bulge = 0.05;
    g.drop = 0.05;
    g.oneWayShare = 0.18;
    g.spacing = [](double x, double y) {
        const double d = std::hypot(x - 12.1, y - 11.5);
        return d < 2.0 ? 0.1 : (d < 4.0 ? 0.12 : 0.14);
    };
    auto bridged = [](RoadStyle st, const char16_t* bridge) {
        st.bridge = bridge;
        return st;
    };
    auto tunneled = [](RoadStyle st, const char16_t* tunnel) {
        st.tunnel = tunnel;
        return st;
    };
    RoadStyle hillRoad = Arterial(u"산성대로", 3);
    hillRoad.tunnel = u"가람산터널";
    hillRoad = bridged(hillRoad, u"산성대교");
    g.v = {
        Line(5.9, true, Arterial(u"서부로", 2, false)),
        Line(6.75, false, bridged(Arterial(u"마전로"), u"마전교")),
        Line(7.55, false, Arterial(u"신촌로", 2, false)),
        Line(8.35, false, hillRoad),
        Line(9.2, false, Arterial(u"서원로", 2, false)),
        Line(9.95, false, bridged(Arterial(u"서문대로", 3), u"서문대교")),
        Line(10.6, true, Arterial(u"서문로", 2, false)),
        Line(11.2, true, Arterial(u"향교로", 2, false)),
        Line(11.8, true, Arterial(u"중앙로")), // 국도43호선: hand-laid all the way
        Line(12.4, true, Arterial(u"시장로", 2, false)),
        Line(13.0, true, Arterial(u"동문로", 2, false)),
        Line(13.6, true, bridged(Arterial(u"동부로", 3), u"동부대교")),
        Line(14.6, true, Arterial(u"회전로", 2, false)),
        Line(15.5, true, bridged(Arterial(u"호수로", 2), u"호수대교")),
    };
    g.h = {
        Line(5.2, true, Arterial(u"남부순환로", 2, false)),
        Line(6.0, false, Arterial(u"용호로")),
        Line(6.8, false, Arterial(u"송정로", 2, false)),
        Line(7.45, false, Arterial(u"대림로")),
        Line(8.65, false, Arterial(u"남산로")),
        Line(9.4, false, Arterial(u"중림로", 2, false)),
        Line(10.0, true, Arterial(u"남부대로", 3)),
        Line(10.6, true, Street(u"가람1길")),
        Line(11.2, true, Arterial(u"시청로", 3)),
        Line(11.8, true, tunneled(Arterial(u"역전로", 3), u"역전터널")),
        Line(12.4, true, Street(u"가람2길")),
        Line(13.0, true, Arterial(u"북부대로", 3)),
        Line(13.7, false, Arterial(u"나루남로", 2, false)),
        Line(15.55, false, Arterial(u"나루북로", 2, false)),
        Line(16.2, true, Arterial(u"하늘로", 2, false)),
    };
    // East of the roundabout the line of 역전로 is 지방도317호선, which leaves the ring's east node.
    g.adjust = [](int, int, KmPt& p) {
        if (std::abs(p.y - 11.8) < 0.001 && p.x > 14.75) p.y = 11.8 + (p.x - 14.75) * 0.5 / 4.25;
    };
    g.adjustEdge = [](bool eastWest, int, int, std::vector<KmPt>& e) {
        if (eastWest && std::abs(e.front().y - 11.8) < 0.001 && std::abs(e.front().x - 14.6) < 0.001)
            e.front() = {14.75, 11.8};
    };
    return g;
}

// A town around its old three-by-three grid (south-west corner x0, y0, 0.5 km apart).
GridPlan TownPlan(std::uint64_t salt, double x0, double y0, const std::u16string& town) {
    GridPlan g;
    g.salt = salt;
    g.jitter = 0.05;
    g.bulge = 0.03;
    g.drop = 0.08;
    g.oneWayShare = 0.05;
    g.spacing = [x0, y0](double x, double y) {
        return std::hypot(x - x0 - 0.5, y - y0 - 0.5) < 0.9 ? 0.1 : 0.13;
    };
    const std::u16string main = town + u"중앙로", ew = town + u"동서길", ns = town + u"남북길";
    g.v = {Line(x0 - 1.1, true, Arterial(town + u"서로", 2, false)),
           Line(x0 - 0.55, false, Arterial(town + u"서원로", 2, false)),
           Line(x0, true, Street(ns)),
           Line(x0 + 0.5, true, Street(ns)),
           Line(x0 + 1.0, true, Street(ns)),
           Line(x0 + 1.55, false, Arterial(town + u"동원로", 2, false)),
           Line(x0 + 2.1, true, Arterial(town + u"동로", 2, false))};
    g.h = {Line(y0 - 1.1, true, Arterial(town + u"남로", 2, false)),
           Line(y0 - 0.55, false, Arterial(town + u"남원로", 2, false)),
           Line(y0, true, Street(ew)),
           Line(y0 + 0.5, true, Arterial(main, 2, false)),
           Line(y0 + 1.0, true, Street(ew)),
           Line(y0 + 1.55, false, Arterial(town + u"북원로", 2, false)),
           Line(y0 + 2.1, true, Arterial(town + u"북로", 2, false))};
    return g;
}

struct Settlement {
    KBox box;
};

} // namespace

const SampleCityPlan& SampleRegionPlan() {
    return SampleCity(BuildSampleSkeleton());
}

bool SampleInWater(double x, double y, double margin) {
    return InRiver(x, y, margin) || kLake.In(x, y, margin);
}

const SampleCityPlan& SampleCity(const NetModel& skeleton) {
    static const SampleCityPlan plan = [&] {
        SampleCityPlan p;
        Skeleton skel(skeleton);
        Planner planner(skel, p);

        // The city and the towns.
        const GridPlan city = CityPlan();
        Grid cityGrid(city, planner, p);
        cityGrid.Build();
        const GridPlan towns[] = {TownPlan(201, 4.0, 20.0, u"나래"), TownPlan(202, 24.0, 3.0, u"다솜"),
                                  TownPlan(203, 24.0, 22.0, u"바람")};
        for (const GridPlan& t : towns) Grid(t, planner, p).Build();
        std::vector<KBox> settled = {
            {city.v.front().pos, city.h.front().pos, city.v.back().pos, city.h.back().pos}};
        for (const GridPlan& t : towns)
            settled.push_back({t.v.front().pos, t.h.front().pos, t.v.back().pos, t.h.back().pos});

        // Named crossings of two arterials of the city.
        int named = 0;
        for (std::size_t i = 0; i < city.v.size(); ++i)
            for (std::size_t j = 0; j < city.h.size(); ++j) {
                if (city.v[i].style.type != RoadType::TownMain || city.h[j].style.type != RoadType::TownMain)
                    continue;
                const KmPt q = cityGrid.Node(static_cast<int>(i), static_cast<int>(j));
                if (ZoneAt(q.x, q.y) != Zone::None) continue;
                p.crossings.push_back({PlaceName(300 + named++) + u"사거리", q.x, q.y});
            }

        // Country roads: a loose grid over the region outside the settlements, and villages
        // where two of them meet.
        std::vector<double> xs, ys;
        for (double x = 1.0; x < 29.5; x += 2.3) xs.push_back(x);
        for (double y = 1.2; y < 27.5; y += 2.3) ys.push_back(y);
        auto rural = [&](std::size_t i, std::size_t j) {
            return KmPt{xs[i] + 0.35 * Signed(301, i, j, 1), ys[j] + 0.35 * Signed(301, i, j, 2)};
        };
        auto inSettlement = [&](double x, double y) {
            for (const KBox& b : settled)
                if (b.In(x, y, -0.005)) return true;
            return false;
        };
        // Each line of the loose grid is one road: a provincial road (numbered) or a country lane,
        // with a name of its own; a few of its stretches are missing.
        auto country = [&](KmPt a, KmPt b, bool eastWest, std::size_t line, std::uint64_t key) {
            const std::uint64_t lineKey = (eastWest ? 1000u : 2000u) + line;
            // Lanes miss a stretch here and there; a provincial road runs through.
            if (Rand(302, key) < 0.15 && Rand(303, lineKey) >= 0.35) return;
            // A county road: a street of the arterial level (the long searches keep to that
            // level, and between the settlements these lanes are the roads there are).
            RoadStyle st =
                Street(PlaceName(100 + static_cast<int>(lineKey % 97) + (eastWest ? 0 : 100)) + u"로");
            st.roadKind = 4;
            if (Rand(303, lineKey) < 0.35) {
                st.type = RoadType::ProvincialRoad;
                st.roadKind = -1;
                st.lanes = 2;
                st.roadNumber = static_cast<std::uint16_t>(320 + (eastWest ? line : 20 + line));
                st.name = u"지방도" + Digits(st.roadNumber) + u"호선";
            }
            // A provincial road crosses the river and the expressways on bridges, and so do most lanes.
            st.major = st.type == RoadType::ProvincialRoad || Rand(304, lineKey) < 0.6;
            const std::vector<KmPt> pts{
                a, {(a.x + b.x) / 2 + 0.15 * Signed(305, key), (a.y + b.y) / 2 + 0.15 * Signed(306, key)}, b};
            planner.Road(pts, st, inSettlement);
        };
        for (std::size_t i = 0; i < xs.size(); ++i)
            for (std::size_t j = 0; j < ys.size(); ++j) {
                if (i + 1 < xs.size()) country(rural(i, j), rural(i + 1, j), true, j, i * 1000 + j * 2);
                if (j + 1 < ys.size()) country(rural(i, j), rural(i, j + 1), false, i, i * 1000 + j * 2 + 1);
            }
        int village = 0;
        for (std::size_t i = 0; i < xs.size(); ++i)
            for (std::size_t j = 0; j < ys.size(); ++j) {
                const KmPt c = rural(i, j);
                if (Rand(307, i, j) > 0.55 || inSettlement(c.x, c.y) || ZoneAt(c.x, c.y) != Zone::None)
                    continue;
                bool nearTown = false;
                for (const KBox& b : settled)
                    if (b.In(c.x, c.y, 0.6)) nearTown = true;
                if (nearTown) continue;
                const std::u16string name = PlaceName(500 + village++);
                p.villages.push_back({name + u"마을", c.x, c.y});
                for (double off : {-0.22, -0.09, 0.09, 0.22}) {
                    RoadStyle st = Street(name + u"길");
                    planner.Road({{c.x - 0.3, c.y + off}, {c.x + 0.3, c.y + off + 0.02}}, st);
                    planner.Road({{c.x + off, c.y - 0.3}, {c.x + off + 0.02, c.y + 0.3}}, st);
                }
            }

        // Water, parks and the hill for the map.
        KmRing river;
        for (double x = -0.5; x <= 30.5; x += 0.25) river.push_back({x, RiverY(x) - kRiverHalf});
        for (double x = 30.5; x >= -0.5; x -= 0.25) river.push_back({x, RiverY(x) + kRiverHalf});
        p.water.push_back(river);
        p.water.push_back(kLake.Ring(28));
        p.waterLabels.push_back({u"한울강", 10.4, RiverY(10.4)});
        p.waterLabels.push_back({u"가람호", kLake.cx, kLake.cy});
        p.parks.push_back(kHill.Ring(20));
        p.parkLabels.push_back({u"가람산", kHill.cx, kHill.cy});
        for (const Park& park : kParks) {
            p.parks.push_back(park.shape.Ring(16));
            p.parkLabels.push_back({park.name, park.shape.cx, park.shape.cy});
        }
        return p;
    }();
    return plan;
}

} // namespace mkdev
