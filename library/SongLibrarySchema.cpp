#include "library/SongLibrarySchema.h"

#include "library/JetLibraryImport.h"
#include "library/LibraryFileNames.h"
#include "library/LibraryMessages.h"
#include "library/SongLibrary.h"
#include "library/SongTable.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// The long stored cue comes last, so reading the short columns of a row never walks past it.
// Text columns compare without regard to case, as the libraries of the older versions did.
const char* const kCreateTables[] = {
    "CREATE TABLE Songs(Record INTEGER PRIMARY KEY AUTOINCREMENT,SongID VARCHAR(50) COLLATE UNOCASE,"
    "Title VARCHAR(255) COLLATE UNOCASE,Author VARCHAR(255) COLLATE UNOCASE,"
    "Copyright VARCHAR(255) COLLATE UNOCASE,CCLI VARCHAR(50) COLLATE UNOCASE,Notes VARCHAR(255) COLLATE UNOCASE,"
    "Hymnal VARCHAR(50) COLLATE UNOCASE,CP BOOLEAN NOT NULL DEFAULT 0,"
    "SynchoraSongGUID VARCHAR(36) COLLATE UNOCASE,SynchoraSongID INT,ModificationTime VARCHAR(50) COLLATE UNOCASE,"
    "TLSongID INTEGER,TLSongViewID INTEGER,SongSource VARCHAR(36) COLLATE UNOCASE,"
    "ImportDate VARCHAR(36) COLLATE UNOCASE,PCOSongID VARCHAR(50) COLLATE UNOCASE,Cue TEXT)",
    "CREATE TABLE Verses(Record INTEGER,Type INTEGER,Number INTEGER,Text TEXT COLLATE UNOCASE)",
    "CREATE TABLE PlayOrder(Record INTEGER,Type INTEGER,Number INTEGER,POrder INTEGER)",
    "CREATE TABLE Groups(GroupID INTEGER PRIMARY KEY AUTOINCREMENT,Name TEXT(50) COLLATE UNOCASE)",
    "CREATE TABLE SongGroups(Record INT,GroupID INT,PRIMARY KEY(Record,GroupID))",
    "CREATE TABLE Themes(ThemeID INTEGER PRIMARY KEY AUTOINCREMENT,Name TEXT(50) COLLATE UNOCASE)",
    "CREATE TABLE SongThemes(Record INTEGER,ThemeID INTEGER)",
    "CREATE UNIQUE INDEX SynchoraSongGUID1 ON Songs(SynchoraSongGUID)",
    "CREATE INDEX SongID1 ON Songs(SongID)",
    "CREATE INDEX SongID2 ON Songs(Title,SongID)",
};

// Lookup indexes that keep per-song reads fast on large libraries, and the search index:
// trigram tables that narrow a LIKE '%text%' search to the rows that can match; the
// LIKE itself still decides. One row per song: its searched fields, and its stanza
// texts joined. Triggers keep them in step with every write.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS VersesRecord ON Verses(Record,Type,Number)",
    "CREATE INDEX IF NOT EXISTS PlayOrderRecord ON PlayOrder(Record,POrder)",
    "CREATE INDEX IF NOT EXISTS SongThemesRecord ON SongThemes(Record)",
    "CREATE INDEX IF NOT EXISTS SongGroupsGroup ON SongGroups(GroupID)",
    // The columns of a song list row, so listing or searching many songs reads this small
    // index instead of the Songs rows with their long cues.
    "CREATE INDEX IF NOT EXISTS SongListColumns ON Songs(Record,Title,SongID,ModificationTime)",
};

// The field index keeps which column holds a trigram but not where in it (detail=column):
// a search asks for the trigrams of its text in the chosen columns and LIKE decides on the
// Songs row, so positions were never read; nor are the column sizes, which only ranking
// reads (columnsize=0).
const char* const kSearchIndex[] = {
    "CREATE VIRTUAL TABLE SongFieldSearch USING fts5(Title,Author,Copyright,SongID,CCLI,Hymnal,Notes,"
    "tokenize='trigram',detail=column,columnsize=0)",
    "INSERT INTO SongFieldSearch(rowid,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes) "
    "SELECT Record,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes FROM Songs",
};

