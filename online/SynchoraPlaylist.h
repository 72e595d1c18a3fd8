// The song finder's rows of a Synchora playlist: filled from a saved playlist of the web
// service, brought in line with the controller's last state (only the rows whose song
// changed), and relinked when a sync song is linked to or unlinked from the library.
// Row n shows the playlist entry whose OrderIndex is n; linked rows show the library
// song (picture 3), unlinked ones the service's data (picture 4).
#pragma once

#include "online/SongList.h"
#include "online/Synchora.h"

#include <functional>
#include <memory>

// The rows as these operations change them (the song list's rows).
class ISynchoraRows {
public:
    virtual ~ISynchoraRows() = default;
    virtual int GetRowCount() const = 0;
    virtual CSongListEntry* GetEntry(int row) const = 0;
    // At the position, or at the end past the last row.
    virtual void InsertRow(int row, std::unique_ptr<CSongListEntry> entry) = 0;
    virtual void DeleteRow(int row) = 0;
    // The row's entry is replaced (the old one is freed).
    virtual void ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry) = 0;
    // The row's texts or picture changed.
    virtual void RowChanged(int row) = 0;
    // The finder's status line shows the count (status kind 6 or 7).
    virtual void ShowCount(int statusKind) = 0;
};

// A library song as the rows show it.
struct SynchoraLibrarySong {
    wxString title;
    wxString songId;
    wxString syncTitle;      // "SynchoraSongTitle"
    wxString syncModified;   // "SynchoraModified"
};
// The song library as the rows reach it; empty functions find nothing.
struct SynchoraLibraryAccess {
    std::function<int(const wxString& synchoraId)> findRecord;
    std::function<bool(int record, SynchoraLibrarySong& song)> loadSong;
};
SynchoraLibraryAccess& GetSynchoraLibraryAccess();

inline constexpr int kSyncFillStatus = 6;
inline constexpr int kSyncRefreshStatus = 7;

// The row entry of a playlist entry: the library song when the Synchora id is linked,
// else the service's title with the modification date of one "SongFetch" request.
std::unique_ptr<CSongListEntry> LookUpSynchoraEntry(const wxString& synchoraId, const wxString& serviceTitle);
// Fills the rows from a playlist answer.
void FillSynchoraPlaylist(ISynchoraRows& rows, CSynchoraRecordReader& reader, CSynchoraPlayListDetailsV1& record);
// "SongFetchByPlaylistID" for a saved playlist; false when the answer did not load.
bool FillSynchoraPlaylistFromService(ISynchoraRows& rows, const wxString& playlistId);
// Brings the rows in line with the playlist of a state document; a text that does not
// load changes nothing.
void RefreshSynchoraPlaylist(ISynchoraRows& rows, const wxString& stateText);
// Kind 100 (the buffer's bytes: a linked Synchora id) and 101 (its count: the unlinked
// library record).
void ApplySynchoraLinkChange(ISynchoraRows& rows, int kind, const CSynchoraBuffer* buffer);
