// The Quiver pane and the element deck as the main window makes them: their pane
// classes, the panic buttons inside the Quiver pane, the keyed item taking its deck's
// text before it opens for editing, and the Elements Deck Properties dialog.
#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/Services.h"
#include "app/gui/ElementDeckProperties.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WiringDecks.h"
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "decks/ElementDeck.h"
#include "decks/gui/ElementPane.h"
#include "decks/gui/PlaylistDecks.h"
#include "decks/gui/QuiverPane.h"
#include "dialogs/firing/CueTypeCheckListBox.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/PanicButtonPane.h"
#include "model/KeyItem.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>

namespace {

// Drives a live main frame through its panes, hook tables and services, then reads the results
// back from process-wide objects such as the firing entry, the built-in items and the application
// options. The fixture builds the items and deck connections first and the document manager next,
// since the frame is constructed with that manager. Because this state outlives a test, TearDown
// or the test body puts back what was changed. The dialog test needs no frame: it works on a
// profile file in its own temporary directory and checks the integers stored there.
struct QuiverWiringTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        InstallBuiltInItemsServices();
        ASSERT_EQ(CallService(GetAppServices().CreateBuiltInItems), ServiceStatus::Done);
        InstallDeckConnections();
        manager = new CMyDocManager;
        frame = new CMainFrame(manager, "main");
        SetMainFrameWindow(frame);
    }
    void TearDown() override
    {
        // The global window pointer is cleared first so nothing reaches the frame through it
        // during destruction.
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        // Destroy leaves a top-level window to be deleted at idle time. Yielding lets that happen
        // before the manager it was built with is deleted.
        wxTheApp->Yield(true);
        delete manager;
        DestroyBuiltInItems();
        // Keying sets both values in the process-wide firing entry, so they are reset here or the
        // next test would start with a key still up.
        GetFiringEntry().SetNotikState(0);
        GetFiringEntry().SetNotikShown(false);
        MessageBoxTestMode::Clear();
    }
    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(QuiverWiringTest, TheQuiverPaneHostsThePanicButtonsAndEditTakesTheDecksText)
{
    // The pane classes must already be registered at this point, because CreatePane below is given
    // only the pane's id.
    ASSERT_NE(GetPaneRuntimeClass(PaneQuiver), nullptr);
    ASSERT_NE(GetPaneRuntimeClass(PaneElements), nullptr);
    ASSERT_NE(frame->CreatePane(PaneQuiver, DockRight, 0, 2), nullptr);
    auto* quiver = dynamic_cast<CQuiverPane*>(frame->GetPane(PaneQuiver));
    ASSERT_NE(quiver, nullptr);
    auto* panic = dynamic_cast<CPanikButtonPane*>(quiver->GetPanicPane());
    ASSERT_NE(panic, nullptr);
    // The fire routine's panic state reaches the buttons: Black lit.
    GetFiringEntry().Hooks().showPanicState(1);
    EXPECT_EQ(panic->GetButtonImage(IDC_PANIC_BLACK), 5);

    // Keying through the application's items and state.
    quiver->GetMessageDeck()->GetMessageCombo()->ChangeValue(wxT("Welcome"));
    // ChangeValue sends no text event, so it is the ShowKey call that carries the combo's text
    // into key item 3 and raises the state to 1.
    quiver->GetMessageDeck()->ShowKey();
    EXPECT_EQ(GetFiringEntry().GetNotikState(), 1u);
    EXPECT_TRUE(GetFiringEntry().IsNotikShown());
    EXPECT_EQ(GetBuiltInItems()->KeyItem(3).StageData.StageText, wxT("Welcome"));

    // Edit: the deck's text goes to its key item, "Key Text" when the deck has none.
    quiver->GetMessageDeck()->GetMessageCombo()->ChangeValue(wxT("Edited"));
    // The second argument is the index of the key item to fill, the same 3 that is read back on
    // the next line.
    GetFrameHooks().editBuiltInCue(ID_EDIT_MESSAGE_ITEM, 3);
    EXPECT_EQ(GetBuiltInItems()->KeyItem(3).StageData.StageText, wxT("Edited"));
    // An empty combo must replace the earlier "Edited" with the fallback text, not leave the old
    // text in the item.
    quiver->GetMessageDeck()->GetMessageCombo()->ChangeValue(wxString());
    GetFrameHooks().editBuiltInCue(ID_EDIT_MESSAGE_ITEM, 3);
    EXPECT_EQ(GetBuiltInItems()->KeyItem(3).StageData.StageText, wxT("Key Text"));
    // The clock is key item 2. This test never sets a clock text, so the expected value is the
    // deck's starting one.
    GetFrameHooks().editBuiltInCue(ID_EDIT_CLOCK_ITEM, 2);
    EXPECT_EQ(GetBuiltInItems()->KeyItem(2).StageData.StageText, wxT("00:00"));

    // The panic menu's Clear Key Text List reaches the deck through the main window.
    wxCommandEvent clear(wxEVT_MENU, MapCommandId(ID_NOTIK_CLEAR));
    // ProcessWindowEvent runs the handlers before it returns, so the checks can follow without
    // pumping events.
    frame->ProcessWindowEvent(clear);
    EXPECT_EQ(quiver->GetMessageDeck()->GetMessageCombo()->GetCount(), 0u);
    EXPECT_EQ(GetFiringEntry().GetNotikState(), 0u);
}

