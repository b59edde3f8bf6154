// The stores' notice of a failure, apart from their files' code: a program that saves a store but
// shows no window (a tool linked statically) does not take in the window and drawing code with it.
#include "broadcast/StoreFile.h"

#include "platform/window/Window.h"

#include <cerrno>

void StoreNotice(const char16_t* text) {
    // The box tells of a failure whose reason the caller reads afterwards (errno, the last
    // error): showing it must not change them.
    const int why = errno;
    const DWORD last = GetLastError();
    MessageBoxW(nullptr, text, u"", MB_OK);
    errno = why;
    SetLastError(last);
}
