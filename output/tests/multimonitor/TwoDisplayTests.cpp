// Run under output/tests/xdummy-run.sh: two displays, 1920x1080 primary at 0,0 and
// 1280x720 at 1920,0.
#include "output/gui/MonitorDisplays.h"

#include "media/MediaEnvironment.h"

#include <wx/app.h>
#include <wx/display.h>

#include "testsupport/DummyDisplays.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

namespace {

template <class Condition>
bool IterateUntil(Condition done)
{
    // Ten seconds bound the wait, so a change that does not come fails the test and does not hang
    // it. The steady clock keeps a change of the system time out of the limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        // Waiting events are handled before the condition is asked; a loop that only slept would
        // leave the display change in the queue.
        while (gtk_events_pending())
            gtk_main_iteration_do(false);
        if (done())
            return true;
        g_usleep(10000);
    }
    return false;
}

TEST(TwoDisplays, RolesGoToTheSecondDisplayAndFollowItsRemoval)
{
    ASSERT_EQ(wxDisplay::GetCount(), 2u) << "run under output/tests/xdummy-run.sh";
    CMonitorConfig config;
    CMonitorConfigHooks hooks;
    UseSystemDisplays(hooks);
    CDisplayOptions stored;
    stored.MainEnable = 1;
    stored.MonitorRole = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    hooks.reloadOptions = [&](CDisplayOptions& o) { o = stored; };
    config.SetHooks(hooks);
    config.Refresh();

    // Stops the test here, as the lines below index Monitors()[1].
    ASSERT_EQ(config.Monitors().size(), 2u);
    EXPECT_EQ(config.Monitors()[0].m_rcMonitor, (MonitorRect{0, 0, 1920, 1080}));
    EXPECT_EQ(config.Monitors()[0].m_primary, 1);
    // The last two numbers are edges, not sizes: 1920 + 1280 = 3200.
    EXPECT_EQ(config.Monitors()[1].m_rcMonitor, (MonitorRect{1920, 0, 3200, 720}));
    EXPECT_EQ(config.Monitors()[1].m_bitsPerPixel, 24);
    EXPECT_EQ(config.GetDisplayMode(), 2);
    EXPECT_EQ(config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));
    EXPECT_EQ(config.GetMonitorFromPoint(2000, 10), &config.Monitors()[1]);
    int w = 0, h = 0;
    GetMainOutputSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    // Unplugging the second display refreshes the configuration into single screen.
    int changes = 0;
    // After the first Refresh the test calls it only from this callback, so both waits below
    // depend on the watcher. Declared after config and changes, it is destroyed before them.
    CMonitorChangeWatcher watcher([&] {
        ++changes;
        config.Refresh();
    });
    ASSERT_TRUE(watcher.IsConnected());
    ASSERT_TRUE(testsupport::SwitchSecondDummyDisplayOff());
    EXPECT_TRUE(IterateUntil([&] { return config.Monitors().size() == 1; }));
    // One switch may be reported more than once, so only a lower bound holds.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(config.GetDisplayMode(), 0);
    // The operator's choice outlives the missing display.
    EXPECT_EQ(config.Options().MainEnable, 1);

    // Plugged in again: the main output comes back on it.
    ASSERT_TRUE(testsupport::SwitchSecondDummyDisplayOn());
    EXPECT_TRUE(IterateUntil([&] { return config.Monitors().size() == 2; }));
    EXPECT_EQ(config.GetDisplayMode(), 2);
    EXPECT_EQ(config.GetMonitorSizeByRole(ROLE_MAIN), (MonitorSize{1280, 720}));
}

} // namespace
