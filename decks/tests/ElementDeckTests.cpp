// The element deck's table, availability, palette order and row moves.
#include "decks/ElementDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

std::array<int, kElementCount> AllAt(int position)
{
    std::array<int, kElementCount> positions;
    positions.fill(position);
    return positions;
}

std::vector<int> Indexes(int first, int last)
{
    std::vector<int> out(last - first + 1);
    std::iota(out.begin(), out.end(), first);
    return out;
}

} // namespace

TEST(ElementTable, CommandsAndCueTypes)
{
    EXPECT_EQ(ElementToCommand(ElementLyric), 32773);
    EXPECT_EQ(ElementToCommand(ElementPdf), 40091);
    EXPECT_EQ(ElementToCommand(kNoElement), kNoElement);
    EXPECT_EQ(ElementToCommand(18), kNoElement);
    EXPECT_EQ(ElementCommandToCueType(32773), 5);
    EXPECT_EQ(ElementCommandToCueType(kInsertDvdCommand), 3);
    EXPECT_EQ(ElementCommandToCueType(kInsertFeedCommand), 3);
    EXPECT_EQ(ElementCommandToCueType(40091), 17);
    // The colour cues and commands outside the table have no cue type.
    EXPECT_EQ(ElementCommandToCueType(kInsertBlackCommand), kNoElement);
    EXPECT_EQ(ElementCommandToCueType(kInsertWhiteCommand), kNoElement);
    EXPECT_EQ(ElementCommandToCueType(32782), kNoElement);
    EXPECT_STREQ(GetElementKind(ElementGraphic)->profileKey, "Graphic");
    EXPECT_EQ(GetElementDisplayName(ElementGraphic), "Image");
    EXPECT_STREQ(GetElementKind(ElementSlideShow)->profileKey, "SlideShow");
    EXPECT_EQ(GetElementDisplayName(ElementSlideShow), "Slideshow");
}

TEST(ElementAvailabilityTests, EachTestGreysItsKindOnly)
{
    bool library = false, bible = false, dvd = false, slides = false, pdf = false;
    wxString capture;
    ElementAvailability a;
    a.songLibraryOpen = [&] { return library; };
    a.bibleVersionAvailable = [&] { return bible; };
    a.dvdInDrive = [&] { return dvd; };
    a.firstCaptureDevice = [&] { return capture; };
    a.slideShowEngineUsable = [&] { return slides; };
    a.pdfViewerInstalled = [&] { return pdf; };
    const std::vector<int> greyed = {ElementLyric, ElementBible, ElementVideoDvd, ElementVideoFeed, ElementSlideShow,
                                     ElementPdf};
    const std::vector<int> images = {18, 19, 20, 21, 22, 23};
    for (int index = 0; index < kElementCount; ++index) {
        const auto at = std::find(greyed.begin(), greyed.end(), index);
        EXPECT_EQ(IsElementAvailable(index, a), at == greyed.end()) << index;
        EXPECT_EQ(ElementImage(index, IsElementAvailable(index, a)),
                  at == greyed.end() ? index : images[at - greyed.begin()])
            << index;
    }
    library = bible = dvd = slides = pdf = true;
    capture = "USB Video";
    for (int index = 0; index < kElementCount; ++index) {
        EXPECT_TRUE(IsElementAvailable(index, a)) << index;
        EXPECT_EQ(ElementImage(index, true), index);
    }
    EXPECT_EQ(IsConditionalElement(ElementPdf), false);   // tested only when its row is added
    EXPECT_EQ(IsConditionalElement(ElementVideoDvd), true);
}

TEST(ElementOrderTests, StoredPositionsGiveThePalette)
{
    // No entries (every position read as 0): all eighteen in index order.
    EXPECT_EQ(ElementOrder(AllAt(0)), Indexes(0, 17));
    // Nothing shown at all once every kind is -1.
    EXPECT_TRUE(ElementOrder(AllAt(-1)).empty());
    // Equal positions follow each other in index order; -1 and 18 are not shown.
    std::array<int, kElementCount> positions = AllAt(-1);
    positions[ElementPdf] = 0;
    positions[ElementText] = 1;
    positions[ElementLyric] = 1;
    positions[ElementWeb] = 17;
    positions[ElementSound] = 18;
    EXPECT_EQ(ElementOrder(positions), (std::vector<int>{ElementPdf, ElementLyric, ElementText, ElementWeb}));
}

TEST(ElementOrderTests, SavedPositionsComeFromTheRowTextsWithoutCase)
{
    const std::vector<wxString> rows = {"pdf", GetElementDisplayName(ElementLyric), "IMAGE"};
    const std::array<int, kElementCount> positions = ElementPositions(rows);
    for (int index = 0; index < kElementCount; ++index) {
        const int expected = index == ElementPdf ? 0 : index == ElementLyric ? 1 : index == ElementGraphic ? 2 : -1;
        EXPECT_EQ(positions[index], expected) << index;
    }
    // And back: the palette shows the same rows again.
    EXPECT_EQ(ElementOrder(positions), (std::vector<int>{ElementPdf, ElementLyric, ElementGraphic}));
}

TEST(ElementRowMoves, ListViewMovesBeforeTheTargetOrToTheEnd)
{
    struct Case {
        int moved, target;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {0, 4, {1, 2, 3, 0}},   // below the last row: to the end
        {3, 0, {3, 0, 1, 2}},
        {1, 3, {0, 2, 1, 3}},
        {2, 2, {0, 1, 2, 3}},   // onto itself
        {2, 3, {0, 1, 2, 3}},   // before the next row: where it was
        {-1, 2, {0, 1, 2, 3}},
        {1, 5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> rows = {0, 1, 2, 3};
        MoveElementRow(rows, c.moved, c.target);
        EXPECT_EQ(rows, c.rows) << c.moved << " to " << c.target;
    }
}

TEST(ElementRowMoves, IconViewTakesTheHalfOfTheMarkedIcon)
{
    const wxRect mark(100, 10, 41, 50);   // the middle at 120
    EXPECT_EQ(IconViewDropTarget(5, 2, mark, wxPoint(125, 20)), 3);   // right half: after it
    EXPECT_EQ(IconViewDropTarget(5, 2, mark, wxPoint(119, 20)), 2);   // left half: before it
    EXPECT_EQ(IconViewDropTarget(5, 2, mark, wxPoint(10, 200)), 3);   // neither
    EXPECT_EQ(IconViewDropTarget(2, 2, mark, wxPoint(125, 20)), -1);  // its own mark
    EXPECT_EQ(IconViewDropTarget(2, -1, mark, wxPoint(125, 20)), -1);
}
