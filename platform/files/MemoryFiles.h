// Files held in memory that stand for files of the device root, for programs that feed many
// short-lived inputs to the readers (the fuzz targets): an open for reading of such a path gets
// a handle on the bytes in memory, which answers reads, seeks and size queries exactly as a
// handle on a disk file with those bytes does, without the input being written to disk first.
// Attribute and status queries (GetFileAttributesW, CFileStatus::GetStatus) report a memory
// file as a plain file of its size, last written when it was put, so that a reader that checks
// for a file or its age before it opens it reads the memory file too. Opens that create or
// write, deletes, renames and folder listings see the disk only.
//
// Paths match as the device root resolves them: '\' or '/' separators, ".." and "." applied,
// names compared without case. Nothing registers memory files unless asked to, and while none
// is registered an open costs nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace MemoryFiles {

using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

// Makes size bytes (copied) the content of the file at cePath for the opens that follow; handles
// opened before keep the content they were opened on. Its last-write time is the clock's time
// now (CTime::GetCurrentTime). False for a path without a name.
bool Put(const char16_t* cePath, const void* data, std::size_t size);
// Forgets one memory file; true when there was one.
bool Remove(const char16_t* cePath);
// Forgets them all.
void Clear();

// For the file calls: the content of the memory file at cePath, null when there is none.
Bytes Find(const char16_t* cePath);
// For the status calls: the content and the last-write time (seconds, as CTime counts them) of
// the memory file at cePath; false when there is none.
bool Status(const char16_t* cePath, Bytes& bytes, std::int64_t& written);

} // namespace MemoryFiles
