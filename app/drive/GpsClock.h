// The device clock against the GPS time. Each fix carries the time of day in UTC; taken into the
// device's time zone and compared with the device's local time, it gives the seconds the device
// clock is behind (wrapped into one day around 0), by which the map window's clock and the route
// information's arrival time are corrected. Unknown until the first fix with a time.
//
// Runs on the user-interface thread.
#pragma once

#include <cstdint>

struct GpsPosRecord;

class CGpsClock {
public:
    // Takes the fix's time of day; returns the new correction in seconds.
    std::int32_t Sync(const GpsPosRecord& fix);
    bool Known() const { return m_known; }
    std::int32_t Offset() const { return m_offset; }

private:
    std::int32_t m_offset = 0;
    bool m_known = false;
};
