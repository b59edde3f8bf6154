// velko-gpsmatch: decodes a receiver log as velko-gpsdecode does and puts every fix on the road
// network of a device root, printing one line per fix: the fix actually used (a dead-reckoned
// fix shows its own position) and the match result; "records=0" when the log holds no fix (exit 1: not a
// receiver log).
//
//   velko-gpsmatch --root DIR [--unit] [--no-datum-shift] [--route FILE [--guide [--wav DIR]]]
//                  [--pedestrian] LOG
//   velko-gpsmatch --root DIR --voice WAV...
//
// --route follows a saved route (the route object's stream, as route files hold it); --guide
// also runs the guidance along it and prints every prompt (--wav writes each sound's image).
// --voice names the clips of sound images (as --wav or a scripted velko run writes them) from the
// device's voice files: one line a file, "voice file=F whole=1|0 clips=... text=\"...\"" (whole=0:
// a stretch of the image is no clip of the device); a file that is no WAV image is said on standard
// error (exit 1) and the others named.
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "position/DrawnCar.h"
#include "position/MatchedPosSource.h"
#include "position/ReceiverLog.h"
#include "tools/gpsmatch/GuideRun.h"
#include "tools/gpsmatch/RouteFile.h"

#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/InputFile.h"
#include "platform/files/MapDataFolder.h"
#include "platform/sound/Sound.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"
#include "tools/common/StandardOutput.h"

#include <cstdio>
#include <filesystem>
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

// A voice prompt is some seconds of 16-bit samples: a few hundred kilobytes.
constexpr std::uint64_t kMaxSoundBytes = 16u << 20;

// --voice: the clips and words of each sound image.
int NameVoices(const std::vector<std::string>& files, bool rootGiven) {
    std::u16string folder;
    std::string error;
    if (const int code = velko::FindDeviceData("velko-gpsmatch", rootGiven, folder); code >= 0) return code;
    const std::unique_ptr<VoiceNames> names = VoiceNames::Open(folder, error);
    if (!names) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 1;
    }
    int code = 0;
    for (const std::string& file : files) {
        std::vector<std::uint8_t> image;
        if (!InputFile::ReadAll(file, kMaxSoundBytes, image, error)) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            code = 2;
            continue;
        }
        // A file that is no sound image names no clip: it is not of the kind --voice reads.
        if (WavFormat format; !ParseWav(image.data(), image.size(), &format)) {
            velko::NotOfItsKind("velko-gpsmatch", file, "sound image", "WAV file",
                                "--voice names the clips of --wav's files or a scripted run's sounds/");
            if (code == 0) code = velko::kExitFailed;
            continue;
        }
        std::string clips, text;
        const bool whole = names->Name(image, clips, text);
        std::printf("voice file=%s whole=%d clips=%s text=\"%s\"\n", file.c_str(), whole ? 1 : 0,
                    clips.c_str(), text.c_str());
    }
    return code;
}

