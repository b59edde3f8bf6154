// The receiver's stores closed as a program ends, on the sample device's tables: the order they
// close in (the order they are opened: stock, traffic, short texts, weather, the frequency
// scanner, markup news) and the time each save file carries afterwards.
#include "broadcast/StoreClose.h"
#include "broadcast/tests/ContentFixture.h"
#include "platform/files/WholeFile.h"
#include "tools/mkdevice/BroadcastContent.h"
#include "tools/mkdevice/BroadcastStage.h"
#include "tools/mkdevice/DeviceBuilder.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

class StoreCloseTest : public ContentFixture {
protected:
    void SetUp() override {
        const mkdev::DeviceLayout layout(m_root.Host(""));
        for (const std::string& folder : {layout.mrData, layout.mapData + "/DARC"})
            std::filesystem::create_directories(folder);
        mkdev::WriteBroadcastFiles(layout, {0x00060001, 0x00060002, 0x80020001});
        mkdev::WriteBroadcastContentFiles(layout);
    }
    void TearDown() override { ObserveWrittenFiles(nullptr); }

    static CString MapFolder() { return CString(u"\\Storage Card\\MapData"); }
    // The six stores opened as the program opens them.
    static void OpenAll() {
        CStock::instance()->openFile(MapFolder());
        CTraffic::instance()->openFile(MapFolder());
        CShortText::instance()->openFile(MapFolder());
        CWeather::instance()->openFile(MapFolder());
        CFreqScanner::instance()->openFile(MapFolder());
        CMarkup::instance()->openFile(MapFolder());
    }
    static std::string SaveFile(const char* name) { return std::string("My Documents/Velko/") + name; }
    std::int64_t ClockSeconds() { return m_clock.UtcMilliseconds() / 1000; }
    struct ::stat Stat(const std::string& relative) {
        struct ::stat st {};
        EXPECT_EQ(::stat(m_root.Host(relative).c_str(), &st), 0) << relative;
        return st;
    }
    void SetWritten(const std::string& relative, std::int64_t seconds) {
        struct timeval times[2]{};
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
        ASSERT_EQ(::utimes(m_root.Host(relative).c_str(), times), 0);
    }
};

// The save files are written in the order the stores close, and the scanner, which keeps no save
// file, closes between the weather and the markup news: still open when the weather's file is
// written, closed when the news file is. Stores that cannot be written are told in that order.
TEST_F(StoreCloseTest, TheStoresCloseInTheOrderTheyOpen) {
    OpenAll();
    ASSERT_GT(CFreqScanner::instance()->GetLocalNum(), 0);
    std::vector<std::pair<std::string, bool>> written; // file, scanner still open
    ObserveWrittenFiles([&](const std::string& path, const struct stat&) {
        written.emplace_back(BaseName(path), CFreqScanner::instance()->GetLocalNum() > 0);
    });
    EXPECT_TRUE(CloseContentStores().empty());
    ObserveWrittenFiles(nullptr);
    const std::vector<std::pair<std::string, bool>> expected = {{"SIMStore.bin", true},
                                                                {"STIStore.bin", true},
                                                                {"STSStore.bin", true},
                                                                {"WIMStore.bin", true},
                                                                {"MDSStore.bin", false}};
    EXPECT_EQ(written, expected);

    // A folder where each save file belongs: none can be written, each is told, in the same order.
    for (const char* name :
         {"SIMStore.bin", "STIStore.bin", "STSStore.bin", "WIMStore.bin", "MDSStore.bin"}) {
        std::filesystem::remove(m_root.Host(SaveFile(name)));
        m_root.MakeFile(SaveFile(name) + "/in-the-way", "");
    }
    OpenAll();
    const std::vector<std::string> unsaved = CloseContentStores();
    ASSERT_EQ(unsaved.size(), 5u);
    const char* order[] = {"SIMStore", "STIStore", "STSStore", "WIMStore", "MDSStore"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NE(
            unsaved[i].find(std::string("/My Documents/Velko/") + order[i] + ".bin could not be written"),
            std::string::npos)
            << unsaved[i];
}

// A save file is taken back at the next start only while its time is fresh (STIStore.bin 15
// minutes, SIMStore.bin 30, MDSStore.bin 240, STSStore.bin and WIMStore.bin 1440): every close
// dates it. A close that finds the bytes in the file already writes nothing (same file, same
// bytes) and still gives it the close's time: a store reopened and closed again a minute before
// its file would have gone stale starts another whole span.
TEST_F(StoreCloseTest, EachCloseDatesItsSaveFileEvenWithItsBytesUnchanged) {
    struct Case {
        const char* file;
        int freshMinutes;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"STIStore.bin", 15, [] { CTraffic::instance()->openFile(MapFolder()); }},
        {"SIMStore.bin", 30, [] { CStock::instance()->openFile(MapFolder()); }},
        {"MDSStore.bin", 240, [] { CMarkup::instance()->openFile(MapFolder()); }},
        {"STSStore.bin", 1440, [] { CShortText::instance()->openFile(MapFolder()); }},
        {"WIMStore.bin", 1440, [] { CWeather::instance()->openFile(MapFolder()); }},
    };
    // The first close writes every file (none was there), each with the time of the close.
    OpenAll();
    ASSERT_TRUE(CloseContentStores().empty());
    for (const Case& c : cases) EXPECT_EQ(Stat(SaveFile(c.file)).st_mtim.tv_sec, ClockSeconds()) << c.file;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = SaveFile(c.file);
        // Written a minute short of going stale: still taken back.
        SetWritten(file, ClockSeconds() - (c.freshMinutes - 1) * 60);
        const struct ::stat before = Stat(file);
        const std::string bytes = m_root.Read(file);
        AdvanceMinutes(1);
        c.open();
        ASSERT_TRUE(CloseContentStores().empty());
        const struct ::stat after = Stat(file);
        // Nothing written: the same file with the same bytes, now dated by this close.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(m_root.Read(file), bytes);
        EXPECT_EQ(after.st_mtim.tv_sec, ClockSeconds());
    }
}
