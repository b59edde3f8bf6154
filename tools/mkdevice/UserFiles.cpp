#include "tools/mkdevice/UserFiles.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/HostName.h"
#include "platform/files/InputFile.h"
#include "platform/files/NameBeside.h"
#include "platform/files/WholeFile.h"
#include "tools/common/KeyValue.h"
#include "tools/common/StandardOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <tuple>

namespace mkdev {

namespace fs = std::filesystem;

namespace {

// A copy that is not yet whole carries this after its name; only a whole one is renamed to it.
constexpr const char* kCopying = ".copying";
// Beside the user's files aside: what the build has written in the device's user folders (and
// beside them), one line a file, added by the build as it writes each one, so that a file put
// there by anything else is never taken for the build's, also by the run after one that was
// killed. No user's file is named so.
constexpr const char* kBuiltList = ".built-files";
// A line a file the build writes in the user's folders and beside them: a few dozen lines.
constexpr std::uint64_t kMaxListBytes = 1 << 20;
// The signals that stop a build from the outside and are passed on to it.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// A device.ini line's key (lower case) and value, as the device reads them; false for a comment,
// a section or a line without '='.
bool KeyAndValue(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The file's text; empty when it is missing, not a plain file or unreadable.
std::string ReadText(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes text whole over path (the files' one writer).
bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    return WriteWholeFile(path.string(), text.data(), text.size(), error);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string Failed(const fs::path& path, const char* what, const std::error_code& ec) {
    return path.string() + ": " + what + " (" + ec.message() + ")";
}

// Moves from to to (which is not there); its folder is made. Where a move cannot cross file
// systems, from is copied to "<to>.copying", which becomes to once it is whole, and only then is
// from removed: at every moment one whole copy is where it can be found.
bool MoveEntry(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) {
        error = Failed(to.parent_path(), "cannot be made", ec);
        return false;
    }
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) {
        error = Failed(from, "cannot be moved", ec);
        return false;
    }
    const fs::path copying = to.string() + kCopying;
    fs::remove_all(copying, ec);
    fs::copy(from, copying, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::rename(copying, to, ec);
    if (ec) {
        error = Failed(from, "cannot be copied", ec);
        std::error_code ignored;
        fs::remove_all(copying, ignored);
        return false;
    }
    fs::remove_all(from, ec);
    if (ec) {
        error = Failed(from, "was copied but cannot be removed", ec);
        return false;
    }
    return true;
}

// True when the folder holds nothing but folders.
bool OnlyFolders(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec) || it->is_symlink(ec)) return false;
    return !ec;
}

// A folder itself, not a link to one.
bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// True when both are plain files of the same bytes.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(a, ec)) || !fs::is_regular_file(fs::symlink_status(b, ec)) ||
        fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y &&
           std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// The name the files' one writer gives a new file beside its target until it is renamed over it.
constexpr const char* kWriting = ".new";

// True when name is "<target>.new" (target set).
bool NewFileName(const std::string& name, std::string& target) {
    const std::size_t n = std::strlen(kWriting);
    if (name.size() <= n || name.compare(name.size() - n, n, kWriting) != 0) return false;
    target = name.substr(0, name.size() - n);
    return true;
}

// True when no writer holds the plain file at path (a writer holds its new file until it has
// renamed it): its writer died on the way.
bool WriterGone(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

// A new file the files' one writer left beside its target, killed before it renamed it over
// it (as a build stopped with its parent leaves one): no one's. The writer itself removes such a
// leftover before its next write of that target.
bool WriterLeftover(const fs::path& path) {
    std::string target;
    return NewFileName(path.filename().string(), target) && Exists(path.parent_path() / target) &&
           WriterGone(path);
}

// What tells a file the build wrote from one that was put there since: where its data lies and
// when it was last written.
using Identity = std::tuple<dev_t, ino_t, off_t, std::int64_t, long>;
Identity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}
bool IdentityOf(const fs::path& path, Identity& identity) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    identity = IdentityOf(st);
    return true;
}

std::string IdentityLine(const Identity& id) {
    return std::to_string(std::get<0>(id)) + ' ' + std::to_string(std::get<1>(id)) + ' ' +
           std::to_string(std::get<2>(id)) + ' ' + std::to_string(std::get<3>(id)) + ' ' +
           std::to_string(std::get<4>(id)) + '\n';
}

// The files the build wrote, as it told them in its list (kBuiltList).
class BuiltFiles {
public:
    BuiltFiles() = default;
    // The list at path, when it is whole (see below).
    // A list is the run's own plain file: a link at its name (planted, it could name the user's
    // files as the build's), a pipe, or a file far larger than a build's list lists nothing.
    static BuiltFiles Read(const fs::path& path) {
        BuiltFiles built;
        std::error_code ec;
        std::string text, error;
        built.m_listed = fs::is_regular_file(fs::symlink_status(path, ec)) &&
                         InputFile::ReadAll(path.string(), kMaxListBytes, text, error);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            unsigned long long dev = 0, ino = 0, sec = 0;
            long long size = 0;
            long nsec = 0;
            std::string rest;
            if (fields >> dev >> ino >> size >> sec >> nsec && !(fields >> rest))
                built.m_files.insert({static_cast<dev_t>(dev), static_cast<ino_t>(ino),
                                      static_cast<off_t>(size), static_cast<std::int64_t>(sec), nsec});
            else
                built.m_listed = false;
        }
        // A line that cannot be read (the list is written whole, so it was damaged): the list tells
        // nothing, and nothing in the user's way is taken for the build's or for written since.
        if (!built.m_listed) built.m_files.clear();
        return built;
    }
    // True when what is at path (all of it, for a folder) is as the build wrote it.
    bool Holds(const fs::path& path) const {
        if (IsFolder(path)) {
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
                if (!Holds(e.path())) return false;
            return !ec;
        }
        Identity now;
        return IdentityOf(path, now) && m_files.count(now) != 0;
    }
    // True when the run kept a list (every run that sets files aside starts one before it moves
    // any): what is not on it was not written by its build.
    bool Listed() const { return m_listed; }

private:
    std::set<Identity> m_files;
    bool m_listed = false;
};

