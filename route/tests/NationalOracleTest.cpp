// Routes over the national-scale network against an oracle of their own: a plain Dijkstra over
// (link, travel direction) states, written here from the network files (one-way codes, closed
// links, turn masks, guide tables, sheet-border records) and priced with the cost of a link for
// the trip's straight-line distance. No route the engine finds may cost less than the oracle's
// cheapest (that would be a broken route or a broken oracle), nor a quarter more; how much more
// the engine's routes cost is printed for the record.
#include "base/ErrorLog.h"
#include "route/CostModel.h"
#include "route/RoutePlan.h"
#include "route/tests/EngineFixture.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

// A link driven one way: dir 0 from its first end node to its second, 1 back.
struct Way {
    int map = 0, link = 0, dir = 0;
    bool operator==(const Way& o) const { return map == o.map && link == o.link && dir == o.dir; }
};

class Graph {
public:
    explicit Graph(MRReader& reader) : m_reader(reader) {
        int total = 0;
        for (int m = 0; m < reader.MapCount(); ++m) {
            const MRMapRecord* rec = reader.MapRecord(m);
            m_first.push_back(total);
            total += rec->linkCount;
        }
        m_first.push_back(total);
        m_links.resize(static_cast<std::size_t>(total) * mrformat::kLinkSize);
        for (int m = 0; m < reader.MapCount(); ++m)
            for (int l = 0; l < reader.MapRecord(m)->linkCount; ++l)
                EXPECT_TRUE(reader.ReadLink(Link(m, l), m, l));
    }
    int States() const { return m_first.back() * 2; }
    int Id(const Way& w) const { return (m_first[static_cast<std::size_t>(w.map)] + w.link) * 2 + w.dir; }
    Way Of(int id) const {
        const int linkIndex = id / 2;
        int m = 0;
        while (m_first[static_cast<std::size_t>(m) + 1] <= linkIndex) ++m;
        return Way{m, linkIndex - m_first[static_cast<std::size_t>(m)], id % 2};
    }
    std::uint8_t* Link(int map, int link) {
        return m_links.data() +
               static_cast<std::size_t>(m_first[static_cast<std::size_t>(map)] + link) * mrformat::kLinkSize;
    }
    int From(const Way& w) {
        const std::uint8_t* l = Link(w.map, w.link);
        return w.dir == 0 ? mrformat::LinkStartNode(l) : mrformat::LinkEndNode(l);
    }
    int To(const Way& w) {
        const std::uint8_t* l = Link(w.map, w.link);
        return w.dir == 0 ? mrformat::LinkEndNode(l) : mrformat::LinkStartNode(l);
    }
    bool Drivable(const Way& w) {
        const std::uint16_t attr = mrformat::U16(Link(w.map, w.link) + 10);
        const int oneWay = attr & 3, facility = (attr >> 5) & 7;
        if (oneWay == 3 || facility == 7) return false;
        return w.dir == 0 ? oneWay != 2 : oneWay != 1;
    }
    // The way onto a link that enters it at a node.
    Way Onto(int map, int link, int node) {
        return Way{map, link, mrformat::LinkStartNode(Link(map, link)) == node ? 0 : 1};
    }
    // The ways on from the end of w, each with the guide code of its turn (-1 without one).
    void Next(const Way& w, std::vector<std::pair<Way, int>>& out) {
        out.clear();
        const int node = To(w);
        std::uint8_t rec[mrformat::kNodeSize];
        if (!m_reader.ReadNode(rec, w.map, node)) return;
        const std::uint32_t ref = mrformat::U32(rec + 4);
        if (mrformat::IsPassThrough(ref)) {
            std::uint8_t ex[mrformat::kExNodeSize];
            if (!m_reader.ReadExNode(ex, w.map, ref)) return;
            const int map = mrformat::U16(ex) & 0x3FFF, meet = mrformat::U16(ex + 2),
                      link = mrformat::U16(ex + 4);
            if (map + 1 >= static_cast<int>(m_first.size()) ||
                link >= m_first[static_cast<std::size_t>(map) + 1] - m_first[static_cast<std::size_t>(map)])
                return;
            const Way on = Onto(map, link, meet);
            if (Drivable(on)) out.push_back({on, -1});
            return;
        }
        MRCrossNode cross;
        if (!m_reader.ReadCrossNode(cross, w.map, ref)) return;
        const int n = cross.count;
        int entry = -1;
        for (int i = 0; i < n; ++i)
            if (cross.links[i] == w.link) entry = i;
        if (entry < 0) return;
        std::vector<std::uint8_t> guide;
        if (cross.guideOffset != mrformat::kNoGuideTable) {
            guide.resize(static_cast<std::size_t>(n * n));
            if (!m_reader.ReadGuideCode(guide.data(), n * n, w.map, n, cross)) guide.clear();
        }
        for (int i = 0; i < n; ++i) {
            if (n > 1 && !((cross.turns[entry] >> i) & 1)) continue;
            const Way on = Onto(w.map, cross.links[i], node);
            if (!Drivable(on)) continue;
            int code = -1;
            if (n == 1)
                code = 120;
            else if (!guide.empty() && guide[static_cast<std::size_t>(entry * n + i)] != 0xFF)
                code = guide[static_cast<std::size_t>(entry * n + i)];
            out.push_back({on, code});
        }
    }
    // Whether a node is a plain one (no crossing: a shape node or a sheet border).
    bool Plain(int map, int node) {
        std::uint8_t rec[mrformat::kNodeSize];
        return m_reader.ReadNode(rec, map, node) && mrformat::IsPassThrough(mrformat::U32(rec + 4));
    }
    float Price(const RouteSearchState& costs, const Way& w, int guide) {
        return costs.LinkCost(Link(w.map, w.link),
                              w.dir == 0 ? SearchDir::AtFirstEnd : SearchDir::AtSecondEnd, guide);
    }

private:
    MRReader& m_reader;
    std::vector<int> m_first;
    std::vector<std::uint8_t> m_links;
};

