// The pop-up menu of the programs that can edit a kind of file.
#pragma once

#include <wx/string.h>

#include <vector>

class wxMenu;
class wxWindow;

// Shows the programs the desktop offers for the extension at (x, y) of the owner, then
// "Choose Program...." (the open-with dialog). True with the chosen editor entry in out;
// false when nothing was chosen.
bool ShowOpenWithMenu(const wxString& extension, wxString& out, int x, int y, wxWindow* owner);

// The menu's items: entry i's display name with id i + 1, a separator when there is any
// entry, then "Choose Program...." with the id after the last entry's. Returns that id.
int FillOpenWithMenu(const std::vector<wxString>& entries, wxMenu& menu);
