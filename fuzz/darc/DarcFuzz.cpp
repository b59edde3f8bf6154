// The broadcast receiver under arbitrary input. The first byte picks what the rest is: bytes
// from the receiver unit (fed in input-sized pieces through SetData and ParseData, with every
// store open on small tables), the link-speed store's save file, or the frequency table. The
// tables and the save file are memory files.
#include "fuzz/FuzzScratch.h"
#include "broadcast/ChannelInfo.h"
#include "broadcast/DARC.h"
#include "broadcast/FreqScanner.h"
#include "broadcast/Traffic.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The good frequency table that setup stores, and that a mode-2 run puts back after replacing it,
// so the next input starts from the same files.
constexpr unsigned char kFreqTable[] = {2, 1, 'A', 1, 'B', 2, 3, 36, 62, 90, 3, 36, 62, 90};

// A memory file that cannot be stored aborts the run, so a setup failure is never mistaken for a
// finding.
void Put(const char16_t* cePath, const void* data, std::size_t size) {
    if (!MemoryFiles::Put(cePath, data, size)) std::abort();
}

void SetUpRoot() {
    // The static local runs the setup once per process; later inputs reuse the root and files.
    static const bool ready = [] {
        std::string pattern = MakeFuzzScratch("velko-darc-fuzz");
        DeviceRoot::SetRoot(pattern);
        std::string links;
        for (std::uint32_t id : {0x00060001u, 0x00060002u, 0x000A0001u, 0x80020001u, 0x80020002u})
            for (int b = 0; b < 4; ++b) links.push_back(static_cast<char>(id >> (8 * b)));
        Put(u"\\Map\\MRDATA\\DARCLINK.bin", links.data(), links.size());
        Put(u"\\Map\\DARC\\Freq.bin", kFreqTable, sizeof kFreqTable);
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no byte to pick the mode.
    if (size == 0) return 0;
    SetUpRoot();
    const CString folder(u"\\Map");
    // For example, a first byte of 5 gives mode 2, so the rest replaces Freq.bin.
    const int mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 1) {
        Put(u"\\My Documents\\Velko\\STIStore.bin", data, size);
    } else if (mode == 2) {
        Put(u"\\Map\\DARC\\Freq.bin", data, size);
    }
    CTraffic* traffic = CTraffic::instance();
    CFreqScanner* scanner = CFreqScanner::instance();
    // The stores open only after the input has replaced their file, so they read it.
    traffic->openFile(folder);
    scanner->openFile(folder);
    if (mode == 0) {
        CDARC* darc = CDARC::instance();
        // Pieces start between 1 and 97 bytes and then follow piece*7%300+1: 10, then 71, then
        // 198.
        std::size_t at = 0, piece = 1 + (size % 97);
        while (at < size) {
            std::size_t n = size - at < piece ? size - at : piece;
            darc->SetData(reinterpret_cast<const char*>(data + at), static_cast<unsigned long>(n));
            if (darc->ParseData() < 0) __builtin_trap();
            char command[8];
            unsigned long length = 0;
            // A sentence is taken only while scanning and not already waiting; one whose length is
            // not 5 traps, and SetWaitFlag marks it as sent.
            if (scanner->IsScanMode() && !scanner->IsWaitingPacket() &&
                scanner->GetNextSentence(command, length)) {
                if (length != 5) __builtin_trap();
                scanner->SetWaitFlag(1);
                if (!scanner->IsSearching()) scanner->StopSearch();
            }
            at += n;
            piece = piece * 7 % 300 + 1;
        }
    }
    for (int i = 0; i < traffic->GetLinkCount(); ++i) {
        unsigned char speed = 0;
        unsigned long colour = 0;
        traffic->getSpeedByIdx(static_cast<unsigned short>(i), speed);
        traffic->getLinkColorByIdx(static_cast<unsigned short>(i), colour);
    }
    char name[32];
    for (int r = 0; r <= scanner->GetLocalNum(); ++r) {
        scanner->GetLocalName(r, name, sizeof name);
        for (int f = 0; f <= scanner->GetNumOfFreq(r); ++f) scanner->GetFreq(f);
    }
    scanner->StartSearch(36);
    char command[8];
    unsigned long length = 0;
    for (int i = 0; i < 20 && scanner->GetNextSentence(command, length); ++i)
        scanner->SetReceiveRate(10, command[2]);
    // Destroying every singleton makes the next input build fresh stores.
    CDARC::destruct();
    CTraffic::destruct();
    CFreqScanner::destruct();
    CChannelInfo::destruct();
    // Putting the files back leaves the device as setup made it.
    if (mode == 1) MemoryFiles::Remove(u"\\My Documents\\Velko\\STIStore.bin");
    if (mode == 2) Put(u"\\Map\\DARC\\Freq.bin", kFreqTable, sizeof kFreqTable);
    return 0;
}
