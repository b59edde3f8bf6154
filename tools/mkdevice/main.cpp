// velko-mkdevice --out DIR [--network sample|fixture:NAME|national] [--seed N] [--voice-cache DIR]
// velko-mkdevice --skin-captions FILE: where the skin's images carry their captions (for velko-drawcheck)
#include "platform/files/InputFile.h"
#include "platform/files/OutputFile.h"
#include "platform/files/WholeFile.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/SkinStage.h"
#include "tools/mkdevice/UserFiles.h"
#include "tools/common/CommandLine.h"
#include "tools/common/RootHold.h"
#include "tools/common/UnfinishedBuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <algorithm>
#include <chrono>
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

// What stands at --out where a folder must be (or in the way of making one), in words; empty when
// the path is a folder, or free to be made.
std::string NotAFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::string();
        if (S_ISREG(st.st_mode)) return "is a file, not a folder";
        if (S_ISFIFO(st.st_mode)) return "is a pipe, not a folder";
        if (S_ISSOCK(st.st_mode)) return "is a socket, not a folder";
        return "is a device, not a folder";
    }
    if (errno == ENOTDIR) return "lies under a file, where no folder can be made";
    if (errno != ENOENT) return std::string("cannot be used (") + std::strerror(errno) + ")";
    if (::lstat(path.c_str(), &st) == 0) return "is a link that leads nowhere";
    return std::string();
}

// The voice cache the user names for the sample's build: --voice-cache, else $VELKO_VOICE_CACHE;
// empty when neither names one (the user's own cache folder is taken).
std::string NamedVoiceCache(const std::string& given) {
    const char* env = std::getenv("VELKO_VOICE_CACHE");
    return !given.empty() ? given : env && *env ? std::string(env) : std::string();
}

// Marks the root as a build that has not finished (tools/common/UnfinishedBuild.h), with the
// options that finish it (the voice cache named too: a build finished without it would speak
// every clip anew, or not at all where espeak-ng is missing); the folder is made when it is not
// there.
bool MarkUnfinished(const mkdev::DeviceOptions& options, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) {
        error = options.outDir + ": cannot be made (" + ec.message() + ")";
        return false;
    }
    std::string words;
    if (options.network != "sample") words += "--network " + options.network;
    if (options.network == "national") words += " --seed " + std::to_string(options.seed);
    std::string voices;
    if (options.network == "sample")
        if (const std::string named = NamedVoiceCache(options.voiceCache); !named.empty())
            voices = std::filesystem::absolute(named, ec).lexically_normal().string();
    const std::string text = velko::UnfinishedBuildText(words, voices);
    return WriteWholeFile(options.outDir + "/" + velko::kUnfinishedBuildFile, text.data(), text.size(),
                          error);
}

