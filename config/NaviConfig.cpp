#include "config/NaviConfig.h"

#include "config/DamagedFile.h"
#include "config/SettingTable.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/InputFile.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/StoreFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

namespace {

CNaviConfig* g_instance = nullptr;

const char16_t kDayKey[] = u"기본지도색상";
const char16_t kNightKey[] = u"야간지도색상";

// Copies text into a 50-unit field, cut so that the field always ends with a terminator.
void SetField(char16_t* field, const char16_t* text) {
    std::memset(field, 0, CNaviConfig::kNameChars * sizeof(char16_t));
    if (!text) return;
    for (int i = 0; i < CNaviConfig::kNameChars - 1 && text[i]; ++i) field[i] = text[i];
}

bool Same(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

std::int32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

void PutLe32(std::uint8_t* p, std::int32_t value) {
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool SameFile(const CString& a, const CString& b) {
    return DeviceRoot::SameFile(a.GetString(), b.GetString());
}

// The bytes of the whole settings file at a device path; false when it is none.
bool WholeFileBytes(const CString& path, std::vector<std::uint8_t>& bytes) {
    return CNaviConfig::ReadSettingsFile(DeviceRoot::Resolve(path.GetString()), bytes);
}

} // namespace

CNaviConfig* CNaviConfig::GetInstance() {
    if (!g_instance) g_instance = new (std::nothrow) CNaviConfig;
    return g_instance;
}

void CNaviConfig::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

CNaviConfig::CNaviConfig() : m_singleLock(std::make_unique<CSingleLock>(&m_lock)) {
    SetDefaultPaths();
}

CNaviConfig::~CNaviConfig() {
    m_singleLock.reset();
}

void CNaviConfig::SetDeviceType(int deviceType) {
    m_deviceType = deviceType;
    SetDefaultPaths();
}

void CNaviConfig::SetDefaultPaths() {
    const int t = m_deviceType;
    const bool flash = t == 9 || t == 21;
    const bool card = t == 7 || t == 23;
    SetField(m_memoryRoot, flash ? u"Flash Disk\\VelkoData" : u"My Documents\\VelkoData");
    SetField(m_routeFolderName, u"SaveRoute");
    SetField(m_positionName, u"position");
    SetField(m_safePointName, u"guidepoint");
    SetField(m_removedSafePointName, u"Dguidepoint");
    SetField(m_settingsFileName, u"config.bin");
    SetField(m_roadsName, u"itraffic.bin");
    SetField(m_stocksName, u"stock.bin");
    SetField(m_oldPositions, card    ? u"Storage Card\\MapData\\Position"
                             : flash ? u"My Documents\\Velko\\Position"
                                     : u"My Documents\\Velko\\position");
    SetField(m_oldPositions2, card ? u"Storage Card\\Position" : flash ? u"Flash Disk\\Position" : u"");
    SetField(m_oldSafePoints, u"My Documents\\Velko\\guidepoint");
    SetField(m_oldRemovedSafePoints, u"My Documents\\Velko\\Dguidepoint");
    SetField(m_oldSettingsFileName, u"config.bin");
    SetField(m_oldStocks, flash ? u"Program Files\\Velko\\stock.bin" : u"My Documents\\Velko\\stock.bin");
    SetField(m_oldRoads,
             flash ? u"Program Files\\Velko\\ITraffic.bin" : u"My Documents\\Velko\\itraffic.bin");
}

void CNaviConfig::SetDefaults() {
    std::memset(m_settings, 0, sizeof m_settings);
    std::memset(m_dayScheme, 0, sizeof m_dayScheme);
    std::memset(m_nightScheme, 0, sizeof m_nightScheme);
    for (const SettingRow& row : SettingTable()) At(row.id) = row.defaultValue;
    switch (m_deviceType) {
    case 7:
    case 23:
        At(SettingId::GpsPort) = 0;
        At(SettingId::GpsSpeed) = 1;
        At(SettingId::HardwareKey3) = 0;
        break;
    case 8:
    case 9:
    case 11:
        At(SettingId::GpsPort) = 5;
        At(SettingId::GpsSpeed) = 1;
        break;
    case 16:
        At(SettingId::GpsPort) = 4;
        At(SettingId::GpsSpeed) = 4;
        break;
    case 19:
        At(SettingId::GpsPort) = 1;
        At(SettingId::GpsSpeed) = 1;
        break;
    default:
        At(SettingId::GpsPort) = 0;
        At(SettingId::GpsSpeed) = 1;
        break;
    }
}

const char16_t* CNaviConfig::RootOf(int storage) const {
    if (storage == -1) storage = At(SettingId::CurrentStorage) != 0 ? 1 : 0;
    return storage == 0 ? m_memoryRoot : m_cardRoot;
}

CString CNaviConfig::GetItemPath(const char16_t* item, int storage) const {
    const char16_t* root = RootOf(storage);
    const std::u16string_view name = item ? item : u"";
    auto join = [](const char16_t* a, const char16_t* b) {
        CString s;
        s.Format(u"%s\\%s", a, b);
        return s;
    };
    if (name == u"등록지점") return join(root, m_positionName);
    if (name == u"안전운행지점") return join(root, m_safePointName);
    if (name == u"안전운행지점(지운것)") return join(root, m_removedSafePointName);
    if (name == u"환경설정") return join(root, m_settingsFileName);
    if (name == u"관심종목") return join(root, m_stocksName);
    if (name == u"관심도로") return join(root, m_roadsName);
    if (name == u"저장경로폴더명") return CString(m_routeFolderName);
    if (name == u"PDA") return CString(m_memoryRoot);
    if (name == u"저장장치") return CString(m_cardRoot);
    if (name == u"old등록지점") return CString(m_oldPositions);
    if (name == u"old등록지점2") return CString(m_oldPositions2);
    if (name == u"old안전운행지점") return CString(m_oldSafePoints);
    if (name == u"old안전운행지점(지운것)") return CString(m_oldRemovedSafePoints);
    if (name == u"old관심종목") return CString(m_oldStocks);
    if (name == u"old관심도로") return CString(m_oldRoads);
    if (name == u"old환경설정") return join(m_dataFolder, m_oldSettingsFileName);
    if (name == u"old저장경로") return join(m_dataFolder, u"SaveRoute");
    return CString(root); // "현재저장위치" and any other item
}

// The GPS reader reads the receiver settings from its own thread while a settings page may
// change them: single values are read and written as atomics.
std::int32_t CNaviConfig::GetValue(SettingId id) const {
    const int index = SettingNumber(id);
    if (index < 0 || index >= kSettingCount) return 0;
    return std::atomic_ref<const std::int32_t>(m_settings[index]).load(std::memory_order_relaxed);
}

void CNaviConfig::SetValue(SettingId id, std::int32_t value) {
    const int index = SettingNumber(id);
    if (index >= 0 && index < kSettingCount)
        std::atomic_ref<std::int32_t>(m_settings[index]).store(value, std::memory_order_relaxed);
}

std::int32_t& CNaviConfig::At(SettingId id) {
    return m_settings[SettingNumber(id)];
}

std::int32_t CNaviConfig::At(SettingId id) const {
    return m_settings[SettingNumber(id)];
}

void CNaviConfig::PackSettings(std::uint8_t bytes[kFileSize]) const {
    PutLe32(bytes, kFileMark);
    for (int i = 0; i < kSettingCount; ++i) PutLe32(bytes + 4 + 4 * i, m_settings[i]);
    for (int i = 0; i < kNameChars; ++i) {
        bytes[804 + 2 * i] = static_cast<std::uint8_t>(m_dayScheme[i] & 0xFF);
        bytes[805 + 2 * i] = static_cast<std::uint8_t>(m_dayScheme[i] >> 8);
        bytes[904 + 2 * i] = static_cast<std::uint8_t>(m_nightScheme[i] & 0xFF);
        bytes[905 + 2 * i] = static_cast<std::uint8_t>(m_nightScheme[i] >> 8);
    }
}

bool CNaviConfig::IsWholeSettingsFile(const std::uint8_t* bytes, std::size_t length) {
    return bytes && length >= static_cast<std::size_t>(kFileSize) && GetLe32(bytes) == kFileMark;
}

bool CNaviConfig::ReadSettingsFile(const std::string& hostPath, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Any size is opened (only a regular file): what follows the first 1004 bytes is never read.
    InputFile file;
    std::string error;
    if (!file.Open(hostPath, std::numeric_limits<std::uint64_t>::max(), error)) return false;
    bytes.resize(static_cast<std::size_t>(kFileSize));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const long n = file.Read(bytes.data() + have, bytes.size() - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return IsWholeSettingsFile(bytes.data(), bytes.size());
}

bool CNaviConfig::UnpackSettings(const std::uint8_t* bytes, std::size_t length) {
    if (!IsWholeSettingsFile(bytes, length)) return false;
    for (int i = 0; i < kSettingCount; ++i) m_settings[i] = GetLe32(bytes + 4 + 4 * i);
    for (int i = 0; i < kNameChars; ++i) {
        m_dayScheme[i] = static_cast<char16_t>(bytes[804 + 2 * i] | (bytes[805 + 2 * i] << 8));
        m_nightScheme[i] = static_cast<char16_t>(bytes[904 + 2 * i] | (bytes[905 + 2 * i] << 8));
    }
    // A name that fills its field still ends within it.
    m_dayScheme[kNameChars - 1] = 0;
    m_nightScheme[kNameChars - 1] = 0;
    return true;
}

CString CNaviConfig::SettingsFileIn(int storage) const {
    const char16_t* root = RootOf(storage);
    CString pattern;
    pattern.Format(u"%s\\*", root);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return CString();
    CString found;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            DeviceRoot::SameNameIgnoringCase(data.cFileName, m_settingsFileName)) {
            found.Format(u"%s\\%s", root, data.cFileName);
            break;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // A pipe, a device or a dead link of that name is no settings file: it is left as it is.
    std::error_code ec;
    if (!found.IsEmpty() && !std::filesystem::is_regular_file(DeviceRoot::Resolve(found.GetString()), ec))
        return CString();
    return found;
}

bool CNaviConfig::HoldsUserFiles(int storage) const {
    CString pattern;
    pattern.Format(u"%s\\*", RootOf(storage));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    const std::u16string settings = std::u16string(m_settingsFileName) + u".";
    bool holds = false;
    do {
        const std::u16string name(data.cFileName);
        if (name == u"." || name == u"..") continue;
        // The settings file, its kept copies ("config.bin.bad") and its writer's new file.
        if (DeviceRoot::SameNameIgnoringCase(name, m_settingsFileName) ||
            (name.size() > settings.size() &&
             DeviceRoot::SameNameIgnoringCase(name.substr(0, settings.size()), settings)))
            continue;
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!folder && data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) continue;
        holds = true;
    } while (!holds && FindNextFileW(find, &data));
    FindClose(find);
    return holds;
}

bool CNaviConfig::BlocksSaving(const DamagedFile& damaged) const {
    return damaged.keptCopy.IsEmpty() && SameFile(damaged.path, GetItemPath(u"환경설정", -1));
}

int CNaviConfig::StorageOfUserFiles(int fallback) const {
    const bool memory = HoldsUserFiles(0), card = HoldsUserFiles(1);
    if (memory != card) return memory ? 0 : 1;
    return fallback;
}

void CNaviConfig::Load(const char16_t* dataFolder) {
    SetField(m_dataFolder, dataFolder);
    {
        const std::u16string folder(m_dataFolder);
        const std::size_t cut = folder.rfind(u'\\');
        const std::u16string card =
            (cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut)) + u"\\VelkoData";
        SetField(m_cardRoot, card.c_str());
    }
    SetDefaults();
    m_fileState = FileState::None;
    m_damaged.clear();
    m_fileRead.Empty();
    m_outOfRange.clear();
    // The first whole file is read. A damaged one is as if missing: none of its values is taken,
    // since any of them may be what the damage left (a zero-filled file would turn the voice
    // guidance off); the memory's and the card's are both looked at, so that every damaged one
    // is kept aside and said.
    int readFrom = -1;
    std::vector<std::uint8_t> bytes;
    for (int storage : {0, 1}) {
        const CString path = SettingsFileIn(storage);
        // Two storage folders that are one (the card named after the memory's folder, a link) hold
        // one file.
        if (path.IsEmpty() || (storage == 1 && !m_fileRead.IsEmpty() && SameFile(path, m_fileRead)) ||
            (storage == 1 && !m_damaged.empty() && SameFile(path, m_damaged.front().path)))
            continue;
        if (!WholeFileBytes(path, bytes)) {
            m_damaged.push_back({storage, path, CString()});
        } else if (readFrom < 0) {
            UnpackSettings(bytes.data(), bytes.size());
            readFrom = storage;
            m_fileRead = path;
        }
    }
    if (readFrom >= 0) {
        m_fileState = FileState::Read;
        // A value no caller could use is read as its default; the file is left as it is (only a
        // save writes it). A storage that names neither folder is the one holding the user's files.
        const int storageNumber = SettingNumber(SettingId::CurrentStorage);
        if (TakeDefaultsOutOfRange() &&
            std::find(m_outOfRange.begin(), m_outOfRange.end(), storageNumber) != m_outOfRange.end())
            At(SettingId::CurrentStorage) = StorageOfUserFiles(readFrom);
    } else if (!m_damaged.empty()) {
        // Nothing read: the defaults, in the folder that holds the user's files (so that none of
        // them is hidden); when both or neither hold any, the folder the damaged file was in, where
        // the settings were last saved.
        m_fileState = FileState::Rejected;
        At(SettingId::CurrentStorage) = StorageOfUserFiles(m_damaged.front().storage);
    } else if (!m_readOnly) {
        // The old profile's databases are the program's to take over: it stores their values in
        // a settings file and deletes them. A reader that stores nothing (a tool) does not look
        // for them, and starts from the defaults as the device's first start would without them.
        ImportOldProfile();
    }
    At(SettingId::PedestrianMode) = 0;
    // Stored at once in a whole file where the storage in use keeps it, so that the next start
    // reads the same, and a change made meanwhile is saved over a good file.
    if (KeepDamagedFiles() && m_fileState == FileState::Rejected) SaveSettings(-1);
}

std::string CNaviConfig::PackedSettings() const {
    std::uint8_t bytes[kFileSize];
    PackSettings(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), kFileSize);
}

