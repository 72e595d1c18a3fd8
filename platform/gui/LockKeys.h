// The state of the keyboard's lock keys (Caps Lock, Num Lock, Scroll Lock), as the
// status bar's indicators show it.
#pragma once

struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
    bool operator==(const LockKeyState&) const = default;
};

// Read from the state the desktop's keyboard already sent the program: asking it costs no
// round trip to the window system, so it may be called on every idle turn of the window
// thread without holding up the output's paints. All off without a display.
LockKeyState GetLockKeyState();
