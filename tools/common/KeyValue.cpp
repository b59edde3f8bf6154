#include "tools/common/KeyValue.h"

namespace velko {

std::string KeyValueText(std::string_view value) {
    if (value.find_first_of(" \t\"") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace velko
