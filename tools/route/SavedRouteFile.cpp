#include "tools/route/SavedRouteFile.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "route/SavedRouteName.h"

#include <iostream>

namespace routetool {

CString SavedRouteFile(const std::string& name) {
    CString file;
    file.Format(u"%s\\%sR.vkp", kSavedRouteFolder, Utf8ToUtf16(name).c_str());
    return file;
}

int CheckSaveName(const std::string& name) {
    if (!IsValidSavedRouteName(CString::FromUtf8(name))) {
        std::cerr
            << "velko-route: --save " << name
            << ": a route name is not empty, does not begin with '.' and holds no control character and "
               "none of \\ / : * ? \" < > |\n";
        return 2;
    }
    // Names compare without regard to case on the device, as its files do.
    const CString file = SavedRouteFile(name);
    if (GetFileAttributesW(file.GetString()) != INVALID_FILE_ATTRIBUTES) {
        std::cerr << "velko-route: --save " << name << ": a route of that name is saved already ("
                  << DeviceRoot::Resolve(file.GetString()) << "); give another name or remove that file\n";
        return 2;
    }
    return 0;
}

} // namespace routetool
