// The voice stage: where velko-mkdevice keeps its spoken clips when --voice-cache is not given (the
// folder the environment names, else the user's cache folder, never one fixed when the program was
// built); that only a whole clip from espeak-ng enters the cache, and only whole; and that the
// texts spoken on every processor at once come back in their order, told in that order, each
// counted once. A speech program of the test's own stands in for espeak-ng on the PATH.
#include "tools/mkdevice/VoiceStage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvValue() {
        if (m_was)
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

TEST(VoiceCacheFolder, TheNamedFolderElseTheUsersCacheFolder) {
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        const char* what;
        std::optional<std::string> voiceCache, xdgCache, home;
        std::string folder;
    } cases[] = {
        {"the named folder first", "/clips", "/xdg", "/home/u", "/clips"},
        {"an empty name is no name", "", "/xdg", "/home/u", "/xdg/velko/voice"},
        {"the user's cache folder", unset, "/xdg", "/home/u", "/xdg/velko/voice"},
        // A cache folder given as a relative path is not taken (it would depend on where the
        // builder is started); the home folder's is.
        {"a relative cache folder", unset, "cache", "/home/u", "/home/u/.cache/velko/voice"},
        {"no cache folder named", unset, unset, "/home/u", "/home/u/.cache/velko/voice"},
        {"nothing known: no cache", unset, unset, unset, ""},
        {"a relative home: no cache", unset, "", "home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvValue voiceCache("VELKO_VOICE_CACHE", c.voiceCache);
        const EnvValue xdgCache("XDG_CACHE_HOME", c.xdgCache);
        const EnvValue home("HOME", c.home);
        EXPECT_EQ(mkdev::VoiceCacheFolder(), c.folder);
    }
}

TEST(VoiceCacheFolder, ACacheThatCannotBeMadeOnlyCostsTime) {
    // A file stands where the cache folder would be made: the speaker still starts.
    EXPECT_NO_THROW(mkdev::Speaker("/dev/null/velko/voice"));
}

namespace fs = std::filesystem;

// A folder of the test's own, removed at the end.
class TempFolder {
public:
    TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velko-voice-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = pattern;
        EXPECT_FALSE(m_path.empty());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& bytes, bool program = false) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (program) ::chmod(path.c_str(), 0755);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().string());
    return names;
}

std::string U32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A 22,050 Hz mono 16-bit WAV image with the sizes its header says, whatever data follows.
std::string Wav(std::uint32_t riffSize, std::uint32_t dataSize, const std::string& data) {
    std::string image("RIFF");
    image += U32(riffSize);
    image += "WAVEfmt ";
    image += U32(16);
    image += std::string("\x01\x00\x01\x00", 4); // PCM, one channel
    image += U32(22050);
    image += U32(44100);
    image += std::string("\x02\x00\x10\x00", 4); // two bytes a sample, 16 bits
    image += "data";
    image += U32(dataSize);
    image += data;
    return image;
}

// Six loud samples (1000, -1000, 2000, -2000, 1500, -1500): nothing of them is trimmed as silence.
const std::string kLoud("\xe8\x03\x18\xfc\xd0\x07\x30\xf8\xdc\x05\x24\xfa", 12);
const mkdev::Samples kLoudSamples = {1000, -1000, 2000, -2000, 1500, -1500};

// A speech program in place of espeak-ng (first on the PATH while the object lives) that writes
// the image given to its standard output (or, asked with -w FILE, to FILE) and ends as told: an
// exit code, or "kill" (killed by a signal).
class FakeSpeech {
public:
    FakeSpeech() : m_path("PATH", m_folder.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
        WriteFile(m_folder.Path() + "/espeak-ng",
                  "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "out=\n"
                  "while [ $# -gt 1 ]; do [ \"$1\" = -w ] && out=$2; shift; done\n"
                  "if [ -n \"$out\" ]; then cat \"$here/image\" > \"$out\"; else cat \"$here/image\"; fi\n"
                  "end=$(cat \"$here/end\")\n"
                  "[ \"$end\" = kill ] && kill -9 $$\n"
                  "exit \"$end\"\n",
                  true);
    }
    void Speaks(const std::string& image, const std::string& end = "0") const {
        WriteFile(m_folder.Path() + "/image", image);
        WriteFile(m_folder.Path() + "/end", end);
    }

private:
    TempFolder m_folder;
    EnvValue m_path;
};

