/*
 * Loads Xlib with dlopen at run time and fills a table of its function pointers, as SdlLibrary.cpp
 * does for SDL2. X11Load performs the load once per process, so each later call gets the first
 * result and the same error; X11() gives out the table.
 */
#include "platform/host/X11Library.h"

#include <dlfcn.h>
#include <mutex>

namespace {

X11Library g_x11;
bool g_loaded = false;
std::string g_error;

void Load() {
    // The library stays loaded to the end of the process (SDL's X11 driver loads the same one).
    void* handle = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        g_error = std::string("Xlib cannot be loaded: ") + (why ? why : "libX11.so.6 not found");
        return;
    }
    X11Library x11;
    // Goes false at the first symbol not found, and only that name is reported.
    bool whole = true;
#define VELKO_X11_RESOLVE(name)                                                                              \
    x11.name = reinterpret_cast<decltype(x11.name)>(::dlsym(handle, "X" #name));                             \
    if (!x11.name && whole) {                                                                                \
        whole = false;                                                                                       \
        g_error = "Xlib has no function X" #name;                                                            \
    }
    VELKO_X11_FUNCTIONS(VELKO_X11_RESOLVE)
#undef VELKO_X11_RESOLVE
    if (!whole) return;
    g_x11 = x11;
    g_loaded = true;
}

} // namespace

bool X11Load(std::string* error) {
    static std::once_flag once;
    std::call_once(once, Load);
    // error is written only on failure and only when a pointer is given.
    if (!g_loaded && error) *error = g_error;
    return g_loaded;
}

const X11Library& X11() {
    return g_x11;
}
