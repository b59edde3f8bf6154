// velko-mkdevice --out DIR [--network sample|fixture:NAME|national] [--seed N] [--voice-cache DIR]
// velko-mkdevice --skin-captions FILE: where the skin's images carry their captions (for velko-drawcheck)
#include "platform/files/OutputFile.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/SkinStage.h"
#include "tools/common/CommandLine.h"

#include <fstream>

#include <cstdio>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: velko-mkdevice --out DIR [--network sample|fixture:NAME|national] [--seed N] "
                     "[--voice-cache DIR] [--quiet]\n"
                     "fixtures:");
    for (const std::string& n : mkdev::FixtureNames()) std::fprintf(to, " %s", n.c_str());
    std::fprintf(to, "\n");
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

// What the navigator writes on a device, as cmake/device-copy.sh keeps it: the user folders of
// the handheld's memory and of the storage cards, the flash disk, the object stores and the
// registry.
std::vector<std::string> UserPaths(const std::string& dir) {
    std::vector<std::string> paths = {"My Documents", "Flash Disk", "objectstore", "registry.reg",
                                      "Storage Card/VelkoData"};
    std::ifstream ini(dir + "/device.ini");
    std::string line;
    while (std::getline(ini, line))
        if (line.rfind("card=", 0) == 0 && line.size() > 5 && line.find("..") == std::string::npos) {
            const std::string p = line.substr(5) + "/VelkoData";
            if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
        }
    return paths;
}

// A device written over one that is there already keeps the user's files: they are moved into a
// folder beside it while the device is written, then put back in place of the new ones.
class KeptUserFiles {
public:
    explicit KeptUserFiles(const std::string& dir) : m_dir(dir), m_aside(dir + ".user-files") {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(dir + "/device.ini", ec)) return;
        if (fs::exists(m_aside, ec))
            throw std::runtime_error(m_aside + " is there from an earlier run: put its files back into " +
                                     dir + " first");
        for (const std::string& p : UserPaths(dir)) {
            if (!fs::exists(fs::symlink_status(dir + "/" + p, ec))) continue;
            fs::create_directories(fs::path(m_aside + "/" + p).parent_path());
            fs::rename(dir + "/" + p, m_aside + "/" + p);
            m_kept.push_back(p);
        }
    }
    ~KeptUserFiles() { PutBack(); }
    void PutBack() {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const std::string& p : m_kept) {
            fs::remove_all(m_dir + "/" + p, ec);
            fs::create_directories(fs::path(m_dir + "/" + p).parent_path(), ec);
            fs::rename(m_aside + "/" + p, m_dir + "/" + p, ec);
            if (ec) {
                std::fprintf(stderr, "velko-mkdevice: %s could not be put back: it is in %s\n", p.c_str(),
                             m_aside.c_str());
                return;
            }
            std::printf("kept=%s\n", (m_dir + "/" + p).c_str());
        }
        if (!m_kept.empty()) fs::remove_all(m_aside, ec);
        m_kept.clear();
    }

private:
    std::string m_dir, m_aside;
    std::vector<std::string> m_kept;
};

} // namespace

int main(int argc, char** argv) {
    // A line a stage, each as it is done: through a pipe too (a log, a script reading the stages),
    // where standard output would otherwise hold every line until the end.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const int done = velko::PrepareCommandLine(
            argc, argv,
            {"velko-mkdevice",
             "--out= --network= --seed= --voice-cache= --quiet --skin-captions=", PrintUsage});
        done >= 0)
        return done;
    mkdev::DeviceOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--out") {
            const char* v = value();
            if (!v) return Usage();
            options.outDir = v;
        } else if (a == "--network") {
            const char* v = value();
            if (!v) return Usage();
            options.network = v;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v) return Usage();
            char* end = nullptr;
            options.seed = std::strtoull(v, &end, 10);
            if (!end || *end) return Usage();
        } else if (a == "--voice-cache") {
            const char* v = value();
            if (!v) return Usage();
            options.voiceCache = v;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--skin-captions") {
            const char* v = value();
            if (!v) return Usage();
            try {
                std::string text, error;
                if (!CheckOutputPath(v, error)) {
                    std::fprintf(stderr, "velko-mkdevice: --skin-captions %s\n", error.c_str());
                    return 2;
                }
                for (const std::string& line : mkdev::SkinCaptionLines(mkdev::SkinManifestFolder()))
                    text += line + '\n';
                if (!WriteOutputFile(v, text.data(), text.size(), error)) throw std::runtime_error(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "velko-mkdevice: %s\n", e.what());
                return 1;
            }
            return 0;
        } else {
            return Usage();
        }
    }
    if (options.outDir.empty()) return Usage();
    if (options.voiceCache.empty()) {
        const char* env = std::getenv("VELKO_VOICE_CACHE");
        if (env && *env) options.voiceCache = env;
    }
    try {
        KeptUserFiles kept(options.outDir);
        mkdev::BuildDevice(options);
        kept.PutBack();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velko-mkdevice: %s\n", e.what());
        return 1;
    }
    return 0;
}
