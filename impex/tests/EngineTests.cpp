// The engine's shared operations: play-order texts, the duplicate test and its ids,
// group lists, result lines and the query texts.
#include "impex/tests/ImpexTestSupport.h"

#include "library/SongTable.h"
#include "platform/SpecialFolders.h"
#include "platform/StringTable.h"

namespace {

struct PlayOrderCase {
    const char* text;
    const char* rows;
};

const PlayOrderCase kPlayOrders[] = {
    // A type name without a number adds nothing.
    {"Verse1, Chorus1, V2, C1, Bridge, B1", "0:1 1:1 0:2 1:1 2:1"},
    // r and R, X compare with case; v and c without.
    {"r2,R3,X1,v4,c5", "9:2 8:3 10:1 0:4 1:5"},
    {"Pre-Chorus 2\tEnding1\nTag 3\rIntro2", "4:2 3:1 5:3 6:2"},
    {"coro2, Coro1, zz7, 3", "1:2 1:1 0:7 0:3"},
    {"Interlude12,Alt Ending2,Reading1,Refrain1,Reprise4", "11:12 7:2 10:1 8:1 9:4"},
    {"", ""},
};

} // namespace

TEST_F(ImpexTest, PlayOrderTextsGiveTheirRows)
{
    CImportExportEngine engine;
    for (const PlayOrderCase& c : kPlayOrders) {
        const int record = InsertSongTitleRow("U-0001", c.text);
        ASSERT_GE(record, 0);
        EXPECT_TRUE(engine.ParsePlayOrderText(record, wxString::FromUTF8(c.text)));
        EXPECT_EQ(PlayOrder(record), c.rows) << c.text;
    }
}

TEST_F(ImpexTest, PlayOrderTextsFollowTheSpanishNames)
{
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    CImportExportEngine engine;
    const int record = InsertSongTitleRow("U-0001", "x");
    // Verso, Coro, Puente, Final: "P" is Puente, the first name with that letter.
    EXPECT_TRUE(engine.ParsePlayOrderText(record, "Verso1, Coro2, P1, Puente3, F1"));
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(PlayOrder(record), "0:1 1:2 2:1 2:3 3:1");
}

TEST_F(ImpexTest, DuplicateTestAndIds)
{
    CImportExportEngine engine;
    // Neither all nor by title: an empty id is tested and stored as the default id.
    wxString id;
    EXPECT_TRUE(engine.CheckDuplicate("First", id, true));
    EXPECT_EQ(id, "U-0001");
    ASSERT_GE(InsertSongTitleRow(id, "First"), 0);
    id.clear();
    EXPECT_FALSE(engine.CheckDuplicate("First", id, true));
    ASSERT_EQ(engine.SkippedLines.size(), 1u);
    EXPECT_EQ(engine.SkippedLines[0], "First\tU-0001");
    // Another title with a taken id keeps it: the test is by title and id.
    id = "U-0001";
    EXPECT_TRUE(engine.CheckDuplicate("Second", id, true));
    EXPECT_EQ(id, "U-0001");

    // All songs: the next free id of the pattern.
    engine.ImportAll = true;
    id.clear();
    EXPECT_TRUE(engine.CheckDuplicate("First", id, true));
    EXPECT_EQ(id, "U-0002");
    id = "A-7";
    EXPECT_TRUE(engine.CheckDuplicate("First", id, true));
    EXPECT_EQ(id, "A-7");

    // By title, a quote in the title is sent as a bound value.
    engine.ImportAll = false;
    engine.DuplicatesByTitle = true;
    ASSERT_GE(InsertSongTitleRow("Q-1", "It's Mine"), 0);
    id = "Other";
    EXPECT_FALSE(engine.CheckDuplicate("it's mine", id, true));
    id = "Q-1";
    EXPECT_TRUE(engine.CheckDuplicate("It's Yours", id, true));
    EXPECT_EQ(id, "Q-2");
    EXPECT_EQ(EscapeSqlQuotes("It's 'x'"), "It''s ''x''");
}

TEST_F(ImpexTest, GroupListsTakeTheNamedGroupsOnly)
{
    CImportExportEngine engine;
    const int record = InsertSongTitleRow("U-0001", "Song");
    ASSERT_GE(AddSongGroup("Easter"), 0);
    engine.AddSongToGroupList(record, " Easter , ,  Youth night ,,");
    EXPECT_EQ(GroupsOf(record), (std::vector<std::string>{"Easter", "Youth night"}));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Groups"), 2);
}

// The fields stand as they are, tab-separated: a tab of a title stays (the result
// dialog then shows the later fields a column on).
TEST_F(ImpexTest, ResultLinesHoldTheirFieldsAsTheyStand)
{
    CImportExportEngine engine;
    engine.AddImportedLine("A\ttitle", "S-1", "U-0002");
    engine.AddRestrictedLine("R", "id\t2");
    EXPECT_EQ(engine.ImportedLines[0], "A\ttitle\tS-1\tU-0002");
    EXPECT_EQ(engine.RestrictedLines[0], "R\tid\t2");
    engine.ClearResults();
    EXPECT_TRUE(engine.ImportedLines.empty());
    EXPECT_TRUE(engine.RestrictedLines.empty());
}

TEST_F(ImpexTest, QueryTextsAndTheVersesClause)
{
    EXPECT_EQ(GetSongExportQuery(), "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP FROM Songs");
    EXPECT_EQ(GetVersesQuery(), "SELECT [Record],[Type],[Number],[Text] FROM Verses");
    EXPECT_EQ(GetSongsWithVersesClause(), " WHERE (SELECT COUNT(*) FROM Verses WHERE Verses.Record=Songs.Record) > 0");
    TheSongLibrary().Close();
    EXPECT_EQ(GetSongsWithVersesClause(), "");
}

TEST_F(ImpexTest, EmptyLibraryTemplates)
{
    // The version-3 layout: Songs with its cue and without the later columns.
    const wxString v3 = dir + "/v3.db";
    ASSERT_TRUE(CreateVersion3LibraryFile(v3));
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, v3, true));
    const auto cols = ColumnsOf(s, "Songs");
    EXPECT_EQ(cols.back(), "Cue TEXT");
    for (const std::string& col : cols) EXPECT_EQ(col.find("ModificationTime"), std::string::npos);

    // The template beside the program is copied, never over an existing file.
    const wxString copy = dir + "/copy.db";
    ASSERT_TRUE(CopyEmptyLibraryTemplate(copy, IMPEX_LIBRARY_V3));
    CDbSession copied;
    ASSERT_TRUE(OpenJetDatabase(copied, copy, true));
    EXPECT_EQ(ColumnsOf(copied, "Songs"), cols);
    EXPECT_FALSE(CopyEmptyLibraryTemplate(copy, IMPEX_LIBRARY_V3));

    // A missing template says so and makes nothing.
    if (wxFileName::FileExists(GetProgramFolder() + "/EmptySongs41.db")) return;
    EXPECT_FALSE(CopyEmptyLibraryTemplate(dir + "/out.db", IMPEX_LIBRARY_V4));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Cannot find " + GetProgramFolder() + "/EmptySongs41.db");
    EXPECT_FALSE(wxFileName::FileExists(dir + "/out.db"));
}
