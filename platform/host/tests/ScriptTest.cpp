#include "platform/base/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/files/Files.h"
#include "platform/host/Script.h"
#include "platform/serial/Serial.h"
#include "platform/serial/SerialLine.h"
#include "platform/threads/Threads.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Script, ParsesEveryCommand) {
    const std::string text = "# comment\n"
                             "tap 10 20\n"
                             "pen down 1 2\npen move 3 4\npen up 5 6\n"
                             "key app1\nkey a down\nkey 0x25 up\n"
                             "text \"가 \\\"b\\\"\"\n"
                             "wait 100   # trailing comment\n"
                             "snapshot step-1.a\n"
                             "answer no\nanswer 4001\n"
                             "serial feed COM3 gps.nmea\n"
                             "activate \"Velko UI demo\"\n"
                             "quit\n";
    std::vector<ScriptCommand> c;
    std::string error;
    ASSERT_TRUE(ParseScript(text, "/s", c, &error)) << error;
    ASSERT_EQ(c.size(), 15u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(c[0].kind, K::Tap);
    EXPECT_EQ(c[0].x, 10);
    EXPECT_EQ(c[0].y, 20);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[3].kind, K::PenUp);
    EXPECT_EQ(c[3].y, 6);
    EXPECT_EQ(c[4].vk, VK_APP1);
    EXPECT_EQ(c[4].keyMode, ScriptCommand::KeyMode::Press);
    EXPECT_EQ(c[5].vk, 'A');
    EXPECT_EQ(c[5].keyMode, ScriptCommand::KeyMode::Down);
    EXPECT_EQ(c[6].vk, VK_LEFT);
    EXPECT_EQ(c[6].keyMode, ScriptCommand::KeyMode::Up);
    EXPECT_EQ(c[7].text, u"가 \"b\"");
    EXPECT_EQ(c[8].ms, 100u);
    EXPECT_EQ(c[9].name, "step-1.a");
    EXPECT_EQ(c[10].answer, IDNO);
    EXPECT_EQ(c[11].answer, 4001);
    EXPECT_EQ(c[12].port, 3);
    EXPECT_EQ(c[12].file, "/s/gps.nmea");
    EXPECT_EQ(c[13].name, "Velko UI demo");
    EXPECT_EQ(c[14].kind, K::Quit);
}

TEST(Script, BrokenLinesAreReportedWithTheirNumber) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"tap 10", "line 2: tap needs X Y"},
        {"tap x 10", "line 2: tap needs X Y"},
        {"pen sideways 1 2", "line 2: pen needs down, move or up"},
        {"key NOSUCHKEY", "line 2: unknown key NOSUCHKEY"},
        {"key a sideways", "line 2: key mode must be down or up"},
        {"text unquoted", "line 2: text needs one quoted text"},
        {"text \"open", "line 2: unterminated quoted text"},
        {"wait -5", "line 2: wait needs milliseconds"},
        {"snapshot ../../etc/passwd", "line 2: snapshot needs a NAME of letters, digits, - _ ."},
        {"answer perhaps", "line 2: unknown answer perhaps"},
        {"serial feed LPT1 f", "line 2: serial feed needs a port COM1 .. COM99"},
        {"fly away", "line 2: unknown command fly"},
        {"clock", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 24:00", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 7:13", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 12:60", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 12:00:61", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 2023-02-29 12:00", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 2024-13-01 12:00", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
        {"clock 12:00 2024-06-15", "line 2: clock needs [YYYY-MM-DD] HH:MM[:SS]"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptCommand> out;
        std::string error;
        EXPECT_FALSE(ParseScript(std::string("wait 1\n") + c.line + "\n", "", out, &error)) << c.line;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(Script, ClockTakesATimeOfDayAndADate) {
    std::vector<ScriptCommand> c;
    std::string error;
    ASSERT_TRUE(ParseScript("clock 14:05\nclock 2024-02-29 23:59:58\n", "", c, &error)) << error;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Clock);
    EXPECT_EQ(c[0].year, 0); // the day stays
    EXPECT_EQ(c[0].hour, 14);
    EXPECT_EQ(c[0].minute, 5);
    EXPECT_EQ(c[0].second, 0);
    EXPECT_EQ(c[1].year, 2024);
    EXPECT_EQ(c[1].month, 2);
    EXPECT_EQ(c[1].day, 29);
    EXPECT_EQ(c[1].hour, 23);
    EXPECT_EQ(c[1].minute, 59);
    EXPECT_EQ(c[1].second, 58);
}

TEST(Script, LoadStopsReadingAtTheSizeLimit) {
    const std::string dir = ::testing::TempDir() + "velko-script-load-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string big = dir + "/big.txt";
    {
        // 4 MiB of comment lines and one more: just over the limit.
        std::ofstream out(big, std::ios::binary);
        const std::string line(63, '#');
        for (int i = 0; i < (4 << 20) / 64; ++i) out << line << '\n';
        out << "quit\n";
    }
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(LoadScript(big, out, &error));
    EXPECT_EQ(error.rfind("script too large: " + big + ": ", 0), 0u) << error;
    // A device that never ends, a folder or a pipe is refused before anything is read.
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), dir, dir + "/pipe"}) {
        error.clear();
        EXPECT_FALSE(LoadScript(path, out, &error)) << path;
        EXPECT_EQ(error.rfind("cannot read the script " + path + ": is a ", 0), 0u) << error;
    }
    // A script under the limit loads, and its files are found beside it.
    {
        std::ofstream small(dir + "/small.txt", std::ios::binary);
        small << "tap 1 2\r\nserial feed COM1 gps.nmea\r\n";
    }
    { std::ofstream(dir + "/gps.nmea") << "$GPGGA,a\r\n"; }
    error.clear();
    ASSERT_TRUE(LoadScript(dir + "/small.txt", out, &error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].file, dir + "/gps.nmea");
    std::filesystem::remove_all(dir);
}

