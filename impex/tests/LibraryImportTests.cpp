// Importing the songs of other libraries of the program (version 4 and 3, ours and the
// old Jet files), and the run around every import: counting, Cancel, bad sources.
#include "impex/tests/ImpexTestSupport.h"

#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <wx/dir.h>

// Runs song imports from whole source libraries and text files into a fresh library and checks
// what the run wrote and reported. Each test makes its source in the test directory, sets kind and
// source on a CImportExportEngine and takes a CTestImportRun through Prepare, then Run, which must
// only follow a Prepare that returned true. The engine keeps the result lists, and the base class
// helpers read the stored rows back for comparison. Tests of interrupted runs close and reopen the
// library first, so that they see the file and not the old connection.
class LibraryImportTest : public ImpexTest {
protected:
    // Every source lands in the test's own directory under the given name, so a test that needs
    // two libraries must pass different names.
    wxString MakeSource(bool version4, const std::vector<SourceSong>& songs, const wxString& name = "source.db")
    {
        return MakeSourceLibrary(dir + "/" + name, version4, songs);
    }

    // The ASSERT leaves only this helper, not the calling test, so a failed Prepare skips Run and
    // the caller goes on. Callers therefore assert the size of a result list before they index it.
    void ImportLibrary(CImportExportEngine& engine, int kind, const wxString& file,
                       std::function<void(CTestImportRun&)> onDispatch = {})
    {
        engine.Kind = kind;
        engine.Path = file;
        CTestImportRun run(engine);
        // Has to be set before Run, which is when the dispatch callback can stop the import. An
        // empty function is allowed and does nothing.
        run.onDispatch = std::move(onDispatch);
        ASSERT_TRUE(run.Prepare());
        run.Run();
    }
};

TEST_F(LibraryImportTest, Version4LibraryWithIdsGroupsAndRestrictedSongs)
{
    // Easter exists before the import and "New group" does not, so one source group must be found
    // by name and the other created.
    ASSERT_GE(AddSongGroup("Easter"), 0);
    const wxString source = MakeSource(true, {{"A-1", "Plain", "", false, {"Easter", "New group"}},
                                               {"", "From CCLI", "12345", false, {}},
                                               {"", "Zero CCLI", "0", false, {}},
                                               {"R-1", "Restricted", "", true, {}},
                                               {"L-1", std::string(300, 'x'), "", false, {}}});
    CImportExportEngine engine;
    // The chosen group comes on top of the groups a song has in the source: Plain ends up in
    // Chosen, Easter and New group.
    engine.GroupNames = "Chosen";
    ImportLibrary(engine, IMPEX_LIBRARY_V4, source);
    // Restricted songs count as processed too: 4 imported and 1 restricted make 5.
    EXPECT_EQ(engine.ProcessedCount, 5);
    ASSERT_EQ(engine.ImportedLines.size(), 4u);
    // A line holds title, source ID and stored ID, parted by tabs. A song with an ID keeps it;
    // without one, CCLI 12345 gives SS-12345. A CCLI of "0" counts as none, so that song gets the
    // running number U-0001.
    EXPECT_EQ(engine.ImportedLines[0], "Plain\tA-1\tA-1");
    EXPECT_EQ(engine.ImportedLines[1], "From CCLI\t\tSS-12345");
    EXPECT_EQ(engine.ImportedLines[2], "Zero CCLI\t\tU-0001");
    ASSERT_EQ(engine.RestrictedLines.size(), 1u);
    EXPECT_EQ(engine.RestrictedLines[0], "Restricted\tR-1");
    // Texts are read as the fixed records keep them.
    EXPECT_GE(RecordOf(wxString(255, 'x')), 0);

    const int plain = RecordOf("Plain");
    EXPECT_EQ(Column(plain, "Author"), "Author of it");
    EXPECT_EQ(Stanzas(plain), (std::vector<std::string>{"0:1:Verse of Plain"}));
    EXPECT_EQ(PlayOrder(plain), "0:1");
    EXPECT_EQ(GroupsOf(plain), (std::vector<std::string>{"Chosen", "Easter", "New group"}));
    CLyricItem cue;
    ASSERT_TRUE(ReadCueFromSongRecord(cue, Lib(), plain, 40));
    EXPECT_EQ(cue.SongTitle, "Plain");
    ASSERT_EQ(cue.Slides.GetSize(), 1);
    // MakeCue set 2, and a version 4 source must keep it. The version 3 test below expects 1 from
    // the same cue.
    EXPECT_EQ(cue.Slides[0].NoteType, 2);

    // Again: every song is a duplicate now, the restricted one comes in when asked for.
    CImportExportEngine again;
    // The flag lets the song with CP set through. It was not stored by the first run, so it is no
    // duplicate: 4 skipped and 1 imported cover the 5 source songs.
    again.IncludeRestricted = true;
    ImportLibrary(again, IMPEX_LIBRARY_V4, source);
    EXPECT_EQ(again.SkippedLines.size(), 4u);
    ASSERT_EQ(again.ImportedLines.size(), 1u);
    EXPECT_EQ(again.ImportedLines[0], "Restricted\tR-1\tR-1");
}

