/*
 * Turns a capture path into a live pipeline attached to the mixer. BuildAndRender splits the path
 * into a video and an optional audio device name, and FindCaptureDevice resolves each against
 * ListCaptureDevices and makes its source element. The list comes from GStreamer's device monitor
 * or, when an environment variable is set, from test entries backed by generated sources.
 * Positions are reported as zero, and stills are taken from the current frame.
 */
#include "modules/stagevid/CaptureSubgraph.h"

#include "modules/stagevid/DibImage.h"

#include <gst/gst.h>
#include <wx/tokenzr.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr size_t kPrefixLength = 10; // "CAPTURE://"

std::vector<CaptureDeviceInfo> FakeDevices(const char* spec, bool video)
{
    std::vector<CaptureDeviceInfo> list;
    wxStringTokenizer entries(wxString::FromUTF8(spec), ";", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens()) {
        const wxString entry = entries.GetNextToken();
        // The first and last colons delimit the name, so it may hold colons itself:
        // "video:Cam:A:ball" has them at 5 and 11, giving the name "Cam:A" and the pattern "ball".
        // With a single colon both searches agree and the entry is skipped.
        const int first = entry.Find(':');
        const int last = entry.Find(':', true);
        if (first == wxNOT_FOUND || last <= first)
            continue;
        const wxString kind = entry.Left(size_t(first)).Lower();
        if ((kind == "video") != video || (kind != "video" && kind != "audio"))
            continue;
        list.push_back({entry.Mid(size_t(first) + 1, size_t(last - first - 1)), video, entry.Mid(size_t(last) + 1)});
    }
    return list;
}

GstElement* MakeFakeSource(const CaptureDeviceInfo& device)
{
    GstElement* source = gst_element_factory_make(device.video ? "videotestsrc" : "audiotestsrc", nullptr);
    if (!source)
        return nullptr;
    // A live test source produces data at clock pace, as a device would, instead of as fast as it
    // is read.
    g_object_set(source, "is-live", TRUE, nullptr);
    // The pattern is text, and this helper converts it to the property's own enum type, which
    // g_object_set would not do.
    gst_util_set_object_arg(G_OBJECT(source), device.video ? "pattern" : "wave", device.fakePattern.utf8_str());
    return source;
}

} // namespace

std::vector<CaptureDeviceInfo> ListCaptureDevices(bool video)
{
    // A set variable replaces the real devices altogether, even if none of its entries fits, and
    // needs no GStreamer start.
    if (const char* fake = std::getenv("CANTIVO_FAKE_CAPTURE_DEVICES"))
        return FakeDevices(fake, video);
    std::vector<CaptureDeviceInfo> list;
    if (!EnsureGStreamer())
        return list;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, video ? "Video/Source" : "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        list.push_back({wxString::FromUTF8(name ? name : ""), video, wxString()});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return list;
}

// Splits the suffix that tells devices of equal name apart: "Cam (2)" gives "Cam" and the
// zero-based ordinal 1. Only one digit from 1 to 9 counts, so "Cam (10)" and "Cam (0)" stay whole
// with ordinal 0. The length test keeps the indexes below in range.
void ParseDeviceOrdinal(const wxString& name, wxString& baseName, int& ordinal)
{
    baseName = name;
    ordinal = 0;
    const size_t n = name.length();
    if (n < 5 || name[n - 4] != ' ' || name[n - 3] != '(' || name[n - 1] != ')')
        return;
    const wxUniChar digit = name[n - 2];
    if (digit < '1' || digit > '9')
        return;
    ordinal = int(digit.GetValue() - '1');
    baseName = name.Left(n - 4);
}

namespace {

// The index among devices of the list whose name matches, counting down the ordinal.
int MatchDevice(const std::vector<CaptureDeviceInfo>& devices, const wxString& name, int ordinal)
{
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name && ordinal-- == 0)
            return int(i);
    return -1;
}

} // namespace

GstElement* FindCaptureDevice(const wxString& name, bool video)
{
    if (name.empty() || !EnsureGStreamer())
        return nullptr;
    const std::vector<CaptureDeviceInfo> devices = ListCaptureDevices(video);
    wxString baseName;
    int ordinal = 0;
    ParseDeviceOrdinal(name, baseName, ordinal);
    int index = MatchDevice(devices, baseName, ordinal);
    // A device whose own name ends in " (N)".
    if (index < 0 && baseName != name)
        index = MatchDevice(devices, name, 0);
    if (index < 0)
        return nullptr;
    const CaptureDeviceInfo& device = devices[size_t(index)];
    if (!device.fakePattern.empty())
        return MakeFakeSource(device);

    // The real device: found again through the monitor to create its element.
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // The index counts positions in ListCaptureDevices' result, so the filter here must stay the
    // same as there.
    gst_device_monitor_add_filter(monitor, video ? "Video/Source" : "Audio/Source", nullptr);
    GList* list = gst_device_monitor_get_devices(monitor);
    GstElement* element = nullptr;
    int position = 0;
    for (GList* item = list; item && !element; item = item->next, ++position)
        if (position == index)
            element = gst_device_create_element(GST_DEVICE(item->data), nullptr);
    g_list_free_full(list, gst_object_unref);
    gst_object_unref(monitor);
    return element;
}

HRESULT CCaptureSubgraph::BuildAndRender(const wxString& path, CVideoMixer* wizard)
{
    // The length test also turns away a bare prefix, which names no device.
    if (path.length() <= kPrefixLength)
        return E_INVALIDARG;
    if (!wizard)
        return E_POINTER;
    const wxString rest = path.Mid(kPrefixLength);
    const int feed = rest.Find('\n', true);
    const wxString videoName = feed == wxNOT_FOUND ? rest : rest.Left(size_t(feed));
    const wxString audioName = feed == wxNOT_FOUND ? wxString() : rest.Mid(size_t(feed) + 1);
    m_path = videoName.Left(260);

    GstElement* video = FindCaptureDevice(videoName, true);
    if (!video)
        return E_FAIL;
    // A sound input that is not there is no error: the input shows without sound.
    GstElement* audio = audioName.empty() ? nullptr : FindCaptureDevice(audioName, false);
    const HRESULT hr = m_pipeline.OpenLive(video, audio, path);
    if (FAILED(hr))
        return hr;
    m_wizard = wizard;
    return wizard->Attach(&m_pipeline, &m_streamId);
}

HRESULT CCaptureSubgraph::GetPositions(int64_t* current, int64_t* stop)
{
    if (current)
        *current = 0;
    if (stop)
        *stop = 0;
    return S_OK;
}

// The requested time is ignored, as the picture is whatever the live input shows now. The call
// blocks its thread for 250 ms before taking the frame, and leaves the image null if there is none
// with pixels.
bool CCaptureSubgraph::GetImageAt(LONG, BYTE** image)
{
    if (!image)
        return false;
    *image = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto frame = m_pipeline.CurrentFrame();
    if (!frame || !frame->HasPixels())
        return false;
    *image = EncodeDibBlock(*frame, true, 1024);
    return *image != nullptr;
}
