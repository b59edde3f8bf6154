/*
 * Wraps one IPv4 TCP client socket behind a Winsock-style interface. SetAddress resolves a host
 * and port into m_address. Connect opens and connects the socket only when the dial-up layer
 * reports the network reachable, and the send and receive calls move bytes until they finish, a
 * time-out passes or the peer closes. Failures return -1 and store a Winsock code through
 * WSASetLastError, translated from errno by SetLastFromErrno. Connect and Close share a use count,
 * so repeated Connect calls on an open socket must be matched by as many Close calls before the
 * descriptor is closed, while the destructor closes it regardless.
 */
#include "platform/net/AxSocket.h"

#include "platform/net/RasDial.h"

#include "platform/base/Text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Pairs a Winsock error code with the message GetErrorText returns for it.
struct ErrorText {
    int code;
    const char16_t* text;
};

// Searched linearly, so entry order does not matter, which is why the host lookup codes can sit
// ahead of the last entry.
constexpr ErrorText kErrorTexts[] = {
    {0, u"No error"},
    {10004, u"Interrupted system call"},
    {10009, u"Bad file number"},
    {10013, u"Permission denied"},
    {10014, u"Bad address"},
    {10022, u"Invalid argument"},
    {10024, u"Too many open sockets"},
    {10035, u"Operation would block"},
    {10036, u"Operation now in progress"},
    {10037, u"Operation already in progress"},
    {10038, u"Socket operation on non-socket"},
    {10039, u"Destination address required"},
    {10040, u"Message too long"},
    {10041, u"Protocol wrong type for socket"},
    {10042, u"Bad protocol option"},
    {10043, u"Protocol not supported"},
    {10044, u"Socket type not supported"},
    {10045, u"Operation not supported on socket"},
    {10046, u"Protocol family not supported"},
    {10047, u"Address family not supported"},
    {10048, u"Address already in use"},
    {10049, u"Can't assign requested address"},
    {10050, u"Network is down"},
    {10051, u"Network is unreachable"},
    {10052, u"Net connection reset"},
    {10053, u"Software caused connection abort"},
    {10054, u"Connection reset by peer"},
    {10055, u"No buffer space available"},
    {10056, u"Socket is already connected"},
    {10057, u"Socket is not connected"},
    {10058, u"Can't send after socket shutdown"},
    {10059, u"Too many references, can't splice"},
    {10060, u"Connection timed out"},
    {10061, u"서버에 접속할 수 없습니다."},
    {10062, u"Too many levels of symbolic links"},
    {10063, u"File name too long"},
    {10064, u"Host is down"},
    {10065, u"No route to host"},
    {10066, u"Directory not empty"},
    {10067, u"Too many processes"},
    {10068, u"Too many users"},
    {10069, u"Disc quota exceeded"},
    {10070, u"Stale NFS file handle"},
    {10071, u"Too many levels of remote in path"},
    {10091, u"Network subsystem is unavailable"},
    {10092, u"Winsock version not supported"},
    {10093, u"Winsock not yet initialized"},
    {11001, u"Host not found"},
    {11002, u"Non-authoritative host not found"},
    {11003, u"Non-recoverable errors"},
    {11004, u"Valid name, no data record of requested type"},
    {10101, u"Graceful disconnect in progress"},
};
// Pins the entry count at 52, so adding or dropping an entry without updating this check fails to
// compile.
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == 52);

// Must run right after the failing call, before anything else can overwrite errno.
void SetLastFromErrno() {
    WSASetLastError(WsaErrorFromErrno(errno));
}

} // namespace

CAxSocket::CAxSocket() = default;

// Adopts an existing descriptor; the destructor will close it, and Connect on it only counts a
// use.
CAxSocket::CAxSocket(SOCKET handle) : m_socket(handle) {}

// Resolves at construction; if that fails the object still exists, but Connect reports host not
// found.
CAxSocket::CAxSocket(const char16_t* host, int port) {
    SetAddress(host, port);
}

// Takes a ready address, so no lookup is made.
CAxSocket::CAxSocket(const sockaddr_in& address) : m_address(address), m_addressValid(true) {}

// Copies only the address, never the descriptor, so the copy starts unconnected and two objects
// never close the same socket.
CAxSocket::CAxSocket(const CAxSocket& other)
    : m_address(other.m_address), m_addressValid(other.m_addressValid) {}

