// velko-mapshot: renders the map of a device root in the map window, as the shell sets it up,
// and writes the screen as PNG.
//
//   velko-mapshot --root DIR [--center X,Y] [--level N] [--bird] [--heading DEG] [--night]
//                 [--time YYYY-MM-DDTHH:MM] [--route FILE] [--traffic IDX=KMH]...
//                 [--drag DX,DY,TICKS] [--builtin-font] [--skin] [--nearby C] [--poi P]
//                 [--probe X,Y]... [--region X0,Y0,X1,Y1] --out PNG
//
// The map's symbols come from the device's skin archive through the skinned library's symbol
// manager, loaded as the main screen loads it; only a device without a whole
// skin gets generated stand-in images. The
// nearby-facility layers show as after a nearby search of category C (0-9), the point-of-interest
// layers as with layer P (0-6) chosen; neither shows without them.
//
// Prints out=, mode=, level=, scale=, centre=, layers=, night= and, per probe, probe=X,Y rgb=R,G,B.
// With --region (a box of map units), also region_pixels=, the pixels of the screen whose ground
// lies in the box (the sky of a bird's-eye view has none), and one_colour=, the share in percent of
// the commonest colour among them: how much of the map there is one plain colour.
#include "platform/files/OutputFile.h"
#include "broadcast/Traffic.h"
#include "mapview/MapSymbolStandIn.h"
#include "mapview/MapWnd.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowHost.h"
#include "route/RouteFile.h"
#include "route/RouteManager.h"
#include "route/RoutePath.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviSymbolManager.h"
#include "tools/mapshot/MapShotSetup.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/RootPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kLocalOffsetMinutes = 9 * 60;
// The screen the map window fills.
constexpr int kScreenWidth = 240, kScreenHeight = 320;

struct Traffic {
    int index = 0, speed = 0;
};

struct Options {
    std::string root, out, route;
    bool rootGiven = false; // --root given (else $VELKO_ROOT)
    bool haveCentre = false, bird = false, night = false, builtin = false, skin = false;
    long cx = 0, cy = 0;
    int level = 11;
    double heading = 0.0;
    std::vector<Traffic> traffic;
    bool drag = false;
    int dragX = 0, dragY = 0, dragTicks = 0;
    std::vector<POINT> probes;
    bool region = false;
    long regionX0 = 0, regionY0 = 0, regionX1 = 0, regionY1 = 0;
    int nearby = -1, poi = -1;
};

// Local civil time "YYYY-MM-DDTHH:MM" as UTC milliseconds; noon of 15 June 2026 by default.
bool ParseTime(const std::string& text, std::int64_t& utcMs) {
    SYSTEMTIME t{};
    int y = 2026, mo = 6, d = 15, h = 12, mi = 0, used = 0;
    if (!text.empty() &&
        (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &y, &mo, &d, &h, &mi, &used) != 5 ||
         used != static_cast<int>(text.size())))
        return false;
    if (mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59 || y < 1970 || y > 2100) return false;
    // A day the month has: 30 February or 31 April is no date (the clock would take it as a day of
    // the next month). Leap years: every fourth, but not a century unless it divides by 400.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    utcMs = MillisecondsFromSystemTime(t) - std::int64_t(kLocalOffsetMinutes) * 60000;
    return true;
}

// The route file as a device path: a host path inside the root (however either is written:
// relative, absolute, through a link, a bind mount), or a device path as given.
bool RoutePath(const std::string& root, const std::string& file, std::u16string& out) {
    if (!file.empty() && file[0] == '\\') {
        out = Utf8ToUtf16(file);
        return true;
    }
    std::string path;
    if (!velko::DevicePathInsideRoot(root, file, path)) return false;
    out = Utf8ToUtf16(path);
    return true;
}

