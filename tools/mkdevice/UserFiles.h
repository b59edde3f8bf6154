// A device written over one the user has used keeps the user's files: what the navigator writes
// on a device (the user folders of the handheld's memory and of the storage cards, the flash disk,
// the object stores, the registry) and the device's own settings in device.ini (servers, cards,
// dial-up, serial ports). A root without device.ini has them too (the navigator runs on one), and
// a folder spelled in another case is the same folder to the device. Nothing else of the device
// written before is left: what the folders a build writes wholly (the map data, the program
// folder, in any spelling) held is removed before the build, so the new device answers only with
// what its own build wrote.
//
// They wait in "<DIR>.user-files" while the device is written: moved there, or copied and then
// removed where a move cannot cross from one file system to another (a storage card mounted
// elsewhere). The device is written by a child process, which lists each file it writes as it
// writes it; when it ends, however it ends (done, failed, or stopped by Ctrl-C or SIGTERM, which
// are passed on to it, or with its standard output gone), they take the place of the new ones,
// and device.ini becomes the user's with the new lines it lacks. Only what the build listed as
// its own is replaced: a file put there otherwise is kept beside under "NAME(2).EXT". A run
// that was cut short where nothing could put them back (SIGKILL, a power cut) left them in
// "<DIR>.user-files" with the build's list: the next run puts them back first, by the same rule.
// What cannot be put back stays there, and the run says so.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mkdev {

// The device folder dir names, as every name of it resolves: absolute, its links and ".." resolved,
// and where it is reached through a bind mount, the path through its file system's own mount
// (where one shows it). The build writes there, and the user's files wait beside it.
std::string DeviceFolder(const std::string& dir);

// The user's files of a device, as paths relative to its folder: the fixed ones and the
// "VelkoData" folder of every storage card its device.ini (iniText) names.
std::vector<std::string> UserPaths(const std::string& iniText);

// The user's device.ini with the lines of the new one (built) that it lacks: a setting the user's
// file does not set, a storage card it does not name. Everything of the user's stays as it was.
std::string MergeDeviceIni(const std::string& users, const std::string& built);

// What stands at "<DIR>.user-files" that is no folder of a device's user files a run left aside
// (a file, a pipe, a link, or a folder that holds anything else), in words naming it; empty when
// nothing is there or what is there comes back into the device as the user's. Looked at before a
// build begins: BuildKeepingUserFiles would stop half way on it.
std::string StrayUserFiles(const std::string& dir);

// A link on the way to one of builtFolders (relative to dir) that leads out of the device, in
// words naming it; empty when there is none. A build empties those folders: through such a link
// it would delete what is not the device's. (A storage card's folder may be a link to where the
// card is mounted; a built folder that is itself a link is replaced by a folder of the device, the
// place it led to left as it was.) Looked at before a build begins.
std::string LinkOutOfDevice(const std::string& dir, const std::vector<std::string>& builtFolders);

// The build wrote the whole device, but what it printed did not all reach its standard output (a
// reader gone, a full disk): the device is whole, the run ends with 1.
inline constexpr int kBuiltButOutputFailed = 3;

// Runs build (which writes the device in dir) in a child process, keeping the user's files of
// a device that is there, as above; builtFolders (relative to dir) are emptied before it. Prints
// "restored=PATH" for each file an earlier run had left aside, "kept=PATH" for each kept one and
// "displaced=PATH" for each file kept beside one of them, on standard output (PATH quoted as the
// tools' key=value lines quote a value). The exit code: the
// build's (0 done, 1 failed, kBuiltButOutputFailed for a whole device whose standard output
// failed, which it said), 1 when the user's files could not all be put back (said on standard
// error with where they are) or the folders not emptied, 128 + the signal when the run was
// stopped by one.
int BuildKeepingUserFiles(const std::string& dir, const std::vector<std::string>& builtFolders,
                          const std::function<void()>& build);

} // namespace mkdev
