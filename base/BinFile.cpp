/*
 * Wraps one file handle at a time for binary reading and writing. Every Create, Open and Delete
 * first calls Close, so a CBinFile never holds two handles, and each has a by-name form that
 * stores the name before running. Results are byte counts or positions, with -1 for failure. The
 * At forms seek from the start, then read or write. CopyFrom chains Read and Write across two open
 * files.
 */
#include "base/BinFile.h"

#include "platform/files/Files.h"

#include <climits>
#include <cstdint>
#include <vector>

const char16_t* CFileBase::GetFileName() const {
    static const char16_t kEmpty[] = u"";
    // Callers never get null: with no name set, they get an empty string.
    return m_name.GetByteLength() == 0 ? kEmpty : m_name.c_str();
}

void CFileBase::SetFileName(const char16_t* name) {
    // A null name leaves the previous name in place.
    if (name) m_name = CWideString(name);
}

CBinFile::CBinFile(const char16_t* name) {
    SetFileName(name);
}

CBinFile::~CBinFile() {
    Close();
}

int CBinFile::Create() {
    Close();
    // CREATE_ALWAYS empties an existing file. Share mode 0 keeps other handles off it until Close.
    HANDLE h = CreateFileW(GetFileName(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    m_handle = h;
    SetOpen(1);
    return 0;
}

int CBinFile::Create(const char16_t* name) {
    SetFileName(name);
    return Create();
}

int CBinFile::Open(int mode) {
    Close();
    DWORD access = 0;
    if (mode & kModeRead) access |= GENERIC_READ;
    if (mode & kModeWrite) access |= GENERIC_WRITE;
    // OPEN_EXISTING makes a missing file fail with -1. Other handles may only read while this one
    // is open.
    HANDLE h = CreateFileW(GetFileName(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    m_handle = h;
    SetOpen(1);
    return 0;
}

int CBinFile::Open(const char16_t* name, int mode) {
    SetFileName(name);
    return Open(mode);
}

int CBinFile::Close() {
    if (IsOpen()) {
        CloseHandle(m_handle);
        m_handle = nullptr;
        SetOpen(0);
    }
    return 0;
}

int CBinFile::Delete() {
    Close();
    return DeleteFileW(GetFileName()) ? 0 : -1;
}

int CBinFile::Delete(const char16_t* name) {
    SetFileName(name);
    return Delete();
}

long CBinFile::Seek(long offset, int origin) {
    if (!IsOpen() || origin < 0 || origin > 2) return -1;
    // The position is a 32-bit value: a wider offset is refused rather than cut to its low bits.
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    DWORD method = origin == 0 ? FILE_BEGIN : (origin == 1 ? FILE_CURRENT : FILE_END);
    // With no high part passed, only the low 32 bits of the new position are returned.
    DWORD pos = SetFilePointer(m_handle, static_cast<LONG>(offset), nullptr, method);
    if (pos == INVALID_SET_FILE_POINTER) return -1;
    return static_cast<long>(pos);
}

long CBinFile::GetPosition() {
    // A zero move from the current position reports the position without changing it.
    return Seek(0, 1);
}

int CBinFile::PositionError() {
    return GetPosition() == -1 ? 1 : 0;
}

int CBinFile::Read(void* buffer, int n) {
    // A non-positive count returns 0 before the open check, so it succeeds even on a closed file.
    if (n < 1) return 0;
    if (!IsOpen() || !buffer) return -1;
    DWORD done = 0;
    // Zero bytes read, at end of file, also gives -1, so callers cannot tell end of file from
    // failure.
    if (!ReadFile(m_handle, buffer, static_cast<DWORD>(n), &done, nullptr) || done == 0) return -1;
    return static_cast<int>(done);
}

int CBinFile::ReadAt(void* buffer, int n, long offset) {
    if (Seek(offset, 0) == -1) return -1;
    return Read(buffer, n);
}

int CBinFile::ReadPositioned(void* buffer, int n, std::uint64_t offset) {
    if (n < 1) return 0;
    if (!IsOpen() || !buffer) return -1;
    DWORD done = 0;
    if (!ReadFileAt(m_handle, buffer, static_cast<DWORD>(n), &done, offset) || done == 0) return -1;
    return static_cast<int>(done);
}

int CBinFile::ReadChars(void* buffer, int count) {
    if (count < 1) return 0;
    if (count > INT_MAX / 2) return -1; // more bytes than one read can ask for
    // The count is in 2-byte characters, but the result is in bytes: count 10 asks for 20 bytes
    // and returns up to 20.
    return Read(buffer, count * 2);
}

int CBinFile::ReadCharsAt(void* buffer, int count, long offset) {
    if (Seek(offset, 0) == -1) return -1;
    return ReadChars(buffer, count);
}

int CBinFile::Write(const void* buffer, int n) {
    if (n < 1) return 0;
    if (!IsOpen() || !buffer) return -1;
    DWORD done = 0;
    if (!WriteFile(m_handle, buffer, static_cast<DWORD>(n), &done, nullptr)) return -1;
    // Can return fewer bytes than n. Only a failed call gives -1.
    return static_cast<int>(done);
}

int CBinFile::WriteAt(const void* buffer, int n, long offset) {
    if (Seek(offset, 0) == -1) return -1;
    return Write(buffer, n);
}

int CBinFile::WriteChars(const void* buffer, int count) {
    if (count < 1) return 0;
    if (count > INT_MAX / 2) return -1; // more bytes than one write can hold
    return Write(buffer, count * 2);
}

int CBinFile::WriteCharsAt(const void* buffer, int count, long offset) {
    if (Seek(offset, 0) == -1) return -1;
    return WriteChars(buffer, count);
}

long CBinFile::GetSize() {
    if (!IsOpen()) return -1;
    DWORD size = GetFileSize(m_handle, nullptr);
    return size == INVALID_FILE_SIZE ? -1 : static_cast<long>(size);
}

long CBinFile::CopyFrom(CBinFile& source, long length, int chunk) {
    if (!IsOpen() || !source.IsOpen() || length < 0 || chunk < 1) return -1;
    // A length of 0 means the source's whole size, copied from the source's current position. If
    // GetSize fails, the result is 0.
    if (length == 0) length = source.GetSize();
    if (length <= 0) return 0;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(chunk));
    long total = 0;
    while (total < length) {
        int want = static_cast<int>(std::min<long>(chunk, length - total));
        int got = source.Read(buffer.data(), want);
        if (got < 1) break;
        int put = Write(buffer.data(), got);
        if (put < 1) break;
        total += put;
        // A short read or write ends the copy. For example, length 10000 with chunk 4096 runs
        // 4096, 4096, then 1808, and returns the bytes written.
        if (got < want || put < got) break;
    }
    return total;
}