// --time: a local civil time.
velko::Form<std::int64_t> LocalTime() {
    return {"YYYY-MM-DDTHH:MM", "a local date and time that exists, years 1970 to 2100",
            [](std::string_view text, std::int64_t& utcMs) {
                return !text.empty() && ParseTime(std::string(text), utcMs);
            }};
}

// --region: a box of map units, X0 <= X1, Y0 <= Y1.
velko::Form<std::vector<long long>> Region() {
    const std::pair<long long, long long> x{0, velko::kMapMaxX}, y{0, velko::kMapMaxY};
    const velko::Form<std::vector<long long>> numbers = velko::Wholes("X0,Y0,X1,Y1", ',', {x, y, x, y}, "");
    return {numbers.placeholder, "a box of map units, X 0 to 575999, Y 0 to 659999, X0 <= X1, Y0 <= Y1",
            [numbers](std::string_view text, std::vector<long long>& box) {
                std::vector<long long> v;
                if (!numbers.read(text, v) || v[0] > v[2] || v[1] > v[3]) return false;
                box = v;
                return true;
            }};
}

// Whether the picture can go to `out`: a new or regular file (never a device, folder or pipe) in a
// folder that is there. A missing folder is found before the map is drawn, not after.
bool OutputUsable(const std::string& out, std::string& error) {
    if (!CheckOutputPath(out, error)) return false;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(out).parent_path();
    if (folder.empty()) return true; // the current folder
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found) {
        error = out + ": there is no folder " + folder.string();
        return false;
    }
    if (ec || status.type() != fs::file_type::directory) {
        error = out + ": " + folder.string() + " is not a folder";
        return false;
    }
    return true;
}

// Reads the command line into o; -1 to go on, else the exit code.
int ReadCommandLine(int argc, char** argv, Options& o, std::int64_t& utcMs) {
    velko::CommandLine cli(
        "velko-mapshot",
        "--root DIR [--center X,Y] [--level 1..16] [--bird] [--heading DEG]\n"
        "  [--night] [--time YYYY-MM-DDTHH:MM] [--route FILE]\n"
        "  [--traffic IDX=KMH]... [--drag DX,DY,TICKS] [--builtin-font]\n"
        "  [--skin] [--nearby 0..9] [--poi 0..6] [--probe X,Y]...\n"
        "  [--region X0,Y0,X1,Y1] --out PNG",
        "Renders the map of a device root in the map window, as the program sets it up, and "
        "writes the screen as PNG.");
    velko::NumberPair centre;
    std::vector<velko::NumberPair> traffic, probes;
    std::vector<long long> drag, region;
    cli.Root(o.root, velko::CommandLine::RootMissing::kRefused);
    cli.Option("--center", centre, velko::MapPoint(), "the map's centre")
        .Default("the program's default position when the map covers it");
    cli.Option("--level", o.level, velko::Whole("N", 1, 16), "the map level").Default("11");
    cli.Flag("--bird", o.bird, "the bird's-eye view");
    cli.Option("--heading", o.heading, velko::Real("DEG", 0, 360, "degrees clockwise from north"),
               "the car's heading, which is up on the screen")
        .Default("0");
    cli.Flag("--night", o.night, "the night colours whatever the hour");
    cli.Option("--time", utcMs, LocalTime(), "the clock's time").Default("2026-06-15T12:00");
    cli.Option(
        "--route", o.route, velko::Text("FILE"),
        "a route file on the device drawn over the map (its device path, or its host path inside DIR)");
    cli.Repeated("--traffic", traffic, velko::LinkSpeed("IDX=KMH"), "a broadcast link's speed");
    cli.Option("--drag", drag,
               velko::Wholes("DX,DY,TICKS", ',', {{-10000, 10000}, {-10000, 10000}, {0, 10000}},
                             "screen pixels, each from -10000 to 10000, and 0 to 10000 ticks of 20 ms"),
               "a drag of the map by the pen, drawn after that many ticks");
    cli.Flag("--builtin-font", o.builtin,
             "the small built-in fixed font (no Hangul) in place of the Korean font");
    cli.Flag("--skin", o.skin, "the map's symbols from the device's skin (said when the device has none)");
    cli.Option("--nearby", o.nearby, velko::Whole("C", 0, 9), "the facilities of this nearby category shown");
    cli.Option("--poi", o.poi, velko::Whole("P", 0, 6), "this point-of-interest layer shown");
    cli.Repeated("--probe", probes, velko::ScreenPixel(), "prints the colour drawn at this pixel");
    cli.Option("--region", region, Region(), "prints how much of this box of the map is one colour");
    cli.Option("--out", o.out, velko::Text("PNG"), "the PNG file written").Required();
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (std::string error; !OutputUsable(o.out, error)) return cli.Refuse("--out " + error);
    o.rootGiven = cli.Given("--root");
    o.haveCentre = cli.Given("--center");
    o.cx = static_cast<long>(centre.x);
    o.cy = static_cast<long>(centre.y);
    for (const velko::NumberPair& t : traffic)
        o.traffic.push_back(Traffic{static_cast<int>(t.x), static_cast<int>(t.y)});
    if (!drag.empty()) {
        o.drag = true;
        o.dragX = static_cast<int>(drag[0]);
        o.dragY = static_cast<int>(drag[1]);
        o.dragTicks = static_cast<int>(drag[2]);
    }
    for (const velko::NumberPair& p : probes)
        o.probes.push_back(POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)});
    if (!region.empty()) {
        o.region = true;
        o.regionX0 = static_cast<long>(region[0]);
        o.regionY0 = static_cast<long>(region[1]);
        o.regionX1 = static_cast<long>(region[2]);
        o.regionY1 = static_cast<long>(region[3]);
    }
    return -1;
}

