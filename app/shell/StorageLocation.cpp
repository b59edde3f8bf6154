#include "app/shell/StorageLocation.h"

#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "app/shell/ShellUtilities.h"
#include "config/DamagedFile.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/NameBeside.h"
#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The record of a switch of the location, in the folder the files leave, and the mark of a start's
// move of the older layout's files, in the storage folder.
constexpr const char16_t* kRecordName = u"StorageChange.txt";
constexpr const char16_t* kOlderLayoutMark = u"OldLayoutMove.txt";
constexpr const char kRecordTitle[] = "velko storage change from ";

CNaviConfig* Config() {
    return CNaviConfig::GetInstance();
}

CString Item(const char16_t* name, int storage = -1) {
    return Config()->GetItemPath(name, storage);
}

// The storage folder of the memory (0) or of the card (1).
CString StorageFolder(int storage) {
    return Item(storage == 0 ? u"PDA" : u"저장장치", storage);
}

CString Join(const CString& folder, const CString& name) {
    if (name.IsEmpty()) return folder;
    if (folder.IsEmpty()) return name;
    CString path;
    path.Format(u"%s\\%s", folder.GetString(), name.GetString());
    return path;
}

bool SameName(const CString& a, const CString& b) {
    return DeviceRoot::SameNameIgnoringCase(a.Str(), b.Str());
}

// The last name of a device path.
CString LastName(const CString& path) {
    return path.Mid(path.ReverseFind(u'\\') + 1);
}

// What lies at a device path, as the disk holds it (a link is not followed).
struct Look {
    bool exists = false;
    bool folder = false;
    bool regular = false;
    std::uint64_t size = 0;
    struct timespec modified {};
    bool Empty() const { return regular && size == 0; }
};

Look LookAt(const CString& path) {
    Look look;
    struct stat st {};
    if (::lstat(DeviceRoot::Resolve(path.GetString()).c_str(), &st) != 0) return look;
    look.exists = true;
    look.folder = S_ISDIR(st.st_mode);
    look.regular = S_ISREG(st.st_mode);
    look.size = static_cast<std::uint64_t>(st.st_size);
    look.modified = st.st_mtim;
    return look;
}

bool Newer(const Look& a, const Look& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    return a.modified.tv_nsec > b.modified.tv_nsec;
}

// True when both are regular files holding the same bytes.
bool SameBytes(const CString& a, const CString& b) {
    const int fa =
        ::open(DeviceRoot::Resolve(a.GetString()).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fa < 0) return false;
    const int fb =
        ::open(DeviceRoot::Resolve(b.GetString()).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    struct stat sa {
    }, sb{};
    bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) &&
                S_ISREG(sb.st_mode) && sa.st_size == sb.st_size;
    char ba[65536], bb[65536];
    while (same) {
        const ssize_t na = ::read(fa, ba, sizeof ba);
        if (na < 0 && errno == EINTR) continue;
        if (na <= 0) {
            same = na == 0;
            break;
        }
        ssize_t got = 0;
        while (got < na) {
            const ssize_t nb = ::read(fb, bb + got, static_cast<std::size_t>(na - got));
            if (nb < 0 && errno == EINTR) continue;
            if (nb <= 0) break;
            got += nb;
        }
        same = got == na && std::memcmp(ba, bb, static_cast<std::size_t>(na)) == 0;
    }
    ::close(fa);
    ::close(fb);
    return same;
}

