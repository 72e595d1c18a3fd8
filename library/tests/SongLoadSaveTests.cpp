// Songs moved between the library and lyric cues: rows, the stored cue document, the
// stanza readers of records without a document, and the save's transaction.
#include "library/LyricArchive.h"
#include "library/LyricStanzaEditing.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/ItemFactory.h"
#include "editor/TextControl.h"
#include "model/LyricItem.h"
#include "platform/StringTable.h"

#include <memory>
#include <tuple>

namespace {

// Sub tells the pages of one stanza apart; it stays 0 for a slide that is not one of several
// pages.
CVerse Slide(uint8_t type, int number, const wxString& text, int sub = 0)
{
    CVerse s(type);
    s.Number = number;
    s.Text = text;
    s.Sub = sub;
    return s;
}

// The stanza goes in at the position the lookup reports, so Content stays in the order the lookup
// expects whatever order the caller adds in. It does not check for a stanza with the same key.
void AddStanza(CLyricItem& song, uint8_t type, int number, const wxString& text)
{
    int position = 0;
    CVerse10 key(number, type);
    FindVerse10Position(song.Content, key, position);
    CVerse10WithText stanza(number, type);
    stanza.Text = text;
    song.Content.insert(song.Content.begin() + position, stanza);
}

// Two verses and a chorus sung after each: V1 C1 V2 C1.
std::unique_ptr<CLyricItem> SampleSong(const wxString& title = "Amazing Love", const wxString& id = "U-0001")
{
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = title;
    song->SetTitle(title);
    song->SongID = id;
    song->Author = "Anne Writer";
    song->Copyright = "2001 Hymn House";
    song->CCLI = "12345";
    song->Info = "Sing softly";
    song->Hymnal = "H-12";
    song->Groups = {"Easter", "Youth"};
    song->TemplateModified = 1700000000; // stored documents keep times from 1971 on
    AddStanza(*song, SlideVerse, 1, "First line\nSecond line");
    AddStanza(*song, SlideVerse, 2, "Third line\nFourth line");
    AddStanza(*song, SlideChorus, 1, "Chorus line\nChorus end");
    // Each slide copies the text of its stanza, so the song has four slides but three stanzas.
    // Content is ordered verse 1, verse 2, chorus 1, and tests below rely on these indexes.
    for (auto [type, number] : {std::pair{SlideVerse, 1}, {SlideChorus, 1}, {SlideVerse, 2}, {SlideChorus, 1}}) {
        int i = 0;
        EXPECT_TRUE(FindVerse10Position(song->Content, CVerse10(number, type), i));
        song->Slides.Add(Slide(type, number, song->Content[size_t(i)].Text));
    }
    return song;
}

class SongLoadSaveTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement; the record
    // number is bound.
    int64_t Rows(const char* table, int record)
    {
        return CountRows(Lib(), std::string("SELECT COUNT(*) FROM ") + table + " WHERE Record=?", {record});
    }
    int64_t AllRows(const char* table) { return CountRows(Lib(), std::string("SELECT COUNT(*) FROM ") + table); }
    // (type, number) of the record's play order.
    std::vector<std::pair<int, int>> PlayOrder(int record)
    {
        std::vector<std::pair<int, int>> keys;
        // Type 0 is a verse and type 1 a chorus, so V1 C1 reads as {0,1}, {1,1}.
        CDbStatement q(Lib(), "SELECT Type,Number FROM PlayOrder WHERE Record=? ORDER BY POrder");
        q.Bind(1, record);
        while (q.Step()) keys.emplace_back(q.ColumnInt(0), q.ColumnInt(1));
        return keys;
    }
    // With both flags off, a record without a document is read from its rows and is not given one.
    // A failed load is noted, but the song is returned all the same.
    std::unique_ptr<CLyricItem> Load(int record)
    {
        auto song = std::make_unique<CLyricItem>();
        EXPECT_TRUE(LoadFromSongLibrary(*song, Lib(), record, false, false));
        return song;
    }
};

