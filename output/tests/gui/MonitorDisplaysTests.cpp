/*
 * Checks the display list and the change watcher against the running GTK screen, so a display must
 * be open. One test compares the list with wxDisplay and feeds it through the hooks into a monitor
 * configuration; the other emits the screen's signal by hand and counts callbacks.
 */
#include "output/gui/MonitorDisplays.h"

#include <wx/display.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace {

TEST(MonitorDisplays, ListsTheToolkitDisplaysPrimaryFirstInTheConfiguration)
{
    const std::vector<CDisplayDescription> displays = ReadSystemDisplays();
    // Equal counts keep each index below valid for wxDisplay, as entries are compared position by
    // position.
    ASSERT_EQ(displays.size(), wxDisplay::GetCount());
    ASSERT_FALSE(displays.empty());
    int primaries = 0;
    for (size_t i = 0; i < displays.size(); ++i) {
        const CDisplayDescription& d = displays[i];
        const wxRect geometry = wxDisplay(unsigned(i)).GetGeometry();
        EXPECT_EQ(d.geometry.Width(), geometry.GetWidth());
        EXPECT_EQ(d.geometry.Height(), geometry.GetHeight());
        EXPECT_GT(d.workArea.Width(), 0);
        EXPECT_GT(d.dpiX, 0);
        EXPECT_GT(d.bitsPerPixel, 0);
        primaries += d.primary ? 1 : 0;
    }
    EXPECT_EQ(primaries, 1);

    CMonitorConfig config;
    CMonitorConfigHooks hooks;
    UseSystemDisplays(hooks);
    config.SetHooks(hooks);
    config.Refresh();
    ASSERT_EQ(config.Monitors().size(), displays.size());
    // The loop accepts the primary at any index; here it must come first.
    EXPECT_EQ(config.Monitors()[0].m_primary, 1);
    EXPECT_EQ(config.GetMonitorByRole(ROLE_CONTROL), &config.Monitors()[0]);
    if (displays.size() == 1) {
        EXPECT_EQ(config.GetDisplayMode(), 0);
        EXPECT_NE(config.GetMonitorByRole(ROLE_OVERLAY), nullptr);
    }
}

TEST(MonitorDisplays, WatcherCallsBackOnMonitorsChangedUntilDestroyed)
{
    int calls = 0;
    GdkScreen* screen = gdk_screen_get_default();
    ASSERT_NE(screen, nullptr);
    {
        CMonitorChangeWatcher watcher([&] { ++calls; });
        ASSERT_TRUE(watcher.IsConnected());
        // Emission runs handlers before returning, so the count needs no event loop.
        g_signal_emit_by_name(screen, "monitors-changed");
        EXPECT_EQ(calls, 1);
    }
    // The scope's end destroyed the watcher; a handler still connected would make this 2.
    g_signal_emit_by_name(screen, "monitors-changed");
    EXPECT_EQ(calls, 1);
}

} // namespace
