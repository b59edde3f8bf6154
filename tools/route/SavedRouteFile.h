// Where velko-route --save puts a route: "<NAME>R.vkp" in the device's SaveRoute folder, under the
// same rule for names as the program's save dialog, and never over a route saved before.
#pragma once

#include "platform/base/CString.h"

#include <string>

namespace routetool {

inline constexpr const char16_t* kSavedRouteFolder = u"\\My Documents\\VelkoData\\SaveRoute";

// The device path of the route saved as name.
CString SavedRouteFile(const std::string& name);
// 0 when a route can be saved as name on the device root in use; otherwise says why on standard
// error (a name that would leave the folder or name a device, a route of that name saved before)
// and gives exit code 2.
int CheckSaveName(const std::string& name);

} // namespace routetool
