// The search rows of the songs (field index, lyric indexes, folded lyrics) after every kind of
// write: saves rebuild a song's rows once at their end instead of after each row, and must
// leave exactly what the row-by-row triggers leave.
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

// Words of the songs below; the lyric index is checked trigram by trigram for each.
const char* const kWords[] = {"river", "ocean", "mountain", "valley", "morning", "evening", "shepherd", "glory",
                              "first", "added", "title", "changed", "author", "rewritten"};

void AddStanza(CLyricItem& song, uint8_t type, int number, const wxString& text)
{
    int position = 0;
    FindVerse10Position(song.Content, CVerse10(number, type), position);
    CVerse10WithText stanza(number, type);
    stanza.Text = text;
    song.Content.insert(song.Content.begin() + position, stanza);
}

std::unique_ptr<CLyricItem> SongOfStanzas(const wxString& title, const wxString& id,
                                     std::initializer_list<const char*> stanzas)
{
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = title;
    song->SetTitle(title);
    song->SongID = id;
    song->Author = "Anne Writer";
    int number = 1;
    for (const char* text : stanzas) {
        AddStanza(*song, SlideVerse, number, text);
        CVerse slide(SlideVerse);
        slide.Number = number++;
        slide.Text = text;
        song->Slides.Add(slide);
    }
    return song;
}

class SearchUpkeepTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
    }

    std::set<int64_t> Ids(const std::string& sql, const CDbParams& params)
    {
        std::set<int64_t> ids;
        CDbStatement q(Lib(), sql);
        q.BindAll(params);
        while (q.Step()) ids.insert(q.ColumnInt64(0));
        return ids;
    }

    // Every search row is what a rebuild from the Songs and Verses rows would give.
    void ExpectSearchRowsAgree(const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(CountRows(Lib(), "SELECT SongSearchPaused()"), 0);
        // Folded lyrics: one row per song with stanzas, packed from exactly its stanzas.
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics"),
                  CountRows(Lib(), "SELECT count(DISTINCT Record) FROM Verses"));
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics f WHERE Stanzas IS NOT "
                                   "(SELECT FoldedStanzas(Text) FROM Verses WHERE Record=f.Record)"),
                  0);
        // Field index: one row per song holding its fields.
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongFieldSearch"),
                  CountRows(Lib(), "SELECT count(*) FROM Songs"));
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs s WHERE NOT EXISTS (SELECT 1 FROM SongFieldSearch f "
                                   "WHERE f.rowid=s.Record AND f.Title IS s.Title AND f.Author IS s.Author "
                                   "AND f.SongID IS s.SongID)"),
                  0);
        // Lyric index: each trigram finds exactly the songs whose stanzas hold it now, none
        // that held it before a change.
        for (const char* word : kWords)
            for (size_t i = 0; i + 3 <= std::strlen(word); ++i) {
                const std::string trigram(word + i, 3);
                EXPECT_EQ(Ids("SELECT rowid FROM SongLyricSearch WHERE SongLyricSearch MATCH ?",
                              {wxString("\"" + trigram + "\"")}),
                          Ids("SELECT Record FROM SongLyricSearchText WHERE instr(lower(Lyrics),?)>0",
                              {wxString(trigram)}))
                    << trigram;
            }
        // Word index: each word finds exactly the songs that hold it as a word now, and the
        // vocabulary knows every word a song holds.
        for (const char* word : kWords) {
            const auto holders = Ids("SELECT Record FROM SongLyricSearchText WHERE "
                                     "instr(' '||replace(lower(Lyrics),char(10),' ')||' ',' '||?||' ')>0",
                                     {wxString(word)});
            EXPECT_EQ(Ids("SELECT rowid FROM SongLyricWordSearch WHERE SongLyricWordSearch MATCH ?",
                          {wxString("\"" + std::string(word) + "\"")}),
                      holders)
                << word;
            if (!holders.empty()) {
                std::vector<std::string> words;
                EXPECT_TRUE(FindLyricWords(Lib(), word, words) &&
                            std::find(words.begin(), words.end(), word) != words.end())
                    << word;
            }
        }
    }

    std::set<wxString> LyricSongs(const char* text)
    {
        std::set<wxString> titles;
        for (const CSongSearchRow& row : SearchSongLibrary(Lib(), text, SONG_SEARCH_LYRICS, -1, true))
            titles.insert(row.Title);
        return titles;
    }
};

} // namespace

