/*
 * Exercises the song library's table functions against a freshly opened library: inserting,
 * finding, updating and deleting songs, stanzas, groups and themes, giving out song ids, and
 * searching. Tests write through the library functions and then read back either with the matching
 * lookup or with direct SQL on the shared session, so a wrong column shows up even when the write
 * reports success. Lookups signal a miss with -1 and writes signal failure with false. Some tests
 * drop a table to force that failure. The search test uses a plain LIKE query as its reference and
 * demands the same titles from the index.
 */
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"

namespace {

class SongTableTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The base setup has to run first; the new library then gives each test empty song tables,
        // which the whole-table counts below rely on.
        OpenNewLibrary();
    }
    wxString TextOf(const char* sql, int record)
    {
        CDbStatement q(Lib(), sql);
        q.Bind(1, record);
        return q.Step() ? q.ColumnText(0) : wxString("<none>");
    }
};

} // namespace

TEST_F(SongTableTest, QuotesAreStoredAndFoundExactly)
{
    // The numbers 5, 6 and 7 land in SynchoraSongID, TLSongID and TLSongViewID in that order;
    // distinct values make a swap visible in the lookups by 6 and 7 below.
    const int record = InsertSongRecord("O'Brien-1", "It's \"Here\"", "Anne O'Neil", "© 2001 \"Q\" Music", "12'3",
                                        "a\"b'c", "H'1", 5, 6, 7, "src'1");
    ASSERT_GT(record, 0);
    EXPECT_EQ(FindSongRecord("It's \"Here\"", "O'Brien-1"), record);
    EXPECT_EQ(FindSongRecordByTitleAndId("It's \"Here\"", "O'Brien-1"), record);
    EXPECT_EQ(FindSongRecordByTLIds(6, 7), record);
    EXPECT_EQ(FindSongRecordByTLSongId(6), record);
    CSongRecordQuery q;
    q.Open(Lib(), "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,"
                  "SynchoraSongID,TLSongID,TLSongViewID,SongSource FROM Songs WHERE Record=?", {record});
    ASSERT_TRUE(q.MoveFirst());
    EXPECT_EQ(q.Author, "Anne O'Neil");
    EXPECT_EQ(q.Copyright, "© 2001 \"Q\" Music");
    EXPECT_EQ(q.Notes, "a\"b'c");
    EXPECT_EQ(q.SongSource, "src'1");
    EXPECT_FALSE(q.CP);
    EXPECT_FALSE(q.ModificationTime.empty());
    EXPECT_EQ(q.SynchoraSongID, 5u);
    // The insert is given no date, so a non-empty ImportDate must have been filled in by the
    // insert itself.
    EXPECT_EQ(TextOf("SELECT ImportDate FROM Songs WHERE Record=?", record).empty(), false);
}

TEST_F(SongTableTest, LookupsGiveMinusOneWithoutThrowing)
{
    EXPECT_EQ(FindSongRecord("None", "X"), -1);
    CDbSession closed;
    EXPECT_EQ(FindSongRecord("None", "X", &closed), -1);
    EXPECT_EQ(FindSongRecordByTLSongId(1, &closed), -1);
    // Without its table the insert below must fail, and it has to report that through its result
    // alone.
    ExecuteSql(Lib(), "DROP TABLE SongGroups");
    EXPECT_EQ(InsertSongGroupRowInLibrary(1, 1), false);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty()); // silent operation
}

TEST_F(SongTableTest, InsertReturnsTheNewRowEvenWithATwin)
{
    // Both rows share id and title, so looking the song up by those values could not tell them
    // apart. The returned number has to belong to the row just inserted.
    const int first = InsertSongRecord("U-0001", "Twin", "", "", "", "", "", 0, 0, 0, "");
    const int second = InsertSongRecord("U-0001", "Twin", "", "", "", "", "", 0, 0, 0, "");
    EXPECT_GT(second, first);
}

TEST_F(SongTableTest, LongCopyrightKeepsItsEnd)
{
    // The text is 45 + 255 = 300 characters long. Only the last 255 are stored, so the 45 leading
    // a's are lost and the b's remain.
    const wxString copyright = wxString('a', 45) + wxString('b', 255);
    const int record = InsertSongRecord("U-0001", "T", "", copyright, "", "", "", 0, 0, 0, "");
    EXPECT_EQ(TextOf("SELECT Copyright FROM Songs WHERE Record=?", record), wxString('b', 255));
}

