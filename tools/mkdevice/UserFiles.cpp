#include "tools/mkdevice/UserFiles.h"

#include "platform/files/WholeFile.h"
#include "tools/common/StandardOutput.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <tuple>

namespace mkdev {

namespace fs = std::filesystem;

namespace {

// A copy that is not yet whole carries this after its name; only a whole one is renamed to it.
constexpr const char* kCopying = ".copying";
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

// What tells a file the build left in place from one that was put there since: where its data
// lies and when it was last written.
using Identity = std::tuple<dev_t, ino_t, off_t, std::int64_t, long>;
bool IdentityOf(const fs::path& path, Identity& identity) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return true;
}

// The files (and links) under the user's folders of a device as a build left them there.
class BuiltFiles {
public:
    // Everything under paths (of dir) as it is now.
    void Take(const fs::path& dir, const std::vector<std::string>& paths) {
        for (const std::string& p : paths) Add(dir / p);
    }
    // True when what is at path (all of it, for a folder) is as the build left it.
    bool Holds(const fs::path& path) const {
        if (IsFolder(path)) {
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
                if (!Holds(e.path())) return false;
            return !ec;
        }
        Identity now;
        const auto it = m_files.find(path.string());
        return it != m_files.end() && IdentityOf(path, now) && now == it->second;
    }

private:
    void Add(const fs::path& path) {
        if (IsFolder(path)) {
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) Add(e.path());
            return;
        }
        Identity identity;
        if (IdentityOf(path, identity)) m_files[path.string()] = identity;
    }
    std::map<std::string, Identity> m_files;
};

// The first free name of "<path>.displaced", "<path>.displaced2", ...
fs::path DisplacedName(const fs::path& path) {
    for (int n = 1;; ++n) {
        fs::path name = path.string() + ".displaced" + (n > 1 ? std::to_string(n) : std::string());
        if (!Exists(name)) return name;
    }
}

class UserFiles {
public:
    explicit UserFiles(const std::string& dir) : m_shown(dir) {
        std::error_code ec;
        fs::path d = fs::absolute(dir, ec).lexically_normal();
        if (d.has_parent_path() && d.filename().empty()) d = d.parent_path();
        m_dir = d;
        m_aside = d.string() + ".user-files";
    }

    const fs::path& Aside() const { return m_aside; }
    bool HasAside() const { return Exists(m_aside); }

    // Moves the user's files aside, with a copy of device.ini. Nothing to do where dir is no
    // device. On failure, what was moved is still aside (PutBack brings it back).
    bool SetAside(std::string& error) {
        const fs::path ini = m_dir / "device.ini";
        if (!Exists(ini)) return true;
        std::error_code ec;
        fs::create_directories(m_aside, ec);
        if (ec) {
            error = Failed(m_aside, "cannot be made", ec);
            return false;
        }
        const std::string text = ReadText(ini);
        if (!WriteText(m_aside / "device.ini", text, error)) return false;
        for (const std::string& p : UserPaths(text))
            if (Exists(m_dir / p) && !MoveEntry(m_dir / p, m_aside / p, error)) return false;
        return true;
    }

