// The song finder's row commands on a library made in the test: deleting in one
// transaction, groups, the cues of rows, missing media, the dragged song text files and
// the printed song list.
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/UndoManager.h"
#include "online/SongFinderCommands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Each test gets its own new library: the base fixture is set up first, then an empty library is
// opened for Lib() to reach. Counts such as three songs or three verses therefore hold only what
// the test itself added.
class FinderCommandsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
    }
    // Stores a song together with its stanzas and returns its record, which the tests pass on to
    // the code under test. Checks are EXPECT because gtest's fatal ASSERT macros need a function
    // that returns void. An empty stanza list gives a song without verse rows, which the printing
    // test relies on.
    int AddSong(const char* id, const char* title, const char* author, std::vector<const char*> stanzas)
    {
        const int record = InsertSongRecord(wxString::FromUTF8(id), wxString::FromUTF8(title),
                                            wxString::FromUTF8(author), "", "", "", "", 0, 0, 0, "");
        EXPECT_GT(record, 0);
        int number = 1;
        for (const char* text : stanzas) {
            EXPECT_TRUE(InsertVerseRow(nullptr, record, 0, number, wxString::FromUTF8(text), false));
            // Verse numbers start at 1 but play order positions at 0, so two stanzas become verse
            // 1 at position 0 and verse 2 at position 1.
            InsertPlayOrderRow(record, 0, number, number - 1);
            ++number;
        }
        return record;
    }
    int64_t SongCount() { return CountRows(Lib(), "SELECT COUNT(*) FROM Songs"); }
};

