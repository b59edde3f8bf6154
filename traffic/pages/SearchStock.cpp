/*
 * Keeps the stock pages' lists in memory and refreshes their quotations from the CDARCStock store
 * each time an entry is read. The constructor loads everything under the lock in a fixed order:
 * the interest file, the four markets, then a full walk of the store for the stock list. Each
 * getter copies an entry out while holding the lock, and the quotation getters refresh the stored
 * copy first. Exit saves the interest list before the lists are emptied and the keeper is deleted.
 */
#include "traffic/pages/SearchStock.h"

#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "traffic/pages/DARCStock.h"
#include "traffic/receiver/ReceiverUtil.h"
#include "traffic/receiver/StoreFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by instance, destruct and Exit; whichever deletes the keeper also resets this, so the
// next instance() builds a new one.
SearchStock* g_searchStock = nullptr;

// The position in this array is the market number passed to the store; MakeStockTitle converts
// each name to CP949.
const char16_t* const kMarketNames[] = {u"KOSPI", u"KOSDAQ", u"KOSPI200", u"선물"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accepts printable ASCII after the digits; space and control bytes fail, while 'A' (65) passes.
bool IsSuffixByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 33 && b <= 127;
}

// Does no checking itself; callers pass only runs already checked as digits, so "00593" with count
// 5 gives 593.
int DigitsValue(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

SearchStock* SearchStock::instance() {
    if (!g_searchStock) g_searchStock = new SearchStock();
    return g_searchStock;
}

void SearchStock::destruct() {
    delete g_searchStock;
    g_searchStock = nullptr;
}

// m_config can be read from m_store here because m_store is declared first and so is initialized
// first.
SearchStock::SearchStock() : m_store(CDARCStock::instance()), m_config(m_store->GetConfigPointer()) {
    CSingleLock lock(&m_lock, TRUE);
    InterestOpen();
    MakeStockTitle();
    MakeAllStock();
}

void SearchStock::SetConfigPointer(CNaviConfig* config) {
    CSingleLock lock(&m_lock, TRUE);
    m_config = config;
}

void SearchStock::Exit() {
    {
        CSingleLock lock(&m_lock, TRUE);
        InterestSave();
        m_markets.clear();
        m_interests.clear();
        m_stocks.clear();
    }
    // Reset before the delete so instance() never hands out the deleted keeper.
    if (g_searchStock == this) g_searchStock = nullptr;
    delete this;
}

CString SearchStock::InterestPath() const {
    // With no config the path is empty, and both InterestOpen and InterestSave then do nothing.
    return m_config ? m_config->GetItemPath(u"관심종목", -1) : CString();
}

void SearchStock::FillQuotation(StockInterest& stock) {
    // The store fills the quotation in place; on a miss the old values are cleared so a stale
    // price is not kept.
    if (!m_store->getStockDataByCode(stock, stock.code, stock.suffix)) stock.ClearQuotation();
}

void SearchStock::FillMarket(StockMarket& market) {
    if (!m_store->getMarketDataByCode(market, market.number)) market.ClearData();
}

void SearchStock::InterestOpen() {
    m_interests.clear();
    const CString path = InterestPath();
    if (path.IsEmpty()) return;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    unsigned char head[4] = {};
    DWORD read = 0;
    if (ReadFile(file, head, sizeof head, &read, nullptr) && read == sizeof head) {
        // Little-endian: the bytes 14 00 00 00 give 20.
        const std::uint32_t count = static_cast<std::uint32_t>(head[0] | head[1] << 8 | head[2] << 16) |
                                    static_cast<std::uint32_t>(head[3]) << 24;
        // A longer list than the page keeps is cut to its first 20 stocks; a file that ends early
        // gives the whole records it holds.
        const std::uint32_t wanted = std::min<std::uint32_t>(count, kMaxInterest);
        // At most 20 × 33 = 660 bytes; a count of 0 gives an empty buffer and no read.
        std::vector<unsigned char> records(wanted * kRecordSize);
        DWORD got = 0;
        if (!records.empty() &&
            ReadFile(file, records.data(), static_cast<DWORD>(records.size()), &got, nullptr)) {
            // Only whole records are taken: 86 bytes read (33 + 33 + 20) give the records at 0 and
            // 33. The file's order is kept without sorting.
            for (DWORD at = 0; at + kRecordSize <= got; at += kRecordSize) {
                const unsigned char* r = records.data() + at;
                // Each record holds the code at bytes 0–1, the suffix at byte 2 and the name at
                // bytes 3–32.
                StockInterest stock(StockIndex(static_cast<WORD>(r[0] | r[1] << 8), r[2],
                                               reinterpret_cast<const char*>(r + 3), StockIndex::kNameBytes));
                FillQuotation(stock);
                m_interests.push_back(stock);
            }
        }
    }
    CloseHandle(file);
}

std::vector<unsigned char> SearchStock::PackInterests() const {
    std::vector<unsigned char> bytes;
    // The result is 4 + 33 bytes per stock, so 20 stocks give 664 bytes.
    PutU32(bytes, static_cast<std::uint32_t>(m_interests.size()));
    for (const StockInterest& s : m_interests) {
        PutU16(bytes, s.code);
        bytes.push_back(s.suffix);
        bytes.insert(bytes.end(), s.name, s.name + StockIndex::kNameBytes);
    }
    return bytes;
}

std::vector<unsigned char> SearchStock::InterestFileBytes() {
    CSingleLock lock(&m_lock, TRUE);
    return PackInterests();
}

bool SearchStock::InterestSave() {
    const CString path = InterestPath();
    if (path.IsEmpty()) return false;
    // False when there is no path; otherwise WriteFileAside's result.
    return WriteFileAside(path, PackInterests());
}

void SearchStock::MakeStockTitle() {
    m_markets.clear();
    for (int i = 0; i < 4; ++i) {
        StockMarket market(static_cast<BYTE>(i), Utf16ToCp949(kMarketNames[i]).c_str());
        FillMarket(market);
        m_markets.push_back(market);
    }
}

void SearchStock::MakeAllStock() {
    m_stocks.clear();
    // If the store cannot start a walk, the stock list stays empty.
    if (!m_store->readyTravel()) return;
    for (;;) {
        // The buffer is zeroed again on each round, so no name carries bytes over from the one
        // before.
        char name[256] = {};
        WORD code = 0;
        BYTE suffix = 0;
        if (!m_store->nextCode(name, sizeof name, code, suffix)) break;
        m_stocks.emplace_back(code, suffix, name, std::strlen(name));
    }
    std::sort(m_stocks.begin(), m_stocks.end(), StockOrderLess);
}

int SearchStock::AddInterest(WORD code, BYTE suffix, const char* name) {
    CSingleLock lock(&m_lock, TRUE);
    // Both the limit and a repeated code and suffix answer 0 and leave the list unchanged.
    if (static_cast<int>(m_interests.size()) >= kMaxInterest) return 0;
    for (const StockInterest& s : m_interests)
        if (s.code == code && s.suffix == suffix) return 0;
    StockInterest stock(StockIndex(code, suffix, name, name ? std::strlen(name) : 0));
    // The quotation is filled on the next GetInfoForInterestSel or ReUpdate.
    stock.ClearQuotation();
    m_interests.push_back(stock);
    // Sorting moves entries, so any index a caller held from before the add may now point at
    // another stock.
    std::sort(m_interests.begin(), m_interests.end(), StockOrderLess);
    return 1;
}

int SearchStock::DeleteInterest(int index) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_interests.size())) return 0;
    // Erasing keeps the rest in order, so no sort is needed.
    m_interests.erase(m_interests.begin() + index);
    return 1;
}

