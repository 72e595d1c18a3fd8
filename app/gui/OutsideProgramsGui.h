// The pop-up menu of the programs that can edit a kind of file.
#pragma once

#include <wx/string.h>

class wxWindow;

// Shows the programs the desktop offers for the extension at (x, y) of the owner, then
// "Choose Program...." (the open-with dialog). True with the chosen editor entry in out;
// false when nothing was chosen.
bool ShowOpenWithMenu(const wxString& extension, wxString& out, int x, int y, wxWindow* owner);
