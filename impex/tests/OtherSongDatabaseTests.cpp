// The readers of other programs' song databases, on Jet files made in the test with the
// shared fixture writer, and their helpers.
#include "impex/OtherSongDatabases.h"
#include "impex/tests/ImpexTestSupport.h"

#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "testsupport/TestEnvironment.h"

namespace {

// Imports song databases of other programs from small Jet files and checks the stored songs,
// stanzas, play orders and themes, along with the text helpers for such sources. MakeJet has a
// Python script write the file, Import takes it through Prepare and Run, and RecordOfId finds a
// song by its stored ID so that the other helpers can read its rows. The expected IDs, stanza
// numbers and positions differ by source kind, so each kind has a test with its own tables. A last
// test covers a file that looks like Jet but cannot be read.
class OtherDatabaseTest : public ImpexTest {
protected:
    // Writes a Jet file whose tables the Python lines (after "from make_mdb import *")
    // define as the list `tables`.
    wxString MakeJet(const std::string& name, const std::string& tables)
    {
        std::string tools;
        // EXPECT and not ASSERT, because an ASSERT cannot return from a function that yields a
        // value.
        EXPECT_TRUE(testsupport::FindSharedTools(tools));
        const wxString jet = dir + "/" + wxString::FromUTF8(name);
        // The script is named after the database, so two databases of one test do not overwrite
        // each other's script.
        const std::string script = std::string(dir.utf8_str()) + "/make_" + name + ".py";
        // The temporary file closes at the end of the statement, before the script is run. The
        // Python lines stand between the import of make_mdb and the write_mdb call, so they must
        // leave a list called tables behind.
        wxFFile(wxString::FromUTF8(script), "w")
            .Write(wxString::FromUTF8("# -*- coding: utf-8 -*-\nimport sys\nsys.path.insert(0, '" + tools +
                                      "')\nfrom make_mdb import *\n" + tables + "\nwrite_mdb('" +
                                      std::string(jet.utf8_str()) + "', tables)\n"));
        EXPECT_TRUE(RunPython(script));
        return jet;
    }

    // Sets ImportAll for every import made through it. The test of skipped duplicates needs it off
    // and therefore fills the engine itself.
    void Import(CImportExportEngine& engine, int kind, const wxString& path)
    {
        engine.Kind = kind;
        engine.IsImport = true;
        engine.ImportAll = true;
        engine.Path = path;
        CTestImportRun run(engine);
        ASSERT_TRUE(run.Prepare());
        run.Run();
    }

    // Searches by the ID given on import, not the one in the source, and returns -1 when there is
    // none. It also works where the import changes the title.
    int RecordOfId(const wxString& songId)
    {
        CDbStatement q(Lib(), "SELECT Record FROM Songs WHERE SongID=?");
        q.Bind(1, songId);
        return q.Step() ? q.ColumnInt(0) : -1;
    }

    std::vector<std::string> ThemesOf(int record)
    {
        std::vector<std::string> out;
        // One entry comes back for each link row, so a theme linked twice to a song would show up
        // twice.
        CDbStatement q(Lib(), "SELECT Themes.Name FROM SongThemes JOIN Themes USING(ThemeID) WHERE Record=? "
                              "ORDER BY Themes.Name");
        q.Bind(1, record);
        while (q.Step()) out.push_back(q.ColumnUtf8(0));
        return out;
    }

    // "type:number@position" of each PlayOrder row by position.
    std::string Order(int record)
    {
        std::string out;
        // Positions may leave gaps or start at 0 depending on the source, so they are part of the
        // result here, unlike in PlayOrder of the base class. rowid settles the order of rows with
        // equal positions.
        CDbStatement q(Lib(), "SELECT Type, Number, POrder FROM PlayOrder WHERE Record=? ORDER BY POrder, rowid");
        q.Bind(1, record);
        while (q.Step())
            out += (out.empty() ? "" : " ") + std::to_string(q.ColumnInt(0)) + ":" + std::to_string(q.ColumnInt(1)) +
                   "@" + std::to_string(q.ColumnInt(2));
        return out;
    }
};

} // namespace