bool CNaviConfig::TakeDefaultsOutOfRange() {
    m_outOfRange.clear();
    // The defaults this device starts from (the table's, with the device's port, speed and keys).
    std::int32_t loaded[kSettingCount];
    std::memcpy(loaded, m_settings, sizeof loaded);
    char16_t day[kNameChars], night[kNameChars];
    std::memcpy(day, m_dayScheme, sizeof day);
    std::memcpy(night, m_nightScheme, sizeof night);
    SetDefaults();
    std::int32_t defaults[kSettingCount];
    std::memcpy(defaults, m_settings, sizeof defaults);
    std::memcpy(m_settings, loaded, sizeof loaded);
    std::memcpy(m_dayScheme, day, sizeof day);
    std::memcpy(m_nightScheme, night, sizeof night);
    for (const SettingRow& row : SettingTable()) {
        const std::int32_t v = At(row.id);
        if (v >= row.low && v <= row.high) continue;
        At(row.id) = defaults[row.number()];
        m_outOfRange.push_back(row.number());
    }
    return !m_outOfRange.empty();
}

bool CNaviConfig::KeepDamagedFiles() {
    if (m_readOnly) return m_damaged.empty();
    bool all = true;
    for (DamagedFile& damaged : m_damaged) {
        // Kept under a name of its own: a copy kept at an earlier start is not overwritten.
        if (damaged.keptCopy.IsEmpty()) damaged.keptCopy = KeepDamagedFile(damaged.path);
        all = all && !damaged.keptCopy.IsEmpty();
    }
    return all;
}

