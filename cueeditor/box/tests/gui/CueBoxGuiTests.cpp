// The real cue properties box over a real script view: Edit Cue opens a copy, Apply hands
// it back as one undo step, the questions before another cue, outside changes, the
// opened cue deleted under the box, control cues, the multiple selection, the lyric
// stanza check, the tabs and the widths of the view modes; what opening a cue asks or
// lays out first.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "editor/TextControl.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/box/gui/CueEditorPreview.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "cueeditor/grid/gui/FGGridBuilder.h"
#include "cueeditor/grid/gui/NavigationBar.h"
#include "cueeditor/grid/gui/StageGridBuilder.h"
#include "cueeditor/bars/gui/PaneTextTools.h"
#include "cueeditor/bars/gui/TextFormatDlg.h"
#include "cueeditor/bars/gui/TextOperationDialog.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "editor/gui/TextControlWindow.h"
#include "firing/SelectEngineRules.h"
#include "firing/TimeTriggerRecorder.h"
#include "frame/gui/PaneCue.h"
#include "model/CommentItem.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/GtkWarnings.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/EventPump.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace scriptviewtest;
using cueboxtest::kEditCue;

namespace {

// Drives the cue properties box much as a user does: menu commands go through the main window,
// button presses through the box, and values are committed in the property grids. The tests then
// compare three things that must stay apart until Apply, namely the cue in the document, the copy
// the box edits and the box's modified state, and they read the questions recorded by the
// message-box test mode. Answers to questions and dialogs are prepared before the action that
// raises them. After Apply or undo, script cues are looked up again by their unique number instead
// of through an old pointer.
constexpr int kDeleteCue = 57632;
constexpr int kUndo = 57643;

// A minimal cue pane for the test that edits a pane's cue. Its constructor adds a child window
// with the preview frame's id at a fixed place; the pane, being the parent, destroys that child
// with itself.
class TestPane : public CPaneCue {
public:
    TestPane(wxWindow* parent, CMainItem* item) : CPaneCue(23000, parent, 5100, item)
    {
        new wxStaticText(this, kSelPreviewFrame, "", wxPoint(10, 40), wxSize(240, 135));
    }
    bool RefusesDrop() override { return false; }
};

struct CueBoxTest : cueboxtest::CueBoxHostTest {
    void Command(int id)
    {
        // MapCommandId turns the program's command number into the id wx uses, so callers pass the
        // plain number and must not map it first.
        wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }

    void Click(int id)
    {
        // The event goes straight to the box's handler and not through the button, so a disabled
        // button would not stop it. Tests that care about the enabled state check it separately.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(box->FindWindow(id));
        box->GetEventHandler()->ProcessEvent(event);
        Settle();
    }

    wxPropertyGrid* CueGrid()
    {
        // Null when the opened cue has no Cue component or its grid is not built yet, so callers
        // check before use.
        CBaseComponent* cue = Component(ComponentCue);
        return cue && cue->GetBuilder() ? cue->GetBuilder()->GetGrid() : nullptr;
    }

    // The grid's item of the id; null when it has none.
    static wxPGProperty* FindItem(wxPropertyGrid* grid, unsigned id)
    {
        // Goes through the whole grid without stopping at a match; should an id occur twice, the
        // later item is returned.
        wxPGProperty* item = nullptr;
        for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd(); ++it)
            if (CCuePropertiesGridBuilder::GetItemId(*it) == id)
                item = *it;
        return item;
    }

    // A lyric cue, its row selected and Insert > Text chosen: the box opens on the new
    // text cue.
    void InsertTextAfterALyric()
    {
        Lyric(1);
        Rebuild();
        Rows().ClearSelection();
        Rows().SelectRow(0);
        // The new cue goes in after the selected row, so the document then holds two cues and the
        // box has the second one open.
        Command(32772);   // Insert > Text
    }

    // A value committed in the Cue grid as the user commits it.
    void CommitCueItem(unsigned id, const wxVariant& value)
    {
        wxPropertyGrid* grid = CueGrid();
        ASSERT_NE(grid, nullptr);
        wxPGProperty* item = FindItem(grid, id);
        ASSERT_NE(item, nullptr) << id;
        // ChangePropertyValue runs the grid's validation and sends its change event, as typing
        // would. SetPropertyValue would change the display without telling the box, and the copy
        // would stay as it was.
        grid->ChangePropertyValue(item, value);
        Settle();
    }

    std::vector<wxString> ShownTexts()
    {
        // Lists the questions in the order they were shown since the record was last cleared.
        std::vector<wxString> texts;
        for (const MessageBoxRequest& r : MessageBoxTestMode::Shown())
            texts.push_back(r.text);
        return texts;
    }

};

} // namespace

TEST_F(CueBoxTest, EditCueOpensACopyAndApplyIsOneUndoStep)
{
    CLyricItem* cue = Lyric(1);
    Lyric(2);
    Rebuild();
    EditRow(0);
    ASSERT_TRUE(box->IsShown());
    ASSERT_TRUE(box->IsOpen());
    EXPECT_NE(box->GetCopy(), cue) << "the box edits a copy";
    EXPECT_EQ(box->GetOpenedCue(), cue);
    EXPECT_EQ(box->GetCurrentPage(), PageCue);

    CommitCueItem(kCueItemSkip, wxVariant(true));
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(box->FindWindow(kBoxApply)->IsEnabled());
    EXPECT_EQ(cue->Skip, 0) << "the opened cue is untouched until Apply";
    Click(kBoxApply);
    EXPECT_FALSE(box->IsModified());
    EXPECT_FALSE(box->FindWindow(kBoxApply)->IsEnabled());
    // Looked up again by its unique number, because the pointer taken before Apply need not be the
    // cue now in the document.
    CMainItem* applied = doc->FindItem(1, true);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(static_cast<CPreNotesItem*>(applied)->Skip, 1);
    EXPECT_TRUE(box->IsOpen()) << "Apply keeps the box open";

    // A single undo must take the whole Apply back, and the cue is looked up once more since undo
    // may change which object is in the list.
    Command(kUndo);
    EXPECT_EQ(static_cast<CPreNotesItem*>(doc->FindItem(1, true))->Skip, 0);
}

