/*
 * Inserts, updates, deletes and looks up rows of the song tables, and finds free song ids. Plain
 * writes go through Run and the simple look-ups through FirstInt, which turn a COLEDBException
 * into false or -1; the functions that hand back a new row's id catch it themselves.
 * MakeUniqueSongID tests candidates against Songs and remembers the next number in
 * SongIDCounterCache, and its result is stored only when a caller passes it to an insert. Apart
 * from AddSongGroup nothing here opens a transaction, so a caller whose several calls must succeed
 * together has to hold one around them.
 */
#include "library/SongTable.h"

#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"

#include <wx/datetime.h>

// The extern declaration in the header gives this const external linkage. Its form matters to
// MakeUniqueSongID: the part up to the dash is the counter's key, and the four digits set the
// width of the ids that follow, such as U-0002.
const wxString DefaultSongID = "U-0001";

// Returns a reference to the one map, so clearing it resets the counters MakeUniqueSongID reads. A
// key includes its dash, as "U-"; ids without a dash share the empty key.
std::map<wxString, int>& SongIDCounterCache()
{
    static std::map<wxString, int> cache;
    return cache;
}

namespace {

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }

// Runs one statement; false on a database failure, with the box when asked.
bool Run(CDbSession& session, std::string_view sql, const CDbParams& params, bool box)
{
    // True means only that ExecuteSql did not throw. No row count is looked at, so an UPDATE whose
    // Record matches no song is not told apart from one that changed a row.
    try {
        ExecuteSql(session, sql, params);
        return true;
    } catch (const COLEDBException&) {
        if (box) ShowDatabaseErrorBox();
        return false;
    }
}

// The first integer of the first row, -1 when there is none or the query fails.
int FirstInt(CDbSession& session, std::string_view sql, const CDbParams& params)
{
    if (!session.IsOpen()) return -1;
    try {
        CSingleIntCommand q;
        q.Open(session, sql, params);
        return q.MoveFirst() ? q.Value : -1;
    } catch (const COLEDBException&) {
        return -1;
    }
}

// Stanza texts keep tabs and line breaks; other control characters cannot be shown.
wxString CleanStanzaText(const wxString& text)
{
    // Codes 11 and 12 (vertical tab, form feed) become line breaks, and 0 to 8 and 14 to 31 become
    // spaces. What is left over below 32 is 9, 10 and 13, which pass unchanged. One character
    // gives one character, so the length stays the same.
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        const auto v = c.GetValue();
        if (v == 11 || v == 12)
            out += '\n';
        else if (v <= 8 || (v >= 14 && v <= 31))
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Lets COLEDBException through, so that a failed query is not mistaken for a free id; the caller
// has to catch it.
bool SongIdExists(CDbSession& session, const wxString& id)
{
    CSingleIntCommand q;
    q.Open(session, "SELECT Record FROM Songs WHERE [SongID]=?", {id});
    return q.MoveFirst();
}

// Reads the leading digits only: "0012b" gives 12, and "abc" or an empty text gives 0. The limit
// is tested after each digit, so the largest result is 100000000 * 10 + 9 = 1000000009, which
// still fits a 32-bit long and the int of the counter cache after the caller adds 1.
long NumberValue(const wxString& text)
{
    long value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c.GetValue() - '0');
        if (value > 100000000) break;
    }
    return value;
}

} // namespace

// The %x and %X forms follow the current locale, so the stored text can differ between locales and
// does not sort by time.
wxString FormatLibraryTime() { return wxDateTime::Now().Format("%x %X"); }

bool InsertSongGroupRow(CDbSession* session, int record, int groupId)
{
    return Run(SessionOrLibrary(session), "INSERT INTO SongGroups([Record],[GroupID]) VALUES(?,?)", {record, groupId}, false);
}

bool InsertSongGroupRowInLibrary(int record, int groupId) { return InsertSongGroupRow(nullptr, record, groupId); }

bool InsertSongThemeRow(int record, int themeId)
{
    // No columns are named, so the two values land in the table's own column order: the record has
    // to come first and the theme second.
    return Run(Library(), "INSERT INTO SongThemes VALUES(?,?)", {record, themeId}, false);
}

bool InsertPlayOrderRow(int record, int type, int number, int position)
{
    return Run(Library(), "INSERT INTO PlayOrder([Record],[Type],[Number],[POrder]) VALUES(?,?,?,?)",
               {record, type, number, position}, false);
}