// The names in a folder that match pattern (such as "\*"), in name order; empty when there is
// none or no folder.
std::vector<CString> List(const CString& folder, const CString& pattern) {
    std::vector<CString> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + pattern).GetString(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Removes the empty folders under folder, deepest first (a folder that holds anything stays).
void RemoveEmptyFolders(const CString& folder) {
    for (const CString& name : List(folder, CString(u"\\*"))) {
        const CString path = Join(folder, name);
        if (!LookAt(path).folder) continue;
        RemoveEmptyFolders(path);
        RemoveDirectoryW(path.GetString());
    }
}

// Removes what writers killed on the way left in a folder and the folders under it: new files of
// copies across file systems and, beside the settings file and the record, their new files.
void RemoveDeadNewFilesUnder(const CString& folder, bool top = true) {
    if (!LookAt(folder).folder) return;
    RemoveDeadCopies(folder.GetString());
    if (top) {
        RemoveDeadNewFiles(DeviceRoot::Resolve(Join(folder, LastName(Item(u"환경설정", 0))).GetString()));
        RemoveDeadNewFiles(DeviceRoot::Resolve(Join(folder, CString(kRecordName)).GetString()));
    }
    for (const CString& name : List(folder, CString(u"\\*")))
        if (LookAt(Join(folder, name)).folder) RemoveDeadNewFilesUnder(Join(folder, name), false);
}

// One step of a move, noted in the record before it is taken. item: the entry's path below the
// two folders ("" the target folder itself); aside: the name below the target folder of the file
// that gave way (kSettingsAside: a settings file the target held, which the switch's own one
// supersedes; kSettings: the switch's settings file written in the target).
enum class Op { kMade, kMoved, kAside, kEmptyAside, kMovedAside, kDrop, kSettingsAside, kSettings };

struct Step {
    Op op;
    CString item;
    CString aside;
};

struct OpName {
    Op op;
    const char* name;
};
constexpr OpName kOpNames[] = {{Op::kMade, "made"},
                               {Op::kMoved, "moved"},
                               {Op::kAside, "aside"},
                               {Op::kEmptyAside, "emptyaside"},
                               {Op::kMovedAside, "movedaside"},
                               {Op::kDrop, "drop"},
                               {Op::kSettingsAside, "settingsaside"},
                               {Op::kSettings, "settings"}};

// Moves the entries of one folder into another, keeping both of two files of one name (the same
// bytes once, else the newer under the name and the older beside it), each step noted first when
// a record is kept, so that a move cut short can be undone or finished.
class Mover {
public:
    Mover(CString source, CString target, StorageChangeReport& report)
        : m_source(std::move(source)), m_target(std::move(target)), m_report(report) {}

    // Entries of the source folder's top level that stay where they are.
    void Keep(const CString& name) { m_kept.push_back(name); }
    bool IsKept(const CString& name) const {
        for (const CString& k : m_kept)
            if (SameName(name, k)) return true;
        return false;
    }
    // Keeps the record of the steps in the source folder (from and to: the storage numbers).
    void KeepRecord(int from, int to) {
        m_record = Join(m_source, CString(kRecordName));
        m_from = from;
        m_to = to;
        Keep(CString(kRecordName));
    }
    const CString& RecordPath() const { return m_record; }

    // Reads the record kept in the source folder; false when it is not one of a switch from `from`.
    bool ReadRecord(int from, int& to);
    // Notes that the target folder itself is made, and makes it.
    bool MakeTarget() {
        if (!Log({Op::kMade, CString(), CString()})) return false;
        errno = ENOENT; // a card that is not there is not made, and nothing else says so
        return Run(m_target, MakeFolderPath(m_target.GetString()));
    }
    bool StartRecord() { return WriteRecord(); }

    bool MoveAll(const CString& pattern = CString(u"\\*")) { return MoveFolder(CString(), pattern); }
    // True when the source's top level holds an entry to move.
    bool HasEntries() const {
        for (const CString& name : List(m_source, CString(u"\\*")))
            if (!IsKept(name)) return true;
        return false;
    }
    // Notes, then writes the settings naming the target (to) in the target folder; for the card,
    // the memory's settings file, which is read first, then goes. Once done the switch is in force.
    bool Commit(int to);
    // Takes every noted step back, the last first; false at the first that fails.
    bool Undo();
    // After the move: the source's copies that the target holds already, the empty files that gave
    // way and (with a record) the source's settings file go. False when one could not.
    bool CleanUp();
    bool DropRecord() {
        if (m_record.IsEmpty() || !LookAt(m_record).exists) return true;
        return Run(m_record, DeleteFileW(m_record));
    }
    void SyncFolders() const;

private:
    bool MoveFolder(const CString& folder, const CString& pattern);
    bool MoveEntry(const CString& item);
    bool UndoStep(const Step& step);
    // Notes a step (in the record, when one is kept) before it is taken.
    bool Log(const Step& step) {
        m_steps.push_back(step);
        return m_record.IsEmpty() || WriteRecord();
    }
    bool WriteRecord();
    // A shim call's result: false says why (the first failure is the one reported).
    bool Run(const CString& path, BOOL done) { return done ? true : Failed(path); }
    bool Failed(const CString& path) {
        const int error = errno;
        if (m_report.failedPath.IsEmpty()) {
            m_report.failedPath = path;
            m_report.reason = error ? std::strerror(error) : std::strerror(EIO);
        }
        return false;
    }
    bool Move(const CString& from, const CString& to) { return Run(from, MoveFileExW(from, to, 0)); }
    void Said(const CString& item, const CString& aside) {
        m_report.keptAside.push_back({Join(m_target, item), Join(m_target, aside)});
    }
    // A free name beside item for the file that gives way: "NAME(2).EXT", "NAME(3).EXT", ...,
    // free in both folders, within the length a name of its kind may have. Empty when none is.
    CString AsideName(const CString& item) const;

    CString m_source;
    CString m_target;
    StorageChangeReport& m_report;
    std::vector<CString> m_kept;
    std::vector<Step> m_steps;
    CString m_record;
    int m_from = 0;
    int m_to = 1;
};

bool Mover::WriteRecord() {
    std::string text = kRecordTitle + std::to_string(m_from) + " to " + std::to_string(m_to) + "\n";
    for (const Step& step : m_steps) {
        for (const OpName& o : kOpNames)
            if (o.op == step.op) text += o.name;
        text += "\t" + step.item.ToUtf8() + "\t" + step.aside.ToUtf8() + "\n";
    }
    errno = 0;
    if (WriteDeviceFile(m_record.GetString(), text.data(), text.size())) return true;
    return Failed(m_record);
}

bool Mover::ReadRecord(int from, int& to) {
    std::string text;
    {
        HANDLE file =
            CreateFileW(m_record, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0 && text.size() < (8u << 20))
            text.append(buffer, got);
        CloseHandle(file);
    }
    std::size_t at = text.find('\n');
    const std::string title = text.substr(0, at);
    const std::string expected = kRecordTitle + std::to_string(from) + " to ";
    if (at == std::string::npos || title.size() != expected.size() + 1 ||
        title.compare(0, expected.size(), expected) != 0 || title.back() != (from == 0 ? '1' : '0'))
        return false;
    to = 1 - from;
    m_from = from;
    m_to = to;
    m_steps.clear();
    for (++at; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false; // a record is written whole, each line ended
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) return false;
        const std::string op = line.substr(0, tab1);
        const OpName* found = nullptr;
        for (const OpName& o : kOpNames)
            if (op == o.name) found = &o;
        if (!found) return false;
        m_steps.push_back({found->op, CString::FromUtf8(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                           CString::FromUtf8(line.substr(tab2 + 1))});
    }
    return true;
}

CString Mover::AsideName(const CString& item) const {
    const int slash = item.ReverseFind(u'\\');
    const CString folder = slash < 0 ? CString() : item.Left(slash + 1);
    const CString name = item.Mid(slash + 1);
    const int dot = name.ReverseFind(u'.');
    // A point folder's file keeps a name the store opens as a folder.
    const bool pointFolder = dot > 0 && name.Mid(dot).CompareNoCase(u".pos") == 0 &&
                             CPositionStore::IsUsableFolderName(name.Left(dot));
    const std::u16string beside = NameBeside(
        name.Str(),
        [&](const std::u16string& candidate) {
            const CString path = folder + CString(candidate.c_str());
            return LookAt(Join(m_target, path)).exists || LookAt(Join(m_source, path)).exists;
        },
        pointFolder
            ? [](const std::u16string& stem) { return CPositionStore::IsUsableFolderName(stem.c_str()); }
            : std::function<bool(const std::u16string&)>());
    return beside.empty() ? CString() : folder + CString(beside.c_str());
}

bool Mover::MoveFolder(const CString& folder, const CString& pattern) {
    for (const CString& name : List(Join(m_source, folder), pattern))
        if (!(folder.IsEmpty() && IsKept(name)) && !MoveEntry(Join(folder, name))) return false;
    return true;
}

bool Mover::MoveEntry(const CString& item) {
    const CString from = Join(m_source, item);
    const CString to = Join(m_target, item);
    // The record holds names between tabs and line ends; the device holds no such names.
    for (int i = 0; i < item.GetLength(); ++i)
        if (item[i] < 0x20) {
            errno = EINVAL;
            return Failed(from);
        }
    const Look source = LookAt(from);
    const Look target = LookAt(to);
    if (!source.exists) return true; // gone meanwhile
    CString aside;
    const bool clash = target.exists && !(source.folder && target.folder);
    if (clash && !(source.regular && target.regular && (source.Empty() || SameBytes(from, to)))) {
        aside = AsideName(item);
        if (aside.IsEmpty()) {
            errno = EEXIST;
            return Failed(from);
        }
    }
    if (source.folder) {
        if (target.exists && !target.folder) {
            // A file of the folder's name gives way to it, and is kept beside it.
            if (!Log({Op::kAside, item, aside}) || !Move(to, Join(m_target, aside))) return false;
            Said(item, aside);
        }
        if (!LookAt(to).folder &&
            (!Log({Op::kMade, item, CString()}) || !Run(to, CreateDirectoryW(to, nullptr))))
            return false;
        return MoveFolder(item, CString(u"\\*"));
    }
    if (!target.exists) return Log({Op::kMoved, item, CString()}) && Move(from, to);
    if (target.folder) {
        // A folder of the file's name keeps it; the file goes beside it.
        if (!Log({Op::kMovedAside, item, aside}) || !Move(from, Join(m_target, aside))) return false;
        Said(item, aside);
        return true;
    }
    // The same bytes are kept once, and an empty file is no file: the source's goes once the
    // switch is in force.
    if (aside.IsEmpty()) return Log({Op::kDrop, item, CString()});
    if (target.Empty()) {
        return Log({Op::kEmptyAside, item, aside}) && Move(to, Join(m_target, aside)) &&
               Log({Op::kMoved, item, CString()}) && Move(from, to);
    }
    if (Newer(target, source)) {
        if (!Log({Op::kMovedAside, item, aside}) || !Move(from, Join(m_target, aside))) return false;
    } else if (!Log({Op::kAside, item, aside}) || !Move(to, Join(m_target, aside)) ||
               !Log({Op::kMoved, item, CString()}) || !Move(from, to)) {
        return false;
    }
    Said(item, aside);
    return true;
}

bool Mover::UndoStep(const Step& step) {
    const CString from = Join(m_source, step.item);
    const CString to = Join(m_target, step.item);
    switch (step.op) {
    case Op::kMade:
        // Emptied by the steps taken back after it; one that holds anything stays.
        if (LookAt(to).folder) RemoveDirectoryW(to);
        return true;
    case Op::kMoved: {
        const Look target = LookAt(to);
        if (!target.exists) return true; // not moved
        const Look source = LookAt(from);
        if (!source.exists) return Move(to, from);
        // Both there: a move cut short between its copy and the source's removal, or a claim of
        // the name that never got its file; else a file made in the source since, which keeps
        // its name and the moved one goes beside it.
        if (target.Empty() || SameBytes(from, to)) return Run(to, DeleteFileW(to));
        const CString aside = AsideName(step.item);
        if (aside.IsEmpty()) {
            errno = EEXIST;
            return Failed(to);
        }
        if (!Move(to, Join(m_source, aside))) return false;
        m_report.keptAside.push_back({from, Join(m_source, aside)});
        return true;
    }
    case Op::kAside:
    case Op::kEmptyAside:
    case Op::kSettingsAside: {
        const CString aside = Join(m_target, step.aside);
        if (!LookAt(aside).exists || LookAt(to).exists) return true;
        return Move(aside, to);
    }
    case Op::kMovedAside: {
        const CString aside = Join(m_target, step.aside);
        const Look moved = LookAt(aside);
        if (!moved.exists) return true;
        if (!LookAt(from).exists) return Move(aside, from);
        if (moved.Empty() || SameBytes(aside, from)) return Run(aside, DeleteFileW(aside));
        return true;
    }
    case Op::kDrop:
        return true;
    case Op::kSettings: {
        // The settings file that the switch wrote goes again (one the target held is put back
        // by the step before).
        const CString settings = Item(u"환경설정", m_to);
        if (!LookAt(settings).exists) return true;
        return Run(settings, DeleteFileW(settings));
    }
    }
    return true;
}

bool Mover::Undo() {
    RemoveDeadNewFilesUnder(m_source);
    RemoveDeadNewFilesUnder(m_target);
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        if (!UndoStep(*it)) return false;
    return true;
}

void Mover::SyncFolders() const {
    std::set<std::string> folders{DeviceRoot::Resolve(m_source.GetString()),
                                  DeviceRoot::Resolve(m_target.GetString())};
    for (const Step& step : m_steps) {
        const int slash = step.item.ReverseFind(u'\\');
        if (slash < 0) continue;
        folders.insert(DeviceRoot::Resolve(Join(m_source, step.item.Left(slash)).GetString()));
        folders.insert(DeviceRoot::Resolve(Join(m_target, step.item.Left(slash)).GetString()));
    }
    for (const std::string& folder : folders) SyncFolder(folder);
}

bool Mover::Commit(int to) {
    // The moves reach the disk before the settings that name the target do.
    SyncFolders();
    const CString settings = Item(u"환경설정", to);
    if (LookAt(settings).exists) {
        // A settings file the target holds (a copy no start reads while the other is in force) is
        // set aside until the switch is in force, so that an undo finds it as it was.
        const CString name = LastName(settings);
        const CString aside = AsideName(name);
        if (aside.IsEmpty()) {
            errno = EEXIST;
            return Failed(settings);
        }
        if (!Log({Op::kSettingsAside, name, aside}) || !Move(settings, Join(m_target, aside))) return false;
    }
    if (!Log({Op::kSettings, CString(), CString()})) return false;
    errno = 0;
    if (!Config()->SaveSettings(to)) return Failed(settings);
    const CString memorySettings = Item(u"환경설정", 0);
    errno = 0;
    if (to == 1 && LookAt(memorySettings).exists && !Run(memorySettings, DeleteFileW(memorySettings)))
        return false;
    return true;
}

bool Mover::CleanUp() {
    bool whole = true;
    for (const Step& step : m_steps) {
        const CString from = Join(m_source, step.item);
        const CString to = Join(m_target, step.item);
        if (step.op == Op::kDrop) {
            const Look source = LookAt(from);
            if (!source.exists) continue;
            if (!LookAt(to).exists) {
                whole = Move(from, to) && whole;
            } else if (source.Empty() || SameBytes(from, to)) {
                whole = Run(from, DeleteFileW(from)) && whole;
            } else {
                // Changed since it was found the same: kept beside the other.
                const CString aside = AsideName(step.item);
                if (aside.IsEmpty()) {
                    errno = EEXIST;
                    whole = Failed(from);
                } else if (Move(from, Join(m_target, aside))) {
                    Said(step.item, aside);
                } else {
                    whole = false;
                }
            }
        } else if (step.op == Op::kEmptyAside) {
            const CString aside = Join(m_target, step.aside);
            if (LookAt(aside).Empty()) whole = Run(aside, DeleteFileW(aside)) && whole;
        } else if (step.op == Op::kSettingsAside) {
            // Superseded by the settings the switch wrote.
            const CString aside = Join(m_target, step.aside);
            if (LookAt(aside).regular) whole = Run(aside, DeleteFileW(aside)) && whole;
        }
    }
    return whole;
}

// The names of the source's top level that a switch leaves where they are: its record, the
// settings file (the switch writes its own in the target) and the recent destinations' file where
// it lies in the card's folder by a path of its own.
void KeepInPlace(Mover& mover, int from) {
    mover.Keep(LastName(Item(u"환경설정", from)));
    const CString recent = CRecentDestList::FilePath(Config()->GetDeviceType(), *Config());
    const CString source = StorageFolder(from);
    if (recent.GetLength() > source.GetLength() && SameName(recent.Left(source.GetLength()), source) &&
        recent[source.GetLength()] == u'\\' && recent.Find(u'\\', source.GetLength() + 1) < 0)
        mover.Keep(LastName(recent));
}

// Once a switch is in force: the source's copies that the target holds go (after a stop, what is
// still in the source is moved first), then its settings file, its empty folders, the record and
// the source folder itself when it is empty. False when something stays, said in report.
bool FinishInForce(Mover& mover, int from, bool moveRest, bool removeSource, StorageChangeReport& report) {
    report.outcome = StorageChangeReport::Outcome::kDone;
    bool whole = (!moveRest || mover.MoveAll()) && mover.CleanUp();
    const CString settings = Item(u"환경설정", from);
    errno = 0;
    if (whole && LookAt(settings).exists && !DeleteFileW(settings)) {
        report.failedPath = settings;
        report.reason = std::strerror(errno ? errno : EIO);
        whole = false;
    }
    const CString source = StorageFolder(from);
    RemoveDeadNewFilesUnder(source);
    RemoveDeadNewFilesUnder(StorageFolder(1 - from));
    RemoveEmptyFolders(source);
    whole = whole && mover.DropRecord();
    // A folder that cannot go (a card's folder that is its mount point) stays, empty.
    if (whole && removeSource) RemoveDirectoryW(source);
    report.leftBehind = !whole;
    return whole;
}

// A switch a stopped run left recorded in the folder of storage `from`: finished when the settings
// in force name its target, else undone. True when nothing is left unfinished.
bool SettlePending(int from, int inForce, StorageChangeReport& report) {
    Mover mover(StorageFolder(from), StorageFolder(1 - from), report);
    mover.KeepRecord(from, 1 - from);
    if (!LookAt(mover.RecordPath()).exists) {
        // A run killed as it wrote its first record left at most that record's new file.
        if (LookAt(StorageFolder(from)).folder)
            RemoveDeadNewFiles(DeviceRoot::Resolve(mover.RecordPath().GetString()));
        return true;
    }
    int to = 1 - from;
    if (!mover.ReadRecord(from, to)) {
        // Not a record this program wrote whole: kept for the user, and no switch is taken back.
        KeepDamagedFile(mover.RecordPath());
        return !LookAt(mover.RecordPath()).exists;
    }
    KeepInPlace(mover, from);
    if (inForce == to) return FinishInForce(mover, from, true, true, report);
    if (mover.Undo() && mover.DropRecord()) {
        report.outcome = StorageChangeReport::Outcome::kUndone;
        return true;
    }
    report.outcome = StorageChangeReport::Outcome::kStopped;
    return false;
}

// A file of the older layout onto its current item: moved when the item is missing; an empty item
// (a move cut short on a card) gives way; the same bytes are kept once; else the old file stays.
void MoveOlderFile(const CString& from, const CString& to) {
    const Look source = LookAt(from);
    if (!source.exists || source.folder) return;
    const Look target = LookAt(to);
    if (target.exists) {
        if (target.folder) return;
        if (SameBytes(from, to)) {
            DeleteFileW(from);
            return;
        }
        if (!target.Empty() || source.Empty() || !DeleteFileW(to)) return;
    }
    MoveFileExW(from, to, 0);
}

} // namespace

