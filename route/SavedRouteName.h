// The name a user gives a saved route becomes its file name "<name>R.vkp" in the route folder;
// the save dialog and velko-route take a name only when it can.
#pragma once

#include "platform/base/CString.h"

// False for an empty name, one led by '.', and one with a control character or any of
// \ / : * ? " < > | in it: nothing that would leave the folder, name a device or match other files.
bool IsValidSavedRouteName(const CString& name);
