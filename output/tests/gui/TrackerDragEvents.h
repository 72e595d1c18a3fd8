// A tracker drag as the mouse and keyboard give it, for the edit windows' tests.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

// A left-button drag on a window as the mouse gives it, from `from` by (dx, dy); with
// escape, Escape goes to `keys` (the focused window) before the button is released.
inline void DragWithEscape(wxWindow* window, wxWindow* keys, const wxPoint& from, int dx, int dy, bool escape)
{
    auto mouse = [&](wxEventType type, const wxPoint& at, bool down) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = down;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, from, true);
    mouse(wxEVT_MOTION, from + wxPoint(dx, dy), true);
    if (escape) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(keys);
        keys->GetEventHandler()->ProcessEvent(key);
    }
    mouse(wxEVT_LEFT_UP, from + wxPoint(dx, dy), false);
}
