// A data set a benchmark writes once and keeps for later runs (under the temporary folder): used
// only when it is whole and was written by this build's generator. The data set is written into a
// folder beside its own (FOLDER.partial), the generator's stamp (FOLDER/.generator) written last,
// and only then renamed into place: a write that was killed leaves no stamp, a data set of an
// older generator has another, and either is written anew.
#pragma once

#include "platform/files/WholeFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>

namespace benchdata {

inline std::filesystem::path StampOf(const std::filesystem::path& folder) {
    return folder / ".generator";
}

// The generator stamp the data set in folder was written with; empty when it has none.
inline std::string StampIn(const std::filesystem::path& folder) {
    std::ifstream in(StampOf(folder), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
              : std::string();
}

// Makes sure folder holds the data set that write(staging) writes into the folder it is given, as
// the generator named generator (the build's VELKO_BENCH_GENERATOR) writes it; says on standard error
// what it writes and why. False (said there) when it could not be written.
inline bool EnsureDataSet(const std::filesystem::path& folder, const char* what, const std::string& generator,
                          const std::function<void(const std::filesystem::path&)>& write) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string stamp = StampIn(folder);
    if (stamp == generator) return true;
    const char* why = !fs::exists(folder, ec)
                          ? "none is cached yet"
                          : (stamp.empty() ? "the one cached is not whole (no generator stamp)"
                                           : "the one cached was written by another generator");
    std::fprintf(stderr, "writing %s into %s (%s) ...\n", what, folder.string().c_str(), why);
    const auto begin = std::chrono::steady_clock::now();
    const fs::path staging = folder.string() + ".partial";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        std::fprintf(stderr, "%s cannot be made: %s\n", staging.string().c_str(), ec.message().c_str());
        return false;
    }
    write(staging);
    std::string error;
    if (!WriteWholeFile(StampOf(staging).string(), generator.data(), generator.size(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    fs::remove_all(folder, ec);
    fs::rename(staging, folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s cannot be renamed to %s: %s\n", staging.string().c_str(),
                     folder.string().c_str(), ec.message().c_str());
        return false;
    }
    SyncFolder(HostFolderOf(folder.string()));
    std::fprintf(stderr, "%s written in %.0f s\n", what,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    return true;
}

} // namespace benchdata
