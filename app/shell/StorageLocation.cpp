#include "app/shell/StorageLocation.h"

#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "app/shell/ShellUtilities.h"
#include "config/DamagedFile.h"
#include "config/NaviConfig.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/EntryFolder.h"
#include "platform/files/Files.h"
#include "platform/files/HostName.h"
#include "platform/files/NameBeside.h"
#include "platform/files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

// The record of a switch of the location, in the folder the files leave, and the mark of a start's
// move of the older layout's files, in the storage folder.
constexpr const char16_t* kRecordName = u"StorageChange.txt";
constexpr const char16_t* kOlderLayoutMark = u"OldLayoutMove.txt";
constexpr char kRecordTitle[] = "velko storage change from ";
constexpr char kRecordEnd[] = "end ";
// The largest record read: a step is a line of two names at most.
constexpr std::size_t kMaxRecordBytes = 8u << 20;
// The longest file name the device's file systems take, in bytes of UTF-8.
constexpr std::size_t kMaxFileNameBytes = 255;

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

// The last name of a device path.
std::u16string LastName(const CString& path) {
    return std::u16string(path.Mid(path.ReverseFind(u'\\') + 1).GetString());
}

// A name as the device compares names: one whatever its case.
std::u16string Key(const std::u16string& name) {
    std::u16string key = name;
    for (char16_t& c : key) c = DeviceRoot::FoldCase(c);
    return key;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
    return DeviceRoot::SameNameIgnoringCase(a, b);
}

// Where a device path lies (a link is followed), and what it is: the same file or folder under two
// names is one.
bool SameThing(const CString& a, const CString& b) {
    return DeviceRoot::SameFile(a.GetString(), b.GetString());
}

// How two folders lie to each other, by what they are (each level's device and inode), so that
// one folder under two names (a link, a bind mount, a card named after the memory's folder) is
// one. A target not made yet lies where the nearest folder above it is.
enum class Relation { kApart, kSame, kTargetInside, kSourceInside };

Relation Relate(const CString& source, const CString& target) {
    const EntryFolder from(source.GetString());
    if (!from.IsOpen()) return Relation::kApart;
    CString at = target;
    EntryFolder to(at.GetString());
    while (!to.IsOpen()) {
        const int slash = at.ReverseFind(u'\\');
        if (slash <= 0) return Relation::kApart;
        at = at.Left(slash);
        to = EntryFolder(at.GetString());
    }
    const bool made = at.GetLength() == target.GetLength();
    if (to.Id() == from.Id()) return made ? Relation::kSame : Relation::kTargetInside;
    for (const EntryFolder::Identity& holder : to.Holders())
        if (holder == from.Id()) return Relation::kTargetInside;
    if (made)
        for (const EntryFolder::Identity& holder : from.Holders())
            if (holder == to.Id()) return Relation::kSourceInside;
    return Relation::kApart;
}

// Says in report why nothing is moved between two folders that are not apart; true when they are.
bool Apart(const CString& source, const CString& target, StorageChangeReport& report) {
    const Relation relation = Relate(source, target);
    if (relation == Relation::kApart) return true;
    report.outcome = StorageChangeReport::Outcome::kRefused;
    report.failedPath = source;
    report.otherPath = target;
    report.reason = relation == Relation::kSame ? "the two folders are one"
                    : relation == Relation::kTargetInside
                        ? "the folder moved to lies inside the one moved from"
                        : "the folder moved from lies inside the one moved to";
    return false;
}

// What the "NAME(n)" of an entry that gives way must be beyond fitting a file name: a point
// folder's file keeps a name the store opens as a folder; any other, nothing (no rule).
std::function<bool(const std::u16string&)> AsideStemRule(const std::u16string& name) {
    const std::size_t dot = name.rfind(u'.');
    const bool hasKind = dot != std::u16string::npos && dot > 0;
    const bool pointFolder = hasKind && CString(name.substr(dot).c_str()).CompareNoCase(u".pos") == 0 &&
                             CPositionStore::IsUsableFolderName(CString(name.substr(0, dot).c_str()));
    if (!pointFolder) return {};
    return
        [](const std::u16string& stem) { return CPositionStore::IsUsableFolderName(CString(stem.c_str())); };
}

// The free name's candidate number n for an entry that gives way: "NAME(n).EXT", the name cut to
// the length a name of its kind may have.
std::u16string AsideCandidate(const std::u16string& name, int n) {
    return NameBesideCandidate(name, n, AsideStemRule(name));
}

bool IsAsideOf(const std::u16string& aside, const std::u16string& name) {
    return IsNameBeside(aside, name, AsideStemRule(name));
}

// One step of a switch. name: an entry directly in the two folders ("" the target folder itself);
// aside: the free name the target's entry of that name is moved to first.
// kMovedAside: the source's entry moved beside the target's of its name (when the target's is the
// one in use).
enum class Op { kMade, kMoved, kAside, kEmptyAside, kMovedAside, kDrop, kSettingsAside, kSettings };

