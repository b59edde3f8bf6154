// The sample device's search databases against its road network and map: every place, parcel,
// area and theme place, decoded as the program decodes it, lies on its sheet and attaches to a
// road in the first search pass; every detail, record and admin-name number resolves.
#include "base/Coords.h"
#include "mapview/CodeRecord.h"
#include "platform/base/Text.h"
#include "platform/files/tests/TempRoot.h"
#include "route/MapDataHeader.h"
#include "route/PointManage.h"
#include "route/RoutePlan.h"
#include "search/CateIndex.h"
#include "search/NameDBFile.h"
#include "search/NeighManage.h"
#include "search/PoiFile.h"
#include "search/SearchFormat.h"
#include "search/SrchAddr.h"
#include "search/ThemeDB.h"
#include "search/tests/NameOracle.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/PlaceTable.h"
#include "tools/mkdevice/testing/SampleDeviceCopy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const char16_t* kData = u"\\Storage Card\\MapData";
const char16_t* kNames = u"\\Storage Card\\MapData\\SearchDB\\nVelko.db";
const char16_t* kAdmin = u"\\Storage Card\\MapData\\SearchDB\\AdminName.db";
const char16_t* kAddr = u"\\Storage Card\\MapData\\SearchDB\\aVelko.db";
const char16_t* kPoi = u"\\Storage Card\\MapData\\SearchDB\\POI.db";

struct SampleDevice {
    TempRoot root;
    SampleDevice() {
        mkdev::MakeSampleDevice(root.Path());
        DeviceRoot::SetRoot(root.Path());
    }
};

// The map point the program forms from a stored position: the sheet's corner B, its x times 1.2
// in single precision, plus the offsets.
bool MapPoint(const std::uint16_t pos[3], std::int32_t& x, std::int32_t& y) {
    char code[16];
    std::snprintf(code, sizeof code, "00%d", pos[0]);
    POINT a{0, 0}, b{0, 0};
    if (!SheetCodeToRect(code, a, b)) return false;
    x = static_cast<std::int32_t>(static_cast<float>(b.x) * 1.2f) + pos[1];
    y = b.y + pos[2];
    return true;
}

// Kilometres east and north of the sample region's south-west corner (network 45720000,
// 13470000; 0.27654 m and 0.30879 m a network unit) of a map point.
struct Km {
    double x = 0, y = 0;
};
Km KmOfMap(std::int32_t mx, std::int32_t my) {
    std::int32_t nx = 0, ny = 0;
    MapToNetCoord(mx, my, nx, ny);
    return {(nx - 45720000) * 0.27654 / 1000.0, (ny - 13470000) * 0.30879 / 1000.0};
}
Km KmOfPos(const std::uint16_t pos[3]) {
    std::int32_t x = 0, y = 0;
    if (!MapPoint(pos, x, y)) return {-1000, -1000};
    return KmOfMap(x, y);
}

// The level-1 areas (cities' districts and counties) of the place table, with their provinces.
struct District {
    int area = -1;
    std::string name, province; // UTF-8
    const mkdev::Area* shape = nullptr;
    // Inside one of its boxes, widened by `margin` km (a stored position is rounded to the grid).
    bool Holds(Km p, double margin = 0.0) const {
        for (const mkdev::KmBox& b : shape->boxes)
            if (p.x >= b.x0 - margin && p.x < b.x1 + margin && p.y >= b.y0 - margin && p.y < b.y1 + margin)
                return true;
        return false;
    }
};
std::vector<District> Districts() {
    const mkdev::PlaceTable& t = mkdev::SamplePlaces();
    std::vector<District> out;
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        const mkdev::Area& a = t.areas[i];
        if (a.level != 1) continue;
        out.push_back({static_cast<int>(i), Utf16ToUtf8(a.name),
                       Utf16ToUtf8(t.areas[static_cast<std::size_t>(a.parent)].name), &a});
    }
    return out;
}

