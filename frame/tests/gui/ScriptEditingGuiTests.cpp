// The edits through the main window: menu commands reach the script view, Delete on a
// locked script does nothing, undo and redo go through the view's history; the title;
// the script file dialog's filters; File New waits for the cue properties box; a new
// script and a save as the remote clients and the undo history see them.
#include "ScriptViewFixture.h"

#include "controls/gui/FileDialogs.h"
#include "frame/RemoteScript.h"
#include "frame/gui/MainMenu.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace scriptviewtest;

namespace {

// Runs a command the way a menu pick would, with handlers finished before it returns. The result
// of ProcessEvent is dropped, so a command that nobody handles passes silently; a test has to
// check the effect itself.
void SendCommand(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

// Asks the command's update handlers for its state. GetSetEnabled is true only if a handler gave
// an answer, so a command without one counts as disabled. An expected false therefore cannot tell
// a refusal from a missing handler.
bool CommandEnabled(wxWindow* frame, int id)
{
    wxUpdateUIEvent event(MapCommandId(id));
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
}

} // namespace

// Traces one delete through the history: cues 1, 2, 3 become 1, 3, undo gives 1, 2, 3 again, and
// redo removes cue 2 once more.
TEST_F(ScriptViewTest, DeleteAndUndoThroughTheMenuCommands)
{
    Lyric(1);
    Lyric(2);
    Lyric(3);
    Rebuild();
    Rows().SelectRow(1);
    ASSERT_TRUE(CommandEnabled(frame, 57632));
    SendCommand(frame, 57632);
    EXPECT_EQ(doc->Cues.GetSize(), 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(CommandEnabled(frame, 57643));
    SendCommand(frame, 57643);
    ASSERT_EQ(doc->Cues.GetSize(), 3);
    // Undo has to put the cue back at its old index with its old number, not append it or number
    // it afresh.
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[1])->UniqueNumber, 2);
    EXPECT_EQ(Rows().GetRowCount(), 3);
    SendCommand(frame, 57644);
    EXPECT_EQ(doc->Cues.GetSize(), 2);
}

TEST_F(ScriptViewTest, DeleteKeyDoesNothingOnALockedScript)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    struct Case {
        int locked;
        int cuesAfter;
    };
    // The locked case must come first: it leaves both cues in place, and the unlocked case then
    // deletes one of the same two.
    for (const Case& c : {Case{1, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.locked);
        doc->Locked = c.locked;
        Rows().ClearSelection();
        Rows().SelectRow(0);
        // A simulated key goes to whichever window has the focus, so the list body takes it, and
        // Settle lets that happen, before the key is sent.
        Report().GetBody()->SetFocus();
        Settle();
        EXPECT_EQ(CommandEnabled(frame, 57632), c.locked == 0);
        wxUIActionSimulator keys;
        keys.Char(WXK_DELETE);
        Settle();
        EXPECT_EQ(doc->Cues.GetSize(), c.cuesAfter);
    }
}

TEST_F(ScriptViewTest, TitleNamesTheScript)
{
    GetFrameHooks().productTitle = "Cantivo 4";
    frame->ShowScriptTitle("Sunday");
    EXPECT_EQ(frame->GetTitle(), "Cantivo 4 - Sunday");
    frame->ShowScriptTitle(wxString());
    EXPECT_EQ(frame->GetTitle(), "Cantivo 4");
}

TEST_F(ScriptViewTest, ScriptDialogOffersFourFiltersToOpenTwoToSave)
{
    // The hook hands out a pointer to this local. It is declared before both dialogs, so it is
    // destroyed after them.
    wxString folder = "/tmp";
    GetFrameHooks().lastScriptFolder = [&folder] { return &folder; };
    std::unique_ptr<CSPFileDialog> open = CMyDocManager::MakeScriptFileDialog(wxString(), 61440, 0, true, frame);
    // An assertion that stops the test, because entries 0 and 3 are read next.
    ASSERT_EQ(open->GetFilterEntries().size(), 4u);
    EXPECT_TRUE(open->GetFilterEntries()[0].Contains("*.cvk;*.cvm;*.box"));
    EXPECT_TRUE(open->GetFilterEntries()[3].EndsWith("*.*"));
    std::unique_ptr<CSPFileDialog> save = CMyDocManager::MakeScriptFileDialog(wxString(), 61441, 0, false, frame);
    EXPECT_EQ(save->GetFilterEntries().size(), 2u);
}

