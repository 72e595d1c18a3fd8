/*
 * Lists the names of the video or audio inputs present now and recognises two camera models by
 * name. EnumerateCaptureDevices takes the names from an environment variable when that is set, and
 * otherwise from a short-lived GStreamer device monitor. The model checks share one comparison
 * that disregards a copy number.
 */
#include "media/CaptureDevices.h"

#include "media/MediaEnvironment.h"
#include "base/GlobalHelpers.h"

#include <gst/gst.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <memory>

namespace {

// Cuts the last four characters when the name carries a copy number; the rest must match the model
// exactly, including case.
bool IsDeviceModel(const wxString& name, const wchar_t* model)
{
    const wxString base = HasCopyNumberSuffix(name) ? name.Left(name.length() - 4) : name;
    return base == model;
}

// Test devices: with CANTIVO_FAKE_CAPTURE_DEVICES set ("video:Name:pattern;audio:Name:wave;..."),
// the same list the video module plays from, so the program and the module agree.
bool FakeCaptureDevices(std::vector<wxString>& names, bool video)
{
    // Once the variable is set the result is true even if no entry fits, so the system's devices
    // are then not listed.
    const char* spec = std::getenv("CANTIVO_FAKE_CAPTURE_DEVICES");
    if (!spec)
        return false;
    wxStringTokenizer entries(wxString::FromUTF8(spec), wxS(";"), wxTOKEN_STRTOK);
    while (entries.HasMoreTokens()) {
        const wxString entry = entries.GetNextToken();
        const int first = entry.Find(':');
        const int last = entry.Find(':', true);
        // The name lies between the first and the last colon and may hold colons itself:
        // "video:Cam: A:ball" has them at 5 and 12 and gives "Cam: A". An entry with fewer than
        // two colons is skipped.
        if (first == wxNOT_FOUND || last <= first)
            continue;
        const wxString kind = entry.Left(size_t(first)).Lower();
        if (kind == (video ? wxS("video") : wxS("audio")))
            names.push_back(entry.Mid(size_t(first) + 1, size_t(last - first - 1)));
    }
    return true;
}

} // namespace

void EnumerateCaptureDevices(std::vector<wxString>& names, bool video)
{
    // Cleared before anything can fail, so an early return leaves an empty list and not the names
    // of an earlier call.
    names.clear();
    if (FakeCaptureDevices(names, video))
        return;
    if (!IsPlaybackEngineAvailable())
        return;
    // The smart pointer releases the monitor on whichever path leaves the function.
    std::unique_ptr<GstDeviceMonitor, decltype(&gst_object_unref)> monitor(gst_device_monitor_new(),
                                                                             gst_object_unref);
    if (!monitor)
        return;
    gst_device_monitor_add_filter(monitor.get(), video ? "Video/Source" : "Audio/Source", nullptr);
    // Without starting, the monitor asks its providers once for what is there now.
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        // A device without a display name is left out, so the list can be shorter than the
        // system's.
        if (name) {
            names.push_back(wxString::FromUTF8(name));
            g_free(name);
        }
    }
    // The list came with a reference to each device; this frees both the list and those
    // references.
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
