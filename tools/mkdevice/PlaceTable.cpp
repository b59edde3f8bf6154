// The sample region's areas and places. Every place stands beside a road of the sample network
// (within a few tens of metres), so that a route can start or end there; every area's node
// position is a point on one of its roads.
#include "tools/mkdevice/PlaceTable.h"

#include "platform/base/Text.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/SampleCity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace mkdev {

namespace {

// The corner that SampleNet measures kilometres from: SampleNet(0, 0) is this point, and
// StreetSpots and AreaNodesOnRoads subtract it before scaling network units to km.
constexpr std::int32_t kRegionX = 45720000; // the sample region's south-west corner
constexpr std::int32_t kRegionY = 13470000;

// Accumulates the table. Areas refer to their parent by index into t.areas, so a parent must be
// added before its children, and no area is removed afterwards.
class Builder {
public:
    PlaceTable t;

    // Appends an area and returns its index, which children then pass as parent. The label and
    // address-node positions both start at (lx, ly); a caller or AreaNodesOnRoads may move the
    // node later. Boxes are {x0, y0, x1, y1} in km from the region's corner.
    int AreaOf(int level, const char16_t* name, int parent, std::vector<KmBox> boxes, double lx, double ly,
               int downType = 0, int parcels = 0) {
        Area a;
        a.level = level;
        a.name = name;
        a.parent = parent;
        a.boxes = std::move(boxes);
        a.labelX = a.nodeX = lx;
        a.labelY = a.nodeY = ly;
        a.downType = downType;
        a.parcels = parcels;
        t.areas.push_back(a);
        return static_cast<int>(t.areas.size()) - 1;
    }