bool CNaviConfig::ImportOldProfile() {
    CEOID ids[kOldDatabases] = {};
    bool any = false;
    std::memset(m_oldValues, 0, sizeof m_oldValues);
    for (int k = 0; k < kOldDatabases; ++k) {
        CString name;
        name.Format(u"Velko900 Config%d", k + 1);
        CEOID oid = 0;
        HANDLE db = CeOpenDatabase(&oid, name, 0, 0, nullptr);
        if (db == INVALID_HANDLE_VALUE) continue;
        any = true;
        ids[k] = oid;
        CEPROPID props[3] = {MAKELONG(CEVT_I2, 1), MAKELONG(CEVT_I2, 2), MAKELONG(CEVT_I2, 3)};
        WORD count = 3;
        BYTE* buffer = nullptr;
        DWORD size = 0;
        if (CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, props, &buffer, &size) != 0 && count == 3) {
            for (int j = 0; j < 3; ++j) {
                CEPROPVAL v;
                std::memcpy(&v, buffer + j * sizeof(CEPROPVAL), sizeof v);
                if (!(v.wFlags & CEDB_PROPNOTFOUND)) m_oldValues[3 * k + j] = v.val.iVal;
            }
        }
        if (buffer) LocalFree(buffer);
        CloseHandle(db);
    }
    if (!any) return false;
    ApplyOldValues(m_oldValues);
    // The old databases go only once the imported settings are stored.
    if (!SaveSettings(-1)) return false;
    for (CEOID oid : ids)
        if (oid) CeDeleteDatabase(oid);
    return true;
}

