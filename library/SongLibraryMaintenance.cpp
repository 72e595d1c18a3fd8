/*
 * Compacts the song library file and repairs its data through the one shared session of
 * TheSongLibrary(). The full run closes that session, rewrites the file, reopens it through the
 * schema upgrade, then merges blank-led groups, restores missing stanza rows and clears negative
 * ids. That order matters, since both repairs return 0 at once on a closed session. Songs are
 * repaired by loading them from their stored cue and saving them again. Window code is reached
 * through optional hooks, each tested before it is called. Packing after an import works on the
 * open session instead.
 */
#include "library/SongLibraryMaintenance.h"

#include "library/LibraryMessages.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibraryBackup.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "model/StatusProgress.h"


#include <algorithm>
#include <string>
#include <vector>

namespace {

SongLibraryUpkeepHooks& Hooks()
{
    // Built on the first call, so a hook can be set at any point of start-up, even from another
    // static object's constructor.
    static SongLibraryUpkeepHooks hooks;
    return hooks;
}

wxString TrimLeading(const wxString& name)
{
    wxString s = name;
    s.Trim(false);
    return s;
}

struct GroupRow {
    int id = 0;
    wxString name;
};

// Returns a snapshot: the statement is finished when the function returns, so callers may change
// Groups while they walk the rows.
std::vector<GroupRow> ReadGroups(CDbSession& session)
{
    std::vector<GroupRow> rows;
    CDbStatement q(session, "SELECT GroupID,Name FROM Groups ORDER BY Name");
    while (q.Step()) rows.push_back({q.ColumnInt(0), q.ColumnText(1)});
    return rows;
}

// The song's cue keeps the group names it was saved with: the blank-led ones are taken
// by their trimmed names, so the save does not bring a merged group back.
void ResaveSong(int record)
{
    CLyricItem song;
    if (!LoadFromCueRecord(song, record)) return;
    std::vector<wxString> groups;
    for (const wxString& name : song.Groups) {
        const wxString trimmed = TrimLeading(name);
        // The first spelling met wins: " Praise" followed by "praise" leaves only "Praise".
        if (std::none_of(groups.begin(), groups.end(), [&](const wxString& g) { return g.CmpNoCase(trimmed) == 0; }))
            groups.push_back(trimmed);
    }
    song.Groups = groups;
    SaveSongToLibrary(song, false);
}

// Merges the groups of one trimmed name into the keeper; returns the groups removed and
// appends the records whose memberships moved or went.
int MergeGroups(CDbSession& session, const wxString& key, std::vector<int>& records)
{
    // Example: " Praise" (id 4), "Praise" (id 2) and key "Praise" give ids {4, 2} and keeper 2;
    // the members of 4 move to 2, group 4 is deleted and the result is 1.
    std::vector<int> ids;
    int keeper = -1;
    for (const GroupRow& row : ReadGroups(session)) {
        if (TrimLeading(row.name).CmpNoCase(key) != 0) continue;
        ids.push_back(row.id);
        if (!row.name.StartsWith(" ")) keeper = row.id;
    }
    // With no name free of blanks the first group read keeps the memberships (under the
    // trimmed name), so none is left naming a deleted group.
    if (keeper < 0 && !ids.empty()) {
        keeper = ids.front();
        ExecuteSql(session, "UPDATE Groups SET Name=? WHERE GroupID=?", {key, keeper});
    }
    int removed = 0;
    for (int id : ids) {
        if (id == keeper) continue;
        // The members are read in full before the loop below changes the same SongGroups rows.
        std::vector<int> members;
        {
            CDbStatement q(session, "SELECT Record,GroupID FROM SongGroups WHERE GroupID=?");
            q.Bind(1, id);
            while (q.Step()) members.push_back(q.ColumnInt(0));
        }
        for (int record : members) {
            // A song that sat in two of the merged groups is listed twice, and so is saved twice
            // by the caller.
            records.push_back(record);
            try {
                // SongGroups has the primary key (Record, GroupID), so the move fails for a song
                // already in the keeper. With song 7 in groups 4 and 2, a second (7, 2) is
                // refused, and the handler deletes (7, 4) instead.
                ExecuteSql(session, "UPDATE SongGroups SET GroupID=? WHERE GroupID=? AND Record=?", {keeper, id, record});
            } catch (const COLEDBException&) {
                ExecuteSql(session, "DELETE FROM SongGroups WHERE GroupID=? AND Record=?", {id, record});
            }
        }
        ExecuteSql(session, "DELETE FROM Groups WHERE GroupID=?", {id});
        ++removed;
    }
    return removed;
}

} // namespace

// Replaces the whole set: a hook left empty here is off from now on, even if it was set before.
void SetSongLibraryUpkeepHooks(SongLibraryUpkeepHooks hooks)
{
    Hooks() = std::move(hooks);
}

const SongLibraryUpkeepHooks& GetSongLibraryUpkeepHooks()
{
    return Hooks();
}