// Preparing the hidden box leaves it hidden and holding nothing, without telling the
// program of an open, and the first cue then opens with its pages and grid as in an
// unprepared box; a shown box is left alone.
TEST_F(CueBoxTest, APreparedBoxOpensItsFirstCueAsAnUnpreparedOne)
{
    CLyricItem* cue = Lyric(1);
    Rebuild();
    std::vector<bool> told;
    // Collects the opens and closes told to the program. Preparing must add nothing; opening the
    // first cue must add one true.
    GetCueBoxHooks().openChanged = [&](bool open) { told.push_back(open); };
    const int sourceState = CCuePropertiesDialog2::GetContentSourceState();
    box->PrepareFirstOpen();
    Settle();
    EXPECT_FALSE(box->IsShown());
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetCopy(), nullptr);
    EXPECT_EQ(box->GetOpenedCue(), nullptr);
    EXPECT_FALSE(box->IsModified());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(CCuePropertiesDialog2::GetContentSourceState(), sourceState);

    EditRow(0);
    ASSERT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetOpenedCue(), cue);
    EXPECT_FALSE(box->IsModified());
    EXPECT_EQ(told, std::vector<bool>{true});
    ASSERT_NE(CueGrid(), nullptr);
    EXPECT_NE(FindItem(CueGrid(), kCueItemSkip), nullptr);
    // Called again with a cue open, preparation must do nothing: the opened cue stays, and the
    // edit and Apply that follow still work.
    box->PrepareFirstOpen();
    EXPECT_EQ(box->GetOpenedCue(), cue);
    CommitCueItem(kCueItemSkip, wxVariant(true));
    Click(kBoxApply);
    EXPECT_EQ(static_cast<CPreNotesItem*>(doc->FindItem(1, true))->Skip, 1);
}

// What a cue opened in the box shows: its caption and title, its tabs and their places,
// its Cue grid, the box's width and state, and the opens told to the program.
struct OpenedBoxPicture {
    wxString caption, title;
    std::vector<std::pair<int, int>> tabs;   // each shown tab's id and left edge
    std::vector<wxString> gridItems;
    int width = 0;
    bool modified = false, applyEnabled = false;
    std::vector<bool> told;

    // Compares all members, so a field added to this struct joins the comparison with the
    // unprepared box by itself.
    bool operator==(const OpenedBoxPicture&) const = default;
};

// The preparation in steps, and a cue opened after any number of them: it opens as in a
// box never prepared, the preparation ends there and leaves nothing of its song, and an
// edit of the cue is applied to it. Left alone, the steps run while the program is idle
// and end with the box hidden and holding nothing.
TEST_F(CueBoxTest, ACueOpenedAfterAnyStepOfThePreparationOpensAsInAnUnpreparedBox)
{
    CLyricItem* cue = Lyric(1);
    Rebuild();
    std::vector<bool> told;
    GetCueBoxHooks().openChanged = [&](bool open) { told.push_back(open); };
    // Gives the next round a fresh box. The fixture's connection asks for the current box at each
    // call, so the script view needs no new connection. The record of opens is cleared last, after
    // the old box is gone, so its closing does not count for the new one.
    const auto newBox = [&] {
        box->Destroy();
        Settle();
        box = new CCuePropertiesDialog2(frame);
        told.clear();
    };
    // Opens the cue through the main window's command and takes down what a user would see, so two
    // boxes can be compared in a single check.
    const auto open = [&] {
        EditRow(0);
        OpenedBoxPicture picture;
        picture.caption = box->GetTitle();
        picture.title = box->GetTitleCombo()->GetValue();
        for (const auto& component : box->GetComponents())
            if (CTabButton* tab = component->GetTabButton(); tab && tab->IsShown())
                picture.tabs.emplace_back(tab->GetId(), tab->GetPosition().x);
        if (wxPropertyGrid* grid = CueGrid())
            for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd(); ++it)
                picture.gridItems.push_back((*it)->GetLabel() + "=" + (*it)->GetValueAsString());
        picture.width = box->GetClientSize().x;
        picture.modified = box->IsModified();
        picture.applyEnabled = box->FindWindow(kBoxApply)->IsEnabled();
        picture.told = told;
        return picture;
    };
    // The measure for the whole test, taken from the fixture's own box, which was never prepared.
    // The two checks on its lists make sure that later comparisons do not match empty against
    // empty.
    const OpenedBoxPicture unprepared = open();
    ASSERT_EQ(box->GetOpenedCue(), cue);
    ASSERT_FALSE(unprepared.gridItems.empty());
    ASSERT_FALSE(unprepared.tabs.empty());

    newBox();
    ASSERT_TRUE(box->BeginPreparation());
    size_t steps = 0;
    // PrepareNextStep returns false once nothing is left, so steps counts the calls that returned
    // true. This full run tells the loop below where the end is.
    while (box->PrepareNextStep())
        ++steps;
    ASSERT_GT(steps, static_cast<size_t>(kComponentCount));
    EXPECT_FALSE(box->BeginPreparation()) << "a box is prepared once";

    // Each step of the song's copy, its pages, bars and preview, and some of the rest.
    std::vector<size_t> stops;
    // Stops after 0 steps, then after each count up to kComponentCount + 7, then at one point
    // halfway to the end, and at the end. With 10 components and 40 steps, for example, that would
    // be 0 to 17, then 28, then 40.
    for (size_t done = 0; done <= kComponentCount + 7; ++done)
        stops.push_back(done);
    stops.push_back((kComponentCount + 7 + steps) / 2);
    stops.push_back(steps);
    for (size_t done : stops) {
        // Adds the number of steps to a failure message, since the same checks run for each stop.
        SCOPED_TRACE(done);
        newBox();
        ASSERT_TRUE(box->BeginPreparation());
        for (size_t i = 0; i < done; ++i)
            box->PrepareNextStep();
        EXPECT_FALSE(box->IsShown());
        EXPECT_TRUE(told.empty());
        // The picture includes the opens told to the program, so this also shows that exactly one
        // open was reported in spite of the preparation.
        EXPECT_EQ(open(), unprepared);
        EXPECT_FALSE(box->IsPreparing());
        EXPECT_EQ(box->GetOpenedCue(), cue);
        EXPECT_FALSE(box->PrepareNextStep());
    }
    // Works in the box of the last stop, which went through all counted steps before the cue was
    // opened.
    CommitCueItem(kCueItemSkip, wxVariant(true));
    Click(kBoxApply);
    EXPECT_EQ(static_cast<CPreNotesItem*>(doc->FindItem(1, true))->Skip, 1);

    newBox();
    box->PrepareFirstOpenWhenIdle();
    ASSERT_TRUE(box->IsPreparing());
    // Each yield handles what waits, then gives the program one idle turn.
    for (int turn = 0; turn < 1000 && box->IsPreparing(); ++turn)
        wxTheApp->Yield(true);
    // The loop above gives up after 1000 turns, so a preparation that never ends is reported here
    // instead of hanging the test.
    EXPECT_FALSE(box->IsPreparing());
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(box->GetCopy(), nullptr);
    EXPECT_TRUE(told.empty());
}

