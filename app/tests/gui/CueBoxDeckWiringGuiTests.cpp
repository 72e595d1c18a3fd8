// The cue deck edits its cues through the real cue properties box as start-up joins them:
// Edit Cue opens the selected cue with the deck as its window, Apply changes the row's
// cue, deleting the cue closes the box without applying, and Play Cue of a deck's cue is
// the box's own firing.
#include "app/Services.h"
#include "app/gui/WiringCueProperties.h"
#include "controls/gui/ControlHooks.h"
#include "decks/gui/PlaylistDecks.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "firing/CueEngine.h"
#include "firing/FiringHost.h"
#include "firing/SelectEngineRules.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

class RecordingHost : public CQuietFiringHost {
public:
    struct Fire {
        const CMainItem* item;
        int source;
        wxEvtHandler* window;
        uint32_t flags;
    };
    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int, int) override
    {
        fires.push_back({item, source, window, flags});
        return item != nullptr;
    }
    std::vector<Fire> fires;
};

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

// The decks leave the box's fire request unanswered, so Play Cue of a cue opened from the
// cue deck fires the box's copy through the application (source 11, the box as the
// notification window, flags 3), changed or not, and a script-control cue too: only one
// opened from the script view goes to the script's fire manager. The deck fires nothing.
TEST_F(CueBoxDeckWiringTest, PlayCueOfADeckCueFiresTheBoxCopy)
{
    RecordingHost host;
    SetFiringHost(&host);
    auto* deck = new CPaneCueDeck(frame, CPaneCueDeck::kPaneId);
    PumpEvents(30);
    std::vector<std::unique_ptr<CMainItem>> cues;
    cues.push_back(std::make_unique<CTextItem>());
    cues.push_back(std::make_unique<CLoopItem>());
    cues[0]->Title = "Words";
    cues[1]->Title = "Again";
    CCueEngine& engine = deck->Engine();
    engine.InsertItems(std::move(cues), 0, 0);

    struct Case {
        const char* name;
        int row;
        bool changed;
    } cases[] = {{"unchanged text cue", 0, false}, {"changed text cue", 0, true}, {"script-control cue", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Rows().ClearSelection();
        engine.Rows().Select(c.row, true);
        engine.EditSelectedCues();
        PumpEvents(10);
        ASSERT_TRUE(box->IsOpen());
        ASSERT_EQ(box->GetOpenedCue(), engine.Rows().GetItem(c.row));
        ASSERT_EQ(box->GetSourceWindow(), deck);
        ASSERT_TRUE(box->GetCopy()->CanFire());
        box->SetModified(c.changed);
        host.fires.clear();
        wxCommandEvent click(wxEVT_BUTTON, kBoxPlayCue);
        click.SetEventObject(box->FindWindow(kBoxPlayCue));
        box->FindWindow(kBoxPlayCue)->GetEventHandler()->ProcessEvent(click);
        PumpEvents(10);
        ASSERT_EQ(host.fires.size(), 1u);
        EXPECT_EQ(host.fires[0].item, box->GetCopy());
        EXPECT_EQ(host.fires[0].source, 11);
        EXPECT_EQ(host.fires[0].window, static_cast<wxEvtHandler*>(box));
        EXPECT_EQ(host.fires[0].flags, 3u);
        box->SetModified(false);
    }
    SetFiringHost(nullptr);
}