TEST_F(ScriptViewTest, FileNewWaitsForTheCuePropertiesBox)
{
    Lyric(1);
    Rebuild();
    bool allow = false;
    // The lambda reads the flag by reference, so setting allow to true below changes the answer
    // without installing the hook again. While it answers false, the command must leave the script
    // alone.
    GetFrameHooks().closeCueBox = [&allow] { return allow; };
    SendCommand(frame, 57600);
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    allow = true;
    // With the flag clear there are no unsaved changes for the second command to ask about.
    doc->Modify(false);
    SendCommand(frame, 57600);
    Settle();
    // The new script may be a new document with a new view.
    doc = dynamic_cast<CQuilletDoc*>(manager->GetCurrentDocument());
    // The old view may have gone with its document, so the fixture's pointers are fetched again
    // before anything uses them.
    view = CReportView::GetScriptView();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Cues.GetSize(), 0);
}

TEST_F(ScriptViewTest, TypedNumberSelectsAfterThePauseAndSpacePlaysNext)
{
    // Twelve cues make both 1 and 12 valid numbers, so the test shows that two digits are joined
    // into one number and not taken as cue 1 and then cue 2.
    for (int uid = 1; uid <= 12; ++uid)
        Lyric(uid);
    Rebuild();
    Report().GetBody()->SetFocus();
    Settle();
    wxUIActionSimulator keys;
    keys.Char('1');
    keys.Char('2');
    Settle();
    // Timer 8 ends the number a second after the last digit.
    const wxLongLong until = wxGetLocalTimeMillis() + 3000;
    // Polls for up to three seconds and stops as soon as cue 12 has the focus. The null check
    // comes first because there may be no focused cue yet.
    while (wxGetLocalTimeMillis() < until &&
           (!view->Core().GetFocusedCue() ||
            static_cast<CMainItem*>(view->Core().GetFocusedCue())->UniqueNumber != 12)) {
        wxMilliSleep(20);
        Settle();
    }
    ASSERT_NE(view->Core().GetFocusedCue(), nullptr);
    EXPECT_EQ(static_cast<CMainItem*>(view->Core().GetFocusedCue())->UniqueNumber, 12);

    int posted = 0;
    // Skip passes the event on, so this handler counts the command without keeping it from the
    // program's own handlers.
    frame->Bind(wxEVT_MENU, [&posted](wxCommandEvent& event) { ++posted; event.Skip(); }, MapCommandId(32782));
    keys.Char(WXK_SPACE);
    Settle();
    EXPECT_EQ(posted, 1);
}

TEST_F(ScriptViewTest, PanicInsertCommandsReachTheirSlot)
{
    std::vector<std::pair<int, int>> filled;
    // The hook only records what it is given, slot first and then insert command: 33179 must
    // arrive as slot 1 with 40091, and 51982 as slot 0 with 33428.
    GetFrameHooks().insertBuiltInCue = [&filled](int slot, int insertCommand) {
        filled.emplace_back(slot, insertCommand);
    };
    SendCommand(frame, 33179);   // Black's PDF entry
    SendCommand(frame, 51982);   // Logo's web entry, a command without a toolkit id
    EXPECT_EQ(filled, (std::vector<std::pair<int, int>>{{1, 40091}, {0, 33428}}));
}

