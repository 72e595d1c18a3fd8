// The pick lists of GridHelpers.h put into a grid choice item and into combo boxes, and
// the combo helpers of the pages and tool bars (item data are 32-bit values).
#pragma once

#include "cueeditor/grid/GridHelpers.h"

class wxItemContainer;
class wxPGProperty;
class wxVariant;
class wxWindow;

// Sets an item's value as the grid's own SetValue does (the open editor of the item or
// of a relative shows it too), but the grid is redrawn when idle: the toolkit's own
// redraw paints the whole window at once for every item set on a shown grid.
void SetGridItemValue(wxPGProperty* item, const wxVariant& value);

// Replaces the item's choices by the list and makes its current entry the item's value.
void FillGridChoices(wxPGProperty* item, const ChoiceList& list);
// The same with the entry holding `value` made current.
void FillGridChoicesWithValue(wxPGProperty* item, ChoiceList list, int32_t value);
// The list of an item with an edit box and a drop-down: its current entry's text shown.
void FillEditChoices(wxPGProperty* item, const ChoiceList& list);
// The decimal texts first to last, each with its number as data.
ChoiceList NumberChoices(int first, int last);
// Replaces the combo's entries by the list and selects its current entry.
void FillComboChoices(wxItemContainer* combo, const ChoiceList& list);

void ComboAddStringData(wxItemContainer* combo, const wxString& text, int32_t data);
// -1 when nothing is selected.
int32_t ComboGetSelectedData(const wxItemContainer* combo);
int ComboGetCount(const wxItemContainer* combo);
wxString ComboGetText(const wxWindow* combo);
// -1 when no entry has exactly this text.
int32_t ComboFindDataByText(const wxItemContainer* combo, const wxString& text);
// The selection stays when no entry has the data.
void ComboSelectByData(wxItemContainer* combo, int32_t data);