// The fix used, the match, and the car as the program's map draws it.
void Print(const GpsPosRecord& f, const MatchResult& r, int dr, const MatchResult& drawn) {
    std::printf("time=%02u%02u%02u x=%d y=%d speed=%u course=%u status=%d map=%d link=%d dir=%d mx=%d my=%d "
                "heading=%d dr=%d cx=%d cy=%d\n",
                f.hour, f.minute, f.second, f.longitude, f.latitude, f.speed, f.course, r.status, r.mapId,
                r.linkIndex, r.reverse == 0xFF ? -1 : r.reverse, r.x, r.y, r.heading, dr, drawn.x, drawn.y);
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli("velko-gpsmatch",
                           "--root DIR [--unit] [--no-datum-shift] [--route FILE] [--guide [--wav DIR]] "
                           "[--pedestrian] LOG\n"
                           "--root DIR --voice WAV...",
                           "Puts every fix of a receiver log on the road network of a device root (network "
                           "units), guides along a route; or names the clips of sound images.");
    bool unit = false, noShift = false, pedestrian = false, guide = false, voice = false;
    std::string root, wavDir, routePath;
    std::vector<std::string> files;
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Flag("--unit", unit, "the log holds the receiver unit's frames, not NMEA text");
    cli.Flag("--no-datum-shift", noShift,
             "positions without the shift from WGS84 to the map's datum (without it: as the device's setting "
             "no_datum_shift says)");
    cli.Option("--route", routePath, velko::Text("FILE"), "follows a route saved by velko-route");
    cli.Flag("--guide", guide, "also runs the guidance along --route and prints every voice prompt");
    cli.Option("--wav", wavDir, velko::Text("DIR"),
               "writes each prompt's sound image into DIR (with --guide)");
    cli.Flag("--pedestrian", pedestrian, "the pedestrian's road locator in place of the car's map matching");
    cli.Flag("--voice", voice,
             "names the clips and text of sound images (--wav's, or a scripted run's sounds/)");
    cli.Positionals(files, velko::Text("LOG|WAV"), "the receiver log; with --voice, the sound images");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    if (voice) {
        if (files.empty() || !routePath.empty() || guide || !wavDir.empty() || unit || noShift || pedestrian)
            return cli.Refuse("--voice takes only --root DIR and the sound images WAV...");
        DeviceRoot::SetRoot(root);
        return NameVoices(files, cli.Given("--root"));
    }
    if (files.size() != 1) return cli.Refuse("give one receiver log LOG");
    if (guide && routePath.empty()) return cli.Refuse("--guide guides along --route FILE");
    if (!wavDir.empty() && !guide) return cli.Refuse("--wav DIR keeps --guide's prompts");
    if (!wavDir.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(wavDir, ec) && !std::filesystem::is_directory(wavDir, ec))
            return cli.Refuse("--wav " + wavDir + ": is there and is not a folder");
        // Made before the drive, so that a folder that cannot be made is said before any work.
        if (std::filesystem::create_directories(wavDir, ec); ec) {
            std::fprintf(stderr, "velko-gpsmatch: --wav %s: the folder cannot be made (%s)\n", wavDir.c_str(),
                         ec.message().c_str());
            return velko::kExitUsage;
        }
    }
    const std::string path = files[0];
    DeviceRoot::SetRoot(root);

    InputFile log;
    std::string error;
    if (!log.Open(path, kMaxLogBytes, error)) {
        std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<CRouteLinkQuery> route;
    if (!routePath.empty()) {
        int code = 0;
        route = LoadRouteFile(routePath, error, code);
        if (!route) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            return code;
        }
    }
    std::u16string folder;
    if (const int code = velko::FindDeviceData("velko-gpsmatch", cli.Given("--root"), folder); code >= 0)
        return code;
    // The receiver's positions are taken as the device's reader takes them: with or without the
    // datum shift, as its settings say.
    if (CNaviConfig settings; !noShift && LoadDeviceSettings(settings, error))
        noShift = settings.GetValue(SettingId::NoDatumShift) != 0;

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
        guideRun = GuideRun::Open(folder, routePath, wavDir, false, error);
        if (!guideRun) {
            std::fprintf(stderr, "velko-gpsmatch: %s\n", error.c_str());
            return 1;
        }
    }

    long fixes = 0;
    CDrawnCar drawnCar;
    std::string writeError;
    CReceiverLogDecoder decoder(unit, noShift, [&](const GpsPosRecord& fix) {
        if (!writeError.empty()) return;
        ++fixes;
        MatchResult r;
        GpsPosRecord used;
        std::uint8_t dr = 0;
        engine->Match(fix, r, &dr, &used);
        auto* matching = dynamic_cast<CMatchedPosSource*>(engine.get());
        Print(used, r, dr, matching ? drawnCar.Step(matching->Matcher(), used, r) : r);
        if (guideRun) {
            guideRun->Fix(fix, r);
            writeError = guideRun->WriteError();
        }
    });
    // The log streams through in blocks: memory stays the same however long the drive.
    std::vector<char> block(kBlockBytes);
    for (;;) {
        const long n = log.Read(block.data(), block.size());
        if (n < 0) {
            velko::FlushStandardOutput();
            std::fprintf(stderr, "velko-gpsmatch: %s: read error\n", path.c_str());
            return 1;
        }
        if (n == 0) break;
        decoder.Put(std::string_view(block.data(), static_cast<std::size_t>(n)));
        if (!writeError.empty()) break;
    }
    decoder.Finish();
    // A prompt that did not reach --wav whole ends the drive: the folder does not hold every prompt.
    if (!writeError.empty()) {
        velko::FlushStandardOutput();
        std::fprintf(stderr, "velko-gpsmatch: %s\n", writeError.c_str());
        return velko::kExitFailed;
    }
    // A file without a single fix (empty, or not a receiver log at all) is not of the kind the
    // tool reads: its result is said, and so is why it failed.
    if (fixes == 0) {
        std::printf("records=0\n");
        return velko::NotAReceiverLog("velko-gpsmatch", path, unit);
    }
    return 0;
}
