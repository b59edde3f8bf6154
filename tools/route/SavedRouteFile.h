// Where velko-route --save puts a route: "<NAME>R.vkp" in the storage folder in use, where the
// program saves its routes and lists them under 저장정보관리 (config/StorageFolder.h), under the
// same rule for names as the program's save dialog, and never over a route saved before.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace routetool {

// 0 when name is one the program's save dialog takes; otherwise says why on standard error (a
// name that would leave the folder or name a device) and gives exit code 2.
int CheckSaveName(const std::string& name);
// The device path of the route saved as name in the storage folder.
CString SavedRouteFile(const CString& storageFolder, const std::string& name);
// 0 when no route is saved as file yet (names compare without regard to case on the device, as
// its files do; an empty file is no route); otherwise says so and gives exit code 2.
int CheckNameFree(const std::string& name, const CString& file);
// Writes the route's bytes as file, claiming the name: when a route of that name is there, or
// appears meanwhile (another save of the same name at once), nothing is written and it is refused
// as CheckNameFree refuses it (exit code 2). A failed write is said, with exit code 1; 0 when
// the route is saved whole.
int SaveClaimingName(const std::string& name, const CString& file, const std::vector<std::uint8_t>& bytes);

} // namespace routetool