// A window that opens a modal loop as soon as it is tapped.
LRESULT ModalOnTap(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        HWND dialog = CreateWindowExW(0, u"ModalOnTap", u"dlg", WS_POPUP, 0, 0, 50, 50, hwnd, nullptr,
                                      nullptr, nullptr);
        RunModalLoop(dialog, hwnd);
        DestroyWindow(dialog);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(HeadlessHost, ModalLoopWaitingForInputTheScriptDoesNotGiveFailsTheRun) {
    const auto dir = std::filesystem::temp_directory_path() / ("velko-host-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "s.txt") << "tap 100 100\nwait 10\n"; }
    WNDCLASSW wc;
    wc.lpfnWndProc = ModalOnTap;
    wc.lpszClassName = u"ModalOnTap";
    RegisterClassW(&wc);
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    const int code = host.Run([] {
        CreateWindowExW(0, u"ModalOnTap", u"app", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                        nullptr, nullptr);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return static_cast<int>(m.wParam);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(host.Failure(), "the script ended while a modal loop waits for input");
    std::ifstream log(dir / "out" / "host.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("FAILURE\tthe script ended while a modal loop waits for input"), std::string::npos);
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

TEST(HeadlessHost, UnansweredMessageBoxFailsTheRunAndIsLogged) {
    const auto dir = std::filesystem::temp_directory_path() / ("velko-host-mb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "s.txt") << "answer yes\nwait 5\n"; }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    int first = 0;
    int second = 0;
    const int code = host.Run([&] {
        MSG m;
        // The boxes come from a timer inside the script's wait, after its answer was given.
        const UINT_PTR timer = SetTimer(nullptr, 0, 3, nullptr);
        while (GetMessageW(&m, nullptr, 0, 0)) {
            if (m.message == WM_TIMER && !first) {
                KillTimer(nullptr, timer);
                first = MessageBoxW(nullptr, u"하나", u"cap", MB_YESNO);
                second = MessageBoxW(nullptr, u"둘", u"cap", MB_YESNO);
            }
            DispatchMessageW(&m); // the shell stand-ins paint
        }
        return 0;
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(first, IDYES);
    EXPECT_EQ(second, IDCANCEL);
    std::ifstream log(dir / "out" / "msgbox.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\tcap\t하나\t0004\t6\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\tcap\t둘\t0004\tunanswered\n"), std::string::npos) << all;
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

TEST(HeadlessHost, AnswersAtTheScriptsHeadReachBoxesBeforeTheLoop) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-head-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The first two answers lead the script; the third comes after a wait, too late for a box
    // shown before the message loop runs.
    { std::ofstream(dir / "s.txt") << "answer no\nanswer yes\nwait 5\nanswer no\n"; }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    int answers[3] = {};
    const int code = host.Run([&] {
        // A program's start-up: boxes before any message is fetched.
        answers[0] = MessageBoxW(nullptr, u"하나", u"cap", MB_YESNO);
        answers[1] = MessageBoxW(nullptr, u"둘", u"cap", MB_YESNO);
        answers[2] = MessageBoxW(nullptr, u"셋", u"cap", MB_YESNO);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        return 0;
    });
    EXPECT_EQ(answers[0], IDNO);
    EXPECT_EQ(answers[1], IDYES);
    EXPECT_EQ(answers[2], IDCANCEL);
    EXPECT_EQ(code, 3); // the third box had no answer yet
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

// A clock at the script's head is the local time the program starts with; one later in the
// script sets the time there, and the time runs on from each.
TEST(HeadlessHost, ClocksSetTheLocalTimeBeforeTheStartAndDuringTheRun) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-clock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "s.txt")
            << "clock 2024-06-15 12:00\nwait 1500\nclock 21:30:05\nwait 2200\nquit\n";
    }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    std::vector<SYSTEMTIME> seen;
    const int code = host.Run([&] {
        SYSTEMTIME t;
        GetLocalTime(&t);
        seen.push_back(t);
        // Looked at on the first timer after each script wait (every 500 ms).
        SetTimer(nullptr, 0, 500, nullptr);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) {
            if (m.message == WM_TIMER) {
                GetLocalTime(&t);
                seen.push_back(t);
            }
            DispatchMessageW(&m);
        }
        return 0;
    });
    EXPECT_EQ(code, 0) << host.Failure();
    ASSERT_GE(seen.size(), 5u);
    auto hms = [](const SYSTEMTIME& t) { return t.wHour * 3600 + t.wMinute * 60 + t.wSecond; };
    EXPECT_EQ(seen[0].wYear, 2024);
    EXPECT_EQ(seen[0].wMonth, 6);
    EXPECT_EQ(seen[0].wDay, 15);
    EXPECT_EQ(hms(seen[0]), 12 * 3600);
    EXPECT_EQ(hms(seen[1]), 12 * 3600); // 500 ms later: still 12:00:00
    EXPECT_EQ(hms(seen[2]), 12 * 3600 + 1);
    // From 1500 ms on: 21:30:05 of the same day, then 500 ms a timer to 3500 ms.
    EXPECT_EQ(seen[4].wDay, 15);
    EXPECT_EQ(hms(seen[4]), 21 * 3600 + 30 * 60 + 5);
    EXPECT_EQ(hms(seen.back()), 21 * 3600 + 30 * 60 + 7);
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

// A serial feed whose file cannot be read (not there, a folder, a pipe without a writer, more than
// a feed holds) is an error of the script's line, found as the script is read: the run does not
// start, and a pipe is not waited on.
TEST(HeadlessHost, AFeedThatCannotBeReadStopsTheScriptBeforeItRuns) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-feeds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.nmea", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(kMaxSerialFeedBytes));
        big.put('\n');
    }
    { std::ofstream(dir / "fine.nmea") << "$GPGGA,a\r\n"; }
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"none.nmea", ": cannot open (No such file or directory)"},
        {"folder", ": is a folder, not a file"},
        {"pipe", ": is a pipe, not a file"},
        {"big.nmea", ": " + std::to_string(kMaxSerialFeedBytes + 1) + " bytes, more than the " +
                         std::to_string(kMaxSerialFeedBytes) + " this input may hold"},
    };
    for (const auto& c : cases) {
        const std::string script = (dir / "s.txt").string();
        {
            std::ofstream(script) << "serial feed COM7 fine.nmea\nwait 5\nserial feed COM7 " << c.name
                                  << "\n";
        }
        HostOptions options;
        options.script = script;
        options.outDir = (dir / "out").string();
        HeadlessHost host(options);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(host.Prepare(&error)) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
        EXPECT_EQ(error, script + ":3: serial feed: cannot read " + (dir / c.name).string() + c.why);
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.name << ": the run was prepared";
    }
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

// A feed's file taken away after the script was read fails the run at the feed's line.
TEST(HeadlessHost, AFeedFileGoneByItsMomentFailsTheRun) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-gone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string feed = (dir / "gps.nmea").string();
    { std::ofstream(feed) << "$GPGGA,a\r\n"; }
    { std::ofstream(dir / "s.txt") << "wait 5\nserial feed COM7 gps.nmea\nwait 5\n"; }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    std::filesystem::remove(feed);
    const int code = host.Run([] {
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        return static_cast<int>(m.wParam);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(host.Failure(), (dir / "s.txt").string() + ":2: cannot read " + feed);
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

} // namespace

// A worker that sleeps in a loop waits for the script's time instead of moving it: after the
// script's one second the clock has moved one second, and the worker has had each of its 100 ms
// turns on the way.
TEST(HeadlessHost, WorkersSleepInTheScriptsTimeWithoutMovingIt) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-time-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "s.txt") << "wait 1000\nquit\n"; }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    std::int64_t startUtc = 0, endUtc = 0;
    std::atomic<int> turns{0};
    std::atomic<bool> loopEnded{false};
    const int code = host.Run([&] {
        startUtc = TheClock().UtcMilliseconds();
        StopSignal stop;
        auto* clock = dynamic_cast<SimulatedClock*>(&TheClock());
        if (clock) clock->AddWorker();
        std::thread worker([&] {
            // Each turn takes a little real time before it counts, as real work does.
            while (stop.Sleep(100)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!loopEnded.load()) ++turns;
            }
            if (clock) clock->RemoveWorker();
        });
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        loopEnded = true;
        endUtc = TheClock().UtcMilliseconds();
        stop.Signal();
        worker.join();
        return 0;
    });
    EXPECT_EQ(code, 0) << host.Failure();
    EXPECT_EQ(endUtc - startUtc, 1000);
    // Its turns at 100 to 1000 ms all came before the script's quit: a worker due at the time a
    // command runs has its turn first, however long the turn takes, so that runs repeat.
    EXPECT_EQ(turns.load(), 10);
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

// A fed port is read in the script's time: a worker that reads COM5 every 100 ms, as the GPS
// reader does, finds each feed whole at its first read after the feed's moment (250 ms: read at
// 300; 750 ms: at 800), and nothing between. The port is the script's only while it runs.
TEST(HeadlessHost, AFeedIsReadAtTheFirstReadAfterItsMoment) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-feed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "a.nmea", std::ios::binary) << "$GPGGA,a\r\n"; }
    { std::ofstream(dir / "b.nmea", std::ios::binary) << "$GPRMC,b\r\n"; }
    {
        std::ofstream(dir / "s.txt")
            << "wait 250\nserial feed COM5 a.nmea\nwait 500\nserial feed COM5 b.nmea\n"
               "wait 300\nquit\n";
    }
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    std::vector<std::string> reads;
    const int code = host.Run([&] {
        StopSignal stop;
        auto* clock = dynamic_cast<SimulatedClock*>(&TheClock());
        if (clock) clock->AddWorker();
        std::thread worker([&] {
            HANDLE port =
                CreateCommW(u"COM5:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            const std::uint64_t start = TheClock().TickCount();
            while (port != INVALID_HANDLE_VALUE && stop.Sleep(100)) {
                COMSTAT status;
                DWORD errors = 0;
                char buffer[64];
                DWORD read = 0;
                if (!ClearCommError(port, &errors, &status) || status.cbInQue == 0) continue;
                ReadComm(port, buffer, std::min<DWORD>(status.cbInQue, sizeof buffer), &read);
                reads.push_back(std::to_string(TheClock().TickCount() - start) + " " +
                                std::string(buffer, read));
            }
            if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
            if (clock) clock->RemoveWorker();
        });
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        stop.Signal();
        worker.join();
        return 0;
    });
    EXPECT_EQ(code, 0) << host.Failure();
    EXPECT_EQ(reads, (std::vector<std::string>{"300 $GPGGA,a\r\n", "800 $GPRMC,b\r\n"}));
    EXPECT_EQ(AttachedSerialLine(5), nullptr);
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

namespace {

std::vector<std::uint64_t> g_tapTicks;

LRESULT RecordTaps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP) g_tapTicks.push_back(TheClock().TickCount());
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

// A loop of the user-interface thread's own (it pumps its messages and sleeps 700 ms a turn, as
// the simulated drive does) never idles in GetMessage: the script still goes on in its sleeps,
// and its taps, waits and frames keep the script's time.
TEST(HeadlessHost, TheScriptGoesOnWhileTheUiThreadSleepsInALoopOfItsOwn) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("velko-host-loop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "s.txt") << "wait 1000\ntap 50 60\nsnapshot during\nwait 2000\ntap 70 80\n"; }
    WNDCLASSW wc;
    wc.lpfnWndProc = RecordTaps;
    wc.lpszClassName = u"RecordTaps";
    RegisterClassW(&wc);
    HostOptions options;
    options.script = (dir / "s.txt").string();
    options.outDir = (dir / "out").string();
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    g_tapTicks.clear();
    std::uint64_t start = 0, loopEnd = 0;
    const int code = host.Run([&] {
        CreateWindowExW(0, u"RecordTaps", u"app", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                        nullptr, nullptr);
        start = TheClock().TickCount();
        MSG m;
        for (int turn = 0; turn < 10; ++turn) {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            SleepInLoop(700);
        }
        loopEnd = TheClock().TickCount();
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        return 0;
    });
    EXPECT_EQ(code, 0) << host.Failure();
    // Ten turns of 700 ms, however the script's commands fell into them.
    EXPECT_EQ(loopEnd - start, 7000u);
    // The first tap falls due at 1000 ms, inside the second turn's sleep, and is handled by the
    // third turn's pump at 1400; the frame and the next wait come in that turn's sleep, so the
    // second tap falls due at 3400 and is handled at the turn of 3500.
    ASSERT_EQ(g_tapTicks.size(), 2u);
    EXPECT_EQ(g_tapTicks[0] - start, 1400u);
    EXPECT_EQ(g_tapTicks[1] - start, 3500u);
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "frames" / "during.png"));
    std::ifstream log(dir / "out" / "host.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The frame comes in the turn after the tap, when its messages were handled (tick 1400).
    EXPECT_NE(all.find(std::to_string(start + 1400) + "\tsnapshot "), std::string::npos) << all;
    WinResetForTests();
    std::filesystem::remove_all(dir);
}

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define VELKO_ALLOCATED_BYTES 1
#endif
#endif

