/*
 * Turns lists of text and number pairs into property grid choices and combo box entries, and reads
 * the numbers back from a combo. A combo entry carries its number inside the untyped client data
 * pointer, so the lookup and selection helpers need combos filled the same way. Grid fills replace
 * the choices first and then set the value through one setter that delays repainting. A negative
 * `current` in a list means that no value or selection is set.
 */
#include "cueeditor/grid/gui/ChoiceAdapters.h"

#include <wx/ctrlsub.h>
#include <wx/textentry.h>
#include <wx/propgrid/property.h>
#include <wx/propgrid/propgrid.h>
#include <wx/window.h>

namespace {

// The number itself is the pointer, so nothing is allocated or freed. The signed widening keeps
// negatives intact: -1 comes back as -1.
void* AsClientData(int32_t data)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(data));
}

int32_t FromClientData(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

wxPGChoices MakeChoices(const ChoiceList& list)
{
    wxPGChoices choices;
    for (const ChoiceEntry& entry : list.entries)
        choices.Add(entry.text, entry.value);
    return choices;
}

} // namespace

void SetGridItemValue(wxPGProperty* item, const wxVariant& value)
{
    if (!item)
        return;
    // Flags of 0 leave out the toolkit's own editor refresh, so an open editor is refreshed by
    // hand below.
    item->SetValue(value, nullptr, 0);
    wxPropertyGrid* grid = item->GetGrid();
    if (!grid)
        return;
    wxPGProperty* selected = grid->GetSelection();
    if (selected && (selected == item || selected->IsSomeParent(item) || item->IsSomeParent(selected)))
        grid->RefreshEditor();
    grid->Refresh();
}

void FillGridChoices(wxPGProperty* item, const ChoiceList& list)
{
    if (!item)
        return;
    item->SetChoices(MakeChoices(list));
    // The value is the entry's number, not its position: with numbers 7 and 9 and `current` 1, the
    // item gets 9.
    if (list.current >= 0)
        SetGridItemValue(item, wxVariant(static_cast<long>(list.entries[static_cast<size_t>(list.current)].value)));
}

void FillGridChoicesWithValue(wxPGProperty* item, ChoiceList list, int32_t value)
{
    list.current = list.IndexOfData(value);
    FillGridChoices(item, list);
}

void FillEditChoices(wxPGProperty* item, const ChoiceList& list)
{
    if (!item)
        return;
    item->SetChoices(MakeChoices(list));
    // An edit-box item holds text, so the entry's text is set here and not its number.
    if (list.current >= 0)
        SetGridItemValue(item, list.entries[static_cast<size_t>(list.current)].text);
}

ChoiceList NumberChoices(int first, int last)
{
    ChoiceList list;
    for (int n = first; n <= last; ++n)
        list.entries.push_back({wxString::Format("%d", n), n});
    return list;
}

namespace {
// The combo holds the list's entries already, each with its value.
bool HoldsEntries(const wxItemContainer& combo, const ChoiceList& list)
{
    // Client data is tested before it is read, as the toolkit asserts on a combo that has none.
    // Two empty lists match.
    if (combo.GetCount() != list.entries.size() || (!list.entries.empty() && !combo.HasClientUntypedData()))
        return false;
    for (unsigned i = 0; i < combo.GetCount(); ++i)
        if (combo.GetString(i) != list.entries[i].text ||
            FromClientData(combo.GetClientData(i)) != list.entries[i].value)
            return false;
    return true;
}
} // namespace

void FillComboChoices(wxItemContainer* combo, const ChoiceList& list)
{
    if (!combo)
        return;
    // A combo filled again with the entries it holds (the kept pages' lists at each cue)
    // only changes its selection: emptied and filled, the toolkit makes every entry anew.
    if (list.current >= 0 && HoldsEntries(*combo, list)) {
        combo->SetSelection(list.current);
        return;
    }
    // A list without a current entry also comes here, because clearing drops the old selection.
    combo->Clear();
    for (const ChoiceEntry& entry : list.entries)
        ComboAddStringData(combo, entry.text, entry.value);
    if (list.current >= 0)
        combo->SetSelection(list.current);
}

void ComboAddStringData(wxItemContainer* combo, const wxString& text, int32_t data)
{
    if (combo)
        combo->Append(text, AsClientData(data));
}

int32_t ComboGetSelectedData(const wxItemContainer* combo)
{
    if (!combo || combo->GetSelection() == wxNOT_FOUND)
        return -1;
    return FromClientData(combo->GetClientData(static_cast<unsigned>(combo->GetSelection())));
}

int ComboGetCount(const wxItemContainer* combo)
{
    return combo ? static_cast<int>(combo->GetCount()) : 0;
}

wxString ComboGetText(const wxWindow* combo)
{
    // The text entry is tried first: an editable combo is both kinds, and its typed text may match
    // no entry.
    if (const auto* entry = dynamic_cast<const wxTextEntry*>(combo))
        return entry->GetValue();
    if (const auto* items = dynamic_cast<const wxItemContainer*>(combo))
        return items->GetStringSelection();
    return wxString();
}

// The first of several equal texts wins, and the comparison is case-sensitive.
int32_t ComboFindDataByText(const wxItemContainer* combo, const wxString& text)
{
    if (!combo)
        return -1;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (combo->GetString(i) == text)
            return FromClientData(combo->GetClientData(i));
    return -1;
}

// The first entry with the number wins. Selecting from code sends no selection event.
void ComboSelectByData(wxItemContainer* combo, int32_t data)
{
    if (!combo)
        return;
    for (unsigned i = 0; i < combo->GetCount(); ++i) {
        if (FromClientData(combo->GetClientData(i)) == data) {
            combo->SetSelection(static_cast<int>(i));
            return;
        }
    }
}