// Compares the song's fields, stanzas and groups. Slides, planning ids and times are left out,
// since a song built from rows may differ there.
void ExpectSameFields(const CLyricItem& a, const CLyricItem& b)
{
    EXPECT_EQ(a.SongTitle, b.SongTitle);
    EXPECT_EQ(a.SongID, b.SongID);
    EXPECT_EQ(a.Author, b.Author);
    EXPECT_EQ(a.Copyright, b.Copyright);
    EXPECT_EQ(a.CCLI, b.CCLI);
    EXPECT_EQ(a.Info, b.Info);
    EXPECT_EQ(a.Hymnal, b.Hymnal);
    // Must be an ASSERT: the loop below indexes both lists by the size of the first.
    ASSERT_EQ(a.Content.size(), b.Content.size());
    for (size_t i = 0; i < a.Content.size(); ++i) {
        EXPECT_EQ(a.Content[i].SlideType, b.Content[i].SlideType);
        EXPECT_EQ(a.Content[i].Number, b.Content[i].Number);
        EXPECT_EQ(a.Content[i].Text, b.Content[i].Text);
    }
    EXPECT_EQ(a.Groups, b.Groups);
}

} // namespace

TEST_F(SongLoadSaveTest, SongRoundTripsThroughTheLibrary)
{
    auto song = SampleSong();
    // The planning ids and the GUID are not part of ExpectSameFields, so they are checked one by
    // one after loading.
    song->TLSongID = 77;
    song->TLSongViewID = 78;
    song->SynchoraSongGUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    ASSERT_GT(record, 0);

    // A repeated chorus is one stanza row and two play-order rows.
    EXPECT_EQ(Rows("Verses", record), 3);
    EXPECT_EQ(PlayOrder(record), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 2}, {1, 1}}));
    EXPECT_EQ(Rows("SongGroups", record), 2);
    // The model parts lines with \n, the rows with \r\n.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Record=? AND Text=?",
                        {record, "First line\r\nSecond line"}), 1);

    auto loaded = Load(record);
    ExpectSameFields(*song, *loaded);
    EXPECT_TRUE(SameSong(*song, *loaded));
    EXPECT_EQ(loaded->TLSongID, 77);
    EXPECT_EQ(loaded->TLSongViewID, 78);
    EXPECT_EQ(FindSongRecordBySynchoraGuid(song->SynchoraSongGUID), record);
    EXPECT_EQ(GetSongCueName(record), "Amazing Love");
}