namespace {

// A scripted run logs each sound it is given (start, name, size, length, flags, hash) and drops the
// sound: hours of spoken prompts must not pile up in memory.
TEST(ScriptRunner, SoundsAreLoggedWithoutKeepingThem) {
    ScriptRunner runner({}, std::filesystem::temp_directory_path().string());
    std::string error;
    ASSERT_TRUE(runner.Install(&error)) << error;
    std::shared_ptr<SoundOutput> output = SoundGetOutput();
    ASSERT_NE(output, nullptr);
    SoundClip clip;
    clip.image.assign(512 * 1024, 0x5A);
    clip.durationMs = 11888;
    clip.flags = 5;
    const std::uint32_t hash = SoundHash(clip.image);
#ifdef VELKO_ALLOCATED_BYTES
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    constexpr int kSounds = 64; // 32 MB of sound
    for (int i = 0; i < kSounds; ++i) {
        clip.startTick = 1000u * static_cast<unsigned>(i);
        output->Play(clip);
    }
#ifdef VELKO_ALLOCATED_BYTES
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_LT(after > before ? after - before : 0, std::size_t{1} << 20) << "the sounds were kept";
#endif
    const std::vector<PlayedSound> sounds = runner.Sounds();
    ASSERT_EQ(sounds.size(), static_cast<std::size_t>(kSounds));
    EXPECT_EQ(sounds[63].startTick, 63000u);
    EXPECT_EQ(sounds[63].bytes, 512u * 1024u);
    EXPECT_EQ(sounds[63].durationMs, 11888u);
    EXPECT_EQ(sounds[63].flags, 5u);
    EXPECT_EQ(sounds[63].hash, hash);
    runner.Uninstall();
}

// Asked for them (VELKO_SOUNDS=1), the run writes each sound's image as sounds/NNNN.wav, numbered
// as the lines of sounds.log; without it there is no such folder.
TEST(ScriptRunner, SoundImagesAreWrittenWhenAskedFor) {
    const auto dir = std::filesystem::temp_directory_path() / ("velko-sounds-" + std::to_string(::getpid()));
    for (const char* keep : {"1", "0"}) {
        std::filesystem::remove_all(dir);
        ::setenv("VELKO_SOUNDS", keep, 1);
        {
            ScriptRunner runner({}, dir.string());
            std::string error;
            ASSERT_TRUE(runner.Install(&error)) << error;
            SoundClip a, b;
            a.image = {'R', 'I', 'F', 'F', 1, 2, 3};
            b.name = u"\\wave\\x.wav";
            b.image = {'R', 'I', 'F', 'F', 9};
            SoundGetOutput()->Play(a);
            SoundGetOutput()->Play(b);
            runner.Uninstall();
            ASSERT_TRUE(runner.WriteLogs());
        }
        ::unsetenv("VELKO_SOUNDS");
        std::ifstream log(dir / "sounds.log");
        std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2) << all;
        if (std::string(keep) == "0") {
            EXPECT_FALSE(std::filesystem::exists(dir / "sounds"));
            continue;
        }
        auto bytes = [](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        EXPECT_EQ(bytes(dir / "sounds" / "0001.wav"), std::string("RIFF\x01\x02\x03", 7));
        EXPECT_EQ(bytes(dir / "sounds" / "0002.wav"), std::string("RIFF\x09", 5));
        EXPECT_FALSE(std::filesystem::exists(dir / "sounds" / "0003.wav"));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
