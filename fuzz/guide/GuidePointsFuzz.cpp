// Arbitrary bytes as the guide-point file: every cell must lie inside the file and its points
// inside the point table; a check around points of the grid then reads only loaded points. The
// file is a memory file.
#include "fuzz/guide/FuzzRoot.h"
#include "position/GuidePoint.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> empty = [] {
        GuideFuzzRoot("velko_guidepoint_fuzz");
        return mkdev::GuidePointFile({});
    }();
    // Inputs shorter than the cell table are laid over a valid empty file, size word included.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() < 50 + 3168 * 4 + 32) {
        std::vector<std::uint8_t> base = empty;
        std::copy_n(bytes.begin(), std::min(bytes.size(), base.size() - 50), base.begin() + 50);
        bytes = std::move(base);
    }
    PutInput(u"\\MapData\\POINT\\newGuidePoint.MDC", bytes.data(), bytes.size());
    CGuidePoint points;
    if (!points.Load(u"\\MapData")) return 0;
    std::size_t total = 0;
    for (const CGuidePoint::Cell& c : points.Cells()) {
        if (c.count &&
            (c.offset < 50 + 3168 * 4 || c.offset + static_cast<std::uint64_t>(c.count) * 32 > bytes.size()))
            std::abort();
        total += c.count;
    }
    if (total != points.Points().size()) std::abort();
    MatchResult car;
    car.status = 2;
    car.heading = 90;
    car.speedKmh = 60;
    for (const CGuidePoint::Point& p : points.Points()) {
        car.x = p.x - 100;
        car.y = p.y;
        points.Check(car, nullptr, nullptr);
        break;
    }
    return 0;
}
