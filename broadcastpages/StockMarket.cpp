/*
 * Builds a market from its number and name, and resets its market fields.
 */
#include "broadcastpages/StockMarket.h"

#include "broadcast/StoreFile.h"

#include <cstring>

StockMarket::StockMarket(BYTE marketNumber, const char* marketName) : number(marketNumber) {
    if (!marketName) return;
    const std::size_t length = std::strlen(marketName);
    // The name is cut to at most 30 bytes by Cp949Prefix, and the rest stays zero from its
    // initializer, so the name ends in a NUL.
    std::memcpy(name, marketName,
                Cp949Prefix(reinterpret_cast<const unsigned char*>(marketName), length, sizeof name - 1));
}

void StockMarket::ClearData() {
    value = 0;
    change = 0;
    field3 = 0;
    field4 = 0;
    field5 = 0;
    field6 = 0;
    validity = -1;
}