bool InsertVerseRow(CDbSession* session, int record, int type, int number, const wxString& text, bool showError)
{
    return Run(SessionOrLibrary(session), "INSERT INTO Verses([Record],[Type],[Number],[Text]) VALUES(?,?,?,?)",
               {record, type, number, CleanStanzaText(text)}, showError);
}

bool UpdateVerseText(int record, int type, int number, const wxString& text)
{
    return Run(Library(), "UPDATE Verses SET [Text]=? WHERE Record=? AND [Type]=? AND [Number]=?",
               {text, record, type, number}, true);
}

bool DeleteVerseRow(int record, int type, int number)
{
    return Run(Library(), "DELETE FROM Verses WHERE Record = ? AND Type = ? AND Number = ?", {record, type, number},
               false);
}

int InsertSongTitleRow(const wxString& songId, const wxString& title)
{
    try {
        ExecuteSql(Library(), "INSERT INTO Songs (SongID,Title) VALUES(?,?)", {songId, title});
        // Must directly follow the insert on the same session, since another insert in between
        // would change the id it reports.
        return int(LastInsertRowId(Library()));
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return -1;
    }
}

int InsertSongRecord(const wxString& songId, const wxString& title, const wxString& author, const wxString& copyright,
                     const wxString& ccli, const wxString& notes, const wxString& hymnal, int synchoraSongId,
                     int tlSongId, int tlSongViewId, const wxString& songSource)
{
    const wxString modified = FormatLibraryTime();
    const wxString imported = FormatLibraryTime();
    // A long copyright keeps its end, where the year and holder usually stand.
    const wxString shortCopyright = copyright.length() > 255 ? copyright.Right(255) : copyright;
    // The parameters are matched to the question marks by position. CP is the literal 0 in the
    // statement and has no parameter, so modified comes right after hymnal in the list.
    try {
        ExecuteSql(Library(),
                   "INSERT INTO Songs(SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,"
                   "SynchoraSongID,TLSongID,TLSongViewID,SongSource,ImportDate)"
                   "VALUES(?,?,?,?,?,?,?,0,?,?,?,?,?,?)",
                   {songId, title, author, shortCopyright, ccli, notes, hymnal, modified, synchoraSongId, tlSongId,
                    tlSongViewId, songSource, imported});
        return int(LastInsertRowId(Library()));
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return -1;
    }
}

// Leaves ModificationTime and the TL ids as they are stored; UpdateSongRecordFull writes those
// too.
bool UpdateSongRecord(const wxString& songId, const wxString& title, const wxString& author,
                      const wxString& copyright, const wxString& ccli, const wxString& notes, const wxString& hymnal,
                      int record)
{
    return Run(Library(),
               "UPDATE Songs SET SongID=?,Title=?,Author=?,Copyright=?,CCLI=?,Notes=?,Hymnal=? WHERE Record=?",
               {songId, title, author, copyright, ccli, notes, hymnal, record}, true);
}

bool UpdateSongRecordFull(const wxString& songId, const wxString& title, const wxString& author,
                          const wxString& copyright, const wxString& ccli, const wxString& notes,
                          const wxString& hymnal, const wxString& modificationTime, int tlSongId, int tlSongViewId,
                          int record)
{
    return Run(Library(),
               "UPDATE Songs SET SongID=?,Title=?,Author=?,Copyright=?,CCLI=?,Notes=?,Hymnal=?,ModificationTime=?,"
               "TLSongID=?,TLSongViewID=? WHERE Record=?",
               {songId, title, author, copyright, ccli, notes, hymnal, modificationTime, tlSongId, tlSongViewId,
                record},
               true);
}

bool UpdateSongTitleAndId(const wxString& songId, const wxString& title, int record)
{
    return Run(Library(), "UPDATE Songs SET SongID = ?, Title = ? WHERE Record=?", {songId, title, record}, true);
}

bool SetSongCpFlag(int record, bool flag)
{
    return Run(Library(), "UPDATE Songs SET CP = ? WHERE Record = ?", {flag ? 1 : 0, record}, true);
}

