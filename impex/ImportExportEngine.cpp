/*
 * Supports song import and export with result lists, a duplicate test, writers for stanza,
 * play-order, group and theme rows, query texts and the making of empty library files.
 * CheckDuplicate settles a song's ID or notes the song as skipped. The row writers work on a
 * record number the caller passes in. The result lists grow from song to song until ClearResults
 * empties them. CSongExportQuery reads its columns by number, so it depends on the column order of
 * the query it is given.
 */
#include "impex/ImportExportEngine.h"

#include "impex/SongTextFile.h"
#include "library/LibraryFileNames.h"
#include "library/LibraryFiles.h"
#include "library/LibraryMessages.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "platform/SpecialFolders.h"
#include "platform/StringTable.h"

#include <wx/filename.h>

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

// The first stanza type whose display name begins with the character, without case.
int TypeOfFirstLetter(wxUniChar c)
{
    const wxString letter = wxString(c).Lower();
    for (int type = 0; type <= 11; ++type) {
        const wxString& name = songtext::StanzaName(type);
        // The lowest type wins when names share a first letter. With no match the result is 0, the
        // same as a match on type 0.
        if (!name.empty() && name.Left(1).Lower() == letter) return type;
    }
    return 0;
}

// Type of a play-order entry; -1 when it names none (never: unknown entries are verses).
int PlayOrderEntryType(const wxString& piece)
{
    for (int type = 0; type <= 11; ++type) {
        const wxString& name = songtext::StanzaNameWithoutBlanks(type);
        if (!name.empty() && songtext::StartsNoCase(piece, name)) return type;
    }
    if (songtext::StartsNoCase(piece, "coro")) return 1;
    // The piece must not be empty here. Full names were tried first, so single letters decide only
    // for pieces that begin with none. Case matters for these letters: "r2" gives type 9 and "R2"
    // type 8, while a small "x" goes on to the first-letter search.
    const wxUniChar first = piece[0];
    if (first == 'r') return 9;
    if (first == 'R') return 8;
    if (first == 'X') return 10;
    return TypeOfFirstLetter(first);
}

} // namespace

CImportExportEngine::CImportExportEngine() = default;

CImportExportEngine::~CImportExportEngine() = default;

void CImportExportEngine::AddImportedLine(const wxString& title, const wxString& sourceId, const wxString& storedId)
{
    ImportedLines.Add(title + "\t" + sourceId + "\t" + storedId);
}

void CImportExportEngine::AddRestrictedLine(const wxString& title, const wxString& songId)
{
    RestrictedLines.Add(title + "\t" + songId);
}

void CImportExportEngine::AddSkippedLine(const wxString& title, const wxString& songId)
{
    SkippedLines.Add(title + "\t" + songId);
}

void CImportExportEngine::AddFailedLine(const wxString& title, const wxString& songId)
{
    FailedLines.Add(title + "\t" + songId);
}

void CImportExportEngine::ClearResults()
{
    ProcessedCount = 0;
    ImportedLines.Clear();
    RestrictedLines.Clear();
    SkippedLines.Clear();
    FailedLines.Clear();
}

bool CImportExportEngine::CheckDuplicate(const wxString& title, wxString& songId, bool keep)
{
    if (songId.empty()) {
        songId = DefaultSongID;
        keep = false;
    }
    if (!ImportAll) {
        bool duplicate = false;
        if (DuplicatesByTitle) {
            CSingleIntCommand q;
            q.Open(Library(), "SELECT Record FROM Songs WHERE Title=?", {title});
            duplicate = q.MoveFirst();
        } else {
            duplicate = FindSongRecordByTitleAndId(title, songId) >= 0;
        }
        if (duplicate) {
            AddSkippedLine(title, songId);
            return false;
        }
        // A new title says nothing about the ID, which another song may hold, so the title test
        // goes on to MakeUniqueSongID, as ImportAll does. The test by title and ID leaves the ID
        // as it stands.
        if (!DuplicatesByTitle) return true;
    }
    songId = MakeUniqueSongID(songId, keep, false);
    return true;
}