TEST_F(CueBoxTest, NotesTypedOverSeveralLinesComeBackAfterARebuild)
{
    Lyric(1);
    Rebuild();
    EditRow(0);
    // One string with a line break goes in; the copy keeps it as two entries of NotesLines, and
    // the grid has to join them again when it is rebuilt.
    CommitCueItem(kCueItemNotes, wxVariant("first\nsecond"));
    CCuePropertiesGridBuilder* builder = Component(ComponentCue)->GetBuilder();
    // Building again reads the values back from the copy, so the text found afterwards comes from
    // the stored lines and not from what was typed into the old item.
    builder->Build();
    EXPECT_EQ(static_cast<CPreNotesItem*>(box->GetCopy())->NotesLines,
              (std::vector<wxString>{"first", "second"}));
    wxPGProperty* notes = CCuePropertiesGridBuilder::FindItem(builder->GetCategory(CCuePropertiesGridBuilder::SlotControl),
                                                              kCueItemNotes);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetValueAsString(), "first\nsecond");
    // OK applies and also closes, unlike Apply, which leaves the box open.
    Click(kBoxOk);
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(static_cast<CPreNotesItem*>(doc->FindItem(1, true))->NotesLines.size(), 2u);
}

TEST_F(CueBoxTest, TheSameCueKeepsItsEditsAnotherAsksAndCancelKeepsTheOld)
{
    CLyricItem* first = Lyric(1);
    CLyricItem* second = Lyric(2);
    Rebuild();
    EditRow(0);
    CMainItem* copy = box->GetCopy();
    CommitCueItem(kCueItemSkip, wxVariant(true));
    // Asking for the cue already open counts as success but takes no new copy: the same pointer
    // and the modified state prove that the edit survived.
    EXPECT_TRUE(box->ShowCue(view->GetViewWindow(), first, -1, 0, false, -1, -1, false, false));
    EXPECT_EQ(box->GetCopy(), copy);
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(ShownTexts().empty());

    // Cancel makes ShowCue return false and leaves the old cue, its copy and its edits in place,
    // so the next attempt has to ask again.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(box->ShowCue(view->GetViewWindow(), second, -1, 0, false, -1, -1, false, false));
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], "Properties have been modified for the cue that's now open. Do you want to apply "
                               "these changes?");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Apply Changes?");
    EXPECT_EQ(box->GetOpenedCue(), first);
    EXPECT_EQ(box->GetCopy(), copy);

    // With No the other cue opens and the edit is dropped; the first cue in the document keeps
    // Skip at 0.
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_TRUE(box->ShowCue(view->GetViewWindow(), second, -1, 0, false, -1, -1, false, false));
    EXPECT_EQ(box->GetOpenedCue(), second);
    EXPECT_EQ(first->Skip, 0) << "No drops the edits";
}

TEST_F(CueBoxTest, FollowCurrentCueWarnsOnlyWithEdits)
{
    CLyricItem* first = Lyric(1);
    CLyricItem* second = Lyric(2);
    Rebuild();
    EditRow(0);
    box->FollowCurrentCue(view->GetViewWindow(), second);
    EXPECT_EQ(box->GetOpenedCue(), first) << "another cue of the source is ignored";
    // Without edits the opened cue may be followed silently, since there is nothing to lose. The
    // same call after the edit below has to warn first and then take the copy again, which sets
    // Skip back to 0.
    box->FollowCurrentCue(view->GetViewWindow(), first);
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_EQ(box->GetOpenedCue(), first);
    CommitCueItem(kCueItemSkip, wxVariant(true));
    box->FollowCurrentCue(view->GetViewWindow(), first);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], "The cue is modified outside the Cue Properties Box. The changes will be lost.");
    EXPECT_FALSE(box->IsModified());
    EXPECT_EQ(static_cast<CPreNotesItem*>(box->GetCopy())->Skip, 0) << "the copy was taken again";
}

TEST_F(CueBoxTest, DeletingTheOpenedCueClosesTheBoxWithoutTouchingIt)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    EditRow(0);
    CommitCueItem(kCueItemSkip, wxVariant(true));
    Rows().ClearSelection();
    Rows().SelectRow(0);
    Command(kDeleteCue);
    ASSERT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_FALSE(box->IsShown());
    // With the first cue gone, the second one moves up to row 0 and is opened there for the next
    // part.
    EXPECT_EQ(box->GetOpenedCue(), nullptr);
    // The cue freed behind the box's back (no closing call first) is forgotten as well.
    EditRow(0);
    ASSERT_TRUE(box->IsOpen());
    CMainItem* cue = static_cast<CMainItem*>(doc->Cues[0]);
    // Taken out of the list before it is freed, so the document never holds a dangling pointer.
    // The delete reaches the box through the fixture's item-deletion hook.
    doc->Cues.RemoveAt(0);
    delete cue;
    view->RebuildRows();
    // The pointer must be gone at once, before any event runs. Closing the box may wait, and is
    // checked after Settle.
    EXPECT_EQ(box->GetOpenedCue(), nullptr);
    Settle();
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(CueBoxTest, ControlCuesOpenOnTheirControlPageInAdvancedView)
{
    auto sound = std::make_unique<CLoopItem>(ControlSound);
    sound->UniqueNumber = 1;
    CLoopItem* soundCue = sound.get();
    doc->Cues.Add(sound.release());
    auto script = std::make_unique<CLoopItem>(ControlScript);
    script->UniqueNumber = 2;
    CLoopItem* scriptCue = script.get();
    doc->Cues.Add(script.release());
    doc->RenumberCues();
    Rebuild();
    // Asks on purpose for a page and a view mode that do not suit a control cue; the box must
    // replace both with the control page and the advanced view.
    ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), soundCue, -1, PageBackground, false, -1, ViewSimple, false, false));
    EXPECT_EQ(box->GetCurrentPage(), PageControl);
    EXPECT_EQ(box->GetViewMode(), ViewAdvanced);
    std::vector<int> shown;
    for (const auto& component : box->GetComponents())
        if (component->GetTabButton() && component->GetTabButton()->IsShown())
            shown.push_back(component->GetTabButton()->GetId());
    // These are the window ids of the shown tabs in the order of the components, so a change in
    // that order fails here as well as a missing tab.
    EXPECT_EQ(shown, (std::vector<int>{8000, 7999}));
    ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), scriptCue, -1, PageCue, false, -1, ViewSimple, false, false));
    EXPECT_EQ(box->GetCurrentPage(), PageControl);
    EXPECT_EQ(box->GetViewMode(), ViewAdvanced);
}

