// The choices a grid item offers, as the grid tests compare them, and an item selected
// as a click selects it.
#pragma once

#include <wx/propgrid/propgrid.h>

#include <vector>

inline std::vector<int> ChoiceValuesOf(const wxPGProperty* item)
{
    std::vector<int> values;
    const wxPGChoices& choices = item->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i)
        values.push_back(choices.GetValue(i));
    return values;
}

// Selected with its editors made, and the grid's selection event sent (selecting from
// code sends none).
inline void SelectAsClicked(wxPropertyGrid* grid, wxPGProperty* item)
{
    grid->SelectProperty(item, true);
    wxPropertyGridEvent selected(wxEVT_PG_SELECTED, grid->GetId());
    selected.SetEventObject(grid);
    selected.SetProperty(item);
    selected.SetPropertyGrid(grid);
    grid->GetEventHandler()->ProcessEvent(selected);
}
