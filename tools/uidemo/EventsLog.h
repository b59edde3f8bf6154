// The demo's events log, OUT/events.log, one line per event. It is opened only once the run can
// start and written beside its name ("events.log.tmp", made new), then renamed over it when the
// run ends: a run that does not start leaves an earlier log as it was, and a link at the name is
// replaced, never written through.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class EventsLog {
public:
    EventsLog() = default;
    EventsLog(const EventsLog&) = delete;
    EventsLog& operator=(const EventsLog&) = delete;
    ~EventsLog();

    // False, with error set, when path is not a file the demo may replace (a folder, a device)
    // or the file beside it cannot be made.
    bool Open(const std::string& path, std::string& error);
    // One line; from any thread. Nothing before Open.
    void Write(const std::string& line);
    // Puts the log in place; false, with error set, when it could not be written whole.
    bool Close(std::string& error);

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
};
