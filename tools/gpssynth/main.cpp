// velko-gpssynth: synthesises a receiver log along a geometry.
//
//   velko-gpssynth (--route FILE | --points X,Y;X,Y;...) [--speed KMH] [--noise METRES]
//                  [--outage FROM_M-TO_M]... [--stop SECONDS] [--unit] [--no-datum-shift] [--seed N]
//                  --out LOG
//
// Points are map coordinates. One epoch a second: NMEA GGA, RMC, GSA and GSV, or with --unit the
// receiver unit's position and satellites frames followed by filler bytes. --stop adds that many
// epochs of the car standing at the end (speed 0), parked at its destination.
#include "platform/files/OutputFile.h"
#include "base/Coords.h"
#include "platform/files/InputFile.h"
#include "position/GpsLogSynth.h"
#include "route/RouteFile.h"
#include "tools/common/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Map coordinates cover the national grid: x 0..575999, y 0..659999.
constexpr std::int32_t kMaxMapX = 575999;
constexpr std::int32_t kMaxMapY = 659999;
// The longest drive synthesised: ten times the length of the country.
constexpr double kMaxRouteMetres = 10000.0 * 1000.0;
constexpr std::uint64_t kMaxRouteFileBytes = 64u << 20;

// --points: map points parted by ';'.
velko::Form<std::vector<velko::NumberPair>> MapPointList() {
    const velko::Form<velko::NumberPair> point = velko::MapPoint();
    return {"X,Y;X,Y;...", point.words + ", parted by ';'",
            [point](std::string_view text, std::vector<velko::NumberPair>& points) {
                std::vector<velko::NumberPair> read;
                for (std::size_t at = 0;;) {
                    const std::size_t end = std::min(text.find(';', at), text.size());
                    velko::NumberPair p;
                    if (!point.read(text.substr(at, end - at), p)) return false;
                    read.push_back(p);
                    if (end == text.size()) break;
                    at = end + 1;
                }
                points = std::move(read);
                return true;
            }};
}

// --outage: metres along the line from FROM_M to TO_M, FROM_M below TO_M.
velko::Form<std::pair<double, double>> Outage() {
    return {"FROM_M-TO_M", "metres along the line, each from 0 to 1000000000, the first below the second",
            [](std::string_view text, std::pair<double, double>& outage) {
                const std::size_t dash = text.find('-', 1);
                double from = 0, to = 0;
                if (dash == std::string_view::npos || !velko::ReadReal(text.substr(0, dash), 0, 1e9, from) ||
                    !velko::ReadReal(text.substr(dash + 1), 0, 1e9, to) || !(from < to))
                    return false;
                outage = {from, to};
                return true;
            }};
}

// The length in metres of a line through network points.
double LengthMetres(const std::vector<std::pair<double, double>>& points) {
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = (points[i].first - points[i - 1].first) * coords::kMetresPerNetX;
        const double dy = (points[i].second - points[i - 1].second) * coords::kMetresPerNetY;
        sum += std::sqrt(dx * dx + dy * dy);
    }
    return sum;
}