// The district of a place of the table, by name (UTF-8); empty when there is no such place.
std::string DistrictOf(const std::string& place) {
    const mkdev::PlaceTable& t = mkdev::SamplePlaces();
    for (const mkdev::Place& p : t.places)
        if (Utf16ToUtf8(p.name) == place && p.district >= 0)
            return Utf16ToUtf8(t.areas[static_cast<std::size_t>(p.district)].name);
    return {};
}

// A code page 949 text cut to a stored field of `bytes` without splitting a character.
std::string Field(const std::string& cp949, std::size_t bytes) {
    std::size_t at = 0;
    while (at < cp949.size()) {
        const std::size_t step = static_cast<unsigned char>(cp949[at]) >= 0x81 ? 2 : 1;
        if (at + step > bytes) break;
        at += step;
    }
    return cp949.substr(0, at);
}

bool EndsWithWord(const std::string& text, const std::string& word) {
    return text.size() > word.size() &&
           text.compare(text.size() - word.size() - 1, std::string::npos, " " + word) == 0;
}

class SampleSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new SampleDevice; }
    static void TearDownTestSuite() {
        delete s_device;
        s_device = nullptr;
    }
    void SetUp() override { DeviceRoot::SetRoot(s_device->root.Path()); }

    // The sample's name database and administrative names as the oracle reads them.
    static nameoracle::Files SampleNames() {
        auto read = [](const char* file) {
            std::ifstream in(s_device->root.Host(std::string("Storage Card/MapData/SearchDB/") + file),
                             std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        return nameoracle::Read(read("nVelko.db"), read("AdminName.db"));
    }

    // The position lies on one of the sample's sheets and attaches to a road within 100 m, which
    // the first pass (links within 2,400 units) always finds.
    void ExpectAttaches(const std::uint16_t pos[3], const std::string& what) {
        static const std::set<int> sheets = {6732, 6733, 6734, 6736, 6737, 6738, 6742, 6743, 6744};
        EXPECT_TRUE(sheets.count(pos[0])) << what << " sheet " << pos[0];
        EXPECT_LT(pos[1], 12000) << what;
        EXPECT_LT(pos[2], 10000) << what;
        std::int32_t x = 0, y = 0;
        ASSERT_TRUE(MapPoint(pos, x, y)) << what;
        EXPECT_GE(x, 192000) << what;
        EXPECT_LT(x, 228000) << what;
        EXPECT_GE(y, 520000) << what;
        EXPECT_LT(y, 550000) << what;
        std::int32_t nx = 0, ny = 0;
        MapToNetCoord(x, y, nx, ny);
        ExpectAttachesNet(nx, ny, what);
    }
    void ExpectAttachesNet(std::int32_t nx, std::int32_t ny, const std::string& what) {
        LinkPos out;
        const NetXY p{nx, ny};
        ASSERT_GE(engine.Points().AttachPoint(PointManage::kStart, p, out), 1) << what;
        EXPECT_LE(engine.Points().LinkDistance(out.mapId, out.linkId, p), 100u) << what;
    }

    CRoutePlan engine;
    static SampleDevice* s_device;
};

SampleDevice* SampleSearch::s_device = nullptr;

} // namespace

TEST(SheetPosition, TheProgramsMapPoint) {
    // Sheet 6733 is column 16, row 53 of the 7'30" x 5' sheets from 125 E, 33 05' N: corner B
    // (160000, 530000), x times 1.2 = 192000, plus the offsets.
    const std::uint16_t pos[3] = {6733, 11143, 1663};
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(MapPoint(pos, x, y));
    EXPECT_EQ(x, 203143);
    EXPECT_EQ(y, 531663);
}

