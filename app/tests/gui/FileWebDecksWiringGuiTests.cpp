// The file deck and the web deck as the main window makes them: the View menu's Files
// and Web commands show their panes, the Files pane's caption follows its folder, the
// application's calls reach the file deck, and Clear History empties the web deck.
#include "app/FiringEntry.h"
#include "app/gui/MainFrame.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/WiringDecks.h"
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "decks/gui/FileDeck.h"
#include "decks/gui/WebDeck.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>

namespace {

constexpr int kViewFiles = 40102;
constexpr int kViewWeb = 40105;

struct FileWebWiringTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        InstallDeckConnections();
        manager = new CMyDocManager;
        frame = new CMainFrame(manager, "main");
        SetMainFrameWindow(frame);
    }
    void TearDown() override
    {
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        wxTheApp->Yield(true);
        delete manager;
        MessageBoxTestMode::Clear();
    }
    void Pump()
    {
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
    }
    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(FileWebWiringTest, TheViewMenuShowsTheFilesAndWebPanes)
{
    ASSERT_NE(GetPaneRuntimeClass(PaneFiles), nullptr);
    ASSERT_NE(GetPaneRuntimeClass(PaneWeb), nullptr);
    // The arrangement docks both panes closed; the View menu shows them.
    ASSERT_NE(frame->CreatePane(PaneFiles, DockLeft, 0, 2), nullptr);
    ASSERT_NE(frame->CreatePane(PaneWeb, DockRight, 0, 2), nullptr);
    frame->ClosePane(PaneFiles);
    frame->ClosePane(PaneWeb);
    for (int command : {kViewFiles, kViewWeb}) {
        wxCommandEvent view(wxEVT_MENU, MapCommandId(command));
        frame->ProcessWindowEvent(view);
    }
    auto* files = dynamic_cast<CPaneBrowsel*>(frame->GetPane(PaneFiles));
    auto* web = dynamic_cast<CPaneWebDeck*>(frame->GetPane(PaneWeb));
    ASSERT_NE(files, nullptr);
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(frame->FindDockingPane(PaneFiles)->IsShown());
    EXPECT_TRUE(frame->FindDockingPane(PaneWeb)->IsShown());

    // The caption names the deck's folder once the pane is docked.
    Pump();
    EXPECT_EQ(frame->FindDockingPane(PaneFiles)->caption, files->GetDeck()->GetTitle());

    // After a fire the application stops the deck's blinking Normal button; its
    // release call takes BG mode off.
    CFileDeck* deck = files->GetDeck();
    deck->RunCommand(ID_FILE_BG);
    ASSERT_TRUE(deck->IsBgMode());
    GetFiringEntry().Hooks().releasePreviewLinks(0);
    EXPECT_FALSE(deck->IsBgMode());
    GetFiringEntry().Hooks().stopDeckPreviewTimers(kFileDeckOwner);
    EXPECT_TRUE(deck->IsNormalMarked());

    // Clear History empties the web deck's combo but its first entry, and its history.
    CPartWebDeck* webDeck = web->GetDeck();
    webDeck->GetUrlCombo()->SetValue("http://127.0.0.1:9/seen");
    webDeck->GoToUrl();
    webDeck->OnDocumentComplete("http://127.0.0.1:9/seen", nullptr);
    ASSERT_EQ(webDeck->GetHistoryList()->GetItemCount(), 1);
    ASSERT_GT(webDeck->GetUrlCombo()->GetCount(), 1u);
    GetSettingsHooks().clearDeckHistories();
    EXPECT_EQ(webDeck->GetHistoryList()->GetItemCount(), 0);
    EXPECT_EQ(webDeck->GetUrlCombo()->GetCount(), 1u);
}
