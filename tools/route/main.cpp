// velko-route: plans a route over a device root through the route manager and prints it as
// key=value lines, or prints a saved route file (a .vkp route or RouteTbl.bin).
//
//   velko-route [--root DIR] --from X,Y [--via X,Y]... --to X,Y [--net] [--kind 1..4]
//               [--traffic LINKINDEX=KMH]... [--save NAME] [--cost] [--darc]
//   velko-route --dump FILE [--root DIR --darc]
//
// --darc also prints, for each item of the route, the broadcast link-table indices that its link
// record holds for its two directions ("darc i=ITEM fwd=INDEX back=INDEX", 65535 for none): the
// indices --traffic takes.
#include "base/Coords.h"
#include "broadcast/Traffic.h"
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "route/MRFormat.h"
#include "route/MRReader.h"
#include "route/RouteManager.h"
#include "tools/route/PointNames.h"
#include "tools/route/RoutePrint.h"
#include "tools/route/SavedRouteFile.h"
#include "tools/common/RootHold.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/KeyValue.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <climits>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Route files hold a few thousand items and points: some hundred kilobytes.
constexpr std::uint64_t kMaxRouteFileBytes = 64u << 20;

struct Options {
    std::string root, dump, save;
    bool haveFrom = false, haveTo = false, net = false, cost = false, darc = false;
    bool rootGiven = false; // --root given (else $VELKO_ROOT or the current folder)
    POINT from, to;
    std::vector<POINT> via;
    int kind = 0; // 0: the device's own (setting route_search_option)
    std::vector<std::pair<int, int>> traffic;
};

// Reads the command line into o; -1 to go on, else the exit code.
int ReadCommandLine(int argc, char** argv, Options& o) {
    velko::CommandLine cli("velko-route",
                           "[--root DIR] --from X,Y [--via X,Y]... --to X,Y [--net] [--kind 1..4]\n"
                           "  [--traffic LINKINDEX=KMH]... [--save NAME] [--cost] [--darc]\n"
                           "--dump FILE [--root DIR --darc]",
                           "Plans a route over a device root through the route manager and prints it as "
                           "key=value lines, or prints a saved route file.");
    // A point's unit depends on --net: its range is checked once the whole line is read.
    const velko::Form<velko::NumberPair> anyPoint =
        velko::Pair("X,Y", ',', LLONG_MIN, LLONG_MAX, LLONG_MIN, LLONG_MAX,
                    "map units, X 0 to 575999, Y 0 to 659999; network units with --net");
    velko::NumberPair from, to;
    std::vector<velko::NumberPair> via, traffic;
    cli.Root(o.root, velko::CommandLine::RootMissing::kEnvironment);
    cli.Option("--from", from, anyPoint, "the start");
    cli.Repeated("--via", via, anyPoint, "a waypoint (at most 5, in the order given)");
    cli.Option("--to", to, anyPoint, "the goal");
    cli.Flag(
        "--net", o.net,
        "--from, --via and --to in network units (1/100 arc-second: X 45000000 to 47159999, Y 11910000 to "
        "13889999)");
    cli.Option("--kind", o.kind, velko::Whole("K", 1, 4),
               "the route kind the search optimises: 1 expressways first, 2 recommended, 3 quickest avoiding "
               "expressways, 4 shortest avoiding expressways")
        .Default("the device's: setting route_search_option, 1 on the sample device");
    cli.Repeated(
        "--traffic", traffic, velko::LinkSpeed("LINKINDEX=KMH"),
        "a broadcast link's speed, fed to the device's link-speed store (the indices --darc prints)");
    cli.Option("--save", o.save, velko::Text("NAME"),
               "saves the route as NAMER.vkp in the device's storage folder in use, where the program lists "
               "its saved routes, never over a saved route (prints saved=HOSTPATH); a device root another "
               "program holds (a running velko, a build) is waited for up to 5 s, then refused (exit 5)");
    cli.Flag("--cost", o.cost,
             "also the engine's cost of its route (cost=) and of the whole trip (trip_cost=)");
    cli.Flag("--darc", o.darc, "also each item's broadcast link-table indices (darc i= fwd= back=)");
    cli.Option("--dump", o.dump, velko::Text("FILE"),
               "prints a saved route file (a .vkp route or RouteTbl.bin)");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (!o.dump.empty()) {
        if (cli.Given("--from") || cli.Given("--to") || !via.empty() || !traffic.empty() || !o.save.empty() ||
            o.cost || o.net || cli.Given("--kind"))
            return cli.Refuse("--dump FILE prints a saved route: it takes only --root DIR and --darc");
        return -1;
    }
    if (!cli.Given("--from") || !cli.Given("--to"))
        return cli.Refuse("give --from X,Y and --to X,Y (or --dump FILE)");
    if (via.size() > static_cast<std::size_t>(CRoute::kMaxWaypoints))
        return cli.Refuse("--via given " + std::to_string(via.size()) + " times: a route takes at most " +
                          std::to_string(CRoute::kMaxWaypoints) + " waypoints");
    // Every point must lie on the map grid, in the unit --net chose.
    const velko::Form<velko::NumberPair> unit = o.net ? velko::NetworkPoint() : velko::MapPoint();
    auto point = [&](const char* option, const velko::NumberPair& given, POINT& p) {
        velko::NumberPair checked;
        const std::string text = std::to_string(given.x) + "," + std::to_string(given.y);
        if (!unit.read(text, checked)) {
            cli.Refuse(std::string(option) + " " + text + " lies off the map: X,Y expected (" + unit.words +
                       (o.net ? ")" : "; --net takes network units)"));
            return false;
        }
        p.x = static_cast<LONG>(checked.x);
        p.y = static_cast<LONG>(checked.y);
        return true;
    };
    if (!point("--from", from, o.from) || !point("--to", to, o.to)) return velko::kExitUsage;
    for (const velko::NumberPair& v : via) {
        POINT p;
        if (!point("--via", v, p)) return velko::kExitUsage;
        o.via.push_back(p);
    }
    for (const velko::NumberPair& t : traffic)
        o.traffic.emplace_back(static_cast<int>(t.x), static_cast<int>(t.y));
    o.haveFrom = o.haveTo = true;
    return -1;
}

