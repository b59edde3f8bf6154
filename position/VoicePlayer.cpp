/*
 * Builds spoken prompts by joining clips from three clip files (main, additional, messages) into
 * one in-memory WAV image, which PlaySoundW then plays. Load fills each file's table of offset and
 * size, opens its data file, and checks every entry against that file; nothing plays unless all
 * three files pass. The prompt builders turn codes into clip lists through kRows, and Assemble
 * sizes the image and then reads the clips. State kept under m_lock records the last request,
 * guide index, guide point and facility that were said, so repeats are skipped. m_readLock guards
 * the open data files.
 */
#include "position/VoicePlayer.h"

#include "base/BinFile.h"
#include "platform/sound/Sound.h"
#include "position/SoundIndex.h"
#include "route/MRFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// The sequence table: per prompt code, the count and the main clips that say it.
struct Row {
    int count;
    // Only the first count clips of a row are used; the rest stay zero.
    int clips[5];
};
// Indexed by prompt code; codes 0 and 1 are empty rows. Clip ids are 1-based places in the main
// table.
constexpr Row kRows[CVoicePlayer::kCodes] = {
    {0, {}},
    {0, {}},
    {1, {146}}, // 0-2
    {3, {36, 68, 70}},
    {4, {35, 59, 68, 70}},
    {4, {35, 60, 68, 70}}, // 3-5
    {2, {36, 71}},
    {3, {37, 57, 67}},
    {3, {37, 58, 67}}, // 6-8
    {3, {36, 68, 69}},
    {4, {35, 59, 68, 69}},
    {4, {35, 60, 68, 69}}, // 9-11
    {2, {37, 74}},
    {2, {37, 75}},
    {2, {37, 76}}, // 12-14
    {2, {37, 55}},
    {3, {37, 53, 67}},
    {3, {37, 42, 67}}, // 15-17
    {3, {37, 43, 67}},
    {3, {37, 44, 67}},
    {3, {37, 45, 67}}, // 18-20
    {3, {37, 46, 67}},
    {3, {37, 47, 67}},
    {3, {37, 48, 67}}, // 21-23
    {3, {37, 49, 67}},
    {3, {37, 50, 67}},
    {3, {37, 51, 67}}, // 24-26
    {3, {37, 52, 67}},
    {2, {37, 61}},
    {4, {37, 74, 38, 61}}, // 27-29
    {4, {37, 75, 38, 61}},
    {2, {37, 64}},
    {4, {37, 74, 38, 64}}, // 30-32
    {4, {37, 75, 38, 64}},
    {2, {37, 65}},
    {4, {37, 74, 38, 66}}, // 33-35
    {4, {37, 75, 38, 65}},
    {2, {37, 66}},
    {4, {37, 74, 38, 65}}, // 36-38
    {4, {37, 75, 38, 66}},
    {2, {37, 77}},
    {2, {37, 82}}, // 39-41
    {2, {36, 78}},
    {2, {36, 79}},
    {2, {36, 80}}, // 42-44
    {2, {36, 81}},
    {4, {35, 56, 42, 67}},
    {4, {35, 56, 43, 67}}, // 45-47
    {4, {35, 56, 44, 67}},
    {4, {35, 56, 45, 67}},
    {4, {35, 56, 46, 67}}, // 48-50
    {4, {35, 56, 47, 67}},
    {4, {35, 56, 48, 67}},
    {4, {35, 56, 49, 67}}, // 51-53
    {4, {35, 56, 50, 67}},
    {4, {35, 56, 51, 67}},
    {4, {35, 56, 52, 67}}, // 54-56
    {4, {35, 56, 53, 67}},
    {2, {2, 55}},
    {3, {36, 83, 85}}, // 57-59
    {3, {36, 84, 85}},
    {4, {36, 84, 87, 86}},
    {4, {36, 84, 85, 86}}, // 60-62
    {3, {37, 54, 185}},
    {3, {37, 57, 185}},
    {3, {37, 58, 185}}, // 63-65
    {4, {54, 185, 68, 70}},
    {4, {57, 185, 68, 70}},
    {4, {58, 185, 68, 70}}, // 66-68
};

