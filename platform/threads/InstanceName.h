// The name a running velko holds on its device root (its single-instance mutex) and gives its main
// window. A second velko finds it and gives way; velko-mkdevice and the other tools that write a
// device root hold it while they write, so that a tool and a navigator never write one device at
// once. It lives beside HoldDeviceRootName so that the program and the tools share it.
#pragma once

inline constexpr const char16_t* kVelkoInstanceName = u"Velko";