TEST_F(SongTableTest, StanzaTextIsCleanedOfControlCharacters)
{
    // Form feed and vertical tab become line feeds and \x01 becomes a space, while tab, CR LF and
    // the quote stay. The literal is split after \x01 because a hex escape would otherwise take in
    // the following e as another digit.
    ASSERT_TRUE(InsertVerseRow(nullptr, 1, 0, 1, wxString("a\fb\vc\td\x01" "e\r\nf'g"), true));
    EXPECT_EQ(TextOf("SELECT Text FROM Verses WHERE Record=?", 1), "a\nb\nc\td e\r\nf'g");
    ASSERT_TRUE(UpdateVerseText(1, 0, 1, "x\fy"));
    EXPECT_EQ(TextOf("SELECT Text FROM Verses WHERE Record=?", 1), "x\fy"); // an update only stores
    EXPECT_TRUE(DeleteVerseRow(1, 0, 1));
    EXPECT_EQ(TextOf("SELECT Text FROM Verses WHERE Record=?", 1), "<none>");
}

TEST_F(SongTableTest, UpdatesAndFlags)
{
    const int record = InsertSongTitleRow("U-0001", "Old");
    // Each update changes both id and title, and the lookup by the new pair must still give the
    // same record: the row is changed in place, not replaced.
    ASSERT_TRUE(UpdateSongRecord("U-0002", "New's", "A", "C", "1", "N", "H", record));
    EXPECT_EQ(FindSongRecord("New's", "U-0002"), record);
    ASSERT_TRUE(UpdateSongRecordFull("U-0003", "Full", "A", "C", "1", "N", "H", "1/1/2026 1:00:00", 9, 10, record));
    EXPECT_EQ(FindSongRecordByTLIds(9, 10), record);
    ASSERT_TRUE(UpdateSongTitleAndId("U-0004", "Last", record));
    EXPECT_EQ(FindSongRecord("Last", "U-0004"), record);
    ASSERT_TRUE(SetSongCpFlag(record, true));
    // CountRows gives the value in the first column, not the number of rows: here it is the flag
    // itself, which is why the cleared flag reads 0 below although the row exists.
    EXPECT_EQ(CountRows(Lib(), "SELECT CP FROM Songs WHERE Record=?", {record}), 1);
    ASSERT_TRUE(SetSongCpFlag(record, false));
    EXPECT_EQ(CountRows(Lib(), "SELECT CP FROM Songs WHERE Record=?", {record}), 0);
}

TEST_F(SongTableTest, DeleteSongRecordLeavesGroupMemberships)
{
    const int record = InsertSongTitleRow("U-0001", "S");
    InsertVerseRow(nullptr, record, 0, 1, "v", false);
    InsertPlayOrderRow(record, 0, 1, 0);
    // Deleting the song leaves this membership behind, so a caller that wants it gone must also
    // call DeleteSongGroupRowsOfSong.
    InsertSongGroupRowInLibrary(record, 4);
    InsertSongThemeRow(record, 2);
    EXPECT_TRUE(DeleteSongRecord(record));
    for (const char* table : {"Songs", "Verses", "PlayOrder"})
        EXPECT_EQ(CountRows(Lib(), std::string("SELECT count(*) FROM ") + table), 0) << table;
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups"), 1);
    EXPECT_TRUE(DeleteSongGroupRowsOfSong(record));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups"), 0);
    EXPECT_FALSE(DeleteSongRows(9, record));
}

TEST_F(SongTableTest, WriteFailureShowsDatabaseError)
{
    // Unlike the silent membership insert tested earlier, a failed group delete also tells the
    // user with a message box.
    ExecuteSql(Lib(), "DROP TABLE Groups");
    EXPECT_FALSE(DeleteGroupRow(1));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Database error.");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK | MB_ICONSTOP));
}

