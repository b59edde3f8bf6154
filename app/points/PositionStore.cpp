/*
 * Keeps every registered-point folder in memory, one list per folder, and mirrors each change to
 * that folder's file. Reload scans the base folder for the default file and the .pos files, and
 * LoadFolder then reads each one through ReadFile. Along the way it repairs damaged files and
 * marks a folder read-only when its file cannot be read, moved aside or fully held. Add, RemoveAt
 * and ReplaceAt change the list first, write the file, and undo the in-memory change when the
 * write fails. Only after a successful write is the aggregate m_all updated, and GetCount, which
 * enforces the 2000-point limit, counts that aggregate.
 */
#include "app/points/PositionStore.h"

#include "config/DamagedFile.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstring>

namespace {

// This is the longest folder name IsUsableFolderName accepts, in UTF-16 units.
constexpr int kMaxNameLength = 64;

// Map and set keys are the exact UTF-16 text, so lookups by key are case-sensitive, while HasName,
// through SameName, ignores ASCII case.
std::u16string Key(const CString& name) {
    return std::u16string(name.GetString());
}

bool Exists(const CString& path) {
    return GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES;
}

// Case folding covers only ASCII a to z. "home" and "HOME" match, while characters outside ASCII
// must be identical.
bool SameName(const CString& a, const CString& b) {
    const std::u16string x(a.GetString()), y(b.GetString());
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        char16_t p = x[i], q = y[i];
        if (p >= u'a' && p <= u'z') p = static_cast<char16_t>(p - u'a' + u'A');
        if (q >= u'a' && q <= u'z') q = static_cast<char16_t>(q - u'a' + u'A');
        if (p != q) return false;
    }
    return true;
}

// The name field is compared byte by byte, so two points at one place with different names differ;
// value1 and value2 are ignored.
bool SamePoint(const CPosRecord& a, const CPosRecord& b) {
    return a.x == b.x && a.y == b.y && std::memcmp(a.name, b.name, CPosRecord::kNameSize) == 0;
}

} // namespace

CPositionStore& CPositionStore::Instance() {
    static CPositionStore store;
    return store;
}

void CPositionStore::SetBaseFolder(const CString& folder) {
    if (!folder.IsEmpty()) m_base = folder;
}

bool CPositionStore::IsUsableFolderName(const CString& name) {
    const std::u16string text(name.GetString());
    // Examples: "a.b" fails for its full stop, and " x" fails for its leading blank.
    if (text.empty() || static_cast<int>(text.size()) > kMaxNameLength) return false;
    if (text.front() == u' ' || text.back() == u' ') return false;
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::u16string_view(u"\\/:*?\"<>|.").find(c) != std::u16string_view::npos) return false;
    }
    return true;
}

CString CPositionStore::FolderFile(const CString& name) const {
    CString path;
    // The default folder's file has no extension, which is why Reload looks it up by exact name
    // apart from the *.pos scan.
    if (name == kDefaultFolder)
        path.Format(u"%s\\Position", m_base.GetString());
    else
        path.Format(u"%s\\%s.pos", m_base.GetString(), name.GetString());
    return path;
}

bool CPositionStore::HasName(const CString& name) const {
    return std::any_of(m_names.begin(), m_names.end(), [&](const CString& n) { return SameName(n, name); });
}

bool CPositionStore::IsReadOnly(const CString& name) const {
    return m_readOnly.count(Key(name)) != 0;
}

void CPositionStore::Clear() {
    m_names.clear();
    m_folders.clear();
    m_readOnly.clear();
    m_all.clear();
}