void CNaviConfig::ApplyOldValues(const std::int16_t o[45]) {
    At(SettingId::MapViewMode) = o[0];
    At(SettingId::DrivingTrail) = o[2];
    At(SettingId::PedestrianMode) = o[23];
    At(SettingId::RouteSearchOption) = o[12];
    At(SettingId::UseTraffic) = o[14];
    switch (o[7]) {
    case 0:
        At(SettingId::TrafficResearchMinutes) = 0;
        break;
    case 2:
        At(SettingId::TrafficResearchMinutes) = 30;
        break;
    case 3:
        At(SettingId::TrafficResearchMinutes) = 45;
        break;
    case 4:
        At(SettingId::TrafficResearchMinutes) = 60;
        break;
    default:
        At(SettingId::TrafficResearchMinutes) = 15;
        break;
    }
    At(SettingId::ResearchOffRoute) = o[1];
    At(SettingId::SafeWarning1) = o[24] & 1;
    At(SettingId::SafeWarning2) = (o[24] >> 1) & 1;
    At(SettingId::SafeWarning3) = (o[24] >> 2) & 1;
    for (int i = 0; i < 7; ++i) At(SettingId::MinimumSpeed + i) = o[28 + i];
    At(SettingId::NoDatumShift) = o[3];
    At(SettingId::GpsPort) = o[4];
    At(SettingId::GpsSpeed) = o[5];
    At(SettingId::SeparateGps) = o[10];
    At(SettingId::BroadcastReceiver) = o[9];
    At(SettingId::MobileCarrier) = o[22];
    At(SettingId::HardwareKeys) = o[8];
    for (int i = 0; i < 4; ++i) At(SettingId::HardwareKey1 + i) = o[15 + i];
    At(SettingId::SimulationSpeedStep) = o[11];
    At(SettingId::BroadcastServices) = o[25];
    At(SettingId::EventStringMode) = o[26];
    for (int i = 0; i < 4; ++i) At(SettingId::BroadcastService1 + i) = 1;
}

