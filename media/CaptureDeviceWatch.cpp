/*
 * Passes GStreamer's messages about added and removed video and audio sources on to a single
 * listener. Start builds the monitor and hangs a watch on its bus; the watch hands device messages
 * to OnDeviceMessage, which sorts them by kind and calls the listener. A non-null m_monitor means
 * running, and Stop, also used by the destructor and by a failed Start, undoes it all.
 */
#include "media/CaptureDeviceWatch.h"

#include "media/MediaEnvironment.h"

#include <gst/gst.h>

CCaptureDeviceWatch::~CCaptureDeviceWatch()
{
    Stop();
}

// A second call while running returns true but drops the new listener; call Stop first to change
// it.
bool CCaptureDeviceWatch::Start(Listener listener)
{
    if (m_monitor)
        return true;
    if (!IsPlaybackEngineAvailable())
        return false;
    m_monitor = gst_device_monitor_new();
    if (!m_monitor)
        return false;
    gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(m_monitor, "Audio/Source", nullptr);
    m_listener = std::move(listener);
    GstBus* bus = gst_device_monitor_get_bus(m_monitor);
    m_busWatch = gst_bus_add_watch(
        bus,
        [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
            // Parsing hands over a reference to the device, released below; for other messages
            // this stays null.
            GstDevice* device = nullptr;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
                gst_message_parse_device_added(message, &device);
                static_cast<CCaptureDeviceWatch*>(self)->OnDeviceMessage(true, device);
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
                gst_message_parse_device_removed(message, &device);
                static_cast<CCaptureDeviceWatch*>(self)->OnDeviceMessage(false, device);
            }
            if (device)
                gst_object_unref(device);
            // TRUE keeps the watch installed; FALSE would remove it after the first message.
            return TRUE;
        },
        this);
    // Drops just the reference got above; the monitor still owns its bus.
    gst_object_unref(bus);
    if (!m_busWatch || !gst_device_monitor_start(m_monitor)) {
        Stop();
        return false;
    }
    return true;
}

void CCaptureDeviceWatch::Stop()
{
    if (!m_monitor)
        return;
    // The watch holds a bare pointer to this object, so it must be gone before the object is.
    if (m_busWatch) {
        GstBus* bus = gst_device_monitor_get_bus(m_monitor);
        gst_bus_remove_watch(bus);
        gst_object_unref(bus);
        m_busWatch = 0;
    }
    gst_device_monitor_stop(m_monitor);
    gst_object_unref(m_monitor);
    m_monitor = nullptr;
    m_listener = nullptr;
}

void CCaptureDeviceWatch::OnDeviceMessage(bool added, void* device)
{
    auto* input = static_cast<GstDevice*>(device);
    if (!input || !m_listener)
        return;
    // Video is asked first, so a device with both classes is reported as video.
    const bool video = gst_device_has_classes(input, "Video/Source");
    if (!video && !gst_device_has_classes(input, "Audio/Source"))
        return;
    gchar* name = gst_device_get_display_name(input);
    const wxString text = name ? wxString::FromUTF8(name) : wxString();
    g_free(name);
    // The listener may stop the watch.
    const Listener listener = m_listener;
    // No member is touched after this call, since the listener may have stopped the watch.
    listener(video, added, text);
}