// Row 0 is selected, so the new cue is expected at index 1. Inserting it and naming it are
// separate undo steps: a single undo takes back the title and leaves both cues.
TEST_F(ScriptViewTest, NewCommentOpensItsTitleEditorAndTheCommitIsOneUndoStep)
{
    Lyric(1);
    Rebuild();
    Rows().SelectRow(0);
    SendCommand(frame, 32778);
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    auto* editor = dynamic_cast<wxTextCtrl*>(view->GetInPlaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(view->IsInPlaceEditVisible());
    // ChangeValue sends no text event and does not mark the control as modified, which is why
    // MarkDirty has to follow it.
    editor->ChangeValue("Welcome");
    editor->MarkDirty();   // as typing does
    // Enter on the view commits the open editor.
    EXPECT_TRUE(view->OnTypeAheadKey(VkEnter, false));
    Settle();
    EXPECT_EQ(view->GetInPlaceEditor(), nullptr);
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[1])->Title, "Welcome");
    SendCommand(frame, 57643);
    EXPECT_NE(static_cast<CMainItem*>(doc->Cues[1])->Title, "Welcome");
    EXPECT_EQ(doc->Cues.GetSize(), 2);
}

// The update finds its cue by the number passed along, here 1. The copy's own number is never set
// in this test, so the cue must keep 1 while taking the new title, and the change must be
// undoable.
TEST_F(ScriptViewTest, EditedCopyPostedToTheViewUpdatesItsCueOnly)
{
    Lyric(1);
    Rebuild();
    auto copy = std::make_unique<CLyricItem>();
    copy->Slides.RemoveAll();
    copy->Slides.Add(CVerse(SlideVerse));
    copy->Title = "Edited";
    PostUpdateCueFromCopy(view->GetReportControl(), 1, std::move(copy));
    // A cue that is not in the script: nothing changes.
    PostUpdateCueFromCopy(view->GetReportControl(), 77, std::make_unique<CLyricItem>());
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[0])->Title, "Edited");
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[0])->UniqueNumber, 1);
    SendCommand(frame, 57643);
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[0])->Title, "cue 1");
}

TEST_F(ScriptViewTest, SecondClickOnTheSelectedTitleRenamesOnlyWithClickToEdit)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    struct Case {
        const char* name;
        bool clickToEdit;
        bool doubleClick;
        bool editorOpens;
    };
    const Case cases[] = {
        {"second click with the option", true, false, true},
        {"second click without it", false, false, false},
        {"double click never", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.EnableClickToEdit = c.clickToEdit;
        // Each case starts with no editor and no selection. Otherwise the first click could
        // already count as the second click on a selected title.
        view->CancelInPlaceEdit();
        Rows().ClearSelection();
        // Clicks on the name, in the row's first line.
        Click(0, 4);
        Settle();
        Click(0, 4);
        if (c.doubleClick)
            Mouse(wxEVT_LEFT_DCLICK, 0, false, 4);
        const wxLongLong until = wxGetLocalTimeMillis() + 1500;
        // Waits up to 1.5 seconds for the editor. The cases that expect none use the whole time,
        // so an editor that opens late still fails them.
        while (wxGetLocalTimeMillis() < until && !view->GetInPlaceEditor()) {
            wxMilliSleep(20);
            Settle();
        }
        EXPECT_EQ(view->GetInPlaceEditor() != nullptr, c.editorOpens);
    }
    view->CancelInPlaceEdit();
}

TEST_F(ScriptViewTest, RenameOpensTheTitleEditorWhichSelectAllAndResizingFollow)
{
    // This has to run before any cue is added, while the list still has no rows.
    EXPECT_FALSE(CommandEnabled(frame, 57642)) << "Select All without rows";
    CSectionItem* section = Section(1);
    section->Expanded = 1;
    Lyric(2, section);
    Rebuild();   // rows: section, its cue, its end row
    ASSERT_EQ(Rows().GetRowCount(), 3);

    Rows().SelectRow(2);
    EXPECT_FALSE(CommandEnabled(frame, 33339)) << "an end row";
    Rows().ClearSelection();
    Rows().SelectRow(1);
    doc->Locked = 1;
    EXPECT_FALSE(CommandEnabled(frame, 33339)) << "a locked script";
    doc->Locked = 0;
    ASSERT_TRUE(CommandEnabled(frame, 33339));

    SendCommand(frame, 33339);
    Settle();
    auto* editor = dynamic_cast<wxTextCtrl*>(view->GetInPlaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "cue 2");

    // Select All takes the editor's text, not the rows.
    editor->SetSelection(0, 0);
    SendCommand(frame, 57642);
    long from = -1, to = -1;
    editor->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, editor->GetLastPosition());
    // The one selected row is still the renamed cue's: had the command reached the list, the count
    // would be 3.
    EXPECT_EQ(Rows().GetSelectedCount(), 1);

    // A wider window: the editor keeps its left, top and height, its right edge follows.
    const wxRect before = editor->GetRect();
    frame->SetSize(frame->GetSize() + wxSize(200, 0));
    Settle();
    const wxRect after = editor->GetRect();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.height, before.height);
    // GetRight is the last pixel inside the rectangle, so one is added to compare it with a width:
    // x 10 and width 90 give 99, and the edge is 100.
    EXPECT_EQ(after.GetRight() + 1, Report().GetBody()->GetClientSize().x);
    view->CancelInPlaceEdit();

    // Without an editor Select All selects every row.
    ASSERT_TRUE(CommandEnabled(frame, 57642));
    SendCommand(frame, 57642);
    // The count takes in the section's end row, although that row cannot be renamed.
    EXPECT_EQ(Rows().GetSelectedCount(), 3);
}