// Takes the mark away, flushed to the disk: the device is whole.
bool Unmark(const std::string& outDir, std::string& error) {
    const std::string mark = outDir + "/" + velko::kUnfinishedBuildFile;
    if (::unlink(mark.c_str()) != 0 && errno != ENOENT) {
        error = mark + " cannot be removed (" + std::strerror(errno) + ")";
        return false;
    }
    const int folder = ::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// The voice cache the user names for the sample's build (--voice-cache, else $VELKO_VOICE_CACHE),
// looked at before anything is written: one that stands where no folder can be (a file) is said and
// refused (exit 2), rather than left aside while every clip is spoken anew. (The user's own cache
// folder, named by no one, is only said should it not be made: the build goes on without it.) -1
// when the build goes on.
int CheckVoiceCache(const velko::CommandLine& cli, const std::string& given) {
    const std::string cache = NamedVoiceCache(given);
    if (cache.empty()) return -1;
    const std::string what = NotAFolder(cache);
    if (what.empty()) return -1;
    const std::string named = !given.empty() ? "--voice-cache " + cache : "VELKO_VOICE_CACHE=" + cache;
    cli.Say(named + ": " + what +
            " (the voice cache is a folder of spoken clips: name one with --voice-cache "
            "DIR or VELKO_VOICE_CACHE=DIR)");
    return velko::kExitUsage;
}

// The folders of a device a build makes (relative to the root) and must find as folders, or
// free: under a file, a pipe or a link that leads nowhere it stops half way.
constexpr const char* kDeviceFolders[] = {
    "Storage Card",        "Storage Card/MapData", "Storage Card/VelkoData", "Program Files",
    "Program Files/Velko", "My Documents",         "My Documents/Velko"};

// Why a build cannot be written into the root dir as it stands, in words; empty when it can. What
// stands where the build makes a folder or writes its settings file, and what waits beside the
// root as the user's files of a run before: looked at before the build changes anything.
std::string RootRefusal(const std::string& dir, const std::string& shown) {
    if (std::string stray = mkdev::StrayUserFiles(shown); !stray.empty())
        return stray + " (the build keeps the user's files there while it writes: move it away)";
    if (std::string link = mkdev::LinkOutOfDevice(shown, {mkdev::kMapDataFolder, mkdev::kProgramFolder});
        !link.empty())
        return link;
    for (const char* folder : kDeviceFolders) {
        const std::string path = dir + "/" + folder;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (const std::string what = NotAFolder(path); !what.empty())
            return shown + "/" + folder + " " + what + ", where the device's folder " + folder + " must be";
    }
    struct stat st {};
    const std::string ini = dir + "/device.ini";
    if (::lstat(ini.c_str(), &st) == 0 && (::stat(ini.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
        return shown + "/device.ini " +
               (S_ISLNK(st.st_mode) ? std::string("is a link that leads nowhere")
                                    : std::string(NotAFileReason(st.st_mode))) +
               ", where the device's settings file must be";
    return std::string();
}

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
               "the national network generator's seed (with --network national only: the sample and the "
               "fixtures are made the same every time)")
        .Default("1");
    cli.Option("--voice-cache", options.voiceCache, velko::Text("DIR"),
               "where spoken clips are kept between builds, by text")
        .Default("$VELKO_VOICE_CACHE, else $XDG_CACHE_HOME/velko/voice or ~/.cache/velko/voice");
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
    if (cli.Given("--seed") && options.network != "national")
        return cli.Refuse("--seed N changes only the national network (--network national); the " +
                          options.network + " network takes no seed");
    if (const std::string what = NotAFolder(options.outDir); !what.empty()) {
        std::fprintf(stderr, "velko-mkdevice: --out %s: %s\n", options.outDir.c_str(), what.c_str());
        return velko::kExitUsage;
    }
    if (options.network == "sample")
        if (const int code = CheckVoiceCache(cli, options.voiceCache); code >= 0) return code;
    // The folder is made first, so that its lock knows it by what it is under every name of it
    // (a link, a bind mount); one made here goes again when the root is refused.
    std::vector<std::filesystem::path> made;
    {
        std::error_code ec;
        for (std::filesystem::path p = std::filesystem::absolute(options.outDir, ec).lexically_normal();
             !ec && !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
             p = p.parent_path())
            made.push_back(p);
        std::filesystem::create_directories(options.outDir, ec);
    }
    // A folder made here for the build goes again when the build is refused before it writes.
    const auto unmake = [&made] {
        std::error_code ec;
        for (const std::filesystem::path& p : made) std::filesystem::remove(p, ec);
    };
    // Held until the program ends, by the build's process too; espeak-ng and other programs it
    // starts do not inherit it. A root held by any other writer is refused at once, in the words
    // every writer uses.
    velko::RootHold hold;
    if (!hold.Take("velko-mkdevice", options.outDir, std::chrono::milliseconds{0})) {
        unmake();
        return velko::kExitRootHeld;
    }
    // What the build needs from the machine is asked before anything is written: a build that
    // stops half way for want of a font would leave a device that is not whole.
    try {
        if (const std::string refusal = mkdev::SkinFontRefusal(mkdev::SkinManifestFolder());
            !refusal.empty()) {
            unmake();
            std::fprintf(stderr, "velko-mkdevice: %s\n", refusal.c_str());
            return velko::kExitFailed;
        }
    } catch (const std::exception& e) {
        unmake();
        std::fprintf(stderr, "velko-mkdevice: %s: nothing was written\n", e.what());
        return velko::kExitFailed;
    }
    // The build writes the folder as every name of it resolves (a link into a user folder that
    // is set aside meanwhile, a ".." from inside one, would lead elsewhere while it builds); what
    // is said names it as given.
    const std::string given = options.outDir;
    options.outDir = mkdev::DeviceFolder(given);
    // The root is marked as a build not finished before the first change to it, and the mark goes
    // only once the whole device is written and the user's files are back: a build that fails or
    // is killed leaves a root that velko and the tools refuse, naming the command that finishes it.
    if (const std::string refusal = RootRefusal(options.outDir, given); !refusal.empty()) {
        unmake();
        std::fprintf(stderr, "velko-mkdevice: %s: nothing was written\n", refusal.c_str());
        return velko::kExitFailed;
    }
    std::string error;
    if (!MarkUnfinished(options, error)) {
        unmake();
        std::fprintf(stderr, "velko-mkdevice: %s: nothing was written\n", error.c_str());
        return velko::kExitFailed;
    }
    const int code = mkdev::BuildKeepingUserFiles(given, {mkdev::kMapDataFolder, mkdev::kProgramFolder},
                                                  [&] { mkdev::BuildDevice(options); });
    // The mark says whether the device is whole: a whole one whose lines were lost (said) is
    // unmarked, and the run still ends with 1.
    if (code != 0 && code != mkdev::kBuiltButOutputFailed) return code;
    if (!Unmark(options.outDir, error)) {
        std::fprintf(stderr, "velko-mkdevice: the device was written, but %s\n", error.c_str());
        return velko::kExitFailed;
    }
    return code == 0 ? velko::kExitDone : velko::kExitFailed;
}
