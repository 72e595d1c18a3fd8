#include "controls/gui/DialogPlacement.h"

#include "controls/gui/ControlHooks.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

bool OnScreen(const wxWindow* window)
{
    if (!window || !window->IsShown() || window->IsBeingDeleted())
        return false;
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(window);
    return !top || !top->IsIconized();
}

} // namespace

wxWindow* VisibleDialogOwner(const wxWindow* dialog)
{
    wxWindow* parent = dialog ? dialog->GetParent() : nullptr;
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (OnScreen(owner))
        return owner;
    wxWindow* main = GetMainFrameWindow();
    return OnScreen(main) && main != dialog ? main : nullptr;
}

void PlaceOverOwner(wxTopLevelWindow* dialog)
{
    if (!dialog)
        return;
    const wxWindow* owner = VisibleDialogOwner(dialog);
    const int displayIndex = wxDisplay::GetFromWindow(owner ? owner : dialog);
    const wxRect area = wxDisplay(displayIndex == wxNOT_FOUND ? 0u : unsigned(displayIndex)).GetClientArea();
    const wxRect over = owner ? owner->GetScreenRect() : area;
    const wxSize size = dialog->GetSize();
    wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    // Kept on the display, its caption first when it is larger.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    dialog->Move(at);
}
