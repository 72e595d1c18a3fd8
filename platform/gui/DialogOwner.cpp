/*
 * Finds the window a dialog belongs to and moves the dialog over it. The parent's top-level window
 * is tried first, then the registered main window, which is held here as a bare pointer and must
 * be reset before that window is destroyed. Without either, the display's client area stands in
 * for the owner.
 */
#include "platform/gui/DialogOwner.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

wxWindow* g_mainWindow = nullptr;

bool OnScreen(const wxWindow* window)
{
    if (!window || !window->IsShown() || window->IsBeingDeleted())
        return false;
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(window);
    return !top || !top->IsIconized();
}

} // namespace

void SetDialogMainWindow(wxWindow* window)
{
    g_mainWindow = window;
}

wxWindow* GetDialogMainWindow()
{
    return g_mainWindow;
}

wxWindow* VisibleDialogOwner(const wxWindow* dialog)
{
    wxWindow* parent = dialog ? dialog->GetParent() : nullptr;
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (OnScreen(owner))
        return owner;
    // The main window is never its own owner, even when it is the window being placed.
    return OnScreen(g_mainWindow) && g_mainWindow != dialog ? g_mainWindow : nullptr;
}

void PlaceOverOwner(wxTopLevelWindow* dialog)
{
    PlaceOverOwner(dialog, wxBOTH);
}

void PlaceOverOwner(wxTopLevelWindow* dialog, int direction)
{
    if (!dialog)
        return;
    const wxWindow* owner = VisibleDialogOwner(dialog);
    const int displayIndex = wxDisplay::GetFromWindow(owner ? owner : dialog);
    const wxRect area = wxDisplay(displayIndex == wxNOT_FOUND ? 0u : unsigned(displayIndex)).GetClientArea();
    const wxRect over = owner ? owner->GetScreenRect() : area;
    const wxSize size = dialog->GetSize();
    wxPoint at = dialog->GetPosition();
    if (direction & wxHORIZONTAL)
        at.x = over.x + (over.width - size.x) / 2;
    if (direction & wxVERTICAL)
        at.y = over.y + (over.height - size.y) / 2;
    // Kept on the display, its caption first when it is larger.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    // The outer max wins for an oversized dialog: 1200 high on an area from 0 to 1079, min gives
    // 1080 - 1200 = -120 and max brings it back to 0.
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    dialog->Move(at);
}
