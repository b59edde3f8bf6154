// The window of the velko that holds a device root, as the window system sees it. The window is
// tagged with the root it runs on; a second start on that root (which makes no window of its own)
// finds it on the display, raises it above every other window and gives it the keyboard focus.
// Only an X display has such a window to find; elsewhere nothing is tagged or found.
#pragma once

#include <string>

struct SDL_Window;

namespace holderwindow {

// The root as the tag names it: as its lock knows it (what the folder is, so that a second start
// through a link or a bind mount finds the same window).
std::string RootName(const std::string& root);
// Tags the SDL window with the device root; nothing when it is not an X11 window.
void Tag(SDL_Window* window, const std::string& root);
// Brings the window tagged with root forward: raised to the top and given the focus, through the
// window manager when one runs and directly otherwise. True once it is seen on top with the
// focus; false with the reason (no display, no such window, the raise or the focus not taken).
bool BringForward(const std::string& root, std::string* why);

} // namespace holderwindow
