/*
 * Tests the serial-port layer against host pseudo-terminals and in-process lines: port-name
 * parsing, how ports map to device paths, which devices open, line settings, queue status, purge,
 * time-outs, reads and writes. Tests on the SerialRoot fixture run under a fresh temporary device
 * root; the others set per-port overrides and clear them themselves.
 */
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/Serial.h"
#include "platform/serial/SerialLine.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(Serial, PortNames) {
    // Only COMn or COMn: in any case gives a number; extra characters, no digits, another device
    // name, COM999: and a null name all give 0.
    const struct {
        const char16_t* name;
        int expected;
    } cases[] = {{u"COM1:", 1}, {u"com12", 12}, {u"Com3:", 3}, {u"COM", 0},     {u"COM1x", 0},
                 {u"LPT1:", 0}, {u"COM1::", 0}, {u"COM:", 0},  {u"COM999:", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(CommPortNumber(c.name), c.expected);
}

class SerialRoot : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velko-serial-XXXXXX";
        // mkdtemp replaces the Xs in place and creates the folder, so pattern then holds the
        // unique path the root is set to.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        DeviceRoot::SetRoot(dir);
    }
    void TearDown() override {
        // Drops settings a test overrode, so a com mapping cannot leak into later tests.
        DeviceRoot::ClearOverrides();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(SerialRoot, DevicePathsFromTheRootAndItsSettings) {
    EXPECT_EQ(CommDevicePath(3), DeviceRoot::Root() + "/dev/COM3");
    DeviceRoot::OverrideSetting("com3", "/dev/ttyUSB0");
    EXPECT_EQ(CommDevicePath(3), "/dev/ttyUSB0");
    // A relative setting is taken under the device root, an absolute one as it stands.
    DeviceRoot::OverrideSetting("com4", "dev/gps");
    EXPECT_EQ(CommDevicePath(4), DeviceRoot::Root() + "/dev/gps");
}

TEST_F(SerialRoot, OnlyTerminalsOpen) {
    std::filesystem::create_directories(dir + "/dev");
    std::FILE* f = std::fopen((dir + "/dev/COM2").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A plain file at the mapped path exists but is not a terminal, so the open is refused with
    // ERROR_ACCESS_DENIED rather than reported as not found.
    EXPECT_EQ(CreateCommW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateCommW(u"COM5:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A name that is no COM port fails as not found, like a port whose device is missing.
    EXPECT_EQ(CreateCommW(u"PRN:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A symlink under the root's dev folder to a pseudo-terminal is the default mapping.
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    std::filesystem::create_symlink(line.DevicePath(), dir + "/dev/COM6");
    HANDLE port = CreateCommW(u"COM6:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsCommHandle(port));
    CloseHandle(port);
}

TEST(Serial, LineSettingsQueuesAndPurge) {
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    // No fixture here, so the port is mapped by an override that the test clears itself at its
    // end.
    DeviceRoot::OverrideSetting("com8", line.DevicePath());
    HANDLE port = CreateCommW(u"COM8:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);

    DCB dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    // 12345 baud, a byte size of 9 and mark parity are refused; for each accepted case only the
    // baud rate is checked on reading back.
    const struct {
        DWORD baud;
        BYTE size, parity, stop;
        bool ok;
    } cases[] = {{2400, 8, NOPARITY, ONESTOPBIT, true},    {57600, 8, NOPARITY, ONESTOPBIT, true},
                 {9600, 7, EVENPARITY, TWOSTOPBITS, true}, {4800, 8, ODDPARITY, ONESTOPBIT, true},
                 {12345, 8, NOPARITY, ONESTOPBIT, false},  {4800, 9, NOPARITY, ONESTOPBIT, false},
                 {4800, 8, MARKPARITY, ONESTOPBIT, false}};
    for (const auto& c : cases) {
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        EXPECT_EQ(SetCommState(port, &dcb) != 0, c.ok) << c.baud;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            continue;
        }
        DCB back;
        ASSERT_TRUE(GetCommState(port, &back));
        // A pseudo-terminal keeps the speed but forces 8 bits without parity.
        EXPECT_EQ(back.BaudRate, c.baud);
    }
    dcb.BaudRate = 4800;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(port, &dcb));

    COMSTAT status;
    // Starts errors at 1 so that reading 0 shows ClearCommError wrote it.
    DWORD errors = 1;
    ASSERT_TRUE(ClearCommError(port, &errors, &status));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(status.cbInQue, 0u);
    ASSERT_EQ(line.Write("hello", 5), 5u);
    // The pseudo-terminal hands bytes to the port side when the kernel does, so the test waits up
    // to 5000 ms for all 5 before checking cbInQue.
    ASSERT_TRUE(line.WaitDeviceQueued(5, 5000));
    ASSERT_TRUE(ClearCommError(port, &errors, &status));
    EXPECT_EQ(status.cbInQue, 5u);
    ASSERT_TRUE(PurgeComm(port, PURGE_RXCLEAR | PURGE_RXABORT));
    ASSERT_TRUE(ClearCommError(port, &errors, &status));
    EXPECT_EQ(status.cbInQue, 0u);

    // With interval MAXDWORD and no totals a read returns at once, empty.
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = MAXDWORD;
    ASSERT_TRUE(SetCommTimeouts(port, &t));
    char buffer[8];
    DWORD read = 99;
    ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);
    DWORD written = 0;
    ASSERT_TRUE(WriteComm(port, "abc", 3, &written));
    EXPECT_EQ(written, 3u);
    char got[8] = {};
    std::size_t n = 0;
    // The written bytes may arrive in pieces: up to 50 reads of up to 100 ms each gather them
    // until all 3 are in.
    for (int i = 0; i < 50 && n < 3; ++i) n += line.Read(got + n, sizeof got - n, 100);
    EXPECT_EQ(std::string(got, n), "abc");

    CloseHandle(port);
    // The handle is replaced with INVALID_HANDLE_VALUE in the call itself, so the closed value is
    // not used again and the call must fail with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(GetCommState(port = INVALID_HANDLE_VALUE, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DeviceRoot::ClearOverrides();
}

// A line attached to a port stands for its device: what is fed is all queued at once, reads take
// it in order without waiting, writes are kept, a purge drops what was received; detached, the
// port is its (missing) device again while a handle opened before keeps the line.
TEST_F(SerialRoot, AnAttachedLineIsThePortsDevice) {
    auto line = std::make_shared<SerialLine>();
    // Attaching before the open is what makes COM9: open the line, though the fresh root has no
    // device for it.
    AttachSerialLine(9, line);
    HANDLE port = CreateCommW(u"COM9:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsCommHandle(port));

    DCB dcb;
    dcb.BaudRate = 38400;
    ASSERT_TRUE(SetCommState(port, &dcb));
    dcb.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(port, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DCB back;
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, 38400u);

    // A read that would wait on a device takes what is queued at once (here nothing).
    COMMTIMEOUTS t;
    // A 1000 ms total read time-out would make a device read wait; the line's read still returns 0
    // at once.
    t.ReadTotalTimeoutConstant = 1000;
    ASSERT_TRUE(SetCommTimeouts(port, &t));
    char buffer[8];
    DWORD read = 99;
    ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);

    line->Feed("$GPGGA,1\r\n", 10);
    line->Feed("$GP", 3);
    COMSTAT status;
    DWORD errors = 1;
    ASSERT_TRUE(ClearCommError(port, &errors, &status));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(status.cbInQue, 13u);
    // Both feeds queue 10 + 3 = 13 bytes; the 8-byte buffer takes "$GPGGA,1" first and the next
    // read the remaining 5, "\r\n$GP".
    ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "$GPGGA,1");
    ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "\r\n$GP");
    EXPECT_EQ(line->Queued(), 0u);

    DWORD written = 0;
    ASSERT_TRUE(WriteComm(port, "ab", 2, &written));
    ASSERT_TRUE(WriteComm(port, "c", 1, &written));
    // written reports only the last call's count, not a running total.
    EXPECT_EQ(written, 1u);
    const std::vector<BYTE> sent = line->Sent();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "abc");
    // A program that writes without end is counted, not kept whole.
    const std::vector<char> more(SerialLine::kKeptSent, 'x');
    // After the 3 bytes already kept, only kKeptSent - 3 of these fit, yet all kKeptSent are
    // counted.
    ASSERT_TRUE(WriteComm(port, more.data(), static_cast<DWORD>(more.size()), &written));
    EXPECT_EQ(line->SentBytes(), SerialLine::kKeptSent + 3);
    EXPECT_EQ(line->Sent().size(), SerialLine::kKeptSent);

    line->Feed("xyz", 3);
    ASSERT_TRUE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_EQ(line->Queued(), 0u);

    AttachSerialLine(9, nullptr);
    // Detached, COM9: maps to its missing device again, so a new open fails as not found.
    EXPECT_EQ(CreateCommW(u"COM9:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    line->Feed("1", 1);
    // The handle opened earlier still holds the line, so a byte fed after detaching is read
    // through it.
    ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "1");
    CloseHandle(port);
}

} // namespace
