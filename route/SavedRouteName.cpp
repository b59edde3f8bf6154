#include "route/SavedRouteName.h"

#include <string_view>

bool IsValidSavedRouteName(const CString& name) {
    if (name.IsEmpty() || name[0] == u'.') return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == 0x7F) return false;
        if (std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
    }
    return name.ToUtf8().size() <= static_cast<std::size_t>(kMaxSavedRouteNameBytes);
}
