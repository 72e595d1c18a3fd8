// The script view's drop target, given data objects directly as another program's drag
// would hand them over: script files dropped with Open, Copy and Cancel, a damaged cue
// block, a locked script, an empty script, hover expansion of a collapsed section, the
// drop positions at a row and the mark's place, the drop menus.
#include "ScriptViewFixture.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ModalQuestions.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/ScriptDragDrop.h"
#include "model/ItemClipboard.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

namespace scriptviewtest {
namespace {

struct ScriptDropTest : ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        frame->Bind(EVT_OPEN_SCRIPT, [this](wxCommandEvent& event) {
            opened.push_back(event.GetString());
            openFlags = event.GetInt();
        });
    }
    void TearDown() override
    {
        CYesNoCancelDialog::SetAnswer(nullptr);
        CScriptDragDrop::SetMenuAnswer(nullptr);
        MessageBoxTestMode::Clear();
        ScriptViewTest::TearDown();
    }
    CScriptDragDrop& Target() { return *GetScriptDragDrop(*view); }
    wxDataObjectComposite& Data() { return *static_cast<wxDataObjectComposite*>(Target().GetDataObject()); }
    // The data of a drop of files from another program.
    void OfferFiles(const std::vector<wxString>& paths)
    {
        wxString list;
        for (const wxString& path : paths)
            list += wxFileName(path).GetFullPath().Prepend("file://") + "\r\n";
        const wxScopedCharBuffer bytes = list.utf8_str();
        Data().SetData(wxDataFormat(wxDF_FILENAME), bytes.length(), bytes.data());
    }
    void OfferBlock(const std::vector<uint8_t>& block)
    {
        Data().SetData(GetScriptClipboardFormat(), block.size(), block.data());
    }
    wxPoint PointAt(int rowIndex, int below) const
    {
        const wxRect row = view->GetReportControl()->GetRowRect(rowIndex);
        return wxPoint(view->GetReportControl()->GetColumnSpans().back().left + 20, row.y + below);
    }
    // A whole drop at a point: enter, over and drop.
    bool DropAt(const wxPoint& point)
    {
        if (Target().OnDragEnter(&Data(), 0, point) == wxDragNone)
            return false;
        const bool dropped = Target().OnDrop(&Data(), wxDragCopy, point);
        Target().OnDragLeave();
        Settle();
        return dropped;
    }
    std::vector<int32_t> Uids() const
    {
        std::vector<int32_t> out;
        for (CItem* cue : doc->Cues)
            out.push_back(cue->GetUniqueNumber());
        return out;
    }

    // The question is answered after its script closed (its view and drop target go with
    // it) and a new one took its place.
    void CloseScriptWhenAsked(int answer)
    {
        next = nullptr;
        CYesNoCancelDialog::SetAnswer([this, answer] {
            doc->Modify(false);
            manager->CloseDocuments(true);
            doc = nullptr;
            next = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
            return answer;
        });
    }
    void TakeNextScript()
    {
        ASSERT_NE(next, nullptr);
        doc = next;
        view = CReportView::GetScriptView();
        ASSERT_NE(view, nullptr);
        Settle();
    }

    std::vector<wxString> opened;
    int openFlags = -1;
    CQuilletDoc* next = nullptr;
};

TEST_F(ScriptDropTest, AScriptFileDroppedIsOpenedCopiedOrLeftAlone)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    const wxString script = wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk";
    struct Case {
        int answer;
        size_t cuesAfter;
        size_t opens;
    };
    const Case cases[] = {{CYesNoCancelDialog::Cancel, 2, 0}, {CYesNoCancelDialog::Open, 2, 1},
                          {CYesNoCancelDialog::Copy, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CYesNoCancelDialog::SetAnswer([&c] { return c.answer; });
        OfferFiles({script});
        DropAt(PointAt(1, view->GetReportControl()->GetRowRect(1).height - 2));
        EXPECT_EQ(static_cast<size_t>(doc->Cues.GetSize()), c.cuesAfter);
        EXPECT_EQ(opened.size(), c.opens);
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), script);
    EXPECT_EQ(openFlags, 8);
    // The copied cues came after the row of the mark, and one undo takes them out.
    EXPECT_EQ(Uids().size(), 4u);
    EXPECT_EQ(Uids()[0], 1);
    EXPECT_EQ(Uids()[1], 2);
    view->Editing().Undo();
    EXPECT_EQ(Uids(), (std::vector<int32_t>{1, 2}));
}

