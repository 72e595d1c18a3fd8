// Cues arriving from outside the view's own edits: pasted at the selection or appended
// at the end of the script, each one undoable step with fresh unique numbers; a locked
// script takes none; and the enabling of Cut, Copy and Paste.
#include "frame/ScriptClipboard.h"

#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "model/UndoManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the cue tree as text by calling itself on a section's Children: numbers are parted by one
// space and a section's children stand in brackets right after its number. The fixture's script
// reads "1 2[3]", so one string comparison checks numbers, order and nesting together. An empty
// list gives an empty string.
std::string Shape(const CMainItemArray& cues)
{
    std::string out;
    for (CItem* item : cues) {
        auto* cue = static_cast<CMainItem*>(item);
        // Only the first cue of a list finds out empty, so no space leads or trails.
        if (!out.empty())
            out += ' ';
        out += std::to_string(cue->UniqueNumber);
        if (cue->GetCueType() == CueTypeSection)
            out += '[' + Shape(static_cast<CSectionItem*>(cue)->Children) + ']';
    }
    return out;
}

class ScriptArrivalTest : public ::testing::Test {
protected:
    // Passing core to editing relies on the member order below: core is declared before editing
    // and so is already constructed here.
    ScriptArrivalTest() : editing(core)
    {
        core.SetDocument(&doc);
        // text 1, section 2 [comment 3]
        Add(new CTextItem, 1);
        section = static_cast<CSectionItem*>(Add(new CSectionItem, 2));
        Add(new CCommentItem, 3, section);
        // Far above the hand-set numbers 1 to 3, so a number from 100 up in a result can only have
        // been given on arrival.
        doc.NextUniqueNumber = 100;
        // Must be set before RebuildRows, so that comment 3 and the section's end row get rows of
        // their own.
        section->Expanded = 1;
        core.RebuildRows();
    }
    // A destructor's body runs before its members are destroyed, so the cues go while doc, core
    // and editing still exist.
    ~ScriptArrivalTest() override { doc.DeleteContents(); }

    // Puts a cue into the script directly, past the editing commands, so the fixture itself leaves
    // no undo step. It hands back the same pointer, which the constructor casts to keep the
    // section.
    CMainItem* Add(CMainItem* cue, int32_t uid, CSectionItem* into = nullptr)
    {
        cue->UniqueNumber = uid;
        if (into) {
            // A child's place is the section's own plus one plus the children already there: with
            // section 2 at index 1 and no children yet, comment 3 gets 1 + 1 + 0 = 2.
            cue->Index = into->Index + 1 + into->Children.GetSize();
            into->InsertChild(cue, into->Children.GetSize());
        } else {
            doc.Cues.Add(cue);
        }
        doc.RenumberCues();
        return cue;
    }
    // Builds an insert command holding count comment cues that all carry the same number, so a
    // paste of two also has a duplicate to resolve. A count of 0 gives a command without cues.
    static std::unique_ptr<CCueCommand> Arriving(int count = 1)
    {
        auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
        for (int i = 0; i < count; ++i) {
            auto* cue = new CCommentItem;
            cue->UniqueNumber = 7;   // as it came: the script gives it a number of its own
            command->Add(cue);
        }
        return command;
    }

    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    CSectionItem* section = nullptr;
};

TEST_F(ScriptArrivalTest, AppendedCueEndsTheScriptOutsideTheLastSectionAsOneUndoStep)
{
    ASSERT_TRUE(AppendCues(core, editing, Arriving()));
    // The bracket closes before 100: the new cue stands at the top level, not among the children
    // of the section that ended the script.
    EXPECT_EQ(Shape(doc.Cues), "1 2[3] 100");
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 1u);
    EXPECT_TRUE(doc.IsModified());
    // The new cue is selected.
    CItem* selected = core.GetFocusedCue();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetUniqueNumber(), 100);

    editing.Undo();
    EXPECT_EQ(Shape(doc.Cues), "1 2[3]");
}

TEST_F(ScriptArrivalTest, AppendToAnEmptyScript)
{
    doc.DeleteContents();
    core.RebuildRows();
    ASSERT_TRUE(AppendCues(core, editing, Arriving()));
    // The expected number is still 100, so emptying the script must not set NextUniqueNumber back.
    EXPECT_EQ(Shape(doc.Cues), "100");
}