// Closes whatever descriptor is held, ignoring the use count.
CAxSocket::~CAxSocket() {
    if (m_socket != INVALID_SOCKET) ::close(m_socket);
}

// Resets the address and marks it invalid first, so a failed lookup never leaves the previous host
// in place; the port is stored even then.
void CAxSocket::SetAddress(const char16_t* host, int port) {
    m_address = sockaddr_in{};
    m_address.sin_family = AF_INET;
    m_address.sin_port = htons(static_cast<std::uint16_t>(port));
    m_addressValid = false;
    // The host text is converted to the CP949 code page, because the resolver calls take narrow
    // strings; a null host counts as empty and leaves the address invalid.
    const std::string name = host ? Utf16ToCp949(host) : std::string();
    if (name.empty()) return;
    // A leading digit selects dotted-number parsing, so a host name that starts with a digit is
    // never passed to the resolver.
    if (name[0] >= '0' && name[0] <= '9') {
        // inet_aton rather than inet_addr: "255.255.255.255" is an address, bad text is not.
        in_addr a{};
        if (inet_aton(name.c_str(), &a) == 0) {
            WSASetLastError(WSAEINVAL);
            return;
        }
        m_address.sin_addr = a;
        m_addressValid = true;
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Any resolver failure, or an empty result, is reported as host not found.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return;
    }
    // Only the first IPv4 result is used, and the list is freed after it is copied.
    m_address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    m_addressValid = true;
    freeaddrinfo(found);
}

// Returns 1 on success, or -1 with the Winsock code set.
int CAxSocket::Connect() {
    // An open socket is reused: the call only counts one more user, which Close must balance.
    if (m_socket != INVALID_SOCKET) {
        ++m_useCount;
        return 1;
    }
    // A device without its own data connection reaches nothing until a call is dialled.
    if (!rasdial::NetworkReachable()) {
        WSASetLastError(WSAENETUNREACH);
        return -1;
    }
    // An unresolved host would otherwise connect to 0.0.0.0, that is to this machine.
    if (!m_addressValid) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return -1;
    }
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SetLastFromErrno();
        return -1;
    }
    int rc;
    // Retried while a signal interrupts the connect.
    do {
        rc = ::connect(s, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        SetLastFromErrno();
        ::close(s); // a socket whose connection failed is not kept
        return -1;
    }
    m_socket = s;
    // Buffer sizes are set after connecting and their results are ignored, so a refused size
    // leaves the system default.
    const int sendSize = 4096, receiveSize = 32768;
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize);
    // A fresh connection starts with exactly one user.
    m_useCount = 1;
    return 1;
}

