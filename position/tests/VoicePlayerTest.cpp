// The voice player: clip files, prompt assembly checked on the played images, and the rules that
// keep a broken clip file from sounding.
#include "position/SoundIndex.h"
#include "position/VoicePlayer.h"
#include "position/tests/VoiceFixture.h"

#include <filesystem>
#include <fstream>

using namespace guidetest;
using Clips = std::vector<std::vector<int>>;

namespace {

// Fixture with one player. Load writes a full clip set (206 main clips, 20 additional, 24 messages
// and the beep file, as VoiceData::Write lays them out), calls the static CSoundIndex::Destroy,
// points the player at the map data folder and loads; TearDown repeats the Destroy call at the end
// of each test.
class VoicePlayerTest : public SoundFixture {
protected:
    void TearDown() override { CSoundIndex::Destroy(); }
    // Returns the player's Load result so a test can assert it; Destroy comes after the files are
    // written and before SetDataFolder and Load, the order every loading test here keeps.
    bool Load(const VoiceData& data = VoiceData()) {
        data.Write(MapData());
        CSoundIndex::Destroy();
        player.SetDataFolder(kFolder);
        return player.Load(true);
    }
    CVoicePlayer player;
};

// Marker number of additional clip n as Marked writes it: A(7) is 1007, so an expected list shows
// which additional clip a name array selected.
constexpr int A(int n) {
    return kAddBase + n;
}

TEST_F(VoicePlayerTest, RequestsJoinTheirClipsInTheOrderOfTheRules) {
    ASSERT_TRUE(Load());
    // The nonzero entries of a name array pick additional clips: 4 and 9 here come back as A(4)
    // and A(9) in the code 64 case, between its 185 and 184 clips.
    const std::int32_t junctions[6] = {4, 9, 0, 0, 0, 0};
    const std::int32_t exitName[6] = {7, 0, 0, 0, 0, 0};
    struct Case {
        PromptRequest request;
        const std::int32_t* names;
        std::vector<int> clips;
    } cases[] = {
        {{23, 12, 0, 0, 0}, nullptr, {23, 37, 74}}, // 1 km, turn left
        {{34, 17, 0, 0, 0}, nullptr, {34, 42, 67}}, // close: the row's first clip goes
        {{2, 15, 0, 0, 0}, nullptr, {2, 55}},       // no distance phrase
        {{20, 66, 0, 0, 0}, exitName, {20, 36, A(7), 187, 54, 185, 68, 70}},
        {{34, 66, 0, 0, 0}, exitName, {34, A(7), 187, 54, 185, 68, 70}}, // close: no lead-in
        {{18, 64, 0, 0, 0}, junctions, {18, 37, 57, 185, A(4), A(9), 184}},
        {{16, 12, 38, 34, 13}, nullptr, {16, 37, 74, 38, 75}},         // then right, close behind
        {{16, 12, 38, 17, 13}, nullptr, {16, 37, 74, 38, 17, 37, 75}}, // a distance keeps the row whole
        {{16, 99, 0, 0, 0}, nullptr, {16, 37, 55}},                    // 99 is said as 15
    };
    // Each request must give exactly one played image; Played clears the recorder, so every case
    // is compared only with its own sound.
    for (const Case& c : cases) {
        // The trace label joins distance clip and code, so the first case shows as 2312.
        SCOPED_TRACE(c.request.distanceClip * 100 + c.request.code);
        EXPECT_TRUE(player.PlayRequest(c.request, c.names));
        EXPECT_EQ(Played(), Clips{c.clips});
    }
    // Out of range: nothing.
    for (PromptRequest bad : {PromptRequest{0, 12}, PromptRequest{207, 12}, PromptRequest{23, 69},
                              PromptRequest{23, 12, 38, 300, 13}})
        EXPECT_FALSE(player.PlayRequest(bad));
    // The rejected requests are main clip 0, main clip 207 (one past the 206 that VoiceData
    // writes), code 69, and a fourth field of 300; none of them may reach the recorder.
    EXPECT_TRUE(Played().empty());
}

TEST_F(VoicePlayerTest, FixedPromptsUserPointsAdditionalPromptsAndMessages) {
    ASSERT_TRUE(Load());
    // Fixed prompts 62 and 61 play three clips each, sharing the first and last; 58 is refused.
    EXPECT_TRUE(player.PlayFixed(62));
    EXPECT_TRUE(player.PlayFixed(61));
    EXPECT_FALSE(player.PlayFixed(58));
    // User point 3 plays 118, 106, 119; 15 is refused.
    EXPECT_TRUE(player.PlayUserPoint(3));
    EXPECT_FALSE(player.PlayUserPoint(15));
    // Additional prompt 168 plays two clips (168 then 173) and 178 plays one; 174 and 176 are
    // refused.
    EXPECT_TRUE(player.PlayAddWav(168));
    EXPECT_TRUE(player.PlayAddWav(178));
    EXPECT_FALSE(player.PlayAddWav(174));
    EXPECT_FALSE(player.PlayAddWav(176));
    // Messages come from their own files, so message 17 carries 2017.
    EXPECT_TRUE(player.PlayMessage(17));
    EXPECT_EQ(Played(),
              (Clips{{84, 85, 86}, {84, 87, 86}, {118, 106, 119}, {168, 173}, {178}, {kMsgBase + 17}}));
    // StoredRequest holds the last fixed prompt, code 61 with distance clip 0; the user-point,
    // additional and message plays after it leave it unchanged.
    EXPECT_EQ(player.StoredRequest(), (PromptRequest{0, 61, 0, 0, 0}));
}

TEST_F(VoicePlayerTest, GuidePointSaysTheSpeedLimitOncePerPoint) {
    ASSERT_TRUE(Load());
    GuidePointNotice n;
    n.directionMode = 1;
    n.speedLimit = 80;
    n.index = 5;
    n.distance = 700;
    // Each distance clip is announced twice with the same notice; only the first call of each pair
    // sounds, giving one image per clip.
    for (int clip : {18, 16, 34}) {
        n.distanceClip = clip;
        player.AnnounceGuidePoint(n);
        player.AnnounceGuidePoint(n); // the same announcement is not repeated
    }
    n.index = 6; // another point: its limit is said again
    n.distanceClip = 18;
    player.AnnounceGuidePoint(n);
    // The limit phrase (146, 155, 134) follows only the first announcement at a point: at distance
    // clips 16 and 34 for the same index 5 it is left out, 34 also drops the 37 lead-in, and index
    // 6 brings the phrase back.
    EXPECT_EQ(Played(),
              (Clips{{18, 37, 82, 146, 155, 134}, {16, 37, 82}, {34, 82}, {18, 37, 82, 146, 155, 134}}));
    // Distance clip 0 with code 0 is the beep file.
    EXPECT_TRUE(player.PlayPrompt(0, 0, 0, 0, 0));
    // Played maps a clip that arrives with a name to {-1}, so the beep file shows as -1 rather
    // than its marker 999.
    EXPECT_EQ(Played(), Clips{{-1}});
}

TEST_F(VoicePlayerTest, FacilityAnnouncementSaysServicesOnce) {
    ASSERT_TRUE(Load());
    RestAreaRecord f;
    f.id = 1;
    f.kind = 0;
    f.nameClip = 3;
    f.lpgClip = 191;
    f.brandClip = 194;
    f.announceClip = 23;
    // With announceClip 23 the announcement opens with 23, plays name clip 3 as A(3), then the
    // lpgClip and brandClip values given.
    player.AnnounceFacility(f);
    f.announceClip = 0; // nearer, the same facility: said already
    // Same id again: nothing is added to the played list, though announceClip changed.
    player.AnnounceFacility(f);
    RestAreaRecord exit;
    exit.id = 3;
    exit.kind = 2;
    exit.nameClip = 5;
    // Kind 2 with nameClip 5 plays 36, A(5), 187, with no leading distance clip.
    player.AnnounceFacility(exit);
    RestAreaRecord junction;
    junction.id = 4;
    junction.kind = 1;
    // Kind 1 with no name clip plays nothing; the expected list ends after the exit.
    player.AnnounceFacility(junction);
    EXPECT_EQ(Played(), (Clips{{23, 36, A(3), 198, 191, 194, 119}, {36, A(5), 187}}));
}

TEST_F(VoicePlayerTest, ClipFilesWithAndWithoutHeaderGiveTheSameSamples) {
    VoiceData raw;
    // Main and additional files default to headerless, so this first run writes no header
    // anywhere.
    raw.msgRiff = false;
    ASSERT_TRUE(Load(raw));
    player.PlayRequest({23, 66, 0, 0, 0}, std::vector<std::int32_t>{2, 0, 0, 0, 0, 0}.data());
    player.PlayMessage(3);
    const std::vector<SoundClip> plain = recorder->Clips();
    recorder->Clear();
    VoiceData riff;
    // Second run: every clip file with a header. Load rewrites the same folder, so the second load
    // reads only the new files.
    riff.mainRiff = riff.addRiff = riff.msgRiff = true;
    ASSERT_TRUE(Load(riff));
    player.PlayRequest({23, 66, 0, 0, 0}, std::vector<std::int32_t>{2, 0, 0, 0, 0, 0}.data());
    player.PlayMessage(3);
    const std::vector<SoundClip> headed = recorder->Clips();
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(headed.size(), 2u);
    // The assembled images must match byte for byte, whichever form the clip files took.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(plain[i].image, headed[i].image);
    // Name array {2} yields A(2) where the exit name clip goes.
    EXPECT_EQ(ClipsOf(plain[0].image), (std::vector<int>{23, 36, A(2), 187, 54, 185, 68, 70}));
}

TEST_F(VoicePlayerTest, PromptImageHasTheWaveHeader) {
    ASSERT_TRUE(Load());
    player.PlayRequest({23, 12, 0, 0, 0});
    const std::vector<SoundClip> clips = recorder->Clips();
    ASSERT_EQ(clips.size(), 1u);
    const std::vector<BYTE>& im = clips[0].image;
    // Three clips of 3 samples: 18 bytes of samples, 62 in all.
    const std::vector<BYTE> header = {'R', 'I', 'F',  'F',  54,  0,   0,    0,    'W', 'A', 'V',
                                      'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                      1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,   2,
                                      0,   16,  0,    'd',  'a', 't', 'a',  18,   0,   0,   0};
    // The image is the 44-byte header compared below plus 18 bytes of samples; a missing or extra
    // byte changes this count.
    ASSERT_EQ(im.size(), 62u);
    EXPECT_EQ(std::vector<BYTE>(im.begin(), im.begin() + 44), header);
    // SND_MEMORY means the image itself is the sound rather than a file name.
    EXPECT_EQ(clips[0].flags, static_cast<DWORD>(SND_MEMORY | SND_NODEFAULT | SND_NOSTOP));
}

// Rewrites entry i (0-based) of an index file of 8-byte entries.
void PatchEntry(const std::string& path, int i, std::uint32_t offset, std::uint32_t size) {
    // Opening with both in and out keeps the file's length and other entries; an output-only
    // stream would truncate it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Entry i begins at byte i * 8, so entry 73 is clip 74.
    f.seekp(i * 8);
    // Offset then size, each least significant byte first.
    const unsigned char b[8] = {
        static_cast<unsigned char>(offset),       static_cast<unsigned char>(offset >> 8),
        static_cast<unsigned char>(offset >> 16), static_cast<unsigned char>(offset >> 24),
        static_cast<unsigned char>(size),         static_cast<unsigned char>(size >> 8),
        static_cast<unsigned char>(size >> 16),   static_cast<unsigned char>(size >> 24)};
    f.write(reinterpret_cast<const char*>(b), 8);
}

// The two AddWav.idx sizes sit one byte either side of 13248, which is 414 records of the 32-byte
// layout the hand-written index below uses.
TEST_F(VoicePlayerTest, UnusableFilesLeaveThePlayerSilent) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"additional index one byte short",
         [](const std::string& d) { std::filesystem::resize_file(d + "/Wave/AddWav.idx", 13247); }},
        {"additional index one byte long",
         [](const std::string& d) { std::filesystem::resize_file(d + "/Wave/AddWav.idx", 13249); }},
        {"no main index", [](const std::string& d) { std::filesystem::remove(d + "/Wave/Wav.idx"); }},
        {"no message data", [](const std::string& d) { std::filesystem::remove(d + "/Wave/MsgWav.dat"); }},
        {"empty main index",
         [](const std::string& d) { std::filesystem::resize_file(d + "/Wave/Wav.idx", 0); }},
        {"main index one entry short",
         [](const std::string& d) { std::filesystem::resize_file(d + "/Wave/Wav.idx", 205 * 8); }},
        {"main index starting with 64 bytes of 0xFF",
         [](const std::string& d) {
             // Overwrites the first eight entries in place, leaving the file its full length.
             std::fstream f(d + "/Wave/Wav.idx", std::ios::in | std::ios::out | std::ios::binary);
             f.write(std::string(64, '\xFF').data(), 64);
         }},
        // Entries past their clip file, each alone: 2 bytes past the end, an offset and size
        // whose 32-bit sum wraps, a size of 4 GB; in the message index, one byte past.
        {"clip 74 runs past Wav.dat",
         [](const std::string& d) {
             const auto size = std::filesystem::file_size(d + "/Wave/Wav.dat");
             // Offset file size minus 2 with size 4 ends 2 bytes past Wav.dat.
             PatchEntry(d + "/Wave/Wav.idx", 73, static_cast<std::uint32_t>(size - 2), 4);
         }},
        {"clip 75 wraps 32 bits",
         [](const std::string& d) { PatchEntry(d + "/Wave/Wav.idx", 74, 0xFFFFFFF0u, 0x20); }},
        {"clip 76 of 4 GB",
         [](const std::string& d) { PatchEntry(d + "/Wave/Wav.idx", 75, 0, 0xFFFFFFFFu); }},
        {"message 3 runs past MsgWav.dat",
         [](const std::string& d) {
             const auto size = std::filesystem::file_size(d + "/Wave/MsgWav.dat");
             // Offset equal to MsgWav.dat's size with size 1 ends one byte past.
             PatchEntry(d + "/Wave/MsgWav.idx", 2, static_cast<std::uint32_t>(size), 1);
         }},
    };
    // Every case starts from freshly written files, so each spoil is tested alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VoiceData().Write(MapData());
        c.spoil(MapData());
        CSoundIndex::Destroy();
        // A new player per case, after Destroy, so no state from an earlier case is in it.
        CVoicePlayer p;
        p.SetDataFolder(kFolder);
        // Load fails, and afterwards every kind of play fails too, PlayPrompt included; the
        // recorder must stay empty.
        EXPECT_FALSE(p.Load(true));
        EXPECT_FALSE(p.PlayRequest({23, 12, 0, 0, 0}));
        EXPECT_FALSE(p.PlayFixed(62));
        EXPECT_FALSE(p.PlayUserPoint(1));
        EXPECT_FALSE(p.PlayAddWav(168));
        EXPECT_FALSE(p.PlayMessage(17));
        EXPECT_FALSE(p.PlayPrompt(18, 41, 1, 1, 80));
        EXPECT_TRUE(Played().empty());
    }
}

