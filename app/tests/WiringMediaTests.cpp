// The media and monitor connections of start-up, each checked through the part that
// uses it: the start-up services run the monitor configuration over a given display
// list and a settings file on disk, the main output size reaches every part with the
// main display's own resolution, and layers find the window that shows a capture device.
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Wiring.h"
#include "app/WiringMedia.h"
#include "media/MediaEnvironment.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "media/tests/FakeVideoControl.h"
#include "output/MonitorConfig.h"
#include "output/MotionManager.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <wx/filename.h>

namespace {

CDisplayDescription Display(int left, int width, int height, bool primary, int dpi)
{
    CDisplayDescription d;
    d.geometry = {left, 0, left + width, height};
    d.workArea = d.geometry;
    d.primary = primary;
    d.dpiX = d.dpiY = dpi;
    d.bitsPerPixel = 24;
    return d;
}

class WiringMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        GetAppOptions().SetDefaults(OPTGROUP_ALL);
        CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
        hooks.listDisplays = [this] { return displays; };
        InstallMonitorConfig(hooks);
    }
    void TearDown() override
    {
        TheMonitorConfig().SetHooks({});
        TheMonitorConfig().Options() = CDisplayOptions();
        TheMonitorConfig().Monitors().clear();
        GetAppServices() = CAppServices();
        GetAppOptions().SetDefaults(OPTGROUP_ALL);
        GetAppSettings() = CAppSettings();
        SetVideoRenderSettings(0, 0, false);
        SetCaptureDeviceLookup(nullptr);
        SetVideoThumbnailWriter(nullptr);
        SetThumbnailRootFolder(wxString());
        SetMainOutputSizeForSubsystems(800, 600);
        SetMainOutputMetrics(800, 600, 96, 96);
        MessageBoxTestMode::Clear();
    }
    static void WriteDisplay(const char* key, int value)
    {
        ASSERT_TRUE(GetAppProfile().WriteProfileInt("Display", key, value));
    }
    std::vector<CDisplayDescription> displays;
};

} // namespace

TEST_F(WiringMediaTest, RefreshServiceMakesTheSecondDisplayTheMainOutputForEveryPart)
{
    displays = {Display(0, 1920, 1080, true, 96), Display(1920, 1280, 720, false, 144)};
    WriteDisplay("MainEnable", 1);
    EXPECT_EQ(CallService(GetAppServices().RefreshMonitorConfig, false), ServiceStatus::Done);

    EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), 2);
    EXPECT_EQ(GetMainOutputSizeForSubsystems(), (std::pair<int, int>{1280, 720}));
    int width = 0, height = 0;
    GetMainOutputSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Twips of the main output at its own 144 dots per inch.
    int cx = 144, cy = 288;
    OutputPixelsToTwips(cx, cy);
    EXPECT_EQ(cx, 1440);
    EXPECT_EQ(cy, 2880);
    // The roles the configuration settled on are the options record's.
    EXPECT_EQ(GetAppOptions().MonitorRole[0], 1);
    EXPECT_EQ(GetAppOptions().MonitorRole[1], 2);
    EXPECT_EQ(GetAppOptions().MainEnable, 1);
}

TEST_F(WiringMediaTest, RefreshRereadsTheDisplayGroupAndWritesBackWhatItCorrected)
{
    // One display: the main output has no display and answers with the stored size, which
    // the refresh reads from the settings file, not from the options in memory.
    displays = {Display(0, 1600, 900, true, 96)};
    WriteDisplay("MainEnable", 1);
    WriteDisplay("MainDisplayCx", 1024);
    WriteDisplay("MainDisplayCy", 768);
    WriteDisplay("ReducePercent_MD", 40); // out of range: the default again
    GetAppOptions().MainDisplayCx = 640;
    EXPECT_EQ(CallService(GetAppServices().RefreshMonitorConfig, false), ServiceStatus::Done);

    EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), 0);
    EXPECT_EQ(GetMainOutputSizeForSubsystems(), (std::pair<int, int>{1024, 768}));
    const CAppOptions& options = GetAppOptions();
    EXPECT_EQ(options.MainDisplayCx, 1024);
    // The missing second display leaves the choice of a main output as stored.
    EXPECT_EQ(options.MainEnable, 1);
    EXPECT_EQ(options.ReducePercent_MD, 95);

    // Apply works on what is in memory and hands back its own corrections.
    TheMonitorConfig().Options().MainDisplayCx = 100;
    EXPECT_EQ(CallService(GetAppServices().ApplyMonitorLayout), ServiceStatus::Done);
    EXPECT_EQ(GetAppOptions().MainDisplayCx, 400);
    EXPECT_EQ(GetMainOutputSizeForSubsystems().first, 400);
}

