// The finder page's saved choices, texts, sections, fired page index, tile looks,
// scrolling, layout and dropped-text decoding.
#include "library/OleDb.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/SongFinder.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A settings file of its own in a fresh folder.
struct TempProfile {
    TempProfile() : file(wxString::FromUTF8(testsupport::MakeTempDir("profile")) + "/settings.ini") {}
    CProfileFile file;
};

TEST(FinderState, StoredValuesAndTheirBadForms)
{
    // Of these stored forms only "2" gives style 2. Numbers out of range, a negative one and text
    // that is no number all fall back to 1, so a damaged setting still yields a usable layout.
    const struct {
        const char* stored;
        int style;
    } styles[] = {{"0", 1}, {"1", 1}, {"2", 2}, {"3", 1}, {"-2", 1}, {"x", 1}};
    for (const auto& c : styles) {
        // A fresh file for each case keeps the value written for one form from being read back in
        // the next.
        TempProfile profile;
        profile.file.WriteProfileString("Versel", "ColumnStyle", c.stored);
        EXPECT_EQ(ReadFinderState(profile.file).columnStyle, c.style) << c.stored;
    }
    TempProfile profile;
    WriteFinderState(profile.file, {4, 2, 2});
    const FinderSavedState back = ReadFinderState(profile.file);
    EXPECT_EQ(back.lookFor, 4);
    EXPECT_EQ(back.group, 2);
    EXPECT_EQ(back.columnStyle, 2);
    EXPECT_EQ(ClampLookFor(4, 5), 4);
    // The second argument is a count, so with 5 choices the valid indexes run from 0 to 4. Index 5
    // goes back to the first choice, not to the nearest valid one.
    EXPECT_EQ(ClampLookFor(5, 5), 0);
    EXPECT_EQ(ClampLookFor(-1, 5), 0);
}

