// The Songs pane as the holder of a reconciled lyric cue: its song takes over the library's
// version in place and keeps its own unique number; a cue the pane does not show, or no
// pane at all, takes nothing.
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringSongFinder.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "library/Reconcile.h"
#include "model/LyricItem.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

CLyricItem Song(const wxString& copyright, int32_t number)
{
    CLyricItem song;
    song.SongTitle = "Amazing Grace";
    song.SongID = "AG-1";
    song.Copyright = copyright;
    song.UniqueNumber = number;
    return song;
}

TEST(WiringReconcileSongsPane, TheShownSongTakesTheLibraryVersionInPlace)
{
    CLyricItem shown = Song("old words", 41);
    CLyricItem other = Song("old words", 42);
    const CLyricItem library = Song("new words", 7);

    // No Songs pane: nothing holds the cue.
    RefreshReconciledCue(kHolderQuickLyrics, &shown, library);
    EXPECT_EQ(shown.Copyright, "old words");

    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("reconcilesongs"));
    CProfileFile profile(dir + "/settings.ini");
    SetControlsProfile(&profile);
    InstallSongFinderConnections();
    GetVerselPaneHooks().deckItem = [&shown] { return &shown; };
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    auto* pane = dynamic_cast<CPaneVersel*>(frame->CreatePaneObject(PaneSongs));
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetDeckItem(), &shown);

    RefreshReconciledCue(kHolderQuickLyrics, &other, library);
    EXPECT_EQ(other.Copyright, "old words");
    RefreshReconciledCue(kHolderQuickLyrics, &shown, library);
    EXPECT_EQ(shown.Copyright, "new words");
    EXPECT_EQ(shown.UniqueNumber, 41);
    EXPECT_EQ(pane->GetDeckItem(), &shown);

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(20);
    delete manager;
    GetVerselPaneHooks() = VerselPaneHooks{};
    GetSettingsHooks().clearDeckHistories = nullptr;
    SetControlsProfile(nullptr);
}

} // namespace
