// The script view's edits over small hand-built scripts, each checked after undo and
// redo: insertion points around sections, section inserts, deleting a section with
// its children, Skip on a mixed selection, an executed pair, the gathering of the
// selection, updates from edited copies and linked command pairs.
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "frame/tests/ScriptBuilder.h"

#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The script as text: "uid" per cue, sections as "uid[child child]"; "*" marks a
// skipped cue.
std::string Shape(const CMainItemArray& cues)
{
    // Builds the picture the tests compare against, so order, nesting, numbers and skip marks are
    // all checked by one string comparison.
    std::string out;
    for (CItem* item : cues) {
        auto* cue = static_cast<CMainItem*>(item);
        if (!out.empty())
            out += ' ';
        out += std::to_string(cue->UniqueNumber);
        // Skip belongs to CPreNotesItem, so the kind of cue is asked first; the cast would be
        // invalid for a cue of another kind.
        if (cue->IsPreNotesItem() && static_cast<CPreNotesItem*>(cue)->Skip)
            out += '*';
        // A section runs Shape again on its own children, which gives the brackets. An empty
        // section still gets them: a new section numbered 100 reads "100[]".
        if (cue->GetCueType() == CueTypeSection)
            out += '[' + Shape(static_cast<CSectionItem*>(cue)->Children) + ']';
    }
    return out;
}

// Each test starts from a fresh script, "1 2[3 4] 5", with the view core and the editing commands
// attached to it. Tests select rows by unique number, run a command and compare ShapeNow with the
// expected text. The members are destroyed in reverse order, so the commands and the core go
// before the document they work on.
class EditingTest : public ::testing::Test {
protected:
    EditingTest() : editing(core)
    {
        core.SetDocument(&doc);
        // Stands in for the creation of new cues: command 33055 gives a section and every other id
        // a comment. The list receives the raw pointer, so nothing here frees the cue.
        editing.Hooks().createItems = [](int id, CMainItemArray& list) {
            // The cast gives both arms of the conditional a common type; pointers to two sibling
            // classes would not compile here.
            CMainItem* cue = id == 33055 ? static_cast<CMainItem*>(new CSectionItem) : new CCommentItem;
            list.Add(cue);
            return 1;
        };
        editing.Hooks().startTitleEdit = [this](int row) { titleEdits.push_back(row); };
        // text 1, section 2 [comments 3 4], text 5
        Add(new CTextItem, 1);
        section = static_cast<CSectionItem*>(Add(new CSectionItem, 2));
        Add(new CCommentItem, 3, section);
        Add(new CCommentItem, 4, section);
        Add(new CTextItem, 5);
        // New cues are numbered from 100, well clear of the hand-given 1 to 5, so a number of 100
        // or more in an expected shape is an inserted cue.
        doc.NextUniqueNumber = 100;
        // Expanded is set before the rows are rebuilt, because cues 3 and 4 need rows of their own
        // before a test can select them.
        section->Expanded = 1;
        core.RebuildRows();
    }
    ~EditingTest() override { doc.DeleteContents(); }

    // Takes over the raw pointer and passes it on to the builder; the returned pointer is only for
    // access. Without `into` the cue goes to the top level. The builder titles it after its
    // number, "cue 7" for 7, which the undo checks on titles rely on.
    CMainItem* Add(CMainItem* cue, int32_t uid, CSectionItem* into = nullptr)
    {
        return ScriptBuilder(doc).Add(std::unique_ptr<CMainItem>(cue), uid, into);
    }
    void Select(std::initializer_list<int32_t> uids) { Select(std::vector<int32_t>(uids)); }
    // Replaces the selection instead of adding to it. Rows are looked up through the cue, so call
    // it after RebuildRows whenever Expanded has changed.
    void Select(const std::vector<int32_t>& uids)
    {
        core.Rows().ClearSelection();
        for (int32_t uid : uids)
            core.Rows().SelectRow(core.GetRowIndexOfItem(doc.FindItem(uid, true)));
    }
    std::string ShapeNow() const { return Shape(doc.Cues); }
    // Undo gives `before`, redo gives `after` again.
    void ExpectUndoRedo(const std::string& before, const std::string& after)
    {
        // Expects the step under test to be the latest one and still done. It ends with the step
        // done again, so a test that needs the starting script back calls Undo once more.
        editing.Undo();
        EXPECT_EQ(ShapeNow(), before) << "after undo";
        editing.Redo();
        EXPECT_EQ(ShapeNow(), after) << "after redo";
    }

    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    CSectionItem* section = nullptr;
    // One entry per started title edit. The insertion test counts five from its six cases, since
    // the section case adds none and neither do the redos.
    std::vector<int> titleEdits;
};

