#include "config/DamagedFile.h"

#include "platform/files/Files.h"

namespace {
// More kept copies than this of one file means something else is wrong: the file stays put.
constexpr int kMaxCopies = 99;
} // namespace

CString KeepDamagedFile(const CString& path) {
    if (path.IsEmpty()) return CString();
    for (int n = 1; n <= kMaxCopies; ++n) {
        CString copy;
        if (n == 1)
            copy.Format(u"%s.bad", path.GetString());
        else
            copy.Format(u"%s.bad%d", path.GetString(), n);
        if (GetFileAttributesW(copy.GetString()) != INVALID_FILE_ATTRIBUTES) continue;
        // Without MOVEFILE_REPLACE_EXISTING: a copy that appeared meanwhile is not replaced.
        return MoveFileExW(path.GetString(), copy.GetString(), 0) ? copy : CString();
    }
    return CString();
}