TEST(FinderStatus, CountTextsPerSourceKind)
{
    // The count picks the wording: 1 takes the singular, and 0 or a negative count says that
    // nothing was found. Kind 3 names no place but keeps the space after the noun, kinds 4 and 5
    // have no text, and language 10 drops the noun as well.
    const struct {
        int count, kind, language;
        const char* text;
    } cases[] = {
        {3, 0, 0, "Found 3 songs in library"},  {1, 0, 0, "Found 1 song in library"},
        {0, 1, 0, "No songs found in group"},   {2, 1, 0, "Found 2 songs in group"},
        {5, 3, 0, "Found 5 songs "},            {1, 3, 0, "Found 1 song "},
        {1, 2, 0, "Found 1 item in Worship set"}, {7, 6, 0, "Found 7 items in Synchora playlist"},
        {-1, 7, 0, "No items found in Synchora playlist"}, {4, 4, 0, ""}, {4, 5, 0, ""},
        {5, 3, 10, "Found 5 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderStatusText(c.count, c.kind, c.language), c.text) << c.count << " " << c.kind;
}

TEST(FinderSources, SelectionAfterGroupChanges)
{
    // Reason 0 moves the selection as an insertion at index does: with 3 selected, index 2 pushes
    // it to 4 and index 4 leaves it. Reason 1 acts like a removal: index 2 pulls 3 back to 2,
    // while index 3 takes the selected entry itself, so the selection returns to 0 and again is
    // set. A selection of -1 stays -1.
    const struct {
        int reason, index, selection, expected;
        bool again;
    } cases[] = {
        {2, 0, 3, 0, true},  {0, 2, 3, 4, false}, {0, 2, 2, 3, false}, {0, 4, 3, 3, false},
        {1, 2, 3, 2, false}, {1, 3, 3, 0, true},  {1, 4, 3, 3, false}, {0, 1, -1, -1, false},
    };
    for (const auto& c : cases) {
        const auto [selection, again] = SourceSelectionAfterChange(c.reason, c.index, c.selection);
        EXPECT_EQ(selection, c.expected) << c.reason << " " << c.index << " " << c.selection;
        EXPECT_EQ(again, c.again);
    }
}

class FinderGroupsRead : public LibraryTest {};

TEST_F(FinderGroupsRead, GroupsByNameAndAFailureKeepsWhatWasReadBeforeIt)
{
    std::vector<FinderSourceItem> items;
    ReadStandardSources(nullptr, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "(Entire Library)");

    OpenNewLibrary();
    // Groups read in name order through an index; the third row cannot be computed.
    for (const char* sql : {"DROP TABLE Groups", "CREATE TABLE GroupNames(Name TEXT)",
                            "CREATE INDEX GroupNamesByName ON GroupNames(Name)",
                            "INSERT INTO GroupNames VALUES ('Praise'),('Hymns'),('Anthems')",
                            "CREATE VIEW Groups AS SELECT CASE WHEN Name='Praise' THEN abs(-9223372036854775808) "
                            "ELSE length(Name) END AS GroupID, Name FROM GroupNames"}) {
        CDbStatement statement(Lib(), sql);
        statement.Step();
    }
    // The view gives the length of the name as GroupID. Anthems and Hymns are read first; Praise
    // comes third, where abs() of the lowest 64-bit number overflows and the read fails.
    EXPECT_THROW(ReadStandardSources(&Lib(), items), COLEDBException);
    // The fixed entry and the two groups read before the failure remain. The entry left by the
    // first call is not kept as a fourth.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text, "Anthems");
    EXPECT_EQ(items[1].id, "7");
    EXPECT_EQ(items[2].text, "Hymns");
    EXPECT_EQ(items[2].kind, 1);
}

// Number is fixed at 1, which is where the captions "Verse 1" and "Chorus 1" come from. For a
// blank page, sub 1 makes it hidden and sub 0 leaves it shown.
CVerse Page(uint8_t type, int sub, const char* text)
{
    CVerse slide(type);
    slide.Number = 1;
    slide.Sub = sub;
    slide.Text = text;
    return slide;
}

TEST(FinderSections, HiddenBlankPagesAreLeftOutAndCounted)
{
    CLyricItem song;
    song.Slides.Add(Page(SlideVerse, 0, "one\ntwo"));
    song.Slides.Add(Page(SlideBlank, 1, ""));
    song.Slides.Add(Page(SlideChorus, 0, "three"));
    song.Slides.Add(Page(SlideBlank, 0, ""));
    const auto sections = SongSections(song);
    ASSERT_EQ(sections.size(), 3u);
    // Line ends turn from a bare line feed into carriage return and line feed in the section text.
    EXPECT_EQ(sections[0].text, "one\r\ntwo");
    EXPECT_EQ(sections[0].caption, "Verse 1");
    EXPECT_EQ(sections[1].caption, "Chorus 1");
    // The flags cover the stored pages, hidden ones included, so there are four of them for three
    // sections. ToStoredPageIndex takes flags of this form.
    EXPECT_EQ(HiddenBlankPages(song), (std::vector<bool>{false, true, false, false}));
}

TEST(FinderSections, ShownPageToStoredPage)
{
    // A hidden blank page before page 3: shown page 3 is the item's page 4.
    const std::vector<bool> hidden{false, false, true, false, false, false};
    const struct {
        int shown, stored;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 3}, {3, 4}, {6, 7}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ToStoredPageIndex(c.shown, hidden), c.stored) << c.shown;
    // Both leading pages are hidden, so shown page 0 is stored page 2 and shown page 1 is 3, one
    // past the last flag.
    EXPECT_EQ(ToStoredPageIndex(1, {true, true, false}), 3);
}

TEST(SectionTiles, LooksFollowMarkedAndFiredPages)
{
    // A tile's look is 2 when it is both marked and fired, 1 when it is just one of these and 0
    // otherwise. The second argument of UpdatePageLooks is the marked tile, the third the fired
    // one.
    std::vector<TileState> tiles(6);
    // A click on tile 2 marks and fires it; a click on its caption keeps look 2.
    UpdatePageLooks(tiles, 2, 2);
    EXPECT_EQ(tiles[2].look, 2);
    UpdatePageLooks(tiles, 2, 2);
    EXPECT_EQ(tiles[2].look, 2);
    // Tile 3 clicked, then the caption of tile 5.
    UpdatePageLooks(tiles, 3, 5);
    EXPECT_EQ(tiles[3].look, 1);
    EXPECT_TRUE(tiles[3].marked);
    EXPECT_FALSE(tiles[3].fired);
    EXPECT_EQ(tiles[5].look, 1);
    EXPECT_TRUE(tiles[5].fired);
    for (int i : {0, 1, 2, 4})
        EXPECT_EQ(tiles[static_cast<size_t>(i)].look, 0) << i;
}

TEST(SectionTiles, ScrollRangePageAndSteps)
{
    // The range is what does not fit: 1000 pixels of tiles in a view of 300 leave 700. Content
    // shorter than the view gives 0, not a negative range.
    const StripScroll scroll = ComputeStripScroll(20 * 50, 300);
    EXPECT_EQ(scroll.range, 700);
    EXPECT_EQ(scroll.page, 70);
    EXPECT_EQ(ComputeStripScroll(100, 300).range, 0);

    // With 20 tiles in 1000 pixels a line is 50. A page is the view less one line, 300 - 50 = 250,
    // so 100 goes to 350. Results are held between 0 and the range of 700, as with 650 + 250 and a
    // thumb at 900.
    const struct {
        int position, code, thumb, expected;
    } steps[] = {
        {0, StripLineDown, 0, 50},  {0, StripLineUp, 0, 0},      {100, StripPageDown, 0, 350},
        {650, StripPageDown, 0, 700}, {200, StripPageUp, 0, 0},  {10, StripThumb, 420, 420},
        {10, StripThumb, 900, 700}, {10, StripOther, 0, 10},
    };
    for (const auto& s : steps)
        EXPECT_EQ(StripScrollPosition(s.position, s.code, s.thumb, 1000, 20, 300), s.expected) << s.code;
    // Without tiles there is no line height to divide out, and the position stays as it was.
    EXPECT_EQ(StripScrollPosition(40, StripLineDown, 0, 0, 0, 300), 40);

    // The count runs against the sign of delta. One notch is 120 and three lines make one step, so
    // 6 lines give 2 and -240 at 3 lines gives 2, but a setting of 1 line still moves one step. A
    // setting of -1 lines means whole pages.
    const struct {
        int delta, lines;
        bool pages;
        int count;
    } wheels[] = {
        {120, 3, false, -1}, {120, 1, false, -1}, {120, 6, false, -2},
        {-240, 3, false, 2}, {-120, -1, true, 1},  {120, -1, true, -1},
    };
    for (const auto& w : wheels) {
        const WheelSteps got = StripWheelSteps(w.delta, w.lines);
        EXPECT_EQ(got.pages, w.pages) << w.delta << " " << w.lines;
        EXPECT_EQ(got.count, w.count) << w.delta << " " << w.lines;
    }
}

TEST(FinderTemplates, StateLabelIcons)
{
    EXPECT_EQ(TemplateStateIcon(true, true), 706);
    EXPECT_EQ(TemplateStateIcon(true, false), 708);
    EXPECT_EQ(TemplateStateIcon(false, false), 707);
    // A current template other than the default leaves the label hidden.
    EXPECT_EQ(TemplateStateIcon(false, true), 0);
}

TEST(FinderLayout, ListColumnsInBothStyles)
{
    FinderLayoutInput in;
    in.client = wxRect(0, 0, 401, 500);
    // The rectangle serves as a set of margins here: its y is the top inset, and 30 + 46 gives the
    // list top of 76.
    in.insets = wxRect(0, 30, 0, 0);
    // No placeholder 1023: 8 pixels from the left inset, 46 below the top inset.
    FinderColumns single = ComputeFinderColumns(in);
    EXPECT_EQ(single.list.GetLeft(), 8);
    EXPECT_EQ(single.list.GetTop(), 76);
    // wxRect's GetRight and GetBottom name the last pixel inside, so 1 is added to compare with an
    // edge.
    EXPECT_EQ(single.list.GetRight() + 1, 401 - 8);
    EXPECT_EQ(single.list.GetBottom() + 1, 500 - 8);
    EXPECT_EQ(single.content, single.list);
    // An odd width: the middle is the client right less half the width, truncated.
    in.dualColumn = true;
    const FinderColumns dual = ComputeFinderColumns(in);
    // Half of 401 is 200, so the middle is at 201 and the list ends at 193. It is 185 wide from 8,
    // and the content takes 195 from 201.
    EXPECT_EQ(dual.list.GetRight() + 1, 401 - 200 - 8);
    EXPECT_EQ(dual.content.GetLeft(), dual.list.GetRight() + 1 + 8);
    EXPECT_EQ(dual.content.width, dual.list.width + 10);
    EXPECT_EQ(dual.content.GetTop(), dual.list.GetTop());
    // A placeholder's position is taken as it stands, with neither inset nor margin added.
    in.hasPlaceholder = true;
    in.placeholder = wxPoint(3, 50);
    EXPECT_EQ(ComputeFinderColumns(in).list.GetTopLeft(), wxPoint(3, 50));
}

TEST(FinderDrops, TextFilesAsUtf16OrUtf8)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes; a plain C string would end at the first one.
    EXPECT_TRUE(LooksLikeUtf16("\xFF\xFEh\0i\0"sv));
    // Without a byte order mark, the zero bytes between the letters give UTF-16 away.
    EXPECT_TRUE(LooksLikeUtf16("h\0i\0!\0"sv));
    EXPECT_FALSE(LooksLikeUtf16("hi there"sv));
    EXPECT_FALSE(LooksLikeUtf16(""sv));
    EXPECT_EQ(DecodeDroppedText("\xFF\xFEh\0\xE9\0"sv), wxString::FromUTF8("h\xC3\xA9"));
    // The mark FE FF puts the high byte first, so 00 68 is "h". The mark itself is not part of the
    // decoded text.
    EXPECT_EQ(DecodeDroppedText("\xFE\xFF\0h\0i"sv), "hi");
    EXPECT_EQ(DecodeDroppedText("Gr\xC3\xBC\xC3\x9F"sv), wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"));
    // Only the first 10000 bytes are offered to the lyric import.
    const std::string big(10500, 'a');
    EXPECT_EQ(DecodeDroppedText(big).length(), 10000u);
}

} // namespace
