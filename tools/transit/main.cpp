// velko-transit: asks a bus or subway route server for routes between two map points, or opens a
// saved transit route file, and prints the routes and their stops.
//   velko-transit bus|subway --host H --port P --from X,Y --to X,Y [--timeout S] [--save FILE]
//   velko-transit open FILE
// Prints result=, routes=, one "route i= stops= total=" line per route and one
// "stop route= i= name= x= y= line= [direction=]" line per stop (UTF-8, map units); open also
// kind=bus|subway first. Exit 0 with routes, 1 when the server or the file gave none (a FILE that
// holds no saved answer, or one cut short, is said so), 2 for a wrong command line (or a FILE that
// is no file).
#include "platform/files/OutputFile.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/InputFile.h"
#include "transit/BusConnect.h"
#include "transit/SubConnect.h"
#include "transit/TransitFile.h"
#include "tools/common/CommandLine.h"
#include "tools/common/RootHold.h"
#include "tools/common/Reachable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string command, host = "127.0.0.1", file, save;
    int port = -1, timeout = transit::kDefaultReplyTimeout;
    long long from[2] = {0, 0}, to[2] = {0, 0};
    bool haveFrom = false, haveTo = false;
};

// A host file as a device path: its folder becomes the device root.
std::u16string DevicePath(const std::string& hostPath) {
    const std::filesystem::path p = std::filesystem::absolute(hostPath);
    DeviceRoot::SetRoot(p.parent_path().string());
    return u"\\" + Utf8ToUtf16(p.filename().string());
}

std::string Utf8(const char* cp949) {
    return Cp949ToUtf8(cp949);
}

void PrintBus(const CBusConnect& c) {
    std::printf("routes=%d\n", c.GetRouteNum());
    for (int r = 0; r < c.GetRouteNum(); ++r) {
        std::printf("route i=%d stops=%d total=%d\n", r, c.GetStopNum(r), c.GetTotalStop(r));
        for (int i = 0; i < c.GetStopNum(r); ++i) {
            BusStopInfo s{};
            if (!c.GetStopInfo(r, i, s)) continue;
            std::printf("stop route=%d i=%d name=%s x=%d y=%d line=%s\n", r, i, Utf8(s.name).c_str(), s.x,
                        s.y, Utf8(s.line).c_str());
        }
    }
}

void PrintSubway(const CSubConnect& c) {
    std::printf("routes=%d\n", c.GetRouteNum());
    for (int r = 0; r < c.GetRouteNum(); ++r) {
        std::printf("route i=%d stops=%d total=%d\n", r, c.GetStopNum(r), c.GetTotalStop(r));
        for (int i = 0; i < c.GetStopNum(r); ++i) {
            SubLineInfo s{};
            if (!c.GetStationInfo(r, i, s)) continue;
            std::printf("stop route=%d i=%d name=%s x=%d y=%d line=%s direction=%s\n", r, i,
                        Utf8(s.name).c_str(), s.x, s.y, Utf8(s.line).c_str(), Utf8(s.direction).c_str());
        }
    }
}

template <class Connect> int Ask(Connect& c, const Options& o) {
    c.Setup(Utf16ToCp949(Utf8ToUtf16(o.host)).c_str(),
            static_cast<short>(static_cast<std::uint16_t>(o.port)));
    c.SetReplyTimeout(o.timeout);
    const int result = c.Execute(static_cast<ULONG>(o.from[0]), static_cast<ULONG>(o.from[1]),
                                 static_cast<ULONG>(o.to[0]), static_cast<ULONG>(o.to[1]));
    c.Close();
    std::printf("result=%d\n", result);
    return result;
}

