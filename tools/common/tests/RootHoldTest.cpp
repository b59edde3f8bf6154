// The device root's one lock as the tools take it: refused while another holds it (at once, or
// after the wait), taken once the other lets go, and for a file with no root named, refused when
// any folder above the file is held.
#include "tools/common/RootHold.h"

#include "platform/threads/InstanceName.h"
#include "platform/threads/Threads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A holder of a root's lock, as velko or velko-mkdevice holds it.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& root) {
        bool elsewhere = false;
        m_fds = HoldDeviceRootName(root, kVelkoInstanceName, elsewhere);
    }
    ~OtherHolder() { LetGo(); }
    bool Holds() const { return !m_fds.empty(); }
    void LetGo() {
        for (int fd : m_fds) ::close(fd);
        m_fds.clear();
    }

private:
    std::vector<int> m_fds;
};

class RootHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velko-roothold-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "dev" / "Storage Card" / "VelkoData");
        fs::create_directories(m_dir / "other");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* relative) const { return (m_dir / relative).string(); }

    fs::path m_dir;
};

TEST_F(RootHoldTest, RefusesAHeldRootAndNamesIt) {
    OtherHolder other(Path("dev"));
    ASSERT_TRUE(other.Holds());
    velko::RootHold hold;
    ::testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(hold.Take("velko-test", Path("dev"), 300ms));
    const auto waited = std::chrono::steady_clock::now() - began;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(hold.Held());
    // It waited its turn, then gave up.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);
    EXPECT_EQ(said.rfind("velko-test: the device root " + Path("dev") + " is held by another program", 0), 0u)
        << said;
    EXPECT_NE(said.find("nothing was written"), std::string::npos) << said;
}

TEST_F(RootHoldTest, TakesTheRootOnceTheOtherLetsGo) {
    OtherHolder other(Path("dev"));
    ASSERT_TRUE(other.Holds());
    std::thread letGo([&] {
        std::this_thread::sleep_for(200ms);
        other.LetGo();
    });
    velko::RootHold hold;
    const bool taken = hold.Take("velko-test", Path("dev"), 5s);
    letGo.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(hold.Held());
    // Held now: a third program is refused, and takes it once this hold ends.
    OtherHolder third(Path("dev"));
    EXPECT_FALSE(third.Holds());
    hold.Release();
    OtherHolder fourth(Path("dev"));
    EXPECT_TRUE(fourth.Holds());
}

TEST_F(RootHoldTest, AFileIsRefusedWhenAnyFolderAboveItIsHeld) {
    struct Case {
        const char* held; // the folder another program holds
        bool taken;
    };
    const Case cases[] = {
        {"dev", false},                         // the device root itself
        {"dev/Storage Card", false},            // a folder between
        {"dev/Storage Card/VelkoData", false},  // the file's own folder
        {"other", true},                        // a root beside it
        {"dev/Storage Card/VelkoData/x", true}, // a folder below the file's
    };
    for (const Case& c : cases) {
        OtherHolder other(Path(c.held));
        ASSERT_TRUE(other.Holds()) << c.held;
        velko::RootHold hold;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(hold.TakeAbove("velko-test", Path("dev/Storage Card/VelkoData/tR.vkp"), 0ms), c.taken)
            << c.held;
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Refused: the held folder named, and none of the folders stays held (the other's next
        // step is not stopped).
        if (!c.taken) {
            EXPECT_NE(said.find("the device root " + Path(c.held) + " is held"), std::string::npos) << said;
            other.LetGo();
            OtherHolder root(Path("dev"));
            EXPECT_TRUE(root.Holds()) << c.held;
        }
    }
}

} // namespace
