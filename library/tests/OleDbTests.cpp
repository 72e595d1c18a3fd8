/*
 * Exercises the SQLite layer beneath the song library: opening files, bound values, transactions,
 * refused writes, compaction, typed row queries, reused statements and read scopes. The fixture
 * writes a small database with one table and a unique index that ignores case, and the tests open
 * it through sessions of their own. Several tests hold two sessions on the same file, since a
 * second connection sees just what the first has committed. Failures arrive either as a
 * COLEDBException or as a return value, depending on the call, and both ways are checked.
 */
#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/tests/LibraryTestSupport.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <functional>
#include <memory>

namespace {

class OleDbTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first because it makes the folder and sets path. The session
        // ends with this method, so a test starts with the file closed.
        LibraryTest::SetUp();
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, path));
        // UNOCASE is not one of SQLite's built-in collations, so the connection has to supply it.
        // The index below names no collation and takes over the column's.
        ExecuteSql(s, "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT COLLATE UNOCASE)");
        ExecuteSql(s, "CREATE UNIQUE INDEX TName ON T(Name)");
    }
};

} // namespace

TEST_F(OleDbTest, OpenRefusesWhatIsNoLibrary)
{
    CDbSession s;
    EXPECT_FALSE(OpenJetDatabase(s, "", false));
    EXPECT_FALSE(OpenJetDatabase(s, dir + "/missing.db", false));
    EXPECT_FALSE(wxFileName::FileExists(dir + "/missing.db")); // an open never creates a file
    const wxString text = dir + "/notes.db";
    wxFFile(text, "w").Write("These are not the songs you are looking for, just some text.");
    COLEDBException error;
    // SQLite reads a file's header at the first access and not when the file is opened, so
    // refusing this text file here takes a read during the open. This call reports by its result
    // and fills error; the session is left closed and can be used again, as the last line of the
    // test shows.
    EXPECT_NE(OpenJetDataSource(s, text, false, &error), 0);
    EXPECT_FALSE(s.IsOpen());
    ASSERT_FALSE(error.GetErrorRecords().empty());
    EXPECT_EQ(error.GetErrorRecords()[0].source, "SQLite");
    EXPECT_TRUE(OpenJetDatabase(s, path, true));
}

TEST_F(OleDbTest, BoundTextIsStoredExactly)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    // Put straight into the SQL, the single quote would end the literal and the rest would be read
    // as statements. Bound, it is plain data in both the insert and the search.
    const wxString tricky = "It's \"the\" '; DROP TABLE T; -- ñ";
    ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {tricky});
    CDbStatement q(s, "SELECT Name FROM T WHERE Name=?");
    q.Bind(1, tricky);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnText(0), tricky);
    EXPECT_EQ(q.ColumnText(0, 4), "It's");
}

TEST_F(OleDbTest, OneStatementPerText)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    // The text is refused as a whole: the count of 0 shows that the first statement did not run
    // before the second was noticed.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES('a'); DELETE FROM T"), COLEDBException);
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 0);
    // SQLite itself takes an unbound parameter as NULL, so the missing value is caught by
    // ExecuteSql. A CDbStatement stepped directly does run with NULL.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)"), COLEDBException); // parameter missing
}

TEST_F(OleDbTest, FailedCallCarriesErrorRecords)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    try {
        ExecuteSql(s, "SELECT * FROM NoSuchTable");
        FAIL();
    } catch (const COLEDBException& e) {
        // The first record holds SQLite's message, the second the SQL text that failed.
        ASSERT_EQ(e.GetErrorRecords().size(), 2u);
        EXPECT_TRUE(e.GetErrorRecords()[0].description.Contains("no such table"));
        EXPECT_EQ(e.GetErrorRecords()[1].description, "SELECT * FROM NoSuchTable");
    }
}

TEST_F(OleDbTest, TextComparesWithoutCaseForAccentedLetters)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {"Canción Ñandú"});
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T WHERE Name=?", {"CANCIÓN ñANDÚ"}), 1);
    // LIKE pays no heed to a column's collation, and SQLite's own LIKE folds case for ASCII
    // letters alone. Matching ñ with Ñ therefore needs a LIKE supplied by the connection.
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T WHERE Name LIKE ?", {"%ción ñ%"}), 1);
    // The unique index sees the two spellings as one name.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {"CANCIÓN ÑANDÚ"}), COLEDBException);
    // Folding covers case but not accents: n and ñ stay different letters, so the unique index
    // accepts this as a second name.
    ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {"Cancion Nandu"});
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 2);
}

