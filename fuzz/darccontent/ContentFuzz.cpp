// The broadcast content stores under arbitrary input. The first byte picks what the rest is:
// one of the four save files, one of the table files, packets handed to the stores one by one
// (a length byte before each), or bytes from the receiver unit through the receiver link with
// every store open. Then every query runs over what was loaded, and each store's save file as
// it would be written is read back by a new store, which must save the same bytes again. A save
// file or a table reaches one store only: such an input opens, asks and saves that store alone
// (the others would do the same work on the same good files for every input); packets and the
// receiver's bytes reach all four. The tables and the save files are memory files: nothing is
// written to disk.
#include "fuzz/FuzzScratch.h"
#include "broadcast/ChannelInfo.h"
#include "broadcast/DARC.h"
#include "broadcast/FreqScanner.h"
#include "broadcast/Markup.h"
#include "broadcast/ShortText.h"
#include "broadcast/Stock.h"
#include "broadcast/Traffic.h"
#include "broadcast/Weather.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"
#include "platform/window/WindowHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Put(const char16_t* cePath, const std::string& bytes) {
    if (!MemoryFiles::Put(cePath, bytes.data(), bytes.size())) std::abort();
}

std::string Texts() {
    return std::string("\x02\x01"
                       "A"
                       "\x02"
                       "BC",
                       6);
}
std::string Regions() {
    // Two groups: regions 1 and 2, then 3; names "a", "b", "c".
    return std::string("\x02\x00\x02\x00\x03\x00"
                       "\x01\x00\x02\x00\x03\x00"
                       "\x01\x00\x02\x00\x03\x00"
                       "\x01"
                       "a"
                       "\x01"
                       "b"
                       "\x01"
                       "c",
                       24);
}

// The four save files (in the order of SaveFiles below), then the tables an input may replace.
const char16_t* const kFiles[] = {u"\\My Documents\\Velko\\MDSStore.bin",
                                  u"\\My Documents\\Velko\\STSStore.bin",
                                  u"\\My Documents\\Velko\\SIMStore.bin",
                                  u"\\My Documents\\Velko\\WIMStore.bin",
                                  u"\\Map\\DARC\\SIMID.bin",
                                  u"\\Map\\DARC\\SIMTable01.bin",
                                  u"\\Map\\DARC\\WIMTable01.bin",
                                  u"\\Map\\DARC\\WIMID_Cur.bin",
                                  u"\\Map\\DARC\\WIMID_Short.bin",
                                  u"\\Map\\DARC\\WIMID_Week.bin"};
constexpr int kSaveFiles = 4;
constexpr int kFileModes = 10;
enum Store { kMarkup, kShortText, kStock, kWeather };
// The store that reads each of kFiles.
constexpr Store kReader[kFileModes] = {kMarkup, kShortText, kStock,   kWeather, kStock,
                                       kStock,  kWeather,   kWeather, kWeather, kWeather};

// Small good tables, so that each run starts from the same device; the content of kFiles[i]
// for the tables (empty for the save files, which a run starts without).
const std::vector<std::string>& Tables() {
    static const std::vector<std::string> tables = [] {
        std::string pattern = MakeFuzzScratch("velko-content-fuzz");
        DeviceRoot::SetRoot(pattern);
        WinSetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return 1; });
        std::vector<std::string> t(kFileModes);
        t[4] = std::string("\x02\x00\x00\x00"
                           "\x41\x51\x02\x00\x01"
                           "A"
                           "\x00\x00\x03\x00\x01"
                           "B",
                           16);
        t[5] = std::string("\x01\x05"
                           "KOSPI",
                           7);
        t[6] = Texts();
        t[7] = t[8] = t[9] = Regions();
        for (int i = kSaveFiles; i < kFileModes; ++i) Put(kFiles[i], t[static_cast<std::size_t>(i)]);
        Put(u"\\Map\\DARC\\WIMTable02.bin", Texts());
        Put(u"\\Map\\DARC\\WIMTable03.bin", Texts());
        return t;
    }();
    return tables;
}

// Opens the stores whose entry is true.
void Open(const CString& folder, const bool* open) {
    if (open[kMarkup]) CMarkup::instance()->openFile(folder);
    if (open[kShortText]) CShortText::instance()->openFile(folder);
    if (open[kStock]) CStock::instance()->openFile(folder);
    if (open[kWeather]) CWeather::instance()->openFile(folder);
}

// The save files the stores in play would write now, in the order of kFiles (empty for the
// others, which are not made).
std::vector<std::vector<unsigned char>> SaveFiles(const bool* play) {
    std::vector<std::vector<unsigned char>> files(kSaveFiles);
    if (play[kMarkup]) files[kMarkup] = CMarkup::instance()->SaveFileBytes();
    if (play[kShortText]) files[kShortText] = CShortText::instance()->SaveFileBytes();
    if (play[kStock]) files[kStock] = CStock::instance()->SaveFileBytes();
    if (play[kWeather]) files[kWeather] = CWeather::instance()->SaveFileBytes();
    return files;
}