TEST_F(VoicePlayerTest, AMessageOverTheSoundBufferIsNotPlayed) {
    VoiceData data;
    // 102356 / 2 + 1 is 51179 samples, 102358 bytes at 2 a sample; VoiceData uses messageLength
    // only for message 24.
    data.messageLength = 102356 / 2 + 1; // one sample over the message buffer
    data.Write(MapData());
    CSoundIndex::Destroy();
    player.SetDataFolder(kFolder);
    ASSERT_TRUE(player.Load(true));
    EXPECT_FALSE(player.PlayMessage(24));
    // Only the oversized message is refused; Load still succeeds and message 23 plays.
    EXPECT_TRUE(player.PlayMessage(23));
    EXPECT_EQ(Played(), Clips{{kMsgBase + 23}});
}

TEST_F(VoicePlayerTest, SameRequestIsJudgedByTheGuideIndexItWasPlayedFor) {
    ASSERT_TRUE(Load());
    CVoicePlayer::Guidance g;
    g.nextGuide = 4;
    g.nextGuide1 = 5;
    g.request = {23, 12, 0, 0, 0};
    g.promptRequested = true;
    player.Publish(g);
    // Publish comes first, then two PlayPending calls with the same guidance yield a single image.
    player.PlayPending(g);
    player.PlayPending(g); // the same request for the same guide item: once
    // The request counts as the same only for guide index 4, the nextGuide it was played for;
    // index 6 does not match.
    EXPECT_TRUE(player.IsSameRequest({23, 12, 0, 0, 0}, 4));
    EXPECT_FALSE(player.IsSameRequest({23, 12, 0, 0, 0}, 6));
    // LastPlayedIndex reports nextGuide1, 5.
    EXPECT_EQ(player.LastPlayedIndex(), 5);
    // Distance clip 0 with code 60 plays the fixed prompt and then always counts as the same.
    g.request = {0, 60, 0, 0, 0};
    player.PlayPending(g);
    // After the fixed prompt of code 60, any guide index, here 9, matches.
    EXPECT_TRUE(player.IsSameRequest({0, 60, 0, 0, 0}, 9));
    player.ClearPending(); // it survives clearing, outside pedestrian mode
    EXPECT_TRUE(player.IsSameRequest({0, 60, 0, 0, 0}, 9));
    // ClearPending resets LastPlayedIndex to -1 while the code 60 match stays.
    EXPECT_EQ(player.LastPlayedIndex(), -1);
    // Two images: the request and the fixed prompt {84, 85}; the second PlayPending added none.
    EXPECT_EQ(Played(), (Clips{{23, 37, 74}, {84, 85}}));
}

