/*
 * Formats stock numbers for display: values with thousands grouped, and codes as five digits plus
 * a suffix character.
 */
#include "broadcastpages/StockText.h"

CString StockGroupedNumber(std::uint64_t value) {
    CString text;
    // The branch follows the magnitude: 1234567 takes the third and gives "1,234,567"; 1000000000
    // and above print without commas.
    if (value < 1000u)
        text.Format(u"%llu", static_cast<unsigned long long>(value));
    else if (value < 1000000u)
        text.Format(u"%llu,%03llu", static_cast<unsigned long long>(value / 1000),
                    static_cast<unsigned long long>(value % 1000));
    else if (value < 1000000000u)
        text.Format(u"%llu,%03llu,%03llu", static_cast<unsigned long long>(value / 1000000),
                    static_cast<unsigned long long>(value / 1000 % 1000),
                    static_cast<unsigned long long>(value % 1000));
    else
        text.Format(u"%llu", static_cast<unsigned long long>(value));
    return text;
}

CString StockCodeText(WORD code, BYTE suffix) {
    CString text;
    // %05ld pads with zeros to five digits, so code 593 with suffix 'A' gives "00593A"; a WORD
    // never exceeds 65535, so the code never takes more than five digits.
    if (suffix == 0)
        text.Format(u"%05ld", static_cast<long>(code));
    else
        text.Format(u"%05ld%c", static_cast<long>(code), static_cast<int>(suffix));
    return text;
}
