#include "tools/common/KeyValue.h"

#include <cstdio>

namespace velko {

namespace {

// A byte that would end or split the line for a reader that reads lines (a line break, a
// vertical tab, a form feed and the other control characters but the tab).
bool BreaksLine(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

} // namespace

std::string KeyValueText(std::string_view value) {
    bool quote = false;
    for (const char c : value)
        quote = quote || c == ' ' || c == '\t' || c == '"' || BreaksLine(static_cast<unsigned char>(c));
    if (!quote) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (BreaksLine(byte)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace velko