TEST_F(EditingTest, InsertionPointsAroundSectionsWithUndoAndRedo)
{
    // One insertion: what is selected, whether section 2 is collapsed, the command, the resulting
    // shape, and whether the Section command is enabled for that selection.
    struct Case {
        const char* name;
        std::vector<int32_t> selected;
        bool collapsed;
        int command;
        const char* after;
        bool sectionEnabled;
    };
    // All cases start from "1 2[3 4] 5". With cue 3 selected a comment lands inside, "2[3 100 4]",
    // while a new section is moved out behind section 2, "2[3 4] 100[]".
    const Case cases[] = {
        {"no selection: first cue", {}, false, 32778, "100 1 2[3 4] 5", true},
        {"top-level cue: after it", {1}, false, 32778, "1 100 2[3 4] 5", true},
        {"expanded section: its first child", {2}, false, 32778, "1 2[100 3 4] 5", false},
        {"collapsed section: after it", {2}, true, 32778, "1 2[3 4] 100 5", true},
        {"cue in a section: after it, inside", {3}, false, 32778, "1 2[3 100 4] 5", false},
        {"section at a cue in a section: after the section", {3}, false, 33055, "1 2[3 4] 100[] 5", false},
    };
    const std::string original = ShapeNow();
    int previewRefreshes = 0;
    core.Hooks().restartLiveTimer = [&previewRefreshes] { ++previewRefreshes; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        previewRefreshes = 0;
        section->Expanded = c.collapsed ? 0 : 1;
        // The rows have to follow the changed Expanded before the selection is made, as a
        // collapsed section does not list its children.
        core.RebuildRows();
        Select(c.selected);
        EXPECT_EQ(*editing.IsCommandEnabled(33055), c.sectionEnabled);
        // The Section command is disabled inside a section; the insertion itself still
        // keeps sections out of sections.
        if (c.sectionEnabled || c.command != 33055)
            EXPECT_TRUE(editing.RunCommand(c.command));
        else
            EXPECT_TRUE(editing.CreateAndInsertCue(c.command, CInsertCueParams{}));
        EXPECT_EQ(ShapeNow(), c.after);
        // The new cue is selected.
        ASSERT_NE(core.GetFocusedCue(), nullptr);
        EXPECT_EQ(static_cast<CMainItem*>(core.GetFocusedCue())->UniqueNumber, 100);
        // The previews follow the new cue's selection.
        EXPECT_GE(previewRefreshes, 1);
        // This leaves the insertion done, so the Undo after it returns the script to the original
        // shape for the next case.
        ExpectUndoRedo(original, c.after);
        editing.Undo();
        EXPECT_EQ(ShapeNow(), original);
        // Every case expects its new cue to be number 100, so the counter is set back as well as
        // the script.
        doc.NextUniqueNumber = 100;
    }
    // A new comment starts the in-place edit of its title.
    EXPECT_EQ(titleEdits.size(), std::size(cases) - 1);
}

