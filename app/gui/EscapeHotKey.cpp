/*
 * Catches Escape for the whole X11 desktop and hands presses to a callback; a separate function
 * asks the X server for the state of right Ctrl. The constructor only looks up display, root
 * window and keycode, and Grab then asks the server for the key and installs the event filter. On
 * a display that is not X11 m_display stays null, and Grab returns false.
 */
#include "app/gui/EscapeHotKey.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
// Caps Lock and Num Lock must not hide the key, so each of their states is grabbed.
constexpr unsigned kLockStates[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
} // namespace

bool IsRightCtrlKeyDown()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const KeyCode code = XKeysymToKeycode(x, XK_Control_R);
    if (code == 0)
        return false;
    char keys[32] = {};
    XQueryKeymap(x, keys);
    // The map holds one bit per keycode, eight to a byte: keycode 105 is bit 1 of byte 13.
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

CX11EscapeGrab::CX11EscapeGrab(std::function<void()> onEscape) : m_onEscape(std::move(onEscape))
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    m_display = x;
    m_root = DefaultRootWindow(x);
    m_keycode = XKeysymToKeycode(x, XK_Escape);
}

CX11EscapeGrab::~CX11EscapeGrab()
{
    Grab(false);
    if (m_filterInstalled)
        gdk_window_remove_filter(nullptr, reinterpret_cast<GdkFilterFunc>(&CX11EscapeGrab::Filter), this);
}

bool CX11EscapeGrab::Grab(bool grab)
{
    // With nothing to do, the result tells whether the wanted state already holds: a repeated
    // Grab(true) gives true, but without a keycode it gives false.
    if (!m_display || m_keycode == 0 || grab == m_grabbed)
        return grab == m_grabbed && m_display;
    auto* x = static_cast<Display*>(m_display);
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    for (unsigned state : kLockStates) {
        if (grab)
            XGrabKey(x, static_cast<int>(m_keycode), state, m_root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(x, static_cast<int>(m_keycode), state, m_root);
    }
    // X errors arrive asynchronously; the round trip brings a refused grab in before the trap is
    // popped.
    XSync(x, False);
    const int error = gdk_x11_display_error_trap_pop(display);
    if (grab && error != 0) {
        // Another program holds Escape: take back whatever part of the grab went through.
        gdk_x11_display_error_trap_push(display);
        for (unsigned state : kLockStates)
            XUngrabKey(x, static_cast<int>(m_keycode), state, m_root);
        XSync(x, False);
        gdk_x11_display_error_trap_pop_ignored(display);
        return false;
    }
    // The filter goes in once and stays until destruction; while the key is not grabbed it passes
    // events on.
    if (grab && !m_filterInstalled) {
        gdk_window_add_filter(nullptr, reinterpret_cast<GdkFilterFunc>(&CX11EscapeGrab::Filter), this);
        m_filterInstalled = true;
    }
    m_grabbed = grab;
    return true;
}

int CX11EscapeGrab::Filter(void* xevent, void*, void* self)
{
    auto* grab = static_cast<CX11EscapeGrab*>(self);
    auto* event = static_cast<XEvent*>(xevent);
    if (!grab->m_grabbed || (event->type != KeyPress && event->type != KeyRelease) ||
        event->xkey.keycode != grab->m_keycode || event->xkey.window != grab->m_root)
        return GDK_FILTER_CONTINUE;
    // The release is removed as well, so the toolkit sees no release without its press.
    if (event->type == KeyPress)
        grab->OnKeyPress();
    return GDK_FILTER_REMOVE;
}

void CX11EscapeGrab::OnKeyPress()
{
    if (m_onEscape)
        m_onEscape();
}