bool DeleteSongRows(int table, int record, CDbSession* session)
{
    // The order must match the values of SongRowTable, because the table number is used as the
    // index.
    static const char* const statements[] = {
        "DELETE FROM Verses WHERE Record=?", "DELETE FROM PlayOrder WHERE Record=?",
        "DELETE FROM SongGroups WHERE Record=?", "DELETE FROM Songs WHERE Record=?"};
    // An unknown table number gives false with no box, unlike a database failure.
    if (table < 0 || table > 3) return false;
    return Run(SessionOrLibrary(session), statements[table], {record}, true);
}

bool DeleteSongRecord(int record, CDbSession* session)
{
    // The Songs row goes last and the first failure stops the work, so a song whose other rows
    // could not be deleted keeps its Songs row and the delete can be tried again.
    if (IsSongLibraryAvailable(SONGLIB_READY)) {
        if (!DeleteSongRows(SONG_ROWS_PLAYORDER, record, session)) return false;
        if (!DeleteSongRows(SONG_ROWS_VERSES, record, session)) return false;
    }
    return DeleteSongRows(SONG_ROWS_SONGS, record, session);
}

bool DeleteSongGroupRowsOfSong(int record)
{
    return Run(Library(), "DELETE FROM SongGroups WHERE Record=?", {record}, true);
}

bool DeleteGroupRow(int groupId) { return Run(Library(), "DELETE FROM Groups WHERE GroupID=?", {groupId}, true); }

int FindSongRecord(const wxString& title, const wxString& songId, CDbSession* session)
{
    return FirstInt(SessionOrLibrary(session), "SELECT [Record] FROM Songs WHERE Title=? AND SongID=?", {title, songId});
}

int FindSongRecordByTitleAndId(const wxString& title, const wxString& songId, CDbSession* session)
{
    CDbSession& s = SessionOrLibrary(session);
    if (!s.IsOpen()) return -1;
    try {
        CSongTitleIdQuery q;
        q.Open(s, "SELECT [Title],[Record],[SongID] FROM Songs WHERE Title=? AND SongID=?", {title, songId});
        return q.MoveFirst() ? q.Record : -1;
    } catch (const COLEDBException&) {
        return -1;
    }
}

int FindSongRecordByTLIds(int tlSongId, int tlSongViewId, CDbSession* session)
{
    return FirstInt(SessionOrLibrary(session), "SELECT Record FROM Songs WHERE TLSongID=? AND TLSongViewID=?",
                    {tlSongId, tlSongViewId});
}

int FindSongRecordByTLSongId(int tlSongId, CDbSession* session)
{
    // Several songs may share a TLSongID and differ in TLSongViewID. The first row returned then
    // counts, and no ORDER BY fixes which one that is.
    return FirstInt(SessionOrLibrary(session), "SELECT Record FROM Songs WHERE TLSongID=?", {tlSongId});
}

int InsertSongGroup(CDbSession* session, const wxString& name)
{
    CDbSession& s = SessionOrLibrary(session);
    try {
        ExecuteSql(s, "INSERT INTO Groups(Name) VALUES(?)", {name});
        CGroupsQuery q;
        q.Open(s, "SELECT GroupID,Name FROM Groups WHERE Name=?", {name});
        return q.MoveFirst() ? q.GroupID : -1;
    } catch (const COLEDBException&) {
        return -1;
    }
}

// Gives -1 both for an unknown name and for a failure; only the failure shows the box.
int FindSongGroupId(const wxString& name)
{
    try {
        CGroupsQuery q;
        q.Open(Library(), "SELECT GroupID,Name FROM Groups WHERE [Name]=?", {name});
        return q.MoveFirst() ? q.GroupID : -1;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return -1;
    }
}

int AddSongGroup(const wxString& name)
{
    // A failing look-up ends here; the insert and the new row's id go in one transaction,
    // so any failure shows one box and leaves no row the dialogs would not list. A group
    // that exists is only read, without the write lock.
    try {
        {
            // The inner block destroys this query before the transaction below begins.
            CGroupsQuery q;
            q.Open(Library(), "SELECT GroupID,Name FROM Groups WHERE [Name]=?", {name});
            if (q.MoveFirst())
                return q.GroupID;
        }
        CLocalTransaction transaction(Library());
        ExecuteSql(Library(), "INSERT INTO Groups (Name) VALUES (?)", {name});
        CGroupsQuery added;
        added.Open(Library(), "SELECT GroupID,Name FROM Groups WHERE [Name]=?", {name});
        // Returning here, or through an exception, skips Commit, so the insert is not kept.
        if (!added.MoveFirst()) {
            ShowDatabaseErrorBox();
            return -1;
        }
        // The id is read before the commit, so once the row is committed no further query can fail
        // and hide it.
        const int id = added.GroupID;
        transaction.Commit();
        return id;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return -1;
    }
}

