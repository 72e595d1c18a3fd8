// The deck's editing commands in a test deck window: the context menus and their
// enabling, the clipboard between decks and from a second process, and Rename.
#include "dialogs/firing/CueDeckCommands.h"
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "firing/tests/FiringFakes.h"
#include "base/CommandIds.h"
#include "model/ItemClipboard.h"
#include "model/UndoManager.h"
#include "model/gui/ItemClipboardGui.h"
#include "testsupport/TestEnvironment.h"

#include "testsupport/EventPump.h"
#include "testsupport/ClipboardHolder.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>

namespace {

const char* const kWriterDir = "CANTIVO_CUE_CLIPBOARD_WRITER";

// The other process's steps get a minute (it starts a toolkit of its own).
constexpr int kOtherProcessMs = 60000;

class CueEditingGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFiringHost(&host);
        frame = new wxFrame(nullptr, wxID_ANY, "decks", wxPoint(50, 50), wxSize(700, 400));
        first = MakeDeck();
        second = MakeDeck();
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(first, wxSizerFlags(1).Expand());
        sizer->Add(second, wxSizerFlags(1).Expand());
        frame->SetSizer(sizer);
        frame->Show();
        PumpEvents();
    }
    void TearDown() override
    {
        SetFiringHost(nullptr);
        frame->Destroy();
        PumpEvents(20);
    }
    CCueEngineWnd* MakeDeck()
    {
        return new CCueEngineWnd(frame, wxID_ANY, CueListDeck, 100, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU,
                                 kCueDeckSourceId);
    }
    static void Add(CCueEngineWnd* deck, std::unique_ptr<CMainItem> item, const char* name)
    {
        item->SetTitle(name);
        std::vector<std::unique_ptr<CMainItem>> items;
        items.push_back(std::move(item));
        CCueRows& rows = deck->Engine().Rows();
        rows.ClearSelection();
        rows.Select(rows.GetCount() - 1, true);   // after the last row
        deck->Engine().InsertItems(std::move(items), 0, 0);
        rows.ClearSelection();
    }
    static void Command(CCueEngineWnd* deck, int id)
    {
        wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
        event.SetEventObject(deck);
        deck->ProcessWindowEvent(event);
    }
    static std::string Titles(CCueEngineWnd* deck)
    {
        std::string out;
        const CCueRows& rows = deck->Engine().Rows();
        for (int r = 0; r < rows.GetCount(); ++r)
            out += (out.empty() ? "" : " ") + rows.GetItem(r)->GetName().ToStdString();
        return out;
    }
    firingtest::RecordingHost host;
    wxFrame* frame = nullptr;
    CCueEngineWnd* first = nullptr;
    CCueEngineWnd* second = nullptr;
};

} // namespace

TEST_F(CueEditingGui, MenusEnablingAndClipboardBetweenDecks)
{
    Add(first, std::make_unique<CMediaItem>(CueTypeImage), "one");
    Add(first, std::make_unique<CTextItem>(), "two");
    Add(first, std::make_unique<CMediaItem>(CueTypeSound), "three");
    first->Engine().Rows().Select(0, true);
    first->Engine().Rows().Select(1, true);
    PumpEvents(20);

    // The selection's menu: its commands reach the deck window, and its enabling is the
    // engine's (no cue editor and no script view in the test window).
    std::unique_ptr<wxMenu> menu = BuildCueDeckMenu(IDR_CUEBOX_SELECTED_MENU);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(BuildCueDeckMenu(IDR_CUEBOX_MENU)->FindItem(MapCommandId(1025)));
    EXPECT_EQ(BuildCueDeckMenu(999), nullptr);
    menu->UpdateUI(first);
    const std::pair<int, bool> enabling[] = {
        {1025, true}, {1026, true}, {57632, true}, {57642, true}, {32806, false}, {33346, false},
        {33296, false}, {33295, false}, {32803, false}, {32795, true}, {4101, true},
    };
    for (auto [id, enabled] : enabling) {
        wxMenuItem* item = menu->FindItem(MapCommandId(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->IsEnabled(), enabled) << id;
    }
    EXPECT_TRUE(menu->FindItem(MapCommandId(4101))->IsChecked());
    EXPECT_TRUE(menu->FindItem(MapCommandId(4103))->IsChecked());
    EXPECT_EQ(menu->FindItem(MapCommandId(33296))->GetItemLabel(), "&Copy to Script");

    Command(first, 1026);
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDataFormat(kScriptClipboardFormat)));
    Command(second, 1027);
    EXPECT_EQ(Titles(second), "one two");
    // Cut through the standard id: the cues leave the first deck and paste back after "three".
    Command(first, 57635);
    EXPECT_EQ(Titles(first), "three");
    first->Engine().Rows().Select(0, true);
    Command(first, 57637);
    EXPECT_EQ(Titles(first), "three one two");
    wxTheClipboard->Clear();
}

TEST_F(CueEditingGui, RenameEditsTheLabelOnlyWhenAskedAndNamesTheCue)
{
    Add(first, std::make_unique<CMediaItem>(CueTypeImage), "one");
    Add(first, std::make_unique<CMediaItem>(CueTypeImage), "two");
    CCueListCtrl& list = first->List();
    // A label edit not started by Rename is refused.
    EXPECT_EQ(list.EditLabel(1), nullptr);
    first->Engine().Rows().Select(1, true);
    first->Engine().Rows().SetFocused(1);
    Command(first, 33346);
    wxTextCtrl* editor = list.GetEditControl();
    ASSERT_NE(editor, nullptr);
    editor->SetValue("renamed");
    list.EndEditLabel(false);
    PumpEvents(50);
    EXPECT_EQ(Titles(first), "one renamed");
    EXPECT_EQ(list.GetItemText(1), "renamed");
}

