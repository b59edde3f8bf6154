// velko-darcsynth: the byte stream of a broadcast receiver unit for a device root, written to a
// file or played live on a new pseudo-terminal.
//
//   velko-darcsynth --root DIR [--seconds N] [--bytes-per-second N] [--seed N]
//                   [--station CODE:RATE:NETID]... [--corrupt PERMILLE] [--merge UNITLOG]
//                   [--traffic INDEX=KMH]... --out FILE
//   velko-darcsynth --root DIR --serve [--seconds N] [...]
//
// Each second of the stream starts with the unit's receive-rate report; then come traffic
// packets for the links of the root's broadcast link table (congestion at the junctions named
// 가람IC, free expressways at night), the version report, and channel information
// (service 16) every few sentences, filled up with filler bytes to the byte rate. Traffic takes
// at most two thirds of a second, each link at most once: a longer table is sent in a cycle over
// several seconds. Payload bytes
// 02, 03 and 1B are escaped. A station is CODE:RATE:NETID (frequency code, receive-rate
// percentage, network id, or "-" for a station that sends no channel information and no data).
// --serve prints device=PATH and plays the unit: a tuning command (02 35 code check 03) switches
// to the station of that code. --merge puts the stream between the frames of a receiver-unit
// log in place of its filler. --traffic sends the link at that index of the broadcast link table
// at the given speed every time, in place of the speed the stream would give it (the way
// velko-route and velko-mapshot take link speeds). At the end each link's last sent speed is printed as
// "sent idx= id= speed=". With --content the stream also carries news, short texts, stock
// quotations and weather for the root's tables, once each, and their counts are printed.
#include "platform/files/OutputFile.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "platform/serial/PseudoTerminal.h"
#include "position/ZarnReceiver.h"
#include "route/MRFormat.h"
#include "route/MRReader.h"
#include "tools/darcsynth/ContentPackets.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/StandardOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Station {
    int code = 36;
    int rate = 80;
    int networkId = 0x80; // -1: no channel information and no data
};

// --station CODE:RATE:NETID: a frequency code 1-255, a receive rate 0-100 %, and a network id 0-255
// (decimal or 0x hexadecimal) or "-" for a station that sends nothing.
velko::Form<Station> StationForm() {
    return {
        "CODE:RATE:NETID",
        "a frequency code from 1 to 255, a receive rate in percent from 0 to 100, and a network id from 0 "
        "to 255 (or 0xHH) or - for a station that sends no channel information and no data",
        [](std::string_view text, Station& station) {
            const std::size_t first = text.find(':');
            const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
            if (second == std::string_view::npos) return false;
            std::vector<long long> numbers;
            if (!velko::ReadWholes(text.substr(0, second), ':', {{1, 255}, {0, 100}}, numbers)) return false;
            const std::string_view net = text.substr(second + 1);
            long long id = -1;
            if (net != "-") {
                unsigned long long hex = 0;
                const bool isHex = net.size() > 2 && net[0] == '0' && (net[1] | 0x20) == 'x';
                if (isHex) {
                    const std::string digits(net.substr(2));
                    char* end = nullptr;
                    hex = std::strtoull(digits.c_str(), &end, 16);
                    if (digits.empty() || digits[0] == '-' || *end || hex > 255) return false;
                    id = static_cast<long long>(hex);
                } else if (!velko::ReadWhole(net, 0, 255, id)) {
                    return false;
                }
            }
            station =
                Station{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(id)};
            return true;
        }};
}

// A sentence from the unit: STX, type, the escaped payload and check byte, ETX.
std::string Sentence(std::uint8_t type, const std::vector<std::uint8_t>& payload, bool corrupt) {
    unsigned sum = type;
    for (std::uint8_t b : payload) sum += b;
    std::vector<std::uint8_t> all = payload;
    all.push_back(static_cast<std::uint8_t>(0u - sum));
    if (corrupt) all[0] = static_cast<std::uint8_t>(all[0] ^ 0x40); // the check no longer holds
    std::string s{'\x02', static_cast<char>(type)};
    for (std::uint8_t b : all) {
        if (b == 0x02 || b == 0x03 || b == 0x1B) {
            s.push_back('\x1B');
            s.push_back(static_cast<char>(~b & 0xFF));
        } else {
            s.push_back(static_cast<char>(b));
        }
    }
    s.push_back('\x03');
    return s;
}

