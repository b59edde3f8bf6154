// Arbitrary bytes as one of the six clip files (the first input byte chooses which); the player
// must load or refuse it and then play the prompts that read that file without reading outside
// what it loaded. The clip files are memory files: the input replaces one of them for the run
// and the good file is put back after it. The names of the additional clips are read once per
// process, as the program reads them; an input that replaces their file has them read again
// from it, and the next input from the good file.
//
// Each prompt costs a few microseconds, so an input plays only what can reach the file it
// replaced, and of the numbered prompts (request codes, additional prompts, messages) one share
// in eight, chosen by the rest of the first byte: every code and id is played by some value of
// that byte, and every prompt kind by every input of a file it reads.
#include "fuzz/guide/FuzzRoot.h"
#include "platform/sound/Sound.h"
#include "position/SoundIndex.h"
#include "position/VoicePlayer.h"

#include <cstdlib>

namespace {

constexpr int kShares = 8;

void PlayMain(CVoicePlayer& player, int share, const std::int32_t* names) {
    for (int code = 1; code <= 68; ++code)
        if (code % kShares == share) player.PlayRequest({23, code, 38, 17, 12}, names);
    for (int id = 168; id <= 179; ++id)
        if (id % kShares == share) player.PlayAddWav(id);
    for (int code = 59; code <= 62; ++code) player.PlayFixed(code);
    player.PlayUserPoint(3);
    player.PlayPrompt(18, 41, 1, 1, 80);
}

// The additional clips are read by the names of a request: a manoeuvre lists them all, a
// facility request (codes 66 to 68) the first.
void PlayNames(CVoicePlayer& player, int share, const std::int32_t* names) {
    player.PlayRequest({23, 1 + share, 38, 17, 12}, names);
    player.PlayRequest({23, 66 + share % 3, 0, 0, 0}, names);
}

void PlayMessages(CVoicePlayer& player, int share) {
    for (int id = 1; id <= CVoicePlayer::kMessages; ++id)
        if (id % kShares == share) player.PlayMessage(id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& files = VoiceFiles(GuideFuzzRoot("velko_voice_fuzz"));
    const int k = data[0] % 6;
    const int share = data[0] / 6 % kShares;
    constexpr int kNames = 2; // AddWav.idx
    PutInput(kVoiceFiles[k], data + 1, size - 1);
    SoundSetOutput(nullptr);
    if (k == kNames) CSoundIndex::Destroy();
    {
        CVoicePlayer player;
        player.SetDataFolder(u"\\MapData");
        player.SetPlaySound(false);
        if (!player.Load(true)) {
            if (player.PlayRequest({23, 12, 0, 0, 0}) || player.PlayMessage(1)) std::abort();
        } else {
            const std::int32_t names[6] = {1, 2, 3, 0, 0, 0};
            if (k < 2)
                PlayMain(player, share, names);
            else if (k < 4)
                PlayNames(player, share, names);
            else
                PlayMessages(player, share);
        }
    }
    if (k == kNames) CSoundIndex::Destroy();
    PutInput(kVoiceFiles[k], files[k].data(), files[k].size());
    return 0;
}