// The lyric trigrams of each song, for narrowing only. The index keeps neither positions
// (detail=none) nor a copy of the text: it reads each song's stanzas through the view
// SongLyricSearchText when it needs them, which is when a song's rows leave it, so they
// must leave before its stanzas change. A query asks for every trigram of the text
// instead of the phrase, which passes a few more songs for LIKE to decide.
const char* const kLyricSearch[] = {
    "CREATE VIEW IF NOT EXISTS SongLyricSearchText AS SELECT Record,group_concat(Text,char(10)) AS Lyrics "
    "FROM Verses WHERE Record IS NOT NULL GROUP BY Record",
    "CREATE VIRTUAL TABLE SongLyricSearch USING fts5(Lyrics,tokenize='trigram',detail=none,columnsize=0,"
    "content='SongLyricSearchText',content_rowid='Record')",
    "INSERT INTO SongLyricSearch(SongLyricSearch) VALUES('rebuild')",
};
// The lyric words of each song (runs between white space, folded), for a text of one word
// or part of one: the words that hold the text, found in the vocabulary, give the songs
// that hold it, with nothing left for LIKE to decide. Like the trigram index it keeps no
// positions and reads each song's stanzas through the view when its rows leave. The
// vocabulary keeps every word a song has held; one no song holds any more finds nothing.
// Its own trigram index finds the words that hold a text without reading them all.
const char* const kLyricWordSearch[] = {
    "CREATE TABLE SongLyricWords(WordID INTEGER PRIMARY KEY,Word TEXT NOT NULL UNIQUE)",
    "CREATE VIRTUAL TABLE SongLyricWordParts USING fts5(Word,tokenize='trigram',detail=none,columnsize=0,"
    "content='SongLyricWords',content_rowid='WordID')",
    "CREATE VIRTUAL TABLE SongLyricWordSearch USING fts5(Lyrics,tokenize='cantivo_words',detail=none,"
    "columnsize=0,content='SongLyricSearchText',content_rowid='Record')",
    "INSERT INTO SongLyricWordSearch(SongLyricWordSearch) VALUES('rebuild')",
    "INSERT OR IGNORE INTO SongLyricWords(Word) SELECT value FROM "
    "json_each((SELECT LyricWords(Text) FROM Verses WHERE Record IS NOT NULL))",
    "INSERT INTO SongLyricWordParts(SongLyricWordParts) VALUES('rebuild')",
    // Words only join the vocabulary (INSERT OR IGNORE): a new one joins its index.
    "CREATE TRIGGER SongLyricWordPartsInsert AFTER INSERT ON SongLyricWords BEGIN "
    "INSERT INTO SongLyricWordParts(rowid,Word) VALUES(NEW.WordID,NEW.Word); END",
};
// The tables of the word index.
const char* const kLyricWordTables[] = {"SongLyricWordSearch", "SongLyricWordParts", "SongLyricWords"};

// What marks a field search index of the current form.
const char* const kFieldSearchForm = "detail=column";
// What marks a lyric search index of the current form.
const char* const kLyricSearchForm = "content='SongLyricSearchText'";

// Each song's stanzas folded to lower case and packed into one blob (FoldedStanzas), so a
// lyric search checks a song in one pass instead of matching every stanza row. One row
// per song that has stanzas. The blob is coded with the vocabulary SongLyricWords
// (library/StanzaCodes.h), so each statement that writes it runs after the song's words
// joined the vocabulary.
const char* const kFoldedLyrics[] = {
    "CREATE TABLE SongFoldedLyrics(Record INTEGER PRIMARY KEY,Stanzas BLOB)",
    "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
    "WHERE Record IS NOT NULL GROUP BY Record",
};

