// The lock keys' state is the one the X server keeps, read without asking it.
#include "platform/gui/LockKeys.h"

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display* TestDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// The server's own word, asked with a round trip.
bool ServerSaysCapsLock(Display* x)
{
    XkbStateRec state{};
    XkbGetState(x, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
}

void ToggleCapsLock(Display* x)
{
    const unsigned code = XKeysymToKeycode(x, XK_Caps_Lock);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    XSync(x, False);
}

// Pumps events until the read state agrees with the server (or a generous while passes).
bool AgreesAfterEvents(Display* x)
{
    const wxLongLong end = wxGetLocalTimeMillis() + 3000;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        if (GetLockKeyState().capsLock == ServerSaysCapsLock(x))
            return true;
        wxMilliSleep(5);
    }
    return false;
}

} // namespace

TEST(LockKeys, FollowCapsLockPressedOnAndOff)
{
    Display* x = TestDisplay();
    if (!x)
        GTEST_SKIP() << "needs an X display";
    const bool before = ServerSaysCapsLock(x);
    ASSERT_TRUE(AgreesAfterEvents(x));
    ToggleCapsLock(x);
    ASSERT_NE(ServerSaysCapsLock(x), before) << "the server did not toggle Caps Lock";
    EXPECT_TRUE(AgreesAfterEvents(x));
    EXPECT_EQ(GetLockKeyState().capsLock, !before);
    ToggleCapsLock(x);
    EXPECT_TRUE(AgreesAfterEvents(x));
    EXPECT_EQ(GetLockKeyState().capsLock, before);
}
