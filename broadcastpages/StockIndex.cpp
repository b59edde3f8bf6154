/*
 * Fills a stock's fixed-width name field from raw bytes and gives the order that the stock lists
 * sort by.
 */
#include "broadcastpages/StockIndex.h"

#include "broadcast/StoreFile.h"

#include <cstring>

StockIndex::StockIndex(WORD stockCode, BYTE stockSuffix, const char* text, std::size_t length)
    : code(stockCode), suffix(stockSuffix) {
    SetName(text, length);
}

void StockIndex::SetName(const char* text, std::size_t length) {
    // Clearing first leaves every byte after the copied prefix NUL, which StockOrderLess needs
    // because it compares all 30 bytes.
    std::memset(name, 0, sizeof name);
    if (!text) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t used = 0;
    while (used < length && bytes[used] != 0) ++used;
    // The scan stops at length or at the first NUL; Cp949Prefix then gives how many of those
    // bytes, at most 30, are copied.
    std::memcpy(name, text, Cp949Prefix(bytes, used, kNameBytes));
}

bool StockOrderLess(const StockIndex& a, const StockIndex& b) {
    // memcmp compares as unsigned bytes; the fields are NUL-padded to their full width.
    const int byName = std::memcmp(a.name, b.name, StockIndex::kNameBytes);
    if (byName != 0) return byName < 0;
    if (a.code != b.code) return a.code < b.code;
    return a.suffix < b.suffix;
}
