/*
 * Picks the default device root: a non-empty VELKO_ROOT wins, else PREFIX/device, or ./device
 * without a prefix.
 */
#include "app/shell/WorkingDevice.h"

#include "platform/files/ProgramFolder.h"

#include <cstdlib>

std::string WorkingDeviceRoot() {
    if (const char* given = std::getenv("VELKO_ROOT"); given && *given) return given;
    const std::string prefix = programfolder::Prefix();
    return (prefix.empty() ? std::string(".") : prefix) + "/device";
}
