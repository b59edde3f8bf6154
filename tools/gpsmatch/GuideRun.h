// Guidance along a saved route after each matched fix, into a recording sound output; prints the
// guidance state per fix and every sound played with the clips recovered from its image.
// velko-gpsmatch --guide runs it in simulated time, one fix a second, with the voice pass after
// each step; velko-gpsreader --route runs it on the reader thread in real time while the voice
// loop calls ProcessVoice.
#pragma once

#include "platform/base/WinTypes.h"
#include "position/MatchResult.h"

#include <memory>
#include <string>
#include <vector>

class GuideRun {
public:
    // dataFolder: the map data folder (a device path); routePath: the saved route file (host
    // path); wavDir: where each sound's image is written (empty: nowhere). Opens the voice files
    // and facility tables of the map data.
    // realTime: the system clock runs and the voice pass is left to ProcessVoice.
    static std::unique_ptr<GuideRun> Open(const std::u16string& dataFolder, const std::string& routePath,
                                          const std::string& wavDir, bool realTime, std::string& error);
    virtual ~GuideRun() = default;
    // One fix (the receiver's, and the matched position): guidance, the display records (and in
    // simulated time the voice pass); prints what happened and the sounds played since the last fix.
    virtual void Fix(const GpsPosRecord& fix, const MatchResult& match) = 0;
    // The voice loop's pass (real time); nothing once the goal was reached.
    virtual void ProcessVoice() = 0;
    // Prints the sounds played and not yet printed.
    virtual void PrintSounds() = 0;
    // The first sound image that could not be written to the wav folder, with the reason ("PATH:
    // cannot be written (No space left on device)"); empty when none. No image is written after it.
    virtual std::string WriteError() const = 0;
};

// The clips of a map data's voice files (main, additional and message clips), to tell which clips
// a played sound image is made of and so what it says.
class VoiceNames {
public:
    // Reads the three clip files of the map data folder (a device path); null when one is missing.
    static std::unique_ptr<VoiceNames> Open(const std::u16string& dataFolder, std::string& error);
    virtual ~VoiceNames() = default;
    // The clip ids of a sound image as velko-gpsmatch prints them ("84,87,86": main clips by number,
    // additional ones as aN, messages as mN) and the words they say, joined by spaces. False when
    // the image is not a WAV image or a stretch of it is no clip (what came before it is kept).
    virtual bool Name(const std::vector<BYTE>& image, std::string& clips, std::string& text) const = 0;
};
