// The user's stored lists under arbitrary bytes. The first byte picks the list, the rest is its
// file: the recent destinations, the safe-driving points the user added, the built-in points
// switched off (kept in the short-name form), or the registered points (the same bytes as the
// default folder and as a second folder). A list keeps the whole records the file holds, at
// most 2,000 (and 2,000 over all registered-point folders), and marks a file whose count does
// not match them damaged; a damaged file that cannot be kept aside (a memory file cannot be
// moved) makes the list read-only. What a save writes loads again as the same list. Every file
// is a memory file in the root folder (fewer folders for the attempt to move a damaged file to
// look through): nothing is written to disk.
#include "fuzz/FuzzScratch.h"
#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "app/points/SafePointList.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/MemoryFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxRecords = 2000;

void Put(const char16_t* cePath, const void* bytes, std::size_t size) {
    if (!MemoryFiles::Put(cePath, bytes, size)) std::abort();
}

void SetUpRoot() {
    static const bool ready = [] {
        std::string pattern = MakeFuzzScratch("velko-fuzz-lists");
        DeviceRoot::SetRoot(pattern);
        return true;
    }();
    (void)ready;
}

std::int32_t Count(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return -1;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
}

// The list with the packing a save uses.
template <class L> struct Packed : L { using L::Pack; };

// One record list read from path: what it kept, whether it found the file damaged, and that
// the bytes a save would write read back to the same list.
template <class L, class R>
void CheckList(const char16_t* path, const std::uint8_t* data, std::size_t size, std::int16_t mode) {
    Put(path, data, size);
    Packed<L> list;
    list.SetMode(mode);
    const bool loaded = list.LoadUserFile(path);
    const std::size_t whole = size >= 4 ? (size - 4) / R::kSize : 0;
    const bool damaged = size > 0 && (size < 4 || (size - 4) % R::kSize != 0 || whole > kMaxRecords ||
                                      Count(data, size) != static_cast<std::int32_t>(whole));
    if (loaded != (size > 0)) __builtin_trap();
    if (static_cast<std::size_t>(list.GetCount()) != std::min(whole, kMaxRecords)) __builtin_trap();
    if (list.IsDamaged() != damaged || list.IsReadOnly() != damaged || !list.GetKeptCopy().IsEmpty())
        __builtin_trap();
    for (int i = 0; i < list.GetCount(); ++i)
        if (std::strlen(list.GetAt(i)->name) > static_cast<std::size_t>(R::kNameSize)) __builtin_trap();
    if (damaged && list.SaveTo(path)) __builtin_trap(); // nothing replaces a damaged file

    const std::vector<std::uint8_t> saved = list.Pack();
    if (saved.size() != 4 + static_cast<std::size_t>(list.GetCount()) * R::kSize) __builtin_trap();
    Put(path, saved.data(), saved.size());
    Packed<L> again;
    again.SetMode(mode);
    again.LoadUserFile(path);
    if (again.IsDamaged() || again.GetCount() != list.GetCount() || again.Pack() != saved) __builtin_trap();
}

// The whole records of a registered-point folder file as the store takes them (at most 2,000,
// whatever the count says); true when the file is damaged: too short for a count, a count other
// than its records, a part record or bytes past 2,000 records.
bool FolderRecords(const std::uint8_t* data, std::size_t size, std::size_t& records) {
    const std::size_t cap = 4 + kMaxRecords * CPosRecord::kSize;
    records = size >= 4 ? (std::min(size, cap) - 4) / CPosRecord::kSize : 0;
    if (size < 4) return true;
    return size > cap || (size - 4) % CPosRecord::kSize != 0 ||
           Count(data, size) != static_cast<std::int32_t>(records);
}

void CheckPositions(const std::uint8_t* data, std::size_t size) {
    Put(u"\\Points\\Position", data, size);
    Put(u"\\Points\\a.pos", data, size);
    CPositionStore store;
    store.SetBaseFolder(u"\\Points");
    const CString first(CPositionStore::kDefaultFolder), second(u"a");
    if (!store.LoadFolder(first) || !store.LoadFolder(second)) __builtin_trap();
    // The second folder gets what room the first left.
    // A damaged file keeps its records; it cannot be moved aside here (a memory file cannot be
    // moved), so its folder is read-only.
    std::size_t records = 0;
    const bool damaged = FolderRecords(data, size, records);
    const std::size_t kept1 = records, kept2 = std::min(records, kMaxRecords - kept1);
    const bool readOnly1 = damaged, readOnly2 = damaged || kept2 < records;
    const CPosList* list1 = store.GetFolder(first);
    const CPosList* list2 = store.GetFolder(second);
    if (!list1 || !list2 || static_cast<std::size_t>(list1->GetCount()) != kept1 ||
        static_cast<std::size_t>(list2->GetCount()) != kept2 ||
        static_cast<std::size_t>(store.GetCount()) != kept1 + kept2)
        __builtin_trap();
    if (store.IsReadOnly(first) != readOnly1 || store.IsReadOnly(second) != readOnly2) __builtin_trap();
    for (const CPosRecord& r : store.GetAll())
        if (std::strlen(r.name) > static_cast<std::size_t>(CPosRecord::kNameSize)) __builtin_trap();
    // A read-only folder refuses every change before anything is written.
    CPosRecord point;
    if (readOnly2 &&
        (store.Add(second, point) || store.RemoveAt(second, 0) || store.ReplaceAt(second, 0, point)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    SetUpRoot();
    const int which = data[0] % 4;
    ++data;
    --size;
    switch (which) {
    case 0:
        CheckList<CRecentDestList, CRecentDestRecord>(u"\\DestPosition", data, size, 0);
        break;
    case 1:
        CheckList<CSafePointList, CSafePointRecord>(u"\\guidepoint", data, size, 0);
        break;
    case 2:
        CheckList<CSafePointList, CSafePointRecord>(u"\\Dguidepoint", data, size, 1);
        break;
    default:
        CheckPositions(data, size);
        break;
    }
    return 0;
}