TEST_F(EditingTest, SeveralChosenFilesAreOneInsertionAndOneUndoStep)
{
    // The chooser gives three cues for one insert command.
    editing.Hooks().createItems = nullptr;
    // With the fixture's createItems hook cleared, the command gets its cues from these services.
    // The chooser clones the template three times and releases each clone into the output array.
    SetInsertCommandServices({[](CMainItem& templ, CMainItemArray& out, int, bool allowMany) {
                                  EXPECT_TRUE(allowMany);
                                  for (int i = 0; i < 3; ++i)
                                      out.Add(CloneItem(templ).release());
                              },
                              nullptr});
    Select({1});
    const std::string original = ShapeNow();
    ASSERT_TRUE(editing.RunCommand(32774));
    // The services are set through a free function and not on this fixture's objects, so they are
    // put back to empty here.
    SetInsertCommandServices({});
    // The three cues keep the chooser's order behind the selected cue 1 and are numbered 100 to
    // 102 in that order.
    EXPECT_EQ(ShapeNow(), "1 100 101 102 2[3 4] 5");
    ExpectUndoRedo(original, "1 100 101 102 2[3 4] 5");
    editing.Undo();
    EXPECT_EQ(ShapeNow(), original);
}

// Cues 3 and 4 are selected in their own right and also belong to the selected section 2, so the
// delete meets them twice and must still remove and restore them once.
TEST_F(EditingTest, DeletingASectionWithTwoChildrenRemovesItOnce)
{
    Select({2, 3, 4});
    CMainItemArray gathered;
    editing.GetSelectedCues(gathered);
    // The expanded section comes after its selected children. They show up twice in the text, once
    // by themselves and once inside the section that still holds them.
    EXPECT_EQ(Shape(gathered), "3 4 2[3 4]");
    // The array only borrowed the cues from the script. RemoveAll empties it without deleting
    // them, before the command takes them out of the script.
    gathered.RemoveAll();
    ASSERT_TRUE(editing.RunCommand(57632));
    EXPECT_EQ(ShapeNow(), "1 5");
    ExpectUndoRedo("1 2[3 4] 5", "1 5");
    editing.Undo();
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
}

TEST_F(EditingTest, SelectionGatheringOfExpandedSections)
{
    Select({3});
    CMainItemArray one;
    editing.GetSelectedCues(one);
    // A child selected alone comes without its section.
    EXPECT_EQ(Shape(one), "3");
    one.RemoveAll();
    // A collapsed section brings itself with its children.
    section->Expanded = 0;
    core.RebuildRows();
    Select({2, 5});
    CMainItemArray collapsed;
    editing.GetSelectedCues(collapsed);
    EXPECT_EQ(Shape(collapsed), "2[3 4] 5");
    collapsed.RemoveAll();
}

// Cue 1 is already skipped and cue 5 is not. The command counts as checked only when all selected
// cues are skipped, so the first run skips both and the second clears both.
TEST_F(EditingTest, SkipOnAMixedSelectionSkipsAllThenUnskipsAll)
{
    static_cast<CPreNotesItem*>(doc.FindItem(1, true))->Skip = 1;
    core.RebuildRows();
    Select({1, 5});
    // Starts as true so that the false below must have been written by the call.
    bool checked = true;
    EXPECT_TRUE(*editing.IsCommandEnabled(33345, &checked));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(editing.RunCommand(33345));
    EXPECT_EQ(ShapeNow(), "1* 2[3 4] 5*");
    editing.IsCommandEnabled(33345, &checked);
    EXPECT_TRUE(checked);
    // Undo gives each cue its own earlier state: cue 1 stays skipped, as it was before the
    // command, and only cue 5 loses the mark.
    ExpectUndoRedo("1* 2[3 4] 5", "1* 2[3 4] 5*");
    Select({1, 5});
    ASSERT_TRUE(editing.RunCommand(33345));
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
    ExpectUndoRedo("1* 2[3 4] 5*", "1 2[3 4] 5");
}

// Both comments come without numbers and receive 100 and 101 behind the selected cue 5. Redo has
// to bring back the same two numbers and not draw 102 and 103 from the counter.
TEST_F(EditingTest, PairExecutedAsOneCommandKeepsItsUniqueNumbers)
{
    Select({5});
    auto pair = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    pair->Add(new CCommentItem);
    pair->Add(new CCommentItem);
    editing.ExecuteCommand(std::move(pair));
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 100 101");
    EXPECT_EQ(core.Rows().GetSelectedCount(), 2);
    ExpectUndoRedo("1 2[3 4] 5", "1 2[3 4] 5 100 101");
}

