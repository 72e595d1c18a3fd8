/*
 * Copies songs out of the song library, as text into one file or as rows into another library's
 * database, and tells a library's layout from the columns of its Songs table. Both exports get
 * their record numbers from BuildExportSongList and pass them to RunExportList, which calls back
 * for one song at a time and then shows the results. The engine holds the target meanwhile,
 * OutputFile for text and OtherLibrary for a database, so it must be set before a song is written.
 * An answer for all duplicates stays in DuplicateAnswer until the database export ends.
 */
#include "impex/SongExport.h"

#include "impex/ImportExportEngine.h"
#include "impex/SongTextFile.h"
#include "library/JetLibraryImport.h"
#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <wx/filename.h>

// Kept from song to song, so that one of the answers for all songs settles later duplicates too.
// The start value is not one of those, so the first duplicate leads to a question.
int DuplicateAnswer = DUPLICATE_OVERWRITE;

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

class CQuietExportUi : public CExportUi {
public:
    // This is the answer for one song, so AskDuplicateAnswer does not hold on to it and comes back
    // here for the next duplicate.
    int AskDuplicate(const wxString&) override { return DUPLICATE_SKIP; }
    void RunWithStatus(CImportExportEngine&, int count, bool, const std::function<void(int)>& writeSong) override
    {
        // The songs are done when this returns. RunExportList depends on that, since its finish
        // step follows at once.
        for (int i = 0; i < count; ++i) writeSong(i);
    }
    void ShowResults(CImportExportEngine&) override {}
    void ShowErrors(const COLEDBException&) override { ShowDatabaseErrorBox(); }
};

// An engine without an ExportUi gets the quiet one, so callers need no null test.
CExportUi& UiOf(const CImportExportEngine& engine) { return engine.ExportUi ? *engine.ExportUi : QuietExportUi(); }

// The prompt, unless an answer for all songs was given.
int AskDuplicateAnswer(CExportUi& ui, const wxString& name)
{
    if (DuplicateAnswer == DUPLICATE_OVERWRITE_ALL || DuplicateAnswer == DUPLICATE_CHANGE_ALL_IDS ||
        DuplicateAnswer == DUPLICATE_SKIP_ALL)
        return DuplicateAnswer;
    // An answer for one song is stored as well, but the test above does not accept it, so the next
    // duplicate asks again.
    DuplicateAnswer = ui.AskDuplicate(name);
    return DuplicateAnswer;
}

// Runs the songs of the list: one by one under the wait cursor for fewer than ten, else
// through the status display; then finish, and the result list.
void RunExportList(CImportExportEngine& engine, const std::vector<int>& records, bool writeText,
                   const std::function<void(int record)>& writeSong, const std::function<void()>& finish = {})
{
    CExportUi& ui = UiOf(engine);
    // Cleared before the first song, so the lists shown at the end belong to this run alone.
    engine.ClearResults();
    if (records.size() < 10) {
        ui.BeginWait();
        for (int record : records) writeSong(record);
        ui.EndWait();
    } else {
        // The display passes a position, not a record number: in a list beginning 7, 12, index 1
        // writes song 12. The lambda refers to local variables, so it must not be kept after
        // RunWithStatus returns.
        ui.RunWithStatus(engine, int(records.size()), writeText, [&](int index) { writeSong(records[size_t(index)]); });
    }
    // This comes before the results are shown because it may still change them: the database
    // export moves its songs to the failed list when the final commit fails.
    if (finish) finish();
    ui.ShowResults(engine);
}

} // namespace

CExportUi& QuietExportUi()
{
    // Made on the first call and kept until the program ends, so the reference stays valid. The
    // object has no state, so engines can share it.
    static CQuietExportUi ui;
    return ui;
}

std::vector<int> BuildExportSongList(CImportExportEngine& engine)
{
    switch (engine.Scope) {
    // A current record of 0 or less means there is no song to export and gives an empty list.
    case 0: return engine.CurrentRecord > 0 ? std::vector<int>{engine.CurrentRecord} : std::vector<int>{};
    case 1: {
        std::vector<int> records;
        try {
            CSongTitleQuery q;
            q.Open(Library(), std::string(GetSongTitlesQuery().utf8_str()) + std::string(GetSongsWithVersesClause().utf8_str()));
            for (bool more = q.MoveFirst(); more; more = q.MoveNext()) records.push_back(int(q.Record));
        } catch (const COLEDBException& e) {
            UiOf(engine).ShowErrors(e);
            // A query that breaks off halfway gives no songs rather than the first part of them.
            records.clear();
        }
        // Under scope 1 the list also replaces the engine's selection, with the count kept in
        // step, so a later export with scope 2 would use it.
        engine.SelectedRecords = records;
        engine.SelectedCount = int(records.size());
        return records;
    }
    case 2: return engine.SelectedRecords;
    default: return {};
    }
}

