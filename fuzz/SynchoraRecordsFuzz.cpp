// The Synchora web service's records as the program reads its answers: songs with their
// lyrics taken to the import (each song made into a lyric cue), a saved playlist's songs
// filling the song finder's rows, the playlists of the playlist box, and a controller's
// state bringing the rows in line. No crash, undefined behaviour or stall; the rows
// follow the records (a state's rows are as many as its songs); nothing connects anywhere
// (every song is linked to a library song of the target).
#include "fuzz/FuzzTarget.h"
#include "model/LyricItem.h"
#include "online/SynchoraImport.h"
#include "online/SynchoraPlaylist.h"

#include <wx/init.h>

#include <memory>
#include <vector>

namespace {

using fuzztarget::Finding;

class Rows : public ISynchoraRows {
public:
    int GetRowCount() const override { return int(m_rows.size()); }
    CSongListEntry* GetEntry(int row) const override
    {
        return row >= 0 && row < GetRowCount() ? m_rows[size_t(row)].get() : nullptr;
    }
    void InsertRow(int row, std::unique_ptr<CSongListEntry> entry) override
    {
        if (row < 0 || row > GetRowCount())
            Finding("a row was put outside the rows");
        m_rows.insert(m_rows.begin() + row, std::move(entry));
    }
    void DeleteRow(int row) override
    {
        if (!GetEntry(row))
            Finding("a row outside the rows was deleted");
        m_rows.erase(m_rows.begin() + row);
    }
    void ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry) override
    {
        if (!GetEntry(row))
            Finding("a row outside the rows was replaced");
        m_rows[size_t(row)] = std::move(entry);
    }
    void RowChanged(int) override {}
    void ShowCount(int) override {}

private:
    std::vector<std::unique_ptr<CSongListEntry>> m_rows;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool hooked = [] {
        fuzztarget::ScratchFolder();
        GetSynchoraHooks().allowConnect = [] { return false; };
        GetSynchoraHooks().serverUrl = [] { return wxString("127.0.0.1:1"); };
        SynchoraLibraryAccess& library = GetSynchoraLibraryAccess();
        library.findRecord = [](const wxString&) { return 1; };
        library.loadSong = [](int, SynchoraLibrarySong& song) {
            song.title = "Library song";
            song.songId = "1";
            return true;
        };
        SynchoraImportHooks& import = GetSynchoraImportHooks();
        import.ignoreList = [] { return wxString(",skipped,"); };
        import.findRecord = [](const wxString& id) { return id == "linked" ? 1 : -1; };
        import.runDialog = [](const CSynchoraSong&, CLyricItem&, int& chosen) {
            chosen = -1;
            return int(SynchoraSkip);
        };
        return true;
    }();
    (void)hooked;
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    {
        CSynchoraSong record;
        CSynchoraRecordReader reader("NewDataSet/Song", &record);
        if (reader.LoadXml(text))
            ImportSynchoraSongs(reader, record);
    }
    Rows rows;
    {
        CSynchoraPlayListDetailsV1 record;
        CSynchoraRecordReader reader("NewDataSet/Song", &record);
        if (reader.LoadXml(text))
            FillSynchoraPlaylist(rows, reader, record);
    }
    {
        CSynchoraPlayList record;
        record[CSynchoraPlayList::SavedPlaylistID].name = "PlaylistID";
        CSynchoraRecordReader reader("NewDataSet/Playlist", &record);
        if (reader.LoadXml(text))
            while (reader.ReadNext())
                (void)FormatServiceDate(record.GetValueAt(CSynchoraPlayList::ModifiedDate));
    }
    CSynchoraRecordReader counter("StateSync/Playlist/Song", nullptr);
    RefreshSynchoraPlaylist(rows, text);
    if (counter.LoadXml(text) && rows.GetRowCount() != int(counter.GetCount()))
        Finding("a state's rows are not as many as its songs");
    return 0;
}