TEST_F(CueBoxTest, AnEmptyTriggerSetAppliesNoneWhileTheBoxKeepsTimeTrigger)
{
    CLyricItem* cue = Lyric(1);
    // The type is set but no trigger is added, which is the empty set this test is about.
    cue->LoopCommand.ControlType = ControlTimeTrigger;
    Rebuild();
    EditRow(0);
    // An unrelated edit that makes the box modified, so that Apply has something to hand back.
    CommitCueItem(kCueItemSkip, wxVariant(true));
    Click(kBoxApply);
    EXPECT_EQ(doc->FindItem(1, true)->LoopCommand.ControlType, ControlNone);
    // The script's cue loses the type because it has no triggers, while the copy keeps it, so the
    // trigger page stays and a trigger can still be added.
    EXPECT_EQ(box->GetCopy()->LoopCommand.ControlType, ControlTimeTrigger);
}

TEST_F(CueBoxTest, ALyricCueWithoutStanzasIsNotApplied)
{
    CLyricItem* cue = Lyric(1);
    cue->Slides.RemoveAll();
    // The fixture's hook reads this member at each call. Its normal value 2 leaves songs out of
    // the library; with 1 the stanza check comes into force when the cue is applied.
    synchronize = 1;
    Rebuild();
    EditRow(0);
    CommitCueItem(kCueItemSkip, wxVariant(true));
    Click(kBoxApply);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], "Please add a stanza to the list.");
    // A refused Apply keeps the edits and leaves the button enabled, so the user can add a stanza
    // and try again.
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(box->FindWindow(kBoxApply)->IsEnabled());
    EXPECT_EQ(static_cast<CPreNotesItem*>(doc->FindItem(1, true))->Skip, 0);
}

TEST_F(CueBoxTest, SeveralCuesAreMergedOnlyWhenTwoAreMediaCues)
{
    Lyric(1);
    // A comment is no media cue, so together with one lyric cue it does not reach the two that a
    // merge needs.
    auto comment = std::make_unique<CCommentItem>();
    comment->UniqueNumber = 2;
    doc->Cues.Add(comment.release());
    Lyric(3);
    Rebuild();
    Rows().ClearSelection();
    Rows().SelectRow(0);
    Rows().SelectRow(1, true);
    Command(kEditCue);
    EXPECT_FALSE(box->IsOpen()) << "one media cue and a comment are not merged";

    Rows().ClearSelection();
    Rows().SelectRow(0);
    Rows().SelectRow(2, true);
    Command(kEditCue);
    ASSERT_TRUE(box->IsOpen());
    // The root's child count is tested first, so the first category is not asked for in a grid
    // that has none. Either way the result must be zero items.
    EXPECT_EQ(CueGrid()->GetRoot()->GetChildCount() > 0 ? CueGrid()->GetFirstChild(CueGrid()->GetRoot())->GetChildCount()
                                                        : 0u,
              0u)
        << "the Cue grid is empty for several cues";
    std::vector<int> shown;
    for (const auto& component : box->GetComponents())
        if (component->GetTabButton() && component->GetTabButton()->IsShown())
            shown.push_back(component->GetTabButton()->GetId());
    EXPECT_EQ(shown, (std::vector<int>{8000, 8001, 8003, 8004}));
    // The Cue grid is empty here, so the modified state is set by hand to let Apply go ahead.
    box->SetModified(true);
    const size_t undoBefore = view->Editing().GetCommandManager().UndoCount();
    Click(kBoxApply);
    // Two cues are replaced, yet the undo list must grow by one, so that a single undo brings both
    // back.
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), undoBefore + 1) << "one replacement";
}

TEST_F(CueBoxTest, ViewModesHideTabsAndSetTheWidth)
{
    Lyric(1);
    Rebuild();
    EditRow(0);
    box->SetViewMode(ViewSimple);
    Settle();
    EXPECT_EQ(box->GetClientSize().x, box->GetNarrowWidth());
    EXPECT_FALSE(Component(ComponentStage)->GetTabButton()->IsShown());
    EXPECT_FALSE(Component(ComponentCommand)->GetTabButton()->IsShown());
    box->SetViewMode(ViewAdvanced);
    Settle();
    EXPECT_EQ(box->GetClientSize().x, box->GetFullWidth());
    // Cue, Foreground, Background, Soundtrack, Command, Stage, Data, left to right, 1 pixel apart.
    int right = -1;
    for (ComponentKind kind : {ComponentCue, ComponentForeground, ComponentBackground, ComponentSoundtrack,
                               ComponentCommand, ComponentStage, ComponentData}) {
        CTabButton* button = Component(kind)->GetTabButton();
        ASSERT_TRUE(button && button->IsShown()) << kind;
        if (right >= 0) {
            EXPECT_EQ(button->GetPosition().x, right + 1) << kind;
        }
        // GetRight is the last pixel inside a rectangle, so adding 1 gives the first pixel beyond
        // the tab. A tab at 10 with width 50 has GetRight 59 and leaves 60 here; the next tab must
        // start at 61, with pixel 60 as the gap.
        right = button->GetRect().GetRight() + 1;
    }
    EXPECT_TRUE(Component(ComponentCue)->GetTabButton()->IsChecked());
    // A tab selects its page; the page change leaves the box unmodified.
    wxCommandEvent tab(wxEVT_BUTTON, 8002);
    // The event stands for a press on the Stage tab. Changing pages must move the checked mark and
    // must not count as an edit.
    box->GetEventHandler()->ProcessEvent(tab);
    Settle();
    EXPECT_EQ(box->GetCurrentPage(), PageStage);
    EXPECT_TRUE(Component(ComponentStage)->GetTabButton()->IsChecked());
    EXPECT_FALSE(Component(ComponentCue)->GetTabButton()->IsChecked());
    EXPECT_FALSE(box->IsModified());
    // The Stage page is open but has no tab in the simple view, so the box has to leave it.
    box->SetViewMode(ViewSimple);
    Settle();
    EXPECT_EQ(box->GetCurrentPage(), PageCue) << "a hidden page gives way to the Cue page";
}

