// The route table file ("\My Documents\Velko\RouteTbl.bin") as the route manager changes it:
// new bytes for it, or its removal. Each change sets the whole file, so the file ends as the last
// change made says, and changes are applied in the order they are made.
//
// A thread that holds every route lock (a re-route, the user's route operations) must not make the
// drive's other threads wait on the disk: it holds the writes back for that time (Hold). New bytes
// are still written at once, to a file beside the table, so that a table that cannot be opened or
// written fails the caller (the route search then fails); only the slow part, the flush to the disk
// and the rename over the table, waits, the last change standing for all before it. When the last
// hold ends (Release, called after the locks are let go) what waits is flushed and put in place. A
// change made while another thread is at the disk waits in the same way and is put in place by that
// thread once it is done, after the one it writes.
//
// A failure to open or write the table is said in the engine's log ("File Open Error", "File Write
// Error"); a flush or rename that fails once the locks are let go is said there too ("File Write
// Error"), the route found standing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class WholeFileWriter;

class CRouteTableFile {
public:
    CRouteTableFile();
    ~CRouteTableFile();
    CRouteTableFile(const CRouteTableFile&) = delete;
    CRouteTableFile& operator=(const CRouteTableFile&) = delete;

    // Writes the bytes as the file (through the one writer), or, when held, writes them beside it
    // and leaves the flush and the rename for later. False when the file could not be opened or
    // written (what waited from before then stays waiting).
    bool Write(std::vector<std::uint8_t> bytes);
    // Removes the file, or keeps the removal for when the writes are let go. True when the file
    // was removed (a kept removal: true).
    bool Remove();
    // Puts what waits in place before the file is read, so that a read sees the last change.
    void Settle();

    void Hold();
    // Ends a hold; the last one puts what waits in place, on the calling thread.
    void Release();
    bool Held() const;

private:
    struct Change {
        Change();
        ~Change();
        Change(Change&&) noexcept;
        Change& operator=(Change&&) noexcept;

        bool remove = false;
        // The bytes written beside the table: flushing and renaming them is all that is left.
        // Null for a removal, and for bytes the table holds already.
        std::unique_ptr<WholeFileWriter> aside;
        int name = -1; // which of the names beside the table the aside file has
    };
    // Writes bytes beside the table under the given name of kAsideNames. False when the table
    // cannot be opened or written (logged); a table that holds the bytes already gives a change
    // without an aside file when `unchangedOk`.
    static bool WriteAside(const std::vector<std::uint8_t>& bytes, int name, bool unchangedOk,
                           Change& change);
    // A name beside the table that neither the change waiting nor the one being put in place uses.
    int FreeAsideName() const;
    // Puts the waiting changes in place one after the other until none waits; called with the
    // lock held, it lets the lock go around each disk operation. The result of the last one.
    bool Drain(std::unique_lock<std::mutex>& lock);
    static bool Apply(Change& change);

    mutable std::mutex m_mutex;
    std::optional<Change> m_waiting;
    int m_holds = 0;
    bool m_writing = false;
    int m_placing = -1; // the aside name of the change being put in place, −1 when none
};
