#include "route/RouteTableFile.h"

#include "base/ErrorLog.h"
#include "platform/base/CString.h"
#include "platform/files/Files.h"
#include "route/RouteFile.h"

#include <utility>

bool CRouteTableFile::Write(std::vector<std::uint8_t> bytes) {
    return Submit(Change{false, std::move(bytes)});
}

bool CRouteTableFile::Remove() {
    return Submit(Change{true, {}});
}

void CRouteTableFile::Settle() {
    std::unique_lock lock(m_mutex);
    if (!m_writing) Drain(lock);
}

void CRouteTableFile::Hold() {
    std::lock_guard lock(m_mutex);
    ++m_holds;
}

void CRouteTableFile::Release() {
    std::unique_lock lock(m_mutex);
    if (m_holds == 0 || --m_holds > 0 || m_writing) return;
    Drain(lock);
}

bool CRouteTableFile::Held() const {
    std::lock_guard lock(m_mutex);
    return m_holds > 0;
}

bool CRouteTableFile::Submit(Change change) {
    std::unique_lock lock(m_mutex);
    m_waiting = std::move(change);
    // Held, or another thread is at the disk: it is written when that ends.
    if (m_holds > 0 || m_writing) return true;
    return Drain(lock);
}

bool CRouteTableFile::Drain(std::unique_lock<std::mutex>& lock) {
    bool ok = true;
    m_writing = true;
    while (m_waiting) {
        const Change change = std::move(*m_waiting);
        m_waiting.reset();
        lock.unlock();
        ok = Apply(change);
        lock.lock();
    }
    m_writing = false;
    return ok;
}

bool CRouteTableFile::Apply(const Change& change) {
    if (change.remove) return DeleteFileW(kRouteTablePath) != 0;
    CreateDirectoryW(u"\\My Documents", nullptr);
    CreateDirectoryW(u"\\My Documents\\Velko", nullptr);
    if (ReplaceFileContents(CString(kRouteTablePath), change.bytes)) return true;
    ErrorLog::Instance().WriteErrorLog(__LINE__, "VelkoRpResult", "File Open Error");
    return false;
}
