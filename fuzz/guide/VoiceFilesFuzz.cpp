// Arbitrary bytes as one of the six clip files (the first input byte chooses which); the player
// must load or refuse it and then play every prompt kind without reading outside what it loaded.
// The clip files are memory files: the input replaces one of them for the run and the good file
// is put back after it. The names of the additional clips are read once per process, as the
// program reads them; an input that replaces their file has them read again from it, and the
// next input from the good file.
#include "fuzz/guide/FuzzRoot.h"
#include "platform/sound/Sound.h"
#include "position/SoundIndex.h"
#include "position/VoicePlayer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& files = VoiceFiles(GuideFuzzRoot("velko_voice_fuzz"));
    const int k = data[0] % 6;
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
            for (int code = 1; code <= 68; ++code) player.PlayRequest({23, code, 38, 17, 12}, names);
            for (int id = 1; id <= 24; ++id) player.PlayMessage(id);
            for (int id = 168; id <= 179; ++id) player.PlayAddWav(id);
            for (int code = 59; code <= 62; ++code) player.PlayFixed(code);
            player.PlayUserPoint(3);
            player.PlayPrompt(18, 41, 1, 1, 80);
        }
    }
    if (k == kNames) CSoundIndex::Destroy();
    PutInput(kVoiceFiles[k], files[k].data(), files[k].size());
    return 0;
}
