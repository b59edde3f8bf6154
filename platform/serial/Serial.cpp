/*
 * Emulates the Win32 serial port calls on POSIX terminals. CreateCommW turns a COMn name into
 * either an in-process SerialLine attached for that port or a device file opened in raw mode, and
 * wraps it in a SerialObject behind a handle. Most other calls look the object up through Port.
 * They then either work on the attached line, which only stores line settings and passes bytes
 * through its queue, or turn the request into termios, ioctl, poll, read and write calls on the
 * descriptor. Timeouts and the event mask are stored per handle, and ReadComm and WriteComm apply
 * the timeouts only to descriptors.
 */
#include "platform/serial/Serial.h"

#include "platform/files/DeviceRoot.h"
#include "platform/files/Files.h"
#include "platform/serial/SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Holds either an owned descriptor, closed on destruction, or a line with fd set to -1.
class SerialObject : public KernelObject {
public:
    explicit SerialObject(int fd) : fd(fd) {}
    explicit SerialObject(std::shared_ptr<SerialLine> line) : fd(-1), line(std::move(line)) {
        // A line reports 9600 baud until SetCommState stores other settings.
        dcb.BaudRate = CBR_9600;
    }
    ~SerialObject() override {
        if (fd >= 0) ::close(fd);
    }
    int fd;
    // An in-process line instead of a device (fd -1): the line settings are only kept.
    std::shared_ptr<SerialLine> line;
    DCB dcb;
    COMMTIMEOUTS timeouts;
    DWORD mask = 0;
};

// Returns null for any handle that is not a serial port, with the last error set.
SerialObject* Port(HANDLE handle) {
    SerialObject* port = HandleAs<SerialObject>(handle);
    if (!port) SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

// Any errno not listed is reported as an invalid handle.
DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_INVALID_HANDLE;
    }
}

// Only these eight speeds are accepted, and any other rate fails SetCommState.
bool SpeedCode(DWORD baud, speed_t* code) {
    switch (baud) {
    case 1200:
        *code = B1200;
        return true;
    case 2400:
        *code = B2400;
        return true;
    case 4800:
        *code = B4800;
        return true;
    case 9600:
        *code = B9600;
        return true;
    case 19200:
        *code = B19200;
        return true;
    case 38400:
        *code = B38400;
        return true;
    case 57600:
        *code = B57600;
        return true;
    case 115200:
        *code = B115200;
        return true;
    default:
        return false;
    }
}

