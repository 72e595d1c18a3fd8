/*
 * Writes a window's rectangle to the profile as one string and reads it back. Restoring checks the
 * text, then the size, then the position, and touches the window only after all three pass, so a
 * refused entry leaves it unchanged. Without a profile neither function does anything.
 */
#include "controls/gui/DialogPlacement.h"

#include "controls/gui/ControlHooks.h"

#include "platform/Profile.h"

#include <wx/display.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {
const char* const kPlacementValue = "Placement";
} // namespace

void SaveWindowPlacement(const wxTopLevelWindow& window, const wxString& section)
{
    IProfileValues* profile = GetControlsProfile();
    // A minimised or maximised rectangle is not the size the user chose, so the entry saved
    // earlier stays.
    if (!profile || window.IsIconized() || window.IsMaximized())
        return;
    const wxRect r = window.GetRect();
    profile->WriteProfileString(section, kPlacementValue, wxString::Format("%d,%d,%d,%d", r.x, r.y, r.width, r.height));
}

bool RestoreWindowPlacement(wxTopLevelWindow& window, const wxString& section)
{
    IProfileValues* profile = GetControlsProfile();
    if (!profile)
        return false;
    wxStringTokenizer parts(profile->GetProfileString(section, kPlacementValue, wxString()), ",");
    long v[4] = {};
    size_t n = 0;
    // The n < 4 test comes before v[n] is written. A fifth part, as in "10,20,300,200,5", is
    // refused below.
    while (parts.HasMoreTokens() && n < 4 && parts.GetNextToken().Strip(wxString::both).ToLong(&v[n]))
        ++n;
    if (n != 4 || parts.HasMoreTokens())
        return false;
    const wxRect rect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
    const wxSize minimum = window.GetMinSize();
    if (rect.width <= 0 || rect.height <= 0 || rect.width < minimum.x || rect.height < minimum.y)
        return false;
    // Its title bar must be reachable: the rectangle's top edge lies on a display.
    if (wxDisplay::GetFromPoint(wxPoint(rect.x + std::min(rect.width / 2, 40), rect.y + 4)) == wxNOT_FOUND)
        return false;
    window.SetSize(rect);
    return true;
}
