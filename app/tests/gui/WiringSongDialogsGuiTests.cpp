// The song dialogs as start-up connects them: a group added in the Song Group Manager
// posts the library-changed message to the main window, which hands it to every
// registered song view.
#include "app/gui/WiringSongDialogs.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/SongViews.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(WiringSongDialogs, GroupManagerChangeReachesEveryRegisteredSongView)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("songdialogs"));
    MessageBoxTestMode::Enable(true);
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/Songs4.db"));
    TheSongLibrary().SongLibraryPath = dir + "/Songs4.db";
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    ASSERT_GT(AddSongGroup("Advent"), 0);
    ASSERT_GT(AddSongGroup("christmas"), 0);

    InstallSongDialogConnections();
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    std::vector<std::pair<int, int>> first, second;
    const int a = 0, b = 0;
    RegisterSongView(&a, [&](int reason, int index) { first.emplace_back(reason, index); });
    RegisterSongView(&b, [&](int reason, int index) { second.emplace_back(reason, index); });
    {
        CSongGroupManager groups(frame);
        groups.AddGroup("Baptism");
    }
    EXPECT_TRUE(PumpUntil([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(second, first);

    // A view that left hears nothing more.
    UnregisterSongView(&a);
    PostSongLibraryChangedEvent(frame, 2, 0);
    EXPECT_TRUE(PumpUntil([&] { return second.size() == 2; }));
    EXPECT_EQ(first.size(), 1u);
    UnregisterSongView(&b);

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(20);
    delete manager;
    GetSongDialogHooks() = SongDialogHooks{};
    TheSongLibrary().Close();
}

} // namespace
