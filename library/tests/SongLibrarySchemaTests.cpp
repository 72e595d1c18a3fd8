/*
 * Brings song libraries of several ages and states up to the current tables and checks what the
 * user is asked and what the file holds afterwards. The tests build a file in their own folder,
 * point TheSongLibrary at it and run UpgradeSongLibrarySchema, then read columns, indexes and rows
 * back through the session it opened. The library state, the song ID counters and the message box
 * record are shared by the whole process, so an answer to a question must be queued before the
 * upgrade that asks it. Other tests cover the write lock, the sync GUID, deletion and the
 * conversion of Jet files, which a Python script creates.
 */
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare environ. It is passed on to the Python process, which
// would otherwise start without the variables of the test run.
extern char** environ;

namespace {

// Older layouts, as the libraries of earlier versions hold them.
const char* const k25Layout[] = {
    "CREATE TABLE Songs(Record INTEGER PRIMARY KEY AUTOINCREMENT,SongID VARCHAR(50),Title VARCHAR(255),"
    "Author VARCHAR(255),Copyright VARCHAR(255),CCLI VARCHAR(50),Notes VARCHAR(255),Hymnal VARCHAR(50),CP BOOLEAN)",
    "CREATE TABLE Verses(Record INTEGER,Type INTEGER,Number INTEGER,Text TEXT)",
    "CREATE TABLE PlayOrder(Record INTEGER,Type INTEGER,Number INTEGER,POrder INTEGER)",
    "CREATE TABLE Themes(ThemeID INTEGER PRIMARY KEY AUTOINCREMENT,Name TEXT(50))",
    "CREATE TABLE SongThemes(Record INTEGER,ThemeID INTEGER)",
    "INSERT INTO Songs(SongID,Title,Author) VALUES('U-0001','It''s Well','Spafford')",
    "INSERT INTO Verses VALUES(1,0,1,'When peace like a river')",
};
// Runs after k25Layout, because the ALTER statements need its Songs table. SynchoraSongGUID is
// added without an index while SynchoraSongID gets one; the version 3 test depends on both.
const char* const k3xExtra[] = {
    "CREATE TABLE GROUPS(GroupID INTEGER PRIMARY KEY AUTOINCREMENT,Name TEXT(50))",
    "CREATE TABLE SongGroups(Record INT,GroupID INT,PRIMARY KEY(Record,GroupID))",
    "ALTER TABLE Songs ADD Cue TEXT",
    "ALTER TABLE Songs ADD SynchoraSongGUID VARCHAR(36)",
    "ALTER TABLE Songs ADD SynchoraSongID INT",
    "CREATE INDEX SynchoraSongID1 ON Songs(SynchoraSongID)",
};

class SchemaTest : public LibraryTest {
protected:
    // Without with3x the file stays in the 2.5 form, which has no Cue column and no group tables.
    // The statements in more run last, so a test can add something that collides with a later
    // upgrade step.
    void MakeOldLibrary(bool with3x, std::initializer_list<const char*> more = {})
    {
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, path));
        for (const char* sql : k25Layout) ExecuteSql(s, sql);
        if (with3x)
            for (const char* sql : k3xExtra) ExecuteSql(s, sql);
        for (const char* sql : more) ExecuteSql(s, sql);
    }
    // Sets the path and then takes the same way as the program does. Nothing is open before the
    // first call, and a second call in the same test opens the library again.
    void Upgrade(bool showErrors = false)
    {
        TheSongLibrary().SongLibraryPath = path;
        UpgradeSongLibrarySchema(showErrors);
    }
};

// Name and type of the columns in table order. The order holds for a library made new; an upgraded
// one has its added columns at the end, after Cue, so the tests on old files look up single
// columns instead of comparing the whole list.
const std::vector<std::string> kCurrentSongs = {
    "Record INTEGER", "SongID VARCHAR(50)", "Title VARCHAR(255)", "Author VARCHAR(255)", "Copyright VARCHAR(255)",
    "CCLI VARCHAR(50)", "Notes VARCHAR(255)", "Hymnal VARCHAR(50)", "CP BOOLEAN", "SynchoraSongGUID VARCHAR(36)",
    "SynchoraSongID INT", "ModificationTime VARCHAR(50)", "TLSongID INTEGER", "TLSongViewID INTEGER",
    "SongSource VARCHAR(36)", "ImportDate VARCHAR(36)", "PCOSongID VARCHAR(50)", "Cue TEXT"};

} // namespace