constexpr int kCloseClip = PromptRequest::kCloseClip;
constexpr int kNoDistance = PromptRequest::kNoDistance; // also drops the row's first clip
constexpr int kFacilityLead = 36;
constexpr int kNamesEnd = 184;
constexpr int kFacilityKind2 = 187;
constexpr int kFacilityKind0 = 198;
constexpr int kExtrasEnd = 119;
// Said before and after the speed-limit clip in PointClips.
constexpr int kLimitOpen = 146, kLimitClose = 134;
// Said around the user point's kind clip (103 + kind) in PlayUserPoint.
constexpr int kUserOpen = 118, kUserClose = 119;
constexpr int kAddPromptEnd = 173;

void Put32(std::uint8_t* p, std::uint32_t v) {
    mrformat::PutU32(p, v);
}

} // namespace

// The tables get their final sizes here, so EntryOf bounds and the EntriesInside checks hold even
// before any Load.
CVoicePlayer::CVoicePlayer() {
    m_files[kMain].table.resize(kMainClips);
    m_files[kAdd].table.resize(kAddClips);
    m_files[kMsg].table.resize(kMessages);
}

CVoicePlayer::~CVoicePlayer() = default;

void CVoicePlayer::SetDataFolder(const std::u16string& folder) {
    m_folder = folder;
}

// Joins folder and name with a backslash; the names passed in carry their own subfolder, as in
// Wave\Wav.idx.
std::u16string CVoicePlayer::PathOf(const char16_t* name) const {
    std::u16string path = m_folder;
    path += u"\\";
    path += name;
    return path;
}

// For a code outside the table this returns 0 and leaves clips untouched, so callers start from
// nullptr and loop zero times.
int CVoicePlayer::Row(int code, const int*& clips) {
    if (code < 0 || code >= kCodes) return 0;
    clips = kRows[code].clips;
    return kRows[code].count;
}

// Writes a 44-byte PCM header for 16-bit mono at 22050 Hz (byte rate 44100, block align 2). total
// includes the header: for total 1044, the RIFF size is 1036 and the data size 1000.
void CVoicePlayer::MakeWavHeader(std::uint32_t total, std::uint8_t* b) {
    std::memcpy(b, "RIFF", 4);
    Put32(b + 4, total - 8);
    std::memcpy(b + 8, "WAVE", 4);
    std::memcpy(b + 12, "fmt ", 4);
    Put32(b + 16, 16);
    mrformat::PutU16(b + 20, 1);
    mrformat::PutU16(b + 22, 1);
    Put32(b + 24, 22050);
    Put32(b + 28, 44100);
    mrformat::PutU16(b + 32, 2);
    mrformat::PutU16(b + 34, 16);
    std::memcpy(b + 36, "data", 4);
    Put32(b + 40, total - 44);
}

// The table is zeroed first, so a missing or short index leaves every entry at zero. Each 8-byte
// entry is an offset followed by a size.
bool CVoicePlayer::ReadIndex(const char16_t* name, int entries, ClipFile& file) {
    std::fill(file.table.begin(), file.table.end(), ClipEntry{});
    CBinFile f;
    if (f.Open(PathOf(name).c_str(), CBinFile::kModeRead) != 0) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries) * 8);
    const int n = f.Read(bytes.data(), static_cast<int>(bytes.size()));
    // Every clip has its entry: an index cut short would leave prompts without their clips.
    if (n != static_cast<int>(bytes.size())) return false;
    for (int i = 0; i < entries && (i + 1) * 8 <= n; ++i)
        file.table[static_cast<std::size_t>(i)] =
            ClipEntry{mrformat::U32(&bytes[i * 8u]), mrformat::U32(&bytes[i * 8u + 4])};
    return true;
}