// Keeps the list of what the build writes (kBuiltList) as it writes it: every file the files'
// one writer puts in place under dir, but in the folders a build writes wholly (nothing the user
// keeps is there, and they hold most of the device). Set in the build's own process.
class BuiltFilesList {
public:
    BuiltFilesList(fs::path list, const fs::path& dir, const std::vector<std::string>& builtFolders)
        : m_list(std::move(list)), m_under(dir.string() + "/") {
        for (const std::string& f : builtFolders) m_skipped.push_back((dir / f).string() + "/");
    }
    void Add(const std::string& hostPath, const struct stat& st) {
        std::error_code ec;
        const std::string path = fs::absolute(hostPath, ec).lexically_normal().string();
        if (path.compare(0, m_under.size(), m_under) != 0) return;
        for (const std::string& skipped : m_skipped)
            if (path.compare(0, skipped.size(), skipped) == 0) return;
        std::lock_guard lock(m_mutex);
        m_text += IdentityLine(IdentityOf(st));
        // The whole list each time, through the one writer: a list cut short names nothing
        // wrongly. What it cannot keep is only not known as the build's (kept beside, displaced).
        WholeFileWriter writer(m_list.string());
        writer.SetFlushToDisk(false);
        if (writer.Open() && writer.Write(m_text)) writer.Commit();
    }

private:
    fs::path m_list;
    std::string m_under;
    std::vector<std::string> m_skipped;
    std::mutex m_mutex;
    std::string m_text;
};

// Names as the device compares them: case aside (each byte of a name in another encoding is
// itself).
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && DeviceRoot::SameNameIgnoringCase(NameFromHost(a), NameFromHost(b));
}

std::vector<std::string> Parts(const std::string& relative) {
    std::vector<std::string> parts;
    std::istringstream in(relative);
    for (std::string part; std::getline(in, part, '/');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Join(const std::string& a, const std::string& b) {
    return a.empty() ? b : a + "/" + b;
}

// Every path under base that spells relative in some case: each of its parts an entry of the
// folder before it whose name equals that part ignoring case. In byte order.
std::vector<std::string> Spellings(const fs::path& base, const std::string& relative) {
    std::vector<std::string> found = {std::string()};
    for (const std::string& part : Parts(relative)) {
        std::vector<std::string> next;
        for (const std::string& f : found) {
            std::error_code ec;
            const fs::path folder = f.empty() ? base : base / f;
            // A folder on the way may be a link (a card mounted elsewhere).
            if (!fs::is_directory(folder, ec)) continue;
            for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
                const std::string name = e.path().filename().string();
                if (SameName(name, part)) next.push_back(Join(f, name));
            }
        }
        std::sort(next.begin(), next.end());
        found = std::move(next);
    }
    if (found.size() == 1 && found[0].empty()) return {};
    return found;
}

// The path under base that the device reads for relative (its paths resolve as in DeviceRoot):
// at each part the entry of that very name, else the smallest name equal to it ignoring case;
// from the first part that is not there on, the parts as given, or as spelled in rest (relative
// in another case) when it is given.
std::string ReadSpelling(const fs::path& base, const std::string& relative, const std::string& rest = {}) {
    std::string path;
    bool there = true;
    const std::vector<std::string> parts = Parts(relative), spelled = Parts(rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string name = i < spelled.size() ? spelled[i] : part;
        if (there) {
            const fs::path folder = path.empty() ? base : base / path;
            if (Exists(folder / part)) {
                name = part;
            } else {
                std::string best;
                std::error_code ec;
                if (fs::is_directory(folder, ec))
                    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
                        const std::string candidate = e.path().filename().string();
                        if (SameName(candidate, part) && (best.empty() || candidate < best)) best = candidate;
                    }
                if (best.empty())
                    there = false;
                else
                    name = best;
            }
        }
        path = Join(path, name);
    }
    return path;
}