TEST_F(SongLoadSaveTest, RecordWithoutDocumentIsBuiltFromItsRows)
{
    auto song = SampleSong();
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    // Without its document the record has to be put together from the stanza, play-order and group
    // rows.
    ExecuteSql(Lib(), "UPDATE Songs SET Cue=NULL");

    auto loaded = Load(record);
    ExpectSameFields(*song, *loaded);
    ASSERT_EQ(loaded->Slides.GetSize(), 4);
    EXPECT_EQ(loaded->Slides[3].SlideType, SlideChorus);
    // A repeat carries the stanza's text (laid out as rich text by now).
    EXPECT_NE(RichTextToPlain(loaded->Slides[3].Text).find("Chorus end"), wxString::npos);
    // The time stays 0 as long as the song is just read from rows; converting it below stamps it.
    EXPECT_EQ(loaded->ModificationTime, 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE Cue IS NULL"), 1); // no convert, nothing written

    // With convert the record gets its document, and the next load takes it.
    CLyricItem converted;
    ASSERT_TRUE(LoadFromSongLibrary(converted, Lib(), record, true, true));
    EXPECT_GT(converted.ModificationTime, 0);
    EXPECT_EQ(converted.CreateTime, converted.ModificationTime);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE Cue IS NULL"), 0);
    // With the stanza rows gone, the next load can get its stanzas from nowhere but the new
    // document.
    ExecuteSql(Lib(), "DELETE FROM Verses");
    auto again = Load(record);
    ExpectSameFields(converted, *again);
}

TEST_F(SongLoadSaveTest, CueDocumentAndArchiveKeepTheSong)
{
    // Quotes, an ampersand and angle brackets have a meaning in XML, so they must be escaped on
    // writing and come back unchanged.
    auto song = SampleSong("It's \"Ours\" & <yours>", "Q'1\"");
    song->TLSongID = 5;
    song->SynchoraSongTitle = "Synced";
    song->SynchoraCreate = "2024-01-02";
    song->SynchoraModified = "2024-02-03";
    const wxString xml = song->GetCueXml();
    for (const char* part : {"<Cantivo_Document>", "<Version>40</Version>", "<TotalCues>1</TotalCues>", "<CueN0>"})
        EXPECT_NE(xml.find(part), wxString::npos) << part;
    // The title can be read from the first 300 characters, without the rest of the document; a
    // text holding no title gives an empty string.
    EXPECT_EQ(GetTitleFromCueXml(xml.Left(300)), "It's \"Ours\" & <yours>");
    EXPECT_EQ(GetTitleFromCueXml("no title here"), "");

    CLyricItem fromXml;
    ASSERT_TRUE(fromXml.LoadFromCueXml(xml));
    EXPECT_TRUE(SameSong(*song, fromXml));
    EXPECT_EQ(fromXml.TLSongID, 5);
    // Well-formed, but of version 20 where the current documents carry 40, so it is refused just
    // like text that is no document at all.
    EXPECT_FALSE(fromXml.LoadFromCueXml("<Cantivo_Document><Version>20</Version></Cantivo_Document>"));
    EXPECT_FALSE(fromXml.LoadFromCueXml("not a document"));

    // A copy (undo, decks, previews) keeps the song and its planning ids.
    std::unique_ptr<CMainItem> copy = CloneItem(*song);
    // The cast to a reference throws if the clone is of another type, which ends the test at this
    // point.
    auto& copied = dynamic_cast<CLyricItem&>(*copy);
    EXPECT_TRUE(SameSong(*song, copied));
    EXPECT_EQ(copied.TLSongID, 5);

    // The library stores the UTF-8 form directly: the same document, byte for byte.
    song->Content[0].Text = wxString::FromUTF8("Señor, “canción” ✝ 𝄞");
    EXPECT_EQ(song->GetCueXmlUtf8(), std::string(song->GetCueXml().utf8_str()));
    // The signs take two to four bytes each in UTF-8, and the last lies beyond the 16-bit range.
    // They must stand in the document as themselves, not as escapes.
    EXPECT_NE(song->GetCueXmlUtf8().find("Señor, “canción” ✝ 𝄞"), std::string::npos);
}

TEST_F(SongLoadSaveTest, QuotesAreStoredAndReadBackExactly)
{
    auto song = SampleSong("O'Neil's \"Song\"", "O'N-\"1\"");
    song->Author = "Pat O'Neil";
    song->SynchoraSongGUID = "0f8fad5b-d9cb-'69f-\"165-70867728950e";
    // The cut to 255 characters falls right after a quote.
    song->Copyright = wxString('x', 44) + "'" + wxString('y', 254) + "\"";
    song->Content[0].Text = "Don't \"stop\"";
    song->Groups = {"Men's \"Choir\""};
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary(song->SongTitle, song->SongID);
    ASSERT_GT(record, 0);
    EXPECT_EQ(FindSongRecordBySynchoraGuid(song->SynchoraSongGUID), record);
    // Bound as a value, this text equals no stored GUID. Joined into the statement, its OR part
    // would hold for each row and some record would be found.
    EXPECT_EQ(FindSongRecordBySynchoraGuid("x' OR '1'='1"), -1);

    CSongFieldsQuery q;
    q.Open(Lib(), std::string(GetSongsSelectSql()) + " WHERE Record=?", {record});
    ASSERT_TRUE(q.MoveFirst());
    // The text has 44 + 1 + 254 + 1 = 300 characters. The last 255 are kept, so the 44 x and the
    // quote after them fall away, and 254 y with the closing quote remain.
    EXPECT_EQ(q.Copyright, song->Copyright.Right(255));
    EXPECT_EQ(q.Author, "Pat O'Neil");

    // Now the rows have to supply the values, which tests the quotes on the second way of loading
    // as well.
    ExecuteSql(Lib(), "UPDATE Songs SET Cue=NULL");
    auto loaded = Load(record);
    EXPECT_EQ(loaded->SongTitle, song->SongTitle);
    EXPECT_EQ(loaded->SongID, song->SongID);
    EXPECT_EQ(loaded->Content[0].Text, "Don't \"stop\"");
    EXPECT_EQ(loaded->Groups, song->Groups);
}

TEST_F(SongLoadSaveTest, SavingAsNewAlwaysMakesItsOwnRecord)
{
    auto song = SampleSong();
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int first = FindSongRecordInLibrary("Amazing Love", "U-0001");
    song->Content[0].Text = "Changed";
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    EXPECT_EQ(AllRows("Songs"), 2);
    // Both records share title and song id, so a search by these cannot tell them apart; the new
    // one has the higher number.
    const int second = int(CountRows(Lib(), "SELECT MAX(Record) FROM Songs"));
    ASSERT_NE(first, second);
    EXPECT_EQ(Rows("Verses", first), 3);
    EXPECT_EQ(Rows("Verses", second), 3);
    EXPECT_EQ(Rows("PlayOrder", second), 4);
    // The first record must keep its own text, not take over that of the second save.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Record=? AND Text='Changed'", {first}), 0);
}

TEST_F(SongLoadSaveTest, PagesOfOneStanzaAreOnePlayOrderEntry)
{
    auto song = SampleSong();
    // Just the slides are replaced. The stanzas in Content stay, as the play order is what is
    // being tested.
    song->Slides.RemoveAll();
    // A chorus of three pages behind a lead-in page, a verse of two pages without one,
    // and a title and a blank page, which are no stanzas.
    song->Slides.Add(Slide(SlideTitle, 1, ""));
    song->Slides.Add(Slide(SlideBlank, 1, "", 1));
    song->Slides.Add(Slide(SlideChorus, 1, "a", 2));
    song->Slides.Add(Slide(SlideChorus, 1, "b", 3));
    song->Slides.Add(Slide(SlideChorus, 1, "c", 4));
    song->Slides.Add(Slide(SlideVerse, 1, "d", 1));
    song->Slides.Add(Slide(SlideVerse, 1, "e", 2));
    song->Slides.Add(Slide(SlideBlank, 2, ""));
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    // Chorus pages 2 to 4 become one entry and verse pages 1 and 2 another, while the title and
    // blank slides give none. A chorus that returns after another stanza does get an entry of its
    // own, as the round-trip test shows.
    EXPECT_EQ(PlayOrder(record), (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}}));
}