TEST_F(SchemaTest, NewLibraryHasTheCurrentTables)
{
    OpenNewLibrary();
    EXPECT_EQ(ColumnsOf(Lib(), "Songs"), kCurrentSongs);
    EXPECT_EQ(ColumnsOf(Lib(), "Verses"),
              (std::vector<std::string>{"Record INTEGER", "Type INTEGER", "Number INTEGER", "Text TEXT"}));
    EXPECT_EQ(ColumnsOf(Lib(), "PlayOrder"), (std::vector<std::string>{"Record INTEGER", "Type INTEGER",
                                                                       "Number INTEGER", "POrder INTEGER"}));
    EXPECT_EQ(ColumnsOf(Lib(), "Groups"), (std::vector<std::string>{"GroupID INTEGER", "Name TEXT(50)"}));
    EXPECT_EQ(ColumnsOf(Lib(), "SongGroups"), (std::vector<std::string>{"Record INT", "GroupID INT"}));
    EXPECT_EQ(ColumnsOf(Lib(), "Themes"), (std::vector<std::string>{"ThemeID INTEGER", "Name TEXT(50)"}));
    EXPECT_EQ(ColumnsOf(Lib(), "SongThemes"), (std::vector<std::string>{"Record INTEGER", "ThemeID INTEGER"}));
    const auto idx = IndexesOf(Lib(), "Songs");
    EXPECT_TRUE(idx.count("SongID1") && idx.count("SongID2") && idx.count("SynchoraSongGUID1"));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(SchemaTest, CurrentLibraryIsLeftAsItIsAndCacheEmptied)
{
    OpenNewLibrary();
    ExecuteSql(Lib(), "INSERT INTO Songs(SongID,Title) VALUES('U-0001','A')");
    // Planted so that the empty cache below can only come from the upgrade. Counters kept from
    // before could number new songs wrongly in a library that has changed since.
    SongIDCounterCache()["U-"] = 7;
    const auto before = ColumnsOf(Lib(), "Songs");
    // Errors are to be shown here, so a step that failed on a current library would appear as a
    // message box.
    UpgradeSongLibrarySchema(true);
    EXPECT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_EQ(ColumnsOf(Lib(), "Songs"), before);
    EXPECT_TRUE(SongIDCounterCache().empty());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 1);
}

TEST_F(SchemaTest, Version3LibraryGainsColumnsAndIndexesWithoutAsking)
{
    MakeOldLibrary(true);
    Upgrade();
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    const auto cols = ColumnsOf(Lib(), "Songs");
    // None of these columns is in the old layouts, so finding them proves that the upgrade added
    // them.
    for (const char* c : {"ModificationTime VARCHAR(50)", "TLSongID INTEGER", "TLSongViewID INTEGER",
                          "SongSource VARCHAR(36)", "ImportDate VARCHAR(36)", "PCOSongID VARCHAR(50)"})
        EXPECT_NE(std::find(cols.begin(), cols.end(), c), cols.end()) << c;
    const auto idx = IndexesOf(Lib(), "Songs");
    EXPECT_TRUE(idx.count("SongID1") && idx.count("SongID2"));
    // The old file was made with this index, so the upgrade has removed it and not merely left it
    // out.
    EXPECT_FALSE(idx.count("SynchoraSongID1"));
    // The column existed without its index: the index is not made.
    EXPECT_FALSE(idx.count("SynchoraSongGUID1"));
    // Old rows are found by the search index built on the way.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongLyricSearch WHERE Lyrics LIKE '%river%'"), 1);
}

