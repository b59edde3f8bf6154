// The configuration store: every user setting as 200 32-bit values, the names of the day and
// night map colour schemes, the data folder, the two storage roots for user data (the
// handheld's own memory and the storage card) and the names of the user-data items kept under
// them. One object per process, reached through GetInstance.
//
// The settings file ("config.bin", little-endian, 1004 bytes): the mark 100, settings 0-199 as
// int32, then the day and the night scheme names as 50 UTF-16 units each.
#pragma once

#include "config/SettingTable.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/threads/Threads.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNaviConfig {
public:
    static constexpr int kSettingCount = 200;
    static constexpr int kNameChars = 50; // 100 bytes
    static constexpr int kFileSize = 1004;
    static constexpr std::int32_t kFileMark = 100;
    static constexpr int kOldDatabases = 15;

    static CNaviConfig* GetInstance();
    static void DestroyInstance();

    CNaviConfig();
    ~CNaviConfig();
    CNaviConfig(const CNaviConfig&) = delete;
    CNaviConfig& operator=(const CNaviConfig&) = delete;

    // The device type and key layout come before Load: they choose the default paths and the
    // device defaults. Setting the device type sets the default paths again.
    void SetDeviceType(int deviceType);
    int GetDeviceType() const { return m_deviceType; }
    void SetKeyLayout(int keyLayout) { m_keyLayout = keyLayout; }
    int GetKeyLayout() const { return m_keyLayout; }

    // Stores the data folder, reads the settings file, or imports the old profile databases
    // (saving the settings before deleting them). Pedestrian mode is 0 afterwards.
    // The settings file read is the first whole one of the memory's and the card's folder: the
    // mark, then the 800 bytes of the settings and the 200 of the scheme names (bytes past those
    // 1004 are not read). A file that is not whole (a mark that fails or a file cut short: zeroed
    // by a power cut, another version, a write cut off) is read as if it were missing: none of its
    // values is taken. It is renamed to "<name>.bad" beside itself ("<name>.bad2" and on when
    // earlier copies are there) so that no later save overwrites it.
    // With no whole file but a damaged one, every setting takes its default but the storage in
    // use, which is the folder that holds the user's files (StorageOfUserFiles); those settings
    // are saved at once in a whole file there.
    // A value outside its setting's range is read as the default (the file is not written); a
    // storage out of its range is the folder that holds the user's files too.
    void Load(const char16_t* dataFolder);
    // A store that only looks (velko-config printing): Load and SaveSettings then change no file.
    // Settings outside their range are taken as their defaults but not corrected in the file, a
    // damaged file stays where it is, old profile databases are read but not deleted, and
    // SaveSettings fails.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Writes the settings file of the storage (-1 current, 0 memory, 1 card) aside and renames
    // it over the old one, making the storage folder when it is missing. False on failure, and
    // while a damaged settings file in that place could not yet be moved out of the way.
    bool SaveSettings(int storage);

    // What the last Load found: no settings file, a whole file read, or only damaged ones (the
    // defaults taken).
    enum class FileState { None, Read, Rejected };
    FileState GetFileState() const { return m_fileState; }
    // A settings file the last Load found damaged: where it lay (device path), in which storage
    // (0 memory, 1 card), and where it was kept (empty while it could not be moved).
    struct DamagedFile {
        int storage = 0;
        CString path;
        CString keptCopy;
    };
    const std::vector<DamagedFile>& GetDamagedFiles() const { return m_damaged; }
    // True while a damaged file that could not be moved aside lies where the settings of the
    // storage in use are saved: no save can be made until it is moved.
    bool BlocksSaving(const DamagedFile& damaged) const;
    // The whole settings file the last Load read (device path; empty when it read none).
    const CString& GetFileRead() const { return m_fileRead; }
    // The settings the last Load found outside their range (config/SettingTable.h) and took as
    // their defaults, in number order.
    const std::vector<int>& GetSettingsOutOfRange() const { return m_outOfRange; }

    // A setting, by its identifier (config/SettingTable.h); one outside 0-199 reads 0 and writes
    // nothing. There is no access by bare number.
    std::int32_t GetValue(SettingId id) const;
    void SetValue(SettingId id, std::int32_t value);

    CString GetItemPath(const char16_t* item, int storage) const;
    const char16_t* GetDataFolder() const { return m_dataFolder; }
    // The storage whose folder holds the user's files: of the memory's (0) and the card's (1)
    // storage folder the one that holds any entry but the settings file, its kept copies and its
    // writer's new file, and empty files (which the program makes itself); when both or neither
    // do, fallback.
    int StorageOfUserFiles(int fallback) const;

    void SetMapColorName(const char16_t* key, const char16_t* name);
    // Copies the 100-byte name into buffer; false (buffer untouched) for any other key.
    bool GetMapColorName(const char16_t* key, char16_t* buffer) const;

    bool IsBroadcastTrafficOn() const;
    bool UsesHighSpeedPort() const;
    void GetValues18To20(std::int32_t& a, std::int32_t& b, std::int32_t& c) const;
    void GetRoadClassSpeeds(std::int16_t speeds[5]) const;
    void SetButtonFunctions(const std::uint16_t slots[4]);
    void GetButtonFunctions(std::uint16_t slots[4]) const;
    void GetMultiRouteOptions(std::int32_t options[4]) const;
    void SetMultiRouteOptions(const std::int32_t options[4]);
    void SetTrafficRerouteInterval(int listIndex);
    int GetTrafficRerouteIntervalIndex() const;
    CString GetComPortName() const;
    void SetBaudRate(int bitsPerSecond);
    int GetBaudRate() const;
    int GetReceiverMode() const;
    void SetServiceFlags(const std::uint8_t flags[4]);
    void GetServiceFlags(std::uint8_t flags[4]) const;
    bool AnyServiceOn() const;
    int GetInitialMenuCommand() const;
    int GetSimulationSpeed() const;
    int GetEventStringMode() const;
    // Written by the traffic update worker, read by the user-interface thread.
    void SetTrafficValidFlag(std::uint8_t flag) { m_trafficValid.store(flag, std::memory_order_relaxed); }
    std::uint8_t GetTrafficValidFlag() const { return m_trafficValid.load(std::memory_order_relaxed); }

    // The settings file's bytes for the current values, and their reading (false leaves the
    // values untouched): a whole file begins with the mark 100 and holds at least the 1004 bytes
    // the store writes; only those are read, whatever follows them.
    void PackSettings(std::uint8_t bytes[kFileSize]) const;
    bool UnpackSettings(const std::uint8_t* bytes, std::size_t length);
    static bool IsWholeSettingsFile(const std::uint8_t* bytes, std::size_t length);
    // The first 1004 bytes of the settings file at a host path, as Load reads them; false when it
    // is no regular file (a folder, a pipe, a device) or no whole settings file. Every reader of a
    // settings file reads it here, so that all take the same files.
    static bool ReadSettingsFile(const std::string& hostPath, std::vector<std::uint8_t>& bytes);

    // The old-profile import: old values 0-44 into the settings.
    void ApplyOldValues(const std::int16_t oldValues[45]);