TEST_F(SongLoadSaveTest, RemovedStanzaDeletesExactlyItsRow)
{
    auto song = SampleSong();
    AddStanza(*song, SlideBridge, 1, "Bridge");
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    ASSERT_EQ(Rows("Verses", record), 4);
    // Remembered to show that the save leaves the row of an unchanged stanza in place instead of
    // deleting and writing the whole set.
    const int64_t chorusRowId = CountRows(Lib(), "SELECT rowid FROM Verses WHERE Record=? AND Type=1", {record});

    song->Content.erase(song->Content.begin() + 1); // verse 2
    song->Content[0].Text = "New first";
    // Not saved as new, so the save finds the record by title and song id and updates it: one song
    // remains.
    ASSERT_TRUE(SaveSongToLibrary(*song, false));
    EXPECT_EQ(AllRows("Songs"), 1);
    EXPECT_EQ(Rows("Verses", record), 3);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Record=? AND Type=0 AND Number=2", {record}), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT rowid FROM Verses WHERE Record=? AND Type=1", {record}), chorusRowId);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Record=? AND Text='New first'", {record}), 1);
}

TEST_F(SongLoadSaveTest, LockedLibraryRefusesEveryWrite)
{
    auto song = SampleSong();
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    TheSongLibrary().SetLocked(true);
    song->Content[0].Text = "Changed";
    EXPECT_FALSE(SaveSongToLibrary(*song, false));
    EXPECT_FALSE(SaveSongToLibrary(*song, true));
    int notified = 0;
    // The counter is a local variable held by reference, which is why the services are reset
    // before the test ends.
    SetSongLibraryServices({[&](int) { ++notified; }, {}, {}, {}});
    // The call has no result to check, so the missing notification and the unchanged rows are what
    // show the refusal.
    UpdateSongLibraryRecord(*song);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(AllRows("Songs"), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Text='Changed'"), 0);
    // Reading still works.
    Load(FindSongRecordInLibrary("Amazing Love", "U-0001"));
    SetSongLibraryServices({});
}

TEST_F(SongLoadSaveTest, UpdateNotifiesOnlyForSongsInTheLibrary)
{
    auto song = SampleSong();
    std::vector<int> changed;
    SetSongLibraryServices({[&](int record) { changed.push_back(record); }, {}, {}, {}});
    // The song has no record yet. An update must neither create one nor tell anyone of a change.
    UpdateSongLibraryRecord(*song);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(AllRows("Songs"), 0);
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    UpdateSongLibraryRecord(*song);
    EXPECT_EQ(changed, std::vector<int>{FindSongRecordInLibrary("Amazing Love", "U-0001")});
    // The time stamped on the song in memory and the one in its row must be the same.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE ModificationTime=?",
                        {FormatSongTime(song->ModificationTime)}), 1);
    SetSongLibraryServices({});
}

