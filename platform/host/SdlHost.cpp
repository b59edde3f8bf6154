#include "platform/host/SdlHost.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/files/OutputFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/host/HolderWindow.h"
#include "platform/host/ScriptRunner.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Threads.h"
#include "platform/window/Shell.h"
#include "platform/window/WindowHost.h"

#include "platform/host/SdlLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Plays clips through an SDL audio device (signed 16-bit), converting each clip's format and
// applying the wave-out volume.
class SdlAudioOutput : public SoundOutput {
public:
    explicit SdlAudioOutput(SDL_AudioDeviceID device, const SDL_AudioSpec& spec)
        : m_device(device), m_spec(spec) {}
    void Play(const SoundClip& clip) override {
        const SDL_AudioFormat from = clip.format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        SDL_AudioStream* stream =
            Sdl().NewAudioStream(from, static_cast<Uint8>(clip.format.channels), clip.format.samplesPerSecond,
                                 m_spec.format, m_spec.channels, m_spec.freq);
        if (!stream) return;
        const BYTE* pcm = clip.image.data() + clip.format.dataOffset;
        const std::size_t size = std::min(clip.format.dataSize, clip.image.size() - clip.format.dataOffset);
        if (Sdl().AudioStreamPut(stream, pcm, static_cast<int>(size)) == 0) {
            Sdl().AudioStreamFlush(stream);
            std::vector<Sint16> out(static_cast<std::size_t>(Sdl().AudioStreamAvailable(stream)) / 2 + 1);
            const int got = Sdl().AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * 2));
            if (got > 0) {
                const int volume = m_volume;
                for (int i = 0; i < got / 2; ++i)
                    out[static_cast<std::size_t>(i)] =
                        static_cast<Sint16>(out[static_cast<std::size_t>(i)] * volume / 65535);
                Sdl().QueueAudio(m_device, out.data(), static_cast<Uint32>(got));
            }
        }
        Sdl().FreeAudioStream(stream);
        Sdl().PauseAudioDevice(m_device, 0);
    }
    void Stop() override { Sdl().ClearQueuedAudio(m_device); }
    void SetVolume(WORD volume) override { m_volume = volume; }

private:
    SDL_AudioDeviceID m_device;
    SDL_AudioSpec m_spec;
    int m_volume = 0xFFFF;
};

BYTE KeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<BYTE>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<BYTE>('0' + (key - SDLK_0));
    switch (key) {
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_F1:
        return VK_APP1; // the handheld's application buttons
    case SDLK_F2:
        return VK_APP2;
    case SDLK_F3:
        return VK_APP3;
    case SDLK_F4:
        return VK_APP4;
    case SDLK_F5:
        return VK_APP5;
    case SDLK_F6:
        return VK_APP6;
    default:
        return 0;
    }
}

// libasound's error handler: (file, line, function, error, format, ...).
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Silences libasound's messages (when the library is there at all): SDL loads the same library,
// whose handler is process-wide. The library stays loaded, so the handler stays set.
void QuietAlsa() {
    static void* const asound = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!asound) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(asound, "snd_lib_error_set_handler")))
        set(&SilentAlsaError);
}

// Log fields are tab-separated: tabs and line breaks inside a text become spaces.
std::string LogField(const std::u16string& text) {
    std::string s = Utf16ToUtf8(text);
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// The message boxes a person answers in the window, in the headless host's msgbox.log form
// (tick, caption, text, type, answer); the answer stays empty while the box waits. The file is
// written whole at each box shown or answered (the tools' output writer: aside, then renamed
// over), so a reader never sees half of it; boxes come at a person's pace, a few in a session.
class BoxLog {
public:
    void SetFolder(const std::string& folder) {
        m_path.clear();
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        m_path = folder + "/msgbox.log";
    }
    // The first write that failed, with the reason (empty when none).
    const std::string& Failure() const { return m_failure; }
    void Shown(const std::u16string& text, const std::u16string& caption, UINT type) {
        const bool skinned = type == kSkinnedQuestion || type == kSkinnedNotice;
        char code[16];
        std::snprintf(code, sizeof code, skinned ? "%u" : "%04x", type);
        m_open.push_back(m_lines.size());
        m_lines.push_back(std::to_string(TheClock().TickCount()) + "\t" + LogField(caption) + "\t" +
                          LogField(text) + "\t" + code + "\t");
        Write();
    }
    void Answered(int answer) {
        if (m_open.empty()) return;
        m_lines[m_open.back()] += std::to_string(answer);
        m_open.pop_back();
        Write();
    }

private:
    void Write() {
        if (m_path.empty()) return;
        std::string text, error;
        for (const std::string& line : m_lines) text += line + '\n';
        if (!WriteOutputFile(m_path, text.data(), text.size(), error) && m_failure.empty()) m_failure = error;
    }

    std::string m_path;
    std::string m_failure;
    std::vector<std::string> m_lines;
    std::vector<std::size_t> m_open; // boxes still waiting, innermost last
};

} // namespace