// Deletes the stores without saving.
void Destruct() {
    CMarkup::destruct();
    CShortText::destruct();
    CStock::destruct();
    CWeather::destruct();
    CDARC::destruct();
    CTraffic::destruct();
    CFreqScanner::destruct();
    CChannelInfo::destruct();
}

void Feed(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        std::size_t n = data[at++] % 51;
        if (n > size - at) n = size - at;
        const unsigned char* p = data + at;
        const int length = static_cast<int>(n);
        CMarkup::instance()->setData(p, length);
        CShortText::instance()->setData(p, length);
        CStock::instance()->setData(p, length);
        CWeather::instance()->setData(p, length);
        at += n;
    }
}

void QueryMarkup() {
    char text[CMarkup::kBodyTextSize];
    unsigned short number = 0;
    unsigned char serial = 0, unread = 0;
    CMarkup* m = CMarkup::instance();
    for (unsigned char kind = 0; kind <= 3; ++kind)
        for (int i = 0; i < 200 && m->GetSentence(static_cast<unsigned short>(i % 4), kind, text, number,
                                                  serial, unread);
             ++i) {
            if (std::strlen(text) >= sizeof text) __builtin_trap();
        }
    m->IsDocAvailable(1, 0, 3);
}

void QueryShortText() {
    char text[CMarkup::kBodyTextSize];
    int u = 0, kind = 0;
    for (int i = 0; i < 200 && CShortText::instance()->getSentence(text, u, kind); ++i) {
    }
}

void QueryStock() {
    CStock* s = CStock::instance();
    s->readyTravel();
    char name[32] = {};
    unsigned short code = 0;
    unsigned char suffix = 0;
    while (s->nextCode(name, sizeof name, code, suffix)) {
        if (name[sizeof name - 1] != 0) __builtin_trap();
        SIM item;
        s->getStockDataByCode(item, code, suffix);
    }
    MARKET_STATUS status;
    for (int i = 0; i < 256; ++i) s->getMarketDataByCode(status, static_cast<unsigned char>(i));
}

void QueryWeather() {
    CWeather* w = CWeather::instance();
    WIM wim;
    for (unsigned short region = 0; region < 5; ++region)
        for (unsigned char day = 0; day < 10; ++day) w->getWeatherByRegionAndDay(region, day, wim);
    // Each group's report for the current table, and a day of each forecast table: days 1 to 3
    // read the short table and 4 to 8 the weekly one, the group choosing which (every day of
    // them is asked for by some group).
    CString report;
    for (int g = 0; g < 12; ++g)
        for (int day : {0, 1 + g % 3, 4 + g % 5}) w->getLocalInfo(g, day, &report);
}

void Query(const bool* play) {
    if (play[kMarkup]) QueryMarkup();
    if (play[kShortText]) QueryShortText();
    if (play[kStock]) QueryStock();
    if (play[kWeather]) QueryWeather();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::string>& tables = Tables();
    const CString folder(u"\\Map");
    const int mode = data[0] % (kFileModes + 2);
    ++data;
    --size;
    bool play[kSaveFiles];
    for (int i = 0; i < kSaveFiles; ++i) play[i] = mode >= kFileModes || kReader[mode] == i;
    if (mode < kFileModes) Put(kFiles[mode], std::string(reinterpret_cast<const char*>(data), size));
    Open(folder, play);
    if (mode == kFileModes) Feed(data, size);
    if (mode == kFileModes + 1) {
        CTraffic::instance()->openFile(folder);
        CDARC* darc = CDARC::instance();
        std::size_t at = 0, piece = 1 + (size % 97);
        while (at < size) {
            std::size_t n = size - at < piece ? size - at : piece;
            darc->SetData(reinterpret_cast<const char*>(data + at), static_cast<unsigned long>(n));
            darc->ParseData();
            at += n;
            piece = piece * 7 % 300 + 1;
        }
    }
    Query(play);
    const std::vector<std::vector<unsigned char>> saved = SaveFiles(play);
    Destruct();

    // What was saved is what the next start reads, and saves again unchanged. A store that did
    // not open (its tables are unusable) saves nothing, and is left closed.
    bool opened[kSaveFiles];
    for (int i = 0; i < kSaveFiles; ++i) {
        const std::vector<unsigned char>& bytes = saved[static_cast<std::size_t>(i)];
        opened[i] = play[i] && !bytes.empty();
        if (play[i] && !MemoryFiles::Put(kFiles[i], bytes.data(), bytes.size())) std::abort();
    }
    Open(folder, opened);
    if (SaveFiles(play) != saved) __builtin_trap();
    Destruct();

    for (int i = 0; i < kSaveFiles; ++i) MemoryFiles::Remove(kFiles[i]);
    if (mode >= kSaveFiles && mode < kFileModes) Put(kFiles[mode], tables[static_cast<std::size_t>(mode)]);
    return 0;
}
