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
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowHost.h"
#include "route/RouteManager.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviSymbolManager.h"
#include "tools/mapshot/MapShotSetup.h"
#include "tools/common/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kDataFolder = u"\\Storage Card\\MapData";
constexpr int kLocalOffsetMinutes = 9 * 60;
// The screen the map window fills.
constexpr int kScreenWidth = 240, kScreenHeight = 320;

struct Traffic {
    int index = 0, speed = 0;
};

struct Options {
    std::string root, out, route, time;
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

void PrintUsage(std::FILE* to) {
    std::fputs("usage: velko-mapshot --root DIR [--center X,Y] [--level 1..16] [--bird] [--heading DEG]\n"
               "                     [--night] [--time YYYY-MM-DDTHH:MM] [--route FILE]\n"
               "                     [--traffic IDX=KMH]... [--drag DX,DY,TICKS] [--builtin-font]\n"
               "                     [--skin] [--nearby 0..9] [--poi 0..6] [--probe X,Y]...\n"
               "                     [--region X0,Y0,X1,Y1] --out PNG\n"
               "  --center, --probe, --region  map units (as velko-route --from takes them without --net)\n"
               "  --drag DX,DY                 screen pixels\n",
               to);
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

bool ParsePair(const char* text, long& a, long& b) {
    char rest = 0;
    return std::sscanf(text, "%ld,%ld%c", &a, &b, &rest) == 2;
}

// Names the option value that was refused, on the line before the usage text.
bool Bad(const std::string& option, const char* value, const char* expected) {
    std::cerr << "velko-mapshot: " << option << " " << value << ": " << expected << "\n";
    return false;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--root" && (v = next()))
            o.root = v;
        else if (a == "--out" && (v = next()))
            o.out = v;
        else if (a == "--center" && (v = next())) {
            if (!ParsePair(v, o.cx, o.cy)) return Bad(a, v, "X,Y expected");
            o.haveCentre = true;
        } else if (a == "--level" && (v = next())) {
            char rest = 0;
            if (std::sscanf(v, "%d%c", &o.level, &rest) != 1 || o.level < 1 || o.level > 16)
                return Bad(a, v, "a level from 1 to 16 expected");
        } else if ((a == "--nearby" || a == "--poi") && (v = next())) {
            char rest = 0;
            int& which = a == "--nearby" ? o.nearby : o.poi;
            if (std::sscanf(v, "%d%c", &which, &rest) != 1 || which < 0 || which > (a == "--nearby" ? 9 : 6))
                return Bad(a, v,
                           a == "--nearby" ? "a nearby category from 0 to 9 expected"
                                           : "a point-of-interest layer from 0 to 6 expected");
        } else if (a == "--bird")
            o.bird = true;
        else if (a == "--night")
            o.night = true;
        else if (a == "--builtin-font")
            o.builtin = true;
        else if (a == "--skin")
            o.skin = true;
        else if (a == "--heading" && (v = next()))
            o.heading = std::atof(v);
        else if (a == "--time" && (v = next()))
            o.time = v;
        else if (a == "--route" && (v = next()))
            o.route = v;
        else if (a == "--traffic" && (v = next())) {
            Traffic t;
            char rest = 0;
            const int n = std::sscanf(v, "%d=%d%c", &t.index, &t.speed, &rest);
            if (n != 2 || t.index < 0 || t.index > 0xFFFF || t.speed < 0 || t.speed > 255)
                return Bad(a, v, "INDEX=KMH expected (index 0..65535, speed 0..255)");
            o.traffic.push_back(t);
        } else if (a == "--drag" && (v = next())) {
            if (std::sscanf(v, "%d,%d,%d", &o.dragX, &o.dragY, &o.dragTicks) != 3 || o.dragTicks < 0 ||
                o.dragTicks > 10000)
                return Bad(a, v, "DX,DY,TICKS expected (ticks 0..10000)");
            o.drag = true;
        } else if (a == "--probe" && (v = next())) {
            long x = 0, y = 0;
            // Only pixels of the screen can be read back.
            if (!ParsePair(v, x, y) || x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
                return Bad(a, v, "a pixel X,Y of the 240 x 320 screen expected");
            o.probes.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
        } else if (a == "--region" && (v = next())) {
            char rest = 0;
            if (std::sscanf(v, "%ld,%ld,%ld,%ld%c", &o.regionX0, &o.regionY0, &o.regionX1, &o.regionY1,
                            &rest) != 4 ||
                o.regionX0 > o.regionX1 || o.regionY0 > o.regionY1)
                return Bad(a, v, "a box X0,Y0,X1,Y1 of map units expected (X0 <= X1, Y0 <= Y1)");
            o.region = true;
        } else
            return false;
    }
    return !o.root.empty() && !o.out.empty();
}

// Local civil time "YYYY-MM-DDTHH:MM" as UTC milliseconds; noon of 15 June 2026 by default.
bool ParseTime(const std::string& text, std::int64_t& utcMs) {
    SYSTEMTIME t{};
    int y = 2026, mo = 6, d = 15, h = 12, mi = 0;
    if (!text.empty() && std::sscanf(text.c_str(), "%d-%d-%dT%d:%d", &y, &mo, &d, &h, &mi) != 5) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || y < 1970 || y > 2100)
        return false;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    utcMs = MillisecondsFromSystemTime(t) - std::int64_t(kLocalOffsetMinutes) * 60000;
    return true;
}

// The route file as a device path: a host path inside the root, or a device path as given.
bool RoutePath(const std::string& root, const std::string& file, std::u16string& out) {
    if (!file.empty() && file[0] == '\\') {
        out = Utf8ToUtf16(file);
        return true;
    }
    std::string prefix = root;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    if (file.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = file.substr(prefix.size());
    for (char& c : rest)
        if (c == '/') c = '\\';
    out = u"\\" + Utf8ToUtf16(rest);
    return true;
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
    if (const int done = velko::PrepareCommandLine(
            argc, argv,
            {"velko-mapshot",
             "--root= --center= --level= --bird --heading= --night --time= --route= --traffic= --drag= "
             "--builtin-font --skin --nearby= --poi= --probe= --region= --out=",
             PrintUsage});
        done >= 0)
        return done;
    Options o;
    if (!ParseOptions(argc, argv, o)) return Usage();
    if (std::string error; !CheckOutputPath(o.out, error)) {
        std::fprintf(stderr, "velko-mapshot: --out %s\n", error.c_str());
        return 2;
    }
    std::int64_t utcMs = 0;
    if (!ParseTime(o.time, utcMs)) {
        std::cerr << "velko-mapshot: bad --time (YYYY-MM-DDTHH:MM)\n";
        return 2;
    }
    SimulatedClock clock(utcMs, kLocalOffsetMinutes);
    InstallClock(&clock);
    GdiUseBuiltinFont(o.builtin);
    DeviceRoot::SetRoot(o.root);

    CMapShotSetup setup;
    std::string error;
    if (!setup.Load(kDataFolder, &error)) {
        std::cerr << "velko-mapshot: " << error << "\n";
        return 1;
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
            std::u16string path;
            if (!RoutePath(o.root, o.route, path) || routes.Init(kDataFolder) != 1 ||
                !routes.LoadRouteFile(path.c_str())) {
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
            traffic->openFile(CString(kDataFolder));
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
        if (!GdiSavePng(screen, o.out)) {
            std::cerr << "velko-mapshot: cannot write " << o.out << "\n";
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