// Does nothing when no use is counted, so extra Close calls have no effect; the descriptor is
// closed only when the last user releases it.
void CAxSocket::Close() {
    if (m_useCount == 0) return;
    if (--m_useCount == 0 && m_socket != INVALID_SOCKET) {
        ::close(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

// The time-out bounds the whole transfer, so a peer that trickles bytes cannot hold the caller
// much past it.
int CAxSocket::Transfer(void* buffer, int length, int seconds, bool sending) {
    // Returns the bytes moved, which is fewer than length when the time-out passes or the peer
    // closes; -1 means a hard error, and a zero or negative length moves nothing.
    if (length < 1) return 0;
    if (m_socket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return -1;
    }
    using Clock = std::chrono::steady_clock;
    // A negative seconds means no time-out: the deadline goes unused, and the loop blocks in send
    // or recv without polling.
    const auto deadline = Clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
    auto* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < length) {
        if (seconds >= 0) {
            // Recomputed on each pass: with 5 seconds allowed and 3.2 s gone, poll waits at most
            // 1800 ms, and past the deadline it only checks readiness without waiting.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{m_socket, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
            const int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) {
                SetLastFromErrno();
                return -1;
            }
            // Timed out: the bytes already moved are returned as a count, not as an error.
            if (ready == 0) break;
        }
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = sending ? ::send(m_socket, bytes + done, length - done, MSG_NOSIGNAL)
                                  : ::recv(m_socket, bytes + done, length - done, 0);
        if (n < 0) {
            // A signal, or a readiness report that yields nothing, is retried rather than treated
            // as an error.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            SetLastFromErrno();
            return -1;
        }
        // Zero from recv means the peer closed, so the partial count is returned.
        if (n == 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

// Transfer only reads the buffer when sending, so const is dropped just to share the one routine.
int CAxSocket::SendTimed(const void* buffer, int length, int seconds) {
    return Transfer(const_cast<void*>(buffer), length, seconds, true);
}

// No time-out: blocks until every byte is sent, the peer closes or an error occurs.
int CAxSocket::Send(const void* buffer, int length) {
    return Transfer(const_cast<void*>(buffer), length, -1, true);
}

int CAxSocket::ReceiveTimed(void* buffer, int length, int seconds) {
    return Transfer(buffer, length, seconds, false);
}

// Unlike Receive, takes whatever one recv gives after waiting up to waitMs for readability, and a
// negative waitMs does not wait. Returns kNothingYet when nothing arrived in time, 0 when the peer
// closed and -1 on an error.
int CAxSocket::ReceiveSome(void* buffer, int length, int waitMs) {
    if (length < 1) return 0;
    if (m_socket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return -1;
    }
    for (;;) {
        pollfd p{m_socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs < 0 ? 0 : waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            SetLastFromErrno();
            return -1;
        }
        if (ready == 0) return kNothingYet;
        const ssize_t n = ::recv(m_socket, buffer, static_cast<std::size_t>(length), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
            SetLastFromErrno();
            return -1;
        }
        return static_cast<int>(n);
    }
}

// Blocks until length bytes arrive or the peer closes.
int CAxSocket::Receive(void* buffer, int length) {
    return Transfer(buffer, length, -1, false);
}

// Reads a big-endian 16-bit value and returns the byte count, so a caller can tell a short read,
// which leaves value untouched, from a whole one.
int CAxSocket::ReadU16(WORD& value) {
    WORD raw = 0;
    const int n = Receive(&raw, 2);
    if (n == 2) value = ntohs(raw); // a partial value is not converted
    return n;
}

// Same as ReadU16 for a 32-bit value; only a full 4-byte read updates value.
int CAxSocket::ReadU32(DWORD& value) {
    DWORD raw = 0;
    const int n = Receive(&raw, 4);
    if (n == 4) value = ntohl(raw);
    return n;
}

// Unlike the buffer sizes in Connect, a failure here is reported to the caller.
int CAxSocket::SetOption(int level, int option, const void* value, int size) {
    if (::setsockopt(m_socket, level, option, value, static_cast<socklen_t>(size)) != 0) {
        SetLastFromErrno();
        return -1;
    }
    return 1;
}

// The argument passes through an int, so only values that fit in an int survive the round trip; a
// null argument sends 0 and gets nothing back.
int CAxSocket::IoCtl(long command, ULONG* argument) {
    int value = argument ? static_cast<int>(*argument) : 0;
    if (::ioctl(m_socket, static_cast<unsigned long>(command), &value) != 0) {
        SetLastFromErrno();
        return -1;
    }
    if (argument) *argument = static_cast<ULONG>(value);
    return 1;
}

// Reports the address that the machine's own host name resolves to, not the address of this
// socket; on any failure text is left as it was.
void CAxSocket::GetLocalAddress(char* text, int size) const {
    if (!text || size < 1) return;
    char host[256] = {};
    // One byte is held back so the name stays terminated even if gethostname truncates it.
    if (::gethostname(host, sizeof host - 1) != 0) return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return;
    // s_addr is in network order, so reading its bytes in memory order gives the dotted form with
    // the first octet first.
    const auto* a = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    // snprintf truncates to size and keeps the text terminated.
    std::snprintf(text, static_cast<std::size_t>(size), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    freeaddrinfo(found);
}

// Unlisted codes get a generic message rather than null.
const char16_t* CAxSocket::GetErrorText(int code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return u"Unknown Socket Error.";
}

// A null array or a non-positive count converts nothing.
void CAxSocket::HostToNetArray(DWORD* values, int count) {
    for (int i = 0; values && i < count; ++i) values[i] = htonl(values[i]);
}

void CAxSocket::NetToHostArray(DWORD* values, int count) {
    for (int i = 0; values && i < count; ++i) values[i] = ntohl(values[i]);
}