TEST_F(OleDbTest, TransactionRollsBackOnException)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    try {
        // The exception passes t before its Commit, so its destructor rolls back while the stack
        // unwinds. The first insert, which had succeeded, goes too, and the count is 0.
        CLocalTransaction t(s);
        ExecuteSql(s, "INSERT INTO T(Name) VALUES('one')");
        ExecuteSql(s, "INSERT INTO T(Name) VALUES('ONE')"); // unique: throws
        t.Commit();
    } catch (const COLEDBException&) {
    }
    EXPECT_EQ(s.TransactionDepth(), 0);
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 0);
}

TEST_F(OleDbTest, NestedTransactions)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    BeginTransaction(s);
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('outer')");
    {
        // Left without a Commit, the inner transaction takes back its own insert and leaves
        // 'outer' and the open outer transaction alone.
        CLocalTransaction inner(s);
        ExecuteSql(s, "INSERT INTO T(Name) VALUES('inner, aborted')");
    }
    {
        CLocalTransaction inner(s);
        ExecuteSql(s, "INSERT INTO T(Name) VALUES('inner, kept')");
        inner.Commit();
    }
    // The inner commit made nothing final; this one ends the outer transaction and stores two
    // rows, 'outer' and 'inner, kept'.
    EXPECT_TRUE(CommitTransactionFlags(s, false, 2, 0));
    EXPECT_FALSE(CommitTransactionFlags(s)); // nothing left to commit
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 2);
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T WHERE Name=?", {"inner, aborted"}), 0);
}

TEST_F(OleDbTest, WriteLockRefusesWrites)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    s.SetWriteLocked(true);
    // The lock refuses the write by an exception while reads go on, and it can be lifted on the
    // open session.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES('x')"), COLEDBException);
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 0);
    s.SetWriteLocked(false);
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('x')");
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 1);
}

TEST_F(OleDbTest, ReadOnlySessionRefusesWrites)
{
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, true));
    // No write lock is set here; opening the file with true as the last argument is enough to
    // refuse the insert.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES('x')"), COLEDBException);
}

TEST_F(OleDbTest, CompactionKeepsRowsAndReplacesFileInPlace)
{
    {
        // The block ends this session before the compaction, so the test holds no connection to
        // the file while it is rewritten.
        CDbSession s;
        ASSERT_TRUE(OpenJetDatabase(s, path, false));
        CLocalTransaction t(s);
        for (int i = 0; i < 2000; ++i) ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {wxString::Format("row %d", i)});
        t.Commit();
        // Ids start at 1, so "row 0" to "row 9" remain. The deleted rows leave unused space in the
        // file, which is what the compaction has to win back.
        ExecuteSql(s, "DELETE FROM T WHERE Id > 10");
    }
    const wxULongLong before = wxFileName::GetSize(path);
    ASSERT_TRUE(CompactDatabaseFile(path));
    EXPECT_LT(wxFileName::GetSize(path), before);
    wxArrayString left;
    wxDir::GetAllFiles(dir, &left);
    EXPECT_EQ(left.size(), 1u); // no temporary file stays behind
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 10);
    // 'ROW 3' collides with "row 3", so both the unique index and its case-blind comparison came
    // through the compaction.
    EXPECT_THROW(ExecuteSql(s, "INSERT INTO T(Name) VALUES('ROW 3')"), COLEDBException); // index kept
}

TEST_F(OleDbTest, SessionReadsTheFileMappedAndSeesAnotherSessionGrowAndShrinkIt)
{
    CDbSession reader;
    ASSERT_TRUE(OpenJetDatabase(reader, path, true));
    EXPECT_EQ(CountRows(reader, "PRAGMA mmap_size"), 0);
    reader.MapForSearches();
    EXPECT_GT(CountRows(reader, "PRAGMA mmap_size"), 0);
    EXPECT_EQ(CountRows(reader, "SELECT count(*) FROM T"), 0);
    {
        CDbSession writer;
        ASSERT_TRUE(OpenJetDatabase(writer, path, false));
        CLocalTransaction t(writer);
        // Names of over 200 characters make the file grow by more than 600,000 bytes, well beyond
        // the small file the reader has just read.
        for (int i = 0; i < 3000; ++i)
            ExecuteSql(writer, "INSERT INTO T(Name) VALUES(?)", {wxString::Format("row %d %s", i, wxString('x', 200))});
        t.Commit();
    }
    // Far past the end the file had when the reader mapped it.
    EXPECT_EQ(CountRows(reader, "SELECT count(*) FROM T WHERE Name LIKE 'row 2999 %'"), 1);
    EXPECT_EQ(CountRows(reader, "SELECT count(*) FROM T"), 3000);
    {
        CDbSession writer;
        ASSERT_TRUE(OpenJetDatabase(writer, path, false));
        ExecuteSql(writer, "DELETE FROM T WHERE Id > 5");
        // SQLite refuses VACUUM inside a transaction, so this block opens none. It makes the file
        // shorter while the reader still has it mapped.
        ExecuteSql(writer, "VACUUM");
    }
    EXPECT_EQ(CountRows(reader, "SELECT count(*) FROM T"), 5);
    // Ids 1 to 5 hold "row 0" to "row 4", so this finds the last row left.
    EXPECT_EQ(CountRows(reader, "SELECT count(*) FROM T WHERE Name LIKE 'ROW 4 %'"), 1);
}

