#include "tools/route/SavedRouteFile.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"
#include "route/SavedRouteName.h"

#include <cerrno>
#include <sys/stat.h>
#include <iostream>

namespace routetool {

namespace {

int RefuseTaken(const std::string& name, const CString& file) {
    std::cerr << "velko-route: --save " << name << ": a route of that name is saved already ("
              << DeviceRoot::Resolve(file.GetString()) << "); give another name or remove that file\n";
    return 2;
}

} // namespace

int CheckSaveName(const std::string& name) {
    // A name is saved as it is given: bytes that are not UTF-8 would come out as other letters.
    if (Utf16ToUtf8(Utf8ToUtf16(name)) != name) {
        std::cerr << "velko-route: --save " << name << ": the name is not valid UTF-8\n";
        return 2;
    }
    if (name.size() > static_cast<std::size_t>(kMaxSavedRouteNameBytes)) {
        std::cerr << "velko-route: --save " << name << ": the name is " << name.size()
                  << " bytes long; a route name holds at most " << kMaxSavedRouteNameBytes
                  << " bytes (its file name NAMER.vkp at most 255)\n";
        return 2;
    }
    if (!IsValidSavedRouteName(CString::FromUtf8(name))) {
        std::cerr
            << "velko-route: --save " << name
            << ": a route name is not empty nor blanks only, does not begin with '.' and holds no control "
               "character and "
               "none of \\ / : * ? \" < > |\n";
        return 2;
    }
    return 0;
}

CString SavedRouteFile(const CString& storageFolder, const std::string& name) {
    CString file;
    file.Format(u"%s\\%sR.vkp", storageFolder.GetString(), Utf8ToUtf16(name).c_str());
    return file;
}

int CheckNameFree(const std::string& name, const CString& file) {
    if (GetFileAttributesW(file.GetString()) == INVALID_FILE_ATTRIBUTES) return 0;
    // An empty file is no route: the claim of a save that was killed before its route took the
    // name, which the program does not list and a save takes over.
    struct stat st {};
    const std::string path = DeviceRoot::Resolve(file.GetString());
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && st.st_nlink == 1)
        return 0;
    return RefuseTaken(name, file);
}

int SaveClaimingName(const std::string& name, const CString& file, const std::vector<std::uint8_t>& bytes) {
    // The name was free before the search; a save of the same name may have taken it since. The
    // claim and the write are one step (the new file is renamed to the name only when nothing
    // holds it), so of two saves at once exactly one saves. A name held in another case resolves
    // to the file that holds it.
    const std::string path = DeviceRoot::Resolve(file.GetString());
    WholeFileWriter writer(path, WholeFileWriter::Mode::kCreate);
    if (writer.Open() && writer.Write(bytes.data(), bytes.size()) && writer.Commit()) return 0;
    if (writer.Error() == EEXIST) return RefuseTaken(name, file);
    std::cerr << "velko-route: the route could not be saved: " << writer.Message() << "\n";
    return 1;
}

} // namespace routetool