TEST_F(SearchUpkeepTest, SavesLeaveTheSearchRowsOfTheirSongs)
{
    std::vector<std::unique_ptr<CLyricItem>> songs;
    songs.push_back(SongOfStanzas("Rivers", "S-1", {"by the river", "the morning glory"}));
    songs.push_back(SongOfStanzas("Failing", "S-2", {"a mountain valley"}));
    songs.push_back(SongOfStanzas("Plain", "S-3", {"evening shepherd", "valley river", "first light"}));
    songs.push_back(SongOfStanzas("Bare", "S-4", {}));
    std::vector<CLyricItem*> batch;
    for (auto& song : songs) batch.push_back(song.get());
    ExecuteSql(Lib(), "CREATE TRIGGER Fail BEFORE INSERT ON PlayOrder WHEN (SELECT Title FROM Songs WHERE "
                      "Record=NEW.Record)='Failing' BEGIN SELECT RAISE(ABORT,'full'); END");
    EXPECT_EQ(SaveSongsToLibrary(batch, true), (std::vector<bool>{true, false, true, true}));
    ExpectSearchRowsAgree("batch of new songs, one undone");
    EXPECT_EQ(LyricSongs("river"), (std::set<wxString>{"Rivers", "Plain"}));
    EXPECT_TRUE(LyricSongs("mountain").empty());

    // An existing song saved again: a stanza changed, one removed, one added, new fields.
    CLyricItem& rivers = *songs[0];
    rivers.Content[0].Text = "by the ocean";
    rivers.Content.erase(rivers.Content.begin() + 1);
    AddStanza(rivers, SlideChorus, 1, "an added chorus");
    rivers.Author = "Author Changed";
    ASSERT_TRUE(SaveSongToLibrary(rivers, false));
    ExpectSearchRowsAgree("existing song saved");
    EXPECT_EQ(LyricSongs("river"), (std::set<wxString>{"Plain"}));
    EXPECT_EQ(LyricSongs("ocean"), (std::set<wxString>{"Rivers"}));
    EXPECT_TRUE(LyricSongs("glory").empty());

    // A failed save of an existing song leaves its rows as they were.
    const int plain = FindSongRecordInLibrary("Plain", "S-3");
    ExecuteSql(Lib(), "CREATE TRIGGER FailPlain BEFORE INSERT ON PlayOrder WHEN NEW.Record=" +
                          std::to_string(plain) + " BEGIN SELECT RAISE(ABORT,'full'); END");
    songs[2]->Content[0].Text = "rewritten";
    ASSERT_FALSE(SaveSongToLibrary(*songs[2], false));
    ExpectSearchRowsAgree("failed save");
    EXPECT_TRUE(LyricSongs("rewritten").empty());
    EXPECT_EQ(LyricSongs("shepherd"), (std::set<wxString>{"Plain"}));
    ExecuteSql(Lib(), "DROP TRIGGER FailPlain");

    // The same songs saved again as a batch of existing songs, and one as new.
    songs[3]->Content.clear();
    AddStanza(*songs[3], SlideVerse, 1, "no longer bare: a valley");
    EXPECT_EQ(SaveSongsToLibrary({songs[2].get(), songs[3].get()}, false), (std::vector<bool>{true, true}));
    ExpectSearchRowsAgree("batch of existing songs");
    EXPECT_EQ(LyricSongs("rewritten"), (std::set<wxString>{"Plain"}));
    EXPECT_EQ(LyricSongs("valley"), (std::set<wxString>{"Plain", "Bare"}));
    songs[0]->SongTitle = "Title Changed";
    ASSERT_TRUE(SaveSongToLibrary(*songs[0], true));
    ExpectSearchRowsAgree("existing song saved as new");
    EXPECT_EQ(LyricSongs("ocean"), (std::set<wxString>{"Rivers", "Title Changed"}));
}