TEST(SoundIndex, NamesAreOrderedByBytesAndKeepTheirFirstRecord) {
    TempRoot root;
    // Hand-written index: record 0 "B" at 0 size 2, record 1 "A" at 2 size 4, record 2 "B" again,
    // the rest distinct fillers.
    std::string bytes;
    // Each record is 32 bytes: offset and size, least significant byte first, then a name padded
    // with zero bytes to 24.
    auto rec = [&bytes](std::uint32_t offset, std::uint32_t size, const std::string& name) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(offset >> (8 * i));
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(size >> (8 * i));
        std::string n = name;
        n.resize(24, '\0');
        bytes += n;
    };
    rec(0, 2, "B");
    rec(2, 4, "A");
    rec(6, 8, "B");
    // 414 records in all.
    for (int i = 3; i < 414; ++i) rec(0, 0, "F" + std::to_string(i));
    root.MakeFile("AddWav.idx", bytes);
    CSoundIndex index;
    // Load returns 413: the second "B" is dropped and the first kept.
    EXPECT_EQ(index.Load(u"\\AddWav.idx"), 413);
    // Find numbers the kept records from 1 in file order and returns 0 for an absent name; a key
    // with trailing zero bytes still finds A.
    EXPECT_EQ(index.Find("B"), 1);
    EXPECT_EQ(index.Find("A"), 2);
    EXPECT_EQ(index.Find("F3"), 3);
    EXPECT_EQ(index.Find(std::string("A\0\0", 3)), 2);
    EXPECT_EQ(index.Find("C"), 0);
    CSoundIndex::Entry e;
    // GetEntry counts from 0: entry 1 is A, at offset 2 with size 4, and 413 is past the last.
    ASSERT_TRUE(index.GetEntry(1, e));
    EXPECT_EQ(e.offset, 2u);
    EXPECT_EQ(e.size, 4u);
    EXPECT_FALSE(index.GetEntry(413, e));
    // A copy one byte short loads no entries.
    root.MakeFile("Short.idx", bytes.substr(1));
    CSoundIndex other;
    EXPECT_EQ(other.Load(u"\\Short.idx"), 0);
}

} // namespace