TEST_F(ScriptDropTest, AQuestionWhoseDocumentWentAwayAnswersCancel)
{
    const wxString script = wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk";
    for (const int answer : {CYesNoCancelDialog::Open, CYesNoCancelDialog::Copy}) {
        SCOPED_TRACE(answer);
        Lyric(1);
        Rebuild();
        CScriptDragDrop& target = Target();
        wxDataObject* data = target.GetDataObject();
        OfferFiles({script});
        const wxPoint point = PointAt(0, view->GetReportControl()->GetRowRect(0).height - 2);
        ASSERT_NE(target.OnDragEnter(data, 0, point), wxDragNone);
        CloseScriptWhenAsked(answer);
        EXPECT_FALSE(target.OnDrop(data, wxDragCopy, point));
        TakeNextScript();
        // Nothing was opened, asked or copied into the script that came after.
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        EXPECT_EQ(doc->Cues.GetSize(), 0);
        CYesNoCancelDialog::SetAnswer(nullptr);
    }
}

// The paste's question of a script file, likewise: its script closed while it waited.
TEST_F(ScriptDropTest, APastedScriptsQuestionWhoseDocumentWentAwayAnswersCancel)
{
    const wxString script = wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk";
    for (const int answer : {CYesNoCancelDialog::Open, CYesNoCancelDialog::Copy}) {
        SCOPED_TRACE(answer);
        CloseScriptWhenAsked(answer);
        CMainItemArray cues;
        EXPECT_EQ(AskOpenOrCopyScript(*view, script, cues), CYesNoCancelDialog::Cancel);
        EXPECT_EQ(cues.GetSize(), 0);
        cues.DeleteAll();
        TakeNextScript();
        EXPECT_TRUE(opened.empty());
        CYesNoCancelDialog::SetAnswer(nullptr);
    }
}

// Ends every popup menu on screen: a test's way out should a menu not close.
void CancelOpenMenus()
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data)); child && GTK_IS_MENU(child))
            gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
    g_list_free(windows);
}

// The drop menu of a right-button drag runs a loop of its own: a hand-over that arrives
// meanwhile waits for it as for a question box, and the program's end closes it.
TEST_F(ScriptDropTest, ADropMenuHoldsAHandOverAndClosesWhenTheProgramEnds)
{
    WatchModalQuestions();
    Lyric(1);
    Rebuild();
    CScriptDragDrop& target = Target();
    wxDataObject* data = target.GetDataObject();
    OfferFiles({wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk"});
    const wxPoint point = PointAt(0, 2);
    ASSERT_NE(target.OnDragEnter(data, 0, point), wxDragNone);
    CPaneCue::BeginOwnDrag(nullptr, true);

    std::vector<std::string> order;
    bool showing = false;
    wxTimer ending, wayOut;
    ending.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        showing = ModalQuestionShowing();
        RunAfterModalQuestions([&] { order.push_back("hand-over"); });
        CloseWaitingQuestions();
    });
    wayOut.Bind(wxEVT_TIMER, [](wxTimerEvent&) { CancelOpenMenus(); });
    ending.StartOnce(300);
    wayOut.StartOnce(3000);
    EXPECT_EQ(target.OnDropEx(data, wxDragCopy, wxDragCopy, point), wxDragNone);
    order.push_back("menu closed");
    wayOut.Stop();
    CPaneCue::EndOwnDrag();
    target.OnDragLeave();

    EXPECT_TRUE(showing);
    Settle();
    EXPECT_EQ(order, (std::vector<std::string>{"menu closed", "hand-over"}));
    EXPECT_FALSE(ModalQuestionShowing());
    EXPECT_EQ(Uids(), std::vector<int32_t>{1});
    EXPECT_TRUE(opened.empty());
}