// Cues from a deck: a jump aimed at a cue of the same insertion follows it to its new
// number; a jump aimed elsewhere, and every jump of an ordinary insertion, keeps its target.
TEST_F(EditingTest, JumpTargetsWithinADeckInsertionFollowTheirCues)
{
    struct Case {
        unsigned extraFlags;
        int32_t go, goLast;   // expected after the insertion
    };
    // The jump is inserted as 100 and the comment as 101. With the flag, Go changes from 7 to 101,
    // the comment's new number; without it Go stays 7. GoLast stays 1 both times, because cue 1 is
    // not part of the insertion.
    for (const Case& c : {Case{InsertKeepLoopTargets, 101, 1}, Case{0, 7, 1}}) {
        SCOPED_TRACE(c.extraFlags);
        doc.NextUniqueNumber = 100;
        Select({5});
        auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
        auto* jump = new CLoopItem(ControlScript);
        // 6 and 7 are numbers the cues bring along; the insertion replaces them with 100 and 101.
        jump->UniqueNumber = 6;
        jump->Go = 7;       // the comment that comes along
        jump->GoLast = 1;   // a cue of the script, not part of the insertion
        auto* target = new CCommentItem;
        target->UniqueNumber = 7;
        command->Add(jump);
        command->Add(target);
        editing.ExecuteCommand(std::move(command), c.extraFlags);
        auto* inserted = dynamic_cast<CLoopItem*>(doc.FindItem(100, true));
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->Go, c.go);
        EXPECT_EQ(inserted->GoLast, c.goLast);
        // Takes the pair out again so that the second case starts from the same script.
        editing.Undo();
    }
}

TEST_F(EditingTest, LockedScriptRefusesEdits)
{
    Select({1});
    // The lock is set after the selection, so the commands are refused although there is a cue to
    // work on.
    doc.Locked = 1;
    for (int id : {57632, 32778, 33055, 33345, 33315, 32771}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(*editing.IsCommandEnabled(id));
        EXPECT_FALSE(editing.RunCommand(id));
    }
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
    doc.Locked = 0;
    // This deletion, made while unlocked, leaves a step in the history. Undo is then refused
    // because of the lock and not for lack of a step.
    ASSERT_TRUE(editing.RunCommand(57632));
    doc.Locked = 1;
    for (int id : {57643, 57644}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(*editing.IsCommandEnabled(id));
        EXPECT_FALSE(editing.RunCommand(id));
    }
    EXPECT_EQ(ShapeNow(), "2[3 4] 5");
}

TEST_F(EditingTest, CloneIsForTextCuesNotComments)
{
    Select({5});
    EXPECT_TRUE(*editing.IsCommandEnabled(32771));
    ASSERT_TRUE(editing.RunCommand(32771));
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 100");
    ExpectUndoRedo("1 2[3 4] 5", "1 2[3 4] 5 100");
    Select({3});
    EXPECT_FALSE(*editing.IsCommandEnabled(32771));
}

