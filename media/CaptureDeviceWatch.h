// Cameras, capture cards and sound inputs plugged in or taken out while the program
// runs, as GStreamer's device monitor tells them. The listener is called on the thread
// whose main context was the default one when the watch started (the event loop's).
#pragma once

#include <wx/string.h>

#include <functional>

typedef struct _GstDeviceMonitor GstDeviceMonitor;

class CCaptureDeviceWatch {
public:
    // `video`: a camera or capture card, else a sound input; `added` false when it went.
    using Listener = std::function<void(bool video, bool added, const wxString& name)>;

    CCaptureDeviceWatch() = default;
    ~CCaptureDeviceWatch();
    CCaptureDeviceWatch(const CCaptureDeviceWatch&) = delete;
    CCaptureDeviceWatch& operator=(const CCaptureDeviceWatch&) = delete;

    // Watches both kinds of input; false (and nothing watched) when the system has no
    // device monitor to give. A running watch stays as it is.
    bool Start(Listener listener);
    void Stop();
    bool IsRunning() const { return m_monitor != nullptr; }

private:
    void OnDeviceMessage(bool added, void* device);

    GstDeviceMonitor* m_monitor = nullptr;
    unsigned m_busWatch = 0;
    Listener m_listener;
};