TEST_F(ScriptDropTest, BadDropsInsertNothing)
{
    Lyric(1);
    Rebuild();
    const wxPoint after = PointAt(0, view->GetReportControl()->GetRowRect(0).height - 2);
    // A damaged cue block says the data could not be read.
    OfferBlock({5, 0, 0, 0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    EXPECT_FALSE(DropAt(after));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(63250));
    // A file of no known kind makes no cue.
    OfferFiles({wxString(CANTIVO_TEST_DATA) + "/workspace_three_panes.xml"});
    EXPECT_FALSE(DropAt(after));
    // A locked script refuses every drop.
    CMainItemArray one;
    one.Add(static_cast<CMainItem*>(doc->Cues[0]));
    OfferBlock(CopyToSharedMemory(one));
    one.RemoveAll();
    doc->Locked = 1;
    EXPECT_EQ(Target().OnDragEnter(&Data(), 0, after), wxDragNone);
    doc->Locked = 0;
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 0u);
}

TEST_F(ScriptDropTest, CuesDroppedOnAnEmptyScriptLandAtItsEndWithoutAMark)
{
    Lyric(7);
    CMainItemArray one;
    one.Add(static_cast<CMainItem*>(doc->Cues[0]));
    const std::vector<uint8_t> block = CopyToSharedMemory(one);
    one.RemoveAll();
    doc->Cues.DeleteAll();
    Rebuild();
    OfferBlock(block);
    EXPECT_EQ(Target().OnDragEnter(&Data(), 0, wxPoint(50, 50)), wxDragCopy);
    EXPECT_TRUE(Target().GetDropMarkRect().IsEmpty());
    EXPECT_TRUE(Target().OnDrop(&Data(), wxDragCopy, wxPoint(50, 50)));
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_NE(doc->Cues[0]->GetUniqueNumber(), 7);
}