struct Step {
    Op op;
    std::u16string name;
    std::u16string aside;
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

// Setting 64 of a settings file in a folder, read as the store reads it; -1 when it holds no whole
// one.
int StoredStorage(const EntryFolder& folder, const std::u16string& name) {
    if (!folder.Look(name).regular) return -1;
    std::vector<std::uint8_t> bytes;
    CNaviConfig read;
    if (!CNaviConfig::ReadSettingsFile(folder.HostPath() + "/" + CString(name.c_str()).ToUtf8(), bytes) ||
        !read.UnpackSettings(bytes.data(), bytes.size()))
        return -1;
    return read.GetValue(SettingId::CurrentStorage) != 0 ? 1 : 0;
}

// Removes what writers killed on the way left in a folder: new files of copies across file systems
// and, beside the settings file and the record, their new files.
void RemoveDeadNewFilesIn(const CString& folder) {
    if (!FolderExists(folder.GetString())) return;
    RemoveDeadCopies(folder.GetString());
    RemoveDeadNewFiles(
        DeviceRoot::Resolve(Join(folder, CString(LastName(Item(u"환경설정", 0)).c_str())).GetString()));
    RemoveDeadNewFiles(DeviceRoot::Resolve(Join(folder, CString(kRecordName)).GetString()));
}

// Moves the entries of one storage folder into another: planned first from one listing of each
// folder (the file in use keeps its name, the one it meets in the other folder is moved beside it
// as NAME(2).EXT; the same bytes are kept once, an empty file gives way), the plan written once as
// the record in the source folder, then taken step by step. Across file systems the files are
// copied and flushed together, and the sources go only once the switch is in force. A switch cut
// short is undone or finished from the record at the next start.
class Mover {
public:
    Mover(CString source, CString target, int from, int to, StorageChangeReport& report)
        : m_source(std::move(source)), m_target(std::move(target)), m_from(from), m_to(to), m_report(report),
          m_src(m_source.GetString()), m_dst(m_target.GetString()) {}

    // Entries of the source folder's top level that stay where they are.
    void Keep(const std::u16string& name) { m_kept.push_back(name); }
    bool IsKept(const std::u16string& name) const {
        for (const std::u16string& k : m_kept)
            if (SameName(name, k)) return true;
        // Records kept aside as damaged stay with the folder they were found in.
        const std::u16string bad = Key(std::u16string(kRecordName) + u".bad");
        return Key(name).compare(0, bad.size(), bad) == 0;
    }
    // Keeps the record of the steps in the source folder.
    void KeepRecord() {
        m_record = Join(m_source, CString(kRecordName));
        Keep(kRecordName);
    }
    const CString& RecordPath() const { return m_record; }

    // Plans the move of every entry of the source (matching pattern, "*" all) and, with commit, the
    // writing of the settings that name the target. Of two entries of one name the source's keeps
    // the name (it is the one in use), or with targetInUse the target's. False, refused and said in
    // the report with nothing changed, when an entry's name is none the device's names may hold or
    // a file has no free name beside it; with leaveOddNames such an entry stays where it is
    // instead (said too).
    bool Plan(const std::u16string& pattern, bool commit, bool targetInUse = false,
              bool leaveOddNames = false);
    bool HasMoves() const {
        for (const Step& step : m_steps)
            if (step.op == Op::kMoved || step.op == Op::kMovedAside || step.op == Op::kDrop) return true;
        return false;
    }
    bool WriteRecord();
    // Reads the record kept in the source folder; false when it is not one this program writes
    // whole, or any step names anything but an entry directly in the two folders.
    bool ReadRecord();
    // Takes the planned steps up to the settings, flushes them to the disk, then writes the
    // settings (when planned), which puts the switch in force.
    bool Run();
    // Takes every step back, the last first; false at the first that fails.
    bool Undo();
    // Once in force: the source's copies that the target holds go, the empty files that gave way
    // and the superseded settings too. False when one could not, said in the report.
    bool CleanUp();
    bool DropRecord() {
        if (m_record.IsEmpty() || !LookFile(m_record)) return true;
        return Run(m_record, DeleteFileW(m_record));
    }
    // The entries set aside, said in the report.
    void SayAside();

private:
    bool TakeStep(const Step& step);
    bool UndoStep(const Step& step);
    bool Commit();
    bool Taken(const std::u16string& name) const { return m_taken.count(Key(name)) != 0; }
    // Every name the two folders hold and the record gives, taken for the free names beside them
    // (a plan fills them as it lists the folders; a record read after a restart does not).
    void TakeNames() {
        for (const EntryFolder* folder : {&m_src, &m_dst})
            if (folder->IsOpen())
                for (const std::u16string& name : folder->Names()) m_taken.insert(Key(name));
        for (const Step& step : m_steps) {
            m_taken.insert(Key(step.name));
            if (!step.aside.empty()) m_taken.insert(Key(step.aside));
        }
    }
    std::u16string FreeAside(const std::u16string& name) {
        const std::u16string aside = NameBeside(
            name, [this](const std::u16string& candidate) { return Taken(candidate); }, AsideStemRule(name));
        if (!aside.empty()) m_taken.insert(Key(aside));
        return aside;
    }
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
    bool Failed(const EntryFolder&, const CString& folder, const std::u16string& name) {
        return Failed(Join(folder, CString(name.c_str())));
    }
    // A plan that cannot be taken: nothing moved, why said.
    bool Refused(StorageChangeReport::Refusal why, const CString& path, int error) {
        m_report.outcome = StorageChangeReport::Outcome::kRefused;
        m_report.refusal = why;
        m_report.failedPath = path;
        m_report.otherPath = CString();
        m_report.reason = std::strerror(error);
        return false;
    }
    static bool LookFile(const CString& path) {
        struct stat st {};
        return ::lstat(DeviceRoot::Resolve(path.GetString()).c_str(), &st) == 0;
    }
    std::u16string SettingsName() const { return LastName(Item(u"환경설정", m_to)); }
    // Moves an entry of one folder to a free name of another, as the disk allows: a rename on one
    // file system, else a copy that is removed again when it fails (a folder or a link: copied and
    // the source removed at once; a file: copied, the source kept until the switch is in force).
    bool Carry(const EntryFolder& from, const CString& fromFolder, const std::u16string& name,
               const EntryFolder& to, const CString& toFolder, const std::u16string& toName, bool keepSource);