// shift and size are reset first, so a failed open leaves them zero. A data file that starts with
// RIFF has its offsets counted from after the header. The handle is swapped in under m_readLock
// because Assemble reads under that lock; Assemble uses ReadAt, so the magic read does not disturb
// later reads.
bool CVoicePlayer::OpenData(const char16_t* name, ClipFile& file) {
    file.path = PathOf(name);
    file.shift = 0;
    file.size = 0;
    auto f = std::make_unique<CBinFile>();
    if (f->Open(file.path.c_str(), CBinFile::kModeRead) != 0) return false;
    const long size = f->GetSize();
    if (size < 0) return false;
    file.size = static_cast<std::uint64_t>(size);
    char magic[4] = {};
    if (size >= 4 && f->Read(magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0) file.shift = kHeaderSize;
    // Kept open for the prompts: opening the file again for each of them costs more than the
    // few clips they read.
    std::lock_guard<std::mutex> lock(m_readLock);
    file.data = std::move(f);
    return true;
}

bool CVoicePlayer::EntriesInside(const ClipFile& file) {
    // An entry past its clip file (a damaged index: 0xFF bytes, a wrong offset) is a prompt that
    // could never be spoken: the index is not used, and the start says so.
    for (const ClipEntry& e : file.table)
        if (static_cast<std::uint64_t>(e.offset) + file.shift + e.size > file.size) return false;
    return true;
}

bool CVoicePlayer::Load(bool reload) {
    if (reload) {
        m_loaded = false;
        // The additional table is filled from CSoundIndex; because its Load returns the current
        // count when already loaded, a reload reuses the names read earlier.
        m_files[kMain].usable = ReadIndex(u"Wave\\Wav.idx", kMainClips, m_files[kMain]);
        m_beepPath = PathOf(u"wave\\dd_beep.wav");
        CSoundIndex& names = CSoundIndex::GetInstance();
        const int count = names.Load(PathOf(u"Wave\\AddWav.idx").c_str());
        std::fill(m_files[kAdd].table.begin(), m_files[kAdd].table.end(), ClipEntry{});
        // Place i holds the entry of name id i + 1; ids past kAddClips are dropped.
        for (int i = 0; i < count && i < kAddClips; ++i) {
            CSoundIndex::Entry e;
            if (names.GetEntry(i, e))
                m_files[kAdd].table[static_cast<std::size_t>(i)] = ClipEntry{e.offset, e.size};
        }
        m_files[kAdd].usable = count != 0;
        m_files[kMsg].usable = ReadIndex(u"Wave\\MsgWav.idx", kMessages, m_files[kMsg]);
    } else {
        // Without a reload, a file counts as usable when the first entry of its table, left by an
        // earlier reload, has a size.
        for (ClipFile& f : m_files) f.usable = !f.table.empty() && f.table[0].size != 0;
    }
    const char16_t* data[3] = {u"Wave\\Wav.dat", u"Wave\\AddWav.dat", u"Wave\\MsgWav.dat"};
    {
        std::lock_guard<std::mutex> lock(m_readLock);
        // All data files are closed under the read lock before reopening, so no Assemble reads a
        // file while it is being replaced.
        for (ClipFile& f : m_files) f.data.reset();
    }
    for (int k = 0; k < 3; ++k)
        if (m_files[k].usable && (!OpenData(data[k], m_files[k]) || !EntriesInside(m_files[k])))
            m_files[k].usable = false;
    m_loaded = m_files[kMain].usable && m_files[kAdd].usable && m_files[kMsg].usable;
    return m_loaded;
}

void CVoicePlayer::SetPedestrian(bool on) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pedestrian = on;
}

const CVoicePlayer::ClipEntry* CVoicePlayer::EntryOf(const Clip& clip) const {
    const ClipFile& f = m_files[clip.source];
    // clip.id is 1-based; 0 or an id past the table gives nullptr. clip.source is used as an index
    // without a check.
    if (clip.id < 1 || static_cast<std::size_t>(clip.id) > f.table.size()) return nullptr;
    return &f.table[static_cast<std::size_t>(clip.id - 1)];
}

