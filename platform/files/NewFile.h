// A file that is written beside its target and then renamed over it, for a writer that handles
// the rename itself (the user's data goes through WholeFile.h instead): it is always made new. Whatever lies
// at its name and is not a folder (the file of a save that did not finish, a link someone placed there) is
// removed first, never followed, and the file is created only when nothing is there any more (O_EXCL |
// O_NOFOLLOW), so nothing is written through a link or into a file that shares its data with another.
#pragma once

#include <string>

// The host file (UTF-8 path) open for writing, or -1 with errno set (a folder at the path gives
// EEXIST).
int CreateNewFile(const std::string& hostPath);
