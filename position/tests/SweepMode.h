// The VELKO_SWEEP setting of the sweeps: unset or empty, the sample a run in CI drives; "all", the
// whole sweep. Any other value is refused, saying what is taken, so that a mistyped setting never
// runs the sample in the belief that the whole sweep passed.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

namespace sweep {

struct SweepMode {
    bool all = false;
    std::string refused; // why the value is refused; empty when it is taken
};

// allDoes: what "all" drives, as the refusal says it.
inline SweepMode ReadSweepMode(const char* allDoes) {
    SweepMode m;
    const char* mode = std::getenv("VELKO_SWEEP");
    if (!mode || !*mode) return m;
    if (std::strcmp(mode, "all") == 0) {
        m.all = true;
        return m;
    }
    m.refused =
        std::string("VELKO_SWEEP=") + mode + ": not understood (all " + allDoes + "; unset, the sample)";
    return m;
}

} // namespace sweep