class Unit {
public:
    Unit(std::vector<std::uint32_t> ids, std::vector<int> jammed, std::map<int, int> fixed,
         std::uint32_t seed, int bytesPerSecond, int corrupt)
        : m_ids(std::move(ids)), m_jammed(std::move(jammed)), m_fixed(std::move(fixed)), m_random(seed),
          m_bytesPerSecond(bytesPerSecond), m_corrupt(corrupt) {}

    // One second of the stream on the given station.
    std::string Second(const Station& st) {
        std::string out =
            Sentence(0x40, {static_cast<std::uint8_t>(st.rate), static_cast<std::uint8_t>(st.code)}, false);
        if (m_second % 5 == 0) out += Sentence(0x41, {'K', 1, 2, 3, 'B', 1, 0}, false);
        if (st.networkId >= 0) {
            // Channel information: kind 5, network id, text length and text.
            const std::string channel = Sentence(
                0x30, {0x10, 0x50, static_cast<std::uint8_t>(st.networkId), 0, 0, 4, 'V', 'E', 'L', 'K'},
                false);
            // Traffic takes at most two thirds of the second: a table too long for that goes on
            // in the next second where this one stopped, and the rest of the second stays free
            // for the content services.
            const int trafficRoom = m_bytesPerSecond * 2 / 3;
            int sentences = 0;
            while (!m_ids.empty() && m_sentThisSecond < static_cast<long>(m_ids.size())) {
                const bool traffic = sentences % 4 != 0;
                // A packet that does not fit is not sent: its links (and their draws) are kept
                // for the next second's first packet.
                const int cursor = m_cursor;
                const std::mt19937 random = m_random;
                std::string next = traffic ? TrafficSentence() : channel;
                if (static_cast<int>(out.size() + next.size()) > trafficRoom) {
                    m_pending.clear();
                    m_cursor = cursor;
                    m_random = random;
                    break;
                }
                if (traffic) m_sentThisSecond += 4;
                Commit();
                out += next;
                ++sentences;
            }
            m_sentThisSecond = 0;
            // Content sentences in the room the traffic left.
            while (m_contentAt < m_content.size()) {
                std::string next = Sentence(0x30, m_content[m_contentAt], false);
                if (static_cast<int>(out.size() + next.size()) > m_bytesPerSecond) break;
                out += next;
                ++m_contentAt;
            }
            // The rest of the second: idle bytes, with channel information every 100 bytes or so.
            while (static_cast<int>(out.size() + channel.size() + 80) <= m_bytesPerSecond) {
                out += channel;
                out.append(80, '\xFF');
            }
        }
        if (static_cast<int>(out.size()) < m_bytesPerSecond)
            out.append(static_cast<std::size_t>(m_bytesPerSecond) - out.size(), '\xFF');
        ++m_second;
        return out;
    }

    void SetContent(std::vector<std::vector<std::uint8_t>> packets) { m_content = std::move(packets); }
    bool ContentSent() const { return m_contentAt == m_content.size(); }
    std::size_t ContentPacketsSent() const { return m_contentAt; }
    std::size_t ContentPackets() const { return m_content.size(); }

    void PrintSent() const {
        for (const auto& [index, speed] : m_sent)
            std::printf("sent idx=%d id=%lu speed=%d\n", index, static_cast<unsigned long>(m_ids[index]),
                        speed);
    }

private:
    int SpeedOf(int index) {
        const std::uint32_t id = m_ids[static_cast<std::size_t>(index)];
        std::uniform_int_distribution<int> wobble(0, 9);
        // The draw is taken all the same, so that the other links get the speeds they would get.
        const int drawn = wobble(m_random);
        if (const auto given = m_fixed.find(index); given != m_fixed.end()) return given->second;
        for (int j : m_jammed)
            if (j == index) return 5 + drawn;    // congestion near the interchange
        if (id & 0x80000000u) return 95 + drawn; // free expressway at night
        return 35 + 3 * drawn;
    }