// What a failed question's result means, said on standard error; a failed exchange also says why
// the server could not be reached, when it could not.
void SayWhy(const Options& o, int result) {
    const bool subway = o.command == "subway";
    const char* what = nullptr;
    switch (result) {
    case -1:
        what = "no bus stop near the start (--from)";
        break;
    case -2:
        what = "no bus stop near the goal (--to)";
        break;
    case -3:
        what = "the server could not answer";
        break;
    case -4:
        what = "the region is not served";
        break;
    case -5:
        what = "no route between the two points";
        break;
    case -11:
        what = "the start or the goal is missing";
        break;
    default:
        break;
    }
    if (subway) {
        switch (static_cast<unsigned>(result)) {
        case 0xC0000002u:
            what = "no station near the start (--from)";
            break;
        case 0xC0000003u:
            what = "no station near the goal (--to)";
            break;
        case 0xC0000005u:
            what = "no route between the two points";
            break;
        default:
            break;
        }
        if (result == -1 || result == -2 || result == -4 || result == -5) what = nullptr;
    }
    if (result == -10 || (subway && static_cast<unsigned>(result) == 0xC0000001u)) {
        const std::string why = velko::ConnectError(o.host, o.port);
        if (!why.empty())
            std::fprintf(stderr,
                         "velko-transit: cannot connect to %s:%d: %s (is a %s route server running there? "
                         "velko-transitd serves one)\n",
                         o.host.c_str(), o.port, why.c_str(), subway ? "subway" : "bus");
        else
            std::fprintf(
                stderr,
                "velko-transit: the answer from %s:%d was cut short, malformed or late (--timeout %d)\n",
                o.host.c_str(), o.port, o.timeout);
        return;
    }
    if (what)
        std::fprintf(stderr, "velko-transit: %s\n", what);
    else
        std::fprintf(stderr, "velko-transit: the server's answer is a failure (result=%d)\n", result);
}

// A file that holds no saved answer, or one that cannot be read whole, in the words every program
// says a file not of its kind with.
int NotAnAnswer(const std::string& file, bool damaged) {
    return velko::NotOfItsKind(
        "velko-transit", file, "saved answer", damaged ? "whole transit route file" : "transit route file",
        damaged ? "it is cut short or damaged" : "velko-transit bus|subway --save writes one");
}