struct SdlHost::Impl {
    SdlHostOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    SDL_Cursor* waitCursor = nullptr;
    SDL_Cursor* arrowCursor = nullptr;
    bool waitShown = false;
    bool videoStarted = false;
    bool penDown = false;
    int width = 240;
    int height = 320;
    std::uint64_t presented = 0;
    std::uint64_t lookedAt = 0; // the clock's tick at the last Present
    std::unique_ptr<ScriptRunner> runner;
    SimulatedClock clock;
    std::string error;
    std::vector<std::uint32_t> lastFrame;
    BoxLog boxes;

    void Render() {
        gdi::Bitmap* screen = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap());
        if (!screen || !texture) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (Sdl().LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < height && y < screen->Height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width && x < screen->Width(); ++x) {
                const COLORREF c = screen->GetColor(x, y);
                row[x] = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
            }
        }
        Sdl().UnlockTexture(texture);
        Sdl().RenderClear(renderer);
        Sdl().RenderCopy(renderer, texture, nullptr, nullptr);
        // Keep what was drawn before presenting; the back buffer is undefined afterwards.
        const int w = width * options.scale;
        const int h = height * options.scale;
        std::vector<std::uint32_t> read(static_cast<std::size_t>(w) * h);
        if (Sdl().RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read.data(), w * 4) == 0) {
            lastFrame.assign(static_cast<std::size_t>(width) * height, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    lastFrame[static_cast<std::size_t>(y) * width + x] =
                        read[static_cast<std::size_t>(y) * options.scale * w +
                             static_cast<std::size_t>(x) * options.scale] &
                        0xFFFFFFu;
        }
        Sdl().RenderPresent(renderer);
    }

    void Present(bool force) {
        lookedAt = TheClock().TickCount();
        const bool changed = WinComposeScreen();
        if (changed || force || presented == 0) {
            Render();
            ++presented;
        }
        const bool wait = WinIsWaitCursor();
        if (wait != waitShown) {
            Sdl().SetCursor(wait ? waitCursor : arrowCursor);
            waitShown = wait;
        }
    }

    // One SDL event to the window system; true when it became input.
    bool Translate(const SDL_Event& e) {
        auto screenX = [&](int x) { return std::clamp(x / options.scale, 0, width - 1); };
        auto screenY = [&](int y) { return std::clamp(y / options.scale, 0, height - 1); };
        switch (e.type) {
        case SDL_QUIT:
            PostQuitMessage(0);
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            penDown = true;
            WinInjectPen(WM_LBUTTONDOWN, screenX(e.button.x), screenY(e.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !penDown) return false;
            penDown = false;
            WinInjectPen(WM_LBUTTONUP, screenX(e.button.x), screenY(e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (!penDown) return false; // a pen only moves while it touches
            WinInjectPen(WM_MOUSEMOVE, screenX(e.motion.x), screenY(e.motion.y));
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const BYTE vk = KeyFromSdl(e.key.keysym.sym);
            if (!vk) return false;
            keybd_event(vk, static_cast<BYTE>(e.key.keysym.scancode),
                        e.type == SDL_KEYUP ? KEYEVENTF_KEYUP : 0, 0);
            return true;
        }
        case SDL_TEXTINPUT: {
            // ASCII arrives as keys (TranslateMessage makes the characters); the rest (Hangul) as text.
            bool any = false;
            for (char16_t ch : Utf8ToUtf16(e.text.text))
                if (ch >= 0x80) any = WinInjectChar(ch) || any;
            return any;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Render();
            return false;
        default:
            return false;
        }
    }

    bool InteractiveIdle() {
        Present(false);
        int timeout = 10;
        if (auto due = WinNextTimerDue()) {
            const std::uint64_t now = TheClock().TickCount();
            timeout = *due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*due - now, 10));
        }
        SDL_Event e;
        if (Sdl().WaitEventTimeout(&e, timeout)) {
            Translate(e);
            while (Sdl().PollEvent(&e)) Translate(e);
        }
        return true;
    }

    // The queue looked at with only timers left (WinSetInputPump): the person's input goes in
    // before them, and the window is presented every 50 ms while timers keep the thread from
    // idling, as when the thread sleeps in a loop of its own (below).
    void BusyPump() {
        SDL_Event e;
        while (Sdl().PollEvent(&e)) Translate(e);
        if (TheClock().TickCount() - lookedAt >= 50) Present(false);
    }

    // The user-interface thread sleeps inside a loop of its own (a simulated drive): the window
    // stays presented and the person's input is taken meanwhile.
    void InteractiveSleep(DWORD ms) {
        Clock& clock = TheClock();
        const std::uint64_t end = clock.TickCount() + ms;
        for (;;) {
            Present(false);
            SDL_Event e;
            while (Sdl().PollEvent(&e)) Translate(e);
            const std::uint64_t now = clock.TickCount();
            if (now >= end) return;
            clock.Sleep(static_cast<DWORD>(std::min<std::uint64_t>(end - now, 10)));
        }
    }

    void PumpForScript() {
        SDL_Event e;
        while (Sdl().PollEvent(&e)) {
            // A script drives the input; only closing the window is taken from the person.
            if (e.type == SDL_QUIT) PostQuitMessage(0);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) Render();
        }
        Present(false);
    }
};

