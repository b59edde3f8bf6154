// The process's link-traffic provider (see LinkTraffic.h): one pointer, set and cleared atomically.
#include "base/LinkTraffic.h"

#include <atomic>

namespace {
std::atomic<ILinkTraffic*> g_provider{nullptr};
}

namespace linktraffic {

ILinkTraffic* Provider() {
    return g_provider.load(std::memory_order_acquire);
}

void SetProvider(ILinkTraffic* provider) {
    g_provider.store(provider, std::memory_order_release);
}

void ClearProvider(const ILinkTraffic* leaving) {
    ILinkTraffic* expected = const_cast<ILinkTraffic*>(leaving);
    g_provider.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace linktraffic
