/*
 * Ties a combo box's items to a recent list and also fills other controls from such lists. Changes
 * go to the list first, then the items are rebuilt or trimmed to match, because each item's data
 * points at a slot that may shift.
 */
#include "controls/gui/MRUComboBox.h"

#include "controls/gui/ControlHooks.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

// Reads the list but adds no items; the box stays empty until FillList or AddItem is called.
// Without a profile nothing is read.
CMRUComboBox::CMRUComboBox(wxWindow* parent, wxWindowID id, int displayMode, const wxString& section,
                           const wxString& entryFormat, int size, const wxPoint& pos, const wxSize& size_, long style)
    : CDragDropComboBox(parent, id, 0, -1, pos, size_, style), m_recent(section, entryFormat, size),
      m_displayMode(displayMode)
{
    if (IProfileValues* profile = GetControlsProfile())
        m_recent.ReadList(*profile);
}

CMRUComboBox::~CMRUComboBox()
{
    if (IProfileValues* profile = GetControlsProfile())
        m_recent.WriteList(*profile);
}

// Appends to what is there, so the box must be cleared before a refill. Item 0 is chosen only when
// nothing else is selected, and an empty box returns wxNOT_FOUND.
int CMRUComboBox::FillList(const wxString& select, int image)
{
    const RecentComboFill fill = ComputeRecentComboFill(m_recent, m_displayMode, select);
    for (const RecentComboItem& item : fill.items) {
        const int index = InsertItem(static_cast<int>(GetCount()), item.text, image);
        // The slot is stored because an item's index need not equal it.
        SetItemData(index, static_cast<wxUIntPtr>(item.slot));
    }
    if (fill.selection >= 0)
        SetSelection(fill.selection);
    if (GetSelection() == wxNOT_FOUND && GetCount() > 0)
        SetSelection(0);
    return GetSelection();
}

void CMRUComboBox::AddItem(const wxString& text, int image)
{
    // An image of -1 means plain text in any display mode.
    if (image == -1 || m_displayMode == MRUCOMBO_TEXTS)
        m_recent.AddText(text);
    else
        m_recent.AddPath(text);
    Clear();
    FillList(text, image);
}

void CMRUComboBox::RemoveItem(const wxString& text, int image)
{
    m_recent.Remove(text);
    Clear();
    FillList(wxString(), image);
}

void CMRUComboBox::ClearRecent()
{
    m_recent.ClearRecent();
    // Trimming from the end leaves item 0 and its slot data untouched, and an empty box is left as
    // it is.
    while (GetCount() > 1)
        Delete(GetCount() - 1);
}

wxString CMRUComboBox::GetItemPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return wxString();
    const int slot = static_cast<int>(GetItemData(index));
    // Guards against item data that is not a slot of the list.
    if (slot < 0 || slot >= m_recent.GetSize())
        return wxString();
    return RecentEntryPath(m_recent[slot]);
}

void FillComboFromMRU(CTooltipComboBox* combo, const CMRUArray& list, int placeholderMode, bool verse)
{
    if (!combo)
        return;
    combo->Enable();
    // The cast picks the adapter's constructor for our own boxes, so items are made through
    // InsertItem and can carry tips. Passing the adapter on then selects the other overload, not
    // this one.
    CComboItemsAdapter items(static_cast<CEnterComboBox*>(combo));
    FillComboFromMRU(items, list, placeholderMode, verse);
}

void FillSingleColumnList(wxListCtrl* list, const CMRUArray& entries, wxImageList* images)
{
    if (!list)
        return;
    // The width leaves room for a vertical scroll bar: 200 wide with a 15 pixel bar gives 183. An
    // existing column keeps its width.
    if (list->GetColumnCount() == 0)
        list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT,
                           list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) - 2);
    list->Enable();
    list->DeleteAllItems();
    // SetImageList takes no ownership, so the caller must keep the images alive as long as the
    // list uses them.
    list->SetImageList(images, wxIMAGE_LIST_SMALL);
    for (size_t i = 0; i < entries.size(); ++i)
        list->InsertItem(static_cast<long>(i), entries[i]);
    // An index outside the rows selects nothing.
    if (entries.CurrentIndex >= 0 && entries.CurrentIndex < list->GetItemCount())
        list->SetItemState(entries.CurrentIndex, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}
