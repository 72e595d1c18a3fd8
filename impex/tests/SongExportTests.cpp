// Exporting songs of the open library to a song text file and into other song library
// files, with the duplicate prompt answered by a fake of the export's windows.
#include "impex/SongExport.h"
#include "impex/tests/ImpexTestSupport.h"

#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"

#include <wx/filename.h>

#include <deque>

namespace {

class FakeExportUi : public CExportUi {
public:
    std::deque<int> answers;
    std::vector<wxString> prompts;
    int statusRuns = 0;
    int resultsShown = 0;
    int errorsShown = 0;

    int AskDuplicate(const wxString& name) override
    {
        prompts.push_back(name);
        if (answers.empty()) return DUPLICATE_SKIP;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void RunWithStatus(CImportExportEngine&, int count, bool, const std::function<void(int)>& writeSong) override
    {
        ++statusRuns;
        for (int i = 0; i < count; ++i) writeSong(i);
    }
    void ShowResults(CImportExportEngine&) override { ++resultsShown; }
    void ShowErrors(const COLEDBException&) override { ++errorsShown; }
};

class SongExportTest : public ImpexTest {
protected:
    void SetUp() override
    {
        ImpexTest::SetUp();
        DuplicateAnswer = DUPLICATE_OVERWRITE;
    }

    int AddSong(const wxString& songId, const wxString& title, const wxString& verse, bool cp = false)
    {
        const int record = InsertSongRecord(songId, title, "Author " + title, "Copyright", "77", "Notes", "Hymnal 1",
                                            0, 0, 0, wxString());
        EXPECT_GE(record, 0);
        InsertVerseRow(nullptr, record, 0, 1, verse, true);
        InsertVerseRow(nullptr, record, 1, 1, "Chorus of " + title, true);
        InsertPlayOrderRow(record, 0, 1, 1);
        InsertPlayOrderRow(record, 1, 1, 2);
        if (cp) SetSongCpFlag(record, true);
        return record;
    }

    // A new target library of the layout.
    wxString MakeTarget(const char* name, bool version4)
    {
        const wxString file = dir + "/" + name;
        if (version4) {
            EXPECT_TRUE(CreateSongLibraryFile(file));
        } else {
            EXPECT_TRUE(CreateVersion3LibraryFile(file));
        }
        return file;
    }

    void Export(CImportExportEngine& engine, FakeExportUi& ui, const wxString& target, int kind,
                std::vector<int> records)
    {
        engine.IsImport = false;
        engine.Kind = kind;
        engine.Scope = 2;
        engine.SelectedRecords = std::move(records);
        engine.SelectedCount = int(engine.SelectedRecords.size());
        engine.ExportUi = &ui;
        ASSERT_TRUE(engine.ExportSongsToDatabase(target));
    }

    static std::vector<std::string> Rows(const wxString& file, const char* sql)
    {
        CDbSession s;
        EXPECT_TRUE(OpenJetDatabase(s, file, true));
        std::vector<std::string> out;
        CDbStatement q(s, sql);
        while (q.Step()) {
            std::string row;
            for (int c = 0; c < q.ColumnCount(); ++c) row += (c ? "|" : "") + q.ColumnUtf8(c);
            out.push_back(row);
        }
        return out;
    }
};

} // namespace

TEST_F(SongExportTest, NewLibrariesOfBothLayoutsPassTheLayoutTest)
{
    for (const auto& [kind, expected] : {std::pair{IMPEX_LIBRARY_V4, 4}, std::pair{IMPEX_LIBRARY_V3, 3}}) {
        const wxString file = dir + wxString::Format("/new%d.db", kind);
        ASSERT_TRUE(CopyEmptyLibraryTemplate(file, kind));
        EXPECT_EQ(GetImportLibraryFormat(file), expected);
    }
    // A file without our Songs table, a library without a cue column, nothing at all.
    const wxString other = dir + "/other.db";
    {
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, other));
        ExecuteSql(s, "CREATE TABLE Songs(Record INTEGER, Title TEXT)");
    }
    EXPECT_EQ(GetImportLibraryFormat(other), 0);
    const wxString v2 = dir + "/v2.db";
    {
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, v2));
        ExecuteSql(s, "CREATE TABLE Songs(Record INTEGER, SongID TEXT, Title TEXT, Author TEXT, Copyright TEXT,"
                      " CCLI TEXT, Notes TEXT, Hymnal TEXT)");
    }
    EXPECT_EQ(GetImportLibraryFormat(v2), 2);
    EXPECT_EQ(GetImportLibraryFormat(WriteBytes("junk.db", "not a database")), -1);
    EXPECT_EQ(GetImportLibraryFormat(dir + "/missing.db"), -1);
}

