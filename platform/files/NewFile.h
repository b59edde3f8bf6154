// A file that is written beside its target and then renamed over it (a save of user data, a
// tool's output): it is always made new. Whatever lies at its name and is not a folder (the file
// of a save that did not finish, a link someone placed there) is removed first, never followed,
// and the file is created only when nothing is there any more (O_EXCL | O_NOFOLLOW), so nothing is
// written through a link or into a file that shares its data with another.
#pragma once

#include "platform/base/Handle.h"

#include <string>

// The host file (UTF-8 path) open for writing, or -1 with errno set (a folder at the path gives
// EEXIST).
int CreateNewFile(const std::string& hostPath);

// The same for a device path, as a file handle open for writing (CreateFileW's); a folder at the
// name is refused. INVALID_HANDLE_VALUE on failure (last error set).
HANDLE CreateAsideFile(const char16_t* name);