int SearchStock::GetInfoForInterestSel(int index, StockInterest& out) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_interests.size())) return 0;
    StockInterest& stock = m_interests[static_cast<std::size_t>(index)];
    // Refreshes the list's own copy before copying it out, so the list keeps the latest quotation.
    FillQuotation(stock);
    out = stock;
    return 1;
}

int SearchStock::GetInfoForStockIndexSel(int index, StockInterest& out) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_stocks.size())) return 0;
    // Works on a copy; the stock list itself holds no quotations.
    out = StockInterest(m_stocks[static_cast<std::size_t>(index)]);
    FillQuotation(out);
    return 1;
}

int SearchStock::GetInfoForCode(WORD code, BYTE suffix, StockInterest& out) {
    CSingleLock lock(&m_lock, TRUE);
    // Does not look in either list and always answers 1.
    out.code = code;
    out.suffix = suffix;
    FillQuotation(out);
    return 1;
}

int SearchStock::GetStockIndexForAllSel(int index, StockIndex& out) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_stocks.size())) return 0;
    out = m_stocks[static_cast<std::size_t>(index)];
    return 1;
}

int SearchStock::GetStockMarketForIndex(int index, StockMarket& out) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_markets.size())) return 0;
    StockMarket& market = m_markets[static_cast<std::size_t>(index)];
    FillMarket(market);
    out = market;
    return 1;
}

