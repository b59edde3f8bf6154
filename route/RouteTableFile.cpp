#include "route/RouteTableFile.h"

#include "base/ErrorLog.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"
#include "route/RouteFile.h"

#include <cerrno>
#include <utility>

namespace {

// The names of the new file beside the table. A change waiting, the one being put in place and
// one being written each need a name of their own: a writer finding its name taken by a file still
// open waits for it, and waiting is what the held writes are for.
constexpr const char* kAsideNames[] = {".new", ".new1", ".new2"};
constexpr int kAsideNameCount = 3;

void Log(int line, const char* what) {
    ErrorLog::Instance().WriteErrorLog(line, "VelkoRpResult", what);
}

} // namespace

CRouteTableFile::Change::Change() = default;
CRouteTableFile::Change::~Change() = default;
CRouteTableFile::Change::Change(Change&&) noexcept = default;
CRouteTableFile::Change& CRouteTableFile::Change::operator=(Change&&) noexcept = default;

CRouteTableFile::CRouteTableFile() = default;
CRouteTableFile::~CRouteTableFile() = default;

bool CRouteTableFile::WriteAside(const std::vector<std::uint8_t>& bytes, int name, bool unchangedOk,
                                 Change& change) {
    CreateDirectoryW(u"\\My Documents", nullptr);
    CreateDirectoryW(u"\\My Documents\\Velko", nullptr);
    const std::string path = DeviceFileToWrite(kRouteTablePath);
    if (path.empty()) {
        Log(__LINE__, "File Open Error");
        return false;
    }
    change = Change();
    // The table holds these bytes already: nothing to write, nothing to put in place.
    if (unchangedOk && FileHoldsExactly(path, bytes.data(), bytes.size())) return true;
    auto writer = std::make_unique<WholeFileWriter>(path, WholeFileWriter::Mode::kReplace, kAsideNames[name]);
    if (!writer->Open()) {
        const int why = writer->Error();
        Log(__LINE__, "File Open Error");
        errno = why;
        return false;
    }
    if (!writer->Write(bytes.data(), bytes.size())) {
        const int why = writer->Error();
        writer.reset();
        Log(__LINE__, "File Write Error");
        errno = why;
        return false;
    }
    change.aside = std::move(writer);
    change.name = name;
    return true;
}

int CRouteTableFile::FreeAsideName() const {
    const int waiting = m_waiting && m_waiting->aside ? m_waiting->name : -1;
    for (int name = 0; name < kAsideNameCount; ++name)
        if (name != waiting && name != m_placing) return name;
    return 0;
}

bool CRouteTableFile::Write(std::vector<std::uint8_t> bytes) {
    std::unique_lock lock(m_mutex);
    // While another thread is at the disk the table may be about to change: only bytes written
    // now stand for these, whatever the table holds at this moment.
    Change change;
    if (!WriteAside(bytes, FreeAsideName(), !m_writing, change)) return false;
    m_waiting = std::move(change);
    // Held, or another thread is at the disk: put in place when that ends.
    if (m_holds > 0 || m_writing) return true;
    return Drain(lock);
}

bool CRouteTableFile::Remove() {
    std::unique_lock lock(m_mutex);
    Change change;
    change.remove = true;
    m_waiting = std::move(change);
    if (m_holds > 0 || m_writing) return true;
    return Drain(lock);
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

bool CRouteTableFile::Drain(std::unique_lock<std::mutex>& lock) {
    bool ok = true;
    m_writing = true;
    while (m_waiting) {
        Change change = std::move(*m_waiting);
        m_waiting.reset();
        m_placing = change.aside ? change.name : -1;
        lock.unlock();
        ok = Apply(change);
        lock.lock();
        m_placing = -1;
    }
    m_writing = false;
    return ok;
}

bool CRouteTableFile::Apply(Change& change) {
    if (change.remove) return DeleteFileW(kRouteTablePath) != 0;
    // The table held the bytes already.
    if (!change.aside) return true;
    if (change.aside->Commit()) return true;
    const int why = change.aside->Error();
    change.aside.reset();
    Log(__LINE__, "File Write Error");
    errno = why;
    return false;
}
