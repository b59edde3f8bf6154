// One folder of the device, found once, whose entries are then named directly: one name each,
// never a path, and an entry that is a link is the link itself (never followed). Moving the user's
// files between two storage folders goes through it, so that no name is looked up again (a name
// that is not there costs no listing of the folder) and nothing outside the two folders is
// reached, whatever names a record of the move gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EntryFolder {
public:
    // What a folder or a file is, whatever names reach it (links, a bind mount, another case).
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        bool exists = false;
        bool folder = false;
        bool regular = false;
        std::uint64_t size = 0;
        Identity id;
        bool Empty() const { return regular && size == 0; }
    };

    // The folder at a device path; a link on the way to it, or the folder's own name a link, is
    // followed (a storage folder may be reached through one). IsOpen() is false when no folder is
    // there.
    explicit EntryFolder(const char16_t* cePath);
    bool IsOpen() const { return m_open; }
    const std::string& HostPath() const { return m_host; }
    Identity Id() const { return m_id; }
    // The folders that hold this one, the nearest first, up to the host's top (by what they are,
    // so a link or a bind mount on the way changes nothing).
    std::vector<Identity> Holders() const;
    bool SameFileSystem(const EntryFolder& other) const { return m_id.device == other.m_id.device; }

    // Every entry's name, from one listing.
    std::vector<std::u16string> Names() const;
    Entry Look(const std::u16string& name) const;

    // These change the disk: each honours the files' injected failures and gives false with errno
    // set to the cause. name and toName are single names (a separator, "." or ".." gives EINVAL).
    // Renames an entry to a free name of `to` (this folder or another on the same file system).
    bool MoveTo(const std::u16string& name, const EntryFolder& to, const std::u16string& toName) const;
    // Copies a regular file to a free name of `to` through a new file renamed into place, not
    // flushed: a batch of copies is flushed together by FlushFileSystem. What copies killed on the
    // way left in `to` is not looked for (each copy would list the folder): RemoveDeadCopies once
    // per batch.
    bool CopyTo(const std::u16string& name, const EntryFolder& to, const std::u16string& toName) const;
    // Removes a file or a link; a folder with everything it holds.
    bool Remove(const std::u16string& name) const;
    bool MakeFolder(const std::u16string& name) const;
    // The folder's own entries (renames and removals in it) to the disk.
    bool Flush() const;
    // Every write of the file system that holds the folder to the disk: one flush for a batch.
    bool FlushFileSystem() const;

    // True when both are regular files with the same bytes (links are not followed).
    bool SameBytes(const std::u16string& name, const EntryFolder& other,
                   const std::u16string& otherName) const;

    // A name that may stand for one entry of a folder: not empty, no separator, not "." or "..",
    // nothing a name on the handheld may not hold (a drive's colon, control characters, wildcards).
    static bool IsEntryName(const std::u16string& name);

private:
    std::string HostOf(const std::u16string& name) const;
    bool Check(const std::u16string& name) const;

    std::string m_host;
    Identity m_id;
    bool m_open = false;
};