TEST_F(SampleSearch, EveryNameLiesOnTheMapAndResolves) {
    ASSERT_EQ(engine.Init(kData), 1);
    CNameDBFile db;
    ASSERT_TRUE(db.OpenOn(kNames, kAdmin));
    CPoiFile poi;
    ASSERT_TRUE(poi.Open(kPoi));
    // Every name begins with some character of the top level: searching each name finds it.
    std::ifstream in(s_device->root.Host("Storage Card/MapData/SearchDB/nVelko.db"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint32_t base = tolvik::Le32(reinterpret_cast<const std::uint8_t*>(file.data()) + 68);
    const std::uint32_t end = tolvik::Le32(reinterpret_cast<const std::uint8_t*>(file.data()) + 76);
    ASSERT_GT(end, base);
    const std::uint32_t count = (end - base) / 40;
    EXPECT_GE(count, 120u);
    int garam = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::string name = file.substr(base + 40 * r, 20).c_str();
        if (name.rfind(Utf8ToCp949("가람"), 0) == 0) ++garam;
        ASSERT_TRUE(db.Search(name.c_str())) << Cp949ToUtf8(name);
        bool found = false;
        for (int i = 0; i < db.GetCount(); ++i) {
            NameHit hit;
            ASSERT_TRUE(db.GetHit(i, hit)) << Cp949ToUtf8(name);
            if (std::string(hit.name, tolvik::FieldLength(hit.name, 20)) != name) continue;
            found = true;
            ExpectAttaches(hit.pos, Cp949ToUtf8(name));
            _POI_RESULT details;
            ASSERT_TRUE(poi.ReadPOI(static_cast<int>(db.GetDetailNumber(i)), details)) << Cp949ToUtf8(name);
            EXPECT_EQ(std::string(details.name, tolvik::FieldLength(details.name, 20)), name);
        }
        EXPECT_TRUE(found) << Cp949ToUtf8(name);
    }
    EXPECT_GE(garam, 30);
    ASSERT_TRUE(db.Search(Utf8ToCp949("가람시종합사회복지관").c_str()));
    char twenty[21] = {};
    ASSERT_TRUE(db.GetName(0, twenty));
    EXPECT_EQ(tolvik::FieldLength(twenty, 20), 20u);
    // "똠" and "LG주" walk keys 8C 63; 4C 00, 47 00, C1 D6.
    EXPECT_TRUE(db.Search("\x8C\x63"));
    EXPECT_TRUE(db.Search("LG\xC1\xD6"));

    CMapDataHeader header;
    EXPECT_EQ(header.Open(kData), 1);
}

// Every name of the sample searched as the dialog searches it, against the oracle: the name
// itself and its first syllable by the prefix search, and by the word search its first and its
// last two syllables (or characters), alone and as two words.
TEST_F(SampleSearch, EveryNameIsFoundAsTheOracleFindsIt) {
    const nameoracle::Files f = SampleNames();
    ASSERT_GE(f.records.size(), 2000u);
    CNameSearcher s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.OpenOn(kNames, kAdmin));
    // The first and the last character of a name: two bytes for a syllable, one for a Latin letter
    // or a digit.
    auto first = [](const std::string& n, std::size_t count) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < count && at < n.size(); ++k)
            at += static_cast<unsigned char>(n[at]) >= 0x80 ? 2 : 1;
        return n.substr(0, at);
    };
    auto last = [](const std::string& n, std::size_t count) {
        std::vector<std::size_t> starts{0};
        for (std::size_t at = 0; at < n.size();) {
            at += static_cast<unsigned char>(n[at]) >= 0x80 ? 2 : 1;
            if (at < n.size()) starts.push_back(at);
        }
        return n.substr(starts[starts.size() > count ? starts.size() - count : 0]);
    };
    int code = 0;
    for (const nameoracle::Record& r : f.records) {
        const std::string what = Cp949ToUtf8(r.name);
        for (const std::string& q : {r.name, first(r.name, 1)}) {
            // A name holding a bare consonant is refused by the query check.
            ASSERT_EQ(s.SearchPrefix(q.c_str(), code), nameoracle::Takes(q)) << what;
            if (nameoracle::Takes(q))
                nameoracle::ExpectHits(s, f, nameoracle::PrefixHits(f, q), "prefix " + Cp949ToUtf8(q));
        }
        const std::string a = first(r.name, 2), b = last(r.name, 2);
        for (const std::string& q : {a, b, a + " " + b, b + " " + a}) {
            const std::vector<std::size_t> want = nameoracle::WordHits(f, q);
            ASSERT_EQ(s.SearchExpanded(q.c_str(), code), !want.empty()) << what;
            if (!want.empty()) nameoracle::ExpectHits(s, f, want, "words " + Cp949ToUtf8(q));
        }
    }
}

