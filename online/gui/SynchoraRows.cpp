/*
 * Lets the sync playlist code work on the finder's song list through an adapter that passes each
 * row call on to the list. The adapter holds just a reference, so one is made on the stack for
 * each fill or event. The installed hooks and RefreshCurrentSynchoraList share it.
 */
#include "online/gui/SynchoraRows.h"

#include "online/SynchoraEngine.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SynchoraEvents.h"

#include <wx/utils.h>

int CListSongSynchoraRows::GetRowCount() const
{
    return m_list.GetRowCount();
}

CSongListEntry* CListSongSynchoraRows::GetEntry(int row) const
{
    return m_list.GetEntry(row);
}

void CListSongSynchoraRows::InsertRow(int row, std::unique_ptr<CSongListEntry> entry)
{
    m_list.InsertRow(row, std::move(entry));
}

void CListSongSynchoraRows::DeleteRow(int row)
{
    m_list.DeleteRow(row);
}

void CListSongSynchoraRows::ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry)
{
    m_list.ReplaceRow(row, std::move(entry));
}

void CListSongSynchoraRows::RowChanged(int row)
{
    m_list.RefreshItem(row);
}

void CListSongSynchoraRows::ShowCount(int statusKind)
{
    // With a host that is not a song finder, or with none, the cast gives null and no count is
    // shown.
    if (auto* finder = dynamic_cast<CPageSongFinder*>(m_list.GetHost()))
        finder->SetStatusText(m_list.GetRowCount(), statusKind);
}

void InstallSynchoraSongRows()
{
    ListSongSourceFills& fills = GetListSongSourceFills();
    fills.synchora = [](CListSong& list, const CSongSourceEntry& source) {
        CListSongSynchoraRows rows(list);
        CSynchoraEngine& engine = GetSynchoraEngine();
        // The engine's profile id decides: its own playlist is drawn from the last state text,
        // another one is filled by its source id.
        if (source.IsCurrentSyncPlaylist(engine.GetProfileId()))
            RefreshSynchoraPlaylist(rows, engine.GetLastStateText());
        else
            FillSynchoraPlaylistFromService(rows, source.Id);
    };
    fills.synchoraData = [](CListSong& list, const wxCommandEvent& event) {
        wxBusyCursor wait;
        CListSongSynchoraRows rows(list);
        ApplySynchoraLinkChange(rows, event.GetInt(), GetSynchoraBuffer(event));
    };
}

void RefreshCurrentSynchoraList(CListSong& list, int currentOrderIndex)
{
    IListSongHost* host = list.GetHost();
    if (host && host->IsCurrentPlaylistSource()) {
        CListSongSynchoraRows rows(list);
        RefreshSynchoraPlaylist(rows, GetSynchoraEngine().GetLastStateText());
    }
    // Set after the refresh, so the index is applied to the new rows.
    list.SetHighlightedRow(currentOrderIndex);
}
