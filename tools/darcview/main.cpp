// velko-darcview: the traffic-broadcast sheet over a device root, hosted as the navigator hosts
// it (a host dialog at (0, 26), 240 x 294, caption "ZARN정보"), with the receiver's stores opened
// and fed from a recorded receiver stream (velko-darcsynth writes one).
//
//   velko-darcview --root DIR [--stream FILE] [--port COMn: [--com N=PATH] [--seconds N]]
//                  [--match IDX1,IDX2] [--title TEXT] [--current] (--script FILE --out DIR [--sdl] | --sdl)
//   velko-darcview --root DIR --road NAME
//
// --port reads a live receiver (velko-darcsynth --serve plays one) for N seconds before the
// sheet opens. --match reports the two matched link indices to the receiver link, as the navigator's map
// matching does; --current shows the current-road page alone in place of the sheet. A person
// uses the SDL host; a script drives the headless host (or the SDL host with --sdl) and OUT gets
// its frames and message-box log. The sheet opens at the start and again at each tap on the
// screen below it; each time it closes the program prints "receive status= rate= frequency= version=
// region= choice=" when the receive tab was opened, "sheet=N closed", then
// "mapmove=0" or "mapmove=1 x= y= extent= code= position=X,Y", "display=A,B,C,D" (원활, 서행,
// 지체, 정체) and one "interest slot= name=" line per road of interest. --road prints, for every
// link of the link table that lies on the named road, "link index= row= x= y= extent= code=
// position=": the speed row the current-road page selects for it and the map move from that
// row; then "links=N" (a road with none is said on standard error, exit 1). Exit codes: 0 done, 1 a
// failure (a port, a stream that cannot be read, a road without links), 2 a wrong command line or a
// stream that is no file, 3 a script that did not run through.
#include "broadcast/Traffic.h"
#include "broadcastpages/SheetStorage.h"
#include "broadcastpages/TrafficRoadDB.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/serial/Serial.h"
#include "position/SerialPort.h"
#include "tools/darcview/DarcViewApp.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/RootHold.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The links of the link table that lie on the named road, found as the current-road page finds
// the road of a matched link.
int ListRoadLinks(const std::u16string& mapFolder, const std::u16string& name) {
    CTraffic::instance()->openFile(CString(mapFolder));
    TrafficRoadDB db;
    if (!db.Open(TrafficRoadDB::DefaultPath().GetString())) {
        std::fprintf(stderr, "velko-darcview: no road tables below %s\n", Utf16ToUtf8(mapFolder).c_str());
        CTraffic::destruct();
        return 1;
    }
    int found = 0;
    const int count = CTraffic::instance()->GetLinkCount();
    for (int i = 0; i < count && i < 0xFFFF; ++i) {
        const sSAVETRAFFIC* state = db.FindDrivingRoad(static_cast<unsigned short>(i), 0xFFFF);
        if (!state) continue;
        if (std::u16string(db.GetDrivingRoadName()) != name) continue;
        const int row = db.GetDrivingRow();
        const sSAVETRAFFIC road = *state;
        if (!db.RestoreState(&road)) continue;
        // The map move a page makes from that row's section.
        sMOVEMAP move;
        move.x = db.GetSectionX(row / 2);
        move.y = db.GetSectionY(row / 2);
        move.extent = db.GetSectionLength(row / 2);
        move.code = db.GetGridCode(row / 2);
        std::printf("link index=%d row=%d %s\n", i, row, MapMoveText(move).c_str());
        ++found;
    }
    std::printf("links=%d\n", found);
    CTraffic::destruct();
    if (found == 0) {
        std::fprintf(
            stderr,
            "velko-darcview: nothing found: no link of the broadcast link table lies on a road named %s\n",
            Utf16ToUtf8(name).c_str());
        return velko::kExitFailed;
    }
    return velko::kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-darcview",
        "--root DIR [--stream FILE] [--port COMn: [--com N=PATH] [--seconds N]]\n"
        "  [--match IDX1,IDX2] [--title TEXT] [--current] (--script FILE --out DIR [--sdl] | --sdl)\n"
        "--root DIR --road NAME",
        "The traffic-broadcast sheet over a device root fed by a receiver stream, as the "
        "navigator hosts it; or the broadcast links of a road. A sheet run holds the device root as "
        "the program does, and refuses a root another program holds (exit 5).");
    std::string root, script, out, road, port, title;
    bool sdl = false;
    DarcViewOptions options;
    std::vector<velko::ComDevice> devices;
    velko::NumberPair match;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Option("--stream", options.stream, velko::Text("FILE"),
               "a recorded receiver stream fed to the stores");
    cli.Option("--port", port, velko::ComPortName(), "a live receiver's port, read before the sheet opens");
    cli.Repeated("--com", devices, velko::ComPort(), "the host device of port COMN");
    cli.Option("--seconds", options.seconds, velko::Real("N", 0.01, 3600, "seconds"),
               "how long the port is read")
        .Default("5");
    cli.Option(
        "--match", match,
        velko::Pair("IDX1,IDX2", ',', 0, 65535, 0, 65535, "two link-table indices, each from 0 to 65535"),
        "the matched links reported to the receiver link, as the navigator's map matching does");
    cli.Option("--title", title, velko::Text("TEXT"), "the sheet's title").Default("교통정보");
    cli.Flag("--current", options.current, "the current-road page alone in place of the sheet");
    cli.Option("--script", script, velko::Text("FILE"),
               "a script that drives the sheet (headless unless --sdl)");
    cli.Option("--out", out, velko::Text("DIR"), "where the script's frames and message-box log go");
    cli.Flag("--sdl", sdl, "in an SDL window");
    cli.Option("--road", road, velko::Text("NAME"), "lists the broadcast links that lie on the named road");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (!road.empty() && (!script.empty() || sdl || !options.stream.empty() || !port.empty()))
        return cli.Refuse("--road NAME lists links: it opens no sheet");
    if (road.empty() && script.empty() && !sdl)
        return cli.Refuse("give --script FILE --out DIR, --sdl or --road NAME");
    if (!script.empty() && out.empty())
        return cli.Refuse("--script FILE needs --out DIR for its frames and logs");
    for (const velko::ComDevice& d : devices)
        DeviceRoot::OverrideSetting("com" + std::to_string(d.port), d.path);
    if (cli.Given("--match")) {
        options.match = true;
        options.matchFirst = static_cast<unsigned long>(match.x);
        options.matchSecond = static_cast<unsigned long>(match.y);
    }
    if (cli.Given("--title")) options.title = CString(Utf8ToUtf16(title));
    DeviceRoot::SetRoot(root);
    // The sheet saves the roads and stocks of interest the user picks, as the program's does: a
    // sheet run holds the root's one lock, and refuses a root another program holds, before it
    // looks at the root's data (which that program may be rewriting). Listing a road only reads.
    velko::RootHold hold;
    if (road.empty() && !hold.Take("velko-darcview", root, std::chrono::milliseconds(0)))
        return velko::kExitRootHeld;
    std::string error;
    if (const int code = velko::FindDeviceData("velko-darcview", cli.Given("--root"), options.mapFolder);
        code >= 0)
        return code;
    if (!road.empty()) return ListRoadLinks(options.mapFolder, Utf8ToUtf16(road));
    if (!options.stream.empty()) {
        InputFile probe;
        if (!probe.Open(options.stream, 1ull << 30, error)) {
            std::fprintf(stderr, "velko-darcview: %s\n", error.c_str());
            return velko::kExitUsage;
        }
    }
    // The port is opened here, so that a missing one ends the program before the sheet is shown.
    CSerialPort serial;
    if (!port.empty()) {
        const std::u16string name = Utf8ToUtf16(port);
        if (!serial.Open(name.c_str(), GENERIC_READ | GENERIC_WRITE))
            return cli.Fail("cannot open " + port + " (" + CommOpenProblem(CommPortNumber(name.c_str())) +
                            ")");
        if (!serial.Setup(38400, 8, 0, 0)) return cli.Fail("cannot set " + port + " to 38400 baud, 8N1");
        options.port = &serial;
    }

    DarcViewApp app(options);
    int code = 0;
    if (!sdl) {
        HostOptions host;
        host.script = script;
        host.outDir = out;
        HeadlessHost headless(host);
        if (!headless.Prepare(&error)) {
            std::fprintf(stderr, "velko-darcview: %s\n", error.c_str());
            return 2;
        }
        code = headless.Run([] { return AfxWinMain(); });
        if (headless.Failed()) {
            std::fprintf(stderr, "velko-darcview: %s\n", headless.Failure().c_str());
            return velko::kExitScriptFailed;
        }
    } else {
        SdlHostOptions host;
        host.script = script;
        host.outDir = out.empty() ? "." : out;
        host.title = "velko-darcview";
        SdlHost window(host);
        if (!window.Open(&error))
            return velko::WindowNotOpened("velko-darcview", error, "--script FILE --out DIR, without --sdl");
        code = window.Run([] { return AfxWinMain(); });
        if (!window.Failure().empty()) {
            std::fprintf(stderr, "velko-darcview: %s\n", window.Failure().c_str());
            return velko::kExitScriptFailed;
        }
    }
    if (app.Failed()) {
        std::fprintf(stderr, "velko-darcview: %s\n", app.Error().c_str());
        return 1;
    }
    return code == 0 ? 0 : 1;
}
