// The matched place (the matcher's own result, which guidance, the trail and the re-route work
// from) driven through every junction of the sample region that lies within 20 m of another: from
// each road into the junction out onto each road it may take, and on through the short link onto
// each road from the next junction, some 150 m before and after, a fix a second, at 5 to 50 km/h,
// exactly on the road and with 5 m of scatter (a normal spread of 5 m on each axis, as
// velko-gpssynth's --noise gives it), without a route, on a route along the drive and on a route
// the drive leaves at the junction (three fixes in a row off it plan the route again from the
// car, along the way it drives on). From the third fix on, every result that holds a position lies
// no farther from its fix than its motion class lets it (PlaceBound): a car kept on a wrong way,
// held at a junction or walked on ahead of slow fixes lands hundreds of metres off.
//
// The whole sweep (every drive at every speed) takes two minutes under the sanitizers; by default
// each drive runs at one of the speeds, taken in turn from drive to drive, exact and scattered, on
// each route, so that every place and every way through it is driven and every speed is driven
// through places of every kind. VELKO_SWEEP=all runs the whole of it; any other value is refused,
// saying what is taken.
#include "platform/files/tests/TempRoot.h"
#include "position/MapMatcher.h"
#include "position/tests/SampleRegionFixture.h"
#include "position/tests/SweepMode.h"
#include "position/tests/SweepNetwork.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace sweep;

namespace {

constexpr int kSpeeds[] = {5, 10, 20, 30, 40, 50};

struct PlaceRun {
    int kmh = 0;
    double scatter = 0.0;
    std::size_t route = 0; // 0 none, 1 the drive's own, 2.. one that the drive leaves
};

struct Fault {
    int fix = -1;
    double off = 0.0, fromJunction = 0.0;
    int status = 0, mapId = 0, link = 0, motionClass = 0;
};

// One drive: the first place beyond its bound, or none.
Fault DrivePlace(CMRNetReader& reader, const Network& net, const JunctionDrive& jd,
                 const std::vector<Network::Step>& routeSteps, const PlaceRun& run, std::uint32_t seed) {
    CMapMatcher::SetCarried(0, false);
    StepRoute route(net, routeSteps), planned(net, jd.drive.steps);
    CMapMatcher matcher(&reader);
    matcher.SetRoutePath(run.route == 0 ? nullptr : &route);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double step = run.kmh / 3.6;
    int offRoute = 0;
    MatchResult last;
    bool have = false;
    for (int k = 0; step * k <= jd.length; ++k) {
        Pt truth;
        int course;
        Along(jd.drive.line, step * k, truth, course);
        const Pt at{truth.x + noise(random) * run.scatter / kMetresX,
                    truth.y + noise(random) * run.scatter / kMetresY};
        MatchResult r;
        matcher.Match(FixAt(at, course, run.kmh, k), r);
        if (k >= 3 && r.HasPosition()) {
            const double off = Metres({static_cast<double>(r.x), static_cast<double>(r.y)}, at);
            if (off > PlaceBound(matcher, r, last, have))
                return {k,       off,         step * k - jd.drive.junctionAt, r.status,
                        r.mapId, r.linkIndex, matcher.MotionClass()};
        }
        if (r.HasPosition()) {
            last = r;
            have = true;
        }
        // A route the car leaves is planned again from the car after three fixes off it.
        if (run.route > 1 && offRoute < 3) {
            offRoute = r.status == 1 && route.HasLink(r.mapId, r.linkIndex, r.reverse) ? 0 : offRoute + 1;
            if (offRoute == 3) matcher.SetRoutePath(&planned);
        }
    }
    return {};
}

using MatchedPlaceSweep = SampleRegionTest;

TEST_F(MatchedPlaceSweep, TheMatchedPlaceStaysNearTheFixThroughJunctionsCloseTogether) {
    DeviceRoot::SetRoot(root->Path());
    CMRNetReader reader;
    ASSERT_TRUE(reader.Open(u"\\MapData"));
    Network net;
    ASSERT_TRUE(net.Read(reader));
    const SweepMode mode = ReadSweepMode("runs every drive at every speed");
    ASSERT_TRUE(mode.refused.empty()) << mode.refused;
    const bool all = mode.all;
    const std::vector<JunctionDrive> drives = JunctionDrives(net, 150.0);
    ASSERT_GT(drives.size(), 1000u);
    int runs = 0, bad = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const JunctionDrive& jd = drives[i];
        std::vector<std::vector<Network::Step>> routes{{}, jd.drive.steps};
        routes.insert(routes.end(), jd.leaving.begin(), jd.leaving.end());
        for (const int kmh : kSpeeds) {
            if (!all && kmh != kSpeeds[i % std::size(kSpeeds)]) continue;
            for (const double scatter : {0.0, 5.0}) {
                for (std::size_t ri = 0; ri < routes.size(); ++ri) {
                    ++runs;
                    const PlaceRun run{kmh, scatter, ri};
                    const Fault fault =
                        DrivePlace(reader, net, jd, routes[ri], run, static_cast<std::uint32_t>(i * 7 + ri));
                    if (fault.fix < 0) continue;
                    ++bad;
                    ADD_FAILURE() << "junction " << jd.junction << " (" << net.nodes[jd.junction].at.x << ", "
                                  << net.nodes[jd.junction].at.y << ") from link "
                                  << net.edges[jd.in.edge].mapId << "/" << net.edges[jd.in.edge].link
                                  << " to " << net.edges[jd.out.edge].mapId << "/"
                                  << net.edges[jd.out.edge].link << (jd.onward ? " and on" : "") << ", "
                                  << kmh << " km/h, scatter " << scatter << " m, "
                                  << (ri == 0   ? "no route"
                                      : ri == 1 ? "on the route"
                                                : "off the route")
                                  << ": fix " << fault.fix << " (" << static_cast<int>(fault.fromJunction)
                                  << " m from the junction, motion class " << fault.motionClass
                                  << "): " << static_cast<int>(fault.off) << " m from the fix, status "
                                  << fault.status << " on link " << fault.mapId << "/" << fault.link;
                }
            }
        }
    }
    std::printf("%zu drives, %d runs, %d faulty\n", drives.size(), runs, bad);
}

} // namespace