int SearchStock::GetMarketCount() {
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_markets.size());
}

int SearchStock::GetStockInterestCount() {
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_interests.size());
}

int SearchStock::GetStockIndexCount() {
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_stocks.size());
}

int SearchStock::ReUpdate() {
    CSingleLock lock(&m_lock, TRUE);
    for (StockInterest& s : m_interests) FillQuotation(s);
    for (StockMarket& m : m_markets) FillMarket(m);
    return 0;
}

// A linear scan; callers already hold the lock.
int SearchStock::FindCode(WORD code, BYTE suffix) const {
    for (std::size_t i = 0; i < m_stocks.size(); ++i)
        if (m_stocks[i].code == code && m_stocks[i].suffix == suffix) return static_cast<int>(i);
    return -1;
}

int SearchStock::FindCodeOrName(const char* text) {
    CSingleLock lock(&m_lock, TRUE);
    if (!text || !text[0]) return -1;
    const std::size_t length = std::strlen(text);
    // The code text the lists show: five digits, then the suffix character (none for suffix 0).
    if (length >= 5 && std::all_of(text, text + 5, IsDigit) && (length == 5 || IsSuffixByte(text[5]))) {
        const int code = DigitsValue(text, 5);
        // Five digits can reach 99999, which does not fit in a WORD, so such a text skips straight
        // to the next form.
        if (code <= 0xFFFF) {
            const int found = FindCode(static_cast<WORD>(code), static_cast<BYTE>(length == 5 ? 0 : text[5]));
            if (found >= 0) return found;
        }
    }
    // Four digits and a suffix byte.
    if (length >= 5 && std::all_of(text, text + 4, IsDigit) && IsSuffixByte(text[4])) {
        const int found = FindCode(static_cast<WORD>(DigitsValue(text, 4)), static_cast<BYTE>(text[4]));
        if (found >= 0) return found;
    }
    // By name. The names hold 30 bytes: a longer text is compared as its first 30 bytes cut on a
    // character boundary, the way the names were cut, and must then be the whole name.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const bool longer = length > StockIndex::kNameBytes;
    // Cp949Prefix gives the byte length to compare, at most 30 and on a character boundary; a
    // 40-byte run of two-byte characters compares 30 bytes.
    const std::size_t compared = longer ? Cp949Prefix(bytes, length, StockIndex::kNameBytes) : length;
    for (std::size_t i = 0; i < m_stocks.size(); ++i) {
        const char* name = m_stocks[i].name;
        if (std::memcmp(name, text, compared) != 0) continue;
        if (longer && name[compared] != 0) continue;
        // The list is sorted, so the first match wins: "삼" finds 삼성 before 삼양.
        return static_cast<int>(i);
    }
    return -1;
}