TEST_F(QuiverWiringTest, TheSlideshowElementAndDeckInsertsFollowTheSlideShowEngine)
{
    CAppOptions& options = GetAppOptions();
    const int saved = options.SlideshowEngine;
    // Engines 0 and 1 make the slide show usable and 2 does not. The element deck and the playlist
    // deck have separate availability callbacks, and both must follow the option as it stands at
    // the time of the call.
    for (const auto& [engine, usable] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
        options.SlideshowEngine = engine;
        EXPECT_EQ(IsElementAvailable(ElementSlideShow, GetElementDeckServices().availability), usable) << engine;
        EXPECT_EQ(IsDeckInsertAvailable(33053, GetPlaylistDeckServices().insertAvailability), usable) << engine;
    }
    // The loop uses only EXPECT, so a failed case still reaches this line and the shared option is
    // restored for later tests.
    options.SlideshowEngine = saved;
}

TEST(ElementDeckProperties, AFreshProfileTicksNothingAndOkHidesEveryKind)
{
    CProfileFile profile(Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("elementprops")), wxT("s.ini")));
    {
        CAddSubCueType dialog(nullptr, &profile);
        for (int index = 0; index < kElementCount; ++index)
            EXPECT_FALSE(dialog.GetChecks()->IsChecked(index)) << index;
        // Saving with nothing ticked must still write a value for each kind. The next loop reads
        // with a default of 7, so a key that was not written would show up as 7 instead of -1.
        dialog.SaveChecks();
    }
    for (int index = 0; index < kElementCount; ++index)
        EXPECT_EQ(profile.GetProfileInt(kElementOrderSection, GetElementKind(index)->profileKey, 7), -1) << index;
    // Feeds the stored positions to ElementOrder. With -1 in each slot no kind has a place, so the
    // order comes back empty. The read default here is 0, so a missing key would count as a
    // position and not as hidden.
    EXPECT_TRUE(ElementOrder([&] {
                    std::array<int, kElementCount> positions;
                    for (int index = 0; index < kElementCount; ++index)
                        positions[index] = profile.GetProfileInt(kElementOrderSection, GetElementKind(index)->profileKey, 0);
                    return positions;
                }())
                    .empty());

    // Ticked kinds come back at their own index.
    CAddSubCueType again(nullptr, &profile);
    again.GetChecks()->Check(ElementPdf, true);
    again.GetChecks()->Check(ElementLyric, true);
    again.SaveChecks();
    // A ticked kind is stored as its own index, not as its rank among the ticked ones: with two
    // kinds ticked, the PDF key holds ElementPdf.
    EXPECT_EQ(profile.GetProfileInt(kElementOrderSection, wxT("PDF"), 7), ElementPdf);
    EXPECT_EQ(profile.GetProfileInt(kElementOrderSection, wxT("Lyric"), 7), ElementLyric);
}