TEST_F(ScriptViewTest, OnlyATypedEditorCommitsAnUndoStep)
{
    // The user's typing decides, not the text: retyping the same name is an edit, an
    // editor left untouched is none.
    struct Case {
        bool typed;
        const char* text;
        bool undoStep;
    };
    Lyric(1);
    Rebuild();
    // The cases share one cue and run in order. The rename comes last, since the first two rely on
    // the title still being "cue 1".
    for (const Case c : {Case{false, "cue 1", false}, Case{true, "cue 1", true}, Case{true, "Renamed", true}}) {
        SCOPED_TRACE(c.text);
        Rows().ClearSelection();
        // An empty history and a clear modified flag make sure that whatever is found after the
        // commit comes from this case alone.
        view->Editing().GetCommandManager().Clear();
        doc->SetModifiedFlag(false);
        Rows().SelectRow(0);
        SendCommand(frame, 33339);
        Settle();
        auto* editor = dynamic_cast<wxTextCtrl*>(view->GetInPlaceEditor());
        ASSERT_NE(editor, nullptr);
        editor->ChangeValue(c.text);
        if (c.typed)
            editor->MarkDirty();
        view->CommitInPlaceEdit();
        Settle();
        EXPECT_EQ(view->GetInPlaceEditor(), nullptr);
        EXPECT_EQ(CommandEnabled(frame, 57643), c.undoStep);
        EXPECT_EQ(doc->IsModified(), c.undoStep);
        EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[0])->Title, c.text);
    }
}

TEST_F(ScriptViewTest, RowKeysInTheTitleEditorEndTheRenameAndMoveToTheNextRow)
{
    // The editor is one line: Up and Down take the new name and move from the renamed
    // row, even when another row had the focus before the rename began.
    struct Case {
        int key;
        int focusedBefore;
        int movedTo;
    };
    for (int uid : {1, 2, 3})
        Lyric(uid);
    Rebuild();
    // The last two cases start with the focus off the renamed row 1. Down with the focus on row 0
    // must reach row 2, where counting from the focus would give 1; Up with the focus on row 2
    // must reach row 0.
    for (const Case c : {Case{WXK_DOWN, 1, 2}, Case{WXK_UP, 1, 0}, Case{WXK_DOWN, 0, 2}, Case{WXK_NUMPAD_UP, 2, 0}}) {
        SCOPED_TRACE(c.key);
        Rows().ClearSelection();
        Rows().SelectRow(1);
        // The focus is set after the selection, so that the two can differ when the rename begins.
        // The new title is later expected on cue 1 by index, the selected row.
        Rows().SetFocusedRow(c.focusedBefore);
        SendCommand(frame, 33339);
        Settle();
        auto* editor = dynamic_cast<wxTextCtrl*>(view->GetInPlaceEditor());
        ASSERT_NE(editor, nullptr);
        // The key code in the name keeps neighbouring cases apart, so a title left by the case
        // before cannot pass for this one's.
        editor->ChangeValue(wxString::Format("renamed %d", c.key));
        editor->MarkDirty();
        // The event goes straight to the editor's handlers, so this test does not depend on which
        // window has the keyboard focus.
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = c.key;
        down.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(down);
        Settle();
        EXPECT_EQ(view->GetInPlaceEditor(), nullptr);
        EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[1])->Title, wxString::Format("renamed %d", c.key));
        EXPECT_EQ(Rows().GetFocusedRowIndex(), c.movedTo);
        EXPECT_TRUE(Rows().GetRowAt(c.movedTo)->IsSelected());
        EXPECT_EQ(Rows().GetSelectedCount(), 1);
    }
    // Other keys stay in the editor.
    Rows().ClearSelection();
    Rows().SelectRow(1);
    SendCommand(frame, 33339);
    Settle();
    wxWindow* editor = view->GetInPlaceEditor();
    ASSERT_NE(editor, nullptr);
    wxKeyEvent left(wxEVT_KEY_DOWN);
    left.m_keyCode = WXK_LEFT;
    left.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(left);
    Settle();
    // Compares with the same pointer, so an editor that closed and was replaced by another would
    // fail too.
    EXPECT_EQ(view->GetInPlaceEditor(), editor);
    view->CancelInPlaceEdit();
}