bool CVoicePlayer::Assemble(const std::vector<Clip>& clips, std::vector<std::uint8_t>& image) const {
    // First pass: sizes, in 64 bits; every entry must lie inside its clip file.
    std::uint64_t total = kHeaderSize;
    for (const Clip& c : clips) {
        const ClipEntry* e = EntryOf(c);
        if (!e) return false;
        const ClipFile& f = m_files[c.source];
        if (static_cast<std::uint64_t>(e->offset) + f.shift + e->size > f.size) return false;
        total += e->size;
        if (total > kMaxSoundImage) return false;
    }
    // An empty list, or one whose clips all have size 0, leaves only the header and is refused.
    if (total == kHeaderSize) return false;
    image.assign(static_cast<std::size_t>(total), 0);
    MakeWavHeader(static_cast<std::uint32_t>(total), image.data());
    std::size_t at = kHeaderSize;
    // The second pass cannot meet a null entry, because the first pass already rejected any. The
    // data files are read under m_readLock so that Load cannot close them mid-read.
    std::lock_guard<std::mutex> lock(m_readLock);
    for (const Clip& c : clips) {
        const ClipEntry* e = EntryOf(c);
        if (e->size == 0) continue;
        const ClipFile& f = m_files[c.source];
        if (!f.data) return false;
        const long offset = static_cast<long>(e->offset + static_cast<std::uint64_t>(f.shift));
        if (f.data->ReadAt(image.data() + at, static_cast<int>(e->size), offset) != static_cast<int>(e->size))
            return false; // a short read: no stale bytes are sounded
        at += e->size;
    }
    return true;
}

bool CVoicePlayer::Play(const std::vector<Clip>& clips, bool async) {
    if (!m_loaded) return false;
    // Exactly the prompt's size: most prompts are a few clips, far below a second of sound.
    std::vector<std::uint8_t> image;
    if (!Assemble(clips, image)) return false;
    // With sound off, the image is still assembled, so the same checks decide the result.
    if (!m_playSound) return true;
    const DWORD flags = SND_MEMORY | SND_NODEFAULT | SND_NOSTOP | (async ? SND_ASYNC : SND_SYNC);
    return PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, flags) != FALSE;
}

void CVoicePlayer::AppendRow(std::vector<Clip>& clips, int code, bool dropFirst) {
    const int* row = nullptr;
    const int n = Row(code, row);
    // dropFirst skips the row's first clip; callers set it when the distance clip is the close
    // clip or the no-distance clip.
    for (int i = dropFirst ? 1 : 0; i < n; ++i) clips.push_back({kMain, row[i]});
}

// Records the guide indices from the last published guidance along with the request. A code is
// kept as the last fixed code only for a request without a distance clip.
void CVoicePlayer::Played(const PromptRequest& request) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastIndex = m_guidance.nextGuide;
    m_lastIndex1 = m_guidance.nextGuide1;
    m_stored = request;
    m_lastFixed = request.distanceClip == 0 ? request.code : 0;
}

