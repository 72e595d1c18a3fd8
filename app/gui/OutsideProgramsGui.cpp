/*
 * Builds a pop-up menu from the entries listed for an extension and turns the picked id back into
 * an entry, or into the open-with dialog's command for the last item.
 */
#include "app/gui/OutsideProgramsGui.h"

#include "app/OutsidePrograms.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/OpenWithDlg.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <vector>

int FillOpenWithMenu(const std::vector<wxString>& entries, wxMenu& menu)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t tab = entries[i].find('\t');
        // An ampersand in a program's name is no accelerator.
        wxString label = tab == wxString::npos ? entries[i] : entries[i].Mid(tab + 1);
        label.Replace("&", "&&");
        menu.Append(static_cast<int>(i) + 1, label);
    }
    if (!entries.empty())
        menu.AppendSeparator();
    // With two entries the ids are 1 and 2, and this one is 3.
    const int chooseId = static_cast<int>(entries.size()) + 1;
    const wxString choose = LoadResString(41930);
    menu.Append(chooseId, choose.empty() ? wxString("Choose Program....") : choose);
    return chooseId;
}

bool ShowOpenWithMenu(const wxString& extension, wxString& out, int x, int y, wxWindow* owner)
{
    std::vector<wxString> entries;
    GetOpenWithList(extension, entries);
    wxMenu menu;
    const int chooseId = FillOpenWithMenu(entries, menu);

    // Without an owner no menu is shown, which counts as choosing nothing.
    const int chosen = owner ? owner->GetPopupMenuSelectionFromUser(menu, x, y) : wxID_NONE;
    if (chosen == wxID_NONE || chosen < 1 || chosen > chooseId)
        return false;
    if (chosen < chooseId) {
        // Ids start at 1, so id 2 is entries[1].
        out = entries[chosen - 1];
        return true;
    }
    COpenWithDlg dialog(extension, owner);
    // Cancelling leaves out as the caller passed it.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    out = dialog.GetCommand();
    return true;
}
