#include "tools/mkdevice/TurnArrowImages.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mkdev {

namespace {

constexpr double kPi = 3.14159265358979;

// A point of the picture's own plane: the crossing near (0, 0), ahead up (-y), the picture's
// edge at about 1 in every direction.
struct P {
    double x, y;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, double k) {
    return {a.x * k, a.y * k};
}
double Length(P a) {
    return std::hypot(a.x, a.y);
}
P Unit(P a) {
    const double n = Length(a);
    return n > 0 ? a * (1 / n) : P{0, -1};
}
// The direction D degrees clockwise from ahead.
P Dir(double degrees) {
    const double a = degrees * kPi / 180;
    return {std::sin(a), -std::cos(a)};
}

COLORREF Mix(COLORREF a, COLORREF b, double k) {
    const auto m = [k](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * k)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

constexpr COLORREF kOutline = RGB(16, 16, 16);
constexpr COLORREF kShade = RGB(212, 212, 212);  // the arrow where something passes over it
constexpr COLORREF kStripe = RGB(190, 190, 190); // crossing stripes
constexpr COLORREF kBooth = RGB(200, 120, 0);    // toll booths
constexpr COLORREF kRim = RGB(160, 170, 180);    // the panel's edge, for dark maps
constexpr double kShaft = 0.12;                  // half the arrow's width
constexpr double kEdge = 0.06;                   // the outline around it
constexpr double kHeadLength = 0.34, kHeadHalf = 0.28;
constexpr double kRoad = 0.2, kExpressway = 0.27;

class Picture {
public:
    Picture(int w, int h, bool birdsEye, const std::function<void(const std::vector<POINT>&, COLORREF)>& fill)
        : m_w(w), m_h(h), m_birdsEye(birdsEye), m_fill(fill), m_cx((w - 1) / 2.0), m_cy((h - 1) / 2.0),
          m_r(std::min(w, h) / 2.0 - 3) {}

    // The plane seen from above, or from behind and above the car: farther up, narrower and
    // drawn closer together.
    POINT Map(P p) const {
        if (!m_birdsEye)
            return POINT{static_cast<LONG>(std::lround(m_cx + p.x * m_r)),
                         static_cast<LONG>(std::lround(m_cy + p.y * m_r))};
        const double far = (1 - p.y) / 2;
        const double shrink = 1 - 0.35 * far;
        const double depth = far * (1.3 - 0.3 * far);
        return POINT{static_cast<LONG>(std::lround(m_cx + p.x * m_r * shrink * 1.15)),
                     static_cast<LONG>(std::lround(m_cy + m_r * 0.95 * (1 - 2 * depth)))};
    }
    void Poly(const std::vector<P>& points, COLORREF c) const {
        std::vector<POINT> out;
        for (P p : points) out.push_back(Map(p));
        m_fill(out, c);
    }
    void Disc(P centre, double radius, COLORREF c) const {
        std::vector<P> ring;
        for (int i = 0; i < 16; ++i) ring.push_back(centre + Dir(i * 22.5) * radius);
        Poly(ring, c);
    }
    // A band of the given half width along a path, round at its bends.
    void Band(const std::vector<P>& path, double half, COLORREF c) const {
        for (std::size_t i = 1; i < path.size(); ++i) {
            const P d = Unit(path[i] - path[i - 1]);
            const P n{-d.y * half, d.x * half};
            Poly({path[i - 1] + n, path[i] + n, path[i] - n, path[i - 1] - n}, c);
            if (i + 1 < path.size()) Disc(path[i], half, c);
        }
    }
    // The arrow along a path that ends at its tip: outlined, its head on the last leg.
    void Arrow(const std::vector<P>& path, COLORREF body) const {
        const P tip = path.back();
        const P d = Unit(tip - path[path.size() - 2]);
        const P n{-d.y, d.x};
        std::vector<P> shaft(path.begin(), path.end() - 1);
        shaft.push_back(tip - d * (kHeadLength * 0.9));
        const P base = tip - d * kHeadLength;
        Band(shaft, kShaft + kEdge, kOutline);
        Poly({tip + d * (kEdge * 2), base + n * (kHeadHalf + kEdge * 1.6) - d * kEdge,
              base - n * (kHeadHalf + kEdge * 1.6) - d * kEdge},
             kOutline);
        Band(shaft, kShaft, body);
        Poly({tip, base + n * kHeadHalf, base - n * kHeadHalf}, body);
    }
    // The panel under everything: a chamfered plate with a light edge.
    void Panel(COLORREF panel) const {
        const int c = 4;
        const auto plate = [&](int x0, int y0, int x1, int y1, COLORREF colour) {
            m_fill({{x0 + c, y0},
                    {x1 - c, y0},
                    {x1, y0 + c},
                    {x1, y1 - c},
                    {x1 - c, y1},
                    {x0 + c, y1},
                    {x0, y1 - c},
                    {x0, y0 + c}},
                   colour);
        };
        plate(0, 0, m_w - 1, m_h - 1, kRim);
        plate(1, 1, m_w - 2, m_h - 2, panel);
    }

private:
    int m_w, m_h;
    bool m_birdsEye;
    const std::function<void(const std::vector<POINT>&, COLORREF)>& m_fill;
    double m_cx, m_cy, m_r;
};

int Degrees(const std::string& text) {
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::runtime_error("bad angle " + text);
    return std::stoi(text) % 360;
}

// A turn at a crossing: the road ahead and across it, the arrow into the road leaving at D.
void AtCrossing(const Picture& pic, int deg, COLORREF road, COLORREF arrow) {
    const bool sharp = deg > 100 && deg < 260;
    const P j{0, 0.05};
    pic.Band({{0, 1.1}, {0, -1.1}}, kRoad, road);
    if (deg == 0 || deg == 90 || deg == 270)
        pic.Band({{-1.2, j.y}, {1.2, j.y}}, kRoad, road);
    else
        pic.Band({j, j + Dir(deg) * 1.3}, kRoad, road);
    pic.Arrow({{0, 1.0}, j, j + Dir(deg) * (deg == 0 || sharp ? 0.95 : 0.85)}, arrow);
}

void UTurn(const Picture& pic, COLORREF road, COLORREF panel, COLORREF arrow) {
    // Both carriageways with the median between them, open where the car turns.
    pic.Band({{0, 1.1}, {0, -1.1}}, 0.58, road);
    pic.Band({{0, 1.1}, {0, 0.05}}, 0.035, panel);
    pic.Band({{0, -0.75}, {0, -1.1}}, 0.035, panel);
    std::vector<P> path{{0.32, 1.0}, {0.32, -0.25}};
    for (int a = 80; a >= -80; a -= 20) path.push_back(P{0, -0.25} + Dir(a) * 0.32);
    path.push_back({-0.32, -0.25});
    path.push_back({-0.32, 0.62});
    pic.Arrow(path, arrow);
}

void Fork(const Picture& pic, bool right, COLORREF road, COLORREF arrow) {
    const P j{0, 0.2};
    const double a = right ? 32 : -32;
    pic.Band({{0, 1.1}, j}, kRoad, road);
    pic.Band({j, j + Dir(a) * 1.4}, kRoad, road);
    pic.Band({j, j + Dir(-a) * 1.4}, kRoad, road);
    pic.Arrow({{0, 1.0}, j, j + Dir(a) * 1.0}, arrow);
}

// Off the expressway (its carriageway wide and going on) or onto the expressway's slip road
// (the road the car is on going on, the slip road wide): side -1 left, 1 right, 0 ahead.
void SlipRoad(const Picture& pic, int side, bool exit, COLORREF road, COLORREF arrow) {
    const double mainHalf = exit ? kExpressway : kRoad, slipHalf = exit ? kRoad : kExpressway;
    const P j{0, 0.25};
    if (side == 0) {
        pic.Band({{0, 1.1}, j, {-0.75, -0.55}, {-1.1, -0.8}}, mainHalf, road);
        pic.Band({j, {0, -1.1}}, slipHalf, road);
        pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
        return;
    }
    const double a = 40.0 * side;
    pic.Band({{0, 1.1}, {0, -1.1}}, mainHalf, road);
    pic.Band({j, j + Dir(a) * 1.5}, slipHalf, road);
    pic.Arrow({{0, 1.0}, j, j + Dir(a) * 1.0}, arrow);
}

// Ahead under a road that crosses overhead: the arrow shaded where the deck covers it.
void Under(const Picture& pic, COLORREF road, COLORREF panel, COLORREF arrow) {
    const COLORREF deck = Mix(road, panel, 0.35);
    pic.Band({{0, 1.1}, {0, -1.1}}, kRoad, road);
    pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
    pic.Band({{-1.2, -0.2}, {1.2, -0.2}}, 0.2, deck);
    // The deck's edges stop at the arrow, seen through the deck.
    const double side = kShaft + kEdge;
    for (double y : {-0.41, 0.01}) {
        pic.Band({{-1.2, y}, {-side, y}}, 0.025, kOutline);
        pic.Band({{side, y}, {1.2, y}}, 0.025, kOutline);
    }
    pic.Poly({{-kShaft, -0.42}, {kShaft, -0.42}, {kShaft, 0.02}, {-kShaft, 0.02}}, kShade);
}

// Ahead over a road that passes below: railings along the arrow where it crosses.
void Over(const Picture& pic, COLORREF road, COLORREF arrow) {
    pic.Band({{0, 1.1}, {0, -1.1}}, kRoad, road);
    pic.Band({{-1.2, -0.2}, {1.2, -0.2}}, kRoad, Mix(road, kOutline, 0.3));
    pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
    const double rail = kShaft + kEdge + 0.07;
    pic.Band({{-rail, 0.12}, {-rail, -0.52}}, 0.035, kOutline);
    pic.Band({{rail, 0.12}, {rail, -0.52}}, 0.035, kOutline);
}

// The main road with a side road beside it on the right, joined by a link: onto the side road,
// or staying on the main road.
void SideRoad(const Picture& pic, bool side, COLORREF road, COLORREF arrow) {
    pic.Band({{0, 1.1}, {0, -1.1}}, kExpressway, road);
    pic.Band({{0, 0.4}, {0.5, -0.1}, {0.5, -1.1}}, kRoad, road);
    if (side)
        pic.Arrow({{0, 1.0}, {0, 0.4}, {0.5, -0.1}, {0.5, -0.9}}, arrow);
    else
        pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
}

void Crosswalk(const Picture& pic, COLORREF road, COLORREF arrow) {
    // A wide road, the zebra stripes across it before the arrow's junction.
    pic.Band({{0, 1.1}, {0, -1.1}}, 0.62, road);
    pic.Band({{-1.2, -0.25}, {1.2, -0.25}}, kRoad, road);
    for (int i = -2; i <= 2; ++i) {
        const double x = i * 0.26;
        pic.Poly({{x - 0.065, 0.18}, {x + 0.065, 0.18}, {x + 0.065, 0.55}, {x - 0.065, 0.55}}, kStripe);
    }
    pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
}

void Toll(const Picture& pic, COLORREF road, COLORREF arrow) {
    pic.Band({{0, 1.1}, {0, -1.1}}, 0.75, road);
    pic.Band({{-1.2, -0.36}, {1.2, -0.36}}, 0.05, kOutline); // the canopy
    for (double x : {-0.72, -0.42, 0.42, 0.72})
        pic.Poly({{x - 0.09, -0.3}, {x + 0.09, -0.3}, {x + 0.09, -0.08}, {x - 0.09, -0.08}}, kBooth);
    pic.Arrow({{0, 1.0}, {0, -0.92}}, arrow);
}

// Round the roundabout anticlockwise (traffic keeps right) from the arm below to the exit at D.
void Roundabout(const Picture& pic, int deg, COLORREF road, COLORREF arrow) {
    const P c{0, -0.05};
    const double r = 0.42;
    std::vector<P> ring;
    for (int a = 0; a <= 360; a += 15) ring.push_back(c + Dir(a) * r);
    for (int arm : {0, 90, 180, 270, deg}) pic.Band({c + Dir(arm) * r, c + Dir(arm) * 1.4}, 0.16, road);
    pic.Band(ring, 0.15, road);
    std::vector<P> path{{0, 1.0}};
    const int end = deg < 180 ? deg : deg - 360;
    for (int a = 180; a > end; a -= 15) path.push_back(c + Dir(a) * r);
    path.push_back(c + Dir(end) * r);
    path.push_back(c + Dir(end) * 0.97);
    pic.Arrow(path, arrow);
}

} // namespace

bool IsTurnArrowStyle(const std::string& style) {
    return style.rfind("turn-", 0) == 0 || style.rfind("turn3d-", 0) == 0;
}

void DrawTurnArrow(const std::string& style, int w, int h, COLORREF panel, COLORREF arrow,
                   const std::function<void(const std::vector<POINT>&, COLORREF)>& fill) {
    const bool birdsEye = style.rfind("turn3d-", 0) == 0;
    const std::string kind = style.substr(birdsEye ? 7 : 5);
    const Picture pic(w, h, birdsEye, fill);
    const COLORREF road = Mix(panel, RGB(255, 255, 255), 0.3);
    pic.Panel(panel);
    if (kind.rfind("at-", 0) == 0)
        AtCrossing(pic, Degrees(kind.substr(3)), road, arrow);
    else if (kind.rfind("round-", 0) == 0)
        Roundabout(pic, Degrees(kind.substr(6)), road, arrow);
    else if (kind == "uturn")
        UTurn(pic, road, panel, arrow);
    else if (kind == "keep-left" || kind == "keep-right")
        Fork(pic, kind == "keep-right", road, arrow);
    else if (kind == "exit-left")
        SlipRoad(pic, -1, true, road, arrow);
    else if (kind == "exit-right")
        SlipRoad(pic, 1, true, road, arrow);
    else if (kind == "exit-ahead")
        SlipRoad(pic, 0, true, road, arrow);
    else if (kind == "enter-left")
        SlipRoad(pic, -1, false, road, arrow);
    else if (kind == "enter-right")
        SlipRoad(pic, 1, false, road, arrow);
    else if (kind == "enter-ahead")
        SlipRoad(pic, 0, false, road, arrow);
    else if (kind == "under")
        Under(pic, road, panel, arrow);
    else if (kind == "over")
        Over(pic, road, arrow);
    else if (kind == "side" || kind == "main")
        SideRoad(pic, kind == "side", road, arrow);
    else if (kind == "crosswalk")
        Crosswalk(pic, road, arrow);
    else if (kind == "toll")
        Toll(pic, road, arrow);
    else
        throw std::runtime_error("unknown turn arrow " + kind);
}

} // namespace mkdev