TEST(Speaker, OnlyAWholeClipFromEspeakNgEntersTheCache) {
    const std::string cut = kLoud.substr(0, 8); // four samples of the six
    struct Case {
        const char* what;
        std::string image;
        std::string end;
        bool whole;
    } cases[] = {
        {"its sizes filled in", Wav(36 + 12, 12, kLoud), "0", true},
        // Written to a stream, espeak-ng cannot go back to fill in its sizes.
        {"streamed", Wav(0x7ffff024, 0x7ffff000, kLoud), "0", true},
        {"cut short after its sizes were filled in", Wav(36 + 12, 12, cut), "0", false},
        {"its length said right, its data cut", Wav(36 + 8, 12, cut), "0", false},
        {"streamed, cut in half a sample", Wav(0x7ffff024, 0x7ffff000, kLoud.substr(0, 11)), "0", false},
        {"no sound", Wav(36, 0, ""), "0", false},
        {"no WAV", "espeak-ng: no voice", "0", false},
        {"espeak-ng failed", Wav(36 + 12, 12, kLoud), "1", false},
        {"espeak-ng killed", Wav(36 + 12, 12, kLoud), "kill", false},
    };
    const FakeSpeech speech;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speech.Speaks(c.image, c.end);
        TempFolder cache;
        mkdev::Speaker speaker(cache.Path());
        if (c.whole) {
            bool spoken = false;
            EXPECT_EQ(speaker.Say("말", 0, &spoken), kLoudSamples);
            EXPECT_TRUE(spoken);
            const std::vector<std::string> files = FilesIn(cache.Path());
            ASSERT_EQ(files.size(), 1u);
            // Kept with a header of its sizes: 36 bytes of header and format, 12 of samples.
            EXPECT_EQ(ReadFile(files[0]), Wav(36 + 12, 12, kLoud));
            // Read back from the cache, not spoken again.
            speech.Speaks("", "1");
            EXPECT_EQ(speaker.Say("말", 0, &spoken), kLoudSamples);
            EXPECT_FALSE(spoken);
        } else {
            EXPECT_THROW(speaker.Say("말"), std::runtime_error);
            EXPECT_TRUE(FilesIn(cache.Path()).empty());
        }
    }
}

// A clip that cannot be written whole into the cache (the disk full, here a file size limit that
// stops the write half way) fails the build, naming where and why; no part of it is kept.
TEST(Speaker, AClipTheCacheCannotHoldWholeFailsNamingTheDisk) {
    const FakeSpeech speech;
    speech.Speaks(Wav(36 + 12, 12, kLoud));
    TempFolder cache;
    mkdev::Speaker speaker(cache.Path());
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    small.rlim_cur = 4; // bytes: a third of the clip
    void (*const signal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        speaker.Say("말");
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, signal);
    EXPECT_NE(error.find(cache.Path() + "/"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_TRUE(FilesIn(cache.Path()).empty());
}

// The name a clip is cached under: a 64-bit FNV-1a hash of "ko|PACE|TEXT" (from the offset
// 1469598103934665603, which the caches already filled were named with), in hex, then ".wav";
// earlier builders kept the bare samples under ".pcm".
std::string CacheName(const std::string& text, const char* suffix = ".wav") {
    std::uint64_t h = 1469598103934665603ull;
    const std::string key = std::string("ko|160|") + text;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(h), suffix);
    return name;
}

// What the cache holds under a clip's name is used only when it passes the checks of a clip just
// spoken; anything else is spoken again and replaced, and said. What is not a file there is never
// opened (a pipe would hold the build up for ever) and is left as it is.
TEST(Speaker, WhatTheCacheCannotVouchForIsSpokenAgain) {
    const mkdev::Samples kept = {700, -700, 700}; // what a whole clip in the cache holds
    const std::string keptBytes("\xbc\x02\x44\xfd\xbc\x02", 6);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> place; // at the clip's name in the cache
        bool used;                                     // the cached clip is taken
        bool replaced;                                 // the spoken clip takes its place
    } cases[] = {
        {"a whole clip", [&](const std::string& p) { WriteFile(p, Wav(36 + 6, 6, keptBytes)); }, true, false},
        {"cut to two bytes",
         [&](const std::string& p) { WriteFile(p, Wav(36 + 6, 6, keptBytes).substr(0, 2)); }, false, true},
        {"its samples cut",
         [&](const std::string& p) { WriteFile(p, Wav(36 + 6, 6, keptBytes.substr(0, 4))); }, false, true},
        {"ending in half a sample",
         [&](const std::string& p) { WriteFile(p, Wav(36 + 5, 5, keptBytes.substr(0, 5))); }, false, true},
        {"silence", [&](const std::string& p) { WriteFile(p, Wav(36 + 4, 4, std::string(4, '\0'))); }, false,
         true},
        {"no samples", [&](const std::string& p) { WriteFile(p, Wav(36, 0, "")); }, false, true},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false, false},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, false, false},
        {"a link to a whole clip",
         [&](const std::string& p) {
             WriteFile(p + ".elsewhere", Wav(36 + 6, 6, keptBytes));
             fs::create_symlink(p + ".elsewhere", p);
         },
         false, true},
    };
    const FakeSpeech speech;
    speech.Speaks(Wav(36 + 12, 12, kLoud));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder cache;
        const std::string name = cache.Path() + "/" + CacheName("말");
        c.place(name);
        mkdev::Speaker speaker(cache.Path());
        bool spoken = false, bad = false;
        EXPECT_EQ(speaker.Say("말", 0, &spoken, &bad), c.used ? kept : kLoudSamples);
        EXPECT_EQ(spoken, !c.used);
        EXPECT_EQ(bad, !c.used);
        if (c.replaced) {
            EXPECT_EQ(ReadFile(name), Wav(36 + 12, 12, kLoud));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        }
    }
    // A clip an earlier builder kept bare (no header to check it by) is not taken; the clip
    // spoken in its place is kept checked, and the bare one goes.
    TempFolder cache;
    WriteFile(cache.Path() + "/" + CacheName("말", ".pcm"), keptBytes);
    mkdev::Speaker speaker(cache.Path());
    EXPECT_EQ(speaker.Say("말"), kLoudSamples);
    EXPECT_EQ(FilesIn(cache.Path()), std::vector<std::string>{cache.Path() + "/" + CacheName("말")});
}