// The search rows of the songs whose records ?1 lists (a JSON array) rebuilt from their
// Songs and Verses rows; their lyric index rows have left already (ForgetLyrics). A song
// without stanzas has no lyric rows.
const char* const kRebuildSongSearch[] = {
    "DELETE FROM SongFieldSearch WHERE rowid IN (SELECT value FROM json_each(?1))",
    "INSERT INTO SongFieldSearch(rowid,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes) "
    "SELECT Record,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes FROM Songs "
    "WHERE Record IN (SELECT value FROM json_each(?1))",
    // What the view SongLyricSearchText gives for these songs, read from Verses itself:
    // a list from a subquery is not carried into the grouped view, which would join the
    // stanzas of every song.
    "INSERT INTO SongLyricSearch(rowid,Lyrics) SELECT Record,group_concat(Text,char(10)) FROM Verses "
    "WHERE Record IN (SELECT value FROM json_each(?1)) GROUP BY Record",
    "INSERT INTO SongLyricWordSearch(rowid,Lyrics) SELECT Record,group_concat(Text,char(10)) FROM Verses "
    "WHERE Record IN (SELECT value FROM json_each(?1)) GROUP BY Record",
    "INSERT OR IGNORE INTO SongLyricWords(Word) SELECT value FROM "
    "json_each((SELECT LyricWords(Text) FROM Verses WHERE Record IN (SELECT value FROM json_each(?1))))",
    "DELETE FROM SongFoldedLyrics WHERE Record IN (SELECT value FROM json_each(?1))",
    "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
    "WHERE Record IN (SELECT value FROM json_each(?1)) GROUP BY Record",
};
// Triggers keep the search rows in step with every write of the Songs and Verses rows,
// except while a save has paused them (SongSearchPaused()): it writes its songs first and
// rebuilds their rows once (CSongSearchPause), where a rebuild after each stanza would
// redo the song's rows as many times as it has stanzas. A deleted song always leaves the
// index at once. Older files have these triggers without the pause and get them replaced.
const char* const kSearchTriggerNames[] = {
    "SongFieldSearchInsert",  "SongFieldSearchUpdate",  "SongLyricSearchForgetInsert", "SongLyricSearchForgetUpdate",
    "SongLyricSearchForgetDelete", "SongLyricSearchInsert", "SongLyricSearchUpdate", "SongLyricSearchDelete",
    "SongFoldedLyricsInsert", "SongFoldedLyricsUpdate", "SongFoldedLyricsDelete", "SongLyricWordsForgetInsert",
    "SongLyricWordsForgetUpdate", "SongLyricWordsForgetDelete", "SongLyricWordsInsert", "SongLyricWordsUpdate",
    "SongLyricWordsDelete",
};
const char* const kSearchTriggers[] = {
    "CREATE TRIGGER SongFieldSearchInsert AFTER INSERT ON Songs WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongFieldSearch(rowid,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes) "
    "VALUES(NEW.Record,NEW.Title,NEW.Author,NEW.Copyright,NEW.SongID,NEW.CCLI,NEW.Hymnal,NEW.Notes); END",
    "CREATE TRIGGER SongFieldSearchUpdate AFTER UPDATE OF Record,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes "
    "ON Songs WHEN NOT SongSearchPaused() BEGIN DELETE FROM SongFieldSearch WHERE rowid=OLD.Record; "
    "INSERT INTO SongFieldSearch(rowid,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes) "
    "VALUES(NEW.Record,NEW.Title,NEW.Author,NEW.Copyright,NEW.SongID,NEW.CCLI,NEW.Hymnal,NEW.Notes); END",
    "CREATE TRIGGER SongFieldSearchDelete AFTER DELETE ON Songs BEGIN "
    "DELETE FROM SongFieldSearch WHERE rowid=OLD.Record; END",
    // The lyric index reads the stanzas a song had when its rows leave: before the change.
    "CREATE TRIGGER SongLyricSearchForgetInsert BEFORE INSERT ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongLyricSearch WHERE rowid=NEW.Record; END",
    "CREATE TRIGGER SongLyricSearchForgetUpdate BEFORE UPDATE OF Record,Text ON Verses WHEN NOT SongSearchPaused() "
    "BEGIN DELETE FROM SongLyricSearch WHERE rowid IN (OLD.Record,NEW.Record); END",
    "CREATE TRIGGER SongLyricSearchForgetDelete BEFORE DELETE ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongLyricSearch WHERE rowid=OLD.Record; END",
    "CREATE TRIGGER SongLyricSearchInsert AFTER INSERT ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record=NEW.Record; END",
    "CREATE TRIGGER SongLyricSearchUpdate AFTER UPDATE OF Record,Text ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record IN (OLD.Record,NEW.Record); END",
    "CREATE TRIGGER SongLyricSearchDelete AFTER DELETE ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record=OLD.Record; END",
    "CREATE TRIGGER SongFoldedLyricsInsert AFTER INSERT ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongFoldedLyrics WHERE Record=NEW.Record; "
    "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
    "WHERE Record=NEW.Record GROUP BY Record; END",
    "CREATE TRIGGER SongFoldedLyricsUpdate AFTER UPDATE OF Record,Text ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongFoldedLyrics WHERE Record IN (OLD.Record,NEW.Record); "
    "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
    "WHERE Record IN (OLD.Record,NEW.Record) GROUP BY Record; END",
    "CREATE TRIGGER SongFoldedLyricsDelete AFTER DELETE ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongFoldedLyrics WHERE Record=OLD.Record; "
    "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
    "WHERE Record=OLD.Record GROUP BY Record; END",
    // The word index, as the trigram one; new words join the vocabulary. Made after the
    // triggers of the folded lyrics, these run before them, so a stanza's new words are
    // there to code its song; were it otherwise, the song would stay plain, which the
    // search reads as well.
    "CREATE TRIGGER SongLyricWordsForgetInsert BEFORE INSERT ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongLyricWordSearch WHERE rowid=NEW.Record; END",
    "CREATE TRIGGER SongLyricWordsForgetUpdate BEFORE UPDATE OF Record,Text ON Verses WHEN NOT SongSearchPaused() "
    "BEGIN DELETE FROM SongLyricWordSearch WHERE rowid IN (OLD.Record,NEW.Record); END",
    "CREATE TRIGGER SongLyricWordsForgetDelete BEFORE DELETE ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "DELETE FROM SongLyricWordSearch WHERE rowid=OLD.Record; END",
    "CREATE TRIGGER SongLyricWordsInsert AFTER INSERT ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricWordSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record=NEW.Record; "
    "INSERT OR IGNORE INTO SongLyricWords(Word) SELECT value FROM json_each((SELECT LyricWords(NEW.Text))); END",
    "CREATE TRIGGER SongLyricWordsUpdate AFTER UPDATE OF Record,Text ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricWordSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record IN (OLD.Record,NEW.Record); "
    "INSERT OR IGNORE INTO SongLyricWords(Word) SELECT value FROM json_each((SELECT LyricWords(NEW.Text))); END",
    "CREATE TRIGGER SongLyricWordsDelete AFTER DELETE ON Verses WHEN NOT SongSearchPaused() BEGIN "
    "INSERT INTO SongLyricWordSearch(rowid,Lyrics) SELECT Record,Lyrics FROM SongLyricSearchText "
    "WHERE Record=OLD.Record; END",
};
// What marks a trigger of the current form.
const char* const kSearchTriggerForm = "SongSearchPaused()";

