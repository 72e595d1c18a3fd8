#include "online/SynchoraPlaylist.h"

#include "base/GlobalHelpers.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

constexpr int kLinkedImage = 3;
constexpr int kUnlinkedImage = 4;

int64_t StampTime(const wxString& stamp)
{
    const wxDateTime date = ParseServiceDate(stamp);
    if (date.IsValid())
        return date.GetTicks();
    try {
        return ParseDateToTime64(stamp);
    } catch (const COleException&) {
        return 0;
    }
}

int FindRecord(const wxString& synchoraId)
{
    const SynchoraLibraryAccess& library = GetSynchoraLibraryAccess();
    return library.findRecord ? library.findRecord(synchoraId) : -1;
}

bool LoadSong(int record, SynchoraLibrarySong& song)
{
    const SynchoraLibraryAccess& library = GetSynchoraLibraryAccess();
    return library.loadSong && library.loadSong(record, song);
}

int ToInt(const wxString& text, int fallback)
{
    long value = 0;
    return text.ToLong(&value) ? static_cast<int>(value) : fallback;
}

}   // namespace

SynchoraLibraryAccess& GetSynchoraLibraryAccess()
{
    static SynchoraLibraryAccess access;
    return access;
}

std::unique_ptr<CSongListEntry> LookUpSynchoraEntry(const wxString& synchoraId, const wxString& serviceTitle)
{
    const int record = FindRecord(synchoraId);
    SynchoraLibrarySong song;
    std::unique_ptr<CSongListEntry> entry;
    if (record > 0 && LoadSong(record, song)) {
        entry = std::make_unique<CSongListEntry>(song.title, song.songId, record, StampTime(song.syncModified));
        entry->Online().OnlineText = song.syncTitle;
        entry->Image = kLinkedImage;
    } else {
        int64_t time = 0;
        CSynchoraSong3 fetched;
        CSynchoraRecordReader reader("NewDataSet/Song", &fetched);
        if (reader.LoadUrl(GetSynchoraServiceUrl("SongFetch&SongID=", synchoraId)) && reader.ReadNext())
            time = StampTime(fetched.GetValueAt(CSynchoraSong3::ModifiedDate));
        entry = std::make_unique<CSongListEntry>(serviceTitle, synchoraId, record > 0 ? record : -1, time);
        entry->Image = kUnlinkedImage;
    }
    entry->Online().OnlineID = synchoraId;
    return entry;
}

void FillSynchoraPlaylist(ISynchoraRows& rows, CSynchoraRecordReader& reader, CSynchoraPlayListDetailsV1& record)
{
    while (reader.ReadNext()) {
        const int row = ToInt(record.GetValueAt(CSynchoraPlayListDetailsV1::OrderIndex), 0);
        auto entry = LookUpSynchoraEntry(record.GetValueAt(CSynchoraPlayListDetailsV1::SongID),
                                         record.GetValueAt(CSynchoraPlayListDetailsV1::SongTitle));
        rows.InsertRow(std::clamp(row, 0, rows.GetRowCount()), std::move(entry));
        rows.ShowCount(kSyncFillStatus);
    }
    rows.ShowCount(kSyncFillStatus);
}

bool FillSynchoraPlaylistFromService(ISynchoraRows& rows, const wxString& playlistId)
{
    CSynchoraPlayListDetailsV1 record;
    CSynchoraRecordReader reader("NewDataSet/Song", &record);
    if (!reader.LoadUrl(GetSynchoraServiceUrl("SongFetchByPlaylistID&PlaylistID=", playlistId)))
        return false;
    FillSynchoraPlaylist(rows, reader, record);
    return true;
}

void RefreshSynchoraPlaylist(ISynchoraRows& rows, const wxString& stateText)
{
    CSynchoraPlayListDetails record;
    CSynchoraRecordReader reader("StateSync/Playlist/Song", &record);
    if (!reader.LoadXml(stateText))
        return;
    const int wanted = static_cast<int>(reader.GetCount());
    const int had = rows.GetRowCount();
    while (rows.GetRowCount() > wanted)
        rows.DeleteRow(wanted);
    while (rows.GetRowCount() < wanted) {
        auto empty = std::make_unique<CSongListEntry>(wxString(), wxString(), 0, 0);
        empty->Image = kLinkedImage;
        rows.InsertRow(rows.GetRowCount(), std::move(empty));
    }
    while (reader.ReadNext()) {
        const int row = ToInt(record.GetValueAt(CSynchoraPlayListDetails::OrderIndex), -1);
        const wxString synchoraId = record.GetValueAt(CSynchoraPlayListDetails::SongID);
        // An OrderIndex outside the rows changes nothing.
        if (row < 0 || row >= rows.GetRowCount())
            continue;
        const CSongListEntry* current = rows.GetEntry(row);
        if (row < had && current && current->Online().OnlineID == synchoraId)
            continue;
        rows.ReplaceRow(row, LookUpSynchoraEntry(synchoraId, wxString()));
        rows.RowChanged(row);
        rows.ShowCount(kSyncRefreshStatus);
    }
    rows.ShowCount(kSyncRefreshStatus);
}

void ApplySynchoraLinkChange(ISynchoraRows& rows, int kind, const CSynchoraBuffer* buffer)
{
    if (!buffer)
        return;
    if (kind == kSynchoraSongLinkedKind) {
        const auto& bytes = buffer->GetBytes();
        const wxString synchoraId = DecodeWindows1252(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        for (int row = 0; row < rows.GetRowCount(); ++row) {
            CSongListEntry* entry = rows.GetEntry(row);
            if (!entry || entry->Record != -1 || entry->SongID != synchoraId)
                continue;
            const int record = FindRecord(synchoraId);
            SynchoraLibrarySong song;
            if (record <= 0 || !LoadSong(record, song))
                continue;
            entry->Record = record;
            entry->Title = song.title;
            entry->SongID = song.songId;
            entry->ModificationTime = StampTime(song.syncModified);
            entry->Online().OnlineText = song.syncTitle;
            entry->Image = kLinkedImage;
            rows.RowChanged(row);
        }
    } else if (kind == kSynchoraSongUnlinkedKind) {
        const int record = static_cast<int>(buffer->GetCount());
        if (record <= 0)
            return;
        for (int row = 0; row < rows.GetRowCount(); ++row) {
            CSongListEntry* entry = rows.GetEntry(row);
            if (!entry || entry->Record != record)
                continue;
            entry->Record = -1;
            entry->Title = entry->Online().OnlineText;
            entry->SongID = entry->Online().OnlineID;
            entry->Image = kUnlinkedImage;
            rows.RowChanged(row);
        }
    }
}
