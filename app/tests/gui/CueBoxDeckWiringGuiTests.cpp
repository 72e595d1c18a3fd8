// The cue deck edits its cues through the real cue properties box as start-up joins them:
// Edit Cue opens the selected cue with the deck as its window, Apply changes the row's
// cue, and deleting the cue closes the box without applying.
#include "app/Services.h"
#include "app/gui/WiringCueProperties.h"
#include "controls/gui/ControlHooks.h"
#include "decks/gui/PlaylistDecks.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "firing/CueEngine.h"
#include "firing/SelectEngineRules.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

struct CueBoxDeckWiringTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        SetItemDeletingHook([](const CItem* item) { ItemDeleting(item); });
        InstallCuePropertiesConnections();
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(700, 600));
        frame->Show();
        SetMainFrameWindow(frame);
        ASSERT_EQ(CallService(GetAppServices().CreateCuePropertiesBox, static_cast<wxWindow*>(frame)),
                  ServiceStatus::Done);
        box = TheCuePropertiesBox();
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        PumpEvents(50);
        SetItemDeletingHook(nullptr);
        MessageBoxTestMode::Clear();
    }
    void EditTitleAndApply(const wxString& title)
    {
        box->GetCopy()->Title = title;
        box->SetModified(true);
        ASSERT_TRUE(box->Apply(false));
    }

    wxFrame* frame = nullptr;
    CCuePropertiesDialog2* box = nullptr;
};

} // namespace

TEST_F(CueBoxDeckWiringTest, TheCueDeckEditsItsCuesThroughTheBox)
{
    auto* deck = new CPaneCueDeck(frame, CPaneCueDeck::kPaneId);
    PumpEvents(30);
    std::vector<std::unique_ptr<CMainItem>> cues;
    cues.push_back(std::make_unique<CMediaItem>(CueTypeImage));
    cues.push_back(std::make_unique<CTextItem>());
    cues[0]->Title = "Picture";
    cues[1]->Title = "Words";
    CCueEngine& engine = deck->Engine();
    engine.InsertItems(std::move(cues), 0, 0);
    CMainItem* words = engine.Rows().GetItem(1);
    engine.Rows().ClearSelection();
    engine.Rows().Select(1, true);
    ASSERT_TRUE(engine.OnUpdateEditCue());
    engine.EditSelectedCues();
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), words);
    EXPECT_EQ(box->GetSourceWindow(), deck);
    EXPECT_EQ(box->GetCurrentPage(), PageForeground);
    EditTitleAndApply("Other words");
    EXPECT_EQ(engine.Rows().GetItem(1), words);
    EXPECT_EQ(words->Title, "Other words");
    EXPECT_EQ(engine.Rows().GetItem(0)->Title, "Picture");

    // Deleting the cue closes the box without applying.
    box->GetCopy()->Title = "Never";
    box->SetModified(true);
    engine.Rows().ClearSelection();
    engine.Rows().Select(1, true);
    engine.DeleteSelectedCues();
    PumpEvents(20);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}