TEST_F(SearchUpkeepTest, RowWritesOutsideASaveKeepTheSearchRows)
{
    std::vector<std::unique_ptr<CLyricItem>> songs;
    songs.push_back(SongOfStanzas("One", "R-1", {"river of glory", "morning"}));
    songs.push_back(SongOfStanzas("Two", "R-2", {"evening shepherd"}));
    std::vector<CLyricItem*> batch{songs[0].get(), songs[1].get()};
    ASSERT_EQ(SaveSongsToLibrary(batch, true), (std::vector<bool>{true, true}));
    const int one = FindSongRecordInLibrary("One", "R-1"), two = FindSongRecordInLibrary("Two", "R-2");

    const struct {
        const char* what;
        std::function<bool()> write;
    } writes[] = {
        {"stanza text changed", [&] { return UpdateVerseText(one, SlideVerse, 1, "ocean of glory"); }},
        {"stanza added", [&] { return InsertVerseRow(nullptr, two, SlideVerse, 2, "a mountain valley", false); }},
        {"stanza deleted", [&] { return DeleteVerseRow(one, SlideVerse, 2); }},
        {"stanzas moved to another song",
         [&] { return ExecuteSql(Lib(), "UPDATE Verses SET Record=? WHERE Record=?", {two, one}) > 0; }},
        {"fields changed", [&] { return UpdateSongRecord("R-2", "Two", "Author Changed", "", "", "", "", two); }},
        {"song deleted", [&] { return DeleteSongRecord(two); }},
    };
    for (const auto& w : writes) {
        ASSERT_TRUE(w.write()) << w.what;
        ExpectSearchRowsAgree(w.what);
    }
    EXPECT_TRUE(LyricSongs("ocean").empty());
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 1);
}

// An import writes a song's rows, then loads and saves the song, inside one save batch:
// the index waits until Finish and then holds each song once, with its stanzas as they are
// then, beside a song that was indexed before and saved again in the batch.
TEST_F(SearchUpkeepTest, RowsWrittenInASaveBatchAreIndexedOnceAtItsFinish)
{
    auto rivers = SongOfStanzas("Rivers", "B-1", {"by the river", "the morning glory"});
    ASSERT_TRUE(SaveSongToLibrary(*rivers, true));
    {
        CSongSaveBatch batch(Lib());
        const int record = InsertSongRecord("B-2", "Shepherd", "Anne Writer", "", "", "", "", 0, 0, 0, "");
        ASSERT_GE(record, 0);
        batch.Add(record);
        ASSERT_TRUE(InsertVerseRow(nullptr, record, SlideVerse, 1, "evening shepherd", true));
        ASSERT_TRUE(InsertVerseRow(nullptr, record, SlideVerse, 2, "valley river", true));
        EXPECT_TRUE(LyricSongs("shepherd").empty());
        CLyricItem shepherd;
        ASSERT_TRUE(LoadFromSongLibrary(shepherd, Lib(), record, true, true, &batch));
        rivers->Content[0].Text = "by the ocean";
        ASSERT_TRUE(SaveSongToLibrary(*rivers, false, &batch));
        batch.Finish();
    }
    ExpectSearchRowsAgree("batch finished");
    EXPECT_EQ(LyricSongs("shepherd"), (std::set<wxString>{"Shepherd"}));
    EXPECT_EQ(LyricSongs("river"), (std::set<wxString>{"Shepherd"}));
    EXPECT_EQ(LyricSongs("ocean"), (std::set<wxString>{"Rivers"}));
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongLyricSearch WHERE SongLyricSearch MATCH 'she'"), 1);
    EXPECT_NO_THROW(ExecuteSql(Lib(), "INSERT INTO SongLyricSearch(SongLyricSearch,rank) VALUES('integrity-check',1)"));
}