// The cheapest cost from the car on `start` (the link already under way) to being on the goal
// link, either way; at a plain node the car may first turn back on its own link. byLength
// prices every link by its length instead (the shortest way). Negative when unreachable.
double Cheapest(Graph& g, const RouteSearchState& costs, const Way& start, bool turnBack, int goalMap,
                int goalLink, std::vector<Way>* trail = nullptr, bool byLength = false) {
    std::vector<int> prev(static_cast<std::size_t>(g.States()), -1);
    int from = -1;
    std::vector<double> best(static_cast<std::size_t>(g.States()), -1.0);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto offer = [&](const Way& w, double c) {
        double& b = best[static_cast<std::size_t>(g.Id(w))];
        if (b >= 0.0 && b <= c) return;
        b = c;
        prev[static_cast<std::size_t>(g.Id(w))] = from;
        open.push({c, g.Id(w)});
    };
    auto price = [&](const Way& w, int code) -> double {
        return byLength ? mrformat::U16(g.Link(w.map, w.link) + 8) : g.Price(costs, w, code);
    };
    std::vector<std::pair<Way, int>> next;
    g.Next(start, next);
    for (const auto& [w, code] : next) offer(w, price(w, code));
    if (turnBack && g.Plain(start.map, g.To(start))) {
        const Way back{start.map, start.link, 1 - start.dir};
        if (g.Drivable(back)) offer(back, price(back, -1));
    }
    while (!open.empty()) {
        const auto [c, id] = open.top();
        open.pop();
        if (c > best[static_cast<std::size_t>(id)]) continue;
        const Way w = g.Of(id);
        if (w.map == goalMap && w.link == goalLink) {
            if (trail) {
                trail->clear();
                for (int at = id; at >= 0; at = prev[static_cast<std::size_t>(at)])
                    trail->insert(trail->begin(), g.Of(at));
            }
            return c;
        }
        g.Next(w, next);
        from = id;
        for (const auto& [on, code] : next) offer(on, c + price(on, code));
    }
    return -1.0;
}

class NationalOracle : public ::testing::Test {
protected:
    // The network that velko-mkdevice --network national writes by default.
    static void SetUpTestSuite() { device = new enginetest::TempDevice(mkdev::BuildNational(1)); }
    static void TearDownTestSuite() {
        delete device;
        device = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(engine.Init(enginetest::TempDevice::DataFolder()), 1);
        graph = std::make_unique<Graph>(engine.Reader());
        costs.Init(CostProfile(), 0);
        costs.SetSearchParams(0, 0, 0, 0);
    }
    void TearDown() override { EXPECT_EQ(ErrorLog::Instance().GetErrorCode(), 0); }

