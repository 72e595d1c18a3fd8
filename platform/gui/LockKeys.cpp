/*
 * Copies the lock states from GDK's keymap of the default display; without a display or keymap the
 * defaults, all off, are returned.
 */
#include "platform/gui/LockKeys.h"

#include <gdk/gdk.h>

LockKeyState GetLockKeyState()
{
    LockKeyState state;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return state;
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    if (!keymap)
        return state;
    state.capsLock = gdk_keymap_get_caps_lock_state(keymap);
    state.numLock = gdk_keymap_get_num_lock_state(keymap);
    state.scrollLock = gdk_keymap_get_scroll_lock_state(keymap);
    return state;
}
