/*
 * Reads the name database and the administrative-name table for the engines: records by their
 * offset from the record base, result rows that join a record with its two administrative names,
 * and 30-byte entries. Administrative names are cached in groups of 256, filled on first use and
 * dropped on every Open or Reopen.
 */
#include "search/NameFiles.h"

#include <algorithm>
#include <cstring>

bool CNameFiles::Open(const char16_t* namePath, const char16_t* adminPath) {
    m_adminGroups.clear();
    m_adminGroupRead.clear();
    if (!names.Open(namePath) || !admin.Open(adminPath)) return false;
    return tolvik::ReadDbHeader(names, header) && tolvik::ReadAdminHeader(admin, adminHeader);
}

bool CNameFiles::Reopen(const char16_t* namePath, const char16_t* adminPath) {
    m_adminGroups.clear();
    m_adminGroupRead.clear();
    names.Close();
    admin.Close();
    return names.Open(namePath) && admin.Open(adminPath);
}

bool CNameFiles::ReadRecord(std::uint64_t offsetFromBase, NameRecord& record) {
    std::uint8_t b[40];
    if (!names.ReadAt(header.recordBase + offsetFromBase, b, sizeof b)) return false;
    record.Parse(b);
    return true;
}

bool CNameFiles::MakeHit(const NameRecord& record, NameHit& hit) {
    char province[21] = {}, district[21] = {};
    // Both names are needed; if either read fails, hit is left untouched.
    if (!GetLocal(record.admin1, province) || !GetLocal(record.admin2, district)) return false;
    hit = NameHit{};
    std::memcpy(hit.name, record.name, 20);
    tolvik::RegionText(province, district, hit.text, sizeof hit.text);
    std::memcpy(hit.pos, record.pos, sizeof hit.pos);
    hit.hasDetail = record.detail != 0 ? 1 : 0;
    return true;
}

bool CNameFiles::GetLocal(int n, char* buffer) {
    // n counts from 1: name 300 lies in group 1, which is read from namesOffset + 5120, at byte
    // 860 of that group's bytes.
    if (n <= 0) return false;
    const std::size_t group = static_cast<std::size_t>(n - 1) / kAdminGroup;
    const std::uint64_t at = adminHeader.namesOffset + std::uint64_t{group} * kAdminGroup * 20;
    const std::uint64_t size = admin.Size();
    // A group that begins past the end holds no name: nothing is kept for it.
    if (at >= size) return false;
    if (group >= m_adminGroupRead.size()) {
        m_adminGroups.resize(group + 1);
        m_adminGroupRead.resize(group + 1, false);
    }
    std::vector<char>& bytes = m_adminGroups[group];
    if (!m_adminGroupRead[group]) {
        // The last group keeps only the bytes up to the file's end; a failed read leaves the group
        // unmarked, so the next call tries it again.
        const std::uint64_t n20 = std::min<std::uint64_t>(kAdminGroup * 20, size - at);
        bytes.resize(static_cast<std::size_t>(n20));
        if (!admin.ReadAt(at, bytes.data(), bytes.size())) return false;
        m_adminGroupRead[group] = true;
    }
    // The name must lie inside the file.
    const std::size_t from = (static_cast<std::size_t>(n - 1) % kAdminGroup) * 20;
    if (from + 20 > bytes.size()) return false;
    std::memcpy(buffer, bytes.data() + from, 20);
    // buffer needs room for 21 bytes: the 20 name bytes and a terminator.
    buffer[20] = 0;
    return true;
}

bool CNameFiles::ReadEntry30(int n, char* buffer) {
    if (n < 1) return false;
    char entry[31] = {};
    if (!names.ReadAt(header.entry30Base + static_cast<std::uint64_t>(n - 1) * 30, entry, 30)) return false;
    // Copies the 30 bytes plus a zero terminator, so buffer needs 31 bytes.
    std::memcpy(buffer, entry, 31);
    return true;
}
