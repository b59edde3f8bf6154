// A serial line inside the process, in place of a host device: what the other end sends is queued
// by Feed at once, in whole, and the program's reads take it from that queue; what the program
// writes is kept for whoever looks. Runs in simulated time use it for their receivers: a byte fed
// at a moment of the script is there for the next read after that moment, however loaded the
// machine, where a pseudo-terminal delivers it when the kernel gets round to it.
//
// A line attached to port n (AttachSerialLine) is what "COMn:" opens from then on, whatever the
// device root maps that port to; several handles of one port share the line. Thread-safe.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class SerialLine {
public:
    // The bytes the program writes that the line keeps (the first ones; the rest are counted).
    static constexpr std::size_t kKeptSent = 1 << 20;

    // The other end sends bytes: all of them are queued for the program at once.
    void Feed(const void* data, std::size_t size);
    // Bytes queued and not yet read by the program.
    std::size_t Queued() const;
    // What the program wrote, up to kKeptSent bytes, and how many bytes it wrote in all.
    std::vector<BYTE> Sent() const;
    std::size_t SentBytes() const;

    // The port's side (platform/serial): reads up to size queued bytes, writes, purges.
    std::size_t Take(void* buffer, std::size_t size);
    void Put(const void* data, std::size_t size);
    void PurgeReceived();

private:
    mutable std::mutex m_mutex;
    std::deque<BYTE> m_received;
    std::vector<BYTE> m_sent;
    std::size_t m_sentBytes = 0;
};

// From now on "COMn:" opens the line (nullptr: the port's device again). Handles already open keep
// what they opened.
void AttachSerialLine(int port, std::shared_ptr<SerialLine> line);
// The line attached to port n, or nullptr.
std::shared_ptr<SerialLine> AttachedSerialLine(int port);