    // Four links, the table's cycle continuing where the last packet stopped.
    std::string TrafficSentence() {
        std::vector<std::uint8_t> p = {0x17, 0x00};
        m_pending.clear();
        for (int k = 0; k < 4; ++k) {
            int index = m_cursor;
            m_cursor = (m_cursor + 1) % static_cast<int>(m_ids.size());
            std::uint32_t id = m_ids[static_cast<std::size_t>(index)];
            int speed = SpeedOf(index);
            for (int b = 3; b >= 0; --b) p.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
            p.push_back(static_cast<std::uint8_t>(speed));
            m_pending.push_back({index, speed});
        }
        std::uniform_int_distribution<int> permille(0, 999);
        m_pendingCorrupt = m_corrupt > 0 && permille(m_random) < m_corrupt;
        if (m_pendingCorrupt) m_pending.clear();
        return Sentence(0x30, p, m_pendingCorrupt);
    }
    void Commit() {
        for (auto [index, speed] : m_pending) m_sent[index] = speed;
        m_pending.clear();
    }

    std::vector<std::uint32_t> m_ids;
    std::vector<int> m_jammed;
    std::map<int, int> m_fixed; // index -> the speed given on the command line
    std::mt19937 m_random;
    int m_bytesPerSecond;
    int m_corrupt;
    int m_cursor = 0;
    long m_second = 0;
    long m_sentThisSecond = 0; // link entries sent in this second: each link once a second
    std::vector<std::pair<int, int>> m_pending;
    bool m_pendingCorrupt = false;
    std::map<int, int> m_sent;
    std::vector<std::vector<std::uint8_t>> m_content;
    std::size_t m_contentAt = 0;
};

std::uint32_t Le32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

bool FrameStartsAt(const std::string& log, std::size_t i) {
    return i + 1 < log.size() && static_cast<unsigned char>(log[i]) == zarn::kStx &&
           (static_cast<unsigned char>(log[i + 1]) == zarn::kPositionFrame ||
            static_cast<unsigned char>(log[i + 1]) == zarn::kSatelliteFrame);
}

// The end (past the last byte) of the frame that starts at i, as the unit's reader cuts it: up to
// its ETX, or up to the STX of the next frame, within the frame window. intact says whether the
// frame ended there and its check byte holds.
std::size_t FrameEnd(const std::string& log, std::size_t i, bool& intact) {
    intact = false;
    unsigned sum = static_cast<unsigned char>(log[i + 1]);
    const std::size_t window = std::min(log.size(), i + static_cast<std::size_t>(zarn::kFrameWindow));
    for (std::size_t at = i + 2; at < window; ++at) {
        const auto b = static_cast<unsigned char>(log[at]);
        if (b == zarn::kEtx || b == zarn::kStx) {
            intact = (sum & 0xFF) == 0 && at > i + 2;
            return b == zarn::kEtx ? at + 1 : at;
        }
        if (b == zarn::kEsc) {
            if (++at >= window) break;
            sum += static_cast<unsigned char>(~static_cast<unsigned char>(log[at]));
        } else {
            sum += b;
        }
    }
    return window;
}

