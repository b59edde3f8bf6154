// A user file that could not be read whole is kept for the user, never overwritten: it is moved
// beside itself under the first free name of "<name>.bad", "<name>.bad2", "<name>.bad3", ... so
// that an earlier kept copy stays as it was.
#pragma once

#include "platform/base/CString.h"

// Moves the file at path (a device path) aside; the name it now has, empty when it could not be
// moved (it then stays where it was).
CString KeepDamagedFile(const CString& path);
