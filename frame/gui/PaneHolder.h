// The placeholder panes that keep the left and right docking places of the main window
// open while no other pane is docked there.
#pragma once

#include <wx/panel.h>

constexpr unsigned kPaneHolderForm = 23012;

class CPaneHolder : public wxPanel {
public:
    CPaneHolder(wxWindow* parent, wxWindowID id);
};

// Registers the placeholder class with the main frame's pane table (ids 374 and 379).
void RegisterPaneHolderClass();
