#include "tools/uidemo/EventsLog.h"

#include "platform/files/NewFile.h"
#include "platform/files/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

EventsLog::~EventsLog() {
    std::string ignored;
    Close(ignored);
}

bool EventsLog::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!CheckOutputPath(path, error)) return false;
    const std::string aside = path + ".tmp";
    const int fd = CreateNewFile(aside);
    if (fd >= 0) m_file = ::fdopen(fd, "w");
    if (!m_file) {
        error = aside + ": cannot be created (" + std::strerror(errno) + ")";
        if (fd >= 0) ::close(fd);
        return false;
    }
    m_path = path;
    return true;
}

void EventsLog::Write(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file) return;
    std::fputs(line.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

bool EventsLog::Close(std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file) return true;
    const std::string aside = m_path + ".tmp";
    const bool written = !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (written && closed && std::rename(aside.c_str(), m_path.c_str()) == 0) return true;
    error = m_path + ": cannot be written (" + std::strerror(errno) + ")";
    std::remove(aside.c_str());
    return false;
}