void CImportExportEngine::AddSongToGroupList(int record, const wxString& names)
{
    // The zero escape character turns off wxSplit's backslash escapes, so a backslash stays part
    // of a group name. "Choir, ,Youth" gives two groups; the blank piece is dropped.
    for (wxString name : wxSplit(names, ',', '\0')) {
        name.Trim(true).Trim(false);
        if (name.empty()) continue;
        const int groupId = AddSongGroup(name);
        if (groupId >= 0) InsertSongGroupRowInLibrary(record, groupId);
    }
}

bool CImportExportEngine::InsertStanzaRows(int record, const CStanzaList& stanzas, bool playOrder)
{
    int position = 0;
    for (const CStanza& stanza : stanzas) {
        if (!InsertVerseRow(nullptr, record, stanza.type, stanza.number, stanza.text, true)) return false;
        // With playOrder set, the order of the list becomes the play order, counted from 0. A
        // failed insert ends the loop, and nothing here takes back the rows before it.
        if (playOrder && !InsertPlayOrderRow(record, stanza.type, stanza.number, position++)) return false;
    }
    return true;
}

bool CImportExportEngine::ParsePlayOrderText(int record, const wxString& text)
{
    wxArrayString pieces;
    SplitToStringList(pieces, text);
    int position = 1;
    for (const wxString& raw : pieces) {
        const wxString piece = songtext::WithoutBlanks(raw);
        if (piece.empty()) continue;
        const int type = PlayOrderEntryType(piece);
        size_t digit = 0;
        while (digit < piece.length() && !wxIsdigit(piece[digit])) ++digit;
        // An entry without a digit is dropped and uses up no position: "V1", "Bridge", "V2" are
        // stored at positions 1 and 2.
        if (digit == piece.length()) continue;
        long number = 0;
        // The bound ends the loop long before the number could overflow: 1234567 is read as
        // 123456.
        for (size_t i = digit; i < piece.length() && wxIsdigit(piece[i]) && number < 100000; ++i)
            number = number * 10 + (piece[i].GetValue() - '0');
        if (!InsertPlayOrderRow(record, type, int(number), position++)) return false;
    }
    return true;
}

wxString EscapeSqlQuotes(const wxString& text)
{
    // Doubled quotes let the text stand inside a quoted SQL literal: Don't becomes Don''t. The
    // outer quotes are left to the caller.
    wxString out(text);
    out.Replace("'", "''");
    return out;
}

wxString GetSongsWithVersesClause()
{
    // When the library is not ready the clause is empty, and a query it is added to stays
    // unfiltered. Otherwise its leading blank lets it follow "FROM Songs" directly.
    if (!IsSongLibraryAvailable(SONGLIB_READY)) return wxString();
    return " WHERE (SELECT COUNT(*) FROM Verses WHERE Verses.Record=Songs.Record) > 0";
}

wxString GetSongTitlesQuery() { return "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs"; }

wxString GetSongRecordsQuery()
{
    return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,SynchoraSongID,"
           "TLSongID,TLSongViewID,SongSource FROM Songs";
}

wxString GetPlayOrderQuery() { return "SELECT [Record],[Type],[Number],[POrder] FROM PlayOrder"; }

wxString GetVersesQuery() { return "SELECT [Record],[Type],[Number],[Text] FROM Verses"; }

