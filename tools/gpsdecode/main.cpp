// velko-gpsdecode: decodes a receiver log through the program's own decoders and prints one line
// per position record.
//
//   velko-gpsdecode [--unit] [--no-datum-shift] LOG
//
// LOG holds NMEA text, or the receiver unit's frames with --unit; the program's raw log is
// recognised by its "Start_Log" header, which is skipped. A log that holds no position record
// prints "records=0" and, as a file not of its kind, exits 1 saying so.
#include "platform/files/InputFile.h"
#include "tools/gpsdecode/LogDecoder.h"
#include "tools/common/CommandLine.h"
#include "tools/common/StandardOutput.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Receiver logs of a long drive are some hundreds of megabytes at most (the log is read in
// blocks, so the limit is not one of memory).
constexpr std::uint64_t kMaxLogBytes = 1ull << 30;

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli("velko-gpsdecode", "[--unit] [--no-datum-shift] LOG",
                           "Decodes a receiver log through the program's own decoders: one line per position "
                           "record, in degrees.");
    bool unit = false;
    bool noShift = false;
    std::string path;
    cli.Flag("--unit", unit, "the log holds the receiver unit's frames, not NMEA text");
    cli.Flag("--no-datum-shift", noShift, "positions without the shift from WGS84 to the map's datum");
    cli.Positional(path, velko::Text("LOG"), "the receiver log").Required();
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    InputFile log;
    std::string error;
    if (!log.Open(path, kMaxLogBytes, error)) {
        std::fprintf(stderr, "velko-gpsdecode: %s\n", error.c_str());
        return 2;
    }
    CLogDecoder decoder(unit, noShift);
    if (!decoder.Run(log, stdout, error)) {
        // Standard output that failed is said, with its reason, as the program ends.
        if (decoder.WriteError() != 0) {
            velko::NoteStandardOutputError(decoder.WriteError());
            return velko::kExitFailed;
        }
        std::fprintf(stderr, "velko-gpsdecode: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // A file without a single position record (empty, or not a receiver log at all) is not of the
    // kind the tool reads: its result is said, and so is why it failed.
    if (decoder.Records() == 0) {
        std::printf("records=0\n");
        return velko::NotAReceiverLog("velko-gpsdecode", path, unit);
    }
    return 0;
}