TEST_F(OleDbTest, CompactionOfUnreadableFileReportsAndKeepsIt)
{
    const wxString text = dir + "/broken.db";
    wxFFile(text, "w").Write("not a database at all, but long enough to have a header of sorts....");
    EXPECT_FALSE(CompactDatabaseFile(text));
    // A failed compaction shows two messages, the error code first. The count relies on the list
    // having been cleared in the base set-up.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("Error code - "));
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "Cannot open database.");
    EXPECT_TRUE(wxFileName::FileExists(text));
    EXPECT_FALSE(CompactDatabaseFile(dir + "/missing.db"));
}

TEST_F(OleDbTest, TypedQueryReadsRowsAndCutsLongText)
{
    TheSongLibrary().Close();
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/lib.db"));
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, dir + "/lib.db", false));
    ExecuteSql(s, "INSERT INTO Songs(SongID,Title,ModificationTime) VALUES(?,?,?)",
               {"U-0001", wxString('x', 300), "1/2/2026 10:00:00"});
    ExecuteSql(s, "INSERT INTO Songs(SongID,Title) VALUES(?,?)", {"U-0002", "Second"});
    CSongTitleQuery q;
    q.Open(s, std::string(R"(SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs ORDER BY Record)"));
    ASSERT_TRUE(q.MoveNext());
    // The title of 300 characters is cut to the 255 that the field takes; the row is still
    // delivered.
    EXPECT_EQ(q.Title.length(), 255u);
    EXPECT_EQ(q.SongID, "U-0001");
    EXPECT_EQ(q.ModificationTime, "1/2/2026 10:00:00");
    ASSERT_TRUE(q.MoveNext());
    EXPECT_EQ(q.Title, "Second");
    EXPECT_EQ(q.ModificationTime, ""); // emptied before each row
    EXPECT_FALSE(q.MoveNext());
    // MoveFirst also works after the rows have run out, and it loads the first row itself, with no
    // MoveNext needed.
    ASSERT_TRUE(q.MoveFirst());
    EXPECT_EQ(q.SongID, "U-0001");
    // This query type has no SQL text of its own, so opening it without one throws.
    CStanzaKeyQuery noDefault;
    EXPECT_THROW(noDefault.Open(s), COLEDBException);
}

TEST_F(OleDbTest, RecordQueriesCutEachTextToItsCapacityAndClearTheRecord)
{
    TheSongLibrary().Close();
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/cut.db"));
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, dir + "/cut.db", false));
    ExecuteSql(s, "INSERT INTO Songs(SongID,Title,SongSource,CP) VALUES(?,?,?,1)",
               {wxString('i', 60), wxString('t', 300), wxString('s', 40)});
    // The second song leaves out SongSource and CP, which the first one fills, so a value carried
    // over from the previous row would show.
    ExecuteSql(s, "INSERT INTO Songs(SongID,Title) VALUES('U-0002','Plain')");
    ExecuteSql(s, "INSERT INTO Verses(Record,Type,Number,Text) VALUES(1,3,300,?)", {wxString('v', 9000)});
    ExecuteSql(s, "INSERT INTO Verses(Record,Type,Number,Text) VALUES(2,1,2,'Short')");

    CSongRecordQuery songs;
    songs.Open(s);
    ASSERT_TRUE(songs.MoveNext());
    EXPECT_EQ(songs.SongID.length(), 50u);
    EXPECT_EQ(songs.Title.length(), 255u);
    EXPECT_EQ(songs.SongSource.length(), 36u);
    EXPECT_TRUE(songs.CP);
    ASSERT_TRUE(songs.MoveNext());
    EXPECT_EQ(songs.Title, "Plain");
    EXPECT_EQ(songs.SongSource, "");
    EXPECT_FALSE(songs.CP);

    // Type and number are single bytes: a number above 255 does not survive.
    CVerseQuery verses;
    verses.Open(s);
    ASSERT_TRUE(verses.MoveNext());
    EXPECT_EQ(verses.Type, 3);
    // One byte keeps the remainder: 300 - 256 = 44.
    EXPECT_EQ(verses.Number, 300 % 256);
    EXPECT_EQ(verses.Text.length(), 8191u);
    ASSERT_TRUE(verses.MoveNext());
    EXPECT_EQ(verses.Text, "Short");
}