TEST_F(SchemaTest, StepStopsAtItsFirstFailingStatement)
{
    // TLSongID is already there, so the statement that adds it fails as a duplicate column.
    // SongSource and ImportDate come later in the same step and are skipped with it, while
    // PCOSongID belongs to a step of its own and is still added. A failure thus ends its step but
    // not the upgrade.
    MakeOldLibrary(true, {"ALTER TABLE Songs ADD TLSongID INTEGER"});
    Upgrade();
    const auto cols = ColumnsOf(Lib(), "Songs");
    // Compares name and type together, so a column of another type would count as missing.
    auto has = [&](const char* c) { return std::find(cols.begin(), cols.end(), c) != cols.end(); };
    EXPECT_TRUE(has("ModificationTime VARCHAR(50)"));
    EXPECT_FALSE(has("SongSource VARCHAR(36)"));
    EXPECT_FALSE(has("ImportDate VARCHAR(36)"));
    EXPECT_TRUE(has("PCOSongID VARCHAR(50)"));
}

TEST_F(SchemaTest, Version25LibraryIsConvertedWhenTheUserAgrees)
{
    MakeOldLibrary(false);
    // The answer has to be waiting before Upgrade runs, since the question is asked in the middle
    // of it.
    MessageBoxTestMode::QueueAnswer(IDYES);
    Upgrade();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("This Song database is in Cantivo 2.5 format."));
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    const auto cols = ColumnsOf(Lib(), "Songs");
    EXPECT_NE(std::find(cols.begin(), cols.end(), "Cue TEXT"), cols.end());
    // Here the GUID column was missing, so column and index are made together. In a 3.x file the
    // column exists already and the index is not added.
    EXPECT_TRUE(IndexesOf(Lib(), "Songs").count("SynchoraSongGUID1"));
    EXPECT_EQ(ColumnsOf(Lib(), "SongGroups"), (std::vector<std::string>{"Record INT", "GroupID INT"}));
    // The title was stored with a doubled quote in the SQL text and holds a single one. It is the
    // first row of the old file and keeps record 1 through the conversion.
    EXPECT_EQ(FindSongRecord("It's Well", "U-0001"), 1);
}

TEST_F(SchemaTest, Version25LibraryStaysClosedWhenTheUserRefuses)
{
    MakeOldLibrary(false);
    MessageBoxTestMode::QueueAnswer(IDNO);
    // With errors shown, a refusal gives two boxes: the question first, then the message that the
    // library cannot be used.
    Upgrade(true);
    EXPECT_FALSE(TheSongLibrary().SongLibraryReady);
    EXPECT_FALSE(Lib().IsOpen());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[1].text.StartsWith("Inaccessible Song Library.\n"));
    // The file is looked at through a session of its own, because the refusal has left the shared
    // one closed.
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, true));
    EXPECT_EQ(ColumnsOf(s, "Groups").size(), 0u); // the file kept its old form
}

TEST_F(SchemaTest, MissingLibraryReportsOnlyWhenAsked)
{
    Upgrade(false);
    EXPECT_FALSE(TheSongLibrary().SongLibraryReady);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    Upgrade(true);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    // SQLite by default creates a file that it is asked to open, so a failed open must be seen to
    // leave none behind. An empty file here would pass for a library at the next start.
    EXPECT_FALSE(wxFileName::FileExists(path));
}

TEST_F(SchemaTest, LockedLibraryRefusesWrites)
{
    OpenNewLibrary();
    TheSongLibrary().SetLocked(true);
    // One condition that is not met is enough for false. The lock takes away only
    // SONGLIB_WRITABLE; the library stays ready and open for reading.
    EXPECT_FALSE(IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE));
    EXPECT_TRUE(IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN));
    EXPECT_FALSE(IsSongLibraryAvailable(SONGLIB_WRITABLE));
    // A refused insert gives -1, which cannot be mistaken for a record number; those start at 1.
    EXPECT_EQ(InsertSongTitleRow("U-0001", "Blocked"), -1);
    EXPECT_FALSE(InsertPlayOrderRow(1, 0, 1, 0));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 0);
    // Reopening keeps the lock.
    UpgradeSongLibrarySchema(false);
    // The session has been opened anew by now, so the lock must be carried over from the library
    // state to it. Without that, a reopen would quietly allow writes again.
    EXPECT_TRUE(Lib().IsWriteLocked());
    TheSongLibrary().SetLocked(false);
    EXPECT_GT(InsertSongTitleRow("U-0001", "Free"), 0);
}