TEST_F(SongExportTest, SongsGoIntoAVersion4LibraryWhole)
{
    const int record = AddSong("A-0001", "Amazing", "Verse one");
    ExecuteSql(Lib(), "INSERT INTO Groups(Name) VALUES('Easter')");
    InsertSongGroupRowInLibrary(record, FindSongGroupId("Easter"));
    const int restricted = AddSong("R-1", "Restricted", "r", true);
    const wxString target = MakeTarget("target.db", true);
    CImportExportEngine engine;
    FakeExportUi ui;
    Export(engine, ui, target, IMPEX_LIBRARY_V4, {record, restricted});

    EXPECT_EQ(engine.ImportedLines.size(), 1u);
    ASSERT_EQ(engine.RestrictedLines.size(), 1u);
    EXPECT_EQ(engine.RestrictedLines[0], "Restricted\tR-1");
    EXPECT_EQ(ui.statusRuns, 0);
    EXPECT_EQ(ui.resultsShown, 1);
    EXPECT_EQ(Rows(target, "SELECT SongID,Title,Author,CCLI,Hymnal FROM Songs"),
              (std::vector<std::string>{"A-0001|Amazing|Author Amazing|77|Hymnal 1"}));
    EXPECT_EQ(Rows(target, "SELECT Type,Number,Text FROM Verses ORDER BY Type"),
              (std::vector<std::string>{"0|1|Verse one", "1|1|Chorus of Amazing"}));
    EXPECT_EQ(Rows(target, "SELECT Type,Number,POrder FROM PlayOrder ORDER BY POrder"),
              (std::vector<std::string>{"0|1|1", "1|1|2"}));
    EXPECT_EQ(Rows(target, "SELECT Groups.Name FROM SongGroups JOIN Groups USING(GroupID)"),
              (std::vector<std::string>{"Easter"}));
    EXPECT_FALSE(engine.OtherLibrary);
}

TEST_F(SongExportTest, DuplicateAnswers)
{
    const int one = AddSong("D-0001", "Pilgrim's Song", "new one");
    const int two = AddSong("D-0002", "Second", "new two");
    const int three = AddSong("D-0003", "Third", "new three");
    const wxString target = MakeTarget("dups.db", true);
    {
        CImportExportEngine engine;
        FakeExportUi ui;
        Export(engine, ui, target, IMPEX_LIBRARY_V4, {one, two, three});
        // A title with an apostrophe is stored once.
        EXPECT_EQ(engine.ImportedLines.size(), 3u);
        EXPECT_TRUE(ui.prompts.empty());
    }
    // "Overwrite All" answers the later duplicates of the same export.
    {
        ExecuteSql(Lib(), "UPDATE Verses SET Text = 'changed ' || Text WHERE Type = 0");
        CImportExportEngine engine;
        FakeExportUi ui;
        ui.answers = {DUPLICATE_OVERWRITE_ALL};
        Export(engine, ui, target, IMPEX_LIBRARY_V4, {one, two, three});
        EXPECT_EQ(ui.prompts, (std::vector<wxString>{"Pilgrim's Song (D-0001)"}));
        EXPECT_EQ(engine.ImportedLines.size(), 3u);
        EXPECT_EQ(Rows(target, "SELECT Title FROM Songs ORDER BY Title").size(), 3u);
        EXPECT_EQ(Rows(target, "SELECT Text FROM Verses WHERE Type=0 ORDER BY Text"),
                  (std::vector<std::string>{"changed new one", "changed new three", "changed new two"}));
        EXPECT_EQ(DuplicateAnswer, DUPLICATE_OVERWRITE);
    }
    // "Overwrite" asks again; "Skip Song" (also what Escape answers) skips; "Change ID"
    // takes the next free number.
    {
        CImportExportEngine engine;
        FakeExportUi ui;
        ui.answers = {DUPLICATE_OVERWRITE, DUPLICATE_SKIP, DUPLICATE_CHANGE_ID};
        Export(engine, ui, target, IMPEX_LIBRARY_V4, {one, two, three});
        EXPECT_EQ(ui.prompts.size(), 3u);
        EXPECT_EQ(engine.SkippedLines, wxArrayString(1, "Second\tD-0002"));
        ASSERT_EQ(engine.ImportedLines.size(), 2u);
        EXPECT_EQ(engine.ImportedLines[1], "Third\tD-0003\tD-0004");
        EXPECT_EQ(Rows(target, "SELECT SongID FROM Songs WHERE Title='Third' ORDER BY SongID"),
                  (std::vector<std::string>{"D-0003", "D-0004"}));
    }
}

