// Xlib, loaded when it is first needed, as SDL2 is (SdlLibrary.h): the window of a velko that runs
// on a device root is tagged with that root, and a second start finds it there and brings it
// forward. A program that never does either does not map the library.
#pragma once

#include <X11/Xlib.h>

#include <string>

// clang-format off
#define VELKO_X11_FUNCTIONS(X)                                                                         \
    X(ChangeProperty) X(CloseDisplay) X(Flush) X(Free) X(GetInputFocus) X(GetWindowAttributes)         \
    X(GetWindowProperty) X(InternAtom) X(MapRaised) X(OpenDisplay) X(QueryTree) X(RaiseWindow)           \
    X(SendEvent) X(SetErrorHandler) X(SetInputFocus) X(Sync)
// clang-format on

// The Xlib functions called, each the library's own (X11().OpenDisplay is XOpenDisplay).
struct X11Library {
#define VELKO_X11_POINTER(name) decltype(&::X##name) name = nullptr;
    VELKO_X11_FUNCTIONS(VELKO_X11_POINTER)
#undef VELKO_X11_POINTER
};

// Loads Xlib once; false (error set) when the library or one of its functions is missing.
bool X11Load(std::string* error);
// The loaded library; only after X11Load returned true.
const X11Library& X11();