// Prints a line on standard output; a line that cannot be written (a reader that has gone) is
// noted for the check as the program ends, and nothing else stops for it.
void Say(const std::string& line) {
    if (std::fputs((line + "\n").c_str(), stdout) < 0) velko::NoteStandardOutputError(errno);
}

// The name beside path that a file giving way to another of its name takes, as the storage
// switch names it: "NAME(2).EXT", "NAME(3).EXT", ..., free in path's folder and, where given, in
// the folder the user's files wait in (one of them may yet come back under it). Empty when none is.
fs::path BesideName(const fs::path& path, const fs::path& alsoFreeIn = {}) {
    const std::u16string name =
        NameBeside(NameFromHost(path.filename().string()), [&](const std::u16string& c) {
            const std::string candidate = NameToHost(c);
            return Exists(path.parent_path() / candidate) ||
                   (!alsoFreeIn.empty() && Exists(alsoFreeIn / candidate));
        });
    return name.empty() ? fs::path() : path.parent_path() / NameToHost(name);
}

// A mount as /proc/self/mountinfo tells it: which file system (its device), the folder of that
// file system it shows, and where.
struct Mount {
    std::string device;
    std::string root;
    std::string point;
};

// A mountinfo path field with its escapes (\040 for a blank, ...) undone.
std::string MountPath(const std::string& field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            path += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// The mounts of this process, in the order they were made; none where they cannot be read.
std::vector<Mount> Mounts() {
    std::vector<Mount> mounts;
    std::istringstream in(ReadText("/proc/self/mountinfo"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point)
            mounts.push_back({device, MountPath(root), MountPath(point)});
    }
    return mounts;
}

// True when path is top or lies below it; rest is what follows top (no separator at its start).
bool Below(const std::string& path, const std::string& top, std::string& rest) {
    if (top == "/") {
        rest = path.substr(1);
        return !path.empty() && path[0] == '/';
    }
    if (path.compare(0, top.size(), top) != 0 || (path.size() > top.size() && path[top.size()] != '/'))
        return false;
    rest = path.size() > top.size() ? path.substr(top.size() + 1) : std::string();
    return true;
}

std::string Under(const std::string& top, const std::string& rest) {
    if (rest.empty()) return top;
    return top == "/" ? "/" + rest : top + "/" + rest;
}

class UserFiles {
public:
    explicit UserFiles(const std::string& dir) : m_shown(dir), m_dir(DeviceFolder(dir)) {
        m_aside = m_dir.string() + ".user-files";
    }

    const fs::path& Aside() const { return m_aside; }
    bool HasAside() const { return Exists(m_aside); }

    // What at the folder aside is no user's files of a device a run left there, in words; empty
    // when there is no such folder or it holds only what PutBack takes back (the user's files and
    // device.ini, the build's list, copies and new files cut short).
    std::string StrayAside() const {
        struct stat st {};
        if (::lstat(m_aside.c_str(), &st) != 0) return std::string();
        const std::string shown = m_shown + ".user-files";
        if (!S_ISDIR(st.st_mode)) {
            const char* what = S_ISLNK(st.st_mode)    ? "a link"
                               : S_ISREG(st.st_mode)  ? "a file"
                               : S_ISFIFO(st.st_mode) ? "a pipe"
                               : S_ISSOCK(st.st_mode) ? "a socket"
                                                      : "a device";
            return shown + " is " + what + ", not the folder of a device's user files";
        }
        const std::string userIni = ReadSpelling(m_aside, "device.ini");
        const std::string users = ReadText(
            Exists(m_aside / userIni) ? m_aside / userIni : m_dir / ReadSpelling(m_dir, "device.ini"));
        std::vector<std::string> taken = {userIni, kBuiltList, std::string(kBuiltList) + kWriting,
                                          userIni + kWriting};
        for (const std::string& p : UserPaths(users))
            for (const std::string& q : {p, p + kCopying})
                for (const std::string& v : Spellings(m_aside, q)) taken.push_back(v);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_aside, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
            const std::string relative = it->path().lexically_relative(m_aside).string();
            const bool theirs = std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
                return relative == t || relative.compare(0, t.size() + 1, t + "/") == 0;
            });
            if (!theirs) return shown + " holds " + relative + ", which is none of a device's user files";
        }
        if (ec) return shown + " cannot be read (" + ec.message() + ")";
        return std::string();
    }

    // Moves the user's files aside (every spelling of their folders the device could read, each
    // under its own spelling), with a copy of device.ini under its own spelling. A root without
    // device.ini has them too: the handheld's own folders and the default card's. On failure, what
    // was moved is still aside (PutBack brings it back).
    bool SetAside(std::string& error) {
        std::error_code ec;
        const std::string ini = ReadSpelling(m_dir, "device.ini");
        const bool haveIni = fs::is_regular_file(m_dir / ini, ec);
        const std::string text = haveIni ? ReadText(m_dir / ini) : std::string();
        std::vector<std::string> moved;
        for (const std::string& p : UserPaths(text))
            for (const std::string& v : Spellings(m_dir, p)) moved.push_back(v);
        // A new device: nothing to keep, but the list of what its build writes is kept all the
        // same, so that a run after one killed on the new device knows those files for the killed
        // build's own (where the list cannot be kept, the build goes on without it).
        const bool fresh = !haveIni && moved.empty();
        fs::create_directories(m_aside, ec);
        if (ec) {
            if (fresh) return true;
            error = Failed(m_aside, "cannot be made", ec);
            return false;
        }
        if (fresh) {
            std::string ignored;
            if (!WriteText(m_aside / kBuiltList, std::string(), ignored)) fs::remove_all(m_aside, ec);
            return true;
        }
        // The build's list is begun before anything is moved: once files wait aside, a file in
        // their place that it does not name was written by someone else.
        if (!WriteText(m_aside / kBuiltList, std::string(), error)) return false;
        if (haveIni && !WriteText(m_aside / ini, text, error)) return false;
        for (const std::string& v : moved)
            if (!MoveEntry(m_dir / v, m_aside / v, error)) return false;
        return true;
    }

    // Has the build (run in a process of its own) list each file it writes as it writes it, where
    // the user's files wait aside (in a new device all it writes is the device's own).
    void ListBuiltFiles(const std::vector<std::string>& builtFolders) const {
        if (!HasAside()) return;
        auto list = std::make_shared<BuiltFilesList>(m_aside / kBuiltList, m_dir, builtFolders);
        ObserveWrittenFiles([list](const std::string& path, const struct stat& st) { list->Add(path, st); });
    }

    // A link on the way to a folder the build empties (not the folder itself, which is replaced)
    // that leads out of the device, in words; empty when there is none. The build would delete
    // there what is not the device's. A card's folder may lie anywhere (a card mounted elsewhere):
    // it is the device's card.
    std::string LinkOutOfDevice(const std::vector<std::string>& folders) const {
        std::error_code ec;
        const fs::path device = fs::canonical(m_dir, ec);
        if (ec) return std::string();
        std::vector<std::string> cards = {"Storage Card"};
        for (const std::string& line : Lines(ReadText(m_dir / ReadSpelling(m_dir, "device.ini")))) {
            std::string key, value;
            if (KeyAndValue(line, key, value) && key == "card") cards.push_back(value);
        }
        for (const std::string& f : folders)
            for (const std::string& spelled : Spellings(m_dir, f)) {
                const std::vector<std::string> parts = Parts(spelled);
                std::string at;
                for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
                    at = Join(at, parts[i]);
                    if (!fs::is_symlink(fs::symlink_status(m_dir / at, ec))) continue;
                    if (i == 0 && std::any_of(cards.begin(), cards.end(),
                                              [&](const std::string& c) { return SameName(c, parts[0]); }))
                        continue;
                    const fs::path leads = fs::canonical(m_dir / at, ec);
                    std::string rest;
                    if (ec || Below(leads.string(), device.string(), rest)) continue;
                    return m_shown + "/" + at + " is a link to " + leads.string() +
                           ", out of the device, on the way to the device's folder " + spelled +
                           ", which a build empties (make " + at + " a folder of the device)";
                }
            }
        return std::string();
    }

    // What the build listed as it wrote it (that of a run cut short too).
    BuiltFiles ListedBuiltFiles() const { return BuiltFiles::Read(m_aside / kBuiltList); }

    // Removes everything in the folders (of dir) that a build writes wholly: a device built before
    // leaves none of its files to the new one (the user's files are aside by now).
    bool ClearBuiltFolders(const std::vector<std::string>& folders, std::string& error) const {
        std::vector<std::string> spellings;
        // Each spelling of them: the device could read any of them.
        for (const std::string& f : folders)
            for (const std::string& v : Spellings(m_dir, f)) spellings.push_back(v);
        for (const std::string& f : spellings) {
            std::error_code ec;
            if (!ReplaceLink(f, error)) return false;
            // The folder stays (it may lie on a card mounted elsewhere); what it holds goes.
            if (!fs::is_directory(m_dir / f, ec)) continue;
            std::vector<fs::path> inside;
            for (const fs::directory_entry& e : fs::directory_iterator(m_dir / f, ec))
                inside.push_back(e.path());
            if (ec) {
                error = Failed(m_dir / f, "cannot be read", ec);
                return false;
            }
            for (const fs::path& p : inside) {
                fs::remove_all(p, ec);
                if (ec) {
                    error = Failed(p, "cannot be removed", ec);
                    return false;
                }
            }
        }
        return true;
    }

    // Replaces each of the folders (of dir) that a build writes wholly that is a link: before
    // anything is set aside, so that nothing is taken from where it leads either.
    bool ReplaceLinkedBuiltFolders(const std::vector<std::string>& folders, std::string& error) const {
        for (const std::string& f : folders)
            for (const std::string& v : Spellings(m_dir, f))
                if (!ReplaceLink(v, error)) return false;
        return true;
    }

    // Puts back everything that waits aside, each in place of what the build left in dir under
    // its name, and device.ini merged; the folder aside goes once it is empty. Says each one
    // (word=PATH). A file in the way that the build did not write (built) is kept beside under a
    // free "NAME(2).EXT" name, and said (displaced=PATH); but where a run was cut short
    // (cutShort) and its build's list tells what it wrote, a file it did not write was written
    // since, and is the later: it stays, and the user's file that waited aside is kept beside it
    // (device.ini: its lines come first). The spelling of a user's folder that the device read
    // goes into the folder the device reads now (the build's spelling where it made one: else the
    // build's would hide it); any other spelling comes back as it was.
    bool PutBack(const char* word, const BuiltFiles& built, bool cutShort, std::string& error) {
        if (!HasAside()) return true;
        m_laterWins = cutShort;
        const std::string userIni = ReadSpelling(m_aside, "device.ini");
        const bool haveIni = Exists(m_aside / userIni);
        const std::string builtIni = ReadSpelling(m_dir, "device.ini");
        const std::string users = ReadText(haveIni ? m_aside / userIni : m_dir / builtIni);
        std::error_code ec;
        bool usersFiles = haveIni;
        for (const std::string& p : UserPaths(users)) {
            // Copies that were cut short are no one's.
            for (const fs::path& base : {m_aside, m_dir})
                for (const std::string& v : Spellings(base, p + kCopying)) fs::remove_all(base / v, ec);
            std::vector<std::string> spellings = Spellings(m_aside, p);
            // The one the device read first, into the folder it reads now (the user's spelling
            // where nothing is there yet); the others after it, as they were.
            const std::string read = ReadSpelling(m_aside, p);
            std::stable_partition(spellings.begin(), spellings.end(),
                                  [&](const std::string& v) { return v == read; });
            for (const std::string& v : spellings) {
                const std::string to = v == read ? ReadSpelling(m_dir, p, v) : v;
                if (!PutBackEntry(m_aside / v, m_dir / to, built, error)) return false;
                Say(std::string(word) + "=" + velko::KeyValueText(m_shown + "/" + to));
            }
            usersFiles = usersFiles || !spellings.empty();
            // Where nothing of the user's waited, what a build cut short wrote there is its own:
            // it goes, and the next build writes it whole again.
            if (spellings.empty() && cutShort && built.Listed())
                for (const std::string& v : Spellings(m_dir, p))
                    if (!RemoveBuilt(m_dir / v, built, error)) return false;
        }
        if (!haveIni && cutShort && built.Listed() && built.Holds(m_dir / builtIni))
            fs::remove(m_dir / builtIni, ec);
        // A build cut short on a device it began new: what is left in the user's folders was put
        // there since, beside files of a build that never finished; the next build's files stay
        // beside it (no folder of the user's had left them out).
        if (cutShort && built.Listed() && !usersFiles) m_begunNew = true;
        if (haveIni) {
            // Under the user's spelling; the build's, where it is another, goes.
            const std::string there = ReadText(m_dir / builtIni);
            const bool later =
                cutShort && built.Listed() && Exists(m_dir / builtIni) && !built.Holds(m_dir / builtIni);
            if (!WriteText(m_dir / userIni,
                           later ? MergeDeviceIni(there, users) : MergeDeviceIni(users, there), error))
                return false;
            if (builtIni != userIni && built.Holds(m_dir / builtIni)) fs::remove(m_dir / builtIni, ec);
            fs::remove(m_aside / userIni, ec);
            Say(std::string(word) + "=" + velko::KeyValueText(m_shown + "/" + userIni));
        }
        fs::remove(m_aside / kBuiltList, ec);
        // New files of the list or of device.ini's copy that a run killed as it wrote them left.
        for (const fs::directory_entry& e : fs::directory_iterator(m_aside, ec)) {
            std::string target;
            if (NewFileName(e.path().filename().string(), target) &&
                (target == kBuiltList || SameName(target, "device.ini")) && WriterGone(e.path()))
                fs::remove(e.path(), ec);
        }
        if (!OnlyFolders(m_aside)) {
            error = m_aside.string() + " still holds files that are not the user's files of a device";
            return false;
        }
        fs::remove_all(m_aside, ec);
        return true;
    }

