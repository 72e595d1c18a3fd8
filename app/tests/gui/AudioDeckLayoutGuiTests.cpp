// Audio decks in the main window's layout: a new deck becomes a tab of the last one's
// group (the first of the Elements pane's), and a layout naming audio decks gets their
// panes and windows back when it is applied to a new window.
#include "app/gui/WiringDecks.h"
#include "base/CommandIds.h"
#include "decks/DeckManager.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct AudioDeckLayoutTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        InstallDeckConnections();
        TheDeckManager().RegisterDeckKinds();
        manager = new CMyDocManager;
    }
    void TearDown() override
    {
        Close();
        delete manager;
        MessageBoxTestMode::Clear();
    }
    CMainFrame* Open()
    {
        frame = new CMainFrame(manager, "main");
        SetMainFrameWindow(frame);
        frame->Show();
        EXPECT_NE(frame->CreatePane(PaneElements, DockLeft, 0, 18), nullptr);
        frame->GetDockingPaneManager().Update();
        wxTheApp->Yield(true);
        return frame;
    }
    void Close()
    {
        if (!frame)
            return;
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        frame = nullptr;
        wxTheApp->Yield(true);
    }
    std::vector<int> Tabs(int pane) const
    {
        const CPaneTabGroups::Group* group = frame->GetTabGroups().Find(pane);
        return group ? group->panes : std::vector<int>();
    }

    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(AudioDeckLayoutTest, ASecondDeckIsATabOfTheFirstsGroupAndBothComeBackWithTheLayout)
{
    Open();
    ASSERT_NE(TheDeckManager().ShowDeck(kAudioDeckKind), nullptr);
    ASSERT_NE(TheDeckManager().ShowDeck(kAudioDeckKind), nullptr);
    const std::vector<int> tabs{PaneElements, 501700, 501701};
    EXPECT_EQ(Tabs(501701), tabs);
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(PaneElements), 501701);
    // Each deck's caption carries its menu button.
    for (int id : {501700, 501701})
        EXPECT_TRUE(frame->HasMenuButton(id)) << id;
    const wxString layout = frame->SavePerspective();
    ASSERT_TRUE(layout.Contains("name=Pane501701;"));
    Close();

    Open();
    EXPECT_EQ(frame->FindDockingPane(501700), nullptr);
    ASSERT_TRUE(frame->ApplyPerspective(layout));
    for (int id : {501700, 501701}) {
        auto* deck = dynamic_cast<CClonableDeck*>(frame->GetPane(id));
        ASSERT_NE(deck, nullptr) << id;
        ASSERT_NE(deck->GetPaneKey(), nullptr) << id;   // the deck manager knows it again
        EXPECT_EQ(deck->GetPaneKey()->GetPaneId(), id);
        EXPECT_TRUE(frame->HasMenuButton(id)) << id;
    }
    EXPECT_EQ(Tabs(501700), tabs);
    EXPECT_EQ(frame->GetTabGroups().SelectedOf(PaneElements), 501701);
    // The next deck follows the restored ones.
    ASSERT_NE(TheDeckManager().ShowDeck(kAudioDeckKind), nullptr);
    EXPECT_EQ(Tabs(501702).back(), 501702);
    // The Standard layout command closes every audio deck.
    wxCommandEvent standard(wxEVT_MENU, MapCommandId(40041));
    standard.SetEventObject(frame);
    frame->ProcessWindowEvent(standard);
    for (int id : {501700, 501701, 501702})
        EXPECT_EQ(frame->FindDockingPane(id), nullptr) << id;
    EXPECT_TRUE(TheDeckManager().CanAddDeck(kAudioDeckKind));

    // Without the application's hook the layout leaves the decks out.
    const auto create = std::exchange(GetFrameHooks().createRestoredPane, nullptr);
    Close();
    Open();
    ASSERT_TRUE(frame->ApplyPerspective(layout));
    EXPECT_EQ(frame->FindDockingPane(501700), nullptr);
    GetFrameHooks().createRestoredPane = create;
}

} // namespace