int Open(const Options& o) {
    // A saved answer is a few kilobytes; only a plain file is opened.
    constexpr std::uint64_t kMaxAnswerBytes = 16u << 20;
    InputFile file;
    std::string error;
    if (!file.Open(o.file, kMaxAnswerBytes, error)) {
        std::fprintf(stderr, "velko-transit: %s\n", error.c_str());
        return 2;
    }
    unsigned char kind = 0;
    const long read = file.Read(&kind, 1);
    file.Close();
    // The first byte says which answer the file holds; a file without it (empty, a car route, a
    // device's own settings) holds none, and neither client is asked to read it.
    if (read != 1 || (kind != transit::kSubwayFileKind && kind != transit::kBusFileKind))
        return NotAnAnswer(o.file, false);
    const std::u16string path = DevicePath(o.file);
    if (kind == transit::kSubwayFileKind) {
        CSubConnect c;
        const int ok = c.OpenRouteSub(path.c_str());
        std::printf("kind=subway\nresult=%d\n", ok ? 0 : 1);
        if (!ok) return NotAnAnswer(o.file, true);
        PrintSubway(c);
        return 0;
    }
    CBusConnect c;
    const int ok = c.OpenRouteBus(path.c_str());
    std::printf("kind=bus\nresult=%d\n", ok ? 0 : 1);
    if (!ok) return NotAnAnswer(o.file, true);
    PrintBus(c);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-transit",
        "bus|subway --host H --port P --from X,Y --to X,Y [--timeout S] [--save FILE]\n"
        "open FILE",
        "Asks a bus or subway route server for routes between two map points, or opens a saved "
        "answer, and prints the routes and their stops (map units).");
    Options o;
    std::vector<std::string> words;
    // A map point, as the program asks with the point it shows: the client sends its y as it is and
    // its x in the servers' unit (x * 10 / 12), so the points the servers know are those of the map
    // grid. 0 means "no point" to the servers.
    const velko::Form<velko::NumberPair> point =
        velko::Pair("X,Y", ',', 1, velko::kMapMaxX, 1, velko::kMapMaxY,
                    "map units, X 1 to " + std::to_string(velko::kMapMaxX) + ", Y 1 to " +
                        std::to_string(velko::kMapMaxY) + "; not network units");
    velko::NumberPair from, to;
    cli.Positionals(words, velko::Text("COMMAND"),
                    "bus or subway asks that route server; open FILE opens a saved answer");
    cli.Option("--host", o.host, velko::Text("H"), "the server's host").Default("127.0.0.1");
    cli.Option("--port", o.port, velko::Whole("P", 1, 65535),
               "the server's port (the device asks bus 19012, subway 29452)");
    cli.Option("--from", from, point, "the start");
    cli.Option("--to", to, point, "the goal");
    cli.Option("--timeout", o.timeout, velko::Whole("S", 1, 3600, "seconds"),
               "how long the answer is awaited")
        .Default(std::to_string(transit::kDefaultReplyTimeout));
    cli.Option("--save", o.save, velko::Text("FILE"),
               "saves the answer to FILE; a device root above FILE that another program holds (a running "
               "velko, a build) is waited for up to 5 s, then refused (exit 5)");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (words.empty()) return cli.Refuse("give bus, subway or open FILE");
    o.command = words[0];
    if (o.command == "open") {
        if (words.size() != 2) return cli.Refuse("open takes one FILE");
        if (cli.Given("--host") || cli.Given("--port") || cli.Given("--from") || cli.Given("--to") ||
            cli.Given("--timeout") || cli.Given("--save"))
            return cli.Refuse("open FILE takes no option");
        o.file = words[1];
    } else if (o.command == "bus" || o.command == "subway") {
        if (words.size() != 1) return cli.Refuse("unexpected argument " + words[1]);
        if (!cli.Given("--port") || !cli.Given("--from") || !cli.Given("--to"))
            return cli.Refuse(o.command + " needs --port P, --from X,Y and --to X,Y");
        o.from[0] = from.x;
        o.from[1] = from.y;
        o.to[0] = to.x;
        o.to[1] = to.y;
        o.haveFrom = o.haveTo = true;
    } else {
        return cli.Refuse("unknown command " + o.command + ": give bus, subway or open FILE");
    }
    transit::SetNoticeHandler([](const char16_t* text) {
        std::fprintf(stderr, "velko-transit: message=\"%s\"\n", Utf16ToUtf8(text).c_str());
    });
    if (o.command == "open") return Open(o);
    if (std::string error; !o.save.empty() && !CheckOutputPath(o.save, error)) {
        // A folder missing from a device root that another program holds may be that program's
        // doing (a build sets the user's folders aside while it works): the root held is said,
        // or, once it is let go, the folder is looked for again.
        velko::RootHold probe;
        if (!probe.TakeAbove("velko-transit", o.save, velko::kShortWriterWait)) return velko::kExitRootHeld;
        probe.Release();
        if (!CheckOutputPath(o.save, error)) {
            std::fprintf(stderr, "velko-transit: --save %s\n", error.c_str());
            return 2;
        }
    }

    int result = 0;
    bool saved = true;
    // The file may lie in a device root (where the program keeps its saved routes): the save
    // holds the lock of every folder above it, any of which may be that root.
    velko::RootHold hold;
    int why = 0;
    const auto save = [&](auto&& write) {
        if (!hold.TakeAbove("velko-transit", o.save, velko::kShortWriterWait)) return false;
        errno = 0;
        saved = write(DevicePath(o.save).c_str()) == 1;
        why = errno;
        hold.Release();
        return true;
    };
    if (o.command == "bus") {
        CBusConnect c;
        result = Ask(c, o);
        if (result == 0) {
            PrintBus(c);
            if (!o.save.empty() && !save([&](const char16_t* path) { return c.SaveRouteBus(path); }))
                return velko::kExitRootHeld;
        }
    } else {
        CSubConnect c;
        result = Ask(c, o);
        if (result == 0) {
            PrintSubway(c);
            if (!o.save.empty() && !save([&](const char16_t* path) { return c.SaveRouteSub(path); }))
                return velko::kExitRootHeld;
        }
    }
    if (!o.save.empty() && result == 0) std::printf("saved=%d\n", saved ? 1 : 0);
    if (!saved)
        std::fprintf(stderr, "velko-transit: the answer could not be saved to %s%s\n", o.save.c_str(),
                     why != 0 ? (std::string(" (") + std::strerror(why) + ")").c_str() : "");
    if (result != 0) SayWhy(o, result);
    return result == 0 && saved ? 0 : 1;
}