bool EnsureStorageFolder(int which) {
    const CString folder = Item(u"현재저장위치", which);
    return MakeFolderPath(folder.GetString());
}

bool StorageFolderMissing() {
    return !FolderExists(Item(u"현재저장위치").GetString());
}

bool MoveFolderContents(const CString& from, const CString& to, const CString& pattern,
                        StorageChangeReport* report) {
    StorageChangeReport local;
    StorageChangeReport& said = report ? *report : local;
    if (List(from, pattern).empty()) return true;
    Mover mover(from, to, said);
    const bool moved = mover.MoveAll(pattern) && mover.CleanUp();
    if (!moved) return false;
    RemoveEmptyFolders(from);
    errno = 0;
    if (RemoveDirectoryW(from.GetString())) return true;
    if (said.failedPath.IsEmpty()) {
        said.failedPath = from;
        said.reason = std::strerror(errno ? errno : EIO);
    }
    return false;
}

bool ChangeStorageLocation(int oldValue, StorageChangeReport* out) {
    StorageChangeReport local;
    StorageChangeReport& report = out ? *out : local;
    CNaviConfig* config = Config();
    const int from = oldValue != 0 ? 1 : 0;
    const int to = 1 - from;
    // A switch a stopped run left unfinished is settled first (the old location is in force).
    if (!SettlePending(0, from, report) || !SettlePending(1, from, report)) {
        config->SetValue(SettingId::CurrentStorage, oldValue);
        report.outcome = StorageChangeReport::Outcome::kStopped;
        return false;
    }
    report.outcome = StorageChangeReport::Outcome::kNone;
    const CString source = StorageFolder(from);
    const CString target = StorageFolder(to);
    const bool made = !FolderExists(target.GetString());
    Mover mover(source, target, report);
    if (!FolderExists(source.GetString())) {
        // Nothing to move: the new folder is made and the settings are written there.
        errno = ENOENT;
        if (EnsureStorageFolder(to)) {
            errno = 0;
            if (mover.Commit(to)) {
                report.outcome = StorageChangeReport::Outcome::kDone;
                return true;
            }
            if (made) RemoveDirectoryW(target.GetString());
        } else if (report.failedPath.IsEmpty()) {
            report.failedPath = target;
            report.reason = std::strerror(errno ? errno : ENOENT);
        }
        config->SetValue(SettingId::CurrentStorage, oldValue);
        report.outcome = StorageChangeReport::Outcome::kUndone;
        return false;
    }
    // The record first, in the source; each step is noted in it before it is taken.
    mover.KeepRecord(from, to);
    KeepInPlace(mover, from);
    // A folder with nothing to move stays where it is.
    const bool anything = mover.HasEntries();
    if (mover.StartRecord()) {
        if ((!made || mover.MakeTarget()) && mover.MoveAll() && mover.Commit(to)) {
            FinishInForce(mover, from, false, anything, report);
            return true;
        }
        report.outcome = mover.Undo() && mover.DropRecord() ? StorageChangeReport::Outcome::kUndone
                                                            : StorageChangeReport::Outcome::kStopped;
    } else {
        report.outcome = StorageChangeReport::Outcome::kUndone;
    }
    config->SetValue(SettingId::CurrentStorage, oldValue);
    return false;
}

