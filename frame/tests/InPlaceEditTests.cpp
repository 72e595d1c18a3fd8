// The texts of the script view's cells and the commit of its in-place editors: the
// advance seconds and when they fit the advance cell, the advance time each kind of
// row shows, and titles and notes going into cues and pages as one undo step.
#include "frame/EditingCommands.h"
#include "frame/InPlaceEdit.h"
#include "frame/ReportRecords.h"
#include "frame/ReportViewCore.h"

#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/ScriptDoc.h"

#include <gtest/gtest.h>

namespace {

// Milliseconds become seconds without rounding, so 1 gives "0.001". Fitting is not a matter of
// length alone: "2.5" fits while "100", also three characters, does not.
TEST(AdvanceText, SecondsWithoutTrailingZerosAndWhetherTheyFitTheCell)
{
    struct Case {
        int32_t ms;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {5000, "5", true},    {2500, "2.5", true},   {2050, "2.05", false}, {0, "0", true},
        {15000, "15", true},  {12500, "12.5", false}, {1, "0.001", false},  {100000, "100", false},
        {10000, "10", true},  {900, "0.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(FormatAdvanceSeconds(c.ms), c.text);
        // Uses the expected text and not the formatted one, so a formatting error does not also
        // show up as a fitting error.
        EXPECT_EQ(AdvanceTextFitsCell(c.text), c.fits);
    }
}

TEST(AdvanceText, EachRowKindTakesItsOwnAdvanceTime)
{
    CLyricItem song;
    song.Slides.RemoveAll();
    song.Slides.Add(CVerse(SlideVerse));
    song.Slides.Add(CVerse(SlideChorus));
    // The cue's own time differs from both page times, so the checks would notice if it were shown
    // in place of a page's.
    song.AdvanceTime = 9000;
    song.Slides[0].AdvanceTime = 2500;
    song.Slides[1].AdvanceTime = 12500;
    // A paged cue shows its first page, a page row its own page.
    EXPECT_EQ(GetEntryAdvanceTime(&song), 2500);
    // Page indexes count from 0, so 1 is the chorus with 12500.
    CPageItem second(&song, 1);
    EXPECT_EQ(GetEntryAdvanceTime(&second), 12500);

    CMediaItem image(CueTypeImage);
    // Without pages there is no page time to take, and the cue's own 7000 is shown.
    image.Slides.RemoveAll();
    image.AdvanceTime = 7000;
    EXPECT_EQ(GetEntryAdvanceTime(&image), 7000);

    CLoopItem control;
    control.AdvanceTime = 3000;
    EXPECT_EQ(GetEntryAdvanceTime(&control), 3000);
    EXPECT_EQ(GetEntryAdvanceTime(nullptr), 0);
}

// The script holds a lyric cue with two pages and an image cue without pages, the two kinds of
// target a commit can have. Edits go through the same command history as the view's other edits,
// so UndoCount shows how many steps a commit made.
class InPlaceEditTest : public ::testing::Test {
protected:
    InPlaceEditTest() : editing(core)
    {
        core.SetDocument(&doc);
        auto song = std::make_unique<CLyricItem>();
        song->Slides.RemoveAll();
        song->Slides.Add(CVerse(SlideVerse));
        song->Slides.Add(CVerse(SlideChorus));
        song->UniqueNumber = 1;
        song->Title = "Amazing";
        // The script owns the cue after release(); this pointer is only for access. After an undo
        // the tests fetch the cue from doc.Cues again, as the object may have been replaced.
        lyric = song.get();
        doc.Cues.Add(song.release());
        auto picture = std::make_unique<CMediaItem>(CueTypeImage);
        picture->Slides.RemoveAll();
        picture->UniqueNumber = 2;
        picture->Title = "Sunrise";
        image = picture.get();
        doc.Cues.Add(picture.release());
        doc.RenumberCues();
        core.RebuildRows();
    }
    ~InPlaceEditTest() override { doc.DeleteContents(); }

    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    CLyricItem* lyric = nullptr;
    CMediaItem* image = nullptr;
};

TEST_F(InPlaceEditTest, PageTitleIsCustomOnlyWhenItDiffersFromTheLabel)
{
    // Read before any edit, while the page still shows its generated label; the second commit
    // types exactly this text.
    const wxString label = lyric->GetPageLabel(1, true);
    CPageItem page(lyric, 1);
    int songUpdates = 0;
    const auto updater = [&songUpdates](CLyricItem&) { ++songUpdates; };

    // The flag beside the item chooses the text: false for the title, true for the notes. The
    // updater is called once per commit.
    ASSERT_TRUE(CommitInPlaceText(editing, {&page, false}, "Refrain", updater));
    EXPECT_EQ(lyric->Slides[1].Title, "Refrain");
    EXPECT_EQ(lyric->Slides[1].TitleType, 1);

    // Typed back to the generated label: the page follows its label again.
    CPageItem again(lyric, 1);
    ASSERT_TRUE(CommitInPlaceText(editing, {&again, false}, label, updater));
    EXPECT_EQ(lyric->Slides[1].TitleType, 0);
    // A lyric cue's library record follows instead of a new modification time.
    EXPECT_EQ(songUpdates, 2);
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 2u);

    // Only the second commit is taken back, so the page has its custom title again, together with
    // the title type 1 that marks it.
    editing.Undo();
    auto* restored = static_cast<CLyricItem*>(doc.Cues[0]);
    EXPECT_EQ(restored->Slides[1].Title, "Refrain");
    EXPECT_EQ(restored->Slides[1].TitleType, 1);
}

TEST_F(InPlaceEditTest, TitlesAndNotesAreOneUndoStepEach)
{
    // Set to zero so that any time stamped by the commit is greater.
    image->ModificationTime = 0;
    ASSERT_TRUE(CommitInPlaceText(editing, {image, false}, "Sunset"));
    EXPECT_EQ(image->Title, "Sunset");
    EXPECT_GT(image->ModificationTime, 0);
    EXPECT_TRUE(doc.IsModified());

    // The notes editor's line ends become line feeds; the cue's own notes are kept.
    ASSERT_TRUE(CommitInPlaceText(editing, {image, true}, "first\r\nsecond"));
    EXPECT_EQ(image->NotesType, 2);
    // "\r\n" counts as one break: two lines, with no empty line between them and no carriage
    // return left on the first.
    EXPECT_EQ(image->NotesLines, (std::vector<wxString>{"first", "second"}));
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 2u);

