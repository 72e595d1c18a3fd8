#include "library/gui/SongGroupsList.h"

#include "library/OleDb.h"
#include "library/SongLibrary.h"

#include <wx/listctrl.h>

void FillSongGroupsList(wxListCtrl* list)
{
    if (!list) return;
    list->DeleteAllItems();
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN)) return;
    try {
        CDbStatement q(TheSongLibrary().SongLibrarySession, "SELECT GroupID,Name FROM Groups ORDER BY Name");
        while (q.Step()) {
            const long row = list->InsertItem(list->GetItemCount(), q.ColumnText(1, 50));
            list->SetItemData(row, long(q.ColumnInt64(0)));
        }
    } catch (const COLEDBException&) {
    }
    if (list->GetItemCount() > 0 && list->GetSelectedItemCount() == 0)
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}
