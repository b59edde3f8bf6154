// velko-transitd: a bus route server and a subway route server on loopback that speak the route
// servers' protocols over a fictional network of the sample region, for tests and demos.
//   velko-transitd [--bus-port N] [--subway-port N] [--seconds S] [--fault NAME]
// The ports are the device's (bus 19012, subway 29452) unless given; port 0 is chosen by the
// system. Prints "bus_port= subway_port=", then one "request kind= bytes=" and one "answer kind=
// status= routes=" line per question. Serves until SIGTERM or SIGINT, for S seconds when given, or
// until its standard input closes when that is a pipe (a caller that holds the pipe stops it by
// closing it). --fault makes every answer misbehave in one way (see kFaults).
#include "platform/base/Text.h"
#include "tools/transitd/TransitNetwork.h"
#include "tools/common/CommandLine.h"
#include "tools/common/StandardOutput.h"

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using transitd::Answer;
using transitd::TransitNetwork;
using transitd::TransitRoute;

namespace {

// Silence, Close and Random act in main's accept loop; the others act inside Responder while the
// frame is built.
enum class Fault {
    None,
    WrongMagic,
    ShortHeader,
    ShortText,
    NegativeLength,
    HugeLength,
    SevenRoutes,
    NoBar,
    StopsBeyond,
    LongNames,
    LongNumbers,
    Silence,
    Close,
    Random,
    Unavailable
};

// main copies these pairs into the choice list --fault is parsed against; None has no name and is
// only the default.
const struct {
    const char* name;
    Fault fault;
} kFaults[] = {
    {"wrong-magic", Fault::WrongMagic}, {"short-header", Fault::ShortHeader},
    {"short-text", Fault::ShortText},   {"negative-length", Fault::NegativeLength},
    {"huge-length", Fault::HugeLength}, {"seven-routes", Fault::SevenRoutes},
    {"no-bar", Fault::NoBar},           {"stops-beyond", Fault::StopsBeyond},
    {"long-names", Fault::LongNames},   {"long-numbers", Fault::LongNumbers},
    {"silence", Fault::Silence},        {"close", Fault::Close},
    {"random", Fault::Random},          {"unavailable", Fault::Unavailable},
};

// Written into every answer header and expected at bytes 12 to 15 of subway requests.
constexpr std::int32_t kMagic = 12345;

// Appends v as four bytes, most significant first.
void PutBE(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

std::uint32_t GetBE(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Two uppercase hex digits per byte, space separated; empty input gives an empty string.
std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

// kind labels the printed lines, subway selects that protocol's formats and statuses, and port is
// the bound port read back after Listen, which differs from the requested one when that was 0.
struct Server {
    const char* kind;
    bool subway;
    TransitNetwork network;
    int listenFd = -1;
    int port = 0;
};

// Holds a reference to its Server, so it must not outlive it; one is made per answered request.
class Responder {
public:
    Responder(const Server& server, Fault fault) : m_s(server), m_fault(fault) {}

    // The reply to a request; empty means close without answering.
    std::string Reply(const unsigned char* request) {
        // Bytes 16 to 31 hold start x, start y, destination x, destination y as big-endian words;
        // main passes a 40-byte request.
        std::int32_t coords[4];
        const int base = 16;
        for (int i = 0; i < 4; ++i) coords[i] = static_cast<std::int32_t>(GetBE(request + base + 4 * i));
        // The request's x values are in the servers' unit: map x = server x * 1.2.
        std::vector<TransitRoute> routes;
        // Only x is scaled, in 64-bit so the product cannot overflow: server x 1000 becomes map x
        // 1200; StopLine applies the inverse.
        const Answer a = m_s.network.Ask(static_cast<std::int32_t>(coords[0] * 12LL / 10), coords[1],
                                         static_cast<std::int32_t>(coords[2] * 12LL / 10), coords[3], routes);
        // Repeats the found routes in order until there are seven: two routes become
        // 0,1,0,1,0,1,0; an empty list stays empty.
        if (m_fault == Fault::SevenRoutes && !routes.empty())
            for (std::size_t i = 0, n = routes.size(); routes.size() < 7; ++i)
                routes.push_back(routes[i % n]);
        std::uint32_t status = StatusOf(a);
        if (m_fault == Fault::Unavailable) status = m_s.subway ? 0xC0000004u : static_cast<std::uint32_t>(-3);
        // Printed as signed, so bus errors show as -1 to -5 and subway codes with the top bit set
        // also show negative.
        std::printf("answer kind=%s status=%d routes=%zu\n", m_s.kind, static_cast<int>(status),
                    routes.size());
        velko::FlushStandardOutput();
        // Any status other than OK, including an Unavailable override, goes out with a zero route
        // count and an empty body.
        if (status != OkStatus()) routes.clear();
        return Frame(status, routes);
    }

private:
    std::uint32_t OkStatus() const { return m_s.subway ? 0x80000005u : 0u; }

    std::uint32_t StatusOf(Answer a) const {
        switch (a) {
        case Answer::Ok:
            return OkStatus();
        case Answer::NoStartStop:
            return m_s.subway ? 0xC0000002u : static_cast<std::uint32_t>(-1);
        case Answer::NoDestStop:
            return m_s.subway ? 0xC0000003u : static_cast<std::uint32_t>(-2);
        case Answer::OutsideRegion:
            return m_s.subway ? 0xC0000000u : static_cast<std::uint32_t>(-4);
        case Answer::NoRoute:
            return m_s.subway ? 0xC0000005u : static_cast<std::uint32_t>(-5);
        }
        return 0;
    }

    // LongNames forces exactly 40 bytes, padding with 'X' or cutting a longer name.
    std::string Name(const std::u16string& name) const {
        std::string n = Utf16ToCp949(name);
        if (m_fault == Fault::LongNames) n.resize(40, 'X');
        return n;
    }

    // LongNumbers forces exactly 20 characters, padding with '7' or truncating.
    std::string Number(std::int64_t v) const {
        std::string n = std::to_string(v);
        if (m_fault == Fault::LongNumbers) n.resize(20, '7');
        return n;
    }

    // Fields are name, direction (subway only), x in server units, y and line name. NoBar turns
    // every separator into a space here on the subway; on the bus it touches only the second
    // route's header in Frame.
    std::string StopLine(const transitd::RouteStep& step) const {
        const transitd::TransitStop& stop = m_s.network.Stops()[static_cast<std::size_t>(step.stop)];
        const std::string sep = m_fault == Fault::NoBar && m_s.subway ? " " : "|";
        std::string line = Name(stop.name) + sep;
        if (m_s.subway) line += Utf16ToCp949(step.direction) + sep;
        line += Number(stop.x * 10LL / 12) + sep + Number(stop.y) + sep +
                Utf16ToCp949(m_s.network.Lines()[static_cast<std::size_t>(step.line)].name) + "\n";
        return line;
    }

    std::string Frame(std::uint32_t status, const std::vector<TransitRoute>& routes) const {
        std::string body;
        for (std::size_t r = 0; r < routes.size(); ++r) {
            std::string text;
            for (const auto& step : routes[r].steps) text += StopLine(step);
            // StopsBeyond inflates the first route's step count by 1000, so it promises more lines
            // than follow.
            std::int64_t lines = static_cast<std::int64_t>(routes[r].steps.size());
            if (m_fault == Fault::StopsBeyond && r == 0) lines += 1000;
            // Subway route record: four big-endian words (zero, step count, total stops, text
            // length) then the text; a bus route is "steps|stops", a newline, then the text.
            if (m_s.subway) {
                PutBE(body, 0);
                PutBE(body, static_cast<std::uint32_t>(lines));
                PutBE(body, static_cast<std::uint32_t>(routes[r].totalStops));
                PutBE(body, static_cast<std::uint32_t>(text.size()));
                body += text;
            } else {
                const std::string sep = m_fault == Fault::NoBar && r == 1 ? " " : "|";
                body += std::to_string(lines) + sep + std::to_string(routes[r].totalStops) + "\n" + text;
            }
        }
        // NegativeLength sends -16, which goes out as 0xFFFFFFF0.
        std::uint32_t length = static_cast<std::uint32_t>(body.size());
        if (m_fault == Fault::NegativeLength) length = static_cast<std::uint32_t>(-16);
        if (m_fault == Fault::HugeLength) length = 1u << 30;
        std::string header;
        // Subway header is 16 bytes: status, route count, length, magic, all big-endian. Bus
        // header is 20 bytes: magic low byte first, then status, a zero word, route count and
        // length.
        if (m_s.subway) {
            PutBE(header, status);
            PutBE(header, static_cast<std::uint32_t>(routes.size()));
            PutBE(header, length);
            PutBE(header, m_fault == Fault::WrongMagic ? kMagic + 1 : kMagic);
        } else {
            const std::int32_t magic = m_fault == Fault::WrongMagic ? kMagic + 1 : kMagic;
            for (int s = 0; s <= 24; s += 8) header.push_back(static_cast<char>((magic >> s) & 0xFF));
            PutBE(header, status);
            PutBE(header, 0);
            PutBE(header, static_cast<std::uint32_t>(routes.size()));
            PutBE(header, length);
        }
        // ShortHeader sends 8 of 16 or 10 of 20 bytes; ShortText drops the body's last 5 bytes,
        // all of it when 5 or fewer; NegativeLength sends no body; HugeLength sends the real body
        // under a 2^30 length.
        switch (m_fault) {
        case Fault::ShortHeader:
            return header.substr(0, header.size() / 2);
        case Fault::ShortText:
            return header + body.substr(0, body.size() > 5 ? body.size() - 5 : 0);
        case Fault::NegativeLength:
            return header;
        case Fault::HugeLength:
            return header + body;
        default:
            return header + body;
        }
    }

    const Server& m_s;
    Fault m_fault;
};

int Listen(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the system's choice when port 0 was requested.
int PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Reads exactly n bytes within a few seconds; false when the client stops short.
bool ReadRequest(int fd, unsigned char* buffer, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // The 5-second wait restarts after each chunk, so a slow sender can hold the server
        // longer; timeout, poll error, close and recv error all give false.
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t r = ::recv(fd, buffer + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The device asks its route servers on these ports.
constexpr int kBusPort = 19012;
constexpr int kSubwayPort = 29452;

// Written only by the signal handler and read by the loop; volatile sig_atomic_t is the type a
// handler may write.
volatile std::sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-transitd", "[--bus-port N] [--subway-port N] [--seconds S] [--fault NAME]",
        "Loopback bus and subway route servers over a fictional network of the sample region, "
        "for tests and demos.");
    int busPort = kBusPort, subwayPort = kSubwayPort;
    long seconds = 0;
    std::vector<std::pair<std::string, Fault>> faults;
    for (const auto& f : kFaults) faults.emplace_back(f.name, f.fault);
    Fault fault = Fault::None;
    cli.Option("--bus-port", busPort, velko::Whole("N", 0, 65535),
               "the bus route server's port (0: any free one)")
        .Default("19012, the device's");
    cli.Option("--subway-port", subwayPort, velko::Whole("N", 0, 65535),
               "the subway route server's port (0: any free one)")
        .Default("29452, the device's");
    cli.Option("--seconds", seconds, velko::Whole("S", 1L, 86400L * 365, "seconds"),
               "serves S seconds, then ends")
        .Default("until SIGTERM or SIGINT, or until standard input closes when it is a pipe");
    cli.Option("--fault", fault, velko::Choice<Fault>("NAME", faults), "every answer misbehaves in this way");
    // A non-negative code means the run ends here with that exit code.
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    Server servers[2] = {{"bus", false, TransitNetwork::Bus()}, {"subway", true, TransitNetwork::Subway()}};
    servers[0].listenFd = Listen(busPort);
    servers[1].listenFd = Listen(subwayPort);
    if (servers[0].listenFd < 0 || servers[1].listenFd < 0) {
        // Names the bus port when both failed.
        const int failed = servers[0].listenFd < 0 ? busPort : subwayPort;
        std::fprintf(
            stderr,
            "velko-transitd: cannot listen on 127.0.0.1 port %d: %s (another server there? give other "
            "ports with --bus-port N --subway-port N, 0 for any free one)\n",
            failed, std::strerror(errno));
        return 1;
    }
    for (Server& s : servers) s.port = PortOf(s.listenFd);
    // Standard input ends the service only when it is a pipe: a terminal or /dev/null (a job
    // started with &) does not.
    struct stat in {};
    const bool watchInput = ::fstat(0, &in) == 0 && S_ISFIFO(in.st_mode);
    // Without SA_RESTART a signal makes poll fail with EINTR, and the loop rechecks g_stop at
    // once.
    struct sigaction stop {};
    stop.sa_handler = Stop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    // With port 0 requested, this line is how a caller learns the real ports.
    std::printf("bus_port=%d subway_port=%d\n", servers[0].port, servers[1].port);
    // What it prints (its ports, each request and answer) is what its caller waits for: a standard
    // output that fails ends the servers, said as they end.
    if (!velko::FlushStandardOutput()) return velko::kExitFailed;
    std::string until =
        seconds > 0 ? "for " + std::to_string(seconds) + " seconds" : "until SIGTERM or SIGINT";
    if (watchInput) until += " or until standard input closes";
    std::fprintf(stderr,
                 "velko-transitd: serving bus routes on 127.0.0.1:%d and subway routes on 127.0.0.1:%d %s\n",
                 servers[0].port, servers[1].port, until.c_str());
    // Compared only when seconds > 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);

    // Fixed seed, so the Random fault sends the same bytes on each run.
    std::mt19937 random(7);
    std::vector<int> held; // silent connections, kept open until their client gives up
    while (!g_stop) {
        // A signal that lands just before poll is seen within half a second.
        int timeout = 500;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            timeout = static_cast<int>(std::min<long long>(left.count(), timeout));
        }
        // Slot 0 is standard input or -1, which poll ignores; slots 1 and 2 are the listeners and
        // held connections start at 3, which the loops below rely on.
        std::vector<pollfd> fds = {{watchInput ? 0 : -1, POLLIN, 0},
                                   {servers[0].listenFd, POLLIN, 0},
                                   {servers[1].listenFd, POLLIN, 0}};
        for (int h : held) fds.push_back({h, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // End of file or a read error on the pipe ends the service; data read is discarded.
        if (fds[0].revents) {
            char b[256];
            if (::read(0, b, sizeof b) <= 0) break;
        }
        for (std::size_t i = 3; i < fds.size(); ++i)
            if (fds[i].revents) {
                char b[256];
                // Data on a silent connection is dropped; only its close or an error frees it.
                if (::recv(fds[i].fd, b, sizeof b, 0) <= 0) {
                    ::close(fds[i].fd);
                    held.erase(std::find(held.begin(), held.end(), fds[i].fd));
                }
            }
        for (int k = 0; k < 2; ++k) {
            if (!fds[static_cast<std::size_t>(k) + 1].revents) continue;
            // One connection per ready listener per pass, served to completion: while a request is
            // read, the other listener and held connections wait.
            const int c = ::accept4(servers[k].listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            unsigned char request[40];
            // A request is exactly 40 bytes; the hex is empty when fewer arrived.
            const bool whole = ReadRequest(c, request, sizeof request);
            std::printf(
                "request kind=%s bytes=%s\n", servers[k].kind,
                Hex(std::string(reinterpret_cast<char*>(request), whole ? sizeof request : 0)).c_str());
            if (!velko::FlushStandardOutput()) {
                ::close(c);
                return velko::kExitFailed;
            }
            // Bus requests must start 0x39 0x30, kMagic's two low bytes in the low-first order of
            // the bus header. Short or invalid requests are closed unanswered and never reach
            // Responder.
            const bool valid =
                whole && (servers[k].subway ? GetBE(request + 12) == static_cast<std::uint32_t>(kMagic)
                                            : request[0] == 0x39 && request[1] == 0x30);
            if (!valid || fault == Fault::Close) {
                ::close(c);
                continue;
            }
            if (fault == Fault::Silence) {
                // Stays open, watched by poll, until the client closes it.
                held.push_back(c);
                continue;
            }
            std::string reply;
            if (fault == Fault::Random) {
                reply.resize(64);
                // Takes the low 8 bits of each generator output.
                for (char& ch : reply) ch = static_cast<char>(random() & 0xFF);
            } else {
                reply = Responder(servers[k], fault).Reply(request);
            }
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
            // The answer's line (printed as it was made) did not reach standard output.
            if (velko::StandardOutputFailed()) {
                for (int h : held) ::close(h);
                return velko::kExitFailed;
            }
        }
    }
    // The listening sockets are left for process exit to close.
    for (int h : held) ::close(h);
    return 0;
}