SdlHost::SdlHost(SdlHostOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->options.scale = std::clamp(m_impl->options.scale, 1, 8);
}

SdlHost::~SdlHost() {
    Impl& s = *m_impl;
    if (s.audio) {
        SoundSetOutput(nullptr);
        Sdl().CloseAudioDevice(s.audio);
    }
    if (s.waitCursor) Sdl().FreeCursor(s.waitCursor);
    if (s.arrowCursor) Sdl().FreeCursor(s.arrowCursor);
    if (s.texture) Sdl().DestroyTexture(s.texture);
    if (s.renderer) Sdl().DestroyRenderer(s.renderer);
    if (s.window) Sdl().DestroyWindow(s.window);
    if (s.videoStarted) Sdl().Quit();
}

bool SdlHost::Open(std::string* error) {
    Impl& s = *m_impl;
    auto fail = [&](const std::string& why) {
        s.error = why + ": " + Sdl().GetError();
        if (error) *error = s.error;
        return false;
    };
    if (!s.options.script.empty()) {
        std::vector<ScriptCommand> commands;
        std::string why;
        if (!LoadScript(s.options.script, commands, &why)) {
            s.error = why;
            if (error) *error = why;
            return false;
        }
        s.runner = std::make_unique<ScriptRunner>(std::move(commands), s.options.outDir, s.options.script);
        if (!s.runner->MakeFolders(&why)) {
            s.error = why;
            if (error) *error = why;
            return false;
        }
    }
    // The folder of the message-box log, made now so that a run with nowhere to write it is
    // refused at once.
    if (!s.options.logDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(s.options.logDir, ec);
        if (ec) {
            s.error = "cannot create " + s.options.logDir + ": " + ec.message();
            if (error) *error = s.error;
            return false;
        }
        if (std::string why; !CheckOutputPath(s.options.logDir + "/msgbox.log", why)) {
            s.error = why;
            if (error) *error = s.error;
            return false;
        }
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked && *asked;
    // No display to connect to: said before SDL is started, so that none of its own complaints
    // come first.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!driverAsked && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        s.error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so there is no screen to open a "
                  "window on";
        if (error) *error = s.error;
        return false;
    }
    std::string unloaded;
    if (!SdlLoad(&unloaded)) {
        s.error = unloaded;
        if (error) *error = s.error;
        return false;
    }
    Sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (Sdl().Init(SDL_INIT_VIDEO) != 0) return fail("SDL video does not start");
    s.videoStarted = true;
    // Without a display SDL falls back to a driver that shows nothing: a window there would wait
    // for a person who cannot see it. Only a run that asks for such a driver gets one.
    const char* driver = Sdl().GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !driverAsked) {
        s.error = std::string("no display: SDL found no screen to open a window on (only its '") + driver +
                  "' driver)";
        if (error) *error = s.error;
        return false;
    }
    if (gdi::Bitmap* screen = gdi::Resolve<gdi::Bitmap>(GdiGetScreenBitmap())) {
        s.width = screen->Width();
        s.height = screen->Height();
    }
    s.window = Sdl().CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  s.width * s.options.scale, s.height * s.options.scale, 0);
    if (!s.window) return fail("no SDL window");
    s.renderer = Sdl().CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) return fail("no SDL renderer");
    s.texture = Sdl().CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    s.width, s.height);
    if (!s.texture) return fail("no SDL texture");
    Sdl().SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    s.waitCursor = Sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    s.arrowCursor = Sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (s.options.audio) {
        // ALSA reports each device it cannot open on standard error; the one line below says it.
        QuietAlsa();
        SDL_AudioSpec have{};
        if (Sdl().InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            s.audio = Sdl().OpenAudioDevice(
                nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        }
        // Without a device the sounds are timed but silent.
        if (s.audio)
            SoundSetOutput(std::make_shared<SdlAudioOutput>(s.audio, have));
        else
            std::fprintf(stderr, "%s: no sound device (%s): running without sound\n",
                         s.options.program.c_str(), Sdl().GetError());
    }
    Sdl().StartTextInput();
    // A second start on the same device root finds this window by its root (tagged once the
    // renderer is made: SDL may make the window again for it).
    holderwindow::Tag(s.window, DeviceRoot::Root());
    return true;
}