// A speech program in a folder of its own that takes a little while, longer for some texts than
// for others, and speaks 1000 loud samples (1000 each) for every byte of its text at the normal
// pace (160 words a minute), fewer when faster, as a streamed WAV image; it fails for the text
// "fails".
class PacedSpeech {
public:
    PacedSpeech() : m_path("PATH", m_folder.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
        WriteFile(m_folder.Path() + "/espeak-ng",
                  "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "speed=160\n"
                  "while [ $# -gt 1 ]; do [ \"$1\" = -s ] && speed=$2; shift; done\n"
                  "[ \"$1\" = fails ] && exit 1\n"
                  "sleep 0.0$(($$ % 10))\n"
                  "cat \"$here/header\"\n"
                  "head -c $(($(printf %s \"$1\" | wc -c) * 1000 * 160 / speed * 2)) \"$here/loud\"\n",
                  true);
        WriteFile(m_folder.Path() + "/header", Wav(0x7ffff024, 0x7ffff000, ""));
        std::string loud;
        for (int i = 0; i < 100000; ++i) loud += std::string("\xe8\x03", 2);
        WriteFile(m_folder.Path() + "/loud", loud);
    }

private:
    TempFolder m_folder;
    EnvValue m_path;
};

TEST(SpeakTexts, EveryClipInItsPlaceToldInOrderEachTextCountedOnce) {
    const PacedSpeech speech;
    TempFolder cache;
    std::vector<mkdev::VoiceText> texts;
    for (int i = 0; i < 40; ++i) texts.push_back({std::string(1 + i % 7, 'a') + std::to_string(i), false});
    // 20 syllables of three bytes: 60,000 samples at the normal pace, more than a message may
    // hold (51,178); at 200 words a minute 48,000.
    std::string syllables;
    for (int i = 0; i < 20; ++i) syllables += "말";
    texts[13] = {syllables, true};
    // One clip is in the cache already: two samples of 700.
    WriteFile(cache.Path() + "/" + CacheName(texts[29].text),
              Wav(36 + 4, 4, std::string("\xbc\x02\xbc\x02", 4)));
    // Another is there cut short: spoken again, and told so.
    WriteFile(cache.Path() + "/" + CacheName(texts[31].text), Wav(36 + 4, 4, std::string("\xbc\x02", 2)));
    mkdev::Speaker speaker(cache.Path());
    std::vector<std::tuple<int, int, int, int>> told;
    int spoken = -1, bad = -1;
    const std::vector<mkdev::Samples> clips = mkdev::SpeakTexts(
        speaker, texts,
        [&](int done, int total, int now, int again) { told.emplace_back(done, total, now, again); }, spoken,
        bad);
    ASSERT_EQ(clips.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].text);
        const std::size_t samples = i == 13 ? 48000 : i == 29 ? 2 : texts[i].text.size() * 1000;
        EXPECT_EQ(clips[i], mkdev::Samples(samples, i == 29 ? 700 : 1000));
    }
    // The message spoken twice (two paces) is one text; the cached one none.
    EXPECT_EQ(spoken, 39);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(speaker.Synthesised(), 40);
    ASSERT_EQ(told.size(), texts.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        const int before = i == 0 ? 0 : std::get<2>(told[i - 1]);
        EXPECT_EQ(told[i],
                  std::make_tuple(static_cast<int>(i + 1), 40, before + (i == 29 ? 0 : 1), i >= 31 ? 1 : 0))
            << i;
    }
}

// A text that fails fails the stage; what was told before it was in order, nothing after it.
TEST(SpeakTexts, TheFirstFailureInTheTextsOrderIsThrown) {
    const PacedSpeech speech;
    std::vector<mkdev::VoiceText> texts;
    for (int i = 0; i < 30; ++i) texts.push_back({i == 11 || i == 20 ? "fails" : std::to_string(i), false});
    mkdev::Speaker speaker("");
    std::vector<int> told;
    int spoken = 0, bad = 0;
    EXPECT_THROW(mkdev::SpeakTexts(
                     speaker, texts, [&](int done, int, int, int) { told.push_back(done); }, spoken, bad),
                 std::runtime_error);
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

} // namespace
