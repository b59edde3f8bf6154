/*
 * Keeps in-process serial lines: each SerialLine guards its received queue, its kept written bytes
 * and its written count with its own mutex, so the other end's Feed and the port's Take, Put and
 * PurgeReceived can run on different threads. A separate process-wide map, under a mutex of its
 * own, ties port numbers to the lines that "COMn:" opens.
 */
#include "platform/serial/SerialLine.h"

#include <algorithm>
#include <map>

namespace {

std::mutex g_linesMutex;
std::map<int, std::shared_ptr<SerialLine>> g_lines;

} // namespace

void SerialLine::Feed(const void* data, std::size_t size) {
    if (!data || size == 0) return;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    std::lock_guard lock(m_mutex);
    m_received.insert(m_received.end(), bytes, bytes + size);
}

std::size_t SerialLine::Queued() const {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

std::vector<BYTE> SerialLine::Sent() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::size_t SerialLine::SentBytes() const {
    std::lock_guard lock(m_mutex);
    return m_sentBytes;
}

std::size_t SerialLine::Take(void* buffer, std::size_t size) {
    if (!buffer) return 0;
    std::lock_guard lock(m_mutex);
    const std::size_t n = std::min(size, m_received.size());
    std::copy_n(m_received.begin(), n, static_cast<BYTE*>(buffer));
    // Erases only the n bytes just copied, so what stays queued keeps its order for the next read.
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void SerialLine::Put(const void* data, std::size_t size) {
    if (!data || size == 0) return;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    std::lock_guard lock(m_mutex);
    m_sentBytes += size;
    // Keeps only what still fits under kKeptSent: with 3 bytes kept and kKeptSent more written,
    // keep is kKeptSent - 3, while the count grows by all of them.
    const std::size_t keep = std::min(size, kKeptSent - std::min(kKeptSent, m_sent.size()));
    m_sent.insert(m_sent.end(), bytes, bytes + keep);
}

void SerialLine::PurgeReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void AttachSerialLine(int port, std::shared_ptr<SerialLine> line) {
    std::lock_guard lock(g_linesMutex);
    if (line)
        g_lines[port] = std::move(line);
    else
        g_lines.erase(port);
}

std::shared_ptr<SerialLine> AttachedSerialLine(int port) {
    std::lock_guard lock(g_linesMutex);
    const auto it = g_lines.find(port);
    return it == g_lines.end() ? nullptr : it->second;
}
