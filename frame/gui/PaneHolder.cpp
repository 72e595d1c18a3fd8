/*
 * Supplies empty panels for the left and right docking places, both made by one factory under
 * their own pane ids.
 */
#include "frame/gui/PaneHolder.h"

#include "frame/gui/MainFrame.h"

CPaneHolder::CPaneHolder(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {}

void RegisterPaneHolderClass()
{
    const PaneFactory make = [](wxWindow* parent, int paneId) -> wxWindow* { return new CPaneHolder(parent, paneId); };
    RegisterPaneClass(PaneRightHolder, PaneRightHolder, make);
    RegisterPaneClass(PaneLeftHolder, PaneLeftHolder, make);
}