// The word search matches words where characters of a name begin: a name whose bytes hold a
// word only across two of its characters does not hold it. The table names such names of the
// sample (명품피아노 is B8ED C7B0 C7C7 BEC6 B3EB, which holds 건's B0 C7 across 품 and 피; 가람떡볶이
// is B0A1 B6F7 B6B1 BABA C0CC, which holds 군's B1 BA and 군봉's B1 BA BA C0 across 떡, 볶 and 이)
// and words they hold as characters; then every syllable of the sample's names is searched,
// alone and beside another, and the hits held to the oracle, which decodes names and words to
// characters its own way.
TEST_F(SampleSearch, WordsMatchWhereCharactersOfTheNamesBegin) {
    const nameoracle::Files f = SampleNames();
    CNameSearcher s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.OpenOn(kNames, kAdmin));
    auto hitNames = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < s.GetCount(); ++i) {
            NameHit hit;
            if (s.GetHit(i, hit)) out.push_back(Cp949ToUtf8(std::string(hit.name, strnlen(hit.name, 20))));
        }
        return out;
    };
    struct Case {
        const char* word;
        const char* name; // a name of the sample
        bool held;        // whether it holds the word as whole characters
    } cases[] = {
        {"건", "명품피아노", false},    {"군", "가람떡볶이", false},    {"군봉", "가람떡볶이", false},
        {"피아노", "명품피아노", true}, {"떡볶이", "가람떡볶이", true}, {"볶", "가람떡볶이", true},
    };
    int code = 0;
    for (const Case& c : cases) {
        const std::string word = Utf8ToCp949(c.word), name = Utf8ToCp949(c.name);
        ASSERT_TRUE(std::any_of(f.records.begin(), f.records.end(),
                                [&](const nameoracle::Record& r) { return r.name == name; }))
            << c.name << " is a name of the sample";
        ASSERT_NE(name.find(word), std::string::npos) << c.name << "'s bytes hold " << c.word;
        const std::vector<std::size_t> want = nameoracle::WordHits(f, word);
        ASSERT_EQ(s.SearchExpanded(word.c_str(), code), !want.empty()) << c.word;
        if (!want.empty()) nameoracle::ExpectHits(s, f, want, c.word);
        const std::vector<std::string> got = hitNames();
        EXPECT_EQ(std::find(got.begin(), got.end(), c.name) != got.end(), c.held)
            << c.word << " / " << c.name;
    }

    // Every syllable of the names, each alone and beside the syllable seven places on (the two
    // words' scores mixed).
    std::set<std::u16string> seen;
    std::vector<std::string> syllables;
    for (const std::u16string& name : f.wide)
        for (char16_t c : name)
            if (c >= u'\xAC00' && c <= u'\xD7A3' && seen.insert(std::u16string(1, c)).second)
                syllables.push_back(Utf16ToCp949(std::u16string(1, c)));
    ASSERT_GE(syllables.size(), 200u);
    std::size_t across = 0; // syllables some name holds only across two characters
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const std::string& w = syllables[i];
        const std::u16string w16 = Cp949ToUtf16(w);
        for (std::size_t r = 0; r < f.records.size(); ++r)
            if (f.records[r].name.find(w) != std::string::npos &&
                f.wide[r].find(w16) == std::u16string::npos) {
                ++across;
                break;
            }
        for (const std::string& q : {w, w + " " + syllables[(i + 7) % syllables.size()]}) {
            const std::vector<std::size_t> want = nameoracle::WordHits(f, q);
            ASSERT_EQ(s.SearchExpanded(q.c_str(), code), !want.empty()) << Cp949ToUtf8(q);
            if (!want.empty()) nameoracle::ExpectHits(s, f, want, "words " + Cp949ToUtf8(q));
        }
    }
    EXPECT_GT(across, 0u) << "the sweep meets syllables whose bytes lie across two characters";
}

