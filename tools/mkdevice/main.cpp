// velko-mkdevice --out DIR [--network sample|fixture:NAME|national] [--seed N] [--voice-cache DIR]
// velko-mkdevice --skin-captions FILE: where the skin's images carry their captions (for velko-drawcheck)
#include "platform/files/OutputFile.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/SkinStage.h"
#include "tools/common/CommandLine.h"

#include <fstream>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// --network: the sample region, a fixture by name, or the national network.
velko::Form<std::string> NetworkChoice() {
    std::vector<std::string> names = {"sample", "national"};
    std::string fixtures;
    for (const std::string& n : mkdev::FixtureNames()) {
        names.push_back("fixture:" + n);
        fixtures += (fixtures.empty() ? "" : ", ") + n;
    }
    return velko::OneOf("sample|fixture:NAME|national", names,
                        "sample, national, or fixture:NAME with NAME one of " + fixtures);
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
    velko::CommandLine cli(
        "velko-mkdevice",
        "--out DIR [--network sample|fixture:NAME|national] [--seed N] [--voice-cache DIR] "
        "[--quiet]\n--skin-captions FILE",
        "Writes a device root: the road network, drawing layers and configuration, search "
        "databases, the skin, voice clips and version files; or where the skin's images carry "
        "their captions (for velko-drawcheck).");
    mkdev::DeviceOptions options;
    std::string captions;
    cli.Option("--out", options.outDir, velko::Text("DIR"),
               "the device root written; the user's files of a device already there are kept");
    cli.Option("--network", options.network, NetworkChoice(), "the road network").Default("sample");
    cli.Option("--seed", options.seed, velko::Whole<std::uint64_t>("N", 0, UINT64_MAX),
               "the generator's seed")
        .Default("1");
    cli.Option("--voice-cache", options.voiceCache, velko::Text("DIR"),
               "where spoken clips are kept between builds, by text")
        .Default("$VELKO_VOICE_CACHE when it is set");
    cli.Flag("--quiet", options.quiet, "prints only what the user must know");
    cli.Option("--skin-captions", captions, velko::Text("FILE"),
               "writes where the skin's images carry their captions to FILE, and nothing else");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (!captions.empty()) {
        if (!options.outDir.empty())
            return cli.Refuse("--skin-captions FILE writes no device: give it without --out");
        try {
            std::string text, error;
            if (!CheckOutputPath(captions, error)) {
                std::fprintf(stderr, "velko-mkdevice: --skin-captions %s\n", error.c_str());
                return 2;
            }
            for (const std::string& line : mkdev::SkinCaptionLines(mkdev::SkinManifestFolder()))
                text += line + '\n';
            if (!WriteOutputFile(captions, text.data(), text.size(), error)) throw std::runtime_error(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velko-mkdevice: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (options.outDir.empty()) return cli.Refuse("give --out DIR, the device root written");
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