TEST_F(SchemaTest, SyncGuidIsStoredWithQuotesAndCleared)
{
    OpenNewLibrary();
    const int record = InsertSongTitleRow("U-0001", "Song");
    // Holds both kinds of quotes, which would break an SQL text put together from pieces.
    const wxString guid = "1234'5678-\"abc\"";
    StoreSynchoraGuid(record, guid);
    CDbStatement q(Lib(), "SELECT SynchoraSongGUID FROM Songs WHERE Record=?");
    q.Bind(1, record);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnText(0), guid);
    // The statement must be reset before it can run again, and the reset also ends its read before
    // the row is changed. The bound record number stays, so the next Step reads the same song.
    q.Reset();
    StoreSynchoraGuid(record, "");
    ASSERT_TRUE(q.Step());
    // An empty GUID is stored as NULL, not as an empty text, so a cleared song looks the same as
    // one that was never synced.
    EXPECT_TRUE(q.IsNull(0));
}

TEST_F(SchemaTest, DeleteFromLibraryRemovesSongAndMemberships)
{
    OpenNewLibrary();
    const int record = InsertSongTitleRow("U-0001", "Gone");
    const int other = InsertSongTitleRow("U-0002", "Stays");
    ASSERT_TRUE(InsertSongGroupRowInLibrary(record, 1));
    ASSERT_TRUE(InsertSongGroupRowInLibrary(other, 1));
    ASSERT_TRUE(InsertVerseRow(nullptr, record, 0, 1, "text", false));
    // The title is given in lower case while the row holds "Gone": the search for the song ignores
    // case.
    EXPECT_TRUE(DeleteFromSongLibrary(Lib(), "gone", "U-0001"));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups"), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Verses"), 1); // left to the caller
    // A song that is not there counts as success, so a caller cannot tell from the result whether
    // a row was deleted.
    EXPECT_TRUE(DeleteFromSongLibrary(Lib(), "Nobody", "X")); // no record: nothing deleted
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 1);
}

// --- libraries of the Windows versions -------------------------------------------------