TEST_F(LibraryImportTest, Version3LibrarySlidesShowTheirOwnText)
{
    const wxString source = MakeSource(false, {{"V3-1", "Old song", "", false, {"Old"}}});
    CImportExportEngine engine;
    ImportLibrary(engine, IMPEX_LIBRARY_V3, source);
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    const int record = RecordOf("Old song");
    EXPECT_EQ(GroupsOf(record), (std::vector<std::string>{"Old"}));
    CLyricItem cue;
    ASSERT_TRUE(ReadCueFromSongRecord(cue, Lib(), record, 30));
    ASSERT_EQ(cue.Slides.GetSize(), 1);
    // The source cue was written with NoteType 2; having come in as version 3 it reads back as 1.
    EXPECT_EQ(cue.Slides[0].NoteType, 1);
}

TEST_F(LibraryImportTest, JetLibraryIsReadFromAPrivateCopy)
{
    std::string tools;
    ASSERT_TRUE(testsupport::FindSharedTools(tools));
    const wxString jet = dir + "/Old.mdb";
    const std::string script = std::string(dir.utf8_str()) + "/make.py";
    // The temporary wxFFile closes at the end of this statement, so the script is completely on
    // disk before Python reads it. The raw string is cut twice to put in the tools directory and
    // the target path.
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import sys
sys.path.insert(0, ')PY" + tools + R"PY(')
from make_mdb import *
songs = Table('Songs', [Column('Record', T_LONG), Column('SongID', T_TEXT, 100), Column('Title', T_TEXT, 510),
                        Column('Author', T_TEXT, 510), Column('Copyright', T_TEXT, 510), Column('CCLI', T_TEXT, 100),
                        Column('Notes', T_TEXT, 510), Column('Hymnal', T_TEXT, 100), Column('CP', T_BOOL),
                        Column('Cue', T_MEMO), Column('ModificationTime', T_TEXT, 100),
                        Column('SynchoraSongID', T_LONG)],
              [[3, '', 'Jet Canción', 'Ñoño', None, '777', None, None, False, None, None, 0],
               [4, 'J-4', 'Kept back', None, None, None, None, None, True, None, None, 0]])
verses = Table('Verses', [Column('Record', T_LONG), Column('Type', T_BYTE), Column('Number', T_BYTE),
                          Column('Text', T_MEMO)],
               [[3, 0, 1, 'Mañana'], [3, 1, 1, 'Coro'], [4, 0, 1, 'x']])
order = Table('PlayOrder', [Column('Record', T_LONG), Column('Type', T_LONG), Column('Number', T_LONG),
                            Column('POrder', T_LONG)], [[3, 1, 1, 1], [3, 0, 1, 2]])
groups = Table('Groups', [Column('GroupID', T_LONG), Column('Name', T_TEXT, 100)], [[2, 'Easter']])
sg = Table('SongGroups', [Column('Record', T_LONG), Column('GroupID', T_LONG)], [[3, 2]])
write_mdb(')PY" + std::string(jet.utf8_str()) + R"PY(', [songs, verses, order, groups, sg])
)PY"));
    ASSERT_TRUE(RunPython(script));
    // Other runs may have left files of this pattern in the temp directory, so the test compares
    // the counts before and after and does not expect none.
    wxArrayString before;
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &before, "cantivo-import-*", wxDIR_FILES);

    CImportExportEngine engine;
    ImportLibrary(engine, IMPEX_LIBRARY_V4, jet);
    // Of the two Jet songs, record 3 has an empty ID and CCLI 777, hence SS-777, and record 4 has
    // CP set and is only listed as restricted.
    ASSERT_EQ(engine.ImportedLines.size(), 1u);
    EXPECT_EQ(engine.ImportedLines[0], "Jet Canción\t\tSS-777");
    EXPECT_EQ(engine.RestrictedLines.size(), 1u);
    const int record = RecordOf("Jet Canción");
    EXPECT_EQ(Column(record, "Author"), "Ñoño");
    EXPECT_EQ(Stanzas(record), (std::vector<std::string>{"0:1:Mañana", "1:1:Coro"}));
    // The chorus has POrder 1 and the verse POrder 2, so the play order differs from the row order
    // of the stanzas above.
    EXPECT_EQ(PlayOrder(record), "1:1 0:1");
    EXPECT_EQ(GroupsOf(record), (std::vector<std::string>{"Easter"}));
    // The fixture writer keeps each row within one page, too small for a cue document: the
    // song comes in with its rows and without a cue.
    CLyricItem cue;
    EXPECT_FALSE(ReadCueFromSongRecord(cue, Lib(), record, 40));
    // The private copy is gone with the run.
    wxArrayString after;
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &after, "cantivo-import-*", wxDIR_FILES);
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(LibraryImportTest, CancelKeepsExactlyTheListedSongs)
{
    std::vector<SourceSong> songs;
    for (int i = 1; i <= 100; ++i) songs.push_back({"C-" + std::to_string(i), "Song " + std::to_string(i), "", false, {}});
    const wxString source = MakeSource(true, songs);
    CImportExportEngine engine;
    ImportLibrary(engine, IMPEX_LIBRARY_V4, source, [](CTestImportRun& run) {
        // The callback stops the run when exactly 20 songs are listed, which relies on messages
        // being dispatched while the list has that length. The other 80 songs must stay out.
        if (run.Engine().ImportedLines.size() == 20) run.Stop();
    });
    EXPECT_EQ(engine.ImportedLines.size(), 20u);
    // What was listed is in the file, and nothing else.
    TheSongLibrary().Close();
    // A new connection sees only what was committed to the file, not changes the old one still
    // held.
    OpenLibraryAt(path);
    EXPECT_EQ(SongCount(), 20);
    EXPECT_GE(RecordOf("Song 20"), 0);
    EXPECT_EQ(RecordOf("Song 21"), -1);
}

