#include "tools/mkdevice/LandCover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mkdev {

namespace {

// A patch spans at most this many squares, so its record stays within a layer cell's reach.
constexpr int kLongestRun = 8;

double Hash(std::uint32_t seed, int i, int j) {
    std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(i) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(j) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise in 0..1 with features about `size` km across.
double Noise(std::uint32_t seed, double x, double y, double size) {
    const double u = x / size, v = y / size;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    const double fu = u - i, fv = v - j;
    const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const double a = Hash(seed, i, j), b = Hash(seed, i + 1, j), c = Hash(seed, i, j + 1),
                 d = Hash(seed, i + 1, j + 1);
    return (a * (1 - su) + b * su) * (1 - sv) + (c * (1 - su) + d * su) * sv;
}

struct Ridge {
    double cx, cy, rx, ry;
    bool In(double x, double y) const {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy < 1.0;
    }
};

// Wooded hills of the countryside, away from the towns.
const Ridge kRidges[] = {
    {10.0, 24.8, 3.2, 1.5},
    {27.6, 13.0, 1.5, 3.6},
    {2.6, 9.0, 1.8, 2.8},
    {16.0, 2.0, 3.4, 1.3},
};

// Distance in km from the river's middle line (see SampleCity).
double RiverDistance(double x, double y) {
    return std::abs(y - (14.72 + 0.3 * std::sin((x - 4.0) / 2.3)));
}

// Close up, the land is parcels: along each row of squares the squares of one kind of land are
// cut into parcels of one or two squares, and every other parcel is of its second kind: dry fields
// among the paddies and paddies among the fields, stands of hill wood among the woods and of woods
// among the wooded hills, and gardens among a village's houses (the towns' blocks stand on built-up
// land of one piece). The land's own kind keeps parcels of up to two squares, the second kind one,
// and the rows begin their parcels each at its own place: whichever way a view of three squares
// across turns, it shows both.
void Parcels(std::vector<Cover>& cover, const std::vector<KmPt>& blockCentres, int columns, int rows,
             double square) {
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(j * columns + i); };
    std::vector<bool> town(cover.size(), false);
    for (const KmPt& b : blockCentres) {
        const int i = static_cast<int>(std::floor(b.x / square)),
                  j = static_cast<int>(std::floor(b.y / square));
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di)
                if (i + di >= 0 && i + di < columns && j + dj >= 0 && j + dj < rows)
                    town[at(i + di, j + dj)] = true;
    }
    // A kind's second kind: the other field, the other wood, and gardens (Field) among houses.
    const auto second = [](Cover c) {
        switch (c) {
        case Cover::Field:
            return Cover::Paddy;
        case Cover::Forest:
            return Cover::Hill;
        case Cover::Hill:
            return Cover::Forest;
        default:
            return Cover::Field;
        }
    };
    // Fields, woods, houses.
    const auto family = [](Cover c) {
        return c == Cover::Field || c == Cover::Paddy ? 0 : c == Cover::Forest || c == Cover::Hill ? 1 : 2;
    };
    const std::vector<Cover> base = cover;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns;) {
            const Cover own = base[at(i, j)];
            if (town[at(i, j)] && family(own) == 2) {
                ++i;
                continue;
            }
            // The run of squares of the family, then its parcels.
            int k = i + 1;
            while (k < columns && family(base[at(k, j)]) == family(own) &&
                   !(town[at(k, j)] && family(own) == 2))
                ++k;
            bool secondTurn = Hash(41, i, j) < 0.5;
            for (int n = i; n < k;) {
                const int length = secondTurn ? 1 : (Hash(43, n, j) < 0.5 ? 1 : 2);
                for (int m = n; m < std::min(k, n + length); ++m)
                    cover[at(m, j)] = secondTurn ? second(base[at(m, j)]) : base[at(m, j)];
                n += length;
                secondTurn = !secondTurn;
            }
            i = k;
        }
}

} // namespace

std::vector<CoverPatch> PlanLandCover(const std::vector<KmPt>& townStreets,
                                      const std::vector<KmPt>& blockCentres, bool fine) {
    const double kSquare = fine ? 0.125 : 0.5; // km
    const int kColumns = static_cast<int>(kRegionEastKm / kSquare);
    const int kRows = static_cast<int>(kRegionNorthKm / kSquare);
    std::vector<int> streets(static_cast<std::size_t>(kColumns * kRows), 0);
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(j * kColumns + i); };
    for (const KmPt& p : townStreets) {
        const int i = static_cast<int>(std::floor(p.x / kSquare)),
                  j = static_cast<int>(std::floor(p.y / kSquare));
        if (i >= 0 && i < kColumns && j >= 0 && j < kRows) ++streets[at(i, j)];
    }
    std::vector<Cover> cover(streets.size());
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const double x = (i + 0.5) * kSquare, y = (j + 0.5) * kSquare;
            Cover c = Cover::Field;
            if (streets[at(i, j)] >= (fine ? 1 : 2)) {
                c = Cover::BuiltUp;
            } else if (std::any_of(std::begin(kRidges), std::end(kRidges),
                                   [&](const Ridge& r) { return r.In(x, y); }) &&
                       Noise(11, x, y, 1.5) > 0.25) {
                c = Cover::Hill;
            } else if (Noise(7, x, y, 2.5) > 0.62) {
                c = Cover::Forest;
            } else if (RiverDistance(x, y) < 1.3 || Noise(9, x, y, 2.0) > 0.6) {
                c = Cover::Paddy;
            }
            cover[at(i, j)] = c;
        }
    // A square mostly surrounded by built-up land is built up too (a town's park or yard).
    std::vector<Cover> filled = cover;
    for (int j = 1; j + 1 < kRows; ++j)
        for (int i = 1; i + 1 < kColumns; ++i) {
            int around = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    if ((di || dj) && cover[at(i + di, j + dj)] == Cover::BuiltUp) ++around;
            if (around >= 5) filled[at(i, j)] = Cover::BuiltUp;
        }
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
            if (filled[at(i, j)] == Cover::BuiltUp &&
                Noise(13, (i + 0.5) * kSquare, (j + 0.5) * kSquare, 0.8) > 0.5)
                filled[at(i, j)] = Cover::Centre;
    if (fine) Parcels(filled, blockCentres, kColumns, kRows, kSquare);
    // Corners shifted up to 0.3 of a square (the region's edges stay straight).
    const auto corner = [&](int i, int j) {
        const double dx = (i == 0 || i == kColumns) ? 0 : (Hash(21, i, j) - 0.5) * 0.6 * kSquare;
        const double dy = (j == 0 || j == kRows) ? 0 : (Hash(23, i, j) - 0.5) * 0.6 * kSquare;
        return KmPt{i * kSquare + dx, j * kSquare + dy};
    };
    std::vector<CoverPatch> out;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns;) {
            const Cover c = filled[at(i, j)];
            int k = i + 1;
            while (k < kColumns && k - i < kLongestRun && filled[at(k, j)] == c) ++k;
            CoverPatch patch;
            patch.cover = c;
            for (int n = i; n <= k; ++n) patch.ring.push_back(corner(n, j));
            for (int n = k; n >= i; --n) patch.ring.push_back(corner(n, j + 1));
            out.push_back(std::move(patch));
            i = k;
        }
    return out;
}

} // namespace mkdev