// A failure in any step, the play order and the stored document included, leaves the
// library exactly as it was and reports failure.
TEST_F(SongLoadSaveTest, FailedStepUndoesTheWholeSave)
{
    struct Case {
        const char* trigger;
        bool boxShown;
    };
    // ABORT undoes just the failing statement and leaves the transaction open, so taking back the
    // earlier steps is the save's own work. The triggers stop it at the play order, the document
    // and the group rows; a failure at the group rows shows no box.
    const Case cases[] = {
        {"CREATE TRIGGER Fail BEFORE INSERT ON PlayOrder BEGIN SELECT RAISE(ABORT,'full'); END", true},
        {"CREATE TRIGGER Fail BEFORE UPDATE OF Cue ON Songs BEGIN SELECT RAISE(ABORT,'full'); END", true},
        {"CREATE TRIGGER Fail BEFORE INSERT ON SongGroups BEGIN SELECT RAISE(ABORT,'full'); END", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        ExecuteSql(Lib(), "DELETE FROM Songs");
        ExecuteSql(Lib(), "DELETE FROM Verses");
        auto song = SampleSong();
        ASSERT_TRUE(SaveSongToLibrary(*song, true));
        // Looked up before the trigger exists, so the counts below refer to the record of the good
        // save.
        const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
        ExecuteSql(Lib(), c.trigger);
        MessageBoxTestMode::Clear();

        song->Content[0].Text = "Changed";
        song->Author = "Someone Else";
        // Both ways are tried: the update must give back the old rows, and the new record must
        // vanish altogether.
        EXPECT_FALSE(SaveSongToLibrary(*song, false));
        EXPECT_FALSE(SaveSongToLibrary(*song, true));
        EXPECT_EQ(MessageBoxTestMode::Shown().empty(), !c.boxShown);
        // A transaction left open would take in whatever is written next and could lose it later.
        EXPECT_EQ(Lib().TransactionDepth(), 0);
        EXPECT_EQ(AllRows("Songs"), 1);
        EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE Author='Anne Writer'"), 1);
        EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Text='Changed'"), 0);
        EXPECT_EQ(Rows("PlayOrder", record), 4);
        EXPECT_EQ(Rows("SongGroups", record), 2);
        // The cases share the trigger's name, so it has to go before the next one is created.
        ExecuteSql(Lib(), "DROP TRIGGER Fail");
    }
}

TEST_F(SongLoadSaveTest, LibraryNotYetReadyKeepsOnlyTitleAndId)
{
    auto song = SampleSong();
    // In this state a save still reports success, but writes a row with title and song id and
    // leaves out the author and the stanzas.
    TheSongLibrary().SongLibraryReady = false;
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    // Set back before anything is checked, so that a failing check cannot leave the library in
    // this state.
    TheSongLibrary().SongLibraryReady = true;
    EXPECT_EQ(AllRows("Verses"), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE Title='Amazing Love' AND SongID='U-0001' "
                               "AND Author IS NULL"), 1);
}

