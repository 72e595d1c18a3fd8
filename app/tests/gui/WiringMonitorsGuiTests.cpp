// The monitor connections over the test display: the start-up services read the
// toolkit's display list, and the main output without a display of its own answers with
// the stored size from the settings file.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Wiring.h"
#include "app/gui/WiringMonitors.h"
#include "output/MonitorConfig.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>

TEST(WiringMonitors, StartUpServicesReadTheToolkitsDisplays)
{
    GetAppProfile().UseIniProfile();
    wxRemoveFile(GetSettingsIniPath());
    ASSERT_TRUE(PrepareSettingsFile());
    MessageBoxTestMode::Enable(true);
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Display", "MainDisplayCx", 1280));
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Display", "MainDisplayCy", 720));

    InstallMonitorConnections();
    EXPECT_EQ(CallService(GetAppServices().RefreshMonitorConfig, false), ServiceStatus::Done);
    EXPECT_EQ(CallService(GetAppServices().ApplyMonitorLayout), ServiceStatus::Done);

    const CMonitorConfig& config = TheMonitorConfig();
    ASSERT_EQ(config.GetMonitorCount(), int(wxDisplay::GetCount()));
    const wxRect primary = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(config.Monitors()[0].m_rcMonitor.Width(), primary.width);
    EXPECT_EQ(config.Monitors()[0].m_rcMonitor.Height(), primary.height);
    if (wxDisplay::GetCount() == 1) {
        EXPECT_EQ(config.GetDisplayMode(), 0);
        EXPECT_EQ(GetMainOutputSizeForSubsystems(), (std::pair<int, int>{1280, 720}));
    }

    RemoveMonitorConnections();
    TheMonitorConfig().SetHooks({});
    GetAppServices() = CAppServices();
    GetAppOptions().SetDefaults(OPTGROUP_ALL);
    SetMainOutputSizeForSubsystems(800, 600);
}
