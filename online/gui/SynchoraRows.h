// The song list as the sync playlist's rows: its fill for the Synchora sources, its
// handling of linked and unlinked sync songs, and the refresh from a new station state.
#pragma once

#include "online/SynchoraPlaylist.h"

class CListSong;

class CListSongSynchoraRows : public ISynchoraRows {
public:
    explicit CListSongSynchoraRows(CListSong& list) : m_list(list) {}
    int GetRowCount() const override;
    CSongListEntry* GetEntry(int row) const override;
    void InsertRow(int row, std::unique_ptr<CSongListEntry> entry) override;
    void DeleteRow(int row) override;
    void ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry) override;
    void RowChanged(int row) override;
    void ShowCount(int statusKind) override;

private:
    CListSong& m_list;
};

// Installs the list's fill for sources 6 and 7 and its handling of kinds 100 and 101;
// the current playlist's profile and state come from the station's engine.
void InstallSynchoraSongRows();
// A new state reached the station: a list showing the current playlist follows it and
// marks the row being sung.
void RefreshCurrentSynchoraList(CListSong& list, int currentOrderIndex);