private:
    // A link in the place of a folder a build writes wholly (spelled, relative to dir) is removed,
    // never emptied: what it leads to (a folder out of the device, one of the user's) is no
    // build's. The build makes the folder; the place it led to stays as it was, said.
    bool ReplaceLink(const std::string& spelled, std::string& error) const {
        std::error_code ec;
        const fs::path at = m_dir / spelled;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return true;
        const fs::path leads = fs::read_symlink(at, ec);
        fs::remove(at, ec);
        if (ec) {
            error = Failed(at, "is a link that cannot be replaced by the device's folder", ec);
            return false;
        }
        std::fprintf(
            stderr,
            "velko-mkdevice: %s/%s was a link to %s: the build writes the device's own folder in its "
            "place, and %s is left as it was\n",
            m_shown.c_str(), spelled.c_str(), leads.c_str(), leads.c_str());
        return true;
    }

    // Puts the user's entry from (aside) at to. A folder on both sides is put back entry by entry,
    // and what the build wrote there that the user's folder did not hold goes; anything else in
    // the way goes when the build left it there, or else is kept beside it (Displace).
    bool PutBackEntry(const fs::path& from, const fs::path& to, const BuiltFiles& built, std::string& error) {
        std::error_code ec;
        if (!Exists(to)) return MoveEntry(from, to, error);
        if (IsFolder(from) && IsFolder(to)) {
            std::set<fs::path> users;
            for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
                users.insert(e.path().filename());
            if (ec) {
                error = Failed(from, "cannot be read", ec);
                return false;
            }
            for (const fs::path& name : users)
                if (!PutBackEntry(from / name, to / name, built, error)) return false;
            std::vector<fs::path> others;
            for (const fs::directory_entry& e : fs::directory_iterator(to, ec))
                if (!users.count(e.path().filename())) others.push_back(e.path());
            if (!m_begunNew)
                for (const fs::path& other : others)
                    if (!RemoveBuilt(other, built, error)) return false;
            fs::permissions(to, fs::status(from, ec).permissions(), ec);
            fs::remove(from, ec);
            if (ec) {
                error = Failed(from, "cannot be removed", ec);
                return false;
            }
            return true;
        }
        // The build's, or the user's very bytes (a copy cut short before its original went):
        // nothing of anyone's is lost when it goes.
        if (built.Holds(to) || SameBytes(from, to)) {
            fs::remove_all(to, ec);
            if (ec) {
                error = Failed(to, "cannot be replaced", ec);
                return false;
            }
        } else if (m_laterWins && built.Listed()) {
            // Written after the run that set the user's files aside was cut short, by the user
            // or a program (a setting saved, a route): the later, it stays; the one that waited
            // aside is kept beside it.
            return KeepBeside(from, to, error);
        } else if (!Displace(to, from.parent_path(), error)) {
            return false;
        }
        return MoveEntry(from, to, error);
    }

    // Moves from (aside) beside to under a free "NAME(2).EXT" name.
    bool KeepBeside(const fs::path& from, const fs::path& to, std::string& error) {
        const fs::path name = BesideName(to, from.parent_path());
        if (name.empty()) {
            error = to.string() + ": no free name beside it for the user's file";
            return false;
        }
        if (!MoveEntry(from, name, error)) return false;
        Say("displaced=" + velko::KeyValueText(m_shown + "/" + name.lexically_relative(m_dir).string()));
        return true;
    }

    // Removes what the build left at path; anything else there stays where it is.
    bool RemoveBuilt(const fs::path& path, const BuiltFiles& built, std::string& error) {
        std::error_code ec;
        if (IsFolder(path)) {
            std::vector<fs::path> inside;
            for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) inside.push_back(e.path());
            for (const fs::path& p : inside)
                if (!RemoveBuilt(p, built, error)) return false;
            if (fs::is_empty(path, ec)) fs::remove(path, ec);
            return true;
        }
        if (!built.Holds(path) && !WriterLeftover(path)) return true;
        fs::remove(path, ec);
        if (ec) {
            error = Failed(path, "cannot be removed", ec);
            return false;
        }
        return true;
    }

    // Keeps what is at path beside it under a free "NAME(2).EXT" name (free in waiting too, the
    // folder of the user's files that come back there).
    bool Displace(const fs::path& path, const fs::path& waiting, std::string& error) {
        const fs::path name = BesideName(path, waiting);
        if (name.empty()) {
            error = path.string() + ": no free name beside it to keep it under";
            return false;
        }
        std::error_code ec;
        fs::rename(path, name, ec);
        if (ec) {
            error = Failed(path, "cannot be kept aside", ec);
            return false;
        }
        Say("displaced=" + velko::KeyValueText(m_shown + "/" + name.lexically_relative(m_dir).string()));
        return true;
    }

    std::string m_shown; // dir as given, for what is printed
    fs::path m_dir;
    fs::path m_aside;
    bool m_laterWins = false; // PutBack of files a run cut short left aside
    bool m_begunNew = false;  // the run cut short had begun a new device (nothing of a user's aside)
};

volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_child = 0;

void PassOn(int signal) {
    g_stopSignal = signal;
    const pid_t child = static_cast<pid_t>(g_child);
    if (child > 0) ::kill(child, signal);
}

// While it lives, a stop signal that reaches this process is noted (StopSignal) and passed on to
// the build, so that the user's files are put back before the process ends; a signal the caller
// has it ignore (a job started in the background) stays ignored. A reader of standard output
// that goes away (`| head -1`) ends nothing: the writes fail, the build goes on to its end, the
// files come back, and the failed output is said as the program ends (exit 1).
class StopSignals {
public:
    StopSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &m_pipe);
        g_stopSignal = 0;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], nullptr, &m_earlier[i]);
            if (m_earlier[i].sa_handler == SIG_IGN) continue;
            struct sigaction passOn {};
            passOn.sa_handler = PassOn;
            passOn.sa_flags = SA_RESTART;
            sigemptyset(&passOn.sa_mask);
            ::sigaction(kStopSignals[i], &passOn, nullptr);
        }
    }
    ~StopSignals() {
        Restore();
        ::sigaction(SIGPIPE, &m_pipe, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The stop signals as they were (the build's process: SIGPIPE stays ignored there too).
    void Restore() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &m_earlier[i], nullptr);
    }
    static int StopSignal() { return g_stopSignal; }

private:
    struct sigaction m_earlier[std::size(kStopSignals)] = {};
    struct sigaction m_pipe = {};
};