    // Appends a place with the given category pair. A null name leaves the name empty for the
    // caller to fill, as PlaceMaker does. The reference points into t.places and holds only until
    // the next append, so callers set their fields at once.
    Place& P(const char16_t* name, double x, double y, const char16_t* major = u"",
             const char16_t* minor = u"") {
        Place p;
        if (name) p.name = name;
        p.x = x;
        p.y = y;
        p.cls = {major, minor};
        t.places.push_back(p);
        return t.places.back();
    }
};

// The areas cover the region without gaps: two provinces, the city's five districts (구) and
// three counties (군), the neighbourhoods (동), towns (읍) and townships (면) under them, and a
// few villages (리) under the towns. The city 가람시 holds x 5.5-20 km below 18.9 km north; its
// old centre (10.3-13.9 km east, 9.7-13.3 km north) is 중구.
void Areas(Builder& b) {
    // Level-0 provinces take parent -1, which is where ProvinceOf stops climbing. Two boxes
    // together give each province its L-shaped outline.
    const int hanul = b.AreaOf(0, u"한울남도", -1, {{0, 0, 20, 18.9}, {0, 18.9, 9, 30}}, 12.0, 11.2);
    // 바람군 below repeats these two boxes, so that one county fills the whole province.
    const int nuri = b.AreaOf(0, u"누리광역시", -1, {{20, 12, 30, 30}, {9, 18.9, 20, 30}}, 24.2, 22.5);
    (void)nuri;
    // 가람시's districts.
    const int jung = b.AreaOf(1, u"가람시 중구", hanul, {{10.3, 9.7, 13.9, 13.3}}, 12.1, 11.5);
    b.t.areas.back().nodeY = 11.22; // on 시청로, below the square
    const int seo = b.AreaOf(1, u"가람시 서구", hanul, {{5.5, 9.7, 10.3, 13.3}}, 7.9, 11.5);
    const int dong = b.AreaOf(1, u"가람시 동구", hanul, {{13.9, 9.7, 20, 13.3}}, 16.2, 11.5);
    const int nam = b.AreaOf(1, u"가람시 남구", hanul, {{5.5, 0, 20, 9.7}}, 10.0, 6.8);
    const int buk = b.AreaOf(1, u"가람시 북구", hanul, {{5.5, 13.3, 20, 18.9}}, 11.0, 15.8);
    const int narae = b.AreaOf(1, u"나래군", hanul, {{0, 0, 5.5, 30}, {5.5, 18.9, 9, 30}}, 4.5, 20.5);
    const int dasom = b.AreaOf(1, u"다솜군", hanul, {{20, 0, 30, 12}}, 24.5, 3.5);
    const int baram = b.AreaOf(1, u"바람군", nuri, {{20, 12, 30, 30}, {9, 18.9, 20, 30}}, 24.5, 22.5);
    // Only the city's five districts get districtLabel, and Generated places a district office for
    // each area that carries it.
    for (int d : {jung, seo, dong, nam, buk}) b.t.areas[static_cast<std::size_t>(d)].districtLabel = true;
    b.t.cityLabel = {u"가람시", 11.3, 10.4};

    // 중구: the old centre's six neighbourhoods (parcels below; 동부동 is its own result).
    b.AreaOf(2, u"향교동", jung, {{10.3, 9.7, 11.5, 11.5}}, 11.0, 10.6, 3, 90);
    b.t.areas.back().storedBlock = true;
    b.AreaOf(2, u"시청동", jung, {{11.5, 9.7, 12.7, 11.5}}, 12.1, 11.2, 3, 250);
    b.AreaOf(2, u"시장동", jung, {{12.7, 9.7, 13.9, 11.5}}, 13.3, 10.6, 3, 120);
    b.AreaOf(2, u"서문동", jung, {{10.3, 11.5, 11.5, 13.3}}, 11.0, 12.4, 3, 100);
    b.AreaOf(2, u"역전동", jung, {{11.5, 11.5, 12.7, 13.3}}, 12.1, 11.8, 3, 150);
    b.AreaOf(2, u"동부동", jung, {{12.7, 11.5, 13.9, 13.3}}, 13.3, 12.4, 6);
    // The other districts in a grid of neighbourhoods; each named after what lies there.
    auto grid = [&](int district, std::vector<double> xs, std::vector<double> ys,
                    std::vector<const char16_t*> names) {
        // k runs over the cells row by row, from the southern row and west to east, so names must
        // list one entry per cell in that order; names.at throws when there are too few. For seo,
        // 3 columns by 2 rows take six names.
        std::size_t k = 0;
        for (std::size_t j = 0; j + 1 < ys.size(); ++j)
            for (std::size_t i = 0; i + 1 < xs.size(); ++i, ++k) {
                const KmBox box{xs[i], ys[j], xs[i + 1], ys[j + 1]};
                // Each cell's label and node start at its centre, e.g. 마전동's box 5.5-7.1 by
                // 9.7-11.5 gives (6.3, 10.6). AreaNodesOnRoads later moves every dongLabel node
                // onto a road node.
                b.AreaOf(2, names.at(k), district, {box}, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, 3,
                         60);
                b.t.areas.back().dongLabel = true;
            }
    };
    grid(seo, {5.5, 7.1, 8.7, 10.3}, {9.7, 11.5, 13.3},
         {u"마전동", u"신촌동", u"중림동", u"용두동", u"산성동", u"서원동"});
    grid(dong, {13.9, 15.5, 20}, {9.7, 11.5, 13.3}, {u"회전동", u"신흥동", u"동산동", u"월평동"});
    grid(nam, {5.5, 8.2, 10.3, 12.7, 15.5, 20}, {0, 5.2, 7.6, 9.7},
         {u"남평동", u"송정동", u"학하동", u"대림동", u"누리동", u"용호동", u"남산동", u"석봉동", u"금천동",
          u"장대동", u"평촌동", u"남문동", u"은하동", u"봉명동", u"가양동"});
    grid(buk, {5.5, 8.2, 10.5, 13.5, 15.5, 20}, {13.3, 15.0, 18.9},
         {u"강서동", u"강남동", u"북부동", u"강동동", u"백석동", u"서림동", u"하늘동", u"한울동", u"호수동",
          u"진포동"});
    // The counties: a town (읍) or township (면) around each town, townships over the rest.
    const int naraeEup = b.AreaOf(2, u"나래읍", narae, {{2.9, 18.9, 6.2, 22.2}}, 4.5, 20.5, 2);
    b.t.areas.back().townLabel = true;
    b.AreaOf(3, u"나래리", naraeEup, {{2.9, 18.9, 4.5, 22.2}}, 4.0, 20.5, 3, 30);
    b.AreaOf(3, u"새터리", naraeEup, {{4.5, 18.9, 6.2, 22.2}}, 5.0, 20.5, 3, 25);
    const int nuriMyeon = b.AreaOf(2, u"누리면", narae, {{0, 0, 5.5, 10}}, 4.2, 8.02, 2);
    b.AreaOf(3, u"휴게리", nuriMyeon, {{0, 0, 5.5, 10}}, 4.2, 8.02, 3, 1);
    b.AreaOf(2, u"서산면", narae, {{0, 10, 5.5, 18.9}, {0, 18.9, 2.9, 30}}, 2.0, 14.0, 3, 20);
    b.AreaOf(2, u"북면", narae, {{2.9, 22.2, 9, 30}, {6.2, 18.9, 9, 22.2}}, 7.0, 20.0, 3, 20);
    const int dasomMyeon = b.AreaOf(2, u"다솜면", dasom, {{22.9, 1.9, 26.2, 5.2}}, 24.5, 3.5, 2);
    b.t.areas.back().townLabel = true;
    b.AreaOf(3, u"다솜리", dasomMyeon, {{22.9, 1.9, 24.5, 5.2}}, 24.0, 3.5, 3, 20);
    b.AreaOf(3, u"솔밭리", dasomMyeon, {{24.5, 1.9, 26.2, 5.2}}, 25.0, 3.5, 3, 20);
    b.AreaOf(2, u"동면", dasom,
             {{20, 0, 30, 1.9}, {20, 1.9, 22.9, 12}, {26.2, 1.9, 30, 12}, {22.9, 5.2, 26.2, 12}}, 27.5, 5.5,
             3, 20);
    const int baramMyeon = b.AreaOf(2, u"바람면", baram, {{22.9, 20.9, 26.2, 24.2}}, 24.5, 22.5, 2);
    b.t.areas.back().townLabel = true;
    b.AreaOf(3, u"바람리", baramMyeon, {{22.9, 20.9, 24.5, 24.2}}, 24.0, 22.5, 3, 30);
    b.AreaOf(3, u"언덕리", baramMyeon, {{24.5, 20.9, 26.2, 24.2}}, 25.0, 22.5, 3, 20);
    b.AreaOf(2, u"북산면", baram,
             {{9, 18.9, 20, 30},
              {20, 12, 30, 20.9},
              {20, 20.9, 22.9, 30},
              {26.2, 20.9, 30, 30},
              {22.9, 24.2, 26.2, 30}},
             18.0, 19.0, 3, 20);
}

void Places(Builder& b) {
    const char16_t *med = u"의료", *fin = u"금융", *inn = u"숙박", *food = u"음식", *traffic = u"교통시설",
                   *hw = u"고속도로시설";
    // 가람시: offices, schools, parks.
    {
        Place& p = b.P(u"가람시청", 12.0, 11.25);
        p.landmark = true;
        p.labelX = 12.0;
        p.labelY = 11.3;
    }
    b.P(u"가람시의회", 12.1, 11.25);
    b.P(u"가람경찰서", 11.4, 10.62);
    b.P(u"가람소방서", 12.9, 10.62);
    b.P(u"가람우체국", 12.6, 11.22);
    b.P(u"가람세무서", 10.8, 11.22);
    b.P(u"가람교육청", 11.0, 12.42);
    b.P(u"가람시립도서관", 12.2, 12.42);
    b.P(u"가람문화회관", 13.2, 12.42);
    b.P(u"가람종합운동장", 14.62, 12.4);
    b.P(u"가람초등학교", 10.8, 10.02);
    b.P(u"가람중학교", 11.0, 13.02);
    b.P(u"가람고등학교", 12.8, 13.02);
    b.P(u"가람여자고등학교", 13.4, 10.02);
    b.P(u"가람대학교", 11.85, 14.2);
    b.P(u"향교초등학교", 11.22, 10.3);
    {
        // The park's entrance on 국도44호선; its label stands in the middle of the lake.
        Place& p = b.P(u"가람호수공원", 16.5, 18.2);
        p.landmark = true;
        p.labelX = 16.5;
        p.labelY = 17.0;
    }
    b.P(u"가람중앙공원", 11.82, 11.5);
    b.P(u"가람시종합사회복지관", 10.62, 12.0); // exactly 20 bytes
    // Hospitals and pharmacies.
    b.P(u"가람중앙종합병원", 11.9, 11.02, med, u"병원");
    b.P(u"가람의료원", 13.3, 10.62, med, u"병원");
    b.P(u"가람소아과의원", 10.9, 12.42, med, u"병원");
    b.P(u"가람튼튼재활의학과", 12.42, 12.7, med, u"병원");
    b.P(u"미소치과의원", 11.5, 11.82, med, u"병원");
    b.P(u"밝은안과의원", 13.02, 11.0, med, u"병원");
    b.P(u"온누리약국", 12.3, 11.22, med, u"약국");
    b.P(u"시청앞약국", 12.15, 11.22, med, u"약국");
    b.P(u"가람약국", 13.1, 11.82, med, u"약국");
    // Banks, lodging, food.
    b.P(u"국민은행 가람점", 12.7, 11.25, fin, u"은행");
    b.P(u"가람신협", 12.3, 12.42, fin, u"은행");
    b.P(u"우리은행 가람지점", 11.6, 12.42, fin, u"은행");
    b.P(u"가람새마을금고", 13.3, 13.02, fin, u"은행");
    b.P(u"가람호텔", 13.62, 12.2, inn, u"호텔");
    b.P(u"가람관광호텔", 14.62, 11.2, inn, u"호텔");
    b.P(u"호수모텔", 17.0, 18.5, inn, u"모텔");
    b.P(u"가람버거", 12.2, 10.02, food, u"패스트푸드");
    b.P(u"치킨나라", 11.6, 10.62, food, u"패스트푸드");
    b.P(u"가람식당", 12.0, 12.42, food, u"한식");
    b.P(u"똠양꿍식당", 13.2, 11.22, food, u"한식"); // a syllable outside KS X 1001
    b.P(u"가람갈비", 10.9, 13.02, food, u"한식");
    b.P(u"가람분식", 12.42, 10.3, food, u"한식");
    b.P(u"시장국밥", 12.9, 10.02, food, u"한식");
    b.P(u"향교칼국수", 11.22, 12.7, food, u"한식");
    // Fuel, gas, parking, repair.
    const struct {
        const char16_t* name;
        double x, y;
    } fuel[] = {
        {u"LG주유소", 11.82, 9.0},    {u"SK가람주유소", 11.82, 6.0}, {u"가람셀프주유소", 13.62, 10.4},
        {u"시청주유소", 10.62, 11.4}, {u"역전주유소", 13.02, 12.0},  {u"동부주유소", 16.0, 11.97},
        {u"남문주유소", 11.82, 9.6},  {u"향교주유소", 11.22, 12.9},  {u"북부주유소", 11.82, 15.5},
        {u"호수주유소", 14.0, 17.08}, {u"회전주유소", 14.62, 11.0},  {u"나래주유소", 3.02, 17.0},
        {u"다솜주유소", 23.0, 1.52},  {u"바람주유소", 22.52, 25.5},  {u"누리휴게소주유소", 6.1, 7.77}};
    int k = 0;
    for (const auto& f : fuel) {
        Place& p = b.P(f.name, f.x, f.y, traffic, u"주유소");
        // A station named after its brand carries that brand's mark (46 LG, 47 SK); the others
        // take the brands in turn.
        const std::u16string name(f.name);
        // rfind(prefix, 0) == 0 tests whether the name starts with the prefix. k counts every
        // station in the list, so 가람셀프주유소 (k = 2) gets 44 + 2 = 46.
        p.brand = name.rfind(u"LG", 0) == 0 ? 46 : name.rfind(u"SK", 0) == 0 ? 47 : 44 + (k % 5);
        p.hours = u"00:00-24:00";
        ++k;
    }
    b.P(u"가람LPG충전소", 11.82, 5.0, traffic, u"LPG충전소");
    b.P(u"나래가스충전소", 2.02, 14.1, traffic, u"LPG충전소");
    b.P(u"가람공영주차장", 12.42, 10.8, traffic, u"주차장").brand = 69;
    b.P(u"시청주차장", 12.0, 10.62, traffic, u"주차장").brand = 31;
    b.P(u"역전주차장", 12.7, 11.82, traffic, u"주차장").brand = 31;
    b.P(u"가람자동차정비", 13.62, 10.7, traffic, u"정비소");
    b.P(u"바람카센터", 24.7, 22.02, traffic, u"정비소");
    // The stations of 가람선 along 역전로, in line order.
    int order = 0;
    // All six share y = 11.82 km, and order numbers them 1 to 6 from west to east.
    for (auto [name, x] :
         {std::pair{u"서문역", 10.7}, std::pair{u"향교역", 11.3}, std::pair{u"시청역", 11.9},
          std::pair{u"가람역", 12.5}, std::pair{u"동부역", 13.5}, std::pair{u"회전교차로역", 14.3}}) {
        Place& p = b.P(name, x, 11.82, traffic, u"지하철역");
        p.order = ++order;
        if (std::u16string(name) == u"가람역") {
            p.landmark = true;
            p.labelX = 12.5;
            p.labelY = 11.9;
        }
    }
    // Expressway facilities in road order.
    order = 0;
    // order restarts at 1 for each expressway, so the facilities of one road are numbered 1, 2,
    // ... along it.
    for (auto [name, x, y] : {std::tuple{u"누리휴게소", 6.0, 7.77}, std::tuple{u"가람IC", 11.6, 7.82},
                              std::tuple{u"가람터널", 17.0, 7.97}, std::tuple{u"누리JC", 20.85, 7.87}}) {
        Place& p = b.P(name, x, y, hw, u"누리고속도로");
        p.road = u"누리고속도로";
        p.order = ++order;
    }
    order = 0;
    for (auto [name, x, y] :
         {std::tuple{u"한울터널", 21.06, 14.5}, std::tuple{u"한울졸음쉼터", 21.06, 20.0}}) {
        Place& p = b.P(name, x, y, hw, u"한울고속도로");
        p.road = u"한울고속도로";
        p.order = ++order;
    }
    // Towns.
    b.P(u"나래군청", 4.2, 20.52);
    b.P(u"나래읍사무소", 4.7, 20.52);
    b.P(u"나래초등학교", 4.2, 21.02);
    b.P(u"나래시장", 4.7, 20.02);
    b.P(u"나래연세병원", 4.3, 20.02, med, u"병원");
    b.P(u"나래약국", 4.8, 21.02, med, u"약국");
    b.P(u"농협 나래지점", 4.02, 20.3, fin, u"은행");
    b.P(u"나래모텔", 4.52, 20.7, inn, u"모텔");
    b.P(u"나래순대국", 5.02, 20.3, food, u"한식");
    b.P(u"다솜면사무소", 24.2, 3.52);
    b.P(u"다솜초등학교", 24.7, 3.52);
    b.P(u"다솜의원", 24.2, 3.02, med, u"병원");
    b.P(u"다솜약국", 24.7, 3.02, med, u"약국");
    b.P(u"다솜국수", 24.2, 4.02, food, u"한식");
    b.P(u"바람면사무소", 24.2, 22.52);
    b.P(u"바람초등학교", 24.7, 22.52);
    b.P(u"바람병원", 24.2, 22.02, med, u"병원");
    b.P(u"바람시장", 24.7, 23.02);
    b.P(u"바람손칼국수", 24.2, 23.02, food, u"한식");
    // Shops along the town's streets.
    const char16_t* shops[] = {u"행복마트",   u"우리떡집",   u"하나문구",     u"새봄꽃집",   u"푸른안경",
                               u"한빛서점",   u"동네세탁소", u"가람마트",     u"가람사진관", u"별빛카페",
                               u"가람제과",   u"솔향기찻집", u"가람철물",     u"대한부동산", u"가람이발관",
                               u"초록약초방", u"가람수선집", u"해맑은학원",   u"가람태권도", u"가람피아노",
                               u"소망교회",   u"가람성당",   u"가람헬스",     u"가람꽃방",   u"가람정육점",
                               u"가람슈퍼",   u"동문문구",   u"남문떡방앗간", u"시장건어물", u"역전다방"};
    // The row comes from s % 6 and the column from 7s % 11. Since 6 and 11 share no factor, the
    // first 66 slots all land on different pairs, and the 44 names here never reach the 0.04 km
    // shift that s / 66 adds.
    const double rows[] = {10.0, 10.6, 11.2, 11.8, 12.4, 13.0};
    int s = 0;
    auto slot = [&](const char16_t* name, const char16_t* major, const char16_t* minor) {
        // Example: s = 3 gives y = 11.8 + 0.03 = 11.83 and x = 10.7 + 0.27 * (21 % 11) = 10.7 +
        // 2.7 = 13.4.
        const double y = rows[s % 6] + 0.03;
        const double x = 10.7 + 0.27 * ((s * 7) % 11) + 0.04 * (s / 66);
        b.P(name, x, y, major, minor);
        ++s;
    };
    for (const char16_t* name : shops) slot(name, u"", u"");
    const struct {
        const char16_t *name, *major, *minor;
    } more[] = {
        {u"가람한의원", med, u"병원"}, {u"튼튼치과의원", med, u"병원"}, {u"가람정형외과병원", med, u"병원"},
        {u"시장약국", med, u"약국"},   {u"역전약국", med, u"약국"},     {u"하나은행 가람지점", fin, u"은행"},
        {u"가람농협", fin, u"은행"},   {u"가람모텔", inn, u"모텔"},     {u"역전여관", inn, u"모텔"},
        {u"가람짜장", food, u"한식"},  {u"가람떡볶이", food, u"한식"},  {u"피자나라", food, u"패스트푸드"},
        {u"호수식당", food, u"한식"},  {u"가람꽃게탕", food, u"한식"}};
    for (const auto& m : more) slot(m.name, m.major, m.minor);
    // Public offices of the small towns.
    b.P(u"나래파출소", 4.02, 20.8);
    b.P(u"나래우체국", 4.52, 21.02);
    b.P(u"나래중학교", 5.02, 20.8);
    b.P(u"다솜파출소", 24.02, 3.3);
    b.P(u"다솜우체국", 24.52, 4.02);
    b.P(u"바람파출소", 24.02, 22.3);
    b.P(u"바람우체국", 24.52, 23.02);
    b.P(u"바람중학교", 25.02, 22.3);
    // Sights, each beside a road of the old centre, the towns or the city's 북부대로.
    const char16_t* sight = u"관광";
    b.P(u"가람향교", 11.22, 10.62, sight, u"관광지");
    b.P(u"한울강유원지", 11.85, 14.9, sight, u"관광지");
    b.P(u"가람산성", 8.4, 13.03, sight, u"관광지");
    b.P(u"다솜자연휴양림", 24.02, 4.0, sight, u"관광지");
    b.P(u"바람목장", 24.5, 23.03, sight, u"관광지");
}

// ---------------------------------------------------------------------------------------------
// The city's and towns' facilities, generated along their streets.

std::uint64_t Mix(std::uint64_t z) {
    // A fixed integer hash: it adds a constant, xor-shifts and multiplies twice, then xor-shifts
    // once more. Nearby inputs give unrelated outputs, and the same input always gives the same
    // value.
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
double Rand(std::uint64_t a, std::uint64_t b = 0) {
    // Hashes a and the stream b together and keeps the top 53 bits; multiplied by 2^-53 they give
    // a double in [0, 1). The same (a, b) always gives the same number, so the generated places
    // repeat from run to run. Different b values give separate draws for one spot.
    return static_cast<double>(Mix(Mix(a * 0x2545f4914f6cdd1dull) ^ b) >> 11) * (1.0 / 9007199254740992.0);
}
template <typename T, std::size_t N> const T& Pick(const T (&list)[N], std::uint64_t a, std::uint64_t b) {
    // Chooses an entry by hash modulo N, fixed for each (a, b). Generated passes a different b for
    // each choice, so a spot's prefix and its clinic kind, for example, vary independently.
    return list[Mix(Mix(a) ^ b) % N];
}

bool EndsWith(const std::u16string& s, const std::u16string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The category of a place the table gives none, from the end of its name.
void Classify(Place& p) {
    // A place that already has a major category keeps it; only places the tables left empty are
    // classified.
    if (!p.cls.major.empty()) return;
    static const struct {
        const char16_t *end, *major, *minor;
    } kRules[] = {
        {u"초등학교", u"교육", u"초등학교"},   {u"중학교", u"교육", u"중학교"},
        {u"고등학교", u"교육", u"고등학교"},   {u"대학교", u"교육", u"대학교"},
        {u"학원", u"교육", u"학원"},           {u"경찰서", u"공공기관", u"경찰서"},
        {u"파출소", u"공공기관", u"경찰서"},   {u"우체국", u"공공기관", u"우체국"},
        {u"소방서", u"공공기관", u"소방서"},   {u"시청", u"공공기관", u"관공서"},
        {u"시의회", u"공공기관", u"관공서"},   {u"세무서", u"공공기관", u"관공서"},
        {u"교육청", u"공공기관", u"관공서"},   {u"사무소", u"공공기관", u"관공서"},
        {u"주민센터", u"공공기관", u"관공서"}, {u"군청", u"공공기관", u"관공서"},
        {u"구청", u"공공기관", u"관공서"},     {u"복지관", u"공공기관", u"관공서"},
        {u"공원", u"관광", u"공원"},           {u"도서관", u"관광", u"문화시설"},
        {u"문화회관", u"관광", u"문화시설"},   {u"박물관", u"관광", u"문화시설"},
        {u"미술관", u"관광", u"문화시설"},     {u"운동장", u"관광", u"체육시설"},
        {u"체육관", u"관광", u"체육시설"},     {u"마트", u"쇼핑", u"마트"},
        {u"슈퍼", u"쇼핑", u"마트"},           {u"편의점", u"쇼핑", u"편의점"},
        {u"시장", u"쇼핑", u"시장"},
    };
    // The first rule whose ending matches wins, so rule order matters. For example, 가람시청 ends with
    // 시청 and becomes 공공기관/관공서, and 나래시장 becomes 쇼핑/시장. A name that matches no rule, such as 소망교회,
    // stays without a category.
    for (const auto& r : kRules)
        if (EndsWith(p.name, r.end)) {
            p.cls = {r.major, r.minor};
            return;
        }
}

// A candidate position in km from the region's corner. arterial marks spots beside TownMain roads,
// the only spots where Generated can put fuel stations, LPG stations, banks and hotels.
struct Spot {
    double x = 0, y = 0;
    bool arterial = false;
};

// Places beside the streets: every 60 m along the city's and towns' streets and main roads, 15 m
// off the road on alternate sides.
std::vector<Spot> StreetSpots() {
    // The region's links are converted to km with the same metres per unit as PolylineMetres,
    // measured from SampleNet(0, 0).
    const NetModel m = BuildSampleRegion();
    const NetPoint origin = SampleNet(0, 0);
    auto km = [&](NetPoint p) {
        return std::pair<double, double>{(p.x - origin.x) * 0.27654 / 1000.0,
                                         (p.y - origin.y) * 0.30879 / 1000.0};
    };
    std::vector<Spot> out;
    // side is not reset between links, so the offset alternates across the whole run of spots
    // rather than restarting on each street.
    int side = 0;
    for (const NetLink& l : m.Links()) {
        // Streets are recognised by 번길 in their name and main roads by their type; every other
        // link gets no spots.
        const bool street = l.opt.name.find(u"번길") != std::u16string::npos;
        const bool arterial = l.type == RoadType::TownMain;
        if (!street && !arterial) continue;
        std::vector<NetPoint> pts{m.NodePoint(l.a)};
        pts.insert(pts.end(), l.shape.begin(), l.shape.end());
        pts.push_back(m.NodePoint(l.b));
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const auto [ax, ay] = km(pts[i - 1]);
            const auto [bx, by] = km(pts[i]);
            const double len = std::hypot(bx - ax, by - ay);
            // A segment shorter than 50 m yields no spots at all.
            if (len < 0.05) continue;
            // (nx, ny) is the unit normal pointing left of the direction from a to b; each spot is
            // pushed 15 m along it or against it.
            const double nx = -(by - ay) / len, ny = (bx - ax) / len;
            // Spots start 30 m in and repeat every 60 m while t stays below len - 25 m. A 200 m
            // segment gets t = 0.03, 0.09 and 0.15, three spots, because the next value, 0.21, is
            // past 0.175.
            for (double t = 0.03; t < len - 0.025; t += 0.06) {
                const double sgn = (side++ % 2) ? 0.015 : -0.015;
                Spot sp{ax + (bx - ax) * t / len + nx * sgn, ay + (by - ay) * t / len + ny * sgn, arterial};
                // A spot within 20 m of water, as SampleInWater judges it, is dropped, but it has
                // already used its side, so the alternation carries on.
                if (!SampleInWater(sp.x, sp.y, 0.02)) out.push_back(sp);
            }
        }
    }
    return out;
}

class PlaceMaker {
public:
    // Seeds the used names with every place already in the table, so no generated name repeats a
    // hand-placed one.
    explicit PlaceMaker(Builder& b) : m_b(b) {
        for (const Place& p : b.t.places) m_used.insert(p.name);
    }

    // Adds a place whose name is not taken yet (first of the candidates; else the first with a
    // number); false when the name would not fit the databases' 20 bytes.
    Place* Add(std::vector<std::u16string> names, const Spot& at, const char16_t* major,
               const char16_t* minor, bool numbered = true) {
        // Round 0 tries the names as given. With numbered set, rounds 1 to 3 retry the whole list
        // with a branch suffix before giving up.
        for (int round = 0; round < (numbered ? 4 : 1); ++round)
            for (const std::u16string& n0 : names) {
                // Round r appends the digit '1' + r and then 호점, so round 1 gives …2호점, round 2
                // …3호점 and round 3 …4호점; no name gets 1호점.
                const std::u16string n =
                    round == 0 ? n0 : n0 + std::u16string(1, static_cast<char16_t>(u'1' + round)) + u"호점";
                // The limit counts the bytes of the code page 949 form, not UTF-16 units. A
                // candidate that is too long or already used is skipped in favour of the next one.
                if (Utf16ToCp949(n).size() > 20 || m_used.count(n)) continue;
                m_used.insert(n);
                Place& p = m_b.P(nullptr, at.x, at.y, major, minor);
                p.name = n;
                return &p;
            }
        return nullptr;
    }

private:
    Builder& m_b;
    std::set<std::u16string> m_used;
};

// The neighbourhood (level 2) that holds a point, -1 when none.
int DongAt(const PlaceTable& t, double x, double y) {
    // Returns the first level-2 area, in table order, whose box holds the point. Districts and
    // villages are never returned.
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        if (t.areas[i].level != 2) continue;
        for (const KmBox& box : t.areas[i].boxes)
            if (box.Contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

// A neighbourhood's name without its last syllable (시청동 -> 시청).
std::u16string Stem(const std::u16string& name) {
    // Removes one UTF-16 unit, which for these names is one Hangul syllable; a one-unit name is
    // kept whole.
    return name.size() > 1 ? name.substr(0, name.size() - 1) : name;
}

void Generated(Builder& b) {
    static const char16_t* const kPrefix[] = {
        u"행복", u"소망", u"사랑",   u"햇살", u"푸른",   u"새봄", u"한빛", u"늘봄", u"미소",
        u"다정", u"우리", u"온누리", u"참",   u"바른",   u"좋은", u"하나", u"으뜸", u"제일",
        u"명품", u"원조", u"옛날",   u"할매", u"시골",   u"고향", u"맛나", u"청춘", u"별빛",
        u"달빛", u"솔향", u"들꽃",   u"느티", u"해오름", u"모두", u"튼튼", u"정성", u"한결"};
    static const char16_t* const kFood[] = {
        u"식당", u"국밥", u"칼국수", u"순대국",   u"갈비",   u"삼겹살", u"곱창",
        u"냉면", u"분식", u"김밥",   u"반점",     u"횟집",   u"추어탕", u"감자탕",
        u"보쌈", u"족발", u"닭갈비", u"막국수",   u"설렁탕", u"해장국", u"돈까스",
        u"초밥", u"짬뽕", u"찜닭",   u"부대찌개", u"쌈밥",   u"아구찜", u"백반"};
    static const char16_t* const kFast[] = {u"버거", u"치킨", u"피자", u"토스트", u"도넛", u"핫도그"};
    static const char16_t* const kClinic[] = {u"내과의원",     u"치과의원",  u"소아과의원", u"정형외과의원",
                                              u"이비인후과",   u"안과의원",  u"피부과의원", u"한의원",
                                              u"산부인과의원", u"가정의학과"};
    static const char16_t* const kBank[] = {u"국민은행", u"신한은행", u"우리은행",
                                            u"하나은행", u"농협은행", u"기업은행"};
    static const char16_t* const kShop[] = {u"마트", u"편의점", u"슈퍼",   u"문구",   u"꽃집",
                                            u"안경", u"서점",   u"세탁소", u"미용실", u"사진관",
                                            u"제과", u"카페",   u"부동산", u"철물",   u"정육점",
                                            u"떡집", u"태권도", u"피아노", u"학원",   u"헬스"};
    static const char16_t* const kRepair[] = {u"자동차정비", u"카센터", u"타이어", u"공업사", u"카클리닉"};
    const char16_t *med = u"의료", *fin = u"금융", *inn = u"숙박", *food = u"음식", *traffic = u"교통시설";

    std::vector<Spot> spots = StreetSpots();
    PlaceMaker make(b);
    const PlaceTable& t = b.t;
    std::set<std::pair<long, long>> taken; // 20 m squares already holding a place
    auto free = [&](const Spot& sp) {
        // Squares are 1/50 km = 20 m, keyed by the rounded values of x * 50 and y * 50. insert
        // returns true only for a new square, and in doing so it claims that square. A successful
        // check therefore reserves the square even when the following Add finds no name.
        return taken.insert({std::lround(sp.x * 50), std::lround(sp.y * 50)}).second;
    };
    // Hand-placed places reserve their squares first, so no generated place shares a square with
    // any of them.
    for (const Place& p : t.places) taken.insert({std::lround(p.x * 50), std::lround(p.y * 50)});

    // Each neighbourhood's own offices and schools, at the spots nearest its middle.
    int dongIndex = 0;
    for (std::size_t ai = 0; ai < t.areas.size(); ++ai) {
        const Area& a = t.areas[ai];
        // Only level-2 areas that have a parent are considered: neighbourhoods, towns and
        // townships.
        if (a.level != 2 || a.parent < 0) continue;
        const Area& district = t.areas[static_cast<std::size_t>(a.parent)];
        const bool city = district.name.rfind(u"가람시", 0) == 0;
        // A neighbourhood qualifies when its district's name starts with 가람시. A county area
        // qualifies only when it carries townLabel, which is set on three areas: 나래읍, 다솜면 and 바람면.
        if (!city && !a.townLabel) continue;
        const KmBox& box = a.boxes.front();
        const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        std::vector<std::size_t> near;
        for (std::size_t k = 0; k < spots.size(); ++k)
            if (box.Contains(spots[k].x, spots[k].y)) near.push_back(k);
        // Only the area's first box is searched. An area with fewer than 8 spots in it gets no
        // offices and does not advance dongIndex.
        if (near.size() < 8) continue;
        // Spots nearest the box centre come first, so the offices cluster in the middle of the
        // area.
        std::sort(near.begin(), near.end(), [&](std::size_t p, std::size_t q) {
            return std::hypot(spots[p].x - cx, spots[p].y - cy) <
                   std::hypot(spots[q].x - cx, spots[q].y - cy);
        });
        const std::u16string stem = Stem(a.name);
        std::vector<std::pair<std::vector<std::u16string>, std::pair<const char16_t*, const char16_t*>>> own =
            {
                {{a.name + (city ? u"주민센터" : u"사무소")}, {u"", u""}},
                {{stem + u"초등학교"}, {u"", u""}},
                {{stem + u"파출소"}, {u"", u""}},
            };
        // dongIndex varies the extra buildings from area to area. Index 0 gets a middle school and
        // a high school, index 1 a post office only, and index 3 a high school and a sports hall.
        if (dongIndex % 2 == 0) own.push_back({{stem + u"중학교"}, {u"", u""}});
        if (dongIndex % 3 == 0) own.push_back({{stem + u"고등학교", stem + u"여자고등학교"}, {u"", u""}});
        if (dongIndex % 3 == 1) own.push_back({{stem + u"우체국"}, {u"", u""}});
        if (dongIndex % 4 == 2) own.push_back({{stem + u"도서관"}, {u"", u""}});
        if (dongIndex % 5 == 3) own.push_back({{stem + u"체육관"}, {u"", u""}});
        // k walks the sorted list. Each building takes the next free spot, then three spots are
        // skipped so buildings don't sit side by side. Once the spots run out, the remaining
        // buildings are dropped.
        std::size_t k = 0;
        for (const auto& [names, cls] : own) {
            while (k < near.size() && !free(spots[near[k]])) ++k;
            if (k >= near.size()) break;
            make.Add(names, spots[near[k]], cls.first, cls.second, false);
            k += 3;
        }
        ++dongIndex;
    }
    for (const Area& a : t.areas)
        if (a.districtLabel) {
            // The district office near the district's label point.
            std::size_t best = 0;
            // Only arterial spots are candidates. If there is none, best stays 0 and the first
            // spot is used.
            double bestD = 1e9;
            for (std::size_t k = 0; k < spots.size(); ++k) {
                const double d = std::hypot(spots[k].x - a.labelX, spots[k].y - a.labelY);
                if (d < bestD && spots[k].arterial) best = k, bestD = d;
            }
            if (free(spots[best])) {
                Place* p =
                    make.Add({a.name.substr(a.name.find(u' ') + 1) + u"청"}, spots[best], u"", u"", false);
                if (p) p->landmark = true;
            }
        }

    // Shops, restaurants, clinics, banks, lodging and car services along the streets: busier in
    // the old centre, thinner at the edges.
    std::uint64_t serial = 0;
    for (std::size_t k = 0; k < spots.size(); ++k) {
        const Spot& sp = spots[k];
        // Spots that lie outside every neighbourhood box are skipped.
        const int dong = DongAt(t, sp.x, sp.y);
        if (dong < 0) continue;
        const double centre = std::hypot(sp.x - 12.1, sp.y - 11.5);
        // Density falls with distance from (12.1, 11.5) km. A spot 1 km away is filled with chance
        // 0.14, one 3 km away with 0.085, and one 5 km away with 0.065.
        const double share = centre < 2.0 ? 0.14 : (centre < 4.5 ? 0.085 : 0.065);
        // Because of the || order, a spot's square is claimed only when the draw succeeds.
        if (Rand(k, 1) >= share || !free(sp)) continue;
        ++serial;
        const std::u16string stem = Stem(t.areas[static_cast<std::size_t>(dong)].name);
        // Three prefixes from separate streams vary the candidate names. A given spot index always
        // draws the same three.
        const std::u16string pre = Pick(kPrefix, k, 2), pre2 = Pick(kPrefix, k, 20),
                             pre3 = Pick(kPrefix, k, 21);
        // The kinds by share: main roads carry the fuel stations, banks and hotels.
        static constexpr double kArterial[] = {0.06, 0.07, 0.15, 0.18, 0.21, 0.31,
                                               0.36, 0.41, 0.47, 0.53, 0.80};
        // The bounds are cumulative: kind is the first index whose bound exceeds r, or 11 (shops)
        // when none does. On an arterial, r = 0.10 gives kind 2, a bank. On a street the four zero
        // bounds rule out kinds 0-3; r = 0.5 gives kind 10, a restaurant, and any r of 0.67 or
        // more gives a shop.
        static constexpr double kStreet[] = {0.0, 0.0, 0.0, 0.0, 0.03, 0.11, 0.16, 0.20, 0.23, 0.29, 0.67};
        const double* upTo = sp.arterial ? kArterial : kStreet;
        const double r = Rand(k, 3);
        int kind = 0;
        while (kind < 11 && r >= upTo[kind]) ++kind;
        // The candidates are tried in this order, each followed by the ending: the first prefix,
        // the neighbourhood stem, the two other prefixes, then the first prefix joined to the
        // stem.
        auto names = [&](const std::u16string& end) {
            return std::vector<std::u16string>{pre + end, stem + end, pre2 + end, pre3 + end,
                                               pre + stem + end};
        };
        switch (kind) {
        case 0: {
            std::vector<std::u16string> n = names(u"주유소");
            // The self-service name goes second, right after the plain prefix name.
            n.insert(n.begin() + 1, pre + u"셀프주유소");
            Place* p = make.Add(n, sp, traffic, u"주유소");
            if (p) {
                // serial counts every spot that passed the draw, so station brands cycle through
                // 44-48 in that order.
                p->brand = 44 + static_cast<int>(serial % 5);
                p->hours = u"00:00-24:00";
            }
            break;
        }
        case 1:
            make.Add({stem + u"LPG충전소", pre + u"가스충전소", pre2 + u"LPG충전소"}, sp, traffic,
                     u"LPG충전소");
            break;
        case 2:
            make.Add({std::u16string(Pick(kBank, k, 4)) + u" " + stem + u"지점", stem + u"새마을금고",
                      stem + u"신협", std::u16string(Pick(kBank, k, 22)) + u" " + stem + u"점"},
                     sp, fin, u"은행");
            break;
        case 3:
            make.Add({pre + u"호텔", u"호텔" + pre, stem + u"호텔", pre2 + u"호텔"}, sp, inn, u"호텔");
            break;
        case 4:
            make.Add(names(u"모텔"), sp, inn, u"모텔");
            break;
        case 5:
            make.Add(names(Pick(kClinic, k, 5)), sp, med, u"병원");
            break;
        case 6:
            make.Add(names(u"약국"), sp, med, u"약국");
            break;
        case 7: {
            std::vector<std::u16string> n = names(u"주차장");
            n.insert(n.begin() + 1, stem + u"공영주차장");
            Place* p = make.Add(n, sp, traffic, u"주차장");
            // A public car park, recognised by 공영 in the chosen name, gets code 69 and any other
            // car park gets 31, matching the hand-placed car parks.
            if (p) p->brand = p->name.find(u"공영") != std::u16string::npos ? 69 : 31;
            break;
        }
        case 8:
            make.Add(names(Pick(kRepair, k, 7)), sp, traffic, u"정비소");
            break;
        case 9:
            make.Add(names(Pick(kFast, k, 9)), sp, food, u"패스트푸드");
            break;
        case 10:
            make.Add(names(Pick(kFood, k, 11)), sp, food, u"한식");
            break;
        default:
            // Shops get no category here. Classify later assigns one from the name ending (마트,
            // 편의점, 슈퍼), and the other shops stay without.
            make.Add(names(Pick(kShop, k, 14)), sp, u"", u"");
        }
    }
    // A few general hospitals on main roads, for the nearby search's hospitals.
    int hospitals = 0;
    // Tries every 997th spot and stops once 12 hospitals have been added.
    for (std::size_t k = 0; k < spots.size() && hospitals < 12; k += 997) {
        if (!spots[k].arterial || !free(spots[k])) continue;
        const int dong = DongAt(t, spots[k].x, spots[k].y);
        if (dong < 0) continue;
        if (make.Add({Stem(t.areas[static_cast<std::size_t>(dong)].name) + u"병원"}, spots[k], med, u"병원"))
            ++hospitals;
    }
}

// Moves each area's address-database position onto the nearest road of the region.
void AreaNodesOnRoads(Builder& b) {
    // Node positions are converted to km with the same origin and scales that StreetSpots uses.
    const NetModel m = BuildSampleRegion();
    const NetPoint origin = SampleNet(0, 0);
    std::vector<std::pair<double, double>> nodes;
    for (const NetNode& n : m.Nodes())
        nodes.push_back({(n.pt.x - origin.x) * 0.27654 / 1000.0, (n.pt.y - origin.y) * 0.30879 / 1000.0});
    for (Area& a : b.t.areas) {
        // Starts from the current node position. A road node outside every box of the area is
        // never chosen; if none lies inside, best stays 1e9 and the position is kept.
        double best = 1e9, bx = a.nodeX, by = a.nodeY;
        for (const auto& [x, y] : nodes) {
            const double d = std::hypot(x - a.nodeX, y - a.nodeY);
            bool inside = false;
            for (const KmBox& box : a.boxes) inside = inside || box.Contains(x, y);
            if (d < best && inside) best = d, bx = x, by = y;
        }
        // An area without dongLabel keeps its position when a road node within 250 m lies inside
        // it. Grid neighbourhoods always move to their nearest inside node.
        if (!a.dongLabel && best < 0.25) continue; // the hand-placed ones stand on their roads
        a.nodeX = bx;
        a.nodeY = by;
    }
}

} // namespace

int PlaceTable::ProvinceOf(int area) const {
    // Climbs parent links until it reaches a level-0 area. The result is -1 for a negative index,
    // or when the chain ends without reaching a province.
    while (area >= 0 && areas[static_cast<std::size_t>(area)].level > 0)
        area = areas[static_cast<std::size_t>(area)].parent;
    return area;
}

int PlaceTable::DistrictAt(double x, double y) const {
    // Returns the first level-1 area, in table order, whose box holds the point, or -1 when no
    // district or county holds it.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].level != 1) continue;
        for (const KmBox& box : areas[i].boxes)
            if (box.Contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

std::vector<NearbyEntry> SampleNearby(int category) {
    // Each row lists the minor classes its category matches. The second column is empty except in
    // category 7, which takes both hotels and motels.
    static const char16_t* const kMinor[10][2] = {
        {u"병원", u""},   {u"약국", u""}, {u"LPG충전소", u""}, {u"주유소", u""},     {u"정비소", u""},
        {u"주차장", u""}, {u"은행", u""}, {u"호텔", u"모텔"},  {u"패스트푸드", u""}, {u"지하철역", u""}};
    // Picture codes (the skin's "DisSymbol\Landmark\NNN") of the unbranded categories: hospital,
    // pharmacy, bank, hotel (motels their own), fast food and subway; LPG stations, repair shops,
    // fuel stations and car parks get brand codes below or in the place table.
    static constexpr int kCategoryCode[10] = {50, 51, 0, 0, 0, 0, 52, 53, 55, 56};
    static constexpr int kMotelCode = 54;
    std::vector<NearbyEntry> out;
    // A category outside 0-9 gives an empty list.
    if (category < 0 || category > 9) return out;
    auto endsWith = [](const std::u16string& s, const std::u16string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    int serial = 0;
    for (const Place& p : SamplePlaces().places) {
        // The second entry counts as empty when its first character is 0, so only category 7
        // admits a second class.
        if (p.cls.minor != kMinor[category][0] &&
            (kMinor[category][1][0] == 0 || p.cls.minor != kMinor[category][1]))
            continue;
        NearbyEntry e;
        e.x = p.x;
        e.y = p.y;
        // Facilities without a brand of their own carry their category's picture code.
        e.brand = p.brand != 0 ? p.brand : kCategoryCode[category];
        // A motel in category 7 takes code 54 even when it has a brand of its own.
        if (category == 7 && p.cls.minor == u"모텔") e.brand = kMotelCode;
        // serial counts every matched place, including hospitals that are skipped later, so the
        // alternating LPG and repair codes follow the full match order.
        ++serial;
        switch (category) {
        // For example, 가람중앙종합병원 becomes 가람중앙종합, while 미소치과의원 is dropped unless its code page 949
        // form is longer than 16 bytes.
        case 0:
            // Hospitals; clinics whose names take no "병원" stay out, but for a name too long
            // to take it (the reader keeps it whole).
            if (endsWith(p.name, u"병원"))
                e.name = p.name.substr(0, p.name.size() - 2);
            else if (Utf16ToCp949(p.name).size() > 16)
                e.name = p.name;
            else
                continue;
            break;
        case 1:
            e.name = endsWith(p.name, u"약국") ? p.name.substr(0, p.name.size() - 2) : p.name;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            e.name.clear(); // 8-byte records carry no name
            // LPG stations alternate between codes 10 and 11, and repair shops between 20 and 21,
            // following serial.
            if (category == 2) e.brand = 10 + serial % 2;
            if (category == 4) e.brand = 20 + serial % 2;
            break;
        case 6: {
            // The name is cut just before 은행 unless it starts with it, so 국민은행 가람점 gives 국민. 가람신협
            // has no 은행 and stays whole.
            const std::size_t bank = p.name.find(u"은행");
            e.name = bank != std::u16string::npos && bank > 0 ? p.name.substr(0, bank) : p.name;
            break;
        }
        default:
            e.name = p.name;
        }
        out.push_back(e);
    }
    return out;
}

NetPoint SampleNet(double eastKm, double northKm) {
    return KmToNet(kRegionX, kRegionY, eastKm, northKm);
}

const PlaceTable& SamplePlaces() {
    // Built once on the first call; every later call returns the same table.
    static const PlaceTable table = [] {
        // The order matters. Generated reads the areas and the hand-placed places' names and
        // squares. AreaNodesOnRoads then adjusts the area nodes. Classify runs last, so generated
        // places left without a category get one from their names.
        Builder b;
        Areas(b);
        Places(b);
        Generated(b);
        AreaNodesOnRoads(b);
        for (Place& p : b.t.places) Classify(p);
        int n = 0;
        for (Place& p : b.t.places) {
            // n is each place's 1-based position in the table, so its phone number depends on the
            // order in which places were added.
            p.district = b.t.DistrictAt(p.x, p.y);
            ++n;
            char phone[32];
            // n = 3 gives 031-503-1111, since 3 * 37 = 111. Because % binds before +, the last
            // group always stays within 1000-9999.
            std::snprintf(phone, sizeof phone, "031-5%02d-%04d", n % 100, 1000 + n * 37 % 9000);
            // Every seventh place and the parks have no telephone.
            const bool park = p.name.find(u"공원") != std::u16string::npos;
            // Places with n = 7, 14, ... and any name containing 공원 get no phone; park names also
            // get no default hours.
            if (n % 7 != 0 && !park)
                for (const char* c = phone; *c; ++c) p.phone += static_cast<char16_t>(*c);
            if (p.hours.empty() && !park) p.hours = u"09:00-18:00";
            p.intro = p.name + u"입니다.";
        }
        // One long introduction (3,000 bytes in code page 949: 1,500 syllables).
        for (Place& p : b.t.places)
            if (p.name == u"가람호수공원") {
                // The repeated sentence is 24 syllables long, so 63 copies are appended (1,512
                // units) before the text is cut to 1,500.
                p.intro.clear();
                while (p.intro.size() < 1500) p.intro += u"가람호수공원은호수를따라걷는산책길이아름답습니다";
                p.intro.resize(1500);
            }
        return std::move(b.t);
    }();
    return table;
}

} // namespace mkdev