TEST(OtherDatabaseHelpers, PartDescriptions)
{
    struct Case {
        // The number of the part's column. It decides when the description names nothing known: 0
        // gives chorus 1, and 3 gives verse 3, also for "Misc words".
        int hint;
        const char* description;
        int type, number;
        // A part that is named without a number gets 1 and not the hint: "chorus b" with hint 2 is
        // still chorus 1. A number of 0, as in "verse 0", becomes 1 as well.
        const char* suffix;
    };
    const Case cases[] = {
        {0, "", SlideChorus, 1, ""},          {3, "", SlideVerse, 3, ""},
        {1, "Chorus A", SlideChorus, 1, "a"}, {2, "chorus b", SlideChorus, 1, "b"},
        {1, "2", SlideVerse, 2, ""},          {1, "pre chorus", SlidePreChorus, 1, ""},
        {1, "Prechorus", SlidePreChorus, 1, ""}, {3, "Misc words", SlideVerse, 3, ""}, {1, "Refrain 2", SlideRefrain, 2, ""},
        {1, "Verse 4c", SlideVerse, 4, "c"},  {1, "Bridge", SlideBridge, 1, ""},
        {1, "verse 0", SlideVerse, 1, ""},    {1, "12", SlideVerse, 12, ""},
    };
    for (const Case& c : cases) {
        // Starts with a value no case expects, so the cases with an empty suffix prove that the
        // call clears it.
        wxString suffix = "x";
        const CVerse10 stanza = ParsePartDescription(c.hint, c.description, suffix);
        EXPECT_EQ(stanza.SlideType, c.type) << c.description;
        EXPECT_EQ(stanza.Number, c.number) << c.description;
        EXPECT_EQ(suffix, c.suffix) << c.description;
    }
}

TEST(OtherDatabaseHelpers, LyricLinesHeadersAndQuotes)
{
    // Each call takes one line off the front of the text. Blanks before a line go, the blank at
    // the end of "line one " stays, the empty line is passed over, and blanks at the end of the
    // whole text go.
    wxString rest = "  Verse 1\r\nline one \r\n\r\n  line two  ";
    EXPECT_EQ(ReadNextLyricLine(rest), "Verse 1");
    EXPECT_EQ(ReadNextLyricLine(rest), "line one ");
    EXPECT_EQ(ReadNextLyricLine(rest), "line two");
    EXPECT_TRUE(rest.empty());
    // 0 stands for a verse header, 1 for a chorus and -1 for anything else. Letter case is
    // ignored, but the word must open the line, so "The verse" is ordinary text.
    EXPECT_EQ(ClassifyLyricHeader("VERSE 2"), 0);
    EXPECT_EQ(ClassifyLyricHeader("chorus"), 1);
    EXPECT_EQ(ClassifyLyricHeader("Bridge"), -1);
    EXPECT_EQ(ClassifyLyricHeader("The verse"), -1);
    // Only a single or double quote at the very start is dropped; the closing one in the next case
    // stays.
    EXPECT_EQ(StripLeadingQuote("'Tis so sweet"), "Tis so sweet");
    EXPECT_EQ(StripLeadingQuote("\"Quoted\""), "Quoted\"");
    EXPECT_EQ(StripLeadingQuote("Plain"), "Plain");
}

