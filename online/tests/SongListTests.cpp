// The song list's rows, sources, sorting, columns, tooltips and its fill from a library
// made in the test.
#include "library/OleDb.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/SongList.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

// A settings file of its own in a fresh folder.
struct TempProfile {
    TempProfile() : file(wxString::FromUTF8(testsupport::MakeTempDir("profile")) + "/settings.ini") {}
    CProfileFile file;
};

TEST(SongSourceEntry, ShortIdsBecomeTheirNumber)
{
    // A short id is read as a number and written back, which drops leading zeros and turns "abc"
    // into "0". The ten-character id keeps its zero, as online ids must survive unchanged, and an
    // empty id stays empty instead of becoming "0".
    const struct {
        const char* id;
        const char* stored;
    } cases[] = {
        {"0042", "42"}, {"abc", "0"}, {"007", "7"}, {"123456789", "123456789"},
        {"0123456789", "0123456789"}, {"", ""}, {"PL-99-abcdef", "PL-99-abcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSongSourceEntry(1, c.id).Id, c.stored) << c.id;
    EXPECT_EQ(CSongSourceEntry(1, "0042").IdValue(), 42);
    // The current-playlist source matches with an empty id of its own, whereas a playlist source
    // has to carry the same id as the current one.
    EXPECT_TRUE(CSongSourceEntry(SourceSynchoraCurrent, "").IsCurrentSyncPlaylist("5"));
    EXPECT_TRUE(CSongSourceEntry(SourceSynchoraPlaylist, "5").IsCurrentSyncPlaylist("5"));
    EXPECT_FALSE(CSongSourceEntry(SourceSynchoraPlaylist, "6").IsCurrentSyncPlaylist("5"));
}

TEST(SongListSort, CompareUInt64HighWordSignedLowWordUnsigned)
{
    // Comparing the high words as signed and then the low words as unsigned gives the usual order
    // of signed 64-bit numbers. With a signed low word 0xFFFFFFFF would count as -1 and sort
    // before 1. In the last case the high words, 1 and 0, decide before the low words are looked
    // at.
    const struct {
        int64_t a, b;
        int expected;
    } cases[] = {
        {5, 5, 0},
        {6, 5, 1},
        {0xFFFFFFFFll, 1, 1},               // the low word compares unsigned
        {-1, 1, -1},                        // the high word compares signed
        {0x100000000ll, 0xFFFFFFFFll, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareUInt64(&c.a, &c.b), c.expected) << c.a << " " << c.b;
}

TEST(SongListSort, TitlesCompareWithoutLeadingMarksAndCase)
{
    EXPECT_EQ(CompareTitles("\"Amazing Grace", "amazing grace"), 0);
    EXPECT_EQ(CompareTitles("'Tis So Sweet", "tis so sweet"), 0);
    // With its dots skipped the title compares as "Zion", which comes after "Abba". The results
    // are exactly 1 and -1, not just numbers of that sign.
    EXPECT_EQ(CompareTitles("...Zion", "Abba"), 1);
    EXPECT_EQ(CompareTitles("", "A"), -1);
}

TEST(SongListSort, ThreeClicksOnTitleGiveUpDownNatural)
{
    // The mode carries column and direction in one number: column 1 has 1 for ascending and 2 for
    // descending, column 3 has 5 and 6, and 0 is the natural order. A further click on a
    // descending column goes back to 0.
    int mode = 0;
    const int expected[] = {1, 2, 0};
    const int arrows[] = {ImageSortUp, ImageSortDown, ImageSortNone};
    for (int click = 0; click < 3; ++click) {
        mode = NextSortModeDeck(mode, 1, false);
        EXPECT_EQ(mode, expected[click]);
        // The images follow from the new mode, so the arrow has to be worked out after
        // NextSortModeDeck. Column 0 gives -1 in this layout, and the columns that are not sorted
        // give ImageSortNone.
        const std::vector<int> images = HeaderImagesDeck(mode, 1, false, false);
        EXPECT_EQ(images, (std::vector<int>{-1, arrows[click], ImageSortNone, ImageSortNone}));
    }
    // A new column starts ascending; column 0 returns to natural order.
    EXPECT_EQ(NextSortModeDeck(2, 3, false), 5);
    EXPECT_EQ(NextSortModeDeck(5, 0, false), 0);
    EXPECT_EQ(NextSortModeDeck(5, -1, false), 0);
}

TEST(SongListSort, AuthorColumnOfTheOnlineLayoutsSortsByAuthors)
{
    // The extra author column moves ID to column 3 and Date Modified to column 4, yet their modes
    // stay 3 and 5. A mode therefore names a sort key, not a position, and authors get 7 and 8
    // after the existing ones.
    const int mode = NextSortModeDeck(0, 2, true);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(HeaderImagesDeck(mode, 2, true, false),
              (std::vector<int>{-1, ImageSortNone, ImageSortUp, ImageSortNone, ImageSortNone}));
    EXPECT_EQ(NextSortModeDeck(0, 3, true), 3);   // ID
    EXPECT_EQ(NextSortModeDeck(0, 4, true), 5);   // Date Modified
    // SongSelect's natural order shows the down arrow on column 0.
    EXPECT_EQ(HeaderImagesDeck(0, 0, true, true)[0], ImageSortDown);
    // Once another column is sorted, column 0 gives up the arrow it shows for the natural order.
    EXPECT_EQ(HeaderImagesDeck(1, 1, true, true)[0], ImageSortNone);

    // Title, id, record and time would each put a first. Only the authors put b first, so the
    // result shows that mode 7 really uses them.
    CSongListEntry a("A", "1", 1, 0), b("B", "2", 2, 0);
    a.Online().Authors = "Zed";
    b.Online().Authors = "Amy";
    std::vector<CSongListEntry*> rows{&a, &b};
    SortSongRows(rows, mode, false);
    EXPECT_EQ(rows[0], &b);
}

TEST(SongListSort, TwoColumnTable)
{
    // The row is the present mode and the column is the one clicked. Column 0 goes 0, 1, 2, 0 and
    // column 1 goes 0, 3, 4, 0; a click on the other column starts that one ascending, as from 2
    // to 3.
    const int table[5][2] = {{1, 3}, {2, 3}, {0, 3}, {1, 4}, {1, 0}};
    for (int mode = 0; mode < 5; ++mode) {
        EXPECT_EQ(NextSortModeTwoColumn(mode, 0), table[mode][0]) << mode;
        EXPECT_EQ(NextSortModeTwoColumn(mode, 1), table[mode][1]) << mode;
        // A column number beyond the second acts like the second, while -1 goes back to the
        // natural order.
        EXPECT_EQ(NextSortModeTwoColumn(mode, 7), table[mode][1]) << mode;
        EXPECT_EQ(NextSortModeTwoColumn(mode, -1), 0);
    }
    // A mode outside the table is handed back unchanged.
    EXPECT_EQ(NextSortModeTwoColumn(6, 0), 6);
    EXPECT_EQ(HeaderImagesTwoColumn(2), (std::vector<int>{ImageSortDown, ImageSortNone}));
    EXPECT_EQ(HeaderImagesTwoColumn(3), (std::vector<int>{ImageSortNone, ImageSortUp}));
}

TEST(SongListSort, KeysAndDirections)
{
    // The ids differ in case on purpose: "x1" comes before "X2" only if case is ignored, since a
    // plain byte order puts capitals first.
    CSongListEntry a("beta", "X2", 7, 200), b("Alpha", "x1", 3, 100), c("gamma", "X3", 5, 300);
    c.Position = 0;
    a.Position = 1;
    b.Position = 2;
    // Modes 1 and 2 sort by title, 3 and 4 by id, 5 and 6 by time, the even one of each pair
    // descending. Mode 0 takes the record numbers 3, 5, 7, which gives b, c, a, or with byPosition
    // the positions 0, 1, 2, which gives c, a, b.
    const struct {
        int mode;
        bool byPosition;
        std::vector<const CSongListEntry*> order;
    } cases[] = {
        {1, false, {&b, &a, &c}}, {2, false, {&c, &a, &b}}, {3, false, {&b, &a, &c}},
        {4, false, {&c, &a, &b}}, {5, false, {&b, &a, &c}}, {6, false, {&c, &a, &b}},
        {0, false, {&b, &c, &a}}, {0, true, {&c, &a, &b}},
    };
    for (const auto& k : cases) {
        std::vector<CSongListEntry*> rows{&a, &b, &c};
        SortSongRows(rows, k.mode, k.byPosition);
        EXPECT_EQ(std::vector<const CSongListEntry*>(rows.begin(), rows.end()), k.order) << k.mode;
    }
    // An unknown mode calls the rows equal, so a stable sort by it changes nothing.
    EXPECT_EQ(CompareSongRows(a, b, 9, false), 0);
}

// Clicks on a column in turn sort from whatever order the last click left, and equal keys
// keep that order; a row compares as CompareSongRows says, whatever way the sort gets there.
TEST(SongListSort, ChainedClicksKeepEqualRowsInTheirOrder)
{
    // The rows are made to tie or nearly tie: titles that differ in case or leading marks,
    // accented letters in both cases, negative times, and two times with the same high word where
    // the low word has its top bit set. The first and last rows have the same texts, record and
    // time, so a sort by one of these keys can tell them apart only by their earlier order.
    const struct {
        const char* title;
        const char* id;
        int record;
        int64_t time;
        const char* authors;
    } fields[] = {
        {"Amazing Grace", "a1", 4, 100, "Newton"},
        {"amazing grace", "A1", 2, 100, "newton"},
        {"...Amazing grace", "b2", 9, -5, "(Newton)"},
        {"\"Amazing Grace\"", "B2", 1, int64_t{1} << 40, "Newton, John"},
        {"\xc3\x89glise", "e", 7, int64_t{3} << 32, "\xc3\x89mile"},
        {"\xc3\xa9glise", "E", 7, (int64_t{3} << 32) | 0x80000000, "\xc3\xa9mile"},
        {"Zion", "z", 3, -5, ""},
        {"", "", 0, 0, ""},
        {"  ", "a1", 0, 0, "-"},
        {"10,000 Reasons", "1", 5, 100, "Redman"},
        {"Amazing Grace", "a1", 4, 100, "Newton"},
    };
    // This vector owns the entries and the others hold bare pointers into them, so it has to
    // outlive every list below. Growing it moves the owners, not the entries.
    std::vector<std::unique_ptr<CSongListEntry>> owned;
    for (const auto& f : fields) {
        owned.push_back(std::make_unique<CSongListEntry>(wxString::FromUTF8(f.title), f.id, f.record, f.time));
        owned.back()->Online().Authors = wxString::FromUTF8(f.authors);
        // The size is taken after the entry was added, so the positions run 1, 2, 0, 1 and so on.
        // Rows share them, which gives the sort by position ties as well.
        owned.back()->Position = static_cast<int>(owned.size() % 3);
    }
    std::vector<CSongListEntry*> given;
    for (const auto& entry : owned)
        given.push_back(entry.get());
    std::vector<CSongListEntry*> reversed(given.rbegin(), given.rend());
    std::vector<CSongListEntry*> shuffled = given;
    // The fixed seed gives the same shuffle on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::shuffle(shuffled.begin(), shuffled.end(), random);

    // The modes 0 to 8 all occur. Some follow themselves, some their own reverse and some another
    // key, because a shortcut in the sort, such as turning a sorted list round, would disturb
    // equal rows in just these sequences.
    const int clicks[] = {1, 2, 0, 1, 2, 2, 1, 1, 3, 4, 3, 5, 6, 5, 7, 8, 7, 0, 2, 1};
    for (const bool byPosition : {false, true}) {
        for (const auto& start : {given, reversed, shuffled}) {
            std::vector<CSongListEntry*> rows = start;
            for (const int mode : clicks) {
                // The expected order starts from the rows as the last click left them, before
                // SortSongRows changes them. Pointers are compared, so even two rows with equal
                // contents may not change places.
                std::vector<CSongListEntry*> expected = rows;
                std::stable_sort(expected.begin(), expected.end(), [&](const CSongListEntry* a, const CSongListEntry* b) {
                    return CompareSongRows(*a, *b, mode, byPosition) < 0;
                });
                SortSongRows(rows, mode, byPosition);
                // A wrong order would be the start of the next click and spoil the later results,
                // so the test stops at the first one.
                ASSERT_EQ(rows, expected) << "mode " << mode << (byPosition ? " by position" : "");
            }
        }
    }
}

TEST(SongListColumns, DeckWidthsAreScaledOnlyAsDefaults)
{
    TempProfile profile;
    auto columns = DeckColumns(&profile.file, 144);
    ASSERT_EQ(columns.size(), 4u);
    // At 144 DPI the defaults are 1.5 times their size at 96, so a title width of 225 stands for
    // 150.
    EXPECT_EQ(columns[0].width, 23);
    EXPECT_EQ(columns[1].caption, "Title");
    EXPECT_EQ(columns[1].width, 225);
    EXPECT_EQ(columns[2].width, 120);
    EXPECT_EQ(columns[3].width, 150);
    // Widths kept by a destroyed list come back unchanged, whatever the DPI.
    SaveDeckColumnWidths(profile.file, 201, 77, 99);
    columns = DeckColumns(&profile.file, 192);
    EXPECT_EQ(columns[1].width, 201);
    EXPECT_EQ(columns[2].width, 77);
    EXPECT_EQ(columns[3].width, 99);
    // The middle width is kept as plain text under this key. Renaming the key would lose the
    // widths users already have.
    EXPECT_EQ(profile.file.GetString("Versel", "ColWidth2"), "77");

    // The second number is taken off the width before it is shared out: 317 - 17 = 300. The second
    // column gets what the first leaves, 300 - 198 = 102, and with a last argument of 1 the 17
    // pixels are added to it again.
    const auto dialog = TwoColumnColumns(317, 17, 0);
    EXPECT_EQ(dialog[0].width, 198);   // 300 × 33 / 50
    EXPECT_EQ(dialog[1].width, 102);
    EXPECT_EQ(TwoColumnColumns(317, 17, 1)[1].width, 119);
}

TEST(SongListFields, InfoIsTheNotesBit)
{
    // The low seven bits pass through as they are, bit 128 becomes the notes field, and bits above
    // it are dropped, so a mask of 0x100 leaves no field to search.
    EXPECT_EQ(SearchFieldsFromMask(127), 127u);
    EXPECT_EQ(SearchFieldsFromMask(128 | 1), SONG_SEARCH_TITLE | SONG_SEARCH_NOTES);
    EXPECT_EQ(SearchFieldsFromMask(0x100), 0u);
}

TEST(SongListToolTip, LyricPartCutAfter403Characters)
{
    // "\n" + "V1" + ":\n" + text + "\n" is text + 6 characters.
    const auto tipFor = [](size_t textLength) {
        return FormatToolTip("Song", "S-1", "Song", 0, {{"V1", wxString(textLength, 'a')}}, false);
    };
    // The head does not count towards the limit. A time of 0 leaves the date empty but keeps its
    // line.
    const wxString head = "Title: Song (S-1)\nCue: Song\nModified: \n";
    EXPECT_EQ(tipFor(397), head + "\nV1:\n" + wxString(397, 'a') + "\n");
    // With 398 letters the part has 404 characters. The first 400 are the 5 before the text and
    // 395 letters, and the three dots bring the part back to 403.
    EXPECT_EQ(tipFor(398), head + ("\nV1:\n" + wxString(398, 'a') + "\n").Left(400) + "...");
    EXPECT_TRUE(tipFor(10).StartsWith("Title: Song (S-1)\nCue: Song\nModified: \n"));
    // Two parts at the most are shown, each after an empty line, so "V2" is missing. The last
    // argument puts the line about the unlinked song in front.
    const wxString two = FormatToolTip("T", "I", "C", 0, {{"V1", "one"}, {"C", "two"}, {"V2", "three"}}, true);
    EXPECT_EQ(two, "Unlinked Synchora song:\nTitle: T (I)\nCue: C\nModified: \n\nV1:\none\n\nC:\ntwo\n");
}

class SongListLibraryTest : public LibraryTest {
protected:
    int AddSong(const char* id, const char* title, const char* lyric)
    {
        const int record =
            InsertSongRecord(wxString::FromUTF8(id), wxString::FromUTF8(title), "", "", "", "", "", 0, 0, 0, "");
        // ASSERT_GT would not compile here, since it returns without a value and this method
        // returns the record.
        EXPECT_GT(record, 0);
        EXPECT_TRUE(InsertVerseRow(nullptr, record, 0, 1, wxString::FromUTF8(lyric), false));
        return record;
    }
    std::vector<wxString> Titles(const wxString& text, unsigned fields, const CSongSourceEntry& source)
    {
        std::vector<wxString> titles;
        for (const auto& row : ReadLibraryRows(Lib(), text, fields, source, true))
            titles.push_back(row->Title);
        // Sorting makes the comparison independent of the order in which the library gives its
        // rows.
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

TEST_F(SongListLibraryTest, SearchesGroupsAndSelection)
{
    OpenNewLibrary();
    AddSong("1", "Lord's Prayer", "Our Father");
    const int grace = AddSong("2", "Amazing Grace", "how sweet the sound");
    AddSong("3", "Holy Holy", "Lord God almighty");
    const int group = AddSongGroup("Easter");
    ASSERT_GT(group, 0);
    ASSERT_TRUE(InsertSongGroupRowInLibrary(grace, group));

    const CSongSourceEntry all(SourceLibrary, "");
    // The apostrophe has to arrive as part of the search text and must not end a quoted string in
    // the query.
    EXPECT_EQ(Titles("Lord's", SONG_SEARCH_TITLE, all), std::vector<wxString>{"Lord's Prayer"});
    // Case is ignored, and "Holy Holy" is found by its lyric alone, as its title has no "lord".
    EXPECT_EQ(Titles("lord", SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS, all),
              (std::vector<wxString>{"Holy Holy", "Lord's Prayer"}));
    EXPECT_EQ(Titles("", 127, all).size(), 3u);
    // A group source's id "00<n>" filters on the group's number.
    const CSongSourceEntry easter(SourceSongGroup, wxString::Format("00%d", group));
    EXPECT_EQ(Titles("", 127, easter), std::vector<wxString>{"Amazing Grace"});
    // A group that does not exist gives no rows; it must not fall back to the whole library.
    EXPECT_TRUE(Titles("", 127, CSongSourceEntry(SourceSongGroup, "999")).empty());

    auto rows = ReadLibraryRows(Lib(), "", 127, all, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Image, ImageInLibrary);
    // A line feed as the title asks for no particular song and selects the first row. Otherwise
    // title and id must both match, the title with its case, or the result is -1.
    EXPECT_EQ(FillSelectionRow(rows, "\n", ""), 0);
    EXPECT_EQ(FillSelectionRow(rows, "Amazing Grace", "2"), 1);
    EXPECT_EQ(FillSelectionRow(rows, "amazing grace", "2"), -1);
    EXPECT_EQ(FillSelectionRow(rows, "Amazing Grace", "9"), -1);
}

TEST_F(SongListLibraryTest, DatabaseFailureRaises)
{
    OpenNewLibrary();
    AddSong("1", "One", "text");
    // Without its table the search has to raise. An empty result would look like a search that
    // found nothing.
    CDbStatement drop(Lib(), "DROP TABLE Songs");
    drop.Step();
    EXPECT_THROW(ReadLibraryRows(Lib(), "x", SONG_SEARCH_TITLE, CSongSourceEntry(0, ""), true), COLEDBException);
}

class FakeSets : public ITeamlyreSets {
public:
    // The sets are handed out by reference, so the test can see in its own vector what reading the
    // rows did to an item's SongState.
    const std::vector<CTeamlyreListSet>& GetSets() const override { return sets; }
    std::vector<CTeamlyreListSet> sets;
};

TEST(SongListTeamlyre, SetRowsTakeTheirPicturesAndLibrarySongs)
{
    FakeSets data;
    CTeamlyreListSet set;
    set.SetId = 12;
    // An item has its title, whether it is a song, its SongState, and the title and id of its
    // library song. State 1 claims a library song and 2 says there is none.
    set.Items = {{"Welcome", false, 0, "", ""},
                 {"Here", true, 1, "Here I Am", "H-1"},
                 {"Gone", true, 1, "Gone Song", "G-1"},
                 {"New", true, 2, "", ""}};
    data.sets.push_back(set);
    data.sets.push_back({13, "Other", {{"X", true, 2, "", ""}}});
    // The id "012" is stored as 12 and picks the first set, so the song of set 13 adds no row. The
    // two functions stand in for the library and know one song, record 42.
    const auto rows = ReadTeamlyreRows(
        data, CSongSourceEntry(SourceTeamlyreSet, "012"),
        [](const wxString& title, const wxString&) { return title == "Here I Am" ? 42 : -1; },
        [](int record) { return record == 42 ? int64_t{1000} : int64_t{0}; });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->Image, ImageSortNone);
    EXPECT_EQ(rows[1]->Image, ImageInLibrary);
    // A song that is found shows its library title, not the item's own "Here". One that is not
    // found keeps the item's title, as "Gone" does below.
    EXPECT_EQ(rows[1]->Title, "Here I Am");
    EXPECT_EQ(rows[1]->Record, 42);
    EXPECT_EQ(rows[1]->ModificationTime, 1000);
    EXPECT_EQ(rows[2]->Image, ImageNotInLibrary);   // its song left the library
    EXPECT_EQ(data.sets[0].Items[2].SongState, 2);
    EXPECT_EQ(rows[2]->Title, "Gone");
    EXPECT_EQ(rows[3]->Image, ImageNotInLibrary);
}

} // namespace
