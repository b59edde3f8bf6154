#include "tools/uidemo/EventsLog.h"

#include "platform/files/OutputFile.h"
#include "platform/files/WholeFile.h"

namespace {

// Lines go to the new file in blocks of this size: a long run makes no write for each line.
constexpr std::size_t kBlockBytes = 64 * 1024;

} // namespace

EventsLog::EventsLog() = default;

EventsLog::~EventsLog() = default;

bool EventsLog::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!CheckOutputPath(path, error)) return false;
    auto writer = std::make_unique<WholeFileWriter>(path, WholeFileWriter::Mode::kReplace, ".tmp");
    writer->SetFlushToDisk(false);
    if (!writer->Open()) {
        error = writer->Message();
        return false;
    }
    m_writer = std::move(writer);
    m_buffer.clear();
    return true;
}

void EventsLog::Flush() {
    if (m_buffer.empty()) return;
    // A failed write is kept by the writer and said at Close.
    m_writer->Write(m_buffer);
    m_buffer.clear();
}

void EventsLog::Write(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_writer) return;
    m_buffer += line;
    m_buffer += '\n';
    if (m_buffer.size() >= kBlockBytes) Flush();
}

bool EventsLog::Close(std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_writer) return true;
    Flush();
    const bool done = m_writer->Commit();
    if (!done) error = m_writer->Message();
    m_writer.reset();
    return done;
}