int RepairSongGroups()
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    if (!session.IsOpen()) return 0;
    int removed = 0;
    // The merges and the song saves they cause share this transaction, so an error half-way undoes
    // them together.
    BeginTransaction(session);
    try {
        // Each merge changes the groups, so the scan starts again until no blank-led
        // name is left.
        for (bool again = true; again;) {
            again = false;
            for (const GroupRow& row : ReadGroups(session)) {
                if (row.name.empty() || !row.name.StartsWith(" ")) continue;
                std::vector<int> records;
                // Each pass removes or renames at least one blank-led name, which is what ends the
                // outer loop.
                const int merged = MergeGroups(session, TrimLeading(row.name), records);
                removed += merged;
                CStatusProgressScope progress(0, int(records.size()), "Fix Groups");
                for (size_t i = 0; i < records.size(); ++i) {
                    ResaveSong(records[i]);
                    progress.Step(int(i));
                }
                again = true;
                break;
            }
        }
    } catch (const COLEDBException& error) {
        ReportLibraryErrors(error);
        // Zero sends the code below past the commit to AbortTransaction.
        removed = 0;
    } catch (const std::exception&) {
        removed = 0;
    }
    // The commit is tried only when a group was removed; if it fails, control falls through to the
    // abort. The message and the reload come after it, so the views read committed data.
    if (removed >= 1 && CommitTransactionFlags(session, false, 2, 0)) {
        ShowLibraryMessageBox(wxString::Format("%d ", removed) + LibraryString(50076), MB_OK | MB_ICONINFORMATION);
        if (Hooks().libraryChanged) Hooks().libraryChanged();
        return removed;
    }
    AbortTransaction(session);
    return 0;
}

int RestoreSongsWithoutVerses()
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    if (!session.IsOpen()) return 0;
    int restored = 0;
    try {
        std::vector<int> records;
        CSingleIntCommand query;
        query.Open(session, "SELECT Record FROM Songs WHERE (SELECT COUNT(*) FROM Verses WHERE Verses.Record=Songs.Record)=0");
        for (bool row = query.MoveFirst(); row; row = query.MoveNext()) records.push_back(query.Value);
        // The list is complete and the query closed before the saves below write to the tables it
        // reads.
        query.Close();
        for (int record : records) {
            CLyricItem song;
            // A song whose cue holds no stanzas either is left as it is and not counted.
            if (LoadFromCueRecord(song, record) && !song.Content.empty() && SaveSongToLibrary(song, false)) ++restored;
        }
    } catch (const std::exception&) {
    }
    // An exception ends the loop early, but the songs saved before it are still counted and
    // announced.
    if (restored >= 1) {
        ShowLibraryMessageBox(wxString::Format("%d ", restored) + LibraryString(50077), MB_OK | MB_ICONINFORMATION);
        if (Hooks().requerySongFinders) Hooks().requerySongFinders();
    }
    return restored;
}

bool CompactAndRepairSongLibrary(const wxString& path, bool quiet, bool compactOnly)
{
    // Ends the wait cursor in its destructor, so every return path below is covered.
    struct Busy {
        Busy() { if (Hooks().showBusy) Hooks().showBusy(true); }
        ~Busy() { if (Hooks().showBusy) Hooks().showBusy(false); }
    } busy;
    // Our own session is closed before the in-use check and the rewrite, so neither meets it.
    TheSongLibrary().Close();
    if (!compactOnly && IsDatabaseFileInUse(path)) {
        MessageBoxRequest request;
        request.text = LibraryString(34924);
        request.caption = LibraryString(34925);
        request.type = MB_OK | MB_ICONSTOP;
        PlatformMessageBox(request);
        // Reopens the library, which was closed above, before giving up.
        UpgradeSongLibrarySchema(true);
        return false;
    }
    if (!CompactDatabaseFile(path)) return false;
    // Quiet drops only this box; the repairs below still announce what they changed.
    if (!quiet) ShowLibraryMessageBox(LibraryString(57683), MB_OK | MB_ICONINFORMATION);
    if (!compactOnly) {
        UpgradeSongLibrarySchema(true);
        RepairSongGroups();
        RestoreSongsWithoutVerses();
        CDbSession& session = TheSongLibrary().SongLibrarySession;
        try {
            ExecuteSql(session, "UPDATE Songs SET TLSongID=0 WHERE TLSongID<0");
            // A failure in these updates does not alter the result: the file is already compacted,
            // so true is returned.
            ExecuteSql(session, "UPDATE Songs SET TLSongViewID=0 WHERE TLSongViewID<0");
        } catch (const std::exception&) {
        }
    }
    return true;
}

bool CompactAfterBulkImport(CDbSession& session, int storedSongs)
{
    constexpr int kFewSongs = 100;
    // SQLite refuses VACUUM inside a transaction, hence the depth test.
    if (storedSongs < kFewSongs || !session.IsOpen() || session.TransactionDepth() > 0 || session.IsWriteLocked() ||
        session.IsReadOnly())
        return false;
    try {
        {
            // Done with before the rewrite, which refuses to start while a statement is reading.
            CDbStatement count(session, "SELECT count(*) FROM Songs");
            // With 250 songs stored, a library of 1000 is packed and one of 1001 is not. Widening
            // to 64 bits before the multiplication keeps a large count from overflowing.
            if (!count.Step() || count.ColumnInt64(0) > int64_t(storedSongs) * 4) return false;
        }
        // Each search index is merged into one piece first: the pieces it was left in
        // follow the import's batches, and one piece is smaller and read in one look-up.
        for (const char* index : {"SongFieldSearch", "SongLyricSearch"}) {
            // Guarded for each index on its own: if one is missing or cannot be merged, the other
            // and the VACUUM still go ahead.
            try {
                // FTS5 takes an insert into the column named after the table as a command, so this
                // adds no row.
                ExecuteSql(session, std::string("INSERT INTO ") + index + "(" + index + ") VALUES('optimize')");
            } catch (const COLEDBException&) {
            }
        }
        // Comes after the merges so that the pages they free are dropped from the file as well.
        ExecuteSql(session, "VACUUM");
        return true;
    } catch (const COLEDBException&) {
        return false;
    }
}
