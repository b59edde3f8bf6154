#include "tools/mkdevice/VoiceStage.h"

#include "platform/base/Text.h"
#include "platform/files/WholeFile.h"
#include "tools/mkdevice/DeviceBuilder.h"
#include "tools/mkdevice/VoiceTexts.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace mkdev {

namespace {

constexpr const char* kVoice = "ko";
constexpr int kNormalSpeed = 160;
// The sizes a WAV header holds when it is written to a stream, which cannot go back to fill them
// in (espeak-ng's --stdout writes 0x7ffff024 and 0x7ffff000): the data runs to the stream's end.
constexpr std::uint32_t kStreamedSize = 0x7ffff000;

std::uint64_t Fnv(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A clip in the cache is a few hundred kilobytes at most; anything far larger is no clip.
constexpr std::size_t kMaxCachedBytes = 16u << 20;
// Below this a sample is silence (espeak-ng's pauses; the trimming of a clip's ends).
constexpr int kQuiet = 200;

// What a cache holds under a clip's name.
enum class Cached {
    kNone,     // nothing
    kRead,     // a regular file, read
    kLink,     // a link: never followed; the writer puts a file in its place
    kNotAFile, // anything else (a pipe, a device, a folder): never opened or waited on, left there
};

// The bytes of the regular file at path (bytes), read without waiting on anything else there.
Cached ReadCached(const std::string& path, std::vector<std::uint8_t>& bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Cached::kNone : Cached::kNotAFile;
    if (S_ISLNK(st.st_mode)) return Cached::kLink;
    if (!S_ISREG(st.st_mode)) return Cached::kNotAFile;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Cached::kNone : Cached::kNotAFile;
    // Swapped for something else between the look and the open: refused as well.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Cached::kNotAFile;
    }
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.size() > kMaxCachedBytes) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return Cached::kRead;
}

// The samples of a 22,050 Hz mono 16-bit PCM WAV image; throws when it is anything else or not
// whole: sizes in its header that say more than is there, half a sample at its end, no sound.
Samples WavSamples(const std::vector<std::uint8_t>& b) {
    auto u16 = [&b](std::size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("speech output is not a WAV file");
    const auto cut = [&b](std::size_t said) {
        return std::runtime_error("speech output is cut short: its header says " + std::to_string(said) +
                                  " bytes, " + std::to_string(b.size()) + " came");
    };
    const std::uint32_t riff = u32(4);
    const bool streamed = riff >= kStreamedSize;
    if (!streamed && riff != b.size() - 8) throw cut(std::size_t{riff} + 8);
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        const bool data = std::memcmp(b.data() + at, "data", 4) == 0;
        // Only a streamed image's data may say more than there is: it runs to the end.
        if (size > b.size() - body && !(streamed && data && size >= kStreamedSize)) throw cut(body + size);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (u16(body) != 1 || u16(body + 2) != 1 || u32(body + 4) != 22050 || u16(body + 14) != 16)
                throw std::runtime_error("speech output is not 22,050 Hz mono 16-bit PCM");
            format = true;
        } else if (data) {
            if (!format) break;
            const std::size_t bytes = std::min<std::size_t>(size, b.size() - body);
            if (bytes % 2 != 0)
                throw std::runtime_error("speech output is cut short: it ends in half a sample");
            if (bytes == 0) throw std::runtime_error("speech output holds no sound");
            Samples s(bytes / 2);
            for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(u16(body + 2 * i));
            return s;
        }
        at = body + size + (size & 1);
    }
    throw std::runtime_error("speech output has no PCM data");
}

// A clip to keep: throws when it holds no sound (every sample silence).
Samples Audible(Samples s) {
    if (std::none_of(s.begin(), s.end(), [](std::int16_t v) { return std::abs(v) >= kQuiet; }))
        throw std::runtime_error("speech output holds no sound");
    return s;
}

// The WAV image a clip is kept in, in the cache: its header tells a clip cut short from a whole one.
std::string CacheImage(const Samples& s) {
    const std::vector<std::uint8_t> image = WavImage(s);
    return std::string(image.begin(), image.end());
}

// Drops the leading and trailing silence espeak-ng adds, keeping 20 ms on each side.
Samples Trim(Samples s) {
    std::size_t first = 0, last = s.size();
    while (first < s.size() && std::abs(s[first]) < kQuiet) ++first;
    while (last > first && std::abs(s[last - 1]) < kQuiet) --last;
    const std::size_t pad = 441;
    first = first > pad ? first - pad : 0;
    last = std::min(s.size(), last + pad);
    return Samples(s.begin() + static_cast<long>(first), s.begin() + static_cast<long>(last));
}