TEST_F(EditingTest, UpdateFromCopyKeepsFiredMarkAndPage)
{
    auto* lyric = new CLyricItem;
    // Clears the slides a new lyric cue may start with, so it has exactly three pages and page
    // index 2 is the last one.
    lyric->Slides.RemoveAll();
    for (int i = 0; i < 3; ++i)
        lyric->Slides.Add(CVerse(SlideVerse));
    Add(lyric, 7);
    lyric->CurrentPage = 2;
    lyric->Live = 1;
    std::unique_ptr<CMainItem> copy = CloneItem(*lyric);
    copy->Title = "edited";
    // Page and fired mark are made to differ from the script's cue, so the values checked below
    // can only have come from the cue in the script and not from the copy.
    copy->CurrentPage = 0;
    static_cast<CPreNotesItem*>(copy.get())->Live = 0;
    EXPECT_EQ(editing.UpdateCueFromCopyMessage(7, std::move(copy)), 1);
    // Looked up again by number, as the update may have put another object in place of the one
    // `lyric` points to.
    CMainItem* cue = doc.FindItem(7, true);
    EXPECT_EQ(cue->Title, "edited");
    EXPECT_EQ(cue->CurrentPage, 2);
    EXPECT_EQ(static_cast<CPreNotesItem*>(cue)->Live, 1);
    editing.Undo();
    EXPECT_EQ(doc.FindItem(7, true)->Title, "cue 7");
    // A cue no longer in the script: nothing happens, the copy is freed.
    EXPECT_EQ(editing.UpdateCueFromCopyMessage(999, std::make_unique<CCommentItem>()), 0);
}

TEST_F(EditingTest, LinkedPairIsUndoneWithOneRebuild)
{
    // A drop that took cue 1 out and renamed cue 5, recorded as one step.
    CMainItemArray changed;
    changed.Add(doc.FindItem(5, true));
    CMainItemArray removed;
    removed.Add(doc.FindItem(1, true));
    // The commands are made before the script is touched, so they capture cue 1 and the old title
    // of cue 5. The removal leads and the rename hangs on it as FollowUp.
    std::unique_ptr<CCueCommand> command = editing.MakeCueCommands(changed, removed, true);
    changed.RemoveAll();
    removed.RemoveAll();
    ASSERT_EQ(command->Kind, CCueCommand::Removed);
    ASSERT_TRUE(command->FollowUp);
    CMainItem* first = doc.FindItem(1, true);
    // The test makes the change itself, since AddCommand records a step that is already done.
    // RemoveItem only takes the cue out, so it is deleted here; the undo must therefore work from
    // the command's own copy.
    doc.RemoveItem(first);
    delete first;
    doc.RenumberCues();
    doc.FindItem(5, true)->Title = "renamed";
    editing.GetCommandManager().AddCommand(std::move(command));

    const int rebuilds = editing.RebuildCount();
    editing.Undo();
    // Two linked commands are undone, yet the count grows by one and not by two.
    EXPECT_EQ(editing.RebuildCount(), rebuilds + 1);
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
    EXPECT_EQ(doc.FindItem(5, true)->Title, "cue 5");
    editing.Redo();
    EXPECT_EQ(ShapeNow(), "2[3 4] 5");
    EXPECT_EQ(doc.FindItem(5, true)->Title, "renamed");
}

TEST_F(EditingTest, AutoExpandTogglesSelectedSections)
{
    Select({2});
    bool checked = false;
    // The new section has AutoExpand set to 1, so the command shows as checked and running it
    // turns the flag off.
    editing.IsCommandEnabled(40187, &checked);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(editing.RunCommand(40187));
    EXPECT_EQ(static_cast<CSectionItem*>(doc.FindItem(2, true))->AutoExpand, 0);
    editing.Undo();
    EXPECT_EQ(static_cast<CSectionItem*>(doc.FindItem(2, true))->AutoExpand, 1);
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
}

TEST_F(EditingTest, InPlaceRenameIsOneUndoStep)
{
    EXPECT_FALSE(editing.RenameCue(3, "cue 3"));   // unchanged: nothing recorded
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 0u);
    // Renaming returns true only when the title changes, and that change is what adds the step
    // undone below.
    ASSERT_TRUE(editing.RenameCue(3, "Welcome"));
    EXPECT_EQ(doc.FindItem(3, true)->Title, "Welcome");
    editing.Undo();
    EXPECT_EQ(doc.FindItem(3, true)->Title, "cue 3");
    editing.Redo();
    EXPECT_EQ(doc.FindItem(3, true)->Title, "Welcome");
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5");
    doc.Locked = 1;
    EXPECT_FALSE(editing.RenameCue(3, "Locked"));
}

} // namespace
