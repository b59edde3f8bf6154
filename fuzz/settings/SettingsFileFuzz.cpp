// The settings file as a device holds it, in either storage folder or both, under arbitrary bytes.
// The first byte lays the device out: bit 0 a settings file in the memory's folder, bit 1 one on
// the card, bit 2 a file of the user's beside the memory's, bit 3 beside the card's, bit 4 a
// reader that only looks (a tool printing), bit 5 the card's file named in capitals. The next two
// bytes (little-endian) give the length of the memory's file, taken from what follows; the rest is
// the card's file.
//
// A whole file (the mark 100 and at least the 1004 bytes the store writes, of which only those are
// read) is the only one whose values are taken: the memory's first, then the card's; each named
// setting then lies within its range and the settings no part reads are as the file holds them. With no whole
// file but a damaged one, every setting is its default but the storage in use, which is the folder holding
// the user's files (the damaged file's folder when both or neither do). A damaged file is kept aside byte for
// byte, and the defaults saved in a whole file where the storage in use keeps them; a reader that only looks
// changes no file. The next load reads a whole file and finds nothing damaged.
#include "config/NaviConfig.h"
#include "config/SettingTable.h"
#include "fuzz/FuzzScratch.h"
#include "platform/files/DeviceRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char16_t kData[] = u"Storage Card\\MapData";
const char* const kFolders[] = {"My Documents/VelkoData", "Storage Card/VelkoData"};

const std::string& Root() {
    static const std::string root = [] {
        std::string made = MakeFuzzScratch("velko-fuzz-settings");
        DeviceRoot::SetRoot(made);
        std::filesystem::create_directories(made + "/Storage Card/MapData");
        return made;
    }();
    return root;
}

