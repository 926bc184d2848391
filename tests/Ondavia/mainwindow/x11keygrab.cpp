/*
 * Holds a passive key grab on the root window over an X connection of its own, which stays open
 * between calls until release() closes it and the server drops the grab.
 */
#include "x11keygrab.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace X11KeyGrab {

namespace {
Display *g_display = nullptr;
bool g_failed = false;

int onError(Display *, XErrorEvent *)
{
    g_failed = true;
    return 0;
}
} // namespace

bool grabSuperLetterElsewhere(char letter)
{
    if (!g_display)
        g_display = XOpenDisplay(nullptr);
    if (!g_display)
        return false;
    const char name[2] = {letter, 0};
    const KeyCode code = XKeysymToKeycode(g_display, XStringToKeysym(name));
    if (code == 0)
        return false;
    g_failed = false;
    XErrorHandler previous = XSetErrorHandler(onError);
    XGrabKey(g_display, code, Mod4Mask, DefaultRootWindow(g_display), True, GrabModeAsync, GrabModeAsync);
    // A refused grab comes back only as an error event, so the sync must fetch it while onError is
    // still installed.
    XSync(g_display, False);
    XSetErrorHandler(previous);
    return !g_failed;
}

void release()
{
    if (!g_display)
        return;
    XCloseDisplay(g_display);
    g_display = nullptr;
}

} // namespace X11KeyGrab
