// The main window asks a docked pane for its menu (the caption's menu button, a right
// click on the caption) with a context-menu event of the pane's window that carries a
// mark of its own, so a pane tells the caption's request from a right click inside it.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

inline constexpr long kPaneMenuRequestMark = 0x50414E45;   // "PANE"

// The request for the pane's menu at a screen point.
inline wxContextMenuEvent MakePaneMenuRequest(wxWindow& pane, const wxPoint& screen)
{
    wxContextMenuEvent request(wxEVT_CONTEXT_MENU, pane.GetId(), screen);
    request.SetEventObject(&pane);
    request.SetExtraLong(kPaneMenuRequestMark);
    return request;
}

// Whether a context-menu event is the main window's request for the pane's menu.
inline bool IsPaneMenuRequest(const wxContextMenuEvent& event)
{
    return event.GetExtraLong() == kPaneMenuRequestMark;
}