TEST_F(SampleSearch, EveryCategoryFacilityResolves) {
    ASSERT_EQ(engine.Init(kData), 1);
    CCateIndex c;
    ASSERT_TRUE(c.OpenOn(kNames, kAdmin));
    int facilities = 0;
    for (int a = 0; a < c.GetListCount(0); ++a) {
        ASSERT_TRUE(c.Select(0, a));
        for (int b = 0; b < c.GetListCount(1); ++b) {
            ASSERT_TRUE(c.Select(1, b));
            for (int p = 0; p < c.GetListCount(2); ++p) {
                ASSERT_TRUE(c.Select(2, p));
                for (int d = 0; d < c.GetListCount(3); ++d) {
                    ASSERT_TRUE(c.Select(3, d));
                    char names[4][31] = {};
                    for (int l = 0; l < 4; ++l)
                        ASSERT_TRUE(c.GetItemName(l, c.GetSelected(l), names[l])) << a << b << p << d;
                    ASSERT_GT(c.GetFacilityCount(), 0);
                    // The category screen finds a typed name by halves in every list but one
                    // expressway's facilities and a line's stations, so those lists must ascend
                    // in their names' bytes.
                    const std::string major = Cp949ToUtf8(names[0]), minor = Cp949ToUtf8(names[1]);
                    const std::string district = Cp949ToUtf8(names[3]);
                    const bool oneByOne = (major.find("고속도로") != std::string::npos &&
                                           minor.find("전체") == std::string::npos) ||
                                          (minor.find("지하철역") != std::string::npos &&
                                           district.find("전체") == std::string::npos);
                    std::string previous;
                    for (int i = 0; i < c.GetFacilityCount(); ++i) {
                        NameHit hit;
                        ASSERT_TRUE(c.GetHit(i, hit));
                        ExpectAttaches(hit.pos, Cp949ToUtf8(hit.name));
                        const std::string name(hit.name, strnlen(hit.name, 20));
                        // std::string compares chars as unsigned bytes.
                        if (!oneByOne) {
                            EXPECT_LE(previous.compare(name), 0)
                                << major << "/" << minor << "/" << district << ": "
                                << Cp949ToUtf8(previous.c_str()) << " before " << Cp949ToUtf8(name.c_str());
                        }
                        previous = name;
                        ++facilities;
                    }
                }
            }
        }
    }
    EXPECT_GT(facilities, 60);
}

namespace {

struct Parcel {
    unsigned mountain, main, sub;
    std::uint16_t pos[3];
};

// The parcels below every area of the address file, read apart from the library.
std::vector<Parcel> AllParcels(const std::string& file,
                               std::vector<std::array<std::uint16_t, 3>>& areaPositions) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::uint32_t base = tolvik::Le32(p + 32);
    std::vector<Parcel> out;
    std::function<void(std::uint32_t, unsigned, int)> walk = [&](std::uint32_t at, unsigned count,
                                                                 int level) {
        for (unsigned i = 0; i < count; ++i) {
            const std::uint8_t* n = p + at + 28 * i;
            areaPositions.push_back({tolvik::Le16(n + 20), tolvik::Le16(n + 22), tolvik::Le16(n + 24)});
            const std::uint32_t child = base + tolvik::Le32(n + 2);
            const unsigned childCount = tolvik::Le16(n + 6);
            const unsigned type = n[14];
            if (childCount == 0 || type == 6) continue;
            if (level < 2 || (level == 2 && type == 2)) {
                walk(child, childCount, level + 1);
                continue;
            }
            const std::uint32_t inflated = tolvik::Le32(p + child), stored = tolvik::Le32(p + child + 4);
            const std::uint32_t entries = tolvik::Le32(p + child + 8);
            std::vector<std::uint8_t> plain(inflated);
            if (p[child + 12] == 0) {
                std::memcpy(plain.data(), p + child + 13, stored);
            } else {
                uLongf length = inflated;
                EXPECT_EQ(uncompress(plain.data(), &length, p + child + 13, stored), Z_OK);
            }
            for (std::uint32_t e = 0; e < entries; ++e) {
                const std::uint8_t* q = plain.data() + 12 * e;
                out.push_back({q[1],
                               tolvik::Le16(q + 2),
                               tolvik::Le16(q + 4),
                               {tolvik::Le16(q + 6), tolvik::Le16(q + 8), tolvik::Le16(q + 10)}});
            }
        }
    };
    walk(base, tolvik::Le16(p + 36), 0);
    return out;
}

} // namespace