void Write(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path p = Root() + "/" + relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) std::abort();
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool Read(const std::string& relative, std::string& bytes) {
    std::ifstream in(Root() + "/" + relative, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::int32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

bool Whole(const std::string& bytes) {
    return bytes.size() >= 1004 && Le32(bytes, 0) == 100;
}

std::unique_ptr<CNaviConfig> Loaded(bool readOnly) {
    auto config = std::make_unique<CNaviConfig>();
    config->SetReadOnly(readOnly);
    config->Load(kData);
    return config;
}

// The settings of a device without any settings file.
const std::vector<std::int32_t>& Defaults() {
    static const std::vector<std::int32_t> defaults = [] {
        std::filesystem::remove_all(Root() + "/My Documents");
        std::filesystem::remove_all(Root() + "/Storage Card/VelkoData");
        auto none = Loaded(true);
        if (none->GetFileState() != CNaviConfig::FileState::None) std::abort();
        std::vector<std::int32_t> values;
        for (int i = 0; i < CNaviConfig::kSettingCount; ++i) values.push_back(none->GetValue(SettingId{i}));
        return values;
    }();
    return defaults;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::vector<std::int32_t>& defaults = Defaults();
    const unsigned layout = data[0];
    const bool present[2] = {(layout & 1) != 0, (layout & 2) != 0};
    const bool userFiles[2] = {(layout & 4) != 0, (layout & 8) != 0};
    const bool readOnly = (layout & 16) != 0;
    const char* const names[2] = {"config.bin", (layout & 32) != 0 ? "CONFIG.BIN" : "config.bin"};
    std::size_t memoryLength = static_cast<std::size_t>(data[1] | data[2] << 8);
    data += 3;
    size -= 3;
    if (memoryLength > size) memoryLength = size;
    const std::string files[2] = {
        std::string(reinterpret_cast<const char*>(data), memoryLength),
        std::string(reinterpret_cast<const char*>(data) + memoryLength, size - memoryLength)};

    std::filesystem::remove_all(Root() + "/My Documents");
    std::filesystem::remove_all(Root() + "/Storage Card/VelkoData");
    for (int s : {0, 1}) {
        const std::string folder = kFolders[s];
        if (present[s])
            Write(folder + "/" + names[s], reinterpret_cast<const std::uint8_t*>(files[s].data()),
                  files[s].size());
        if (userFiles[s]) Write(folder + "/가람R.vkp", reinterpret_cast<const std::uint8_t*>("r"), 1);
        // An empty file is the program's own, never the user's.
        Write(folder + "/guidepoint", nullptr, 0);
    }

    auto config = Loaded(readOnly);
    int read = -1;
    std::vector<int> damaged;
    for (int s : {0, 1}) {
        if (!present[s]) continue;
        if (read < 0 && Whole(files[s]))
            read = s;
        else if (!Whole(files[s]))
            damaged.push_back(s);
    }
    if (config->GetDamagedFiles().size() != damaged.size()) __builtin_trap();
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const CNaviConfig::DamagedFile& d = config->GetDamagedFiles()[i];
        if (d.storage != damaged[i]) __builtin_trap();
        std::string kept;
        const std::string left = std::string(kFolders[d.storage]) + "/" + names[d.storage];
        if (readOnly) {
            // Left as it was.
            if (!d.keptCopy.IsEmpty() || !Read(left, kept) || kept != files[d.storage]) __builtin_trap();
        } else if (d.keptCopy.IsEmpty() || !Read(left + ".bad", kept) || kept != files[d.storage]) {
            __builtin_trap();
        }
    }
    int inUse = -1;
    if (read >= 0) {
        if (config->GetFileState() != CNaviConfig::FileState::Read) __builtin_trap();
        for (int i = 0; i < CNaviConfig::kSettingCount; ++i) {
            const std::int32_t v = config->GetValue(SettingId{i});
            const std::int32_t stored = Le32(files[read], 4 + 4 * static_cast<std::size_t>(i));
            const SettingRow* row = FindSetting(i);
            if (i == SettingNumber(SettingId::PedestrianMode)) {
                if (v != 0) __builtin_trap();
            } else if (!row || row->Takes(stored)) {
                if (v != stored) __builtin_trap();
            } else if (i != SettingNumber(SettingId::CurrentStorage) &&
                       v != defaults[static_cast<std::size_t>(i)]) {
                __builtin_trap();
            }
        }
        inUse = config->GetValue(SettingId::CurrentStorage) != 0 ? 1 : 0;
        if (!FindSetting(SettingNumber(SettingId::CurrentStorage))->Takes(Le32(files[read], 4 + 4 * 64))) {
            const int fallback = userFiles[0] == userFiles[1] ? read : (userFiles[0] ? 0 : 1);
            if (config->GetValue(SettingId::CurrentStorage) != fallback) __builtin_trap();
        }
    } else if (!damaged.empty()) {
        if (config->GetFileState() != CNaviConfig::FileState::Rejected) __builtin_trap();
        inUse = userFiles[0] == userFiles[1] ? damaged.front() : (userFiles[0] ? 0 : 1);
        for (int i = 0; i < CNaviConfig::kSettingCount; ++i) {
            const std::int32_t expected =
                i == SettingNumber(SettingId::CurrentStorage) ? inUse : defaults[static_cast<std::size_t>(i)];
            if (config->GetValue(SettingId{i}) != expected) __builtin_trap();
        }
        char16_t name[CNaviConfig::kNameChars];
        if (!config->GetMapColorName(u"기본지도색상", name) || name[0] != 0) __builtin_trap();
    } else if (config->GetFileState() != CNaviConfig::FileState::None) {
        __builtin_trap();
    }
    if (readOnly || inUse < 0) return 0;
    // The next start reads a whole file in the storage in use, and nothing damaged.
    auto again = Loaded(false);
    if (again->GetFileState() != CNaviConfig::FileState::Read || !again->GetDamagedFiles().empty() ||
        (again->GetValue(SettingId::CurrentStorage) != 0 ? 1 : 0) != inUse)
        __builtin_trap();
    return 0;
}
