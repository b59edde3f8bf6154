// A device root for the guidance fuzz targets: a map data folder with a complete set of small
// voice files. The files are written once and then held as memory files, and each input stands
// for one file as a memory file too, so that no input touches the disk.
#pragma once

#include "fuzz/FuzzScratch.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"
#include "tools/mkdevice/VoiceFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const std::string& GuideFuzzRoot(const char* name) {
    static const std::string root = [name] {
        std::string pattern = MakeFuzzScratch(name);
        std::filesystem::create_directories(pattern + "/MapData");
        DeviceRoot::SetRoot(pattern);
        return pattern;
    }();
    return root;
}

// The six clip files of "\MapData\Wave", in this order.
inline const char16_t* const kVoiceFiles[6] = {
    u"\\MapData\\Wave\\Wav.idx",    u"\\MapData\\Wave\\Wav.dat",    u"\\MapData\\Wave\\AddWav.idx",
    u"\\MapData\\Wave\\AddWav.dat", u"\\MapData\\Wave\\MsgWav.idx", u"\\MapData\\Wave\\MsgWav.dat"};

// The clip files with three-sample clips (two for the ten named ones), written under the root
// once and made memory files; their bytes, in the order of kVoiceFiles, so that a target can
// put a file back after an input replaced it.
inline const std::vector<std::vector<std::uint8_t>>& VoiceFiles(const std::string& root) {
    static const std::vector<std::vector<std::uint8_t>> files = [&root] {
        const std::string mapData = root + "/MapData";
        std::vector<mkdev::Samples> main(206, mkdev::Samples{1, 2, 3}), msg(24, mkdev::Samples{4, 5, 6});
        std::vector<mkdev::NamedClip> add;
        for (int n = 1; n <= 10; ++n) add.push_back({"N" + std::to_string(n), mkdev::Samples{7, 8}});
        mkdev::WriteMainClips(mapData, main);
        mkdev::WriteAddClips(mapData, add);
        mkdev::WriteMessageClips(mapData, msg);
        const char* const names[6] = {"Wav.idx",    "Wav.dat",    "AddWav.idx",
                                      "AddWav.dat", "MsgWav.idx", "MsgWav.dat"};
        std::vector<std::vector<std::uint8_t>> bytes;
        for (int k = 0; k < 6; ++k) {
            std::ifstream in(mapData + "/Wave/" + names[k], std::ios::binary);
            bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (bytes.back().empty() ||
                !MemoryFiles::Put(kVoiceFiles[k], bytes.back().data(), bytes.back().size()))
                std::abort();
        }
        return bytes;
    }();
    return files;
}

inline void PutInput(const char16_t* cePath, const std::uint8_t* data, std::size_t size) {
    if (!MemoryFiles::Put(cePath, data, size)) std::abort();
}