TEST_F(SampleSearch, EveryParcelAndAreaAttaches) {
    ASSERT_EQ(engine.Init(kData), 1);
    std::ifstream in(s_device->root.Host("Storage Card/MapData/SearchDB/aVelko.db"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::array<std::uint16_t, 3>> areas;
    const std::vector<Parcel> parcels = AllParcels(file, areas);
    EXPECT_GT(parcels.size(), 500u);
    int mountains = 0, subs = 0;
    for (const Parcel& q : parcels) {
        mountains += q.mountain;
        subs += q.sub != 0;
        ExpectAttaches(q.pos, "parcel " + std::to_string(q.main));
    }
    EXPECT_GT(mountains, 20);
    EXPECT_GT(subs, 50);
    for (const auto& a : areas) ExpectAttaches(a.data(), "area");

    // The library walks the same tree: every node's name resolves.
    CSrchAddr addr;
    ASSERT_TRUE(addr.OpenOn(kAddr, kAdmin));
    for (int p = 0; p < addr.GetListCount(0); ++p) {
        ASSERT_TRUE(addr.Search(0, p));
        for (int d = 0; d < addr.GetListCount(1); ++d) {
            ASSERT_TRUE(addr.Search(1, d));
            for (int t = 0; t < addr.GetListCount(2); ++t) {
                char name[21] = {};
                ASSERT_TRUE(addr.GetTypeName(2, t, name));
                addr.Search(2, t);
                addr.SetDepth(2);
                const int type = addr.GetDownNodeType(2, t);
                if (type == 3) {
                    EXPECT_GE(addr.Search(0, 1, 0), 1) << Cp949ToUtf8(name);
                }
                for (int v = 0; type == 2 && v < addr.GetListCount(3); ++v) {
                    ASSERT_TRUE(addr.GetTypeName(3, v, name));
                    ASSERT_TRUE(addr.Search(3, v));
                    addr.SetDepth(3);
                    EXPECT_GE(addr.Search(0, 1, 0), 1) << Cp949ToUtf8(name);
                }
            }
        }
    }
}

TEST_F(SampleSearch, ThemePlacesAttach) {
    ASSERT_EQ(engine.Init(kData), 1);
    CThemeDB t;
    ASSERT_TRUE(t.Init(u"\\Storage Card\\MapData\\SearchDB\\Theme"));
    ASSERT_EQ(t.GetThemeCount(), 2);
    for (int i = 0; i < t.GetThemeCount(); ++i) {
        ASSERT_TRUE(t.LoadTheme(i));
        ASSERT_TRUE(t.Search(0, "", 0));
        for (int k = 0; k < t.GetCount(); ++k) {
            ThemeRow row;
            ASSERT_TRUE(t.GetRow(k, row)) << "theme " << i << " place " << k;
            const std::string name = Cp949ToUtf8(row.name);
            ExpectAttachesNet(static_cast<std::int32_t>(row.x) * 10, static_cast<std::int32_t>(row.y) * 10,
                              name);
            // The row names the place's district as the place table has it.
            const std::string district = DistrictOf(name);
            ASSERT_FALSE(district.empty()) << name;
            EXPECT_TRUE(EndsWithWord(Cp949ToUtf8(row.text), district))
                << name << ": " << Cp949ToUtf8(row.text);
            std::vector<_POI_ITEM> items;
            EXPECT_TRUE(t.GetDetail(t.GetDetailNumber(k) - 1, items));
            EXPECT_FALSE(items.empty());
        }
    }
}

// Every city district and county of the sample has places that each search finds there: the
// districts and their shapes come from the place table's areas; a place or facility is "there"
// when its stored position lies inside the district's boxes (within 10 m of their edges).
TEST_F(SampleSearch, EachSearchFindsPlacesInEveryDistrict) {
    ASSERT_EQ(engine.Init(kData), 1);
    const std::vector<District> districts = Districts();
    ASSERT_EQ(districts.size(), 8u); // 가람시's five districts and the three counties
    const mkdev::PlaceTable& table = mkdev::SamplePlaces();

    // Name search: every named place of the table standing in a district is found by its name,
    // at its place, with the district's name in its region text.
    CNameDBFile names;
    ASSERT_TRUE(names.OpenOn(kNames, kAdmin));
    for (const District& d : districts) {
        SCOPED_TRACE(d.name);
        int found = 0;
        for (const mkdev::Place& p : table.places) {
            if (p.name.empty() || !d.Holds({p.x, p.y})) continue;
            const std::string name = Field(Utf8ToCp949(Utf16ToUtf8(p.name)), 20);
            ASSERT_TRUE(names.Search(name.c_str())) << Utf16ToUtf8(p.name);
            bool here = false;
            for (int i = 0; i < names.GetCount() && !here; ++i) {
                NameHit hit;
                ASSERT_TRUE(names.GetHit(i, hit));
                if (std::string(hit.name, tolvik::FieldLength(hit.name, 20)) != name) continue;
                const Km at = KmOfPos(hit.pos);
                if (std::abs(at.x - p.x) > 0.01 || std::abs(at.y - p.y) > 0.01) continue;
                here = true;
                EXPECT_TRUE(d.Holds(at, 0.01)) << Utf16ToUtf8(p.name);
                EXPECT_TRUE(EndsWithWord(Cp949ToUtf8(hit.text), d.name))
                    << Utf16ToUtf8(p.name) << ": " << Cp949ToUtf8(hit.text);
            }
            EXPECT_TRUE(here) << Utf16ToUtf8(p.name) << " not found at its place";
            found += here;
        }
        EXPECT_GT(found, 0) << "no place found by name";
    }

    // Address search: the district under its province, and below its areas parcels that the
    // parcel search offers, each lying in the district.
    CSrchAddr addr;
    ASSERT_TRUE(addr.OpenOn(kAddr, kAdmin));
    for (const District& d : districts) {
        SCOPED_TRACE(d.name);
        int province = -1, district = -1;
        char name[21] = {};
        for (int i = 0; i < addr.GetListCount(0); ++i)
            if (addr.GetTypeName(0, i, name) &&
                Cp949ToUtf8(std::string(name, tolvik::FieldLength(name, 20))) == d.province)
                province = i;
        ASSERT_GE(province, 0) << d.province;
        ASSERT_TRUE(addr.Search(0, province));
        for (int i = 0; i < addr.GetListCount(1); ++i)
            if (addr.GetTypeName(1, i, name) &&
                Cp949ToUtf8(std::string(name, tolvik::FieldLength(name, 20))) == d.name)
                district = i;
        ASSERT_GE(district, 0) << "the district is not listed under " << d.province;
        ASSERT_TRUE(addr.Search(1, district));
        int lots = 0;
        // The parcels of one area at the current depth: parcel 1 finds it or its two neighbours.
        auto parcels = [&](int depth) {
            addr.SetDepth(depth);
            if (addr.Search(0, 1, 0) < 1) return;
            for (int k = 0; k < addr.GetNearLotCount(); ++k) {
                _ADDR_RESULT lot;
                ASSERT_TRUE(addr.GetSearchResult(4 + k, k, lot));
                const Km at = KmOfPos(lot.pos);
                EXPECT_TRUE(d.Holds(at, 0.01)) << "parcel " << lot.detail << " at " << at.x << "," << at.y;
                ++lots;
            }
        };
        for (int t = 0; t < addr.GetListCount(2); ++t) {
            addr.Search(2, t); // takes the area; false where parcels lie below it
            const int type = addr.GetDownNodeType(2, t);
            if (type == 3) parcels(2);
            for (int v = 0; type == 2 && v < addr.GetListCount(3); ++v) {
                ASSERT_TRUE(addr.Search(3, v));
                parcels(3);
            }
        }
        EXPECT_GT(lots, 0) << "no parcel found";
    }

    // Category search: each district is a list of some class, and the facilities of every list
    // named after a district lie in it.
    CCateIndex cate;
    ASSERT_TRUE(cate.OpenOn(kNames, kAdmin));
    std::map<std::string, int> listed;
    for (int a = 0; a < cate.GetListCount(0); ++a) {
        ASSERT_TRUE(cate.Select(0, a));
        for (int b = 0; b < cate.GetListCount(1); ++b) {
            ASSERT_TRUE(cate.Select(1, b));
            for (int p = 0; p < cate.GetListCount(2); ++p) {
                ASSERT_TRUE(cate.Select(2, p));
                for (int l = 0; l < cate.GetListCount(3); ++l) {
                    ASSERT_TRUE(cate.Select(3, l));
                    char list[31] = {};
                    ASSERT_TRUE(cate.GetItemName(3, l, list));
                    const std::string listName = Cp949ToUtf8(list);
                    const auto d = std::find_if(districts.begin(), districts.end(),
                                                [&](const District& x) { return x.name == listName; });
                    if (d == districts.end()) continue; // a subway line's stations
                    for (int i = 0; i < cate.GetFacilityCount(); ++i) {
                        NameHit hit;
                        ASSERT_TRUE(cate.GetHit(i, hit));
                        EXPECT_TRUE(d->Holds(KmOfPos(hit.pos), 0.01))
                            << listName << ": " << Cp949ToUtf8(hit.name);
                        ++listed[listName];
                    }
                }
            }
        }
    }
    for (const District& d : districts) EXPECT_GT(listed[d.name], 0) << d.name << " has no category list";

    // Nearby search: from the district's own point (its position in the address database, on
    // one of its roads) the ten nearest facilities of the categories include some in the
    // district, each one of the table's facilities of that category.
    for (const District& d : districts) {
        SCOPED_TRACE(d.name);
        const mkdev::NetPoint from = mkdev::SampleNet(d.shape->nodeX, d.shape->nodeY);
        int inside = 0;
        for (int c = 0; c < CNeighManage::kCategories; ++c) {
            CNeighManage neigh;
            neigh.InitNeighManage(c, from.x, from.y, kData, CNeighManage::CategoryFile(c));
            const std::vector<mkdev::NearbyEntry> entries = mkdev::SampleNearby(c);
            for (const NeighHit& h : neigh.Hits()) {
                // Point-file positions: map x is the stored x times 1.2.
                const Km at = KmOfMap(static_cast<std::int32_t>(h.x * 1.2), h.y);
                if (!d.Holds(at, 0.01)) continue;
                ++inside;
                const bool known =
                    std::any_of(entries.begin(), entries.end(), [&](const mkdev::NearbyEntry& e) {
                        return std::abs(e.x - at.x) <= 0.01 && std::abs(e.y - at.y) <= 0.01;
                    });
                EXPECT_TRUE(known) << "category " << c << " hit " << Cp949ToUtf8(h.name) << " at " << at.x
                                   << "," << at.y;
            }
        }
        EXPECT_GT(inside, 0) << "no nearby facility in the district";
    }
}