bool HasTable(CDbSession& session, const char* name)
{
    CDbStatement q(session, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    q.Bind(1, name);
    return q.Step();
}

bool HasLyricWordTables(CDbSession& session)
{
    return std::all_of(std::begin(kLyricWordTables), std::end(kLyricWordTables),
                       [&](const char* table) { return HasTable(session, table); });
}

// True when the schema object exists and its statement holds the mark of the current form.
bool HasCurrentForm(CDbSession& session, const char* type, const char* name, const char* mark)
{
    CDbStatement q(session, "SELECT 1 FROM sqlite_master WHERE type=? AND name=? COLLATE NOCASE AND instr(sql,?)>0");
    q.Bind(1, type);
    q.Bind(2, name);
    q.Bind(3, mark);
    return q.Step();
}

// True when every search trigger of the file heeds the pause of the saves.
bool HasCurrentTriggers(CDbSession& session)
{
    // One look at the schema: a single save asks this too.
    std::string sql = "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND instr(sql,?)>0 AND name IN (";
    for (size_t i = 0; i < std::size(kSearchTriggerNames); ++i) sql += i == 0 ? "?" : ",?";
    sql += ")";
    CDbStatement q(session, sql);
    q.Bind(1, kSearchTriggerForm);
    for (size_t i = 0; i < std::size(kSearchTriggerNames); ++i) q.Bind(int(i) + 2, kSearchTriggerNames[i]);
    return q.Step() && q.ColumnInt64(0) == int64_t(std::size(kSearchTriggerNames));
}

// The form of the file this program writes. A library found at this mark skips the
// steps below that bring older files up to date (each of them reads the schema, and the
// refold looks through every song); raise it whenever a step is added or changed.
constexpr int kCurrentLibraryForm = 4004;

int LibraryForm(CDbSession& session)
{
    try {
        CDbStatement q(session, "PRAGMA user_version");
        return q.Step() ? q.ColumnInt(0) : 0;
    } catch (const COLEDBException&) {
        return 0;
    }
}

bool HasColumn(CDbSession& session, const char* table, const char* column)
{
    CDbStatement q(session, "SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE");
    q.Bind(1, table);
    q.Bind(2, column);
    return q.Step();
}

// Packed stanzas written before the lyric search folded quote marks (no flag 0x2 in the
// first byte).
bool HasOlderFoldedLyrics(CDbSession& session)
{
    CDbStatement older(session, "SELECT 1 FROM SongFoldedLyrics WHERE hex(substr(Stanzas,1,1)) IN ('00','01') LIMIT 1");
    return older.Step();
}

// Marks the file as current once every step is seen to have taken; a file that could not
// be brought up to date (read-only, say) keeps its old mark and is looked at again.
void MarkLibraryCurrent(CDbSession& session)
{
    try {
        if (!HasColumn(session, "Songs", "PCOSongID") || !HasColumn(session, "Songs", "TLSongViewID") ||
            !HasTable(session, "SongFoldedLyrics") || !HasLyricWordTables(session) ||
            !HasCurrentForm(session, "table", "SongFieldSearch", kFieldSearchForm) ||
            !HasCurrentForm(session, "table", "SongLyricSearch", kLyricSearchForm) || !HasCurrentTriggers(session))
            return;
        for (const char* index : {"VersesRecord", "PlayOrderRecord", "SongThemesRecord", "SongGroupsGroup",
                                  "SongListColumns", "SongID1", "SongID2"}) {
            CDbStatement q(session, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
            q.Bind(1, index);
            if (!q.Step()) return;
        }
        if (HasOlderFoldedLyrics(session)) return;
        ExecuteSql(session, "PRAGMA user_version=" + std::to_string(kCurrentLibraryForm));
    } catch (const COLEDBException&) {
    }
}

// Runs the statements in order; the first failure skips the rest, as one guarded step.
void RunGuarded(CDbSession& session, std::initializer_list<const char*> statements)
{
    try {
        for (const char* sql : statements) ExecuteSql(session, sql);
    } catch (const COLEDBException&) {
    }
}

// Files written before the lyric search folded quote marks hold packed stanzas without
// the flag 0x2 of the first byte: they are packed again, so a search for "Lord's" finds
// "Lord’s" by the fast byte search too. Silent; a failure leaves the old rows, which the
// search still reads correctly, only slower.
void RefoldOlderLyrics(CDbSession& session)
{
    try {
        if (!HasOlderFoldedLyrics(session)) return;
        CLocalTransaction transaction(session);
        ExecuteSql(session, "DELETE FROM SongFoldedLyrics");
        ExecuteSql(session, "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
                            "WHERE Record IS NOT NULL GROUP BY Record");
        transaction.Commit();
    } catch (const COLEDBException&) {
    }
}

// Folded lyrics written before they were coded (flags 0x02 or 0x03) are packed again, now
// coded, in one transaction. A song with a word the vocabulary lacks stays plain, which the
// search reads as well. Silent, as the refold.
void CodePlainLyrics(CDbSession& session)
{
    try {
        if (!HasTable(session, "SongFoldedLyrics") || !HasLyricWordTables(session)) return;
        CDbStatement plain(session,
                           "SELECT 1 FROM SongFoldedLyrics WHERE hex(substr(Stanzas,1,1)) IN ('02','03') LIMIT 1");
        if (!plain.Step()) return;
        CLocalTransaction transaction(session);
        ExecuteSql(session, "DELETE FROM SongFoldedLyrics");
        ExecuteSql(session, kFoldedLyrics[1]);
        transaction.Commit();
    } catch (const COLEDBException&) {
    }
}

void ShowInaccessible(bool showErrors)
{
    if (showErrors) ShowLibraryMessageBoxId(IDS_INACCESSIBLE_LIBRARY, MB_OK | MB_ICONEXCLAMATION);
    TheSongLibrary().SongLibraryReady = false;
}

} // namespace

void CreateSongLibraryTables(CDbSession& session)
{
    CLocalTransaction transaction(session);
    for (const char* sql : kCreateTables) ExecuteSql(session, sql);
    for (const char* sql : kIndexes) ExecuteSql(session, sql);
    for (const char* sql : kSearchIndex) ExecuteSql(session, sql);
    for (const char* sql : kLyricSearch) ExecuteSql(session, sql);
    for (const char* sql : kFoldedLyrics) ExecuteSql(session, sql);
    for (const char* sql : kLyricWordSearch) ExecuteSql(session, sql);
    for (const char* sql : kSearchTriggers) ExecuteSql(session, sql);
    transaction.Commit();
}

void SetSongLibraryPageSize(CDbSession& session)
{
    // A song row with its compressed document is one to two kilobytes: pages of 4 KB
    // hold one such row where 8 KB pages hold four or five.
    ExecuteSql(session, "PRAGMA page_size=8192");
}

bool CreateSongLibraryFile(const wxString& path)
{
    const wxFileName fn(path);
    const wxString temp = fn.GetPathWithSep() + "." + fn.GetFullName() + ".new";
    {
        CDbSession session;
        if (!CreateDatabaseFile(session, temp)) return false;
        try {
            SetSongLibraryPageSize(session);
            CreateSongLibraryTables(session);
        } catch (const COLEDBException&) {
            session.Close();
            wxRemoveFile(temp);
            return false;
        }
    }
    if (std::rename(temp.utf8_str(), path.utf8_str()) != 0) {
        wxRemoveFile(temp);
        return false;
    }
    return true;
}

void EnsureSongLibraryIndexes(CDbSession& session)
{
    for (const char* sql : kIndexes) RunGuarded(session, {sql});
    // Each part is built in one transaction, so a failure leaves no half-filled table.
    auto ensure = [&](const char* table, const auto& statements) {
        try {
            if (HasTable(session, table)) return;
            CLocalTransaction transaction(session);
            for (const char* sql : statements) ExecuteSql(session, sql);
            transaction.Commit();
        } catch (const COLEDBException&) {
        }
    };
    // A search index of an older form (the field index with positions and column sizes, the
    // lyric index with positions), or a missing one, is built in the current form. The
    // lyric index's triggers go with it, as the old ones would write the new table the old
    // way; the field index's triggers only name it, so they stay.
    auto buildInCurrentForm = [&](const char* table, const char* form, const auto& statements, bool dropTriggers) {
        try {
            if (HasCurrentForm(session, "table", table, form)) return;
            CLocalTransaction transaction(session);
            if (dropTriggers)
                for (const char* name : kSearchTriggerNames)
                    ExecuteSql(session, std::string("DROP TRIGGER IF EXISTS ") + name);
            ExecuteSql(session, std::string("DROP TABLE IF EXISTS ") + table);
            for (const char* sql : statements) ExecuteSql(session, sql);
            transaction.Commit();
        } catch (const COLEDBException&) {
        }
    };
    buildInCurrentForm("SongFieldSearch", kFieldSearchForm, kSearchIndex, false);
    buildInCurrentForm("SongLyricSearch", kLyricSearchForm, kLyricSearch, true);
    ensure("SongFoldedLyrics", kFoldedLyrics);
    // Needs the view of the trigram index; a file holding only some of its tables is built
    // again whole.
    try {
        if (HasTable(session, "SongLyricSearch") && !HasLyricWordTables(session)) {
            CLocalTransaction transaction(session);
            for (const char* table : kLyricWordTables) ExecuteSql(session, std::string("DROP TABLE IF EXISTS ") + table);
            for (const char* sql : kLyricWordSearch) ExecuteSql(session, sql);
            // The words are numbered anew: the folded lyrics are coded again with them.
            if (HasTable(session, "SongFoldedLyrics")) {
                ExecuteSql(session, "DELETE FROM SongFoldedLyrics");
                ExecuteSql(session, kFoldedLyrics[1]);
            }
            transaction.Commit();
        }
    } catch (const COLEDBException&) {
    }
    try {
        const bool current = HasCurrentTriggers(session);
        // Triggers on a missing table would make every write of a song fail.
        const bool tables = HasTable(session, "SongFieldSearch") && HasTable(session, "SongLyricSearch") &&
                            HasTable(session, "SongFoldedLyrics") && HasLyricWordTables(session);
        if (!current && tables) {
            CLocalTransaction transaction(session);
            for (const char* name : kSearchTriggerNames)
                ExecuteSql(session, std::string("DROP TRIGGER IF EXISTS ") + name);
            ExecuteSql(session, "DROP TRIGGER IF EXISTS SongFieldSearchDelete");
            for (const char* sql : kSearchTriggers) ExecuteSql(session, sql);
            transaction.Commit();
        }
    } catch (const COLEDBException&) {
    }
    RefoldOlderLyrics(session);
    CodePlainLyrics(session);
}

CSongSearchPause::CSongSearchPause(CDbSession& session) : m_session(session)
{
    // With only some of the triggers current, none is paused: those are left to do it all.
    m_heeded = HasCurrentTriggers(session);
    if (!m_heeded) return;
    CDbStatement pause(session, "SELECT PauseSongSearch(1)");
    m_wasPaused = pause.Step() && pause.ColumnInt(0) != 0;
}

CSongSearchPause::~CSongSearchPause()
{
    if (!m_heeded) return;
    try {
        CDbStatement resume(m_session, "SELECT PauseSongSearch(?)");
        resume.Bind(1, m_wasPaused ? 1 : 0);
        resume.Step();
    } catch (const COLEDBException&) {
    }
}

void CSongSearchPause::ForgetLyrics(int record)
{
    if (!m_heeded) return;
    ExecuteSql(m_session, "DELETE FROM SongLyricSearch WHERE rowid=?", {record});
    ExecuteSql(m_session, "DELETE FROM SongLyricWordSearch WHERE rowid=?", {record});
}

void CSongSearchPause::Rebuild(const std::vector<int>& records)
{
    if (!m_heeded || records.empty()) return;
    std::string list = "[";
    for (const int record : records) {
        if (list.size() > 1) list += ',';
        list += std::to_string(record);
    }
    list += ']';
    for (const char* sql : kRebuildSongSearch) ExecuteSql(m_session, sql, {wxString(list)});
}

void UpgradeSongLibrarySchema(bool showErrors)
{
    CSongLibraryState& lib = TheSongLibrary();
    lib.SongLibrarySession.Close();

    // A library of the Windows versions is converted once into a file of ours beside it.
    if (IsJetDatabaseFile(lib.SongLibraryPath)) {
        const wxFileName jet(lib.SongLibraryPath);
        wxFileName converted(jet);
        converted.SetExt(wxString(kSongLibraryExtension).Mid(1));
        if (!converted.FileExists() && !ConvertJetLibrary(jet.GetFullPath(), converted.GetFullPath())) {
            ShowInaccessible(showErrors);
            return;
        }
        lib.SongLibraryPath = converted.GetFullPath();
    }

    CDbSession& session = lib.SongLibrarySession;
    if (!OpenJetDatabase(session, lib.SongLibraryPath, false)) {
        ShowInaccessible(showErrors);
        return;
    }

    bool hasGroups = false;
    try {
        hasGroups = HasTable(session, "Groups");
    } catch (const COLEDBException&) {
    }
    if (!hasGroups) {
        if (ShowLibraryMessageBoxId(IDS_CONVERT_OLD_LIBRARY, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            session.Close();
            ShowInaccessible(showErrors);
            return;
        }
        BeginTransaction(session);
        try {
            ExecuteSql(session, "CREATE TABLE Groups(GroupID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                "Name TEXT(50) COLLATE UNOCASE)");
            ExecuteSql(session, "CREATE TABLE SongGroups(Record INT,GroupID INT,PRIMARY KEY(Record,GroupID))");
            ExecuteSql(session, "ALTER TABLE Songs ADD Cue TEXT");
            CommitTransactionFlags(session, false, 2, 0);
        } catch (const COLEDBException&) {
            ShowDatabaseErrorBox();
            AbortTransaction(session);
            session.Close();
            ShowInaccessible(showErrors);
            return;
        }
    }

    if (LibraryForm(session) == kCurrentLibraryForm) {
        lib.SongLibraryReady = true;
        SongIDCounterCache().clear();
        session.SetWriteLocked(lib.IsLocked());
        return;
    }

    // Each step fails at once when its change is already in the file.
    RunGuarded(session, {"ALTER TABLE Songs ADD SynchoraSongGUID VARCHAR(36) COLLATE UNOCASE",
                         "CREATE UNIQUE INDEX SynchoraSongGUID1 ON Songs(SynchoraSongGUID)"});
    RunGuarded(session, {"DROP INDEX SynchoraSongID1"});
    RunGuarded(session, {"ALTER TABLE Songs ADD SynchoraSongID INT"});
    RunGuarded(session, {"ALTER TABLE Songs ADD COLUMN ModificationTime VARCHAR(50) COLLATE UNOCASE"});
    RunGuarded(session, {"ALTER TABLE Songs ADD COLUMN TLSongID INTEGER", "ALTER TABLE Songs ADD COLUMN TLSongViewID INTEGER",
                         "ALTER TABLE Songs ADD COLUMN SongSource VARCHAR(36) COLLATE UNOCASE",
                         "ALTER TABLE Songs ADD COLUMN ImportDate VARCHAR(36) COLLATE UNOCASE"});
    lib.SongLibraryReady = true;
    RunGuarded(session, {"CREATE INDEX SongID1 ON Songs(SongID)"});
    RunGuarded(session, {"CREATE INDEX SongID2 ON Songs(Title,SongID)"});
    RunGuarded(session, {"ALTER TABLE Songs ADD COLUMN PCOSongID VARCHAR(50) COLLATE UNOCASE"});
    SongIDCounterCache().clear();
    EnsureSongLibraryIndexes(session);
    if (!lib.IsLocked())
        MarkLibraryCurrent(session);
    session.SetWriteLocked(lib.IsLocked());
}

bool DeleteFromSongLibrary(CDbSession& session, const wxString& title, const wxString& songId)
{
    const int record = FindSongRecord(title, songId, &session);
    try {
        ExecuteSql(session, "DELETE FROM Songs WHERE Record=?", {record});
        ExecuteSql(session, "DELETE FROM SongGroups WHERE Record=?", {record});
        return true;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
}

void StoreSynchoraGuid(int record, const wxString& guid)
{
    try {
        CDbSession& session = TheSongLibrary().SongLibrarySession;
        if (guid.empty())
            ExecuteSql(session, "UPDATE Songs SET SynchoraSongGUID=NULL WHERE Record=?", {record});
        else
            ExecuteSql(session, "UPDATE Songs SET SynchoraSongGUID=? WHERE Record=?", {guid, record});
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
    }
}