// A library written before the saves paused the triggers: its lyric index (with positions
// and a copy of the text), its field index (with positions and column sizes) and its
// triggers are replaced silently on opening, and it is searched and kept up as a new one.
TEST_F(SearchUpkeepTest, OlderSearchIndexIsReplacedOnOpening)
{
    const char* const older[] = {
        "DROP TRIGGER SongLyricWordsForgetInsert", "DROP TRIGGER SongLyricWordsForgetUpdate",
        "DROP TRIGGER SongLyricWordsForgetDelete", "DROP TRIGGER SongLyricWordsInsert",
        "DROP TRIGGER SongLyricWordsUpdate", "DROP TRIGGER SongLyricWordsDelete", "DROP TABLE SongLyricWordSearch",
        "DROP TABLE SongLyricWordParts", "DROP TABLE SongLyricWords",
        "DROP TRIGGER SongFieldSearchInsert", "DROP TRIGGER SongFieldSearchUpdate",
        "DROP TRIGGER SongLyricSearchForgetInsert", "DROP TRIGGER SongLyricSearchForgetUpdate",
        "DROP TRIGGER SongLyricSearchForgetDelete", "DROP TRIGGER SongLyricSearchInsert",
        "DROP TRIGGER SongLyricSearchUpdate", "DROP TRIGGER SongLyricSearchDelete",
        "DROP TRIGGER SongFoldedLyricsInsert", "DROP TRIGGER SongFoldedLyricsUpdate",
        "DROP TRIGGER SongFoldedLyricsDelete", "DROP TABLE SongLyricSearch", "DROP VIEW SongLyricSearchText",
        "CREATE VIRTUAL TABLE SongLyricSearch USING fts5(Lyrics,tokenize='trigram')",
        "DROP TABLE SongFieldSearch",
        "CREATE VIRTUAL TABLE SongFieldSearch USING fts5(Title,Author,Copyright,SongID,CCLI,Hymnal,Notes,"
        "tokenize='trigram')",
        "CREATE TRIGGER SongFieldSearchInsert AFTER INSERT ON Songs BEGIN "
        "INSERT INTO SongFieldSearch(rowid,Title,Author,Copyright,SongID,CCLI,Hymnal,Notes) "
        "VALUES(NEW.Record,NEW.Title,NEW.Author,NEW.Copyright,NEW.SongID,NEW.CCLI,NEW.Hymnal,NEW.Notes); END",
        "CREATE TRIGGER SongLyricSearchInsert AFTER INSERT ON Verses BEGIN "
        "DELETE FROM SongLyricSearch WHERE rowid=NEW.Record; "
        "INSERT INTO SongLyricSearch(rowid,Lyrics) SELECT NEW.Record,group_concat(Text,char(10)) FROM Verses "
        "WHERE Record=NEW.Record; END",
        "CREATE TRIGGER SongFoldedLyricsInsert AFTER INSERT ON Verses BEGIN "
        "DELETE FROM SongFoldedLyrics WHERE Record=NEW.Record; "
        "INSERT INTO SongFoldedLyrics(Record,Stanzas) SELECT Record,FoldedStanzas(Text) FROM Verses "
        "WHERE Record=NEW.Record GROUP BY Record; END",
    };
    for (const char* sql : older) ExecuteSql(Lib(), sql);
    const int record = InsertSongRecord("O-1", "Older", "Anon", "", "", "", "", 0, 0, 0, "");
    ASSERT_TRUE(InsertVerseRow(nullptr, record, SlideVerse, 1, "an older river", false));
    ASSERT_TRUE(InsertVerseRow(nullptr, record, SlideVerse, 2, "the evening glory", false));

    ExecuteSql(Lib(), "PRAGMA user_version=0");   // an older file has no mark of the current form
    UpgradeSongLibrarySchema(true);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM sqlite_master WHERE name='SongLyricSearch' AND "
                               "instr(sql,'detail=none')>0"),
              1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM sqlite_master WHERE name='SongFieldSearch' AND "
                               "instr(sql,'detail=column')>0"),
              1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND "
                               "instr(sql,'SongSearchPaused()')>0"),
              17);
    ExpectSearchRowsAgree("opened");
    EXPECT_EQ(LyricSongs("river"), (std::set<wxString>{"Older"}));
    EXPECT_EQ(SearchSongLibrary(Lib(), "lder", SONG_SEARCH_TITLE, -1, false).size(), 1u);
    EXPECT_TRUE(SearchSongLibrary(Lib(), "lder", SONG_SEARCH_AUTHOR, -1, false).empty());

    auto song = SongOfStanzas("Newer", "N-1", {"a newer river", "mountain"});
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    ASSERT_TRUE(UpdateVerseText(record, SlideVerse, 1, "an older ocean"));
    ExpectSearchRowsAgree("written after opening");
    EXPECT_EQ(LyricSongs("river"), (std::set<wxString>{"Newer"}));
    EXPECT_EQ(SearchSongLibrary(Lib(), "ewer", SONG_SEARCH_TITLE, -1, false).size(), 1u);
}

// A file whose triggers are only partly current (it could not be brought to the current
// form) is not paused at all: the triggers there keep the rows up as they always did.
TEST_F(SearchUpkeepTest, PartlyCurrentTriggersAreNotPaused)
{
    ExecuteSql(Lib(), "DROP TRIGGER SongFieldSearchUpdate");
    auto one = SongOfStanzas("One", "P-1", {"river of glory"});
    ASSERT_TRUE(SaveSongToLibrary(*one, true));
    auto two = SongOfStanzas("Two", "P-2", {"morning", "evening shepherd"});
    auto three = SongOfStanzas("Three", "P-3", {"mountain valley"});
    EXPECT_EQ(SaveSongsToLibrary({two.get(), three.get()}, true), (std::vector<bool>{true, true}));
    ExpectSearchRowsAgree("saved without every trigger current");
    EXPECT_EQ(LyricSongs("shepherd"), (std::set<wxString>{"Two"}));
}