// The shape points of a route saved by velko-route (stored in map coordinates), in network
// coordinates as the synthesiser takes them. Every point must lie on the map grid, as --points
// requires, and the whole line must be a drive of sensible length. Returns the exit code: 0 done, 2
// a file that cannot be read, 1 one that holds no such route.
int LoadRoutePoints(const std::string& hostPath, std::vector<std::pair<double, double>>& points) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!InputFile::ReadAll(hostPath, kMaxRouteFileBytes, bytes, error)) {
        std::fprintf(stderr, "velko-gpssynth: %s\n", error.c_str());
        return velko::kExitUsage;
    }
    CRoutePath path;
    if (!ReadSavedRoutePath(bytes.data(), bytes.size(), path)) {
        std::fprintf(stderr, "velko-gpssynth: %s\n", velko::NotARouteFileText(hostPath).c_str());
        return velko::kExitFailed;
    }
    std::vector<std::pair<double, double>> line;
    for (const CPathPoint& p : path.Points().Items()) {
        if (p.x < 0 || p.x > kMaxMapX || p.y < 0 || p.y > kMaxMapY) {
            std::fprintf(stderr,
                         "velko-gpssynth: %s: route point (%d, %d) lies off the map (x 0-%d, y 0-%d)\n",
                         hostPath.c_str(), p.x, p.y, kMaxMapX, kMaxMapY);
            return velko::kExitFailed;
        }
        std::int32_t netX, netY;
        MapToNetCoord(p.x, p.y, netX, netY);
        line.emplace_back(netX, netY);
    }
    if (line.empty()) {
        std::fprintf(stderr, "velko-gpssynth: %s: the route has no points\n", hostPath.c_str());
        return velko::kExitFailed;
    }
    if (LengthMetres(line) > kMaxRouteMetres) {
        std::fprintf(stderr, "velko-gpssynth: %s: the route is longer than %.0f km\n", hostPath.c_str(),
                     kMaxRouteMetres / 1000.0);
        return velko::kExitFailed;
    }
    points.insert(points.end(), line.begin(), line.end());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-gpssynth",
        "(--route FILE | --points X,Y;X,Y;...) [--speed KMH] [--noise METRES]\n"
        "  [--outage FROM_M-TO_M]... [--stop SECONDS] [--unit] [--no-datum-shift] [--seed N]\n"
        "  --out LOG",
        "Synthesises a receiver log along a saved route or through map points: one epoch a "
        "second, NMEA GGA, RMC, GSA and GSV, or the receiver unit's frames.");
    GpsSynthOptions o;
    std::string route, out;
    std::vector<velko::NumberPair> points;
    cli.Option("--route", route, velko::Text("FILE"), "the line of a route saved by velko-route");
    cli.Option("--points", points, MapPointList(), "the line through these points");
    cli.Option("--speed", o.speedKmh, velko::Real("KMH", 0.1, 400, "km/h"), "the car's speed").Default("50");
    cli.Option("--noise", o.noiseMetres, velko::Real("METRES", 0, 1000, "metres"),
               "the positions' scatter (standard deviation along each axis)")
        .Default("0");
    cli.Repeated("--outage", o.outages, Outage(), "no fix between these distances along the line (a tunnel)");
    cli.Option("--stop", o.stopSeconds, velko::Whole("SECONDS", 0, 86400),
               "epochs of the car standing at the end of the line")
        .Default("0");
    cli.Flag("--unit", o.unit, "the receiver unit's position and satellites frames in place of NMEA");
    cli.Flag("--no-datum-shift", o.noDatumShift, "positions without the shift from the map's datum to WGS84");
    cli.Option("--seed", o.seed, velko::Whole<std::uint32_t>("N", 0, 4294967295u), "the noise's random seed")
        .Default("1");
    cli.Option("--out", out, velko::Text("LOG"), "the log file written").Required();
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (route.empty() == points.empty())
        return cli.Refuse("give --route FILE or --points X,Y;X,Y;... (one of them)");
    if (!route.empty()) {
        if (const int code = LoadRoutePoints(route, o.points)) return code;
    }
    for (const velko::NumberPair& p : points) {
        std::int32_t netX, netY;
        MapToNetCoord(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), netX, netY);
        o.points.emplace_back(netX, netY);
    }
    std::string error;
    if (!CheckOutputPath(out, error)) {
        std::fprintf(stderr, "velko-gpssynth: --out %s\n", error.c_str());
        return 2;
    }
    if (LengthMetres(o.points) > kMaxRouteMetres) {
        std::fprintf(stderr, "velko-gpssynth: the line is longer than %.0f km\n", kMaxRouteMetres / 1000.0);
        return 2;
    }
    CGpsLogSynth synth(o);
    std::string log = synth.Generate();
    if (log.empty()) {
        std::fprintf(stderr, "velko-gpssynth: nothing to write\n");
        return 1;
    }
    // Written beside the target, then renamed over it; a failed write leaves neither.
    if (!WriteOutputFile(out, log.data(), log.size(), error)) {
        std::fprintf(stderr, "velko-gpssynth: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "velko-gpssynth: %zu epochs, %zu bytes -> %s\n", synth.Epochs().size(), log.size(),
                 out.c_str());
    return 0;
}
