// velko-mkdevice --out DIR [--network sample|fixture:NAME|national] [--seed N] [--voice-cache DIR]
// velko-mkdevice --skin-captions FILE: where the skin's images carry their captions (for velko-drawcheck)
#include "platform/files/OutputFile.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/Networks.h"
#include "tools/mkdevice/SkinStage.h"
#include "tools/mkdevice/UserFiles.h"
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

} // namespace

int main(int argc, char** argv) {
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
    return mkdev::BuildKeepingUserFiles(options.outDir, [&] { mkdev::BuildDevice(options); });
}
