// Whole-file reads and writes for the registry file, the object-store databases and the other
// user files kept on the host side. A write goes through the files' one writer (WholeFile.h): a
// new file beside the target, flushed to the disk and renamed over it, so a failed write or a
// power cut leaves the old file whole.
#pragma once

#include <cstddef>
#include <string>

namespace storefile {

// Reads a host file of at most maxBytes; false when it is missing, unreadable or too large.
bool ReadAll(const std::string& hostPath, std::string& bytes, std::size_t maxBytes);
// Writes bytes to hostPath through WriteWholeFile; creates the parent folder. False on any
// failure (the old file is untouched), with errno set to its cause.
bool WriteReplacing(const std::string& hostPath, const std::string& bytes);

} // namespace storefile
