/*
 * Builds CE paths to try, one "\CARD\MapData" for each card folder the device root reports, in its
 * order, then "\MapData", and takes the first that GetFileAttributesW reports as a folder. On
 * failure the message lists the host paths tried, resolved through DeviceRoot::Resolve, unless
 * DeviceRootNotAFolder finds the root itself is no folder, whose reason then replaces the list.
 */
#include "platform/files/MapDataFolder.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/HostName.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

bool FindMapDataFolder(std::u16string& folder, std::string& error) {
    std::vector<std::u16string> candidates;
    for (const std::string& card : DeviceRoot::CardFolders())
        candidates.push_back(std::u16string(u"\\").append(NameFromHost(card)).append(u"\\MapData"));
    candidates.push_back(u"\\MapData");
    std::string looked;
    for (const std::u16string& c : candidates) {
        const DWORD attributes = GetFileAttributesW(c.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            folder = c;
            return true;
        }
        looked += (looked.empty() ? "" : ", ") + DeviceRoot::Resolve(c);
    }
    // The root is checked only after every candidate missed: a root that is no folder explains all
    // the misses at once.
    if (const std::string why = DeviceRootNotAFolder(DeviceRoot::Root()); !why.empty())
        error = "the device root " + DeviceRoot::Root() + " " + why;
    else
        error = "no MapData folder on the device " + DeviceRoot::Root() + " (looked in " + looked + ")";
    return false;
}

std::string DeviceRootNotAFolder(const std::string& hostDir) {
    struct stat st {};
    if (::stat(hostDir.c_str(), &st) != 0)
        return errno == ENOTDIR ? "lies under a file, where no folder can be" : "is not there";
    if (S_ISDIR(st.st_mode)) return std::string();
    const char* what = S_ISREG(st.st_mode)                          ? "a file"
                       : S_ISFIFO(st.st_mode)                       ? "a pipe"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "something else";
    std::string why = std::string("is ") + what + ", not a folder";
    const std::size_t slash = hostDir.find_last_of('/');
    const std::string name = hostDir.substr(slash == std::string::npos ? 0 : slash + 1);
    // For "/dev1/device.ini" the folder is "/dev1"; for "/device.ini" it is "/"; for a bare
    // "device.ini" it is ".".
    if (S_ISREG(st.st_mode) && DeviceRoot::SameNameIgnoringCase(NameFromHost(name), u"device.ini")) {
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : hostDir.substr(0, slash);
        why += " (the device's settings file: the device root is the folder that holds it, " + folder + ")";
    }
    return why;
}