TEST_F(ScriptArrivalTest, PastingTwiceGivesTwoSetsOfUniqueNumbersUndoneOneByOne)
{
    core.Rows().ClearSelection();
    // Row 0 is selected alone, since the place of the paste depends on the selection.
    core.Rows().SelectRow(0);   // text 1: pasted cues follow it
    ASSERT_TRUE(PasteCues(core, editing, Arriving(2)));
    ASSERT_TRUE(PasteCues(core, editing, Arriving(2)));
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 2u);
    const std::string shape = Shape(doc.Cues);
    EXPECT_EQ(shape.substr(0, 2), "1 ");
    EXPECT_NE(shape.find("100"), std::string::npos);
    EXPECT_NE(shape.find("103"), std::string::npos);
    // GetSize counts top-level cues only: text 1, section 2 and the four pasted ones, numbered 100
    // to 103, make 6; comment 3 is not counted.
    EXPECT_EQ(doc.Cues.GetSize(), 6);
    // Takes back the later paste alone, so 102 and 103 go and 6 cues become 4.
    editing.Undo();
    EXPECT_EQ(doc.Cues.GetSize(), 4);
    EXPECT_EQ(Shape(doc.Cues).find("102"), std::string::npos);
    EXPECT_EQ(Shape(doc.Cues).find("103"), std::string::npos);
    editing.Undo();
    EXPECT_EQ(Shape(doc.Cues), "1 2[3]");
}

TEST_F(ScriptArrivalTest, LockedScriptOrEmptyArrivalInsertsNothing)
{
    // Tried before the lock is set, so that the missing cues alone cause the refusal.
    EXPECT_FALSE(AppendCues(core, editing, Arriving(0)));
    doc.Locked = 1;
    EXPECT_FALSE(AppendCues(core, editing, Arriving()));
    EXPECT_FALSE(PasteCues(core, editing, Arriving()));
    EXPECT_EQ(Shape(doc.Cues), "1 2[3]");
    // A refused arrival must not leave an empty step on the undo stack either.
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 0u);
}

TEST_F(ScriptArrivalTest, EnablingOfCutCopyAndPaste)
{
    auto* lyric = new CLyricItem;
    // Clears whatever pages the constructor made, so the lyric has exactly two and the row numbers
    // below hold.
    lyric->Slides.RemoveAll();
    lyric->Slides.Add(CVerse(SlideVerse));
    lyric->Slides.Add(CVerse(SlideVerse));
    lyric->Expanded = 1;
    Add(lyric, 4);
    core.RebuildRows();
    // rows: 0 text 1, 1 section 2, 2 comment 3, 3 end of section, 4 lyric 4, 5-6 its pages
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool locked;
        bool copy;
    };
    // The end row and the page rows belong to a cue but do not count as selecting it. The last
    // case repeats row 0 of the first with the lock on, so the lock alone turns the answer to
    // false.
    const Case cases[] = {
        {"media cue", {0}, false, true},
        {"section", {1}, false, true},
        {"comment", {2}, false, true},
        {"end row alone", {3}, false, false},
        {"page rows alone", {5, 6}, false, false},
        {"nothing", {}, false, false},
        {"locked", {0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Locked = c.locked ? 1 : 0;
        core.Rows().ClearSelection();
        for (int r : c.rows)
            core.Rows().SelectRow(r);
        EXPECT_EQ(CanCopySelectedCues(core), c.copy);
    }
    doc.Locked = 0;
    EXPECT_TRUE(CanPaste(core, true, false, false));
    EXPECT_FALSE(CanPaste(core, false, false, true));
    // With the second flag set the answer is true although the first is false; two lines on, the
    // same flag also outweighs the lock.
    EXPECT_TRUE(CanPaste(core, false, true, true));
    doc.Locked = 1;
    EXPECT_FALSE(CanPaste(core, true, false, true));
    EXPECT_TRUE(CanPaste(core, true, true, true));   // the editor's own paste
}

} // namespace