TEST_F(CueBoxTest, NavigationBarFollowsItsGrid)
{
    Lyric(1);
    Rebuild();
    EditRow(0);
    CNavigationBar* bar = Component(ComponentCue)->GetNavigationBar();
    ASSERT_NE(bar, nullptr);
    // The Cue grid has Options and Control, none of the four categories.
    for (int command = kNavScrollTop; command <= kNavScrollEnd; ++command)
        EXPECT_FALSE(bar->IsCommandEnabled(command)) << command;
    EXPECT_TRUE(bar->IsShown());
    // The placeholder marks where the bar belongs. The top left corner alone is compared, so the
    // bar may have a size of its own.
    const wxRect placeholder = box->FindWindow(kBoxNavigation)->GetRect();
    EXPECT_EQ(bar->GetRect().GetTopLeft(), placeholder.GetTopLeft());
}

TEST_F(CueBoxTest, ACuePaneEditsItsCueThroughTheBox)
{
    auto paneCue = std::make_unique<CLyricItem>();
    // This cue belongs to the test and not to the document, so there are no script rows or undo
    // steps in play; the box reaches it through its pane.
    paneCue->Slides.Add(CVerse(SlideVerse));
    paneCue->Title = "pane cue";
    auto* pane = new TestPane(frame, paneCue.get());
    pane->OnInitialUpdate();
    // Links the pane's edit command to the box, as the application would. The hook reads the box
    // when it is called.
    GetFrameHooks().editPaneCue = [this](wxWindow* source, CMainItem& cue) {
        return ShowPaneCueInBox(box.get(), source, cue);
    };
    // Asks for the enabled state first, since the command sent afterwards goes directly to the
    // pane and would not show that a menu had it greyed out.
    wxUpdateUIEvent update(MapCommandId(kPaneEditCue));
    pane->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    wxCommandEvent edit(wxEVT_MENU, MapCommandId(kPaneEditCue));
    pane->ProcessWindowEvent(edit);
    Settle();
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetSourceWindow(), pane);
    EXPECT_EQ(box->GetCurrentPage(), PageForeground);
    EXPECT_EQ(CCuePropertiesDialog2::GetContentSourceState(), -1) << "not the script view";
    // A pane's cue opens on the Foreground page, so the Cue page is selected before a value is
    // committed in its grid.
    box->SelectPage(PageCue);
    Settle();
    CommitCueItem(kCueItemSkip, wxVariant(true));
    EXPECT_EQ(paneCue->Skip, 0) << "the box never writes the pane's cue itself";
    Click(kBoxApply);
    // The same object is read before and after Apply: the pane copies the edited values into its
    // cue.
    EXPECT_EQ(paneCue->Skip, 1) << "the pane took the edited copy";
    // The pane going closes the box: nothing is sent to a destroyed window.
    pane->Destroy();
    Settle();
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetSourceWindow(), nullptr);
}

TEST_F(CueBoxTest, ANewTextCueOpensOnItsForegroundPage)
{
    InsertTextAfterALyric();
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetCurrentPage(), PageForeground);
    EXPECT_EQ(box->GetCopy()->GetCueType(), CueTypeText);
    // The insertion itself is already in the document, so the freshly opened copy has no change to
    // apply.
    EXPECT_FALSE(box->IsModified());
}

TEST_F(CueBoxTest, FormatStyleAndTheBoxsStyleButtonOpenTheTextStyleOnlyForTheWholeCue)
{
    InsertTextAfterALyric();
    ASSERT_TRUE(box->IsOpen());
    ASSERT_EQ(box->GetCurrentPage(), PageForeground);
    // The box's own "Style..." stands on the operation bar's row, right of the bar.
    auto* style = dynamic_cast<wxButton*>(box->FindWindow(kPreviewTextStyle));
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->IsShown());
    EXPECT_EQ(style->GetLabel(), "Style...");
    CTextOperationDialog* bar = box->GetViews()->GetPreviewPage()->GetTextTools()->OperationBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(style->GetPosition().x, bar->GetRect().GetRight());
    // The tops may differ by less than the bar's height, which is enough to say that both stand on
    // one row without fixing the exact pixel.
    EXPECT_LT(std::abs(style->GetPosition().y - bar->GetPosition().y), bar->GetSize().y);

    CMainItem* copy = box->GetCopy();
    // The two ways to the style dialog share one set of checks. A route says how to ask whether it
    // is enabled and how to use it; a further route would need just another entry here.
    const struct {
        const char* route;
        std::function<bool()> enabled;
        std::function<void()> choose;
    } routes[] = {
        // The text tools' Format menu: its command reaches the box through the windows
        // above the text.
        {"Format > Style...",
         [&] {
             wxUpdateUIEvent update(1414);
             // All three parts are needed: the box must handle the event, must have set the state
             // itself, and must have set it to enabled. An event nobody answers would otherwise
             // look enabled.
             return box->GetEventHandler()->ProcessEvent(update) && update.GetSetEnabled() && update.GetEnabled();
         },
         [&] {
             wxCommandEvent command(wxEVT_MENU, 1414);
             box->GetEventHandler()->ProcessEvent(command);
         }},
        {"the box's button",
         [&] {
             // Sends the update event now instead of waiting for idle time, so the button's state
             // matches the page number just set in the copy.
             style->UpdateWindowUI();
             return style->IsEnabled();
         },
         [&] {
             wxCommandEvent click(wxEVT_BUTTON, style->GetId());
             click.SetEventObject(style);
             style->GetEventHandler()->ProcessEvent(click);
         }},
    };
    for (const auto& r : routes) {
        // Page 0 is a chosen page, where the style must be refused; -1 stands for the whole cue,
        // where it must open.
        for (const int page : {0, -1}) {
            copy->CurrentPage = page;
            EXPECT_EQ(r.enabled(), page < 0) << r.route << ": a chosen page keeps its own format";
            bool styleDialog = false;
            CModalAnswer cancel([&](wxDialog* dialog) {
                styleDialog = dynamic_cast<CTextFormatDlg*>(dialog) != nullptr;
                dialog->EndModal(wxID_CANCEL);
            });
            // Used even when the route is disabled, because the events go directly to a handler.
            // With page 0 the count of dialogs must stay 0, so the command itself has to refuse as
            // well.
            r.choose();
            Settle();
            EXPECT_EQ(cancel.shown, page < 0 ? 1 : 0) << r.route;
            EXPECT_EQ(styleDialog, page < 0) << r.route;
        }
    }
    box->SelectPage(PageCue);
    Settle();
    EXPECT_FALSE(style->IsShown()) << "only where the page edits text";
}

