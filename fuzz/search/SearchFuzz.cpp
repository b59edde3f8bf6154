// Feeds arbitrary bytes to every search database reader: the bytes become the name database,
// the address database, the point-of-interest database, a theme file and a nearby-facility
// file in turn (with a small valid admin-name table beside them), and each reader runs its
// queries over them. The same bytes lie beside the name database as its word index. Every file
// is a memory file; the theme reader lists its folder on disk, so an empty theme file lies
// there for it to find, and the memory file answers its open.
#include "fuzz/FuzzScratch.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"
#include "search/CateIndex.h"
#include "search/NameDBFile.h"
#include "search/NameMatcher.h"
#include "search/NeighManage.h"
#include "search/PoiFile.h"
#include "search/SrchAddr.h"
#include "search/ThemeDB.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Put(const char16_t* cePath, const void* data, std::size_t size) {
    if (!MemoryFiles::Put(cePath, data, size)) std::abort();
}

void SetUpRoot() {
    static const bool ready = [] {
        std::string pattern = MakeFuzzScratch("velko-fuzz-search");
        std::filesystem::create_directories(pattern + "/Theme");
        std::FILE* f = std::fopen((pattern + "/Theme/T.thm").c_str(), "wb");
        if (!f) std::abort();
        std::fclose(f);
        DeviceRoot::SetRoot(pattern);
        // Admin names: a 40-byte header naming offset 40, then two 20-byte names.
        std::string admin(80, '\0');
        admin.replace(0, 5, "3 1 0");
        admin[32] = 40;
        admin.replace(40, 2, "\xB0\xA1");
        admin.replace(60, 2, "\xB3\xAA");
        Put(u"A.db", admin.data(), admin.size());
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpRoot();
    Put(u"N.db", data, size);
    Put(u"nVelko.idx", data, size);
    Put(u"Theme\\T.thm", data, size);
    Put(u"F.MDC", data, size);
    const char* queries[] = {"\xB0\xA1", "\xB0\xA1\xB6\xF7", "L", "LG\xC1\xD6", "\xB0\xA1 x"};
    {
        CNameDBFile db;
        if (db.OpenOn(u"N.db", u"A.db"))
            for (const char* q : queries) {
                db.Search(q);
                NameHit hit;
                for (int i = 0; i < db.GetCount() && i < 20; ++i) db.GetHit(i, hit);
            }
        _VERSION_INFO v;
        CNameDBFile::ReadVersion(u"N.db", v);
    }
    {
        CNameMatcher m;
        if (m.OpenOn(u"N.db", u"A.db")) {
            m.Search("\xB0\xA1 L");
            m.Search("\xB0\xA1\xB6\xF7 LG\xC1\xD6");
        }
    }
    {
        CCateIndex c;
        if (c.OpenOn(u"N.db", u"A.db")) {
            for (int l = 0; l < 4; ++l)
                for (int i = 0; i < c.GetListCount(l) && i < 4; ++i) {
                    char name[31];
                    c.GetItemName(l, i, name);
                    c.Select(l, i);
                }
            NameHit hit;
            for (int i = 0; i < c.GetFacilityCount() && i < 20; ++i) c.GetHit(i, hit);
        }
    }
    {
        CSrchAddr a;
        if (a.OpenOn(u"N.db", u"A.db")) {
            for (int l = 0; l < 4; ++l) {
                for (int i = 0; i < a.GetListCount(l) && i < 4; ++i) a.Search(l, i);
                a.SetDepth(l);
                a.Search(0, 12, 3);
                a.Search(1, 70000, 0);
            }
        }
    }
    {
        CPoiFile poi;
        if (poi.Open(u"N.db")) {
            _POI_RESULT r;
            for (int n = 0; n < 8; ++n) poi.ReadPOI(n, r);
        }
    }
    {
        CThemeDB t;
        if (t.Init(u"Theme") && t.LoadTheme(0)) {
            t.SetCurrentPos(1000, 1000);
            for (int mode = 0; mode < 3; ++mode) {
                t.Search(0, "", mode);
                t.Search(5, "\xB0\xA1", mode);
                ThemeRow row;
                for (int i = 0; i < t.GetCount() && i < 20; ++i) t.GetRow(i, row);
            }
            std::vector<_POI_ITEM> items;
            for (int k = 0; k < 4; ++k) t.GetDetail(k, items);
        }
    }
    {
        CNeighManage neigh;
        for (int category : {0, 3, 6})
            for (long y : {11910000L, 13485000L, 13889999L})
                neigh.InitNeighManage(category, 45729000, y, u"", u"F.MDC");
    }
    return 0;
}
