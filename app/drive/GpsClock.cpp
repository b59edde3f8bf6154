#include "app/drive/GpsClock.h"

#include "platform/base/Clock.h"
#include "position/GpsReceiver.h"

namespace {

constexpr int kDayMinutes = 24 * 60;
constexpr int kDaySeconds = 24 * 3600;
constexpr int kMinZoneMinutes = -12 * 60;
constexpr int kMaxZoneMinutes = 14 * 60;

// Seconds wrapped into one day around 0: -12 h < s <= 12 h.
int WrapDaySeconds(int s) {
    s %= kDaySeconds;
    if (s > kDaySeconds / 2) s -= kDaySeconds;
    if (s <= -kDaySeconds / 2) s += kDaySeconds;
    return s;
}

} // namespace

std::int32_t CGpsClock::Sync(const GpsPosRecord& fix) {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    // The device's offset from UTC in whole minutes, brought across midnight into the zones
    // that exist: -12 h to +14 h.
    int zone = (local.wHour * 60 + local.wMinute) - (utc.wHour * 60 + utc.wMinute);
    if (zone > kMaxZoneMinutes) zone -= kDayMinutes;
    if (zone < kMinZoneMinutes) zone += kDayMinutes;
    const int gpsLocal = fix.hour * 3600 + fix.minute * 60 + fix.second + zone * 60;
    const int deviceLocal = local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
    m_offset = WrapDaySeconds(gpsLocal - deviceLocal);
    m_known = true;
    return m_offset;
}