bool FinishStorageChange(StorageChangeReport* out) {
    StorageChangeReport local;
    StorageChangeReport& report = out ? *out : local;
    const int inForce = Config()->GetValue(SettingId::CurrentStorage) != 0 ? 1 : 0;
    const bool memory = SettlePending(0, inForce, report);
    const bool card = SettlePending(1, inForce, report);
    return memory && card;
}

bool OlderLayoutMoveCutShort() {
    // Its mark, or the folder it made still empty (stopped before the mark was written).
    const CString storage = Item(u"현재저장위치");
    return LookAt(Join(storage, CString(kOlderLayoutMark))).exists ||
           (LookAt(storage).folder && List(storage, CString(u"\\*")).empty());
}

bool MoveSavedDataFolders() {
    EnsureStorageFolder(-1);
    const CString storage = Item(u"현재저장위치");
    const CString mark = Join(storage, CString(kOlderLayoutMark));
    const CString oldPoints = Item(u"old등록지점");
    const CString oldPoints2 = Item(u"old등록지점2");
    struct Move {
        CString from;
        const char16_t* to;
    };
    const Move moves[] = {
        // Of the two old point files the first wins; the second then stays where it is.
        {LookAt(oldPoints).exists ? oldPoints : oldPoints2, u"등록지점"},
        {Item(u"old안전운행지점"), u"안전운행지점"},
        {Item(u"old안전운행지점(지운것)"), u"안전운행지점(지운것)"},
        {Item(u"old환경설정"), u"환경설정"},
        {Item(u"old관심종목"), u"관심종목"},
        {Item(u"old관심도로"), u"관심도로"},
    };
    const CString oldRoutes = Item(u"old저장경로");
    bool anything = !List(oldRoutes, CString(u"\\*")).empty();
    for (const Move& m : moves) anything = anything || (!m.from.IsEmpty() && LookAt(m.from).exists);
    if (anything) {
        // Marked first: a start that stops on the way leaves the mark, and the next carries on.
        static const char kMark[] = "velko moves the older layout's files here\n";
        WriteDeviceFile(mark.GetString(), kMark, sizeof kMark - 1);
        for (const Move& m : moves)
            if (!m.from.IsEmpty()) MoveOlderFile(m.from, Item(m.to));
        MoveFolderContents(oldRoutes, storage, CString(u"\\*"));
    }
    if (LookAt(mark).exists) DeleteFileW(mark.GetString());
    return true;
}

