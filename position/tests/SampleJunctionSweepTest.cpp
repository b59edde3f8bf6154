// The car as the map draws it (the matcher's result paced along the road by CDrawnCar, as the
// program draws it), driven through every junction of the sample region that lies within 20 m of
// another: from each road into the junction out onto each road it may take (straight on and every
// turn), and on through the short link to the other junction and out onto each road from there
// (two turns a few metres apart, and U-turns inside a knot of short links), some 150 m before and
// after, at 30, 40 and 50 km/h, a fix a second exactly on the road, without a route, on a route
// along the drive, and on a route that the drive leaves at the junction (a turn missed, or one
// made where the route goes on). The drive, its fixes and what is expected of the car come from
// the road network's own geometry as read from the files (the ground truth of the drive); the car
// drawn must move at every fix where it is not already where the car is (more than 3 m from it:
// round a turn back on itself, or a loop through a knot of short links, the car comes back to
// within a metre or two of where the car drawn stands, and there standing draws it right), never
// step by more than 20 m, and never lie more than 30 m from where the car really is.
#include "platform/files/tests/TempRoot.h"
#include "position/GpsReceiver.h"
#include "position/LinkView.h"
#include "position/MRNetReader.h"
#include "position/DrawnCar.h"
#include "position/MapMatcher.h"
#include "position/tests/SampleRegionFixture.h"
#include "position/tests/SweepNetwork.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace sweep;

// One drive of a sweep: the fixes of the line at a speed, matched and drawn as the program does
// (three fixes in a row off the route plan the route again from the car, the way it drives on).
// Returns the first fault of the car drawn near the junction, or nothing.
std::string DriveOnce(CMRNetReader& reader, const Network& net, const Drive& d,
                      const std::vector<Network::Step>& routeSteps, std::size_t ri, int kmh, double total) {
    CMapMatcher::SetCarried(0, false);
    StepRoute route(net, routeSteps), planned(net, d.steps);
    CMapMatcher matcher(&reader);
    CDrawnCar car;
    matcher.SetRoutePath(ri == 0 ? nullptr : &route);
    int offRoute = 0;
    const double step = kmh / 3.6;
    Pt last{}, lastTruth{};
    bool have = false;
    std::string fault;
    for (int k = 0; step * k <= total; ++k) {
        Pt truth;
        int course;
        Along(d.line, step * k, truth, course);
        const GpsPosRecord f = FixAt(truth, course, kmh, k);
        MatchResult r;
        matcher.Match(f, r);
        const MatchResult drawn = car.Step(matcher, f, r);
        const Pt at{static_cast<double>(drawn.x), static_cast<double>(drawn.y)};
        // The first fixes find the car on the road.
        const double fromJunction = step * k - d.junctionAt;
        if (k >= 3 && fault.empty() && fromJunction >= -60.0 && fromJunction <= 80.0) {
            char text[200];
            const double moved = have ? Metres(last, at) : 0.0;
            const double off = Metres(at, truth);
            if (!drawn.HasPosition())
                std::snprintf(text, sizeof text, "fix %d: no position", k);
            else if (moved < 1.0 && off > 3.0)
                std::snprintf(text, sizeof text,
                              "fix %d (%.0f m from the junction): stands (car moved %.1f m)", k, fromJunction,
                              Metres(truth, lastTruth));
            else if (moved > 20.0)
                std::snprintf(text, sizeof text, "fix %d (%.0f m from the junction): jumps %.0f m", k,
                              fromJunction, moved);
            else if (off > 30.0)
                std::snprintf(text, sizeof text, "fix %d (%.0f m from the junction): %.0f m off the car", k,
                              fromJunction, off);
            else
                text[0] = 0;
            fault = text;
        }
        last = at;
        lastTruth = truth;
        // The route is judged by the matcher's result, as guidance judges it.
        if (ri > 1 && offRoute < 3) {
            offRoute = r.status == 1 && route.HasLink(r.mapId, r.linkIndex, r.reverse) ? 0 : offRoute + 1;
            if (offRoute == 3) matcher.SetRoutePath(&planned);
        }
        have = true;
    }
    return fault;
}

using JunctionSweep = SampleRegionTest;

