// SDL2, loaded when a window is first opened. A program that never opens one (the headless host,
// the tools) does not map SDL and the some fifty libraries it pulls in: they would cost every
// start some milliseconds and some megabytes of resident pages.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// clang-format off
#define VELKO_SDL_FUNCTIONS(X)                                                                         \
    X(AudioStreamAvailable) X(AudioStreamFlush) X(AudioStreamGet) X(AudioStreamPut) X(ClearQueuedAudio) \
    X(CloseAudioDevice) X(CreateRenderer) X(CreateSystemCursor) X(CreateTexture) X(CreateWindow)         \
    X(DestroyRenderer) X(DestroyTexture) X(DestroyWindow) X(FreeAudioStream) X(FreeCursor)               \
    X(GetCurrentVideoDriver) X(GetError) X(Init) X(InitSubSystem) X(LockTexture) X(NewAudioStream)       \
    X(OpenAudioDevice) X(PauseAudioDevice) X(PollEvent) X(QueueAudio) X(Quit) X(RenderClear)             \
    X(RenderCopy) X(RenderPresent) X(RenderReadPixels) X(SetCursor) X(SetHint) X(SetTextureBlendMode)    \
    X(StartTextInput) X(UnlockTexture) X(WaitEventTimeout)
// clang-format on

// The SDL functions the host calls, each the library's own (Sdl().Init is SDL_Init).
struct SdlLibrary {
#define VELKO_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    VELKO_SDL_FUNCTIONS(VELKO_SDL_POINTER)
#undef VELKO_SDL_POINTER
};

// Loads SDL2 once; false (error set) when the library or one of its functions is missing.
bool SdlLoad(std::string* error);
// The loaded library; only after SdlLoad returned true.
const SdlLibrary& Sdl();