// espeak-ng's WAV image of text at wpm words a minute, read from its standard output through a
// pipe: nothing goes through a disk on the way. Throws when espeak-ng cannot be started, fails or
// is ended by a signal: what it wrote is then no whole clip.
std::vector<std::uint8_t> SpeechImage(const std::string& text, int wpm) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot start espeak-ng (") + std::strerror(errno) + ")");
    std::vector<std::string> args = {"espeak-ng", "-v", kVoice, "-s", std::to_string(wpm), "--stdout", text};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (started != 0) {
        ::close(pipe[0]);
        throw std::runtime_error(std::string("espeak-ng cannot be started (") + std::strerror(started) +
                                 "): is it installed?");
    }
    std::vector<std::uint8_t> bytes;
    int readError = 0;
    for (;;) {
        std::uint8_t chunk[65536];
        const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("espeak-ng was lost for: " + text);
    }
    if (readError)
        throw std::runtime_error(std::string("espeak-ng's speech cannot be read (") +
                                 std::strerror(readError) + ") for: " + text);
    if (WIFSIGNALED(status))
        throw std::runtime_error("espeak-ng was ended by signal " + std::to_string(WTERMSIG(status)) +
                                 " for: " + text);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed (exit " + std::to_string(WEXITSTATUS(status)) +
                                 ") for: " + text);
    return bytes;
}

// A text's clip: a message that would not fit the player's message buffer is spoken faster.
Samples SpeakText(Speaker& speaker, const VoiceText& t, bool& spoken, bool& bad) {
    Samples s = speaker.Say(t.text, 0, &spoken, &bad);
    if (!t.message) return s;
    for (int wpm = 200; s.size() * 2 > kMaxMessageBytes && wpm <= 320; wpm += 40) {
        bool now = false, badNow = false;
        s = speaker.Say(t.text, wpm, &now, &badNow);
        spoken = spoken || now;
        bad = bad || badNow;
    }
    if (s.size() * 2 > kMaxMessageBytes) throw std::runtime_error("message too long: " + t.text);
    return s;
}

// The processors this process may run on.
int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

Speaker::Speaker(std::string cacheDir) : m_cacheDir(std::move(cacheDir)) {
    // A cache that cannot be made only costs time: every clip is spoken anew, and that is said.
    std::error_code ec;
    if (!m_cacheDir.empty() && !std::filesystem::create_directories(m_cacheDir, ec) && ec) {
        std::fprintf(stderr,
                     "velko-mkdevice: the voice cache %s cannot be made (%s): every clip is spoken anew\n",
                     m_cacheDir.c_str(), ec.message().c_str());
        m_cacheDir.clear();
    }
}

std::string VoiceCacheFolder() {
    if (const char* given = std::getenv("VELKO_VOICE_CACHE"); given && *given) return given;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/velko/voice";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.cache/velko/voice";
    return std::string();
}

