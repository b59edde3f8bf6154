// velko-gpsmatch: decodes a receiver log as velko-gpsdecode does and puts every fix on the road
// network of a device root, printing one line per fix: the fix actually used (a dead-reckoned
// fix shows its own position) and the match result; "records=0" when the log holds no fix.
//
//   velko-gpsmatch --root DIR [--unit] [--no-datum-shift] [--route FILE [--guide [--wav DIR]]]
//                  [--pedestrian] LOG
//   velko-gpsmatch --root DIR --voice WAV...
//
// --route follows a saved route (the route object's stream, as route files hold it); --guide
// also runs the guidance along it and prints every prompt (--wav writes each sound's image).
// --voice names the clips of sound images (as --wav or a scripted velko run writes them) from the
// device's voice files: one line a file, "voice file=F whole=1|0 clips=... text=\"...\"" (whole=0:
// a stretch of the image is no clip of the device, or it is no WAV image).
#include "position/MatchedPosSource.h"
#include "position/ReceiverLog.h"
#include "tools/gpsmatch/GuideRun.h"
#include "tools/gpsmatch/RouteFile.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "tools/common/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Receiver logs of a long drive are some hundreds of megabytes at most (the log is read in
// blocks, so the limit is not one of memory).
constexpr std::uint64_t kMaxLogBytes = 1ull << 30;
constexpr std::size_t kBlockBytes = 1 << 20;

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: velko-gpsmatch --root DIR [--unit] [--no-datum-shift] [--route FILE] "
                     "[--guide [--wav DIR]] [--pedestrian] LOG\n"
                     "       velko-gpsmatch --root DIR --voice WAV...\n");
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

// A voice prompt is some seconds of 16-bit samples: a few hundred kilobytes.
constexpr std::uint64_t kMaxSoundBytes = 16u << 20;

// --voice: the clips and words of each sound image.
int NameVoices(const std::vector<const char*>& files) {
    std::u16string folder;
    std::string error;
    if (!FindMapDataFolder(folder, error)) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 2;
    }
    const std::unique_ptr<VoiceNames> names = VoiceNames::Open(folder, error);
    if (!names) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 1;
    }
    int code = 0;
    for (const char* file : files) {
        std::vector<std::uint8_t> image;
        if (!InputFile::ReadAll(file, kMaxSoundBytes, image, error)) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            code = 2;
            continue;
        }
        std::string clips, text;
        const bool whole = names->Name(image, clips, text);
        std::printf("voice file=%s whole=%d clips=%s text=\"%s\"\n", file, whole ? 1 : 0, clips.c_str(),
                    text.c_str());
    }
    return code;
}

void Print(const GpsPosRecord& f, const MatchResult& r, int dr) {
    std::printf("time=%02u%02u%02u x=%d y=%d speed=%u course=%u status=%d map=%d link=%d dir=%d mx=%d my=%d "
                "heading=%d dr=%d\n",
                f.hour, f.minute, f.second, f.longitude, f.latitude, f.speed, f.course, r.status, r.mapId,
                r.linkIndex, r.reverse == 0xFF ? -1 : r.reverse, r.x, r.y, r.heading, dr);
}

} // namespace

int main(int argc, char** argv) {
    if (const int done = velko::PrepareCommandLine(
            argc, argv,
            {"velko-gpsmatch", "--root= --unit --no-datum-shift --route= --guide --wav= --pedestrian --voice",
             PrintUsage});
        done >= 0)
        return done;
    bool unit = false, noShift = false, pedestrian = false, guide = false, voice = false;
    std::vector<const char*> voiceFiles;
    const char* wavDir = nullptr;
    const char* root = nullptr;
    const char* routePath = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unit") == 0)
            unit = true;
        else if (std::strcmp(argv[i], "--no-datum-shift") == 0)
            noShift = true;
        else if (std::strcmp(argv[i], "--pedestrian") == 0)
            pedestrian = true;
        else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
        else if (std::strcmp(argv[i], "--guide") == 0)
            guide = true;
        else if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc)
            wavDir = argv[++i];
        else if (std::strcmp(argv[i], "--route") == 0 && i + 1 < argc)
            routePath = argv[++i];
        else if (std::strcmp(argv[i], "--voice") == 0)
            voice = true;
        else if (argv[i][0] == '-' && argv[i][1] != 0)
            return Usage();
        else if (voice)
            voiceFiles.push_back(argv[i]);
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (voice) {
        if (!root || voiceFiles.empty() || path || routePath || guide || wavDir || unit || noShift ||
            pedestrian)
            return Usage();
        DeviceRoot::SetRoot(root);
        return NameVoices(voiceFiles);
    }
    if (!path || !root || (guide && !routePath) || (wavDir && !guide)) return Usage();
    DeviceRoot::SetRoot(root);

    InputFile log;
    std::string error;
    if (!log.Open(path, kMaxLogBytes, error)) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<CRouteLinkQuery> route;
    if (routePath) {
        int code = 0;
        route = LoadRouteFile(routePath, error, code);
        if (!route) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            return code;
        }
    }
    std::u16string folder;
    if (!FindMapDataFolder(folder, error)) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 2;
    }

    std::unique_ptr<CMapMatchBase> engine;
    if (pedestrian)
        engine = std::make_unique<CRoadLocator>();
    else
        engine = std::make_unique<CMatchedPosSource>();
    if (!engine->OpenNetwork(folder.c_str())) {
        std::fprintf(stderr, "velko-gpsmatch: no usable road network in %s\n",
                     DeviceRoot::Resolve(folder).c_str());
        return 1;
    }
    engine->Reset();
    engine->SetRoutePath(route.get());
    std::unique_ptr<GuideRun> guideRun;
    if (guide) {
        guideRun = GuideRun::Open(folder, routePath, wavDir ? wavDir : "", false, error);
        if (!guideRun) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            return 1;
        }
    }

    long fixes = 0;
    CReceiverLogDecoder decoder(unit, noShift, [&](const GpsPosRecord& fix) {
        ++fixes;
        MatchResult r;
        GpsPosRecord used;
        std::uint8_t dr = 0;
        engine->Match(fix, r, &dr, &used);
        Print(used, r, dr);
        if (guideRun) guideRun->Fix(fix, r);
    });
    // The log streams through in blocks: memory stays the same however long the drive.
    std::vector<char> block(kBlockBytes);
    for (;;) {
        const long n = log.Read(block.data(), block.size());
        if (n < 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "velko-gpsmatch: %s: read error\n", path);
            return 1;
        }
        if (n == 0) break;
        decoder.Put(std::string_view(block.data(), static_cast<std::size_t>(n)));
    }
    decoder.Finish();
    // A log without a single fix (empty, or not a receiver log at all) says so.
    if (fixes == 0) std::printf("records=0\n");
    return 0;
}
