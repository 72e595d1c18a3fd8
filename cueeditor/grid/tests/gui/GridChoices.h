// The choices a grid item offers, as the grid tests compare them.
#pragma once

#include <wx/propgrid/property.h>

#include <vector>

inline std::vector<int> ChoiceValuesOf(const wxPGProperty* item)
{
    std::vector<int> values;
    const wxPGChoices& choices = item->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i)
        values.push_back(choices.GetValue(i));
    return values;
}
