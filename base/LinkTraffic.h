// Live traffic on road links, as the route search and the map read it. The broadcast receiver's
// link-speed store provides it while it exists; the modules below the receiver reach it only
// through this interface. Without a provider no link has traffic: routes use the default speeds
// and the map colours no road.
//
// Links are addressed by their 16-bit position in the broadcast link table. The queries may come
// from any thread; the provider answers them without locks.
#pragma once

#include <cstdint>

class ILinkTraffic {
public:
    // The speed received for a link (km/h; 255 when it has none). False when there is none to use.
    virtual bool LinkSpeed(std::uint16_t index, std::uint8_t& speed) const = 0;
    // The colour (0x00BBGGRR) of the link's speed class when that class is shown; false otherwise.
    virtual bool LinkColour(std::uint16_t index, unsigned long& colour) const = 0;

protected:
    ~ILinkTraffic() = default;
};

namespace linktraffic {
// The provider of the process; null when there is none.
ILinkTraffic* Provider();
// Sets (or, with null, clears) the provider. Clearing names the provider that goes, so that an
// older provider leaving does not clear a newer one.
void SetProvider(ILinkTraffic* provider);
void ClearProvider(const ILinkTraffic* leaving);
} // namespace linktraffic
