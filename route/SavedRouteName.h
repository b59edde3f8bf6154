// The name a user gives a saved route becomes its file name "<name>R.vkp" in the route folder;
// the save dialog and velko-route take a name only when it can.
#pragma once

#include "platform/base/CString.h"

// The longest name in bytes of UTF-8, as the disk holds it: its file name "<name>R.vkp" is then at
// most 255 bytes, the longest file name the device's file systems take.
inline constexpr int kMaxSavedRouteNameBytes = 250;

// False for an empty name, one of blanks only (which shows as no name), one led by '.', one with
// a control character or any of \ / : * ? " < > | in it (nothing that would leave the folder,
// name a device or match other files), and one longer than kMaxSavedRouteNameBytes (its file
// could not be made).
bool IsValidSavedRouteName(const CString& name);
// True for a name that shows as no name: empty, or of blanks only (of any width).
bool IsBlankSavedRouteName(const CString& name);