TEST_F(CueBoxTest, TheForegroundAndBackgroundGridsEditTheCopyInTheBox)
{
    InsertTextAfterALyric();
    ASSERT_TRUE(box->IsOpen());
    CBaseComponent* fg = Component(ComponentForeground);
    ASSERT_NE(fg, nullptr);
    ASSERT_NE(fg->GetBuilder(), nullptr);
    wxPropertyGrid* grid = fg->GetBuilder()->GetGrid();
    ASSERT_NE(grid, nullptr);
    wxPGProperty* note = FindItem(grid, kFGNoteText);
    ASSERT_NE(note, nullptr);
    grid->ChangePropertyValue(note, wxVariant(wxString("Pray before this one")));
    Settle();
    EXPECT_TRUE(box->IsModified());
    // The cast gives access to the pages and their notes. The current page is checked before it is
    // used as an index, since -1 means that no page is chosen.
    auto* copy = dynamic_cast<CMediaItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    ASSERT_GE(copy->CurrentPage, 0);
    EXPECT_EQ(copy->Slides[copy->CurrentPage].Note, "Pray before this one");
    // Editing the copy must not add cues to the document or remove them.
    EXPECT_EQ(doc->Cues.GetSize(), 2);

    box->SelectPage(PageBackground);
    Settle();
    CBaseComponent* bg = Component(ComponentBackground);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->GetBuilder(), nullptr);
    EXPECT_NE(FindItem(bg->GetBuilder()->GetGrid(), kBGMedia), nullptr);
}

TEST_F(CueBoxTest, ATabSwitchBuildsTheGridAgainAndLeavesItFreeToPaint)
{
    InsertTextAfterALyric();
    ASSERT_TRUE(box->IsOpen());
    // Leaves the Foreground page and returns, which is what makes its grid be filled again.
    const auto switchAndBack = [&] {
        box->SelectPage(PageCue);
        Settle();
        box->SelectPage(PageForeground);
        Settle();
    };
    // Back from the cue page, the foreground grid shows the whole cue, its format included.
    switchAndBack();
    CBaseComponent* fg = Component(ComponentForeground);
    ASSERT_TRUE(fg && fg->GetBuilder() && fg->GetBuilder()->GetGrid());
    wxPGProperty* note = FindItem(fg->GetBuilder()->GetGrid(), kFGNoteText);
    ASSERT_NE(note, nullptr);
    fg->GetBuilder()->GetGrid()->ChangePropertyValue(note, wxVariant(wxString("Kneel")));
    Settle();
    // A second round catches trouble that needs one rebuild to appear, such as a freeze not
    // matched by a thaw. The grid and its items are fetched anew in each round, as pointers from
    // before the switch may be stale.
    for (int round = 0; round < 2; ++round) {
        switchAndBack();
        wxPropertyGrid* grid = fg->GetBuilder()->GetGrid();
        EXPECT_FALSE(grid->IsFrozen()) << "a grid left frozen never paints again";
        EXPECT_TRUE(grid->IsShown());
        note = FindItem(grid, kFGNoteText);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetValueAsString(), "Kneel") << "the value edited before the switch";
        wxPGProperty* size = FindItem(grid, kFGFontSize);
        ASSERT_NE(size, nullptr);
        // Choices given while the grid was being filled have to be there afterwards, or the font
        // size list would open empty.
        EXPECT_GT(size->GetChoices().GetCount(), 0u) << "choices set while the grid was filled";
    }
}

