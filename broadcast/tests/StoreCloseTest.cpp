// The receiver's stores closed as a program ends, on the sample device's tables: the order they
// close in (the order they are opened: stock, traffic, short texts, weather, the frequency
// scanner, markup news).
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