TEST_F(ScriptDropTest, HoveringOverACollapsedSectionOpensItAfterThirtyRepeats)
{
    Lyric(1);
    CSectionItem* section = Section(2);
    Lyric(3, section);
    Lyric(4, section);
    section->Expanded = 0;
    Rebuild();
    ASSERT_EQ(Rows().GetRowCount(), 2);
    OfferFiles({wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk"});
    const wxPoint upper = PointAt(1, 3);
    Target().OnDragEnter(&Data(), 0, upper);
    for (int repeat = 1; repeat <= 30; ++repeat)
        Target().OnDragOver(&Data(), 0, upper);
    EXPECT_EQ(Rows().GetRowCount(), 2) << "still closed after 30 repeats";
    EXPECT_EQ(Target().OnDragOver(&Data(), 0, upper), wxDragNone);
    EXPECT_GT(Rows().GetRowCount(), 2);
    Target().OnDragLeave();
}

TEST_F(ScriptDropTest, DropPositionsAndTheirMarks)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    OfferFiles({wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk"});
    const wxRect row = view->GetReportControl()->GetRowRect(1);
    struct Case {
        int below;
        int position;
        wxRect mark;
    };
    // Between rows only (no cue is known before another program's drop).
    const Case cases[] = {
        {2, DropBefore, wxRect(row.x, row.y - 1, row.width, 3)},
        {row.height - 2, DropAfter, wxRect(row.x, row.GetBottom(), row.width, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(Target().OnDragEnter(&Data(), 0, PointAt(1, c.below)), wxDragCopy);
        EXPECT_EQ(Target().GetDropPosition(), c.position);
        EXPECT_EQ(Target().GetDropMarkRect(), c.mark);
        Target().OnDragLeave();
    }
    // Below the last row: after it.
    Target().OnDragEnter(&Data(), 0, wxPoint(40, row.GetBottom() + 40));
    EXPECT_EQ(Target().GetDropPosition(), DropAfter);
    EXPECT_EQ(Target().GetDropRow(), Rows().GetRowAt(1));
    Target().OnDragLeave();
}

// The context menu of a right click opens on the release (a right-button drag starts
// from the press), for the row pressed; a press that became a drag opens none.
TEST_F(ScriptDropTest, ARightClickOpensItsMenuOnTheRelease)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    std::vector<int> menus;
    Report().GetHandlers().rightClick = [&menus](const ReportHit& hit) { menus.push_back(hit.row); };
    Mouse(wxEVT_RIGHT_DOWN, 1);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(Rows().GetSelectedRowIndexes(), std::vector<int>{1});
    Mouse(wxEVT_RIGHT_UP, 1);
    EXPECT_EQ(menus, std::vector<int>{1});
    Mouse(wxEVT_RIGHT_DOWN, 0);
    Report().ForgetRightPress();
    Mouse(wxEVT_RIGHT_UP, 0);
    EXPECT_EQ(menus, std::vector<int>{1});
    // A release without a press of its own opens nothing either.
    Mouse(wxEVT_RIGHT_UP, 0);
    EXPECT_EQ(menus, std::vector<int>{1});
}

TEST_F(ScriptDropTest, DropMenusOfferTheirCommandsAndCancel)
{
    struct Case {
        unsigned menu;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {31834, {40111, 33200}},        {31835, {40111, 33200}},        {40103, {40112, 33200}},
        {40097, {40111, 40112, 33200}}, {40102, {40116, 40117, 33200}}, {371, {33198, 33199, 33200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        std::unique_ptr<wxMenu> menu = BuildScriptDropMenu(c.menu);
        ASSERT_TRUE(menu);
        std::vector<int> commands;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator())
                commands.push_back(UnmapCommandId(item->GetId()));
        EXPECT_EQ(commands, c.commands);
    }
    // A file drag with the right button offers "Copy Here" only.
    std::unique_ptr<wxMenu> files = BuildScriptDropMenu(371, DropEffectCopy);
    EXPECT_TRUE(files->IsEnabled(MapCommandId(33198)));
    EXPECT_FALSE(files->IsEnabled(MapCommandId(33199)));
    EXPECT_EQ(BuildScriptDropMenu(12345), nullptr);
}

// Paste asks the same question for a script file among the clipboard's files: "Copy"
// brings the script's cues in one step (not the media file's cue), "Cancel" nothing.
TEST_F(ScriptDropTest, MediaFilesThenAScriptFilePastedAskOpenOrCopy)
{
    Lyric(1);
    Rebuild();
    const wxString picture = wxString::FromUTF8(testsupport::MakeTempDir("paste")) + "/red.png";
    ASSERT_TRUE(wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG));
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        auto* files = new wxFileDataObject;
        files->AddFile(picture);
        files->AddFile(wxString(CANTIVO_TEST_DATA) + "/two_comments.cvk");
        wxTheClipboard->SetData(files);
    }
    Settle();
    struct Case {
        int answer;
        int cues;
    };
    // "Copy" pastes the script's two cues in place of the files before it.
    for (const Case& c : {Case{CYesNoCancelDialog::Cancel, 1}, Case{CYesNoCancelDialog::Copy, 3}}) {
        SCOPED_TRACE(c.answer);
        CYesNoCancelDialog::SetAnswer([&c] { return c.answer; });
        Rows().ClearSelection();
        Rows().SelectRow(0);
        wxCommandEvent event(wxEVT_MENU, MapCommandId(57637));
        frame->GetEventHandler()->ProcessEvent(event);
        Settle();
        EXPECT_EQ(doc->Cues.GetSize(), c.cues);
    }
    EXPECT_EQ(doc->Cues[1]->GetCueType(), CueTypeComment);
    EXPECT_EQ(doc->Cues[2]->GetCueType(), CueTypeComment);
    view->Editing().Undo();
    EXPECT_EQ(doc->Cues.GetSize(), 1);
}

} // namespace
} // namespace scriptviewtest