TEST_F(CueBoxTest, DefaultStageFontOpensTheStyleOnTheStageFormatOfTheCopy)
{
    CLyricItem* cue = Lyric(1);
    Rebuild();
    EditRow(0);
    ASSERT_TRUE(box->IsOpen());
    box->SelectPage(PageStage);
    Settle();
    auto pressDefaultFont = [&] {
        // The box may have built its components again since the last press.
        CBaseComponent* stage = Component(ComponentStage);
        CCuePropertiesGridBuilder* builder = stage ? stage->GetBuilder() : nullptr;
        wxPGProperty* button = builder ? FindItem(builder->GetGrid(), kStageDefaultFont) : nullptr;
        if (!button)
            return false;
        // Reports a press on the button inside the grid item straight to the builder. The lambda
        // returns false when the item does not exist, so a missing button fails the caller's
        // assertion.
        builder->OnItemValueChanged(GridInPlaceButton, button);
        return true;
    };
    auto* copy = dynamic_cast<CMediaItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    // Both formats are copied by value, so later changes to the cue cannot change what they are
    // compared with.
    const TextFormat main = copy->TextData;
    const TextFormat stageBefore = copy->StageTextData;

    // Cancel keeps the stage format.
    {
        // Lives in a block of its own so that this answer is gone before the next one, which
        // presses OK, is set up.
        CModalAnswer cancel([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        ASSERT_TRUE(pressDefaultFont());
        Settle();
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_TRUE(copy->StageTextData == stageBefore);

    bool pageFormat = false, paginationShown = true;
    int shownSize = 0;
    {
        CModalAnswer ok([&](wxDialog* dialog) {
            auto* style = dynamic_cast<CTextFormatDlg*>(dialog);
            ASSERT_NE(style, nullptr);
            pageFormat = style->IsPageFormatMode();
            paginationShown = style->PaginationBox()->IsShown();
            shownSize = style->Palette()->GetFormatRecord().yHeight;
            // The new size is set in the dialog's palette first; the OK event sent after it makes
            // the dialog take the value and close.
            style->Palette()->PaletteChooseSize(480);
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(style->FindWindow(wxID_OK));
            style->GetEventHandler()->ProcessEvent(press);
        });
        ASSERT_TRUE(pressDefaultFont());
        Settle();
        EXPECT_EQ(ok.shown, 1) << "no \"Apply Text Style?\" question in page-format mode";
    }
    EXPECT_TRUE(pageFormat);
    EXPECT_FALSE(paginationShown);
    // The dialog must have started from the stage format and not from the main one.
    EXPECT_EQ(shownSize, stageBefore.cf.yHeight);
    // Fetched again, as the box may hold another copy after the dialog.
    copy = dynamic_cast<CMediaItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->StageTextData.cf.yHeight, 480);
    EXPECT_TRUE(copy->TextData == main) << "the main formats stay";
    EXPECT_EQ(cue->StageTextData.cf.yHeight, stageBefore.cf.yHeight) << "the opened cue waits for Apply";
    Click(kBoxApply);
    EXPECT_EQ(static_cast<CMediaItem*>(doc->FindItem(1, true))->StageTextData.cf.yHeight, 480);
}

namespace {
// The script view's recorder, recording until told to stop.
struct RecordingRecorder : CTimeTriggerRecorder {
    // Starts out recording, so that opening a cue meets a running recording. Stopping clears the
    // flag and is counted, which tells a real stop from a mere question.
    RecordingRecorder() { m_recording = true; }
    CTimeTriggerManager* GetManager() override { return nullptr; }
    void StopRecording() override
    {
        m_recording = false;
        ++stops;
    }
    int stops = 0;
};
} // namespace

TEST_F(CueBoxTest, ADvdCueWaitsForTheDvdAndARecordingIsStoppedOnlyWhenAllowed)
{
    // These cues live on the stack and are not in the document, so the box is closed before the
    // test leaves and they are gone.
    CMediaItem dvd(CueTypeVideo);
    dvd.Foreground.SourceType = kSourceDvd;
    bool dvdPlaying = true;
    // Read at each attempt to open, so changing the local flag is enough to stop the DVD.
    GetCueBoxHooks().dvdPlayingOnOutput = [&] { return dvdPlaying; };
    EXPECT_FALSE(box->ShowCue(frame, &dvd, -1, PageCue, false, -1, -1, false, false));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(ShownTexts(), (std::vector<wxString>{"Cue Properties can't be loaded while the DVD is playing."}));
    // Another video, or the same once the DVD stopped, opens.
    CMediaItem file(CueTypeVideo);
    file.Foreground.SourceType = kSourceFile;
    // Opened while the DVD still plays: being a video is not the obstacle, the DVD source is.
    EXPECT_TRUE(box->ShowCue(frame, &file, -1, PageCue, false, -1, -1, false, false));
    dvdPlaying = false;
    EXPECT_TRUE(box->ShowCue(frame, &dvd, -1, PageCue, false, -1, -1, false, false));
    EXPECT_EQ(box->GetOpenedCue(), &dvd);
    box->CloseBox(true);

    RecordingRecorder recorder;
    SetScriptTimeTriggerRecorder(&recorder);
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_FALSE(box->ShowCue(frame, &file, -1, PageCue, false, -1, -1, false, false));
    EXPECT_TRUE(recorder.IsRecording());
    MessageBoxTestMode::QueueAnswer(IDYES);
    EXPECT_TRUE(box->ShowCue(frame, &file, -1, PageCue, false, -1, -1, false, false));
    // The No above must leave the recording running, so a single stop is expected after both
    // attempts.
    EXPECT_EQ(recorder.stops, 1);
    // The question came up for the No and again for the Yes, hence the same text twice.
    EXPECT_EQ(ShownTexts(), (std::vector<wxString>(2, "Time trigger recording will be stoped. Do you want to continue?")));
    // The recorder is a local variable, so it is taken out before it goes out of scope.
    SetScriptTimeTriggerRecorder(nullptr);
    box->CloseBox(true);
}

TEST_F(CueBoxTest, PagesLaidOutForAnotherScreenAreLaidOutAgainAsAnEdit)
{
    CTextItem shaped;
    shaped.TextData.SizeScreenX = PageWidthTwips;
    // The width fits and the height is 1500 more than the output page, so the proportions differ
    // from this screen. Opening must bring the copy's height back to the output page's.
    shaped.TextData.SizeScreenY = GetOutputPageHeight() + 1500;
    ASSERT_TRUE(box->ShowCue(frame, &shaped, 0, PageForeground, false, -1, -1, false, false));
    EXPECT_EQ(ShownTexts(),
              (std::vector<wxString>{"The cue is paginated on another screen aspect ratio. It will be repaginated now."}));
    // Laying out again changes the copy, so it counts as an edit and reaches the script cue only
    // through Apply.
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(static_cast<CTextItem*>(box->GetCopy())->TextData.SizeScreenY, GetOutputPageHeight());
    EXPECT_EQ(shaped.TextData.SizeScreenY, GetOutputPageHeight() + 1500) << "the opened cue waits for Apply";
    box->CloseBox(true);

    // A cue laid out for this screen, and a new one never laid out, open unchanged.
    MessageBoxTestMode::Clear();
    CTextItem fitting;
    // Lays the first cue out for this screen. The other one stays as constructed, to show that a
    // cue without a layout does not cause the message either.
    fitting.Repaginate(0, 1);
    CTextItem fresh;
    for (CTextItem* cue : {&fitting, &fresh}) {
        ASSERT_TRUE(box->ShowCue(frame, cue, 0, PageForeground, false, -1, -1, false, false));
        EXPECT_FALSE(box->IsModified());
        box->CloseBox(true);
    }
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(CueBoxTest, ALyricCuesUnlistedTitleAndBlankPagesJoinItsListAndItsLibraryStateShows)
{
    CLyricItem* song = Lyric(1);
    // One stanza is listed. The title and blank pages added next are in the play order alone, so
    // opening must bring the list to three entries.
    song->Content.push_back(CVerse10WithText(1, SlideVerse));
    song->Slides.Add(CVerse(SlideTitle));
    CVerse blank(SlideBlank);
    blank.Text = "kept on the page";
    song->Slides.Add(blank);
    Rebuild();
    EditRow(0);
    // A reference into the copy, so it is used before the box is closed.
    const auto& listed = static_cast<CLyricItem*>(box->GetCopy())->Content;
    ASSERT_EQ(listed.size(), 3u);
    // The stanzas added to the list carry no text, not even for the blank page; its words stay on
    // the page itself. Lyric gives the song one page, so the title is page 1 and the blank page 2.
    for (const CVerse10WithText& stanza : listed)
        EXPECT_TRUE(stanza.Text.empty()) << int(stanza.SlideType);
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const auto& s) { return s.SlideType == SlideTitle; }));
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const auto& s) { return s.SlideType == SlideBlank; }));
    EXPECT_EQ(song->Content.size(), 1u) << "the script's cue waits for Apply";
    EXPECT_EQ(static_cast<CLyricItem*>(box->GetCopy())->Slides[2].Text, "kept on the page");
    // Completing the list on opening must not look like a user's edit, or closing would raise a
    // question about changes nobody made.
    EXPECT_FALSE(box->IsModified());

    // The song library's state shows beside a lyric cue only.
    EXPECT_TRUE(box->FindWindow(kBoxNoSync)->IsShown());
    EXPECT_FALSE(box->FindWindow(kBoxLocked)->IsShown());
    box->CloseBox(true);
    EXPECT_FALSE(box->FindWindow(kBoxNoSync)->IsShown());
    // With the library in use, the mark for songs not synchronised must go, and the lock hook then
    // decides whether the locked mark shows.
    synchronize = 1;
    GetCueBoxHooks().songLibraryLocked = [] { return true; };
    EditRow(0);
    EXPECT_FALSE(box->FindWindow(kBoxNoSync)->IsShown());
    EXPECT_TRUE(box->FindWindow(kBoxLocked)->IsShown());
}