// Code 99 is said as code 15, but the original request in is what gets stored, so a later
// IsSameRequest compares against 99. For example, code 3 with distance clip 10 gives clips 10, 36,
// 68, 70; with the close clip instead of 10, the row's 36 is dropped.
bool CVoicePlayer::PlayRequest(const PromptRequest& in, const std::int32_t* names) {
    if (!m_loaded) return false;
    PromptRequest r = in;
    if (r.code == 99) r.code = 15;
    if (r.code2 == 99) r.code2 = 15;
    if (r.distanceClip < 1 || r.distanceClip > kMainClips || r.code < 1 || r.code > 68 ||
        r.distanceClip2 < 0 || r.distanceClip2 > kMainClips || r.code2 < 0 || r.code2 > 68)
        return false;
    std::vector<Clip> clips;
    clips.reserve(24); // the longest prompt: two rows, six names and their joining clips
    const int d1 = r.distanceClip;
    clips.push_back({kMain, d1});
    if (r.code < 66) {
        AppendRow(clips, r.code, d1 == kCloseClip || d1 == kNoDistance);
        // Names stop at the first id below 1, with at most six, and kNamesEnd follows them.
        if (names && names[0] > 0) {
            for (int i = 0; i < 6 && names[i] >= 1; ++i) clips.push_back({kAdd, names[i]});
            clips.push_back({kMain, kNamesEnd});
        }
    } else {
        if (d1 != kCloseClip) clips.push_back({kMain, kFacilityLead});
        if (names && names[0] > 0) clips.push_back({kAdd, names[0]});
        clips.push_back({kMain, kFacilityKind2});
        AppendRow(clips, r.code, false);
    }
    // The second half follows only when there is a connector clip; its distance clip is left out
    // when it is close or 0.
    if (r.connector != 0) {
        clips.push_back({kMain, r.connector});
        if (r.distanceClip2 != kCloseClip && r.distanceClip2 != 0) clips.push_back({kMain, r.distanceClip2});
        if (r.code2 != 0)
            AppendRow(clips, r.code2, r.distanceClip2 == kCloseClip || r.distanceClip2 == kNoDistance);
    }
    return PlaySaying(clips, in);
}

bool CVoicePlayer::PlaySaying(const std::vector<Clip>& clips, const PromptRequest& request) {
    if (!m_loaded) return false;
    std::vector<std::uint8_t> image;
    if (!Assemble(clips, image)) return false;
    int index = 0, index1 = 0, fixed = 0;
    PromptRequest stored;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        index = m_lastIndex;
        index1 = m_lastIndex1;
        stored = m_stored;
        fixed = m_lastFixed;
    }
    // The request is marked as said before the synchronous play starts, so IsSameRequest on
    // another thread already sees it during playback; the values copied above undo this if
    // playback fails.
    Played(request);
    if (!m_playSound) return true;
    const DWORD flags = SND_MEMORY | SND_NODEFAULT | SND_NOSTOP | SND_SYNC;
    if (PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, flags) != FALSE) return true;
    // Not sounded (another sound holds the device): the prompt is still to be said.
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastIndex = index;
    m_lastIndex1 = index1;
    m_stored = stored;
    m_lastFixed = fixed;
    return false;
}

// Only codes 59 to 62 are accepted, and the row is said without its first clip: code 60 says 84
// and 85.
bool CVoicePlayer::PlayFixed(int code) {
    if (!m_loaded || code < 59 || code > 62) return false;
    const int* row = nullptr;
    const int n = Row(code, row);
    if (n < 2) return false;
    std::vector<Clip> clips;
    for (int i = 1; i < n; ++i) clips.push_back({kMain, row[i]});
    if (!Play(clips, false)) return false;
    Played(PromptRequest{0, code, 0, 0, 0});
    return true;
}

// Builds the clips for a guide point without changing any state. The limit clip is speedLimit / 10
// + 147, so 60 gives 153; only clips 148 to 167, that is limits 10 to 209, are said. sayLimit
// reports whether the limit was included.
std::vector<CVoicePlayer::Clip> CVoicePlayer::PointClips(int distanceClip, int code, int directionMode,
                                                         int pointIndex, int speedLimit,
                                                         bool& sayLimit) const {
    int limitClip = 0;
    sayLimit = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (directionMode != 0 && speedLimit != 0) {
            // Another point than the last announced one has its limit still to say.
            const bool said =
                m_limitSaid && directionMode == m_lastPointMode && pointIndex == m_lastPointIndex;
            if (distanceClip != kCloseClip && !said) {
                limitClip = speedLimit / 10 + 147;
                sayLimit = true;
            }
        }
    }
    std::vector<Clip> clips;
    clips.push_back({kMain, distanceClip});
    AppendRow(clips, code, distanceClip == kCloseClip || distanceClip == kNoDistance);
    if (limitClip >= 148 && limitClip <= 167) {
        clips.push_back({kMain, kLimitOpen});
        clips.push_back({kMain, limitClip});
        clips.push_back({kMain, kLimitClose});
    }
    return clips;
}