    CString m_source;
    CString m_target;
    int m_from;
    int m_to;
    StorageChangeReport& m_report;
    EntryFolder m_src;
    EntryFolder m_dst;
    std::vector<std::u16string> m_kept;
    std::vector<Step> m_steps;
    std::set<std::u16string> m_taken;
    CString m_record;
};

bool Mover::Plan(const std::u16string& pattern, bool commit, bool targetInUse, bool leaveOddNames) {
    m_steps.clear();
    m_taken.clear();
    std::map<std::u16string, std::u16string> inTarget; // key -> the target's own name
    if (m_dst.IsOpen())
        for (const std::u16string& name : m_dst.Names()) {
            inTarget.emplace(Key(name), name);
            m_taken.insert(Key(name));
        }
    std::vector<std::u16string> names = m_src.Names();
    for (const std::u16string& name : names) m_taken.insert(Key(name));
    std::sort(names.begin(), names.end(),
              [](const std::u16string& a, const std::u16string& b) { return Key(a) < Key(b); });
    if (!m_dst.IsOpen()) m_steps.push_back({Op::kMade, u"", u""});
    for (const std::u16string& name : names) {
        if (IsKept(name) || !MatchesWildcard(pattern.c_str(), name.c_str())) continue;
        if (!EntryFolder::IsEntryName(name)) {
            // A name the device's names may not hold (a control character, a wildcard or a colon
            // from another system): no record could name it.
            const CString path = Join(m_source, CString(name.c_str()));
            if (!leaveOddNames) return Refused(StorageChangeReport::Refusal::kName, path, EINVAL);
            m_report.leftInPlace.push_back(path);
            continue;
        }
        const auto met = inTarget.find(Key(name));
        if (met == inTarget.end()) {
            m_steps.push_back({Op::kMoved, name, u""});
            continue;
        }
        const std::u16string& theirs = met->second;
        const EntryFolder::Entry source = m_src.Look(name);
        const EntryFolder::Entry target = m_dst.Look(theirs);
        if (source.regular && target.regular && source.size == target.size &&
            m_src.SameBytes(name, m_dst, theirs)) {
            m_steps.push_back({Op::kDrop, name, u""}); // the same bytes are kept once
            continue;
        }
        const std::u16string aside = FreeAside(theirs);
        if (aside.empty())
            return Refused(StorageChangeReport::Refusal::kNoFreeName, Join(m_target, CString(theirs.c_str())),
                           EEXIST);
        if (targetInUse) {
            m_steps.push_back({Op::kMovedAside, name, aside});
            continue;
        }
        m_steps.push_back({target.Empty() ? Op::kEmptyAside : Op::kAside, theirs, aside});
        m_steps.push_back({Op::kMoved, name, aside});
    }
    if (commit) {
        const std::u16string settings = SettingsName();
        const auto met = inTarget.find(Key(settings));
        std::u16string aside;
        if (met != inTarget.end()) {
            // A settings file the target holds (a copy no start reads while the other is in force)
            // is set aside until the switch is in force, so that an undo finds it as it was.
            aside = FreeAside(met->second);
            if (aside.empty())
                return Refused(StorageChangeReport::Refusal::kNoFreeName,
                               Join(m_target, CString(met->second.c_str())), EEXIST);
            m_steps.push_back({Op::kSettingsAside, met->second, aside});
        }
        m_steps.push_back({Op::kSettings, settings, aside});
    }
    return true;
}

bool Mover::WriteRecord() {
    std::string text = kRecordTitle + std::to_string(m_from) + " to " + std::to_string(m_to) + "\n";
    for (const Step& step : m_steps) {
        for (const OpName& o : kOpNames)
            if (o.op == step.op) text += o.name;
        // Names as the disk holds them, byte for byte, whatever their encoding.
        text += "\t" + NameToHost(step.name) + "\t" + NameToHost(step.aside) + "\n";
    }
    text += kRecordEnd + std::to_string(m_steps.size()) + "\n";
    errno = 0;
    if (WriteDeviceFile(m_record.GetString(), text.data(), text.size())) return true;
    return Failed(m_record);
}

bool Mover::ReadRecord() {
    std::string text;
    {
        HANDLE file =
            CreateFileW(m_record, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0 &&
               text.size() <= kMaxRecordBytes)
            text.append(buffer, got);
        CloseHandle(file);
    }
    if (text.size() > kMaxRecordBytes) return false;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false; // cut: every line of a record ends
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2) return false;
    if (lines.front() != kRecordTitle + std::to_string(m_from) + " to " + std::to_string(m_to)) return false;
    if (lines.back() != kRecordEnd + std::to_string(lines.size() - 2)) return false; // cut or grown
    const std::u16string settings = SettingsName();
    m_steps.clear();
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) return false;
        const std::string op = line.substr(0, tab1);
        const OpName* found = nullptr;
        for (const OpName& o : kOpNames)
            if (op == o.name) found = &o;
        if (!found) return false;
        const std::string nameBytes = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string asideBytes = line.substr(tab2 + 1);
        // Names the record gives are only ever single entries of the two folders, as the disk holds
        // them (NameFromHost reads any bytes, each back as itself).
        if (nameBytes.size() > kMaxFileNameBytes || asideBytes.size() > kMaxFileNameBytes) return false;
        const std::u16string name = NameFromHost(nameBytes);
        const std::u16string aside = NameFromHost(asideBytes);
        const bool named = EntryFolder::IsEntryName(name) && !SameName(name, kRecordName);
        const bool asideNamed = EntryFolder::IsEntryName(aside) && IsAsideOf(aside, name);
        bool valid = false;
        switch (found->op) {
        case Op::kMade:
            valid = name.empty() && aside.empty() && i == 1;
            break;
        case Op::kMoved:
            valid = named && !SameName(name, settings) && (aside.empty() || EntryFolder::IsEntryName(aside));
            break;
        case Op::kAside:
        case Op::kEmptyAside:
        case Op::kMovedAside:
            valid = named && asideNamed;
            break;
        case Op::kDrop:
            valid = named && aside.empty();
            break;
        case Op::kSettingsAside:
            valid = SameName(name, settings) && asideNamed;
            break;
        case Op::kSettings:
            valid = name == settings && (aside.empty() || IsAsideOf(aside, name));
            break;
        }
        if (!valid) return false;
        m_steps.push_back({found->op, name, aside});
    }
    // Moves name the aside that the step before them made, and nothing else.
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        if ((step.op == Op::kMoved || step.op == Op::kSettings) && !step.aside.empty()) {
            const bool before = i > 0 && m_steps[i - 1].aside == step.aside &&
                                (m_steps[i - 1].op == Op::kAside || m_steps[i - 1].op == Op::kEmptyAside ||
                                 m_steps[i - 1].op == Op::kSettingsAside) &&
                                SameName(m_steps[i - 1].name, step.name);
            if (!before) return false;
        }
    }
    TakeNames();
    return true;
}