TEST_F(CueEditingGui, AudioDeckKeysInItsList)
{
    auto* audio = new CCueEngineWnd(frame, wxID_ANY, CueListSoundPlaylist, 0, IDR_AUDIO_DECK_MENU, -1, 501700);
    frame->GetSizer()->Add(audio, wxSizerFlags(1).Expand());
    frame->Layout();
    Add(audio, std::make_unique<CMediaItem>(CueTypeSound), "a");
    Add(audio, std::make_unique<CMediaItem>(CueTypeSound), "b");
    bool locked = false;
    CueDeckHooks hooks;
    hooks.isDeckLocked = [&locked] { return locked; };
    audio->SetHooks(hooks);
    auto key = [audio](int code, bool ctrl) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetEventObject(&audio->List());
        audio->List().ProcessWindowEvent(event);
    };
    audio->Engine().Rows().Select(0, true);
    locked = true;
    key('X', true);
    EXPECT_EQ(Titles(audio), "a b");
    locked = false;
    key('X', true);
    EXPECT_EQ(Titles(audio), "b");
    audio->Engine().Rows().Select(0, true);
    key('V', true);
    EXPECT_EQ(Titles(audio), "b a");
    // Ctrl+A still selects every row through the list's own handling.
    audio->Engine().Rows().ClearSelection();
    key('A', true);
    EXPECT_TRUE(audio->Engine().Rows().AreAllSelected());
    wxTheClipboard->Clear();
}

// Runs only inside the second process: puts cues on the clipboard and serves them until
// the reading process is done.
TEST(CueEditingWriter, PutsCuesOnTheClipboard)
{
    wxString dir;
    if (!wxGetEnv(kWriterDir, &dir))
        GTEST_SKIP() << "runs as the writing process only";
    auto section = std::make_unique<CSectionItem>();
    section->SetTitle("songs");
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_unique<CMediaItem>(CueTypeImage);
        child->SetTitle(wxString::Format("c%d", i + 1));
        child->Index = 1 + i;
        child->UniqueNumber = 70 + i;
        section->InsertChild(child.release());
    }
    auto loop = std::make_unique<CLoopItem>(ControlScript);
    loop->SetTitle("loop");
    loop->Go = 71;      // the second child, by its unique number
    loop->GoLast = 5;   // a cue that stays behind
    CMainItemArray cues;
    cues.Add(section.release());
    cues.Add(loop.release());
    CCueClipboardWx clipboard;
    ASSERT_TRUE(clipboard.PutCueBlock(CopyToSharedMemory(cues)));
    cues.DeleteAll();
    std::ofstream(std::string(dir.utf8_string()) + "/ready") << "ready";
    ASSERT_TRUE(PumpUntil([&dir] { return wxFileExists(dir + "/done"); }, kOtherProcessMs));
}

TEST_F(CueEditingGui, PastesABlockWrittenByAnotherProcess)
{
    if (wxGetEnv(kWriterDir, nullptr))
        GTEST_SKIP();
    Add(first, std::make_unique<CMediaItem>(CueTypeImage), "first");
    const wxString dir = testsupport::MakeTempDir("cueclip");
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env[kWriterDir] = dir;
    const std::string self = wxStandardPaths::Get().GetExecutablePath().ToStdString();
    const char* argv[] = {self.c_str(), "--gtest_filter=CueEditingWriter.*", nullptr};
    auto* process = new wxProcess();
    bool ended = false;
    int exitCode = -1;
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& e) {
        ended = true;
        exitCode = e.GetExitCode();
        e.Skip();   // an end notice left untaken lets the process object delete itself
    });
    const long pid = wxExecute(argv, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);
    // Paste is enabled once the clipboard's notice of the other program's cues has come.
    const bool ready = PumpUntil(
        [&] { return ended || (wxFileExists(dir + "/ready") && CachedClipboardOffer().cues); }, kOtherProcessMs);
    if (ready && !ended) {
        first->Engine().Rows().Select(0, true);
        Command(first, 1027);
    }
    std::ofstream(std::string(dir.utf8_string()) + "/done") << "done";
    if (!PumpUntil([&] { return ended; }, kOtherProcessMs))
        wxProcess::Kill(static_cast<int>(pid), wxSIGKILL);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exitCode, 0);
    // The section gave its children; the loop names the row its target landed on.
    EXPECT_EQ(Titles(first), "first c1 c2 loop");
    auto* loop = dynamic_cast<CLoopItem*>(first->Engine().Rows().GetItem(3));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Go, 2);
    EXPECT_EQ(loop->GoLast, 5);
}

// Asking the window system what another program's clipboard holds runs a loop of the
// toolkit's own, in which a termination request could close the window under the check:
// the cue deck's paste enabling knows from the clipboard's notices alone.
TEST(CueDeckClipboard, ThePasteEnablingNeverWaitsOnTheWindowSystem)
{
    const testsupport::CClipboardHolder holder("text/uri-list", "file:///tmp/red.png\n");
    ASSERT_TRUE(holder.Started());
    CCueClipboardWx clipboard;
    EXPECT_TRUE(PumpUntil([&] { return clipboard.HasCuesOrFiles(); }, 4000)) << "the clipboard's notice never came";
    EXPECT_FALSE(testsupport::LoopRanDuring([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(clipboard.HasCuesOrFiles());
    })) << "an enabling check ran the toolkit's loop";
}