// Map coordinates of a point given on the command line.
POINT ToMap(const Options& o, POINT p) {
    if (!o.net) return p;
    std::int32_t x = 0, y = 0;
    NetToMapCoord(p.x, p.y, x, y);
    POINT m;
    m.x = x;
    m.y = y;
    return m;
}

// The broadcast link-table indices of each item's link (link record bytes 24 and 26).
bool PrintBroadcastIndices(const std::u16string& folder, const CRoutePath& path) {
    MRReader reader;
    if (reader.Open(3, folder.c_str()) != 1) return false;
    for (int i = 0; i < path.Items().Count(); ++i) {
        const CPathLinkItem& item = path.Items()[i];
        std::uint8_t link[mrformat::kLinkSize];
        if (reader.ReadLink(link, item.mapId, item.linkId) != 1) return false;
        std::printf("darc i=%d fwd=%u back=%u\n", i, static_cast<unsigned>(mrformat::U16(link + 24)),
                    static_cast<unsigned>(mrformat::U16(link + 26)));
    }
    return true;
}

int Dump(const Options& o) {
    const std::string& file = o.dump;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!InputFile::ReadAll(file, kMaxRouteFileBytes, bytes, error)) {
        std::cerr << "velko-route: " << error << "\n";
        return 2;
    }
    CRoute route;
    if (bytes.size() > 0x7fffffff ||
        !route.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
        std::cerr << "velko-route: " << velko::NotARouteFileText(file) << "\n";
        return 1;
    }
    routetool::PrintSummary(std::cout, 0, *route.path);
    routetool::PrintItems(std::cout, *route.path);
    std::cout.flush();
    if (o.darc) {
        // The indices are those of the network of the device root.
        DeviceRoot::SetRoot(o.root.empty() ? DeviceRoot::DefaultRoot() : o.root);
        std::u16string folder;
        if (const int code = velko::FindDeviceData("velko-route", o.rootGiven, folder); code >= 0)
            return code;
        if (!PrintBroadcastIndices(folder, *route.path)) {
            std::cerr << "velko-route: the route's links are not those of the network of "
                      << DeviceRoot::Resolve(folder) << "\n";
            return 1;
        }
    }
    return 0;
}