// Runs build in a child process and waits for it to end. The build's exit code, or 1 when it
// ended otherwise.
int RunBuild(const std::function<void()>& build, StopSignals& signals) {
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        signals.Restore();
        // A build whose parent is gone (killed where it could not pass a signal on) stops too:
        // the next run puts the user's files back, and nothing may write under them meanwhile.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        int code = 0;
        try {
            build();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velko-mkdevice: %s\n", e.what());
            code = 1;
        }
        std::fflush(nullptr);
        // The child prints the build's lines: its standard output is checked before it ends (and a
        // failure said). A whole device whose lines were lost is still whole: told apart.
        const int checked = velko::CheckStandardOutput(code);
        ::_exit(code == 0 && checked != 0 ? kBuiltButOutputFailed : checked);
    }
    if (child < 0) {
        std::fprintf(stderr, "velko-mkdevice: cannot start the build (%s)\n", std::strerror(errno));
        return 1;
    }
    g_child = child;
    if (g_stopSignal) ::kill(child, g_stopSignal);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) != g_stopSignal)
        std::fprintf(stderr, "velko-mkdevice: the build ended by signal %d (%s)\n", WTERMSIG(status),
                     ::strsignal(WTERMSIG(status)));
    return 1;
}

} // namespace

std::vector<std::string> UserPaths(const std::string& iniText) {
    std::vector<std::string> paths = {"My Documents", "Flash Disk", "objectstore", "registry.reg",
                                      "Storage Card/VelkoData"};
    // The older folder layout's files, which velko moves into the storage folder at its start (its
    // settings store's items "old저장경로", "old환경설정", "old등록지점" of a card device and "old관심종목",
    // "old관심도로" of a flash one): the user's, though they lie in the folders a build writes wholly.
    for (const char* older : {"Storage Card/MapData/SaveRoute", "Storage Card/MapData/config.bin",
                              "Storage Card/MapData/Position", "Program Files/Velko/stock.bin",
                              "Program Files/Velko/ITraffic.bin"})
        paths.push_back(older);
    // True when p is q or lies in it, as the device compares names (case aside).
    const auto within = [](const std::string& p, const std::string& q) {
        const std::vector<std::string> a = Parts(p), b = Parts(q);
        return a.size() >= b.size() &&
               std::equal(b.begin(), b.end(), a.begin(),
                          [](const std::string& x, const std::string& y) { return SameName(x, y); });
    };
    for (const std::string& line : Lines(iniText)) {
        std::string key, value;
        // A card named outside the device is not the device's to keep.
        if (!KeyAndValue(line, key, value) || key != "card" || value.empty() || value[0] == '/' ||
            value.find("..") != std::string::npos)
            continue;
        const std::string p = value + "/VelkoData";
        // The device reads a card named in another case as the same folder; a card folder that lies
        // in a user folder (card=My Documents) is kept with that folder.
        if (std::none_of(paths.begin(), paths.end(), [&](const std::string& q) { return within(p, q); }))
            paths.push_back(p);
    }
    return paths;
}