bool CNaviConfig::SaveSettings(int storage) {
    if (m_readOnly) return false;
    const CString path = GetItemPath(u"환경설정", storage);
    // A damaged file still in the place of this save would be overwritten by it: it is moved aside
    // first, or nothing is saved.
    for (DamagedFile& damaged : m_damaged) {
        if (!damaged.keptCopy.IsEmpty() || !SameFile(damaged.path, path)) continue;
        damaged.keptCopy = KeepDamagedFile(damaged.path);
        if (damaged.keptCopy.IsEmpty()) return false;
    }
    return storefile::WriteReplacing(DeviceRoot::Resolve(path.GetString()), PackedSettings());
}

void CNaviConfig::SetMapColorName(const char16_t* key, const char16_t* name) {
    if (!key || !name) return;
    char16_t* field = Same(key, kDayKey) ? m_dayScheme : Same(key, kNightKey) ? m_nightScheme : nullptr;
    if (field) SetField(field, name);
}

bool CNaviConfig::GetMapColorName(const char16_t* key, char16_t* buffer) const {
    if (!key || !buffer) return false;
    const char16_t* field = Same(key, kDayKey) ? m_dayScheme : Same(key, kNightKey) ? m_nightScheme : nullptr;
    if (!field) return false;
    std::memcpy(buffer, field, kNameChars * sizeof(char16_t));
    return true;
}

bool CNaviConfig::IsBroadcastTrafficOn() const {
    return GetValue(SettingId::UseTraffic) != 0 && GetValue(SettingId::BroadcastReceiver) != 0;
}

bool CNaviConfig::UsesHighSpeedPort() const {
    const int port = GetValue(SettingId::GpsPort);
    return (port == 3 || port == 4 || port == 5) && GetValue(SettingId::GpsSpeed) == 5;
}

void CNaviConfig::GetValues18To20(std::int32_t& a, std::int32_t& b, std::int32_t& c) const {
    a = At(SettingId::SafeWarning1);
    b = At(SettingId::SafeWarning2);
    c = At(SettingId::SafeWarning3);
}