// ---------------------------------------------------------------------------------------
// Text export

bool CImportExportEngine::ExportSongsToTextFile(const wxString& path)
{
    // The songs go to a new file beside the target, which replaces it only when every
    // line was written: a failed export leaves the old file as it was.
    const wxFileName target(path);
    // For songs.txt this is .songs.txt.new in the same folder, so the final rename does not have
    // to move data between volumes.
    const wxString temp = target.GetPathWithSep() + "." + target.GetFullName() + ".new";
    CSongTextWriter file;
    if (!file.Open(temp, SaveAsUnicode)) {
        ShowLibraryMessageBox(ImpexString(IDS_UNABLE_WRITING_FILE), MB_OK | MB_ICONERROR);
        return false;
    }
    OutputFile = &file;
    bool ok = true;
    const std::vector<int> records = BuildExportSongList(*this);
    // With scope 1 an empty list skips the run, and no result list appears. With the other scopes
    // an empty list still goes through, which clears the old results and shows the empty ones.
    if (!records.empty() || Scope != 1) {
        RunExportList(*this, records, true, [&](int record) {
            wxString title, songId;
            bool hasRow = false;
            try {
                CDbStatement q(Library(), "SELECT Title, SongID FROM Songs WHERE Record=?");
                q.Bind(1, record);
                hasRow = q.Step();
                if (hasRow) {
                    title = q.ColumnText(0);
                    songId = q.ColumnText(1);
                }
                // The count is taken before the song is written. If RestrictedLines has grown
                // afterwards, the song was held back and must not be listed as exported, even
                // though the call returned true.
                const size_t restricted = RestrictedLines.size();
                const bool written = WriteSongsAsText(record);
                // Once false, ok stays false, while the loop goes on with the remaining songs.
                ok = written && ok;
                // The result list counts the songs that went out.
                if (written && hasRow && RestrictedLines.size() == restricted) AddImportedLine(title, songId, songId);
            } catch (const COLEDBException& e) {
                UiOf(*this).ShowErrors(e);
            }
        });
    }
    // The writer is a local variable, so the engine must drop its pointer before this method
    // returns.
    OutputFile = nullptr;
    // Close stands first so that it runs even after a failed song; the file has to be closed
    // before it is renamed or removed. A false result from it also fails the export.
    ok = file.Close() && ok;
    if (ok && wxRenameFile(temp, path, true)) return true;
    wxRemoveFile(temp);
    ShowLibraryMessageBox(ImpexString(IDS_UNABLE_WRITING_FILE), MB_OK | MB_ICONERROR);
    return false;
}

// ---------------------------------------------------------------------------------------
// Database export

bool CImportExportEngine::ExportSongsToDatabase(const wxString& path)
{
    // CopySongsToDatabase and the insert methods take their target from this member and give up
    // when it is null. It is reset on each way out of this method.
    OtherLibrary = std::make_unique<CDbSession>();
    if (!OpenJetDatabase(*OtherLibrary, path, false)) {
        OtherLibrary.reset();
        ShowLibraryMessageBox(LibraryString(IDS_CANNOT_OPEN_DATABASE) + "\n" + path, MB_OK | MB_ICONERROR);
        return false;
    }
    const std::vector<int> records = BuildExportSongList(*this);
    if (records.empty() && Scope == 1) {
        // All songs of an empty library: the export ends without output.
        OtherLibrary->Close();
        OtherLibrary.reset();
        DuplicateAnswer = DUPLICATE_OVERWRITE;
        return true;
    }
    try {
        // One write of the file for the whole export; each song is a step of its own
        // inside it, so a song that fails leaves the others.
        CLocalTransaction all(*OtherLibrary);
        RunExportList(*this, records, false, [this](int record) { CopySongsToDatabase(record); }, [&] {
            try {
                // Until this succeeds, the lines in ImportedLines are provisional, as the songs
                // exist only inside the open transaction.
                all.Commit();
            } catch (const COLEDBException& e) {
                // Nothing of this export reached the file.
                UiOf(*this).ShowErrors(e);
                for (const wxString& line : ImportedLines) {
                    wxString title, rest;
                    // A line holds its fields separated by tabs, title first and source id second.
                    // From "Grace", "12" and "13" the failed line gets the title Grace and the id
                    // 12.
                    title = line.BeforeFirst('\t', &rest);
                    AddFailedLine(title, rest.BeforeFirst('\t'));
                }
                ImportedLines.Clear();
            }
        });
    } catch (const COLEDBException& e) {
        UiOf(*this).ShowErrors(e);
    }
    // The transaction object went out of scope with the try block, so whatever was not committed
    // is undone while the session is still open. Closing must stay after that block.
    OtherLibrary->Close();
    OtherLibrary.reset();
    // Forgets an answer for all songs, so that the next export asks again.
    DuplicateAnswer = DUPLICATE_OVERWRITE;
    return true;
}

