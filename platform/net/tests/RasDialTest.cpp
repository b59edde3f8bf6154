/*
 * Tests the dial-up emulation against CAxSocket. A device set up as dial-only must refuse socket
 * connections until RasDial brings a call up, and the dialup setting decides which entries fail to
 * dial. Each test writes device.ini into a temporary root and reloads the settings before
 * dialling.
 */
#include "platform/net/AxSocket.h"
#include "platform/net/RasDial.h"

#include "platform/files/tests/TempRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Builds dial parameters by copying in the entry and user names.
RASDIALPARAMS Params(const char16_t* entry, const char16_t* user) {
    RASDIALPARAMS p;
    std::u16string e(entry), u(user);
    std::copy(e.begin(), e.end(), p.szEntryName);
    std::copy(u.begin(), u.end(), p.szUserName);
    return p;
}

// A listening loopback socket; connections are accepted by the kernel's backlog.
struct Listener {
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

} // namespace

TEST(RasDial, ADialOnlyDeviceReachesTheNetworkOnlyWhileACallIsUp) {
    TempRoot root;
    // network=dial makes the device dial-only; the names after fail: are the entries whose dial
    // must fail.
    root.MakeFile("device.ini", "network=dial\ndialup=fail:Internet 011,internet poz\n");
    DeviceRoot::ReloadSettings();
    rasdial::ClearDialLog();
    Listener server;
    // Connect is tried before any call exists and must report the network as unreachable.
    CAxSocket socket(u"127.0.0.1", server.port);
    EXPECT_EQ(socket.Connect(), -1);
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);

    // Starts non-null to check that a failed dial clears the handle.
    HRASCONN c = reinterpret_cast<HRASCONN>(1);
    RASDIALPARAMS failing = Params(u"Internet 011", u"user@portal");
    EXPECT_EQ(RasDial(nullptr, nullptr, &failing, 0, nullptr, &c), ERROR_NO_ANSWER);
    EXPECT_EQ(c, nullptr);
    RASDIALPARAMS poz = Params(u"Internet POZ", u"016");
    // The setting lists this entry in lower case, yet it is still expected to fail.
    EXPECT_NE(RasDial(nullptr, nullptr, &poz, 0, nullptr, &c), 0u);
    RASDIALPARAMS ktf = Params(u"KTF CDMA", u"016");
    // An entry that is not in the fail list dials successfully.
    ASSERT_EQ(RasDial(nullptr, nullptr, &ktf, 0, nullptr, &c), 0u);
    ASSERT_NE(c, nullptr);
    RASCONNSTATUS status;
    ASSERT_EQ(RasGetConnectStatus(c, &status), 0u);
    EXPECT_EQ(status.rasconnstate, RASCS_Connected);
    EXPECT_EQ(rasdial::OpenConnections(), 1);

    EXPECT_EQ(socket.Connect(), 1);
    socket.Close();
    EXPECT_EQ(RasHangUp(c), 0u);
    // A second hang-up of the same handle fails, and a closed handle no longer has a status.
    EXPECT_NE(RasHangUp(c), 0u);
    EXPECT_NE(RasGetConnectStatus(c, &status), 0u);
    // With the call down, the device is unreachable again.
    EXPECT_EQ(socket.Connect(), -1);
    // Every attempt is logged as entry and user, the failed ones included.
    EXPECT_EQ(rasdial::DialLog(),
              (std::vector<std::string>{"Internet 011 user@portal", "Internet POZ 016", "KTF CDMA 016"}));
}

TEST(RasDial, DialRulesOfTheDevice) {
    TempRoot root;
    struct Case {
        const char* ini;
        bool connects;
    } cases[] = {{"", true},
                 {"dialup=ok\n", true},
                 {"dialup=fail\n", false},
                 {"dialup=fail:016,011\n", false},
                 {"dialup=fail:0111\n", true}};
    for (const Case& k : cases) {
        root.MakeFile("device.ini", k.ini);
        DeviceRoot::ReloadSettings();
        RASDIALPARAMS p = Params(u"011", u"wendlecar");
        HRASCONN c = nullptr;
        // The return code and the handle must both agree with the expected outcome.
        EXPECT_EQ(RasDial(nullptr, nullptr, &p, 0, nullptr, &c) == 0, k.connects) << k.ini;
        EXPECT_EQ(c != nullptr, k.connects) << k.ini;
        if (c) RasHangUp(c);
        // A device with its own connection is reachable without a call.
        EXPECT_TRUE(rasdial::NetworkReachable());
    }
    // Each successful dial was hung up, so none stay open.
    EXPECT_EQ(rasdial::OpenConnections(), 0);
}