    struct Found {
        bool ok = false;
        Way start{};
        LinkPos goal{};
        float D = 0.0f;
        double price = 0.0;  // the route priced here, with the trip's profile
        double metres = 0.0; // its length
    };
    // Searches from a to b (through the waypoints), checks that every item is a legal move from
    // the one before and prices the route with the profile of the straight line from a to b.
    Found Route(mkdev::NetPoint a, mkdev::NetPoint b, const std::vector<mkdev::NetPoint>& via = {}) {
        Found f;
        engine.Release();
        engine.SetSearchParams(0, 0, 0, 0);
        const CRoutePlan::PointResult s = engine.SetPoint(0, a.x, a.y), t = engine.SetPoint(1, b.x, b.y);
        if (s.result < 1 || t.result < 1) return f;
        for (const mkdev::NetPoint& v : via) {
            const CRoutePlan::PointResult w = engine.SetPoint(2, v.x, v.y);
            EXPECT_GE(w.result, 1);
            EXPECT_EQ(engine.SetPointRecord(2, w.pos, v.x, v.y), 1);
        }
        const int code = engine.Search();
        EXPECT_EQ(code, CRoutePlan::kFound);
        if (code != CRoutePlan::kFound) return f;
        f.start = Way{s.pos.mapId, s.pos.linkId,
                      mrformat::LinkEndNode(graph->Link(s.pos.mapId, s.pos.linkId)) == s.pos.nodeId ? 0 : 1};
        f.goal = t.pos;
        f.D = Distance(engine.Reader(), s.pos.x, s.pos.y, t.pos.x, t.pos.y, s.pos.mapId, t.pos.mapId);
        costs.SetUpLeg(f.D);
        const std::vector<PathItem>& path = engine.RoutePath();
        Way cur = f.start;
        std::vector<std::pair<Way, int>> next;
        for (std::size_t k = 1; k < path.size(); ++k) {
            const PathItem& it = path[k];
            const std::uint8_t* l = graph->Link(it.mapId, it.linkId);
            const Way w = it.side == 0
                              ? Way{it.mapId, it.linkId, mrformat::LinkEndNode(l) == it.nodeId ? 0 : 1}
                              : Way{it.mapId, it.linkId, mrformat::LinkStartNode(l) == it.nodeId ? 0 : 1};
            graph->Next(cur, next);
            const std::pair<Way, int>* move = nullptr;
            for (const auto& m : next)
                if (m.first == w) move = &m;
            // Turning back on the start link is the one move not taken at the link's end.
            const bool turnBack = k == 1 && w.map == cur.map && w.link == cur.link && w.dir != cur.dir;
            EXPECT_TRUE(move || turnBack) << "item " << k << " is no legal move";
            f.price += graph->Price(costs, w, move ? move->second : -1);
            f.metres += mrformat::U16(l + 8);
            cur = w;
        }
        EXPECT_TRUE(cur.map == t.pos.mapId && cur.link == t.pos.linkId) << "the route ends off its goal link";
        // The engine prices its route the same way for the route tool.
        EXPECT_NEAR(engine.TripCost(), f.price, 1e-6 * f.price);
        f.ok = true;
        return f;
    }
    double Least(const Found& f, std::vector<Way>* trail = nullptr, bool byLength = false) {
        costs.SetUpLeg(f.D);
        return Cheapest(*graph, costs, f.start, true, f.goal.mapId, f.goal.linkId, trail, byLength);
    }

    static enginetest::TempDevice* device;
    CRoutePlan engine;
    std::unique_ptr<Graph> graph;
    RouteSearchState costs;
};

enginetest::TempDevice* NationalOracle::device = nullptr;