TEST_F(OtherDatabaseTest, IntegrityJoinsMiscRowsLabelsThemesAndCopyrightMark)
{
    // The misc rows stand in another order than the songs, and A1 has two of them, so a reader
    // that pairs rows by position or makes one song per joined row fails. The ID A'2 breaks any
    // lookup that pastes it unquoted into SQL.
    const wxString jet = MakeJet("IWSDATA.mdb", R"PY(
songs = Table('Songs', [Column('ID', T_TEXT, 100), Column('Song Number', T_TEXT, 20), Column('Title', T_TEXT, 100),
                        Column('Collection Code', T_LONG)],
              [["A1", "10", "First", 1], ["A'2", "20", "Second's", 1], ["A3", "30", "No misc", 1],
               ["A4", "40", "No lyrics", 1], ["A5", "50", "Lower case", 1]])
collections = Table('Collections', [Column('Code', T_LONG), Column('Short Name', T_TEXT, 100)], [[1, "HS"]])
misc = Table('Songs Misc', [Column('ID', T_TEXT, 100), Column('Author', T_TEXT, 510), Column('Copyright', T_MEMO)],
             [["A'2", "Writer Two", "1999 Public Domain"], ["A1", "Writer One", "2001 Some Music"],
              ["A1", "Writer One Again", "2001 Some Music"], ["A5", "Writer Five", "public domain"]])
listed = Table('Songlist Data by Title', [Column('ID', T_TEXT, 100), Column('Has Lyrics', T_TEXT, 10)],
               [["A1", "Yes"], ["A'2", "Yes"], ["A3", "Yes"], ["A4", "No"], ["A5", "Yes"]])
lyrics = Table('Lyrics', [Column('ID', T_TEXT, 100), Column('Order', T_LONG), Column('Lyrics Label', T_TEXT, 100),
                          Column('Lyrics', T_MEMO)],
               [["A1", 1, "Tag", "tag text"], ["A1", 2, "V1", "verse text"], ["A1", 3, "Tag", "later tag"],
                ["A1", 4, "c", "chorus text"], ["A'2", 1, "Verse", "quoted id verse"], ["A5", 1, "V1", "five"]])
keywords = Table('Keywords', [Column('ID', T_TEXT, 100), Column('Keyword', T_TEXT, 100)],
                 [["A1", "Grace"], ["A1", "Grace"], ["A1", "Hope"], ["A'2", "Grace"]])
tables = [songs, collections, misc, listed, lyrics, keywords]
)PY");
    // Hope is there beforehand and Grace is not, so one theme has to be found and the other
    // created.
    ExecuteSql(Lib(), "INSERT INTO Themes(Name) VALUES('Hope')");
    CImportExportEngine engine;
    Import(engine, IMPEX_INTEGRITY, jet);
    // Five songs are in the source, but A4 is marked "No" under Has Lyrics and stays out.
    ASSERT_EQ(engine.ImportedLines.size(), 4u);
    EXPECT_EQ(SongCount(), 4);

    // Each song once (two misc rows of one song do not make it twice), with its own misc row.
    const int first = RecordOfId("I-HS-10");
    // The stored ID joins "I", the collection's Short Name and the Song Number: code 1 is HS and
    // the number is 10, hence I-HS-10.
    ASSERT_GE(first, 0);
    EXPECT_EQ(Column(first, "Author"), "Writer One");
    EXPECT_EQ(Column(first, "CP"), "1");
    // The label gives the type and the number is counted. "Tag" before any verse becomes verse 1,
    // so "V1" becomes verse 2; a "Tag" after a verse becomes type 2, and "c" a chorus.
    EXPECT_EQ(Stanzas(first), (std::vector<std::string>{"0:1:tag text", "0:2:verse text", "2:1:later tag",
                                                        "1:1:chorus text"}));
    EXPECT_EQ(Order(first), "0:1@1 0:2@2 2:1@3 1:1@4");
    // Grace is listed twice among the keywords of A1 but may be linked only once.
    EXPECT_EQ(ThemesOf(first), (std::vector<std::string>{"Grace", "Hope"}));

    // An ID with a quote finds its rows; "Public Domain" keeps the mark off.
    const int second = RecordOfId("I-HS-20");
    ASSERT_GE(second, 0);
    EXPECT_EQ(Column(second, "Title"), "Second's");
    EXPECT_EQ(Column(second, "Author"), "Writer Two");
    EXPECT_EQ(Column(second, "CP"), "0");
    EXPECT_EQ(Stanzas(second), (std::vector<std::string>{"0:1:quoted id verse"}));
    EXPECT_EQ(ThemesOf(second), (std::vector<std::string>{"Grace"}));
    // Two songs use Grace, and both must share one row.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Themes WHERE Name='Grace'"), 1);

    // The words in another letter case are any other copyright: the mark is set.
    const int fifth = RecordOfId("I-HS-50");
    ASSERT_GE(fifth, 0);
    EXPECT_EQ(Column(fifth, "CP"), "1");

    // No misc row: no author, no copyright, no mark.
    const int third = RecordOfId("I-HS-30");
    ASSERT_GE(third, 0);
    EXPECT_EQ(Column(third, "Author"), "");
    EXPECT_EQ(Column(third, "CP"), "0");
    // The line shows the source ID with its quote next to the stored one. It is searched for
    // because its place in the list does not matter here.
    EXPECT_NE(std::find(engine.ImportedLines.begin(), engine.ImportedLines.end(), "Second's\tA'2\tI-HS-20"),
              engine.ImportedLines.end());
}

