// velko-area --root DIR [--gu] X,Y [X,Y ...]: the district and neighbourhood of map points,
// from the area tables of the device's search database folder.
// velko-area --root DIR --nearby C --at X,Y: the ten nearest facilities of category C (0..9)
// around a network position. Prints key=value lines (UTF-8; a value holding spaces in double
// quotes).
#include "admin/AdminSearch.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MapDataFolder.h"
#include "search/NeighManage.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/StandardOutput.h"
#include "tools/common/KeyValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string U8(const char* cp949) {
    return Cp949ToUtf8(std::string(cp949, strnlen(cp949, 25)));
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-area", "--root DIR [--gu] X,Y [X,Y ...]\n--root DIR --nearby C --at X,Y",
        "Names the district and neighbourhood of map points, or lists the ten facilities of "
        "a category nearest a network position.");
    std::string root;
    bool guOnly = false;
    int category = -1;
    velko::NumberPair at;
    std::vector<velko::NumberPair> points;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Flag("--gu", guOnly, "the district alone");
    cli.Positionals(points, velko::MapPoint(), "map points to name (network units are for --at)");
    cli.Option("--nearby", category, velko::Whole("C", 0, 9), "the facility category listed");
    cli.Option("--at", at, velko::NetworkPoint(),
               "the position the facilities are nearest (hit= lines give x= y= in point-file units)");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    const bool nearby = cli.Given("--nearby") || cli.Given("--at");
    if (nearby && (!cli.Given("--nearby") || !cli.Given("--at")))
        return cli.Refuse("--nearby C and --at X,Y go together");
    if (nearby && (!points.empty() || guOnly))
        return cli.Refuse("--nearby lists facilities; it names no points");
    if (!nearby && points.empty()) return cli.Refuse("no map point X,Y to name");
    DeviceRoot::SetRoot(root);
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-area", cli.Given("--root"), folder); code >= 0)
        return code;

    if (nearby) {
        const long x = static_cast<long>(at.x), y = static_cast<long>(at.y);
        const char16_t* file = CNeighManage::CategoryFile(category);
        if (!file) return cli.Fail("the device has no facility file of category " + std::to_string(category));
        CNeighManage neigh;
        neigh.InitNeighManage(category, x, y, folder.c_str(), file);
        for (int i = 0; i < neigh.GetCount(); ++i) {
            std::uint8_t brand = 0;
            std::int32_t hx = 0, hy = 0, distance = 0, bearing = 0, level = 0;
            char name[21] = {};
            neigh.GetFacility(i, brand, hx, hy, distance, bearing, level, name);
            std::printf("hit=%d name=%s brand=%u distance=%d bearing=%d level=%d x=%d y=%d\n", i,
                        velko::KeyValueText(U8(name)).c_str(), brand, distance, bearing, level, hx, hy);
        }
        std::printf("count=%d\n", neigh.GetCount());
        if (neigh.GetCount() == 0) {
            velko::FlushStandardOutput();
            return cli.Fail("nothing found: no facility of category " + std::to_string(category) + " near " +
                            std::to_string(x) + "," + std::to_string(y));
        }
        return 0;
    }
    CAdminSearch search;
    if (!search.OpenTbl((Utf16ToCp949(folder) + "\\SearchDB\\").c_str()))
        return cli.Fail("cannot open the area tables in " + Utf16ToUtf8(folder) + "\\SearchDB");
    int named = 0;
    for (const velko::NumberPair& p : points) {
        const long x = static_cast<long>(p.x), y = static_cast<long>(p.y);
        char answer[25] = {}, gu[25] = {};
        const int found = guOnly ? search.GetGuName(x, y, answer) : search.DoSrch(x, y, answer);
        if (found) ++named;
        search.GetGuName(x, y, gu);
        std::string dong;
        const std::string whole = U8(answer), district = U8(gu);
        if (!guOnly && found && whole.size() > district.size() + 1) dong = whole.substr(district.size() + 1);
        std::printf("x=%ld y=%ld found=%d gu=%s dong=%s answer=%s\n", x, y, found,
                    velko::KeyValueText(found ? district : "").c_str(), velko::KeyValueText(dong).c_str(),
                    velko::KeyValueText(found ? whole : "").c_str());
    }
    // Nothing found is a failed job; one point of several named is a job done.
    if (named == 0) {
        velko::FlushStandardOutput();
        return cli.Fail(points.size() == 1
                            ? "nothing found: the point lies in no district of the area tables"
                            : "nothing found: none of the points lies in a district of the area tables");
    }
    return 0;
}