TEST_F(FinderCommandsTest, DeletingIsAllOrNothing)
{
    const std::vector<int> records = {AddSong("1", "One", "", {"a"}), AddSong("2", "Two", "", {"b"}),
                                      AddSong("3", "Three", "", {"c"})};
    // The second delete fails: the first is undone as well.
    int calls = 0;
    // The first call really deletes. The second returns false before DeleteSongRecord is reached,
    // because && stops there. Three songs left afterwards can thus only come from undoing a delete
    // that had already happened.
    const auto failSecond = [&](int record) { return ++calls != 2 && DeleteSongRecord(record, &Lib()); };
    EXPECT_EQ(DeleteSongsInOneTransaction(Lib(), records, {}, failSecond), DeleteSongsResult::Failed);
    // Two calls for three records: the run ends at the first failure and never asks for the third
    // song.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(SongCount(), 3);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses"), 3);

    // Cancel after the first.
    EXPECT_EQ(DeleteSongsInOneTransaction(Lib(), records, [](int done, int) { return done < 1; }),
              DeleteSongsResult::Cancelled);
    // The callback returns false at done = 1, so the cancel comes with a song already deleted, and
    // the count must still be back at three.
    EXPECT_EQ(SongCount(), 3);

    // Progress starts at 1 of 3, not 0 of 3, and reaches 3 of 3, so a progress bar fed by it ends
    // full.
    std::vector<std::pair<int, int>> steps;
    EXPECT_EQ(DeleteSongsInOneTransaction(Lib(), records,
                                          [&](int done, int total) {
                                              steps.emplace_back(done, total);
                                              return true;
                                          }),
              DeleteSongsResult::Deleted);
    EXPECT_EQ(SongCount(), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses"), 0);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // The failed, the cancelled and the successful run have all gone before this line, so a
    // transaction left open by one of them would show here.
    EXPECT_EQ(Lib().TransactionDepth(), 0);
}

// The search rows follow the songs deleted together, and stay with them when the delete is
// undone: the lyric indexes (trigrams and words), the folded lyrics and the field index.
TEST_F(FinderCommandsTest, DeletedSongsLeaveTheSearchRows)
{
    // "river" stands in five stanzas but in just three songs. The expected count of 3 therefore
    // also shows that the indexes hold one row for a song, not one for a stanza.
    const std::vector<int> records = {AddSong("1", "One", "", {"river of light", "shining river", "the river"}),
                                      AddSong("2", "Two", "", {"river deep", "mountain high"}),
                                      AddSong("3", "Three", "", {"a river runs", "through it"})};
    // Counts the matches in both lyric indexes and the rows of the other two tables, in that
    // order. "riv" is a piece of a word and exactly one trigram long, while the word index is
    // asked for the whole word "river".
    const auto searchRows = [this] {
        return std::vector<int64_t>{
            CountRows(Lib(), "SELECT count(*) FROM SongLyricSearch WHERE SongLyricSearch MATCH '\"riv\"'"),
            CountRows(Lib(), "SELECT count(*) FROM SongLyricWordSearch WHERE SongLyricWordSearch MATCH '\"river\"'"),
            CountRows(Lib(), "SELECT count(*) FROM SongFoldedLyrics"),
            CountRows(Lib(), "SELECT count(*) FROM SongFieldSearch")};
    };
    // Fixes the starting point with ASSERT, since the later comparisons mean nothing if the rows
    // were not there to begin with.
    ASSERT_EQ(searchRows(), (std::vector<int64_t>{3, 3, 3, 3}));
    int calls = 0;
    const auto failSecond = [&](int record) { return ++calls != 2 && DeleteSongRecord(record, &Lib()); };
    EXPECT_EQ(DeleteSongsInOneTransaction(Lib(), {records[0], records[1]}, {}, failSecond), DeleteSongsResult::Failed);
    // One song was really deleted before the failure, so its search rows had to come back along
    // with the song.
    EXPECT_EQ(searchRows(), (std::vector<int64_t>{3, 3, 3, 3}));

    EXPECT_EQ(DeleteSongsInOneTransaction(Lib(), {records[0], records[1]}, {}), DeleteSongsResult::Deleted);
    EXPECT_EQ(searchRows(), (std::vector<int64_t>{1, 1, 1, 1}));
    // CountRows serves here to read a single value: "runs" occurs only in the third song, and the
    // row found must carry that song's record as its rowid.
    EXPECT_EQ(CountRows(Lib(), "SELECT rowid FROM SongLyricWordSearch WHERE SongLyricWordSearch MATCH '\"runs\"'"),
              records[2]);
    EXPECT_EQ(CountRows(Lib(), "SELECT SongSearchPaused()"), 0);
    // With rank 1, FTS5's integrity check also compares the index with its content table and
    // raises an error if they differ. Matching counts alone would not reveal stale terms left
    // behind by a delete.
    EXPECT_NO_THROW(ExecuteSql(Lib(), "INSERT INTO SongLyricSearch(SongLyricSearch,rank) VALUES('integrity-check',1)"));
    EXPECT_NO_THROW(
        ExecuteSql(Lib(), "INSERT INTO SongLyricWordSearch(SongLyricWordSearch,rank) VALUES('integrity-check',1)"));
}

TEST_F(FinderCommandsTest, AFailedCommitKeepsEverySongAndEndsTheTransaction)
{
    const std::vector<int> records = {AddSong("1", "One", "", {"a"}), AddSong("2", "Two", "", {"b"})};
    // A reference checked only at commit makes the commit itself fail.
    ASSERT_EQ(sqlite3_exec(Lib().Handle(),
                           "PRAGMA foreign_keys=ON; CREATE TABLE Held(id INTEGER PRIMARY KEY);"
                           "CREATE TABLE Holder(ref INTEGER REFERENCES Held(id) DEFERRABLE INITIALLY DEFERRED);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto deleteAndSpoilTheCommit = [&](int record) {
        sqlite3_exec(Lib().Handle(), "INSERT INTO Holder VALUES (7)", nullptr, nullptr, nullptr);
        return DeleteSongRecord(record, &Lib());
    };
    // Each delete reports success, so the error surfaces as an exception and not as
    // DeleteSongsResult::Failed. Callers have to be ready for both.
    EXPECT_THROW(DeleteSongsInOneTransaction(Lib(), records, {}, deleteAndSpoilTheCommit), COLEDBException);
    // SQLite keeps the transaction open when a deferred reference makes COMMIT fail. Depth 0 and
    // the two surviving songs show that it was then rolled back explicitly.
    EXPECT_EQ(Lib().TransactionDepth(), 0);
    EXPECT_EQ(SongCount(), 2);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses"), 2);
}

TEST(FinderGroups, OnlyGroupsTheSongLacksAreAdded)
{
    CLyricItem song;
    song.Groups = {"Easter"};
    // Case and trailing spaces do not make a group new. False means that the song was left
    // unchanged.
    EXPECT_FALSE(AddMissingGroups(song, {"EASTER", "easter "}));
    EXPECT_EQ(song.Groups, std::vector<wxString>{"Easter"});
    // One new group is enough for true. "easter" is skipped, the song keeps its own spelling
    // "Easter", and "Christmas" goes to the end.
    EXPECT_TRUE(AddMissingGroups(song, {"easter", "Christmas"}));
    EXPECT_EQ(song.Groups, (std::vector<wxString>{"Easter", "Christmas"}));
}

TEST_F(FinderCommandsTest, RowsBecomeSongsOrCommentCues)
{
    const int grace = AddSong("1", "Amazing Grace", "", {"Amazing grace"});
    // The three rows cover a stored song, a row without a song (-1) and a record that cannot be
    // loaded (987).
    const std::vector<FinderRow> rows = {{grace, "Amazing Grace"}, {-1, "Shout to the Lord"}, {987, "Gone"}};
    // A row whose song does not load is reported and left out.
    const auto load = [this](CLyricItem& song, int record) {
        return record != 987 && LoadFromSongLibrary(song, Lib(), record, true, false);
    };
    std::vector<int> failed;
    const auto report = [&failed](const CLyricItem&) { failed.push_back(1); };

    CCueCommand synchora(CCueCommand::Inserted);
    // The result counts the cues appended: the song and the comment, but not the row that failed
    // to load.
    EXPECT_EQ(AppendRowCues(rows, 3, synchora, load, report), 2);
    ASSERT_EQ(synchora.GetSize(), 2);
    EXPECT_EQ(static_cast<CLyricItem*>(synchora[0])->SongTitle, "Amazing Grace");
    auto* comment = dynamic_cast<CCommentItem*>(synchora[1]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetName(), "Unlinked SY Song: Shout to the Lord");
    EXPECT_EQ(failed.size(), 1u);

    // A whole playlist loads only rows above record 0.
    std::vector<int> asked;
    // Loads nothing and only notes which records were asked for, so the next check can tell a
    // skipped load from a failed one.
    const auto noted = [&asked](CLyricItem&, int record) {
        asked.push_back(record);
        return true;
    };
    CCueCommand playlist(CCueCommand::Inserted);
    // The final argument 1 is the lowest record that is loaded. Record 0 falls below it and
    // becomes a comment cue with no load attempted, so both rows still yield a cue.
    EXPECT_EQ(AppendRowCues({{0, "Zero"}, {grace, "Amazing Grace"}}, 3, playlist, noted, report, 1), 2);
    EXPECT_EQ(asked, std::vector<int>{grace});
    ASSERT_EQ(playlist.GetSize(), 2);
    EXPECT_EQ(static_cast<CMainItem*>(playlist[0])->GetName(), "Unlinked SY Song: Zero");

    CCueCommand plan(CCueCommand::Inserted);
    // With 4 in place of the 3 used above, the comment cue carries the bare title without the
    // "Unlinked SY Song: " prefix.
    AppendRowCues({{-1, "Offering"}}, 4, plan, load, report);
    ASSERT_EQ(plan.GetSize(), 1);
    EXPECT_EQ(static_cast<CMainItem*>(plan[0])->GetName(), "Offering");
}

TEST_F(FinderCommandsTest, SongsWithoutMediaAreValid)
{
    CLyricItem song;
    song.SongTitle = "Holy";
    song.SongID = "5";
    CVerse10WithText stanza(1, 0);
    stanza.Text = "Holy holy holy";
    song.Content.push_back(stanza);
    ASSERT_TRUE(SaveSongToLibrary(song, true));
    // The save is only checked for success here, so the record is looked up again by title and
    // song ID.
    const int record = FindSongRecordInLibrary("Holy", "5");
    int steps = 0;
    // The callback runs once for each record given, including 999, which this test never saved.
    // Such a record is not listed as a song with missing media either.
    EXPECT_TRUE(FindSongsWithMissingMedia(Lib(), {record, 999}, [&steps](int) { ++steps; }).empty());
    EXPECT_EQ(steps, 2);
}

// ---------------------------------------------------------------- song text files

CVerse Page(uint8_t type, int number, int sub)
{
    CVerse page(type);
    page.Number = number;
    page.Sub = sub;
    return page;
}

TEST(SongTextFile, HandMadeFilesByteForByte)
{
    // A Greek song: its cue name is its title, no groups, no play order.
    CLyricItem greek;
    greek.SongTitle = wxString::FromUTF8("Κύριε ελέησον");
    greek.SongID = "7";
    greek.Author = "Anon";
    CVerse10WithText verse(1, 0);
    verse.Text = wxString::FromUTF8("Κύριε ελέησον\r\nΧριστέ ελέησον");
    greek.Content.push_back(verse);
    const std::string greekExpected = "Title: \xCE\x9A\xCF\x8D\xCF\x81\xCE\xB9\xCE\xB5 \xCE\xB5\xCE\xBB\xCE\xAD\xCE\xB7\xCF\x83\xCE\xBF\xCE\xBD\r\n"
                                      "Author: Anon\r\nCopyright: \r\nCCLI: \r\nSong ID: 7\r\nHymnal: \r\nNotes: \r\n"
                                      "\r\nVerse 1:\r\n"
                                      "\xCE\x9A\xCF\x8D\xCF\x81\xCE\xB9\xCE\xB5 \xCE\xB5\xCE\xBB\xCE\xAD\xCE\xB7\xCF\x83\xCE\xBF\xCE\xBD\r\n"
                                      "\xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xAD \xCE\xB5\xCE\xBB\xCE\xAD\xCE\xB7\xCF\x83\xCE\xBF\xCE\xBD\r\n"
                                      "\r\n\r\n";
    EXPECT_EQ(WriteSongTextFile(greek), greekExpected);
    EXPECT_EQ(SongTextFileName(greek), wxString::FromUTF8("Κύριε ελέησον (7).txt"));

    // A CJK song with its own cue name, two groups and a stanza on a lead-in blank page.
    CLyricItem cjk;
    cjk.SongTitle = wxString::FromUTF8("主啊");
    cjk.SetTitle("Opening");
    cjk.CueNameType = 1;
    cjk.SongID = "S-9";
    cjk.Author = "Li";
    cjk.Copyright = "Public";
    cjk.CCLI = "123";
    cjk.Hymnal = "45";
    cjk.Info = "Slow";
    cjk.Groups = {"Easter", "Praise"};
    // The constructor takes the stanza number first and the type second: type 0 is written as
    // "Verse" and type 1 as "Chorus".
    CVerse10WithText one(1, 0), chorus(1, 1);
    one.Text = wxString::FromUTF8("主啊 我们赞美你");
    chorus.Text = "Amen";
    cjk.Content = {one, chorus};
    // The blank page takes sub 1, so the verse's own pages start at sub 2. Its two pages must
    // still give a single "Verse1" in the play order, and the title and blank pages must give no
    // entry.
    cjk.Slides.Add(Page(SlideTitle, 0, 0));
    cjk.Slides.Add(Page(SlideBlank, 1, 1));
    cjk.Slides.Add(Page(0, 1, 2));
    cjk.Slides.Add(Page(0, 1, 3));
    cjk.Slides.Add(Page(1, 1, 0));
    cjk.Slides.Add(Page(SlideBlank, 2, 0));
    // Each stanza block is an empty line, the heading, the text and another empty line. One more
    // line break closes the file after the last block.
    const std::string cjkExpected = "Title: \xE4\xB8\xBB\xE5\x95\x8A\r\nCue Name: Opening\r\nAuthor: Li\r\n"
                                    "Copyright: Public\r\nCCLI: 123\r\nSong ID: S-9\r\nHymnal: 45\r\nNotes: Slow\r\n"
                                    "Groups: Easter, Praise\r\nPlayOrder: Verse1, Chorus1\r\n"
                                    "\r\nVerse 1:\r\n\xE4\xB8\xBB\xE5\x95\x8A \xE6\x88\x91\xE4\xBB\xAC\xE8\xB5\x9E\xE7\xBE\x8E\xE4\xBD\xA0\r\n\r\n"
                                    "\r\nChorus 1:\r\nAmen\r\n\r\n"
                                    "\r\n";
    EXPECT_EQ(WriteSongTextFile(cjk), cjkExpected);
    EXPECT_EQ(SongTextPlayOrder(cjk), (std::vector<wxString>{"Verse1", "Chorus1"}));
}

TEST(SongTextFile, NamesFitALinuxFileNameAndStayApart)
{
    CLyricItem song;
    song.SongID = "12";
    // The title alone is 600 bytes, while Linux limits a file name to 255 bytes, not characters.
    // The suffix " (12).txt" takes 9 bytes, which leaves 246, or 123 of these letters.
    song.SongTitle = wxString(wxUniChar(0xE9), 300);   // two bytes each
    const wxString name = SongTextFileName(song);
    const std::string bytes = name.utf8_string();
    EXPECT_LE(bytes.size(), 255u);
    // A two-byte letter cannot be halved, so a cut may leave one byte unused. Anything shorter
    // would throw away title text that fits.
    EXPECT_GE(bytes.size(), 254u);
    EXPECT_TRUE(name.EndsWith(" (12).txt"));
    // The limit of 2 falls in the middle of the two-byte letter, so the whole letter is dropped
    // and no broken UTF-8 remains.
    EXPECT_EQ(CutToUtf8Bytes(wxString::FromUTF8("a\xC3\xA9"), 2), "a");

    // The third name repeats the first, but " (2)" is already held by the last entry, so it gets "
    // (3)". The fourth differs only in case, which counts as the same name, and moves on to "
    // (4)". The last entry keeps its name, so candidates must be checked against later names too.
    std::vector<wxString> names = {"A (1).txt", "B (2).txt", "A (1).txt", "a (1).txt", "A (1) (2).txt"};
    MakeFileNamesUnique(names);
    EXPECT_EQ(names, (std::vector<wxString>{"A (1).txt", "B (2).txt", "A (1) (3).txt", "a (1) (4).txt",
                                            "A (1) (2).txt"}));
}

// ---------------------------------------------------------------- printing

TEST_F(FinderCommandsTest, SongsToPrintInListOrderOrByTheFirstTickedKey)
{
    // The songs are added in an order that matches neither their titles nor their authors, so each
    // sorting below gives a different result from the insertion order.
    const int c = AddSong("3", "Crown Him", "Bridges", {"x"});
    const int a = AddSong("1", "Abide", "Lyte", {"y"});
    const int b = AddSong("2", "Be Still", "Anon", {"z"});
    // A song without stanzas is not printable: four songs are stored, but the count stays 3 and
    // this one is missing from the whole-library result below.
    AddSong("4", "No stanzas", "Zed", {});
    EXPECT_EQ(CountPrintableSongs(Lib()), 3);

    SongPrintChoices choices;
    // Range 1 takes the records from the list passed in. With no sort key ticked, they keep the
    // order of that list.
    choices.range = 1;
    choices.title = choices.author = choices.copyright = choices.id = false;
    EXPECT_EQ(CollectSongsToPrint(Lib(), choices, {c, a, b}, 3), (std::vector<int>{c, a, b}));
    choices.author = true;
    EXPECT_EQ(SongPrintSortClause(choices), " ORDER BY Author");
    // Sorted by author: Anon, Bridges, Lyte.
    EXPECT_EQ(CollectSongsToPrint(Lib(), choices, {c, a, b}, 3), (std::vector<int>{b, c, a}));
    // Range 0 takes the library's songs and needs no list. Title and author are now both ticked
    // and title wins: Abide, Be Still, Crown Him. Sorting by author would have given b, c, a.
    choices.range = 0;
    choices.title = true;
    EXPECT_EQ(CollectSongsToPrint(Lib(), choices, {}, 3), (std::vector<int>{a, b, c}));
}

TEST_F(FinderCommandsTest, DetailLinesAndStanzaBlocks)
{
    const int record = AddSong("9", "Abide", "Lyte", {"Abide with me\r\n", "Fast falls"});
    SongPrintChoices choices;
    choices.title = choices.author = choices.copyright = choices.id = false;
    SongPrintTexts texts = ReadSongPrintTexts(Lib(), choices, record);
    ASSERT_TRUE(texts.found);
    // With none of the detail lines chosen, the empty line that ends the details is still there.
    EXPECT_EQ(texts.details, "\r\n");
    ASSERT_EQ(texts.stanzas.size(), 2u);
    // This stanza's stored text already ends in a line break, yet the block closes with a single
    // empty line.
    EXPECT_EQ(texts.stanzas[0], "Verse 1:\r\nAbide with me\r\n\r\n");

    choices = SongPrintChoices();
    choices.lyrics = false;
    choices.groups = choices.record = choices.playOrder = true;
    texts = ReadSongPrintTexts(Lib(), choices, record);
    EXPECT_EQ(texts.details, wxString::Format("Title: Abide\r\nAuthor: Lyte\r\nCopyright: \r\nSongID: 9\r\n"
                                              "Play Order: Verse1, Verse2\r\nRecord number: %d\r\n"
                                              "No Song Groups found\r\n\r\n",
                                              record));
    EXPECT_TRUE(texts.stanzas.empty());
    // An unknown record is reported through found, not by an exception.
    EXPECT_FALSE(ReadSongPrintTexts(Lib(), choices, 4242).found);
    EXPECT_EQ(FormatPrintDate(3, 7, 2026, 9, 5, 1), "03/07/2026 09:05:01");
}

TEST(SongListLayout, HeaderOnFirstPageGapsAndBreaks)
{
    // Ten units a line; a text is as tall as its lines.
    const auto heightOf = [](const wxString& text, int) {
        return 10 * static_cast<int>(WrapTextLines(text, 1000, [](const wxString& t) { return int(t.length()); }).size());
    };
    const auto build = [&] {
        CSongListLayout layout(50, 100, 950, 300, heightOf);
        // The first song needs a header, the second has no stanzas, and the third has a ten-line
        // stanza, 100 high, to force a page break.
        SongPrintTexts first{true, true, "Title: A\r\n\r\n", {"Verse 1:\r\nx\r\n\r\n"}};
        SongPrintTexts empty{true, true, "Title: B\r\n\r\n", {}};
        SongPrintTexts big{true, true, "Title: C\r\n\r\n", {"Verse 1:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n\r\n"}};
        layout.AddSong(first, "01/02/2026 10:00:00");
        layout.AddSong(empty, "ignored");
        layout.AddSong(big, "ignored");
        return layout;
    };
    const CSongListLayout layout = build();
    const auto& texts = layout.Texts();
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, "CANTIVO SONG LIST");
    EXPECT_EQ(texts[0].top, 100);
    EXPECT_EQ(texts[1].text, "01/02/2026 10:00:00");
    EXPECT_EQ(texts[1].top, 110);
    // Details drawn with the first stanza; the header line's gap follows the date.
    EXPECT_EQ(texts[2].text, "Title: A\r\n\r\n");
    // The date starts at 110 and is 10 high. A gap of one line then puts the details at 130.
    EXPECT_EQ(texts[2].top, 130);
    EXPECT_EQ(texts[3].top, 150);   // details 30 high, less a line
    // The song without stanzas draws nothing; the third song starts a page.
    EXPECT_EQ(texts[4].text, "Title: C\r\n\r\n");
    // The first song's stanza is 40 high and ends at 190. The third song needs 20 for its details
    // and 100 for its stanza, which would reach 310 and pass the 300 given to the layout, so
    // details and stanza move to the next page together.
    EXPECT_EQ(texts[4].page, 1);
    EXPECT_EQ(texts[4].top, 100);
    EXPECT_EQ(layout.PageCount(), 2);
    // The song without stanzas counts as printed although it draws nothing.
    EXPECT_EQ(layout.SongsPrinted(), 3);
    int headers = 0;
    for (const PrintedText& text : texts)
        headers += text.text == "CANTIVO SONG LIST";
    EXPECT_EQ(headers, 1);

    // The same songs laid out a second time must land on the same pages and heights, so a layout
    // must not depend on anything kept from an earlier one.
    const CSongListLayout again = build();
    ASSERT_EQ(again.Texts().size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(again.Texts()[i].top == texts[i].top && again.Texts()[i].page == texts[i].page);
}

TEST(SongListLayout, WordWrapKeepsWordsWhole)
{
    const auto width = [](const wxString& text) { return static_cast<int>(text.length()); };
    // "one two" is exactly 7 wide and still fits, and the space at the break is dropped. A word
    // wider than the line is cut into pieces. A closing line break adds an empty line, and empty
    // text still gives one line; heights worked out from the number of lines depend on both.
    const struct {
        const char* text;
        int width;
        std::vector<wxString> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"a\r\n\r\nb", 10, {"a", "", "b"}},
        {"x\r\n", 10, {"x", ""}},
        {"", 10, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapTextLines(c.text, c.width, width), c.lines) << c.text;
}

} // namespace