TEST_F(OtherDatabaseTest, SongProNumbersFilledVersesAndPlacesChorusAndBridge)
{
    // The table and one of its columns are both called Chorus. Only Verse2 and Verse4 of the eight
    // verse columns are filled.
    const wxString jet = MakeJet("songs.sdb", R"PY(
cols = [Column('Ref', T_LONG)] + [Column('Verse%d' % i, T_MEMO) for i in range(1, 9)] + \
       [Column('Chorus', T_MEMO), Column('Bridge', T_MEMO), Column('Title', T_TEXT, 160), Column('Author', T_TEXT, 100),
        Column('Copyright', T_TEXT, 510)]
chorus = Table('Chorus', cols,
               [[7, None, "second column", None, "fourth column", None, None, None, None, "the chorus", "the bridge",
                 "Pro song", "Pro author", "Pro copyright"]])
tables = [chorus]
)PY");
    CImportExportEngine engine;
    Import(engine, IMPEX_SONGPRO, jet);
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    // The ID is the Ref padded to four digits, so 7 gives SP-0007.
    EXPECT_EQ(engine.ImportedLines[0], "Pro song\tSP-0007\tSP-0007");
    const int record = RecordOfId("SP-0007");
    EXPECT_EQ(Column(record, "Author"), "Pro author");
    // Verses are numbered by filled columns, not by column name: Verse2 becomes verse 1 and Verse4
    // verse 2.
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:second column", "0:2:fourth column", "1:1:the chorus",
                                                         "2:1:the bridge"}));
    // The bridge stands at 10 and not right behind the chorus at 3, a gap that only the positions
    // show.
    EXPECT_EQ(Order(record), "0:1@1 0:2@2 1:1@3 2:1@10");
}

TEST_F(OtherDatabaseTest, SongScreenJoinsPartsAndReadsDescriptions)
{
    // There are nine descriptions for nine text columns: Part1Description belongs to Chorus,
    // Part2Description to Verse1, and so on up to Verse8.
    const wxString jet = MakeJet("ssdb.mdb", R"PY(
cols = [Column('SongID', T_LONG), Column('Title', T_TEXT, 198), Column('Author', T_TEXT, 100),
        Column('Copyright', T_TEXT, 510), Column('Chorus', T_MEMO)] + \
       [Column('Verse%d' % i, T_MEMO) for i in range(1, 9)] + \
       [Column('Part%dDescription' % i, T_TEXT, 40) for i in range(1, 10)]
songs = Table('Songs', cols,
              [[12, "Screen song", "S author", "S copyright", "chorus part one", "chorus part two", "second verse",
                "pre text", "third verse", None, None, None, None,
                "chorus a", "chorus b", "2", "pre chorus", "whatever", None, None, None, None]])
tables = [songs]
)PY");
    CImportExportEngine engine;
    Import(engine, IMPEX_SONGSCREEN, jet);
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOfId("SC-0012");
    ASSERT_GE(record, 0);
    // "chorus a" and "chorus b" are halves of one chorus and are joined by a line feed. "2" gives
    // verse 2 and "pre chorus" type 4. "whatever" names no type, so the column number counts and
    // the text of Verse4 becomes verse 4.
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"1:1:chorus part one\nchorus part two", "0:2:second verse",
                                                         "4:1:pre text", "0:4:third verse"}));
    // Positions start at 0 here, and the joined chorus takes just one of them.
    EXPECT_EQ(Order(record), "1:1@0 0:2@1 4:1@2 0:4@3");
}

TEST_F(OtherDatabaseTest, GenericSongsTableReadsOnlyItsColumns)
{
    const wxString jet = MakeJet("generic.mdb", R"PY(
songs = Table('Songs', [Column('ID', T_LONG), Column('Title', T_TEXT, 198), Column('Author', T_TEXT, 100),
                        Column('Hymnal', T_TEXT, 100), Column('Verse1', T_MEMO), Column('Verse2', T_MEMO),
                        Column('Bridge1', T_MEMO), Column('Ending2', T_MEMO)],
              [[3, "Generic", "G author", "Hymnal 5", "v one", None, "b one", "e two"]])
tables = [songs]
)PY");
    CImportExportEngine engine;
    Import(engine, IMPEX_GENERIC_SONGS, jet);
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOfId("SC-0003");
    ASSERT_GE(record, 0);
    EXPECT_EQ(Column(record, "Hymnal"), "Hymnal 5");
    // A missing column leaves the field empty and does not fail the import.
    EXPECT_EQ(Column(record, "Copyright"), "");
    // Here the number comes from the column name: Ending2 is stored as number 2 although there is
    // no first ending. The empty Verse2 gives no row.
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:v one", "2:1:b one", "3:2:e two"}));
    // Positions count the stored parts, so the empty Verse2 leaves no gap.
    EXPECT_EQ(Order(record), "0:1@1 2:1@2 3:2@3");
}