bool Mover::Carry(const EntryFolder& from, const CString& fromFolder, const std::u16string& name,
                  const EntryFolder& to, const CString& toFolder, const std::u16string& toName,
                  bool keepSource) {
    if (from.SameFileSystem(to)) return from.MoveTo(name, to, toName) || Failed(from, fromFolder, name);
    const EntryFolder::Entry entry = from.Look(name);
    if (entry.regular) {
        if (!from.CopyTo(name, to, toName)) return Failed(to, toFolder, toName);
        return keepSource || from.Remove(name) || Failed(from, fromFolder, name);
    }
    // A folder or a link: the platform's move copies it and removes the source.
    return Run(
        Join(fromFolder, CString(name.c_str())),
        MoveFileExW(Join(fromFolder, CString(name.c_str())), Join(toFolder, CString(toName.c_str())), 0));
}

bool Mover::TakeStep(const Step& step) {
    switch (step.op) {
    case Op::kMade:
        errno = ENOENT; // a card that is not there is not made, and nothing else says so
        if (!MakeFolderPath(m_target.GetString())) return Failed(m_target);
        m_dst = EntryFolder(m_target.GetString());
        return m_dst.IsOpen() || Failed(m_target);
    case Op::kMoved:
        return Carry(m_src, m_source, step.name, m_dst, m_target, step.name, true);
    case Op::kMovedAside:
        return Carry(m_src, m_source, step.name, m_dst, m_target, step.aside, true);
    case Op::kAside:
    case Op::kEmptyAside:
    case Op::kSettingsAside:
        return m_dst.MoveTo(step.name, m_dst, step.aside) || Failed(m_dst, m_target, step.name);
    case Op::kDrop:
    case Op::kSettings:
        return true;
    }
    return true;
}

bool Mover::Run() {
    for (const Step& step : m_steps) {
        if (step.op == Op::kSettingsAside || step.op == Op::kSettings) break;
        if (!TakeStep(step)) return false;
    }
    // Every move reaches the disk before the settings that name the target do: the copies across
    // file systems in one flush, the renames with their folders.
    if (!m_src.SameFileSystem(m_dst) && HasMoves() && !m_dst.FlushFileSystem()) return Failed(m_target);
    m_dst.Flush();
    m_src.Flush();
    return Commit();
}

