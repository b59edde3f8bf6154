// Writes the code page 949 tables the platform's text conversion uses (Cp949Table.h), read out of
// the C library's CP949 codec at build time:
//
//   velko_cp949_table OUT.cpp
//
// Decoding: every lead byte 0x81-0xFE with every trail byte 0x41-0xFE, the UTF-16 unit the pair
// stands for, 0 for a pair the codec refuses, and U+FFFD for the one kind of pair the codec takes
// whole before refusing it (both bytes then become one replacement). Encoding: the same pairs
// sorted by their UTF-16 unit. The run fails (exit 1, nothing written) when the codec does not
// have the shape the conversion relies on: ASCII as itself, each pair one unit of the BMP, every
// character back to its own pair.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLeadFirst = 0x81, kLeadLast = 0xFE, kTrailFirst = 0x41, kTrailLast = 0xFE;
constexpr int kTrails = kTrailLast - kTrailFirst + 1;

int Fail(const char* what) {
    std::fprintf(stderr, "velko_cp949_table: %s\n", what);
    return 1;
}

// Converts in with a reset descriptor: the code, how many input bytes the codec took and what it
// wrote.
struct Result {
    bool ok;
    std::size_t taken;
    std::string out;
};
Result Convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    char buffer[16];
    char* op = buffer;
    std::size_t ol = sizeof buffer;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    return {r != static_cast<std::size_t>(-1), in.size() - il, std::string(buffer, sizeof buffer - ol)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: velko_cp949_table OUT.cpp");
    iconv_t decode = iconv_open("UTF-16LE", "CP949");
    iconv_t encode = iconv_open("CP949", "UTF-16LE");
    if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1))
        return Fail("the C library has no CP949 codec");

    for (int b = 0; b < 0x80; ++b) {
        const Result r = Convert(decode, std::string(1, static_cast<char>(b)));
        if (!r.ok || r.out != std::string{static_cast<char>(b), '\0'})
            return Fail("ASCII is not kept as it is");
    }
    std::vector<std::uint16_t> table(static_cast<std::size_t>(kLeadLast - kLeadFirst + 1) * kTrails, 0);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs; // unit, bytes
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string in{static_cast<char>(lead), static_cast<char>(trail)};
            const Result r = Convert(decode, in);
            const bool inTable =
                lead >= kLeadFirst && lead <= kLeadLast && trail >= kTrailFirst && trail <= kTrailLast;
            std::uint16_t unit = 0;
            if (r.ok) {
                if (r.taken != 2 || r.out.size() != 2) return Fail("a pair is not one UTF-16 unit");
                unit = static_cast<std::uint16_t>(static_cast<unsigned char>(r.out[0]) |
                                                  static_cast<unsigned char>(r.out[1]) << 8);
                if (unit < 0x80 || unit == 0xFFFD || (unit >= 0xD800 && unit < 0xE000))
                    return Fail("a pair stands for ASCII, a surrogate or the replacement character");
                pairs.emplace_back(unit, static_cast<std::uint16_t>(lead << 8 | trail));
            } else if (r.taken == 2 && r.out.empty()) {
                unit = 0xFFFD; // taken whole, then refused
            } else if (r.taken != 0 || !r.out.empty()) {
                return Fail("a refused pair is taken in part");
            }
            if (unit && !inTable) return Fail("a pair outside the lead and trail ranges");
            if (inTable)
                table[static_cast<std::size_t>(lead - kLeadFirst) * kTrails +
                      static_cast<std::size_t>(trail - kTrailFirst)] = unit;
        }
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (pairs[i].first == pairs[i - 1].first) return Fail("two pairs stand for one character");
    for (const auto& [unit, bytes] : pairs) {
        const std::string in{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        const Result r = Convert(encode, in);
        if (!r.ok || r.out != std::string{static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)})
            return Fail("a character does not go back to its own pair");
    }
    iconv_close(decode);
    iconv_close(encode);

    const std::string path = argv[1], aside = path + ".tmp";
    std::FILE* f = std::fopen(aside.c_str(), "w");
    if (!f) return Fail("cannot write the table");
    std::fprintf(f, "// Written by velko_cp949_table from the C library's CP949 codec; not to be edited.\n");
    std::fprintf(f, "#include \"platform/base/Cp949Table.h\"\n\nnamespace cp949 {\n\n");
    auto array = [&](const char* name, std::size_t count, auto value) {
        std::fprintf(f, "const std::uint16_t %s[%zu] = {", name, count);
        for (std::size_t i = 0; i < count; ++i)
            std::fprintf(f, "%s0x%04X,", i % 12 ? " " : "\n    ", static_cast<unsigned>(value(i)));
        std::fprintf(f, "\n};\n\n");
    };
    array("kDecode", table.size(), [&](std::size_t i) { return table[i]; });
    array("kEncodeUnits", pairs.size(), [&](std::size_t i) { return pairs[i].first; });
    array("kEncodeBytes", pairs.size(), [&](std::size_t i) { return pairs[i].second; });
    std::fprintf(f, "const std::size_t kEncodeCount = %zu;\n\n} // namespace cp949\n", pairs.size());
    const bool written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written || std::rename(aside.c_str(), path.c_str()) != 0) {
        std::remove(aside.c_str());
        return Fail("cannot write the table");
    }
    return 0;
}
