#pragma once
// A device root whose build did not finish is no device. velko-mkdevice marks the root before it
// writes anything into it (the file kUnfinishedBuildFile, flushed to the disk) and takes the mark
// away only once the whole device is written and the user's files are back; a build that failed
// (a full disk, a write refused), was killed or lost its power leaves the mark. velko and every
// tool that takes a device root refuse a marked root, saying that its build did not finish and
// the command that finishes it, or, while the velko-mkdevice that marked it still runs, that it is
// being built (CommandLine checks --root, and the root a program takes by default, as it reads
// the command line).
#include <string>

namespace velko {

// The mark's name in the device root.
inline constexpr const char* kUnfinishedBuildFile = "device.unfinished";

// The mark's text for a build by this process with the given velko-mkdevice options besides
// --out ("--network fixture:centre"; empty for the sample device) and the voice cache it was
// given (an absolute folder; empty when none was named), which the command that finishes the
// build names again.
std::string UnfinishedBuildText(const std::string& options, const std::string& voiceCache = {});

// Says on standard error, led by the program's name, why hostRoot is no device when it carries
// the mark, and returns the exit code the program ends with: kExitUsage for a build that did not
// finish ("the device in ROOT is not whole: its build did not finish ...; COMMAND finishes it"),
// kExitRootHeld while the velko-mkdevice that marked it still runs. -1 (nothing said) for a root
// without the mark.
int RefuseUnfinishedBuild(const std::string& program, const std::string& hostRoot);

} // namespace velko
