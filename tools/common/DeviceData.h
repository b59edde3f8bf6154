// The device a program works on: a device root is a device when the program finds its map data
// there, as the navigator finds it. Every program that takes a device root checks it here, so that
// a root that is no device (a path at nothing, a file, a folder without map data) is refused alike
// by all of them before any work: no output, the reason on standard error, exit 2.
#pragma once

#include "platform/files/MapDataFolder.h"
#include "tools/common/CommandLine.h"

#include <cstdio>
#include <string>

namespace velko {

// The map data folder of the device root in use (DeviceRoot::SetRoot), found as the program finds
// it (FindMapDataFolder): -1, with folder its CE path, when the root is a device. Otherwise it says
// "PROGRAM: WHY" on standard error (which root, and why it is none), followed where --root was not
// given by how the root was chosen ($VELKO_ROOT, or the current folder: DefaultRootNote), and gives
// kExitUsage.
inline int FindDeviceData(const std::string& program, bool rootGiven, std::u16string& folder) {
    std::string error;
    if (FindMapDataFolder(folder, error)) return -1;
    std::fprintf(stderr, "%s: %s%s\n", program.c_str(), error.c_str(), DefaultRootNote(rootGiven).c_str());
    return kExitUsage;
}

// The same refusal, said alike, of a root that cannot be a device at all (not there, or no folder),
// for a program that takes the root's hold before it looks at anything in the root: -1 when
// hostRoot is a folder.
inline int CheckDeviceRootFolder(const std::string& program, bool rootGiven, const std::string& hostRoot) {
    const std::string why = DeviceRootNotAFolder(hostRoot);
    if (why.empty()) return -1;
    std::fprintf(stderr, "%s: the device root %s %s%s\n", program.c_str(), hostRoot.c_str(), why.c_str(),
                 DefaultRootNote(rootGiven).c_str());
    return kExitUsage;
}

} // namespace velko