bool CVoicePlayer::PlayPrompt(int distanceClip, int code, int directionMode, int pointIndex, int speedLimit) {
    if (!m_loaded) return false;
    // A zero distance clip sounds only the beep file, and only for code 0; the call reports true
    // whether or not anything sounded.
    if (distanceClip == 0) {
        if (code == 0 && m_playSound)
            PlaySoundW(m_beepPath.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
        return true;
    }
    if (directionMode != 0 && speedLimit != 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        // m_limitSaid is reset when the point differs from the last one announced, before
        // PointClips decides whether the limit is said.
        if (directionMode != m_lastPointMode || pointIndex != m_lastPointIndex) m_limitSaid = false;
    }
    bool sayLimit = false;
    const std::vector<Clip> clips =
        PointClips(distanceClip, code, directionMode, pointIndex, speedLimit, sayLimit);
    if (!Play(clips, false)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // Said once per point; a point without a mode or limit has nothing left to say.
    if (sayLimit || directionMode == 0 || speedLimit == 0) m_limitSaid = true;
    return true;
}

// Estimates the spoken length from the same clip list PlayPrompt would build, without the header:
// 22050 bytes give 500 ms.
int CVoicePlayer::GuidePointMillis(const GuidePointNotice& n) const {
    if (!m_loaded || n.distanceClip < 1) return 0;
    bool sayLimit = false;
    std::uint64_t bytes = 0;
    for (const Clip& c :
         PointClips(n.distanceClip, kGuidePointCode, n.directionMode, n.index, n.speedLimit, sayLimit))
        if (const ClipEntry* e = EntryOf(c)) bytes += e->size;
    // 16-bit mono samples at 22050 a second.
    return static_cast<int>(bytes * 1000 / 44100);
}

bool CVoicePlayer::PlayUserPoint(int kind) {
    if (!m_loaded || kind < 1 || kind > 14) return false;
    // Kinds 1 to 14 select clips 104 to 117.
    return Play({{kMain, kUserOpen}, {kMain, 103 + kind}, {kMain, kUserClose}}, false);
}

bool CVoicePlayer::PlayFacility(const RestAreaRecord& f) {
    if (!m_loaded) return false;
    std::vector<Clip> clips;
    if (f.announceClip != 0) clips.push_back({kMain, f.announceClip});
    clips.push_back({kMain, kFacilityLead});
    if (f.nameClip != 0) clips.push_back({kAdd, f.nameClip});
    clips.push_back({kMain, f.kind == 2 ? kFacilityKind2 : kFacilityKind0});
    if (f.lpgClip != 0) clips.push_back({kMain, f.lpgClip});
    if (f.brandClip != 0) clips.push_back({kMain, f.brandClip});
    // The closing extras clip is added only when an LPG or brand clip was said.
    if (f.lpgClip != 0 || f.brandClip != 0) clips.push_back({kMain, kExtrasEnd});
    return Play(clips, false);
}

bool CVoicePlayer::PlayAddWav(int id) {
    if (!m_loaded) return false;
    // These ids come from the main clip file: 168 to 172 and 175 are followed by kAddPromptEnd,
    // 177 to 179 are said alone, and any other id is refused.
    if ((id >= 168 && id <= 172) || id == 175) return Play({{kMain, id}, {kMain, kAddPromptEnd}}, true);
    if (id >= 177 && id <= 179) return Play({{kMain, id}}, true);
    return false;
}

bool CVoicePlayer::PlayMessage(int id) {
    if (!m_loaded || id < 1 || id > kMessages) return false;
    // A message whose clip size exceeds kMessageSamples is refused rather than played.
    if (m_files[kMsg].table[static_cast<std::size_t>(id - 1)].size > kMessageSamples) return false;
    return Play({{kMsg, id}}, true);
}

void CVoicePlayer::Publish(const Guidance& guidance) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Played reads nextGuide and nextGuide1 from this copy, so what is published here decides the
    // indices stored with the next request.
    m_guidance = guidance;
}

CVoicePlayer::Guidance CVoicePlayer::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_guidance;
}

