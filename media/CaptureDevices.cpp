#include "media/CaptureDevices.h"

#include "media/MediaEnvironment.h"
#include "base/GlobalHelpers.h"

#include <gst/gst.h>

#include <memory>

namespace {

bool IsDeviceModel(const wxString& name, const wchar_t* model)
{
    const wxString base = HasCopyNumberSuffix(name) ? name.Left(name.length() - 4) : name;
    return base == model;
}

} // namespace

void EnumerateCaptureDevices(std::vector<wxString>& names, bool video)
{
    names.clear();
    if (!IsPlaybackEngineAvailable())
        return;
    std::unique_ptr<GstDeviceMonitor, decltype(&gst_object_unref)> monitor(gst_device_monitor_new(),
                                                                             gst_object_unref);
    if (!monitor)
        return;
    gst_device_monitor_add_filter(monitor.get(), video ? "Video/Source" : "Audio/Source", nullptr);
    // Without starting, the monitor asks its providers once for what is there now.
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        if (name) {
            names.push_back(wxString::FromUTF8(name));
            g_free(name);
        }
    }
    g_list_free_full(devices, gst_object_unref);
}

bool IsLifeCamStudioDevice(const wxString& name)
{
    return IsDeviceModel(name, L"Microsoft LifeCam Studio");
}

bool IsLogitechC910Device(const wxString& name)
{
    return IsDeviceModel(name, L"Logitech HD Pro Webcam C910");
}

bool IsSpecialCaptureDevice(const wxString& name)
{
    return IsLifeCamStudioDevice(name) || IsLogitechC910Device(name);
}
