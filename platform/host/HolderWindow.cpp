#include "platform/host/HolderWindow.h"

#include <chrono>
#include <dlfcn.h>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Xlib's macros (None, Bool, Status ...) come last.
#include "platform/host/X11Library.h"
#include "platform/threads/Threads.h"

namespace holderwindow {
namespace {

constexpr const char* kTagName = "_VELKO_DEVICE_ROOT";

// The X errors of the requests made here (a window gone between two requests, a focus refused),
// counted instead of ending the process as Xlib's default handler would.
int g_errors = 0;
int CountError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

// The display, closed on the way out, with the error handler put back.
class Connection {
public:
    Connection() {
        if (!X11Load(&m_why)) return;
        m_display = X11().OpenDisplay(nullptr);
        if (!m_display) {
            const char* name = std::getenv("DISPLAY");
            m_why = std::string("no X display to find it on") +
                    (name && *name ? std::string(" (") + name + ")" : "");
            return;
        }
        m_previous = X11().SetErrorHandler(CountError);
    }
    ~Connection() {
        if (!m_display) return;
        X11().CloseDisplay(m_display);
        X11().SetErrorHandler(m_previous);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* Get() const { return m_display; }
    const std::string& Why() const { return m_why; }

private:
    Display* m_display = nullptr;
    std::string m_why;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

std::vector<Window> Children(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (!X11().QueryTree(d, w, &root, &parent, &children, &count)) return out;
    out.assign(children, children + count); // bottom to top
    if (children) X11().Free(children);
    return out;
}

std::string TagOf(Display* d, Window w, Atom tag) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (X11().GetWindowProperty(d, w, tag, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after,
                                &data) == Success &&
        data) {
        if (format == 8) value.assign(reinterpret_cast<const char*>(data), items);
        X11().Free(data);
    }
    return value;
}

// The window tagged with name below w (a window manager puts the client into a frame of its
// own, so a few levels are searched), 0 when there is none.
Window FindTagged(Display* d, Window w, Atom tag, const std::string& name, int depth) {
    for (Window child : Children(d, w)) {
        if (TagOf(d, child, tag) == name) return child;
        if (depth > 0)
            if (Window found = FindTagged(d, child, tag, name, depth - 1)) return found;
    }
    return 0;
}

// The window's ancestor among the root's children: what stacks against the other windows.
Window TopLevel(Display* d, Window w) {
    for (int i = 0; i < 16; ++i) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!X11().QueryTree(d, w, &root, &parent, &children, &count)) return w;
        if (children) X11().Free(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
    return w;
}

bool Viewable(Display* d, Window w, XWindowAttributes& a) {
    return X11().GetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

bool Overlap(const XWindowAttributes& a, const XWindowAttributes& b) {
    const int aw = a.width + 2 * a.border_width, ah = a.height + 2 * a.border_width;
    const int bw = b.width + 2 * b.border_width, bh = b.height + 2 * b.border_width;
    return a.x < b.x + bw && b.x < a.x + aw && a.y < b.y + bh && b.y < a.y + ah;
}

// No shown window stacks above top where it covers it.
bool OnTop(Display* d, Window top) {
    XWindowAttributes own{};
    if (!Viewable(d, top, own)) return false;
    bool above = false;
    for (Window sibling : Children(d, DefaultRootWindow(d))) {
        if (sibling == top) {
            above = true;
            continue;
        }
        XWindowAttributes other{};
        if (above && Viewable(d, sibling, other) && Overlap(own, other)) return false;
    }
    return above;
}

// The keyboard focus is on the window or inside it.
bool Focused(Display* d, Window client) {
    Window focus = 0;
    int revert = 0;
    X11().GetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    for (int i = 0; i < 16 && focus != 0 && focus != root && focus != PointerRoot; ++i) {
        if (focus == client) return true;
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!X11().QueryTree(d, focus, &r, &parent, &children, &count)) return false;
        if (children) X11().Free(children);
        focus = parent;
    }
    return false;
}

// Whether a window manager that follows the desktop conventions runs: it then activates windows
// on request, and a raise or focus made past it may be undone.
bool ManagerRuns(Display* d) {
    const Atom check = X11().InternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool runs = false;
    if (X11().GetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                &items, &after, &data) == Success &&
        data) {
        runs = items == 1 && format == 32;
        X11().Free(data);
    }
    return runs;
}

void AskActivation(Display* d, Window client) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = X11().InternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // asked by the user's own tool: no focus-stealing rule applies
    event.xclient.data.l[1] = CurrentTime;
    X11().SendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                    &event);
}

} // namespace

std::string RootName(const std::string& root) {
    return DeviceRootHoldName(root);
}

void Tag(SDL_Window* window, const std::string& root) {
    if (!window) return;
    // SDL is loaded already (the window is its own); its window information is asked of it.
    void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!sdl) return;
    auto info = reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(::dlsym(sdl, "SDL_GetWindowWMInfo"));
    SDL_SysWMinfo wm{};
    SDL_VERSION(&wm.version);
    const bool x11 = info && info(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11;
    ::dlclose(sdl);
    if (!x11 || !X11Load(nullptr)) return;
    Display* d = wm.info.x11.display;
    const std::string name = RootName(root);
    X11().ChangeProperty(d, wm.info.x11.window, X11().InternAtom(d, kTagName, False),
                         X11().InternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    X11().Flush(d);
}

bool BringForward(const std::string& root, std::string* why) {
    auto say = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    Connection connection;
    Display* d = connection.Get();
    if (!d) return say(connection.Why());
    const Atom tag = X11().InternAtom(d, kTagName, False);
    const Window client = FindTagged(d, DefaultRootWindow(d), tag, RootName(root), 3);
    if (!client) return say("it shows no window on this display");
    const bool manager = ManagerRuns(d);
    // Raised and focused directly as well: without a window manager no one else does it, and
    // with one the request below comes first.
    auto raise = [&] {
        if (manager) AskActivation(d, client);
        XWindowAttributes a{};
        if (!Viewable(d, client, a)) X11().MapRaised(d, client);
        X11().RaiseWindow(d, TopLevel(d, client));
        X11().Sync(d, False);
        if (Viewable(d, client, a)) X11().SetInputFocus(d, client, RevertToParent, CurrentTime);
        X11().Sync(d, False);
    };
    raise();
    // A window manager answers in its own time: the window is looked at for up to two seconds,
    // asked again once on the way.
    const auto start = std::chrono::steady_clock::now();
    bool again = false;
    for (;;) {
        const bool top = OnTop(d, TopLevel(d, client));
        const bool focused = Focused(d, client);
        if (top && focused) return true;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(2))
            return say(!top ? "it stays under another window" : "it did not take the keyboard focus");
        if (!again && waited > std::chrono::milliseconds(500)) {
            again = true;
            raise();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace holderwindow