wxString GetSongExportQuery() { return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP FROM Songs"; }

const char* GetLibrarySongsQuery()
{
    return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,SynchoraSongID FROM Songs";
}

void ImportSongThemes(int record, const wxString& themes)
{
    wxArrayString names;
    SplitToStringList(names, themes);
    for (const wxString& name : names) {
        int themeId = -1;
        try {
            CThemeQuery q;
            q.Open(Library(), "SELECT ThemeID,Name FROM Themes WHERE Name = ?", {name});
            // A known name reuses its ID; only a new one is added. A database error here costs
            // this theme alone, and the loop goes on with the next.
            themeId = q.MoveFirst() ? int(q.ThemeID) : AddSongTheme(name);
        } catch (const COLEDBException&) {
            ShowDatabaseErrorBox();
            continue;
        }
        if (themeId >= 0) InsertSongThemeRow(record, themeId);
    }
}

bool CopyEmptyLibraryTemplate(const wxString& targetPath, int kind)
{
    const wxString name = kind == IMPEX_LIBRARY_V4 ? kEmptySongLibraryTemplate : kEmptySongLibraryV3Template;
    const wxString templatePath = GetProgramFolder() + "/" + name;
    if (!wxFileName::FileExists(templatePath)) {
        ShowLibraryMessageBox(ImpexString(IDS_CANNOT_FIND) + templatePath, MB_OK | MB_ICONERROR);
        return false;
    }
    // An existing target is refused quietly: the caller asked for a new file.
    if (wxFileName::Exists(targetPath))
        return false;
    return CopyLibraryFile(templatePath, targetPath);
}

bool CreateVersion3LibraryFile(const wxString& path)
{
    const wxFileName fn(path);
    // The library is built beside its target, "Old.db" as ".Old.db.new", so the final rename stays
    // within one folder and a file already at path is replaced only by a complete one.
    const wxString temp = fn.GetPathWithSep() + "." + fn.GetFullName() + ".new";
    bool ok = false;
    {
        // The inner block ends the session before the file is renamed or removed.
        CDbSession session;
        if (!CreateDatabaseFile(session, temp)) return false;
        try {
            // SQLite cannot change the page size inside a transaction, and the size must be set
            // before the first table is made.
            SetSongLibraryPageSize(session);
            CLocalTransaction transaction(session);
            // The version-3 layout: the Songs table with its cue and without the later columns.
            for (const char* sql : {
                     "CREATE TABLE Songs(Record INTEGER PRIMARY KEY AUTOINCREMENT, SongID VARCHAR(50) COLLATE UNOCASE,"
                     " Title VARCHAR(255) COLLATE UNOCASE, Author VARCHAR(255) COLLATE UNOCASE,"
                     " Copyright VARCHAR(255) COLLATE UNOCASE, CCLI VARCHAR(50) COLLATE UNOCASE,"
                     " Notes VARCHAR(255) COLLATE UNOCASE, Hymnal VARCHAR(50) COLLATE UNOCASE,"
                     " CP BOOLEAN NOT NULL DEFAULT 0, Cue TEXT)",
                     "CREATE TABLE Verses(Record INTEGER, Type INTEGER, Number INTEGER, Text TEXT COLLATE UNOCASE)",
                     "CREATE TABLE PlayOrder(Record INTEGER, Type INTEGER, Number INTEGER, POrder INTEGER)",
                     "CREATE TABLE Groups(GroupID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE UNOCASE)",
                     "CREATE TABLE SongGroups(Record INT, GroupID INT, PRIMARY KEY(Record,GroupID))",
                     "CREATE TABLE Themes(ThemeID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE UNOCASE)",
                     "CREATE TABLE SongThemes(Record INTEGER, ThemeID INTEGER)",
                 })
                ExecuteSql(session, sql);
            transaction.Commit();
            // Set only after the commit, so a failure on the way, the commit's included, leads to
            // the removal of the temporary file.
            ok = true;
        } catch (const COLEDBException&) {
        }
    }
    if (ok && wxRenameFile(temp, path, true)) return true;
    wxRemoveFile(temp);
    return false;
}

const char* CSongExportQuery::DefaultSql() const
{
    return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP FROM Songs";
}

void CSongExportQuery::ClearRecord()
{
    CSongFieldsQuery::ClearRecord();
    CP = false;
    ModificationTime.clear();
    SynchoraSongID = 0;
}

void CSongExportQuery::ReadRecord(const CDbStatement& r)
{
    CSongFieldsQuery::ReadRecord(r);
    CP = r.ColumnInt64(8) != 0;
    // The nine columns of DefaultSql end at CP, so both fields below keep the values they had.
    // GetLibrarySongsQuery gives eleven columns and fills them.
    if (r.ColumnCount() > 10) {
        ModificationTime = r.ColumnText(9, 50);
        SynchoraSongID = uint32_t(r.ColumnInt64(10));
    }
}

wxString ImpexString(unsigned id) { return StringTable::Load(id); }
