#pragma once
// The one owner of a device root. Every program that writes into a device root holds the root's
// one lock while it writes there: the navigator's single-instance name on that root, which velko
// and velko-mkdevice hold for their whole run (HoldDeviceRootName). A tool takes it through this
// class, so that every tool takes it, waits for it and refuses alike: a short writer (one save)
// waits its turn for a few seconds, a tool that holds the root for a run refuses at once, and a
// root still held is refused on standard error, naming the root and what to do, with exit code 5
// (kExitRootHeld) and nothing written. A program that only reads takes nothing.
#include <chrono>
#include <string>
#include <vector>

namespace velko {

// How long a short writer waits for a root held by another program before it refuses.
inline constexpr std::chrono::milliseconds kShortWriterWait{5000};

class RootHold {
public:
    RootHold() = default;
    ~RootHold();
    RootHold(const RootHold&) = delete;
    RootHold& operator=(const RootHold&) = delete;

    // Takes the lock of the device root hostRoot for `program`, waiting up to `wait` (zero: not at
    // all) for another program to let it go. True once held, and also when no lock can be made
    // at all (there is then no one to refuse). False when the root stays held: the refusal has
    // been said on standard error, and the caller ends with kExitRootHeld, writing nothing.
    bool Take(const char* program, const std::string& hostRoot, std::chrono::milliseconds wait);

    // The same for a file given by its host path alone, with no device root named: any folder
    // above it may be the root of the device it lies in, so the lock of each is taken.
    bool TakeAbove(const char* program, const std::string& hostFile, std::chrono::milliseconds wait);

    // Lets the lock go (also done when the hold ends).
    void Release();
    bool Held() const { return !m_held.empty(); }

private:
    bool TakeAll(const char* program, const std::vector<std::string>& roots, std::chrono::milliseconds wait);

    std::vector<int> m_held;
};

// The refusal a holder says, without the program's name: "the device root ROOT is held by another
// program ...: nothing was written; ...".
std::string RootHeldWords(const std::string& hostRoot);

} // namespace velko
