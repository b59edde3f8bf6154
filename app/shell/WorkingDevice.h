// The device velko runs on when no --root is given: $VELKO_ROOT, else the working copy "device"
// beside the program's bin/ folder (PREFIX/device; in a build folder, the working copy of the
// sample device that "make run" keeps, never the sample itself).
#pragma once

#include <string>

std::string WorkingDeviceRoot();