bool Mover::Commit() {
    for (const Step& step : m_steps) {
        if (step.op == Op::kSettingsAside && !TakeStep(step)) return false;
        if (step.op != Op::kSettings) continue;
        const CString settings = Item(u"환경설정", m_to);
        errno = 0;
        if (!Config()->SaveSettings(m_to)) return Failed(settings);
        const CString memorySettings = Item(u"환경설정", 0);
        errno = 0;
        if (m_to == 1 && LookFile(memorySettings) && !Run(memorySettings, DeleteFileW(memorySettings)))
            return false;
    }
    return true;
}

bool Mover::UndoStep(const Step& step) {
    switch (step.op) {
    case Op::kMade:
        // Emptied by the steps taken back after it; one that holds anything stays.
        if (m_dst.IsOpen() && m_dst.Names().empty()) RemoveDirectoryW(m_target);
        return true;
    case Op::kMoved: {
        // The target's entry of the name is the moved one only once the target's own (when it had
        // one) is aside.
        if (!m_dst.Look(step.name).exists || (!step.aside.empty() && !m_dst.Look(step.aside).exists))
            return true;
        if (!m_src.Look(step.name).exists)
            return Carry(m_dst, m_target, step.name, m_src, m_source, step.name, false);
        // Both there: a copy across file systems whose source was not removed yet goes; anything
        // else (a file that differs) stays where it is, so that nothing is lost.
        if (m_dst.SameBytes(step.name, m_src, step.name))
            return m_dst.Remove(step.name) || Failed(m_dst, m_target, step.name);
        return true;
    }
    case Op::kMovedAside:
        if (!m_dst.Look(step.aside).exists) return true;
        if (!m_src.Look(step.name).exists)
            return Carry(m_dst, m_target, step.aside, m_src, m_source, step.name, false);
        if (m_dst.SameBytes(step.aside, m_src, step.name))
            return m_dst.Remove(step.aside) || Failed(m_dst, m_target, step.aside);
        return true;
    case Op::kAside:
    case Op::kEmptyAside:
    case Op::kSettingsAside:
        if (!m_dst.Look(step.aside).exists || m_dst.Look(step.name).exists) return true;
        return m_dst.MoveTo(step.aside, m_dst, step.name) || Failed(m_dst, m_target, step.aside);
    case Op::kDrop:
        return true;
    case Op::kSettings: {
        // The settings file that the switch wrote goes again (one the target held is put back by
        // the step before): only a file that names the target, once the target's own is aside.
        if (!m_dst.Look(step.name).exists || (!step.aside.empty() && !m_dst.Look(step.aside).exists))
            return true;
        if (StoredStorage(m_dst, step.name) != m_to) return true;
        return m_dst.Remove(step.name) || Failed(m_dst, m_target, step.name);
    }
    }
    return true;
}

bool Mover::Undo() {
    RemoveDeadNewFilesIn(m_source);
    RemoveDeadNewFilesIn(m_target);
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        if (!UndoStep(*it)) return false;
    if (m_dst.IsOpen()) m_dst.Flush();
    m_src.Flush();
    return true;
}

bool Mover::CleanUp() {
    bool whole = true;
    RemoveDeadNewFilesIn(m_source);
    RemoveDeadNewFilesIn(m_target);
    for (const Step& step : m_steps) {
        if (step.op == Op::kMoved || step.op == Op::kDrop) {
            const EntryFolder::Entry source = m_src.Look(step.name);
            if (!source.exists) continue;
            const EntryFolder::Entry target = m_dst.Look(step.name);
            if (!target.exists) {
                whole = Carry(m_src, m_source, step.name, m_dst, m_target, step.name, false) && whole;
            } else if (m_src.SameBytes(step.name, m_dst, step.name)) {
                whole = (m_src.Remove(step.name) || Failed(m_src, m_source, step.name)) && whole;
            } else {
                // Changed since it was planned: kept beside the other.
                const std::u16string aside = FreeAside(step.name);
                if (aside.empty()) {
                    errno = EEXIST;
                    whole = Failed(m_src, m_source, step.name);
                } else if (Carry(m_src, m_source, step.name, m_dst, m_target, aside, false)) {
                    m_report.keptAside.push_back(
                        {Join(m_target, CString(step.name.c_str())), Join(m_target, CString(aside.c_str()))});
                } else {
                    whole = false;
                }
            }
        } else if (step.op == Op::kMovedAside) {
            // A copy across file systems: its source goes once the copy is there whole.
            if (!m_src.Look(step.name).exists) continue;
            if (!m_dst.Look(step.aside).exists)
                whole = Carry(m_src, m_source, step.name, m_dst, m_target, step.aside, false) && whole;
            else if (m_src.SameBytes(step.name, m_dst, step.aside))
                whole = (m_src.Remove(step.name) || Failed(m_src, m_source, step.name)) && whole;
        } else if (step.op == Op::kEmptyAside) {
            if (m_dst.Look(step.aside).Empty())
                whole = (m_dst.Remove(step.aside) || Failed(m_dst, m_target, step.aside)) && whole;
        } else if (step.op == Op::kSettingsAside) {
            // Superseded by the settings the switch wrote.
            if (m_dst.Look(step.aside).regular)
                whole = (m_dst.Remove(step.aside) || Failed(m_dst, m_target, step.aside)) && whole;
        }
    }
    return whole;
}