void CVoicePlayer::SetUserMessage(int kind) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_userMessage = kind;
}

int CVoicePlayer::UserMessage() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_userMessage;
}

// Reading and clearing under one lock means a kind set between the two cannot be lost.
int CVoicePlayer::TakeUserMessage() {
    std::lock_guard<std::mutex> lock(m_lock);
    const int kind = m_userMessage;
    m_userMessage = 0;
    return kind;
}

void CVoicePlayer::PlayPending(const Guidance& g) {
    bool pedestrian;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pedestrian = m_pedestrian;
    }
    // A request already said for this guide index is not repeated.
    if (IsSameRequest(g.request, g.nextGuide)) return;
    // Pedestrian mode always takes the fixed form; PlayFixed ignores any code outside 59 to 62.
    if (pedestrian)
        PlayFixed(g.request.code);
    else if (g.request.distanceClip != 0)
        PlayRequest(g.request, g.direction.clips);
    else
        PlayFixed(g.request.code);
}

void CVoicePlayer::AnnounceGuidePoint(const GuidePointNotice& n) {
    if (n.distanceClip >= 1 && !IsLastAnnouncedPoint(n.directionMode, n.distanceClip, n.index)) {
        // The point is remembered only after a successful play, so a prompt that failed is tried
        // again on the next notice.
        if (PlayPrompt(n.distanceClip, kGuidePointCode, n.directionMode, n.index, n.speedLimit)) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lastPointMode = n.directionMode;
            m_lastPointClip = n.distanceClip;
            m_lastPointIndex = n.index;
        }
    }
    // Once the point is reached (distance below 1), the limit may be said again for the next
    // point.
    if (n.distance < 1) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_limitSaid = false;
    }
}

void CVoicePlayer::AnnounceFacility(const RestAreaRecord& f) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A facility with id 0, or the one announced last, is skipped. The lock is released before
        // playing, and m_lastFacility is set only after a successful play.
        if (f.id == 0 || f.id == m_lastFacility.id) return;
    }
    if (f.kind != 0 && f.kind != 2) return;
    if (!PlayFacility(f)) return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastFacility = f;
}

void CVoicePlayer::ClearPending() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastIndex = -1;
    m_lastIndex1 = -1;
    m_guidance.request = PromptRequest{};
    // Outside pedestrian mode, a stored fixed code 60 is kept, so IsSameRequest still treats it as
    // said and it is not repeated.
    const bool keep = !m_pedestrian && m_stored.distanceClip == 0 && m_stored.code == 60;
    if (!keep) m_stored = PromptRequest{};
    m_lastFixed = 0;
}

// A stored fixed code 59 or 60 counts as the same request whatever the guide index. Any other
// request must match a non-negative last index, and ClearPending sets -1 so that nothing matches.
bool CVoicePlayer::IsSameRequest(const PromptRequest& request, int guideIndex) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!(request == m_stored)) return false;
    if (m_stored.distanceClip == 0 && (m_stored.code == 59 || m_stored.code == 60)) return true;
    return m_lastIndex >= 0 && m_lastIndex == guideIndex;
}

int CVoicePlayer::LastPlayedIndex() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastIndex1;
}

int CVoicePlayer::LastFixedCode() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastFixed;
}

bool CVoicePlayer::IsLastAnnouncedPoint(int directionMode, int distanceClip, int index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return directionMode == m_lastPointMode && distanceClip == m_lastPointClip && index == m_lastPointIndex;
}

// Clearing the last facility lets the same facility id be announced again.
void CVoicePlayer::ClearFacility() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_guidance.facility = RestAreaRecord{};
    m_lastFacility = RestAreaRecord{};
}

PromptRequest CVoicePlayer::StoredRequest() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stored;
}
