// Where a dialog opens: centred over the window it belongs to. Its parent may be a window
// that is not on the screen (a hidden keeper, the application's top window before the
// main window shows): centring on that put dialogs in the screen's corner. The owner is
// then the main window, and without one on the screen, the screen itself.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;
class wxWindow;

// The shown, not minimised top-level window the dialog belongs to: its parent's, else the
// main window; null when neither is on the screen.
wxWindow* VisibleDialogOwner(const wxWindow* dialog);
// Centres the dialog over that owner (kept on the owner's display), or on the screen.
void PlaceOverOwner(wxTopLevelWindow* dialog);

// Where the user left a dialog, kept in the settings as "x,y,width,height" under the
// section's value "Placement" from one opening to the next.
void SaveWindowPlacement(const wxTopLevelWindow& window, const wxString& section);
// Puts the window where the section says, before it shows. A rectangle that is not four
// numbers, is smaller than the window's minimum size or lies on no display any more (a
// screen unplugged since) is not taken: the window then opens where it would have.
bool RestoreWindowPlacement(wxTopLevelWindow& window, const wxString& section);
