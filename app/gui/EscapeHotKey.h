// The Escape hot key of the program: a passive grab of Escape (without modifiers, with
// any state of Caps Lock and Num Lock) on the X root window, so the key reaches the
// program while another program has the focus. A GDK event filter takes the grabbed
// presses before the toolkit sees them.
#pragma once

#include <functional>

class CX11EscapeGrab {
public:
    explicit CX11EscapeGrab(std::function<void()> onEscape);
    ~CX11EscapeGrab();
    CX11EscapeGrab(const CX11EscapeGrab&) = delete;
    CX11EscapeGrab& operator=(const CX11EscapeGrab&) = delete;

    // Grabs or releases the key; false when the display is not X11 or another program
    // holds the key.
    bool Grab(bool grab);
    bool IsGrabbed() const { return m_grabbed; }

private:
    void OnKeyPress();
    static int Filter(void* xevent, void* event, void* self);

    std::function<void()> m_onEscape;
    void* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned m_keycode = 0;
    bool m_grabbed = false;
    bool m_filterInstalled = false;
};

// Whether the right Ctrl key is held down now (the keyboard's state, not an event's); false
// where the display is not X11, which keeps no such state for a program to read.
bool IsRightCtrlKeyDown();
