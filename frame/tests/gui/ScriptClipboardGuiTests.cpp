// Cut, Copy and Paste of the script view through the system clipboard: the menu
// commands reach the view, cues go round through the clipboard with new unique numbers,
// a cut collapsed section comes back with one undo, a picture file on the clipboard
// becomes a cue, an open in-place editor takes the paste, a locked script refuses.
#include "ScriptViewFixture.h"

#include "frame/gui/ScriptClipboard.h"
#include "model/TextItem.h"
#include "model/UndoManager.h"
#include "model/gui/ItemClipboardGui.h"
#include "testsupport/ClipboardHolder.h"
#include "testsupport/TestEnvironment.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>

extern char** environ;

namespace scriptviewtest {
namespace {

struct ScriptClipboardTest : ScriptViewTest {
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
        frame->GetEventHandler()->ProcessEvent(event);
        Settle();
    }
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(MapCommandId(id));
        frame->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    }
    void SelectRow(int row)
    {
        Rows().ClearSelection();
        Rows().SelectRow(row);
    }
    std::set<int32_t> UniqueNumbers() const
    {
        std::set<int32_t> out;
        for (CItem* cue : doc->Cues)
            out.insert(cue->GetUniqueNumber());
        return out;
    }
};

TEST_F(ScriptClipboardTest, CopyPastedTwiceGivesNewCuesAndUndoRemovesExactlyThem)
{
    Lyric(1);
    Lyric(2);
    doc->NextUniqueNumber = 50;
    Rebuild();
    SelectRow(0);
    ASSERT_TRUE(Enabled(57634));
    Command(57634);
    SelectRow(1);
    Command(57637);
    Command(57637);
    ASSERT_EQ(doc->Cues.GetSize(), 4);
    EXPECT_EQ(UniqueNumbers(), (std::set<int32_t>{1, 2, 50, 51}));
    EXPECT_EQ(static_cast<CMainItem*>(doc->Cues[2])->Title, "cue 1");
    view->Editing().Undo();
    Settle();
    EXPECT_EQ(UniqueNumbers(), (std::set<int32_t>{1, 2, 50}));
}

TEST_F(ScriptClipboardTest, CutOfACollapsedSectionAndUndo)
{
    Lyric(1);
    CSectionItem* section = Section(2);
    Lyric(3, section);
    Lyric(4, section);
    section->Expanded = 0;
    Rebuild();
    SelectRow(1);
    ASSERT_TRUE(Enabled(57635));
    Command(57635);
    EXPECT_EQ(UniqueNumbers(), (std::set<int32_t>{1}));
    view->Editing().Undo();
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    auto* back = dynamic_cast<CSectionItem*>(doc->Cues[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Children.GetSize(), 2);
    // What was cut is still on the clipboard.
    SelectRow(0);
    Command(57637);
    EXPECT_EQ(doc->Cues.GetSize(), 3);
}

// Asking the window system what another program's clipboard holds runs a loop of the
// toolkit's own, in which a termination request could close the window under the check.
TEST_F(ScriptClipboardTest, ThePasteEnablingNeverWaitsOnTheWindowSystem)
{
    Lyric(1);
    Rebuild();
    SelectRow(0);
    // Another program holds a file on the clipboard.
    const testsupport::CClipboardHolder holder("text/uri-list", "file:///tmp/red.png\n");
    ASSERT_TRUE(holder.Started());

    for (int i = 0; i < 400 && !Enabled(57637); ++i)
        Settle();
    EXPECT_TRUE(Enabled(57637)) << "the clipboard's notice of the file never came";
    // Longer than a check once kept an answer: each check has to know by itself.
    wxMilliSleep(600);
    bool ran = false;
    g_idle_add(
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Enabled(57637));
    EXPECT_FALSE(ran) << "an enabling check ran the toolkit's loop";
    for (int i = 0; i < 200 && !ran; ++i)
        Settle();
    EXPECT_TRUE(ran);
}

TEST_F(ScriptClipboardTest, PictureFileOnTheClipboardBecomesACue)
{
    Lyric(1);
    Rebuild();
    const wxString path = wxString::FromUTF8(testsupport::MakeTempDir("clip")) + "/red.png";
    wxImage picture(8, 8);
    picture.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        auto* files = new wxFileDataObject;
        files->AddFile(path);
        wxTheClipboard->SetData(files);
    }
    Settle();
    SelectRow(0);
    Command(57637);
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    EXPECT_EQ(doc->Cues[1]->GetCueType(), CueTypeImage);
}

TEST_F(ScriptClipboardTest, AnOpenEditorTakesThePasteAndALockedScriptRefusesCues)
{
    Lyric(1);
    Rebuild();
    SelectRow(0);
    Command(57634);   // cues on the clipboard
    auto* editor = new wxTextCtrl(Report().GetBody(), wxID_ANY, "title");
    editor->SetInsertionPointEnd();
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTheClipboard->SetData(new wxTextDataObject(" pasted"));
    }
    Settle();
    EXPECT_TRUE(Enabled(57637));
    Command(57637);
    EXPECT_EQ(editor->GetValue(), "title pasted");
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    editor->Destroy();
    Settle();

    SelectRow(0);
    Command(57634);
    doc->Locked = 1;
    EXPECT_FALSE(Enabled(57634));
    EXPECT_FALSE(Enabled(57635));
    Command(57637);
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    doc->Locked = 0;
}

TEST_F(ScriptClipboardTest, DamagedCueBlockInsertsNothing)
{
    Lyric(1);
    Rebuild();
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        auto* block = new wxCustomDataObject(GetScriptClipboardFormat());
        const char junk[] = "\x05\x00\x00\x00garbage";
        block->SetData(sizeof junk, junk);
        wxTheClipboard->SetData(block);
    }
    Settle();
    SelectRow(0);
    Command(57637);
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), 0u);
}

TEST_F(ScriptClipboardTest, PagesOfALyricCuePasteIntoAnotherLyricCueThroughTheClipboard)
{
    InstallSlideClipboard();
    CLyricItem* from = Lyric(1);
    CLyricItem* into = Lyric(2);
    from->Slides.RemoveAll();
    for (const char* text : {"first", "second"}) {
        CVerse slide(SlideVerse);
        slide.Text = text;
        from->Slides.Add(slide);
    }
    from->CurrentPage = 1;
    into->CurrentPage = 0;
    ASSERT_TRUE(from->CopyPagesToSystemClipboard());
    Settle();
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        EXPECT_TRUE(wxTheClipboard->IsSupported(GetSubitemClipboardFormat()));
    }
    ASSERT_TRUE(into->CanPastePagesFromSystemClipboard());
    ASSERT_TRUE(into->PastePagesFromSystemClipboard());
    ASSERT_EQ(into->Slides.GetSize(), 2);
    EXPECT_EQ(into->Slides[1].Text, "second");
    EXPECT_EQ(into->CurrentPage, 1);

    // A text on the clipboard is no slide: nothing to paste.
    {
        wxClipboardLocker locker;
        wxTheClipboard->SetData(new wxTextDataObject("words"));
    }
    Settle();
    EXPECT_FALSE(into->CanPastePagesFromSystemClipboard());
    EXPECT_FALSE(into->PastePagesFromSystemClipboard());
    EXPECT_EQ(into->Slides.GetSize(), 2);
    CTextItem::SetPageClipboard(nullptr, nullptr);
}

} // namespace
} // namespace scriptviewtest