// About 90 km mostly on expressways where a way through the towns on the undivided national
// roads is 57 km long: the cost of a link prefers the expressways, and the way through the towns,
// forced through three of its points, costs more under the same profile. The engine's route is within a few
// per cent of the cheapest.
TEST_F(NationalOracle, TheLongExpresswayRouteIsTheCheaperOne) {
    const mkdev::NetPoint from{46618612, 12079815}, to{46500432, 11993184};
    const Found direct = Route(from, to);
    ASSERT_TRUE(direct.ok);
    std::vector<Way> shortest;
    const double metres = Least(direct, &shortest, true);
    ASSERT_GT(metres, 0.0);
    EXPECT_LT(metres, 0.67 * direct.metres) << "a way under two thirds as long";
    // Three points along the shortest way, at the start of links a quarter, half and three
    // quarters along it.
    std::vector<mkdev::NetPoint> via;
    for (double q : {0.25, 0.5, 0.75}) {
        const Way w = shortest[static_cast<std::size_t>(q * static_cast<double>(shortest.size()))];
        const MRMapRecord* rec = engine.Reader().MapRecord(w.map);
        std::uint8_t node[mrformat::kNodeSize];
        ASSERT_TRUE(engine.Reader().ReadNode(node, w.map, graph->From(w)));
        via.push_back({static_cast<std::int32_t>(rec->west + mrformat::U16(node)),
                       static_cast<std::int32_t>(rec->south + mrformat::U16(node + 2))});
    }
    const Found through = Route(from, to, via);
    ASSERT_TRUE(through.ok);
    EXPECT_LT(through.metres, 0.67 * direct.metres);
    EXPECT_GT(through.price, direct.price) << "the shorter way costs more under the trip's profile";
    const double least = Least(direct);
    EXPECT_GE(direct.price, least * (1.0 - 1e-6));
    EXPECT_LE(direct.price, 1.05 * least);
    std::printf(
        "direct %.0f m cost %.1f; through three points %.0f m cost %.1f; cheapest %.1f; shortest %.0f m\n",
        direct.metres, direct.price, through.metres, through.price, least, metres);
}

// Seeded pairs 3-150 km apart. No route may cost less than the cheapest (a broken route or
// pricing would); the search is best-first with a weighted distance estimate, leaves the minor
// roads behind as it moves away from its ends and stops after its third meeting, so a route
// may cost somewhat more than the cheapest, but not a quarter more. First a goal 6.7 km
// behind the start on the start's own link: the route once drove the whole link the other way
// and came round to it again, twice the cheapest, instead of turning back.
TEST_F(NationalOracle, SeededRoutesCostNoLessThanTheCheapestAndStayNearIt) {
    int routes = 0, over = 0;
    double worst = 1.0;
    auto check = [&](mkdev::NetPoint a, mkdev::NetPoint b) {
        const Found f = Route(a, b);
        if (!f.ok) return false;
        ++routes;
        const double least = Least(f);
        EXPECT_GT(least, 0.0);
        const double ratio = f.price / least;
        const std::string what = std::to_string(a.x) + "," + std::to_string(a.y) + " -> " +
                                 std::to_string(b.x) + "," + std::to_string(b.y);
        EXPECT_GE(ratio, 1.0 - 1e-6) << what << ": cheaper than the cheapest";
        EXPECT_LT(ratio, 1.25) << what;
        worst = std::max(worst, ratio);
        over += ratio > 1.05;
        return true;
    };
    ASSERT_TRUE(check({45552429, 12748556}, {45546595, 12738839}));
    std::mt19937 rng(52);
    std::uniform_int_distribution<std::int32_t> px(45000000, 47159999), py(11910000, 13889999);
    std::uniform_real_distribution<double> angle(0.0, 6.2831853), apart(3000.0, 150000.0);
    while (routes < 40) {
        const mkdev::NetPoint a{px(rng), py(rng)};
        const double t = angle(rng), d = apart(rng);
        // Network units: 0.27654 m east, 0.30879 m north.
        const mkdev::NetPoint b{a.x + static_cast<std::int32_t>(std::cos(t) * d / 0.27654),
                                a.y + static_cast<std::int32_t>(std::sin(t) * d / 0.30879)};
        if (b.x < 45000000 || b.x > 47159999 || b.y < 11910000 || b.y > 13889999) continue;
        check(a, b);
    }
    std::printf("routes %d, dearer than 1.05 x the cheapest: %d, worst %.3f\n", routes, over, worst);
}

} // namespace
