// The word index beside the name database: for each character of a name and each two
// neighbouring characters, the numbers of the records holding them (layout in
// search/NameIndex.h). Written from the name database as it lies on disk, so it fits whichever
// stage wrote that.
#pragma once

#include <cstddef>
#include <string>

namespace mkdev {

struct NameIndexSummary {
    std::size_t records = 0, keys = 0, bytes = 0;
};

// Reads "nVelko.db" in the folder (host path) and writes "nVelko.idx" beside it; nothing when
// the folder has no name database. Throws std::runtime_error on an unreadable database.
NameIndexSummary WriteNameIndex(const std::string& searchDbDir);

} // namespace mkdev