void Mover::SayAside() {
    for (const Step& step : m_steps)
        if ((step.op == Op::kAside || step.op == Op::kMovedAside) && m_dst.Look(step.aside).exists)
            m_report.keptAside.push_back(
                {Join(m_target, CString(step.name.c_str())), Join(m_target, CString(step.aside.c_str()))});
}

// The names of the source's top level that a switch leaves where they are: its record, the
// settings file (the switch writes its own in the target) and the recent destinations' file where
// it lies in the card's folder by a path of its own.
void KeepInPlace(Mover& mover, int from) {
    mover.Keep(LastName(Item(u"환경설정", from)));
    const CString recent = CRecentDestList::FilePath(Config()->GetDeviceType(), *Config());
    const CString source = StorageFolder(from);
    if (recent.GetLength() > source.GetLength() &&
        SameName(recent.Left(source.GetLength()).GetString(), source.GetString()) &&
        recent[source.GetLength()] == u'\\' && recent.Find(u'\\', source.GetLength() + 1) < 0)
        mover.Keep(LastName(recent));
}

// Once a switch is in force: the source's copies that the target holds go, then its settings file,
// the record and the source folder itself when it is empty. False when something stays, said in
// report.
bool FinishInForce(Mover& mover, int from, bool removeSource, StorageChangeReport& report) {
    report.outcome = StorageChangeReport::Outcome::kDone;
    bool whole = mover.CleanUp();
    const CString settings = Item(u"환경설정", from);
    errno = 0;
    struct stat st {};
    if (whole && ::lstat(DeviceRoot::Resolve(settings.GetString()).c_str(), &st) == 0 &&
        !DeleteFileW(settings)) {
        report.failedPath = settings;
        report.reason = std::strerror(errno ? errno : EIO);
        whole = false;
    }
    const CString source = StorageFolder(from);
    RemoveDeadNewFilesIn(source);
    RemoveDeadNewFilesIn(StorageFolder(1 - from));
    whole = whole && mover.DropRecord();
    // A folder that cannot go (a card's folder that is its mount point) stays, empty.
    if (whole && removeSource) RemoveDirectoryW(source);
    report.leftBehind = !whole;
    return whole;
}

// A record that is not one this program wrote whole: kept aside for the user, and the switch is
// settled from what the two folders hold: what lies in the folder not in force joins the one in
// force (the files there keep their names; one whose name the device's names may not hold stays,
// said), nothing else is touched.
bool SettleFromFolders(const CString& record, int inForce, StorageChangeReport& report) {
    report.keptRecord = KeepDamagedFile(record);
    report.damagedRecord = record;
    if (report.keptRecord.IsEmpty()) return false;
    const int other = 1 - inForce;
    if (!FolderExists(StorageFolder(other).GetString())) return true;
    if (!Apart(StorageFolder(other), StorageFolder(inForce), report)) return false;
    Mover mover(StorageFolder(other), StorageFolder(inForce), other, inForce, report);
    mover.KeepRecord();
    KeepInPlace(mover, other);
    if (!mover.Plan(u"*", false, true, true)) return false;
    if (!mover.HasMoves()) return true;
    if (!mover.WriteRecord() || !mover.Run()) return false;
    mover.SayAside();
    const StorageChangeReport::Outcome outcome = report.outcome;
    const bool whole = FinishInForce(mover, other, false, report);
    report.outcome = outcome;
    return whole;
}

// A switch a stopped run left recorded in the folder of storage `from`: finished when the settings
// in force name its target, else undone. True when nothing is left unfinished.
bool SettlePending(int from, int inForce, StorageChangeReport& report) {
    const CString source = StorageFolder(from);
    const CString record = Join(source, CString(kRecordName));
    if (!FolderExists(source.GetString())) return true;
    if (!EntryFolder(source.GetString()).Look(kRecordName).exists) {
        // A run killed as it wrote its record left at most that record's new file.
        RemoveDeadNewFiles(DeviceRoot::Resolve(record.GetString()));
        return true;
    }
    // One folder under two names, or one inside the other: nothing is moved, said.
    if (!Apart(source, StorageFolder(1 - from), report)) return false;
    Mover mover(source, StorageFolder(1 - from), from, 1 - from, report);
    mover.KeepRecord();
    if (!mover.ReadRecord()) return SettleFromFolders(record, inForce, report);
    KeepInPlace(mover, from);
    if (inForce == 1 - from) {
        mover.SayAside();
        return FinishInForce(mover, from, true, report);
    }
    if (mover.Undo() && mover.DropRecord()) {
        report.outcome = StorageChangeReport::Outcome::kUndone;
        return true;
    }
    report.outcome = StorageChangeReport::Outcome::kStopped;
    return false;
}