TEST_F(SongTableTest, GroupsAndThemes)
{
    const int easter = AddSongGroup("Easter's");
    EXPECT_GE(easter, 0);
    EXPECT_EQ(AddSongGroup("Easter's"), easter);
    EXPECT_EQ(AddSongGroup("EASTER'S"), easter); // names compare without case
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Groups"), 1);
    EXPECT_EQ(FindSongGroupId("Synchora Songs"), -1);
    // The name must be compared as one piece of text. Read as SQL, its condition would hold for
    // the Easter's row and give that id instead of -1.
    EXPECT_EQ(FindSongGroupId("x' OR '1'='1"), -1);
    EXPECT_EQ(InsertSongGroup(nullptr, "Youth"), easter + 1);
    const int theme = AddSongTheme("Grace");
    EXPECT_EQ(AddSongTheme("Grace"), theme);
    // Adding Grace twice gives one id; the count of 2 includes a theme that this test does not
    // add.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Themes"), 2);
    EXPECT_TRUE(InsertSongGroupRow(nullptr, 1, easter));
    EXPECT_FALSE(InsertSongGroupRow(nullptr, 1, easter)); // a song is in a group once
}

TEST_F(SongTableTest, MakeUniqueSongID)
{
    EXPECT_EQ(MakeUniqueSongID("", true, false), "U-0001");
    InsertSongTitleRow("U-0001", "A");
    InsertSongTitleRow("U-0002", "B");
    EXPECT_EQ(MakeUniqueSongID(DefaultSongID, true, false), "U-0003");
    EXPECT_EQ(SongIDCounterCache()["U-"], 4);
    // U-0003 was handed out but never inserted, yet it is not offered again: the cached counter
    // stood at 4 and moves on with each id given.
    EXPECT_EQ(MakeUniqueSongID(DefaultSongID, true, false), "U-0004"); // from the cache
    // The counter is kept per prefix as written. With the U- counter this would be 5 or higher,
    // but u- starts from the id's own number.
    EXPECT_EQ(MakeUniqueSongID("u-0002", true, false), "u-0003"); // taken without regard to case
    EXPECT_EQ(MakeUniqueSongID("Fresh", true, false), "Fresh");
    InsertSongTitleRow("U-0005", "C");
    EXPECT_EQ(MakeUniqueSongID("U-0005", false, true), "U-0005-1");
    InsertSongTitleRow("U-0005-1", "D");
    EXPECT_EQ(MakeUniqueSongID("U-0005", false, true), "U-0005-2");
    // An id that already ends in a suffix has it raised, giving U-0005-2 rather than U-0005-1-1.
    EXPECT_EQ(MakeUniqueSongID("U-0005-1", false, true), "U-0005-2");
    // Amazing is free, but with the second argument false the id passed in is not handed back,
    // unlike Fresh above.
    EXPECT_EQ(MakeUniqueSongID("Amazing", false, true), "Amazing-1");
    EXPECT_EQ(MakeUniqueSongID("Amazing", false, false), "0000001");
    InsertSongTitleRow("A-12-3", "E");
    EXPECT_EQ(MakeUniqueSongID("A-12-3", true, false), "A-12-4");
    InsertSongTitleRow("X-9999", "F");
    // Four digits are a minimum width taken from the id, so 9999 grows to five digits instead of
    // wrapping.
    EXPECT_EQ(MakeUniqueSongID("X-9999", false, false), "X-10000");
    InsertSongTitleRow("Q'-0001", "G");
    EXPECT_EQ(MakeUniqueSongID("Q'-0001", true, false), "Q'-0002");
    // Reopening empties the cache; numbering resumes after the id's own number.
    UpgradeSongLibrarySchema(false);
    EXPECT_TRUE(SongIDCounterCache().empty());
    // U-0002 is taken, and U-0003 is free because it was only handed out, never stored.
    EXPECT_EQ(MakeUniqueSongID("U-0001", false, false), "U-0003");
    TheSongLibrary().Close();
    EXPECT_EQ(MakeUniqueSongID("", true, false), "U-0001");
}

TEST(SplitToStringList, SplitsAtSeparatorsAndDropsEmptyPieces)
{
    wxArrayString list;
    list.Add("kept");
    // The pieces are added after what the list already holds: kept, then a, " b", c, d and e make
    // six. The doubled line feed, the CR with form feed and the final comma add nothing.
    SplitToStringList(list, "a, b\n\nc\r\fd\te,");
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(list[1], "a");
    EXPECT_EQ(list[2], " b"); // not trimmed
    EXPECT_EQ(list[5], "e");
}

