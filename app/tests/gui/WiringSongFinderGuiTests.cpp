// The quick song deck as start-up connects it: the main window makes the Songs pane by
// its id, Clear History empties the finder's search history, and a changed library makes
// the finder read its song groups again.
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringSongFinder.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>

namespace {

TEST(WiringSongFinder, SongsPaneHistoryAndLibraryChange)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("songfinder"));
    CProfileFile profile(dir + "/settings.ini");
    SetControlsProfile(&profile);
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/Songs4.db"));
    TheSongLibrary().SongLibraryPath = dir + "/Songs4.db";
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);

    InstallSongFinderConnections();
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    wxWindow* window = frame->CreatePaneObject(PaneSongs);
    auto* pane = dynamic_cast<CPaneVersel*>(window);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetFinder(), nullptr);
    CPageSongFinder* finder = pane->GetFinder();
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), 1u);

    finder->GetSearchBox()->SetValue("grace");
    finder->FindNow();
    ASSERT_EQ(finder->GetSearchBox()->GetCount(), 2u);
    GetSettingsHooks().clearDeckHistories();
    EXPECT_EQ(finder->GetSearchBox()->GetCount(), 1u);

    ASSERT_GT(AddSongGroup("Easter"), 0);
    auto* changed = new wxCommandEvent(EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE);
    changed->SetInt(2);
    wxQueueEvent(frame->GetEventHandler(), changed);
    EXPECT_TRUE(PumpUntil([&] { return finder->GetSourceCombo()->GetCount() == 2u; }));
    EXPECT_EQ(finder->GetSourceCombo()->GetString(1), "Easter");

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(20);
    delete manager;
    GetSettingsHooks().clearDeckHistories = nullptr;
    GetVerselPaneHooks() = VerselPaneHooks{};
    TheSongLibrary().Close();
    SetControlsProfile(nullptr);
}

} // namespace