TEST_F(CueBoxTest, ANewTextCueOpenedOnItsFirstPageTakesRealKeysAndBreaks)
{
    // As the main window opens a new panic text cue: the Foreground page at page 0.
    std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeText, true);
    ASSERT_EQ(made->CurrentPage, -1) << "a new cue has no current page of its own";
    ASSERT_TRUE(box->ShowCue(frame, made.get(), 0, PageForeground, false, -1, -1, false, false));
    CPreviewEditWnd* preview = box->GetViews()->GetPreviewPage()->GetPlayer()->GetTextPreview();
    auto editorHasFocus = [&] {
        // The focus may be on a child of the editor window, so the parents are searched upwards
        // from the focused window.
        for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
            if (window == static_cast<wxWindow*>(preview->GetEditorWindow()))
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return box->IsShownOnScreen() && preview->IsTextEditing(); }));
    // Keys sent by xdotool go to the focused window, so the focus is set first. This needs an X
    // display and the tool installed; a window it cannot find gives a nonzero result and stops the
    // test here.
    ASSERT_EQ(std::system("xdotool search --onlyvisible --name 'Cue Editor' windowfocus 2>/dev/null"), 0);
    ASSERT_TRUE(PumpUntil(editorHasFocus)) << "the preview's editor holds the focus";
    ASSERT_EQ(std::system("xdotool type --delay 15 'Hello'"), 0);
    ASSERT_TRUE(PumpUntil([&] { return box->IsModified(); })) << "typing enables Apply";
    // Return and the keypad's Enter end a paragraph, Shift+Return a line: in the box as
    // anywhere else the editor is.
    ASSERT_EQ(std::system("xdotool key --delay 15 Return a KP_Enter b shift+Return c"), 0);
    CTextControl& editor = *preview->GetEditControl();
    // The keys arrive one after another, so the test waits for "c", the last one, before it
    // compares the whole text.
    ASSERT_TRUE(PumpUntil([&] { return editor.GetText(FileTypeWideText, false).Contains("c"); }));
    // Both Return and the keypad's Enter give \n and Shift+Return gives \v. Trim cuts white space
    // at the end, so a closing paragraph mark does not matter.
    EXPECT_EQ(editor.GetText(FileTypeWideText, false).Trim(), "Hello\na\nb\vc");
    Click(kBoxApply);
    EXPECT_FALSE(box->IsModified());
    // The cue belongs to the test's unique_ptr, so the box lets go of it before the pointer frees
    // it.
    box->CloseBox(true);
}

namespace {
// Searches the children at all depths and stops at the first three-state box. The window passed in
// is not tested itself.
bool HasThreeStateCheckBox(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* check = dynamic_cast<wxCheckBox*>(child); check && check->Is3State())
            return true;
        if (HasThreeStateCheckBox(child))
            return true;
    }
    return false;
}
} // namespace

TEST_F(CueBoxTest, TheEffectsDialogCancelledLeavesTheBoxUnmodifiedAndKnowsSeveralCues)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    Rows().ClearSelection();
    Rows().SelectRow(0);
    Rows().SelectRow(1, true);
    Command(kEditCue);
    ASSERT_TRUE(box->IsOpen());
    ASSERT_FALSE(box->IsModified());
    bool threeState = false;
    {
        // Gathers GTK messages while the dialog is built, shown and closed. The block limits them
        // to this one dialog.
        testsupport::GtkWarnings warnings;
        bool framed = false;
        CModalAnswer cancel([&](wxDialog* dialog) {
            threeState = HasThreeStateCheckBox(dialog);
            // "Apply Outline" still sits in its group's frame once the dialog shows.
            wxWindow* applyOutline = dialog->FindWindow(1904);
            framed = applyOutline && wxDynamicCast(applyOutline->GetParent(), wxStaticBox);
            dialog->EndModal(wxID_CANCEL);
        });
        // Sends the notice a page would send to ask for the effects dialog, so the box opens it by
        // its normal route.
        box->OnPageNotify(NotifyEffects, nullptr);
        Settle();
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_TRUE(warnings.Messages().empty()) << warnings.Text();
        EXPECT_TRUE(framed);
    }
    EXPECT_TRUE(threeState) << "values that differ across the cues can stay mixed";
    EXPECT_FALSE(box->IsModified());
    EXPECT_FALSE(box->FindWindow(kBoxApply)->IsEnabled());
    {
        // OK is pressed without changing anything, and that alone must mark the box modified,
        // whereas Cancel above did not.
        CModalAnswer ok([](wxDialog* dialog) { dialog->EndModal(wxID_OK); });
        box->OnPageNotify(NotifyEffects, nullptr);
        Settle();
        EXPECT_EQ(ok.shown, 1);
    }
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CueBoxTest, AControlPageKeepsItsFirstGridBuilder)
{
    for (int kind : {ControlSound, ControlScript}) {
        auto control = std::make_unique<CLoopItem>(kind);
        // Adding the kind gives the two cues different unique numbers, since both stay in the
        // document.
        control->UniqueNumber = 10 + kind;
        CLoopItem* cue = control.get();
        doc->Cues.Add(control.release());
        doc->RenumberCues();
        Rebuild();
        ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), cue, -1, PageControl, false, -1, -1, false, false));
        int checked = 0;
        for (const auto& component : box->GetComponents()) {
            // Components of other kinds are passed over, so the check covers the sound and script
            // control pages.
            if (!dynamic_cast<CSoundControlComponent*>(component.get()) &&
                !dynamic_cast<CScriptControlComponent*>(component.get()))
                continue;
            // Only the cue's own control page is built.
            CCuePropertiesGridBuilder* first = component->GetBuilder();
            if (!first)
                continue;
            // A second call must refuse and leave the builder alone. Comparing the pointer
            // afterwards shows that it was not replaced behind a false result.
            EXPECT_FALSE(component->CreateGridBuilder(box)) << kind;
            EXPECT_EQ(component->GetBuilder(), first) << kind;
            ++checked;
        }
        // Exactly one control page was built for the cue. A count of 0 would mean that the loop
        // had checked nothing.
        EXPECT_EQ(checked, 1) << kind;
    }
}
