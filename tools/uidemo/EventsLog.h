// A run's events log, OUT/events.log, one line per event (velko-uidemo's and velko-skinshot's). It
// is opened only once the run can start (its script read) and written through the files' one
// writer: into a new file beside its name ("events.log.tmp"), never through a link, every write
// checked, and renamed over the name when the run ends, whether the run went through or failed
// (a run's output: not flushed to the disk, see WholeFileWriter::SetFlushToDisk). A run that does not start
// leaves an earlier log as it was; a link at the name is replaced, never written through.
#pragma once

#include <memory>
#include <mutex>
#include <string>

class WholeFileWriter;

class EventsLog {
public:
    EventsLog();
    EventsLog(const EventsLog&) = delete;
    EventsLog& operator=(const EventsLog&) = delete;
    ~EventsLog(); // not closed: the new file is dropped and an earlier log stays

    // False, with error set, when path is not a file the run may replace (a folder, a device, a
    // pipe) or the file beside it cannot be made.
    bool Open(const std::string& path, std::string& error);
    // One line (without its line break); from any thread. Nothing before Open.
    void Write(const std::string& line);
    // Puts the log in place; false, with error set ("PATH: cannot be written (reason)"), when it
    // could not be written whole (the earlier log then stays).
    bool Close(std::string& error);

private:
    void Flush();

    std::mutex m_mutex;
    std::unique_ptr<WholeFileWriter> m_writer;
    std::string m_buffer; // lines not yet handed to the writer
};
