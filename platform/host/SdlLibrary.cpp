/*
 * Loads SDL2 with dlopen at run time and fills a table of its function pointers. SdlLoad runs the
 * load once per process under a once flag, so every later call, from any thread, gets the first
 * outcome and its error; Sdl() gives out the table.
 */
#include "platform/host/SdlLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace {

SdlLibrary g_sdl;
bool g_loaded = false;
std::string g_error;

void Load() {
    // The library stays loaded to the end of the process, as a linked one would.
    void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        g_error = std::string("SDL2 cannot be loaded: ") + (why ? why : "libSDL2-2.0.so.0 not found");
        return;
    }
    SdlLibrary sdl;
    // Stays true only while every lookup succeeds; the first missing name sets the error, and
    // later ones leave it.
    bool whole = true;
#define VELKO_SDL_RESOLVE(name)                                                                              \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(::dlsym(handle, "SDL_" #name));                          \
    if (!sdl.name && whole) {                                                                                \
        whole = false;                                                                                       \
        g_error = "SDL2 has no function SDL_" #name;                                                         \
    }
    VELKO_SDL_FUNCTIONS(VELKO_SDL_RESOLVE)
#undef VELKO_SDL_RESOLVE
    if (!whole) return;
    // Copied in only when complete, so g_sdl is either whole or all null.
    g_sdl = sdl;
    g_loaded = true;
}

} // namespace

bool SdlLoad(std::string* error) {
    static std::once_flag once;
    std::call_once(once, Load);
    if (!g_loaded && error) *error = g_error;
    return g_loaded;
}

const SdlLibrary& Sdl() {
    return g_sdl;
}
