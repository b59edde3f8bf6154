#include "broadcast/StoreClose.h"

#include "broadcast/FreqScanner.h"
#include "broadcast/Markup.h"
#include "broadcast/ShortText.h"
#include "broadcast/Stock.h"
#include "broadcast/Traffic.h"
#include "broadcast/Weather.h"
#include "platform/base/WinTypes.h"
#include "platform/files/DeviceRoot.h"

#include <cerrno>
#include <cstring>

namespace {

// A store's close() returns 0 with the last error set when its save file could not be written;
// errno then holds the system's reason.
template <class Close> void CloseStore(const char16_t* file, Close close, std::vector<std::string>& unsaved) {
    SetLastError(ERROR_SUCCESS);
    errno = 0;
    if (close() != 0 || GetLastError() == ERROR_SUCCESS) return;
    const int why = errno;
    unsaved.push_back("the broadcast store " + DeviceRoot::Resolve(file) + " could not be written" +
                      (why != 0 ? std::string(" (") + std::strerror(why) + ")" : std::string()));
}

} // namespace

std::vector<std::string> CloseContentStores() {
    std::vector<std::string> unsaved;
    CloseStore(
        u"\\My Documents\\Velko\\SIMStore.bin", [] { return CStock::instance()->close(); }, unsaved);
    CloseStore(
        u"\\My Documents\\Velko\\STIStore.bin", [] { return CTraffic::instance()->close(); }, unsaved);
    CloseStore(
        u"\\My Documents\\Velko\\STSStore.bin", [] { return CShortText::instance()->close(); }, unsaved);
    CloseStore(
        u"\\My Documents\\Velko\\WIMStore.bin", [] { return CWeather::instance()->close(); }, unsaved);
    // The scanner keeps no save file: its close only lets its tables go.
    CFreqScanner::instance()->close();
    CloseStore(
        u"\\My Documents\\Velko\\MDSStore.bin", [] { return CMarkup::instance()->close(); }, unsaved);
    return unsaved;
}