// A file of the older layout onto its current item: moved when the item is missing; an empty item
// (a move cut short on a card) gives way; the same bytes are kept once; else the old file stays.
// One file under two names is left as it is.
void MoveOlderFile(const CString& from, const CString& to) {
    struct stat sf {
    }, st{};
    if (::lstat(DeviceRoot::Resolve(from.GetString()).c_str(), &sf) != 0 || S_ISDIR(sf.st_mode)) return;
    if (::lstat(DeviceRoot::Resolve(to.GetString()).c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || SameThing(from, to)) return;
        const int slashFrom = from.ReverseFind(u'\\'), slashTo = to.ReverseFind(u'\\');
        const EntryFolder fromFolder(from.Left(slashFrom < 0 ? 0 : slashFrom).GetString());
        const EntryFolder toFolder(to.Left(slashTo < 0 ? 0 : slashTo).GetString());
        if (fromFolder.SameBytes(LastName(from), toFolder, LastName(to))) {
            DeleteFileW(from);
            return;
        }
        const bool targetEmpty = S_ISREG(st.st_mode) && st.st_size == 0;
        const bool sourceEmpty = S_ISREG(sf.st_mode) && sf.st_size == 0;
        if (!targetEmpty || sourceEmpty || !DeleteFileW(to)) return;
    }
    MoveFileExW(from, to, 0);
}

// Moves every entry of `from` matching pattern into `to` (see MoveFolderContents), without a
// record; an entry whose name the device's names may not hold stays where it is, said in report.
bool MoveContents(const CString& from, const CString& to, const std::u16string& pattern,
                  StorageChangeReport& report) {
    if (!Apart(from, to, report)) return false;
    Mover mover(from, to, 0, 1, report);
    if (!mover.Plan(pattern, false, false, true)) return false;
    if (!mover.Run()) return false;
    mover.SayAside();
    return mover.CleanUp();
}

} // namespace

bool EnsureStorageFolder(int which) {
    const CString folder = Item(u"현재저장위치", which);
    return MakeFolderPath(folder.GetString());
}

bool StorageFolderMissing() {
    return !FolderExists(Item(u"현재저장위치").GetString());
}

std::u16string AsideName(const std::u16string& name, int number) {
    return AsideCandidate(name, number);
}