TEST_F(JunctionSweep, TheCarDrawnMovesOnAtEveryFixThroughJunctionsCloseTogether) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));

    const std::vector<int> close = CloseJunctions(net);
    ASSERT_GT(close.size(), 20u);

    int drives = 0, runs = 0, bad = 0;
    for (const JunctionDrive& jd : JunctionDrives(net, 150.0)) {
        const Drive& d = jd.drive;
        ++drives;
        // Routes: none, the drive's own, and those that leave it at the junction.
        std::vector<std::vector<Network::Step>> routes{{}, d.steps};
        routes.insert(routes.end(), jd.leaving.begin(), jd.leaving.end());
        for (const int kmh : {30, 40, 50}) {
            for (std::size_t ri = 0; ri < routes.size(); ++ri) {
                ++runs;
                const std::string fault = DriveOnce(reader, net, d, routes[ri], ri, kmh, jd.length);
                if (fault.empty()) continue;
                ++bad;
                char where[240];
                std::snprintf(
                    where, sizeof where,
                    "junction %d (%.0f, %.0f) from link %d/%d to %d/%d%s, %d km/h, %s: ", jd.junction,
                    net.nodes[jd.junction].at.x, net.nodes[jd.junction].at.y, net.edges[jd.in.edge].mapId,
                    net.edges[jd.in.edge].link, net.edges[jd.out.edge].mapId, net.edges[jd.out.edge].link,
                    jd.onward ? " and on" : "", kmh,
                    ri == 0   ? "no route"
                    : ri == 1 ? "on the route"
                              : "off the route");
                const double turned = Turn(net.ArrivalBearing(jd.in), net.DepartureBearing(jd.last));
                ADD_FAILURE() << where << fault << " [turn " << static_cast<int>(turned) << "]";
            }
        }
    }
    std::printf("%zu junctions, %d drives, %d runs, %d faulty\n", close.size(), drives, runs, bad);
}

// Every place where a road of the sample crosses from one map sheet into another, driven across
// both ways (where the road may be driven that way) from 100 m before the edge to 100 m after it, at
// 5, 30 and 100 km/h, a fix a second, exactly on the road and with 5 m of scatter (a normal spread
// of 5 m on each axis, as velko-gpssynth's --noise gives it).
// The matched place never lies farther from its fix than its motion class lets it (PlaceBound): a
// walk that crosses an edge onto the wrong link of the neighbouring sheet lands far off.
TEST_F(JunctionSweep, TheMatchedCarStaysNearTheFixAcrossEverySheetEdge) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));
    int edges = 0, runs = 0, bad = 0;
    for (std::size_t n = 0; n < net.nodes.size(); ++n) {
        const auto& ends = net.nodes[n].ends;
        if (ends.size() != 2 || net.edges[ends[0].first].mapId == net.edges[ends[1].first].mapId) continue;
        ++edges;
        for (int way = 0; way < 2; ++way) {
            const auto [inEdge, inEnd] = ends[static_cast<std::size_t>(way)];
            const auto [outEdge, outEnd] = ends[static_cast<std::size_t>(1 - way)];
            const Network::Step in{inEdge, inEnd == 0}, out{outEdge, outEnd == 1};
            if (!net.MayTravel(in) || !net.MayTravel(out)) continue;
            Drive d;
            d.steps = {in, out};
            const double before = ExtendBehind(net, d.steps, 100.0);
            ExtendAhead(net, d.steps, 100.0);
            const double edgeAt = before + net.edges[in.edge].length;
            Trace(net, d);
            for (const int kmh : {5, 30, 100}) {
                for (const double scatter : {0.0, 5.0}) {
                    ++runs;
                    CMapMatcher::SetCarried(0, false);
                    CMapMatcher matcher(&reader);
                    std::mt19937 random(static_cast<std::uint32_t>(n * 2 + static_cast<std::size_t>(way)));
                    std::normal_distribution<double> noise(0.0, 1.0);
                    const double step = kmh / 3.6;
                    std::string fault;
                    MatchResult last;
                    bool have = false;
                    for (int k = 0; fault.empty(); ++k) {
                        const double along = edgeAt - 100.0 + step * k;
                        if (along > edgeAt + 100.0) break;
                        if (along < 0.0) continue;
                        Pt truth;
                        int course;
                        Along(d.line, along, truth, course);
                        const Pt at{truth.x + noise(random) * scatter / kMetresX,
                                    truth.y + noise(random) * scatter / kMetresY};
                        const GpsPosRecord f = FixAt(at, course, kmh, k);
                        MatchResult r;
                        matcher.Match(f, r);
                        if (!r.HasPosition()) continue;
                        const double off =
                            Metres({static_cast<double>(r.x), static_cast<double>(r.y)},
                                   {static_cast<double>(f.longitude), static_cast<double>(f.latitude)});
                        const double bound = PlaceBound(matcher, r, last, have);
                        if (off > bound) {
                            char text[200];
                            std::snprintf(text, sizeof text,
                                          "fix %d (%.0f m from the edge, motion class %d): %.0f m from the "
                                          "fix on link %d/%d, more than %.0f m",
                                          k, along - edgeAt, matcher.MotionClass(), off, r.mapId, r.linkIndex,
                                          bound);
                            fault = text;
                        }
                        last = r;
                        have = true;
                    }
                    if (fault.empty()) continue;
                    ++bad;
                    ADD_FAILURE() << "edge at (" << net.nodes[n].at.x << ", " << net.nodes[n].at.y
                                  << ") from link " << net.edges[in.edge].mapId << "/"
                                  << net.edges[in.edge].link << " to " << net.edges[out.edge].mapId << "/"
                                  << net.edges[out.edge].link << ", " << kmh << " km/h, scatter " << scatter
                                  << " m: " << fault;
                }
            }
        }
    }
    EXPECT_GT(edges, 20);
    std::printf("%d sheet edges, %d runs, %d faulty\n", edges, runs, bad);
}

