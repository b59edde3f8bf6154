// Reads arbitrary bytes as the record of a switch of the storage location ("StorageChange.txt")
// that a start finds in a storage folder, and settles it as a start does: the switch it records
// finished when the settings in force name its target, else undone; a record that is none this
// program writes kept aside, and the folder not in force joined to the one in force. The record
// goes into the folder its title names (the memory's when it names none); the settings in force
// name the memory for an input of even length, the card for an odd one.
//
// Whatever the record says, after every input nothing outside the two storage folders has changed
// (a file beside them, the map data, and a file out of the root that a link in the card's folder
// reaches) and none of the user's files is lost (the bytes of each are still in one of the two
// folders): a fault traps.
#include "app/shell/StorageLocation.h"
#include "config/NaviConfig.h"
#include "fuzz/FuzzScratch.h"
#include "platform/files/DeviceRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Device {
    std::string root;
    std::string outside; // a folder out of the root
    std::string memory;
    std::string card;
};

void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) __builtin_trap();
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The user's files of both folders: name and bytes. Each one's bytes stay somewhere in the two.
struct UserFile {
    bool onCard;
    const char* name;
    const char* bytes;
};
constexpr UserFile kUserFiles[] = {
    {false, "position", "memory points"},
    {false, "\xEA\xB0\x80\xEB\x9E\x8CR.vkp", "a route"},
    {false, "\xB0\xA1\xB3\xAAR.vkp", "a route named in code page 949"},
    {false, "guidepoint", ""},
    {true, "position", "card points"},
    {true, "position(2)", "card points kept aside before"},
    {true, "guidepoint", "safe points"},
    {true, "SaveRoute/trip.rt", "a route in a folder"},
};

const Device& TheDevice() {
    static const Device device = [] {
        Device d;
        d.root = MakeFuzzScratch("velko-fuzz-storage-change");
        d.outside = MakeFuzzScratch("velko-fuzz-storage-outside");
        d.memory = d.root + "/My Documents/VelkoData";
        d.card = d.root + "/Storage Card/VelkoData";
        DeviceRoot::SetRoot(d.root);
        Put(d.root + "/registry.reg", "registry");
        Put(d.root + "/Storage Card/MapData/MRData/level.bin", "level");
        return d;
    }();
    return device;
}

// Every regular file's bytes below dir (links are not followed).
void Contents(const std::string& dir, std::multiset<std::string>& all) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) all.insert(Read(it->path().string()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Device& d = TheDevice();
    std::error_code ec;
    fs::remove_all(d.root + "/My Documents", ec);
    fs::remove_all(d.card, ec);
    for (const UserFile& f : kUserFiles) Put((f.onCard ? d.card : d.memory) + "/" + f.name, f.bytes);
    Put(d.outside + "/outside.txt", "outside");
    fs::create_symlink(d.outside + "/outside.txt", d.card + "/linked", ec);

    // The settings in force, written as the program writes them, in the folder they name.
    const int inForce = static_cast<int>(size % 2);
    CNaviConfig::DestroyInstance();
    CNaviConfig* config = CNaviConfig::GetInstance();
    config->SetDeviceType(0);
    config->Load(u"Storage Card\\MapData");
    config->SetValue(SettingId::CurrentStorage, inForce);
    if (!config->SaveSettings(inForce)) __builtin_trap();

    const std::string_view record(reinterpret_cast<const char*>(data), size);
    const bool onCard = record.rfind("velko storage change from 1", 0) == 0;
    Put((onCard ? d.card : d.memory) + "/StorageChange.txt", std::string(record));

    // A start.
    CNaviConfig::DestroyInstance();
    config = CNaviConfig::GetInstance();
    config->SetDeviceType(0);
    config->Load(u"Storage Card\\MapData");
    StorageChangeReport report;
    FinishStorageChange(&report);
    const std::vector<CString> notes = StorageChangeNotes(report, true);
    (void)notes;
    CNaviConfig::DestroyInstance();

    if (Read(d.outside + "/outside.txt") != "outside" || Read(d.root + "/registry.reg") != "registry" ||
        Read(d.root + "/Storage Card/MapData/MRData/level.bin") != "level")
        __builtin_trap();
    std::multiset<std::string> held;
    Contents(d.memory, held);
    Contents(d.card, held);
    // (An empty file may give way to a file of its name: it holds no bytes to lose.)
    for (const UserFile& f : kUserFiles)
        if (*f.bytes && held.count(f.bytes) == 0) __builtin_trap();
    return 0;
}
