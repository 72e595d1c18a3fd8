/*
 * Warps the pointer over a short-lived X connection of its own.
 */
#include "testsupport/PointerStart.h"

#include <X11/Xlib.h>

namespace testsupport {

void PutPointerWhereANewDisplayHasIt()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    XWarpPointer(display, 0, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) / 2,
                 DisplayHeight(display, screen) / 2);
    // Returns once the server has handled the warp, so callers find it done.
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace testsupport
