// Whether a window manager looks after the window's full screen: on X, the desktop standard's
// check, a window the manager names on the root window and names again on itself, and full screen
// among the states the manager says it supports.
#include "platform/sdl/window_manager.h"

#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The window a property of type WINDOW names, or None.
static ::Window NamedWindow(Display* display, ::Window holder, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, holder, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        named = *reinterpret_cast<::Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return named;
}

// A check window left behind by a manager that has gone is a bad window to ask about; the error
// only means no manager.
static bool WindowWentAway = false;
static int NoteBadWindow(Display*, XErrorEvent*) {
    WindowWentAway = true;
    return 0;
}

// Whether the manager lists full screen among the window states it carries out.
static bool ListsFullscreen(Display* display) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullscreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i) listed = atoms[i] == fullscreen;
    }
    if (data != nullptr) XFree(data);
    return listed;
}

static bool X11ManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None || !ListsFullscreen(display)) return false;
    const ::Window manager = NamedWindow(display, DefaultRootWindow(display), check);
    if (manager == None) return false;
    XSync(display, False);
    WindowWentAway = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteBadWindow);
    const ::Window itself = NamedWindow(display, manager, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !WindowWentAway && itself == manager;
}
#endif

bool WindowManagerFillsScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return X11ManagerRuns(info.info.x11.display);
#else
    (void)window;
#endif
    return true;
}