namespace {

// Runs the script file and waits for it. True means a normal exit with code 0; a Python that
// cannot be started, a script that raises an error and a process ended by a signal all give false.
bool RunPython(const std::string& script)
{
    const std::string python = "python3";
    // The list must end with a null pointer. It points into python and script, which therefore
    // have to live until the spawn call returns.
    std::vector<char*> argv = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so anything but 0 is
    // a failure.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(SchemaTest, JetLibraryIsConvertedBesideItAndUpgraded)
{
    std::string tools;
    ASSERT_TRUE(testsupport::FindSharedTools(tools));
    const wxString jet = dir + "/Songs4.mdb";
    const std::string script = std::string(dir.utf8_str()) + "/make.py";
    // The raw string is closed and reopened twice to insert the tools folder and the path of the
    // Jet file. Being raw, it leaves \r\n and \" for Python to interpret. The wxFFile is a
    // temporary that closes at the end of the statement, so the script is completely on disk
    // before Python reads it.
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import sys
sys.path.insert(0, ')PY" + tools + R"PY(')
from make_mdb import *
songs = Table('Songs', [Column('Record', T_LONG), Column('SongID', T_TEXT, 100), Column('Title', T_TEXT, 510),
                        Column('Author', T_TEXT, 510), Column('Copyright', T_TEXT, 510), Column('CCLI', T_TEXT, 100),
                        Column('Notes', T_TEXT, 510), Column('Hymnal', T_TEXT, 100), Column('CP', T_BOOL),
                        Column('Cue', T_MEMO), Column('SynchoraSongGUID', T_TEXT, 72)],
              [[3, 'U-0003', "It's \"Ours\"", 'Ñoño Pérez', 'Public Domain', '123', None, None, True,
                '<Cantivo_Document/>', "ab'cd"],
               [7, 'U-0007', 'Canción', None, None, None, None, None, False, None, None]])
verses = Table('Verses', [Column('Record', T_LONG), Column('Type', T_BYTE), Column('Number', T_BYTE),
                          Column('Text', T_MEMO)],
               [[3, 0, 1, 'Line one\r\nLine two'], [3, 1, 1, 'Chorus ✓'], [7, 0, 1, 'Mañana']])
groups = Table('Groups', [Column('GroupID', T_LONG), Column('Name', T_TEXT, 100)], [[2, 'Easter']])
sg = Table('SongGroups', [Column('Record', T_LONG), Column('GroupID', T_LONG)], [[3, 2]])
write_mdb(')PY" + std::string(jet.utf8_str()) + R"PY(', [songs, verses, groups, sg])
)PY"));
    ASSERT_TRUE(RunPython(script));
    // Makes sure the generated file is recognised as Jet; otherwise a failure below would say
    // nothing about the conversion.
    ASSERT_TRUE(IsJetDatabaseFile(jet));

    TheSongLibrary().SongLibraryPath = jet;
    UpgradeSongLibrarySchema(true);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    // The library path has moved on to the new file beside the old one, so later opens go straight
    // to the SQLite form.
    EXPECT_EQ(TheSongLibrary().SongLibraryPath, dir + "/Songs4.db");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(FindSongRecord("It's \"Ours\"", "U-0003"), 3);
    // The search ignores case for accented letters too. SQLite's own NOCASE folds only ASCII and
    // would not match Ó with ó.
    EXPECT_EQ(FindSongRecord("CANCIÓN", "u-0007"), 7);
    CSongRecordQuery q;
    q.Open(Lib(), "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,"
                  "SynchoraSongID,TLSongID,TLSongViewID,SongSource FROM Songs WHERE Record=?", {3});
    ASSERT_TRUE(q.MoveFirst());
    EXPECT_EQ(q.Author, "Ñoño Pérez");
    EXPECT_TRUE(q.CP);
    // The line break must come through as \r\n; a conversion that turned it into \n would find no
    // row.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Verses WHERE Text=?", {"Line one\r\nLine two"}), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Verses WHERE Text=?", {"Chorus ✓"}), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups WHERE Record=3 AND GroupID=2"), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE SynchoraSongGUID=?", {"ab'cd"}), 1);
    EXPECT_TRUE(IndexesOf(Lib(), "Songs").count("SongID1"));
    // New songs number on after the converted ones.
    EXPECT_EQ(InsertSongTitleRow("U-0008", "New"), 8);
}

TEST_F(SchemaTest, UnreadableJetLibraryLeavesNothingBehind)
{
    const wxString jet = dir + "/Songs3.mdb";
    wxFFile f(jet, "wb");
    // Starts with the Jet signature, so the file passes for a Jet library, but nothing usable
    // follows it. The text contains zero bytes, which is why it is written by sizeof and not as a
    // C string, whose length would be 0.
    const char header[] = "\x00\x01\x00\x00Standard Jet DB\x00\x01 broken";
    f.Write(header, sizeof header);
    f.Close();
    TheSongLibrary().SongLibraryPath = jet;
    UpgradeSongLibrarySchema(false);
    EXPECT_FALSE(TheSongLibrary().SongLibraryReady);
    // The conversion must not leave a partly made .db, which the next open could take for the
    // converted library.
    EXPECT_FALSE(wxFileName::FileExists(dir + "/Songs3.db"));
}

// A library brought up to date is marked, and the next open skips the upgrade checks; an
// older file is not marked before its steps have taken, and a file whose mark says
// current is trusted (the mark is only written once everything was seen in place).
TEST_F(SchemaTest, CurrentFormIsMarkedOnlyOnceEveryStepHasTaken)
{
    auto form = [&] { return CountRows(Lib(), "PRAGMA user_version"); };
    MakeOldLibrary(true);
    Upgrade();
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    const int current = form();
    // A SQLite file starts with user_version 0, so a value above 0 must have been written by the
    // upgrade.
    EXPECT_GT(current, 0);

    // Marked current, a dropped index is not made again: the checks were skipped.
    ExecuteSql(Lib(), "DROP INDEX SongID2");
    Upgrade();
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_FALSE(IndexesOf(Lib(), "Songs").count("SongID2"));

    // Without the mark the steps run again and the file is marked once more.
    ExecuteSql(Lib(), "PRAGMA user_version=0");
    Upgrade();
    EXPECT_TRUE(IndexesOf(Lib(), "Songs").count("SongID2"));
    EXPECT_EQ(form(), current);
}