private:
    std::int32_t& At(SettingId id);
    std::int32_t At(SettingId id) const;
    void SetDefaultPaths();
    void SetDefaults();
    bool ImportOldProfile();
    const char16_t* RootOf(int storage) const;
    // The settings file in the folder of the storage (0 memory, 1 card): its device path with the
    // name it has there, empty when the folder holds none (a folder, a pipe or a device of that name
    // is none).
    CString SettingsFileIn(int storage) const;
    // True when the folder of the storage holds any of the user's files (StorageOfUserFiles).
    bool HoldsUserFiles(int storage) const;
    // Moves every damaged file found aside (not when read-only); true when each one is.
    bool KeepDamagedFiles();
    // Takes every setting outside its range as its default, noting which; true when any was.
    bool TakeDefaultsOutOfRange();
    // The settings file's bytes for the current values.
    std::string PackedSettings() const;

    std::atomic<std::uint8_t> m_trafficValid{0};
    std::int16_t m_oldValues[45] = {};
    std::int32_t m_deviceType = 0;
    std::int32_t m_keyLayout = 0;
    std::int32_t m_settings[kSettingCount] = {};
    CCriticalSection m_lock;
    std::unique_ptr<CSingleLock> m_singleLock;
    [[maybe_unused]] std::int32_t m_reserved = 0;
    char16_t m_dataFolder[kNameChars] = {};
    char16_t m_dayScheme[kNameChars] = {};
    char16_t m_nightScheme[kNameChars] = {};
    char16_t m_memoryRoot[kNameChars] = {};
    char16_t m_cardRoot[kNameChars] = {};
    char16_t m_routeFolderName[kNameChars] = {};
    char16_t m_positionName[kNameChars] = {};
    char16_t m_safePointName[kNameChars] = {};
    char16_t m_removedSafePointName[kNameChars] = {};
    char16_t m_settingsFileName[kNameChars] = {};
    char16_t m_roadsName[kNameChars] = {};
    char16_t m_stocksName[kNameChars] = {};
    char16_t m_oldPositions[kNameChars] = {};
    char16_t m_oldPositions2[kNameChars] = {};
    char16_t m_oldSafePoints[kNameChars] = {};
    char16_t m_oldRemovedSafePoints[kNameChars] = {};
    char16_t m_oldSettingsFileName[kNameChars] = {};
    char16_t m_oldStocks[kNameChars] = {};
    char16_t m_oldRoads[kNameChars] = {};
    FileState m_fileState = FileState::None;
    std::vector<DamagedFile> m_damaged;
    CString m_fileRead;
    std::vector<int> m_outOfRange;
    bool m_readOnly = false;
};