std::vector<CString> StorageChangeNotes(const StorageChangeReport& report, bool atStart) {
    std::vector<CString> notes;
    CString line;
    if (atStart) {
        switch (report.outcome) {
        case StorageChangeReport::Outcome::kDone:
            notes.emplace_back(u"정보 저장 위치 변경이 중간에 멈추었던 것을 마쳤습니다.");
            break;
        case StorageChangeReport::Outcome::kUndone:
            notes.emplace_back(u"정보 저장 위치 변경이 중간에 멈추어 파일을 원래 위치로 되돌렸습니다.");
            break;
        case StorageChangeReport::Outcome::kStopped:
            line.Format(
                u"정보 저장 위치 변경이 중간에 멈추었으나 '%s'에서 더 진행할 수 없습니다. 저장장치가 올바로 "
                u"동작하는지 확인해 주십시요.",
                report.failedPath.GetString());
            notes.push_back(line);
            break;
        case StorageChangeReport::Outcome::kNone:
            break;
        }
    }
    for (const StorageChangeReport::KeptAside& kept : report.keptAside) {
        line.Format(u"'%s'에 같은 이름의 다른 파일이 있어 오래된 것을 '%s'에 보관하였습니다.",
                    kept.name.GetString(), kept.aside.GetString());
        notes.push_back(line);
    }
    if (report.leftBehind && report.outcome == StorageChangeReport::Outcome::kDone) {
        line.Format(u"'%s'을(를) 옮기지 못해 이전 위치에 두었습니다. 다음에 시작할 때 다시 옮깁니다.",
                    report.failedPath.GetString());
        notes.push_back(line);
    }
    return notes;
}