void CNaviConfig::GetRoadClassSpeeds(std::int16_t speeds[5]) const {
    for (int i = 0; i < 5; ++i) speeds[i] = static_cast<std::int16_t>(At(SettingId::WarningSpeed1 + i));
}

namespace {
// The settings behind the four button slots, on every key layout but 3.
constexpr SettingId kKeySlots[4] = {SettingId::HardwareKey4, SettingId::HardwareKey3, SettingId::HardwareKey1,
                                    SettingId::HardwareKey2};
} // namespace

void CNaviConfig::SetButtonFunctions(const std::uint16_t slots[4]) {
    if (m_keyLayout == 3) {
        for (int i = 0; i < 3; ++i) At(SettingId::HardwareKey1 + i) = slots[i];
        return;
    }
    for (int i = 0; i < 4; ++i) At(kKeySlots[i]) = slots[i];
}

void CNaviConfig::GetButtonFunctions(std::uint16_t slots[4]) const {
    if (m_keyLayout == 3) {
        for (int i = 0; i < 3; ++i) slots[i] = static_cast<std::uint16_t>(At(SettingId::HardwareKey1 + i));
        slots[3] = 0xFFFF;
        return;
    }
    for (int i = 0; i < 4; ++i) slots[i] = static_cast<std::uint16_t>(At(kKeySlots[i]));
}

void CNaviConfig::GetMultiRouteOptions(std::int32_t options[4]) const {
    for (int i = 0; i < 4; ++i) options[i] = At(SettingId::MultiRouteOption1 + i);
}

void CNaviConfig::SetMultiRouteOptions(const std::int32_t options[4]) {
    for (int i = 0; i < 4; ++i) At(SettingId::MultiRouteOption1 + i) = options[i];
}

namespace {
const std::int32_t kIntervals[7] = {0, 5, 10, 15, 30, 45, 60};
}

void CNaviConfig::SetTrafficRerouteInterval(int listIndex) {
    At(SettingId::TrafficResearchMinutes) = listIndex >= 0 && listIndex < 7 ? kIntervals[listIndex] : 15;
}

int CNaviConfig::GetTrafficRerouteIntervalIndex() const {
    for (int i = 0; i < 7; ++i)
        if (At(SettingId::TrafficResearchMinutes) == kIntervals[i]) return i;
    return 3;
}

CString CNaviConfig::GetComPortName() const {
    CString name;
    name.Format(u"COM%d:", GetValue(SettingId::GpsPort) + 1);
    return name;
}

namespace {
const int kBaudRates[6] = {2400, 4800, 9600, 19200, 38400, 57600};
}

void CNaviConfig::SetBaudRate(int bitsPerSecond) {
    int code = 1;
    for (int i = 0; i < 6; ++i)
        if (kBaudRates[i] == bitsPerSecond) code = i;
    At(SettingId::GpsSpeed) = code;
}

int CNaviConfig::GetBaudRate() const {
    const int code = GetValue(SettingId::GpsSpeed);
    return code >= 0 && code < 6 ? kBaudRates[code] : 4800;
}

int CNaviConfig::GetReceiverMode() const {
    if (GetValue(SettingId::BroadcastReceiver) != 1) return 2;
    return GetValue(SettingId::SeparateGps) == 1 ? 3 : 1;
}

void CNaviConfig::SetServiceFlags(const std::uint8_t flags[4]) {
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        At(SettingId::BroadcastService1 + i) = flags[i];
        any = any || flags[i] != 0;
    }
    At(SettingId::BroadcastServices) = any ? 1 : 0;
}

void CNaviConfig::GetServiceFlags(std::uint8_t flags[4]) const {
    for (int i = 0; i < 4; ++i) flags[i] = static_cast<std::uint8_t>(At(SettingId::BroadcastService1 + i));
}

bool CNaviConfig::AnyServiceOn() const {
    return At(SettingId::BroadcastServices) != 0;
}

int CNaviConfig::GetInitialMenuCommand() const {
    return At(SettingId::InitialMenu) == 1 ? 2005 : At(SettingId::InitialMenu) == 2 ? 2006 : 2004;
}

int CNaviConfig::GetSimulationSpeed() const {
    switch (At(SettingId::SimulationSpeedStep)) {
    case 1:
        return 120;
    case 2:
        return 240;
    default:
        return 40;
    }
}

int CNaviConfig::GetEventStringMode() const {
    return At(SettingId::EventStringMode);
}
