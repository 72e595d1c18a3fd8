// The finder page's commands on the rows of a Planning Center Online plan.
#include "online/gui/PageSongFinder.h"

#include "online/PCOLinkSong.h"
#include "online/PlanningCenter.h"
#include "online/TeamlyreSource.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/PCOLinkSongDlg.h"

#include <wx/utils.h>
#include <wx/wupdlock.h>

// Copies the row's song data into the link dialog and reads the plan again only when the dialog
// ends with IDC_PCO_LINK. Closing it any other way leaves the list as it is.
void CPageSongFinder::LinkPlanSong(int row)
{
    const CSongListEntry* entry = m_list->GetEntry(row);
    if (!entry)
        return;
    CPCOLinkSongDlg dialog(this);
    dialog.title = entry->Title;
    dialog.pcoSongId = entry->SongID;
    dialog.author = entry->Online().Authors;
    dialog.copyright = entry->Online().Copyright;
    dialog.ccliNumber = entry->Online().CCLINumber;
    dialog.lyrics = PlanSongLinkLyrics(entry->Title, entry->Online().Authors, entry->Online().Copyright,
                                       GetPlanningCenterChordChart(entry->Online().ArrangementID));
    if (dialog.DoModal() == IDC_PCO_LINK)
        ReloadPlanSelectingRow(row);
}

void CPageSongFinder::UnlinkPlanSong()
{
    wxBusyCursor wait;
    const int row = m_list->GetFirstSelected();
    const CSongListEntry* entry = m_list->GetEntry(row);
    if (!entry)
        return;
    CFlagScope busy(SongSourceBusyFlag());
    // Storing an empty id is what undoes the link. The entry is not touched after this, because
    // the reload deletes all rows.
    SetSongPCOSongId(entry->Record, wxString());
    ReloadPlanSelectingRow(row);
}

void CPageSongFinder::ReloadPlanSelectingRow(int row)
{
    // The source kinds stay switched off while the plan is read again.
    CFlagScope busy(SongSourceBusyFlag());
    const CSongSourceEntry* source = GetSelectedSource();
    const wxString planId = source ? source->Id : wxString();
    // Keeps the list from being painted while it is empty between the delete and the refill.
    wxWindowUpdateLocker noRedraw(m_list);
    m_list->DeleteAllRows();
    FillFromPlan(*m_list, planId);
    // The plan may come back shorter, so the old index is checked against the new count. Row 7 of
    // a plan that now has 6 rows selects nothing.
    if (row >= 0 && row < m_list->GetRowCount())
        m_list->SelectRow(row, true);
}