std::string DeviceFolder(const std::string& dir) {
    std::error_code ec;
    fs::path d = fs::absolute(dir, ec);
    const fs::path real = fs::weakly_canonical(d, ec);
    d = ec ? d.lexically_normal() : real;
    if (d.has_parent_path() && d.filename().empty()) d = d.parent_path();
    const std::string path = d.string();
    struct stat want {};
    if (::stat(path.c_str(), &want) != 0) return path;
    // The mount the folder lies on: the one of the longest mount point above it, the last made
    // where two share it (it hides the first).
    const std::vector<Mount> mounts = Mounts();
    const Mount* on = nullptr;
    std::string rest;
    for (const Mount& m : mounts) {
        std::string below;
        if (Below(path, m.point, below) && (!on || m.point.size() >= on->point.size())) {
            on = &m;
            rest = below;
        }
    }
    if (!on) return path;
    // The folder within its file system, and each mount of that file system that shows it: the
    // one that shows the most of the file system first (its own mount before a bind mount of a
    // folder in it), the first made of equals; the first path through which the very folder is
    // reached is the one.
    const std::string inside = Under(on->root, rest);
    std::vector<std::pair<const Mount*, std::string>> shows;
    for (const Mount& m : mounts) {
        std::string below;
        if (m.device == on->device && Below(inside, m.root, below)) shows.emplace_back(&m, below);
    }
    std::stable_sort(shows.begin(), shows.end(), [](const auto& a, const auto& b) {
        return a.first->root.size() < b.first->root.size();
    });
    for (const auto& [m, below] : shows) {
        const std::string candidate = Under(m->point, below);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino)
            return candidate;
    }
    return path;
}