CRouteManager* g_routes = nullptr;
CMapWnd* g_map = nullptr;

// The overlay as the shell draws it: route lines in pass 0, markers in pass 1.
void DrawOverlay(CDC* dc, int, int pass) {
    if (!g_routes || !g_map) return;
    if (pass == 0) g_routes->DrawResultRoutes(dc, *g_map);
    if (pass == 1) g_routes->DrawRoutes(dc, *g_map);
}

class MapFrame : public CWnd {};

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::int64_t utcMs = 0;
    ParseTime("", utcMs);
    if (const int code = ReadCommandLine(argc, argv, o, utcMs); code >= 0) return code;
    DeviceRoot::SetRoot(o.root);
    // The map data where the device keeps it, as every tool finds it.
    std::u16string dataFolder;
    std::string error;
    if (const int code = velko::FindDeviceData("velko-mapshot", o.rootGiven, dataFolder); code >= 0)
        return code;
    // The route drawn is found before the map is drawn: a path that cannot be read as given is a
    // wrong command line, a file that holds no route is not of its kind.
    std::u16string routeFile;
    if (!o.route.empty()) {
        if (!RoutePath(o.root, o.route, routeFile)) {
            // Where nothing stands at the path, the reader says why it cannot be opened.
            std::vector<std::uint8_t> none;
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(o.route, ec)) &&
                !InputFile::ReadAll(o.route, velko::kMaxRouteFileBytes, none, error)) {
                std::cerr << "velko-mapshot: --route " << error << "\n";
                return velko::kExitUsage;
            }
            std::cerr << "velko-mapshot: --route " << o.route << ": not a file under the device root "
                      << o.root << " nor a device path (\\...)\n";
            return velko::kExitUsage;
        }
        std::vector<std::uint8_t> bytes;
        if (!InputFile::ReadAll(DeviceRoot::Resolve(routeFile), velko::kMaxRouteFileBytes, bytes, error)) {
            std::cerr << "velko-mapshot: --route " << error << "\n";
            return velko::kExitUsage;
        }
        if (CRoutePath path; !ReadSavedRoutePath(bytes.data(), bytes.size(), path)) {
            std::cerr << "velko-mapshot: " << velko::NotARouteFileText(o.route) << "\n";
            return velko::kExitFailed;
        }
    }
    SimulatedClock clock(utcMs, kLocalOffsetMinutes);
    InstallClock(&clock);
    GdiUseBuiltinFont(o.builtin);

    CMapShotSetup setup;
    if (!setup.Load(dataFolder, &error)) {
        std::cerr << "velko-mapshot: " << error << "\n";
        InstallClock(nullptr);
        return velko::kExitFailed;
    }

    MapFrame frame;
    auto* map = new CMapWnd;
    CMapSymbolStandIn symbols;
    NaviRcBuilder skin;
    NaviSymbolManager skinSymbols;
    // The map's symbols are the program's own whenever the device has its skin: the stand-ins
    // mark every symbol number, also those the skin has no picture for (town names), which the
    // program shows bare.
    const bool useSkin = skin.OpenSkin(u"\\Program Files\\Velko\\res");
    if (o.skin && !useSkin)
        std::cerr << "velko-mapshot: the device has no whole skin archive: stand-in symbols\n";
    if (useSkin) {
        skinSymbols.SetName(u"SymbolManager");
        skinSymbols.LoadImages(&skin);
        skinSymbols.LoadDisSymbols(256);
        skinSymbols.LoadLandmark(256);
    }
    CRouteManager routes;
    // Every way out takes the map window down and frees it.
    auto finish = [&](int code) {
        map->DestroyWindow();
        delete map;
        frame.DestroyWindow();
        InstallClock(nullptr);
        return code;
    };
    {
        if (!frame.CreateEx(0, AfxRegisterWndClass(0), u"Velko", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth,
                            kScreenHeight, nullptr, nullptr) ||
            !map->Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE,
                         RECT{0, 0, kScreenWidth, kScreenHeight}, &frame, 111)) {
            std::cerr << "velko-mapshot: cannot create the map window\n";
            return finish(1);
        }
        map->SetStarSeed(1);
        if (useSkin)
            map->SetSymbolManager(&skinSymbols);
        else
            map->SetSymbolManager(&symbols);
        if (o.night) map->SetNightHours(1, 0, 0);
        setup.SetViewMode(o.bird ? 2 : 0);
        setup.SetFacilities(o.nearby, o.poi);
        const int layers = setup.OpenLayers(*map);
        const bool night = map->IsNightTime() != 0;
        setup.SetMapLevel(*map, o.level);
        setup.ApplyColorScheme(*map, night ? u"Color_야간.bin" : u"Color_주간.bin");
        const POINT centre = CMapShotSetup::DefaultCentre(map->GetMapBox());
        const std::int32_t cx = o.haveCentre ? static_cast<std::int32_t>(o.cx) : centre.x;
        const std::int32_t cy = o.haveCentre ? static_cast<std::int32_t>(o.cy) : centre.y;
        // Headings run clockwise from north; the view's rotation counter-clockwise from east.
        const double rotation = (90.0 - o.heading) * 3.141592653589793 / 180.0;
        map->SetCenter(cx, cy, rotation);

        if (!o.route.empty()) {
            if (routes.Init(dataFolder.c_str()) != 1 || !routes.LoadRouteFile(routeFile.c_str())) {
                std::cerr << "velko-mapshot: cannot load the route " << o.route << "\n";
                return finish(1);
            }
            g_routes = &routes;
            g_map = map;
            map->m_paintHook = DrawOverlay;
        }
        if (!o.traffic.empty()) {
            // The device's link-speed store, fed one traffic packet per given speed for the link
            // id at that table index (the link's id says whether it is a highway link). The save
            // file is not written back.
            CTraffic* traffic = CTraffic::instance();
            traffic->openFile(CString(dataFolder.c_str()));
            for (const Traffic& t : o.traffic) {
                unsigned long id = 0;
                if (!traffic->getDarcIDByIdx(static_cast<unsigned short>(t.index), id)) {
                    std::cerr << "velko-mapshot: no broadcast link at index " << t.index << "\n";
                    return finish(2);
                }
                unsigned char packet[22] = {0x17, 0x00};
                for (int k = 0; k < 4; ++k) {
                    for (int b = 0; b < 4; ++b)
                        packet[2 + 5 * k + b] = static_cast<unsigned char>(id >> (24 - 8 * b));
                    packet[6 + 5 * k] = static_cast<unsigned char>(t.speed);
                }
                traffic->setData(packet, sizeof packet);
            }
        }

        map->RequestRedraw(1);
        WinDispatchPending();
        if (o.drag) {
            map->BeginDragScroll(o.dragX, o.dragY, 20);
            WinRunFor(static_cast<DWORD>(o.dragTicks) * 20);
        }
        WinComposeScreen();
        HBITMAP screen = GdiGetScreenBitmap();
        if (std::string why; !GdiSavePng(screen, o.out, why)) {
            std::cerr << "velko-mapshot: " << why << "\n";
            if (o.drag) map->EndDragScroll();
            return finish(1);
        }
        std::vector<std::string> probeLines;
        if (gdi::Bitmap* bits = gdi::Resolve<gdi::Bitmap>(screen)) {
            for (const POINT& p : o.probes) {
                if (p.x >= bits->Width() || p.y >= bits->Height()) {
                    std::cerr << "velko-mapshot: the probe " << p.x << "," << p.y << " is off the screen\n";
                    if (o.drag) map->EndDragScroll();
                    return finish(2);
                }
                const COLORREF c = bits->GetColor(p.x, p.y);
                probeLines.push_back("probe=" + std::to_string(p.x) + "," + std::to_string(p.y) +
                                     " rgb=" + std::to_string(GetRValue(c)) + "," +
                                     std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)));
            }
        }
        std::string regionLines;
        if (o.region) {
            if (gdi::Bitmap* bits = gdi::Resolve<gdi::Bitmap>(screen)) {
                std::map<COLORREF, long> counts;
                long pixels = 0;
                for (int y = 0; y < bits->Height(); ++y)
                    for (int x = 0; x < bits->Width(); ++x) {
                        std::int32_t mx = x, my = y;
                        if (map->ScreenToMap(mx, my) < 0) continue; // sky
                        if (mx < o.regionX0 || mx > o.regionX1 || my < o.regionY0 || my > o.regionY1)
                            continue;
                        ++pixels;
                        ++counts[bits->GetColor(x, y)];
                    }
                long most = 0;
                for (const auto& [colour, n] : counts) most = std::max(most, n);
                char share[64];
                std::snprintf(share, sizeof share, "%.1f", pixels ? 100.0 * most / pixels : 0.0);
                regionLines = "region_pixels=" + std::to_string(pixels) + "\none_colour=" + share + "\n";
            }
        }
        if (o.drag) map->EndDragScroll();

        const MapViewState& v = map->ViewState(0);
        std::int32_t ex = 0, ey = 0;
        map->GetCenter(ex, ey);
        char scale[64];
        std::snprintf(scale, sizeof scale, "%.6f", v.mode == 0 ? v.scaleFactor : double(v.distance));
        std::cout << "out=" << o.out << "\n"
                  << "mode=" << (v.mode == 1 ? "bird" : "flat") << "\n"
                  << "level=" << o.level << "\n"
                  << "scale=" << scale << "\n"
                  << "centre=" << ex << "," << ey << "\n"
                  << "layers=" << layers << "\n"
                  << "night=" << (map->IsNightTime() ? 1 : 0) << "\n";
        for (const std::string& line : probeLines) std::cout << line << "\n";
        std::cout << regionLines;
    }
    return finish(0);
}