TEST_F(OtherDatabaseTest, InstantSongPresenterBlocksPlayOrderAndTitles)
{
    const wxString jet = MakeJet("isp.mdb", R"PY(
media = Table('ISPMedia', [Column('Title', T_TEXT, 510), Column('Number', T_TEXT, 100), Column('Lyrics', T_MEMO),
                           Column('Background', T_TEXT, 506), Column('PlayOrder', T_TEXT, 506),
                           Column('Copyright', T_MEMO), Column('ID', T_LONG)],
              [["'Tis Grace", "ISP-1", "opening line\r\nVerse 1\r\nfirst a\r\nfirst b\r\nChorus\r\nrefrain\r\nVerse 2\r\nsecond\r\nChorus",
                None, "1c2c", "ISP copyright", 1],
               ["Pilgrim's Way", "ISP-2", "Verse\r\nonly verse", None, "1", None, 2],
               ["Pilgrim's Way", "ISP-3", "Verse\r\nagain", None, "1", None, 3],
               ["Two Headers", "ISP-4", "Verse 1\r\nVerse 2\r\nsecond only", None, "12", None, 4]])
tables = [media]
)PY");
    CImportExportEngine engine;
    // ImportAll is off and titles are compared, so the second "Pilgrim's Way" is skipped although
    // its ID is different.
    engine.ImportAll = false;
    engine.DuplicatesByTitle = true;
    engine.Kind = IMPEX_ISP_MEDIA;
    engine.IsImport = true;
    engine.Path = jet;
    CTestImportRun run(engine);
    ASSERT_TRUE(run.Prepare());
    run.Run();
    ASSERT_EQ(engine.ImportedLines.size(), 3u);
    // A title with a quote is stored once and found once.
    EXPECT_EQ(engine.SkippedLines.size(), 1u);
    const int record = RecordOfId("ISP-1");
    ASSERT_GE(record, 0);
    // The leading quote is dropped from the stored title, while the one inside "Pilgrim's Way" is
    // kept.
    EXPECT_EQ(Column(record, "Title"), "Tis Grace");
    EXPECT_EQ(Column(record, "Copyright"), "ISP copyright");
    // Text before the first header is the first verse; a header at the end writes nothing.
    EXPECT_EQ(Stanzas(record),
              (std::vector<std::string>{"0:1:opening line\r\n", "0:2:first a\r\nfirst b\r\n", "1:1:refrain\r\n",
                                        "0:3:second\r\n"}));
    // "1c2c" is read against the stored numbers: 1 is the opening line, c the chorus and 2 the
    // stanza headed "Verse 1", which became verse 2. The chorus appears twice, and verse 3 is
    // stored but not played.
    EXPECT_EQ(Order(record), "0:1@0 1:1@1 0:2@2 1:1@3");
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE Title='Pilgrim''s Way'"), 1);
    // A header followed at once by the next still takes its number: "2" finds "second only".
    const int twoHeaders = RecordOfId("ISP-4");
    ASSERT_GE(twoHeaders, 0);
    EXPECT_EQ(Stanzas(twoHeaders), (std::vector<std::string>{"0:1:", "0:2:second only\r\n"}));
}

TEST_F(OtherDatabaseTest, UnreadableDatabaseIsADatabaseError)
{
    CImportExportEngine engine;
    engine.Kind = IMPEX_SONGPRO;
    engine.IsImport = true;
    std::string bytes(4096, '\0');
    // Puts the Jet signature behind the first four bytes and leaves the length at 4096, so the
    // file is taken for Jet but holds nothing readable after it.
    bytes.replace(4, 15, "Standard Jet DB");
    engine.Path = WriteBytes("broken.sdb", bytes);
    CTestImportRun run(engine);
    // The error comes up while the source is being opened and counted, with a single message and
    // before any song is written.
    EXPECT_FALSE(run.Prepare());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Database error.");
    EXPECT_EQ(SongCount(), 0);
}
