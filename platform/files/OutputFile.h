// An output file named on a command line or by a tool's option: the tool may write a new file
// there or replace a regular file it finds, but never anything else. A device (even through a
// link: "--out /dev/null"), a folder, a pipe or a socket at the path is refused with a message
// that names it and left as it is, where a file renamed over it would have replaced it.
#pragma once

#include <cstddef>
#include <string>

// True when hostPath (UTF-8) is free or names a regular file; otherwise false with error set
// ("PATH: is a device, not a file", "PATH: there is no folder F", ...).
bool CheckOutputPath(const std::string& hostPath, std::string& error);

// Writes data to a new file beside hostPath ("<path>.tmp"), then renames it over hostPath (the
// files' one writer, WholeFile.h, as for a run's outputs: not flushed to the disk one by one). Any failure (a
// refused path, a full disk, a failed close or rename) removes the new file, leaves hostPath as it was and
// returns false with error set.
bool WriteOutputFile(const std::string& hostPath, const void* data, std::size_t size, std::string& error);