// Splits a receiver-unit log into its frames and the filler runs between them; the filler runs
// are replaced by the stream's seconds (and filler up to the unit's frame window). A file is
// taken as a unit log only when it holds frames and most of them are intact: anything else
// (another kind of file, random bytes) is refused, so its bytes are never taken for frames and
// runs of filler.
bool Merge(const std::string& log, Unit& unit, const Station& st, std::string& out, std::string& error) {
    std::size_t intact = 0, broken = 0;
    for (std::size_t i = 0; i < log.size();) {
        if (!FrameStartsAt(log, i)) {
            ++i;
            continue;
        }
        bool ok = false;
        i = FrameEnd(log, i, ok);
        ++(ok ? intact : broken);
    }
    if (intact == 0 || broken >= intact) {
        error = "not a receiver-unit log (" + std::to_string(intact) + " intact frames, " +
                std::to_string(broken) + " broken)";
        return false;
    }
    out.clear();
    std::size_t i = 0;
    while (i < log.size()) {
        if (FrameStartsAt(log, i)) {
            bool ok = false;
            const std::size_t end = FrameEnd(log, i, ok);
            out.append(log, i, end - i);
            i = end;
            continue;
        }
        // Everything up to the next frame is filler, stray STX bytes included.
        std::size_t run = i + 1;
        while (run < log.size() && !FrameStartsAt(log, run)) ++run;
        std::string second = unit.Second(st);
        out += second;
        if (second.size() < static_cast<std::size_t>(zarn::kFrameWindow))
            out.append(static_cast<std::size_t>(zarn::kFrameWindow) - second.size(), '\xFF');
        i = run;
    }
    return true;
}

// Broadcast indices (link bytes 24 and 26) of the links with an end at a junction whose name
// begins with name.
std::vector<int> LinksAt(const std::u16string& folder, const std::u16string& name, int tableSize) {
    std::vector<int> found;
    const std::string wanted = Utf16ToCp949(name);
    MRReader reader;
    if (reader.Open(3, folder.c_str()) != 1) return found;
    for (int map = 0; map < reader.MapCount(); ++map) {
        const MRMapRecord* r = reader.MapRecord(map);
        if (!r) continue;
        for (int link = 0; link < r->linkCount; ++link) {
            std::uint8_t rec[mrformat::kLinkSize];
            if (reader.ReadLink(rec, map, link) != 1) continue;
            bool at = false;
            for (int node : {mrformat::LinkStartNode(rec), mrformat::LinkEndNode(rec)}) {
                std::uint8_t n[mrformat::kNodeSize];
                if (reader.ReadNode(n, map, node) != 1) continue;
                const std::uint32_t ref = mrformat::U32(n + 4);
                if (mrformat::IsPassThrough(ref) || mrformat::LinkCountOf(ref) <= 1) continue;
                MRCrossNode junction;
                if (!reader.ReadCrossNode(junction, map, ref)) continue;
                char text[64] = {};
                const int length = static_cast<int>(junction.head >> 24);
                if (length <= 0 || length >= static_cast<int>(sizeof text) ||
                    reader.ReadCrossName(text, sizeof text - 1, map, junction.head) != 1)
                    continue;
                at |= std::string(text, static_cast<std::size_t>(length)).rfind(wanted, 0) == 0;
            }
            if (!at) continue;
            for (int offset : {24, 26}) {
                const int index = mrformat::U16(rec + offset);
                if (index < tableSize && std::find(found.begin(), found.end(), index) == found.end())
                    found.push_back(index);
            }
        }
    }
    return found;
}

