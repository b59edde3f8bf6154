// The start-up checks: the handheld model, memory, the data folder and one instance per root.
#include "app/shell/NaviApp.h"

#include "platform/base/Text.h"
#include "platform/files/tests/TempRoot.h"
#include "platform/threads/Threads.h"
#include "platform/window/AfxControls.h"
#include "platform/window/WindowHost.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Records every message box and answers from a list (OK when it runs out).
class Boxes {
public:
    // The handler stands in for every message box: it logs the text and pops the next queued
    // answer, so one test can script a run of yes and no replies.
    Boxes() {
        WinSetMessageBoxHandler([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            shown.push_back(text);
            if (answers.empty()) return IDOK;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~Boxes() { WinSetMessageBoxHandler(nullptr); }
    std::vector<std::u16string> shown;
    std::vector<int> answers;
};

std::u16string Text(UINT id) {
    return AfxLoadString(id).GetString();
}

class NaviAppTest : public ::testing::Test {
protected:
    // Each call replaces device.ini and reloads the settings, so a single test can try many device
    // descriptions in turn.
    void Ini(const std::string& text) {
        root.MakeFile("device.ini", text);
        DeviceRoot::ReloadSettings();
    }
    TempRoot root;
    Boxes boxes;
};

TEST_F(NaviAppTest, DeviceTableFromTheOemString) {
    struct Case {
        const char* oem;
        const char* ce;
        int type, layout, gapi;
        bool message;
        // The application buttons' key codes, first to fourth; type 10 takes GAPI's keys A, B, C
        // (the platform's stand-in gives APP1 to APP3) and no fourth.
        std::array<std::uint16_t, 4> keys;
    };
    // Each row gives an OEM string, an optional CE version and the expected device type, key
    // layout, GAPI flag and four application keys. The unknown and empty strings fall to type 10,
    // layout 3, with GAPI keys and no fourth key.
    const Case cases[] = {
        {"Compaq iPAQ H3600", "", 2, 4, 0, false, {195, 196, 194, 193}},
        {"CompaqCiPAQ H3600", "", 2, 4, 0, false, {195, 196, 194, 193}},
        {"Compaq iPAQ H3600 extra", "", 10, 3, 1, false, {193, 194, 195, 0}}, // whole-string rows take
                                                                              // nothing more
        {"hp iPAQ h2200", "4.20", 14, 4, 0, false, {195, 196, 194, 193}},
        {"UBIQ-2000", "", 6, 4, 1, false, {194, 197, 195, 196}},
        {"CB-x", "", 7, 4, 0, false, {195, 196, 194, 193}},
        {"CB", "", 7, 4, 0, false, {195, 196, 194, 193}},
        {"C", "", 10, 3, 1, false, {193, 194, 195, 0}},
        {"DOVADEDAD-7", "", 7, 4, 0, false, {195, 196, 194, 193}},
        {"Pocket PC J670", "", 5, 3, 0, false, {196, 197, 195, 0}},
        {"Mitac, Mio DigiWalker 338", "", 11, 4, 0, false, {195, 196, 194, 193}},
        {"Mitac, Mio DigiWalker 168", "", 19, 4, 0, false, {195, 196, 194, 193}},
        {"mycube-N110 S", "", 15, 2, 0, false, {213, 211, 209, 210}},
        {"LG-SC8000", "", 22, 4, 0, false, {196, 197, 195, 194}},
        {"BRANNHOLT OBX", "4.20", 21, 4, 0, false, {195, 196, 194, 193}},
        {"BRANNHOLT OBX", "4.10", 9, 4, 0, false, {195, 196, 194, 193}},
        {"BRANNHOLT OBX", "5.0", 9, 4, 0, true, {195, 196, 194, 193}},
        {"Some Other PDA", "", 10, 3, 1, false, {193, 194, 195, 0}},
        {"", "", 10, 3, 1, false, {193, 194, 195, 0}},
    };
    for (const Case& c : cases) {
        // The ceversion line is written only when the case gives one, so an empty version means
        // the key is absent rather than empty.
        Ini(std::string("oem=") + c.oem + "\n" + (*c.ce ? std::string("ceversion=") + c.ce + "\n" : ""));
        boxes.shown.clear();
        // A fresh application per case keeps one detection from carrying over into the next
        // through the object.
        CNaviApp app;
        app.DetectDeviceType();
        EXPECT_EQ(navi::g_deviceType, c.type) << c.oem << " " << c.ce;
        EXPECT_EQ(navi::g_keyLayout, c.layout) << c.oem;
        EXPECT_EQ(navi::g_gapiKeys, c.gapi) << c.oem;
        EXPECT_EQ((std::array<std::uint16_t, 4>{navi::g_appKeys[0], navi::g_appKeys[1], navi::g_appKeys[2],
                                                navi::g_appKeys[3]}),
                  c.keys)
            << c.oem;
        // Only the OBX model with CE 5.0 shows a box; 4.10 and 4.20 pick types 9 and 21 silently.
        if (c.message) {
            ASSERT_EQ(boxes.shown.size(), 1u) << c.oem;
            EXPECT_EQ(boxes.shown[0], u"not valid OBX Platform(neither .NET4.1 nor .NET4.2");
        } else {
            EXPECT_TRUE(boxes.shown.empty()) << c.oem;
        }
    }
}

TEST_F(NaviAppTest, MemoryCheckCountsEveryByteOfStoreAndMemory) {
    struct Case {
        const char* ini;
        std::vector<int> answers;
        bool goesOn;
        std::size_t boxes;
    };
    // Free store and free memory are added together and compared with 15,000,000 bytes: 0 +
    // 15,000,000 and 10,000,000 + 5,000,000 pass, 14,999,999 fails. 4,294,967,296 bytes of store
    // alone must also pass, which needs a sum wider than 32 bits.
    const Case cases[] = {
        {"storefree=0\nmemfree=15000000\n", {}, true, 0},
        {"storefree=10000000\nmemfree=5000000\n", {}, true, 0},
        {"storefree=4294967296\nmemfree=0\n", {}, true, 0},          // 4 GiB free store is plenty
        {"storefree=0\nmemfree=14999999\n", {IDYES}, false, 1},      // end the program? yes
        {"storefree=0\nmemfree=14999999\n", {IDNO, IDYES}, true, 2}, // go on with too little
        {"storefree=0\nmemfree=14999999\n", {IDNO, IDNO}, false, 2},
    };
    for (const Case& c : cases) {
        Ini(c.ini);
        boxes.shown.clear();
        boxes.answers = c.answers;
        CNaviApp app;
        EXPECT_EQ(app.CheckMemory(), c.goesOn) << c.ini;
        ASSERT_EQ(boxes.shown.size(), c.boxes) << c.ini;
        // The first box is string 153. IDYES there ends the start at once. IDNO leads to string
        // 154, where IDYES goes on and IDNO ends.
        if (c.boxes >= 1) {
            EXPECT_EQ(boxes.shown[0], Text(153));
        }
        if (c.boxes >= 2) {
            EXPECT_EQ(boxes.shown[1], Text(154));
        }
    }
}

// The ini names SD Card first, yet CF Card is expected, so the order of the card lines alone does
// not pick the card. Storage Card is skipped for lacking MapData, and the handheld's own MapData
// is never taken.
TEST_F(NaviAppTest, MapDataOnTheFirstCardInListingOrder) {
    root.MakeFile("Storage Card/readme.txt", "no map here");
    root.MakeFile("CF Card/MapData/x", "x");
    root.MakeFile("SD Card/MapData/x", "x");
    root.MakeFile("MapData/x", "x"); // the handheld's own folder is not a card
    Ini("card=SD Card\ncard=CF Card\ncard=Storage Card\n");
    CNaviApp app;
    ASSERT_TRUE(app.FindMapDataFolder());
    EXPECT_EQ(std::u16string(navi::g_dataFolder.GetString()), u"CF Card\\MapData");
    EXPECT_EQ(std::u16string(navi::g_cardFolder.GetString()), u"CF Card");

    Ini("card=Storage Card\n");
    // With only a card that has no MapData the search fails quietly; the notice belongs to the
    // start-up, as the next test shows.
    EXPECT_FALSE(app.FindMapDataFolder());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(NaviAppTest, WithoutMapDataTheStartEndsWithString164) {
    root.MakeFile("Storage Card/readme.txt", "no map here");
    // The model and memory pass here, so the missing map data is the only thing that stops the
    // start.
    Ini("oem=hp iPAQ h2200\nceversion=4.20\nmemfree=20000000\n");
    CNaviApp app;
    EXPECT_FALSE(app.InitInstance());
    // A failed start gives a nonzero exit code, while the refused second instance below gives 0.
    EXPECT_NE(app.ExitInstance(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], Text(164));
}

TEST_F(NaviAppTest, ASecondStartEndsAtOnceWithoutAWord) {
    Ini("oem=hp iPAQ h2200\nmemfree=20000000\n");
    // Another process runs on this root and holds the name.
    int ask[2], told[2];
    // Two pipes order the processes: the child writes on told once it holds the named mutex, and
    // waits to read from ask before it exits.
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(told), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        // The child takes the mutex with initial ownership and keeps it until the parent writes on
        // ask.
        HANDLE m = CreateMutexW(nullptr, TRUE, u"Velko");
        const char ready = m ? '1' : '0';
        (void)!::write(told[1], &ready, 1);
        char done;
        (void)!::read(ask[0], &done, 1);
        ::_exit(0);
    }
    char ready = 0;
    ASSERT_EQ(::read(told[0], &ready, 1), 1);
    // A '0' here means the child could not create the mutex, so the rest of the test would prove
    // nothing.
    ASSERT_EQ(ready, '1');
    {
        CNaviApp app;
        EXPECT_FALSE(app.InitInstance());
        // A second instance stops with exit code 0 and shows no box, unlike the failure to find
        // map data.
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_TRUE(boxes.shown.empty());
    (void)!::write(ask[1], "x", 1);
    ::waitpid(other, nullptr, 0);
    // The child has exited by now, since waitpid returned, so the name is free again for the last
    // check.
    for (int fd : {ask[0], ask[1], told[0], told[1]}) ::close(fd);

    // Once it has gone, a start gets past the check (and stops later for want of map data).
    CNaviApp app;
    EXPECT_TRUE(app.TakeInstanceMutex());
}

} // namespace