TEST_F(LibraryImportTest, BadSourcesImportNothingAndSaySo)
{
    CImportExportEngine engine;
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Path = WriteBytes("broken.db", "this is no library at all");
    CTestImportRun run(engine);
    // The broken file is already refused here, with one message, so Run must not be called.
    EXPECT_FALSE(run.Prepare());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Database error.");
    EXPECT_EQ(SongCount(), 0);
    EXPECT_FALSE(engine.OtherLibrary);

    // A library of the version-2 layout is counted, then named.
    MessageBoxTestMode::Clear();
    CImportExportEngine v2;
    // The file has the version 3 layout; the kind passed in is what leads to the version 2
    // message. Prepare still succeeds, as ImportLibrary asserts.
    ImportLibrary(v2, IMPEX_LIBRARY_V2, MakeSource(false, {{"A", "B", "", false, {}}}, "v2.db"));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "The selected file is in Cantivo v2 Song Library format.");
    EXPECT_TRUE(v2.ImportedLines.empty());
}

TEST_F(LibraryImportTest, ADatabaseErrorKeepsTheSongsBefore)
{
    const wxString good = WriteBytes("a.txt", "Title: Before\r\nVerse 1:\r\nla\r\n");
    const wxString bad = WriteBytes("b.txt", "Title: During\r\nVerse 1:\r\nla\r\n");
    CImportExportEngine engine;
    engine.Kind = IMPEX_SONG_TEXT_FILE;
    // The order matters: the good song has to be written before the one that fails.
    engine.SourceFiles.Add(good);
    engine.SourceFiles.Add(bad);
    // The second song cannot be written.
    ExecuteSql(Lib(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Songs WHEN NEW.Title='During' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger is temporary: it works only in this connection, through which the run writes,
    // and is gone after the library is closed. ABORT undoes just the failing statement and leaves
    // the transaction open, so the song before it can still be committed.
    CTestImportRun run(engine);
    ASSERT_TRUE(run.Prepare());
    run.Run();
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text, "Database error.");
    EXPECT_EQ(engine.ImportedLines.size(), 1u);
    ASSERT_EQ(engine.FailedLines.size(), 1u);
    // Title, tab and source ID; the text file gives no ID, so nothing follows the tab.
    EXPECT_EQ(engine.FailedLines[0], "During\t");
    TheSongLibrary().Close();
    OpenLibraryAt(path);
    EXPECT_GE(RecordOf("Before"), 0);
    EXPECT_EQ(RecordOf("During"), -1);
}

TEST_F(LibraryImportTest, SourceKindsOfChosenFiles)
{
    // Both libraries hold no songs, so the kind has to come from the layout and not from any
    // content.
    const wxString v3 = MakeSource(false, {}, "v3.db");
    const wxString v4 = MakeSource(true, {}, "v4.db");
    CDbSession v2;
    ASSERT_TRUE(CreateDatabaseFile(v2, dir + "/v2.db"));
    ExecuteSql(v2, "CREATE TABLE Songs(Record INTEGER, SongID TEXT, Title TEXT, Author TEXT, Copyright TEXT, "
                   "CCLI TEXT, Notes TEXT, Hymnal TEXT)");
    // Closed so that the file is complete and free before SongSourceKindOfFile looks at it.
    v2.Close();
    // The first three files exist and share the ending .db, so only their tables tell them apart.
    // The others were never created and are judged by name: the case of the ending does not
    // matter, and a name without one counts as a text file.
    const std::pair<wxString, int> cases[] = {
        {v4, IMPEX_LIBRARY_V4},     {v3, IMPEX_LIBRARY_V3},       {dir + "/v2.db", IMPEX_LIBRARY_V2},
        {"a.mdb", IMPEX_LIBRARY_V4}, {"a.CHO", IMPEX_CHORDPRO},    {"b.chopro", IMPEX_CHORDPRO},
        {"c.usr", IMPEX_SONG_SEARCH}, {"d.txt", IMPEX_SONG_TEXT_FILE}, {"e", IMPEX_SONG_TEXT_FILE},
    };
    for (const auto& [file, kind] : cases) EXPECT_EQ(SongSourceKindOfFile(file), kind) << file;
}
