#include "library/gui/SongGroupsList.h"

#include "base/GlobalHelpers.h"
#include "library/SongGroups.h"
#include "library/SongLibrary.h"
#include "platform/MessageBox.h"

#include <wx/listctrl.h>

#include <vector>

void FillSongGroupsList(wxListCtrl* list)
{
    if (!list)
        return;
    list->DeleteAllItems();
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN))
        return;
    std::vector<SongGroupRow> rows;
    if (!ReadSongGroups(rows))
        ShowMessageBoxId(104, MB_OK | MB_ICONERROR);
    // Hundreds of groups go in without a redraw between them.
    list->Freeze();
    // Text and data in one insertion: each change of a row measures its text again.
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_DATA);
    for (const SongGroupRow& row : rows) {
        item.SetId(list->GetItemCount());
        item.SetText(row.Name);
        item.SetData(static_cast<long>(row.GroupID));
        list->InsertItem(item);
    }
    list->Thaw();
    if (list->GetItemCount() > 0 && list->GetSelectedItemCount() == 0)
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}
