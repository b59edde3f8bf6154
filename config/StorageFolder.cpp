#include "config/StorageFolder.h"

#include "config/DeviceModel.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/MapDataFolder.h"
#include "platform/files/SystemInfo.h"

CString CurrentStorageFolder(const CNaviConfig& config) {
    return config.GetItemPath(u"현재저장위치", -1);
}

DeviceModel DeviceModelOfRoot() {
    // The maker's own handheld is told apart by the system version it reports, as the program
    // tells it apart.
    return ClassifyDevice(Utf8ToUtf16(DeviceRoot::Setting("oem")), [] {
        OSVERSIONINFOW info;
        return GetVersionExW(&info) && info.dwMajorVersion == 4 && info.dwMinorVersion == 20;
    });
}

bool LoadDeviceSettings(CNaviConfig& config, std::string& error) {
    const DeviceModel model = DeviceModelOfRoot();
    std::u16string folder;
    if (!FindMapDataFolder(folder, error)) return false;
    // The store keeps its paths without the leading backslash.
    while (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);
    config.SetDeviceType(model.type);
    config.SetKeyLayout(model.keyLayout);
    config.SetReadOnly(true);
    config.Load(folder.c_str());
    return true;
}

bool MakeStorageFolder(const CNaviConfig& config) {
    const std::u16string folder(CurrentStorageFolder(config).GetString());
    for (std::size_t at = folder.find(u'\\', 1); at != std::u16string::npos; at = folder.find(u'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