    // The notes were committed last, so this undo removes them and leaves the title "Sunset"; the
    // next one brings back "Sunrise".
    editing.Undo();
    auto* afterUndo = static_cast<CMediaItem*>(doc.Cues[1]);
    EXPECT_TRUE(afterUndo->NotesLines.empty());
    EXPECT_EQ(afterUndo->Title, "Sunset");
    editing.Undo();
    EXPECT_EQ(static_cast<CMainItem*>(doc.Cues[1])->Title, "Sunrise");
    editing.Redo();
    EXPECT_EQ(static_cast<CMainItem*>(doc.Cues[1])->Title, "Sunset");
}

TEST_F(InPlaceEditTest, PageNoteGoesToItsPageAndALockedScriptTakesNothing)
{
    // The note is stored on the page the item points to, index 0, and not in the lyric cue's own
    // notes.
    CPageItem page(lyric, 0);
    ASSERT_TRUE(CommitInPlaceText(editing, {&page, true}, "soft start"));
    EXPECT_EQ(lyric->Slides[0].Note, "soft start");

    doc.Locked = 1;
    CPageItem other(lyric, 1);
    EXPECT_FALSE(CommitInPlaceText(editing, {&other, true}, "loud"));
    EXPECT_FALSE(CommitInPlaceText(editing, {image, false}, "Dusk"));
    EXPECT_EQ(image->Title, "Sunrise");
    EXPECT_NE(lyric->Slides[1].Note, "loud");
    // The one step is the page note from before the lock; the refused commits added none.
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 1u);
    EXPECT_FALSE(CommitInPlaceText(editing, {nullptr, false}, "x"));
}

} // namespace
