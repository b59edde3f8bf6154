// The interest-stock file and the stock search text under arbitrary bytes. The first input byte
// splits the rest: a search text of that many bytes (at most 60), then the file. The keeper
// reads the file over a small stock store, every list is walked, the text is looked up, a stock
// is added, and the list as a save writes it is read back unchanged: at most 20 stocks, names
// NUL-terminated within their field, the file 4 + 33 bytes per stock. The store's tables and
// the file are memory files.
#include "fuzz/FuzzScratch.h"
#include "broadcast/Stock.h"
#include "broadcastpages/DARCStock.h"
#include "broadcastpages/SearchStock.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

void Put(const char16_t* cePath, const void* bytes, std::size_t size) {
    if (!MemoryFiles::Put(cePath, bytes, size)) std::abort();
}

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Three stocks (codes 1, 593 'A' and 7) and the four markets.
std::string Items() {
    std::string s = Le32(3);
    for (const auto& [key, name] : {std::pair<std::uint32_t, std::string>{0x100, "AB"},
                                    {0x700, "x"},
                                    {0x25141, std::string("\xBB\xEF\xBC\xBA")}}) {
        s += Le32(key) + std::string(1, static_cast<char>(name.size())) + name;
    }
    return s;
}

// The configuration of device type 0, which names the file; the stock store opened once.
CNaviConfig& Config() {
    static CNaviConfig* config = [] {
        std::string pattern = MakeFuzzScratch("velko-stock-fuzz");
        DeviceRoot::SetRoot(pattern);
        const std::string items = Items();
        Put(u"\\Map\\DARC\\SIMID.bin", items.data(), items.size());
        Put(u"\\Map\\DARC\\SIMTable01.bin", "\x01\x01K", 3);
        CStock::instance()->openFile(CString(u"\\Map"));
        auto* c = new CNaviConfig();
        c->SetDeviceType(0);
        c->SetValue(SettingId::CurrentStorage, 0);
        return c;
    }();
    return *config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CNaviConfig& config = Config();
    static const CString path = config.GetItemPath(u"관심종목", -1);
    const std::size_t textLength = size ? std::min<std::size_t>(data[0], 60) : 0;
    const std::size_t start = size ? 1 : 0;
    const std::size_t taken = std::min(textLength, size - start);
    const std::string text(reinterpret_cast<const char*>(data + start), taken);
    Put(path.GetString(), data + start + taken, size - start - taken);

    CDARCStock::instance()->SetConfigPointer(&config);
    SearchStock* keeper = SearchStock::instance();
    const int count = keeper->GetStockInterestCount();
    if (count < 0 || count > SearchStock::kMaxInterest) __builtin_trap();
    for (int i = 0; i < count; ++i) {
        StockInterest s;
        if (!keeper->GetInfoForInterestSel(i, s)) __builtin_trap();
        if (s.name[StockIndex::kNameBytes] != 0) __builtin_trap();
        s.ChangeText();
    }
    const int found = keeper->FindCodeOrName(text.c_str());
    if (found < -1 || found >= keeper->GetStockIndexCount()) __builtin_trap();
    StockMarket m;
    for (int i = 0; i < keeper->GetMarketCount(); ++i) keeper->GetStockMarketForIndex(i, m);
    keeper->AddInterest(593, 'A', text.c_str());
    const std::vector<unsigned char> saved = keeper->InterestFileBytes();
    SearchStock::destruct();

    if (saved.size() < 4 || (saved.size() - 4) % 33 != 0) __builtin_trap();
    Put(path.GetString(), saved.data(), saved.size());
    SearchStock* again = SearchStock::instance();
    if (static_cast<std::size_t>(again->GetStockInterestCount()) != (saved.size() - 4) / 33) __builtin_trap();
    if (again->InterestFileBytes() != saved) __builtin_trap();
    SearchStock::destruct();
    CDARCStock::destruct();
    return 0;
}
