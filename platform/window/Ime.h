// Korean composition as the input panel types it into a window: WM_IME_COMPOSITION carries the
// character in wParam; lParam GCS_COMPSTR puts it in place of the character being composed (0: no
// character is being composed any more), GCS_RESULTSTR makes it final text in that place. An edit
// field shows the composed character in place; other windows take only final characters (as
// WM_CHAR, from DefWindowProc).
#pragma once

#include "platform/window/Window.h"

constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