    // Removes everything in the folders (of dir) that a build writes wholly: a device built before
    // leaves none of its files to the new one (the user's files are aside by now).
    bool ClearBuiltFolders(const std::vector<std::string>& folders, std::string& error) const {
        for (const std::string& f : folders) {
            std::error_code ec;
            // The folder stays (it may be a link to a card elsewhere); what it holds goes.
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

    // The user's files of the device (as its device.ini names them) as they stand now in dir:
    // what the build has left there.
    BuiltFiles TakeBuiltFiles() const {
        BuiltFiles built;
        const fs::path userIni = m_aside / "device.ini";
        built.Take(m_dir, UserPaths(ReadText(Exists(userIni) ? userIni : m_dir / "device.ini")));
        return built;
    }

    // Puts back everything that waits aside, each in place of what the build left in dir under
    // its name, and device.ini merged; the folder aside goes once it is empty. Says each one
    // (word=PATH). A file in the way that the build did not leave there (built) is kept beside
    // under a free "<name>.displaced" name, and said (displaced=PATH).
    bool PutBack(const char* word, const BuiltFiles& built, std::string& error) {
        if (!HasAside()) return true;
        const fs::path userIni = m_aside / "device.ini";
        const bool haveIni = Exists(userIni);
        const std::string users = ReadText(haveIni ? userIni : m_dir / "device.ini");
        std::error_code ec;
        for (const std::string& p : UserPaths(users)) {
            const fs::path from = m_aside / p, to = m_dir / p;
            // Copies that were cut short are no one's.
            fs::remove_all(from.string() + kCopying, ec);
            fs::remove_all(to.string() + kCopying, ec);
            if (!Exists(from)) continue;
            if (!PutBackEntry(from, to, built, error)) return false;
            std::printf("%s=%s/%s\n", word, m_shown.c_str(), p.c_str());
        }
        if (haveIni) {
            if (!WriteText(m_dir / "device.ini", MergeDeviceIni(users, ReadText(m_dir / "device.ini")),
                           error))
                return false;
            fs::remove(userIni, ec);
            std::printf("%s=%s/device.ini\n", word, m_shown.c_str());
        }
        if (!OnlyFolders(m_aside)) {
            error = m_aside.string() + " still holds files that are not the user's files of a device";
            return false;
        }
        fs::remove_all(m_aside, ec);
        return true;
    }

private:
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
        if (built.Holds(to)) {
            fs::remove_all(to, ec);
            if (ec) {
                error = Failed(to, "cannot be replaced", ec);
                return false;
            }
        } else if (!Displace(to, error)) {
            return false;
        }
        return MoveEntry(from, to, error);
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
        if (!built.Holds(path)) return true;
        fs::remove(path, ec);
        if (ec) {
            error = Failed(path, "cannot be removed", ec);
            return false;
        }
        return true;
    }

    // Keeps what is at path beside it under a free "<name>.displaced" name.
    bool Displace(const fs::path& path, std::string& error) {
        const fs::path name = DisplacedName(path);
        std::error_code ec;
        fs::rename(path, name, ec);
        if (ec) {
            error = Failed(path, "cannot be kept aside", ec);
            return false;
        }
        std::printf("displaced=%s/%s\n", m_shown.c_str(), name.lexically_relative(m_dir).c_str());
        return true;
    }

    std::string m_shown; // dir as given, for what is printed
    fs::path m_dir;
    fs::path m_aside;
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
// has it ignore (a job started in the background) stays ignored.
class StopSignals {
public:
    StopSignals() {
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
    ~StopSignals() { Restore(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    void Restore() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &m_earlier[i], nullptr);
    }
    static int StopSignal() { return g_stopSignal; }

private:
    struct sigaction m_earlier[std::size(kStopSignals)] = {};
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
        // The child prints the build's lines: its standard output is checked before it ends.
        ::_exit(velko::CheckStandardOutput(code));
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
    for (const std::string& line : Lines(iniText)) {
        std::string key, value;
        // A card named outside the device is not the device's to keep.
        if (!KeyAndValue(line, key, value) || key != "card" || value.empty() || value[0] == '/' ||
            value.find("..") != std::string::npos)
            continue;
        const std::string p = value + "/VelkoData";
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    }
    return paths;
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

int BuildKeepingUserFiles(const std::string& dir, const std::vector<std::string>& builtFolders,
                          const std::function<void()>& build) {
    StopSignals signals;
    UserFiles files(dir);
    std::string error;
    // An earlier run that was cut short before it could put them back: nothing in the way is
    // known to be its build's.
    if (files.HasAside() && !files.PutBack("restored", BuiltFiles(), error)) {
        std::fprintf(
            stderr,
            "velko-mkdevice: the user's files that an earlier run left in %s cannot be put back into %s "
            "(%s): nothing was written; they are still there\n",
            files.Aside().c_str(), dir.c_str(), error.c_str());
        return 1;
    }
    int code = 0;
    if (!files.SetAside(error)) {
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
            code = RunBuild(build, signals);
        }
    }
    if (!files.PutBack("kept", files.TakeBuiltFiles(), error)) {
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