TEST_F(SongExportTest, AFailedOverwriteKeepsTheOldSong)
{
    const int record = AddSong("F-0001", "Fragile", "new words");
    const wxString target = MakeTarget("fail.db", true);
    {
        CImportExportEngine engine;
        FakeExportUi ui;
        Export(engine, ui, target, IMPEX_LIBRARY_V4, {record});
    }
    {
        CDbSession s;
        ASSERT_TRUE(OpenJetDatabase(s, target, false));
        ExecuteSql(s, "UPDATE Verses SET Text='old words' WHERE Type=0");
        ExecuteSql(s, "CREATE TRIGGER refuse BEFORE INSERT ON Songs BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    CImportExportEngine engine;
    FakeExportUi ui;
    ui.answers = {DUPLICATE_OVERWRITE};
    Export(engine, ui, target, IMPEX_LIBRARY_V4, {record});
    EXPECT_EQ(ui.errorsShown, 1);
    EXPECT_TRUE(engine.ImportedLines.empty());
    EXPECT_EQ(engine.SkippedLines.size(), 1u);
    EXPECT_EQ(Rows(target, "SELECT Songs.Title, Verses.Text FROM Songs JOIN Verses USING(Record) WHERE Type=0"),
              (std::vector<std::string>{"Fragile|old words"}));
}

TEST_F(SongExportTest, Version3TargetsAndTheStatusDisplay)
{
    std::vector<int> records;
    for (int i = 1; i <= 10; ++i)
        records.push_back(AddSong(wxString::Format("S-%04d", i), wxString::Format("Song %d", i), "v"));
    const wxString target = MakeTarget("v3.db", false);
    {
        // Nine songs: no status display.
        CImportExportEngine engine;
        FakeExportUi ui;
        Export(engine, ui, target, IMPEX_LIBRARY_V3, std::vector<int>(records.begin(), records.begin() + 9));
        EXPECT_EQ(ui.statusRuns, 0);
        EXPECT_EQ(engine.ImportedLines.size(), 9u);
    }
    CImportExportEngine engine;
    FakeExportUi ui;
    ui.answers = {DUPLICATE_SKIP_ALL};
    Export(engine, ui, target, IMPEX_LIBRARY_V3, records);
    EXPECT_EQ(ui.statusRuns, 1);
    EXPECT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(engine.SkippedLines.size(), 9u);
    EXPECT_EQ(engine.ImportedLines.size(), 1u);
    EXPECT_EQ(Rows(target, "SELECT count(*) FROM Songs"), (std::vector<std::string>{"10"}));
}

TEST_F(SongExportTest, TextExportReadsBackAndReplacesTheFileOnlyWhenWritten)
{
    const int record = AddSong("T-0001", "Text song", "Text verse");
    const int other = AddSong("T-0002", "Other song", "Other verse");
    const wxString file = dir + "/out.txt";
    CImportExportEngine engine;
    FakeExportUi ui;
    engine.IsImport = false;
    engine.Kind = IMPEX_SONG_TEXT_FILE;
    engine.Scope = 1;
    engine.ExportUi = &ui;
    ASSERT_TRUE(engine.ExportSongsToTextFile(file));
    EXPECT_EQ(engine.SelectedRecords, (std::vector<int>{record, other}));
    EXPECT_EQ(engine.ImportedLines.size(), 2u);
    EXPECT_FALSE(wxFileName::FileExists(dir + "/.out.txt.new"));

    // The file comes back in as the same songs.
    TheSongLibrary().Close();
    path = dir + "/second.db";
    OpenNewLibrary();
    CImportExportEngine import;
    import.ImportAll = true;
    ImportFiles(import, IMPEX_SONG_TEXT_FILE, {file});
    ASSERT_EQ(import.ImportedLines.size(), 2u);
    const int back = RecordOf("Text song");
    EXPECT_EQ(Column(back, "SongID"), "T-0001");
    EXPECT_EQ(Column(back, "Hymnal"), "Hymnal 1");
    EXPECT_EQ(Stanzas(back), (std::vector<std::string>{"0:1:Text verse", "1:1:Chorus of Text song"}));

    // The v1 form leaves out the song ID, hymnal, notes, groups and play order lines.
    ExecuteSql(Lib(), "INSERT INTO Groups(Name) VALUES('G')");
    InsertSongGroupRowInLibrary(back, FindSongGroupId("G"));
    CImportExportEngine v1;
    v1.IsImport = false;
    v1.Scope = 2;
    v1.SelectedRecords = {back};
    v1.Version1 = true;
    v1.ExportUi = &ui;
    const wxString v1File = dir + "/v1.txt";
    ASSERT_TRUE(v1.ExportSongsToTextFile(v1File));
    wxString text;
    wxFFile(v1File).ReadAll(&text);
    EXPECT_TRUE(text.StartsWith("Title: Text song\r\nAuthor: "));
    for (const char* key : {"Song ID:", "Hymnal:", "Notes:", "Groups:", "PlayOrder:"})
        EXPECT_EQ(text.Find(key), wxNOT_FOUND) << key;

    // A file that cannot be written (its new copy is blocked by a folder of that name):
    // "Unable writing file", and the old file stays.
    const wxString folder = dir + "/blocked";
    wxFileName::Mkdir(folder);
    wxFFile(folder + "/old.txt", "w").Write("old contents");
    wxFileName::Mkdir(folder + "/.old.txt.new");
    MessageBoxTestMode::Clear();
    EXPECT_FALSE(v1.ExportSongsToTextFile(folder + "/old.txt"));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Unable writing file");
    wxString old;
    wxFFile(folder + "/old.txt").ReadAll(&old);
    EXPECT_EQ(old, "old contents");
}

TEST_F(SongExportTest, ATargetThatCannotBeOpenedIsReported)
{
    const int record = AddSong("X-1", "X", "x");
    const wxString junk = WriteBytes("junk.db", "not a library");
    CImportExportEngine engine;
    FakeExportUi ui;
    engine.IsImport = false;
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Scope = 2;
    engine.SelectedRecords = {record};
    engine.ExportUi = &ui;
    EXPECT_FALSE(engine.ExportSongsToDatabase(junk));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("Cannot open database."));
    EXPECT_EQ(ui.resultsShown, 0);
    std::string bytes;
    wxFFile f(junk, "rb");
    EXPECT_EQ(f.Length(), 13);
}

TEST_F(SongExportTest, AllSongsOfAnEmptyLibraryEndWithoutOutput)
{
    const wxString target = MakeTarget("empty-export.db", true);
    CImportExportEngine engine;
    FakeExportUi ui;
    engine.IsImport = false;
    engine.Kind = IMPEX_LIBRARY_V4;
    engine.Scope = 1;
    engine.ExportUi = &ui;
    EXPECT_TRUE(engine.ExportSongsToDatabase(target));
    EXPECT_EQ(ui.resultsShown, 0);
    EXPECT_EQ(ui.statusRuns, 0);
    EXPECT_FALSE(engine.OtherLibrary);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}