int SdlHost::Run(const std::function<int()>& app) {
    Impl& s = *m_impl;
    if (!s.renderer) {
        s.error = "the host is not open";
        return 3;
    }
    bool ownClock = false;
    if (s.runner) {
        ownClock = !TheClock().IsSimulated();
        // The script's time, moved by its waits alone (see the headless host).
        if (ownClock) {
            s.clock.SetHosted(true);
            InstallClock(&s.clock);
        }
    }
    ShellCreateStandIns();
    if (s.runner) {
        std::shared_ptr<SoundOutput> audio = SoundGetOutput();
        if (!s.runner->Install(&s.error)) {
            ShellDestroyStandIns();
            if (ownClock) InstallClock(nullptr);
            return 3;
        }
        // The script's recorder logs the sounds; they are not played aloud in a scripted run.
        (void)audio;
        s.runner->beforeStep = [&s] { s.PumpForScript(); };
        s.runner->saveFrame = [&s](const std::string& path, std::string& why) {
            s.Present(true);
            if (s.lastFrame.empty()) {
                why = path + ": the window's picture could not be read back";
                return false;
            }
            HBITMAP frame = CreateCompatibleBitmap(nullptr, s.width, s.height);
            gdi::Bitmap* b = gdi::Resolve<gdi::Bitmap>(frame);
            if (!b) {
                why = path + ": no bitmap for the frame";
                return false;
            }
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    const std::uint32_t p = s.lastFrame[static_cast<std::size_t>(y) * s.width + x];
                    b->SetColor(x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
                }
            const bool ok = GdiSavePng(frame, path, why);
            DeleteObject(frame);
            return ok;
        };
    } else {
        WinSetIdleHandler([&s](int) { return s.InteractiveIdle(); });
        WinSetInputPump([&s] { s.BusyPump(); });
        SetLoopSleepHook([&s](DWORD ms) { s.InteractiveSleep(ms); });
        // A person answers every box: it is drawn and its modal loop waits for a button (0 leaves
        // the answer to the box), where a run without a host would take the first button.
        s.boxes.SetFolder(s.options.logDir);
        WinSetMessageBoxHandler(
            [&s](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
                s.boxes.Shown(text, caption, type);
                return 0;
            });
        WinSetMessageBoxAnswerObserver([&s](int answer) { s.boxes.Answered(answer); });
    }
    s.Present(true);
    const int code = app();
    int result = code;
    std::string writeFailure;
    if (s.runner) {
        s.runner->Uninstall();
        s.runner->WriteLogs();
        writeFailure = s.runner->WriteFailure();
        if (s.runner->Failed()) result = 3;
    } else {
        WinSetIdleHandler(nullptr);
        WinSetInputPump(nullptr);
        SetLoopSleepHook(nullptr);
        WinSetMessageBoxHandler(nullptr);
        WinSetMessageBoxAnswerObserver(nullptr);
        writeFailure = s.boxes.Failure();
    }
    ShellDestroyStandIns();
    if (ownClock) InstallClock(nullptr);
    if (!writeFailure.empty()) {
        // Said here, as no caller looks for it: the run's outputs are not all there.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, writeFailure.c_str());
        if (result == 0) result = 1;
    }
    return result;
}

bool SdlHost::ReadFrame(std::vector<std::uint32_t>& pixels, int* width, int* height) {
    Impl& s = *m_impl;
    if (!s.renderer) return false;
    s.Present(true);
    if (s.lastFrame.empty()) return false;
    pixels = s.lastFrame;
    if (width) *width = s.width;
    if (height) *height = s.height;
    return true;
}

std::string SdlHost::Failure() const {
    if (!m_impl->error.empty()) return m_impl->error;
    return m_impl->runner ? m_impl->runner->Failure() : std::string();
}
