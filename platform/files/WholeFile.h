// The one way a file is written, user data, caches and run outputs alike: the bytes go to a new
// file beside the target (never through a link, never into a file that shares its data with
// another), every write and the close are checked, the new file is flushed to the disk before it
// is renamed over the target, and the folder is flushed after the rename (a run's outputs skip the
// two flushes, see SetFlushToDisk). A power cut or a full disk therefore leaves the old file or the
// new one, never a cut or empty one; a failure removes the new file, leaves the target as it was
// and says why.
//
// Writers of one folder take turns (an advisory lock on the folder for the moment of the write),
// so two saves of one file at once, from two threads or two programs, each leave a whole file.
//
// A new name is claimed with an unnamed file linked in, else a file beside it renamed without
// replacing (RENAME_NOREPLACE, else a hard link). A file system that has none of these (a FAT
// storage card, through FUSE or not) gets a last step: under the folder's lock the name is claimed
// by creating it, then the whole new file is renamed over that claim. A writer killed between the
// two leaves an empty file at the name: an empty file is taken for no file by the next claim of
// the name, and the new files that killed writers left beside names of the kind are removed then.
#pragma once

#include "platform/base/Handle.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class WholeFileWriter {
public:
    enum class Mode {
        kReplace, // an existing target is replaced
        kCreate,  // the target is claimed: when it exists (or appears meanwhile) the write fails, EEXIST
                  // (an empty file there, a claim whose writer died, is no file and is replaced)
    };

    // hostPath: the target (UTF-8). aside: the suffix of the new file's name beside it (a leftover
    // of an earlier write that did not finish is removed first).
    explicit WholeFileWriter(std::string hostPath, Mode mode = Mode::kReplace, std::string aside = ".new");
    ~WholeFileWriter(); // not committed: the new file is removed
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Creates the new file. False with Error() set when it cannot be made.
    bool Open();
    // Appends bytes; false once anything has failed.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, closes and renames the new file over the target, then flushes the folder.
    bool Commit();
    // Drops the new file (also done by the destructor when Commit was not reached).
    void Abandon();
    // A run's outputs (frames, logs, pictures a tool draws) are made again by running again: they
    // are still written whole and renamed, but not flushed to the disk one by one, which would make
    // a run that writes a frame per fix many times slower. User data is always flushed.
    void SetFlushToDisk(bool flush) { m_flush = flush; }

    int Error() const { return m_error; } // errno of the first failure, 0 when none
    const std::string& Path() const { return m_path; }
    // "PATH: cannot be written (No space left on device)": the failure as a user reads it.
    std::string Message() const;

private:
    bool Fail(int error, const char* what);
    void Unlock();

    std::string m_path;
    Mode m_mode;
    std::string m_aside;
    std::string m_temp;
    int m_fd = -1;
    int m_folderFd = -1;   // the folder, locked while the new file exists
    bool m_linked = false; // the new file has a name in the folder (not an unnamed file)
    bool m_flush = true;
    int m_error = 0;
    const char* m_what = "cannot be written";
};

// Told of every file a writer of this process puts in place: its path as the writer was given it
// and what fstat said of it, just before it takes its name (a program killed between the two has
// been told of it; a file that then fails to take its name is not there). A program that must later
// tell the files it wrote from files others put there meanwhile keeps these as it goes. Empty:
// nobody is told (the default). Called on the writing thread; the observer does its own locking.
using WrittenFileObserver = std::function<void(const std::string& hostPath, const struct stat& written)>;
void ObserveWrittenFiles(WrittenFileObserver observer);

// What the writer may use of the file system, for tests that take the last step (see above)
// without a FAT card: the flags given are taken as missing wherever the writer looks for them.
enum WholeFileFeature : unsigned {
    kUnnamedFiles = 1,    // O_TMPFILE
    kRenameNoReplace = 2, // renameat2(RENAME_NOREPLACE)
    kHardLinks = 4,       // link()
};
void PretendMissingFileFeatures(unsigned features);

// True when hostPath is a regular file of its own (no second name) holding exactly size bytes of
// data: a save of them would change nothing on the disk. Never waits (a pipe is no such file).
bool FileHoldsExactly(const std::string& hostPath, const void* data, std::size_t size);

// The whole of data written to hostPath as above. A file that holds these bytes already is left as
// it is (nothing written, nothing flushed, true). False with error set ("PATH: ... (reason)") and errno
// set to the cause.
bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size, std::string& error,
                    WholeFileWriter::Mode mode = WholeFileWriter::Mode::kReplace,
                    const std::string& aside = ".new");

// The same for a device path (CE path under the device root): replaces the file (left as it is when
// it holds these bytes already), or with replace = false claims a new one (ERROR_ALREADY_EXISTS when it
// exists). The parent folder must exist. FALSE with the last error set on failure (and errno, when the file
// could not be written, to the cause); honours the files' injected failures.
BOOL WriteDeviceFile(const char16_t* name, const void* data, std::size_t size, bool replace = true);

// Sets the time of last change of a device file (not of a link's target) to unixSeconds, leaving
// its bytes as they are: a save that found its bytes in the file already still dates it. FALSE with
// the last error and errno set.
BOOL SetDeviceFileTime(const char16_t* name, std::int64_t unixSeconds);

// The host path a WholeFileWriter writes for a device path, for a caller that streams its bytes or
// tells a new file that cannot be made from a write that fails: the checks WriteDeviceFile makes
// first (a name the device refuses, the files' injected failures). Empty with the last error set
// when the file may not be written.
std::string DeviceFileToWrite(const char16_t* name);

// The folder a host path lies in: "." for a bare name, "/" for a name right under the root.
std::string HostFolderOf(const std::string& hostPath);

// Flushes a folder's entries (a rename or a removal in it) to the disk; best effort.
void SyncFolder(const std::string& hostFolder);

// Removes, under the folder's lock, the new files that writers killed before they took their names
// left beside files of target's kind: "<name><aside>" of every name ending as target's does (its
// extension; target's own name when it has none). A new file a living writer holds stays.
void RemoveDeadNewFiles(const std::string& target, const std::string& aside = ".new");

// True when hostPath is a regular file that no living writer holds (a writer keeps a lock on the
// new file it writes until the file takes its name).
bool IsDeadWriterFile(const std::string& hostPath);

// Renames from to to unless to exists (EEXIST). Returns 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to);