bool CPositionStore::Reload() {
    // Clear leaves m_damaged alone, so damage found by earlier loads stays reported until
    // TakeDamagedFolders.
    Clear();
    WIN32_FIND_DATAW data;
    CString pattern;
    pattern.Format(u"%s\\Position", m_base.GetString());
    // The pattern has no wildcard, so this only tests whether the default file exists; if it does,
    // it becomes the first name.
    HANDLE find = FindFirstFileW(pattern.GetString(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        m_names.push_back(CString(kDefaultFolder));
    }
    pattern.Format(u"%s\\*.pos", m_base.GetString());
    find = FindFirstFileW(pattern.GetString(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Only "<name>.pos" with a usable name is a folder: the folder's file must be the one
            // found, or loading it would make a new file beside it.
            std::u16string file(data.cFileName);
            // A file name of four characters or fewer leaves no folder name once ".pos" is cut
            // off.
            if (file.size() <= 4) continue;
            const CString name(file.substr(0, file.size() - 4).c_str());
            // Names that are unusable, equal to the default folder, or already present ignoring
            // ASCII case are skipped, so "Work.pos" and "WORK.pos" give one folder.
            if (!IsUsableFolderName(name) || name == kDefaultFolder || HasName(name)) continue;
            m_names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (m_names.empty()) return false;
    // The loop runs over a copy because LoadFolder reaches GetFolder, which may append to m_names.
    const std::vector<CString> names = m_names;
    for (const CString& name : names) LoadFolder(name);
    return true;
}

CPosList* CPositionStore::GetFolder(const CString& name) {
    // A known key returns its list. Otherwise a usable name is entered in m_names and given a new
    // empty list, so the call creates a folder in memory that has no file until a write.
    if (name.IsEmpty()) return nullptr;
    auto it = m_folders.find(Key(name));
    if (it != m_folders.end()) return &it->second;
    if (name != kDefaultFolder && !IsUsableFolderName(name)) return nullptr;
    if (!HasName(name)) m_names.push_back(name);
    return &m_folders[Key(name)];
}

bool CPositionStore::ReadFile(const CString& path, std::vector<CPosRecord>& records, bool& damaged) const {
    records.clear();
    damaged = false;
    const DWORD attributes = GetFileAttributesW(path.GetString());
    // A missing path or a directory counts as unreadable: the result is false with no records.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    HANDLE file =
        CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = false;
    // Fewer than 4 bytes cannot hold the count, so the file is read as no points and marked
    // damaged.
    if (size != INVALID_FILE_SIZE && high == 0 && size < 4) {
        // Not even a count: no point can be read from it.
        ok = true;
        damaged = true;
    } else if (size != INVALID_FILE_SIZE) {
        // No folder holds more than the store's limit, so nothing past that many records is read:
        // an oversized file costs no more memory than a full one.
        const DWORD wanted =
            high ? 4 + static_cast<DWORD>(kMaxPoints) * CPosRecord::kSize
                 : std::min<DWORD>(size, 4 + static_cast<DWORD>(kMaxPoints) * CPosRecord::kSize);
        std::vector<std::uint8_t> bytes(wanted);
        DWORD total = 0;
        while (total < wanted) {
            DWORD got = 0;
            // Reading stops at an error or end of file, and a short total is caught by the checks
            // below.
            if (!::ReadFile(file, bytes.data() + total, wanted - total, &got, nullptr) || got == 0) break;
            total += got;
        }
        if (total >= 4) {
            const std::int32_t count = static_cast<std::int32_t>(
                bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
            // The whole records that are really there are the points, whatever the count says:
            // a count that differs from them, a record cut short or bytes past 2000 records mark
            // the file damaged.
            const std::int32_t present = static_cast<std::int32_t>((total - 4) / CPosRecord::kSize);
            records.resize(static_cast<std::size_t>(present));
            for (std::int32_t i = 0; i < present; ++i)
                records[i].Read(bytes.data() + 4 + static_cast<std::size_t>(i) * CPosRecord::kSize);
            // whole also fails when the file is bigger than what was read, as with more than 2000
            // records.
            const bool whole = high == 0 && total == size && (total - 4) % CPosRecord::kSize == 0;
            damaged = count != present || !whole;
            ok = true;
        } else {
            damaged = true;
            ok = true;
        }
    }
    CloseHandle(file);
    return ok;
}

bool CPositionStore::LoadFolder(const CString& name) {
    if (name.IsEmpty()) return false;
    // This is checked before GetFolder, which would create the entry. Any folder that already has
    // a list, even one GetFolder made empty, is not read again.
    if (m_folders.count(Key(name))) return true; // loaded already: its points are in the aggregate
    CPosList* list = GetFolder(name);
    if (!list) return false;
    const CString path = FolderFile(name);
    if (!Exists(path)) {
        // A folder without a file gets an empty one.
        list->Assign({});
        list->SaveTo(path.GetString());
        return true;
    }
    std::vector<CPosRecord> records;
    bool damaged = false;
    if (!ReadFile(path, records, damaged)) {
        // Unreadable: shown empty, and the file is left for the user to recover.
        m_readOnly.insert(Key(name));
        list->Assign({});
        return true;
    }
    DamagedFolder note{name, static_cast<int>(records.size()), CString()};
    // Room is what is left under the 2000 limit. With 1990 points loaded, a 30-point folder keeps
    // its first 10 and turns read-only; once 2000 are loaded, later folders get none. note.points
    // still holds the count read before trimming.
    const std::size_t room =
        static_cast<std::size_t>(kMaxPoints) - std::min<std::size_t>(m_all.size(), kMaxPoints);
    if (records.size() > room) {
        // More points than the store may hold in all: the folder is shown but not changed.
        records.resize(room);
        m_readOnly.insert(Key(name));
    }
    m_all.insert(m_all.end(), records.begin(), records.end());
    list->Assign(std::move(records));
    if (damaged) {
        // The damaged file is kept as it was under a name of its own and the points read from it
        // take its place; when they cannot be written the file goes back. A file that cannot be
        // moved is never overwritten: the folder is read-only.
        note.keptCopy = IsReadOnly(name) ? CString() : KeepDamagedFile(path);
        if (!note.keptCopy.IsEmpty() && !WriteFolder(name)) {
            MoveFileExW(note.keptCopy.GetString(), path.GetString(), 0);
            note.keptCopy.Empty();
        }
        if (note.keptCopy.IsEmpty()) m_readOnly.insert(Key(name));
        m_damaged.push_back(note);
    }
    return true;
}

std::vector<CPositionStore::DamagedFolder> CPositionStore::TakeDamagedFolders() {
    std::vector<DamagedFolder> out;
    // Swapping hands the list over and leaves the store's list empty, so each report is returned
    // once.
    out.swap(m_damaged);
    return out;
}

bool CPositionStore::WriteFolder(const CString& name) {
    auto it = m_folders.find(Key(name));
    if (it == m_folders.end()) return false;
    return it->second.SaveTo(FolderFile(name).GetString());
}

void CPositionStore::RemoveFromAll(const CPosRecord& record) {
    // Exactly one aggregate entry goes per removed point, the first equal in x, y and name from
    // any folder, so GetCount drops by one.
    auto it =
        std::find_if(m_all.begin(), m_all.end(), [&](const CPosRecord& r) { return SamePoint(r, record); });
    if (it != m_all.end()) m_all.erase(it);
}

bool CPositionStore::Add(const CString& folder, const CPosRecord& record) {
    // Both checks run before anything changes. A folder name never seen before is created by
    // GetFolder.
    if (GetCount() >= kMaxPoints || IsReadOnly(folder)) return false;
    CPosList* list = GetFolder(folder);
    if (!list || !list->Add(record)) return false;
    if (!WriteFolder(folder)) {
        // The append is undone when the file cannot be written, and m_all is touched only after
        // success.
        list->DropLast();
        return false;
    }
    m_all.push_back(record);
    return true;
}

bool CPositionStore::RemoveAt(const CString& folder, int row) {
    // GetCount counts all folders, so with no points anywhere the removal is refused before the
    // folder is looked at.
    if (GetCount() < 1 || IsReadOnly(folder)) return false;
    CPosList* list = GetFolder(folder);
    if (!list) return false;
    const CPosRecord* at = list->GetAt(row);
    if (!at) return false;
    const CPosRecord removed = *at;
    list->RemoveAt(row);
    if (!WriteFolder(folder)) {
        // The record goes back at its own row so the list matches the unchanged file.
        list->InsertAt(row, removed);
        return false;
    }
    RemoveFromAll(removed);
    return true;
}

bool CPositionStore::ReplaceAt(const CString& folder, int row, const CPosRecord& record) {
    if (IsReadOnly(folder)) return false;
    CPosList* list = GetFolder(folder);
    if (!list || !list->GetAt(row)) return false;
    const CPosRecord old = *list->GetAt(row);
    // Removing and inserting at the same row swaps the record while keeping the other rows' order.
    // After a failed write, the same two steps restore old.
    list->RemoveAt(row);
    list->InsertAt(row, record);
    if (!WriteFolder(folder)) {
        list->RemoveAt(row);
        list->InsertAt(row, old);
        return false;
    }
    auto it =
        std::find_if(m_all.begin(), m_all.end(), [&](const CPosRecord& r) { return SamePoint(r, old); });
    if (it != m_all.end()) *it = record;
    return true;
}

bool CPositionStore::Remove(const CString& folder, const CPosRecord& record) {
    CPosList* list = GetFolder(folder);
    if (!list) return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (SamePoint(*list->GetAt(i), record)) return RemoveAt(folder, i);
    return false;
}

bool CPositionStore::Find(const CString& folder, CPosRecord& record) {
    CPosList* list = GetFolder(folder);
    if (!list) return false;
    for (int i = 0; i < list->GetCount(); ++i) {
        const CPosRecord* r = list->GetAt(i);
        // Points match on position alone, and the name and other fields are copied out of the
        // first point found.
        if (r->x == record.x && r->y == record.y) {
            record = *r;
            return true;
        }
    }
    return false;
}

bool CPositionStore::AddFolderName(const CString& name) {
    if (name.IsEmpty()) return true;
    if (name == kDefaultFolder || !IsUsableFolderName(name) || HasName(name)) return false;
    m_names.push_back(name);
    return true;
}

bool CPositionStore::DeleteFolder(const CString& name) {
    if (name.IsEmpty()) return true;
    // An unknown name deletes nothing but still reloads and reports success.
    if (!HasName(name)) {
        Reload();
        return true;
    }
    const CString path = FolderFile(name);
    // The file counts as gone when it was deleted or was already absent, and the reload then drops
    // the folder.
    const bool gone = DeleteFileW(path.GetString()) || !Exists(path);
    Reload();
    return gone;
}

bool CPositionStore::RenameFolder(const CString& oldName, const CString& newName) {
    if (oldName.IsEmpty() || newName.IsEmpty() || oldName == newName) return true;
    if (newName == kDefaultFolder || !IsUsableFolderName(newName)) return false;
    if (!HasName(oldName)) {
        Reload();
        return true;
    }
    // Never onto another folder: its points would be lost.
    const CString target = FolderFile(newName);
    // A case-only change such as "work" to "Work" passes both tests, because SameName matches the
    // two names and the existing target is the folder's own file.
    if ((HasName(newName) && !SameName(oldName, newName)) || (!SameName(oldName, newName) && Exists(target)))
        return false;
    // The store reloads whether or not the move worked, so it reflects the files on disk.
    const bool moved = MoveFileW(FolderFile(oldName).GetString(), target.GetString());
    Reload();
    return moved;
}

bool CPositionStore::SaveAll() {
    if (GetCount() < 1) return false;
    bool ok = true;
    for (const CString& name : m_names)
        if (!IsReadOnly(name) && m_folders.count(Key(name)) && !WriteFolder(name)) ok = false;
    return ok;
}