bool MoveFolderContents(const CString& from, const CString& to, const CString& pattern,
                        StorageChangeReport* report) {
    StorageChangeReport local;
    StorageChangeReport& said = report ? *report : local;
    if (!FolderExists(from.GetString())) return true;
    std::u16string wildcard(pattern.GetString());
    while (!wildcard.empty() && (wildcard.front() == u'\\' || wildcard.front() == u'/')) wildcard.erase(0, 1);
    bool any = false;
    for (const std::u16string& name : EntryFolder(from.GetString()).Names())
        any = any || MatchesWildcard(wildcard.c_str(), name.c_str());
    if (!any) return true;
    if (!MoveContents(from, to, wildcard, said)) return false;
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
    const CString source = StorageFolder(from);
    const CString target = StorageFolder(to);
    // One folder under two names, or one inside the other: nothing is moved, and the storage in use
    // stays.
    if (!Apart(source, target, report)) {
        config->SetValue(SettingId::CurrentStorage, oldValue);
        return false;
    }
    // A switch a stopped run left unfinished is settled first (the old location is in force).
    if (!SettlePending(0, from, report) || !SettlePending(1, from, report)) {
        config->SetValue(SettingId::CurrentStorage, oldValue);
        if (report.outcome != StorageChangeReport::Outcome::kRefused)
            report.outcome = StorageChangeReport::Outcome::kStopped;
        return false;
    }
    report.outcome = StorageChangeReport::Outcome::kNone;
    if (!FolderExists(source.GetString())) {
        // Nothing to move: the new folder is made and the settings are written there.
        const bool made = !FolderExists(target.GetString());
        errno = ENOENT;
        if (EnsureStorageFolder(to)) {
            errno = 0;
            Mover settings(source, target, from, to, report);
            if (settings.Plan(u"*", true) && settings.Run()) {
                settings.CleanUp();
                report.outcome = StorageChangeReport::Outcome::kDone;
                return true;
            }
            if (made) RemoveDirectoryW(target.GetString());
        } else if (report.failedPath.IsEmpty()) {
            report.failedPath = target;
            report.reason = std::strerror(errno ? errno : ENOENT);
        }
        config->SetValue(SettingId::CurrentStorage, oldValue);
        if (report.outcome != StorageChangeReport::Outcome::kRefused)
            report.outcome = StorageChangeReport::Outcome::kUndone;
        return false;
    }
    // The plan first, written once as the record in the source; then the steps.
    Mover mover(source, target, from, to, report);
    mover.KeepRecord();
    KeepInPlace(mover, from);
    RemoveDeadNewFilesIn(source);
    RemoveDeadNewFilesIn(target);
    if (!mover.Plan(u"*", true)) {
        // Refused before any change: nothing moved, the cause said.
        config->SetValue(SettingId::CurrentStorage, oldValue);
        return false;
    }
    // A folder with nothing to move stays where it is.
    const bool anything = mover.HasMoves();
    if (mover.WriteRecord()) {
        if (mover.Run()) {
            mover.SayAside();
            FinishInForce(mover, from, anything, report);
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
    const bool card =
        report.outcome != StorageChangeReport::Outcome::kRefused && SettlePending(1, inForce, report);
    return memory && card;
}

bool OlderLayoutMoveCutShort() {
    // Its mark, or the folder it made still empty (stopped before the mark was written).
    const EntryFolder storage(Item(u"현재저장위치").GetString());
    return storage.IsOpen() && (storage.Look(kOlderLayoutMark).exists || storage.Names().empty());
}

bool MoveSavedDataFolders(StorageChangeReport* report) {
    EnsureStorageFolder(-1);
    const CString storage = Item(u"현재저장위치");
    const CString mark = Join(storage, CString(kOlderLayoutMark));
    const CString oldPoints = Item(u"old등록지점");
    const CString oldPoints2 = Item(u"old등록지점2");
    struct stat st {};
    const auto exists = [&](const CString& path) {
        return !path.IsEmpty() && ::lstat(DeviceRoot::Resolve(path.GetString()).c_str(), &st) == 0;
    };
    struct Move {
        CString from;
        const char16_t* to;
    };
    const Move moves[] = {
        // Of the two old point files the first wins; the second then stays where it is.
        {exists(oldPoints) ? oldPoints : oldPoints2, u"등록지점"},
        {Item(u"old안전운행지점"), u"안전운행지점"},
        {Item(u"old안전운행지점(지운것)"), u"안전운행지점(지운것)"},
        {Item(u"old환경설정"), u"환경설정"},
        {Item(u"old관심종목"), u"관심종목"},
        {Item(u"old관심도로"), u"관심도로"},
    };
    const CString oldRoutes = Item(u"old저장경로");
    bool anything =
        FolderExists(oldRoutes.GetString()) && !EntryFolder(oldRoutes.GetString()).Names().empty();
    for (const Move& m : moves) anything = anything || exists(m.from);
    if (anything) {
        // Marked first: a start that stops on the way leaves the mark, and the next carries on.
        static const char kMark[] = "velko moves the older layout's files here\n";
        WriteDeviceFile(mark.GetString(), kMark, sizeof kMark - 1);
        for (const Move& m : moves)
            if (!m.from.IsEmpty()) MoveOlderFile(m.from, Item(m.to));
        // A move that fails is not said (its files stay where they were); an entry left where it
        // is for its name is.
        StorageChangeReport routes;
        MoveFolderContents(oldRoutes, storage, CString(u"\\*"), &routes);
        if (report)
            report->leftInPlace.insert(report->leftInPlace.end(), routes.leftInPlace.begin(),
                                       routes.leftInPlace.end());
    }
    if (exists(mark)) DeleteFileW(mark.GetString());
    return true;
}

std::vector<CString> StorageChangeNotes(const StorageChangeReport& report, bool atStart) {
    std::vector<CString> notes;
    CString line;
    if (!report.damagedRecord.IsEmpty()) {
        if (report.keptRecord.IsEmpty())
            line.Format(u"정보 저장 위치 변경 기록 '%s'이(가) 손상되었으나 옮겨 보관할 수 없습니다.",
                        report.damagedRecord.GetString());
        else
            line.Format(
                u"정보 저장 위치 변경 기록 '%s'이(가) 손상되어 '%s'에 보관하고, 두 폴더의 파일을 사용 중인 "
                u"위치로 모았습니다.",
                report.damagedRecord.GetString(), report.keptRecord.GetString());
        notes.push_back(line);
    }
    if (report.outcome == StorageChangeReport::Outcome::kRefused) {
        switch (report.refusal) {
        case StorageChangeReport::Refusal::kFolders:
            line.Format(
                u"'%s'와(과) '%s'은(는) 같은 폴더이거나 한 폴더가 다른 폴더 안에 있어 아무 파일도 옮기지 "
                u"않았습니다.",
                report.failedPath.GetString(), report.otherPath.GetString());
            break;
        case StorageChangeReport::Refusal::kName:
            line.Format(
                u"'%s'의 이름에 쓸 수 없는 문자가 있어 아무 파일도 옮기지 않았습니다. 이름을 바꾼 뒤 다시 "
                u"시도해 주십시요.",
                report.failedPath.GetString());
            break;
        case StorageChangeReport::Refusal::kNoFreeName:
            line.Format(u"'%s' 옆에 보관할 이름이 남아 있지 않아 아무 파일도 옮기지 않았습니다.",
                        report.failedPath.GetString());
            break;
        }
        notes.push_back(line);
    } else if (atStart) {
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
        case StorageChangeReport::Outcome::kRefused:
            break;
        }
    }
    for (const StorageChangeReport::KeptAside& kept : report.keptAside) {
        line.Format(u"'%s'에 같은 이름의 다른 파일이 있어 그 파일을 '%s'에 보관하였습니다.",
                    kept.name.GetString(), kept.aside.GetString());
        notes.push_back(line);
    }
    for (const CString& left : report.leftInPlace) {
        line.Format(u"'%s'의 이름에 쓸 수 없는 문자가 있어 옮기지 않고 그 자리에 두었습니다.",
                    left.GetString());
        notes.push_back(line);
    }
    if (report.leftBehind && report.outcome == StorageChangeReport::Outcome::kDone) {
        line.Format(u"'%s'을(를) 옮기지 못해 이전 위치에 두었습니다. 다음에 시작할 때 다시 옮깁니다.",
                    report.failedPath.GetString());
        notes.push_back(line);
    }
    return notes;
}