TEST_F(ScriptViewTest, ContextMenusDifferOnlyInTheSectionCommands)
{
    std::unique_ptr<wxMenu> sections(BuildScriptContextMenu(31837));
    std::unique_ptr<wxMenu> cues(BuildScriptContextMenu(228));
    for (int id : {40187, 40186}) {
        EXPECT_NE(sections->FindItem(MapCommandId(id)), nullptr) << id;
        EXPECT_EQ(cues->FindItem(MapCommandId(id)), nullptr) << id;
    }
    // Commands in submenus are found too: Video Feed under Insert > Video.
    for (int id : {32791, 33357, 33383, 57642, 33339, 32792}) {
        EXPECT_NE(sections->FindItem(MapCommandId(id)), nullptr) << id;
        EXPECT_NE(cues->FindItem(MapCommandId(id)), nullptr) << id;
    }
    // The count covers separators and top-level items but not the contents of submenus. An entry
    // added to just one of the two menus changes the difference of 3.
    EXPECT_EQ(cues->GetMenuItemCount() + 3, sections->GetMenuItemCount());
}

TEST_F(ScriptViewTest, ANewScriptEmptiesTheRemoteFolderAndASaveStartsANewUndoHistory)
{
    // The closing slash is needed because file names are appended to this string directly.
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("remotefolder")) + "/";
    TheRemoteScript().SetSettings({[] { return true; }, [folder] { return folder; }});
    Lyric(1);
    Lyric(2);
    Rebuild();
    ASSERT_TRUE(wxFileExists(folder + "script.xml"));
    ASSERT_TRUE(WriteFileAtomically(folder + "1_0.jpg", std::string("picture")));

    // A save: undo is gone and the remote document names the saved file.
    Rows().SelectRow(1);
    // Deleting a cue first gives the history a step to lose; without it, undo being disabled after
    // the save would prove nothing.
    SendCommand(frame, 57632);
    ASSERT_TRUE(CommandEnabled(frame, 57643));
    // The path climbs out of the remote folder, so the saved script lies beside it and not among
    // the files that a new script clears away. The remote document is expected to hold the bare
    // file name, without the path.
    const wxString path = folder + "../Evening.cvk";
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(CommandEnabled(frame, 57643));
    EXPECT_NE(TheRemoteScript().GetDocument().find("<ScriptName>Evening.cvk</ScriptName>"), std::string::npos);

    // A new script: the old script's files go, and the new one is written at its rebuild.
    Rows().SelectRow(0);
    SendCommand(frame, 57632);
    ASSERT_TRUE(CommandEnabled(frame, 57643));
    doc->Modify(false);
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_FALSE(wxFileExists(folder + "1_0.jpg"));
    EXPECT_FALSE(CommandEnabled(frame, 57643));
    std::string written;
    ASSERT_TRUE(ReadWholeFile(folder + "script.xml", written));
    EXPECT_EQ(written.find("cue 2"), std::string::npos);
    // Takes away the functions that point the shared remote script at this test's temporary
    // folder.
    TheRemoteScript().SetSettings({});
}
