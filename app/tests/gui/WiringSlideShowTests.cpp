#include "app/AppOptions.h"
#include "app/Services.h"
#include "app/gui/WiringSlideShow.h"
#include "media/office/PowerPointCues.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Start-up asks for the converter through the application's service: the mode goes to
// the options (and so to the profile), and the version answers the newest branch.
TEST(SlideShowWiring, StartUpRecordsTheModeAndTheVersion)
{
    InstallSlideShowConnections();
    CAppOptions& options = GetAppOptions();
    const int saved = options.SlideshowEngine;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";

    setenv("PATH", testsupport::MakeTempDir("emptypath").c_str(), 1);
    ResetPowerPointConnection();
    int version = -1;
    EXPECT_EQ(CallService(GetAppServices().ReadPowerPointVersion, version), ServiceStatus::Failed);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(options.SlideshowEngine, 2);

    setenv("PATH", path.c_str(), 1);
    ResetPowerPointConnection();
    if (IsPowerPointInstalled()) {
        EXPECT_EQ(CallService(GetAppServices().ReadPowerPointVersion, version), ServiceStatus::Done);
        EXPECT_EQ(version, kPowerPointBranchVersion);
        EXPECT_EQ(options.SlideshowEngine, 0);
        EXPECT_EQ(CallService(GetAppServices().StartPowerPointHelper), ServiceStatus::Done);
        EXPECT_EQ(CallService(GetAppServices().NotifyPowerPointHelperOfExit), ServiceStatus::Done);
    }
    options.SlideshowEngine = saved;
    ResetPowerPointConnection();
}

} // namespace