int AddSongTheme(const wxString& name)
{
    try {
        ExecuteSql(Library(), "INSERT INTO Themes (Name) VALUES (?)", {name});
        CThemeQuery q;
        q.Open(Library(), "SELECT ThemeID,Name FROM Themes WHERE Name=?", {name});
        return q.MoveFirst() ? int(q.ThemeID) : -1;
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return -1;
    }
}

// A new song asks for DefaultSongID with checkFirst; a copy of a song passes its own id
// with forceSuffix, which gives U-0005-1, U-0005-2 ... The number keeps the width of the
// id's own number (U-0009 gives U-0010) and grows past it when it must.
wxString MakeUniqueSongID(const wxString& songId, bool checkFirst, bool forceSuffix, CDbSession* session)
{
    if (songId.empty()) return MakeUniqueSongID(DefaultSongID, true, false, session);
    CDbSession& s = SessionOrLibrary(session);
    // Compares addresses, so a null session and the library session passed explicitly both count
    // as the library.
    const bool isLibrary = &s == &Library();
    if (!s.IsOpen()) return DefaultSongID;

    if (checkFirst) {
        try {
            // A free id is returned unchanged even with forceSuffix, and the counter does not
            // move.
            if (!SongIdExists(s, songId)) return songId;
        } catch (const COLEDBException&) {
            ShowDatabaseErrorBox();
            return songId;
        }
    }

    // Splits at the last dash: "U-0005" gives prefix "U-" and number "0005", while "A-12-3" gives
    // "A-12-" and "3". An id without a dash is all number. A suffix is recognised by a second dash
    // inside the prefix.
    const int dash = songId.Find('-', true);
    wxString prefix = dash == wxNOT_FOUND ? wxString() : songId.Left(dash + 1);
    wxString numberText = dash == wxNOT_FOUND ? songId : songId.Mid(dash + 1);
    bool hasSuffix = prefix.length() > 2 && prefix.Left(prefix.length() - 1).Find('-') != wxNOT_FOUND;
    // For "U-0005" the prefix becomes "U-0005-" and the number "0", so the count below starts at 1
    // with a width of one digit.
    if (forceSuffix && !hasSuffix) {
        prefix = prefix + numberText + "-";
        numberText = "0";
        hasSuffix = true;
    }
    // An id that already carries a suffix counts on from that suffix (A-12-3 gives A-12-4).

    const bool useCache = !hasSuffix && isLibrary;
    auto& cache = SongIDCounterCache();
    long number = NumberValue(numberText) + 1;
    if (useCache) {
        const auto it = cache.find(prefix);
        // The cached number replaces the one taken from the id: with 42 stored for "U-", asking
        // for U-0009 tries U-0042 first. This saves testing each used id in between.
        if (it != cache.end()) number = it->second;
    }
    const int width = int(numberText.length());
    wxString candidate;
    for (;;) {
        // The width is a minimum: 10 at width 4 gives 0010, and 10000 is written in full.
        candidate = prefix + wxString::Format("%0*ld", width, number);
        bool taken = false;
        // Every candidate is tested against Songs, so a cached number that has since been used is
        // merely skipped. When the test itself fails, the loop ends and the current candidate is
        // returned untested.
        try {
            taken = SongIdExists(s, candidate);
        } catch (const COLEDBException&) {
            ShowDatabaseErrorBox();
            break;
        }
        if (!taken) break;
        ++number;
    }
    // Stores the number after the one handed out, so two calls made before either song is inserted
    // get different ids. Suffixed ids and other sessions have no such memory and would get the
    // same id twice.
    if (useCache) cache[prefix] = int(number + 1);
    return candidate;
}

// Adds to what list already holds and does not trim spaces: "a, b\r\nc" adds "a", " b" and "c",
// the empty piece between \r and \n being dropped.
void SplitToStringList(wxArrayString& list, const wxString& text)
{
    wxString piece;
    for (wxUniChar c : text) {
        if (c == ',' || c == '\n' || c == '\r' || c == '\f' || c == '\t') {
            if (!piece.empty()) list.Add(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no separator after it, so the loop has not added it yet.
    if (!piece.empty()) list.Add(piece);
}