std::string MergeDeviceIni(const std::string& users, const std::string& built) {
    std::vector<std::pair<std::string, std::string>> have;
    for (const std::string& line : Lines(users)) {
        std::string key, value;
        if (KeyAndValue(line, key, value)) have.emplace_back(key, value);
    }
    std::string merged = users;
    if (!merged.empty() && merged.back() != '\n') merged += '\n';
    for (const std::string& line : Lines(built)) {
        std::string key, value;
        if (!KeyAndValue(line, key, value)) continue;
        // Cards add up; any other setting is the user's when the user's file sets it.
        const bool known = std::any_of(have.begin(), have.end(), [&](const auto& kv) {
            return kv.first == key && (key != "card" || kv.second == value);
        });
        if (known) continue;
        merged += Trim(line) + '\n';
        have.emplace_back(key, value);
    }
    return merged;
}

std::string StrayUserFiles(const std::string& dir) {
    return UserFiles(dir).StrayAside();
}

std::string LinkOutOfDevice(const std::string& dir, const std::vector<std::string>& builtFolders) {
    return UserFiles(dir).LinkOutOfDevice(builtFolders);
}

int BuildKeepingUserFiles(const std::string& dir, const std::vector<std::string>& builtFolders,
                          const std::function<void()>& build) {
    StopSignals signals;
    UserFiles files(dir);
    std::string error;
    // An earlier run that was cut short before it could put them back: what its build listed as
    // written goes; anything else in the way is kept beside.
    if (files.HasAside() && !files.PutBack("restored", files.ListedBuiltFiles(), true, error)) {
        std::fprintf(
            stderr,
            "velko-mkdevice: the user's files that an earlier run left in %s cannot be put back into %s "
            "(%s): nothing was written; they are still there\n",
            files.Aside().c_str(), dir.c_str(), error.c_str());
        return 1;
    }
    int code = 0;
    if (!files.ReplaceLinkedBuiltFolders(builtFolders, error)) {
        std::fprintf(stderr, "velko-mkdevice: %s: nothing was written\n", error.c_str());
        code = 1;
    } else if (!files.SetAside(error)) {
        std::fprintf(stderr,
                     "velko-mkdevice: the user's files of %s cannot be set aside (%s): nothing was written\n",
                     dir.c_str(), error.c_str());
        code = 1;
    } else if (!StopSignals::StopSignal()) {
        if (!files.ClearBuiltFolders(builtFolders, error)) {
            std::fprintf(stderr,
                         "velko-mkdevice: the files of the device built before cannot be removed (%s)\n",
                         error.c_str());
            code = 1;
        } else {
            code = RunBuild(
                [&] {
                    files.ListBuiltFiles(builtFolders);
                    build();
                },
                signals);
        }
    }
    if (!files.PutBack("kept", files.ListedBuiltFiles(), false, error)) {
        std::fprintf(
            stderr,
            "velko-mkdevice: %s: the user's files are in %s; the next run puts them back, or move them "
            "into %s yourself\n",
            error.c_str(), files.Aside().c_str(), dir.c_str());
        code = 1;
    }
    if (const int stop = StopSignals::StopSignal()) {
        std::fprintf(stderr, "velko-mkdevice: stopped by signal %d (%s): %s is not a whole device\n", stop,
                     ::strsignal(stop), dir.c_str());
        return 128 + stop;
    }
    return code;
}

} // namespace mkdev