TEST(JetFile, RecognisedByHeader)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("jet"));
    const wxString jet = dir + "/Songs4.mdb";
    wxFFile f(jet, "wb");
    const char header[] = "\x00\x01\x00\x00Standard Jet DB\x00\x01";
    // The header starts with a zero byte, so its length has to come from sizeof and not from a
    // string function. That count includes the literal's closing zero.
    f.Write(header, sizeof header);
    // Closing writes out the buffered bytes before the check reads the file.
    f.Close();
    EXPECT_TRUE(IsJetDatabaseFile(jet));
    EXPECT_FALSE(IsJetDatabaseFile(dir + "/none.mdb"));
}

// Prepared statements are kept for reuse: a kept statement carries nothing of its last
// use (values, read lock), never runs on another connection than its own, and one that
// outlives its session goes away cleanly.
TEST_F(OleDbTest, ReusedStatementsCarryNothingOver)
{
    const wxString other = dir + "/other.db";
    {
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, other));
        // Same table name but another row: the same SQL text gives a different answer in each
        // file, which shows where a reused statement really ran.
        ExecuteSql(s, "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT)");
        ExecuteSql(s, "INSERT INTO T(Name) VALUES('other file')");
    }
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('a')");
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('b')");
    // Id is never NULL, so without a bound value this finds no row, whereas a leftover 1 would
    // find 'a'.
    const char* byId = "SELECT Name FROM T WHERE Id IS ?";
    {
        CDbStatement q(s, byId);
        q.Bind(1, 1);
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnText(0), "a");
    }
    {
        // Unbound, the parameter is NULL again, not the 1 of the last use.
        CDbStatement q(s, byId);
        EXPECT_FALSE(q.Step());
    }
    {
        // The same text twice at once: two statements.
        CDbStatement outer(s, "SELECT Name FROM T ORDER BY Id");
        ASSERT_TRUE(outer.Step());
        CDbStatement inner(s, "SELECT Name FROM T ORDER BY Id");
        ASSERT_TRUE(inner.Step());
        ASSERT_TRUE(inner.Step());
        // If both objects shared one prepared statement, the inner steps would have moved the
        // outer one on to 'b'.
        EXPECT_EQ(outer.ColumnText(0), "a");
        EXPECT_EQ(inner.ColumnText(0), "b");
    }
    {
        // A statement left in the middle of its rows holds no lock once it is gone.
        CDbStatement q(s, "SELECT Name FROM T ORDER BY Id");
        ASSERT_TRUE(q.Step());
    }
    {
        CDbSession writer;
        ASSERT_TRUE(OpenJetDatabase(writer, path, false));
        CLocalTransaction t(writer);
        ExecuteSql(writer, "INSERT INTO T(Name) VALUES('c')");
        // With a rollback journal, a read lock still held through s would make this commit fail as
        // busy.
        EXPECT_NO_THROW(t.Commit());
    }
    // After the session moves to another file the same text reads that file.
    auto outlives = std::make_unique<CDbStatement>(s, "SELECT Name FROM T ORDER BY Id");
    ASSERT_TRUE(OpenJetDatabase(s, other, false));
    {
        CDbStatement q(s, "SELECT Name FROM T ORDER BY Id");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnText(0), "other file");
    }
    // Its connection was replaced when s opened the other file, and the statement has to be
    // released without it.
    outlives.reset();
    // Pointers let the test choose the order: the session goes first, while the statement still
    // stands on a row. Plain locals would be destroyed the other way round.
    auto afterSession = std::make_unique<CDbSession>();
    ASSERT_TRUE(OpenJetDatabase(*afterSession, path, true));
    auto orphan = std::make_unique<CDbStatement>(*afterSession, "SELECT Name FROM T ORDER BY Id");
    ASSERT_TRUE(orphan->Step());
    afterSession.reset();
    orphan.reset();
}