int Plan(const Options& o) {
    DeviceRoot::SetRoot(o.root);
    if (!o.save.empty())
        if (const int refused = routetool::CheckSaveName(o.save)) return refused;
    // A save holds the root's one lock from the settings that say where routes go to the saved
    // file; a plan alone only reads.
    velko::RootHold hold;
    if (!o.save.empty() && !hold.Take("velko-route", o.root, velko::kShortWriterWait))
        return velko::kExitRootHeld;
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-route", o.rootGiven, folder); code >= 0) return code;
    std::string error;
    // The device's settings, as the program reads them: the route kind its searches take, and the
    // storage folder where it saves and lists its routes. A name already saved there is refused
    // before the search.
    CNaviConfig settings;
    if (!LoadDeviceSettings(settings, error)) {
        std::cerr << "velko-route: " << error << "\n";
        return 2;
    }
    CString savedFile;
    if (!o.save.empty()) {
        savedFile = routetool::SavedRouteFile(CurrentStorageFolder(settings), o.save);
        if (const int refused = routetool::CheckNameFree(o.save, savedFile)) return refused;
    }
    CRouteManager manager;
    if (!manager.Init(folder.c_str())) {
        std::cerr << "velko-route: no usable road network in " << DeviceRoot::Resolve(folder) << "\n";
        return 2;
    }
    manager.SetRouteKind(o.kind != 0 ? o.kind : settings.GetValue(SettingId::RouteSearchOption));
    if (!o.traffic.empty()) {
        // The link-speed store of the device, fed as the broadcast would feed it: one traffic
        // packet per given speed, for the link id at that table index. The save file is not
        // written back.
        CTraffic* traffic = CTraffic::instance();
        traffic->openFile(CString(folder));
        for (const auto& [index, speed] : o.traffic) {
            unsigned long id = 0;
            if (index < 0 || index > 0xFFFF ||
                !traffic->getDarcIDByIdx(static_cast<unsigned short>(index), id)) {
                std::cerr << "velko-route: no broadcast link at index " << index << "\n";
                return 2;
            }
            unsigned char packet[22] = {0x17, 0x00};
            for (int k = 0; k < 4; ++k) {
                packet[2 + 5 * k] = static_cast<unsigned char>(id >> 24);
                packet[3 + 5 * k] = static_cast<unsigned char>(id >> 16);
                packet[4 + 5 * k] = static_cast<unsigned char>(id >> 8);
                packet[5 + 5 * k] = static_cast<unsigned char>(id);
                packet[6 + 5 * k] = static_cast<unsigned char>(speed);
            }
            traffic->setData(packet, sizeof packet);
        }
        manager.SetUseTraffic(1);
    }
    const POINT from = ToMap(o, o.from), to = ToMap(o, o.to);
    // A saved route names its points as the program names points set on the map; a point with
    // neither a label near it nor a named road under it keeps the word for what it is.
    std::unique_ptr<CPointNames> names;
    if (!o.save.empty()) names = std::make_unique<CPointNames>(folder);
    auto nameOf = [&](CPointNames::Kind kind, const POINT& p, const CString& otherwise) {
        if (!names) return otherwise;
        const CString name = names->Name(kind, p.x, p.y);
        return name.IsEmpty() ? otherwise : name;
    };
    int code = 0;
    if (manager.SetStart(from.x, from.y, nameOf(CPointNames::kStart, from, u"출발지")) < 1)
        std::cerr << "velko-route: the start is on no road\n";
    // A point the route manager refuses: at a place the route already has, or on no road.
    auto why = [&](const POINT& p, std::size_t before) -> std::string {
        if (p.x == o.from.x && p.y == o.from.y) return "is the start's own place";
        for (std::size_t k = 0; k < before; ++k)
            if (p.x == o.via[k].x && p.y == o.via[k].y)
                return "is waypoint " + std::to_string(k + 1) + "'s own place";
        return "is on no road";
    };
    for (std::size_t i = 0; i < o.via.size(); ++i) {
        const POINT v = ToMap(o, o.via[i]);
        CString word;
        word.Format(u"경유지%d", static_cast<int>(i + 1));
        const int r =
            manager.InsertWaypoint(v.x, v.y, nameOf(CPointNames::kWaypoint, v, word), static_cast<int>(i));
        if (r < 1 || r == CRouteManager::kRepeatedWaypoint) {
            std::cerr << "velko-route: waypoint " << i + 1 << " " << why(o.via[i], i) << ": refused (" << r
                      << ")\n";
            code = r == CRouteManager::kRepeatedWaypoint ? r : 6;
        }
    }
    if (manager.SetGoal(to.x, to.y, nameOf(CPointNames::kGoal, to, u"목적지")) < 1) {
        // The route manager refuses a goal at the start's own place: there is no route to plan.
        const std::string reason = why(o.to, o.via.size());
        std::cerr << "velko-route: the goal " << reason
                  << (o.to.x == o.from.x && o.to.y == o.from.y ? ": no route to plan\n" : "\n");
    }
    const bool searched = code == 0;
    if (searched) code = manager.SearchRoute();
    const double searchMs = manager.EditedRoute().searchMilliseconds;
    const double searchCost = manager.EditedRoute().searchCost, tripCost = manager.EditedRoute().tripCost;
    if (code != 0) {
        routetool::PrintSummary(std::cout, code, CRoutePath());
        std::printf("search_ms=%.1f\n", searchMs);
        // A point refused above has been said; a search that found no way is said here.
        if (searched) {
            std::fflush(stdout);
            std::cerr << "velko-route: nothing found: no route from " << o.from.x << "," << o.from.y << " to "
                      << o.to.x << "," << o.to.y << " (the route engine's code " << code << ")\n";
        }
        return 1;
    }
    manager.CommitRoute();
    const CRoute& route = *manager.SelectedRoute();
    routetool::PrintSummary(std::cout, code, *route.path);
    routetool::PrintItems(std::cout, *route.path);
    std::cout.flush();
    if (o.darc && !PrintBroadcastIndices(folder, *route.path)) {
        std::cerr << "velko-route: the route's links could not be read\n";
        return 1;
    }
    std::printf("search_ms=%.1f\n", searchMs);
    // The cost the engine's search gave its route (the sum of its legs' costs, each leg priced
    // with the cost profile of its own straight-line length), and the route priced whole with
    // the profile of the straight line from start to goal, which compares routes with and
    // without waypoints.
    if (o.cost) std::printf("cost=%.1f\ntrip_cost=%.1f\n", searchCost, tripCost);
    if (!o.save.empty()) {
        if (!MakeStorageFolder(settings)) {
            std::cerr << "velko-route: the storage folder "
                      << DeviceRoot::Resolve(CurrentStorageFolder(settings).GetString())
                      << " cannot be made\n";
            return 1;
        }
        if (const int code = routetool::SaveClaimingName(o.save, savedFile, manager.RouteFileBytes()))
            return code;
        std::printf("saved=%s\n", velko::KeyValueText(DeviceRoot::Resolve(savedFile.GetString())).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = ReadCommandLine(argc, argv, o); code >= 0) return code;
    o.rootGiven = !o.root.empty();
    if (!o.dump.empty()) return Dump(o);
    o.rootGiven = !o.root.empty();
    if (o.root.empty()) o.root = DeviceRoot::DefaultRoot();
    return Plan(o);
}
