/*
 * Forwards each stock operation to the stock store's singleton. Quotation and market lookups read
 * into a local packed record and copy it into the page's value object only on success, so a failed
 * lookup leaves the caller's object as it was. The object itself only keeps the configuration
 * pointer, and it lives from the first instance() call until destruct().
 */
#include "broadcastpages/DARCStock.h"

#include "broadcast/Stock.h"

namespace {
CDARCStock* g_stock = nullptr;
}

// Created lazily on first use. destruct() deletes it and clears the pointer, so the next call
// builds a fresh object with no configuration pointer.
CDARCStock* CDARCStock::instance() {
    if (!g_stock) g_stock = new CDARCStock();
    return g_stock;
}

void CDARCStock::destruct() {
    delete g_stock;
    g_stock = nullptr;
}

// The store reports into an unsigned long, so a local receives it and the value is narrowed to the
// caller's DWORD; count is written even when the store returns failure.
int CDARCStock::getCount(DWORD& count) {
    unsigned long n = 0;
    const int result = CStock::instance()->getCount(n);
    count = static_cast<DWORD>(n);
    return result;
}

int CDARCStock::readyTravel() {
    return CStock::instance()->readyTravel();
}

int CDARCStock::nextCode(char* name, int size, WORD& code, BYTE& suffix) {
    return CStock::instance()->nextCode(name, size, code, suffix);
}

// Copies the eight quotation fields one by one; the page object's code, suffix and name are not
// touched.
void CDARCStock::CopyQuotation(const SIM& item, StockInterest& out) {
    out.price = item.price;
    out.direction = item.direction;
    out.change = item.change;
    out.volume = item.volume;
    out.high = item.high;
    out.low = item.low;
    out.ask = item.ask;
    out.bid = item.bid;
}

// validity is cast to a 32-bit int; the other six fields are copied as they are.
void CDARCStock::CopyMarket(const MARKET_STATUS& status, StockMarket& out) {
    out.value = status.value;
    out.change = status.change;
    out.field3 = status.field3;
    out.field4 = status.field4;
    out.field5 = status.field5;
    out.field6 = status.field6;
    out.validity = static_cast<std::int32_t>(status.validity);
}

// The store fills a local SIM first, so on a 0 return out keeps whatever the caller had in it.
int CDARCStock::getStockDataByCode(StockInterest& out, WORD code, BYTE suffix) {
    SIM item;
    if (!CStock::instance()->getStockDataByCode(item, code, suffix)) return 0;
    CopyQuotation(item, out);
    return 1;
}

int CDARCStock::getMarketDataByCode(StockMarket& out, BYTE market) {
    MARKET_STATUS status;
    if (!CStock::instance()->getMarketDataByCode(status, market)) return 0;
    CopyMarket(status, out);
    return 1;
}

int CDARCStock::isMarketFinished(int& closed) {
    return CStock::instance()->isMarketFinished(closed);
}

int CDARCStock::GetLastUpdatedTime(CTime& time) {
    return CStock::instance()->GetLastUpdatedTime(time);
}