// A write inside a read scope ends the scope's read transaction first and then runs as it
// would outside it: committed at once, seen by another connection before the scope ends,
// and never taken back by its end; a failed or aborted write leaves the file as it was.
TEST_F(OleDbTest, WritesInsideAReadScopeRunAsOutsideIt)
{
    CDbSession s, other;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    ASSERT_TRUE(OpenJetDatabase(other, path, false));
    // This row is what the refused case runs into: 'THERE' equals it under the unique index.
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('there')");
    auto insert = [&](const char* name) { ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {name}); };
    const struct {
        const char* name;
        std::function<void()> write;
        const char* row; // the row written, or null when none stays
    } cases[] = {
        {"a transaction committed",
         [&] {
             CLocalTransaction t(s);
             insert("committed");
             t.Commit();
         },
         "committed"},
        {"a lone statement", [&] { insert("lone"); }, "lone"},
        {"a transaction aborted",
         [&] {
             CLocalTransaction t(s);
             insert("aborted");
         },
         nullptr},
        {"a statement refused", [&] { EXPECT_THROW(insert("THERE"), COLEDBException); }, nullptr},
        {"a nested transaction",
         [&] {
             CLocalTransaction outer(s);
             {
                 CLocalTransaction inner(s);
                 insert("inner");
                 inner.Commit();
             }
             outer.Commit();
         },
         "inner"},
    };
    for (const auto& c : cases) {
        const int64_t before = CountRows(other, "SELECT count(*) FROM T");
        {
            const CReadScope reads(s);
            EXPECT_TRUE(s.InReadScope()) << c.name;
            // Reading first gives the scope a read in progress, which the write that follows has
            // to end.
            EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), before) << c.name;
            c.write();
            // The scope counts as ended after an aborted or refused write as well, not just after
            // a successful one.
            EXPECT_FALSE(s.InReadScope()) << c.name;
            EXPECT_EQ(s.TransactionDepth(), 0) << c.name;
            // Committed before the scope ends, and read as written inside it.
            EXPECT_EQ(CountRows(other, "SELECT count(*) FROM T"), before + (c.row ? 1 : 0)) << c.name;
            EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), before + (c.row ? 1 : 0)) << c.name;
        }
        if (c.row) {
            EXPECT_EQ(CountRows(other, "SELECT count(*) FROM T WHERE Name=?", {c.row}), 1) << c.name;
        }
    }
    s.Close();
    ASSERT_TRUE(OpenJetDatabase(s, path, true));
    // The reopened file holds 'there', 'committed', 'lone' and 'inner'; the aborted and the
    // refused write left nothing.
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 4);
}

// Inside a transaction of the caller, or inside another read scope, a read scope does
// nothing: its end neither commits the caller's writes nor ends the outer scope.
TEST_F(OleDbTest, AReadScopeInsideATransactionOrAnotherScopeDoesNothing)
{
    CDbSession s, other;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    ASSERT_TRUE(OpenJetDatabase(other, path, false));
    BeginTransaction(s);
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('not yet')");
    {
        const CReadScope reads(s);
        EXPECT_FALSE(s.InReadScope());
    }
    EXPECT_EQ(s.TransactionDepth(), 1);
    // Had the end of the scope committed, the other connection would see 1 here. The abort that
    // follows can still take the row back.
    EXPECT_EQ(CountRows(other, "SELECT count(*) FROM T"), 0);
    AbortTransaction(s);
    EXPECT_EQ(CountRows(s, "SELECT count(*) FROM T"), 0);
    {
        const CReadScope outer(s);
        {
            const CReadScope inner(s);
            EXPECT_TRUE(s.InReadScope());
        }
        // The inner scope's end leaves the outer one in force; ending it there would leave later
        // reads outside a common transaction.
        EXPECT_TRUE(s.InReadScope());
        s.Close(); // a scope that outlives its connection ends nothing
        EXPECT_FALSE(s.InReadScope());
    }
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    // The insert runs on a new connection after the outer scope has ended, and the other session
    // sees it at once, so nothing of the old scope is still open.
    ExecuteSql(s, "INSERT INTO T(Name) VALUES('after')");
    EXPECT_EQ(CountRows(other, "SELECT count(*) FROM T"), 1);
}