TEST_F(WiringMediaTest, DisplayOptionsCopyEveryFieldBothWays)
{
    CAppOptions source;
    source.MonitorRole = {2, 1, 0, 4, 0, 0, 0, 0, 0};
    int value = 1;
    for (int* field : {&source.MainEnable, &source.StageEnable, &source.MainDisplayCx, &source.MainDisplayCy,
                       &source.StageDisplayCx, &source.StageDisplayCy, &source.OverlayFullScreen,
                       &source.OverlaySizeCx, &source.OverlaySizeCy, &source.OverlayDisplayLayoutX,
                       &source.OverlayDisplayLayoutY, &source.ReduceForTV_MD, &source.ReducePercent_MD,
                       &source.ReduceForTV_SD, &source.ReducePercent_SD, &source.MouseMode})
        *field = 1000 + value++;
    CDisplayOptions middle;
    CopyDisplayOptions(source, middle);
    CAppOptions back;
    CopyDisplayOptions(middle, back);
    EXPECT_EQ(back.MonitorRole, source.MonitorRole);
    EXPECT_EQ(back.MainEnable, 1001);
    EXPECT_EQ(back.StageEnable, 1002);
    EXPECT_EQ(back.MainDisplayCx, 1003);
    EXPECT_EQ(back.MainDisplayCy, 1004);
    EXPECT_EQ(back.StageDisplayCx, 1005);
    EXPECT_EQ(back.StageDisplayCy, 1006);
    EXPECT_EQ(back.OverlayFullScreen, 1007);
    EXPECT_EQ(back.OverlaySizeCx, 1008);
    EXPECT_EQ(back.OverlaySizeCy, 1009);
    EXPECT_EQ(back.OverlayDisplayLayoutX, 1010);
    EXPECT_EQ(back.OverlayDisplayLayoutY, 1011);
    EXPECT_EQ(back.ReduceForTV_MD, 1012);
    EXPECT_EQ(back.ReducePercent_MD, 1013);
    EXPECT_EQ(back.ReduceForTV_SD, 1014);
    EXPECT_EQ(back.ReducePercent_SD, 1015);
    EXPECT_EQ(back.MouseMode, 1016);
    // Options the configuration does not own stay as they were.
    EXPECT_EQ(back.HideCursor, CAppOptions().HideCursor);
}

TEST_F(WiringMediaTest, MediaConnectionsTakeTheVideoSettingsAndTheCaptureWindows)
{
    GetAppSettings().VideoRendering = 2;
    GetAppSettings().VideoText = 1;
    GetAppSettings().VideoPow2 = 1;
    GetAppOptions().CaptureDevices = {{"Cam A", true, nullptr}, {"Cam A (2)", true, nullptr}};
    InstallMediaConnections();
    EXPECT_EQ(GetVideoRenderFlags(), 2u);
    EXPECT_EQ(GetVideoTextFlag(), 1u);
    EXPECT_TRUE(GetPowerOfTwoPictures());

    IMediaLayerOwner** first = FindCaptureDeviceWindow("Cam A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, nullptr);
    IMediaLayerOwner** second = FindCaptureDeviceWindow("Cam A (2)");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The entry a layer holds stays where it is while others are looked up.
    EXPECT_EQ(FindCaptureDeviceWindow("Cam A"), first);
    // Names are exact: another letter case is another device, and unlisted ones have none.
    EXPECT_EQ(FindCaptureDeviceWindow("cam a"), nullptr);
    EXPECT_EQ(FindCaptureDeviceWindow("Cam B"), nullptr);
}

namespace {

// The size a JPEG file's frame header gives, as "WxH".
std::string JpegSize(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (uint8_t(bytes[i]) == 0xFF && uint8_t(bytes[i + 1]) == 0xC0) {
            auto word = [&](size_t at) { return int(uint8_t(bytes[at])) << 8 | int(uint8_t(bytes[at + 1])); };
            return std::to_string(word(i + 7)) + "x" + std::to_string(word(i + 5));
        }
    return "none";
}

} // namespace

// A frame grabbed from a live capture is the cue's still: it lands in the thumbnail cache
// under the device and the key the cue stores, at full HD for the two webcams that ask it.
TEST_F(WiringMediaTest, AGrabbedCaptureFrameIsKeptAsTheThumbnailOfTheDevice)
{
    SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")));
    InstallMediaConnections();
    CMotionManager layer;
    auto* control = new CFakeVideoControl;
    layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(control));
    ASSERT_TRUE(layer.GetHandle()->LoadSource("Hall Cam", nullptr, 0, nullptr));
    layer.m_mediaName = "Hall Cam";
    control->image = CDibPicture(640, 360);
    const std::pair<int, bool> grabs[] = {{1700000000, false}, {1700000060, true}};
    for (const auto& [key, fullHd] : grabs) {
        control->slots[0].state = 2;
        ASSERT_TRUE(layer.SaveVideoThumbnail(key, fullHd)) << key;
    }
    EXPECT_EQ(JpegSize(GetThumbnailFilePath("Hall Cam", "1700000000")), "640x360");
    EXPECT_EQ(JpegSize(GetThumbnailFilePath("Hall Cam", "1700000060")), "1920x1080");
}
