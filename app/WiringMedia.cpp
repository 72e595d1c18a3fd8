#include "app/WiringMedia.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "app/Wiring.h"
#include "media/MediaEnvironment.h"
#include "media/ImageFilters.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "output/MonitorConfig.h"
#include "output/MotionManager.h"


namespace {

// Both records hold the same fields under the same names.
template <class From, class To>
void CopyDisplayFields(const From& from, To& to)
{
    to.MonitorRole = from.MonitorRole;
    to.MainEnable = from.MainEnable;
    to.StageEnable = from.StageEnable;
    to.MainDisplayCx = from.MainDisplayCx;
    to.MainDisplayCy = from.MainDisplayCy;
    to.StageDisplayCx = from.StageDisplayCx;
    to.StageDisplayCy = from.StageDisplayCy;
    to.OverlayFullScreen = from.OverlayFullScreen;
    to.OverlaySizeCx = from.OverlaySizeCx;
    to.OverlaySizeCy = from.OverlaySizeCy;
    to.OverlayDisplayLayoutX = from.OverlayDisplayLayoutX;
    to.OverlayDisplayLayoutY = from.OverlayDisplayLayoutY;
    to.ReduceForTV_MD = from.ReduceForTV_MD;
    to.ReducePercent_MD = from.ReducePercent_MD;
    to.ReduceForTV_SD = from.ReduceForTV_SD;
    to.ReducePercent_SD = from.ReducePercent_SD;
    to.MouseMode = from.MouseMode;
}

} // namespace

void InstallMediaConnections()
{
    SetVideoProbeAccess([] { return VideoProbeInstance(); }, &VideoProbeLock());
    InstallDvdLengthProbe();
    const CAppSettings& settings = GetAppSettings();
    SetVideoRenderSettings(ULONG(settings.VideoRendering), ULONG(settings.VideoText), settings.VideoPow2 != 0);
    SetCaptureDeviceLookup(&FindCaptureDeviceWindow);
    // A frame grabbed from a layer (a live capture's thumbnail) goes to the thumbnail
    // cache under the medium's name, where the cue's still is looked up. The MIDI owner
    // is claimed and released by the layers themselves.
    SetVideoThumbnailWriter([](const CDibPicture& picture, const wxString& mediaName, const wxString& key) {
        return SaveThumbnailImage(mediaName, key, DibToRgba(picture), false);
    });
}

IMediaLayerOwner** FindCaptureDeviceWindow(const wxString& deviceName)
{
    CDeviceInfoArray& devices = GetAppOptions().CaptureDevices;
    const int index = devices.FindByName(deviceName);
    return index < 0 ? nullptr : &devices[static_cast<size_t>(index)].m_pOwner;
}

void CopyDisplayOptions(const CAppOptions& from, CDisplayOptions& to)
{
    CopyDisplayFields(from, to);
}

void CopyDisplayOptions(const CDisplayOptions& from, CAppOptions& to)
{
    CopyDisplayFields(from, to);
}

CMonitorConfigHooks MakeMonitorConfigHooks()
{
    CMonitorConfigHooks hooks;
    hooks.reloadOptions = [](CDisplayOptions& options) {
        GetAppOptions().Load(OPTGROUP_DISPLAY);
        CopyDisplayOptions(GetAppOptions(), options);
    };
    hooks.optionsChanged = [](const CDisplayOptions& options) { CopyDisplayOptions(options, GetAppOptions()); };
    hooks.writeOptions = [](const CDisplayOptions& options) {
        CopyDisplayOptions(options, GetAppOptions());
        GetAppOptions().Save(OPTGROUP_DISPLAY);
    };
    hooks.mainOutputMetrics = [](int width, int height, int dpiX, int dpiY) {
        SetMainOutputSizeForSubsystems(width, height);
        // The main output's own resolution, not the one the window side guesses.
        if (width > 0 && height > 0)
            SetMainOutputMetrics(width, height, dpiX, dpiY);
    };
    return hooks;
}

void InstallMonitorConfig(const CMonitorConfigHooks& hooks)
{
    TheMonitorConfig().SetHooks(hooks);
    CAppServices& services = GetAppServices();
    services.RefreshMonitorConfig = [](bool) {
        // The display mode is derived from the roles and enable flags by every refresh.
        TheMonitorConfig().Refresh();
        return ServiceStatus::Done;
    };
    services.ApplyMonitorLayout = [] {
        TheMonitorConfig().Apply();
        return ServiceStatus::Done;
    };
}
