// The builder's voice stage: speaks every clip of the clip-text table with espeak-ng's Korean
// voice (22,050 Hz mono 16-bit) and writes the clip files, the beep, the start sound and the
// facility tables under the map data folder. Spoken clips are cached by text, so rebuilding a
// device only reads them back. The texts are spoken on every processor at once, each by an
// espeak-ng of its own.
#pragma once

#include "tools/mkdevice/VoiceFiles.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace mkdev {

struct DeviceLayout;

// Speaks a text (UTF-8); throws std::runtime_error when the speech program fails, its output is
// not a whole clip, or a clip cannot be kept whole in the cache. Several threads may speak
// through one speaker at once. The cache keeps each clip as a WAV image named by a hash of its
// voice, pace and text; a clip read from it passes the checks of one just spoken (its header
// matching its bytes, whole samples, some sound), else it is spoken again and replaced; what is
// there that is not a regular file is never opened or waited on (the clip is spoken, and that
// entry left as it is).
class Speaker {
public:
    explicit Speaker(std::string cacheDir);
    // wordsPerMinute 0: the normal pace. spoken, when given, is set when espeak-ng spoke the clip
    // now (it was not in the cache); badInCache when the cache held something under its name that
    // could not be used (a clip cut short, or no file).
    Samples Say(const std::string& text, int wordsPerMinute = 0, bool* spoken = nullptr,
                bool* badInCache = nullptr);
    // How many times espeak-ng has spoken.
    int Synthesised() const { return m_synthesised.load(); }

private:
    std::string m_cacheDir;
    std::atomic<int> m_synthesised{0};
};

// A text of the stage: a clip, or a message (spoken faster where it would not fit the player's
// message buffer).
struct VoiceText {
    std::string text;
    bool message = false;
};

// Told after each text of the stage, in the texts' order: how many of its texts are done, of
// how many, how many of those espeak-ng has spoken now (the others came from the cache), and how
// many of those it spoke again for what the cache held under their names could not be used.
using VoiceProgress = std::function<void(int done, int total, int spoken, int badInCache)>;

// Every text's clip, in the texts' order, spoken on as many workers as this process may use
// processors. spoken: how many of the texts espeak-ng spoke (a text counts once, however many
// paces it took); badInCache: how many of them the cache held unusable. The first failure, in the
// texts' order, is thrown once the workers have stopped.
std::vector<Samples> SpeakTexts(Speaker& speaker, const std::vector<VoiceText>& texts,
                                const VoiceProgress& progress, int& spoken, int& badInCache);

struct VoiceSummary {
    int mainClips = 0;
    int addClips = 0;
    int messages = 0;
    int texts = 0;      // every text of the stage: the clips, the named clips, the messages, the start sound
    int spoken = 0;     // of those, spoken by espeak-ng now (not found in the cache)
    int badInCache = 0; // of those, found in the cache cut short or not a file, spoken again
};

// The longest message the player takes, in sample bytes.
constexpr std::size_t kMaxMessageBytes = 102356;

VoiceSummary BuildVoiceStage(const DeviceLayout& layout, const std::string& cacheDir,
                             const VoiceProgress& progress = nullptr);

// Where spoken clips are kept between builds when no folder is given: $VELKO_VOICE_CACHE, else
// the user's cache folder ($XDG_CACHE_HOME/velko/voice, else ~/.cache/velko/voice); empty (no
// cache) when neither is known.
std::string VoiceCacheFolder();

} // namespace mkdev
