// Where a dialog opens (centred over its owner, platform/gui/DialogOwner.h) and where the
// user left one.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/string.h>

class wxTopLevelWindow;

// Where the user left a dialog, kept in the settings as "x,y,width,height" under the
// section's value "Placement" from one opening to the next.
void SaveWindowPlacement(const wxTopLevelWindow& window, const wxString& section);
// Puts the window where the section says, before it shows. A rectangle that is not four
// numbers, is smaller than the window's minimum size or lies on no display any more (a
// screen unplugged since) is not taken: the window then opens where it would have.
bool RestoreWindowPlacement(wxTopLevelWindow& window, const wxString& section);