// Builds one library song anew in the target. The Songs row comes first, because the record number
// it gets there keys the play order, cue, groups and verses; the source record number is used only
// for reading. Nothing happens for record 0 or for a record that is not in the library.
void CImportExportEngine::CopySongsToDatabase(int record)
{
    if (record == 0 || !OtherLibrary) return;
    CDbSession& target = *OtherLibrary;
    try {
        CSongExportQuery row;
        row.Open(Library(), std::string(GetLibrarySongsQuery()) + " WHERE Record=?", {record});
        if (!row.MoveFirst()) return;
        const wxString title = row.Title;
        const wxString sourceId = row.SongID;
        // Checked before the transaction opens, so a restricted song leaves the target untouched
        // and goes into a list of its own.
        if (row.CP && !IncludeRestricted) {
            AddRestrictedLine(title, sourceId);
            return;
        }
        // The song goes in whole or not at all; an overwritten song comes back when the
        // new one cannot be written.
        CLocalTransaction transaction(target);
        // InsertSongIntoTarget may replace songId when a duplicate gets a new id, and then reports
        // it through storedId. sourceId stays as read, so the result list can show both.
        wxString songId = sourceId;
        wxString storedId = sourceId;
        const int newRecord = InsertSongIntoTarget(songId, title, row.Author, row.Copyright, row.CCLI, row.Notes,
                                                   row.Hymnal, row.ModificationTime, int(row.SynchoraSongID), 0, 0,
                                                   wxString(), wxString(), storedId);
        if (newRecord < 0) {
            // Returning without Commit also undoes the deletes of an overwrite whose insert then
            // failed.
            AddSkippedLine(title, sourceId);
            return;
        }
        {
            CPlayOrderQuery order;
            order.Open(Library(), std::string(GetPlayOrderQuery().utf8_str()) + " WHERE Record=? ORDER BY POrder ASC",
                       {record});
            for (bool more = order.MoveFirst(); more; more = order.MoveNext())
                InsertPlayOrderIntoTarget(newRecord, order.Type, order.Number, order.POrder);
        }
        {
            CLyricItem cue;
            if (ReadCueFromSongRecord(cue, Library(), record))
                WriteCueToSongRecord(cue, target, newRecord, Kind == IMPEX_LIBRARY_V4 ? 40 : 30);
        }
        {
            std::vector<wxString> groups;
            CDbStatement q(Library(), "SELECT Groups.Name, SongGroups.Record, SongGroups.GroupID FROM Groups, SongGroups"
                                      " WHERE Groups.GroupID = SongGroups.GroupID AND SongGroups.Record = ?");
            q.Bind(1, record);
            while (q.Step()) groups.push_back(q.ColumnText(0));
            for (const wxString& name : groups) {
                // Group numbers hold only within one library, so the group is matched by name:
                // number 3 here may be number 8 there. A name the target lacks is added, and its
                // new row id is used.
                CDbStatement find(target, "SELECT GroupID,Name FROM Groups WHERE Name = ?");
                find.Bind(1, name);
                int64_t groupId = -1;
                if (find.Step()) {
                    groupId = find.ColumnInt64(0);
                } else {
                    ExecuteSql(target, "INSERT INTO Groups (Name) VALUES (?)", {name});
                    groupId = LastInsertRowId(target);
                }
                // A link that would break a uniqueness rule is passed over instead of raising an
                // error, which would undo the whole song.
                ExecuteSql(target, "INSERT OR IGNORE INTO SongGroups (Record, GroupID) VALUES (?, ?)",
                           {newRecord, groupId});
            }
        }
        {
            CVerseQuery verses;
            verses.Open(Library(), std::string(GetVersesQuery().utf8_str()) + " WHERE Record=?", {record});
            // Type and Number are copied unchanged, because the play order rows name their stanzas
            // by these two values.
            for (bool more = verses.MoveFirst(); more; more = verses.MoveNext())
                ExecuteSql(target, "INSERT INTO Verses (Record, Type, Number, Text) VALUES (?, ?, ?, ?)",
                           {newRecord, int(verses.Type), int(verses.Number), verses.Text});
        }
        transaction.Commit();
        AddImportedLine(title, sourceId, storedId);
    } catch (const COLEDBException& e) {
        UiOf(*this).ShowErrors(e);
    }
}

