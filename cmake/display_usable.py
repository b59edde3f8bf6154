#!/usr/bin/env python3
"""Whether a window can be opened on the display the environment names.

  display_usable.py    exit 0 when WAYLAND_DISPLAY names a compositor that answers or DISPLAY an X
                       server that lets this user in; else exit 1, with the reason on standard output

A DISPLAY left from another session (its server gone, or not this user's) is set but cannot be
used: make run then runs the showcase headless, as it does where no display is set at all.
"""
import ctypes
import os
import socket
import sys


def wayland_answers(name):
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    path = name if name.startswith("/") else os.path.join(runtime, name)
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(2)
            s.connect(path)
        return True
    except OSError:
        return False


def x_answers():
    try:
        xlib = ctypes.CDLL("libX11.so.6")
    except OSError:
        return False
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        return False
    xlib.XCloseDisplay(display)
    return True


def main():
    wayland = os.environ.get("WAYLAND_DISPLAY", "")
    x = os.environ.get("DISPLAY", "")
    if wayland and wayland_answers(wayland):
        return 0
    if x and x_answers():
        return 0
    if not wayland and not x:
        print("neither DISPLAY nor WAYLAND_DISPLAY is set")
    else:
        named = " or ".join(f"{k}={v}" for k, v in (("WAYLAND_DISPLAY", wayland), ("DISPLAY", x)) if v)
        print(f"{named} is set, but no display answers there")
    return 1


if __name__ == "__main__":
    sys.exit(main())