// A speed outside this table reads back as 0 baud.
DWORD BaudOf(speed_t code) {
    switch (code) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

// Milliseconds left until deadline, never negative.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// Accepts COM in any letter case, followed by one or more digits and an optional colon, and
// nothing else. So com7: gives 7, while COM, COM3x and COM256 give 0; a short name stops at its
// terminator, because the terminator matches no letter.
int CommPortNumber(const char16_t* name) {
    if (!name) return 0;
    auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
    if (upper(name[0]) != u'C' || upper(name[1]) != u'O' || upper(name[2]) != u'M') return 0;
    int n = 0;
    int i = 3;
    for (; name[i] >= u'0' && name[i] <= u'9'; ++i) {
        n = n * 10 + (name[i] - u'0');
        // Checked after each digit, so a long digit string cannot overflow.
        if (n > 255) return 0;
    }
    if (i == 3) return 0;
    if (name[i] == u':') ++i;
    // COM0 yields 0, which callers treat as no port.
    return name[i] == 0 ? n : 0;
}

// A comN setting overrides the default path under the device root. An absolute setting is used as
// it stands, and a relative one is taken under the root, so com3=tty/a becomes the root plus
// /tty/a.
std::string CommDevicePath(int port) {
    std::string key = "com" + std::to_string(port);
    std::string path = DeviceRoot::Setting(key);
    if (!path.empty()) return path[0] == '/' ? path : DeviceRoot::Root() + "/" + path;
    return DeviceRoot::Root() + "/dev/COM" + std::to_string(port);
}

// Returns an empty string when the port can be opened, and otherwise a readable reason; an
// attached line needs no device file.
std::string CommOpenProblem(int port) {
    if (port <= 0) return "COM" + std::to_string(port) + ": is no port name";
    if (AttachedSerialLine(port)) return {};
    const std::string path = CommDevicePath(port);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return path + ": is a folder, not a port";
    if (!S_ISCHR(st.st_mode)) return path + ": is not a serial port";
    // Opened non-blocking so the probe does not wait on the line, and closed again at once.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    termios line{};
    const bool terminal = ::tcgetattr(fd, &line) == 0;
    ::close(fd);
    return terminal ? std::string() : path + ": is not a terminal";
}

// Only the name and access arguments are used; the sharing, security, creation, flag and template
// arguments are ignored.
HANDLE CreateCommW(const char16_t* name, DWORD access, DWORD, void*, DWORD, DWORD, HANDLE) {
    int number = CommPortNumber(name);
    if (number <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // An attached line takes precedence over any device file.
    if (std::shared_ptr<SerialLine> line = AttachedSerialLine(number)) {
        SetLastError(ERROR_SUCCESS);
        return ToHandle(new SerialObject(std::move(line)));
    }
    std::string path = CommDevicePath(number);
    int mode = O_RDWR;
    // The file opens read-only or write-only only when exactly one of the two access bits is set;
    // with none or both it opens read-write.
    if ((access & GENERIC_READ) && !(access & GENERIC_WRITE)) mode = O_RDONLY;
    if (!(access & GENERIC_READ) && (access & GENERIC_WRITE)) mode = O_WRONLY;
    int fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info {};
    termios line{};
    // A file that is not a character device or not a terminal is closed and refused as access
    // denied.
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::tcgetattr(fd, &line) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Raw from the start: a terminal left in line mode would echo and translate receiver bytes.
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    // VMIN and VTIME of zero on a non-blocking descriptor make a read return at once with what is
    // queued, and ReadComm does its own waiting.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &line);
    SetLastError(ERROR_SUCCESS);
    return ToHandle(new SerialObject(fd));
}

bool IsCommHandle(HANDLE handle) {
    return HandleAs<SerialObject>(handle) != nullptr;
}

// For a device, only length, speed, byte size, parity and stop bits are filled, and other fields
// keep the caller's values; a line copies the whole stored DCB.
BOOL GetCommState(HANDLE handle, DCB* dcb) {
    SerialObject* port = Port(handle);
    if (!port || !dcb) return FALSE;
    if (port->line) {
        *dcb = port->dcb;
        return TRUE;
    }
    termios line{};
    if (::tcgetattr(port->fd, &line) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    dcb->DCBlength = sizeof(DCB);
    dcb->BaudRate = BaudOf(::cfgetospeed(&line));
    // Any other size mask reads back as 8 bits.
    switch (line.c_cflag & CSIZE) {
    case CS5:
        dcb->ByteSize = 5;
        break;
    case CS6:
        dcb->ByteSize = 6;
        break;
    case CS7:
        dcb->ByteSize = 7;
        break;
    default:
        dcb->ByteSize = 8;
        break;
    }
    dcb->Parity = (line.c_cflag & PARENB) ? ((line.c_cflag & PARODD) ? ODDPARITY : EVENPARITY) : NOPARITY;
    dcb->StopBits = (line.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    return TRUE;
}

// Every field is checked before anything changes, so an invalid DCB leaves the port as it was.
BOOL SetCommState(HANDLE handle, const DCB* dcb) {
    SerialObject* port = Port(handle);
    if (!port || !dcb) return FALSE;
    speed_t speed;
    if (!SpeedCode(dcb->BaudRate, &speed) || dcb->ByteSize < 5 || dcb->ByteSize > 8 ||
        dcb->Parity > EVENPARITY || dcb->StopBits > TWOSTOPBITS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (port->line) {
        port->dcb = *dcb;
        port->dcb.DCBlength = sizeof(DCB);
        return TRUE;
    }
    termios line{};
    if (::tcgetattr(port->fd, &line) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // ByteSize is already bounded to 5 to 8, so 7, for example, selects sizes[2], which is CS7.
    line.c_cflag |= sizes[dcb->ByteSize - 5];
    // NOPARITY leaves parity off, because its bits were cleared above.
    if (dcb->Parity == ODDPARITY) line.c_cflag |= PARENB | PARODD;
    if (dcb->Parity == EVENPARITY) line.c_cflag |= PARENB;
    // One and a half stop bits exist only for 5-bit bytes; termios knows one or two.
    if (dcb->StopBits != ONESTOPBIT) line.c_cflag |= CSTOPB;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    if (::tcsetattr(port->fd, TCSANOW, &line) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Timeouts are only stored; ReadComm and WriteComm read them again on each call.
BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    SerialObject* port = Port(handle);
    if (!port || !timeouts) return FALSE;
    *timeouts = port->timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts) {
    SerialObject* port = Port(handle);
    if (!port || !timeouts) return FALSE;
    port->timeouts = *timeouts;
    return TRUE;
}

// The mask is only stored.
BOOL SetCommMask(HANDLE handle, DWORD mask) {
    SerialObject* port = Port(handle);
    if (!port) return FALSE;
    port->mask = mask;
    return TRUE;
}

BOOL SetupComm(HANDLE handle, DWORD, DWORD) {
    // The terminal layer sizes its own queues.
    return Port(handle) ? TRUE : FALSE;
}

// Any abort or clear flag selects its direction, and both directions are flushed in one call.
BOOL PurgeComm(HANDLE handle, DWORD flags) {
    SerialObject* port = Port(handle);
    if (!port) return FALSE;
    bool rx = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
    bool tx = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
    if (port->line) {
        // What the program wrote has gone already: only the received bytes can be purged.
        if (rx) port->line->PurgeReceived();
        return TRUE;
    }
    if (rx && tx)
        ::tcflush(port->fd, TCIOFLUSH);
    else if (rx)
        ::tcflush(port->fd, TCIFLUSH);
    else if (tx)
        ::tcflush(port->fd, TCOFLUSH);
    return TRUE;
}

// No line errors are tracked, so errors is always set to 0.
BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) {
    SerialObject* port = Port(handle);
    if (!port) return FALSE;
    if (errors) *errors = 0;
    if (status && port->line) {
        // Clamped so a queue larger than a DWORD cannot wrap.
        status->cbInQue = static_cast<DWORD>(std::min<std::size_t>(port->line->Queued(), MAXDWORD));
        status->cbOutQue = 0;
    } else if (status) {
        int in = 0;
        int out = 0;
        if (::ioctl(port->fd, FIONREAD, &in) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        // An unreadable output queue counts as empty, but an unreadable input count fails the
        // call.
        if (::ioctl(port->fd, TIOCOUTQ, &out) != 0) out = 0;
        status->cbInQue = in > 0 ? static_cast<DWORD>(in) : 0;
        status->cbOutQue = out > 0 ? static_cast<DWORD>(out) : 0;
    }
    return TRUE;
}

BOOL ReadComm(HANDLE handle, void* buffer, DWORD toRead, DWORD* read) {
    // Zeroed first so that every failure reports no bytes.
    if (read) *read = 0;
    SerialObject* port = Port(handle);
    if (!port) return FALSE;
    if (!buffer && toRead > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (toRead == 0) return TRUE;
    if (port->line) {
        // A line's bytes come only from its Feed, never while a read waits: the read takes what
        // is queued at once (waiting would only hold up the thread, or in simulated time stop
        // the clock that the feeding host moves).
        const std::size_t n = port->line->Take(buffer, toRead);
        if (read) *read = static_cast<DWORD>(n);
        return TRUE;
    }
    const COMMTIMEOUTS& t = port->timeouts;
    // A MAXDWORD interval with zero totals means return at once with whatever is queued.
    bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                     t.ReadTotalTimeoutConstant == 0;
    if (!immediate) {
        // Waits only for the first byte, then one read takes what is there, which may be fewer
        // bytes than asked. A multiplier of 10 for 100 bytes plus a constant of 500 allows 1500
        // ms; any total is capped at one minute, and zero totals do not wait.
        unsigned long long wait = static_cast<unsigned long long>(t.ReadTotalTimeoutMultiplier) * toRead +
                                  t.ReadTotalTimeoutConstant;
        if (wait > 60000) wait = 60000;
        pollfd p{port->fd, POLLIN, 0};
        int ready;
        do {
            // The poll result is not checked; the read that follows decides the outcome.
            ready = ::poll(&p, 1, static_cast<int>(wait));
        } while (ready < 0 && errno == EINTR);
    }
    ssize_t n;
    do {
        n = ::read(port->fd, buffer, toRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // Nothing arrived before the wait ran out, which counts as success with zero bytes.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TRUE;
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    if (read) *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL WriteComm(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written) {
    // *written ends as the number of bytes actually passed, including on a failure.
    if (written) *written = 0;
    SerialObject* port = Port(handle);
    if (!port) return FALSE;
    if (!buffer && toWrite > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (port->line) {
        // A line takes every byte at once.
        port->line->Put(buffer, toWrite);
        if (written) *written = toWrite;
        return TRUE;
    }
    const COMMTIMEOUTS& t = port->timeouts;
    unsigned long long limit = static_cast<unsigned long long>(t.WriteTotalTimeoutMultiplier) * toWrite +
                               t.WriteTotalTimeoutConstant;
    // A zero total, or one over a minute, falls back to 5 seconds; a multiplier of 2 for 300 bytes
    // plus 0 gives 600 ms.
    if (limit == 0 || limit > 60000) limit = 5000;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < toWrite) {
        // Short writes loop until every byte is out.
        ssize_t n = ::write(port->fd, bytes + done, toWrite - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (written) *written = done;
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        // Reached on a full output buffer or a zero-byte write: waits for room until the deadline,
        // then fails with a time-out and the partial count.
        int left = MsLeft(deadline);
        if (left == 0) {
            if (written) *written = done;
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        pollfd p{port->fd, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    if (written) *written = done;
    return TRUE;
}