TEST_F(SongLoadSaveTest, DocumentGroupsAreMergedWithTheGroupRows)
{
    auto song = SampleSong();
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    // Added behind the document's back, so the document knows two groups and the rows three.
    InsertSongGroupRowInLibrary(record, AddSongGroup("Advent"));
    auto loaded = Load(record);
    // The document's groups come first and keep their order; the one found in the rows alone is
    // added at the end, although Advent would sort first.
    EXPECT_EQ(loaded->Groups, (std::vector<wxString>{"Easter", "Youth", "Advent"}));
    std::vector<wxString> names;
    LoadSongGroupNames(record, names);
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(SongLoadSaveTest, StanzaReadersOfOldRecords)
{
    // The arguments after the record are type and number. The rows go in out of order, so the
    // order read back is the reader's doing. Record 9 has no row in Songs, which these readers do
    // not need.
    ASSERT_TRUE(InsertVerseRow(nullptr, 9, 1, 1, "Chorus", true));
    ASSERT_TRUE(InsertVerseRow(nullptr, 9, 0, 2, "Two", true));
    ASSERT_TRUE(InsertVerseRow(nullptr, 9, 0, 1, "Line one\r\nLine two  ", true));

    // Without play-order rows the slides follow type, then number.
    CVerseArray slides;
    LoadSongSlides(Lib(), slides, 9);
    ASSERT_EQ(slides.GetSize(), 3);
    // Line ends are turned into \n and the blanks at the end of the text are dropped.
    EXPECT_EQ(slides[0].Text, "Line one\nLine two");
    EXPECT_EQ(slides[1].Number, 2);
    EXPECT_EQ(slides[2].SlideType, SlideChorus);

    // With them the slides follow their positions, repeats included.
    for (auto [type, number, position] : {std::tuple{1, 1, 3}, {0, 1, 1}, {1, 1, 2}})
        ASSERT_TRUE(InsertPlayOrderRow(9, type, number, position));
    // The array still holds the three slides of the first load and must be refilled, not added to.
    // The order is now verse 1, chorus, chorus; verse 2 has no position and does not appear.
    LoadSongSlides(Lib(), slides, 9);
    ASSERT_EQ(slides.GetSize(), 3);
    EXPECT_EQ(slides[0].SlideType, SlideVerse);
    EXPECT_EQ(slides[1].Text, "Chorus");
    EXPECT_EQ(slides[2].Text, "Chorus");

    CVerseArray10WithText stanzas;
    EXPECT_TRUE(LoadSongVerses(Lib(), stanzas, 9));
    EXPECT_EQ(stanzas.size(), 3u);
    EXPECT_TRUE(LoadSongVerses(Lib(), stanzas, 10)); // no rows is no error
    // The three stanzas of record 9 must not be left standing when the next record has none.
    EXPECT_TRUE(stanzas.empty());

    // A stanza type that no song uses makes the stanza readers refuse the record.
    ASSERT_TRUE(InsertVerseRow(nullptr, 11, 50, 1, "Odd", true));
    std::vector<CVerse10> keys;
    EXPECT_FALSE(LoadStanzaKeys(Lib(), keys, 11));
    EXPECT_FALSE(LoadSongVerses(Lib(), stanzas, 11));
    EXPECT_TRUE(stanzas.empty());
    keys.clear();
    // This reader does not check the type. With no play-order rows for record 11, the single key
    // comes from its stanza row.
    LoadPlayOrderKeys(Lib(), keys, 11);
    EXPECT_EQ(keys.size(), 1u);
    CLyricItem song;
    EXPECT_FALSE(LoadFromSongLibrary(song, Lib(), 11, false, false));

    // Neither a negative record number nor one without a row is an error; both give an empty name.
    EXPECT_EQ(GetSongCueName(-1), "");
    EXPECT_EQ(GetSongCueName(12345), "");
}

TEST_F(SongLoadSaveTest, OldVersionFieldsComeFromTheLibrary)
{
    auto stored = SampleSong("Old Song", "O-1");
    ASSERT_TRUE(SaveSongToLibrary(*stored, true));
    // Carries just title and song id, by which the remaining fields are looked up.
    CLyricItem song;
    song.SongTitle = "Old Song";
    song.SongID = "O-1";
    LoadOldVersionSongFields(song);
    EXPECT_EQ(song.Author, "Anne Writer");
    EXPECT_EQ(song.Hymnal, "H-12");

    CLyricItem byRecord;
    LoadSongFields(byRecord, Lib(), FindSongRecordInLibrary("Old Song", "O-1"));
    EXPECT_EQ(byRecord.SongTitle, "Old Song");
    // Loading by record number fills in the cue's title as well as the song title.
    EXPECT_EQ(byRecord.Title, "Old Song");
    EXPECT_EQ(byRecord.Info, "Sing softly");
}

TEST_F(SongLoadSaveTest, NewFooterTextKeepsTheOldFootersColourAndIsSaved)
{
    // Stored as a COLORREF, whose lowest byte is red: 0xC0 is red at 192, with no green or blue.
    const uint32_t red = 0x0000C0;
    auto song = SampleSong();
    {
        // The control is shared, so it is emptied before use and again afterwards; text or colour
        // left in it would reach the next user.
        CTextControl& control = GetSharedTextControl();
        control.SetRtf(wxString(), false);
        control.ReplaceSel("Old footer");
        // The colour applies to the selection, so the whole text is selected first.
        control.SelectAll();
        control.SetTextColor(false, red);
        song->Footer.RTFText = control.GetText(FileTypeRtf, false);
        control.SetRtf(wxString(), false);
    }
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    const wxString stored = song->Footer.RTFText;

    // An empty text changes nothing.
    EXPECT_FALSE(SetFooterText(*song, wxString()));
    EXPECT_EQ(song->Footer.RTFText, stored);

    // Set to zero so that any time stamped by the next call can be seen.
    song->ModificationTime = 0;
    ASSERT_TRUE(SetFooterText(*song, "Amazing Love\nHymn House used by permission: CCLI #"));
    EXPECT_GT(song->ModificationTime, 0);

    // No save is called after the footer was set, so the new text can be in the library just
    // because setting it saved the song.
    auto loaded = Load(record);
    CTextControl& control = GetSharedTextControl();
    control.SetRtf(loaded->Footer.RTFText, true);
    wxString text = control.GetText(FileTypeWideText, false);
    // The pair must be replaced before the single \r, or each \r\n would turn into two line ends.
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    EXPECT_EQ(text, "Amazing Love\nHymn House used by permission: CCLI #");
    // The first and the last character are looked at, so a colour that reached just the start of
    // the new text would show.
    for (long at : {0L, control.GetTextLength() - 1}) {
        control.SetSel(at, at + 1);
        CHARFORMAT2W cf;
        control.GetCharFormat(cf);
        // With the automatic colour set, the colour value would not count, so the flag has to be
        // off before the value means anything.
        EXPECT_EQ(cf.dwEffects & CFE_AUTOCOLOR, 0u) << at;
        EXPECT_EQ(cf.crTextColor & 0xFFFFFF, red) << at;
    }
    control.SetRtf(wxString(), false);
}

// The documents a batch hands to a writer are packed elsewhere and written later, in the
// order of the saves: once written they are the bytes a plain save stores, a record saved
// twice keeps its last document, and a song undone in the meantime is no error.
TEST_F(SongLoadSaveTest, DocumentsHandedToAWriterAreStoredAsAPlainSaveStoresThem)
{
    // A missing record gives a text of its own, so it cannot be taken for an empty document.
    const auto cueBytes = [&](int record) {
        CDbStatement q(Lib(), "SELECT Cue FROM Songs WHERE Record=?");
        q.Bind(1, record);
        return q.Step() ? std::string(q.ColumnBytes(0)) : std::string("(no row)");
    };
    std::vector<std::unique_ptr<CLyricItem>> songs;
    for (int i = 0; i < 70; ++i) songs.push_back(SampleSong(wxString::Format("Song %d", i), wxString::Format("W-%d", i)));
    // Saved without a batch first, to have the bytes that the writer's version must match.
    ASSERT_TRUE(SaveSongToLibrary(*songs[0], true));
    const std::string plain = cueBytes(FindSongRecordInLibrary("Song 0", "W-0"));
    ASSERT_FALSE(plain.empty());

    // Encloses the whole batch, so rows and documents become lasting together at the commit.
    CLocalTransaction transaction(Lib());
    CCueDocumentWriter writer(Lib());
    CSongSaveBatch batch(Lib());
    batch.WriteDocumentsThrough(&writer);
    for (auto& song : songs) ASSERT_TRUE(SaveSongToLibrary(*song, true, &batch));
    // Song 0 is in the library twice by now, from the plain save and from the batch; the higher
    // number is the batch's record.
    const int first = int(CountRows(Lib(), "SELECT max(Record) FROM Songs WHERE Title='Song 0'"));
    const int last = FindSongRecordInLibrary("Song 69", "W-69");
    // Saved again under another cue name: the later document is the one kept.
    songs[69]->SetTitle("Renamed");
    // The cue title changed but not the song title or id, so this save finds the same record and
    // hands over a second document for it.
    ASSERT_TRUE(SaveSongToLibrary(*songs[69], false, &batch));
    {
        // Ends without a commit, so the row is taken back while its document is already with the
        // writer. The song itself is gone too, being a temporary of this one statement.
        CLocalTransaction undone(Lib());
        ASSERT_TRUE(SaveSongToLibrary(*SampleSong("Undone", "W-X"), true, &batch));
    }
    // The documents must be written before the commit, or they would not belong to the transaction
    // that holds their rows.
    writer.WriteAll();
    batch.Finish();
    transaction.Commit();

    EXPECT_EQ(cueBytes(first), plain);
    EXPECT_EQ(GetSongCueName(last), "Renamed");
    // Neither a missing nor an empty document may be left, which would mean that the writer passed
    // over a record.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs WHERE Cue IS NULL OR length(Cue)=0"), 0);
    EXPECT_EQ(FindSongRecordInLibrary("Undone", "W-X"), -1);
    ExpectSameFields(*songs[10], *Load(FindSongRecordInLibrary("Song 10", "W-10")));
}

// A song whatever road it came by (a script's cue, a drop, a service) is stored with no
// lyric line longer than a line may be, by a save of its own and by a save of many; the
// song handed over stays as it was.
TEST_F(SongLoadSaveTest, LongLyricLinesAreBrokenInWhatIsStored)
{
    // Without a single blank there is no word end to break at, so the line has to be cut at the
    // limit itself, into exactly three pieces.
    const wxString line(wxUniChar('x'), 3 * kMaxLyricLine);
    auto one = SampleSong("One", "L-1");
    auto many = SampleSong("Many", "L-2");
    // Stanza and slide are both lengthened, since the stored rows and the pages shown come from
    // different places.
    for (CLyricItem* song : {one.get(), many.get()}) {
        song->Content[0].Text = line;
        song->Slides[0].Text = line;
    }
    ASSERT_TRUE(SaveSongToLibrary(*one, true));
    // One result per song handed over, in a list.
    const std::vector<bool> saved = SaveSongsToLibrary({many.get()}, true);
    ASSERT_EQ(saved, std::vector<bool>{true});
    for (const auto& [song, title, id] : {std::tuple{one.get(), "One", "L-1"}, std::tuple{many.get(), "Many", "L-2"}}) {
        SCOPED_TRACE(title);
        // The breaking is done on what is stored; the caller's song keeps its long line.
        EXPECT_EQ(song->Content[0].Text, line);
        EXPECT_EQ(song->Slides[0].Text, line);
        const int record = FindSongRecordInLibrary(title, id);
        ASSERT_GT(record, 0);
        const wxString broken = line.Left(kMaxLyricLine) + "\r\n" + line.Left(kMaxLyricLine) + "\r\n" + line.Left(kMaxLyricLine);
        EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses WHERE Record=? AND Text=?", {record, broken}), 1);
        auto loaded = Load(record);
        ASSERT_FALSE(loaded->Content.empty());
        EXPECT_FALSE(HasLongLyricLines(*loaded));
        wxString pages;
        for (const CVerse& slide : loaded->Slides)
            if (slide.SlideType == SlideVerse && slide.Number == 1) pages += slide.GetPageText();
        pages.Replace("\n", "");
        // The pages of verse 1 joined without their line ends must give the line again, so laying
        // out has neither lost nor repeated a character.
        EXPECT_EQ(pages, line);
    }

    // Rows another program's reader wrote, laid out when the record gets its document.
    const int rows = FindSongRecordInLibrary("One", "L-1");
    // Taking the document away and putting the long line straight into the row goes round the
    // save, so the breaking has to happen on conversion.
    ExecuteSql(Lib(), "UPDATE Songs SET Cue=NULL WHERE Record=?", {rows});
    ExecuteSql(Lib(), "UPDATE Verses SET Text=? WHERE Record=? AND Type=0 AND Number=1", {line, rows});
    CLyricItem converted;
    ASSERT_TRUE(LoadFromSongLibrary(converted, Lib(), rows, true, true));
    EXPECT_FALSE(HasLongLyricLines(converted));
    for (const CVerse& slide : converted.Slides)
        for (const wxString& shown : wxSplit(slide.GetPageText(), '\n', '\0')) EXPECT_LE(shown.length(), kMaxLyricLine);
}

// A song that cannot be loaded is reported in the interface's language.
TEST_F(SongLoadSaveTest, AnUnloadableSongIsReportedInTheInterfacesLanguage)
{
    // Title and song id are what the message quotes; the rest of the song stays empty.
    CLyricItem song;
    song.SongTitle = "Amazing Love";
    song.SongID = "U-0001";
    MessageBoxTestMode::Clear();
    ReportUnexpectedFormat(song);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "Song \"Amazing Love\" (U-0001) has unexpected format and could not be loaded.");

    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    MessageBoxTestMode::Clear();
    ReportUnexpectedFormat(song);
    // Back to the built-in language before the checks, as a failing ASSERT would leave the
    // function and the tests after it would run in Spanish.
    StringTable::SetCurrentModule(nullptr);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              wxString::FromUTF8("La canción \"Amazing Love\" (U-0001) tiene un formato inesperado y no se pudo cargar."));
}