Samples Speaker::Say(const std::string& text, int wpm, bool* spoken, bool* badInCache) {
    if (spoken) *spoken = false;
    if (badInCache) *badInCache = false;
    if (wpm <= 0) wpm = kNormalSpeed;
    const std::string key = std::string(kVoice) + "|" + std::to_string(wpm) + "|" + text;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(Fnv(key)));
    const std::string cached = m_cacheDir.empty() ? std::string() : m_cacheDir + "/" + name + ".wav";
    Cached held = Cached::kNone;
    if (!cached.empty()) {
        std::vector<std::uint8_t> b;
        held = ReadCached(cached, b);
        // A clip from the cache passes the checks of one just spoken: its header matches its
        // bytes, whole samples, some sound. One that does not is spoken again and replaced.
        if (held == Cached::kRead) {
            try {
                return Audible(WavSamples(b));
            } catch (const std::runtime_error&) {
            }
        }
        if (held != Cached::kNone && badInCache) *badInCache = true;
    }
    Samples s = Audible(Trim(WavSamples(SpeechImage(text, wpm))));
    ++m_synthesised;
    if (spoken) *spoken = true;
    // What is not a file is left as it is (the writer replaces no pipe or device): the clip is
    // spoken again at every build until it is removed.
    if (!cached.empty() && held != Cached::kNotAFile) {
        // Whole or not at all (several builders may fill the cache at once): a clip cut short by
        // a full disk would be read back by every later build.
        const std::string image = CacheImage(s);
        std::string error;
        if (!WriteWholeFile(cached, image.data(), image.size(), error))
            throw std::runtime_error("the voice cache cannot keep a clip: " + error);
        // The headerless clip an earlier builder kept under the text's name, unchecked, goes.
        const std::string old = m_cacheDir + "/" + name + ".pcm";
        struct stat st {};
        if (::lstat(old.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(old.c_str());
    }
    return s;
}

std::vector<Samples> SpeakTexts(Speaker& speaker, const std::vector<VoiceText>& texts,
                                const VoiceProgress& progress, int& spoken, int& badInCache) {
    const std::size_t total = texts.size();
    struct Result {
        Samples clip;
        bool spoken = false;
        bool bad = false;
        bool done = false;
        std::exception_ptr failure;
    };
    std::vector<Result> results(total);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    bool stop = false;
    auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::lock_guard lock(mutex);
                if (stop || next == total) return;
                i = next++;
            }
            Result r;
            try {
                r.clip = SpeakText(speaker, texts[i], r.spoken, r.bad);
            } catch (...) {
                r.failure = std::current_exception();
            }
            r.done = true;
            {
                std::lock_guard lock(mutex);
                // The texts after a failed one are not needed: the stage fails with it.
                if (r.failure) stop = true;
                results[i] = std::move(r);
            }
            changed.notify_all();
        }
    };
    // However this ends, the workers take no new text (stopFirst goes first), then are joined.
    std::vector<std::jthread> workers;
    struct StopFirst {
        std::mutex& mutex;
        bool& stop;
        ~StopFirst() {
            std::lock_guard lock(mutex);
            stop = true;
        }
    };
    const StopFirst stopFirst{mutex, stop};
    const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(Processors()), total));
    for (int w = 0; w < count; ++w) workers.emplace_back(work);
    std::vector<Samples> clips;
    clips.reserve(total);
    spoken = 0;
    badInCache = 0;
    for (std::size_t i = 0; i < total; ++i) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return results[i].done; });
        if (results[i].failure) std::rethrow_exception(results[i].failure);
        spoken += results[i].spoken ? 1 : 0;
        badInCache += results[i].bad ? 1 : 0;
        clips.push_back(std::move(results[i].clip));
        lock.unlock();
        if (progress) progress(static_cast<int>(i + 1), static_cast<int>(total), spoken, badInCache);
    }
    return clips;
}

VoiceSummary BuildVoiceStage(const DeviceLayout& layout, const std::string& cacheDir,
                             const VoiceProgress& progress) {
    Speaker speaker(cacheDir);
    // The clips, the named clips, the messages and the start sound, in that order.
    std::vector<VoiceText> texts;
    for (int id = 1; id <= kMainClipCount; ++id) texts.push_back({MainClipText(id), false});
    for (const AddClipText& a : AddClipTexts()) texts.push_back({a.text, false});
    for (int id = 1; id <= kMessageCount; ++id) texts.push_back({MessageText(id), true});
    texts.push_back({"벨코 길 안내를 시작합니다", false});
    VoiceSummary summary;
    std::vector<Samples> clips = SpeakTexts(speaker, texts, progress, summary.spoken, summary.badInCache);
    auto clip = clips.begin();
    const std::vector<Samples> main(std::make_move_iterator(clip),
                                    std::make_move_iterator(clip + kMainClipCount));
    clip += kMainClipCount;
    std::vector<NamedClip> add;
    for (const AddClipText& a : AddClipTexts()) add.push_back({Utf16ToCp949(a.name), std::move(*clip++)});
    const std::vector<Samples> messages(std::make_move_iterator(clip),
                                        std::make_move_iterator(clip + kMessageCount));
    clip += kMessageCount;
    const Samples start = std::move(*clip);
    // The message file starts with a WAV header; the other two are raw samples.
    WriteMainClips(layout.mapData, main, false);
    WriteAddClips(layout.mapData, add, false);
    WriteMessageClips(layout.mapData, messages, true);
    WriteMapFile(layout.mapData, "Wave/dd_beep.wav", WavImage(Tone(1200.0, 0.2)));
    WriteMapFile(layout.mapData, "Wave/VelkoStart.wav", WavImage(start));
    WriteMapFile(layout.mapData, "Wave/RestareaDB.db", RestAreaTable(SampleRestAreas()));
    WriteMapFile(layout.mapData, "Wave/HighwayDB.db", HighwayTable(SampleDirections()));
    summary.mainClips = static_cast<int>(main.size());
    summary.addClips = static_cast<int>(add.size());
    summary.messages = static_cast<int>(messages.size());
    summary.texts = static_cast<int>(texts.size());
    return summary;
}

} // namespace mkdev
