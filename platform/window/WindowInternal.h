// Pieces shared between the window core, the shell stand-ins and the framework classes.
#pragma once

#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

namespace winint {

// The shell keeps the application buttons (with MOD_WIN) until UnregisterFunc1 releases them.
bool ShellKeyClaimed(UINT modifiers, UINT vk);
// GAPI input takes the hardware keys away from the shell while it is open.
bool GapiInputOpen();
bool IsApplicationButton(UINT vk);
void ResetShellState();
// The active window or its close box changed: the taskbar shows the new title.
void ShellTitleChanged();
// An edit field ended the composition the input panel was making in it (it lost the focus, its
// text was set, a key was typed): the panel's next jamo starts a new syllable.
void CompositionEndedByField(HWND field);
// The input panel's keyboard: its look and its taps (SoftKeyboard.cpp), the panel going down
// (what was being composed stays as typed), and a fresh start between tests.
LRESULT SoftKeyboardProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
void SoftKeyboardHidden();
// The pen went down on hwnd (as its message is dispatched): anywhere but on the panel, what the
// panel was composing is finished.
void PenDownOn(HWND hwnd);
void ResetSoftKeyboard();

// The shell's own windows (the desktop standing for other programs, the taskbar, the input panel
// and its button): a modal loop of the program never holds them back.
bool IsShellClass(const std::u16string& className);
// The input panel's window (class "SipWndClass").
bool IsInputPanel(HWND hwnd);
// Where the input panel types: the focus window, or the modal dialog that holds it back while it
// runs; nullptr when no window has the focus.
HWND KeyTarget();

// Called once, on the creating thread, for the next window created by this thread, before any
// message reaches it (the framework attaches its window object here).
using CreateHook = void (*)(HWND hwnd, void* context);
void SetCreateHook(CreateHook hook, void* context);

// The message-box handler installed by the host (null when none).
MessageBoxHandler CurrentMessageBoxHandler();

} // namespace winint
