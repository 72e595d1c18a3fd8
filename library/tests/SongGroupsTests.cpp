// Song groups and the song dialogs' rules on libraries made in the test: group rows,
// sorted insertion, new names, taking a group out of its songs, stanza entry, the picker's
// buttons, the wizard's introduction option and template file names.
#include "library/SongDialogRules.h"
#include "library/SongGroups.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"

namespace {

int SaveSong(const wxString& title, const std::vector<wxString>& groups) { return SaveTestSong(title, groups); }

// Loads the song again, so a test sees what was stored and not what it passed in. A failed load is
// reported and gives an empty list; ASSERT_TRUE cannot be used in a function that returns a value.
std::vector<wxString> GroupsOf(int record)
{
    CLyricItem song;
    EXPECT_TRUE(LoadFromCueRecord(song, record));
    return song.Groups;
}

std::vector<wxString> Names(const std::vector<SongGroupRow>& rows)
{
    std::vector<wxString> names;
    for (const SongGroupRow& row : rows)
        names.push_back(row.Name);
    return names;
}

class SongGroupsTest : public LibraryTest {
protected:
    // The base class has to set up first. Message boxes go into test mode before a library is
    // opened, so questions are answered from the queue and never wait for a user.
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        OpenNewLibrary();
    }
};

TEST(SongGroupRules, SortedInsertIgnoresCaseAndGoesAfterEquals)
{
    // The two spellings of Easter show where equals go: "EASTER" gets 4, after both of them, and
    // "advent" gets 1. Empty text sorts before everything at 0, and "Zion" gets 4, the size of the
    // list, which means append.
    const std::vector<wxString> items = {"Advent", "christmas", "Easter", "easter"};
    const struct {
        const char* text;
        int index;
    } cases[] = {{"Baptism", 1}, {"advent", 1}, {"EASTER", 4}, {"Zion", 4}, {"", 0}, {"Christmas", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(SortedInsertIndex(items, c.text), c.index) << c.text;
    EXPECT_EQ(SortedInsertIndex({}, "Any"), 0);
}

TEST(SongGroupRules, NewNamesMustStartWithLetterOrDigitAndBeNew)
{
    // The check knows nothing of the library; the caller supplies the look-up for names already
    // taken.
    const auto exists = [](const wxString& name) { return name.CmpNoCase("easter") == 0; };
    const struct {
        // Wide literals, because wxString converts narrow ones by the current locale, and that
        // changes in the loop below.
        const wchar_t* typed;
        unsigned message;
        const wchar_t* kept;
    } cases[] = {
        {L"Youth", 0, L"Youth"},
        {L"Youth  ", 0, L"Youth"},
        {L"7 Songs", 0, L"7 Songs"},
        {L"\u00C9glise", 0, L"\u00C9glise"},
        {L"\u4E2D\u6587", 0, L"\u4E2D\u6587"},
        {L" Youth", IDS_GROUP_NAME_START, L" Youth"},
        {L"-Youth", IDS_GROUP_NAME_START, L"-Youth"},
        {L"", IDS_GROUP_NAME_START, L""},
        {L"Easter", IDS_SONG_GROUP_EXISTS, L"Easter"},
        {L"EASTER ", IDS_SONG_GROUP_EXISTS, L"EASTER"},
    };
    // The same answers whatever the user's locale: under "C" the library's own
    // classification knows only ASCII letters.
    for (const char* locale : {"C.UTF-8", "C"}) {
        std::setlocale(LC_ALL, locale);
        for (const auto& c : cases) {
            // The name is passed as a variable because the check trims it in place. Only trailing
            // blanks go: "EASTER " becomes "EASTER" and is then found to exist, while " Youth"
            // keeps its blank and is refused for its start. Message 0 means accepted.
            wxString name(c.typed);
            EXPECT_EQ(CheckNewGroupName(name, exists), c.message) << wxString(c.typed) << " in " << locale;
            EXPECT_EQ(name, wxString(c.kept));
        }
    }
    // The locale belongs to the whole process, so it is set back to UTF-8 for the tests that
    // follow.
    std::setlocale(LC_ALL, "C.UTF-8");
}

TEST_F(SongGroupsTest, GroupRowsComeInNameOrderIgnoringCase)
{
    for (const char* name : {"christmas", "Advent", "Baptism"})
        ASSERT_GT(AddSongGroup(name), 0);
    std::vector<SongGroupRow> rows;
    ASSERT_TRUE(ReadSongGroups(rows));
    EXPECT_EQ(Names(rows), (std::vector<wxString>{"Advent", "Baptism", "christmas"}));
    // Advent was added second but is listed first, so this checks that each id stays with its own
    // name after sorting.
    EXPECT_EQ(rows[0].GroupID, FindSongGroupId("Advent"));
}

TEST_F(SongGroupsTest, GroupsOfSelectedSongsListEachGroupOnce)
{
    const int youth = SaveSong("First", {"Youth"});
    const int choir = SaveSong("Second", {"Choir"});
    SaveSong("Third", {"Elders"});
    std::vector<SongGroupRow> rows;
    ASSERT_TRUE(ReadGroupsOfSongs({youth, choir}, rows));
    // The rows come in name order, not in the order of the records passed, and Elders is left out
    // because its song was not asked for.
    EXPECT_EQ(Names(rows), (std::vector<wxString>{"Choir", "Youth"}));
    rows.clear();
    ASSERT_TRUE(ReadGroupsOfSongs({}, rows));
    EXPECT_TRUE(rows.empty());

    // Removing Youth from both rewrites only the first song.
    EXPECT_EQ(RemoveGroupsFromSongs({youth, choir}, {"Youth"}), 1);
    EXPECT_TRUE(GroupsOf(youth).empty());
    EXPECT_EQ(GroupsOf(choir), (std::vector<wxString>{"Choir"}));
    // Membership is kept in the SongGroups table as well as in the song, so both have to lose the
    // group.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM SongGroups WHERE Record=?", {youth}), 0);
}

TEST_F(SongGroupsTest, RemovingAGroupAsksOnceAndTakesItOutOfEverySong)
{
    const int a = SaveSong("Alpha", {"Easter", "Youth"});
    // The lower-case spelling joins the same group as Alpha's, so removing one id must clear both
    // songs.
    const int b = SaveSong("Beta", {"easter"});
    const int group = FindSongGroupId("Easter");
    ASSERT_GT(group, 0);
    // Boxes recorded earlier are dropped, so the count below belongs to this call alone. An answer
    // has to be queued before the call that asks.
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDOK);
    ASSERT_TRUE(RemoveGroupFromSongs(group));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "A group Easter refers to some songs. Do you want to remove it anyway?");
    EXPECT_EQ(GroupsOf(a), (std::vector<wxString>{"Youth"}));
    EXPECT_TRUE(GroupsOf(b).empty());
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM SongGroups WHERE GroupID=?", {group}), 0);
    // The Groups row is the caller's to delete.
    EXPECT_EQ(FindSongGroupId("Easter"), group);

    // A group no song uses asks nothing.
    const int unused = AddSongGroup("Unused");
    // No answer is queued here because no question may come.
    MessageBoxTestMode::Clear();
    EXPECT_TRUE(RemoveGroupFromSongs(unused));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(SongGroupsTest, CancellingOrAFailureLeavesEverySongAsItWas)
{
    const int a = SaveSong("Alpha", {"Easter"});
    const int b = SaveSong("Beta", {"Easter"});
    const int group = FindSongGroupId("Easter");
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(RemoveGroupFromSongs(group));
    EXPECT_EQ(GroupsOf(a), (std::vector<wxString>{"Easter"}));

    // The second song's save fails half way: the first song is not left rewritten.
    ExecuteSql(Lib(), "CREATE TRIGGER refuse BEFORE UPDATE ON Songs WHEN NEW.Title='Beta' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDOK);
    EXPECT_FALSE(RemoveGroupFromSongs(group));
    EXPECT_EQ(GroupsOf(a), (std::vector<wxString>{"Easter"}));
    EXPECT_EQ(GroupsOf(b), (std::vector<wxString>{"Easter"}));
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM SongGroups WHERE GroupID=?", {group}), 2);
    EXPECT_EQ(Lib().TransactionDepth(), 0);
}

TEST(SongDialogRules, StanzaNumbersAndEntry)
{
    CVerseArray10WithText content;
    // The first pair is written out because the element type of the list is deduced from it; bare
    // braces alone would give none.
    for (auto [type, number] : {std::pair{SlideVerse, 1}, {SlideVerse, 2}, {SlideChorus, 1}}) {
        // Starts as true so that the call has to set it to false for a new stanza.
        bool replaced = true;
        AddOrReplaceStanza(content, type, number, "text", &replaced);
        EXPECT_FALSE(replaced);
    }
    // Numbers run separately for each slide type: verses 1 and 2 lead to 3, and a type without
    // stanzas starts at 1.
    EXPECT_EQ(NextStanzaNumber(content, SlideVerse), 3);
    EXPECT_EQ(NextStanzaNumber(content, SlideChorus), 2);
    EXPECT_EQ(NextStanzaNumber(content, SlideBridge), 1);

    // Verse 3 goes before Chorus 1, Chorus 2 after it; an existing one takes the new text.
    EXPECT_EQ(AddOrReplaceStanza(content, SlideVerse, 3, "v3"), 2);
    EXPECT_EQ(AddOrReplaceStanza(content, SlideChorus, 2, "c2"), 4);
    bool replaced = false;
    EXPECT_EQ(AddOrReplaceStanza(content, SlideVerse, 2, "new", &replaced), 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(content.size(), 5u);
    EXPECT_EQ(content[1].Text, "new");

    // The content now has six items, but the blank one gets no entry in the list.
    content.emplace_back(0, SlideBlank);
    const auto entries = StanzaListEntries(content);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].Label, "Verse 3");
    EXPECT_EQ(entries[4].Label, "Chorus 2");

    // Valid numbers are 1 to 255, what an unsigned byte holds apart from 0. The check takes the
    // wider value, so 256 is refused before it could wrap to 0.
    for (auto [number, valid] : {std::pair{0L, false}, {1L, true}, {255L, true}, {256L, false}, {-3L, false}})
        EXPECT_EQ(IsValidStanzaNumber(number), valid) << number;
}

TEST(SongDialogRules, PickerButtonsFollowTheChosenList)
{
    // With multiple choice, Add needs a selected song and AddAll a listed one. With single choice
    // both need an empty chosen list and exactly one candidate: one selected of five listed allows
    // Add but not AddAll, and once a song is chosen both are off.
    const struct {
        bool multiple;
        int selected, listed, chosen;
        bool add, addAll, select;
        const char* count;
    } cases[] = {
        {true, 2, 5, 0, true, true, false, "No songs selected"},
        {true, 0, 5, 3, false, true, true, "Selected 3 songs"},
        {true, 1, 0, 1, true, false, true, "Selected 1 song"},
        {false, 1, 5, 0, true, false, false, "No songs selected"},
        {false, 1, 1, 0, true, true, false, "No songs selected"},
        {false, 1, 1, 1, false, false, true, "Selected 1 song"},
        {false, 2, 5, 0, false, false, false, "No songs selected"},
    };
    for (const auto& c : cases) {
        const SongPickerState state = ComputeSongPickerState(c.multiple, c.selected, c.listed, c.chosen);
        EXPECT_EQ(state.Add, c.add) << c.multiple << c.selected << c.listed << c.chosen;
        EXPECT_EQ(state.AddAll, c.addAll) << c.multiple << c.selected << c.listed << c.chosen;
        EXPECT_EQ(state.Select, c.select);
        // Remove and Clear work on the chosen list, so like Select they need at least one song in
        // it.
        EXPECT_EQ(state.Remove, c.select);
        EXPECT_EQ(state.Clear, c.select);
        EXPECT_EQ(state.CountText, c.count);
    }
}

TEST(SongDialogRules, IntroductionOptionChangesOnlyOnAFinishedFirstPass)
{
    // After a finished pass that was shown, the result is the opposite of the last argument: true
    // gives false, false gives true. A cancelled pass keeps the option at true although the last
    // argument would turn it off.
    EXPECT_FALSE(IntroductionOptionAfterPass(true, true, true, true));
    EXPECT_TRUE(IntroductionOptionAfterPass(true, true, false, true));   // cancelled
    EXPECT_TRUE(IntroductionOptionAfterPass(true, true, true, false));
    // Had the introduction been shown, a last argument of false would give true, as in the line
    // before; unshown, the option stays false.
    EXPECT_FALSE(IntroductionOptionAfterPass(false, false, true, false)); // not shown
}

TEST(SongDialogRules, TemplateFileNames)
{
    // With true, characters unfit for a file name are replaced: the colon by #, the question mark
    // by $. With false the name is kept as typed.
    EXPECT_EQ(TemplateFileNameIn("/t/", CueTypeLyric, "a:b?", true), "/t/Lyric - a#b$.cvt");
    EXPECT_EQ(TemplateFileNameIn("/t/", CueTypeLyric, "a:b?", false), "/t/Lyric - a:b?.cvt");
    // The other characters each become one hyphen and runs are not merged: the seven after z give
    // seven hyphens.
    EXPECT_EQ(TemplateFileNameIn("/t/", CueTypeText, "x/y\\z<>'\"*`|", true), "/t/Text - x-y-z-------.cvt");
    EXPECT_EQ(TemplateFileNameIn("/t/", 7, "Go", true), "/t/Script Control - Go.cvt");
}

} // namespace
