// The route table file ("\My Documents\Velko\RouteTbl.bin") as the route manager changes it:
// new bytes for it, or its removal. Each change sets the whole file, so the file ends as the last
// change made says, and changes are applied in the order they are made.
//
// A thread that holds every route lock (a re-route, the user's route operations) must not make the
// drive's other threads wait on the disk: it holds the writes back for that time (Hold), and the
// changes made meanwhile wait in memory, the last one standing for all before it. When the last
// hold ends (Release, called after the locks are let go) what waits is written. A change made while
// another thread is writing is written by that thread once it is done, after the one it writes.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class CRouteTableFile {
public:
    // Writes the bytes as the file (through the one writer), or keeps them to write when held.
    // False when the write failed; a kept write answers true.
    bool Write(std::vector<std::uint8_t> bytes);
    // Removes the file, or keeps the removal for when the writes are let go. True when the file
    // was removed (a kept removal: true).
    bool Remove();
    // Writes what waits before the file is read, so that a read sees the last change.
    void Settle();

    void Hold();
    // Ends a hold; the last one writes what waits, on the calling thread.
    void Release();
    bool Held() const;

private:
    struct Change {
        bool remove = false;
        std::vector<std::uint8_t> bytes;
    };
    // Puts a change in line and, unless held or another thread writes, applies what waits.
    // *applied: whether this change was applied by this call, and ok its result.
    bool Submit(Change change);
    // Applies the waiting changes one after the other until none waits; called with the lock held,
    // it lets the lock go around each disk operation. The result of the last one applied.
    bool Drain(std::unique_lock<std::mutex>& lock);
    static bool Apply(const Change& change);

    mutable std::mutex m_mutex;
    std::optional<Change> m_waiting;
    int m_holds = 0;
    bool m_writing = false;
};