// Milliseconds from now until `when`, at least 1 (one short wait on the line, even when due).
int MsUntil(std::chrono::steady_clock::time_point when) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return left.count() > 1 ? static_cast<int>(left.count()) : 1;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-darcsynth",
        "--root DIR [--seconds N] [--bytes-per-second N] [--seed N]\n"
        "  [--station CODE:RATE:NETID]... [--corrupt PERMILLE] [--merge UNITLOG] [--content]\n"
        "  [--traffic INDEX=KMH]...\n"
        "  (--out FILE | --serve)",
        "Writes the byte stream of a broadcast receiver unit for a device root to a file, or "
        "plays it live on a new pseudo-terminal.");
    std::string root, out, merge;
    int seconds = 10, bytesPerSecond = 1200, corrupt = 0;
    std::uint32_t seed = 1;
    bool serve = false, content = false;
    std::vector<Station> stations;
    std::vector<velko::NumberPair> traffic;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused, "its broadcast link table is sent");
    cli.Option("--seconds", seconds, velko::Whole("N", 1, 86400, "seconds"),
               "the stream's length (--content takes 17 seconds at the default byte rate, more at a lower "
               "one: too "
               "short a stream is refused, naming the seconds it takes)")
        .Default("10");
    cli.Option("--bytes-per-second", bytesPerSecond, velko::Whole("N", 200, 100000), "the stream's byte rate")
        .Default("1200");
    cli.Option("--seed", seed, velko::Whole<std::uint32_t>("N", 0, 4294967295u), "the random seed")
        .Default("1");
    cli.Repeated("--station", stations, StationForm(),
                 "a station (the first plays from the start; --serve tunes to the others on command)")
        .Default("36:80:0x80");
    cli.Option("--corrupt", corrupt, velko::Whole("PERMILLE", 0, 1000), "the share of sentences sent damaged")
        .Default("0");
    cli.Option("--merge", merge, velko::Text("UNITLOG"),
               "puts the stream between the frames of this receiver-unit log in place of its filler");
    cli.Flag("--content", content, "also news, short texts, stock quotations and weather, once each");
    cli.Repeated("--traffic", traffic, velko::LinkSpeed(),
                 "sends the link at this index of the broadcast link table at this speed every time");
    cli.Option("--out", out, velko::Text("FILE"), "the stream file written");
    cli.Flag("--serve", serve, "plays the unit live on a new pseudo-terminal (prints device=PATH)");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (serve == !out.empty()) return cli.Refuse("give --out FILE or --serve (one of them)");
    if (serve && !merge.empty())
        return cli.Refuse("--merge UNITLOG writes a file: it does not go with --serve");
    std::map<int, int> fixed;
    for (const velko::NumberPair& t : traffic) fixed[static_cast<int>(t.x)] = static_cast<int>(t.y);
    if (std::string error; !serve && !CheckOutputPath(out, error)) {
        std::fprintf(stderr, "velko-darcsynth: --out %s\n", error.c_str());
        return 2;
    }
    if (stations.empty()) stations.push_back(Station{});

    DeviceRoot::SetRoot(root);
    std::u16string folder;
    std::string error, table;
    if (const int code = velko::FindDeviceData("velko-darcsynth", cli.Given("--root"), folder); code >= 0)
        return code;
    if (!InputFile::ReadAll(DeviceRoot::Resolve(folder + u"\\MRDATA\\DARCLINK.bin"), 64u << 20, table,
                            error)) {
        std::fprintf(stderr, "velko-darcsynth: no broadcast link table: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::uint32_t> ids;
    for (std::size_t at = 0; at + 4 <= table.size(); at += 4) ids.push_back(Le32(table, at));
    // The jam: every broadcast link that touches a junction named 가람IC in the road network.
    std::vector<int> jammed = LinksAt(folder, u"가람IC", static_cast<int>(ids.size()));
    for (const auto& given : fixed)
        if (given.first >= static_cast<int>(ids.size())) {
            std::fprintf(stderr, "velko-darcsynth: no broadcast link at index %d (the table has %zu)\n",
                         given.first, ids.size());
            return 2;
        }
    Unit unit(ids, jammed, fixed, seed, bytesPerSecond, corrupt);
    darcsynth::ContentCounts counts;
    if (content) {
        std::vector<std::vector<std::uint8_t>> packets;
        if (!darcsynth::MakeContentPackets(folder, packets, counts, error)) {
            std::fprintf(stderr, "velko-darcsynth: content tables: %s\n", error.c_str());
            return velko::kExitFailed;
        }
        unit.SetContent(std::move(packets));
    }
    const std::string closing(zarn::kFrameWindow, '\xFF');

    if (!serve) {
        std::string stream;
        if (!merge.empty()) {
            std::string log;
            if (!InputFile::ReadAll(merge, 1ull << 30, log, error)) {
                std::fprintf(stderr, "velko-darcsynth: %s\n", error.c_str());
                return 2;
            }
            if (!Merge(log, unit, stations.front(), stream, error)) {
                std::fprintf(stderr, "velko-darcsynth: %s: %s\n", merge.c_str(), error.c_str());
                return velko::kExitFailed;
            }
        } else {
            for (int s = 0; s < seconds; ++s) stream += unit.Second(stations.front());
        }
        stream += closing;
        // A stream that cannot carry what was asked is no result: nothing is written. Its length and
        // byte rate are the command line's, so it is refused as a wrong value is (exit 2).
        if (content && !unit.ContentSent()) {
            const std::string fit = std::to_string(unit.ContentPacketsSent()) + " of " +
                                    std::to_string(unit.ContentPackets()) + " packets fit";
            std::string give = "give more --bytes-per-second";
            if (merge.empty()) {
                // The seconds it takes: the same unit run on until the content is through.
                int needed = seconds;
                while (!unit.ContentSent() && needed < 86400) {
                    unit.Second(stations.front());
                    ++needed;
                }
                if (unit.ContentSent())
                    give = "give --seconds " + std::to_string(needed) + " or more (now " +
                           std::to_string(seconds) + "), or more --bytes-per-second";
            }
            return cli.Refuse("the stream is too short for the content (" + fit + "); " + out +
                              " not written: " + give);
        }
        if (!WriteOutputFile(out, stream.data(), stream.size(), error)) {
            std::fprintf(stderr, "velko-darcsynth: %s\n", error.c_str());
            return 1;
        }
        unit.PrintSent();
        if (content) darcsynth::PrintContentCounts(counts);
        return 0;
    }

    PseudoTerminal pty;
    if (!pty.IsOpen()) {
        std::fprintf(stderr, "velko-darcsynth: no pseudo-terminal\n");
        return 1;
    }
    std::printf("device=%s\n", pty.DevicePath().c_str());
    // The path is what the caller waits for, and each command is a line it reads: a standard output
    // that fails ends the play, said as it ends.
    if (!velko::FlushStandardOutput()) return velko::kExitFailed;
    std::size_t current = 0;
    std::string commands;
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < seconds; ++s) {
        std::string second = unit.Second(stations[current]);
        // Ten slices a second, listening for tuning commands in between.
        for (int slice = 0; slice < 10; ++slice) {
            std::size_t from = second.size() * static_cast<std::size_t>(slice) / 10;
            std::size_t to = second.size() * static_cast<std::size_t>(slice + 1) / 10;
            auto due = start + std::chrono::milliseconds(100 * (s * 10 + slice + 1));
            // The unit sends in real time whether or not anyone reads: what a full line cannot take
            // by the end of the slice is lost, as on the air, and the play keeps its length.
            pty.Write(second.data() + from, to - from, MsUntil(due));
            char buf[64];
            while (std::chrono::steady_clock::now() < due)
                commands.append(buf, pty.Read(buf, sizeof buf, MsUntil(due)));
            // A tuning command: 02 35 code check 03.
            for (std::size_t at; (at = commands.find('\x02')) != std::string::npos;) {
                if (commands.size() - at < 5) {
                    commands.erase(0, at);
                    break;
                }
                const auto* c = reinterpret_cast<const unsigned char*>(commands.data() + at);
                if (c[1] == 0x35 && c[4] == 0x03 && static_cast<unsigned char>(c[1] + c[2] + c[3]) == 0) {
                    std::printf("command code=%d\n", c[2]);
                    if (!velko::FlushStandardOutput()) return velko::kExitFailed;
                    bool found = false;
                    for (std::size_t k = 0; k < stations.size(); ++k)
                        if (stations[k].code == c[2]) {
                            current = k;
                            found = true;
                        }
                    if (!found) {
                        stations.push_back(Station{c[2], 0, -1}); // nothing on that frequency
                        current = stations.size() - 1;
                    }
                    commands.erase(0, at + 5);
                } else {
                    commands.erase(0, at + 1);
                }
            }
        }
    }
    pty.Write(closing.data(), closing.size(), 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("station code=%d\n", stations[current].code);
    unit.PrintSent();
    return 0;
}
