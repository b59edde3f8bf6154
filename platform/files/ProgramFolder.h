// What a program finds beside itself. An installed tree keeps the programs in PREFIX/bin and their
// data in PREFIX/share/velko; a build folder is laid out the same (BUILD/bin, BUILD/share/velko),
// so a program finds its parts from where it lies, in both, and no path is built into it.
#pragma once

#include <string>

namespace programfolder {

// The folder above the running program's own (PREFIX for PREFIX/bin/velko); empty when the
// program's path cannot be read.
std::string Prefix();
// The first of the program's own folder and the folders above it that holds the folder relative
// ("share/velko/skin"), as a host path; empty when none does. A program of a build that does not
// lie in BUILD/bin (a test) finds the build's data so.
std::string FindAbove(const std::string& relative);
// Runs the program at path (a host path) in this process's place with the arguments argv (null
// ended; its first replaced by the path). Returns only when it cannot be run, with the reason in
// why.
void RunInstead(const std::string& path, char** argv, std::string& why);

} // namespace programfolder
