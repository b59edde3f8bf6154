// The name a running velko holds on its device root (its single-instance mutex) and gives its main
// window. A second velko finds it and gives way; velko-mkdevice holds it for the time of a build,
// so that a build and a navigator never write one device at once.
#pragma once

inline constexpr const char16_t* kVelkoInstanceName = u"Velko";
