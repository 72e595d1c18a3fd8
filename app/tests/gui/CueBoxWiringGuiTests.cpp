// The cue properties box as start-up joins it to the program: the built-in items open in
// it and take the applied copy back through the main window, a text cue made from an
// element dropped on a panic button opens, a new song without the wizard is handed over,
// and the song sources' notice reaches it.
#include "app/BuiltInItems.h"
#include "app/Services.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringPopups.h"
#include "controls/gui/ControlHooks.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/PanicButtonPane.h"
#include "dialogs/library/SongWizard.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

namespace {

struct CueBoxWiringTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        SetItemDeletingHook([](const CItem* item) { ItemDeleting(item); });
        InstallBuiltInItemsServices();
        ASSERT_EQ(CallService(GetAppServices().CreateBuiltInItems), ServiceStatus::Done);
        // The panic slots' own replacement first, then the box's wrapping of it.
        InstallPopupConnections();
        InstallCuePropertiesConnections();
        manager = new CMyDocManager;
        frame = new CMainFrame(manager, "main");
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
        delete manager;
        DestroyBuiltInItems();
        SetItemDeletingHook(nullptr);
        GetPanicPaneHooks().elementDragPending = nullptr;
        MessageBoxTestMode::Clear();
    }
    // An edit in the box as a page makes it, then Apply.
    void EditTitleAndApply(const wxString& title)
    {
        box->GetCopy()->Title = title;
        box->SetModified(true);
        ASSERT_TRUE(box->Apply(false));
    }

    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    CCuePropertiesDialog2* box = nullptr;
};

} // namespace

TEST_F(CueBoxWiringTest, BuiltInItemsOpenAndTakeTheAppliedCopyBack)
{
    CBuiltInItems& items = *GetBuiltInItems();
    GetFrameHooks().editBuiltInCue(32817, 0);   // Black
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), &items.PanicItem(1));
    EXPECT_EQ(box->GetSourceWindow(), frame);
    EditTitleAndApply("Darker");
    EXPECT_EQ(items.PanicItem(1).Title, "Darker");
    EXPECT_NE(items.PanicItem(0).Title, "Darker");

    // A keyed item opens on its Foreground page in Advanced view.
    GetFrameHooks().editBuiltInCue(33233, 0);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), &items.KeyItem(1));
    EXPECT_EQ(box->GetCurrentPage(), PageForeground);
    EXPECT_EQ(box->GetViewMode(), 2);
    EditTitleAndApply("Keyed");
    EXPECT_EQ(items.KeyItem(1).Title, "Keyed");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(CueBoxWiringTest, ATextCueMadeFromAnElementOnAPanicButtonOpens)
{
    CBuiltInItems& items = *GetBuiltInItems();
    bool fromElement = false;
    GetPanicPaneHooks().elementDragPending = [&] { return fromElement; };
    // A text cue dropped from elsewhere takes the slot without opening.
    GetPanicPaneHooks().replaceSlotCue(0, CreateItemByCueType(CueTypeText, false));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(items.PanicItem(0).GetCueType(), CueTypeText);

    fromElement = true;
    GetPanicPaneHooks().replaceSlotCue(2, CreateItemByCueType(CueTypeImage, false));
    EXPECT_FALSE(box->IsOpen()) << "only a text cue opens";
    GetPanicPaneHooks().replaceSlotCue(2, CreateItemByCueType(CueTypeText, false));
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), &items.PanicItem(2));
    EXPECT_EQ(box->GetCurrentPage(), PageForeground);

    // The slot's cue replaced under the box: the box lets go of it.
    fromElement = false;
    GetPanicPaneHooks().replaceSlotCue(2, CreateItemByCueType(CueTypeImage, false));
    PumpEvents(20);
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(CueBoxWiringTest, ANewSongWithoutTheWizardIsHandedToTheBox)
{
    auto song = std::make_unique<CLyricItem>();
    const CMainItem* raw = song.get();
    ASSERT_TRUE(GetSongWizardHooks().editNewSongCue(song));
    EXPECT_EQ(song, nullptr) << "the box took the cue over";
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->GetOpenedCue(), raw);
    EXPECT_TRUE(box->IsNewSong());
    EXPECT_EQ(box->GetViewMode(), 0);
    EXPECT_EQ(box->GetCurrentPage(), PageCue);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(CueBoxWiringTest, TheSongSourcesNoticeReachesAnOpenBoxOnly)
{
    GetFrameHooks().songSourcesChangedForCueBox();
    EXPECT_FALSE(box->IsModified());
    GetFrameHooks().editBuiltInCue(33236, 0);   // Logo
    ASSERT_TRUE(box->IsOpen());
    ASSERT_FALSE(box->IsModified());
    GetFrameHooks().songSourcesChangedForCueBox();
    EXPECT_TRUE(box->IsModified());
}
