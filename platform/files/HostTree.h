// Copies and removals by host path, for the platform's own folder tools (EntryFolder): the same
// steps the Win32-shaped calls of Files.h take across file systems.
#pragma once

#include <string>

// Copies the regular file src to the free name dst through a new file beside it that is renamed
// into place when whole; not flushed (the caller flushes a batch), and what copies killed on the
// way left in dst's folder stays (the caller removes it once for a batch: RemoveDeadCopies). 0 or
// the errno.
int CopyHostFileUnflushed(const std::string& src, const std::string& dst);
// True when a path or a name holds nothing the handheld's names may not (control characters and
// <>:"|?*).
bool IsDeviceName(const std::u16string& name);
// Removes a file or a link, or a folder with everything in it. 0 or the first errno.
int RemoveHostTree(const std::string& path);
