// The two files behind the name engines: the name database and the administrative-name table,
// with their headers, and the reads both engines make of them.
#pragma once

#include "search/NameEngine.h"
#include "search/SearchFormat.h"

#include <cstdint>
#include <vector>

class CNameFiles {
public:
    // Opens both files and reads both headers.
    bool Open(const char16_t* namePath, const char16_t* adminPath);
    // Closes both files and opens them again; the headers stay as read.
    bool Reopen(const char16_t* namePath, const char16_t* adminPath);

    // The 40-byte name record at an offset from the record base.
    bool ReadRecord(std::uint64_t offsetFromBase, NameRecord& record);
    // A result row from a record; false when either administrative name cannot be read.
    bool MakeHit(const NameRecord& record, NameHit& hit);
    bool GetLocal(int n, char* buffer);
    bool ReadEntry30(int n, char* buffer);

    tolvik::DbFile names, admin;
    tolvik::DbHeader header;
    tolvik::AdminHeader adminHeader;

private:
    // The administrative-name table, read 256 names at a time as rows ask for them (a list of
    // hits names a few hundred districts, which one read then serves): the bytes of group g are
    // those of names 256 g + 1 to 256 g + 256 that lie inside the file, empty until read.
    // Forgotten when the files are opened again.
    static constexpr std::size_t kAdminGroup = 256;
    std::vector<std::vector<char>> m_adminGroups;
    std::vector<bool> m_adminGroupRead;
};