// Returns the record number in the target, or -1 when the song is skipped, the database fails or
// no target is open. It must run inside the caller's transaction: an overwrite deletes the old
// rows before the new one is inserted, and only the caller can bring them back.
int CImportExportEngine::InsertSongIntoTarget(wxString& songId, const wxString& title, const wxString& author,
                                              const wxString& copyright, const wxString& ccli, const wxString& notes,
                                              const wxString& hymnal, const wxString& modificationTime,
                                              int synchoraSongId, int /*planningSongId*/, int /*planningViewId*/,
                                              const wxString& /*source*/, const wxString& /*empty*/,
                                              wxString& storedId)
{
    if (!OtherLibrary) return -1;
    CDbSession& target = *OtherLibrary;
    try {
        const int existing = FindSongRecordByTitleAndId(title, songId, &target);
        if (existing >= 0) {
            switch (AskDuplicateAnswer(UiOf(*this), title + " (" + songId + ")")) {
            case DUPLICATE_OVERWRITE:
            case DUPLICATE_OVERWRITE_ALL:
                ExecuteSql(target, "DELETE FROM PlayOrder WHERE Record=?", {existing});
                ExecuteSql(target, "DELETE FROM Verses WHERE Record=?", {existing});
                ExecuteSql(target, "DELETE FROM Songs WHERE Record=?", {existing});
                break;
            case DUPLICATE_CHANGE_ID:
            case DUPLICATE_CHANGE_ALL_IDS:
                // The new id has to be unique in the target, not in the library the song comes
                // from. This is the one place where storedId changes.
                songId = MakeUniqueSongID(songId, true, false, &target);
                storedId = songId;
                break;
            default: return -1;
            }
        }
        // Only this kind of target is given ModificationTime and SynchoraSongID; the statement for
        // the others does not name these columns.
        if (Kind == IMPEX_LIBRARY_V4)
            ExecuteSql(target,
                       "INSERT INTO Songs (SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,ModificationTime,SynchoraSongID)"
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {songId, title, author, copyright, ccli, notes, hymnal, modificationTime, synchoraSongId});
        else
            ExecuteSql(target, "INSERT INTO Songs (SongID,Title,Author,Copyright,CCLI,Notes,Hymnal)VALUES(?, ?, ?, ?, ?, ?, ?)",
                       {songId, title, author, copyright, ccli, notes, hymnal});
        // Read straight after the insert, since another insert on this session would change the
        // value.
        return int(LastInsertRowId(target));
    } catch (const COLEDBException& e) {
        UiOf(*this).ShowErrors(e);
        return -1;
    }
}

void CImportExportEngine::InsertPlayOrderIntoTarget(int record, int type, int number, int position)
{
    if (!OtherLibrary) return;
    if (type > 11) {
        ShowLibraryMessageBox("Internal program error", MB_OK | MB_ICONERROR);
        return;
    }
    try {
        ExecuteSql(*OtherLibrary, "INSERT INTO PlayOrder([Record],[Type],[Number],[POrder]) VALUES(?, ?, ?, ?)",
                   {record, type, number, position});
    } catch (const COLEDBException& e) {
        UiOf(*this).ShowErrors(e);
    }
}

// ---------------------------------------------------------------------------------------
// Layout test

int GetImportLibraryFormat(const wxString& path)
{
    // The result is -1 when the file cannot be read, 0 when a basic column is missing, 2 without a
    // Cue column, 3 with Cue but no ModificationTime, and 4 with both.
    wxArrayString columns;
    if (IsJetDatabaseFile(path)) {
        if (!ReadJetTableColumns(path, "Songs", columns)) return -1;
    } else {
        CDbSession session;
        if (!OpenJetDatabase(session, path, true)) return -1;
        try {
            // A missing Songs table raises no error here but gives no rows, so the result is then
            // 0 and not -1.
            CDbStatement q(session, "SELECT name FROM pragma_table_info('Songs')");
            while (q.Step()) columns.Add(q.ColumnText(0));
        } catch (const COLEDBException&) {
            return -1;
        }
    }
    // Names are compared without case, so a column called SONGID counts as SongID.
    auto has = [&](const char* name) {
        for (const wxString& column : columns)
            if (column.CmpNoCase(name) == 0) return true;
        return false;
    };
    for (const char* base : {"Record", "SongID", "Title", "Author", "Copyright", "CCLI", "Notes", "Hymnal"})
        if (!has(base)) return 0;
    // The order of the tests matters: a table with ModificationTime but no Cue is still format 2.
    if (!has("Cue")) return 2;
    return has("ModificationTime") ? 4 : 3;
}