// The search index must answer exactly as the plain LIKE over every row does.
TEST_F(SongTableTest, SearchIndexGivesTheSameSongsAsPlainLike)
{
    struct Song { const char* title; const char* author; std::vector<const char*> stanzas; };
    const std::vector<Song> songs = {
        {"Amazing Grace", "John Newton", {"Amazing grace how sweet the sound", "T'was grace that taught"}},
        {"CANCIÓN DE LA MAÑANA", "Pérez", {"Señor, tu amor", "ÑANDÚ y más"}},
        {"Holy Holy Holy", "Heber", {"Lord God Almighty", "Early in the morning"}},
        {"It's Well", "O'Neil", {"When peace like a river", "It is well with my soul"}},
        {"Слава", "Иван", {"Слава Богу", "Аминь"}},
        {"Split", "Nobody", {"ends with gra", "ce begins here"}},
        {"No Stanzas", "Ghost", {}},
        {"100% Sure", "Percent", {"fully 100% sure_ness"}},
    };
    for (const Song& s : songs) {
        const int record = InsertSongRecord("U-1", s.title, s.author, "", "", "", "", 0, 0, 0, "");
        int n = 1;
        for (const char* text : s.stanzas) InsertVerseRow(nullptr, record, 0, n++, wxString::FromUTF8(text), false);
    }
    // Edit and delete rows so the triggers' work is checked as well.
    const int holy = FindSongRecord("Holy Holy Holy", "U-1");
    // The searches for morning, evening, night and holy below show whether old words linger in the
    // index or new ones are missing.
    UpdateVerseText(holy, 0, 2, "Early in the evening");
    DeleteVerseRow(holy, 0, 1);
    UpdateSongRecord("U-1", "Holy Night", "Heber", "", "", "", "", holy);

    // Titles are collected in a set, so row order and repeats don't affect the comparison. The
    // titles are distinct, whereas the songs share one id.
    auto run = [&](const wxString& text, unsigned fields, bool indexed, bool withStanzas, bool common = false) {
        const CSongSearchQuery q = BuildSongSearchQuery(text, fields, -1, withStanzas, indexed, common);
        CSongTitleQuery query;
        query.Open(Lib(), q.sql, q.params);
        std::set<wxString> titles;
        while (query.MoveNext()) titles.insert(query.Title);
        return titles;
    };
    const unsigned all = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_COPYRIGHT |
                         SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES;
    // Besides case and accents, these cover the LIKE wildcards, an empty text, and texts such as
    // "a" and "'" that are too short to form a trigram.
    const char* texts[] = {"grace", "GRACE", "mañana", "MAÑANA", "ñandú", "слава", "it's", "o'n", "gra%ce", "g_ace",
                           "morning", "evening", "night", "holy", "", "a", "100%", "e_n", "zzz", "sure_", "'",
                           "NEWTON", "pÉrez", "ИВАН"};
    for (const char* t : texts)
        for (unsigned fields : {all, unsigned(SONG_SEARCH_LYRICS), unsigned(SONG_SEARCH_TITLE | SONG_SEARCH_AUTHOR)})
            for (bool withStanzas : {true, false}) {
                const wxString text = wxString::FromUTF8(t);
                const auto plain = run(text, fields, false, withStanzas);
                // Both ways of the index: narrowed by trigrams, and every song's lyrics read.
                EXPECT_EQ(run(text, fields, true, withStanzas), plain) << t << " fields " << fields;
                EXPECT_EQ(run(text, fields, true, withStanzas, true), plain) << t << " fields " << fields << " common";
            }
    // The song Split has "gra" and "ce" in neighbouring stanzas, so a match running across the
    // stanza border would wrongly add it here.
    EXPECT_EQ(run("grace", SONG_SEARCH_LYRICS, true, true), (std::set<wxString>{"Amazing Grace"}));
    EXPECT_EQ(run("MAÑANA", SONG_SEARCH_TITLE, true, true), (std::set<wxString>{wxString::FromUTF8("CANCIÓN DE LA MAÑANA")}));
    // Ghost is the author of a song without stanzas, which is left out when stanzas are required
    // and found when they are not.
    EXPECT_EQ(run("Ghost", all, true, true).size(), 0u);
    EXPECT_EQ(run("Ghost", all, true, false).size(), 1u);

    const int group = AddSongGroup("Only");
    InsertSongGroupRowInLibrary(holy, group);
    // The empty text matches without restriction, so the group alone narrows the result to the one
    // song placed in it.
    const auto rows = SearchSongLibrary(Lib(), "", all, group, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Record, uint32_t(holy));
    EXPECT_EQ(rows[0].Title, "Holy Night");
}