// Every sheet edge a road crosses, read from both sides: the border node's neighbour record names
// the sheet the road goes on in, on the side where that sheet lies, the link there that meets the
// edge at the same place, and that link's node at the edge (where a car crossing enters it).
TEST_F(JunctionSweep, EveryNeighbourRecordNamesTheLinkAcrossTheEdge) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));
    int edges = 0;
    for (std::size_t n = 0; n < net.nodes.size(); ++n) {
        const auto& ends = net.nodes[n].ends;
        if (ends.size() != 2 || net.edges[ends[0].first].mapId == net.edges[ends[1].first].mapId) continue;
        ++edges;
        for (int side = 0; side < 2; ++side) {
            const Network::Edge& here = net.edges[ends[static_cast<std::size_t>(side)].first];
            const Network::Edge& there = net.edges[ends[static_cast<std::size_t>(1 - side)].first];
            const int hereNode = here.nodeIds[ends[static_cast<std::size_t>(side)].second];
            const int thereNode = there.nodeIds[ends[static_cast<std::size_t>(1 - side)].second];
            std::uint8_t nb[mrformat::kExNodeSize];
            ASSERT_TRUE(reader.GetNodeNeighbour(here.mapId, hereNode, nb)) << here.mapId << "/" << hereNode;
            const int word = mrformat::U16(nb);
            MRMapRecord a, b;
            ASSERT_TRUE(reader.GetMapRecord(here.mapId, a));
            ASSERT_TRUE(reader.GetMapRecord(there.mapId, b));
            // The side of the other sheet as its box lies: 0 north, 1 east, 2 south, 3 west.
            const int expectedSide = b.south >= a.north   ? 0
                                     : b.west >= a.east   ? 1
                                     : b.north <= a.south ? 2
                                                          : 3;
            SCOPED_TRACE(::testing::Message() << "edge at (" << net.nodes[n].at.x << ", " << net.nodes[n].at.y
                                              << ") from sheet " << here.mapId);
            EXPECT_EQ(word & 0x3FFF, there.mapId);
            EXPECT_EQ(word >> 14, expectedSide);
            EXPECT_EQ(mrformat::U16(nb + 2), thereNode);
            EXPECT_EQ(mrformat::U16(nb + 4), there.link);
        }
    }
    EXPECT_GT(edges, 20);
}

} // namespace
