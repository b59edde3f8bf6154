#include "route/SavedRouteName.h"

#include <string_view>

namespace {

// Blanks of every width (and the invisible ones) that a keyboard or an input method can type: a
// name of nothing else shows as no name at all.
bool IsBlank(char16_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace

bool IsBlankSavedRouteName(const CString& name) {
    for (int i = 0; i < name.GetLength(); ++i)
        if (!IsBlank(name[i])) return false;
    return true;
}

bool IsValidSavedRouteName(const CString& name) {
    if (IsBlankSavedRouteName(name) || name[0] == u'.') return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == 0x7F) return false;
        if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
    }
    return name.ToUtf8().size() <= static_cast<std::size_t>(kMaxSavedRouteNameBytes);
}
